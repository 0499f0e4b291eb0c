#pragma once

#include "Core/Array.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

// Which actors an actor iterator skips.
enum class EActorIteratorFlags : uint8
{
	AllActors = 0,
	OnlyActiveLevels = 1 << 0,
	OnlySelectedActors = 1 << 1,
	SkipPendingKill = 1 << 2,
};

// The actors of a world of class T (derived classes included), in spawn order: `for (TActorIterator<APawn> It(World);
// It; ++It)`. It walks the actors that existed when it was made; actors destroyed meanwhile are skipped, actors
// spawned meanwhile are not visited.
template <typename T>
class TActorIterator
{
public:
	explicit TActorIterator(const UWorld* InWorld, TSubclassOf<T> InClass = T::StaticClass(),
		EActorIteratorFlags InFlags = EActorIteratorFlags::SkipPendingKill)
		: Flags(InFlags)
	{
		UClass* Class = InClass.Get();
		if (InWorld && Class)
		{
			for (AActor* Actor : InWorld->GetAllActors())
			{
				if (Actor && Actor->IsA(Class))
				{
					Actors.Add(static_cast<T*>(Actor));
				}
			}
		}
		SkipInvalid();
	}

	explicit operator bool() const { return Actors.IsValidIndex(Index); }
	T* operator*() const { return Actors[Index]; }
	T* operator->() const { return Actors[Index]; }
	TActorIterator& operator++()
	{
		++Index;
		SkipInvalid();
		return *this;
	}

private:
	void SkipInvalid()
	{
		const bool bSkipPendingKill = (static_cast<uint8>(Flags) & static_cast<uint8>(EActorIteratorFlags::SkipPendingKill)) != 0;
		while (Actors.IsValidIndex(Index) && bSkipPendingKill && Actors[Index]->IsPendingKillPending())
		{
			++Index;
		}
	}

	TArray<T*> Actors;
	int32 Index = 0;
	EActorIteratorFlags Flags;
};

// Any actor of a world: `for (FActorIterator It(World); It; ++It)`.
class FActorIterator : public TActorIterator<AActor>
{
public:
	explicit FActorIterator(const UWorld* InWorld, EActorIteratorFlags InFlags = EActorIteratorFlags::SkipPendingKill)
		: TActorIterator<AActor>(InWorld, AActor::StaticClass(), InFlags)
	{
	}
};

// For range loops: `for (APawn* Pawn : TActorRange<APawn>(World))`.
template <typename T>
class TActorRange
{
public:
	explicit TActorRange(const UWorld* InWorld, TSubclassOf<T> InClass = T::StaticClass()) : Iterator(InWorld, InClass) {}

	class FIterator
	{
	public:
		explicit FIterator(TActorIterator<T>* InIterator) : Iterator(InIterator) {}
		T* operator*() const { return **Iterator; }
		FIterator& operator++()
		{
			++*Iterator;
			return *this;
		}
		bool operator!=(const FIterator&) const { return static_cast<bool>(*Iterator); }

	private:
		TActorIterator<T>* Iterator;
	};

	FIterator begin() { return FIterator(&Iterator); }
	FIterator end() { return FIterator(&Iterator); }

private:
	TActorIterator<T> Iterator;
};
