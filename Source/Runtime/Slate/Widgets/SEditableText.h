#pragma once

#include "Core/Text.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SLeafWidget.h"

DECLARE_DELEGATE_OneParam(FOnTextChanged, const FText&);
DECLARE_DELEGATE_TwoParams(FOnTextCommitted, const FText&, ETextCommit::Type);

// One line of editable text. While focused it edits its own copy of the text: typed characters (character events)
// replace the selection at the caret; Left, Right, Home and End move the caret (with Ctrl by words; with Shift they
// extend the selection), BackSpace and Delete remove, Ctrl+A selects everything. Enter commits (OnEnter) and, with
// ClearKeyboardFocusOnCommit, gives up focus first so that the commit handler may take it back; losing focus
// otherwise commits too (OnUserMovedFocus, or OnCleared when focus was cleared). Escape reverts the text only with
// RevertTextOnEscape; else it goes on to the parents. While not focused it shows the bound Text, re-read at each
// layout and paint; an unbound Text keeps what was typed. An empty text shows the hint text, dimmed; a password
// shows one bullet per character. Text wider than the widget scrolls so that the caret stays in view.
class SEditableText : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SEditableText)
		: _Style(&FCoreStyle::Get().GetWidgetStyle<FEditableTextStyle>(FName(TEXT("NormalEditableText")))), _IsReadOnly(false), _IsPassword(false),
		  _MinDesiredWidth(0.0f), _SelectAllTextWhenFocused(false), _ClearKeyboardFocusOnCommit(true), _RevertTextOnEscape(false),
		  _IsFocusable(true)
	{
	}
	SLATE_STYLE_ARGUMENT(FEditableTextStyle, Style)
	SLATE_ATTRIBUTE(FText, Text)
	SLATE_ATTRIBUTE(FText, HintText)
	SLATE_ATTRIBUTE(FSlateFontInfo, Font)
	SLATE_ATTRIBUTE(FSlateColor, ColorAndOpacity)
	SLATE_ATTRIBUTE(bool, IsReadOnly)
	SLATE_ATTRIBUTE(bool, IsPassword)
	SLATE_ATTRIBUTE(float, MinDesiredWidth)
	SLATE_ATTRIBUTE(bool, SelectAllTextWhenFocused)
	SLATE_ATTRIBUTE(bool, ClearKeyboardFocusOnCommit)
	SLATE_ATTRIBUTE(bool, RevertTextOnEscape)
	SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_EVENT(FOnTextChanged, OnTextChanged)
	SLATE_EVENT(FOnTextCommitted, OnTextCommitted)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	// The text being edited while focused, else the bound text.
	FText GetText() const;
	// Replaces the text; while focused the edit copy too, with the caret at its end.
	void SetText(const TAttribute<FText>& InText);
	void SetHintText(const TAttribute<FText>& InHintText) { HintText = InHintText; }
	FText GetHintText() const { return HintText.Get(FText()); }
	void SetIsPassword(const TAttribute<bool>& InIsPassword) { IsPassword = InIsPassword; }
	void SetIsReadOnly(const TAttribute<bool>& InIsReadOnly) { IsReadOnly = InIsReadOnly; }
	void SetFont(const TAttribute<FSlateFontInfo>& InFont) { Font = InFont; }
	void SetColorAndOpacity(const TAttribute<FSlateColor>& InColor) { ColorAndOpacity = InColor; }
	void SetOnTextChanged(const FOnTextChanged& InDelegate) { OnTextChanged = InDelegate; }
	void SetOnTextCommitted(const FOnTextCommitted& InDelegate) { OnTextCommitted = InDelegate; }
	void SelectAllText();
	void ClearSelection() { SelectionAnchor = CaretIndex; }
	// The selected characters, empty when nothing is selected.
	FString GetSelectedText() const;
	bool AnyTextSelected() const { return SelectionAnchor != CaretIndex; }
	// The caret's place: the number of UTF-16 units before it.
	int32 GetCaretIndex() const { return CaretIndex; }
	bool IsEditing() const { return bIsEditing; }
	FSlateFontInfo GetFont() const;

	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override;
	FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent) override;
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseCaptureLost() override { bIsDragSelecting = false; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	// The string drawn for the current text: the text itself, or bullets for a password.
	FString GetDisplayString() const;
	FString GetCurrentString() const;
	bool CanEdit() const { return IsEnabled() && !IsReadOnly.Get(false); }
	// Puts the edited string in place of the old one, keeps it when unbound and reports the change.
	void ApplyEdit(const FString& NewText, int32 NewCaretIndex);
	void InsertAtCaret(const FString& Inserted);
	void DeleteSelection();
	// Moves the caret, extending the selection when asked, else dropping it.
	void MoveCaretTo(int32 NewIndex, bool bExtendSelection);
	FReply Commit(ETextCommit::Type CommitType);
	// The caret position nearest to a point of the pointer.
	int32 FindCaretIndexAt(const FGeometry& MyGeometry, const FVector2D& AbsolutePosition) const;
	// The distance from the text's start to a caret position, in layout units.
	float GetCaretOffset(int32 Index) const;
	int32 GetSelectionStart() const;
	int32 GetSelectionEnd() const;

	const FEditableTextStyle* Style = nullptr;
	TAttribute<FText> BoundText;
	TAttribute<FText> HintText;
	TAttribute<FSlateFontInfo> Font;
	TAttribute<FSlateColor> ColorAndOpacity;
	TAttribute<bool> IsReadOnly;
	TAttribute<bool> IsPassword;
	TAttribute<float> MinDesiredWidth;
	TAttribute<bool> SelectAllTextWhenFocused;
	TAttribute<bool> ClearKeyboardFocusOnCommit;
	TAttribute<bool> RevertTextOnEscape;
	bool bIsFocusable = true;
	FOnTextChanged OnTextChanged;
	FOnTextCommitted OnTextCommitted;

	FString EditedText;
	// The text as it was when focus arrived, for Escape.
	FString OriginalText;
	int32 CaretIndex = 0;
	int32 SelectionAnchor = 0;
	bool bIsEditing = false;
	bool bIsDragSelecting = false;
	// Set while this widget gives up focus after committing with Enter, so the focus loss commits nothing more.
	bool bCommitting = false;
	// How far the text is scrolled left to keep the caret in view.
	mutable float ScrollOffset = 0.0f;
};
