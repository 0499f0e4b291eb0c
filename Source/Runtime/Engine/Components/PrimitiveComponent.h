#pragma once

#include "Core/Math/BoxSphereBounds.h"
#include "Core/Math/Vector2D.h"
#include "Core/Math/Vector4.h"
#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Components/BodyInstance.h"
#include "Engine/Components/FirstPersonPrimitiveType.h"
#include "Engine/Components/SceneComponent.h"
#include "PhysicsCore/CollisionBody.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/HitResult.h"

#include "PrimitiveComponent.generated.h"

class UPhysicalMaterial;
class UMaterialInterface;
class UMaterialInstanceDynamic;
class UWorld;
class UPrimitiveComponent;

// Whether a character may step up onto a primitive.
enum ECanBeCharacterBase : uint8
{
	ECB_No,
	ECB_Yes,
	// The owning actor decides; a primitive's own answer is yes.
	ECB_Owner,
};
DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(FComponentBeginOverlapSignature, UPrimitiveComponent*, OverlappedComponent, AActor*,
	OtherActor, UPrimitiveComponent*, OtherComp, int32, OtherBodyIndex, bool, bFromSweep, const FHitResult&, SweepResult);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(FComponentEndOverlapSignature, UPrimitiveComponent*, OverlappedComponent, AActor*,
	OtherActor, UPrimitiveComponent*, OtherComp, int32, OtherBodyIndex);

// One piece of a primitive's collision: a shape placed relative to the component (before its world transform).
struct FPrimitiveCollisionPart
{
	FCollisionGeometry Geometry;
	FTransform LocalTransform;
};

// Another component this one overlaps, as overlap events track it.
struct FOverlapInfo
{
	TWeakObjectPtr<UPrimitiveComponent> Component;
	int32 BodyIndex = INDEX_NONE;

	bool operator==(const FOverlapInfo& Other) const { return Component == Other.Component && BodyIndex == Other.BodyIndex; }
};

// A scene component that has a shape: it can be drawn, and (once collision exists) collide. Its bounds follow its
// world transform.
UCLASS(Abstract)
class UPrimitiveComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit UPrimitiveComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Not drawn for the owner's own view / drawn only for it (first-person parts).
	UPROPERTY(EditAnywhere)
	bool bOwnerNoSee = false;
	UPROPERTY(EditAnywhere)
	bool bOnlyOwnerSee = false;
	UPROPERTY(EditAnywhere)
	bool CastShadow = true;
	UPROPERTY(EditAnywhere)
	bool bCastDynamicShadow = true;
	// Whether the component takes part in the renderer's dynamic global illumination and distance-field lighting.
	UPROPERTY(EditAnywhere)
	bool bAffectDynamicIndirectLighting = true;
	UPROPERTY(EditAnywhere)
	bool bAffectDistanceFieldLighting = true;
	// Whether its emissive surfaces count as light sources of the dynamic global illumination.
	UPROPERTY(EditAnywhere)
	bool bEmissiveLightSource = false;

	void SetOwnerNoSee(bool bNewOwnerNoSee) { bOwnerNoSee = bNewOwnerNoSee; }
	void SetOnlyOwnerSee(bool bNewOnlyOwnerSee) { bOnlyOwnerSee = bNewOnlyOwnerSee; }
	// Whether a view from ViewActor (a player's view target; null for a view of nobody) shows this component as the
	// two switches above ask: its owner is the viewer when the owner is ViewActor or owned by it, directly or not.
	bool IsSeenFrom(const AActor* ViewActor) const;
	void SetCastShadow(bool bNewCastShadow) { CastShadow = bNewCastShadow; }
	// Translucent primitives with a higher priority draw over those with a lower one.
	UPROPERTY(EditAnywhere)
	int32 TranslucencySortPriority = 0;
	UPROPERTY(EditAnywhere)
	bool bReceivesDecals = true;
	void SetTranslucentSortPriority(int32 NewPriority) { TranslucencySortPriority = NewPriority; }
	void SetReceivesDecals(bool bNewReceivesDecals) { bReceivesDecals = bNewReceivesDecals; }
	UPROPERTY(EditAnywhere)
	EFirstPersonPrimitiveType FirstPersonPrimitiveType = EFirstPersonPrimitiveType::None;
	void SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType NewType) { FirstPersonPrimitiveType = NewType; }

	// World-space bounds, kept up to date with the transform.
	FBoxSphereBounds Bounds;
	// The bounds of the shape under a transform; a point at its location for a shape without extent.
	virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;
	void UpdateBounds() { Bounds = CalcBounds(GetComponentTransform()); }

	// ---- Collision ----
	// Settings apply at once to the component's bodies in the world's collision scene.
	FBodyInstance BodyInstance;
	void SetCollisionEnabled(ECollisionEnabled::Type NewType);
	// No collision while the owning actor has its collision turned off, else the component's own setting.
	ECollisionEnabled::Type GetCollisionEnabled() const;
	// The owner turned its collision on or off.
	void OnActorEnableCollisionChanged() { ApplyCollisionSettings(); }
	// Actors a sweeping move of this component passes through (a projectile leaving the one who fired it).
	void IgnoreActorWhenMoving(AActor* Actor, bool bShouldIgnore);
	const TArray<TWeakObjectPtr<AActor>>& GetMoveIgnoreActors() const { return MoveIgnoreActors; }
	void ClearMoveIgnoreActors() { MoveIgnoreActors.Reset(); }
	ECanBeCharacterBase CanCharacterStepUpOn = ECB_Yes;
	// Navigation treats the space under this primitive as filled, so nothing walkable is made beneath it.
	UPROPERTY(EditAnywhere)
	bool bFillCollisionUnderneathForNavmesh = false;
	// ---- Physics ----
	void SetSimulatePhysics(bool bSimulate) { BodyInstance.bSimulatePhysics = bSimulate; }
	bool IsSimulatingPhysics() const { return BodyInstance.bSimulatePhysics; }
	// Changes a simulated body's velocity by Impulse / mass (kg cm/s); ignored for a body that is not simulated.
	void AddImpulseAtLocation(const FVector& Impulse, const FVector& Location);
	FVector GetPhysicsLinearVelocity() const { return BodyInstance.LinearVelocity; }
	void SetPhysicsLinearVelocity(const FVector& NewVelocity) { BodyInstance.LinearVelocity = NewVelocity; }
	bool IsCollisionEnabled() const { return GetCollisionEnabled() != ECollisionEnabled::NoCollision; }
	bool IsQueryCollisionEnabled() const { return CollisionEnabledHasQuery(GetCollisionEnabled()); }
	void SetCollisionObjectType(ECollisionChannel Channel);
	ECollisionChannel GetCollisionObjectType() const { return BodyInstance.Settings.ObjectType; }
	void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse);
	void SetCollisionResponseToAllChannels(ECollisionResponse NewResponse);
	void SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses);
	ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const
	{
		return BodyInstance.Settings.Responses.GetResponse(Channel);
	}
	const FCollisionResponseContainer& GetCollisionResponseToChannels() const { return BodyInstance.Settings.Responses; }
	// An unknown profile name is refused with a warning and changes nothing.
	void SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps = true);
	FName GetCollisionProfileName() const { return BodyInstance.ProfileName; }
	void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents);
	bool GetGenerateOverlapEvents() const { return BodyInstance.Settings.bGenerateOverlapEvents; }
	void SetPhysMaterialOverride(UPhysicalMaterial* NewPhysMaterial);
	UPhysicalMaterial* GetPhysMaterialOverride() const { return PhysMaterialOverride; }

	// The shapes this primitive collides with, in component space; none for a primitive without collision geometry.
	virtual void GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const {}
	// Rebuilds the bodies after the shape changed (size, mesh, instances, sections).
	void RecreatePhysicsState();
	const TArray<FCollisionBodyHandle>& GetCollisionBodies() const { return CollisionBodies; }
	// Whether the component has bodies in its world's collision scene (registered, with collision and a shape).
	bool IsPhysicsStateCreated() const { return !CollisionBodies.IsEmpty() && CollisionWorld.IsValid(); }
	// The component's body: null while it has none.
	FBodyInstance* GetBodyInstance() { return IsPhysicsStateCreated() ? &BodyInstance : nullptr; }
	const FBodyInstance* GetBodyInstance() const { return IsPhysicsStateCreated() ? &BodyInstance : nullptr; }
	// The query shape of the first part under the world transform (its bounds box for triangles or instances).
	FCollisionShape GetCollisionShape(float Inflation = 0.0f) const;

	// This component alone, whatever its responses, while its collision includes queries.
	bool LineTraceComponent(FHitResult& OutHit, const FVector TraceStart, const FVector TraceEnd, const FCollisionQueryParams& Params);

	// ---- Overlaps ----
	UPROPERTY(BlueprintAssignable)
	FComponentBeginOverlapSignature OnComponentBeginOverlap;
	UPROPERTY(BlueprintAssignable)
	FComponentEndOverlapSignature OnComponentEndOverlap;
	// Compares what the component overlaps now with what it did, sending begin and end events for the difference.
	void UpdateOverlaps();
	const TArray<FOverlapInfo>& GetOverlapInfos() const { return OverlappingComponents; }
	bool IsOverlappingComponent(const UPrimitiveComponent* OtherComp) const;
	bool IsOverlappingActor(const AActor* Other) const;
	void GetOverlappingComponents(TArray<UPrimitiveComponent*>& OutOverlappingComponents) const;
	void GetOverlappingActors(TArray<AActor*>& OutOverlappingActors) const;

	// ---- Custom primitive data (read by the renderer) ----
	void SetCustomPrimitiveDataFloat(int32 DataIndex, float Value);
	void SetCustomPrimitiveDataVector2(int32 DataIndex, const FVector2D& Value);
	void SetCustomPrimitiveDataVector3(int32 DataIndex, const FVector& Value);
	void SetCustomPrimitiveDataVector4(int32 DataIndex, const FVector4& Value);
	const TArray<float>& GetCustomPrimitiveData() const { return CustomPrimitiveData; }

	// ---- Materials (one per element of the shape) ----
	virtual int32 GetNumMaterials() const { return 0; }
	// Null for an element without a material.
	virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const { return nullptr; }
	virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) {}
	// The element's dynamic instance: SourceMaterial (or the element's material) when it already is one, else a new
	// instance of it put on the element. Null with a warning when the element has no material.
	UMaterialInstanceDynamic* CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial = nullptr,
		FName OptionalName = NAME_None);
	UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamic(int32 ElementIndex) { return CreateDynamicMaterialInstance(ElementIndex); }

protected:
	void OnUpdateTransform(ETeleportType Teleport) override;
	void OnRegister() override;
	void OnUnregister() override;
	bool MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
		EMoveComponentFlags MoveFlags, ETeleportType Teleport) override;

private:
	friend class FPrimitiveCollisionBatch;
	friend struct FBodyInstance;

	void CreateCollisionBodies();
	// The bodies' descriptions appended, and their places relative to the component; false (nothing appended) for
	// a component without collision parts. The component is then known to the collision owners of World.
	bool PrepareCollisionBodies(UWorld& World, TArray<FCollisionBodyDesc>& OutDescs, TArray<FTransform>& OutOffsets);
	// Keeps the bodies the scene made from those descriptions (one handle per offset; invalid ones are dropped).
	void AdoptCollisionBodies(const FCollisionBodyHandle* Handles, const TArray<FTransform>& Offsets);
	// Bodies handed to an open batch are let in first, so a query on this component finds them.
	void FlushDeferredCollision() const;
	void DestroyCollisionBodies();
	void SyncCollisionTransforms();
	void ApplyCollisionSettings();
	void BeginComponentOverlap(const FOverlapInfo& OtherOverlap, bool bDoNotifies);
	void EndComponentOverlap(const FOverlapInfo& OtherOverlap, bool bDoNotifies);
	void ClearOverlaps();
	// The query shape and where it stands in the world (see GetCollisionShape); a bounds box does not turn with the
	// component.
	FCollisionShape GetPlacedCollisionShape(FTransform& OutPlacement, bool& bOutTurnsWithComponent, float Inflation = 0.0f) const;

	UPROPERTY(Transient)
	TObjectPtr<UPhysicalMaterial> PhysMaterialOverride;
	TArray<FCollisionBodyHandle> CollisionBodies;
	// Each body's place relative to the component, in the order of CollisionBodies.
	TArray<FTransform> CollisionPartOffsets;
	// The world whose collision scene holds the bodies.
	TWeakObjectPtr<UWorld> CollisionWorld;
	TArray<FOverlapInfo> OverlappingComponents;
	TArray<TWeakObjectPtr<AActor>> MoveIgnoreActors;
	TArray<float> CustomPrimitiveData;
	bool bUpdatingOverlaps = false;
	// The bodies wait in an open collision batch.
	bool bCollisionDeferred = false;
	// Hits and overlaps can name this component: it is listed among the world's colliding components.
	bool bInCollisionRegistry = false;
};
