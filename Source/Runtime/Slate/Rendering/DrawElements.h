#pragma once

#include "Core/Array.h"
#include "Core/Function.h"
#include "Core/Math/Color.h"
#include "Core/String.h"
#include "Slate/Fonts/FontMeasure.h"
#include "Slate/Fonts/SlateFontInfo.h"
#include "Slate/Layout/Geometry.h"
#include "Slate/Styling/SlateBrush.h"

#include <memory>

// What one entry of the display list draws.
enum class ESlateDrawElementType : uint8
{
	// A rectangle filled with a brush and a tint.
	Box,
	// A line of shaped text.
	Text,
	// Everything after it, until the matching PopClip, is clipped to its rectangle.
	PushClip,
	PopClip,
};

// One entry of the display list, in window pixels. Boxes keep a copy of their brush; texts their string, font
// (size already scaled to pixels of the window's layout scale) and shaped glyphs.
struct FSlateDrawElement
{
	ESlateDrawElementType Type = ESlateDrawElementType::Box;
	int32 LayerId = 0;
	FVector2D Position = FVector2D::ZeroVector;
	FVector2D Size = FVector2D::ZeroVector;
	FSlateBrush Brush;
	FLinearColor Tint = FLinearColor::White;
	FString Text;
	FSlateFontInfo Font;
	// Distance from the element's top to the text's baseline.
	float Baseline = 0.0f;
	std::shared_ptr<const FShapedGlyphSequence> Glyphs;
	FSlateRect ClipRect;

	FSlateRect GetRect() const;

	// A box for the brush over the geometry, tinted (the brush's own tint times InTint).
	static void MakeBox(class FSlateWindowElementList& ElementList, int32 LayerId, const FGeometry& Geometry,
		const FSlateBrush* Brush, const FLinearColor& InTint = FLinearColor::White);
	// One line of text at the geometry's top-left corner, in the font scaled by the geometry's scale.
	static void MakeText(class FSlateWindowElementList& ElementList, int32 LayerId, const FGeometry& Geometry,
		const FString& Text, const FSlateFontInfo& Font, const FLinearColor& Color);
};

// The display list of one paint pass: what to draw, back to front, with the clip rectangles in force. The renderer
// draws it; tests read it.
class FSlateWindowElementList
{
public:
	void Add(FSlateDrawElement&& Element) { Elements.Add(std::move(Element)); }
	void PushClip(const FSlateRect& ClipRect);
	void PopClip();
	// The clip rectangle in force for what is added now (the whole window when nothing clips).
	const FSlateRect& GetClipRect() const;
	void Reset(const FSlateRect& WindowRect);

	// Queues a paint that must land above the whole tree (an open menu): it runs after the tree's own paint, outside
	// every clip rectangle, with a layer above every layer used so far.
	void QueueDeferredPainting(TFunction<int32(FSlateWindowElementList&, int32 LayerId)> InPaint) { DeferredPaints.Add(std::move(InPaint)); }
	// Runs the queued paints in order (a deferred paint may queue more) and empties the queue.
	void PaintDeferred(int32 LayerId);

	const TArray<FSlateDrawElement>& GetElements() const { return Elements; }
	// The text elements whose string is exactly Text, in paint order.
	TArray<const FSlateDrawElement*> FindTexts(const FString& Text) const;

private:
	TArray<FSlateDrawElement> Elements;
	TArray<FSlateRect> ClipStack;
	TArray<TFunction<int32(FSlateWindowElementList&, int32)>> DeferredPaints;
	FSlateRect WindowBounds = FSlateRect(0.0f, 0.0f, 1.0e9f, 1.0e9f);
};
