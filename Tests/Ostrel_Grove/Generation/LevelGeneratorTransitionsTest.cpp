// The generator's level transitions and blackouts on one machine: what a request must name, what the server refuses,
// and which messages a blackout sends.

#include "Core/Logging.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/LocalLightComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Generation/CountingLevelGenerator.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
// Runs the generator's transition requests and layer blackouts in one process, reading
// announcements back from arrays. SetUp places a second, counting generator beside the fixture's
// own; a test acts on it, then compares TransitionMessages or LayerBlackoutMessages with the layer
// records, the lights and the pawn's position. Two themes serve as levels: Theme from the fixture
// and Pools, 4000 units down. Blackout tests add layer records by hand, while the two tests that
// reach the travel itself first destroy the fixture's generator and start play. A few tests at the
// end need no counting and use the fixture's generator or the class's reflection data.
class LevelGeneratorTransitionsTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Counting = Cast<ACountingLevelGenerator>(World->SpawnActor(ACountingLevelGenerator::StaticClass()));
		// A fatal failure here returns from SetUp, and GoogleTest then skips the test body but
		// still runs TearDown, so no test body meets a null Counting.
		ASSERT_NE(Counting, nullptr);
		Counting->CurrentTheme = Theme;
		Pools = MakeTheme(EOstrelLevelId::Poolrooms);
		// Far enough down that a height alone tells which level a pawn is in.
		Pools->LevelZOffset = -4000.0f;
	}

	void TearDown() override
	{
		// TearDown also runs after a SetUp that stopped early, so World may be null. The game
		// instance is detached while the world is still there, before the base teardown.
		if (World)
		{
			World->SetGameInstance(nullptr);
		}
		FLevelGeneratorTest::TearDown();
	}

	// A game instance whose registry lists Level 0 as hostable and the pools as not.
	UOstrelGameInstance* InstallRegistryRefusingThePools()
	{
		// The game instance refers to the registry by object path, and the transient package is
		// shared between tests. The unique name makes that path lead to this registry and not to
		// one made earlier.
		UOstrelLevelRegistry* Registry = NewObject<UOstrelLevelRegistry>(GetTransientPackage(),
			MakeUniqueObjectName(GetTransientPackage(), UOstrelLevelRegistry::StaticClass(), FName(TEXT("TransitionRegistry"))));
		// Sets the theme only and relies on the default of bServerAllowed, whereas the pools'
		// entry clears it.
		FOstrelLevelRegistryEntry Lobby;
		Lobby.Theme = Theme;
		Registry->Levels.Add(Lobby);
		FOstrelLevelRegistryEntry Refused;
		Refused.Theme = Pools;
		Refused.bServerAllowed = false;
		Registry->Levels.Add(Refused);
		UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		GameInstance->LevelRegistryAsset = TSoftObjectPtr<UOstrelLevelRegistry>(FSoftObjectPath(Registry));
		World->SetGameInstance(GameInstance);
		return GameInstance;
	}

	// Adds a layer record without building rooms or travelling. LayerIndex is independent of the
	// place in the array: AddLayer(3, Pools) after AddLayer(0, Theme) sits at position 1 with
	// index 3. The returned reference points into LevelLayers, so use it at once; a further
	// AddLayer may reallocate the array and leave it dangling.
	FLevelLayerInfo& AddLayer(int32 LayerIndex, UOstrelLevelTheme* LayerTheme)
	{
		FLevelLayerInfo Layer;
		Layer.Theme = LayerTheme;
		Layer.LayerIndex = LayerIndex;
		Layer.bInitialized = true;
		Counting->LevelLayers.Add(Layer);
		return Counting->LevelLayers.Last();
	}

	// A different actor from Generator, with its own layers and messages, so a test has to act on
	// and check the same one.
	ACountingLevelGenerator* Counting = nullptr;
	// The usual destination. It belongs to no layer until a test adds one or travels there.
	UOstrelLevelTheme* Pools = nullptr;
};

// Calls the validation half by itself, so the accepted row moves nobody. In Unreal a false result
// disconnects the client that sent the call, so it is kept for requests with a null player or
// destination; a theme the server may not host passes here and is turned down later with a
// warning.
TEST_F(LevelGeneratorTransitionsTest, RequestMustNameAPlayerAndADestination)
{
	APawn* Pawn = SpawnPawnAt(FVector::ZeroVector);
	const struct
	{
		APawn* Player;
		UOstrelLevelTheme* Destination;
		bool bAccepted;
	} Cases[] = {
		{Pawn, Pools, true},
		{nullptr, Pools, false},
		{Pawn, nullptr, false},
		{nullptr, nullptr, false},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Generator->ServerRequestLevelTransition_Validate(Case.Player, Case.Destination, EOstrelTransitionType::Door), Case.bAccepted)
			<< (Case.Player ? "player" : "no player") << ", " << (Case.Destination ? "theme" : "no theme");
	}
}

TEST_F(LevelGeneratorTransitionsTest, ThemeTheServerMayNotHostIsRejectedAndAnnouncedNowhere)
{
	const UOstrelGameInstance* GameInstance = InstallRegistryRefusingThePools();
	// Checks the setup itself: if the registry admitted the pools, the refusal expected below
	// would have nothing to do with it.
	ASSERT_FALSE(const_cast<UOstrelGameInstance*>(GameInstance)->IsThemeAllowedOnMasterServer(Pools));
	APawn* Pawn = SpawnPawnAt(FVector(100.0, 200.0, 92.0));
	Counting->RegisterPlayerPawn(Pawn);
	// Compared after the call, so that a layer record created for the refused level would show
	// even if it carried another theme.
	const int32 LayersBefore = Counting->LevelLayers.Num();
	const FLogCapture Log;

	Counting->ServerRequestLevelTransition(Pawn, Pools, EOstrelTransitionType::Staircase);

	const FString Expected =
		FString::Printf(TEXT("LevelGenerator: Rejected transition for %s to server-disabled theme %s"), *Pawn->GetName(), *Pools->GetName());
	EXPECT_TRUE(Log.Contains(Expected, ELogVerbosity::Warning));
	EXPECT_TRUE(Counting->TransitionMessages.IsEmpty());
	EXPECT_EQ(Pawn->GetActorLocation(), FVector(100.0, 200.0, 92.0));
	EXPECT_EQ(Counting->LevelLayers.Num(), LayersBefore);
	EXPECT_EQ(Counting->FindLayerInfo(Pools), nullptr);
}

TEST_F(LevelGeneratorTransitionsTest, AdmittedRequestMovesThePlayerAndAnnouncesWhereItLanded)
{
	// The counting generator is the world's only one.
	Generator->Destroy();
	Counting->RenderRadius = 3;
	StartPlay();
	// The travel places only pawns of the game's player class, so a plain pawn would make this
	// request fail, as the next test shows.
	AOstrelPlayer* Player = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(0.0, 0.0, 500.0), FRotator::ZeroRotator);
	ASSERT_NE(Player, nullptr);
	Counting->RegisterPlayerPawn(Player);

	Counting->ServerRequestLevelTransition(Player, Pools, EOstrelTransitionType::Staircase);

	ASSERT_EQ(Counting->TransitionMessages.Num(), 1);
	const FThemeTransitionData& Sent = Counting->TransitionMessages[0];
	// The object's unsigned id travels as a signed number, so the expected value takes the same
	// cast.
	EXPECT_EQ(Sent.PlayerId, static_cast<int32>(Player->GetUniqueID()));
	EXPECT_EQ(Sent.DestinationTheme.Get(), Pools);
	EXPECT_EQ(Sent.DestinationZOffset, -4000.0f);
	EXPECT_EQ(Sent.TransitionType, EOstrelTransitionType::Staircase);
	EXPECT_EQ(Sent.NewLocation, Player->GetActorLocation());
	// The player starts at Z 500 and the pools lie at -4000, so a height under -3500 is reached
	// only by arriving there, with 500 units to spare for the floor and the pawn's height.
	EXPECT_LT(Sent.NewLocation.Z, -3500.0);
	const FPlayerThemeState* State = Counting->FindPlayerThemeState(Player);
	ASSERT_NE(State, nullptr);
	EXPECT_EQ(State->CurrentTheme.Get(), Pools);
}

// Player and destination are both named, so the request gets as far as the travel. The message has
// to wait for the travel's result: sent earlier, it would tell clients of a move that never took
// place.
TEST_F(LevelGeneratorTransitionsTest, RequestWhoseTravelFailsAnnouncesNothing)
{
	Generator->Destroy();
	Counting->RenderRadius = 3;
	StartPlay();
	// A pawn the travel cannot place (it places only the game's players).
	APawn* Pawn = SpawnPawnAt(FVector(0.0, 0.0, 500.0));
	Counting->RegisterPlayerPawn(Pawn);
	Counting->ServerRequestLevelTransition(Pawn, Pools, EOstrelTransitionType::Door);
	EXPECT_TRUE(Counting->TransitionMessages.IsEmpty());
	EXPECT_EQ(Pawn->GetActorLocation(), FVector(0.0, 0.0, 500.0));
}

// Calls the body directly, because the plain call on a proxy would be treated as a remote call and
// never reach the authority check in this process.
TEST_F(LevelGeneratorTransitionsTest, OnlyTheAuthorityActsOnARequest)
{
	APawn* Pawn = SpawnPawnAt(FVector::ZeroVector);
	Counting->SetRole(ROLE_SimulatedProxy);
	Counting->ServerRequestLevelTransition_Implementation(Pawn, Pools, EOstrelTransitionType::Door);
	EXPECT_TRUE(Counting->TransitionMessages.IsEmpty());
	EXPECT_EQ(Counting->FindLayerInfo(Pools), nullptr);
}

// A message goes out only when a layer's state changes. Of the five calls here, the first true and
// the first false each send one; the two repeats and the call for layer 9 send none, which leaves
// two messages.
TEST_F(LevelGeneratorTransitionsTest, BlackingOutALayerTwiceSendsOneMessage)
{
	AddLayer(0, Theme);
	AddLayer(3, Pools);
	Counting->SetLayerBlackout(3, true);
	Counting->SetLayerBlackout(3, true);
	ASSERT_EQ(Counting->LayerBlackoutMessages.Num(), 1);
	// The outer parentheses keep the comma between the template arguments from splitting the
	// macro's arguments.
	EXPECT_EQ(Counting->LayerBlackoutMessages[0], (TPair<int32, bool>(3, true)));
	EXPECT_TRUE(Counting->IsLayerInBlackout(3));
	EXPECT_FALSE(Counting->IsLayerInBlackout(0));

	// Back on once; a layer that does not exist is ignored.
	Counting->SetLayerBlackout(3, false);
	Counting->SetLayerBlackout(3, false);
	Counting->SetLayerBlackout(9, true);
	ASSERT_EQ(Counting->LayerBlackoutMessages.Num(), 2);
	EXPECT_EQ(Counting->LayerBlackoutMessages[1], (TPair<int32, bool>(3, false)));
	EXPECT_FALSE(Counting->IsLayerInBlackout(3));
}

TEST_F(LevelGeneratorTransitionsTest, EachOccupiedLayerRunsItsOwnBlackoutCountdown)
{
	Theme->bBlackoutsEnabled = true;
	// Equal minimum and maximum leave the random draw a single outcome, which makes the times
	// below exact.
	Theme->BlackoutMinInterval = 4.0f;
	Theme->BlackoutMaxInterval = 4.0f;
	Theme->BlackoutMinDuration = 10.0f;
	Theme->BlackoutMaxDuration = 10.0f;
	Pools->bBlackoutsEnabled = true;
	Pools->BlackoutMinInterval = 2.0f;
	Pools->BlackoutMaxInterval = 2.0f;
	Pools->BlackoutMinDuration = 1.0f;
	Pools->BlackoutMaxDuration = 1.0f;
	// A layer without players runs no countdown, so each one is given a player.
	AddLayer(0, Theme).ActivePlayerCount = 1;
	AddLayer(3, Pools).ActivePlayerCount = 1;
	const auto Run = [this](float Seconds)
	{
		// Steps in half seconds: Run(1.5f) makes three updates, at 0, 0.5 and 1.0. The 0.01 keeps
		// rounding from adding a step. Pass multiples of 0.5, since Run(0.7f) would advance a
		// whole second.
		for (float Elapsed = 0.0f; Elapsed < Seconds - 0.01f; Elapsed += 0.5f)
		{
			Counting->UpdateBlackoutSchedule(0.5f);
		}
	};

	// Each layer waits its own interval, then stays dark for its own duration.
	Run(1.5f);
	EXPECT_TRUE(Counting->LayerBlackoutMessages.IsEmpty());
	Run(0.5f);
	EXPECT_TRUE(Counting->IsLayerInBlackout(3));
	EXPECT_FALSE(Counting->IsLayerInBlackout(0));
	// Total time is now 3.0: the pools went dark at 2.0 for one second. Layer 0 follows at 4.0 and
	// stays dark until 14.0, which the remaining runs reach in steps to 4.0, 13.5 and 14.0.
	Run(1.0f);
	EXPECT_FALSE(Counting->IsLayerInBlackout(3)) << "one second of darkness";
	Run(1.0f);
	EXPECT_TRUE(Counting->IsLayerInBlackout(0)) << "four seconds of light";
	Run(9.5f);
	EXPECT_TRUE(Counting->IsLayerInBlackout(0)) << "9.5 of 10 seconds";
	Run(0.5f);
	EXPECT_FALSE(Counting->IsLayerInBlackout(0));
	EXPECT_FALSE(Counting->IsBlackoutActive()) << "layers never run the generator-wide blackout";
}

TEST_F(LevelGeneratorTransitionsTest, AnEmptyOrUnpermittedLayerLeavesItsBlackoutAtOnce)
{
	Pools->bBlackoutsEnabled = true;
	Pools->BlackoutMinInterval = 0.0f;
	Pools->BlackoutMaxInterval = 0.0f;
	// Much longer than the updates below, so a blackout that ends in this test cannot have run its
	// course.
	Pools->BlackoutMinDuration = 60.0f;
	Pools->BlackoutMaxDuration = 60.0f;
	AddLayer(3, Pools).ActivePlayerCount = 1;
	// Intervals below a hundredth of a second still take one frame to run out.
	Counting->UpdateBlackoutSchedule(0.0f);
	EXPECT_FALSE(Counting->IsLayerInBlackout(3));
	// An interval of 0 acts like one of 0.01: the update of 0.0 above left the lights on, and this
	// one uses the interval up.
	Counting->UpdateBlackoutSchedule(0.01f);
	ASSERT_TRUE(Counting->IsLayerInBlackout(3));

	Counting->FindLayerInfo(Pools)->ActivePlayerCount = 0;
	Counting->UpdateBlackoutSchedule(0.5f);
	EXPECT_FALSE(Counting->IsLayerInBlackout(3)) << "the last player left";
	EXPECT_FALSE(Counting->FindLayerInfo(Pools)->bBlackoutTimerArmed);

	// Back in, dark again after the interval; a theme that loses its blackouts lights up at once.
	Counting->FindLayerInfo(Pools)->ActivePlayerCount = 1;
	// The countdown was disarmed when the layer emptied. This one update arms it again and also
	// runs it out.
	Counting->UpdateBlackoutSchedule(0.01f);
	ASSERT_TRUE(Counting->IsLayerInBlackout(3));
	Pools->bBlackoutsEnabled = false;
	Counting->UpdateBlackoutSchedule(0.5f);
	EXPECT_FALSE(Counting->IsLayerInBlackout(3));
	// Dark, lit when the player left, dark again, lit when the theme lost its blackouts: four
	// changes, four messages.
	EXPECT_EQ(Counting->LayerBlackoutMessages.Num(), 4);

	// Only the server keeps the countdown.
	Pools->bBlackoutsEnabled = true;
	Counting->SetRole(ROLE_SimulatedProxy);
	// Five seconds are far more than the interval of 0.01, so on the authority this update would
	// have darkened the layer.
	Counting->UpdateBlackoutSchedule(5.0f);
	EXPECT_FALSE(Counting->IsLayerInBlackout(3));
}

TEST_F(LevelGeneratorTransitionsTest, LayerBlackoutPutsOutThatLayersRoomLightsOnly)
{
	AddLayer(0, Theme);
	Prepare(*Counting, 5150);
	// Rooms on layer 0 built around the start, so some hold lights.
	for (int32 X = -2; X <= 2; ++X)
	{
		for (int32 Y = -2; Y <= 2; ++Y)
		{
			// Builds a block of 5 by 5 rooms around the start cell, from -2 to 2 on both axes.
			Counting->GenerateRoom(Counting->GetActiveStartGridX() + X, Counting->GetActiveStartGridY() + Y);
		}
	}
	TArray<ULocalLightComponent*> Lights;
	for (const TPair<int64, FRoomData>& Entry : Counting->LoadedRooms)
	{
		for (ULocalLightComponent* Light : Entry.Value.RoomLights)
		{
			if (Light)
			{
				Lights.Add(Light);
			}
		}
	}
	// Without this, the count of 0 during the blackout would pass with no lights at all.
	ASSERT_FALSE(Lights.IsEmpty());
	AddLayer(5, Pools);
	Counting->SetLayerBlackout(5, true);
	const auto LitCount = [&Lights] {
		int32 Lit = 0;
		for (const ULocalLightComponent* Light : Lights)
		{
			Lit += Light->Intensity > 0.0f ? 1 : 0;
		}
		return Lit;
	};
	// Counted while layer 5 is already dark, so a blackout that ignored the layer would fail the
	// next check. The number may be lower than Lights.Num(), and the end of the blackout has to
	// bring back exactly this many.
	const int32 LitBefore = LitCount();
	EXPECT_GT(LitBefore, 0);

	Counting->SetLayerBlackout(0, true);
	EXPECT_EQ(LitCount(), 0);
	Counting->SetLayerBlackout(0, false);
	EXPECT_EQ(LitCount(), LitBefore);
}

TEST_F(LevelGeneratorTransitionsTest, ViewersLayerBlackoutDarkensFogAndSkyUntilItEnds)
{
	Theme->FogDensity = 0.03f;
	Theme->SkyLightIntensity = 0.8f;
	Theme->bEnableVolumetricFog = true;
	AddLayer(0, Theme);
	AddLayer(4, Pools);
	// The components have to exist before ApplyTheme, which gives them the fog and sky values set
	// above.
	Counting->EnsureAtmosphereComponents();
	Counting->ApplyTheme();
	UExponentialHeightFogComponent* Fog = Counting->AtmosphericFogComponent;
	USkyLightComponent* Sky = Counting->SkyLightComponent;
	ASSERT_NE(Fog, nullptr);
	ASSERT_NE(Sky, nullptr);
	// The void fog is outside the blackout's reach, so its density is noted here and must stay the
	// same while the layer is dark.
	const float VoidDensity = Counting->VoidFogComponent->FogDensity;

	// Another layer's blackout leaves the viewer's atmosphere alone.
	Counting->SetLayerBlackout(4, true);
	EXPECT_FLOAT_EQ(Fog->FogDensity, 0.03f);
	Counting->SetLayerBlackout(0, true);
	// Darkness must be exactly 0, while the restored values further down are compared with a small
	// float tolerance.
	EXPECT_EQ(Fog->FogDensity, 0.0f);
	EXPECT_FALSE(Fog->bEnableVolumetricFog);
	EXPECT_EQ(Sky->Intensity, 0.0f);
	EXPECT_EQ(Counting->VoidFogComponent->FogDensity, VoidDensity);
	Counting->SetLayerBlackout(0, false);
	EXPECT_FLOAT_EQ(Fog->FogDensity, 0.03f);
	EXPECT_TRUE(Fog->bEnableVolumetricFog);
	EXPECT_FLOAT_EQ(Sky->Intensity, 0.8f);
}

// Runs the receiving side of the message as a client would. The client changes a layer record it
// already has and adds none for an unknown index, so the number of layers stays at 1.
TEST_F(LevelGeneratorTransitionsTest, ClientTakesAnnouncedLayerBlackoutIntoItsOwnRecord)
{
	AddLayer(2, Pools);
	Counting->SetRole(ROLE_SimulatedProxy);
	Counting->MulticastLayerBlackout_Implementation(2, true);
	EXPECT_TRUE(Counting->IsLayerInBlackout(2));
	Counting->MulticastLayerBlackout_Implementation(2, false);
	EXPECT_FALSE(Counting->IsLayerInBlackout(2));
	// A layer the client does not know stays unknown.
	Counting->MulticastLayerBlackout_Implementation(8, true);
	EXPECT_FALSE(Counting->IsLayerInBlackout(8));
	EXPECT_EQ(Counting->LevelLayers.Num(), 1);
}

TEST_F(LevelGeneratorTransitionsTest, AnnouncedTransitionsAreKeptNewestLast)
{
	for (int32 Id = 1; Id <= 40; ++Id)
	{
		FThemeTransitionData Data;
		Data.PlayerId = Id;
		Data.DestinationTheme = Pools;
		Generator->MulticastOnPlayerTransition_Implementation(Data);
	}
	// Only the latest 16 are kept: of the ids 1 to 40 the first 24 are dropped, which leaves 25 at
	// the front and 40 at the end.
	ASSERT_EQ(Generator->GetReceivedTransitions().Num(), 16);
	EXPECT_EQ(Generator->GetReceivedTransitions()[0].PlayerId, 25);
	EXPECT_EQ(Generator->GetReceivedTransitions().Last().PlayerId, 40);
}

// No time passes between the calls, so it is the end message that clears the state here and not
// the five seconds running out.
TEST_F(LevelGeneratorTransitionsTest, GlobalBlackoutIsRememberedUntilItEnds)
{
	EXPECT_FALSE(Generator->IsInGlobalBlackout());
	Generator->MulticastStartBlackout_Implementation(5.0f);
	EXPECT_TRUE(Generator->IsInGlobalBlackout());
	Generator->MulticastEndBlackout_Implementation();
	EXPECT_FALSE(Generator->IsInGlobalBlackout());
}

// Reads the flags from the class's reflection data, so a changed declaration fails here without a
// network. The sound may be lost in transit at little cost; a lost blackout or transition message
// would leave a client with wrong state, hence the reliable flag on the others.
TEST_F(LevelGeneratorTransitionsTest, RemoteCallsAreDeclaredForTheNetwork)
{
	const struct
	{
		const TCHAR* Name;
		EFunctionFlags Kind;
		bool bReliable;
	} Calls[] = {
		{TEXT("MulticastPlayTransitionSound"), FUNC_NetMulticast, false},
		{TEXT("MulticastEndBlackout"), FUNC_NetMulticast, true},
		{TEXT("MulticastStartBlackout"), FUNC_NetMulticast, true},
		{TEXT("MulticastLayerBlackout"), FUNC_NetMulticast, true},
		{TEXT("MulticastOnPlayerTransition"), FUNC_NetMulticast, true},
		{TEXT("ServerRequestLevelTransition"), FUNC_NetServer, true},
	};
	for (const auto& Call : Calls)
	{
		const UFunction* Function = AOstrelLevelGenerator::StaticClass()->FindFunctionByName(FName(Call.Name));
		// Has to be fatal, because the next lines dereference the function.
		ASSERT_NE(Function, nullptr) << FString(Call.Name).ToUtf8();
		EXPECT_TRUE(Function->HasAnyFunctionFlags(Call.Kind)) << FString(Call.Name).ToUtf8();
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_NetReliable), Call.bReliable) << FString(Call.Name).ToUtf8();
	}
	// The engine runs the validation half only for functions with this flag.
	EXPECT_TRUE(AOstrelLevelGenerator::StaticClass()->FindFunctionByName(FName(TEXT("ServerRequestLevelTransition")))->HasAnyFunctionFlags(FUNC_NetValidate));
}
} // namespace
