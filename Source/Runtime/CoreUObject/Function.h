#pragma once

#include "CoreUObject/Struct.h"

class FProperty;

// A reflected function. Its properties are the parameters, laid out in a parameter block of ParmsSize bytes;
// the native thunk unpacks the block and calls the C++ body.
class UFunction : public UStruct
{
public:
	DECLARE_OSTREL_CLASS(UFunction, UStruct)

	using FNativeFuncPtr = void (*)(UObject* Context, void* Parms);
	using FValidateFuncPtr = bool (*)(UObject* Context, void* Parms);
	using FParmsFuncPtr = void (*)(void* Parms);

	UFunction() = default;

	EFunctionFlags FunctionFlags = FUNC_None;
	bool HasAnyFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) != 0; }
	bool HasAllFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) == Flags; }

	int32 ParmsSize = 0;
	int32 ParmsAlignment = 1;
	uint8 NumParms = 0;
	int32 ReturnValueOffset = INDEX_NONE;
	FNativeFuncPtr Func = nullptr;
	FValidateFuncPtr ValidateFunc = nullptr;
	FParmsFuncPtr InitParmsFunc = nullptr;
	FParmsFuncPtr DestroyParmsFunc = nullptr;

	UClass* GetOuterUClass() const;
	FProperty* GetReturnProperty() const;
	// Parameters in declaration order (the return value last).
	TArray<FProperty*> GetParameters() const { return GetOwnProperties(); }

	// Constructs / destroys a parameter block of ParmsSize bytes.
	void InitializeParms(void* Parms) const;
	void DestroyParms(void* Parms) const;

	// Runs the native body on Object: a validated function whose _Validate fails does not run (and says so).
	// Returns false when nothing ran (no native body, or validation failed).
	bool Invoke(UObject* Object, void* Parms) const;

	// Same parameter count, and each parameter of the same size and type text.
	bool IsSignatureCompatibleWith(const UFunction* Other) const;

	// Counts parameters and finds the return value once all parameters are added.
	void FinishBuilding();
};
