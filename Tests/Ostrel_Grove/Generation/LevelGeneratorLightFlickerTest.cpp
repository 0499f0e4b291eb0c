// The per-frame life of room lights near the players: the alarm pulse, the seeded fluorescent flicker events (a
// surge goes above full light), the steady rooms' recovery after a darkening, a blackout that holds every light
// dark, the distant-lighting blend on the ceiling hand-off, and the generator-wide blackout with its forced end.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Engine/Assets/Material.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"

namespace
{
// Start puts a pawn in the start room and stores its cells; afterwards a test moves the clock with
// SetClock and runs the light pass with Animate. The clock and the frame step are thus
// independent: a test can make an event due without also easing the light.
class LevelGeneratorLightFlickerTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		// Several tests look up a room six cells from the start, so the loaded area has to reach
		// past that distance.
		Generator->RenderRadius = 7;
		// In-memory assets are enough here: Start asserts that the room ends up with a fixture
		// instance and a hum, and the blackout test compares the dark fixture with this ceiling
		// material.
		Theme->LightFixtureMaterial = TSoftObjectPtr<UMaterialInterface>(NewObject<UMaterial>(GetTransientPackage()));
		Theme->CeilingMaterial = TSoftObjectPtr<UMaterialInterface>(NewObject<UMaterial>(GetTransientPackage()));
		Theme->AmbientSound = TSoftObjectPtr<USoundBase>(NewObject<USoundWave>(GetTransientPackage()));
		Theme->FluorescentHumVolume = 0.5f;
		// The pulse and flicker checks expect level times base intensity with no distance factor,
		// so the fade has to begin well beyond the rooms near the pawn.
		Theme->LightFadeStartTiles = 10;
		Theme->LightFadeEndTiles = 12;
	}

	// Runs after a test has filled in the theme, because the generator takes copies of the theme's
	// light settings when it applies it. This is why it is not part of SetUp.
	void Start()
	{
		StartPlay();
		ASSERT_TRUE(Generator->IsGeneratorInitialized());
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
		const double Size = Generator->RoomSize;
		// Half a room on both axes puts the pawn in the middle of the start cell instead of on its
		// border, where the nearest cell could be ambiguous.
		Generator->RegisterPlayerPawn(SpawnPawnAt(Generator->GetCellWorldLocation(SX, SY) + FVector(Size / 2.0, Size / 2.0, 90.0)));
		// Collected once and reused by Animate, so moving the pawn later would not change which
		// rooms the direct light passes see.
		Cells = Generator->CollectPawnCells();
		// The rooms' distance fade from the pawn, as the frame's light pass sets it.
		Generator->UpdateRoomLights(Cells);
		FRoomData& Near = Room(SX, SY);
		ASSERT_NE(Near.RectLight, nullptr);
		ASSERT_NE(Near.LightFixtureMID, nullptr);
		ASSERT_NE(Near.HumAudio, nullptr);
	}

	// Play has begun, so the clock is moved without ticking anything.
	void SetClock(double Seconds) const { World->Tick(LEVELTICK_TimeOnly, static_cast<float>(Seconds - World->GetTimeSeconds())); }

	// The reference points into LoadedRooms, so the cell must be loaded, and the reference must
	// not be kept across anything that adds or removes rooms.
	FRoomData& Room(int32 X, int32 Y) const
	{
		FRoomData* Found = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
		EXPECT_NE(Found, nullptr) << X << "," << Y;
		return *Found;
	}

	float Glow(const FRoomData& Target) const { return Target.LightFixtureMID->K2_GetScalarParameterValue(FName(TEXT("EmissiveMultiplier"))); }

	// Slot 0 of the fixture holds the glowing instance while the light is lit enough and another
	// material when it is dark, so comparing the slot tells the two states apart.
	bool ShowsGlowMaterial(const FRoomData& Target) const { return Target.LightFixture->GetMaterial(0) == Target.LightFixtureMID; }

	// DeltaSeconds sets how far a light eases in this pass; whether a flicker event is due depends
	// on the world clock instead.
	void Animate(float DeltaSeconds) { Generator->UpdateLightFlicker(DeltaSeconds, Cells); }

	int32 SX = 0;
	int32 SY = 0;
	TArray<FOstrelStreamingCell> Cells;
};

// The three fractions every machine draws for a room's n-th flicker event.
void DrawEventFractions(int32 X, int32 Y, int32 N, float& R1, float& R2, float& R3)
{
	// This has to match the generator's own seed bit for bit, or the expected levels below are
	// wrong. Unsigned arithmetic wraps, so negative cells and large products are well defined.
	// Cell (1, 0) with event 0 gives 73856093; cell (0, 0) with event 2 gives 166985582.
	const uint32 Seed = (static_cast<uint32>(X) * 73856093u) ^ (static_cast<uint32>(Y) * 19349669u) ^ (static_cast<uint32>(N) * 83492791u);
	const FRandomStream Stream(static_cast<int32>(Seed));
	// The order of the draws matters: the first fraction picks the kind of event, the other two
	// supply its level and length.
	R1 = Stream.GetFraction();
	R2 = Stream.GetFraction();
	R3 = Stream.GetFraction();
}

// The first event index of a room whose first fraction falls in [Low, High).
int32 FindEvent(int32 X, int32 Y, float Low, float High)
{
	// The narrowest band asked for is 0.06 wide, roughly one event in seventeen, so 10000 tries
	// leave ample room for a match.
	for (int32 N = 0; N < 10000; ++N)
	{
		float R1 = 0.0f;
		float R2 = 0.0f;
		float R3 = 0.0f;
		DrawEventFractions(X, Y, N, R1, R2, R3);
		if (R1 >= Low && R1 < High)
		{
			return N;
		}
	}
	// No event index is negative, so -1 can't be mistaken for a match.
	return -1;
}

// Recomputes the pulse from the cell and the clock and compares light, hum and fixture with it. At
// speed 0.5 a pulse lasts two seconds, and neighbours along X are 0.35 radians apart.
TEST_F(LevelGeneratorLightFlickerTest, AlarmLightsPulseOutOfStepAndTheFixtureGoesDarkAtTheLowOfThePulse)
{
	Theme->bAlarmLightMode = true;
	Theme->AlarmPulseSpeed = 0.5f;
	// A minimum of zero lets the pulse fall to full darkness, so the expected intensity is simply
	// pulse times base.
	Theme->AlarmPulseMinBrightness = 0.0f;
	Start();
	FRoomData& Near = Room(SX, SY);
	FRoomData& Next = Room(SX + 1, SY);
	FRoomData& Beyond = Room(SX + 6, SY);
	// Read before the first pulse, so that the last check can show that the light never moved.
	const float BeyondIntensity = Beyond.RectLight->Intensity;
	for (const double Seconds : {0.25, 0.9, 1.6, 2.2})
	{
		SetClock(Seconds);
		Animate(0.016f);
		for (const FRoomData* Target : {&Near, &Next})
		{
			// For cell (0, 0) at 0.25 seconds the phase is 0.25 * 0.5 * 2 pi = 0.785, its sine
			// 0.707 and the pulse (0.707 + 1) / 2 = 0.854.
			const float Phase = Target->GridX * 0.35f + Target->GridY * 0.65f + static_cast<float>(Seconds) * 0.5f * 2.0f * UE_PI;
			const float Pulse = (FMath::Sin(Phase) + 1.0f) * 0.5f;
			EXPECT_NEAR(Target->RectLight->Intensity, Pulse * Target->RectLightBaseIntensity, 1e-2f) << Seconds;
			EXPECT_NEAR(Target->HumAudio->VolumeMultiplier, Pulse * 0.5f, 1e-5f) << Seconds;
			EXPECT_NEAR(Glow(*Target), Pulse, 1e-5f) << Seconds;
			// The alarm swaps the fixture's material at 0.2, while flicker events swap it at 0.15,
			// so the two thresholds must not be merged.
			EXPECT_EQ(ShowsGlowMaterial(*Target), Pulse >= 0.2f) << Seconds;
		}
	}
	// Six cells away is beyond the pulse's reach.
	EXPECT_FLOAT_EQ(Beyond.RectLight->Intensity, BeyondIntensity);
}

TEST_F(LevelGeneratorLightFlickerTest, RoomsOnALayerWithoutAThemePulseWithTheGeneratorsCopiesOfTheLastTheme)
{
	Theme->bAlarmLightMode = true;
	Theme->AlarmPulseSpeed = 0.5f;
	Theme->AlarmPulseMinBrightness = 0.0f;
	Start();
	// The layer loses its theme; the copies taken when it was applied still drive the rooms.
	Generator->CurrentTheme = nullptr;
	// The layers hold the theme as well as CurrentTheme, so both have to be cleared before a
	// lookup comes back empty.
	for (FLevelLayerInfo& Layer : Generator->LevelLayers)
	{
		Layer.Theme = nullptr;
	}
	// Without this the test could pass by still reading the theme itself rather than the copies.
	ASSERT_EQ(Generator->GetLayerTheme(0), nullptr);
	FRoomData& Near = Room(SX, SY);
	for (const double Seconds : {0.25, 0.9, 1.6})
	{
		SetClock(Seconds);
		Animate(0.016f);
		const float Phase = Near.GridX * 0.35f + Near.GridY * 0.65f + static_cast<float>(Seconds) * 0.5f * 2.0f * UE_PI;
		const float Pulse = (FMath::Sin(Phase) + 1.0f) * 0.5f;
		EXPECT_NEAR(Near.RectLight->Intensity, Pulse * Near.RectLightBaseIntensity, 1e-2f) << Seconds;
		EXPECT_NEAR(Near.HumAudio->VolumeMultiplier, Pulse * 0.5f, 1e-5f) << Seconds;
	}
}

// For one event of each kind, the test finds an index whose draw falls in that kind's band, makes
// the event due and compares the room with the level and length worked out from the same draws.
TEST_F(LevelGeneratorLightFlickerTest, FlickerEventsTakeTheirLevelAndLengthFromTheRoomsSeededDraws)
{
	Theme->bLightsFlicker = true;
	// The steady row's length, 1 + 2 * R2, is the span between these two limits, so changing them
	// means changing that row: R2 = 0.5 gives two seconds.
	Theme->FlickerMinInterval = 1.0f;
	Theme->FlickerMaxInterval = 3.0f;
	Start();
	FRoomData& Near = Room(SX, SY);
	const struct
	{
		const char* Name;
		// The band of the first fraction, with High excluded. The six bands join without gaps from
		// 0 to 1, and their widths are the odds: 0.44 for steady, 0.08 for a surge.
		float Low;
		float High;
		// A share of the base intensity that may exceed 1: a surge with R2 = 0.5 has level 1.6 +
		// 0.45 = 2.05.
		float (*Level)(float R2, float R3);
		// Length in seconds: a surge with R3 = 0.5 lasts 0.03 + 0.06 = 0.09.
		float (*Duration)(float R2, float R3);
	} Kinds[] = {
		{"out", 0.0f, 0.06f, [](float, float) { return 0.0f; }, [](float R2, float) { return 0.3f + 1.2f * R2; }},
		{"deep dip", 0.06f, 0.16f, [](float R2, float) { return 0.1f + 0.2f * R2; }, [](float, float R3) { return 0.4f + 1.6f * R3; }},
		{"dip", 0.16f, 0.36f, [](float R2, float) { return 0.4f + 0.25f * R2; }, [](float, float R3) { return 0.2f + 0.8f * R3; }},
		{"blink", 0.36f, 0.48f, [](float R2, float) { return 0.15f * R2; }, [](float, float R3) { return 0.04f + 0.08f * R3; }},
		{"surge", 0.48f, 0.56f, [](float R2, float) { return 1.6f + 0.9f * R2; }, [](float, float R3) { return 0.03f + 0.12f * R3; }},
		{"steady", 0.56f, 1.0f, [](float, float) { return 1.0f; }, [](float R2, float) { return 1.0f + 2.0f * R2; }},
	};
	double Seconds = 5.0;
	for (const auto& Kind : Kinds)
	{
		const int32 N = FindEvent(Near.GridX, Near.GridY, Kind.Low, Kind.High);
		ASSERT_GE(N, 0) << Kind.Name;
		float R1 = 0.0f;
		float R2 = 0.0f;
		float R3 = 0.0f;
		DrawEventFractions(Near.GridX, Near.GridY, N, R1, R2, R3);
		// Ten seconds is longer than the longest event, three seconds, so the previous kind has
		// run out before the next one is set up.
		Seconds += 10.0;
		SetClock(Seconds);
		// The counter names the event drawn next, and a start time one second in the past makes it
		// due in this pass.
		Near.FlickerEventCount = N;
		Near.NextFlickerTime = static_cast<float>(Seconds - 1.0);
		// A second's step reaches the event's level at once.
		Animate(1.0f);
		const float Level = Kind.Level(R2, R3);
		EXPECT_NEAR(Near.FlickerLevel, Level, 1e-5f) << Kind.Name;
		// The length counts from the present clock, not from the missed start: at 15 seconds, with
		// a start of 14, an event of 0.5 ends at 15.5.
		EXPECT_NEAR(Near.NextFlickerTime, static_cast<float>(Seconds) + Kind.Duration(R2, R3), 1e-3f) << Kind.Name;
		EXPECT_EQ(Near.FlickerEventCount, N + 1) << Kind.Name;
		EXPECT_NEAR(Near.RectLight->Intensity, Level * Near.RectLightBaseIntensity, 1e-2f) << Kind.Name;
		EXPECT_EQ(Near.RectLight->IsVisible(), Near.RectLight->Intensity > 1.0f) << Kind.Name;
		// The hum follows the level down but is capped at its full volume, so a surge brightens
		// the room without making it louder.
		EXPECT_NEAR(Near.HumAudio->VolumeMultiplier, FMath::Clamp(Level, 0.0f, 1.0f) * 0.5f, 1e-5f) << Kind.Name;
		// A deep dip can fall on either side of this threshold: R2 = 0.2 gives level 0.14 and a
		// dark fixture, R2 = 0.5 gives 0.2 and a glowing one.
		EXPECT_EQ(ShowsGlowMaterial(Near), Level >= 0.15f) << Kind.Name;
	}
}

TEST_F(LevelGeneratorLightFlickerTest, ASurgeRaisesTheLightAboveFullAndUnscheduledRoomsWaitASeededMoment)
{
	Theme->bLightsFlicker = true;
	Start();
	FRoomData& Near = Room(SX, SY);
	// A new room's first event comes 0.2 to 3 seconds after it is first animated.
	SetClock(2.0);
	// Zero marks a room with no event scheduled yet. The stale count and level set next must be
	// reset by the pass, which makes the reset visible.
	Near.NextFlickerTime = 0.0f;
	Near.FlickerEventCount = 7;
	Near.FlickerLevel = 0.3f;
	Animate(0.016f);
	EXPECT_FLOAT_EQ(Near.FlickerLevel, 1.0f);
	EXPECT_EQ(Near.FlickerEventCount, 0);
	EXPECT_GE(Near.NextFlickerTime, 2.2f);
	EXPECT_LE(Near.NextFlickerTime, 5.0f);

	const int32 Surge = FindEvent(Near.GridX, Near.GridY, 0.48f, 0.56f);
	ASSERT_GE(Surge, 0);
	SetClock(10.0);
	Near.FlickerEventCount = Surge;
	Near.NextFlickerTime = 9.0f;
	// Taken after the pass above, because the easing starts from the intensity the light has now.
	const float Before = Near.RectLight->Intensity;
	Animate(0.016f);
	// A bright level eases in at 15 per second.
	const float Target = Near.FlickerLevel * Near.RectLightBaseIntensity;
	EXPECT_GT(Near.FlickerLevel, 1.6f);
	// One frame covers 15 * 0.016 = 0.24 of the gap: from 100 towards 200 the light reaches 124.
	EXPECT_NEAR(Near.RectLight->Intensity, Before + 15.0f * 0.016f * (Target - Before), 1e-2f);
	// The clock stays at 10, so the surge, which may last as little as 0.03 seconds, can't end
	// here. A step of 0.05 closes three quarters of the remaining gap.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Animate(0.05f);
	}
	EXPECT_GT(Near.RectLight->Intensity, Near.RectLightBaseIntensity);
}

// Goes through the generator's own Tick instead of Animate, so it also covers the call from the
// frame to the light pass.
TEST_F(LevelGeneratorLightFlickerTest, TheFrameAnimatesTheRoomsNearThePawn)
{
	Theme->bLightsFlicker = true;
	Start();
	FRoomData& Near = Room(SX, SY);
	FRoomData& Beyond = Room(SX + 6, SY);
	// Both rooms are set to unscheduled; a time above zero afterwards shows that the room was
	// animated, and the one six cells away must keep its zero.
	Near.NextFlickerTime = 0.0f;
	Beyond.NextFlickerTime = 0.0f;
	Generator->Tick(0.01f);
	EXPECT_GT(Near.NextFlickerTime, 0.0f);
	EXPECT_FLOAT_EQ(Beyond.NextFlickerTime, 0.0f);
}

TEST_F(LevelGeneratorLightFlickerTest, SteadyRoomsRecoverFastAfterADarkeningAndSettledRoomsAreLeftAlone)
{
	Start();
	FRoomData& Near = Room(SX, SY);
	const float Base = Near.RectLightBaseIntensity;
	// With a base of 100 the rows read: 100 falls to 90 at dim 0.5, 50 rises to 65, 100.05 stays,
	// and 100 drops straight to 25 because the eased share is capped at 1.
	const struct
	{
		const char* Name;
		float Dim;
		float Current;
		float Delta;
		float Expected;
	} Cases[] = {
		{"darkened: 20 per second", 0.5f, Base, 0.01f, Base + 0.2f * (0.5f * Base - Base)},
		{"lit but off its level: 3 per second", 1.0f, 0.5f * Base, 0.1f, 0.5f * Base + 0.3f * 0.5f * Base},
		{"settled within a tenth", 1.0f, Base + 0.05f, 0.1f, Base + 0.05f},
		{"a long frame jumps to the target", 0.25f, Base, 1.0f, 0.25f * Base},
	};
	for (const auto& Case : Cases)
	{
		Near.LightDimFactor = Case.Dim;
		Near.RectLight->SetIntensity(Case.Current);
		// The hum starts in step with the light, so the check after the pass tests that the two
		// move together. The clamp keeps 100.05 of 100 at full volume.
		Near.HumAudio->SetVolumeMultiplier(FMath::Clamp(Case.Current / Base, 0.0f, 1.0f) * 0.5f);
		Animate(Case.Delta);
		EXPECT_NEAR(Near.RectLight->Intensity, Case.Expected, 1e-2f) << Case.Name;
		EXPECT_NEAR(Near.HumAudio->VolumeMultiplier, FMath::Clamp(Case.Expected / Base, 0.0f, 1.0f) * 0.5f, 1e-4f) << Case.Name;
	}
	// Beyond eight cells nothing is animated.
	FRoomData& Far = Room(SX + 9, SY);
	ASSERT_NE(Far.RectLight, nullptr);
	// Dimming gives the far light a reason to move, so an unchanged intensity shows that the room
	// was skipped and not merely settled.
	Far.LightDimFactor = 0.5f;
	const float Intensity = Far.RectLight->Intensity;
	Animate(0.1f);
	EXPECT_FLOAT_EQ(Far.RectLight->Intensity, Intensity);
}

TEST_F(LevelGeneratorLightFlickerTest, ABlackoutHoldsEveryLightDarkWhateverAFlickerWouldDo)
{
	Theme->bLightsFlicker = true;
	Start();
	FRoomData& Near = Room(SX, SY);
	FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Theme);
	ASSERT_NE(Layer, nullptr);
	// This is the flag of the theme's own layer, separate from the generator-wide blackout tested
	// further down.
	Layer->bInBlackout = true;
	const int32 Surge = FindEvent(Near.GridX, Near.GridY, 0.48f, 0.56f);
	ASSERT_GE(Surge, 0);
	SetClock(10.0);
	// A surge is made due, the event that would brighten the room most if the blackout did not
	// come first.
	Near.FlickerEventCount = Surge;
	Near.NextFlickerTime = 9.0f;
	Animate(1.0f);
	EXPECT_FLOAT_EQ(Near.RectLight->Intensity, 0.0f);
	EXPECT_FALSE(Near.RectLight->IsVisible());
	EXPECT_FLOAT_EQ(Glow(Near), 0.0f);
	EXPECT_EQ(Near.LightFixture->GetMaterial(0), Theme->CeilingMaterial.Get());
	EXPECT_FLOAT_EQ(Near.HumAudio->VolumeMultiplier, 0.0f);
	// The blackout must not use up the event: the count stays, so the room's sequence goes on from
	// the same draw afterwards.
	EXPECT_EQ(Near.FlickerEventCount, Surge);
}

TEST_F(LevelGeneratorLightFlickerTest, TheCeilingHandOffAndSurfacesBlendToTheRoomsLight)
{
	Theme->bLightsFlicker = true;
	Theme->bBlendDistantSurfaceLighting = true;
	Start();
	// Away from the world origin, the expected room origin differs from a default of zero; the
	// height of 50 must come out as 0.
	Generator->SetActorLocation(FVector(300.0, -200.0, 50.0));
	FRoomData& Near = Room(SX, SY);
	// The test supplies the hand-off instance and the surface itself, so both outputs of the blend
	// can be read directly.
	Near.CeilingHandoffMID = UMaterialInstanceDynamic::Create(Theme->CeilingMaterial.Get(), Generator);
	UStaticMeshComponent* Surface = NewObject<UStaticMeshComponent>(Generator);
	Surface->SetupAttachment(Generator->GetRootComponent());
	Surface->RegisterComponent();
	Near.SurfaceLightingComponents = {Surface};
	const UMaterialInstanceDynamic* Handoff = Near.CeilingHandoffMID;
	const auto Scalar = [Handoff](const TCHAR* Name) { return Handoff->K2_GetScalarParameterValue(FName(Name)); };
	// The blend ends six rooms away and starts at 0.55 of that: rooms of 500 would give 3000 and
	// 1650.
	const float Far = 6.0f * Theme->RoomSize;
	FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Theme);
	ASSERT_NE(Layer, nullptr);
	const struct
	{
		float Dim;
		float Flicker;
		bool bBlackout;
		// Dim times flicker, capped at 1, and zero in a blackout: 0.4 * 0.5 = 0.2, while 1.0 * 2.2
		// is held at 1.
		float Light;
	} Cases[] = {{1.0f, 1.0f, false, 1.0f}, {0.4f, 0.5f, false, 0.2f}, {1.0f, 2.2f, false, 1.0f}, {1.0f, 1.0f, true, 0.0f}};
	for (const auto& Case : Cases)
	{
		Near.LightDimFactor = Case.Dim;
		Near.FlickerLevel = Case.Flicker;
		Layer->bInBlackout = Case.bBlackout;
		Generator->ApplyDistantBlendParameters(Near);
		EXPECT_FLOAT_EQ(Scalar(TEXT("BlendStart")), 0.55f * Far);
		EXPECT_FLOAT_EQ(Scalar(TEXT("BlendEnd")), Far);
		EXPECT_FLOAT_EQ(Scalar(TEXT("RoomSize")), Theme->RoomSize);
		EXPECT_EQ(Handoff->K2_GetVectorParameterValue(FName(TEXT("RoomOrigin"))), FLinearColor(300.0f, -200.0f, 0.0f, 0.0f));
		EXPECT_NEAR(Scalar(TEXT("DistantLightEnabled")), Case.Light, 1e-6f) << Case.Dim << " " << Case.Flicker;
		// Slot 30 is read next, so the array needs at least 31 entries.
		ASSERT_GE(Surface->GetCustomPrimitiveData().Num(), 31);
		EXPECT_NEAR(Surface->GetCustomPrimitiveData()[30], Case.Light, 1e-6f);
		EXPECT_FLOAT_EQ(Surface->GetCustomPrimitiveData()[29], Far);
	}
}

TEST_F(LevelGeneratorLightFlickerTest, ADedicatedServerAnimatesNoLight)
{
	Theme->bLightsFlicker = true;
	Start();
	FRoomData& Near = Room(SX, SY);
	const int32 Surge = FindEvent(Near.GridX, Near.GridY, 0.48f, 0.56f);
	SetClock(10.0);
	Near.FlickerEventCount = Surge;
	Near.NextFlickerTime = 9.0f;
	const float Intensity = Near.RectLight->Intensity;
	// Switched after Start, since the room's light has to exist before the test can show that a
	// server leaves it alone.
	World->SetNetMode(NM_DedicatedServer);
	Animate(1.0f);
	EXPECT_FLOAT_EQ(Near.RectLight->Intensity, Intensity);
	EXPECT_EQ(Near.FlickerEventCount, Surge);
}

TEST_F(LevelGeneratorLightFlickerTest, AGeneratorWideBlackoutDarkensRoomsFogsAndSkyAndItsEndBringsThemBack)
{
	Theme->FogDensity = 0.03f;
	Theme->SkyLightIntensity = 2.0f;
	Theme->bEnableVolumetricFog = true;
	Start();
	// The generator-wide blackout serves a generator without layer records.
	Generator->LevelLayers.Empty();
	FRoomData& Near = Room(SX, SY);
	// A level other than 1 shows that the end of the blackout resets it.
	Near.FlickerLevel = 0.4f;
	// Calling the implementation runs the multicast's body on this machine without any network.
	Generator->MulticastStartBlackout_Implementation(6.0f);
	EXPECT_TRUE(Generator->IsBlackoutActive());
	EXPECT_FLOAT_EQ(Generator->GetBlackoutDuration(), 6.0f);
	EXPECT_FLOAT_EQ(Near.RectLight->Intensity, 0.0f);
	EXPECT_FLOAT_EQ(Generator->AtmosphericFogComponent->FogDensity, 0.0f);
	EXPECT_FALSE(Generator->AtmosphericFogComponent->bEnableVolumetricFog);
	EXPECT_FLOAT_EQ(Generator->SkyLightComponent->Intensity, 0.0f);

	// Animated frames keep the rooms dark until the end.
	Animate(0.5f);
	EXPECT_FLOAT_EQ(Near.RectLight->Intensity, 0.0f);
	Generator->MulticastEndBlackout_Implementation();
	EXPECT_FALSE(Generator->IsBlackoutActive());
	// The light comes back at once, without easing, and here the distance fade is part of the
	// expected value.
	EXPECT_FLOAT_EQ(Near.RectLight->Intensity, Near.LightDistanceFade * Near.RectLightBaseIntensity);
	EXPECT_TRUE(Near.RectLight->IsVisible());
	EXPECT_TRUE(ShowsGlowMaterial(Near));
	EXPECT_FLOAT_EQ(Glow(Near), 1.0f);
	EXPECT_FLOAT_EQ(Near.HumAudio->VolumeMultiplier, Generator->ThemeCache.Lights.FluorescentHumVolume);
	EXPECT_FLOAT_EQ(Near.FlickerLevel, 1.0f);
	EXPECT_FLOAT_EQ(Generator->AtmosphericFogComponent->FogDensity, 0.03f);
	EXPECT_TRUE(Generator->AtmosphericFogComponent->bEnableVolumetricFog);
	EXPECT_FLOAT_EQ(Generator->SkyLightComponent->Intensity, 2.0f);
}

// Play is never started: the schedule is tested through the generator's blackout calls alone.
TEST_F(LevelGeneratorLightFlickerTest, ForcingTheEndOfABlackoutSchedulesTheNextOne)
{
	Theme->BlackoutMinInterval = 40.0f;
	Theme->BlackoutMaxInterval = 50.0f;
	const struct
	{
		const char* Name;
		bool bTheme;
		float Low;
		float High;
	} Cases[] = {{"the theme's interval", true, 40.0f, 50.0f}, {"one to three minutes without a theme", false, 60.0f, 180.0f}};
	for (const auto& Case : Cases)
	{
		// Every row begins its blackout with the theme and swaps it before the end, so the delay
		// depends on what the generator has when the blackout ends.
		Generator->CurrentTheme = Theme;
		Generator->StartBlackout();
		ASSERT_TRUE(Generator->IsBlackoutActive()) << Case.Name;
		Generator->CurrentTheme = Case.bTheme ? Theme : nullptr;
		Generator->ForceEndBlackout();
		EXPECT_FALSE(Generator->IsBlackoutActive()) << Case.Name;
		EXPECT_FALSE(Generator->IsInGlobalBlackout()) << Case.Name;
		EXPECT_GE(Generator->GetNextBlackoutDelay(), Case.Low) << Case.Name;
		EXPECT_LE(Generator->GetNextBlackoutDelay(), Case.High) << Case.Name;
	}
	// Without a running blackout nothing changes.
	const float Delay = Generator->GetNextBlackoutDelay();
	Generator->ForceEndBlackout();
	// A call that went through would draw a fresh delay, so an equal value shows that it returned
	// early.
	EXPECT_FLOAT_EQ(Generator->GetNextBlackoutDelay(), Delay);
}
} // namespace
