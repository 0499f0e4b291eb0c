// Players see each other: two players on the official server stand a few metres apart in Level 0, and a headless
// picture from each client shows the other's survivor where its pawn stands, while neither sees its own
// third-person body.

#include "Core/Math/MathUtility.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Render/ViewportRenderer.h"
#include "Support/ScreenshotCapture.h"

namespace
{
constexpr int32 Width = 480;
constexpr int32 Height = 270;
constexpr double Apart = 300.0;

class OstrelSurvivorSightTest : public FOstrelGameModeJoinTest
{
protected:
	static void SetUpTestSuite() { Renderer = FViewportRenderer::CreateHeadless(FIntPoint(Width, Height)); }
	static void TearDownTestSuite() { Renderer.reset(); }

	void SetUp() override
	{
		ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
		FOstrelGameModeJoinTest::SetUp();
	}
	void TearDown() override
	{
		FScreenshotRequest::Reset();
		FOstrelGameModeJoinTest::TearDown();
	}

	// A direction from the first pawn along which the second can stand Apart away with nothing between their eyes.
	bool FindClearLine(const AOstrelPlayer& From, FVector& OutDirection) const
	{
		for (const FVector& Direction : {FVector(1.0, 0.0, 0.0), FVector(0.0, 1.0, 0.0), FVector(-1.0, 0.0, 0.0), FVector(0.0, -1.0, 0.0)})
		{
			const FVector Eye = From.GetActorLocation() + FVector(0.0, 0.0, 60.0);
			FHitResult Hit;
			FCollisionQueryParams Params;
			Params.AddIgnoredActor(&From);
			if (!World->LineTraceSingleByChannel(Hit, Eye, Eye + Direction * (Apart + 60.0), ECC_Visibility, Params))
			{
				OutDirection = Direction;
				return true;
			}
		}
		return false;
	}

	// The client's picture through its pawn's camera, turned to look at Target's chest.
	static TArray<FColor> LookAt(APlayerController& Viewer, const AActor& Target, double Pitch = 0.0)
	{
		const AOstrelPlayer* Own = Cast<AOstrelPlayer>(Viewer.GetPawn());
		FSceneView View;
		View.Location = Own->CameraComponent->GetComponentLocation();
		FRotator Facing = (Target.GetActorLocation() + FVector(0.0, 0.0, 40.0) - View.Location).Rotation();
		Facing.Pitch = Pitch == 0.0 ? Facing.Pitch : Pitch;
		View.Rotation = Facing;
		View.FOVDegrees = 90.0f;
		View.Size = FIntPoint(Width, Height);
		View.ViewActor = Viewer.GetViewTarget();
		return CaptureFrame(*Renderer, Viewer.GetWorld(), View);
	}

	static double Difference(const FRegionColor& A, const FRegionColor& B)
	{
		return FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B);
	}

	static std::unique_ptr<FViewportRenderer> Renderer;
};

std::unique_ptr<FViewportRenderer> OstrelSurvivorSightTest::Renderer;

TEST_F(OstrelSurvivorSightTest, EachClientSeesTheOthersSurvivorButNotItsOwnBody)
{
	APlayerController* Viewers[2] = {JoinAndRelease(0, true), nullptr};
	ASSERT_NE(Viewers[0], nullptr);
	AnswerJoinsAs(2, TEXT("acct-2"), TEXT("Bo"));
	Viewers[1] = JoinAndRelease(1, true);
	ASSERT_NE(Viewers[1], nullptr);
	AOstrelPlayer* ServerPawns[2] = {Cast<AOstrelPlayer>(ServerController(0)->GetPawn()), Cast<AOstrelPlayer>(ServerController(1)->GetPawn())};
	ASSERT_TRUE(ServerPawns[0] && ServerPawns[1]);
	ASSERT_TRUE(RunUntil([&Viewers] {
		return Cast<AOstrelPlayer>(Viewers[0]->GetPawn())->CanAcceptGameplayInput() && Cast<AOstrelPlayer>(Viewers[1]->GetPawn())->CanAcceptGameplayInput();
	}, 10.0)) << "both arrivals complete";

	// The second survivor stands a few metres from the first, facing it, on the same floor.
	FVector Direction;
	ASSERT_TRUE(FindClearLine(*ServerPawns[0], Direction)) << "a clear line from the first survivor";
	FVector There = ServerPawns[0]->GetActorLocation() + Direction * Apart;
	FHitResult Floor;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Floor, There + FVector(0.0, 0.0, 100.0), There - FVector(0.0, 0.0, 400.0), ECC_Visibility)) << "a floor there";
	There.Z = Floor.ImpactPoint.Z + 100.0;
	ASSERT_TRUE(ServerPawns[1]->TeleportTo(There, (-Direction).Rotation()));
	ServerPawns[0]->SetActorRotation(Direction.Rotation());
	ASSERT_TRUE(RunUntil([&] {
		for (int32 Index = 0; Index < 2; ++Index)
		{
			const AActor* Other = ClientCopyIn(Clients[Index], ServerPawns[1 - Index]);
			if (!Other || FVector::Dist(Other->GetActorLocation(), ServerPawns[1 - Index]->GetActorLocation()) > 5.0 ||
				FVector::Dist(Viewers[Index]->GetPawn()->GetActorLocation(), ServerPawns[Index]->GetActorLocation()) > 5.0)
			{
				return false;
			}
		}
		return true;
	}, 5.0)) << "both clients see both survivors where the server has them";
	RunUntil([] { return false; }, 1.0);

	for (int32 Index = 0; Index < 2; ++Index)
	{
		APlayerController& Viewer = *Viewers[Index];
		AOstrelPlayer* Other = ClientCopyIn(Clients[Index], ServerPawns[1 - Index]);
		ASSERT_NE(Other, nullptr);
		ASSERT_NE(Other->GetMesh()->GetSkeletalMeshAsset(), nullptr) << "the survivor's body mesh";

		// The other's survivor fills the middle of the picture, where its pawn stands: without its body the wall or
		// floor behind shows there instead.
		const TArray<FColor> Seen = LookAt(Viewer, *Other);
		ASSERT_EQ(Seen.Num(), Width * Height);
		SaveScreenshotPng(Seen, Width, Height, FString::Printf(TEXT("LevelScreenshots/SurvivorSeenByClient%d.png"), Index + 1));
		Other->GetMesh()->SetVisibility(false);
		const TArray<FColor> Empty = LookAt(Viewer, *Other);
		Other->GetMesh()->SetVisibility(true);
		const auto Middle = [](const TArray<FColor>& Pixels) { return MeanRegionColor(Pixels, Width, Height, 0.48, 0.46, 0.52, 0.54); };
		EXPECT_GT(Difference(Middle(Seen), Middle(Empty)), 30.0) << "client " << Index + 1 << " sees the other survivor";
		const auto Edge = [](const TArray<FColor>& Pixels) { return MeanRegionColor(Pixels, Width, Height, 0.0, 0.0, 0.2, 1.0); };
		EXPECT_LT(Difference(Edge(Seen), Edge(Empty)), 10.0) << "only where it stands (the exposure may move a little)";

		// Looking down at its own feet, a player sees no third-person body of its own: the picture is the same with
		// it hidden. Its first-person copy is hidden for the comparison.
		AOstrelPlayer* Own = Cast<AOstrelPlayer>(Viewer.GetPawn());
		Own->FirstPersonArms->SetVisibility(false);
		const TArray<FColor> Down = LookAt(Viewer, *Other, -70.0);
		Own->GetMesh()->SetVisibility(false);
		const TArray<FColor> DownWithoutBody = LookAt(Viewer, *Other, -70.0);
		Own->GetMesh()->SetVisibility(true);
		Own->FirstPersonArms->SetVisibility(true);
		// Compared region by region: film grain and motion blur change single pixels from frame to frame, a body
		// in view changes whole regions.
		double Largest = 0.0;
		for (int32 Row = 0; Row < 8; ++Row)
		{
			for (int32 Column = 0; Column < 8; ++Column)
			{
				const auto Region = [Row, Column](const TArray<FColor>& Pixels)
				{ return MeanRegionColor(Pixels, Width, Height, Column / 8.0, Row / 8.0, (Column + 1) / 8.0, (Row + 1) / 8.0); };
				Largest = FMath::Max(Largest, Difference(Region(Down), Region(DownWithoutBody)));
			}
		}
		EXPECT_LT(Largest, 6.0) << "client " << Index + 1 << " does not see its own third-person body";
	}
}
} // namespace
