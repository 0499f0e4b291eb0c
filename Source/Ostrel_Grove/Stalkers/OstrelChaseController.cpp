/*
 * Runs a hallway chase step by step on the server and shows its wall to the local player on that
 * layer. A run passes through grace, start delay, advancing wall and completion, then starts over
 * when a new group replaces the finishers. Who takes part is read afresh from the generator's
 * player theme states, so pawns join and leave with their layer index; only the finishers are
 * remembered here. InitializeChase has to succeed before Tick advances anything, and the private
 * door and row helpers rely on their callers having checked Theme and Generator.
 */
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include "CoreUObject/CoreNet.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace
{
constexpr float NoHorde = 99999.0f;
// The longest grace a runner lingering in the safe zone keeps open.
constexpr float MaxSafeZoneGraceSeconds = 30.0f;
// A runner this close ahead of the wall is caught.
constexpr double CatchDistance = 100.0;
// Near a side wall within this distance, a runner stands at that wall's door.
constexpr double DoorReach = 100.0;
// How high a finisher that is no character is placed above the floor.
constexpr double DefaultHalfHeight = 90.0;
// The wall's sound is loudest and deepest at the wall and quietest from this far ahead (m).
constexpr float QuietDistanceMeters = 200.0f;
} // namespace

AOstrelChaseController::AOstrelChaseController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	bAlwaysRelevant = true;

	Wall = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("HordeWall"));
	SetRootComponent(Wall);
	// The wall touches nobody: AdvanceChase catches runners by comparing Y positions, so the
	// mesh's size has no effect on who dies.
	Wall->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Wall->SetVisibility(false, true);

	Audio = CreateDefaultSubobject<UAudioComponent>(TEXT("HordeAudio"));
	Audio->SetupAttachment(Wall);
	Audio->SetAutoActivate(false);
	Audio->SetUISound(false);
}

void AOstrelChaseController::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Doors is missing here because a TMap cannot replicate as a property; DoorGridYs and
	// UnlockedGridYs carry it. The three timers stay on the server too.
	DOREPLIFETIME(AOstrelChaseController, Generator);
	DOREPLIFETIME(AOstrelChaseController, Theme);
	DOREPLIFETIME(AOstrelChaseController, LayerIndex);
	DOREPLIFETIME(AOstrelChaseController, Start);
	DOREPLIFETIME(AOstrelChaseController, LengthTiles);
	DOREPLIFETIME(AOstrelChaseController, WidthTiles);
	DOREPLIFETIME(AOstrelChaseController, Floor);
	DOREPLIFETIME(AOstrelChaseController, Progress);
	DOREPLIFETIME(AOstrelChaseController, bStarted);
	DOREPLIFETIME(AOstrelChaseController, bSafeExpired);
	DOREPLIFETIME(AOstrelChaseController, bComplete);
	DOREPLIFETIME(AOstrelChaseController, Finishers);
	DOREPLIFETIME(AOstrelChaseController, bShortcut);
	DOREPLIFETIME(AOstrelChaseController, ShortcutGridY);
	DOREPLIFETIME(AOstrelChaseController, DoorGridYs);
	DOREPLIFETIME(AOstrelChaseController, UnlockedGridYs);
}

void AOstrelChaseController::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (HasAuthority() && bInitialized)
	{
		AdvanceChase(DeltaSeconds);
	}
	// A listen server does both steps, so its wall is drawn from the Progress just computed.
	if (GetNetMode() != NM_DedicatedServer)
	{
		UpdateHordePresentation();
	}
}

void AOstrelChaseController::InitializeChase(AOstrelLevelGenerator* InGenerator, UOstrelLevelTheme* InTheme, int32 InLayerIndex,
	const FVector& InStart, int32 InLengthTiles, int32 InWidthTiles, float InFloor, bool bInShortcut, int32 InShortcutGridY,
	const TMap<int32, bool>& InDoors)
{
	if (!HasAuthority() || bInitialized || !InGenerator || !InTheme)
	{
		return;
	}
	Generator = InGenerator;
	Theme = InTheme;
	LayerIndex = InLayerIndex;
	Start = InStart;
	LengthTiles = InLengthTiles;
	WidthTiles = InWidthTiles;
	Floor = InFloor;
	ShortcutGridY = InShortcutGridY;
	const bool bAbandoned = InTheme->bAbandonedHallway;
	bShortcut = bInShortcut && !bAbandoned;
	Doors = bAbandoned ? TMap<int32, bool>() : InDoors;
	DoorGridYs.Reset();
	UnlockedGridYs.Reset();
	for (const auto& Pair : Doors)
	{
		// Doors {3: locked, 5: unlocked} put 3 and 5 in DoorGridYs and only 5 in UnlockedGridYs.
		DoorGridYs.Add(Pair.Key);
		if (Pair.Value)
		{
			UnlockedGridYs.Add(Pair.Key);
		}
	}
	bInitialized = true;
	// A hallway without a safe zone gives no grace.
	bSafeExpired = InTheme->HallwaySafeZoneTiles < 1;
	ForceNetUpdate();
}

void AOstrelChaseController::AdvanceChase(float DeltaSeconds)
{
	// Only the server decides the chase; clients see it through replication.
	if (!HasAuthority() || !Generator.IsValid() || !Theme || !FMath::IsFinite(DeltaSeconds) || DeltaSeconds <= 0.0f)
	{
		return;
	}
	const double RoomSize = Theme->RoomSize;

	// A completed run sends its finishers on every second, until a fresh group arrives on the layer.
	if (bComplete)
	{
		if (!HasFreshGroup())
		{
			FinisherSendCountdown -= DeltaSeconds;
			if (FinisherSendCountdown <= 0.0f)
			{
				FinisherSendCountdown = 1.0f;
				SendFinishersOnward();
			}
			return;
		}
		// The same call goes on with the new run, so the newcomers' first frame already counts.
		ResetRun();
	}

	// The runners of this layer.
	const TArray<APawn*> Runners = CollectRunners();
	// An empty layer pauses the run: grace, start delay and wall keep their values until somebody
	// is there again.
	if (Runners.IsEmpty())
	{
		return;
	}

	// The safe-zone grace ends once every runner has left the zone, or after its longest grace.
	if (!bSafeExpired)
	{
		SafeZoneElapsed += DeltaSeconds;
		const bool bZone = Theme->HallwaySafeZoneTiles > 0;
		const double ZoneEndY = Start.Y + Theme->HallwaySafeZoneTiles * RoomSize;
		const bool bRunnerInZone =
			bZone && Runners.ContainsByPredicate([ZoneEndY](const APawn* Runner) { return Runner->GetActorLocation().Y < ZoneEndY; });
		// This latches until ResetRun, so walking back into the zone does not reopen the grace.
		// The start delay begins counting in this same tick.
		bSafeExpired = !(bRunnerInZone && SafeZoneElapsed < MaxSafeZoneGraceSeconds);
	}

	// The active runners: those who have not finished.
	TArray<APawn*> Active;
	for (APawn* Runner : Runners)
	{
		if (!IsFinisher(Runner))
		{
			Active.Add(Runner);
		}
	}
	const int32 ActiveCount = Active.Num();

	// The wall waits out the start delay, then advances faster for every extra runner; only the time beyond the
	// delay moves it on the tick it starts.
	if (Theme->bHordeChase && bSafeExpired && ActiveCount > 0)
	{
		// With a speed of 300 and 50 per extra player, three active runners make 400. Finishers do
		// not count, so the wall slows as runners finish.
		const float Speed = Theme->HordeSpeed + FMath::Max(ActiveCount - 1, 0) * Theme->HordeSpeedPerExtraPlayer;
		if (bStarted)
		{
			Progress += Speed * DeltaSeconds;
		}
		else
		{
			StartDelayElapsed += DeltaSeconds;
			bStarted = StartDelayElapsed >= Theme->HordeStartDelay;
			if (bStarted)
			{
				// With a 5 s delay and a 0.05 s frame that takes the count from 4.98 to 5.03, the
				// wall moves for 0.03 s. The upper bound keeps a negative delay from adding more
				// than one frame.
				Progress += Speed * FMath::Clamp(StartDelayElapsed - Theme->HordeStartDelay, 0.0f, DeltaSeconds);
			}
		}
	}

	// Runners past the finish line finish; those the wall reaches die. Finishers are never killed.
	const double FinishY = Start.Y + LengthTiles * RoomSize - FMath::Max(0.15 * RoomSize, 120.0);
	const double CatchY = Start.Y + Progress + CatchDistance;
	AOstrelGameMode* GameMode = GetOstrelGameMode();
	for (APawn* Runner : Active)
	{
		const double Y = Runner->GetActorLocation().Y;
		// The finish is tested first, so a runner past the line is spared this tick even if the
		// wall is there too or the teleport fails.
		if (Y >= FinishY)
		{
			FinishRunner(Runner);
		}
		else if (bStarted && Theme->bHordeChase && Y <= CatchY && GameMode)
		{
			GameMode->HandlePlayerDeath(Runner);
		}
	}

	// The run completes when nobody is left running and somebody finished; until then the doors work.
	const bool bAllDone = !CollectRunners().ContainsByPredicate([this](const APawn* Runner) { return !IsFinisher(Runner); });
	// The runners are collected again because the loop above may have changed them. An empty list
	// counts as done, so the check on Finishers is what keeps a run that nobody finished from
	// completing.
	if (bAllDone && !Finishers.IsEmpty())
	{
		bComplete = true;
		FinisherSendCountdown = 1.0f;
		SendFinishersOnward();
		ForceNetUpdate();
		return;
	}
	HandleSideDoors(Runners);
}

bool AOstrelChaseController::FinishRunner(APawn* Pawn)
{
	if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed() || IsFinisher(Pawn) || IsDead(Pawn) || !Theme)
	{
		return false;
	}
	const double RoomSize = Theme->RoomSize;
	ACharacter* Character = Cast<ACharacter>(Pawn);
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : DefaultHalfHeight;
	// The middle of the last tile, raised by the half height because a character's location is its
	// capsule's centre. With ten tiles of 400 this is 3,800 past the start, behind the finish line
	// at 3,880, so membership in Finishers, not position, tells who has finished.
	const FVector Landing(Start.X + 0.5 * RoomSize, Start.Y + (LengthTiles - 0.5) * RoomSize, Floor + HalfHeight + 1.0);
	// The last argument skips the check for blocking objects, so several finishers can land on the
	// same point.
	if (!Pawn->TeleportTo(Landing, FRotator(0.0, 90.0, 0.0), false, true))
	{
		return false;
	}
	// Recorded only after the teleport has worked; from here on the speed count, the kills and the
	// side doors pass this pawn over.
	Finishers.Add(Pawn);
	if (UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr)
	{
		Movement->StopMovementImmediately();
	}
	return true;
}

void AOstrelChaseController::SendFinishersOnward()
{
	AOstrelLevelGenerator* Owner = Generator.Get();
	// Without a finish destination the finishers simply stay on the last tile and the run remains
	// complete.
	if (!Owner || !Theme || !Theme->FinishDoorDestination)
	{
		return;
	}
	// A transfer changes the finisher's theme state; a copy keeps the walk stable.
	const TArray<TWeakObjectPtr<APawn>> Sending = Finishers;
	for (const TWeakObjectPtr<APawn>& Finisher : Sending)
	{
		APawn* Pawn = Finisher.Get();
		// Entries stay in Finishers after a transfer, so the layer test keeps the repeated sends
		// from moving a pawn that has already left.
		if (IsValid(Pawn) && !IsDead(Pawn) && IsOnLayer(Pawn))
		{
			Owner->NoclipToLevel(Theme->FinishDoorDestination, Pawn);
		}
	}
}

void AOstrelChaseController::HandleSideDoors(const TArray<APawn*>& Runners)
{
	AOstrelLevelGenerator* Owner = Generator.Get();
	if (!Owner || !Theme || Theme->bAbandonedHallway)
	{
		return;
	}
	for (APawn* Runner : Runners)
	{
		if (IsFinisher(Runner))
		{
			continue;
		}
		// One runner passes a door per tick; the others follow on the next ones.
		if (UOstrelLevelTheme* Destination = FindDoorDestination(*Runner))
		{
			Owner->NoclipToLevel(Destination, Runner);
			return;
		}
	}
}

UOstrelLevelTheme* AOstrelChaseController::FindDoorDestination(const APawn& Runner) const
{
	const FVector Location = Runner.GetActorLocation();
	// The shortcut wins over an emergency door on the same row. Without a destination it is passed
	// over and the emergency doors are still tried.
	if (bShortcut && Theme->ShortcutDoorDestination && IsAtDoor(Location, ShortcutGridY))
	{
		return Theme->ShortcutDoorDestination;
	}
	// Locked doors never open.
	for (const auto& Pair : Doors)
	{
		if (Pair.Value && IsAtDoor(Location, Pair.Key))
		{
			// If neither destination is set this returns null, which HandleSideDoors treats as
			// standing at no door.
			return Theme->EmergencyExitDestination ? Theme->EmergencyExitDestination : Theme->FinishDoorDestination;
		}
	}
	return nullptr;
}

void AOstrelChaseController::UpdateHordePresentation()
{
	// On a client these hold their defaults until the first replicated values arrive, and the wall
	// stays hidden as constructed.
	if (!Generator.IsValid() || !Theme || LengthTiles <= 0)
	{
		return;
	}
	// Only a machine whose own player runs this chase sees and hears its wall.
	const APawn* LocalRunner = FindLocalRunner();
	if (!LocalRunner || !bStarted || bComplete || !Theme->bHordeChase)
	{
		Wall->SetVisibility(false, true);
		Audio->Stop();
		return;
	}
	Wall->SetVisibility(true, true);
	if (!bPresentationConfigured)
	{
		ConfigurePresentation();
	}
	const double RoomSize = Theme->RoomSize;
	// This matches the middle between the walls of GetSideWalls. With tiles of 400, a width of 3
	// spans -400 to 800 around 200, and a width of 2 spans 0 to 800 around 400.
	const double CentreOffset = (WidthTiles % 2 != 0) ? 0.5 * RoomSize : RoomSize;
	SetActorLocation(FVector(Start.X + CentreOffset, Start.Y + Progress, Start.Z), false);

	// Louder and higher the closer the wall is.
	const float Ahead = GetHordeDistanceBehind(LocalRunner->GetActorLocation());
	// At the wall or behind it Far is 0, giving volume 1.5 and pitch 1.3; at 100 m they are about
	// 1.14 and 1.05, and from 200 m on 0.05 and 0.8. Squaring Far keeps the volume high until the
	// wall is well behind.
	const float Far = FMath::Clamp(Ahead / QuietDistanceMeters, 0.0f, 1.0f);
	Audio->SetVolumeMultiplier(1.5f - 1.45f * Far * Far);
	Audio->SetPitchMultiplier(1.3f - 0.49999994f * Far);
	// Play restarts a sound from its beginning, so it is called only when nothing is playing: at
	// first, after the Stop above, or when the sound has run out.
	if (Audio->Sound && !Audio->IsPlaying())
	{
		Audio->Play(0.0f);
	}
}

void AOstrelChaseController::ConfigurePresentation()
{
	UStaticMesh* Mesh = Theme->WallMesh.LoadSynchronous();
	Wall->SetStaticMesh(Mesh);
	Wall->SetMaterial(0, Theme->CeilingMaterial.LoadSynchronous());
	if (Mesh)
	{
		// Across the corridor, 100 deep and three wall heights tall.
		const FVector Size = Mesh->GetBoundingBox().GetSize();
		// Each factor is the wanted size over the mesh's own: three tiles of 400 across a mesh 100
		// wide give 12. The lower bound of 1 avoids dividing by zero for a flat mesh.
		Wall->SetWorldScale3D(FVector(WidthTiles * static_cast<double>(Theme->RoomSize) / FMath::Max(Size.X, 1.0),
			100.0 / FMath::Max(Size.Y, 1.0), 3.0 * Theme->WallHeight / FMath::Max(Size.Z, 1.0)));
	}
	Audio->SetSound(Theme->HordeSound.LoadSynchronous());
	UOstrelAudioSubsystem::RouteAudioComponent(Audio, true);
	// Set even when an asset is absent, so loading is not tried again every frame.
	bPresentationConfigured = true;
}

const APawn* AOstrelChaseController::FindLocalRunner() const
{
	for (const FPlayerThemeState& State : Generator->PlayerThemeStates)
	{
		const APawn* Pawn = State.PlayerPawn.Get();
		const APlayerController* PC = Pawn ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
		// On a listen server the other players' controllers exist too, so having a controller is
		// not enough to be the local player.
		if (State.LayerIndex == LayerIndex && IsValid(Pawn) && PC && PC->IsLocalController())
		{
			return Pawn;
		}
	}
	return nullptr;
}

bool AOstrelChaseController::IsActiveChaseParticipant(const APawn* Pawn) const
{
	if (!Generator.IsValid() || !Pawn || !Theme || !Theme->bHordeChase || !bStarted || bComplete)
	{
		return false;
	}
	return IsOnLayer(Pawn) && !IsFinisher(Pawn);
}

TMap<int32, bool> AOstrelChaseController::GetDoorStates() const
{
	TMap<int32, bool> States;
	for (const int32 Row : DoorGridYs)
	{
		// This also works on clients, where Doors stays empty because InitializeChase refuses to
		// run without authority.
		States.Add(Row, UnlockedGridYs.Contains(Row));
	}
	return States;
}

float AOstrelChaseController::GetHordeDistanceBehind(const FVector& Location) const
{
	if (!Theme || !Theme->bHordeChase)
	{
		return NoHorde;
	}
	// Measured from the wall itself, not from the catch line: with Progress 500, a runner 2,500
	// past the start is 20 m ahead and is caught at 1 m.
	return static_cast<float>((Location.Y - Start.Y - Progress) * 0.01);
}

float AOstrelChaseController::GetPlayerDistanceMeters(const FVector& Location) const
{
	return FMath::Max(0.0f, static_cast<float>((Location.Y - Start.Y) * 0.01));
}

float AOstrelChaseController::GetHallwayLengthMeters() const
{
	// This reaches to the end of the last tile, so a runner finishes a little short of it: ten
	// tiles of 400 make 40 m, with the finish line at 38.8 m.
	return Theme ? LengthTiles * Theme->RoomSize * 0.01f : 0.0f;
}

bool AOstrelChaseController::IsInSafeZone(const FVector& Location) const
{
	// There is no lower bound, so a location behind the start line also counts as inside.
	return Theme && !bSafeExpired && Theme->HallwaySafeZoneTiles > 0 &&
		   Location.Y < Theme->HallwaySafeZoneTiles * static_cast<double>(Theme->RoomSize) + Start.Y;
}

TArray<APawn*> AOstrelChaseController::CollectRunners() const
{
	TArray<APawn*> Runners;
	for (const FPlayerThemeState& State : Generator->PlayerThemeStates)
	{
		APawn* Pawn = State.PlayerPawn.Get();
		if (State.LayerIndex == LayerIndex && IsValid(Pawn) && !IsDead(Pawn))
		{
			// Finishers are included, so callers filter them out. The order follows the theme
			// states, which decides who passes first when several runners stand at doors.
			Runners.Add(Pawn);
		}
	}
	return Runners;
}

bool AOstrelChaseController::HasFreshGroup() const
{
	bool bAnyNewcomer = false;
	for (const FPlayerThemeState& State : Generator->PlayerThemeStates)
	{
		const APawn* Pawn = State.PlayerPawn.Get();
		if (State.LayerIndex != LayerIndex || !IsValid(Pawn))
		{
			continue;
		}
		if (IsFinisher(Pawn))
		{
			// One finisher left on the layer is enough to hold back the restart; newcomers wait
			// until the last has gone.
			return false;
		}
		bAnyNewcomer = true;
	}
	return bAnyNewcomer;
}

void AOstrelChaseController::ResetRun()
{
	bComplete = false;
	bStarted = false;
	Progress = 0.0f;
	SafeZoneElapsed = 0.0f;
	StartDelayElapsed = 0.0f;
	bSafeExpired = Theme->HallwaySafeZoneTiles <= 0;
	// Emptying the list lets an earlier finisher run again. The hallway plan and doors are kept,
	// and FinisherSendCountdown needs no reset because completion sets it.
	Finishers.Empty();
	ForceNetUpdate();
}

bool AOstrelChaseController::IsFinisher(const APawn* Pawn) const
{
	// Pawn must not be null: a destroyed finisher resolves to null and would match it.
	return Finishers.ContainsByPredicate([Pawn](const TWeakObjectPtr<APawn>& Finisher) { return Finisher.Get() == Pawn; });
}

AOstrelGameMode* AOstrelChaseController::GetOstrelGameMode() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
}

bool AOstrelChaseController::IsDead(const APawn* Pawn) const
{
	const AOstrelGameMode* GameMode = GetOstrelGameMode();
	// Clients have no game mode, so there every pawn counts as not dead.
	return GameMode && GameMode->IsPawnDead(Pawn);
}

bool AOstrelChaseController::IsOnLayer(const APawn* Pawn) const
{
	const AOstrelLevelGenerator* Owner = Generator.Get();
	const FPlayerThemeState* State = Owner ? Owner->FindPlayerThemeState(Pawn) : nullptr;
	return State && State->LayerIndex == LayerIndex;
}

double AOstrelChaseController::GetRowCentreY(int32 GridY) const
{
	const double RoomSize = Theme->RoomSize;
	// Rows are numbered on the generator's grid, so the start line is first turned into a row,
	// rounding to the nearest to absorb float error. With the generator at 0, tiles of 400 and a
	// start at 2,000, the start row is 5 and row 7 is centred on 3,000.
	const int32 StartGridY = FMath::FloorToInt((Start.Y - Generator->GetActorLocation().Y) / RoomSize + 0.5);
	return Start.Y + (GridY - StartGridY + 0.5) * RoomSize;
}

void AOstrelChaseController::GetSideWalls(double& OutLeft, double& OutRight) const
{
	const double RoomSize = Theme->RoomSize;
	const double Interior = Theme->HallwayInteriorWidthUnits;
	// An interior narrower than a tile is centred on the start tile whatever WidthTiles says: 200
	// within 400 puts the walls 100 and 300 from Start.X.
	if (Interior > 0.0 && Interior < RoomSize)
	{
		const double Centre = Start.X + RoomSize / 2.0;
		OutLeft = Centre - Interior / 2.0;
		OutRight = Centre + Interior / 2.0;
		return;
	}
	// The integer halves are intended: an odd width extends equally to both sides of the start
	// tile, and an even one has its additional tile on the high-X side.
	OutLeft = Start.X + ((WidthTiles % 2 == 0 ? 1 : 0) - WidthTiles / 2) * RoomSize;
	OutRight = Start.X + (WidthTiles / 2 + 1) * RoomSize;
}

bool AOstrelChaseController::IsAtDoor(const FVector& Location, int32 GridY) const
{
	// With tiles of 400 a door reaches 160 to either side of its row's centre, leaving 80 between
	// neighbouring rows, so no location is at two rows at once.
	if (FMath::Abs(Location.Y - GetRowCentreY(GridY)) >= 0.4 * Theme->RoomSize)
	{
		return false;
	}
	double Left = 0.0;
	double Right = 0.0;
	GetSideWalls(Left, Right);
	// Either wall will do, as the door lists store a row but no side.
	return FMath::Abs(Location.X - Left) < DoorReach || FMath::Abs(Location.X - Right) < DoorReach;
}
