#include "Render/GPUProfiler.h"

#include "Core/ConsoleManager.h"
#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Runtime/Render/RenderTestFixture.h"

namespace
{
bool RunProfileGPU(FLogCapture& Log)
{
	return IConsoleManager::Get().ProcessUserConsoleInput(TEXT("profilegpu"), Log, nullptr);
}
} // namespace

// Without a renderer, or with none whose context can time GPU work, the command fails and says why.
TEST(GPUProfiler, ProfileGPUFailsWhereNothingCanBeTimed)
{
	{
		FLogCapture Log;
		EXPECT_FALSE(RunProfileGPU(Log));
		EXPECT_TRUE(Log.Contains(TEXT("profilegpu: nothing is rendered in this process"), ELogVerbosity::Error));
	}
	// A profiler whose context was never asked has no timer queries.
	const FGPUProfiler Untimed;
	EXPECT_FALSE(Untimed.HasTimerQueries());
	FLogCapture Log;
	EXPECT_FALSE(RunProfileGPU(Log));
	EXPECT_TRUE(Log.Contains(TEXT("profilegpu: the OpenGL context has no timer queries"), ELogVerbosity::Error));
}

// The next frame after the command is timed pass by pass, and only that one; the water capture's root keeps the
// water's draws alone.
TEST_F(FRenderWorldTest, ProfileGPUTimesTheNextFramesPassesUnderItsRoot)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	UStaticMeshComponent* Water = AddWorldComponent<UStaticMeshComponent>(World, FRenderTestRooms::RoomCenter(0, 0) + FVector(0.0, 0.0, 40.0));
	Water->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane")));
	Water->SetRelativeScale3D(FVector(9.5, 9.5, 1.0));
	Water->SetMaterial(0, LoadObject<UMaterial>(nullptr, TEXT("/Game/Materials/Level37/M_Poolrooms_ClearWater.M_Poolrooms_ClearWater")));
	const FSceneView View = MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-400.0, 0.0, 170.0), 0.0, -35.0);
	const FScopedRenderSetting ShowUI(TEXT("r.ProfileGPU.ShowUI"), TEXT("0"));
	const FScopedRenderSetting Threshold(TEXT("r.ProfileGPU.ThresholdPercent"), TEXT("0"));

	const auto ProfileFrame = [&](const TCHAR* Root)
	{
		const FScopedRenderSetting RootSetting(TEXT("r.ProfileGPU.Root"), Root);
		FLogCapture Log;
		EXPECT_TRUE(RunProfileGPU(Log)) << "this machine's OpenGL context should have timer queries";
		Capture(View);
		TArray<FString> Lines;
		for (const FCapturedLogLine& Line : Log.GetLines())
		{
			if (Line.Message.StartsWith(TEXT("GPU profile of one frame")) || Line.Message.Contains(TEXT(" ms  ")))
			{
				Lines.Add(Line.Message);
			}
		}
		return Lines;
	};
	const TArray<FString> Water1 = ProfileFrame(TEXT("*SLW*"));
	ASSERT_EQ(Water1.Num(), 2) << "the header and the water's draws";
	EXPECT_TRUE(Water1[1].EndsWith(TEXT("SLW_SingleLayerWater"))) << Water1[1].ToUtf8();

	const TArray<FString> Everything = ProfileFrame(TEXT("*"));
	const auto Has = [&Everything](const TCHAR* Name)
	{ return Everything.ContainsByPredicate([Name](const FString& Line) { return Line.Contains(Name); }); };
	EXPECT_TRUE(Has(TEXT("BasePass")));
	EXPECT_TRUE(Has(TEXT("Translucency")));
	EXPECT_TRUE(Has(TEXT(" ms    SLW_SingleLayerWater"))) << "inside the translucency";

	// Only the one frame.
	FLogCapture Later;
	Capture(View);
	EXPECT_FALSE(Later.Contains(TEXT("GPU profile of one frame")));
}
