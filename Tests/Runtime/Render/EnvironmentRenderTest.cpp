/*
 * Builds small worlds of lights, ground, water and post process settings, captures them as
 * pictures and judges them by the mean colours of rectangular regions. A region is given as left,
 * top, right and bottom in fractions of the picture, with 0 at the top left. Comparisons between
 * frames take a reference capture first, then change a component, a material or a console variable
 * and capture the same view again, so the order of captures and changes matters. What a test
 * changes stays in force for its later captures until it is set otherwise.
 */
#include "Runtime/Render/RenderTestFixture.h"

#include "Core/ConsoleManager.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/SkyAtmosphereComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Render/WhiteBalance.h"

#include <cmath>

#include <cmath>

namespace
{
// A wide ground of the given material under a point light 300 cm above its middle, seen at a fixed exposure so that
// frames compare by their brightness.
UPointLightComponent* AddLitGround(UWorld* World, UMaterialInterface* Material)
{
	// Settings is a reference, so these writes go straight into the component in the world. An
	// equal minimum and maximum leave the eye adaptation no room: at 6 the luminance is 2^6 / 8 =
	// 8 and the exposure 0.18 / 8 = 0.0225, however bright the picture is. With a free exposure a
	// dimmer pool could be lifted back towards the brighter one.
	FPostProcessSettings& Settings = AddWorldComponent<UPostProcessComponent>(World)->Settings;
	Settings.bOverride_AutoExposureMinBrightness = Settings.bOverride_AutoExposureMaxBrightness = true;
	Settings.AutoExposureMinBrightness = Settings.AutoExposureMaxBrightness = 6.0f;
	UStaticMeshComponent* Ground = AddWorldComponent<UStaticMeshComponent>(World, FVector(0.0, 0.0, -10.0));
	Ground->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
	// The cube is 100 cm a side, so the ground is 100 m square and 10 cm thick, far wider than the
	// light's 10 m reach.
	Ground->SetRelativeScale3D(FVector(100.0, 100.0, 0.1));
	Ground->SetMaterial(0, Material);
	UPointLightComponent* Light = AddWorldComponent<UPointLightComponent>(World, FVector(0.0, 0.0, 300.0));
	Light->SetIntensityUnits(ELightUnits::Candelas);
	Light->SetIntensity(500.0f);
	Light->SetAttenuationRadius(1000.0f);
	return Light;
}
} // namespace

TEST_F(FRenderWorldTest, ALightsFalloffExponentShapesItsPool)
{
	UPointLightComponent* Light = AddLitGround(World, nullptr);
	const FSceneView View = MakeView(FVector(0.0, 0.0, 600.0), 0.0, -89.9);
	// Right under the light, and the ground 550 cm out from there.
	auto Centre = [](const TArray<FColor>& Pixels) { return Region(Pixels, 0.47, 0.45, 0.53, 0.55).Luma(); };
	auto Ring = [](const TArray<FColor>& Pixels) { return Region(Pixels, 0.02, 0.45, 0.06, 0.55).Luma(); };
	const TArray<FColor> InverseSquare = Capture(View);
	// (1 - 300^2/1000^2)^8 is 0.47 where the inverse square law gives 0.11: a quarter of the intensity lights the
	// middle as brightly.
	Light->SetUseInverseSquaredFalloff(false);
	Light->SetLightFalloffExponent(8.0f);
	// The middle comes out alike because 500 x 0.11 and 117 x 0.47 are both about 55.
	Light->SetIntensity(117.0f);
	const TArray<FColor> Exponent = Capture(View);
	EXPECT_NEAR(Centre(Exponent), Centre(InverseSquare), 20.0);
	// The reference has to light the ring visibly, or half of it would be too small a limit to
	// tell the two falloffs apart.
	EXPECT_GT(Ring(InverseSquare), 20.0);
	// 550 cm out the light is about 626 cm away: (1 - 626^2/1000^2)^8 is about 0.019, some 4% of
	// the middle's 0.47, where the inverse square law alone keeps 300^2/626^2, about 23%.
	EXPECT_LT(Ring(Exponent), 0.5 * Ring(InverseSquare)) << "the exponent's pool ends sooner";
}

TEST_F(FRenderWorldTest, ASmoothMetalShowsTheLightsHighlightARoughOneDoesNot)
{
	UMaterialInstanceDynamic* Metal = UMaterialInstanceDynamic::Create(nullptr, World);
	Metal->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.8f, 0.8f, 0.8f));
	// A full metal has no diffuse reflection, so what the ground shows of the light is its
	// specular part, which the roughness spreads or gathers.
	Metal->SetScalarParameterValue(TEXT("Metallic"), 1.0f);
	Metal->SetScalarParameterValue(TEXT("Roughness"), 1.0f);
	AddLitGround(World, Metal);
	// From above the light, the ground mirrors it right in the middle of the view.
	const FSceneView View = MakeView(FVector(0.0, 0.0, 600.0), 0.0, -89.9);
	const double Rough = Region(Capture(View), 0.47, 0.45, 0.53, 0.55).Luma();
	// The ground keeps using this same material instance, so the new roughness reaches the next
	// capture without setting the material again.
	Metal->SetScalarParameterValue(TEXT("Roughness"), 0.4f);
	const TArray<FColor> Smooth = Capture(View);
	// The floor of 40 matters when the rough ground is nearly black: at a mean of 2, three times
	// as much would be only 6, which a barely visible highlight could pass.
	EXPECT_GT(Region(Smooth, 0.47, 0.45, 0.53, 0.55).Luma(), FMath::Max(3.0 * Rough, 40.0));
	EXPECT_GT(Region(Smooth, 0.47, 0.45, 0.53, 0.55).Luma(), 2.0 * Region(Smooth, 0.1, 0.1, 0.2, 0.2).Luma()) << "the highlight is a spot";
}

TEST_F(FRenderWorldTest, OutdoorSkyIsBlueAboveTheSunlitGround)
{
	// The light travels towards yaw 30 and 40 degrees down, so the sun stands at yaw 210, and the
	// view at yaw 200 faces close to its side of the sky.
	UDirectionalLightComponent* Sun = AddWorldComponent<UDirectionalLightComponent>(World, FVector::ZeroVector, FRotator(-40.0, 30.0, 0.0));
	Sun->SetIntensity(8.0f);
	Sun->SetAtmosphereSunLight(true);
	AddWorldComponent<USkyAtmosphereComponent>(World);
	UStaticMeshComponent* Ground = AddWorldComponent<UStaticMeshComponent>(World);
	Ground->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane")));
	Ground->SetRelativeScale3D(FVector(1000.0, 1000.0, 1.0));
	Ground->SetMaterial(0, LoadObject<UMaterial>(nullptr, TEXT("/Game/Ostrel/Materials/Level94/M_Level94_Grass.M_Level94_Grass")));
	const TArray<FColor> Pixels = Capture(MakeView(FVector(0.0, 0.0, 170.0), 200.0, 0.0));
	// With a pitch of 0 the horizon lies across the middle of the picture, so the top 30% holds
	// sky alone and the bottom 20% ground alone.
	const FRegionColor Sky = Region(Pixels, 0.0, 0.0, 1.0, 0.3);
	const FRegionColor Grass = Region(Pixels, 0.0, 0.8, 1.0, 1.0);
	EXPECT_GT(Sky.B, Sky.R + 20.0) << "the sky above is blue";
	EXPECT_GT(Grass.G, Grass.B + 10.0) << "the sunlit grass is green";
	EXPECT_GT(Grass.Luma(), 30.0);
}

TEST_F(FRenderWorldTest, TheSunCastsShadowsUnlessShadowQualityIsZero)
{
	UDirectionalLightComponent* Sun = AddWorldComponent<UDirectionalLightComponent>(World, FVector::ZeroVector, FRotator(-45.0, 0.0, 0.0));
	Sun->SetIntensity(8.0f);
	UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
	UStaticMeshComponent* Ground = AddWorldComponent<UStaticMeshComponent>(World, FVector(0.0, 0.0, -10.0));
	Ground->SetStaticMesh(Cube);
	Ground->SetRelativeScale3D(FVector(100.0, 100.0, 0.1));
	// The pillar is 200 cm wide and stands from 0 to 400 cm. Under a sun 45 degrees high its
	// shadow is about as long as it is tall, so it runs from the foot at x = 100 to about x = 500.
	UStaticMeshComponent* Pillar = AddWorldComponent<UStaticMeshComponent>(World, FVector(0.0, 0.0, 200.0));
	Pillar->SetStaticMesh(Cube);
	Pillar->SetRelativeScale3D(FVector(2.0, 2.0, 4.0));
	// Looking straight down at the pillar: the sun shines along +X, so its shadow lies towards the top of the image.
	const FSceneView View = MakeView(FVector(0.0, 0.0, 1500.0), 0.0, -89.9);
	IConsoleVariable* ShadowQuality = IConsoleManager::Get().FindConsoleVariable(TEXT("sg.ShadowQuality"));
	ASSERT_NE(ShadowQuality, nullptr);
	// The frame without shadows is the reference for both sides of the pillar: it tells ground
	// darkened by the shadow from ground that is dark in this view anyway.
	ShadowQuality->Set(TEXT("0"));
	const TArray<FColor> Unshadowed = Capture(View);
	ShadowQuality->Set(TEXT("3"));
	const TArray<FColor> Shadowed = Capture(View);
	const double ShadowSide = Region(Shadowed, 0.47, 0.25, 0.53, 0.4).Luma();
	const double SunSide = Region(Shadowed, 0.45, 0.7, 0.55, 0.9).Luma();
	EXPECT_LT(ShadowSide, 0.5 * Region(Unshadowed, 0.47, 0.25, 0.53, 0.4).Luma()) << "the pillar's shadow";
	EXPECT_LT(ShadowSide, 0.5 * SunSide);
	EXPECT_NEAR(SunSide, Region(Unshadowed, 0.45, 0.7, 0.55, 0.9).Luma(), 25.0) << "no shadow on the sun's side";

	// A component that casts no shadow leaves the ground lit, as distant scenery and lights' fixtures do.
	Pillar->SetCastShadow(false);
	// The shadow quality is still 3 here, so ground as bright as in the unshadowed frame can only
	// come from the component's own flag.
	const TArray<FColor> Unshadowing = Capture(View);
	EXPECT_NEAR(Region(Unshadowing, 0.47, 0.25, 0.53, 0.4).Luma(), Region(Unshadowed, 0.47, 0.25, 0.53, 0.4).Luma(), 25.0)
		<< "no shadow from a pillar that casts none";
}

TEST_F(FRenderWorldTest, WaterTintsWhatLiesUnderIt)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	const FSceneView View = MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-400.0, 0.0, 170.0), 0.0, -35.0);
	// The dry floor has to be captured before the water joins the world, with the same view and
	// region as the wet one.
	const FRegionColor Dry = Region(Capture(View), 0.3, 0.7, 0.7, 1.0);
	UStaticMeshComponent* Water = AddWorldComponent<UStaticMeshComponent>(World, FRenderTestRooms::RoomCenter(0, 0) + FVector(0.0, 0.0, 40.0));
	Water->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane")));
	Water->SetRelativeScale3D(FVector(9.5, 9.5, 1.0));
	Water->SetMaterial(0, LoadObject<UMaterial>(nullptr, TEXT("/Game/Materials/Level37/M_Poolrooms_ClearWater.M_Poolrooms_ClearWater")));
	const FRegionColor Wet = Region(Capture(View), 0.3, 0.7, 0.7, 1.0);
	// The carpet shows through, turned towards the water's blue.
	EXPECT_GT(Wet.B - Wet.R, Dry.B - Dry.R + 15.0);
	// A surface that turned the floor nearly black would fail here, even if what is left of its
	// colour leaned towards blue.
	EXPECT_GT(Wet.Luma(), 20.0);
}

TEST_F(FRenderWorldTest, WaterReflectsTheSkyOverWhatLiesUnderItUntilItsReflectionsAreTurnedOff)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	FPostProcessSettings& Settings = AddWorldComponent<UPostProcessComponent>(World)->Settings;
	Settings.bOverride_AutoExposureMinBrightness = Settings.bOverride_AutoExposureMaxBrightness = true;
	// Pinned at 3, a luminance of 1, the exposure is 0.18 in each capture, so adding the water or
	// dropping its reflection cannot shift the floor's colour through the eye adaptation.
	Settings.AutoExposureMinBrightness = Settings.AutoExposureMaxBrightness = 3.0f;
	// Low over the water, where it reflects the most.
	const FSceneView View = MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-420.0, 0.0, 70.0), 0.0, -8.0);
	// Each call captures a new frame, so the result depends on the water and the reflection
	// setting at that moment.
	const auto Floor = [&] { return Region(Capture(View), 0.3, 0.55, 0.7, 0.65); };
	const FRegionColor Dry = Floor();
	UStaticMeshComponent* Water = AddWorldComponent<UStaticMeshComponent>(World, FRenderTestRooms::RoomCenter(0, 0) + FVector(0.0, 0.0, 40.0));
	Water->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane")));
	Water->SetRelativeScale3D(FVector(9.5, 9.5, 1.0));
	Water->SetMaterial(0, LoadObject<UMaterial>(nullptr, TEXT("/Game/Materials/Level37/M_Poolrooms_ClearWater.M_Poolrooms_ClearWater")));
	IConsoleVariable* Reflection = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Water.SingleLayer.Reflection"));
	ASSERT_NE(Reflection, nullptr);
	const auto WaterWith = [&](const TCHAR* Method)
	{
		Reflection->Set(Method);
		return Floor();
	};
	const FRegionColor Reflecting = WaterWith(TEXT("1"));
	const FRegionColor Unreflecting = WaterWith(TEXT("0"));
	const FRegionColor Dynamic = WaterWith(TEXT("3"));
	// The console manager is shared by the whole process, so the setting goes back to 1 before the
	// checks.
	Reflection->Set(TEXT("1"));
	const auto Distance = [](const FRegionColor& A, const FRegionColor& B)
	{
		// The sum of the differences per channel: (10, 20, 30) and (13, 18, 30) are 3 + 2 + 0 = 5
		// apart. It is zero only when all three means agree.
		return FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B);
	};
	// Exact equality holds only if repeated captures of an unchanged scene give the same picture,
	// so anything that varies from frame to frame would break this check.
	EXPECT_EQ(Distance(Dynamic, Reflecting), 0.0) << "every method is the one sky reflection";
	// Without its reflection the water shows more of the floor under it, only tinted.
	EXPECT_LT(Distance(Unreflecting, Dry) + 5.0, Distance(Reflecting, Dry));
}

TEST_F(FRenderWorldTest, TheExposureRangeIsInEV100AndTheWhiteBalanceShiftsTheColours)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	FRenderStats Plain;
	const FRegionColor PlainColour = Region(Capture(CornerView(), &Plain), 0.0, 0.0, 1.0, 1.0);
	UPostProcessComponent* Volume = AddWorldComponent<UPostProcessComponent>(World);
	FPostProcessSettings& Settings = Volume->Settings;

	// A range of one value pins the adapted luminance: EV100 0 is a luminance of 1/8, EV100 3 one of 1.
	Settings.bOverride_AutoExposureMinBrightness = Settings.bOverride_AutoExposureMaxBrightness = true;
	for (const float EV100 : {0.0f, 3.0f})
	{
		SCOPED_TRACE(EV100);
		Settings.AutoExposureMinBrightness = Settings.AutoExposureMaxBrightness = EV100;
		FRenderStats Pinned;
		Capture(CornerView(), &Pinned);
		// At EV100 0 this expects 0.18 / 0.125 = 1.44, at EV100 3 it expects 0.18 / 1 = 0.18.
		EXPECT_NEAR(Pinned.Exposure, 0.18 / (std::exp2(EV100) / 8.0), 1e-4);
	}
	// The pin has to go before the white balance is tried, since the captures below are held to
	// the exposure of the plain room.
	Settings.bOverride_AutoExposureMinBrightness = Settings.bOverride_AutoExposureMaxBrightness = false;

	// Balanced for a bluer white the room turns warmer, for a redder one cooler; the exposure stays.
	Settings.bOverride_WhiteTemp = true;
	const auto Balanced = [&](float WhiteTemp)
	{
		Settings.WhiteTemp = WhiteTemp;
		FRenderStats Stats;
		const FRegionColor Colour = Region(Capture(CornerView(), &Stats), 0.0, 0.0, 1.0, 1.0);
		// The metering must not see the balanced colours, or the exposure would move with the
		// temperature. EXPECT is needed in this lambda: a failing ASSERT returns without a value,
		// and the lambda returns a number.
		EXPECT_FLOAT_EQ(Stats.Exposure, Plain.Exposure) << WhiteTemp;
		return Colour.R - Colour.B;
	};
	const double PlainWarmth = PlainColour.R - PlainColour.B;
	EXPECT_GT(Balanced(9000.0f), PlainWarmth + 5.0);
	EXPECT_LT(Balanced(4500.0f), PlainWarmth - 5.0);
	// At the neutral temperature the balance has to change nothing, hence the far smaller margin
	// than the 5 levels above.
	EXPECT_NEAR(Balanced(FWhiteBalance::NeutralTemp), PlainWarmth, 0.01);
}

TEST_F(FRenderWorldTest, PostProcessVolumesAndScreenPercentageChangeThePicture)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	FRenderStats Plain;
	const double PlainLuma = Region(Capture(CornerView(), &Plain), 0.0, 0.0, 1.0, 1.0).Luma();

	UPostProcessComponent* Volume = AddWorldComponent<UPostProcessComponent>(World);
	Volume->Settings.bOverride_AutoExposureBias = true;
	Volume->Settings.AutoExposureBias = 2.0f;
	Volume->Settings.bOverride_ColorSaturation = true;
	// The first three values act on red, green and blue and the fourth on all of them together, so
	// zeros in the first three take out the colour.
	Volume->Settings.ColorSaturation = FVector4(0.0, 0.0, 0.0, 1.0);
	FRenderStats Brighter;
	const TArray<FColor> Graded = Capture(CornerView(), &Brighter);
	// The exposure has to come out at twice the plain one within 1% of the plain one: from 0.5 it
	// may land between 0.995 and 1.005.
	EXPECT_NEAR(Brighter.Exposure, Plain.Exposure * 2.0f, Plain.Exposure * 0.01f);
	const FRegionColor Grey = Region(Graded, 0.0, 0.0, 1.0, 1.0);
	EXPECT_GT(Grey.Luma(), PlainLuma);
	EXPECT_NEAR(Grey.R, Grey.B, 2.0) << "no saturation leaves grey";

	// Gamma above 1 lifts the tones below white; a contrast other than 1 moves them away from the middle grey or nearer.
	Volume->Settings.bOverride_ColorGamma = true;
	Volume->Settings.ColorGamma = FVector4(1.0, 1.0, 1.0, 1.6);
	EXPECT_GT(Region(Capture(CornerView()), 0.0, 0.0, 1.0, 1.0).Luma(), Grey.Luma() + 5.0);
	// Gamma goes off before contrast comes on, so that each is measured alone against the grey
	// frame, which has the same bias and no saturation.
	Volume->Settings.bOverride_ColorGamma = false;
	Volume->Settings.bOverride_ColorContrast = true;
	Volume->Settings.ColorContrast = FVector4(1.0, 1.0, 1.0, 0.6);
	// The absolute difference is taken because a contrast below 1 brightens tones under the middle
	// grey and darkens those over it, so the mean may move either way.
	EXPECT_GT(std::abs(Region(Capture(CornerView()), 0.0, 0.0, 1.0, 1.0).Luma() - Grey.Luma()), 5.0);
	Volume->Settings.bOverride_ColorGamma = false;
	Volume->Settings.bOverride_ColorContrast = false;

	// A bound volume far from the camera does nothing.
	Volume->SetUnbound(false);
	// The distance counts only because the volume is no longer unbound. Its bias is still
	// overridden, so an exposure equal to the plain one shows that the whole volume dropped out.
	Volume->GetOwner()->SetActorLocation(FVector(50000.0, 0.0, 0.0));
	FRenderStats Away;
	Capture(CornerView(), &Away);
	EXPECT_FLOAT_EQ(Away.Exposure, Plain.Exposure);

	// Drawing the scene at half the resolution still fills the whole image.
	IConsoleVariable* ScreenPercentage = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenPercentage"));
	ASSERT_NE(ScreenPercentage, nullptr);
	ScreenPercentage->Set(TEXT("50"));
	const double HalfLuma = Region(Capture(CornerView()), 0.0, 0.0, 1.0, 1.0).Luma();
	// Full size is restored before the check. The distant volume no longer grades the picture, so
	// the half-size frame can be held against the plain brightness.
	ScreenPercentage->Set(TEXT("100"));
	EXPECT_NEAR(HalfLuma, PlainLuma, PlainLuma * 0.1);
}

TEST_F(FRenderWorldTest, ContrastAndGammaLookTheSameDrawnInPlaceOrInAPassOfTheirOwn)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	UPostProcessComponent* Volume = AddWorldComponent<UPostProcessComponent>(World);
	Volume->Settings.bOverride_ColorGamma = Volume->Settings.bOverride_ColorContrast = true;
	Volume->Settings.ColorGamma = FVector4(1.0, 1.0, 1.0, 1.4);
	// The contrast differs for red, green and blue, so a path that mixed up the channels or used
	// one value for all would show in the comparison.
	Volume->Settings.ColorContrast = FVector4(0.9, 1.0, 1.2, 1.0);
	// A full-size scene is tone mapped as it is drawn; a scene of another size in a pass of its own.
	const TArray<FColor> InPlace = Capture(CornerView());
	IConsoleVariable* ScreenPercentage = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenPercentage"));
	ASSERT_NE(ScreenPercentage, nullptr);
	// 99 is enough to leave the full-size path, while the picture stays close enough to compare
	// region by region.
	ScreenPercentage->Set(TEXT("99"));
	const TArray<FColor> OwnPass = Capture(CornerView());
	ScreenPercentage->Set(TEXT("100"));
	// Parts of the bottom, the left edge and the top of the picture, compared one by one, so that
	// opposite errors in different places cannot cancel out in a single mean.
	const double Parts[][4] = {{0.3, 0.85, 0.7, 1.0}, {0.0, 0.4, 0.15, 0.7}, {0.35, 0.0, 0.65, 0.15}};
	for (const auto& Part : Parts)
	{
		const FRegionColor Drawn = Region(InPlace, Part[0], Part[1], Part[2], Part[3]);
		const FRegionColor Passed = Region(OwnPass, Part[0], Part[1], Part[2], Part[3]);
		EXPECT_NEAR(Drawn.R, Passed.R, 2.0);
		EXPECT_NEAR(Drawn.G, Passed.G, 2.0);
		EXPECT_NEAR(Drawn.B, Passed.B, 2.0);
	}
}

TEST_F(FRenderWorldTest, ASpotLightLightsItsConeAndInstancesAreDrawnWhereTheyStand)
{
	UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
	UStaticMeshComponent* Ground = AddWorldComponent<UStaticMeshComponent>(World, FVector(0.0, 0.0, -10.0));
	Ground->SetStaticMesh(Cube);
	Ground->SetRelativeScale3D(FVector(100.0, 100.0, 0.1));
	// A narrow spot straight down onto the ground ahead of the camera.
	USpotLightComponent* Spot = AddWorldComponent<USpotLightComponent>(World, FVector(0.0, 0.0, 600.0), FRotator(-90.0, 0.0, 0.0));
	Spot->SetIntensityUnits(ELightUnits::Candelas);
	Spot->SetIntensity(2000.0f);
	Spot->SetAttenuationRadius(2000.0f);
	Spot->SetInnerConeAngle(10.0f);
	// The angles are measured from the cone's axis: from 600 cm up, the full light reaches about
	// 600 x tan 10 = 106 cm out and the cone ends at about 600 x tan 15 = 161 cm.
	Spot->SetOuterConeAngle(15.0f);
	const FSceneView View = MakeView(FVector(0.0, 0.0, 1500.0), 0.0, -89.9);
	const TArray<FColor> Lit = Capture(View);
	// The outside is taken as at least 1, so the lit disc needs a mean above 4 even when the rest
	// of the picture is fully black.
	EXPECT_GT(Region(Lit, 0.45, 0.4, 0.55, 0.6).Luma(), 4.0 * FMath::Max(Region(Lit, 0.0, 0.0, 0.15, 0.2).Luma(), 1.0))
		<< "bright under the spot, dark outside its cone";

	// Three black instances of one component, one in the middle of the lit disc and two outside it.
	UInstancedStaticMeshComponent* Instances = AddWorldComponent<UInstancedStaticMeshComponent>(World, FVector(0.0, 0.0, 0.0));
	Instances->SetStaticMesh(Cube);
	UMaterialInstanceDynamic* Black = UMaterialInstanceDynamic::Create(nullptr, Instances);
	Black->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.0f, 0.0f, 0.0f));
	// Light and camera are both straight above, so a specular highlight would shine back from the
	// black top and spoil the check for darkness.
	Black->SetScalarParameterValue(TEXT("Specular"), 0.0f);
	Instances->SetMaterial(0, Black);
	// 50 cm wide and 20 cm tall, standing from 0 to 20 cm, this instance fits well inside the lit
	// disc.
	Instances->AddInstance(FTransform(FRotator::ZeroRotator, FVector(0.0, 0.0, 10.0), FVector(0.5, 0.5, 0.2)));
	Instances->AddInstance(FTransform(FVector(900.0, 900.0, 10.0)));
	Instances->AddInstance(FTransform(FVector(-900.0, -900.0, 10.0)));
	FRenderStats Stats;
	const TArray<FColor> WithInstances = Capture(View, &Stats);
	EXPECT_LT(Region(WithInstances, 0.495, 0.49, 0.505, 0.51).Luma(), 0.3 * Region(Lit, 0.495, 0.49, 0.505, 0.51).Luma())
		<< "the black instance covers the middle of the disc";
	// Instances count one by one, not as one component: 1 ground + 3 instances = 4.
	EXPECT_EQ(Stats.DrawnBoxes, 4) << "the ground and the three instances";
}
