// The windows of a menu template filled with excerpts of the disc's movies:
// the windows shared out over the movies, each excerpt starting where its
// share of the movie's range begins, clamped to the movie's end, and in the
// window's place and size.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "disc/DiscMenuLoops.h"
#include "disc/DiscMenus.h"

#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

class DiscMenuLoopsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        menu = std::make_unique<ArrangementBuilder>(4);
        second = menu->vip->pi_Periods;
    }
    void TearDown() override
    {
        movies.clear();
        menu.reset();
        ModelFixture::TearDown();
    }
    // A movie of one video object of that many seconds.
    ProjektInfo* Movie(int seconds)
    {
        movies.push_back(std::make_unique<ArrangementBuilder>(1));
        movies.back()->Add(0, 0, seconds * second);
        movies.back()->vip->pi_Size = seconds * second;
        return movies.back()->vip;
    }
    // A window of the template, `seconds` long, on its own track.
    PlayListEntry* Window(int32_t track, int seconds)
    {
        PlayListEntry* o = menu->Add(track, 0, seconds * second, MF_PICTURE);
        o->ple_PlaceHolder = NewPlaceHolderRecord();
        o->ple_PlaceHolder->ph_Words[0] = o->ple_StartZeit;
        o->ple_PlaceHolder->ph_Words[1] = o->ple_EndZeit;
        return o;
    }
    // Where in its movie each window's excerpt starts, track by track; -1
    // for a window left as it was.
    std::vector<int32_t> ExcerptStarts(size_t windows)
    {
        std::vector<int32_t> starts;
        for (size_t t = 0; t < windows; ++t) {
            const PlayListEntry* o = FirstEntry<PlayListEntry>(
                &menu->Track(static_cast<int32_t>(t))->si_PlayListEntryList);
            starts.push_back(!o || o->ple_PlaceHolder ? -1 : o->ple_StartSample);
        }
        return starts;
    }
    std::unique_ptr<ArrangementBuilder> menu;
    std::vector<std::unique_ptr<ArrangementBuilder>> movies;
    int32_t second = 0;
};

TEST_F(DiscMenuLoopsTest, WindowsAreSharedOutOverTheMovies)
{
    struct Case {
        size_t windows;
        std::vector<int> movieSeconds;
        std::vector<int> excerptSeconds; // where each window's excerpt starts
    };
    const Case cases[] = {
        // Three on two: the first movie takes two, both at its start (a
        // share of one has no fraction); the second one.
        {3, {10, 20}, {0, 0, 0}},
        // Four on two: each movie at its start and its middle.
        {4, {10, 20}, {0, 5, 0, 10}},
        // One movie, fewer windows than movies: at the start.
        {1, {10, 20, 30}, {0}},
    };
    for (const Case& c : cases) {
        movies.clear();
        menu = std::make_unique<ArrangementBuilder>(4);
        std::vector<ProjektInfo*> sources;
        for (int seconds : c.movieSeconds)
            sources.push_back(Movie(seconds));
        for (size_t w = 0; w < c.windows; ++w)
            Window(static_cast<int32_t>(w), 2);
        FillMenuPlaceholders(menu->vip, sources);
        std::vector<int32_t> wanted;
        for (int s : c.excerptSeconds)
            wanted.push_back(s * second);
        EXPECT_EQ(ExcerptStarts(c.windows), wanted) << c.windows << " windows";
    }
}

// A 20-second window on a 12-second movie: the whole movie from its start,
// then its last 8 seconds fill the rest.
TEST_F(DiscMenuLoopsTest, AnExcerptLongerThanTheMovieStartsAtItsStart)
{
    ProjektInfo* movie = Movie(12);
    Window(0, 20);
    FillMenuPlaceholders(menu->vip, {movie});
    std::vector<std::vector<int32_t>> pieces; // place, source start, length in seconds
    for (const PlayListEntry* o : ObjectsOf(menu->Track(0))) {
        EXPECT_EQ(o->ple_PlaceHolder, nullptr);
        pieces.push_back(
            {o->ple_StartZeit / second, o->ple_StartSample / second, (o->ple_EndZeit - o->ple_StartZeit) / second});
    }
    EXPECT_EQ(pieces, (std::vector<std::vector<int32_t>>{{0, 0, 12}, {12, 4, 8}}));
}

// Objects of 12 and 8 seconds, windows at 0, 5, 10 and 15 seconds: the
// excerpt at 10 is cut from the object starting nearest, the second one.
TEST_F(DiscMenuLoopsTest, AnExcerptIsCutFromTheObjectStartingNearest)
{
    ArrangementBuilder movie(1);
    movie.Add(0, 0, 12 * second);
    movie.Add(0, 12 * second, 20 * second);
    for (int32_t w = 0; w < 4; ++w)
        Window(w, 2);
    FillMenuPlaceholders(menu->vip, {movie.vip});
    EXPECT_EQ(ExcerptStarts(4), (std::vector<int32_t>{0, 5 * second, 0, 3 * second}));
}

// A picture fills the whole window even where the movie is shorter.
TEST_F(DiscMenuLoopsTest, APictureFillsTheWindowInOnePiece)
{
    ArrangementBuilder movie(1);
    movie.Add(0, 0, 12 * second, MF_PICTURE);
    Window(0, 20);
    FillMenuPlaceholders(menu->vip, {movie.vip});
    std::vector<std::pair<int32_t, int32_t>> pieces;
    for (const PlayListEntry* o : ObjectsOf(menu->Track(0)))
        pieces.emplace_back(o->ple_StartZeit, o->ple_EndZeit);
    EXPECT_EQ(pieces, (std::vector<std::pair<int32_t, int32_t>>{{0, 20 * second}}));
}

// A portrait picture where the excerpt would start gives way to the next
// object; the rest of the window continues from where that piece ended.
TEST_F(DiscMenuLoopsTest, APortraitPictureGivesWayToTheNextObject)
{
    ArrangementBuilder portraitSource(1);
    portraitSource.vip->pi_Res[0] = 300;
    portraitSource.vip->pi_Res[1] = 600;
    portraitSource.vip->pi_AspectRatio = 0.5f; // square pixels
    ArrangementBuilder movie(1);
    PlayListEntry* portrait = movie.Add(0, 0, 4 * second, MF_PICTURE);
    portrait->ple_PI = portraitSource.vip;
    portrait->ple_FrameSize[0] = 300;
    portrait->ple_FrameSize[1] = 600;
    movie.Add(0, 4 * second, 10 * second);
    Window(0, 8);
    FillMenuPlaceholders(menu->vip, {movie.vip});
    std::vector<std::vector<int32_t>> pieces; // place, source start, length in seconds, video
    for (const PlayListEntry* o : ObjectsOf(menu->Track(0)))
        pieces.push_back({o->ple_StartZeit / second, o->ple_StartSample / second,
                          (o->ple_EndZeit - o->ple_StartZeit) / second, (ObjectMediaFlags(o) & MF_VIDEO) ? 1 : 0});
    EXPECT_EQ(pieces, (std::vector<std::vector<int32_t>>{{0, 0, 6, 1}, {6, 4, 2, 1}}));
    menu.reset();
}

TEST_F(DiscMenuLoopsTest, TheExcerptTakesTheWindowsPlaceAndSize)
{
    ProjektInfo* movie = Movie(10);
    PlayListEntry* window = Window(0, 2);
    SFXSetValue(window, RFX_WIDTH, -16384, true);
    SFXSetValue(window, RFX_X_POSITION, 9000, true);
    FillMenuPlaceholders(menu->vip, {movie});
    PlayListEntry* o = FirstEntry<PlayListEntry>(&menu->Track(0)->si_PlayListEntryList);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->ple_PlaceHolder, nullptr);
    EXPECT_TRUE(SFXIsActive(o, RFX_WIDTH));
    EXPECT_EQ(SFXGetValue(o, RFX_WIDTH), -16384);
    EXPECT_EQ(SFXGetValue(o, RFX_X_POSITION), 9000);
    EXPECT_TRUE(GetTrackMarks(menu->Track(0)) & kMenuVisualTracks);
}

// The excerpt keeps the movie's look but not its placement (curves too) or
// mirroring; what the user switched off stays off, the crop stays.
TEST_F(DiscMenuLoopsTest, TheExcerptKeepsItsColoursButNotItsMirror)
{
    ProjektInfo* movie = Movie(10);
    PlayListEntry* source = FirstEntry<PlayListEntry>(&movies.back()->Track(0)->si_PlayListEntryList);
    SFXSetValue(source, RFX_BRIGHTNESS, 5000, true);
    SFXSetValue(source, RFX_CONTRAST, 3000, false); // a value, switched off
    SFXSetValue(source, FX_MIRROR_VERT, 1, true);
    SFXSetValue(source, RFX_Y_POSITION, 7000, false);
    SFXSetValue(source, RFX_X_POSITION, 6000, true);
    RubberSetActive(source, RFX_X_POSITION);
    SFXSetValue(source, FX_CROP, 1200, true);
    Window(0, 2);
    FillMenuPlaceholders(menu->vip, {movie});
    PlayListEntry* o = FirstEntry<PlayListEntry>(&menu->Track(0)->si_PlayListEntryList);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(SFXIsActive(o, RFX_BRIGHTNESS));
    EXPECT_FALSE(SFXIsActive(o, RFX_CONTRAST));
    EXPECT_TRUE(SFXIsActive(o, FX_CROP));
    EXPECT_FALSE(SFXIsActive(o, FX_MIRROR_VERT));
    EXPECT_FALSE(SFXIsActive(o, RFX_Y_POSITION));
    EXPECT_FALSE(SFXIsActive(o, RFX_X_POSITION));
    EXPECT_FALSE(RubberIsActive(o, RFX_X_POSITION, 0));
}

// The track whose video a menu shows: the video track, unless the
// pictures on another track run clearly longer or the first track holds
// more than a third of what counts.
TEST_F(DiscMenuLoopsTest, TheMainVideoTrackIsTheOneWithTheMostVideo)
{
    ArrangementBuilder movie(3);
    movie.Add(0, 0, 2 * second, MF_TITLE);
    movie.Add(1, 0, 4 * second);
    movie.Add(1, 4 * second, 6 * second);
    movie.Add(2, 0, 3 * second);
    EXPECT_EQ(FindMainVideoTrack(movie.vip), movie.Track(1));
    EXPECT_EQ(FindMainVideoTrack(nullptr), nullptr);
}

TEST_F(DiscMenuLoopsTest, WithoutMoviesTheWindowsStay)
{
    Window(0, 2);
    FillMenuPlaceholders(menu->vip, {});
    EXPECT_EQ(ExcerptStarts(1), std::vector<int32_t>{-1});
}

} // namespace
