#pragma once

#include "Core/Array.h"
#include "CoreUObject/Object.h"

#include "CharacterNetworkSerializationPackedBits.generated.h"

class FBitReader;
class FBitWriter;

// A bit stream a character's movement wrote (its moves, or the server's answer), carried as one remote-call
// parameter so that the move records decide their own layout.
USTRUCT()
struct FCharacterNetworkSerializationPackedBits
{
	GENERATED_BODY()

	// Bigger streams are refused on both sides: three moves with generous subclass fields fit easily.
	static constexpr int32 MaxBytes = 1024;

	UPROPERTY()
	TArray<uint8> DataBits;
	UPROPERTY()
	int32 NumBits = 0;

	// Takes the writer's bits; false (and empty) when they exceed MaxBytes.
	bool SetFrom(const FBitWriter& Writer);
	// A reader over the bits; false when the stream claims more bits than it holds or is too large.
	bool MakeReader(FBitReader& OutReader) const;
};

// The moves of one packed server move.
USTRUCT()
struct FCharacterServerMovePackedBits : public FCharacterNetworkSerializationPackedBits
{
	GENERATED_BODY()
};

// The server's packed answer to the owning client.
USTRUCT()
struct FCharacterMoveResponsePackedBits : public FCharacterNetworkSerializationPackedBits
{
	GENERATED_BODY()
};
