#pragma once

#include "Core/CoreTypes.h"

class UGameEngine;
class UWorld;

// The engine's side of the executable's frame loop. Init makes GEngine (a UGameEngine) from the configuration and
// starts the game: a "-server" process runs the server map (UGameMapsSettings::ServerDefaultMap) as a dedicated
// server world with its game mode; a client loads the default map with its local player. Tick runs one frame: the
// core ticker, then the engine (travel, the worlds, the game instance's timers). Exit ends play everywhere, shuts
// the game down and frees what the game made.
class FGameEngineLoop
{
public:
	FGameEngineLoop() = default;
	~FGameEngineLoop();
	FGameEngineLoop(const FGameEngineLoop&) = delete;
	FGameEngineLoop& operator=(const FGameEngineLoop&) = delete;

	// False (logged) when the engine or the start map cannot be made; Exit is still safe to call. Without
	// bStartGame the engine and its game instance exist (with an empty world) but no map is loaded: for processes
	// that only run checks, which make worlds of their own.
	bool Init(bool bStartGame = true);
	void Tick(double DeltaSeconds);
	// Between frames, until the platform clock reaches Until: a listening server keeps reading its socket, so a
	// flood of handshakes cannot fill it while the frame sleeps; anything else sleeps.
	void WaitUntil(double Until);
	void Exit();
	bool IsInitialized() const { return bInitialized; }

private:
	// A dedicated server listens for players; a client started with an address joins it.
	static bool Listen(UGameEngine& Engine, UWorld* World);
	static bool JoinCommandLineURL(UGameEngine& Engine);

	bool bInitialized = false;
};
