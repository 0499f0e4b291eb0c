#pragma once

#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/AI/StateTreeNodeBase.h"

#include "ShooterStateTreeUtility.generated.h"

class AActor;
class AAIController;
class AShooterAIController;
class AShooterNPC;

// The state tree nodes of the shooter enemies. Every task acts only when its state is entered or left through a
// change of state; a sustained state keeps running untouched.

USTRUCT()
struct FStateTreeFaceActorInstanceData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Context")
	TObjectPtr<AAIController> Controller;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<AActor> ActorToFaceTowards;
};

// Looks at an actor while the state lasts.
USTRUCT()
struct FStateTreeFaceActorTask : public FStateTreeTaskCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeFaceActorInstanceData;

	const UScriptStruct* GetInstanceDataType() const override { return FInstanceDataType::StaticStruct(); }

	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};

USTRUCT()
struct FStateTreeFaceLocationInstanceData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Context")
	TObjectPtr<AAIController> Controller;
	UPROPERTY(EditAnywhere, Category = "Input")
	FVector FaceLocation = FVector::ZeroVector;
};

// Looks at a point while the state lasts.
USTRUCT()
struct FStateTreeFaceLocationTask : public FStateTreeTaskCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeFaceLocationInstanceData;

	const UScriptStruct* GetInstanceDataType() const override { return FInstanceDataType::StaticStruct(); }

	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};

USTRUCT()
struct FStateTreeSetRandomFloatData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Parameter")
	float MinValue = 0.0f;
	UPROPERTY(EditAnywhere, Category = "Parameter")
	float MaxValue = 1.0f;
	UPROPERTY(EditAnywhere, Category = "Output")
	float OutValue = 0.0f;
};

// Draws a random number between the two values (swapping them when they come the wrong way round).
USTRUCT()
struct FStateTreeSetRandomFloatTask : public FStateTreeTaskCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeSetRandomFloatData;

	const UScriptStruct* GetInstanceDataType() const override { return FInstanceDataType::StaticStruct(); }

	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};

USTRUCT()
struct FStateTreeShootAtTargetInstanceData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Context")
	TObjectPtr<AShooterNPC> Character;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<AActor> Target;
};

// Shoots at the target while the state lasts.
USTRUCT()
struct FStateTreeShootAtTargetTask : public FStateTreeTaskCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeShootAtTargetInstanceData;

	const UScriptStruct* GetInstanceDataType() const override { return FInstanceDataType::StaticStruct(); }

	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};

USTRUCT()
struct FStateTreeSenseEnemiesInstanceData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Context")
	TObjectPtr<AShooterAIController> Controller;
	UPROPERTY(EditAnywhere, Category = "Context")
	TObjectPtr<AShooterNPC> Character;
	UPROPERTY(EditAnywhere, Category = "Output")
	TObjectPtr<AActor> TargetActor;
	UPROPERTY(EditAnywhere, Category = "Output")
	FVector InvestigateLocation = FVector::ZeroVector;
	UPROPERTY(EditAnywhere, Category = "Output")
	bool bHasTarget = false;
	UPROPERTY(EditAnywhere, Category = "Output")
	bool bHasInvestigateLocation = false;
	// Only actors with this tag are sensed.
	UPROPERTY(EditAnywhere, Category = "Parameter")
	FName SenseTag = FName(TEXT("Player"));
	// Degrees from the character's forward direction within which a stimulus is seen directly.
	UPROPERTY(EditAnywhere, Category = "Parameter")
	float DirectLineOfSightCone = 85.0f;
	UPROPERTY(EditAnywhere, Category = "Output")
	float LastStimulusStrength = 0.0f;
};

// Turns the controller's perception into a target to fight (seen directly) or a place to investigate (the
// strongest stimulus so far), while the state lasts.
USTRUCT()
struct FStateTreeSenseEnemiesTask : public FStateTreeTaskCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeSenseEnemiesInstanceData;

	const UScriptStruct* GetInstanceDataType() const override { return FInstanceDataType::StaticStruct(); }

	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};

USTRUCT()
struct FStateTreeLineOfSightToTargetConditionInstanceData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Context")
	TObjectPtr<AShooterNPC> Character;
	UPROPERTY(EditAnywhere, Category = "Condition")
	TObjectPtr<AActor> Target;
	// Degrees from the character's forward direction.
	UPROPERTY(EditAnywhere, Category = "Condition")
	float LineOfSightConeAngle = 35.0f;
	// Traces spread from the top of the target's bounds downwards (at least one).
	UPROPERTY(EditAnywhere, Category = "Condition")
	int32 NumberOfVerticalLineOfSightChecks = 5;
	// True: the condition holds with sight of the target; false: without.
	UPROPERTY(EditAnywhere, Category = "Condition")
	bool bMustHaveLineOfSight = true;
};

// Whether the character sees (or, reversed, does not see) its target.
USTRUCT()
struct FStateTreeLineOfSightToTargetCondition : public FStateTreeConditionCommonBase
{
	GENERATED_BODY()

	using FInstanceDataType = FStateTreeLineOfSightToTargetConditionInstanceData;

	const UScriptStruct* GetInstanceDataType() const override { return FInstanceDataType::StaticStruct(); }

	bool TestCondition(FStateTreeExecutionContext& Context) const override;
};
