// Foundation checks of room lighting by layer: every room's light, hum, fixture glow and distance fade follow the
// theme of its own layer, never the generator's applied copies; and each layer keeps its own blackout schedule,
// whose start and end reach the layer's lights and hum at once and the local viewer's fog choice.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace
{
// Both tests compare floats with this tolerance. The alarm check passes its own 0.01 instead,
// because its expected value is a literal rounded to three decimals.
constexpr float Tolerance = OstrelChecks::Tolerance;

// A component of the generator, attached to its root and registered.
template <typename ComponentType>
ComponentType* AddComponent(AOstrelLevelGenerator& Generator)
{
	// The generator is the outer of the new component, and the attachment is set up before
	// registration, since SetupAttachment is meant for components that are not registered yet.
	ComponentType* Component = NewObject<ComponentType>(&Generator);
	Component->SetupAttachment(Generator.GetRootComponent());
	Component->RegisterComponent();
	return Component;
}

// The layer keeps a pointer to the theme, not a copy of its values. That is why the tests can edit
// a theme after this call and expect the next update or compute call to follow the edit. Adding
// may reallocate LevelLayers, so a reference from FindLayer must not be held across it.
void AddLayer(AOstrelLevelGenerator& Generator, UOstrelLevelTheme* Theme, int32 LayerIndex)
{
	FLevelLayerInfo Layer;
	Layer.Theme = Theme;
	Layer.LayerIndex = LayerIndex;
	Layer.bInitialized = true;
	Generator.LevelLayers.Add(Layer);
}

// The layer must have been added before: the search result is dereferenced without a null check.
FLevelLayerInfo& FindLayer(AOstrelLevelGenerator& Generator, int32 LayerIndex)
{
	return *Generator.LevelLayers.FindByPredicate([LayerIndex](const FLevelLayerInfo& Layer) { return Layer.LayerIndex == LayerIndex; });
}

// Writes only the flags and does not go through SetLayerBlackout. Lights and hum therefore show
// the change only after the caller's next UpdateRoomLights.
void SetEveryLayerBlackout(AOstrelLevelGenerator& Generator, bool bBlackout)
{
	for (FLevelLayerInfo& Layer : Generator.LevelLayers)
	{
		Layer.bInBlackout = bBlackout;
	}
}

// The rooms of a check, found by cell and layer each time: adding a room may move the others.
class FRooms
{
public:
	// Holds the generator by reference, so the generator must outlive this helper. The methods can
	// be const and still add rooms, because the reference itself does not change.
	explicit FRooms(AOstrelLevelGenerator& InGenerator) : Generator(InGenerator) {}

	// The returned reference points into the LoadedRooms map and is good only until the next Add.
	// Components given to a room are separate objects, so pointers to them stay usable after the
	// map moves its rooms.
	FRoomData& Add(int32 GridX, int32 GridY, int32 LayerIndex) const
	{
		FRoomData Room;
		Room.GridX = GridX;
		Room.GridY = GridY;
		Room.LayerIndex = LayerIndex;
		Room.bBuilt = true;
		return Generator.LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(GridX, GridY, LayerIndex), Room);
	}

	// The room must exist, as a missing key would dereference null. Use this lookup instead of a
	// kept reference once another room has been added.
	FRoomData& operator()(int32 GridX, int32 GridY, int32 LayerIndex) const
	{
		return *Generator.LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(GridX, GridY, LayerIndex));
	}

	// The room's point light at the intensity, created at the base intensity as the generator records its lights.
	UPointLightComponent* GivePointLight(FRoomData& Room, float BaseIntensity, float Intensity) const
	{
		// RoomLights and RoomLightBaseIntensities are parallel arrays, so both get an entry in the
		// same call and keep the same index. Intensity may differ from BaseIntensity, to start a
		// room in an already dimmed state: the blackout test passes 800 and 200.
		UPointLightComponent* Light = AddComponent<UPointLightComponent>(Generator);
		Light->SetIntensity(Intensity);
		Room.Light = Light;
		Room.LightBaseIntensity = BaseIntensity;
		Room.RoomLights.Add(Light);
		Room.RoomLightBaseIntensities.Add(BaseIntensity);
		return Light;
	}

	// Works like GivePointLight but fills the rect light's own fields, while sharing the two
	// parallel arrays with the point light.
	URectLightComponent* GiveRectLight(FRoomData& Room, float BaseIntensity, float Intensity) const
	{
		URectLightComponent* Light = AddComponent<URectLightComponent>(Generator);
		Light->SetIntensity(Intensity);
		Room.RectLight = Light;
		Room.RectLightBaseIntensity = BaseIntensity;
		Room.RoomLights.Add(Light);
		Room.RoomLightBaseIntensities.Add(BaseIntensity);
		return Light;
	}

	// Volume is only the starting multiplier. The checks expect updates to replace it with the
	// theme's hum volume scaled by the room's factors.
	UAudioComponent* GiveHum(FRoomData& Room, float Volume) const
	{
		UAudioComponent* Hum = AddComponent<UAudioComponent>(Generator);
		Hum->SetVolumeMultiplier(Volume);
		Room.HumAudio = Hum;
		return Hum;
	}

private:
	AOstrelLevelGenerator& Generator;
};

using FViewers = TArray<FOstrelStreamingCell>;

// The render-radius hand-off of a ceiling-lit level, for one render radius: full light next to the viewer, a fade
// that starts inside the radius and reaches 0 one cell inside it without a jump.
void ExpectCeilingHandoff(FAutomationTestBase& Check, AOstrelLevelGenerator& Generator, int32 Radius)
{
	// ComputeLightDistanceFade takes a squared distance in cells and a layer index. With radius 3,
	// Last is 2: one cell away must be fully lit, 1.6 cells (2.56 squared) partly lit, and 2 cells
	// (4 squared) dark. The radius written here stays set on the generator after the call.
	Generator.RenderRadius = Radius;
	const double Last = Radius - 1;
	Check.TestEqual(TEXT("Handoff keeps neighbouring rooms fully lit"), Generator.ComputeLightDistanceFade(1.0, 1), 1.0f, Tolerance);
	const float Inside = Generator.ComputeLightDistanceFade(FMath::Square(0.8 * Last), 1);
	Check.TestTrue(TEXT("Lights begin fading inside each actual render radius"), Inside > 0.0f && Inside < 1.0f);
	Check.TestEqual(TEXT("Generated lights reach zero before render-circle removal"), Generator.ComputeLightDistanceFade(Last * Last, 1), 0.0f, Tolerance);
	// Probes a thousandth of a cell before the endpoint. A fade that stopped at some minimum
	// brightness and then dropped to 0 would pass the check above but fail here.
	Check.TestTrue(TEXT("Handoff has no authored-minimum jump at its endpoint"), Generator.ComputeLightDistanceFade(FMath::Square(Last - 0.001), 1) < 0.001f);
}

// Which of the two fogs is shown.
struct FFogPair
{
	UExponentialHeightFogComponent* Atmosphere = nullptr;
	UExponentialHeightFogComponent* Void = nullptr;

	// Both flags are tested, so the result is false when the two fogs show together as well as
	// when only the void shows. Both pointers must be set before the call.
	bool ShowsAtmosphere() const { return Atmosphere->GetVisibleFlag() && !Void->GetVisibleFlag(); }
};
} // namespace

// The test takes one generator through a chain of states. Theme flags, room factors and the render
// radius set by one block are still in force in the next, so moving or dropping a block changes
// what later checks measure.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLayerLightingFadeTest, "Ostrel.Foundation.LayerLightingFade", OstrelChecks::EditorCheckFlags)

bool FOstrelLayerLightingFadeTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	if (!TestNotNull(TEXT("Lighting fade fixture world"), World.Get()))
	{
		return false;
	}
	UOstrelLevelTheme* A = OstrelChecks::NewTransientTheme(TEXT("LayerFadeA"));
	UOstrelLevelTheme* B = OstrelChecks::NewTransientTheme(TEXT("LayerFadeB"));
	AOstrelLevelGenerator* Generator = OstrelChecks::SpawnGenerator(World, A);
	if (!TestNotNull(TEXT("Lighting fade fixture generator"), Generator))
	{
		return false;
	}
	AOstrelLevelGenerator& G = *Generator;

	// Two layers with opposite fade policies under a generator whose applied policy is no fade.
	A->bLightDistanceFade = true;
	// The room stands 6 cells from its viewer. That is past A's end of 4, so layer 1 must go dark,
	// and it is inside B's range of 4 to 8, which matters once B's fade is turned on.
	A->LightFadeStartTiles = 2;
	A->LightFadeEndTiles = 4;
	A->FluorescentHumVolume = 0.4f;
	B->bLightDistanceFade = false;
	B->LightFadeStartTiles = 4;
	B->LightFadeEndTiles = 8;
	AddLayer(G, A, 1);
	AddLayer(G, B, 2);
	// If the update read this applied copy instead of the layer's theme, the room on layer 1 would
	// stay at full light and the first check would fail.
	G.ThemeCache.Lights.bLightDistanceFade = false;

	const FRooms Rooms(G);
	// First is used only until the next Rooms.Add, which may move it. After that the room is
	// looked up again through Rooms(6, 0, 1).
	FRoomData& First = Rooms.Add(6, 0, 1);
	First.LightDimFactor = 0.5f;
	UAudioComponent* Hum = Rooms.GiveHum(First, 1.0f);
	UPointLightComponent* Point = Rooms.GivePointLight(First, 800.0f, 800.0f);
	URectLightComponent* Rect = Rooms.GiveRectLight(Rooms.Add(6, 0, 2), 1200.0f, 1200.0f);
	// One viewer origin for each layer, both at cell (0, 0), so each room has a viewer on its own
	// layer at the same distance of 6 cells.
	const FViewers Origins{{0, 0, 1}, {0, 0, 2}};
	G.UpdateRoomLights(Origins);
	TestEqual(TEXT("Fading level ignores global no-fade setting"), Rooms(6, 0, 1).LightDistanceFade, 0.0f, Tolerance);
	TestFalse(TEXT("Distant point light is hidden"), Point->GetVisibleFlag());
	TestEqual(TEXT("Distant point intensity is zero"), Point->Intensity, 0.0f, Tolerance);
	TestEqual(TEXT("Other level retains its no-fade policy"), Rooms(6, 0, 2).LightDistanceFade, 1.0f, Tolerance);
	TestTrue(TEXT("No-fade rect light remains visible"), Rect->GetVisibleFlag());
	TestEqual(TEXT("No-fade rect light retains authored intensity"), Rect->Intensity, 1200.0f, Tolerance);

	// Restoring the faded light, and the hum written only when its volume changes.
	A->bLightDistanceFade = false;
	G.UpdateRoomLights(Origins);
	TestTrue(TEXT("Disabling fade restores a previously hidden light"), Point->GetVisibleFlag());
	// The base of 800 times the dim factor of 0.5 gives 400. The fade hid the light without losing
	// the base intensity or the dimming.
	TestEqual(TEXT("Restoration retains smiler dim factor"), Point->Intensity, 400.0f, Tolerance);
	// The theme's volume of 0.4 times the dim factor of 0.5 gives 0.2, replacing the 1.0 the hum
	// started with.
	TestEqual(TEXT("Hum restoration uses own theme and dim factor"), Hum->VolumeMultiplier, 0.2f, Tolerance);
	// The modulation range serves as a marker. The volume setter puts it back to 1, so 0.6 and 0.8
	// can survive the hundred updates only if none of them calls the setter for an unchanged
	// volume.
	Hum->VolumeModulationMin = 0.6f;
	Hum->VolumeModulationMax = 0.8f;
	for (int32 Update = 0; Update < 100; ++Update)
	{
		G.UpdateRoomLights(Origins);
	}
	TestEqual(TEXT("Unchanged hum updates skip setter modulation reset"), Hum->VolumeModulationMin, 0.6f, Tolerance);
	TestEqual(TEXT("Unchanged hum updates preserve upper modulation"), Hum->VolumeModulationMax, 0.8f, Tolerance);
	// The new target is 0.8 times 0.5, or 0.4. As the volume really changes now, the setter must
	// run and the marker must return to 1.
	A->FluorescentHumVolume = 0.8f;
	G.UpdateRoomLights(Origins);
	TestEqual(TEXT("Live authored volume change applies immediately"), Hum->VolumeMultiplier, 0.4f, Tolerance);
	TestEqual(TEXT("Changed volume executes normal audio setter"), Hum->VolumeModulationMin, 1.0f, Tolerance);
	// Writes the field directly, past the setter, while the target remains 0.4. The correction
	// works only if the update compares the target with the component's present volume, not with a
	// value remembered from its last write.
	Hum->VolumeMultiplier = 0.9f;
	G.UpdateRoomLights(Origins);
	TestEqual(TEXT("External hum change is corrected without stale cached values"), Hum->VolumeMultiplier, 0.4f, Tolerance);

	// The second layer fades by its own range.
	B->bLightDistanceFade = true;
	G.UpdateRoomLights(Origins);
	// At 6 cells the room is between B's start of 4 and end of 8, so the fade must be strictly
	// between 0 and 1. A's range of 2 to 4 would have given 0.
	const float SecondFade = Rooms(6, 0, 2).LightDistanceFade;
	TestTrue(TEXT("Second level uses its own fade range"), SecondFade > 0.0f && SecondFade < 1.0f);
	TestTrue(TEXT("Partly faded rect light remains visible"), Rect->GetVisibleFlag());

	// A blackout of every layer overrides either policy; its end brings back what each layer authored.
	SetEveryLayerBlackout(G, true);
	G.UpdateRoomLights(Origins);
	TestFalse(TEXT("No-fade level cannot restore lights during blackout"), Point->GetVisibleFlag());
	TestFalse(TEXT("Faded level remains hidden during blackout"), Rect->GetVisibleFlag());
	TestEqual(TEXT("Blackout zeroes point intensity"), Point->Intensity, 0.0f, Tolerance);
	TestEqual(TEXT("Blackout zeroes rect intensity"), Rect->Intensity, 0.0f, Tolerance);
	TestEqual(TEXT("Blackout silences hum"), Hum->VolumeMultiplier, 0.0f, Tolerance);
	SetEveryLayerBlackout(G, false);
	G.UpdateRoomLights(Origins);
	// These three values are kept now and compared further down, after the checks that change A's
	// fade and glow settings. They should show a visible light at 800 times 0.5, or 400, and a hum
	// at 0.8 times 0.5, or 0.4.
	const bool bVisibleAfterBlackout = Point->GetVisibleFlag();
	const float IntensityAfterBlackout = Point->Intensity;
	const float HumAfterBlackout = Hum->VolumeMultiplier;

	// The render-radius hand-off of a level that blends its distant ceiling lighting.
	A->bLightDistanceFade = true;
	// The authored fade starts at 6 cells, which is no nearer than the farthest distance probed
	// for radii 3, 4 and 7. The authored range alone would leave each probe fully lit, so the
	// fading found there must come from the render radius.
	A->LightFadeStartTiles = 6;
	A->LightFadeEndTiles = 12;
	A->bEnableDistantIndoorShell = true;
	A->bBlendDistantCeilingLighting = true;
	for (const int32 Radius : {3, 4, 7})
	{
		ExpectCeilingHandoff(*this, G, Radius);
	}
	// With radius 4 the hand-off would end at 3 cells. The probe of 25 is 5 cells, past that end
	// but before the authored start of 6, so a result of 1 shows that the hand-off is off.
	G.RenderRadius = 4;
	A->bBlendDistantCeilingLighting = false;
	TestEqual(TEXT("Levels without a ceiling handoff retain their authored range"), G.ComputeLightDistanceFade(25.0, 1), 1.0f, Tolerance);
	A->bBlendDistantCeilingLighting = true;
	A->bLightDistanceFade = false;
	// 100 is 10 cells, which is inside the authored range of 6 to 12 and past the hand-off's end
	// at 3. Either rule would dim it, so only the no-fade flag explains a result of 1.
	TestEqual(TEXT("Explicit no-fade policy is still respected"), G.ComputeLightDistanceFade(100.0, 1), 1.0f, Tolerance);

	// Fixture glow between the cosmetic brightness far away and the actual one nearby.
	FRoomData Lamp;
	Lamp.GridX = 6;
	Lamp.LayerIndex = 1;
	Lamp.LightDistanceFade = 0.0f;
	// The second argument is the actual brightness and the third the cosmetic one. At a fade of 0
	// the result is the cosmetic value, so dimming and flicker must already be in that argument to
	// reach a distant lamp.
	TestEqual(TEXT("Lamp glow remains visible when its real light reaches zero"), G.ComputeFixtureGlow(Lamp, 0.0f, 1.0f), 1.0f, Tolerance);
	TestEqual(TEXT("Smiler darkness is not bypassed by distant fixture glow"), G.ComputeFixtureGlow(Lamp, 0.0f, 0.0f), 0.0f, Tolerance);
	TestEqual(TEXT("Flicker dimming carries into a distant visible lamp"), G.ComputeFixtureGlow(Lamp, 0.0f, 0.25f), 0.25f, Tolerance);
	Lamp.LightDistanceFade = 0.5f;
	// Halfway through the fade the two brightnesses count equally: 0.3 times 0.5 plus 0.6 times
	// 0.5 is 0.45. At a fade of 1, checked next, only the actual 0.3 remains.
	TestEqual(TEXT("Fixture glow blends smoothly through the light fade"), G.ComputeFixtureGlow(Lamp, 0.3f, 0.6f), 0.45f, Tolerance);
	Lamp.LightDistanceFade = 1.0f;
	TestEqual(TEXT("Nearby lamp keeps actual interpolated brightness"), G.ComputeFixtureGlow(Lamp, 0.3f, 0.6f), 0.3f, Tolerance);
	// The fade is still 1 here, so without the blackout the glow would be 0.3. The flag is cleared
	// right after, since the following glow checks use the same layer.
	FindLayer(G, 1).bInBlackout = true;
	TestEqual(TEXT("Blackout overrides cosmetic lamp visibility"), G.ComputeFixtureGlow(Lamp, 0.3f, 1.0f), 0.0f, Tolerance);
	FindLayer(G, 1).bInBlackout = false;

	// Without the hand-off the glow follows the light, unless the theme keeps its diffusers visible.
	A->bBlendDistantCeilingLighting = false;
	Lamp.LightDistanceFade = 0.0f;
	// With the blend off, the cosmetic 1.0 is ignored and the glow is the actual brightness of 0.
	TestEqual(TEXT("Other levels keep intensity-linked fixture glow"), G.ComputeFixtureGlow(Lamp, 0.0f, 1.0f), 0.0f, Tolerance);
	A->bKeepFixtureGlowAtDistance = true;
	TestEqual(TEXT("An authored visible diffuser does not require a ceiling-lighting handoff"), G.ComputeFixtureGlow(Lamp, 0.0f, 1.0f), 1.0f, Tolerance);
	// The radius is still 4, so bounded lighting must reach 0 at 3 cells, which is the 9.0 passed
	// below. The authored range starts at 6 and the ceiling blend is off, so neither could produce
	// that 0.
	A->bLimitLightingToRenderRadius = true;
	A->bLightDistanceFade = true;
	TestEqual(TEXT("Bounded illumination reaches zero before the loaded-room boundary without changing roof-shell policy"),
		G.ComputeLightDistanceFade(9.0, 1), 0.0f, Tolerance);
	// Both flags go back before the next glow checks. Lamp still has a fade of 0, so the 0.25
	// expected there is the cosmetic argument passed through.
	A->bLimitLightingToRenderRadius = false;
	A->bLightDistanceFade = false;
	TestEqual(TEXT("Visible diffusers preserve cosmetic flicker and entity dimming"), G.ComputeFixtureGlow(Lamp, 0.0f, 0.25f), 0.25f, Tolerance);
	// Keeping the glow at a distance does not outrank a blackout: the same arguments gave 1.0
	// before the flag was set.
	FindLayer(G, 1).bInBlackout = true;
	TestEqual(TEXT("Blackouts fully extinguish persistent diffuser glow"), G.ComputeFixtureGlow(Lamp, 0.0f, 1.0f), 0.0f, Tolerance);
	FindLayer(G, 1).bInBlackout = false;
	A->bKeepFixtureGlowAtDistance = false;
	A->bBlendDistantCeilingLighting = true;

	TestTrue(TEXT("After blackout, authored no-fade lighting returns"), bVisibleAfterBlackout);
	TestEqual(TEXT("After blackout, dimmed intensity returns"), IntensityAfterBlackout, 400.0f, Tolerance);
	TestEqual(TEXT("After blackout hum returns to current authored dimmed volume"), HumAfterBlackout, 0.4f, Tolerance);

	// Alarm, steady and flickering rooms side by side, each by its own theme, while the applied copies say otherwise.
	A->bAlarmLightMode = true;
	A->AlarmPulseSpeed = 0.0f;
	A->AlarmPulseMinBrightness = 0.2f;
	B->bLightsFlicker = false;
	B->FluorescentHumVolume = 0.7f;
	UAudioComponent* SteadyHum = Rooms.GiveHum(Rooms(6, 0, 2), 1.0f);
	// Fade and dim factors are set by hand, and no UpdateRoomLights follows that would work out
	// the fades again. B still has its fade on, so without this the steady room would keep its
	// partial fade and miss 1200.
	Rooms(6, 0, 1).LightDistanceFade = 1.0f;
	Rooms(6, 0, 1).LightDimFactor = 1.0f;
	Rooms(6, 0, 2).LightDistanceFade = 1.0f;
	// Each applied copy contradicts at least one room. A leak would make the steady room pulse or
	// flicker, or take a hum volume of 9 into the results.
	G.ThemeCache.Behaviour.bLightsFlicker = true;
	G.ThemeCache.Behaviour.bAlarmLightMode = true;
	G.ThemeCache.Lights.FluorescentHumVolume = 9.0f;
	UOstrelLevelTheme* C = OstrelChecks::NewTransientTheme(TEXT("LayerFadeC"));
	C->bLightsFlicker = true;
	C->FluorescentHumVolume = 0.6f;
	AddLayer(G, C, 3);
	// This Add may move the two earlier rooms. Flickering itself stays valid below, because only
	// components are added after it, no more rooms.
	FRoomData& Flickering = Rooms.Add(6, 0, 3);
	UPointLightComponent* FlickerLight = Rooms.GivePointLight(Flickering, 800.0f, 800.0f);
	UAudioComponent* FlickerHum = Rooms.GiveHum(Flickering, 1.0f);
	Flickering.LightDistanceFade = 1.0f;
	// The level of 0.25 sets both results: 800 times 0.25 is 200 for the light, and 0.6 times 0.25
	// is 0.15 for the hum. The next flicker time is put 100 seconds ahead so that the level holds
	// through this update.
	Flickering.FlickerLevel = 0.25f;
	Flickering.NextFlickerTime = static_cast<float>(World->GetTimeSeconds() + 100.0);
	// A whole second of easing lets the steady and flickering rooms reach their levels in one update.
	G.UpdateLightFlicker(1.0f, FViewers{{6, 0, 1}, {6, 0, 2}, {6, 0, 3}});
	// The pulse speed of 0 lets the check use a fixed number. 756.227 is about 0.945 of the base
	// 800, above the authored minimum of 0.2.
	TestEqual(TEXT("Alarm room uses its own speed and minimum"), Point->Intensity, 756.227f, 0.01f);
	TestEqual(TEXT("Steady room ignores globally enabled alarm and flicker"), Rect->Intensity, 1200.0f, Tolerance);
	TestEqual(TEXT("Steady room uses own hum volume"), SteadyHum->VolumeMultiplier, 0.7f, Tolerance);
	TestEqual(TEXT("Flicker room uses independent target beside alarm and steady rooms"), FlickerLight->Intensity, 200.0f, Tolerance);
	TestEqual(TEXT("Flicker room uses own proportional hum"), FlickerHum->VolumeMultiplier, 0.15f, Tolerance);
	return true;
}

// Time in this test is the sum of the seconds passed to UpdateBlackoutSchedule: 0, 10, 2, 8 and
// then zero steps. Each expected timer follows from that sum, so changing one step shifts the
// later checks.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLayerBlackoutTest, "Ostrel.Foundation.LayerBlackout", OstrelChecks::EditorCheckFlags)

bool FOstrelLayerBlackoutTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	if (!TestNotNull(TEXT("Layer blackout fixture world"), World.Get()))
	{
		return false;
	}
	UOstrelLevelTheme* S = OstrelChecks::NewTransientTheme(TEXT("LayerBlackoutS"));
	UOstrelLevelTheme* T = OstrelChecks::NewTransientTheme(TEXT("LayerBlackoutT"));
	AOstrelLevelGenerator* Generator = OstrelChecks::SpawnGenerator(World, T);
	if (!TestNotNull(TEXT("Layer blackout fixture generator"), Generator))
	{
		return false;
	}
	AOstrelLevelGenerator& G = *Generator;

	// Two occupied layers with their own fixed schedules, and the two fogs of the local view.
	S->bBlackoutsEnabled = true;
	// Equal minimum and maximum leave no room for a random choice, so the timers can be checked as
	// exact numbers. The two layers get different values, so a shared timer would show.
	S->BlackoutMinInterval = S->BlackoutMaxInterval = 10.0f;
	S->BlackoutMinDuration = S->BlackoutMaxDuration = 2.0f;
	S->FluorescentHumVolume = 0.8f;
	S->FogDensity = 0.02f;
	T->bBlackoutsEnabled = true;
	T->BlackoutMinInterval = T->BlackoutMaxInterval = 20.0f;
	T->BlackoutMinDuration = T->BlackoutMaxDuration = 4.0f;
	T->FogDensity = 0.04f;
	AddLayer(G, S, 1);
	AddLayer(G, T, 2);
	// The schedule treats a layer as occupied by this count. Setting it by hand is enough, with no
	// player in the world yet.
	FindLayer(G, 1).ActivePlayerCount = 1;
	FindLayer(G, 2).ActivePlayerCount = 1;
	// No player state is registered at this stage, so the local fog is expected to follow the
	// active layer: layer 2, with T's density of 0.04.
	G.SetActiveLayerIndex(2);
	FFogPair Fogs;
	Fogs.Atmosphere = AddComponent<UExponentialHeightFogComponent>(G);
	Fogs.Void = AddComponent<UExponentialHeightFogComponent>(G);
	// The void fog gets a density that neither theme uses. It is checked near the end, to show
	// that choosing between the fogs changes their visibility and not this value.
	Fogs.Void->SetFogDensity(0.1f);
	G.AtmosphericFogComponent = Fogs.Atmosphere;
	G.VoidFogComponent = Fogs.Void;

	const FRooms Rooms(G);
	FRoomData& Dimmed = Rooms.Add(0, 0, 1);
	// The light starts where its factors put it: 800 times a fade of 0.5 times a dim factor of 0.5
	// is 200. The hum likewise starts at 0.8 times 0.25, or 0.2. Recovery from the blackout must
	// return to exactly these numbers.
	UPointLightComponent* Point = Rooms.GivePointLight(Dimmed, 800.0f, 200.0f);
	Dimmed.LightDistanceFade = 0.5f;
	Dimmed.LightDimFactor = 0.5f;
	UAudioComponent* Hum = Rooms.GiveHum(Dimmed, 0.2f);
	URectLightComponent* Rect = Rooms.GiveRectLight(Rooms.Add(0, 0, 2), 1200.0f, 1200.0f);

	// Each occupied layer arms its own timer, and the first one's blackout touches only its own rooms.
	G.UpdateBlackoutSchedule(0.0f);
	TestEqual(TEXT("First occupied layer initializes its authored timer"), FindLayer(G, 1).BlackoutTimer, 10.0f, Tolerance);
	TestEqual(TEXT("Second occupied layer has its independent timer"), FindLayer(G, 2).BlackoutTimer, 20.0f, Tolerance);
	// Layer 1's timer runs out and is set to the blackout's length of 2. Layer 2 still has 10 of
	// its 20 seconds left.
	G.UpdateBlackoutSchedule(10.0f);
	TestTrue(TEXT("First layer starts blackout independently"), G.IsLayerInBlackout(1));
	TestFalse(TEXT("Other layer does not inherit blackout"), G.IsLayerInBlackout(2));
	TestEqual(TEXT("First layer uses its own blackout duration"), FindLayer(G, 1).BlackoutTimer, 2.0f, Tolerance);
	TestEqual(TEXT("Remote blackout leaves local fog at its own authored density"), Fogs.Atmosphere->FogDensity, 0.04f, Tolerance);
	TestTrue(TEXT("Normal atmosphere is selected despite remote blackout"), Fogs.Atmosphere->GetVisibleFlag());
	TestFalse(TEXT("Normal atmosphere does not compete with void fog"), Fogs.Void->GetVisibleFlag());
	// No UpdateRoomLights has been called in this test, so the schedule step itself must have
	// switched off the light and the hum.
	TestEqual(TEXT("Affected point light switches off immediately"), Point->Intensity, 0.0f, Tolerance);
	TestEqual(TEXT("Affected hum stops immediately"), Hum->VolumeMultiplier, 0.0f, Tolerance);
	TestEqual(TEXT("Unaffected rect light remains unchanged"), Rect->Intensity, 1200.0f, Tolerance);

	// The local context moves into the blacked-out layer, which then ends its blackout on time.
	G.SetActiveLayerIndex(1);
	G.RefreshLayerLighting();
	TestEqual(TEXT("Moving into a blacked-out layer dims local environment"), Fogs.Atmosphere->FogDensity, 0.0f, Tolerance);
	TestFalse(TEXT("Blackout removes atmosphere from rendered selection"), Fogs.Atmosphere->GetVisibleFlag());
	TestTrue(TEXT("Blackout explicitly selects void concealment"), Fogs.Void->GetVisibleFlag());
	// These 2 seconds use up layer 1's blackout. Layer 2 goes on counting: 20 less 10 less 2
	// leaves the 8 checked below.
	G.UpdateBlackoutSchedule(2.0f);
	TestFalse(TEXT("First layer ends at its own duration"), G.IsLayerInBlackout(1));
	TestEqual(TEXT("Blackout recovery preserves distance and entity dimming"), Point->Intensity, 200.0f, Tolerance);
	TestEqual(TEXT("Recovery preserves layer-authored proportional hum"), Hum->VolumeMultiplier, 0.2f, Tolerance);
	// The active layer is now 1, so the fog returns to S's density of 0.02 and not to the 0.04 it
	// had before the blackout.
	TestEqual(TEXT("Local environment restores the actual layer theme"), Fogs.Atmosphere->FogDensity, 0.02f, Tolerance);
	TestTrue(TEXT("Recovery explicitly restores atmospheric selection"), Fogs.Atmosphere->GetVisibleFlag());
	TestFalse(TEXT("Recovery hides competing void entry"), Fogs.Void->GetVisibleFlag());
	TestEqual(TEXT("Ending first layer does not reset second timer"), FindLayer(G, 2).BlackoutTimer, 8.0f, Tolerance);

	// The second layer's own schedule, then its theme turning blackouts off.
	G.UpdateBlackoutSchedule(8.0f);
	TestTrue(TEXT("Second layer starts on its own schedule"), G.IsLayerInBlackout(2));
	TestFalse(TEXT("Second blackout does not affect first layer"), G.IsLayerInBlackout(1));
	// The blackout has its full 4 seconds to go. A step of zero seconds must still end it, so the
	// theme's switch is read on each update and not only when a timer runs out.
	T->bBlackoutsEnabled = false;
	G.UpdateBlackoutSchedule(0.0f);
	TestFalse(TEXT("Disabling blackouts ends only the affected layer"), G.IsLayerInBlackout(2));
	TestEqual(TEXT("Disabled layer restores its actual rect intensity"), Rect->Intensity, 1200.0f, Tolerance);

	// A layer everyone left.
	G.SetLayerBlackout(1, true);
	// An empty layer loses its blackout and its armed timer in the same zero step. Once disarmed,
	// it no longer counts towards a next blackout.
	FindLayer(G, 1).ActivePlayerCount = 0;
	G.UpdateBlackoutSchedule(0.0f);
	TestFalse(TEXT("Empty layers end blackout without disturbing occupied schedules"), G.IsLayerInBlackout(1));
	TestFalse(TEXT("Empty layers do not keep scheduling events"), FindLayer(G, 1).bBlackoutTimerArmed);

	// A local player on layer 1 while the generation context is on layer 2.
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	APawn* Pawn = World->SpawnActor<APawn>();
	if (!TestNotNull(TEXT("Viewer fixture controller"), Controller) || !TestNotNull(TEXT("Viewer fixture pawn"), Pawn))
	{
		return false;
	}
	// The controller counts as local only once it has a local player, so SetPlayer comes before
	// the check below. The fog checks that follow depend on that condition.
	ULocalPlayer* LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
	Controller->SetPlayer(LocalPlayer);
	World->AddController(Controller);
	TestTrue(TEXT("Viewer fixture has an actual local-player controller"), Controller->IsLocalPlayerController());
	Controller->Possess(Pawn);
	// The state ties the pawn to layer 1 and theme S. It must hold the pawn the controller
	// possesses, as this is what links the local viewer to a layer.
	FPlayerThemeState Viewer;
	Viewer.PlayerPawn = Pawn;
	Viewer.CurrentTheme = S;
	Viewer.LayerIndex = 1;
	G.PlayerThemeStates.Add(Viewer);
	// The active layer is 2 and the viewer's is 1. If the fog followed the active layer, its
	// density would be T's 0.04 and not 0. Layer 1 still has a player count of 0, so a schedule
	// update here would end the blackout before the check.
	G.SetActiveLayerIndex(2);
	G.SetLayerBlackout(1, true);
	G.RefreshLayerLighting();
	TestEqual(TEXT("Local controller layer wins over a remote generation context"), Fogs.Atmosphere->FogDensity, 0.0f, Tolerance);
	// No refresh follows this call: SetLayerBlackout must itself bring the local fog back to S's
	// 0.02.
	G.SetLayerBlackout(1, false);
	TestEqual(TEXT("Local fog restores its theme despite remote generation context"), Fogs.Atmosphere->FogDensity, 0.02f, Tolerance);
	TestTrue(TEXT("Repeated blackout recovery keeps the local atmosphere selected"), Fogs.Atmosphere->GetVisibleFlag());
	TestFalse(TEXT("Repeated recovery cannot leave void selected by registration order"), Fogs.Void->GetVisibleFlag());
	TestEqual(TEXT("Selection preserves independent void concealment density"), Fogs.Void->FogDensity, 0.1f, Tolerance);

	// The atmosphere is chosen only while it contributes something.
	const float AuthoredOpacity = Fogs.Atmosphere->FogMaxOpacity;
	Fogs.Atmosphere->SetFogDensity(0.0f);
	// Setting a density on the component does not by itself choose between the fogs.
	// SelectVisibleHeightFog reads the present values, so it is called after each edit.
	G.SelectVisibleHeightFog();
	TestTrue(TEXT("Zero-density atmosphere falls back to void concealment"), Fogs.Void->GetVisibleFlag());
	// The main density is still 0, so the second density of 0.01 alone must be enough to choose
	// the atmosphere.
	Fogs.Atmosphere->SetSecondFogDensity(0.01f);
	G.SelectVisibleHeightFog();
	TestTrue(TEXT("An authored second-density layer still selects atmosphere"), Fogs.Atmosphere->GetVisibleFlag());
	TestFalse(TEXT("Second-density atmosphere has no competing void entry"), Fogs.Void->GetVisibleFlag());
	// The second density is still 0.01 here. An opacity of 0 must outweigh it, because the fog
	// then adds nothing to the picture.
	Fogs.Atmosphere->SetFogMaxOpacity(0.0f);
	G.SelectVisibleHeightFog();
	TestTrue(TEXT("Zero-opacity atmosphere also falls back to void concealment"), Fogs.Void->GetVisibleFlag());
	Fogs.Atmosphere->SetSecondFogDensity(0.0f);
	Fogs.Atmosphere->SetFogDensity(0.02f);
	Fogs.Atmosphere->SetFogMaxOpacity(AuthoredOpacity);
	G.SelectVisibleHeightFog();
	TestTrue(TEXT("Restoring authored contribution selects atmosphere again"), Fogs.Atmosphere->GetVisibleFlag());
	TestTrue(TEXT("Only one fog remains selected after density and opacity edits"), Fogs.ShowsAtmosphere());
	// The links are undone before the objects go: the pawn is released and the generator's state
	// that holds it is cleared before Destroy, and the local player is detached before the
	// controller is destroyed.
	Controller->UnPossess();
	G.PlayerThemeStates.Reset();
	Pawn->Destroy();
	Controller->SetPlayer(nullptr);
	Controller->Destroy();

	// A client that learns of layer 1's blackout only from the replicated layers, then hears the generator-wide one.
	AOstrelLevelGenerator* Client = OstrelChecks::SpawnGenerator(World, S);
	if (!TestNotNull(TEXT("Snapshot fixture generator"), Client))
	{
		return false;
	}
	AddLayer(*Client, S, 1);
	AddLayer(*Client, T, 2);
	// The flag is written straight into the layer, as replicated data would arrive, and
	// OnRep_LevelLayers is called by hand because no network delivers it. SetLayerBlackout is not
	// used, so the light can go dark only from the layer's state.
	FindLayer(*Client, 1).bInBlackout = true;
	Client->SetActiveLayerIndex(1);
	const FRooms ClientRooms(*Client);
	UPointLightComponent* ClientLight = ClientRooms.GivePointLight(ClientRooms.Add(0, 0, 1), 800.0f, 800.0f);
	Client->OnRep_LevelLayers();
	Client->UpdateRoomLights(FViewers{{0, 0, 1}});
	TestEqual(TEXT("Snapshot-only viewer respects an ongoing blackout"), ClientLight->Intensity, 0.0f, Tolerance);
	// Calling the _Implementation runs the multicast's body directly on this generator, without a
	// network call.
	Client->MulticastStartBlackout_Implementation(5.0f);
	TestTrue(TEXT("Legacy blackout fixture is announced"), Client->IsInGlobalBlackout());
	// The viewer is now on layer 2, whose own flag is false. For a registered layer that flag must
	// win over the generator-wide blackout, which the check above has just shown to be on.
	Client->UpdateRoomLights(FViewers{{0, 0, 2}});
	TestFalse(TEXT("Legacy global state cannot override a registered unaffected layer"), Client->IsLayerInBlackout(2));
	return true;
}
