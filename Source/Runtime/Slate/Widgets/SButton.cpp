/*
 * Turns mouse and keyboard input into clicks on top of a border. Input handlers go through Press
 * and Release, which own bIsPressed and fire their delegates, and a click runs only after a
 * release that followed a press. The brush and padding are bound to lambdas that read the same
 * flag, so the look follows the state without explicit updates.
 */
#include "Slate/Widgets/SButton.h"

#include "Slate/Input/NavigationKeys.h"
#include "Slate/Widgets/STextBlock.h"

void SButton::Construct(const FArguments& InArgs)
{
	TSharedRef<SWidget> Content = InArgs._Content.Widget;
	// Text, when set, replaces any content passed along with it.
	if (InArgs._Text.IsSet())
	{
		Content = SNew(STextBlock).Text(InArgs._Text);
	}
	// The base has to run first: it assigns the border image and the slot's padding, and would
	// overwrite the style brush and the padding binding set below.
	SBorder::Construct(SBorder::FArguments()
						   .HAlign(InArgs._HAlign)
						   .VAlign(InArgs._VAlign)
						   .Padding(FMargin())
						   .BorderBackgroundColor(InArgs._ButtonColorAndOpacity)
						   .ForegroundColor(InArgs._ForegroundColor)[Content]);
	SetButtonStyle(InArgs._ButtonStyle);
	ContentPadding = InArgs._ContentPadding;
	ChildSlot.SetPadding(TAttribute<FMargin>::CreateLambda([this]() { return GetCombinedPadding(); }));
	OnClicked = InArgs._OnClicked;
	OnPressed = InArgs._OnPressed;
	OnReleased = InArgs._OnReleased;
	OnHovered = InArgs._OnHovered;
	OnUnhovered = InArgs._OnUnhovered;
	bIsFocusable = InArgs._IsFocusable;
}

void SButton::SetButtonStyle(const FButtonStyle* InButtonStyle)
{
	// The fallback keeps Style non-null for GetStateBrush and GetCombinedPadding. Only the pointer
	// is kept, so the style must outlive its use here.
	Style = InButtonStyle ? InButtonStyle : &FButtonStyle::GetDefault();
	SetBorderImage(TAttribute<const FSlateBrush*>::CreateLambda([this]() { return GetStateBrush(); }));
}

const FSlateBrush* SButton::GetStateBrush() const
{
	// Disabled outranks pressed, and pressed outranks hovered.
	if (!IsEnabled())
	{
		return &Style->Disabled;
	}
	if (bIsPressed)
	{
		return &Style->Pressed;
	}
	return IsHovered() ? &Style->Hovered : &Style->Normal;
}

FMargin SButton::GetCombinedPadding() const
{
	return ContentPadding.Get(FMargin()) + (bIsPressed ? Style->PressedPadding : Style->NormalPadding);
}

void SButton::Press()
{
	bIsPressed = true;
	OnPressed.ExecuteIfBound();
}

void SButton::Release()
{
	// Several events can end one press, such as a mouse release and then the loss of capture.
	// Clearing the flag before the delegate runs makes OnReleased fire once per press.
	if (bIsPressed)
	{
		bIsPressed = false;
		OnReleased.ExecuteIfBound();
	}
}

FReply SButton::ExecuteOnClick()
{
	// A button without a click handler still consumes the click.
	return OnClicked.IsBound() ? OnClicked.Execute() : FReply::Handled();
}

FReply SButton::SimulateClick()
{
	if (!IsEnabled())
	{
		return FReply::Unhandled();
	}
	Press();
	Release();
	return ExecuteOnClick();
}

FReply SButton::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (!IsEnabled() || !SlateNavigation::IsAcceptKey(InKeyEvent.GetKey()))
	{
		return FReply::Unhandled();
	}
	// Repeats of a held key are consumed, but OnPressed fires only for the first.
	if (!InKeyEvent.IsRepeat())
	{
		Press();
	}
	return FReply::Handled();
}

FReply SButton::OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (!SlateNavigation::IsAcceptKey(InKeyEvent.GetKey()) || !bIsPressed)
	{
		return FReply::Unhandled();
	}
	Release();
	// A button disabled while held is released without a click.
	return IsEnabled() ? ExecuteOnClick() : FReply::Handled();
}

FReply SButton::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!IsEnabled() || MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return FReply::Unhandled();
	}
	Press();
	// Capture brings the release here even when the pointer has left the button.
	return FReply::Handled().CaptureMouse(AsShared());
}

FReply SButton::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !bIsPressed)
	{
		return FReply::Unhandled();
	}
	Release();
	FReply Reply = IsEnabled() && MyGeometry.IsUnderLocation(MouseEvent.GetScreenSpacePosition()) ? ExecuteOnClick() : FReply::Handled();
	// Capture is given up whatever reply the click handler returned.
	return Reply.ReleaseMouseCapture();
}

void SButton::OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	SBorder::OnMouseEnter(MyGeometry, MouseEvent);
	OnHovered.ExecuteIfBound();
}

void SButton::OnMouseLeave(const FPointerEvent& MouseEvent)
{
	SBorder::OnMouseLeave(MouseEvent);
	OnUnhovered.ExecuteIfBound();
}

// Losing focus abandons the press: the key or button release that follows finds bIsPressed false
// and does not click.
void SButton::OnFocusLost(const FFocusEvent& InFocusEvent)
{
	Release();
}

void SButton::OnMouseCaptureLost()
{
	Release();
}
