/*
 * Defines the data that describes one level and the queries that interpret it. Enums fix the
 * vocabulary, structs hold the rows for exits, decorations and hand-placed exits, and the theme
 * asset gathers them with its settings. Identity and archetype may be set outright or left
 * Unknown; then they are derived on every call from texts and flags, and the layout and hash
 * queries build on the result. Rows of PossibleTransitions are referred to by index, both by
 * authored exits and by the weighted choice. Apart from the mutable hash cache, the const queries
 * leave the theme unchanged.
 */
#pragma once

#include "CoreUObject/CoreUObject.h"
#include "CoreUObject/DataAsset.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/SubclassOf.h"

#include "OstrelLevelTheme.generated.h"

// Asset classes a theme names. Themes hold only soft or class references to them, so the theme and its readers
// compile and load without the asset classes; a reference resolves once its class is registered.
class AOstrelStalker;
class UMaterialInterface;
class UNiagaraSystem;
class UOstrelItem;
class USoundAttenuation;
class USoundBase;
class UStaticMesh;
class UTextureCube;
// A UWorld asset is a map; SpecialRoomLevel refers to one.
class UWorld;
// FOstrelThemeTransition points at a theme and is defined before the theme class, so the name has
// to be known here.
class UOstrelLevelTheme;

// Which level a theme is. The numbers travel in saves and between machines; never reorder.
UENUM(BlueprintType)
enum class EOstrelLevelId : uint8
{
	// The zero value and the default. On a theme it means "derive the id from the texts", and as a
	// result it means that no keyword matched.
	Unknown,
	// Level0 to Custom form one unbroken range that the hash cache tests by its two ends, so the
	// order inside this enum matters to the code as well as to saved data.
	Level0,
	Poolrooms,
	LevelBang,
	LevelFun,
	TheHub,
	Level94,
	// Reached only by setting it explicitly, since no keyword leads here. An id added after this
	// one would fall outside the range the hash cache accepts, and would need its own case in
	// GetStableLevelIdString to have a stable string.
	Custom,
};

// How a level's cells are laid out.
UENUM(BlueprintType)
enum class EOstrelLevelArchetype : uint8
{
	// On a theme this asks for derivation from the layout flags and then the level id. It can also
	// be the final answer, for instance for a Custom level with no flag set.
	Unknown,
	// Derived for Level0. Together with PartyMaze it counts as a maze when distant walls and the
	// distant shell are considered.
	Maze,
	// Derived from the water or pool decoration flags as well as from the Poolrooms id, so a level
	// with another id can still have this layout.
	Poolrooms,
	// Derived from bLinearHallway before any other flag is looked at. A theme that resolves to
	// this uses the linear hallway even when the flag itself is off.
	LinearChase,
	// Differs from Maze in the theme's own checks at one point: SupportsCeilingHandoff accepts
	// Maze and refuses this.
	PartyMaze,
	// Tunnels on a regular lattice with open squares at the crossings. The cells are computed from
	// HubTunnelSpacing and HubJunctionRadius, not listed.
	Hub,
	OutdoorTerrain,
	// Set explicitly, never derived. The existing cells are the ones listed in AuthoredCells, so
	// an empty list leaves the level without a cell.
	StaticLevel,
	// Set explicitly, never derived. It is not an authored layout, so every grid cell belongs to
	// it and its exits follow the weighted rows.
	Custom,
};

// The form an exit takes. GetTransitionsByType filters by it; the weighted choice ignores it.
UENUM(BlueprintType)
enum class EOstrelTransitionType : uint8
{
	Door,
	Staircase,
	Hole,
	Portal,
	Elevator,
	Vent,
	WaterPool,
	Invisible,
};

// Which cells of the exit ring get the ring's bonus chance.
UENUM(BlueprintType)
enum class EOstrelExitRingPattern : uint8
{
	// No pattern filter: each cell whose distance lies in the ring gets the bonus.
	EveryCell,
	// Cells on an axis or a diagonal through the spawn cell.
	CardinalAndDiagonal,
	// Cells at an even Manhattan distance.
	Checkerboard,
};

// A cell side: North is the +Y edge, South -Y, East +X, West -X. Wall lists and wall indices use this order.
UENUM(BlueprintType)
enum class EOstrelExitWall : uint8
{
	North,
	South,
	East,
	West,
};

// Which kind of light the rooms get. Within the theme's own checks the value matters once, where
// NoLights rules out the ceiling handoff.
UENUM(BlueprintType)
enum class EOstrelLightType : uint8
{
	PointLight,
	SpotLight,
	RectLight,
	// Each light is either a rect light or MixedAlternateType, as PointLightMixChance decides.
	Mixed,
	NoLights,
};

// The kind of stalker a level spawns; what each kind does belongs to the stalker.
UENUM(BlueprintType)
enum class EStalkerEntityType : uint8
{
	// With smilers or entity spawns off this becomes Shadow, just as Smiler does.
	Default,
	Smiler,
	// The order of this enum carries meaning: kinds placed after Smiler are returned unchanged by
	// GetAllowedStalkerEntityType. A new kind that must obey the smiler switch cannot simply be
	// appended.
	Shadow,
	Mimic,
	Partygoer,
};

// How the players' flashlights behave on a level.
UENUM(BlueprintType)
enum class EFlashlightMode : uint8
{
	Normal,
	Flicker,
	Disabled,
};

// One exit a level may spawn. An exit is usable only while its destination holds a path (loaded or not) and its
// weight is finite and above 0.
USTRUCT(BlueprintType)
struct FOstrelThemeTransition
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UOstrelLevelTheme> DestinationTheme;
	// Relative weight in the choice between usable exits.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	float Weight = 1.0f;
	// Does not affect whether the row is usable or how often it is picked.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	EOstrelTransitionType TransitionType = EOstrelTransitionType::Door;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	FText TransitionLabel;
	// These references are soft, so holding a row does not load its meshes or materials. Code that
	// needs one has to resolve it and accept none as an answer.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UStaticMesh> TransitionMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UMaterialInterface> TransitionMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UStaticMesh> TransitionMeshSecondary;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UMaterialInterface> TransitionMaterialSecondary;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UMaterialInterface> EmissiveMaterial;
	// Factors per axis; 1 on each leaves the mesh at its own size.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	FVector MeshScale = FVector(1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	bool bPlaceMeshOnWallSurface = false;
	// Falls back to the theme's DefaultTransitionEnterSound when unset.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<USoundBase> EnterSound;
	// Falls back to the theme's DefaultTransitionArrivalSound when unset.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<USoundBase> ArrivalSound;
	// Paired with AmbientAttenuation below, which belongs to this exit and is separate from the
	// theme's member of the same name.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<USoundBase> AmbientLoopSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<USoundAttenuation> AmbientAttenuation;
	// AutoTriggerRadius matters for exits that have this off.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	bool bRequiresInteraction = true;
	// Cm; an exit without interaction triggers within it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	float AutoTriggerRadius = 100.0f;
	// Not part of IsUsable, so a hidden exit is weighted and picked like the others.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	bool bHiddenExit = false;
	// Locking is not part of IsUsable either: an exit that can be locked still takes its full
	// share of the weighted choice.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	bool bCanBeLocked = false;
	// A probability, so 0.5 is an even chance. It concerns exits with bCanBeLocked set.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	float LockedChance = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UStaticMesh> LockedMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<UMaterialInterface> LockedMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transition")
	TSoftObjectPtr<USoundBase> LockedSound;

	// Weight finite and above 0, and a destination path.
	bool IsUsable() const;
};

// A decoration mesh the room build may place in a room.
USTRUCT(BlueprintType)
struct FOstrelVisualDecoration
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	FName GroupId;
	// Soft references again, so listing many decorations in a theme does not by itself load their
	// meshes or materials.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	TSoftObjectPtr<UStaticMesh> Mesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	TSoftObjectPtr<UMaterialInterface> Material;
	// Position inside the room as fractions of its extent.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	FVector RoomFraction = FVector(0.5, 0.5, 0.8);
	// Angles in degrees; the zero default keeps the mesh's own orientation.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	FVector Scale = FVector(1.0, 1.0, 1.0);
	// 1 places the decoration on every roll and 0 on none. The wall condition below is a separate
	// test.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	float SpawnChance = 1.0f;
	// Placed only when the room has a wall on its AttachmentWall side.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	bool bRequiresWall = false;
	// North is the +Y edge. The side matters when bRequiresWall is set, because it names the wall
	// that has to be there.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Decoration")
	EOstrelExitWall AttachmentWall = EOstrelExitWall::North;
};

// An exit placed by hand in a Hub or StaticLevel layout, whatever the random exit rules say.
USTRUCT(BlueprintType)
struct FOstrelAuthoredExit
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Exit")
	FIntPoint Cell = FIntPoint(0, 0);
	// Index into the theme's PossibleTransitions.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Exit")
	int32 TransitionIndex = 0;
	// The side of Cell on which the exit stands. The value is independent of the choice of row, so
	// two exits can share one TransitionIndex and face different ways.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Exit")
	EOstrelExitWall Wall = EOstrelExitWall::North;
};

// The designer-made description of one level: identity, grid and geometry, water, fog, lights, sounds, the features
// of pool halls, offices, outdoor terrain and chase hallways, entity rules, exits and loot. Read-only at run time,
// except that the registry's menu listing writes its overrides into loaded themes and the stable-id hash is cached.
// Distances are in centimetres, times in seconds, chances are probabilities from 0 to 1. Asset references default
// to none: every level's assets are set in its own asset.
UCLASS(BlueprintType)
class UOstrelLevelTheme : public UPrimaryDataAsset
{
	GENERATED_BODY()

public:
	// A new theme holds exactly the member initialisers below. It has no explicit id, no archetype
	// and no exit rows, so its identity rests on its object name and HasValidTransitions returns
	// false until rows are added.
	UOstrelLevelTheme() = default;

	// ---- Identity, layout archetype and authored layout ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	TArray<FOstrelVisualDecoration> VisualDecorations;
	// Explicit level identity; Unknown lets GetResolvedLevelId derive it from the theme's texts.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	EOstrelLevelId LevelId = EOstrelLevelId::Unknown;
	// Read only when the resolved id is Custom, where it becomes the stable id unchanged. Left at
	// none, the stable id is the word "Custom", which two such levels would share. It is part of
	// the hash cache key, so changing it leads to a new hash.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	FName CustomLevelId;
	// Explicit layout archetype; Unknown lets GetResolvedLevelArchetype derive it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	EOstrelLevelArchetype LevelArchetype = EOstrelLevelArchetype::Unknown;
	// Counted in grid cells, not centimetres, as is the separation below; the defaults make the
	// spread 128 / 8 = 16 separations wide.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	int32 ArrivalSpreadCells = 128;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	int32 ArrivalSeparationCells = 8;
	// Hub layout: distance between tunnel lines, in cells (used clamped to 4..32).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	int32 HubTunnelSpacing = 6;
	// Hub layout: half-size of the open square around each tunnel crossing, in cells.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	int32 HubJunctionRadius = 1;
	// StaticLevel layout: the only cells that exist.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	TArray<FIntPoint> AuthoredCells = {FIntPoint(0, 0)};
	// Exits placed by hand for Hub and StaticLevel layouts.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	TArray<FOstrelAuthoredExit> AuthoredExits;
	// Works together with bAllowEntitySpawns: both must be on before smilers are let through.
	// While either is off, a StalkerEntityType of Default or Smiler is read as Shadow.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Identity")
	bool bAllowSmilers = false;

	// ---- Level card texts ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "LevelCard")
	FText LevelName;
	// Part of the identity search text. While LevelId is Unknown, a subtitle such as "The Lobby"
	// makes the theme Level0, so editing this text can change the level's identity, archetype and
	// seeds.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "LevelCard")
	FText LevelSubtitle;
	// Not searched for identity keywords, unlike the name and the subtitle, so it can be reworded
	// freely.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "LevelCard")
	FText LevelDescription;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "LevelCard")
	int32 ThreatClass = 1;
	// This and the two strings below are plain FString, so they do not carry localisation the way
	// the FText fields above do.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "LevelCard")
	FString ThreatSafety = TEXT("Safe");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "LevelCard")
	FString ThreatStability = TEXT("Unstable");
	// Text for the card. The entity rules read bAllowEntitySpawns and do not look at this string,
	// so the two have to be kept in step by hand.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "LevelCard")
	FString ThreatEntities = TEXT("Devoid of Entities");

	// ---- Geometry assets and distant scenery ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	float LevelZOffset = 0.0f;
	// The meshes and materials in this section are soft references and default to none. Setting
	// one does not load it, and it takes no part in deriving the archetype.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> WallMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> FloorMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> CeilingMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	bool bContinueAuthoredCeilingMesh = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> CeilingEndWallMesh;
	// A wish, not a guarantee. SupportsDistantIndoorShell does not read this switch; it reports
	// whether the geometry settings allow a shell, so both answers are needed.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	bool bEnableDistantIndoorShell = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> DistantIndoorPlaneMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> DistantIndoorMaterial;
	// Separate floor and ceiling materials beside the general DistantIndoorMaterial above.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> DistantIndoorFloorMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> DistantIndoorCeilingMaterial;
	// Independent of SupportsCeilingHandoff, which judges archetype, ceiling settings and light
	// type without reading this flag.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	bool bBlendDistantCeilingLighting = false;
	// SupportsDistantMazeWalls does not read this switch. For a maze it asks for
	// bConnectedMazeTopology or bTransitionsOnlyAtDeadEnds, a fixed ceiling and no water; for a
	// pool hall it asks for unjittered walls and no short ones.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	bool bEnableDistantMazeWalls = false;
	// In seconds. The default of 0 leaves no time for a fade.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	float WallStreamingFadeSeconds = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	bool bBlendDistantSurfaceLighting = false;
	// Distinct from WallMesh, so distant walls can use a mesh and material of their own.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> DistantMazeWallMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> DistantMazeWallMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> LightFixtureMesh;
	// Choosing a water mesh does not give the level water; bSpawnWater does that, and it also
	// affects the derived archetype.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UStaticMesh> WaterMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> WallMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> FloorMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> CeilingMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> LightFixtureMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Geometry")
	TSoftObjectPtr<UMaterialInterface> WaterMaterial;

	// ---- Water surface and underwater view ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterHeight = 0.0f;
	// The level has a water surface (also makes an unset archetype Poolrooms).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	bool bSpawnWater = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	int32 WaterVisibleRadius = 8;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	bool bAnimateWater = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterWaveSpeed = 0.3f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterWaveScale = 15.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterNormalIntensity = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterNormalPanSpeed = 0.05f;
	// A value of its own beside the alpha of WaterTintColor, which defaults to 1.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterOpacity = 0.2f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	FLinearColor WaterTintColor = FLinearColor(0.7f, 0.9f, 1.0f, 1.0f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterRefractionStrength = 0.15f;
	// In centimetres, so the default is 5 metres.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterDepthFadeDistance = 500.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float WaterFresnelPower = 3.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	bool bUnderwaterPostProcess = true;
	// Linear colour with red, green, blue and alpha as floats. Blue is the strongest channel at
	// 0.8 and red the weakest at 0.3.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	FLinearColor UnderwaterTintColor = FLinearColor(0.3f, 0.6f, 0.8f, 1.0f);
	// 800 centimetres, or 8 metres. The fog has its own colour below, much darker than the tint
	// above.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float UnderwaterFogDistance = 800.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	FLinearColor UnderwaterFogColor = FLinearColor(0.05f, 0.15f, 0.25f, 1.0f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float UnderwaterVignetteIntensity = 1.2f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float UnderwaterSaturation = 0.7f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float UnderwaterChromaticAberration = 1.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Water")
	float UnderwaterBloomIntensity = 1.5f;

	// ---- Tile size, ceilings and maze walls ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float RoomSize = 1000.0f;
	// The shape checks of this class use RoomSize and do not look at this value; 0 is the default.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float LegacyCheckpointRoomSize = 0.0f;
	// The distant shell needs this finite and above 1, whichever archetype asks for it, even when
	// the ceiling height varies.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float WallHeight = 450.0f;
	// Works in opposite directions by archetype. On a maze it rules out the distant walls and the
	// plain-maze shell; on a pool hall the ceiling handoff requires it, together with equal
	// minimum and maximum heights.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	bool bVariableCeilingHeight = false;
	// One of the conditions for the ceiling handoff of a pool hall. Without it the handoff is
	// refused even when the heights are equal.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	bool bPoolroomsCeilingBays = false;
	// In cells, so it scales with the grid and not with the ceiling height.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	int32 PoolroomsCeilingBayCells = 3;
	// Read when bVariableCeilingHeight is on. A hallway's shell needs 0 < minimum <= maximum,
	// which the defaults 300 and 800 meet. A pool hall's ceiling handoff needs at least 520 here
	// and the same value as the maximum, which the defaults do not meet.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float MinCeilingHeight = 300.0f;
	// For the pool ceiling handoff this must equal the minimum. The tolerance there is 1e-8, while
	// neighbouring float values near 520 are about 0.00006 apart, so in effect two different
	// heights do not pass.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float MaxCeilingHeight = 800.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float WallSpawnChance = 0.65f;
	// Either this or bTransitionsOnlyAtDeadEnds is enough to make a maze eligible for distant
	// walls. With both off a maze is refused; pool halls are judged without either.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	bool bConnectedMazeTopology = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	bool bStaggeredMazeCorridors = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float WallThickness = 2.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float WallLengthOverlap = 1.2f;
	// Largest wall jitter, as a fraction.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float WallMaxJitterPercent = 0.25f;
	// In centimetres. The hallway test of the distant shell reads HallwayInteriorWidthUnits and
	// not this value.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float MinHallwayWidth = 200.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	bool bUseSealerPlane = false;
	// Must be exactly 0, as must WallMaxJitterPercent, before a pool hall may have distant walls.
	// This one already defaults to 0, but the jitter defaults to 0.25 and has to be cleared.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float ShortWallChance = 0.0f;
	// Lowest short-wall height as a fraction of the wall height.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float ShortWallMinHeightRatio = 0.4f;
	// A probability: 0.08 is 8 rolls in 100 on average.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float RoomHoleChance = 0.08f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Layout")
	float CorridorBlockingChance = 0.15f;

	// ---- Fog, mist and ambient particles ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float FogDensity = 0.012f;
	// Linear colour whose blue of 0.75 lies below red and green, which gives the default fog a
	// yellow cast.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	FLinearColor FogColor = FLinearColor(0.95f, 0.92f, 0.75f, 1.0f);
	// A second fog colour, darker than FogColor in each of its red, green and blue channels.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	FLinearColor VoidFogColor = FLinearColor(0.4f, 0.38f, 0.2f, 1.0f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float FogStartDistance = 200.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float FogHeightFalloff = 0.02f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float FogMaxOpacity = 0.7f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	bool bWaterSurfaceMist = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float WaterSurfaceMistDensity = 0.015f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float WaterSurfaceMistHeightFalloff = 0.8f;
	// 25 centimetres by default; a height, not a density, although it stands among the mist
	// densities.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float WaterSurfaceMistHeightOffset = 25.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	bool bEnableVolumetricFog = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float VolumetricFogScatteringDistribution = 0.3f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float VolumetricFogExtinctionScale = 0.5f;
	// FColor holds whole bytes from 0 to 255 per channel, while the FLinearColor members around it
	// hold floats. A value copied between them has to be converted: 255 corresponds to 1.0.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	FColor VolumetricFogAlbedo = FColor(255, 250, 220, 255);
	// Emissive light is added rather than reflected, so even these small values brighten fog that
	// no lamp reaches.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	FLinearColor VolumetricFogEmissive = FLinearColor(0.02f, 0.018f, 0.01f, 1.0f);
	// Mist is off by default, and the particle system below defaults to none, so a level with mist
	// has to set both.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	bool bSpawnMistParticles = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	TSoftObjectPtr<UNiagaraSystem> MistParticleSystem;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	int32 MistEmitterCount = 6;
	// 1500 centimetres, or 15 metres.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float MistSpawnRadius = 1500.0f;
	// The alpha of 0.4 is part of the colour and is lost if only the three colour channels are
	// copied.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	FLinearColor MistColor = FLinearColor(0.8f, 0.85f, 0.95f, 0.4f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float MistSpawnRateMultiplier = 3.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float MistParticleSizeMultiplier = 3.0f;
	// Negative by default, which puts the mist 40 centimetres below its reference height.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float MistHeightOffset = -40.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float MistParticleLifetimeMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float MistDriftSpeedMultiplier = 1.0f;
	// Independent of the mist above: it has its own system, count, radius and colour, and a level
	// can have either one or both.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	bool bSpawnAmbientFX = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	TSoftObjectPtr<UNiagaraSystem> AmbientFXSystem;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	int32 AmbientFXEmitterCount = 4;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float AmbientFXSpawnRadius = 800.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	FLinearColor AmbientFXColor = FLinearColor(1.0f, 1.0f, 1.0f, 0.5f);
	// A factor, so 1 leaves the particle system's own rate as authored. The mist factors for rate
	// and size start at 3.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float AmbientFXSpawnRateMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float AmbientFXParticleSizeMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float AmbientFXHeightOffset = 0.0f;
	// Off by default. The colour, exponent and start distance below belong to this effect.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	bool bEnableDirectionalInscattering = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	FLinearColor DirectionalInscatteringColor = FLinearColor(1.0f, 0.95f, 0.7f, 1.0f);
	// A higher exponent narrows the bright area around the light's direction.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float DirectionalInscatteringExponent = 8.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float DirectionalInscatteringStartDistance = 500.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Fog")
	float FogHeightOffset = 0.0f;

	// ---- Sky light and post-process ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	FLinearColor LightColor = FLinearColor(1.0f, 0.9f, 0.6f, 1.0f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float LightIntensity = 2.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float SkyLightIntensity = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	FLinearColor SkyLightColor = FLinearColor(1.0f, 0.94f, 0.7f, 1.0f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	TSoftObjectPtr<UTextureCube> HDRICubemap;
	// Colour temperature in kelvin, so it is not on the 0 to 1 scale of its neighbours.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float WhiteTemp = 6800.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float WhiteTint = 0.1f;
	// 1 leaves colours as they are and 0 gives grey; 0.85 mutes them slightly.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float ColorSaturation = 0.85f;
	// X, Y and Z act on red, green and blue, and W on all channels together. The default leaves
	// red at 1.0 and takes blue down to 0.9.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	FVector4 ColorGamma = FVector4(1.0, 0.98, 0.9, 1.0);
	// Channels as in ColorGamma. Red gets the most contrast at 1.08 and blue the least at 1.04.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	FVector4 ColorContrast = FVector4(1.08, 1.06, 1.04, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	FVector4 ColorGain = FVector4(1.0, 0.98, 0.92, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float BloomIntensity = 1.2f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float BloomConvolutionSize = 30.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float BloomThreshold = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float VignetteIntensity = 0.45f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float FilmGrainIntensity = 0.35f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float ChromaticAberrationIntensity = 0.3f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float MotionBlurAmount = 0.3f;
	// In exposure stops, so 0 changes nothing and +1 doubles the brightness.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float ExposureCompensation = 0.0f;
	// Lower end of the range within which automatic exposure adapts; keep it no greater than the
	// maximum below. Equal values hold the exposure fixed.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float AutoExposureMinBrightness = 2.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float AutoExposureMaxBrightness = 4.0f;
	// Adapting up and down have separate speeds. The defaults 2 and 1 make one direction twice as
	// fast as the other.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float AutoExposureSpeedUp = 2.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float AutoExposureSpeedDown = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float AmbientOcclusionIntensity = 0.45f;
	// A distance in centimetres, unlike the intensity above it, so 120 is 1.2 metres.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float AmbientOcclusionRadius = 120.0f;
	// Screen-space reflection intensity (percent).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float ScreenSpaceReflectionIntensity = 80.0f;
	// Screen-space reflection quality (percent).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float ScreenSpaceReflectionQuality = 75.0f;
	// A material roughness from 0 to 1, not a percentage like the two reflection settings above.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "PostProcess")
	float ScreenSpaceReflectionMaxRoughness = 0.6f;

	// ---- Room lights and fixtures ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	EOstrelLightType LightType = EOstrelLightType::RectLight;
	// Mixed lights: chance that a light takes MixedAlternateType instead of a rect light.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float PointLightMixChance = 0.3f;
	// Mixed lights: the alternate kind (PointLight or SpotLight; any other gives no light).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	EOstrelLightType MixedAlternateType = EOstrelLightType::SpotLight;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bShowFixtureWithoutLight = false;
	// Meant for fixtures that stand without a light of their own, so it belongs with
	// bShowFixtureWithoutLight above.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bFixtureGlowWithoutLight = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bKeepFixtureGlowAtDistance = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bLimitLightingToRenderRadius = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bWallApertureLighting = false;
	// With the height below this makes a panel of 200 by 50 centimetres, four times as long as it
	// is wide.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float RectLightWidth = 200.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float RectLightHeight = 50.0f;
	// Each light kind has its own intensity. The rect and point values, 80 and 4750, are far
	// apart, so changing LightType without checking the matching value can change a level's
	// brightness greatly.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float RectLightIntensity = 80.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float LowSpecCeilingFillLumens = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float PointLightIntensity = 4750.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float PointLightSourceRadius = 15.0f;
	// In degrees, and to be kept no smaller than the inner angle below. The light is at full
	// strength within the inner cone and fades to nothing at the outer one.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float SpotLightOuterConeAngle = 90.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float SpotLightInnerConeAngle = 60.0f;
	// In centimetres. The default equals the default RoomSize of 1000, but the two are separate
	// numbers, so enlarging the rooms does not lengthen the reach of their lights.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float LightAttenuationRadius = 1000.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float RectLightBarnDoorAngle = 88.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float RectLightBarnDoorLength = 80.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bUseInverseSquaredFalloff = false;
	// Separate from bPhysicalLightUnits below, and the two defaults are opposite; look at both
	// when changing what an intensity means.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bUseUnitlessLighting = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bPhysicalLightUnits = false;
	// Random variation of a light's intensity, as a fraction.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float LightIntensityVariation = 0.25f;
	// Random variation of a light's colour, as a fraction.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float LightColorVariation = 0.08f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bLightCastsShadows = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	bool bLightDistanceFade = true;
	// Counted in tiles. With the end at 12 the fade covers a band of 6 tiles; keep the start below
	// the end so the band has a width.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	int32 LightFadeStartTiles = 6;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	int32 LightFadeEndTiles = 12;
	// The floor of the distance fade: 0.05 is a twentieth of full brightness, so a faded light is
	// not quite black.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float LightFadeMinBrightness = 0.05f;
	// Factors on the fixture mesh's own size, not centimetres: twice as long in X, half as wide in
	// Y and a tenth as high in Z.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	FVector LightFixtureScale = FVector(2.0, 0.5, 0.1);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float LightFixtureZOffset = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float LightSourceGap = 30.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float FluorescentHumVolume = 0.4f;
	// In centimetres, so 4 metres by default, well inside a room of the default 1000.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Lights")
	float FluorescentHumFalloffDistance = 400.0f;

	// ---- Floor feel ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	TSoftObjectPtr<USoundBase> FloorFootstepSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	float FloorFootstepInterval = 150.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	float FloorFootstepVolume = 1.0f;
	// This 8 and the 2048 below are also the usual ground friction and braking deceleration of
	// Unreal's character movement, so a theme that leaves both alone feels ordinary underfoot.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	float FloorGroundFriction = 8.0f;
	// In centimetres per second squared. Taken alone, 2048 stops a speed of 512 in 512 / 2048 =
	// 0.25 seconds; ground friction shortens that further.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	float FloorBrakingDeceleration = 2048.0f;
	// A factor, so 1 leaves the walking speed unchanged.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	float FloorWalkSpeedMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	float FloorCameraBobAmplitude = 2.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "FloorFeel")
	float FloorCameraBobFrequency = 8.0f;

	// ---- Ambient sound, music and water sounds ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TSoftObjectPtr<USoundBase> AmbientSound;
	// Empty by default, and separate from the single AmbientSound above.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TArray<TSoftObjectPtr<USoundBase>> AmbientSoundVariants;
	// Belongs to the level's ambience. Each exit row has a member of the same name for its own
	// loop.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TSoftObjectPtr<USoundAttenuation> AmbientAttenuation;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TArray<TSoftObjectPtr<USoundBase>> BackgroundMusicList;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	float BackgroundMusicVolume = 0.3f;
	// Belongs to the level as a whole, while an exit row can carry its own ArrivalSound with
	// DefaultTransitionArrivalSound behind it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TSoftObjectPtr<USoundBase> LevelEntrySound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	float LevelEntrySoundVolume = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TSoftObjectPtr<USoundBase> WaterAmbienceSound;
	// The water ambience plays only while the player moves.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	bool bWaterAmbienceRequiresMovement = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	float WaterAmbienceVolume = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TSoftObjectPtr<USoundBase> WaterFootstepSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	float WaterFootstepVolume = 1.0f;
	// Alternatives beside the single WaterFootstepSound; empty by default.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TArray<TSoftObjectPtr<USoundBase>> WaterFootstepVariants;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TSoftObjectPtr<USoundBase> WaterSplashSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	float WaterSplashVolume = 1.0f;
	// Has its own volume, 0.5 against 1.0 for WaterSplashSound above, so the two splashes can be
	// balanced separately.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	TSoftObjectPtr<USoundBase> ShallowWaterSplashSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Audio")
	float ShallowWaterSplashVolume = 0.5f;

	// ---- Special rooms ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "SpecialRooms")
	TSoftObjectPtr<UWorld> SpecialRoomLevel;
	// 0 means that a roll cannot succeed, so choosing a SpecialRoomLevel alone does not bring
	// special rooms in.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "SpecialRooms")
	float SpecialRoomChance = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "SpecialRooms")
	int32 SpecialRoomGridSize = 1;

	// ---- Entities and sanity ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	bool bAllowEntitySpawns = true;
	// In seconds, like the other times of the theme.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float EntitySpawnGracePeriod = 30.0f;
	// A factor, so 1 keeps the normal rate. To stop stalkers altogether use bAllowEntitySpawns,
	// which is what ShouldBlockStalkerSpawns reads.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float EntitySpawnRateMultiplier = 1.0f;
	// Holds classes, not instances. The list is independent of StalkerEntityType below, and the
	// theme's entity queries do not look into it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	TArray<TSubclassOf<AOstrelStalker>> StalkerClasses;
	// The requested kind, which is not always the one used. Read it through
	// GetAllowedStalkerEntityType, since Default and Smiler become Shadow while smilers or entity
	// spawns are off.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	EStalkerEntityType StalkerEntityType = EStalkerEntityType::Default;
	// 3000 centimetres, or 30 metres, which is three rooms of the default size.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float SmilerDarkRadius = 3000.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float EntitySpeedMultiplier = 1.0f;
	// Sanity lost per second.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float BaseSanityDrainRate = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float SanityRecoveryMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float LevelEntrySanityBoost = 0.0f;
	// Six times the base drain of 0.5 in the default settings.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Entities")
	float DarknessSanityDrain = 3.0f;

	// ---- Light flicker, alarm lights and blackouts ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	bool bLightsFlicker = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	bool bAlarmLightMode = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float AlarmPulseSpeed = 1.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float AlarmPulseMinBrightness = 0.05f;
	// Seconds between flickers, from 0.8 to 4; keep the minimum no greater than the maximum below.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float FlickerMinInterval = 0.8f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float FlickerMaxInterval = 4.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float LightDimRecoverySpeed = 1.5f;
	// Off by default. The intervals, durations and sounds below belong to blackouts.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	bool bBlackoutsEnabled = false;
	// In seconds. The shortest default interval, 60, is well above the longest default duration,
	// 10, which leaves room for the lights to return between two blackouts.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float BlackoutMinInterval = 60.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float BlackoutMaxInterval = 180.0f;
	// In seconds, with 10 as the default upper end below.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float BlackoutMinDuration = 3.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	float BlackoutMaxDuration = 10.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	TSoftObjectPtr<USoundBase> BlackoutStartSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flicker")
	TSoftObjectPtr<USoundBase> BlackoutEndSound;

	// ---- Flashlight ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flashlight")
	EFlashlightMode FlashlightMode = EFlashlightMode::Normal;
	// Applies to the players' flashlights and is separate from the room light intensities above.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flashlight")
	float FlashlightIntensity = 420.0f;
	// The flicker timings are of use with the Flicker mode; FlashlightMode defaults to Normal.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flashlight")
	float FlashlightFlickerMinInterval = 3.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flashlight")
	float FlashlightFlickerMaxInterval = 10.0f;
	// In seconds: 0.3 is a tenth of the shortest default pause between flickers.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flashlight")
	float FlashlightFlickerDuration = 0.3f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Flashlight")
	float FlashlightFlickerMinBrightness = 0.05f;

	// ---- Pool halls ----
	// Pool-hall layout and decorations (also makes an unset archetype Poolrooms).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bSpawnPoolroomsDecorations = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PoolroomsWalkwayChance = 0.35f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bSpawnWallTrim = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> WallTrimMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> WallTrimMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float WallTrimHeight = 10.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float WallTrimZOffset = 0.0f;
	// In centimetres, so the default trim stands a quarter of a centimetre thick.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float WallTrimThickness = 0.25f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bSpawnCeilingConnectors = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> CeilingConnectorMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float CeilingConnectorThickness = 1.5f;
	// 25 centimetres, against 300 for DeepPoolDepth: the default deep pool is twelve times as
	// deep.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float ShallowWaterFloorDepth = 25.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bFloodPoolroomsCourts = false;
	// Goes with PoolroomsWalkwayWidth below, whose 220 centimetres are less than a quarter of the
	// default room.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bNarrowPoolroomsWalkways = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PoolroomsWalkwayWidth = 220.0f;
	// Goes with PoolroomsGalleryHeight below. Its 300 centimetres lie under the default WallHeight
	// of 450 and leave 150 above the gallery, so raising one calls for a look at the other.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bRaisedPoolroomsGalleries = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PoolroomsGalleryHeight = 300.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float RailingHeight = 80.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float WalkwayEdgeThickness = 0.4f;
	// Pillars and columns have separate meshes and materials, so replacing one leaves the other as
	// it was.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> PillarMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> PillarMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> ColumnMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> ColumnMaterial;
	// A probability from 0 to 1, like the other spawn chances in this section; the rarest default
	// is the diving board at 0.005, or 1 in 200.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PillarSpawnChance = 0.35f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float ColumnMeshRatio = 0.4f;
	// A factor across the floor plane only, as the name says of X and Y.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PillarXYScale = 1.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bSpawnCornerColumns = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> LadderMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> LadderMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float LadderSpawnChance = 0.05f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> RailingMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> RailingMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float RailingSpawnChance = 0.1f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> PipeMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> PipeMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PipeSpawnChance = 0.08f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> StaircaseMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> StaircaseMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float StaircaseSpawnChance = 0.02f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> SlideMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> SlideMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float SlideSpawnChance = 0.01f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> DivingBoardMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> DivingBoardMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DivingBoardSpawnChance = 0.005f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UStaticMesh> DrainMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> DrainMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DrainSpawnChance = 0.03f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DrainScale = 1.5f;
	// Half a centimetre by default, just enough of an offset to keep two flat surfaces from lying
	// in the same plane.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DrainZOffset = 0.5f;
	// An upper limit per tile, apart from the chance in DrainSpawnChance.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	int32 MaxDrainsPerTile = 2;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bSpawnDeepPools = true;
	// A probability: 0.03 is about 3 in 100. The switch above must be on for it to matter.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DeepPoolChance = 0.03f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DeepPoolDepth = 300.0f;
	// Goes with MinimumDeepPoolDepth and DeepPoolDepthBands below. With DeepPoolDepth at 300 and
	// the minimum at 80, the range of depths is 220 centimetres wide.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	bool bVaryDeepPoolDepths = false;
	// Keep this no greater than DeepPoolDepth, or the range of depths turns upside down.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float MinimumDeepPoolDepth = 80.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	int32 DeepPoolDepthBands = 3;
	// In centimetres, with 250 as the default upper end below; both are small beside a room of
	// 1000, which leaves space for the pool itself.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DeepPoolMinInset = 100.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DeepPoolMaxInset = 250.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	TSoftObjectPtr<UMaterialInterface> DeepPoolFloorMaterial;
	// Bytes from 0 to 255, unlike LightColor, which is a linear colour with floats.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	FColor DeepPoolLightColor = FColor(60, 160, 255, 255);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float DeepPoolLightIntensity = 5000.0f;
	// In centimetres. A default deep pool of 300 divides into four steps of this height.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PoolStepMaxHeight = 75.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PoolStepMaxWidth = 250.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Poolrooms")
	float PoolStepDepth = 60.0f;

	// ---- Office furniture ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	bool bSpawnLevel0Decorations = false;
	// The office switch above takes no part in deriving the archetype, unlike
	// bSpawnPoolroomsDecorations: a theme can have office furniture and still need its id or an
	// explicit archetype for its layout.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UStaticMesh> ChairMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UMaterialInterface> ChairMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	float ChairSpawnChance = 0.08f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UStaticMesh> TableMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UMaterialInterface> TableMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	float TableSpawnChance = 0.05f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UStaticMesh> OutletMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UMaterialInterface> OutletMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	float OutletSpawnChance = 0.15f;
	// 30 centimetres by default, the height of a usual wall socket.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	float OutletHeight = 30.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UStaticMesh> FilingCabinetMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	TSoftObjectPtr<UMaterialInterface> FilingCabinetMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Office")
	float FilingCabinetSpawnChance = 0.04f;

	// ---- Dust particles ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Dust")
	bool bSpawnDustParticles = true;
	// The dust switch above is on by default, while this reference starts at none.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Dust")
	TSoftObjectPtr<UNiagaraSystem> DustParticleSystem;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Dust")
	int32 DustEmittersPerChunk = 8;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Dust")
	float DustSpawnRadius = 1200.0f;
	// The alpha of 0.6 makes the default dust partly transparent.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Dust")
	FLinearColor DustColor = FLinearColor(1.0f, 0.95f, 0.8f, 0.6f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Dust")
	float DustSpawnRateMultiplier = 6.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Dust")
	float DustParticleSizeMultiplier = 2.0f;

	// ---- Outdoor terrain, vegetation, structures and sky ----
	// Outdoor level (also makes an unset archetype OutdoorTerrain).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	bool bOutdoorLevel = false;
	// Procedural terrain (also makes an unset archetype OutdoorTerrain).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	bool bProceduralTerrain = false;
	// In noise of this kind the scale multiplies the coordinate, so a smaller number gives broader
	// hills: at 0.003 one noise unit spans about 333 centimetres.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float TerrainNoiseScale = 0.003f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float TerrainNoiseAmplitude = 1500.0f;
	// Number of noise layers. In the usual fractal scheme each layer multiplies the frequency by
	// the lacunarity and the amplitude by the persistence, so more layers add finer detail at a
	// higher cost.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	int32 TerrainNoiseOctaves = 5;
	// With 2.0 the five default layers have frequencies 1, 2, 4, 8 and 16 times the first.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float TerrainNoiseLacunarity = 2.0f;
	// With 0.45 the first three layers have strengths 1, 0.45 and 0.2025. Below 1 the fine detail
	// stays weaker than the large shapes.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float TerrainNoisePersistence = 0.45f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	int32 TerrainResolution = 32;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float TerrainBaseHeight = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UMaterialInterface> TerrainMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UMaterialInterface> TerrainMaterialSecondary;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float TerrainSlopeThreshold = 35.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	bool bSpawnVegetation = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UStaticMesh> GrassMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UMaterialInterface> GrassMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float GrassSpawnDensity = 0.4f;
	// Lower end of the size range, as factors per axis; keep each axis no greater than the maximum
	// below.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	FVector GrassScaleMin = FVector(0.8, 0.8, 0.8);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	FVector GrassScaleMax = FVector(1.5, 1.5, 1.5);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UStaticMesh> TreeMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UMaterialInterface> TreeMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float TreeSpawnChance = 0.01f;
	// Not uniform: Z is 2.5 against 2.0 for X and Y, which stretches the default tree a quarter
	// taller.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	FVector TreeScale = FVector(2.0, 2.0, 2.5);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	bool bSpawnStructures = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TArray<TSoftObjectPtr<UStaticMesh>> StructureMeshes;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UMaterialInterface> StructureMaterial;
	// Separate from the vegetation settings, so structures can be thinned without touching grass
	// or trees.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float StructureSpawnDensity = 0.02f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float StructureMinFlatness = 0.85f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	FVector StructureScale = FVector(1.5, 1.5, 1.5);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UStaticMesh> CastleMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TSoftObjectPtr<UMaterialInterface> CastleMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	FVector CastleScale = FVector(3.0, 3.0, 3.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	bool bCastleOnHighestPoint = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float CastleInteractionRadius = 500.0f;
	// A direct object reference, not a soft one, and it is not a row of PossibleTransitions:
	// neither the weighted choice nor HasValidTransitions knows about it.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	TObjectPtr<UOstrelLevelTheme> CastleExitDestination = nullptr;
	// Separate from bOutdoorLevel and bProceduralTerrain, the two outdoor flags that influence the
	// archetype; turning this on does not make a level outdoor.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	bool bDayNightCycle = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	bool bOutdoorSkyAtmosphere = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float DayNightCycleSpeed = 0.005f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float SunIntensity = 8.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	FLinearColor SunColor = FLinearColor(1.0f, 0.95f, 0.85f, 1.0f);
	// Far weaker than the sun by default, 0.3 against 8.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float MoonIntensity = 0.3f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	FLinearColor MoonColor = FLinearColor(0.6f, 0.65f, 0.8f, 1.0f);
	// Entity speed factor at night.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float NightEntitySpeedMultiplier = 1.5f;
	// Entity spawn factor at night.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Outdoor")
	float NightEntitySpawnMultiplier = 2.0f;

	// ---- Chase hallway, horde and its doors ----
	// The level is one long hallway (also makes an unset archetype LinearChase).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	bool bLinearHallway = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	bool bAbandonedHallway = false;
	// In metres according to its name, while the theme's other distances are in centimetres: 10000
	// metres are 1,000,000 centimetres, or 1000 rooms of the default size.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float HallwayLengthMeters = 10000.0f;
	// Must be 1 for the distant shell unless bHordeChase is on, which lifts that condition.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	int32 HallwayWidthTiles = 1;
	// For the distant shell this must be finite, above 0 and smaller than RoomSize. The default
	// passes with 450 against 1000; shrinking the rooms to 450 would make it fail.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float HallwayInteriorWidthUnits = 450.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	int32 HallwayDoorSpacingTiles = 1;
	// Exit signs are the hallway's only light.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	bool bExitSignsAsOnlyLight = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	int32 ExitSignRegionSize = 4;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float ExitSignRegionChance = 0.95f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	int32 ExitSignsPerRegion = 5;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<UStaticMesh> HallwayObstacleMesh;
	// A list beside the single HallwayObstacleMesh above; empty by default.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TArray<TSoftObjectPtr<UStaticMesh>> HallwayObstacleMeshes;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<UMaterialInterface> HallwayObstacleMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float HallwayObstacleScale = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float HallwayObstacleChance = 0.15f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	int32 HallwaySafeZoneTiles = 5;
	// Besides choosing a chase, this lets a hallway wider than one tile keep its distant shell. It
	// does not make the level a hallway; bLinearHallway or the archetype does.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	bool bHordeChase = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float HordeStartDelay = 5.0f;
	// In centimetres per second. At 550 the default hallway of 1,000,000 centimetres takes about
	// 1818 seconds, or 30 minutes. Four players make it 550 + 3 * 25 = 625.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float HordeSpeed = 550.0f;
	// Horde speed added per player beyond the first, in cm/s.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float HordeSpeedPerExtraPlayer = 25.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<USoundBase> HordeSound;
	// The three door destinations of this section are direct theme references outside
	// PossibleTransitions, so they carry no weight and do not make HasValidTransitions true.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TObjectPtr<UOstrelLevelTheme> FinishDoorDestination = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TObjectPtr<UOstrelLevelTheme> ShortcutDoorDestination = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float ShortcutDoorChance = 0.3f;
	// An emergency exit has a chance of its own to be unlocked, 0.05 by default, apart from the
	// LockedChance of the exit rows.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TObjectPtr<UOstrelLevelTheme> EmergencyExitDestination = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float EmergencyExitSpacing = 500.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	float EmergencyExitUnlockedChance = 0.05f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<UStaticMesh> DoorMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<UMaterialInterface> DoorMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<UMaterialInterface> LockedDoorMaterial;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<UStaticMesh> ExitSignMesh;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Hallway")
	TSoftObjectPtr<UMaterialInterface> ExitSignMaterial;

	// ---- Exits (theme transitions) ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	TArray<FOstrelThemeTransition> PossibleTransitions;
	// The base chance of each cell at or beyond the minimum distance. The ring bonus is added to
	// it, and GetExitSpawnChance limits the sum to 0 to 1.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	float TransitionSpawnChance = 0.02f;
	// Measured in cells as |X| + |Y| from the spawn cell. The limit itself is allowed: with 10,
	// the offset (6, 4) may get an exit, while (6, 3) has chance 0.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	int32 TransitionMinDistanceFromSpawn = 10;
	// GetExitSpawnChance does not take this limit into account: the chance it returns is the same
	// however many exits are already active.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	int32 MaxActiveTransitions = 10;
	// Added, not multiplied, for cells inside the ring that the pattern admits. A negative value
	// thins exits out there instead.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	float ExitRingChanceBonus = 0.0f;
	// Both ring limits are inclusive and use the same |X| + |Y| distance as the minimum above.
	// That minimum comes first: while it is 10, a ring from 4 to 8 lies wholly inside the excluded
	// area and its bonus has no effect.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	int32 ExitRingMinDistance = 4;
	// Keep this at or above the ring's minimum; with the two the other way round no distance is in
	// the ring.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	int32 ExitRingMaxDistance = 8;
	// Applies inside the ring only. A cell the pattern leaves out keeps the base chance and is not
	// barred from having an exit.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	EOstrelExitRingPattern ExitRingPattern = EOstrelExitRingPattern::EveryCell;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	bool bTransitionsAttractEntities = true;
	// 2000 centimetres, or 20 metres; of interest when bTransitionsAttractEntities above is on.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	float TransitionNoiseRadius = 2000.0f;
	// Exits stand on walls (needed for rolled exits).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	bool bTransitionsOnWalls = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	bool bTransitionsInFloors = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	bool bTransitionsInCeilings = false;
	// Rolled exits only in dead-end cells (three walls).
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	bool bTransitionsOnlyAtDeadEnds = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	TSoftObjectPtr<USoundBase> TransitionSpawnHintSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	TSoftObjectPtr<USoundBase> DefaultTransitionEnterSound;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Transitions")
	TSoftObjectPtr<USoundBase> DefaultTransitionArrivalSound;

	// ---- Loot ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Loot")
	bool bSpawnItems = true;
	// A factor, so 1 leaves item chances unchanged.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Loot")
	float ItemSpawnChanceMultiplier = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Loot")
	float ItemSpawnChancePerRoom = 0.05f;
	// An upper limit on the count, separate from the chance per room above.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Loot")
	int32 MaxItemsPerRoom = 1;
	// Maps an item to one float. Map keys are unique, so an item is listed once and adding it
	// again replaces its number; the references are soft and do not load the items.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Loot")
	TMap<TSoftObjectPtr<UOstrelItem>, float> SpawnableItems;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Loot")
	float ItemSpawnHeight = 30.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Loot")
	bool bItemsCanSpawnInWater = false;

	// ---- Identity ----

	// The stable string of a level id ("Level0" ... "Level94", "Custom"); empty for Unknown and any other value.
	UFUNCTION(BlueprintPure, Category = "Identity")
	static FString GetStableLevelIdString(EOstrelLevelId InLevelId);

	// LevelId when set; otherwise derived from keywords in the identity search text. Custom is never derived.
	UFUNCTION(BlueprintPure, Category = "Identity")
	EOstrelLevelId GetResolvedLevelId() const;
	// LevelArchetype when set; otherwise from the layout flags, then from the resolved level id.
	UFUNCTION(BlueprintPure, Category = "Identity")
	EOstrelLevelArchetype GetResolvedLevelArchetype() const;
	// Compares the resolved id, so a theme recognised by its name matches too. Asking for Unknown
	// is true for a theme whose id cannot be derived.
	UFUNCTION(BlueprintPure, Category = "Identity")
	bool MatchesLevelId(EOstrelLevelId InLevelId) const;
	// Compares the resolved archetype, so the layout flags count as well. Asking for Unknown is
	// true when neither the flags nor the id lead to an archetype.
	UFUNCTION(BlueprintPure, Category = "Identity")
	bool MatchesLevelArchetype(EOstrelLevelArchetype InArchetype) const;
	// "<object name> <level name> <subtitle>" with ASCII letters lowered.
	UFUNCTION(BlueprintPure, Category = "Identity")
	FString GetIdentitySearchText() const;
	// Whether the needle occurs in the identity search text, ignoring case; an empty needle matches nothing.
	UFUNCTION(BlueprintPure, Category = "Identity")
	bool MatchesSearchText(const FString& Needle) const;
	// The level's identity between machines and across saves: the custom id of a Custom level, else the id's
	// stable string, else (Unknown) the trimmed level name, else the object name.
	UFUNCTION(BlueprintPure, Category = "Identity")
	FString GetStableLevelId() const;
	// CRC-32 of the stable id's UTF-8 bytes, the level part of every cell seed. Cached on the game thread only for
	// an explicit LevelId, so a theme recognised from its name rehashes as soon as the name changes.
	uint32 GetStableLevelIdHash() const;
	// LevelName, the object name when it is empty, "Unknown Level" without a theme.
	static FText GetDisplayLevelName(const UOstrelLevelTheme* Theme);

	// ---- Layout ----

	UFUNCTION(BlueprintPure, Category = "Layout")
	bool UsesLinearHallway() const;
	// Hub and StaticLevel levels take their cells and exits from the authored data instead of the endless grid.
	bool UsesAuthoredCells() const;
	// Whether the cell, relative to the layer's start cell, belongs to the level's layout.
	bool FindAuthoredCell(int32 GridX, int32 GridY) const;
	// Whether the settings allow a simple far shell of floor and ceiling planes. Hub and
	// StaticLevel are refused; pool halls, plain mazes and narrow hallways qualify when RoomSize
	// and WallHeight are finite and above 1.
	bool SupportsDistantIndoorShell() const;
	// Judges pool halls by their wall settings, and mazes by topology, ceiling and water; other
	// archetypes get false.
	bool SupportsDistantMazeWalls() const;
	// Stricter than the distant shell, whose approval it requires first. Of the archetypes the
	// shell accepts, Maze and Poolrooms alone can pass, and a NoLights theme is refused.
	bool SupportsCeilingHandoff() const;

	// ---- Entity rules ----

	UFUNCTION(BlueprintPure, Category = "Entities")
	EStalkerEntityType GetAllowedStalkerEntityType() const;
	// A safe level (entity spawns off) blocks every stalker.
	UFUNCTION(BlueprintPure, Category = "Entities")
	bool ShouldBlockStalkerSpawns() const;
	// The opposite of "entity spawns and smilers both on", so a level that blocks every stalker
	// also reports smilers as suppressed.
	UFUNCTION(BlueprintPure, Category = "Entities")
	bool ShouldSuppressSmilerSpawns() const;

	// ---- Exits ----

	// Exit chance in [0, 1] of the cell at this offset from the layer's spawn cell.
	UFUNCTION(BlueprintPure, Category = "Transitions")
	float GetExitSpawnChance(int32 DeltaX, int32 DeltaY) const;
	// Sum of the usable weights, limited to the largest finite float.
	UFUNCTION(BlueprintPure, Category = "Transitions")
	float GetTotalTransitionWeight() const;
	// The usable row that a roll in [0, 1] picks by weight, or -1 for a non-finite roll or no usable row. The room
	// build passes a roll from the cell's seeded stream, so every machine picks the same exit.
	int32 SelectTransitionIndex(float Roll) const;
	// SelectTransitionIndex with an unseeded roll from the C library generator; OutTransition is reset first.
	UFUNCTION(BlueprintPure, Category = "Transitions")
	bool SelectRandomTransition(FOstrelThemeTransition& OutTransition) const;
	// Asks whether the level has an exit to offer at all. Hub and StaticLevel themes need an
	// authored exit whose row exists and has a destination; other themes need one usable row, so a
	// row of weight 0 counts in the first case and not in the second.
	UFUNCTION(BlueprintPure, Category = "Transitions")
	bool HasValidTransitions() const;
	// Returns copies in list order, usable or not. Positions in the result are not indices into
	// PossibleTransitions and must not be stored as a TransitionIndex.
	UFUNCTION(BlueprintPure, Category = "Transitions")
	TArray<FOstrelThemeTransition> GetTransitionsByType(EOstrelTransitionType Type) const;
	// Rows whose destination, as it is in memory now, is the given theme; with no theme, the rows whose destination
	// is not loaded.
	UFUNCTION(BlueprintPure, Category = "Transitions")
	TArray<FOstrelThemeTransition> GetTransitionsToTheme(UOstrelLevelTheme* DestinationTheme) const;

private:
	// The hash cache; valid while LevelId and CustomLevelId equal the values it was made with.
	mutable bool bStableIdHashCached = false;
	// First half of the cache key. The fields are mutable because the const hash query fills them
	// in.
	mutable EOstrelLevelId CachedHashLevelId = EOstrelLevelId::Unknown;
	// Second half of the key. It is compared for every cached level and not just Custom ones, so
	// changing it costs the others one needless but harmless rehash.
	mutable FName CachedHashCustomLevelId;
	// Meaningful once bStableIdHashCached is true. A hash of 0 is a legal result, so the flag and
	// not this value tells whether something is stored.
	mutable uint32 CachedStableIdHash = 0;
};
