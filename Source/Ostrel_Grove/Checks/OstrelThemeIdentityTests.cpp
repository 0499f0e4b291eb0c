// Checks of a level theme's identity: applying a theme keeps its authored values whatever level it claims to be, and
// its stable level-id hash and the cache of it.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Crc.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <string>

namespace
{
// The stable-id hash is the CRC-32 (initial value 0) of the UTF-8 bytes of the stable id, whether cached or not.
void CompareStableIdHash(FAutomationTestBase& Check, const UOstrelLevelTheme& Theme)
{
	// The id is taken as bytes, so the length given to the CRC is a byte count and not a character
	// count: the two Chinese characters of a custom id below take six bytes.
	const std::string Utf8 = Theme.GetStableLevelId().ToUtf8();
	// This value is worked out from the id without going through the theme's own hash method,
	// which makes it an independent reference for the loop below.
	const uint32 Fresh = FCrc::MemCrc32(Utf8.data(), static_cast<int32>(Utf8.size()), 0);
	// The first call may have to compute the hash and later ones may answer from the cache, so
	// repeating the call compares both paths with the same reference.
	for (int32 Call = 0; Call < 16; ++Call)
	{
		// Widening to 64 bits keeps every unsigned hash value intact, including those above the
		// signed 32-bit range.
		Check.TestEqual(TEXT("Cached/fresh hashes preserve the original UTF-8 CRC seed"), static_cast<int64>(Theme.GetStableLevelIdHash()),
			static_cast<int64>(Fresh));
	}
}

// What the generator applied of a theme's authored lighting, loot and chase values, which no level identity may
// change.
void ExpectAuthoredValuesApplied(FAutomationTestBase& Check, const AOstrelLevelGenerator& Generator)
{
	// The values are read from the generator's cache, not from the theme, so ResolveThemeAssets
	// must have run since the last theme edit. The expected numbers repeat what the theme policy
	// test authors before its identity loop, and the two places have to change together.
	const FOstrelThemeCache& Cache = Generator.ThemeCache;
	constexpr float Tolerance = OstrelChecks::Tolerance;
	Check.TestEqual(TEXT("Identity cannot force a lighting type"), Cache.Lights.LightType, EOstrelLightType::NoLights);
	Check.TestEqual(TEXT("Identity cannot raise light intensity"), Cache.Lights.RectLightIntensity, 12.0f, Tolerance);
	const FLinearColor& Colour = Cache.Lights.LightColor;
	Check.TestEqual(TEXT("Identity preserves authored light colour"), Colour.R, 0.1f, Tolerance);
	Check.TestEqual(TEXT("Identity preserves authored light colour"), Colour.G, 0.2f, Tolerance);
	Check.TestEqual(TEXT("Identity preserves authored light colour"), Colour.B, 0.3f, Tolerance);
	Check.TestEqual(TEXT("Identity preserves authored light colour"), Colour.A, 1.0f, Tolerance);
	Check.TestTrue(TEXT("Identity preserves authored flicker"), Cache.Behaviour.bLightsFlicker);
	Check.TestFalse(TEXT("Identity cannot force an alarm"), Cache.Behaviour.bAlarmLightMode);
	Check.TestEqual(TEXT("Identity preserves authored rare loot"), Cache.Items.ItemSpawnChancePerRoom, 0.01f, Tolerance);
	Check.TestEqual(TEXT("Identity preserves authored loot multiplier"), Cache.Items.ItemSpawnChanceMultiplier, 0.5f, Tolerance);
	Check.TestEqual(TEXT("Identity cannot raise room loot count"), Cache.Items.MaxItemsPerRoom, 1);
	Check.TestFalse(TEXT("Water loot obeys authored permission"), Cache.Items.bItemsCanSpawnInWater);
	// The width of 820 and the speed of 450 come from the first chase set-up of the test; only the
	// delay of 15 is added just before the identity loop.
	Check.TestEqual(TEXT("Identity preserves authored chase width"), Cache.Hallway.HallwayInteriorWidthUnits, 820.0f, Tolerance);
	Check.TestEqual(TEXT("Identity preserves authored horde delay"), Cache.Hallway.HordeStartDelay, 15.0f, Tolerance);
	Check.TestEqual(TEXT("Identity preserves authored horde speed"), Cache.Hallway.HordeSpeed, 450.0f, Tolerance);
}

// The player's room render radius follows the setting, never above the designer's cap; the setting is restored.
void ExpectRenderRadiusFollowsSettings(FAutomationTestBase& Check, AOstrelLevelGenerator& Generator, UOstrelGameUserSettings& Settings)
{
	// The settings object comes from a static getter and outlives this check, so its value is
	// saved here and put back at the end. Nothing between returns early, which would skip the
	// restore.
	const int32 SavedSetting = Settings.RoomRenderRadius;
	// A cap of 18 lies above both settings tried next, 4 and 9, so the setting alone decides the
	// radius.
	Generator.SetMaxRenderRadius(18);
	Settings.RoomRenderRadius = 4;
	Generator.RefreshRenderRadiusFromSettings();
	Check.TestEqual(TEXT("Low reduces nearby room work"), Generator.RenderRadius, 4);
	Settings.RoomRenderRadius = 9;
	Generator.RefreshRenderRadiusFromSettings();
	Check.TestEqual(TEXT("Higher detail restores a larger radius"), Generator.RenderRadius, 9);
	// The setting is still 9 while the cap drops to 5, so the refreshed radius must be the smaller
	// of the two, 5.
	Generator.SetMaxRenderRadius(5);
	Generator.RefreshRenderRadiusFromSettings();
	Check.TestEqual(TEXT("Preset cannot exceed authored radius"), Generator.RenderRadius, 5);
	Settings.RoomRenderRadius = SavedSetting;
}
} // namespace

// One generator serves the whole test and takes on one theme state after another. Edits to a theme
// are followed by ResolveThemeAssets before the generator is read, whereas questions put to the
// theme itself need no such call.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelThemePolicyTest, "Ostrel.Foundation.ThemePolicy", OstrelChecks::EditorCheckFlags)

bool FOstrelThemePolicyTest::RunTest(const FString& Parameters)
{
	constexpr float Tolerance = OstrelChecks::Tolerance;
	OstrelChecks::FCheckWorld World(false);
	if (!TestNotNull(TEXT("Theme policy fixture world"), World.Get()))
	{
		return false;
	}
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (!TestNotNull(TEXT("Theme policy fixture generator"), Generator))
	{
		return false;
	}

	// A custom chase level that explicitly allows Smilers.
	UOstrelLevelTheme* Chase = OstrelChecks::NewTransientTheme(TEXT("ThemePolicyChase"));
	Chase->LevelId = EOstrelLevelId::Custom;
	Chase->CustomLevelId = FName(TEXT("NarrowChase"));
	Chase->LevelArchetype = EOstrelLevelArchetype::LinearChase;
	Chase->RoomSize = 1240.0f;
	Chase->FogDensity = 0.006f;
	Chase->HallwayInteriorWidthUnits = 820.0f;
	Chase->HordeSpeed = 450.0f;
	// The old flag is off on purpose: when IsLinearHallway answers true further down, the
	// LinearChase archetype must be the cause.
	Chase->bLinearHallway = false;
	Chase->bAllowEntitySpawns = true;
	Chase->bAllowSmilers = true;
	Chase->StalkerEntityType = EStalkerEntityType::Smiler;
	TestFalse(TEXT("Archetype does not override an explicit entity choice"), Chase->ShouldBlockStalkerSpawns());
	TestEqual(TEXT("Custom levels can explicitly permit Smilers"), Chase->GetAllowedStalkerEntityType(), EStalkerEntityType::Smiler);

	Generator->CurrentTheme = Chase;
	Generator->ResolveThemeAssets();
	TestEqual(TEXT("Chase keeps authored tile dimensions"), Generator->RoomSize, 1240.0f, Tolerance);
	TestTrue(TEXT("Chase archetype enables hallway generation without legacy flags"), Generator->IsLinearHallway());
	TestEqual(TEXT("Custom chase keeps authored interior width"), Generator->ThemeCache.Hallway.HallwayInteriorWidthUnits, 820.0f, Tolerance);
	TestEqual(TEXT("Custom chase keeps authored horde speed"), Generator->ThemeCache.Hallway.HordeSpeed, 450.0f, Tolerance);
	// This reads the theme object and not the generator, because resolving a theme must not write
	// changed values back into it.
	TestEqual(TEXT("Runtime application preserves asset fog"), Chase->FogDensity, 0.006f, Tolerance);

	// Authored lighting, loot and chase values, then every known level identity in turn.
	Chase->LightType = EOstrelLightType::NoLights;
	// The two intensities differ, 12 against 20, so a mix-up of the rectangular and point light
	// values would show in the cache.
	Chase->RectLightIntensity = 12.0f;
	Chase->PointLightIntensity = 20.0f;
	Chase->LightColor = FLinearColor(0.1f, 0.2f, 0.3f, 1.0f);
	Chase->bLightsFlicker = true;
	Chase->bAlarmLightMode = false;
	Chase->bSpawnItems = true;
	Chase->ItemSpawnChancePerRoom = 0.01f;
	Chase->ItemSpawnChanceMultiplier = 0.5f;
	Chase->MaxItemsPerRoom = 1;
	Chase->bItemsCanSpawnInWater = false;
	Chase->HordeStartDelay = 15.0f;
	Chase->HallwayLengthMeters = 2000.0f;
	// Only LevelId changes from pass to pass. The archetype and all authored values stay, so a
	// difference in the cache can come only from the identity.
	for (const EOstrelLevelId Identity : {EOstrelLevelId::Level0, EOstrelLevelId::Poolrooms, EOstrelLevelId::LevelBang, EOstrelLevelId::LevelFun})
	{
		Chase->LevelId = Identity;
		Generator->ResolveThemeAssets();
		ExpectAuthoredValuesApplied(*this, *Generator);
	}

	// Smilers are still allowed and still the chosen stalker type from the set-up above, so this
	// shows that the general spawn switch wins over both.
	Chase->bAllowEntitySpawns = false;
	TestTrue(TEXT("Safe levels block stalkers"), Chase->ShouldBlockStalkerSpawns());
	TestTrue(TEXT("Safe levels also block Smilers"), Chase->ShouldSuppressSmilerSpawns());

	UOstrelLevelTheme* Lobby = OstrelChecks::NewTransientTheme(TEXT("ThemePolicyLevel0"));
	Lobby->LevelId = EOstrelLevelId::Level0;
	Lobby->RoomSize = 880.0f;
	Lobby->FogDensity = 0.003f;
	// The generator still holds the chase's room size of 1240. Reading 880 after the resolve
	// therefore also shows that nothing of the previous theme is left over.
	Generator->CurrentTheme = Lobby;
	Generator->ResolveThemeAssets();
	TestEqual(TEXT("Level 0 keeps authored dimensions"), Generator->RoomSize, 880.0f, Tolerance);
	TestEqual(TEXT("Level 0 does not rewrite fog policy"), Lobby->FogDensity, 0.003f, Tolerance);

	// Only a process with the game's user settings has a render radius setting to follow.
	if (UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings())
	{
		ExpectRenderRadiusFollowsSettings(*this, *Generator, *Settings);
	}
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSeedHashCacheTest, "Ostrel.Foundation.SeedIdentityHash", OstrelChecks::EditorCheckFlags)

bool FOstrelSeedHashCacheTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("SeedIdentityHashTheme"));

	// Known level ids ignore display-name edits.
	for (int32 Id = 1; Id <= 7; ++Id)
	{
		// Fields are assigned directly, with no call that tells the cache about it, so the hash
		// method has to notice a changed identity by itself.
		Theme->LevelId = static_cast<EOstrelLevelId>(Id);
		CompareStableIdHash(*this, *Theme);
		Theme->LevelName = FText::FromString(TEXT("Edited display name"));
		CompareStableIdHash(*this, *Theme);
	}

	// Custom ids are case-sensitive and may hold any character.
	Theme->LevelId = EOstrelLevelId::Custom;
	// The order matters. FName equality ignores case, so a cache that compared names that way
	// would hand the hash of the first id to the second. The cast gives the null entry the same
	// type as the literals, and the repeated last id checks the way back to an earlier value.
	for (const TCHAR* CustomId : {TEXT("SeedCase"), TEXT("seedcase"), TEXT("Seed_池水"), static_cast<const TCHAR*>(nullptr), TEXT("SeedCase")})
	{
		// A null entry becomes the default FName, which is None, so an unset custom id is hashed
		// as well.
		Theme->CustomLevelId = CustomId ? FName(CustomId) : FName();
		CompareStableIdHash(*this, *Theme);
	}

	// A theme without a level id is known by its display name.
	Theme->LevelId = EOstrelLevelId::Unknown;
	Theme->LevelName = FText::FromString(TEXT("Legacy Alpha"));
	CompareStableIdHash(*this, *Theme);
	// The hash is kept before the rename, since the theme answers only for its current name
	// afterwards.
	const uint32 AlphaHash = Theme->GetStableLevelIdHash();
	Theme->LevelName = FText::FromString(TEXT("Legacy Beta"));
	CompareStableIdHash(*this, *Theme);
	TestNotEqual(TEXT("Legacy display edits cannot reuse a stale identity hash"), Theme->GetStableLevelIdHash(), AlphaHash);

	// Back to a known id, then a value outside the enumeration.
	Theme->LevelId = EOstrelLevelId::Level0;
	// Hashing the known id here gives the cache a valid entry, which the out-of-range value that
	// follows must not be answered from.
	CompareStableIdHash(*this, *Theme);
	Theme->LevelId = static_cast<EOstrelLevelId>(255);
	Theme->LevelName = FText::FromString(TEXT("Invalid enum fallback"));
	CompareStableIdHash(*this, *Theme);
	return true;
}
