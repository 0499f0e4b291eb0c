#pragma once

#include "CoreUObject/Struct.h"

#include <concepts>
#include <new>

class FArchive;
class FOutputDevice;
class UPackageMap;

// A reflected C++ struct (USTRUCT). Construction, destruction and copies go through the C++ type; comparison and
// text go through the C++ type when it offers them and through the properties otherwise.
class UScriptStruct : public UStruct
{
public:
	DECLARE_OSTREL_CLASS(UScriptStruct, UStruct)

	class ICppStructOps
	{
	public:
		ICppStructOps(int32 InSize, int32 InAlignment) : Size(InSize), Alignment(InAlignment) {}
		virtual ~ICppStructOps() = default;
		virtual void Construct(void* Dest) const = 0;
		virtual void Destruct(void* Dest) const = 0;
		virtual void Copy(void* Dest, const void* Src) const = 0;
		virtual bool HasIdentical() const = 0;
		virtual bool Identical(const void* A, const void* B) const = 0;
		virtual bool HasExportTextItem() const = 0;
		virtual void ExportTextItem(FString& Out, const void* Value, int32 PortFlags) const = 0;
		virtual bool HasImportTextItem() const = 0;
		// Reads the value and advances Buffer; false when the text is not this struct's form.
		virtual bool ImportTextItem(const TCHAR*& Buffer, void* Data, int32 PortFlags) const = 0;
		// A struct with its own wire form: bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess).
		virtual bool HasNetSerializer() const = 0;
		virtual bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess, void* Data) const = 0;
		int32 GetSize() const { return Size; }
		int32 GetAlignment() const { return Alignment; }

	private:
		int32 Size;
		int32 Alignment;
	};

	UScriptStruct() = default;

	void SetCppStructOps(ICppStructOps* Ops) { CppStructOps = Ops; }
	ICppStructOps* GetCppStructOps() const { return CppStructOps; }
	int32 GetStructureSize() const { return GetPropertiesSize(); }

	void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
	void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;
	void CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim = 1) const;
	bool CompareScriptStruct(const void* A, const void* B, uint32 PortFlags = 0) const;

	// "(Field=Value,...)" with the most basic struct's fields first, or the struct's own text form.
	void ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const;
	// Reads what ExportText writes (fields in any order, unknown fields skipped with a warning); null on malformed text.
	const TCHAR* ImportText(const TCHAR* Buffer, void* Value, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText,
		const FString& StructName) const;

private:
	ICppStructOps* CppStructOps = nullptr;
};

// Specialise for a struct whose text form is not "(Field=Value,...)":
//   static void Export(FString& Out, const T& Value, int32 PortFlags);
//   static bool Import(const TCHAR*& Buffer, T& Value, int32 PortFlags);
template <typename T>
struct TStructTextFormat
{
	static constexpr bool bCustom = false;
};

template <typename T>
class TCppStructOps final : public UScriptStruct::ICppStructOps
{
public:
	TCppStructOps() : ICppStructOps(static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T))) {}

	void Construct(void* Dest) const override { new (Dest) T(); }
	void Destruct(void* Dest) const override { static_cast<T*>(Dest)->~T(); }
	void Copy(void* Dest, const void* Src) const override { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); }

	bool HasIdentical() const override { return bHasEquality || bHasCustomIdentical; }
	bool Identical(const void* A, const void* B) const override
	{
		if constexpr (bHasCustomIdentical)
		{
			return TStructTextFormat<T>::Identical(*static_cast<const T*>(A), *static_cast<const T*>(B));
		}
		else if constexpr (bHasEquality)
		{
			return *static_cast<const T*>(A) == *static_cast<const T*>(B);
		}
		return false;
	}

	bool HasExportTextItem() const override { return TStructTextFormat<T>::bCustom; }
	void ExportTextItem(FString& Out, const void* Value, int32 PortFlags) const override
	{
		if constexpr (TStructTextFormat<T>::bCustom)
		{
			TStructTextFormat<T>::Export(Out, *static_cast<const T*>(Value), PortFlags);
		}
	}
	bool HasImportTextItem() const override { return TStructTextFormat<T>::bCustom; }
	bool ImportTextItem(const TCHAR*& Buffer, void* Data, int32 PortFlags) const override
	{
		if constexpr (TStructTextFormat<T>::bCustom)
		{
			return TStructTextFormat<T>::Import(Buffer, *static_cast<T*>(Data), PortFlags);
		}
		return false;
	}

	bool HasNetSerializer() const override { return bHasNetSerializer; }
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess, void* Data) const override
	{
		if constexpr (bHasNetSerializer)
		{
			return static_cast<T*>(Data)->NetSerialize(Ar, Map, bOutSuccess);
		}
		bOutSuccess = false;
		return false;
	}

private:
	static constexpr bool bHasNetSerializer = requires(T& Value, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess) {
		{
			Value.NetSerialize(Ar, Map, bOutSuccess)
		} -> std::convertible_to<bool>;
	};
	static constexpr bool bHasCustomIdentical = requires(const T& A, const T& B) { TStructTextFormat<T>::Identical(A, B); };
	static constexpr bool bHasEquality = requires(const T& A, const T& B) {
		{
			A == B
		} -> std::convertible_to<bool>;
	};
};
