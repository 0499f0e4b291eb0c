#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/Components/ActorComponent.h"

// The generator's own components: created under fixed names, destroyed and made again as levels and themes change.
namespace OstrelGeneratedComponents
{
inline bool IsLive(const UActorComponent* Component)
{
	return Component && !Component->IsBeingDestroyed();
}

template <typename T>
void DestroyAndForget(TObjectPtr<T>& Component)
{
	if (IsLive(Component.Get()))
	{
		Component->DestroyComponent();
	}
	Component = nullptr;
}

template <typename T>
void DestroyAll(TArray<TObjectPtr<T>>& Components)
{
	for (TObjectPtr<T>& Component : Components)
	{
		DestroyAndForget(Component);
	}
	Components.Empty();
}
} // namespace OstrelGeneratedComponents
