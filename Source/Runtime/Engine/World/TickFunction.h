#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/EngineTypes.h"

#include <limits>

class UObject;
class ULevel;
class FTickTaskManager;
struct FTickFunction;

// A tick function that must run before another one this frame; ignored once its object is gone.
struct FTickPrerequisite
{
	FWeakObjectPtr PrerequisiteObject;
	FTickFunction* PrerequisiteTickFunction = nullptr;

	FTickFunction* Get() const { return PrerequisiteObject.IsValid() ? PrerequisiteTickFunction : nullptr; }
	bool operator==(const FTickPrerequisite& Other) const
	{
		return PrerequisiteObject == Other.PrerequisiteObject && PrerequisiteTickFunction == Other.PrerequisiteTickFunction;
	}
};

// Something a world runs once per frame (or every TickInterval seconds of game time) in a tick group. It runs only
// while registered with a world (through a level) and enabled.
struct FTickFunction
{
public:
	ETickingGroup TickGroup = TG_PrePhysics;
	// Accepted for the engine's interface; a tick function always finishes within its own group here.
	ETickingGroup EndTickGroup = TG_PrePhysics;
	// Runs while the game is paused (with the frame's delta time).
	bool bTickEvenWhenPaused = false;
	// Without it the function is never registered: the owner says once, in its constructor, that it never ticks.
	bool bCanEverTick = false;
	// Enabled when first registered (see AActor::RegisterActorTickFunctions).
	bool bStartWithTickEnabled = true;
	bool bAllowTickOnDedicatedServer = true;
	bool bHighPriority = false;
	bool bRunOnAnyThread = false;
	// Seconds of game time between two runs; 0 runs every frame. The delta time a run receives is then the game
	// time since its previous run.
	float TickInterval = 0.0f;

	FTickFunction() = default;
	// A tick function moves with its owner's memory only before it is registered.
	FTickFunction(const FTickFunction& Other);
	FTickFunction& operator=(const FTickFunction& Other);
	virtual ~FTickFunction();

	// Registers with the level's world. Unless SetTickFunctionEnable was called before, the function starts enabled
	// as bStartWithTickEnabled says. Nothing happens for a function that can never tick.
	void RegisterTickFunction(ULevel* Level);
	void UnRegisterTickFunction();
	bool IsTickFunctionRegistered() const { return Manager != nullptr; }

	void SetTickFunctionEnable(bool bInEnabled);
	bool IsTickFunctionEnabled() const { return bEnabled; }

	// This function then runs after TargetTickFunction in the same frame, in its group or a later one.
	void AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
	void RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
	const TArray<FTickPrerequisite>& GetPrerequisites() const { return Prerequisites; }

	// Changes the interval; the next run is due the new interval after the previous one.
	void UpdateTickIntervalAndCoolDown(float NewTickInterval);
	// Game time of the last run; negative before the first.
	double GetLastTickGameTimeSeconds() const { return LastTickGameTimeSeconds; }

	virtual void ExecuteTick(float DeltaTime, ELevelTick TickType) = 0;
	virtual FString DiagnosticMessage() const = 0;

private:
	friend class FTickTaskManager;

	FTickTaskManager* Manager = nullptr;
	TArray<FTickPrerequisite> Prerequisites;
	bool bEnabled = true;
	// Whether SetTickFunctionEnable decided; registration otherwise applies bStartWithTickEnabled.
	bool bEnableExplicitlySet = false;
	double LastTickGameTimeSeconds = -1.0;
	// Game time at which an interval function is next due.
	double NextDueGameTime = -std::numeric_limits<double>::infinity();

	// The manager's frame bookkeeping.
	uint64 CandidateFrame = 0;
	uint64 VisitedFrame = 0;
	bool bVisiting = false;
	ETickingGroup ActualGroup = TG_PrePhysics;
	int32 QueueIndex = INDEX_NONE;
};
