/*
 * A marked class without the body macro, reported at the class marker.
 */
#pragma once
#include "CoreUObject/Object.h"
#include "MissingBody.generated.h"

UCLASS()
class UNoBody : public UObject
{
public:
	int32 Value = 0;
};
