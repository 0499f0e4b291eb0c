// The survivor's movement: stances, the game's move flags, the arrival fence on moves and answers, water states
// and the movement base.

#include "Engine/Assets/SoundWave.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

#include <cmath>
#include <limits>

namespace
{
// Puts a spawned survivor and its movement component through stances, packed move flags, arrival
// fences, water and base selection, and compares the outcome with fixed numbers. SetUp takes the
// component from the pawn the base fixture made. EnterLevel commits a placement, which gives the
// component the fence that moves and answers are matched against. Stance requests are wishes that
// a later movement update carries out, so Frames runs between a key and the check of its capsule.
// The water tests derive from this fixture and add a surface to the same level theme.
class OstrelCharacterMovementTest : public FOstrelPlayerTest
{
public:
	void SetUp() override
	{
		// The base fixture comes first, because the pawn has to exist before its movement
		// component can be read.
		FOstrelPlayerTest::SetUp();
		Movement = Pawn->GetOstrelMovement();
		// A fatal failure inside SetUp makes the test framework skip the test body, so no test
		// goes on to use a null Movement.
		ASSERT_NE(Movement, nullptr) << "the survivor moves with the game's own component";
	}

	// Gives the pawn a level and commits its placement there, as the server does.
	UOstrelLevelTheme* EnterLevel()
	{
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelName = FText::FromString(TEXT("Level 0"));
		Theme->ThreatClass = 0;
		Generator->CurrentTheme = Theme;
		// A server places players only once its world seed is known.
		Generator->bWorldSeedReady = true;
		// Theme and seed are in place before this call. Afterwards the component reports a set
		// arrival fence with revision 1, which the fence tests build on.
		Generator->UpdatePlayerThemeState(Pawn, Theme, Pawn->GetActorLocation());
		return Theme;
	}

	// Runs whole world frames. ToggleCrouch and ToggleProne record a request, and the capsule
	// changes in a movement update, so reading it straight after a toggle would still give the old
	// size.
	void Frames(int32 Count)
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Tick();
		}
	}

	float HalfHeight() const { return Pawn->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(); }
	// The actor's location is the capsule's centre, so the feet lie one half height below it.
	// Going from 96 to 65 has to lower the centre by 31 for this value to stay the same.
	double Feet() const { return Pawn->GetActorLocation().Z - Pawn->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(); }

	// A slab whose underside is at the given height over the pawn.
	AActor* AddRoof(double UndersideZ)
	{
		AActor* Roof = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		UBoxComponent* Box = NewObject<UBoxComponent>(Roof);
		Box->SetBoxExtent(FVector(300.0, 300.0, 10.0));
		Roof->SetRootComponent(Box);
		// The box extent is half the thickness, so the centre sits 10 above the underside: a roof
		// asked for at 100 spans 100 to 120.
		Box->SetWorldLocation(FVector(0.0, 0.0, UndersideZ + 10.0));
		// The blocking profile is chosen before registration, so the collision body is created
		// with it.
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
		return Roof;
	}

	// Borrowed from the pawn and fetched again in SetUp; the fixture does not own it.
	UOstrelCharacterMovement* Movement = nullptr;
};

TEST_F(OstrelCharacterMovementTest, StancesSizeTheCapsuleAndKeepTheFeetDown)
{
	// A few frames let the pawn come to rest, so the baseline is its settled height and not its
	// spawn height.
	Frames(5);
	const double StandingFeet = Feet();
	EXPECT_FLOAT_EQ(HalfHeight(), 96.0f);
	Pawn->ToggleCrouch();
	Frames(2);
	EXPECT_FLOAT_EQ(HalfHeight(), 65.0f);
	EXPECT_NEAR(Feet(), StandingFeet, 0.5);
	EXPECT_FALSE(Pawn->bIsProne);
	// From a crouch the prone key goes further down without standing up in between.
	Pawn->ToggleProne();
	Frames(2);
	EXPECT_FLOAT_EQ(HalfHeight(), 34.0f);
	// Radius and half height are both 34, so the prone capsule is a sphere 68 tall. A capsule's
	// half height cannot be less than its radius, which makes this the lowest stance at this
	// radius.
	EXPECT_FLOAT_EQ(Pawn->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 34.0f);
	EXPECT_NEAR(Feet(), StandingFeet, 0.5);
	EXPECT_TRUE(Pawn->bIsProne);
	// Prone also swaps the movement limits: the step height falls from 45 to 18 and the crouched
	// speed cap becomes 65. Leaving prone has to bring the step height back, which is checked
	// after the crouch below.
	EXPECT_FLOAT_EQ(Movement->MaxStepHeight, 18.0f);
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeedCrouched, 65.0f);
	// The offset counts from the capsule's centre, so the eye is 34 + 14 = 48 above the feet when
	// prone, 65 + 40 = 105 crouched and 96 + 66 = 162 standing.
	EXPECT_EQ(Pawn->GetStanceCameraOffset().Z, 14.0);
	// Prone, the crouch key crouches rather than standing up.
	Pawn->ToggleCrouch();
	Frames(2);
	EXPECT_FLOAT_EQ(HalfHeight(), 65.0f);
	EXPECT_EQ(Pawn->GetStanceCameraOffset().Z, 40.0);
	EXPECT_FLOAT_EQ(Movement->MaxStepHeight, 45.0f);
	Pawn->ToggleCrouch();
	Frames(2);
	EXPECT_FLOAT_EQ(HalfHeight(), 96.0f);
	EXPECT_NEAR(Feet(), StandingFeet, 0.5);
	EXPECT_EQ(Pawn->GetStanceCameraOffset(), FVector(18.0, 0.0, 66.0));
}

TEST_F(OstrelCharacterMovementTest, ARoofKeepsAPronePawnDownWhileItsWishWaits)
{
	Frames(5);
	Pawn->ToggleProne();
	Frames(2);
	ASSERT_TRUE(Pawn->bIsProne);
	// Room for the prone capsule (its top near 70) but not the crouched one (near 132).
	AActor* Roof = AddRoof(100.0);
	Pawn->ToggleCrouch();
	// Without the roof two frames are enough for a stance change, so after three the unchanged
	// capsule shows a refusal and not a delay.
	Frames(3);
	EXPECT_FLOAT_EQ(HalfHeight(), 34.0f);
	EXPECT_TRUE(Pawn->bIsProne) << "the flag follows the real capsule";
	EXPECT_TRUE(Movement->bWantsToCrouch) << "the wish stays pending";
	// No key is pressed after this. The crouch that follows comes from the wish that stayed
	// pending under the roof.
	Roof->Destroy();
	Frames(2);
	EXPECT_FLOAT_EQ(HalfHeight(), 65.0f);
	EXPECT_FALSE(Pawn->bIsProne);
}

TEST_F(OstrelCharacterMovementTest, CancellingTheActionsDropsAHeldStanceRequest)
{
	Frames(5);
	// No frame runs between this request and its cancellation, so the capsule is still the
	// standing one when the wish is dropped.
	Pawn->ToggleProne();
	Pawn->bIsSprinting = true;
	Pawn->CancelMovementActions();
	EXPECT_FALSE(Movement->bWantsToProne);
	EXPECT_FALSE(Movement->bWantsToCrouch);
	EXPECT_FALSE(Pawn->bIsSprinting);
	Frames(2);
	EXPECT_FLOAT_EQ(HalfHeight(), 96.0f) << "the dropped request is not carried out later";
}

TEST_F(OstrelCharacterMovementTest, StanceFromTheCapsule)
{
	struct FCase
	{
		float Radius;
		float HalfHeight;
		bool bCrouched;
		bool bValid;
		uint8 Stance;
	};
	// A capsule names a stance when radius, height and crouched flag agree: radius 34 with 96
	// uncrouched is 0, 65 crouched is 1, 34 crouched is 2. Prone counts as crouched too. A height
	// of 50, a wrong flag or a radius of 40 is refused.
	const FCase Cases[] = {
		{34.0f, 96.0f, false, true, 0},
		{34.0f, 65.0f, true, true, 1},
		{34.0f, 34.0f, true, true, 2},
		{34.0f, 50.0f, true, false, 0},
		{34.0f, 96.0f, true, false, 0},
		{34.0f, 65.0f, false, false, 0},
		{40.0f, 96.0f, false, false, 0},
	};
	for (const FCase& Case : Cases)
	{
		Pawn->GetCapsuleComponent()->SetCapsuleSize(Case.Radius, Case.HalfHeight);
		Pawn->bIsCrouched = Case.bCrouched;
		// 99 is no stance, so an output that was left unwritten cannot pass for stance 0. For
		// refused capsules the output is not looked at.
		uint8 Stance = 99;
		EXPECT_EQ(Movement->GetStanceFromCapsule(Stance), Case.bValid) << Case.HalfHeight;
		if (Case.bValid)
		{
			EXPECT_EQ(Stance, Case.Stance);
		}
	}
}

TEST_F(OstrelCharacterMovementTest, TheSixteenFlagCombinationsSurviveCompressionAndReplay)
{
	FNetworkPredictionData_Client_OstrelCharacter ClientData(*Movement);
	// These four bits just number the combinations; the bits on the wire are the FLAG_ constants.
	// Bits = 10, for example, means diving and prone without crouch or swim-up.
	for (uint8 Bits = 0; Bits < 16; ++Bits)
	{
		const bool bCrouch = (Bits & 1) != 0;
		const bool bDive = (Bits & 2) != 0;
		const bool bSwimUp = (Bits & 4) != 0;
		const bool bProne = (Bits & 8) != 0;
		Movement->bWantsToCrouch = bCrouch;
		Movement->bWantsToProne = bProne;
		Pawn->bIsDiving = bDive;
		Pawn->bSwimUpHeld = bSwimUp;
		FSavedMove_OstrelCharacter Saved;
		// SetMoveFor copies the current wishes and pawn flags into the saved move, so they have to
		// be set before it. Later changes to the pawn do not alter the saved values.
		Saved.SetMoveFor(Pawn, 1.0f / 60.0f, FVector::ZeroVector, ClientData);
		const uint8 Flags = Saved.GetCompressedFlags();
		EXPECT_EQ((Flags & UOstrelCharacterMovement::FLAG_Diving) != 0, bDive);
		EXPECT_EQ((Flags & UOstrelCharacterMovement::FLAG_SwimUp) != 0, bSwimUp);
		EXPECT_EQ((Flags & UOstrelCharacterMovement::FLAG_WantsProne) != 0, bProne);

		// Decoded on the server.
		Movement->bWantsToCrouch = !bCrouch;
		Movement->bWantsToProne = !bProne;
		Pawn->bIsDiving = !bDive;
		Pawn->bSwimUpHeld = !bSwimUp;
		// The four values were inverted first, so a flag the decoder left unwritten would show as
		// a mismatch. The input gate must be open here, since a closed one clears the crouch,
		// prone and dive requests.
		Movement->UpdateFromCompressedFlags(Flags);
		EXPECT_EQ(Movement->bWantsToCrouch, bCrouch) << int(Bits);
		EXPECT_EQ(Movement->bWantsToProne, bProne) << int(Bits);
		EXPECT_EQ(Pawn->bIsDiving, bDive) << int(Bits);
		EXPECT_EQ(Pawn->bSwimUpHeld, bSwimUp) << int(Bits);

		// Put back for a replay.
		Movement->bWantsToProne = !bProne;
		Pawn->bIsDiving = !bDive;
		Pawn->bSwimUpHeld = !bSwimUp;
		// A replay starts from the saved move and not from the packed flags. The three game flags
		// were inverted again, so PrepMoveFor has to restore them from its own copy.
		Saved.PrepMoveFor(Pawn);
		EXPECT_EQ(Movement->bWantsToProne, bProne) << int(Bits);
		EXPECT_EQ(Pawn->bIsDiving, bDive) << int(Bits);
		EXPECT_EQ(Pawn->bSwimUpHeld, bSwimUp) << int(Bits);
	}
}

TEST_F(OstrelCharacterMovementTest, WithTheGateClosedAProneFlagLeavesThePawnStanding)
{
	// Disabled movement is one of the causes that close the input gate, and the decoder consults
	// that gate before it takes over requests.
	Movement->DisableMovement();
	ASSERT_FALSE(Pawn->CanAcceptGameplayInput());
	Movement->UpdateFromCompressedFlags(UOstrelCharacterMovement::FLAG_WantsProne | FSavedMove_Character::FLAG_WantsToCrouch |
		UOstrelCharacterMovement::FLAG_Diving);
	EXPECT_FALSE(Movement->bWantsToProne);
	EXPECT_FALSE(Movement->bWantsToCrouch);
	EXPECT_FALSE(Pawn->bIsDiving);
}

TEST_F(OstrelCharacterMovementTest, OnlyMovesOfTheCurrentArrivalMoveTheServerPawn)
{
	EnterLevel();
	const FOstrelArrivalFence Current = Movement->GetCurrentArrivalFence();
	ASSERT_TRUE(Current.IsSet()) << "the placement was committed";
	EXPECT_EQ(Current.ArrivalRevision, 1u);

	// The component's own container holds the game's record type, which makes this downcast valid.
	// The same record is refilled for each send, so Send sets the fields it relies on anew.
	FOstrelCharacterNetworkMoveData* Record = static_cast<FOstrelCharacterNetworkMoveData*>(Movement->GetNetworkMoveDataContainer().GetNewMoveData());
	float TimeStamp = 0.0f;
	auto Send = [&](const FOstrelArrivalFence& Fence) {
		// The engine drops a move whose time stamp does not advance. Raising it on each send, with
		// the world ticking the same 0.1 s, leaves the fence as the reason for a refusal.
		TimeStamp += 0.1f;
		World->Tick(LEVELTICK_All, 0.1f);
		Record->NetworkMoveType = ENetworkMoveType::NewMove;
		Record->TimeStamp = TimeStamp;
		Record->Acceleration = FVector(2048.0, 0.0, 0.0);
		Record->Location = Pawn->GetActorLocation();
		Record->MovementMode = MOVE_Walking;
		Record->ArrivalFence = Fence;
		// Taken after the world tick, so the returned distance comes from the move itself and not
		// from that tick.
		const FVector Before = Pawn->GetActorLocation();
		Movement->ServerMove_PerformMovement(*Record);
		return Pawn->GetActorLocation().X - Before.X;
	};
	FOstrelArrivalFence Stale = Current;
	// The current revision is 1, so the stale fence carries 0 with the right instance. The foreign
	// one has the right revision and a wrong instance, so both parts have to match.
	Stale.ArrivalRevision = Current.ArrivalRevision - 1;
	FOstrelArrivalFence Foreign = Current;
	Foreign.ArrivalInstance = FGuid::NewGuid();
	EXPECT_EQ(Send(FOstrelArrivalFence()), 0.0) << "no fence";
	EXPECT_EQ(Send(Stale), 0.0) << "one revision behind";
	EXPECT_EQ(Send(Foreign), 0.0) << "another world's instance";
	EXPECT_GT(Send(Current), 0.0);
	EXPECT_EQ(Movement->GetAcceptedArrivalFence(), Current);

	// A new placement fences off the old moves.
	Generator->BeginPlayerArrival(Pawn);
	EXPECT_EQ(Movement->GetAcceptedArrivalFence(), FOstrelArrivalFence()) << "the accepted fence is cleared";
	// This is the fence that was accepted a moment ago; beginning a new arrival is enough to make
	// its moves void.
	EXPECT_EQ(Send(Current), 0.0);
	// The fence is read again here because the new arrival changed it.
	EXPECT_GT(Send(Movement->GetCurrentArrivalFence()), 0.0);

	// Unpacked moves are never performed.
	const FVector Before = Pawn->GetActorLocation();
	// The time stamps go on beyond the last accepted move, so these calls are not turned away for
	// being old.
	Movement->ServerMove_Implementation(TimeStamp + 0.1f, FVector(2048.0, 0.0, 0.0), Before, 0, FRotator::ZeroRotator, nullptr, NAME_None, MOVE_Walking);
	Movement->ServerMoveDual_Implementation(TimeStamp + 0.2f, FVector(2048.0, 0.0, 0.0), Before, 0, TimeStamp + 0.3f, FVector(2048.0, 0.0, 0.0),
		Before, 0, FRotator::ZeroRotator, nullptr, NAME_None, MOVE_Walking);
	Movement->ServerMoveOld_Implementation(TimeStamp + 0.4f, FVector(2048.0, 0.0, 0.0), 0);
	EXPECT_EQ(Pawn->GetActorLocation(), Before);
	EXPECT_TRUE(Movement->ShouldUsePackedMovementRPCs());
}

TEST_F(OstrelCharacterMovementTest, AnAnswerWithAnotherFenceIsIgnoredAndTheNextMatchingOneApplied)
{
	EnterLevel();
	// This has to be a reference to the component's own container, because the handler ignores a
	// response held elsewhere, as the second half shows.
	FOstrelCharacterMoveResponseDataContainer& Response = static_cast<FOstrelCharacterMoveResponseDataContainer&>(Movement->GetMoveResponseDataContainer());
	const FVector Start = Pawn->GetActorLocation();
	Response.ClientAdjustment = FCharacterMoveResponseData();
	Response.ClientAdjustment.TimeStamp = 1.0f;
	// An acknowledged move would need no correction. With false the response carries a new
	// location, 200 units away, which makes applying it visible.
	Response.ClientAdjustment.bAckGoodMove = false;
	Response.ClientAdjustment.NewLoc = Start + FVector(200.0, 0.0, 0.0);
	Response.ClientAdjustment.MovementMode = MOVE_Walking;
	Response.ArrivalFence = Movement->GetCurrentArrivalFence();
	// One revision ahead of the current arrival; everything else in the answer is valid.
	Response.ArrivalFence.ArrivalRevision += 1;
	Movement->ClientHandleMoveResponse(Response);
	EXPECT_EQ(Pawn->GetActorLocation(), Start);
	// A response outside the component's own container is not the game's.
	FOstrelCharacterMoveResponseDataContainer Other;
	Other.ClientAdjustment = Response.ClientAdjustment;
	Other.ArrivalFence = Movement->GetCurrentArrivalFence();
	Movement->ClientHandleMoveResponse(Other);
	EXPECT_EQ(Pawn->GetActorLocation(), Start);

	// The same correction that was ignored above now gets through, so a refused answer does not
	// block the next matching one.
	Response.ArrivalFence = Movement->GetCurrentArrivalFence();
	Movement->ClientHandleMoveResponse(Response);
	EXPECT_NEAR(Pawn->GetActorLocation().X, Start.X + 200.0, 0.01);
}

TEST_F(OstrelCharacterMovementTest, TheFenceCrossesTheWireInMovesAndAnswers)
{
	FOstrelArrivalFence Fence{FGuid::NewGuid(), 7};
	FOstrelCharacterNetworkMoveData Sent;
	Sent.ArrivalFence = Fence;
	Sent.TimeStamp = 0.5f;
	// The writer starts with no room and may grow, so the record's size need not be known.
	FBitWriter Writer(0, true);
	ASSERT_TRUE(Sent.Serialize(*Movement, Writer, nullptr, ENetworkMoveType::NewMove));
	// The length is passed in bits, because a packed record need not end on a whole byte.
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	FOstrelCharacterNetworkMoveData Received;
	ASSERT_TRUE(Received.Serialize(*Movement, Reader, nullptr, ENetworkMoveType::NewMove));
	EXPECT_EQ(Received.ArrivalFence, Fence);

	// A record cut short fails instead of yielding a fence.
	FBitReader Short(Writer.GetData(), Writer.GetNumBits() - 8);
	FOstrelCharacterNetworkMoveData Broken;
	// The last 8 bits are missing, so reading runs past the end and Serialize has to report
	// failure.
	EXPECT_FALSE(Broken.Serialize(*Movement, Short, nullptr, ENetworkMoveType::NewMove));
}

// Adds water to the level of the base fixture. StandAtDepth assumes a surface at 500, so a test
// that uses it has to call EnterWater with that height.
class OstrelWaterTest : public OstrelCharacterMovementTest
{
public:
	UOstrelLevelTheme* EnterWater(float WaterHeight)
	{
		UOstrelLevelTheme* Theme = EnterLevel();
		Theme->bSpawnWater = true;
		Theme->WaterHeight = WaterHeight;
		return Theme;
	}

	// Puts the feet this deep under a surface at 500.
	void StandAtDepth(double Depth)
	{
		const double HalfHeight = Pawn->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
		// At depth 80 with half height 96 the centre goes to 516 and the feet to 420. A negative
		// depth lifts the feet over the surface: -20.5 puts them at 520.5.
		Pawn->SetActorLocation(FVector(0.0, 0.0, 500.0 - Depth + HalfHeight));
	}
};

TEST_F(OstrelWaterTest, SwimmingStartsOnlyBeyondTheThreshold)
{
	EnterWater(500.0f);
	// Exactly 80 still counts as wading; swimming needs more, hence the step of 0.01 below.
	StandAtDepth(80.0);
	Pawn->UpdateSwimmingState();
	EXPECT_TRUE(Pawn->bInWaterLevel);
	EXPECT_FLOAT_EQ(Pawn->WaterSurfaceHeight, 500.0f);
	EXPECT_FALSE(Pawn->bIsSwimming);
	EXPECT_TRUE(Pawn->bIsWading);
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, Pawn->WadingSpeed);
	StandAtDepth(80.01);
	Pawn->UpdateSwimmingState();
	EXPECT_TRUE(Pawn->bIsSwimming);
	// Swimming runs on the engine's flying mode, so its speed and braking come from the flying
	// limits and not from the walking ones.
	EXPECT_EQ(Movement->MovementMode, MOVE_Flying);
	EXPECT_FLOAT_EQ(Movement->BrakingDecelerationFlying, 180.0f);
	EXPECT_FLOAT_EQ(Movement->MaxFlySpeed, Pawn->SwimSpeed);
	// Feet more than 20 above the surface leave falling.
	StandAtDepth(-20.5);
	Pawn->UpdateSwimmingState();
	EXPECT_FALSE(Pawn->bIsSwimming);
	EXPECT_EQ(Movement->MovementMode, MOVE_Falling);
}

TEST_F(OstrelWaterTest, SplashesKeepTheirGapAndNeverPlayOnADedicatedServer)
{
	// The gap is the sound's length held between 0.75 and 3 s. A start at 10.0 with 0.2 s opens
	// the gate again at 10.75, a 5 s sound from there holds it to 13.75, and the next one to 14.5.
	// The opening moment itself is accepted.
	EXPECT_TRUE(Pawn->TryBeginWaterSplash(10.0, 0.2f));
	EXPECT_FALSE(Pawn->TryBeginWaterSplash(10.7, 0.2f)) << "a short sound still holds off the next for 0.75 s";
	EXPECT_TRUE(Pawn->TryBeginWaterSplash(10.75, 5.0f));
	EXPECT_FALSE(Pawn->TryBeginWaterSplash(13.7, 0.2f)) << "at most 3 s";
	EXPECT_TRUE(Pawn->TryBeginWaterSplash(13.75, 0.2f));
	// A broken time or sound length is refused and leaves the gate as it was.
	EXPECT_FALSE(Pawn->TryBeginWaterSplash(std::nan(""), 0.2f));
	EXPECT_FALSE(Pawn->TryBeginWaterSplash(20.0, std::numeric_limits<float>::infinity()));
	EXPECT_FALSE(Pawn->TryBeginWaterSplash(14.0, 0.2f)) << "the last splash still holds the gate";
	EXPECT_TRUE(Pawn->TryBeginWaterSplash(14.5, 0.2f));

	UOstrelLevelTheme* Theme = EnterWater(500.0f);
	USoundWave* Splash = NewObject<USoundWave>(GetTransientPackage());
	Splash->Duration = 1.0f;
	Pawn->DeepWaterSplashSound = Splash;
	// The calls above left the gate at 15.25. Resetting it lets the sound checks start with an
	// open gate.
	Pawn->NextSplashTime = 0.0;
	EXPECT_TRUE(Pawn->PlayWaterSplash(false, 400.0f));
	EXPECT_FALSE(Pawn->PlayWaterSplash(false, 400.0f)) << "the first is still playing";
	Pawn->NextSplashTime = 0.0;
	// The gate was just reopened, so the refusal comes from the broken height, and the one below
	// from the dedicated server.
	EXPECT_FALSE(Pawn->PlayWaterSplash(false, std::nanf("")));
	World->SetNetMode(NM_DedicatedServer);
	EXPECT_FALSE(Pawn->PlayWaterSplash(false, 400.0f));
	// Refused splashes are not counted; one of the four calls so far went through.
	EXPECT_EQ(Pawn->NumWaterSplashes, 1);
	// Without water there is nothing to splash in.
	World->SetNetMode(NM_Standalone);
	Pawn->NextSplashTime = 0.0;
	// Net mode and gate are back to a state that allows a splash, which leaves the missing water
	// as the cause.
	Theme->bSpawnWater = false;
	EXPECT_FALSE(Pawn->PlayWaterSplash(false, 400.0f));
}

TEST_F(OstrelCharacterMovementTest, GeneratorGeometryIsNoMovementBase)
{
	UBoxComponent* Slab = NewObject<UBoxComponent>(Generator);
	Slab->SetBoxExtent(FVector(100.0, 100.0, 10.0));
	Slab->RegisterComponent();
	// A recognisable value, to show that a refused base leaves the floor result alone.
	Movement->CurrentFloor.FloorDist = 3.0f;
	Movement->SetBase(Slab);
	EXPECT_EQ(Pawn->GetMovementBase(), nullptr);
	EXPECT_FLOAT_EQ(Movement->CurrentFloor.FloorDist, 3.0f);
	// Slab and owner stay the same; becoming replicated is what turns the slab into an acceptable
	// base.
	Slab->SetIsReplicated(true);
	Movement->SetBase(Slab);
	EXPECT_EQ(Pawn->GetMovementBase(), Slab);
}

TEST_F(OstrelCharacterMovementTest, APronePlacementUnderALowRoofTakesItsStanceBeforeTheClearanceTest)
{
	// Underside at 90: only the prone capsule (68 tall) fits on the floor here.
	AddRoof(90.0);
	// With its centre at 36.5 the prone capsule reaches from 2.5 to 70.5, below the roof. A
	// crouched one is 130 tall and a standing one 192, so neither fits under 90.
	const FVector Point(0.0, 0.0, 36.5);
	EXPECT_FALSE(Movement->ServerPlaceWithStance(0, Point, FRotator::ZeroRotator)) << "standing does not fit";
	EXPECT_FALSE(Movement->ServerPlaceWithStance(1, Point, FRotator::ZeroRotator)) << "nor does crouching";
	EXPECT_FALSE(Movement->ServerPlaceWithStance(3, Point, FRotator::ZeroRotator)) << "no such stance";
	uint8 Stance = 99;
	ASSERT_TRUE(Movement->GetStanceFromCapsule(Stance));
	EXPECT_EQ(Stance, 0) << "a refused placement keeps the pawn's stance";

	// The capsule has to shrink to the prone size before the space is tested; tested with the
	// standing capsule, this point would be refused.
	ASSERT_TRUE(Movement->ServerPlaceWithStance(2, Point, FRotator(0.0, 90.0, 0.0)));
	EXPECT_NEAR(Pawn->GetActorLocation().Z, 36.5, 0.01);
	ASSERT_TRUE(Movement->GetStanceFromCapsule(Stance));
	EXPECT_EQ(Stance, 2);
	EXPECT_TRUE(Pawn->bIsProne);
	// Prone is held by both wishes together. If the placement set the capsule alone, the next
	// movement update would try to raise the pawn again.
	EXPECT_TRUE(Movement->bWantsToProne && Movement->bWantsToCrouch) << "the pawn stays down on its next move";
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeedCrouched, Pawn->ProneSpeed);
	Frames(3);
	EXPECT_FLOAT_EQ(HalfHeight(), 34.0f);
}
TEST_F(OstrelCharacterMovementTest, TheCameraBobsWhileWalkingAndNotWithoutStrength)
{
	UCameraComponent* Camera = Pawn->CameraComponent;
	Movement->Velocity = FVector(300.0, 0.0, 0.0);
	Pawn->UpdateCameraBob(0.1f);
	// The bob's phase advances by 8 per second, so 0.1 s gives 0.8. With amplitude 2 the eye is at
	// about 66 + 1.43.
	EXPECT_NEAR(Camera->GetRelativeLocation().Z, 66.0 + std::sin(0.8) * 2.0, 1e-4);
	Pawn->bIsCrouched = true;
	Pawn->GetCapsuleComponent()->SetCapsuleSize(34.0f, 65.0f);
	Pawn->UpdateCameraBob(0.1f);
	// The phase runs on to 1.6 across the stance change, while the swing is cut to 0.3 of its
	// size: about 40 + 0.60.
	EXPECT_NEAR(Camera->GetRelativeLocation().Z, 40.0 + std::sin(1.6) * 2.0 * 0.3, 1e-4);
	Settings->CameraBobStrength = 0.0f;
	Pawn->UpdateCameraBob(0.1f);
	EXPECT_EQ(Camera->GetRelativeLocation(), Pawn->GetStanceCameraOffset());
	Settings->CameraBobStrength = 1.0f;
	// Standing still it eases back, never above the crouched eye.
	Movement->Velocity = FVector::ZeroVector;
	// 50 lies between the crouched eye at 40 and the standing one at 66, so easing towards the
	// wrong stance would show.
	Camera->SetRelativeLocation(FVector(18.0, 0.0, 50.0));
	Pawn->UpdateCameraBob(1.0f);
	EXPECT_LE(Camera->GetRelativeLocation().Z, 40.0);
}
TEST_F(OstrelWaterTest, TheUnderwaterLookBlendsInUnderTheSurfaceAndOutAbove)
{
	UOstrelLevelTheme* Theme = EnterWater(500.0f);
	Theme->UnderwaterChromaticAberration = 1.5f;
	Theme->UnderwaterFogDistance = 800.0f;
	// The camera (66 over the capsule centre) under the surface.
	Pawn->SetActorLocation(FVector(0.0, 0.0, 300.0));
	// A reference, so the checks after later updates read the current values and not a copy.
	const FPostProcessSettings& PostProcess = Pawn->CameraComponent->PostProcessSettings;
	Pawn->UpdateUnderwaterPostProcess(0.05f);
	EXPECT_NEAR(Pawn->UnderwaterBlend, 0.4f, 1e-5f);
	// The fringe scales with the blend: 0.4 of the theme's 1.5 is 0.6.
	EXPECT_NEAR(PostProcess.SceneFringeIntensity, 0.6f, 1e-5f);
	// Another 10 s in steps of 0.05, long enough for the blend to reach exactly 1.
	for (int32 Frame = 0; Frame < 200; ++Frame)
	{
		Pawn->UpdateUnderwaterPostProcess(0.05f);
	}
	EXPECT_FLOAT_EQ(Pawn->UnderwaterBlend, 1.0f);
	EXPECT_TRUE(Pawn->bCameraSubmerged);
	EXPECT_FLOAT_EQ(PostProcess.DepthOfFieldFstop, 8.0f);
	EXPECT_FLOAT_EQ(PostProcess.VignetteIntensity, Theme->UnderwaterVignetteIntensity);
	EXPECT_TRUE(PostProcess.bOverride_ColorGain && PostProcess.bOverride_BloomIntensity);

	// The camera is now at 666, well over the surface at 500, so the blend runs out again.
	Pawn->SetActorLocation(FVector(0.0, 0.0, 600.0));
	for (int32 Frame = 0; Frame < 200; ++Frame)
	{
		Pawn->UpdateUnderwaterPostProcess(0.05f);
	}
	EXPECT_FALSE(Pawn->bCameraSubmerged);
	EXPECT_FALSE(Pawn->bUnderwaterEffectApplied);
	EXPECT_FALSE(PostProcess.bOverride_ColorGain || PostProcess.bOverride_DepthOfFieldFstop || PostProcess.bOverride_SceneFringeIntensity);
	// The vignette is checked by value: it returns to 0.8 and not to zero.
	EXPECT_FLOAT_EQ(PostProcess.VignetteIntensity, 0.8f);
}
} // namespace
