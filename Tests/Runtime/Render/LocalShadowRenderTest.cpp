// Shadows of local lights: a light whose component casts shadows darkens the ground behind a box, as far as the
// shadow quality's budget of shadowed lights reaches; the shadow cube's faces look the way cube maps are sampled.

#include "Runtime/Render/RenderTestFixture.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Render/LocalShadowMaps.h"

class FLocalShadowRenderTest : public FRenderWorldTest
{
protected:
	// A wide ground at a fixed exposure with a metre cube standing on it, a point light up and to its -X side, and the
	// camera straight above the ground beyond the cube (+X is up the picture, +Y to the right).
	void SetUp() override
	{
		FRenderWorldTest::SetUp();
		FPostProcessSettings& Settings = AddWorldComponent<UPostProcessComponent>(World, FVector::ZeroVector)->Settings;
		Settings.bOverride_AutoExposureMinBrightness = Settings.bOverride_AutoExposureMaxBrightness = true;
		Settings.AutoExposureMinBrightness = Settings.AutoExposureMaxBrightness = 4.0f;
		UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
		UStaticMeshComponent* Ground = AddWorldComponent<UStaticMeshComponent>(World, FVector(0.0, 0.0, -10.0));
		Ground->SetStaticMesh(Cube);
		Ground->SetRelativeScale3D(FVector(100.0, 100.0, 0.1));
		AddWorldComponent<UStaticMeshComponent>(World, FVector(0.0, 0.0, 50.0))->SetStaticMesh(Cube);
		Light = AddWorldComponent<UPointLightComponent>(World, FVector(-300.0, 0.0, 250.0));
		Light->SetIntensityUnits(ELightUnits::Candelas);
		Light->SetIntensity(800.0f);
		Light->SetAttenuationRadius(2000.0f);
	}

	static FSceneView Above() { return MakeView(FVector(150.0, 0.0, 800.0), 0.0, -89.9); }
	// The ground in the cube's shadow (X 100 to 220, Y -30 to 30), over the ground as far from the light on the side.
	static double ShadowShare(const TArray<FColor>& Pixels)
	{
		const double Behind = Region(Pixels, 0.48, 0.43, 0.52, 0.54).Luma();
		const double Beside = Region(Pixels, 0.78, 0.43, 0.82, 0.54).Luma();
		return Behind / FMath::Max(Beside, 1.0);
	}

	UPointLightComponent* Light = nullptr;
};

TEST_F(FLocalShadowRenderTest, AShadowCastingLightDarkensTheGroundBehindABox)
{
	Light->SetCastShadows(false);
	FRenderStats Stats;
	const TArray<FColor> Unshadowed = Capture(Above(), &Stats);
	EXPECT_EQ(Stats.ShadowedLights, 0);
	ASSERT_GT(Region(Unshadowed, 0.78, 0.43, 0.82, 0.54).Luma(), 30.0) << "the ground is lit";
	ASSERT_LT(Region(Unshadowed, 0.48, 0.43, 0.52, 0.54).Luma(), 235.0) << "and not blown out";
	EXPECT_GT(ShadowShare(Unshadowed), 0.9) << "without its shadow the light reaches behind the box";

	Light->SetCastShadows(true);
	const TArray<FColor> Shadowed = Capture(Above(), &Stats);
	EXPECT_EQ(Stats.ShadowedLights, 1);
	// The light that bounced off the room still reaches into the shadow.
	EXPECT_LT(ShadowShare(Shadowed), 0.8 * ShadowShare(Unshadowed)) << "the box's shadow";
	EXPECT_LT(Region(Shadowed, 0.48, 0.43, 0.52, 0.54).Luma(), Region(Unshadowed, 0.48, 0.43, 0.52, 0.54).Luma() - 25.0);
	// The lit ground around it keeps its light: the box shadows only what it hides.
	EXPECT_NEAR(Region(Shadowed, 0.78, 0.43, 0.82, 0.54).Luma(), Region(Unshadowed, 0.78, 0.43, 0.82, 0.54).Luma(), 3.0);
	EXPECT_NEAR(Region(Shadowed, 0.48, 0.05, 0.52, 0.15).Luma(), Region(Unshadowed, 0.48, 0.05, 0.52, 0.15).Luma(), 3.0)
		<< "the ground beyond the shadow";
}

TEST_F(FLocalShadowRenderTest, TheShadowQualitySetsHowManyLightsAreShadowed)
{
	Light->SetCastShadows(true);
	// Two more shadow-casting lights, a rect light among them, farther from the camera.
	for (const double Y : {-600.0, 600.0})
	{
		URectLightComponent* Rect = AddWorldComponent<URectLightComponent>(World, FVector(150.0, Y, 280.0), FRotator(-90.0, 0.0, 0.0));
		Rect->SetIntensityUnits(ELightUnits::Candelas);
		Rect->SetIntensity(300.0f);
		Rect->SetAttenuationRadius(800.0f);
		Rect->SetCastShadows(true);
	}
	struct FCase
	{
		const TCHAR* Quality;
		int32 Shadowed;
	};
	// Below High none; then two, then all three within Ultra's four.
	const FCase Cases[] = {{TEXT("0"), 0}, {TEXT("1"), 0}, {TEXT("2"), 2}, {TEXT("3"), 3}};
	double Unshadowed = 0.0;
	for (const FCase& Case : Cases)
	{
		const FScopedRenderSetting Quality(TEXT("sg.ShadowQuality"), Case.Quality);
		FRenderStats Stats;
		const TArray<FColor> Pixels = Capture(Above(), &Stats);
		SCOPED_TRACE(FString(Case.Quality).ToUtf8());
		EXPECT_EQ(Stats.ShadowedLights, Case.Shadowed);
		// The nearest light is shadowed first: its box shadow shows whenever any light is shadowed.
		if (Case.Shadowed == 0)
		{
			Unshadowed = ShadowShare(Pixels);
		}
		else
		{
			EXPECT_LT(ShadowShare(Pixels), 0.8 * Unshadowed);
		}
	}
}

TEST(LocalShadowMapsTest, EachCubeFaceLooksAlongItsAxisAsCubeMapsAreSampled)
{
	// A point one metre along each axis from the light lands in the middle of that face, in front of its near plane;
	// a point off to a face's +s or +t side lands on that side of its middle.
	const FVector Light(10.0, -20.0, 30.0);
	const FVector Axes[6] = {FVector(1, 0, 0), FVector(-1, 0, 0), FVector(0, 1, 0), FVector(0, -1, 0), FVector(0, 0, 1), FVector(0, 0, -1)};
	// OpenGL's cube map rule: the texture's s and t directions on each face.
	const FVector S[6] = {FVector(0, 0, -1), FVector(0, 0, 1), FVector(1, 0, 0), FVector(1, 0, 0), FVector(1, 0, 0), FVector(-1, 0, 0)};
	const FVector T[6] = {FVector(0, -1, 0), FVector(0, -1, 0), FVector(0, 0, 1), FVector(0, 0, -1), FVector(0, -1, 0), FVector(0, -1, 0)};
	for (int32 Face = 0; Face < 6; ++Face)
	{
		SCOPED_TRACE(Face);
		float M[16];
		FLocalShadowMaps::MakeFaceMatrix(Face, Light, M);
		const auto Clip = [&M](const FVector& P, int32 Row) {
			return M[0 * 4 + Row] * P.X + M[1 * 4 + Row] * P.Y + M[2 * 4 + Row] * P.Z + M[3 * 4 + Row];
		};
		const FVector Ahead = Light + Axes[Face] * 100.0;
		EXPECT_NEAR(Clip(Ahead, 0), 0.0, 1e-3);
		EXPECT_NEAR(Clip(Ahead, 1), 0.0, 1e-3);
		EXPECT_NEAR(Clip(Ahead, 3), 100.0, 1e-3);
		EXPECT_GT(Clip(Ahead, 2), 0.0);
		EXPECT_LT(Clip(Ahead, 2), Clip(Ahead, 3));
		const FVector Side = Ahead + S[Face] * 50.0 + T[Face] * 25.0;
		EXPECT_NEAR(Clip(Side, 0) / Clip(Side, 3), 0.5, 1e-4);
		EXPECT_NEAR(Clip(Side, 1) / Clip(Side, 3), 0.25, 1e-4);
		EXPECT_LT(Clip(Light - Axes[Face] * 100.0, 3), 0.0) << "behind the face";
	}
}

TEST(LocalShadowMapsTest, OnlyTheFacesALightCanReachAreDrawn)
{
	struct FCase
	{
		const char* Name;
		FVector Direction;
		float CosOuterCone;
		// +X, -X, +Y, -Y, +Z, -Z.
		bool bLit[6];
	};
	const FCase Cases[] = {
		{"a point light reaches all round", FVector(1, 0, 0), -1.0f, {true, true, true, true, true, true}},
		{"a ceiling's rect light reaches all but straight up", FVector(0, 0, -1), 0.0f, {true, true, true, true, false, true}},
		{"a narrow spot down reaches only the face below", FVector(0, 0, -1), 0.95f, {false, false, false, false, false, true}},
		{"a narrow spot between two faces reaches both", FVector(1, 1, 0), 0.95f, {true, false, true, false, false, false}},
	};
	for (const FCase& Case : Cases)
	{
		for (int32 Face = 0; Face < 6; ++Face)
		{
			EXPECT_EQ(FLocalShadowMaps::IsFaceLit(Face, Case.Direction, Case.CosOuterCone), Case.bLit[Face]) << Case.Name << ", face " << Face;
		}
	}
}
