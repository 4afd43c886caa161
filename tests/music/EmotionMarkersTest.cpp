// Emotion markers of an arrangement as the timeline drawing sees them: the
// colour in turn, the emotion's name as label, the marker near a position
// and the removal of all of them.
#include "tests/support/EmotionStyle.h"

#include "music/ECAWrapper.h"
#include "music/EmotionMarkers.h"
#include "music/EmotionStyles.h"

#include "core/HeadlessUiSink.h"
#include "listeners/TransportServices.h"
#include "KeptServiceTables.h"

#include "model/Markers.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests an empty arrangement and a way to place markers directly, without a dialog.
class EmotionMarkersTest : public emotionstyle::EmotionStyleTest {
protected:
    void SetUp() override
    {
        EmotionStyleTest::SetUp();
        arrangement = UserArrangement();
        ASSERT_NE(arrangement, nullptr);
    }
    // Places a marker past the rules of the insert command: no end marker follows and no distance
    // is checked. For emotion markers the name is the number of the emotion, and "-1" is the end.
    // The arrangement owns the returned entry.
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
    // Creating the wrapper sets the colour table, so it has to exist before the colours are asked
    // for.
    CECAWrapper wrapper(arrangement); // the two default colours
    MarkerListEntry* first = Add(MARKER_EMOTION, 1000, "0");
    Add(MARKER_GENERAL, 2000, "other");
    MarkerListEntry* second = Add(MARKER_EMOTION, 3000, "1");
    MarkerListEntry* end = Add(MARKER_EMOTION, 5000, "-1");
    COLORREF colour = 0;
    // The general marker between the first two is not counted, so the second emotion marker takes
    // the second colour. With two colours the third begins again with the first.
    const std::pair<MarkerListEntry*, COLORREF> defaults[] = {{first, 0xA59B94}, {second, 0xF5EFEC}, {end, 0xA59B94}};
    for (const auto& [marker, expected] : defaults) {
        ASSERT_TRUE(GetEmotionMarkerColour(marker, arrangement, &colour));
        EXPECT_EQ(colour, expected) << marker->mle_Name;
    }
    // Without a place to write the colour the answer is false.
    EXPECT_FALSE(GetEmotionMarkerColour(first, arrangement, nullptr));

    COLORREF skin[12];
    for (int i = 0; i < 12; ++i)
        skin[i] = COLORREF(0x100 + i);
    SetMarkerColours(skin, 12); // ten are kept
    MarkerListEntry* markers[11];
    for (int i = 0; i < 11; ++i)
        markers[i] = Add(MARKER_EMOTION, 10000 + i * 100, "0");
    // Three emotion markers lie before these eleven, so markers[6] is the tenth and takes entry 9,
    // which is 0x109. The next has ten before it, and 10 mod 10 leads back to entry 0.
    ASSERT_TRUE(GetEmotionMarkerColour(markers[6], arrangement, &colour));
    EXPECT_EQ(colour, 0x109u) << "the tenth emotion marker";
    ASSERT_TRUE(GetEmotionMarkerColour(markers[7], arrangement, &colour));
    EXPECT_EQ(colour, 0x100u) << "the eleventh starts again";
    SetMarkerColours(skin, 0);
    ASSERT_TRUE(GetEmotionMarkerColour(first, arrangement, &colour));
    // With no entries the colour is 0, and the call still reports success.
    EXPECT_EQ(colour, 0u) << "an empty table";
}

TEST_F(EmotionMarkersTest, LabelsAreTheDisplayNamesOfTheEmotionNumbers)
{
    CECAWrapper wrapper(arrangement);
    // "Calma" needs six bytes with its terminating zero and fits; "Selvaggio" needs ten and does
    // not.
    char buffer[8] = "x";
    EXPECT_FALSE(GetEmotionMarkerLabel("0", 1, buffer, sizeof buffer)) << "no names yet";
    SetEmotionNames({"Calma", "Selvaggio"});
    // An empty list does not replace the names: the first case below still finds "Calma".
    SetEmotionNames({});
    struct Case {
        const char* name;
        bool written;
        const char* label;
    };
    // All cases share one buffer, so their order matters. A name that does not fit or a number
    // beyond the names leaves the old text standing, while the end marker and an empty name clear
    // it.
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
    // A general marker lies exactly at this position and still does not count.
    EXPECT_EQ(FindEmotionMarkerNear(arrangement, 48000, 2.0), nullptr);
    // Two seconds are 96000 samples. One sample less is still near, the full distance is not.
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
    // The results told apart here are 4 without a style, 0 for a marker found and 1 when no
    // further one follows.
    EXPECT_EQ(wrapper.GetMarkedEmotion(&out, &position), 4) << "no style yet";
    SECAEmotion calm, wild;
    SECAStyle style;
    // The list holds the addresses of the two local emotions, which have to live as long as it
    // refers to them. It is emptied at the end of the test.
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
        // The position goes in as the place to search from and comes back as that of the marker
        // found, so calling again with the same variable walks through the markers. The end marker
        // is reported too, with the first emotion and isLast set.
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
    // Starts from -1 at each call, so it is always the first range that is asked about, whatever
    // the walk above left in position.
    const auto firstRangeGenerated = [&] {
        int32_t from = -1;
        EXPECT_EQ(wrapper.GetMarkedEmotion(&out, &from), 0);
        return out.isGenerated;
    };
    EXPECT_FALSE(firstRangeGenerated()) << "vary all";
    wrapper.SetVaryAll(false);
    EXPECT_TRUE(firstRangeGenerated());
    // Selecting the music asks for a new version of it, so its range no longer counts as done.
    o->ple_Flags |= PLE_SELECTED;
    EXPECT_FALSE(firstRangeGenerated());
    o->ple_Flags &= ~PLE_SELECTED;
    // The middle is (10000 + 86000) / 2 = 48000, exactly the position of the first marker.
    o->ple_EndZeit = 86000; // the middle on the marker: not inside
    EXPECT_FALSE(firstRangeGenerated());
    o->ple_StartZeit = 100000; // the middle in the second range
    // The middle is now (100000 + 200000) / 2 = 150000, behind the second marker at 144000.
    o->ple_EndZeit = 200000;
    EXPECT_FALSE(firstRangeGenerated());
    style.emotions.RemoveAll();
}

} // namespace

namespace {

// The emotion markers as "name@seconds" in list order.
std::string EmotionMarkers(ProjektInfo* arrangement)
{
    // The seconds are cut to four characters, so one second reads "1.00" and ten seconds "10.0".
    // Markers of other types are left out.
    std::string text;
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_EMOTION)
            text += (text.empty() ? "" : " ") + std::string(m->mle_Name) + "@" +
                    std::to_string(m->mle_StartSample / 48000.0).substr(0, 4);
    return text;
}

// Adds two emotions and their length limits, filled in by hand instead of being read from a style
// folder.
class EmotionMarkerCommandsTest : public EmotionMarkersTest {
protected:
    void SetUp() override
    {
        EmotionMarkersTest::SetUp();
        // The index is what the insert command writes as the marker's name: 0 for Calm and 1 for
        // Wild.
        calm.index = 0;
        std::strcpy(calm.name, "Calm");
        std::strcpy(calm.displayName, "Calma");
        wild.index = 1;
        std::strcpy(wild.name, "Wild");
        std::strcpy(wild.displayName, "Selvaggia");
        style.bpm = 120;
        std::strcpy(style.emotions[0].keyName, "Calm");
        std::strcpy(style.emotions[1].keyName, "Wild");
        // Shortest and longest length in beats. At 120 BPM a beat is half a second, so Wild below
        // may last 2 to 32 seconds.
        style.lengths[0] = {8, 16}; // 4 to 8 seconds
        style.lengths[1] = {4, 64};
        // Forty seconds of material for the cursor to move over.
        const std::string bed = Loop("bed", 100, 80, work);
        ASSERT_NE(
            AddFileToArrangement(bed.c_str(), bed.c_str(), 0, 0, arrangement, INSERT_OPTION_UPDATE_END, 1, 0, 0, -1),
            nullptr);
    }
    void Cursor(double seconds)
    {
        // The cursor is the start marker, and the end stays at 30 seconds, so the positions given
        // here have to lie before that.
        SetStartEndMarkers(arrangement, int32_t(seconds * 48000), 30 * 48000);
        ASSERT_EQ(GetStartMarkerPosition(arrangement), int32_t(seconds * 48000));
    }
    SECAEmotion calm, wild;
    SECAStyleInfo style;
};

TEST_F(EmotionMarkerCommandsTest, InsertingPlacesTheEmotionAndMovesTheEndMarkerBehindTheLast)
{
    CECAWrapper wrapper(arrangement);
    Cursor(1);
    // The third argument is where the range ends, 480000 samples or ten seconds, and becomes the
    // place of the end marker. With -1 as the last argument the emotion goes to the cursor.
    EXPECT_TRUE(wrapper.InsertEmotionMarker(&calm, 0, 480000, -1));
    EXPECT_EQ(EmotionMarkers(arrangement), "0@1.00 -1@10.0");
    Cursor(5);
    wrapper.InsertEmotionMarker(&wild, 0, 240000, -1);
    EXPECT_EQ(EmotionMarkers(arrangement), "0@1.00 1@5.00 -1@10.0") << "the old end lies further";
    Cursor(6.5); // within two seconds of the marker at 5
    wrapper.InsertEmotionMarker(&calm, 0, 480000, -1);
    EXPECT_EQ(EmotionMarkers(arrangement), "0@1.00 0@5.00 -1@10.0") << "only its emotion changes";
    // An explicit position of 720000 takes the place of the cursor: the emotion lands at 15
    // seconds, and the end marker moves out to 20.
    wrapper.InsertEmotionMarker(&wild, 0, 960000, 720000);
    EXPECT_EQ(EmotionMarkers(arrangement), "0@1.00 0@5.00 1@15.0 -1@20.0");
}

TEST_F(EmotionMarkerCommandsTest, DeletingTheLastButOneEmotionDeletesTheEndMarkerToo)
{
    CECAWrapper wrapper(arrangement);
    Add(MARKER_EMOTION, 48000, "0");
    Add(MARKER_EMOTION, 240000, "1");
    Add(MARKER_EMOTION, 480000, "-1");
    Cursor(6); // inside the second emotion
    EXPECT_TRUE(wrapper.DeleteEmotionMarker(-1));
    EXPECT_EQ(EmotionMarkers(arrangement), "0@1.00 -1@10.0");
    // After the first deletion the remaining emotion reaches from 1 to 10 seconds, so the cursor
    // at 6 now lies in it. An end marker alone would close nothing and goes as well.
    EXPECT_TRUE(wrapper.DeleteEmotionMarker(-1));
    EXPECT_EQ(EmotionMarkers(arrangement), "");
    EXPECT_FALSE(wrapper.DeleteEmotionMarker(-1));
}

TEST_F(EmotionMarkerCommandsTest, ANewEmotionTooNearThePreviousOneIsOfferedItsShortestPlace)
{
    CECAWrapper wrapper(arrangement);
    HeadlessUiSink ui;
    UiSinkScope scope(ui);
    Add(MARKER_EMOTION, 48000, "0"); // Calm: 8 to 16 beats, 4 to 8 seconds
    Cursor(4);                       // 3 seconds after it
    int32_t position = -1;
    ui.QueueAnswer(1); // "Sì"
    wrapper.CheckEmotionLength(&style, &wild, 0, 960000, &position);
    // The marker at 1 second plus Calm's shortest length of 8 beats, which is 4 seconds.
    EXPECT_EQ(position, 5 * 48000) << "4 seconds after the previous marker";
    ASSERT_EQ(ui.Events(UiEventKind::TwoButtons).size(), 1u);
    // The limits in the text are those of the new emotion: 4 and 64 beats at 120 BPM.
    EXPECT_EQ(ui.Events(UiEventKind::TwoButtons)[0].text,
              "La Emotion Selvaggia è al di fuori dell'area consigliata tra 2.0 Secondi e 32.0 Secondi. Spostare il "
              "marker Emotion su una posizione consentita?");

    position = -1;
    ui.QueueAnswer(0); // "No": the emotion keeps its place, and its length is accepted
    wrapper.CheckEmotionLength(&style, &wild, 0, 960000, &position);
    EXPECT_EQ(position, -1);
    EXPECT_TRUE(wild.lengthConfirmed);

    Cursor(7); // 6 seconds after it: a good length
    // Forgets the two questions from above, so that the checks below see only new ones.
    ui.Clear();
    wrapper.CheckEmotionLength(&style, &wild, 0, 960000, &position);
    EXPECT_TRUE(ui.Events(UiEventKind::TwoButtons).empty());
    Add(MARKER_EMOTION, 4 * 48000, "1");
    for (const double seconds : {1.0, 2.0}) { // on it or within two seconds: the insert reuses that marker
        Cursor(seconds);
        wrapper.CheckEmotionLength(&style, &calm, 0, 960000, &position);
        EXPECT_TRUE(ui.Events(UiEventKind::TwoButtons).empty()) << seconds;
    }
}

TEST_F(EmotionMarkerCommandsTest, AnEmotionBetweenTwoOthersIsOfferedTheNearestPlaceItFits)
{
    CECAWrapper wrapper(arrangement);
    HeadlessUiSink ui;
    UiSinkScope scope(ui);
    style.lengths[1] = {16, 64}; // Wild: 8 to 32 seconds; Calm before it: 4 to 8
    struct Case {
        double cursor, next;
        const char* nextName;
        double offered; // seconds
    };
    // After a Calm at 1 s, the next emotion marker pulls the place back so
    // that the new emotion keeps its shortest length; where it cannot fit
    // between the two, the nearer of them is offered, the previous one
    // when the next one is the end.
    for (const Case& c : {Case{12, 20, "0", 9}, Case{7, 14, "0", 6}, Case{4.5, 8.5, "0", 1}, Case{5, 8.5, "0", 8.5},
                          Case{5, 8.5, "-1", 1}}) {
        RemoveAllEmotionMarkers(arrangement);
        Add(MARKER_EMOTION, 48000, "0");
        Add(MARKER_EMOTION, int32_t(c.next * 48000), c.nextName);
        // The list needs an end marker behind the last emotion, except where the next marker of
        // the case is the end itself.
        if (std::strcmp(c.nextName, "-1") != 0)
            Add(MARKER_EMOTION, 29 * 48000, "-1");
        Cursor(c.cursor);
        ui.Clear();
        ui.QueueAnswer(1); // "Sì"
        int32_t position = -1;
        wrapper.CheckEmotionLength(&style, &wild, 0, 1440000, &position);
        EXPECT_EQ(ui.Events(UiEventKind::TwoButtons).size(), 1u) << c.cursor << " " << c.next;
        // Calm allows a place from 5 to 9 seconds, and Wild needs 8 seconds before the next
        // marker. With the next at 20 the cursor at 12 goes back to 9; with the next at 14 the
        // place is 14 - 8 = 6. Before 8.5 nothing fits: 4.5 is nearer to 1 (3.5 against 4
        // seconds), and 5 is nearer to 8.5, unless that is the end.
        EXPECT_EQ(position, int32_t(c.offered * 48000)) << c.cursor << " " << c.next << " " << c.nextName;
    }
}

} // namespace

namespace {

int g_skinColours = 0; // how many colours the skin has

// Stands in for the skin. Colour n comes back as a rectangle whose first three values are red,
// green and blue, so each colour shows its own number. Keys above the set count are answered with
// 0, as missing.
int SkinColour(const char* section, const char* key, RECT* out)
{
    int n = 0;
    if (std::strcmp(section, "TIMELINE") != 0 || std::sscanf(key, "EmotionMarkerColor_%02d", &n) != 1 ||
        n > g_skinColours)
        return 0;
    *out = {n, 2 * n, 3 * n, 0};
    return 1;
}

TEST_F(EmotionMarkersTest, TheSkinsColoursReplaceTheTableUpToTheFirstMissingOne)
{
    KeptServiceTables kept;
    GetTransportServices().ReadSkinRect = &SkinColour;
    CECAWrapper wrapper(arrangement); // the two default colours
    Add(MARKER_EMOTION, 1000, "0");
    MarkerListEntry* second = Add(MARKER_EMOTION, 3000, "1");
    COLORREF colour = 0;
    g_skinColours = 0;
    ReadEmotionMarkerColours();
    ASSERT_TRUE(GetEmotionMarkerColour(second, arrangement, &colour));
    EXPECT_EQ(colour, COLORREF(0xF5EFEC)) << "no skin colour: the table stays";
    for (const int count : {3, 12}) {
        g_skinColours = count;
        ReadEmotionMarkerColours();
        ASSERT_TRUE(GetEmotionMarkerColour(second, arrangement, &colour));
        // The second emotion marker takes the skin's colour 2, which is (2, 4, 6).
        EXPECT_EQ(colour, RGB(2, 4, 6)) << count;
        MarkerListEntry* marker = second;
        // Nine more markers make eleven, so the last one has ten before it. With three colours 10
        // mod 3 = 1 gives the second; of twelve only ten are kept, and 10 mod 10 = 0 gives the
        // first.
        for (int i = 2; i < 11; ++i)
            marker = Add(MARKER_EMOTION, 3000 + 1000 * i, "1");
        ASSERT_TRUE(GetEmotionMarkerColour(marker, arrangement, &colour));
        EXPECT_EQ(colour, count == 3 ? RGB(2, 4, 6) : RGB(1, 2, 3)) << "ten markers before: the table's size decides";
        // The removal also takes the entry that second points to, so the pointer is set anew
        // before the next round uses it.
        RemoveAllEmotionMarkers(arrangement);
        Add(MARKER_EMOTION, 1000, "0");
        second = Add(MARKER_EMOTION, 3000, "1");
    }
}

} // namespace
