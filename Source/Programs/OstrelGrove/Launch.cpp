#include "Launch.h"

#include "Audio/AudioDeviceManager.h"
#include "Audio/WavFile.h"
#include "Automation/AutomationCheckRunner.h"
#include "Automation/AutomationTestFramework.h"
#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/FileManager.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Core/ModuleManager.h"
#include "Core/NetworkVersion.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngineLoop.h"
#include "Engine/GameFramework/GameUserSettings.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "ClientViewport.h"
#include "CommandLineHelp.h"
#include "EngineLoop.h"
#include "ExitSignals.h"
#include "SavedFolderLock.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// Exit statuses besides the checks' own 0/1.
constexpr uint8 ExitCodeStartupFailure = 2;
constexpr uint8 ExitCodeBadCommandLine = 3;

constexpr double FramesPerSecond = 30.0;

// One frame of the game: the engine, then the HTTP client, whose completions run here on the game thread.
void TickFrame(FGameEngineLoop& GameEngine, double DeltaSeconds)
{
	GameEngine.Tick(DeltaSeconds);
	FHttpModule::Get().GetHttpManager().Tick(static_cast<float>(DeltaSeconds));
}

// Writes the log to Saved/Logs/OstrelGrove.log (appended, so restarts keep earlier runs) besides standard output.
std::unique_ptr<FOutputDeviceFile> OpenLogFile()
{
	const FString LogDir = FPaths::ProjectLogDir();
	if (!IFileManager::Get().MakeDirectory(*LogDir, true))
	{
		UE_LOG(LogInit, Warning, TEXT("Could not create the log folder %s; logging to standard output only."), *LogDir);
		return nullptr;
	}
	auto LogFile = std::make_unique<FOutputDeviceFile>(FPaths::Combine(LogDir, TEXT("OstrelGrove.log")));
	if (!LogFile->IsOpened())
	{
		return nullptr;
	}
	GLog->AddOutputDevice(LogFile.get());
	return LogFile;
}

void LogVersions(const TCHAR* Role)
{
	UE_LOG(LogInit, Display, TEXT("%s starting: project version %s, network protocol %u, compatible network protocol %u."), Role,
		*FNetworkVersion::GetProjectVersion(), FNetworkVersion::GetGameNetworkProtocolVersion(),
		FNetworkVersion::GetGameCompatibleNetworkProtocolVersion());
}

bool LoadPrimaryGameModule()
{
	const FName GameModuleName = FModuleManager::Get().GetPrimaryGameModuleName();
	if (GameModuleName.IsNone())
	{
		UE_LOG(LogInit, Error, TEXT("No primary game module is linked into this executable."));
		return false;
	}
	return FModuleManager::Get().LoadModule(GameModuleName) != nullptr;
}

void ListChecks()
{
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), EAutomationTestFlags::EditorContext);
	for (const FString& Line : Runner.ListChecks())
	{
		std::fprintf(stdout, "%s\n", Line.ToUtf8().c_str());
	}
	std::fflush(stdout);
	FPlatformMisc::RequestExitWithStatus(false, 0, TEXT("ListChecks"));
}

// The checks run where their flags allow: this tool process is the editor context unless it runs as a server or a
// game client.
EAutomationTestFlags GetProcessContext(const TCHAR* CommandLine)
{
	if (FParse::Param(CommandLine, TEXT("server")))
	{
		return EAutomationTestFlags::ServerContext;
	}
	if (FParse::Param(CommandLine, TEXT("game")))
	{
		return EAutomationTestFlags::ClientContext;
	}
	return EAutomationTestFlags::EditorContext;
}

// A client hears its worlds unless started with -nosound; a dedicated server and the check tool make no devices.
std::unique_ptr<FAudioDeviceManager> MakeAudioDevices(const TCHAR* CommandLine, bool bClient)
{
	if (!bClient || FParse::Param(CommandLine, TEXT("nosound")))
	{
		return nullptr;
	}
	return std::make_unique<FAudioDeviceManager>();
}

// -RecordAudio=<file.wav>: where the client writes what it mixed over its whole run; a relative path is taken under
// the saved folder. Empty without the switch.
FString ReadAudioRecordingPath(const TCHAR* CommandLine)
{
	FString Path;
	if (!FParse::Value(CommandLine, TEXT("RecordAudio="), Path) || Path.IsEmpty())
	{
		return FString();
	}
	return FPaths::IsRelative(Path) ? FPaths::Combine(FPaths::ProjectSavedDir(), Path) : Path;
}

void WriteAudioRecording(FAudioDeviceManager& AudioDevices, const FString& Path)
{
	const TArray<int16> Samples = AudioDevices.StopRecording();
	int32 Peak = 0;
	for (const int16 Sample : Samples)
	{
		Peak = FMath::Max(Peak, FMath::Abs(static_cast<int32>(Sample)));
	}
	IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
	FString Error;
	if (!FWavFile::Write(Path, FAudioMixer::OutputSampleRate, FAudioMixer::OutputChannels, Samples, Error))
	{
		UE_LOG(LogInit, Error, TEXT("The client's sound was not recorded: %s"), *Error);
		return;
	}
	const double Seconds = static_cast<double>(Samples.Num()) / (FAudioMixer::OutputSampleRate * FAudioMixer::OutputChannels);
	UE_LOG(LogInit, Display, TEXT("Recorded %.1f s of the client's sound to %s, peak %.4f."), Seconds, *Path, Peak / 32767.0);
}

// With -RunChecksInGame the checks run inside the game itself rather than beside it: the engine loads its start map
// (a dedicated server listens for clients, a client shows its viewport and menu), as the multi-process checks need.
void RunChecks(const TCHAR* CommandLine, const FString& Filter)
{
	const EAutomationTestFlags ProcessContext = GetProcessContext(CommandLine);
	FAutomationCheckRunner Runner(FAutomationTestFramework::Get(), ProcessContext);
	if (!Runner.Start(Filter))
	{
		FPlatformMisc::RequestExitWithStatus(false, static_cast<uint8>(Runner.GetExitCode()), TEXT("RunChecks"));
		return;
	}
	const bool bInGame = FParse::Param(CommandLine, TEXT("RunChecksInGame"));
	const bool bClient = ProcessContext == EAutomationTestFlags::ClientContext;
	FSavedFolderLock SavedLock;
	FString Error;
	if (bInGame && ProcessContext == EAutomationTestFlags::ServerContext && !SavedLock.Acquire(FPaths::ProjectSavedDir(), Error))
	{
		UE_LOG(LogInit, Error, TEXT("%s"), *Error);
		FPlatformMisc::RequestExitWithStatus(false, ExitCodeStartupFailure, TEXT("SavedFolderLock"));
		return;
	}
	const std::unique_ptr<FAudioDeviceManager> AudioDevices = MakeAudioDevices(CommandLine, bClient);
	// Checks make worlds of their own, but they expect GEngine and its game instance as in any game process.
	FGameEngineLoop GameEngine;
	if (!GameEngine.Init(bInGame))
	{
		FPlatformMisc::RequestExitWithStatus(false, ExitCodeStartupFailure, TEXT("GameEngine"));
		return;
	}
	// A client renders, as any game client does unless -NullRHI forbids it; beside the game, with no world to show, it
	// draws headless.
	const bool bRenders = bClient && !FParse::Param(CommandLine, TEXT("nullrhi"));
	std::unique_ptr<FClientViewport> Viewport = bRenders ? FClientViewport::Create(CommandLine, bInGame) : nullptr;
	FEngineLoop Loop(FramesPerSecond);
	Loop.Run([&Runner, &GameEngine, &Viewport](double DeltaSeconds) {
		TickFrame(GameEngine, DeltaSeconds);
		if (Viewport)
		{
			Viewport->Tick();
		}
		if (!Runner.IsFinished() && Runner.Tick())
		{
			FPlatformMisc::RequestExitWithStatus(false, static_cast<uint8>(Runner.GetExitCode()), TEXT("RunChecks"));
		}
	});
	Viewport.reset();
	GameEngine.Exit();
	if (!Runner.IsFinished())
	{
		UE_LOG(LogAutomationTest, Error, TEXT("The check run was interrupted before every check had finished."));
		FPlatformMisc::RequestExitWithStatus(false, 1, TEXT("RunChecks"));
	}
}

// -ExitAfterSeconds=<s>: false (logged) when present but not a positive number of seconds.
bool ReadExitAfterSeconds(const TCHAR* CommandLine, double& OutSeconds)
{
	OutSeconds = 0.0;
	FString Text;
	if (!FParse::Value(CommandLine, TEXT("ExitAfterSeconds="), Text))
	{
		return true;
	}
	double Seconds = 0.0;
	if (!LexTryParseString(Seconds, *Text) || !std::isfinite(Seconds) || Seconds <= 0.0)
	{
		UE_LOG(LogInit, Error, TEXT("-ExitAfterSeconds= needs a positive number of seconds, not '%s'."), *Text);
		return false;
	}
	OutSeconds = Seconds;
	return true;
}

// The dedicated server and the client run the engine's frame loop at 30 Hz; the client shows its world.
void RunFrameLoop(const TCHAR* CommandLine, const TCHAR* Role, bool bShowsWorld)
{
	double ExitAfterSeconds = 0.0;
	if (!ReadExitAfterSeconds(CommandLine, ExitAfterSeconds))
	{
		FPlatformMisc::RequestExitWithStatus(false, ExitCodeBadCommandLine, TEXT("ExitAfterSeconds"));
		return;
	}
	LogVersions(Role);
	const std::unique_ptr<FAudioDeviceManager> AudioDevices = MakeAudioDevices(CommandLine, bShowsWorld);
	// The engine runs the game: the server map on a dedicated server, the menu map on a client.
	FGameEngineLoop GameEngine;
	if (!GameEngine.Init())
	{
		FPlatformMisc::RequestExitWithStatus(false, ExitCodeStartupFailure, TEXT("GameEngine"));
		return;
	}
	std::unique_ptr<FClientViewport> Viewport = bShowsWorld ? FClientViewport::Create(CommandLine) : nullptr;
	if (UGameUserSettings* UserSettings = bShowsWorld && GEngine ? GEngine->GetGameUserSettings() : nullptr)
	{
		// The player's display (unless -ResX= / -ResY= ask for another size), graphics and rendering choices from
		// the last run.
		UserSettings->ApplyResolutionSettings(true);
		UserSettings->ApplyNonResolutionSettings();
	}
	const FString AudioRecordingPath = AudioDevices ? ReadAudioRecordingPath(CommandLine) : FString();
	if (!AudioRecordingPath.IsEmpty())
	{
		AudioDevices->StartRecording();
	}
	FEngineLoop Loop(FramesPerSecond);
	Loop.SetTimeLimit(ExitAfterSeconds);
	const int64 Frames = Loop.Run(
		[&GameEngine, &Viewport](double DeltaSeconds) {
			TickFrame(GameEngine, DeltaSeconds);
			if (Viewport)
			{
				Viewport->Tick();
			}
		},
		[&GameEngine](double Until) { GameEngine.WaitUntil(Until); });
	if (!AudioRecordingPath.IsEmpty())
	{
		WriteAudioRecording(*AudioDevices, AudioRecordingPath);
	}
	Viewport.reset();
	GameEngine.Exit();
	UE_LOG(LogInit, Display, TEXT("%s stopped after %lld frames."), Role, Frames);
}

// One dedicated server per saved folder, for the whole of its run: its pending records are its own to post.
void RunDedicatedServer(const TCHAR* CommandLine)
{
	FSavedFolderLock SavedLock;
	FString Error;
	if (!SavedLock.Acquire(FPaths::ProjectSavedDir(), Error))
	{
		UE_LOG(LogInit, Error, TEXT("%s"), *Error);
		FPlatformMisc::RequestExitWithStatus(false, ExitCodeStartupFailure, TEXT("SavedFolderLock"));
		return;
	}
	RunFrameLoop(CommandLine, TEXT("Dedicated server"), false);
}

// Runs the selected mode; the exit status is whatever it requested (0 unless set).
void RunMode(const TCHAR* CommandLine)
{
	FString Filter;
	if (FParse::Param(CommandLine, TEXT("ListChecks")))
	{
		ListChecks();
	}
	else if (FParse::Value(CommandLine, TEXT("RunChecks="), Filter))
	{
		RunChecks(CommandLine, Filter);
	}
	else if (FParse::Param(CommandLine, TEXT("RunChecks")))
	{
		UE_LOG(LogInit, Error, TEXT("-RunChecks needs a check name or a dotted prefix: -RunChecks=Ostrel.Foundation"));
		FPlatformMisc::RequestExitWithStatus(false, ExitCodeBadCommandLine, TEXT("RunChecks"));
	}
	else if (FParse::Param(CommandLine, TEXT("server")))
	{
		RunDedicatedServer(CommandLine);
	}
	else
	{
		RunFrameLoop(CommandLine, TEXT("Client"), true);
	}
}
} // namespace

int32 GuardedMain(int32 ArgC, const char* const* ArgV)
{
	if (AsksForHelp(ArgC, ArgV))
	{
		PrintHelp(stdout);
		return 0;
	}
	FCommandLine::Set(*FCommandLine::BuildFromArgV(ArgC, ArgV));
	const TCHAR* CommandLine = FCommandLine::Get();
	FExitSignals::Install();
	// The process random source is seeded once per run; generation that must repeat uses its own seeded streams.
	FMath::RandInit(static_cast<int32>(FPlatformTime::Cycles64()));

	// Standard output carries the check list alone, so that tools can read it; the log file still gets everything.
	const bool bQuietConsole = FParse::Param(CommandLine, TEXT("ListChecks"));
	if (bQuietConsole)
	{
		GLog->SetConsoleEnabled(false);
	}
	const std::unique_ptr<FOutputDeviceFile> LogFile = OpenLogFile();
	// After the command line (-SavedDir= decides where the per-user ini copies are) and the log file (so that
	// configuration warnings are kept).
	FConfigCacheIni::InitializeConfigSystem();

	if (LoadPrimaryGameModule())
	{
		RunMode(CommandLine);
	}
	else
	{
		FPlatformMisc::RequestExitWithStatus(false, ExitCodeStartupFailure, TEXT("GuardedMain"));
	}

	FModuleManager::Get().UnloadModulesAtShutdown();
	FConfigCacheIni::ShutdownConfigSystem();
	const uint8 ExitCode = FPlatformMisc::GetRequestedExitCode();
	UE_LOG(LogInit, Log, TEXT("Exiting with status %d."), static_cast<int32>(ExitCode));
	GLog->Flush();
	if (LogFile)
	{
		GLog->RemoveOutputDevice(LogFile.get());
	}
	if (bQuietConsole && ExitCode != 0)
	{
		std::fprintf(stderr, "OstrelGrove failed with status %d; the log in %s tells why.\n", static_cast<int>(ExitCode),
			FPaths::ProjectLogDir().ToUtf8().c_str());
	}
	return ExitCode;
}
