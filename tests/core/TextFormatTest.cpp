/*
 * Holds the text helpers to exact strings, mostly through tables of inputs and expected outputs:
 * digit grouping, byte sizes, index letters, bounded copies, replace and search, aspect ratios and
 * code pages. Formatters that return a length are checked for text and length together. The
 * grouping forms are state that outlives a test: the separator test swaps two of them and sets
 * dotted ones again at its end, because the plain grouping test expects dots whichever of the two
 * runs first.
 */
#include "core/TextFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

TEST(TextFormat, Thousands)
{
    // The values of this table lie within INT_MIN to INT_MAX, so the cast to LONG below loses
    // nothing even where LONG has 32 bits.
    struct Case {
        int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {1001, "1.001"},
        {1234567, "1.234.567"},
        {1000000000, "1.000.000.000"},
        {INT_MAX, "2.147.483.647"},
        {-1234, "-1.234"},
        {INT_MIN, "-2.147.483.648"},
    };
    for (const Case& c : cases) {
        char out[32];
        int n = FormatThousands(LONG(c.value), out);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(n, int(std::strlen(c.expected)));
    }
    // A form has five groups at most, and the leading one takes whatever is left. INT64_MAX would
    // need seven groups of three, so it shows 9223372 in front and four groups behind it.
    struct Case64 {
        int64_t value;
        const char* expected;
    } cases64[] = {
        {0, "0"},
        {1000000000000ll, "1.000.000.000.000"},
        {123456789012345ll, "123.456.789.012.345"},
        {5000000001ll, "5.000.000.001"},
        {INT64_MAX, "9223372.036.854.775.807"},
        {-1000000000000ll, "-1.000.000.000.000"},
    };
    for (const Case64& c : cases64) {
        char out[32];
        EXPECT_EQ(FormatThousands64(c.value, out), int(std::strlen(c.expected)));
        EXPECT_STREQ(out, c.expected);
        FormatInt64Thousands(c.value, out);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(TextFormat, ThousandsTakeTheSeparatorsOfTheirForm)
{
    // The number selects the form by its count of groups: 1234 has two and takes the comma,
    // 1234567 has three and keeps its dots, 1234567890123 has five. The five-group form uses four
    // different separators, so a mix-up of positions would show in the text.
    ASSERT_TRUE(SetThousandsFormat(2, "%ld,%03ld"));
    ASSERT_TRUE(SetThousandsFormat(5, "%ld'%03ld %03ld.%03ld_%03ld"));
    // A form that does not take its groups keeps the one before.
    const char* refused[] = {"%ld.%03ld.%03ld", "%ld;%03ld;",  "%s;%03ld", "",          nullptr, "%ld",
                             "%ld%%03ld",       "%ld;%03ld%n", "%ld;%3ld", "%ld;;%03ld"};
    // Refused are a wrong number of groups, text behind the last group, other conversions such as
    // %s and %n, an escaped percent sign, a group without zero padding, a separator of two
    // characters, and an empty or null form.
    for (const char* form : refused)
        EXPECT_FALSE(SetThousandsFormat(2, form)) << (form ? form : "null");
    // Here the forms do match their counts, one group and six groups, so it is the count itself
    // that is refused.
    EXPECT_FALSE(SetThousandsFormat(1, "%ld"));
    EXPECT_FALSE(SetThousandsFormat(6, "%ld.%03ld.%03ld.%03ld.%03ld.%03ld"));
    char out[32];
    struct Case {
        int64_t value;
        const char* expected;
    } cases[] = {
        {999, "999"},
        {1234, "1,234"},
        {-1234, "-1,234"},
        {1234567, "1.234.567"},
        {1234567890123ll, "1'234 567.890_123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatThousands64(c.value, out), int(std::strlen(c.expected)));
        EXPECT_STREQ(out, c.expected);
    }
    // The LONG formatter draws on the same forms as the 64-bit one.
    FormatThousands(1234, out);
    EXPECT_STREQ(out, "1,234");
    // The comparisons above are EXPECTs, so a mismatch there still lets control reach this reset.
    ASSERT_TRUE(SetThousandsFormat(2, "%ld.%03ld"));
    ASSERT_TRUE(SetThousandsFormat(5, "%ld.%03ld.%03ld.%03ld.%03ld"));
}

TEST(TextFormat, ByteSizes)
{
    // A unit takes over at two of it, not at one: 2097151 bytes still show as KB, 2097152 as 2.00
    // MB. GB is the largest unit, so 5 TB give 5120.00 GB. A threshold above 0 drops one decimal
    // from figures beyond it: with 100, 150 MB show one decimal and 50 MB keep two. Negative sizes
    // count as 0.
    struct Case {
        int64_t bytes;
        float threshold;
        int decimals;
        const char* expected;
    } cases[] = {
        {2097151, 0, 2, "2048.00 KB"},
        {2097152, 0, 2, "2.00 MB"},
        {3ll << 30, 0, 2, "3.00 GB"},
        {150ll << 20, 100, 2, "150.0 MB"},
        {50ll << 20, 100, 2, "50.00 MB"},
        {150ll << 20, 100, 0, "150 MB"}, // never below 0 decimals
        {-5, 0, 2, "0.00 KB"},
        {0, 0, 1, "0.0 KB"},
        {1536, 0, 1, "1.5 KB"},
        {(2ll << 30) - 1, 0, 2, "2048.00 MB"},
        {5ll << 40, 0, 2, "5120.00 GB"},
    };
    for (const Case& c : cases) {
        char out[64];
        int n = FormatByteSize(c.bytes, sizeof out, out, c.threshold, c.decimals);
        EXPECT_STREQ(out, c.expected) << c.bytes;
        EXPECT_EQ(n, int(std::strlen(c.expected)));
    }
    // "2.00 MB" needs eight bytes with its terminator. Five hold "2.00", and the result is the 4
    // characters written, not the length wanted. A null buffer gives -1.
    char small[5];
    EXPECT_EQ(FormatByteSize(2097152, sizeof small, small, 0, 2), 4);
    EXPECT_STREQ(small, "2.00");
    EXPECT_EQ(FormatByteSize(1, 10, nullptr, 0, 2), -1);
}

TEST(TextFormat, IndexLetters)
{
    // The code is one Z for each full 26 of the index, then the letter of the remainder: 27 is 26
    // + 1 and gives ZB, 233 is 8 * 26 + 25 and gives nine Zs. 234 would need a tenth letter and is
    // refused. The code goes in front of the extension, or at the end without one.
    struct Case {
        const char* path;
        int index;
        const char* expected; // null: fails and leaves the path
    } cases[] = {
        {"/home/u/clip.wav", 0, "/home/u/clipA.wav"},
        {"/home/u/clip.wav", 25, "/home/u/clipZ.wav"},
        {"/home/u/clip.wav", 26, "/home/u/clipZA.wav"},
        {"/home/u/clip.wav", 27, "/home/u/clipZB.wav"},
        {"/home/u/clip.wav", 233, "/home/u/clipZZZZZZZZZ.wav"},
        {"/home/u/clip.wav", 234, nullptr},
        {"/home/u/clip.wav", -1, nullptr},
        {"clip", 1, "clipB"},
    };
    for (const Case& c : cases) {
        char path[260];
        // The letters are inserted in place, so each case works on a copy of its own.
        std::strcpy(path, c.path);
        EXPECT_EQ(AppendIndexLetters(path, sizeof path, c.index), c.expected != nullptr) << c.index;
        EXPECT_STREQ(path, c.expected ? c.expected : c.path);
    }
    char tight[20] = "/a/clip.wav"; // 11 characters + "A" + terminator = 13
    // The refused call must leave the buffer alone: the next one works on the same text, and a
    // letter left behind would turn the result into clipAA.
    EXPECT_FALSE(AppendIndexLetters(tight, 12, 0));
    EXPECT_TRUE(AppendIndexLetters(tight, 13, 0));
    EXPECT_STREQ(tight, "/a/clipA.wav");
    // The buffer has ample room, so only the title's limit decides: 255 + 9 letters are 264 and
    // fail, 255 + 2 are 257 and fit.
    std::string longTitle = "/a/" + std::string(255, 't') + ".x";
    char big[600];
    std::strcpy(big, longTitle.c_str());
    EXPECT_FALSE(AppendIndexLetters(big, sizeof big, 233)); // title + code over 259
    EXPECT_TRUE(AppendIndexLetters(big, sizeof big, 26));
}

TEST(TextFormat, Copies)
{
    char buf[8];
    // Filling with x keeps a zero byte already in the buffer from passing as the terminator that
    // the copy has to write.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(StrCopyN(buf, "abcdefghij", 5), buf);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(StrCopyN(nullptr, "a", 5), nullptr);
    // The two copies differ on a null source: StrCopyN returns null, StrCopySafe empties the
    // target and returns it.
    EXPECT_EQ(StrCopyN(buf, nullptr, 5), nullptr);

    EXPECT_STREQ(StrCopySafe(buf, "abcdefghij", sizeof buf), "abcdefg");
    EXPECT_STREQ(StrCopySafe(buf, nullptr, sizeof buf), "");
    EXPECT_STREQ(StrCopySafe(buf, "ab", sizeof buf), "ab");
    EXPECT_EQ(StrCopySafe(nullptr, "ab", 3), nullptr);
}

TEST(TextFormat, ReplaceAndSearch)
{
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        int count;
        const char* result;
    } cases[] = {
        {"a.b.c", ".", "..", 2, "a..b..c"}, // scan goes on behind the inserted text
        {"aaa", "a", "aa", 3, "aaaaaa"},    {"abcabc", "abc", "", 2, ""},
        {"hello", "x", "y", 0, "hello"},    {"%s and %s", "%s", "X", 2, "X and X"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(ReplaceAll(s, c.find, c.with), c.count) << c.text;
        EXPECT_EQ(s, c.result);
    }

    const char* text = "Movie.AVI file";
    // The result points into the text searched: "Movie" is 5 characters long, "Movie.AVI " is 10.
    EXPECT_EQ(StrStrNoCase(text, ".avi"), text + 5);
    EXPECT_EQ(StrStrNoCase(text, "FILE"), text + 10);
    EXPECT_EQ(StrStrNoCase(text, "mpg"), nullptr);
    // The text ends inside this pattern, so a partial match at the end does not count.
    EXPECT_EQ(StrStrNoCase(text, "file!"), nullptr);

    EXPECT_EQ(ToUpperGerman('a'), 'A');
    EXPECT_EQ(ToUpperGerman('1'), '1');
    // These are ä, ö and ü in Windows-1252. The casts on both sides keep the comparison right
    // where char is signed. é (0xE9) stays as it is, although the page has a capital for it.
    EXPECT_EQ(ToUpperGerman(char(0xE4)), char(0xC4));
    EXPECT_EQ(ToUpperGerman(char(0xF6)), char(0xD6));
    EXPECT_EQ(ToUpperGerman(char(0xFC)), char(0xDC));
    EXPECT_EQ(ToUpperGerman(char(0xE9)), char(0xE9));

    // Accepted are leading blanks, at most one minus, more blanks, and then one or more zeros up
    // to the end of the text. A blank behind the zero already fails.
    struct Zero {
        const char* text;
        bool zero;
    } zeros[] = {{"0", true},    {"000", true}, {"  - 0", true}, {"-0", true},   {"", false},
                 {"0.0", false}, {"01", false}, {"0 ", false},   {"--0", false}, {" -", false}};
    for (const Zero& z : zeros)
        EXPECT_EQ(IsZeroText(z.text), z.zero) << '"' << z.text << '"';
}

TEST(TextFormat, AspectRatios)
{
    // Two notations are read: whole numbers around one colon, with blanks allowed, and a single
    // decimal with dot or comma. Anything else gives -1, also a zero behind the colon, which could
    // not be divided by.
    struct Parse {
        const char* text;
        double expected;
        // clang-format off
    } parses[] = {
        {"16:9", 16.0 / 9.0}, {"4:3", 4.0 / 3.0}, {"1.85", 1.85},  {"1,85", 1.85},  {"2.35", 2.35},
        {"16:9.5", -1},       {":9", -1},         {"16:0", -1},    {"1:2:3", -1},    {"abc", -1},
        {"", -1},             {"1.2.3", -1},      {"-4:3", -1},    {" 16 : 9", 16.0 / 9.0},
    };
    // clang-format on
    for (const Parse& p : parses)
        EXPECT_DOUBLE_EQ(ParseAspectRatio(p.text), p.expected) << p.text;
    EXPECT_DOUBLE_EQ(ParseAspectRatio(nullptr), -1);

    // The last row shows what the tolerance applies to. 13/7 is 1.857, just 0.007 from 1.85, yet
    // 0.01 does not accept it. The figures fit a comparison after multiplying: 1.85 * 7 = 12.95 is
    // 0.05 from 13, inside 0.06 but outside 0.01. Without a match the ratio is printed with six
    // decimals.
    struct Format {
        double ratio;
        double tolerance;
        const char* expected;
    } formats[] = {
        {1.0, 0.01, "1:1"},     {4.0 / 3.0, 0.01, "4:3"}, {1.7778, 0.01, "16:9"}, {1.6, 0.01, "16:10"},
        {2.21, 0.01, "2.21:1"}, {1.85, 0.01, "1.850000"}, {2.0, 0.01, "2:1"},     {1.5, 0.01, "3:2"},
        {0.0, 0.01, "???"},     {-1.0, 0.01, "???"},      {1.25, 0.01, "5:4"},    {0.5, 0.01, "1:2"},
        {2.3333, 0.01, "7:3"},  {1.85, 0.06, "13:7"},
    };
    for (const Format& f : formats) {
        std::string out;
        FormatAspectRatio(f.ratio, out, f.tolerance);
        EXPECT_EQ(out, f.expected) << f.ratio;
    }
}

TEST(TextFormat, AnsiToWide)
{
    // On success the caller owns the array and frees it with delete[]. The ASSERTs stop the test
    // before a pointer that was not set is read.
    WCHAR* wide = nullptr;
    ASSERT_TRUE(AnsiToWide("Caf\xC3\xA9 \xE2\x82\xAC", &wide, CP_UTF8));
    EXPECT_EQ(std::u16string(wide), u"Café €");
    delete[] wide;
    // Not UTF-8: read as Windows-1252 (0x80 is the euro sign, 0xB0 the degree).
    ASSERT_TRUE(AnsiToWide("Caf\xE9 \x80 10\xB0", &wide, CP_ACP));
    EXPECT_EQ(std::u16string(wide), u"Café € 10°");
    delete[] wide;
    // The same kind of byte passes under CP_ACP above: only that page falls back to Windows-1252,
    // CP_UTF8 is strict. Empty text counts as a failure too.
    EXPECT_FALSE(AnsiToWide("Caf\xE9", &wide, CP_UTF8));
    EXPECT_FALSE(AnsiToWide("", &wide, CP_ACP));
    EXPECT_FALSE(AnsiToWide(nullptr, &wide, CP_ACP));
    EXPECT_FALSE(AnsiToWide("a", nullptr, CP_ACP));
}

TEST(TextFormat, Utf8ToCp1252)
{
    // A hex escape swallows the hex digits that follow it, so the blank before "belle" matters:
    // without it the b and e would join the escape.
    const struct {
        const char* text;
        const char* page;
    } cases[] = {
        {"vacanze pi\xC3\xB9 belle", "vacanze pi\xF9 belle"},
        {"\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Cok\xE2\x80\x9D", "\x80 5 \x96 \x93ok\x94"}, // euro, dash, quotes
        {"\xE4\xB8\xAD", "?"},                                                                // not on the page
        {"pi\xF9", "pi\xF9"}, // not UTF-8: already the page's
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.text), c.page) << c.text;
}
