// Foundation check of the distant surface lighting hand-off: a room of a level that blends its surface lighting
// enrols its floor and wall pieces and gives each the distances where real light hands over to the cheap fill and
// the fill's strength, which follows the room's darkness, its flicker and the blackout; the distances follow the
// room size and the render radius, and neither collision nor the wall opacity slot is ever touched. A level that
// does not blend enrols nothing. Runs with the shipped room size and with rooms of 10 m.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/PrimitiveComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace
{
constexpr const TCHAR* SourceThemePath = TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby");
constexpr float Tolerance = OstrelChecks::Tolerance;
// The custom data slots of an enrolled surface.
constexpr int32 StartSlot = 28;
constexpr int32 EndSlot = 29;
constexpr int32 FillSlot = 30;
constexpr int32 OpacitySlot = 31;

float SlotOf(const UPrimitiveComponent& Surface, int32 Slot)
{
	const TArray<float>& Data = Surface.GetCustomPrimitiveData();
	return Data.IsValidIndex(Slot) ? Data[Slot] : -1.0f;
}

// One run with rooms of the given size, in a world of its own.
void CheckRoomSize(FAutomationTestBase& Check, const UOstrelLevelTheme& Source, float S)
{
	UOstrelLevelTheme* Theme = OstrelChecks::DuplicateTheme(Source);
	Theme->RoomSize = S;
	Theme->bBlendDistantSurfaceLighting = true;
	Theme->bLightsFlicker = true;
	OstrelChecks::FCheckWorld World(true);
	AOstrelLevelGenerator* Spawned = World ? OstrelChecks::SpawnGenerator(World, Theme) : nullptr;
	if (!Check.TestNotNull(TEXT("Surface lighting fixture has a generator"), Spawned))
	{
		return;
	}
	AOstrelLevelGenerator& Generator = *Spawned;
	Generator.ApplyTheme();
	Generator.RenderRadius = 4;
	Generator.GenerateRoom(0, 0);

	FRoomData* Room = Generator.LoadedRooms.Find(Generator.GetRoomKey(0, 0));
	if (Check.TestNotNull(TEXT("Generated room exists"), Room))
	{
		UPrimitiveComponent* Surface = Room->SurfaceLightingComponents.IsEmpty() ? nullptr : Room->SurfaceLightingComponents[0].Get();
		if (Check.TestNotNull(TEXT("Near geometry enrolled"), Surface))
		{
			Check.TestEqual(TEXT("Start matches ceiling and light handoff"), SlotOf(*Surface, StartSlot), 1.65f * S, Tolerance);
			Check.TestEqual(TEXT("End follows Low render distance"), SlotOf(*Surface, EndSlot), 3.0f * S, Tolerance);
			Check.TestEqual(TEXT("New surface initially enabled"), SlotOf(*Surface, FillSlot), 1.0f, Tolerance);
			const ECollisionEnabled::Type Collision = Surface->GetCollisionEnabled();

			Room->LightDimFactor = 0.2f;
			Room->FlickerLevel = 0.5f;
			Generator.ApplyRoomSurfaceLighting(*Room, false);
			Check.TestEqual(TEXT("Smiler and flicker dim cosmetic fill independently of culled real light"), SlotOf(*Surface, FillSlot), 0.1f, 0.00000001f);

			Generator.ApplyRoomLightEmissive(*Room, true);
			Check.TestEqual(TEXT("Blackout immediately disables fill"), SlotOf(*Surface, FillSlot), 0.0f, Tolerance);
			Room->LightDimFactor = 1.0f;
			Room->FlickerLevel = 1.0f;
			Generator.ApplyRoomLightEmissive(*Room, false);
			Check.TestEqual(TEXT("Restoration enables fill"), SlotOf(*Surface, FillSlot), 1.0f, Tolerance);

			Generator.RenderRadius = 3;
			Generator.ApplyRoomSurfaceLighting(*Room, false);
			Check.TestEqual(TEXT("Distance change updates start"), SlotOf(*Surface, StartSlot), 1.1f * S, Tolerance);
			Check.TestEqual(TEXT("Distance change updates end"), SlotOf(*Surface, EndSlot), 2.0f * S, Tolerance);
			Check.TestTrue(TEXT("Surface lighting never alters collision"), Surface->GetCollisionEnabled() == Collision);

			Surface->SetCustomPrimitiveDataFloat(OpacitySlot, 0.37f);
			Generator.ApplyRoomSurfaceLighting(*Room, false);
			Check.TestEqual(TEXT("Lighting leaves wall opacity slot untouched"), SlotOf(*Surface, OpacitySlot), 0.37f, Tolerance);
		}

		Theme->bBlendDistantSurfaceLighting = false;
		Generator.GenerateRoom(1, 0);
		const FRoomData* Ordinary = Generator.LoadedRooms.Find(Generator.GetRoomKey(1, 0));
		Check.TestTrue(TEXT("Ordinary themes have no surface update work"), Ordinary && Ordinary->SurfaceLightingComponents.IsEmpty());
	}
	World.Destroy();
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSurfaceLightingHandoffTest, "Ostrel.Foundation.SurfaceLightingHandoff", OstrelChecks::EditorCheckFlags)

bool FOstrelSurfaceLightingHandoffTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Source = OstrelChecks::LoadTheme(SourceThemePath);
	if (!TestNotNull(TEXT("Actual source theme exists"), Source))
	{
		return false;
	}
	for (const float S : {Source->RoomSize, 1000.0f})
	{
		CheckRoomSize(*this, *Source, S);
	}
	return true;
}
