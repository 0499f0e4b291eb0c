// The rules of a chat line that need no world: what the sanitiser lets through, the 30 m same-level range of Local
// chat, and the send budget.

#include "Core/String.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Ostrel_Grove/Social/OstrelChat.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Calls the chat component's rules directly: the sanitiser and the range check as static functions
// run over tables of cases, the send budget on new objects that are handed the time as a number.
// Nothing is sent and no clock is waited for, so each limit can be hit exactly and from both
// sides. The two string helpers build the long and the unprintable inputs for the sanitiser's
// table.
FString Repeat(TCHAR Unit, int32 Count)
{
	FString Text;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Text.AppendChar(Unit);
	}
	return Text;
}

// The unit is passed as a number because a NUL inside a literal would end the text there, and
// because invisible marks could not be told apart in the source.
FString WithUnit(const TCHAR* Before, TCHAR Unit, const TCHAR* After)
{
	FString Text(Before);
	Text.AppendChar(Unit);
	Text += After;
	return Text;
}

TEST(OstrelChatPolicyTest, TheSanitiserTrimsAndRefusesWhatCouldBreakOrForgeALine)
{
	struct FCase
	{
		const char* Name;
		FString Raw;
		bool bAccepted;
		// Compared only when the line is accepted; the refused cases leave it empty.
		FString Clean;
	};
	const FString Letters280 = Repeat(u'a', 280);
	// Two lengths are limited: 512 units as received and 280 after trimming. 116 + 280 + 116 = 512
	// passes, while 512 spaces and one letter are refused although they would trim to a single
	// unit. Control characters are looked for in the raw text, since trimming first would drop a
	// trailing tab and let the line through.
	const FCase Cases[] = {
		{"ordinary text is trimmed", TEXT("  hello  "), true, TEXT("hello")},
		{"inner spaces stay", TEXT("hi  there"), true, TEXT("hi  there")},
		{"Unicode spaces are trimmed", WithUnit(TEXT(""), 0x3000, TEXT("hi")) + FString(TEXT("\u2003")), true, TEXT("hi")},
		{"280 units after trimming", TEXT("   ") + Letters280 + TEXT("   "), true, Letters280},
		{"512 raw units trimming to 280", Repeat(u' ', 116) + Letters280 + Repeat(u' ', 116), true, Letters280},
		{"281 units", Repeat(u'a', 281), false, TEXT("")},
		{"513 raw units, mostly spaces", Repeat(u' ', 512) + TEXT("a"), false, TEXT("")},
		{"only spaces", TEXT("   "), false, TEXT("")},
		{"empty", TEXT(""), false, TEXT("")},
		{"a line feed forging a second speaker", TEXT("hi\nAdmin: hi"), false, TEXT("")},
		{"a trailing tab that trimming would remove", TEXT("hi\t"), false, TEXT("")},
		{"a carriage return", TEXT("a\rb"), false, TEXT("")},
		{"NUL", WithUnit(TEXT("a"), 0x0000, TEXT("b")), false, TEXT("")},
		{"DEL", WithUnit(TEXT("a"), 0x007F, TEXT("b")), false, TEXT("")},
		{"zero-width space", WithUnit(TEXT("a"), 0x200B, TEXT("b")), false, TEXT("")},
		{"right-to-left mark", WithUnit(TEXT("a"), 0x200F, TEXT("b")), false, TEXT("")},
		{"left-to-right embedding", WithUnit(TEXT("a"), 0x202A, TEXT("b")), false, TEXT("")},
		{"right-to-left override", WithUnit(TEXT("hi"), 0x202E, TEXT("")), false, TEXT("")},
		{"left-to-right isolate", WithUnit(TEXT("a"), 0x2066, TEXT("b")), false, TEXT("")},
		{"pop directional isolate", WithUnit(TEXT("a"), 0x2069, TEXT("b")), false, TEXT("")},
		{"the unit just past the isolates", WithUnit(TEXT("a"), 0x206A, TEXT("b")), true, WithUnit(TEXT("a"), 0x206A, TEXT("b"))},
		{"accented letters and emoji", TEXT("café 🙂"), true, TEXT("café 🙂")},
	};
	for (const FCase& Case : Cases)
	{
		// Filled beforehand, so a sanitiser that accepts a line without writing its output fails.
		FString Clean = TEXT("left over");
		EXPECT_EQ(UOstrelChat::SanitizeMessage(Case.Raw, Clean), Case.bAccepted) << Case.Name;
		if (Case.bAccepted)
		{
			EXPECT_EQ(Clean, Case.Clean) << Case.Name;
		}
	}
	FString Clean = TEXT("left over");
	UOstrelChat::SanitizeMessage(TEXT("a\nb"), Clean);
	EXPECT_TRUE(Clean.IsEmpty()) << "a refusal leaves no text behind";
}

TEST(OstrelChatPolicyTest, LocalRangeIsTheSameLevelWithinThirtyMetres)
{
	// Every comparison with NaN is false, so a range check that only refuses distances above the
	// limit would let such a position in.
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Infinity = std::numeric_limits<double>::infinity();
	struct FCase
	{
		const char* Name;
		const TCHAR* LevelA;
		FVector A;
		const TCHAR* LevelB;
		FVector B;
		bool bInRange;
	};
	// The distance covers all three axes: the diagonal case differs by 1,700, 1,700 and 900 cm,
	// about 2,567 cm in all. Two empty level ids do not count as the same level even at the same
	// spot, and two equal infinite positions fail because their difference is NaN.
	const FCase Cases[] = {
		{"3,000 cm, boundary included", TEXT("Level0"), FVector::ZeroVector, TEXT("Level0"), FVector(3000.0, 0.0, 0.0), true},
		{"3,000.1 cm", TEXT("Level0"), FVector::ZeroVector, TEXT("Level0"), FVector(3000.1, 0.0, 0.0), false},
		{"diagonal inside", TEXT("Level0"), FVector(100.0, 100.0, 100.0), TEXT("Level0"), FVector(1800.0, 1800.0, 1000.0), true},
		{"ASCII letter case ignored", TEXT("level0"), FVector::ZeroVector, TEXT("LEVEL0"), FVector(10.0, 0.0, 0.0), true},
		{"other letters must match exactly", TEXT("Étage"), FVector::ZeroVector, TEXT("étage"), FVector::ZeroVector, false},
		{"overlapping different levels", TEXT("Run"), FVector::ZeroVector, TEXT("Level0"), FVector::ZeroVector, false},
		{"a longer level id", TEXT("Level0"), FVector::ZeroVector, TEXT("Level00"), FVector::ZeroVector, false},
		{"empty level ids", TEXT(""), FVector::ZeroVector, TEXT(""), FVector::ZeroVector, false},
		{"NaN position", TEXT("Level0"), FVector(NaN, 0.0, 0.0), TEXT("Level0"), FVector::ZeroVector, false},
		{"NaN other position", TEXT("Level0"), FVector::ZeroVector, TEXT("Level0"), FVector(0.0, NaN, 0.0), false},
		{"infinite position", TEXT("Level0"), FVector(0.0, 0.0, Infinity), TEXT("Level0"), FVector(0.0, 0.0, Infinity), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UOstrelChat::IsWithinLocalRange(Case.LevelA, Case.A, Case.LevelB, Case.B), Case.bInRange) << Case.Name;
	}
}

TEST(OstrelChatPolicyTest, TheBudgetAllowsABurstOfFourThenOnePerSecond)
{
	UOstrelChat* Chat = NewObject<UOstrelChat>(GetTransientPackage());
	// All four sends carry the same time, so they can only come from the full budget a new object
	// starts with.
	for (int32 Send = 0; Send < 4; ++Send)
	{
		EXPECT_TRUE(Chat->TryConsumeSendToken(10.0)) << "burst message " << Send + 1;
	}
	EXPECT_FALSE(Chat->TryConsumeSendToken(10.0)) << "the fifth at the same instant";
	// The stored time must stay at 10. Were it moved back to 9, the check at 10.5 would count 1.5
	// seconds and hand out a token too early.
	EXPECT_FALSE(Chat->TryConsumeSendToken(9.0)) << "a clock running backwards gives nothing";
	EXPECT_EQ(Chat->LastSendTime, 10.0);
	EXPECT_FALSE(Chat->TryConsumeSendToken(10.5)) << "half a token";
	// Half a token was there at 10.5 and the next half second completes it; the send then spends
	// it, so the repeat at 11.0 fails.
	EXPECT_TRUE(Chat->TryConsumeSendToken(11.0)) << "a second's refill";
	EXPECT_FALSE(Chat->TryConsumeSendToken(11.0));

	// Storing either value would spoil the elapsed time of each later check, so the call is
	// refused before the stored time changes.
	EXPECT_FALSE(Chat->TryConsumeSendToken(std::numeric_limits<double>::quiet_NaN()));
	EXPECT_FALSE(Chat->TryConsumeSendToken(std::numeric_limits<double>::infinity()));
	EXPECT_EQ(Chat->LastSendTime, 11.0) << "a clock that is not a number changes nothing";

	// 989 seconds at one token per second would allow hundreds of sends; the cap holds the budget
	// at four.
	for (int32 Send = 0; Send < 4; ++Send)
	{
		EXPECT_TRUE(Chat->TryConsumeSendToken(1000.0)) << "a long pause refills to four, no more: " << Send + 1;
	}
	EXPECT_FALSE(Chat->TryConsumeSendToken(1000.0));

	// A new object is needed because the first one already has a stored time. Its first check
	// comes at 500, and the budget must still be four.
	UOstrelChat* Fresh = NewObject<UOstrelChat>(GetTransientPackage());
	for (int32 Send = 0; Send < 4; ++Send)
	{
		EXPECT_TRUE(Fresh->TryConsumeSendToken(500.0));
	}
	EXPECT_FALSE(Fresh->TryConsumeSendToken(500.0)) << "the very first check does not refill from time zero";
}
} // namespace
