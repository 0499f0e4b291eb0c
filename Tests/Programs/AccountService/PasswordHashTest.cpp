#include "PasswordHash.h"

#include <gtest/gtest.h>

namespace AccountServiceTest
{
using namespace AccountService;

TEST(AccountServicePasswordHash, VerifiesOnlyTheRightPassword)
{
	const std::string Stored = HashPassword("correct horse battery", 1000);

	EXPECT_TRUE(VerifyPassword("correct horse battery", Stored));
	EXPECT_FALSE(VerifyPassword("correct horse batterY", Stored));
	EXPECT_FALSE(VerifyPassword("correct horse battery ", Stored));
	EXPECT_FALSE(VerifyPassword("", Stored));
	EXPECT_EQ(Stored.find("correct"), std::string::npos);
}

TEST(AccountServicePasswordHash, EachHashHasItsOwnSaltAndKeepsItsIterationCount)
{
	const std::string First = HashPassword("same password", 1000);
	const std::string Second = HashPassword("same password", 1200);

	EXPECT_NE(First, Second);
	EXPECT_EQ(First.rfind("pbkdf2-sha256$1000$", 0), 0u) << First;
	EXPECT_EQ(Second.rfind("pbkdf2-sha256$1200$", 0), 0u) << Second;
	EXPECT_TRUE(VerifyPassword("same password", First));
	EXPECT_TRUE(VerifyPassword("same password", Second));
}

TEST(AccountServicePasswordHash, StoredTextsThatAreNotItsOwnNeverVerify)
{
	const std::string Good = HashPassword("pw", 1000);
	const size_t LastSeparator = Good.rfind('$');
	const char* const Plain[] = {"", "pw", "pbkdf2-sha256", "pbkdf2-sha256$$$"};
	for (const char* Stored : Plain)
	{
		EXPECT_FALSE(VerifyPassword("pw", Stored)) << Stored;
	}
	const std::string Altered[] = {
		"scrypt" + Good.substr(Good.find('$')),
		"pbkdf2-sha256$0" + Good.substr(Good.find('$', 14)),
		"pbkdf2-sha256$-5" + Good.substr(Good.find('$', 14)),
		"pbkdf2-sha256$10x" + Good.substr(Good.find('$', 14)),
		"pbkdf2-sha256$99999999999" + Good.substr(Good.find('$', 14)),
		Good.substr(0, LastSeparator + 1) + "AAAA",
		Good.substr(0, LastSeparator + 1) + "!!!!",
		Good + "$extra",
		Good.substr(0, Good.size() - 4),
	};
	for (const std::string& Stored : Altered)
	{
		EXPECT_FALSE(VerifyPassword("pw", Stored)) << Stored;
	}
}
} // namespace AccountServiceTest
