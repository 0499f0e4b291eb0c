#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Math/Box.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/LocalLightComponent.h"
#include "Render/DistantLighting.h"
#include "Render/RenderAffine.h"
#include "Render/RenderMaterial.h"

class UMaterialInterface;
class UProceduralMeshComponent;
class UPrimitiveComponent;
class UWorld;

// A box drawn as the unit cube [-1, 1] under LocalToWorld: one simple box of a static mesh, or of one instance.
struct FRenderBox
{
	FRenderAffine LocalToWorld;
	FBox WorldBounds = FBox(ForceInit);
	int32 MaterialIndex = 0;
	// The component's own shadow switch.
	bool bCastShadow = true;
	// How much of the surface shows, 0 to 1 (see RevealDataSlot).
	float Reveal = 1.0f;
	FRenderDistantLight Distant;
};

// One visible section of a procedural mesh.
struct FRenderMeshSection
{
	const UProceduralMeshComponent* Component = nullptr;
	int32 SectionIndex = 0;
	FRenderAffine LocalToWorld;
	FBox WorldBounds = FBox(ForceInit);
	int32 MaterialIndex = 0;
	bool bCastShadow = true;
	float Reveal = 1.0f;
	FRenderDistantLight Distant;
};

enum class ERenderLightKind : uint8
{
	Point,
	Spot,
	Rect,
};

// A point, spot or rect light as the shaders use it: Intensity in candelas, colour linear. Of the lights whose
// component casts shadows, the renderer shadows the few nearest (a shadow cube each is more than a software rasteriser
// can afford for rooms full of lights; the game hands shadows to few lights).
struct FRenderLight
{
	ERenderLightKind Kind = ERenderLightKind::Point;
	FVector Position = FVector::ZeroVector;
	// Where a spot or rect light shines.
	FVector Direction = FVector(1.0, 0.0, 0.0);
	FLinearColor Color = FLinearColor::White;
	float Candelas = 0.0f;
	float Radius = 1000.0f;
	bool bInverseSquaredFalloff = true;
	float FalloffExponent = 8.0f;
	float CosOuterCone = -1.0f;
	float CosInnerCone = -1.0f;
	float SpecularScale = 1.0f;
	bool bCastShadows = false;
};

// A directional light: the direction light travels and its illuminance (lux) per colour channel.
struct FRenderDirectionalLight
{
	FVector Direction = FVector(0.0, 0.0, -1.0);
	FLinearColor Illuminance = FLinearColor::Black;
	bool bAtmosphereSunLight = false;
	// Only the first directional light's shadow is drawn.
	bool bCastShadows = false;
};

// The first exponential height fog of the world, in the shaders' units (densities per centimetre).
struct FRenderFog
{
	bool bEnabled = false;
	float Density = 0.0f;
	float HeightFalloff = 0.0f;
	float Height = 0.0f;
	float SecondDensity = 0.0f;
	float SecondHeightFalloff = 0.0f;
	float SecondHeight = 0.0f;
	FLinearColor Inscattering = FLinearColor::Black;
	float MaxOpacity = 1.0f;
	float StartDistance = 0.0f;
	float CutoffDistance = 0.0f;
	FLinearColor DirectionalInscattering = FLinearColor::Black;
	float DirectionalInscatteringExponent = 4.0f;
	float DirectionalInscatteringStartDistance = 10000.0f;
};

// The sky: an atmosphere's colours (luminance, nits) where there is one, and the sky light's ambient light above and
// below the horizon.
struct FRenderSky
{
	bool bAtmosphere = false;
	FLinearColor ZenithLuminance = FLinearColor::Black;
	FLinearColor HorizonLuminance = FLinearColor::Black;
	FVector SunDirection = FVector(0.0, 0.0, 1.0);
	FLinearColor SunLuminance = FLinearColor::Black;
	FLinearColor AmbientUpper = FLinearColor::Black;
	FLinearColor AmbientLower = FLinearColor::Black;
};

// What one frame draws, read from the world's components: visible meshes with their materials, lights, fog and sky
// (the post-process settings in effect come with the view). ViewActor is whom the view belongs to (a player's view
// target): the primitives its owner alone sees, or its owner never sees, are kept or left out for it.
class FRenderScene
{
public:
	void Gather(UWorld* World, const FVector& ViewLocation, const class AActor* ViewActor = nullptr);

	TArray<FRenderMaterial> Materials;
	TArray<FRenderBox> Boxes;
	TArray<FRenderMeshSection> MeshSections;
	TArray<FRenderLight> Lights;
	TArray<FRenderDirectionalLight> DirectionalLights;
	FRenderFog Fog;
	FRenderSky Sky;
	// What the distant lit look gives an albedo of 1 (see FRenderDistantLight).
	FLinearColor DistantIlluminance = FLinearColor::Black;

	// The custom primitive data slot every stand-in material reads as its dithered reveal (0 hidden, 1 shown), as the
	// game's wall materials fade in streamed walls; a component that sets no value there is shown whole.
	static constexpr int32 RevealDataSlot = 31;
	static float GetReveal(const UPrimitiveComponent& Primitive);

	// Candelas of a local light's intensity in its unit (a spot's lumens spread over its cone).
	static float ToCandelas(float Intensity, ELightUnits Units, float ConeSolidAngle);

private:
	int32 AddMaterial(const UMaterialInterface* Material);
	void GatherPrimitive(UPrimitiveComponent& Primitive);
	void GatherStaticMeshBoxes(class UStaticMeshComponent& Mesh);
	void GatherProceduralMesh(UProceduralMeshComponent& Mesh);
	void GatherSkeletalMesh(const class USkeletalMeshComponent& Mesh);
	void FinishSky(const class USkyAtmosphereComponent* Atmosphere, const class USkyLightComponent* SkyLight);

	TMap<const UMaterialInterface*, int32> MaterialIndices;
};
