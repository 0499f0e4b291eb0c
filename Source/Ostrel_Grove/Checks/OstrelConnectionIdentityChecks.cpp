// Foundation check of the server's admission records: two connections from one address keep separate sessions, a
// bearer token in the join address is never taken as a credential, and a logout removes only the leaving player's
// records. No web request is made.

#include "Automation/AutomationTest.h"
#include "Core/Logging.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Framework/OstrelAuthenticatedPlayerSession.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

namespace
{
// A credential waiting for the controller's admission: its session record, or a redeemed server session for its
// connection at the game instance.
bool HasPendingConnectionToken(const AOstrelGameMode& GameMode, APlayerController* Controller)
{
	const UOstrelGameInstance* GameInstance = Cast<UOstrelGameInstance>(GameMode.GetGameInstance());
	UNetConnection* Connection = Controller->GetNetConnection();
	return GameMode.AuthenticatedSessions.Contains(TWeakObjectPtr<APlayerController>(Controller))
		|| (GameInstance && Connection && GameInstance->ServerHandshakeSessions.Contains(TWeakObjectPtr<UNetConnection>(Connection)));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelOnlineConnectionIdentityTest, "Ostrel.Foundation.OnlineConnectionIdentity",
	EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter)

bool FOstrelOnlineConnectionIdentityTest::RunTest(const FString& Parameters)
{
	FWorldContext& Context = GEngine->CreateNewWorldContext(EWorldType::Game);
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	Context.SetCurrentWorld(World);

	// The game mode and two players from one address
	AOstrelGameMode* GameMode = World->SpawnActor<AOstrelGameMode>();
	World->AuthorityGameMode = GameMode;
	GameMode->GameSession = World->SpawnActor<AGameSession>();
	GameMode->GameState = World->SpawnActor<AGameStateBase>();
	APlayerStart* Start = World->SpawnActor<APlayerStart>();
	Start->Tags.Add(FName(TEXT("NetworkProbe")));
	APlayerController* ControllerA = World->SpawnActor<APlayerController>();
	APlayerController* ControllerB = World->SpawnActor<APlayerController>();
	// Each with a player state of the game's own, owned by its controller.
	for (APlayerController* Controller : {ControllerA, ControllerB})
	{
		Controller->InitPlayerState();
		TestNotNull(TEXT("Controller has the game's player state"), Controller->GetPlayerState<AOstrelPlayerState>());
	}

	// Bearer tokens in the address are no credential
	UE_LOG(LogTemp, Log, TEXT("NetworkFixture: init A"));
	GameMode->InitNewPlayer(ControllerA, FString(), TEXT("?authtoken=mockval-q"), TEXT("NetworkProbe"));
	UE_LOG(LogTemp, Log, TEXT("NetworkFixture: init B"));
	GameMode->InitNewPlayer(ControllerB, FString(), TEXT("?authtoken=mockval-r"), TEXT("NetworkProbe"));
	TestFalse(TEXT("URL bearer rejected for first controller"), HasPendingConnectionToken(*GameMode, ControllerA));
	TestFalse(TEXT("URL bearer rejected for second controller"), HasPendingConnectionToken(*GameMode, ControllerB));

	// One session each
	UE_LOG(LogTemp, Log, TEXT("NetworkFixture: store A"));
	GameMode->StoreAuthenticatedSession(ControllerA, TEXT("127.0.0.1"), TEXT("account-a"), TEXT("Alpha"), true);
	GameMode->StoreAuthenticatedSession(ControllerB, TEXT("127.0.0.1"), TEXT("account-b"), TEXT("Beta"), true);
	FOstrelAuthenticatedPlayerSession Session;
	TestTrue(TEXT("First same-IP connection retains its session"), GameMode->GetAuthenticatedPlayerSession(ControllerA, Session));
	TestEqual(TEXT("First connection account isolated"), Session.AccountId, TEXT("account-a"));
	TestTrue(TEXT("Second same-IP connection retains its session"), GameMode->GetAuthenticatedPlayerSession(ControllerB, Session));
	TestEqual(TEXT("Second connection account isolated"), Session.AccountId, TEXT("account-b"));

	// A logout removes only the leaving player's records
	UE_LOG(LogTemp, Log, TEXT("NetworkFixture: logout A"));
	GameMode->Logout(ControllerA);
	TestFalse(TEXT("Disconnected controller session removed"), GameMode->GetAuthenticatedPlayerSession(ControllerA, Session));
	TestFalse(TEXT("Disconnected controller pending token removed"), HasPendingConnectionToken(*GameMode, ControllerA));
	TestTrue(TEXT("Neighbour remains authenticated"), GameMode->IsPlayerLoginDatabaseValidated(ControllerB));

	UE_LOG(LogTemp, Log, TEXT("NetworkFixture: cleanup"));
	GEngine->DestroyWorldContext(World);
	World->DestroyWorld(false);
	return true;
}
