#pragma once

#include "Core/Array.h"
#include "Core/String.h"

// 16-bit PCM WAV files: the recordings of a device's mix, and reading them back.
struct FWavFile
{
	int32 SampleRate = 0;
	int32 NumChannels = 0;
	// Interleaved, NumChannels per frame.
	TArray<int16> Samples;

	static bool Write(const FString& Filename, int32 SampleRate, int32 NumChannels, const TArray<int16>& Samples, FString& OutError);
	static TArray<uint8> Encode(int32 SampleRate, int32 NumChannels, const TArray<int16>& Samples);
	// False with the reason for a file that is not 16-bit PCM WAV or is cut short.
	static bool Read(const FString& Filename, FWavFile& OutWav, FString& OutError);
	static bool Decode(const TArray<uint8>& Bytes, FWavFile& OutWav, FString& OutError);
};
