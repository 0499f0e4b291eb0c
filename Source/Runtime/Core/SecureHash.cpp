/*
 * Computes SHA-1 digests through OpenSSL's EVP interface and converts them to and from hexadecimal
 * text. An FSHA1 owns one context that is kept ready for data: the constructor starts a message,
 * and Final stores the digest and starts the next. The one-shot helpers each end up running a
 * local hasher, so they share no state. OpenSSL failures go to check and are not reported to the
 * caller.
 */
#include "Core/SecureHash.h"

#include "Core/TypeHash.h"

#include <openssl/evp.h>

#include <charconv>

FString FSHAHash::ToString() const
{
	static constexpr char Digits[] = "0123456789ABCDEF";
	std::u16string Text;
	Text.reserve(sizeof(Hash) * 2);
	for (const uint8 Byte : Hash)
	{
		// High half first: byte 0x3A becomes "3" and then "A".
		Text.push_back(static_cast<TCHAR>(Digits[Byte >> 4]));
		Text.push_back(static_cast<TCHAR>(Digits[Byte & 0xF]));
	}
	return FString(std::move(Text));
}

bool FSHAHash::FromString(const FString& Text)
{
	if (Text.Len() != static_cast<int32>(sizeof(Hash) * 2))
	{
		return false;
	}
	// Parsed into a local array so that a bad digit halfway through leaves Hash untouched.
	uint8 Parsed[sizeof(Hash)] = {};
	for (size_t Index = 0; Index < sizeof(Parsed); ++Index)
	{
		const TCHAR High = Text[static_cast<int32>(Index * 2)];
		const TCHAR Low = Text[static_cast<int32>(Index * 2 + 1)];
		// Must come before the narrowing to char, which would turn U+0141 into 0x41 and accept it
		// as "A".
		if (High > 0x7F || Low > 0x7F)
		{
			return false;
		}
		const char Pair[2] = {static_cast<char>(High), static_cast<char>(Low)};
		const auto [End, Error] = std::from_chars(Pair, Pair + 2, Parsed[Index], 16);
		// from_chars succeeds on "3G" by stopping after the 3, so the end position has to be
		// tested too.
		if (Error != std::errc() || End != Pair + 2)
		{
			return false;
		}
	}
	std::copy(std::begin(Parsed), std::end(Parsed), Hash);
	return true;
}

uint32 GetTypeHash(const FSHAHash& Hash)
{
	uint32 Result = 0;
	for (size_t Index = 0; Index < sizeof(Hash.Hash); Index += 4)
	{
		// Shifts build each word low byte first, so the words do not depend on the machine's byte
		// order. The 20 bytes give five words.
		Result = HashCombine(Result, static_cast<uint32>(Hash.Hash[Index]) | (static_cast<uint32>(Hash.Hash[Index + 1]) << 8) |
										 (static_cast<uint32>(Hash.Hash[Index + 2]) << 16) |
										 (static_cast<uint32>(Hash.Hash[Index + 3]) << 24));
	}
	return Result;
}

FString LexToString(const FSHAHash& Hash)
{
	return Hash.ToString();
}

FSHA1::FSHA1() : Context(EVP_MD_CTX_new())
{
	check(Context != nullptr);
	Reset();
}

FSHA1::~FSHA1()
{
	EVP_MD_CTX_free(Context);
}

void FSHA1::Reset()
{
	const int bStarted = EVP_DigestInit_ex(Context, EVP_sha1(), nullptr);
	check(bStarted == 1);
}

void FSHA1::Update(const uint8* Data, uint64 Size)
{
	// Null or empty data adds nothing to the message, so HashBuffer on it returns the digest of
	// the empty message.
	if (!Data || Size == 0)
	{
		return;
	}
	const int bUpdated = EVP_DigestUpdate(Context, Data, static_cast<size_t>(Size));
	check(bUpdated == 1);
}

void FSHA1::Final()
{
	unsigned int Length = 0;
	const int bFinished = EVP_DigestFinal_ex(Context, Digest.Hash, &Length);
	check(bFinished == 1 && Length == sizeof(Digest.Hash));
	// A finished context takes no more data until it is started again. Digest is held apart from
	// it and keeps the result.
	Reset();
}

void FSHA1::GetHash(uint8* OutHash) const
{
	std::copy(std::begin(Digest.Hash), std::end(Digest.Hash), OutHash);
}

FSHAHash FSHA1::Finalize()
{
	Final();
	return Digest;
}

void FSHA1::HashBuffer(const void* Data, uint64 DataSize, uint8* OutHash)
{
	const FSHAHash Result = HashBuffer(Data, DataSize);
	std::copy(std::begin(Result.Hash), std::end(Result.Hash), OutHash);
}

FSHAHash FSHA1::HashBuffer(const void* Data, uint64 DataSize)
{
	FSHA1 Hasher;
	Hasher.Update(static_cast<const uint8*>(Data), DataSize);
	return Hasher.Finalize();
}

FSHAHash FSHA1::HashStringUtf8(const FString& Text)
{
	const std::string Utf8 = Text.ToUtf8();
	return HashBuffer(Utf8.data(), Utf8.size());
}
