/*
 * Buffers raw PCM bytes between the thread that queues sound and the one that plays it. The wave
 * only forwards to its shared queue, where Queue appends at the end, Take reads from ReadOffset,
 * and one lock guards both.
 */
#include "Engine/Assets/SoundWaveProcedural.h"

#include "Core/Math/MathUtility.h"

#include <cstring>

void FProceduralAudioQueue::Queue(const uint8* AudioData, int32 NumBytes)
{
	if (!AudioData || NumBytes <= 0)
	{
		return;
	}
	std::lock_guard Guard(Lock);
	const int32 Start = Bytes.Num();
	Bytes.AddUninitialized(NumBytes);
	std::memcpy(Bytes.GetData() + Start, AudioData, NumBytes);
}

int32 FProceduralAudioQueue::Take(int16* OutSamples, int32 MaxSamples)
{
	std::lock_guard Guard(Lock);
	// Halving rounds down, so 5 unread bytes yield 2 samples and the odd byte waits.
	const int32 Count = FMath::Min(MaxSamples, (Bytes.Num() - ReadOffset) / 2);
	if (Count <= 0)
	{
		return 0;
	}
	std::memcpy(OutSamples, Bytes.GetData() + ReadOffset, static_cast<size_t>(Count) * 2);
	ReadOffset += Count * 2;
	// Moving the rest down only now keeps small reads cheap: with 10 bytes held and 6 taken, 4 are
	// moved.
	if (ReadOffset * 2 >= Bytes.Num())
	{
		Bytes.RemoveAt(0, ReadOffset);
		ReadOffset = 0;
	}
	return Count;
}

int32 FProceduralAudioQueue::GetAvailableByteCount() const
{
	std::lock_guard Guard(Lock);
	return Bytes.Num() - ReadOffset;
}

void FProceduralAudioQueue::Reset()
{
	std::lock_guard Guard(Lock);
	Bytes.Reset();
	ReadOffset = 0;
}

USoundWaveProcedural::USoundWaveProcedural()
{
	Duration = INDEFINITELY_LOOPING_DURATION;
}

void USoundWaveProcedural::QueueAudio(const uint8* AudioData, int32 BufferSize)
{
	AudioQueue->Queue(AudioData, BufferSize);
}

int32 USoundWaveProcedural::GetAvailableAudioByteCount() const
{
	return AudioQueue->GetAvailableByteCount();
}

void USoundWaveProcedural::ResetAudio()
{
	AudioQueue->Reset();
}
