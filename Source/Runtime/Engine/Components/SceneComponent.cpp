/*
 * Keeps components in an attachment tree and derives each world transform from the relative
 * location, rotation and scale and the parent's socket. World setters turn their target into a
 * world-space move or a relative scale; either way the relative values change first, then
 * UpdateComponentToWorld recomputes this component and its children. Attachment is held at both
 * ends: the child knows its parent and its slot, and the parent lists its children. That list may
 * contain null holes between compactions, so code that walks it directly has to skip them.
 */
#include "Engine/Components/SceneComponent.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

USceneComponent::USceneComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

// ---- World transform bookkeeping ----

FTransform USceneComponent::GetParentSocketTransform() const
{
	// Identity for a component without a parent, so its relative values are its world values.
	return AttachParent ? AttachParent->GetSocketTransform(AttachSocketName) : FTransform::Identity;
}

// Under an unscaled parent at (100, 0, 0) with a yaw of 90, a relative location of (10, 0, 0)
// gives the world location (100, 10, 0). With bAbsoluteLocation it stays (10, 0, 0), because an
// absolute part skips the parent.
FTransform USceneComponent::CalcNewComponentToWorld(const FTransform& NewRelativeTransform) const
{
	if (!AttachParent)
	{
		return NewRelativeTransform;
	}
	const FTransform ParentToWorld = GetParentSocketTransform();
	// The relative transform stands on the left because it is applied first, then the parent's.
	FTransform NewComponentToWorld = NewRelativeTransform * ParentToWorld;
	if (bAbsoluteLocation)
	{
		NewComponentToWorld.SetTranslation(NewRelativeTransform.GetTranslation());
	}
	if (bAbsoluteRotation)
	{
		NewComponentToWorld.SetRotation(NewRelativeTransform.GetRotation());
	}
	if (bAbsoluteScale)
	{
		NewComponentToWorld.SetScale3D(NewRelativeTransform.GetScale3D());
	}
	return NewComponentToWorld;
}

// Has to run after a change to the relative values, the absolute flags or the parent, since
// ComponentToWorld is a cached result.
void USceneComponent::UpdateComponentToWorld(ETeleportType Teleport)
{
	// Set before the children are visited, because they read it through GetSocketTransform.
	ComponentToWorld = CalcNewComponentToWorld(GetRelativeTransform());
	OnUpdateTransform(Teleport);
	// A snapshot: an OnUpdateTransform may attach or detach children.
	const TArray<TObjectPtr<USceneComponent>> Children = AttachChildren;
	for (USceneComponent* Child : Children)
	{
		if (Child)
		{
			// A child detached during the callback is still in the snapshot; it computes from
			// whatever parent it has by then.
			Child->UpdateComponentToWorld(Teleport);
		}
	}
}

// This and the two conversions below undo CalcNewComponentToWorld part by part, and must treat the
// absolute flags the same way, or a world setter would not land where it was told.
FVector USceneComponent::WorldToRelativeLocation(const FVector& WorldLocation) const
{
	if (!AttachParent || bAbsoluteLocation)
	{
		return WorldLocation;
	}
	return GetParentSocketTransform().InverseTransformPosition(WorldLocation);
}

FQuat USceneComponent::WorldToRelativeRotation(const FQuat& WorldRotation) const
{
	if (!AttachParent || bAbsoluteRotation)
	{
		return WorldRotation;
	}
	// The world rotation is parent times relative, so the parent's inverse goes on the left.
	return GetParentSocketTransform().GetRotation().Inverse() * WorldRotation;
}

FVector USceneComponent::WorldToRelativeScale(const FVector& WorldScale) const
{
	if (!AttachParent || bAbsoluteScale)
	{
		return WorldScale;
	}
	// A world scale of 6 under a parent scale of 2 is stored as 3.
	return WorldScale * FTransform::GetSafeScaleReciprocal(GetParentSocketTransform().GetScale3D());
}

// ---- Moving ----

bool USceneComponent::CheckStaticMobilityAndWarn(const TCHAR* ActionText) const
{
	// An unregistered component may still be placed, even if Static, which leaves room for setup
	// before registration.
	if (Mobility != EComponentMobility::Static || !IsRegistered())
	{
		return false;
	}
	const UWorld* World = GetWorld();
	const AActor* Owner = GetOwner();
	// Refusal starts once both the world and the owning actor have begun play, so a Static part of
	// an actor that has not begun play can still be positioned. True tells the caller to give up
	// its change.
	if (World && World->HasBegunPlay() && (!Owner || Owner->HasActorBegunPlay()))
	{
		UE_LOG(LogTemp, Warning, TEXT("Mobility of %s is Static: it cannot %s during play; make it Movable."), *GetPathName(),
			ActionText);
		return true;
	}
	return false;
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
	EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	return MoveComponentImpl(Delta, NewRotation, bSweep, OutHit, MoveFlags, Teleport);
}

bool USceneComponent::MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit,
	EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	return MoveComponentImpl(Delta, NewRotation.Quaternion(), bSweep, OutHit, MoveFlags, Teleport);
}

// Delta is an offset in world space, while NewRotation is the final world rotation, not a turn to
// add. This implementation applies the whole delta: bSweep, OutHit and MoveFlags have no effect
// here, and false comes back only for a refused Static component.
bool USceneComponent::MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
	EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	if (CheckStaticMobilityAndWarn(TEXT("move")))
	{
		return false;
	}
	const FVector NewWorldLocation = GetComponentLocation() + Delta;
	const FVector NewRelativeLocation = WorldToRelativeLocation(NewWorldLocation);
	const FRotator NewRelativeRotation = WorldToRelativeRotation(NewRotation).Rotator();
	RelativeLocation = NewRelativeLocation;
	// Kept as given when it already turns the same way, so callers read back the angles they set.
	if (!RelativeRotation.Quaternion().Equals(NewRelativeRotation.Quaternion(), 1e-8))
	{
		RelativeRotation = NewRelativeRotation;
	}
	UpdateComponentToWorld(Teleport);
	return true;
}

void USceneComponent::MoveToWorld(const FVector& NewWorldLocation, const FQuat& NewWorldRotation, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	// MoveComponent takes an offset, so the destination is expressed as its distance from the
	// current location.
	MoveComponent(NewWorldLocation - GetComponentLocation(), NewWorldRotation, bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

// ---- Relative setters ----

void USceneComponent::SetRelativeLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocationAndRotation(NewLocation, RelativeRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocationAndRotation(RelativeLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeRotation(const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocationAndRotation(RelativeLocation, NewRotation.Rotator(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocationAndRotation(NewLocation, NewRotation.Rotator(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// An exact match ends the call before the mobility check, so setting the same values on a
	// Static component gives no warning. OutSweepHitResult is not written in that case.
	if (NewLocation == RelativeLocation && NewRotation == RelativeRotation)
	{
		return;
	}
	if (bSweep)
	{
		// A swept move goes through MoveComponent, so that collision can stop it short.
		const FTransform NewWorld = CalcNewComponentToWorld(FTransform(NewRotation, NewLocation, RelativeScale3D));
		// MoveComponent works in world space, so the relative target is first turned into the
		// world transform it would give at the current scale.
		MoveComponent(NewWorld.GetLocation() - GetComponentLocation(), NewWorld.GetRotation(), true, OutSweepHitResult,
			MOVECOMP_NoFlags, Teleport);
		return;
	}
	if (CheckStaticMobilityAndWarn(TEXT("move")))
	{
		return;
	}
	// Without a sweep the values are stored exactly as given, with no round trip through world
	// space.
	RelativeLocation = NewLocation;
	RelativeRotation = NewRotation;
	UpdateComponentToWorld(Teleport);
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale3D)
{
	// The comparison comes first, so an unchanged scale neither warns nor updates the children.
	if (NewScale3D == RelativeScale3D || CheckStaticMobilityAndWarn(TEXT("scale")))
	{
		return;
	}
	RelativeScale3D = NewScale3D;
	UpdateComponentToWorld();
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// Location and rotation are applied before the scale, so a swept move still uses the old
	// scale, and the subtree is updated twice when both calls change something.
	SetRelativeLocationAndRotation(NewTransform.GetTranslation(), NewTransform.Rotator(), bSweep, OutSweepHitResult, Teleport);
	SetRelativeScale3D(NewTransform.GetScale3D());
}

void USceneComponent::AddRelativeLocation(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	SetRelativeLocation(RelativeLocation + DeltaLocation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddRelativeRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// The delta stands on the left, so it is applied after the current rotation, about the
	// parent's axes.
	SetRelativeRotation((DeltaRotation.Quaternion() * RelativeRotation.Quaternion()).Rotator(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::ResetRelativeTransform()
{
	SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	SetRelativeScale3D(FVector::OneVector);
}

// ---- World setters ----

void USceneComponent::SetWorldLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	MoveToWorld(NewLocation, GetComponentQuat(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	MoveToWorld(GetComponentLocation(), NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldRotation(const FQuat& NewRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	MoveToWorld(GetComponentLocation(), NewRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	MoveToWorld(NewLocation, NewRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FQuat& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	MoveToWorld(NewLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
	// Scale has no sweep and goes through the relative setter, which also does the mobility check.
	SetRelativeScale3D(WorldToRelativeScale(NewScale));
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// The scale is set first, so that the move starts from a component that already has its final
	// scale.
	SetWorldScale3D(NewTransform.GetScale3D());
	MoveToWorld(NewTransform.GetTranslation(), NewTransform.GetRotation(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	MoveComponent(DeltaLocation, GetComponentQuat(), bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

void USceneComponent::AddWorldRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	AddWorldRotation(DeltaRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddWorldRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// With the delta on the left the component turns about the world axes; AddLocalRotation puts
	// it on the right, which turns it about its own.
	MoveComponent(FVector::ZeroVector, DeltaRotation * GetComponentQuat(), bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

void USceneComponent::AddLocalOffset(const FVector& DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	// At a yaw of 90, a local offset of (10, 0, 0) becomes a world offset of (0, 10, 0).
	MoveComponent(GetComponentQuat().RotateVector(DeltaLocation), GetComponentQuat(), bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

void USceneComponent::AddLocalRotation(const FRotator& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	AddLocalRotation(DeltaRotation.Quaternion(), bSweep, OutSweepHitResult, Teleport);
}

void USceneComponent::AddLocalRotation(const FQuat& DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	MoveComponent(FVector::ZeroVector, GetComponentQuat() * DeltaRotation, bSweep, OutSweepHitResult, MOVECOMP_NoFlags, Teleport);
}

// ---- Absolute parts ----

void USceneComponent::SetAbsolute(bool bNewAbsoluteLocation, bool bNewAbsoluteRotation, bool bNewAbsoluteScale)
{
	bAbsoluteLocation = bNewAbsoluteLocation;
	bAbsoluteRotation = bNewAbsoluteRotation;
	bAbsoluteScale = bNewAbsoluteScale;
	// The relative numbers stay and only their meaning changes, so the component can jump: a
	// relative X of 10 under an unrotated, unscaled parent at X 100 goes from world X 110 to 10
	// when the location becomes absolute.
	UpdateComponentToWorld();
}

void USceneComponent::SetUsingAbsoluteLocation(bool bInAbsoluteLocation)
{
	SetAbsolute(bInAbsoluteLocation, bAbsoluteRotation, bAbsoluteScale);
}

void USceneComponent::SetUsingAbsoluteRotation(bool bInAbsoluteRotation)
{
	SetAbsolute(bAbsoluteLocation, bInAbsoluteRotation, bAbsoluteScale);
}

void USceneComponent::SetUsingAbsoluteScale(bool bInAbsoluteScale)
{
	SetAbsolute(bAbsoluteLocation, bAbsoluteRotation, bInAbsoluteScale);
}

// ---- Attachment ----

void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
	// A loop in the tree would keep the parent walks and the recursive transform update from ever
	// ending.
	if (InParent == this || (InParent && InParent->IsAttachedTo(this)))
	{
		UE_LOG(LogTemp, Warning, TEXT("SetupAttachment: %s cannot be attached under itself."), *GetName());
		return;
	}
	if (AttachParent)
	{
		UnlistFrom(*AttachParent);
	}
	AttachParent = InParent;
	AttachSocketName = InSocketName;
	if (InParent)
	{
		ListUnder(*InParent);
	}
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
	// Unlike SetupAttachment, a null parent is refused here; DetachFromComponent is the way to
	// leave one.
	if (!Parent || Parent == this || Parent->IsAttachedTo(this))
	{
		UE_LOG(LogTemp, Warning, TEXT("AttachToComponent: %s cannot be attached to %s."), *GetName(), Parent ? *Parent->GetName() : TEXT("None"));
		return false;
	}
	const UWorld* MyWorld = GetWorld();
	const UWorld* ParentWorld = Parent->GetWorld();
	// Worlds are compared only when both are known, so components outside a world can still be
	// joined.
	if (MyWorld && ParentWorld && MyWorld != ParentWorld)
	{
		UE_LOG(LogTemp, Warning, TEXT("AttachToComponent: %s and %s are in different worlds."), *GetName(), *Parent->GetName());
		return false;
	}
	// Already attached there, so the rules are not applied again: snapping a second time leaves an
	// offset made since. The listing is checked too, because AttachParent can be set while the
	// parent's list lacks this component.
	if (Parent == AttachParent && SocketName == AttachSocketName && IsListedUnder(*AttachParent))
	{
		return true;
	}

	// The world transform before the change, for the keep-world rules.
	const FTransform OldWorld = ComponentToWorld;
	// The old parent's slot has to be given up first, because ListUnder overwrites
	// AttachChildIndex, the only record of where that slot is.
	if (AttachParent)
	{
		UnlistFrom(*AttachParent);
	}
	AttachParent = Parent;
	AttachSocketName = SocketName;
	ListUnder(*Parent);

	const FTransform ParentToWorld = Parent->GetSocketTransform(SocketName);
	// Location, rotation and scale each follow their own rule, so a component may snap its
	// location and still keep its world scale.
	switch (AttachmentRules.LocationRule)
	{
	case EAttachmentRule::KeepWorld:
		// A component at world (150, 0, 0) joining an unrotated, unscaled parent at (100, 0, 0)
		// gets the relative location (50, 0, 0). An absolute location takes the world value as it
		// is.
		RelativeLocation = bAbsoluteLocation ? OldWorld.GetLocation() : ParentToWorld.InverseTransformPosition(OldWorld.GetLocation());
		break;
	case EAttachmentRule::SnapToTarget:
		RelativeLocation = FVector::ZeroVector;
		break;
	// The stored value is now read against the new parent, so the component can move in the world.
	case EAttachmentRule::KeepRelative:
		break;
	}
	switch (AttachmentRules.RotationRule)
	{
	case EAttachmentRule::KeepWorld:
		RelativeRotation =
			bAbsoluteRotation ? OldWorld.Rotator() : (ParentToWorld.GetRotation().Inverse() * OldWorld.GetRotation()).Rotator();
		break;
	case EAttachmentRule::SnapToTarget:
		RelativeRotation = FRotator::ZeroRotator;
		break;
	case EAttachmentRule::KeepRelative:
		break;
	}
	switch (AttachmentRules.ScaleRule)
	{
	case EAttachmentRule::KeepWorld:
		// A world scale of 4 under a parent scale of 2 is stored as 2.
		RelativeScale3D = bAbsoluteScale ? OldWorld.GetScale3D()
										 : OldWorld.GetScale3D() * FTransform::GetSafeScaleReciprocal(ParentToWorld.GetScale3D());
		break;
	case EAttachmentRule::SnapToTarget:
		RelativeScale3D = FVector::OneVector;
		break;
	case EAttachmentRule::KeepRelative:
		break;
	}
	// Runs once all three relative parts are settled, so the children and OnAttachmentChanged see
	// the finished placement.
	UpdateComponentToWorld(ETeleportType::TeleportPhysics);
	OnAttachmentChanged();
	return true;
}

void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& DetachmentRules)
{
	if (!AttachParent)
	{
		return;
	}
	const FTransform World = ComponentToWorld;
	// Needs the parent's list, so it comes before AttachParent is cleared.
	UnlistFrom(*AttachParent);
	AttachParent = nullptr;
	AttachSocketName = NAME_None;
	// Without a parent the relative values are world values: keep-world copies the world transform into them.
	if (DetachmentRules.LocationRule == EDetachmentRule::KeepWorld)
	{
		RelativeLocation = World.GetLocation();
	}
	if (DetachmentRules.RotationRule == EDetachmentRule::KeepWorld)
	{
		RelativeRotation = World.Rotator();
	}
	if (DetachmentRules.ScaleRule == EDetachmentRule::KeepWorld)
	{
		RelativeScale3D = World.GetScale3D();
	}
	UpdateComponentToWorld(ETeleportType::TeleportPhysics);
	OnAttachmentChanged();
}

// Checks the slot's content as well as its range, so an outdated AttachChildIndex, or INDEX_NONE,
// counts as not listed.
bool USceneComponent::IsListedUnder(const USceneComponent& Parent) const
{
	return Parent.AttachChildren.IsValidIndex(AttachChildIndex) && Parent.AttachChildren[AttachChildIndex] == this;
}

// Does nothing when already listed, so OnRegister can repeat what SetupAttachment did without a
// duplicate entry.
void USceneComponent::ListUnder(USceneComponent& Parent)
{
	if (!IsListedUnder(Parent))
	{
		AttachChildIndex = Parent.AttachChildren.Add(this);
	}
}

void USceneComponent::UnlistFrom(USceneComponent& Parent)
{
	if (!IsListedUnder(Parent))
	{
		return;
	}
	TArray<TObjectPtr<USceneComponent>>& Siblings = Parent.AttachChildren;
	// The slot is emptied, not removed, because removal would shift the later siblings and make
	// their AttachChildIndex wrong.
	Siblings[AttachChildIndex] = nullptr;
	++Parent.NumAttachHoles;
	AttachChildIndex = INDEX_NONE;
	// Holes at the end go at once; the others when they are half the list, so each departure costs a constant share.
	while (!Siblings.IsEmpty() && !Siblings.Last())
	{
		// With the list A, null, C, the departure of C leaves two holes at the end; both are
		// popped and only A remains.
		Siblings.Pop();
		Parent.NumAttachHoles = FMath::Max(Parent.NumAttachHoles - 1, 0);
	}
	// Both conditions must hold: 17 holes in 33 slots compact the list, while 17 in 34 do not, nor
	// do 10 in 12.
	if (Parent.NumAttachHoles > 16 && Parent.NumAttachHoles * 2 > Siblings.Num())
	{
		Parent.CompactAttachChildren();
	}
}

void USceneComponent::CompactAttachChildren()
{
	if (NumAttachHoles == 0)
	{
		return;
	}
	int32 Kept = 0;
	for (int32 Index = 0; Index < AttachChildren.Num(); ++Index)
	{
		if (USceneComponent* Child = AttachChildren[Index])
		{
			// The child's index must change together with its slot, or IsListedUnder would no
			// longer find it: in A, null, C the index of C goes from 2 to 1.
			Child->AttachChildIndex = Kept;
			// Kept never runs ahead of Index, so no entry is overwritten before it has been read,
			// and the order is preserved.
			AttachChildren[Kept++] = Child;
		}
	}
	AttachChildren.SetNum(Kept);
	NumAttachHoles = 0;
}

const TArray<TObjectPtr<USceneComponent>>& USceneComponent::GetAttachChildren() const
{
	// Reading the list squeezes it; what it holds and its order stay as they were.
	const_cast<USceneComponent*>(this)->CompactAttachChildren();
	// This is the live list, not a copy: a caller that attaches or detaches children while walking
	// it needs its own copy.
	return AttachChildren;
}

USceneComponent* USceneComponent::GetChildComponent(int32 ChildIndex) const
{
	// Goes through GetAttachChildren, so ChildIndex counts real children and never meets a hole.
	const TArray<TObjectPtr<USceneComponent>>& Children = GetAttachChildren();
	return Children.IsValidIndex(ChildIndex) ? Children[ChildIndex].Get() : nullptr;
}

void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const
{
	Children.Reset();
	for (USceneComponent* Child : AttachChildren)
	{
		if (Child)
		{
			Children.Add(Child);
		}
	}
	if (!bIncludeAllDescendants)
	{
		return;
	}
	// Breadth first: the direct children come first, as callers of the engine's version expect.
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		// Children grows while it is walked, which is how deeper levels get their turn. The outer
		// loop goes by index because Add may move the array's storage.
		for (USceneComponent* Grandchild : Children[Index]->AttachChildren)
		{
			if (Grandchild)
			{
				Children.Add(Grandchild);
			}
		}
	}
}

// Nearest parent first and the root last; empty for a component without a parent.
void USceneComponent::GetParentComponents(TArray<USceneComponent*>& Parents) const
{
	Parents.Reset();
	for (USceneComponent* Parent = AttachParent; Parent; Parent = Parent->AttachParent)
	{
		Parents.Add(Parent);
	}
}

// Looks at the ancestors only, so a component is not attached to itself; the attach methods test
// that case separately.
bool USceneComponent::IsAttachedTo(const USceneComponent* TestComp) const
{
	if (!TestComp)
	{
		return false;
	}
	for (const USceneComponent* Parent = AttachParent; Parent; Parent = Parent->AttachParent)
	{
		if (Parent == TestComp)
		{
			return true;
		}
	}
	return false;
}

// The owner of the topmost component, which is this component's own owner when it has no parent.
AActor* USceneComponent::GetAttachmentRootActor() const
{
	const USceneComponent* Root = this;
	while (Root->AttachParent)
	{
		Root = Root->AttachParent;
	}
	return Root->GetOwner();
}

// This class has no sockets of its own: InSocketName is ignored and the component's transform
// stands for any socket.
FTransform USceneComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	switch (TransformSpace)
	{
	case RTS_Actor:
		if (const AActor* Owner = GetOwner())
		{
			return ComponentToWorld.GetRelativeTransform(Owner->GetActorTransform());
		}
		return ComponentToWorld;
	case RTS_Component:
	// Relative to the component itself, a socket that coincides with it has no offset.
	case RTS_ParentBoneSpace:
		return FTransform::Identity;
	default:
		return ComponentToWorld;
	}
}

// ---- Mobility and visibility ----

void USceneComponent::SetMobility(EComponentMobility::Type NewMobility)
{
	Mobility = NewMobility;
	for (USceneComponent* Child : AttachChildren)
	{
		// Children are only raised, never lowered: making the parent Movable takes Static children
		// along, while making it Static leaves Movable ones alone. A child already mobile enough
		// ends the descent on its branch.
		if (Child && Child->Mobility < NewMobility)
		{
			Child->SetMobility(NewMobility);
		}
	}
}

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
	if (bVisible != bNewVisibility)
	{
		bVisible = bNewVisibility;
		OnVisibilityChanged();
	}
	// Passed on even when this component did not change, since a child may differ from its parent.
	// The change hook still runs only for components whose flag really flips.
	if (bPropagateToChildren)
	{
		for (USceneComponent* Child : AttachChildren)
		{
			if (Child)
			{
				Child->SetVisibility(bNewVisibility, true);
			}
		}
	}
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
	if (bHiddenInGame != bNewHidden)
	{
		bHiddenInGame = bNewHidden;
		OnHiddenInGameChanged();
	}
	// The same pattern as SetVisibility: children are reached even when this flag already had the
	// value.
	if (bPropagateToChildren)
	{
		for (USceneComponent* Child : AttachChildren)
		{
			if (Child)
			{
				Child->SetHiddenInGame(bNewHidden, true);
			}
		}
	}
}

bool USceneComponent::ShouldRender() const
{
	const AActor* Owner = GetOwner();
	// A hidden actor hides its components whatever their own flag says; a component without an
	// owner goes by its own visibility alone.
	return IsVisible() && !(Owner && Owner->IsHidden());
}

// ---- Registration and destruction ----

void USceneComponent::OnRegister()
{
	Super::OnRegister();
	if (AttachParent)
	{
		// Covers a parent that was set without this component being in its list.
		ListUnder(*AttachParent);
	}
	// Gives the first valid world transform after SetupAttachment, which only stored the link.
	UpdateComponentToWorld(ETeleportType::TeleportPhysics);
}

void USceneComponent::DestroyComponent(bool bPromoteChildren)
{
	// A second call during destruction ends here, before the children are touched again.
	if (IsBeingDestroyed())
	{
		return;
	}
	// Copied because each attach or detach below edits AttachChildren, and may compact it, during
	// the loop.
	const TArray<TObjectPtr<USceneComponent>> Children = AttachChildren;
	USceneComponent* NewParent = AttachParent;
	for (USceneComponent* Child : Children)
	{
		if (!Child)
		{
			continue;
		}
		// Promoted children move up to this component's parent; the others leave the hierarchy where they are.
		if (bPromoteChildren && NewParent)
		{
			Child->AttachToComponent(NewParent, FAttachmentTransformRules::KeepWorldTransform);
		}
		else
		{
			Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		}
	}
	// Comes after the children have left, so this transform update reaches none of them, and frees
	// the slot in the parent's list before destruction goes on.
	DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	Super::DestroyComponent(bPromoteChildren);
}
