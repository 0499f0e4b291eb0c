#pragma once

#include "Core/Text.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"

DECLARE_DELEGATE_RetVal(FReply, FOnClicked);
DECLARE_DELEGATE(FSimpleDelegate);

// A clickable border: its brush follows the style's state (normal, hovered, pressed, disabled), its content shifts
// by the style's pressed padding, and a click (pointer pressed and released over it, Enter or Space while focused)
// runs OnClicked.
class SButton : public SBorder
{
public:
	SLATE_BEGIN_ARGS(SButton)
		: _ButtonStyle(&FCoreStyle::Get().GetWidgetStyle<FButtonStyle>(FName(TEXT("Button")))), _HAlign(HAlign_Fill),
		  _VAlign(VAlign_Fill), _ContentPadding(FMargin(4.0f, 2.0f)), _ButtonColorAndOpacity(FLinearColor::White),
		  _ForegroundColor(FSlateColor::UseForeground()), _IsFocusable(true)
	{
	}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_STYLE_ARGUMENT(FButtonStyle, ButtonStyle)
	SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
	SLATE_ARGUMENT(EVerticalAlignment, VAlign)
	SLATE_ATTRIBUTE(FMargin, ContentPadding)
	SLATE_ATTRIBUTE(FText, Text)
	SLATE_ATTRIBUTE(FSlateColor, ButtonColorAndOpacity)
	SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
	SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_EVENT(FOnClicked, OnClicked)
	SLATE_EVENT(FSimpleDelegate, OnPressed)
	SLATE_EVENT(FSimpleDelegate, OnReleased)
	SLATE_EVENT(FSimpleDelegate, OnHovered)
	SLATE_EVENT(FSimpleDelegate, OnUnhovered)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	void SetOnClicked(const FOnClicked& InOnClicked) { OnClicked = InOnClicked; }
	void SetButtonStyle(const FButtonStyle* InButtonStyle);
	const FButtonStyle* GetButtonStyle() const { return Style; }
	void SetContentPadding(const TAttribute<FMargin>& InContentPadding) { ContentPadding = InContentPadding; }
	void SetButtonColorAndOpacity(const TAttribute<FSlateColor>& InColor) { SetBorderBackgroundColor(InColor); }
	bool IsPressed() const { return bIsPressed; }

	// Clicks the button as a user would: pressed, then released over it. Nothing happens while it is disabled.
	FReply SimulateClick();

	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseLeave(const FPointerEvent& MouseEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override;
	void OnMouseCaptureLost() override;

private:
	void Press();
	void Release();
	FReply ExecuteOnClick();
	// The content padding with the style's padding of the current state.
	FMargin GetCombinedPadding() const;
	const FSlateBrush* GetStateBrush() const;

	const FButtonStyle* Style = nullptr;
	TAttribute<FMargin> ContentPadding;
	FOnClicked OnClicked;
	FSimpleDelegate OnPressed;
	FSimpleDelegate OnReleased;
	FSimpleDelegate OnHovered;
	FSimpleDelegate OnUnhovered;
	bool bIsFocusable = true;
	bool bIsPressed = false;
};
