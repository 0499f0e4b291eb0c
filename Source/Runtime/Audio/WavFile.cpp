/*
 * Converts between 16-bit samples and WAV bytes, in memory or through a file. Write checks its
 * arguments and then saves what Encode builds; Read loads a file and passes it to Decode, which
 * walks the chunks until it reaches the samples. Encode does no checking itself, so direct callers
 * must keep to the limits Write enforces. Values are put together byte by byte, which makes the
 * result independent of the machine's byte order.
 */
#include "Audio/WavFile.h"

#include "Core/FileHelper.h"

#include <cstring>

namespace
{
// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
constexpr int32 HeaderSize = 44;
// Keeps header and samples together within what an int32 array size can hold.
constexpr uint32 MaxDataBytes = 0x7FFFFFFF - HeaderSize;

void PutU32(TArray<uint8>& Bytes, uint32 Value)
{
	for (int32 Shift = 0; Shift < 32; Shift += 8)
	{
		Bytes.Add(static_cast<uint8>(Value >> Shift));
	}
}

void PutU16(TArray<uint8>& Bytes, uint16 Value)
{
	Bytes.Add(static_cast<uint8>(Value));
	Bytes.Add(static_cast<uint8>(Value >> 8));
}

void PutTag(TArray<uint8>& Bytes, const char* Tag)
{
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Bytes.Add(static_cast<uint8>(Tag[Index]));
	}
}

uint32 GetU32(const uint8* Data)
{
	// The top byte is widened to unsigned first, since shifting it into the sign bit of an int
	// would go wrong from 0x80 up.
	return Data[0] | (Data[1] << 8) | (Data[2] << 16) | (static_cast<uint32>(Data[3]) << 24);
}

uint16 GetU16(const uint8* Data)
{
	return static_cast<uint16>(Data[0] | (Data[1] << 8));
}
} // namespace

TArray<uint8> FWavFile::Encode(int32 SampleRate, int32 NumChannels, const TArray<int16>& Samples)
{
	const uint32 DataBytes = static_cast<uint32>(Samples.Num()) * 2;
	TArray<uint8> Bytes;
	Bytes.Reserve(HeaderSize + static_cast<int32>(DataBytes));
	PutTag(Bytes, "RIFF");
	// The RIFF size leaves out its own 8-byte tag and size. Four samples make 8 data bytes, so 44
	// is stored and the file is 52 bytes long.
	PutU32(Bytes, 36 + DataBytes);
	PutTag(Bytes, "WAVE");
	PutTag(Bytes, "fmt ");
	PutU32(Bytes, 16);
	PutU16(Bytes, 1);
	PutU16(Bytes, static_cast<uint16>(NumChannels));
	PutU32(Bytes, static_cast<uint32>(SampleRate));
	// Bytes per second, followed by bytes per frame: 48000 Hz stereo gives 192000 and 4.
	PutU32(Bytes, static_cast<uint32>(SampleRate * NumChannels * 2));
	PutU16(Bytes, static_cast<uint16>(NumChannels * 2));
	PutU16(Bytes, 16);
	PutTag(Bytes, "data");
	PutU32(Bytes, DataBytes);
	for (const int16 Sample : Samples)
	{
		PutU16(Bytes, static_cast<uint16>(Sample));
	}
	return Bytes;
}

bool FWavFile::Write(const FString& Filename, int32 SampleRate, int32 NumChannels, const TArray<int16>& Samples, FString& OutError)
{
	// The channel range matches what Decode accepts, and the samples must fill whole frames.
	if (SampleRate <= 0 || NumChannels < 1 || NumChannels > 8 || Samples.Num() % NumChannels != 0)
	{
		OutError = FString::Printf(TEXT("%d Hz with %d channels and %d samples is not a WAV file to write."), SampleRate, NumChannels, Samples.Num());
		return false;
	}
	// Widened before doubling so that a long recording cannot wrap past the limit.
	if (static_cast<uint64>(Samples.Num()) * 2 > MaxDataBytes)
	{
		OutError = TEXT("The recording is too long for one WAV file.");
		return false;
	}
	if (!FFileHelper::SaveArrayToFile(Encode(SampleRate, NumChannels, Samples), *Filename))
	{
		OutError = FString::Printf(TEXT("%s cannot be written."), *Filename);
		return false;
	}
	return true;
}

bool FWavFile::Read(const FString& Filename, FWavFile& OutWav, FString& OutError)
{
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *Filename))
	{
		OutError = FString::Printf(TEXT("%s cannot be read."), *Filename);
		return false;
	}
	return Decode(Bytes, OutWav, OutError);
}

// On failure OutWav may already hold the format read so far, so use it only when this returns
// true.
bool FWavFile::Decode(const TArray<uint8>& Bytes, FWavFile& OutWav, FString& OutError)
{
	const uint8* Data = Bytes.GetData();
	const int64 Size = Bytes.Num();
	if (Size < 12 || std::memcmp(Data, "RIFF", 4) != 0 || std::memcmp(Data + 8, "WAVE", 4) != 0)
	{
		OutError = TEXT("not a RIFF WAVE file");
		return false;
	}
	bool bHasFormat = false;
	int64 Offset = 12;
	while (Offset + 8 <= Size)
	{
		const uint8* Chunk = Data + Offset;
		const int64 ChunkSize = GetU32(Chunk + 4);
		const int64 Body = Offset + 8;
		// Compared with the bytes that remain, before any of the body is read.
		if (ChunkSize > Size - Body)
		{
			OutError = TEXT("a chunk runs past the end of the file");
			return false;
		}
		if (std::memcmp(Chunk, "fmt ", 4) == 0)
		{
			// The first 16 bytes hold every field needed; a longer format chunk is accepted and
			// its extra bytes are ignored.
			if (ChunkSize < 16 || GetU16(Data + Body) != 1 || GetU16(Data + Body + 14) != 16)
			{
				OutError = TEXT("only 16-bit PCM is read");
				return false;
			}
			OutWav.NumChannels = GetU16(Data + Body + 2);
			OutWav.SampleRate = static_cast<int32>(GetU32(Data + Body + 4));
			if (OutWav.NumChannels < 1 || OutWav.NumChannels > 8 || OutWav.SampleRate <= 0)
			{
				OutError = TEXT("the channel count or sample rate is out of range");
				return false;
			}
			bHasFormat = true;
		}
		else if (std::memcmp(Chunk, "data", 4) == 0)
		{
			if (!bHasFormat)
			{
				OutError = TEXT("the samples come before their format");
				return false;
			}
			// An odd trailing byte is dropped. Reading ends with this chunk, so anything after it
			// is ignored.
			const int32 NumSamples = static_cast<int32>(ChunkSize / 2);
			OutWav.Samples.SetNum(NumSamples);
			for (int32 Index = 0; Index < NumSamples; ++Index)
			{
				OutWav.Samples[Index] = static_cast<int16>(GetU16(Data + Body + Index * 2));
			}
			return true;
		}
		// Chunks are padded to an even size.
		Offset = Body + ChunkSize + (ChunkSize & 1);
	}
	// Reached when the chunks run out without a data chunk; unknown chunks on the way are skipped.
	OutError = TEXT("no samples in the file");
	return false;
}
