/*
 * Flattens a world into the lists a renderer draws from: boxes, mesh sections, materials, local
 * and directional lights, fog and sky. Gather walks the actors' components once, sending
 * primitives to the method for their kind and collecting lights on the way. Boxes and sections
 * refer to materials by index into one shared list that AddMaterial fills without duplicates. The
 * sky and the distant illuminance are worked out after the walk, because they depend on lights
 * that may turn up in any order.
 */
#include "Render/RenderScene.h"

#include "Core/Math/MathUtility.h"
#include "CoreUObject/Casts.h"
#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SkyAtmosphereComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Render/SkeletalMeshBoxes.h"

#include <cmath>

namespace
{
constexpr float Pi = 3.14159265358979f;
// The engine's unitless brightness is 1/16 of a candela.
constexpr float UnitlessPerCandela = 16.0f;
// The fog's density and falloff are given per metre of the engine's old units; the shaders work in centimetres.
constexpr float FogScale = 1.0f / 1000.0f;
// Share of the sun's illuminance the clear sky sends back as luminance at the zenith and at the horizon.
constexpr float SkyZenithShare = 0.08f;
constexpr float SkyHorizonShare = 0.2f;
// Luminance of the sun's disc per lux of its illuminance.
constexpr float SunDiscLuminancePerLux = 200.0f;
// A sky light without an atmosphere to capture lights as a plain sky of this luminance would.
constexpr float PlainSkyLuminance = 1.0f;

// The matrix's translation is the centre, and the half size sums the absolute entries of each row.
// A cube of half size 50 turned 45 degrees about Z reaches 35.4 + 35.4 = 70.7 along X and Y, and
// still 50 along Z.
FBox BoundsOfUnitCube(const FRenderAffine& LocalToWorld)
{
	return FBox::BuildAABB(LocalToWorld.GetOrigin(), LocalToWorld.GetUnitCubeExtent());
}

// A component without an owner is judged by its own state alone; with one, a hidden actor hides it
// as well.
bool IsDrawn(const USceneComponent& Component)
{
	const AActor* Owner = Component.GetOwner();
	return Component.IsRegistered() && Component.IsVisible() && (!Owner || !Owner->IsHidden());
}

FRenderLight MakeLocalLight(const ULocalLightComponent& Light)
{
	FRenderLight Result;
	const FTransform& Transform = Light.GetComponentTransform();
	Result.Position = Transform.GetLocation();
	Result.Direction = Transform.GetRotation().GetForwardVector();
	Result.Color = Light.GetLightColor();
	Result.Radius = FMath::Max(Light.AttenuationRadius, 1.0f);
	Result.SpecularScale = Light.SpecularScale;
	Result.bCastShadows = Light.CastShadows;
	// Stays the whole sphere for a light that is neither spot nor rect; the branches below narrow
	// it, and it matters where the intensity is given in lumens.
	float ConeSolidAngle = 4.0f * Pi;
	if (const USpotLightComponent* Spot = Cast<USpotLightComponent>(&Light))
	{
		Result.Kind = ERenderLightKind::Spot;
		Result.CosOuterCone = Spot->GetCosHalfConeAngle();
		Result.CosInnerCone = std::cos(FMath::DegreesToRadians(Spot->GetInnerHalfConeAngle()));
		// The solid angle of a cone. A half angle of 60 degrees has cosine 0.5 and gives pi
		// steradians, a quarter of the sphere, so the same lumens make four times the candelas of
		// a bare point light.
		ConeSolidAngle = 2.0f * Pi * (1.0f - Result.CosOuterCone);
	}
	else if (Cast<URectLightComponent>(&Light))
	{
		// A rect light lights its front half space with a cosine falloff.
		Result.Kind = ERenderLightKind::Rect;
		// Cosine 0 is 90 degrees off the axis and cosine 1 is the axis itself, so the fade between
		// the two cones spans the entire front half space.
		Result.CosOuterCone = 0.0f;
		Result.CosInnerCone = 1.0f;
		// A cosine falloff integrated over the half space comes to pi, not the 2 pi of an even
		// one.
		ConeSolidAngle = Pi;
	}
	// Tested apart from the chain above, not as another else, so a spot that is also a point light
	// gets its falloff settings too.
	if (const UPointLightComponent* Point = Cast<UPointLightComponent>(&Light))
	{
		Result.bInverseSquaredFalloff = Point->bUseInverseSquaredFalloff;
		Result.FalloffExponent = Point->LightFalloffExponent;
	}
	Result.Candelas = FRenderScene::ToCandelas(Light.Intensity, Light.IntensityUnits, ConeSolidAngle);
	return Result;
}
} // namespace

float FRenderScene::ToCandelas(float Intensity, ELightUnits Units, float ConeSolidAngle)
{
	switch (Units)
	{
	case ELightUnits::Candelas:
		return Intensity;
	case ELightUnits::Lumens:
		// The floor keeps a cone closed to nothing from dividing by zero. A point light of 4 pi
		// (about 12.57) lumens comes out at 1 candela.
		return Intensity / FMath::Max(ConeSolidAngle, 1e-4f);
	case ELightUnits::EV:
		// One step of EV doubles the light: 3 gives 1 candela, 5 gives 4 and 2 gives 0.5.
		return std::exp2(Intensity - 3.0f);
	case ELightUnits::Nits:
		// Nits of a source of about 100 cm² seen face on.
		return Intensity * 0.01f;
	case ELightUnits::Unitless:
	default:
		return Intensity / UnitlessPerCandela;
	}
}

// Appends to the scene's lists without emptying them first, so a second call on the same object
// would add on top of the first. A null World adds nothing from actors, but the sky and distant
// light are still finished.
void FRenderScene::Gather(UWorld* World, const FVector& ViewLocation, const AActor* ViewActor)
{
	const USkyAtmosphereComponent* Atmosphere = nullptr;
	USkyLightComponent* SkyLight = nullptr;
	const UExponentialHeightFogComponent* FogComponent = nullptr;
	if (World)
	{
		for (AActor* Actor : World->GetAllActors())
		{
			if (!Actor || Actor->IsPendingKillPending())
			{
				continue;
			}
			for (UActorComponent* Component : Actor->GetComponents())
			{
				USceneComponent* Scene = Cast<USceneComponent>(Component);
				if (!Scene || !IsDrawn(*Scene))
				{
					continue;
				}
				if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Scene))
				{
					// Visibility to this particular viewer is asked of primitives alone; lights,
					// fog and sky are taken whoever is looking.
					if (Primitive->IsSeenFrom(ViewActor))
					{
						GatherPrimitive(*Primitive);
					}
				}
				else if (const ULocalLightComponent* Local = Cast<ULocalLightComponent>(Scene))
				{
					if (Local->bAffectsWorld && Local->Intensity > 0.0f)
					{
						Lights.Add(MakeLocalLight(*Local));
					}
				}
				else if (const UDirectionalLightComponent* Directional = Cast<UDirectionalLightComponent>(Scene))
				{
					if (Directional->bAffectsWorld)
					{
						FRenderDirectionalLight Light;
						Light.Direction = Directional->GetComponentTransform().GetRotation().GetForwardVector();
						Light.Illuminance = Directional->GetLightColor() * Directional->Intensity;
						Light.bAtmosphereSunLight = Directional->bAtmosphereSunLight;
						Light.bCastShadows = Directional->CastShadows && Directional->CastDynamicShadows;
						DirectionalLights.Add(Light);
					}
				}
				else if (USkyLightComponent* Sky = Cast<USkyLightComponent>(Scene))
				{
					// The first one met in the walk is kept and later ones are ignored; atmosphere
					// and fog follow the same rule.
					SkyLight = SkyLight ? SkyLight : Sky;
				}
				else if (const USkyAtmosphereComponent* Air = Cast<USkyAtmosphereComponent>(Scene))
				{
					Atmosphere = Atmosphere ? Atmosphere : Air;
				}
				else if (const UExponentialHeightFogComponent* Fogs = Cast<UExponentialHeightFogComponent>(Scene))
				{
					FogComponent = FogComponent ? FogComponent : Fogs;
				}
			}
		}
	}
	if (FogComponent)
	{
		// Either layer alone is enough to turn fog on. Without a fog component this block is
		// skipped and Fog keeps the values it had.
		Fog.bEnabled = FogComponent->FogDensity > 0.0f || FogComponent->SecondFogData.FogDensity > 0.0f;
		Fog.Density = FogComponent->FogDensity * FogScale;
		Fog.HeightFalloff = FogComponent->FogHeightFalloff * FogScale;
		Fog.Height = static_cast<float>(FogComponent->GetComponentLocation().Z);
		Fog.SecondDensity = FogComponent->SecondFogData.FogDensity * FogScale;
		Fog.SecondHeightFalloff = FogComponent->SecondFogData.FogHeightFalloff * FogScale;
		// The second layer's height is an offset from the first: with the component at Z 200 and
		// an offset of -50 it lies at 150.
		Fog.SecondHeight = Fog.Height + FogComponent->SecondFogData.FogHeightOffset;
		Fog.Inscattering = FogComponent->FogInscatteringLuminance;
		Fog.MaxOpacity = FMath::Clamp(FogComponent->FogMaxOpacity, 0.0f, 1.0f);
		Fog.StartDistance = FMath::Max(FogComponent->StartDistance, 0.0f);
		Fog.CutoffDistance = FMath::Max(FogComponent->FogCutoffDistance, 0.0f);
		Fog.DirectionalInscattering = FogComponent->DirectionalInscatteringLuminance;
		Fog.DirectionalInscatteringExponent = FMath::Max(FogComponent->DirectionalInscatteringExponent, 1.0f);
		Fog.DirectionalInscatteringStartDistance = FMath::Max(FogComponent->DirectionalInscatteringStartDistance, 0.0f);
	}
	// Has to wait for the whole walk, since the sun is chosen among all directional lights and the
	// sky light draws on the atmosphere, whichever actor came first.
	FinishSky(Atmosphere, SkyLight);
	DistantIlluminance = FRenderDistantLight::ComputeIlluminance(Lights, ViewLocation);
}

// Materials are matched by pointer, so surfaces sharing one share its index. Null is a key like
// any other, giving the slots without a material a single default entry. Indices already handed
// out stay good because entries are appended.
int32 FRenderScene::AddMaterial(const UMaterialInterface* Material)
{
	if (const int32* Found = MaterialIndices.Find(Material))
	{
		return *Found;
	}
	const int32 Index = Materials.Add(FRenderMaterial::Resolve(Material));
	MaterialIndices.Add(Material, Index);
	return Index;
}

// Instanced meshes come through the static mesh branch and are told apart there. A primitive of
// any other kind adds nothing.
void FRenderScene::GatherPrimitive(UPrimitiveComponent& Primitive)
{
	if (UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(&Primitive))
	{
		GatherStaticMeshBoxes(*Mesh);
	}
	else if (UProceduralMeshComponent* Procedural = Cast<UProceduralMeshComponent>(&Primitive))
	{
		GatherProceduralMesh(*Procedural);
	}
	else if (const USkeletalMeshComponent* Skeletal = Cast<USkeletalMeshComponent>(&Primitive))
	{
		GatherSkeletalMesh(*Skeletal);
	}
}

void FRenderScene::GatherSkeletalMesh(const USkeletalMeshComponent& Mesh)
{
	TArray<FSkeletalMeshBox> Posed;
	MakeSkeletalMeshBoxes(Mesh, Posed);
	const FRenderAffine ComponentToWorld = FRenderAffine::FromTransform(Mesh.GetComponentTransform());
	// Remembers the material index by slot, so pieces that share a slot look their material up
	// once.
	TMap<int32, int32> SlotMaterials;
	for (const FSkeletalMeshBox& Piece : Posed)
	{
		const int32* Found = SlotMaterials.Find(Piece.MaterialSlot);
		const int32 Material = Found ? *Found : SlotMaterials.Add(Piece.MaterialSlot, AddMaterial(Mesh.GetMaterial(Piece.MaterialSlot)));
		// The reference points into Boxes and holds just until the next element is added; the
		// material was resolved beforehand, and nothing below adds a box.
		FRenderBox& Box = Boxes.AddDefaulted_GetRef();
		// The right-hand matrix applies first: unit cube to component, then component to world.
		Box.LocalToWorld = ComponentToWorld * Piece.LocalToComponent;
		Box.WorldBounds = BoundsOfUnitCube(Box.LocalToWorld);
		Box.MaterialIndex = Material;
		Box.bCastShadow = Mesh.CastShadow;
		Box.Reveal = GetReveal(Mesh);
		Box.Distant = FRenderDistantLight::Resolve(Mesh, Materials[Material].Distant);
	}
}

void FRenderScene::GatherStaticMeshBoxes(UStaticMeshComponent& Mesh)
{
	const UStaticMesh* Asset = Mesh.GetStaticMesh();
	if (!Asset)
	{
		return;
	}
	// The stand-in meshes are their simple boxes, each in the material of its slot; a mesh without any is its bounds
	// box.
	struct FLocalBox
	{
		FRenderAffine LocalToMesh;
		int32 MaterialIndex;
	};
	TArray<FLocalBox> LocalBoxes;
	TMap<int32, int32> SlotMaterials;
	auto SlotMaterial = [this, &Mesh, &SlotMaterials](int32 Slot) {
		if (const int32* Found = SlotMaterials.Find(Slot))
		{
			return *Found;
		}
		return SlotMaterials.Add(Slot, AddMaterial(Mesh.GetMaterial(Slot)));
	};
	for (const FStaticMeshCollisionBox& Box : Asset->GetSimpleCollisionBoxes())
	{
		LocalBoxes.Add({FRenderAffine::FromBox(Box.Center, Box.HalfExtent), SlotMaterial(Box.MaterialIndex)});
	}
	// The fallback box takes slot 0, so an asset without simple boxes still shows up.
	if (LocalBoxes.IsEmpty())
	{
		const FBoxSphereBounds Bounds = Asset->GetBounds();
		LocalBoxes.Add({FRenderAffine::FromBox(Bounds.Origin, Bounds.BoxExtent), SlotMaterial(0)});
	}
	const FRenderAffine ComponentToWorld = FRenderAffine::FromTransform(Mesh.GetComponentTransform());
	const bool bCastShadow = Mesh.CastShadow;
	const float Reveal = GetReveal(Mesh);
	// Runs once per placement of the mesh: an asset of 3 boxes with 10 instances calls it 10 times
	// and yields 30 boxes.
	auto AddBoxes = [this, &Mesh, &LocalBoxes, bCastShadow, Reveal](const FRenderAffine& MeshToWorld) {
		for (const FLocalBox& Local : LocalBoxes)
		{
			FRenderBox& Box = Boxes.AddDefaulted_GetRef();
			Box.LocalToWorld = MeshToWorld * Local.LocalToMesh;
			Box.WorldBounds = BoundsOfUnitCube(Box.LocalToWorld);
			Box.MaterialIndex = Local.MaterialIndex;
			Box.bCastShadow = bCastShadow;
			Box.Reveal = Reveal;
			Box.Distant = FRenderDistantLight::Resolve(Mesh, Materials[Local.MaterialIndex].Distant);
		}
	};
	if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(&Mesh))
	{
		for (int32 Index = 0; Index < Instanced->GetInstanceCount(); ++Index)
		{
			FTransform Relative;
			// The false asks for the transform relative to the component, which is why the
			// component's own matrix is multiplied in below; a world transform would apply it
			// twice.
			Instanced->GetInstanceTransform(Index, Relative, false);
			AddBoxes(ComponentToWorld * FRenderAffine::FromTransform(Relative));
		}
		// The component itself is not drawn in addition to its instances, so one with no instances
		// draws nothing.
		return;
	}
	AddBoxes(ComponentToWorld);
}

void FRenderScene::GatherProceduralMesh(UProceduralMeshComponent& Mesh)
{
	const FRenderAffine ComponentToWorld = FRenderAffine::FromTransform(Mesh.GetComponentTransform());
	for (int32 Index = 0; Index < Mesh.GetNumSections(); ++Index)
	{
		const FProcMeshSection* Section = Mesh.GetProcMeshSection(Index);
		// An invalid local box has no centre or size to build the world bounds from, so such a
		// section is skipped along with hidden and empty ones.
		if (!Section || !Section->bSectionVisible || Section->Triangles.IsEmpty() || !Section->SectionLocalBox.IsValid)
		{
			continue;
		}
		FRenderMeshSection& Drawn = MeshSections.AddDefaulted_GetRef();
		// No triangles are copied here: the component and the section index lead back to them, so
		// the entry is good only while both still stand.
		Drawn.Component = &Mesh;
		Drawn.SectionIndex = Index;
		Drawn.LocalToWorld = ComponentToWorld;
		const FBox& Local = Section->SectionLocalBox;
		Drawn.WorldBounds = BoundsOfUnitCube(ComponentToWorld * FRenderAffine::FromBox(Local.GetCenter(), Local.GetExtent()));
		// The section's index doubles as its material slot.
		Drawn.MaterialIndex = AddMaterial(Mesh.GetMaterial(Index));
		Drawn.bCastShadow = Mesh.CastShadow;
		Drawn.Reveal = GetReveal(Mesh);
		Drawn.Distant = FRenderDistantLight::Resolve(Mesh, Materials[Drawn.MaterialIndex].Distant);
	}
}

float FRenderScene::GetReveal(const UPrimitiveComponent& Primitive)
{
	const TArray<float>& Data = Primitive.GetCustomPrimitiveData();
	// Finiteness is checked before the clamp, because comparisons with NaN are false and could let
	// it through. A missing or non-finite value means fully revealed.
	if (!Data.IsValidIndex(RevealDataSlot) || !FMath::IsFinite(Data[RevealDataSlot]))
	{
		return 1.0f;
	}
	return FMath::Clamp(Data[RevealDataSlot], 0.0f, 1.0f);
}

void FRenderScene::FinishSky(const USkyAtmosphereComponent* Atmosphere, const USkyLightComponent* SkyLight)
{
	const FRenderDirectionalLight* Sun = nullptr;
	for (const FRenderDirectionalLight& Light : DirectionalLights)
	{
		// The first light stands in until one flagged as the atmosphere's sun replaces it; later
		// flagged ones do not. With A unflagged, then B and C flagged, B wins.
		if (!Sun || (Light.bAtmosphereSunLight && !Sun->bAtmosphereSunLight))
		{
			Sun = &Light;
		}
	}
	if (Atmosphere)
	{
		Sky.bAtmosphere = true;
		// With no directional light the illuminance is black, and the sky's luminances come out
		// black with it.
		const FLinearColor SunIlluminance = Sun ? Sun->Illuminance : FLinearColor::Black;
		// Rayleigh scattering colours the sky; its scale (0.0331 on Earth) says how strongly.
		const float Strength = Atmosphere->RayleighScatteringScale / 0.0331f;
		FLinearColor Rayleigh = Atmosphere->RayleighScattering * Strength;
		Sky.ZenithLuminance = Rayleigh * SunIlluminance * SkyZenithShare;
		const FLinearColor Pale = FLinearColor(1.0f, 1.0f, 1.0f) * (0.5f * (SunIlluminance.R + SunIlluminance.G + SunIlluminance.B) / 3.0f);
		// The horizon mixes half the scattered colour with a grey of half the sun's mean
		// illuminance. For a white sun of 10 and a Rayleigh channel of 0.5, the zenith is 0.5 * 10
		// * 0.08 = 0.4 and the horizon (2.5 + 5) * 0.2 = 1.5.
		Sky.HorizonLuminance = (Rayleigh * SunIlluminance * 0.5f + Pale) * SkyHorizonShare;
		if (Sun)
		{
			// The light's direction is the way its rays travel, so it is negated to point towards
			// the sun.
			Sky.SunDirection = -Sun->Direction;
			Sky.SunLuminance = Sun->Illuminance * SunDiscLuminancePerLux;
		}
	}
	if (SkyLight && SkyLight->bAffectsWorld)
	{
		const FLinearColor Light = SkyLight->GetLightColor() * SkyLight->Intensity;
		// Reads the luminances set above, so the atmosphere must be done first; the mean of zenith
		// and horizon stands for the sky as a whole.
		const FLinearColor Source = Sky.bAtmosphere ? (Sky.ZenithLuminance + Sky.HorizonLuminance) * 0.5f
													: FLinearColor(PlainSkyLuminance, PlainSkyLuminance, PlainSkyLuminance);
		Sky.AmbientUpper = Light * Source;
		// With the flag set, the lower half takes its own colour times the intensity, untouched by
		// the sky's luminance; otherwise it matches the upper half.
		Sky.AmbientLower = SkyLight->bLowerHemisphereIsBlack ? SkyLight->LowerHemisphereColor * SkyLight->Intensity : Sky.AmbientUpper;
		Sky.AmbientUpper.A = Sky.AmbientLower.A = 1.0f;
	}
}
