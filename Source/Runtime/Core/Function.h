#pragma once

#include "Core/CoreTypes.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// A copyable callable, as the engine's TFunction: empty until assigned, tested with `if (Function)`.
template <typename FuncType>
using TFunction = std::function<FuncType>;

template <typename FuncType>
class TUniqueFunction;

// A move-only callable, so lambdas that own move-only state (unique pointers, file handles) can be stored.
template <typename Ret, typename... ArgTypes>
class TUniqueFunction<Ret(ArgTypes...)>
{
public:
	TUniqueFunction() = default;
	TUniqueFunction(std::nullptr_t) {}
	template <typename FunctorType>
		requires(!std::is_same_v<std::decay_t<FunctorType>, TUniqueFunction> &&
				 std::is_invocable_r_v<Ret, std::decay_t<FunctorType>&, ArgTypes...>)
	TUniqueFunction(FunctorType&& Functor)
		: Callable(std::make_unique<TCallable<std::decay_t<FunctorType>>>(std::forward<FunctorType>(Functor)))
	{
	}
	TUniqueFunction(TUniqueFunction&&) noexcept = default;
	TUniqueFunction& operator=(TUniqueFunction&&) noexcept = default;
	TUniqueFunction(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(const TUniqueFunction&) = delete;

	explicit operator bool() const { return Callable != nullptr; }
	bool IsSet() const { return Callable != nullptr; }
	void Reset() { Callable.reset(); }

	Ret operator()(ArgTypes... Args) const
	{
		check(Callable);
		return Callable->Call(std::forward<ArgTypes>(Args)...);
	}

private:
	struct ICallable
	{
		virtual ~ICallable() = default;
		virtual Ret Call(ArgTypes... Args) = 0;
	};

	template <typename FunctorType>
	struct TCallable final : ICallable
	{
		template <typename InFunctorType>
		explicit TCallable(InFunctorType&& InFunctor) : Functor(std::forward<InFunctorType>(InFunctor))
		{
		}
		Ret Call(ArgTypes... Args) override { return std::invoke(Functor, std::forward<ArgTypes>(Args)...); }
		FunctorType Functor;
	};

	std::unique_ptr<ICallable> Callable;
};

template <typename FuncType>
class TFunctionRef;

// A non-owning view of a callable for parameters that are called during the call only; it must not outlive the callable.
template <typename Ret, typename... ArgTypes>
class TFunctionRef<Ret(ArgTypes...)>
{
public:
	template <typename FunctorType>
		requires(!std::is_same_v<std::decay_t<FunctorType>, TFunctionRef> && std::is_invocable_r_v<Ret, FunctorType&, ArgTypes...>)
	TFunctionRef(FunctorType&& Functor)
		: Object(const_cast<void*>(static_cast<const void*>(std::addressof(Functor))))
		, Invoker([](void* Target, ArgTypes... Args) -> Ret {
			return std::invoke(*static_cast<std::remove_reference_t<FunctorType>*>(Target), std::forward<ArgTypes>(Args)...);
		})
	{
	}

	Ret operator()(ArgTypes... Args) const { return Invoker(Object, std::forward<ArgTypes>(Args)...); }

private:
	void* Object;
	Ret (*Invoker)(void*, ArgTypes...);
};
