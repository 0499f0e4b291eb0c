// Faces of different boxes in one plane (floor tiles overlapping at the cells' edges, walls meeting along a line) show
// one of the two boxes over the whole overlap, not stripes of both that crawl as the view moves.

#include "Runtime/Render/RenderTestFixture.h"

#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

namespace
{
class CoplanarFacesTest : public FRenderWorldTest
{
protected:
	// A slab of the engine's cube, its top at Top, over [X0, X1] x [Y0, Y1], in a flat colour.
	void AddSlab(double X0, double X1, double Y0, double Y1, double Top, const FLinearColor& Color)
	{
		AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		UStaticMeshComponent* Slab = NewObject<UStaticMeshComponent>(Owner);
		Owner->SetRootComponent(Slab);
		Slab->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
		Slab->SetRelativeLocation(FVector((X0 + X1) / 2.0, (Y0 + Y1) / 2.0, Top - 5.0));
		Slab->SetRelativeScale3D(FVector((X1 - X0) / 100.0, (Y1 - Y0) / 100.0, 0.1));
		UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(nullptr, Slab);
		Material->SetVectorParameterValue(TEXT("BaseColor"), Color);
		Slab->SetMaterial(0, Material);
		Slab->RegisterComponent();
	}
};

TEST_F(CoplanarFacesTest, OverlappingFacesInOnePlaneShowOneBoxNotStripes)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	// Two tiles 10 cm above the carpet overlapping from x = 600 to 800 cm, seen from 100 cm, 2.5 m up, looking 30
	// degrees down: the overlap fills the rows from about 0.33 to 0.43 of the picture's height.
	AddSlab(300.0, 800.0, 300.0, 700.0, 10.0, FLinearColor(0.8f, 0.02f, 0.02f));
	AddSlab(600.0, 1000.0, 300.0, 700.0, 10.0, FLinearColor(0.02f, 0.02f, 0.8f));
	for (const double Yaw : {0.0, 3.0, -3.0})
	{
		const TArray<FColor> Pixels = Capture(MakeView(FVector(100.0, 500.0, 250.0), Yaw, -30.0));
		ASSERT_EQ(Pixels.Num(), Width * Height);
		int32 Red = 0;
		int32 Blue = 0;
		for (int32 Y = Height * 35 / 100; Y < Height * 42 / 100; ++Y)
		{
			for (int32 X = Width * 2 / 5; X < Width * 3 / 5; ++X)
			{
				const FColor& Pixel = Pixels[Y * Width + X];
				Red += Pixel.R > Pixel.B + 40 ? 1 : 0;
				Blue += Pixel.B > Pixel.R + 40 ? 1 : 0;
			}
		}
		EXPECT_GT(Red + Blue, 1500) << "the overlap is in view at yaw " << Yaw;
		EXPECT_LT(std::min(Red, Blue), (Red + Blue) / 100) << "one tile over the whole overlap at yaw " << Yaw << ": " << Red << " red, " << Blue << " blue";
	}
}
} // namespace
