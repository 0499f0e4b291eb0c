// The generator's remote calls: a request is checked before it reaches anyone, and each announcement is kept for the
// code that shows it.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include <limits>

namespace
{
using LevelGeneratorTransitionsTest = FLevelGeneratorTest;

FThemeTransitionData Transition(int32 PlayerId)
{
	FThemeTransitionData Data;
	Data.PlayerId = PlayerId;
	Data.DestinationZOffset = -4000.0f;
	Data.NewLocation = FVector(100.0, 200.0, -3900.0);
	Data.TransitionType = EOstrelTransitionType::Staircase;
	return Data;
}

TEST_F(LevelGeneratorTransitionsTest, RequestsThatNameNoRealPlaceAreRefused)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(Generator->ServerRequestLevelTransition_Validate(Transition(1)));
	FThemeTransitionData BadHeight = Transition(1);
	BadHeight.DestinationZOffset = NaN;
	EXPECT_FALSE(Generator->ServerRequestLevelTransition_Validate(BadHeight));
	FThemeTransitionData BadLocation = Transition(1);
	BadLocation.NewLocation.Y = std::numeric_limits<double>::infinity();
	EXPECT_FALSE(Generator->ServerRequestLevelTransition_Validate(BadLocation));
	FThemeTransitionData BadType = Transition(1);
	BadType.TransitionType = static_cast<EOstrelTransitionType>(200);
	EXPECT_FALSE(Generator->ServerRequestLevelTransition_Validate(BadType));
}

TEST_F(LevelGeneratorTransitionsTest, AcceptedRequestReachesEveryMachine)
{
	Generator->ServerRequestLevelTransition_Implementation(Transition(7));
	ASSERT_EQ(Generator->GetReceivedTransitions().Num(), 1);
	const FThemeTransitionData& Received = Generator->GetReceivedTransitions()[0];
	EXPECT_EQ(Received.PlayerId, 7);
	EXPECT_EQ(Received.TransitionType, EOstrelTransitionType::Staircase);
	EXPECT_EQ(Received.NewLocation, FVector(100.0, 200.0, -3900.0));
	// Only recent transitions are kept; the oldest go first.
	for (int32 Id = 8; Id < 40; ++Id)
	{
		Generator->MulticastOnPlayerTransition_Implementation(Transition(Id));
	}
	ASSERT_EQ(Generator->GetReceivedTransitions().Num(), 16);
	EXPECT_EQ(Generator->GetReceivedTransitions()[0].PlayerId, 24);
	EXPECT_EQ(Generator->GetReceivedTransitions().Last().PlayerId, 39);
}

TEST_F(LevelGeneratorTransitionsTest, BlackoutsAreRememberedPerLayer)
{
	EXPECT_FALSE(Generator->IsInGlobalBlackout());
	Generator->MulticastStartBlackout_Implementation(5.0f);
	EXPECT_TRUE(Generator->IsInGlobalBlackout());
	Generator->MulticastEndBlackout_Implementation();
	EXPECT_FALSE(Generator->IsInGlobalBlackout());
	Generator->MulticastLayerBlackout_Implementation(2, true);
	Generator->MulticastLayerBlackout_Implementation(0, false);
	Generator->MulticastLayerBlackout_Implementation(2, false);
	ASSERT_NE(Generator->GetAnnouncedLayerBlackouts().Find(2), nullptr);
	EXPECT_FALSE(*Generator->GetAnnouncedLayerBlackouts().Find(2));
	EXPECT_EQ(Generator->GetAnnouncedLayerBlackouts().Num(), 2);
}

TEST_F(LevelGeneratorTransitionsTest, RemoteCallsAreDeclaredForTheNetwork)
{
	const struct
	{
		const TCHAR* Name;
		EFunctionFlags Kind;
	} Calls[] = {
		{TEXT("MulticastPlayTransitionSound"), FUNC_NetMulticast},
		{TEXT("MulticastEndBlackout"), FUNC_NetMulticast},
		{TEXT("MulticastStartBlackout"), FUNC_NetMulticast},
		{TEXT("MulticastLayerBlackout"), FUNC_NetMulticast},
		{TEXT("MulticastOnPlayerTransition"), FUNC_NetMulticast},
		{TEXT("ServerRequestLevelTransition"), FUNC_NetServer},
	};
	for (const auto& Call : Calls)
	{
		const UFunction* Function = AOstrelLevelGenerator::StaticClass()->FindFunctionByName(FName(Call.Name));
		ASSERT_NE(Function, nullptr) << FString(Call.Name).ToUtf8();
		EXPECT_TRUE(Function->HasAnyFunctionFlags(Call.Kind)) << FString(Call.Name).ToUtf8();
		EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_NetReliable)) << FString(Call.Name).ToUtf8();
	}
	EXPECT_TRUE(AOstrelLevelGenerator::StaticClass()->FindFunctionByName(FName(TEXT("ServerRequestLevelTransition")))->HasAnyFunctionFlags(FUNC_NetValidate));
}
} // namespace
