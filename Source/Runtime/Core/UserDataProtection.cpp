/*
 * Seals and opens small blobs with AES-256-GCM under a key file held in the user's settings
 * folder. Protect and Unprotect both go through LoadUserKey, which first makes the folder private,
 * then reads the key, and creates one only when sealing. Protect builds the header, draws a nonce
 * and lets Seal append ciphertext and tag; Unprotect checks the lengths in the same layout before
 * Open verifies the tag. Nothing is cached, so each call that gets as far as needing the key reads
 * it from disk again, and the key buffers are wiped on scope exit.
 */
#include "Core/UserDataProtection.h"

#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/PlatformProcess.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr uint8 Magic[] = {'O', 'G', 'D', 'P'};
constexpr uint8 FormatVersion = 1;
// 12 bytes is OpenSSL's default nonce length for GCM, which is why Seal and Open never set a
// length on the context.
constexpr int32 NonceBytes = 12;
constexpr int32 TagBytes = 16;

// The key, wiped when it goes out of scope.
struct FUserKey
{
	std::array<uint8, FUserDataProtection::KeyBytes> Bytes{};
	~FUserKey() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

struct FCipherContextDeleter
{
	void operator()(EVP_CIPHER_CTX* Context) const { EVP_CIPHER_CTX_free(Context); }
};
using FCipherContext = std::unique_ptr<EVP_CIPHER_CTX, FCipherContextDeleter>;

// Missing is kept apart from Unsafe because only Missing lets LoadUserKey create a key. A file
// that exists but fails a check is reported and left as it is.
enum class EKeyRead : uint8
{
	Read,
	Missing,
	Unsafe,
};

EKeyRead ReadKeyFile(const std::string& Path, FUserKey& OutKey)
{
	// O_NOFOLLOW makes a symbolic link at the final name fail with an error other than ENOENT, so
	// it counts as Unsafe and not as Missing.
	const int File = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
	if (File < 0)
	{
		return errno == ENOENT ? EKeyRead::Missing : EKeyRead::Unsafe;
	}
	struct stat Info{};
	// The checks use the open descriptor, not the path, so they describe the same file that is
	// read below even if the name is replaced meanwhile. The mask 077 covers all group and other
	// permissions: 0600 passes, 0640 does not.
	bool bSafe = fstat(File, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_uid == geteuid() && (Info.st_mode & 077) == 0
		&& Info.st_size == FUserDataProtection::KeyBytes;
	size_t Done = 0;
	while (bSafe && Done < OutKey.Bytes.size())
	{
		const ssize_t Got = read(File, OutKey.Bytes.data() + Done, OutKey.Bytes.size() - Done);
		if (Got < 0 && errno == EINTR)
		{
			continue;
		}
		// Zero means the file ended before 32 bytes were read, which is as much a failure as a
		// read error. A shorter positive read just continues at the new offset.
		bSafe = Got > 0;
		Done += Got > 0 ? static_cast<size_t>(Got) : 0;
	}
	close(File);
	return bSafe ? EKeyRead::Read : EKeyRead::Unsafe;
}

// Writes a fresh key beside the final name and links it into place, so that of two processes making the key at
// once exactly one key wins and both use it.
bool CreateKeyFile(const std::string& Path)
{
	FUserKey Fresh;
	if (RAND_bytes(Fresh.Bytes.data(), static_cast<int>(Fresh.Bytes.size())) != 1)
	{
		return false;
	}
	const std::string Temp = Path + "." + std::to_string(getpid()) + ".tmp";
	// Clears a leftover from an earlier process that had the same id; otherwise O_EXCL would make
	// the open below fail.
	unlink(Temp.c_str());
	const int File = open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (File < 0)
	{
		return false;
	}
	const bool bWritten = write(File, Fresh.Bytes.data(), Fresh.Bytes.size()) == static_cast<ssize_t>(Fresh.Bytes.size())
		&& fsync(File) == 0;
	close(File);
	// link refuses to replace an existing name, where rename would overwrite it. EEXIST therefore
	// means another process has already put its key in place, and that counts as success. The data
	// is synced first, so the final name never appears before the key bytes are written.
	const bool bLinked = bWritten && (link(Temp.c_str(), Path.c_str()) == 0 || errno == EEXIST);
	unlink(Temp.c_str());
	return bLinked;
}

bool LoadUserKey(bool bCreate, FUserKey& OutKey)
{
	const std::string KeyPath = FUserDataProtection::GetKeyPath().ToUtf8();
	const FString Folder = FString::FromUtf8(KeyPath.substr(0, KeyPath.rfind('/')));
	if (!FUserDataProtection::MakePrivateDirectory(Folder))
	{
		UE_LOG(LogTemp, Warning, TEXT("The data protection folder %s cannot be made private to this user."), *Folder);
		return false;
	}
	EKeyRead Result = ReadKeyFile(KeyPath, OutKey);
	if (Result == EKeyRead::Missing && bCreate && CreateKeyFile(KeyPath))
	{
		// Reads the file back instead of taking the bytes just generated, because the key in place
		// may be the one another process linked first. It also puts a new key through the same
		// checks as an old one.
		Result = ReadKeyFile(KeyPath, OutKey);
	}
	if (Result == EKeyRead::Unsafe)
	{
		UE_LOG(LogTemp, Warning, TEXT("The data protection key %s is not a private 32-byte file of this user; nothing is protected with it."),
			*FUserDataProtection::GetKeyPath());
	}
	return Result == EKeyRead::Read;
}

TArray<uint8> MakeHeader(const FString& Description)
{
	const std::string Text = Description.ToUtf8();
	TArray<uint8> Header;
	Header.Append(Magic, sizeof(Magic));
	Header.Add(FormatVersion);
	// The length fits in one byte because Protect has already turned away descriptions above 255
	// UTF-8 bytes.
	Header.Add(static_cast<uint8>(Text.size()));
	Header.Append(reinterpret_cast<const uint8*>(Text.data()), static_cast<int32>(Text.size()));
	return Header;
}

// Appends ciphertext and tag to whatever Out already holds. Header and Nonce must not point into
// Out, since growing it can move its storage. On failure Out keeps partly written bytes, which
// Protect discards.
bool Seal(const FUserKey& Key, const TArray<uint8>& Header, const uint8* Nonce, const TArray<uint8>& Plain, TArray<uint8>& Out)
{
	FCipherContext Context(EVP_CIPHER_CTX_new());
	int Length = 0;
	const int32 Start = Out.Num();
	Out.AddUninitialized(Plain.Num() + TagBytes);
	// GCM fixes this order: the header goes in first with a null output, which marks it as
	// authenticated but not encrypted, then the plaintext, and the tag can be fetched only after
	// the final call. The ciphertext is as long as the plaintext, so the tag starts at Start +
	// Plain.Num().
	bool bOk = Context && EVP_EncryptInit_ex(Context.get(), EVP_aes_256_gcm(), nullptr, Key.Bytes.data(), Nonce) == 1
		&& EVP_EncryptUpdate(Context.get(), nullptr, &Length, Header.GetData(), Header.Num()) == 1
		&& EVP_EncryptUpdate(Context.get(), Out.GetData() + Start, &Length, Plain.GetData(), Plain.Num()) == 1
		&& EVP_EncryptFinal_ex(Context.get(), Out.GetData() + Start + Length, &Length) == 1
		&& EVP_CIPHER_CTX_ctrl(Context.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, Out.GetData() + Start + Plain.Num()) == 1;
	return bOk;
}

// CipherBytes includes the trailing tag and must be at least TagBytes, which Unprotect ensures
// with its length check.
bool Open(const FUserKey& Key, const uint8* Header, int32 HeaderBytes, const uint8* Nonce, const uint8* Cipher, int32 CipherBytes,
	TArray<uint8>& OutPlain)
{
	const int32 PlainBytes = CipherBytes - TagBytes;
	FCipherContext Context(EVP_CIPHER_CTX_new());
	OutPlain.SetNumZeroed(PlainBytes);
	int Length = 0;
	std::array<uint8, TagBytes> Tag{};
	std::memcpy(Tag.data(), Cipher + PlainBytes, TagBytes);
	const bool bOk = Context && EVP_DecryptInit_ex(Context.get(), EVP_aes_256_gcm(), nullptr, Key.Bytes.data(), Nonce) == 1
		&& EVP_DecryptUpdate(Context.get(), nullptr, &Length, Header, HeaderBytes) == 1
		&& EVP_DecryptUpdate(Context.get(), OutPlain.GetData(), &Length, Cipher, PlainBytes) == 1
		&& EVP_CIPHER_CTX_ctrl(Context.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, Tag.data()) == 1
		&& EVP_DecryptFinal_ex(Context.get(), OutPlain.GetData() + Length, &Length) == 1;
	// Decryption writes plaintext before the final call has verified the tag, so on a mismatch
	// those bytes are wiped before the array is released.
	if (!bOk)
	{
		OPENSSL_cleanse(OutPlain.GetData(), static_cast<size_t>(OutPlain.Num()));
		OutPlain.Empty();
	}
	return bOk;
}
} // namespace

bool FUserDataProtection::MakePrivateDirectory(const FString& Folder)
{
	const std::string Path = Folder.ToUtf8();
	// Creates the path one level at a time: "/home/a/b" tries "/home", "/home/a", then the whole
	// path when no slash is left. Starting the search at 1 skips the leading slash. Existing
	// parents keep their permissions; only the last folder is checked and tightened below.
	for (size_t Slash = Path.find('/', 1); ; Slash = Path.find('/', Slash + 1))
	{
		const std::string Part = Path.substr(0, Slash);
		if (!Part.empty() && mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST)
		{
			return false;
		}
		if (Slash == std::string::npos)
		{
			break;
		}
	}
	struct stat Info{};
	// lstat does not follow links, so a symbolic link in place of the folder is refused.
	if (lstat(Path.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != geteuid())
	{
		return false;
	}
	return (Info.st_mode & 077) == 0 || chmod(Path.c_str(), 0700) == 0;
}

FString FUserDataProtection::GetKeyPath()
{
	return FPaths::Combine(FPlatformProcess::UserSettingsDir(), TEXT("DataProtection/user.key"));
}

bool FUserDataProtection::Protect(const TArray<uint8>& Plain, const FString& Description, TArray<uint8>& OutBlob)
{
	OutBlob.Empty();
	if (Description.ToUtf8().size() > MaxDescriptionBytes)
	{
		return false;
	}
	FUserKey Key;
	if (!LoadUserKey(true, Key))
	{
		return false;
	}
	std::array<uint8, NonceBytes> Nonce{};
	if (RAND_bytes(Nonce.data(), NonceBytes) != 1)
	{
		return false;
	}
	// The same header bytes are stored in the blob and authenticated by Seal, so a later change to
	// the version or description makes Open fail.
	const TArray<uint8> Header = MakeHeader(Description);
	OutBlob = Header;
	OutBlob.Append(Nonce.data(), NonceBytes);
	if (!Seal(Key, Header, Nonce.data(), Plain, OutBlob))
	{
		OutBlob.Empty();
		return false;
	}
	return true;
}

bool FUserDataProtection::Unprotect(const TArray<uint8>& Blob, TArray<uint8>& OutPlain, FString* OutDescription)
{
	OutPlain.Empty();
	constexpr int32 FixedHeaderBytes = sizeof(Magic) + 2;
	if (Blob.Num() < FixedHeaderBytes || std::memcmp(Blob.GetData(), Magic, sizeof(Magic)) != 0 || Blob[sizeof(Magic)] != FormatVersion)
	{
		return false;
	}
	// With a 6-byte description the header is 6 + 6 = 12 bytes, and the smallest acceptable blob
	// is 12 + 12 + 16 = 40, which holds an empty plaintext.
	const int32 HeaderBytes = FixedHeaderBytes + Blob[sizeof(Magic) + 1];
	if (Blob.Num() < HeaderBytes + NonceBytes + TagBytes)
	{
		return false;
	}
	FUserKey Key;
	// No key is created here, because a fresh one could not open a blob that already exists.
	if (!LoadUserKey(false, Key))
	{
		return false;
	}
	const uint8* Nonce = Blob.GetData() + HeaderBytes;
	if (!Open(Key, Blob.GetData(), HeaderBytes, Nonce, Nonce + NonceBytes, Blob.Num() - HeaderBytes - NonceBytes, OutPlain))
	{
		return false;
	}
	// Filled in only after the tag has been verified; on every failure the caller's string is left
	// untouched.
	if (OutDescription)
	{
		*OutDescription = FString::FromUtf8(std::string_view(reinterpret_cast<const char*>(Blob.GetData() + FixedHeaderBytes),
			static_cast<size_t>(HeaderBytes - FixedHeaderBytes)));
	}
	return true;
}
