#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "Render/GPUProfileReport.h"

// Times one frame's GPU passes on request (the console command "profilegpu") with OpenGL timer queries: a pair of
// glQueryCounter time stamps around the frame and around each event, so that events may nest (GL_TIME_ELAPSED
// queries cannot). The frame's results are read back once it is drawn and logged through FGPUProfileReport. Every profiler
// of the process is asked at once; the command fails, saying why, when none can time its frames.
class FGPUProfiler
{
public:
	FGPUProfiler();
	~FGPUProfiler();
	FGPUProfiler(const FGPUProfiler&) = delete;
	FGPUProfiler& operator=(const FGPUProfiler&) = delete;

	// With the context current: learns whether it has timer queries (a time stamp counter of more than 0 bits).
	void Initialize();
	bool HasTimerQueries() const { return bTimerQueries; }

	// What "profilegpu" does: the next frame of every profiler that can time its frames is profiled. False (logged
	// as an error) when nothing renders in this process or no context has timer queries.
	static bool RequestProfile();

	// Around a frame and, within it, around each event (with the context current).
	void BeginFrame();
	void EndFrame();
	void BeginEvent(const TCHAR* Name);
	void EndEvent();
	bool IsProfiling() const { return bProfiling; }

private:
	struct FPendingEvent
	{
		FString Name;
		int32 Depth = 0;
		uint32 BeginQuery = 0;
		uint32 EndQuery = 0;
	};

	void ReleaseQueries();

	bool bTimerQueries = false;
	bool bRequested = false;
	bool bProfiling = false;
	// Time stamps at the frame's start and end.
	uint32 FrameQueries[2] = {0, 0};
	TArray<FPendingEvent> Events;
	// Indices into Events of the events begun and not yet ended.
	TArray<int32> OpenEvents;
};

// An event of the profiler for as long as it lives; nothing when no frame is being profiled or the name is null (for
// an event only some draws of a loop make).
class FScopedGPUEvent
{
public:
	FScopedGPUEvent(FGPUProfiler& InProfiler, const TCHAR* Name) : Profiler(Name && InProfiler.IsProfiling() ? &InProfiler : nullptr)
	{
		if (Profiler)
		{
			Profiler->BeginEvent(Name);
		}
	}
	~FScopedGPUEvent()
	{
		if (Profiler)
		{
			Profiler->EndEvent();
		}
	}
	FScopedGPUEvent(const FScopedGPUEvent&) = delete;
	FScopedGPUEvent& operator=(const FScopedGPUEvent&) = delete;

private:
	FGPUProfiler* Profiler;
};
