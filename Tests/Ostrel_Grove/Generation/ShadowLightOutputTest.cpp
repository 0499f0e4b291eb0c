// The shadow twins of room lights: the pool and its budget, the cross-fade that keeps a light's brightness, the
// releases when a light is forgotten, changes or dies, the lights that cannot be split, and a machine without
// rendering that never makes a twin.

#include "Ostrel_Grove/Generation/OstrelShadowLightOutput.h"

#include "Core/Function.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/TextureLightProfile.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
using ERole = FOstrelShadowLightOutput::ERole;

// TwinOf and the Clear test find twins by this tag, so the text has to match the tag the output
// puts on its components. With another text TwinOf would find no twin.
const FName TwinTag(TEXT("OstrelShadowTwin35"));

// Each test gets a fresh world, one owner actor with a root and one output bound to that actor.
// Tests hold plain pointers to lights and twins, so a pointer is good only until its component is
// destroyed or the world is torn down.
class ShadowLightOutputTest : public ::testing::Test
{
protected:
	// The order matters: AddLight attaches to the owner's root, so the root has to exist first,
	// and the output needs the owner when it is built.
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		Owner = World->SpawnActor(AActor::StaticClass());
		ASSERT_NE(Owner, nullptr);
		USceneComponent* Root = NewObject<USceneComponent>(Owner, TEXT("Root"));
		Owner->SetRootComponent(Root);
		Root->RegisterComponent();
		Output = std::make_unique<FOstrelShadowLightOutput>(Owner);
	}

	// The output goes first because it works on components of an actor in this world. Tests that
	// loop over cases call this and SetUp themselves. They also empty Lights, which would
	// otherwise keep pointers into the destroyed world.
	void TearDown() override
	{
		Output.reset();
		World->DestroyWorld(false);
		CollectGarbage();
	}

	template <typename T = UPointLightComponent>
	T* AddLight(float Intensity, AActor* LightOwner = nullptr)
	{
		AActor* Outer = LightOwner ? LightOwner : Owner;
		// Several lights share the same outer, so each needs its own object name.
		T* Light = NewObject<T>(Outer, MakeUniqueObjectName(Outer, T::StaticClass(), FName(TEXT("RoomLight"))));
		Light->SetMobility(EComponentMobility::Movable);
		Light->SetupAttachment(Outer->GetRootComponent());
		// The spacing of 100 units along X gives each light its own place: the first is at X = 0,
		// the third at X = 200. TwinOf relies on this, since it pairs a twin with its source by
		// location.
		Light->SetWorldLocation(FVector(100.0 * Lights.Num(), 50.0, 250.0));
		Light->SetIntensity(Intensity);
		Light->RegisterComponent();
		Lights.Add(Light);
		return Light;
	}

	// One number is enough to name a cell: Key(7) is cell (7, -7) in generation 1. Two keys are
	// equal only when both the number and the role match.
	static FOstrelShadowLightKey Key(int32 GridX, ERole Role = ERole::Point)
	{
		FOstrelShadowLightKey NewKey;
		NewKey.Generation = 1;
		NewKey.GridX = GridX;
		NewKey.GridY = -GridX;
		NewKey.Role = Role;
		return NewKey;
	}

	// Point lights of the given intensity, each bound under its own cell.
	TArray<ULightComponent*> BindPointLights(int32 Count, float Intensity = 1000.0f)
	{
		TArray<ULightComponent*> Bound;
		// Keys start at 0 on each call, so a second call on the same output would take over the
		// keys of the first and replace its lights.
		for (int32 Index = 0; Index < Count; ++Index)
		{
			UPointLightComponent* Light = AddLight(Intensity);
			// This is an EXPECT because a fatal assertion returns void and cannot be used in a
			// function that returns a value.
			EXPECT_TRUE(Output->Bind(Key(Index), Light));
			Bound.Add(Light);
		}
		return Bound;
	}

	// Ticks at 60 Hz; the pool never runs more than one transition.
	void TickFor(float Seconds)
	{
		// A step of 1/60 s is below the cap of 1/30 s per tick, so fades advance by the full time
		// asked for. A failed assertion in here leaves this helper, not the test that called it.
		for (float Time = 0.0f; Time < Seconds; Time += 1.0f / 60.0f)
		{
			Output->Tick(1.0f / 60.0f);
			ASSERT_LE(Output->GetStats().FadingTwins, 1);
			ASSERT_LE(Output->GetStats().TwinComponents, FOstrelShadowLightOutput::MaxTwins);
		}
	}

	// Gives null when the light has no twin in use. Released twins stay in the pool unregistered,
	// so a test that wants to look at one after its release must fetch the pointer beforehand.
	ULightComponent* TwinOf(const ULightComponent* Source) const
	{
		TArray<ULightComponent*> Components;
		Owner->GetComponents(Components);
		for (ULightComponent* Component : Components)
		{
			// The tag keeps the source light itself out of the match, as it sits at the same place
			// as its twin.
			if (Component->ComponentHasTag(TwinTag) && Component->IsRegistered() &&
				Component->GetComponentLocation().Equals(Source->GetComponentLocation(), 0.01))
			{
				return Component;
			}
		}
		return nullptr;
	}

	UWorld* World = nullptr;
	AActor* Owner = nullptr;
	std::unique_ptr<FOstrelShadowLightOutput> Output;
	TArray<ULightComponent*> Lights;
};

TEST_F(ShadowLightOutputTest, TheBudgetIsClampedToTheEightTwinPool)
{
	struct FCase
	{
		int32 Budget;
		int32 Twins;
		uint64 Rejected;
	};
	// Ten lights are bound in each case, so the budget or the pool sets the limit, not the supply.
	// A budget of 9 becomes 8 and -1 becomes 0, each counted as one rejected input; 3 and 8 are in
	// range and count nothing.
	const FCase Cases[] = {{9, 8, 1}, {-1, 0, 1}, {3, 3, 0}, {8, 8, 0}, {20, 8, 1}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Budget);
		// SetUp has already run for this test, so each case first tears down the previous world.
		// The counters then start from zero, and the last SetUp is matched by the framework's own
		// TearDown.
		TearDown();
		Lights.Empty();
		SetUp();
		const TArray<ULightComponent*> Bound = BindPointLights(10);
		Output->SetShadowTwinBudget(Bound, Case.Budget);
		// Twins fade in one at a time and a fade takes 0.4 s, so eight of them need at least 3.2
		// s.
		TickFor(12.0f);
		const FOstrelShadowLightStats Stats = Output->GetStats();
		EXPECT_EQ(Stats.Budget, Case.Twins);
		EXPECT_EQ(Stats.ActiveSlots, Case.Twins);
		EXPECT_EQ(Stats.ShadowingTwins, Case.Twins);
		EXPECT_EQ(Stats.RejectedInputs, Case.Rejected);
		// The first lights of the caller's order get the twins.
		for (int32 Index = 0; Index < Bound.Num(); ++Index)
		{
			EXPECT_EQ(TwinOf(Bound[Index]) != nullptr, Index < Case.Twins) << Index;
		}
	}
}

TEST_F(ShadowLightOutputTest, TheCrossFadeKeepsEachLightsTotalBrightness)
{
	UPointLightComponent* Light = AddLight(1200.0f);
	ASSERT_TRUE(Output->Bind(Key(0), Light));
	// Binding alone turns the source's shadows off, before a budget is set or a twin exists.
	EXPECT_FALSE(Light->CastShadows);
	Output->SetShadowTwinBudget({Light}, 1);
	Output->Tick(1.0f / 60.0f);
	ULightComponent* Twin = TwinOf(Light);
	ASSERT_NE(Twin, nullptr);
	EXPECT_TRUE(Twin->CastShadows);
	EXPECT_TRUE(Twin->IsA<UPointLightComponent>());

	bool bSawPartialShare = false;
	// Forty ticks are about 0.67 s, longer than the 0.4 s fade, so the loop covers the fade and
	// its end. The change at frame 10 falls near 0.18 s, while both lights still carry a share.
	for (int32 Frame = 0; Frame < 40; ++Frame)
	{
		// A change of the wanted intensity half way through is split the same way.
		if (Frame == 10)
		{
			Output->UpdateLightIntensity(Light, 600.0f);
		}
		Output->Tick(1.0f / 60.0f);
		const float Wanted = Frame >= 10 ? 600.0f : 1200.0f;
		EXPECT_NEAR(Light->Intensity + Twin->Intensity, Wanted, 1e-3f) << Frame;
		// The sum would also hold if the light jumped from source to twin in one step, so at least
		// one frame has to show both lit.
		bSawPartialShare |= Twin->Intensity > 0.0f && Light->Intensity > 0.0f;
	}
	EXPECT_TRUE(bSawPartialShare);
	EXPECT_FLOAT_EQ(Twin->Intensity, 600.0f);
	EXPECT_FLOAT_EQ(Light->Intensity, 0.0f);
	EXPECT_FALSE(Light->GetVisibleFlag());
	EXPECT_TRUE(Twin->GetVisibleFlag());
	// The source component is dark and hidden by now, yet the output answers for the light as a
	// whole: the wanted intensity of 600 and visible. Callers have to ask the output, not the
	// component.
	EXPECT_FLOAT_EQ(Output->GetLightIntensity(Light), 600.0f);
	EXPECT_TRUE(Output->IsLightVisible(Light));
}

TEST_F(ShadowLightOutputTest, AFadeNeverAdvancesMoreThanAThirtiethOfASecondPerTick)
{
	UPointLightComponent* Light = AddLight(1000.0f);
	ASSERT_TRUE(Output->Bind(Key(0), Light));
	Output->SetShadowTwinBudget({Light}, 1);
	// A tick of zero seconds creates the twin without moving its fade, so the next tick starts
	// from exactly zero.
	Output->Tick(0.0f);
	ULightComponent* Twin = TwinOf(Light);
	ASSERT_NE(Twin, nullptr);
	// One long frame moves the fade by 1/30 s: the smoothstep at that point.
	Output->Tick(5.0f);
	const float T = 1.0f / 30.0f;
	// The factors are the smoothstep (3 - 2x)x² with x = T / 0.4: 3 / 0.16 = 18.75 and 2 / 0.064 =
	// 31.25. At T = 1/30 the share is about 0.0197, so the twin has about 19.7 of the 1000.
	EXPECT_NEAR(Twin->Intensity, 1000.0f * (18.75f - 31.25f * T) * T * T, 1e-2f);
	// With the tick above these make eleven steps, or 0.367 s, just short of the 0.4 s fade. The
	// twelfth step below completes it.
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Output->Tick(5.0f);
	}
	EXPECT_EQ(Output->GetStats().FadingTwins, 1);
	Output->Tick(5.0f);
	EXPECT_FLOAT_EQ(Twin->Intensity, 1000.0f);
	EXPECT_EQ(Output->GetStats().FadingTwins, 0);
}

TEST_F(ShadowLightOutputTest, AnEmptyListFadesTwinsOutOneAfterAnotherHighestSlotFirst)
{
	const TArray<ULightComponent*> Bound = BindPointLights(3);
	Output->SetShadowTwinBudget(Bound, 3);
	TickFor(4.0f);
	ASSERT_EQ(Output->GetStats().ShadowingTwins, 3);
	// Both pointers are taken while the twins are registered, because TwinOf no longer finds them
	// once they have faded out.
	ULightComponent* LastTwin = TwinOf(Bound[2]);
	ULightComponent* FirstTwin = TwinOf(Bound[0]);

	// The budget stays at 3 and only the list is emptied. That gives an orderly fade-out, counted
	// under Switches, where a lowered budget drops the twins and counts Releases.
	Output->SetShadowTwinBudget({}, 3);
	TickFor(0.2f);
	// The last slot fades first while the others keep their shadows.
	EXPECT_GT(LastTwin->Intensity, 0.0f);
	EXPECT_LT(LastTwin->Intensity, 1000.0f);
	EXPECT_FLOAT_EQ(FirstTwin->Intensity, 1000.0f);
	TickFor(4.0f);
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.Switches, 3u);
	EXPECT_EQ(Stats.Releases, 0u);
	EXPECT_EQ(Stats.RegisteredTwins, 0);
	EXPECT_EQ(Stats.ActiveSlots, 0);
	for (const ULightComponent* Light : Bound)
	{
		EXPECT_FLOAT_EQ(Light->Intensity, 1000.0f);
		EXPECT_TRUE(Light->GetVisibleFlag());
	}
}

TEST_F(ShadowLightOutputTest, ABudgetOfZeroDropsEveryTwinAtOnce)
{
	const TArray<ULightComponent*> Bound = BindPointLights(4);
	Output->SetShadowTwinBudget(Bound, 4);
	TickFor(4.0f);
	ASSERT_EQ(Output->GetStats().ShadowingTwins, 4);

	Output->SetShadowTwinBudget(Bound, 0);
	// Read before any tick, so the releases and the restored intensities below must come from the
	// budget call itself.
	FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.Releases, 4u);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::BudgetLowered);
	EXPECT_EQ(Stats.RegisteredTwins, 0);
	EXPECT_EQ(Stats.ShadowingTwins, 0);
	EXPECT_TRUE(Stats.bDraining);
	// The twins stay with their slots for reuse.
	EXPECT_EQ(Stats.TwinComponents, 4);
	for (const ULightComponent* Light : Bound)
	{
		EXPECT_FLOAT_EQ(Light->Intensity, 1000.0f);
	}
	// The slots are freed by ticking, not by the budget call: draining ends once none is active.
	// Switches stays at 0 because no twin was faded out.
	TickFor(2.0f);
	Stats = Output->GetStats();
	EXPECT_EQ(Stats.ActiveSlots, 0);
	EXPECT_FALSE(Stats.bDraining);
	EXPECT_EQ(Stats.Switches, 0u);
}

TEST_F(ShadowLightOutputTest, LoweringTheBudgetReleasesAllAndRefillsTheFirstLights)
{
	const TArray<ULightComponent*> Bound = BindPointLights(4);
	Output->SetShadowTwinBudget(Bound, 4);
	TickFor(4.0f);
	// Going from 4 to 2 does not keep the first two twins running. All four are released within
	// the call, and the ticks that follow fade two in again from the head of the list.
	Output->SetShadowTwinBudget(Bound, 2);
	EXPECT_EQ(Output->GetStats().ShadowingTwins, 0);
	TickFor(4.0f);
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.ShadowingTwins, 2);
	EXPECT_NE(TwinOf(Bound[0]), nullptr);
	EXPECT_NE(TwinOf(Bound[1]), nullptr);
	EXPECT_EQ(TwinOf(Bound[2]), nullptr);
	// Reused, not rebuilt.
	EXPECT_EQ(Stats.TwinComponents, 4);
}

TEST_F(ShadowLightOutputTest, AnIntensityJustAboveTheThresholdIsEligible)
{
	struct FCase
	{
		float Intensity;
		int32 Twins;
	};
	// The limit of 0.01 is itself excluded: 0.01 gets no twin, 0.011 does.
	for (const FCase& Case : {FCase{0.01f, 0}, FCase{0.011f, 1}, FCase{0.0f, 0}})
	{
		SCOPED_TRACE(Case.Intensity);
		UPointLightComponent* Light = AddLight(Case.Intensity);
		ASSERT_TRUE(Output->Bind(Key(Lights.Num()), Light));
		Output->SetShadowTwinBudget({Light}, 1);
		TickFor(1.0f);
		EXPECT_EQ(Output->GetStats().ShadowingTwins, Case.Twins);
		// Each case adds another light to the same output. Forgetting this one keeps its twin out
		// of the next case's count.
		Output->ForgetLight(Light, EOstrelShadowReleaseReason::Forgotten);
		TickFor(0.1f);
	}
}

TEST_F(ShadowLightOutputTest, ForgettingALightReleasesItsTwinAndGivesItBackItsLight)
{
	const TArray<ULightComponent*> Bound = BindPointLights(2);
	Output->SetShadowTwinBudget(Bound, 2);
	TickFor(4.0f);
	ULightComponent* Twin = TwinOf(Bound[0]);
	ASSERT_NE(Twin, nullptr);
	// The release is complete when this call returns; no tick comes before the checks. The twin is
	// unregistered and set to 0 while the source gets its full 1000 back.
	Output->ForgetLight(Bound[0], EOstrelShadowReleaseReason::Forgotten);
	FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_FALSE(Output->IsLightRegistered(Bound[0]));
	EXPECT_EQ(Stats.RegisteredLights, 1);
	EXPECT_EQ(Stats.Releases, 1u);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::Forgotten);
	EXPECT_FALSE(Twin->IsRegistered());
	EXPECT_FLOAT_EQ(Twin->Intensity, 0.0f);
	EXPECT_FLOAT_EQ(Bound[0]->Intensity, 1000.0f);
	EXPECT_TRUE(Bound[0]->GetVisibleFlag());
	// Unregistered, the light takes updates directly.
	Output->UpdateLightIntensity(Bound[0], 300.0f);
	EXPECT_FLOAT_EQ(Bound[0]->Intensity, 300.0f);
	EXPECT_EQ(Output->GetStats().ShadowingTwins, 1);
}

TEST_F(ShadowLightOutputTest, ADestroyedLightLosesItsRecordAndTwinOnTheNextTick)
{
	const TArray<ULightComponent*> Bound = BindPointLights(1);
	Output->SetShadowTwinBudget(Bound, 1);
	TickFor(2.0f);
	Bound[0]->DestroyComponent();
	// The fixture's plain pointers do not keep the component alive, so Bound[0] must not be used
	// from here on. The tick has to notice the loss without being told.
	CollectGarbage();
	Output->Tick(0.01f);
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.RegisteredLights, 0);
	EXPECT_EQ(Stats.RegisteredTwins, 0);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::Ineligible);
}

TEST_F(ShadowLightOutputTest, ALightThatChangesUnderItsTwinLosesItAtOnce)
{
	struct FCase
	{
		const char* Name;
		TFunction<void(FOstrelShadowLightOutput&, ULightComponent&)> Change;
		int32 Reason;
	};
	// The first light is moved behind the output's back, by half a unit, so the tick has to detect
	// it; the other three changes go through the output. A light that may still have a twin
	// reports LightChanged, one that may not reports Ineligible.
	const FCase Cases[] = {
		{"moved", [](FOstrelShadowLightOutput&, ULightComponent& Light) { Light.SetWorldLocation(Light.GetComponentLocation() + FVector(0.5, 0.0, 0.0)); },
			EOstrelShadowReleaseReason::LightChanged},
		{"invalidated", [](FOstrelShadowLightOutput& Out, ULightComponent& Light) { Out.InvalidateLight(&Light); }, EOstrelShadowReleaseReason::LightChanged},
		{"hidden", [](FOstrelShadowLightOutput& Out, ULightComponent& Light) { Out.UpdateLightVisibility(&Light, false); },
			EOstrelShadowReleaseReason::Ineligible},
		{"suppressed", [](FOstrelShadowLightOutput& Out, ULightComponent& Light) { Out.SetLightSuppressed(&Light, true); },
			EOstrelShadowReleaseReason::Ineligible},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		TearDown();
		Lights.Empty();
		SetUp();
		const TArray<ULightComponent*> Bound = BindPointLights(1);
		Output->SetShadowTwinBudget(Bound, 1);
		TickFor(2.0f);
		ULightComponent* Twin = TwinOf(Bound[0]);
		ASSERT_NE(Twin, nullptr);
		Case.Change(*Output, *Bound[0]);
		// One tick of 0.01 s is far shorter than a fade, so the twin must have been dropped and
		// not faded out.
		Output->Tick(0.01f);
		const FOstrelShadowLightStats Stats = Output->GetStats();
		EXPECT_EQ(Stats.Releases, 1u);
		EXPECT_EQ(Stats.LastReleaseReason, Case.Reason);
		EXPECT_EQ(Stats.ShadowingTwins, 0);
		EXPECT_FALSE(Twin->GetVisibleFlag());
	}
}

TEST_F(ShadowLightOutputTest, HidingALightHidesItsTwinAtOnce)
{
	const TArray<ULightComponent*> Bound = BindPointLights(1);
	Output->SetShadowTwinBudget(Bound, 1);
	TickFor(2.0f);
	ULightComponent* Twin = TwinOf(Bound[0]);
	ASSERT_NE(Twin, nullptr);
	// No tick follows, so the call itself must hide both components. Otherwise the twin would go
	// on shining until the next tick released it.
	Output->UpdateLightVisibility(Bound[0], false);
	EXPECT_FALSE(Twin->GetVisibleFlag());
	EXPECT_FALSE(Bound[0]->GetVisibleFlag());
	EXPECT_FALSE(Output->IsLightVisible(Bound[0]));
}

TEST_F(ShadowLightOutputTest, BindingUnderANewKeyMovesTheLightAndReleasesItsTwin)
{
	const TArray<ULightComponent*> Bound = BindPointLights(1);
	Output->SetShadowTwinBudget(Bound, 1);
	TickFor(2.0f);
	// The light gives up key 0 and is held under key 7 alone, so the count stays at one. The twin
	// is released within the call.
	ASSERT_TRUE(Output->Bind(Key(7), Bound[0]));
	FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.Releases, 1u);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::LightChanged);
	EXPECT_EQ(Stats.RegisteredLights, 1);
	// Binding again under the same key changes nothing.
	EXPECT_TRUE(Output->Bind(Key(7), Bound[0]));
	EXPECT_EQ(Output->GetStats().Releases, 1u);

	// A second light under the taken key replaces the first.
	UPointLightComponent* Other = AddLight(500.0f);
	ASSERT_TRUE(Output->Bind(Key(7), Other));
	EXPECT_FALSE(Output->IsLightRegistered(Bound[0]));
	EXPECT_TRUE(Output->IsLightRegistered(Other));
}

TEST_F(ShadowLightOutputTest, LightsThatCannotBeSplitOrAreNotRoomLightsAreRefused)
{
	// A twin as a source.
	const TArray<ULightComponent*> Bound = BindPointLights(1);
	Output->SetShadowTwinBudget(Bound, 1);
	TickFor(1.0f);
	ULightComponent* Twin = TwinOf(Bound[0]);
	ASSERT_NE(Twin, nullptr);
	// Twins and other actors' lights are turned away without touching RejectedInputs; that counter
	// is for the owner's lights that cannot be used.
	EXPECT_FALSE(Output->Bind(Key(20), Twin));
	EXPECT_EQ(Output->GetStats().RejectedInputs, 0u);

	// Another actor's light.
	AActor* Stranger = World->SpawnActor(AActor::StaticClass());
	USceneComponent* Root = NewObject<USceneComponent>(Stranger, TEXT("Root"));
	Stranger->SetRootComponent(Root);
	Root->RegisterComponent();
	EXPECT_FALSE(Output->Bind(Key(21), AddLight(100.0f, Stranger)));
	EXPECT_EQ(Output->GetStats().RejectedInputs, 0u);

	// Lights whose intensity cannot be split are counted once each.
	UPointLightComponent* EV = AddLight(10.0f);
	// EV is a base-two exponent, so shares of it do not add up: 10 EV stands for 1024, while 5 and
	// 5 give 32 + 32 = 64.
	EV->SetIntensityUnits(ELightUnits::EV);
	UPointLightComponent* Fixed = AddLight(100.0f);
	Fixed->SetMobility(EComponentMobility::Stationary);
	UPointLightComponent* Profiled = AddLight(100.0f);
	// With a profile and this flag set, brightness comes from the texture and not from Intensity,
	// so splitting Intensity would not split the light.
	Profiled->IESTexture = NewObject<UTextureLightProfile>(GetTransientPackage());
	Profiled->bUseIESBrightness = true;
	// The second round repeats all three refusals, yet the count ends at 3 and not 6. A caller
	// that retries does not inflate it.
	for (int32 Attempt = 0; Attempt < 2; ++Attempt)
	{
		EXPECT_FALSE(Output->Bind(Key(22), EV));
		EXPECT_FALSE(Output->Bind(Key(23), Fixed));
		EXPECT_FALSE(Output->Bind(Key(24), Profiled));
	}
	EXPECT_EQ(Output->GetStats().RejectedInputs, 3u);

	// A rect light under a point key, and the other way round.
	EXPECT_FALSE(Output->Bind(Key(25, ERole::Point), AddLight<URectLightComponent>(100.0f)));
	EXPECT_FALSE(Output->Bind(Key(26, ERole::Rect), AddLight(100.0f)));
	EXPECT_EQ(Output->GetStats().RejectedInputs, 5u);
	EXPECT_TRUE(Output->Bind(Key(27, ERole::Rect), AddLight<URectLightComponent>(100.0f)));
}

TEST_F(ShadowLightOutputTest, BadNumbersAreCountedAndNeverApplied)
{
	const TArray<ULightComponent*> Bound = BindPointLights(1);
	// A negative intensity is stored as 0 and counted. The NaN after it is counted too and leaves
	// that 0 in place.
	Output->UpdateLightIntensity(Bound[0], -5.0f);
	EXPECT_FLOAT_EQ(Output->GetLightIntensity(Bound[0]), 0.0f);
	Output->UpdateLightIntensity(Bound[0], std::numeric_limits<float>::quiet_NaN());
	EXPECT_FLOAT_EQ(Bound[0]->Intensity, 0.0f);
	// The light needs a usable intensity here. At 0 it would get no twin anyway, and the empty
	// slots below would say nothing about the bad ticks.
	Output->UpdateLightIntensity(Bound[0], 800.0f);
	Output->SetShadowTwinBudget(Bound, 1);
	Output->Tick(std::numeric_limits<float>::infinity());
	Output->Tick(-1.0f);
	EXPECT_EQ(Output->GetStats().ActiveSlots, 0);
	// The four are -5, NaN, the infinite tick and the negative tick.
	EXPECT_EQ(Output->GetStats().RejectedInputs, 4u);
}

TEST_F(ShadowLightOutputTest, ATwinCopiesItsLightsSettingsAndPlace)
{
	URectLightComponent* Rect = AddLight<URectLightComponent>(900.0f);
	Rect->SetSourceWidth(123.0f);
	Rect->SetBarnDoorAngle(40.0f);
	Rect->SetAttenuationRadius(777.0f);
	Rect->SetLightColor(FLinearColor(1.0f, 0.5f, 0.25f, 1.0f));
	Rect->SetIntensityUnits(ELightUnits::Lumens);
	Rect->bLightRequiresBrokenEVMath = true;
	Rect->SetWorldRotation(FRotator(-90.0, 0.0, 0.0));
	ASSERT_TRUE(Output->Bind(Key(0, ERole::Rect), Rect));
	Output->SetShadowTwinBudget({Rect}, 1);
	Output->Tick(0.01f);
	// The cast gives null for a twin of another class, so the next check also proves that a rect
	// light gets a rect twin.
	URectLightComponent* Twin = Cast<URectLightComponent>(TwinOf(Rect));
	ASSERT_NE(Twin, nullptr);
	EXPECT_FLOAT_EQ(Twin->SourceWidth, 123.0f);
	EXPECT_FLOAT_EQ(Twin->BarnDoorAngle, 40.0f);
	EXPECT_FLOAT_EQ(Twin->AttenuationRadius, 777.0f);
	EXPECT_EQ(Twin->LightColor, Rect->LightColor);
	EXPECT_EQ(Twin->IntensityUnits, ELightUnits::Lumens);
	EXPECT_TRUE(Twin->bLightRequiresBrokenEVMath);
	EXPECT_TRUE(Twin->GetComponentTransform().Equals(Rect->GetComponentTransform(), 0.01));
	EXPECT_EQ(Twin->GetAttachParent(), Rect->GetAttachParent());
	EXPECT_FALSE(Twin->GetIsReplicated());
	EXPECT_TRUE(Twin->HasAnyFlags(RF_Transient));
	EXPECT_TRUE(Twin->GetName().StartsWith(TEXT("ShadowTwin35")));
}

TEST_F(ShadowLightOutputTest, ASwitchReusesTheTwinForTheNextLight)
{
	const TArray<ULightComponent*> Bound = BindPointLights(2);
	Output->SetShadowTwinBudget({Bound[0]}, 1);
	TickFor(2.0f);
	ULightComponent* Twin = TwinOf(Bound[0]);
	ASSERT_NE(Twin, nullptr);
	Output->SetShadowTwinBudget({Bound[1]}, 1);
	// Two seconds hold both halves of the switch: the twin fades out at the first light, then
	// moves to the second and fades in there.
	TickFor(2.0f);
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.Switches, 1u);
	EXPECT_EQ(Stats.TwinComponents, 1);
	EXPECT_EQ(TwinOf(Bound[1]), Twin);
	EXPECT_FLOAT_EQ(Bound[0]->Intensity, 1000.0f);
	EXPECT_FLOAT_EQ(Twin->Intensity, 1000.0f);
}

TEST_F(ShadowLightOutputTest, ClearForgetsEveryLightAndDestroysTheTwins)
{
	const TArray<ULightComponent*> Bound = BindPointLights(3);
	Output->SetShadowTwinBudget(Bound, 3);
	TickFor(4.0f);
	// Unlike a budget of zero, which keeps released twins for reuse, this destroys them and drops
	// the records as well.
	Output->Clear(EOstrelShadowReleaseReason::LevelCleared);
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.RegisteredLights, 0);
	EXPECT_EQ(Stats.TwinComponents, 0);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::LevelCleared);
	TArray<ULightComponent*> Components;
	Owner->GetComponents(Components);
	for (const ULightComponent* Component : Components)
	{
		// A destroyed component may still be listed by its actor for a while, so a tagged one is
		// accepted if it is being destroyed.
		EXPECT_FALSE(Component->ComponentHasTag(TwinTag) && !Component->IsBeingDestroyed());
	}
	EXPECT_TRUE(Owner->GetInstanceComponents().IsEmpty());
	for (const ULightComponent* Light : Bound)
	{
		EXPECT_FLOAT_EQ(Light->Intensity, 1000.0f);
	}
}

TEST_F(ShadowLightOutputTest, WithoutRenderingNoLightIsBoundAndUpdatesActDirectly)
{
	// The output was built in SetUp, before this change, so it has to look at the net mode when it
	// is used and not just when it is constructed.
	World->SetNetMode(NM_DedicatedServer);
	UPointLightComponent* Light = AddLight(1000.0f);
	EXPECT_FALSE(Output->Bind(Key(0), Light));
	Output->UpdateLightIntensity(Light, 250.0f);
	EXPECT_FLOAT_EQ(Light->Intensity, 250.0f);
	Output->UpdateLightVisibility(Light, false);
	EXPECT_FALSE(Light->GetVisibleFlag());
	EXPECT_FALSE(Output->IsLightVisible(Light));
	// Shown again first, so that the hidden flag checked below can only come from the suppression.
	Output->UpdateLightVisibility(Light, true);
	Output->SetLightSuppressed(Light, true);
	EXPECT_FLOAT_EQ(Light->Intensity, 0.0f);
	EXPECT_FALSE(Light->GetVisibleFlag());
	// Even a budget within the pool's range is kept at 0 here, and a full second of ticks makes no
	// twin.
	Output->SetShadowTwinBudget({Light}, 8);
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Output->Tick(1.0f / 60.0f);
	}
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.TwinComponents, 0);
	EXPECT_EQ(Stats.Budget, 0);
}
} // namespace
