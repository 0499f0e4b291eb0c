#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Guid.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "Core/String.h"

#include <type_traits>

// A two-way stream: the same operator<< code writes a value when saving and reads it back when loading, so a type's
// wire form is written once. Numbers travel little-endian in their in-memory width. A loading archive never trusts a
// length it reads: every length-prefixed value asks ReserveRead first, so a hostile length cannot make it allocate
// more than the data it holds, and once in error every later read yields zeros.
class FArchive
{
public:
	virtual ~FArchive() = default;

	bool IsLoading() const { return bArIsLoading; }
	bool IsSaving() const { return bArIsSaving; }
	bool IsError() const { return bArIsError; }
	virtual void SetError() { bArIsError = true; }
	void ClearError() { bArIsError = false; }
	// Bit streams say so, so that a type can pick its compact network form.
	bool IsNetArchive() const { return bArIsNetArchive; }

	// Raw bytes.
	virtual void Serialize(void* Data, int64 NumBytes) = 0;
	// The low LengthBits bits of Data, least significant bit first; byte archives round up to whole bytes.
	virtual void SerializeBits(void* Data, int64 LengthBits);
	// Bit streams use one bit; byte archives the engine's four-byte form (anything but 0 or 1 is an error on load).
	virtual void SerializeBool(bool& Value);
	// A value in [0, ValueMax). Byte archives use four bytes; a loaded value outside the range is an error.
	virtual void SerializeInt(uint32& Value, uint32 ValueMax);
	// 7 value bits a byte, lowest group first, the low bit of each byte saying "more follows" (at most five bytes).
	virtual void SerializeIntPacked(uint32& Value);

	// Position and size in bytes where the archive knows them, else -1.
	virtual int64 Tell() const { return -1; }
	virtual int64 TotalSize() const { return -1; }
	// Called before a length-prefixed read allocates: false, with the archive in error, when NumBytes more cannot
	// be there. Saving archives always agree.
	virtual bool ReserveRead(int64 NumBytes);

	// The largest single length-prefixed value (string, array) a loading archive of unknown size accepts.
	static constexpr int64 MaxUnboundedReadBytes = 16 * 1024 * 1024;

protected:
	void SetIsLoading(bool bLoading)
	{
		bArIsLoading = bLoading;
		bArIsSaving = !bLoading;
	}
	void SetIsNetArchive(bool bNet) { bArIsNetArchive = bNet; }

private:
	bool bArIsLoading = false;
	bool bArIsSaving = false;
	bool bArIsError = false;
	bool bArIsNetArchive = false;
};

template <typename T>
	requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
FArchive& operator<<(FArchive& Ar, T& Value)
{
	Ar.Serialize(&Value, sizeof(T));
	return Ar;
}

inline FArchive& operator<<(FArchive& Ar, bool& Value)
{
	Ar.SerializeBool(Value);
	return Ar;
}

// The engine's string form: int32 count including the terminator, positive for one byte per character (text that
// is pure ASCII), negative for UTF-16 units; 0 for the empty string.
FArchive& operator<<(FArchive& Ar, FString& Value);
// Names travel as their text.
FArchive& operator<<(FArchive& Ar, FName& Value);
// The four words A, B, C, D.
FArchive& operator<<(FArchive& Ar, FGuid& Value);
// Pitch, Yaw, Roll at full precision; the compact network forms are in RotatorNetSerialization.h.
FArchive& operator<<(FArchive& Ar, FRotator& Value);

template <typename T>
FArchive& operator<<(FArchive& Ar, UE::Math::TVector<T>& Value)
{
	return Ar << Value.X << Value.Y << Value.Z;
}

// int32 count, then the elements. Loading grows the array as elements arrive rather than trusting the count, so a
// forged count costs at most what the data really holds.
template <typename T>
FArchive& operator<<(FArchive& Ar, TArray<T>& Value)
{
	int32 Num = Value.Num();
	Ar << Num;
	if (Ar.IsSaving())
	{
		if constexpr (std::is_same_v<T, uint8>)
		{
			Ar.Serialize(Value.GetData(), Num);
		}
		else
		{
			for (T& Element : Value)
			{
				Ar << Element;
			}
		}
		return Ar;
	}

	Value.Reset();
	if (Ar.IsError())
	{
		return Ar;
	}
	if (Num < 0)
	{
		Ar.SetError();
		return Ar;
	}
	if constexpr (std::is_same_v<T, uint8>)
	{
		if (Ar.ReserveRead(Num))
		{
			Value.SetNum(Num);
			Ar.Serialize(Value.GetData(), Num);
		}
	}
	else
	{
		// Every element takes at least one bit.
		if (!Ar.ReserveRead((static_cast<int64>(Num) + 7) / 8))
		{
			return Ar;
		}
		for (int32 Index = 0; Index < Num && !Ar.IsError(); ++Index)
		{
			Ar << Value.AddDefaulted_GetRef();
		}
		if (Ar.IsError())
		{
			Value.Reset();
		}
	}
	return Ar;
}
