// A player's progress between the game server and the account database: the save bodies the server writes while
// the player plays, and the profile reply that brings a joining player back to where they were.

#include "Ostrel_Grove/Framework/OstrelGameMode.h"

#include "Core/Guid.h"
#include "Core/Logging.h"
#include "Core/Math/Rotator.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Http/HttpModule.h"
#include "Http/IHttpResponse.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Persistence/OstrelProgressRecords.h"

namespace
{
// 0 standing, 1 crouched, 2 prone, as the movement reads it from the capsule; false for a capsule in none of them.
bool GetPawnStance(const AOstrelPlayer& Player, uint8& OutStance)
{
	const UOstrelCharacterMovement* Movement = Player.GetOstrelMovement();
	return Movement && Movement->GetStanceFromCapsule(OutStance);
}

// An inventory item must load as the game's item definition.
bool IsInventoryItemAvailable(const FString& AssetPath)
{
	return Cast<UOstrelItem>(StaticLoadObject(UOstrelItem::StaticClass(), nullptr, *AssetPath)) != nullptr;
}

// The stacks a profile lists, as fresh instances of their definitions carrying the stored identity, count and
// durability (the count cut to what one stack of the kind holds).
bool MakeProfileStacks(const TArray<FOstrelProfileItem>& Items, TArray<FOstrelItemInstance>& OutStacks)
{
	for (const FOstrelProfileItem& Item : Items)
	{
		const UOstrelItem* ItemDef = Cast<UOstrelItem>(StaticLoadObject(UOstrelItem::StaticClass(), nullptr, *Item.AssetPath));
		if (!ItemDef)
		{
			return false;
		}
		// CreateInstance applies the definition's own rules first, and the stored id and
		// durability then replace whatever the fresh instance carries. In the other order the
		// stored values would be lost.
		FOstrelItemInstance Stack = ItemDef->CreateInstance(Item.Count);
		Stack.UniqueId = Item.UniqueId;
		Stack.Durability = static_cast<float>(Item.Durability);
		OutStacks.Add(Stack);
	}
	return true;
}

// The inventory as a save body lists it.
TArray<FOstrelSaveInventoryEntry> MakeSaveEntries(const UOstrelInventory& Inventory)
{
	TArray<FOstrelSaveInventoryEntry> Entries;
	for (const FOstrelItemInstance& Stack : Inventory.Items)
	{
		FOstrelSaveInventoryEntry& Entry = Entries.AddDefaulted_GetRef();
		Entry.AssetPath = Stack.ItemData.ToString();
		Entry.UniqueId = Stack.UniqueId;
		Entry.StackCount = Stack.StackCount;
		Entry.Durability = Stack.Durability;
	}
	return Entries;
}
} // namespace

// Gathers one player's state from the session, pawn, controller and level generator, and claims
// the next save revision only once the body is built. A false result means there is nothing to
// commit, and callers must not use the out parameters then.
bool AOstrelGameMode::BuildPlayerSaveBody(APlayerController* PC, const FString& LevelId, FString& OutAccountId, FString& OutBody)
{
	FOstrelAuthenticatedPlayerSession Session;
	// HandleProfileResponse enters a player in both maps after restoring the inventory, and
	// RevokeSessionLease takes them out. A player missing from either map gets no save body, so a
	// half-loaded or revoked player cannot overwrite stored progress.
	if (!PC || !PlayerLifeIds.Contains(PC) || !PlayerSaveRevisions.Contains(PC) || LoginDatabaseURL.TrimStartAndEnd().IsEmpty() ||
		LoginDatabaseSavePath.TrimStartAndEnd().IsEmpty() || !GetAuthenticatedPlayerSession(PC, Session) ||
		!Session.bLoginDatabaseValidated)
	{
		return false;
	}
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(PC->GetPawn());
	AOstrelLevelGenerator* Generator = GetLevelGenerator();
	if (!Player || !Player->Inventory || !Generator || !Generator->bWorldSeedReady)
	{
		return false;
	}
	FPlayerThemeState ThemeState;
	// The theme is needed for its room size, which the checkpoint carries along with the position.
	// LoadSynchronous may block here if the asset is not in memory yet.
	const UOstrelLevelTheme* Theme =
		Generator->GetPlayerThemeStateByRef(Player, ThemeState) ? ThemeState.CurrentTheme.LoadSynchronous() : nullptr;
	if (!Theme)
	{
		return false;
	}

	FOstrelSaveBodySource Source;
	Source.Checkpoint.WorldSeed = Generator->WorldSeed;
	const FVector Location = Player->GetActorLocation();
	Source.Checkpoint.X = Location.X;
	Source.Checkpoint.Y = Location.Y;
	Source.Checkpoint.Z = Location.Z;
	// The view yaw comes from the controller and can lie outside half a turn either way.
	// NormalizeAxis brings it back into that range, so 270 is saved as -90.
	Source.Checkpoint.Yaw = FRotator::NormalizeAxis(PC->GetControlRotation().Yaw);
	Source.Checkpoint.RoomSize = Theme->RoomSize;
	// This is the only refusal in this method that ends the connection itself. The earlier checks
	// just return false, which CommitPlayerProgressSnapshot passes over silently, while a player
	// whose position cannot be stored must not keep playing.
	if (!GetPawnStance(*Player, Source.Checkpoint.Stance) || !Source.Checkpoint.IsValid())
	{
		EndPlayerConnection(PC, TEXT("Your server position could not be saved safely."));
		return false;
	}

	Source.AccountId = Session.AccountId;
	Source.PlayerAddress = Session.PlayerAddress;
	Source.ServerPublicIP = bPublicIPResolved ? ResolvedPublicIP : FString();
	Source.LevelId = LevelId;
	Source.LifeId = PlayerLifeIds.FindRef(PC);
	Source.CurrentStamina = Player->CurrentStamina;
	Source.MaxStamina = Player->MaxStamina;
	Source.CurrentSanity = Player->CurrentSanity;
	Source.MaxSanity = Player->MaxSanity;
	Source.Inventory = MakeSaveEntries(*Player->Inventory);
	if (const AOstrelPlayerState* PlayerState = PC->GetPlayerState<AOstrelPlayerState>())
	{
		Source.bHasProfileIdentity = true;
		Source.ProfileId = PlayerState->GetProfileId();
		Source.SaveSlotId = PlayerState->GetSaveSlotId();
	}
	// The stored number moves only after the body is built. At revision 7 the body carries 8; if
	// building fails the map still holds 7, and the next attempt uses 8 again.
	int64& Revision = PlayerSaveRevisions.FindOrAdd(PC);
	Source.Revision = Revision + 1;
	if (!FOstrelProgressRecords::BuildSaveBody(Source, OutBody))
	{
		return false;
	}
	Revision = Source.Revision;
	OutAccountId = Session.AccountId;
	return true;
}

// Builds a save body and hands it to CommitServerOperation under a new operation id. A body that
// cannot be built skips this snapshot, but a refused commit ends the connection, so the player
// does not go on earning progress that is not being stored.
void AOstrelGameMode::CommitPlayerProgressSnapshot(APlayerController* PC, const FString& LastKnownLevelId)
{
	FString AccountId;
	FString Body;
	if (!BuildPlayerSaveBody(PC, LastKnownLevelId, AccountId, Body))
	{
		return;
	}
	const FString OperationId = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	if (!CommitServerOperation(OperationId, TEXT("save"), AccountId, Body))
	{
		EndPlayerConnection(PC, TEXT("Server storage is unavailable. Progress cannot safely continue."));
	}
}

// The level goes onto the player state before the save, because
// AOstrelPlayerController::PawnLeavingGame reads it back from there for the last snapshot. A blank
// id changes nothing and writes nothing.
void AOstrelGameMode::RecordPlayerLevelSnapshot(APlayerController* PC, const FString& LastKnownLevelId)
{
	const FString LevelId = LastKnownLevelId.TrimStartAndEnd();
	if (!PC || LevelId.IsEmpty())
	{
		return;
	}
	if (AOstrelPlayerState* PlayerState = PC->GetPlayerState<AOstrelPlayerState>())
	{
		PlayerState->SetLastKnownLevelId(LevelId);
	}
	CommitPlayerProgressSnapshot(PC, LevelId);
}

// Starts the lookup of the server's public address and returns without waiting; the answer goes to
// HandleServerPublicIPResponse. An empty URL or a request that does not start leaves
// bPublicIPResolved false, and save bodies then carry an empty server address.
void AOstrelGameMode::ResolveServerPublicIP()
{
	const FString URL = ServerPublicIPResolveURL.TrimStartAndEnd();
	if (URL.IsEmpty())
	{
		UE_LOG(LogTemp, Error, TEXT("MasterServer: ServerPublicIPResolveURL is empty - all connections will be rejected"));
		bPublicIPResolved = false;
		return;
	}
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(URL);
	Request->SetVerb(TEXT("GET"));
	// The reply can arrive after the game mode is destroyed, so the lambda holds a weak pointer
	// and drops the reply in that case.
	Request->OnProcessRequestComplete().BindLambda(
		[WeakThis = TWeakObjectPtr<AOstrelGameMode>(this)](FHttpRequestPtr Completed, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			if (AOstrelGameMode* GameMode = WeakThis.Get())
			{
				GameMode->HandleServerPublicIPResponse(Completed, Response, bConnectedSuccessfully);
			}
		});
	if (!Request->ProcessRequest())
	{
		UE_LOG(LogTemp, Error, TEXT("MasterServer: Could not start public IP resolve request"));
		bPublicIPResolved = false;
	}
}

// Takes a joining player from the profile reply to a placed pawn: identity, world check, login,
// inventory, vitals, save records, arrival. Once the controller is known to exist, a failing step
// ends the connection and returns, so later steps can rely on the earlier ones.
void AOstrelGameMode::HandleProfileResponse(const TWeakObjectPtr<APlayerController>& WeakPC, const FString& PlayerName,
	FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	APlayerController* PC = WeakPC.Get();
	if (!PC)
	{
		return;
	}
	const bool bHasResponse = bConnectedSuccessfully && Response.IsValid();
	FOstrelProfileReply Reply;
	FString Failure;
	// A failed request is still passed to the reader, as code 0 with empty text, so the Failure
	// message for the player comes from one place.
	const bool bRead = FOstrelProgressRecords::ReadProfileResponse(bHasResponse, bHasResponse ? Response->GetResponseCode() : 0,
		bHasResponse ? Response->GetContentAsString() : FString(), PlayerName, IsInventoryItemAvailable, Reply, Failure);
	// The identity is kept even when the rest of the reply is refused, which is why this comes
	// before the bRead check.
	if (Reply.bIdentityRead)
	{
		if (AOstrelPlayerState* PlayerState = PC->GetPlayerState<AOstrelPlayerState>())
		{
			PlayerState->SetServerProfileSnapshot(Reply.ProfileId, Reply.SaveSlotId, Reply.LevelId);
		}
	}
	if (!bRead)
	{
		EndPlayerConnection(PC, Failure);
		return;
	}

	UOstrelGameInstance* GameInstance = GetGameInstance<UOstrelGameInstance>();
	UOstrelLevelTheme* Theme = GameInstance ? GameInstance->FindRegisteredThemeByStableId(Reply.LevelId) : nullptr;
	AOstrelLevelGenerator* Generator = GetLevelGenerator();
	// Checkpoint coordinates only fit the world they were saved in, so one saved under seed 41 is
	// refused while the generator runs seed 42. A reply without a checkpoint skips the seed
	// comparison.
	if (!Theme || !Generator || !Generator->bWorldSeedReady || (Reply.bHasCheckpoint && Reply.Checkpoint.WorldSeed != Generator->WorldSeed))
	{
		EndPlayerConnection(PC, TEXT("Your saved world is unavailable. Please reconnect after server maintenance."));
		return;
	}

	FinalizePlayerLogin(PC);
	// Looked up after FinalizePlayerLogin, so the restored items and vitals go to the pawn the
	// player holds once login is done.
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(PC->GetPawn());
	TArray<FOstrelItemInstance> Stacks;
	// The order matters: RestoreItems runs only when each listed definition has loaded, so a
	// partly filled Stacks never reaches the inventory.
	if (!Player || !Player->Inventory || !MakeProfileStacks(Reply.Items, Stacks) || !Player->Inventory->RestoreItems(Stacks))
	{
		EndPlayerConnection(PC, TEXT("Inventory could not be restored."));
		return;
	}
	// The reply gives stamina and sanity as percentages of the pawn's maximum: 40 with a maximum
	// of 150 becomes 150 * 40 * 0.01 = 60.
	const auto ApplyVitals = [Player, &Reply]()
	{
		Player->CurrentStamina = static_cast<float>(Player->MaxStamina * Reply.Stamina * 0.01);
		Player->CurrentSanity = static_cast<float>(Player->MaxSanity * Reply.Sanity * 0.01);
	};
	ApplyVitals();
	// From here on BuildPlayerSaveBody accepts the player, and the first save carries
	// Reply.Revision + 1. The entries exist before the arrival is tried, so a failed arrival has
	// to take them out again.
	PlayerLifeIds.Add(PC, Reply.LifeId);
	PlayerSaveRevisions.Add(PC, Reply.Revision);

	const FOstrelStanceCheckpoint* Checkpoint = Reply.bHasCheckpoint ? &Reply.Checkpoint : nullptr;
	if (!TravelPlayerArrival(Theme, Player, Checkpoint))
	{
		// No snapshot may ever be written for a player who was not placed where their progress says.
		PlayerLifeIds.Remove(PC);
		PlayerSaveRevisions.Remove(PC);
		EndPlayerConnection(PC, Reply.bHasCheckpoint
									? TEXT("Your checkpoint no longer has a safe floor or clear space. Server recovery is required.")
									: TEXT("A safe online arrival could not be prepared. Please reconnect."));
		return;
	}
	// Set a second time so that the stored values stand, whatever the arrival did to stamina or
	// sanity.
	ApplyVitals();
}

// PlacePlayerArrival, when set, replaces the generator completely. Otherwise a checkpoint restores
// the saved position, and a null one sends the pawn to the theme with no location requested.
bool AOstrelGameMode::TravelPlayerArrival(UOstrelLevelTheme* Theme, APawn* Pawn, const FOstrelStanceCheckpoint* Checkpoint)
{
	if (PlacePlayerArrival)
	{
		return PlacePlayerArrival(Theme, Pawn, Checkpoint);
	}
	AOstrelLevelGenerator* Generator = GetLevelGenerator();
	if (!Generator)
	{
		return false;
	}
	return Checkpoint ? Generator->RestorePlayerCheckpoint(Theme, Pawn, *Checkpoint)
					  : Generator->TravelPlayerToTheme(Theme, Pawn, TOptional<FVector>(), 0.0f, 0);
}
