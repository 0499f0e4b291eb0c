#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES-256-GCM under one fixed key (OpenSSL EVP). The key schedule is prepared once; each call supplies its own
// 96-bit nonce, which must never repeat under the same key.
class FAesGcm256
{
public:
	static constexpr int32 KeyBytes = 32;
	static constexpr int32 NonceBytes = 12;
	static constexpr int32 TagBytes = 16;

	FAesGcm256();
	~FAesGcm256();
	FAesGcm256(const FAesGcm256&) = delete;
	FAesGcm256& operator=(const FAesGcm256&) = delete;

	// False (and no key) unless the key has exactly 32 bytes.
	bool SetKey(const uint8* Key, int32 NumKeyBytes);
	bool HasKey() const { return bHasKey; }
	void ClearKey();

	// Appends the ciphertext of Plain, then the 16-byte tag, to Out. Aad is authenticated but not encrypted.
	bool Encrypt(const uint8* Nonce, const uint8* Aad, int32 AadBytes, const uint8* Plain, int32 PlainBytes, TArray<uint8>& Out);
	// Cipher is ciphertext followed by its tag. On success OutPlain holds the plaintext; on any failure (wrong key,
	// nonce, AAD, altered ciphertext or tag, too short) it returns false and OutPlain is empty.
	bool Decrypt(const uint8* Nonce, const uint8* Aad, int32 AadBytes, const uint8* Cipher, int32 CipherBytes, TArray<uint8>& OutPlain);

private:
	EVP_CIPHER_CTX* EncryptContext = nullptr;
	EVP_CIPHER_CTX* DecryptContext = nullptr;
	bool bHasKey = false;
};
