// Foundation check of the stance checkpoint: a prone pose captured from the capsule under a low ceiling survives its
// JSON form and is restored prone on a fresh standing survivor; standing placements that do not fit change nothing;
// a frozen survivor of a new life arrives standing at a door candidate; checkpoint objects that are ambiguous or
// try to choose collision sizes are refused.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Json/JsonObject.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
// A blocking box of the generator, registered.
UBoxComponent* AddGeneratorBox(AOstrelLevelGenerator& Generator, const TCHAR* Name, const FVector& Centre, const FVector& Extent, bool bWalkable)
{
	UBoxComponent* Box = NewObject<UBoxComponent>(&Generator, FName(Name));
	Box->SetupAttachment(Generator.GetRootComponent());
	Box->SetBoxExtent(Extent);
	Box->SetWorldLocation(Centre);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	if (bWalkable)
	{
		Box->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
	}
	Box->RegisterComponent();
	return Box;
}

// The checkpoint written to JSON and read back; false when the reading refuses it.
bool RoundTrip(const FOstrelStanceCheckpoint& Checkpoint, FOstrelStanceCheckpoint& OutParsed)
{
	OutParsed = FOstrelStanceCheckpoint();
	return FOstrelStanceCheckpoint::FromJson(Checkpoint.ToJson(), OutParsed);
}

double FeetAboveFloor(const AOstrelPlayer& Player)
{
	return Player.GetActorLocation().Z - Player.GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelStanceCheckpointTest, "Ostrel.Foundation.StanceCheckpoint", OstrelChecks::EditorCheckFlags)

bool FOstrelStanceCheckpointTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	if (!TestNotNull(TEXT("Checkpoint pose collision world"), World.Get()))
	{
		return false;
	}
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (!TestNotNull(TEXT("Server geometry fixture"), Generator))
	{
		return false;
	}
	// A floor whose top is at 0 and a ceiling whose underside is at 90 over the origin.
	AddGeneratorBox(*Generator, TEXT("CheckpointFloor"), FVector(0.0, 0.0, -20.0), FVector(4000.0, 4000.0, 20.0), true);
	AddGeneratorBox(*Generator, TEXT("CheckpointCeiling"), FVector(0.0, 0.0, 100.0), FVector(200.0, 200.0, 10.0), false);
	AOstrelPlayer* Previous = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(-800.0, 0.0, 98.0), FRotator::ZeroRotator);
	AOstrelPlayer* Fresh = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(800.0, 0.0, 98.0), FRotator::ZeroRotator);
	if (!TestNotNull(TEXT("Previous survivor"), Previous) || !TestNotNull(TEXT("Fresh login survivor"), Fresh))
	{
		return false;
	}
	UOstrelCharacterMovement* PreviousMovement = Cast<UOstrelCharacterMovement>(Previous->GetCharacterMovement());
	UOstrelCharacterMovement* FreshMovement = Cast<UOstrelCharacterMovement>(Fresh->GetCharacterMovement());
	if (!TestNotNull(TEXT("Previous movement"), PreviousMovement) || !TestNotNull(TEXT("Fresh login movement"), FreshMovement))
	{
		return false;
	}
	PreviousMovement->SetMovementMode(MOVE_Walking);
	FreshMovement->SetMovementMode(MOVE_Walking);
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("StanceCheckpointTheme"));
	Theme->LevelId = EOstrelLevelId::LevelFun;
	Theme->LevelArchetype = EOstrelLevelArchetype::PartyMaze;
	Theme->RoomSize = 1000.0f;

	// Capture a prone pose in the crawlspace from the capsule.
	TestTrue(TEXT("Authority can enter a verified prone crawlspace"),
		PreviousMovement->ServerPlaceWithStance(2, FVector(0.0, 0.0, 36.0), FRotator::ZeroRotator));
	FOstrelStanceCheckpoint Captured;
	Captured.WorldSeed = 777;
	Captured.X = Previous->GetActorLocation().X;
	Captured.Y = Previous->GetActorLocation().Y;
	Captured.Z = Previous->GetActorLocation().Z;
	Captured.Yaw = 27.0;
	Captured.RoomSize = 1000.0;
	TestTrue(TEXT("Capture derives applied stance, not input intent"), PreviousMovement->GetStanceFromCapsule(Captured.Stance));
	TestEqual(TEXT("Captured pose is prone"), static_cast<int32>(Captured.Stance), 2);
	FOstrelStanceCheckpoint Parsed;
	TestTrue(TEXT("Version 2 server checkpoint parses"), RoundTrip(Captured, Parsed));
	const FVector Centre(Parsed.X, Parsed.Y, Parsed.Z);
	TestTrue(TEXT("Center and actual pose survive serialization"),
		Parsed.Stance == Captured.Stance && Centre.Equals(FVector(Captured.X, Captured.Y, Captured.Z), Tolerance));

	// The fresh survivor plans and takes the low pose without crouching first.
	Previous->TeleportTo(FVector(-800.0, 0.0, 36.0), FRotator::ZeroRotator);
	TestFalse(TEXT("A fresh standing capsule does not fit the old low center"), Generator->IsCheckpointValidForPawn(Fresh, Centre));
	FVector Planned;
	TestTrue(TEXT("Saved low pose is checked without changing the fresh pawn"),
		Generator->FindCheckpointRecoveryLocation(Theme, Fresh, Centre, Planned, Parsed.Stance));
	TestTrue(TEXT("Checkpoint planning preserves the exact supported center"), Planned.Equals(Centre, Tolerance));
	TestEqual(TEXT("Planning does not crouch the fresh pawn"), Fresh->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 96.0f);
	TestTrue(TEXT("Fresh login restores a prone checkpoint under its low ceiling"),
		FreshMovement->ServerPlaceWithStance(Parsed.Stance, Planned, FRotator(0.0, Parsed.Yaw, 0.0)));
	TestEqual(TEXT("Restore keeps feet above the same floor"), FeetAboveFloor(*Fresh), 2.0, static_cast<double>(Tolerance));
	TestTrue(TEXT("Restore establishes actual prone collision and desired low state"),
		Fresh->bIsProne && Fresh->bIsCrouched && FreshMovement->bWantsToProne && FreshMovement->bWantsToCrouch);

	// With every stance wish gone the roof still holds it down.
	Fresh->CancelMovementActions();
	FreshMovement->bWantsToProne = false;
	FreshMovement->bWantsToCrouch = false;
	FreshMovement->UpdateCharacterStateBeforeMovement(1.0f / 60.0f);
	uint8 Held = 0;
	TestTrue(TEXT("Blocked stand is captured from collision after intent is cleared"), FreshMovement->GetStanceFromCapsule(Held) && Held == 2);

	// Standing does not fit under the roof, and trying changes nothing.
	const FTransform Before = Fresh->GetActorTransform();
	const EMovementMode ModeBefore = FreshMovement->MovementMode;
	TestFalse(TEXT("Full standing arrival refuses a low roof before mutation"),
		FreshMovement->ServerPlaceWithStance(0, FVector(0.0, 0.0, 98.0), FRotator(0.0, 90.0, 0.0)));
	TestTrue(TEXT("Rejected arrival retains transform"), Fresh->GetActorTransform().Equals(Before, Tolerance));
	TestEqual(TEXT("Rejected arrival retains applied low capsule"), Fresh->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 34.0f);
	TestTrue(TEXT("Rejected arrival retains movement mode"), FreshMovement->MovementMode == ModeBefore);

	// A door arrival searches standing room even for a prone survivor.
	FVector Door;
	TestTrue(TEXT("Door arrival searches supported standing space for a prone player"),
		Generator->FindFreshArrivalLocation(Theme, Fresh, 0, FVector(1500.0, 0.0, 0.0), 0.0, Door));
	TestEqual(TEXT("Door candidate uses standing height, not current prone height"), Door.Z, 98.0, static_cast<double>(Tolerance));

	// A dead, frozen survivor's new life arrives standing and walking.
	Fresh->ResetForDeath();
	FreshMovement->DisableMovement();
	TestTrue(TEXT("Frozen death pawn commits a safe standing arrival without movement ticks"),
		FreshMovement->ServerPlaceWithStance(0, Door, FRotator::ZeroRotator));
	TestTrue(TEXT("Death arrival clears actual and desired low stance"),
		!Fresh->bIsCrouched && !Fresh->bIsProne && !FreshMovement->bWantsToCrouch && !FreshMovement->bWantsToProne);
	TestTrue(TEXT("Successful death arrival explicitly resumes walking"), FreshMovement->MovementMode == MOVE_Walking);
	TestEqual(TEXT("Standing arrival keeps supported feet"), FeetAboveFloor(*Fresh), 2.0, static_cast<double>(Tolerance));

	// Every stance round-trips by name; nothing in the record chooses a capsule size.
	const double Heights[] = {98.0, 67.0, 36.0};
	for (uint8 Stance = 0; Stance <= 2; ++Stance)
	{
		FOstrelStanceCheckpoint Pose = Captured;
		Pose.Stance = Stance;
		Pose.Z = Heights[Stance];
		TestTrue(TEXT("Each server stance round trips without a caller-supplied size"), RoundTrip(Pose, Parsed) && Parsed.Stance == Stance);
	}
	struct FNegative
	{
		const TCHAR* Caption;
		void (*Change)(FJsonObject&);
	};
	const FNegative Negatives[] = {
		{TEXT("Ambiguous pre-stance saves require maintenance instead of guessing height"),
			[](FJsonObject& Object) { Object.SetNumberField(TEXT("generation_version"), 1.0); }},
		{TEXT("Stance cannot be omitted"), [](FJsonObject& Object) { Object.RemoveField(TEXT("stance")); }},
		{TEXT("Unknown or noncanonical posture is rejected"), [](FJsonObject& Object) { Object.SetStringField(TEXT("stance"), TEXT("Prone")); }},
		{TEXT("Persistent data cannot select collision dimensions"),
			[](FJsonObject& Object) { Object.SetNumberField(TEXT("capsule_half_height"), 1.0); }},
	};
	for (const FNegative& Negative : Negatives)
	{
		const TSharedPtr<FJsonObject> Object = Captured.ToJson();
		Negative.Change(*Object);
		FOstrelStanceCheckpoint Refused;
		TestFalse(Negative.Caption, FOstrelStanceCheckpoint::FromJson(Object, Refused));
	}
	return true;
}
