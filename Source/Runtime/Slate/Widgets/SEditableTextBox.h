/*
 * Declares a text box that is itself a border and holds the text widget inside it. Text, hint,
 * password, font and event calls go straight to that inner widget, so the box keeps no second copy
 * of them. The style and the read-only attribute are kept in the box because the background is
 * chosen from them. Construct has to run before the forwarding calls, since it creates the inner
 * widget.
 */
#pragma once

#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SEditableText.h"

// An editable text inside a background that follows its state (normal, hovered, focused, read-only), with the
// style's padding, font and text colour. Focus given to the box goes to its editable text.
class SEditableTextBox : public SBorder
{
public:
	// Font, ForegroundColor and Padding have no default here: left unset, they are taken from the
	// style in Construct.
	SLATE_BEGIN_ARGS(SEditableTextBox)
		: _Style(&FCoreStyle::Get().GetWidgetStyle<FEditableTextBoxStyle>(FName(TEXT("NormalEditableTextBox")))), _IsReadOnly(false),
		  _IsPassword(false), _MinDesiredWidth(0.0f), _SelectAllTextWhenFocused(false), _ClearKeyboardFocusOnCommit(true),
		  _RevertTextOnEscape(false)
	{
	}
	SLATE_STYLE_ARGUMENT(FEditableTextBoxStyle, Style)
	SLATE_ATTRIBUTE(FText, Text)
	SLATE_ATTRIBUTE(FText, HintText)
	SLATE_ATTRIBUTE(FSlateFontInfo, Font)
	SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
	SLATE_ATTRIBUTE(FMargin, Padding)
	SLATE_ATTRIBUTE(bool, IsReadOnly)
	SLATE_ATTRIBUTE(bool, IsPassword)
	SLATE_ATTRIBUTE(float, MinDesiredWidth)
	SLATE_ATTRIBUTE(bool, SelectAllTextWhenFocused)
	SLATE_ATTRIBUTE(bool, ClearKeyboardFocusOnCommit)
	SLATE_ATTRIBUTE(bool, RevertTextOnEscape)
	SLATE_EVENT(FOnTextChanged, OnTextChanged)
	SLATE_EVENT(FOnTextCommitted, OnTextCommitted)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	FText GetText() const { return EditableText->GetText(); }
	void SetText(const TAttribute<FText>& InText) { EditableText->SetText(InText); }
	void SetHintText(const TAttribute<FText>& InHintText) { EditableText->SetHintText(InHintText); }
	FText GetHintText() const { return EditableText->GetHintText(); }
	void SetIsPassword(const TAttribute<bool>& InIsPassword) { EditableText->SetIsPassword(InIsPassword); }
	void SetIsReadOnly(const TAttribute<bool>& InIsReadOnly);
	void SetFont(const TAttribute<FSlateFontInfo>& InFont) { EditableText->SetFont(InFont); }
	void SetOnTextChanged(const FOnTextChanged& InDelegate) { EditableText->SetOnTextChanged(InDelegate); }
	void SetOnTextCommitted(const FOnTextCommitted& InDelegate) { EditableText->SetOnTextCommitted(InDelegate); }
	// A null style falls back to the default one, so Style can be read without a check once this
	// has run. The background follows a new style at its next read; font, padding and colours are
	// read from the style in Construct.
	void SetStyle(const FEditableTextBoxStyle* InStyle) { Style = InStyle ? InStyle : &FEditableTextBoxStyle::GetDefault(); }
	TSharedRef<SEditableText> GetEditableText() const { return EditableText.ToSharedRef(); }
	// The background drawn now.
	const FSlateBrush* GetBorderImageForState() const;

	bool SupportsKeyboardFocus() const override { return EditableText->SupportsKeyboardFocus(); }
	FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;

private:
	// Not owned: the style has to outlive the box.
	const FEditableTextBoxStyle* Style = nullptr;
	TAttribute<bool> IsReadOnly;
	TSharedPtr<SEditableText> EditableText;
};
