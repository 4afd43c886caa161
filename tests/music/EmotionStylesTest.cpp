// The style folder scanned for style.inf files: names in the program's
// language with their fallback, the emotions and their length limits, the
// VIP and preview files kept inside the style's folder, invalid styles left
// out and folder links not followed.
#include "music/EmotionStyles.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text)
{
    // The stream doesn't create folders, and without this step the write would fail silently and
    // the style would just be missing from the scan.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The names of the styles found, sorted.
std::vector<std::string> SortedNames(const EmotionStyleList& list)
{
    std::vector<std::string> names;
    for (const SECAStyleInfo* s : list.Styles())
        names.push_back(s->styleName);
    // The order in which a scan meets the folders isn't fixed, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    return names;
}

class EmotionStylesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Italian names with one display name missing, the lengths of
        // emotion 3 switched off by a minimum of 0.
        Write(root / "Rock/style.inf",
              "[Speed]\nBPM=120\n[Names]\nStyle=Rock\nEmotion1=Calm\nEmotion1_min=16\n"
              "Emotion1_max=32\nEmotion2=Wild\nEmotion2_min=8\nEmotion3=Sad\n"
              "Emotion3_min=0\nEmotion3_max=8\n[Names_I]\nStyle=Roccia\nEmotion1=Calma\n"
              "Emotion3=Triste\n[Paths]\nVIPFile=rock.vip\nPreview1=calm.ogg\n"
              "Preview2=wild.ogg\n");
        // Only this preview exists; wild.ogg is named in the style but not written. The VIP files
        // aren't written either, so a style is accepted by its entry alone.
        Write(root / "Rock/calm.ogg", "x");
        // Nested below the first, upper-case file name, no Italian section.
        Write(root / "Rock/Jazz/STYLE.INF",
              "[Speed]\nBPM=90\n[Names]\nStyle=Jazz\nEmotion1=Cool\n"
              "[Paths]\nVIPFile=jazz.vip\n");
        // This style and the next two each lack one required entry: the tempo, the style name and
        // the VIP file.
        Write(root / "NoTempo/style.inf", "[Names]\nStyle=Slow\n[Paths]\nVIPFile=a.vip\n");
        Write(root / "NoName/style.inf", "[Speed]\nBPM=100\n[Paths]\nVIPFile=a.vip\n");
        Write(root / "NoVip/style.inf", "[Speed]\nBPM=100\n[Names]\nStyle=NoVip\n");
        // The VIP path climbs out of the style's folder, which is enough to leave the style out
        // although its other required entries are there.
        Write(root / "Escape/style.inf",
              "[Speed]\nBPM=100\n[Names]\nStyle=Out\n[Paths]\nVIPFile=../../x.vip\n"
              "Preview1=../calm.ogg\n");
        // The link points back to the folder that contains it, so a scan that followed links would
        // go round in a circle and meet the same styles again.
        fs::create_directory_symlink(root, root / "Rock/Loop");
        // Index 5 selects [Names_I]. It is set before the scan because the scan fills in the
        // names.
        list.SetLanguageIndex(5);
        list.ScanStyles(root.c_str());
    }
    const SECAStyleInfo* Named(const char* name)
    {
        // The key joins the first emotion's key name and the style's name, so "Calm" and "Roccia"
        // are found as "CalmRoccia". This checks both names at once, and null means no such style.
        for (const SECAStyleInfo* s : list.Styles())
            if (std::string(s->emotions[0].keyName) + s->styleName == name)
                return s;
        return nullptr;
    }

    // Members are initialised in the order they are declared, so dir has to stand before root,
    // which is built from its path.
    tev::test::TempDir dir;
    fs::path root = dir.Path() / "styles";
    EmotionStyleList list;
};

TEST_F(EmotionStylesTest, OnlyValidStylesAreFoundBelowTheFolderAndLinksAreNotFollowed)
{
    // Six styles were written. Four are invalid, and Rock appears under its Italian name.
    EXPECT_EQ(SortedNames(list), (std::vector<std::string>{"Jazz", "Roccia"}));
    list.FreeStyles();
    EXPECT_TRUE(list.Styles().empty());
    list.ScanStyles((root / "missing").c_str());
    EXPECT_TRUE(list.Styles().empty());
}

TEST_F(EmotionStylesTest, NamesComeFromTheLanguageSectionOrTheirFallback)
{
    const SECAStyleInfo* rock = Named("CalmRoccia");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->bpm, 120.0f);
    // Key names come from [Names] in any language, while the display names follow the language
    // section.
    EXPECT_STREQ(rock->emotions[1].keyName, "Wild");
    EXPECT_STREQ(rock->emotions[2].keyName, "Sad");
    EXPECT_STREQ(rock->emotions[0].displayName, "Calma");
    EXPECT_STREQ(rock->emotions[1].displayName, "") << "the first missing display name ends them";
    EXPECT_STREQ(rock->emotions[2].displayName, "");
    EXPECT_EQ(fs::path(rock->vipFile), root / "Rock/rock.vip");
    const SECAStyleInfo* jazz = Named("CoolJazz");
    ASSERT_NE(jazz, nullptr);
    EXPECT_STREQ(jazz->emotions[0].displayName, "Cool") << "from [Names]";

    // A language index past the sections reads [Names].
    EmotionStyleList other;
    other.SetLanguageIndex(6);
    // The scan starts in the style's own folder here, so a style.inf directly in the start folder
    // counts as well as those below it.
    other.ScanStyles((root / "Rock").c_str());
    EXPECT_EQ(SortedNames(other), (std::vector<std::string>{"Jazz", "Rock"}));
}

TEST_F(EmotionStylesTest, LengthLimitsInSamplesOfTheArrangement)
{
    const SECAStyleInfo* rock = Named("CalmRoccia");
    ASSERT_NE(rock, nullptr);
    struct Case {
        int emotion;
        int32_t min, max;
    };
    // 16 and 32 beats at 120 BPM and 48000 Hz; a minimum alone; none.
    for (const Case& c : {Case{0, 384000, 768000}, Case{1, 192000, -1}, Case{2, -1, -1}, Case{6, -1, -1}}) {
        // Starting from 0 shows that -1 is really written where there is no limit. For example, 16
        // beats * 60 / 120 * 48000 = 384000, while emotion 2 has a maximum of 8 that is ignored
        // because its minimum is 0.
        int32_t min = 0, max = 0;
        StyleEmotionLengthLimits(*rock, c.emotion, 48000, &min, &max);
        EXPECT_EQ(min, c.min) << c.emotion;
        EXPECT_EQ(max, c.max) << c.emotion;
    }
    // The tempo is changed in a copy, which leaves the list's record as scanned. With 90 BPM in
    // place of 0, 16 beats give 16 * 60 / 90 * 48000 = 512000. The maximum may be passed as null.
    SECAStyleInfo noTempo = *rock;
    noTempo.bpm = 0;
    int32_t min = 0;
    StyleEmotionLengthLimits(noTempo, 0, 48000, &min, nullptr);
    EXPECT_EQ(min, 512000) << "at 90 BPM";
}

TEST(EmotionStyleNumbers, AStyleWithATempoOrLengthOutOfRangeIsLeftOutAndTheOthersKept)
{
    tev::test::TempDir dir;
    // The tail gives each style a valid VIP entry, so that a style is refused for its numbers and
    // not for a missing path.
    const std::string tail = "[Paths]\nVIPFile=a.vip\n";
    // The longest length at 2 BPM that is a position at 384 kHz: 186 beats.
    Write(dir / "Longest/style.inf",
          "[Speed]\nBPM=2\n[Names]\nStyle=Longest\nEmotion1=A\nEmotion1_min=1\n"
          "Emotion1_max=186\n" +
              tail);
    Write(dir / "Fastest/style.inf", "[Speed]\nBPM=480\n[Names]\nStyle=Fastest\nEmotion1=A\n" + tail);
    // The tempo cases lie just outside the accepted 2 and 480. At 2 BPM a beat is 30 seconds or
    // 11520000 samples at 384 kHz: 186 beats give 2142720000, which fits a signed 32-bit position,
    // and 187 give 2154240000, which doesn't.
    const char* damaged[] = {
        "[Speed]\nBPM=1\n[Names]\nStyle=Slow\nEmotion1=A\nEmotion1_min=4\n",
        "[Speed]\nBPM=481\n[Names]\nStyle=Fast\nEmotion1=A\n",
        "[Speed]\nBPM=-120\n[Names]\nStyle=Backwards\nEmotion1=A\n",
        "[Speed]\nBPM=2\n[Names]\nStyle=Long\nEmotion1=A\nEmotion1_min=1\nEmotion1_max=187\n",
        "[Speed]\nBPM=120\n[Names]\nStyle=Huge\nEmotion1=A\nEmotion1_min=2147483647\n",
        "[Speed]\nBPM=120\n[Names]\nStyle=Negative\nEmotion1=A\nEmotion1_min=-4\n",
        "[Speed]\nBPM=120\n[Names]\nStyle=NegativeMax\nEmotion1=A\nEmotion1_min=4\nEmotion1_max=-1\n",
    };
    int n = 0;
    for (const char* ini : damaged)
        Write(dir.Path() / ("Damaged" + std::to_string(n++)) / "style.inf", ini + tail);
    EmotionStyleList list;
    list.ScanStyles(dir.Path().c_str());
    EXPECT_EQ(SortedNames(list), (std::vector<std::string>{"Fastest", "Longest"}));
}

TEST(EmotionStyleNumbers, ALengthPastTheSamplePositionsIsNoLimit)
{
    // The record is filled by hand because a scan would refuse 1 BPM, yet the conversion has to
    // cope with such values by itself.
    SECAStyleInfo style;
    style.bpm = 1;
    style.lengths[0] = {2000000000, 2000000000};
    int32_t min = 0, max = 0;
    StyleEmotionLengthLimits(style, 0, 44100, &min, &max);
    EXPECT_EQ(min, -1);
    EXPECT_EQ(max, -1);
    // At 1 BPM a beat is 60 seconds, so one beat at 384000 Hz is 23040000 samples. This shows that
    // the slow tempo alone doesn't remove the limits.
    style.lengths[0] = {1, 2};
    StyleEmotionLengthLimits(style, 0, 384000, &min, &max);
    EXPECT_EQ(min, 23040000);
    EXPECT_EQ(max, 46080000);
}

TEST_F(EmotionStylesTest, PreviewFileIsGivenOnlyWhenItExists)
{
    const SECAStyleInfo* rock = Named("CalmRoccia");
    ASSERT_NE(rock, nullptr);
    // The starting text tells the two empty outcomes apart: a preview that is named but missing
    // clears the buffer, while an emotion without a preview entry leaves it untouched.
    char buffer[MAX_PATH] = "unchanged";
    CopyStylePreviewFile(*rock, 0, buffer);
    EXPECT_EQ(fs::path(buffer), root / "Rock/calm.ogg");
    CopyStylePreviewFile(*rock, 1, buffer);
    EXPECT_STREQ(buffer, "") << "wild.ogg is missing";
    // The call before emptied the buffer, so it has to be filled again for the untouched case to
    // be visible.
    std::strcpy(buffer, "unchanged");
    CopyStylePreviewFile(*rock, 2, buffer);
    EXPECT_STREQ(buffer, "unchanged") << "no preview named";
    CopyStylePreviewFile(*rock, 9, buffer);
    EXPECT_EQ(fs::path(buffer), root / "Rock/calm.ogg") << "an index out of range counts as 0";
}

TEST(EmotionStyleLanguage, TheProgramLanguageChoosesTheNameSection)
{
    // Two language ids, 1034 and 3082, are both Spanish and share index 4. English and an id of 0
    // give index 0, the plain [Names] section, and 1040 gives the Italian index 5 used by the
    // fixture.
    const std::pair<LANGID, int> cases[] = {{1031, 1}, {1036, 2}, {1043, 3}, {1034, 4},
                                            {3082, 4}, {1040, 5}, {1033, 0}, {0, 0}};
    for (const auto& [language, index] : cases)
        EXPECT_EQ(LanguageIndexOf(language), index) << language;
}

} // namespace
