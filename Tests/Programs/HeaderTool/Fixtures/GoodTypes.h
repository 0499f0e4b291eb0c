/*
 * An input header HeaderTool must accept: a delegate, an enum and a class whose markers sit among
 * comments, quoted punctuation, nested templates, a bit-field and an editor-only block.
 * HeaderToolTest looks for the exact rows generated from them, so a change to a name, default or
 * specifier here needs the matching change there.
 */
#pragma once

// Comments with markers UCLASS() in them are ignored.
#include "CoreUObject/Object.h"
#include "GoodTypes.generated.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnChanged, int32, NewValue);

UENUM(BlueprintType)
enum class EFixtureMode : uint8
{
	Off UMETA(DisplayName = "Switched Off"),
	/* block comment */ On = 3,
};

/*
 * UPROPERTY() inside a block comment.
 */
UCLASS(config = Game, meta = (BlueprintSpawnableComponent, DisplayName = "Fixture (odd, name)"))
class UFixtureThing : public UObject
{
	// The test expects this line's number in the generated macro name, so the marker's text must
	// not appear earlier in the file, even in a comment.
	GENERATED_BODY()

public:
	UPROPERTY(Config, EditAnywhere,
		Category = "Multi|Line",
		meta = (ClampMin = "0", EditCondition = "bEnabled && (Limit > 2)"))
	int32 Limit = (1 + 2) * 3;

	UPROPERTY(ReplicatedUsing = OnRep_Value)
	TMap<FName, TArray<TObjectPtr<UObject>>> Nested;

	UPROPERTY()
	uint8 bEnabled : 1;

	UPROPERTY()
	FString Text{TEXT("braces; and semicolons")};

#if WITH_EDITOR
	UPROPERTY()
	float EditorOnly = 0.0f;
#endif

	UFUNCTION()
	void OnRep_Value();

	UFUNCTION(Server, Unreliable, WithValidation)
	void ServerPoke(const TArray<int32>& Values, UObject* Target);

	bool ServerPoke_Validate(const TArray<int32>& Values, UObject* Target);

	UFUNCTION(BlueprintCallable)
	int32 Inline(int32 A = 4) const
	{
		return A;
	}
};
