/*
 * Checks save and death bodies, turns them into request structs, and builds the profile reply from
 * stored progress. Both parsers check all the fields they use before writing to Out, so a refusal
 * leaves Out untouched and puts the cause in OutReason. ParseSaveBody and FreshLifeRecord produce
 * the same five record members, which BuildProfileReply reads back.
 */
#include "ProgressRecord.h"

#include <algorithm>
#include <cctype>

namespace AccountService
{
namespace
{
// Below 2^53, up to which a double holds whole numbers exactly, so an id that arrives in
// floating-point form loses nothing.
constexpr int64_t MaxLifeId = int64_t(1) << 52;
constexpr int64_t MaxRevision = int64_t(1) << 52;
constexpr size_t MaxInventoryEntries = 100;
constexpr size_t MaxTextField = 256;

// The size test comes first because std::equal reads as many characters of Text as Prefix has. The
// casts are needed because std::tolower is undefined for most negative char values.
bool StartsWithIgnoringCase(std::string_view Text, std::string_view Prefix)
{
	return Text.size() >= Prefix.size()
		&& std::equal(Prefix.begin(), Prefix.end(), Text.begin(),
			[](char A, char B) { return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B)); });
}

// Both ends count: 0 and 100 pass, 100.5 does not. A missing or non-numeric member fails, as
// NumberField gives nothing.
bool IsPercent(const FJson& Body, std::string_view Key)
{
	const auto Value = NumberField(Body, Key);
	return Value && *Value >= 0.0 && *Value <= 100.0;
}

bool IsValidInventoryEntry(const FJson& Entry)
{
	if (!Entry.is_object())
	{
		return false;
	}
	const auto Asset = StringField(Entry, "asset");
	const auto Id = StringField(Entry, "id");
	// Lengths are in bytes, so text in multi-byte UTF-8 reaches the 256 limit with fewer
	// characters. A count of 0 is refused: an entry stands for at least one item.
	return Asset && StartsWithIgnoringCase(*Asset, "/Game/") && Asset->size() <= MaxTextField && Id && !Id->empty()
		&& Id->size() <= MaxTextField && IntegralField(Entry, "count", 1, 999) && IsPercent(Entry, "durability");
}

bool IsEventIdCharacter(char C)
{
	return std::isalnum(static_cast<unsigned char>(C)) || C == '-';
}
} // namespace

FJson FreshLifeRecord()
{
	return FJson{{"last_level_id", "Level0"}, {"checkpoint", nullptr}, {"stamina", 100}, {"sanity", 100}, {"inventory", FJson::array()}};
}

bool ParseSaveBody(const FJson& Body, FSaveRequest& Out, std::string& OutReason)
{
	const auto AccountId = StringField(Body, "account_id");
	if (!AccountId || AccountId->empty())
	{
		OutReason = "A save needs an account_id.";
		return false;
	}
	const auto LifeId = IntegralField(Body, "life_id", 0, MaxLifeId);
	const auto Revision = IntegralField(Body, "revision", 0, MaxRevision);
	if (!LifeId || !Revision)
	{
		OutReason = "A save needs a whole life_id and revision.";
		return false;
	}
	const auto LevelId = StringField(Body, "last_level_id");
	if (!LevelId || LevelId->empty() || LevelId->size() > MaxTextField)
	{
		OutReason = "A save needs a last_level_id.";
		return false;
	}
	if (!IsPercent(Body, "stamina") || !IsPercent(Body, "sanity"))
	{
		OutReason = "Stamina and sanity must be numbers from 0 to 100.";
		return false;
	}
	const auto Inventory = Body.find("inventory");
	if (Inventory == Body.end() || !Inventory->is_array() || Inventory->size() > MaxInventoryEntries
		|| !std::all_of(Inventory->begin(), Inventory->end(), IsValidInventoryEntry))
	{
		OutReason = "The inventory is missing or malformed.";
		return false;
	}
	const auto Checkpoint = Body.find("checkpoint");
	// A body without a checkpoint is accepted and stored as null, just like an explicit null.
	if (Checkpoint != Body.end() && !Checkpoint->is_object() && !Checkpoint->is_null())
	{
		OutReason = "The checkpoint must be an object or null.";
		return false;
	}

	Out.AccountId = *AccountId;
	Out.LifeId = *LifeId;
	Out.Revision = *Revision;
	// Looking up a missing key in a const object is not allowed, so Body["stamina"] and
	// Body["sanity"] rely on the IsPercent checks above. Other top-level members of the body are
	// dropped, but the checkpoint and inventory entries are copied whole, with any extra members
	// they have.
	Out.Record = FJson{{"last_level_id", *LevelId},
		{"checkpoint", Checkpoint == Body.end() ? FJson(nullptr) : *Checkpoint},
		{"stamina", Body["stamina"]},
		{"sanity", Body["sanity"]},
		{"inventory", *Inventory}};
	return true;
}

bool ParseDeathBody(const FJson& Body, FDeathRequest& Out, std::string& OutReason)
{
	const auto AccountId = StringField(Body, "account_id");
	const auto EventId = StringField(Body, "event_id");
	const auto LifeId = IntegralField(Body, "life_id", 0, MaxLifeId);
	if (!AccountId || AccountId->empty())
	{
		OutReason = "A death needs an account_id.";
		return false;
	}
	if (!EventId || EventId->empty() || EventId->size() > 64 || !std::all_of(EventId->begin(), EventId->end(), IsEventIdCharacter))
	{
		OutReason = "A death needs an event_id.";
		return false;
	}
	if (!LifeId)
	{
		OutReason = "A death needs a whole life_id.";
		return false;
	}
	Out.AccountId = *AccountId;
	Out.EventId = *EventId;
	// Done after the character check, which leaves only letters, digits and hyphens: "ab-1" and
	// "AB-1" become the same id.
	std::transform(Out.EventId.begin(), Out.EventId.end(), Out.EventId.begin(),
		[](char C) { return static_cast<char>(std::toupper(static_cast<unsigned char>(C))); });
	Out.LifeId = *LifeId;
	return true;
}

FJson BuildProfileReply(const std::string& AccountId, const std::string& DisplayName, const FProgress& Progress)
{
	const FJson Fresh = FreshLifeRecord();
	// A member the stored record lacks comes from the fresh life instead. With a default
	// FProgress, Record is null and contains is false for every key, so the reply shows a fresh
	// life. The contains test also keeps the const lookup from being made with a missing key.
	auto Stored = [&](const char* Key) { return Progress.Record.contains(Key) ? Progress.Record[Key] : Fresh[Key]; };
	return FJson{{"account_id", AccountId},
		{"display_name", DisplayName},
		{"profile_id", AccountId},
		{"save_slot_id", "primary"},
		{"last_level_id", Stored("last_level_id")},
		{"life_id", Progress.LifeId},
		{"revision", Progress.Revision},
		{"stamina", Stored("stamina")},
		{"sanity", Stored("sanity")},
		{"inventory", Stored("inventory")},
		{"checkpoint", Stored("checkpoint")}};
}
} // namespace AccountService
