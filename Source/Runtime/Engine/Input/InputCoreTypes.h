#pragma once

// The engine's reflection of the key type the widgets declare (Slate/Input/InputCoreTypes.h), so that key mappings
// read from configuration and content; and what happened to a key. HeaderTool reads the mirror below; the compiler
// skips it and uses the real type.

#include "CoreUObject/CoreUObject.h"
#include "CoreUObject/NoExportTypes.h"
#include "CoreUObject/ScriptStruct.h"
#include "Slate/Input/InputCoreTypes.h"

#include "InputCoreTypes.generated.h"

#if !CPP
USTRUCT(NoExport)
struct FKey
{
	UPROPERTY() FName KeyName;
};
#endif

// Keys are written as their bare names in configuration and content ("Key=Gamepad_LeftY").
template <>
struct TStructTextFormat<FKey>
{
	static constexpr bool bCustom = true;
	static void Export(FString& Out, const FKey& Value, int32 PortFlags);
	static bool Import(const TCHAR*& Buffer, FKey& Value, int32 PortFlags);
};

// What happened to a key.
UENUM(BlueprintType)
enum EInputEvent : uint8
{
	IE_Pressed,
	IE_Released,
	IE_Repeat,
	IE_DoubleClick,
	IE_Axis,
};
