/*
 * Declares a box whose size can depart from its child's, and the optional size type its settings
 * use. Each setting is an attribute holding an optional, so a binding can switch a limit on and
 * off while the box is in use.
 */
#pragma once

#include "Core/Optional.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SCompoundWidget.h"

// A size that may be left unset (the content's own size then counts).
struct FOptionalSize
{
	FOptionalSize() = default;
	// Not explicit, so a plain float converts to a set size. Zero counts as set: an override of 0
	// gives a size of 0, not the content's.
	FOptionalSize(float InSize) : Size(InSize), bIsSet(true) {}

	bool IsSet() const { return bIsSet; }
	// Returns 0 for an unset size as well, so IsSet has to be asked first to tell the two apart.
	float Get() const { return Size; }

private:
	float Size = 0.0f;
	bool bIsSet = false;
};

// One child with a size of its own: fixed width and height overrides, minimum and maximum desired sizes.
class SBox : public SCompoundWidget
{
public:
	// No size option has a default here, so a box given none of them takes its content's size.
	SLATE_BEGIN_ARGS(SBox) : _HAlign(HAlign_Fill), _VAlign(VAlign_Fill), _Padding(FMargin(0.0f)) {}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
	SLATE_ARGUMENT(EVerticalAlignment, VAlign)
	SLATE_ATTRIBUTE(FMargin, Padding)
	SLATE_ATTRIBUTE(FOptionalSize, WidthOverride)
	SLATE_ATTRIBUTE(FOptionalSize, HeightOverride)
	SLATE_ATTRIBUTE(FOptionalSize, MinDesiredWidth)
	SLATE_ATTRIBUTE(FOptionalSize, MinDesiredHeight)
	SLATE_ATTRIBUTE(FOptionalSize, MaxDesiredWidth)
	SLATE_ATTRIBUTE(FOptionalSize, MaxDesiredHeight)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	void SetContent(const TSharedRef<SWidget>& InContent) { ChildSlot[InContent]; }
	// Passing an unset FOptionalSize removes the override, and the minimum and maximum count
	// again.
	void SetWidthOverride(const TAttribute<FOptionalSize>& InWidth) { WidthOverride = InWidth; }
	void SetHeightOverride(const TAttribute<FOptionalSize>& InHeight) { HeightOverride = InHeight; }
	void SetMinDesiredWidth(const TAttribute<FOptionalSize>& InWidth) { MinDesiredWidth = InWidth; }
	void SetMinDesiredHeight(const TAttribute<FOptionalSize>& InHeight) { MinDesiredHeight = InHeight; }
	void SetMaxDesiredWidth(const TAttribute<FOptionalSize>& InWidth) { MaxDesiredWidth = InWidth; }
	void SetMaxDesiredHeight(const TAttribute<FOptionalSize>& InHeight) { MaxDesiredHeight = InHeight; }
	void SetPadding(const TAttribute<FMargin>& InPadding) { ChildSlot.SetPadding(InPadding); }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	// These are read with an unset size as the fallback, so an empty attribute and one holding an
	// unset size mean the same.
	TAttribute<FOptionalSize> WidthOverride;
	TAttribute<FOptionalSize> HeightOverride;
	TAttribute<FOptionalSize> MinDesiredWidth;
	TAttribute<FOptionalSize> MinDesiredHeight;
	TAttribute<FOptionalSize> MaxDesiredWidth;
	TAttribute<FOptionalSize> MaxDesiredHeight;
};
