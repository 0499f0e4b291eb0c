// The dedicated server's persistence outbox across kill -9: a real server process is started on a saved folder that
// holds unconfirmed records, killed at arbitrary moments while it posts them to the account service (which answers
// some with 500 and delays others), and started again. After every kill each record must still be on disk or already
// applied by the service; at the end every record is applied exactly once and the folder is empty.

#include "AccountServiceFixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace AccountServiceTest
{
namespace
{
using namespace std::chrono_literals;

// A dedicated server process of the game on loopback, its output in a file.
class FServerProcess
{
public:
	FServerProcess(const std::filesystem::path& RunDir, int RunIndex)
	{
		LogFile = RunDir / ("server-" + std::to_string(RunIndex) + ".log");
		const std::string Log = LogFile.string();
		std::vector<std::string> Args = {OSTREL_GROVE_EXE, "-server", "-Port=0", "-SavedDir=" + (RunDir / "Saved").string(),
			"-UserDir=" + (RunDir / "User").string(), "-HttpCaFile=" + TestCertificates().CaFile.string()};
		std::vector<char*> Argv;
		for (std::string& Arg : Args)
		{
			Argv.push_back(Arg.data());
		}
		Argv.push_back(nullptr);
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
		if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0)
		{
			Pid = -1;
		}
		posix_spawn_file_actions_destroy(&Actions);
	}

	~FServerProcess() { Kill(); }

	bool Started() const { return Pid > 0; }

	// Waits until the server's output holds Text; false at the deadline.
	bool WaitForOutput(const std::string& Text, std::chrono::milliseconds Timeout = 10s) const
	{
		const auto Deadline = std::chrono::steady_clock::now() + Timeout;
		while (std::chrono::steady_clock::now() < Deadline)
		{
			std::ifstream File(LogFile);
			const std::string Output((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
			if (Output.find(Text) != std::string::npos)
			{
				return true;
			}
			std::this_thread::sleep_for(20ms);
		}
		return false;
	}

	void Kill()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGKILL);
			waitpid(Pid, nullptr, 0);
			Pid = -1;
		}
	}

	// SIGTERM, then the exit status once it has stopped; nothing when it did not stop in time (it is then killed).
	std::optional<int> Stop()
	{
		kill(Pid, SIGTERM);
		const auto Deadline = std::chrono::steady_clock::now() + 15s;
		while (std::chrono::steady_clock::now() < Deadline)
		{
			int Status = 0;
			if (waitpid(Pid, &Status, WNOHANG) == Pid)
			{
				Pid = -1;
				return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
			}
			std::this_thread::sleep_for(20ms);
		}
		Kill();
		return std::nullopt;
	}

private:
	std::filesystem::path LogFile;
	pid_t Pid = -1;
};

struct FRecord
{
	std::string Id;
	std::string Operation;
	std::string AccountId;
};

class OutboxCrashRecoveryTest : public AccountServiceControlsTest
{
protected:
	void SetUp() override
	{
		AccountServiceControlsTest::SetUp();
		Run = std::make_unique<FTempDir>();
		const std::filesystem::path ConfigDir = Run->Path() / "Saved" / "Config" / "Linux";
		std::filesystem::create_directories(ConfigDir);
		std::filesystem::create_directories(PersistenceDir());
		std::ofstream(ConfigDir / "Game.ini") << "[/Script/Ostrel_Grove.OstrelGameMode]\n"
											  << "LoginDatabaseURL=https://127.0.0.1:" << Service->Port() << "/ostrel\n"
											  << "LoginDatabaseServerKey=" << TestServerKey << "\n"
											  << "AuthorisedServerIP=\n";
	}

	void TearDown() override
	{
		// A failure is explained by what the servers logged.
		if (HasFailure())
		{
			for (const auto& Entry : std::filesystem::directory_iterator(Run->Path()))
			{
				if (Entry.path().extension() == ".log")
				{
					std::ifstream File(Entry.path());
					std::cout << "---- " << Entry.path().filename().string() << " ----\n" << File.rdbuf() << "\n";
				}
			}
		}
		Run.reset();
		AccountServiceControlsTest::TearDown();
	}

	std::filesystem::path PersistenceDir() const { return Run->Path() / "Saved" / "ServerPersistence"; }

	// One record as the outbox commits it; bInterrupted leaves it under its pending name, as a crash between the
	// write and the rename would.
	void WriteRecord(const FRecord& Record, const FJson& Body, bool bInterrupted)
	{
		const FJson File = FJson{{"operation", Record.Operation}, {"account", Record.AccountId}, {"body", Body.dump(1, '\t')}};
		const std::string Name = Record.Id + (bInterrupted ? ".json.pending" : ".json");
		std::ofstream(PersistenceDir() / Name, std::ios::binary) << File.dump(1, '\t');
		Records.push_back(Record);
	}

	void AddSave(const std::string& Username, bool bInterrupted = false)
	{
		const std::string AccountId = CreateAccount(Username).AccountId;
		const FRecord Record{NewId(), "save", AccountId};
		WriteRecord(Record,
			FJson{{"account_id", AccountId}, {"player_ip", "127.0.0.1"}, {"server_ip", ""}, {"last_level_id", "Level0"}, {"life_id", 1},
				{"checkpoint", nullptr}, {"stamina", 50}, {"sanity", 60}, {"inventory", FJson::array()}, {"revision", 1}},
			bInterrupted);
	}

	void AddDeath(const std::string& Username)
	{
		const std::string AccountId = CreateAccount(Username).AccountId;
		const FRecord Record{NewId(), "death", AccountId};
		WriteRecord(Record, FJson{{"account_id", AccountId}, {"event_id", Record.Id}, {"life_id", 1}}, false);
	}

	std::string NewId()
	{
		static const char Hex[] = "0123456789ABCDEF";
		std::string Id;
		for (int Index = 0; Index < 32; ++Index)
		{
			if (Index == 8 || Index == 12 || Index == 16 || Index == 20)
			{
				Id += '-';
			}
			Id += Hex[Random() % 16];
		}
		return Id;
	}

	// The service has applied the record: the save's revision is stored, or the death opened life 2.
	bool IsApplied(const FRecord& Record)
	{
		AccountService::FAccountStore Store(DataDir->Path());
		const AccountService::FProgress Progress = Store.LoadProgress(Record.AccountId);
		return Record.Operation == "save" ? Progress.Revision == 1 : Progress.LifeId == 2;
	}

	bool IsOnDisk(const FRecord& Record) const
	{
		return std::filesystem::exists(PersistenceDir() / (Record.Id + ".json")) ||
			   std::filesystem::exists(PersistenceDir() / (Record.Id + ".json.pending"));
	}

	std::vector<std::string> FilesLeft() const
	{
		std::vector<std::string> Names;
		for (const auto& Entry : std::filesystem::directory_iterator(PersistenceDir()))
		{
			Names.push_back(Entry.path().filename().string());
		}
		return Names;
	}

	int CountRequests(const std::string& Route, int Status)
	{
		const FReply Reply = Get("/ostrel/test/requests", {{"X-Server-Key", TestServerKey}});
		int Count = 0;
		for (const FJson& Entry : Reply.Json.value("requests", FJson::array()))
		{
			Count += Entry.value("route", "") == Route && Entry.value("status", 0) == Status ? 1 : 0;
		}
		return Count;
	}

	std::unique_ptr<FTempDir> Run;
	std::vector<FRecord> Records;
	std::mt19937 Random{20261231};
};

TEST_F(OutboxCrashRecoveryTest, EveryRecordIsPostedOrOnDiskAcrossKillsAndNoneIsAppliedTwice)
{
	for (int Index = 0; Index < 14; ++Index)
	{
		AddSave("saver" + std::to_string(Index), Index % 5 == 0);
	}
	for (int Index = 0; Index < 4; ++Index)
	{
		AddDeath("dier" + std::to_string(Index));
	}
	// The service first fails a run of saves and answers deaths slowly, so kills land between every step.
	ASSERT_EQ(PostControl("fault", FJson{{"route", "save"}, {"kind", "status"}, {"status", 500}, {"count", 12}}).Status, 200);
	ASSERT_EQ(PostControl("fault", FJson{{"route", "death"}, {"kind", "delay"}, {"delay_ms", 600}, {"count", 6}}).Status, 200);

	// The server is up and posting within tens of milliseconds, and the refused posts come back every 2.0 s, so these
	// kills land during start-up, during recovery, with posts in flight and between retries.
	constexpr int Kills = 10;
	std::uniform_int_distribution<int> KillAfterMs(10, 2500);
	for (int RunIndex = 0; RunIndex < Kills; ++RunIndex)
	{
		FServerProcess Server(Run->Path(), RunIndex);
		ASSERT_TRUE(Server.Started());
		std::this_thread::sleep_for(std::chrono::milliseconds(KillAfterMs(Random)));
		Server.Kill();
		for (const FRecord& Record : Records)
		{
			EXPECT_TRUE(IsOnDisk(Record) || IsApplied(Record)) << Record.Operation << " " << Record.Id << " lost after kill " << RunIndex;
		}
	}

	ASSERT_EQ(PostControl("faults/clear", FJson::object()).Status, 200);
	FServerProcess Server(Run->Path(), Kills);
	ASSERT_TRUE(Server.Started());
	ASSERT_TRUE(Server.WaitForOutput("Listening for clients"));
	const auto Deadline = std::chrono::steady_clock::now() + 30s;
	while (!FilesLeft().empty() && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(50ms);
	}
	EXPECT_EQ(Server.Stop(), 0);

	EXPECT_EQ(FilesLeft(), std::vector<std::string>{}) << "every record confirmed and removed, no stray pending file";
	for (const FRecord& Record : Records)
	{
		EXPECT_TRUE(IsApplied(Record)) << Record.Operation << " " << Record.Id;
		// A death applied twice would have opened life 3.
		AccountService::FAccountStore Store(DataDir->Path());
		EXPECT_EQ(Store.LoadProgress(Record.AccountId).LifeId, Record.Operation == "death" ? 2 : 1) << Record.Id;
	}
	EXPECT_GT(CountRequests("save", 500), 0) << "the refused saves were retried";
	EXPECT_GE(CountRequests("save", 200), 14);
	EXPECT_GE(CountRequests("death", 200), 4);
}
} // namespace
} // namespace AccountServiceTest
