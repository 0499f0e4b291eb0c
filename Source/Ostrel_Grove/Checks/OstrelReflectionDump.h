#pragma once

// A text picture of an object's reflected state, for checks that must prove an operation changed nothing.

#include "Core/String.h"

class UObject;

namespace OstrelReflectionDump
{
// Appends one line "<property>[<index>]=<exported value>" for every element of every reflected property of the
// object's class, inherited ones included; a property without a name is written "None".
void AppendPropertyText(const UObject& Object, FString& OutText);
} // namespace OstrelReflectionDump
