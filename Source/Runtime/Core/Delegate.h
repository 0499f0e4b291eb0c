#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/SharedPointer.h"
#include "Core/TypeHash.h"

#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// Single-cast (TDelegate) and multicast (TMulticastDelegate) delegates with the engine's binding interface.
//
// A binding may carry payload values, passed to the target after the call's own arguments:
//     Delegate.BindRaw(this, &FFoo::OnDone, RequestId);   // void FFoo::OnDone(bool bOk, int32 RequestId)
// Bindings to shared objects (BindSP/AddSP) hold the object weakly: once it is gone the binding is no longer bound and
// is skipped by Broadcast. Bindings to engine objects (BindUObject, BindWeakLambda and their Add forms) use the
// lifetime rules the object module supplies through TDelegateObjectLifetime below.

// Identifies one binding of a multicast delegate, so that exactly that binding can be removed later.
class FDelegateHandle
{
public:
	enum EGenerateNewHandleType
	{
		GenerateNewHandle
	};

	FDelegateHandle() = default;
	explicit FDelegateHandle(EGenerateNewHandleType) : ID(NextID()) {}

	bool IsValid() const { return ID != 0; }
	void Reset() { ID = 0; }

	bool operator==(const FDelegateHandle& Other) const { return ID == Other.ID; }
	bool operator!=(const FDelegateHandle& Other) const { return ID != Other.ID; }
	friend uint32 GetTypeHash(const FDelegateHandle& Handle) { return GetTypeHash(Handle.ID); }

private:
	static uint64 NextID()
	{
		static std::atomic<uint64> Counter{0};
		return ++Counter;
	}

	uint64 ID = 0;
};

// Extension point for objects whose lifetime the object module tracks (UObject). A specialisation for a class (usually
// through `Enable` with std::enable_if_t<std::is_base_of_v<UObject, UserClass>>) provides:
//     using FWeakRef = ...;                                  a weak reference to the object
//     static FWeakRef MakeWeak(UserClass* Object);
//     static UserClass* Resolve(const FWeakRef& Reference);  the object, or nullptr once it is gone
// Without a specialisation, BindUObject / BindWeakLambda / AddUObject / AddWeakLambda do not compile for that class.
template <typename UserClass, typename Enable = void>
struct TDelegateObjectLifetime;

template <typename FuncType>
class IDelegateInstance;

// One binding: the target, whether it can still be called, and the object it calls into.
template <typename Ret, typename... ArgTypes>
class IDelegateInstance<Ret(ArgTypes...)>
{
public:
	virtual ~IDelegateInstance() = default;
	// Only called after IsSafeToExecute said yes; a target that vanished in between is a fatal programming error.
	virtual Ret Execute(ArgTypes... Args) const = 0;
	virtual bool IsSafeToExecute() const = 0;
	// The object the binding calls into; nullptr for static functions and free lambdas.
	virtual const void* GetBoundObject() const = 0;
};

namespace DelegatePrivate
{
template <bool bConst, typename UserClass, typename FuncType>
struct TMemFunPtrType;

template <typename UserClass, typename Ret, typename... ArgTypes>
struct TMemFunPtrType<false, UserClass, Ret(ArgTypes...)>
{
	using Type = Ret (std::remove_const_t<UserClass>::*)(ArgTypes...);
};

template <typename UserClass, typename Ret, typename... ArgTypes>
struct TMemFunPtrType<true, UserClass, Ret(ArgTypes...)>
{
	using Type = Ret (std::remove_const_t<UserClass>::*)(ArgTypes...) const;
};

// Calls Target with the call's arguments followed by the stored payload.
template <typename Ret, typename TargetType, typename PayloadType, typename... ArgTypes>
Ret InvokeWithPayload(TargetType&& Target, const PayloadType& Payload, ArgTypes&&... Args)
{
	return std::apply([&](const auto&... Vars) -> Ret { return std::invoke(Target, std::forward<ArgTypes>(Args)..., Vars...); },
		Payload);
}

template <typename MethodType, typename UserClass>
auto BindObject(MethodType Method, UserClass* Object)
{
	return [Method, Object](auto&&... Args) -> decltype(auto) {
		return std::invoke(Method, Object, std::forward<decltype(Args)>(Args)...);
	};
}

// A free callable (lambda, static function) with its payload; always safe to call.
template <typename FuncType, typename FunctorType, typename... VarTypes>
class TFunctorInstance;

template <typename Ret, typename... ArgTypes, typename FunctorType, typename... VarTypes>
class TFunctorInstance<Ret(ArgTypes...), FunctorType, VarTypes...> final : public IDelegateInstance<Ret(ArgTypes...)>
{
public:
	TFunctorInstance(FunctorType InFunctor, VarTypes... Vars) : Functor(std::move(InFunctor)), Payload(std::move(Vars)...) {}

	Ret Execute(ArgTypes... Args) const override
	{
		return InvokeWithPayload<Ret>(Functor, Payload, std::forward<ArgTypes>(Args)...);
	}
	bool IsSafeToExecute() const override { return true; }
	const void* GetBoundObject() const override { return nullptr; }

private:
	// Lambdas declared `mutable` keep their state between calls, as they do when called directly.
	mutable FunctorType Functor;
	std::tuple<VarTypes...> Payload;
};

// A method on an object the caller keeps alive for as long as the binding exists.
template <typename FuncType, typename UserClass, typename MethodType, typename... VarTypes>
class TRawMethodInstance;

template <typename Ret, typename... ArgTypes, typename UserClass, typename MethodType, typename... VarTypes>
class TRawMethodInstance<Ret(ArgTypes...), UserClass, MethodType, VarTypes...> final : public IDelegateInstance<Ret(ArgTypes...)>
{
public:
	TRawMethodInstance(UserClass* InObject, MethodType InMethod, VarTypes... Vars)
		: Object(InObject), Method(InMethod), Payload(std::move(Vars)...)
	{
	}

	Ret Execute(ArgTypes... Args) const override
	{
		return InvokeWithPayload<Ret>(BindObject(Method, Object), Payload, std::forward<ArgTypes>(Args)...);
	}
	bool IsSafeToExecute() const override { return Object != nullptr; }
	const void* GetBoundObject() const override { return Object; }

private:
	UserClass* Object;
	MethodType Method;
	std::tuple<VarTypes...> Payload;
};

// A method, or a lambda, tied to a shared object that is held weakly.
template <typename FuncType, typename UserClass, typename TargetType, bool bPassObject, typename... VarTypes>
class TSharedObjectInstance;

template <typename Ret, typename... ArgTypes, typename UserClass, typename TargetType, bool bPassObject, typename... VarTypes>
class TSharedObjectInstance<Ret(ArgTypes...), UserClass, TargetType, bPassObject, VarTypes...> final
	: public IDelegateInstance<Ret(ArgTypes...)>
{
public:
	TSharedObjectInstance(const std::shared_ptr<UserClass>& InObject, TargetType InTarget, VarTypes... Vars)
		: Object(InObject), RawObject(InObject.get()), Target(std::move(InTarget)), Payload(std::move(Vars)...)
	{
	}

	Ret Execute(ArgTypes... Args) const override
	{
		// Held for the whole call, so the object cannot go away while its method runs.
		const std::shared_ptr<UserClass> Pinned = Object.lock();
		check(Pinned);
		if constexpr (bPassObject)
		{
			return InvokeWithPayload<Ret>(BindObject(Target, Pinned.get()), Payload, std::forward<ArgTypes>(Args)...);
		}
		else
		{
			return InvokeWithPayload<Ret>(Target, Payload, std::forward<ArgTypes>(Args)...);
		}
	}
	bool IsSafeToExecute() const override { return !Object.expired(); }
	const void* GetBoundObject() const override { return RawObject; }

private:
	std::weak_ptr<UserClass> Object;
	const void* RawObject;
	mutable TargetType Target;
	std::tuple<VarTypes...> Payload;
};

// A method, or a lambda, tied to an object whose lifetime TDelegateObjectLifetime tracks.
template <typename FuncType, typename UserClass, typename TargetType, bool bPassObject, typename... VarTypes>
class TWeakObjectInstance;

template <typename Ret, typename... ArgTypes, typename UserClass, typename TargetType, bool bPassObject, typename... VarTypes>
class TWeakObjectInstance<Ret(ArgTypes...), UserClass, TargetType, bPassObject, VarTypes...> final
	: public IDelegateInstance<Ret(ArgTypes...)>
{
	using FLifetime = TDelegateObjectLifetime<std::remove_const_t<UserClass>>;

public:
	TWeakObjectInstance(UserClass* InObject, TargetType InTarget, VarTypes... Vars)
		: Object(FLifetime::MakeWeak(const_cast<std::remove_const_t<UserClass>*>(InObject)))
		, RawObject(InObject)
		, Target(std::move(InTarget))
		, Payload(std::move(Vars)...)
	{
	}

	Ret Execute(ArgTypes... Args) const override
	{
		UserClass* Resolved = FLifetime::Resolve(Object);
		check(Resolved);
		if constexpr (bPassObject)
		{
			return InvokeWithPayload<Ret>(BindObject(Target, Resolved), Payload, std::forward<ArgTypes>(Args)...);
		}
		else
		{
			return InvokeWithPayload<Ret>(Target, Payload, std::forward<ArgTypes>(Args)...);
		}
	}
	bool IsSafeToExecute() const override { return FLifetime::Resolve(Object) != nullptr; }
	const void* GetBoundObject() const override { return RawObject; }

private:
	typename FLifetime::FWeakRef Object;
	const void* RawObject;
	mutable TargetType Target;
	std::tuple<VarTypes...> Payload;
};

// The shared pointer that owns an object deriving from TSharedFromThis, typed as the object's own class; empty when no
// shared pointer owns it (the binding is then simply not bound).
template <typename UserClass>
std::shared_ptr<UserClass> SharedFromObject(UserClass* Object)
{
	if (!Object)
	{
		return nullptr;
	}
	auto Owner = Object->weak_from_this().lock();
	return Owner ? std::shared_ptr<UserClass>(Owner, Object) : std::shared_ptr<UserClass>();
}
} // namespace DelegatePrivate

template <typename FuncType>
class TDelegate;

// A single-cast delegate: at most one binding, called with Execute.
template <typename Ret, typename... ArgTypes>
class TDelegate<Ret(ArgTypes...)>
{
public:
	using FFuncType = Ret(ArgTypes...);
	using FInstance = IDelegateInstance<Ret(ArgTypes...)>;

	TDelegate() = default;
	TDelegate(std::nullptr_t) {}
	explicit TDelegate(std::shared_ptr<const FInstance> InInstance) : Instance(std::move(InInstance)) {}

	template <typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateLambda(FunctorType&& Functor, VarTypes... Vars)
	{
		using FBinding = DelegatePrivate::TFunctorInstance<FFuncType, std::decay_t<FunctorType>, VarTypes...>;
		return TDelegate(std::make_shared<FBinding>(std::forward<FunctorType>(Functor), std::move(Vars)...));
	}

	template <typename... VarTypes>
	[[nodiscard]] static TDelegate CreateStatic(std::type_identity_t<Ret (*)(ArgTypes..., VarTypes...)> Function, VarTypes... Vars)
	{
		if (!Function)
		{
			return TDelegate();
		}
		return CreateLambda(Function, std::move(Vars)...);
	}

	template <typename UserClass, typename... VarTypes>
		requires(!std::is_const_v<UserClass>)
	[[nodiscard]] static TDelegate CreateRaw(UserClass* Object,
		typename DelegatePrivate::TMemFunPtrType<false, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeRaw(Object, Method, std::move(Vars)...);
	}
	template <typename UserClass, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateRaw(UserClass* Object,
		typename DelegatePrivate::TMemFunPtrType<true, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeRaw(Object, Method, std::move(Vars)...);
	}

	template <typename UserClass, typename... VarTypes>
		requires(!std::is_const_v<UserClass>)
	[[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass>& Object,
		typename DelegatePrivate::TMemFunPtrType<false, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeSP(Object.GetStd(), Method, std::move(Vars)...);
	}
	template <typename UserClass, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass>& Object,
		typename DelegatePrivate::TMemFunPtrType<true, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeSP(Object.GetStd(), Method, std::move(Vars)...);
	}
	template <typename UserClass, typename... VarTypes>
		requires(!std::is_const_v<UserClass>)
	[[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass>& Object,
		typename DelegatePrivate::TMemFunPtrType<false, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeSP(Object.GetStd(), Method, std::move(Vars)...);
	}
	template <typename UserClass, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass>& Object,
		typename DelegatePrivate::TMemFunPtrType<true, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeSP(Object.GetStd(), Method, std::move(Vars)...);
	}
	// For `this` inside a class deriving from TSharedFromThis; the object must already be owned by a shared pointer.
	template <typename UserClass, typename... VarTypes>
		requires(!std::is_const_v<UserClass>)
	[[nodiscard]] static TDelegate CreateSP(UserClass* Object,
		typename DelegatePrivate::TMemFunPtrType<false, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeSP(DelegatePrivate::SharedFromObject(Object), Method, std::move(Vars)...);
	}
	template <typename UserClass, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(UserClass* Object,
		typename DelegatePrivate::TMemFunPtrType<true, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeSP(DelegatePrivate::SharedFromObject(Object), Method, std::move(Vars)...);
	}
	// A lambda that runs only while the shared object lives.
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSPLambda(const TSharedRef<UserClass>& Object, FunctorType&& Functor, VarTypes... Vars)
	{
		using FBinding = DelegatePrivate::TSharedObjectInstance<FFuncType, UserClass, std::decay_t<FunctorType>, false, VarTypes...>;
		return TDelegate(std::make_shared<FBinding>(Object.GetStd(), std::forward<FunctorType>(Functor), std::move(Vars)...));
	}

	template <typename UserClass, typename... VarTypes>
		requires(!std::is_const_v<UserClass>)
	[[nodiscard]] static TDelegate CreateUObject(UserClass* Object,
		typename DelegatePrivate::TMemFunPtrType<false, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeWeakObject(Object, Method, std::move(Vars)...);
	}
	template <typename UserClass, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateUObject(UserClass* Object,
		typename DelegatePrivate::TMemFunPtrType<true, UserClass, Ret(ArgTypes..., VarTypes...)>::Type Method, VarTypes... Vars)
	{
		return MakeWeakObject(Object, Method, std::move(Vars)...);
	}
	// A lambda that runs only while the engine object lives.
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateWeakLambda(UserClass* Object, FunctorType&& Functor, VarTypes... Vars)
	{
		using FBinding = DelegatePrivate::TWeakObjectInstance<FFuncType, UserClass, std::decay_t<FunctorType>, false, VarTypes...>;
		return TDelegate(std::make_shared<FBinding>(Object, std::forward<FunctorType>(Functor), std::move(Vars)...));
	}

	template <typename... BindArgTypes>
	void BindLambda(BindArgTypes&&... Args)
	{
		*this = CreateLambda(std::forward<BindArgTypes>(Args)...);
	}
	template <typename... VarTypes>
	void BindStatic(std::type_identity_t<Ret (*)(ArgTypes..., VarTypes...)> Function, VarTypes... Vars)
	{
		*this = CreateStatic(Function, std::move(Vars)...);
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	void BindRaw(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		*this = CreateRaw(Object, Method, std::move(Vars)...);
	}
	template <typename ObjectType, typename MethodType, typename... VarTypes>
	void BindSP(const ObjectType& Object, MethodType Method, VarTypes... Vars)
	{
		*this = CreateSP(Object, Method, std::move(Vars)...);
	}
	template <typename ObjectType, typename MethodType, typename... VarTypes>
	void BindThreadSafeSP(const ObjectType& Object, MethodType Method, VarTypes... Vars)
	{
		*this = CreateSP(Object, Method, std::move(Vars)...);
	}
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	void BindSPLambda(const TSharedRef<UserClass>& Object, FunctorType&& Functor, VarTypes... Vars)
	{
		*this = CreateSPLambda(Object, std::forward<FunctorType>(Functor), std::move(Vars)...);
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	void BindUObject(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		*this = CreateUObject(Object, Method, std::move(Vars)...);
	}
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	void BindWeakLambda(UserClass* Object, FunctorType&& Functor, VarTypes... Vars)
	{
		*this = CreateWeakLambda(Object, std::forward<FunctorType>(Functor), std::move(Vars)...);
	}

	// False when nothing is bound or the bound object is gone.
	bool IsBound() const { return Instance && Instance->IsSafeToExecute(); }
	bool IsBoundToObject(const void* Object) const { return Object && Instance && Instance->GetBoundObject() == Object; }
	// The object the binding calls into (null for static functions and free lambdas), so timers can be found by it.
	const void* GetObjectForTimerManager() const { return Instance ? Instance->GetBoundObject() : nullptr; }
	void Unbind() { Instance.reset(); }
	void Clear() { Instance.reset(); }

	// Calling an unbound delegate is a programming error; use ExecuteIfBound where the binding is optional.
	Ret Execute(ArgTypes... Args) const
	{
		// A local reference keeps the binding (and a lambda's captures) alive if the target unbinds this delegate.
		const std::shared_ptr<const FInstance> Local = Instance;
		check(Local && Local->IsSafeToExecute());
		return Local->Execute(std::forward<ArgTypes>(Args)...);
	}

	// Calls the target when bound; true when it ran.
	bool ExecuteIfBound(ArgTypes... Args) const
		requires std::is_void_v<Ret>
	{
		const std::shared_ptr<const FInstance> Local = Instance;
		if (!Local || !Local->IsSafeToExecute())
		{
			return false;
		}
		Local->Execute(std::forward<ArgTypes>(Args)...);
		return true;
	}

private:
	template <typename UserClass, typename MethodType, typename... VarTypes>
	static TDelegate MakeRaw(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		using FBinding = DelegatePrivate::TRawMethodInstance<FFuncType, UserClass, MethodType, VarTypes...>;
		return Object && Method ? TDelegate(std::make_shared<FBinding>(Object, Method, std::move(Vars)...)) : TDelegate();
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	static TDelegate MakeSP(const std::shared_ptr<UserClass>& Object, MethodType Method, VarTypes... Vars)
	{
		using FBinding = DelegatePrivate::TSharedObjectInstance<FFuncType, UserClass, MethodType, true, VarTypes...>;
		return Object && Method ? TDelegate(std::make_shared<FBinding>(Object, Method, std::move(Vars)...)) : TDelegate();
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	static TDelegate MakeWeakObject(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		using FBinding = DelegatePrivate::TWeakObjectInstance<FFuncType, UserClass, MethodType, true, VarTypes...>;
		return Object && Method ? TDelegate(std::make_shared<FBinding>(Object, Method, std::move(Vars)...)) : TDelegate();
	}

	// Bindings never change once made, so copies of a delegate share one.
	std::shared_ptr<const FInstance> Instance;
};

template <typename FuncType>
class TMulticastDelegate;

// A list of bindings called in the order they were added. Broadcast works on a snapshot: a binding added during a
// broadcast is first called by the next one, and a binding removed during a broadcast is not called after its removal.
template <typename... ArgTypes>
class TMulticastDelegate<void(ArgTypes...)>
{
public:
	using FDelegate = TDelegate<void(ArgTypes...)>;

	TMulticastDelegate() = default;
	TMulticastDelegate(const TMulticastDelegate& Other) { CopyFrom(Other); }
	TMulticastDelegate& operator=(const TMulticastDelegate& Other)
	{
		if (this != &Other)
		{
			Clear();
			CopyFrom(Other);
		}
		return *this;
	}
	TMulticastDelegate(TMulticastDelegate&&) noexcept = default;
	TMulticastDelegate& operator=(TMulticastDelegate&& Other) noexcept
	{
		if (this != &Other)
		{
			Clear();
			Entries = std::move(Other.Entries);
		}
		return *this;
	}
	~TMulticastDelegate() { Clear(); }

	// Adds the binding; an unbound delegate is not added and gives an invalid handle.
	FDelegateHandle Add(const FDelegate& Delegate)
	{
		if (!Delegate.IsBound())
		{
			return FDelegateHandle();
		}
		RemoveExpired();
		auto Entry = std::make_shared<FEntry>();
		Entry->Handle = FDelegateHandle(FDelegateHandle::GenerateNewHandle);
		Entry->Delegate = Delegate;
		Entries.Add(Entry);
		return Entry->Handle;
	}

	template <typename... BindArgTypes>
	FDelegateHandle AddLambda(BindArgTypes&&... Args)
	{
		return Add(FDelegate::CreateLambda(std::forward<BindArgTypes>(Args)...));
	}
	template <typename... VarTypes>
	FDelegateHandle AddStatic(std::type_identity_t<void (*)(ArgTypes..., VarTypes...)> Function, VarTypes... Vars)
	{
		return Add(FDelegate::CreateStatic(Function, std::move(Vars)...));
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	FDelegateHandle AddRaw(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		return Add(FDelegate::CreateRaw(Object, Method, std::move(Vars)...));
	}
	template <typename ObjectType, typename MethodType, typename... VarTypes>
	FDelegateHandle AddSP(const ObjectType& Object, MethodType Method, VarTypes... Vars)
	{
		return Add(FDelegate::CreateSP(Object, Method, std::move(Vars)...));
	}
	template <typename ObjectType, typename MethodType, typename... VarTypes>
	FDelegateHandle AddThreadSafeSP(const ObjectType& Object, MethodType Method, VarTypes... Vars)
	{
		return Add(FDelegate::CreateSP(Object, Method, std::move(Vars)...));
	}
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	FDelegateHandle AddSPLambda(const TSharedRef<UserClass>& Object, FunctorType&& Functor, VarTypes... Vars)
	{
		return Add(FDelegate::CreateSPLambda(Object, std::forward<FunctorType>(Functor), std::move(Vars)...));
	}
	template <typename UserClass, typename MethodType, typename... VarTypes>
	FDelegateHandle AddUObject(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		return Add(FDelegate::CreateUObject(Object, Method, std::move(Vars)...));
	}
	template <typename UserClass, typename FunctorType, typename... VarTypes>
	FDelegateHandle AddWeakLambda(UserClass* Object, FunctorType&& Functor, VarTypes... Vars)
	{
		return Add(FDelegate::CreateWeakLambda(Object, std::forward<FunctorType>(Functor), std::move(Vars)...));
	}

	// True when the binding was found and removed.
	bool Remove(FDelegateHandle Handle)
	{
		if (!Handle.IsValid())
		{
			return false;
		}
		const int32 Index = Entries.IndexOfByPredicate([&](const FEntryPtr& Entry) { return Entry->Handle == Handle; });
		if (Index == INDEX_NONE)
		{
			return false;
		}
		Entries[Index]->bRemoved = true;
		Entries.RemoveAt(Index);
		return true;
	}

	// Removes every binding that calls into Object; returns how many went.
	int32 RemoveAll(const void* Object)
	{
		if (!Object)
		{
			return 0;
		}
		return Entries.RemoveAll([Object](const FEntryPtr& Entry) {
			const bool bMatches = Entry->Delegate.IsBoundToObject(Object);
			Entry->bRemoved |= bMatches;
			return bMatches;
		});
	}

	void Clear()
	{
		for (const FEntryPtr& Entry : Entries)
		{
			Entry->bRemoved = true;
		}
		Entries.Empty();
	}

	bool IsBound() const
	{
		return Entries.ContainsByPredicate([](const FEntryPtr& Entry) { return Entry->Delegate.IsBound(); });
	}
	bool IsBoundToObject(const void* Object) const
	{
		return Entries.ContainsByPredicate([Object](const FEntryPtr& Entry) { return Entry->Delegate.IsBoundToObject(Object); });
	}

	// Calls every live binding once, in the order they were added.
	void Broadcast(ArgTypes... Args) const
	{
		// The snapshot keeps the entries alive even if a listener destroys this delegate's owner.
		const TArray<FEntryPtr> Snapshot = Entries;
		for (const FEntryPtr& Entry : Snapshot)
		{
			if (!Entry->bRemoved && Entry->Delegate.IsBound())
			{
				Entry->Delegate.Execute(Args...);
			}
		}
	}

private:
	struct FEntry
	{
		FDelegateHandle Handle;
		FDelegate Delegate;
		bool bRemoved = false;
	};
	using FEntryPtr = std::shared_ptr<FEntry>;

	void CopyFrom(const TMulticastDelegate& Other)
	{
		// Copies get their own entries, so removing from one never silences the other.
		for (const FEntryPtr& Entry : Other.Entries)
		{
			Entries.Add(std::make_shared<FEntry>(FEntry{Entry->Handle, Entry->Delegate, false}));
		}
	}

	// Bindings to objects that are gone can never run again.
	void RemoveExpired()
	{
		Entries.RemoveAll([](const FEntryPtr& Entry) {
			const bool bExpired = !Entry->Delegate.IsBound();
			Entry->bRemoved |= bExpired;
			return bExpired;
		});
	}

	TArray<FEntryPtr> Entries;
};

// A multicast delegate whose Broadcast only the owning class may call.
template <typename FuncType>
class TEvent : public TMulticastDelegate<FuncType>
{
protected:
	using TMulticastDelegate<FuncType>::Broadcast;
};

#define OSTREL_DELEGATE_TYPE(DelegateName, RetType, ...) using DelegateName = TDelegate<RetType(__VA_ARGS__)>
#define OSTREL_MULTICAST_DELEGATE_TYPE(DelegateName, ...) using DelegateName = TMulticastDelegate<void(__VA_ARGS__)>
#define OSTREL_EVENT_TYPE(OwningType, EventName, ...)                                                                             \
	class EventName : public TEvent<void(__VA_ARGS__)>                                                                            \
	{                                                                                                                             \
		friend class OwningType;                                                                                                  \
	}

#define DECLARE_DELEGATE(DelegateName) OSTREL_DELEGATE_TYPE(DelegateName, void)
#define DECLARE_DELEGATE_OneParam(DelegateName, Param1Type) OSTREL_DELEGATE_TYPE(DelegateName, void, Param1Type)
#define DECLARE_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type)                                                           \
	OSTREL_DELEGATE_TYPE(DelegateName, void, Param1Type, Param2Type)
#define DECLARE_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type)                                             \
	OSTREL_DELEGATE_TYPE(DelegateName, void, Param1Type, Param2Type, Param3Type)
#define DECLARE_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type)                                  \
	OSTREL_DELEGATE_TYPE(DelegateName, void, Param1Type, Param2Type, Param3Type, Param4Type)

#define DECLARE_DELEGATE_RetVal(RetValType, DelegateName) OSTREL_DELEGATE_TYPE(DelegateName, RetValType)
#define DECLARE_DELEGATE_RetVal_OneParam(RetValType, DelegateName, Param1Type)                                                     \
	OSTREL_DELEGATE_TYPE(DelegateName, RetValType, Param1Type)
#define DECLARE_DELEGATE_RetVal_TwoParams(RetValType, DelegateName, Param1Type, Param2Type)                                        \
	OSTREL_DELEGATE_TYPE(DelegateName, RetValType, Param1Type, Param2Type)
#define DECLARE_DELEGATE_RetVal_ThreeParams(RetValType, DelegateName, Param1Type, Param2Type, Param3Type)                          \
	OSTREL_DELEGATE_TYPE(DelegateName, RetValType, Param1Type, Param2Type, Param3Type)
#define DECLARE_DELEGATE_RetVal_FourParams(RetValType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type)               \
	OSTREL_DELEGATE_TYPE(DelegateName, RetValType, Param1Type, Param2Type, Param3Type, Param4Type)

#define DECLARE_MULTICAST_DELEGATE(DelegateName) OSTREL_MULTICAST_DELEGATE_TYPE(DelegateName)
#define DECLARE_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type) OSTREL_MULTICAST_DELEGATE_TYPE(DelegateName, Param1Type)
#define DECLARE_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type)                                                 \
	OSTREL_MULTICAST_DELEGATE_TYPE(DelegateName, Param1Type, Param2Type)
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type)                                   \
	OSTREL_MULTICAST_DELEGATE_TYPE(DelegateName, Param1Type, Param2Type, Param3Type)
#define DECLARE_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type)                        \
	OSTREL_MULTICAST_DELEGATE_TYPE(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type)

#define DECLARE_EVENT(OwningType, EventName) OSTREL_EVENT_TYPE(OwningType, EventName)
#define DECLARE_EVENT_OneParam(OwningType, EventName, Param1Type) OSTREL_EVENT_TYPE(OwningType, EventName, Param1Type)
#define DECLARE_EVENT_TwoParams(OwningType, EventName, Param1Type, Param2Type)                                                     \
	OSTREL_EVENT_TYPE(OwningType, EventName, Param1Type, Param2Type)
#define DECLARE_EVENT_ThreeParams(OwningType, EventName, Param1Type, Param2Type, Param3Type)                                       \
	OSTREL_EVENT_TYPE(OwningType, EventName, Param1Type, Param2Type, Param3Type)

DECLARE_DELEGATE(FSimpleDelegate);
DECLARE_MULTICAST_DELEGATE(FSimpleMulticastDelegate);
