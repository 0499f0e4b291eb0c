/*
 * Draws a state image at the left edge with the content beside it, and toggles on a completed
 * click or accept key. The content is kept clear of the image by a padding binding that adds the
 * image's width, so measuring, arranging and painting all depend on the brush GetCheckImage picks.
 * Input handlers only maintain bIsPressed; ToggleCheckedState decides whether and how the state
 * changes.
 */
#include "Slate/Widgets/SCheckBox.h"

#include "Slate/Input/NavigationKeys.h"

#include <algorithm>

void SCheckBox::Construct(const FArguments& InArgs)
{
	// Leaves Style non-null, which the image and padding methods rely on.
	SetStyle(InArgs._Style);
	IsCheckboxChecked = InArgs._IsChecked;
	OnCheckStateChanged = InArgs._OnCheckStateChanged;
	bIsFocusable = InArgs._IsFocusable;
	ChildSlot.HAlign(HAlign_Left).VAlign(VAlign_Center)[InArgs._Content.Widget];
	// Bound and not computed once, because the image, and with it the width to keep clear, can
	// change with the state or the style.
	ChildSlot.SetPadding(TAttribute<FMargin>::CreateLambda([this]() { return GetContentPadding(); }));
}

FVector2D SCheckBox::GetBoxSize() const
{
	return GetCheckImage()->ImageSize;
}

FMargin SCheckBox::GetContentPadding() const
{
	FMargin Padding = Style->Padding;
	// With an image 16 wide and a left padding of 4, the content starts at 20.
	Padding.Left += static_cast<float>(GetBoxSize().X);
	return Padding;
}

const FSlateBrush* SCheckBox::GetCheckImage() const
{
	switch (GetCheckedState())
	{
	case ECheckBoxState::Checked:
		// Pressed outranks hovered; the undetermined state has a single image for all cases.
		return bIsPressed ? &Style->CheckedPressedImage : IsHovered() ? &Style->CheckedHoveredImage : &Style->CheckedImage;
	case ECheckBoxState::Undetermined:
		return &Style->UndeterminedImage;
	default:
		return bIsPressed ? &Style->UncheckedPressedImage : IsHovered() ? &Style->UncheckedHoveredImage : &Style->UncheckedImage;
	}
}

void SCheckBox::ToggleCheckedState()
{
	if (!IsEnabled())
	{
		return;
	}
	const ECheckBoxState NewState = GetCheckedState() == ECheckBoxState::Checked ? ECheckBoxState::Unchecked : ECheckBoxState::Checked;
	// A bound state belongs to its source, so it is not written here: if the handler leaves that
	// source alone, the box keeps showing the old state. An unbound one is stored before the
	// delegate runs, so a handler that reads IsChecked sees the new value.
	if (!IsCheckboxChecked.IsBound())
	{
		IsCheckboxChecked.Set(NewState);
	}
	OnCheckStateChanged.ExecuteIfBound(NewState);
}

FReply SCheckBox::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (!IsEnabled() || !SlateNavigation::IsAcceptKey(InKeyEvent.GetKey()))
	{
		return FReply::Unhandled();
	}
	// A held key presses once; its repeats are taken so that they toggle nothing elsewhere.
	if (!InKeyEvent.IsRepeat())
	{
		bIsPressed = true;
	}
	return FReply::Handled();
}

FReply SCheckBox::OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	// An accept key that went down elsewhere, or whose press was dropped when focus was lost,
	// toggles nothing.
	if (!SlateNavigation::IsAcceptKey(InKeyEvent.GetKey()) || !bIsPressed)
	{
		return FReply::Unhandled();
	}
	// Cleared before toggling, so the handler already sees the box as not pressed. If the box was
	// disabled during the press, ToggleCheckedState returns without a change.
	bIsPressed = false;
	ToggleCheckedState();
	return FReply::Handled();
}

FReply SCheckBox::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!IsEnabled() || MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return FReply::Unhandled();
	}
	bIsPressed = true;
	// With the mouse captured, a release outside still arrives and ends the press.
	return FReply::Handled().CaptureMouse(AsShared());
}

FReply SCheckBox::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !bIsPressed)
	{
		return FReply::Unhandled();
	}
	bIsPressed = false;
	// Released away from the box, the press is dropped.
	if (MyGeometry.IsUnderLocation(MouseEvent.GetScreenSpacePosition()))
	{
		ToggleCheckedState();
	}
	return FReply::Handled().ReleaseMouseCapture();
}

FVector2D SCheckBox::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FVector2D ContentSize = SCompoundWidget::ComputeDesiredSize(LayoutScaleMultiplier);
	const FVector2D BoxSize = GetBoxSize();
	// The content's size already includes the image through the slot's left padding, hence a
	// maximum and not a sum. The second term matters for empty or very small content: an image 16
	// wide with padding of 4 on both sides needs at least 24.
	return FVector2D(std::max(ContentSize.X, BoxSize.X + Style->Padding.Left + Style->Padding.Right), std::max(ContentSize.Y, BoxSize.Y));
}

int32 SCheckBox::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const FSlateBrush* Image = GetCheckImage();
	const FVector2D BoxSize = Image->ImageSize;
	// Centres the image vertically: a height of 30 and an image of 16 give 7. In a space shorter
	// than the image it stays at the top edge instead of starting above it.
	const double Top = std::max(0.0, (AllottedGeometry.GetLocalSize().Y - BoxSize.Y) * 0.5);
	const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint() * GetColorAndOpacity();
	FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry.MakeChild(FVector2D(0.0, Top), BoxSize), Image, Tint);
	// The content is painted one layer above the image.
	return SCompoundWidget::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId + 1, InWidgetStyle, bParentEnabled);
}
