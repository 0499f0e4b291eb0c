/*
 * Carries a primitive's collision from its settings to its bodies, moves and overlap events.
 * Setters change BodyInstance and go through ApplyCollisionSettings, which either updates the
 * existing bodies or rebuilds them. A rebuild turns the collision parts into body descriptions,
 * which enter the scene directly or through the open batch; CollisionBodies and
 * CollisionPartOffsets then stay parallel, index by index. Sweeping moves let one shape stand for
 * the whole component. UpdateOverlaps compares a fresh scene query with OverlappingComponents, and
 * begin and end keep the lists of both components in step before they send events.
 */
#include "Core/Logging.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/CollisionOwnerRegistry.h"
#include "Engine/Assets/PhysicalMaterial.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionProfiles.h"
#include "Engine/Components/PrimitiveCollisionBatch.h"
#include "PhysicsCore/CollisionScene.h"

#include <initializer_list>
#include <utility>

namespace
{
// How far a sweeping move stops short of what it hit, so that the next move does not start inside it.
constexpr double SweepPullBackDistance = 0.1;

// Scales the part first and adds Inflation afterwards, so the margin does not grow with the scale.
// Round shapes take the smallest scale that applies, as they cannot stretch unevenly: under scale
// (2, 1, 3) a sphere of radius 10 keeps 10, and a capsule of radius 10 and half height 20 becomes
// 10 and 60. Mirrored (negative) scales count by their size.
FCollisionShape ShapeOfPart(const FPrimitiveCollisionPart& Part, const FTransform& PartToWorld, float Inflation)
{
	const FVector Scale = PartToWorld.GetScale3D().GetAbs();
	const FCollisionGeometry& Geometry = Part.Geometry;
	switch (Geometry.Shape)
	{
	case ECollisionBodyShape::Box:
		return FCollisionShape::MakeBox(Geometry.BoxHalfExtent * Scale + FVector(Inflation));
	case ECollisionBodyShape::Sphere:
		return FCollisionShape::MakeSphere(static_cast<float>(Geometry.SphereRadius * Scale.GetMin()) + Inflation);
	case ECollisionBodyShape::Capsule:
		return FCollisionShape::MakeCapsule(static_cast<float>(Geometry.CapsuleRadius * FMath::Min(Scale.X, Scale.Y)) + Inflation,
			static_cast<float>(Geometry.CapsuleHalfHeight * Scale.Z) + Inflation);
	default:
		// Stands for "no simple shape"; GetPlacedCollisionShape then falls back to the bounds box.
		return FCollisionShape::LineShape;
	}
}

// Reads only A's side, which is enough because BeginComponentOverlap records a pair on both
// components.
bool ActorsOverlap(const AActor* A, const AActor* B)
{
	if (!A || !B)
	{
		return false;
	}
	for (const UActorComponent* Component : A->GetComponents())
	{
		const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
		if (Primitive && Primitive->IsOverlappingActor(B))
		{
			return true;
		}
	}
	return false;
}
} // namespace

// ---- Settings ----

void UPrimitiveComponent::SetCollisionEnabled(ECollisionEnabled::Type NewType)
{
	if (BodyInstance.Settings.CollisionEnabled == NewType)
	{
		return;
	}
	BodyInstance.Settings.CollisionEnabled = NewType;
	// Changed by hand, the settings no longer stand for the named profile, so the name becomes the
	// custom one. The other setters of single settings do the same.
	BodyInstance.ProfileName = FCollisionProfiles::CustomName();
	ApplyCollisionSettings();
}

ECollisionEnabled::Type UPrimitiveComponent::GetCollisionEnabled() const
{
	const AActor* Owner = GetOwner();
	// The owner's switch only masks the component's setting; the stored value comes back into
	// force when the owner turns collision on again.
	return Owner && !Owner->GetActorEnableCollision() ? ECollisionEnabled::NoCollision : BodyInstance.Settings.CollisionEnabled;
}

void UPrimitiveComponent::IgnoreActorWhenMoving(AActor* Actor, bool bShouldIgnore)
{
	if (!Actor)
	{
		return;
	}
	if (bShouldIgnore)
	{
		MoveIgnoreActors.AddUnique(TWeakObjectPtr<AActor>(Actor));
	}
	else
	{
		MoveIgnoreActors.Remove(TWeakObjectPtr<AActor>(Actor));
	}
}

void UPrimitiveComponent::AddImpulseAtLocation(const FVector& Impulse, const FVector& Location)
{
	// A mass of 0 would divide by zero, so such a body is left alone. An impulse of 500 kg cm/s on
	// a 50 kg body adds 10 cm/s.
	if (IsSimulatingPhysics() && BodyInstance.MassInKg > 0.0f)
	{
		BodyInstance.LinearVelocity += Impulse / BodyInstance.MassInKg;
	}
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
	if (!IsValidCollisionChannel(Channel))
	{
		UE_LOG(LogTemp, Warning, TEXT("SetCollisionObjectType on %s: channel %d is not a collision channel."), *GetName(),
			static_cast<int32>(Channel));
		return;
	}
	BodyInstance.Settings.ObjectType = Channel;
	BodyInstance.ProfileName = FCollisionProfiles::CustomName();
	ApplyCollisionSettings();
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
	// When SetResponse returns false, the profile name and the bodies stay as they are.
	if (BodyInstance.Settings.Responses.SetResponse(Channel, NewResponse))
	{
		BodyInstance.ProfileName = FCollisionProfiles::CustomName();
		ApplyCollisionSettings();
	}
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse NewResponse)
{
	if (BodyInstance.Settings.Responses.SetAllChannels(NewResponse))
	{
		BodyInstance.ProfileName = FCollisionProfiles::CustomName();
		ApplyCollisionSettings();
	}
}

void UPrimitiveComponent::SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
	if (BodyInstance.Settings.Responses != NewResponses)
	{
		BodyInstance.Settings.Responses = NewResponses;
		BodyInstance.ProfileName = FCollisionProfiles::CustomName();
		ApplyCollisionSettings();
	}
}

void UPrimitiveComponent::SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps)
{
	// Filled apart from the live settings, so an unknown name leaves the component untouched.
	FCollisionBodySettings NewSettings;
	if (!FCollisionBodySettings::FromProfile(InCollisionProfileName, NewSettings))
	{
		UE_LOG(LogTemp, Warning, TEXT("SetCollisionProfileName on %s: there is no collision profile named '%s'."), *GetName(),
			*InCollisionProfileName.ToString());
		return;
	}
	// Overlap events are the component's own choice, not the profile's.
	NewSettings.bGenerateOverlapEvents = BodyInstance.Settings.bGenerateOverlapEvents;
	BodyInstance.Settings = NewSettings;
	BodyInstance.ProfileName = InCollisionProfileName;
	ApplyCollisionSettings();
}

void UPrimitiveComponent::SetGenerateOverlapEvents(bool bInGenerateOverlapEvents)
{
	if (BodyInstance.Settings.bGenerateOverlapEvents != bInGenerateOverlapEvents)
	{
		BodyInstance.Settings.bGenerateOverlapEvents = bInGenerateOverlapEvents;
		ApplyCollisionSettings();
	}
}

void UPrimitiveComponent::SetPhysMaterialOverride(UPhysicalMaterial* NewPhysMaterial)
{
	PhysMaterialOverride = NewPhysMaterial;
	// The material's key is written into a body's description when it is built, so the bodies have
	// to be made again to carry the new one.
	RecreatePhysicsState();
}

void UPrimitiveComponent::ApplyCollisionSettings()
{
	// A component without collision has no bodies: switching collision on or off makes or removes them.
	if (IsRegistered() && CollisionBodies.IsEmpty() == IsCollisionEnabled())
	{
		// Reached with collision on but no bodies, or with bodies but collision off. A component
		// still waiting in a batch also comes here and is queued again; it is described with the
		// settings of the moment the batch flushes. The rebuild updates the overlaps itself, hence
		// the return.
		RecreatePhysicsState();
		return;
	}
	if (UWorld* World = CollisionWorld.Get())
	{
		FCollisionScene& Scene = World->GetCollisionScene();
		for (const FCollisionBodyHandle& Handle : CollisionBodies)
		{
			Scene.SetBodySettings(Handle, BodyInstance.Settings);
		}
	}
	// Other responses can turn an overlap into a block or the reverse, so the list is compared
	// again even though nothing moved.
	UpdateOverlaps();
}

// ---- Bodies ----

void UPrimitiveComponent::RecreatePhysicsState()
{
	if (!IsRegistered())
	{
		return;
	}
	CreateCollisionBodies();
	UpdateOverlaps();
}

void UPrimitiveComponent::CreateCollisionBodies()
{
	// The old bodies go before the checks below, so a rebuild with collision switched off ends
	// with none.
	DestroyCollisionBodies();
	UWorld* World = GetWorld();
	if (!World || !IsRegistered() || !IsCollisionEnabled())
	{
		return;
	}
	if (FPrimitiveCollisionBatch* Batch = FPrimitiveCollisionBatch::FindOpen(World))
	{
		// This flag marks the queue entry as live: Flush skips a component without it, and
		// UpdateOverlaps holds back until the bodies are in.
		bCollisionDeferred = true;
		Batch->Defer(*this);
		return;
	}
	TArray<FCollisionBodyDesc> Descs;
	TArray<FTransform> Offsets;
	if (!PrepareCollisionBodies(*World, Descs, Offsets))
	{
		return;
	}
	FCollisionScene& Scene = World->GetCollisionScene();
	TArray<FCollisionBodyHandle> Handles;
	for (const FCollisionBodyDesc& Desc : Descs)
	{
		Handles.Add(Scene.AddBody(Desc));
	}
	AdoptCollisionBodies(Handles.GetData(), Offsets);
}

bool UPrimitiveComponent::PrepareCollisionBodies(UWorld& World, TArray<FCollisionBodyDesc>& OutDescs, TArray<FTransform>& OutOffsets)
{
	TArray<FPrimitiveCollisionPart> Parts;
	GetCollisionParts(Parts);
	if (Parts.IsEmpty())
	{
		return false;
	}
	// Listed before the bodies enter the scene, so that hits on them can be traced back to this
	// component through its key.
	CollisionOwnerRegistry::Add(this);
	bInCollisionRegistry = true;
	CollisionWorld = &World;
	for (FPrimitiveCollisionPart& Part : Parts)
	{
		FCollisionBodyDesc& Desc = OutDescs.AddDefaulted_GetRef();
		// The part's own placement applies first and the component's world transform second;
		// SyncCollisionTransforms must use the same order.
		Desc.Transform = Part.LocalTransform * GetComponentTransform();
		// Only the geometry is moved out of the part; LocalTransform is still read below.
		Desc.Geometry = std::move(Part.Geometry);
		Desc.Settings = BodyInstance.Settings;
		Desc.OwnerKey = CollisionOwnerRegistry::KeyOf(GetOwner());
		Desc.ComponentKey = CollisionOwnerRegistry::KeyOf(this);
		Desc.PhysMaterialKey = PhysMaterialOverride.Get();
		OutOffsets.Add(Part.LocalTransform);
	}
	return true;
}

// Handles must hold at least as many entries as Offsets. A dropped handle takes its offset with
// it: if the second of three is invalid, bodies 0 and 1 are the first and third parts, with the
// first and third offsets.
void UPrimitiveComponent::AdoptCollisionBodies(const FCollisionBodyHandle* Handles, const TArray<FTransform>& Offsets)
{
	for (int32 Index = 0; Index < Offsets.Num(); ++Index)
	{
		if (Handles[Index].IsValid())
		{
			CollisionBodies.Add(Handles[Index]);
			CollisionPartOffsets.Add(Offsets[Index]);
		}
	}
}

void UPrimitiveComponent::FlushDeferredCollision() const
{
	if (bCollisionDeferred)
	{
		FPrimitiveCollisionBatch::FlushOpen(GetWorld());
	}
}

void UPrimitiveComponent::DestroyCollisionBodies()
{
	// Withdraws a component that still waits in a batch: its entry stays in the queue, but Flush
	// finds the flag down and passes over it.
	bCollisionDeferred = false;
	if (UWorld* World = CollisionWorld.Get())
	{
		if (FPrimitiveCollisionBatch* Batch = FPrimitiveCollisionBatch::FindOpen(World))
		{
			// With a batch open, the bodies stay in the scene until the next flush, although this
			// component forgets them right away.
			Batch->DeferRemoval(CollisionBodies);
		}
		else
		{
			FCollisionScene& Scene = World->GetCollisionScene();
			for (const FCollisionBodyHandle& Handle : CollisionBodies)
			{
				Scene.RemoveBody(Handle);
			}
		}
	}
	CollisionBodies.Reset();
	CollisionPartOffsets.Reset();
	// Empty from here until bodies are prepared again, which is why the code below reads this
	// world to tell whether there is anything in a scene.
	CollisionWorld.Reset();
	// Only a component that had bodies is listed, so the others skip a search of every loaded room's colliders.
	if (bInCollisionRegistry)
	{
		CollisionOwnerRegistry::Remove(this);
		bInCollisionRegistry = false;
	}
}

void UPrimitiveComponent::SyncCollisionTransforms()
{
	// Null while the bodies wait in a batch. Nothing is lost by returning, since the flush places
	// them by the transform the component has then.
	UWorld* World = CollisionWorld.Get();
	if (!World)
	{
		return;
	}
	FCollisionScene& Scene = World->GetCollisionScene();
	for (int32 Index = 0; Index < CollisionBodies.Num(); ++Index)
	{
		Scene.SetBodyTransform(CollisionBodies[Index], CollisionPartOffsets[Index] * GetComponentTransform());
	}
}

FCollisionShape UPrimitiveComponent::GetCollisionShape(float Inflation) const
{
	FTransform Placement;
	bool bTurnsWithComponent = false;
	return GetPlacedCollisionShape(Placement, bTurnsWithComponent, Inflation);
}

// Uses the real shape only when there is exactly one part and ShapeOfPart can express it. Several
// parts, none, or a part such as a triangle mesh are replaced by the box of the world bounds, so
// Bounds must be current.
FCollisionShape UPrimitiveComponent::GetPlacedCollisionShape(FTransform& OutPlacement, bool& bOutTurnsWithComponent, float Inflation) const
{
	TArray<FPrimitiveCollisionPart> Parts;
	GetCollisionParts(Parts);
	if (Parts.Num() == 1)
	{
		const FTransform PartToWorld = Parts[0].LocalTransform * GetComponentTransform();
		const FCollisionShape Shape = ShapeOfPart(Parts[0], PartToWorld, Inflation);
		if (!Shape.IsLine())
		{
			OutPlacement = PartToWorld;
			bOutTurnsWithComponent = true;
			return Shape;
		}
	}
	// The bounds box is aligned with the world axes, so its placement is a position without
	// rotation.
	OutPlacement = FTransform(Bounds.Origin);
	bOutTurnsWithComponent = false;
	return FCollisionShape::MakeBox(Bounds.BoxExtent + FVector(Inflation));
}

bool UPrimitiveComponent::LineTraceComponent(FHitResult& OutHit, const FVector TraceStart, const FVector TraceEnd,
	const FCollisionQueryParams& Params)
{
	OutHit.Init(TraceStart, TraceEnd);
	// Has to come before CollisionWorld is read, because that is empty while the bodies wait.
	FlushDeferredCollision();
	UWorld* World = CollisionWorld.Get();
	if (!World)
	{
		return false;
	}
	const FCollisionScene& Scene = World->GetCollisionScene();
	bool bFound = false;
	for (const FCollisionBodyHandle& Handle : CollisionBodies)
	{
		FHitResult Hit;
		// Keeps the nearest hit over all bodies: with times 0.6, 0.3 and 0.5 the second wins. On a
		// tie the earlier body stays.
		if (Scene.LineTraceComponent(Hit, Handle, TraceStart, TraceEnd, Params) && (!bFound || Hit.Time < OutHit.Time))
		{
			OutHit = Hit;
			bFound = true;
		}
	}
	return bFound;
}

// ---- Moving ----

bool UPrimitiveComponent::MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
	EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	const FVector Start = GetComponentLocation();
	const FVector End = Start + Delta;
	if (OutHit)
	{
		OutHit->Init(Start, End);
	}
	UWorld* World = CollisionWorld.Get();
	// These moves go through unswept. A move that only rotates is among them, and the last test
	// also keeps the division by the move's length further down away from zero.
	if (!bSweep || !World || CollisionBodies.IsEmpty() || !IsQueryCollisionEnabled() || Delta.IsNearlyZero())
	{
		return Super::MoveComponentImpl(Delta, NewRotation, false, nullptr, MoveFlags, Teleport);
	}
	// Checked before the sweep, so a component that may not move reports failure without querying
	// the scene.
	if (CheckStaticMobilityAndWarn(TEXT("move")))
	{
		return false;
	}

	// One shape stands for the component: its single shape, or else its world bounds box (which does not turn).
	FTransform Placement;
	bool bTurnsWithComponent = false;
	const FCollisionShape Shape = GetPlacedCollisionShape(Placement, bTurnsWithComponent);
	// The shape may sit away from the component's origin, so the sweep runs along the same path
	// shifted by this offset, taken at the current rotation.
	const FVector PartOffset = Placement.GetLocation() - Start;
	// Takes the current rotation out of the part's world rotation and puts the new one in. With
	// the component at yaw 30, the part at yaw 75 and a new yaw of 90, the shape is swept at 90 -
	// 30 + 75 = 135, which keeps the part 45 ahead of the component.
	const FQuat PartRotation =
		bTurnsWithComponent ? NewRotation * GetComponentQuat().Inverse() * Placement.GetRotation() : FQuat::Identity;
	FCollisionQueryParams Params(SCENE_QUERY_STAT(MoveComponent), false, GetOwner());
	// The component's own bodies are still at the start of the path and would otherwise be the
	// first thing hit.
	Params.AddIgnoredComponent(CollisionOwnerRegistry::KeyOf(this));
	for (const TWeakObjectPtr<AActor>& Ignored : MoveIgnoreActors)
	{
		Params.AddIgnoredActor(CollisionOwnerRegistry::KeyOf(Ignored.Get()));
	}
	const FCollisionResponseParams Responses(GetCollisionResponseToChannels());
	FHitResult Hit;
	// Bodies waiting in a batch, such as a new room's walls, have to be in the scene or the move
	// would pass through them.
	FPrimitiveCollisionBatch::FlushOpen(World);
	bool bHit = World->GetCollisionScene().SweepSingleByChannel(Hit, Start + PartOffset, End + PartOffset, PartRotation,
		GetCollisionObjectType(), Shape, Params, Responses);

	FVector Applied = Delta;
	if (bHit && Hit.bStartPenetrating)
	{
		// Moving out of what it is stuck in is allowed; moving further in is not.
		if ((Delta | Hit.Normal) >= 0.0)
		{
			// With a normal of (0, 0, 1), a Delta of (5, 0, 0) gives 0 and slides out freely,
			// while (0, 0, -5) gives -5 and is stopped. A freed move counts as no hit, so OutHit
			// keeps the state Init gave it.
			bHit = false;
		}
		else
		{
			Applied = FVector::ZeroVector;
		}
	}
	else if (bHit)
	{
		const double MoveSize = Delta.Size();
		// Turns the pull-back distance into a fraction of the move. For a 100 cm move hit at time
		// 0.5 this gives 0.5 - 0.1 / 100 = 0.499, so the component travels 49.9 cm. A hit closer
		// than the pull-back gives 0 instead of a step backwards.
		const double StopTime = FMath::Max(0.0, Hit.Time - SweepPullBackDistance / MoveSize);
		Applied = Delta * StopTime;
		Hit.Time = static_cast<float>(StopTime);
		Hit.Distance = static_cast<float>(MoveSize * StopTime);
	}
	if (bHit)
	{
		// The sweep ran along the shifted path of the shape; the caller gets these points as
		// positions of the component itself.
		Hit.TraceStart = Start;
		Hit.TraceEnd = End;
		Hit.Location = Start + Applied;
		if (OutHit)
		{
			*OutHit = Hit;
		}
	}
	// The sweep is already done, so the base only places the component. The new rotation is
	// applied in full even when the translation was cut short or stopped.
	return Super::MoveComponentImpl(Applied, NewRotation, false, nullptr, MoveFlags, Teleport);
}

// ---- Overlaps ----

bool UPrimitiveComponent::IsOverlappingComponent(const UPrimitiveComponent* OtherComp) const
{
	// Ignores BodyIndex: overlapping one item of the other component is enough.
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		if (Info.Component.Get() == OtherComp)
		{
			return true;
		}
	}
	return false;
}

bool UPrimitiveComponent::IsOverlappingActor(const AActor* Other) const
{
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		const UPrimitiveComponent* Component = Info.Component.Get();
		if (Component && Component->GetOwner() == Other)
		{
			return true;
		}
	}
	return false;
}

void UPrimitiveComponent::GetOverlappingComponents(TArray<UPrimitiveComponent*>& OutOverlappingComponents) const
{
	OutOverlappingComponents.Reset();
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		if (UPrimitiveComponent* Component = Info.Component.Get())
		{
			// A component overlapped at several items has an entry for each, but is returned once.
			OutOverlappingComponents.AddUnique(Component);
		}
	}
}

void UPrimitiveComponent::GetOverlappingActors(TArray<AActor*>& OutOverlappingActors) const
{
	OutOverlappingActors.Reset();
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		const UPrimitiveComponent* Component = Info.Component.Get();
		if (AActor* Actor = Component ? Component->GetOwner() : nullptr)
		{
			OutOverlappingActors.AddUnique(Actor);
		}
	}
}

void UPrimitiveComponent::UpdateOverlaps()
{
	// Handlers may move things, which asks again; the outer call finishes the comparison. Bodies waiting in a
	// collision batch update their overlaps once they are in. An actor whose spawn is not finished overlaps nothing
	// yet: its first overlaps come when the spawn finishes, after the spawner has set it up.
	const AActor* Owner = GetOwner();
	if (bUpdatingOverlaps || bCollisionDeferred || (Owner && !Owner->IsSpawnFinished()))
	{
		return;
	}
	bUpdatingOverlaps = true;

	// Stays empty when the component has no world, no overlap events or no query collision; the
	// comparison below then ends every overlap it still had.
	TArray<FOverlapInfo> NewOverlaps;
	UWorld* World = CollisionWorld.Get();
	if (World && IsRegistered() && GetGenerateOverlapEvents() && IsQueryCollisionEnabled())
	{
		// Lets in the bodies of other components that still wait, so the query can find them.
		FPrimitiveCollisionBatch::FlushOpen(World);
		const FCollisionScene& Scene = World->GetCollisionScene();
		FCollisionQueryParams Params(SCENE_QUERY_STAT(UpdateOverlaps), false);
		Params.AddIgnoredComponent(CollisionOwnerRegistry::KeyOf(this));
		for (const FCollisionBodyHandle& Handle : CollisionBodies)
		{
			TArray<FOverlapResult> Results;
			Scene.ComponentOverlapMulti(Results, Handle, Params);
			for (const FOverlapResult& Result : Results)
			{
				UPrimitiveComponent* Other = Result.GetComponent();
				// Blocking pairs collide rather than overlap; both sides must want overlap events.
				if (Result.bBlockingHit || !Other || !Other->GetGenerateOverlapEvents() || (GetOwner() && Other->GetOwner() == GetOwner()))
				{
					continue;
				}
				FOverlapInfo Info;
				Info.Component = Other;
				Info.BodyIndex = Result.ItemIndex;
				// Two bodies of this component can touch the same item, which still counts as one
				// overlap.
				NewOverlaps.AddUnique(Info);
			}
		}
	}

	// Works on a copy, because EndComponentOverlap removes entries from the real list. With A and
	// B before and B and C now, A ends first, B gets no event and C begins last.
	const TArray<FOverlapInfo> OldOverlaps = OverlappingComponents;
	for (const FOverlapInfo& Old : OldOverlaps)
	{
		if (!NewOverlaps.Contains(Old))
		{
			EndComponentOverlap(Old, true);
		}
	}
	for (const FOverlapInfo& New : NewOverlaps)
	{
		// Asks the live list rather than the copy, since an event handler or the other component
		// may have recorded the pair in the meantime.
		if (!OverlappingComponents.Contains(New))
		{
			BeginComponentOverlap(New, true);
		}
	}
	bUpdatingOverlaps = false;
}

void UPrimitiveComponent::BeginComponentOverlap(const FOverlapInfo& OtherOverlap, bool bDoNotifies)
{
	UPrimitiveComponent* Other = OtherOverlap.Component.Get();
	if (!Other || OverlappingComponents.Contains(OtherOverlap))
	{
		return;
	}
	AActor* MyActor = GetOwner();
	AActor* OtherActor = Other->GetOwner();
	// Must be asked before the lists change; afterwards this very pair would make the answer true
	// and the actors would never be told.
	const bool bActorsWereOverlapping = ActorsOverlap(MyActor, OtherActor);

	// Both lists are complete before any event goes out, so handlers see the overlap from either
	// side, and a nested begin for the same entry returns early.
	OverlappingComponents.Add(OtherOverlap);
	FOverlapInfo Mine;
	Mine.Component = this;
	// Mine keeps BodyIndex at INDEX_NONE, so the other side holds a single record however many of
	// its items are touched. Overlapping its items 3 and 7 gives two entries and two events here,
	// but one of each there.
	const bool bOtherSideNew = !Other->OverlappingComponents.Contains(Mine);
	if (bOtherSideNew)
	{
		Other->OverlappingComponents.Add(Mine);
	}
	if (!bDoNotifies)
	{
		return;
	}
	const FHitResult NoSweep;
	OnComponentBeginOverlap.Broadcast(this, OtherActor, Other, OtherOverlap.BodyIndex, false, NoSweep);
	// The first broadcast may have destroyed the other component, so it is checked again before
	// its own event.
	if (bOtherSideNew && IsValid(Other))
	{
		Other->OnComponentBeginOverlap.Broadcast(Other, MyActor, this, INDEX_NONE, false, NoSweep);
	}
	// Actors hear only of the first overlapping pair of components between them; later pairs stay
	// at component level.
	if (!bActorsWereOverlapping && MyActor && OtherActor && IsValid(MyActor) && IsValid(OtherActor))
	{
		MyActor->NotifyActorBeginOverlap(OtherActor);
		OtherActor->NotifyActorBeginOverlap(MyActor);
	}
}

void UPrimitiveComponent::EndComponentOverlap(const FOverlapInfo& OtherOverlap, bool bDoNotifies)
{
	const int32 Index = OverlappingComponents.Find(OtherOverlap);
	// Already ended, for example from the other component's side, so no second event is sent.
	if (Index == INDEX_NONE)
	{
		return;
	}
	// Has to go before the question whether this component still overlaps the other one, which
	// would otherwise find this entry. With items 3 and 7 overlapped, ending 3 leaves the other
	// side's record in place; ending 7 removes it.
	OverlappingComponents.RemoveAt(Index);
	UPrimitiveComponent* Other = OtherOverlap.Component.Get();
	// The other component no longer exists, so the entry is dropped without an event.
	if (!Other)
	{
		return;
	}
	AActor* MyActor = GetOwner();
	AActor* OtherActor = Other->GetOwner();
	FOverlapInfo Mine;
	Mine.Component = this;
	// The other side keeps one record of this component for all the items it still overlaps.
	const bool bOtherSideEnds = !IsOverlappingComponent(Other) && Other->OverlappingComponents.Remove(Mine) > 0;
	if (!bDoNotifies)
	{
		return;
	}
	OnComponentEndOverlap.Broadcast(this, OtherActor, Other, OtherOverlap.BodyIndex);
	if (bOtherSideEnds && IsValid(Other))
	{
		Other->OnComponentEndOverlap.Broadcast(Other, MyActor, this, INDEX_NONE);
	}
	// Asked after the entries are gone and the component events are sent, so the actors part only
	// when no pair of their components overlaps any more.
	if (MyActor && OtherActor && !ActorsOverlap(MyActor, OtherActor))
	{
		MyActor->NotifyActorEndOverlap(OtherActor);
		OtherActor->NotifyActorEndOverlap(MyActor);
	}
}

void UPrimitiveComponent::ClearOverlaps()
{
	// A copy again, as each end takes its entry out of the list being walked.
	const TArray<FOverlapInfo> OldOverlaps = OverlappingComponents;
	for (const FOverlapInfo& Old : OldOverlaps)
	{
		EndComponentOverlap(Old, true);
	}
	OverlappingComponents.Reset();
}

// ---- Custom primitive data ----

namespace
{
// Writes the values to consecutive slots and fills a gap before them with zeros. Three values at
// DataIndex 4 on an empty array make it 7 long, with slots 0 to 3 at 0. Existing slots outside the
// written range keep their values, and a negative index is ignored.
void SetCustomData(TArray<float>& Data, int32 DataIndex, std::initializer_list<float> Values)
{
	if (DataIndex < 0)
	{
		return;
	}
	const int32 Needed = DataIndex + static_cast<int32>(Values.size());
	while (Data.Num() < Needed)
	{
		Data.Add(0.0f);
	}
	int32 Index = DataIndex;
	for (const float Value : Values)
	{
		Data[Index++] = Value;
	}
}
} // namespace

void UPrimitiveComponent::SetCustomPrimitiveDataFloat(int32 DataIndex, float Value)
{
	SetCustomData(CustomPrimitiveData, DataIndex, {Value});
}

void UPrimitiveComponent::SetCustomPrimitiveDataVector2(int32 DataIndex, const FVector2D& Value)
{
	SetCustomData(CustomPrimitiveData, DataIndex, {static_cast<float>(Value.X), static_cast<float>(Value.Y)});
}

void UPrimitiveComponent::SetCustomPrimitiveDataVector3(int32 DataIndex, const FVector& Value)
{
	SetCustomData(CustomPrimitiveData, DataIndex, {static_cast<float>(Value.X), static_cast<float>(Value.Y), static_cast<float>(Value.Z)});
}

void UPrimitiveComponent::SetCustomPrimitiveDataVector4(int32 DataIndex, const FVector4& Value)
{
	// X to W take four slots in a row, so a vector at DataIndex 4 covers slots 4 to 7 and
	// overwrites floats set there earlier.
	SetCustomData(CustomPrimitiveData, DataIndex,
		{static_cast<float>(Value.X), static_cast<float>(Value.Y), static_cast<float>(Value.Z), static_cast<float>(Value.W)});
}

// ---- Body instance ----

bool FBodyInstance::IsValidBodyInstance() const
{
	const UPrimitiveComponent* Owner = OwnerComponent.Get();
	// False as well while the bodies wait in a batch, since the component holds no handles until
	// they are in.
	return Owner && Owner->IsPhysicsStateCreated();
}

FBox FBodyInstance::GetBodyBounds() const
{
	// Starts invalid rather than as a point at the origin, so the first body added sets the box
	// alone. Bodies spanning 0 to 10 and 5 to 20 on X give 0 to 20.
	FBox Bounds(ForceInit);
	const UPrimitiveComponent* Owner = OwnerComponent.Get();
	UWorld* World = Owner ? Owner->CollisionWorld.Get() : nullptr;
	if (!World)
	{
		return Bounds;
	}
	Owner->FlushDeferredCollision();
	const FCollisionScene& Scene = World->GetCollisionScene();
	for (const FCollisionBodyHandle& Handle : Owner->CollisionBodies)
	{
		const FBox Body = Scene.GetBodyBounds(Handle);
		// A body without valid bounds is left out, so it cannot stretch the result.
		if (Body.IsValid)
		{
			Bounds += Body;
		}
	}
	return Bounds;
}
