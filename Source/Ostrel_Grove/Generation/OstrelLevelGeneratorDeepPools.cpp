// A deep pool basin in place of a cell's floor: a walkable rim around a sunken pool with its collision, basin walls
// and skirts, a coping strip, safety rails open at the access steps, the steps themselves and a light at mid-depth.
// The water is the level's own plane; this builds only what is solid.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelPiecePlacement.h"

#include <cmath>

using OstrelPiecePlacement::CentreByBounds;
using OstrelPiecePlacement::MeshSize;
using OstrelPiecePlacement::ScaleToSize;

namespace
{
// One run along a basin side, split around the access flight on the access side.
struct FRun
{
	// Positions in the cell's own coordinates along the side. SplitRun hands out only runs with
	// End beyond Start, so their length is positive.
	double Start;
	double End;
};

// A run from 88 to 512 with its middle at 300 and a half gap of 100 becomes 88 to 200 and 400 to
// 512 on the access side. On the other sides the first candidate is the whole run and the second
// is not read.
TArray<FRun> SplitRun(double Start, double End, double Middle, double GapHalfWidth, bool bAccessSide)
{
	TArray<FRun> Runs;
	const FRun Candidates[] = {{Start, bAccessSide ? Middle - GapHalfWidth : End}, {Middle + GapHalfWidth, End}};
	for (int32 Index = 0; Index < (bAccessSide ? 2 : 1); ++Index)
	{
		// A gap that reaches past an end would give a run of zero or negative length; such a run
		// is dropped.
		if (Candidates[Index].End > Candidates[Index].Start)
		{
			Runs.Add(Candidates[Index]);
		}
	}
	return Runs;
}

// A point of a run: along the side at Along, on the side's line at Line (North and South run along X).
FVector RunPoint(int32 Side, double Along, double Line, double Z)
{
	// Sides count 0 North, 1 South, 2 East, 3 West, the order in which BuildDeepPool also lists
	// its step centres.
	return Side < 2 ? FVector(Along, Line, Z) : FVector(Line, Along, Z);
}
} // namespace

// Centre is in world space and Extent is half the size on each axis. The box is set up in full
// before RegisterComponent, since InitBoxExtent does not update a body that is already live.
// bWalkable only adds a tag; both kinds block alike.
UBoxComponent* AOstrelLevelGenerator::AddRoomBox(FRoomData& Room, const FString& Name, const FVector& Centre, const FVector& Extent, bool bWalkable)
{
	UBoxComponent* Box = NewObject<UBoxComponent>(this, FName(Name));
	if (!Box)
	{
		return nullptr;
	}
	Box->SetMobility(EComponentMobility::Movable);
	Box->SetupAttachment(GetRootComponent());
	Box->InitBoxExtent(Extent);
	Box->SetWorldLocation(Centre);
	Box->SetGenerateOverlapEvents(false);
	Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	if (bWalkable)
	{
		Box->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
	}
	Box->RegisterComponent();
	Room.CollisionBoxes.Add(Box);
	return Box;
}

void AOstrelLevelGenerator::BuildDeepPool(FOstrelRoomBuild& Build)
{
	FRoomData& Room = *Build.Room;
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const FOstrelPoolCache& Pool = ThemeCache.Pool;
	const FVector& C = Build.Corner;
	const int32 X = Build.X;
	const int32 Y = Build.Y;
	const double S = RoomSize;
	const double FZ = FloorZOffset;
	const FBoxSphereBounds FloorBounds = FloorMesh->GetBounds();
	const FVector FloorLocal = MeshSize(*FloorMesh);
	const bool bPoolrooms = IsPoolroomsTheme(Theme);
	// Poolrooms pieces fit the cell exactly. In other themes they start TileOverlap shorter and
	// are then stretched, by 5 percent for the bottom and 2 percent for the long rims.
	const double L = bPoolrooms ? S : S - TileOverlap;
	const double K = bPoolrooms ? 1.0 : 1.05;
	const double KR = bPoolrooms ? 1.0 : 1.02;
	const FRandomStream Cell = MakeCellSeed(X, Y);

	// Depth and inset; the basin is never narrower than 200.
	const double D = GetDeepPoolDepth(X, Y);
	double Inset = (Pool.DeepPoolMaxInset - Pool.DeepPoolMinInset) * DrawFraction(Cell, 6) + Pool.DeepPoolMinInset;
	if (bPoolrooms)
	{
		const double WallHalf = WallMesh ? WallMesh->GetBounds().BoxExtent.Y : 0.0;
		// Keeps at least 215 of rim clear of the wall's half thickness: a WallThickness of 0.5 on
		// a mesh with a half extent of 50 gives 25 + 215 = 240.
		Inset = FMath::Max(Inset, FMath::Abs(ThemeCache.Shape.WallThickness) * WallHalf + 215.0);
	}
	// This cap comes last and wins over the minimum above. In a cell of 600 it is 200, so an inset
	// of 240 becomes 200 and W is exactly 200.
	const double I = FMath::Min((S - 200.0) / 2.0, Inset);
	const double W = S - 2.0 * I;
	const double FB = FZ - D;

	// A floor-mesh slab whose bounds centre lands on a local point.
	const auto AddSlab = [&](const FVector& Centre, const FVector& Scale, const TCHAR* Tag, UMaterialInterface* Material, bool bAllSlots)
	{
		// A mesh's pivot need not be its middle. With a bounds origin of 50 on X and a scale of 2,
		// the slab is placed 100 back so that its middle lands on Centre. This holds because slabs
		// are not rotated.
		const FVector Location = C + Centre - FloorBounds.Origin * Scale;
		UStaticMeshComponent* Slab = SpawnMeshComponent(FloorMesh, Location, FRotator::ZeroRotator, Scale);
		if (!Slab)
		{
			return;
		}
		if (bAllSlots)
		{
			SetMaterialOnAllSlots(Slab, Material);
		}
		else if (Material)
		{
			Slab->SetMaterial(0, Material);
		}
		Slab->ComponentTags.Add(FName(Tag));
		Room.MeshComponents.Add(Slab);
	};
	const auto Name = [X, Y](const TCHAR* Kind) { return FString::Printf(TEXT("%s_%d_%d"), Kind, X, Y); };

	// Rims, their tops at the floor, and their walkable boxes.
	const double RimTop = FZ - FloorBounds.BoxExtent.Z;
	// The North and South rims span the whole cell and the East and West ones only W, so they meet
	// at the corners without covering each other: 600 by 100 against 100 by 400. The Z scale must
	// stay 1, since RimTop subtracts the mesh's unscaled half height.
	AddSlab(FVector(S / 2.0, S - I / 2.0, RimTop), FVector(L / FloorLocal.X * KR, I / FloorLocal.Y, 1.0), TEXT("PoolRim"), FloorMaterial, true);
	AddSlab(FVector(S / 2.0, I / 2.0, RimTop), FVector(L / FloorLocal.X * KR, I / FloorLocal.Y, 1.0), TEXT("PoolRim"), FloorMaterial, true);
	AddSlab(FVector(S - I / 2.0, S / 2.0, RimTop), FVector(I / FloorLocal.X, W / FloorLocal.Y, 1.0), TEXT("PoolRim"), FloorMaterial, true);
	AddSlab(FVector(I / 2.0, S / 2.0, RimTop), FVector(I / FloorLocal.X, W / FloorLocal.Y, 1.0), TEXT("PoolRim"), FloorMaterial, true);
	// Each box is 20 thick with its centre 10 below the floor, so its top face is level with FZ.
	// Together the four leave the basin open.
	AddRoomBox(Room, Name(TEXT("RimBoxN")), C + FVector(S / 2.0, S - I / 2.0, FZ - 10.0), FVector(S / 2.0, I / 2.0, 10.0), true);
	AddRoomBox(Room, Name(TEXT("RimBoxS")), C + FVector(S / 2.0, I / 2.0, FZ - 10.0), FVector(S / 2.0, I / 2.0, 10.0), true);
	AddRoomBox(Room, Name(TEXT("RimBoxE")), C + FVector(S - I / 2.0, S / 2.0, FZ - 10.0), FVector(I / 2.0, W / 2.0, 10.0), true);
	AddRoomBox(Room, Name(TEXT("RimBoxW")), C + FVector(I / 2.0, S / 2.0, FZ - 10.0), FVector(I / 2.0, W / 2.0, 10.0), true);

	// The bottom reaches under the rims; its box's top face is the pool floor.
	AddSlab(FVector(S / 2.0, S / 2.0, FB - FloorBounds.BoxExtent.Z), FVector(L / FloorLocal.X * K * 1.1, L / FloorLocal.Y * K * 1.1, 1.0),
		TEXT("PoolBottom"), DeepPoolFloorMaterial ? DeepPoolFloorMaterial.Get() : FloorMaterial.Get(), true);
	AddRoomBox(Room, Name(TEXT("PoolFloorBox")), C + FVector(S / 2.0, S / 2.0, FB - 25.0), FVector(S / 2.0, S / 2.0, 25.0), true);

	// Basin edge and cell edge boxes over the full depth.
	const double MidZ = FB + D / 2.0;
	// These boxes are 60 thick and centred on the basin edge, so half of that lies under the rim
	// and half in the pool. They end at FZ, level with the rim, and do not stop anyone stepping
	// over the edge.
	AddRoomBox(Room, Name(TEXT("PoolWallN")), C + FVector(S / 2.0, S - I, MidZ), FVector(W / 2.0, 30.0, D / 2.0), false);
	AddRoomBox(Room, Name(TEXT("PoolWallS")), C + FVector(S / 2.0, I, MidZ), FVector(W / 2.0, 30.0, D / 2.0), false);
	AddRoomBox(Room, Name(TEXT("PoolWallE")), C + FVector(S - I, S / 2.0, MidZ), FVector(30.0, W / 2.0, D / 2.0), false);
	AddRoomBox(Room, Name(TEXT("PoolWallW")), C + FVector(I, S / 2.0, MidZ), FVector(30.0, W / 2.0, D / 2.0), false);

	// Basin walls and outer skirts.
	UStaticMesh* BasinMesh = WallMesh ? WallMesh.Get() : FloorMesh.Get();
	UMaterialInterface* BasinMaterial = WallMaterial ? WallMaterial.Get() : FloorMaterial.Get();
	if (!WallMesh)
	{
		// Static, so the fallback is logged once per run of the program and not for every pool.
		static bool bReported = false;
		if (!bReported)
		{
			bReported = true;
			UE_LOG(LogTemp, Warning, TEXT("Deep pool walls: WallMesh is null \u2014 using FloorMesh as fallback for pool wall visuals."));
		}
	}
	const FBoxSphereBounds BasinBounds = BasinMesh->GetBounds();
	const FVector BasinLocal = MeshSize(*BasinMesh);
	const double TY = 100.0 / BasinLocal.Y;
	// The walls are 2 shorter than the depth, so their tops stay just under the rim's surface: 298
	// high for a depth of 300.
	const double TZ = FMath::Max(D - 2.0, 1.0) / BasinLocal.Z;
	// Finds the pivot height that puts the mesh's lowest point on the basin floor. With that point
	// at -50 and TZ 2, the pivot sits 100 above FB.
	const double BottomZ = FB - (BasinBounds.Origin.Z - BasinBounds.BoxExtent.Z) * TZ;
	const auto AddBasinMesh = [&](const FVector& Location, double Yaw, const FVector& Scale)
	{
		if (UStaticMeshComponent* Piece = SpawnMeshComponent(BasinMesh, C + Location, FRotator(0.0, Yaw, 0.0), Scale))
		{
			SetMaterialOnAllSlots(Piece, BasinMaterial);
			Piece->ComponentTags.Add(FName(TEXT("PoolBasinWall")));
			Room.MeshComponents.Add(Piece);
		}
	};
	const auto BasinWall = [&](const FVector& Point, double Yaw, double Length)
	{
		const FVector Scale(Length / BasinLocal.X, TY, TZ);
		// The bounds origin is scaled and then turned with the piece, or walls at 90 degrees would
		// be shifted along the wrong axis. Height is not corrected here because BottomZ already
		// does it.
		const FVector Offset = FRotator(0.0, Yaw, 0.0).RotateVector(BasinBounds.Origin * Scale);
		AddBasinMesh(FVector(Point.X - Offset.X, Point.Y - Offset.Y, BottomZ), Yaw, Scale);
	};
	// Walls are 100 thick and centred on the edge. North and South run 50 past each corner, and
	// East and West fit between their inner faces: 500 and 300 long for a basin of 400.
	BasinWall(FVector(S / 2.0, S - I, 0.0), 0.0, W + 100.0);
	BasinWall(FVector(S / 2.0, I, 0.0), 0.0, W + 100.0);
	BasinWall(FVector(S - I, S / 2.0, 0.0), 90.0, FMath::Max(W - 100.0, 1.0));
	BasinWall(FVector(I, S / 2.0, 0.0), 90.0, FMath::Max(W - 100.0, 1.0));
	// Here the scale comes from the cell and not from the mesh's measured size. On a mesh 100
	// units long each way, a cell of 600 gives a skirt 624 long, 80 thick and 298 high.
	const FVector SkirtScale(0.0104 * S, 0.8, FMath::Max(D - 2.0, 1.0) * 0.01);
	const double SkirtZ = FB - (BasinBounds.Origin.Z - BasinBounds.BoxExtent.Z) * SkirtScale.Z;
	AddBasinMesh(FVector(S / 2.0, S, SkirtZ), 180.0, SkirtScale);
	AddBasinMesh(FVector(S / 2.0, 0.0, SkirtZ), 0.0, SkirtScale);
	AddBasinMesh(FVector(S, S / 2.0, SkirtZ), 270.0, SkirtScale);
	AddBasinMesh(FVector(0.0, S / 2.0, SkirtZ), 90.0, SkirtScale);

	// These close the space under the rims at the cell's border from FB up to FZ. They are centred
	// on the border, so each reaches 30 into the neighbouring cell.
	AddRoomBox(Room, Name(TEXT("EdgeBoxN")), C + FVector(S / 2.0, S, MidZ), FVector(S / 2.0, 30.0, D / 2.0), false);
	AddRoomBox(Room, Name(TEXT("EdgeBoxS")), C + FVector(S / 2.0, 0.0, MidZ), FVector(S / 2.0, 30.0, D / 2.0), false);
	AddRoomBox(Room, Name(TEXT("EdgeBoxE")), C + FVector(S, S / 2.0, MidZ), FVector(30.0, S / 2.0, D / 2.0), false);
	AddRoomBox(Room, Name(TEXT("EdgeBoxW")), C + FVector(0.0, S / 2.0, MidZ), FVector(30.0, S / 2.0, D / 2.0), false);

	// The access flight's layout.
	const int32 Access = FMath::Min(static_cast<int32>(DrawFraction(Cell, 3) * 4.0f), 3);
	// No step rises more than 40, and there are at least two: a depth of 300 gives 7.5, rounded up
	// to 8 steps of 37.5.
	const int32 Steps = FMath::Max(2, static_cast<int32>(std::ceil(D / 40.0)));
	const double Rise = D / Steps;
	const double FlightWidth = FMath::Min(static_cast<double>(Pool.PoolStepMaxWidth), 0.4 * W);
	// The whole flight stays within half the basin, so it cannot pass the middle. For W 400 and 8
	// steps a step is at most 25 deep.
	const double StepDepth = FMath::Min((W / 2.0) / Steps, static_cast<double>(Pool.PoolStepDepth));
	// Half the width of the opening, with 35 to spare beside the flight: a flight of 160 gives 80
	// + 35 = 115.
	const double Gap = FMath::Max(FlightWidth / 2.0 + 35.0, 100.0);

	// Coping strips along the basin edge, open at the flight.
	for (int32 Side = 0; Side < 4; ++Side)
	{
		// A strip is 12 wide and its centre lies 6 outside the basin edge, so its inner side
		// follows the edge. It is 3 high and centred 1.5 below the floor, which leaves its top
		// flush with the rim.
		const double Line = (Side == 0 || Side == 2) ? S - I + 6.0 : I - 6.0;
		for (const FRun& Run : SplitRun(I - 12.0, S - I + 12.0, S / 2.0, Gap, Side == Access))
		{
			const double Length = Run.End - Run.Start;
			const FVector Size = Side < 2 ? FVector(Length, 12.0, 3.0) : FVector(12.0, Length, 3.0);
			AddSlab(RunPoint(Side, (Run.Start + Run.End) / 2.0, Line, FZ - 1.5), ScaleToSize(*FloorMesh, Size), TEXT("PoolCoping"), FloorMaterial, false);
		}
	}
	// The rails get the same gap and side as the coping and the steps, so all the openings line
	// up.
	BuildPoolRails(Build, I, Gap, Access);

	// Access steps, lowest first; the top step meets the rim at the floor.
	for (int32 Step = 0; Step < Steps; ++Step)
	{
		// Q is the distance from the basin edge to the step's middle. With 8 steps of 25, the
		// lowest lies 187.5 out at Z -281.25 and the last 12.5 out at -18.75, whose top is at 0.
		// Each block is one rise high and does not reach down to the basin floor.
		const double Q = (Steps - Step - 0.5) * StepDepth;
		const double Z = FB + (Step + 0.5) * Rise;
		const FVector Centres[] = {FVector(S / 2.0, S - I - Q, Z), FVector(S / 2.0, I + Q, Z), FVector(S - I - Q, S / 2.0, Z), FVector(I + Q, S / 2.0, Z)};
		const FVector Size = Access < 2 ? FVector(FlightWidth, StepDepth, Rise) : FVector(StepDepth, FlightWidth, Rise);
		AddSlab(Centres[Access], ScaleToSize(*FloorMesh, Size), TEXT("PoolAccessStep"), FloorMaterial, false);
		AddRoomBox(Room, FString::Printf(TEXT("PoolStep_%d_%d_%d"), X, Y, Step), C + Centres[Access], Size / 2.0, true);
	}

	// The pool light at mid-depth becomes the room's light.
	UPointLightComponent* Light = AddRoomLight<UPointLightComponent>(
		Room, FString::Printf(TEXT("PoolLight_G%d_%d_%d_%d"), LevelGeneration, X, Y, TakeComponentSerial()), C + FVector(S / 2.0, S / 2.0, MidZ));
	if (Light)
	{
		Light->SetIntensity(Pool.DeepPoolLightIntensity);
		Light->SetLightFColor(Pool.DeepPoolLightColor);
		Light->SetAttenuationRadius(static_cast<float>(2.0 * D));
		Light->SetCastShadows(false);
		// The list's last entry is taken to be this light's, so this must happen before another
		// room light is added.
		Room.RoomLightBaseIntensities.Last() = Light->Intensity;
		Room.Light = Light;
		Room.LightBaseIntensity = Light->Intensity;
	}
}

// All bars of a pool are instances of one component, so the whole railing is a single entry in the
// room's mesh list. Without a railing mesh the pool simply has no rails.
void AOstrelLevelGenerator::BuildPoolRails(FOstrelRoomBuild& Build, double Inset, double GapHalfWidth, int32 AccessSide)
{
	if (!RailingMesh)
	{
		return;
	}
	UInstancedStaticMeshComponent* Rails =
		NewObject<UInstancedStaticMeshComponent>(this, FName(MakePieceName(TEXT("PoolSafetyRail"), TakeComponentSerial())));
	if (!Rails)
	{
		return;
	}
	Rails->SetMobility(EComponentMobility::Movable);
	Rails->SetStaticMesh(RailingMesh);
	if (RailingMaterial)
	{
		Rails->SetMaterial(0, RailingMaterial);
	}
	Rails->SetupAttachment(GetRootComponent());
	Rails->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Rails->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Rails->ComponentTags.Add(FName(TEXT("PoolSafetyRail")));
	Rails->RegisterComponent();

	const double S = RoomSize;
	const double I = Inset;
	const double FZ = FloorZOffset;
	// The theme's height is used when there is a theme, otherwise the cached one, and neither goes
	// below 100.
	const double R = FMath::Max(CurrentTheme ? CurrentTheme->RailingHeight : ThemeCache.Pool.RailingHeight, 100.0f);
	const auto AddBar = [&](const FVector& LocalCentre, const FVector& Size)
	{
		const FVector Scale = ScaleToSize(*RailingMesh, Size);
		// The last argument marks the transform as world space, which it must be because
		// Build.Corner is already added.
		Rails->AddInstance(FTransform(FRotator::ZeroRotator, CentreByBounds(*RailingMesh, Build.Corner + LocalCentre, FRotator::ZeroRotator, Scale), Scale),
			true);
	};
	for (int32 Side = 0; Side < 4; ++Side)
	{
		// Bars are 5 thick and centred 12 outside the basin edge, so their outer face is at 14.5.
		// The runs reach that same 14.5 past the edge, which closes the corners.
		const double Line = (Side == 0 || Side == 2) ? S - I + 12.0 : I - 12.0;
		for (const FRun& Run : SplitRun(I - 14.5, S - I + 14.5, S / 2.0, GapHalfWidth, Side == AccessSide))
		{
			const double Length = Run.End - Run.Start;
			const double Middle = (Run.Start + Run.End) / 2.0;
			const FVector RailSize = Side < 2 ? FVector(Length, 5.0, 5.0) : FVector(5.0, Length, 5.0);
			AddBar(RunPoint(Side, Middle, Line, FZ + R), RailSize);
			AddBar(RunPoint(Side, Middle, Line, FZ + R / 2.0), RailSize);
			// Posts stand at most 220 apart, with one at each end of the run. A run from 85.5 to
			// 514.5 is 429 long and gets 2 spans, so 3 posts 214.5 apart.
			const int32 Spans = FMath::Max(1, static_cast<int32>(std::ceil(Length / 220.0)));
			for (int32 Post = 0; Post <= Spans; ++Post)
			{
				// A post is R high and centred at half of R, so it stands on the floor and ends at
				// the middle of the top rail.
				AddBar(RunPoint(Side, Run.Start + Post * Length / Spans, Line, FZ + R / 2.0), FVector(5.0, 5.0, R));
			}
		}
	}
	Build.Room->MeshComponents.Add(Rails);
}
