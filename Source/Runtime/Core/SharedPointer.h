/*
 * Puts nullable, never-null and weak pointer types over the standard shared pointers. The types
 * convert by passing on the inner std::shared_ptr through GetStd, so all of them share one
 * reference count. MakeShared creates an object together with its count, while MakeShareable takes
 * over an object that already exists. A weak pointer must be pinned before its object can be used.
 */
#pragma once

#include "Core/CoreTypes.h"

#include <memory>
#include <utility>

// Reference-counted pointers with the engine's interface, carried by std::shared_ptr.
template <typename T>
class TSharedRef;
template <typename T>
class TWeakPtr;

template <typename T>
class TSharedPtr
{
public:
	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}
	explicit TSharedPtr(std::shared_ptr<T> InPtr) : Ptr(std::move(InPtr)) {}
	// Accepts only pointers that convert implicitly, such as derived to base; a downcast needs
	// StaticCastSharedPtr.
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TSharedPtr(const TSharedPtr<U>& Other) : Ptr(Other.GetStd())
	{
	}
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TSharedPtr(const TSharedRef<U>& Other) : Ptr(Other.GetStd())
	{
	}

	bool IsValid() const { return Ptr != nullptr; }
	explicit operator bool() const { return Ptr != nullptr; }
	T* Get() const { return Ptr.get(); }
	T& operator*() const
	{
		check(Ptr);
		return *Ptr;
	}
	T* operator->() const
	{
		check(Ptr);
		return Ptr.get();
	}
	TSharedRef<T> ToSharedRef() const;
	void Reset() { Ptr.reset(); }
	// Counts owners only, not weak pointers, and is 0 for an empty pointer. Other threads can
	// change it at once, so it suits diagnostics rather than decisions.
	int32 GetSharedReferenceCount() const { return static_cast<int32>(Ptr.use_count()); }
	const std::shared_ptr<T>& GetStd() const { return Ptr; }

	template <typename U>
	bool operator==(const TSharedPtr<U>& Other) const
	{
		return Ptr == Other.GetStd();
	}
	bool operator==(std::nullptr_t) const { return Ptr == nullptr; }

private:
	std::shared_ptr<T> Ptr;
};

// A shared pointer that is never null.
template <typename T>
class TSharedRef
{
public:
	// There is no default constructor, so a reference has to start from a pointer. The check reads
	// the member because InPtr has been moved from by then.
	explicit TSharedRef(std::shared_ptr<T> InPtr) : Ptr(std::move(InPtr)) { check(Ptr); }
	template <typename U>
		requires std::is_convertible_v<U*, T*>
	TSharedRef(const TSharedRef<U>& Other) : Ptr(Other.GetStd())
	{
	}

	T& Get() const { return *Ptr; }
	T& operator*() const { return *Ptr; }
	T* operator->() const { return Ptr.get(); }
	TSharedPtr<T> ToSharedPtr() const { return TSharedPtr<T>(Ptr); }
	bool IsValid() const { return true; }
	int32 GetSharedReferenceCount() const { return static_cast<int32>(Ptr.use_count()); }
	const std::shared_ptr<T>& GetStd() const { return Ptr; }

	template <typename U>
	bool operator==(const TSharedRef<U>& Other) const
	{
		return Ptr == Other.GetStd();
	}

private:
	std::shared_ptr<T> Ptr;
};

// Defined after TSharedRef, which TSharedPtr sees only as a forward declaration. The pointer must
// not be null.
template <typename T>
TSharedRef<T> TSharedPtr<T>::ToSharedRef() const
{
	check(Ptr);
	return TSharedRef<T>(Ptr);
}

template <typename T>
class TWeakPtr
{
public:
	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}
	template <typename U>
	TWeakPtr(const TSharedPtr<U>& Shared) : Ptr(Shared.GetStd())
	{
	}
	template <typename U>
	TWeakPtr(const TSharedRef<U>& Shared) : Ptr(Shared.GetStd())
	{
	}

	// Gives an owning pointer, or an empty one when the object is gone. Test that result rather
	// than calling IsValid first, since the last owner may let go between the two calls.
	TSharedPtr<T> Pin() const { return TSharedPtr<T>(Ptr.lock()); }
	bool IsValid() const { return !Ptr.expired(); }
	void Reset() { Ptr.reset(); }

private:
	std::weak_ptr<T> Ptr;
};

template <typename T>
class TSharedFromThis : public std::enable_shared_from_this<T>
{
public:
	// The object must already be owned by a shared pointer, so this cannot be used in its
	// constructor; std::shared_from_this throws std::bad_weak_ptr otherwise.
	TSharedRef<T> AsShared() { return TSharedRef<T>(this->shared_from_this()); }
	TSharedRef<const T> AsShared() const { return TSharedRef<const T>(this->shared_from_this()); }
};

template <typename T, typename... ArgTypes>
TSharedRef<T> MakeShared(ArgTypes&&... Args)
{
	return TSharedRef<T>(std::make_shared<T>(std::forward<ArgTypes>(Args)...));
}

// Adopts a raw pointer; converts to a shared pointer or, when not null, a shared reference.
template <typename T>
struct TRawPtrAdopter
{
	// Holds the pointer as its original type T, so the object is deleted as a T even after
	// conversion to a base U.
	std::shared_ptr<T> Ptr;
	template <typename U>
	operator TSharedPtr<U>() const
	{
		return TSharedPtr<U>(Ptr);
	}
	template <typename U>
	operator TSharedRef<U>() const
	{
		return TSharedRef<U>(Ptr);
	}
};

// Starts a new reference count, so call it once for a given object; a second call would delete the
// object twice. Raw must come from new, as it is released with delete.
template <typename T>
TRawPtrAdopter<T> MakeShareable(T* Raw)
{
	return TRawPtrAdopter<T>{std::shared_ptr<T>(Raw)};
}

// The result shares ownership with Source. The cast is not checked at run time, so the caller must
// know that the object really is a To.
template <typename To, typename From>
TSharedPtr<To> StaticCastSharedPtr(const TSharedPtr<From>& Source)
{
	return TSharedPtr<To>(std::static_pointer_cast<To>(Source.GetStd()));
}

template <typename To, typename From>
TSharedRef<To> StaticCastSharedRef(const TSharedRef<From>& Source)
{
	return TSharedRef<To>(std::static_pointer_cast<To>(Source.GetStd()));
}
