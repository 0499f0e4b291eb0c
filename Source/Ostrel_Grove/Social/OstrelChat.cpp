#include "Ostrel_Grove/Social/OstrelChat.h"

UOstrelChat::UOstrelChat(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	SetIsReplicatedByDefault(true);
}
