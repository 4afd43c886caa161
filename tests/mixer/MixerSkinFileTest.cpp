// mixer.ini: the text format's key kinds, the layout keys of [dialog], the
// section flags and their groups, long lines and the file size limit.
#include "mixer/MixerIniText.h"
#include "mixer/MixerSkinFile.h"
#include "mixer/MixerSkinFolder.h"
#include "mixer/MixerStartup.h"
#include "mixer/MixerState.h"
#include "mixer/NSMBitmap.h"

#include "core/TextFormat.h"
#include "mixer/ProjectMixer.h"
#include "shell/SaveSampleBase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses mixer.ini text, first line by line and key by key and then as whole layouts, and compares
// the results with numbers worked out by hand. The layout tests go through this helper, which sets
// the defaults before reading, so a key that is refused or absent shows up as an unchanged default
// such as a track width of 132. Tests of whole files use ReadMixerLayoutFile instead, which has to
// set the defaults itself. The last test reads the program's own skin and changes global mixer
// state, which it puts back at the end.
MixerLayout Read(const std::string& text)
{
    MixerLayout layout;
    ResetMixerLayout(layout, 4);
    ReadMixerLayoutText(text, layout);
    return layout;
}

TEST(MixerIniText, LinesEndAtCrLfOrNulAndCommentsAndEmptyLinesAreSkipped)
{
    // The zero character is added separately, because a string built from a literal would end
    // there. CR LF counts as one line end, and CR alone and the zero character end a line too.
    const std::string text = std::string("[dialog]\r\n;comment\n\nkey=1\rother=2") + '\0' + "last=3";
    const auto lines = SplitMixerIniLines(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[dialog]");
    EXPECT_EQ(lines[1], "key=1");
    EXPECT_EQ(lines[2], "other=2");
    EXPECT_EQ(lines[3], "last=3");
    std::string_view name;
    ASSERT_TRUE(IsMixerIniSection("[GROUP]x]", &name));
    // The name reaches to the last bracket of the line, not to the first.
    EXPECT_EQ(name, "GROUP]x");
}

// One line of text, whether the key is found in it, and what the target holds afterwards. The
// target starts at 0, so a line that is refused has to leave 0 behind.
struct IntegerCase {
    const char* line;
    bool read;
    int32_t value;
};

TEST(MixerIniText, AnIntegerKeyBeginsTheLineAndIsFollowedAtOnceByEqualsAndAValue)
{
    // A blank before the key or before the equals sign spoils the match, as does a longer key such
    // as tracks. Digits are read up to the first other character, so 7x gives 7, and abc counts as
    // read with the value 0. Numbers too large are held at 16777216 on either side of zero.
    const IntegerCase cases[] = {
        {"track=3", true, 3},
        {"track=-12", true, -12},
        {"track =3", false, 0},
        {" track=3", false, 0},
        {"track=", false, 0},
        {"tracks=3", false, 0},
        {"track=7x", true, 7},
        {"track=99999999999", true, 16777216},
        {"track=-99999999999", true, -16777216},
        {"track=abc", true, 0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t value = 0;
        EXPECT_EQ(ReadIniInteger(c.line, "track", &value), c.read);
        EXPECT_EQ(value, c.value);
    }
}

// The expected colour has blue in the high byte and red in the low one, so 1,2,3 is written as
// 0x030201.
struct ColourCase {
    const char* line;
    bool read;
    COLORREF colour;
};

TEST(MixerIniText, AColourIsThreeNumbersOrOneAndItsKeyMayStandAnywhere)
{
    // A lone number is the finished colour: 4210752 is 0x404040. A longer key that merely begins
    // with the name is no match, but the search goes on behind it, which is how 0,1,0 is found
    // after textcolorRGBdefault=9.
    const ColourCase cases[] = {
        {"textcolorRGB=255, 0, 0", true, 0x0000FF}, {"textcolorRGB=0,0,255", true, 0xFF0000},
        {"textcolorRGB=4210752", true, 0x404040},   {"  textcolorRGB=1,2,3", true, 0x030201},
        {"textcolorRGBdefault=1,2,3", false, 0},    {"textcolorRGBdefault=9 textcolorRGB=0,1,0", true, 0x000100},
        {"textcolorRGB =1,2,3", false, 0},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.line);
        COLORREF colour = 0;
        EXPECT_EQ(ReadIniColour(c.line, "textcolorRGB", &colour), c.read);
        EXPECT_EQ(colour, c.colour);
    }
}

TEST(MixerIniText, ATextIsQuotedAndCutToItsField)
{
    // Eight bytes hold seven characters and the closing zero, so the 200 letters are cut to seven.
    // What follows the closing quote is ignored.
    char field[8] = "old";
    EXPECT_TRUE(ReadIniText("text=\"Volume\" tail", "text", field, sizeof field));
    EXPECT_STREQ(field, "Volume");
    EXPECT_TRUE(ReadIniText("text=\"" + std::string(200, 'y') + "\"", "text", field, sizeof field));
    EXPECT_STREQ(field, "yyyyyyy");
    // A value without quotes is no text, and the field keeps what it held.
    EXPECT_FALSE(ReadIniText("text=0", "text", field, sizeof field));
    EXPECT_STREQ(field, "yyyyyyy");
}

TEST(MixerIniText, ABoxTakesRightAndBottomOrWidthAndHeightWithAPlus)
{
    int32_t box[4] = {};
    ASSERT_TRUE(ReadIniBox("bbox=10,20,30,40", "bbox", box));
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{10, 20, 30, 40}));
    // The plus stands only before the third number but makes the fourth relative too: 10 + 30
    // gives 40 and 20 + 40 gives 60.
    ASSERT_TRUE(ReadIniBox("bbox=10,20,+30,40", "bbox", box));
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t>{10, 20, 40, 60}));
    ASSERT_TRUE(ReadIniBox("bbox=1, 2, 3, 4", "bbox", box));
    EXPECT_EQ(box[3], 4);
    // With fewer than four numbers the box is refused.
    EXPECT_FALSE(ReadIniBox("bbox=1,2,3", "bbox", box));
}

TEST(MixerSkinLayout, DialogKeysSetTheLayoutAndItsComputedWidths)
{
    // The keys cover the plain fields, the row heights in their shared table and the widths that
    // are derived from other keys.
    const MixerLayout layout = Read(
        "[Dialog]\n"
        "track_width=100\nhead_width=20\nmaster_width=90\ntail_width=10\n"
        "track_height=380\nmixer_height=500\ninit_vistracks=6\n"
        "aux_height=40\nfx_height2=12\nmidi_height0=7\nmain_height=200\n"
        "visible_auxes=4\nitu_surround=1\nfader_minDB=-90\n");
    EXPECT_EQ(layout.trackWidth, 100);
    EXPECT_EQ(layout.trackHeight, 380);
    EXPECT_EQ(layout.mixerHeight, 500);
    EXPECT_EQ(layout.initVisibleStrips, 6);
    EXPECT_EQ(layout.rowHeights[1], 40);
    EXPECT_EQ(layout.rowHeights[9], 12);
    EXPECT_EQ(layout.rowHeights[18], 7);
    EXPECT_EQ(layout.rowHeights[3], 200);
    EXPECT_EQ(layout.rowHeights[2], 286); // fx keeps its default
    EXPECT_EQ(layout.visibleAuxes, 4);
    EXPECT_EQ(layout.ituSurround, 1);
    EXPECT_EQ(layout.faderFloorDb, -90.0);
    EXPECT_EQ(layout.trackAreaLeft, 20);
    // The right part is the master's 90 and the tail's 10 together.
    EXPECT_EQ(layout.rightPartWidth, 100);
    // The width is the head, four tracks of 100 and the right part, 520 in all. It counts four
    // tracks although init_vistracks asks for six.
    EXPECT_EQ(layout.mixerWidth, 20 + 4 * 100 + 100);
}

TEST(MixerSkinLayout, OnlyTheDialogSectionInAnyCaseSetsLayoutKeys)
{
    for (const char* name : {"dialog", "Dialog", "DIALOG"})
        EXPECT_EQ(Read(std::string("[") + name + "]\ntrack_width=90\n").trackWidth, 90) << name;
    EXPECT_EQ(Read("[VOLUME_FADER]\ntrack_width=90\n").trackWidth, 132);
    // Keys that stand before any section are ignored.
    EXPECT_EQ(Read("track_width=90\n").trackWidth, 132);
    EXPECT_EQ(Read("[dialog]\ntrack_width =90\n").trackWidth, 132);
    // A floor of -80 ends up as -70, while the -90 in the test before is kept as given.
    EXPECT_EQ(Read("[dialog]\nfader_minDB=-80\n").faderFloorDb, -70.0);
}

TEST(MixerSkinLayout, FlagKeysSetAtOneOrMoreAndClearAtZeroOrLess)
{
    const MixerLayout set = Read("[dialog]\ntracks_single=1\ntransport=3\ntiled_scrollbar=1\n");
    EXPECT_EQ(set.optionsB & (kLayoutTracksSingle | kLayoutTiledScrollbar),
              kLayoutTracksSingle | kLayoutTiledScrollbar);
    EXPECT_EQ(set.optionsA, kLayoutTransport);
    // With single tracks the width counts eight strips instead of four: 8 * 132 + 107 is 1163.
    EXPECT_EQ(set.mixerWidth, 8 * 132 + 107);
    // The later line wins, and a negative value clears a flag just as 0 does.
    const MixerLayout cleared = Read("[dialog]\ntracks_single=1\ntransport=1\ntracks_single=0\ntransport=-1\n");
    EXPECT_EQ(cleared.optionsA, 0u);
    EXPECT_EQ(cleared.optionsB, 0u);
}

TEST(MixerSkinLayout, SectionsSetTheirFlagsSomeOnlyInsideTheirGroup)
{
    const MixerLayout anywhere = Read(
        "[eqfreq_knob]\n[CLIP_BUTTON]\n[TEXT_INFO]\n[SNAPSHOT_SCREEN]\n[HIDEFX_BUTTON]\n");
    // The first three sections set their flags without any group. The snapshot screen and the hide
    // button stand outside a group here and set nothing.
    EXPECT_EQ(anywhere.optionsB, kLayoutHasEqFreqKnob | kLayoutHasClipButton | kLayoutHasTextInfo);
    EXPECT_EQ(anywhere.optionsA, 0u);
    const MixerLayout grouped = Read(
        "[GROUP_HEAD]\n[HIDEFX_BUTTON]\n[SNAPSHOT_SCREEN]\n"
        "[GROUP_TAIL]\n[SNAPSHOT_SCREEN]\n[GROUP_MASTER]\n[HIDEFX_BUTTON]\n");
    EXPECT_EQ(grouped.optionsA, kLayoutHasHideFxButton | kLayoutHasSnapshotScreen);
    // A new group line ends the group before it, so GROUP_HEAD no longer covers the button.
    // GROUP_MASTER_KORMIL gives the button no flag either, although the controls treat that name
    // as the master group.
    EXPECT_EQ(Read("[GROUP_HEAD]\n[GROUP_MASTER_KORMIL]\n[HIDEFX_BUTTON]\n").optionsA, 0u);
}

TEST(MixerSkinLayout, ALongLineIsReadWholeAndItsTailNeverBecomesAKey)
{
    // A line cut at 99 characters would leave "track_width=77" as a line.
    const std::string padding(95, 'x');
    const MixerLayout tail = Read("[dialog]\nskin_note=" + padding + "track_width=77\n");
    EXPECT_EQ(tail.trackWidth, 132);
    // The digits that matter come after 120 zeros, so 77 is only read if the line is taken whole.
    const MixerLayout whole = Read("[dialog]\ntrack_width=" + std::string(120, '0') + "77\n");
    EXPECT_EQ(whole.trackWidth, 77);
    // An overlong section name must not swallow the [dialog] line after it, nor a long value the
    // tail_width line that follows.
    const MixerLayout section = Read("[" + std::string(120, 'A') +
                                     "]\n[dialog]\nmaster_width=" + std::string(100, ' ') + "\ntail_width=5\n");
    EXPECT_EQ(section.tailWidth, 5);
    EXPECT_EQ(section.masterWidth, 0); // a value of blanks reads as 0
}

TEST(MixerSkinLayout, AFileIsReadOnlyBelow65535BytesAndOtherwiseTheDefaultsStay)
{
    tev::test::TempDir folder;
    // The text ends in an opened comment, so the filler appended to reach a size is skipped and
    // cannot change the layout.
    const std::string key = "[dialog]\ntrack_width=90\n;";
    const std::string path = folder / "mixer.ini";
    MixerLayout layout;
    // The same layout serves all rows. After the first row has set 90, the others see 132 only
    // because the reader restores the defaults even when it takes nothing from the file.
    for (const auto& [size, read] : {std::pair<size_t, bool>{65534, true}, {65535, false}, {0, false}}) {
        SCOPED_TRACE(size);
        // Size 0 is handled apart, as subtracting the key's length from it would wrap round to a
        // huge count.
        std::string text = size ? key + std::string(size - key.size(), 'c') : std::string();
        tev::test::WriteFileText(path, text);
        ReadMixerLayoutFile(path.c_str(), layout, 4);
        EXPECT_EQ(layout.trackWidth, read ? 90 : 132);
    }
    ReadMixerLayoutFile((folder / "missing.ini").c_str(), layout, 5);
    EXPECT_EQ(layout.trackWidth, 132);
    // A missing file leaves the default width of 635, which is 4 * 132 + 107, although five strips
    // are asked for. The 5 shows only in initVisibleStrips.
    EXPECT_EQ(layout.mixerWidth, 635);
    EXPECT_EQ(layout.mixerHeight, 435);
    EXPECT_EQ(layout.initVisibleStrips, 5);
}

} // namespace

namespace {

TEST(ProgramMixerSkin, TheOwnSkinBelowTheBitmapsIsFoundAndSetsItsLayoutAndKnobs)
{
    ASSERT_EQ(MixerSkinExists("mixer"), 1);
    MixerLayout layout;
    ReadMixerLayoutFile((GetMixerSkinFolder("mixer") + "mixer.ini").c_str(), layout, 4);
    EXPECT_EQ(layout.trackWidth, 66);
    EXPECT_TRUE(layout.optionsB & kLayoutTracksSingle);
    // Eight strips of 66 take the same room as four of 132, so the width is again 635.
    EXPECT_EQ(layout.mixerWidth, 8 * 66 + 107);
    EXPECT_EQ(layout.rowHeights[1], 40);

    // Copied into a string of its own, since the setting is overwritten below and restored from
    // this copy at the end.
    const std::string kept = SaveSampleBase.MixerSkin;
    StrCopySafe(SaveSampleBase.MixerSkin, "mixer", sizeof SaveSampleBase.MixerSkin);
    EXPECT_TRUE(HasMixerSkinFile());
    // A name that leaves the skins' folder names no skin.
    StrCopySafe(SaveSampleBase.MixerSkin, "../bitmaps/mixer", sizeof SaveSampleBase.MixerSkin);
    EXPECT_FALSE(HasMixerSkinFile());
    StrCopySafe(SaveSampleBase.MixerSkin, "mixer", sizeof SaveSampleBase.MixerSkin);
    MixerInit();
    // Slot 0 is left out, and from 1 on each bitmap has to carry its slot number as its tag.
    for (int tag = 1; tag < kKnobBitmapSlots; ++tag) {
        const NSMBitmap* knob = GetMixerState().knobBitmaps[tag];
        ASSERT_NE(knob, nullptr) << tag;
        EXPECT_EQ(knob->kind, kBitmapFile);
        EXPECT_EQ(knob->tag, tag);
    }
    MixerExit();
    // MixerExit has to clear the slots too, so that no pointer to a released bitmap stays behind
    // in the global state.
    EXPECT_EQ(GetMixerState().knobBitmaps[1], nullptr);
    StrCopySafe(SaveSampleBase.MixerSkin, kept.c_str(), sizeof SaveSampleBase.MixerSkin);
}

} // namespace
