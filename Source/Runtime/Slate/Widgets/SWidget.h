#pragma once

#include "Core/Name.h"
#include "Core/Text.h"
#include "Core/SharedPointer.h"
#include "Slate/Input/Events.h"
#include "Slate/Input/Reply.h"
#include "Slate/Layout/ArrangedChildren.h"
#include "Slate/Layout/Children.h"
#include "Slate/Layout/Geometry.h"
#include "Slate/Layout/Visibility.h"
#include "Slate/Rendering/DrawElements.h"
#include "Slate/Types/Attribute.h"
#include "Slate/Types/SlateEnums.h"

struct FSlateBaseNamedArgs;

// What a paint pass hands down the tree besides geometry.
struct FPaintArgs
{
	double CurrentTime = 0.0;
	float DeltaTime = 0.0f;
};

// The colour and opacity that ancestors apply to what their descendants draw, and the foreground colour that
// "use foreground" colours take.
class FWidgetStyle
{
public:
	const FLinearColor& GetColorAndOpacityTint() const { return ColorAndOpacityTint; }
	const FLinearColor& GetForegroundColor() const { return ForegroundColor; }
	FWidgetStyle& BlendColorAndOpacityTint(const FLinearColor& InTint)
	{
		ColorAndOpacityTint = ColorAndOpacityTint * InTint;
		return *this;
	}
	FWidgetStyle& SetForegroundColor(const FLinearColor& InForeground)
	{
		ForegroundColor = InForeground;
		return *this;
	}

private:
	FLinearColor ColorAndOpacityTint = FLinearColor::White;
	FLinearColor ForegroundColor = FLinearColor::White;
};

// A code-built widget. Each frame the tree is measured bottom-up (SlatePrepass asks every widget its desired size,
// re-reading bound attributes), then arranged and painted top-down into a display list. Input arrives through
// FSlateApplication: keys at the focused widget (a preview pass from the root down, then bubbling up from it),
// pointer events at the widgets under the pointer. Widgets are made with SNew or SAssignNew and owned by shared
// pointers; a child knows its parent weakly.
class SWidget : public TSharedFromThis<SWidget>
{
public:
	SWidget();
	virtual ~SWidget();
	SWidget(const SWidget&) = delete;
	SWidget& operator=(const SWidget&) = delete;

	// The widget's class name as SNew was given it ("STextBlock").
	const FName& GetType() const { return TypeOfWidget; }
	FString GetTypeAsString() const { return TypeOfWidget.ToString(); }
	void SetWidgetType(const char* InTypeName);
	// Takes the arguments every widget has (visibility, enabled state, clipping, tag).
	void SWidgetConstruct(const FSlateBaseNamedArgs& Args);

	// Layout.
	// Measures the children, then this widget; its desired size is kept for the arrangement that follows.
	void SlatePrepass(float InLayoutScaleMultiplier = 1.0f);
	// The size measured by the last prepass; zero while collapsed.
	FVector2D GetDesiredSize() const;
	void ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const;
	virtual FChildren* GetChildren() = 0;

	// Paint: records this widget and its visible children into the display list, returns the highest layer used.
	int32 Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const;
	// The geometry this widget was last painted or ticked with.
	const FGeometry& GetCachedGeometry() const { return CachedGeometry; }
	const FGeometry& GetPaintSpaceGeometry() const { return CachedGeometry; }
	void SetCachedGeometry(const FGeometry& InGeometry) const { CachedGeometry = InGeometry; }

	// Per-frame work before layout; called for every visible widget by the application's tick pass.
	virtual void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) {}

	// Input.
	virtual FReply OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
	virtual FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
	virtual FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
	virtual FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent) { return FReply::Unhandled(); }
	virtual FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
	virtual FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
	virtual FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
	virtual FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
	virtual void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { bIsHovered = true; }
	virtual void OnMouseLeave(const FPointerEvent& MouseEvent) { bIsHovered = false; }
	virtual void OnMouseCaptureLost() {}
	virtual bool SupportsKeyboardFocus() const { return false; }
	virtual FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) { return FReply::Unhandled(); }
	virtual void OnFocusLost(const FFocusEvent& InFocusEvent) {}

	bool HasKeyboardFocus() const;
	bool HasFocusedDescendants() const;
	bool IsHovered() const { return bIsHovered; }

	// State every widget has.
	void SetVisibility(const TAttribute<EVisibility>& InVisibility) { Visibility = InVisibility; }
	EVisibility GetVisibility() const { return Visibility.Get(EVisibility::Visible); }
	void SetEnabled(const TAttribute<bool>& InEnabled) { EnabledState = InEnabled; }
	bool IsEnabled() const { return EnabledState.Get(true); }
	void SetClipping(EWidgetClipping InClipping) { Clipping = InClipping; }
	EWidgetClipping GetClipping() const { return Clipping; }
	void SetTag(FName InTag) { Tag = InTag; }
	const FName& GetTag() const { return Tag; }
	// The text a tool tip shows while the pointer rests on the widget; empty for none.
	void SetToolTipText(const TAttribute<FText>& InToolTipText) { ToolTipText = InToolTipText; }
	FText GetToolTipText() const { return ToolTipText.Get(FText()); }

	TSharedPtr<SWidget> GetParentWidget() const { return ParentWidget.Pin(); }
	bool IsParentValid() const { return ParentWidget.IsValid(); }
	void AssignParentWidget(const TSharedPtr<SWidget>& InParent) { ParentWidget = InParent; }
	void ConditionallyDetatchParentWidget(const SWidget* InExpectedParent);

protected:
	virtual FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const = 0;
	virtual void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const = 0;
	virtual int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const = 0;

	// Paints the visible arranged children in order, each above the layers the previous ones used.
	int32 PaintArrangedChildren(const FPaintArgs& Args, const FArrangedChildren& ArrangedChildren, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bEnabled) const;
	bool ShouldBeEnabled(bool bParentEnabled) const { return bParentEnabled && IsEnabled(); }

	TAttribute<EVisibility> Visibility;
	TAttribute<bool> EnabledState;
	EWidgetClipping Clipping = EWidgetClipping::Inherit;
	FName Tag;
	TAttribute<FText> ToolTipText;

private:
	FName TypeOfWidget;
	TWeakPtr<SWidget> ParentWidget;
	FVector2D DesiredSize = FVector2D::ZeroVector;
	mutable FGeometry CachedGeometry;
	bool bIsHovered = false;
};

// Where a child of Size lands along one axis of AllottedSize, with its slot's padding before and after and its
// alignment (0 fill, 1 start, 2 centre, 3 end).
struct FAlignmentArrangeResult
{
	float Offset = 0.0f;
	float Size = 0.0f;
};
FAlignmentArrangeResult AlignChild(float AllottedSize, float ChildDesiredSize, float PaddingBefore, float PaddingAfter, uint8 Alignment);
// A child placed in the allotted geometry by its slot's alignment and padding.
FGeometry ArrangeChildInSlot(const FGeometry& AllottedGeometry, const FVector2D& ChildDesiredSize, const FMargin& Padding,
	EHorizontalAlignment HAlign, EVerticalAlignment VAlign);
