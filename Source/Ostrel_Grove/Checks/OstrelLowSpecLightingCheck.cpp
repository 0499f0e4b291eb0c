// Foundation check of the low-end lighting path: with the engine's dynamic indirect lighting switched off, a room lit
// by a rect light gets one cheap shadowless fill under its ceiling, as bright as the room is, dark in a blackout
// whatever the quality setting does, and gone as soon as the indirect lighting returns; authored point lights stay.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/ConsoleManager.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

namespace
{
constexpr float Tolerance = OstrelChecks::Tolerance;

// A light owned by the generator and registered.
template <typename LightType>
LightType* NewRegisteredLight(AOstrelLevelGenerator& Generator)
{
	LightType* Light = NewObject<LightType>(&Generator);
	Light->SetMobility(EComponentMobility::Movable);
	Light->RegisterComponent();
	return Light;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLowSpecLightingTest, "Ostrel.Foundation.LowSpecLighting", OstrelChecks::EditorCheckFlags)

bool FOstrelLowSpecLightingTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	AOstrelLevelGenerator& G = *Generator;

	// A room lit by a rect light dimmed to a quarter of its reference, half faded by distance.
	URectLightComponent* Rect = NewRegisteredLight<URectLightComponent>(G);
	Rect->SetIntensity(25.0f);
	FRoomData Record;
	Record.RectLight = Rect;
	Record.RectLightBaseIntensity = 100.0f;
	Record.LowSpecFillLumens = 600.0f;
	Record.LowSpecFillOffset = FVector(500.0, 500.0, 270.0);
	Record.LowSpecFillRadius = 850.0f;
	Record.LightDistanceFade = 0.5f;
	FRoomData& Room = G.LoadedRooms.Add(0, Record);

	// The low graphics quality: no dynamic indirect lighting.
	IConsoleVariable* Lumen = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Lumen.DiffuseIndirect.Allow"));
	int32 AuthoredLumen = 1;
	if (TestNotNull(TEXT("Graphics quality exposes the Lumen setting"), Lumen))
	{
		AuthoredLumen = Lumen->GetInt();
		Lumen->Set(0);
	}

	// The fill follows the room's current brightness, and a blackout darkens it through any quality change.
	G.RefreshLowSpecLighting();
	UPointLightComponent* Fill = Room.Light;
	if (TestNotNull(TEXT("Low lighting creates a ceiling fill"), Fill))
	{
		TestEqual(TEXT("Fill inherits current room brightness, including dimming"), Fill->Intensity, 150.0f, Tolerance);
		TestFalse(TEXT("Fill avoids additional shadow work"), Fill->CastShadows);
		TestEqual(TEXT("Fill uses stored layer-local position"), Fill->GetComponentLocation(), FVector(500.0, 500.0, 270.0), Tolerance);
		G.UpdateLowSpecFillLight(Room, true);
		TestTrue(TEXT("Repeated refresh does not duplicate lights"), Room.Light.Get() == Fill);
		G.MulticastStartBlackout_Implementation(10.0f);
		TestEqual(TEXT("Blackout removes fill illumination"), Fill->Intensity, 0.0f, Tolerance);
		G.UpdateLowSpecFillLight(Room, false);
		TestNull(TEXT("High lighting retires the fill"), Room.Light.Get());
		G.UpdateLowSpecFillLight(Room, true);
		UPointLightComponent* DarkFill = Room.Light;
		if (TestNotNull(TEXT("Changing quality during blackout cannot restore illumination"), DarkFill))
		{
			TestEqual(TEXT("Changing quality during blackout cannot restore illumination"), DarkFill->Intensity, 0.0f, Tolerance);
		}
		G.MulticastEndBlackout_Implementation();
		if (DarkFill)
		{
			TestEqual(TEXT("Blackout recovery restores authored fill with distance fade"), DarkFill->Intensity, 300.0f, Tolerance);
		}
		if (Lumen)
		{
			Lumen->Set(1);
		}
		G.RefreshLowSpecLighting();
		TestNull(TEXT("Switching back to Lumen removes the fallback immediately"), Room.Light.Get());
	}

	// A point light the room was built with survives both quality paths.
	UPointLightComponent* Authored = NewRegisteredLight<UPointLightComponent>(G);
	Room.Light = Authored;
	G.UpdateLowSpecFillLight(Room, true);
	G.UpdateLowSpecFillLight(Room, false);
	TestTrue(TEXT("Quality changes preserve authored point lights"), Room.Light.Get() == Authored);

	// Without a rect light there is nothing to fill in for.
	Room.Light = nullptr;
	Room.RectLight = nullptr;
	G.UpdateLowSpecFillLight(Room, true);
	TestNull(TEXT("Unlit and point-only rooms gain no invented fill"), Room.Light.Get());

	if (Lumen)
	{
		Lumen->Set(AuthoredLumen);
	}
	return true;
}
