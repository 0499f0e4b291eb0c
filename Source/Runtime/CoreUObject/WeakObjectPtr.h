#pragma once

#include "Core/CoreTypes.h"
#include "Core/TypeHash.h"
#include "CoreUObject/ObjectPtr.h"

class UObject;

// A reference that does not keep its object alive: the object's slot and serial number. It resolves to null once
// the object is collected (or marked as garbage), and never to a later object that reuses the slot. Usable as a
// map or set key: equality and hash follow the slot and serial, not the object's state.
struct FWeakObjectPtr
{
	FWeakObjectPtr() = default;
	FWeakObjectPtr(const UObject* Object) { *this = Object; }

	FWeakObjectPtr& operator=(const UObject* Object);
	UObject* Get(bool bEvenIfPendingKill = false) const;
	bool IsValid(bool bEvenIfPendingKill = false) const { return Get(bEvenIfPendingKill) != nullptr; }
	// Was set to an object that no longer resolves.
	bool IsStale(bool bIncludingIfPendingKill = true) const;
	bool IsExplicitlyNull() const { return ObjectIndex == INDEX_NONE; }
	void Reset()
	{
		ObjectIndex = INDEX_NONE;
		ObjectSerialNumber = 0;
	}
	bool HasSameIndexAndSerialNumber(const FWeakObjectPtr& Other) const
	{
		return ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber;
	}

	friend bool operator==(const FWeakObjectPtr& A, const FWeakObjectPtr& B) { return A.HasSameIndexAndSerialNumber(B); }
	friend bool operator!=(const FWeakObjectPtr& A, const FWeakObjectPtr& B) { return !(A == B); }
	friend uint32 GetTypeHash(const FWeakObjectPtr& Weak)
	{
		return HashCombine(static_cast<uint32>(Weak.ObjectIndex), static_cast<uint32>(Weak.ObjectSerialNumber));
	}

	int32 ObjectIndex = INDEX_NONE;
	int32 ObjectSerialNumber = 0;
};

template <typename T>
struct TWeakObjectPtr
{
	TWeakObjectPtr() = default;
	TWeakObjectPtr(std::nullptr_t) {}
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr(U* Object) : WeakPtr(static_cast<const UObject*>(static_cast<const T*>(Object)))
	{
	}
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr(const TObjectPtr<U>& Object) : TWeakObjectPtr(Object.Get())
	{
	}
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : WeakPtr(Other.GetWeakPtr())
	{
	}

	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TWeakObjectPtr& operator=(U* Object)
	{
		WeakPtr = static_cast<const UObject*>(static_cast<const T*>(Object));
		return *this;
	}
	TWeakObjectPtr& operator=(std::nullptr_t)
	{
		WeakPtr.Reset();
		return *this;
	}

	T* Get(bool bEvenIfPendingKill = false) const { return static_cast<T*>(WeakPtr.Get(bEvenIfPendingKill)); }
	bool IsValid(bool bEvenIfPendingKill = false) const { return WeakPtr.IsValid(bEvenIfPendingKill); }
	bool IsStale(bool bIncludingIfPendingKill = true) const { return WeakPtr.IsStale(bIncludingIfPendingKill); }
	bool IsExplicitlyNull() const { return WeakPtr.IsExplicitlyNull(); }
	void Reset() { WeakPtr.Reset(); }
	explicit operator bool() const { return IsValid(); }
	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }
	const FWeakObjectPtr& GetWeakPtr() const { return WeakPtr; }

	friend bool operator==(const TWeakObjectPtr& A, const TWeakObjectPtr& B) { return A.WeakPtr == B.WeakPtr; }
	friend bool operator!=(const TWeakObjectPtr& A, const TWeakObjectPtr& B) { return A.WeakPtr != B.WeakPtr; }
	friend bool operator==(const TWeakObjectPtr& A, const T* B) { return A.Get(true) == B; }
	friend bool operator!=(const TWeakObjectPtr& A, const T* B) { return A.Get(true) != B; }
	friend uint32 GetTypeHash(const TWeakObjectPtr& Weak) { return GetTypeHash(Weak.WeakPtr); }

private:
	FWeakObjectPtr WeakPtr;
};

template <typename T>
TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object)
{
	return TWeakObjectPtr<T>(Object);
}
