#include "Ostrel_Grove/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "CoreUObject/CoreNet.h"
#include "Engine/GameplayStatics.h"
#include "Engine/Pawn.h"
#include "Engine/SceneComponent.h"
#include "Engine/World.h"
#include "Ostrel_Grove/OstrelServerStore.h"

AOstrelLevelGenerator::AOstrelLevelGenerator(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	bAlwaysRelevant = true;
	SetReplicateMovement(false);

	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("RootComponent"));
	Root->SetMobility(EComponentMobility::Movable);
	SetRootComponent(Root);

	// One rand() value seeds both, so a generator that never reaches its start-up still has a consistent cell stream.
	WorldSeed = FMath::Rand();
	GenerationStream.Initialize(WorldSeed);
}

void AOstrelLevelGenerator::BeginDestroy()
{
	if (UWorld* World = GetWorld())
	{
		// The timers of this actor die with it; nothing else of the world may outlive it here.
		World->GetTimerManager().ClearAllTimersForObject(this);
	}
	Super::BeginDestroy();
}

void AOstrelLevelGenerator::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AOstrelLevelGenerator, WorldSeed);
	DOREPLIFETIME(AOstrelLevelGenerator, ArrivalInstanceId);
	DOREPLIFETIME(AOstrelLevelGenerator, bWorldSeedReady);
	DOREPLIFETIME(AOstrelLevelGenerator, LevelSwitchCounter);
	DOREPLIFETIME(AOstrelLevelGenerator, CurrentTheme);
	DOREPLIFETIME(AOstrelLevelGenerator, PlayerThemeStates);
	DOREPLIFETIME(AOstrelLevelGenerator, LevelLayers);
	DOREPLIFETIME(AOstrelLevelGenerator, TimeOfDay);
	DOREPLIFETIME(AOstrelLevelGenerator, bHordeStarted);
	DOREPLIFETIME(AOstrelLevelGenerator, bFinishLineReached);
}

void AOstrelLevelGenerator::BeginPlay()
{
	Super::BeginPlay();

	// 1. Without a theme there is nothing to build.
	bGeneratorInitialized = false;
	if (!CurrentTheme)
	{
		UE_LOG(LogTemp, Error,
			TEXT("OstrelGenerator %s: No CurrentTheme set \u2014 BeginPlay SKIPPED. Set a theme in the Details panel or delete this actor from the level."),
			*GetName());
		SetActorTickEnabled(false);
		return;
	}

	// 2. Only one generator may own the grid.
	TArray<AActor*> Generators;
	UGameplayStatics::GetAllActorsOfClass(this, AOstrelLevelGenerator::StaticClass(), Generators);
	if (Generators.Num() > 1)
	{
		UE_LOG(LogTemp, Error, TEXT("OstrelGenerator: %d generators found in level! Only 1 is supported. Delete extras from the level."),
			Generators.Num());
		for (AActor* Actor : Generators)
		{
			const AOstrelLevelGenerator* Other = Cast<AOstrelLevelGenerator>(Actor);
			if (Other && Other != this && Other->bGeneratorInitialized)
			{
				UE_LOG(LogTemp, Error, TEXT("OstrelGenerator %s: Another generator (%s) is already active. Disabling this duplicate."),
					*GetName(), *Other->GetName());
				SetActorTickEnabled(false);
				return;
			}
		}
	}

	// 3.
	MaxRenderRadius = FMath::Max(RenderRadius, 3);

	// 7. Theme application.
	ApplyTheme();

	// 8.
	LoadedRooms.Empty();

	if (HasAuthority())
	{
		// 10 to 12.
		if (!ChooseWorldSeed())
		{
			return;
		}
		// 15. Players present at start-up stand in the middle of the start cell.
		APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
		CachedPlayerPawn = Pawn;
		if (Pawn)
		{
			RegisterPlayerPawn(Pawn);
			const FVector Origin = GetActorLocation();
			const FVector Start(ActiveStartGridX * RoomSize + Origin.X + RoomSize / 2.0f, ActiveStartGridY * RoomSize + Origin.Y + RoomSize / 2.0f,
				Origin.Z + CurrentLevelZOffset + 90.0f);
			Pawn->SetActorLocation(Start);
			if (bLinearHallway)
			{
				Pawn->SetActorRotation(FRotator(0.0, 90.0, 0.0));
			}
		}
		// 16.
		bGeneratorInitialized = true;
		return;
	}

	// 17. A client never draws or stores a seed; it builds once the server's arrives.
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGenerator: Client waiting for replicated WorldSeed before generating rooms."));
	bLocalLevelDirty = true;
	APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
	CachedPlayerPawn = Pawn;
	if (Pawn)
	{
		RegisterPlayerPawn(Pawn);
	}
	if (bWorldSeedReady)
	{
		OnRep_WorldSeed();
	}
}

bool AOstrelLevelGenerator::ChooseWorldSeed()
{
	// 10. A dedicated server keeps its world for ever; other servers draw a new one on each start.
	int32 Seed = FMath::Rand();
	if (GetNetMode() == NM_DedicatedServer)
	{
		const FString AnchorPath = FOstrelServerStore::GetWorldAnchorPath(FPaths::ProjectSavedDir());
		int32 StoredSeed = 0;
		FString Error;
		if (!FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath, Seed, StoredSeed, Error))
		{
			UE_LOG(LogTemp, Error, TEXT("Ostrel world storage: %s Refusing to generate a replacement world."), *Error);
			SetActorTickEnabled(false);
			FPlatformMisc::RequestExitWithStatus(false, 1);
			return false;
		}
		Seed = StoredSeed;
	}
	// 11 and 12.
	SeedWorld(Seed);
	UE_LOG(LogTemp, Log, TEXT("OstrelGenerator: WorldSeed = %d"), WorldSeed);
	bWorldSeedReady = true;
	return true;
}

FIntPoint AOstrelLevelGenerator::StartCellFromSeed(int32 Seed)
{
	const FRandomStream Stream(Seed);
	const int32 X = static_cast<int32>(Stream.GetFraction() * 101.0f) - 50;
	const int32 Y = static_cast<int32>(Stream.GetFraction() * 101.0f) - 50;
	return FIntPoint(X, Y);
}

void AOstrelLevelGenerator::SeedWorld(int32 Seed)
{
	WorldSeed = Seed;
	GenerationStream.Initialize(Seed);
	const FIntPoint Start = StartCellFromSeed(Seed);
	ActiveStartGridX = Start.X;
	ActiveStartGridY = Start.Y;
	CenterCell = Start;
}

void AOstrelLevelGenerator::ApplyTheme()
{
	if (!CurrentTheme)
	{
		return;
	}
	const UOstrelLevelTheme& Theme = *CurrentTheme;
	RoomSize = Theme.RoomSize;
	WallHeight = Theme.WallHeight;
	WallSpawnChance = Theme.WallSpawnChance;
	RoomHoleChance = Theme.RoomHoleChance;
	CorridorBlockingChance = Theme.CorridorBlockingChance;
	bSpawnStalker = Theme.bAllowEntitySpawns && !Theme.ShouldBlockStalkerSpawns();
	CurrentLevelZOffset = Theme.LevelZOffset;
	bLinearHallway = Theme.UsesLinearHallway();
	HallwayLengthTiles = bLinearHallway ? GetHallwayLengthInCells(Theme) : 0;
	HallwayWidthTiles = (!bLinearHallway || Theme.bHordeChase) ? 1 : FMath::Max(1, Theme.HallwayWidthTiles);
	// A Poolrooms level always has its water and pools, whatever its flags say.
	const bool bPoolrooms = IsPoolroomsTheme(&Theme);
	bLevelHasWater = Theme.bSpawnWater || bPoolrooms;
	CurrentWaterHeight = Theme.WaterHeight;
	bPoolroomsDecorations = Theme.bSpawnPoolroomsDecorations || bPoolrooms;
}

void AOstrelLevelGenerator::OnRep_WorldSeed()
{
	// The client's level preparation: the same generation seed and start cell as the server's.
	if (!bWorldSeedReady)
	{
		return;
	}
	SeedWorld(WorldSeed);
	bLocalLevelDirty = false;
	bGeneratorInitialized = true;
}

void AOstrelLevelGenerator::OnRep_CurrentTheme()
{
	ApplyTheme();
}

void AOstrelLevelGenerator::OnRep_PlayerThemeStates()
{
	// The registered pawns' cells and layers are read from the states on demand; nothing is derived here yet.
}

void AOstrelLevelGenerator::OnRep_LevelLayers()
{
	// Layer themes are looked up from the records when a cell asks; nothing is cached from them yet.
}

bool AOstrelLevelGenerator::IsAnyPlayerAtZOffset(float ZOffset) const
{
	return PlayerThemeStates.ContainsByPredicate(
		[ZOffset](const FPlayerThemeState& State) { return FMath::Abs(State.LevelZOffset - ZOffset) <= 1.0f; });
}

void AOstrelLevelGenerator::RegisterPlayerPawn(APawn* Pawn)
{
	if (!Pawn || FindPlayerThemeState(Pawn))
	{
		return;
	}
	AllPlayerPawns.AddUnique(Pawn);
	FPlayerThemeState State;
	State.PlayerId = static_cast<int32>(Pawn->GetUniqueID());
	State.PlayerPawn = Pawn;
	State.CurrentTheme = CurrentTheme.Get();
	State.LevelZOffset = CurrentLevelZOffset;
	State.LayerIndex = ActiveLayerIndex;
	State.GridX = ActiveStartGridX;
	State.GridY = ActiveStartGridY;
	PlayerThemeStates.Add(State);
}

const FPlayerThemeState* AOstrelLevelGenerator::FindPlayerThemeState(const APawn* Pawn) const
{
	if (!Pawn)
	{
		return nullptr;
	}
	return PlayerThemeStates.FindByPredicate([Pawn](const FPlayerThemeState& State) { return State.PlayerPawn.Get() == Pawn; });
}

UOstrelLevelTheme* AOstrelLevelGenerator::GetLayerTheme(int32 LayerIndex) const
{
	for (const FLevelLayerInfo& Layer : LevelLayers)
	{
		if (Layer.LayerIndex == LayerIndex)
		{
			return Layer.Theme.Get();
		}
	}
	return LayerIndex == ActiveLayerIndex ? CurrentTheme.Get() : nullptr;
}
