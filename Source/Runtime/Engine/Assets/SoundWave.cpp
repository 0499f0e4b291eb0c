/*
 * Turns the tone description in a content file into 16-bit PCM samples. A start-up lambda
 * registers the importer with the asset loader, which hands it the file's text; ImportFromJson
 * checks the JSON, then SynthesizeTone checks the values and renders them using the wave's own
 * Duration, SampleRate and NumChannels. Duration is not read from the "Sound" section, so it must
 * be set before the import runs.
 */
#include "Engine/Assets/SoundWave.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/AssetLoader.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace
{
using FJson = nlohmann::ordered_json;

// Reads an optional number; false when the member is there but is not a number.
bool ReadNumber(const FJson& Section, const char* Key, double& InOutValue)
{
	if (!Section.contains(Key))
	{
		return true;
	}
	if (!Section[Key].is_number())
	{
		return false;
	}
	InOutValue = Section[Key].get<double>();
	return true;
}

// Registered at start-up, before any content can be loaded.
const bool bImporterRegistered = [] {
	FAssetLoader::RegisterImporter(&USoundWave::StaticClass, [](UObject* Asset, const FString& JsonText, const FString& Filename) {
		FString Error;
		if (static_cast<USoundWave*>(Asset)->ImportFromJson(JsonText, Error))
		{
			return true;
		}
		UE_LOG(LogTemp, Warning, TEXT("Sound %s: %s"), *Filename, *Error);
		return false;
	});
	return true;
}();
} // namespace

// Out of line so that the class's registration keeps this file, and with it the importer, in the program.
USoundWave::USoundWave() = default;

bool USoundWave::SynthesizeTone(float Frequency, float Amplitude, FString& OutError)
{
	// Written as a negated range so that a NaN duration, which fails both comparisons, is refused
	// too.
	if (!(Duration > 0.0f && Duration <= MaxDuration))
	{
		OutError = FString::Printf(TEXT("Duration %f must be above 0 and at most %f seconds."), Duration, MaxDuration);
		return false;
	}
	if (SampleRate < 8000 || SampleRate > 48000 || NumChannels < 1 || NumChannels > 2)
	{
		OutError = FString::Printf(TEXT("%d Hz with %d channels is not a supported format (8000 to 48000 Hz, 1 or 2 channels)."),
			SampleRate, NumChannels);
		return false;
	}
	if (!(Frequency > 0.0f && Frequency < SampleRate * 0.5f) || !(Amplitude > 0.0f && Amplitude <= 1.0f))
	{
		OutError = FString::Printf(TEXT("A tone of %f Hz at amplitude %f cannot be played (amplitude above 0 up to 1, frequency below half the sample rate)."),
			Frequency, Amplitude);
		return false;
	}
	// 1.5 seconds at 22050 Hz gives 33075 frames; a duration that rounds to no frames still gets
	// one.
	const int32 NumFrames = FMath::Max(1, static_cast<int32>(std::lround(static_cast<double>(Duration) * SampleRate)));
	auto Samples = std::make_shared<TArray<int16>>();
	Samples->Reserve(NumFrames * NumChannels);
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		const double Phase = 2.0 * UE_DOUBLE_PI * Frequency * Frame / SampleRate;
		// Amplitude 0.25 peaks at 8192 (8191.75 rounded) and full amplitude at 32767, so the cast
		// cannot overflow.
		const int16 Sample = static_cast<int16>(std::lround(std::sin(Phase) * Amplitude * 32767.0));
		for (int32 Channel = 0; Channel < NumChannels; ++Channel)
		{
			Samples->Add(Sample);
		}
	}
	// Swaps in a new array instead of editing the old one, which a holder of GetSharedPCMData may
	// still be reading.
	PCMData = std::move(Samples);
	return true;
}

bool USoundWave::ImportFromJson(const FString& JsonText, FString& OutError)
{
	const FJson Json = FJson::parse(JsonText.ToUtf8(), nullptr, false);
	if (Json.is_discarded() || !Json.is_object())
	{
		OutError = TEXT("not a JSON object");
		return false;
	}
	// A file without the section counts as having an empty one and gets the default 220 Hz tone.
	const FJson Section = Json.contains("Sound") ? Json["Sound"] : FJson::object();
	if (!Section.is_object())
	{
		OutError = TEXT("\"Sound\" must be an object");
		return false;
	}
	double Rate = SampleRate;
	double Channels = NumChannels;
	double Frequency = 220.0;
	double Amplitude = 0.25;
	if (!ReadNumber(Section, "SampleRate", Rate) || !ReadNumber(Section, "NumChannels", Channels) ||
		!ReadNumber(Section, "Frequency", Frequency) || !ReadNumber(Section, "Amplitude", Amplitude))
	{
		OutError = TEXT("\"SampleRate\", \"NumChannels\", \"Frequency\" and \"Amplitude\" must be numbers");
		return false;
	}
	// The magnitude limit keeps the casts to int32 below in range; the supported formats are
	// checked later by SynthesizeTone.
	if (Rate != std::floor(Rate) || Channels != std::floor(Channels) || std::fabs(Rate) > 1e6 || std::fabs(Channels) > 1e6)
	{
		OutError = TEXT("\"SampleRate\" and \"NumChannels\" must be whole numbers");
		return false;
	}
	const int32 OldRate = SampleRate;
	const int32 OldChannels = NumChannels;
	SampleRate = static_cast<int32>(Rate);
	NumChannels = static_cast<int32>(Channels);
	// SynthesizeTone reads the format from the members, so they are set first and put back if it
	// refuses.
	if (!SynthesizeTone(static_cast<float>(Frequency), static_cast<float>(Amplitude), OutError))
	{
		SampleRate = OldRate;
		NumChannels = OldChannels;
		return false;
	}
	return true;
}
