// A room's level exit, drawn on one of its walls, and the fittings of linear hallways: side doors, the finish door,
// exit signs, the few fixed hallway lights and the obstacles.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Generation/OstrelPiecePlacement.h"

using OstrelPiecePlacement::CentreByBounds;

namespace
{
// Where an exit stands on each side and how it faces, in the room's local frame (North, South, East, West).
struct FExitWall
{
	// Fractions of the room size, measured from the room's low corner: with a size of 1000 the
	// east entry lands at X 1000, Y 500.
	double AnchorX;
	double AnchorY;
	double Yaw;
};
// The order must match Built in BuildWallExit and the values of EOstrelExitWall, because one side
// index addresses them all.
constexpr FExitWall ExitWalls[] = {{0.5, 1.0, 0.0}, {0.5, 0.0, 180.0}, {1.0, 0.5, 90.0}, {0.0, 0.5, 270.0}};
} // namespace

// Settles the transition, then the wall, then the look and sound, and writes the result to the
// room last. Each early return comes before anything is spawned, so a rejected cell keeps no trace
// of the attempt. Random choices are numbered draws from the cell's own seed, so they do not
// depend on the order in which rooms are built.
void AOstrelLevelGenerator::BuildWallExit(FOstrelRoomBuild& Build)
{
	// Exits need a theme; dead-end-only levels take rolled ones only in cells with three walls.
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (!Theme)
	{
		return;
	}
	const int32 GridX = Build.X;
	const int32 GridY = Build.Y;
	const FOstrelWallFlags& Walls = Build.Walls;
	const bool bDeadEnd = Walls.Count() == 3;
	const int32 DX = GridX - ActiveStartGridX;
	const int32 DY = GridY - ActiveStartGridY;
	const FRandomStream Stream = MakeCellSeed(GridX, GridY);
	const auto HasDestination = [Theme](int32 Index)
	{ return Theme->PossibleTransitions.IsValidIndex(Index) && !Theme->PossibleTransitions[Index].DestinationTheme.IsNull(); };

	int32 TransitionIndex = -1;
	// The number of the draw that picks the wall. A rolled exit has used draws 8 and 9 for its
	// chance and transition, so it takes 10; an authored exit rolls neither and takes 8.
	int32 WallDraw = 0;
	bool bOnlyAuthoredWall = false;
	EOstrelExitWall AuthoredWall = EOstrelExitWall::North;
	if (Theme->UsesAuthoredCells())
	{
		// The level's own exit table, free of every roll.
		const FOstrelAuthoredExit* Authored =
			Theme->AuthoredExits.FindByPredicate([DX, DY](const FOstrelAuthoredExit& Exit) { return Exit.Cell == FIntPoint(DX, DY); });
		if (!Authored || !HasDestination(Authored->TransitionIndex))
		{
			return;
		}
		TransitionIndex = Authored->TransitionIndex;
		bOnlyAuthoredWall = true;
		AuthoredWall = Authored->Wall;
		WallDraw = 8;
	}
	else
	{
		// A rolled exit away from the start, capped per 8 x 8 block.
		const bool bAllowed = Theme->HasValidTransitions() && Theme->bTransitionsOnWalls && !bLinearHallway && !IsNearSpawnCell(GridX, GridY) &&
							  Theme->MaxActiveTransitions > 0 && (!Theme->bTransitionsOnlyAtDeadEnds || bDeadEnd) &&
							  FMath::Abs(DX) + FMath::Abs(DY) >= Theme->TransitionMinDistanceFromSpawn;
		// Draw 8 and the chance must stay the same as in IsExitCandidate, or the ranking would
		// count different cells from those built here. IsExitCell comes last because it may go
		// through a whole block of cells.
		if (!bAllowed || !(DrawFraction(Stream, 8) < Theme->GetExitSpawnChance(DX, DY)) || !IsExitCell(GridX, GridY))
		{
			return;
		}
		TransitionIndex = Theme->SelectTransitionIndex(DrawFraction(Stream, 9));
		if (!Theme->PossibleTransitions.IsValidIndex(TransitionIndex))
		{
			return;
		}
		WallDraw = 10;
	}

	// The exit goes on one of the built walls.
	TArray<int32> Candidates;
	const bool Built[] = {Walls.bNorth, Walls.bSouth, Walls.bEast, Walls.bWest};
	for (int32 Side = 0; Side < 4; ++Side)
	{
		// An authored exit whose named wall was not built finds no candidate and is dropped, not
		// moved to another wall.
		if (Built[Side] && (!bOnlyAuthoredWall || Side == static_cast<int32>(AuthoredWall)))
		{
			Candidates.Add(Side);
		}
	}
	if (Candidates.IsEmpty())
	{
		return;
	}
	// With three candidates a draw of 0.7 gives 2.1, so index 2. The Min keeps the index in range
	// should the product round up to the count.
	const int32 Pick = FMath::Min(static_cast<int32>(DrawFraction(Stream, WallDraw) * Candidates.Num()), Candidates.Num() - 1);
	const int32 Side = Candidates[Pick];

	// A dry walkway of a flooded level keeps its exit at the dry floor height.
	double ExitZ = FloorZOffset;
	// GetFloodedFloorOffset lowers even dry cells when narrow walkways are on, so the flood must
	// be left out for them here. Gallery cells keep it.
	if (!(Theme->bNarrowPoolroomsWalkways && IsDryCourtCell(GridX, GridY) && !IsUpperGalleryCell(GridX, GridY)))
	{
		ExitZ += Build.Flood;
	}
	const double S = RoomSize;
	const FExitWall& Wall = ExitWalls[Side];
	const FVector ExitPoint = Build.Corner + FVector(Wall.AnchorX * S, Wall.AnchorY * S, ExitZ);
	const FOstrelThemeTransition& Transition = Theme->PossibleTransitions[TransitionIndex];

	// The door drawn on the wall: the transition's own mesh, else the wall's.
	UStaticMesh* Mesh = Transition.TransitionMesh.IsNull() ? WallMesh.Get() : Transition.TransitionMesh.LoadSynchronous();
	FVector ExitLocation = ExitPoint;
	if (Mesh)
	{
		const FVector Scale = Transition.MeshScale;
		// Bounds extents are half sizes, so this is half the scaled wall: an extent of 50 and a
		// thickness scale of 0.2 give 10.
		const double Offset = FMath::Abs(ThemeCache.Shape.WallThickness) * (WallMesh ? WallMesh->GetBounds().BoxExtent.Y : 0.0);
		const FTransform Transform = Transition.bPlaceMeshOnWallSurface
										 ? MakeWallTransform(Mesh->GetBounds(), Scale, ExitPoint, Side, static_cast<float>(Offset))
										 : FTransform(FRotator(0.0, Wall.Yaw, 0.0), ExitPoint, Scale);
		const FRotator Rotation = Transform.Rotator();
		UMaterialInterface* Material = Transition.TransitionMaterial.IsNull() ? nullptr : Transition.TransitionMaterial.LoadSynchronous();
		if (UStaticMeshComponent* Door = AddRoomMesh(*Build.Room, Mesh, Transform.GetLocation(), Rotation, Scale, Material))
		{
			ExitLocation = Door->GetComponentLocation();
		}
		if (!Transition.TransitionMeshSecondary.IsNull())
		{
			UMaterialInterface* Secondary =
				Transition.TransitionMaterialSecondary.IsNull() ? nullptr : Transition.TransitionMaterialSecondary.LoadSynchronous();
			AddRoomMesh(*Build.Room, Transition.TransitionMeshSecondary.LoadSynchronous(), Transform.GetLocation(), Rotation, Scale, Secondary);
		}
	}

	// The exit's own sound, heard near it for as long as the room stands.
	if (USoundBase* Ambient = Transition.AmbientLoopSound.IsNull() ? nullptr : Transition.AmbientLoopSound.LoadSynchronous())
	{
		const FString Name = FString::Printf(TEXT("TransAmbient_%d_%d_G%d_%d"), GridX, GridY, LevelGeneration, TakeComponentSerial());
		if (UAudioComponent* Audio = NewObject<UAudioComponent>(this, FName(Name)))
		{
			// Attachment, sound and settings come before RegisterComponent and Play comes after
			// it, since the component needs its world to play.
			Audio->SetupAttachment(GetRootComponent());
			Audio->SetWorldLocation(ExitLocation);
			Audio->SetSound(Ambient);
			UOstrelAudioSubsystem::RouteAudioComponent(Audio, false);
			Audio->bAllowSpatialization = true;
			Audio->SetUISound(false);
			Audio->SetVolumeMultiplier(0.5f);
			Audio->bStopWhenOwnerDestroyed = true;
			Audio->RegisterComponent();
			Audio->Play(0.0f);
			Build.Room->TransitionAudio = Audio;
		}
	}

	// Reached with or without a door mesh: the exit counts as built once a transition and a wall
	// have been chosen.
	Build.Room->bHasExit = true;
	Build.Room->ExitLocation = ExitLocation;
	Build.Room->ExitTransitionIndex = TransitionIndex;
	++ActiveExitCount;
	const FString Label = Transition.TransitionLabel.ToString();
	UE_LOG(LogTemp, Verbose, TEXT("Transition door spawned at grid (%d,%d) - %s"), GridX, GridY, Label.IsEmpty() ? TEXT("(unnamed)") : *Label);
}

// The order of the calls decides which light becomes the room's main one. The start light gives
// way to a finish or sign light, and a sign light replaces a finish light in Room->Light when one
// room gets both.
void AOstrelLevelGenerator::BuildHallwayFittings(FOstrelRoomBuild& Build)
{
	BuildHallwayDoors(Build);
	BuildExitSigns(Build);
	// The start of the run is lit unless a finish or sign light took the room's light first.
	const double S = RoomSize;
	const double C = S / 2.0;
	if (FMath::Abs(Build.Y - ActiveStartGridY) <= 2 && !Build.Room->Light)
	{
		const bool bSignsOnly = ThemeCache.Hallway.bExitSignsAsOnlyLight;
		const FString Name = FString::Printf(TEXT("SpawnLight_%d_%d_G%d_%d"), Build.X, Build.Y, LevelGeneration, TakeComponentSerial());
		if (UPointLightComponent* Light = AddRoomLight<UPointLightComponent>(*Build.Room, Name, Build.Corner + FVector(C, C, Build.Ceiling + FloorZOffset - 50.0)))
		{
			Light->SetLightColor(bSignsOnly ? FLinearColor(0.9f, 0.1f, 0.05f, 1.0f) : FLinearColor(1.0f, 0.85f, 0.65f, 1.0f));
			Light->SetIntensity(bSignsOnly ? 500.0f : 400.0f);
			Light->SetAttenuationRadius(500.0f);
			Light->SetCastShadows(false);
			Build.Room->Light = Light;
			Build.Room->LightBaseIntensity = Light->Intensity;
			Build.Room->RoomLightBaseIntensities.Last() = Light->Intensity;
		}
	}
	BuildHallwaySideWalls(Build);
	BuildHallwayObstacle(Build);
}

// Places side doors where the row calls for them and then, on the last row, the finish door with
// its light. Both kinds use one mesh, scaled as if it measured 100 units along each axis.
void AOstrelLevelGenerator::BuildHallwayDoors(FOstrelRoomBuild& Build)
{
	UStaticMesh* DoorMesh = HallwayDoorMesh ? HallwayDoorMesh.Get() : WallMesh.Get();
	if (!DoorMesh)
	{
		return;
	}
	const FOstrelHallwayCache& Hallway = ThemeCache.Hallway;
	const double S = RoomSize;
	const double C = S / 2.0;
	const double FZ = FloorZOffset;
	const double HW = Hallway.HallwayInteriorWidthUnits;
	const bool bValidWidth = HW > 0.0 && HW < S;
	const FBoxSphereBounds Bounds = DoorMesh->GetBounds();
	const double DoorZScale = FMath::Min(0.9 * WallHeight, 350.0) * 0.01;
	// Lifts the mesh by its scaled lower bound, so its bottom stands 2 units above the floor
	// wherever the pivot is. A 100-unit cube with a central pivot and a scale of 2.7 goes to 137
	// above the floor.
	const double DoorZ = FZ + 2.0 - (Bounds.Origin.Z - Bounds.BoxExtent.Z) * DoorZScale;
	const double Inset = 0.2 * (WallMesh ? WallMesh->GetBounds().BoxExtent.Y : 50.0);
	// With a room of 1000, an interior width of 400 and an inset of 10, the west door stands at X
	// 311 and the east one at 689. Without a usable width they stand 20 units in from the cell's
	// edges.
	const double WestX = bValidWidth ? C - HW / 2.0 + Inset + 1.0 : 20.0;
	const double EastX = bValidWidth ? C + HW / 2.0 - Inset - 1.0 : S - 20.0;

	// Which kind of side door this row has: the shortcut and emergency rows are the hallway's plan.
	const int32 Row = Build.Y;
	const int32 FromStart = FMath::Abs(Row - ActiveStartGridY);
	bool bDoors = false;
	bool bUnlocked = false;
	// Tested first, so a shortcut row that is also listed as an emergency exit is unlocked
	// whatever that list says.
	if (bShortcutDoors && Row == ShortcutGridY)
	{
		bDoors = true;
		bUnlocked = true;
	}
	else if (const bool* Emergency = EmergencyExits.Find(Row))
	{
		bDoors = true;
		bUnlocked = *Emergency;
	}
	else
	{
		// With a spacing of 4 these are rows 4, 8 and 12 from the start. The first test is needed
		// because 0 is a multiple of every spacing. Such doors keep the locked material.
		bDoors = FromStart >= 1 && FromStart % Hallway.HallwayDoorSpacingTiles == 0;
	}
	if (bDoors)
	{
		UMaterialInterface* DoorMaterial = bUnlocked ? HallwayDoorMaterial.Get() : HallwayLockedDoorMaterial.Get();
		if (!DoorMaterial)
		{
			DoorMaterial = WallMaterial;
		}
		const FVector Scale(FMath::Min(0.4 * S, 200.0) * 0.01, 0.3, DoorZScale);
		if (Build.Walls.bWest)
		{
			AddRoomMesh(*Build.Room, DoorMesh, Build.Corner + FVector(WestX, C, DoorZ), FRotator(0.0, 90.0, 0.0), Scale, DoorMaterial);
		}
		if (Build.Walls.bEast)
		{
			AddRoomMesh(*Build.Room, DoorMesh, Build.Corner + FVector(EastX, C, DoorZ), FRotator(0.0, -90.0, 0.0), Scale, DoorMaterial);
		}
	}

	// The finish door and its red light close the last row.
	if (Row < ActiveStartGridY + HallwayLengthTiles - 1)
	{
		// In a hallway of 10 rows that starts at row 0, rows 0 to 8 leave here and row 9 goes on.
		return;
	}
	const double FinishHeight = FMath::Min(0.82 * WallHeight, 360.0);
	UMaterialInterface* FinishMaterial =
		HallwayDoorMaterial ? HallwayDoorMaterial.Get() : (HallwayLockedDoorMaterial ? HallwayLockedDoorMaterial.Get() : WallMaterial.Get());
	// An interior width of 400 asks for 220 and is raised to the minimum of 240; a width of 600
	// gives 330 in a room of 1000.
	const FVector FinishScale(FMath::Max(FMath::Min(0.55 * HW, 0.7 * S), 240.0) * 0.01, 0.35, FinishHeight * 0.01);
	// Centred by its bounds, so a door mesh with its pivot at a corner stands on the floor all the same.
	const FVector FinishCentre = Build.Corner + FVector(C, S - 4.0, FZ + FinishHeight / 2.0);
	AddRoomMesh(*Build.Room, DoorMesh, CentreByBounds(*DoorMesh, FinishCentre, FRotator::ZeroRotator, FinishScale), FRotator::ZeroRotator, FinishScale,
		FinishMaterial);
	const FString Name = FString::Printf(TEXT("FinishDoorLight_%d_%d_G%d_%d"), Build.X, Build.Y, LevelGeneration, TakeComponentSerial());
	if (UPointLightComponent* Light = AddRoomLight<UPointLightComponent>(*Build.Room, Name, Build.Corner + FVector(C, S - 90.0, FZ + 0.65 * FinishHeight)))
	{
		Light->SetLightColor(FLinearColor(1.0f, 0.08f, 0.03f, 1.0f));
		Light->SetIntensity(1400.0f);
		Light->SetAttenuationRadius(650.0f);
		Light->SetCastShadows(false);
		Build.Room->Light = Light;
		Build.Room->LightBaseIntensity = Light->Intensity;
		Build.Room->RoomLightBaseIntensities.Last() = Light->Intensity;
	}
}

// Hangs the signs and, as a separate matter, adds at most one light to the cell. The region's roll
// affects that light alone: signs hang in dark regions too.
void AOstrelLevelGenerator::BuildExitSigns(FOstrelRoomBuild& Build)
{
	if (!HallwayExitSignMesh)
	{
		return;
	}
	const FOstrelHallwayCache& Hallway = ThemeCache.Hallway;
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const double S = RoomSize;
	const double C = S / 2.0;
	const double FZ = FloorZOffset;
	// A region of rows is lit or dark as a whole, by the world seed.
	const int32 Region = Build.Y / Hallway.ExitSignRegionSize;
	// Unsigned arithmetic wraps on overflow, and the seed depends on the region instead of the
	// cell, so all cells of a region draw the same answer.
	const FRandomStream RegionStream(static_cast<int32>(static_cast<uint32>(WorldSeed) - 99123u * static_cast<uint32>(Region)));
	const bool bRegionLit = DrawFraction(RegionStream, 1) < Hallway.ExitSignRegionChance;
	const bool bAbandoned = Theme && Theme->bAbandonedHallway;
	const int32 FromStart = FMath::Abs(Build.Y - ActiveStartGridY);
	// The count is per cell. In an abandoned hallway with a region size of 4, signs hang at rows
	// 0, 4, 8 and so on from the start, and the rows between get none.
	const int32 Count = bAbandoned && FromStart % FMath::Max(Hallway.ExitSignRegionSize, 2) != 0 ? 0 : FMath::Max(Hallway.ExitSignsPerRegion, 1);
	const FBoxSphereBounds Bounds = HallwayExitSignMesh->GetBounds();
	const FVector Scale(1.8, 0.08, 0.35);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Three signs in a room of 1000 stand at 120, 500 and 880. A single sign takes the middle,
		// which also avoids a division by zero.
		const double Along = (Count == 1 ? 0.5 : static_cast<double>(Index) / (Count - 1)) * 0.76 * S + 0.12 * S;
		const FVector Centre(C, Along, Build.Ceiling + FZ - 90.0);
		UStaticMeshComponent* Sign = AddRoomMesh(*Build.Room, HallwayExitSignMesh, Build.Corner + Centre - Bounds.Origin * Scale,
			FRotator::ZeroRotator, Scale, HallwayExitSignMaterial);
		if (Sign)
		{
			Sign->ComponentTags.Add(FName(TEXT("RunExitSign")));
		}
	}
	if (!bRegionLit || !Hallway.bExitSignsAsOnlyLight)
	{
		return;
	}
	const FString Name = FString::Printf(TEXT("ExitSignLight_%d_%d_G%d_%d"), Build.X, Build.Y, LevelGeneration, TakeComponentSerial());
	if (UPointLightComponent* Light = AddRoomLight<UPointLightComponent>(*Build.Room, Name, Build.Corner + FVector(C, C, Build.Ceiling + FZ - 115.0)))
	{
		const FOstrelLightCache& Lights = ThemeCache.Lights;
		Light->SetLightColor(Lights.LightColor);
		Light->SetIntensity(600.0f);
		Light->SetAttenuationRadius(Lights.LightAttenuationRadius > 0.0f ? Lights.LightAttenuationRadius : 350.0f);
		Light->SetCastShadows(Lights.bLightCastsShadows);
		Build.Room->Light = Light;
		Build.Room->LightBaseIntensity = Light->Intensity;
		Build.Room->RoomLightBaseIntensities.Last() = Light->Intensity;
	}
}

// Draw 1 decides whether the cell has an obstacle, draw 2 picks the mesh and draw 3 the yaw. An
// obstacle that turns out too wide is shrunk, not dropped.
void AOstrelLevelGenerator::BuildHallwayObstacle(FOstrelRoomBuild& Build)
{
	const FOstrelHallwayCache& Hallway = ThemeCache.Hallway;
	const UOstrelLevelTheme* Theme = CurrentTheme;
	// Signed, not absolute, so the start row, the two rows after it and any row behind it stay
	// clear.
	const int32 FromStart = Build.Y - ActiveStartGridY;
	if ((!HallwayObstacleMesh && HallwayObstacleMeshList.IsEmpty()) || Hallway.HallwayObstacleChance <= 0.0f || FromStart <= 2)
	{
		return;
	}
	const double S = RoomSize;
	const double C = S / 2.0;
	double Chance = Hallway.HallwayObstacleChance;
	if (Theme && Theme->bAbandonedHallway)
	{
		// An abandoned hallway empties towards its end, and its pit rows stay clear.
		if (IsRuinedPitRow(Build.Y))
		{
			return;
		}
		// At 100 units per metre, 200 metres in cells of 1000 make 20 cells. Row 10 then has a
		// progress of 0.5, which multiplies the chance by 0.575; at the end 0.15 of it is left.
		const double Progress = FMath::Clamp(FromStart / FMath::Max(100.0 * Theme->HallwayLengthMeters / S, 1.0), 0.0, 1.0);
		Chance *= 1.0 - 0.85 * Progress;
	}
	const uint32 Seed = static_cast<uint32>(WorldSeed) + 222u * static_cast<uint32>(Build.Y) + 444u * static_cast<uint32>(Build.X);
	const FRandomStream Stream(static_cast<int32>(Seed));
	if (!(DrawFraction(Stream, 1) < Chance))
	{
		return;
	}
	UStaticMesh* Mesh = HallwayObstacleMesh;
	if (!HallwayObstacleMeshList.IsEmpty())
	{
		const int32 Count = HallwayObstacleMeshList.Num();
		Mesh = HallwayObstacleMeshList[FMath::Min(static_cast<int32>(DrawFraction(Stream, 2) * Count), Count - 1)];
	}
	if (!Mesh)
	{
		return;
	}
	const FRotator Rotation(0.0, 70.0 + 40.0 * DrawFraction(Stream, 3), 0.0);
	double Scale = FMath::Max(static_cast<double>(Hallway.HallwayObstacleScale), 0.1);
	// The box is taken after rotation, so its X size is the space the turned obstacle fills across
	// the hallway.
	const auto PlacedBox = [&Mesh, &Rotation](double UniformScale)
	{ return Mesh->GetBoundingBox().TransformBy(FTransform(Rotation, FVector::ZeroVector, FVector(UniformScale))); };
	// The obstacle narrows the hallway but always leaves a way past it.
	const double HW = Hallway.HallwayInteriorWidthUnits;
	const double Width = HW > 0.0 && HW < S ? HW : S;
	// A width of 400 allows 220 and a width of 600 allows 320. The lower limit of 40 keeps the
	// result positive in very narrow hallways.
	const double Allowed = FMath::Max(FMath::Min(Width / 2.0 + 20.0, Width - 180.0), 40.0);
	FBox Box = PlacedBox(Scale);
	const double BoxWidth = Box.Max.X - Box.Min.X;
	if (BoxWidth > Allowed)
	{
		Scale *= Allowed / BoxWidth;
		Box = PlacedBox(Scale);
	}
	// Odd rows start 40 units west of the centre and reach east, even rows mirror that, so the
	// open side alternates. In a hallway 400 wide the open side measures 160.
	const double X = PosMod(Build.Y, 2) == 1 ? C - 40.0 - Box.Min.X : C + 40.0 - Box.Max.X;
	const FVector Location = Build.Corner + FVector(X, C - (Box.Min.Y + Box.Max.Y) / 2.0, FloorZOffset - Box.Min.Z);
	UStaticMeshComponent* Obstacle = AddRoomMesh(*Build.Room, Mesh, Location, Rotation, FVector(Scale), HallwayObstacleMaterial);
	if (Obstacle)
	{
		Obstacle->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
		Obstacle->ComponentTags.Add(FName(TEXT("HallwayObstacle")));
	}
}
