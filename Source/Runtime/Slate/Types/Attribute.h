#pragma once

#include "Core/Delegate.h"
#include "Core/Function.h"

#include <type_traits>
#include <utility>

template <typename T>
class TAttribute;

namespace SlateAttributePrivate
{
template <typename T>
struct TIsAttribute : std::false_type
{
};
template <typename T>
struct TIsAttribute<TAttribute<T>> : std::true_type
{
};
} // namespace SlateAttributePrivate

// A widget property that is either a value or a getter. A bound getter is asked again every time the value is read,
// so a widget re-reads it at every layout and paint.
template <typename T>
class TAttribute
{
public:
	using FGetter = TDelegate<T()>;

	TAttribute() = default;
	template <typename OtherType>
		requires(!SlateAttributePrivate::TIsAttribute<std::decay_t<OtherType>>::value && std::is_constructible_v<T, const OtherType&>)
	TAttribute(const OtherType& InValue) : Value(InValue), bIsSet(true)
	{
	}

	static TAttribute Create(const FGetter& InGetter)
	{
		TAttribute Attribute;
		Attribute.Bind(InGetter);
		return Attribute;
	}
	static TAttribute Create(TFunction<T()> InFunction)
	{
		TAttribute Attribute;
		Attribute.Bind(std::move(InFunction));
		return Attribute;
	}
	template <typename FunctorType>
	static TAttribute CreateLambda(FunctorType&& Functor)
	{
		return Create(TFunction<T()>(std::forward<FunctorType>(Functor)));
	}

	// The current value: the getter's answer when bound, else the stored value.
	const T& Get() const
	{
		if (Getter)
		{
			Value = Getter();
		}
		return Value;
	}
	const T& Get(const T& DefaultValue) const { return bIsSet ? Get() : DefaultValue; }

	void Set(const T& InValue)
	{
		Getter = nullptr;
		Value = InValue;
		bIsSet = true;
	}
	void Bind(const FGetter& InGetter)
	{
		if (!InGetter.IsBound())
		{
			Getter = nullptr;
			return;
		}
		Getter = [InGetter]() { return InGetter.Execute(); };
		bIsSet = true;
	}
	void Bind(TFunction<T()> InFunction)
	{
		Getter = std::move(InFunction);
		bIsSet = static_cast<bool>(Getter);
	}
	bool IsSet() const { return bIsSet; }
	bool IsBound() const { return static_cast<bool>(Getter); }

private:
	mutable T Value{};
	TFunction<T()> Getter;
	bool bIsSet = false;
};
