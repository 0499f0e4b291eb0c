// AActor's part in networking: where its remote calls run and which connection and driver it belongs to.
#include "Engine/GameFramework/Actor.h"

#include "CoreUObject/Function.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"

UNetDriver* AActor::GetNetDriver() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetNetDriver() : nullptr;
}

UNetConnection* AActor::GetNetConnection() const
{
	const UNetDriver* Driver = GetNetDriver();
	return Driver ? Driver->GetOwningConnection(this) : nullptr;
}

void AActor::PostNetReceiveLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, const FVector& NewVelocity)
{
	SetActorLocationAndRotation(NewLocation, NewRotation, false, nullptr, ETeleportType::TeleportPhysics);
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->ComponentVelocity = NewVelocity;
	}
}

void AActor::ForceNetUpdate()
{
	if (UNetDriver* Driver = GetNetDriver())
	{
		Driver->ForceNetUpdate(this);
	}
}

int32 AActor::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	UNetDriver* Driver = GetNetDriver();
	// An actor that does not replicate has no other side to call.
	if (!Function || !Driver || GetNetMode() == NM_Standalone || (GetLocalRole() == ROLE_Authority && GetRemoteRole() == ROLE_None))
	{
		return FunctionCallspace::Local;
	}
	if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
	{
		return Driver->IsServer() && bReplicates ? (FunctionCallspace::Local | FunctionCallspace::Remote) : FunctionCallspace::Local;
	}
	if (Driver->IsServer())
	{
		if (Function->HasAnyFunctionFlags(FUNC_NetServer))
		{
			return FunctionCallspace::Local;
		}
		if (Driver->GetOwningConnection(this))
		{
			return FunctionCallspace::Remote;
		}
		// A Client call on an actor of this machine's own player (a listen server) runs here; one without an
		// owning player has nowhere to go.
		for (const AActor* Current = this; Current; Current = Current->GetOwner())
		{
			if (const APlayerController* Controller = Cast<APlayerController>(Current))
			{
				return Controller->IsLocalController() ? FunctionCallspace::Local : FunctionCallspace::Absorbed;
			}
		}
		return FunctionCallspace::Absorbed;
	}
	if (!Function->HasAnyFunctionFlags(FUNC_NetServer) || GetLocalRole() == ROLE_Authority)
	{
		return FunctionCallspace::Local;
	}
	return Driver->GetOwningConnection(this) ? FunctionCallspace::Remote : FunctionCallspace::Absorbed;
}

bool AActor::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
	UNetDriver* Driver = GetNetDriver();
	if (!Driver)
	{
		return false;
	}
	Driver->ProcessRemoteFunction(this, Function, Parms);
	return true;
}
