// Who hears whom, muting by connection and the voice status line, in a standalone world with admitted players.

#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Builds a small world of admitted players and asks their voice components who hears whom, who is
// muted and what the status line says. Each player is a player state tied to a walking pawn, since
// hearing depends on both: the level id comes from the state and the distance from the pawn. SetUp
// puts an engine of its own into GEngine before it fetches the settings, and TearDown hands the
// previous one back after the world is gone. Tests then change one level id, position, mute or
// setting at a time and ask again.
class OstrelVoiceChatTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		PreviousEngine = GEngine;
		Engine = NewObject<UEngine>(GetTransientPackage(), UGameEngine::StaticClass());
		// A plain pointer in the fixture does not keep the engine alive, and the mute test
		// collects garbage midway; rooting it does.
		Engine->AddToRoot();
		// Set before the settings are fetched below, because the engine creates them from this
		// class.
		Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
		GEngine = Engine;
		Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		ASSERT_NE(Settings, nullptr);
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		World->InitializeActorsForPlay(FURL());
	}

	void TearDown() override
	{
		World->DestroyWorld(false);
		GEngine = PreviousEngine;
		// While rooted, the engine would survive the collection on the next line.
		Engine->RemoveFromRoot();
		CollectGarbage();
	}

	// An admitted player with id PlayerId on Level, its pawn walking at Location.
	AOstrelPlayerState* AddPlayer(int32 PlayerId, const TCHAR* Level, const FVector& Location)
	{
		AOstrelPlayerState* State = Cast<AOstrelPlayerState>(World->SpawnActor(AOstrelPlayerState::StaticClass()));
		AOstrelPlayer* Pawn = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass(), Location, FRotator::ZeroRotator));
		// ASSERT_ macros return without a value, so they cannot be used in a function that returns
		// a pointer.
		EXPECT_NE(State, nullptr);
		EXPECT_NE(Pawn, nullptr);
		State->SetPlayerId(PlayerId);
		// The account id is built from the number, so two players added with the same number also
		// share an account id.
		State->SetAuthenticatedProfile(FString::Printf(TEXT("acc-%d"), PlayerId), TEXT("Wanderer"), true);
		State->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), Level);
		Pawn->SetPlayerState(State);
		// Without a pawn in a moving mode the player is no active participant, and CanHear would
		// refuse for that reason instead of the one under test.
		Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		return State;
	}

	static UOstrelVoiceChat* VoiceOf(AOstrelPlayerState* State) { return State->FindComponentByClass<UOstrelVoiceChat>(); }
	static void MovePawn(AOstrelPlayerState* State, const FVector& Location) { State->GetPawn()->SetActorLocation(Location); }

	UEngine* PreviousEngine = nullptr;
	UEngine* Engine = nullptr;
	UOstrelGameUserSettings* Settings = nullptr;
	UWorld* World = nullptr;
};

TEST_F(OstrelVoiceChatTest, PlayersHearEachOtherOnTheSameLevelWithinThirtyMetres)
{
	AOstrelPlayerState* Speaker = AddPlayer(1, TEXT("Level0"), FVector(0.0, 0.0, 100.0));
	AOstrelPlayerState* Listener = AddPlayer(2, TEXT("Level0"), FVector(1000.0, 0.0, 100.0));
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Infinity = std::numeric_limits<double>::infinity();

	struct FCase
	{
		const char* Name;
		const TCHAR* ListenerLevel;
		FVector ListenerLocation;
		bool bHears;
	};
	// The speaker stands at height 100 and one metre is 100 units, so the limit is 3,000 units and
	// includes its end: 3000.0 is heard, 3000.01 is not. Height counts like any other direction,
	// as 3100 - 100 is 3,000 too. Level ids are compared whole but without regard to letter case.
	const FCase Cases[] = {
		{"ten metres away", TEXT("Level0"), FVector(1000.0, 0.0, 100.0), true},
		{"exactly thirty metres", TEXT("Level0"), FVector(3000.0, 0.0, 100.0), true},
		{"just past thirty metres", TEXT("Level0"), FVector(3000.01, 0.0, 100.0), false},
		{"thirty metres straight up", TEXT("Level0"), FVector(0.0, 0.0, 3100.0), true},
		{"level id in other letter case", TEXT("LEVEL0"), FVector(1000.0, 0.0, 100.0), true},
		{"another level", TEXT("Poolrooms"), FVector(1000.0, 0.0, 100.0), false},
		{"a longer level id", TEXT("Level00"), FVector(1000.0, 0.0, 100.0), false},
		{"listener position not a number", TEXT("Level0"), FVector(NaN, 0.0, 100.0), false},
		{"listener infinitely far", TEXT("Level0"), FVector(Infinity, 0.0, 100.0), false},
	};
	// A pawn moved to a non-finite place cannot be moved back, so each case gets a listener of its own.
	for (const FCase& Case : Cases)
	{
		// Spawned at a finite place and only then moved, so that the non-finite positions reach
		// the pawn by the move alone.
		AOstrelPlayerState* Other = AddPlayer(3, Case.ListenerLevel, FVector::ZeroVector);
		MovePawn(Other, Case.ListenerLocation);
		EXPECT_EQ(UOstrelVoiceChat::CanHear(Speaker, Other), Case.bHears) << Case.Name;
		// The pawn goes first because it is found through the state.
		Other->GetPawn()->Destroy();
		Other->Destroy();
	}

	// Starts from a pair that does hear each other, so each refusal further down comes from the
	// one thing changed before it.
	ASSERT_TRUE(UOstrelVoiceChat::CanHear(Speaker, Listener));
	EXPECT_TRUE(UOstrelVoiceChat::CanHear(Listener, Speaker));
	EXPECT_FALSE(UOstrelVoiceChat::CanHear(Speaker, Speaker)) << "nobody hears themselves";
	EXPECT_FALSE(UOstrelVoiceChat::CanHear(Speaker, nullptr));
	EXPECT_FALSE(UOstrelVoiceChat::CanHear(nullptr, Listener));

	// Both ids are now equal, so comparing them alone would let the players hear each other;
	// emptiness has to be refused separately.
	Speaker->SetLastKnownLevelId(FString());
	Listener->SetLastKnownLevelId(FString());
	EXPECT_FALSE(UOstrelVoiceChat::CanHear(Speaker, Listener)) << "an empty level id is nowhere";

	// Back on a shared level, so that the disabled movement is the only reason left for the
	// refusals below.
	Speaker->SetLastKnownLevelId(TEXT("Level0"));
	Listener->SetLastKnownLevelId(TEXT("Level0"));
	Listener->GetPawn<AOstrelPlayer>()->GetCharacterMovement()->DisableMovement();
	EXPECT_FALSE(UOstrelVoiceChat::CanHear(Speaker, Listener)) << "a listener who may not act is not a participant";
	EXPECT_FALSE(UOstrelVoiceChat::CanHear(Listener, Speaker)) << "nor a speaker";
}

TEST_F(OstrelVoiceChatTest, AMuteFollowsTheConnectionNotTheNumber)
{
	AOstrelPlayerState* Own = AddPlayer(100, TEXT("Level0"), FVector::ZeroVector);
	AOstrelPlayerState* First = AddPlayer(101, TEXT("Level0"), FVector::ZeroVector);
	AddPlayer(102, TEXT("Level0"), FVector::ZeroVector);
	UOstrelVoiceChat* Voice = VoiceOf(Own);

	Voice->SetPlayerMuted(101, true);
	EXPECT_TRUE(Voice->IsPlayerMuted(101));
	EXPECT_FALSE(Voice->IsPlayerMuted(102));

	// 100 is the number of the player who owns this voice component.
	Voice->SetPlayerMuted(100, true);
	EXPECT_FALSE(Voice->IsPlayerMuted(100)) << "the own player is never muted";

	Voice->SetPlayerMuted(101, false);
	EXPECT_FALSE(Voice->IsPlayerMuted(101));

	Voice->SetPlayerMuted(101, true);
	// The muted state is destroyed and collected before the newcomer takes over 101, so a mute
	// tied to the old state has nothing left to match.
	First->Destroy();
	CollectGarbage();
	AddPlayer(101, TEXT("Level0"), FVector::ZeroVector);
	EXPECT_FALSE(Voice->IsPlayerMuted(101)) << "a newcomer with a departed player's number is not muted";

	// The number is looked up among the players present at the call; with nobody carrying 999,
	// nothing is remembered for later.
	Voice->SetPlayerMuted(999, true);
	AddPlayer(999, TEXT("Level0"), FVector::ZeroVector);
	EXPECT_FALSE(Voice->IsPlayerMuted(999)) << "a number nobody carries cannot be muted in advance";

	// Every state carrying the number at the time of the call is muted.
	AddPlayer(102, TEXT("Level0"), FVector::ZeroVector);
	// Two live states carry 102 at this point, the one from the start of the test and the one just
	// added.
	Voice->SetPlayerMuted(102, true);
	Voice->SetPlayerMuted(102, false);
	EXPECT_FALSE(Voice->IsPlayerMuted(102)) << "unmuting releases every state with the number";
}

TEST_F(OstrelVoiceChatTest, TheStatusLineFollowsTheVoiceSettings)
{
	UOstrelVoiceChat* Voice = VoiceOf(AddPlayer(1, TEXT("Level0"), FVector::ZeroVector));
	struct FCase
	{
		bool bVoiceEnabled;
		bool bOpenMic;
		const char* Text;
	};
	// The main switch comes first: with voice disabled the open microphone setting makes no
	// difference to the text.
	const FCase Cases[] = {
		{false, false, "Voice off"},
		{false, true, "Voice off"},
		{true, true, "Open mic · nearby players (30 m)"},
		{true, false, "Voice · hold V / D-pad down (30 m)"},
	};
	for (const FCase& Case : Cases)
	{
		// Written straight into the settings object the engine hands out; the text is built from
		// it on each call, so no apply step is needed.
		Settings->bVoiceEnabled = Case.bVoiceEnabled;
		Settings->bVoiceOpenMic = Case.bOpenMic;
		EXPECT_EQ(Voice->GetVoiceStatusText().ToString(), FString(Case.Text));
	}

	GEngine = nullptr;
	EXPECT_EQ(Voice->GetVoiceStatusText().ToString(), FString(TEXT("Voice off"))) << "no settings at all";
	// Put back before TearDown, which destroys the world before it restores the previous engine.
	GEngine = Engine;
}
} // namespace
