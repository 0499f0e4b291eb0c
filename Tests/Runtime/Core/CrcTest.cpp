#include "Core/Crc.h"
#include "Core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
uint32 AsciiCrc(const char* Text, uint32 CRC = 0)
{
	return FCrc::MemCrc32(Text, static_cast<int32>(std::strlen(Text)), CRC);
}

// Each UTF-16 unit as four little-endian bytes, the layout StrCrc32 promises.
std::vector<uint8> Widened(const FString& Text)
{
	std::vector<uint8> Bytes;
	for (const TCHAR Unit : Text.View())
	{
		Bytes.insert(Bytes.end(), {static_cast<uint8>(Unit), static_cast<uint8>(Unit >> 8), 0, 0});
	}
	return Bytes;
}

TEST(Crc, MemCrc32GivesTheStandardValuesRoomSeedsDependOn)
{
	EXPECT_EQ(AsciiCrc("Level0"), 2001957125u);
	EXPECT_EQ(AsciiCrc("Unassigned"), 1185836223u);
	EXPECT_EQ(AsciiCrc("123456789"), 0xCBF43926u); // the CRC-32 check value
	EXPECT_EQ(AsciiCrc(""), 0u);
}

TEST(Crc, MemCrc32ContinuesFromAPreviousResult)
{
	EXPECT_EQ(AsciiCrc("el0", AsciiCrc("Lev")), AsciiCrc("Level0"));
	EXPECT_EQ(FCrc::MemCrc32(nullptr, 10, 1234u), 1234u);
	EXPECT_EQ(FCrc::MemCrc32("abc", -1, 1234u), 1234u);
}

TEST(Crc, StrCrc32FeedsEachUtf16UnitAsFourLittleEndianBytes)
{
	EXPECT_EQ(FCrc::StrCrc32(TEXT("Ab\u00e9")), 3920270468u);
	EXPECT_EQ(FCrc::StrCrc32(TEXT("")), 0u);
	EXPECT_EQ(FCrc::StrCrc32(nullptr, 77u), 77u);

	// Long enough to cross the internal chunking, with a surrogate pair fed unit by unit.
	FString Long;
	for (int32 Index = 0; Index < 700; ++Index)
	{
		Long += static_cast<TCHAR>(u'a' + Index % 26);
	}
	Long += FString::FromUtf8("\xF0\x9F\x98\x80");
	const std::vector<uint8> Bytes = Widened(Long);
	EXPECT_EQ(FCrc::StrCrc32(*Long), FCrc::MemCrc32(Bytes.data(), static_cast<int32>(Bytes.size())));
	EXPECT_NE(FCrc::StrCrc32(TEXT("Level0")), AsciiCrc("Level0"));
}
} // namespace
