/*
 * Runs the built AccountService program as a child process and checks what can only be seen from
 * outside: arguments, environment, exit codes, output and reaction to signals. FChildProcess
 * starts the program with its output going to files and collects its exit code. A serving child
 * picks a free port and writes it to a port file, which WaitForPortFile polls before any client
 * connects. Accounts made by one run are served by the next because both use the same data folder.
 */
#include "AccountServiceFixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace AccountServiceTest
{
namespace
{
constexpr auto ProcessTimeout = std::chrono::seconds(15);

// A file that does not exist reads as empty text, which lets WaitForPortFile call this before the
// child has written anything.
std::string ReadFile(const std::filesystem::path& File)
{
	std::ifstream In(File, std::ios::binary);
	std::ostringstream Contents;
	Contents << In.rdbuf();
	return Contents.str();
}

// The built AccountService as a child process, its output in files, never outliving the test.
class FChildProcess
{
public:
	// Args and Environment are taken by value because posix_spawn wants writable char pointers,
	// and these point into the strings held here. Neither vector may change once its pointers are
	// collected, which is why the program path is inserted first. The child gets just the
	// variables listed, not those of the test run.
	FChildProcess(const std::filesystem::path& LogDir, const std::string& Name, std::vector<std::string> Args, std::vector<std::string> Environment)
		: OutFile(LogDir / (Name + ".out"))
		, ErrFile(LogDir / (Name + ".err"))
	{
		Args.insert(Args.begin(), OSTREL_ACCOUNT_SERVICE_EXE);
		std::vector<char*> Argv;
		for (std::string& Arg : Args)
		{
			Argv.push_back(Arg.data());
		}
		Argv.push_back(nullptr);
		std::vector<char*> Envp;
		for (std::string& Variable : Environment)
		{
			Envp.push_back(Variable.data());
		}
		Envp.push_back(nullptr);

		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		// posix_spawn returns an error number and may leave Pid unspecified on failure, so it is
		// set back to -1, the value Started and the destructor test for.
		if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0)
		{
			Pid = -1;
		}
		posix_spawn_file_actions_destroy(&Actions);
	}

	~FChildProcess()
	{
		// Once ExitCode is set the process has been reaped and its id may belong to another one,
		// so no signal is sent. Otherwise the child is killed and waited for, which leaves no
		// zombie.
		if (Pid > 0 && !ExitCode)
		{
			kill(Pid, SIGKILL);
			waitpid(Pid, nullptr, 0);
		}
	}

	bool Started() const { return Pid > 0; }

	// The exit code, or nothing when the process was still running at the deadline.
	std::optional<int> Wait(std::chrono::milliseconds Timeout = ProcessTimeout)
	{
		const auto Deadline = std::chrono::steady_clock::now() + Timeout;
		while (!ExitCode && std::chrono::steady_clock::now() < Deadline)
		{
			int Status = 0;
			// With WNOHANG the call returns 0 while the child still runs. A successful call reaps
			// it, so the result is kept in ExitCode and later calls to Wait return it without
			// asking again.
			if (waitpid(Pid, &Status, WNOHANG) == Pid)
			{
				// Death by signal is mapped as shells do: SIGTERM, number 15, gives 143. A child
				// that was killed thus cannot pass for one that ended with 0.
				ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return ExitCode;
	}

	void Signal(int Number) const { kill(Pid, Number); }
	std::string Out() const { return ReadFile(OutFile); }
	std::string Err() const { return ReadFile(ErrFile); }

private:
	std::filesystem::path OutFile;
	std::filesystem::path ErrFile;
	pid_t Pid = -1;
	std::optional<int> ExitCode;
};

std::optional<int> WaitForPortFile(const std::filesystem::path& File, FChildProcess& Process)
{
	const auto Deadline = std::chrono::steady_clock::now() + ProcessTimeout;
	while (std::chrono::steady_clock::now() < Deadline)
	{
		const std::string Text = ReadFile(File);
		// The closing newline shows that the number is complete. Without this check a half-written
		// "443" of "44321" would be taken for the port.
		if (!Text.empty() && Text.back() == '\n')
		{
			return std::stoi(Text);
		}
		// This short wait is also the pause between two reads, and it ends the polling early when
		// the child exits before serving.
		if (Process.Wait(std::chrono::milliseconds(10)))
		{
			return std::nullopt;
		}
	}
	return std::nullopt;
}

// The certificate is verified against the test CA, so a request succeeds only if the program
// really serves the certificate it was given. The timeouts keep a stuck server from hanging the
// test.
std::unique_ptr<httplib::SSLClient> ClientFor(int Port)
{
	auto Client = std::make_unique<httplib::SSLClient>("127.0.0.1", Port);
	Client->set_ca_cert_path(TestCertificates().CaFile.c_str());
	Client->enable_server_certificate_verification(true);
	Client->set_connection_timeout(2, 0);
	Client->set_read_timeout(5, 0);
	return Client;
}

// Port 0 lets the system choose a free port, so tests can run side by side; the port file is then
// how the test learns the number.
std::vector<std::string> ServeArgs(const FTempDir& Data, const std::filesystem::path& PortFile, const std::string& Port = "0")
{
	const FTestCertificates& Certificates = TestCertificates();
	return {"serve", "--data", Data.Path().string(), "--cert", Certificates.CertFile.string(), "--key", Certificates.KeyFile.string(),
		"--port", Port, "--port-file", PortFile.string()};
}
} // namespace

TEST(AccountServiceProgram, CreatesAnAccountServesItAndStopsCleanlyOnTerm)
{
	FTempDir Data;
	FTempDir Logs;
	const std::string AccountPassword = "probe password 1";
	const std::string DevPassword = "dev password 22";

	FChildProcess Create(Logs.Path(), "create", {"create-account", "--data", Data.Path().string(), "--username", "NetworkProbe1"},
		{"OSTREL_ACCOUNT_PASSWORD=" + AccountPassword});
	ASSERT_TRUE(Create.Started());
	ASSERT_EQ(Create.Wait(), 0) << Create.Err();
	EXPECT_NE(Create.Out().find("Created account NetworkProbe1"), std::string::npos) << Create.Out();

	// The name differs from the first just in case, so the program must refuse it as taken: exit
	// code 1 and a message on the error output.
	FChildProcess Again(Logs.Path(), "again", {"create-account", "--data", Data.Path().string(), "--username", "networkprobe1"},
		{"OSTREL_ACCOUNT_PASSWORD=" + AccountPassword});
	EXPECT_EQ(Again.Wait(), 1);
	EXPECT_NE(Again.Err().find("already exists"), std::string::npos) << Again.Err();

	const std::filesystem::path PortFile = Logs.Path() / "port";
	std::vector<std::string> Args = ServeArgs(Data, PortFile);
	Args.insert(Args.end(), {"--dev-account", "player"});
	FChildProcess Serve(Logs.Path(), "serve", Args, {"OSTREL_SERVER_KEY=" + TestServerKey, "OSTREL_DEV_PASSWORD=" + DevPassword});
	const std::optional<int> Port = WaitForPortFile(PortFile, Serve);
	ASSERT_TRUE(Port) << Serve.Err();

	const auto Client = ClientFor(*Port);
	// Collects both session tokens, each followed by a space. The first 43 characters are
	// therefore the token of the first login, which is searched for in the log below.
	std::string Tokens;
	for (const auto& [Username, Password] : {std::pair{"NetworkProbe1", AccountPassword}, std::pair{"player", DevPassword}})
	{
		const httplib::Result Login =
			Client->Post("/ostrel/login", FJson{{"username", Username}, {"password", Password}}.dump(), "application/json");
		ASSERT_TRUE(Login) << Serve.Err();
		const FJson Reply = FJson::parse(Login->body, nullptr, false);
		EXPECT_EQ(Reply.value("success", false), true) << Login->body;
		Tokens += Reply.value("token", std::string()) + " ";
	}
	const httplib::Result Health = Client->Get("/ostrel/health");
	ASSERT_TRUE(Health);
	EXPECT_EQ(Health->status, 200);

	// The child is stopped before its output is read, so that what is searched is the complete
	// log, shutdown included.
	Serve.Signal(SIGTERM);
	EXPECT_EQ(Serve.Wait(), 0);
	EXPECT_NE(Serve.Out().find("AccountService listening on https://127.0.0.1:" + std::to_string(*Port) + "/ostrel"), std::string::npos);
	const std::string Log = Serve.Err();
	// Proves that requests are logged at all; otherwise finding no secrets in the log would mean
	// little.
	EXPECT_NE(Log.find("POST /ostrel/login 200"), std::string::npos) << Log;
	for (const std::string& Secret : {AccountPassword, DevPassword, TestServerKey, Tokens.substr(0, 43)})
	{
		EXPECT_EQ(Log.find(Secret), std::string::npos) << "a secret reached the log";
		EXPECT_EQ(Serve.Out().find(Secret), std::string::npos) << "a secret reached the output";
	}
}

TEST(AccountServiceProgram, RefusesToStartWithoutAServerKey)
{
	FTempDir Data;
	FTempDir Logs;

	// The empty environment leaves out the server key while the arguments are complete. The exit
	// code is 2 here, not the 1 of a port in use, and the missing port file shows that it never
	// got as far as listening.
	FChildProcess Serve(Logs.Path(), "serve", ServeArgs(Data, Logs.Path() / "port"), {});

	EXPECT_EQ(Serve.Wait(), 2);
	EXPECT_NE(Serve.Err().find("OSTREL_SERVER_KEY"), std::string::npos) << Serve.Err();
	EXPECT_FALSE(std::filesystem::exists(Logs.Path() / "port"));
}

TEST(AccountServiceProgram, ASecondServiceCannotShareThePort)
{
	FTempDir Data;
	FTempDir OtherData;
	FTempDir Logs;
	const std::vector<std::string> Environment = {"OSTREL_SERVER_KEY=" + TestServerKey};
	FChildProcess First(Logs.Path(), "first", ServeArgs(Data, Logs.Path() / "first.port"), Environment);
	const std::optional<int> Port = WaitForPortFile(Logs.Path() / "first.port", First);
	ASSERT_TRUE(Port) << First.Err();

	// The second service has a data folder of its own, so the port is the one thing the two
	// compete for.
	FChildProcess Second(Logs.Path(), "second", ServeArgs(OtherData, Logs.Path() / "second.port", std::to_string(*Port)), Environment);

	EXPECT_EQ(Second.Wait(), 1);
	EXPECT_NE(Second.Err().find("Could not listen"), std::string::npos) << Second.Err();
	// SIGINT must end the service as cleanly as SIGTERM does in the first test.
	First.Signal(SIGINT);
	EXPECT_EQ(First.Wait(), 0);
}
} // namespace AccountServiceTest
