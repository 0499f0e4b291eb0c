#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"

// Stalkers move with the game's movement, so generated floors are no movement base for them either.
AOstrelStalker::AOstrelStalker(const FObjectInitializer& ObjectInitializer)
	: ACharacter(ObjectInitializer.SetDefaultSubobjectClass<UOstrelCharacterMovement>(ACharacter::CharacterMovementComponentName))
{
	bReplicates = true;
}
