/*
 * Saves, loads and deletes one sealed sign-in record on disk. Saving checks the session, turns it
 * into JSON text, seals the bytes and moves the finished file into place; loading goes the other
 * way and ends with the same validity check, so both directions follow one set of rules. The
 * functions keep no state between calls: they share the path the caller passes, the temporary name
 * derived from it and the limits below. Clear text of the record sits in wiped buffers while it is
 * sealed or unsealed.
 */
#include "Ostrel_Grove/Framework/OstrelRememberedSession.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/PlatformProcess.h"
#include "Core/UserDataProtection.h"
#include "Ostrel_Grove/Framework/OstrelJsonText.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int32 TokenLength = 43;
constexpr int32 MaxNameLength = 128;
// Compared with the size on disk before the file is read, so a larger file is never loaded into
// memory: 16384 bytes pass, 16385 do not.
constexpr int64 MaxFileBytes = 16384;
const TCHAR* const ProtectionDescription = TEXT("PELLOW Ostrel sign-in");

// Clear-text bytes of the sealed record, wiped when they go.
struct FWipedBytes
{
	TArray<uint8> Bytes;
	// Being a destructor, this also covers early returns. OPENSSL_cleanse is used because a plain
	// memset just before the memory is freed may be optimised away.
	~FWipedBytes() { OPENSSL_cleanse(Bytes.GetData(), static_cast<size_t>(Bytes.Num())); }
};

bool IsTokenCharacter(TCHAR Character)
{
	return (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z') || (Character >= '0' && Character <= '9')
		|| Character == '-' || Character == '_';
}

// The temporary file sits in the same folder as the real one, so the rename stays within one file
// system and can replace the target in one step.
FString TempPathOf(const FString& FilePath)
{
	return FilePath + TEXT(".tmp");
}

// Writes the bytes to a file only this user may read, replacing what was there.
bool WritePrivateFile(const FString& FilePath, const TArray<uint8>& Bytes)
{
	const std::string Path = FilePath.ToUtf8();
	// O_NOFOLLOW makes the open fail when the file itself is a symbolic link; O_CLOEXEC keeps the
	// descriptor out of programs this process starts.
	const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (File < 0)
	{
		return false;
	}
	// The mode given to open counts only for a newly created file, so a leftover one is set to
	// 0600 here, before any byte is written.
	bool bOk = fchmod(File, 0600) == 0;
	int64 Done = 0;
	while (bOk && Done < Bytes.Num())
	{
		// A write may take only part of the bytes: if 200 of 500 went out, Done is 200 and the
		// next round offers the remaining 300.
		const ssize_t Wrote = write(File, Bytes.GetData() + Done, static_cast<size_t>(Bytes.Num() - Done));
		if (Wrote < 0 && errno == EINTR)
		{
			continue;
		}
		// Zero bytes written counts as failure too; otherwise the loop could spin without
		// progress.
		bOk = Wrote > 0;
		Done += Wrote > 0 ? Wrote : 0;
	}
	// fsync stands before "&& bOk" so that it runs even after a failed write, as close does below.
	// The bytes must reach the disk before the caller renames the file.
	bOk = fsync(File) == 0 && bOk;
	return close(File) == 0 && bOk;
}

// The file is this user's alone, as the key that seals it is: a regular file of this user that no one else may read,
// in a folder of this user that others may not enter (a looser folder is tightened; a looser file is not used).
bool IsPrivateSessionFile(const FString& FilePath)
{
	const std::string File = FilePath.ToUtf8();
	struct stat Info{};
	// lstat describes a link itself and not its target, so a symbolic link fails the regular-file
	// test below.
	if (lstat(File.c_str(), &Info) != 0)
	{
		return false;
	}
	// The mask 077 picks the group and other bits: 0600 leaves nothing and passes, 0640 leaves 040
	// and is refused.
	if (!S_ISREG(Info.st_mode) || Info.st_uid != geteuid() || (Info.st_mode & 077) != 0)
	{
		UE_LOG(LogTemp, Warning, TEXT("The remembered sign-in %s is not private to this user (mode %03o); it is not used."), *FilePath,
			static_cast<unsigned>(Info.st_mode & 0777));
		return false;
	}
	if (!FUserDataProtection::MakePrivateDirectory(FPaths::GetPath(FilePath)))
	{
		UE_LOG(LogTemp, Warning, TEXT("The folder of the remembered sign-in %s is not this user's; it is not used."), *FilePath);
		return false;
	}
	return true;
}

FString SerializeRecord(const FString& Origin, const FString& Token, const FString& DisplayName, const FDateTime& ExpiresAtUtc)
{
	const TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
	Record->SetStringField(TEXT("origin"), Origin);
	Record->SetStringField(TEXT("token"), Token);
	Record->SetStringField(TEXT("name"), DisplayName.Left(MaxNameLength));
	Record->SetStringField(TEXT("expires"), ExpiresAtUtc.ToIso8601());
	return WriteJsonObjectText(Record);
}
} // namespace

FString GetRememberedSessionPath()
{
	return FPaths::Combine(FPlatformProcess::UserSettingsDir(), TEXT("Pellow/Ostrel/Auth/remembered-session.bin"));
}

bool IsRememberedSessionValid(const FString& Origin, const FString& Token, const FDateTime& ExpiresAtUtc)
{
	if (!Origin.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || Token.Len() != TokenLength || FDateTime::UtcNow() >= ExpiresAtUtc)
	{
		return false;
	}
	for (int32 Index = 0; Index < Token.Len(); ++Index)
	{
		if (!IsTokenCharacter(Token[Index]))
		{
			return false;
		}
	}
	return true;
}

bool SaveRememberedSession(const FString& FilePath, const FString& Origin, const FString& Token, const FString& DisplayName,
	const FDateTime& ExpiresAtUtc)
{
	if (!IsRememberedSessionValid(Origin, Token, ExpiresAtUtc))
	{
		return false;
	}
	FWipedBytes Plain;
	const std::string Text = SerializeRecord(Origin, Token, DisplayName, ExpiresAtUtc).ToUtf8();
	Plain.Bytes.Append(reinterpret_cast<const uint8*>(Text.data()), static_cast<int32>(Text.size()));
	// This string is a second clear copy of the token, so it is wiped as soon as its bytes are in
	// Plain.
	OPENSSL_cleanse(const_cast<char*>(Text.data()), Text.size());
	TArray<uint8> Protected;
	if (!FUserDataProtection::Protect(Plain.Bytes, ProtectionDescription, Protected)
		|| !FUserDataProtection::MakePrivateDirectory(FPaths::GetPath(FilePath)))
	{
		return false;
	}
	const FString TempPath = TempPathOf(FilePath);
	// The rename runs only after a complete write, so a failed write leaves the previously
	// remembered session as it was.
	return WritePrivateFile(TempPath, Protected) && std::rename(TempPath.ToUtf8().c_str(), FilePath.ToUtf8().c_str()) == 0;
}

bool LoadRememberedSession(const FString& FilePath, const FString& ExpectedOrigin, FString& OutToken, FString& OutDisplayName)
{
	OutToken.Empty();
	OutDisplayName.Empty();
	// The sealed file, private to this user and within its size bounds
	const int64 Size = IFileManager::Get().FileSize(*FilePath);
	TArray<uint8> Protected;
	FWipedBytes Plain;
	// The order matters: size and ownership are checked before the content is read, and unsealing
	// comes last.
	if (Size < 1 || Size > MaxFileBytes || !IsPrivateSessionFile(FilePath) || !FFileHelper::LoadFileToArray(Protected, *FilePath)
		|| !FUserDataProtection::Unprotect(Protected, Plain.Bytes))
	{
		return false;
	}
	if (Plain.Bytes.Num() > 0 && Plain.Bytes.Last() == 0)
	{
		Plain.Bytes.Pop();
	}

	// The record, for this service and not yet expired
	const FString Text =
		FString::FromUtf8(std::string_view(reinterpret_cast<const char*>(Plain.Bytes.GetData()), static_cast<size_t>(Plain.Bytes.Num())));
	const TSharedPtr<FJsonObject> Record = ParseJsonObjectText(Text);
	FString Origin;
	FString Token;
	FString Expires;
	FDateTime ExpiresAtUtc;
	// Each test relies on the values filled in by the ones before it. The last one is given
	// ExpectedOrigin, so an expected origin that is not https fails even when the record matches
	// it.
	if (!Record.IsValid() || !Record->TryGetStringField(TEXT("origin"), Origin) || !Origin.Equals(ExpectedOrigin, ESearchCase::IgnoreCase)
		|| !Record->TryGetStringField(TEXT("token"), Token) || !Record->TryGetStringField(TEXT("expires"), Expires)
		|| !FDateTime::ParseIso8601(*Expires, ExpiresAtUtc) || !IsRememberedSessionValid(ExpectedOrigin, Token, ExpiresAtUtc))
	{
		return false;
	}
	FString Name;
	// The name is optional: the result is not checked, so a record without one still loads.
	Record->TryGetStringField(TEXT("name"), Name);
	OutToken = Token;
	OutDisplayName = Name.Left(MaxNameLength);
	return true;
}

void DeleteRememberedSession(const FString& FilePath)
{
	IFileManager::Get().Delete(*FilePath, false, true, true);
	IFileManager::Get().Delete(*TempPathOf(FilePath), false, true, true);
}
