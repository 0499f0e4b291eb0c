#pragma once

#include "CoreUObject/CoreUObject.h"
#include "CoreUObject/DataAsset.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "OstrelLevelRegistry.generated.h"

// One registered level. The overrides let an entry claim a level id or archetype for a theme whose own data says
// otherwise, and rename it in the menu.
USTRUCT(BlueprintType)
struct FOstrelLevelRegistryEntry
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	TSoftObjectPtr<UOstrelLevelTheme> Theme;
	// Replaces the theme's LevelName in the menu listing when not empty.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	FText DisplayNameOverride;
	// Unknown means no override.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	EOstrelLevelId LevelIdOverride = EOstrelLevelId::Unknown;
	// Unknown means no override.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	EOstrelLevelArchetype ArchetypeOverride = EOstrelLevelArchetype::Unknown;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	bool bShowInMenus = true;
	// Listed in the menu only when development entries are asked for.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	bool bDevOnly = false;
	// The official server may host this level.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	bool bServerAllowed = true;
	// Position in the menu and server lists, ascending.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	int32 SortOrder = 0;

	// The theme in memory, else loaded synchronously; none for an empty reference or an asset that is no theme.
	UOstrelLevelTheme* ResolveTheme() const;
	// The override when set, else what the theme says if it is in memory (never loads), else Unknown / empty.
	EOstrelLevelId GetResolvedLevelId() const;
	EOstrelLevelArchetype GetResolvedLevelArchetype() const;
	FString GetStableLevelId() const;
};

// The one asset that lists every level theme of the game: which theme is a level id or a stable id, which themes the
// menu offers and which the official server may host. Lookups walk Levels in order and take the first match, loading
// a registered theme synchronously when it is not in memory yet.
UCLASS(BlueprintType)
class UOstrelLevelRegistry : public UPrimaryDataAsset
{
	GENERATED_BODY()

public:
	UOstrelLevelRegistry() = default;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Registry")
	TArray<FOstrelLevelRegistryEntry> Levels;

	// None for Unknown.
	UFUNCTION(BlueprintPure, Category = "Registry")
	UOstrelLevelTheme* FindThemeById(EOstrelLevelId LevelId) const;
	// The id is trimmed and compared ignoring ASCII case; an empty id finds nothing.
	UFUNCTION(BlueprintPure, Category = "Registry")
	UOstrelLevelTheme* FindThemeByStableId(const FString& StableLevelId) const;
	// The menu's themes in SortOrder, each once. The entries' overrides are written into the loaded themes, so every
	// later reader in this process sees the menu's identity and name.
	UFUNCTION(BlueprintPure, Category = "Registry")
	void GetMenuThemes(TArray<UOstrelLevelTheme*>& OutThemes, bool bIncludeDevOnly) const;
	// The themes the official server may host, in SortOrder, each once; no override is applied.
	UFUNCTION(BlueprintPure, Category = "Registry")
	void GetServerAllowedThemes(TArray<UOstrelLevelTheme*>& OutThemes) const;
	// Decided by the first entry naming the theme or its level id; a theme no entry names may not be hosted,
	// unless the registry is empty.
	UFUNCTION(BlueprintPure, Category = "Registry")
	bool IsThemeServerAllowed(UOstrelLevelTheme* Theme) const;
};
