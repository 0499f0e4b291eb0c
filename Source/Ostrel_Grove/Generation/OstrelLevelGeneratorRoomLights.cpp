// A room's light: a rect, spot or point light under its ceiling fixture (or beside a wall with aperture lighting),
// seeded variations of intensity and colour, the fixture whose glow follows the light, the fluorescent hum, and the
// state blackouts and distance fades work on. Every light a room makes is kept in its record. In physically lit
// levels the room lights are handed to the shadow output, and every read and write of their brightness goes through
// it so that a light's shadow twin follows it.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/SoundAttenuation.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"

#include <limits>

namespace
{
// Where the light and its fixture go, and how they face.
struct FLightPlacement
{
	// Both positions are offsets from the room's corner; Build.Corner is added where the light and
	// the fixture are created.
	FVector Fixture;
	FRotator FixtureRotation;
	FVector Light;
	FRotator LightRotation;
	// Set only once a usable wall is found. It then sizes a rect light from the fixture mesh,
	// turns off the low-spec fill and tags the fixture.
	bool bAperture = false;
};

const FName EmissiveMultiplier(TEXT("EmissiveMultiplier"));
} // namespace

// Creates and registers a light, then appends it to RoomLights and its intensity to
// RoomLightBaseIntensities. The two arrays are read by the same index, so an entry must be added
// to or removed from both together.
template <typename T>
T* AOstrelLevelGenerator::AddRoomLight(FRoomData& Room, const FString& Name, const FVector& Location)
{
	T* Light = NewObject<T>(this, FName(Name));
	if (!Light)
	{
		return nullptr;
	}
	Light->SetMobility(EComponentMobility::Movable);
	Light->SetupAttachment(GetRootComponent());
	Light->SetWorldLocation(Location);
	Light->RegisterComponent();
	Room.RoomLights.Add(Light);
	// This is still the intensity the class starts with. The caller sets the real one and must
	// overwrite this last entry before another light is added to the room.
	Room.RoomLightBaseIntensities.Add(Light->Intensity);
	return Light;
}

// The template's body is in this source file, so other source files can only link to a version
// instantiated here. The rect and spot versions are instantiated by their use below.
template UPointLightComponent* AOstrelLevelGenerator::AddRoomLight<UPointLightComponent>(FRoomData&, const FString&, const FVector&);

// A layer's own flag decides. The global flag counts only while no layers are recorded; an index
// that is missing from a filled list is treated as not in blackout.
bool AOstrelLevelGenerator::IsLayerInBlackout(int32 LayerIndex) const
{
	const FLevelLayerInfo* Layer = LevelLayers.FindByPredicate([LayerIndex](const FLevelLayerInfo& Info) { return Info.LayerIndex == LayerIndex; });
	if (Layer)
	{
		return Layer->bInBlackout;
	}
	return LevelLayers.IsEmpty() && bGlobalBlackout;
}

bool AOstrelLevelGenerator::NeedsLowSpecLighting()
{
	// Looked up once and kept, so later calls only read the value. If the variable is not found,
	// the answer is false and no fill lights are asked for.
	static IConsoleVariable* const Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Lumen.DiffuseIndirect.Allow"));
	return Variable && Variable->GetInt() == 0;
}

// Returns a brightness factor from 0 to 1 for a squared distance in cells. With a start of 2, an
// end of 6, a minimum of 0.05 and no cut-off, a room 4 cells away gets T = (16 - 4) / (36 - 4) =
// 0.375 and a factor of about 0.70.
float AOstrelLevelGenerator::ComputeLightDistanceFade(double SquaredCellDistance, int32 LayerIndex) const
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(LayerIndex);
	const FOstrelLightCache& Lights = ThemeCache.Lights;
	// The cached settings stand in only when the layer has no theme; otherwise the theme alone
	// decides.
	if (Theme ? !Theme->bLightDistanceFade : !Lights.bLightDistanceFade)
	{
		return 1.0f;
	}
	// The end is kept at least one tile past the start, so the division for T below cannot be by
	// zero. A start of 30 with an end of 10 becomes 30 and 31.
	double Start = FMath::Clamp(Theme ? Theme->LightFadeStartTiles : Lights.LightFadeStartTiles, 1, 30);
	double End = FMath::Max(FMath::Clamp(Theme ? Theme->LightFadeEndTiles : Lights.LightFadeEndTiles, 2, 30), static_cast<int32>(Start) + 1);
	// Levels lit only as far as they are built let the light reach 0 at the render radius.
	const bool bCutOff = Theme && GetNetMode() != NM_DedicatedServer &&
						 (Theme->bLimitLightingToRenderRadius || (Theme->bEnableDistantIndoorShell && Theme->bBlendDistantCeilingLighting));
	if (bCutOff)
	{
		// With a render radius of 5 the end is at most 4 cells and the start at most 2.2. The end
		// stays at 2 or more, so the start remains below it.
		End = FMath::Min(End, static_cast<double>(FMath::Max(RenderRadius - 1, 2)));
		Start = FMath::Min(Start, FMath::Max(End * 0.55, 1.0));
	}
	// This also catches the huge distance the two search functions return when nobody is on the
	// layer, so such a room is dark while fading is on.
	if (SquaredCellDistance >= End * End)
	{
		return 0.0f;
	}
	if (SquaredCellDistance <= Start * Start)
	{
		return 1.0f;
	}
	// Interpolating in squared distance avoids a square root; the curve below then eases in and
	// out between 1 and the minimum.
	const double T = (SquaredCellDistance - Start * Start) / (End * End - Start * Start);
	const float MinBrightness = Theme ? Theme->LightFadeMinBrightness : Lights.LightFadeMinBrightness;
	// A minimum that is not a finite number would spread into the light's intensity, so 0.05
	// replaces it.
	const double Min = FMath::IsFinite(MinBrightness) ? FMath::Clamp(static_cast<double>(MinBrightness), 0.0, 1.0) : 0.05;
	const double Fade = 1.0 + (Min - 1.0) * T * T * (3.0 - 2.0 * T);
	if (!bCutOff)
	{
		return static_cast<float>(Fade);
	}
	// Over the last fifth of T a second curve pulls the result to 0, so the light does not stop at
	// the minimum. At T = 0.9, M is 0.5 and the fade is halved.
	const double M = FMath::Clamp((T - 0.8) * 5.0, 0.0, 1.0);
	return static_cast<float>(Fade * (1.0 - M * M * (3.0 - 2.0 * M)));
}

// Points is a flat list of triples: X, Y and layer, in cell units that may have fractions. An
// incomplete triple at the end is ignored, and with no match the largest double is returned, which
// the fade reads as out of reach.
double AOstrelLevelGenerator::MinSquaredDistanceToPoints(const TArray<double>& Points, int32 GridX, int32 GridY, int32 LayerIndex)
{
	double Nearest = std::numeric_limits<double>::max();
	for (int32 Index = 0; Index + 2 < Points.Num(); Index += 3)
	{
		const double DX = GridX - Points[Index];
		const double DY = GridY - Points[Index + 1];
		// Points with a coordinate that is not finite are skipped, so they cannot spoil the
		// minimum.
		if (static_cast<int32>(Points[Index + 2]) == LayerIndex && FMath::IsFinite(DX) && FMath::IsFinite(DY))
		{
			Nearest = FMath::Min(Nearest, DX * DX + DY * DY);
		}
	}
	return Nearest;
}

double AOstrelLevelGenerator::MinSquaredDistanceToCells(const TArray<FOstrelStreamingCell>& Cells, int32 GridX, int32 GridY, int32 LayerIndex)
{
	double Nearest = std::numeric_limits<double>::max();
	for (const FOstrelStreamingCell& Cell : Cells)
	{
		if (Cell.Layer == LayerIndex)
		{
			// Converted to double before subtracting, so that far apart coordinates cannot
			// overflow an integer.
			const double DX = static_cast<double>(GridX) - Cell.X;
			const double DY = static_cast<double>(GridY) - Cell.Y;
			Nearest = FMath::Min(Nearest, DX * DX + DY * DY);
		}
	}
	return Nearest;
}

// Measures from the pawns' points, and from their whole cells only when no points were collected.
// Both the search and the fade settings use the active layer.
float AOstrelLevelGenerator::ComputeRoomLightFade(int32 GridX, int32 GridY) const
{
	TArray<double> Points;
	CollectPawnPoints(Points);
	const double Nearest = Points.IsEmpty() ? MinSquaredDistanceToCells(CollectPawnCells(), GridX, GridY, ActiveLayerIndex)
											: MinSquaredDistanceToPoints(Points, GridX, GridY, ActiveLayerIndex);
	return ComputeLightDistanceFade(Nearest, ActiveLayerIndex);
}

// Picks the glow in order: 0 in a blackout, the unfaded Glow if the theme keeps it, otherwise the
// light level. With blended distant ceilings the result moves from Level at a distance fade of 1
// to Glow at a fade of 0. For Level 0.2, Glow 0.8 and a fade of 0.25 it is 0.2 + 0.75 * 0.6 =
// 0.65.
float AOstrelLevelGenerator::ComputeFixtureGlow(const FRoomData& Room, float Level, float Glow) const
{
	if (IsLayerInBlackout(Room.LayerIndex))
	{
		return 0.0f;
	}
	const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
	if (Theme && Theme->bKeepFixtureGlowAtDistance)
	{
		return FMath::Clamp(Glow, 0.0f, 1.0f);
	}
	const float Lit = FMath::Clamp(Level, 0.0f, 1.0f);
	if (!Theme || !Theme->bEnableDistantIndoorShell || !Theme->bBlendDistantCeilingLighting)
	{
		return Lit;
	}
	// Near rooms show the glow, faded ones the light level.
	return Lit + (1.0f - FMath::Clamp(Room.LightDistanceFade, 0.0f, 1.0f)) * (FMath::Clamp(Glow, 0.0f, 1.0f) - Lit);
}

// Works in stages: kind, placement, variation, light, fixture, hum, then the state shared with
// blackouts and fades. Build.Room must be set, since it is dereferenced without a test and
// receives all the results.
void AOstrelLevelGenerator::BuildRoomLight(FOstrelRoomBuild& Build)
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const FOstrelLightCache& Lights = ThemeCache.Lights;
	// A hallway lit only by its signs gets no ceiling light.
	if (bLinearHallway && ThemeCache.Hallway.bExitSignsAsOnlyLight)
	{
		return;
	}
	FRoomData& Room = *Build.Room;
	const double S = RoomSize;
	const double H = Build.Ceiling;
	// The stream comes from the cell, and each choice names its draw by number: 2 for the kind, 3
	// for the intensity, 4 for the colour, 1 for the hum. Renumbering a draw changes how existing
	// seeds look.
	const FRandomStream Stream = MakeCellSeed(Build.X, Build.Y);

	// The light's kind; a mixed theme rolls for each room.
	EOstrelLightType Type = Lights.LightType;
	if (Type == EOstrelLightType::Mixed)
	{
		// With a mix chance of 0.25, draws from 0.25 up give a rect light and lower ones the
		// alternate. An alternate that is neither point nor spot leaves the room without a light.
		const bool bRect = DrawFraction(Stream, 2) >= Lights.PointLightMixChance;
		const EOstrelLightType Alternate = Lights.MixedAlternateType;
		Type = bRect ? EOstrelLightType::RectLight
					 : (Alternate == EOstrelLightType::PointLight || Alternate == EOstrelLightType::SpotLight ? Alternate : EOstrelLightType::NoLights);
	}
	// An unlit room does not stop here, because the theme may still want its fixture shown.
	const bool bLit = Type != EOstrelLightType::NoLights;

	// Under the ceiling by default; beside a wall, away from the exit, with aperture lighting.
	FLightPlacement Placement;
	const FVector FixtureScale = Lights.LightFixtureScale;
	const double FixtureHeight = H - (LightFixtureMesh ? (bLinearHallway ? 10.0 : 5.0) : 0.0);
	// Height of the mesh's top above its own pivot, after scaling. Without a mesh, 50 scaled units
	// take its place.
	const double FixtureTop = LightFixtureMesh ? (LightFixtureMesh->GetBounds().Origin.Z + LightFixtureMesh->GetBounds().BoxExtent.Z) * FixtureScale.Z
											   : 50.0 * FixtureScale.Z;
	// Hangs the mesh by its top. With a ceiling of 300, a top 5 above the pivot, no offset and no
	// hallway, the pivot lies at 295 - 5 - 2 = 288 and the top at 293.
	const double FixtureZ = FixtureHeight - FixtureTop + Lights.LightFixtureZOffset - 2.0;
	Placement.Fixture = FVector(S / 2.0, S / 2.0, FixtureZ);
	Placement.FixtureRotation = FRotator::ZeroRotator;
	Placement.Light = FVector(S / 2.0, S / 2.0, FixtureZ - Lights.LightSourceGap);
	Placement.LightRotation = FRotator(-90.0, 0.0, 0.0);
	if (Theme && Theme->bWallApertureLighting)
	{
		const double Inset = WallMesh ? ThemeCache.Shape.WallThickness * WallMesh->GetBounds().BoxExtent.Y : 100.0;
		// The first wall to try comes from a stream of its own, seeded from the cell's, so it is
		// repeatable and separate from the numbered draws.
		const uint32 ApertureSeed = static_cast<uint32>(Stream.GetInitialSeed()) ^ 0x57494E44u;
		const int32 First = static_cast<int32>(4.0f * FRandomStream(static_cast<int32>(ApertureSeed)).GetFraction());
		// The order north, south, east, west must match Inward below, and the yaw further down
		// relies on east and west being 2 and 3.
		const bool Built[] = {Build.Walls.bNorth, Build.Walls.bSouth, Build.Walls.bEast, Build.Walls.bWest};
		const FVector Inward[] = {FVector(0.0, -1.0, 0.0), FVector(0.0, 1.0, 0.0), FVector(-1.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0)};
		// Distance from the room's centre to the fixture. For a room of 1000 without a wall mesh
		// it is 500 - 100 - 6 = 394.
		const double Depth = S / 2.0 - Inset - 6.0;
		bool bFound = false;
		for (int32 Try = 0; Try < 4 && !bFound; ++Try)
		{
			const int32 Side = (First + Try) % 4;
			// Subtracting the inward direction moves from the centre towards the wall, at about
			// two thirds of the ceiling height.
			const FVector Point = FVector(S / 2.0, S / 2.0, 0.66 * H) - Inward[Side] * Depth;
			const FVector World = Build.Corner + Point;
			const double ExitDistance = FVector::DistSquared2D(World, Room.ExitLocation);
			// 0.1225 is 0.35 squared, so in a room of 1000 a spot within 350 units of the exit is
			// refused. The loop then tries the next side, each of the four at most once.
			if (!Built[Side] || (Room.bHasExit && ExitDistance < 0.1225 * S * S))
			{
				continue;
			}
			bFound = true;
			Placement.bAperture = true;
			// The light sits 12 units in front of the fixture, towards the room, and faces inward.
			Placement.Light = Point + Inward[Side] * 12.0;
			Placement.LightRotation = Inward[Side].Rotation();
			Placement.FixtureRotation = FRotator(0.0, Side >= 2 ? 90.0 : 0.0, 0.0);
			Placement.Fixture = Point;
			if (LightFixtureMesh)
			{
				// Moves the pivot so that the centre of the mesh's bounds lands on the chosen
				// point. The offset is in mesh space, so it has to be scaled and rotated first.
				Placement.Fixture -= Placement.FixtureRotation.RotateVector(LightFixtureMesh->GetBounds().Origin * FixtureScale);
			}
		}
		if (!bFound)
		{
			// With every side open or too near the exit, the room gets no light, fixture or hum,
			// and the calls at the end of this method are not reached.
			return;
		}
	}

	// Seeded variation of the intensity and colour.
	const bool bPhysical = Theme && Theme->bPhysicalLightUnits;
	// Physical intensities are lumens and keep a factor of 1; the others are adjusted for the room
	// and its contents.
	double Factor = 1.0;
	if (!bPhysical)
	{
		// Scales with floor area, about 1 for a room of 1000 and 0.25 for one of 500.
		Factor = S * S * 1.0000001e-6;
		Factor *= bPoolroomsDecorations && Theme && Theme->bSpawnPoolroomsDecorations ? 1.6 : 1.0;
		Factor *= ThemeCache.Furniture.bFurnitureActive ? 1.2 : 1.0;
	}
	// The draw is spread over -1 to 1 around a factor of 1. A variation of 0.2 and a draw of 0.75
	// give 1.1; the floor of 0.1 keeps a large variation from making the light dark or negative.
	const double Variation = FMath::Max((2.0 * DrawFraction(Stream, 3) - 1.0) * Lights.LightIntensityVariation + 1.0, 0.1);
	FLinearColor Colour = Lights.LightColor;
	if (ThemeCache.Furniture.bFurnitureActive)
	{
		Colour.R = FMath::Min(1.08f * Colour.R, 1.0f);
		Colour.G = FMath::Min(1.05f * Colour.G, 1.0f);
		Colour.B = FMath::Max(0.92f * Colour.B, 0.0f);
	}
	if (Lights.LightColorVariation > 0.0f)
	{
		// One shift moves the channels together, so the colour turns warmer or cooler. A shift of
		// 0.05 adds 0.05 to red and 0.03 to green and takes 0.02 from blue.
		const float Shift = (2.0f * DrawFraction(Stream, 4) - 1.0f) * Lights.LightColorVariation;
		Colour.R = FMath::Clamp(Colour.R + Shift, 0.0f, 1.0f);
		Colour.G = FMath::Clamp(Colour.G + 0.6f * Shift, 0.0f, 1.0f);
		Colour.B = FMath::Clamp(Colour.B - 0.4f * Shift, 0.0f, 1.0f);
	}
	// Physically lit rooms do not cast shadows from the light itself; RegisterRoomShadowLights
	// binds it to the shadow output.
	const bool bShadows = Lights.bLightCastsShadows && !bPhysical;
	const float Attenuation = static_cast<float>(S * 0.001 * Lights.LightAttenuationRadius);
	const FVector LightLocation = Build.Corner + Placement.Light;
	ULocalLightComponent* NewLight = nullptr;
	if (Type == EOstrelLightType::RectLight)
	{
		URectLightComponent* Rect = AddRoomLight<URectLightComponent>(
			Room, FString::Printf(TEXT("RectLight_G%d_%d_%d_%d"), LevelGeneration, Build.X, Build.Y, TakeComponentSerial()), LightLocation);
		if (Rect)
		{
			const double Scale = bPhysical ? 1.0 : S * 0.001;
			double Width = Scale * Lights.RectLightWidth;
			double Height = Scale * Lights.RectLightHeight;
			if (Placement.bAperture && LightFixtureMesh)
			{
				// The light takes the size of the fixture's face, X across and Z up, and at least
				// 1 unit each way so that the source keeps an area.
				const FVector Extent = LightFixtureMesh->GetBounds().BoxExtent;
				Width = FMath::Max(2.0 * Extent.X * FixtureScale.X, 1.0);
				Height = FMath::Max(2.0 * Extent.Z * FixtureScale.Z, 1.0);
			}
			Rect->SetSourceWidth(static_cast<float>(Width));
			Rect->SetSourceHeight(static_cast<float>(Height));
			// Unitless intensities up to 500 are multiplied by a tenth of the source's area. A
			// source of 100 by 50 with intensity 2 gives 1000 before variation and factor; higher
			// settings are used as they are.
			const bool bPlain = bPhysical || !Lights.bUseUnitlessLighting || Lights.RectLightIntensity > 500.0f;
			const double Intensity = bPlain ? Variation * Lights.RectLightIntensity * Factor
											: FMath::Max(Width * Height, 1.0) * 0.1 * Variation * Lights.RectLightIntensity * Factor;
			Rect->SetIntensity(static_cast<float>(Intensity));
			if (bPhysical)
			{
				Rect->SetIntensityUnits(ELightUnits::Lumens);
			}
			else if (Lights.bUseUnitlessLighting)
			{
				Rect->SetIntensityUnits(ELightUnits::Unitless);
			}
			Rect->SetAttenuationRadius(Attenuation);
			Rect->SetBarnDoorAngle(Lights.RectLightBarnDoorAngle);
			Rect->SetBarnDoorLength(Lights.RectLightBarnDoorLength);
			Room.RectLight = Rect;
			// Taken before any fade or blackout, as UpdateLowSpecFillLight divides by it to find
			// how bright the light is now.
			Room.RectLightBaseIntensity = Rect->Intensity;
			// The fill a low-end machine adds under the rect light.
			Room.LowSpecFillLumens = Theme && !Placement.bAperture ? Theme->LowSpecCeilingFillLumens : 0.0f;
			// Despite its name this is a world position, passed as such to AddRoomLight. It lies a
			// third of the wall height below the light, at most 150 units: 100 for walls of 300.
			Room.LowSpecFillOffset = LightLocation - FVector(0.0, 0.0, FMath::Min(WallHeight / 3.0, 150.0));
			Room.LowSpecFillRadius = static_cast<float>(FMath::Min(static_cast<double>(Attenuation), 0.85 * S));
			NewLight = Rect;
		}
	}
	else if (bLit)
	{
		const bool bSpot = Type == EOstrelLightType::SpotLight;
		const FString Name = FString::Printf(bSpot ? TEXT("SpotLight_G%d_%d_%d_%d") : TEXT("PointLight_G%d_%d_%d_%d"), LevelGeneration, Build.X, Build.Y,
			TakeComponentSerial());
		// A spot light is also a point light, so one pointer serves both and the cast below picks
		// out the settings only a spot has.
		UPointLightComponent* Point =
			bSpot ? AddRoomLight<USpotLightComponent>(Room, Name, LightLocation) : AddRoomLight<UPointLightComponent>(Room, Name, LightLocation);
		if (Point)
		{
			if (USpotLightComponent* Spot = Cast<USpotLightComponent>(Point))
			{
				Spot->SetWorldRotation(Placement.LightRotation);
				Spot->SetOuterConeAngle(Lights.SpotLightOuterConeAngle);
				Spot->SetInnerConeAngle(Lights.SpotLightInnerConeAngle);
			}
			Point->SetIntensity(static_cast<float>(Variation * Lights.PointLightIntensity * Factor));
			if (bPhysical)
			{
				Point->SetIntensityUnits(ELightUnits::Lumens);
			}
			Point->SetAttenuationRadius(Attenuation);
			Point->SetUseInverseSquaredFalloff(bPhysical || Lights.bUseInverseSquaredFalloff);
			Point->SetSourceRadius(Lights.PointLightSourceRadius);
			// Room.Light holds the room's own point or spot light. In a rect-lit room it stays
			// free for the low-spec fill.
			Room.Light = Point;
			Room.LightBaseIntensity = Point->Intensity;
			NewLight = Point;
		}
	}
	if (NewLight)
	{
		if (Type == EOstrelLightType::RectLight)
		{
			NewLight->SetWorldRotation(Placement.LightRotation);
		}
		NewLight->SetLightColor(Colour);
		NewLight->SetCastShadows(bShadows);
		// Replaces the value AddRoomLight stored with the full intensity. This must come before
		// the fade, or the fade would be applied twice later, and before the fill is added, or the
		// last entry would be the fill's.
		Room.RoomLightBaseIntensities.Last() = NewLight->Intensity;
		// A light born in a blackout is dark; a far one starts faded.
		if (IsLayerInBlackout(Room.LayerIndex))
		{
			NewLight->SetIntensity(0.0f);
		}
		else if (Lights.bLightDistanceFade)
		{
			// Stored as well as applied, because ApplyRoomLightEmissive later rebuilds the
			// brightness from it.
			Room.LightDistanceFade = ComputeRoomLightFade(Build.X, Build.Y);
			NewLight->SetIntensity(Room.LightDistanceFade * NewLight->Intensity);
			if (Room.LightDistanceFade <= 0.0f)
			{
				NewLight->SetVisibility(false, true);
			}
		}
		if (Room.RectLight)
		{
			// Runs after the fade so that the fill copies the rect light's present share of
			// brightness and its visibility.
			UpdateLowSpecFillLight(Room, NeedsLowSpecLighting());
		}
	}

	// The fixture glows with the light; without one it stays dark unless the theme keeps its glow.
	if (LightFixtureMesh && (bLit || Lights.bShowFixtureWithoutLight))
	{
		const FString Name = FString::Printf(TEXT("LightFixture_G%d_%d_%d_%d"), LevelGeneration, Build.X, Build.Y, TakeComponentSerial());
		UStaticMeshComponent* Fixture =
			NewPieceMesh(LightFixtureMesh, Name, FTransform(Placement.FixtureRotation, Build.Corner + Placement.Fixture, FixtureScale));
		if (Fixture)
		{
			if (Placement.bAperture)
			{
				Fixture->ComponentTags.Add(FName(TEXT("WallAperture")));
			}
			if (LightFixtureMaterial && (bLit || Lights.bFixtureGlowWithoutLight))
			{
				UMaterialInstanceDynamic* Glow = UMaterialInstanceDynamic::Create(LightFixtureMaterial, this);
				if (Glow)
				{
					// Starts fully lit; a blackout is put right by ApplyRoomLightEmissive at the
					// end of the build.
					Glow->SetScalarParameterValue(EmissiveMultiplier, 1.0f);
					Fixture->SetMaterial(0, Glow);
					Room.LightFixtureMID = Glow;
				}
			}
			else if (!bLit && CeilingMaterial)
			{
				// A fixture that neither lights nor glows takes the ceiling's material.
				Fixture->SetMaterial(0, CeilingMaterial);
			}
			Fixture->RegisterComponent();
			// Joining MeshComponents puts the fixture through the surface and wall passes below,
			// which choose meshes by material.
			Room.MeshComponents.Add(Fixture);
			Room.LightFixture = Fixture;
		}
	}

	// The hum of the tube, from a seeded point of its loop.
	if (bLit && GetNetMode() != NM_DedicatedServer)
	{
		USoundBase* Sound = FluorescentHumSound;
		// Draw 1 sets the start offset unless it is needed to choose among the ambient sounds; the
		// offset then takes draw 2, so the two do not share a number.
		int32 OffsetDraw = 1;
		if (!ResolvedAmbientSounds.IsEmpty())
		{
			const int32 Count = ResolvedAmbientSounds.Num();
			// The product can round up to Count when the draw is close to 1, so the index is held
			// to the last entry.
			Sound = ResolvedAmbientSounds[FMath::Min(static_cast<int32>(Count * DrawFraction(Stream, 1)), Count - 1)];
			OffsetDraw = 2;
		}
		if (Sound)
		{
			const FString Name = FString::Printf(TEXT("FluorescentHum_G%d_%d_%d_%d"), LevelGeneration, Build.X, Build.Y, TakeComponentSerial());
			if (UAudioComponent* Hum = NewObject<UAudioComponent>(this, FName(Name)))
			{
				Hum->SetSound(Sound);
				UOstrelAudioSubsystem::RouteAudioComponent(Hum, false);
				Hum->bAllowSpatialization = true;
				Hum->SetUISound(false);
				Hum->bStopWhenOwnerDestroyed = true;
				Hum->SetVolumeMultiplier(IsLayerInBlackout(Room.LayerIndex) ? 0.0f : Lights.FluorescentHumVolume);
				Hum->bOverrideAttenuation = true;
				if (HumAttenuation)
				{
					Hum->AttenuationOverrides = HumAttenuation->Attenuation;
				}
				else
				{
					Hum->AttenuationOverrides.bAttenuate = true;
					Hum->AttenuationOverrides.bSpatialize = true;
					Hum->AttenuationOverrides.FalloffDistance = Lights.FluorescentHumFalloffDistance;
					Hum->AttenuationOverrides.AttenuationShapeExtents = FVector::ZeroVector;
				}
				Hum->SetupAttachment(GetRootComponent());
				Hum->SetWorldLocation(Build.Corner + FVector(S / 2.0, S / 2.0, Placement.Fixture.Z));
				Hum->RegisterComponent();
				const float Duration = Sound->GetDuration();
				// Only a finite length between 1 second and an hour gives an offset, which leaves
				// out looping sounds that report a huge length. A 20 second sound with a draw of
				// 0.25 starts at 5 seconds.
				const float Start = FMath::IsFinite(Duration) && Duration > 1.0f && Duration < 3600.0f ? DrawFraction(Stream, OffsetDraw) * Duration : 0.0f;
				Hum->Play(Start);
				Room.HumAudio = Hum;
			}
		}
	}

	// Must follow the creation of the room's meshes, because it looks through MeshComponents once
	// for those to enrol.
	EnrolSurfaceLighting(Room);
	if (IsLayerInBlackout(Room.LayerIndex))
	{
		// Brings the glow, surfaces, hum and visibility to the dark state, since the light was
		// only given an intensity of 0 above.
		ApplyRoomLightEmissive(Room, true);
	}
	StartWallFadeIn(Room);
}

// Selects the meshes whose first material is exactly the shared floor or wall material and gives
// them their first blend values. A mesh with any other material, or an instance made from these,
// is passed over.
void AOstrelLevelGenerator::EnrolSurfaceLighting(FRoomData& Room)
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (GetNetMode() == NM_DedicatedServer || !Theme || !Theme->bBlendDistantSurfaceLighting)
	{
		return;
	}
	for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
	{
		UMaterialInterface* Material = Mesh ? Mesh->GetMaterial(0) : nullptr;
		if (Material && (Material == FloorMaterial || Material == WallMaterial))
		{
			Room.SurfaceLightingComponents.Add(Mesh.Get());
		}
	}
	ApplyRoomSurfaceLighting(Room, false);
}

// Writes three floats for each enrolled surface: blend start, blend end and light level. With a
// render radius of 5 and rooms of 1000 the blend runs from 2200 to 4000.
void AOstrelLevelGenerator::ApplyRoomSurfaceLighting(FRoomData& Room, bool bForceOff)
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
	if (GetNetMode() == NM_DedicatedServer || Room.SurfaceLightingComponents.IsEmpty() || !Theme || !Theme->bBlendDistantSurfaceLighting)
	{
		return;
	}
	const float Far = GetDistantBlendEnd(*Theme);
	const float Values[] = {0.55f * Far, Far, GetDistantLightLevel(Room, *Theme, bForceOff)};
	for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Room.SurfaceLightingComponents)
	{
		UPrimitiveComponent* Surface = Weak.Get();
		if (!Surface || Surface->IsBeingDestroyed())
		{
			continue;
		}
		for (int32 Slot = 0; Slot < 3; ++Slot)
		{
			const TArray<float>& Data = Surface->GetCustomPrimitiveData();
			// Slots 28 to 30 belong to the distant blend and 31 to the wall fade in
			// StartWallFadeIn. The materials must read the same slots.
			const int32 Index = 28 + Slot;
			// Writes only when the slot does not exist yet or has changed noticeably, which spares
			// render updates when this is called often.
			if (Data.Num() <= Index || FMath::Abs(Data[Index] - Values[Slot]) > 0.001f)
			{
				Surface->SetCustomPrimitiveDataFloat(Index, Values[Slot]);
			}
		}
	}
}

// In world units, and at least one room even when the render radius is 0 or 1.
float AOstrelLevelGenerator::GetDistantBlendEnd(const UOstrelLevelTheme& Theme) const
{
	// The blend reaches from a little over half the render radius to one cell inside it.
	return static_cast<float>(FMath::Max(RenderRadius - 1, 1)) * Theme.RoomSize;
}

// The light level for the distant blend, from dimming and flicker. The distance fade is left out,
// because the blend has its own start and end distances.
float AOstrelLevelGenerator::GetDistantLightLevel(const FRoomData& Room, const UOstrelLevelTheme& Theme, bool bForceOff) const
{
	if (bForceOff || IsLayerInBlackout(Room.LayerIndex))
	{
		return 0.0f;
	}
	const float Flicker = Theme.bLightsFlicker ? FMath::Clamp(Room.FlickerLevel, 0.0f, 1.0f) : 1.0f;
	return FMath::Clamp(Room.LightDimFactor, 0.0f, 1.0f) * Flicker;
}

// Gives the ceiling's hand-off material the same range and level as the floors and walls, so both
// change over at the same distance. Without that material only the surfaces are updated.
void AOstrelLevelGenerator::ApplyDistantBlendParameters(FRoomData& Room)
{
	ApplyRoomSurfaceLighting(Room, false);
	const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
	if (GetNetMode() == NM_DedicatedServer || !Room.CeilingHandoffMID || !Theme)
	{
		return;
	}
	const float Far = GetDistantBlendEnd(*Theme);
	const FVector Origin = GetActorLocation();
	UMaterialInstanceDynamic& Handoff = *Room.CeilingHandoffMID;
	Handoff.SetScalarParameterValue(FName(TEXT("BlendStart")), 0.55f * Far);
	Handoff.SetScalarParameterValue(FName(TEXT("BlendEnd")), Far);
	Handoff.SetScalarParameterValue(FName(TEXT("RoomSize")), Theme->RoomSize);
	Handoff.SetVectorParameterValue(FName(TEXT("RoomOrigin")), FLinearColor(static_cast<float>(Origin.X), static_cast<float>(Origin.Y), 0.0f, 0.0f));
	Handoff.SetScalarParameterValue(FName(TEXT("DistantLightEnabled")), GetDistantLightLevel(Room, *Theme, false));
}

void AOstrelLevelGenerator::StartWallFadeIn(FRoomData& Room)
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	// False without a theme, which is what lets the next condition read Theme after testing it.
	const bool bMazeWalls = Theme && (Theme->bEnableDistantMazeWalls || Theme->bConnectedMazeTopology || Theme->bTransitionsOnlyAtDeadEnds);
	if (GetNetMode() == NM_DedicatedServer || !bMazeWalls || Theme->WallStreamingFadeSeconds <= 0.0f)
	{
		return;
	}
	// Walls that appear in the distance fade in; those next to the player are simply there.
	const APawn* Local = GetLocalViewerPawn();
	const double S = RoomSize;
	const FVector Centre = GetCellWorldLocation(Room.GridX, Room.GridY) + FVector(S / 2.0, S / 2.0, 0.0);
	// The limit is two room sizes, compared as squares: 2000 units for rooms of 1000. Without a
	// local pawn nothing fades and the walls are fully shown at once.
	const bool bFade = Local && FVector::DistSquared2D(Local->GetActorLocation(), Centre) > 4.0 * S * S;
	for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
	{
		if (!Mesh || !WallMaterial || Mesh->GetMaterial(0) != WallMaterial)
		{
			continue;
		}
		// Written for near walls too, so that they read as fully faded in.
		Mesh->SetCustomPrimitiveDataFloat(31, bFade ? 0.0f : 1.0f);
		if (bFade)
		{
			Room.StreamingFadeComponents.Add(Mesh.Get());
		}
	}
	if (!Room.StreamingFadeComponents.IsEmpty())
	{
		Room.StreamingFadeStartTime = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
		// The start time and this duration apply to the whole room, so its walls fade together.
		Room.StreamingFadeDuration = FMath::Clamp(Theme->WallStreamingFadeSeconds, 0.1f, 2.0f);
	}
}

// Adds or removes the fill to match bLowSpec and may be called again with the same value, which
// changes nothing.
void AOstrelLevelGenerator::UpdateLowSpecFillLight(FRoomData& Room, bool bLowSpec)
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	if (bLowSpec && Room.RectLight && Room.LowSpecFillLumens > 0.0f)
	{
		// A room that already has a point light (its own or the fill) keeps it.
		if (Room.Light)
		{
			return;
		}
		const FString Name = FString::Printf(TEXT("FillLight_G%d_%d_%d_%d"), LevelGeneration, Room.GridX, Room.GridY, TakeComponentSerial());
		UPointLightComponent* Fill = AddRoomLight<UPointLightComponent>(Room, Name, Room.LowSpecFillOffset);
		if (!Fill)
		{
			return;
		}
		Fill->SetUseInverseSquaredFalloff(true);
		Fill->SetCastShadows(false);
		// The fill stands in for the missing indirect light; it must not add indirect light of its own.
		Fill->SetIndirectLightingIntensity(0.0f);
		// The unit matches LowSpecFillLumens, so the intensity set below is read as lumens.
		Fill->SetIntensityUnits(ELightUnits::Lumens);
		Fill->SetSourceRadius(60.0f);
		Fill->SetAttenuationRadius(Room.LowSpecFillRadius);
		Fill->SetLightFColor(Room.RectLight->LightColor);
		// Follows the rect light's present brightness. If its base is 2000 and it now stands at
		// 500, the fill starts at a quarter of its lumens; a base of 0 gives 0 and avoids the
		// division.
		const float Share =
			Room.RectLightBaseIntensity > 0.0f ? FMath::Clamp(GetLightIntensity(Room.RectLight) / Room.RectLightBaseIntensity, 0.0f, 1.0f) : 0.0f;
		Fill->SetIntensity(Share * Room.LowSpecFillLumens);
		Fill->SetVisibility(IsLightVisible(Room.RectLight), true);
		// The base is the full value, not the share, because later updates multiply it by the
		// room's level again.
		Room.RoomLightBaseIntensities.Last() = Room.LowSpecFillLumens;
		Room.Light = Fill;
		Room.LightBaseIntensity = Room.LowSpecFillLumens;
		// Marks the light as removable and keeps it from being registered for shadows as the
		// room's own point light.
		Room.bLightIsLowSpecFill = true;
	}
	else if (!bLowSpec && Room.bLightIsLowSpecFill && Room.Light)
	{
		// The same index is removed from both arrays, or every later light would be paired with
		// the wrong base intensity.
		const int32 Index = Room.RoomLights.IndexOfByPredicate([&Room](const TObjectPtr<ULocalLightComponent>& Light) { return Light.Get() == Room.Light.Get(); });
		if (Index != INDEX_NONE)
		{
			Room.RoomLights.RemoveAt(Index);
			Room.RoomLightBaseIntensities.RemoveAt(Index);
		}
		// The shadow output has to let go of the light before the component is destroyed.
		ForgetRoomLight(Room.Light);
		Room.Light->DestroyComponent();
		Room.Light = nullptr;
		Room.bLightIsLowSpecFill = false;
		Room.LightBaseIntensity = 0.0f;
	}
}

// Derives one level from distance and dimming and applies it to the lights, fixture and hum. A
// fade of 0.5 and a dim factor of 0.8 give 0.4, so a light with base 2000 is set to 800. bForceOff
// makes them all 0 without changing the stored factors, so a later call can restore them.
void AOstrelLevelGenerator::ApplyRoomLightEmissive(FRoomData& Room, bool bForceOff)
{
	ApplyRoomSurfaceLighting(Room, bForceOff);
	const float Level = bForceOff ? 0.0f : FMath::Clamp(Room.LightDistanceFade * Room.LightDimFactor, 0.0f, 1.0f);
	for (int32 Index = 0; Index < Room.RoomLights.Num(); ++Index)
	{
		ULocalLightComponent* Light = Room.RoomLights[Index];
		if (Light && !Light->IsBeingDestroyed())
		{
			// Starts from the stored base each time and not from the present intensity, so
			// repeated calls do not add up.
			ApplyLightIntensity(Light, Level * Room.RoomLightBaseIntensities[Index]);
			ApplyLightVisibility(Light, Level > 0.0f);
		}
	}
	if (Room.LightFixtureMID)
	{
		// The dim factor is passed as the unfaded glow, for themes that keep distant fixtures
		// bright.
		const float Glow = bForceOff ? 0.0f : ComputeFixtureGlow(Room, Level, Room.LightDimFactor);
		Room.LightFixtureMID->SetScalarParameterValue(EmissiveMultiplier, Glow);
		if (Room.LightFixture)
		{
			Room.LightFixture->SetMaterial(0, Room.LightFixtureMID);
		}
	}
	if (Room.HumAudio)
	{
		const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
		const float Volume = Level * (Theme ? Theme->FluorescentHumVolume : ThemeCache.Lights.FluorescentHumVolume);
		if (Room.HumAudio->VolumeMultiplier != Volume)
		{
			Room.HumAudio->SetVolumeMultiplier(Volume);
		}
	}
	if (!bForceOff)
	{
		Room.FlickerLevel = 1.0f;
	}
}

// Quality from 0 to 4, or 2 when the console variable is missing.
int32 AOstrelLevelGenerator::GetShadowQualityIndex()
{
	static IConsoleVariable* const Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("sg.ShadowQuality"));
	return Variable ? FMath::Clamp(Variable->GetInt(), 0, 4) : 2;
}

// The number of shadow twins allowed: quality 2 gives 4, while 3 and 4 both give 8. The index is
// clamped, so it cannot read outside the table.
int32 AOstrelLevelGenerator::GetShadowBudgetForQuality(int32 QualityIndex)
{
	static constexpr int32 ShadowBudgetByQuality[] = {0, 2, 4, 8, 8};
	return ShadowBudgetByQuality[FMath::Clamp(QualityIndex, 0, 4)];
}

// Acts only when the quality has changed since the last call, so it is cheap to call repeatedly.
void AOstrelLevelGenerator::RefreshShadowLightBudget()
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	const int32 Quality = GetShadowQualityIndex();
	if (Quality == ShadowQualityIndex)
	{
		return;
	}
	ShadowQualityIndex = Quality;
	if (RoomShadowOutput)
	{
		// The output is rebuilt first and then given the new budget.
		RoomShadowOutput->Rebuild(EOstrelShadowReleaseReason::BudgetLowered);
		RoomShadowOutput->SetShadowTwinBudget({}, GetShadowBudgetForQuality(Quality));
	}
}

void AOstrelLevelGenerator::RegisterRoomShadowLights(FRoomData& Room)
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
	// The fill is left out because it casts no shadows; it only imitates indirect light.
	const bool bPointLight = Room.Light && !Room.bLightIsLowSpecFill;
	if (GetNetMode() == NM_DedicatedServer || !Theme || !Theme->bPhysicalLightUnits || (!Room.RectLight && !bPointLight))
	{
		return;
	}
	if (!RoomShadowOutput)
	{
		RoomShadowOutput = std::make_unique<FOstrelShadowLightOutput>(this);
		// -1 can never equal a quality of 0 to 4, so the refresh below is forced to give the new
		// output its budget.
		ShadowQualityIndex = -1;
		RefreshShadowLightBudget();
	}
	// The generation, layer, cell and role identify a light. The role keeps a room's rect and
	// point lights apart when both are bound.
	FOstrelShadowLightKey Key;
	Key.Generation = LevelGeneration;
	Key.Layer = Room.LayerIndex;
	Key.GridX = Room.GridX;
	Key.GridY = Room.GridY;
	if (Room.RectLight)
	{
		Key.Role = FOstrelShadowLightOutput::ERole::Rect;
		// A failed binding is reported by ensure and the code carries on; the call itself also
		// runs in builds where the report is switched off.
		ensure(RoomShadowOutput->Bind(Key, Room.RectLight));
	}
	if (bPointLight)
	{
		Key.Role = FOstrelShadowLightOutput::ERole::Point;
		ensure(RoomShadowOutput->Bind(Key, Room.Light));
	}
}

void AOstrelLevelGenerator::ForgetRoomLight(ULightComponent* Light)
{
	if (RoomShadowOutput)
	{
		RoomShadowOutput->ForgetLight(Light, EOstrelShadowReleaseReason::Forgotten);
	}
}

// Once the shadow output exists it answers for all lights, bound or not. Before that the component
// is read directly, and a null or dying light counts as 0.
float AOstrelLevelGenerator::GetLightIntensity(const ULightComponent* Light) const
{
	if (RoomShadowOutput)
	{
		return RoomShadowOutput->GetLightIntensity(Light);
	}
	return Light && !Light->IsBeingDestroyed() ? Light->Intensity : 0.0f;
}

bool AOstrelLevelGenerator::IsLightVisible(const ULightComponent* Light) const
{
	if (RoomShadowOutput)
	{
		return RoomShadowOutput->IsLightVisible(Light);
	}
	return Light && !Light->IsBeingDestroyed() && Light->GetVisibleFlag();
}

// Later brightness changes to a room light should go through here and ApplyLightVisibility;
// setting the component directly would bypass the shadow output and leave a twin behind.
void AOstrelLevelGenerator::ApplyLightIntensity(ULightComponent* Light, float Intensity)
{
	if (RoomShadowOutput)
	{
		RoomShadowOutput->UpdateLightIntensity(Light, Intensity);
	}
	else if (Light && !Light->IsBeingDestroyed())
	{
		Light->SetIntensity(Intensity);
	}
}

void AOstrelLevelGenerator::ApplyLightVisibility(ULightComponent* Light, bool bVisible)
{
	if (RoomShadowOutput)
	{
		RoomShadowOutput->UpdateLightVisibility(Light, bVisible);
	}
	else if (Light && !Light->IsBeingDestroyed())
	{
		Light->SetVisibility(bVisible, true);
	}
}
