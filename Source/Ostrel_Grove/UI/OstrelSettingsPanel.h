#pragma once

#include "Core/Array.h"
#include "Core/SharedPointer.h"
#include "Slate/Styling/SlateTypes.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SCompoundWidget.h"

class SButton;
class SOstrelSettingsSections;

// The one settings panel the main menu's settings page and the pause menu both show.
namespace OstrelSettingsPanel
{
// The sections, in tab order; their numbers are those UOstrelGameUserSettings::RestoreSectionDefaults takes.
constexpr int32 NumSections = 5;

// A complete, independent panel: the five section pages, the display-preview confirmation above them, its own
// deferred save and display choices. The caller places it and owns it.
TSharedRef<SOstrelSettingsSections> BuildSettingsPanel();
} // namespace OstrelSettingsPanel

// The tabbed frame of the settings panel: the tabs and a controls hint on the left; on the right the active
// section's subtitle, its "Restore section defaults" button, a line naming its defaults and its page. The shoulder
// buttons and Page Up / Page Down switch sections from anywhere inside.
class SOstrelSettingsSections : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SOstrelSettingsSections) {}
	// The page widgets, in section order.
	SLATE_ARGUMENT(TArray<TSharedRef<SWidget>>, Sections)
	// Placed above everything else.
	SLATE_ARGUMENT(TSharedPtr<SWidget>, HeaderContent)
	SLATE_END_ARGS()

	SOstrelSettingsSections() = default;
	void Construct(const FArguments& InArgs);

	FReply OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;

	int32 GetActiveSection() const { return ActiveSection; }
	int32 GetLastRestoredSection() const { return LastRestoredSection; }
	const TArray<TSharedRef<SButton>>& GetTabButtons() const { return TabButtons; }
	// The frame's texts as they show now.
	FText GetSubtitleText() const;
	FText GetDefaultsText() const;
	TSharedPtr<SButton> GetRestoreButton() const { return RestoreButton; }

	FReply OnTabClicked(int32 Section);
	FReply OnRestoreClicked();

private:
	TSharedRef<SWidget> BuildTabColumn();
	void ShowSection(int32 Section);

	int32 ActiveSection = 0;
	int32 LastRestoredSection = -1;
	TArray<TSharedRef<SButton>> TabButtons;
	TSharedPtr<SButton> RestoreButton;
	// The frame's own copy of the plain button style, for its tabs.
	FButtonStyle TabButtonStyle;
};
