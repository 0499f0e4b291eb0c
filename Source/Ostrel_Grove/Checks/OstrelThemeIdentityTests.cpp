// Checks of a level theme's stable identity: the level-id hash and its cache.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Crc.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <string>

namespace
{
// The stable-id hash is the CRC-32 (initial value 0) of the UTF-8 bytes of the stable id, whether cached or not.
void CompareStableIdHash(FAutomationTestBase& Check, const UOstrelLevelTheme& Theme)
{
	const std::string Utf8 = Theme.GetStableLevelId().ToUtf8();
	const uint32 Fresh = FCrc::MemCrc32(Utf8.data(), static_cast<int32>(Utf8.size()), 0);
	for (int32 Call = 0; Call < 16; ++Call)
	{
		Check.TestEqual(TEXT("Cached/fresh hashes preserve the original UTF-8 CRC seed"), static_cast<int64>(Theme.GetStableLevelIdHash()),
			static_cast<int64>(Fresh));
	}
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSeedHashCacheTest, "Ostrel.Foundation.SeedIdentityHash", OstrelChecks::EditorCheckFlags)

bool FOstrelSeedHashCacheTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("SeedIdentityHashTheme"));

	// Known level ids ignore display-name edits.
	for (int32 Id = 1; Id <= 7; ++Id)
	{
		Theme->LevelId = static_cast<EOstrelLevelId>(Id);
		CompareStableIdHash(*this, *Theme);
		Theme->LevelName = FText::FromString(TEXT("Edited display name"));
		CompareStableIdHash(*this, *Theme);
	}

	// Custom ids are case-sensitive and may hold any character.
	Theme->LevelId = EOstrelLevelId::Custom;
	for (const TCHAR* CustomId : {TEXT("SeedCase"), TEXT("seedcase"), TEXT("Seed_池水"), static_cast<const TCHAR*>(nullptr), TEXT("SeedCase")})
	{
		Theme->CustomLevelId = CustomId ? FName(CustomId) : FName();
		CompareStableIdHash(*this, *Theme);
	}

	// A theme without a level id is known by its display name.
	Theme->LevelId = EOstrelLevelId::Unknown;
	Theme->LevelName = FText::FromString(TEXT("Legacy Alpha"));
	CompareStableIdHash(*this, *Theme);
	const uint32 AlphaHash = Theme->GetStableLevelIdHash();
	Theme->LevelName = FText::FromString(TEXT("Legacy Beta"));
	CompareStableIdHash(*this, *Theme);
	TestNotEqual(TEXT("Legacy display edits cannot reuse a stale identity hash"), Theme->GetStableLevelIdHash(), AlphaHash);

	// Back to a known id, then a value outside the enumeration.
	Theme->LevelId = EOstrelLevelId::Level0;
	CompareStableIdHash(*this, *Theme);
	Theme->LevelId = static_cast<EOstrelLevelId>(255);
	Theme->LevelName = FText::FromString(TEXT("Invalid enum fallback"));
	CompareStableIdHash(*this, *Theme);
	return true;
}
