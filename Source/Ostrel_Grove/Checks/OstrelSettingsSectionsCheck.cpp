// Foundation check of the shared settings panel's section keys: a shoulder or page key changes the section and gives
// focus to its tab, a held key does not cycle, and paging wraps at both ends.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"
#include "Slate/Input/Events.h"
#include "Slate/Layout/Geometry.h"
#include "Slate/Widgets/SWidgetSwitcher.h"

namespace
{
// The last section switcher of the tree, parents before children.
TSharedPtr<SWidgetSwitcher> FindSectionSwitcher(const TSharedRef<SWidget>& Widget)
{
	// A match does not end the search, so a deeper or later switcher replaces an earlier one. With
	// one switcher nested in another, the inner one is returned, and a tree without one gives
	// null.
	TSharedPtr<SWidgetSwitcher> Found;
	if (Widget->GetType() == FName(TEXT("SWidgetSwitcher")))
	{
		// The cast is unchecked; the exact type name compared above is what makes it valid.
		Found = StaticCastSharedRef<SWidgetSwitcher>(Widget);
	}
	if (FChildren* Children = Widget->GetChildren())
	{
		for (int32 Index = 0; Index < Children->Num(); ++Index)
		{
			if (TSharedPtr<SWidgetSwitcher> Inner = FindSectionSwitcher(Children->GetChildAt(Index)))
			{
				Found = Inner;
			}
		}
	}
	return Found;
}

// Hands the key straight to the panel's preview handler, without a Slate application. Focus
// therefore does not really move, and the checks can only read the focus request from the returned
// reply.
FReply SendKey(SOstrelSettingsSections& Panel, const FKey& Key, bool bRepeat = false)
{
	return Panel.OnPreviewKeyDown(FGeometry(), FKeyEvent(Key, FModifierKeysState(), 0, bRepeat));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSettingsSectionsTest, "Ostrel.Foundation.SettingsSections", OstrelChecks::EditorCheckFlags)

bool FOstrelSettingsSectionsTest::RunTest(const FString& Parameters)
{
	const TSharedRef<SOstrelSettingsSections> Panel = OstrelSettingsPanel::BuildSettingsPanel();
	const TSharedPtr<SWidgetSwitcher> Switcher = FindSectionSwitcher(Panel);
	if (!Switcher)
	{
		AddError(TEXT("Actual shared settings UI has a section switcher"));
		return false;
	}
	TestEqual(TEXT("Display opens first"), Switcher->GetActiveWidgetIndex(), 0);

	const FReply Shoulder = SendKey(*Panel, EKeys::Gamepad_RightShoulder);
	TestTrue(TEXT("Shoulder changes section and supplies a visible tab focus target"), Shoulder.GetUserFocusRecipient().IsValid());
	TestEqual(TEXT("Graphics section is selected"), Switcher->GetActiveWidgetIndex(), 1);
	// The same key as before, now flagged as a repeat, so the index has to stay at 1.
	SendKey(*Panel, EKeys::Gamepad_RightShoulder, true);
	TestEqual(TEXT("Held shoulder does not cycle through sections"), Switcher->GetActiveWidgetIndex(), 1);

	const TCHAR* const Forward[] = {TEXT("Keyboard selects Controls"), TEXT("Keyboard selects Voice and chat"),
		TEXT("Keyboard selects Accessibility"), TEXT("Forward navigation wraps to Display")};
	// Paging starts from index 1, so the steps expect 2, 3, 4 and then 5 % 5 = 0. The four names,
	// the loop count and the literal 4 below all assume five sections and have to change with
	// NumSections.
	for (int32 Step = 0; Step < 4; ++Step)
	{
		SendKey(*Panel, EKeys::PageDown);
		TestEqual(Forward[Step], Switcher->GetActiveWidgetIndex(), (Step + 2) % OstrelSettingsPanel::NumSections);
	}
	SendKey(*Panel, EKeys::PageUp);
	TestEqual(TEXT("Backward navigation wraps to Accessibility"), Switcher->GetActiveWidgetIndex(), 4);
	return true;
}
