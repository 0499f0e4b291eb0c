/*
 * Feeds ParseCommandLine hand-built argument lists and a fake environment, then checks either the
 * filled FCommandLine or the refusal. No test starts the service or reads the real environment, so
 * results depend only on what is passed in. ServeArgs supplies a command line complete except for
 * the server key, and each test adds or leaves out what it is about. Successful parses are checked
 * field by field; refused ones must return false, and for serve they must also give an error text
 * that doesn't reveal the key.
 */
#include "ServiceOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace AccountServiceTest
{
using namespace AccountService;

namespace
{
// Exactly 32 characters, the shortest length these tests show being accepted: the refusal cases
// drop one character and expect failure.
const std::string Key = "0123456789abcdef0123456789abcdef";

// The lambda holds its own copy of the map, so the lookup stays valid after the argument is gone.
// A name that isn't in the map yields nullopt, which is distinct from a variable set to an empty
// string.
FEnvironmentLookup Environment(std::map<std::string, std::string> Variables)
{
	return [Variables](const std::string& Name) -> std::optional<std::string> {
		const auto Found = Variables.find(Name);
		return Found == Variables.end() ? std::nullopt : std::optional<std::string>(Found->second);
	};
}

// Mixes the "--name value" and "--name=value" spellings on purpose, so each serve test exercises
// both. Extras go at the end, which lets a lone "--listen" be the last word and so have no value
// after it.
std::vector<std::string> ServeArgs(std::vector<std::string> Extra)
{
	std::vector<std::string> Args = {"serve", "--data", "/tmp/accounts", "--cert=/tmp/server.crt", "--key", "/tmp/server.key"};
	Args.insert(Args.end(), Extra.begin(), Extra.end());
	return Args;
}
} // namespace

TEST(AccountServiceOptions, ServeDefaultsListenOnLoopbackAtTheGamesAddress)
{
	FCommandLine Parsed;
	std::string Error;

	ASSERT_TRUE(ParseCommandLine(ServeArgs({}), Environment({{"OSTREL_SERVER_KEY", Key}}), Parsed, Error)) << Error;

	EXPECT_EQ(Parsed.Command, ECommand::Serve);
	EXPECT_EQ(Parsed.Serve.DataDir, "/tmp/accounts");
	EXPECT_EQ(Parsed.Serve.CertFile, "/tmp/server.crt");
	EXPECT_EQ(Parsed.Serve.KeyFile, "/tmp/server.key");
	EXPECT_EQ(Parsed.Serve.ListenAddress, "127.0.0.1");
	EXPECT_EQ(Parsed.Serve.Port, 18897);
	EXPECT_EQ(Parsed.Serve.BasePath, "/ostrel");
	EXPECT_EQ(Parsed.Serve.ServerKey, Key);
	EXPECT_FALSE(Parsed.Serve.bTestControls);
	EXPECT_TRUE(Parsed.Serve.bLogActivity);
	EXPECT_FALSE(Parsed.Serve.DevAccount);
	EXPECT_EQ(Parsed.Serve.PasswordIterations, DefaultPasswordIterations);
}

TEST(AccountServiceOptions, EveryServeOptionInBothSpellings)
{
	FCommandLine Parsed;
	std::string Error;
	// Port 0 must be accepted as a value, although 70000 is refused below.
	const std::vector<std::string> Args = ServeArgs({"--listen=127.0.0.2", "--port", "0", "--base-path=/accounts", "--public-url",
		"https://localhost:9/accounts", "--server-key", Key + "X", "--release=2026.10.22.35", "--dev-account", "player",
		"--dev-display-name=Local Player", "--dev-password", "long enough", "--port-file=/tmp/port", "--test-controls", "--quiet"});

	// Both secrets are also in the environment with different values. Expecting Key + "X" and
	// "long enough" below therefore proves that the command line wins over the environment.
	ASSERT_TRUE(ParseCommandLine(Args, Environment({{"OSTREL_SERVER_KEY", Key}, {"OSTREL_DEV_PASSWORD", "from environment"}}), Parsed,
		Error))
		<< Error;

	EXPECT_EQ(Parsed.Serve.ListenAddress, "127.0.0.2");
	EXPECT_EQ(Parsed.Serve.Port, 0);
	EXPECT_EQ(Parsed.Serve.BasePath, "/accounts");
	EXPECT_EQ(Parsed.Serve.PublicUrl, "https://localhost:9/accounts");
	EXPECT_EQ(Parsed.Serve.ServerKey, Key + "X");
	EXPECT_EQ(Parsed.Serve.RequiredRelease, "2026.10.22.35");
	// Must stop the test on failure, because the next lines dereference DevAccount.
	ASSERT_TRUE(Parsed.Serve.DevAccount);
	EXPECT_EQ(Parsed.Serve.DevAccount->Username, "player");
	EXPECT_EQ(Parsed.Serve.DevAccount->DisplayName, "Local Player");
	EXPECT_EQ(Parsed.Serve.DevAccount->Password, "long enough");
	EXPECT_EQ(Parsed.Serve.PortFile, "/tmp/port");
	EXPECT_TRUE(Parsed.Serve.bTestControls);
	EXPECT_FALSE(Parsed.Serve.bLogActivity);
}

TEST(AccountServiceOptions, SecretsComeFromTheEnvironmentWhenNotGiven)
{
	FCommandLine Parsed;
	std::string Error;

	ASSERT_TRUE(ParseCommandLine(ServeArgs({"--dev-account=player"}),
		Environment({{"OSTREL_SERVER_KEY", Key}, {"OSTREL_DEV_PASSWORD", "from environment"}}), Parsed, Error))
		<< Error;

	EXPECT_EQ(Parsed.Serve.ServerKey, Key);
	EXPECT_EQ(Parsed.Serve.DevAccount->Password, "from environment");
	// Without --dev-display-name the display name falls back to the username.
	EXPECT_EQ(Parsed.Serve.DevAccount->DisplayName, "player");
}

TEST(AccountServiceOptions, ServeRefusals)
{
	struct FCase
	{
		const char* Name;
		std::vector<std::string> Args;
		std::map<std::string, std::string> Variables;
	};
	// Each row breaks one rule and is otherwise complete. Where the key isn't the subject it comes
	// from the environment or an explicit option, so the refusal can't be blamed on a missing key.
	// Key.substr(1) drops the first character, leaving 31.
	const FCase Cases[] = {
		{"no server key", ServeArgs({}), {}},
		{"server key of 31 characters", ServeArgs({"--server-key", Key.substr(1)}), {}},
		{"no data folder", {"--cert=/c", "--key=/k", "--server-key=" + Key}, {}},
		{"no certificate", {"--data=/d", "--key=/k", "--server-key=" + Key}, {}},
		{"port out of range", ServeArgs({"--port=70000"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"port not a number", ServeArgs({"--port=http"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"unknown option", ServeArgs({"--verbose"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"stray word", ServeArgs({"now"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"value missing", ServeArgs({"--listen"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"flag with a value", ServeArgs({"--quiet=yes"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"test controls off loopback", ServeArgs({"--listen=0.0.0.0", "--test-controls"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"base path with a pattern", ServeArgs({"--base-path=/ostrel.*"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"base path ending in a slash", ServeArgs({"--base-path=/ostrel/"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"plain http public address", ServeArgs({"--public-url=http://127.0.0.1/ostrel"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"development account without password", ServeArgs({"--dev-account=player"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"development password too short", ServeArgs({"--dev-account=player", "--dev-password=short"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"development password without account", ServeArgs({"--dev-password=long enough"}), {{"OSTREL_SERVER_KEY", Key}}},
		{"development account name not allowed", ServeArgs({"--dev-account=a b", "--dev-password=long enough"}), {{"OSTREL_SERVER_KEY", Key}}},
	};
	for (const FCase& Case : Cases)
	{
		FCommandLine Parsed;
		std::string Error;
		EXPECT_FALSE(ParseCommandLine(Case.Args, Environment(Case.Variables), Parsed, Error)) << Case.Name;
		EXPECT_FALSE(Error.empty()) << Case.Name;
		// Searching for the last 31 characters catches both forms used above: the full key ends
		// with them, and the shortened key is exactly them.
		EXPECT_EQ(Error.find(Key.substr(1)), std::string::npos) << Case.Name << ": " << Error;
	}
}

TEST(AccountServiceOptions, CreateAccount)
{
	FCommandLine Parsed;
	std::string Error;
	// The password comes from OSTREL_ACCOUNT_PASSWORD here, a different variable from the one the
	// development account uses.
	ASSERT_TRUE(ParseCommandLine({"create-account", "--data=/tmp/a", "--username", "NetworkProbe1"},
		Environment({{"OSTREL_ACCOUNT_PASSWORD", "probe password"}}), Parsed, Error))
		<< Error;
	EXPECT_EQ(Parsed.Command, ECommand::CreateAccount);
	EXPECT_EQ(Parsed.Create.Username, "NetworkProbe1");
	EXPECT_EQ(Parsed.Create.DisplayName, "NetworkProbe1");
	EXPECT_EQ(Parsed.Create.Password, "probe password");

	// Run with an empty environment, so the first row really has no password. The others have a
	// short password, no data folder, a two-letter username, an empty display name (given but
	// blank, so no fallback to the username) and an option that belongs to serve.
	const std::vector<std::string> Refused[] = {
		{"create-account", "--data=/tmp/a", "--username=mira"},
		{"create-account", "--data=/tmp/a", "--username=mira", "--password=short"},
		{"create-account", "--username=mira", "--password=long enough"},
		{"create-account", "--data=/tmp/a", "--username=mi", "--password=long enough"},
		{"create-account", "--data=/tmp/a", "--username=mira", "--display-name=", "--password=long enough"},
		{"create-account", "--data=/tmp/a", "--username=mira", "--password=long enough", "--port=1"},
	};
	for (const std::vector<std::string>& Args : Refused)
	{
		// Parsed and Error are reused between rows, so only the return value is judged here.
		EXPECT_FALSE(ParseCommandLine(Args, Environment({}), Parsed, Error)) << Args.back();
	}
}

TEST(AccountServiceOptions, Help)
{
	for (const char* Word : {"help", "--help", "-h"})
	{
		FCommandLine Parsed;
		std::string Error;
		ASSERT_TRUE(ParseCommandLine({Word}, Environment({}), Parsed, Error));
		EXPECT_EQ(Parsed.Command, ECommand::Help);
	}
	// The usage text has to name the variable, since the key can be supplied that way instead of
	// on the command line.
	EXPECT_NE(UsageText().find("OSTREL_SERVER_KEY"), std::string::npos);
}
} // namespace AccountServiceTest
