// Foundation check of the atmosphere following the active level: levels are stacked at different heights, so both
// height fogs move with the level's offset while keeping their densities; the outdoor sky and sun exist exactly while
// an outdoor theme asks for them; a chase corridor's lights come back from a blackout at their own intensity.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/SkyAtmosphereComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace
{
constexpr const TCHAR* LobbyPath = TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby");
constexpr const TCHAR* RunPath = TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run");
constexpr double HeightTolerance = 0.1;
constexpr float VoidFogDensity = 0.1f;

// Runs the steps on one shared generator, so whatever theme and components a step leaves behind
// are the next step's starting point. It holds references only, and the check, generator and lobby
// theme must outlive it.
class FVisualEnvironmentRun
{
public:
	FVisualEnvironmentRun(FAutomationTestBase& InCheck, AOstrelLevelGenerator& InGenerator, UOstrelLevelTheme& InLobby)
		: Check(InCheck), Generator(InGenerator), Lobby(InLobby)
	{
	}

	void FogsFollowTheLevel();
	void OutdoorSkyAndSun();
	void CorridorLightsSurviveABlackout(UOstrelLevelTheme& Chase);

private:
	// Theme edits reach the generator only when the theme is applied, so the steps call this again
	// after each change.
	void Use(UOstrelLevelTheme& Theme)
	{
		Generator.CurrentTheme = &Theme;
		Generator.ApplyTheme();
	}
	// The duplicate has the generator as its outer. Edits go to this copy, so the loaded lobby
	// theme keeps its values and can serve later as the plain indoor case.
	UOstrelLevelTheme* Copy() { return DuplicateObject(&Lobby, &Generator); }
	void SunSteps(UOstrelLevelTheme& Outdoor);

	FAutomationTestBase& Check;
	AOstrelLevelGenerator& Generator;
	UOstrelLevelTheme& Lobby;
};

void FVisualEnvironmentRun::FogsFollowTheLevel()
{
	UOstrelLevelTheme* Indoor = Copy();
	Generator.EnsureAtmosphereComponents();
	Indoor->FogHeightOffset = -120.0f;
	const double GeneratorZ = Generator.GetActorLocation().Z;
	// With the actor at height 1000, an offset of 40000 puts the atmospheric fog at 40000 + 1000 -
	// 120 = 40880 and the void fog at 41000. Ending on 0 after two large offsets shows that
	// heights are set anew and do not add up.
	for (const float Offset : {-1000000.0f, 40000.0f, 0.0f})
	{
		Indoor->LevelZOffset = Offset;
		Use(*Indoor);
		const UExponentialHeightFogComponent* Atmospheric = Generator.AtmosphericFogComponent.Get();
		const UExponentialHeightFogComponent* Void = Generator.VoidFogComponent.Get();
		if (!Check.TestNotNull(TEXT("Atmospheric fog exists"), Atmospheric) || !Check.TestNotNull(TEXT("Void fog exists"), Void))
		{
			return;
		}
		Check.TestEqual(TEXT("Atmospheric fog follows active level and its authored offset"), Atmospheric->GetComponentLocation().Z,
			Offset + GeneratorZ - 120.0, HeightTolerance);
		Check.TestEqual(TEXT("Void concealment follows active level height"), Void->GetComponentLocation().Z, Offset + GeneratorZ, HeightTolerance);
		Check.TestEqual(TEXT("Moving void fog preserves concealment density"), Void->FogDensity, VoidFogDensity,
			OstrelChecks::Tolerance);
		Check.TestEqual(TEXT("Atmospheric density retains authored setting"), Atmospheric->FogDensity, Indoor->FogDensity, OstrelChecks::Tolerance);
	}
}

void FVisualEnvironmentRun::OutdoorSkyAndSun()
{
	UOstrelLevelTheme* Outdoor = Copy();
	Outdoor->bOutdoorLevel = true;
	Outdoor->bDayNightCycle = true;
	Outdoor->bOutdoorSkyAtmosphere = true;
	Outdoor->SunIntensity = 45000.0f;
	Use(*Outdoor);
	Check.TestNotNull(TEXT("Opted-in outdoor theme creates sky atmosphere"), Generator.OutdoorSkyComponent.Get());
	// The sun steps dereference the sun without a test of their own, so they run only when it
	// exists.
	if (Check.TestNotNull(TEXT("Outdoor daylight creates a sun"), Generator.SunLightComponent.Get()))
	{
		SunSteps(*Outdoor);
	}
	// The sun steps ended with the sky switched off. It goes back on so that the cleanup has an
	// atmosphere to remove.
	Outdoor->bOutdoorSkyAtmosphere = true;
	Use(*Outdoor);
	Generator.ClearTerrainChunks();
	Check.TestNull(TEXT("Outdoor cleanup removes sky atmosphere"), Generator.OutdoorSkyComponent.Get());

	// The cleanup has just removed the sky, so the outdoor theme is applied once more before going
	// indoors; otherwise there would be nothing to take away.
	Use(*Outdoor);
	Use(Lobby);
	Check.TestNull(TEXT("Returning indoors removes the outdoor atmosphere"), Generator.OutdoorSkyComponent.Get());
	// IsValid is false for a null pointer and also for an object already marked for destruction,
	// so either form of removal passes.
	Check.TestTrue(TEXT("Returning indoors removes the outdoor sun"), !IsValid(Generator.SunLightComponent.Get()));
}

void FVisualEnvironmentRun::SunSteps(UOstrelLevelTheme& Outdoor)
{
	// The pointer is kept to compare identity: after the change from 45000 to 47000 the generator
	// must still hold this same component and not a replacement.
	UDirectionalLightComponent* Sun = Generator.SunLightComponent.Get();
	Outdoor.SunIntensity = 47000.0f;
	Use(Outdoor);
	Check.TestTrue(TEXT("Outdoor theme edits reuse its existing sun"), Generator.SunLightComponent.Get() == Sun);
	Check.TestEqual(TEXT("Existing sun follows the newly authored intensity"), Sun->Intensity, 47000.0f, OstrelChecks::Tolerance);
	Check.TestTrue(TEXT("Sky opt-in marks the sun as an atmospheric light"), Sun->bAtmosphereSunLight);

	Outdoor.bOutdoorSkyAtmosphere = false;
	Use(Outdoor);
	Check.TestNull(TEXT("Removing sky opt-in destroys the atmosphere"), Generator.OutdoorSkyComponent.Get());
	// The sun itself stays when the sky goes; only its link to the atmosphere is cleared.
	Check.TestFalse(TEXT("Removing sky opt-in clears atmospheric sun rendering"), Sun->bAtmosphereSunLight);
}

void FVisualEnvironmentRun::CorridorLightsSurviveABlackout(UOstrelLevelTheme& Chase)
{
	Generator.CurrentTheme = &Chase;
	// A fixed seed gives the corridor the same starting point for generation on every run.
	Generator.WorldSeed = 123456;
	Generator.ResolveThemeAssets();
	// This edits the generator's cached copy, so it must come after the resolve, which fills that
	// cache, and before the rooms are generated from it.
	Generator.ThemeCache.Lights.bLightDistanceFade = false;
	for (int32 Row = 0; Row < 4; ++Row)
	{
		Generator.GenerateRoom(0, Row);
	}
	for (const auto& Entry : Generator.LoadedRooms)
	{
		const FRoomData& Room = Entry.Value;
		UPointLightComponent* Light = Room.Light.Get();
		// A room may have no light, and such rooms are passed over.
		if (!Light)
		{
			continue;
		}
		// The stored base intensity is what the light is compared with after the blackout, so it
		// is first checked against the lit light.
		Check.TestEqual(TEXT("Corridor restoration baseline matches its actual light"), Room.LightBaseIntensity, Light->Intensity,
			OstrelChecks::Tolerance);
		// Calling the implementation runs the multicast body directly, without network dispatch,
		// so the intensity can be read on the next line. Each pass also ends its blackout, which
		// leaves the following room lit.
		Generator.MulticastStartBlackout_Implementation(1.0f);
		Check.TestEqual(TEXT("Corridor blackout extinguishes its special lights"), Light->Intensity, 0.0f, OstrelChecks::Tolerance);
		Generator.MulticastEndBlackout_Implementation();
		Check.TestEqual(TEXT("Recovery cannot replace corridor intensity with the generic default"), Light->Intensity, Room.LightBaseIntensity,
			OstrelChecks::Tolerance);
	}
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelVisualEnvironmentLayersTest, "Ostrel.Foundation.VisualEnvironmentLayers", OstrelChecks::EditorCheckFlags)

bool FOstrelVisualEnvironmentLayersTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Lobby = OstrelChecks::LoadTheme(LobbyPath);
	if (!TestNotNull(TEXT("Reference theme exists"), Lobby))
	{
		return false;
	}
	OstrelChecks::FCheckWorld World(false);
	// A missing world and a failed spawn both end as a null generator, so the single check below
	// covers the two.
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	if (!TestNotNull(TEXT("Visual environment fixture has a generator"), Generator))
	{
		return false;
	}
	// A height other than zero makes the fog checks fail if the actor's own position were left out
	// of the sum.
	Generator->SetActorLocation(FVector(200.0, 300.0, 1000.0));
	FVisualEnvironmentRun Run(*this, *Generator, *Lobby);
	Run.FogsFollowTheLevel();
	Run.OutdoorSkyAndSun();
	// The corridor step comes last because it changes the current theme and fills the generator
	// with rooms.
	UOstrelLevelTheme* Chase = OstrelChecks::LoadTheme(RunPath);
	if (TestNotNull(TEXT("Authored chase theme exists"), Chase))
	{
		Run.CorridorLightsSurviveABlackout(*Chase);
	}
	return true;
}
