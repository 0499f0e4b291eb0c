#pragma once

#include "Core/Optional.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Input/NavigationKeys.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SNullWidget.h"

#include <algorithm>

// A button that shows its content (usually the current choice) and, when clicked or accepted, opens a list of one
// generated row per option below itself, drawn above the whole window. While open, up and down (or the d-pad) move
// the highlight, an accept key or a click on a row picks it, and Escape, the gamepad's back or a click elsewhere
// closes the list unchanged. A pick of another option than the selected one runs OnSelectionChanged. The options
// live with the owner (OptionsSource); RefreshOptions rebuilds the rows after they change.
template <typename OptionType>
class SComboBox : public SButton
{
public:
	using FOnGenerateWidget = TDelegate<TSharedRef<SWidget>(OptionType)>;
	using FOnSelectionChanged = TDelegate<void(OptionType, ESelectInfo::Type)>;

	SLATE_BEGIN_ARGS(SComboBox)
		: _ComboBoxStyle(&FCoreStyle::Get().GetWidgetStyle<FComboBoxStyle>(FName(TEXT("ComboBox")))), _OptionsSource(nullptr), _IsFocusable(true)
	{
	}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_STYLE_ARGUMENT(FComboBoxStyle, ComboBoxStyle)
	SLATE_ARGUMENT(const TArray<OptionType>*, OptionsSource)
	SLATE_ARGUMENT(TOptional<OptionType>, InitiallySelectedItem)
	SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_EVENT(FOnGenerateWidget, OnGenerateWidget)
	SLATE_EVENT(FOnSelectionChanged, OnSelectionChanged)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs)
	{
		ComboStyle = InArgs._ComboBoxStyle ? InArgs._ComboBoxStyle : &FComboBoxStyle::GetDefault();
		OptionsSource = InArgs._OptionsSource;
		SelectedItem = InArgs._InitiallySelectedItem;
		OnGenerateWidget = InArgs._OnGenerateWidget;
		OnSelectionChanged = InArgs._OnSelectionChanged;
		SButton::Construct(SButton::FArguments()
							   .ButtonStyle(&ComboStyle->ButtonStyle)
							   .ContentPadding(ComboStyle->ContentPadding)
							   .IsFocusable(InArgs._IsFocusable)
							   .OnClicked_Lambda([this]() { return OnComboClicked(); })[InArgs._Content.Widget]);
		SAssignNew(MenuBorder, SBorder).Padding(FMargin()).BorderImage(&ComboStyle->MenuBackgroundImage)[SAssignNew(MenuRows, SVerticalBox)];
	}

	bool IsOpen() const { return bIsOpen; }
	// The option the open list highlights; INDEX_NONE when closed.
	int32 GetHighlightedIndex() const { return bIsOpen ? HighlightedIndex : INDEX_NONE; }
	const TOptional<OptionType>& GetSelectedItem() const { return SelectedItem; }
	// Selects an option (OnSelectionChanged runs with Direct when it changes the selection); an empty one clears it.
	void SetSelectedItem(const TOptional<OptionType>& InItem) { CommitSelection(InItem, ESelectInfo::Direct); }
	void ClearSelection() { SelectedItem.Reset(); }
	void SetOptionsSource(const TArray<OptionType>* InOptionsSource)
	{
		OptionsSource = InOptionsSource;
		RefreshOptions();
	}
	// Rebuilds the open list's rows from the options.
	void RefreshOptions()
	{
		if (bIsOpen)
		{
			BuildRows();
		}
	}
	// Opens or closes the list from code. A list opened this way answers keys only: the pointer is taken by a click
	// on the combo box.
	void SetIsOpen(bool bOpen)
	{
		if (bOpen)
		{
			Open();
		}
		else
		{
			Close();
		}
	}

	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override
	{
		if (!bIsOpen)
		{
			return SButton::OnKeyDown(MyGeometry, InKeyEvent);
		}
		const FKey& Key = InKeyEvent.GetKey();
		if (const int32 Step = SlateNavigation::GetVerticalStep(Key))
		{
			HighlightedIndex = std::clamp(HighlightedIndex + Step, 0, GetNumOptions() - 1);
			return FReply::Handled();
		}
		if (SlateNavigation::IsAcceptKey(Key))
		{
			if (!InKeyEvent.IsRepeat())
			{
				PickRow(HighlightedIndex, ESelectInfo::OnKeyPress);
			}
			return FReply::Handled();
		}
		if (Key == EKeys::Escape || Key == EKeys::Virtual_Back)
		{
			Close();
			return FReply::Handled();
		}
		// Any other key closes the list and goes on, so that Tab still moves focus away.
		Close();
		return FReply::Unhandled();
	}

	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
	{
		if (!bIsOpen)
		{
			return SButton::OnMouseButtonDown(MyGeometry, MouseEvent);
		}
		// The open list holds the mouse: a click on a row picks it, a click anywhere else closes the list.
		const int32 Row = FindRowAt(MouseEvent.GetScreenSpacePosition());
		if (Row != INDEX_NONE && MouseEvent.GetEffectingButton() == EKeys::LeftMouseButton)
		{
			PickRow(Row, ESelectInfo::OnMouseClick);
		}
		else
		{
			Close();
		}
		return FReply::Handled();
	}

	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
	{
		if (!bIsOpen)
		{
			return SButton::OnMouseMove(MyGeometry, MouseEvent);
		}
		const int32 Row = FindRowAt(MouseEvent.GetScreenSpacePosition());
		HighlightedIndex = Row != INDEX_NONE ? Row : HighlightedIndex;
		return FReply::Handled();
	}

	void OnFocusLost(const FFocusEvent& InFocusEvent) override
	{
		SButton::OnFocusLost(InFocusEvent);
		Close();
	}

protected:
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override
	{
		const int32 MaxLayer = SButton::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
		if (bIsOpen)
		{
			const TSharedRef<SWidget> Menu = MenuBorder.ToSharedRef();
			OutDrawElements.QueueDeferredPainting([Menu, AllottedGeometry, InWidgetStyle](FSlateWindowElementList& Elements, int32 MenuLayer) {
				Menu->SlatePrepass(AllottedGeometry.GetAccumulatedLayoutScale());
				const FVector2D MenuSize(std::max(AllottedGeometry.GetLocalSize().X, Menu->GetDesiredSize().X), Menu->GetDesiredSize().Y);
				const FGeometry MenuGeometry = AllottedGeometry.MakeChild(FVector2D(0.0, AllottedGeometry.GetLocalSize().Y), MenuSize);
				return Menu->Paint(FPaintArgs(), MenuGeometry, Elements.GetClipRect(), Elements, MenuLayer, InWidgetStyle, true);
			});
		}
		return MaxLayer;
	}

private:
	int32 GetNumOptions() const { return OptionsSource ? OptionsSource->Num() : 0; }

	FReply OnComboClicked()
	{
		if (bIsOpen)
		{
			Close();
			return FReply::Handled();
		}
		Open();
		// The open list takes the mouse so that a click outside it closes it.
		return bIsOpen ? FReply::Handled().CaptureMouse(AsShared()) : FReply::Handled();
	}

	void Open()
	{
		if (bIsOpen || GetNumOptions() == 0 || !IsEnabled())
		{
			return;
		}
		bIsOpen = true;
		HighlightedIndex = 0;
		for (int32 Index = 0; SelectedItem.IsSet() && Index < GetNumOptions(); ++Index)
		{
			if ((*OptionsSource)[Index] == SelectedItem.GetValue())
			{
				HighlightedIndex = Index;
				break;
			}
		}
		BuildRows();
	}

	void Close()
	{
		if (!bIsOpen)
		{
			return;
		}
		bIsOpen = false;
		Rows.Empty();
		MenuRows->ClearChildren();
		FSlateApplication& Application = FSlateApplication::Get();
		if (Application.GetMouseCaptor().Get() == this)
		{
			Application.ReleaseAllPointerCapture();
		}
	}

	void BuildRows()
	{
		Rows.Empty();
		MenuRows->ClearChildren();
		for (int32 Index = 0; Index < GetNumOptions(); ++Index)
		{
			const TSharedRef<SWidget> RowContent =
				OnGenerateWidget.IsBound() ? OnGenerateWidget.Execute((*OptionsSource)[Index]) : SNullWidget::NullWidget;
			TSharedPtr<SBorder> Row;
			MenuRows->AddSlot().AutoHeight()[SAssignNew(Row, SBorder).Padding(ComboStyle->MenuRowPadding).BorderImage_Lambda([this, Index]() {
				return Index == HighlightedIndex ? &ComboStyle->RowHighlightImage : &NoRowImage;
			})[RowContent]];
			Rows.Add(Row.ToSharedRef());
		}
		HighlightedIndex = std::clamp(HighlightedIndex, 0, std::max(0, GetNumOptions() - 1));
	}

	// The row under a point of the list's last paint.
	int32 FindRowAt(const FVector2D& AbsolutePosition) const
	{
		for (int32 Index = 0; Index < Rows.Num(); ++Index)
		{
			if (Rows[Index]->GetCachedGeometry().IsUnderLocation(AbsolutePosition))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	void PickRow(int32 Index, ESelectInfo::Type SelectInfo)
	{
		const TOptional<OptionType> Picked =
			Index >= 0 && Index < GetNumOptions() ? TOptional<OptionType>((*OptionsSource)[Index]) : TOptional<OptionType>();
		Close();
		if (Picked.IsSet())
		{
			CommitSelection(Picked, SelectInfo);
		}
	}

	void CommitSelection(const TOptional<OptionType>& InItem, ESelectInfo::Type SelectInfo)
	{
		if (!InItem.IsSet())
		{
			SelectedItem.Reset();
			return;
		}
		if (SelectedItem.IsSet() && SelectedItem.GetValue() == InItem.GetValue())
		{
			return;
		}
		SelectedItem = InItem;
		OnSelectionChanged.ExecuteIfBound(InItem.GetValue(), SelectInfo);
	}

	const FComboBoxStyle* ComboStyle = nullptr;
	const TArray<OptionType>* OptionsSource = nullptr;
	TOptional<OptionType> SelectedItem;
	FOnGenerateWidget OnGenerateWidget;
	FOnSelectionChanged OnSelectionChanged;
	TSharedPtr<SBorder> MenuBorder;
	TSharedPtr<SVerticalBox> MenuRows;
	TArray<TSharedRef<SBorder>> Rows;
	FSlateNoResource NoRowImage;
	int32 HighlightedIndex = 0;
	bool bIsOpen = false;
};
