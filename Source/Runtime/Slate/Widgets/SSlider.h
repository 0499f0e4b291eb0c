#pragma once

#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SLeafWidget.h"

DECLARE_DELEGATE_OneParam(FOnFloatValueChanged, float);

// A bar with a handle for a value between MinValue and MaxValue (0 and 1 by default). Dragging with the left mouse
// button sets the value under the pointer; while focused, left and right (arrow keys or the d-pad; up and down on a
// vertical slider) move it by StepSize, held keys repeating. With RequiresControllerLock the keys move it only after
// an accept key grabbed it (another accept lets go), so that a gamepad can navigate past it. A bound Value is only
// read (the owner changes its source from OnValueChanged); an unbound one is kept by the slider itself.
class SSlider : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SSlider)
		: _Style(&FCoreStyle::Get().GetWidgetStyle<FSliderStyle>(FName(TEXT("Slider")))), _Value(1.0f), _MinValue(0.0f), _MaxValue(1.0f),
		  _StepSize(0.01f), _Orientation(Orient_Horizontal), _IsFocusable(true), _RequiresControllerLock(true)
	{
	}
	SLATE_STYLE_ARGUMENT(FSliderStyle, Style)
	SLATE_ATTRIBUTE(float, Value)
	SLATE_ARGUMENT(float, MinValue)
	SLATE_ARGUMENT(float, MaxValue)
	SLATE_ATTRIBUTE(float, StepSize)
	SLATE_ARGUMENT(EOrientation, Orientation)
	SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_ARGUMENT(bool, RequiresControllerLock)
	SLATE_EVENT(FOnFloatValueChanged, OnValueChanged)
	SLATE_EVENT(FSimpleDelegate, OnMouseCaptureBegin)
	SLATE_EVENT(FSimpleDelegate, OnMouseCaptureEnd)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	float GetValue() const { return ValueAttribute.Get(MinValue); }
	// The value as a fraction of the range, 0 to 1 (0 for an empty range).
	float GetNormalizedValue() const;
	void SetValue(const TAttribute<float>& InValue) { ValueAttribute = InValue; }
	void SetMinAndMaxValues(float InMinValue, float InMaxValue);
	float GetMinValue() const { return MinValue; }
	float GetMaxValue() const { return MaxValue; }
	void SetStepSize(const TAttribute<float>& InStepSize) { StepSize = InStepSize; }
	void SetRequiresControllerLock(bool bInRequiresControllerLock) { bRequiresControllerLock = bInRequiresControllerLock; }
	void SetStyle(const FSliderStyle* InStyle) { Style = InStyle ? InStyle : &FSliderStyle::GetDefault(); }
	void SetOnValueChanged(const FOnFloatValueChanged& InDelegate) { OnValueChanged = InDelegate; }
	bool IsDragging() const { return bIsDragging; }
	bool HasControllerLock() const { return bControllerInputCaptured; }

	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override { bControllerInputCaptured = false; }
	void OnMouseCaptureLost() override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	// Clamps the value into the range, keeps it when unbound and reports a change.
	void CommitValue(float NewValue);
	// The value under a point of the pointer, from the handle's track.
	float PositionToValue(const FGeometry& MyGeometry, const FVector2D& AbsolutePosition) const;
	void EndDrag();
	const FSlateBrush* GetBarImage() const;
	const FSlateBrush* GetThumbImage() const;

	const FSliderStyle* Style = nullptr;
	TAttribute<float> ValueAttribute;
	float MinValue = 0.0f;
	float MaxValue = 1.0f;
	TAttribute<float> StepSize;
	EOrientation Orientation = Orient_Horizontal;
	bool bIsFocusable = true;
	bool bRequiresControllerLock = true;
	bool bControllerInputCaptured = false;
	bool bIsDragging = false;
	FOnFloatValueChanged OnValueChanged;
	FSimpleDelegate OnMouseCaptureBegin;
	FSimpleDelegate OnMouseCaptureEnd;
};
