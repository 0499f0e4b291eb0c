#pragma once

#include "Slate/Fonts/SlateFontInfo.h"
#include "Slate/Styling/SlateBrush.h"

// A sound a widget plays on an interaction, by resource name (none here plays; the name is kept with the style).
struct FSlateSound
{
	FName ResourceName;
	bool operator==(const FSlateSound& Other) const = default;
};

// Base of the named widget styles of a style set.
struct FSlateWidgetStyle
{
	virtual ~FSlateWidgetStyle() = default;
};

// The look of a button: a brush per state, the content padding when up and when pressed, and its sounds.
struct FButtonStyle : public FSlateWidgetStyle
{
	FSlateBrush Normal;
	FSlateBrush Hovered;
	FSlateBrush Pressed;
	FSlateBrush Disabled;
	FMargin NormalPadding;
	FMargin PressedPadding;
	FSlateSound PressedSlateSound;
	FSlateSound HoveredSlateSound;

	FButtonStyle& SetNormal(const FSlateBrush& InBrush) { Normal = InBrush; return *this; }
	FButtonStyle& SetHovered(const FSlateBrush& InBrush) { Hovered = InBrush; return *this; }
	FButtonStyle& SetPressed(const FSlateBrush& InBrush) { Pressed = InBrush; return *this; }
	FButtonStyle& SetDisabled(const FSlateBrush& InBrush) { Disabled = InBrush; return *this; }
	FButtonStyle& SetNormalPadding(const FMargin& InPadding) { NormalPadding = InPadding; return *this; }
	FButtonStyle& SetPressedPadding(const FMargin& InPadding) { PressedPadding = InPadding; return *this; }
	FButtonStyle& SetPressedSound(const FSlateSound& InSound) { PressedSlateSound = InSound; return *this; }
	FButtonStyle& SetHoveredSound(const FSlateSound& InSound) { HoveredSlateSound = InSound; return *this; }

	static const FButtonStyle& GetDefault();
};

// The look of a text block: its font and colour.
struct FTextBlockStyle : public FSlateWidgetStyle
{
	FSlateFontInfo Font;
	FSlateColor ColorAndOpacity = FLinearColor::White;

	FTextBlockStyle& SetFont(const FSlateFontInfo& InFont) { Font = InFont; return *this; }
	FTextBlockStyle& SetColorAndOpacity(const FSlateColor& InColor) { ColorAndOpacity = InColor; return *this; }

	static const FTextBlockStyle& GetDefault();
};

// The look of a progress bar: the brush behind it and the brush of its filled part.
struct FProgressBarStyle : public FSlateWidgetStyle
{
	FSlateBrush BackgroundImage;
	FSlateBrush FillImage;
	FSlateBrush MarqueeImage;

	FProgressBarStyle& SetBackgroundImage(const FSlateBrush& InBrush) { BackgroundImage = InBrush; return *this; }
	FProgressBarStyle& SetFillImage(const FSlateBrush& InBrush) { FillImage = InBrush; return *this; }
	FProgressBarStyle& SetMarqueeImage(const FSlateBrush& InBrush) { MarqueeImage = InBrush; return *this; }

	static const FProgressBarStyle& GetDefault();
};

// The look of a check box: its box per checked state, plain, hovered and pressed, and the gap between the box and
// its content.
struct FCheckBoxStyle : public FSlateWidgetStyle
{
	FSlateBrush UncheckedImage;
	FSlateBrush UncheckedHoveredImage;
	FSlateBrush UncheckedPressedImage;
	FSlateBrush CheckedImage;
	FSlateBrush CheckedHoveredImage;
	FSlateBrush CheckedPressedImage;
	FSlateBrush UndeterminedImage;
	FMargin Padding = FMargin(6.0f, 0.0f, 0.0f, 0.0f);

	FCheckBoxStyle& SetUncheckedImage(const FSlateBrush& InBrush) { UncheckedImage = InBrush; return *this; }
	FCheckBoxStyle& SetUncheckedHoveredImage(const FSlateBrush& InBrush) { UncheckedHoveredImage = InBrush; return *this; }
	FCheckBoxStyle& SetUncheckedPressedImage(const FSlateBrush& InBrush) { UncheckedPressedImage = InBrush; return *this; }
	FCheckBoxStyle& SetCheckedImage(const FSlateBrush& InBrush) { CheckedImage = InBrush; return *this; }
	FCheckBoxStyle& SetCheckedHoveredImage(const FSlateBrush& InBrush) { CheckedHoveredImage = InBrush; return *this; }
	FCheckBoxStyle& SetCheckedPressedImage(const FSlateBrush& InBrush) { CheckedPressedImage = InBrush; return *this; }
	FCheckBoxStyle& SetUndeterminedImage(const FSlateBrush& InBrush) { UndeterminedImage = InBrush; return *this; }
	FCheckBoxStyle& SetPadding(const FMargin& InPadding) { Padding = InPadding; return *this; }

	static const FCheckBoxStyle& GetDefault();
};

// The look of a slider: its bar and its handle, plain, hovered and disabled, and the bar's thickness.
struct FSliderStyle : public FSlateWidgetStyle
{
	FSlateBrush NormalBarImage;
	FSlateBrush HoveredBarImage;
	FSlateBrush DisabledBarImage;
	FSlateBrush NormalThumbImage;
	FSlateBrush HoveredThumbImage;
	FSlateBrush DisabledThumbImage;
	float BarThickness = 2.0f;

	FSliderStyle& SetNormalBarImage(const FSlateBrush& InBrush) { NormalBarImage = InBrush; return *this; }
	FSliderStyle& SetHoveredBarImage(const FSlateBrush& InBrush) { HoveredBarImage = InBrush; return *this; }
	FSliderStyle& SetDisabledBarImage(const FSlateBrush& InBrush) { DisabledBarImage = InBrush; return *this; }
	FSliderStyle& SetNormalThumbImage(const FSlateBrush& InBrush) { NormalThumbImage = InBrush; return *this; }
	FSliderStyle& SetHoveredThumbImage(const FSlateBrush& InBrush) { HoveredThumbImage = InBrush; return *this; }
	FSliderStyle& SetDisabledThumbImage(const FSlateBrush& InBrush) { DisabledThumbImage = InBrush; return *this; }
	FSliderStyle& SetBarThickness(float InBarThickness) { BarThickness = InBarThickness; return *this; }

	static const FSliderStyle& GetDefault();
};

// The look of a one-line text entry: its font and colour, the brush behind selected text and the caret's brush.
struct FEditableTextStyle : public FSlateWidgetStyle
{
	FSlateFontInfo Font;
	FSlateColor ColorAndOpacity = FLinearColor::White;
	FSlateBrush BackgroundImageSelected;
	FSlateBrush CaretImage;

	FEditableTextStyle& SetFont(const FSlateFontInfo& InFont) { Font = InFont; return *this; }
	FEditableTextStyle& SetColorAndOpacity(const FSlateColor& InColor) { ColorAndOpacity = InColor; return *this; }
	FEditableTextStyle& SetBackgroundImageSelected(const FSlateBrush& InBrush) { BackgroundImageSelected = InBrush; return *this; }
	FEditableTextStyle& SetCaretImage(const FSlateBrush& InBrush) { CaretImage = InBrush; return *this; }

	static const FEditableTextStyle& GetDefault();
};

// The look of an editable text box: its background per state, padding, font and text colour.
struct FEditableTextBoxStyle : public FSlateWidgetStyle
{
	FSlateBrush BackgroundImageNormal;
	FSlateBrush BackgroundImageHovered;
	FSlateBrush BackgroundImageFocused;
	FSlateBrush BackgroundImageReadOnly;
	FMargin Padding = FMargin(4.0f, 2.0f);
	FTextBlockStyle TextStyle;
	FSlateColor ForegroundColor = FLinearColor::Black;
	FSlateColor BackgroundColor = FLinearColor::White;

	static const FEditableTextBoxStyle& GetDefault();
};

// The look of a combo box: the button it shows while closed, the background of its open list, and the brush behind
// the highlighted row.
struct FComboBoxStyle : public FSlateWidgetStyle
{
	FButtonStyle ButtonStyle;
	FSlateBrush MenuBackgroundImage;
	FSlateBrush RowHighlightImage;
	FMargin ContentPadding = FMargin(4.0f, 2.0f);
	FMargin MenuRowPadding = FMargin(6.0f, 2.0f);

	FComboBoxStyle& SetButtonStyle(const FButtonStyle& InStyle) { ButtonStyle = InStyle; return *this; }
	FComboBoxStyle& SetMenuBackgroundImage(const FSlateBrush& InBrush) { MenuBackgroundImage = InBrush; return *this; }
	FComboBoxStyle& SetRowHighlightImage(const FSlateBrush& InBrush) { RowHighlightImage = InBrush; return *this; }
	FComboBoxStyle& SetContentPadding(const FMargin& InPadding) { ContentPadding = InPadding; return *this; }
	FComboBoxStyle& SetMenuRowPadding(const FMargin& InPadding) { MenuRowPadding = InPadding; return *this; }

	static const FComboBoxStyle& GetDefault();
};
