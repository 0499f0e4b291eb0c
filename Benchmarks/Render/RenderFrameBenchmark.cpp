#include "Core/ConfigCacheIni.h"
#include "Core/ConsoleManager.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/World/World.h"
#include "Render/ViewportRenderer.h"
#include "Support/RenderTestRooms.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

namespace
{
double ThreadCpuSeconds()
{
	timespec Now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
	return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// One way of drawing the frame: the console values it sets, the camera's film grain and whether the camera turns
// from frame to frame (as motion blur needs).
struct FFrameSetup
{
	const char* Name;
	std::vector<std::pair<const TCHAR*, const TCHAR*>> Settings;
	float FilmGrain = 0.0f;
	bool bTurning = false;
	// Whether every room light casts shadows (the renderer shadows the nearest the shadow quality allows).
	bool bShadowedLights = false;
};

// Every image effect off, for the features' rows to be measured against.
const std::vector<std::pair<const TCHAR*, const TCHAR*>> NoEffects = {{TEXT("sg.PostProcessQuality"), TEXT("0")},
	{TEXT("r.AntiAliasingMethod"), TEXT("0")}, {TEXT("r.MotionBlurQuality"), TEXT("0")}};

// Sets console values for a run and puts the old ones back after.
class FScopedSettings
{
public:
	explicit FScopedSettings(const std::vector<std::pair<const TCHAR*, const TCHAR*>>& Settings)
	{
		for (const auto& [Name, Value] : Settings)
		{
			if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
			{
				Previous.emplace_back(Variable, Variable->GetString());
				Variable->Set(Value);
			}
		}
	}
	~FScopedSettings()
	{
		for (auto It = Previous.rbegin(); It != Previous.rend(); ++It)
		{
			It->first->Set(*It->second);
		}
	}

private:
	std::vector<std::pair<IConsoleVariable*, FString>> Previous;
};

// 81 rooms (9 x 9) seen from a doorway of the corner room, down the rows of doorways: the view of Level 0 the
// frame budget is set for.
void RenderFrameOf81Rooms(benchmark::State& State, const FFrameSetup& Setup)
{
	const std::filesystem::path Root(OSTREL_PROJECT_DIR);
	FAssetLoader::SetContentDirOverride(FString((Root / "Content").string().c_str()));
	const FScopedSettings Settings(Setup.Settings);
	std::unique_ptr<FViewportRenderer> Renderer = FViewportRenderer::CreateHeadless(FIntPoint(1920, 1080));
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	FRenderTestRooms Rooms;
	if (!Renderer || !World || !Rooms.Build(World, 9))
	{
		State.SkipWithError("no headless renderer or no room content");
		return;
	}
	for (URectLightComponent* Light : Rooms.Lights)
	{
		Light->SetCastShadows(Setup.bShadowedLights);
	}
	FSceneView View;
	View.Location = FRenderTestRooms::RoomCenter(0, 0) + FVector(-300.0, -300.0, 170.0);
	View.Rotation = FRotator(0.0, 30.0, 0.0);
	View.TimeSeconds = 1.0f;
	if (Setup.FilmGrain > 0.0f)
	{
		View.CameraPostProcess.bOverride_FilmGrainIntensity = true;
		View.CameraPostProcess.FilmGrainIntensity = Setup.FilmGrain;
		View.CameraPostProcessWeight = 1.0f;
	}
	// The first frame compiles the shaders' machine code; it is not a frame of play.
	FRenderStats Stats = Renderer->RenderFrame(World, View);
	// What this thread spends on a frame (gathering, batching, handing draws over), which no rasteriser thread can
	// take off it: with the machine busy, it is what the frame cannot go below.
	const double ThreadSecondsBefore = ThreadCpuSeconds();
	int32 Frame = 0;
	for (auto _ : State)
	{
		if (Setup.bTurning)
		{
			// Two degrees a frame at 60 frames a second, back and forth.
			View.TimeSeconds += 1.0f / 60.0f;
			View.Rotation.Yaw = 30.0 + ((++Frame & 1) ? 2.0 : 0.0);
		}
		// Each frame waits for the one before: its exposure is read back from the scene it drew.
		Stats = Renderer->RenderFrame(World, View);
	}
	State.counters["MainThreadCpuMs"] =
		benchmark::Counter((ThreadCpuSeconds() - ThreadSecondsBefore) * 1000.0, benchmark::Counter::kAvgIterations);
	State.counters["DrawCalls"] = Stats.DrawCalls;
	State.counters["PostPasses"] = Stats.PostProcessPasses;
	State.counters["Triangles"] = static_cast<double>(Stats.Triangles);
	State.counters["DrawnBoxes"] = Stats.DrawnBoxes;
	State.counters["VisibleLights"] = Stats.VisibleLights;
	State.counters["ShadowedLights"] = Stats.ShadowedLights;
	State.counters["MeshComponents"] = Rooms.MeshComponents;
	World->DestroyWorld(false);
}

// A new player's settings: the Balanced preset of the first run (every group at 1, 83 % render scale, edge smoothing
// at 1, motion blur off), with the calm film grain the survivor's camera carries.
const std::vector<std::pair<const TCHAR*, const TCHAR*>> NewPlayerSettings = {{TEXT("sg.PostProcessQuality"), TEXT("1")},
	{TEXT("sg.AntiAliasingQuality"), TEXT("1")}, {TEXT("sg.ShadowQuality"), TEXT("1")}, {TEXT("sg.EffectsQuality"), TEXT("1")},
	{TEXT("r.AntiAliasingMethod"), TEXT("4")}, {TEXT("r.MotionBlurQuality"), TEXT("0")}, {TEXT("r.ScreenPercentage"), TEXT("83.333")}};

std::vector<std::pair<const TCHAR*, const TCHAR*>> With(std::vector<std::pair<const TCHAR*, const TCHAR*>> Settings,
	const std::vector<std::pair<const TCHAR*, const TCHAR*>>& Changes)
{
	for (const auto& Change : Changes)
	{
		bool bFound = false;
		for (auto& Setting : Settings)
		{
			if (FCString::Strcmp(Setting.first, Change.first) == 0)
			{
				Setting.second = Change.second;
				bFound = true;
			}
		}
		if (!bFound)
		{
			Settings.push_back(Change);
		}
	}
	return Settings;
}

// Each feature alone over the frame without image effects (each row's cost is its time less the "NoEffects" row's,
// or "NoEffectsTurning" for the motion blur), and the new player's frame without its effects.
const FFrameSetup FeatureSetups[] = {
	{"NoEffects", NoEffects},
	{"BloomHigh", With(NoEffects, {{TEXT("sg.PostProcessQuality"), TEXT("2")}})},
	{"BloomUltra", With(NoEffects, {{TEXT("sg.PostProcessQuality"), TEXT("3")}})},
	{"FilmGrain", NoEffects, 0.7f},
	{"FxaaBalanced", With(NoEffects, {{TEXT("r.AntiAliasingMethod"), TEXT("1")}, {TEXT("sg.AntiAliasingQuality"), TEXT("1")}})},
	{"FxaaUltra", With(NoEffects, {{TEXT("r.AntiAliasingMethod"), TEXT("1")}, {TEXT("sg.AntiAliasingQuality"), TEXT("3")}})},
	{"NoEffectsTurning", NoEffects, 0.0f, true},
	{"MotionBlurTurning", With(NoEffects, {{TEXT("r.MotionBlurQuality"), TEXT("3")}}), 0.0f, true},
	{"ShadowedLightsQuality2", With(NoEffects, {{TEXT("sg.ShadowQuality"), TEXT("2")}}), 0.0f, false, true},
	{"ShadowedLightsQuality3", With(NoEffects, {{TEXT("sg.ShadowQuality"), TEXT("3")}}), 0.0f, false, true},
	{"ShadowedLightsQuality4", With(NoEffects, {{TEXT("sg.ShadowQuality"), TEXT("4")}}), 0.0f, false, true},
	{"NewPlayerWithoutEffects", With(NewPlayerSettings, NoEffects), 0.0f, false, true},
	// Every quality group at the engine's own default, 3 (as the game's Ultra).
	{"EngineDefaults", {}},
};

// The frame the budget is set for: a new player's, whose level hands its shadows to room lights (Balanced draws no
// shadow cube for them).
void BM_RenderFrame1080pOf81Rooms(benchmark::State& State)
{
	RenderFrameOf81Rooms(State, {"NewPlayerDefaults", NewPlayerSettings, 0.7f, false, true});
}
// The CPU column counts every thread of the process: the software rasteriser draws on threads of its own, and on a
// loaded machine that time is steadier than the time on the clock.
BENCHMARK(BM_RenderFrame1080pOf81Rooms)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
} // namespace

int main(int ArgC, char** ArgV)
{
	FConfigCacheIni::InitializeConfigSystem();
	for (const FFrameSetup& Setup : FeatureSetups)
	{
		benchmark::RegisterBenchmark((std::string("BM_RenderFeature1080pOf81Rooms/") + Setup.Name).c_str(),
			[&Setup](benchmark::State& State) { RenderFrameOf81Rooms(State, Setup); })
			->Unit(benchmark::kMillisecond)
			->UseRealTime()
			->MeasureProcessCPUTime();
	}
	benchmark::Initialize(&ArgC, ArgV);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	FConfigCacheIni::ShutdownConfigSystem();
	return 0;
}
