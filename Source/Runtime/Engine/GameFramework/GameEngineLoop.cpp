/*
 * Takes the global engine object through one process run: it is made, started, ticked frame by
 * frame and taken down. bInitialized records that this loop made GEngine, and it gates the
 * engine's tick, the wait on the net driver and Exit. Init can report failure after the engine
 * exists, so Exit, which the destructor also calls, undoes the start whichever way Init ended.
 */
#include "Engine/GameFramework/GameEngineLoop.h"

#include "Core/CommandLine.h"
#include "Core/CoreGlobals.h"
#include "Core/Logging.h"
#include "Core/Parse.h"
#include "Core/PlatformProcess.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/Ticker.h"
#include "Engine/World/World.h"

FGameEngineLoop::~FGameEngineLoop()
{
	Exit();
}

bool FGameEngineLoop::Init(bool bStartGame)
{
	if (bInitialized)
	{
		return true;
	}
	if (GEngine)
	{
		UE_LOG(LogInit, Error, TEXT("The engine cannot start twice in one process."));
		return false;
	}
	UGameEngine* Engine = NewObject<UGameEngine>(GetTransientPackage(), UGameEngine::StaticClass());
	if (!Engine)
	{
		UE_LOG(LogInit, Error, TEXT("The game engine could not be made."));
		return false;
	}
	// Keeps the engine from being garbage collected until Exit takes it off the root again.
	Engine->AddToRoot();
	GEngine = Engine;
	// Set before the steps that can still fail, so that Exit cleans up after a false return from
	// below.
	bInitialized = true;
	Engine->Init();
	if (!bStartGame)
	{
		return Engine->GameInstance != nullptr;
	}
	Engine->Start();

	UWorld* World = Engine->GameInstance ? Engine->GameInstance->GetWorld() : nullptr;
	// Start returns nothing, so success is read from the world: it must exist and have begun play.
	if (!World || !World->HasBegunPlay())
	{
		UE_LOG(LogInit, Error, TEXT("The start map did not load; the engine stops."));
		return false;
	}
	return IsRunningDedicatedServer() ? Listen(*Engine, World) : JoinCommandLineURL(*Engine);
}

bool FGameEngineLoop::Listen(UGameEngine& Engine, UWorld* World)
{
	FString Error;
	if (!Engine.ListenForClients(World, World->URL, Error))
	{
		UE_LOG(LogInit, Error, TEXT("The server cannot take players: %s"), *Error);
		return false;
	}
	return true;
}

bool FGameEngineLoop::JoinCommandLineURL(UGameEngine& Engine)
{
	// As in the engine, a first command-line word that is not a switch is the address to join.
	const TCHAR* Stream = FCommandLine::Get();
	const FString FirstWord = FParse::Token(Stream);
	FWorldContext* Context = Engine.GameInstance ? Engine.GameInstance->GetWorldContext() : nullptr;
	// Having no address is a success: with "-log" as the first word, or an empty command line, the
	// client stays on its default map.
	if (FirstWord.IsEmpty() || FirstWord.StartsWith(TEXT("-")) || !Context)
	{
		return true;
	}
	FString Error;
	if (Engine.Browse(*Context, FURL(*FirstWord), Error) != EBrowseReturnVal::Success)
	{
		UE_LOG(LogInit, Error, TEXT("Could not join %s: %s"), *FURL(*FirstWord).ToStringForLog(), *Error);
		return false;
	}
	return true;
}

void FGameEngineLoop::Tick(double DeltaSeconds)
{
	const float Delta = static_cast<float>(DeltaSeconds);
	FTSTicker::GetCoreTicker().Tick(Delta);
	if (GEngine && bInitialized)
	{
		GEngine->Tick(Delta, false);
	}
	++GFrameCounter;
}

void FGameEngineLoop::WaitUntil(double Until)
{
	const UGameEngine* Engine = Cast<UGameEngine>(GEngine);
	UWorld* World = bInitialized && Engine && Engine->GameInstance ? Engine->GameInstance->GetWorld() : nullptr;
	UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
	if (Driver && Driver->IsServer())
	{
		Driver->ReceiveUntil(Until);
		return;
	}
	const double Remaining = Until - FPlatformTime::Seconds();
	if (Remaining > 0.0)
	{
		FPlatformProcess::Sleep(static_cast<float>(Remaining));
	}
}

void FGameEngineLoop::Exit()
{
	if (!bInitialized)
	{
		return;
	}
	// Cleared first, so a second call, such as the destructor's after an explicit Exit, returns at
	// once.
	bInitialized = false;
	if (UEngine* Engine = GEngine)
	{
		Engine->PreExit();
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		GEngine = nullptr;
	}
	// Comes after the engine is unrooted and GEngine is cleared, so this pass can free the engine.
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
}
