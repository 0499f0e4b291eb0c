#pragma once

#include "Audio/AudioMixerTypes.h"
#include "Engine/Assets/SoundClass.h"

// The sound classes and the active mixes of one device, as the audio thread applies them: class properties through
// the class tree, mixes fading in and out, and per-class overrides of a mix fading to their new values. Audio
// thread only.
class FSoundMixState
{
public:
	// The classes' own properties, as the game thread last sent them.
	void SetClasses(const TArray<FMixerClassParams>& InClasses);
	bool HasClass(uint32 ClassId) const;

	// A mix pushed again is counted and must be popped as many times before it fades out.
	void PushMix(const FMixerMixParams& Mix);
	void PopMix(uint32 MixId);
	bool IsMixActive(uint32 MixId) const;
	// Moves the mix's adjustment of a class to these values over FadeInTime seconds (at once for 0 or less); it takes
	// effect while the mix is active.
	void SetClassOverride(uint32 MixId, uint32 ClassId, float Volume, float Pitch, float FadeInTime, bool bApplyToChildren);
	// Returns the class to the mix's own adjustment over FadeOutTime seconds.
	void ClearClassOverride(uint32 MixId, uint32 ClassId, float FadeOutTime);

	// Moves every fade on by Seconds of mixed sound.
	void Advance(float Seconds);
	// The volume and pitch the class gives its sounds now: its own and its parents', times every active mix's
	// adjustment of it (and of its parents, where the adjustment reaches children). 1 and 1 for class id 0.
	FSoundClassProperties GetClassProperties(uint32 ClassId) const;

private:
	struct FFadedValue
	{
		float From = 1.0f;
		float To = 1.0f;
		float Time = 0.0f;
		float Elapsed = 0.0f;
		float Get() const;
		void Start(float Current, float Target, float FadeTime);
	};
	struct FOverride
	{
		uint32 MixId = 0;
		uint32 ClassId = 0;
		FFadedValue Volume;
		FFadedValue Pitch;
		bool bApplyToChildren = false;
		// Fading back to the mix's own adjustment, then removed.
		bool bClearing = false;
	};
	struct FActiveMix
	{
		FMixerMixParams Params;
		int32 PushCount = 0;
		// How much of the mix applies, 0 to 1.
		FFadedValue Level;
		float ActiveTime = 0.0f;
		bool bFadingOut = false;
	};

	const FMixerClassParams* FindClass(uint32 ClassId) const;
	FActiveMix* FindMix(uint32 MixId);
	const FActiveMix* FindMix(uint32 MixId) const;
	FOverride* FindOverride(uint32 MixId, uint32 ClassId);
	// The mix's adjustment of one class now, override first; false when the mix does not adjust it.
	bool GetAdjustment(const FActiveMix& Mix, uint32 ClassId, FMixerClassAdjuster& OutAdjuster) const;
	void StartFadeOut(FActiveMix& Mix);

	TArray<FMixerClassParams> Classes;
	TArray<FActiveMix> Mixes;
	TArray<FOverride> Overrides;
};
