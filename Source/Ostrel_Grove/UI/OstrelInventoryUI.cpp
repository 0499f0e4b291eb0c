// The inventory screen's data and layout: the view of each slot, the tree built in code, the rows and the details
// pane. What the player does with it is in OstrelInventoryUIActions.cpp.

#include "Ostrel_Grove/UI/OstrelInventoryUI.h"

#include "Core/PlatformTime.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SImage.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/SProgressBar.h"
#include "Slate/Widgets/SScaleBox.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
const FLinearColor CaptionColor(0.66f, 0.70f, 0.65f, 1.0f);
const FLinearColor HeadingColor(0.94f, 0.91f, 0.79f, 1.0f);
const FLinearColor AccentColor(0.72f, 0.63f, 0.38f, 1.0f);
// Shared by the row tint, the slot number and the item name, so one change here recolors the whole
// selected row.
const FLinearColor SelectedColor(0.90f, 0.79f, 0.45f, 1.0f);
const FLinearColor RowColor(0.92f, 0.92f, 0.84f, 1.0f);
const FLinearColor IndexColor(0.55f, 0.59f, 0.50f, 1.0f);
const FLinearColor RowGlyphColor(0.65f, 0.69f, 0.58f, 1.0f);
const FLinearColor FilledNameColor(0.88f, 0.90f, 0.82f, 1.0f);
const FLinearColor EmptyNameColor(0.42f, 0.45f, 0.42f, 1.0f);
const FLinearColor RowActionColor(0.74f, 0.78f, 0.64f, 1.0f);
const FLinearColor MetaColor(0.70f, 0.74f, 0.68f, 1.0f);
const FLinearColor DescriptionColor(0.79f, 0.82f, 0.76f, 1.0f);
const FLinearColor StatusColor(0.85f, 0.77f, 0.53f, 1.0f);
const FLinearColor UnavailableColor(0.80f, 0.76f, 0.62f, 1.0f);

const TCHAR* const HelpText = TEXT("↑ ↓ / D-pad: select   ·   Enter / A / Cross: use   ·   Delete / X / Square: drop\n")
	TEXT("← → / D-pad: scroll description   ·   Online world stays live. Death loses everything you carry.");

// Typeface is the name of a face in the engine's default font, "Regular" or "Bold" in this screen.
FSlateFontInfo Font(const TCHAR* Typeface, float Size)
{
	return FCoreStyle::GetDefaultFontStyle(FName(Typeface), Size);
}

// A plain fill with no color of its own; each border that uses it gets its look from
// BorderBackgroundColor.
const FSlateBrush* WhiteBrush()
{
	return FCoreStyle::Get().GetBrush(FName(TEXT("WhiteBrush")));
}

// The small captions, the close and drop labels and the help text.
TSharedRef<STextBlock> MakeLabelText(const FString& Text, float Size)
{
	return SNew(STextBlock).Text(FText::FromString(Text)).AutoWrapText(true).Font(Font(TEXT("Regular"), Size)).ColorAndOpacity(CaptionColor);
}

// Starts as NoDrawType so that an image bound to the brush paints nothing until ShowIcon gives it
// a texture. Without this, a slot that has no icon would show a blank square behind its category
// letter.
TSharedRef<FSlateBrush> MakeIconBrush(double Size)
{
	TSharedRef<FSlateBrush> Brush = MakeShared<FSlateBrush>();
	Brush->ImageSize = FVector2D(Size, Size);
	Brush->DrawAs = ESlateBrushDrawType::NoDrawType;
	return Brush;
}

// The brush for an image to draw, kept alive by the image itself.
TAttribute<const FSlateBrush*> DrawBrush(const TSharedRef<FSlateBrush>& Brush)
{
	return TAttribute<const FSlateBrush*>::CreateLambda([Brush]() -> const FSlateBrush* { return &Brush.Get(); });
}

// Draws the texture as an image, or nothing without one.
void ShowIcon(FSlateBrush& Brush, UTexture2D* Icon)
{
	Brush.SetResourceObject(Icon);
	Brush.DrawAs = Icon ? ESlateBrushDrawType::Image : ESlateBrushDrawType::NoDrawType;
}

// The letter that stands in for a missing icon, taken from the label: Tool gives "T" and Key Item
// gives "K". It is not unique, as Consumable and Currency both give "C", so it must not be used to
// tell categories apart.
FString GetCategoryGlyph(EOstrelItemCategory Category)
{
	return UOstrelInventoryUI::GetCategoryLabel(Category).Left(1);
}

// The object in memory, else the one loaded from its path; null when neither is of the type.
template <typename T>
T* ResolveSoft(const TSoftObjectPtr<T>& Reference)
{
	// Asking for the loaded object first avoids a load request on every refresh. LoadSynchronous
	// blocks the calling thread until the asset is in memory, so the first display of an item can
	// cost time; an empty reference skips the load and gives null.
	if (T* Loaded = Reference.Get())
	{
		return Loaded;
	}
	return Reference.IsNull() ? nullptr : Reference.LoadSynchronous();
}

// A negative durability means that the item has none and gives an empty string. Otherwise the
// number is taken as a percentage already, not as a fraction: 74.6 becomes "  75%", with two
// leading spaces that separate it from the word before it.
FString FormatPercent(float Durability)
{
	return Durability >= 0.0f ? FString::Printf(TEXT("  %.0f%%"), Durability) : FString();
}
} // namespace

FString UOstrelInventoryUI::GetCategoryLabel(EOstrelItemCategory Category)
{
	switch (Category)
	{
	case EOstrelItemCategory::Consumable:
		return TEXT("Consumable");
	case EOstrelItemCategory::Tool:
		return TEXT("Tool");
	case EOstrelItemCategory::Material:
		return TEXT("Material");
	case EOstrelItemCategory::Currency:
		return TEXT("Currency");
	case EOstrelItemCategory::Key:
		return TEXT("Key Item");
	case EOstrelItemCategory::Document:
		return TEXT("Document");
	// Also catches a category value that has no case above, so the label, and the glyph cut from
	// it, is never empty.
	default:
		return TEXT("Misc");
	}
}

// ---- Binding ----

void UOstrelInventoryUI::SetupInventory(AOstrelPlayer* Player)
{
	// A null player leaves the present binding, selection and pending request as they are.
	if (!Player)
	{
		return;
	}
	// Must run before CachedInventory is replaced below: the handles belong to the old inventory,
	// and it is reached through that pointer. In the other order the old inventory would keep
	// calling this screen.
	UnbindInventory();
	ClearRequestState();
	SelectedItemId.Invalidate();
	SelectedSlotIndex = 0;
	OwningPlayer = Player;
	CachedInventory = Player->Inventory.Get();
	// This can run before the Slate tree exists. The row refresh then returns early, and
	// NativeConstruct repeats it once the widgets are there.
	if (CachedInventory.IsValid())
	{
		BindInventory();
		RefreshInventoryDisplay();
	}
}

// May be called repeatedly: SetupInventory and NativeConstruct both call it, and the
// IsBoundToObject checks keep a second call from registering a handler twice, which would run it
// twice for each change.
void UOstrelInventoryUI::BindInventory()
{
	UOstrelInventory* Inventory = CachedInventory.Get();
	if (!Inventory)
	{
		return;
	}
	if (!Inventory->OnInventoryChanged.IsBoundToObject(this))
	{
		InventoryChangedHandle = Inventory->OnInventoryChanged.AddUObject(this, &UOstrelInventoryUI::HandleInventoryChanged);
	}
	if (!Inventory->OnActionResult.IsBoundToObject(this))
	{
		ActionResultHandle = Inventory->OnActionResult.AddUObject(this, &UOstrelInventoryUI::HandleActionResult);
	}
}

// Leaves CachedInventory set, so a screen that is destructed and later constructed again can bind
// to the same inventory without another SetupInventory call. The handles are reset even when the
// inventory is already gone.
void UOstrelInventoryUI::UnbindInventory()
{
	if (UOstrelInventory* Inventory = CachedInventory.Get())
	{
		Inventory->OnInventoryChanged.Remove(InventoryChangedHandle);
		Inventory->OnActionResult.Remove(ActionResultHandle);
	}
	InventoryChangedHandle.Reset();
	ActionResultHandle.Reset();
}

// Returns the screen to having no request in flight. All the fields are cleared together because
// the buttons test bAwaitingServer; if it stayed true after a rebind or close, Use and Drop would
// remain disabled. A start time of -1 stands for no running wait.
void UOstrelInventoryUI::ClearRequestState()
{
	bAwaitingServer = false;
	bPendingIsDrop = false;
	PendingItemId.Invalidate();
	PendingRequestId.Invalidate();
	PendingSinceSeconds = -1.0;
	bSlowNoticeShown = false;
}

// ---- Slot data ----

int32 UOstrelInventoryUI::GetMaxSlots() const
{
	const UOstrelInventory* Inventory = CachedInventory.Get();
	return Inventory ? Inventory->MaxSlots : 0;
}

// Counts item entries, not units: a stack of five bandages uses one slot and adds 1.
int32 UOstrelInventoryUI::GetUsedSlots() const
{
	const UOstrelInventory* Inventory = CachedInventory.Get();
	return Inventory ? Inventory->Items.Num() : 0;
}

// Builds the view of one slot in two layers. The values cached in the item instance come first,
// then the item definition overrides them if it can be resolved. An empty slot, an index the
// inventory rejects or a missing inventory gives a default entry with only SlotIndex filled in.
FInventorySlotData UOstrelInventoryUI::GetSlotData(int32 SlotIndex) const
{
	FInventorySlotData Data;
	Data.SlotIndex = SlotIndex;
	const UOstrelInventory* Inventory = CachedInventory.Get();
	FOstrelItemInstance Item;
	if (!Inventory || !Inventory->GetItemAtSlot(SlotIndex, Item))
	{
		return Data;
	}
	Data.bHasItem = true;
	Data.StackCount = Item.StackCount;
	Data.Durability = Item.Durability;
	Data.ItemName = FText::FromString(Item.CachedDisplayName.IsEmpty() ? FString(TEXT("Unknown Item")) : Item.CachedDisplayName);
	Data.ItemDescription = FText::FromString(Item.CachedDescription);
	Data.Category = Item.CachedCategory;
	Data.bUsable = Item.bCachedUsable;

	const UOstrelItem* ItemDef = ResolveSoft(Item.ItemData);
	if (!ItemDef)
	{
		// Without a definition the cached name, description, category and usability still stand,
		// and no icon is set, so the row falls back to the category glyph.
		return Data;
	}
	Data.ItemName = ItemDef->DisplayName;
	Data.ItemDescription = ItemDef->Description;
	Data.Category = ItemDef->Category;
	Data.bUsable = ItemDef->bUsable;
	// The instance carries a durability number even when its kind does not wear. Replacing it with
	// -1 hides the percentage: an instance at 100 whose definition has no durability shows "Use"
	// rather than "Use  100%".
	if (!ItemDef->bHasDurability)
	{
		Data.Durability = -1.0f;
	}
	Data.Icon = ResolveSoft(ItemDef->Icon);
	return Data;
}

// Empty slots are included, so an entry's position in the array equals its slot index. Without an
// inventory the array is empty.
TArray<FInventorySlotData> UOstrelInventoryUI::GetAllSlotData() const
{
	TArray<FInventorySlotData> All;
	for (int32 SlotIndex = 0; SlotIndex < GetMaxSlots(); ++SlotIndex)
	{
		All.Add(GetSlotData(SlotIndex));
	}
	return All;
}

// Updates both presentations from the same data: the Blueprint event receives every slot, then the
// Slate rows are rebuilt. The Blueprint event is called even if the Slate tree has not been built.
void UOstrelInventoryUI::RefreshInventoryDisplay()
{
	if (!CachedInventory.IsValid())
	{
		return;
	}
	for (int32 SlotIndex = 0; SlotIndex < GetMaxSlots(); ++SlotIndex)
	{
		BP_UpdateSlotWidget(SlotIndex, GetSlotData(SlotIndex));
	}
	RefreshSlotRows();
}

// ---- Lifecycle ----

void UOstrelInventoryUI::NativeConstruct()
{
	Super::NativeConstruct();
	// The screen itself takes keyboard and gamepad focus. The buttons in the tree are all made
	// non-focusable to match, so a mouse click on one does not move focus away from the screen.
	SetIsFocusable(true);
	BindInventory();
	RefreshInventoryDisplay();
	// Comes after the refresh, so a Blueprint reacting to the opening finds the slots already
	// filled.
	BP_OnInventoryOpened();
}

void UOstrelInventoryUI::NativeDestruct()
{
	// Unbinding first ensures that no inventory event reaches the screen while the Blueprint close
	// event and the parent teardown run.
	UnbindInventory();
	ClearRequestState();
	BP_OnInventoryClosed();
	Super::NativeDestruct();
}

void UOstrelInventoryUI::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// Passes platform time instead of adding up InDeltaTime, so the wait for the server is
	// measured in real seconds, whatever the game's time dilation.
	UpdateConfirmationTimeout(FPlatformTime::Seconds());
}

// ---- The tree ----

FReply UOstrelInventoryUI::CloseFromScreen()
{
	if (AOstrelPlayer* Player = OwningPlayer.Get())
	{
		Player->CloseInventory();
	}
	// The click counts as handled even when the player is gone, so it does not travel on to
	// widgets behind the button.
	return FReply::Handled();
}

TSharedRef<SWidget> UOstrelInventoryUI::BuildHeader()
{
	return SNew(SHorizontalBox)
		+ SHorizontalBox::Slot().FillWidth(1.0f)
			  [SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[MakeLabelText(TEXT("SURVIVAL / CARRIED SUPPLIES"), 11.0f)]
				  + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 6.0f, 0.0f, 0.0f)[SAssignNew(TitleText, STextBlock)
																						  .Text(FText::FromString(TEXT("Inventory")))
																						  .Font(Font(TEXT("Bold"), 28.0f))
																						  .ColorAndOpacity(HeadingColor)]]
		+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Center)
			  [SNew(SButton)
					  .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
					  .ContentPadding(FMargin(20.0f, 10.0f, 20.0f, 10.0f))
					  .IsFocusable(false)
					  .OnClicked(FOnClicked::CreateLambda([this] { return CloseFromScreen(); }))[MakeLabelText(TEXT("Close  /  Esc · B"), 13.0f)]];
}

// Needs DetailIconBrush to exist already, because ToSharedRef asserts on a null pointer;
// RebuildWidget creates it before calling this. The bound lambdas read SelectedSlotData, which
// RefreshSelectionDetails fills, so the pane follows the selection without being rebuilt.
TSharedRef<SWidget> UOstrelInventoryUI::BuildDetailsPane()
{
	const TSharedRef<SWidget> IconBox =
		SNew(SBox).WidthOverride(64.0f).HeightOverride(64.0f)
			[SNew(SOverlay) + SOverlay::Slot()[SNew(SImage).Image(DrawBrush(DetailIconBrush.ToSharedRef()))]
				+ SOverlay::Slot().HAlign(HAlign_Center).VAlign(VAlign_Center)
					  [SNew(STextBlock)
							  .Font(Font(TEXT("Bold"), 32.0f))
							  .ColorAndOpacity(AccentColor)
							  .Text(TAttribute<FText>::CreateLambda([this] {
								  return FText::FromString(SelectedSlotData.bHasItem ? GetCategoryGlyph(SelectedSlotData.Category) : FString(TEXT("—")));
							  }))
							  .Visibility(TAttribute<EVisibility>::CreateLambda(
								  [this] { return SelectedSlotData.Icon ? EVisibility::Collapsed : EVisibility::Visible; }))]];

	const TSharedRef<SWidget> UseButton =
		SNew(SButton)
			.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(true))
			.ContentPadding(FMargin(14.0f, 12.0f, 14.0f, 12.0f))
			.IsFocusable(false)
			.IsEnabled(TAttribute<bool>::CreateLambda([this] { return !bAwaitingServer && SelectedSlotData.bUsable; }))
			.OnClicked(FOnClicked::CreateLambda([this] {
				// The index is read at the moment of the click, not when the button is built, so
				// the button acts on the current selection.
				UseItemAtSlot(SelectedSlotIndex);
				return FReply::Handled();
			}))[SNew(STextBlock).Font(Font(TEXT("Bold"), 15.0f)).ColorAndOpacity(HeadingColor).Text(TAttribute<FText>::CreateLambda([this] {
				if (bAwaitingServer)
				{
					return FText::FromString(TEXT("Waiting for server…"));
				}
				// "Inspection only" appears just for a held item that cannot be used; an empty
				// slot keeps the normal label.
				return FText::FromString(!SelectedSlotData.bHasItem || SelectedSlotData.bUsable ? TEXT("Use selected item") : TEXT("Inspection only"));
			}))];

	const TSharedRef<SWidget> DropButton =
		SNew(SButton)
			.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
			.ContentPadding(FMargin(14.0f, 10.0f, 14.0f, 10.0f))
			.IsFocusable(false)
			.IsEnabled(TAttribute<bool>::CreateLambda([this] {
				// Evaluated whenever Slate polls the attribute, so a change to bAllowDropping, or
				// the loss of the inventory, takes effect without a refresh.
				const UOstrelInventory* Inventory = CachedInventory.Get();
				return !bAwaitingServer && Inventory && Inventory->bAllowDropping && SelectedSlotData.bHasItem;
			}))
			.OnClicked(FOnClicked::CreateLambda([this] {
				DropItemAtSlot(SelectedSlotIndex);
				return FReply::Handled();
			}))[MakeLabelText(TEXT("Drop one  /  Delete · X"), 13.0f)];

	return SNew(SBorder)
		.BorderImage(WhiteBrush())
		.BorderBackgroundColor(FLinearColor(0.025f, 0.035f, 0.037f, 1.0f))
		.Padding(FMargin(20.0f))
			[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[MakeLabelText(TEXT("ITEM DETAILS"), 11.0f)]
				+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 14.0f, 0.0f, 14.0f)
					  [SNew(SHorizontalBox) + SHorizontalBox::Slot().AutoWidth().Padding(0.0f, 0.0f, 14.0f, 0.0f)[IconBox]
						  + SHorizontalBox::Slot().FillWidth(1.0f).VAlign(VAlign_Center)
								[SNew(SBox).MaxDesiredHeight(80.0f).Clipping(EWidgetClipping::ClipToBounds)
										[SAssignNew(SelectedNameText, STextBlock)
												.Font(Font(TEXT("Bold"), 22.0f))
												.ColorAndOpacity(HeadingColor)
												.AutoWrapText(true)
												.Text(TAttribute<FText>::CreateLambda([this] { return SelectedSlotData.ItemName; }))]]]
				+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 14.0f)
					  [SAssignNew(SelectedMetaText, STextBlock).Font(Font(TEXT("Regular"), 12.0f)).ColorAndOpacity(MetaColor).AutoWrapText(true)]
				+ SVerticalBox::Slot().FillHeight(1.0f).Padding(0.0f, 0.0f, 0.0f, 16.0f)
					  [SAssignNew(DescriptionScrollBox, SScrollBox)
						  + SScrollBox::Slot()[SAssignNew(DescriptionText, STextBlock)
												   .Font(Font(TEXT("Regular"), 15.0f))
												   .ColorAndOpacity(DescriptionColor)
												   .AutoWrapText(true)]]
				+ SVerticalBox::Slot().AutoHeight()[UseButton] + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 8.0f, 0.0f, 0.0f)[DropButton]];
}

TSharedRef<SWidget> UOstrelInventoryUI::RebuildWidget()
{
	// The tree is built anew here, so labels kept from an earlier one would point at discarded
	// widgets. The rows themselves are not made here; SlotListBox stays empty until
	// RefreshSlotRows runs.
	RowIndexLabels.Reset();
	DetailIconBrush = MakeIconBrush(80.0);

	const TSharedRef<SWidget> CapacityBar =
		SNew(SBox).HeightOverride(3.0f)[SNew(SProgressBar)
											.Style(&OstrelMenuStyle::GetCardBrushes())
											.FillColorAndOpacity(AccentColor)
											.BorderPadding(FVector2D(0.0, 0.0))
											.Percent(TAttribute<TOptional<float>>::CreateLambda([this] {
												// Zero slots would divide by zero, so the bar reads
												// empty then. The cast forces a fractional result: 6
												// of 24 slots gives 0.25, where integer division
												// would give 0.
												const int32 MaxSlots = GetMaxSlots();
												return TOptional<float>(MaxSlots > 0 ? static_cast<float>(GetUsedSlots()) / MaxSlots : 0.0f);
											}))];

	const TSharedRef<SWidget> Body =
		SNew(SHorizontalBox)
		+ SHorizontalBox::Slot().FillWidth(0.6f).Padding(0.0f, 0.0f, 20.0f, 0.0f)
			  [SNew(SVerticalBox)
				  + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 8.0f)
						[MakeLabelText(TEXT("YOUR BAG   /   Select to inspect. Use is a separate action."), 12.0f)]
				  + SVerticalBox::Slot().FillHeight(1.0f)[SAssignNew(SlotScrollBox, SScrollBox) + SScrollBox::Slot()[SAssignNew(SlotListBox, SVerticalBox)]]]
		+ SHorizontalBox::Slot().FillWidth(0.4f)[BuildDetailsPane()];

	// The panel is laid out at a fixed 1080 by 660 and only ever shrinks. With 960 by 600 units
	// available, the 24-unit padding leaves 912 by 552; the scale is the smaller of 912/1080 and
	// 552/660, about 0.84. On larger screens it stays at 1.
	return SNew(SBorder)
		.BorderImage(WhiteBrush())
		.BorderBackgroundColor(FLinearColor(0.003f, 0.006f, 0.007f, 0.72f))
		.Padding(FMargin(24.0f))
			[SNew(SScaleBox)
					.Stretch(EStretch::ScaleToFit)
					.StretchDirection(EStretchDirection::DownOnly)
						[SNew(SBox).WidthOverride(1080.0f).HeightOverride(660.0f)
								[SNew(SBorder)
										.BorderImage(WhiteBrush())
										.BorderBackgroundColor(FLinearColor(0.012f, 0.019f, 0.021f, 0.98f))
										.Padding(FMargin(26.0f))
											[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[BuildHeader()]
												+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 12.0f, 0.0f, 18.0f)[CapacityBar]
												+ SVerticalBox::Slot().FillHeight(1.0f)[Body]
												+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 16.0f, 0.0f, 0.0f)
													  [SAssignNew(StatusText, STextBlock)
															  .Font(Font(TEXT("Regular"), 13.0f))
															  .ColorAndOpacity(StatusColor)
															  .AutoWrapText(true)]
												+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 12.0f, 0.0f, 0.0f)[MakeLabelText(HelpText, 11.0f)]]]]];
}

// ---- Rows ----

void UOstrelInventoryUI::RefreshSlotRows()
{
	// Both widgets come from RebuildWidget, so before the first build there is nothing to fill.
	if (!SlotListBox || !TitleText)
	{
		return;
	}
	TitleText->SetText(FText::FromString(FString::Printf(TEXT("Inventory  %d / %d"), GetUsedSlots(), GetMaxSlots())));
	// Rows are rebuilt from scratch rather than patched. The lists below run parallel to the
	// slots, so they must be emptied with the children, or their indexes would no longer match the
	// rows.
	SlotListBox->ClearChildren();
	RowIndexLabels.Reset();
	RowWidgets.Reset();
	RowActionButtons.Reset();
	RowIconBrushes.Reset();
	NativeIconTextures.Reset();

	const int32 MaxSlots = GetMaxSlots();
	if (MaxSlots <= 0)
	{
		SlotListBox->AddSlot().AutoHeight().Padding(0.0f, 4.0f, 0.0f, 4.0f)
			[SNew(STextBlock).Text(FText::FromString(TEXT("Inventory unavailable"))).ColorAndOpacity(UnavailableColor)];
		return;
	}
	// A selection that no longer fits goes back to the first slot, not the last: with slot index
	// 20 selected and the capacity cut to 16, index 0 becomes selected.
	if (SelectedSlotIndex < 0 || SelectedSlotIndex >= MaxSlots)
	{
		SelectedSlotIndex = 0;
	}
	for (int32 SlotIndex = 0; SlotIndex < MaxSlots; ++SlotIndex)
	{
		AddSlotRow(SlotIndex);
	}
	// Runs after the index has been corrected, so the details pane shows a slot that exists.
	RefreshSelectionDetails();
}

// Must be called in rising order from 0 on an emptied list, because the new row is looked up by
// SlotIndex at the end. The item's name, count and action label are fixed when the row is built,
// while the selection colors and the button's enabled state are evaluated live.
void UOstrelInventoryUI::AddSlotRow(int32 SlotIndex)
{
	const FInventorySlotData Data = GetSlotData(SlotIndex);
	const TSharedRef<FSlateBrush> Brush = MakeIconBrush(32.0);
	if (Data.Icon)
	{
		ShowIcon(*Brush, Data.Icon);
		// A brush held through a shared pointer is not visited by the garbage collector and so
		// does not protect its texture; the texture is also recorded here.
		NativeIconTextures.Add(Data.Icon);
	}
	RowIconBrushes.Add(Brush);

	TSharedPtr<STextBlock> IndexLabel;
	TSharedPtr<SButton> ActionButton;
	// A usable item at 75 durability reads "Use  75%", and an unusable one without durability
	// reads "Inspect". An empty slot gets a label too, but its button is collapsed.
	const FString ActionLabel = FString::Printf(TEXT("%s%s"), Data.bUsable ? TEXT("Use") : TEXT("Inspect"), *FormatPercent(Data.Durability));
	const TSharedRef<SWidget> Row =
		SNew(SButton)
			.ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
			.IsFocusable(false)
			.ButtonColorAndOpacity(TAttribute<FSlateColor>::CreateLambda(
				[this, SlotIndex] { return FSlateColor(IsSelected(SlotIndex) ? SelectedColor : RowColor); }))
			.OnClicked(FOnClicked::CreateLambda([this, SlotIndex] {
				SelectSlot(SlotIndex);
				return FReply::Handled();
			}))
				[SNew(SHorizontalBox)
					+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Center).Padding(5.0f, 0.0f, 8.0f, 0.0f)
						  [SNew(SBox).WidthOverride(40.0f)
								  [SAssignNew(IndexLabel, STextBlock)
										  .Text(TAttribute<FText>::CreateLambda([this, SlotIndex] {
											  // Slot numbers are shown from 1 while the code
											  // counts from 0: index 4 reads "5", or "> 5" when
											  // selected.
											  return FText::FromString(FString::Printf(TEXT("%s%d"), IsSelected(SlotIndex) ? TEXT("> ") : TEXT(""), SlotIndex + 1));
										  }))
										  .ColorAndOpacity(TAttribute<FSlateColor>::CreateLambda(
											  [this, SlotIndex] { return FSlateColor(IsSelected(SlotIndex) ? SelectedColor : IndexColor); }))]]
					+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Center).Padding(0.0f, 4.0f, 12.0f, 4.0f)
						  [SNew(SBox).WidthOverride(32.0f).HeightOverride(32.0f)
								  [SNew(SOverlay) + SOverlay::Slot()[SNew(SImage).Image(DrawBrush(Brush))]
									  + SOverlay::Slot().HAlign(HAlign_Center).VAlign(VAlign_Center)
											[SNew(STextBlock)
													.Font(Font(TEXT("Bold"), 16.0f))
													.ColorAndOpacity(RowGlyphColor)
													.Text(FText::FromString(GetCategoryGlyph(Data.Category)))
													.Visibility(Data.bHasItem && !Data.Icon ? EVisibility::Visible : EVisibility::Collapsed)]]]
					+ SHorizontalBox::Slot().FillWidth(1.0f).VAlign(VAlign_Center)
						  [SNew(STextBlock)
								  .Font(Font(TEXT("Regular"), 15.0f))
								  .AutoWrapText(true)
								  .Text(Data.bHasItem ? Data.ItemName : FText::FromString(TEXT("Empty")))
								  .ColorAndOpacity(TAttribute<FSlateColor>::CreateLambda([this, SlotIndex, bHasItem = Data.bHasItem] {
									  return FSlateColor(IsSelected(SlotIndex) ? SelectedColor : bHasItem ? FilledNameColor : EmptyNameColor);
								  }))]
					+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Center).Padding(10.0f, 0.0f, 10.0f, 0.0f)
						  [SNew(STextBlock).Text(FText::FromString(Data.bHasItem ? FString::Printf(TEXT("x%d"), Data.StackCount) : FString()))]
					+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Center).Padding(5.0f, 0.0f, 5.0f, 0.0f)
						  [SAssignNew(ActionButton, SButton)
								  .ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
								  .ContentPadding(FMargin(8.0f, 4.0f, 8.0f, 4.0f))
								  .IsFocusable(false)
								  .Visibility(Data.bHasItem ? EVisibility::Visible : EVisibility::Collapsed)
								  .IsEnabled(TAttribute<bool>::CreateLambda([this, SlotIndex] { return !bAwaitingServer && GetSlotData(SlotIndex).bHasItem; }))
								  .OnClicked(FOnClicked::CreateLambda([this, SlotIndex] {
									  // The inner button consumes the click, so the row's own
									  // handler does not run and the selection has to be made here
									  // as well. The slot is then read again rather than trusting
									  // the data from when the row was built; an item that is not
									  // usable is only selected.
									  SelectSlot(SlotIndex);
									  if (GetSlotData(SlotIndex).bUsable)
									  {
										  UseItemAtSlot(SlotIndex);
									  }
									  return FReply::Handled();
								  }))[SNew(STextBlock)
											  .Font(Font(TEXT("Regular"), 12.0f))
											  .ColorAndOpacity(RowActionColor)
											  .Text(FText::FromString(ActionLabel))]]];

	RowIndexLabels.Add(IndexLabel);
	RowActionButtons.Add(ActionButton);
	SlotListBox->AddSlot().AutoHeight().Padding(0.0f, 3.0f, 0.0f, 3.0f)[Row];
	// Keeps the widget that sits in the list for this slot, so RowWidgets, like the other row
	// lists, can be indexed by slot.
	RowWidgets.Add(SlotListBox->GetChildren()->GetChildAt(SlotIndex));
}

// ---- Details ----

void UOstrelInventoryUI::RefreshSelectionDetails()
{
	const UOstrelInventory* Inventory = CachedInventory.Get();
	FOstrelItemInstance Shown;
	FGuid ShownId;
	if (Inventory && Inventory->GetItemAtSlot(SelectedSlotIndex, Shown))
	{
		ShownId = Shown.UniqueId;
	}
	// Scrolls back to the top only when a different item is shown. A refresh that merely changes
	// the stack count keeps the same UniqueId, so the player's place in a long description is not
	// lost. An empty slot counts as the default, invalid id.
	if (ShownId != DetailsItemId && DescriptionScrollBox)
	{
		DescriptionScrollBox->ScrollToStart();
	}
	DetailsItemId = ShownId;
	// Stored in the member, not just a local, because the button states and the glyph in the
	// details pane are bound to it.
	SelectedSlotData = GetSlotData(SelectedSlotIndex);
	const FInventorySlotData& Data = SelectedSlotData;

	if (SelectedNameText)
	{
		SelectedNameText->SetText(Data.bHasItem ? Data.ItemName : FText::FromString(TEXT("Nothing selected")));
	}
	if (SelectedMetaText)
	{
		const FString Condition = Data.Durability >= 0.0f ? FString::Printf(TEXT("  /  %.0f%% condition"), Data.Durability) : FString();
		// A tool at 80 durability reads "Tool  /  x1  /  80% condition"; without durability the
		// last part is missing.
		SelectedMetaText->SetText(FText::FromString(Data.bHasItem
				? FString::Printf(TEXT("%s  /  x%d%s"), *GetCategoryLabel(Data.Category), Data.StackCount, *Condition)
				: FString(TEXT("Find supplies and walk close to collect them."))));
	}
	if (DetailIconBrush)
	{
		// Changes the existing brush in place. The image is bound to this very object, so
		// replacing the pointer would leave it drawing the old brush.
		ShowIcon(*DetailIconBrush, Data.Icon);
	}
	if (DescriptionText)
	{
		FString Description;
		if (Data.bHasItem)
		{
			Description = Data.ItemDescription.IsEmpty() ? FString(TEXT("No description available.")) : Data.ItemDescription.ToString();
		}
		else
		{
			// Tells an empty slot in a bag that holds something from a wholly empty bag, where
			// there is no other item to select.
			Description = GetUsedSlots() > 0 ? TEXT("Empty slot. Select a carried item to inspect it.")
											 : TEXT("Your inventory is empty. Explore for supplies and walk close to an item to collect it.");
		}
		DescriptionText->SetText(FText::FromString(Description));
	}
}
