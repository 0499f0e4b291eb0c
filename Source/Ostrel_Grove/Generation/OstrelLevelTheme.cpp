/*
 * Works out what a level theme means from its settings: its identity and stable id, its layout
 * archetype, which cells exist, which distant-rendering shortcuts its geometry permits, and how
 * exits are rolled and chosen. An explicit LevelId or LevelArchetype wins; otherwise the id comes
 * from keywords in the theme's texts and the archetype from flags, then from that id. The layout
 * and distant-rendering checks start from the resolved archetype, and the stable id starts from
 * the resolved level id. Exit choice passes each row through IsUsable before its weight counts.
 * The only state written is the stable-id hash cache.
 */
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "Core/Crc.h"
#include "Core/Math/MathUtility.h"

#include "Core/Threading.h"

#include <cfloat>

namespace
{
// Pairs a lower-case search word with the level id it stands for.
struct FLevelKeyword
{
	const TCHAR* Keyword;
	EOstrelLevelId LevelId;
};

// Searched in this order; the first keyword found decides, so "pool" wins over "run" and "party".
constexpr FLevelKeyword LevelKeywords[] = {
	{TEXT("level 0"), EOstrelLevelId::Level0},
	{TEXT("lobby"), EOstrelLevelId::Level0},
	{TEXT("pool"), EOstrelLevelId::Poolrooms},
	{TEXT("level !"), EOstrelLevelId::LevelBang},
	{TEXT("run for your life"), EOstrelLevelId::LevelBang},
	{TEXT("run"), EOstrelLevelId::LevelBang},
	{TEXT("level fun"), EOstrelLevelId::LevelFun},
	{TEXT("party"), EOstrelLevelId::LevelFun},
	{TEXT("hub"), EOstrelLevelId::TheHub},
	{TEXT("level 94"), EOstrelLevelId::Level94},
	{TEXT("motion"), EOstrelLevelId::Level94},
};

bool IsMazeLike(EOstrelLevelArchetype Archetype)
{
	return Archetype == EOstrelLevelArchetype::Maze || Archetype == EOstrelLevelArchetype::PartyMaze;
}

// The distance from a coordinate to the nearest multiple of Spacing (Spacing > 0); safe for every int32.
int32 DistanceToLine(int32 Coordinate, int32 Spacing)
{
	// The remainder takes the sign of the coordinate, hence Abs. With Spacing 6, -5 leaves 5 and
	// the nearer line is 6 - 5 = 1 away; 8 leaves 2, which is nearer than 4.
	const int32 Remainder = FMath::Abs(Coordinate % Spacing);
	return FMath::Min(Remainder, Spacing - Remainder);
}
} // namespace

bool FOstrelThemeTransition::IsUsable() const
{
	// IsNull tests the path, not the loaded object, so a destination that has not been loaded yet
	// still counts.
	return FMath::IsFinite(Weight) && Weight > 0.0f && !DestinationTheme.IsNull();
}

FString UOstrelLevelTheme::GetStableLevelIdString(EOstrelLevelId InLevelId)
{
	switch (InLevelId)
	{
	case EOstrelLevelId::Level0:
		return TEXT("Level0");
	case EOstrelLevelId::Poolrooms:
		return TEXT("Poolrooms");
	case EOstrelLevelId::LevelBang:
		return TEXT("LevelBang");
	case EOstrelLevelId::LevelFun:
		return TEXT("LevelFun");
	case EOstrelLevelId::TheHub:
		return TEXT("TheHub");
	case EOstrelLevelId::Level94:
		return TEXT("Level94");
	case EOstrelLevelId::Custom:
		return TEXT("Custom");
	// Callers treat the empty string as "this id has no string of its own" and fall back to the
	// level name.
	default:
		return FString();
	}
}

EOstrelLevelId UOstrelLevelTheme::GetResolvedLevelId() const
{
	if (LevelId != EOstrelLevelId::Unknown)
	{
		return LevelId;
	}
	const FString SearchText = GetIdentitySearchText();
	for (const FLevelKeyword& Entry : LevelKeywords)
	{
		// This matches substrings, not whole words: "Poolside" contains "pool". An untitled asset
		// can still match through its object name.
		if (SearchText.Contains(Entry.Keyword, ESearchCase::IgnoreCase))
		{
			return Entry.LevelId;
		}
	}
	return EOstrelLevelId::Unknown;
}

EOstrelLevelArchetype UOstrelLevelTheme::GetResolvedLevelArchetype() const
{
	if (LevelArchetype != EOstrelLevelArchetype::Unknown)
	{
		return LevelArchetype;
	}
	// The flags are tested in this order, so a hallway that also has water becomes LinearChase,
	// and an outdoor level with water becomes OutdoorTerrain. The level id matters only when none
	// of the flags is set.
	if (bLinearHallway)
	{
		return EOstrelLevelArchetype::LinearChase;
	}
	if (bOutdoorLevel || bProceduralTerrain)
	{
		return EOstrelLevelArchetype::OutdoorTerrain;
	}
	if (bSpawnPoolroomsDecorations || bSpawnWater)
	{
		return EOstrelLevelArchetype::Poolrooms;
	}
	switch (GetResolvedLevelId())
	{
	case EOstrelLevelId::Level0:
		return EOstrelLevelArchetype::Maze;
	case EOstrelLevelId::Poolrooms:
		return EOstrelLevelArchetype::Poolrooms;
	case EOstrelLevelId::LevelBang:
		return EOstrelLevelArchetype::LinearChase;
	case EOstrelLevelId::LevelFun:
		return EOstrelLevelArchetype::PartyMaze;
	case EOstrelLevelId::TheHub:
		return EOstrelLevelArchetype::Hub;
	case EOstrelLevelId::Level94:
		return EOstrelLevelArchetype::OutdoorTerrain;
	default:
		// Custom and Unknown ids say nothing about layout, so such a theme needs an explicit
		// archetype or one of the flags.
		return EOstrelLevelArchetype::Unknown;
	}
}

bool UOstrelLevelTheme::MatchesLevelId(EOstrelLevelId InLevelId) const
{
	return GetResolvedLevelId() == InLevelId;
}

bool UOstrelLevelTheme::MatchesLevelArchetype(EOstrelLevelArchetype InArchetype) const
{
	return GetResolvedLevelArchetype() == InArchetype;
}

FString UOstrelLevelTheme::GetIdentitySearchText() const
{
	return (GetName() + TEXT(" ") + LevelName.ToString() + TEXT(" ") + LevelSubtitle.ToString()).ToLower();
}

bool UOstrelLevelTheme::MatchesSearchText(const FString& Needle) const
{
	return !Needle.IsEmpty() && GetIdentitySearchText().Contains(Needle.ToLower(), ESearchCase::IgnoreCase);
}

FString UOstrelLevelTheme::GetStableLevelId() const
{
	// A Custom level without a CustomLevelId goes on to the table below and gets the plain string
	// "Custom".
	const EOstrelLevelId Resolved = GetResolvedLevelId();
	if (Resolved == EOstrelLevelId::Custom && !CustomLevelId.IsNone())
	{
		return CustomLevelId.ToString();
	}
	const FString IdString = GetStableLevelIdString(Resolved);
	if (!IdString.IsEmpty())
	{
		return IdString;
	}
	const FString TrimmedName = LevelName.ToString().TrimStartAndEnd();
	// The object name is the last resort, so an unnamed level's identity changes when its asset is
	// renamed.
	return TrimmedName.IsEmpty() ? GetName() : TrimmedName;
}

uint32 UOstrelLevelTheme::GetStableLevelIdHash() const
{
	// With LevelId in this range the stable string depends on LevelId and CustomLevelId alone,
	// which makes those two a complete cache key. Other threads compute the hash without touching
	// the cache, so its fields need no lock.
	const bool bCacheUsable =
		IsInGameThread() && LevelId >= EOstrelLevelId::Level0 && LevelId <= EOstrelLevelId::Custom;
	if (bCacheUsable && bStableIdHashCached && CachedHashLevelId == LevelId && CachedHashCustomLevelId == CustomLevelId)
	{
		return CachedStableIdHash;
	}
	// The length passed on is the byte count of the UTF-8 text, so a name with non-ASCII letters
	// hashes more bytes than it has characters.
	const std::string Utf8 = GetStableLevelId().ToUtf8();
	const uint32 Hash = FCrc::MemCrc32(Utf8.data(), static_cast<int32>(Utf8.size()), 0);
	if (bCacheUsable)
	{
		CachedHashLevelId = LevelId;
		CachedHashCustomLevelId = CustomLevelId;
		CachedStableIdHash = Hash;
		bStableIdHashCached = true;
	}
	return Hash;
}

FText UOstrelLevelTheme::GetDisplayLevelName(const UOstrelLevelTheme* Theme)
{
	if (!Theme)
	{
		return FText::FromString(TEXT("Unknown Level"));
	}
	return Theme->LevelName.IsEmpty() ? FText::FromString(Theme->GetName()) : Theme->LevelName;
}

bool UOstrelLevelTheme::UsesLinearHallway() const
{
	// The flag is tested on its own because an explicit archetype would otherwise hide it: a Maze
	// theme with bLinearHallway set still uses the hallway.
	return bLinearHallway || GetResolvedLevelArchetype() == EOstrelLevelArchetype::LinearChase;
}

bool UOstrelLevelTheme::UsesAuthoredCells() const
{
	const EOstrelLevelArchetype Archetype = GetResolvedLevelArchetype();
	return Archetype == EOstrelLevelArchetype::Hub || Archetype == EOstrelLevelArchetype::StaticLevel;
}

bool UOstrelLevelTheme::FindAuthoredCell(int32 GridX, int32 GridY) const
{
	switch (GetResolvedLevelArchetype())
	{
	case EOstrelLevelArchetype::StaticLevel:
		return AuthoredCells.Contains(FIntPoint(GridX, GridY));
	case EOstrelLevelArchetype::Hub:
	{
		// The minimum of 4 keeps the divisor in DistanceToLine above zero, whatever the asset
		// holds.
		const int32 Spacing = FMath::Max(FMath::Min(HubTunnelSpacing, 32), 4);
		// The cap keeps solid cells between crossings. Spacing 6 caps the radius at 2 while the
		// farthest cell is 3 from a line; spacing 4 caps it at 1.
		const int32 JunctionRadius = FMath::Min(HubJunctionRadius, (Spacing - 2) / 2);
		const int32 DX = DistanceToLine(GridX, Spacing);
		const int32 DY = DistanceToLine(GridY, Spacing);
		// A cell on either line belongs to a tunnel, so tunnels run unbroken in both directions.
		if (DX == 0 || DY == 0)
		{
			return true;
		}
		// Even a zero radius opens a 3 x 3 square around each crossing.
		const int32 OpenRadius = FMath::Max(JunctionRadius, 1);
		return DX <= OpenRadius && DY <= OpenRadius;
	}
	default:
		// The remaining archetypes have an endless grid, so every cell belongs to them.
		return true;
	}
}

bool UOstrelLevelTheme::SupportsDistantIndoorShell() const
{
	const EOstrelLevelArchetype Archetype = GetResolvedLevelArchetype();
	if (Archetype == EOstrelLevelArchetype::Hub || Archetype == EOstrelLevelArchetype::StaticLevel)
	{
		return false;
	}
	const bool bPlainMaze = IsMazeLike(Archetype) && !bVariableCeilingHeight && !bSpawnWater;
	// Fixed ceilings pass without looking at the range. Only the hallway case below uses this
	// result.
	const bool bCeilingRangeValid = !bVariableCeilingHeight ||
									(FMath::IsFinite(MinCeilingHeight) && FMath::IsFinite(MaxCeilingHeight) &&
										MinCeilingHeight > 0.0f && MinCeilingHeight <= MaxCeilingHeight);
	// A horde chase is accepted at any tile width; other hallways must be one tile wide. The
	// interior has to be narrower than the room tile, as 450 is against 1000.
	const bool bNarrowHallway = UsesLinearHallway() && !bSpawnWater && (bHordeChase || HallwayWidthTiles == 1) &&
								FMath::IsFinite(HallwayInteriorWidthUnits) && HallwayInteriorWidthUnits > 0.0f &&
								HallwayInteriorWidthUnits < RoomSize && bCeilingRangeValid;
	if (Archetype != EOstrelLevelArchetype::Poolrooms && !bPlainMaze && !bNarrowHallway)
	{
		return false;
	}
	return FMath::IsFinite(RoomSize) && RoomSize > 1.0f && FMath::IsFinite(WallHeight) && WallHeight > 1.0f;
}

bool UOstrelLevelTheme::SupportsDistantMazeWalls() const
{
	const EOstrelLevelArchetype Archetype = GetResolvedLevelArchetype();
	if (Archetype == EOstrelLevelArchetype::Poolrooms)
	{
		// Exact zeros are required: any wall jitter or short walls rule the distant walls out for
		// pool halls.
		return WallMaxJitterPercent == 0.0f && ShortWallChance == 0.0f;
	}
	if (bConnectedMazeTopology || bTransitionsOnlyAtDeadEnds)
	{
		return IsMazeLike(Archetype) && !bVariableCeilingHeight && !bSpawnWater;
	}
	return false;
}

bool UOstrelLevelTheme::SupportsCeilingHandoff() const
{
	// The handoff builds on the distant shell, so whatever rules out the shell rules this out too,
	// as does a level without lights.
	if (UsesAuthoredCells() || !SupportsDistantIndoorShell() || LightType == EOstrelLightType::NoLights)
	{
		return false;
	}
	const EOstrelLevelArchetype Archetype = GetResolvedLevelArchetype();
	if (Archetype == EOstrelLevelArchetype::Maze)
	{
		// PartyMaze is not accepted here, although the shell and wall checks treat it like Maze.
		return !bVariableCeilingHeight && !bSpawnWater;
	}
	// Pool bays share one ceiling shade only when every bay has the same height.
	return Archetype == EOstrelLevelArchetype::Poolrooms && bPoolroomsCeilingBays && bVariableCeilingHeight &&
		   FMath::IsFinite(MinCeilingHeight) && MinCeilingHeight >= 520.0f && FMath::IsFinite(MaxCeilingHeight) &&
		   FMath::Abs(static_cast<double>(MaxCeilingHeight) - static_cast<double>(MinCeilingHeight)) <= 1e-8;
}

EStalkerEntityType UOstrelLevelTheme::GetAllowedStalkerEntityType() const
{
	// Kinds after Smiler in the enum pass unchanged, even with smilers off. Default and Smiler
	// need both flags and otherwise turn into Shadow.
	if ((bAllowEntitySpawns && bAllowSmilers) || StalkerEntityType > EStalkerEntityType::Smiler)
	{
		return StalkerEntityType;
	}
	return EStalkerEntityType::Shadow;
}

bool UOstrelLevelTheme::ShouldBlockStalkerSpawns() const
{
	return !bAllowEntitySpawns;
}

bool UOstrelLevelTheme::ShouldSuppressSmilerSpawns() const
{
	return !(bAllowEntitySpawns && bAllowSmilers);
}

float UOstrelLevelTheme::GetExitSpawnChance(int32 DeltaX, int32 DeltaY) const
{
	// 64-bit, so the most negative offsets do not overflow.
	const int64 AX = FMath::Abs(static_cast<int64>(DeltaX));
	const int64 AY = FMath::Abs(static_cast<int64>(DeltaY));
	const int64 Distance = AX + AY;
	// This cut comes before the ring, so a ring cell nearer than the minimum gets no chance at
	// all, not even the bonus.
	if (Distance < TransitionMinDistanceFromSpawn)
	{
		return 0.0f;
	}
	bool bPatternAdmits = true;
	switch (ExitRingPattern)
	{
	case EOstrelExitRingPattern::CardinalAndDiagonal:
		// An offset of (3, -3) passes because AX and AY are both 3; (3, 2) does not.
		bPatternAdmits = AX == 0 || AY == 0 || AX == AY;
		break;
	case EOstrelExitRingPattern::Checkerboard:
		bPatternAdmits = Distance % 2 == 0;
		break;
	default:
		break;
	}
	const bool bInRing = Distance >= ExitRingMinDistance && Distance <= ExitRingMaxDistance && bPatternAdmits;
	// The bonus adds to the base chance: 0.02 with a bonus of 0.1 gives 0.12 inside the ring and
	// stays 0.02 outside it.
	const float Chance = TransitionSpawnChance + (bInRing ? ExitRingChanceBonus : 0.0f);
	// A NaN setting must not leak out as a chance: it reads as no chance at all.
	if (FMath::IsNaN(Chance))
	{
		return 0.0f;
	}
	// Settings that add up beyond 1, or below 0, are brought back into range; an infinite sum ends
	// at 1 or 0.
	return FMath::Max(FMath::Min(Chance, 1.0f), 0.0f);
}

float UOstrelLevelTheme::GetTotalTransitionWeight() const
{
	double Total = 0.0;
	for (const FOstrelThemeTransition& Transition : PossibleTransitions)
	{
		if (Transition.IsUsable())
		{
			Total += Transition.Weight;
		}
	}
	return static_cast<float>(FMath::Min(Total, static_cast<double>(FLT_MAX)));
}

int32 UOstrelLevelTheme::SelectTransitionIndex(float Roll) const
{
	if (!FMath::IsFinite(Roll))
	{
		return INDEX_NONE;
	}
	// Summed in double so weights near the largest float neither overflow nor round away.
	double Total = 0.0;
	for (const FOstrelThemeTransition& Transition : PossibleTransitions)
	{
		if (Transition.IsUsable())
		{
			Total += Transition.Weight;
		}
	}
	// Covers an empty list and a list in which no row is usable.
	if (!(Total > 0.0))
	{
		return INDEX_NONE;
	}
	// Rolls outside 0 to 1 are clamped, not rejected.
	const double Target = static_cast<double>(FMath::Clamp(Roll, 0.0f, 1.0f)) * Total;
	double RunningSum = 0.0;
	int32 LastUsable = INDEX_NONE;
	for (int32 Index = 0; Index < PossibleTransitions.Num(); ++Index)
	{
		const FOstrelThemeTransition& Transition = PossibleTransitions[Index];
		if (!Transition.IsUsable())
		{
			continue;
		}
		RunningSum += Transition.Weight;
		// The strict comparison gives each row a half-open share. With weights 1 and 3, a roll of
		// 0.2 makes the target 0.8 and picks row 0; 0.25 makes it 1.0 and picks row 1.
		if (Target < RunningSum)
		{
			return Index;
		}
		LastUsable = Index;
	}
	// A roll of exactly 1, or rounding at the top end, lands on the last usable row.
	return LastUsable;
}

bool UOstrelLevelTheme::SelectRandomTransition(FOstrelThemeTransition& OutTransition) const
{
	OutTransition = FOstrelThemeTransition();
	// The mask keeps 15 bits, 0 to 32767, so the roll takes one of 32768 steps with both ends, 0
	// and 1, included.
	const float Roll = static_cast<float>(FMath::Rand() & 0x7FFF) * (1.0f / 32767.0f);
	const int32 Index = SelectTransitionIndex(Roll);
	// INDEX_NONE fails this test, so without a usable row the caller gets false and a default row.
	if (!PossibleTransitions.IsValidIndex(Index))
	{
		return false;
	}
	OutTransition = PossibleTransitions[Index];
	return true;
}

bool UOstrelLevelTheme::HasValidTransitions() const
{
	if (!UsesAuthoredCells())
	{
		for (const FOstrelThemeTransition& Transition : PossibleTransitions)
		{
			if (Transition.IsUsable())
			{
				return true;
			}
		}
		return false;
	}
	// Authored layouts take exits only from their authored list; the row's weight plays no part there.
	for (const FOstrelAuthoredExit& Exit : AuthoredExits)
	{
		// The index is checked first because the row is read right after it.
		if (PossibleTransitions.IsValidIndex(Exit.TransitionIndex) &&
			!PossibleTransitions[Exit.TransitionIndex].DestinationTheme.IsNull())
		{
			return true;
		}
	}
	return false;
}

TArray<FOstrelThemeTransition> UOstrelLevelTheme::GetTransitionsByType(EOstrelTransitionType Type) const
{
	TArray<FOstrelThemeTransition> Result;
	for (const FOstrelThemeTransition& Transition : PossibleTransitions)
	{
		// Rows are matched by type alone, so unusable rows are returned as well.
		if (Transition.TransitionType == Type)
		{
			Result.Add(Transition);
		}
	}
	return Result;
}

TArray<FOstrelThemeTransition> UOstrelLevelTheme::GetTransitionsToTheme(UOstrelLevelTheme* DestinationTheme) const
{
	TArray<FOstrelThemeTransition> Result;
	for (const FOstrelThemeTransition& Transition : PossibleTransitions)
	{
		// Get does not load, so a row pointing at the wanted theme by path is found once that
		// theme is in memory.
		if (Transition.DestinationTheme.Get() == DestinationTheme)
		{
			Result.Add(Transition);
		}
	}
	return Result;
}
