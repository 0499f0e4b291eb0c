#pragma once

#include "Core/Array.h"
#include "CoreUObject/Object.h"

#include "CharacterNetworkSerializationPackedBits.generated.h"

class FArchive;
class FBitReader;
class FBitWriter;
class UPackageMap;

// A bit stream a character's movement wrote (its moves, or the server's answer), carried as one remote-call
// parameter so that the move records decide their own layout. On the wire: the bit count, then the bits.
USTRUCT()
struct FCharacterNetworkSerializationPackedBits
{
	GENERATED_BODY()

	// Bigger streams are refused on both sides: three moves with generous subclass fields fit easily.
	static constexpr int32 MaxBytes = 1024;

	TArray<uint8> DataBits;
	int32 NumBits = 0;

	// Takes the writer's bits; false (and empty) when they exceed MaxBytes.
	bool SetFrom(const FBitWriter& Writer);
	// A reader over the bits; false when the stream claims more bits than it holds or is too large.
	bool MakeReader(FBitReader& OutReader) const;
	// A reader refuses a count past MaxBytes or more bits than the archive holds; a writer sends an inconsistent
	// stream as an empty one, which no move record accepts.
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);

private:
	// The count fits the bytes held, and those fit MaxBytes.
	bool IsConsistent() const;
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
