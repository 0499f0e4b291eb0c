/*
 * Overrides the two multicast bodies of the level generator so that each first appends its
 * arguments to an array and then runs the base implementation, which keeps the generator's own
 * behaviour. The arrays hold messages in call order, duplicates included, and nothing here empties
 * them, so counting one step means comparing with an earlier length.
 */
#pragma once

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "CountingLevelGenerator.generated.h"

// A level generator that writes down every layer-blackout and player-transition message that reaches it.
UCLASS()
class ACountingLevelGenerator : public AOstrelLevelGenerator
{
	GENERATED_BODY()

public:
	explicit ACountingLevelGenerator(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get())
		: AOstrelLevelGenerator(ObjectInitializer)
	{
	}

	void MulticastLayerBlackout_Implementation(int32 LayerIndex, bool bBlackout) override
	{
		LayerBlackoutMessages.Add(TPair<int32, bool>(LayerIndex, bBlackout));
		AOstrelLevelGenerator::MulticastLayerBlackout_Implementation(LayerIndex, bBlackout);
	}

	void MulticastOnPlayerTransition_Implementation(const FThemeTransitionData& TransitionData) override
	{
		TransitionMessages.Add(TransitionData);
		AOstrelLevelGenerator::MulticastOnPlayerTransition_Implementation(TransitionData);
	}

	TArray<TPair<int32, bool>> LayerBlackoutMessages;
	TArray<FThemeTransitionData> TransitionMessages;
};
