#pragma once

#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

// The standalone game of the player fixture with one stalker on layer 0 of its generator, and the fixture's pawn
// (and any further player) registered on a layer of the test's choosing.
class OstrelStalkerTest : public FOstrelPlayerTest
{
protected:
	void SetUp() override
	{
		FOstrelPlayerTest::SetUp();
		PutOnLayer(Pawn, 0);
		Stalker = SpawnStalker(FVector(1000.0, 0.0, 96.0));
		ASSERT_NE(Stalker, nullptr);
	}

	AOstrelStalker* SpawnStalker(const FVector& Location)
	{
		AOstrelStalker* Spawned = World->SpawnActor<AOstrelStalker>(AOstrelStalker::StaticClass(), Location, FRotator::ZeroRotator);
		if (Spawned)
		{
			Spawned->EntityLayerIndex = 0;
			Generator->RegisterStalker(Spawned);
			Spawned->bUseNavMesh = false;
		}
		return Spawned;
	}

	void PutOnLayer(APawn* Player, int32 Layer)
	{
		Generator->RegisterPlayerPawn(Player);
		for (FPlayerThemeState& State : Generator->PlayerThemeStates)
		{
			if (State.PlayerPawn.Get() == Player)
			{
				State.LayerIndex = Layer;
				return;
			}
		}
		FPlayerThemeState State;
		State.PlayerPawn = Player;
		State.LayerIndex = Layer;
		Generator->PlayerThemeStates.Add(State);
	}

	AOstrelPlayer* AddPlayer(const FVector& Location, int32 Layer)
	{
		AOstrelPlayer* Player = SpawnPlayer(Location);
		PutOnLayer(Player, Layer);
		return Player;
	}

	AOstrelStalker* Stalker = nullptr;
};
