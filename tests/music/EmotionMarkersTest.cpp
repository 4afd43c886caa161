// Emotion markers of an arrangement as the timeline drawing sees them: the
// colour in turn, the emotion's name as label, the marker near a position
// and the removal of all of them.
#include "tests/support/EmotionStyle.h"

#include "music/ECAWrapper.h"
#include "music/EmotionMarkers.h"

#include "model/Markers.h"

#include <gtest/gtest.h>

namespace {

class EmotionMarkersTest : public emotionstyle::EmotionStyleTest {
protected:
    void SetUp() override
    {
        EmotionStyleTest::SetUp();
        arrangement = UserArrangement();
        ASSERT_NE(arrangement, nullptr);
    }
    MarkerListEntry* Add(int32_t type, int32_t position, const char* name)
    {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name;
        return NewCursorEntry(arrangement, type, &placement, nullptr);
    }
    ProjektInfo* arrangement = nullptr;
};

TEST_F(EmotionMarkersTest, ColoursGoInTurnOverTheEmotionMarkersOnly)
{
    CECAWrapper wrapper(arrangement); // the two default colours
    MarkerListEntry* first = Add(MARKER_EMOTION, 1000, "0");
    Add(MARKER_GENERAL, 2000, "other");
    MarkerListEntry* second = Add(MARKER_EMOTION, 3000, "1");
    MarkerListEntry* end = Add(MARKER_EMOTION, 5000, "-1");
    COLORREF colour = 0;
    const std::pair<MarkerListEntry*, COLORREF> defaults[] = {{first, 0xA59B94}, {second, 0xF5EFEC}, {end, 0xA59B94}};
    for (const auto& [marker, expected] : defaults) {
        ASSERT_TRUE(GetEmotionMarkerColour(marker, arrangement, &colour));
        EXPECT_EQ(colour, expected) << marker->mle_Name;
    }
    EXPECT_FALSE(GetEmotionMarkerColour(first, arrangement, nullptr));

    COLORREF skin[12];
    for (int i = 0; i < 12; ++i)
        skin[i] = COLORREF(0x100 + i);
    SetMarkerColours(skin, 12); // ten are kept
    MarkerListEntry* markers[11];
    for (int i = 0; i < 11; ++i)
        markers[i] = Add(MARKER_EMOTION, 10000 + i * 100, "0");
    ASSERT_TRUE(GetEmotionMarkerColour(markers[6], arrangement, &colour));
    EXPECT_EQ(colour, 0x109u) << "the tenth emotion marker";
    ASSERT_TRUE(GetEmotionMarkerColour(markers[7], arrangement, &colour));
    EXPECT_EQ(colour, 0x100u) << "the eleventh starts again";
    SetMarkerColours(skin, 0);
    ASSERT_TRUE(GetEmotionMarkerColour(first, arrangement, &colour));
    EXPECT_EQ(colour, 0u) << "an empty table";
}

TEST_F(EmotionMarkersTest, LabelsAreTheDisplayNamesOfTheEmotionNumbers)
{
    CECAWrapper wrapper(arrangement);
    char buffer[8] = "x";
    EXPECT_FALSE(GetEmotionMarkerLabel("0", 1, buffer, sizeof buffer)) << "no names yet";
    SetEmotionNames({"Calma", "Selvaggio"});
    SetEmotionNames({});
    struct Case {
        const char* name;
        bool written;
        const char* label;
    };
    const Case cases[] = {
        {"0", true, "Calma"},  {"1", false, "Calma"}, // "Selvaggio" does not fit 8 characters
        {"2", false, "Calma"}, {"-1", false, ""},     {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetEmotionMarkerLabel(c.name, int32_t(std::strlen(c.name)), buffer, sizeof buffer), c.written)
            << c.name;
        EXPECT_STREQ(buffer, c.label) << c.name;
    }
}

TEST_F(EmotionMarkersTest, NearMarkersAndRemovalTouchOnlyEmotionMarkers)
{
    Add(MARKER_GENERAL, 48000, "near");
    MarkerListEntry* emotion = Add(MARKER_EMOTION, 200000, "0");
    Add(MARKER_EMOTION, 400000, "-1");
    EXPECT_EQ(FindEmotionMarkerNear(arrangement, 48000, 2.0), nullptr);
    EXPECT_EQ(FindEmotionMarkerNear(arrangement, 200000 + 95999, 2.0), emotion);
    EXPECT_EQ(FindEmotionMarkerNear(arrangement, 200000 - 96000, 2.0), nullptr) << "two seconds is too far";
    const int32_t before = arrangement->pi_CursorCount;
    RemoveAllEmotionMarkers(arrangement);
    EXPECT_EQ(arrangement->pi_CursorCount, before - 2);
    EXPECT_EQ(FindCursorEntry(arrangement, MARKER_EMOTION, nullptr), nullptr);
    EXPECT_NE(FindCursorEntry(arrangement, MARKER_GENERAL, "near"), nullptr);
}

TEST_F(EmotionMarkersTest, MarkedEmotionsComeInOrderWithTheirPlaceAndGeneratedMusic)
{
    CECAWrapper wrapper(arrangement);
    SECAEmotionMarker out;
    int32_t position = -1;
    EXPECT_EQ(wrapper.GetMarkedEmotion(&out, &position), 4) << "no style yet";
    SECAEmotion calm, wild;
    SECAStyle style;
    style.emotions.AddTail(&calm);
    style.emotions.AddTail(&wild);
    wrapper.SetStyle(&style);
    Add(MARKER_EMOTION, 48000, "0");
    Add(MARKER_EMOTION, 144000, "3"); // beyond the emotions: 3 mod 2
    Add(MARKER_EMOTION, 240000, "-1");
    struct Step {
        int32_t position;
        const SECAEmotion* emotion;
        bool first, last;
    };
    for (const Step& step :
         {Step{48000, &calm, true, false}, Step{144000, &wild, false, false}, Step{240000, &calm, false, true}}) {
        out.Reset();
        ASSERT_EQ(wrapper.GetMarkedEmotion(&out, &position), 0) << step.position;
        EXPECT_EQ(position, step.position);
        EXPECT_EQ(out.position, step.position) << "no style project: the rate stays";
        EXPECT_EQ(out.emotion, step.emotion) << step.position;
        EXPECT_EQ(out.isFirst, step.first) << step.position;
        EXPECT_EQ(out.isLast, step.last) << step.position;
    }
    EXPECT_EQ(wrapper.GetMarkedEmotion(&out, &position), 1);

    // Generated music whose middle lies in the first range keeps it, while
    // not every range is to be made again and the music is not selected.
    const std::string music = Loop("music", 330, 4, work); // 88200 samples
    PlayListEntry* o = AddFileToArrangement(music.c_str(), music.c_str(), 5, 10000, arrangement,
                                            INSERT_OPTION_UPDATE_END, 1, 0, 0, -1);
    ASSERT_NE(o, nullptr);
    o->ple_Flags2 |= PLE2_EMOTION_MUSIC;
    const auto firstRangeGenerated = [&] {
        int32_t from = -1;
        EXPECT_EQ(wrapper.GetMarkedEmotion(&out, &from), 0);
        return out.isGenerated;
    };
    EXPECT_FALSE(firstRangeGenerated()) << "vary all";
    wrapper.SetVaryAll(false);
    EXPECT_TRUE(firstRangeGenerated());
    o->ple_Flags |= PLE_SELECTED;
    EXPECT_FALSE(firstRangeGenerated());
    o->ple_Flags &= ~PLE_SELECTED;
    o->ple_EndZeit = 86000; // the middle on the marker: not inside
    EXPECT_FALSE(firstRangeGenerated());
    o->ple_StartZeit = 100000; // the middle in the second range
    o->ple_EndZeit = 200000;
    EXPECT_FALSE(firstRangeGenerated());
    style.emotions.RemoveAll();
}

} // namespace
