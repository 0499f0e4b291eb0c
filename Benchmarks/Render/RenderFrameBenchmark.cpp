#include "Core/ConfigCacheIni.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/World/World.h"
#include "Render/ViewportRenderer.h"
#include "Support/RenderTestRooms.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

namespace
{
double ThreadCpuSeconds()
{
	timespec Now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
	return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// 81 rooms (9 x 9) seen from a doorway of the corner room, down the rows of doorways: the view of Level 0 the
// frame budget is set for.
void BM_RenderFrame1080pOf81Rooms(benchmark::State& State)
{
	const std::filesystem::path Root(OSTREL_PROJECT_DIR);
	FAssetLoader::SetContentDirOverride(FString((Root / "Content").string().c_str()));
	std::unique_ptr<FViewportRenderer> Renderer = FViewportRenderer::CreateHeadless(FIntPoint(1920, 1080));
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	FRenderTestRooms Rooms;
	if (!Renderer || !World || !Rooms.Build(World, 9))
	{
		State.SkipWithError("no headless renderer or no room content");
		return;
	}
	FSceneView View;
	View.Location = FRenderTestRooms::RoomCenter(0, 0) + FVector(-300.0, -300.0, 170.0);
	View.Rotation = FRotator(0.0, 30.0, 0.0);
	// The first frame compiles the shaders' machine code; it is not a frame of play.
	FRenderStats Stats = Renderer->RenderFrame(World, View);
	// What this thread spends on a frame (gathering, batching, handing draws over), which no rasteriser thread can
	// take off it: with the machine busy, it is what the frame cannot go below.
	const double ThreadSecondsBefore = ThreadCpuSeconds();
	for (auto _ : State)
	{
		// Each frame waits for the one before: its exposure is read back from the scene it drew.
		Stats = Renderer->RenderFrame(World, View);
	}
	State.counters["MainThreadCpuMs"] =
		benchmark::Counter((ThreadCpuSeconds() - ThreadSecondsBefore) * 1000.0, benchmark::Counter::kAvgIterations);
	State.counters["DrawCalls"] = Stats.DrawCalls;
	State.counters["Triangles"] = static_cast<double>(Stats.Triangles);
	State.counters["DrawnBoxes"] = Stats.DrawnBoxes;
	State.counters["VisibleLights"] = Stats.VisibleLights;
	State.counters["MeshComponents"] = Rooms.MeshComponents;
	World->DestroyWorld(false);
}
// The CPU column counts every thread of the process: the software rasteriser draws on threads of its own, and on a
// loaded machine that time is steadier than the time on the clock.
BENCHMARK(BM_RenderFrame1080pOf81Rooms)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
} // namespace

int main(int ArgC, char** ArgV)
{
	FConfigCacheIni::InitializeConfigSystem();
	benchmark::Initialize(&ArgC, ArgV);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	FConfigCacheIni::ShutdownConfigSystem();
	return 0;
}
