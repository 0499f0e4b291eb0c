// The distant lit look: a surface past the reach of every light is drawn as lit by the light around the viewer when
// its custom data or its material asks for it, and stays dark when it does not, when its room is in a blackout or
// when the viewer's own lights are off.

#include "Runtime/Render/RenderTestFixture.h"

#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

#include <optional>
#include <utility>
#include <vector>

namespace
{
class DistantLightingTest : public FRenderWorldTest
{
protected:
	// A box of the engine's cube over [Min, Max] in a flat pale colour.
	UStaticMeshComponent* AddBox(const FVector& Min, const FVector& Max, UMaterialInstanceDynamic*& OutMaterial)
	{
		AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		UStaticMeshComponent* Box = NewObject<UStaticMeshComponent>(Owner);
		Owner->SetRootComponent(Box);
		Box->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
		Box->SetRelativeLocation((Min + Max) / 2.0);
		Box->SetRelativeScale3D((Max - Min) / 100.0);
		OutMaterial = UMaterialInstanceDynamic::Create(nullptr, Box);
		OutMaterial->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.7f, 0.7f, 0.7f));
		Box->SetMaterial(0, OutMaterial);
		Box->RegisterComponent();
		return Box;
	}

	// A lit floor around the viewer under a ceiling light that reaches 11 m, and a tall wall 50 m ahead.
	void BuildScene()
	{
		UMaterialInstanceDynamic* FloorMaterial = nullptr;
		AddBox(FVector(-1000.0, -1000.0, -10.0), FVector(1000.0, 1000.0, 0.0), FloorMaterial);
		Wall = AddBox(FVector(5000.0, -4000.0, 0.0), FVector(5100.0, 4000.0, 3000.0), WallMaterial);
		AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		Light = NewObject<URectLightComponent>(Owner);
		Owner->SetRootComponent(Light);
		Light->SetRelativeLocation(FVector(0.0, 0.0, 290.0));
		Light->SetRelativeRotation(FRotator(-90.0, 0.0, 0.0));
		Light->SetIntensityUnits(ELightUnits::Candelas);
		Light->SetIntensity(110.0f);
		Light->SetAttenuationRadius(1100.0f);
		Light->RegisterComponent();
	}

	// The wall's mean brightness above the floor's horizon.
	double WallLuma()
	{
		const TArray<FColor> Pixels = Capture(MakeView(FVector(0.0, 0.0, 170.0), 0.0));
		EXPECT_EQ(Pixels.Num(), Width * Height);
		return Region(Pixels, 0.2, 0.25, 0.8, 0.45).Luma();
	}

	UStaticMeshComponent* Wall = nullptr;
	UMaterialInstanceDynamic* WallMaterial = nullptr;
	URectLightComponent* Light = nullptr;
};

TEST_F(DistantLightingTest, AFarSurfaceTakesTheLitLookOnlyWhenItAsksAndItsLightIsOn)
{
	struct FCase
	{
		const char* Name;
		std::vector<std::pair<int32, float>> Data;
		std::optional<float> MaterialLight;
		bool bViewerLit;
		bool bLitLook;
	};
	const FCase Cases[] = {
		{"a plain surface", {}, std::nullopt, true, false},
		{"custom data: blend from 10 to 30 m, full light", {{28, 1000.0f}, {29, 3000.0f}, {30, 1.0f}}, std::nullopt, true, true},
		{"custom data in a blackout", {{28, 1000.0f}, {29, 3000.0f}, {30, 0.0f}}, std::nullopt, true, false},
		{"custom data past the wall's distance", {{28, 8000.0f}, {29, 9000.0f}, {30, 1.0f}}, std::nullopt, true, false},
		{"only the wall fade set", {{31, 1.0f}}, std::nullopt, true, false},
		{"the wall fade set, the material asks", {{31, 1.0f}}, 1.0f, true, true},
		{"the material asks", {}, 1.0f, true, true},
		{"the material in a blackout", {}, 0.0f, true, false},
		{"custom data, the viewer's light off", {{28, 1000.0f}, {29, 3000.0f}, {30, 1.0f}}, std::nullopt, false, false},
	};
	for (const FCase& Case : Cases)
	{
		BuildScene();
		for (const auto& [Slot, Value] : Case.Data)
		{
			Wall->SetCustomPrimitiveDataFloat(Slot, Value);
		}
		if (Case.MaterialLight)
		{
			WallMaterial->SetScalarParameterValue(TEXT("DistantLightEnabled"), *Case.MaterialLight);
		}
		Light->SetIntensity(Case.bViewerLit ? 110.0f : 0.0f);
		const double Luma = WallLuma();
		if (Case.bLitLook)
		{
			EXPECT_GT(Luma, 40.0) << Case.Name;
		}
		else
		{
			EXPECT_LT(Luma, 8.0) << Case.Name;
		}
		World->DestroyWorld(false);
		World = UWorld::CreateWorld(EWorldType::Game, false);
	}
}
} // namespace
