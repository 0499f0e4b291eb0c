// Foundation check of an admitted player's session lease: renewal, stale and foreign replies, expiry, revocation,
// logout and the watchdog, and how an expired or revoked lease blocks gameplay input and progress writes while a
// valid one yields a complete progress snapshot. Every account database reply is handed to the game mode directly.

#include "Automation/AutomationTest.h"
#include "Core/Guid.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Framework/OstrelAuthenticatedPlayerSession.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
using FWeakController = TWeakObjectPtr<APlayerController>;

// A validated session and a fresh lease for the controller, the pawn walking, and the lease's validation in flight;
// returns the id of that validation.
FGuid BeginPendingLease(AOstrelGameMode& GameMode, APlayerController* Controller, AOstrelPlayer* Pawn)
{
	GameMode.StoreAuthenticatedSession(Controller, TEXT("fixture"), TEXT("account-a"), TEXT("Alpha"), true);
	GameMode.BeginSessionLease(Controller, FString::ChrN(FOstrelSessionLease::ServerSessionLength, TEXT('a')));
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking, 0);
	FOstrelSessionLease* Lease = GameMode.SessionLeases.Find(FWeakController(Controller));
	if (!Lease)
	{
		return FGuid();
	}
	Lease->bValidationInFlight = true;
	return Lease->RequestId;
}

// Moves the controller's last confirmation the given seconds into the past.
void AgeLease(AOstrelGameMode& GameMode, APlayerController* Controller, double Seconds)
{
	if (FOstrelSessionLease* Lease = GameMode.SessionLeases.Find(FWeakController(Controller)))
	{
		Lease->LastValidatedAtSeconds -= Seconds;
	}
}

// The "checkpoint" object of a progress body; null when the body does not parse or has none.
TSharedPtr<FJsonObject> ParseCheckpoint(const FString& Body, TSharedPtr<FJsonObject>& OutRoot)
{
	OutRoot.Reset();
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Body), OutRoot) || !OutRoot.IsValid())
	{
		return nullptr;
	}
	const TSharedPtr<FJsonObject>* Checkpoint = nullptr;
	return OutRoot->TryGetObjectField(TEXT("checkpoint"), Checkpoint) ? *Checkpoint : nullptr;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSessionLeaseTest, "Ostrel.Foundation.SessionLease", OstrelChecks::EditorCheckFlags)

bool FOstrelSessionLeaseTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	World->AddToRoot();

	// The game mode and one possessing player. The bare survivor class has no input actions, so possessing it from a
	// standalone controller reports the missing jump binding.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, -1);
	AOstrelGameMode* GameMode = World.Spawn<AOstrelGameMode>();
	World->AuthorityGameMode = GameMode;
	APlayerController* Controller = World.Spawn<APlayerController>();
	Controller->InitPlayerState();
	AOstrelPlayerState* PlayerState = Controller->GetPlayerState<AOstrelPlayerState>();
	TestNotNull(TEXT("Controller has the game's player state"), PlayerState);
	AOstrelPlayer* Pawn = World.Spawn<AOstrelPlayer>();
	Controller->Possess(Pawn);
	const FWeakController WeakController(Controller);
	FString AccountId;
	FString Body;

	// A matching reply renews; a repeated one changes nothing
	FGuid RequestId = BeginPendingLease(*GameMode, Controller, Pawn);
	AgeLease(*GameMode, Controller, 10.0);
	GameMode->HandleLeaseValidationResponse(Controller, RequestId, true, TEXT("account-a"));
	TestTrue(TEXT("Matching live validation renews account lease"), GameMode->IsPlayerLoginDatabaseValidated(Controller));
	const FOstrelSessionLease* Lease = GameMode->SessionLeases.Find(WeakController);
	TestTrue(TEXT("Renewal clears pending validation"), Lease && !Lease->bValidationInFlight);
	const double RenewedAt = Lease ? Lease->LastValidatedAtSeconds : 0.0;
	GameMode->HandleLeaseValidationResponse(Controller, RequestId, false, FString());
	Lease = GameMode->SessionLeases.Find(WeakController);
	TestTrue(TEXT("Duplicate old response cannot revoke a renewed lease"),
		Lease && FMath::IsNearlyEqual(Lease->LastValidatedAtSeconds, RenewedAt, 0.0001));

	// A reply to another request is ignored; one for another account revokes
	RequestId = BeginPendingLease(*GameMode, Controller, Pawn);
	GameMode->HandleLeaseValidationResponse(Controller, FGuid::NewGuid(), false, FString());
	TestTrue(TEXT("Wrong request generation cannot revoke current player"), GameMode->IsPlayerLoginDatabaseValidated(Controller));
	GameMode->HandleLeaseValidationResponse(Controller, RequestId, true, TEXT("other-account"));
	TestFalse(TEXT("Account substitution revokes the session"), GameMode->IsPlayerLoginDatabaseValidated(Controller));
	TestFalse(TEXT("Revocation clears replicated authentication"), PlayerState && PlayerState->IsLoginDatabaseValidated());
	TestFalse(TEXT("Revocation freezes gameplay input"), Pawn->CanAcceptGameplayInput());
	TestFalse(TEXT("Revoked controller cannot build a progress write"),
		GameMode->BuildPlayerSaveBody(Controller, TEXT("Level0"), AccountId, Body));

	// An expired lease stops counting before the watchdog runs, and a late reply cannot revive it
	RequestId = BeginPendingLease(*GameMode, Controller, Pawn);
	AgeLease(*GameMode, Controller, 36.0);
	TestFalse(TEXT("Lease expiry gates authorization before timer fires"), GameMode->IsPlayerLoginDatabaseValidated(Controller));
	FOstrelAuthenticatedPlayerSession Session;
	GameMode->GetAuthenticatedPlayerSession(Controller, Session);
	TestFalse(TEXT("Persistence consumers see expired authorization"), Session.bLoginDatabaseValidated);
	GameMode->PlayerLifeIds.Add(WeakController, 1);
	GameMode->PlayerSaveRevisions.Add(WeakController, 1);
	TestFalse(TEXT("Expired lease blocks actual persistence snapshot before watchdog runs"),
		GameMode->BuildPlayerSaveBody(Controller, TEXT("Level0"), AccountId, Body));
	GameMode->HandleLeaseValidationResponse(Controller, RequestId, true, TEXT("account-a"));
	TestFalse(TEXT("Late success cannot revive expired session"), GameMode->SessionLeases.Contains(WeakController));

	// A reply after logout restores nothing
	RequestId = BeginPendingLease(*GameMode, Controller, Pawn);
	GameMode->CancelSessionLeaseRequest(WeakController);
	GameMode->AuthenticatedSessions.Remove(WeakController);
	GameMode->HandleLeaseValidationResponse(Controller, RequestId, true, TEXT("account-a"));
	TestFalse(TEXT("Callback after logout cannot restore authentication"), GameMode->AuthenticatedSessions.Contains(WeakController));

	// A snapshot needs the player's own layout state
	BeginPendingLease(*GameMode, Controller, Pawn);
	GameMode->PlayerLifeIds.Add(WeakController, 1);
	GameMode->PlayerSaveRevisions.Add(WeakController, 7);
	GameMode->LoginDatabaseURL = TEXT("https://login.test.invalid");
	GameMode->LoginDatabaseSavePath = TEXT("save");
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	Generator->bWorldSeedReady = true;
	Generator->WorldSeed = 840841720;
	GameMode->LevelGenerator = Generator;
	TestFalse(TEXT("Snapshot without player-owned layout state is rejected"),
		GameMode->BuildPlayerSaveBody(Controller, TEXT("Level0"), AccountId, Body));
	const int64* Revision = GameMode->PlayerSaveRevisions.Find(WeakController);
	TestTrue(TEXT("Missing layout state cannot advance a save revision"), Revision && *Revision == 7);

	// The snapshot stamps the player's own theme, not the generator's current one
	UOstrelLevelTheme* OwnTheme = OstrelChecks::NewTransientTheme(TEXT("LeaseOwnTheme"));
	UOstrelLevelTheme* ActiveTheme = OstrelChecks::NewTransientTheme(TEXT("LeaseActiveTheme"));
	OwnTheme->RoomSize = 450.0f;
	ActiveTheme->RoomSize = 1500.0f;
	Generator->CurrentTheme = ActiveTheme;
	FPlayerThemeState& ThemeState = Generator->PlayerThemeStates.AddDefaulted_GetRef();
	ThemeState.PlayerPawn = Pawn;
	ThemeState.CurrentTheme = OwnTheme;
	TestTrue(TEXT("Possessed player can build complete final disconnect snapshot"),
		GameMode->BuildPlayerSaveBody(Controller, TEXT("Level0"), AccountId, Body));
	TSharedPtr<FJsonObject> Root;
	TSharedPtr<FJsonObject> Checkpoint = ParseCheckpoint(Body, Root);
	TestTrue(TEXT("Final disconnect snapshot is valid JSON"), Root.IsValid());
	TestTrue(TEXT("Final disconnect snapshot includes stats and checkpoint"), Root.IsValid() && Root->HasField(TEXT("stamina"))
		&& Root->HasField(TEXT("sanity")) && Root->HasField(TEXT("checkpoint")) && Root->HasField(TEXT("inventory")));
	double RoomSize = 0.0;
	TestTrue(TEXT("Snapshot stamps the player's own room size even while another theme is active"),
		Checkpoint && Checkpoint->TryGetNumberField(TEXT("room_size"), RoomSize) && RoomSize == 450.0);

	// The stance saved is the capsule in use, not the stance wish
	UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Pawn->GetCharacterMovement());
	if (TestNotNull(TEXT("Disconnect snapshot uses the survivor movement component"), Movement))
	{
		Movement->SetCrouchedHalfHeight(34.0f);
		Movement->Crouch(false);
		Movement->bWantsToCrouch = false;
		Movement->bWantsToProne = false;
		TestTrue(TEXT("Actual prone disconnect builds a complete server snapshot"),
			GameMode->BuildPlayerSaveBody(Controller, TEXT("Level0"), AccountId, Body));
		Checkpoint = ParseCheckpoint(Body, Root);
		FString Stance;
		double Z = 0.0;
		int32 GenerationVersion = 0;
		TestTrue(TEXT("Prone disconnect retains exact center and actual stance"), Checkpoint
			&& Checkpoint->TryGetStringField(TEXT("stance"), Stance) && Stance.Equals(TEXT("prone"), ESearchCase::IgnoreCase)
			&& Checkpoint->TryGetNumberField(TEXT("z"), Z) && Z == Pawn->GetActorLocation().Z
			&& Checkpoint->TryGetNumberField(TEXT("generation_version"), GenerationVersion) && GenerationVersion == 2);
	}

	// Without a pawn there is no snapshot and no new revision
	Revision = GameMode->PlayerSaveRevisions.Find(WeakController);
	const int64 RevisionBefore = Revision ? *Revision : -1;
	Controller->UnPossess();
	TestFalse(TEXT("Logout without pawn cannot create incomplete progress journal"),
		GameMode->BuildPlayerSaveBody(Controller, TEXT("Level0"), AccountId, Body));
	Revision = GameMode->PlayerSaveRevisions.Find(WeakController);
	TestTrue(TEXT("Absent pawn does not advance persistence revision"), Revision && *Revision == RevisionBefore);
	Controller->Possess(Pawn);

	// The watchdog revokes an expired lease; a failed reply fails closed
	BeginPendingLease(*GameMode, Controller, Pawn);
	AgeLease(*GameMode, Controller, 36.0);
	GameMode->TickSessionLeases();
	TestFalse(TEXT("Expired lease is revoked by server watchdog"), GameMode->SessionLeases.Contains(WeakController));
	RequestId = BeginPendingLease(*GameMode, Controller, Pawn);
	GameMode->HandleLeaseValidationResponse(Controller, RequestId, false, FString());
	TestFalse(TEXT("Unavailable or rejected account service fails closed"), GameMode->IsPlayerLoginDatabaseValidated(Controller));

	// A destroyed controller's lease goes by its weak identity
	APlayerController* Leaving = World.Spawn<APlayerController>();
	GameMode->BeginSessionLease(Leaving, FString::ChrN(FOstrelSessionLease::ServerSessionLength, TEXT('b')));
	const FWeakController WeakLeaving(Leaving);
	Leaving->Destroy();
	GameMode->TickSessionLeases();
	TestFalse(TEXT("Destroyed controller lease is removed by its weak identity"), GameMode->SessionLeases.Contains(WeakLeaving));

	World->RemoveFromRoot();
	World.Destroy();
	return true;
}
