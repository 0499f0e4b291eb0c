#pragma once

#include "Core/Array.h"
#include "Core/String.h"

// The messages of the control channel that take a connection from its first packet to a joined player.
//   client Hello (versions, encryption token) -> server Upgrade (other release) or Failure, or
//   server EncryptionAck (the token was accepted; both sides switch to the key), then
//   server Challenge -> client Login (URL with options, unique id) -> server Welcome (map, game) or Failure ->
//   client Join -> server Failure or nothing (the player is in).
enum class ENetControlMessage : uint8
{
	Hello = 1,
	Upgrade = 2,
	Failure = 3,
	EncryptionAck = 4,
	Challenge = 5,
	Login = 6,
	Welcome = 7,
	Join = 8,
};

struct FNetControlMessage
{
	// Longest text a peer may send in any field.
	static constexpr int32 MaxTextChars = 4096;

	ENetControlMessage Type = ENetControlMessage::Hello;
	// Hello.
	FString ProjectVersion;
	uint32 ProtocolVersion = 0;
	uint32 CompatibleProtocolVersion = 0;
	FString EncryptionToken;
	// Upgrade, Failure.
	FString Message;
	// Login.
	FString RequestURL;
	FString UniqueId;
	// Welcome.
	FString Map;
	FString GameMode;

	explicit FNetControlMessage(ENetControlMessage InType = ENetControlMessage::Hello) : Type(InType) {}

	TArray<uint8> ToPayload() const;
	// False for an unknown type, a malformed or truncated payload, or text over the limit.
	static bool FromPayload(const TArray<uint8>& Payload, FNetControlMessage& OutMessage);
};
