#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"

class UWorld;
class URectLightComponent;
class UExponentialHeightFogComponent;

// A grid of office rooms in the look of Level 0 for the renderer's tests and benchmarks: carpet floors, wallpapered
// walls with a doorway in each, tiled ceilings, a glowing fixture with a rect light in every room, a sky light and an
// exponential height fog, from the project's content (its content folder must be the asset loader's).
struct FRenderTestRooms
{
	static constexpr double RoomSize = 1000.0;
	static constexpr double WallHeight = 300.0;

	// RoomsPerSide x RoomsPerSide rooms from the origin along +X and +Y; false when the content does not load.
	bool Build(UWorld* World, int32 RoomsPerSide);

	// The centre of a room's floor.
	static FVector RoomCenter(int32 X, int32 Y) { return FVector((X + 0.5) * RoomSize, (Y + 0.5) * RoomSize, 0.0); }

	// The light of the first room and the world's fog, for tests that change them; every room's light.
	URectLightComponent* FirstLight = nullptr;
	TArray<URectLightComponent*> Lights;
	UExponentialHeightFogComponent* Fog = nullptr;
	int32 MeshComponents = 0;
};
