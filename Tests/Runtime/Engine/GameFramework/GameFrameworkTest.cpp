// The game framework: login of a local player, player starts, possession, the match of AGameMode, characters,
// game instance subsystems and the option helpers.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/EngineTestTypes.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameState.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/WorldSettings.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SButton.h"

namespace
{
// A game world with a game mode of the given class and a game instance that owns one local player.
class GameFrameworkTest : public FEngineWorldTest
{
protected:
	// The base class sets up World first, because the game instance is attached to it here. No
	// game mode is chosen yet, so a test can spawn player starts before it calls StartGame.
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		GameInstance = NewObject<UGameInstance>();
		// The fixture's pointer is a plain member that the garbage collector does not see, so the
		// root set is what keeps the object alive until TearDown.
		GameInstance->AddToRoot();
		World->SetGameInstance(GameInstance);
	}

	// Shutdown runs while the world still exists, and the base class takes the world down last.
	// The subsystem test has already called Shutdown itself, and other tests never call Init, so
	// Shutdown has to cope with both.
	void TearDown() override
	{
		GameInstance->Shutdown();
		GameInstance->RemoveFromRoot();
		FEngineWorldTest::TearDown();
	}

	// The class goes into the world settings before SetGameMode, which is handed just the URL.
	// ASSERT_TRUE leaves this helper alone when it fails: StartPlay is skipped, but the calling
	// test runs on.
	void StartGame(UClass* GameModeClass)
	{
		World->GetWorldSettings()->DefaultGameMode = GameModeClass;
		ASSERT_TRUE(World->SetGameMode(World->URL));
		StartPlay();
	}

	// Creates a local player and logs it in with the options in URL. A refused login returns null
	// and leaves the reason in LastError, so a test can expect the refusal instead of failing
	// here. StartGame has to run first, since the login goes through the game mode.
	APlayerController* JoinLocalPlayer(int32 ControllerId, const FString& URL = TEXT("?Name=Ann"))
	{
		FString Error;
		// False holds back the player controller, so that SpawnPlayActor below creates it with the
		// caller's URL.
		ULocalPlayer* Player = GameInstance->CreateLocalPlayer(ControllerId, Error, false);
		EXPECT_NE(Player, nullptr) << Error.ToUtf8();
		if (!Player || !Player->SpawnPlayActor(URL, Error, World))
		{
			// Written on failure alone: a later successful join leaves the old text in place.
			LastError = Error;
			return nullptr;
		}
		return Player->PlayerController;
	}

	UGameInstance* GameInstance = nullptr;
	FString LastError;
};

TEST_F(GameFrameworkTest, ALocalPlayerLogsInAndGetsItsPawnAtThePlayerStart)
{
	// Pitch 10 and roll 5 are there to be dropped: the control rotation checked below is (0, 45,
	// 0).
	APlayerStart* Start = Spawn<APlayerStart>(FVector(300.0, 0.0, 92.0), FRotator(10.0, 45.0, 5.0));
	StartGame(AEngineTestGameMode::StaticClass());
	AGameModeBase* GameMode = World->GetAuthGameMode();
	ASSERT_NE(GameMode, nullptr);
	ASSERT_NE(GameMode->GameState, nullptr);
	EXPECT_EQ(World->GetGameState(), GameMode->GameState);
	EXPECT_EQ(GameMode->GameState->GameModeClass, AEngineTestGameMode::StaticClass());
	EXPECT_TRUE(GameMode->GameState->HasBegunPlay());

	APlayerController* Controller = JoinLocalPlayer(0);
	ASSERT_NE(Controller, nullptr) << LastError.ToUtf8();
	EXPECT_TRUE(Controller->IsLocalController());
	EXPECT_NE(Controller->GetLocalPlayer(), nullptr);
	ASSERT_NE(Controller->GetPlayerState(), nullptr);
	EXPECT_EQ(Controller->GetPlayerState()->GetPlayerName(), TEXT("Ann"));
	EXPECT_EQ(GameMode->GameState->PlayerArray.Num(), 1);
	// The whole filtered list is compared, so a second PostLogin would fail the test just as a
	// missing one would.
	EXPECT_EQ(FEngineTestLog::With(TEXT("GameMode:")), (TArray<FString>{TEXT("GameMode:PostLogin")}));

	AEngineTestCharacter* Pawn = Controller->GetPawn<AEngineTestCharacter>();
	ASSERT_NE(Pawn, nullptr);
	// Controller, pawn and player state point at each other, and each link is read from both ends
	// because possession has to set them all.
	EXPECT_EQ(Pawn->GetController(), Controller);
	EXPECT_EQ(Pawn->GetPlayerState(), Controller->GetPlayerState());
	EXPECT_EQ(Controller->GetPlayerState()->GetPawn(), Pawn);
	EXPECT_EQ(Pawn->GetActorLocation(), Start->GetActorLocation());
	// Only the start's yaw carries over.
	EXPECT_TRUE(Controller->GetControlRotation().Equals(FRotator(0.0, 45.0, 0.0), 1e-9));
	EXPECT_EQ(Controller->StartSpot.Get(), Start);
	ASSERT_NE(Controller->PlayerCameraManager, nullptr);
	EXPECT_EQ(Controller->GetViewTarget(), Pawn);
	EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 0), Controller);
	EXPECT_EQ(UGameplayStatics::GetPlayerPawn(World, 0), Pawn);
	EXPECT_EQ(UGameplayStatics::GetPlayerCharacter(World, 0), Pawn);
	// One player has joined, so index 1 is past the end and gives null.
	EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 1), nullptr);
	EXPECT_EQ(GameInstance->GetFirstLocalPlayerController(World), Controller);
}

TEST_F(GameFrameworkTest, PlayerStartsAreChosenByTagThenByWhoIsFree)
{
	APlayerStart* First = Spawn<APlayerStart>(FVector(0.0, 0.0, 92.0));
	APlayerStart* Second = Spawn<APlayerStart>(FVector(500.0, 0.0, 92.0));
	// Spawned last, so finding it by its tag cannot be mistaken for taking the first start.
	APlayerStart* Tagged = Spawn<APlayerStart>(FVector(-500.0, 0.0, 92.0));
	Tagged->PlayerStartTag = FName(TEXT("Hub"));
	StartGame(AEngineTestGameMode::StaticClass());
	AGameModeBase* GameMode = World->GetAuthGameMode();

	EXPECT_EQ(GameMode->FindPlayerStart(nullptr, TEXT("Hub")), Tagged);
	// An empty name asks for no tag. No pawn stands on a start yet, so the first one spawned is
	// expected.
	EXPECT_EQ(GameMode->FindPlayerStart(nullptr, FString()), First);
	APlayerController* Ann = JoinLocalPlayer(0);
	ASSERT_NE(Ann, nullptr);
	// The order of the joins matters: Ann's pawn now stands at X = 0, which blocks First for Bob
	// and sends him to Second at X = 500.
	EXPECT_EQ(Ann->GetPawn()->GetActorLocation(), First->GetActorLocation());
	APlayerController* Bob = JoinLocalPlayer(1, TEXT("?Name=Bob"));
	ASSERT_NE(Bob, nullptr);
	EXPECT_EQ(Bob->GetPawn()->GetActorLocation(), Second->GetActorLocation()) << "the first start is taken";
}

TEST_F(GameFrameworkTest, AFullSessionRefusesTheNextPlayer)
{
	StartGame(AEngineTestGameMode::StaticClass());
	// The session belongs to the game mode, so the limit can be set only after StartGame has made
	// one.
	World->GetAuthGameMode()->GameSession->MaxPlayers = 1;
	ASSERT_NE(JoinLocalPlayer(0), nullptr);
	EXPECT_EQ(JoinLocalPlayer(1), nullptr);
	EXPECT_EQ(LastError, TEXT("Server full."));
	// The refused login must leave no controller behind: the count stays at the one player who got
	// in.
	EXPECT_EQ(World->GetNumPlayerControllers(), 1);
}

TEST_F(GameFrameworkTest, DestroyingAPlayerControllerLogsItOut)
{
	StartGame(AEngineTestGameMode::StaticClass());
	APlayerController* Controller = JoinLocalPlayer(0);
	ASSERT_NE(Controller, nullptr);
	AGameModeBase* GameMode = World->GetAuthGameMode();
	// Taken now because the controller loses its pawn below. The later IsValid checks rely on
	// destroyed objects staying in memory until garbage is collected.
	APawn* Pawn = Controller->GetPawn();
	APlayerState* PlayerState = Controller->GetPlayerState();
	EXPECT_EQ(GameMode->GameSession->GetNumRegisteredPlayers(), 1);

	// The pawn goes first, while its controller is still there to let go of it. Destroying the
	// controller then does the rest: logout, unregistering from the session, and removal of the
	// player state.
	Controller->PawnLeavingGame();
	EXPECT_FALSE(IsValid(Pawn));
	EXPECT_EQ(Controller->GetPawn(), nullptr);
	Controller->Destroy();
	// The filter names Logout in full, since the PostLogin entry shares the "GameMode:" prefix.
	EXPECT_EQ(FEngineTestLog::With(TEXT("GameMode:Logout")).Num(), 1);
	EXPECT_EQ(GameMode->GameSession->GetNumRegisteredPlayers(), 0);
	EXPECT_FALSE(IsValid(PlayerState));
	EXPECT_TRUE(GameMode->GameState->PlayerArray.IsEmpty());
	EXPECT_EQ(World->GetNumPlayerControllers(), 0);
}

TEST_F(GameFrameworkTest, PossessionMovesAPawnBetweenControllers)
{
	// No player start is spawned in this test, and both players still get a pawn at login.
	StartGame(AEngineTestGameMode::StaticClass());
	APlayerController* Ann = JoinLocalPlayer(0);
	APlayerController* Bob = JoinLocalPlayer(1, TEXT("?Name=Bob"));
	ASSERT_TRUE(Ann && Bob);
	APawn* AnnsPawn = Ann->GetPawn();
	APawn* BobsPawn = Bob->GetPawn();
	// Yaw 30 gives the pawn a facing of its own, so it shows that Bob's control rotation is taken
	// from the pawn on possession.
	AnnsPawn->SetActorRotation(FRotator(0.0, 30.0, 0.0));

	// One call has to undo two older pairs, Ann with her pawn and Bob with his, before it makes
	// the new one.
	Bob->Possess(AnnsPawn);
	EXPECT_EQ(Bob->GetPawn(), AnnsPawn);
	EXPECT_EQ(Ann->GetPawn(), nullptr) << "the pawn's old controller lets go";
	EXPECT_EQ(BobsPawn->GetController(), nullptr) << "the new controller lets go of its old pawn";
	EXPECT_EQ(AnnsPawn->GetController(), Bob);
	EXPECT_EQ(AnnsPawn->GetOwner(), Bob);
	EXPECT_TRUE(Bob->GetControlRotation().Equals(FRotator(0.0, 30.0, 0.0), 1e-9));
	EXPECT_EQ(Bob->GetViewTarget(), AnnsPawn);

	Bob->UnPossess();
	EXPECT_EQ(AnnsPawn->GetController(), nullptr);
	// With no pawn left to look through, the view falls back to the controller itself.
	EXPECT_EQ(Bob->GetViewTarget(), Bob);
}

TEST_F(GameFrameworkTest, ControllersKeepInputModeCursorAndLookInput)
{
	StartGame(AEngineTestGameMode::StaticClass());
	APlayerController* Controller = JoinLocalPlayer(0);
	ASSERT_NE(Controller, nullptr);
	Controller->SetInputMode(FInputModeUIOnly().SetLockMouseToViewportBehavior(EMouseLockMode::LockAlways));
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::UIOnly);
	EXPECT_EQ(Controller->GetCurrentInputMode().MouseLockMode, EMouseLockMode::LockAlways);
	Controller->SetShowMouseCursor(true);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	Controller->SetInputMode(FInputModeGameOnly());
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::GameOnly);

	// The keyboard focus follows the mode: to the widget it names, and off every widget in game-only mode.
	const TSharedRef<SButton> Widget = SNew(SButton);
	// A real widget gets the focus first; otherwise the null focus expected after the switch to
	// game-only would prove nothing.
	Controller->SetInputMode(FInputModeUIOnly().SetWidgetToFocus(Widget));
	EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), TSharedPtr<SWidget>(Widget));
	Controller->SetInputMode(FInputModeGameOnly());
	EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), nullptr);

	// Starting from zero makes the rotation after the tick equal to the input alone.
	Controller->SetControlRotation(FRotator::ZeroRotator);
	Controller->AddYawInput(15.0f);
	Controller->AddPitchInput(120.0f);
	// The added input takes effect in the tick. Yaw comes out as the full 15 after a frame of 0.1
	// seconds, so it is not scaled by frame time, and pitch 120 is cut to 89.9.
	TickFrames(1, 0.1f);
	EXPECT_TRUE(Controller->GetControlRotation().Equals(FRotator(89.9, 15.0, 0.0), 1e-9)) << "pitch stops short of straight up";
	EXPECT_NEAR(Controller->GetPawn()->GetActorRotation().Yaw, 15.0, 1e-9) << "the pawn follows the control yaw";

	Controller->SetIgnoreLookInput(true);
	Controller->AddYawInput(15.0f);
	TickFrames(1, 0.1f);
	// Had the ignored input been added, yaw would now read 30.
	EXPECT_NEAR(Controller->GetControlRotation().Yaw, 15.0, 1e-9);
}

TEST_F(GameFrameworkTest, MatchesWaitForTheirFirstPlayer)
{
	// AGameMode itself is used here because the match states under test are its own.
	StartGame(AGameMode::StaticClass());
	AGameMode* GameMode = World->GetAuthGameMode<AGameMode>();
	ASSERT_NE(GameMode, nullptr);
	EXPECT_EQ(GameMode->GetMatchState(), MatchState::WaitingToStart);
	EXPECT_TRUE(World->HasBegunPlay()) << "play begins while the match waits";
	ASSERT_NE(World->GetGameState<AGameState>(), nullptr);
	EXPECT_EQ(World->GetGameState<AGameState>()->GetMatchState(), MatchState::WaitingToStart);

	APlayerController* First = JoinLocalPlayer(0);
	ASSERT_NE(First, nullptr);
	// The login alone moves the match on: no frame is ticked and no start is called between the
	// join and this check.
	EXPECT_EQ(GameMode->GetMatchState(), MatchState::InProgress);
	EXPECT_EQ(GameMode->NumPlayers, 1);
	EXPECT_NE(First->GetPawn(), nullptr) << "the match start restarts the waiting player";
	APlayerController* Second = JoinLocalPlayer(1, TEXT("?Name=Bob"));
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second->GetPawn(), nullptr) << "a player joining a match in progress starts at once";
	// Destroying the controller logs the player out, which takes NumPlayers from 2 back to 1.
	Second->Destroy();
	EXPECT_EQ(GameMode->NumPlayers, 1);
}

TEST_F(GameFrameworkTest, PausingGoesThroughTheGameMode)
{
	StartGame(AEngineTestGameMode::StaticClass());
	EXPECT_FALSE(UGameplayStatics::SetGamePaused(World, true)) << "nobody to pause for";
	ASSERT_NE(JoinLocalPlayer(0), nullptr);
	EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, true));
	EXPECT_TRUE(UGameplayStatics::IsGamePaused(World));
	TickFrames(2, 0.5f);
	// Two frames of 0.5 seconds would have brought the clock to 1.0; while paused it stays at 0.
	EXPECT_DOUBLE_EQ(UGameplayStatics::GetTimeSeconds(World), 0.0);
	EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, false));
	// The game is running again at this point, so the refusal that follows comes from the flag and
	// not from a pause already in place.
	World->GetAuthGameMode()->bPauseable = false;
	EXPECT_FALSE(UGameplayStatics::SetGamePaused(World, true));
}

TEST_F(GameFrameworkTest, CharactersHaveACapsuleRootAMeshAndTheirMovementClass)
{
	AEngineTestCharacter* Character = Spawn<AEngineTestCharacter>(FVector(0.0, 0.0, 96.0));
	UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
	ASSERT_NE(Capsule, nullptr);
	EXPECT_EQ(Character->GetRootComponent(), Capsule);
	EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleRadius(), 34.0f);
	EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 96.0f);
	ASSERT_NE(Character->GetMesh(), nullptr);
	EXPECT_EQ(Character->GetMesh()->GetAttachParent(), Capsule);
	// The mesh has no offset from the capsule, so it reports the spawn location unchanged.
	EXPECT_EQ(Character->GetMesh()->GetComponentLocation(), FVector(0.0, 0.0, 96.0));

	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	ASSERT_NE(Movement, nullptr);
	EXPECT_TRUE(Movement->IsA<UEngineTestMovement>());
	// The character's own movement class still sits under the name ACharacter uses, so a lookup by
	// that name finds the replacement.
	EXPECT_EQ(Movement->GetFName(), ACharacter::CharacterMovementComponentName);
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, 123.0f);
	EXPECT_EQ(Movement->UpdatedComponent, Capsule);
	EXPECT_EQ(Character->GetMovementComponent(), Movement);

	// Called directly, without StartGame, because a character needs no game mode for this. The
	// walking mode and the active state are checked after play has begun.
	StartPlay();
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking) << "the authority starts on the ground";
	EXPECT_TRUE(Movement->IsActive()) << "a movement component is at work once play begins";
	Movement->DisableMovement();
	EXPECT_EQ(Movement->MovementMode, MOVE_None);

	Capsule->SetWorldScale3D(FVector(2.0, 3.0, 0.5));
	// The radius grows by the smaller of the X and Y scales, 34 * 2 = 68 and not 34 * 3 = 102. The
	// half height follows Z, 96 * 0.5 = 48, and is not raised to the radius although it is now the
	// smaller.
	EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleRadius(), 68.0f);
	EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleHalfHeight(), 48.0f);
}

TEST_F(GameFrameworkTest, SubsystemsStartWithTheirDependenciesAndStopInReverse)
{
	// Init is what creates the subsystems; neither a game mode nor the start of play is needed.
	GameInstance->Init();
	UEngineTestSubsystemA* A = GameInstance->GetSubsystem<UEngineTestSubsystemA>();
	UEngineTestSubsystemB* B = GameInstance->GetSubsystem<UEngineTestSubsystemB>();
	ASSERT_NE(A, nullptr);
	ASSERT_NE(B, nullptr);
	EXPECT_EQ(A->GetGameInstance(), GameInstance);
	EXPECT_EQ(GameInstance->GetSubsystemBase(UEngineTestSubsystemB::StaticClass()), B);
	// The local pointers A and B do not hold the objects, so surviving this collection shows that
	// the game instance refers to them.
	CollectGarbage();
	EXPECT_EQ(GameInstance->GetSubsystem<UEngineTestSubsystemA>(), A) << "the game instance keeps its subsystems alive";
	GameInstance->Shutdown();
	// A depends on B, so B is initialized first even when A is reached first, and it is the last
	// to stop. The list also shows that each step ran exactly once.
	EXPECT_EQ(FEngineTestLog::With(TEXT("Subsystem:")),
		(TArray<FString>{TEXT("Subsystem:B:Initialize"), TEXT("Subsystem:A:Initialize"), TEXT("Subsystem:A:Deinitialize"),
			TEXT("Subsystem:B:Deinitialize")}));
	EXPECT_EQ(GameInstance->GetSubsystem<UEngineTestSubsystemA>(), nullptr);
}

TEST(GameplayStatics, OptionsAreParsedFromTravelOptions)
{
	// Each option covers one form: a plain value, a key with no value, a number, a value that
	// itself holds "=", and text where a number is wanted.
	const FString Options = TEXT("?Name=Ann?listen?MaxPlayers=8?password=a=b?Bad=x7");
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Value;
		// ParseOption gives an empty string both for "listen", which has no value, and for
		// "Missing", so presence needs a check of its own.
		bool bPresent;
	};
	// "name" finds "Name", so keys match regardless of case. "password=a=b" is split at the first
	// "=", which leaves "a=b" as the value.
	const FCase Cases[] = {
		{TEXT("Name"), TEXT("Ann"), true},
		{TEXT("name"), TEXT("Ann"), true},
		{TEXT("listen"), TEXT(""), true},
		{TEXT("password"), TEXT("a=b"), true},
		{TEXT("Missing"), TEXT(""), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UGameplayStatics::ParseOption(Options, Case.Key), Case.Value) << FString(Case.Key).ToUtf8();
		EXPECT_EQ(UGameplayStatics::HasOption(Options, Case.Key), Case.bPresent) << FString(Case.Key).ToUtf8();
	}
	// The default 4 differs from the 8 in the string, so the result shows which of the two was
	// used.
	EXPECT_EQ(UGameplayStatics::GetIntOption(Options, TEXT("MaxPlayers"), 4), 8);
	EXPECT_EQ(UGameplayStatics::GetIntOption(Options, TEXT("Bad"), 4), 4) << "a value that is not a number keeps the default";
	EXPECT_EQ(UGameplayStatics::GetIntOption(Options, TEXT("Missing"), 4), 4);
}
} // namespace
