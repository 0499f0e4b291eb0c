#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/String.h"

// The outcome of asking the game for a connection key, as the engine's encryption handshake passes it around.
enum class EEncryptionResponse : uint8
{
	Failure,
	Success,
	NoKey,
	InvalidToken,
	InvalidParams,
};

// What the game asks for a connection whose encryption could not be set up. The engine refuses such a connection
// whatever the answer: an unencrypted join after a failed key would send in clear what should not be.
enum class EEncryptionFailureAction : uint8
{
	Default,
	RejectConnection,
	AllowConnection,
};

struct FEncryptionData
{
	// The 32-byte AES-256-GCM key.
	TArray<uint8> Key;
	TArray<uint8> Fingerprint;
	FString Identifier;
};

struct FEncryptionKeyResponse
{
	EEncryptionResponse Response = EEncryptionResponse::Failure;
	FString ErrorMsg;
	FEncryptionData EncryptionData;

	FEncryptionKeyResponse() = default;
	FEncryptionKeyResponse(EEncryptionResponse InResponse, const FString& InErrorMsg) : Response(InResponse), ErrorMsg(InErrorMsg) {}
};

// Answers a key request; the game may call it at once or later (after a web request), exactly once.
DECLARE_DELEGATE_OneParam(FOnEncryptionKeyResponse, const FEncryptionKeyResponse&);
