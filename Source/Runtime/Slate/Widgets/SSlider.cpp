/*
 * Turns key presses and mouse drags into values and draws a bar with a thumb on it. Both inputs go
 * through CommitValue, which limits the value, drops it when nothing changes and raises
 * OnValueChanged. PositionToValue and OnPaint apply the same track geometry in opposite
 * directions, so a change in one needs the matching change in the other. A drag runs from
 * OnMouseButtonDown to EndDrag, which the button release and the loss of capture both reach.
 */
#include "Slate/Widgets/SSlider.h"

#include "Slate/Input/NavigationKeys.h"

#include <algorithm>
#include <cmath>

void SSlider::Construct(const FArguments& InArgs)
{
	SetStyle(InArgs._Style);
	ValueAttribute = InArgs._Value;
	SetMinAndMaxValues(InArgs._MinValue, InArgs._MaxValue);
	StepSize = InArgs._StepSize;
	Orientation = InArgs._Orientation;
	bIsFocusable = InArgs._IsFocusable;
	bRequiresControllerLock = InArgs._RequiresControllerLock;
	OnValueChanged = InArgs._OnValueChanged;
	OnMouseCaptureBegin = InArgs._OnMouseCaptureBegin;
	OnMouseCaptureEnd = InArgs._OnMouseCaptureEnd;
}

void SSlider::SetMinAndMaxValues(float InMinValue, float InMaxValue)
{
	// Swapped limits are put in order, since std::clamp needs the lower one first.
	MinValue = std::min(InMinValue, InMaxValue);
	MaxValue = std::max(InMinValue, InMaxValue);
}

float SSlider::GetNormalizedValue() const
{
	if (MaxValue <= MinValue)
	{
		// An empty range would divide by zero, so the thumb rests at the minimum end.
		return 0.0f;
	}
	const float Fraction = (GetValue() - MinValue) / (MaxValue - MinValue);
	// A value outside the range (or not a number) draws the handle at the nearest end.
	return Fraction >= 0.0f ? std::min(Fraction, 1.0f) : 0.0f;
}

void SSlider::CommitValue(float NewValue)
{
	if (std::isnan(NewValue))
	{
		// Not a number would pass through the clamp and compare unequal to the current value, so
		// it would be reported as a change.
		return;
	}
	NewValue = std::clamp(NewValue, MinValue, MaxValue);
	if (NewValue == GetValue())
	{
		return;
	}
	// A bound value is left to its binding: the listener has to store the new value at its source,
	// or the next read gives the old one.
	if (!ValueAttribute.IsBound())
	{
		ValueAttribute.Set(NewValue);
	}
	OnValueChanged.ExecuteIfBound(NewValue);
}

FReply SSlider::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (!IsEnabled())
	{
		return FReply::Unhandled();
	}
	const FKey& Key = InKeyEvent.GetKey();
	if (bRequiresControllerLock && SlateNavigation::IsAcceptKey(Key))
	{
		// Holding the key must not flip the lock again and again; repeats are still consumed.
		if (!InKeyEvent.IsRepeat())
		{
			bControllerInputCaptured = !bControllerInputCaptured;
		}
		return FReply::Handled();
	}
	// Up moves a vertical slider towards its maximum, which is drawn at the top.
	const int32 Direction = Orientation == Orient_Horizontal ? SlateNavigation::GetHorizontalStep(Key) : -SlateNavigation::GetVerticalStep(Key);
	// Until the accept key has captured the slider, direction keys stay unhandled and can serve
	// navigation instead.
	if (Direction == 0 || (bRequiresControllerLock && !bControllerInputCaptured))
	{
		return FReply::Unhandled();
	}
	// The sign comes from the key alone, so a negative step size does not reverse the direction.
	// At a limit the key is still handled, though nothing is committed.
	CommitValue(GetValue() + static_cast<float>(Direction) * std::abs(StepSize.Get(0.01f)));
	return FReply::Handled();
}

float SSlider::PositionToValue(const FGeometry& MyGeometry, const FVector2D& AbsolutePosition) const
{
	const FVector2D Local = MyGeometry.AbsoluteToLocal(AbsolutePosition);
	const FVector2D ThumbSize = GetThumbImage()->ImageSize;
	const bool bHorizontal = Orientation == Orient_Horizontal;
	// The thumb's centre follows the pointer, so half a thumb at each end is not part of the
	// track. With a width of 110, a thumb of 10 and the pointer at 30, the track is 100 and the
	// fraction 0.25; a range of 0 to 8 then gives 2.
	const double HalfThumb = (bHorizontal ? ThumbSize.X : ThumbSize.Y) * 0.5;
	const double Track = (bHorizontal ? MyGeometry.GetLocalSize().X : MyGeometry.GetLocalSize().Y) - HalfThumb * 2.0;
	if (Track <= 0.0)
	{
		return GetValue();
	}
	double Fraction = std::clamp(((bHorizontal ? Local.X : Local.Y) - HalfThumb) / Track, 0.0, 1.0);
	if (!bHorizontal)
	{
		// Local Y grows downwards, while the maximum is at the top.
		Fraction = 1.0 - Fraction;
	}
	return MinValue + static_cast<float>(Fraction) * (MaxValue - MinValue);
}

FReply SSlider::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!IsEnabled() || MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return FReply::Unhandled();
	}
	bIsDragging = true;
	// Raised before the first commit, so a listener hears of the drag before its first change.
	OnMouseCaptureBegin.ExecuteIfBound();
	CommitValue(PositionToValue(MyGeometry, MouseEvent.GetScreenSpacePosition()));
	// Capture keeps the moves and the release coming when the pointer leaves the slider.
	return FReply::Handled().CaptureMouse(AsShared());
}

FReply SSlider::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!bIsDragging || !IsEnabled())
	{
		return FReply::Unhandled();
	}
	CommitValue(PositionToValue(MyGeometry, MouseEvent.GetScreenSpacePosition()));
	return FReply::Handled();
}

FReply SSlider::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	// Does not ask whether the slider is enabled, so a drag also ends when it was disabled midway.
	if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !bIsDragging)
	{
		return FReply::Unhandled();
	}
	EndDrag();
	return FReply::Handled().ReleaseMouseCapture();
}

void SSlider::OnMouseCaptureLost()
{
	EndDrag();
}

void SSlider::EndDrag()
{
	if (bIsDragging)
	{
		// Cleared before the event, so that a capture loss after the release finds no drag and the
		// end is raised once.
		bIsDragging = false;
		OnMouseCaptureEnd.ExecuteIfBound();
	}
}

const FSlateBrush* SSlider::GetBarImage() const
{
	if (!IsEnabled())
	{
		return &Style->DisabledBarImage;
	}
	return IsHovered() || bIsDragging ? &Style->HoveredBarImage : &Style->NormalBarImage;
}

const FSlateBrush* SSlider::GetThumbImage() const
{
	if (!IsEnabled())
	{
		return &Style->DisabledThumbImage;
	}
	return IsHovered() || bIsDragging ? &Style->HoveredThumbImage : &Style->NormalThumbImage;
}

FVector2D SSlider::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FVector2D ThumbSize = GetThumbImage()->ImageSize;
	const double Thickness = std::max(ThumbSize.Y, static_cast<double>(Style->BarThickness));
	// Along its length the slider asks only for the thumb; a longer track has to come from the
	// space it is given.
	return Orientation == Orient_Horizontal ? FVector2D(ThumbSize.X, Thickness)
											 : FVector2D(std::max(ThumbSize.X, static_cast<double>(Style->BarThickness)), ThumbSize.Y);
}

int32 SSlider::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const FVector2D Size = AllottedGeometry.GetLocalSize();
	const FVector2D ThumbSize = GetThumbImage()->ImageSize;
	const double Thickness = Style->BarThickness;
	const double Fraction = GetNormalizedValue();
	const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint();
	FGeometry BarGeometry;
	FVector2D ThumbPosition;
	if (Orientation == Orient_Horizontal)
	{
		// Inset by half a thumb at each end, so the thumb's centre meets the bar's ends at
		// fractions 0 and 1.
		BarGeometry = AllottedGeometry.MakeChild(
			FVector2D(ThumbSize.X * 0.5, (Size.Y - Thickness) * 0.5), FVector2D(std::max(0.0, Size.X - ThumbSize.X), Thickness));
		ThumbPosition = FVector2D(Fraction * std::max(0.0, Size.X - ThumbSize.X), (Size.Y - ThumbSize.Y) * 0.5);
	}
	else
	{
		BarGeometry = AllottedGeometry.MakeChild(
			FVector2D((Size.X - Thickness) * 0.5, ThumbSize.Y * 0.5), FVector2D(Thickness, std::max(0.0, Size.Y - ThumbSize.Y)));
		// The inverted fraction puts the maximum at the top: a height of 110, a thumb of 10 and a
		// fraction of 0.25 give a top edge at 75.
		ThumbPosition = FVector2D((Size.X - ThumbSize.X) * 0.5, (1.0 - Fraction) * std::max(0.0, Size.Y - ThumbSize.Y));
	}
	FSlateDrawElement::MakeBox(OutDrawElements, LayerId, BarGeometry, GetBarImage(), Tint);
	// One layer up keeps the thumb over the bar.
	FSlateDrawElement::MakeBox(OutDrawElements, LayerId + 1, AllottedGeometry.MakeChild(ThumbPosition, ThumbSize), GetThumbImage(), Tint);
	return LayerId + 1;
}
