/*
 * Finds a button in a Slate widget tree by its text and clicks it. The search goes down through
 * visible widgets only and stops at the first match. The navigation call wraps that search: it
 * accepts a fixed list of labels and records on the check whether the click happened.
 */
#include "Ostrel_Grove/Checks/OstrelMenuCheckWalkers.h"

#include "Automation/AutomationTestBase.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
const TCHAR* const NavigationLabels[] = {TEXT("Settings & controls"), TEXT("Sound & chat"), TEXT("Graphics"), TEXT("Back to overview")};

bool IsLabelledButton(const TSharedRef<SWidget>& Widget, const FString& Label)
{
	if (Widget->GetType() != FName(TEXT("SButton")))
	{
		return false;
	}
	FChildren* Children = Widget->GetChildren();
	if (!Children || Children->Num() == 0)
	{
		return false;
	}
	const TSharedRef<SWidget> Content = Children->GetChildAt(0);
	// Only a text block placed directly in the button counts. The type test comes first because
	// the static cast checks nothing itself.
	return Content->GetType() == FName(TEXT("STextBlock")) &&
		StaticCastSharedRef<STextBlock>(Content)->GetText().ToString().Equals(Label, ESearchCase::IgnoreCase);
}
} // namespace

namespace OstrelMenuChecks
{
bool ClickLabelledButton(const FString& Label, const TSharedRef<SWidget>& Widget)
{
	if (!Widget->GetVisibility().IsVisible())
	{
		return false;
	}
	if (IsLabelledButton(Widget, Label))
	{
		StaticCastSharedRef<SButton>(Widget)->SimulateClick();
		return true;
	}
	FChildren* Children = Widget->GetChildren();
	for (int32 Index = 0; Children && Index < Children->Num(); ++Index)
	{
		if (ClickLabelledButton(Label, Children->GetChildAt(Index)))
		{
			return true;
		}
	}
	return false;
}

bool ExpectNavigationAction(FAutomationTestBase& Check, const TSharedRef<SWidget>& Root, const FString& Label)
{
	bool bNavigation = false;
	for (const TCHAR* Navigation : NavigationLabels)
	{
		bNavigation = bNavigation || Label.Equals(Navigation, ESearchCase::IgnoreCase);
	}
	if (!bNavigation)
	{
		// Records nothing on Check, so false alone does not tell a refused label from a missing
		// button.
		return false;
	}
	const bool bClicked = ClickLabelledButton(Label, Root);
	Check.TestTrue(TEXT("Native navigation action is available: ") + Label, bClicked);
	return bClicked;
}
} // namespace OstrelMenuChecks
