#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

AOstrelStalker::AOstrelStalker(const FObjectInitializer& ObjectInitializer) : ACharacter(ObjectInitializer)
{
	bReplicates = true;
}
