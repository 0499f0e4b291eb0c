#pragma once

#include "Core/DateTime.h"
#include "Core/String.h"

// The remembered sign-in: one small file per user that keeps a browser sign-in's session across restarts, sealed
// for this user with the platform's data protection (FUserDataProtection), so that its bytes never hold the token
// in clear. The sealed text is a JSON object {"origin", "token", "name", "expires"}. The file and its folder are
// this user's alone (0600 in a 0700 folder). Reading and writing it needs only Core; when the game forgets it is the
// game instance's call (ForgetRememberedSession).

// "Pellow/Ostrel/Auth/remembered-session.bin" under the per-user data folder.
FString GetRememberedSessionPath();
// An https origin, a token of exactly 43 letters, digits, '-' or '_', and an expiry still to come.
bool IsRememberedSessionValid(const FString& Origin, const FString& Token, const FDateTime& ExpiresAtUtc);
// Writes the file through its ".tmp" sibling; false without touching the disk when the session is not valid.
bool SaveRememberedSession(const FString& FilePath, const FString& Origin, const FString& Token, const FString& DisplayName,
	const FDateTime& ExpiresAtUtc);
// True only for a valid, unexpired session of ExpectedOrigin (letter case ignored); on any failure the out values are
// empty.
bool LoadRememberedSession(const FString& FilePath, const FString& ExpectedOrigin, FString& OutToken, FString& OutDisplayName);
// Deletes the file and its ".tmp" sibling, quietly.
void DeleteRememberedSession(const FString& FilePath);
