// The chapter-marker generator on small movies: where each mode puts its
// markers, how close markers are thinned, how new markers are named, and
// that a failed cut can still be undone.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "disc/ChapterMarkerGenerator.h"
#include "editing/DiscBackup.h"
#include "listeners/DiscServices.h"

#include "model/Markers.h"
#include "model/ObjectExtras.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class ChapterMarkerGeneratorTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        NewMovie();
    }
    void TearDown() override
    {
        built.reset();
        ModelFixture::TearDown();
    }
    void NewMovie()
    {
        built.reset();
        built = std::make_unique<ArrangementBuilder>(4);
        rate = built->vip->pi_Periods;
    }
    int32_t Seconds(double s) const { return static_cast<int32_t>(s * rate); }

    // A movie of the given length in seconds: one object over all of it.
    void MakeMovie(double seconds)
    {
        movie().Add(0, 0, Seconds(seconds));
        movie().vip->pi_Size = Seconds(seconds);
    }
    MarkerListEntry* UserChapter(double seconds, const char* name = "")
    {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = Seconds(seconds);
        MarkerListEntry* m = NewCursorEntry(movie().vip, MARKER_CHAPTER, &placement, nullptr);
        std::strcpy(m->mle_Name, name);
        return m;
    }
    static TChapterMarkerParams Set(int32_t mode)
    {
        TChapterMarkerParams set{};
        set.Mode = mode;
        set.Interval = 300;
        set.NumMarkers = 6;
        set.NameOption = CMG_NO_NAME;
        std::strcpy(set.DefName, "Capitolo");
        return set;
    }
    std::vector<double> ChapterSeconds()
    {
        std::vector<double> seconds;
        for (auto* m = FirstEntry<MarkerListEntry>(&movie().vip->pi_CursorList); m; m = NextEntry(m))
            if (m->mle_Type == MARKER_CHAPTER)
                seconds.push_back(double(m->mle_StartSample) / rate);
        return seconds;
    }
    std::vector<std::string> ChapterNames()
    {
        std::vector<std::string> names;
        for (auto* m = FirstEntry<MarkerListEntry>(&movie().vip->pi_CursorList); m; m = NextEntry(m))
            if (m->mle_Type == MARKER_CHAPTER)
                names.emplace_back(m->mle_Name);
        return names;
    }

    MarkerListEntry* ChapterOf(PlayListEntry* o) { return FindChapterMarkerOfObject(movie().vip, o); }

    std::unique_ptr<ArrangementBuilder> built;
    ArrangementBuilder& movie() { return *built; }
    int32_t rate = 0;
};

TEST_F(ChapterMarkerGeneratorTest, IntervalsAndSpreadPlaceTheirMarkers)
{
    struct Case {
        int32_t mode;
        double movieSeconds;
        size_t count;
        std::vector<double> first; // the first markers, in seconds
    };
    const Case cases[] = {
        {CMG_AT_INTERVAL, 20 * 60, 4, {0, 300, 600, 900}},
        // 36,000 s over 99 chapters: the interval grows to 363 s.
        {CMG_AT_INTERVAL, 10 * 3600, 100, {0, 363, 726}},
        // Six markers wanted on three seconds: a second apart, three of them.
        {CMG_SPREAD, 3, 3, {0, 1, 2}},
        {CMG_SPREAD, 60, 6, {0, 10, 20, 30, 40, 50}},
        {CMG_AT_MOVIE_START, 60, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " on " << c.movieSeconds << " s");
        NewMovie();
        MakeMovie(c.movieSeconds);
        ASSERT_EQ(GenerateChapterMarkers(movie().vip, Set(c.mode), kChapterKindUser), S_OK);
        const std::vector<double> seconds = ChapterSeconds();
        ASSERT_EQ(seconds.size(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_NEAR(seconds[i], c.first[i], 0.001) << i;
    }
}

TEST_F(ChapterMarkerGeneratorTest, NewMarkersGiveWayToOlderOnesAndToTheEnds)
{
    MakeMovie(60);
    SampleInfo* track = movie().Track(1);
    ASSERT_NE(track, nullptr);
    // Objects whose starts become the new markers.
    for (double start : {0.0, 10.5, 20.0, 30.0, 59.5})
        movie().Add(1, Seconds(start), Seconds(start) + Seconds(0.4));
    UserChapter(0);
    UserChapter(10);
    UserChapter(30.5);
    TChapterMarkerParams set = Set(CMG_AT_TRACK_OBJECTS);
    set.ScanTrack = 1;
    ASSERT_EQ(GenerateChapterMarkers(movie().vip, set, kChapterKindUser), S_OK);
    // 0 and 10.5 give way to the older markers before them, 30 to the one
    // after it, 59.5 to the end of the movie().
    EXPECT_EQ(ChapterSeconds(), (std::vector<double>{0, 10, 20, 30.5}));
    for (auto* m = FirstEntry<MarkerListEntry>(&movie().vip->pi_CursorList); m; m = NextEntry(m))
        EXPECT_EQ(m->mle_Flags & 0x800u, 0u) << "no marker keeps the mark of the run";
}

TEST_F(ChapterMarkerGeneratorTest, NumberedNamesCountTheOlderChapters)
{
    MakeMovie(300);
    UserChapter(60, "Inizio");
    UserChapter(120, "Mare");
    for (double start : {180.0, 240.0})
        movie().Add(1, Seconds(start), Seconds(start) + Seconds(5));
    TChapterMarkerParams set = Set(CMG_AT_TRACK_OBJECTS);
    set.ScanTrack = 1;
    set.NameOption = CMG_NUMBERED_NAME;
    ASSERT_EQ(GenerateChapterMarkers(movie().vip, set, kChapterKindUser), S_OK);
    EXPECT_EQ(ChapterNames(), (std::vector<std::string>{"Inizio", "Mare", "Capitolo 3", "Capitolo 4"}));
}

TEST_F(ChapterMarkerGeneratorTest, RangeAndRemovalKeepToTheMarkedBlock)
{
    MakeMovie(600);
    UserChapter(30);
    UserChapter(250);
    SetStartEndMarkers(movie().vip, Seconds(200), Seconds(400));
    TChapterMarkerParams set = Set(CMG_AT_INTERVAL);
    set.Interval = 60;
    set.UseRange = 1;
    set.RemoveOld = 1;
    ASSERT_EQ(GenerateChapterMarkers(movie().vip, set, kChapterKindUser), S_OK);
    EXPECT_EQ(ChapterSeconds(), (std::vector<double>{30, 200, 260, 320, 380}));

    // The start of the movie ignores the range.
    NewMovie();
    MakeMovie(600);
    SetStartEndMarkers(movie().vip, Seconds(200), Seconds(400));
    TChapterMarkerParams start = Set(CMG_AT_MOVIE_START);
    start.UseRange = 1;
    ASSERT_EQ(GenerateChapterMarkers(movie().vip, start, kChapterKindUser), S_OK);
    EXPECT_EQ(ChapterSeconds(), (std::vector<double>{0}));
}

TEST_F(ChapterMarkerGeneratorTest, AnEmptyMovieSpreadsOverItsLength)
{
    movie().vip->pi_Size = Seconds(60);
    ASSERT_EQ(GenerateChapterMarkers(movie().vip, Set(CMG_SPREAD), kChapterKindUser), S_OK);
    EXPECT_EQ(ChapterSeconds(), (std::vector<double>{0, 10, 20, 30, 40, 50}));
}

TEST_F(ChapterMarkerGeneratorTest, CutsAtTheNewMarkersAndAFailedCutCanBeUndone)
{
    MakeMovie(600);
    TChapterMarkerParams set = Set(CMG_AT_INTERVAL);
    set.CutObjectsAtMarkers = 1;
    ASSERT_EQ(GenerateChapterMarkers(movie().vip, set, kChapterKindUser), S_OK);
    int32_t pieces = 0;
    for ([[maybe_unused]] PlayListEntry* o : ObjectsOf(movie().Track(0)))
        ++pieces;
    EXPECT_EQ(pieces, 2) << "the one object is cut at 300 s";

    // A movie without tracks cannot be cut: the marker made stays, and it
    // is undoable and counts as a change.
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 0;
    params.npp_Name = "empty.mvm";
    params.npp_Folder = "";
    ProjektInfo* bare = CreateProjekt(&params, 0);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(GetProjektTrackAt(bare, 0), nullptr);
    bare->pi_Size = Seconds(60);
    const int32_t undoBefore = bare->pi_UndoPICount;
    const int32_t changesBefore = bare->pi_ChangeCount;
    TChapterMarkerParams start = Set(CMG_AT_MOVIE_START);
    start.CutObjectsAtMarkers = 1;
    EXPECT_EQ(GenerateChapterMarkers(bare, start, kChapterKindUser), E_FAIL);
    EXPECT_NE(FindCursorEntry(bare, MARKER_CHAPTER, nullptr), nullptr);
    EXPECT_EQ(bare->pi_UndoPICount, undoBefore + 1);
    EXPECT_GT(bare->pi_ChangeCount, changesBefore);
    DeleteProjekt(bare);
}

TEST_F(ChapterMarkerGeneratorTest, SetsOfTheKinds)
{
    TChapterMarkerParams user = Set(CMG_AT_INTERVAL);
    SetChapterMarkerDefaults(kChapterKindUser, user);
    TChapterMarkerParams disc = Set(CMG_SPREAD);
    disc.Interval = 900;
    SetChapterMarkerDefaults(kChapterKindDisc, disc); // the disc maker's changes keep the user's mode
    TChapterMarkerParams got{};
    GetChapterMarkerDefaults(&got, kChapterKindUser);
    EXPECT_EQ(got.Mode, CMG_AT_INTERVAL);
    EXPECT_EQ(got.Interval, 900);
    SetChapterMarkerDefaults(kChapterKindRecording, Set(CMG_AT_MOVIE_START));
    GetChapterMarkerDefaults(&got, kChapterKindRecording);
    EXPECT_EQ(got.Mode, CMG_AT_MOVIE_START);
    GetChapterMarkerDefaults(&got, 7);
    EXPECT_EQ(got.Mode, 0);
    EXPECT_EQ(got.DefName[0], '\0');
}

// A disc movie's chapters follow the objects of its first track: a new one
// at an object without, a moved object's chapter moved back to it, none for
// a parked object or material restored from a disc; a chapter of an object
// on another track stays, a free one goes from a movie that keeps none.
TEST_F(ChapterMarkerGeneratorTest, DiscChaptersFollowTheObjectsOfTheFirstTrack)
{
    PlayListEntry* tagged = movie().Add(0, 0, Seconds(4));
    std::strcpy(tagged->ple_Name, "a very long name of the first clip.avi");
    SetObjectTextNote(tagged, 0, "Album", 5);
    SetObjectTextNote(tagged, 1, "Artist", 6);
    SetObjectTextNote(tagged, 2, "Title", 5);
    PlayListEntry* moved = movie().Add(0, Seconds(4), Seconds(8));
    PlayListEntry* restored = movie().Add(0, Seconds(8), Seconds(12));
    SetChapterFlag(restored, true);
    PlayListEntry* parked = movie().Add(0, Seconds(12), Seconds(14));
    parked->ple_Flags2 |= PLE2_PARKED;
    PlayListEntry* music = movie().Add(1, Seconds(1), Seconds(14));
    MarkerListEntry* stale = UserChapter(10, "moved");
    stale->mle_ObjectNumber = moved->ple_ObjectNumber;
    UserChapter(3, "music")->mle_ObjectNumber = music->ple_ObjectNumber;
    UserChapter(6, "free")->mle_ObjectNumber = FindUnusedObjectId();

    EXPECT_EQ(UpdateDiscChapterMarkers(movie().vip, false), 1);
    EXPECT_EQ(ChapterSeconds(), (std::vector<double>{0, 3, 4}));
    EXPECT_EQ(ChapterNames(), (std::vector<std::string>{"a very long name of the first", "music", "moved"}));
    ASSERT_NE(ChapterOf(tagged), nullptr);
    ASSERT_NE(ChapterOf(tagged)->mle_Texts[2], nullptr);
    EXPECT_STREQ(ChapterOf(tagged)->mle_Texts[0], "Album");
    EXPECT_STREQ(ChapterOf(tagged)->mle_Texts[1], "Artist");
    EXPECT_STREQ(ChapterOf(tagged)->mle_Texts[2], "Title");
    EXPECT_EQ(ChapterOf(moved), stale);
    EXPECT_EQ(ChapterOf(restored), nullptr);
    EXPECT_EQ(ChapterOf(parked), nullptr);

    // Without all three texts the chapter takes none of them.
    SetObjectTextNote(moved, 0, "Album", 5);
    DeleteCursorEntry(movie().vip, stale);
    EXPECT_EQ(UpdateDiscChapterMarkers(movie().vip, false), 1);
    ASSERT_NE(ChapterOf(moved), nullptr);
    EXPECT_EQ(ChapterOf(moved)->mle_Texts[0], nullptr);

    // Only a listed movie has disc chapters.
    auto stray = std::make_unique<ProjektInfo>();
    stray->pi_Kind = PROJEKT_KIND_VIP;
    EXPECT_EQ(UpdateDiscChapterMarkers(stray.get(), false), 0);
    movie().vip->pi_Kind = PROJEKT_KIND_DISC;
    EXPECT_EQ(UpdateDiscChapterMarkers(movie().vip, false), 0);
    movie().vip->pi_Kind = PROJEKT_KIND_VIP;
    EXPECT_EQ(UpdateDiscChapterMarkers(nullptr, true), 0);
}

// A free chapter marker stays only in a movie that keeps them, and there
// only in restored material, by the marker's own backup flag, or in a movie
// without objects.
TEST_F(ChapterMarkerGeneratorTest, FreeChapterMarkersStayOnlyInRestoredMaterial)
{
    struct Case {
        const char* what;
        int32_t keepsFree;
        bool restoredObject;
        uint32_t markerFlags;
        double at; // seconds; the one object lies over 0..4 s on the second track
        bool objects;
        bool kept;
    };
    const Case cases[] = {
        {"a movie that keeps none", 0, true, 0x8000000, 2, true, false},
        {"inside restored material", 1, true, 0, 2, true, true},
        {"at the restored object's end", 1, true, 0, 4, true, true},
        {"behind all objects", 1, true, 0x8000000, 5, true, false},
        {"a backed-up marker in new material", 1, false, 0x8000000, 2, true, true},
        {"the user's marker in new material", 1, false, 0, 2, true, false},
        {"a movie without objects", 1, false, 0, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewMovie();
        movie().vip->pi_BackupWord = c.keepsFree;
        if (c.objects)
            SetChapterFlag(movie().Add(1, 0, Seconds(4)), c.restoredObject);
        MarkerListEntry* m = UserChapter(c.at);
        m->mle_ObjectNumber = FindUnusedObjectId();
        m->mle_Flags |= c.markerFlags;
        SyncObjectChapterMarkers(movie().vip);
        EXPECT_EQ(ChapterSeconds().size(), c.kept ? 1u : 0u);
    }
}

// The user's command generates with the user's set and tells whether it
// succeeded.
TEST_F(ChapterMarkerGeneratorTest, TheUsersCommandGeneratesWithTheUsersSet)
{
    MakeMovie(60);
    TChapterMarkerParams set = Set(CMG_AT_INTERVAL);
    set.Interval = 30;
    SetChapterMarkerDefaults(kChapterKindUser, set);
    InstallChapterMarkerGenerator();
    EXPECT_TRUE(GetDiscServices().GenerateChapterMarkers(movie().vip, kChapterKindUser));
    EXPECT_EQ(ChapterSeconds(), (std::vector<double>{0, 30}));
    // A cut that cannot be made: a movie without tracks.
    set.CutObjectsAtMarkers = 1;
    SetChapterMarkerDefaults(kChapterKindUser, set);
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = 0;
    ProjektInfo* bare = CreateProjekt(&params, 0);
    ASSERT_NE(bare, nullptr);
    bare->pi_Size = Seconds(60);
    EXPECT_FALSE(GetDiscServices().GenerateChapterMarkers(bare, kChapterKindUser));
    DeleteProjekt(bare);
    RemoveChapterMarkerGenerator();
}

// The automatic chapters of a disc movie come from the "AutoBurn" set.
TEST_F(ChapterMarkerGeneratorTest, AutomaticDiscChaptersComeFromTheRecordingSet)
{
    MakeMovie(60);
    UserChapter(30)->mle_ObjectNumber = FindUnusedObjectId();
    TChapterMarkerParams set = Set(CMG_AT_INTERVAL);
    set.Interval = 20;
    SetChapterMarkerDefaults(kChapterKindRecording, set);
    EXPECT_EQ(UpdateDiscChapterMarkers(movie().vip, true), 1);
    EXPECT_EQ(ChapterSeconds(), (std::vector<double>{0, 20, 30, 40}));
}

} // namespace
