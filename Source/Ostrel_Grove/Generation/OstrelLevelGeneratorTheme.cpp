// Applying a theme: the theme cache that room construction reads, and the components that belong to the level as a
// whole (sealer plane, fogs, sky lights, sun and sky, water plane). The same on the server and every client.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/ConsoleManager.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/UObjectHash.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/SoundAttenuation.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Assets/TextureCube.h"
#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/Assets/NiagaraSystem.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/SkyAtmosphereComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Engine/Components/AudioComponent.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Generation/OstrelGeneratedComponents.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <initializer_list>

using OstrelGeneratedComponents::DestroyAll;
using OstrelGeneratedComponents::DestroyAndForget;
using OstrelGeneratedComponents::IsLive;

namespace
{
// Engine path of the flat plane mesh that UpdateWaterPlane falls back on. It is loaded by this
// string, so moving or renaming the asset breaks the water without a compile error.
const TCHAR* const PlaneMeshPath = TEXT("/Game/LevelPrototyping/Meshes/SM_Plane.SM_Plane");

// Loads a soft reference on the spot and blocks until the asset is in memory, so it belongs in
// theme changes rather than per-frame code. Null comes back both for an empty reference and for
// one that fails to load; callers treat the two alike.
template <typename T>
T* Resolve(const TSoftObjectPtr<T>& Reference)
{
	return Reference.IsNull() ? nullptr : Reference.LoadSynchronous();
}

// Replaces the contents of Out with the assets that did load. Entries that are empty or fail to
// load are left out rather than stored as null, so an index in Out need not match the index in
// References.
template <typename T>
void ResolveAll(const TArray<TSoftObjectPtr<T>>& References, TArray<TObjectPtr<T>>& Out)
{
	Out.Empty();
	for (const TSoftObjectPtr<T>& Reference : References)
	{
		if (T* Loaded = Resolve(Reference))
		{
			Out.Add(Loaded);
		}
	}
}


// Creates a movable component owned by the generator and attached to its root, but does not
// register it. The caller sets its properties first and then calls RegisterComponent, so that the
// component starts out with its final mesh, colour or sound. T has to be a scene component, as
// mobility and attachment are set here.
template <typename T>
T* AddGeneratorComponent(AOstrelLevelGenerator& Generator, const FString& Name)
{
	T* Component = NewObject<T>(&Generator, FName(Name));
	Component->SetMobility(EComponentMobility::Movable);
	Component->SetupAttachment(Generator.GetRootComponent());
	return Component;
}

// Components of an earlier application may still be pending destruction under the same name.
FString UniqueComponentName(AOstrelLevelGenerator& Generator, UClass* Class, const FString& Name)
{
	// The plain name is kept when no object under the generator holds it; a fresh suffix is made
	// up only on a clash. The returned name can therefore differ from the one asked for, and
	// components should be found through their stored pointers instead.
	FName UniqueName(Name);
	if (FindObjectWithOuterAndName(&Generator, UniqueName))
	{
		UniqueName = MakeUniqueObjectName(&Generator, Class, UniqueName);
	}
	return UniqueName.ToString();
}

// Playback is stopped before the component goes away. Stop is called on a live component only,
// while DestroyAndForget runs either way, so the caller can assign a new component afterwards.
void StopAndForgetSound(TObjectPtr<UAudioComponent>& Component)
{
	if (IsLive(Component.Get()))
	{
		Component->Stop();
	}
	DestroyAndForget(Component);
}

// The fog and sky-light lists cover every actor of the world, the generator's own components included.
template <typename T>
void CollectWorldComponents(const AActor& Context, TArray<T*>& Out)
{
	// Walks all actors of the world and then the components of each one, which is costly in a
	// large level. Components that are no longer live are filtered out, so one from an earlier
	// theme that is still awaiting destruction is not configured again.
	Out.Reset();
	TArray<AActor*> Actors;
	UGameplayStatics::GetAllActorsOfClass(&Context, AActor::StaticClass(), Actors);
	for (const AActor* Actor : Actors)
	{
		TArray<T*> Found;
		Actor->GetComponents(Found);
		for (T* Component : Found)
		{
			if (IsLive(Component))
			{
				Out.Add(Component);
			}
		}
	}
}
} // namespace

// Copies the current theme into the generator's members and ThemeCache, loading the assets it
// names. ApplyTheme runs it before anything else that depends on the theme, because the later
// steps read the cache and flags such as bLevelHasWater. The order inside matters too: the pool
// cache is reset before the Poolrooms minimums are laid over it, and the wall assets are loaded
// before the hallway falls back on them.
void AOstrelLevelGenerator::ResolveThemeAssets()
{
	if (!CurrentTheme)
	{
		return;
	}
	const UOstrelLevelTheme& Theme = *CurrentTheme;
	FOstrelThemeCache& Cache = ThemeCache;
	const bool bPoolrooms = IsPoolroomsTheme(&Theme);

	// Surfaces are the theme's own, none where it names none.
	WallMesh = Resolve(Theme.WallMesh);
	FloorMesh = Resolve(Theme.FloorMesh);
	CeilingMesh = Resolve(Theme.CeilingMesh);
	LightFixtureMesh = Resolve(Theme.LightFixtureMesh);
	WallMaterial = Resolve(Theme.WallMaterial);
	FloorMaterial = Resolve(Theme.FloorMaterial);
	CeilingMaterial = Resolve(Theme.CeilingMaterial);
	LightFixtureMaterial = Resolve(Theme.LightFixtureMaterial);

	// Room shape.
	RoomSize = Theme.RoomSize;
	WallHeight = Theme.WallHeight;
	WallSpawnChance = Theme.WallSpawnChance;
	RoomHoleChance = Theme.RoomHoleChance;
	CorridorBlockingChance = Theme.CorridorBlockingChance;
	// Filled by position, so the values must stay in the order in which the struct declares its
	// fields. Reordering fields of the same type there would still compile and quietly swap their
	// values. The same holds for the entity, water and furniture caches below.
	Cache.Shape = {Theme.ShortWallChance, Theme.ShortWallMinHeightRatio, Theme.WallThickness, Theme.WallLengthOverlap,
		Theme.WallMaxJitterPercent, Theme.MinHallwayWidth};
	CurrentLevelZOffset = Theme.LevelZOffset;

	// Lights; a bright rect light of a theme without units is taken as an old physical value and scaled down.
	FOstrelLightCache& Lights = Cache.Lights;
	Lights.LightType = Theme.LightType;
	Lights.PointLightMixChance = Theme.PointLightMixChance;
	Lights.MixedAlternateType = Theme.MixedAlternateType;
	Lights.bShowFixtureWithoutLight = Theme.bShowFixtureWithoutLight;
	Lights.bFixtureGlowWithoutLight = Theme.bFixtureGlowWithoutLight;
	Lights.RectLightWidth = Theme.RectLightWidth;
	Lights.RectLightHeight = Theme.RectLightHeight;
	Lights.RectLightIntensity = Theme.RectLightIntensity;
	Lights.PointLightIntensity = Theme.PointLightIntensity;
	Lights.PointLightSourceRadius = Theme.PointLightSourceRadius;
	Lights.SpotLightOuterConeAngle = Theme.SpotLightOuterConeAngle;
	Lights.SpotLightInnerConeAngle = Theme.SpotLightInnerConeAngle;
	Lights.LightAttenuationRadius = Theme.LightAttenuationRadius;
	Lights.RectLightBarnDoorAngle = Theme.RectLightBarnDoorAngle;
	Lights.RectLightBarnDoorLength = Theme.RectLightBarnDoorLength;
	Lights.bUseInverseSquaredFalloff = Theme.bUseInverseSquaredFalloff;
	Lights.LightIntensityVariation = Theme.LightIntensityVariation;
	Lights.LightColorVariation = Theme.LightColorVariation;
	Lights.bLightCastsShadows = Theme.bLightCastsShadows;
	Lights.LightColor = Theme.LightColor;
	Lights.LightFixtureScale = Theme.LightFixtureScale;
	Lights.LightFixtureZOffset = Theme.LightFixtureZOffset;
	Lights.LightSourceGap = Theme.LightSourceGap;
	Lights.FluorescentHumVolume = Theme.FluorescentHumVolume;
	Lights.FluorescentHumFalloffDistance = Theme.FluorescentHumFalloffDistance;
	Lights.bUseUnitlessLighting = Theme.bUseUnitlessLighting;
	Lights.bLightDistanceFade = Theme.bLightDistanceFade;
	// The fade starts at one tile or more and ends at least one tile after it starts, so the fade
	// range cannot be empty or reversed. A theme with start 0 and end 0 gives 1 and 2; start 6 and
	// end 4 gives 6 and 7.
	Lights.LightFadeStartTiles = FMath::Max(Theme.LightFadeStartTiles, 1);
	Lights.LightFadeEndTiles = FMath::Max(Theme.LightFadeEndTiles, Lights.LightFadeStartTiles + 1);
	Lights.LightFadeMinBrightness = Theme.LightFadeMinBrightness;
	// Mixed counts as well, since such a level can contain rect lights.
	const bool bRectLights = Theme.LightType == EOstrelLightType::RectLight || Theme.LightType == EOstrelLightType::Mixed;
	// The conversion applies only when the theme asks for neither physical nor unitless lighting
	// and its rect intensity is above 500. At exactly 500 the value passes through untouched.
	if (!Theme.bPhysicalLightUnits && !Theme.bUseUnitlessLighting && Theme.RectLightIntensity > 500.0f && bRectLights)
	{
		Lights.bUseUnitlessLighting = true;
		// An intensity of 5000 becomes 80. The clamp catches both ends: 1000 would give 16 and is
		// raised to 40, while 10000 would give 160 and is cut to 150. Only the cached values
		// change, not the theme asset.
		Lights.RectLightIntensity = FMath::Clamp(Theme.RectLightIntensity * 0.016f, 40.0f, 150.0f);
	}

	// Hum: the sound and attenuation only when the theme brings its own; the variants are not needed without audio.
	if (USoundBase* Hum = Resolve(Theme.AmbientSound))
	{
		FluorescentHumSound = Hum;
	}
	if (USoundAttenuation* Attenuation = Resolve(Theme.AmbientAttenuation))
	{
		HumAttenuation = Attenuation;
	}
	// Emptied on a dedicated server too, so a variant list left over from an earlier theme does
	// not survive there.
	ResolvedAmbientSounds.Empty();
	if (GetNetMode() != NM_DedicatedServer)
	{
		ResolveAll(Theme.AmbientSoundVariants, ResolvedAmbientSounds);
	}

	// Entities.
	bSpawnStalker = Theme.bAllowEntitySpawns;
	Cache.Entities = {Theme.EntitySpawnGracePeriod, Theme.SmilerDarkRadius, Theme.DarknessSanityDrain};
	// Blocking stalkers is the stronger rule: it turns off the stalker and also zeroes the smiler
	// radius and the darkness drain. Suppressing smilers alone zeroes those two values and leaves
	// bSpawnStalker as the theme set it. The grace period is kept in both cases.
	if (Theme.ShouldBlockStalkerSpawns())
	{
		bSpawnStalker = false;
		Cache.Entities.SmilerDarkRadius = 0.0f;
		Cache.Entities.DarknessSanityDrain = 0.0f;
	}
	else if (Theme.ShouldSuppressSmilerSpawns())
	{
		Cache.Entities.SmilerDarkRadius = 0.0f;
		Cache.Entities.DarknessSanityDrain = 0.0f;
	}

	// Has to come before the Poolrooms block below. It resets the whole pool cache, so running it
	// later would wipe the forced flag and the minimums set there.
	ResolvePoolDecorations(Theme);

	// Water; a Poolrooms level always has its water and pools, whatever its flags say.
	bLevelHasWater = Theme.bSpawnWater || bPoolrooms;
	// Set this early because ApplyThemeFogs places the surface mist from it, and that runs before
	// UpdateWaterPlane.
	CurrentWaterHeight = Theme.WaterHeight;
	Cache.Water = {Theme.WaterVisibleRadius, Theme.WaterWaveSpeed, Theme.WaterWaveScale, Theme.WaterNormalIntensity, Theme.WaterNormalPanSpeed,
		Theme.WaterOpacity, Theme.WaterTintColor, Theme.WaterRefractionStrength, Theme.WaterDepthFadeDistance, Theme.WaterFresnelPower};
	WaterFootstepSound = Resolve(Theme.WaterFootstepSound);
	WaterSplashSound = Resolve(Theme.WaterSplashSound);
	if (bPoolrooms)
	{
		// If the theme did not ask for decorations, the cache holds its struct defaults at this
		// point, and the minimums below are applied to those instead of to the theme's numbers.
		FOstrelPoolCache& Pool = Cache.Pool;
		Pool.bPoolDecorationsActive = true;
		Cache.Water.WaterVisibleRadius = FMath::Max(Cache.Water.WaterVisibleRadius, 10);
		// Keeps the water see-through whatever the theme says: an opacity of 0.6 becomes 0.28 and
		// one of 0.02 becomes 0.08. The neighbouring lines bound one side only, so larger radii
		// and fade distances and weaker refraction pass unchanged.
		Cache.Water.WaterOpacity = FMath::Clamp(Cache.Water.WaterOpacity, 0.08f, 0.28f);
		Cache.Water.WaterDepthFadeDistance = FMath::Max(Cache.Water.WaterDepthFadeDistance, 1200.0f);
		Cache.Water.WaterRefractionStrength = FMath::Min(Cache.Water.WaterRefractionStrength, 0.04f);
		Pool.PoolStepMaxHeight = FMath::Max(Pool.PoolStepMaxHeight, 85.0f);
		Pool.PoolStepMaxWidth = FMath::Max(Pool.PoolStepMaxWidth, 320.0f);
		Pool.PoolStepDepth = FMath::Max(Pool.PoolStepDepth, 80.0f);
		// The minimums raise deep pools that are already enabled and do not switch them on. A
		// chance of 0.02 becomes 0.075, and a depth of 200 becomes 320.
		if (Pool.bSpawnDeepPools)
		{
			Pool.DeepPoolChance = FMath::Max(Pool.DeepPoolChance, 0.075f);
			Pool.DeepPoolDepth = FMath::Max(Pool.DeepPoolDepth, 320.0f);
		}
	}
	// Read after the Poolrooms block, so it is also true for a Poolrooms theme whose own
	// decoration flag is off.
	bPoolroomsDecorations = Cache.Pool.bPoolDecorationsActive;

	// Office furniture.
	ChairMesh = nullptr;
	ChairMaterial = nullptr;
	TableMesh = nullptr;
	TableMaterial = nullptr;
	OutletMesh = nullptr;
	OutletMaterial = nullptr;
	FilingCabinetMesh = nullptr;
	FilingCabinetMaterial = nullptr;
	// Cleared together with the meshes, so a theme without this furniture does not inherit the
	// spawn chances of the one before.
	Cache.Furniture = FOstrelFurnitureCache();
	if (Theme.bSpawnLevel0Decorations)
	{
		ChairMesh = Resolve(Theme.ChairMesh);
		ChairMaterial = Resolve(Theme.ChairMaterial);
		TableMesh = Resolve(Theme.TableMesh);
		TableMaterial = Resolve(Theme.TableMaterial);
		OutletMesh = Resolve(Theme.OutletMesh);
		OutletMaterial = Resolve(Theme.OutletMaterial);
		FilingCabinetMesh = Resolve(Theme.FilingCabinetMesh);
		FilingCabinetMaterial = Resolve(Theme.FilingCabinetMaterial);
		Cache.Furniture = {true, Theme.ChairSpawnChance, Theme.TableSpawnChance, Theme.OutletSpawnChance, Theme.OutletHeight,
			Theme.FilingCabinetSpawnChance};
	}

	// Items.
	Cache.Items.bSpawnItems = Theme.bSpawnItems;
	// The list is emptied even when items are off. The chances and limits below are then left at
	// their earlier values, so code that reads them has to check bSpawnItems first.
	Cache.Items.SpawnableItems.Empty();
	if (Theme.bSpawnItems)
	{
		Cache.Items.ItemSpawnChancePerRoom = Theme.ItemSpawnChancePerRoom;
		Cache.Items.ItemSpawnChanceMultiplier = Theme.ItemSpawnChanceMultiplier;
		Cache.Items.MaxItemsPerRoom = Theme.MaxItemsPerRoom;
		Cache.Items.ItemSpawnHeight = Theme.ItemSpawnHeight;
		Cache.Items.bItemsCanSpawnInWater = Theme.bItemsCanSpawnInWater;
		Cache.Items.SpawnableItems = Theme.SpawnableItems;
	}

	// Floor feel.
	FloorFootstepSound = Resolve(Theme.FloorFootstepSound);
	Cache.FloorFootstepInterval = Theme.FloorFootstepInterval;
	Cache.FloorFootstepVolume = Theme.FloorFootstepVolume;

	// Light behaviour; the flicker interval keeps its last values while a theme does not flicker.
	FOstrelLightBehaviourCache& Behaviour = Cache.Behaviour;
	Behaviour.bLightsFlicker = Theme.bLightsFlicker;
	Behaviour.bAlarmLightMode = Theme.bAlarmLightMode;
	Behaviour.AlarmPulseSpeed = Theme.AlarmPulseSpeed;
	Behaviour.AlarmPulseMinBrightness = Theme.AlarmPulseMinBrightness;
	Behaviour.EntitySpeedMultiplier = Theme.EntitySpeedMultiplier;
	Behaviour.bThemeBlackoutsEnabled = Theme.bBlackoutsEnabled;
	if (Theme.bLightsFlicker)
	{
		Behaviour.FlickerMinInterval = Theme.FlickerMinInterval;
		Behaviour.FlickerMaxInterval = Theme.FlickerMaxInterval;
	}

	// Needs WallMesh and WallMaterial from the top of this method, because exit signs without
	// assets of their own borrow them.
	ResolveHallway(Theme);
	ResolveOutdoor(Theme);
	DustSpawnRateMultiplier = Theme.DustSpawnRateMultiplier;
}

// Fills the pool meshes, materials and cache from the theme, or leaves them cleared when the theme
// has no pool decorations. Trim, ceiling connectors and deep pools each have a flag of their own;
// where one is off, its values stay at the struct defaults.
void AOstrelLevelGenerator::ResolvePoolDecorations(const UOstrelLevelTheme& Theme)
{
	// Reset first on every call, so a theme without pools never keeps the last one's.
	for (TObjectPtr<UStaticMesh>* Mesh :
		{&PillarMesh, &ColumnMesh, &LadderMesh, &RailingMesh, &PipeMesh, &StaircaseMesh, &SlideMesh, &DivingBoardMesh, &DrainMesh, &WallTrimMesh})
	{
		*Mesh = nullptr;
	}
	for (TObjectPtr<UMaterialInterface>* Material : {&PillarMaterial, &ColumnMaterial, &DeepPoolFloorMaterial, &LadderMaterial, &RailingMaterial,
			 &PipeMaterial, &StaircaseMaterial, &SlideMaterial, &DivingBoardMaterial, &DrainMaterial, &WallTrimMaterial, &CeilingConnectorMaterial})
	{
		*Material = nullptr;
	}
	FOstrelPoolCache& Pool = ThemeCache.Pool;
	// Assigning a fresh struct resets every cached pool field at once, including fields added to
	// the struct later. The pointers above are members of the generator, so a new mesh or material
	// has to be added to those lists by hand.
	Pool = FOstrelPoolCache();
	if (!Theme.bSpawnPoolroomsDecorations)
	{
		return;
	}
	PillarMesh = Resolve(Theme.PillarMesh);
	PillarMaterial = Resolve(Theme.PillarMaterial);
	ColumnMesh = Resolve(Theme.ColumnMesh);
	ColumnMaterial = Resolve(Theme.ColumnMaterial);
	DeepPoolFloorMaterial = Resolve(Theme.DeepPoolFloorMaterial);
	LadderMesh = Resolve(Theme.LadderMesh);
	LadderMaterial = Resolve(Theme.LadderMaterial);
	RailingMesh = Resolve(Theme.RailingMesh);
	RailingMaterial = Resolve(Theme.RailingMaterial);
	PipeMesh = Resolve(Theme.PipeMesh);
	PipeMaterial = Resolve(Theme.PipeMaterial);
	StaircaseMesh = Resolve(Theme.StaircaseMesh);
	StaircaseMaterial = Resolve(Theme.StaircaseMaterial);
	SlideMesh = Resolve(Theme.SlideMesh);
	SlideMaterial = Resolve(Theme.SlideMaterial);
	DivingBoardMesh = Resolve(Theme.DivingBoardMesh);
	DivingBoardMaterial = Resolve(Theme.DivingBoardMaterial);
	DrainMesh = Resolve(Theme.DrainMesh);
	DrainMaterial = Resolve(Theme.DrainMaterial);
	Pool.bPoolDecorationsActive = true;
	Pool.ColumnMeshRatio = Theme.ColumnMeshRatio;
	Pool.PillarXYScale = Theme.PillarXYScale;
	Pool.bSpawnCornerColumns = Theme.bSpawnCornerColumns;
	Pool.DeepPoolLightColor = Theme.DeepPoolLightColor;
	Pool.DeepPoolLightIntensity = Theme.DeepPoolLightIntensity;
	DrainScale = Theme.DrainScale;
	DrainZOffset = Theme.DrainZOffset;
	MaxDrainsPerTile = Theme.MaxDrainsPerTile;
	if (Theme.bSpawnWallTrim)
	{
		WallTrimMesh = Resolve(Theme.WallTrimMesh);
		WallTrimMaterial = Resolve(Theme.WallTrimMaterial);
		Pool.bSpawnWallTrim = true;
		Pool.WallTrimHeight = Theme.WallTrimHeight;
		Pool.WallTrimZOffset = Theme.WallTrimZOffset;
		Pool.WallTrimThickness = Theme.WallTrimThickness;
	}
	if (Theme.bSpawnCeilingConnectors)
	{
		CeilingConnectorMaterial = Resolve(Theme.CeilingConnectorMaterial);
		Pool.bSpawnCeilingConnectors = true;
		Pool.CeilingConnectorThickness = Theme.CeilingConnectorThickness;
	}
	// With the flag off, the depth stays at the struct default. UpdateSealerPlane checks
	// bSpawnDeepPools before it uses the depth for that reason.
	if (Theme.bSpawnDeepPools)
	{
		Pool.bSpawnDeepPools = true;
		Pool.DeepPoolDepth = Theme.DeepPoolDepth;
		Pool.DeepPoolChance = Theme.DeepPoolChance;
		Pool.DeepPoolMinInset = Theme.DeepPoolMinInset;
		Pool.DeepPoolMaxInset = Theme.DeepPoolMaxInset;
	}
	Pool.PoolroomsWalkwayChance = Theme.PoolroomsWalkwayChance;
	Pool.ShallowWaterFloorDepth = Theme.ShallowWaterFloorDepth;
	Pool.RailingHeight = Theme.RailingHeight;
	Pool.WalkwayEdgeThickness = Theme.WalkwayEdgeThickness;
	Pool.PoolStepMaxHeight = Theme.PoolStepMaxHeight;
	Pool.PoolStepMaxWidth = Theme.PoolStepMaxWidth;
	Pool.PoolStepDepth = Theme.PoolStepDepth;
}

// Sets up the corridor layout, its doors, exit signs, obstacles and horde. For other themes it
// only turns off the hallway and horde flags and sets the size to 0 by 1 tiles; the remaining
// hallway values are not touched, so readers should go by bLinearHallway.
void AOstrelLevelGenerator::ResolveHallway(const UOstrelLevelTheme& Theme)
{
	FOstrelHallwayCache& Hallway = ThemeCache.Hallway;
	bLinearHallway = Theme.UsesLinearHallway();
	if (!bLinearHallway)
	{
		Hallway.bHordeChase = false;
		HallwayLengthTiles = 0;
		HallwayWidthTiles = 1;
		return;
	}
	// A horde chase forces a corridor one tile wide, whatever width the theme gives. Otherwise
	// zero and negative widths become 1.
	HallwayWidthTiles = Theme.bHordeChase ? 1 : FMath::Max(1, Theme.HallwayWidthTiles);
	HallwayLengthTiles = GetHallwayLengthInCells(Theme);
	Hallway.bHordeChase = Theme.bHordeChase;
	Hallway.HordeStartDelay = Theme.HordeStartDelay;
	Hallway.HordeSpeed = Theme.HordeSpeed;
	Hallway.HordeSpeedPerExtraPlayer = Theme.HordeSpeedPerExtraPlayer;
	HordeSound = Resolve(Theme.HordeSound);
	FinishDoorDestination = Theme.FinishDoorDestination;
	ShortcutDoorDestination = Theme.ShortcutDoorDestination;
	EmergencyExitDestination = Theme.EmergencyExitDestination;
	Hallway.EmergencyExitSpacing = Theme.EmergencyExitSpacing;
	Hallway.EmergencyExitUnlockedChance = Theme.EmergencyExitUnlockedChance;
	HallwayDoorMesh = Resolve(Theme.DoorMesh);
	HallwayDoorMaterial = Resolve(Theme.DoorMaterial);
	HallwayLockedDoorMaterial = Resolve(Theme.LockedDoorMaterial);
	HallwayExitSignMesh = Resolve(Theme.ExitSignMesh);
	HallwayExitSignMaterial = Resolve(Theme.ExitSignMaterial);
	// Signs without a mesh are built from the wall mesh. For the material, the door's is tried
	// first and then the wall's; the result can still be null when the theme names none of them.
	if (!HallwayExitSignMesh)
	{
		HallwayExitSignMesh = WallMesh;
	}
	if (!HallwayExitSignMaterial)
	{
		HallwayExitSignMaterial = HallwayDoorMaterial ? HallwayDoorMaterial : WallMaterial;
	}
	Hallway.HallwayInteriorWidthUnits = Theme.HallwayInteriorWidthUnits;
	// At least 1, so that code stepping or dividing by the spacing does not meet zero.
	Hallway.HallwayDoorSpacingTiles = FMath::Max(Theme.HallwayDoorSpacingTiles, 1);
	Hallway.bExitSignsAsOnlyLight = Theme.bExitSignsAsOnlyLight;
	Hallway.ExitSignRegionSize = FMath::Max(Theme.ExitSignRegionSize, 2);
	Hallway.ExitSignRegionChance = Theme.ExitSignRegionChance;
	// Brings the count into the range 1 to 8: 0 and negative values become 1, 5 stays 5, and 12
	// becomes 8.
	Hallway.ExitSignsPerRegion = Theme.ExitSignsPerRegion < 2 ? 1 : FMath::Min(Theme.ExitSignsPerRegion, 8);
	Hallway.HallwayObstacleChance = Theme.HallwayObstacleChance;
	Hallway.HallwayObstacleScale = Theme.HallwayObstacleScale;
	HallwayObstacleMesh = Resolve(Theme.HallwayObstacleMesh);
	HallwayObstacleMaterial = Resolve(Theme.HallwayObstacleMaterial);
	ResolveAll(Theme.HallwayObstacleMeshes, HallwayObstacleMeshList);
}

// Resets the outdoor assets and cache on each call and fills them again only for an outdoor theme.
// An indoor theme that follows an outdoor one therefore leaves no terrain, trees or castle mesh
// behind in these members.
void AOstrelLevelGenerator::ResolveOutdoor(const UOstrelLevelTheme& Theme)
{
	FOstrelOutdoorCache& Outdoor = ThemeCache.Outdoor;
	TerrainMaterial = nullptr;
	TerrainMaterialSecondary = nullptr;
	GrassMeshAsset = nullptr;
	GrassMaterialAsset = nullptr;
	TreeMeshAsset = nullptr;
	TreeMaterialAsset = nullptr;
	StructureMeshList.Empty();
	StructureMaterialAsset = nullptr;
	CastleMeshAsset = nullptr;
	CastleMaterialAsset = nullptr;
	Outdoor = FOstrelOutdoorCache();
	if (!Theme.bOutdoorLevel)
	{
		return;
	}
	Outdoor.bOutdoorLevel = true;
	Outdoor.bProceduralTerrain = Theme.bProceduralTerrain;
	// Held between 8 and 128, so a theme value of 4 becomes 8 and one of 500 becomes 128.
	Outdoor.TerrainResolution = FMath::Clamp(Theme.TerrainResolution, 8, 128);
	Outdoor.TerrainNoiseScale = Theme.TerrainNoiseScale;
	Outdoor.TerrainNoiseAmplitude = Theme.TerrainNoiseAmplitude;
	Outdoor.TerrainNoiseOctaves = Theme.TerrainNoiseOctaves;
	Outdoor.TerrainNoiseLacunarity = Theme.TerrainNoiseLacunarity;
	Outdoor.TerrainNoisePersistence = Theme.TerrainNoisePersistence;
	Outdoor.TerrainBaseHeight = Theme.TerrainBaseHeight;
	Outdoor.TerrainSlopeThreshold = Theme.TerrainSlopeThreshold;
	Outdoor.GrassSpawnDensity = Theme.GrassSpawnDensity;
	Outdoor.GrassScaleMin = Theme.GrassScaleMin;
	Outdoor.GrassScaleMax = Theme.GrassScaleMax;
	Outdoor.TreeSpawnChance = Theme.TreeSpawnChance;
	Outdoor.TreeScale = Theme.TreeScale;
	Outdoor.bCastleOnHighestPoint = Theme.bCastleOnHighestPoint;
	Outdoor.CastleScale = Theme.CastleScale;
	TerrainMaterial = Resolve(Theme.TerrainMaterial);
	TerrainMaterialSecondary = Resolve(Theme.TerrainMaterialSecondary);
	Outdoor.bSpawnVegetation = Theme.bSpawnVegetation;
	// Vegetation assets are loaded only when they will be used. With the flag off the pointers
	// keep the null set above, while the densities and scales are cached regardless, so
	// bSpawnVegetation is the value to test.
	if (Theme.bSpawnVegetation)
	{
		GrassMeshAsset = Resolve(Theme.GrassMesh);
		GrassMaterialAsset = Resolve(Theme.GrassMaterial);
		TreeMeshAsset = Resolve(Theme.TreeMesh);
		TreeMaterialAsset = Resolve(Theme.TreeMaterial);
	}
	Outdoor.bSpawnStructures = Theme.bSpawnStructures;
	if (Theme.bSpawnStructures)
	{
		ResolveAll(Theme.StructureMeshes, StructureMeshList);
		StructureMaterialAsset = Resolve(Theme.StructureMaterial);
		Outdoor.StructureSpawnDensity = Theme.StructureSpawnDensity;
		Outdoor.StructureMinFlatness = Theme.StructureMinFlatness;
		Outdoor.StructureScale = Theme.StructureScale;
	}
	CastleMeshAsset = Resolve(Theme.CastleMesh);
	CastleMaterialAsset = Resolve(Theme.CastleMaterial);
	CastleExitDestination = Theme.CastleExitDestination;
	CastleInteractionRadius = Theme.CastleInteractionRadius;
	Outdoor.bDayNightCycle = Theme.bDayNightCycle;
	// Without a day/night cycle the sun and moon values stay at the struct defaults. ApplyThemeSun
	// checks the flag before it reads them.
	if (Theme.bDayNightCycle)
	{
		Outdoor.DayNightCycleSpeed = Theme.DayNightCycleSpeed;
		Outdoor.SunIntensity = Theme.SunIntensity;
		Outdoor.SunColor = Theme.SunColor;
		Outdoor.MoonIntensity = Theme.MoonIntensity;
		Outdoor.MoonColor = Theme.MoonColor;
	}
	UE_LOG(LogTemp, Verbose, TEXT("ApplyThemeForGeneration: Outdoor level. Terrain=%s, Vegetation=%s, Structures=%s, Castle=%s, DayNight=%s"),
		Outdoor.bProceduralTerrain ? TEXT("Yes") : TEXT("No"), Outdoor.bSpawnVegetation ? TEXT("Yes") : TEXT("No"),
		Outdoor.bSpawnStructures ? TEXT("Yes") : TEXT("No"), CastleMeshAsset ? TEXT("Yes") : TEXT("No"),
		Outdoor.bDayNightCycle ? TEXT("Yes") : TEXT("No"));
}

// Puts the current theme into effect on the level-wide components. It resolves the assets first,
// then updates post-processing, fogs, sky lights and sun, then rebuilds water, particles and
// sounds, and last passes the theme to the player pawns. It can be called again for a new theme:
// each step replaces, reuses or removes what the previous application made. Without a theme it
// resets the lighting layer and leaves the rest alone.
void AOstrelLevelGenerator::ApplyTheme()
{
	// The next layer-lighting refresh applies in full.
	LastLightingLayer = -1;
	if (!CurrentTheme)
	{
		return;
	}
	UE_LOG(LogTemp, Verbose, TEXT("ApplyTheme: %s (bGeneratorInitialized=%d, HasAuthority=%d)"), *CurrentTheme->GetName(),
		bGeneratorInitialized ? 1 : 0, HasAuthority() ? 1 : 0);
	// Must stay ahead of the calls below, which read ThemeCache, CurrentLevelZOffset,
	// bLevelHasWater and the other members filled here.
	ResolveThemeAssets();
	const UOstrelLevelTheme& Theme = *CurrentTheme;
	ResetBlackoutSchedule(Theme);

	UpdateSealerPlane(Theme);
	// A tolerance is used instead of an exact comparison with zero. The check only logs; the theme
	// is applied either way.
	if (Theme.bSpawnPoolroomsDecorations && FMath::Abs(CurrentLevelZOffset) <= 1e-8f)
	{
		UE_LOG(LogTemp, Warning,
			TEXT("Poolrooms decorations are enabled but LevelZOffset is 0. Set LevelZOffset to a negative value (e.g., -10000) to separate Poolrooms from Level 0."));
	}
	ApplyThemePostProcess(Theme);
	ApplyThemeFogs(Theme);
	ApplyThemeSkyLights(Theme);
	ApplyThemeSun(Theme);
	// A new castle is placed on the new terrain.
	DestroyAndForget(CastleMeshComponent);
	// Comes after the fogs on purpose: for a level without water it sets CurrentWaterHeight to 0,
	// and the fog step works with the height taken from the theme.
	UpdateWaterPlane(Theme);
	SpawnDustEmitters(Theme);
	SpawnMistEmitters(Theme);
	SpawnAmbientFXEmitters(Theme);
	if (ThemeCache.Items.bSpawnItems)
	{
		// The percentage is the room chance times the multiplier: a chance of 0.3 with a
		// multiplier of 1.5 logs as 45%.
		UE_LOG(LogTemp, Verbose, TEXT("Item spawning enabled: %.0f%% chance, %d max/room, %d item types"),
			ThemeCache.Items.ItemSpawnChancePerRoom * ThemeCache.Items.ItemSpawnChanceMultiplier * 100.0f, ThemeCache.Items.MaxItemsPerRoom,
			ThemeCache.Items.SpawnableItems.Num());
	}
	StartThemeSounds(Theme);
	// The list holds weak pointers, so an entry whose pawn is gone yields null here and both calls
	// have to cope with a null pawn.
	for (const TWeakObjectPtr<APawn>& Pawn : AllPlayerPawns)
	{
		ApplyThemeFlashlightSettings(Pawn.Get(), CurrentTheme);
		ApplyFloorCameraBob(Pawn.Get(), CurrentTheme);
	}
	// A new application starts the run over, hallway or not.
	bHordeStarted = false;
	bFinishLineReached = false;
	if (bLinearHallway)
	{
		UE_LOG(LogTemp, Verbose, TEXT("Linear hallway: %d tiles long (%d m), %d tiles wide, interior %.0f, Horde: %s (speed %.0f, delay %.1f s)"),
			HallwayLengthTiles, FMath::RoundToInt(Theme.HallwayLengthMeters), HallwayWidthTiles, ThemeCache.Hallway.HallwayInteriorWidthUnits,
			ThemeCache.Hallway.bHordeChase ? TEXT("YES") : TEXT("NO"), ThemeCache.Hallway.HordeSpeed, ThemeCache.Hallway.HordeStartDelay);
	}
}

// Creates the sealer plane when the theme wants one and removes it when it does not. A plane that
// is already live is kept as it stands, and without a mesh nothing is created.
void AOstrelLevelGenerator::UpdateSealerPlane(const UOstrelLevelTheme& Theme)
{
	if (!Theme.bUseSealerPlane)
	{
		DestroyAndForget(SealerPlaneComponent);
		return;
	}
	if (!SealerPlaneMesh || IsLive(SealerPlaneComponent.Get()))
	{
		return;
	}
	// A wide plane under the whole level, so nothing seen through a gap is the void.
	UStaticMeshComponent* Plane = AddGeneratorComponent<UStaticMeshComponent>(*this, TEXT("SealerPlane"));
	Plane->SetStaticMesh(SealerPlaneMesh);
	const FVector Origin = GetActorLocation();
	// Centred on the player's pawn when there is one, otherwise on the centre of the start cell.
	// Only X and Y are taken from that point; the height is worked out below.
	const APawn* Pawn = CachedPlayerPawn.Get();
	const FVector Centre = Pawn ? Pawn->GetActorLocation() : GetStartCellCentre(0.0f);
	// Deep pools reach below the floor, so the plane is lowered by their depth to stay beneath
	// them. With a depth of 320 it lies 520 units under the floor level; without deep pools it
	// lies 200 under.
	const double Depth = ThemeCache.Pool.bSpawnDeepPools ? ThemeCache.Pool.DeepPoolDepth : 0.0;
	Plane->SetWorldLocation(FVector(Centre.X, Centre.Y, CurrentLevelZOffset + Origin.Z + FloorZOffset - Depth - 200.0));
	// The scale follows the room size, so a RoomSize of 1000 stretches the plane 80 times in X and
	// Y. Its real extent also depends on the size of the mesh.
	Plane->SetWorldScale3D(FVector(RoomSize * 0.08, RoomSize * 0.08, 1.0));
	// The plane is there to be seen, not stood on; without collision it neither catches falling
	// actors nor blocks traces.
	Plane->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	if (SealerPlaneMaterial)
	{
		Plane->SetMaterial(0, SealerPlaneMaterial);
	}
	Plane->RegisterComponent();
	SealerPlaneComponent = Plane;
}

// Writes the theme's look into one post-process component, which is created on the first call and
// reused afterwards. The same set of settings is written on each call, so no value of an earlier
// theme remains among them.
void AOstrelLevelGenerator::ApplyThemePostProcess(const UOstrelLevelTheme& Theme)
{
	if (!IsLive(LevelPostProcess.Get()))
	{
		UPostProcessComponent* Volume = AddGeneratorComponent<UPostProcessComponent>(*this, TEXT("LevelPostProcess"));
		// Unbound means it affects the whole world and not just a volume around the generator. The
		// priority of 10 lets it win over volumes with a lower one.
		Volume->SetUnbound(true);
		Volume->SetPriority(10.0f);
		Volume->RegisterComponent();
		LevelPostProcess = Volume;
	}
	FPostProcessSettings& Settings = LevelPostProcess->Settings;
	// The engine ignores a post-process value unless its override flag is set, so the two are
	// written together. A new setting added through this helper cannot miss its flag.
	const auto Set = [](bool& bOverride, auto& Value, auto NewValue)
	{
		bOverride = true;
		Value = NewValue;
	};
	Set(Settings.bOverride_WhiteTemp, Settings.WhiteTemp, Theme.WhiteTemp);
	Set(Settings.bOverride_WhiteTint, Settings.WhiteTint, Theme.WhiteTint);
	const double Saturation = Theme.ColorSaturation;
	// The theme has one saturation number, which goes to the three colour channels alike. The
	// fourth component is the overall multiplier and stays at 1, as using the number there too
	// would apply it twice.
	Set(Settings.bOverride_ColorSaturation, Settings.ColorSaturation, FVector4(Saturation, Saturation, Saturation, 1.0));
	Set(Settings.bOverride_ColorContrast, Settings.ColorContrast, Theme.ColorContrast);
	Set(Settings.bOverride_ColorGamma, Settings.ColorGamma, Theme.ColorGamma);
	Set(Settings.bOverride_ColorGain, Settings.ColorGain, Theme.ColorGain);
	Set(Settings.bOverride_BloomIntensity, Settings.BloomIntensity, Theme.BloomIntensity);
	Set(Settings.bOverride_BloomConvolutionSize, Settings.BloomConvolutionSize, Theme.BloomConvolutionSize);
	Set(Settings.bOverride_BloomThreshold, Settings.BloomThreshold, Theme.BloomThreshold);
	Set(Settings.bOverride_VignetteIntensity, Settings.VignetteIntensity, Theme.VignetteIntensity);
	// The player may switch film grain off.
	const UOstrelGameUserSettings* UserSettings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	// Grain is zeroed only when the settings object exists and has it switched off; without a
	// settings object the theme's value is used. The choice is read at this moment, so a change
	// made later needs another call to show.
	Set(Settings.bOverride_FilmGrainIntensity, Settings.FilmGrainIntensity,
		UserSettings && !UserSettings->bFilmGrainEnabled ? 0.0f : Theme.FilmGrainIntensity);
	Set(Settings.bOverride_SceneFringeIntensity, Settings.SceneFringeIntensity, Theme.ChromaticAberrationIntensity);
	Set(Settings.bOverride_MotionBlurAmount, Settings.MotionBlurAmount, Theme.MotionBlurAmount);
	// Histogram metering is what the brightness limits and adaptation speeds below work with. The
	// cast matches the type of the settings field.
	Set(Settings.bOverride_AutoExposureMethod, Settings.AutoExposureMethod, TEnumAsByte<EAutoExposureMethod>(AEM_Histogram));
	Set(Settings.bOverride_AutoExposureApplyPhysicalCameraExposure, Settings.AutoExposureApplyPhysicalCameraExposure, false);
	Set(Settings.bOverride_AutoExposureBias, Settings.AutoExposureBias, Theme.ExposureCompensation);
	Set(Settings.bOverride_AutoExposureMinBrightness, Settings.AutoExposureMinBrightness, Theme.AutoExposureMinBrightness);
	Set(Settings.bOverride_AutoExposureMaxBrightness, Settings.AutoExposureMaxBrightness, Theme.AutoExposureMaxBrightness);
	Set(Settings.bOverride_AutoExposureSpeedUp, Settings.AutoExposureSpeedUp, Theme.AutoExposureSpeedUp);
	Set(Settings.bOverride_AutoExposureSpeedDown, Settings.AutoExposureSpeedDown, Theme.AutoExposureSpeedDown);
	Set(Settings.bOverride_AmbientOcclusionIntensity, Settings.AmbientOcclusionIntensity, Theme.AmbientOcclusionIntensity);
	Set(Settings.bOverride_AmbientOcclusionRadius, Settings.AmbientOcclusionRadius, Theme.AmbientOcclusionRadius);
	Set(Settings.bOverride_ScreenSpaceReflectionIntensity, Settings.ScreenSpaceReflectionIntensity, Theme.ScreenSpaceReflectionIntensity);
	Set(Settings.bOverride_ScreenSpaceReflectionQuality, Settings.ScreenSpaceReflectionQuality, Theme.ScreenSpaceReflectionQuality);
	Set(Settings.bOverride_ScreenSpaceReflectionMaxRoughness, Settings.ScreenSpaceReflectionMaxRoughness, Theme.ScreenSpaceReflectionMaxRoughness);
	// A fixed depth of field far enough out to leave the room sharp.
	Set(Settings.bOverride_DepthOfFieldFstop, Settings.DepthOfFieldFstop, 8.0f);
	Set(Settings.bOverride_DepthOfFieldFocalDistance, Settings.DepthOfFieldFocalDistance, 600.0f);
	UE_LOG(LogTemp, Verbose, TEXT("Applied theme post-processing: WhiteTemp=%f, Saturation=%f, Bloom=%f"), Theme.WhiteTemp, Theme.ColorSaturation,
		Theme.BloomIntensity);
}

// Applies the theme to the height fogs of the whole world, not just the generator's own, and then
// lets SelectVisibleHeightFog decide which one is shown. The densities must be written first,
// because that choice is made from them.
void AOstrelLevelGenerator::ApplyThemeFogs(const UOstrelLevelTheme& Theme)
{
	TArray<UExponentialHeightFogComponent*> Fogs;
	CollectHeightFogComponents(Fogs);
	// Mist needs both the theme's flag and a level with water. Otherwise the second fog layer gets
	// a density of 0 further down, and its height no longer matters.
	const bool bMist = Theme.bWaterSurfaceMist && bLevelHasWater;
	for (UExponentialHeightFogComponent* Fog : Fogs)
	{
		// The void fog keeps its own density and distances. It takes only a colour and the level's
		// height from the theme, and skips the settings meant for the visible room fog.
		if (Fog == VoidFogComponent)
		{
			Fog->SetFogInscatteringColor(Theme.VoidFogColor);
			Fog->SetRelativeLocation(FVector(0.0, 0.0, CurrentLevelZOffset));
			continue;
		}
		Fog->SetFogDensity(Theme.FogDensity);
		Fog->SetFogInscatteringColor(Theme.FogColor);
		Fog->SetStartDistance(Theme.FogStartDistance);
		Fog->SetFogHeightFalloff(Theme.FogHeightFalloff);
		Fog->SetFogMaxOpacity(Theme.FogMaxOpacity);
		Fog->SetSecondFogDensity(bMist ? FMath::Clamp(Theme.WaterSurfaceMistDensity, 0.0f, 0.1f) : 0.0f);
		Fog->SetSecondFogHeightFalloff(FMath::Clamp(Theme.WaterSurfaceMistHeightFalloff, 0.001f, 2.0f));
		// The second layer's offset counts from the fog component, which sits at FogHeightOffset,
		// so that offset is subtracted to tie the mist to the water. With a mist offset of 10,
		// water at 20 and a fog offset of 50 the result is -20; added to the component's 50, the
		// mist lies at 30, which is 10 above the water.
		Fog->SetSecondFogHeightOffset(FMath::Clamp(Theme.WaterSurfaceMistHeightOffset, 0.0f, 200.0f) + CurrentWaterHeight - Theme.FogHeightOffset);
		Fog->bEnableVolumetricFog = Theme.bEnableVolumetricFog;
		Fog->VolumetricFogScatteringDistribution = Theme.VolumetricFogScatteringDistribution;
		Fog->VolumetricFogExtinctionScale = Theme.VolumetricFogExtinctionScale;
		Fog->VolumetricFogAlbedo = Theme.VolumetricFogAlbedo;
		Fog->VolumetricFogEmissive = Theme.VolumetricFogEmissive;
		Fog->SetRelativeLocation(FVector(0.0, 0.0, Theme.FogHeightOffset + CurrentLevelZOffset));
		if (Theme.bEnableDirectionalInscattering)
		{
			Fog->DirectionalInscatteringLuminance = Theme.DirectionalInscatteringColor;
			Fog->DirectionalInscatteringExponent = Theme.DirectionalInscatteringExponent;
			Fog->DirectionalInscatteringStartDistance = Theme.DirectionalInscatteringStartDistance;
		}
	}
	SelectVisibleHeightFog();
}

// Gives every live sky light in the world the theme's intensity, colour and cubemap. A theme
// without a cubemap passes null, which clears the one set by an earlier theme.
void AOstrelLevelGenerator::ApplyThemeSkyLights(const UOstrelLevelTheme& Theme)
{
	TArray<USkyLightComponent*> SkyLights;
	CollectSkyLightComponents(SkyLights);
	UTextureCube* Cubemap = Resolve(Theme.HDRICubemap);
	for (USkyLightComponent* SkyLight : SkyLights)
	{
		SkyLight->SetIntensity(Theme.SkyLightIntensity);
		SkyLight->SetLightColor(Theme.SkyLightColor);
		SkyLight->SetCubemap(Cubemap);
		if (Cubemap)
		{
			UE_LOG(LogTemp, Verbose, TEXT("SkyLight: HDRI cubemap set to %s"), *Cubemap->GetName());
		}
		// A captured sky does not follow changes by itself, so it is taken again after the
		// settings change. While the generator is still initialising this step is skipped.
		if (bGeneratorInitialized)
		{
			SkyLight->RecaptureSky();
		}
	}
}

// Keeps a sun, and optionally a sky atmosphere, for outdoor levels with a day/night cycle, and
// removes both otherwise. Live components are reused and only receive the new intensity and
// colour, so applying a theme again does not restart the day.
void AOstrelLevelGenerator::ApplyThemeSun(const UOstrelLevelTheme& Theme)
{
	const FOstrelOutdoorCache& Outdoor = ThemeCache.Outdoor;
	if (!Outdoor.bOutdoorLevel || !Outdoor.bDayNightCycle)
	{
		DestroyAndForget(SunLightComponent);
		DestroyAndForget(OutdoorSkyComponent);
		return;
	}
	if (!IsLive(SunLightComponent.Get()))
	{
		UDirectionalLightComponent* Sun = AddGeneratorComponent<UDirectionalLightComponent>(
			*this, UniqueComponentName(*this, UDirectionalLightComponent::StaticClass(), FString::Printf(TEXT("G%d_SunLight"), LevelGeneration)));
		Sun->SetIntensity(Outdoor.SunIntensity);
		Sun->SetLightColor(Outdoor.SunColor);
		// A pitch of -45 makes the light shine down at an angle from the start.
		Sun->SetRelativeRotation(FRotator(-45.0, 0.0, 0.0));
		Sun->RegisterComponent();
		SunLightComponent = Sun;
		// Set only along with a new sun. A sun that is already live keeps its current time of day.
		TimeOfDay = 0.35f;
		UE_LOG(LogTemp, Verbose, TEXT("Outdoor SunLight created for day/night cycle. Intensity=%.1f"), Outdoor.SunIntensity);
	}
	if (Theme.bOutdoorSkyAtmosphere)
	{
		if (!IsLive(OutdoorSkyComponent.Get()))
		{
			USkyAtmosphereComponent* Sky =
				AddGeneratorComponent<USkyAtmosphereComponent>(
				*this, UniqueComponentName(*this, USkyAtmosphereComponent::StaticClass(), FString::Printf(TEXT("G%d_OutdoorSky"), LevelGeneration)));
			Sky->RegisterComponent();
			OutdoorSkyComponent = Sky;
		}
	}
	else
	{
		DestroyAndForget(OutdoorSkyComponent);
	}
	// Decided after the sky has been created or removed above, so the sun drives an atmosphere
	// only when there is one.
	SunLightComponent->SetAtmosphereSunLight(IsLive(OutdoorSkyComponent.Get()));
	SunLightComponent->SetIntensity(Outdoor.SunIntensity);
	SunLightComponent->SetLightColor(Outdoor.SunColor);
}

// Rebuilds the water surface from scratch: the old plane and its dynamic material are dropped
// first, then a new plane is made if the level has water. bWaterActive becomes true only at the
// very end, so it stays false when no mesh could be loaded, even though bLevelHasWater is true.
void AOstrelLevelGenerator::UpdateWaterPlane(const UOstrelLevelTheme& Theme)
{
	DestroyAndForget(WaterPlaneComponent);
	bWaterActive = false;
	bAnimateWaterSurface = false;
	WaterMID = nullptr;
	if (!bLevelHasWater)
	{
		CurrentWaterHeight = 0.0f;
		WaterMaterial = nullptr;
		return;
	}
	CurrentWaterHeight = Theme.WaterHeight;
	WaterMaterial = nullptr;
	const bool bPoolrooms = IsPoolroomsTheme(&Theme);
	// Poolrooms themes ignore their own water mesh and use the flat plane. Other themes use it
	// only when they name no mesh or theirs does not load.
	UStaticMesh* Mesh = bPoolrooms ? nullptr : Resolve(Theme.WaterMesh);
	if (!Mesh)
	{
		Mesh = Cast<UStaticMesh>(FAssetLoader::LoadObject(UStaticMesh::StaticClass(), PlaneMeshPath, false));
	}
	WaterMaterial = Resolve(Theme.WaterMaterial);
	if (!Mesh)
	{
		UE_LOG(LogTemp, Error, TEXT("Water setup failed - WaterMesh did not load!"));
		return;
	}
	WaterMesh = Mesh;
	UStaticMeshComponent* Plane = AddGeneratorComponent<UStaticMeshComponent>(*this, TEXT("WaterPlane"));
	Plane->SetStaticMesh(Mesh);
	// Nanite does not render translucent materials, so the ordinary mesh path is forced for the
	// water.
	Plane->SetForceDisableNanite(true);
	// Lets other code recognise the water plane by its tag without holding a pointer to it.
	Plane->ComponentTags.Add(FName(TEXT("PoolWaterSurface")));
	if (WaterMaterial)
	{
		// The parameters are set on a dynamic instance, which leaves the shared material asset
		// unchanged. If the instance cannot be created, the plane shows the plain material and the
		// surface is not animated, because the animation flag is set in SetWaterSurfaceParameters.
		WaterMID = UMaterialInstanceDynamic::Create(WaterMaterial, this);
		Plane->SetMaterial(0, WaterMID ? static_cast<UMaterialInterface*>(WaterMID) : WaterMaterial.Get());
		if (WaterMID)
		{
			SetWaterSurfaceParameters(Theme);
		}
	}
	Plane->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Plane->SetCastShadow(false);
	// Draws the water after translucent surfaces with a lower priority, which keeps the order
	// steady where they overlap.
	Plane->SetTranslucentSortPriority(100);
	Plane->SetReceivesDecals(false);
	Plane->RegisterComponent();
	WaterPlaneComponent = Plane;
	bWaterActive = true;
	UE_LOG(LogTemp, Verbose, TEXT("Water plane created. WaterHeight=%f, LevelZOffset=%f, Animated=%s"), CurrentWaterHeight, CurrentLevelZOffset,
		Theme.bAnimateWater ? TEXT("Yes") : TEXT("No"));
}

namespace
{
// Sets one value under several parameter names. Names the material does not have do no harm, so a
// list can cover materials that were built with different naming.
void SetScalars(UMaterialInstanceDynamic& Material, std::initializer_list<const TCHAR*> Names, float Value)
{
	for (const TCHAR* Name : Names)
	{
		Material.SetScalarParameterValue(FName(Name), Value);
	}
}

void SetVectors(UMaterialInstanceDynamic& Material, std::initializer_list<const TCHAR*> Names, const FLinearColor& Value)
{
	for (const TCHAR* Name : Names)
	{
		Material.SetVectorParameterValue(FName(Name), Value);
	}
}
} // namespace

// Pushes the cached water look into WaterMID, which must not be null here; UpdateWaterPlane checks
// that before the call. For decorated pools the values are adjusted first, and three of the
// adjusted ones are written back to the cache.
void AOstrelLevelGenerator::SetWaterSurfaceParameters(const UOstrelLevelTheme& Theme)
{
	// Water materials name the same input in different ways; each is set under every name in use, and a material
	// simply ignores the names it lacks.
	FOstrelWaterCache& Water = ThemeCache.Water;
	float Opacity = Water.WaterOpacity;
	float DepthFade = Water.WaterDepthFadeDistance;
	float Refraction = Water.WaterRefractionStrength;
	float Normal = Water.WaterNormalIntensity;
	FLinearColor Tint = Water.WaterTintColor;
	const bool bDecorated = Theme.bSpawnPoolroomsDecorations;
	if (bDecorated)
	{
		// Pool water stays clear and calm, tinted towards a pale cyan.
		Opacity = FMath::Clamp(Opacity, 0.08f, 0.28f);
		Normal = FMath::Clamp(Normal, 0.05f, 0.4f);
		// A Poolrooms theme already arrives with at least 1200 here and a refraction of at most
		// 0.04, so this bound and the next take effect only for a decorated theme that
		// IsPoolroomsTheme does not accept.
		DepthFade = FMath::Max(DepthFade, 1000.0f);
		Refraction = FMath::Min(Refraction, 0.05f);
		const FLinearColor PoolTint(0.72f, 0.94f, 1.0f, 1.0f);
		// Moves each channel 35% of the way to the pool tint. A red of 0.2 becomes 0.2 + 0.52 *
		// 0.35 = 0.382. Alpha is left out, as the colour sent to the material carries the opacity
		// there.
		Tint.R += (PoolTint.R - Tint.R) * 0.35f;
		Tint.G += (PoolTint.G - Tint.G) * 0.35f;
		Tint.B += (PoolTint.B - Tint.B) * 0.35f;
	}
	UMaterialInstanceDynamic& Material = *WaterMID;
	SetScalars(Material, {TEXT("WaveSpeed"), TEXT("WaterWaveSpeed"), TEXT("Speed")}, Water.WaterWaveSpeed);
	SetScalars(Material, {TEXT("NormalPanSpeed"), TEXT("PanSpeed"), TEXT("WaterNormalPanSpeed")}, Water.WaterNormalPanSpeed);
	SetScalars(Material, {TEXT("WaveScale"), TEXT("WaterWaveScale"), TEXT("Scale"), TEXT("Amplitude"), TEXT("RippleScale")}, Water.WaterWaveScale);
	SetScalars(Material, {TEXT("RippleAmplitude")}, Water.WaterWaveScale * 0.35f);
	SetScalars(Material, {TEXT("RippleOpacity"), TEXT("SurfaceHighlight")}, bDecorated ? 0.12f : 0.18f);
	SetScalars(Material, {TEXT("FoamOpacity")}, bDecorated ? 0.04f : 0.06f);
	SetScalars(Material, {TEXT("HighlightOpacity")}, bDecorated ? 0.1f : 0.16f);
	SetScalars(Material, {TEXT("CausticIntensity")}, bDecorated ? 0.18f : 0.25f);
	SetScalars(Material, {TEXT("NormalIntensity"), TEXT("WaterNormalIntensity"), TEXT("NormalStrength"), TEXT("RippleStrength"), TEXT("RippleIntensity")},
		Normal);
	SetScalars(Material, {TEXT("WaterOpacity"), TEXT("Opacity"), TEXT("Alpha")}, Opacity);
	// The inverse of the opacity, for materials that ask for transparency instead: an opacity of
	// 0.28 is sent as 0.72.
	SetScalars(Material, {TEXT("Transparency")}, 1.0f - Opacity);
	SetScalars(Material, {TEXT("RefractionStrength"), TEXT("WaterRefractionStrength"), TEXT("Refraction")}, Refraction);
	SetScalars(Material, {TEXT("DepthFadeDistance"), TEXT("WaterDepthFadeDistance"), TEXT("DepthFade")}, DepthFade);
	SetScalars(Material, {TEXT("FresnelPower"), TEXT("WaterFresnelPower"), TEXT("Fresnel")}, Water.WaterFresnelPower);
	SetScalars(Material, {TEXT("Roughness")}, bDecorated ? 0.01f : 0.02f);
	SetScalars(Material, {TEXT("Specular")}, bDecorated ? 0.85f : 0.5f);
	SetScalars(Material, {TEXT("Metallic")}, 0.0f);
	// The surface animation starts from rest.
	SetScalars(Material,
		{TEXT("Time"), TEXT("WaterTime"), TEXT("WaveTime"), TEXT("RippleTime"), TEXT("GameTime"), TEXT("TimeSeconds"), TEXT("Motion"), TEXT("PanOffset"),
			TEXT("PanOffsetX"), TEXT("PanOffsetY")},
		0.0f);
	SetVectors(Material, {TEXT("WaterTintColor"), TEXT("TintColor"), TEXT("BaseColor"), TEXT("Color"), TEXT("ShallowWaterColor")},
		FLinearColor(Tint.R, Tint.G, Tint.B, Opacity));
	SetVectors(Material, {TEXT("DeepWaterColor")}, FLinearColor(0.18f, 0.55f, 0.75f, Opacity));
	SetVectors(Material, {TEXT("AbsorptionColor")}, FLinearColor(0.03f, 0.08f, 0.1f, 1.0f));
	SetVectors(Material, {TEXT("ScatteringColor")}, FLinearColor(0.65f, 0.95f, 1.0f, 1.0f));
	// Stores what the material really received, so later readers of the cache see the same look.
	// The tint is blended again on each call, but ResolveThemeAssets refills the cache before
	// ApplyTheme gets here, so the blend does not build up from one application to the next.
	Water.WaterNormalIntensity = Normal;
	Water.WaterOpacity = Opacity;
	Water.WaterTintColor = Tint;
	// Water without pool decorations is animated whatever the flag says; only a decorated pool can
	// be still, by turning bAnimateWater off.
	bAnimateWaterSurface = Theme.bAnimateWater || !bDecorated;
}

// Replaces the dust emitters. Dust needs its own flag plus either the Level 0 decorations or an
// abandoned hallway, and a particle system that loads. In other cases the old emitters are gone
// and bDustActive stays false.
void AOstrelLevelGenerator::SpawnDustEmitters(const UOstrelLevelTheme& Theme)
{
	DestroyAll(DustParticleComponents);
	DustNiagaraSystem = nullptr;
	bDustActive = false;
	if (!(Theme.bSpawnLevel0Decorations || Theme.bAbandonedHallway) || !Theme.bSpawnDustParticles)
	{
		return;
	}
	DustNiagaraSystem = Resolve(Theme.DustParticleSystem);
	if (!DustNiagaraSystem)
	{
		return;
	}
	ThemeCache.Particles.DustEmitterCount = Theme.DustEmittersPerChunk;
	ThemeCache.Particles.DustSpawnRadius = Theme.DustSpawnRadius;
	// The quality setting is read once, so all emitters of this batch get the same rate, and it is
	// stored below as the level those rates belong to.
	const int32 Quality = GetEffectsQuality();
	const float Rate = GetDustSpawnRate(Quality);
	const float Size = Theme.DustParticleSizeMultiplier;
	for (int32 Index = 0; Index < Theme.DustEmittersPerChunk; ++Index)
	{
		UNiagaraComponent* Emitter = AddParticleEmitter(FString::Printf(TEXT("G%d_DustEmitter_%d"), LevelGeneration, Index), DustNiagaraSystem,
			Theme.DustColor, Rate, Theme.DustSpawnRadius, Size);
		// Sets the sprite size directly, next to the generic ParticleSize: a multiplier of 2 gives
		// sprites of 0.7 by 0.7. Like the other variables it is set before registration, since
		// auto-activation can start the effect at that point.
		Emitter->SetVariableVec2(FName(TEXT("SpriteSize")), FVector2D(Size * 0.35, Size * 0.35));
		Emitter->RegisterComponent();
		DustParticleComponents.Add(Emitter);
	}
	bDustActive = true;
	LastEffectsQuality = Quality;
	UE_LOG(LogTemp, Verbose, TEXT("Dust particles spawned: %d emitters, radius=%.0f, rate=%.1fx"), Theme.DustEmittersPerChunk, Theme.DustSpawnRadius,
		Theme.DustSpawnRateMultiplier);
}

// Shared setup for dust, mist and ambient effects. The emitter is returned unregistered so the
// caller can add variables of its own first; the caller must then register it and keep it in its
// list, because the next application destroys the emitters through that list.
UNiagaraComponent* AOstrelLevelGenerator::AddParticleEmitter(const FString& Name, UNiagaraSystem* System, const FLinearColor& Color, float Rate,
	float Radius, float Size)
{
	UNiagaraComponent* Emitter = AddGeneratorComponent<UNiagaraComponent>(*this, UniqueComponentName(*this, UNiagaraComponent::StaticClass(), Name));
	Emitter->SetAsset(System);
	Emitter->SetAutoActivate(true);
	// The parameter name is the same for all three kinds of effect, so a mist or ambient system
	// has to expose its colour under DustColor as well.
	Emitter->SetVariableLinearColor(FName(TEXT("DustColor")), Color);
	Emitter->SetVariableFloat(FName(TEXT("SpawnRate")), Rate);
	Emitter->SetVariableFloat(FName(TEXT("SpawnRadius")), Radius);
	Emitter->SetVariableFloat(FName(TEXT("ParticleSize")), Size);
	return Emitter;
}

// Replaces the mist emitters and fills the mist part of the particle cache. The height offset is
// only stored in the cache here; this method does not move the emitters by it.
void AOstrelLevelGenerator::SpawnMistEmitters(const UOstrelLevelTheme& Theme)
{
	DestroyAll(MistParticleComponents);
	MistNiagaraSystem = nullptr;
	bMistActive = false;
	ThemeCache.Particles.MistEmitterCount = 0;
	// The assignment inside the condition is intended: the system is loaded only when the flag is
	// on, and a failed load ends the method just as a cleared flag does.
	if (!Theme.bSpawnMistParticles || !(MistNiagaraSystem = Resolve(Theme.MistParticleSystem)))
	{
		return;
	}
	FOstrelParticleCache& Particles = ThemeCache.Particles;
	Particles.MistEmitterCount = Theme.MistEmitterCount;
	Particles.MistSpawnRadius = Theme.MistSpawnRadius;
	Particles.MistHeightOffset = Theme.MistHeightOffset;
	for (int32 Index = 0; Index < Theme.MistEmitterCount; ++Index)
	{
		// The theme's numbers are multipliers on fixed base values: 30 for the rate, and below
		// that 4 for the lifetime and 20 for the drift speed. A rate multiplier of 1.5 gives 45.
		UNiagaraComponent* Emitter = AddParticleEmitter(FString::Printf(TEXT("G%d_MistEmitter_%d"), LevelGeneration, Index), MistNiagaraSystem,
			Theme.MistColor, Theme.MistSpawnRateMultiplier * 30.0f, Theme.MistSpawnRadius, Theme.MistParticleSizeMultiplier);
		Emitter->SetVariableFloat(FName(TEXT("Lifetime")), Theme.MistParticleLifetimeMultiplier * 4.0f);
		Emitter->SetVariableFloat(FName(TEXT("DriftSpeed")), Theme.MistDriftSpeedMultiplier * 20.0f);
		Emitter->RegisterComponent();
		// Passing true restarts the effect from the beginning, even if registration has already
		// activated it.
		Emitter->Activate(true);
		MistParticleComponents.Add(Emitter);
	}
	bMistActive = true;
	UE_LOG(LogTemp, Verbose, TEXT("Mist particles spawned: %d emitters, radius=%.0f, rate=%.1fx, height=%.0f"), Theme.MistEmitterCount, Theme.MistSpawnRadius,
		Theme.MistSpawnRateMultiplier, Theme.MistHeightOffset);
}

// Works like the mist emitters, with a base rate of 20 and no lifetime or drift variables. The
// count in the cache is zeroed first, so it is right on the early return too.
void AOstrelLevelGenerator::SpawnAmbientFXEmitters(const UOstrelLevelTheme& Theme)
{
	DestroyAll(AmbientFXComponents);
	AmbientFXNiagaraSystem = nullptr;
	bAmbientFXActive = false;
	ThemeCache.Particles.AmbientFXEmitterCount = 0;
	if (!Theme.bSpawnAmbientFX || !(AmbientFXNiagaraSystem = Resolve(Theme.AmbientFXSystem)))
	{
		return;
	}
	FOstrelParticleCache& Particles = ThemeCache.Particles;
	Particles.AmbientFXEmitterCount = Theme.AmbientFXEmitterCount;
	Particles.AmbientFXSpawnRadius = Theme.AmbientFXSpawnRadius;
	Particles.AmbientFXHeightOffset = Theme.AmbientFXHeightOffset;
	for (int32 Index = 0; Index < Theme.AmbientFXEmitterCount; ++Index)
	{
		UNiagaraComponent* Emitter = AddParticleEmitter(FString::Printf(TEXT("G%d_AmbientFX_%d"), LevelGeneration, Index), AmbientFXNiagaraSystem,
			Theme.AmbientFXColor, Theme.AmbientFXSpawnRateMultiplier * 20.0f, Theme.AmbientFXSpawnRadius, Theme.AmbientFXParticleSizeMultiplier);
		Emitter->RegisterComponent();
		AmbientFXComponents.Add(Emitter);
	}
	bAmbientFXActive = true;
	UE_LOG(LogTemp, Verbose, TEXT("Ambient FX spawned: %d emitters, radius=%.0f, rate=%.1fx, height=%.0f"), Theme.AmbientFXEmitterCount,
		Theme.AmbientFXSpawnRadius, Theme.AmbientFXSpawnRateMultiplier, Theme.AmbientFXHeightOffset);
}

// Creates and starts a sound that plays at the same volume wherever the listener is. The caller
// keeps the returned component, since StartThemeSounds needs it to stop the sound at the next
// theme.
UAudioComponent* AOstrelLevelGenerator::StartLevelSound(const TCHAR* Name, USoundBase* Sound, float Volume)
{
	UAudioComponent* Component = AddGeneratorComponent<UAudioComponent>(*this, UniqueComponentName(*this, UAudioComponent::StaticClass(), Name));
	Component->SetSound(Sound);
	UOstrelAudioSubsystem::RouteAudioComponent(Component, false);
	// Registration must not start the sound by itself; the explicit Play at the end does, once
	// volume and routing are in place.
	Component->SetAutoActivate(false);
	// A UI sound keeps playing while the game is paused, so music and ambience do not cut out
	// then.
	Component->bIsUISound = true;
	Component->bAllowSpatialization = false;
	Component->SetVolumeMultiplier(Volume);
	Component->RegisterComponent();
	Component->Play(0.0f);
	return Component;
}

// Stops the previous theme's music and water ambience and starts the new ones. The water step
// sounds are cleared as well and loaded again only for a level with water, which overrides what
// ResolveThemeAssets put there for a dry level.
void AOstrelLevelGenerator::StartThemeSounds(const UOstrelLevelTheme& Theme)
{
	StopAndForgetSound(BackgroundMusicComponent);
	StopAndForgetSound(WaterAmbienceComponent);
	BackgroundMusicSound = nullptr;
	WaterAmbienceSound = nullptr;
	WaterAmbienceTheme = nullptr;
	WaterFootstepSound = nullptr;
	WaterSplashSound = nullptr;
	// The track comes from the C library's generator, so machines may play different ones; a single track needs no
	// draw, which leaves the generator's sequence to the draws that matter.
	const int32 TrackCount = Theme.BackgroundMusicList.Num();
	if (TrackCount > 0)
	{
		// Scales a fraction to an index: with 4 tracks, 0.6 gives 2.4 and so track 2. The Min
		// covers a fraction of exactly 1.0, which would give 4, one past the last track.
		const int32 Pick = TrackCount == 1 ? 0 : FMath::Min(static_cast<int32>(RandFraction() * static_cast<float>(TrackCount)), TrackCount - 1);
		BackgroundMusicSound = Resolve(Theme.BackgroundMusicList[Pick]);
	}
	if (BackgroundMusicSound)
	{
		BackgroundMusicComponent = StartLevelSound(TEXT("BackgroundMusic"), BackgroundMusicSound, Theme.BackgroundMusicVolume);
		UE_LOG(LogTemp, Verbose, TEXT("Background music started: %s at volume %f"), *BackgroundMusicSound->GetName(), Theme.BackgroundMusicVolume);
	}
	// The music above plays in dry levels too; everything from here on needs water.
	if (!bLevelHasWater)
	{
		return;
	}
	WaterAmbienceSound = Resolve(Theme.WaterAmbienceSound);
	if (WaterAmbienceSound)
	{
		// Ambience that needs movement starts silent; the players' movement raises it every frame.
		const float Volume = Theme.bWaterAmbienceRequiresMovement ? 0.0f : Theme.WaterAmbienceVolume;
		WaterAmbienceComponent = StartLevelSound(TEXT("WaterAmbience"), WaterAmbienceSound, Volume);
		// Set only when ambience has really started, so a null theme here means there is no
		// ambience volume to adjust.
		WaterAmbienceTheme = &Theme;
		UE_LOG(LogTemp, Verbose, TEXT("Water ambience started: %s"), *WaterAmbienceSound->GetName());
	}
	WaterFootstepSound = Resolve(Theme.WaterFootstepSound);
	WaterSplashSound = Resolve(Theme.WaterSplashSound);
}

// Creates the generator's own sky light, room fog and void fog with starting values that a theme
// later overwrites. The names are fixed and existing components are not looked up, so it is meant
// to run once per generator.
void AOstrelLevelGenerator::EnsureAtmosphereComponents()
{
	USkyLightComponent* SkyLight = AddGeneratorComponent<USkyLightComponent>(*this, TEXT("SkyLight"));
	SkyLight->SetIntensity(0.5f);
	SkyLight->SetLightColor(FLinearColor(1.0f, 0.94f, 0.7f, 1.0f));
	SkyLight->RegisterComponent();
	SkyLightComponent = SkyLight;

	UExponentialHeightFogComponent* Fog = AddGeneratorComponent<UExponentialHeightFogComponent>(*this, TEXT("HeightFog"));
	Fog->SetFogDensity(0.012f);
	Fog->SetFogHeightFalloff(0.02f);
	Fog->SetFogInscatteringColor(FLinearColor(0.95f, 0.92f, 0.75f, 1.0f));
	Fog->SetStartDistance(200.0f);
	Fog->SetFogCutoffDistance(0.0f);
	Fog->SetFogMaxOpacity(0.7f);
	Fog->bEnableVolumetricFog = true;
	Fog->VolumetricFogScatteringDistribution = 0.3f;
	Fog->VolumetricFogExtinctionScale = 0.5f;
	Fog->VolumetricFogAlbedo = FColor(255, 250, 220, 255);
	Fog->VolumetricFogEmissive = FLinearColor(0.02f, 0.018f, 0.01f, 1.0f);
	Fog->RegisterComponent();
	AtmosphericFogComponent = Fog;

	// The fallback for when no other fog is dense enough to show. Its density and start distance
	// set here last, because ApplyThemeFogs changes only its colour and position.
	UExponentialHeightFogComponent* Void = AddGeneratorComponent<UExponentialHeightFogComponent>(*this, TEXT("VoidFog"));
	Void->SetFogDensity(0.1f);
	Void->SetFogInscatteringColor(FLinearColor(0.4f, 0.38f, 0.2f, 1.0f));
	Void->SetStartDistance(500.0f);
	Void->SetFogCutoffDistance(0.0f);
	Void->bEnableVolumetricFog = true;
	Void->RegisterComponent();
	VoidFogComponent = Void;
	// Runs after both pointers are stored, because the choice compares against them. With the
	// values above the room fog wins and the void fog is hidden.
	SelectVisibleHeightFog();
}

// Leaves at most one height fog of the world visible. The generator's room fog wins if it is dense
// enough, otherwise the last dense fog found in the world, otherwise the void fog. It has to run
// again whenever a fog's density or maximum opacity changes.
void AOstrelLevelGenerator::SelectVisibleHeightFog()
{
	TArray<UExponentialHeightFogComponent*> Fogs;
	CollectHeightFogComponents(Fogs);
	UExponentialHeightFogComponent* Winner = nullptr;
	for (UExponentialHeightFogComponent* Fog : Fogs)
	{
		if (Fog == VoidFogComponent)
		{
			continue;
		}
		// A fog counts when its two layers together exceed a density of about 0.00000001 and its
		// maximum opacity is above 0.00001. Mist alone is therefore enough to keep a fog in the
		// running when its main layer is at zero.
		const bool bDense = (Fog->FogDensity + Fog->SecondFogData.FogDensity) * 1000.0f > 1e-5f && Fog->FogMaxOpacity > 1e-5f;
		if (!bDense)
		{
			continue;
		}
		// Overwritten by each later match, and the loop ends early only at the generator's own
		// fog, which gives that one precedence wherever it stands in the list.
		Winner = Fog;
		if (Fog == AtmosphericFogComponent)
		{
			break;
		}
	}
	if (!Winner)
	{
		Winner = VoidFogComponent;
	}
	for (UExponentialHeightFogComponent* Fog : Fogs)
	{
		// The void fog is in this list too, so it is hidden as soon as another fog has won.
		Fog->SetVisibility(Fog == Winner, true);
	}
}

void AOstrelLevelGenerator::CollectHeightFogComponents(TArray<UExponentialHeightFogComponent*>& OutFogs) const
{
	CollectWorldComponents(*this, OutFogs);
}

void AOstrelLevelGenerator::CollectSkyLightComponents(TArray<USkyLightComponent*>& OutSkyLights) const
{
	CollectWorldComponents(*this, OutSkyLights);
}

// Reads the effects quality as a number from 0 to 4. The console variable is looked up on the
// first call and its pointer kept, while the value is read afresh each time. If the variable does
// not exist, 3 is returned.
int32 AOstrelLevelGenerator::GetEffectsQuality()
{
	static IConsoleVariable* const Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("sg.EffectsQuality"));
	return Variable ? FMath::Clamp(Variable->GetInt(), 0, 4) : 3;
}

// Combines the theme's multiplier with the quality level on a base rate of 50. A multiplier of 2
// at quality 1 gives 2 * 0.5 * 50 = 50. It reads DustSpawnRateMultiplier, so ResolveThemeAssets
// has to have run for the current theme.
float AOstrelLevelGenerator::GetDustSpawnRate(int32 Quality) const
{
	// One factor per quality level from 0 to 4; the top two share the full rate. The index is
	// clamped below, so adding a level means changing both the table and the clamp.
	static constexpr float Factors[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
	// Infinite, NaN and negative multipliers all end up as 0, so the particle system is not handed
	// an invalid rate.
	const float Multiplier = FMath::IsFinite(DustSpawnRateMultiplier) ? FMath::Max(DustSpawnRateMultiplier, 0.0f) : 0.0f;
	return Multiplier * Factors[FMath::Clamp(Quality, 0, 4)] * 50.0f;
}

// Copies the theme's name, subtitle and threat ratings to the game instance, which outlives a map
// change. Nothing is published without a theme or when the game instance is of another class.
void AOstrelLevelGenerator::PublishLevelStateToGameInstance(const UOstrelLevelTheme* Theme)
{
	UOstrelGameInstance* GameInstance = GetGameInstance<UOstrelGameInstance>();
	if (!Theme || !GameInstance)
	{
		return;
	}
	GameInstance->UpdateFromThemeData(Theme->LevelName, Theme->LevelSubtitle, Theme->ThreatClass, Theme->ThreatSafety, Theme->ThreatStability,
		Theme->ThreatEntities);
	// Records the URL of the current map, options included. Without a world the earlier URL is
	// left in place.
	if (const UWorld* World = GetWorld())
	{
		GameInstance->LastGameMapURL = World->URL.ToString();
	}
}
