/*
 * Defines the bit flags for objects, object table slots, classes, properties, functions and text
 * conversion, together with operators that keep combined flags in their enum type. Object flags
 * are stored on the object, while EInternalObjectFlags belong to its slot in the object table, so
 * the two sets are read and changed by different calls. Masks such as CLASS_Inherit and
 * CPF_PropagateToInner select which flags pass from one owner to another. Not every enum has the
 * full set of operators, which decides how its flags can be cleared.
 */
#pragma once

#include "Core/CoreTypes.h"

#include <type_traits>

// A scoped enum has no built-in bit operators, so this generates them through the underlying type.
// The result of & is still the enum and does not convert to bool, so a test has to compare it with
// None.
#define OSTREL_ENUM_CLASS_FLAGS(Enum)                                                                                      \
	inline constexpr Enum operator|(Enum A, Enum B)                                                                        \
	{                                                                                                                      \
		return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(A) | static_cast<std::underlying_type_t<Enum>>(B)); \
	}                                                                                                                      \
	inline constexpr Enum operator&(Enum A, Enum B)                                                                        \
	{                                                                                                                      \
		return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(A) & static_cast<std::underlying_type_t<Enum>>(B)); \
	}                                                                                                                      \
	inline constexpr Enum operator~(Enum A) { return static_cast<Enum>(~static_cast<std::underlying_type_t<Enum>>(A)); }  \
	inline Enum& operator|=(Enum& A, Enum B) { return A = A | B; }                                                         \
	inline Enum& operator&=(Enum& A, Enum B) { return A = A & B; }

// Object flags, kept on each object.
enum EObjectFlags : uint32
{
	RF_NoFlags = 0,
	RF_Public = 1u << 0,
	RF_Standalone = 1u << 1,
	RF_MarkAsNative = 1u << 2,
	RF_Transactional = 1u << 3,
	RF_ClassDefaultObject = 1u << 4,
	RF_ArchetypeObject = 1u << 5,
	RF_Transient = 1u << 6,
	// Separate from EInternalObjectFlags::RootSet, which is the bit that AddToRoot sets and
	// IsRooted reads. Setting this one through SetFlags does not make IsRooted true.
	RF_MarkAsRootSet = 1u << 7,
	RF_TagGarbageTemp = 1u << 8,
	RF_NeedInitialization = 1u << 9,
	RF_NeedLoad = 1u << 10,
	// Bit 11 has no name in this list, nor have bits 13, 14, 22 and 26 to 31.
	RF_NeedPostLoad = 1u << 12,
	// ConditionalBeginDestroy sets this before calling BeginDestroy, and IsBeingDestroyed reads
	// it. Clearing it would let the begin step run a second time.
	RF_BeginDestroyed = 1u << 15,
	RF_FinishDestroyed = 1u << 16,
	RF_BeingRegenerated = 1u << 17,
	// The default subobject lookups on UObject filter by this bit, and IsNameStableForNetworking
	// accepts it as a sign of a stable path.
	RF_DefaultSubObject = 1u << 18,
	RF_WasLoaded = 1u << 19,
	RF_TextExportTransient = 1u << 20,
	RF_LoadCompleted = 1u << 21,
	RF_DuplicateTransient = 1u << 23,
	RF_StrongRefOnFrame = 1u << 24,
	RF_NonPIEDuplicateTransient = 1u << 25,
	// Includes the bits without names, so HasAllFlags(RF_AllFlags) is true only when the full 32
	// bits are set.
	RF_AllFlags = 0xFFFFFFFFu,
};

// Without this overload, joining two values would give a uint32, which does not convert back to
// EObjectFlags without a cast.
inline constexpr EObjectFlags operator|(EObjectFlags A, EObjectFlags B)
{
	return static_cast<EObjectFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}
inline constexpr EObjectFlags operator&(EObjectFlags A, EObjectFlags B)
{
	return static_cast<EObjectFlags>(static_cast<uint32>(A) & static_cast<uint32>(B));
}
// Inverts the unnamed bits too, so the result is a mask for & and not a set to store. ~RF_Public
// is 0xFFFFFFFE; ClearFlags uses such a mask to drop a bit and keep the rest.
inline constexpr EObjectFlags operator~(EObjectFlags A)
{
	return static_cast<EObjectFlags>(~static_cast<uint32>(A));
}
inline EObjectFlags& operator|=(EObjectFlags& A, EObjectFlags B)
{
	return A = A | B;
}
inline EObjectFlags& operator&=(EObjectFlags& A, EObjectFlags B)
{
	return A = A & B;
}

// Objects carrying these flags survive a collection that keeps flags (loaded assets are standalone).
inline constexpr EObjectFlags GARBAGE_COLLECTION_KEEPFLAGS = RF_Standalone;
// Works out as 0x3B (1 + 2 + 8 + 16 + 32). RF_Transient and the destruction flags lie outside it.
inline constexpr EObjectFlags RF_Load = RF_Public | RF_Standalone | RF_Transactional | RF_ClassDefaultObject | RF_ArchetypeObject;

// Flags the object table keeps per slot, outside the object itself.
enum class EInternalObjectFlags : uint32
{
	None = 0,
	RootSet = 1u << 0,
	// Can stand together with RootSet, giving 3, because MarkAsGarbage sets it on rooted objects
	// as well.
	Garbage = 1u << 1,
	Unreachable = 1u << 2,
	Native = 1u << 3,
	PendingConstruction = 1u << 4,
};
// Has to follow the complete enum, since the generated functions ask for its underlying type.
OSTREL_ENUM_CLASS_FLAGS(EInternalObjectFlags)

enum EClassFlags : uint64
{
	CLASS_None = 0,
	CLASS_Abstract = 1ull << 0,
	CLASS_DefaultConfig = 1ull << 1,
	CLASS_Config = 1ull << 2,
	CLASS_Transient = 1ull << 3,
	CLASS_Optional = 1ull << 4,
	CLASS_MatchedSerializers = 1ull << 5,
	CLASS_ProjectUserConfig = 1ull << 6,
	CLASS_Native = 1ull << 7,
	CLASS_NotPlaceable = 1ull << 9,
	CLASS_PerObjectConfig = 1ull << 10,
	CLASS_EditInlineNew = 1ull << 12,
	CLASS_Interface = 1ull << 14,
	CLASS_Const = 1ull << 16,
	CLASS_MinimalAPI = 1ull << 19,
	CLASS_Deprecated = 1ull << 25,
	CLASS_GlobalUserConfig = 1ull << 27,
	// The list is not in numeric order here: bit 21 comes after bit 27, and bit 18 follows bit 29.
	// Look through the whole enum before giving a new flag a bit.
	CLASS_DefaultToInstanced = 1ull << 21,
	CLASS_NonTransient = 1ull << 28,
	CLASS_Intrinsic = 1ull << 29,
	CLASS_CompiledFromBlueprint = 1ull << 18,
	CLASS_Constructed = 1ull << 30,
	// Inherited by subclasses when a class is made.
	CLASS_Inherit = CLASS_Transient | CLASS_Optional | CLASS_DefaultConfig | CLASS_Config | CLASS_PerObjectConfig |
					CLASS_ProjectUserConfig | CLASS_GlobalUserConfig | CLASS_NotPlaceable | CLASS_Const | CLASS_DefaultToInstanced,
};
inline constexpr EClassFlags operator|(EClassFlags A, EClassFlags B)
{
	return static_cast<EClassFlags>(static_cast<uint64>(A) | static_cast<uint64>(B));
}
// Masking a parent's flags with CLASS_Inherit keeps what a subclass takes over. CLASS_Abstract |
// CLASS_Config is 5, and 5 & CLASS_Inherit is 4, so being abstract is not passed on.
inline constexpr EClassFlags operator&(EClassFlags A, EClassFlags B)
{
	return static_cast<EClassFlags>(static_cast<uint64>(A) & static_cast<uint64>(B));
}
inline constexpr EClassFlags operator~(EClassFlags A)
{
	return static_cast<EClassFlags>(~static_cast<uint64>(A));
}
// There is no matching &= for this enum, so a flag is cleared with Flags = Flags & ~X.
inline EClassFlags& operator|=(EClassFlags& A, EClassFlags B)
{
	return A = A | B;
}

enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 1ull << 0,
	CPF_ConstParm = 1ull << 1,
	CPF_BlueprintVisible = 1ull << 2,
	CPF_ExportObject = 1ull << 3,
	CPF_BlueprintReadOnly = 1ull << 4,
	CPF_Net = 1ull << 5,
	CPF_EditFixedSize = 1ull << 6,
	CPF_Parm = 1ull << 7,
	CPF_OutParm = 1ull << 8,
	CPF_ZeroConstructor = 1ull << 9,
	CPF_ReturnParm = 1ull << 10,
	CPF_DisableEditOnTemplate = 1ull << 11,
	CPF_NonNullable = 1ull << 12,
	CPF_Transient = 1ull << 13,
	CPF_Config = 1ull << 14,
	CPF_RequiredParm = 1ull << 15,
	CPF_DisableEditOnInstance = 1ull << 16,
	CPF_EditConst = 1ull << 17,
	CPF_GlobalConfig = 1ull << 18,
	CPF_InstancedReference = 1ull << 19,
	CPF_DuplicateTransient = 1ull << 21,
	CPF_SaveGame = 1ull << 24,
	CPF_NoClear = 1ull << 25,
	CPF_ReferenceParm = 1ull << 27,
	CPF_BlueprintAssignable = 1ull << 28,
	CPF_Deprecated = 1ull << 29,
	CPF_IsPlainOldData = 1ull << 30,
	CPF_RepSkip = 1ull << 31,
	// The first flag beyond 32 bits, with the value 4294967296. Stored in a uint32 it would become
	// 0, so property flags have to travel in 64-bit variables, and the shift needs a 64-bit 1.
	CPF_RepNotify = 1ull << 32,
	CPF_Interp = 1ull << 33,
	CPF_NonTransactional = 1ull << 34,
	CPF_EditorOnly = 1ull << 35,
	CPF_NoDestructor = 1ull << 36,
	CPF_AutoWeak = 1ull << 38,
	CPF_ContainsInstancedReference = 1ull << 39,
	CPF_AssetRegistrySearchable = 1ull << 40,
	CPF_SimpleDisplay = 1ull << 41,
	CPF_AdvancedDisplay = 1ull << 42,
	CPF_Protected = 1ull << 43,
	CPF_BlueprintCallable = 1ull << 44,
	CPF_BlueprintAuthorityOnly = 1ull << 45,
	CPF_TextExportTransient = 1ull << 46,
	CPF_NonPIEDuplicateTransient = 1ull << 47,
	CPF_ExposeOnSpawn = 1ull << 48,
	CPF_PersistentInstance = 1ull << 49,
	CPF_UObjectWrapper = 1ull << 50,
	CPF_HasGetValueTypeHash = 1ull << 51,
	CPF_NativeAccessSpecifierPublic = 1ull << 52,
	CPF_NativeAccessSpecifierProtected = 1ull << 53,
	CPF_NativeAccessSpecifierPrivate = 1ull << 54,
	CPF_SkipSerialization = 1ull << 55,
};
inline constexpr EPropertyFlags operator|(EPropertyFlags A, EPropertyFlags B)
{
	return static_cast<EPropertyFlags>(static_cast<uint64>(A) | static_cast<uint64>(B));
}
// Also the way to apply CPF_PropagateToInner: CPF_Edit | CPF_Config is 0x4001, and masking leaves
// 0x4000, so the inner property gets the config flag but not the edit flag.
inline constexpr EPropertyFlags operator&(EPropertyFlags A, EPropertyFlags B)
{
	return static_cast<EPropertyFlags>(static_cast<uint64>(A) & static_cast<uint64>(B));
}
inline constexpr EPropertyFlags operator~(EPropertyFlags A)
{
	return static_cast<EPropertyFlags>(~static_cast<uint64>(A));
}
// As with class flags, only |= exists; clearing goes through & and ~ with a plain assignment.
inline EPropertyFlags& operator|=(EPropertyFlags& A, EPropertyFlags B)
{
	return A = A | B;
}

// Flags a container's inner property takes from the property that holds it.
inline constexpr EPropertyFlags CPF_PropagateToInner = CPF_ExportObject | CPF_InstancedReference | CPF_ContainsInstancedReference |
													   CPF_Config | CPF_EditConst | CPF_Deprecated | CPF_EditorOnly | CPF_AutoWeak |
													   CPF_UObjectWrapper;

enum EFunctionFlags : uint32
{
	FUNC_None = 0,
	FUNC_Final = 1u << 0,
	FUNC_RequiredAPI = 1u << 1,
	FUNC_BlueprintAuthorityOnly = 1u << 2,
	FUNC_BlueprintCosmetic = 1u << 3,
	// ProcessEvent tests this bit alone before asking for a callspace. A function with
	// FUNC_NetServer but without this bit is simply invoked locally.
	FUNC_Net = 1u << 6,
	FUNC_NetReliable = 1u << 7,
	FUNC_NetRequest = 1u << 8,
	FUNC_Exec = 1u << 9,
	FUNC_Native = 1u << 10,
	FUNC_Event = 1u << 11,
	FUNC_NetResponse = 1u << 12,
	FUNC_Static = 1u << 13,
	FUNC_NetMulticast = 1u << 14,
	FUNC_MulticastDelegate = 1u << 16,
	FUNC_Public = 1u << 17,
	FUNC_Private = 1u << 18,
	FUNC_Protected = 1u << 19,
	FUNC_Delegate = 1u << 20,
	FUNC_NetServer = 1u << 21,
	FUNC_HasOutParms = 1u << 22,
	FUNC_HasDefaults = 1u << 23,
	FUNC_NetClient = 1u << 24,
	FUNC_BlueprintCallable = 1u << 26,
	FUNC_BlueprintEvent = 1u << 27,
	FUNC_BlueprintPure = 1u << 28,
	FUNC_Const = 1u << 30,
	// Uses the top bit of the 32, so the literal has to be unsigned and the value must not be kept
	// in a signed type where its sign would matter.
	FUNC_NetValidate = 1u << 31,
	// Works out as 0x012040C0. FUNC_NetRequest, FUNC_NetResponse and FUNC_NetValidate are not part
	// of it, so masking with it drops them.
	FUNC_NetFuncFlags = FUNC_Net | FUNC_NetReliable | FUNC_NetServer | FUNC_NetClient | FUNC_NetMulticast,
};
inline constexpr EFunctionFlags operator|(EFunctionFlags A, EFunctionFlags B)
{
	return static_cast<EFunctionFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}
// This enum has no ~ overload: Flags & ~FUNC_Net is computed as a uint32 and must be cast back to
// EFunctionFlags before it is stored.
inline constexpr EFunctionFlags operator&(EFunctionFlags A, EFunctionFlags B)
{
	return static_cast<EFunctionFlags>(static_cast<uint32>(A) & static_cast<uint32>(B));
}
inline EFunctionFlags& operator|=(EFunctionFlags& A, EFunctionFlags B)
{
	return A = A | B;
}

// Flags for text export and import; only the ones this runtime reads.
enum EPropertyPortFlags : uint32
{
	// No operators are defined for these flags. PPF_Delimited | PPF_ConfigOnly becomes a plain
	// integer, 0x2002 (2 + 8192), which the integer PortFlags parameters of the property methods
	// accept.
	PPF_None = 0,
	// Strings and names inside a struct, array or map are written quoted and read back from quotes.
	PPF_Delimited = 1u << 1,
	// Config values: strings and names are written plain.
	PPF_ConfigOnly = 1u << 13,
};
