#pragma once

#include "Core/SharedPointer.h"
#include "Slate/Types/SlateEnums.h"

class SWidget;

// A widget's answer to an input event: handled (routing stops) or unhandled (the event goes on to the next widget),
// with requests for the application: focus a widget, capture or release the mouse.
class FReply
{
public:
	static FReply Handled() { return FReply(true); }
	static FReply Unhandled() { return FReply(false); }

	bool IsEventHandled() const { return bIsHandled; }

	FReply& SetUserFocus(TSharedRef<SWidget> GiveMeFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly)
	{
		FocusRecipient = GiveMeFocus;
		FocusChangeReason = ReasonFocusIsChanging;
		return *this;
	}
	FReply& ClearUserFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly)
	{
		bClearFocus = true;
		FocusChangeReason = ReasonFocusIsChanging;
		return *this;
	}
	FReply& CaptureMouse(TSharedRef<SWidget> InMouseCaptor)
	{
		MouseCaptor = InMouseCaptor;
		return *this;
	}
	FReply& ReleaseMouseCapture()
	{
		bReleaseMouseCapture = true;
		return *this;
	}

	const TSharedPtr<SWidget>& GetUserFocusRecipient() const { return FocusRecipient; }
	bool ShouldClearUserFocus() const { return bClearFocus; }
	EFocusCause GetFocusCause() const { return FocusChangeReason; }
	const TSharedPtr<SWidget>& GetMouseCaptor() const { return MouseCaptor; }
	bool ShouldReleaseMouse() const { return bReleaseMouseCapture; }

private:
	explicit FReply(bool bInIsHandled) : bIsHandled(bInIsHandled) {}

	bool bIsHandled = false;
	TSharedPtr<SWidget> FocusRecipient;
	bool bClearFocus = false;
	EFocusCause FocusChangeReason = EFocusCause::SetDirectly;
	TSharedPtr<SWidget> MouseCaptor;
	bool bReleaseMouseCapture = false;
};
