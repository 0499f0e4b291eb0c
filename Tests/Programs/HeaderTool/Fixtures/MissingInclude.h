/*
 * A marked struct whose header lacks its own generated include.
 */
#pragma once
#include "CoreUObject/Object.h"

USTRUCT()
struct FNoInclude
{
	GENERATED_BODY()
};
