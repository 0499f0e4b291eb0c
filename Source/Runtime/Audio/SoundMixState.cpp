/*
 * Keeps the class tree, the pushed mixes and the overrides, and combines them into one volume and
 * pitch per class. Pushes, pops and overrides only start fades; Advance moves their clocks and
 * drops what has finished, so without it nothing progresses. GetClassProperties reads the faded
 * values at that moment and changes nothing. Overrides are stored apart from mixes and matched by
 * id, so they can be set before a mix is pushed and outlast it.
 */
#include "Audio/SoundMixState.h"

#include "Core/Math/MathUtility.h"

namespace
{
// A class tree deeper than this is treated as broken (a cycle) and cut there.
constexpr int32 MaxClassDepth = 32;
} // namespace

float FSoundMixState::FFadedValue::Get() const
{
	// Also keeps a zero fade time out of the division. Halfway through a fade from 1 to 0.5 the
	// result is 0.75.
	if (Time <= 0.0f || Elapsed >= Time)
	{
		return To;
	}
	return From + (To - From) * (Elapsed / Time);
}

// Current arrives by value, so callers can pass this same fade's Get() and turn around midway
// without a jump.
void FSoundMixState::FFadedValue::Start(float Current, float Target, float FadeTime)
{
	From = Current;
	To = Target;
	Time = FMath::Max(FadeTime, 0.0f);
	Elapsed = 0.0f;
}

void FSoundMixState::SetClasses(const TArray<FMixerClassParams>& InClasses)
{
	Classes = InClasses;
}

bool FSoundMixState::HasClass(uint32 ClassId) const
{
	return FindClass(ClassId) != nullptr;
}

void FSoundMixState::PushMix(const FMixerMixParams& Mix)
{
	if (FActiveMix* Active = FindMix(Mix.MixId))
	{
		++Active->PushCount;
		// A mix pushed while fading out rises again from its present level, with its duration
		// counted afresh. One that is still active only gains a count and keeps its original
		// parameters and clock.
		if (Active->bFadingOut)
		{
			Active->bFadingOut = false;
			Active->ActiveTime = 0.0f;
			Active->Level.Start(Active->Level.Get(), 1.0f, Mix.FadeInTime);
		}
		return;
	}
	FActiveMix& Added = Mixes.AddDefaulted_GetRef();
	Added.Params = Mix;
	Added.PushCount = 1;
	Added.Level.Start(0.0f, 1.0f, Mix.FadeInTime);
}

void FSoundMixState::PopMix(uint32 MixId)
{
	FActiveMix* Mix = FindMix(MixId);
	// A mix that is fading out has already had its count cleared, so extra pops must not restart
	// the fade.
	if (!Mix || Mix->bFadingOut)
	{
		return;
	}
	if (--Mix->PushCount <= 0)
	{
		StartFadeOut(*Mix);
	}
}

bool FSoundMixState::IsMixActive(uint32 MixId) const
{
	const FActiveMix* Mix = FindMix(MixId);
	return Mix && !Mix->bFadingOut;
}

void FSoundMixState::SetClassOverride(uint32 MixId, uint32 ClassId, float Volume, float Pitch, float FadeInTime, bool bApplyToChildren)
{
	FOverride* Override = FindOverride(MixId, ClassId);
	float CurrentVolume = 1.0f;
	float CurrentPitch = 1.0f;
	if (Override)
	{
		CurrentVolume = Override->Volume.Get();
		CurrentPitch = Override->Pitch.Get();
	}
	else
	{
		// A new override starts from what the mix itself does to the class.
		FMixerClassAdjuster Own;
		// No override exists on this path, so GetAdjustment can only return the mix's own
		// adjuster. Without one, the fade starts from 1.
		if (const FActiveMix* Mix = FindMix(MixId); Mix && GetAdjustment(*Mix, ClassId, Own))
		{
			CurrentVolume = Own.Volume;
			CurrentPitch = Own.Pitch;
		}
		Override = &Overrides.AddDefaulted_GetRef();
		Override->MixId = MixId;
		Override->ClassId = ClassId;
	}
	Override->Volume.Start(CurrentVolume, Volume, FadeInTime);
	Override->Pitch.Start(CurrentPitch, Pitch, FadeInTime);
	Override->bApplyToChildren = bApplyToChildren;
	// Setting an override again while it is being cleared keeps it from being removed.
	Override->bClearing = false;
}

void FSoundMixState::ClearClassOverride(uint32 MixId, uint32 ClassId, float FadeOutTime)
{
	FOverride* Override = FindOverride(MixId, ClassId);
	if (!Override)
	{
		return;
	}
	float OwnVolume = 1.0f;
	float OwnPitch = 1.0f;
	if (const FActiveMix* Mix = FindMix(MixId))
	{
		for (const FMixerClassAdjuster& Adjuster : Mix->Params.Adjusters)
		{
			if (Adjuster.ClassId == ClassId)
			{
				OwnVolume = Adjuster.Volume;
				OwnPitch = Adjuster.Pitch;
			}
		}
	}
	// The override fades to the value that will apply once it is gone, or to 1 if the mix is
	// absent or leaves the class alone.
	Override->Volume.Start(Override->Volume.Get(), OwnVolume, FadeOutTime);
	Override->Pitch.Start(Override->Pitch.Get(), OwnPitch, FadeOutTime);
	Override->bClearing = true;
}

void FSoundMixState::Advance(float Seconds)
{
	for (FOverride& Override : Overrides)
	{
		Override.Volume.Elapsed += Seconds;
		Override.Pitch.Elapsed += Seconds;
	}
	// Checking the volume clock is enough, because both fades are always started together with the
	// same time.
	Overrides.RemoveAll([](const FOverride& Override) { return Override.bClearing && Override.Volume.Elapsed >= Override.Volume.Time; });
	for (FActiveMix& Mix : Mixes)
	{
		Mix.Level.Elapsed += Seconds;
		if (Mix.bFadingOut)
		{
			continue;
		}
		Mix.ActiveTime += Seconds;
		// Fade-in time counts towards the duration, and expiry ends the mix however often it was
		// pushed. A negative duration lasts until the mix is popped.
		if (Mix.Params.Duration >= 0.0f && Mix.ActiveTime >= Mix.Params.Duration)
		{
			StartFadeOut(Mix);
		}
	}
	// Runs after the loop so that a mix expiring with no fade-out time is removed in the same
	// call.
	Mixes.RemoveAll([](const FActiveMix& Mix) { return Mix.bFadingOut && Mix.Level.Get() <= 0.0f; });
}

FSoundClassProperties FSoundMixState::GetClassProperties(uint32 ClassId) const
{
	FSoundClassProperties Result;
	if (ClassId == 0)
	{
		return Result;
	}
	// The class itself first, then its parents up the tree.
	TArray<uint32> Chain;
	// Stops at the root, at the depth limit or at an id already visited, so a parent cycle cannot
	// multiply a class in twice. An unknown class ends the chain but stays in it, as mixes may
	// still adjust it.
	for (uint32 Id = ClassId; Id != 0 && Chain.Num() < MaxClassDepth && !Chain.Contains(Id);)
	{
		Chain.Add(Id);
		const FMixerClassParams* Class = FindClass(Id);
		if (Class)
		{
			Result.Volume *= Class->Volume;
			Result.Pitch *= Class->Pitch;
		}
		Id = Class ? Class->ParentId : 0;
	}
	for (const FActiveMix& Mix : Mixes)
	{
		const float Level = Mix.Level.Get();
		for (int32 Depth = 0; Depth < Chain.Num(); ++Depth)
		{
			FMixerClassAdjuster Adjuster;
			if (GetAdjustment(Mix, Chain[Depth], Adjuster) && (Depth == 0 || Adjuster.bApplyToChildren))
			{
				// Level blends between no effect and the full adjustment: a volume of 0.5 at level
				// 0.5 multiplies by 0.75.
				Result.Volume *= 1.0f + (Adjuster.Volume - 1.0f) * Level;
				Result.Pitch *= 1.0f + (Adjuster.Pitch - 1.0f) * Level;
			}
		}
	}
	return Result;
}

const FMixerClassParams* FSoundMixState::FindClass(uint32 ClassId) const
{
	return Classes.FindByPredicate([ClassId](const FMixerClassParams& Class) { return Class.ClassId == ClassId; });
}

FSoundMixState::FActiveMix* FSoundMixState::FindMix(uint32 MixId)
{
	return Mixes.FindByPredicate([MixId](const FActiveMix& Mix) { return Mix.Params.MixId == MixId; });
}

const FSoundMixState::FActiveMix* FSoundMixState::FindMix(uint32 MixId) const
{
	return Mixes.FindByPredicate([MixId](const FActiveMix& Mix) { return Mix.Params.MixId == MixId; });
}

FSoundMixState::FOverride* FSoundMixState::FindOverride(uint32 MixId, uint32 ClassId)
{
	return Overrides.FindByPredicate([MixId, ClassId](const FOverride& Override) { return Override.MixId == MixId && Override.ClassId == ClassId; });
}

bool FSoundMixState::GetAdjustment(const FActiveMix& Mix, uint32 ClassId, FMixerClassAdjuster& OutAdjuster) const
{
	for (const FOverride& Override : Overrides)
	{
		if (Override.MixId == Mix.Params.MixId && Override.ClassId == ClassId)
		{
			// An override replaces the mix's own adjuster, including its reach to children, rather
			// than multiplying with it.
			OutAdjuster = {ClassId, Override.Volume.Get(), Override.Pitch.Get(), Override.bApplyToChildren};
			return true;
		}
	}
	for (const FMixerClassAdjuster& Adjuster : Mix.Params.Adjusters)
	{
		if (Adjuster.ClassId == ClassId)
		{
			OutAdjuster = Adjuster;
			return true;
		}
	}
	return false;
}

void FSoundMixState::StartFadeOut(FActiveMix& Mix)
{
	Mix.bFadingOut = true;
	Mix.PushCount = 0;
	// A mix popped partway through its fade-in falls from the level it had reached, not from 1.
	Mix.Level.Start(Mix.Level.Get(), 0.0f, Mix.Params.FadeOutTime);
}
