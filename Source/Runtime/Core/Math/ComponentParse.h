#pragma once

#include "Core/String.h"

namespace UE::Math::Private
{
// Reads the number after Key ("X=", "Pitch=") in text such as "X=1.0 Y=2.0 Z=3.0". The key matches ignoring ASCII
// case and only at the start of a word, so "Y=" is not found inside "XY=". False when the key is missing or no
// finite number follows it; OutValue is then left unchanged.
bool ParseComponent(const FString& Text, const TCHAR* Key, double& OutValue);
// The same for a whole number that fits in int32.
bool ParseComponent(const FString& Text, const TCHAR* Key, int32& OutValue);
} // namespace UE::Math::Private
