#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/String.h"

class ULightComponent;
class UStaticMeshComponent;
struct FRoomData;

// The summary texts a frame evidence record hashes, so that two records of one unchanged world carry the same four
// numbers and a change in the generator's geometry, materials, lights or rooms shows in its own one. Components are
// taken in the order of their names, ignoring case, whatever order the generator made them in.
namespace OstrelNetworkViewportFrameEvidence
{
// Each mesh component's name, world transform, visibility and hidden flag; an instanced one also its instances.
FString DescribeGeometry(TArray<const UStaticMeshComponent*> Meshes);
// Each material slot's material, and a dynamic instance's scalar parameters with their values.
FString DescribeMaterials(TArray<const UStaticMeshComponent*> Meshes);
// Each light's name, world transform, intensity, colour and visibility.
FString DescribeLights(TArray<const ULightComponent*> Lights);
// Each loaded room in key order with its light fades and flicker state.
FString DescribeRooms(const TMap<int64, FRoomData>& Rooms);
// The engine's wide-text CRC-32 of a summary.
uint32 HashSummary(const FString& Summary);
} // namespace OstrelNetworkViewportFrameEvidence
