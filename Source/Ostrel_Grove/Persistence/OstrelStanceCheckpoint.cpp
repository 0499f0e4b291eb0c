/*
 * Converts a saved pose to and from JSON and works out where it belongs in a level whose room size
 * may have changed. Reading fills a local record and passes it through the same validity check
 * that restoring uses, so a damaged record leaves the caller's value untouched. Nothing here moves
 * a pawn; the planned location is only handed back.
 */
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"

#include "Core/Json/JsonValue.h"

#include <cmath>

namespace
{
// Stance words compare with case: they are written by the server only, so any other spelling is damage.
constexpr const TCHAR* StanceWords[] = {TEXT("standing"), TEXT("crouched"), TEXT("prone")};
constexpr int32 StanceCount = 3;

// The position in StanceWords is the stance number, so reordering the table would change the
// meaning of existing saves.
bool ParseStanceWord(const FString& Word, uint8& OutStance)
{
	for (int32 Index = 0; Index < StanceCount; ++Index)
	{
		if (Word.Equals(StanceWords[Index], ESearchCase::CaseSensitive))
		{
			OutStance = static_cast<uint8>(Index);
			return true;
		}
	}
	return false;
}

bool IsWithinCoordinateLimit(double Value)
{
	return std::isfinite(Value) && std::abs(Value) <= FOstrelStanceCheckpoint::MaxCoordinate;
}

bool IsRoomSizeInRange(double Value)
{
	return std::isfinite(Value) && Value >= FOstrelStanceCheckpoint::MinRoomSize && Value <= FOstrelStanceCheckpoint::MaxRoomSize;
}
} // namespace

TSharedPtr<FJsonObject> FOstrelStanceCheckpoint::ToJson() const
{
	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetNumberField(TEXT("world_seed"), WorldSeed);
	Object->SetNumberField(TEXT("generation_version"), GenerationVersion);
	Object->SetStringField(TEXT("stance"), Stance < StanceCount ? StanceWords[Stance] : TEXT(""));
	Object->SetNumberField(TEXT("x"), X);
	Object->SetNumberField(TEXT("y"), Y);
	Object->SetNumberField(TEXT("z"), Z);
	Object->SetNumberField(TEXT("yaw"), Yaw);
	if (RoomSize > 0.0)
	{
		Object->SetNumberField(TEXT("room_size"), RoomSize);
	}
	return Object;
}

bool FOstrelStanceCheckpoint::FromJson(const TSharedPtr<FJsonObject>& Object, FOstrelStanceCheckpoint& OutCheckpoint)
{
	if (!Object.IsValid())
	{
		return false;
	}
	FOstrelStanceCheckpoint Parsed;
	const int32 MemberCount = Object->Values.Num();
	// The member count together with the successful read of each expected name proves that no
	// extra member is present: seven without a room size, eight with one.
	if (MemberCount == 8)
	{
		// IsValid accepts a room size of 0 as unknown, so a written 0 has to be refused here. The
		// negated comparison turns away NaN as well.
		if (!Object->TryGetNumberField(TEXT("room_size"), Parsed.RoomSize) || !(Parsed.RoomSize >= MinRoomSize))
		{
			return false;
		}
	}
	else if (MemberCount != 7 || Object->HasField(TEXT("room_size")))
	{
		return false;
	}

	FString StanceWord;
	double Version = 0.0;
	const bool bComplete = Object->TryGetStringField(TEXT("stance"), StanceWord) && ParseStanceWord(StanceWord, Parsed.Stance) &&
						   Object->TryGetNumberField(TEXT("world_seed"), Parsed.WorldSeed) &&
						   Object->TryGetNumberField(TEXT("generation_version"), Version) && Version == GenerationVersion &&
						   Object->TryGetNumberField(TEXT("x"), Parsed.X) && Object->TryGetNumberField(TEXT("y"), Parsed.Y) &&
						   Object->TryGetNumberField(TEXT("z"), Parsed.Z) && Object->TryGetNumberField(TEXT("yaw"), Parsed.Yaw);
	if (!bComplete || !Parsed.IsValid())
	{
		return false;
	}
	OutCheckpoint = Parsed;
	return true;
}

bool FOstrelStanceCheckpoint::IsValid() const
{
	return Stance < StanceCount && IsWithinCoordinateLimit(X) && IsWithinCoordinateLimit(Y) && IsWithinCoordinateLimit(Z) &&
		   std::isfinite(Yaw) && Yaw >= -180.0 && Yaw <= 180.0 && (RoomSize == 0.0 || IsRoomSizeInRange(RoomSize));
}

bool FOstrelStanceCheckpoint::PlanRestoreLocation(double CurrentRoomSize, double LegacyRoomSize, const FVector& Origin,
	FVector& OutLocation) const
{
	if (!IsValid() || Origin.ContainsNaN() || !IsRoomSizeInRange(CurrentRoomSize) ||
		!(LegacyRoomSize == 0.0 || IsRoomSizeInRange(LegacyRoomSize)))
	{
		return false;
	}
	const double SavedRoomSize = RoomSize > 0.0 ? RoomSize : (LegacyRoomSize > 0.0 ? LegacyRoomSize : CurrentRoomSize);
	double PlannedX = X;
	double PlannedY = Y;
	// With the origin at 500, X at 1500 and rooms grown from 400 to 800, the result is 1000 / 400
	// * 800 + 500 = 2500, which is 2.5 rooms from the origin both before and after. Equal sizes
	// skip the arithmetic, so the position stays exact.
	if (CurrentRoomSize != SavedRoomSize)
	{
		// Scaling the offset from the origin keeps the position in the same grid cell of the resized layout.
		PlannedX = (X - Origin.X) / SavedRoomSize * CurrentRoomSize + Origin.X;
		PlannedY = (Y - Origin.Y) / SavedRoomSize * CurrentRoomSize + Origin.Y;
	}
	// Growth can carry a valid position over the limit: 9e7 doubled about a zero origin is 1.8e8
	// and is refused.
	if (!IsWithinCoordinateLimit(PlannedX) || !IsWithinCoordinateLimit(PlannedY) || !std::isfinite(Z))
	{
		return false;
	}
	OutLocation = FVector(PlannedX, PlannedY, Z);
	return true;
}
