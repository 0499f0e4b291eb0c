/*
 * Turns the latest game thread state into blocks of stereo sound. Render first takes over the
 * pending frame and commands, then clears the block, advances the mix state and adds the sources
 * one by one. A source is resampled by linear interpolation at a fractional position that carries
 * over from block to block, with its gains ramped to avoid steps. Recorded waves read shared
 * sample data, while procedural ones first pull samples from their queue into a staging buffer.
 * One lock guards the handover and another the recording, so neither is held while sources are
 * mixed.
 */
#include "Audio/AudioMixer.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/SoundWaveProcedural.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float SampleScale = 1.0f / 32768.0f;

int16 ToSample16(float Value)
{
	return static_cast<int16>(std::lround(FMath::Clamp(Value, -1.0f, 1.0f) * 32767.0f));
}
} // namespace

void FAudioMixer::SubmitFrame(FMixerFrame Frame)
{
	std::lock_guard Guard(PendingLock);
	PendingFrame = std::move(Frame);
	bHasPendingFrame = true;
}

void FAudioMixer::EnqueueCommand(TFunction<void()> Command)
{
	std::lock_guard Guard(PendingLock);
	PendingCommands.Add(std::move(Command));
}

void FAudioMixer::StartRecording(float ExpectedSeconds)
{
	// Ten minutes at most are made room for up front; a longer recording grows as it goes.
	const float Seconds = FMath::IsFinite(ExpectedSeconds) ? FMath::Clamp(ExpectedSeconds, 0.0f, 600.0f) : 0.0f;
	std::lock_guard Guard(RecordLock);
	Recorded.Reset();
	// Ten seconds reserve 480000 frames, or 960000 samples. Even the 600 second limit, 57600000
	// samples, fits an int32.
	Recorded.Reserve(static_cast<int32>(Seconds * OutputSampleRate) * OutputChannels);
	bRecording = true;
}

TArray<int16> FAudioMixer::StopRecording()
{
	std::lock_guard Guard(RecordLock);
	bRecording = false;
	TArray<int16> Result = std::move(Recorded);
	Recorded.Reset();
	return Result;
}

void FAudioMixer::Render(float* Out, int32 NumFrames)
{
	if (!Out || NumFrames <= 0)
	{
		return;
	}
	ApplyPending();
	std::fill(Out, Out + static_cast<size_t>(NumFrames) * OutputChannels, 0.0f);
	MixState.Advance(static_cast<float>(NumFrames) / OutputSampleRate);
	for (auto& [SourceId, Source] : Sources)
	{
		RenderSource(Source, Out, NumFrames);
	}
	// A cheap look without the lock; Record checks the flag again once it holds the lock.
	if (bRecording)
	{
		Record(Out, NumFrames);
	}
	RenderedFrames += NumFrames;
}

void FAudioMixer::ApplyPending()
{
	// Both are moved out under the lock and applied after it is released, so the game thread is
	// not held up and a command may queue another without a deadlock.
	TArray<TFunction<void()>> Commands;
	FMixerFrame Frame;
	bool bNewFrame = false;
	{
		std::lock_guard Guard(PendingLock);
		Commands = std::move(PendingCommands);
		PendingCommands.Reset();
		if (bHasPendingFrame)
		{
			Frame = std::move(PendingFrame);
			bHasPendingFrame = false;
			bNewFrame = true;
		}
	}
	// The frame goes before the commands, so that a command finds the classes of the newest frame
	// in place.
	if (bNewFrame)
	{
		ApplyFrame(Frame);
	}
	for (TFunction<void()>& Command : Commands)
	{
		Command();
	}
}

void FAudioMixer::ApplyFrame(const FMixerFrame& Frame)
{
	// The map is built anew: a known id carries over its position, last gains and staged samples,
	// and an id absent from the frame is dropped by the swap.
	std::unordered_map<uint64, FSource> Next;
	for (const FMixerSourceParams& Params : Frame.Sources)
	{
		const auto Existing = Sources.find(Params.SourceId);
		FSource Source;
		if (Existing != Sources.end())
		{
			Source = std::move(Existing->second);
		}
		else if (Params.PCM && Params.SampleRate > 0)
		{
			const int32 NumSourceFrames = Params.PCM->Num() / FMath::Max(Params.NumChannels, 1);
			// StartTime counts just for a source not seen before. At 44100 Hz, 1.5 seconds is
			// frame 66150; in a looping sound of 44100 frames that wraps to 22050.
			Source.Position = FMath::Max(static_cast<double>(Params.StartTime) * Params.SampleRate, 0.0);
			if (Params.bLooping && NumSourceFrames > 0)
			{
				Source.Position = std::fmod(Source.Position, static_cast<double>(NumSourceFrames));
			}
		}
		Source.Params = Params;
		Next.insert_or_assign(Params.SourceId, std::move(Source));
	}
	Sources.swap(Next);
	MixState.SetClasses(Frame.Classes);
}

void FAudioMixer::RenderSource(FSource& Source, float* Out, int32 NumFrames)
{
	const FMixerSourceParams& Params = Source.Params;
	if (Params.bPaused || Source.bFinished || Params.SampleRate <= 0 || Params.NumChannels < 1)
	{
		return;
	}
	const FSoundClassProperties Class = MixState.GetClassProperties(Params.ClassId);
	const float Gain = Params.Volume * Class.Volume * PrimaryVolume;
	const float TargetLeft = Gain * Params.LeftGain;
	const float TargetRight = Gain * Params.RightGain;
	// The first block starts at its target gains, since a ramp up from zero would soften the
	// attack of the sound.
	if (!Source.bRendered)
	{
		Source.LastLeft = TargetLeft;
		Source.LastRight = TargetRight;
		Source.bRendered = true;
	}
	// Source frames to move per output frame: a 24000 Hz sound steps by 0.5 at pitch 1 and by 1.0
	// at pitch 2. A negative pitch counts as 0 and holds the position still.
	const double Step = static_cast<double>(Params.SampleRate) / OutputSampleRate * FMath::Max(Params.Pitch * Class.Pitch, 0.0f);
	const int32 Channels = Params.NumChannels;
	const bool bProcedural = Params.Procedural != nullptr;
	const int16* Data = nullptr;
	int32 NumSourceFrames = 0;
	if (bProcedural)
	{
		NumSourceFrames = StageProcedural(Source, Step, NumFrames);
		Data = Source.Staged.GetData();
	}
	else if (Params.PCM)
	{
		Data = Params.PCM->GetData();
		NumSourceFrames = Params.PCM->Num() / Channels;
	}
	if (NumSourceFrames == 0)
	{
		// An empty procedural queue may fill again later, so that source is not marked finished.
		Source.bFinished = !bProcedural;
		return;
	}
	const bool bLoop = Params.bLooping && !bProcedural;
	// The last gains must be zero too, or a sound just turned down would be cut off instead of
	// ramped out. Procedural sources are still mixed, because that is what drains their queue.
	if (!bProcedural && TargetLeft == 0.0f && TargetRight == 0.0f && Source.LastLeft == 0.0f && Source.LastRight == 0.0f)
	{
		// Out of hearing (beyond its falloff, or turned down): time passes without mixing.
		SkipSilentBlock(Source, Step * NumFrames, NumSourceFrames, bLoop);
		return;
	}
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		if (Source.Position >= NumSourceFrames)
		{
			if (!bLoop)
			{
				Source.bFinished = !bProcedural;
				break;
			}
			Source.Position = std::fmod(Source.Position, static_cast<double>(NumSourceFrames));
		}
		const int32 Frame0 = static_cast<int32>(Source.Position);
		int32 Frame1 = Frame0 + 1;
		if (Frame1 >= NumSourceFrames)
		{
			if (bProcedural)
			{
				// Wait for more samples rather than skip ahead.
				break;
			}
			// The last frame blends into the first one when looping, and otherwise into itself, so
			// nothing past the data is read.
			Frame1 = bLoop ? 0 : Frame0;
		}
		const float Fraction = static_cast<float>(Source.Position - Frame0);
		// Reaches exactly 1 on the last frame: a block of 4 would use 0.25, 0.5, 0.75 and 1. The
		// next block then starts from the target gains.
		const float Alpha = static_cast<float>(Frame + 1) / NumFrames;
		const float LeftGain = Source.LastLeft + (TargetLeft - Source.LastLeft) * Alpha;
		const float RightGain = Source.LastRight + (TargetRight - Source.LastRight) * Alpha;
		const int16* A = Data + static_cast<size_t>(Frame0) * Channels;
		const int16* B = Data + static_cast<size_t>(Frame1) * Channels;
		const float Left = (A[0] + (B[0] - A[0]) * Fraction) * SampleScale;
		// Mono goes to both sides; channels beyond the second are not heard.
		const float Right = Channels > 1 ? (A[1] + (B[1] - A[1]) * Fraction) * SampleScale : Left;
		Out[Frame * 2] += Left * LeftGain;
		Out[Frame * 2 + 1] += Right * RightGain;
		Source.Position += Step;
	}
	Source.LastLeft = TargetLeft;
	Source.LastRight = TargetRight;
	if (bProcedural)
	{
		// Drops the whole frames played and keeps the fraction: position 480.25 of 482 staged
		// frames removes 480 and leaves 0.25.
		const int32 Played = FMath::Min(static_cast<int32>(Source.Position), NumSourceFrames);
		Source.Staged.RemoveAt(0, Played * Channels);
		Source.Position -= Played;
	}
}

void FAudioMixer::SkipSilentBlock(FSource& Source, double Frames, int32 NumSourceFrames, bool bLoop)
{
	Source.Position += Frames;
	if (Source.Position < NumSourceFrames)
	{
		return;
	}
	if (bLoop)
	{
		Source.Position = std::fmod(Source.Position, static_cast<double>(NumSourceFrames));
	}
	else
	{
		Source.bFinished = true;
	}
}

int32 FAudioMixer::StageProcedural(FSource& Source, double Step, int32 NumFrames)
{
	const int32 Channels = Source.Params.NumChannels;
	// The two extra frames cover the neighbour that interpolation reads. From position 0.25 with
	// step 0.5, 1024 output frames need 513 + 2 = 515 staged frames.
	const int32 NeededFrames = static_cast<int32>(std::ceil(Source.Position + Step * NumFrames)) + 2;
	const int32 StagedFrames = Source.Staged.Num() / Channels;
	if (NeededFrames > StagedFrames)
	{
		const int32 Wanted = (NeededFrames - StagedFrames) * Channels;
		const int32 Start = Source.Staged.Num();
		Source.Staged.AddUninitialized(Wanted);
		const int32 Taken = Source.Params.Procedural->Take(Source.Staged.GetData() + Start, Wanted);
		// The queue may give less than was asked for; the tail it did not fill is uninitialized
		// and must be cut off.
		Source.Staged.SetNum(Start + Taken);
	}
	return Source.Staged.Num() / Channels;
}

void FAudioMixer::Record(const float* Out, int32 NumFrames)
{
	std::lock_guard Guard(RecordLock);
	if (!bRecording)
	{
		return;
	}
	const int32 Start = Recorded.Num();
	Recorded.AddUninitialized(NumFrames * OutputChannels);
	for (int32 Index = 0; Index < NumFrames * OutputChannels; ++Index)
	{
		Recorded[Start + Index] = ToSample16(Out[Index]);
	}
}
