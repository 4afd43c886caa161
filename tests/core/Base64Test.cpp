// Base64 in its buffer forms: sizes, padding, decoding that stops where the
// text stops being Base64, and python's base64 as the reference.
#include "core/Base64.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Encodes in two calls: one with no buffer, which returns 0 and reports the size, and one that
// fills a buffer of that size. The size includes the closing zero, which is removed here: three
// bytes give a size of 5 and a text of 4.
std::string Encoded(const std::vector<unsigned char>& data)
{
    int32_t size = 0;
    EXPECT_EQ(Base64Encode(data.data(), int32_t(data.size()), nullptr, &size, 0), 0);
    std::string text(size_t(size), '#');
    EXPECT_EQ(Base64Encode(data.data(), int32_t(data.size()), text.data(), &size, 0), int32_t(text.size()));
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    return text;
}

// Decodes into a buffer with four marked bytes behind the room and checks the first of them. A
// negative result comes back as "<-1>", so a refusal cannot pass for an empty decoding.
std::string Decoded(const char* text, int32_t room)
{
    std::vector<unsigned char> out(size_t(room) + 4, 0xEE);
    const int32_t n = Base64Decode(text, out.data(), room);
    EXPECT_EQ(out[size_t(room)], 0xEE) << "nothing beyond the room given";
    return n < 0 ? "<" + std::to_string(n) + ">" : std::string(out.begin(), out.begin() + n);
}

} // namespace

TEST(Base64Buffers, SizeQueryFitsEveryLengthAndASmallerRoomIsRefused)
{
    // The length 100 is cut to the 26 letters available, which gives a size of 37.
    for (int32_t length : {0, 1, 2, 3, 4, 5, 6, 100}) {
        int32_t size = 0;
        ASSERT_EQ(Base64Encode("abcdefghijklmnopqrstuvwxyz", length > 26 ? 26 : length, nullptr, &size, 0), 0);
        const int32_t bytes = length > 26 ? 26 : length;
        // Four characters for each started group of three bytes, and the closing zero: 0 bytes
        // need 1, 4 bytes need 9.
        EXPECT_EQ(size, (bytes + 2) / 3 * 4 + 1) << length;
        // One byte needs 5, not the 3 a room of three bytes a byte would give.
        std::vector<char> buffer(size_t(size) + 8, '#');
        // The size goes in by pointer, so the calls get copies and the value compared afterwards
        // stays as queried.
        int32_t smaller = size - 1;
        EXPECT_EQ(Base64Encode("abcdefghijklmnopqrstuvwxyz", bytes, buffer.data(), &smaller, 0), -1);
        EXPECT_EQ(buffer[0], '#') << "nothing written when refused";
        int32_t exact = size;
        EXPECT_EQ(Base64Encode("abcdefghijklmnopqrstuvwxyz", bytes, buffer.data(), &exact, 0), size);
        EXPECT_EQ(buffer[size_t(size)], '#') << "no byte past the room";
    }
    EXPECT_EQ(Base64Encode("a", 1, nullptr, nullptr, 0), -1);
    EXPECT_EQ(Encoded({}), "");
}

TEST(Base64Buffers, RandomDataMatchesPythonAndComesBack)
{
    TempDir dir;
    std::mt19937 random(23);
    std::FILE* file = std::fopen((dir / "cases.txt").c_str(), "w");
    ASSERT_TRUE(file);
    for (int i = 0; i < 300; ++i) {
        // The first 60 cases run through lengths 0 to 3, covering each padding and the empty
        // input; the rest go up to 199 bytes.
        std::vector<unsigned char> data(size_t(i < 60 ? i % 4 : random() % 200));
        for (auto& byte : data)
            byte = static_cast<unsigned char>(random());
        const std::string text = Encoded(data);
        for (unsigned char byte : data)
            std::fprintf(file, "%02x", byte);
        std::fprintf(file, " %s\n", text.c_str());
        // Empty data would be decoded with a room of 0, which Base64Decode refuses with -1.
        if (!data.empty()) {
            ASSERT_EQ(Decoded(text.c_str(), int32_t(data.size())), std::string(data.begin(), data.end())) << text;
            EXPECT_EQ(Base64DecodedSize(text.c_str()), long(data.size()));
        }
    }
    // Closed before the script runs, so that buffered lines have reached the file it reads.
    std::fclose(file);
    const CommandResult check = RunPythonScript("core/check_base64.py", {dir / "cases.txt"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST(Base64Buffers, DecodingStopsWhereTheTextStops)
{
    const struct {
        const char* text;
        int32_t room;
        const char* bytes;
    } rows[] = {
        {"YWJj", 3, "abc"},     {"YW\r\nJ\tj", 3, "abc"}, // line breaks and tabs are passed over
        {"YWI=", 3, "ab"},                                // '=' fourth: two bytes
        {"YQ==", 3, "a"},                                 // '=' third: one byte
        {"YQ==YWJj", 9, "a"},                             // '=' ends the text
        {"YWJj!WJj", 6, "abc"},                           // a stray character stops at its group
        {"YWJjYW", 6, "abc"},                             // a group cut short gives nothing
        {"YWJjYWJj", 5, "abc"},                           // the next group must fit whole
        {"=QQQ", 3, ""},
    };
    // The row expecting no bytes demands a result of 0, since an error would show as "<-1>".
    for (const auto& row : rows)
        EXPECT_EQ(Decoded(row.text, row.room), row.bytes) << row.text;
    unsigned char byte = 0;
    EXPECT_EQ(Base64Decode("YQ==", nullptr, 1), -1);
    EXPECT_EQ(Base64Decode("YQ==", &byte, 0), -1);

    EXPECT_EQ(Base64DecodedSize("YQ=="), 1);
    // The size query is stricter than decoding: a cut group or a stray character refuses the whole
    // text, where Base64Decode keeps the groups before it.
    EXPECT_EQ(Base64DecodedSize("YWJ"), -1);
    EXPECT_EQ(Base64DecodedSize(""), 0);
    EXPECT_EQ(Base64DecodedSize(nullptr), -1);
    EXPECT_EQ(Base64DecodedSize("YW*j"), -1);
}
