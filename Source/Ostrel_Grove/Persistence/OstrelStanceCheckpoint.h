#pragma once

#include "Core/CoreTypes.h"
#include "Core/Json/JsonObject.h"
#include "Core/Math/Vector.h"
#include "Core/SharedPointer.h"

// A player's saved pose: where the pawn stood, which way it faced, its stance, in which world (seed) and at which
// room size. It travels as the JSON object "checkpoint" inside save bodies and profile replies. The room size is kept
// because a theme's room size can change between builds; a restore rescales the position about the level origin.
struct FOstrelStanceCheckpoint
{
	// The layout of generated worlds this record belongs to; other versions are refused.
	static constexpr int32 GenerationVersion = 2;
	static constexpr double MaxCoordinate = 1e8;
	static constexpr double MinRoomSize = 300.0;
	static constexpr double MaxRoomSize = 1000000.0;

	int32 WorldSeed = 0;
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;
	// 0 standing, 1 crouched, 2 prone.
	uint8 Stance = 0;
	// Degrees, -180 to 180.
	double Yaw = 0.0;
	// The theme's room size when the checkpoint was taken; 0 when unknown.
	double RoomSize = 0.0;

	// "world_seed", "generation_version", "stance", "x", "y", "z", "yaw", then "room_size" only when above 0.
	TSharedPtr<FJsonObject> ToJson() const;
	// Strict: exactly those members, nothing else; OutCheckpoint is written only when the record is accepted.
	static bool FromJson(const TSharedPtr<FJsonObject>& Object, FOstrelStanceCheckpoint& OutCheckpoint);
	bool IsValid() const;
	// Where to place the pawn for a level whose rooms are CurrentRoomSize wide. LegacyRoomSize stands in for the room
	// size of checkpoints written before it was recorded (0 for none). Moves nothing.
	bool PlanRestoreLocation(double CurrentRoomSize, double LegacyRoomSize, const FVector& Origin, FVector& OutLocation) const;
};
