/*
 * Turns the command line into a checked configuration for serving or for creating an account.
 * ParseCommandLine picks the command, SplitArguments sorts the arguments into named values and
 * flags, and that command's parser copies them over the defaults and tests them. The first error
 * ends the parse with false and a message for the user, and the output may by then be partly
 * filled. Serve options end in ValidateServiceOptions, which callers can also run by itself, while
 * account creation makes its own checks.
 */
#include "ServiceOptions.h"

#include "AccountStore.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>

namespace AccountService
{
namespace
{
// Names are held without the leading dashes. A new serve option needs its name here or among the
// flags, a line in ParseServe that reads it, and an entry in UsageText; a name in neither set is
// refused as unknown.
const std::set<std::string> ServeValueOptions = {"data", "cert", "key", "listen", "port", "base-path", "public-url", "server-key",
	"release", "dev-account", "dev-display-name", "dev-password", "port-file"};
const std::set<std::string> ServeFlags = {"test-controls", "quiet"};
const std::set<std::string> CreateValueOptions = {"data", "username", "display-name", "password"};

// The arguments by name, with their values not yet checked. A repeated option keeps its last
// value.
struct FParsedArguments
{
	std::map<std::string, std::string> Values;
	std::set<std::string> Flags;
};

// Walks the arguments from First on and accepts both --port=80 and --port 80. The caller passes
// the names its command knows, so --username is unknown to serve and --port to create-account.
bool SplitArguments(const std::vector<std::string>& Args, size_t First, const std::set<std::string>& ValueOptions,
	const std::set<std::string>& FlagOptions, FParsedArguments& Out, std::string& OutError)
{
	for (size_t Index = First; Index < Args.size(); ++Index)
	{
		const std::string& Arg = Args[Index];
		if (Arg.rfind("--", 0) != 0)
		{
			OutError = "Unexpected argument \"" + Arg + "\".";
			return false;
		}
		const size_t Equals = Arg.find('=');
		// For --port=80 the '=' is at index 6, so the name is the 4 characters after the dashes.
		// Only the first '=' splits, so a value may hold more of them.
		const std::string Name = Arg.substr(2, Equals == std::string::npos ? std::string::npos : Equals - 2);
		if (FlagOptions.count(Name))
		{
			// Refused, so that --quiet=no cannot pass for --quiet.
			if (Equals != std::string::npos)
			{
				OutError = "--" + Name + " takes no value.";
				return false;
			}
			Out.Flags.insert(Name);
			continue;
		}
		if (!ValueOptions.count(Name))
		{
			OutError = "Unknown option --" + Name + ".";
			return false;
		}
		if (Equals != std::string::npos)
		{
			Out.Values[Name] = Arg.substr(Equals + 1);
		}
		else if (Index + 1 < Args.size())
		{
			// Steps over the value, so that the loop does not read it as the next option. It is
			// taken as it stands, even with leading dashes.
			Out.Values[Name] = Args[++Index];
		}
		else
		{
			OutError = "--" + Name + " needs a value.";
			return false;
		}
	}
	return true;
}

// An option given with an empty value counts as given: --display-name= yields an empty name, not
// the fallback.
std::string ValueOr(const FParsedArguments& Parsed, const std::string& Name, const std::string& Fallback = std::string())
{
	const auto Found = Parsed.Values.find(Name);
	return Found == Parsed.Values.end() ? Fallback : Found->second;
}

// A command-line value wins even when empty; the environment is asked only if the option is
// absent. With no lookup function or an unset variable the result is empty, which the length
// checks of the callers' options refuse later.
std::string SecretFrom(const FParsedArguments& Parsed, const std::string& Option, const FEnvironmentLookup& Environment,
	const std::string& Variable)
{
	const auto Found = Parsed.Values.find(Option);
	if (Found != Parsed.Values.end())
	{
		return Found->second;
	}
	return Environment ? Environment(Variable).value_or(std::string()) : std::string();
}

bool ParsePort(const std::string& Text, int& OutPort)
{
	int Value = -1;
	const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
	// The whole text must be the number: from_chars stops at the x of "80x", so End falls short of
	// the end and the port is refused. "70000" parses but is out of range. OutPort is written only
	// on success.
	if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Value < 0 || Value > 65535)
	{
		return false;
	}
	OutPort = Value;
	return true;
}

bool IsLoopbackAddress(const std::string& Address)
{
	return Address.rfind("127.", 0) == 0 || Address == "::1" || Address == "localhost";
}

// Accepts "/ostrel/v1" but refuses "ostrel", "/ostrel/", "/a//b" and a lone "/", which ends in
// '/'.
bool IsValidBasePath(const std::string& Path)
{
	// Must come first, since front and back need at least one character.
	if (Path.empty())
	{
		return true;
	}
	// Only plain characters, because the routes are matched as patterns built from this path.
	return Path.front() == '/' && Path.back() != '/'
		&& std::all_of(Path.begin(), Path.end(), [](char C) {
			   return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '/' || C == '_' || C == '-';
		   })
		&& Path.find("//") == std::string::npos;
}

bool ParseServe(const std::vector<std::string>& Args, size_t First, const FEnvironmentLookup& Environment, FServiceOptions& Out,
	std::string& OutError)
{
	FParsedArguments Parsed;
	if (!SplitArguments(Args, First, ServeValueOptions, ServeFlags, Parsed, OutError))
	{
		return false;
	}
	Out.DataDir = ValueOr(Parsed, "data");
	Out.CertFile = ValueOr(Parsed, "cert");
	Out.KeyFile = ValueOr(Parsed, "key");
	// The value already in Out is the fallback, so the defaults stay in one place, in
	// FServiceOptions.
	Out.ListenAddress = ValueOr(Parsed, "listen", Out.ListenAddress);
	Out.BasePath = ValueOr(Parsed, "base-path", Out.BasePath);
	Out.PublicUrl = ValueOr(Parsed, "public-url");
	Out.RequiredRelease = ValueOr(Parsed, "release");
	Out.PortFile = ValueOr(Parsed, "port-file");
	Out.ServerKey = SecretFrom(Parsed, "server-key", Environment, "OSTREL_SERVER_KEY");
	Out.bTestControls = Parsed.Flags.count("test-controls") > 0;
	Out.bLogActivity = Parsed.Flags.count("quiet") == 0;
	if (Parsed.Values.count("port") && !ParsePort(Parsed.Values["port"], Out.Port))
	{
		OutError = "--port must be a number from 0 to 65535.";
		return false;
	}
	if (Parsed.Values.count("dev-account"))
	{
		const std::string Username = Parsed.Values["dev-account"];
		// With only --dev-account given, the user name doubles as the display name and the
		// password comes from the environment. The rules for all three are tested in
		// ValidateServiceOptions.
		Out.DevAccount = FDevAccount{Username, ValueOr(Parsed, "dev-display-name", Username),
			SecretFrom(Parsed, "dev-password", Environment, "OSTREL_DEV_PASSWORD")};
	}
	else if (Parsed.Values.count("dev-display-name") || Parsed.Values.count("dev-password"))
	{
		// Without an account to apply to, these options would be silently ignored, so they are
		// refused.
		OutError = "--dev-display-name and --dev-password need --dev-account.";
		return false;
	}
	return ValidateServiceOptions(Out, OutError);
}

bool ParseCreateAccount(const std::vector<std::string>& Args, size_t First, const FEnvironmentLookup& Environment,
	FCreateAccountOptions& Out, std::string& OutError)
{
	FParsedArguments Parsed;
	if (!SplitArguments(Args, First, CreateValueOptions, {}, Parsed, OutError))
	{
		return false;
	}
	Out.DataDir = ValueOr(Parsed, "data");
	Out.Username = ValueOr(Parsed, "username");
	// Username has to be set before this line, as it stands in for an absent display name.
	Out.DisplayName = ValueOr(Parsed, "display-name", Out.Username);
	Out.Password = SecretFrom(Parsed, "password", Environment, "OSTREL_ACCOUNT_PASSWORD");
	if (Out.DataDir.empty())
	{
		OutError = "create-account needs --data.";
		return false;
	}
	if (!IsValidUsername(Out.Username))
	{
		OutError = "--username must be 3 to 32 letters, digits, '.', '_' or '-'.";
		return false;
	}
	if (!IsValidDisplayName(Out.DisplayName))
	{
		OutError = "--display-name must be 1 to 32 characters without control characters or surrounding blanks.";
		return false;
	}
	// The length is in bytes, so a non-ASCII letter in UTF-8 counts as two or more.
	if (Out.Password.size() < MinPasswordLength)
	{
		OutError = "The password (--password or OSTREL_ACCOUNT_PASSWORD) must have at least " + std::to_string(MinPasswordLength)
			+ " characters.";
		return false;
	}
	return true;
}
} // namespace

FEnvironmentLookup ProcessEnvironment()
{
	return [](const std::string& Name) -> std::optional<std::string> {
		// The text is copied at once, as a later change to the environment may invalidate the
		// pointer. A variable set to nothing gives an empty string, not nullopt.
		const char* Value = std::getenv(Name.c_str());
		return Value ? std::optional<std::string>(Value) : std::nullopt;
	};
}

bool ParseCommandLine(const std::vector<std::string>& Args, const FEnvironmentLookup& Environment, FCommandLine& Out,
	std::string& OutError)
{
	// Help is recognised only as the first argument; in "serve --help" it is an unknown option.
	if (!Args.empty() && (Args[0] == "help" || Args[0] == "--help" || Args[0] == "-h"))
	{
		Out.Command = ECommand::Help;
		return true;
	}
	if (!Args.empty() && Args[0] == "create-account")
	{
		Out.Command = ECommand::CreateAccount;
		return ParseCreateAccount(Args, 1, Environment, Out.Create, OutError);
	}
	Out.Command = ECommand::Serve;
	// The word serve is optional: with it the options begin at 1, without it at 0. No arguments at
	// all also means serve, which then fails on the missing --data.
	const size_t First = !Args.empty() && Args[0] == "serve" ? 1 : 0;
	return ParseServe(Args, First, Environment, Out.Serve, OutError);
}

bool ValidateServiceOptions(const FServiceOptions& Options, std::string& OutError)
{
	if (Options.DataDir.empty())
	{
		OutError = "--data is required: the folder that holds accounts and progress.";
		return false;
	}
	if (Options.CertFile.empty() || Options.KeyFile.empty())
	{
		OutError = "--cert and --key are required (Scripts/make-test-certs makes a loopback pair).";
		return false;
	}
	if (Options.ServerKey.size() < MinServerKeyLength)
	{
		OutError = "A server key of at least " + std::to_string(MinServerKeyLength)
			+ " characters is required (--server-key or OSTREL_SERVER_KEY); game servers refuse shorter keys.";
		return false;
	}
	// Repeats the range test of ParsePort for options built in code, which did not pass through
	// it.
	if (Options.Port < 0 || Options.Port > 65535)
	{
		OutError = "--port must be a number from 0 to 65535.";
		return false;
	}
	if (!IsValidBasePath(Options.BasePath))
	{
		OutError = "--base-path must start with '/', not end with '/', and hold only letters, digits, '/', '_' and '-'.";
		return false;
	}
	if (!Options.PublicUrl.empty() && Options.PublicUrl.rfind("https://", 0) != 0)
	{
		OutError = "--public-url must be an https address.";
		return false;
	}
	if (Options.bTestControls && !IsLoopbackAddress(Options.ListenAddress))
	{
		OutError = "--test-controls is only allowed while listening on a loopback address.";
		return false;
	}
	// No command-line option sets these two, so the test is there for options built in code.
	if (Options.PasswordIterations < 1 || Options.MaxBodyBytes == 0)
	{
		OutError = "Password iterations and the body limit must be positive.";
		return false;
	}
	if (Options.DevAccount)
	{
		if (!IsValidUsername(Options.DevAccount->Username) || !IsValidDisplayName(Options.DevAccount->DisplayName))
		{
			OutError = "--dev-account must be 3 to 32 letters, digits, '.', '_' or '-', with a display name of 1 to 32 characters.";
			return false;
		}
		if (Options.DevAccount->Password.size() < MinPasswordLength)
		{
			OutError = "The development account needs a password of at least " + std::to_string(MinPasswordLength)
				+ " characters (--dev-password or OSTREL_DEV_PASSWORD).";
			return false;
		}
	}
	return true;
}

// The defaults and minimum lengths in this text are typed by hand, so a change to FServiceOptions
// or to the length constants has to be repeated here.
std::string UsageText()
{
	return R"(Usage:
  AccountService [serve] --data DIR --cert FILE --key FILE [options]
  AccountService create-account --data DIR --username NAME [--display-name NAME] [--password PASSWORD]

A loopback stand-in of the game's account web service, over HTTPS.

serve options:
  --data DIR              folder for accounts and progress (created if missing)
  --cert FILE, --key FILE TLS certificate and private key (PEM)
  --listen ADDRESS        address to listen on (default 127.0.0.1)
  --port N                port (default 18897; 0 picks a free one)
  --base-path PATH        path prefix of every route (default /ostrel)
  --public-url URL        base address the service gives out in links (default https://ADDRESS:PORT/ostrel)
  --server-key KEY        key game servers send as X-Server-Key, at least 32 characters
  --release RELEASE       only this X-Ostrel-Release may join (default: any)
  --dev-account NAME      create or reset this account at start, for local play
  --dev-display-name NAME its display name (default NAME)
  --dev-password PASSWORD its password, at least 8 characters
  --port-file FILE        write the port in use to FILE once listening
  --test-controls         enable the test/... routes (loopback addresses only)
  --quiet                 do not log each request

Environment (used when the option is not given; keeps secrets out of the process list):
  OSTREL_SERVER_KEY        the server key
  OSTREL_DEV_PASSWORD      the development account's password
  OSTREL_ACCOUNT_PASSWORD  the password for create-account
)";
}
} // namespace AccountService
