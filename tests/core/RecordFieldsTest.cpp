#include "core/RecordFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kFill = 0xAA;
constexpr int kAt = 3; // an odd offset: fields are not aligned in the records

std::vector<uint8_t> Filled(size_t n) { return std::vector<uint8_t>(n, kFill); }

struct FieldCase {
    const char* name;
    std::function<void(uint8_t*, int)> put;
    std::function<bool(const uint8_t*, int)> getMatches;
    std::vector<uint8_t> bytes; // as stored, lowest address first
};

// Every kind of field is stored lowest byte first at its offset, touches no
// byte outside its width, and reads back to the value that was put.
TEST(RecordFieldsTest, FieldsAreLittleEndianAtTheirOffset)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const std::vector<FieldCase> cases = {
        {"U16", [](uint8_t* b, int at) { PutU16(b, at, 0xBEEF); },
         [](const uint8_t* b, int at) { return GetU16(b, at) == 0xBEEF; }, {0xEF, 0xBE}},
        {"I16 negative", [](uint8_t* b, int at) { PutI16(b, at, -2); },
         [](const uint8_t* b, int at) { return GetI16(b, at) == -2; }, {0xFE, 0xFF}},
        {"U32", [](uint8_t* b, int at) { PutU32(b, at, 0xDEADBEEFu); },
         [](const uint8_t* b, int at) { return GetU32(b, at) == 0xDEADBEEFu; }, {0xEF, 0xBE, 0xAD, 0xDE}},
        {"I32 minimum", [](uint8_t* b, int at) { PutI32(b, at, std::numeric_limits<int32_t>::min()); },
         [](const uint8_t* b, int at) { return GetI32(b, at) == std::numeric_limits<int32_t>::min(); },
         {0x00, 0x00, 0x00, 0x80}},
        {"I32 -1", [](uint8_t* b, int at) { PutI32(b, at, -1); },
         [](const uint8_t* b, int at) { return GetI32(b, at) == -1; }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"I64", [](uint8_t* b, int at) { PutI64(b, at, 0x0102030405060708LL); },
         [](const uint8_t* b, int at) { return GetI64(b, at) == 0x0102030405060708LL; },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"I64 negative", [](uint8_t* b, int at) { PutI64(b, at, -2); },
         [](const uint8_t* b, int at) { return GetI64(b, at) == -2; },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"U64 high bit", [](uint8_t* b, int at) { PutU64(b, at, 0x8000000000000001ULL); },
         [](const uint8_t* b, int at) { return GetU64(b, at) == 0x8000000000000001ULL; },
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {"Float", [](uint8_t* b, int at) { PutFloat(b, at, -1.5f); },
         [](const uint8_t* b, int at) { return GetFloat(b, at) == -1.5f; }, {0x00, 0x00, 0xC0, 0xBF}},
        {"Double", [](uint8_t* b, int at) { PutDouble(b, at, 1.0); },
         [](const uint8_t* b, int at) { return GetDouble(b, at) == 1.0; },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {"Double -0", [](uint8_t* b, int at) { PutDouble(b, at, -0.0); },
         [](const uint8_t* b, int at) { return GetDouble(b, at) == 0.0 && std::signbit(GetDouble(b, at)); },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {"Double NaN", [nan](uint8_t* b, int at) { PutDouble(b, at, nan); },
         [](const uint8_t* b, int at) { return std::isnan(GetDouble(b, at)); },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = Filled(kAt + c.bytes.size() + 2);
        c.put(b.data(), kAt);
        std::vector<uint8_t> expected = Filled(b.size());
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + kAt);
        EXPECT_EQ(b, expected);
        EXPECT_TRUE(c.getMatches(b.data(), kAt));
    }
}

struct TextCase {
    const char* name;
    const char* text;
    int32_t size;
    std::string stored; // the field's bytes, zeros included
};

// A text field is filled with zeros behind its text and always ends in a zero
// inside the field, so nothing old shows through and no reader runs past it.
TEST(RecordFieldsTest, TextFieldsAreCutTerminatedAndZeroFilled)
{
    using namespace std::string_literals;
    // clang-format off
    const std::vector<TextCase> cases = {
        {"short", "ab", 6, "ab\0\0\0\0"s},
        {"fills the field but its end", "abcde", 6, "abcde\0"s},
        {"too long is cut", "abcdefgh", 6, "abcde\0"s},
        {"empty", "", 4, "\0\0\0\0"s},
        {"null", nullptr, 4, "\0\0\0\0"s},
        {"one byte holds only the end", "abc", 1, "\0"s},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = Filled(kAt + static_cast<size_t>(c.size) + 2);
        PutText(b.data(), kAt, c.size, c.text);
        std::vector<uint8_t> expected = Filled(b.size());
        std::copy(c.stored.begin(), c.stored.end(), expected.begin() + kAt);
        EXPECT_EQ(b, expected);
    }

    // No field at all: nothing is written.
    std::vector<uint8_t> b = Filled(4);
    PutText(b.data(), 0, 0, "abc");
    CopyTextField(nullptr, 8, "abc");
    EXPECT_EQ(b, Filled(4));
}

// Reading a text field stops at its first zero; a damaged field without one
// gives at most size - 1 characters, so the text fits back into such a field.
TEST(RecordFieldsTest, TextFieldsReadBackInsideTheirField)
{
    const uint8_t ended[] = {'x', 'a', 'b', 0, 'c', 'd'};
    EXPECT_EQ(GetText(ended, 1, 5), "ab");

    const uint8_t unended[] = {'x', 'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(GetText(unended, 1, 4), "abc");
    EXPECT_EQ(GetText(unended, 1, 0), "");

    uint8_t field[8];
    PutText(field, 0, sizeof field, "a much longer name");
    char copy[8];
    CopyTextField(copy, sizeof copy, GetText(field, 0, sizeof field).c_str());
    EXPECT_STREQ(copy, "a much ");
}

} // namespace
