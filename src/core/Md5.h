// MD5 digests (RFC 1321): the three reference steps, digests of texts, and
// the quick fingerprint of a media file (its size, first and last kilobyte).
#pragma once

#include "platform/win32/Types.h"

struct MD5Context {
    DWORD state[4];
    DWORD count[2]; // number of bits, low word first
    BYTE buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, size_t length);
// Writes the digest and clears the context.
void MD5Final(BYTE digest[16], MD5Context* context);

// Digest of the text's bytes without the terminator; returns 1.
int MD5OfString(const char* text, BYTE digest[16]);

// The quick fingerprint of a media file: its size as 8 bytes (little-endian),
// the first min(size, 1024) bytes and, past 1024 bytes, the last
// min(size - 1024, 1024) bytes. Returns 0 and restores the file position,
// or E_FAIL on a failed seek or short read (the position is then left as
// the failure left it).
struct MmioHandle;
HRESULT MD5OfFileSample(MmioHandle* file, BYTE digest[16]);

bool CompareDigest(const BYTE a[16], const BYTE b[16]);

// 32 lower-case hex digits in byte order and a terminator; false with
// nothing written when the buffer holds fewer than 33 characters.
bool FormatDigestHex(const DWORD digest[4], char* buffer, size_t bufferSize);
