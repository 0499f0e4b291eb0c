/*
 * Appends key mappings to a context; the returned reference holds only until Mappings reallocates.
 */
#include "Engine/Input/InputMappingContext.h"

FEnhancedActionKeyMapping& UInputMappingContext::MapKey(UInputAction* Action, const FKey& Key)
{
	FEnhancedActionKeyMapping Mapping;
	Mapping.Action = Action;
	Mapping.Key = Key;
	return Mappings[Mappings.Add(Mapping)];
}
