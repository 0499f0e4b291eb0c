/*
 * Pins down how a travel address is split into host, port, map, options and portal, and how those
 * parts are printed again. The first test runs a table of good and bad addresses through the
 * parser; the others look options up, change them, and compare the printed forms. The form meant
 * for logs is checked apart, since it must differ from the real address.
 */
#include "Net/URL.h"

#include <gtest/gtest.h>

namespace
{
// One row of the table: the address text and what each parsed field must hold, for refused
// addresses too.
struct FURLCase
{
	const TCHAR* Text;
	bool bValid;
	const TCHAR* Host;
	int32 Port;
	const TCHAR* Map;
	int32 NumOptions;
	const TCHAR* Portal;
};

TEST(URLTest, ParsesTravelAddresses)
{
	// Refused addresses keep what could be read. A port of 0, 65536 or 77a leaves DefaultPort,
	// while a missing or malformed host still keeps port 7777. In the last row the doubled and
	// trailing question marks add no empty options, so only a=1 is counted.
	const FURLCase Cases[] = {
		{TEXT("127.0.0.1:7777?password=abc?EncryptionToken=xyz"), true, TEXT("127.0.0.1"), 7777, TEXT(""), 2, TEXT("")},
		{TEXT("play.example.org:15000/Game/Maps/Play?listen#Spawn"), true, TEXT("play.example.org"), 15000, TEXT("/Game/Maps/Play"), 1,
			TEXT("Spawn")},
		{TEXT("localhost"), true, TEXT("localhost"), FURL::DefaultPort, TEXT(""), 0, TEXT("")},
		{TEXT("unreal://10.0.0.2:7000"), true, TEXT("10.0.0.2"), 7000, TEXT(""), 0, TEXT("")},
		{TEXT("/Game/Maps/Menu?closed"), true, TEXT(""), FURL::DefaultPort, TEXT("/Game/Maps/Menu"), 1, TEXT("")},
		{TEXT("MenuMap"), true, TEXT(""), FURL::DefaultPort, TEXT("MenuMap"), 0, TEXT("")},
		{TEXT("  127.0.0.1:1  "), true, TEXT("127.0.0.1"), 1, TEXT(""), 0, TEXT("")},
		{TEXT("127.0.0.1:0"), false, TEXT("127.0.0.1"), FURL::DefaultPort, TEXT(""), 0, TEXT("")},
		{TEXT("127.0.0.1:65536"), false, TEXT("127.0.0.1"), FURL::DefaultPort, TEXT(""), 0, TEXT("")},
		{TEXT("127.0.0.1:77a"), false, TEXT("127.0.0.1"), FURL::DefaultPort, TEXT(""), 0, TEXT("")},
		{TEXT(":7777"), false, TEXT(""), 7777, TEXT(""), 0, TEXT("")},
		{TEXT("bad host.org:7777"), false, TEXT("bad host.org"), 7777, TEXT(""), 0, TEXT("")},
		{TEXT("127.0.0.1:7777??a=1??"), true, TEXT("127.0.0.1"), 7777, TEXT(""), 1, TEXT("")},
	};
	for (const FURLCase& Case : Cases)
	{
		const FURL URL(Case.Text);
		const std::string Name = FString(Case.Text).ToUtf8();
		EXPECT_EQ(URL.Valid, Case.bValid) << Name;
		EXPECT_TRUE(URL.Host.Equals(FString(Case.Host))) << Name;
		EXPECT_EQ(URL.Port, Case.Port) << Name;
		EXPECT_TRUE(URL.Map.Equals(FString(Case.Map))) << Name;
		EXPECT_EQ(URL.Op.Num(), Case.NumOptions) << Name;
		EXPECT_TRUE(URL.Portal.Equals(FString(Case.Portal))) << Name;
	}
}

TEST(URLTest, OptionsAreFoundIgnoringCase)
{
	FURL URL(TEXT("127.0.0.1:7777?password=p%3Fw?EncryptionToken=Tok-en_1?listen?Name="));
	EXPECT_EQ(FString(URL.GetOption(TEXT("EncryptionToken="), TEXT(""))), FString(TEXT("Tok-en_1")));
	EXPECT_EQ(FString(URL.GetOption(TEXT("encryptiontoken="), TEXT(""))), FString(TEXT("Tok-en_1")));
	// The value comes back as written: %3F is not decoded into a question mark, which would
	// otherwise look like the start of another option.
	EXPECT_EQ(FString(URL.GetOption(TEXT("password="), TEXT(""))), FString(TEXT("p%3Fw")));
	EXPECT_EQ(FString(URL.GetOption(TEXT("Missing="), TEXT("fallback"))), FString(TEXT("fallback")));
	// The option is present with an empty value, so the result is empty and not the fallback.
	EXPECT_EQ(FString(URL.GetOption(TEXT("Name="), TEXT("x"))), FString());
	EXPECT_TRUE(URL.HasOption(TEXT("listen")));
	EXPECT_TRUE(URL.HasOption(TEXT("PASSWORD")));
	// A mere prefix of an option's name must not match.
	EXPECT_FALSE(URL.HasOption(TEXT("pass")));

	URL.AddOption(TEXT("password=new"));
	EXPECT_EQ(FString(URL.GetOption(TEXT("password="), TEXT(""))), FString(TEXT("new")));
	// The new password replaced the old one, so there are still four options. It went to the end
	// of the list, which the printed string below depends on.
	EXPECT_EQ(URL.Op.Num(), 4);
	URL.RemoveOption(TEXT("listen"));
	EXPECT_FALSE(URL.HasOption(TEXT("listen")));
	EXPECT_EQ(URL.OptionsString(), FString(TEXT("?EncryptionToken=Tok-en_1?Name=?password=new")));
}

TEST(URLTest, PrintsWhatItParsed)
{
	const FURL URL(TEXT("127.0.0.1:7000/Game/Maps/Play?a=1?b#Door"));
	EXPECT_EQ(URL.ToString(), FString(TEXT("127.0.0.1:7000/Game/Maps/Play?a=1?b#Door")));
	EXPECT_EQ(URL.ToString(true), FString(TEXT("unreal://127.0.0.1:7000/Game/Maps/Play?a=1?b#Door")));
	EXPECT_EQ(URL.GetHostPortString(), FString(TEXT("127.0.0.1:7000")));
	const FURL Again(URL.ToString());
	EXPECT_EQ(Again.ToString(), URL.ToString());
}
// What may be logged of a join address: everything but the server password and the encryption token.
TEST(URLTest, LoggedFormHidesTheSecretOptions)
{
	// One token option is in capitals, to show that hiding ignores case; the other has no value,
	// so nothing of it is replaced.
	const FURL URL(TEXT("203.0.113.7:7777?Name=Ann?password=hunter2?ENCRYPTIONTOKEN=tok-secret?EncryptionToken?listen"));
	const std::string Logged = URL.ToStringForLog().ToUtf8();
	EXPECT_EQ(Logged, "203.0.113.7:7777?Name=Ann?password=<hidden>?ENCRYPTIONTOKEN=<hidden>?EncryptionToken?listen");
	EXPECT_EQ(Logged.find("hunter2"), std::string::npos);
	EXPECT_EQ(Logged.find("tok-secret"), std::string::npos);
	// The address itself is unchanged.
	EXPECT_EQ(FString(URL.GetOption(TEXT("password="), TEXT(""))), FString(TEXT("hunter2")));
}
} // namespace
