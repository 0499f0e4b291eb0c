// Lights, sky light, height fog and sky atmosphere: the engine's defaults and the state their setters leave.

#include "Runtime/Engine/EngineTestFixture.h"

#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkyAtmosphereComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "CoreUObject/Package.h"

namespace
{
// Checks what light, sky and fog components hold when new and after their setters ran, without
// rendering anything. MakeComponent creates them in the transient package, outside any world,
// which suffices because the setters work on unregistered components. The tests then read fields
// or getters back, with most attention to values that are clamped or converted on the way. One
// test at the end uses a world, since following and hiding with a parent needs an actor with
// registered components.
template <typename T>
T* MakeComponent()
{
	return NewObject<T>(GetTransientPackage());
}

TEST(LightComponentTest, DefaultsMatchTheEngine)
{
	struct FCase
	{
		const char* Name;
		ULightComponentBase* Light;
		float Intensity;
	};
	// Held through the shared base class, so one loop can check what all five kinds have in
	// common. Only the intensity differs between them and stands in the table.
	const FCase Cases[] = {
		{"Point", MakeComponent<UPointLightComponent>(), 5000.0f},
		{"Spot", MakeComponent<USpotLightComponent>(), 5000.0f},
		{"Rect", MakeComponent<URectLightComponent>(), 5000.0f},
		{"Directional", MakeComponent<UDirectionalLightComponent>(), 10.0f},
		{"Sky", MakeComponent<USkyLightComponent>(), 1.0f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_FLOAT_EQ(Case.Light->Intensity, Case.Intensity);
		EXPECT_EQ(Case.Light->LightColor, FColor::White);
		EXPECT_EQ(Case.Light->GetMobility(), EComponentMobility::Stationary);
		EXPECT_TRUE(Case.Light->CastShadows);
		EXPECT_TRUE(Case.Light->bAffectsWorld);
		EXPECT_FLOAT_EQ(Case.Light->IndirectLightingIntensity, 1.0f);
	}

	// From here on come defaults that belong to one kind of light and cannot be read through the
	// base pointer.
	const USpotLightComponent* Spot = MakeComponent<USpotLightComponent>();
	EXPECT_EQ(Spot->IntensityUnits, ELightUnits::Unitless);
	EXPECT_FLOAT_EQ(Spot->AttenuationRadius, 1000.0f);
	EXPECT_TRUE(Spot->bUseInverseSquaredFalloff);
	EXPECT_FLOAT_EQ(Spot->LightFalloffExponent, 8.0f);
	EXPECT_FLOAT_EQ(Spot->SourceRadius, 0.0f);
	EXPECT_FLOAT_EQ(Spot->InnerConeAngle, 0.0f);
	EXPECT_FLOAT_EQ(Spot->OuterConeAngle, 44.0f);

	const URectLightComponent* Rect = MakeComponent<URectLightComponent>();
	EXPECT_FLOAT_EQ(Rect->SourceWidth, 64.0f);
	EXPECT_FLOAT_EQ(Rect->SourceHeight, 64.0f);
	EXPECT_FLOAT_EQ(Rect->BarnDoorAngle, 88.0f);
	EXPECT_FLOAT_EQ(Rect->BarnDoorLength, 20.0f);

	const UDirectionalLightComponent* Sun = MakeComponent<UDirectionalLightComponent>();
	EXPECT_FALSE(Sun->bAtmosphereSunLight);
	EXPECT_FLOAT_EQ(Sun->LightSourceAngle, 0.5357f);

	const USkyLightComponent* Sky = MakeComponent<USkyLightComponent>();
	EXPECT_EQ(Sky->SourceType, SLS_CapturedScene);
	EXPECT_EQ(Sky->Cubemap, nullptr);
	EXPECT_TRUE(Sky->bLowerHemisphereIsBlack);
}

// The flashlight of the player: every value it sets reads back, and hiding it hides what hangs below it.
TEST(LightComponentTest, SettersLeaveTheStateTheRendererReads)
{
	// Not registered and without an owner, so each setter has to store its value even when there
	// is no world to tell about it.
	USpotLightComponent* Flashlight = MakeComponent<USpotLightComponent>();
	Flashlight->SetIntensity(420.0f);
	Flashlight->SetAttenuationRadius(1250.0f);
	Flashlight->SetInnerConeAngle(6.0f);
	Flashlight->SetOuterConeAngle(22.0f);
	Flashlight->SetUseInverseSquaredFalloff(false);
	Flashlight->SetLightFalloffExponent(5.0f);
	Flashlight->SetIntensityUnits(ELightUnits::Lumens);
	Flashlight->SetSourceRadius(15.0f);
	Flashlight->SetMobility(EComponentMobility::Movable);
	EXPECT_FLOAT_EQ(Flashlight->Intensity, 420.0f);
	EXPECT_FLOAT_EQ(Flashlight->AttenuationRadius, 1250.0f);
	// The cone is read through getters, which return the angles after limiting. 6 and 22 are
	// within the limits and come back unchanged.
	EXPECT_FLOAT_EQ(Flashlight->GetInnerHalfConeAngle(), 6.0f);
	EXPECT_FLOAT_EQ(Flashlight->GetHalfConeAngle(), 22.0f);
	EXPECT_FALSE(Flashlight->bUseInverseSquaredFalloff);
	EXPECT_FLOAT_EQ(Flashlight->LightFalloffExponent, 5.0f);
	EXPECT_EQ(Flashlight->IntensityUnits, ELightUnits::Lumens);
	EXPECT_FLOAT_EQ(Flashlight->SourceRadius, 15.0f);
	EXPECT_TRUE(Flashlight->IsMovable());
}

TEST(LightComponentTest, LightColourIsStoredAsEightBitColour)
{
	UPointLightComponent* Light = MakeComponent<UPointLightComponent>();
	// Colours come in as linear floats and are stored as 8-bit sRGB unless told otherwise. Linear
	// 0.5 encodes to about 0.735, and 0.735 * 255 rounds to 188. The ends 0 and 1 map to 0 and 255
	// either way.
	Light->SetLightColor(FLinearColor(0.5f, 0.0f, 1.0f));
	EXPECT_EQ(Light->LightColor, FColor(188, 0, 255)) << "sRGB by default";
	// Decoding 188 gives about 0.503 and not 0.5, as the 8-bit step loses precision. The tolerance
	// has to cover that loss, while 1.0 survives exactly.
	EXPECT_NEAR(Light->GetLightColor().R, 0.5f, 0.005f) << "read back as linear";
	EXPECT_FLOAT_EQ(Light->GetLightColor().B, 1.0f);
	// With false the sRGB curve is skipped: 0.5 * 255 = 127.5, and the expected 127 shows that the
	// fraction is cut off and not rounded up.
	Light->SetLightColor(FLinearColor(0.5f, 0.0f, 1.0f), false);
	EXPECT_EQ(Light->LightColor, FColor(127, 0, 255)) << "linear on request";
	// Takes a colour that is already 8-bit, so it is stored without any conversion.
	Light->SetLightFColor(FColor(10, 20, 30));
	EXPECT_EQ(Light->LightColor, FColor(10, 20, 30));
}

TEST(LightComponentTest, ConeAndBarnDoorsStayWellFormed)
{
	struct FConeCase
	{
		float Inner;
		float Outer;
		float ExpectedInner;
		float ExpectedOuter;
	};
	// The outer angle is kept within 1 to 89 degrees, and the inner one between 0 and just under
	// the outer. An inner angle of 40 with an outer of 20 gives 20 - 0.001 = 19.999, so the two
	// never meet and a falloff between them never divides by zero.
	const FConeCase Cones[] = {
		{6.0f, 22.0f, 6.0f, 22.0f},
		{0.0f, 0.0f, 0.0f, 1.0f},
		{30.0f, 100.0f, 30.0f, 89.0f},
		{40.0f, 20.0f, 19.999f, 20.0f},
		{-5.0f, 44.0f, 0.0f, 44.0f},
	};
	USpotLightComponent* Spot = MakeComponent<USpotLightComponent>();
	for (const FConeCase& Case : Cones)
	{
		// The inner angle is set while the outer one of the previous case still applies. In the
		// third case 30 arrives when the outer angle is at most 1, yet 30 is expected once the
		// outer has grown. The inner angle must therefore be limited against the outer when it is
		// read, and not cut for good when it is set.
		Spot->SetInnerConeAngle(Case.Inner);
		Spot->SetOuterConeAngle(Case.Outer);
		EXPECT_NEAR(Spot->GetInnerHalfConeAngle(), Case.ExpectedInner, 1e-4) << Case.Inner << "/" << Case.Outer;
		EXPECT_FLOAT_EQ(Spot->GetHalfConeAngle(), Case.ExpectedOuter) << Case.Inner << "/" << Case.Outer;
	}
	// The last case left the outer angle at 44 degrees. The getter gives the cosine of that half
	// angle, so the expected value converts degrees to radians first.
	EXPECT_NEAR(Spot->GetCosHalfConeAngle(), std::cos(44.0 * UE_DOUBLE_PI / 180.0), 1e-6);

	// Pairs of the angle set and the angle expected. The range is 0 to 88, so -5 becomes 0, 120
	// becomes 88, and 88 itself is still allowed.
	const float Angles[][2] = {{45.0f, 45.0f}, {-5.0f, 0.0f}, {120.0f, 88.0f}, {88.0f, 88.0f}};
	URectLightComponent* Rect = MakeComponent<URectLightComponent>();
	for (const auto& Angle : Angles)
	{
		Rect->SetBarnDoorAngle(Angle[0]);
		// Reads the field itself, so the limit has to be applied when the angle is set.
		EXPECT_FLOAT_EQ(Rect->BarnDoorAngle, Angle[1]) << Angle[0];
	}
	// A negative length is raised to 0 and not refused. The call after it shows that a valid
	// length still gets through.
	Rect->SetBarnDoorLength(-3.0f);
	EXPECT_FLOAT_EQ(Rect->BarnDoorLength, 0.0f);
	Rect->SetBarnDoorLength(35.0f);
	EXPECT_FLOAT_EQ(Rect->BarnDoorLength, 35.0f);
}

TEST(LightComponentTest, SkyLightCaptureGoesStaleUntilTheRendererCaptures)
{
	USkyLightComponent* Sky = MakeComponent<USkyLightComponent>();
	EXPECT_TRUE(Sky->IsCaptureStale()) << "a new sky light was never captured";
	// Stands in for the renderer, which reports a finished capture with this call.
	Sky->MarkCaptured();
	EXPECT_FALSE(Sky->IsCaptureStale());
	Sky->SetIntensity(0.5f);
	Sky->SetLightColor(FLinearColor(1.0f, 0.94f, 0.7f));
	Sky->RecaptureSky();
	// Two requests before a capture leave one stale flag but count as two, so the counter tells
	// how often a capture was asked for and not how often one was made.
	Sky->RecaptureSky();
	EXPECT_TRUE(Sky->IsCaptureStale());
	EXPECT_EQ(Sky->GetRecaptureCount(), 2);
	EXPECT_FLOAT_EQ(Sky->Intensity, 0.5f);
	// The expected value goes through the same linear to sRGB conversion, so the test does not
	// depend on hand-computed bytes.
	EXPECT_EQ(Sky->LightColor, FLinearColor(1.0f, 0.94f, 0.7f).ToFColor(true));

	UTextureCube* Cube = NewObject<UTextureCube>(GetTransientPackage());
	// The source type is switched by hand first. The test relies on SetCubemap for the cubemap
	// alone.
	Sky->SourceType = SLS_SpecifiedCubemap;
	Sky->SetCubemap(Cube);
	EXPECT_EQ(Sky->Cubemap, Cube);
}

TEST(LightComponentTest, SunMarksItselfForTheAtmosphere)
{
	UDirectionalLightComponent* Sun = MakeComponent<UDirectionalLightComponent>();
	Sun->SetAtmosphereSunLight(true);
	Sun->SetIntensity(45000.0f);
	EXPECT_TRUE(Sun->bAtmosphereSunLight);
	EXPECT_FLOAT_EQ(Sun->Intensity, 45000.0f);
	// Switched back off, so the flag is shown to follow the argument and not just to be raised.
	Sun->SetAtmosphereSunLight(false);
	EXPECT_FALSE(Sun->bAtmosphereSunLight);

	const USkyAtmosphereComponent* Sky = MakeComponent<USkyAtmosphereComponent>();
	EXPECT_FLOAT_EQ(Sky->BottomRadius, 6360.0f);
	EXPECT_FLOAT_EQ(Sky->AtmosphereHeight, 100.0f);
	EXPECT_EQ(Sky->GroundAlbedo, FColor(170, 170, 170));
}

TEST(LightComponentTest, HeightFogDefaultsAndSetters)
{
	UExponentialHeightFogComponent* Fog = MakeComponent<UExponentialHeightFogComponent>();
	EXPECT_FLOAT_EQ(Fog->FogDensity, 0.02f);
	EXPECT_FLOAT_EQ(Fog->FogHeightFalloff, 0.2f);
	EXPECT_FLOAT_EQ(Fog->FogMaxOpacity, 1.0f);
	EXPECT_FLOAT_EQ(Fog->StartDistance, 0.0f);
	EXPECT_FLOAT_EQ(Fog->SecondFogData.FogDensity, 0.0f);
	EXPECT_FALSE(Fog->bEnableVolumetricFog);
	EXPECT_FLOAT_EQ(Fog->VolumetricFogScatteringDistribution, 0.2f);
	EXPECT_EQ(Fog->VolumetricFogAlbedo, FColor::White);

	// The atmosphere fog of a level.
	Fog->SetFogDensity(0.012f);
	Fog->SetFogHeightFalloff(0.02f);
	// The setter speaks of a colour, but the value ends up in FogInscatteringLuminance, the field
	// read back below.
	Fog->SetFogInscatteringColor(FLinearColor(0.95f, 0.92f, 0.75f));
	Fog->SetStartDistance(200.0f);
	Fog->SetFogCutoffDistance(0.0f);
	Fog->SetFogMaxOpacity(0.7f);
	Fog->SetVolumetricFog(true);
	Fog->SetVolumetricFogScatteringDistribution(0.3f);
	Fog->SetVolumetricFogExtinctionScale(0.5f);
	Fog->SetVolumetricFogAlbedo(FColor(255, 250, 220));
	Fog->SetVolumetricFogEmissive(FLinearColor(0.02f, 0.018f, 0.01f));
	// The second layer has its own density, falloff and height offset in SecondFogData. Its values
	// differ from those of the first layer, so a setter that wrote to the wrong layer would show.
	Fog->SetSecondFogDensity(0.01f);
	Fog->SetSecondFogHeightFalloff(0.5f);
	Fog->SetSecondFogHeightOffset(25.0f);
	EXPECT_FLOAT_EQ(Fog->FogDensity, 0.012f);
	EXPECT_FLOAT_EQ(Fog->FogHeightFalloff, 0.02f);
	EXPECT_EQ(Fog->FogInscatteringLuminance, FLinearColor(0.95f, 0.92f, 0.75f));
	EXPECT_FLOAT_EQ(Fog->StartDistance, 200.0f);
	EXPECT_FLOAT_EQ(Fog->FogMaxOpacity, 0.7f);
	EXPECT_TRUE(Fog->bEnableVolumetricFog);
	EXPECT_FLOAT_EQ(Fog->VolumetricFogScatteringDistribution, 0.3f);
	EXPECT_FLOAT_EQ(Fog->VolumetricFogExtinctionScale, 0.5f);
	EXPECT_EQ(Fog->VolumetricFogAlbedo, FColor(255, 250, 220));
	EXPECT_FLOAT_EQ(Fog->SecondFogData.FogDensity, 0.01f);
	EXPECT_FLOAT_EQ(Fog->SecondFogData.FogHeightFalloff, 0.5f);
	EXPECT_FLOAT_EQ(Fog->SecondFogData.FogHeightOffset, 25.0f);
	EXPECT_FLOAT_EQ(Fog->FogDensity, 0.012f) << "the second layer leaves the first alone";
}

// A light spawned on an actor is a scene component like any other: it registers and follows its parent.
class LightComponentWorldTest : public FEngineWorldTest
{
};

TEST_F(LightComponentWorldTest, AttachedLightFollowsItsParentAndHidesWithIt)
{
	AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
	ASSERT_NE(Owner, nullptr);
	USceneComponent* Root = NewObject<USceneComponent>(Owner);
	Owner->SetRootComponent(Root);
	Root->RegisterComponent();
	USpotLightComponent* Light = NewObject<USpotLightComponent>(Owner);
	// Attached before it is registered, with an offset relative to the root.
	Light->SetupAttachment(Root);
	Light->SetRelativeLocation(FVector(125.0, 0.0, -26.0));
	Light->RegisterComponent();
	// Moving only the root has to move the light. Nothing is rotated or scaled, so the offset
	// simply adds up: z = 200 - 26 = 174, and x stays 125.
	Root->SetWorldLocation(FVector(0.0, 0.0, 200.0));
	EXPECT_TRUE(Light->GetComponentLocation().Equals(FVector(125.0, 0.0, 174.0), 1e-6)) << Light->GetComponentLocation().ToString().ToUtf8();
	// The second argument passes the change on to attached components. The light is never hidden
	// directly, so its state can come only from the root.
	Root->SetVisibility(false, true);
	EXPECT_FALSE(Light->IsVisible());
}
} // namespace
