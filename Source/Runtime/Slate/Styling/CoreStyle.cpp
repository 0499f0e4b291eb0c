/*
 * Builds the built-in look of the widgets: brushes, fonts and one style per widget type. Small
 * builder functions make each style, and both the core style set, which stores them by name, and
 * the GetDefault functions call the same builders, so a change to a builder reaches both. The set
 * and the defaults are function-local statics, made on first use and then shared as constants.
 * Brush lookups by name that find nothing fall back to one shared empty brush.
 */
#include "Slate/Styling/CoreStyle.h"

namespace
{
const FSlateNoResource& GetNoBrush()
{
	// One shared instance, so the pointer GetBrush hands out for a missing name stays valid after
	// the call.
	static const FSlateNoResource NoBrush;
	return NoBrush;
}

FSlateBrush MakeBoxBrush(const FLinearColor& Color)
{
	FSlateBrush Brush;
	Brush.DrawAs = ESlateBrushDrawType::Box;
	Brush.TintColor = Color;
	Brush.SetResourceName(FName(TEXT("WhiteTexture")));
	Brush.ImageSize = FVector2D(8.0, 8.0);
	// A box brush's margin is a fraction of its image: 0.25 of 8 units keeps 2 units at each edge
	// unstretched.
	Brush.Margin = FMargin(0.25f);
	return Brush;
}

// A plain white fill that callers recolour through its tint; ImageSize is the size it asks for in
// layout.
FSlateBrush MakeWhiteBrush(const FVector2D& ImageSize)
{
	FSlateBrush Brush = FSlateColorBrush(FLinearColor::White);
	Brush.SetResourceName(FName(TEXT("WhiteTexture")));
	Brush.ImageSize = ImageSize;
	return Brush;
}

// The engine's default button: a dark rounded box that lightens when hovered and darkens when pressed.
FButtonStyle MakeDefaultButtonStyle()
{
	FButtonStyle Style;
	// The disabled look is the normal fill and outline at half opacity. The pressed padding moves
	// one unit from bottom to top: 3 + 1 equals 2 + 2, so the content shifts down by one while the
	// button keeps its size.
	Style.SetNormal(FSlateRoundedBoxBrush(FLinearColor(0.05f, 0.05f, 0.05f, 1.0f), 4.0f, FLinearColor(0.1f, 0.1f, 0.1f, 1.0f), 1.0f))
		.SetHovered(FSlateRoundedBoxBrush(FLinearColor(0.12f, 0.12f, 0.12f, 1.0f), 4.0f, FLinearColor(0.2f, 0.2f, 0.2f, 1.0f), 1.0f))
		.SetPressed(FSlateRoundedBoxBrush(FLinearColor(0.02f, 0.02f, 0.02f, 1.0f), 4.0f, FLinearColor(0.1f, 0.1f, 0.1f, 1.0f), 1.0f))
		.SetDisabled(FSlateRoundedBoxBrush(FLinearColor(0.05f, 0.05f, 0.05f, 0.5f), 4.0f, FLinearColor(0.1f, 0.1f, 0.1f, 0.5f), 1.0f))
		.SetNormalPadding(FMargin(2.0f, 2.0f, 2.0f, 2.0f))
		.SetPressedPadding(FMargin(2.0f, 3.0f, 2.0f, 1.0f))
		.SetPressedSound(FSlateSound{FName(TEXT("ButtonPressed"))})
		.SetHoveredSound(FSlateSound{FName(TEXT("ButtonHovered"))});
	return Style;
}

FTextBlockStyle MakeNormalTextStyle()
{
	FTextBlockStyle Style;
	// This font and colour also serve the editable text box, which takes the whole style.
	Style.SetFont(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 9.0f)).SetColorAndOpacity(FLinearColor::White);
	return Style;
}

FProgressBarStyle MakeProgressBarStyle()
{
	FProgressBarStyle Style;
	Style.SetBackgroundImage(MakeBoxBrush(FLinearColor(0.02f, 0.02f, 0.02f, 1.0f)))
		.SetFillImage(MakeBoxBrush(FLinearColor::White))
		.SetMarqueeImage(MakeBoxBrush(FLinearColor::White));
	// Replaces the 8 by 8 size set by MakeBoxBrush for the background and fill; the marquee image
	// keeps 8 by 8.
	Style.BackgroundImage.ImageSize = FVector2D(12.0, 12.0);
	Style.FillImage.ImageSize = FVector2D(12.0, 12.0);
	return Style;
}

FCheckBoxStyle MakeCheckBoxStyle()
{
	FCheckBoxStyle Style;
	const FLinearColor Frame(0.3f, 0.3f, 0.3f, 1.0f);
	// Each assignment replaces the whole brush, so the image size has to be set after it.
	Style.UncheckedImage = FSlateRoundedBoxBrush(FLinearColor(0.02f, 0.02f, 0.02f, 1.0f), 2.0f, Frame, 1.0f);
	Style.UncheckedImage.ImageSize = FVector2D(16.0, 16.0);
	Style.UncheckedHoveredImage = FSlateRoundedBoxBrush(FLinearColor(0.06f, 0.06f, 0.06f, 1.0f), 2.0f, Frame, 1.0f);
	Style.UncheckedHoveredImage.ImageSize = FVector2D(16.0, 16.0);
	// Copied once the hovered image has its size, so the pressed one gets the 16 by 16 too.
	// Pressing therefore looks the same as hovering.
	Style.UncheckedPressedImage = Style.UncheckedHoveredImage;
	Style.CheckedImage = FSlateRoundedBoxBrush(FLinearColor(0.8f, 0.8f, 0.8f, 1.0f), 2.0f, Frame, 1.0f);
	Style.CheckedImage.ImageSize = FVector2D(16.0, 16.0);
	Style.CheckedHoveredImage = FSlateRoundedBoxBrush(FLinearColor::White, 2.0f, Frame, 1.0f);
	Style.CheckedHoveredImage.ImageSize = FVector2D(16.0, 16.0);
	// Same order as above: the copy must follow the size of the checked hovered image.
	Style.CheckedPressedImage = Style.CheckedHoveredImage;
	// A mid grey between the unchecked 0.02 and the checked 0.8. This state gets no hovered or
	// pressed image here.
	Style.UndeterminedImage = FSlateRoundedBoxBrush(FLinearColor(0.4f, 0.4f, 0.4f, 1.0f), 2.0f, Frame, 1.0f);
	Style.UndeterminedImage.ImageSize = FVector2D(16.0, 16.0);
	return Style;
}

FSliderStyle MakeSliderStyle()
{
	FSliderStyle Style;
	Style.NormalBarImage = MakeBoxBrush(FLinearColor(0.2f, 0.2f, 0.2f, 1.0f));
	Style.HoveredBarImage = MakeBoxBrush(FLinearColor(0.25f, 0.25f, 0.25f, 1.0f));
	Style.DisabledBarImage = MakeBoxBrush(FLinearColor(0.1f, 0.1f, 0.1f, 1.0f));
	// The thumb is taller than wide, 8 by 14, and has the same size in each state, so hovering or
	// disabling changes only its colour.
	Style.NormalThumbImage = FSlateRoundedBoxBrush(FLinearColor(0.8f, 0.8f, 0.8f, 1.0f), 4.0f);
	Style.NormalThumbImage.ImageSize = FVector2D(8.0, 14.0);
	Style.HoveredThumbImage = FSlateRoundedBoxBrush(FLinearColor::White, 4.0f);
	Style.HoveredThumbImage.ImageSize = FVector2D(8.0, 14.0);
	Style.DisabledThumbImage = FSlateRoundedBoxBrush(FLinearColor(0.4f, 0.4f, 0.4f, 1.0f), 4.0f);
	Style.DisabledThumbImage.ImageSize = FVector2D(8.0, 14.0);
	return Style;
}

FEditableTextStyle MakeEditableTextStyle()
{
	FEditableTextStyle Style;
	// The text colour is not fixed here but follows the foreground colour of its surroundings.
	Style.SetFont(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 9.0f))
		.SetColorAndOpacity(FSlateColor::UseForeground())
		.SetBackgroundImageSelected(MakeWhiteBrush(FVector2D(16.0, 16.0)))
		.SetCaretImage(MakeWhiteBrush(FVector2D(1.0, 16.0)));
	// Tints the white selection brush blue at 0.6 opacity; it must come after the setter, which
	// would otherwise overwrite it.
	Style.BackgroundImageSelected.TintColor = FLinearColor(0.1f, 0.35f, 0.8f, 0.6f);
	return Style;
}

FEditableTextBoxStyle MakeEditableTextBoxStyle()
{
	FEditableTextBoxStyle Style;
	Style.BackgroundImageNormal = MakeBoxBrush(FLinearColor(0.02f, 0.02f, 0.02f, 1.0f));
	Style.BackgroundImageHovered = MakeBoxBrush(FLinearColor(0.04f, 0.04f, 0.04f, 1.0f));
	// Same colour as hovered, so a focused box does not change when the pointer enters it.
	// Read-only is the normal colour at half opacity.
	Style.BackgroundImageFocused = MakeBoxBrush(FLinearColor(0.04f, 0.04f, 0.04f, 1.0f));
	Style.BackgroundImageReadOnly = MakeBoxBrush(FLinearColor(0.02f, 0.02f, 0.02f, 0.5f));
	Style.TextStyle = MakeNormalTextStyle();
	Style.ForegroundColor = FLinearColor::White;
	return Style;
}

FComboBoxStyle MakeComboBoxStyle()
{
	FComboBoxStyle Style;
	// The button part comes from the same builder as a plain button, so the two look alike until
	// one is changed.
	Style.SetButtonStyle(MakeDefaultButtonStyle())
		.SetMenuBackgroundImage(MakeBoxBrush(FLinearColor(0.03f, 0.03f, 0.03f, 1.0f)))
		.SetRowHighlightImage(MakeBoxBrush(FLinearColor(0.2f, 0.35f, 0.6f, 1.0f)));
	return Style;
}

// The style set behind FCoreStyle::Get. Its constructor registers each entry, and Get returns it
// as const, so the entries are fixed from then on. The names are the lookup keys: renaming a brush
// here makes GetBrush return the empty brush for the old name.
class FCoreStyleSet : public ISlateStyle
{
public:
	FCoreStyleSet()
	{
		SetBrush(FName(TEXT("GenericWhiteBox")), MakeWhiteBrush(FVector2D(16.0, 16.0)));
		SetBrush(FName(TEXT("WhiteBrush")), MakeWhiteBrush(FVector2D(16.0, 16.0)));
		SetBrush(FName(TEXT("Border")), MakeBoxBrush(FLinearColor(0.05f, 0.05f, 0.05f, 1.0f)));
		SetWidgetStyle(FName(TEXT("Button")), MakeDefaultButtonStyle());
		SetWidgetStyle(FName(TEXT("NormalText")), MakeNormalTextStyle());
		SetWidgetStyle(FName(TEXT("ProgressBar")), MakeProgressBarStyle());
		SetWidgetStyle(FName(TEXT("Checkbox")), MakeCheckBoxStyle());
		SetWidgetStyle(FName(TEXT("Slider")), MakeSliderStyle());
		SetWidgetStyle(FName(TEXT("NormalEditableText")), MakeEditableTextStyle());
		SetWidgetStyle(FName(TEXT("ComboBox")), MakeComboBoxStyle());
		SetWidgetStyle(FName(TEXT("NormalEditableTextBox")), MakeEditableTextBoxStyle());
	}
};
} // namespace

const FSlateBrush* ISlateStyle::GetBrush(FName PropertyName) const
{
	const std::shared_ptr<FSlateBrush>* Entry = Brushes.Find(PropertyName);
	// The result is the stored brush itself, owned by the style set, so callers must not delete
	// it.
	return Entry ? Entry->get() : &GetNoBrush();
}

void ISlateStyle::SetBrush(FName PropertyName, const FSlateBrush& Brush)
{
	// The brush is copied to the heap, so a pointer from GetBrush does not move when the map
	// grows.
	Brushes.Add(PropertyName, std::make_shared<FSlateBrush>(Brush));
}

const ISlateStyle& FCoreStyle::Get()
{
	// The constructor runs inside this first call and reaches GetDefaultFontStyle through the
	// builders, so that function must not call Get, or the static would be entered again while
	// still being made.
	static const FCoreStyleSet Style;
	return Style;
}

FSlateFontInfo FCoreStyle::GetDefaultFontStyle(FName TypefaceName, float Size)
{
	// Builds the font from its arguments alone and needs no style set.
	return FSlateFontInfo(TypefaceName, Size);
}

// Each type's default is the core style's own entry, so a widget without a style looks like the engine's.
const FButtonStyle& FButtonStyle::GetDefault()
{
	// A separate object from the set's "Button" entry: equal in content, since the same builder
	// makes both, but not at the same address.
	static const FButtonStyle Default = MakeDefaultButtonStyle();
	return Default;
}

const FTextBlockStyle& FTextBlockStyle::GetDefault()
{
	static const FTextBlockStyle Default = MakeNormalTextStyle();
	return Default;
}

const FProgressBarStyle& FProgressBarStyle::GetDefault()
{
	static const FProgressBarStyle Default = MakeProgressBarStyle();
	return Default;
}

const FCheckBoxStyle& FCheckBoxStyle::GetDefault()
{
	// Made on the first call and kept until the program ends, so widgets may hold the reference.
	static const FCheckBoxStyle Default = MakeCheckBoxStyle();
	return Default;
}

const FSliderStyle& FSliderStyle::GetDefault()
{
	static const FSliderStyle Default = MakeSliderStyle();
	return Default;
}

const FEditableTextStyle& FEditableTextStyle::GetDefault()
{
	static const FEditableTextStyle Default = MakeEditableTextStyle();
	return Default;
}

const FEditableTextBoxStyle& FEditableTextBoxStyle::GetDefault()
{
	// Carries its own copy of the normal text style, not a link to FTextBlockStyle::GetDefault.
	static const FEditableTextBoxStyle Default = MakeEditableTextBoxStyle();
	return Default;
}

const FComboBoxStyle& FComboBoxStyle::GetDefault()
{
	// Likewise holds its own button style, apart from FButtonStyle::GetDefault.
	static const FComboBoxStyle Default = MakeComboBoxStyle();
	return Default;
}
