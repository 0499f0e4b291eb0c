/*
 * Switches ticking off at construction; a derived constructor can enable it again.
 */
#include "Engine/GameFramework/Info.h"

AInfo::AInfo(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = false;
}
