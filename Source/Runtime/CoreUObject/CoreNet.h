#pragma once

#include "Core/Array.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/Property.h"

// When a replicated property is sent.
enum ELifetimeCondition : uint8
{
	COND_None = 0,
	COND_InitialOnly,
	COND_OwnerOnly,
	COND_SkipOwner,
	COND_SimulatedOnly,
	COND_AutonomousOnly,
	COND_SimulatedOrPhysics,
	COND_InitialOrOwner,
	COND_Custom,
	COND_ReplayOrOwner,
	COND_ReplayOnly,
	COND_SimulatedOnlyNoReplay,
	COND_SimulatedOrPhysicsNoReplay,
	COND_SkipReplay,
	COND_Dynamic,
	COND_Never,
	COND_Max,
};

// When the notification function of a replicated property runs on the receiver.
enum ELifetimeRepNotifyCondition : uint8
{
	REPNOTIFY_OnChanged = 0,
	REPNOTIFY_Always = 1,
};

struct FDoRepLifetimeParams
{
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
	bool bIsPushBased = false;
};

// One replicated property slot of a class (see UClass::ClassReps) with its condition.
class FLifetimeProperty
{
public:
	FLifetimeProperty() = default;
	FLifetimeProperty(int32 InRepIndex, ELifetimeCondition InCondition = COND_None,
		ELifetimeRepNotifyCondition InRepNotifyCondition = REPNOTIFY_OnChanged)
		: RepIndex(static_cast<uint16>(InRepIndex)), Condition(InCondition), RepNotifyCondition(InRepNotifyCondition)
	{
	}

	uint16 RepIndex = 0;
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
	bool bIsPushBased = false;

	bool operator==(const FLifetimeProperty& Other) const { return RepIndex == Other.RepIndex; }
};

namespace OstrelNetPrivate
{
// Adds every slot (one per static array element) of the replicated property Name of Class; a property that is
// missing or not marked Replicated is a programming error.
void RegisterReplicatedLifetimeProperty(const UClass* Class, const TCHAR* PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps,
	const FDoRepLifetimeParams& Params);
} // namespace OstrelNetPrivate

#define DOREPLIFETIME_WITH_PARAMS(ClassName, PropertyName, Params)                                                         \
	OstrelNetPrivate::RegisterReplicatedLifetimeProperty(ClassName::StaticClass(), TEXT(#PropertyName), OutLifetimeProps, Params)
#define DOREPLIFETIME_WITH_PARAMS_FAST(ClassName, PropertyName, Params) DOREPLIFETIME_WITH_PARAMS(ClassName, PropertyName, Params)
#define DOREPLIFETIME(ClassName, PropertyName) DOREPLIFETIME_WITH_PARAMS(ClassName, PropertyName, FDoRepLifetimeParams())
#define DOREPLIFETIME_CONDITION(ClassName, PropertyName, Cond)                                                             \
	DOREPLIFETIME_WITH_PARAMS(ClassName, PropertyName, (FDoRepLifetimeParams{Cond, REPNOTIFY_OnChanged, false}))
#define DOREPLIFETIME_CONDITION_NOTIFY(ClassName, PropertyName, Cond, RepNotifyCond)                                       \
	DOREPLIFETIME_WITH_PARAMS(ClassName, PropertyName, (FDoRepLifetimeParams{Cond, RepNotifyCond, false}))
