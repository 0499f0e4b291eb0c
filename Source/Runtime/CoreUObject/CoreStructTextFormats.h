/*
 * Declares the custom text forms chosen at compile time by specializing TStructTextFormat for each
 * struct. In each one, bCustom marks the specialization as supplying its own Export and Import,
 * which must accept each other's text. The functions are static and keep no state between calls.
 */
#pragma once

#include "Core/Guid.h"
#include "Core/Math/Transform.h"
#include "CoreUObject/PrimaryAssetId.h"
#include "CoreUObject/ScriptStruct.h"
#include "CoreUObject/SoftObjectPath.h"

// Text forms of core structs whose fields are not their text: FGuid as 32 hex digits, FSoftObjectPath as its path,
// FPrimaryAssetId as "Type:Name", FTransform (private fields) as "(Rotation=(...),Translation=(...),Scale3D=(...))".
template <>
struct TStructTextFormat<FGuid>
{
	static constexpr bool bCustom = true;
	static void Export(FString& Out, const FGuid& Value, int32 PortFlags);
	// Returns false without moving Buffer when the text is not a GUID.
	static bool Import(const TCHAR*& Buffer, FGuid& Value, int32 PortFlags);
};

template <>
struct TStructTextFormat<FSoftObjectPath>
{
	static constexpr bool bCustom = true;
	static void Export(FString& Out, const FSoftObjectPath& Value, int32 PortFlags);
	static bool Import(const TCHAR*& Buffer, FSoftObjectPath& Value, int32 PortFlags);
};

template <>
struct TStructTextFormat<FPrimaryAssetId>
{
	static constexpr bool bCustom = true;
	static void Export(FString& Out, const FPrimaryAssetId& Value, int32 PortFlags);
	static bool Import(const TCHAR*& Buffer, FPrimaryAssetId& Value, int32 PortFlags);
};

template <>
struct TStructTextFormat<FPrimaryAssetType>
{
	static constexpr bool bCustom = true;
	static void Export(FString& Out, const FPrimaryAssetType& Value, int32 PortFlags);
	static bool Import(const TCHAR*& Buffer, FPrimaryAssetType& Value, int32 PortFlags);
};

template <>
struct TStructTextFormat<FTransform>
{
	static constexpr bool bCustom = true;
	static void Export(FString& Out, const FTransform& Value, int32 PortFlags);
	// Fields may come in any order or be left out; those left out keep what Value already holds.
	static bool Import(const TCHAR*& Buffer, FTransform& Value, int32 PortFlags);
	// Compares rotation, translation and scale through the getters.
	static bool Identical(const FTransform& A, const FTransform& B);
};
