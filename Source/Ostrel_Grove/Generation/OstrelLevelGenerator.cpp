#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "CoreUObject/CoreNet.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

#include <initializer_list>

AOstrelLevelGenerator::AOstrelLevelGenerator(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	bAlwaysRelevant = true;
	SetReplicateMovement(false);

	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("RootComponent"));
	Root->SetMobility(EComponentMobility::Movable);
	Root->SetCanEverAffectNavigation(false);
	SetRootComponent(Root);

	// One rand() value seeds both, so a generator that never reaches its start-up still has a consistent cell stream.
	WorldSeed = FMath::Rand();
	GenerationStream.Initialize(WorldSeed);
}

void AOstrelLevelGenerator::BeginDestroy()
{
	NoclipPostProcess = nullptr;
	if (UWorld* World = GetWorld())
	{
		// The timers of this actor die with it; nothing else of the world may outlive it here.
		World->GetTimerManager().ClearAllTimersForObject(this);
	}
	// Drop, without destroying, what the generator only borrowed or made for effects, so nothing reaches through
	// a half-destroyed generator to them.
	VHSGlitchMID = nullptr;
	LevelPostProcess = nullptr;
	BackgroundMusicComponent = nullptr;
	WaterAmbienceComponent = nullptr;
	BackgroundMusicSound = nullptr;
	WaterAmbienceSound = nullptr;
	WaterFootstepSound = nullptr;
	WaterSplashSound = nullptr;
	FloorFootstepSound = nullptr;
	WaterPlaneComponent = nullptr;
	for (TObjectPtr<UStaticMesh>* Mesh : {&WallMesh, &FloorMesh, &CeilingMesh, &LightFixtureMesh, &SealerPlaneMesh, &WaterMesh, &PillarMesh,
			 &ColumnMesh, &LadderMesh, &RailingMesh, &PipeMesh, &StaircaseMesh, &SlideMesh, &DivingBoardMesh, &DrainMesh, &ChairMesh,
			 &TableMesh, &OutletMesh, &FilingCabinetMesh})
	{
		*Mesh = nullptr;
	}
	for (TObjectPtr<UMaterialInterface>* Material :
		{&WallMaterial, &FloorMaterial, &CeilingMaterial, &LightFixtureMaterial, &SealerPlaneMaterial, &WaterMaterial, &PillarMaterial,
			&ColumnMaterial, &DeepPoolFloorMaterial, &LadderMaterial, &RailingMaterial, &PipeMaterial, &StaircaseMaterial, &SlideMaterial,
			&DivingBoardMaterial, &DrainMaterial, &ChairMaterial, &TableMaterial, &OutletMaterial, &FilingCabinetMaterial})
	{
		*Material = nullptr;
	}
	SealerPlaneComponent = nullptr;
	FluorescentHumSound = nullptr;
	WallPhysicsMaterial = nullptr;
	BlackoutStartSound = nullptr;
	BlackoutEndSound = nullptr;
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

	// Without a theme there is nothing to build.
	bGeneratorInitialized = false;
	if (!CurrentTheme)
	{
		UE_LOG(LogTemp, Error,
			TEXT("OstrelGenerator %s: No CurrentTheme set — BeginPlay SKIPPED. Set a theme in the Details panel or delete this actor from the level."),
			*GetName());
		SetActorTickEnabled(false);
		return;
	}

	// Only one generator may own the grid.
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

	// The designer's radius caps the player's setting.
	MaxRenderRadius = FMath::Max(RenderRadius, 3);
	RefreshRenderRadiusFromSettings();

	// Nothing of an earlier run or of the editor survives below the root, shadow twins included.
	if (RoomShadowOutput)
	{
		RoomShadowOutput->Clear(EOstrelShadowReleaseReason::LevelCleared);
	}
	DestroyGeneratedComponents();

	// The level's atmosphere and theme.
	EnsureAtmosphereComponents();
	ApplyTheme();
	if (HasAuthority())
	{
		ShowLevelTransitionPopup(CurrentTheme);
		PublishLevelStateToGameInstance(CurrentTheme);
	}

	// No rooms and no queued work yet.
	LoadedRooms.Empty();
	GenerationQueue.Empty();
	UnloadQueue.Empty();
	RoomsBuiltCount = 0;

	if (HasAuthority())
	{
		// The world seed and the start cell it gives.
		if (!ChooseWorldSeed())
		{
			return;
		}
		if (bLinearHallway)
		{
			RebuildLayerBookkeeping();
		}
		// The rooms around the start cell exist before the first frame ends.
		GenerateFirstRooms();
		// The players present at start-up stand on the start cell.
		PlaceStartupPlayers();
		bGeneratorInitialized = true;
		if (SkyLightComponent && !SkyLightComponent->IsBeingDestroyed())
		{
			SkyLightComponent->RecaptureSky();
		}
		return;
	}

	// A client never draws or stores a seed; it builds once the server's arrives.
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGenerator: Client waiting for replicated WorldSeed before generating rooms."));
	bLocalLevelDirty = true;
	APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
	CachedPlayerPawn = Pawn;
	if (Pawn)
	{
		RegisterPlayerPawn(Pawn);
		if (ACharacter* Character = Cast<ACharacter>(Pawn))
		{
			Character->GetCharacterMovement()->StopMovementImmediately();
		}
	}
	if (bWorldSeedReady)
	{
		OnRep_WorldSeed();
	}
}

void AOstrelLevelGenerator::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The shadow twins, the distant scenery and the navigation bounds are ours; none outlives the play session.
	if (RoomShadowOutput)
	{
		RoomShadowOutput->Clear(EOstrelShadowReleaseReason::EndPlay);
	}
	ClearDistantIndoorShell();
	ClearRuntimeNavigation();
	Super::EndPlay(EndPlayReason);
}

void AOstrelLevelGenerator::DestroyGeneratedComponents()
{
	USceneComponent* Root = GetRootComponent();
	if (!Root)
	{
		return;
	}
	TArray<USceneComponent*> Descendants;
	Root->GetChildrenComponents(true, Descendants);
	for (USceneComponent* Component : Descendants)
	{
		if (Component && !Component->IsBeingDestroyed())
		{
			Component->DestroyComponent();
		}
	}
}

FVector AOstrelLevelGenerator::GetStartCellCentre(float Z) const
{
	const FVector Origin = GetActorLocation();
	return FVector(ActiveStartGridX * RoomSize + Origin.X + RoomSize / 2.0f, ActiveStartGridY * RoomSize + Origin.Y + RoomSize / 2.0f, Z);
}

void AOstrelLevelGenerator::PlaceStartupPlayers()
{
	const FRotator HallwayFacing(0.0, 90.0, 0.0);
	const FVector Start = GetStartCellCentre(GetLayerFloorZ(ActiveLayerIndex) + 90.0f);
	APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0);
	CachedPlayerPawn = Pawn;
	if (Pawn)
	{
		RegisterPlayerPawn(Pawn);
		Pawn->SetActorLocation(Start);
		// Registration recorded the cell the pawn stood in before it was moved; its state names where it is now.
		if (HasAuthority() && FindPlayerThemeState(Pawn))
		{
			UpdatePlayerThemeState(Pawn, CurrentTheme, Start);
		}
		if (bLinearHallway)
		{
			Pawn->SetActorRotation(HallwayFacing);
			if (APlayerController* Controller = Cast<APlayerController>(Pawn->GetController()))
			{
				Controller->SetControlRotation(HallwayFacing);
			}
		}
		UpdateRuntimeNavigation();
	}

	// The first player stands on the floor the start rooms just built, not 90 cm above where it might be.
	APlayerController* FirstController = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
	APawn* FirstPawn = FirstController ? FirstController->GetPawn() : nullptr;
	if (!FirstPawn)
	{
		return;
	}
	FVector Landing = Start;
	FCollisionQueryParams Params(FName(TEXT("SpawnFloorLand")), false, FirstPawn);
	FHitResult Hit;
	ACharacter* Character = Cast<ACharacter>(FirstPawn);
	if (GetWorld()->LineTraceSingleByChannel(Hit, Start, Start - FVector(0.0, 0.0, 500.0), ECC_WorldStatic, Params) && Character)
	{
		Landing.Z = Hit.ImpactPoint.Z + Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 1.0;
	}
	FirstPawn->SetActorLocation(Landing, false, nullptr, ETeleportType::TeleportPhysics);
	if (Character)
	{
		Character->GetCharacterMovement()->Velocity = FVector::ZeroVector;
		Character->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	}
	if (bLinearHallway)
	{
		FirstPawn->SetActorRotation(HallwayFacing);
		FirstController->SetControlRotation(HallwayFacing);
	}
}

bool AOstrelLevelGenerator::ChooseWorldSeed()
{
	// A dedicated server keeps its world for ever; other servers draw a new one on each start.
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
	// The seed and the start cell; the arrival instance names this server world in every arrival from now on.
	SeedWorld(Seed);
	UE_LOG(LogTemp, Log, TEXT("OstrelGenerator: WorldSeed = %d"), WorldSeed);
	EnsureArrivalInstanceId();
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
	SetStreamingCentre(Start.X, Start.Y);
}

void AOstrelLevelGenerator::OnRep_CurrentTheme()
{
	// A new server theme never replaces the local player's prepared one by itself; it only asks the same question.
	if (HasActorBegunPlay())
	{
		OnRep_PlayerThemeStates();
	}
}

void AOstrelLevelGenerator::OnRep_PlayerThemeStates()
{
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: PlayerThemeStates replicated (%d players)"), PlayerThemeStates.Num());
	UWorld* World = GetWorld();
	APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
	APawn* Pawn = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
	if (!HasActorBegunPlay() || !Pawn)
	{
		return;
	}
	const FPlayerThemeState* State = PlayerThemeStates.FindByPredicate(
		[Pawn](const FPlayerThemeState& Entry) { return Entry.PlayerPawn.Get() == Pawn && !Entry.CurrentTheme.IsNull(); });
	if (!State)
	{
		return;
	}
	// The local player's own level, when it is the one prepared, stays the current theme whatever the server's is.
	UOstrelLevelTheme* Theme = State->CurrentTheme.Get();
	if (Theme && Theme == PreparedTheme.Get() && State->LayerIndex == ActiveLayerIndex)
	{
		CurrentTheme = Theme;
	}
	// A client also rebuilds for a new arrival of its pawn, even into the same level.
	const bool bNewArrival = GetNetMode() == NM_Client && !State->Arrival.Identity.Matches(PreparedArrivalIdentity);
	if (!bGeneratorInitialized || Theme != PreparedTheme.Get() || State->LayerIndex != ActiveLayerIndex || bNewArrival)
	{
		bLocalLevelDirty = true;
	}
	if (bLocalLevelDirty && bWorldSeedReady)
	{
		OnRep_WorldSeed();
	}
}

void AOstrelLevelGenerator::OnRep_LevelLayers()
{
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: LevelLayers replicated (%d layers)"), LevelLayers.Num());
	if (HasActorBegunPlay() && bLocalLevelDirty && bWorldSeedReady)
	{
		OnRep_WorldSeed();
	}
	// A layer's replicated blackout reaches the viewer's fogs and sky lights.
	RefreshLayerLighting();
}

bool AOstrelLevelGenerator::IsAnyPlayerAtZOffset(float ZOffset) const
{
	return PlayerThemeStates.ContainsByPredicate(
		[ZOffset](const FPlayerThemeState& State) { return FMath::Abs(State.LevelZOffset - ZOffset) <= 1.0f; });
}
