// The transport skin's values read from a real ini file: rectangles,
// numbers and colours as tables, the active skin's and the screen size's
// keys first, and a missing key asked of the file only once.
#include "transport/TrakoSkin.h"

#include "gui/dialogs/SkinFiles.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

struct TrakoSkinTest : ::testing::Test {
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time from sharing a file.
        path = std::filesystem::temp_directory_path() / ("trako_skin_" + std::to_string(getpid()) + ".ini");
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the reader opens it.
        std::ofstream(path) << "[trako]\n"
                               "rect=10,20,30,40\n"
                               "short=1,2,3\n"
                               "partial=50,60,70\n"
                               "huge=2147483647,0,2147483647,-2147483648\n"
                               "number=  42px \n"
                               "word=px42\n"
                               "colour=300,-5,128\n"
                               "colour_SKIN02=1,2,3\n"
                               "grey=77\n"
                               "800.size=1,1,8,8\n"
                               "size=1,1,99,99\n"
                               "only_plain=7\n"
                               "[trako_skin03]\n"
                               "number=9\n";
        reader.SetSource(path.string(), "trako");
    }
    void TearDown() override
    {
        std::filesystem::remove(path);
        // The skin numbers and the screen size class are global and decide which keys are tried
        // first, so they return to 0 for the next test.
        SetActiveSkinNumber(0);
        SetTrakoScreenSizeClass(0);
        SaveSampleBase.MainframeSkinIndex = 0;
    }
    std::filesystem::path path;
    CTrakoSkinReader reader;
};

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(TrakoSkinTest, RectanglesAreLeftTopWidthHeight)
{
    // Given as edges, not as sizes: 10 wide and 20 high.
    const RECT fallback{1, 2, 11, 22};
    // The far edges are start + size + 1: "rect" gives 10 + 30 + 1 = 41 and 20 + 40 + 1 = 61. A
    // height taken from the default has no 1 added, so "partial" ends at 60 + 20 = 80. In "huge"
    // the right edge stays at INT32_MAX instead of wrapping.
    const struct {
        const char* key;
        RECT rect;
    } cases[] = {
        {"rect", {10, 20, 41, 61}},
        {"short", fallback},                                             // 6 characters or fewer: the default
        {"partial", {50, 60, 121, fallback.bottom - fallback.top + 60}}, // the default's height
        {"missing", fallback},
        {"huge", {INT32_MAX, 0, INT32_MAX, INT32_MIN + 1}}, // no overflow on the sums
    };
    for (const auto& c : cases) {
        const RECT r = reader.GetSkinRect(c.key, fallback);
        EXPECT_TRUE(r == c.rect) << c.key << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(TrakoSkinTest, NumbersAndColoursAreLimited)
{
    // Leading blanks and the text after the digits are ignored.
    EXPECT_EQ(reader.GetSkinNumber("number", 5), 42);
    // The key exists, so text without a leading number counts as 0; the default is for absent keys
    // only.
    EXPECT_EQ(reader.GetSkinNumber("word", 5), 0);
    EXPECT_EQ(reader.GetSkinNumber("missing", 5), 5);
    // Each part is held to 0..255: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(reader.GetSkinColor("colour", RGB(9, 9, 9)), RGB(255, 0, 128));
    // Parts left out are 0, so a single number sets red alone and does not make a grey.
    EXPECT_EQ(reader.GetSkinColor("grey", RGB(9, 9, 9)), RGB(77, 0, 0));
    EXPECT_EQ(reader.GetSkinColor("missing", RGB(9, 9, 9)), RGB(9, 9, 9));
    // Skin 2 now prefers colour_SKIN02, although the plain key was already read through this
    // reader.
    SaveSampleBase.MainframeSkinIndex = 2;
    EXPECT_EQ(reader.GetSkinColor("colour", RGB(9, 9, 9)), RGB(1, 2, 3));
}

TEST_F(TrakoSkinTest, TheActiveSkinsSectionAndTheScreenSizesKeysComeFirst)
{
    SetActiveSkinNumber(3);
    // The value 9 is from [trako_skin03]; the plain section has 42. A key that the skin's section
    // lacks falls back to [trako], as only_plain shows.
    EXPECT_EQ(reader.GetSkinNumber("number", 0), 9);
    EXPECT_EQ(reader.GetSkinNumber("only_plain", 0), 7);
    SetTrakoScreenSizeClass(1);
    // Class 1 reads "800.size", so the right edge is 1 + 8 + 1 = 10. Class 2 has no key of its own
    // here and uses "size": 1 + 99 + 1 = 101.
    EXPECT_EQ(reader.GetSkinRect("size", RECT{}).right, 10);
    SetTrakoScreenSizeClass(2);
    // Values read under the previous class are dropped, so the key is looked up afresh.
    reader.ClearCache();
    EXPECT_EQ(reader.GetSkinRect("size", RECT{}).right, 101);
}

TEST_F(TrakoSkinTest, AMissingKeyIsReadOnceAndStaysMissingForTheRun)
{
    EXPECT_EQ(reader.GetSkinString("absent", "x"), "x");
    const int reads = reader.GetFileReads();
    // What is remembered is that the key is absent, not the default of the first call, so each
    // caller still gets its own default.
    EXPECT_EQ(reader.GetSkinString("absent", "y"), "y");
    EXPECT_EQ(reader.GetFileReads(), reads);
    std::ofstream(path, std::ios::app) << "absent=now\n";
    EXPECT_EQ(reader.GetSkinString("absent", "z"), "z") << "kept as missing";
}

} // namespace
