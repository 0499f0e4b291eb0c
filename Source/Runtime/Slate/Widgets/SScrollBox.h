#pragma once

#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SPanel.h"

// Children stacked along the box (a column by default), shifted by the scroll offset and clipped to the box; the
// mouse wheel scrolls it. The offset stays between the start and the end of the content.
class SScrollBox : public SPanel
{
public:
	class FSlot : public TBasicLayoutSlot<FSlot>
	{
	};

	SLATE_BEGIN_ARGS(SScrollBox) : _Orientation(Orient_Vertical), _WheelScrollMultiplier(48.0f) {}
	SLATE_SLOT_ARGUMENT(FSlot, Slots)
	SLATE_ARGUMENT(EOrientation, Orientation)
	SLATE_ARGUMENT(float, WheelScrollMultiplier)
	SLATE_END_ARGS()

	SScrollBox();
	void Construct(const FArguments& InArgs);

	static FSlot Slot() { return FSlot(); }
	FSlot& AddSlot() { return Children.Add(FSlot()); }
	bool RemoveSlot(const TSharedRef<SWidget>& Widget);
	void ClearChildren() { Children.Empty(); }
	int32 GetNumChildren() const { return Children.Num(); }
	FChildren* GetChildren() override { return &Children; }

	float GetScrollOffset() const { return ScrollOffset; }
	void SetScrollOffset(float NewScrollOffset);
	void ScrollToStart() { SetScrollOffset(0.0f); }
	// Scrolls to the end and keeps to it as the content grows (a text that wraps only once laid out, lines added
	// later), until the offset is set again or the wheel scrolls.
	void ScrollToEnd();
	// Scrolls the least that brings the descendant wholly into view with ScrollPadding to spare at its near edge
	// (its start first when it is longer than the box): at once, as the last layout placed both, or, for a
	// descendant not laid out yet, as soon as a paint has placed it. A widget outside the box changes nothing.
	void ScrollDescendantIntoView(const TSharedPtr<SWidget>& Descendant, float ScrollPadding = 0.0f);
	// The largest offset: the content's length beyond the box's, as of the last layout.
	float GetScrollOffsetOfEnd() const;

	FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	float GetAlong(const FVector2D& Vector) const { return static_cast<float>(Orientation == Orient_Vertical ? Vector.Y : Vector.X); }

	TPanelChildren<FSlot> Children;
	EOrientation Orientation = Orient_Vertical;
	float WheelScrollMultiplier = 48.0f;
	mutable float ScrollOffset = 0.0f;
	mutable float LastViewLength = 0.0f;
	// The offset the children were last arranged with: their cached places are shifted by it.
	mutable float ArrangedScrollOffset = 0.0f;
	bool bStickToEnd = false;
	TWeakPtr<SWidget> PendingIntoView;
	float PendingIntoViewPadding = 0.0f;

	// False while the descendant has not been laid out yet.
	bool ScrollIntoViewNow(const SWidget& Descendant, float ScrollPadding);
};
