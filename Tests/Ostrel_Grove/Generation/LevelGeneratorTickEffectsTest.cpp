// The generator frame's smaller duties: rooms darkened around smilers and their recovery, the darkness sanity drain,
// the room lights' distance fade and blackout, the emitters that follow the local pawn, day and night, and the
// fogs and sky lights of the viewer's layer.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/ConsoleManager.h"
#include "Engine/Assets/NiagaraSystem.h"
#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

namespace
{
// Drives a playing level generator one duty at a time, either through a whole Tick or by calling
// the single step directly, and then reads the results back from room records, components and
// pawns. Each test calls Start once its theme settings are in place, because Start begins play and
// records the start cell and room size that the helpers build on. Tests often plant a value such
// as LightDimFactor in the generator's own room data, so one frame's outcome can be worked out by
// hand. Room, CellCentre and SpawnSmilerAt therefore have no useful meaning before Start.
class LevelGeneratorTickEffectsTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		// The base set-up has to run first, since Theme and Generator are dereferenced straight
		// after it.
		FLevelGeneratorTest::SetUp();
		Theme->bAllowSmilers = true;
		// Tests look up rooms as far as three cells from the start, so the radius must reach SX +
		// 3 or Room would find no entry there.
		Generator->RenderRadius = 3;
	}

	// Kept apart from SetUp so that a test can still change the theme before play begins. SX, SY
	// and Size stay zero until this has run.
	void Start()
	{
		StartPlay();
		ASSERT_TRUE(Generator->IsGeneratorInitialized());
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
		Size = Generator->RoomSize;
	}

	// Adds half a room on X and Y to the cell's location and lifts the point by 90 units.
	// Distances between two centres are then whole multiples of Size along an axis, which the
	// radius arithmetic in the tests relies on.
	FVector CellCentre(int32 X, int32 Y) const
	{
		return Generator->GetCellWorldLocation(X, Y) + FVector(Size / 2.0, Size / 2.0, 90.0);
	}

	// Hands out the stored record rather than a copy, so assigning to a field of the result
	// changes what the generator reads next.
	FRoomData& Room(int32 X, int32 Y) const
	{
		FRoomData* Found = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
		EXPECT_NE(Found, nullptr) << X << "," << Y;
		return *Found;
	}

	// Builds a smiler without the spawner. Type, dark radius, layer and position are all filled in
	// before RegisterStalker, so the generator never holds a half-configured entity.
	AOstrelStalker* SpawnSmilerAt(const FVector& Location, float Radius) const
	{
		AOstrelStalker* Stalker = Cast<AOstrelStalker>(World->SpawnActor(AOstrelStalker::StaticClass()));
		Stalker->EntityType = EStalkerEntityType::Smiler;
		Stalker->SmilerDarkRadius = Radius;
		// The spawner places an entity on the active layer; a bare one belongs to none.
		Stalker->EntityLayerIndex = Generator->GetActiveLayerIndex();
		Stalker->SetActorLocation(Location);
		Generator->RegisterStalker(Stalker);
		return Stalker;
	}

	int32 SX = 0;
	int32 SY = 0;
	double Size = 0.0;
};

TEST_F(LevelGeneratorTickEffectsTest, ASmilerDarkensRoomsByDistanceAndOnlyOnItsLayerTheme)
{
	Start();
	// With 2.1 rooms of radius the fully dark part ends at 1.89 rooms. The rooms checked lie 0, 1,
	// 2 and about 2.24 rooms away (one diagonal step past the second), which covers the dark part,
	// the outer tenth and the outside.
	const float Radius = static_cast<float>(2.1 * Size);
	Generator->DarkenLightsAround(CellCentre(SX, SY), Radius, 0);
	// Within 90% of the radius fully dark; in the outer tenth k = d * 10 / r - 9, squared; beyond it untouched.
	EXPECT_FLOAT_EQ(Room(SX, SY).LightDimFactor, 0.0f);
	EXPECT_FLOAT_EQ(Room(SX + 1, SY).LightDimFactor, 0.0f);
	// Size cancels out because distance and radius are both counted in rooms: 20 / 2.1 - 9 is
	// about 0.524, and its square, the expected factor, about 0.274.
	const float K = static_cast<float>(2.0 * 10.0 / 2.1 - 9.0);
	EXPECT_NEAR(Room(SX + 2, SY).LightDimFactor, K * K, 1e-4f);
	EXPECT_FLOAT_EQ(Room(SX + 2, SY + 1).LightDimFactor, 1.0f);
	EXPECT_TRUE(Generator->IsLightRecoveryPending());

	// A theme that keeps smilers out darkens nothing, nor does a radius that is not positive or not finite.
	Room(SX, SY).LightDimFactor = 1.0f;
	for (const float Bad : {0.0f, -5.0f, std::numeric_limits<float>::infinity()})
	{
		Generator->DarkenLightsAround(CellCentre(SX, SY), Bad, 0);
	}
	// The same radius turned this room fully dark at the start of the test, so a factor still at 1
	// can only come from the theme flag.
	Theme->bAllowSmilers = false;
	Generator->DarkenLightsAround(CellCentre(SX, SY), Radius, 0);
	EXPECT_FLOAT_EQ(Room(SX, SY).LightDimFactor, 1.0f);
}

TEST_F(LevelGeneratorTickEffectsTest, DarkenedRoomsRecoverAtTheThemeSpeed)
{
	Start();
	// A step closes the share Speed * Delta of the gap to 1. In the first row that is 0.15 of 0.8,
	// taking 0.2 to 0.32; in the third the share would be 3 and is held at 1.
	const struct
	{
		float Speed;
		float Factor;
		float Delta;
		float Expected;
		bool bStillPending;
	} Cases[] = {
		{1.5f, 0.2f, 0.1f, 0.2f + 0.15f * 0.8f, true},
		{1.5f, 0.998f, 0.1f, 0.998f + 0.15f * 0.002f, true}, // still below 0.999
		{1.5f, 0.2f, 2.0f, 1.0f, false},                      // the step is capped at the whole remainder
		{0.0f, 0.2f, 0.1f, 1.0f, false},                      // no recovery speed: back at once
		{1.5f, 0.99995f, 0.1f, 1.0f, false},                  // a rest too small to matter snaps to 1
	};
	for (const auto& Case : Cases)
	{
		Theme->LightDimRecoverySpeed = Case.Speed;
		Room(SX, SY).LightDimFactor = Case.Factor;
		// Forced, because writing LightDimFactor by hand does not announce a recovery. The last
		// row leaves nothing pending, and the unforced call after the loop depends on that.
		Generator->RestoreDimmedRoomLights(Case.Delta, true);
		EXPECT_NEAR(Room(SX, SY).LightDimFactor, Case.Expected, 1e-5f) << Case.Speed << " " << Case.Factor << " " << Case.Delta;
		EXPECT_EQ(Generator->IsLightRecoveryPending(), Case.bStillPending) << Case.Factor;
	}
	// Without a pending recovery and unforced, nothing moves.
	Room(SX, SY).LightDimFactor = 0.5f;
	Generator->RestoreDimmedRoomLights(0.1f, false);
	EXPECT_FLOAT_EQ(Room(SX, SY).LightDimFactor, 0.5f);
}

TEST_F(LevelGeneratorTickEffectsTest, NearAStillSmilerLightsStayDarkWhileOthersRecover)
{
	Start();
	Generator->RegisterPlayerPawn(SpawnPawnAt(CellCentre(SX, SY)));
	// The dark radius of 1.5 rooms covers the start room but not the one three cells away, so the
	// two rooms show opposite outcomes in the same frames.
	SpawnSmilerAt(CellCentre(SX, SY), static_cast<float>(1.5 * Size));
	Room(SX + 3, SY).LightDimFactor = 0.1f;
	// Recovery closes only part of the gap per frame, so it takes many frames, four seconds here,
	// to get from 0.1 past 0.99. The start room must still be at exactly 0 after the last of them.
	for (int32 Frame = 0; Frame < 40; ++Frame)
	{
		Generator->Tick(0.1f);
	}
	EXPECT_FLOAT_EQ(Room(SX, SY).LightDimFactor, 0.0f);
	EXPECT_GT(Room(SX + 3, SY).LightDimFactor, 0.99f);
}

TEST_F(LevelGeneratorTickEffectsTest, AStalkerTheLayerForbidsIsRemovedOnTheServer)
{
	Start();
	Generator->RegisterPlayerPawn(SpawnPawnAt(CellCentre(SX, SY)));
	AOstrelStalker* Smiler = SpawnSmilerAt(CellCentre(SX + 2, SY), 100.0f);
	AOstrelStalker* Other = SpawnSmilerAt(CellCentre(SX + 2, SY), 100.0f);
	// Other matches the smiler in place, radius and layer, so only the type can explain a
	// different fate. It was registered as a smiler and changed afterwards, so the check has to go
	// by the present type.
	Other->EntityType = EStalkerEntityType::Default;
	// Smilers suppressed: only the smiler goes.
	Theme->bAllowSmilers = false;
	Generator->Tick(0.1f);
	EXPECT_TRUE(Smiler->IsActorBeingDestroyed());
	EXPECT_FALSE(Other->IsActorBeingDestroyed());
	// Removal must also take the entry out of the generator's list, not just destroy the actor.
	ASSERT_EQ(Generator->SpawnedStalkers.Num(), 1);
	// No entities at all: every stalker goes.
	Theme->bAllowEntitySpawns = false;
	Generator->Tick(0.1f);
	EXPECT_TRUE(Other->IsActorBeingDestroyed());
	EXPECT_TRUE(Generator->SpawnedStalkers.IsEmpty());
}

TEST_F(LevelGeneratorTickEffectsTest, ADarkRoomDrainsThePlayersSanity)
{
	Start();
	// An AOstrelPlayer is needed rather than a plain pawn, because the pending sanity loss is read
	// from it.
	AOstrelPlayer* Player = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), CellCentre(SX, SY), FRotator::ZeroRotator);
	ASSERT_NE(Player, nullptr);
	Generator->RegisterPlayerPawn(Player);
	Theme->DarknessSanityDrain = 4.0f;
	// The expected loss falls in a straight line from the full drain at factor 0 to nothing at
	// 0.5: 4 * (1 - 2 * 0.25) = 2. Brighter rooms cost nothing, and the loss never turns negative.
	const struct
	{
		float Dim;
		float Expected;
	} Cases[] = {{0.0f, 4.0f}, {0.25f, 2.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
	for (const auto& Case : Cases)
	{
		Player->PendingSanityLoss = 0.0f;
		Room(SX, SY).LightDimFactor = Case.Dim;
		// The expected 4.0 is the drain setting itself although the frame lasts 0.01 s, so the
		// pending value is not scaled by the frame time.
		Generator->Tick(0.01f);
		EXPECT_NEAR(Player->PendingSanityLoss, Case.Expected, 1e-4f) << Case.Dim;
	}
	// A theme that keeps smilers out has no darkness to fear.
	Theme->bAllowSmilers = false;
	Player->PendingSanityLoss = 0.0f;
	Room(SX, SY).LightDimFactor = 0.0f;
	Generator->Tick(0.01f);
	EXPECT_FLOAT_EQ(Player->PendingSanityLoss, 0.0f);
}

TEST_F(LevelGeneratorTickEffectsTest, RoomLightsFollowDistanceDimmingAndBlackout)
{
	// Set before Start. The start room at distance 0 is inside the fade start and the room three
	// tiles away is past its end, so the fades are exactly 1 and 0 with no partial value to
	// compute.
	Theme->LightFadeStartTiles = 1;
	Theme->LightFadeEndTiles = 2;
	Start();
	APawn* Pawn = SpawnPawnAt(CellCentre(SX, SY));
	Generator->RegisterPlayerPawn(Pawn);
	FRoomData& Near = Room(SX, SY);
	FRoomData& Far = Room(SX + 3, SY);
	ASSERT_NE(Near.RectLight, nullptr);
	ASSERT_NE(Far.RectLight, nullptr);
	Near.LightDimFactor = 0.5f;
	Generator->UpdateRoomLights(Generator->CollectPawnCells());
	EXPECT_FLOAT_EQ(Near.LightDistanceFade, 1.0f);
	EXPECT_TRUE(Near.RectLight->IsVisible());
	// Dimming scales the stored base intensity, not the current one; otherwise repeated updates
	// would darken the light further each time.
	EXPECT_FLOAT_EQ(Near.RectLight->Intensity, 0.5f * Near.RectLightBaseIntensity);
	EXPECT_FLOAT_EQ(Far.LightDistanceFade, 0.0f);
	EXPECT_FALSE(Far.RectLight->IsVisible());

	// The layer's blackout turns every light off.
	FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Theme);
	ASSERT_NE(Layer, nullptr);
	// Near is still at fade 1 and half dimmed, so the blackout has to override both factors for
	// the light to go out.
	Layer->bInBlackout = true;
	Generator->UpdateRoomLights(Generator->CollectPawnCells());
	EXPECT_FALSE(Near.RectLight->IsVisible());
	EXPECT_FLOAT_EQ(Near.RectLight->Intensity, 0.0f);
}

TEST_F(LevelGeneratorTickEffectsTest, SwitchingIndirectLightingOffAndOnAddsAndRemovesFillLights)
{
	IConsoleVariable* Indirect = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Lumen.DiffuseIndirect.Allow"));
	ASSERT_NE(Indirect, nullptr);
	// Console variables are shared by the whole process, so the test sets a known starting value
	// instead of relying on the one it finds. It also ends on 1.
	Indirect->Set(TEXT("1"));
	Start();
	Generator->RegisterPlayerPawn(SpawnPawnAt(CellCentre(SX, SY)));
	FRoomData& Lit = Room(SX, SY);
	ASSERT_NE(Lit.RectLight, nullptr);
	// Gives the room a fill strength and radius of its own, so that the fill light does not depend
	// on what room generation chose.
	Lit.LowSpecFillLumens = 800.0f;
	Lit.LowSpecFillRadius = 600.0f;
	const int32 Lights = Lit.RoomLights.Num();
	Generator->Tick(0.01f);
	EXPECT_FALSE(Lit.bLightIsLowSpecFill);
	Indirect->Set(TEXT("0"));
	Generator->Tick(0.01f);
	// The second frame also shows that the fill is not added again: the count must be exactly one
	// higher.
	Generator->Tick(0.01f);
	EXPECT_TRUE(Lit.bLightIsLowSpecFill);
	EXPECT_EQ(Lit.RoomLights.Num(), Lights + 1);
	ASSERT_NE(Lit.Light, nullptr);
	EXPECT_FALSE(Lit.Light->CastShadows);
	EXPECT_FLOAT_EQ(Lit.Light->IndirectLightingIntensity, 0.0f);
	Indirect->Set(TEXT("1"));
	Generator->Tick(0.01f);
	EXPECT_FALSE(Lit.bLightIsLowSpecFill);
	// Both traces of the fill have to go, the Light pointer and the entry in RoomLights. A
	// leftover in either would refer to a removed component or skew the count at the next switch.
	EXPECT_EQ(Lit.Light, nullptr);
	EXPECT_EQ(Lit.RoomLights.Num(), Lights);
}

TEST_F(LevelGeneratorTickEffectsTest, ARoomWithItsOwnPointLightGetsNoFillLight)
{
	Start();
	FRoomData& Lit = Room(SX, SY);
	ASSERT_NE(Lit.RectLight, nullptr);
	UPointLightComponent* Own = NewObject<UPointLightComponent>(Generator);
	Own->SetupAttachment(Generator->GetRootComponent());
	Own->RegisterComponent();
	// Light is one slot used both for a room's own point light and for the fill, and
	// bLightIsLowSpecFill tells them apart. The fill strength set next is positive, so only the
	// occupied slot can be what prevents a fill.
	Lit.Light = Own;
	Lit.LowSpecFillLumens = 800.0f;
	Generator->UpdateLowSpecFillLight(Lit, true);
	EXPECT_EQ(Lit.Light, Own);
	EXPECT_FALSE(Lit.bLightIsLowSpecFill);
	// Switching back leaves a light the room made itself.
	Generator->UpdateLowSpecFillLight(Lit, false);
	EXPECT_EQ(Lit.Light, Own);
	EXPECT_FALSE(Own->IsBeingDestroyed());
}

TEST_F(LevelGeneratorTickEffectsTest, DustEmittersRingTheLocation)
{
	Start();
	Generator->ThemeCache.Particles.DustSpawnRadius = 1200.0f;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		UNiagaraComponent* Emitter = NewObject<UNiagaraComponent>(Generator);
		Emitter->SetupAttachment(Generator->GetRootComponent());
		Emitter->RegisterComponent();
		Generator->DustParticleComponents.Add(Emitter);
	}
	const FVector Centre(1000.0, -500.0, 300.0);
	Generator->PlaceDustEmitters(Centre);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		// Emitters share the circle evenly, 120 degrees apart for three, at half of
		// DustSpawnRadius. Heights are staggered by 67 units per index, wrapped at 200 and lowered
		// by 20. Index 1 lands near (700, 19.6, 347).
		const double Angle = Index * 2.0 * UE_DOUBLE_PI / 3.0;
		const FVector Expected(Centre.X + 600.0 * FMath::Cos(Angle), Centre.Y + 600.0 * FMath::Sin(Angle), Centre.Z + FMath::Fmod(67.0f * Index, 200.0f) - 20.0);
		EXPECT_TRUE(Generator->DustParticleComponents[Index]->GetComponentLocation().Equals(Expected, 0.01)) << Index;
	}
}

TEST_F(LevelGeneratorTickEffectsTest, MistAndAmbientEmittersAreMadeForTheThemeAndFollowTheLocalPawn)
{
	// The local player is found through the engine.
	FScopedOstrelSettings Settings;
	const TSoftObjectPtr<UNiagaraSystem> System(FSoftObjectPath(TEXT("/Game/Ostrel/FX/NS_Dust.NS_Dust")));
	Theme->bSpawnMistParticles = true;
	Theme->MistParticleSystem = System;
	Theme->MistEmitterCount = 2;
	Theme->MistSpawnRateMultiplier = 2.0f;
	Theme->bSpawnAmbientFX = true;
	Theme->AmbientFXSystem = System;
	Theme->AmbientFXEmitterCount = 4;
	Theme->AmbientFXSpawnRadius = 1000.0f;
	Theme->AmbientFXHeightOffset = 50.0f;
	Start();
	ASSERT_EQ(Generator->MistParticleComponents.Num(), 2);
	ASSERT_EQ(Generator->AmbientFXComponents.Num(), 4);
	EXPECT_TRUE(Generator->bMistActive);
	EXPECT_TRUE(Generator->bAmbientFXActive);
	float Rate = 0.0f;
	ASSERT_TRUE(Generator->MistParticleComponents[0]->GetVariableFloat(FName(TEXT("SpawnRate")), Rate));
	// The theme's multiplier of 2 yields 60, which means a base rate of 30 per emitter.
	EXPECT_FLOAT_EQ(Rate, 60.0f);
	EXPECT_TRUE(Generator->AmbientFXComponents[1]->GetName().StartsWith(TEXT("G")));
	EXPECT_NE(Generator->AmbientFXComponents[1]->GetName().Find(TEXT("_AmbientFX_1")), INDEX_NONE);

	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	APawn* Pawn = SpawnPawnAt(CellCentre(SX, SY));
	// Possession is what links the pawn to a player controller; the emitters follow the local
	// player's pawn, so registering it with the generator is not enough.
	Controller->Possess(Pawn);
	Generator->RegisterPlayerPawn(Pawn);
	Generator->Tick(0.01f);
	const FVector P = Pawn->GetActorLocation();
	// Index 1 of 4 sits at 90 degrees, so the whole offset is on Y: half of the 1000 spawn radius,
	// plus the height offset of 50.
	EXPECT_TRUE(Generator->AmbientFXComponents[1]->GetComponentLocation().Equals(FVector(P.X, P.Y + 500.0, P.Z + 50.0), 0.01));

	// A theme without them removes them.
	Theme->bSpawnMistParticles = false;
	Theme->bSpawnAmbientFX = false;
	Generator->ApplyTheme();
	EXPECT_TRUE(Generator->MistParticleComponents.IsEmpty());
	EXPECT_TRUE(Generator->AmbientFXComponents.IsEmpty());
	EXPECT_FALSE(Generator->bMistActive);
}

TEST_F(LevelGeneratorTickEffectsTest, TheSunFollowsTheTimeOfDay)
{
	Start();
	UDirectionalLightComponent* Sun = NewObject<UDirectionalLightComponent>(Generator);
	Sun->SetupAttachment(Generator->GetRootComponent());
	Sun->RegisterComponent();
	Generator->SunLightComponent = Sun;
	FOstrelOutdoorCache& Outdoor = Generator->ThemeCache.Outdoor;
	Outdoor.bDayNightCycle = true;
	Outdoor.SunIntensity = 10.0f;
	Outdoor.SunColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	Outdoor.MoonIntensity = 0.3f;
	Outdoor.DayNightCycleSpeed = 0.005f;
	// Pitch is 90 - 360 * Time, so noon (0.5) points straight down at -90. It is not wrapped into
	// a half turn: 0.9 gives -234. At night the intensity is the moon's value.
	const struct
	{
		float Time;
		double Pitch;
		float Intensity;
		bool bNight;
	} Cases[] = {{0.5f, -90.0, 10.0f, false}, {0.35f, -36.0, 6.0f, false}, {0.1f, 54.0, 0.3f, true}, {0.9f, -234.0, 0.3f, true}};
	for (const auto& Case : Cases)
	{
		Generator->TimeOfDay = Case.Time;
		// A zero time step keeps the clock on the planted time, so the expected values belong to
		// exactly that moment.
		Generator->UpdateDayNightCycle(0.0f);
		EXPECT_NEAR(Sun->GetRelativeRotation().Pitch, Case.Pitch, 1e-3) << Case.Time;
		EXPECT_NEAR(Sun->Intensity, Case.Intensity, 1e-4f) << Case.Time;
		const float Density = Generator->AtmosphericFogComponent->FogDensity;
		EXPECT_FLOAT_EQ(Density, Case.bNight ? 0.02f : Theme->FogDensity) << Case.Time;
	}
	// The last row is a night one, so the light still carries the moon's colour here. Reordering
	// the rows to end on a day time would break this check.
	EXPECT_EQ(Sun->LightColor, Outdoor.MoonColor.ToFColor(true));
	// The server's clock wraps at a whole day.
	Generator->TimeOfDay = 0.999f;
	// One second at speed 0.005 takes 0.999 to 1.004, and the wrap leaves 0.004.
	Generator->UpdateDayNightCycle(1.0f);
	EXPECT_NEAR(Generator->TimeOfDay, 0.004f, 1e-5f);
}

TEST_F(LevelGeneratorTickEffectsTest, TheViewersLayerBlackoutReachesFogsAndSkyLightsOnce)
{
	Theme->FogDensity = 0.03f;
	Theme->SkyLightIntensity = 2.0f;
	Start();
	FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Theme);
	ASSERT_NE(Layer, nullptr);
	Layer->bInBlackout = true;
	Generator->RefreshLayerLighting();
	EXPECT_FLOAT_EQ(Generator->AtmosphericFogComponent->FogDensity, 0.0f);
	EXPECT_FLOAT_EQ(Generator->SkyLightComponent->Intensity, 0.0f);
	// Nothing changed since: the refresh leaves the components alone.
	Generator->SkyLightComponent->SetIntensity(7.0f);
	Generator->RefreshLayerLighting();
	EXPECT_FLOAT_EQ(Generator->SkyLightComponent->Intensity, 7.0f);
	// The blackout ends.
	Layer->bInBlackout = false;
	Generator->RefreshLayerLighting();
	EXPECT_FLOAT_EQ(Generator->AtmosphericFogComponent->FogDensity, 0.03f);
	EXPECT_FLOAT_EQ(Generator->SkyLightComponent->Intensity, 2.0f);
	// A theme application makes the next refresh apply in full.
	Generator->SkyLightComponent->SetIntensity(7.0f);
	Generator->ApplyTheme();
	// Planted again after ApplyTheme, which may write the intensity itself. The 2.0 read at the
	// end can then only come from the refresh, although the blackout state has not changed since
	// the last one.
	Generator->SkyLightComponent->SetIntensity(7.0f);
	Generator->RefreshLayerLighting();
	EXPECT_FLOAT_EQ(Generator->SkyLightComponent->Intensity, 2.0f);
}
} // namespace
