// The emotion engine: beats of a sample range, taking a style, the carry
// between ranges and the length question; and whole runs on a real
// arrangement with a style made of sox loops, the music read back from the
// written files.
#include "tests/support/EmotionStyle.h"

#include "music/ECAEngine.h"
#include "music/ECAWrapper.h"
#include "music/EmotionProgress.h"
#include "music/EmotionRandom.h"
#include "music/StyleVIP.h"

#include "core/HeadlessUiSink.h"
#include "model/ModelDump.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using emotionstyle::kBeat;
namespace fs = std::filesystem;

class ECAEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine = GetEngine();
        engine->Style().tempo = 120.0f;
        engine->Style().sampleRate = 48000;
    }
    void TearDown() override { DeleteEngine(); }
    CECAEngine* engine = nullptr;
};

// A style project of emotion markers only.
class MarkersOnly : public IStyleVIP {
public:
    // The markers have to be given in ascending order of position, because the walk below takes
    // the first one that lies further on.
    explicit MarkersOnly(std::vector<SECAVIPMarker> markers) : m_markers(std::move(markers)) {}
    bool OpenStyleProject(const char*) override { return true; }
    double GetStyleTempo() override { return 120; }
    // Finds the first marker beyond *position and moves *position there, so repeated calls walk
    // the list: from 0 the next is 1000, then 2000. A marker at 0 is reached from a negative
    // position only, and the second of two markers at one position is skipped. At the end both
    // outputs stay as they were.
    bool NextSectionMarker(int32_t* position, SECAVIPMarker* out) override
    {
        for (const SECAVIPMarker& m : m_markers)
            if (m.position > *position) {
                *out = m;
                *position = m.position;
                return true;
            }
        return false;
    }
    // From here on the answers mean an empty project, so a test sees the effect of the markers
    // alone.
    bool NextTrack(SECATrack*) override { return false; }
    bool MostUsedSampleBetween(int32_t*, int32_t*) override { return false; }
    // There is no result to refuse with, so the count itself has to be set; otherwise the caller
    // would read whatever it held.
    void CountObjectsOfSample(int32_t, int32_t* count) override { *count = 0; }
    bool NextObjectOfSample(int32_t, SECALoop*, int32_t*, int32_t*) override { return false; }
    bool AcceptAll() override { return true; }
    bool SectionBoundsOfSample(int32_t, SECAVIPMarker*, SECAVIPMarker*) override { return false; }
    bool RenderPattern(const SECAPattern*) override { return false; }
    bool PlaceEmotion(int32_t, SECAObjectInfo*) override { return false; }
    void CloseStyleProject() override {}

private:
    std::vector<SECAVIPMarker> m_markers;
};

SECAVIPMarker Marker(const char* name, int32_t position)
{
    SECAVIPMarker m;
    // A name longer than the field is cut and still ends in a zero.
    std::snprintf(m.name, sizeof m.name, "%s", name);
    m.position = position;
    return m;
}

// The sections of an emotion run from its definition over its plain
// markers to the marker that ends its material: a closing one, the next
// emotion's definition (not kept with the emotion's markers), or the marker
// whose name the parser refuses, as the last one read would. A definition
// right behind the emotion's own makes one section.
TEST_F(ECAEngineTest, AnEmotionsSectionsEndAtTheMarkerThatEndsItsMaterial)
{
    struct Case {
        const char* what;
        SECAVIPMarker last;
        size_t listed; // markers kept; the sections are three
    };
    // The listed count covers verse, chorus and the last marker, unless that one is a definition:
    // 3 or 2. The emotion's own definition at 0 is not in the list in either case.
    const Case cases[] = {
        {"a closing marker", Marker("e{calm}", 3000), 3},
        {"the next definition", Marker("e{wild,a,8,16}", 3000), 2},
        {"a name the parser refuses", Marker("e{}", 3000), 3},
    };
    for (const Case& c : cases) {
        // The bridge at 4000 lies behind the ending marker, so an engine that read too far would
        // show a fourth section or a later end.
        MarkersOnly style({Marker("e{calm, ab, 8, 16}", 0), Marker("verse", 1000), Marker("chorus", 2000), c.last,
                           Marker("bridge", 4000)});
        // No arrangement is attached; loading markers asks the style project alone.
        engine->Attach(nullptr, &style);
        SECAEmotion emotion;
        std::snprintf(emotion.name, sizeof emotion.name, "calm");
        emotion.startMarker = Marker("e{calm, ab, 8, 16}", 0);
        SECAVIPMarkerList markers;
        std::vector<SECASection> sections;
        engine->LoadVIPMarkers(&emotion, &markers, &sections);
        EXPECT_EQ(static_cast<size_t>(markers.GetCount()), c.listed) << c.what;
        EXPECT_EQ(emotion.endMarker.position, 3000) << c.what;
        // Three sections even when just two markers are listed: 0 to 1000, 1000 to 2000 and 2000
        // to 3000. The last bound comes from the ending marker, whether or not it was kept.
        ASSERT_EQ(sections.size(), 3u) << c.what;
        EXPECT_EQ(sections[0].first.position, 0) << c.what;
        EXPECT_EQ(sections[0].second.position, 1000) << c.what;
        EXPECT_EQ(sections[1].second.position, 2000) << c.what;
        EXPECT_EQ(sections[2].first.position, 2000) << c.what;
        EXPECT_EQ(sections[2].second.position, 3000) << c.what;
        // The list holds pointers to markers that now belong to the caller, so the test frees them
        // one by one.
        while (!markers.IsEmpty())
            delete markers.RemoveHead();
        // The style object ends with this pass of the loop, and the engine would keep a pointer to
        // it.
        engine->Attach(nullptr, nullptr);
    }
    MarkersOnly style({Marker("e{calm, ab, 8, 16}", 0), Marker("e{wild,a,8,16}", 3000)});
    engine->Attach(nullptr, &style);
    SECAEmotion emotion;
    emotion.startMarker = Marker("e{calm, ab, 8, 16}", 0);
    SECAVIPMarkerList markers;
    std::vector<SECASection> sections;
    engine->LoadVIPMarkers(&emotion, &markers, &sections);
    // Nothing lies between the two definitions and the second is not listed, so there are no
    // markers to free here.
    EXPECT_TRUE(markers.IsEmpty());
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].first.position, 0);
    EXPECT_EQ(sections[0].second.position, 3000);
    engine->Attach(nullptr, nullptr);
}

TEST_F(ECAEngineTest, SamplesBecomeBeatsAtTheStylesTempoAndRate)
{
    // 96000 samples at 48000 Hz are 2 seconds, and 120 beats a minute make that 4 beats.
    EXPECT_EQ(engine->SamplesToBeats(0, 96000), 4.0f);
    EXPECT_EQ(engine->SamplesToBeats(1000, 500), 0.0f) << "backwards";
    // A style whose tracks have not been read may have no rate yet; the answer is then 0 beats
    // instead of a division by zero.
    engine->Style().sampleRate = 0;
    EXPECT_EQ(engine->SamplesToBeats(0, 96000), 0.0f);
}

TEST_F(ECAEngineTest, TheCarryOfARangeIsTakenUpToAPatternBoundary)
{
    SECAEmotion emotion;
    // The intro and outro are shorter than A and B, so they would set the boundary if they
    // counted. The results below show that they do not: the shortest pattern is A with 1000
    // samples.
    for (const auto& [word, length] : {std::pair{"intro", 400}, {"A", 1000}, {"B", 2000}, {"outro", 300}}) {
        auto* p = new SECAPattern;
        std::strcpy(p->startMarker.name, word);
        p->endMarker.position = length;
        emotion.patterns.AddTail(p);
    }
    struct Case {
        int32_t carry, adjustment;
    };
    // The carry is taken modulo 1000, so 2100 leaves 100 and behaves like 100. A rest under 250, a
    // quarter of the pattern, is filled up to 250: 100 + 150. From 250 on it is filled to the
    // whole pattern: 250 + 750 and 300 + 700. No carry needs no adjustment.
    for (const Case& c : {Case{0, 0}, Case{100, 150}, Case{300, 700}, Case{2100, 150}, Case{250, 750}})
        EXPECT_EQ(engine->CarryAdjustment(c.carry, &emotion), c.adjustment) << c.carry;
    // Without an emotion there is no pattern to measure, and the answer is the largest int, not 0.
    EXPECT_EQ(CECAEngine::ShortestPatternSamples(nullptr), INT_MAX);
}

TEST_F(ECAEngineTest, ALengthOutsideTheLimitsIsAskedInMinutesOrSeconds)
{
    // The sink records the boxes that would be shown and answers them from a queue, so an answer
    // has to be queued before the call that asks.
    HeadlessUiSink ui;
    UiSinkScope scope(ui);
    SECAEmotion emotion;
    std::strcpy(emotion.name, "Calm");
    emotion.minBeats = 32;
    emotion.maxBeats = 128;
    // 0 means go on with this length and 1 means the user declined it.
    EXPECT_EQ(engine->AskLength(64, &emotion), 0);
    EXPECT_TRUE(ui.Events(UiEventKind::TwoButtons).empty()) << "inside the limits";

    ui.QueueAnswer(0); // "No"
    EXPECT_EQ(engine->AskLength(30, &emotion), 1);
    ASSERT_EQ(ui.Events(UiEventKind::TwoButtons).size(), 1u);
    const UiEvent asked = ui.Events(UiEventKind::TwoButtons)[0];
    // At 120 BPM a beat lasts half a second: 30 beats are 15 seconds and the lower limit of 32 is
    // 16. The upper limit of 128 beats is 64 seconds, which passes a minute and is therefore told
    // in minutes.
    EXPECT_EQ(asked.text,
              "L'emotion Calm deve essere veramente generata tramite 15 Secondi?\n Per un risultato "
              "ottimale la durata di questa emotion dovrebbe essere compresa tra 16 Secondi e 1.0 Minuto.");
    EXPECT_EQ(asked.firstButton, "Sì");
    ui.QueueAnswer(1);
    EXPECT_EQ(engine->AskLength(30, &emotion), 0) << "Sì";

    // A confirmed emotion is not asked about again, even though 30 beats are still too short. The
    // recorded events are cleared first, or the two earlier boxes would still be found.
    emotion.lengthConfirmed = true;
    ui.Clear();
    EXPECT_EQ(engine->AskLength(30, &emotion), 0);
    EXPECT_TRUE(ui.Events(UiEventKind::TwoButtons).empty());
}

TEST_F(ECAEngineTest, OfferingTheCurrentStyleAgainFreesTheOfferOnly)
{
    engine->Attach(nullptr, nullptr);
    SECAStyle offered;
    std::strcpy(offered.name, "Rock");
    offered.emotions.AddTail(new SECAEmotion);
    engine->UseStyle(&offered, "/styles/Rock/Rock.VIP");
    // UseStyle took over the pointers but left them in the offer's list; emptying it keeps the
    // records from having two owners.
    offered.emotions.RemoveAll(); // the engine has them now
    EXPECT_EQ(engine->Style().emotions.GetCount(), 1);
    EXPECT_TRUE(engine->StyleHasChanged());
    EXPECT_EQ(engine->Style().sampleRate, 48000) << "the rate stays until the tracks are read";

    SECAStyle again;
    // The name differs in case and the path is another one, yet it counts as the same style: the
    // comparison is by name, without case.
    std::strcpy(again.name, "ROCK");
    again.emotions.AddTail(new SECAEmotion);
    engine->UseStyle(&again, "/elsewhere.VIP");
    EXPECT_TRUE(again.emotions.IsEmpty()) << "the offer's records are freed";
    // The emotion kept is the one from the first offer; the second was not added to it.
    EXPECT_EQ(engine->Style().emotions.GetCount(), 1);
}

TEST(EmotionProgress, OnlySubStepsWithASubTotalMoveTheBar)
{
    // The listener writes into a local vector, so it has to be removed before the test returns.
    std::vector<int> shown;
    SetEmotionProgressListener([&](int percent) { shown.push_back(percent); });
    EmotionDialogSetProgress(-3, -3, -3, -3);
    // The first pair is the range and the number of ranges, the second the pattern and the number
    // of patterns. A value of -1 leaves what was set before, which is why the pattern calls below
    // still know their range. Four times -3 starts the display at 10 and four times -2 ends it at
    // 0.
    EmotionDialogSetProgress(-1, 2, -1, -1);
    EmotionDialogSetProgress(0, 2, -1, -1);
    EmotionDialogSetProgress(-1, -1, 1, 4); // pattern 1 of 4 of range 0
    EmotionDialogSetProgress(1, 2, -1, -1);
    EmotionDialogSetProgress(-1, -1, 2, 4); // pattern 2 of 4 of range 1
    EmotionDialogSetProgress(-2, -2, -2, -2);
    SetEmotionProgressListener(nullptr);
    // 10 + 90 x (1/8); range 1 alone resets the sub-steps; 10 + 90 x (1/2 + 2/8).
    EXPECT_EQ(shown, (std::vector<int>{10, 10, 10, 21, 10, 78, 0}));
}

// Whole runs: a style of three 4-beat loops of one bass track in three
// sections, and a user arrangement at 48000 Hz with two marked ranges.
class ECAEngineRunTest : public emotionstyle::EmotionStyleTest {
protected:
    void SetUp() override
    {
        EmotionStyleTest::SetUp();
        // The engine makes random choices; a fixed seed gives the same music in each run of the
        // tests.
        SeedEmotionRandom(11);
        // The loops differ in pitch, so the written music tells by its frequency which section was
        // played.
        const std::string a = Loop("a", 110, 4), b = Loop("b", 220, 4), c = Loop("c", 330, 4);
        // Objects are given as track, beat and file, markers as beat and text. The loops at beats
        // 0, 4 and 8 fill the three sections up to the closing marker at 12. The first marker also
        // carries the emotion's limits, 4 and 64 beats.
        style = StyleVip({"SO_Bass", "Pad"}, {{0, 0, a}, {0, 4, b}, {0, 8, c}},
                         {{0, "e{Calm 4 64}"}, {4, "A"}, {8, "B"}, {12, "e{Calm}"}});
        arrangement = UserArrangement();
        ASSERT_NE(arrangement, nullptr);
        CreateUndoProjekt(arrangement);
        // Taken before the wrapper exists and before a range is marked, so that a cancelled run
        // has to remove the markers as well as the music to match it.
        before = DumpProjekt(arrangement, DUMP_CANONICAL | DUMP_NO_UNDO);
        wrapper = std::make_unique<CECAWrapper>(arrangement);
        // The user marks two ranges in the dialog: 11.5 and 11 beats.
        Mark(0, "0", 1);
        // At 48000 Hz and 120 BPM a beat is 24000 samples: 276000 / 24000 = 11.5 beats for the
        // first range, and (540000 - 276000) / 24000 = 11 for the second.
        Mark(276000, "0", 1);
        Mark(540000, "-1", 3);
        engine = GetEngine();
        // The same wrapper is passed twice because it plays both parts, the user's arrangement and
        // the style project.
        engine->Attach(wrapper.get(), wrapper.get());
        SECAStyle offered;
        offered.tempo = 120.0f;
        std::strcpy(offered.name, "Demo");
        auto* calm = new SECAEmotion;
        std::strcpy(calm->name, "Calm");
        std::strcpy(calm->displayName, "Calma");
        offered.emotions.AddTail(calm);
        engine->UseStyle(&offered, style.c_str());
        // The engine owns the emotion now; the local offer must let go of it before it ends.
        offered.emotions.RemoveAll();
    }
    void TearDown() override
    {
        // The engine holds pointers to the wrapper, and the wrapper works on the arrangement, so
        // they go in this order, before the base class. Some tests have done both already, so a
        // repeated DeleteEngine has to do nothing.
        DeleteEngine();
        wrapper.reset();
        EmotionStyleTest::TearDown();
    }
    void Mark(int32_t position, const char* name, uint32_t flags)
    {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name;
        MarkerListEntry* m = NewCursorEntry(arrangement, MARKER_EMOTION, &placement, nullptr);
        ASSERT_NE(m, nullptr);
        // The flags are added to those the new entry already has. A failed ASSERT leaves this
        // helper only, not the test that called it.
        m->mle_Flags |= flags;
    }
    // The pointers lead into the arrangement's own list, so the list has to be read again after a
    // run or a Finish that may replace objects.
    std::vector<PlayListEntry*> Music()
    {
        std::vector<PlayListEntry*> out;
        for (PlayListEntry* o : ObjectsOf(GetProjektTrackAt(arrangement, wrapper->MusicTrack())))
            out.push_back(o);
        return out;
    }
    // An object without a source project gives an empty name rather than a crash.
    static std::string File(const PlayListEntry* o) { return o->ple_PI ? o->ple_PI->pi_SourceFileName : ""; }
    int EmotionMarkers()
    {
        int n = 0;
        for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
            n += m->mle_Type == MARKER_EMOTION;
        return n;
    }

    std::string style, before;
    ProjektInfo* arrangement = nullptr;
    std::unique_ptr<CECAWrapper> wrapper;
    CECAEngine* engine = nullptr;
};

TEST_F(ECAEngineRunTest, TwoRangesGetMusicOfTheirLengthFromTheStylesSections)
{
    ASSERT_TRUE(wrapper->CheckOverwrittenObjects());
    ASSERT_TRUE(engine->Generate());
    const SECAEmotion* calm = engine->Style().emotions.GetHead();
    // The offered emotion named no limits; 4 and 64 were read from the marker text in the style
    // project.
    EXPECT_EQ(calm->minBeats, 4);
    EXPECT_EQ(calm->maxBeats, 64);
    EXPECT_EQ(calm->patterns.GetCount(), 3) << "three sections";
    EXPECT_EQ(engine->Style().tracks.GetCount(), 1) << "Pad has no kind";
    // The rate is now the style project's own, which was read with its tracks. The arrangement
    // stays at 48000 Hz, so the two rates must not be mixed in sample counts.
    EXPECT_EQ(engine->Style().sampleRate, 44100);

    const std::vector<PlayListEntry*> music = Music();
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(wrapper->MusicTrack(), 4);
    // Each range plays the three sections once (12 beats). The first runs
    // its whole length, half a beat beyond its marker; the second joins it
    // there and leaves out a beat of its start to end near the end marker.
    EXPECT_EQ(music[0]->ple_StartZeit, 0);
    // 12 beats x 24000 = 288000, which is 12000 samples or half a beat beyond the marker at
    // 276000.
    EXPECT_EQ(music[0]->ple_EndZeit, 288000);
    EXPECT_EQ(music[1]->ple_StartZeit, 288000) << "joined without a gap";
    // One beat, 24000 samples, is left out of the file's start. The remaining 264000 samples end
    // at 288000 + 264000 = 552000, half a beat behind the end marker at 540000; the uncut file
    // would end at 576000.
    EXPECT_EQ(music[1]->ple_StartSample, 24000);
    EXPECT_EQ(music[1]->ple_EndZeit, 552000);
    EXPECT_EQ(music[1]->ple_EndSample - music[1]->ple_StartSample, 264000);
    for (const PlayListEntry* o : music) {
        EXPECT_TRUE(o->ple_Flags2 & PLE2_EMOTION_MUSIC);
        // 12 beats at 120 BPM, in the arrangement's rate; read back by sox.
        const std::string file = File(o);
        EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", file}).output, "288000\n") << file;
        // The three sections one after the other: 110, 220 and 330 Hz for
        // two seconds each, as loud as one another.
        const tev::test::CommandResult pitches = tev::test::RunCommand(
            {"/usr/bin/python3", "-c",
             "import sys, wave, numpy as np\n"
             "w = wave.open(sys.argv[1]); n = w.getnframes(); r = w.getframerate()\n"
             "x = np.frombuffer(w.readframes(n), dtype=np.int16).reshape(-1, w.getnchannels())[:, 0] / 32768.0\n"
             "out, levels = [], []\n"
             "for k in range(3):\n"
             "    s = x[k * 2 * r + r // 4:(k + 1) * 2 * r - r // 4]\n"
             "    out.append(str(round(np.fft.rfftfreq(len(s), 1.0 / r)[np.argmax(np.abs(np.fft.rfft(s)))])))\n"
             "    levels.append(np.sqrt(np.mean(s * s)))\n"
             "even = min(levels) > 0.05 and max(levels) / min(levels) < 1.05\n"
             "print(' '.join(out), 'even' if even else 'uneven %s' % levels)\n",
             file});
        // The script drops a quarter of a second at both ends of each section, so that the joins
        // do not blur the measurement. The 1.5 seconds left give frequency steps of 2/3 Hz, fine
        // enough to round to whole Hz. The levels count as even when the loudest is less than 5
        // percent above the quietest and none is near silence.
        EXPECT_EQ(pitches.output, "110 220 330 even\n") << file;
    }
    EXPECT_EQ(EmotionProgressValue(), 0.0) << "the end was reported";
}

TEST_F(ECAEngineRunTest, OkKeepsTheMusicAsPlainObjectsWithoutEmotionMarkers)
{
    ASSERT_TRUE(engine->Generate());
    const std::vector<PlayListEntry*> music = Music();
    ASSERT_EQ(music.size(), 2u);
    // The names are copied now, because the objects may be gone when the files are looked for.
    const std::vector<std::string> files = {File(music[0]), File(music[1])};

    wrapper->Finish(true);
    EXPECT_EQ(Music().size(), 2u);
    for (const PlayListEntry* o : Music())
        EXPECT_FALSE(o->ple_Flags2 & PLE2_EMOTION_MUSIC);
    EXPECT_EQ(EmotionMarkers(), 0);
    // Files are removed at the latest when engine and wrapper end, so looking for them earlier
    // would prove nothing.
    DeleteEngine();
    wrapper.reset();
    for (const std::string& f : files)
        EXPECT_TRUE(fs::exists(f)) << "kept music keeps its files";
}

TEST_F(ECAEngineRunTest, CancelPutsTheArrangementBackAndTheFilesGo)
{
    ASSERT_TRUE(engine->Generate());
    const std::vector<PlayListEntry*> music = Music();
    ASSERT_EQ(music.size(), 2u);
    const std::vector<std::string> files = {File(music[0]), File(music[1])};
    wrapper->Finish(false);
    DeleteEngine();
    wrapper.reset();
    for (const std::string& f : files)
        EXPECT_FALSE(fs::exists(f)) << f;
    // The comparison covers the whole arrangement apart from undo: music, range markers and
    // anything else the run touched must be gone.
    EXPECT_EQ(DumpProjekt(arrangement, DUMP_CANONICAL | DUMP_NO_UNDO), before);
}

} // namespace

namespace {

TEST_F(ECAEngineRunTest, AStyleProjectThatCannotBeOpenedIsToldAndNothingIsGenerated)
{
    HeadlessUiSink ui;
    UiSinkScope scope(ui);
    SECAStyle offered;
    offered.tempo = 120.0f;
    // Another name than the fixture's style, since an offer under the current name would be
    // dropped and the old project opened instead.
    std::strcpy(offered.name, "Gone");
    offered.emotions.AddTail(new SECAEmotion);
    const std::string missing = dir / "style/Gone.VIP";
    engine->UseStyle(&offered, missing.c_str());
    offered.emotions.RemoveAll();
    EXPECT_FALSE(engine->Generate());
    const std::vector<UiEvent> boxes = ui.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Impossibile aprire il progetto dello stile:\n" + missing);
    EXPECT_TRUE(Music().empty());
    EXPECT_EQ(EmotionProgressValue(), 0.0) << "the end is reported after a failure too";
}

TEST_F(ECAEngineRunTest, AnUnchangedGeneratedRangeKeepsItsMusicAndAChangedOneIsMadeAgain)
{
    ASSERT_TRUE(engine->Generate());
    std::vector<PlayListEntry*> music = Music();
    ASSERT_EQ(music.size(), 2u);
    // The file names tell kept music from new music; the object positions could be the same for
    // both.
    const std::string first = File(music[0]), second = File(music[1]);
    // The user moves the end marker; the wrapper reports the first range as
    // generated and the second is made again.
    wrapper->SetVaryAll(false);
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
        if (std::strcmp(m->mle_Name, "-1") == 0)
            MoveCursorEntry(arrangement, m, 564000, 0, MCE_NO_GROUP_FOLLOW | MCE_MAY_EXTEND, nullptr);
    // The end marker moved from 540000 to 564000, so the second range has 288000 samples, 12 beats
    // instead of 11. The first range still ends at 276000 and counts as unchanged.
    ASSERT_TRUE(engine->Generate());
    music = Music();
    // Still two objects: the new music took the place of the old instead of being added beside it.
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(File(music[0]), first);
    EXPECT_NE(File(music[1]), second);
    EXPECT_EQ(music[1]->ple_StartZeit, 288000) << "joined to the kept music";
    DeleteEngine();
    wrapper->Finish(true);
    wrapper.reset();
    EXPECT_FALSE(fs::exists(second)) << "the replaced music's file goes";
    EXPECT_TRUE(fs::exists(first));
}

} // namespace

namespace {

TEST_F(ECAEngineRunTest, AStylesUseIsCountedUnderItsNamesAndTimes)
{
    // The parts are style, emotion, start and end, joined by dots. 480000 samples at the
    // arrangement's 48000 Hz are 10 seconds, written as 00:00:10:00. Null names leave their parts
    // empty but keep the dots.
    EXPECT_EQ(wrapper->StyleUseName("Rock", "Calm", 0, 480000), "Rock.Calm.00:00:00:00.00:00:10:00");
    EXPECT_EQ(wrapper->StyleUseName(nullptr, nullptr, 48000, 96000), "..00:00:01:00.00:00:02:00");
    // Slash and backslash become hyphens, the line break is dropped and one of the two leading
    // dots goes, while the square brackets stay.
    EXPECT_EQ(wrapper->StyleUseName("Ro/ck\n[x]", "..\\Calm", 0, 0), "Ro-ck[x]..-Calm.00:00:00:00.00:00:00:00")
        << "names from a style's files stay plain names";
}

TEST_F(ECAEngineRunTest, OnlyUserObjectsOverTheEmotionRangeAreOverwritten)
{
    const std::string loop = Loop("user", 440, 2, work);
    // Track 4 is where the engine puts its music in this arrangement, so objects on it are the
    // ones at risk.
    SampleInfo* track = GetProjektTrackAt(arrangement, 4);
    // Before the range's first marker at 96000: ending on it, and one
    // sample beyond; and after the end marker.
    for (const int32_t end : {96000, 96001, 700000}) {
        PlayListEntry* o = AddFileToArrangement(loop.c_str(), loop.c_str(), 4, end + 100000, arrangement,
                                                INSERT_OPTION_UPDATE_END, 1, 0, 0, -1);
        ASSERT_NE(o, nullptr);
        // The object is inserted further on and then moved by the difference between the wanted
        // and the actual end, so the test need not know the loop's length in samples.
        ShiftObjectInTime(o, end - o->ple_EndZeit, arrangement);
    }
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_EMOTION) {
            MoveCursorEntry(arrangement, m, 96000, 0, MCE_NO_GROUP_FOLLOW | MCE_MAY_EXTEND, nullptr);
            // Just the first emotion marker is moved, from 0 to 96000; the others keep the range's
            // end at 540000.
            break;
        }
    std::vector<int32_t> ends;
    for (PlayListEntry* o : ObjectsOf(track))
        ends.push_back(o->ple_EndZeit);
    // Confirms the setup: without these exact ends the one-sample case below would test nothing.
    ASSERT_EQ(ends, (std::vector<int32_t>{96000, 96001, 700000}));
    HeadlessUiSink ui;
    UiSinkScope scope(ui);
    ui.QueueAnswer(0); // "No": the objects stay
    EXPECT_FALSE(wrapper->CheckOverwrittenObjects());
    // Declining leaves the objects alone, including the one that reaches into the range.
    EXPECT_EQ(track->si_PlayListEntryCount, 3);
    ASSERT_EQ(ui.Events(UiEventKind::TwoButtons).size(), 1u);
    // rfind with position 0 finds the text at the very start or not at all, so this compares the
    // beginning and ignores the rest.
    EXPECT_EQ(ui.Events(UiEventKind::TwoButtons)[0].text.rfind("ORVEX Barcadon sta operando sulla traccia: 4.", 0), 0u);
    ui.QueueAnswer(1); // "Sì"
    EXPECT_TRUE(wrapper->CheckOverwrittenObjects());
    ends.clear();
    for (PlayListEntry* o : ObjectsOf(track))
        ends.push_back(o->ple_EndZeit);
    // The object ending at 96001 reaches one sample into the range and is removed. The one ending
    // at 96000 just touches the marker and stays, so an object's end does not belong to it.
    EXPECT_EQ(ends, (std::vector<int32_t>{96000, 700000})) << "the end marker is at 540000";
}

} // namespace

namespace {

TEST_F(ECAEngineRunTest, ADeclinedLengthStopsTheRunAndTheNextRunOpensTheStyleAgain)
{
    HeadlessUiSink ui;
    UiSinkScope scope(ui);
    // The second range becomes 70 beats long, beyond the emotion's 64.
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
        if (std::strcmp(m->mle_Name, "-1") == 0)
            MoveCursorEntry(arrangement, m, 276000 + 70 * 24000, 0, MCE_NO_GROUP_FOLLOW | MCE_MAY_EXTEND, nullptr);
    ui.QueueAnswer(0); // "No"
    EXPECT_FALSE(engine->Generate());
    // One question, not two: the first range has 11.5 beats and lies within 4 to 64.
    EXPECT_EQ(ui.Events(UiEventKind::TwoButtons).size(), 1u);
    // After a declined run the style counts as changed again, which makes the next Generate open
    // its project anew.
    EXPECT_TRUE(engine->StyleHasChanged());
    // The first range was acceptable, yet it gets no music either; declining one length stops the
    // whole run.
    EXPECT_TRUE(Music().empty());
    ui.QueueAnswer(1); // "Sì"
    EXPECT_TRUE(engine->Generate());
    // The agreed length of 70 beats is generated although it exceeds the limit, and both ranges
    // get their music.
    EXPECT_EQ(Music().size(), 2u);
}

} // namespace
