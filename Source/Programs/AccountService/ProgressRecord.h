#pragma once

#include "JsonFields.h"

#include <cstdint>
#include <string>

namespace AccountService
{
// A player's stored progress. Record holds the members the profile reply gives back as they were saved:
// "last_level_id", "checkpoint", "stamina", "sanity" and "inventory".
struct FProgress
{
	int64_t LifeId = 1;
	int64_t Revision = 0;
	FJson Record;
};

// What a new account, and every new life, starts from: the first level, full vitals, nothing carried.
FJson FreshLifeRecord();

struct FSaveRequest
{
	std::string AccountId;
	int64_t LifeId = 0;
	int64_t Revision = 0;
	FJson Record;
};

struct FDeathRequest
{
	std::string AccountId;
	std::string EventId;
	int64_t LifeId = 0;
};

// A save body as the game's server writes it. Refuses anything the profile load would later refuse, so a bad
// save can never lock a player out of their own progress.
bool ParseSaveBody(const FJson& Body, FSaveRequest& Out, std::string& OutReason);

// A death body; the event id is returned upper-cased because the game compares ids without regard to case.
bool ParseDeathBody(const FJson& Body, FDeathRequest& Out, std::string& OutReason);

// The profile reply the game's server applies when the player joins.
FJson BuildProfileReply(const std::string& AccountId, const std::string& DisplayName, const FProgress& Progress);
} // namespace AccountService
