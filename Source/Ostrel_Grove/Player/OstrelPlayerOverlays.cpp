// The pawn's overlays (inventory and pause), the numbered item hotkeys and the development tools: starter inventory,
// inventory printout, warps and the noclip route. Tools that change the world run only on the server, and only while
// the game mode allows development tools.

#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/UI/OstrelInventoryUI.h"
#include "Ostrel_Grove/UI/OstrelPauseMenu.h"

#include <algorithm>

namespace
{
// A new on-screen line each time, newest on top.
constexpr uint64 NewScreenMessageKey = static_cast<uint64>(-1);
// The inventory printout's lines, removed when the inventory closes.
constexpr uint64 FirstInventoryMessageKey = 100;
constexpr uint64 LastInventoryMessageKey = 110;
const FColor CannotUseColor(243, 156, 18);
// The overlays' places on the viewport: the pause menu above the inventory.
constexpr int32 InventoryZOrder = 10;
// Must stay greater than InventoryZOrder, since the higher number is drawn on top.
constexpr int32 PauseMenuZOrder = 20;

const TCHAR* const AlmondWaterPath = TEXT("/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater");

struct FStarterItem
{
	const TCHAR* Path;
	int32 Count;
};
const FStarterItem StarterItems[] = {
	{AlmondWaterPath, 3},
	{TEXT("/Game/Ostrel/Items/DA_RoyalRations.DA_RoyalRations"), 2},
};

// A fixed stop names the identity and archetype its asset must carry, so an asset that was edited
// into something else is skipped and not passed off as this level.
struct FRouteStop
{
	const TCHAR* Path;
	EOstrelLevelId LevelId;
	EOstrelLevelArchetype Archetype;
};
const FRouteStop CanonicalRoute[] = {
	{TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), EOstrelLevelId::Level0, EOstrelLevelArchetype::Maze},
	{TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"), EOstrelLevelId::Poolrooms, EOstrelLevelArchetype::Poolrooms},
	{TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run"), EOstrelLevelId::LevelBang, EOstrelLevelArchetype::LinearChase},
	{TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun"), EOstrelLevelId::LevelFun, EOstrelLevelArchetype::PartyMaze},
};

// With the default key each call adds a line of its own; passing a fixed key replaces the line
// already shown under it.
void ShowScreenMessage(const FString& Text, const FColor& Color, float Seconds, uint64 Key = NewScreenMessageKey)
{
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(Key, Seconds, Color, Text);
	}
}

void WarnInvalidRouteTheme(const UOstrelLevelTheme* Theme)
{
	UE_LOG(LogTemp, Warning, TEXT("Ostrel development chooser: invalid authored theme '%s'; stable identity, archetype and corridor policy are required."),
		*Theme->GetName());
}

void WarnMismatchedRouteTheme(const UOstrelLevelTheme* Theme)
{
	UE_LOG(LogTemp, Warning, TEXT("Ostrel development chooser: theme '%s' does not match its identity/archetype descriptor; skipped."),
		*Theme->GetName());
}

// Adds a valid theme once; an invalid one is reported.
void AddRouteTheme(TArray<UOstrelLevelTheme*>& Themes, UOstrelLevelTheme* Theme)
{
	// Theme must not be null here, because the warning reads its name. Callers filter out null
	// before they call.
	if (!AOstrelPlayer::IsValidRouteTheme(Theme))
	{
		WarnInvalidRouteTheme(Theme);
		return;
	}
	// AddUnique keeps the first position, so a theme offered by several sources appears once, in
	// the place its earliest source gave it.
	Themes.AddUnique(Theme);
}

void AddRegistryThemes(TArray<UOstrelLevelTheme*>& Themes, const UOstrelLevelRegistry* Registry)
{
	if (!Registry)
	{
		return;
	}
	// Holds pointers into Registry->Levels, which lets the sort reorder them without touching the
	// registry. The array must not change while they are in use.
	TArray<const FOstrelLevelRegistryEntry*> Entries;
	for (const FOstrelLevelRegistryEntry& Entry : Registry->Levels)
	{
		if (Entry.bShowInMenus && !Entry.Theme.IsNull())
		{
			Entries.Add(&Entry);
		}
	}
	// A stable sort keeps entries of equal SortOrder as the registry lists them: orders 20, 10, 10
	// come out as the two 10s in their listed order, then 20.
	std::stable_sort(Entries.begin(), Entries.end(),
		[](const FOstrelLevelRegistryEntry* A, const FOstrelLevelRegistryEntry* B) { return A->SortOrder < B->SortOrder; });
	for (const FOstrelLevelRegistryEntry* Entry : Entries)
	{
		// The load blocks until the theme is in memory. Only entries that passed the menu filter
		// are loaded.
		UOstrelLevelTheme* Theme = Entry->Theme.LoadSynchronous();
		if (!Theme)
		{
			UE_LOG(LogTemp, Warning, TEXT("Ostrel development chooser: missing configured theme '%s'."), *Entry->Theme.ToString());
			continue;
		}
		// An override of Unknown makes no demand. A set one does not change the theme; it must
		// agree with it, or the entry is skipped.
		if ((Entry->LevelIdOverride != EOstrelLevelId::Unknown && Entry->LevelIdOverride != Theme->LevelId) ||
			(Entry->ArchetypeOverride != EOstrelLevelArchetype::Unknown && Entry->ArchetypeOverride != Theme->LevelArchetype))
		{
			WarnMismatchedRouteTheme(Theme);
			continue;
		}
		AddRouteTheme(Themes, Theme);
	}
}
} // namespace

// ---- Overlays ----

void AOstrelPlayer::ShowOverlayCursor(bool bShow, UUserWidget* FocusWidget, bool bInterfaceOnly)
{
	// Cursor and input mode are always changed together here, so opening and closing an overlay
	// cannot leave one without the other.
	APlayerController* PC = GetController<APlayerController>();
	if (!PC)
	{
		return;
	}
	PC->SetShowMouseCursor(bShow);
	const TSharedPtr<SWidget> Focus = FocusWidget ? FocusWidget->TakeWidget() : TSharedPtr<SWidget>();
	// Interface-only mode withholds input from the game, while the mixed mode still lets the key
	// bindings work under an open inventory. The hotkeys depend on that, since UseInventoryHotkey
	// demands an open inventory.
	if (bShow && bInterfaceOnly)
	{
		PC->SetInputMode(FInputModeUIOnly().SetWidgetToFocus(Focus).SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock));
	}
	else if (bShow)
	{
		PC->SetInputMode(FInputModeGameAndUI().SetWidgetToFocus(Focus).SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock));
	}
	else
	{
		PC->SetInputMode(FInputModeGameOnly());
	}
}

void AOstrelPlayer::ToggleInventory()
{
	// When gameplay input is refused the inventory can still be closed but not opened, so the
	// player is not left stuck behind it.
	if (!CanAcceptGameplayInput())
	{
		if (bInventoryOpen)
		{
			CloseInventory();
		}
		return;
	}
	// The pause menu goes first because closing it hides the cursor and returns to game input;
	// done after the inventory opened, that would undo the inventory's own cursor and focus.
	if (bPauseMenuOpen)
	{
		ClosePauseMenu();
	}
	if (bInventoryOpen)
	{
		CloseInventory();
		return;
	}
	// An empty inventory asks for starter items. The request is harmless in normal play, because
	// GrantStarterInventory adds nothing unless development tools are allowed. On a client the
	// call returns at once, so the refresh below does not wait for the server.
	if (Inventory && Inventory->Items.IsEmpty())
	{
		if (HasAuthority())
		{
			GrantStarterInventory();
		}
		else
		{
			ServerRequestStarterInventoryItems();
		}
	}
	bInventoryOpen = true;

	APlayerController* PC = GetController<APlayerController>();
	UClass* WidgetClass = InventoryWidgetClass ? InventoryWidgetClass.Get() : UOstrelInventoryUI::StaticClass();
	// The widget is created once and then reused: CloseInventory takes it off the viewport but
	// keeps the pointer.
	if (!InventoryWidget && PC)
	{
		InventoryWidget = CreateWidget<UOstrelInventoryUI>(PC, WidgetClass);
		if (InventoryWidget)
		{
			InventoryWidget->SetupInventory(this);
		}
	}
	if (!InventoryWidget)
	{
		// Without a widget the flag is taken back, otherwise chat would stay blocked and the next
		// press would try to close something never shown.
		bInventoryOpen = false;
		return;
	}
	InventoryWidget->AddToViewport(InventoryZOrder);
	InventoryWidget->RefreshInventoryDisplay();
	ShowOverlayCursor(true, InventoryWidget);
}

void AOstrelPlayer::CloseInventory()
{
	// Can be called when nothing is on the viewport; the flag, cursor and input mode are reset
	// either way.
	if (InventoryWidget && InventoryWidget->IsInViewport())
	{
		InventoryWidget->RemoveFromParent();
	}
	bInventoryOpen = false;
	ShowOverlayCursor(false);
	if (GEngine)
	{
		for (uint64 Key = FirstInventoryMessageKey; Key <= LastInventoryMessageKey; ++Key)
		{
			GEngine->RemoveOnScreenDebugMessage(Key);
		}
	}
}

void AOstrelPlayer::TogglePauseMenu()
{
	if (bInventoryOpen)
	{
		// With the inventory open this call ends in CloseInventory on every path, whether gameplay
		// input is accepted or not.
		ToggleInventory();
	}
	if (bPauseMenuOpen)
	{
		ClosePauseMenu();
		return;
	}
	APlayerController* PC = GetController<APlayerController>();
	if (!PC)
	{
		return;
	}
	UClass* WidgetClass = PauseMenuWidgetClass ? PauseMenuWidgetClass.Get() : UOstrelPauseMenu::StaticClass();
	// A new menu is made for each opening, unlike the inventory widget, and ClosePauseMenu drops
	// it. If creation fails, bPauseMenuOpen stays false and the next press tries again.
	PauseMenuWidget = CreateWidget<UOstrelPauseMenu>(PC, WidgetClass);
	if (!PauseMenuWidget)
	{
		return;
	}
	// The owner is set before the menu joins the viewport, so it is already known when the widget
	// is constructed on screen.
	PauseMenuWidget->SetOwningOstrelPlayer(this);
	PauseMenuWidget->SetIsFocusable(true);
	PauseMenuWidget->AddToViewport(PauseMenuZOrder);
	bPauseMenuOpen = true;
	// The menu takes the input alone while the world runs on: what was held goes up and the pawn stands still.
	ShowOverlayCursor(true, PauseMenuWidget, true);
}

void AOstrelPlayer::ClosePauseMenu()
{
	if (PauseMenuWidget && PauseMenuWidget->IsInViewport())
	{
		PauseMenuWidget->RemoveFromParent();
	}
	PauseMenuWidget = nullptr;
	bPauseMenuOpen = false;
	ShowOverlayCursor(false);
}

// ---- Hotkeys and the printout ----

void AOstrelPlayer::UseInventoryHotkey(int32 SlotIndex)
{
	// The number keys act only while the inventory is open; otherwise the press is ignored without
	// a message.
	if (!CanAcceptGameplayInput() || !Inventory || !bInventoryOpen)
	{
		return;
	}
	if (!Inventory->Items.IsValidIndex(SlotIndex))
	{
		// Slots count from 0 in code and from 1 on screen: index 2 is reported as slot 3.
		ShowScreenMessage(FString::Printf(TEXT("No item in slot %d"), SlotIndex + 1), FColor::Red, 2.0f);
		return;
	}
	const UOstrelItem* ItemDef = Inventory->Items[SlotIndex].ItemData.Get();
	// The name is copied before the item is used, because using it may change the Items array the
	// slot is read from.
	const FString Name = ItemDef ? ItemDef->DisplayName.ToString() : FString(TEXT("Unknown"));
	if (Inventory->UseItem(SlotIndex) == EInventoryResult::Success)
	{
		ShowScreenMessage(FString::Printf(TEXT("Used: %s"), *Name), FColor::Green, 3.0f);
	}
	else
	{
		ShowScreenMessage(FString::Printf(TEXT("Cannot use: %s"), *Name), CannotUseColor, 3.0f);
	}
}

void AOstrelPlayer::PrintInventoryDebug()
{
	if (!Inventory)
	{
		ShowScreenMessage(TEXT("ERROR: No inventory component!"), FColor::Red, 5.0f);
		return;
	}
	ShowScreenMessage(TEXT("========== INVENTORY =========="), FColor::Cyan, 5.0f);
	ShowScreenMessage(FString::Printf(TEXT("Slots: %d / %d"), Inventory->Items.Num(), Inventory->MaxSlots), FColor::White, 5.0f);
	for (int32 Index = 0; Index < Inventory->Items.Num(); ++Index)
	{
		const FOstrelItemInstance& Item = Inventory->Items[Index];
		const UOstrelItem* ItemDef = Item.ItemData.Get();
		// The suffix appears only for a durability above zero, rounded to a whole number: 87.6
		// prints as [88%].
		const FString Durability = Item.Durability > 0.0f ? FString::Printf(TEXT(" [%.0f%%]"), Item.Durability) : FString();
		ShowScreenMessage(FString::Printf(TEXT("[%d] %s x%d%s"), Index, ItemDef ? *ItemDef->DisplayName.ToString() : TEXT("Unknown Item"),
							  Item.StackCount, *Durability),
			FColor::Green, 5.0f);
	}
	if (Inventory->Items.IsEmpty())
	{
		ShowScreenMessage(TEXT("(empty)"), FColor::Yellow, 5.0f);
	}
	ShowScreenMessage(TEXT("================================"), FColor::Cyan, 5.0f);
	ShowScreenMessage(TEXT("Press [1-9] to use item, [Tab] to close"), FColor::White, 5.0f);
}

// ---- Development tools ----

bool AOstrelPlayer::PassesDevelopmentToolGuard() const
{
	// The game mode exists only on the server, so on a client this is always false. Tools started
	// by a client therefore have to reach the server before they test it.
	const UWorld* World = GetWorld();
	const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	return HasAuthority() && GameMode && GameMode->bAllowDevelopmentTools;
}

void AOstrelPlayer::ServerRequestStarterInventoryItems_Implementation()
{
	GrantStarterInventory();
}

void AOstrelPlayer::GrantStarterInventory()
{
	// The emptiness test is repeated on the server, so two requests in a row give the items once:
	// the second finds the inventory filled.
	if (!PassesDevelopmentToolGuard() || !Inventory || !Inventory->Items.IsEmpty())
	{
		return;
	}
	RuntimeStarterItems.Reset();
	for (const FStarterItem& Starter : StarterItems)
	{
		// A starter item that fails to load is skipped and the others are still granted.
		if (UOstrelItem* Item = LoadObject<UOstrelItem>(nullptr, Starter.Path))
		{
			RuntimeStarterItems.Add(Item);
			Inventory->AddItem(Item, Starter.Count, -1.0f);
		}
	}
}

void AOstrelPlayer::DebugTestInventory()
{
	// A client fails this guard and sends no request, so the key has an effect only for a player
	// with authority.
	if (!PassesDevelopmentToolGuard())
	{
		return;
	}
	if (!Inventory)
	{
		ShowScreenMessage(TEXT("ERROR: No inventory component!"), FColor::Red, 5.0f);
		return;
	}
	UOstrelItem* AlmondWater = LoadObject<UOstrelItem>(nullptr, AlmondWaterPath);
	if (AlmondWater)
	{
		// The items are added before the inventory is opened below. Once that succeeds the
		// inventory is no longer empty, and ToggleInventory does not add the starter items on top.
		const EInventoryResult Result = Inventory->AddItem(AlmondWater, 3, -1.0f);
		const TCHAR* Outcome = Result == EInventoryResult::Success		   ? TEXT("SUCCESS")
							   : Result == EInventoryResult::InventoryFull ? TEXT("INVENTORY FULL")
							   : Result == EInventoryResult::InvalidItem   ? TEXT("INVALID ITEM")
																		   : TEXT("FAILED");
		ShowScreenMessage(FString::Printf(TEXT("Added 3x Almond Water - %s"), Outcome), FColor::Yellow, 5.0f);
		ShowScreenMessage(FString::Printf(TEXT("Inventory now has %d items in %d slots"), Inventory->CountItemsOfType(AlmondWater),
							  Inventory->Items.Num()),
			FColor::Yellow, 5.0f);
	}
	// An open inventory is refreshed in place; calling ToggleInventory then would close it.
	if (bInventoryOpen && InventoryWidget)
	{
		InventoryWidget->RefreshInventoryDisplay();
	}
	else if (!bInventoryOpen)
	{
		ToggleInventory();
	}
}

void AOstrelPlayer::DebugWarpToPoolrooms()
{
	if (!DebugPoolroomsTheme)
	{
		UE_LOG(LogTemp, Error, TEXT("DebugWarpToPoolrooms: DebugPoolroomsTheme is NULL! Assign it in the player BP."));
		return;
	}
	WarpToTheme(DebugPoolroomsTheme);
}

void AOstrelPlayer::DebugWarpToLevelBang()
{
	if (!DebugLevelBangTheme)
	{
		UE_LOG(LogTemp, Error, TEXT("DebugWarpToLevelBang: DebugLevelBangTheme is NULL! Assign it in the player BP."));
		return;
	}
	WarpToTheme(DebugLevelBangTheme);
}

void AOstrelPlayer::WarpToTheme(UOstrelLevelTheme* Theme)
{
	if (HasAuthority())
	{
		// With authority the body is called directly, and it applies the same checks as a request
		// sent by a client.
		ServerDebugWarp_Implementation(Theme);
	}
	else
	{
		ServerDebugWarp(Theme);
	}
}

void AOstrelPlayer::ServerDebugWarp_Implementation(UOstrelLevelTheme* Theme)
{
	// The last stop before the level changes: the warps by key, by name and from the menu all pass
	// through these tests.
	if (!PassesDevelopmentToolGuard() || !CanAcceptGameplayInput() || !Theme)
	{
		return;
	}
	if (AOstrelLevelGenerator* Generator = FindLevelGenerator())
	{
		UE_LOG(LogTemp, Verbose, TEXT("DebugWarp: Switching to %s"), *Theme->LevelName.ToString());
		Generator->NoclipToLevel(Theme, this);
	}
}

void AOstrelPlayer::ServerDebugWarpByName_Implementation(FName LevelName)
{
	if (!PassesDevelopmentToolGuard() || !CanAcceptGameplayInput())
	{
		return;
	}
	const FString Request = LevelName.ToString().ToLower();
	TArray<UOstrelLevelTheme*> Route;
	// The route is rebuilt for each request, so a client can name only themes that pass the
	// route's own checks.
	GetExplorationRouteThemes(Route);
	for (UOstrelLevelTheme* Theme : Route)
	{
		const FString ThemeName = Theme->LevelName.ToString().ToLower();
		// Matches in either direction, and the first theme in route order wins. A request for "the
		// lobby level" finds a theme named "Lobby" by the second test. A theme with an empty name
		// can match only through its identity text.
		if (Theme->GetIdentitySearchText().Contains(Request) || (!ThemeName.IsEmpty() && Request.Contains(ThemeName)))
		{
			ServerDebugWarp_Implementation(Theme);
			return;
		}
	}
}

void AOstrelPlayer::RequestDevelopmentWarp(UOstrelLevelTheme* Theme)
{
	if (!Theme)
	{
		return;
	}
	// The menu is closed before the warp, which returns the cursor and input mode to the game.
	if (bPauseMenuOpen)
	{
		ClosePauseMenu();
	}
	if (HasAuthority())
	{
		ServerDebugWarp_Implementation(Theme);
		return;
	}
	const FString LevelName = Theme->LevelName.ToString();
	// A client sends a name instead of the theme itself, and the server looks it up in its own
	// route. The object's name stands in when LevelName is empty.
	ServerDebugWarpByName(FName(LevelName.IsEmpty() ? Theme->GetName() : LevelName));
}

void AOstrelPlayer::HandleNoclipInput()
{
	NoclipToNextRouteLevel();
}

void AOstrelPlayer::ServerRequestNoclip_Implementation()
{
	NoclipToNextRouteLevel();
}

void AOstrelPlayer::NoclipToNextRouteLevel()
{
	// A client cannot evaluate the development guard, so only authority is held to it here. The
	// client's request runs this same method on the server, where the guard applies.
	if ((HasAuthority() && !PassesDevelopmentToolGuard()) || !CanAcceptGameplayInput())
	{
		return;
	}
	if (!HasAuthority())
	{
		ServerRequestNoclip();
		return;
	}
	// The list is filled on first use and kept, so later presses walk a fixed order. It also feeds
	// GetExplorationRouteThemes, where themes set beforehand are added after those from the
	// registries.
	if (AvailableLevelThemes.IsEmpty())
	{
		TArray<UOstrelLevelTheme*> Route;
		GetExplorationRouteThemes(Route);
		for (UOstrelLevelTheme* Theme : Route)
		{
			AvailableLevelThemes.Add(Theme);
		}
		if (AvailableLevelThemes.IsEmpty())
		{
			return;
		}
	}
	// Found before the index moves, so a press with no generator does not skip a level.
	AOstrelLevelGenerator* Generator = FindLevelGenerator();
	if (!Generator)
	{
		return;
	}
	// Wraps round: with four themes, index 3 is followed by 0. The early return on an empty list
	// above keeps the divisor from being zero.
	CurrentLevelIndex = (CurrentLevelIndex + 1) % AvailableLevelThemes.Num();
	if (UOstrelLevelTheme* Theme = AvailableLevelThemes[CurrentLevelIndex])
	{
		Generator->NoclipToLevel(Theme, this);
	}
}

// ---- The development route ----

bool AOstrelPlayer::IsValidRouteTheme(const UOstrelLevelTheme* Theme)
{
	// Null is accepted and counts as invalid. A Custom level must also carry its own
	// CustomLevelId, since Custom by itself does not tell two such levels apart.
	if (!Theme || Theme->LevelId == EOstrelLevelId::Unknown || Theme->LevelArchetype == EOstrelLevelArchetype::Unknown ||
		(Theme->LevelId == EOstrelLevelId::Custom && Theme->CustomLevelId.IsNone()))
	{
		return false;
	}
	switch (Theme->LevelId)
	{
	case EOstrelLevelId::Level0:
		return Theme->LevelArchetype == EOstrelLevelArchetype::Maze;
	case EOstrelLevelId::Poolrooms:
		return Theme->LevelArchetype == EOstrelLevelArchetype::Poolrooms;
	case EOstrelLevelId::LevelFun:
		return Theme->LevelArchetype == EOstrelLevelArchetype::PartyMaze;
	case EOstrelLevelId::LevelBang:
		// The chase hallway is walked alone: no horde and no stalkers.
		return Theme->LevelArchetype == EOstrelLevelArchetype::LinearChase && Theme->bAbandonedHallway && !Theme->bHordeChase &&
			   !Theme->bAllowEntitySpawns && !Theme->bAllowSmilers;
	// Other identities are not tied to one archetype; the test above has already ruled out
	// Unknown.
	default:
		return true;
	}
}

void AOstrelPlayer::GetExplorationRouteThemes(TArray<UOstrelLevelTheme*>& OutThemes)
{
	// Earlier sources set the order: this pawn's registry, the game instance's, the pawn's own
	// list, then the fixed route. OutThemes is emptied first, so it must not be an array the
	// caller still needs.
	OutThemes.Reset();
	AddRegistryThemes(OutThemes, LevelRegistry);
	if (UOstrelGameInstance* GameInstance = GetGameInstance<UOstrelGameInstance>())
	{
		AddRegistryThemes(OutThemes, GameInstance->GetLevelRegistry());
	}
	for (UOstrelLevelTheme* Theme : AvailableLevelThemes)
	{
		if (Theme)
		{
			AddRouteTheme(OutThemes, Theme);
		}
	}
	for (const FRouteStop& Stop : CanonicalRoute)
	{
		// The quiet flags suppress the loader's own messages, leaving the single warning below for
		// a missing asset.
		UOstrelLevelTheme* Theme = LoadObject<UOstrelLevelTheme>(nullptr, Stop.Path, nullptr, LOAD_Quiet | LOAD_NoWarn);
		if (!Theme)
		{
			UE_LOG(LogTemp, Warning, TEXT("Ostrel development chooser: missing canonical theme '%s'; no replacement level was created."), Stop.Path);
			continue;
		}
		// The asset must match the stop before AddRouteTheme runs its general checks; a theme
		// already added from an earlier source keeps its place.
		if (Theme->LevelId != Stop.LevelId || Theme->LevelArchetype != Stop.Archetype)
		{
			WarnMismatchedRouteTheme(Theme);
			continue;
		}
		AddRouteTheme(OutThemes, Theme);
	}
}
