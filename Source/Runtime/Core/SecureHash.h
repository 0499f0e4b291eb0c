#pragma once

#include "Core/String.h"

#include <algorithm>
#include <iterator>

// A 20-byte SHA-1 digest. Its text form (40 uppercase hexadecimal digits) names files on disk, so it must stay
// exactly that.
class FSHAHash
{
public:
	uint8 Hash[20] = {};

	// 40 uppercase hexadecimal digits.
	FString ToString() const;
	// Reads 40 hexadecimal digits (either case); false, with the hash untouched, for anything else.
	bool FromString(const FString& Text);

	friend bool operator==(const FSHAHash& A, const FSHAHash& B) { return std::equal(std::begin(A.Hash), std::end(A.Hash), std::begin(B.Hash)); }
	friend bool operator!=(const FSHAHash& A, const FSHAHash& B) { return !(A == B); }
};

uint32 GetTypeHash(const FSHAHash& Hash);
FString LexToString(const FSHAHash& Hash);

struct evp_md_ctx_st;

// SHA-1 over a byte stream (OpenSSL). Feed data with Update, end the message with Final, read it with GetHash.
// Final also starts a fresh message, so the object can be reused without Reset.
class FSHA1
{
public:
	static constexpr int32 DigestSize = 20;

	FSHA1();
	~FSHA1();
	FSHA1(const FSHA1&) = delete;
	FSHA1& operator=(const FSHA1&) = delete;

	// Drops any data fed since the last Final.
	void Reset();
	void Update(const uint8* Data, uint64 Size);
	void Final();
	// The digest of the message ended by the last Final (zero before the first).
	void GetHash(uint8* OutHash) const;
	// Final, then the digest.
	FSHAHash Finalize();

	static void HashBuffer(const void* Data, uint64 DataSize, uint8* OutHash);
	static FSHAHash HashBuffer(const void* Data, uint64 DataSize);
	// The digest of the text's UTF-8 bytes without a terminator: how names derived from keys are hashed.
	static FSHAHash HashStringUtf8(const FString& Text);

private:
	evp_md_ctx_st* Context = nullptr;
	FSHAHash Digest;
};
