// Detached video effect sets: ids and their bounds, old-file conversions,
// owned curves, the dump and the description round trip.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/EffectValues.h"
#include "model/EffectTable.h"
#include "projectfiles/VideoEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using VideoEffectsTest = ModelFixture;

// Builds a curve from position and value pairs and returns it to the caller. The tests hand it
// straight to ReadRubberBand and never free it. An empty list gives a curve without points, enough
// where only the id counts.
RubberCurve* CurveWithPoints(int32_t id, std::initializer_list<std::pair<int32_t, int32_t>> points)
{
    RubberCurve* c = AllocRubberCurve(id);
    for (const auto& [position, value] : points)
        InsertCurvePoint(c, position, value, 0, -1.0);
    return c;
}

// Splits a text and keeps empty parts: "a|" gives "a" and an empty part, and an empty text gives
// one empty part, not none. The separator must not be empty, or start would never move on.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    return parts;
}

// Some fields are spoiled first so that Clear has something to undo. Neutral is not zero
// everywhere: a fade is -1, a speed or resample factor 1.0, and each effect value is the default
// the effect table gives for its id.
TEST_F(VideoEffectsTest, ClearedSetHoldsNeutralValues)
{
    CVideoEffects set;
    set.flags = 0x8000;
    set.fadeIn = 40;
    set.playSpeed = 2.0f;
    set.SFXSetActive(6);
    set.Clear();
    EXPECT_EQ(set.flags, 0u);
    EXPECT_FALSE(set.SFXCheckActive(6));
    EXPECT_EQ(set.fadeIn, -1);
    EXPECT_EQ(set.fadeOut, -1);
    EXPECT_EQ(set.curveEnd, -1);
    EXPECT_FLOAT_EQ(set.playSpeed, 1.0f);
    EXPECT_FLOAT_EQ(set.resample, 1.0f);
    const int32_t cleared[VFX_MIX_PARAMETER_COUNT] = {255, 0,   255, 0,  255, 0, 30,  15, 90,
                                                      80,  100, 70,  30, 0,   0, 100, 18, 15};
    for (int i = 0; i < VFX_MIX_PARAMETER_COUNT; ++i)
        EXPECT_EQ(set.mixParameters[i], cleared[i]) << i;
    for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        EXPECT_EQ(set.values[id], GetEffectDefaultValue(id, 0)) << id;
}

// An id outside the table is ignored by the setters and reported as passive. 119 is the telling
// one, since it would still fit into the fourth 32-bit word of the set, so a check of the word
// index alone would let it through.
TEST_F(VideoEffectsTest, IdsOutsideTheTableChangeNothing)
{
    CVideoEffects set;
    for (int32_t id : {-1, 119, 128, 1000}) {
        set.SFXSetActive(id);
        EXPECT_FALSE(set.SFXCheckActive(id)) << id;
        EXPECT_FALSE(set.RFXCheckActive(id)) << id;
        set.SFXSetPassive(id);
        set.RFXSetPassive(id);
    }
    for (uint32_t w : set.sfxSet.words)
        EXPECT_EQ(w, 0u);

    // The plug-in effect is never active as a dynamic effect, nor cleared.
    set.rfxSet.Set(109);
    EXPECT_FALSE(set.RFXCheckActive(109));
    set.RFXSetPassive(109);
    EXPECT_TRUE(set.rfxSet.IsSet(109));
    set.rfxSet.Set(108);
    EXPECT_TRUE(set.RFXCheckActive(108));
    set.RFXSetPassive(108);
    EXPECT_FALSE(set.RFXCheckActive(108));
}

TEST_F(VideoEffectsTest, GeometryAndMixQueries)
{
    struct Case {
        int32_t staticId, dynamicId;
        bool geometry;
    };
    for (const Case& c : {Case{6, -1, true}, Case{-1, 8, true}, Case{-1, 10, true}, Case{11, 12, false}}) {
        CVideoEffects set;
        if (c.staticId >= 0)
            set.SFXSetActive(c.staticId);
        if (c.dynamicId >= 0)
            set.rfxSet.Set(c.dynamicId);
        EXPECT_EQ(set.HasGeometryEffect(), c.geometry) << c.staticId << " " << c.dynamicId;
    }
    struct MixCase {
        uint32_t a, c;
        bool none;
        uint32_t mode;
        bool inC;
    };
    // Where several mode bits are set, the highest one wins in these cases, across both words:
    // 0x1000 in flags loses to 0x2000 in flags3, and 0x400 loses to 0x800. 0x100 in flags and 0x4
    // in flags3 are no modes at all, while 0x4000000 alone already counts as one.
    for (const MixCase& m :
         {MixCase{0, 0, true, 0, false}, MixCase{0x100, 0x4, true, 0, false},
          MixCase{0x4000000, 0, false, 0x4000000, false},
          MixCase{0x1000 | 0x40000000, 0x1000, false, 0x40000000, false}, MixCase{0x1000, 0x2000, false, 0x2000, true},
          MixCase{0x400 | 0x800, 0, false, 0x800, false}}) {
        CVideoEffects set;
        set.flags = m.a;
        set.flags3 = m.c;
        EXPECT_EQ(set.HasNoMixEffect(), m.none) << std::hex << m.a << " " << m.c;
        bool inC = false;
        EXPECT_EQ(set.GetMixMode(&inC), m.mode) << std::hex << m.a << " " << m.c;
        EXPECT_EQ(inC, m.inC);
    }
}

// For versions 1, 4 and 9, effects 8 to 10 are cut to a tenth of their distance from -32768. For
// 32767 that distance is 65535, a tenth is 6553 without the fraction, and 6553 - 32768 = -26215; 0
// gives 3276 - 32768 = -29492. Version 3, version 15 and an array without a version block keep
// their values.
TEST_F(VideoEffectsTest, EffectArraysOfOldVersionsAreRescaled)
{
    struct Case {
        bool hasVersion;
        int32_t version;
        int32_t value9;
        int32_t expected9;
    };
    const Case cases[] = {
        {true, 9, 32767, -26215}, {true, 1, -32768, -32768}, {true, 4, 0, -29492},
        {true, 3, 32767, 32767},  {true, 15, 32767, 32767},  {false, 0, 32767, 32767},
    };
    for (const Case& c : cases) {
        int32_t file[OBJECT_EFFECT_COUNT] = {};
        file[8] = file[10] = c.value9;
        file[9] = c.value9;
        file[50] = 1234;
        CVideoEffects set;
        VideoEffectsVersionBlock block{c.version};
        set.ReadFileEffectArray(file, c.hasVersion ? &block : nullptr);
        EXPECT_EQ(set.values[9], c.expected9) << c.version;
        EXPECT_EQ(set.values[8], c.expected9) << c.version;
        EXPECT_EQ(set.values[10], c.expected9) << c.version;
        EXPECT_EQ(set.values[50], 1234);
    }

    // An old gamma curve kept in effect 12 moves to effect 76.
    int32_t file[OBJECT_EFFECT_COUNT] = {};
    file[75] = 0x2;
    file[12] = 777;
    CVideoEffects set;
    // Version 15 is not rescaled above, yet the gamma value still moves. The active bit goes along
    // with it, so effect 12 has to be set active before the array is read.
    set.SFXSetActive(12);
    VideoEffectsVersionBlock block{15};
    set.ReadFileEffectArray(file, &block);
    EXPECT_EQ(set.values[76], 777);
    EXPECT_TRUE(set.SFXCheckActive(76));
    EXPECT_FALSE(set.SFXCheckActive(12));

    set.ReadFileEffectArray(nullptr, &block); // nothing to read: the values stay
    EXPECT_EQ(set.values[76], 777);
}

// A set holds at most one curve for each id and copies its curves in depth when it is copied
// itself. DropInactiveRubberBands removes those whose dynamic effect is off. The test frees none
// of the curves it hands over.
TEST_F(VideoEffectsTest, CurvesAreOwnedCopiedAndDropped)
{
    CVideoEffects set;
    VideoEffectsVersionBlock current{15};
    ASSERT_TRUE(set.ReadRubberBand(CurveWithPoints(7, {{0, 100}, {500, 200}}), &current));
    ASSERT_TRUE(set.ReadRubberBand(CurveWithPoints(20, {{10, 5}}), &current));
    ASSERT_NE(set.ReadRubberPoint(20, 300, 9), nullptr);
    EXPECT_EQ(set.ReadRubberPoint(55, 300, 9), nullptr); // no curve of that id
    EXPECT_FALSE(set.ReadRubberBand(nullptr, &current));
    EXPECT_EQ(set.curveCount, 2);
    EXPECT_EQ(set.FindCurve(20)->rb_PointCount, 2);
    // A curve of an id already held replaces it.
    ASSERT_TRUE(set.ReadRubberBand(CurveWithPoints(7, {{1, 1}}), &current));
    EXPECT_EQ(set.curveCount, 2);
    EXPECT_EQ(set.FindCurve(7)->rb_PointCount, 1);
    // Reading curves of the current version activates nothing.
    EXPECT_FALSE(set.RFXCheckActive(7));

    CVideoEffects copy(set);
    ASSERT_NE(copy.FindCurve(20), nullptr);
    EXPECT_NE(copy.FindCurve(20), set.FindCurve(20));
    copy.ReadRubberPoint(20, 400, 1);
    EXPECT_EQ(set.FindCurve(20)->rb_PointCount, 2);

    // The target has a curve of its own first, because an assignment has to drop what it held as
    // well as copy: 99 goes, 7 and 20 come.
    CVideoEffects assigned;
    assigned.ReadRubberBand(CurveWithPoints(99, {}), &current);
    assigned = set;
    EXPECT_EQ(assigned.FindCurve(99), nullptr);
    EXPECT_EQ(assigned.curveCount, 2);
    assigned = assigned; // self-assignment keeps the curves
    EXPECT_EQ(assigned.curveCount, 2);

    set.rfxSet.Set(20);
    set.DropInactiveRubberBands();
    EXPECT_EQ(set.curveCount, 1);
    EXPECT_EQ(set.FindCurve(7), nullptr);
    ASSERT_NE(set.FindCurve(20), nullptr);
}

// Reading a curve from an old version switches on its effect for ids 69 to 71, depending on the
// version: 70 does so in version 3 but not in 4, 71 in version 11 but not in 15. The curves are
// empty, so points play no part.
TEST_F(VideoEffectsTest, OldTransitionCurvesActivateTheirEffectAndPendingCurvesAreMarked)
{
    struct Case {
        int32_t version, id;
        bool active;
    };
    for (const Case& c : {Case{2, 69, true}, Case{3, 70, true}, Case{11, 71, true}, Case{11, 68, false},
                          Case{4, 70, false}, Case{15, 71, false}}) {
        CVideoEffects set;
        VideoEffectsVersionBlock block{c.version};
        set.ReadRubberBand(CurveWithPoints(c.id, {}), &block);
        EXPECT_EQ(set.RFXCheckActive(c.id), c.active) << c.version << " " << c.id;
    }
    CVideoEffects set;
    // pendingCurveId waits for one curve. Curve 31 passes without a mark and leaves it at 30;
    // curve 30 then gets both bits of 0x60 and resets it to -1, so the mark is given once.
    set.pendingCurveId = 30;
    set.ReadRubberBand(CurveWithPoints(31, {}), nullptr);
    EXPECT_EQ(set.FindCurve(31)->rb_Flags & 0x60u, 0u);
    EXPECT_EQ(set.pendingCurveId, 30);
    set.ReadRubberBand(CurveWithPoints(30, {}), nullptr);
    EXPECT_EQ(set.FindCurve(30)->rb_Flags & 0x60u, 0x60u);
    EXPECT_EQ(set.pendingCurveId, -1);
}

TEST_F(VideoEffectsTest, DumpListsEachGroupOrNone)
{
    CVideoEffects empty;
    std::vector<std::string> lines = empty.TraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t\tnone\n"), 4);
    EXPECT_EQ(lines.back(), "\tno mix effect\n");

    CVideoEffects set;
    set.SFXSetActive(6);
    set.values[6] = -1200;
    // 0x8000 is the grey scale and 0x800 a mix mode. In mixWord the low two bits are the rotation,
    // here 2 for 180 degrees, and 0x10 is deinterlacing.
    set.flags = 0x80008000u | 0x800;
    set.mixWord = 0x2 | 0x10;
    set.playSpeed = 1.0000001f; // counts as 1.0
    set.resample = 2.0f;
    set.fadeIn = 0;
    set.fadeOut = 25;
    set.rfxSet.Set(7);
    set.ReadRubberBand(CurveWithPoints(7, {{0, 10}, {4410, -20}}), nullptr);
    lines = set.TraceLines();
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    char expected[256];
    std::snprintf(expected, sizeof expected, "\t\t%-32s %3ld with EffectValue = %5ld\n",
                  GetEffectDisplayName(6).c_str(), 6L, -1200L);
    EXPECT_TRUE(has(expected));
    EXPECT_TRUE(has("\t\tGRAPHIC_GRAY\t\t(RGB to Gray Scale Effect)\n"));
    EXPECT_TRUE(has("\t\tGRAPHIC_TTL_SMOOTH\n"));
    EXPECT_TRUE(has("\t\tGRAPHIC_ROTATION_180_DEGREES\n"));
    EXPECT_TRUE(has("\t\tGRAPHIC_DEINTERLACE\n"));
    EXPECT_FALSE(has("\t\tGRAPHIC_CROP\n"));
    EXPECT_TRUE(has("\tresample - factor = 2\n"));
    EXPECT_TRUE(has("\t fade out length = 25\n"));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("time stretch"), std::string::npos);
        EXPECT_EQ(line.find("fade in"), std::string::npos);
    }
    std::snprintf(expected, sizeof expected, "\t\t%-32s %3ld with %3ld rubber points\n",
                  GetEffectDisplayName(7).c_str(), 7L, 2L);
    EXPECT_TRUE(has(expected));
    EXPECT_TRUE(has("\t\t\trle_StartZeit =      4410; rle_Upper =    -20\n"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t\tnone\n"), 0);
    EXPECT_EQ(lines.back().rfind("\tmix effect is ", 0), 0u);
}

// The preprocessing and flag lines of the dump, each present exactly when its
// bit is set.
TEST_F(VideoEffectsTest, DumpNamesEachPreprocessingAndFlagBit)
{
    // The index is the value of the low two bits, which form a number and not two flags: 3 means
    // 270 degrees alone, not 90 and 180 together. Entry 0 only fills the place and is skipped by
    // the loop.
    const std::string rotations[] = {"", "\t\tGRAPHIC_ROTATION_90_DEGREES\n", "\t\tGRAPHIC_ROTATION_180_DEGREES\n",
                                     "\t\tGRAPHIC_ROTATION_270_DEGREES\n"};
    const std::string deinterlace = "\t\tGRAPHIC_DEINTERLACE\n", crop = "\t\tGRAPHIC_CROP\n";
    const std::string rgbMode2Start = "\t\tGRAPHIC1_RGB_MODE2\t\t(";
    for (uint32_t mixWord : {0x0u, 0x1u, 0x3u | 0x1000u, 0x2u | 0x10u, 0x10u | 0x1000u}) {
        CVideoEffects set;
        set.mixWord = mixWord;
        set.flags2 = mixWord & 0x1000u ? 0x2000u : 0u;
        const std::vector<std::string> lines = set.TraceLines();
        // Exact counts are used instead of a mere search, so a line printed twice fails as well.
        auto count = [&lines](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
        SCOPED_TRACE(mixWord);
        for (uint32_t r = 1; r < 4; ++r)
            EXPECT_EQ(count(rotations[r]), (mixWord & 0x3u) == r ? 1 : 0) << r;
        EXPECT_EQ(count(deinterlace), mixWord & 0x10u ? 1 : 0);
        EXPECT_EQ(count(crop), mixWord & 0x1000u ? 1 : 0);
        const auto rgb = std::count_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.rfind(rgbMode2Start, 0) == 0; });
        EXPECT_EQ(rgb, set.flags2 ? 1 : 0);
        // "none" under the preprocessing heading only when it lists nothing.
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.rfind("\tpreprocessing", 0) == 0; });
        // The search has to succeed before the line behind the heading is read. The mask 0x1013
        // joins the rotation, deinterlace and crop bits, so "none" is expected only for the word
        // 0.
        ASSERT_NE(heading, lines.end());
        EXPECT_EQ(*(heading + 1) == "\t\tnone\n", (mixWord & 0x1013u) == 0);
    }
}

TEST_F(VideoEffectsTest, DescriptionEntriesClearThemselves)
{
    CVideoEffects set;
    set.SFXSetActive(6);
    set.flags = 0x80008000u;
    set.mixWord = 0x1 | 0x10;
    set.playSpeed = 1.5f;
    set.resample = 0.5f;
    set.fadeIn = 100;
    set.fadeOut = 200;
    set.rfxSet.Set(7);

    const std::string text = set.GetDescription(", ");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), ' ');
    EXPECT_NE(text.back(), ',');
    std::vector<std::string> entries = Split(text, ", ");
    // static 6, grey, smoothing, rotation, deinterlace, speed, resample,
    // fade in, fade out, dynamic 7
    EXPECT_EQ(entries.size(), 10u) << text;
    EXPECT_NE(std::find(entries.begin(), entries.end(), VideoEffectsPlaySpeedName() + "=1.5"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "resample=0.5"), entries.end());

    set.ClearByNames(entries);
    EXPECT_EQ(set.flags, 0u);
    EXPECT_EQ(set.mixWord, 0u);
    EXPECT_FALSE(set.SFXCheckActive(6));
    EXPECT_FALSE(set.RFXCheckActive(7));
    EXPECT_FLOAT_EQ(set.playSpeed, 1.0f);
    EXPECT_FLOAT_EQ(set.resample, 1.0f);
    // A removed fade is 0, whereas Clear leaves -1; neither value produces an entry in the
    // description.
    EXPECT_EQ(set.fadeIn, 0);
    EXPECT_EQ(set.fadeOut, 0);
    EXPECT_EQ(set.GetDescription(", "), "");

    // Unknown and empty names leave the set alone.
    CVideoEffects other;
    other.SFXSetActive(0);
    other.flags = 0x8000;
    other.ClearByNames({"", "no such effect", "resampled"});
    EXPECT_TRUE(other.SFXCheckActive(0));
    EXPECT_EQ(other.flags, 0x8000u);
}

TEST_F(VideoEffectsTest, DescriptionNamesEffectsAsTheEffectTextsDo)
{
    const std::string antiCropping = GetEffectDisplayName(RFX_ANTI_CROPPING);
    const std::string red = GetEffectDisplayName(RFX_RED);
    CVideoEffects set;
    // The effects are set in one order and listed in the other: red comes first, so the order of
    // the description does not depend on the order of activation.
    set.SFXSetActive(RFX_ANTI_CROPPING);
    set.SFXSetActive(RFX_RED);
    EXPECT_EQ(Split(set.GetDescription("|"), "|"), (std::vector<std::string>{red, antiCropping}));

    // The outdated RGB modifier and a movie without anti-cropping show in
    // the static and the dynamic entries alike.
    set.flags2 = 0x2000;
    set.options |= FLAG_NO_ANTI_CROPPING;
    set.rfxSet.Set(RFX_ANTI_CROPPING);
    std::vector<std::string> entries = Split(set.GetDescription("|"), "|");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], red + "_bright");
    EXPECT_EQ(entries[1].rfind(antiCropping + " (", 0), 0u) << entries[1];
    EXPECT_EQ(entries[2], "dynamic - " + entries[1]);
}

TEST_F(VideoEffectsTest, EachEntryRemovesWhatItNamesWhereItsTextNamesNoEffect)
{
    // Texts that name no effect by their display name: a renamed colour,
    // an inactive anti-cropping, the gamma pair's one entry and the
    // automatic colour that hides the automatic exposure.
    CVideoEffects set;
    set.flags2 = 0x2000;
    set.options |= FLAG_NO_ANTI_CROPPING;
    for (int32_t id : {RFX_RED, RFX_ANTI_CROPPING, FX_GAMMA_TYPE, FX_BRIGHT_GAMMA, FX_COLOR_RED_AUTO_EXPOSURE,
                       FX_COLOR_GREEN_AUTO_COLOR})
        set.SFXSetActive(id);
    set.rfxSet.Set(RFX_ANTI_CROPPING);
    set.flags |= 0x8000u; // grey scale
    const std::vector<VideoEffectsEntry> entries = set.GetEntries();
    std::vector<std::string> texts;
    for (const VideoEffectsEntry& e : entries)
        texts.push_back(e.text);
    EXPECT_EQ(texts, Split(set.GetDescription("|"), "|"));
    // Six static effects, one dynamic effect and the grey scale make eight settings but only six
    // entries: the gamma pair shares one, and the automatic colour stands for the automatic
    // exposure too. Removing those entries must clear both partners, or the hidden one would turn
    // up in the next description.
    ASSERT_EQ(entries.size(), 6u);
    for (const VideoEffectsEntry& e : entries)
        set.RemoveEntry(e);
    for (int32_t id : {RFX_RED, RFX_ANTI_CROPPING, FX_GAMMA_TYPE, FX_BRIGHT_GAMMA, FX_COLOR_RED_AUTO_EXPOSURE,
                       FX_COLOR_GREEN_AUTO_COLOR})
        EXPECT_FALSE(set.SFXCheckActive(id)) << id;
    EXPECT_FALSE(set.RFXCheckActive(RFX_ANTI_CROPPING));
    EXPECT_EQ(set.flags & 0x8000u, 0u);
    EXPECT_EQ(set.GetDescription("|"), "");
}

// Applying replaces what the target had: effect 20, the mix mode 0x40000000 and the fade of 77 all
// go, while the flag bit 0x1, which is no mix mode, stays.
TEST_F(VideoEffectsTest, ApplyingASetReplacesTheObjectsEffects)
{
    ArrangementBuilder b(1);
    PlayListEntry* source = b.Add(0, 0, 48000);
    PlayListEntry* target = b.Add(0, 48000, 96000);
    // The source covers 48000 samples and the target 96000. The lengths differ so that moving a
    // curve and stretching it give different results.
    source->ple_StartSample = 1000;
    source->ple_EndSample = 49000;
    target->ple_StartSample = 3000;
    target->ple_EndSample = 99000;
    SFXSetActive(source, 6);
    source->ple_FXValues[6] = 4321;
    source->ple_FXFlags = 0x2;
    source->ple_EffectDefaults[6] = 44;
    source->ple_RubberActive.Set(7);
    RubberCurve* curve = AppendNewCurveToObject(source, 7);
    AppendCurvePoint(curve, 1000, 10, 0, 0.0);
    AppendCurvePoint(curve, 49000, 20, 0, 1.0);

    SFXSetActive(target, 20);
    target->ple_VideoFXFlags[0] = 0x40000000u | 0x1;
    target->ple_TempStartOffset = 77;

    struct Case {
        uint32_t readOptions;
        int32_t lastPoint;
    };
    // Without the option a point keeps its distance from the start: 49000 - 1000 + 3000 = 51000.
    // With 0x10 the curve is stretched to the target: 48000 * 96000 / 48000 + 3000 = 99000. Both
    // rounds use the same target, so the second also replaces the curve the first one left.
    for (const Case& c : {Case{0, 51000}, Case{0x10, 99000}}) {
        CVideoEffects set;
        set.ReadFromPLE(source, c.readOptions);
        EXPECT_TRUE(set.SFXCheckActive(6));
        EXPECT_TRUE(set.RFXCheckActive(7));
        EXPECT_EQ(set.flags & 0x4000000u, 0x4000000u); // no mix mode, marked
        set.SetPLEVideoEffects(target, c.readOptions != 0);

        EXPECT_TRUE(SFXIsActive(target, 6));
        EXPECT_FALSE(SFXIsActive(target, 20));
        EXPECT_EQ(target->ple_FXValues[6], 4321);
        EXPECT_EQ(target->ple_FXFlags, 0x2u);
        EXPECT_EQ(target->ple_EffectDefaults[6], 44);
        EXPECT_EQ(target->ple_VideoFXFlags[0], 0x4000000u | 0x1); // mix mode replaced, other bits kept
        EXPECT_EQ(target->ple_TempStartOffset, 0);                // a neutral fade is written too
        EXPECT_NE(target->ple_Flags & 0x800u, 0u);
        RubberCurve* copied = GetRubberCurve(target, 7, false);
        ASSERT_NE(copied, nullptr);
        ASSERT_NE(copied, curve);
        EXPECT_EQ(copied->rb_PointCount, 2);
        auto* first = static_cast<RubberPoint*>(copied->rb_Points.head);
        auto* last = static_cast<RubberPoint*>(copied->rb_Points.tailPred);
        EXPECT_EQ(first->rp_Position, 3000) << c.readOptions;
        EXPECT_EQ(last->rp_Position, c.lastPoint) << c.readOptions;
    }
    // The source keeps its own curve.
    EXPECT_EQ(static_cast<RubberPoint*>(curve->rb_Points.head)->rp_Position, 1000);
}

// Adding lays a set over the object and spares effects that only the object has, except with
// FLAG_APPLY_ALL, which makes the same call replace instead. Anti-cropping is the one to watch:
// the object's 5 survives adding, but replacing brings the 77.
TEST_F(VideoEffectsTest, AddingASetKeepsTheObjectsOwnEffects)
{
    ArrangementBuilder b(1);
    struct Case {
        int32_t options;
        bool keepsOwn;
    };
    for (const Case& c : {Case{0, true}, Case{FLAG_APPLY_ALL, false}}) {
        PlayListEntry* target = b.Add(0, 0, 48000);
        SFXSetActive(target, 20);
        target->ple_FXValues[20] = 900;
        SFXSetActive(target, 84);
        target->ple_FXValues[84] = 5;
        target->ple_TempStartOffset = 300;

        CVideoEffects set;
        set.options = c.options;
        set.SFXSetActive(84); // anti-cropping is never added
        set.values[84] = 77;
        set.SFXSetActive(86);
        set.values[86] = 10;
        set.values[89] = 40;
        set.flags = 0x800 | 0x8000;
        set.mixParameters[6] = 31;
        set.mixParameters[7] = 16;
        set.rfxSet.Set(7);
        set.rfxSet.Set(8); // active without a curve: nothing to give
        set.ReadRubberBand(CurveWithPoints(7, {{0, 1}}), nullptr);
        set.ReadRubberBand(CurveWithPoints(9, {{0, 1}}), nullptr); // not active: not given
        set.AddToPLEVideoEffects(target);

        EXPECT_EQ(SFXIsActive(target, 20), c.keepsOwn);
        EXPECT_TRUE(SFXIsActive(target, 86));
        EXPECT_EQ(target->ple_FXValues[86], 10);
        EXPECT_EQ(target->ple_FXValues[89], 40); // 86 carries 87..89
        if (c.keepsOwn) {
            EXPECT_TRUE(SFXIsActive(target, 84));
            EXPECT_EQ(target->ple_FXValues[84], 5);
            EXPECT_EQ(target->ple_TempStartOffset, 300); // the set has no fade
        } else {
            EXPECT_EQ(target->ple_FXValues[84], 77);
        }
        EXPECT_EQ(target->ple_VideoFXFlags[0] & 0x8800u, 0x8800u);
        EXPECT_EQ(target->ple_EffectDefaults[6], 31);
        EXPECT_EQ(target->ple_EffectDefaults[7], 16);
        EXPECT_NE(GetRubberCurve(target, 7, false), nullptr);
        // Replacing copies the whole curve list; adding gives only active curves.
        EXPECT_EQ(GetRubberCurve(target, 9, false) == nullptr, c.keepsOwn);
        EXPECT_FALSE(target->ple_RubberActive.IsSet(9));
        EXPECT_NE(target->ple_Flags & 0x800u, 0u);
    }
}

// Undo compares the object with the set that was added and takes back what still agrees, restoring
// from the earlier snapshot. Effect 20 returns from 100 to 900, 30 goes because the object did not
// have it, and 31 stays because 301 is no longer the 300 that was added.
TEST_F(VideoEffectsTest, UndoTakesBackOnlyWhatIsStillAsAdded)
{
    ArrangementBuilder b(1);
    PlayListEntry* target = b.Add(0, 0, 48000);
    SFXSetActive(target, 20);
    target->ple_FXValues[20] = 900;
    target->ple_RubberActive.Set(7);
    RubberCurve* own = AppendNewCurveToObject(target, 7);
    AppendCurvePoint(own, 0, 555, 0, 0.0);
    target->ple_TempEndOffset = 0;

    // The snapshot has to be taken before the set is added, since the undo gets the object's
    // earlier values from it.
    CVideoEffects previous;
    previous.ReadFromPLE(target, 0);

    CVideoEffects added;
    added.SFXSetActive(20);
    added.values[20] = 100;
    added.SFXSetActive(30);
    added.values[30] = 200;
    added.SFXSetActive(31);
    added.values[31] = 300;
    added.SFXSetActive(93); // taken back whatever its value
    added.values[93] = 1;
    added.flags = 0x8000 | 0x800;
    added.mixParameters[6] = 50;
    added.mixWord = 0x10 | 0x3;
    added.fadeOut = 480;
    added.rfxSet.Set(7);
    added.ReadRubberBand(CurveWithPoints(7, {{0, -7}}), nullptr);
    added.AddToPLEVideoEffects(target);
    // The additions are asserted first; otherwise the checks after the undo could pass although
    // nothing had been added.
    ASSERT_EQ(target->ple_FXValues[20], 100);
    ASSERT_EQ(target->ple_VideoFXFlags[0] & 0x800u, 0x800u);
    ASSERT_EQ(target->ple_TempEndOffset, 480);

    target->ple_FXValues[31] = 301; // the user changed it since
    target->ple_FXValues[93] = 2;
    CVideoEffects::UndoOnPLE(target, added, previous);

    EXPECT_TRUE(SFXIsActive(target, 20));
    EXPECT_EQ(target->ple_FXValues[20], 900);
    EXPECT_FALSE(SFXIsActive(target, 30));
    EXPECT_TRUE(SFXIsActive(target, 31));
    EXPECT_EQ(target->ple_FXValues[31], 301);
    EXPECT_FALSE(SFXIsActive(target, 93));
    EXPECT_EQ(target->ple_VideoFXFlags[0] & (0x8000u | 0x800u), 0u);
    EXPECT_EQ(target->ple_EffectDefaults[6], previous.mixParameters[6]);
    EXPECT_EQ(target->ple_FXFlags & 0x13u, 0u);
    EXPECT_EQ(target->ple_TempEndOffset, 0);
    // Effect 7 was active beforehand, so it stays on and its curve goes back to the point of 555
    // instead of the added -7.
    EXPECT_TRUE(target->ple_RubberActive.IsSet(7));
    RubberCurve* curve = GetRubberCurve(target, 7, false);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(static_cast<RubberPoint*>(curve->rb_Points.head)->rp_Value, 555);
}

// Writes a value low byte first, whatever the host's byte order: 0xABCD becomes CD AB 00 00. The
// vector is neither resized nor checked, so all four bytes from offset on must lie within it.
void PutLe32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A field counts only if the chunk holds it whole. The flags at 180 end with byte 183, so a size
// of 183 is one byte short and leaves them at 0, and the factor at 188 keeps its default of 1.0.
// Version 3 comes with the full size, yet its dynamic bits are left out, so size and version both
// decide.
TEST_F(VideoEffectsTest, RecordsAreReadOnlyAsFarAsTheChunkGoes)
{
    std::vector<uint8_t> object(FILE_OBJECT_SIZE, 0);
    PutLe32(&object, 8, 1000);
    PutLe32(&object, 12, 5000);
    PutLe32(&object, 72, 44);
    PutLe32(&object, 80, static_cast<uint32_t>(-1));
    PutLe32(&object, 84, static_cast<uint32_t>(-1)); // sign-extended -1
    PutLe32(&object, 180, 0xABCD);
    float factor = 2.5f;
    uint32_t factorBits;
    // The bits are copied as they are; passing the float itself to PutLe32 would turn 2.5 into the
    // whole number 2.
    std::memcpy(&factorBits, &factor, 4);
    PutLe32(&object, 188, factorBits);
    // The dynamic set starts at 212 with 32 ids to a word, so 224 is the fourth word and its bit 2
    // is 96 + 2 = 98.
    PutLe32(&object, 212, 1u << 7);
    PutLe32(&object, 224, 1u << 2); // id 98

    struct Case {
        int32_t size, version;
        uint32_t flagsF;
        bool dynamic;
        float factor;
    };
    for (const Case& c :
         {Case{FILE_OBJECT_SIZE, 15, 0xABCD, true, 2.5f}, Case{FILE_OBJECT_SIZE, 3, 0xABCD, false, 2.5f},
          Case{183, 15, 0, false, 1.0f}, Case{100, 15, 0, false, 1.0f}}) {
        CVideoEffects set;
        VideoEffectsVersionBlock block{c.version};
        set.ReadFileObject(object.data(), c.size, &block);
        EXPECT_EQ(set.curveStart, 1000);
        EXPECT_EQ(set.curveEnd, 5000);
        EXPECT_EQ(set.fadeIn, 44);
        EXPECT_EQ(set.fadeOut, -1);
        EXPECT_EQ(set.flagsF, c.flagsF) << c.size;
        EXPECT_EQ(set.RFXCheckActive(7), c.dynamic) << c.size << " " << c.version;
        EXPECT_EQ(set.RFXCheckActive(98), c.dynamic);
        EXPECT_FLOAT_EQ(set.curveFactor, c.factor);
    }

    std::vector<uint8_t> flagsRecord(FILE_EFFECT_FLAGS_SIZE, 0);
    PutLe32(&flagsRecord, 0, 1u << 6);
    // The word at 8 covers ids 64 to 95. It is read only from a record that is long enough and new
    // enough: version 1 loses 77 and 84, and so does size 16, which ends just before the version
    // field. Size 6 still yields effect 6 from the first word.
    PutLe32(&flagsRecord, 8, (1u << (77 - 64)) | (1u << (84 - 64)));
    struct FlagsCase {
        int32_t size, recordVersion;
        bool six, seventySeven;
    };
    for (const FlagsCase& c : {FlagsCase{20, 8, true, true}, FlagsCase{20, 1, true, false},
                               FlagsCase{16, 8, true, false}, FlagsCase{6, 8, true, false}}) {
        PutLe32(&flagsRecord, 16, static_cast<uint32_t>(c.recordVersion));
        CVideoEffects set;
        set.ReadFileEffectFlags(flagsRecord.data(), c.size);
        EXPECT_EQ(set.SFXCheckActive(6), c.six) << c.size;
        EXPECT_EQ(set.SFXCheckActive(77), c.seventySeven) << c.size << " " << c.recordVersion;
        EXPECT_EQ(set.SFXCheckActive(84), c.seventySeven);
    }
}

TEST_F(VideoEffectsTest, EffectFlagsRecordsOfEachVersion)
{
    std::vector<uint8_t> record(FILE_EFFECTS_SIZE, 0);
    PutLe32(&record, 0, 0x400 | 0x4000000 | 0x2); // mode 0x400, no-mix mark, effect 42
    PutLe32(&record, 8, 0x10);                    // effect 16 = 14000
    // -1 stands for an old position that is not set. Two of the four fields stay that way, which
    // is why effects 6 and 10 remain inactive below.
    for (int offset : {12, 16, 20, 24})
        PutLe32(&record, offset, static_cast<uint32_t>(-1));
    PutLe32(&record, 16, 500); // old y
    PutLe32(&record, 20, 500); // old width
    PutLe32(&record, 144, 33);
    PutLe32(&record, 232, 19);
    PutLe32(&record, 184 + 8, 1u << (77 - 64));
    PutLe32(&record, 200, 0x10 | 0x1);
    PutLe32(&record, 212, 123); // effect 88
    PutLe32(&record, 224, 0x3);
    float speed = 0.5f;
    uint32_t speedBits;
    std::memcpy(&speedBits, &speed, 4);
    PutLe32(&record, 64, speedBits);

    struct Case {
        int32_t recordVersion, size;
        bool mode400, has77, mixKept;
    };
    // Records of versions 0 and 1 lose the mode 0x400, the static bit of 77 and the 0x10 of
    // mixWord, though the other bytes are the same as for version 8; the remaining fields checked
    // below come out alike in all three.
    for (const Case& c : {Case{8, FILE_EFFECTS_SIZE, true, true, true}, Case{1, FILE_EFFECTS_SIZE, false, false, false},
                          Case{0, FILE_EFFECTS_SIZE, false, false, false}}) {
        PutLe32(&record, 220, static_cast<uint32_t>(c.recordVersion));
        CVideoEffects set;
        set.values[12] = 99;
        set.ReadFileEffectFlags(record.data(), c.size, nullptr, 720, 576);
        SCOPED_TRACE(c.recordVersion);
        EXPECT_EQ((set.flags & 0x400u) != 0, c.mode400);
        EXPECT_EQ(set.SFXCheckActive(77), c.has77);
        EXPECT_EQ(set.mixWord, c.mixKept ? 0x11u : 0x1u);
        EXPECT_TRUE(set.SFXCheckActive(42));
        EXPECT_TRUE(set.SFXCheckActive(16));
        EXPECT_EQ(set.values[16], 14000);
        EXPECT_EQ(set.values[12], 0);
        EXPECT_EQ(set.values[88], 123);
        EXPECT_EQ(set.mixParameters[6], 33);
        EXPECT_EQ(set.mixParameters[17], 19);
        EXPECT_FLOAT_EQ(set.playSpeed, 0.5f);
        EXPECT_EQ(set.options & (FLAG_APPLY_ALL | FLAG_RESET_EXISTING_OVERLAYS),
                  FLAG_APPLY_ALL | FLAG_RESET_EXISTING_OVERLAYS);
        // Width 500/1000 of 720 and y 500/1000 of 576 (height unset).
        EXPECT_TRUE(set.SFXCheckActive(9));
        // The product comes before the division, since 360 / 720 in whole numbers would be 0.
        // Width gives 32767 - 32768 = -1; y gives 16383 - 32768 = -16385.
        EXPECT_EQ(set.values[9], 360 * 65535 / 720 - 32768);
        EXPECT_TRUE(set.SFXCheckActive(7));
        EXPECT_EQ(set.values[7], (576 - 288) * 65535 / (576 + 576) - 32768);
        EXPECT_FALSE(set.SFXCheckActive(6));
        EXPECT_FALSE(set.SFXCheckActive(10));
    }

    // A short chunk: fields past its end keep the set's values.
    PutLe32(&record, 220, 8);
    CVideoEffects shortSet;
    // 150 bytes reach the mix parameter at 144 but not the static word at 192, mixWord at 200, the
    // version at 220 or the parameter at 232, so 77 is missing and entry 17 stays at its default
    // of 15.
    shortSet.ReadFileEffectFlags(record.data(), 150, nullptr, 0, 0);
    EXPECT_EQ(shortSet.mixWord, 0u);
    EXPECT_EQ(shortSet.options, 0);
    EXPECT_FALSE(shortSet.SFXCheckActive(77));
    EXPECT_EQ(shortSet.mixParameters[17], 15);
    EXPECT_FALSE(shortSet.SFXCheckActive(9));                    // no frame size: old positions left out
    shortSet.ReadFileEffectFlags(nullptr, 0, nullptr, 720, 576); // traced, nothing read
    EXPECT_EQ(shortSet.mixParameters[6], 33);
}

} // namespace
