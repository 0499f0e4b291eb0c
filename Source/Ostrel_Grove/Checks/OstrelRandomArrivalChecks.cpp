// Foundation check of fresh arrivals on three real levels: each survivor lands on generated floor with room for its
// capsule, near the level's start, far from the survivors already there, never at the bottom of deep water, without
// moving anyone and without building the whole render radius; a reconnect with a saved place skips the draw, and a
// completely blocked neighbourhood is refused.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
constexpr int32 ArrivalSeed = 840841720;
const TCHAR* const ArrivalThemes[] = {TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"),
	TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun")};

// Height is left out because separation is a distance across the floor plan: (0, 0, 0) and (300,
// 400, 90) are 500 apart.
double HorizontalDistance(const FVector& A, const FVector& B)
{
	return FVector2D(A.X - B.X, A.Y - B.Y).Size();
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelRandomArrivalsTest, "Ostrel.Foundation.RandomArrivals", OstrelChecks::EditorCheckFlags)

bool FOstrelRandomArrivalsTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (!TestNotNull(TEXT("Random arrival generator"), Generator))
	{
		return false;
	}
	// Both fields are set before the first travel, so the generator starts from this fixed seed on
	// each run of the check.
	Generator->WorldSeed = ArrivalSeed;
	Generator->bWorldSeedReady = true;
	TArray<AOstrelPlayer*> Survivors;
	// One generator and one survivor list serve all three themes, so later levels are entered
	// while survivors of the earlier ones are still in the world.
	for (const TCHAR* Path : ArrivalThemes)
	{
		UOstrelLevelTheme* Theme = LoadTheme(Path);
		if (!TestNotNull(TEXT("Random arrivals use actual playable geometry"), Theme))
		{
			return false;
		}
		// The theme gives the separation in cells; 4 cells of 500 units would demand 2000 units.
		// The cast keeps the product in double.
		const double Separation = Theme->ArrivalSeparationCells * static_cast<double>(Theme->RoomSize);
		for (int32 Arrival = 0; Arrival < 3; ++Arrival)
		{
			// Before[i] belongs to Survivors[i]. The new survivor joins the list only at the end
			// of the pass, so the two arrays keep matching indices while they are compared.
			TArray<FVector> Before;
			for (const AOstrelPlayer* Earlier : Survivors)
			{
				Before.Add(Earlier->GetActorLocation());
			}
			// Spawn points step 200 units along X with the total count, from 500 for the first
			// survivor to 2100 for the ninth, so no two share one.
			const FVector Spawn(500.0 + 200.0 * Survivors.Num(), 500.0, 200.0);
			AOstrelPlayer* Survivor = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), Spawn, FRotator::ZeroRotator);
			if (!TestNotNull(TEXT("Arriving survivor"), Survivor))
			{
				return false;
			}
			Survivor->LevelGenerator = Generator;
			// LoadedRooms still holds rooms from earlier arrivals, so only the growth is judged:
			// at most 20 more rooms after this travel.
			const int32 RoomsBefore = Generator->LoadedRooms.Num();
			// The unset optional is what asks for a fresh place; the reconnect below passes a
			// location in the same argument.
			if (!TestTrue(TEXT("Fresh arrival succeeds on validated playable floor"),
					Generator->TravelPlayerToTheme(Theme, Survivor, TOptional<FVector>(), 0.0f, 0)))
			{
				return false;
			}
			TestTrue(TEXT("Fresh search builds a bounded entry neighbourhood, not the whole render radius"),
				Generator->LoadedRooms.Num() - RoomsBefore < 21);
			const FPlayerThemeState* State = Generator->GetPlayerThemeState(Survivor);
			if (!TestNotNull(TEXT("Successful arrival commits the player's own level state"), State))
			{
				return false;
			}
			const FVector Arrived = Survivor->GetActorLocation();
			TestTrue(TEXT("Arrived capsule has verified clear space and walkable support"), Generator->IsCheckpointValidForPawn(Survivor, Arrived));
			for (int32 Index = 0; Index < Before.Num(); ++Index)
			{
				const AOstrelPlayer* Earlier = Survivors[Index];
				TestTrue(TEXT("New arrival leaves existing survivors untouched"), Earlier->GetActorLocation().Equals(Before[Index], 0.01));
				const FPlayerThemeState* EarlierState = Generator->FindPlayerThemeState(Earlier);
				// Survivors of the earlier themes are still in the list but stand on other levels,
				// so the separation rule is applied only where the current theme matches.
				if (EarlierState && EarlierState->CurrentTheme.Get() == Theme)
				{
					TestTrue(TEXT("New survivors retain full configured separation from this level's players"),
						HorizontalDistance(Earlier->GetActorLocation(), Arrived) >= Separation);
				}
			}
			const FLevelLayerInfo* Layer = Generator->FindLayerInfo(Theme);
			// Each axis is limited on its own, which makes the region a square. With a spread of 6
			// and a start cell of (0, 0), cell (6, -6) passes and (7, 0) fails.
			TestTrue(TEXT("Random placement remains within the configured bounded region"),
				Layer && FMath::Abs(State->GridX - Layer->StartingGridX) <= Theme->ArrivalSpreadCells &&
					FMath::Abs(State->GridY - Layer->StartingGridY) <= Theme->ArrivalSpreadCells);
			if (Theme->bSpawnWater)
			{
				// The actor location is the capsule's centre, so half its height is taken off to
				// reach the feet. With the surface at 100, feet at 40 pass and feet at 39 fail;
				// feet above the surface give a negative depth and pass.
				const double Surface = Theme->LevelZOffset + Generator->GetActorLocation().Z + Theme->WaterHeight;
				const double Feet = Arrived.Z - Survivor->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
				TestTrue(TEXT("Fresh water-level arrival avoids deep pool bottoms"), Surface - Feet <= 60.0);
			}
			Survivors.Add(Survivor);
		}

		// A reconnect with its saved place lands there, facing the saved way.
		AOstrelPlayer* Last = Survivors.Last();
		// Copied before the teleport moves the survivor away and turns it to yaw 0. Travel then
		// has to change both place and facing for the next checks to pass.
		const FVector Saved = Last->GetActorLocation();
		Last->TeleportTo(FVector(100.0, 100.0, 300.0), FRotator::ZeroRotator);
		TestTrue(TEXT("Checkpoint reconnect bypasses random selection"), Generator->TravelPlayerToTheme(Theme, Last, Saved, 72.0f, 0));
		TestTrue(TEXT("Reconnect retains its original clear saved location"), Last->GetActorLocation().Equals(Saved, 0.01));
		TestEqual(TEXT("Reconnect retains saved facing"), Last->GetActorRotation().Yaw, 72.0, 0.1);
	}

	// A neighbourhood filled by a blocking volume offers no arrival.
	AOstrelPlayer* Last = Survivors.Last();
	const FPlayerThemeState* State = Generator->GetPlayerThemeState(Last);
	// A null State makes Theme null as well, so the one check below also covers the later use of
	// State->LayerIndex.
	const UOstrelLevelTheme* Theme = State ? State->CurrentTheme.Get() : nullptr;
	if (!TestNotNull(TEXT("Last survivor's level"), Theme))
	{
		return false;
	}
	UBoxComponent* Block = NewObject<UBoxComponent>(Generator, FName(TEXT("ArrivalObstruction")));
	Block->SetupAttachment(Generator->GetRootComponent());
	// A box extent is a half size: the volume is two rooms wide each way and four wall heights
	// tall, centred on the survivor.
	Block->SetBoxExtent(FVector(Theme->RoomSize, Theme->RoomSize, 2.0 * Theme->WallHeight));
	Block->SetWorldLocation(Last->GetActorLocation());
	Block->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Block->SetCollisionProfileName(FName(TEXT("BlockAll")));
	// Registered last, so the box enters the world with its attachment, size, position and
	// collision profile already in place.
	Block->RegisterComponent();
	FVector Found;
	TestFalse(TEXT("A completely obstructed arrival area is rejected"),
		Generator->FindFreshArrivalLocation(Theme, Last, State->LayerIndex, Last->GetActorLocation(), 0.0, Found));
	Block->DestroyComponent();
	return true;
}
