/*
 * Builds the display list for one paint pass: widgets append boxes and texts, and each takes a
 * copy of the clip rectangle in force at that moment. Clips are kept on a stack and also recorded
 * as elements, so the list carries the nesting in order. Reset starts a pass with the window's
 * bounds, and PaintDeferred follows the tree's own paint to run what was queued during it.
 */
#include "Slate/Rendering/DrawElements.h"

FSlateRect FSlateDrawElement::GetRect() const
{
	return FSlateRect(static_cast<float>(Position.X), static_cast<float>(Position.Y), static_cast<float>(Position.X + Size.X),
		static_cast<float>(Position.Y + Size.Y));
}

void FSlateDrawElement::MakeBox(FSlateWindowElementList& ElementList, int32 LayerId, const FGeometry& Geometry,
	const FSlateBrush* Brush, const FLinearColor& InTint)
{
	// A missing brush or one that draws nothing adds no element, so callers need not check first.
	if (!Brush || Brush->DrawAs == ESlateBrushDrawType::NoDrawType)
	{
		return;
	}
	FSlateDrawElement Element;
	Element.Type = ESlateDrawElementType::Box;
	Element.LayerId = LayerId;
	Element.Position = Geometry.GetAbsolutePosition();
	Element.Size = Geometry.GetAbsoluteSize();
	Element.Brush = *Brush;
	// Tints multiply per channel, so a white InTint leaves the brush's own colour.
	Element.Tint = Brush->GetTint(FLinearColor::White) * InTint;
	Element.ClipRect = ElementList.GetClipRect();
	ElementList.Add(std::move(Element));
}

void FSlateDrawElement::MakeText(FSlateWindowElementList& ElementList, int32 LayerId, const FGeometry& Geometry,
	const FString& Text, const FSlateFontInfo& Font, const FLinearColor& Color)
{
	const float Scale = Geometry.GetAccumulatedLayoutScale();
	FSlateDrawElement Element;
	Element.Type = ESlateDrawElementType::Text;
	Element.LayerId = LayerId;
	Element.Position = Geometry.GetAbsolutePosition();
	Element.Text = Text;
	Element.Font = Font;
	Element.Font.Size = Font.Size * Scale;
	// Shaping takes the unscaled font together with the scale; passing Element.Font, already
	// multiplied, would apply the scale twice.
	Element.Glyphs = FSlateFontMeasure::Get().ShapeText(Text, Font, Scale);
	// The size comes from the shaped glyphs, not from the geometry, so text may be larger than the
	// box it was given.
	Element.Size = FVector2D(Element.Glyphs->Width, Element.Glyphs->LineHeight);
	Element.Baseline = Element.Glyphs->Ascender;
	Element.Tint = Color;
	Element.ClipRect = ElementList.GetClipRect();
	ElementList.Add(std::move(Element));
}

void FSlateWindowElementList::PushClip(const FSlateRect& ClipRect)
{
	// Intersecting with the clip in force means a nested clip can only narrow it.
	const FSlateRect Clip = GetClipRect().IntersectionWith(ClipRect);
	ClipStack.Add(Clip);
	FSlateDrawElement Element;
	Element.Type = ESlateDrawElementType::PushClip;
	Element.ClipRect = Clip;
	Elements.Add(std::move(Element));
}

void FSlateWindowElementList::PopClip()
{
	// A pop without a push records nothing, so the recorded pops never outnumber the pushes.
	if (ClipStack.IsEmpty())
	{
		return;
	}
	ClipStack.Pop();
	FSlateDrawElement Element;
	Element.Type = ESlateDrawElementType::PopClip;
	// Read after the pop, so this is the outer rectangle that applies again.
	Element.ClipRect = GetClipRect();
	Elements.Add(std::move(Element));
}

const FSlateRect& FSlateWindowElementList::GetClipRect() const
{
	return ClipStack.IsEmpty() ? WindowBounds : ClipStack.Last();
}

void FSlateWindowElementList::Reset(const FSlateRect& WindowRect)
{
	Elements.Empty();
	ClipStack.Empty();
	DeferredPaints.Empty();
	WindowBounds = WindowRect;
}

void FSlateWindowElementList::PaintDeferred(int32 LayerId)
{
	// Num is read again on each round, so paints queued by a running paint are run in this same
	// loop.
	for (int32 Index = 0; Index < DeferredPaints.Num(); ++Index)
	{
		// The paint is moved out first: it may queue more, which can move the queue's storage.
		const TFunction<int32(FSlateWindowElementList&, int32)> Paint = std::move(DeferredPaints[Index]);
		// The returned layer is the base for the next paint: from 10, the first paints at 11, and
		// if it returns 14 the next gets 15.
		LayerId = Paint(*this, LayerId + 1);
	}
	DeferredPaints.Empty();
}

TArray<const FSlateDrawElement*> FSlateWindowElementList::FindTexts(const FString& Text) const
{
	TArray<const FSlateDrawElement*> Found;
	for (const FSlateDrawElement& Element : Elements)
	{
		if (Element.Type == ESlateDrawElementType::Text && Element.Text.Equals(Text, ESearchCase::CaseSensitive))
		{
			// These pointers go into the list's own storage, so they last only until elements are
			// added or the list is reset.
			Found.Add(&Element);
		}
	}
	return Found;
}
