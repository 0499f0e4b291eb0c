/*
 * Moves a light's brightness between a shadowless source component and a shadow-casting copy of
 * it, running one such change at a time. Bind records the wanted intensity and visibility of a
 * source, SetShadowTwinBudget picks which sources deserve a twin, and Tick does the work in steps.
 * A tick cuts twins that no longer match their source, frees slots the renderer has finished with,
 * advances the running fade and, if nothing blocks it, starts the next. Light records and twin
 * slots live in one shared FState and refer to each other by slot index and key. ApplyOutput works
 * out the split, so a change to a record's wanted output or to a slot's Alpha must be followed by
 * a call to it.
 */
#include "Ostrel_Grove/Generation/OstrelShadowLightOutput.h"

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Math/MathUtility.h"
#include "Core/Threading.h"
#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/TextureLightProfile.h"
#include "Engine/Components/AttachmentRules.h"
#include "Engine/Components/LocalLightComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/GameFramework/Actor.h"

namespace
{
// Marks twins so that Bind can refuse them; otherwise a twin could be given a twin of its own.
const FName TwinTag(TEXT("OstrelShadowTwin35"));
const FName TwinBaseName(TEXT("ShadowTwin35"));
const FName BrokenEVMathProperty(TEXT("bLightRequiresBrokenEVMath"));
constexpr float MinEligibleIntensity = 0.01f;
// The smoothstep coefficients in AdvanceTransition are worked out for this length, so the two must
// change together.
constexpr float FadeSeconds = 0.4f;
// Caps what one tick adds to a fade, so a long frame cannot skip it: after a one-second hitch the
// fade moves on by 1/30 s. A whole fade therefore needs about twelve ticks at least.
constexpr float MaxFadeStep = 1.0f / 30.0f;
constexpr double TransformTolerance = 0.01;

// A full cycle runs through the values in order and back to Free. A release at once jumps from any
// state between AwaitingRender and FadingOut straight to Retiring.
enum class ESlotState : uint8
{
	Free = 0,
	AwaitingRender = 1,
	FadingIn = 2,
	Shadowing = 3,
	FadingOut = 4,
	Retiring = 5,
};

// What callers want from a light, kept apart from the component's own values because during a fade
// the component holds only its share.
struct FLightRecord
{
	FOstrelShadowLightKey Key;
	TWeakObjectPtr<ULightComponent> Light;
	float Intensity = 0.0f;
	bool bVisible = true;
	bool bSuppressed = false;
	int32 TwinSlot = INDEX_NONE;
	// Raised by InvalidateLight. A slot remembers the value it was assigned with, and
	// ValidateSlots cuts the twin when the two differ.
	int32 Revision = 0;
};

struct FTwinSlot
{
	TWeakObjectPtr<ULightComponent> Twin;
	TWeakObjectPtr<ULightComponent> Source;
	// The light that takes over this slot after a fade-out. It is remembered by key and weak
	// pointer, not by record pointer, because records can move or vanish in the map before the
	// hand-over.
	TWeakObjectPtr<ULightComponent> PendingSource;
	FOstrelShadowLightKey Key;
	FOstrelShadowLightKey PendingKey;
	// True from assignment to release. It is already false while the slot is Retiring, although
	// the slot is not free yet.
	bool bActive = false;
	bool bHasPending = false;
	ESlotState State = ESlotState::Free;
	float Alpha = 0.0f;
	float FadeTime = 0.0f;
	float FadeStartAlpha = 0.0f;
	int32 Revision = 0;
	// Serves both ends of a cycle: begun after the twin is registered, to delay the fade-in, and
	// after it is unregistered, to delay reuse of the slot.
	FRenderCommandFence RenderFence;
};

bool IsLive(const ULightComponent* Light)
{
	return Light && !Light->IsBeingDestroyed();
}

// NaN, infinity and negative values become 0, so the shares computed from the result stay finite.
float SanitiseIntensity(float Intensity)
{
	return FMath::IsFinite(Intensity) && Intensity >= 0.0f ? Intensity : 0.0f;
}

// A light whose intensity cannot be split between it and a twin.
bool IsUnsplittable(const ULightComponent& Light)
{
	if (Light.GetMobility() != EComponentMobility::Movable)
	{
		return true;
	}
	const ULocalLightComponent* Local = Cast<ULocalLightComponent>(&Light);
	// EV is a logarithmic scale, so shares do not add up: two lights at EV 5 give 2 x 2^5 = 64
	// units where one at EV 10 gives 2^10 = 1024.
	if (Local && Local->IntensityUnits == ELightUnits::EV)
	{
		return true;
	}
	// Here the brightness comes from the IES profile and not from Intensity, so lowering Intensity
	// would not dim the light.
	return Light.IESTexture && Light.bUseIESBrightness;
}

// The settings a designer sets on a light, which a twin must share to cast the same light.
bool IsCopiedLightProperty(const FProperty& Property)
{
	// Accepted by name before the flags are looked at, so it is copied whatever they say.
	if (Property.GetFName() == BrokenEVMathProperty)
	{
		return true;
	}
	const EPropertyFlags Wanted = CPF_Edit | CPF_BlueprintVisible | CPF_Interp;
	// Instanced and exported object references are refused because copying the pointer would leave
	// both components sharing one subobject.
	const EPropertyFlags Refused = CPF_Transient | CPF_DuplicateTransient | CPF_Deprecated | CPF_InstancedReference | CPF_ExportObject;
	return Property.HasAnyPropertyFlags(Wanted) && !Property.HasAnyPropertyFlags(Refused);
}
} // namespace

FString FOstrelShadowLightKey::ToString() const
{
	// A rect light of generation 3, layer 0, cell (4, -2) reads "G3:L0:X4:Y-2:Rect".
	return FString::Printf(TEXT("G%d:L%d:X%d:Y%d:%s"), Generation, Layer, GridX, GridY, Role == FOstrelShadowLightOutput::ERole::Rect ? TEXT("Rect") : TEXT("Point"));
}

struct FOstrelShadowLightOutput::FState
{
	TWeakObjectPtr<AActor> Owner;
	FOstrelShadowLightStats Stats;
	// Keyed by raw address, which is compared but never followed, since the light may be dead. The
	// weak pointer in the record tells whether it still lives.
	TMap<const ULightComponent*, FLightRecord> Lights;
	TMap<FOstrelShadowLightKey, const ULightComponent*> LightsByKey;
	// Remembers refused lights so that binding the same one again does not raise RejectedInputs
	// each time.
	TArray<TWeakObjectPtr<ULightComponent>> UnmanagedLights;
	TArray<FOstrelShadowLightKey> Candidates;
	// Slots are added but never removed, so a stored index stays valid. Holding them by pointer
	// keeps references to a slot good when the array grows.
	TArray<std::unique_ptr<FTwinSlot>> Slots;
	// The one slot in transition. On a switch it stays set through fade-out, retirement and the
	// next light's fade-in, which keeps other transitions from starting in between.
	int32 TransitionSlot = INDEX_NONE;
	// Set by ReleaseAll and cleared once no slot is retiring; until then Tick starts nothing.
	bool bDraining = false;

	bool CanRender() const
	{
		const AActor* Actor = Owner.Get();
		return Actor && Actor->GetWorld() && Actor->GetNetMode() != NM_DedicatedServer;
	}

	FLightRecord* Find(const ULightComponent* Light)
	{
		FLightRecord* Record = Light ? Lights.Find(Light) : nullptr;
		// A record whose light died may share its address with a new light; it is not that light's record.
		return Record && Record->Light.Get() == Light ? Record : nullptr;
	}
	const FLightRecord* Find(const ULightComponent* Light) const { return const_cast<FState*>(this)->Find(Light); }

	// Can return the record of a light that has died, so callers check IsEligible before using the
	// light.
	FLightRecord* FindByKey(const FOstrelShadowLightKey& Key)
	{
		const ULightComponent* const* Light = LightsByKey.Find(Key);
		return Light ? Lights.Find(*Light) : nullptr;
	}

	static bool IsEligible(const FLightRecord& Record)
	{
		return IsLive(Record.Light.Get()) && Record.bVisible && !Record.bSuppressed && Record.Intensity > MinEligibleIntensity;
	}

	// Returns the slot only if it is active and still serves this very light, so a stale index
	// gives null and the source keeps its full brightness.
	FTwinSlot* SlotOf(const FLightRecord& Record)
	{
		if (!Slots.IsValidIndex(Record.TwinSlot))
		{
			return nullptr;
		}
		FTwinSlot* Slot = Slots[Record.TwinSlot].get();
		return Slot->bActive && Slot->Source.Get() == Record.Light.Get() ? Slot : nullptr;
	}

	// Source plus twin always give the record's wanted brightness.
	void ApplyOutput(FLightRecord& Record)
	{
		ULightComponent* Light = Record.Light.Get();
		if (!IsLive(Light))
		{
			return;
		}
		const bool bOn = Record.bVisible && !Record.bSuppressed;
		const float Total = bOn ? Record.Intensity : 0.0f;
		FTwinSlot* Slot = SlotOf(Record);
		// With Intensity 1000 and Alpha 0.25 the twin gets 250 and the source 750. At Alpha 1 the
		// source gets 0 and is hidden.
		const float TwinShare = Slot ? FMath::Clamp(Slot->Alpha, 0.0f, 1.0f) * Total : 0.0f;
		Light->SetCastShadows(false);
		Light->SetIntensity(Total - TwinShare);
		Light->SetVisibility(Total - TwinShare > 0.0f && bOn, true);
		ULightComponent* Twin = Slot ? Slot->Twin.Get() : nullptr;
		if (IsLive(Twin))
		{
			Twin->SetIntensity(TwinShare);
			Twin->SetVisibility(TwinShare > 0.0f && bOn, true);
		}
	}

	void ApplySlotOutput(const FTwinSlot& Slot)
	{
		if (FLightRecord* Record = Find(Slot.Source.Get()))
		{
			ApplyOutput(*Record);
		}
	}

	void ClearPending(FTwinSlot& Slot)
	{
		Slot.bHasPending = false;
		Slot.PendingSource.Reset();
		Slot.PendingKey = FOstrelShadowLightKey();
	}

	// Alpha drops to 0 and the output is applied first, so the source is back at full brightness
	// before the twin goes dark. The twin component stays in the slot, unregistered, for reuse.
	void ReleaseSlot(int32 SlotIndex, int32 Reason, bool bKeepPending)
	{
		FTwinSlot& Slot = *Slots[SlotIndex];
		FLightRecord* Record = Find(Slot.Source.Get());
		Slot.Alpha = 0.0f;
		if (Record)
		{
			ApplyOutput(*Record);
		}
		if (ULightComponent* Twin = Slot.Twin.Get(); IsLive(Twin))
		{
			Twin->SetIntensity(0.0f);
			Twin->SetVisibility(false, true);
			Twin->SetCastShadows(false);
			if (Twin->IsRegistered())
			{
				Twin->UnregisterComponent();
			}
		}
		if (Record && Record->TwinSlot == SlotIndex)
		{
			Record->TwinSlot = INDEX_NONE;
			ApplyOutput(*Record);
		}
		Slot.Source.Reset();
		Slot.bActive = false;
		Slot.State = ESlotState::Retiring;
		// The slot stays busy until the render thread has passed this point, so the twin is not
		// rebuilt while its removal is still queued.
		Slot.RenderFence.BeginFence();
		// A finished fade-out keeps its pending light for RetireSlots and is not counted as a
		// release.
		if (!bKeepPending)
		{
			ClearPending(Slot);
			++Stats.Releases;
			Stats.LastReleaseReason = Reason;
		}
	}

	void ReleaseRecordTwin(FLightRecord& Record, int32 Reason)
	{
		const int32 SlotIndex = Record.TwinSlot;
		// Cleared before the release so that ApplyOutput no longer finds a slot and gives the
		// source its whole intensity.
		Record.TwinSlot = INDEX_NONE;
		// Keys, not lights, tell which slot serves a record: a dead light no longer tells its twin apart.
		if (Slots.IsValidIndex(SlotIndex) && Slots[SlotIndex]->bActive && Slots[SlotIndex]->Key == Record.Key)
		{
			ReleaseTransitionSlot(SlotIndex, Reason);
		}
	}

	// A release at once that also ends the transition the slot was running.
	void ReleaseTransitionSlot(int32 SlotIndex, int32 Reason)
	{
		if (TransitionSlot == SlotIndex)
		{
			TransitionSlot = INDEX_NONE;
		}
		ReleaseSlot(SlotIndex, Reason, false);
	}

	// Candidates are dropped too, so no twin starts again until SetShadowTwinBudget supplies a new
	// list. The light records stay.
	void ReleaseAll(int32 Reason)
	{
		Candidates.Empty();
		TransitionSlot = INDEX_NONE;
		bDraining = false;
		for (int32 Index = 0; Index < Slots.Num(); ++Index)
		{
			// A twin already on its way out is not released (nor counted) twice.
			const ESlotState SlotState = Slots[Index]->State;
			if (SlotState != ESlotState::Free && SlotState != ESlotState::Retiring)
			{
				ReleaseSlot(Index, Reason, false);
			}
			bDraining |= SlotState != ESlotState::Free;
		}
		for (auto& Pair : Lights)
		{
			ApplyOutput(Pair.Value);
		}
	}

	void Unregister(const ULightComponent* Light, int32 Reason)
	{
		// Looks up by address alone, unlike Find, so that the record of a dead light can be
		// removed as well.
		FLightRecord* Record = Lights.Find(Light);
		if (!Record)
		{
			return;
		}
		ReleaseRecordTwin(*Record, Reason);
		const FOstrelShadowLightKey Key = Record->Key;
		// A slot that is fading out for this light still finishes its fade, but then has nobody to
		// hand over to.
		for (const std::unique_ptr<FTwinSlot>& Slot : Slots)
		{
			if (Slot->bHasPending && Slot->PendingKey == Key)
			{
				ClearPending(*Slot);
			}
		}
		Candidates.Remove(Key);
		const ULightComponent* const* Keyed = LightsByKey.Find(Key);
		if (Keyed && *Keyed == Light)
		{
			LightsByKey.Remove(Key);
		}
		Lights.Remove(Light);
	}

	void DestroyTwin(FTwinSlot& Slot)
	{
		ULightComponent* Twin = Slot.Twin.Get();
		Slot.Twin.Reset();
		if (!Twin)
		{
			return;
		}
		if (AActor* Actor = Owner.Get())
		{
			Actor->RemoveInstanceComponent(Twin);
		}
		Twin->DestroyComponent();
	}

	// Writes property memory directly, so the twin must be unregistered; registering it afterwards
	// creates its render state from the new values. The classes must match because the same
	// property is read from one object and written to the other.
	void CopySettings(const ULightComponent& Source, ULightComponent& Twin)
	{
		check(!Twin.IsRegistered() && Source.GetClass() == Twin.GetClass());
		for (TFieldIterator<FProperty> It(Source.GetClass()); It; ++It)
		{
			const FProperty* Property = *It;
			const UClass* Declaring = Property->GetOwnerClass();
			// Properties declared in the scene component classes above the light classes are left
			// out; transform, mobility and attachment are set by the calls below.
			if (Declaring && Declaring->IsChildOf(ULightComponentBase::StaticClass()) && IsCopiedLightProperty(*Property))
			{
				Property->CopyCompleteValue_InContainer(&Twin, &Source);
			}
		}
		if (USceneComponent* Parent = Source.GetAttachParent())
		{
			Twin.AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform, Source.GetAttachSocketName());
		}
		Twin.SetAbsolute(Source.IsUsingAbsoluteLocation(), Source.IsUsingAbsoluteRotation(), Source.IsUsingAbsoluteScale());
		Twin.SetMobility(Source.GetMobility());
		// Set after attachment and the absolute flags, because both change how a world transform
		// is turned into a relative one.
		Twin.SetWorldTransform(Source.GetComponentTransform());
		Twin.SetHiddenInGame(Source.IsHiddenInGame());
		Twin.SetIsReplicated(false);
		Twin.SetComponentTickEnabled(false);
		Twin.SetCanEverAffectNavigation(false);
		Twin.ComponentTags.AddUnique(TwinTag);
		// These must follow the copy loop, which brings over the source's own intensity and its
		// shadow setting, turned off by ApplyOutput.
		Twin.SetIntensity(0.0f);
		Twin.SetVisibility(false, true);
		Twin.SetCastShadows(true);
	}

	// Leaves the slot in AwaitingRender with a dark twin on success. On failure the source keeps
	// its full brightness.
	bool AssignTwin(int32 SlotIndex, FLightRecord& Record)
	{
		ULightComponent* Source = Record.Light.Get();
		if (!IsEligible(Record))
		{
			return false;
		}
		FTwinSlot& Slot = *Slots[SlotIndex];
		check(Slot.Alpha == 0 && (!Slot.Twin.IsValid() || !Slot.Twin->IsRegistered()));
		// A slot can pass from a point light to a rect light, and a component cannot change class,
		// so the old twin is destroyed.
		if (Slot.Twin.IsValid() && Slot.Twin->GetClass() != Source->GetClass())
		{
			DestroyTwin(Slot);
		}
		if (!Slot.Twin.IsValid())
		{
			AActor* Actor = Owner.Get();
			ULightComponent* Twin = NewObject<ULightComponent>(Actor, Source->GetClass(), MakeUniqueObjectName(Actor, Source->GetClass(), TwinBaseName), RF_Transient);
			if (!Twin)
			{
				++Stats.TwinFailures;
				return false;
			}
			Actor->AddInstanceComponent(Twin);
			Slot.Twin = Twin;
		}
		ULightComponent* Twin = Slot.Twin.Get();
		CopySettings(*Source, *Twin);
		Slot.Key = Record.Key;
		Slot.Source = Source;
		Slot.bActive = true;
		ClearPending(Slot);
		Slot.Alpha = 0.0f;
		Slot.FadeTime = 0.0f;
		Slot.Revision = Record.Revision;
		Record.TwinSlot = SlotIndex;
		Twin->RegisterComponent();
		if (Twin->IsRegistered())
		{
			Slot.State = ESlotState::AwaitingRender;
			// Fading in waits for this fence, so brightness does not move to a twin whose
			// registration the render thread has not reached.
			Slot.RenderFence.BeginFence();
			ApplyOutput(Record);
			return true;
		}
		// The slot goes straight back to Free without retiring, and keeps the component for a
		// later attempt.
		++Stats.TwinFailures;
		Record.TwinSlot = INDEX_NONE;
		Slot.Source.Reset();
		Slot.bActive = false;
		Slot.State = ESlotState::Free;
		ApplyOutput(Record);
		return false;
	}

	// The twin shares the source's parent and moves with it, so a difference means that the light
	// itself was moved or attached elsewhere.
	bool TwinFollowsSource(const FTwinSlot& Slot) const
	{
		const ULightComponent* Twin = Slot.Twin.Get();
		const ULightComponent* Source = Slot.Source.Get();
		return Twin && Source && Twin->GetComponentTransform().Equals(Source->GetComponentTransform(), TransformTolerance);
	}

	// Dead lights go, and twins whose light changed under them are cut without a fade.
	void ValidateSlots()
	{
		UnmanagedLights.RemoveAll([](const TWeakObjectPtr<ULightComponent>& Light) { return !Light.IsValid(); });
		// Collected first because Unregister removes entries from the map being walked.
		TArray<const ULightComponent*> Dead;
		for (const auto& Pair : Lights)
		{
			if (!IsLive(Pair.Value.Light.Get()))
			{
				Dead.Add(Pair.Key);
			}
		}
		for (const ULightComponent* Light : Dead)
		{
			Unregister(Light, EOstrelShadowReleaseReason::Ineligible);
		}
		for (int32 Index = 0; Index < Slots.Num(); ++Index)
		{
			FTwinSlot& Slot = *Slots[Index];
			if (!Slot.bActive)
			{
				continue;
			}
			FLightRecord* Record = Find(Slot.Source.Get());
			int32 Reason = INDEX_NONE;
			if (!Record || !IsEligible(*Record))
			{
				Reason = EOstrelShadowReleaseReason::Ineligible;
			}
			else if (Record->Revision != Slot.Revision || !TwinFollowsSource(Slot))
			{
				Reason = EOstrelShadowReleaseReason::LightChanged;
			}
			if (Reason == INDEX_NONE)
			{
				continue;
			}
			ReleaseTransitionSlot(Index, Reason);
		}
	}

	// Released twins whose removal the renderer has seen free their slot; a switch hands it straight on.
	void RetireSlots()
	{
		bool bAnyRetiring = false;
		for (int32 Index = 0; Index < Slots.Num(); ++Index)
		{
			FTwinSlot& Slot = *Slots[Index];
			if (Slot.State != ESlotState::Retiring)
			{
				continue;
			}
			if (!Slot.RenderFence.IsFenceComplete())
			{
				bAnyRetiring = true;
				continue;
			}
			Slot.State = ESlotState::Free;
			// Only the transition slot may hand itself on; any other slot was released outright,
			// so what it still has pending is dropped.
			if (TransitionSlot != Index)
			{
				ClearPending(Slot);
				continue;
			}
			FLightRecord* Pending = Slot.bHasPending ? FindByKey(Slot.PendingKey) : nullptr;
			// The pending light is checked again because the fade-out and the fence took several
			// ticks: its key may now name another light, or it may have gone dark.
			const bool bHandOn = Pending && Pending->Light.Get() == Slot.PendingSource.Get() && IsEligible(*Pending) && Pending->TwinSlot == INDEX_NONE;
			ClearPending(Slot);
			if (!bHandOn || !AssignTwin(Index, *Pending))
			{
				TransitionSlot = INDEX_NONE;
			}
		}
		if (!bAnyRetiring)
		{
			bDraining = false;
		}
	}

	// Advances the running transition; false while it still runs and nothing new may start.
	bool AdvanceTransition(float DeltaSeconds)
	{
		if (!Slots.IsValidIndex(TransitionSlot))
		{
			TransitionSlot = INDEX_NONE;
			return true;
		}
		FTwinSlot& Slot = *Slots[TransitionSlot];
		if (Slot.State == ESlotState::AwaitingRender)
		{
			if (!Slot.RenderFence.IsFenceComplete())
			{
				return false;
			}
			Slot.State = ESlotState::FadingIn;
			Slot.FadeTime = 0.0f;
		}
		// Reached while the slot is Retiring after a fade-out; RetireSlots decides what follows.
		if (Slot.State != ESlotState::FadingIn && Slot.State != ESlotState::FadingOut)
		{
			return false;
		}
		Slot.FadeTime = FMath::Min(Slot.FadeTime + FMath::Min(DeltaSeconds, MaxFadeStep), FadeSeconds);
		// A smoothstep over the fade's length.
		const float Step = (18.75f - 31.25f * Slot.FadeTime) * Slot.FadeTime * Slot.FadeTime;
		// Halfway, at 0.2 s, Step is (18.75 - 6.25) * 0.04 = 0.5, and at 0.4 s it is 6.25 * 0.16 =
		// 1. A fade-out runs the same curve down from the Alpha it started at.
		Slot.Alpha = Slot.State == ESlotState::FadingIn ? Step : (1.0f - Step) * Slot.FadeStartAlpha;
		ApplySlotOutput(Slot);
		if (Slot.FadeTime < FadeSeconds)
		{
			return false;
		}
		if (Slot.State == ESlotState::FadingOut)
		{
			// TransitionSlot is left set on purpose, since RetireSlots uses it to recognise the
			// slot that may be handed on.
			ReleaseSlot(TransitionSlot, Stats.LastReleaseReason, true);
			return false;
		}
		Slot.Alpha = 1.0f;
		Slot.State = ESlotState::Shadowing;
		ApplySlotOutput(Slot);
		TransitionSlot = INDEX_NONE;
		return true;
	}

	// Candidates are in order of priority, so the first match wins. Eligibility is checked again
	// because the list may be many ticks old.
	FLightRecord* BestCandidate()
	{
		for (const FOstrelShadowLightKey& Key : Candidates)
		{
			FLightRecord* Record = FindByKey(Key);
			if (Record && IsEligible(*Record) && Record->TwinSlot == INDEX_NONE)
			{
				return Record;
			}
		}
		return nullptr;
	}

	// Starts one fade-out at most. With twins on A and B and candidates A and C, B fades out with
	// C pending and C then takes over B's slot. Without a Best the twin fades out and the slot is
	// simply freed.
	bool StartFadeOut(FLightRecord* Best)
	{
		for (int32 Index = Slots.Num() - 1; Index >= 0; --Index)
		{
			FTwinSlot& Slot = *Slots[Index];
			if (Slot.State != ESlotState::Shadowing || (!Candidates.IsEmpty() && Candidates.Contains(Slot.Key)))
			{
				continue;
			}
			Slot.bHasPending = Best != nullptr;
			if (Best)
			{
				Slot.PendingKey = Best->Key;
				Slot.PendingSource = Best->Light;
			}
			Slot.FadeStartAlpha = Slot.Alpha;
			Slot.FadeTime = 0.0f;
			Slot.State = ESlotState::FadingOut;
			++Stats.Switches;
			TransitionSlot = Index;
			return true;
		}
		return false;
	}

	// Retiring slots count as busy, so the budget also covers twins the renderer has not let go of
	// yet.
	int32 CountBusySlots() const
	{
		int32 Busy = 0;
		for (const std::unique_ptr<FTwinSlot>& Slot : Slots)
		{
			Busy += Slot->State != ESlotState::Free ? 1 : 0;
		}
		return Busy;
	}

	// A free slot, preferring one whose twin can be reused for the light; a new one while there is room.
	int32 TakeFreeSlot(const ULightComponent& Light)
	{
		int32 FirstFree = INDEX_NONE;
		for (int32 Index = 0; Index < Slots.Num(); ++Index)
		{
			const FTwinSlot& Slot = *Slots[Index];
			if (Slot.State != ESlotState::Free)
			{
				continue;
			}
			if (Slot.Twin.IsValid() && Slot.Twin->GetClass() == Light.GetClass())
			{
				return Index;
			}
			FirstFree = FirstFree == INDEX_NONE ? Index : FirstFree;
		}
		// With no free slot and MaxTwins reached the result stays INDEX_NONE, and the caller tries
		// again on a later tick.
		if (FirstFree == INDEX_NONE && Slots.Num() < MaxTwins)
		{
			Slots.Add(std::make_unique<FTwinSlot>());
			FirstFree = Slots.Num() - 1;
		}
		return FirstFree;
	}

	void StartNextTransition()
	{
		FLightRecord* Best = BestCandidate();
		// StartFadeOut comes first because it must run even without a Best: twins that lost their
		// place have to go although nobody replaces them.
		if (StartFadeOut(Best) || !Best || CountBusySlots() >= Stats.Budget)
		{
			return;
		}
		const int32 SlotIndex = TakeFreeSlot(*Best->Light.Get());
		if (SlotIndex != INDEX_NONE && AssignTwin(SlotIndex, *Best))
		{
			TransitionSlot = SlotIndex;
		}
	}
};

FOstrelShadowLightOutput::FOstrelShadowLightOutput(AActor* InOwner) : State(std::make_unique<FState>())
{
	State->Owner = InOwner;
}

// Defined here because FState is incomplete in the header. It does not touch the twins; Clear is
// what destroys them.
FOstrelShadowLightOutput::~FOstrelShadowLightOutput() = default;

// Takes over the light's present intensity and visibility as the wanted ones and turns off its own
// shadows. Another light registered under the same key is unregistered.
bool FOstrelShadowLightOutput::Bind(const FOstrelShadowLightKey& Key, ULightComponent* Light)
{
	check(IsInGameThread());
	if (!State->CanRender() || !IsLive(Light) || Light->GetOwner() != State->Owner.Get() || Light->ComponentHasTag(TwinTag))
	{
		return false;
	}
	const bool bRect = Light->IsA<URectLightComponent>();
	if (!bRect && !Light->IsA<UPointLightComponent>())
	{
		return false;
	}
	if (IsUnsplittable(*Light))
	{
		if (!State->UnmanagedLights.Contains(Light))
		{
			State->UnmanagedLights.Add(Light);
			++State->Stats.RejectedInputs;
		}
		return false;
	}
	if ((Key.Role == ERole::Rect) != bRect)
	{
		++State->Stats.RejectedInputs;
		return false;
	}
	if (const FLightRecord* Existing = State->Find(Light))
	{
		if (Existing->Key == Key)
		{
			// The record is not refreshed from the component, whose Intensity may at this moment
			// be only the source's share of a fade.
			return true;
		}
		State->Unregister(Light, EOstrelShadowReleaseReason::LightChanged);
	}
	else if (State->Lights.Contains(Light))
	{
		// The record of a dead light that left its address to this one.
		State->Unregister(Light, EOstrelShadowReleaseReason::Ineligible);
	}
	if (const ULightComponent* const* Other = State->LightsByKey.Find(Key))
	{
		State->Unregister(*Other, EOstrelShadowReleaseReason::Ineligible);
	}
	FLightRecord Record;
	Record.Key = Key;
	Record.Light = Light;
	Record.Intensity = SanitiseIntensity(Light->Intensity);
	Record.bVisible = Light->GetVisibleFlag();
	FLightRecord& Added = State->Lights.Add(Light, Record);
	State->LightsByKey.Add(Key, Light);
	State->ApplyOutput(Added);
	return true;
}

void FOstrelShadowLightOutput::ForgetLight(ULightComponent* Light, int32 Reason)
{
	check(IsInGameThread());
	if (Light && State->Lights.Contains(Light))
	{
		State->Unregister(Light, Reason);
	}
}

// The light stays a candidate, so once a slot is available it can get a new twin, which copies the
// changed settings.
void FOstrelShadowLightOutput::InvalidateLight(ULightComponent* Light)
{
	check(IsInGameThread());
	if (FLightRecord* Record = State->Find(Light))
	{
		++Record->Revision;
		State->ReleaseRecordTwin(*Record, EOstrelShadowReleaseReason::LightChanged);
		State->ApplyOutput(*Record);
	}
}

// A registered light's running fade goes on undisturbed: the new total is split by the current
// Alpha.
void FOstrelShadowLightOutput::UpdateLightIntensity(ULightComponent* Light, float Intensity)
{
	check(IsInGameThread());
	if (!FMath::IsFinite(Intensity) || Intensity < 0.0f)
	{
		++State->Stats.RejectedInputs;
		Intensity = 0.0f;
	}
	if (FLightRecord* Record = State->Find(Light))
	{
		Record->Intensity = Intensity;
		State->ApplyOutput(*Record);
	}
	else if (IsLive(Light))
	{
		Light->SetIntensity(Intensity);
	}
}

void FOstrelShadowLightOutput::UpdateLightVisibility(ULightComponent* Light, bool bVisible)
{
	check(IsInGameThread());
	if (FLightRecord* Record = State->Find(Light))
	{
		Record->bVisible = bVisible;
		State->ApplyOutput(*Record);
	}
	else if (IsLive(Light))
	{
		Light->SetVisibility(bVisible, true);
	}
}

// Suppression is kept apart from intensity and visibility, so lifting it brings back the wanted
// values, including changes made meanwhile.
void FOstrelShadowLightOutput::SetLightSuppressed(ULightComponent* Light, bool bSuppressed)
{
	check(IsInGameThread());
	if (FLightRecord* Record = State->Find(Light))
	{
		Record->bSuppressed = bSuppressed;
		State->ApplyOutput(*Record);
	}
	else if (IsLive(Light) && bSuppressed)
	{
		Light->SetIntensity(0.0f);
		Light->SetVisibility(false, true);
	}
}

// Gives the wanted total and not the source's share: 1000 even while the source shows 750 and its
// twin 250.
float FOstrelShadowLightOutput::GetLightIntensity(const ULightComponent* Light) const
{
	check(IsInGameThread());
	if (const FLightRecord* Record = State->Find(Light))
	{
		return Record->Intensity;
	}
	return IsLive(Light) ? Light->Intensity : 0.0f;
}

// Suppression is not reflected here; a suppressed light can still count as visible.
bool FOstrelShadowLightOutput::IsLightVisible(const ULightComponent* Light) const
{
	check(IsInGameThread());
	if (const FLightRecord* Record = State->Find(Light))
	{
		return Record->bVisible;
	}
	return IsLive(Light) && Light->GetVisibleFlag();
}

bool FOstrelShadowLightOutput::IsLightRegistered(const ULightComponent* Light) const
{
	check(IsInGameThread());
	return State->Find(Light) != nullptr;
}

void FOstrelShadowLightOutput::SetShadowTwinBudget(const TArray<ULightComponent*>& Lights, int32 Budget)
{
	check(IsInGameThread());
	if (Budget < 0 || Budget > MaxTwins)
	{
		++State->Stats.RejectedInputs;
		Budget = FMath::Clamp(Budget, 0, MaxTwins);
	}
	if (!State->CanRender())
	{
		return;
	}
	// A lower budget cuts all twins at once, not just the surplus. The candidates gathered below
	// then fade in one by one after draining.
	if (Budget < State->Stats.Budget)
	{
		State->ReleaseAll(EOstrelShadowReleaseReason::BudgetLowered);
	}
	State->Stats.Budget = Budget;
	State->Candidates.Empty();
	for (const ULightComponent* Light : Lights)
	{
		// Ineligible lights use up no budget: with a budget of 2 and lights A (hidden), B, C and
		// D, the candidates are B and C.
		if (State->Candidates.Num() >= Budget)
		{
			break;
		}
		const FLightRecord* Record = State->Find(Light);
		if (Record && FState::IsEligible(*Record) && !State->Candidates.Contains(Record->Key))
		{
			State->Candidates.Add(Record->Key);
		}
	}
}

void FOstrelShadowLightOutput::Tick(float DeltaSeconds)
{
	check(IsInGameThread());
	if (!State->CanRender())
	{
		return;
	}
	if (!FMath::IsFinite(DeltaSeconds) || DeltaSeconds < 0.0f)
	{
		++State->Stats.RejectedInputs;
		return;
	}
	// Validation runs first so that a slot whose light has died or changed is released before a
	// fade touches it. Retirement comes next so that a slot just freed can be handed on in the
	// same tick.
	State->ValidateSlots();
	State->RetireSlots();
	if (State->bDraining || !State->AdvanceTransition(DeltaSeconds))
	{
		return;
	}
	State->StartNextTransition();
}

// Lights stay registered and the budget is kept, but a new candidate list is needed before twins
// return.
void FOstrelShadowLightOutput::Rebuild(int32 Reason)
{
	check(IsInGameThread());
	State->ReleaseAll(Reason);
}

void FOstrelShadowLightOutput::Clear(int32 Reason)
{
	check(IsInGameThread());
	// Must come before the records are emptied, because it uses them to give each source its full
	// brightness back.
	State->ReleaseAll(Reason);
	State->Lights.Empty();
	State->LightsByKey.Empty();
	// The slots themselves stay and may still be retiring, so later ticks are needed to finish
	// draining.
	for (const std::unique_ptr<FTwinSlot>& Slot : State->Slots)
	{
		State->DestroyTwin(*Slot);
	}
}

FOstrelShadowLightStats FOstrelShadowLightOutput::GetStats() const
{
	check(IsInGameThread());
	// The counters below are summed into this copy, so the stored statistics keep them at zero and
	// repeated calls do not add up.
	FOstrelShadowLightStats Stats = State->Stats;
	Stats.RegisteredLights = State->Lights.Num();
	Stats.bDraining = State->bDraining;
	for (const std::unique_ptr<FTwinSlot>& Slot : State->Slots)
	{
		const ULightComponent* Twin = Slot->Twin.Get();
		Stats.ActiveSlots += Slot->State != ESlotState::Free ? 1 : 0;
		Stats.RetiringSlots += Slot->State == ESlotState::Retiring ? 1 : 0;
		Stats.FadingTwins += Slot->Alpha > 0.0f && Slot->Alpha < 1.0f ? 1 : 0;
		Stats.TwinComponents += Twin ? 1 : 0;
		if (Twin && Twin->IsRegistered())
		{
			++Stats.RegisteredTwins;
			Stats.ShadowingTwins += Twin->CastShadows && Twin->GetVisibleFlag() && Twin->Intensity > 0.0f ? 1 : 0;
		}
	}
	return Stats;
}
