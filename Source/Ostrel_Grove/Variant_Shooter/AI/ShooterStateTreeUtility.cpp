/*
 * Implements what the shooter enemies' state tree does: facing, shooting, sensing, drawing a
 * random number and testing sight. The sensing task binds the controller's perception relays to
 * OnEnemySensed and OnEnemyForgotten, which write the target or the place to investigate into the
 * task's instance data. They also set the controller's current enemy, so the two records must
 * change together. The nodes are const and keep their working values in the instance data fetched
 * from the context.
 */
#include "Ostrel_Grove/Variant_Shooter/AI/ShooterStateTreeUtility.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/StateTreeExecutionContext.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Variant_Shooter/AI/ShooterAIController.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterNPC.h"

#include <utility>

namespace
{
// A sustained state is one that stays active through a transition. The tasks skip it so that
// focus, firing and relay bindings are neither restarted nor dropped.
bool IsChangedState(const FStateTreeTransitionResult& Transition)
{
	return Transition.ChangeType == EStateTreeStateChangeType::Changed;
}

// Whether a visibility trace between the two points passes, ignoring the two actors.
bool IsLineClear(const UWorld& World, const FVector& Start, const FVector& End, const AActor* IgnoredA, const AActor* IgnoredB)
{
	FCollisionQueryParams Params;
	Params.AddIgnoredActor(IgnoredA);
	Params.AddIgnoredActor(IgnoredB);
	FHitResult Hit;
	return !World.LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Params);
}

// The cosine of the angle between the character's forward direction and the direction to the point.
double ForwardDot(const AActor& Character, const FVector& Point)
{
	// Runs from 1 straight ahead through 0 at the side to -1 behind. A point at the character's
	// own location has a zero direction and gives 0.
	return Character.GetActorForwardVector() | (Point - Character.GetActorLocation()).GetSafeNormal();
}

// Sorts one perception event. An actor inside the cone with a clear trace becomes the target at
// once, replacing an earlier one; anything else can at most become a place to investigate.
void OnEnemySensed(FStateTreeSenseEnemiesInstanceData& Data, AActor* SensedActor, const FAIStimulus& Stimulus)
{
	if (!IsValid(SensedActor) || !IsValid(Data.Character) || !IsValid(Data.Controller) || !SensedActor->ActorHasTag(Data.SenseTag))
	{
		return;
	}
	// Cosine falls as the angle grows, so being inside the cone means a dot product at or above
	// this value. For 85 degrees it is about 0.087: a point 60 degrees off gives 0.5 and passes,
	// one at 90 gives 0 and fails.
	const double ConeCosine = FMath::Cos(FMath::DegreesToRadians(static_cast<double>(Data.DirectLineOfSightCone)));
	const UWorld* World = Data.Character->GetWorld();
	// The cone is tested at the place of the stimulus, but the trace runs to where the actor is
	// now.
	if (World && ConeCosine <= ForwardDot(*Data.Character, Stimulus.StimulusLocation) &&
		IsLineClear(*World, Data.Character->GetActorLocation(), SensedActor->GetActorLocation(), Data.Character, SensedActor))
	{
		Data.Controller->SetCurrentEnemy(SensedActor);
		Data.TargetActor = SensedActor;
		Data.bHasTarget = true;
		// A target in sight takes precedence over a place to search.
		Data.bHasInvestigateLocation = false;
		return;
	}
	// Only a stronger stimulus moves the search, and only without a target. After one of 0.6,
	// another of 0.6 or 0.4 is ignored and 0.8 takes over.
	if (!IsValid(Data.TargetActor) && Stimulus.Strength > Data.LastStimulusStrength)
	{
		Data.LastStimulusStrength = Stimulus.Strength;
		Data.InvestigateLocation = Stimulus.StimulusLocation;
		Data.bHasInvestigateLocation = true;
	}
}

void OnEnemyForgotten(FStateTreeSenseEnemiesInstanceData& Data, AActor* ForgottenActor)
{
	// Losing sight of someone else does not end the fight with the current target. Without a valid
	// target, any forgotten actor clears the search as well.
	if (IsValid(Data.TargetActor) && Data.TargetActor != ForgottenActor)
	{
		return;
	}
	Data.TargetActor = nullptr;
	Data.bHasTarget = false;
	Data.bHasInvestigateLocation = false;
	// Back to zero, so that a weak stimulus can start a new search.
	Data.LastStimulusStrength = 0.0f;
	if (IsValid(Data.Controller))
	{
		Data.Controller->SetCurrentEnemy(nullptr);
		Data.Controller->ClearFocus(EAIFocusPriority::Gameplay);
	}
}
} // namespace

// ---- Face actor ----

EStateTreeRunStatus FStateTreeFaceActorTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	if (!IsChangedState(Transition))
	{
		return EStateTreeRunStatus::Running;
	}
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (!IsValid(Data.Controller))
	{
		return EStateTreeRunStatus::Failed;
	}
	// With no actor to face, the task keeps running without setting a focus.
	if (IsValid(Data.ActorToFaceTowards))
	{
		Data.Controller->SetFocus(Data.ActorToFaceTowards, EAIFocusPriority::Gameplay);
	}
	return EStateTreeRunStatus::Running;
}

void FStateTreeFaceActorTask::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (IsChangedState(Transition) && IsValid(Data.Controller))
	{
		// Clears the focus at Gameplay priority, the same slot that the face location task and
		// OnEnemyForgotten use.
		Data.Controller->ClearFocus(EAIFocusPriority::Gameplay);
	}
}

// ---- Face location ----

EStateTreeRunStatus FStateTreeFaceLocationTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	if (!IsChangedState(Transition))
	{
		return EStateTreeRunStatus::Running;
	}
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (!IsValid(Data.Controller))
	{
		return EStateTreeRunStatus::Failed;
	}
	Data.Controller->SetFocalPoint(Data.FaceLocation, EAIFocusPriority::Gameplay);
	return EStateTreeRunStatus::Running;
}

void FStateTreeFaceLocationTask::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (IsChangedState(Transition) && IsValid(Data.Controller))
	{
		Data.Controller->ClearFocus(EAIFocusPriority::Gameplay);
	}
}

// ---- Random float ----

EStateTreeRunStatus FStateTreeSetRandomFloatTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	if (!IsChangedState(Transition))
	{
		return EStateTreeRunStatus::Running;
	}
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (Data.MaxValue < Data.MinValue)
	{
		// The swap is written back to the instance data, so 5 and 2 become 2 and 5 there before
		// the draw.
		std::swap(Data.MinValue, Data.MaxValue);
	}
	Data.OutValue = FMath::FRandRange(Data.MinValue, Data.MaxValue);
	return EStateTreeRunStatus::Running;
}

// ---- Shoot at target ----

EStateTreeRunStatus FStateTreeShootAtTargetTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	if (!IsChangedState(Transition))
	{
		return EStateTreeRunStatus::Running;
	}
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (!IsValid(Data.Character) || !IsValid(Data.Target))
	{
		return EStateTreeRunStatus::Failed;
	}
	// Called once on entry; firing goes on until ExitState calls EndShooting.
	Data.Character->BeginShootingAt(Data.Target);
	return EStateTreeRunStatus::Running;
}

void FStateTreeShootAtTargetTask::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (IsChangedState(Transition) && IsValid(Data.Character))
	{
		Data.Character->EndShooting();
	}
}

// ---- Sense enemies ----

EStateTreeRunStatus FStateTreeSenseEnemiesTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	if (!IsChangedState(Transition))
	{
		return EStateTreeRunStatus::Running;
	}
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (!IsValid(Data.Controller) || !IsValid(Data.Character))
	{
		return EStateTreeRunStatus::Failed;
	}
	// The lambdas outlive this call, so they capture a weak context instead of a reference to
	// Data. They fetch the data anew for each event and do nothing if it is gone.
	const FStateTreeWeakExecutionContext WeakContext = Context.MakeWeakExecutionContext();
	// Each relay holds one binding, so this replaces a former listener.
	Data.Controller->PerceptionUpdatedRelay.BindLambda([WeakContext](AActor* SensedActor, const FAIStimulus& Stimulus) {
		if (FInstanceDataType* Running = WeakContext.GetInstanceDataPtr<FInstanceDataType>())
		{
			OnEnemySensed(*Running, SensedActor, Stimulus);
		}
	});
	Data.Controller->PerceptionForgottenRelay.BindLambda([WeakContext](AActor* ForgottenActor) {
		if (FInstanceDataType* Running = WeakContext.GetInstanceDataPtr<FInstanceDataType>())
		{
			OnEnemyForgotten(*Running, ForgottenActor);
		}
	});
	return EStateTreeRunStatus::Running;
}

void FStateTreeSenseEnemiesTask::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FInstanceDataType& Data = Context.GetInstanceData(*this);
	if (IsChangedState(Transition) && IsValid(Data.Controller))
	{
		// Later perception events find no listener. The controller's current enemy is left as it
		// is, so environment queries can still use it.
		Data.Controller->PerceptionUpdatedRelay.Unbind();
		Data.Controller->PerceptionForgottenRelay.Unbind();
	}
}

// ---- Line of sight ----

bool FStateTreeLineOfSightToTargetCondition::TestCondition(FStateTreeExecutionContext& Context) const
{
	const FInstanceDataType& Data = Context.GetInstanceData(*this);
	// The answer for every case without sight, including a missing character, target, camera or
	// world: false when sight is required, true when its absence is.
	const bool bWithoutSight = !Data.bMustHaveLineOfSight;
	if (!IsValid(Data.Character) || !IsValid(Data.Target))
	{
		return bWithoutSight;
	}
	const UCameraComponent* Camera = Data.Character->GetFirstPersonCameraComponent();
	const UWorld* World = Data.Character->GetWorld();
	const double ConeCosine = FMath::Cos(FMath::DegreesToRadians(static_cast<double>(Data.LineOfSightConeAngle)));
	// The cheap cone test comes before the traces. At 35 degrees the cosine is about 0.819, and a
	// target exactly on the edge counts as outside.
	if (!Camera || !World || ForwardDot(*Data.Character, Data.Target->GetActorLocation()) <= ConeCosine)
	{
		return bWithoutSight;
	}
	FVector Center;
	FVector Extent;
	Data.Target->GetComponentsBoundingBox().GetCenterAndExtents(Center, Extent);
	// At least one trace, which also keeps the division below from dividing by zero.
	const int32 Checks = FMath::Max(1, Data.NumberOfVerticalLineOfSightChecks);
	const FVector Eye = Camera->GetComponentLocation();
	for (int32 Check = 0; Check < Checks; ++Check)
	{
		// Extent.Z is half the height. With 90 and five checks the step is 36, so the points lie
		// at +90, +54, +18, -18 and -54 from the center; the very bottom is not tested.
		const FVector Point(Center.X, Center.Y, Center.Z + Extent.Z - Check * 2.0 * Extent.Z / Checks);
		if (IsLineClear(*World, Eye, Point, Data.Character, Data.Target))
		{
			// One clear trace is enough, so a target half behind cover is seen.
			return Data.bMustHaveLineOfSight;
		}
	}
	return bWithoutSight;
}
