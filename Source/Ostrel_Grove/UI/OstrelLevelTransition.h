#pragma once

#include "Core/Math/Color.h"
#include "Core/Text.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelLevelTransition.generated.h"

class SBorder;
class STextBlock;

// The full-screen card that introduces a level after an arrival: its name, a quoted subtitle, the survival
// difficulty and three threat rows between black cinematic bars over a dimmed screen. It fades in, holds, fades out
// by 6.2 s and removes itself at 6.5 s. It takes no input: clicks go through it to what lies under it, and it lies
// under the interface the player opens meanwhile (chat, inventory, pause menu).
UCLASS()
class UOstrelLevelTransition : public UUserWidget
{
	GENERATED_BODY()

public:
	UOstrelLevelTransition() = default;

	// Where the card goes in the viewport: over the game's HUD, under the chat (5), the inventory (10) and the pause
	// menu (20), so that none of them opens behind it during its fade.
	static constexpr int32 ViewportZOrder = 4;

	// Stores what the card shows; called before it is added to the viewport.
	UFUNCTION(BlueprintCallable, Category = "Transition")
	void SetupTransition(const FText& InLevelName, const FText& InSubtitle, int32 InThreatClass, const FString& InSafety,
		const FString& InStability, const FString& InEntities);

	// The colour of a survival difficulty class; any class outside 0..5 is purple.
	UFUNCTION(BlueprintPure, Category = "Transition")
	static FLinearColor GetThreatClassColor(int32 ThreatClass);

	// The alpha curves of the card at a time since it started.
	static float SmoothStep(float A, float B, float T);
	static float FadeOut(float T);
	static float Window(float A, float B, float T);

	float GetElapsed() const { return Elapsed; }
	bool IsPlaying() const { return bPlaying; }

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	void NativeConstruct() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void UpdateColors();

	FText LevelName;
	FText Subtitle;
	int32 ThreatClass = 1;
	FString Safety = TEXT("Safe");
	FString Stability = TEXT("Unstable");
	FString Entities = TEXT("Devoid of Entities");

	TSharedPtr<SBorder> BackdropBorder;
	TSharedPtr<SBorder> TopBarBorder;
	TSharedPtr<SBorder> BottomBarBorder;
	TSharedPtr<STextBlock> TitleText;
	TSharedPtr<STextBlock> SubtitleText;
	TSharedPtr<SBorder> AccentBorder;
	TSharedPtr<STextBlock> DifficultyText;
	TSharedPtr<STextBlock> SafetyLabelText;
	TSharedPtr<STextBlock> SafetyValueText;
	TSharedPtr<STextBlock> StabilityLabelText;
	TSharedPtr<STextBlock> StabilityValueText;
	TSharedPtr<STextBlock> EntitiesLabelText;
	TSharedPtr<STextBlock> EntitiesValueText;

	float Elapsed = 0.0f;
	bool bPlaying = false;
};
