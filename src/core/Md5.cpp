/*
 * Computes 16-byte MD5 digests over data that may arrive in pieces of varying length. A context
 * carries the running state, the bit count and the bytes still waiting for a full 64-byte block.
 * MD5Init must come first, MD5Update feeds the data, and MD5Final pads through MD5Update, writes
 * the digest and wipes the context, so the next digest needs MD5Init again. The text and file
 * helpers run this sequence on a context of their own.
 */
#include "core/Md5.h"

#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"

#include <cstdio>
#include <cstring>

namespace {

// Four rounds of 16 steps, each round cycling through its own four rotation counts: index 17 is
// the second step of round two and rotates by 9.
constexpr DWORD kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                              14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                              4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32)
constexpr DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; the counts in
// kShift run from 4 to 23.
inline DWORD RotateLeft(DWORD x, DWORD n) { return (x << n) | (x >> (32 - n)); }

void Transform(DWORD state[4], const BYTE block[64])
{
    DWORD m[16];
    // The words are put together byte by byte as little-endian, so neither the alignment of block
    // nor the byte order of the machine affects the digest.
    for (int i = 0; i < 16; ++i)
        m[i] = DWORD(block[i * 4]) | (DWORD(block[i * 4 + 1]) << 8) | (DWORD(block[i * 4 + 2]) << 16) |
               (DWORD(block[i * 4 + 3]) << 24);
    DWORD a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        DWORD f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // From the second round on the words are visited in another order, still each once per
            // round: i = 16, 17, 18 gives g = 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The unsigned sums are meant to wrap modulo 2^32. The new value is worked out before a to
        // d move along, since it needs all four old ones.
        DWORD next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void MD5Init(MD5Context* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void MD5Update(MD5Context* context, const void* data, size_t length)
{
    const BYTE* input = static_cast<const BYTE*>(data);
    // Bits to bytes, modulo the block size: after 100 bytes the count is 800 and 36 bytes are
    // waiting in the buffer.
    size_t index = (context->count[0] >> 3) & 0x3F;
    uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + uint64_t(length) * 8;
    context->count[0] = DWORD(bits);
    context->count[1] = DWORD(bits >> 32);

    size_t partLen = 64 - index;
    size_t i = 0;
    if (length >= partLen) {
        std::memcpy(context->buffer + index, input, partLen);
        Transform(context->state, context->buffer);
        // Whole blocks are hashed straight from the input. With 36 bytes waiting and 200 new ones,
        // 28 fill the buffer, blocks start at 28 and 92, and the last 44 bytes are kept.
        for (i = partLen; i + 63 < length; i += 64)
            Transform(context->state, input + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(BYTE digest[16], MD5Context* context)
{
    // The length must be saved before padding, because MD5Update counts the padding bytes too.
    BYTE bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = BYTE(context->count[i / 4] >> ((i % 4) * 8));
    size_t index = (context->count[0] >> 3) & 0x3F;
    // Pads until 56 bytes of a block are filled, leaving room for the 8 length bytes: index 55
    // needs 1 byte, index 56 needs 64 and so runs into another block.
    size_t padLen = index < 56 ? 56 - index : 120 - index;
    static const BYTE padding[64] = {0x80};
    MD5Update(context, padding, padLen);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = BYTE(context->state[i / 4] >> ((i % 4) * 8));
    std::memset(context, 0, sizeof *context);
}

int MD5OfString(const char* text, BYTE digest[16])
{
    MD5Context context;
    MD5Init(&context);
    // A null text gives the digest of empty input.
    if (text)
        MD5Update(&context, text, std::strlen(text));
    MD5Final(digest, &context);
    return 1;
}

HRESULT MD5OfFileSample(HMMIO file, BYTE digest[16])
{
    if (!file)
        return E_FAIL;
    // 64-bit positions: media files of 2 GiB and more are common, and a
    // 32-bit size would turn negative for them.
    LONGLONG position = mmioSeek64(file, 0, SEEK_CUR);
    LONGLONG size = mmioSeek64(file, 0, SEEK_END);
    if (position < 0 || size < 0)
        return E_FAIL;
    BYTE sample[8 + 1024 + 1024];
    for (int i = 0; i < 8; ++i)
        sample[i] = BYTE(uint64_t(size) >> (8 * i));
    LONG head = LONG(size < 1024 ? size : 1024);
    // The tail never overlaps the head: a file of 1500 bytes gives 1024 and 476, one of 5000 gives
    // 1024 and the 1024 bytes from 3976 on.
    LONG tail = size > 1024 ? LONG(size - 1024 < 1024 ? size - 1024 : 1024) : 0;
    if (mmioSeek64(file, 0, SEEK_SET) != 0 || mmioRead(file, sample + 8, head) != head)
        return E_FAIL;
    if (tail > 0 &&
        (mmioSeek64(file, size - tail, SEEK_SET) != size - tail || mmioRead(file, sample + 8 + 1024, tail) != tail))
        return E_FAIL;
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, sample, size_t(8 + head));
    if (tail > 0)
        MD5Update(&context, sample + 8 + 1024, size_t(tail));
    MD5Final(digest, &context);
    mmioSeek64(file, position, SEEK_SET);
    return 0;
}

bool CompareDigest(const BYTE a[16], const BYTE b[16]) { return std::memcmp(a, b, 16) == 0; }

bool FormatDigestHex(const DWORD digest[4], char* buffer, size_t bufferSize)
{
    if (!buffer || bufferSize < 33)
        return false;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(digest);
    // Each call writes two digits and a terminator that the next call overwrites.
    for (int i = 0; i < 16; ++i)
        std::snprintf(buffer + i * 2, 3, "%02x", bytes[i]);
    buffer[32] = '\0';
    return true;
}
