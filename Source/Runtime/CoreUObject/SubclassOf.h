/*
 * Wraps a class pointer and checks it against T when it is read, not when it is stored.
 * Conversions, dereferencing and GetDefaultObject go through Get, while comparison and hashing use
 * the stored pointer. A wrapper holding a class outside T therefore reads as null but does not
 * equal an empty one.
 */
#pragma once

#include "CoreUObject/Class.h"

// A class reference restricted to T and its subclasses: Get() is null for a class that is not one.
template <typename T>
class TSubclassOf
{
public:
	TSubclassOf() = default;
	TSubclassOf(std::nullptr_t) {}
	TSubclassOf(UClass* InClass) : Class(InClass) {}
	// Accepts only wrappers whose U* converts to T*. Copying through Get() turns a class that
	// fails U's check into null.
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get())
	{
	}

	TSubclassOf& operator=(UClass* InClass)
	{
		Class = InClass;
		return *this;
	}

	UClass* Get() const { return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr; }
	operator UClass*() const { return Get(); }
	UClass* operator*() const { return Get(); }
	UClass* operator->() const { return Get(); }
	explicit operator bool() const { return Get() != nullptr; }
	T* GetDefaultObject() const
	{
		UClass* Resolved = Get();
		return Resolved ? static_cast<T*>(Resolved->GetDefaultObject()) : nullptr;
	}

	friend bool operator==(const TSubclassOf& A, const TSubclassOf& B) { return A.Class == B.Class; }
	friend bool operator==(const TSubclassOf& A, const UClass* B) { return A.Class == B; }
	friend bool operator!=(const TSubclassOf& A, const TSubclassOf& B) { return A.Class != B.Class; }
	friend uint32 GetTypeHash(const TSubclassOf& Value) { return GetTypeHash(static_cast<const void*>(Value.Class)); }

private:
	UClass* Class = nullptr;
};
