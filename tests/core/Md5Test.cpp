/*
 * Checks the MD5 routines against known digests and against the md5sum program, which has to be
 * available. Digests are turned into hex text first, so both sides compare as strings. The larger
 * tests write seeded random bytes to a temporary directory, hash them with the routines, and let
 * md5sum digest a file holding the same input. For the file fingerprint, that input is a second
 * file built by hand.
 */
#include "core/Md5.h"

#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The bytes are copied into DWORDs because the formatter takes words. The text needs 33
// characters: 32 digits and the terminator.
std::string Hex(const BYTE digest[16])
{
    DWORD words[4];
    std::memcpy(words, digest, 16);
    char text[33];
    EXPECT_TRUE(FormatDigestHex(words, text, sizeof text));
    return text;
}

std::string Md5sum(const std::string& path)
{
    auto r = tev::test::RunCommand({"md5sum", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // md5sum prints the digest first and the path after it.
    return r.output.substr(0, 32);
}

std::vector<char> RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<char> bytes(n);
    for (char& b : bytes)
        b = char(rng());
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // md5sum reads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

TEST(Md5, KnownTexts)
{
    BYTE d[16];
    EXPECT_EQ(MD5OfString("", d), 1);
    EXPECT_EQ(Hex(d), "d41d8cd98f00b204e9800998ecf8427e");
    MD5OfString("abc", d);
    EXPECT_EQ(Hex(d), "900150983cd24fb0d6963f7d28e17f72");
    MD5OfString("The quick brown fox jumps over the lazy dog", d);
    EXPECT_EQ(Hex(d), "9e107d9d372bb6826bd81d3542a419d6");
}

// Lengths around the 64-byte block and its 56-byte padding limit, fed in
// uneven pieces, against md5sum.
TEST(Md5, AgreesWithMd5sum)
{
    tev::test::TempDir dir;
    for (size_t n : {size_t(1), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(119), size_t(120),
                     size_t(1000), size_t(100000)}) {
        auto bytes = RandomBytes(n, unsigned(n));
        std::string path = dir / ("f" + std::to_string(n));
        WriteBytes(path, bytes);
        MD5Context ctx;
        MD5Init(&ctx);
        // Pieces grow as 1, 4, 13, 40, 121. For n = 65 the updates take 1, 4, 13, 40 and the last
        // 7 bytes, which cross the block border at 64.
        size_t pos = 0, step = 1;
        while (pos < n) {
            size_t k = std::min(step, n - pos);
            MD5Update(&ctx, bytes.data() + pos, k);
            pos += k;
            step = step * 3 + 1;
        }
        BYTE d[16];
        MD5Final(d, &ctx);
        EXPECT_EQ(Hex(d), Md5sum(path)) << n;
        // The context is cleared after the final step.
        MD5Context zero{};
        EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
    }
}

TEST(Md5, CompareAndFormat)
{
    BYTE a[16], b[16];
    MD5OfString("x", a);
    MD5OfString("x", b);
    EXPECT_TRUE(CompareDigest(a, b));
    // One flipped bit in the last byte shows that the comparison reaches all the way to byte 15.
    b[15] ^= 1;
    EXPECT_FALSE(CompareDigest(a, b));
    DWORD words[4];
    std::memcpy(words, a, 16);
    char small[32];
    std::memset(small, '#', sizeof small);
    EXPECT_FALSE(FormatDigestHex(words, small, sizeof small));
    EXPECT_EQ(small[0], '#');
}

// The fingerprint is the md5 of size (8 bytes LE) + head + tail: rebuild
// that sample as a file and let md5sum digest it.
TEST(Md5, FileSampleAgreesWithMd5sumOfTheSample)
{
    tev::test::TempDir dir;
    // Up to 1024 bytes there is no tail. At 1025 the tail is one byte, at 2048 head and tail meet,
    // and at 2049 byte 1024 belongs to neither.
    for (size_t n : {size_t(0), size_t(10), size_t(1024), size_t(1025), size_t(1500), size_t(2048), size_t(2049),
                     size_t(100000)}) {
        auto bytes = RandomBytes(n, unsigned(n + 7));
        std::string path = dir / "media.bin";
        WriteBytes(path, bytes);

        std::vector<char> sample;
        for (int i = 0; i < 8; ++i)
            sample.push_back(char(uint64_t(n) >> (8 * i)));
        size_t head = std::min<size_t>(n, 1024);
        sample.insert(sample.end(), bytes.begin(), bytes.begin() + long(head));
        if (n > 1024) {
            size_t tail = std::min<size_t>(n - 1024, 1024);
            sample.insert(sample.end(), bytes.end() - long(tail), bytes.end());
        }
        std::string samplePath = dir / "sample.bin";
        WriteBytes(samplePath, sample);

        HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        ASSERT_NE(h, nullptr);
        // A start other than 0 makes a lost position visible; files of up to 3 bytes start at 0.
        LONG start = n > 3 ? 3 : 0;
        ASSERT_EQ(mmioSeek(h, start, SEEK_SET), start);
        BYTE d[16];
        EXPECT_EQ(MD5OfFileSample(h, d), 0);
        EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), start) << "position restored";
        mmioClose(h, 0);
        EXPECT_EQ(Hex(d), Md5sum(samplePath)) << n;
    }
}

TEST(Md5, FileSampleOfLargeFile)
{
    // A sparse file past 4 GiB: size and tail are taken with 64-bit positions.
    tev::test::TempDir dir;
    std::string path = dir / "large.bin";
    // Cut to 32 bits this size would read as 1 GiB + 17, giving other size bytes and another tail
    // position.
    const uint64_t size = (5ull << 30) + 17;
    {
        std::ofstream f(path, std::ios::binary);
        f.write("HEAD", 4);
        // Seeking past the end leaves a gap that reads as zeros, which is why the expected head
        // and tail are zero-filled around their four letters.
        f.seekp(std::streamoff(size - 4));
        f.write("TAIL", 4);
    }
    HMMIO h = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    BYTE d[16];
    EXPECT_EQ(MD5OfFileSample(h, d), 0);
    mmioClose(h, 0);

    std::vector<char> sample;
    for (int i = 0; i < 8; ++i)
        sample.push_back(char(size >> (8 * i)));
    std::vector<char> head(1024, 0), tail(1024, 0);
    std::memcpy(head.data(), "HEAD", 4);
    std::memcpy(tail.data() + 1020, "TAIL", 4);
    sample.insert(sample.end(), head.begin(), head.end());
    sample.insert(sample.end(), tail.begin(), tail.end());
    std::string samplePath = dir / "sample.bin";
    WriteBytes(samplePath, sample);
    EXPECT_EQ(Hex(d), Md5sum(samplePath));
}

TEST(Md5, FileSampleFailsOnABadHandle)
{
    BYTE d[16];
    EXPECT_EQ(MD5OfFileSample(nullptr, d), E_FAIL);
}
