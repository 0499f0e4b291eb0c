// The water around the local player: the water plane's height, bob, size and re-centring (following open water,
// snapping by whole rooms in the Poolrooms), the animated water material and pool surfaces, the water ambience's
// volume, the mist ring, the frame's follower cadence, and a dedicated server that touches none of it.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Engine/Assets/Material.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <limits>

namespace
{
// The expected scales are divided by this mesh's own bounds, so no test relies on how large the
// cube is.
const FSoftObjectPath CubePath(TEXT("/Engine/BasicShapes/Cube.Cube"));

// SetUp fills in the theme and leaves the plane unmade: Plane() and Scalar() may be used once
// ApplyAt or StartPlay has run. Tests that need other theme values at creation change them before
// that call.
class LevelGeneratorWaterTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		// The offset differs from zero on all three axes, so a height or room grid worked out
		// without the generator's position gives a wrong number.
		Generator->SetActorLocation(FVector(120.0, -340.0, 75.0));
		// Open water over a maze; water alone would make the level a Poolrooms one.
		Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
		Theme->bSpawnWater = true;
		Theme->bAnimateWater = true;
		Theme->WaterHeight = 30.0f;
		Theme->WaterMesh = TSoftObjectPtr<UStaticMesh>(CubePath);
		Theme->WaterMaterial = TSoftObjectPtr<UMaterialInterface>(NewObject<UMaterial>(GetTransientPackage()));
		Theme->WaterWaveSpeed = 0.4f;
		Theme->WaterWaveScale = 12.0f;
		Theme->WaterNormalPanSpeed = 0.05f;
		Theme->RoomSize = 800.0f;
	}

	// Applies the theme (which makes the plane) and moves the clock to Seconds.
	void ApplyAt(double Seconds)
	{
		Generator->ApplyTheme();
		// Set after the theme is applied, so later updates see 1000 whatever ApplyTheme leaves
		// here. Heights are therefore checked only after an UpdateWaterSurface call.
		Generator->CurrentLevelZOffset = 1000.0f;
		AdvanceClockTo(Seconds);
	}

	// Tick takes a step rather than a time, so the difference from the present clock is passed.
	// Seconds must not lie before the clock's present time.
	void AdvanceClockTo(double Seconds) const
	{
		// Play has not begun, so the world's tick only moves its clock.
		World->Tick(LEVELTICK_TimeOnly, static_cast<float>(Seconds - World->GetTimeSeconds()));
	}

	UStaticMeshComponent* Plane() const { return Generator->WaterPlaneComponent; }

	// BoxExtent is half the mesh's size, so a wanted half size divided by it gives the component's
	// scale directly.
	double PlaneExtentX() const { return Plane()->GetStaticMesh()->GetBounds().BoxExtent.X; }

	// The surface's rest height for the theme: 1.5 over the water, on the level and the generator.
	double RestHeight() const { return 1.5 + Theme->WaterHeight + Generator->CurrentLevelZOffset + Generator->GetActorLocation().Z; }

	// Dereferences WaterMID without a check, so the theme must have been applied with a water
	// material first.
	float Scalar(const TCHAR* Name) const { return Generator->WaterMID->K2_GetScalarParameterValue(FName(Name)); }
};

// The second argument of UpdateWaterSurface marks a follower step: with true the plane is resized
// and re-centred, with false it only bobs.
TEST_F(LevelGeneratorWaterTest, OpenWaterIsSizedToTheBuiltRoomsAndFollowsThePawnAtItsBobbingHeight)
{
	const struct
	{
		int32 RenderRadius;
		int32 VisibleRadius;
		// Half the plane's side in rooms: one more than the smallest of both radii and 64. For 6
		// and 3 that is 3 + 1 = 4 rooms, or 3200 units.
		double HalfSizeRooms;
	} Cases[] = {
		{12, 100, 13.0}, // never beyond the built rooms
		{6, 3, 4.0},     // nor beyond the water's own reach
		{5, 1, 2.0},     // a radius below 2 counts as 1
		{100, 90, 65.0}, // at most 64 rooms
	};
	ApplyAt(2.0);
	ASSERT_NE(Plane(), nullptr);
	ASSERT_TRUE(Generator->bAnimateWaterSurface);
	const APawn* Pawn = SpawnPawnAt(FVector(5000.0, -7000.0, 40.0));
	for (const auto& Case : Cases)
	{
		// Both radii are read afresh on a follower step, so the loop can change them without
		// applying the theme again.
		Generator->RenderRadius = Case.RenderRadius;
		Theme->WaterVisibleRadius = Case.VisibleRadius;
		Generator->UpdateWaterSurface(Pawn, true);
		const double HalfSize = Case.HalfSizeRooms * 800.0;
		EXPECT_NEAR(Plane()->GetComponentScale().X, HalfSize / PlaneExtentX(), 1e-6) << Case.RenderRadius << " " << Case.VisibleRadius;
		// Only the horizontal scale follows the water's size; the thickness keeps its scale of 1.
		EXPECT_NEAR(Plane()->GetComponentScale().Z, 1.0, 1e-9);
	}
	const FVector Location = Plane()->GetComponentLocation();
	// Open water is centred exactly on the pawn, without the rounding to rooms that the Poolrooms
	// use.
	EXPECT_DOUBLE_EQ(Location.X, 5000.0);
	EXPECT_DOUBLE_EQ(Location.Y, -7000.0);
	// At two seconds the bob is 0.42 * sin(1.1), about 0.37, over a rest height of 1.5 + 30 + 1000
	// + 75 = 1106.5.
	EXPECT_NEAR(Location.Z, RestHeight() + 0.42 * FMath::Sin(0.55 * 2.0), 1e-4);
	EXPECT_TRUE(Plane()->IsVisible());

	// Between follower steps only the height moves with the bob.
	AdvanceClockTo(3.5);
	// A pawn in another place shows that X is kept from the last follower step, while the new
	// clock still changes the height.
	const APawn* Moved = SpawnPawnAt(FVector(9000.0, 0.0, 40.0));
	Generator->UpdateWaterSurface(Moved, false);
	EXPECT_DOUBLE_EQ(Plane()->GetComponentLocation().X, 5000.0);
	EXPECT_NEAR(Plane()->GetComponentLocation().Z, RestHeight() + 0.42 * FMath::Sin(0.55 * 3.5), 1e-4);
	// A still surface stays where it is until the next follower step.
	Generator->bAnimateWaterSurface = false;
	AdvanceClockTo(5.0);
	Generator->UpdateWaterSurface(Moved, false);
	// The height from 3.5 seconds must remain. A bob at 5 seconds would be about 0.16 instead of
	// 0.39, far outside the tolerance.
	EXPECT_NEAR(Plane()->GetComponentLocation().Z, RestHeight() + 0.42 * FMath::Sin(0.55 * 3.5), 1e-4);
	Generator->UpdateWaterSurface(Moved, true);
	EXPECT_DOUBLE_EQ(Plane()->GetComponentLocation().X, 9000.0);
	// A follower step on a still surface uses the bare rest height, which drops the bob left over
	// from the animation.
	EXPECT_NEAR(Plane()->GetComponentLocation().Z, RestHeight(), 1e-4);
}

TEST_F(LevelGeneratorWaterTest, TheAnimatedMaterialGetsTheWaveTimeAndPanOffsets)
{
	ApplyAt(4.0);
	ASSERT_NE(Generator->WaterMID, nullptr);
	// Not a follower step: the material's values are written on these in-between updates too.
	Generator->UpdateWaterSurface(SpawnPawnAt(FVector::ZeroVector), false);
	// Wave time is the wave speed times the world's clock, 1.6 here, and so differs from the plain
	// 4 seconds that GameTime gets.
	const float Wave = 0.4f * 4.0f;
	EXPECT_FLOAT_EQ(Generator->WaterWaveTime, Wave);
	for (const TCHAR* Name : {TEXT("Time"), TEXT("WaterTime"), TEXT("WaveTime"), TEXT("RippleTime"), TEXT("Motion")})
	{
		EXPECT_FLOAT_EQ(Scalar(Name), Wave) << FString(Name).ToUtf8();
	}
	const struct
	{
		const TCHAR* Name;
		// The pan offset is 0.05 * 4 = 0.2, and the Y offset is 0.7 of that, 0.14. The speeds and
		// the ripple scale are passed on as the theme gives them.
		float Expected;
	} Cases[] = {
		{TEXT("GameTime"), 4.0f},
		{TEXT("TimeSeconds"), 4.0f},
		{TEXT("PanOffset"), 0.2f},
		{TEXT("PanOffsetX"), 0.2f},
		{TEXT("RipplePan"), 0.2f},
		{TEXT("WavePan"), 0.2f},
		{TEXT("PanOffsetY"), 0.14f},
		{TEXT("WaveSpeed"), 0.4f},
		{TEXT("NormalPanSpeed"), 0.05f},
		{TEXT("RippleScale"), 12.0f},
		{TEXT("RippleAmplitude"), 4.2f},
		{TEXT("RippleOpacity"), 0.18f},
		{TEXT("FoamOpacity"), 0.06f},
		{TEXT("HighlightOpacity"), 0.16f},
		{TEXT("CausticIntensity"), 0.25f},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_NEAR(Scalar(Case.Name), Case.Expected, 1e-5f) << FString(Case.Name).ToUtf8();
	}
	const TArray<float>& Data = Plane()->GetCustomPrimitiveData();
	// Stops the test before the two reads below could index past the end of a shorter array.
	ASSERT_GE(Data.Num(), 2);
	// The first slot carries the scaled wave time and the second the unscaled clock, the same pair
	// that the material parameters get.
	EXPECT_FLOAT_EQ(Data[0], Wave);
	EXPECT_FLOAT_EQ(Data[1], 4.0f);

	// A surface that does not move leaves the material as it was.
	Generator->bAnimateWaterSurface = false;
	// Had the material been written again, GameTime would read 9, even though the next call is a
	// full follower step.
	AdvanceClockTo(9.0);
	Generator->UpdateWaterSurface(SpawnPawnAt(FVector::ZeroVector), true);
	EXPECT_FLOAT_EQ(Scalar(TEXT("GameTime")), 4.0f);
}

TEST_F(LevelGeneratorWaterTest, PoolroomsWaterStaysPutInsideItsInnerAreaAndJumpsByWholeRooms)
{
	// The level id alone brings the pool behaviour; the archetype is still the Maze from SetUp.
	Theme->LevelId = EOstrelLevelId::Poolrooms;
	// Pool water spans this radius plus one, 9 rooms, although RenderRadius is only 6. Open water
	// with the same values would stop at 7.
	Theme->WaterVisibleRadius = 8;
	// Must be off for the 9-room size: with distant rooms drawn the water is widened, as the end
	// of the test checks.
	Theme->bEnableDistantIndoorShell = false;
	Generator->RenderRadius = 6;
	ApplyAt(1.0);
	ASSERT_NE(Plane(), nullptr);
	ASSERT_TRUE(Generator->bAnimateWaterSurface);
	const FVector Origin = Generator->GetActorLocation();
	// Half size 9 rooms; the pawn may stray 9 - 2 = 7 rooms from the centre.
	const double HalfSize = 9.0 * 800.0;
	// 7200 - 1600 = 5600 units, the distance the pawn may be from the centre before the water
	// moves.
	const double Slack = HalfSize - 1600.0;
	// This lies in room (3, -2), off its middle on both axes. The negative Y tells rounding down
	// from rounding towards zero: -900 / 800 must give room -2, not -1.
	const FVector Start(Origin.X + 3.0 * 800.0 + 100.0, Origin.Y - 2.0 * 800.0 + 700.0, 40.0);
	Generator->UpdateWaterSurface(SpawnPawnAt(Start), true);
	EXPECT_NEAR(Plane()->GetComponentScale().X, HalfSize / PlaneExtentX(), 1e-6);
	const FVector Centre = Plane()->GetComponentLocation();
	// The centre is the middle of the pawn's room counted from the generator: 120 + 2800 = 2920,
	// though the pawn stands at 2620.
	EXPECT_DOUBLE_EQ(Centre.X, Origin.X + 3.5 * 800.0);
	EXPECT_DOUBLE_EQ(Centre.Y, Origin.Y - 1.5 * 800.0);
	// Pool water does not bob.
	EXPECT_NEAR(Centre.Z, RestHeight(), 1e-4);
	// The Poolrooms use weaker effects than open water, which gets 0.25 here and 0.18 for the
	// ripples.
	EXPECT_NEAR(Scalar(TEXT("CausticIntensity")), 0.18f, 1e-6f);
	EXPECT_NEAR(Scalar(TEXT("RippleOpacity")), 0.12f, 1e-6f);

	const struct
	{
		double OffsetX;
		// Offsets of 5590 either way stay inside the slack and 5610 leaves it. The moving step
		// comes last because the offsets are measured from Centre, which must still be the plane's
		// position.
		bool bMoves;
	} Steps[] = {{Slack - 10.0, false}, {-(Slack - 10.0), false}, {Slack + 10.0, true}};
	for (const auto& Step : Steps)
	{
		const FVector Before = Plane()->GetComponentLocation();
		const FVector Pawn(Centre.X + Step.OffsetX, Centre.Y, 40.0);
		Generator->UpdateWaterSurface(SpawnPawnAt(Pawn), true);
		const FVector After = Plane()->GetComponentLocation();
		if (!Step.bMoves)
		{
			EXPECT_TRUE(After.Equals(Before, 1e-6)) << Step.OffsetX;
			continue;
		}
		const double Rooms = (After.X - Before.X) / 800.0;
		EXPECT_NEAR(Rooms, FMath::RoundToDouble(Rooms), 1e-9);
		// The pawn at 2920 + 5610 = 8530 is in room 10, whose middle is 120 + 10.5 * 800 = 8520.
		// The water has thus jumped 5600 units, exactly 7 rooms.
		EXPECT_DOUBLE_EQ(After.X, Origin.X + (FMath::FloorToDouble((Pawn.X - Origin.X) / 800.0) + 0.5) * 800.0);
		EXPECT_DOUBLE_EQ(After.Y, Before.Y);
	}

	// Drawn distant rooms widen the pool water to at least 34 rooms.
	Theme->bEnableDistantIndoorShell = true;
	Generator->UpdateWaterSurface(SpawnPawnAt(Start), true);
	EXPECT_NEAR(Plane()->GetComponentScale().X, 35.0 * 800.0 / PlaneExtentX(), 1e-6);
}

// Each pool surface takes its phase from its room's grid position, so neighbouring pools differ:
// by 0.61 along X and by 0.47 along Y.
TEST_F(LevelGeneratorWaterTest, PoolSurfacesOfThePlayersLayerRockOutOfStep)
{
	ApplyAt(2.5);
	const auto AddPoolRoom = [this](int32 X, int32 Y, int32 Layer)
	{
		UStaticMeshComponent* Surface = NewObject<UStaticMeshComponent>(Generator);
		Surface->SetupAttachment(Generator->GetRootComponent());
		Surface->RegisterComponent();
		// X and Y must survive the update, and -5 lies so far below the water's height that a
		// surface that was moved cannot be mistaken for one left alone.
		Surface->SetWorldLocation(FVector(10.0 * X, 20.0 * Y, -5.0));
		// The tag marks the pool surface among a room's meshes; the floor below goes into the same
		// list without it.
		Surface->ComponentTags.Add(FName(TEXT("PoolWaterSurface")));
		UStaticMeshComponent* Floor = NewObject<UStaticMeshComponent>(Generator);
		Floor->SetupAttachment(Generator->GetRootComponent());
		Floor->RegisterComponent();
		// The key includes the layer, so two rooms in the same grid cell can both be loaded. The
		// reference points into the map and is used up before the next room is added.
		FRoomData& Room = Generator->LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(X, Y, Layer));
		Room.GridX = X;
		Room.GridY = Y;
		Room.LayerIndex = Layer;
		Room.MeshComponents = {Surface, Floor};
		return Surface;
	};
	UStaticMeshComponent* Near = AddPoolRoom(3, -2, 0);
	UStaticMeshComponent* OtherLayer = AddPoolRoom(3, -2, 4);
	Generator->UpdateWaterSurface(SpawnPawnAt(FVector::ZeroVector), false);
	// For room (3, -2) at 2.5 seconds the phase is 1.83 + 4.75 - 0.94 = 5.64, which puts the
	// surface about 0.54 below the rest height.
	const double A = 0.61 * 3.0 + 1.9 * 2.5 + 0.47 * -2.0;
	EXPECT_DOUBLE_EQ(Near->GetComponentLocation().X, 30.0);
	EXPECT_DOUBLE_EQ(Near->GetComponentLocation().Y, -40.0);
	EXPECT_NEAR(Near->GetComponentLocation().Z, 0.9 * FMath::Sin(A) + RestHeight(), 1e-4);
	const FRotator Tilt = Near->GetComponentRotation();
	// Pitch and roll swing by at most 0.05 degrees, each with its own factor on the phase, so they
	// do not move together.
	EXPECT_NEAR(Tilt.Pitch, 0.05 * FMath::Sin(0.73 * A), 1e-5);
	EXPECT_NEAR(Tilt.Roll, 0.05 * FMath::Cos(0.67 * A), 1e-5);
	// The same cell on layer 4 keeps its starting height, since the update rocks the player's
	// layer alone.
	EXPECT_DOUBLE_EQ(OtherLayer->GetComponentLocation().Z, -5.0);

	// The Poolrooms' pools lie still.
	Near->SetWorldLocation(FVector(30.0, -40.0, -5.0));
	Theme->LevelId = EOstrelLevelId::Poolrooms;
	Generator->UpdateWaterSurface(SpawnPawnAt(FVector::ZeroVector), false);
	EXPECT_DOUBLE_EQ(Near->GetComponentLocation().Z, -5.0);
}

TEST_F(LevelGeneratorWaterTest, ALevelWithoutWaterHidesThePlane)
{
	ApplyAt(1.0);
	// Taken before any update: a level without water must not even re-centre the plane, though the
	// pawn is 4000 away and a follower step is asked for.
	const FVector Before = Plane()->GetComponentLocation();
	Theme->bSpawnWater = false;
	Generator->UpdateWaterSurface(SpawnPawnAt(FVector(4000.0, 0.0, 0.0)), true);
	EXPECT_FALSE(Plane()->IsVisible());
	EXPECT_TRUE(Plane()->GetComponentLocation().Equals(Before, 1e-9));
	Theme->bSpawnWater = true;
	// The hidden plane is kept and shown again by the next update, without the theme being applied
	// a second time.
	Generator->UpdateWaterSurface(SpawnPawnAt(FVector(4000.0, 0.0, 0.0)), true);
	EXPECT_TRUE(Plane()->IsVisible());
}

// Adds a registered player to the water level. An ASSERT that fails in SetUp also keeps the test
// body from running, so the tests use Player and the component unchecked.
class LevelGeneratorWaterAmbienceTest : public LevelGeneratorWaterTest
{
protected:
	void SetUp() override
	{
		LevelGeneratorWaterTest::SetUp();
		// Has to be set before ApplyAt, because the ambience component is made while the theme is
		// applied.
		Theme->WaterAmbienceSound = TSoftObjectPtr<USoundBase>(NewObject<USoundWave>(GetTransientPackage()));
		ApplyAt(1.0);
		Player = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(0.0, 0.0, 200.0), FRotator::ZeroRotator);
		ASSERT_NE(Player, nullptr);
		Generator->RegisterPlayerPawn(Player);
		ASSERT_NE(Generator->FindPlayerThemeState(Player), nullptr);
		ASSERT_NE(Generator->WaterAmbienceComponent, nullptr);
	}

	UAudioComponent* Ambience() const { return Generator->WaterAmbienceComponent; }

	// The world owns the actor; this is only a reference for the length of one test.
	AOstrelPlayer* Player = nullptr;
};

TEST_F(LevelGeneratorWaterAmbienceTest, TheVolumeFollowsTheLevelAndThePlayersMovementInWater)
{
	const struct
	{
		const char* Name;
		float Volume;
		bool bRequiresMovement;
		bool bWading;
		bool bSwimming;
		// Wading or swimming is not enough when movement is required: a speed of 10 stays silent
		// and 20 is heard, so the threshold lies between them.
		double Speed;
		float Expected;
	} Cases[] = {
		{"plays at the theme's volume", 0.7f, false, false, false, 0.0, 0.7f},
		{"loud values are capped at 2", 5.0f, false, false, false, 0.0, 2.0f},
		{"negative values are silent", -1.0f, false, false, false, 0.0, 0.0f},
		{"not a number is silent", std::numeric_limits<float>::quiet_NaN(), false, false, false, 0.0, 0.0f},
		{"wading and moving", 0.7f, true, true, false, 20.0, 0.7f},
		{"swimming and moving", 0.7f, true, false, true, 20.0, 0.7f},
		{"wading too slowly", 0.7f, true, true, false, 10.0, 0.0f},
		{"moving on dry floor", 0.7f, true, false, false, 300.0, 0.0f},
	};
	for (const auto& Case : Cases)
	{
		// Each case starts from the volume the last one left. The full-second step removes that
		// dependence, and the case after the not-a-number one also shows that no such value has
		// stuck in the component.
		Theme->WaterAmbienceVolume = Case.Volume;
		Theme->bWaterAmbienceRequiresMovement = Case.bRequiresMovement;
		Player->bIsWading = Case.bWading;
		Player->bIsSwimming = Case.bSwimming;
		Player->GetCharacterMovement()->Velocity = FVector(Case.Speed, 0.0, 0.0);
		// A second's step reaches the target at once.
		Generator->UpdateWaterAmbience(Player, 1.0f);
		EXPECT_FLOAT_EQ(Ambience()->VolumeMultiplier, Case.Expected) << Case.Name;
	}

	// Another level's ambience, or no player, silences it.
	Theme->WaterAmbienceVolume = 0.7f;
	Theme->bWaterAmbienceRequiresMovement = false;
	// The ambience is tied to the theme it was started for; once that no longer matches the
	// player's theme, the target volume is 0.
	Generator->WaterAmbienceTheme = nullptr;
	Generator->UpdateWaterAmbience(Player, 1.0f);
	EXPECT_FLOAT_EQ(Ambience()->VolumeMultiplier, 0.0f);
	Generator->WaterAmbienceTheme = Theme;
	// With the theme restored, only the missing player keeps the volume at 0; with the player it
	// would rise to 0.7.
	Generator->UpdateWaterAmbience(nullptr, 1.0f);
	EXPECT_FLOAT_EQ(Ambience()->VolumeMultiplier, 0.0f);
}

TEST_F(LevelGeneratorWaterAmbienceTest, TheVolumeEasesAndAStoppedAmbienceStartsWhenItBecomesAudible)
{
	Theme->WaterAmbienceVolume = 1.0f;
	Theme->bWaterAmbienceRequiresMovement = false;
	Ambience()->Stop();
	Ambience()->SetVolumeMultiplier(0.2f);
	Generator->UpdateWaterAmbience(Player, 0.1f);
	// A tenth of a second closes half of the gap to the target: from 0.2 towards 1.0 that gives
	// 0.6.
	EXPECT_NEAR(Ambience()->VolumeMultiplier, 0.2f + 0.5f * 0.8f, 1e-6f);
	EXPECT_TRUE(Ambience()->IsPlaying());
	// Fading out, a remainder below a thousandth becomes silence; a silent target does not start it.
	Theme->WaterAmbienceVolume = 0.0f;
	Ambience()->Stop();
	// Half of 0.0015 is 0.00075, which is under a thousandth and must therefore end as exactly 0.
	Ambience()->SetVolumeMultiplier(0.0015f);
	Generator->UpdateWaterAmbience(Player, 0.1f);
	EXPECT_FLOAT_EQ(Ambience()->VolumeMultiplier, 0.0f);
	EXPECT_FALSE(Ambience()->IsPlaying());
}

class LevelGeneratorMistTest : public LevelGeneratorWaterTest
{
protected:
	void SetUp() override
	{
		LevelGeneratorWaterTest::SetUp();
		Theme->bSpawnMistParticles = true;
		Theme->MistSpawnRadius = 1000.0f;
		Theme->MistHeightOffset = -40.0f;
		// Set directly, because the mist tests hand over their own emitters and never apply the
		// theme.
		Generator->CurrentLevelZOffset = 1000.0f;
		// Four is the largest number any quality setting asks for, so no case runs short of
		// emitters.
		for (int32 Index = 0; Index < 4; ++Index)
		{
			UNiagaraComponent* Emitter = NewObject<UNiagaraComponent>(Generator);
			Emitter->SetupAttachment(Generator->GetRootComponent());
			Emitter->RegisterComponent();
			// All start active, so a low quality has to switch the surplus off rather than merely
			// leave it alone.
			Emitter->Activate();
			Generator->MistParticleComponents.Add(Emitter);
		}
	}

	// Counts the active emitters and also checks that each one's visibility agrees with its
	// activity, so a hidden emitter cannot go on running unnoticed.
	int32 CountPlaced() const
	{
		int32 Count = 0;
		for (const UNiagaraComponent* Emitter : Generator->MistParticleComponents)
		{
			EXPECT_EQ(Emitter->IsVisible(), Emitter->IsActive());
			Count += Emitter->IsActive() ? 1 : 0;
		}
		return Count;
	}
};

TEST_F(LevelGeneratorMistTest, TheAtmosphereQualityDecidesHowManyEmittersRingThePawn)
{
	// Supplies game settings for this test only; the quality is changed through it between
	// updates.
	FScopedOstrelSettings Settings;
	ASSERT_NE(Settings.Settings, nullptr);
	const APawn* Pawn = SpawnPawnAt(FVector(500.0, 700.0, 90.0));
	const struct
	{
		int32 Quality;
		int32 Expected;
	} Cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {-3, 1}, {9, 4}};
	for (const auto& Case : Cases)
	{
		Settings.Settings->AtmosphereQuality = Case.Quality;
		Generator->UpdateMistParticles(Pawn);
		ASSERT_EQ(CountPlaced(), Case.Expected) << Case.Quality;
		for (int32 Index = 0; Index < Case.Expected; ++Index)
		{
			// The emitters in use share the circle evenly at half of MistSpawnRadius. With four,
			// the second sits at 90 degrees, (500, 1200), and at height 90 - 40 = 50.
			const double Angle = 2.0 * UE_DOUBLE_PI * Index / Case.Expected;
			const FVector Expected(500.0 + 500.0 * FMath::Cos(Angle), 700.0 + 500.0 * FMath::Sin(Angle), 50.0);
			EXPECT_TRUE(Generator->MistParticleComponents[Index]->GetComponentLocation().Equals(Expected, 1e-6)) << Case.Quality << " " << Index;
		}
	}
}

TEST_F(LevelGeneratorMistTest, MistOverWaterHangsAboveTheSurfaceAndABlackoutOrAThemeWithoutMistClearsIt)
{
	const APawn* Pawn = SpawnPawnAt(FVector(0.0, 0.0, 90.0));
	// Without the game's settings the quality is 1.
	const struct
	{
		bool bSurfaceMist;
		bool bWater;
		EOstrelLevelArchetype Archetype;
		float Offset;
		// Surface mist needs either spawned water or the Poolrooms archetype, and its offset is
		// held within 0 and 200: 500 gives 200 and -10 gives 0. Otherwise the height is the pawn's
		// plus MistHeightOffset, 90 - 40 = 50.
		double Height;
	} Cases[] = {
		{true, true, EOstrelLevelArchetype::Maze, 25.0f, 25.0 + 30.0 + 1000.0 + 75.0},
		{true, true, EOstrelLevelArchetype::Maze, 500.0f, 200.0 + 30.0 + 1000.0 + 75.0},
		{true, false, EOstrelLevelArchetype::Poolrooms, -10.0f, 0.0 + 30.0 + 1000.0 + 75.0},
		{true, false, EOstrelLevelArchetype::Maze, 25.0f, 90.0 - 40.0},
		{false, true, EOstrelLevelArchetype::Maze, 25.0f, 90.0 - 40.0},
	};
	for (const auto& Case : Cases)
	{
		Theme->bWaterSurfaceMist = Case.bSurfaceMist;
		Theme->bSpawnWater = Case.bWater;
		Theme->LevelArchetype = Case.Archetype;
		Theme->WaterSurfaceMistHeightOffset = Case.Offset;
		Generator->UpdateMistParticles(Pawn);
		ASSERT_EQ(CountPlaced(), 2);
		EXPECT_NEAR(Generator->MistParticleComponents[1]->GetComponentLocation().Z, Case.Height, 1e-6) << Case.Offset;
	}
	FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Theme);
	ASSERT_NE(Layer, nullptr);
	// The blackout is read from the theme's layer at each update, so clearing the flag brings both
	// emitters back.
	Layer->bInBlackout = true;
	Generator->UpdateMistParticles(Pawn);
	EXPECT_EQ(CountPlaced(), 0);
	Layer->bInBlackout = false;
	Generator->UpdateMistParticles(Pawn);
	EXPECT_EQ(CountPlaced(), 2);
	Theme->bSpawnMistParticles = false;
	Generator->UpdateMistParticles(Pawn);
	EXPECT_EQ(CountPlaced(), 0);
}

TEST_F(LevelGeneratorWaterTest, ADedicatedServerLeavesWaterSoundAndMistAlone)
{
	Theme->WaterAmbienceSound = TSoftObjectPtr<USoundBase>(NewObject<USoundWave>(GetTransientPackage()));
	Theme->bSpawnMistParticles = true;
	ApplyAt(3.0);
	ASSERT_NE(Plane(), nullptr);
	ASSERT_NE(Generator->WaterAmbienceComponent, nullptr);
	UNiagaraComponent* Emitter = NewObject<UNiagaraComponent>(Generator);
	Emitter->SetupAttachment(Generator->GetRootComponent());
	Emitter->RegisterComponent();
	Generator->MistParticleComponents.Add(Emitter);
	const FTransform Before = Plane()->GetComponentTransform();
	const float Volume = Generator->WaterAmbienceComponent->VolumeMultiplier;
	const FVector EmitterBefore = Emitter->GetComponentLocation();
	// Switched only now, so that the plane, the sound and the emitter already exist and any change
	// to them can be seen.
	World->SetNetMode(NM_DedicatedServer);
	const APawn* Pawn = SpawnPawnAt(FVector(7000.0, 3000.0, 90.0));
	Generator->UpdateWaterSurface(Pawn, true);
	Generator->UpdateWaterAmbience(Pawn, 1.0f);
	Generator->UpdateMistParticles(Pawn);
	EXPECT_TRUE(Plane()->GetComponentTransform().Equals(Before, 1e-9));
	EXPECT_FLOAT_EQ(Generator->WaterAmbienceComponent->VolumeMultiplier, Volume);
	EXPECT_TRUE(Emitter->GetComponentLocation().Equals(EmitterBefore, 1e-9));
	// A client's update at this clock would have set the wave time to 0.4 * 3 = 1.2.
	EXPECT_FLOAT_EQ(Generator->WaterWaveTime, 0.0f);
}

TEST_F(LevelGeneratorWaterTest, TheFrameFollowsThePawnAfterHalfAMetreOrTheFollowerInterval)
{
	FScopedOstrelSettings Settings;
	Generator->RenderRadius = 3;
	Generator->VisualFollowerUpdateInterval = 0.5f;
	// Unlike the other tests this one runs the generator's real start and its Tick, since the
	// cadence under test belongs to the frame and not to UpdateWaterSurface.
	StartPlay();
	ASSERT_TRUE(Generator->IsGeneratorInitialized());
	ASSERT_NE(Plane(), nullptr);
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	const FVector Start = Generator->GetCellWorldLocation(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY()) +
						  FVector(400.0, 400.0, 90.0);
	APawn* Pawn = SpawnPawnAt(Start);
	// Tick takes no pawn, so the test's pawn is made a possessed and registered player pawn first.
	Controller->Possess(Pawn);
	Generator->RegisterPlayerPawn(Pawn);
	// The first frame follows at once and sets the position from which the steps below are
	// measured.
	Generator->Tick(0.01f);
	EXPECT_DOUBLE_EQ(Plane()->GetComponentLocation().X, Start.X);
	const struct
	{
		// Distance adds up from the last followed position, not from the last frame: 30, then 45,
		// then 55 exceeds 50. After a follow both distance and time start again, so the last step
		// of 10 does nothing.
		double Step;
		float Delta;
		bool bFollows;
	} Frames[] = {
		{30.0, 0.01f, false}, // under half a metre
		{15.0, 0.01f, false}, // 45 cm in all
		{10.0, 0.01f, true},  // 55 cm
		{10.0, 0.6f, true},   // the interval ran out
		{10.0, 0.01f, false},
	};
	double X = Start.X;
	double Followed = Start.X;
	for (const auto& Frame : Frames)
	{
		X += Frame.Step;
		Pawn->SetActorLocation(FVector(X, Start.Y, Start.Z));
		Generator->Tick(Frame.Delta);
		// Between follows the plane must stay exactly at the last followed X, not drift part of
		// the way.
		Followed = Frame.bFollows ? X : Followed;
		EXPECT_DOUBLE_EQ(Plane()->GetComponentLocation().X, Followed) << X;
	}
}
} // namespace
