#pragma once

#include "Core/Map.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

// The generator's copies of the active theme's values. Room construction and the per-frame code read these, never
// the theme, so a layer switch re-caches them and a theme edited after it was applied changes nothing until the next
// application. Each group's values start at the group's reset values; the assets the theme names live on the
// generator itself, where garbage collection sees them.

// Room shape (plain copies).
struct FOstrelRoomShapeCache
{
	float ShortWallChance = 0.0f;
	float ShortWallMinHeightRatio = 0.4f;
	float WallThickness = 2.0f;
	float WallLengthOverlap = 1.2f;
	float WallMaxJitterPercent = 0.25f;
	float MinHallwayWidth = 200.0f;
};

// Room lights, with the unitless-lighting rule applied.
struct FOstrelLightCache
{
	EOstrelLightType LightType = EOstrelLightType::RectLight;
	float PointLightMixChance = 0.3f;
	EOstrelLightType MixedAlternateType = EOstrelLightType::SpotLight;
	bool bShowFixtureWithoutLight = false;
	bool bFixtureGlowWithoutLight = true;
	float RectLightWidth = 200.0f;
	float RectLightHeight = 50.0f;
	float RectLightIntensity = 80.0f;
	float PointLightIntensity = 4750.0f;
	float PointLightSourceRadius = 15.0f;
	float SpotLightOuterConeAngle = 90.0f;
	float SpotLightInnerConeAngle = 60.0f;
	float LightAttenuationRadius = 1000.0f;
	float RectLightBarnDoorAngle = 88.0f;
	float RectLightBarnDoorLength = 80.0f;
	bool bUseInverseSquaredFalloff = false;
	float LightIntensityVariation = 0.25f;
	float LightColorVariation = 0.08f;
	bool bLightCastsShadows = false;
	FLinearColor LightColor = FLinearColor(1.0f, 0.9f, 0.6f, 1.0f);
	FVector LightFixtureScale = FVector(2.0, 0.5, 0.1);
	float LightFixtureZOffset = 0.0f;
	float LightSourceGap = 30.0f;
	float FluorescentHumVolume = 0.4f;
	float FluorescentHumFalloffDistance = 400.0f;
	bool bUseUnitlessLighting = true;
	bool bLightDistanceFade = true;
	int32 LightFadeStartTiles = 6;
	int32 LightFadeEndTiles = 12;
	float LightFadeMinBrightness = 0.05f;
};

// Entities.
struct FOstrelEntityCache
{
	float EntitySpawnGracePeriod = 30.0f;
	float SmilerDarkRadius = 3000.0f;
	float DarknessSanityDrain = 3.0f;
};

// Pool decorations: reset on every application, so a theme without them never keeps another's.
struct FOstrelPoolCache
{
	bool bPoolDecorationsActive = false;
	float ColumnMeshRatio = 0.4f;
	float PillarXYScale = 1.5f;
	bool bSpawnCornerColumns = true;
	FColor DeepPoolLightColor = FColor(0x3C, 0xA0, 0xFF, 0xFF);
	float DeepPoolLightIntensity = 5000.0f;
	bool bSpawnWallTrim = false;
	float WallTrimHeight = 10.0f;
	float WallTrimZOffset = 0.0f;
	float WallTrimThickness = 0.25f;
	bool bSpawnCeilingConnectors = false;
	float CeilingConnectorThickness = 1.5f;
	bool bSpawnDeepPools = false;
	float DeepPoolDepth = 300.0f;
	float DeepPoolChance = 0.03f;
	float DeepPoolMinInset = 100.0f;
	float DeepPoolMaxInset = 250.0f;
	float PoolroomsWalkwayChance = 0.35f;
	float ShallowWaterFloorDepth = 25.0f;
	float RailingHeight = 80.0f;
	float WalkwayEdgeThickness = 0.4f;
	float PoolStepMaxHeight = 75.0f;
	float PoolStepMaxWidth = 250.0f;
	float PoolStepDepth = 60.0f;
};

// Water surface values.
struct FOstrelWaterCache
{
	int32 WaterVisibleRadius = 8;
	float WaterWaveSpeed = 0.3f;
	float WaterWaveScale = 15.0f;
	float WaterNormalIntensity = 1.0f;
	float WaterNormalPanSpeed = 0.05f;
	float WaterOpacity = 0.2f;
	FLinearColor WaterTintColor = FLinearColor(0.7f, 0.9f, 1.0f, 1.0f);
	float WaterRefractionStrength = 0.15f;
	float WaterDepthFadeDistance = 500.0f;
	float WaterFresnelPower = 3.0f;
};

// Office furniture chances (the assets are the generator's).
struct FOstrelFurnitureCache
{
	bool bFurnitureActive = false;
	float ChairSpawnChance = 0.08f;
	float TableSpawnChance = 0.05f;
	float OutletSpawnChance = 0.15f;
	float OutletHeight = 30.0f;
	float FilingCabinetSpawnChance = 0.04f;
};

// Loot.
struct FOstrelItemCache
{
	bool bSpawnItems = false;
	float ItemSpawnChancePerRoom = 0.05f;
	float ItemSpawnChanceMultiplier = 1.0f;
	int32 MaxItemsPerRoom = 1;
	float ItemSpawnHeight = 30.0f;
	bool bItemsCanSpawnInWater = false;
	TMap<TSoftObjectPtr<UOstrelItem>, float> SpawnableItems;
};

// Light behaviour; the flicker interval keeps its last value while a theme does not flicker.
struct FOstrelLightBehaviourCache
{
	bool bLightsFlicker = false;
	bool bAlarmLightMode = false;
	float AlarmPulseSpeed = 1.5f;
	float AlarmPulseMinBrightness = 0.05f;
	float EntitySpeedMultiplier = 1.0f;
	bool bThemeBlackoutsEnabled = false;
	float FlickerMinInterval = 0.8f;
	float FlickerMaxInterval = 4.0f;
};

// The linear hallway's fittings (its length and width in tiles are the generator's own).
struct FOstrelHallwayCache
{
	bool bHordeChase = false;
	float HordeStartDelay = 5.0f;
	float HordeSpeed = 550.0f;
	float HordeSpeedPerExtraPlayer = 25.0f;
	float EmergencyExitSpacing = 500.0f;
	float EmergencyExitUnlockedChance = 0.05f;
	float HallwayInteriorWidthUnits = 450.0f;
	int32 HallwayDoorSpacingTiles = 1;
	bool bExitSignsAsOnlyLight = true;
	int32 ExitSignRegionSize = 4;
	float ExitSignRegionChance = 0.95f;
	int32 ExitSignsPerRegion = 5;
	float HallwayObstacleChance = 0.15f;
	float HallwayObstacleScale = 1.0f;
};

// Outdoor levels; every flag is off for an indoor theme.
struct FOstrelOutdoorCache
{
	bool bOutdoorLevel = false;
	bool bProceduralTerrain = false;
	bool bSpawnVegetation = false;
	bool bSpawnStructures = false;
	float StructureSpawnDensity = 0.02f;
	float StructureMinFlatness = 0.85f;
	FVector StructureScale = FVector(1.5, 1.5, 1.5);
	bool bDayNightCycle = false;
	int32 TerrainResolution = 32;
	float TerrainNoiseScale = 0.003f;
	float TerrainNoiseAmplitude = 1500.0f;
	int32 TerrainNoiseOctaves = 5;
	float TerrainNoiseLacunarity = 2.0f;
	float TerrainNoisePersistence = 0.45f;
	float TerrainBaseHeight = 0.0f;
	float TerrainSlopeThreshold = 35.0f;
	float GrassSpawnDensity = 0.4f;
	FVector GrassScaleMin = FVector(0.8, 0.8, 0.8);
	FVector GrassScaleMax = FVector(1.5, 1.5, 1.5);
	float TreeSpawnChance = 0.01f;
	FVector TreeScale = FVector(2.0, 2.0, 2.5);
	bool bCastleOnHighestPoint = false;
	FVector CastleScale = FVector(3.0, 3.0, 3.0);
	float DayNightCycleSpeed = 0.005f;
	float SunIntensity = 8.0f;
	FLinearColor SunColor = FLinearColor(1.0f, 0.95f, 0.85f, 1.0f);
	float MoonIntensity = 0.3f;
	FLinearColor MoonColor = FLinearColor(0.6f, 0.65f, 0.8f, 1.0f);
};

// The particle settings the emitters were made with; the per-frame placement reads them.
struct FOstrelParticleCache
{
	int32 DustEmitterCount = 0;
	float DustSpawnRadius = 1200.0f;
	int32 MistEmitterCount = 0;
	float MistSpawnRadius = 1000.0f;
	float MistHeightOffset = 0.0f;
	int32 AmbientFXEmitterCount = 0;
	float AmbientFXSpawnRadius = 800.0f;
	float AmbientFXHeightOffset = 0.0f;
};

struct FOstrelThemeCache
{
	FOstrelRoomShapeCache Shape;
	FOstrelLightCache Lights;
	FOstrelEntityCache Entities;
	FOstrelPoolCache Pool;
	FOstrelWaterCache Water;
	FOstrelFurnitureCache Furniture;
	FOstrelItemCache Items;
	float FloorFootstepInterval = 150.0f;
	float FloorFootstepVolume = 1.0f;
	FOstrelLightBehaviourCache Behaviour;
	FOstrelHallwayCache Hallway;
	FOstrelOutdoorCache Outdoor;
	FOstrelParticleCache Particles;
};
