// A new theme's defaults, its records and enumerations, and what reflection reads back of them.

#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "CoreUObject/Enum.h"
#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/NumericProperties.h"

#include <gtest/gtest.h>

#include <vector>

// Checks what a freshly made theme and its records hold, first by reading their members directly
// and then through the reflection data for enumerations, properties and functions. Each test
// builds what it needs, so none depends on another having run; the theme tests share only the
// small factory below. The reflection tests compare tables of expected names with what the class,
// struct and enum objects report, and the last one calls functions through raw parameter blocks.
// The assertion here stops the build if an enumeration outgrows one byte, a size that the property
// test and the byte written into a parameter block both count on.
static_assert(sizeof(EOstrelLevelId) == 1 && sizeof(EOstrelLevelArchetype) == 1 && sizeof(EOstrelTransitionType) == 1 &&
				  sizeof(EOstrelExitRingPattern) == 1 && sizeof(EOstrelExitWall) == 1 && sizeof(EOstrelLightType) == 1 &&
				  sizeof(EStalkerEntityType) == 1 && sizeof(EFlashlightMode) == 1,
	"level enumerations travel as one byte");

namespace
{
// The theme goes into the transient package, so it belongs to no asset on disk. Callers pass
// different names because all these themes share that one package.
UOstrelLevelTheme* NewTheme(const TCHAR* Name)
{
	return NewObject<UOstrelLevelTheme>(GetTransientPackage(), FName(Name));
}

// One row of the enumeration test. The position of a name in the list is also the value it must
// have, so the order of the names is part of the check.
struct FEnumCase
{
	UEnum* Enum;
	// Leaves out the _MAX entry, which the count check adds back as one.
	std::vector<const char16_t*> Names;
};
} // namespace

TEST(LevelThemeDefaults, NewThemeHasOneAuthoredCellAndNoListedContent)
{
	const UOstrelLevelTheme* Theme = NewTheme(TEXT("DefaultsTheme"));
	// Fatal, because the next line indexes the array.
	ASSERT_EQ(Theme->AuthoredCells.Num(), 1);
	EXPECT_EQ(Theme->AuthoredCells[0], FIntPoint(0, 0));
	EXPECT_TRUE(Theme->AuthoredExits.IsEmpty());
	EXPECT_TRUE(Theme->PossibleTransitions.IsEmpty());
	EXPECT_TRUE(Theme->VisualDecorations.IsEmpty());
	EXPECT_TRUE(Theme->SpawnableItems.IsEmpty());
	EXPECT_TRUE(Theme->WallMesh.IsNull());
	EXPECT_EQ(Theme->FinishDoorDestination, nullptr);
}

TEST(LevelThemeDefaults, NewThemeLevelCardReadsSafeUnstableAndEmpty)
{
	const UOstrelLevelTheme* Theme = NewTheme(TEXT("CardTheme"));
	EXPECT_EQ(Theme->ThreatClass, 1);
	// FString's own == ignores case, so the case-sensitive compare is needed to tell "Safe" from
	// "safe" on the card.
	EXPECT_TRUE(Theme->ThreatSafety.Equals(TEXT("Safe"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Theme->ThreatStability.Equals(TEXT("Unstable"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Theme->ThreatEntities.Equals(TEXT("Devoid of Entities"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Theme->LevelName.IsEmpty());
	EXPECT_TRUE(Theme->LevelSubtitle.IsEmpty());
	EXPECT_TRUE(Theme->LevelDescription.IsEmpty());
}

// A sample across the groups of the declaration, where a slip in a default would change rooms, lights or rules.
TEST(LevelThemeDefaults, NewThemeKeepsTheDeclaredDefaults)
{
	const UOstrelLevelTheme* Theme = NewTheme(TEXT("ValuesTheme"));
	EXPECT_EQ(Theme->LevelId, EOstrelLevelId::Unknown);
	EXPECT_EQ(Theme->LevelArchetype, EOstrelLevelArchetype::Unknown);
	EXPECT_TRUE(Theme->CustomLevelId.IsNone());
	EXPECT_EQ(Theme->ArrivalSpreadCells, 128);
	EXPECT_EQ(Theme->HubTunnelSpacing, 6);
	EXPECT_EQ(Theme->HubJunctionRadius, 1);
	EXPECT_FLOAT_EQ(Theme->RoomSize, 1000.0f);
	EXPECT_FLOAT_EQ(Theme->WallHeight, 450.0f);
	EXPECT_FLOAT_EQ(Theme->WallSpawnChance, 0.65f);
	// A share of the room size: with the default room of 1000 units, 0.25 lets a wall shift by up
	// to 250 units either way.
	EXPECT_FLOAT_EQ(Theme->WallMaxJitterPercent, 0.25f);
	EXPECT_FLOAT_EQ(Theme->MistHeightOffset, -40.0f);
	// Only the green channel is held here; a change to another channel of the tint would pass.
	EXPECT_FLOAT_EQ(Theme->WaterTintColor.G, 0.9f);
	EXPECT_EQ(Theme->VolumetricFogAlbedo, FColor(255, 250, 220, 255));
	// This component is a double, so the check is made at double precision. A default written as
	// 1.08f would differ at about the eighth digit and fail, where a float compare would let it
	// through.
	EXPECT_DOUBLE_EQ(Theme->ColorContrast.X, 1.08);
	EXPECT_EQ(Theme->LightType, EOstrelLightType::RectLight);
	EXPECT_EQ(Theme->MixedAlternateType, EOstrelLightType::SpotLight);
	EXPECT_TRUE(Theme->bUseUnitlessLighting);
	EXPECT_EQ(Theme->LightFixtureScale, FVector(2.0, 0.5, 0.1));
	EXPECT_EQ(Theme->DeepPoolLightColor, FColor(60, 160, 255, 255));
	EXPECT_EQ(Theme->TreeScale, FVector(2.0, 2.0, 2.5));
	EXPECT_EQ(Theme->StalkerEntityType, EStalkerEntityType::Default);
	EXPECT_EQ(Theme->FlashlightMode, EFlashlightMode::Normal);
	EXPECT_FLOAT_EQ(Theme->FlashlightIntensity, 420.0f);
	EXPECT_TRUE(Theme->bAllowEntitySpawns);
	EXPECT_FALSE(Theme->bAllowSmilers);
	EXPECT_FLOAT_EQ(Theme->HallwayLengthMeters, 10000.0f);
	EXPECT_FLOAT_EQ(Theme->TransitionSpawnChance, 0.02f);
	EXPECT_EQ(Theme->TransitionMinDistanceFromSpawn, 10);
	EXPECT_EQ(Theme->MaxActiveTransitions, 10);
	EXPECT_EQ(Theme->ExitRingPattern, EOstrelExitRingPattern::EveryCell);
	EXPECT_TRUE(Theme->bTransitionsOnWalls);
	EXPECT_FALSE(Theme->bTransitionsInCeilings);
	EXPECT_TRUE(Theme->bSpawnItems);
	EXPECT_FLOAT_EQ(Theme->ItemSpawnChancePerRoom, 0.05f);
	EXPECT_FLOAT_EQ(Theme->ItemSpawnHeight, 30.0f);
}

TEST(LevelThemeDefaults, RecordsStartWithTheirDeclaredDefaults)
{
	// The records are const and have no initialiser. The language allows that only if the type has
	// its own constructor or gives its plain members defaults, so a number or flag left unset in a
	// constructorless record would stop the build.
	const FOstrelThemeTransition Transition;
	EXPECT_TRUE(Transition.DestinationTheme.IsNull());
	EXPECT_FLOAT_EQ(Transition.Weight, 1.0f);
	EXPECT_EQ(Transition.TransitionType, EOstrelTransitionType::Door);
	EXPECT_EQ(Transition.MeshScale, FVector(1.0, 1.0, 1.0));
	EXPECT_FALSE(Transition.bPlaceMeshOnWallSurface);
	EXPECT_TRUE(Transition.bRequiresInteraction);
	EXPECT_FLOAT_EQ(Transition.AutoTriggerRadius, 100.0f);
	EXPECT_FLOAT_EQ(Transition.LockedChance, 0.5f);
	// No destination path: a default record is never usable, whatever its weight.
	EXPECT_FALSE(Transition.IsUsable());

	const FOstrelVisualDecoration Decoration;
	EXPECT_TRUE(Decoration.GroupId.IsNone());
	EXPECT_EQ(Decoration.RoomFraction, FVector(0.5, 0.5, 0.8));
	EXPECT_EQ(Decoration.Scale, FVector(1.0, 1.0, 1.0));
	EXPECT_FLOAT_EQ(Decoration.SpawnChance, 1.0f);
	EXPECT_FALSE(Decoration.bRequiresWall);
	EXPECT_EQ(Decoration.AttachmentWall, EOstrelExitWall::North);

	const FOstrelLevelRegistryEntry Entry;
	EXPECT_TRUE(Entry.Theme.IsNull());
	EXPECT_TRUE(Entry.DisplayNameOverride.IsEmpty());
	EXPECT_EQ(Entry.LevelIdOverride, EOstrelLevelId::Unknown);
	EXPECT_EQ(Entry.ArchetypeOverride, EOstrelLevelArchetype::Unknown);
	EXPECT_TRUE(Entry.bShowInMenus);
	EXPECT_FALSE(Entry.bDevOnly);
	EXPECT_TRUE(Entry.bServerAllowed);
	EXPECT_EQ(Entry.SortOrder, 0);
}

TEST(LevelThemeDefaults, StableStringOfEveryLevelId)
{
	// The rows cover the eight listed identifiers and then 255, a value no enumerator names but
	// which a one-byte enumeration can hold, so stray input is answered too. A new identifier
	// breaks the count in the enumeration test but not this table, so its row has to be added here
	// by hand.
	const struct
	{
		EOstrelLevelId Id;
		const TCHAR* Expected;
	} Cases[] = {
		{EOstrelLevelId::Unknown, TEXT("")},
		{EOstrelLevelId::Level0, TEXT("Level0")},
		{EOstrelLevelId::Poolrooms, TEXT("Poolrooms")},
		{EOstrelLevelId::LevelBang, TEXT("LevelBang")},
		{EOstrelLevelId::LevelFun, TEXT("LevelFun")},
		{EOstrelLevelId::TheHub, TEXT("TheHub")},
		{EOstrelLevelId::Level94, TEXT("Level94")},
		{EOstrelLevelId::Custom, TEXT("Custom")},
		{static_cast<EOstrelLevelId>(255), TEXT("")},
	};
	for (const auto& Case : Cases)
	{
		// Not fatal, so the remaining rows still run. The number is printed to show which row
		// failed.
		EXPECT_TRUE(UOstrelLevelTheme::GetStableLevelIdString(Case.Id).Equals(Case.Expected, ESearchCase::CaseSensitive))
			<< static_cast<int>(Case.Id);
	}
}

TEST(LevelThemeReflection, EnumerationsCountFromZeroInDeclarationOrder)
{
	// Each list follows the declaration, with a name's index as its value: LevelFun is fifth, so
	// it must be 4. An entry inserted ahead of it would move it to 5 and fail the count as well.
	// Append new entries at the end of both the enumeration and its row to keep the existing
	// numbers.
	const FEnumCase Cases[] = {
		{StaticEnum<EOstrelLevelId>(), {u"Unknown", u"Level0", u"Poolrooms", u"LevelBang", u"LevelFun", u"TheHub", u"Level94", u"Custom"}},
		{StaticEnum<EOstrelLevelArchetype>(),
			{u"Unknown", u"Maze", u"Poolrooms", u"LinearChase", u"PartyMaze", u"Hub", u"OutdoorTerrain", u"StaticLevel", u"Custom"}},
		{StaticEnum<EOstrelTransitionType>(), {u"Door", u"Staircase", u"Hole", u"Portal", u"Elevator", u"Vent", u"WaterPool", u"Invisible"}},
		{StaticEnum<EOstrelExitRingPattern>(), {u"EveryCell", u"CardinalAndDiagonal", u"Checkerboard"}},
		{StaticEnum<EOstrelExitWall>(), {u"North", u"South", u"East", u"West"}},
		{StaticEnum<EOstrelLightType>(), {u"PointLight", u"SpotLight", u"RectLight", u"Mixed", u"NoLights"}},
		{StaticEnum<EStalkerEntityType>(), {u"Default", u"Smiler", u"Shadow", u"Mimic", u"Partygoer"}},
		{StaticEnum<EFlashlightMode>(), {u"Normal", u"Flicker", u"Disabled"}},
	};
	for (const FEnumCase& Case : Cases)
	{
		// Fatal, since the lines that follow dereference the pointer.
		ASSERT_NE(Case.Enum, nullptr);
		// The entries plus the _MAX entry.
		ASSERT_EQ(Case.Enum->NumEnums(), static_cast<int32>(Case.Names.size()) + 1) << Case.Enum->GetName().ToUtf8();
		// The loop stops before the _MAX entry. For the exit walls there are four names, so the
		// reported count is 5 and the indexes run from 0 to 3.
		for (size_t Index = 0; Index < Case.Names.size(); ++Index)
		{
			// Checks that index and value agree, which lets the next line look up the name by
			// value with the same number.
			EXPECT_EQ(Case.Enum->GetValueByIndex(static_cast<int32>(Index)), static_cast<int64>(Index));
			EXPECT_TRUE(Case.Enum->GetNameStringByValue(static_cast<int64>(Index)).Equals(Case.Names[Index], ESearchCase::CaseSensitive))
				<< Case.Enum->GetName().ToUtf8() << " " << Index;
		}
	}
	// This call gives the name with its enumeration in front, unlike the short names compared in
	// the loop.
	EXPECT_TRUE(UEnum::GetValueAsString(EOstrelLevelId::LevelBang).Equals(TEXT("EOstrelLevelId::LevelBang"), ESearchCase::CaseSensitive));
}

// The registry entry's overrides and the theme's identity fields are one-byte enum properties of their own enum,
// so saved assets and the editor read them by name.
TEST(LevelThemeReflection, IdentityPropertiesAreByteEnumsOfTheirEnumeration)
{
	const struct
	{
		// Typed as the common base of classes and script structs, so the theme and the plain
		// records fit in one table.
		const UStruct* Owner;
		const TCHAR* Property;
		UEnum* Enum;
	} Cases[] = {
		{UOstrelLevelTheme::StaticClass(), TEXT("LevelId"), StaticEnum<EOstrelLevelId>()},
		{UOstrelLevelTheme::StaticClass(), TEXT("LevelArchetype"), StaticEnum<EOstrelLevelArchetype>()},
		{UOstrelLevelTheme::StaticClass(), TEXT("ExitRingPattern"), StaticEnum<EOstrelExitRingPattern>()},
		{FOstrelLevelRegistryEntry::StaticStruct(), TEXT("LevelIdOverride"), StaticEnum<EOstrelLevelId>()},
		{FOstrelLevelRegistryEntry::StaticStruct(), TEXT("ArchetypeOverride"), StaticEnum<EOstrelLevelArchetype>()},
		{FOstrelAuthoredExit::StaticStruct(), TEXT("Wall"), StaticEnum<EOstrelExitWall>()},
	};
	for (const auto& Case : Cases)
	{
		const FEnumProperty* Property = static_cast<const FEnumProperty*>(Case.Owner->FindPropertyByName(FName(Case.Property)));
		ASSERT_NE(Property, nullptr) << FString(Case.Property).ToUtf8();
		// Finds out whether the property really is an enum property before its enum is read. The
		// pointer is first taken up to FProperty because a dynamic_cast from a type to itself
		// checks nothing at run time.
		ASSERT_NE(dynamic_cast<const FEnumProperty*>(static_cast<const FProperty*>(Property)), nullptr) << FString(Case.Property).ToUtf8();
		EXPECT_EQ(Property->GetEnum(), Case.Enum);
		EXPECT_EQ(Property->GetSize(), 1);
	}
}

TEST(LevelThemeReflection, PropertiesKeepTheirDeclaredOrder)
{
	TArray<FString> Names;
	// Names keeps the order in which the iterator visits the properties, so an index into it
	// stands for a property's position.
	for (TFieldIterator<FProperty> It(UOstrelLevelTheme::StaticClass()); It; ++It)
	{
		Names.Add(It->GetName());
	}
	// Pins the very start of the class: a property declared ahead of these four, or between them,
	// fails the test.
	const TCHAR* Expected[] = {TEXT("VisualDecorations"), TEXT("LevelId"), TEXT("CustomLevelId"), TEXT("LevelArchetype")};
	// Fatal, as the loop reads four entries and the last index is taken from the same array.
	ASSERT_GE(Names.Num(), 4);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_TRUE(Names[Index].Equals(Expected[Index], ESearchCase::CaseSensitive)) << Names[Index].ToUtf8();
	}
	const int32 Last = Names.Num() - 1;
	EXPECT_TRUE(Names[Last].Equals(TEXT("bItemsCanSpawnInWater"), ESearchCase::CaseSensitive));
	// Only the relative order of these groups is held, so properties may be added between them.
	EXPECT_LT(Names.Find(FString(TEXT("RoomSize"))), Names.Find(FString(TEXT("FogDensity"))));
	EXPECT_LT(Names.Find(FString(TEXT("PossibleTransitions"))), Names.Find(FString(TEXT("SpawnableItems"))));
	// The hash cache is bookkeeping, never asset data.
	EXPECT_EQ(Names.Find(FString(TEXT("CachedStableIdHash"))), INDEX_NONE);
}

// The generated call wrappers read their arguments from a parameter block and write the result back.
TEST(LevelThemeReflection, BlueprintFunctionsRunThroughTheirGeneratedWrappers)
{
	UOstrelLevelTheme* Theme = NewTheme(TEXT("WrapperTheme"));
	// The identifier and archetype stay Unknown, so the Poolrooms archetype expected further down
	// has to be worked out from other fields, and this name is the one the test supplies.
	Theme->LevelName = FText::FromString(TEXT("Deep Pool Hall"));

	UFunction* StableString = UOstrelLevelTheme::StaticClass()->FindFunctionByName(FName(TEXT("GetStableLevelIdString")));
	ASSERT_NE(StableString, nullptr);
	// Both flags must be present; having just one of them is not enough.
	EXPECT_TRUE(StableString->HasAllFunctionFlags(FUNC_Static | FUNC_BlueprintPure));
	{
		TArray<uint8> Parms;
		// The block holds the argument and the return value together, at the offsets that their
		// properties know.
		Parms.SetNumZeroed(StableString->ParmsSize);
		// Constructs the parameters inside the raw bytes. The returned string must be a live
		// object before the wrapper assigns to it.
		StableString->InitializeParms(Parms.GetData());
		*StableString->GetParameters()[0]->ContainerPtrToValuePtr<uint8>(Parms.GetData()) = static_cast<uint8>(EOstrelLevelId::Level94);
		// The function is static, yet the call still goes through an object, which only carries
		// it.
		Theme->ProcessEvent(StableString, Parms.GetData());
		EXPECT_TRUE(StableString->GetReturnProperty()->ContainerPtrToValuePtr<FString>(Parms.GetData())->Equals(TEXT("Level94"), ESearchCase::CaseSensitive));
		// The byte array frees its own memory but runs no destructors for what was built inside,
		// so without this call the returned string's storage would leak. It has to come after the
		// result is read and before the array goes out of scope.
		StableString->DestroyParms(Parms.GetData());
	}

	UFunction* Resolved = UOstrelLevelTheme::StaticClass()->FindFunctionByName(FName(TEXT("GetResolvedLevelArchetype")));
	ASSERT_NE(Resolved, nullptr);
	EXPECT_TRUE(Resolved->HasAllFunctionFlags(FUNC_Const | FUNC_BlueprintPure));
	{
		// There is no argument to fill in this time, so only the returned archetype is read from
		// the block.
		TArray<uint8> Parms;
		Parms.SetNumZeroed(Resolved->ParmsSize);
		Resolved->InitializeParms(Parms.GetData());
		Theme->ProcessEvent(Resolved, Parms.GetData());
		EXPECT_EQ(*Resolved->GetReturnProperty()->ContainerPtrToValuePtr<EOstrelLevelArchetype>(Parms.GetData()), EOstrelLevelArchetype::Poolrooms);
		Resolved->DestroyParms(Parms.GetData());
	}

	// Plain functions stay out of reflection.
	EXPECT_EQ(UOstrelLevelTheme::StaticClass()->FindFunctionByName(FName(TEXT("SelectTransitionIndex"))), nullptr);
	EXPECT_EQ(UOstrelLevelTheme::StaticClass()->FindFunctionByName(FName(TEXT("GetStableLevelIdHash"))), nullptr);
	// The counterpart to the missing functions above: a lookup by name does find one that the
	// registry exposes.
	EXPECT_NE(UOstrelLevelRegistry::StaticClass()->FindFunctionByName(FName(TEXT("GetMenuThemes"))), nullptr);
}
