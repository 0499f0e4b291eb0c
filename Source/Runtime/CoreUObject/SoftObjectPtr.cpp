/*
 * Turns a soft reference into an object by trying the weak cache, then memory, then a load, and
 * refreshes the cache on the way.
 */
#include "CoreUObject/SoftObjectPtr.h"

#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"

UObject* FSoftObjectPtr::Get() const
{
	if (UObject* Object = Cached.Get())
	{
		return Object;
	}
	UObject* Resolved = Path.ResolveObject();
	// A null result is stored too, so the next call searches by path again.
	Cached = Resolved;
	return Resolved;
}

UObject* FSoftObjectPtr::LoadSynchronous() const
{
	if (UObject* Object = Get())
	{
		return Object;
	}
	UObject* Loaded = Path.TryLoad();
	Cached = Loaded;
	return Loaded;
}

namespace OstrelSoftPrivate
{
void WarnWrongClass(const FSoftObjectPath& Path, const UObject* Found, const UClass* Expected)
{
	UE_LOG(LogUObjectGlobals, Warning, TEXT("'%s' is a %s, not a %s"), *Path.ToString(), *Found->GetClass()->GetName(),
		Expected ? *Expected->GetName() : TEXT("?"));
}
} // namespace OstrelSoftPrivate
