// Who owns a pawn's input, camera and actions: the authored game mode and survivor never let a joining pawn take
// another player's controller, input mappings or camera, and the first-person camera and its displayed view stay with
// their own player when another player moves, changes level or leaves.

#include "Automation/AutomationTest.h"
#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>

namespace
{
constexpr float CameraFrame = 1.0f / 60.0f;
// Bits of the pawn's local input-state word that its camera diagnostic reads.
constexpr uint32 CameraOwnedBit = 1u << 12;
// These masks have to agree with the layout the pawn writes to LastLoggedInputState; if a bit
// moves there, the diagnostic checks at the end of the test read a different flag.
constexpr uint32 LocalPlayerBit = 1u << 16;
constexpr uint32 DisplayedCameraNearBit = 1u << 20;

// Compares each axis separately with 0.1 cm of slack, which absorbs rounding but not a real camera
// move.
bool SameLocation(const FVector& A, const FVector& B)
{
	return FMath::Abs(A.X - B.X) <= 0.1 && FMath::Abs(A.Y - B.Y) <= 0.1 && FMath::Abs(A.Z - B.Z) <= 0.1;
}

bool SameRotation(const FRotator& A, const FRotator& B)
{
	// The difference of two normalized angles can still wrap, so each axis is normalized once
	// more: 179.98 against -179.98 gives 359.96, which becomes -0.04 and counts as equal.
	const FRotator Delta = A.GetNormalized() - B.GetNormalized();
	return FMath::Abs(FRotator::NormalizeAxis(Delta.Pitch)) <= 0.1 && FMath::Abs(FRotator::NormalizeAxis(Delta.Yaw)) <= 0.1 &&
		   FMath::Abs(FRotator::NormalizeAxis(Delta.Roll)) <= 0.1;
}

// Asks the pawn directly, past the camera manager. This gives an independent value to hold against
// the manager's cached view, and shows which of the two has stopped moving.
FMinimalViewInfo CalculatedView(AOstrelPlayer* Pawn)
{
	FMinimalViewInfo View;
	Pawn->CalcCamera(CameraFrame, View);
	return View;
}
} // namespace

// Checks the saved assets first, then plays one local and one joining player through possession,
// movement, departure and a lost local-player link. The later steps compare against views taken in
// the earlier ones, so they cannot be reordered freely.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelJoiningPawnOwnershipTest, "Ostrel.Foundation.JoiningPawnOwnership",
	EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter)

bool FOstrelJoiningPawnOwnershipTest::RunTest(const FString& Parameters)
{
	// The authored assets first.
	UClass* GameModeClass = LoadClass<AOstrelGameMode>(nullptr, TEXT("/Game/Blueprints/BP_OstrelGameMode.BP_OstrelGameMode_C"));
	if (!TestNotNull(TEXT("Authored gameplay mode used by configured server map exists"), GameModeClass))
	{
		// Nothing has been created yet, so this exit needs no cleanup, unlike those after the
		// world exists.
		return false;
	}
	// Reads the class defaults, so the saved settings are seen without spawning anything. The
	// controller class must match exactly; even a subclass would fail the comparison.
	const AOstrelGameMode* GameModeDefaults = GetDefault<AOstrelGameMode>(GameModeClass);
	TestEqual(TEXT("Authored gameplay mode retains the ownership-traced controller"), GameModeDefaults->PlayerControllerClass.Get(),
		AOstrelPlayerController::StaticClass());
	UClass* PawnClass = LoadClass<AOstrelPlayer>(nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	if (!TestNotNull(TEXT("Actual playable Blueprint"), PawnClass))
	{
		return false;
	}
	TestEqual(TEXT("Authored gameplay mode spawns the audited player Blueprint"), GameModeDefaults->DefaultPawnClass.Get(), PawnClass);
	const AOstrelPlayer* PawnDefaults = GetDefault<AOstrelPlayer>(PawnClass);
	// These three settings together leave possession to the game mode: an automatic claim on
	// player zero by a joining pawn would take over the first player's controller.
	TestEqual(TEXT("Saved survivor Blueprint never auto-possesses player zero"), PawnDefaults->AutoPossessPlayer.GetValue(), EAutoReceiveInput::Disabled);
	TestEqual(TEXT("Saved survivor Blueprint never receives unowned input"), PawnDefaults->AutoReceiveInput.GetValue(), EAutoReceiveInput::Disabled);
	TestEqual(TEXT("Saved survivor Blueprint never creates an AI controller"), PawnDefaults->AutoPossessAI, EAutoPossessAI::Disabled);

	// A game world of the engine with one local player.
	if (!TestNotNull(TEXT("Ownership fixture has an engine"), GEngine))
	{
		return false;
	}
	FWorldContext& Context = GEngine->CreateNewWorldContext(EWorldType::Game);
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	// The context must know the world and the world must be initialized for play before the first
	// actor is spawned below.
	Context.SetCurrentWorld(World);
	World->InitializeActorsForPlay(FURL());
	ULocalPlayer* LocalPlayer = NewObject<ULocalPlayer>(GEngine);
	// Rooted so that garbage collection cannot take the player during the test; Finish removes the
	// root again.
	LocalPlayer->AddToRoot();
	// Every exit from here on goes through this, so a failed check still tears down the player,
	// the world context and the world, in that order. It passes the result through so it can be
	// used directly in a return.
	auto Finish = [&](bool bResult) {
		LocalPlayer->PlayerRemoved();
		LocalPlayer->RemoveFromRoot();
		GEngine->DestroyWorldContext(World);
		World->DestroyWorld(false);
		return bResult;
	};
	APlayerController* A = World->SpawnActor<AOstrelPlayerController>();
	// Brings up the local player's subsystems, so it has to run before the Enhanced Input
	// subsystem is requested. The viewport is null because nothing is displayed.
	LocalPlayer->PlayerAdded(nullptr, 0);
	UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
	if (!TestNotNull(TEXT("Ownership fixture initializes the real Enhanced Input local-player subsystem"), Subsystem))
	{
		return Finish(false);
	}
	LocalPlayer->PlayerController = A;
	// The link goes both ways: the local player was given its controller just above, and this
	// gives the controller its player and sets up its input.
	A->SetPlayer(LocalPlayer);
	TestNotNull(TEXT("Engine player assignment initializes the controller input system"), A->PlayerInput.Get());
	TestTrue(TEXT("Displayed-camera fixture has a real local-player association"), A->Player && A->IsLocalPlayerController());

	FActorSpawnParameters AlwaysSpawn;
	// Spawning must not depend on whether the place is free, as a refused pawn would end the test
	// for an unrelated reason.
	AlwaysSpawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AOstrelPlayer* P1 = World->SpawnActor<AOstrelPlayer>(PawnClass, FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator, AlwaysSpawn);
	A->Possess(P1);
	// A blend time of 0 makes the pawn the view target at once, so the camera checks need not wait
	// for a transition.
	A->SetViewTargetWithBlend(P1, 0.0f, VTBlend_Cubic, 2.0f);
	// Called by hand to run the client-side restart, which creates the input component and
	// installs the mappings checked below.
	P1->PawnClientRestart();
	if (!TestNotNull(TEXT("Local client restart creates the pawn input component"), P1->InputComponent.Get()))
	{
		return Finish(false);
	}
	bool bEscapeBound = false;
	for (const FInputKeyBinding& Binding : P1->InputComponent->KeyBindings)
	{
		// Accumulates over all bindings, so one Escape binding anywhere in the list is enough.
		bEscapeBound |= OstrelFoundationChecks::IsBoundEscapeKey(Binding);
	}
	TestTrue(TEXT("Local restart registers Escape pause binding"), bEscapeBound);
	// Either mapping may be absent from the Blueprint, and its checks are then skipped. The log
	// line tells whether they ran.
	AddInfo(FString::Printf(TEXT("Authored input mappings: default=%d ostrel=%d; viewport absent in this fixture"),
		P1->DefaultMappingContext ? 1 : 0, P1->IMC_Ostrel ? 1 : 0));
	if (P1->DefaultMappingContext)
	{
		TestTrue(TEXT("Initial client restart installs default input mapping"), Subsystem->HasMappingContext(P1->DefaultMappingContext));
	}
	if (P1->IMC_Ostrel)
	{
		TestTrue(TEXT("Initial client restart installs Ostrel input mapping"), Subsystem->HasMappingContext(P1->IMC_Ostrel));
	}

	// A joining player, its pawn spawned with a stale automatic possession.
	APlayerController* B = World->SpawnActor<AOstrelPlayerController>();
	FActorSpawnParameters Deferred = AlwaysSpawn;
	// Deferring leaves a gap between creating the pawn and finishing its spawn, in which the stale
	// possession setting can be planted before it would take effect.
	Deferred.bDeferConstruction = true;
	AOstrelPlayer* P2 = World->SpawnActor<AOstrelPlayer>(PawnClass, FVector(500.0, 0.0, 100.0), FRotator::ZeroRotator, Deferred);
	// Player 0 is the one already using the first controller, so honouring this value would pull
	// that controller away from its pawn.
	P2->AutoPossessPlayer = EAutoReceiveInput::Player0;
	P2->FinishSpawning(FTransform(FVector(500.0, 0.0, 100.0)));
	TestTrue(TEXT("Joining spawn cannot steal existing controller pawn"), A->GetPawn() == P1);
	TestTrue(TEXT("Existing pawn retains its controller"), P1->GetController() == A);
	TestTrue(TEXT("Existing camera remains attached to its survivor"), A->GetViewTarget() == P1);
	// The joining pawn must end up with no controller at all; it gets one only through the
	// explicit Possess that follows.
	TestTrue(TEXT("Joining pawn awaits GameMode possession"), P2->GetController() == nullptr);
	B->Possess(P2);
	TestTrue(TEXT("Explicit GameMode-style possession remains independent"), B->GetPawn() == P2 && A->GetPawn() == P1);
	if (P1->DefaultMappingContext)
	{
		TestTrue(TEXT("Another player's possession retains local default input mapping"), Subsystem->HasMappingContext(P1->DefaultMappingContext));
	}
	if (P1->IMC_Ostrel)
	{
		TestTrue(TEXT("Another player's possession retains local Ostrel input mapping"), Subsystem->HasMappingContext(P1->IMC_Ostrel));
	}
	// The value was set to Player0 before the spawn finished, so reading Disabled here shows that
	// the pawn overrides it at run time.
	TestEqual(TEXT("Runtime auto possession disabled even with stale Blueprint"), P2->AutoPossessPlayer.GetValue(), EAutoReceiveInput::Disabled);

	// Camera ownership.
	if (!TestNotNull(TEXT("Playable Blueprint has its first-person camera"), P1->CameraComponent.Get()) ||
		!TestNotNull(TEXT("Possessed controller has the displayed camera manager"), A->PlayerCameraManager.Get()))
	{
		return Finish(false);
	}
	APlayerCameraManager* Camera = A->PlayerCameraManager;
	const FMinimalViewInfo V1 = CalculatedView(P1);
	// The cached location is only as new as the last update, so each comparison with the displayed
	// camera is preceded by one.
	Camera->UpdateCamera(CameraFrame);
	TestTrue(TEXT("Displayed camera cache starts at the owned camera"), SameLocation(Camera->GetCameraLocation(), V1.Location));

	P1->SetActorLocation(P1->GetActorLocation() + FVector(200.0, 150.0, 0.0));
	A->SetControlRotation(FRotator(-20.0, 75.0, 0.0));
	// The other pawn drops to z = -10000 and its controller turns a different way. The two players
	// then share no position or angle, and a view taken from the wrong one cannot pass by chance.
	P2->SetActorLocation(FVector(500.0, 0.0, -10000.0));
	B->SetControlRotation(FRotator(30.0, -45.0, 0.0));
	const FMinimalViewInfo V2 = CalculatedView(P1);
	TestTrue(TEXT("Another player's stacked-level movement retains the first camera owner"), A->GetViewTarget() == P1 && A->GetPawn() == P1);
	// The expected shift is exactly the pawn's own move of 200 and 150. The new look direction
	// applied in the same step must not displace the camera.
	TestTrue(TEXT("First-person camera follows its own survivor movement"), SameLocation(V2.Location, V1.Location + FVector(200.0, 150.0, 0.0)));
	TestTrue(TEXT("First-person camera follows its own look rotation"), SameRotation(V2.Rotation, A->GetControlRotation()));
	TestTrue(TEXT("Camera remains active after remote-player movement"), P1->CameraComponent->IsActive());
	Camera->UpdateCamera(CameraFrame);
	TestTrue(TEXT("Displayed camera cache follows own movement after remote level change"), SameLocation(Camera->GetCameraLocation(), V2.Location));
	TestTrue(TEXT("Displayed camera cache follows own look after remote level change"), SameRotation(Camera->GetCameraRotation(), V2.Rotation));

	B->UnPossess();
	// Giving up the pawn and then destroying it stands in for a player who leaves. The first pawn
	// has not moved since the last view, so its camera must stay where it was.
	P2->Destroy();
	const FMinimalViewInfo V3 = CalculatedView(P1);
	TestTrue(TEXT("Other player disconnect retains camera location"), SameLocation(V3.Location, V2.Location));
	TestTrue(TEXT("Other player disconnect retains first controller ownership"), A->GetPawn() == P1 && A->GetViewTarget() == P1);
	Camera->UpdateCamera(CameraFrame);
	TestTrue(TEXT("Displayed camera cache survives the remote player's destruction"), SameLocation(Camera->GetCameraLocation(), V3.Location));

	// Without its local player the displayed view freezes while the pawn and its own camera move on.
	const FVector Cached = Camera->GetCameraLocation();
	P1->SetActorLocation(P1->GetActorLocation() + FVector(600.0, 0.0, 0.0));
	// Only the local player is detached; the pawn and view target stay. Ownership therefore still
	// looks right while the display has stopped updating, and the checks below tell these two
	// states apart.
	A->SetPlayer(nullptr);
	Camera->UpdateCamera(CameraFrame);
	TestTrue(TEXT("Missing local-player association can retain pawn and view target ownership"), A->GetPawn() == P1 && A->GetViewTarget() == P1);
	TestTrue(TEXT("Missing local-player association can freeze the displayed view despite pawn movement"), SameLocation(Camera->GetCameraLocation(), Cached));
	const FMinimalViewInfo V4 = CalculatedView(P1);
	// The pawn moved 600 cm along X, so its own camera must be 600 cm from the frozen view.
	TestTrue(TEXT("Calculated pawn camera still moves while displayed cache is frozen"), SameLocation(V4.Location, Cached + FVector(600.0, 0.0, 0.0)));
	// The diagnostic word is refreshed by the pawn's tick, so it must run before the bits are
	// read. Ownership should be set, while the local-player and near-view bits should be clear.
	P1->Tick(CameraFrame);
	TestTrue(TEXT("Frozen displayed-camera diagnostic still reports correct ownership"), (P1->LastLoggedInputState & CameraOwnedBit) != 0);
	TestTrue(TEXT("Frozen displayed-camera diagnostic reports the missing local player"), (P1->LastLoggedInputState & LocalPlayerBit) == 0);
	TestTrue(TEXT("Frozen displayed-camera diagnostic detects the displaced cached view"), (P1->LastLoggedInputState & DisplayedCameraNearBit) == 0);

	A->SetPlayer(LocalPlayer);
	Camera->UpdateCamera(CameraFrame);
	// The cache must catch up with the whole 600 cm in a single update, landing on the view
	// calculated while it was frozen.
	TestTrue(TEXT("Restored fixture association resumes displayed-camera updates"), SameLocation(Camera->GetCameraLocation(), V4.Location));
	// A second tick is needed, or the bits would still describe the detached state.
	P1->Tick(CameraFrame);
	TestTrue(TEXT("Restored displayed-camera diagnostic reports the local player"), (P1->LastLoggedInputState & LocalPlayerBit) != 0);
	TestTrue(TEXT("Restored displayed-camera diagnostic reports a nearby view"), (P1->LastLoggedInputState & DisplayedCameraNearBit) != 0);
	return Finish(true);
}
