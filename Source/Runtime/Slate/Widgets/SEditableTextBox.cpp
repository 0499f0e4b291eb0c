/*
 * Builds a bordered text field: an SEditableText holds and edits the text, and the surrounding
 * border supplies padding, colours and background. Explicit arguments win over the style's font,
 * padding and foreground. The background is not stored but worked out from the current state when
 * the border's image is read.
 */
#include "Slate/Widgets/SEditableTextBox.h"

void SEditableTextBox::Construct(const FArguments& InArgs)
{
	// Must come first: the fallbacks below read Style, which is null until it is set.
	SetStyle(InArgs._Style);
	IsReadOnly = InArgs._IsReadOnly;
	SAssignNew(EditableText, SEditableText)
		.Text(InArgs._Text)
		.HintText(InArgs._HintText)
		.Font(InArgs._Font.IsSet() ? InArgs._Font : TAttribute<FSlateFontInfo>(Style->TextStyle.Font))
		.ColorAndOpacity(FSlateColor::UseForeground())
		.IsReadOnly(InArgs._IsReadOnly)
		.IsPassword(InArgs._IsPassword)
		.MinDesiredWidth(InArgs._MinDesiredWidth)
		.SelectAllTextWhenFocused(InArgs._SelectAllTextWhenFocused)
		.ClearKeyboardFocusOnCommit(InArgs._ClearKeyboardFocusOnCommit)
		.RevertTextOnEscape(InArgs._RevertTextOnEscape)
		.OnTextChanged(InArgs._OnTextChanged)
		.OnTextCommitted(InArgs._OnTextCommitted);
	SBorder::Construct(SBorder::FArguments()
						   .Padding(InArgs._Padding.IsSet() ? InArgs._Padding : TAttribute<FMargin>(Style->Padding))
						   .BorderBackgroundColor(Style->BackgroundColor)
						   .ForegroundColor(InArgs._ForegroundColor.IsSet() ? InArgs._ForegroundColor : TAttribute<FSlateColor>(Style->ForegroundColor))
						   .VAlign(VAlign_Center)[EditableText.ToSharedRef()]);
	SetBorderImage(TAttribute<const FSlateBrush*>::CreateLambda([this]() { return GetBorderImageForState(); }));
}

void SEditableTextBox::SetIsReadOnly(const TAttribute<bool>& InIsReadOnly)
{
	// Kept here for the background and passed on for the editing; setting just one would let look
	// and behaviour disagree.
	IsReadOnly = InIsReadOnly;
	EditableText->SetIsReadOnly(InIsReadOnly);
}

const FSlateBrush* SEditableTextBox::GetBorderImageForState() const
{
	// The first match wins, so a read-only box keeps its read-only background even while focused
	// or hovered.
	if (IsReadOnly.Get(false))
	{
		return &Style->BackgroundImageReadOnly;
	}
	if (EditableText->IsEditing())
	{
		return &Style->BackgroundImageFocused;
	}
	return IsHovered() || EditableText->IsHovered() ? &Style->BackgroundImageHovered : &Style->BackgroundImageNormal;
}

FReply SEditableTextBox::OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent)
{
	return FReply::Handled().SetUserFocus(EditableText.ToSharedRef(), InFocusEvent.GetCause());
}
