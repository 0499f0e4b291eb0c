// UActorComponent's part in networking: a replicated component's remote calls travel on its owner's channel.
#include "Engine/Components/ActorComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/Replication/NetDriver.h"

int32 UActorComponent::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	AActor* Owner = GetOwner();
	// A component that does not replicate has no copy on the other side to call.
	if (!Owner || !GetIsReplicated())
	{
		return FunctionCallspace::Local;
	}
	return Owner->GetFunctionCallspace(Function, Stack);
}

bool UActorComponent::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
	AActor* Owner = GetOwner();
	UNetDriver* Driver = Owner ? Owner->GetNetDriver() : nullptr;
	if (!Driver)
	{
		return false;
	}
	Driver->ProcessRemoteFunction(Owner, Function, Parms, this);
	return true;
}
