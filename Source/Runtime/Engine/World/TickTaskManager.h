#pragma once

#include "Core/Array.h"
#include "Core/Set.h"
#include "Engine/GameFramework/EngineTypes.h"

struct FTickFunction;

// The tick functions registered with one world, and the running of one frame of them.
//
// A frame: StartFrame picks the functions that run this frame (enabled, due, allowed while paused or on a dedicated
// server), moves each to the latest group among its own and its prerequisites', and orders each group so that
// prerequisites come first and the rest keep their registration order. RunTickGroup then runs one group. A
// function registered during a frame first runs in the next one; one unregistered or disabled during a frame does not
// run in it any more.
class FTickTaskManager
{
public:
	FTickTaskManager() = default;
	~FTickTaskManager();
	FTickTaskManager(const FTickTaskManager&) = delete;
	FTickTaskManager& operator=(const FTickTaskManager&) = delete;

	void AddTickFunction(FTickFunction* TickFunction);
	void RemoveTickFunction(FTickFunction* TickFunction);
	int32 GetNumRegistered() const { return Registered.Num(); }

	struct FFrameSettings
	{
		float DeltaSeconds = 0.0f;
		ELevelTick TickType = LEVELTICK_All;
		bool bPaused = false;
		bool bDedicatedServer = false;
		// The world's game time once this frame's delta is added.
		double GameTimeSeconds = 0.0;
	};

	void StartFrame(const FFrameSettings& Settings);
	void RunTickGroup(ETickingGroup Group);
	void EndFrame();
	bool IsInFrame() const { return bInFrame; }

private:
	bool ShouldRunThisFrame(const FTickFunction& TickFunction) const;
	void Queue(FTickFunction* TickFunction);
	void Execute(FTickFunction& TickFunction);

	TSet<FTickFunction*> Registered;
	TArray<FTickFunction*> Groups[TG_MAX];
	FFrameSettings Frame;
	uint64 FrameNumber = 0;
	bool bInFrame = false;
};
