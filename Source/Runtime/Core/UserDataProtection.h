#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

// Protects small secrets (a remembered sign-in) for the current user of this machine, as the platform's data
// protection does elsewhere: the bytes are sealed with AES-256-GCM under a 256-bit key that lives in this user's
// per-user folder, in "DataProtection/user.key" (folder 0700, file 0600, made on first use). A protected blob is
// "OGDP", one version byte, the description's length (one byte) and UTF-8 bytes, a 12-byte random nonce, then the
// ciphertext and its tag; everything before the nonce is authenticated too. There is no clear-text fallback: when
// the key cannot be made or read safely (a key file that others may read, or that is not this user's), every call
// fails.
class FUserDataProtection
{
public:
	static constexpr int32 KeyBytes = 32;
	static constexpr int32 MaxDescriptionBytes = 255;

	// Seals Plain; false (and OutBlob empty) on any failure.
	static bool Protect(const TArray<uint8>& Plain, const FString& Description, TArray<uint8>& OutBlob);
	// Opens a blob sealed by Protect for this user; false (and OutPlain empty) for a blob that is damaged, cut short,
	// of another user or key, or when the key is not there. OutDescription, when given, receives the description.
	static bool Unprotect(const TArray<uint8>& Blob, TArray<uint8>& OutPlain, FString* OutDescription = nullptr);

	// The key file of the current user.
	static FString GetKeyPath();
	// Makes the folder (and missing parents) for this user alone, for files protected with this class; an existing
	// folder must be this user's and loses any access of others.
	static bool MakePrivateDirectory(const FString& Path);
};
