#pragma once

#include "CoreUObject/Function.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

#include <string>
#include <utility>
#include <vector>

// Stands in for a designer's implementation of the player state's two events while it exists: every call is
// recorded with the object that raised it, in order.
class FPlayerStateEventRecorder
{
public:
	using FEvent = std::pair<const UObject*, std::string>;

	FPlayerStateEventRecorder()
	{
		Active = this;
		Hook(Authenticated, TEXT("OnAuthenticatedProfileChanged"), &RecordAuthenticated);
		Hook(Snapshot, TEXT("OnServerProfileSnapshotChanged"), &RecordSnapshot);
	}
	~FPlayerStateEventRecorder()
	{
		Authenticated.Restore();
		Snapshot.Restore();
		Active = nullptr;
	}
	FPlayerStateEventRecorder(const FPlayerStateEventRecorder&) = delete;
	FPlayerStateEventRecorder& operator=(const FPlayerStateEventRecorder&) = delete;

	// The names of the events Object raised, in order.
	std::vector<std::string> EventsOf(const UObject* Object) const
	{
		std::vector<std::string> Names;
		for (const FEvent& Event : Events)
		{
			if (Event.first == Object)
			{
				Names.push_back(Event.second);
			}
		}
		return Names;
	}
	void Clear() { Events.clear(); }

private:
	struct FHook
	{
		UFunction* Function = nullptr;
		UFunction::FNativeFuncPtr Saved = nullptr;
		void Restore()
		{
			if (Function)
			{
				Function->Func = Saved;
			}
		}
	};

	static void Hook(FHook& Out, const TCHAR* Name, UFunction::FNativeFuncPtr Body)
	{
		Out.Function = AOstrelPlayerState::StaticClass()->FindFunctionByName(FName(Name));
		if (Out.Function)
		{
			Out.Saved = Out.Function->Func;
			Out.Function->Func = Body;
		}
	}
	static void RecordAuthenticated(UObject* Context, void*) { Active->Events.emplace_back(Context, "Authenticated"); }
	static void RecordSnapshot(UObject* Context, void*) { Active->Events.emplace_back(Context, "Snapshot"); }

	static inline FPlayerStateEventRecorder* Active = nullptr;
	FHook Authenticated;
	FHook Snapshot;
	std::vector<FEvent> Events;
};
