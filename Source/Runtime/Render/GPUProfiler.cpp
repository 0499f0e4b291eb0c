/*
 * Records time stamps around the passes of one requested frame and logs the durations.
 * RequestProfile arms the live profilers, BeginFrame turns the request into a running profile, and
 * BeginEvent and EndEvent add nested pairs of queries. EndFrame then reads all results, frees the
 * queries and logs the report. Initialize has to come before a request, since a profiler not known
 * to have timer queries is not armed.
 */
#include "Render/GPUProfiler.h"

#include "Core/ConsoleManager.h"
#include "Render/RenderLog.h"

#include <epoxy/gl.h>

namespace
{
// A local static is built on first use, so the list exists for any profiler, however early it is
// constructed.
TArray<FGPUProfiler*>& LiveProfilers()
{
	static TArray<FGPUProfiler*> Profilers;
	return Profilers;
}

FAutoConsoleCommand ProfileGPUCommand(TEXT("profilegpu"),
	TEXT("Times the GPU passes of the next rendered frame and logs them (see r.ProfileGPU.Root and r.ProfileGPU.ThresholdPercent)."),
	FConsoleCommandWithWorldArgsAndResultDelegate::CreateLambda([](const TArray<FString>&, UWorld*) { return FGPUProfiler::RequestProfile(); }));

// Milliseconds between two time stamp queries (waiting for their results).
double ReadSpan(GLuint BeginQuery, GLuint EndQuery)
{
	GLuint64 Begin = 0;
	GLuint64 End = 0;
	glGetQueryObjectui64v(BeginQuery, GL_QUERY_RESULT, &Begin);
	glGetQueryObjectui64v(EndQuery, GL_QUERY_RESULT, &End);
	// Time stamps are unsigned nanoseconds: 2,500,000 apart gives 2.5 ms. An end before the
	// beginning gives 0 instead of wrapping to a huge span.
	return End > Begin ? static_cast<double>(End - Begin) / 1.0e6 : 0.0;
}
} // namespace

FGPUProfiler::FGPUProfiler()
{
	LiveProfilers().Add(this);
}

FGPUProfiler::~FGPUProfiler()
{
	LiveProfilers().Remove(this);
	// Only a frame left half profiled holds queries; the context is current while the renderer goes.
	ReleaseQueries();
}

void FGPUProfiler::Initialize()
{
	GLint Bits = 0;
	glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &Bits);
	bTimerQueries = Bits > 0;
}

bool FGPUProfiler::RequestProfile()
{
	const TArray<FGPUProfiler*>& Profilers = LiveProfilers();
	if (Profilers.IsEmpty())
	{
		UE_LOG(LogRender, Error, TEXT("profilegpu: nothing is rendered in this process, so there is no GPU frame to profile."));
		return false;
	}
	int32 Armed = 0;
	for (FGPUProfiler* Profiler : Profilers)
	{
		Profiler->bRequested = Profiler->bTimerQueries;
		Armed += Profiler->bTimerQueries ? 1 : 0;
	}
	if (Armed == 0)
	{
		UE_LOG(LogRender, Error,
			TEXT("profilegpu: the OpenGL context has no timer queries (its time stamp counter has 0 bits), so GPU passes cannot be timed."));
		return false;
	}
	const IConsoleVariable* ShowUI = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ProfileGPU.ShowUI"));
	if (ShowUI && ShowUI->GetInt() != 0)
	{
		UE_LOG(LogRender, Display, TEXT("profilegpu: there is no profile viewer here; the profile goes to the log."));
	}
	UE_LOG(LogRender, Display, TEXT("profilegpu: the GPU passes of the next frame will be timed."));
	return true;
}

void FGPUProfiler::BeginFrame()
{
	if (!bRequested)
	{
		return;
	}
	// Cleared at once, so one request profiles one frame.
	bRequested = false;
	bProfiling = true;
	glGenQueries(2, FrameQueries);
	glQueryCounter(FrameQueries[0], GL_TIMESTAMP);
}

void FGPUProfiler::BeginEvent(const TCHAR* Name)
{
	FPendingEvent Event;
	Event.Name = Name;
	// The number of events still open is the depth: 0 for a pass, 1 for an event inside it.
	Event.Depth = OpenEvents.Num();
	glGenQueries(1, &Event.BeginQuery);
	glGenQueries(1, &Event.EndQuery);
	glQueryCounter(Event.BeginQuery, GL_TIMESTAMP);
	// Indices are kept, not pointers, because Events may move its elements as it grows.
	OpenEvents.Add(Events.Add(Event));
}

void FGPUProfiler::EndEvent()
{
	if (OpenEvents.IsEmpty())
	{
		return;
	}
	glQueryCounter(Events[OpenEvents.Last()].EndQuery, GL_TIMESTAMP);
	OpenEvents.RemoveAt(OpenEvents.Num() - 1);
}

void FGPUProfiler::EndFrame()
{
	if (!bProfiling)
	{
		return;
	}
	// Events left open are closed first, so each end query has been issued by the time its result
	// is read. Without that ReadSpan would ask for a result that does not exist.
	while (!OpenEvents.IsEmpty())
	{
		EndEvent();
	}
	glQueryCounter(FrameQueries[1], GL_TIMESTAMP);
	// A profile is asked for rarely, so waiting here for the GPU to finish the frame is fine.
	const double FrameMilliseconds = ReadSpan(FrameQueries[0], FrameQueries[1]);
	TArray<FGPUProfileEvent> Timed;
	for (const FPendingEvent& Event : Events)
	{
		Timed.Add({Event.Name, Event.Depth, ReadSpan(Event.BeginQuery, Event.EndQuery)});
	}
	ReleaseQueries();
	// From here new FScopedGPUEvent objects do nothing until another request is taken up.
	bProfiling = false;
	for (const FString& Line : FGPUProfileReport::Format(Timed, FrameMilliseconds, FGPUProfileReport::ReadSettings()))
	{
		UE_LOG(LogRender, Display, TEXT("%s"), *Line);
	}
}

void FGPUProfiler::ReleaseQueries()
{
	for (const FPendingEvent& Event : Events)
	{
		const GLuint Queries[2] = {Event.BeginQuery, Event.EndQuery};
		glDeleteQueries(2, Queries);
	}
	Events.Empty();
	OpenEvents.Empty();
	// The first name doubles as the sign that frame queries exist, so a second call finds nothing
	// to delete.
	if (FrameQueries[0])
	{
		glDeleteQueries(2, FrameQueries);
		FrameQueries[0] = FrameQueries[1] = 0;
	}
}
