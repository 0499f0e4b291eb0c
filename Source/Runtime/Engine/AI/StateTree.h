#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "CoreUObject/DataAsset.h"

#include "StateTree.generated.h"

// What makes a state leave for a transition's target: its tasks finishing (any way, well or badly), or every frame
// while its conditions hold.
UENUM()
enum class EStateTreeTransitionTrigger : uint8
{
	OnStateCompleted,
	OnStateSucceeded,
	OnStateFailed,
	OnTick,
};

// One task or condition of a tree: the node's struct, the values its instance data starts with, and the fields it
// takes afresh from elsewhere each time it runs.
USTRUCT()
struct FStateTreeNodeDesc
{
	GENERATED_BODY()

	// The name other nodes' bindings read this node's instance data by.
	UPROPERTY(EditAnywhere)
	FName Id;
	// The node's struct by its C++ name ("FStateTreeDelayTask").
	UPROPERTY(EditAnywhere)
	FString Node;
	// Instance data field to its text value.
	UPROPERTY(EditAnywhere)
	TMap<FName, FString> Values;
	// Instance data field to its source: "Context.Owner" (the tree's owner), "Context.Pawn" (the owner's pawn, or
	// the owner when it is one), "Context.Controller" (the owner's controller, or the owner when it is one), or
	// "<node id>.<field>" of a node of an active state.
	UPROPERTY(EditAnywhere)
	TMap<FName, FString> Bindings;
};

USTRUCT()
struct FStateTreeTransitionDesc
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	EStateTreeTransitionTrigger Trigger = EStateTreeTransitionTrigger::OnStateCompleted;
	// The state to go to; its first child whose enter conditions hold is entered with it.
	UPROPERTY(EditAnywhere)
	FName Target;
	// All must hold.
	UPROPERTY(EditAnywhere)
	TArray<FStateTreeNodeDesc> Conditions;
};

USTRUCT()
struct FStateTreeStateDesc
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name;
	// None for the root; children are tried in the order they are listed.
	UPROPERTY(EditAnywhere)
	FName Parent;
	UPROPERTY(EditAnywhere)
	TArray<FStateTreeNodeDesc> Tasks;
	// A state is selected only while all of these hold.
	UPROPERTY(EditAnywhere)
	TArray<FStateTreeNodeDesc> EnterConditions;
	// Tried from the active leaf up to the root; the first that fires wins.
	UPROPERTY(EditAnywhere)
	TArray<FStateTreeTransitionDesc> Transitions;
};

// A state tree as designers author it: states in a hierarchy, each with tasks that run while it is active, enter
// conditions, and transitions. The first state without a parent is the root.
UCLASS(BlueprintType)
class UStateTree : public UDataAsset
{
	GENERATED_BODY()

public:
	UStateTree() = default;

	UPROPERTY(EditAnywhere)
	TArray<FStateTreeStateDesc> States;
};
