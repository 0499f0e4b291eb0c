// Foundation check of the remembered sign-in file, on a private file of its own: the player's real remembered
// sign-in is never touched.

#include "Automation/AutomationTest.h"
#include "Core/DateTime.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Guid.h"
#include "Core/Paths.h"
#include "Ostrel_Grove/Framework/OstrelRememberedSession.h"

namespace
{
// Reserved test hosts, never real services.
const TCHAR* const FixtureBaseURL = TEXT("https://sign-in.example.test/ostrel/");
const TCHAR* const OtherBaseURL = TEXT("https://other-service.example.test/ostrel/");

// 43 characters of the token alphabet, made at run time.
FString MakeFixtureToken()
{
	// The alphabet has 64 characters (26 + 26 + 10 + 2), which matches the modulus below.
	static const TCHAR Alphabet[] = TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
	const FString Seed = FGuid::NewGuid().ToString(EGuidFormats::Digits);
	FString Token;
	for (int32 Index = 0; Index < 43; ++Index)
	{
		// The seed has 32 digits, so it is reused from index 32 on; the Index * 7 shift changes
		// what a repeated digit gives. A first digit 'A' (65) picks 'B' at index 0 and 'h' at
		// index 32, where (65 + 224) % 64 is 33.
		Token.AppendChar(Alphabet[(Seed[Index % Seed.Len()] + Index * 7) % 64]);
	}
	return Token;
}

bool ContainsText(const TArray<uint8>& Bytes, const FString& Text)
{
	const std::string Needle = Text.ToUtf8();
	// Built with an explicit length, so zero bytes in the file do not cut the search short.
	const std::string Haystack(reinterpret_cast<const char*>(Bytes.GetData()), static_cast<size_t>(Bytes.Num()));
	return Haystack.find(Needle) != std::string::npos;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSessionCacheTest, "Ostrel.Foundation.RememberedSignIn",
	EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter)

bool FOstrelSessionCacheTest::RunTest(const FString& Parameters)
{
	// A new name for each run keeps one run from finding a file left by another.
	const FString Path = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("Automation/SessionCacheFixtures"),
		FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".bin"));
	const FString Token = MakeFixtureToken();

	TestFalse(TEXT("Expired credential never stored"),
		SaveRememberedSession(Path, FixtureBaseURL, Token, TEXT("Fixture"), FDateTime::UtcNow() - FTimespan::FromSeconds(1)));
	// Five minutes of validity leave the credential current for the loads that follow.
	TestTrue(TEXT("Windows protects current-session credential"),
		SaveRememberedSession(Path, FixtureBaseURL, Token, TEXT("Fixture"), FDateTime::UtcNow() + FTimespan::FromSeconds(300)));

	TArray<uint8> Bytes;
	TestTrue(TEXT("Protected file exists"), FFileHelper::LoadFileToArray(Bytes, *Path));
	TestFalse(TEXT("Session token never stored as plaintext"), ContainsText(Bytes, Token));

	FString Restored;
	FString Name;
	// The refused load comes first, so the next one also shows that a wrong address leaves the
	// file usable.
	TestFalse(TEXT("Another service cannot reuse remembered credential"), LoadRememberedSession(Path, OtherBaseURL, Restored, Name));
	TestTrue(TEXT("Current Windows user restores session"), LoadRememberedSession(Path, FixtureBaseURL, Restored, Name));
	TestTrue(TEXT("Protected token round trips"), Restored.Equals(Token, ESearchCase::CaseSensitive));
	TestEqual(TEXT("Display name round trips"), Name, TEXT("Fixture"));

	const TArray<uint8> Corrupt = {0x01, 0x02, 0x03};
	FFileHelper::SaveArrayToFile(Corrupt, *Path);
	TestFalse(TEXT("Corrupt credential cannot become a session"), LoadRememberedSession(Path, FixtureBaseURL, Restored, Name));
	// Restored still held the token from the successful load above, so this shows that a failed
	// load clears its output.
	TestTrue(TEXT("Failed restore leaves no token"), Restored.IsEmpty());

	DeleteRememberedSession(Path);
	TestFalse(TEXT("Sign-out removes protected cache"), IFileManager::Get().FileExists(*Path));
	return true;
}
