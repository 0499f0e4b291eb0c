/*
 * Runs a single-line text entry that works on a private copy of its text between gaining and
 * losing focus. Focus arrival fills the copy from the bound text. Key, character and mouse
 * handlers then change it or move the caret, with each text change passing through ApplyEdit,
 * which also notifies the owner. The selection is the span between caret and anchor, in either
 * order, and is empty when they are equal. Committing happens on Enter or on focus loss, with a
 * flag keeping one Enter from reporting twice. Painting also updates the scroll offset, which the
 * mouse hit test reads afterwards.
 */
#include "Slate/Widgets/SEditableText.h"

#include "Slate/Application/SlateApplication.h"
#include "Slate/Fonts/FontMeasure.h"

#include <algorithm>
#include <cmath>

namespace
{
// Characters past the Basic Multilingual Plane take two UTF-16 units; the caret never stops between them.
bool IsLowSurrogate(TCHAR Character)
{
	return Character >= 0xDC00 && Character <= 0xDFFF;
}

// Steps one unit, then over a low surrogate. With one plain letter followed by a surrogate pair
// (units 1 and 2), index 1 goes to 3, not 2. At the end of the text it stays there.
int32 NextCaretIndex(const FString& Text, int32 Index)
{
	int32 Next = std::min(Index + 1, Text.Len());
	while (Next < Text.Len() && IsLowSurrogate(Text[Next]))
	{
		++Next;
	}
	return Next;
}

// The mirror of NextCaretIndex: in the same text, index 3 first reaches 2, finds the low surrogate
// there and settles on 1. At 0 it stays.
int32 PreviousCaretIndex(const FString& Text, int32 Index)
{
	int32 Previous = std::max(Index - 1, 0);
	while (Previous > 0 && IsLowSurrogate(Text[Previous]))
	{
		--Previous;
	}
	return Previous;
}

bool IsWordCharacter(TCHAR Character)
{
	return Character != ' ' && Character != '\t';
}

// Ctrl+Left stops at the start of the word before the caret, Ctrl+Right past the end of the word after it.
int32 PreviousWordIndex(const FString& Text, int32 Index)
{
	// Blanks next to the caret are skipped before the word itself. In "ab cd ", index 6 passes the
	// space to 5, then the word to 3.
	while (Index > 0 && !IsWordCharacter(Text[Index - 1]))
	{
		--Index;
	}
	while (Index > 0 && IsWordCharacter(Text[Index - 1]))
	{
		--Index;
	}
	return Index;
}

int32 NextWordIndex(const FString& Text, int32 Index)
{
	while (Index < Text.Len() && !IsWordCharacter(Text[Index]))
	{
		++Index;
	}
	while (Index < Text.Len() && IsWordCharacter(Text[Index]))
	{
		++Index;
	}
	return Index;
}

// Control codes below 0x20 and 0x7F are refused, so Enter, Tab or BackSpace arriving as a
// character event inserts nothing.
bool IsTypedCharacter(uint32 Character)
{
	return Character >= 0x20 && Character != 0x7F;
}

constexpr TCHAR PasswordBullet = 0x2022;
} // namespace

void SEditableText::Construct(const FArguments& InArgs)
{
	Style = InArgs._Style ? InArgs._Style : &FEditableTextStyle::GetDefault();
	BoundText = InArgs._Text;
	HintText = InArgs._HintText;
	Font = InArgs._Font;
	ColorAndOpacity = InArgs._ColorAndOpacity;
	IsReadOnly = InArgs._IsReadOnly;
	IsPassword = InArgs._IsPassword;
	MinDesiredWidth = InArgs._MinDesiredWidth;
	SelectAllTextWhenFocused = InArgs._SelectAllTextWhenFocused;
	ClearKeyboardFocusOnCommit = InArgs._ClearKeyboardFocusOnCommit;
	RevertTextOnEscape = InArgs._RevertTextOnEscape;
	bIsFocusable = InArgs._IsFocusable;
	OnTextChanged = InArgs._OnTextChanged;
	OnTextCommitted = InArgs._OnTextCommitted;
	// OnPaint draws the whole string shifted left by the scroll offset, so the parts outside the
	// widget must be cut off.
	Clipping = EWidgetClipping::ClipToBounds;
}

FText SEditableText::GetText() const
{
	return bIsEditing ? FText::FromString(EditedText) : BoundText.Get(FText());
}

FString SEditableText::GetCurrentString() const
{
	return bIsEditing ? EditedText : BoundText.Get(FText()).ToString();
}

void SEditableText::SetText(const TAttribute<FText>& InText)
{
	BoundText = InText;
	// The edit copy must follow, or GetText would go on returning the old string until focus
	// leaves. OnTextChanged does not run for a text set from code.
	if (bIsEditing)
	{
		EditedText = BoundText.Get(FText()).ToString();
		CaretIndex = SelectionAnchor = EditedText.Len();
	}
}

FSlateFontInfo SEditableText::GetFont() const
{
	return Font.IsSet() ? Font.Get() : Style->Font;
}

FString SEditableText::GetDisplayString() const
{
	const FString Current = GetCurrentString();
	// One bullet per UTF-16 unit keeps the display string as long as the text, so a caret index
	// fits both.
	return IsPassword.Get(false) ? FString::ChrN(Current.Len(), PasswordBullet) : Current;
}

void SEditableText::SelectAllText()
{
	SelectionAnchor = 0;
	CaretIndex = GetCurrentString().Len();
}

int32 SEditableText::GetSelectionStart() const
{
	return std::min(CaretIndex, SelectionAnchor);
}

int32 SEditableText::GetSelectionEnd() const
{
	return std::max(CaretIndex, SelectionAnchor);
}

FString SEditableText::GetSelectedText() const
{
	return GetCurrentString().Mid(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
}

void SEditableText::ApplyEdit(const FString& NewText, int32 NewCaretIndex)
{
	EditedText = NewText;
	CaretIndex = SelectionAnchor = std::clamp(NewCaretIndex, 0, NewText.Len());
	const FText Changed = FText::FromString(NewText);
	// A bound attribute is left alone, since setting it would replace the owner's binding; such an
	// owner learns of the edit through OnTextChanged. The copy and caret are already updated when
	// that handler runs, so it can query the widget.
	if (!BoundText.IsBound())
	{
		BoundText.Set(Changed);
	}
	OnTextChanged.ExecuteIfBound(Changed);
}

void SEditableText::InsertAtCaret(const FString& Inserted)
{
	const int32 Start = GetSelectionStart();
	// With "hello" and units 1 to 3 selected, inserting "X" joins "h", "X" and "lo", and the caret
	// lands at 2. With nothing selected both ends are equal and this is a plain insertion.
	ApplyEdit(EditedText.Left(Start) + Inserted + EditedText.RightChop(GetSelectionEnd()), Start + Inserted.Len());
}

void SEditableText::DeleteSelection()
{
	InsertAtCaret(FString());
}

void SEditableText::MoveCaretTo(int32 NewIndex, bool bExtendSelection)
{
	CaretIndex = std::clamp(NewIndex, 0, GetCurrentString().Len());
	if (!bExtendSelection)
	{
		SelectionAnchor = CaretIndex;
	}
}

FReply SEditableText::OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent)
{
	EditedText = BoundText.Get(FText()).ToString();
	OriginalText = EditedText;
	bIsEditing = true;
	CaretIndex = EditedText.Len();
	// The caret sits at the end either way; an anchor at 0 selects everything, so the first typed
	// character replaces it all.
	SelectionAnchor = SelectAllTextWhenFocused.Get(false) ? 0 : CaretIndex;
	return FReply::Handled();
}

void SEditableText::OnFocusLost(const FFocusEvent& InFocusEvent)
{
	if (!bIsEditing)
	{
		return;
	}
	const FText Committed = FText::FromString(EditedText);
	// Editing ends before the handler runs, so GetText called from there returns the bound text.
	// The committed string is passed as an argument.
	bIsEditing = false;
	bIsDragSelecting = false;
	CaretIndex = SelectionAnchor = 0;
	ScrollOffset = 0.0f;
	if (!bCommitting)
	{
		OnTextCommitted.ExecuteIfBound(
			Committed, InFocusEvent.GetCause() == EFocusCause::Cleared ? ETextCommit::OnCleared : ETextCommit::OnUserMovedFocus);
	}
}

FReply SEditableText::Commit(ETextCommit::Type CommitType)
{
	const FText Committed = FText::FromString(EditedText);
	// Focus goes before the handler runs, so a handler that refuses the text can focus the entry again.
	if (ClearKeyboardFocusOnCommit.Get(true) && HasKeyboardFocus())
	{
		bCommitting = true;
		FSlateApplication::Get().ClearKeyboardFocus(EFocusCause::Cleared);
		bCommitting = false;
	}
	// When focus is kept, editing simply continues, and the later focus loss commits once more.
	OnTextCommitted.ExecuteIfBound(Committed, CommitType);
	return FReply::Handled();
}

FReply SEditableText::OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent)
{
	const TCHAR Character = InCharacterEvent.GetCharacter();
	if (!bIsEditing || !IsTypedCharacter(Character))
	{
		return FReply::Unhandled();
	}
	if (CanEdit())
	{
		InsertAtCaret(FString::ChrN(1, Character));
	}
	// A read-only or disabled entry that is being edited still consumes the character, so it does
	// not reach the parents.
	return FReply::Handled();
}

FReply SEditableText::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (!bIsEditing)
	{
		return FReply::Unhandled();
	}
	const FKey& Key = InKeyEvent.GetKey();
	const bool bShift = InKeyEvent.IsShiftDown();
	if (Key == EKeys::Left || Key == EKeys::Right)
	{
		const bool bLeft = Key == EKeys::Left;
		if (InKeyEvent.IsControlDown())
		{
			MoveCaretTo(bLeft ? PreviousWordIndex(EditedText, CaretIndex) : NextWordIndex(EditedText, CaretIndex), bShift);
		}
		else if (AnyTextSelected() && !bShift)
		{
			// A plain arrow collapses the selection to its edge without a further step: with 2 to
			// 5 selected, Left goes to 2 and Right to 5.
			MoveCaretTo(bLeft ? GetSelectionStart() : GetSelectionEnd(), false);
		}
		else
		{
			MoveCaretTo(bLeft ? PreviousCaretIndex(EditedText, CaretIndex) : NextCaretIndex(EditedText, CaretIndex), bShift);
		}
		return FReply::Handled();
	}
	if (Key == EKeys::Home || Key == EKeys::End)
	{
		MoveCaretTo(Key == EKeys::Home ? 0 : EditedText.Len(), bShift);
		return FReply::Handled();
	}
	if (Key == EKeys::BackSpace || Key == EKeys::Delete)
	{
		if (CanEdit() && !AnyTextSelected())
		{
			// With no selection, the neighbouring character is selected first so that both cases
			// share one deletion. BackSpace at caret 3 moves the anchor to 2. At the text's edge
			// the anchor does not move, so nothing is deleted and OnTextChanged stays quiet.
			SelectionAnchor = Key == EKeys::BackSpace ? PreviousCaretIndex(EditedText, CaretIndex) : NextCaretIndex(EditedText, CaretIndex);
		}
		if (CanEdit() && AnyTextSelected())
		{
			DeleteSelection();
		}
		return FReply::Handled();
	}
	if (Key == EKeys::A && InKeyEvent.IsControlDown())
	{
		SelectAllText();
		return FReply::Handled();
	}
	if (Key == EKeys::Enter)
	{
		// A held Enter is consumed without committing again.
		return InKeyEvent.IsRepeat() ? FReply::Handled() : Commit(ETextCommit::OnEnter);
	}
	if (Key == EKeys::Escape && RevertTextOnEscape.Get(false))
	{
		// The text is put back before focus is cleared, because OnFocusLost commits whatever
		// EditedText then holds. OnTextChanged runs only if something differs.
		if (CanEdit() && EditedText != OriginalText)
		{
			ApplyEdit(OriginalText, OriginalText.Len());
		}
		return FReply::Handled().ClearUserFocus(EFocusCause::Cleared);
	}
	// A key that types a character is the entry's (its character event follows), not the game's.
	const bool bTypesCharacter = IsTypedCharacter(InKeyEvent.GetCharacter()) && !InKeyEvent.IsControlDown() && !InKeyEvent.IsAltDown();
	return bTypesCharacter ? FReply::Handled() : FReply::Unhandled();
}

float SEditableText::GetCaretOffset(int32 Index) const
{
	// Measures the displayed string, so in a password the offsets follow the bullets and not the
	// hidden characters.
	return static_cast<float>(FSlateFontMeasure::Get().Measure(GetDisplayString().Left(Index), GetFont()).X);
}

int32 SEditableText::FindCaretIndexAt(const FGeometry& MyGeometry, const FVector2D& AbsolutePosition) const
{
	// Adding the scroll offset turns a place in the widget into a place along the text, whose
	// start may lie left of the visible area.
	const float X = static_cast<float>(MyGeometry.AbsoluteToLocal(AbsolutePosition).X) + ScrollOffset;
	const FString Current = GetCurrentString();
	// Offsets grow along the text, so the nearest position is the last one before they start moving away.
	int32 Best = 0;
	float BestDistance = std::abs(X);
	for (int32 Index = Best; Index < Current.Len();)
	{
		Index = NextCaretIndex(Current, Index);
		const float Distance = std::abs(GetCaretOffset(Index) - X);
		// With positions at 0, 10, 20 and 30 and X at 14, the distances run 14, 4, 6, so the
		// search stops at index 2 and returns 1. A tie, as at X = 15, goes to the later position.
		if (Distance > BestDistance)
		{
			break;
		}
		Best = Index;
		BestDistance = Distance;
	}
	return Best;
}

FReply SEditableText::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!IsEnabled() || MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return FReply::Unhandled();
	}
	// The press that brings focus places no caret. OnFocusReceived sets caret and selection, so
	// selecting all on focus is not undone by the same click.
	if (!bIsEditing)
	{
		return FReply::Handled().SetUserFocus(AsShared(), EFocusCause::Mouse);
	}
	MoveCaretTo(FindCaretIndexAt(MyGeometry, MouseEvent.GetScreenSpacePosition()), MouseEvent.IsShiftDown());
	bIsDragSelecting = true;
	// Capture keeps the moves coming when the pointer leaves the widget during a drag.
	return FReply::Handled().CaptureMouse(AsShared());
}

FReply SEditableText::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!bIsDragSelecting)
	{
		return FReply::Unhandled();
	}
	// The anchor stays where the press left it, so the selection spans from there to the pointer.
	MoveCaretTo(FindCaretIndexAt(MyGeometry, MouseEvent.GetScreenSpacePosition()), true);
	return FReply::Handled();
}

FReply SEditableText::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !bIsDragSelecting)
	{
		return FReply::Unhandled();
	}
	bIsDragSelecting = false;
	return FReply::Handled().ReleaseMouseCapture();
}

FVector2D SEditableText::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FSlateFontInfo CurrentFont = GetFont();
	const FString Display = GetDisplayString();
	const FString Shown = Display.IsEmpty() ? GetHintText().ToString() : Display;
	// The caret's width is added so that it still fits after the last character; OnPaint sets the
	// same width aside.
	const double TextWidth = FSlateFontMeasure::Get().Measure(Shown, CurrentFont).X + Style->CaretImage.ImageSize.X;
	return FVector2D(std::max(TextWidth, static_cast<double>(MinDesiredWidth.Get(0.0f))),
		FSlateFontMeasure::Get().GetMaxCharacterHeight(CurrentFont));
}

int32 SEditableText::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const FSlateFontInfo CurrentFont = GetFont();
	const FString Display = GetDisplayString();
	const float LineHeight = FSlateFontMeasure::Get().GetMaxCharacterHeight(CurrentFont);
	const float Top = (static_cast<float>(AllottedGeometry.GetLocalSize().Y) - LineHeight) * 0.5f;
	const float CaretWidth = static_cast<float>(Style->CaretImage.ImageSize.X);
	// Kept at zero or above so that the lower bound of the scroll clamp cannot exceed its upper
	// bound, which std::clamp requires.
	const float VisibleWidth = std::max(0.0f, static_cast<float>(AllottedGeometry.GetLocalSize().X) - CaretWidth);
	// With 100 units visible and the caret at 130, the scroll range is 30 to 130, so an offset of
	// 0 becomes 30. If the caret then returns to 20, the range is 0 to 20 and the offset drops to
	// 20. Without editing both bounds are 0, which shows the text from its start.
	const float CaretX = bIsEditing ? GetCaretOffset(CaretIndex) : 0.0f;
	// Scroll just enough that the caret stays in view.
	ScrollOffset = std::clamp(ScrollOffset, std::max(0.0f, CaretX - VisibleWidth), CaretX);

	const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint();
	FLinearColor TextColor = ColorAndOpacity.Get(Style->ColorAndOpacity).GetColor(InWidgetStyle.GetForegroundColor()) * Tint;
	if (bIsEditing && AnyTextSelected())
	{
		const float Start = GetCaretOffset(GetSelectionStart());
		const FGeometry SelectionGeometry =
			AllottedGeometry.MakeChild(FVector2D(Start - ScrollOffset, Top), FVector2D(GetCaretOffset(GetSelectionEnd()) - Start, LineHeight));
		// The selection takes the lowest layer, with the text one above and the caret on top, so
		// the highlight never covers the characters.
		FSlateDrawElement::MakeBox(OutDrawElements, LayerId, SelectionGeometry, &Style->BackgroundImageSelected, Tint);
	}
	const FString Shown = Display.IsEmpty() ? GetHintText().ToString() : Display;
	if (!Shown.IsEmpty())
	{
		FLinearColor ShownColor = TextColor;
		if (Display.IsEmpty())
		{
			ShownColor.A *= 0.5f;
		}
		const float Width = static_cast<float>(FSlateFontMeasure::Get().Measure(Shown, CurrentFont).X);
		FSlateDrawElement::MakeText(OutDrawElements, LayerId + 1,
			AllottedGeometry.MakeChild(FVector2D(-ScrollOffset, Top), FVector2D(Width, LineHeight)), Shown, CurrentFont, ShownColor);
	}
	if (bIsEditing)
	{
		FSlateDrawElement::MakeBox(OutDrawElements, LayerId + 2,
			AllottedGeometry.MakeChild(FVector2D(CaretX - ScrollOffset, Top), FVector2D(CaretWidth, LineHeight)), &Style->CaretImage, TextColor);
	}
	// The caret's layer is reported even when no caret is drawn, so the result does not change
	// with focus.
	return LayerId + 2;
}
