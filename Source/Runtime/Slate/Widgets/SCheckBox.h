#pragma once

#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SCompoundWidget.h"

DECLARE_DELEGATE_OneParam(FOnCheckStateChanged, ECheckBoxState);

// A box that is checked, unchecked or undetermined, with its content (usually a label) to its right. A click on the
// box or the content, or Enter, Space or the gamepad's accept while focused, toggles it. A bound IsChecked is only
// read (the owner changes its source from OnCheckStateChanged); an unbound one is kept by the check box itself.
class SCheckBox : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SCheckBox)
		: _Style(&FCoreStyle::Get().GetWidgetStyle<FCheckBoxStyle>(FName(TEXT("Checkbox")))), _IsChecked(ECheckBoxState::Unchecked),
		  _IsFocusable(true)
	{
	}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_STYLE_ARGUMENT(FCheckBoxStyle, Style)
	SLATE_ATTRIBUTE(ECheckBoxState, IsChecked)
	SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_EVENT(FOnCheckStateChanged, OnCheckStateChanged)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	ECheckBoxState GetCheckedState() const { return IsCheckboxChecked.Get(ECheckBoxState::Unchecked); }
	bool IsChecked() const { return GetCheckedState() == ECheckBoxState::Checked; }
	void SetIsChecked(const TAttribute<ECheckBoxState>& InIsChecked) { IsCheckboxChecked = InIsChecked; }
	void SetStyle(const FCheckBoxStyle* InStyle) { Style = InStyle ? InStyle : &FCheckBoxStyle::GetDefault(); }
	void SetOnCheckStateChanged(const FOnCheckStateChanged& InDelegate) { OnCheckStateChanged = InDelegate; }
	bool IsPressed() const { return bIsPressed; }
	// Checked becomes unchecked; unchecked and undetermined become checked. Nothing happens while disabled.
	void ToggleCheckedState();
	// The brush the box is drawn with now.
	const FSlateBrush* GetCheckImage() const;

	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override { bIsPressed = false; }
	void OnMouseCaptureLost() override { bIsPressed = false; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	// The content sits right of the box, past the style's padding.
	FMargin GetContentPadding() const;
	FVector2D GetBoxSize() const;

	const FCheckBoxStyle* Style = nullptr;
	TAttribute<ECheckBoxState> IsCheckboxChecked;
	FOnCheckStateChanged OnCheckStateChanged;
	bool bIsFocusable = true;
	bool bIsPressed = false;
};
