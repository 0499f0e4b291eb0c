#include "Runtime/Render/RenderTestFixture.h"

#include "Render/ImageUtils.h"

#include <fstream>

// Looks at the first room from its middle and writes the picture for a person to look at.
TEST_F(FRenderWorldTest, SmokeWritesPicture)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	const TArray<FColor> Pixels = Capture(MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-300.0, -300.0, 170.0), 45.0));
	TArray<uint8> Png;
	ASSERT_TRUE(FImageUtils::PNGCompressImageArray(Width, Height, Pixels, Png));
	std::ofstream("/tmp/render_smoke.png", std::ios::binary).write(reinterpret_cast<const char*>(Png.GetData()), Png.Num());
}
