/*
 * Makes the chat component replicate by default from its construction onwards.
 */
#include "Ostrel_Grove/OstrelChat.h"

UOstrelChat::UOstrelChat(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	SetIsReplicatedByDefault(true);
}
