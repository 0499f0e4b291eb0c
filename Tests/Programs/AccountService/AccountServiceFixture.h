#pragma once

#include "AccountService.h"
#include "AccountStore.h"
#include "JsonFields.h"
#include "ServiceClock.h"
#include "ServiceOptions.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AccountServiceTest
{
using AccountService::FJson;

inline const std::string TestServerKey = "loopback-test-server-key-0123456789abcdef";
inline const std::string TestRelease = "2026.10.22.35";
inline const std::string TestPassword = "correct horse battery";
// Small enough to keep the suite fast; the stored hash carries its own count.
constexpr int TestPasswordIterations = 1000;

struct FTestCertificates
{
	std::filesystem::path Dir;
	std::filesystem::path CaFile;
	std::filesystem::path CertFile;
	std::filesystem::path KeyFile;
};

// Made by Scripts/make-test-certs in the build tree, shared by the test processes and kept between runs.
const FTestCertificates& TestCertificates();

// A fresh folder under the system's temporary folder, removed with everything in it.
class FTempDir
{
public:
	FTempDir();
	~FTempDir();
	FTempDir(const FTempDir&) = delete;
	FTempDir& operator=(const FTempDir&) = delete;

	const std::filesystem::path& Path() const { return Dir; }

private:
	std::filesystem::path Dir;
};

struct FReply
{
	bool bConnected = false;
	int Status = 0;
	std::string Body;
	std::string ContentType;
	FJson Json; // null unless the body is a JSON object

	std::string String(const std::string& Key) const;
};

using FHeaders = std::vector<std::pair<std::string, std::string>>;

AccountService::FServiceOptions DefaultTestOptions(const std::filesystem::path& DataDir);

// A service in this process on a free loopback port, with a manual clock, and a client that trusts the test CA.
class AccountServiceTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// Starts (again) on the same data folder; Customise changes the options first.
	void StartService(const std::function<void(AccountService::FServiceOptions&)>& Customise = nullptr);
	void StopService();

	FReply Get(const std::string& Route, const FHeaders& Headers = {});
	FReply Post(const std::string& Route, const std::string& Body, const FHeaders& Headers = {},
		const std::string& ContentType = "application/json");
	FReply PostJson(const std::string& Route, const FJson& Body, const FHeaders& Headers = {});
	// With the X-Server-Key the service was started with.
	FReply PostServer(const std::string& Route, const FJson& Body);

	// Creates an account directly in the service's database.
	AccountService::FAccount CreateAccount(const std::string& Username, const std::string& DisplayName = std::string(),
		const std::string& Password = TestPassword);
	// Signs in by password and returns the session token.
	std::string SignIn(const std::string& Username, const std::string& Password = TestPassword);

	struct FJoinReply
	{
		std::string JoinToken;
		std::vector<uint8_t> Key;
	};
	FJoinReply Join(const std::string& SignInToken);

	struct FRedeemReply
	{
		std::string ServerSession;
		std::vector<uint8_t> Key;
	};
	FRedeemReply Redeem(const std::string& JoinToken);

	// An account that is signed in and admitted to a game server: its server session.
	std::string AdmitPlayer(const std::string& Username, AccountService::FAccount* OutAccount = nullptr);

	// Sends bytes exactly as given over a verified TLS connection and returns everything the service answers.
	std::string SendRaw(const std::string& RequestText);

	static FHeaders Bearer(const std::string& Token);
	static std::vector<uint8_t> DecodeKey(const std::string& Base64);

	std::unique_ptr<FTempDir> DataDir;
	std::shared_ptr<AccountService::FManualClock> Clock;
	std::unique_ptr<AccountService::FAccountService> Service;
};

// The service started with its test controls.
class AccountServiceControlsTest : public AccountServiceTest
{
protected:
	void SetUp() override;

	FReply PostControl(const std::string& Control, const FJson& Body);
};
} // namespace AccountServiceTest
