#pragma once

#include "Core/Map.h"
#include "Slate/Fonts/SlateFontInfo.h"
#include "Slate/Styling/SlateTypes.h"

#include <memory>

// A named set of brushes and widget styles. Entries are registered once at start-up and never change, so any
// thread may read them.
class ISlateStyle
{
public:
	virtual ~ISlateStyle() = default;

	// The brush of that name; the style's "missing" brush (draws nothing) when there is none.
	const FSlateBrush* GetBrush(FName PropertyName) const;
	// The widget style of that name and type; the type's default when there is none.
	template <typename WidgetStyleType>
	const WidgetStyleType& GetWidgetStyle(FName PropertyName) const
	{
		const WidgetStyleType* Found = FindWidgetStyle<WidgetStyleType>(PropertyName);
		return Found ? *Found : WidgetStyleType::GetDefault();
	}
	template <typename WidgetStyleType>
	const WidgetStyleType* FindWidgetStyle(FName PropertyName) const
	{
		const std::shared_ptr<FSlateWidgetStyle>* Entry = WidgetStyles.Find(PropertyName);
		return Entry ? dynamic_cast<const WidgetStyleType*>(Entry->get()) : nullptr;
	}
	bool HasWidgetStyle(FName PropertyName) const { return WidgetStyles.Contains(PropertyName); }

	void SetBrush(FName PropertyName, const FSlateBrush& Brush);
	template <typename WidgetStyleType>
	void SetWidgetStyle(FName PropertyName, const WidgetStyleType& Style)
	{
		WidgetStyles.Add(PropertyName, std::make_shared<WidgetStyleType>(Style));
	}

private:
	TMap<FName, std::shared_ptr<FSlateBrush>> Brushes;
	TMap<FName, std::shared_ptr<FSlateWidgetStyle>> WidgetStyles;
};

// The engine's core style: the plain white box, the default button, text and control styles, and the default font
// family.
class FCoreStyle
{
public:
	static const ISlateStyle& Get();
	// A font of the default family: "Regular", "Bold" or "Light" (an unknown typeface draws as "Regular").
	static FSlateFontInfo GetDefaultFontStyle(FName TypefaceName, float Size);
};

// The application style; here the same set as the core style.
class FAppStyle
{
public:
	static const ISlateStyle& Get() { return FCoreStyle::Get(); }
	static const FSlateBrush* GetBrush(FName PropertyName) { return Get().GetBrush(PropertyName); }
	template <typename WidgetStyleType>
	static const WidgetStyleType& GetWidgetStyle(FName PropertyName)
	{
		return Get().GetWidgetStyle<WidgetStyleType>(PropertyName);
	}
};
