#pragma once

#include "CoreUObject/Object.h"

// The reflected side of a native interface: UINTERFACE() class UFoo : public UInterface, with the C++ interface
// IFoo beside it. Classes list IFoo among their bases; Cast<IFoo>(Object) and Object->Implements<UFoo>() find it.
class UInterface : public UObject
{
public:
	DECLARE_OSTREL_CLASS(UInterface, UObject)

	UInterface() = default;
};
