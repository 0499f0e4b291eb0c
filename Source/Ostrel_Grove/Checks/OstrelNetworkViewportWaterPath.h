#pragma once

// What the water path diagnostics tell of the ground under the survivor and of the way ahead of it, so that a walk
// through the Poolrooms water that makes no splash can be told apart from one that never reached the water.

class ACharacter;
class FJsonObject;
class UWorld;

namespace OstrelNetworkViewportWaterPath
{
// How far under the survivor's feet the floor probe reaches (cm).
inline constexpr double FloorProbeDepth = 200.0;

// Adds to a water path observation the floor straight under the survivor, down to 200 cm under its feet
// ("floor_component", "floor_z", "floor_tagged_walkable"), and the first thing its capsule meets when swept the water
// lane's 12 m along +X ("forward_block_component", "forward_block_distance_cm"). A probe that meets nothing adds
// nothing. Both leave the survivor's own collision out.
void AddFloorAndForwardProbes(const UWorld& World, const ACharacter& Survivor, FJsonObject& Record);
} // namespace OstrelNetworkViewportWaterPath
