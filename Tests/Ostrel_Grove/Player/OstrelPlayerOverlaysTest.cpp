// The overlays and the development tools: the starter inventory only on a server that allows development tools, the
// item hotkeys that work only while the inventory overlay is open, Escape from the inventory into the pause overlay,
// the development route with its validity rules, warps by name, and the noclip that wraps round the route.

#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Engine.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"
#include "Ostrel_Grove/UI/OstrelInventoryUI.h"
#include "Ostrel_Grove/UI/OstrelPauseMenu.h"

namespace
{
// Puts the survivor through its overlays and development tools, either by calling the pawn
// directly or by pressing keys and ticking its controller, and reads the outcome from the pawn,
// its widgets, the screen messages and the log. Starter items and warps depend on
// GameMode->bAllowDevelopmentTools, which is off until a test turns it on, so that switch has to
// come before the call that needs it. Level themes are built in memory, while the items are loaded
// from the assets at these paths.
const TCHAR* const AlmondWaterPath = TEXT("/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater");
const TCHAR* const RationsPath = TEXT("/Game/Ostrel/Items/DA_RoyalRations.DA_RoyalRations");

using OstrelPlayerOverlaysTest = FOstrelPlayerTest;

// What the inventory screen lists for a slot: "Almond Water x3".
FString SlotLine(const UOstrelInventoryUI& Screen, int32 SlotIndex)
{
	// Reads the slot through the widget, not the inventory, so a screen that has fallen behind is
	// caught; an empty slot gives an empty string.
	const FInventorySlotData Data = Screen.GetSlotData(SlotIndex);
	return Data.bHasItem ? FString::Printf(TEXT("%s x%d"), *Data.ItemName.ToString(), Data.StackCount) : FString();
}

// Sets only the identity, archetype and name. A test that needs a valid theme passes an id and
// archetype that belong together, and sets further fields, such as CustomLevelId, on the result.
UOstrelLevelTheme* MakeTheme(EOstrelLevelId LevelId, EOstrelLevelArchetype Archetype, const TCHAR* Name)
{
	UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	Theme->LevelId = LevelId;
	Theme->LevelArchetype = Archetype;
	Theme->LevelName = FText::FromString(Name);
	return Theme;
}

TEST_F(OstrelPlayerOverlaysTest, TheStarterInventoryComesOnlyWithDevelopmentTools)
{
	UOstrelItem* AlmondWater = LoadObject<UOstrelItem>(nullptr, AlmondWaterPath);
	UOstrelItem* Rations = LoadObject<UOstrelItem>(nullptr, RationsPath);
	ASSERT_NE(AlmondWater, nullptr);
	ASSERT_NE(Rations, nullptr);

	// The grant is tied to opening the overlay, so it is opened, closed and opened again, with the
	// switch turned on in between.
	Pawn->ToggleInventory();
	EXPECT_TRUE(Pawn->bInventoryOpen);
	EXPECT_TRUE(Pawn->Inventory->Items.IsEmpty()) << "no development tools, no starter items";
	Pawn->ToggleInventory();
	EXPECT_FALSE(Pawn->bInventoryOpen);

	GameMode->bAllowDevelopmentTools = true;
	Pawn->ToggleInventory();
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(AlmondWater), 3);
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(Rations), 2);
	// Counts the kinds of item, 2, not the 3 + 2 = 5 units granted.
	EXPECT_EQ(Pawn->RuntimeStarterItems.Num(), 2);
	ASSERT_NE(Pawn->InventoryWidget, nullptr);
	EXPECT_EQ(SlotLine(*Pawn->InventoryWidget, 0), FString(TEXT("Almond Water x3")));
	EXPECT_EQ(SlotLine(*Pawn->InventoryWidget, 1), FString(TEXT("Royal Rations x2")));
	EXPECT_EQ(Pawn->InventoryWidget->GetUsedSlots(), 2);

	// A second grant never adds to a stocked inventory.
	Pawn->GrantStarterInventory();
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(AlmondWater), 3);
}

TEST_F(OstrelPlayerOverlaysTest, HotkeysUseItemsOnlyWhileTheInventoryIsOpen)
{
	GameMode->bAllowDevelopmentTools = true;
	Pawn->GrantStarterInventory();
	UOstrelItem* AlmondWater = LoadObject<UOstrelItem>(nullptr, AlmondWaterPath);
	// Set to a known value so that the gain of 25 from one drink can be read as 75 below.
	Pawn->CurrentSanity = 50.0f;

	// One stands for a filled slot and Three for an empty one, so neither a use nor a complaint
	// may come from a closed overlay.
	Key(EKeys::One, IE_Pressed);
	Key(EKeys::Three, IE_Pressed);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(AlmondWater), 3);
	EXPECT_TRUE(Engine->GetOnScreenDebugMessages().IsEmpty()) << "the keys do nothing while the overlay is closed";

	Pawn->ToggleInventory();
	// Keys and messages count from one and slots from zero: Three asks for index 2, while the
	// starter items fill only 0 and 1.
	Key(EKeys::Three, IE_Pressed);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_EQ(TopScreenMessage(), FString(TEXT("No item in slot 3")));
	EXPECT_EQ(Engine->GetOnScreenDebugMessages()[0].Color, FColor::Red);

	Key(EKeys::One, IE_Pressed);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_EQ(TopScreenMessage(), FString(TEXT("Used: Almond Water")));
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(AlmondWater), 2);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 75.0f);
	EXPECT_EQ(SlotLine(*Pawn->InventoryWidget, 0), FString(TEXT("Almond Water x2"))) << "the overlay follows the inventory";

	// The overlay is still open and slot 0 still holds two, so the disabled movement is the only
	// reason left to refuse. The direct call takes the zero-based slot.
	Pawn->GetCharacterMovement()->DisableMovement();
	Pawn->UseInventoryHotkey(0);
	EXPECT_EQ(Pawn->Inventory->CountItemsOfType(AlmondWater), 2) << "a closed gate uses nothing";
}

TEST_F(OstrelPlayerOverlaysTest, EscapeFromTheInventoryOpensThePauseOverlayAndAgainClosesIt)
{
	Pawn->ToggleInventory();
	// Kept to show later that closing and reopening brings back this same widget.
	UOstrelInventoryUI* InventoryWidget = Pawn->InventoryWidget;
	ASSERT_NE(InventoryWidget, nullptr);
	EXPECT_TRUE(InventoryWidget->IsInViewport());

	Key(EKeys::Escape, IE_Pressed);
	// A single press has to close the inventory and open the pause overlay within one tick.
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_FALSE(Pawn->bInventoryOpen);
	EXPECT_FALSE(InventoryWidget->IsInViewport());
	EXPECT_EQ(Pawn->InventoryWidget, InventoryWidget) << "the inventory widget is kept";
	EXPECT_TRUE(Pawn->IsPauseMenuOpen());
	ASSERT_NE(Pawn->PauseMenuWidget, nullptr);
	EXPECT_TRUE(Pawn->PauseMenuWidget->IsInViewport());
	EXPECT_EQ(Pawn->PauseMenuWidget->OwningPlayer.Get(), Pawn);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::UIOnly) << "the pause menu alone takes the input";

	Key(EKeys::Escape, IE_Pressed);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_FALSE(Pawn->IsPauseMenuOpen());
	// The pause widget is let go on closing, unlike the inventory widget, so code holding
	// PauseMenuWidget must expect null.
	EXPECT_EQ(Pawn->PauseMenuWidget, nullptr);
	EXPECT_FALSE(Controller->ShouldShowMouseCursor());
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::GameOnly);

	Pawn->ToggleInventory();
	EXPECT_EQ(Pawn->InventoryWidget, InventoryWidget) << "and reused";
	Pawn->TogglePauseMenu();
	EXPECT_FALSE(Pawn->bInventoryOpen) << "the overlays are never both open";
}

TEST_F(OstrelPlayerOverlaysTest, ThePrintoutListsTheSlotsNewestLineOnTop)
{
	GameMode->bAllowDevelopmentTools = true;
	Pawn->GrantStarterInventory();
	Pawn->PrintInventoryDebug();
	TArray<FString> Lines;
	for (const UEngine::FScreenMessage& Message : Engine->GetOnScreenDebugMessages())
	{
		// The engine's list has the newest message first; inserting each at the front turns it
		// back into the order of printing.
		Lines.Insert(Message.Text, 0);
	}
	EXPECT_EQ(Lines, (TArray<FString>{TEXT("========== INVENTORY =========="), TEXT("Slots: 2 / 20"), TEXT("[0] Almond Water x3"),
						 TEXT("[1] Royal Rations x2"), TEXT("================================"),
						 TEXT("Press [1-9] to use item, [Tab] to close")}));
}

TEST_F(OstrelPlayerOverlaysTest, TheRouteOffersValidThemesOnceInOrder)
{
	UOstrelLevelRegistry* Registry = NewObject<UOstrelLevelRegistry>(GetTransientPackage());
	UOstrelLevelTheme* Hidden = MakeTheme(EOstrelLevelId::TheHub, EOstrelLevelArchetype::Hub, TEXT("Hidden Hub"));
	UOstrelLevelTheme* Late = MakeTheme(EOstrelLevelId::Level94, EOstrelLevelArchetype::OutdoorTerrain, TEXT("Meadow"));
	UOstrelLevelTheme* Early = MakeTheme(EOstrelLevelId::Custom, EOstrelLevelArchetype::Custom, TEXT("Custom Stop"));
	// The Custom id alone does not tell one custom level from another, so the theme needs this
	// name as its identity.
	Early->CustomLevelId = FName(TEXT("CustomStop"));
	UOstrelLevelTheme* Mislabelled = MakeTheme(EOstrelLevelId::Level0, EOstrelLevelArchetype::Maze, TEXT("Mislabelled"));
	// The returned reference points into Registry->Levels and may dangle once another entry is
	// added, so it is used at once or dropped.
	auto AddEntry = [Registry](UOstrelLevelTheme* Theme, int32 SortOrder, bool bShow) -> FOstrelLevelRegistryEntry& {
		FOstrelLevelRegistryEntry& Entry = Registry->Levels[Registry->Levels.AddDefaulted()];
		Entry.Theme = Theme;
		Entry.SortOrder = SortOrder;
		Entry.bShowInMenus = bShow;
		return Entry;
	};
	// The entries are added out of order on purpose. Hidden at -100 and Mislabelled at 5 would
	// both sort before Early at 10, so finding Early first also shows that those two were left
	// out.
	AddEntry(Hidden, -100, false);
	AddEntry(Late, 20, true);
	AddEntry(Early, 10, true);
	// The override says Poolrooms while the theme itself says Level0 with a maze; this
	// disagreement gets the entry skipped.
	AddEntry(Mislabelled, 5, true).LevelIdOverride = EOstrelLevelId::Poolrooms;
	Pawn->LevelRegistry = Registry;

	UOstrelLevelTheme* CrowdedChase = MakeTheme(EOstrelLevelId::LevelBang, EOstrelLevelArchetype::LinearChase, TEXT("Crowded Run"));
	// Id and archetype are the same as for a proper chase, but an abandoned hallway that also
	// allows entity spawns contradicts itself, so the theme is invalid.
	CrowdedChase->bAbandonedHallway = true;
	CrowdedChase->bAllowEntitySpawns = true;
	Pawn->AvailableLevelThemes.Add(CrowdedChase);
	// Late is in the registry already, so it reaches the route from two sources.
	Pawn->AvailableLevelThemes.Add(Late);

	FLogCapture Log;
	TArray<UOstrelLevelTheme*> Route;
	Pawn->GetExplorationRouteThemes(Route);
	ASSERT_GE(Route.Num(), 2);
	EXPECT_EQ(Route[0], Early);
	EXPECT_EQ(Route[1], Late);
	EXPECT_FALSE(Route.Contains(Hidden)) << "an entry not shown in menus is never offered";
	EXPECT_FALSE(Route.Contains(Mislabelled));
	EXPECT_FALSE(Route.Contains(CrowdedChase));
	EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("Ostrel development chooser: theme '%s' does not match its identity/archetype descriptor; skipped."),
		*Mislabelled->GetName())));
	EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("Ostrel development chooser: invalid authored theme '%s'; stable identity, archetype and corridor policy are required."),
		*CrowdedChase->GetName())));
	// The canonical route follows, each theme once.
	int32 Poolrooms = 0;
	for (const UOstrelLevelTheme* Theme : Route)
	{
		// None of the themes made here has Poolrooms as its own LevelId, so the one counted comes
		// from the rest of the route.
		Poolrooms += Theme->LevelId == EOstrelLevelId::Poolrooms ? 1 : 0;
	}
	EXPECT_EQ(Poolrooms, 1);
	// Reading the route is a pure read: the pawn keeps no copy of it.
	EXPECT_TRUE(Pawn->RuntimeLevelThemes.IsEmpty());
}

TEST_F(OstrelPlayerOverlaysTest, WarpsAndNoclipActOnlyWithDevelopmentTools)
{
	UOstrelLevelTheme* Lobby = MakeTheme(EOstrelLevelId::Level0, EOstrelLevelArchetype::Maze, TEXT("The Lobby"));
	UOstrelLevelTheme* Pools = MakeTheme(EOstrelLevelId::Poolrooms, EOstrelLevelArchetype::Poolrooms, TEXT("The Poolrooms"));
	UOstrelLevelTheme* Fun = MakeTheme(EOstrelLevelId::LevelFun, EOstrelLevelArchetype::PartyMaze, TEXT("Level Fun"));
	UOstrelLevelTheme* Meadow = MakeTheme(EOstrelLevelId::Level94, EOstrelLevelArchetype::OutdoorTerrain, TEXT("Meadow"));
	// The order matters: the noclip checks below take these as stops 0 to 3.
	Pawn->AvailableLevelThemes = {Lobby, Pools, Fun, Meadow};
	// A server places players only once its world seed is known.
	Generator->bWorldSeedReady = true;
	// Asks the generator where the player has been placed, not the pawn, and gives null while the
	// player has no state there.
	auto PawnTheme = [this]() -> const UOstrelLevelTheme* {
		const FPlayerThemeState* State = Generator->FindPlayerThemeState(Pawn);
		return State ? State->CurrentTheme.Get() : nullptr;
	};

	Pawn->NoclipToNextRouteLevel();
	Pawn->ServerDebugWarp_Implementation(Pools);
	EXPECT_EQ(Pawn->CurrentLevelIndex, 0);
	EXPECT_EQ(PawnTheme(), nullptr) << "without development tools nothing moves";

	GameMode->bAllowDevelopmentTools = true;
	Pawn->NoclipToNextRouteLevel();
	EXPECT_EQ(Pawn->CurrentLevelIndex, 1) << "the first noclip goes to the second stop";
	EXPECT_EQ(PawnTheme(), Pools);
	// Index 3 is the last of the four stops, so the next step has to come back to 0, the lobby.
	Pawn->CurrentLevelIndex = 3;
	Pawn->NoclipToNextRouteLevel();
	EXPECT_EQ(Pawn->CurrentLevelIndex, 0) << "and the route wraps round";
	EXPECT_EQ(PawnTheme(), Lobby);

	// Part of the name is enough and its case does not matter. The pawn stands in the lobby before
	// this, so the move is visible.
	Pawn->ServerDebugWarpByName_Implementation(FName(TEXT("POOL")));
	EXPECT_EQ(PawnTheme(), Pools);
	Pawn->ServerDebugWarpByName_Implementation(FName(TEXT("Nowhere At All")));
	EXPECT_EQ(PawnTheme(), Pools) << "a name matching no theme does nothing";

	// Opened first because a warp is requested from a menu: the request has to close it and still
	// go through.
	Pawn->TogglePauseMenu();
	Pawn->RequestDevelopmentWarp(Fun);
	EXPECT_FALSE(Pawn->IsPauseMenuOpen());
	EXPECT_EQ(PawnTheme(), Fun);

	Pawn->GetCharacterMovement()->DisableMovement();
	// Meadow is not the current theme, so a warp that slipped past the closed gate would change
	// the result.
	Pawn->ServerDebugWarp_Implementation(Meadow);
	EXPECT_EQ(PawnTheme(), Fun) << "a warp needs the gate";
}

TEST_F(OstrelPlayerOverlaysTest, AWarpWithoutItsThemeIsReported)
{
	FLogCapture Log;
	// The pawn's two debug themes are unset here, so each call has nowhere to go and must end in
	// its own log line.
	Pawn->DebugWarpToPoolrooms();
	Pawn->DebugWarpToLevelBang();
	EXPECT_TRUE(Log.Contains(TEXT("DebugWarpToPoolrooms: DebugPoolroomsTheme is NULL! Assign it in the player BP.")));
	EXPECT_TRUE(Log.Contains(TEXT("DebugWarpToLevelBang: DebugLevelBangTheme is NULL! Assign it in the player BP.")));
}
} // namespace
