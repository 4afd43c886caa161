// Skin ini values, the ini-file cache and the library's start-up.
#include "gui/core/DialogFont.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"
#include "gui/core/StringAndIntTable.h"
#include "TestSupport.h"
#include "platform/gdi/Rect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tev::test::TempDir;
using tev::test::WriteFileText;

// A file whose reader reports roughly `kilobytes` of memory: one section of
// 100 keys whose first value is long.
std::string WriteBigIni(const TempDir& dir, const std::string& name, int kilobytes)
{
    // With kilobytes = 10 the first value is 100 characters and the file itself stays under 1 KB.
    // The larger figure is what the reader reports, so a test must ask GetMemorySize() and not go
    // by the file's length.
    std::string text = "[s]\nk0=" + std::string(static_cast<size_t>(kilobytes) * 10, 'v') + "\n";
    for (int i = 1; i < 100; ++i)
        text += "k" + std::to_string(i) + "=x\n";
    std::string path = dir / name;
    WriteFileText(path, text);
    return path;
}

// Takes references so that a test can pass a braced {left, top, right, bottom} directly; EqualRect
// itself wants pointers.
bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

// Each test starts from an empty cache at the default limit.
class SkinIniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is shared by the whole process, so readers left by an earlier test have to go
        // before a new cache is made; otherwise counts and sizes would include them.
        ReleaseIniCache();
        CreateIniCache();
    }
    TempDir m_dir;
};

TEST_F(SkinIniTest, ValueReaders)
{
    std::string path = m_dir / "skin.ini";
    // The separators in "rect" are mixed on purpose: comma with blank, blank alone, comma alone.
    // The reader has to take all three.
    WriteFileText(path,
                  "[a]\nrect=10, 20 30,40\nshort=10,20\nempty=\ncolor=255,128,0\nwide=300,0,0\n"
                  "num=-12\nflags=WS_CHILD | WS_VISIBLE\nopts=ZQGUI_LEFT|ZQGUI_TOP\nadd=ZQGUI_RIGHT\n"
                  "remove=ZQGUI_LEFT\n");
    CZQIniFileReader* r = GetCachedIniFile(path.c_str(), false);
    ASSERT_NE(r, nullptr);

    RECT out{};
    const RECT def{1, 2, 3, 4};
    EXPECT_TRUE(ReadIniRect(r, "a", "rect", &out, &def));
    EXPECT_TRUE(SameRect(out, {10, 20, 30, 40}));
    // A value that is present but too short is filled up with zeros, not from def. The default
    // applies only when the value as a whole is missing or empty.
    EXPECT_TRUE(ReadIniRect(r, "a", "short", &out, &def));
    EXPECT_TRUE(SameRect(out, {10, 20, 0, 0}));
    EXPECT_FALSE(ReadIniRect(r, "a", "empty", &out, &def)); // empty counts as missing
    EXPECT_TRUE(SameRect(out, def));
    EXPECT_FALSE(ReadIniRect(nullptr, "a", "rect", &out, &def));

    int pair[2];
    const int pairDef[2] = {7, 8};
    // A pair takes the first two of the four numbers, 10 and 20, and ignores the rest.
    EXPECT_TRUE(ReadIniPair(r, "a", "rect", pair, pairDef));
    EXPECT_EQ(pair[1], 20);
    EXPECT_FALSE(ReadIniPair(r, "a", "none", pair, pairDef));
    EXPECT_EQ(pair[0], 7);

    EXPECT_EQ(ReadIniColor(r, "a", "color", 0), RGB(255, 128, 0));
    // A component keeps only its low byte: 300 - 256 = 44.
    EXPECT_EQ(ReadIniColor(r, "a", "wide", 0), RGB(44, 0, 0));
    EXPECT_EQ(ReadIniColor(r, "a", "none", 0xFF00FF), 0xFF00FFu);
    EXPECT_EQ(ReadIniInt(r, "a", "num", 5), -12);
    EXPECT_EQ(ReadIniInt(r, "a", "empty", 5), 5);
    // WS_CHILD is 0x40000000 and WS_VISIBLE 0x10000000; the names are looked up and combined.
    EXPECT_EQ(ReadIniFlags(r, "a", "flags", 0), 0x50000000);
    // The options found replace the default, so 0x400 is absent. Then "add" brings in 0x2 (right)
    // and "remove" takes left out again, which leaves top, 0x4, from "opts".
    EXPECT_EQ(ReadIniOptions(r, "a", "opts", "add", "remove", 0x400), 0x4 | 0x2);
    // Without an options key the default is the starting value, and "add" still works on it: 0x400
    // | 0x2.
    EXPECT_EQ(ReadIniOptions(r, "a", "none", "add", "none", 0x400), 0x402);
    // A null reader gives the default back unchanged.
    EXPECT_EQ(ReadIniOptions(nullptr, "a", "opts", "add", "remove", 9), 9);
}

TEST_F(SkinIniTest, TextHelpers)
{
    char field[16] = {};
    // Fields count from 1, so number 3 is the text after the second comma.
    EXPECT_TRUE(ExtractAfterKey("a,b,c", field, ",", 3, sizeof field));
    EXPECT_STREQ(field, "c");
    char second[16] = {};
    EXPECT_TRUE(ExtractAfterKey("a,bb,c", second, ",", 2, sizeof second));
    EXPECT_STREQ(second, "bb");
    EXPECT_FALSE(ExtractAfterKey("a,b,c", field, ",", 4, sizeof field));
    // Text without any separator has no fields at all, not even a first one.
    EXPECT_FALSE(ExtractAfterKey("abc", field, ",", 1, sizeof field));
    char small[4] = {};
    EXPECT_TRUE(ExtractAfterKey("x,0123456789", small, ",", 2, sizeof small)); // cut to the buffer
    EXPECT_STREQ(small, "012");
    int v = 0;
    EXPECT_TRUE(ParseIntAfterKey("1,2,3,4,5,6,7,-80,9,10", &v, ",", 8));
    EXPECT_EQ(v, -80);

    // A record is four numbers; brackets and commas merely separate them. Six numbers therefore
    // make one record with two left over.
    RegionPointList points;
    EXPECT_EQ(ParseRegionPoints("(0,0,0,0)(-1,0,6,0)", &points), 2);
    EXPECT_EQ(points[1].x, -1);
    EXPECT_EQ(points[1].xFromRight, 6);
    EXPECT_EQ(ParseRegionPoints("1 2 3 4 5 6", &points), 1); // the incomplete record is dropped
    POINT* built = nullptr;
    ParseRegionPoints("(0,0,0,0)(-1,-1,6,2)", &points);
    // A coordinate of -1 means "measure from the far edge". The first point is the rectangle's
    // origin plus 0, giving x = 10. The second is 110 - 6 = 104 and 60 - 2 = 58. The array is
    // allocated for the caller, who frees it with delete[].
    EXPECT_EQ(BuildRegionPoints(&built, points, RECT{10, 10, 110, 60}), 2);
    EXPECT_EQ(built[0].x, 10);
    EXPECT_EQ(built[1].x, 104);
    EXPECT_EQ(built[1].y, 58);
    delete[] built;

    CString longest;
    // "cde" and "fgh" are equally long; the earlier one wins.
    LongestToken(longest, "ab cde fgh", " ");
    EXPECT_EQ(longest, "cde");
    EXPECT_EQ(FormatPaddedNumber('0', 5, 42), "00042");
    // A number wider than the field is not cut: 1234 in two places yields padding alone.
    EXPECT_EQ(FormatPaddedNumber(' ', 2, 1234), "  ");
    // Halves round away from zero, in both directions.
    EXPECT_EQ(RoundDouble(2.5), 3);
    EXPECT_EQ(RoundDouble(-2.5), -3);
    EXPECT_EQ(RoundDouble(2.49), 2);
}

TEST_F(SkinIniTest, CacheSharesReloadsAndLimits)
{
    std::string path = m_dir / "Dialog.ini";
    WriteFileText(path, "[x]\na=1\n");
    CZQIniFileReader* first = GetCachedIniFile(path.c_str(), false);
    ASSERT_NE(first, nullptr);
    std::string upper = path;
    // The path ends in the ten characters "Dialog.ini"; only the six before the extension change.
    // The lookup must ignore case to return the same reader.
    upper.replace(upper.size() - 10, 6, "DIALOG");
    EXPECT_EQ(GetCachedIniFile(upper.c_str(), false), first);
    // The hold keeps the old reader alive across the forced reload. It also makes the pointer
    // comparison below meaningful, because a freed reader's address could be handed out again.
    std::shared_ptr<CZQIniFileReader> hold = HoldIniFile(first);
    CZQIniFileReader* reloaded = GetCachedIniFile(path.c_str(), true);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, first);
    EXPECT_EQ(hold->GetInt("x", "a", 0, nullptr), 1); // the holder's reader lives on
    EXPECT_EQ(GetCachedIniFile((m_dir / "missing.ini").c_str(), false), nullptr);
    // The reload replaced its entry instead of adding one, and the failed load left nothing
    // behind.
    EXPECT_EQ(GetIniCacheCount(), 1);

    // One byte below the smallest accepted limit, 0x80000 (512 KiB); a refused value leaves the
    // limit alone.
    EXPECT_FALSE(SetIniCacheLimit(0x7FFFF));
    EXPECT_EQ(GetIniCacheLimit(), 0x80000u);
    EXPECT_TRUE(PinIniFile(reloaded, true));
    EXPECT_FALSE(PinIniFile(first, true)); // no longer cached
}

TEST_F(SkinIniTest, WithoutACacheNothingIsLoadedOrLimited)
{
    std::string path = m_dir / "Dialog.ini";
    WriteFileText(path, "[x]\na=1\n");
    ReleaseIniCache();
    EXPECT_EQ(GetCachedIniFile(path.c_str(), false), nullptr);
    // No cache is reported as all bits set, which keeps it apart from an empty cache of size 0.
    EXPECT_EQ(GetIniCacheSize(), 0xFFFFFFFFu);
    EXPECT_FALSE(SetIniCacheLimit(0x100000));
    EXPECT_EQ(GetIniCacheLimit(), 0x80000u) << "the limit stays";
    EXPECT_FALSE(TrimIniCache(0));
    CreateIniCache();
}

TEST_F(SkinIniTest, TrimsLeastRecentlyUsedToEightyPercent)
{
    // Enough files of one size to pass the 512 KiB limit with the last one.
    unsigned one = static_cast<unsigned>(
        GetCachedIniFile(WriteBigIni(m_dir, "probe.ini", 10).c_str(), false)->GetMemorySize());
    // The probe only measures one reader. It has to leave the cache, or it would count towards the
    // limit and be the oldest entry.
    ReleaseIniCache();
    CreateIniCache();
    const unsigned limit = GetIniCacheLimit();
    // The division gives the number of readers that fit, and one more passes the limit. If a
    // reader took 10,000 bytes, 524,288 / 10,000 = 52, so 53 files are loaded.
    const int count = static_cast<int>(limit / one) + 1;
    // Indices 0 to 3 have separate roles below, and the last reader must be yet another one.
    ASSERT_GE(count, 5);
    std::vector<CZQIniFileReader*> readers;
    for (int i = 0; i < count; ++i) {
        readers.push_back(GetCachedIniFile(WriteBigIni(m_dir, "f" + std::to_string(i) + ".ini", 10).c_str(), false));
        ASSERT_NE(readers.back(), nullptr);
    }
    // The limit is checked when a file is about to be loaded, against what is already there. The
    // file that passes it therefore stays until the next load.
    ASSERT_EQ(GetIniCacheCount(), count); // no trim yet
    ASSERT_GT(GetIniCacheSize(), limit);
    // The oldest is pinned, the second held by a dialog, the third used again.
    PinIniFile(readers[0], true);
    std::shared_ptr<CZQIniFileReader> held = HoldIniFile(readers[1]);
    // Asking again for a cached file only renews its place in the order of use; the returned
    // pointer is not needed.
    GetCachedIniFile((m_dir / "f2.ini").c_str(), false);

    CZQIniFileReader* added = GetCachedIniFile(WriteBigIni(m_dir, "g.ini", 10).c_str(), false);
    ASSERT_NE(added, nullptr);
    // The new reader is added after the trim, so its size is taken off first. For 524,288 bytes
    // the target is 419,430.
    EXPECT_LE(GetIniCacheSize() - one, limit * 4 / 5); // trimmed to 80 % before the new file came in
    // HoldIniFile serves as the test for "still cached", since it returns null for a reader the
    // cache does not know. An evicted pointer such as readers[3] may only be passed to it, not
    // dereferenced.
    EXPECT_NE(HoldIniFile(readers[0]), nullptr);       // pinned
    EXPECT_NE(HoldIniFile(readers[1]), nullptr);       // held
    EXPECT_EQ(held->GetInt("s", "k1", 0, nullptr), 0); // and still usable
    EXPECT_NE(HoldIniFile(readers[2]), nullptr);       // recently used
    EXPECT_EQ(HoldIniFile(readers[3]), nullptr);       // least recently used: gone first
    EXPECT_NE(HoldIniFile(readers[count - 1]), nullptr);

    // With a larger limit the cache grows; asking for a limit below its
    // content trims at once to 80 % of that value and keeps the old limit.
    EXPECT_TRUE(SetIniCacheLimit(2 * limit));
    // Twice the old limit has room for these files beside the trimmed remainder, so the content
    // can grow past the old limit without a trim.
    for (int i = 0; i < count; ++i)
        GetCachedIniFile(WriteBigIni(m_dir, "h" + std::to_string(i) + ".ini", 10).c_str(), false);
    ASSERT_GT(GetIniCacheSize(), limit);
    // The result is true although the limit does not change, so it must not be read as "new limit
    // in force".
    EXPECT_TRUE(SetIniCacheLimit(limit));
    EXPECT_LE(GetIniCacheSize(), limit * 4 / 5);
    EXPECT_EQ(GetIniCacheLimit(), 2 * limit);
}

TEST(GuiLibraryTest, InitFromTheLibrarySection)
{
    TempDir dir;
    GuiLibraryInit init;
    init.flags = 0x6;
    init.charSet = 0;
    EXPECT_TRUE(InitGuiLibrary(init));
    EXPECT_EQ(GetGuiLibraryFlags(), 0x6);
    EXPECT_EQ(GetLibraryCharSet(), 0);
    LOGFONT lf;
    GetDefaultLogFont(&lf);
    EXPECT_EQ(lf.lfCharSet, 0);
    // The return value is not a success flag: it is false here while the bit does get set, 0x6
    // becoming 0x7.
    EXPECT_FALSE(SetUseJoystick(true));
    EXPECT_EQ(GetGuiLibraryFlags(), 0x7);

    WriteFileText(dir / "lib.ini", "[library]\nuseJoystick=2\nforcefont=1\nasianfont=Noto Sans CJK\n");
    init.folder = (dir.Path().string() + "/").c_str();
    init.file = "lib.ini";
    // The joystick bit starts set, so the 0x0 below shows that the ini value overrides the flags
    // passed in.
    init.flags = 0x1;
    EXPECT_TRUE(InitGuiLibrary(init));
    EXPECT_EQ(GetGuiLibraryFlags(), 0x0); // only the value 1 sets the joystick bit
    EXPECT_EQ(GetDialogFontMode(), 1);
    EXPECT_EQ(GetDialogFontFace(), "Noto Sans CJK");
    EXPECT_EQ(GetDialogFontSize(), 8);

    // Without "forcefont" the face keys are not read; its size key is.
    WriteFileText(dir / "lib.ini", "[library]\nuseJoystick=1\nasianfont=Other Face\n");
    EXPECT_TRUE(InitGuiLibrary(init));
    EXPECT_EQ(GetGuiLibraryFlags(), 0x1);
    // The face read by the previous start-up is still in force; a new start-up does not reset it.
    EXPECT_EQ(GetDialogFontFace(), "Noto Sans CJK");
    WriteFileText(dir / "lib.ini", "[library]\nforcefont=-1\nasianfont=Other Face\nasianfontsize=11\n");
    EXPECT_TRUE(InitGuiLibrary(init));
    EXPECT_EQ(GetDialogFontMode(), -1);
    EXPECT_EQ(GetDialogFontFace(), "Other Face");
    EXPECT_EQ(GetDialogFontSize(), 11);
    EXPECT_EQ(GetGuiLibraryFlags(), 0x0) << "a missing useJoystick clears the bit";
    init.file = "missing.ini";
    init.flags = 0x4;
    // A named file that cannot be read makes the call fail, yet the flags from init have been
    // applied by then.
    EXPECT_FALSE(InitGuiLibrary(init));
    EXPECT_EQ(GetGuiLibraryFlags(), 0x4);
    // The library's settings outlive the test, so flags, character set and font mode are set back
    // for whatever runs next.
    init.flags = 0;
    init.charSet = DEFAULT_CHARSET;
    init.folder.Empty();
    init.file.Empty();
    InitGuiLibrary(init);
    SetDialogFontMode(0);
}

} // namespace
