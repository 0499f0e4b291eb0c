/*
 * Lets code refer to an object by path and find or load it later. The untyped pointer holds the
 * path, which is its identity, and a weak cache that spares repeated searches. The two templates
 * wrap it and check the class of what it returns. Only LoadSynchronous loads, so code that needs
 * the object calls it first and tests the result.
 */
#pragma once

#include "CoreUObject/Class.h"
#include "CoreUObject/SoftObjectPath.h"
#include "CoreUObject/WeakObjectPtr.h"

// A path plus a weak cache of the object it names once that object is in memory.
struct FSoftObjectPtr
{
	FSoftObjectPtr() = default;
	FSoftObjectPtr(const FSoftObjectPath& InPath) : Path(InPath) {}
	// Seeds the cache with the object, so Get needs no path search while the object lives.
	FSoftObjectPtr(const UObject* Object) : Path(Object), Cached(Object) {}

	// The object when it is in memory; never loads.
	UObject* Get() const;
	// Loads only when Get gives null, and can still return null itself.
	UObject* LoadSynchronous() const;
	bool IsNull() const { return Path.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	// Pending means that a path is set but its object is not in memory; a null path is neither
	// valid nor pending.
	bool IsPending() const { return !IsNull() && Get() == nullptr; }
	void Reset()
	{
		Path.Reset();
		Cached.Reset();
	}
	const FSoftObjectPath& ToSoftObjectPath() const { return Path; }

	// Equality and hash use the path alone, so a reference used as a key stays the same key before
	// and after its object loads.
	friend bool operator==(const FSoftObjectPtr& A, const FSoftObjectPtr& B) { return A.Path == B.Path; }
	friend uint32 GetTypeHash(const FSoftObjectPtr& Ptr) { return GetTypeHash(Ptr.Path); }

private:
	FSoftObjectPath Path;
	// Mutable because the const getters refresh it, and weak so that the reference does not keep
	// the object alive.
	mutable FWeakObjectPtr Cached;
};

namespace OstrelSoftPrivate
{
// Logs that a soft reference named an object of another class than the one asked for.
void WarnWrongClass(const FSoftObjectPath& Path, const UObject* Found, const UClass* Expected);
} // namespace OstrelSoftPrivate

// A soft reference to a T: Get() and LoadSynchronous() give null for an object of another class.
template <typename T>
class TSoftObjectPtr
{
public:
	TSoftObjectPtr() = default;
	TSoftObjectPtr(std::nullptr_t) {}
	TSoftObjectPtr(const FSoftObjectPath& Path) : SoftPtr(Path) {}
	TSoftObjectPtr(const T* Object) : SoftPtr(static_cast<const UObject*>(Object)) {}
	template <typename U>
	TSoftObjectPtr(const TObjectPtr<U>& Object) : TSoftObjectPtr(Object.Get())
	{
	}

	// Gives null without a warning for an object of another class; LoadSynchronous is the call
	// that reports it.
	T* Get() const { return Cast<T>(SoftPtr.Get()); }
	T* LoadSynchronous() const
	{
		UObject* Loaded = SoftPtr.LoadSynchronous();
		T* Result = Cast<T>(Loaded);
		// Only an object that was found but failed the cast is reported here. A failed load leaves
		// Loaded null and gets no class warning.
		if (Loaded && !Result)
		{
			OstrelSoftPrivate::WarnWrongClass(SoftPtr.ToSoftObjectPath(), Loaded, T::StaticClass());
		}
		return Result;
	}
	bool IsNull() const { return SoftPtr.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	// Does not look at the class: when the path names an object in memory that is not a T, IsNull,
	// IsValid and IsPending are all false.
	bool IsPending() const { return SoftPtr.IsPending(); }
	void Reset() { SoftPtr.Reset(); }
	const FSoftObjectPath& ToSoftObjectPath() const { return SoftPtr.ToSoftObjectPath(); }
	FString ToString() const { return ToSoftObjectPath().ToString(); }
	FString GetAssetName() const { return ToSoftObjectPath().GetAssetName(); }
	FString GetLongPackageName() const { return ToSoftObjectPath().GetLongPackageName(); }
	// Does not load, so the result is null when the object is not in memory or is not a T.
	T* operator->() const { return Get(); }
	explicit operator bool() const { return IsValid(); }

	friend bool operator==(const TSoftObjectPtr& A, const TSoftObjectPtr& B) { return A.SoftPtr == B.SoftPtr; }
	friend bool operator!=(const TSoftObjectPtr& A, const TSoftObjectPtr& B) { return !(A == B); }
	friend uint32 GetTypeHash(const TSoftObjectPtr& Ptr) { return GetTypeHash(Ptr.SoftPtr); }

private:
	FSoftObjectPtr SoftPtr;
};

// A soft reference to a class derived from T (a blueprint class path ends in "_C").
template <typename T>
class TSoftClassPtr
{
public:
	TSoftClassPtr() = default;
	TSoftClassPtr(std::nullptr_t) {}
	TSoftClassPtr(const FSoftObjectPath& Path) : SoftPtr(Path) {}
	TSoftClassPtr(const UClass* Class) : SoftPtr(static_cast<const UObject*>(Class)) {}

	UClass* Get() const { return Filter(SoftPtr.Get(), false); }
	UClass* LoadSynchronous() const { return Filter(SoftPtr.LoadSynchronous(), true); }
	bool IsNull() const { return SoftPtr.IsNull(); }
	bool IsValid() const { return Get() != nullptr; }
	bool IsPending() const { return SoftPtr.IsPending(); }
	void Reset() { SoftPtr.Reset(); }
	const FSoftObjectPath& ToSoftObjectPath() const { return SoftPtr.ToSoftObjectPath(); }
	FString ToString() const { return ToSoftObjectPath().ToString(); }
	FString GetAssetName() const { return ToSoftObjectPath().GetAssetName(); }
	explicit operator bool() const { return IsValid(); }

	friend bool operator==(const TSoftClassPtr& A, const TSoftClassPtr& B) { return A.SoftPtr == B.SoftPtr; }
	friend bool operator!=(const TSoftClassPtr& A, const TSoftClassPtr& B) { return !(A == B); }
	friend uint32 GetTypeHash(const TSoftClassPtr& Ptr) { return GetTypeHash(Ptr.SoftPtr); }

private:
	// Passes Object on only when it is a class that is T or derives from it; an object that is no
	// class at all is rejected the same way. Get asks for no warning, while LoadSynchronous does.
	UClass* Filter(UObject* Object, bool bWarn) const
	{
		UClass* Class = Cast<UClass>(Object);
		if (Class && Class->IsChildOf(T::StaticClass()))
		{
			return Class;
		}
		if (Object && bWarn)
		{
			OstrelSoftPrivate::WarnWrongClass(SoftPtr.ToSoftObjectPath(), Object, T::StaticClass());
		}
		return nullptr;
	}

	FSoftObjectPtr SoftPtr;
};
