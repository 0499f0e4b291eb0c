/*
 * Builds a square grid of rooms out of one cube mesh, scaled into floors, ceilings, fixtures and
 * wall pieces, and lights each room with a rect light. Build loads the assets first, then spawns
 * one actor per room and a last one for the sky light and fog. AddWall makes a wall from two
 * AddBox calls, and AddBox adds each mesh to the running count that ends up in MeshComponents.
 */
#include "Support/RenderTestRooms.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

namespace
{
struct FRoomAssets
{
	UStaticMesh* Cube = nullptr;
	UMaterialInterface* Floor = nullptr;
	UMaterialInterface* Wall = nullptr;
	UMaterialInterface* Ceiling = nullptr;
	UMaterialInterface* Fixture = nullptr;
};

// Walls are centred on the room's edge line, so each reaches 10 cm into the rooms on both sides.
constexpr double WallThickness = 20.0;
constexpr double DoorWidth = 200.0;

// The engine's cube is 100 cm across, centred on its origin.
void AddBox(AActor& Room, const FRoomAssets& Assets, const FVector& Center, const FVector& Size, UMaterialInterface* Material, int32& Count)
{
	UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(&Room);
	Mesh->SetupAttachment(Room.GetRootComponent());
	Mesh->SetRelativeLocation_Direct(Center);
	// Size is in centimetres, so a 1000 x 1000 x 10 floor gets the scale (10, 10, 0.1).
	Mesh->SetRelativeScale3D_Direct(Size / 100.0);
	Mesh->SetStaticMesh(Assets.Cube);
	Mesh->SetMaterial(0, Material);
	// The distant lit look's hand-off, as the level generator gives its rooms at the default render radius of 5:
	// from a little over half of four rooms away to four rooms away, at full light.
	constexpr float BlendEnd = 4.0f * static_cast<float>(FRenderTestRooms::RoomSize);
	// With RoomSize 1000, BlendEnd is 4000, so the hand-off runs from 2200 to 4000.
	Mesh->SetCustomPrimitiveDataFloat(28, 0.55f * BlendEnd);
	Mesh->SetCustomPrimitiveDataFloat(29, BlendEnd);
	Mesh->SetCustomPrimitiveDataFloat(30, 1.0f);
	// Registered last, so the component enters the world with its transform, mesh, material and
	// primitive data already set.
	Mesh->RegisterComponent();
	++Count;
}

// A wall along X (bAlongX) or Y through Start, with a doorway in its middle.
void AddWall(AActor& Room, const FRoomAssets& Assets, const FVector& Start, bool bAlongX, int32& Count)
{
	// Each piece is (1000 - 200) / 2 = 400 long. Their centres lie 200 and 800 along the wall,
	// which leaves the doorway open from 400 to 600 over the full height.
	const double Segment = (FRenderTestRooms::RoomSize - DoorWidth) * 0.5;
	const FVector Axis = bAlongX ? FVector(1.0, 0.0, 0.0) : FVector(0.0, 1.0, 0.0);
	const FVector Size = bAlongX ? FVector(Segment, WallThickness, FRenderTestRooms::WallHeight)
								 : FVector(WallThickness, Segment, FRenderTestRooms::WallHeight);
	// Boxes are placed by their centre, so half the height lifts the wall to stand on the floor at
	// zero.
	const FVector Up(0.0, 0.0, FRenderTestRooms::WallHeight * 0.5);
	AddBox(Room, Assets, Start + Axis * (Segment * 0.5) + Up, Size, Assets.Wall, Count);
	AddBox(Room, Assets, Start + Axis * (FRenderTestRooms::RoomSize - Segment * 0.5) + Up, Size, Assets.Wall, Count);
}
} // namespace

bool FRenderTestRooms::Build(UWorld* World, int32 RoomsPerSide)
{
	FRoomAssets Assets;
	Assets.Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
	Assets.Floor = LoadObject<UMaterial>(nullptr, TEXT("/Game/Ostrel/Materials/Level0/M_Level0_Carpet.M_Level0_Carpet"));
	Assets.Wall = LoadObject<UMaterial>(nullptr, TEXT("/Game/Ostrel/Materials/Level0/M_Level0_Wallpaper.M_Level0_Wallpaper"));
	Assets.Ceiling = LoadObject<UMaterial>(nullptr, TEXT("/Game/Ostrel/Materials/Level0/M_Level0_CeilingTile.M_Level0_CeilingTile"));
	Assets.Fixture = LoadObject<UMaterial>(nullptr, TEXT("/Game/Ostrel/Materials/Level0/M_Level0_FixtureGlow.M_Level0_FixtureGlow"));
	// Checked before anything is spawned, so a false return leaves the world without a half-built
	// grid.
	if (!Assets.Cube || !Assets.Floor || !Assets.Wall || !Assets.Ceiling || !Assets.Fixture)
	{
		return false;
	}
	for (int32 X = 0; X < RoomsPerSide; ++X)
	{
		for (int32 Y = 0; Y < RoomsPerSide; ++Y)
		{
			AActor* Room = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(X * RoomSize, Y * RoomSize, 0.0), FRotator::ZeroRotator);
			USceneComponent* Root = NewObject<USceneComponent>(Room);
			Room->SetRootComponent(Root);
			// The root is made after the actor is spawned, so the room's corner is written to it
			// here. Everything attached below is placed relative to that corner.
			Root->SetRelativeLocation_Direct(FVector(X * RoomSize, Y * RoomSize, 0.0));
			Root->RegisterComponent();
			const FVector Middle(RoomSize * 0.5, RoomSize * 0.5, 0.0);
			// The slabs lie outside the room's height: the floor spans -10 to 0 and the ceiling
			// 300 to 310. The fixture hangs inside, from 294 to 300.
			AddBox(*Room, Assets, Middle - FVector(0.0, 0.0, 5.0), FVector(RoomSize, RoomSize, 10.0), Assets.Floor, MeshComponents);
			AddBox(*Room, Assets, Middle + FVector(0.0, 0.0, WallHeight + 5.0), FVector(RoomSize, RoomSize, 10.0), Assets.Ceiling, MeshComponents);
			AddBox(*Room, Assets, Middle + FVector(0.0, 0.0, WallHeight - 3.0), FVector(120.0, 60.0, 6.0), Assets.Fixture, MeshComponents);
			// Each room closes its own +X and +Y sides; the first row and column also close the outside.
			AddWall(*Room, Assets, FVector(RoomSize, 0.0, 0.0), false, MeshComponents);
			// Neighbours share a wall, so it is built once. A room has three slabs and four wall
			// pieces, with two more pieces for each outer side closed below: a 2 x 2 grid makes 4
			// * 7 + 8 = 36 meshes.
			AddWall(*Room, Assets, FVector(0.0, RoomSize, 0.0), true, MeshComponents);
			if (X == 0)
			{
				AddWall(*Room, Assets, FVector(0.0, 0.0, 0.0), false, MeshComponents);
			}
			if (Y == 0)
			{
				AddWall(*Room, Assets, FVector(0.0, 0.0, 0.0), true, MeshComponents);
			}
			URectLightComponent* Light = NewObject<URectLightComponent>(Room);
			Light->SetupAttachment(Root);
			// At height 292 the light sits 2 cm under the fixture's lower face, so the fixture box
			// does not enclose it.
			Light->SetRelativeLocation_Direct(Middle + FVector(0.0, 0.0, WallHeight - 8.0));
			// A pitch of -90 turns the light's forward axis straight down at the floor.
			Light->SetRelativeRotation_Direct(FRotator(-90.0, 0.0, 0.0));
			Light->SetIntensityUnits(ELightUnits::Candelas);
			Light->SetIntensity(110.0f);
			Light->SetLightColor(FLinearColor(1.0f, 0.95f, 0.8f));
			// Longer than a room is wide, so the light also reaches into the neighbouring rooms.
			Light->SetAttenuationRadius(1100.0f);
			// As the game's room lights: shadows come from the few lights it hands them to.
			Light->SetCastShadows(false);
			Light->RegisterComponent();
			// Keeps the light of room (0, 0), the first one the loops make.
			FirstLight = FirstLight ? FirstLight : Light;
			Lights.Add(Light);
		}
	}
	// Sky light and fog belong to the whole world, so they are made once, on an actor of their
	// own, whatever the grid's size.
	AActor* Environment = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	USceneComponent* Root = NewObject<USceneComponent>(Environment);
	Environment->SetRootComponent(Root);
	Root->RegisterComponent();
	USkyLightComponent* Sky = NewObject<USkyLightComponent>(Environment);
	Sky->SetupAttachment(Root);
	Sky->SetIntensity(0.6f);
	Sky->RegisterComponent();
	Fog = NewObject<UExponentialHeightFogComponent>(Environment);
	Fog->SetupAttachment(Root);
	Fog->SetFogDensity(0.02f);
	Fog->SetFogInscatteringColor(FLinearColor(0.35f, 0.32f, 0.2f));
	Fog->RegisterComponent();
	return true;
}
