#pragma once

#include "Core/CoreTypes.h"
#include "CoreUObject/ObjectFlags.h"

#include <type_traits>

class UObject;
class UClass;
class UScriptStruct;
class UEnum;
class UFunction;
class FObjectInitializer;
class FReferenceCollector;

// Reflection markers. The compiler ignores them; HeaderTool reads them and writes the tables.
#define UCLASS(...)
#define USTRUCT(...)
#define UENUM(...)
#define UINTERFACE(...)
#define UPROPERTY(...)
#define UFUNCTION(...)
#define UMETA(...)
#define UPARAM(...)
#define UDELEGATE(...)

// GENERATED_BODY() names the macro HeaderTool wrote for this file and line: CURRENT_FILE_ID comes from the
// header's own .generated.h, which must be its last include.
#define OSTREL_BODY_MACRO_COMBINE_INNER(A, B, C, D) A##B##C##D
#define OSTREL_BODY_MACRO_COMBINE(A, B, C, D) OSTREL_BODY_MACRO_COMBINE_INNER(A, B, C, D)
#define GENERATED_BODY(...) OSTREL_BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_BODY)
#define GENERATED_UCLASS_BODY(...) GENERATED_BODY()
#define GENERATED_USTRUCT_BODY(...) GENERATED_BODY()
#define GENERATED_UINTERFACE_BODY(...) GENERATED_BODY()
#define GENERATED_IINTERFACE_BODY(...) GENERATED_BODY()

#ifndef WITH_EDITOR
#define WITH_EDITOR 0
#endif
#ifndef WITH_EDITORONLY_DATA
#define WITH_EDITORONLY_DATA 0
#endif

// The reflection of a UENUM and a USTRUCT; HeaderTool writes the specialisations.
template <typename T>
UEnum* StaticEnum();
template <typename T>
UScriptStruct* StaticStruct();

// What every reflected class declares: its class object, Super/ThisClass and the constructor the object system
// calls (the one taking FObjectInitializer when the class has it, else the default one).
#define DECLARE_OSTREL_CLASS(TClass, TSuperClass)                                                                          \
	using Super = TSuperClass;                                                                                             \
	using ThisClass = TClass;                                                                                              \
	static UClass* StaticClass();                                                                                          \
	friend struct Z_Statics_##TClass;                                                                                      \
	static UObject* __OstrelConstruct(const FObjectInitializer& Initializer) { return __OstrelConstructAs<TClass>(Initializer); } \
	template <typename TSelf>                                                                                              \
	static UObject* __OstrelConstructAs(const FObjectInitializer& Initializer)                                             \
	{                                                                                                                      \
		if constexpr (std::is_abstract_v<TSelf>)                                                                           \
		{                                                                                                                  \
			(void)Initializer;                                                                                             \
			return nullptr;                                                                                                \
		}                                                                                                                  \
		else if constexpr (requires { TSelf(Initializer); })                                                               \
		{                                                                                                                  \
			return new TSelf(Initializer);                                                                                 \
		}                                                                                                                  \
		else                                                                                                               \
		{                                                                                                                  \
			(void)Initializer;                                                                                             \
			return new TSelf();                                                                                            \
		}                                                                                                                  \
	}

// Mirror declarations for HeaderTool sit in "#if !CPP" blocks: the compiler skips them, HeaderTool reads them.
#ifndef CPP
#define CPP 1
#endif
