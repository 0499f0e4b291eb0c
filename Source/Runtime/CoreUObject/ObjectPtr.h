#pragma once

#include "Core/TypeHash.h"

#include <cstddef>
#include <type_traits>

// A reference from one object to another, held by a property so that garbage collection sees it. It is a plain
// pointer underneath (the referenced class may be only declared where it is used).
template <typename T>
class TObjectPtr
{
public:
	using ElementType = T;

	TObjectPtr() = default;
	TObjectPtr(std::nullptr_t) {}
	TObjectPtr(T* InPtr) : Ptr(InPtr) {}
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TObjectPtr(const TObjectPtr<U>& Other) : Ptr(Other.Get())
	{
	}

	TObjectPtr& operator=(T* InPtr)
	{
		Ptr = InPtr;
		return *this;
	}
	TObjectPtr& operator=(std::nullptr_t)
	{
		Ptr = nullptr;
		return *this;
	}

	T* Get() const { return Ptr; }
	operator T*() const { return Ptr; }
	T* operator->() const { return Ptr; }
	T& operator*() const { return *Ptr; }
	explicit operator bool() const { return Ptr != nullptr; }

	// Only equality is declared: the language derives != from it. Raw pointers are taken as they come (a derived or
	// const pointer included) so that a comparison never has to choose between converting either side.
	friend bool operator==(const TObjectPtr& A, const TObjectPtr& B) { return A.Ptr == B.Ptr; }
	template <typename U>
		requires requires(T* Left, U* Right) { Left == Right; }
	friend bool operator==(const TObjectPtr& A, U* B)
	{
		return A.Ptr == B;
	}
	template <typename U>
		requires(!std::is_same_v<T, U> && requires(T* Left, U* Right) { Left == Right; })
	friend bool operator==(const TObjectPtr& A, const TObjectPtr<U>& B)
	{
		return A.Ptr == B.Get();
	}
	friend bool operator==(const TObjectPtr& A, std::nullptr_t) { return A.Ptr == nullptr; }
	friend uint32 GetTypeHash(const TObjectPtr& Object) { return GetTypeHash(static_cast<const void*>(Object.Ptr)); }

private:
	T* Ptr = nullptr;
};

template <typename T>
T* ToRawPtr(const TObjectPtr<T>& Ptr)
{
	return Ptr.Get();
}

template <typename T>
T* ToRawPtr(T* Ptr)
{
	return Ptr;
}
