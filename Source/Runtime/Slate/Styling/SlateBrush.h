#pragma once

#include "Core/Math/Vector2D.h"
#include "Core/Math/Vector4.h"
#include "Core/Name.h"
#include "Slate/Layout/Margin.h"
#include "Slate/Styling/SlateColor.h"

class UObject;

// How a brush fills its rectangle.
namespace ESlateBrushDrawType
{
enum Type : uint8
{
	NoDrawType,
	// Stretched with its margin kept (nine slices).
	Box,
	// Only the margin frame.
	Border,
	// The image stretched over the rectangle.
	Image,
	// A rectangle with rounded corners and an outline.
	RoundedBox,
};
}

// The outline of a rounded box: a radius per corner (top left, top right, bottom right, bottom left), a colour and
// a width.
struct FSlateBrushOutlineSettings
{
	FVector4 CornerRadii = FVector4(0.0, 0.0, 0.0, 0.0);
	FSlateColor Color = FLinearColor::Transparent;
	float Width = 0.0f;

	bool operator==(const FSlateBrushOutlineSettings& Other) const
	{
		return CornerRadii == Other.CornerRadii && Color == Other.Color && Width == Other.Width;
	}
};

// What a widget draws a rectangle with: a draw type, a tint, the image it samples (by resource name or object) and
// its natural size.
struct FSlateBrush
{
	FSlateBrush() = default;
	virtual ~FSlateBrush() = default;

	ESlateBrushDrawType::Type DrawAs = ESlateBrushDrawType::Image;
	FSlateColor TintColor = FLinearColor::White;
	FVector2D ImageSize = FVector2D(32.0, 32.0);
	FMargin Margin;
	FSlateBrushOutlineSettings OutlineSettings;

	const FName& GetResourceName() const { return ResourceName; }
	void SetResourceName(FName InResourceName) { ResourceName = InResourceName; }
	UObject* GetResourceObject() const { return ResourceObject; }
	void SetResourceObject(UObject* InResourceObject) { ResourceObject = InResourceObject; }
	const FVector2D& GetImageSize() const { return ImageSize; }
	void SetImageSize(const FVector2D& InImageSize) { ImageSize = InImageSize; }
	FLinearColor GetTint(const FLinearColor& InheritedForeground) const { return TintColor.GetColor(InheritedForeground); }

	bool operator==(const FSlateBrush& Other) const
	{
		return DrawAs == Other.DrawAs && TintColor == Other.TintColor && ImageSize == Other.ImageSize && Margin == Other.Margin &&
			OutlineSettings == Other.OutlineSettings && ResourceName == Other.ResourceName && ResourceObject == Other.ResourceObject;
	}

protected:
	FName ResourceName;
	UObject* ResourceObject = nullptr;
};

// A brush that draws nothing.
struct FSlateNoResource : public FSlateBrush
{
	FSlateNoResource() { DrawAs = ESlateBrushDrawType::NoDrawType; }
};

// A flat rectangle of one colour.
struct FSlateColorBrush : public FSlateBrush
{
	explicit FSlateColorBrush(const FLinearColor& InColor);
};

// An image resource drawn stretched, tinted.
struct FSlateImageBrush : public FSlateBrush
{
	FSlateImageBrush(FName InResourceName, const FVector2D& InImageSize, const FSlateColor& InTint = FLinearColor::White);
};

// A filled rectangle with rounded corners and an outline of its own colour and width.
struct FSlateRoundedBoxBrush : public FSlateBrush
{
	FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius);
	FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius, const FSlateColor& InOutlineColor, float InOutlineWidth);
	FSlateRoundedBoxBrush(const FSlateColor& InFillColor, const FVector4& InRadii, const FSlateColor& InOutlineColor,
		float InOutlineWidth);
};
