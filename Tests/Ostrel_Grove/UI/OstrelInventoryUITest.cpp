// The inventory screen on a player's own pawn: the rows and the details it shows of filled and empty slots, the
// selection, keyboard, mouse and controller input, closing back to the game, and the one-request-at-a-time guard of
// use and drop with the server's replies, here and over the network.

#include "Core/PlatformTime.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/Texture2D.h"
#include "Render/ViewportRenderer.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Items/OstrelInventoryTestFixture.h"
#include "Ostrel_Grove/UI/OstrelInventoryUI.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SProgressBar.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/STextBlock.h"
#include "Support/ScreenshotCapture.h"

#include <filesystem>
#include <functional>

namespace
{
// The texts a player can see under a widget, in tree order; collapsed and hidden parts and empty texts are left out.
void CollectVisibleTexts(const TSharedRef<SWidget>& Widget, TArray<FString>& OutTexts)
{
	// Returning here cuts off the whole subtree, so a text that is itself visible is still left
	// out when a parent above it is hidden.
	if (!Widget->GetVisibility().IsVisible())
	{
		return;
	}
	// The static cast below does not check the type, so the type name has to be compared first.
	if (Widget->GetType() == FName(TEXT("STextBlock")))
	{
		const FString Text = StaticCastSharedRef<STextBlock>(Widget)->GetText().ToString();
		// A skipped empty text shortens the list instead of leaving a gap: the row with an empty
		// name gives four entries, "> 6", "M", "x1" and "Inspect", where a named row gives five.
		if (!Text.IsEmpty())
		{
			OutTexts.Add(Text);
		}
	}
	FChildren* Children = Widget->GetChildren();
	for (int32 Index = 0; Children && Index < Children->Num(); ++Index)
	{
		CollectVisibleTexts(Children->GetChildAt(Index), OutTexts);
	}
}

TArray<FString> VisibleTexts(const TSharedPtr<SWidget>& Widget)
{
	TArray<FString> Texts;
	// A null widget gives an empty list, so a lookup's result can be passed in unchecked.
	if (Widget)
	{
		CollectVisibleTexts(Widget.ToSharedRef(), Texts);
	}
	return Texts;
}

// The first widget under Root, depth first, for which Matches answers true.
TSharedPtr<SWidget> FindWidget(const TSharedRef<SWidget>& Root, const std::function<bool(const TSharedRef<SWidget>&)>& Matches)
{
	// Root is tested before its children, so when matching widgets are nested the outermost one is
	// returned.
	if (Matches(Root))
	{
		return Root;
	}
	FChildren* Children = Root->GetChildren();
	for (int32 Index = 0; Children && Index < Children->Num(); ++Index)
	{
		if (TSharedPtr<SWidget> Found = FindWidget(Children->GetChildAt(Index), Matches))
		{
			return Found;
		}
	}
	return nullptr;
}

// The button whose visible texts include Label.
TSharedPtr<SButton> FindButton(const TSharedRef<SWidget>& Root, const FString& Label)
{
	// Label must equal one whole text of the button, not a part of it, so callers pass the full
	// caption with its double spaces. A hidden button is not found, because its texts are not
	// collected. Capturing Label by reference is sound here, since FindWidget calls the lambda
	// only before it returns.
	return StaticCastSharedPtr<SButton>(FindWidget(Root, [&Label](const TSharedRef<SWidget>& Widget)
		{ return Widget->GetType() == FName(TEXT("SButton")) && VisibleTexts(Widget).Contains(Label); }));
}

class OstrelInventoryUITest : public FOstrelInventoryTest
{
protected:
	void SetUp() override
	{
		FOstrelInventoryTest::SetUp();
		Water = MakeItem(TEXT("Almond Water"), 10, EOstrelItemEffect::RestoreSanity);
		Water->Category = EOstrelItemCategory::Consumable;
		Water->Description = FText::FromString(TEXT("Sweet and cold."));
		Key = MakeItem(TEXT("Brass Key"), 1);
		Key->Category = EOstrelItemCategory::Key;
		Torch = MakeWornItem(TEXT("Torch"), 100.0f, 1.0f);
		Torch->Category = EOstrelItemCategory::Tool;
		for (UOstrelItem* Item : {Water, Key, Torch})
		{
			// The fixture holds the items as plain pointers that the garbage collector does not
			// see, so they are rooted to survive a collection during a test.
			Item->AddToRoot();
		}
	}

	void TearDown() override
	{
		// The Slate application is one object shared by the whole process, so focus left on this
		// test's screen would carry over into the next test.
		FSlateApplication::Get().ClearKeyboardFocus();
		for (UOstrelItem* Item : {Water, Key, Torch})
		{
			Item->RemoveFromRoot();
		}
		FOstrelInventoryTest::TearDown();
	}

	// Opens the screen as the Tab key does and lays it out once.
	UOstrelInventoryUI* Open()
	{
		// This is a toggle, so tests call Open only while the screen is closed. The screen is then
		// read back from the pawn and may be null, which is why callers assert on the result.
		Pawn->ToggleInventory();
		Screen = Pawn->InventoryWidget;
		if (Screen)
		{
			// Painting fills in the cached geometry that Click and the layout tests read.
			Paint();
		}
		return Screen;
	}

	const FSlateWindowElementList& Paint()
	{
		// A fresh list drops the elements of the previous paint. The returned reference is to this
		// member, so the next Paint changes what an earlier caller still holds.
		Elements = FSlateWindowElementList();
		Viewport->PaintViewportWidgets(Elements);
		return Elements;
	}

	static bool Press(const FKey& Pressed, bool bRepeat = false)
	{
		// The key goes through the Slate application rather than straight to the screen, so it
		// depends on keyboard focus. The result tells whether a widget handled it.
		return FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Pressed, FModifierKeysState(), 0, bRepeat));
	}

	// A left click in the middle of the widget as it was last painted.
	void Click(const TSharedPtr<SWidget>& Widget)
	{
		// A failed ASSERT leaves only this helper, not the test that called it, and it compiles
		// only because Click returns void.
		ASSERT_TRUE(Widget);
		// Painting again first makes the position match the present layout, including rows that
		// moved or scrolled since the last paint.
		Paint();
		const FGeometry& Geometry = Widget->GetCachedGeometry();
		// A widget at (100, 40) with a size of (200, 30) is clicked at (200, 55).
		const FVector2D Centre = Geometry.GetAbsolutePosition() + Geometry.GetAbsoluteSize() * 0.5;
		// Both events are needed, because a Slate button by default reports its click on release
		// after a press.
		FSlateApplication::Get().ProcessMouseButtonDownEvent(FPointerEvent(Centre, EKeys::LeftMouseButton));
		FSlateApplication::Get().ProcessMouseButtonUpEvent(FPointerEvent(Centre, EKeys::LeftMouseButton));
	}

	// Usable only after Open has returned a screen whose widget exists, since ToSharedRef does not
	// accept a null pointer.
	TSharedRef<SWidget> ScreenRoot() const { return Screen->GetCachedWidget().ToSharedRef(); }
	std::string Status() const { return Screen->StatusText ? Screen->StatusText->GetText().ToString().ToUtf8() : std::string(); }
	int32 CountAt(int32 SlotIndex) const
	{
		FOstrelItemInstance Item;
		// An empty or missing slot counts as 0, so a used-up stack and a slot that was never
		// filled look the same to the caller.
		return Inventory()->GetItemAtSlot(SlotIndex, Item) ? Item.StackCount : 0;
	}

	UOstrelItem* Water = nullptr;
	UOstrelItem* Key = nullptr;
	UOstrelItem* Torch = nullptr;
	UOstrelInventoryUI* Screen = nullptr;
	FSlateWindowElementList Elements;
};

TEST_F(OstrelInventoryUITest, EveryRowShowsItsSlotAndTheDetailsShowTheSelection)
{
	// Seven slots for the six stacks added below leave the last row empty, so one pass covers
	// filled and empty rows.
	Inventory()->MaxSlots = 7;
	ASSERT_EQ(Inventory()->AddItem(Water, 3, -1.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory()->AddItem(Key, 1, -1.0f), EInventoryResult::Success);
	// The two torches differ only in condition. The one added with 37.0 reads 37%, and the one
	// with 0.0 must still show 0% rather than lose its condition text.
	ASSERT_EQ(Inventory()->AddItem(Torch, 1, 37.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory()->AddItem(Torch, 1, 0.0f), EInventoryResult::Success);
	// A stack whose definition is gone shows what it carries; a definition with an empty name wins over the stack.
	FOstrelItemInstance Orphan;
	Orphan.StackCount = 2;
	Orphan.CachedCategory = EOstrelItemCategory::Material;
	// The stack is put into the array directly because AddItem takes a definition and this stack
	// has none.
	Inventory()->Items.Add(Orphan);
	UOstrelItem* Nameless = MakeItem(TEXT("nameless"), 5);
	Nameless->DisplayName = FText();
	FOstrelItemInstance Unnamed = Nameless->CreateInstance(1);
	// The carried name is made to differ from the definition's empty one, so the row reveals which
	// of the two the screen reads.
	Unnamed.CachedDisplayName = TEXT("Stale name");
	Inventory()->Items.Add(Unnamed);
	ASSERT_NE(Open(), nullptr);

	ASSERT_EQ(Screen->RowWidgets.Num(), 7);
	// The title counts filled slots, not items: the stacks hold 3 + 1 + 1 + 1 + 2 + 1 = 9 items
	// but fill 6 of the 7 slots.
	EXPECT_EQ(Screen->TitleText->GetText().ToString(), FString(TEXT("Inventory  6 / 7")));
	const TSharedPtr<SWidget> Bar = FindWidget(ScreenRoot(), [](const TSharedRef<SWidget>& W) { return W->GetType() == FName(TEXT("SProgressBar")); });
	ASSERT_TRUE(Bar);
	// The bar shows the same ratio as the title, 6 / 7 or about 0.857.
	EXPECT_NEAR(StaticCastSharedPtr<SProgressBar>(Bar)->GetPercent().Get(0.0f), 6.0f / 7.0f, 1e-5);

	struct FRowCase
	{
		TArray<FString> Row;
		FString Name;
		FString Meta;
		FString Description;
	};
	// Entry N describes slot N, read while that slot is selected, which is why every row text
	// begins with the "> " marker. Rows of usable items offer Use and the other filled ones
	// Inspect.
	const FRowCase Cases[] = {
		{{TEXT("> 1"), TEXT("C"), TEXT("Almond Water"), TEXT("x3"), TEXT("Use")}, TEXT("Almond Water"), TEXT("Consumable  /  x3"), TEXT("Sweet and cold.")},
		{{TEXT("> 2"), TEXT("K"), TEXT("Brass Key"), TEXT("x1"), TEXT("Inspect")}, TEXT("Brass Key"), TEXT("Key Item  /  x1"), TEXT("No description available.")},
		{{TEXT("> 3"), TEXT("T"), TEXT("Torch"), TEXT("x1"), TEXT("Use  37%")}, TEXT("Torch"), TEXT("Tool  /  x1  /  37% condition"), TEXT("No description available.")},
		{{TEXT("> 4"), TEXT("T"), TEXT("Torch"), TEXT("x1"), TEXT("Use  0%")}, TEXT("Torch"), TEXT("Tool  /  x1  /  0% condition"), TEXT("No description available.")},
		{{TEXT("> 5"), TEXT("M"), TEXT("Unknown Item"), TEXT("x2"), TEXT("Inspect")}, TEXT("Unknown Item"), TEXT("Material  /  x2"), TEXT("No description available.")},
		{{TEXT("> 6"), TEXT("M"), TEXT("x1"), TEXT("Inspect")}, TEXT(""), TEXT("Misc  /  x1"), TEXT("No description available.")},
		{{TEXT("> 7"), TEXT("Empty")}, TEXT("Nothing selected"), TEXT("Find supplies and walk close to collect them."),
			TEXT("Empty slot. Select a carried item to inspect it.")},
	};
	for (int32 SlotIndex = 0; SlotIndex < 7; ++SlotIndex)
	{
		SCOPED_TRACE(SlotIndex);
		const FRowCase& Case = Cases[SlotIndex];
		// Selecting comes before the checks, because the marker and the details pane both follow
		// the selection.
		Screen->SelectSlot(SlotIndex);
		EXPECT_EQ(VisibleTexts(Screen->RowWidgets[SlotIndex]), Case.Row);
		EXPECT_EQ(Screen->SelectedNameText->GetText().ToString(), Case.Name);
		EXPECT_EQ(Screen->SelectedMetaText->GetText().ToString(), Case.Meta);
		EXPECT_EQ(Screen->DescriptionText->GetText().ToString(), Case.Description);
		// The action button exists for every slot, so it can be indexed even for the empty seventh
		// one, where it is only hidden.
		EXPECT_EQ(Screen->RowActionButtons[SlotIndex]->GetVisibility().IsVisible(), SlotIndex < 6);
	}
	// The marker left the other rows; the glyph behind the empty slot's details is a dash.
	EXPECT_EQ(VisibleTexts(Screen->RowWidgets[0])[0], FString(TEXT("1")));
	// The loop ended on the empty slot, so this paint draws that slot's details. The dash is
	// looked for among the drawn elements, which have to be renewed after the last selection.
	Paint();
	EXPECT_FALSE(Elements.FindTexts(TEXT("—")).IsEmpty());
}

// The item's icon (the content's PNG) is drawn in its own row of a headless picture of the screen; a row without an
// icon shows none of its colours.
TEST_F(OstrelInventoryUITest, AnItemsIconIsDrawnInsideItsRow)
{
	constexpr int32 Width = 960;
	constexpr int32 Height = 540;
	std::unique_ptr<FViewportRenderer> Renderer = FViewportRenderer::CreateHeadless(FIntPoint(Width, Height));
	ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
	// The soft pointer below stores only a path, so the content directory has to be set before the
	// screen loads the icon. The override is static and is cleared again at the end of the test.
	FAssetLoader::SetContentDirOverride(FString((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string().c_str()));
	Water->Icon = TSoftObjectPtr<UTexture2D>(FSoftObjectPath(TEXT("/Game/Ostrel/Items/T_AlmondWater.T_AlmondWater")));
	ASSERT_EQ(Inventory()->AddItem(Water, 1, -1.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory()->AddItem(Key, 1, -1.0f), EInventoryResult::Success);
	// The viewport gets the same size as the picture, so widget positions can be used directly as
	// pixel coordinates.
	Viewport->SetViewportSize(FVector2D(Width, Height));
	ASSERT_NE(Open(), nullptr);
	ASSERT_GE(Screen->RowWidgets.Num(), 2);

	FSceneView View;
	View.Size = FIntPoint(Width, Height);
	View.Location = FVector(0.0, 0.0, 170.0);
	// Paint runs as part of this call, so the row geometry read afterwards belongs to the very
	// frame that was captured.
	const TArray<FColor> Pixels = CaptureFrame(*Renderer, World, View, &Paint());
	ASSERT_EQ(Pixels.Num(), Width * Height);
	// The icon's almond label and its blue glass, as painted.
	const auto IsIconColour = [](const FColor& Pixel) {
		// Each channel may differ by up to 19 from the painted colour, so a red of 195 to 233
		// matches 214. This leaves room for filtering and blending when the icon is scaled.
		return (FMath::Abs(Pixel.R - 214) < 20 && FMath::Abs(Pixel.G - 180) < 20 && FMath::Abs(Pixel.B - 128) < 20)
			|| (FMath::Abs(Pixel.R - 150) < 20 && FMath::Abs(Pixel.G - 196) < 20 && FMath::Abs(Pixel.B - 226) < 20);
	};
	const auto CountIconPixels = [&](const TSharedPtr<SWidget>& Row) {
		const FGeometry& Geometry = Row->GetCachedGeometry();
		const FVector2D Min = Geometry.GetAbsolutePosition();
		const FVector2D Max = Min + Geometry.GetAbsoluteSize();
		int32 Count = 0;
		for (int32 Y = FMath::Max(0, static_cast<int32>(Min.Y)); Y < FMath::Min(Height, static_cast<int32>(Max.Y)); ++Y)
		{
			for (int32 X = FMath::Max(0, static_cast<int32>(Min.X)); X < FMath::Min(Width, static_cast<int32>(Max.X)); ++X)
			{
				Count += IsIconColour(Pixels[Y * Width + X]) ? 1 : 0;
			}
		}
		return Count;
	};
	// A minimum is enough here, as the exact number of matching pixels depends on scaling. The row
	// without an icon must have none at all, which also shows that the two colours do not occur in
	// the row's normal drawing.
	EXPECT_GT(CountIconPixels(Screen->RowWidgets[0]), 100) << "the almond water's row shows its icon";
	EXPECT_EQ(CountIconPixels(Screen->RowWidgets[1]), 0) << "the key has no icon";
	FAssetLoader::SetContentDirOverride(FString());
}

// Every row, with its count and its action, stays inside the list's column, clear of the details pane beside it,
// whatever the name's length.
TEST_F(OstrelInventoryUITest, RowsStayInTheirColumnClearOfTheDetails)
{
	UOstrelItem* Long = MakeWornItem(TEXT("Emergency Fluorescent Maintenance Lantern With A Very Long Name"), 100.0f, 1.0f);
	// This item belongs to the test alone, so SetUp did not root it and the test must release it
	// itself at the end.
	Long->AddToRoot();
	ASSERT_EQ(Inventory()->AddItem(Long, 1, 37.0f), EInventoryResult::Success);
	ASSERT_EQ(Inventory()->AddItem(Water, 3, -1.0f), EInventoryResult::Success);
	ASSERT_NE(Open(), nullptr);
	const FSlateWindowElementList& Painted = Paint();
	const TArray<const FSlateDrawElement*> Details = Painted.FindTexts(TEXT("ITEM DETAILS"));
	// The heading must be drawn exactly once, since its left edge serves below as the border
	// between the list and the details.
	ASSERT_EQ(Details.Num(), 1);
	const double DetailsLeft = Details[0]->Position.X;
	const FGeometry& List = Screen->SlotScrollBox->GetCachedGeometry();
	const double ListRight = List.GetAbsolutePosition().X + List.GetAbsoluteSize().X;
	EXPECT_LT(ListRight, DetailsLeft);
	for (int32 SlotIndex = 0; SlotIndex < 2; ++SlotIndex)
	{
		// The button is measured as well as the row, because a child can reach past the edge of
		// its parent. The cast gives both entries of the list the same pointer type.
		for (const TSharedPtr<SWidget>& Part : {Screen->RowWidgets[SlotIndex], StaticCastSharedPtr<SWidget>(Screen->RowActionButtons[SlotIndex])})
		{
			const FGeometry& Geometry = Part->GetCachedGeometry();
			// Half a pixel of tolerance absorbs rounding in the layout.
			EXPECT_LE(Geometry.GetAbsolutePosition().X + Geometry.GetAbsoluteSize().X, ListRight + 0.5) << "slot " << SlotIndex;
		}
	}
	for (const FSlateDrawElement& Element : Painted.GetElements())
	{
		// The prefixes pick out action texts such as "Use  37%" and counts such as "x3". The
		// position test leaves out texts that begin at or to the right of the details heading.
		if (Element.Type == ESlateDrawElementType::Text && (Element.Text.StartsWith(TEXT("Use")) || Element.Text.StartsWith(TEXT("x"))) &&
			Element.Position.X < DetailsLeft)
		{
			EXPECT_LE(Element.Position.X + Element.Size.X, ListRight + 0.5) << Element.Text.ToUtf8();
		}
	}
	Long->RemoveFromRoot();
}

TEST_F(OstrelInventoryUITest, AnEmptyOrUnavailableInventorySaysSo)
{
	ASSERT_NE(Open(), nullptr);
	EXPECT_EQ(Screen->DescriptionText->GetText().ToString(),
		FString(TEXT("Your inventory is empty. Explore for supplies and walk close to an item to collect it.")));
	// Empty slots get rows too, so an empty inventory still shows one row for each of its 20
	// slots.
	EXPECT_EQ(Screen->RowWidgets.Num(), 20);

	Inventory()->MaxSlots = 0;
	// MaxSlots is assigned directly, so the test asks for the redraw itself.
	Screen->RefreshInventoryDisplay();
	EXPECT_EQ(Screen->TitleText->GetText().ToString(), FString(TEXT("Inventory  0 / 0")));
	EXPECT_TRUE(Screen->RowWidgets.IsEmpty());
	EXPECT_EQ(VisibleTexts(StaticCastSharedPtr<SWidget>(Screen->SlotListBox)), (TArray<FString>{TEXT("Inventory unavailable")}));

	// Without a bound inventory the screen holds its defaults and does nothing.
	UOstrelInventoryUI* Unbound = NewObject<UOstrelInventoryUI>(World);
	// TakeWidget builds the widgets, but SetupInventory is never called, so the calls below run
	// with a complete screen and no inventory behind it.
	Unbound->TakeWidget();
	EXPECT_EQ(Unbound->GetMaxSlots(), 0);
	EXPECT_TRUE(Unbound->GetAllSlotData().IsEmpty());
	EXPECT_FALSE(Unbound->GetSlotData(0).bHasItem);
	for (const FKey* Pressed : {&EKeys::Down, &EKeys::Enter, &EKeys::Delete})
	{
		// The keys are reported as handled even though there is nothing to act on. The -1 and
		// false checked after the loop show that they neither selected a slot nor started a
		// request.
		EXPECT_TRUE(Unbound->NativeOnKeyDown(FGeometry(), FKeyEvent(*Pressed, FModifierKeysState(), 0, false)).IsEventHandled());
	}
	EXPECT_EQ(Unbound->SelectedSlotIndex, -1);
	EXPECT_FALSE(Unbound->bAwaitingServer);
}

TEST_F(OstrelInventoryUITest, SelectingKeepsTheRowsAndTheSelectionFollowsItsItem)
{
	Inventory()->AddItem(Water, 2, -1.0f);
	Inventory()->AddItem(Key, 1, -1.0f);
	ASSERT_NE(Open(), nullptr);
	// The shared pointers keep the old row and brush alive, so a rebuilt one could not reappear at
	// the same address and pass as unchanged.
	const TSharedPtr<SWidget> FirstRow = Screen->RowWidgets[0];
	const TSharedPtr<FSlateBrush> FirstBrush = Screen->RowIconBrushes[0];

	Screen->SelectSlot(1);
	EXPECT_EQ(Screen->RowWidgets[0], FirstRow) << "selecting never rebuilds the rows";
	EXPECT_EQ(Screen->RowIconBrushes[0], FirstBrush);
	EXPECT_EQ(Screen->RowIndexLabels[1]->GetText().ToString(), FString(TEXT("> 2")));
	// The stack is copied because removing the water shifts the array, and a reference to entry 1
	// would no longer name the key.
	const FOstrelItemInstance KeyStack = Inventory()->Items[1];
	EXPECT_EQ(Screen->SelectedItemId, KeyStack.UniqueId);

	Screen->SelectSlot(99);
	EXPECT_EQ(Screen->SelectedSlotIndex, 19) << "clamped to the last slot";
	Screen->SelectSlot(1);

	// The stack before the selected one goes: the selection moves with its item.
	Inventory()->RemoveItemsByType(Water, 2);
	// With the water gone the key moves from slot 1 to slot 0. The screen finds it by its
	// UniqueId, so the selected index changes while the selected item does not.
	EXPECT_EQ(Screen->SelectedSlotIndex, 0);
	EXPECT_EQ(Screen->SelectedItemId, KeyStack.UniqueId);
	EXPECT_EQ(Status(), "Inventory updated by the server.");
	EXPECT_EQ(Screen->SelectedNameText->GetText().ToString(), FString(TEXT("Brass Key")));
}

TEST_F(OstrelInventoryUITest, KeysAndControllerButtonsMoveUseDropAndScroll)
{
	// Two filled slots and one empty one are enough to reach both ends of the list and to try the
	// actions on nothing.
	Inventory()->MaxSlots = 3;
	Inventory()->AddItem(Water, 5, -1.0f);
	Inventory()->AddItem(Key, 1, -1.0f);
	// Every tenth letter becomes a space, giving 300 words of nine letters. The text can then wrap
	// into many lines, so the description is taller than its box and can scroll.
	Water->Description = FText::FromString(FString::ChrN(3000, TEXT('w')).Replace(TEXT("wwwwwwwwww"), TEXT("wwwwwwwww ")));
	ASSERT_NE(Open(), nullptr);
	ASSERT_TRUE(Screen->HasKeyboardFocus()) << "the screen takes the keys while it is shown";

	struct FMoveCase
	{
		const FKey* Pressed;
		int32 Expected;
	};
	// Each case starts from the slot the previous one reached. Up at slot 0 stays at 0 and down at
	// slot 2 stays at 2, so the selection stops at the ends and does not wrap around.
	for (const FMoveCase& Case : {FMoveCase{&EKeys::Up, 0}, FMoveCase{&EKeys::Down, 1}, FMoveCase{&EKeys::Gamepad_DPad_Down, 2},
			 FMoveCase{&EKeys::Gamepad_LeftStick_Down, 2}, FMoveCase{&EKeys::Gamepad_DPad_Up, 1}, FMoveCase{&EKeys::Gamepad_LeftStick_Up, 0},
			 FMoveCase{&EKeys::Gamepad_DPad_Up, 0}})
	{
		EXPECT_TRUE(Press(*Case.Pressed));
		EXPECT_EQ(Screen->SelectedSlotIndex, Case.Expected) << Case.Pressed->ToString().ToUtf8();
	}
	EXPECT_TRUE(Press(EKeys::Down, true)) << "a held direction keeps moving";
	EXPECT_EQ(Screen->SelectedSlotIndex, 1);
	// This goes back to slot 0, whose water has the long description that the scrolling below
	// needs.
	Press(EKeys::Up);

	// The long description scrolls by a step each way, never above its start.
	Paint();
	// The paint just before gives the scroll box its size and content height, without which there
	// is no range to scroll in.
	Press(EKeys::Right);
	EXPECT_FLOAT_EQ(Screen->DescriptionScrollBox->GetScrollOffset(), 100.0f);
	Press(EKeys::Gamepad_DPad_Right, true);
	EXPECT_FLOAT_EQ(Screen->DescriptionScrollBox->GetScrollOffset(), 200.0f);
	// Three steps back from 200 would reach -100, so the last one shows that the offset stops at
	// 0.
	Press(EKeys::Left);
	Press(EKeys::Gamepad_DPad_Left);
	Press(EKeys::Left);
	EXPECT_FLOAT_EQ(Screen->DescriptionScrollBox->GetScrollOffset(), 0.0f);
	Press(EKeys::Right);
	Screen->RefreshInventoryDisplay();
	EXPECT_FLOAT_EQ(Screen->DescriptionScrollBox->GetScrollOffset(), 100.0f) << "the same item keeps its place";
	Screen->SelectSlot(1);
	EXPECT_FLOAT_EQ(Screen->DescriptionScrollBox->GetScrollOffset(), 0.0f) << "another item starts at the top";
	Screen->SelectSlot(0);

	// Held use and drop keys act once per press.
	for (const FKey* Held : {&EKeys::Enter, &EKeys::SpaceBar, &EKeys::Gamepad_FaceButton_Bottom, &EKeys::Delete, &EKeys::BackSpace,
			 &EKeys::Gamepad_FaceButton_Left})
	{
		EXPECT_TRUE(Press(*Held, true));
	}
	// The repeated presses were handled yet changed nothing: all five waters are still there, so
	// none of the six keys acted on a repeat.
	EXPECT_EQ(CountAt(0), 5);
	struct FActionCase
	{
		const FKey* Pressed;
		int32 Expected;
		const char* Status;
	};
	// Here the server answers at once: a use's reply comes before the change it made, a drop's after it.
	const char* const Updated = "Inventory updated by the server.";
	// The counts run on from case to case, 5 to 4, 3, 2 and 1. The last water stays on purpose:
	// slot 0 remains filled, and the key is still in slot 1 for the checks that follow.
	for (const FActionCase& Case : {FActionCase{&EKeys::Enter, 4, Updated}, FActionCase{&EKeys::SpaceBar, 3, Updated},
			 FActionCase{&EKeys::Gamepad_FaceButton_Bottom, 2, Updated},
			 FActionCase{&EKeys::Delete, 1, "Dropped one item on nearby ground. Walk close to collect it again."}})
	{
		EXPECT_TRUE(Press(*Case.Pressed));
		EXPECT_EQ(CountAt(0), Case.Expected) << Case.Pressed->ToString().ToUtf8();
		EXPECT_FALSE(Screen->bAwaitingServer);
		EXPECT_EQ(Status(), Case.Status);
	}
	// An item that cannot be used is only inspected; an empty slot neither uses nor drops.
	Screen->SelectSlot(1);
	Press(EKeys::Enter);
	EXPECT_EQ(CountAt(1), 1);
	Screen->SelectSlot(2);
	// The old status is cleared first, so that an empty text afterwards proves the drop key
	// reported nothing.
	Screen->StatusText->SetText(FText());
	Press(EKeys::Gamepad_FaceButton_Left);
	EXPECT_EQ(Inventory()->Items.Num(), 2);
	EXPECT_EQ(Status(), "") << "nothing was asked";
}

TEST_F(OstrelInventoryUITest, TheCloseKeysAndButtonReturnInputToTheGame)
{
	for (const FKey* Close : {&EKeys::Tab, &EKeys::Escape, &EKeys::Gamepad_FaceButton_Top, &EKeys::Gamepad_FaceButton_Right})
	{
		SCOPED_TRACE(Close->ToString().ToUtf8());
		ASSERT_NE(Open(), nullptr);
		EXPECT_TRUE(Controller->ShouldShowMouseCursor());
		// The repeat is swallowed by the screen rather than ignored, so the key still held down
		// from opening cannot reach anything else.
		EXPECT_TRUE(Press(*Close, true));
		EXPECT_TRUE(Pawn->bInventoryOpen) << "a held key neither closes nor reopens";
		EXPECT_TRUE(Press(*Close));
		EXPECT_FALSE(Pawn->bInventoryOpen);
		EXPECT_FALSE(Screen->IsInViewport());
		EXPECT_FALSE(Controller->ShouldShowMouseCursor());
		// Closing has to undo three separate things: the cursor, the input mode and the Slate
		// focus. If one were left behind, the game would not get all its input back.
		EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::GameOnly);
		EXPECT_FALSE(FSlateApplication::Get().GetKeyboardFocusedWidget());
	}
	ASSERT_NE(Open(), nullptr);
	EXPECT_EQ(Pawn->InventoryWidget, Screen) << "the pawn keeps one screen";
	Click(FindButton(ScreenRoot(), TEXT("Close  /  Esc · B")));
	EXPECT_FALSE(Pawn->bInventoryOpen);
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::GameOnly);
}

TEST_F(OstrelInventoryUITest, TheMouseSelectsRowsAndARowsUseActsOnItsOwnItem)
{
	Inventory()->AddItem(Water, 3, -1.0f);
	Inventory()->AddItem(Key, 1, -1.0f);
	Inventory()->AddItem(Torch, 1, -1.0f);
	ASSERT_NE(Open(), nullptr);

	Click(Screen->RowWidgets[1]);
	EXPECT_EQ(Screen->SelectedSlotIndex, 1);
	EXPECT_EQ(Screen->SelectedNameText->GetText().ToString(), FString(TEXT("Brass Key")));
	EXPECT_EQ(CountAt(1), 1) << "a row click only selects";

	// Slot 1 is selected at this point, so the click shows that the row's button acts on its own
	// slot 0 and moves the selection there.
	Click(Screen->RowActionButtons[0]);
	EXPECT_EQ(CountAt(0), 2) << "the row's own item is used";
	EXPECT_EQ(Screen->SelectedSlotIndex, 0);
	EXPECT_FALSE(Screen->bAwaitingServer);

	// With the status cleared, the empty text below shows that Inspect sent no request.
	Screen->StatusText->SetText(FText());
	Click(Screen->RowActionButtons[1]);
	EXPECT_EQ(Screen->SelectedSlotIndex, 1) << "Inspect selects without using";
	EXPECT_EQ(Status(), "");

	Screen->SelectSlot(0);
	Click(FindButton(ScreenRoot(), TEXT("Use selected item")));
	EXPECT_EQ(CountAt(0), 1);
	Click(FindButton(ScreenRoot(), TEXT("Drop one  /  Delete · X")));
	// The row button took the water from 3 to 2, the details button from 2 to 1 and the drop from
	// 1 to 0. The stack disappears, leaving the key in slot 0 and the torch in slot 1.
	EXPECT_EQ(Inventory()->CountItemsOfType(Water), 0);
	EXPECT_EQ(Inventory()->Items.Num(), 2);

	// A right click drops one of a filled slot and nothing of an empty one.
	Screen->OnSlotRightClicked(5);
	// Slot 0 now holds the key, so this drop leaves the torch as the only stack.
	Screen->OnSlotRightClicked(0);
	EXPECT_EQ(Inventory()->Items.Num(), 1);
	EXPECT_EQ(Inventory()->Items[0].ItemData.Get(), Torch);
}

TEST_F(OstrelInventoryUITest, AnAwaitedRequestIgnoresEveryReplyButItsOwn)
{
	Inventory()->AddItem(Water, 3, -1.0f);
	ASSERT_NE(Open(), nullptr);
	const FOstrelItemInstance Stack = Inventory()->Items[0];
	// The waiting state is written by hand, because in this fixture a real request is answered
	// before the call returns and could not be observed. Each call makes a new request id and
	// starts the wait at 100.0 seconds.
	const auto Await = [this, &Stack](bool bDrop)
	{
		Screen->bAwaitingServer = true;
		Screen->bPendingIsDrop = bDrop;
		Screen->PendingItemId = Stack.UniqueId;
		Screen->PendingRequestId = FGuid::NewGuid();
		Screen->PendingSinceSeconds = 100.0;
		Screen->bSlowNoticeShown = false;
		Screen->StatusText->SetText(FText::FromString(TEXT("Requesting item use...")));
	};

	Await(false);
	const FGuid RequestId = Screen->PendingRequestId;
	struct FStrayReply
	{
		const char* Name;
		bool bDrop;
		bool bOtherItem;
		FGuid Id;
	};
	// Each reply is wrong in just one respect: its id, its item or its kind. The request is
	// released only when all three agree, so dropping any one of these checks fails a case here.
	for (const FStrayReply& Reply : {FStrayReply{"another request", false, false, FGuid::NewGuid()}, FStrayReply{"a zero identity", false, false, FGuid()},
			 FStrayReply{"another item", false, true, RequestId}, FStrayReply{"a drop reply", true, false, RequestId}})
	{
		const FOstrelItemInstance Item = Reply.bOtherItem ? FOstrelItemInstance() : Stack;
		Reply.bDrop ? Screen->HandleDropResult(Item, true, Reply.Id) : Screen->HandleUseResult(Item, true, Reply.Id);
		EXPECT_TRUE(Screen->bAwaitingServer) << Reply.Name;
	}
	// Nothing more is sent meanwhile, and a change of the inventory neither releases nor rewrites the request.
	Screen->UseItemAtSlot(0);
	// The use just before and this drop are both ignored while the request is open, which the
	// unchanged count of 3 confirms.
	Screen->DropItemAtSlot(0);
	Inventory()->AddItem(Key, 1, -1.0f);
	EXPECT_EQ(CountAt(0), 3);
	EXPECT_TRUE(Screen->bAwaitingServer);
	EXPECT_EQ(Status(), "Requesting item use...");

	// The slow notice shows once after eight seconds, and the actions stay locked until the reply.
	Screen->UpdateConfirmationTimeout(107.9);
	EXPECT_FALSE(Screen->bSlowNoticeShown);
	// The wait began at 100.0, so 107.9 is still too early and 108.0 is exactly eight seconds. The
	// limit itself already counts as slow.
	Screen->UpdateConfirmationTimeout(108.0);
	EXPECT_TRUE(Screen->bSlowNoticeShown);
	EXPECT_NE(Status().find("taking longer than usual"), std::string::npos);
	// While waiting, the details button carries another caption, so it has to be looked up by that
	// text. The lookup result is used directly, so a changed caption would break this line.
	EXPECT_FALSE(FindButton(ScreenRoot(), TEXT("Waiting for server…"))->IsEnabled());
	EXPECT_FALSE(Screen->RowActionButtons[0]->IsEnabled());
	// A refusal releases the request just as a success does. It also resets the notice and sets
	// the start time back to -1.0, so the next request begins its own eight seconds.
	Screen->HandleUseResult(Stack, false, RequestId);
	EXPECT_FALSE(Screen->bAwaitingServer);
	EXPECT_FALSE(Screen->bSlowNoticeShown);
	EXPECT_EQ(Screen->PendingSinceSeconds, -1.0);
	EXPECT_EQ(Status(), "The server could not use that item. Select it again and retry.");
	EXPECT_TRUE(FindButton(ScreenRoot(), TEXT("Use selected item"))->IsEnabled());

	// A pending drop is released by its own refusal and keeps the stack.
	Await(true);
	// Item and id are both right here, but a use reply does not answer a pending drop.
	Screen->HandleUseResult(Stack, true, Screen->PendingRequestId);
	EXPECT_TRUE(Screen->bAwaitingServer);
	Screen->HandleDropResult(Stack, false, Screen->PendingRequestId);
	EXPECT_FALSE(Screen->bAwaitingServer);
	EXPECT_EQ(Status(), "Could not drop that item. Stand on clear ground and retry. It remains in your inventory.");
	EXPECT_EQ(CountAt(0), 3);

	// A drop the inventory refuses at once leaves nothing awaited.
	Inventory()->bAllowDropping = false;
	Screen->DropItemAtSlot(0);
	EXPECT_FALSE(Screen->bAwaitingServer);
	// The request id must be cleared along with the flag, so that no later reply can match a
	// request that was never under way.
	EXPECT_FALSE(Screen->PendingRequestId.IsValid());
	EXPECT_EQ(Status(), "That item cannot be dropped right now.");
	EXPECT_FALSE(FindButton(ScreenRoot(), TEXT("Drop one  /  Delete · X"))->IsEnabled());
	// With movement disabled the use is turned down at once: nothing is awaited and the three
	// waters stay.
	Pawn->GetCharacterMovement()->DisableMovement();
	Screen->UseItemAtSlot(0);
	EXPECT_FALSE(Screen->bAwaitingServer);
	EXPECT_EQ(Status(), "That item is no longer available.");
	EXPECT_EQ(CountAt(0), 3);
}

TEST_F(OstrelInventoryUITest, ClosingAndRebindingForgetTheOldRequestAndTheOldInventory)
{
	Inventory()->AddItem(Water, 3, -1.0f);
	ASSERT_NE(Open(), nullptr);
	const FOstrelItemInstance Stack = Inventory()->Items[0];
	// The fields are set by hand to leave a request open at the moment the screen closes.
	Screen->bAwaitingServer = true;
	Screen->PendingItemId = Stack.UniqueId;
	Screen->PendingRequestId = FGuid::NewGuid();
	const FGuid OldRequest = Screen->PendingRequestId;

	Pawn->CloseInventory();
	EXPECT_FALSE(Screen->bAwaitingServer);
	EXPECT_FALSE(Screen->PendingRequestId.IsValid());
	// Closing removes both bindings, so a broadcast from the inventory no longer reaches the
	// hidden screen.
	EXPECT_FALSE(Inventory()->OnActionResult.IsBoundToObject(Screen));
	EXPECT_FALSE(Inventory()->OnInventoryChanged.IsBoundToObject(Screen));

	// Reopened, the same item awaits a new request: the reply to the old one does not release it.
	Screen->SelectSlot(0);
	ASSERT_EQ(Open(), Screen);
	EXPECT_EQ(Screen->SelectedSlotIndex, 0) << "the selection survives a close";
	EXPECT_EQ(Screen->RowWidgets.Num(), 20);
	Screen->bAwaitingServer = true;
	Screen->PendingItemId = Stack.UniqueId;
	Screen->PendingRequestId = FGuid::NewGuid();
	// The item is the same in both broadcasts and only the id differs, so the id alone must tell
	// the old reply from the new. Going through the delegate also shows that reopening bound the
	// screen again.
	Inventory()->OnActionResult.Broadcast(OldRequest, Stack, true, false);
	EXPECT_TRUE(Screen->bAwaitingServer);
	Inventory()->OnActionResult.Broadcast(Screen->PendingRequestId, Stack, true, false);
	EXPECT_FALSE(Screen->bAwaitingServer);
	EXPECT_EQ(Status(), "Used Almond Water.");

	// Bound to another pawn, the first one's inventory no longer reaches the screen.
	AOstrelPlayer* Other = SpawnPlayer(FVector(300.0, 0.0, 98.0));
	ASSERT_NE(Other, nullptr);
	Other->Inventory->AddItem(Key, 1, -1.0f);
	Screen->SetupInventory(Other);
	EXPECT_FALSE(Inventory()->OnActionResult.IsBoundToObject(Screen));
	EXPECT_FALSE(Inventory()->OnInventoryChanged.IsBoundToObject(Screen));
	EXPECT_TRUE(Other->Inventory->OnActionResult.IsBoundToObject(Screen));
	// Slot 0 is still selected, and it now shows the key, the first stack of the other pawn's
	// inventory.
	EXPECT_EQ(Screen->SelectedNameText->GetText().ToString(), FString(TEXT("Brass Key")));
	Screen->StatusText->SetText(FText());
	Inventory()->AddItem(Water, 1, -1.0f);
	EXPECT_EQ(Status(), "") << "the old inventory's change is not heard";
	Screen->SetupInventory(nullptr);
	EXPECT_EQ(Screen->OwningPlayer.Get(), Other) << "a null pawn changes nothing";
}

TEST_F(OstrelInventoryUITest, TheListScrollsToKeepTheSelectedRowInView)
{
	for (int32 Index = 0; Index < 20; ++Index)
	{
		// Twenty separate stacks fill the default 20 slots, so each step below lands on a filled
		// row.
		FOstrelItemInstance Stack = Key->CreateInstance(1);
		Inventory()->Items.Add(Stack);
	}
	ASSERT_NE(Open(), nullptr);
	Viewport->SetViewportSize(FVector2D(1280.0, 720.0));
	Paint();
	// The edge is measured once, because the list box itself stays in place while its content
	// scrolls.
	const float ViewBottom = static_cast<float>(Screen->SlotScrollBox->GetCachedGeometry().GetAbsolutePosition().Y +
		Screen->SlotScrollBox->GetCachedGeometry().GetAbsoluteSize().Y);
	for (int32 Step = 0; Step < 19; ++Step)
	{
		Press(EKeys::Down);
		// Every step is painted, since the row's cached geometry still describes the layout before
		// the key press until then.
		Paint();
		const FGeometry& Row = Screen->RowWidgets[Screen->SelectedSlotIndex]->GetCachedGeometry();
		EXPECT_LE(Row.GetAbsolutePosition().Y + Row.GetAbsoluteSize().Y, ViewBottom + 0.01) << Step;
	}
	EXPECT_EQ(Screen->SelectedSlotIndex, 19);
	EXPECT_GT(Screen->SlotScrollBox->GetScrollOffset(), 0.0f);
	const float ViewTop = static_cast<float>(Screen->SlotScrollBox->GetCachedGeometry().GetAbsolutePosition().Y);
	// Nothing is painted on the way up, so the selection makes all 19 moves without a new layout,
	// and only the final paint has to show the first row.
	for (int32 Step = 0; Step < 19; ++Step)
	{
		Press(EKeys::Up);
	}
	EXPECT_EQ(Screen->SelectedSlotIndex, 0);
	Paint();
	EXPECT_GE(Screen->RowWidgets[0]->GetCachedGeometry().GetAbsolutePosition().Y, ViewTop - 0.01) << "the first row is back in view";
}

TEST_F(OstrelInventoryUITest, TheSlowNoticeComesFromTheScreensOwnTick)
{
	// The test clock lets the wait pass without sleeping. The request starts at 500.0; the first
	// tick comes at 507.5, below the limit, and the second at 508.0, exactly on it.
	FTestClock Clock(500.0);
	Inventory()->AddItem(Water, 3, -1.0f);
	ASSERT_NE(Open(), nullptr);
	Screen->bAwaitingServer = true;
	Screen->PendingItemId = Inventory()->Items[0].UniqueId;
	Screen->PendingRequestId = FGuid::NewGuid();
	Screen->PendingSinceSeconds = FPlatformTime::Seconds();
	Clock.Advance(7.5);
	// The time is checked through a tick of the widget tree and not by calling
	// UpdateConfirmationTimeout, so this also covers the link between the two.
	FSlateApplication::Get().TickWidgetTree(ScreenRoot(), FVector2D(1920.0, 1080.0), FPlatformTime::Seconds(), 0.1f);
	EXPECT_FALSE(Screen->bSlowNoticeShown);
	Clock.Advance(0.5);
	FSlateApplication::Get().TickWidgetTree(ScreenRoot(), FVector2D(1920.0, 1080.0), FPlatformTime::Seconds(), 0.1f);
	EXPECT_TRUE(Screen->bSlowNoticeShown);
	EXPECT_TRUE(Screen->bAwaitingServer);
}

// A player's own screen on its client, asking the server over the in-process network.
class OstrelInventoryUINetworkTest : public FOstrelGameModeJoinTest
{
protected:
	void SetUp() override
	{
		FOstrelGameModeJoinTest::SetUp();
		Stone = NewObject<UOstrelItem>(GetTransientPackage());
		Stone->ItemId = FName(TEXT("stone"));
		Stone->DisplayName = FText::FromString(TEXT("Stone"));
		Stone->bUsable = true;
		// The item is rooted for the same reason as in the other fixture, and it must be released
		// before the base class tears down its worlds.
		Stone->AddToRoot();
	}

	void TearDown() override
	{
		Stone->RemoveFromRoot();
		FOstrelGameModeJoinTest::TearDown();
	}

	// The first player joined with three stones, and its screen on its client bound to its own pawn.
	UOstrelInventoryUI* JoinWithScreen()
	{
		APlayerController* ClientPC = JoinAndRelease(0, true);
		// There are two pawns for the one player: the server's holds the real inventory, and the
		// client's receives a replicated copy that the screen shows.
		ServerPawn = ServerController(0) ? Cast<AOstrelPlayer>(ServerController(0)->GetPawn()) : nullptr;
		OwnPawn = ClientPC ? Cast<AOstrelPlayer>(ClientPC->GetPawn()) : nullptr;
		if (!ServerPawn || !OwnPawn)
		{
			return nullptr;
		}
		EXPECT_EQ(ServerPawn->Inventory->AddItem(Stone, 3, -1.0f), EInventoryResult::Success);
		// The screen is bound only after the stack has arrived and the pawn accepts input, because
		// a request made earlier could be refused for reasons that have nothing to do with the
		// screen.
		EXPECT_TRUE(RunUntil([this] { return OwnPawn->Inventory->Items.Num() == 1 && OwnPawn->CanAcceptGameplayInput(); }, 5.0));
		UOstrelInventoryUI* Screen = NewObject<UOstrelInventoryUI>(ClientWorld);
		Screen->SetupInventory(OwnPawn);
		// The screen is not added to a viewport here, and a user widget keeps only a weak pointer
		// to its Slate tree, so Root has to hold it alive.
		Root = Screen->TakeWidget();
		// What the status line says the moment the reply arrives.
		OwnPawn->Inventory->OnActionResult.AddLambda([this, Screen](const FGuid&, const FOstrelItemInstance&, bool, bool)
			{ StatusAtReply = Screen->StatusText->GetText().ToString().ToUtf8(); });
		return Screen;
	}

	UOstrelItem* Stone = nullptr;
	AOstrelPlayer* ServerPawn = nullptr;
	AOstrelPlayer* OwnPawn = nullptr;
	TSharedPtr<SWidget> Root;
	std::string StatusAtReply;
};

TEST_F(OstrelInventoryUINetworkTest, UseAndDropReachTheServerAndTheListFollowsItsAnswer)
{
	UOstrelInventoryUI* Screen = JoinWithScreen();
	ASSERT_NE(Screen, nullptr);
	EXPECT_EQ(VisibleTexts(Screen->RowWidgets[0]), (TArray<FString>{TEXT("> 1"), TEXT("M"), TEXT("Stone"), TEXT("x3"), TEXT("Use")}));

	Screen->UseItemAtSlot(0);
	// Unlike in the local fixture, the reply needs the network to run, so the waiting state can be
	// seen right after the call.
	EXPECT_TRUE(Screen->bAwaitingServer);
	EXPECT_FALSE(Screen->bPendingIsDrop);
	EXPECT_EQ(Screen->StatusText->GetText().ToString().ToUtf8(), "Requesting item use...");
	Screen->UseItemAtSlot(0);
	Screen->DropItemAtSlot(0);
	// No answer yet: after eight seconds the screen says so, and still waits.
	Screen->UpdateConfirmationTimeout(Screen->PendingSinceSeconds + UOstrelInventoryUI::SlowConfirmationSeconds);
	// The time passed in is the request's own start plus the limit, so the notice appears without
	// eight real seconds going by.
	EXPECT_TRUE(Screen->bSlowNoticeShown);
	ASSERT_TRUE(RunUntil([Screen] { return !Screen->bAwaitingServer; }, 3.0));
	// The text was captured inside the reply, because the replicated change of the stack can
	// replace the status line before the wait above returns.
	EXPECT_EQ(StatusAtReply, "Used Stone.");
	// The reply and the new stack count travel separately, so the row gets a wait of its own.
	ASSERT_TRUE(RunUntil([Screen] { return VisibleTexts(Screen->RowWidgets[0]).Contains(TEXT("x2")); }, 3.0)) << "the rows follow the replicated stack";
	// The condition is never true, so this runs for the full 0.3 seconds and gives a wrongly sent
	// second request time to reach the server before the count is taken.
	RunUntil([] { return false; }, 0.3);
	EXPECT_EQ(ServerPawn->Inventory->CountItemsOfType(Stone), 2) << "one request, one use";
	EXPECT_EQ(Screen->TitleText->GetText().ToString().ToUtf8(), "Inventory  1 / 20");

	// The server refuses the drop: the guard is released and the stack stays.
	ServerPawn->Inventory->bAllowDropping = false;
	// Dropping is forbidden on the server's inventory only. The client still sends the request,
	// and the refusal really comes back over the network.
	Screen->DropItemAtSlot(0);
	EXPECT_TRUE(Screen->bPendingIsDrop);
	EXPECT_EQ(Screen->StatusText->GetText().ToString().ToUtf8(), "Requesting item drop...");
	ASSERT_TRUE(RunUntil([Screen] { return !Screen->bAwaitingServer; }, 3.0));
	EXPECT_EQ(Screen->StatusText->GetText().ToString().ToUtf8(), "Could not drop that item. Stand on clear ground and retry. It remains in your inventory.");
	EXPECT_EQ(ServerPawn->Inventory->CountItemsOfType(Stone), 2);
	// The client's copy is checked too, so the screen cannot have taken a stone away ahead of the
	// server's answer.
	EXPECT_EQ(OwnPawn->Inventory->Items[0].StackCount, 2);
}
} // namespace
