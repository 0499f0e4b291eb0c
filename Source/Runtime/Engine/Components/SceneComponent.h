#pragma once

#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/EnumAsByte.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/Components/AttachmentRules.h"

#include "SceneComponent.generated.h"

struct FHitResult;

// Options of a component move.
enum EMoveComponentFlags : uint8
{
	MOVECOMP_NoFlags = 0,
	MOVECOMP_IgnoreBases = 1 << 0,
	MOVECOMP_SkipPhysicsMove = 1 << 1,
	MOVECOMP_NeverIgnoreBlockingOverlaps = 1 << 2,
	MOVECOMP_DisableBlockingOverlapDispatch = 1 << 3,
};

// In which space a socket transform is asked for.
enum ERelativeTransformSpace : uint8
{
	RTS_World,
	RTS_Actor,
	RTS_Component,
	RTS_ParentBoneSpace,
};

// A component with a place in the world: a transform relative to its attach parent (or to the world for the parts
// flagged absolute), attach children, mobility and visibility.
//
// The world transform is kept up to date: every change of the relative transform, of the parent or of the parent's
// transform updates it and those of all attached children (OnUpdateTransform runs for each). Moves that may sweep go
// through MoveComponent (MoveComponentImpl), so that collision can stop them; until collision exists a sweep moves
// like a plain set.
UCLASS(BlueprintType, Blueprintable)
class USceneComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit USceneComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// ---- Relative transform ----
	const FVector& GetRelativeLocation() const { return RelativeLocation; }
	const FRotator& GetRelativeRotation() const { return RelativeRotation; }
	const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
	FTransform GetRelativeTransform() const { return FTransform(RelativeRotation, RelativeLocation, RelativeScale3D); }
	// Without moving the component: for set-up before registration and for the engine's own bookkeeping.
	void SetRelativeLocation_Direct(const FVector& NewRelativeLocation) { RelativeLocation = NewRelativeLocation; }
	void SetRelativeRotation_Direct(const FRotator& NewRelativeRotation) { RelativeRotation = NewRelativeRotation; }
	void SetRelativeScale3D_Direct(const FVector& NewRelativeScale3D) { RelativeScale3D = NewRelativeScale3D; }

	void SetRelativeLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetRelativeRotation(const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetRelativeRotation(const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeScale3D(const FVector& NewScale3D);
	void SetRelativeTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddRelativeLocation(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddRelativeRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void ResetRelativeTransform();

	// ---- World transform ----
	const FTransform& GetComponentTransform() const { return ComponentToWorld; }
	const FTransform& GetComponentToWorld() const { return ComponentToWorld; }
	FVector GetComponentLocation() const { return ComponentToWorld.GetLocation(); }
	FRotator GetComponentRotation() const { return ComponentToWorld.Rotator(); }
	FQuat GetComponentQuat() const { return ComponentToWorld.GetRotation(); }
	FVector GetComponentScale() const { return ComponentToWorld.GetScale3D(); }
	FVector GetForwardVector() const { return ComponentToWorld.GetRotation().GetForwardVector(); }
	FVector GetRightVector() const { return ComponentToWorld.GetRotation().GetRightVector(); }
	FVector GetUpVector() const { return ComponentToWorld.GetRotation().GetUpVector(); }
	virtual FVector GetComponentVelocity() const { return ComponentVelocity; }
	FVector ComponentVelocity = FVector::ZeroVector;

	void SetWorldLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldRotation(const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldRotation(const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldScale3D(const FVector& NewScale);
	void SetWorldTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddWorldOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddWorldRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddWorldRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddLocalOffset(const FVector& DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddLocalRotation(const FRotator& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void AddLocalRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);

	// Moves by Delta and turns to NewRotation (world space); false when the move was refused (a static component
	// in play). The one place every move passes, so collision can sweep it.
	bool MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
		EMoveComponentFlags MoveFlags = MOVECOMP_NoFlags, ETeleportType Teleport = ETeleportType::None);
	bool MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
		EMoveComponentFlags MoveFlags = MOVECOMP_NoFlags, ETeleportType Teleport = ETeleportType::None);

	// Recomputes the world transform from the relative one and the parent, and those of the attach children.
	void UpdateComponentToWorld(ETeleportType Teleport = ETeleportType::None);
	// What the world transform would be for a relative transform under the current parent.
	FTransform CalcNewComponentToWorld(const FTransform& NewRelativeTransform) const;

	// ---- Absolute parts ----
	// An absolute part is taken as a world value: the parent does not move, turn or scale it.
	void SetAbsolute(bool bNewAbsoluteLocation = false, bool bNewAbsoluteRotation = false, bool bNewAbsoluteScale = false);
	bool IsUsingAbsoluteLocation() const { return bAbsoluteLocation; }
	bool IsUsingAbsoluteRotation() const { return bAbsoluteRotation; }
	bool IsUsingAbsoluteScale() const { return bAbsoluteScale; }
	void SetUsingAbsoluteLocation(bool bInAbsoluteLocation);
	void SetUsingAbsoluteRotation(bool bInAbsoluteRotation);
	void SetUsingAbsoluteScale(bool bInAbsoluteScale);

	// ---- Attachment ----
	// Sets the parent before registration (in a constructor); the transform follows when the component registers.
	void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
	// False (and nothing changes) for a null parent, this component, one of its own descendants, or a parent in
	// another world.
	bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	void DetachFromComponent(const FDetachmentTransformRules& DetachmentRules);
	USceneComponent* GetAttachParent() const { return AttachParent; }
	FName GetAttachSocketName() const { return AttachSocketName; }
	// In attach order.
	const TArray<TObjectPtr<USceneComponent>>& GetAttachChildren() const;
	int32 GetNumChildrenComponents() const { return GetAttachChildren().Num(); }
	USceneComponent* GetChildComponent(int32 ChildIndex) const;
	void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const;
	void GetParentComponents(TArray<USceneComponent*>& Parents) const;
	bool IsAttachedTo(const USceneComponent* TestComp) const;
	AActor* GetAttachmentRootActor() const;

	// ---- Sockets ----
	// A plain scene component has no sockets: every name gives its own transform. Meshes override these.
	virtual FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const;
	FVector GetSocketLocation(FName InSocketName) const { return GetSocketTransform(InSocketName).GetLocation(); }
	FRotator GetSocketRotation(FName InSocketName) const { return GetSocketTransform(InSocketName).Rotator(); }
	FQuat GetSocketQuaternion(FName InSocketName) const { return GetSocketTransform(InSocketName).GetRotation(); }
	virtual bool DoesSocketExist(FName InSocketName) const { return false; }
	virtual bool HasAnySockets() const { return false; }

	// ---- Mobility ----
	// Raising a component's mobility raises that of its children with it (a movable parent cannot carry static
	// children).
	void SetMobility(EComponentMobility::Type NewMobility);
	EComponentMobility::Type GetMobility() const { return Mobility; }
	bool IsMovable() const { return Mobility == EComponentMobility::Movable; }

	UPROPERTY(EditAnywhere)
	TEnumAsByte<EComponentMobility::Type> Mobility = EComponentMobility::Movable;

	// ---- Visibility ----
	// Visible means drawn when in a game: the visibility flag set and not hidden in game.
	bool IsVisible() const { return bVisible && !bHiddenInGame; }
	bool GetVisibleFlag() const { return bVisible; }
	void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
	void ToggleVisibility(bool bPropagateToChildren = false) { SetVisibility(!bVisible, bPropagateToChildren); }
	void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
	bool IsHiddenInGame() const { return bHiddenInGame; }
	// Visible and its owner (if any) not hidden.
	bool ShouldRender() const;

	// Registration attaches the component to its parent and brings its transform up to date.
	void OnRegister() override;
	void DestroyComponent(bool bPromoteChildren = false) override;

protected:
	// The move itself. A subclass with collision overrides it to sweep; this one moves without looking.
	virtual bool MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
		EMoveComponentFlags MoveFlags, ETeleportType Teleport);
	// Called whenever the world transform changed.
	virtual void OnUpdateTransform(ETeleportType Teleport) {}
	virtual void OnVisibilityChanged() {}
	virtual void OnHiddenInGameChanged() {}
	virtual void OnAttachmentChanged() {}
	// Refuses (with a warning) to move a static component of a world that has begun play.
	bool CheckStaticMobilityAndWarn(const TCHAR* ActionText) const;

	// Moves to a world location and rotation through MoveComponent.
	void MoveToWorld(const FVector& NewWorldLocation, const FQuat& NewWorldRotation, bool bSweep, FHitResult* OutSweepHitResult,
		ETeleportType Teleport);
	// The relative values that give this world transform under the current parent.
	FVector WorldToRelativeLocation(const FVector& WorldLocation) const;
	FQuat WorldToRelativeRotation(const FQuat& WorldRotation) const;
	FVector WorldToRelativeScale(const FVector& WorldScale) const;
	FTransform GetParentSocketTransform() const;

private:
	// The parent's child list, each in constant time.
	bool IsListedUnder(const USceneComponent& Parent) const;
	void ListUnder(USceneComponent& Parent);
	void UnlistFrom(USceneComponent& Parent);
	// Squeezes out the nulls left by children that left, keeping the order.
	void CompactAttachChildren();

	UPROPERTY(EditAnywhere)
	FVector RelativeLocation = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator RelativeRotation = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	FVector RelativeScale3D = FVector::OneVector;

	UPROPERTY(EditAnywhere)
	bool bAbsoluteLocation = false;
	UPROPERTY(EditAnywhere)
	bool bAbsoluteRotation = false;
	UPROPERTY(EditAnywhere)
	bool bAbsoluteScale = false;
	UPROPERTY(EditAnywhere)
	bool bVisible = true;
	UPROPERTY(EditAnywhere)
	bool bHiddenInGame = false;

	UPROPERTY()
	TObjectPtr<USceneComponent> AttachParent;
	UPROPERTY()
	FName AttachSocketName;
	// In attach order. A child that leaves leaves a null behind, squeezed out when they are many or the list is
	// read, so that attaching and detaching cost the same however many siblings there are.
	UPROPERTY(Transient)
	TArray<TObjectPtr<USceneComponent>> AttachChildren;
	int32 NumAttachHoles = 0;
	// This component's place in its parent's AttachChildren.
	int32 AttachChildIndex = INDEX_NONE;

	FTransform ComponentToWorld;
};
