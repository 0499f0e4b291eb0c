/*
 * Encrypts and decrypts buffers with AES-256-GCM through two OpenSSL contexts, one per direction,
 * owned by the object for its whole life. SetKey loads cipher, nonce length and key into both;
 * Encrypt and Decrypt then start each message by passing a nonce alone, which reuses the expanded
 * key. Each message changes its context, so two threads must not encrypt, or decrypt, through one
 * object at the same time.
 */
#include "Net/AesGcm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

FAesGcm256::FAesGcm256() : EncryptContext(EVP_CIPHER_CTX_new()), DecryptContext(EVP_CIPHER_CTX_new())
{
	check(EncryptContext && DecryptContext);
}

FAesGcm256::~FAesGcm256()
{
	EVP_CIPHER_CTX_free(EncryptContext);
	EVP_CIPHER_CTX_free(DecryptContext);
}

bool FAesGcm256::SetKey(const uint8* Key, int32 NumKeyBytes)
{
	// Clearing comes first, so a refused key also removes the one that was set before.
	ClearKey();
	if (!Key || NumKeyBytes != KeyBytes)
	{
		return false;
	}
	// For each context the cipher must come first, as the nonce length is a setting of it, and the
	// key last. A failed step stops the chain and bHasKey stays false.
	const bool bReady = EVP_EncryptInit_ex(EncryptContext, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
						EVP_CIPHER_CTX_ctrl(EncryptContext, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1 &&
						EVP_EncryptInit_ex(EncryptContext, nullptr, nullptr, Key, nullptr) == 1 &&
						EVP_DecryptInit_ex(DecryptContext, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
						EVP_CIPHER_CTX_ctrl(DecryptContext, EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) == 1 &&
						EVP_DecryptInit_ex(DecryptContext, nullptr, nullptr, Key, nullptr) == 1;
	bHasKey = bReady;
	return bReady;
}

void FAesGcm256::ClearKey()
{
	// Resetting drops the expanded key from the contexts.
	EVP_CIPHER_CTX_reset(EncryptContext);
	EVP_CIPHER_CTX_reset(DecryptContext);
	bHasKey = false;
}

bool FAesGcm256::Encrypt(const uint8* Nonce, const uint8* Aad, int32 AadBytes, const uint8* Plain, int32 PlainBytes, TArray<uint8>& Out)
{
	if (!bHasKey || PlainBytes < 0 || AadBytes < 0)
	{
		return false;
	}
	const int32 Start = Out.Num();
	// With 8 bytes already in Out and 100 of plaintext, Out grows to 124: ciphertext at 8, tag at
	// 108. Growing may move the storage, so Plain and Aad must not point into Out.
	Out.SetNum(Start + PlainBytes + TagBytes);
	uint8* Cipher = Out.GetData() + Start;
	int Length = 0;
	bool bOk = EVP_EncryptInit_ex(EncryptContext, nullptr, nullptr, nullptr, Nonce) == 1;
	if (bOk && AadBytes > 0)
	{
		// A null output marks the input as AAD, which GCM takes before any payload.
		bOk = EVP_EncryptUpdate(EncryptContext, nullptr, &Length, Aad, AadBytes) == 1;
	}
	if (bOk && PlainBytes > 0)
	{
		bOk = EVP_EncryptUpdate(EncryptContext, Cipher, &Length, Plain, PlainBytes) == 1;
	}
	bOk = bOk && EVP_EncryptFinal_ex(EncryptContext, Cipher + PlainBytes, &Length) == 1 &&
		  EVP_CIPHER_CTX_ctrl(EncryptContext, EVP_CTRL_GCM_GET_TAG, TagBytes, Cipher + PlainBytes) == 1;
	if (!bOk)
	{
		Out.SetNum(Start);
	}
	return bOk;
}

bool FAesGcm256::Decrypt(const uint8* Nonce, const uint8* Aad, int32 AadBytes, const uint8* Cipher, int32 CipherBytes, TArray<uint8>& OutPlain)
{
	OutPlain.Reset();
	if (!bHasKey || CipherBytes < TagBytes || AadBytes < 0)
	{
		return false;
	}
	// 40 bytes in means 24 of plaintext; exactly 16 means an empty message whose tag is still
	// checked.
	const int32 PlainBytes = CipherBytes - TagBytes;
	OutPlain.SetNum(PlainBytes);
	uint8 Tag[TagBytes];
	for (int32 Index = 0; Index < TagBytes; ++Index)
	{
		Tag[Index] = Cipher[PlainBytes + Index];
	}
	int Length = 0;
	bool bOk = EVP_DecryptInit_ex(DecryptContext, nullptr, nullptr, nullptr, Nonce) == 1;
	if (bOk && AadBytes > 0)
	{
		bOk = EVP_DecryptUpdate(DecryptContext, nullptr, &Length, Aad, AadBytes) == 1;
	}
	if (bOk && PlainBytes > 0)
	{
		bOk = EVP_DecryptUpdate(DecryptContext, OutPlain.GetData(), &Length, Cipher, PlainBytes) == 1;
	}
	uint8 Scratch[16];
	// The final call compares the tag, so the tag has to be set before it.
	bOk = bOk && EVP_CIPHER_CTX_ctrl(DecryptContext, EVP_CTRL_GCM_SET_TAG, TagBytes, Tag) == 1 &&
		  EVP_DecryptFinal_ex(DecryptContext, Scratch, &Length) == 1;
	if (!bOk)
	{
		// Unauthenticated plaintext never leaves this function.
		OPENSSL_cleanse(OutPlain.GetData(), static_cast<size_t>(OutPlain.Num()));
		OutPlain.Reset();
	}
	return bOk;
}
