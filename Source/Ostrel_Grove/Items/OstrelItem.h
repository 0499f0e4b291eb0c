#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "Core/Text.h"
#include "CoreUObject/DataAsset.h"
#include "CoreUObject/PrimaryAssetId.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "Engine/Assets/Texture2D.h"

#include "OstrelItem.generated.h"

class UStaticMesh;
class USoundBase;
struct FOstrelItemInstance;

// What kind of thing an item is.
UENUM(BlueprintType)
enum class EOstrelItemCategory : uint8
{
	Consumable,
	Tool,
	Material,
	Currency,
	Key,
	Document,
	Misc,
};

// What using an item does to the player.
UENUM(BlueprintType)
enum class EOstrelItemEffect : uint8
{
	None,
	RestoreSanity,
	DamageSanity,
	RestoreStamina,
	Heal,
	RepelEntities,
	RevealExits,
	Luck,
	Custom,
};

// The definition of one kind of item: its name, stacking, use and durability. Stacks merge and counts match by
// ItemId, not by asset.
UCLASS(BlueprintType)
class UOstrelItem : public UPrimaryDataAsset
{
	GENERATED_BODY()

public:
	UOstrelItem() = default;

	// A fresh stack of this item: a new identity, the count limited to 1..MaxStackSize, full durability when the
	// item has one (-1 otherwise), and the display fields copied from the definition.
	FOstrelItemInstance CreateInstance(int32 Count) const;
	// "OstrelItem" named by ItemId.
	FPrimaryAssetId GetPrimaryAssetId() const override;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FName ItemId;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FText DisplayName;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FText Description;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	EOstrelItemCategory Category = EOstrelItemCategory::Misc;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TSoftObjectPtr<UTexture2D> Icon;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TSoftObjectPtr<UStaticMesh> WorldMesh;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FVector WorldMeshScale = FVector::OneVector;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bStackable = true;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 MaxStackSize = 64;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bUsable = false;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	EOstrelItemEffect UseEffect = EOstrelItemEffect::None;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float EffectMagnitude = 25.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float EffectDuration = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bConsumeOnUse = true;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TSoftObjectPtr<USoundBase> UseSound;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bHasDurability = false;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float MaxDurability = 100.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float DurabilityPerUse = 1.0f;
	// Authoring data for loot tables; world loot is chosen by the level theme's own weighted table.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 BaseValue = 1;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 RarityWeight = 100;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bCanSpawnInWorld = true;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TArray<FName> AllowedLevels;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SpawnChanceOverride = 0.0f;
};
