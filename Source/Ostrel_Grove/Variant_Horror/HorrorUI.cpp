/*
 * Relays the character's two sprint delegates to the Blueprint events. The handlers in between are
 * UFUNCTIONs because a dynamic delegate finds its target by function name.
 */
#include "Ostrel_Grove/Variant_Horror/HorrorUI.h"

#include "Ostrel_Grove/Variant_Horror/HorrorCharacter.h"

void UHorrorUI::BindToCharacter(AHorrorCharacter* Character)
{
	if (!Character)
	{
		return;
	}
	Character->OnSprintMeterUpdated.AddUniqueDynamic(this, &UHorrorUI::OnSprintMeterUpdated);
	Character->OnSprintStateChanged.AddUniqueDynamic(this, &UHorrorUI::OnSprintStateChanged);
}

void UHorrorUI::OnSprintMeterUpdated(float Percent)
{
	BP_SprintMeterUpdated(Percent);
}

void UHorrorUI::OnSprintStateChanged(bool bSprinting)
{
	BP_SprintStateChanged(bSprinting);
}
