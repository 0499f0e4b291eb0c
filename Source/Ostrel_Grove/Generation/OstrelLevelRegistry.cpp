/*
 * Answers which theme a level id or stable id stands for, which themes the menu and the official
 * server list, and whether a given theme may be hosted. The lookups walk Levels in order, while
 * the two listings first filter and sort pointers to its entries. Where ids are compared, an
 * entry's override stands before its theme's own id, and ResolveTheme supplies the theme, loading
 * it if needed. Listing the menu also writes overrides into the loaded theme objects, so its
 * effects outlast the call.
 */
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"

namespace
{
// The entries that pass the filter, in ascending SortOrder; equal orders keep their list order so a listing reads
// the same on every run.
template <typename FilterType>
TArray<const FOstrelLevelRegistryEntry*> SortedEntries(const TArray<FOstrelLevelRegistryEntry>& Levels, FilterType Filter)
{
	TArray<const FOstrelLevelRegistryEntry*> Result;
	for (const FOstrelLevelRegistryEntry& Entry : Levels)
	{
		if (Filter(Entry))
		{
			// The result points into Levels rather than copying entries, so it must not outlive a
			// change to that array.
			Result.Add(&Entry);
		}
	}
	Result.StableSort([](const FOstrelLevelRegistryEntry* A, const FOstrelLevelRegistryEntry* B) { return A->SortOrder < B->SortOrder; });
	return Result;
}
} // namespace

UOstrelLevelTheme* FOstrelLevelRegistryEntry::ResolveTheme() const
{
	// Tested first so that an entry without a path does not start a load.
	if (Theme.IsNull())
	{
		return nullptr;
	}
	if (UOstrelLevelTheme* Loaded = Theme.Get())
	{
		return Loaded;
	}
	return Theme.LoadSynchronous();
}

EOstrelLevelId FOstrelLevelRegistryEntry::GetResolvedLevelId() const
{
	if (LevelIdOverride != EOstrelLevelId::Unknown)
	{
		return LevelIdOverride;
	}
	// Get looks in memory without loading, so the answer can change from Unknown to a real id once
	// something else loads the theme.
	const UOstrelLevelTheme* Loaded = Theme.Get();
	return Loaded ? Loaded->GetResolvedLevelId() : EOstrelLevelId::Unknown;
}

EOstrelLevelArchetype FOstrelLevelRegistryEntry::GetResolvedLevelArchetype() const
{
	if (ArchetypeOverride != EOstrelLevelArchetype::Unknown)
	{
		return ArchetypeOverride;
	}
	const UOstrelLevelTheme* Loaded = Theme.Get();
	return Loaded ? Loaded->GetResolvedLevelArchetype() : EOstrelLevelArchetype::Unknown;
}

FString FOstrelLevelRegistryEntry::GetStableLevelId() const
{
	if (LevelIdOverride != EOstrelLevelId::Unknown)
	{
		return UOstrelLevelTheme::GetStableLevelIdString(LevelIdOverride);
	}
	const UOstrelLevelTheme* Loaded = Theme.Get();
	return Loaded ? Loaded->GetStableLevelId() : FString();
}

UOstrelLevelTheme* UOstrelLevelRegistry::FindThemeById(EOstrelLevelId LevelId) const
{
	if (LevelId == EOstrelLevelId::Unknown)
	{
		return nullptr;
	}
	for (const FOstrelLevelRegistryEntry& Entry : Levels)
	{
		if (Entry.LevelIdOverride != EOstrelLevelId::Unknown)
		{
			// An entry that claims another id never answers for its theme's own id.
			if (Entry.LevelIdOverride == LevelId)
			{
				return Entry.ResolveTheme();
			}
			continue;
		}
		// Without an override the theme itself has to be asked, so a search may load each such
		// theme up to the match.
		UOstrelLevelTheme* Theme = Entry.ResolveTheme();
		if (Theme && Theme->GetResolvedLevelId() == LevelId)
		{
			return Theme;
		}
	}
	return nullptr;
}

UOstrelLevelTheme* UOstrelLevelRegistry::FindThemeByStableId(const FString& StableLevelId) const
{
	const FString Wanted = StableLevelId.TrimStartAndEnd();
	if (Wanted.IsEmpty())
	{
		return nullptr;
	}
	for (const FOstrelLevelRegistryEntry& Entry : Levels)
	{
		if (Entry.LevelIdOverride != EOstrelLevelId::Unknown)
		{
			// The override is turned into its string and compared before any load, so entries that
			// claim another id cost no loading here.
			if (UOstrelLevelTheme::GetStableLevelIdString(Entry.LevelIdOverride) == Wanted)
			{
				return Entry.ResolveTheme();
			}
			continue;
		}
		UOstrelLevelTheme* Theme = Entry.ResolveTheme();
		if (!Theme)
		{
			continue;
		}
		const FString ThemeId = Theme->GetStableLevelId();
		// FString equality ignores ASCII case, as stable ids are compared everywhere.
		if (!ThemeId.IsEmpty() && ThemeId == Wanted)
		{
			return Theme;
		}
	}
	return nullptr;
}

void UOstrelLevelRegistry::GetMenuThemes(TArray<UOstrelLevelTheme*>& OutThemes, bool bIncludeDevOnly) const
{
	OutThemes.Empty();
	const TArray<const FOstrelLevelRegistryEntry*> Entries = SortedEntries(Levels, [bIncludeDevOnly](const FOstrelLevelRegistryEntry& Entry) {
		// Entries without a theme path are dropped before sorting; a path that fails to load is
		// caught in the loop below.
		return Entry.bShowInMenus && !Entry.Theme.IsNull() && (!Entry.bDevOnly || bIncludeDevOnly);
	});
	for (const FOstrelLevelRegistryEntry* Entry : Entries)
	{
		UOstrelLevelTheme* Theme = Entry->ResolveTheme();
		if (!Theme)
		{
			continue;
		}
		if (Entry->LevelIdOverride != EOstrelLevelId::Unknown)
		{
			// The hash cache in the theme compares LevelId, so changing it here makes the next
			// stable-id hash be computed afresh.
			Theme->LevelId = Entry->LevelIdOverride;
		}
		if (Entry->ArchetypeOverride != EOstrelLevelArchetype::Unknown)
		{
			Theme->LevelArchetype = Entry->ArchetypeOverride;
		}
		if (!Entry->DisplayNameOverride.IsEmpty())
		{
			Theme->LevelName = Entry->DisplayNameOverride;
		}
		// When two entries name the same theme, it keeps the place of the one sorted first.
		OutThemes.AddUnique(Theme);
	}
}

void UOstrelLevelRegistry::GetServerAllowedThemes(TArray<UOstrelLevelTheme*>& OutThemes) const
{
	OutThemes.Empty();
	const TArray<const FOstrelLevelRegistryEntry*> Entries = SortedEntries(
		Levels, [](const FOstrelLevelRegistryEntry& Entry) { return Entry.bServerAllowed && !Entry.Theme.IsNull(); });
	for (const FOstrelLevelRegistryEntry* Entry : Entries)
	{
		if (UOstrelLevelTheme* Theme = Entry->ResolveTheme())
		{
			OutThemes.AddUnique(Theme);
		}
	}
}

bool UOstrelLevelRegistry::IsThemeServerAllowed(UOstrelLevelTheme* Theme) const
{
	if (!Theme)
	{
		return false;
	}
	if (Levels.IsEmpty())
	{
		return true;
	}
	// An Unknown id must not match entries that are Unknown too, so such a theme is recognised by
	// object identity alone.
	const EOstrelLevelId WantedId = Theme->GetResolvedLevelId();
	for (const FOstrelLevelRegistryEntry& Entry : Levels)
	{
		UOstrelLevelTheme* EntryTheme = Entry.ResolveTheme();
		bool bDecides = EntryTheme == Theme;
		if (!bDecides && WantedId != EOstrelLevelId::Unknown)
		{
			const EOstrelLevelId EntryId = Entry.LevelIdOverride != EOstrelLevelId::Unknown ? Entry.LevelIdOverride
								   : EntryTheme									 ? EntryTheme->GetResolvedLevelId()
																				 : EOstrelLevelId::Unknown;
			bDecides = EntryId == WantedId;
		}
		if (bDecides)
		{
			// The first deciding entry settles the question even when it says no; a later entry
			// that allows the same level is not consulted.
			return Entry.bServerAllowed;
		}
	}
	// A theme that is not registered may not be hosted.
	return false;
}
