#pragma once

#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"

// How the renderer reads the quality levels and switches the settings drive through console variables.
namespace RenderQuality
{
// The variable's value, or Default where it is not registered.
inline int32 GetInt(const TCHAR* Name, int32 Default)
{
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
	return Variable ? Variable->GetInt() : Default;
}

// A table's entry for a quality level, the nearest end for a level past either.
template <int32 N>
int32 ByQuality(const int32 (&Table)[N], int32 Quality)
{
	return Table[FMath::Clamp(Quality, 0, N - 1)];
}
} // namespace RenderQuality
