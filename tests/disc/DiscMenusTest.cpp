// The module's menus as projects: new menus, their records (refused when
// short), the common settings, the marked tracks emptied and copied, and
// the working menu handed over to another movie, reported once.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include "disc/DiscMenus.h"

#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Drives the menu calls on bare projects and checks their return codes together with what they
// leave behind in lengths, change marks, track marks and flags. Refused calls are followed by a
// look at the project, since a refusal must not change it half way. The working menu is state
// shared by all projects: one test passes it between menus, another replaces it by a movie and
// collects the report. The stored reference to a replaced menu outlives a single test, so TearDown
// clears it before the model goes, in case a test stopped before the report was collected.
class DiscMenusTest : public ModelFixture {
protected:
    void TearDown() override
    {
        ReplacedMenuReference() = nullptr;
        ModelFixture::TearDown();
    }
    static SampleInfo* Track(ProjektInfo* p, int32_t index) { return GetProjektTrackAt(p, index); }
    static int32_t Objects(SampleInfo* track)
    {
        int32_t n = 0;
        for ([[maybe_unused]] PlayListEntry* o : ObjectsOf(track))
            ++n;
        return n;
    }
};

TEST_F(DiscMenusTest, ShortRecordsAreRefusedAndChangeNothing)
{
    auto* menu = static_cast<ProjektInfo*>(CBNewMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->pi_StateFlags & PI_STATE_DISC_MENU);
    // Kept for comparison: the record below asks for another length, so an unchanged size shows
    // that nothing was taken from it.
    const int32_t size = menu->pi_Size;
    TMenuCommon common{};
    common.cbSize = sizeof common - 1;
    common.length.unit = 1;
    common.length.value = 3000;
    TDiscMenuInfo info{};
    info.cbSize = sizeof info - 1;
    TMenuEditInfo edit{};
    edit.cbSize = sizeof edit - 1;
    EXPECT_EQ(CBSetMenuCommon(menu, &common), 1);
    EXPECT_EQ(menu->pi_Size, size);
    EXPECT_EQ(CBGetMenuInfo(menu, &info), 1);
    EXPECT_EQ(CBGetMenuEditInfo(menu, &edit), 1);
    // Null projects and arguments.
    EXPECT_EQ(CBGetMenuInfo(nullptr, &info), 1);
    EXPECT_EQ(CBCloseMenu(nullptr), 1);
    EXPECT_EQ(CBClearMenuVisuals(nullptr), 1);
    EXPECT_EQ(CBUnusedMenuWord(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(CBCloseMenu(menu), 0);
    EXPECT_FALSE(IsVIPInList(menu)) << "closed";
    EXPECT_EQ(CBCloseMenu(menu), 1) << "no longer listed";
}

TEST_F(DiscMenusTest, CommonSettingsSetLengthAndLoop)
{
    auto* menu = static_cast<ProjektInfo*>(CBNewMenu());
    ASSERT_NE(menu, nullptr);
    const int32_t rate = menu->pi_Periods;
    struct Case {
        int64_t lengthTicks; // 1/48,000 s
        int32_t samples;     // the length afterwards
        int changed;         // the data-changed mark afterwards
    };
    // The cases build on one another. 144000 ticks are 3 seconds, zero gives the default of 8
    // seconds, and a negative length leaves the 8 seconds from the case before. That last call
    // also repeats the same aspect and loop start, so it changes nothing and sets no mark.
    const Case cases[] = {{144000, 3 * rate, 1}, {0, 8 * rate, 1}, {-1, 8 * rate, 0}};
    for (const Case& c : cases) {
        // Reset for each case, so the mark read afterwards comes from this call alone.
        menu->pi_DataChanged = 0;
        TMenuCommon common{};
        common.cbSize = sizeof common;
        common.aspect = 16.0f / 9.0f;
        common.length = {0, 0, c.lengthTicks};
        common.loopStart = {0, 0, 72000};
        ASSERT_EQ(CBSetMenuCommon(menu, &common), 0);
        EXPECT_EQ(menu->pi_Size, c.samples) << c.lengthTicks;
        EXPECT_EQ(menu->pi_DataChanged, c.changed) << c.lengthTicks;
    }
    // Sample counts past the positions or the project's memory are refused
    // and leave the menu as it was.
    for (const int64_t samples : {int64_t(0x80000000), int64_t(0x7fffffff)}) {
        TMenuCommon common{};
        common.cbSize = sizeof common;
        // Differs from the 16:9 set before on purpose: the aspect read back further down is still
        // 16:9, which shows that a refused call does not keep part of its record.
        common.aspect = 4.0f / 3.0f;
        common.length = {1, 0, samples};
        common.loopStart = {0, 0, -1};
        menu->pi_DataChanged = 0;
        EXPECT_EQ(CBSetMenuCommon(menu, &common), 1) << samples;
        EXPECT_EQ(menu->pi_Size, 8 * rate) << samples;
        EXPECT_EQ(menu->pi_DataChanged, 0) << samples;
    }
    TDiscMenuInfo info{};
    info.cbSize = sizeof info;
    char path[16] = {};
    info.saveFileName = path;
    info.fileNameLen = sizeof path;
    ASSERT_EQ(CBGetMenuInfo(menu, &info), 0);
    EXPECT_EQ(info.loopStart.value, 72000) << "1.5 s in 48 kHz ticks";
    EXPECT_NEAR(info.aspect, 16.0f / 9.0f, 1e-6);
    EXPECT_EQ(path[0], '\0') << "an unnamed menu has no path";
    // A named menu's path needs room for its zero.
    std::strcpy(menu->pi_DirName, "/m");
    std::strcpy(menu->pi_FileName, "Menu.MVM");
    menu->pi_UserNamed = 1;
    // "/m/Menu.MVM" has 11 characters, counting the separator put between folder and name, so 11
    // bytes lack room for the closing zero and 12 are just enough. The refused call leaves the
    // buffer empty instead of cutting the path short.
    info.fileNameLen = 11;
    EXPECT_EQ(CBGetMenuInfo(menu, &info), 1);
    EXPECT_EQ(path[0], '\0');
    info.fileNameLen = 12;
    ASSERT_EQ(CBGetMenuInfo(menu, &info), 0);
    EXPECT_STREQ(path, "/m/Menu.MVM");
    std::strcpy(menu->pi_DirName, "/m/");
    ASSERT_EQ(CBGetMenuInfo(menu, &info), 0);
    EXPECT_STREQ(path, "/m/Menu.MVM") << "one separator";
    // Three successful calls above each set a loop start, so a call that added a marker every time
    // would leave three here.
    int loops = 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&menu->pi_CursorList); m; m = NextEntry(m))
        loops += std::strcmp(m->mle_Name, kMenuLoopMarker) == 0;
    EXPECT_EQ(loops, 1) << "the loop marker moves rather than doubles";
    EXPECT_EQ(CBCloseMenu(menu), 0);
}

TEST_F(DiscMenusTest, MarkedTracksAreEmptiedAndCopiedWhereRoomIs)
{
    ArrangementBuilder source(4), target(4);
    source.Add(0, 0, 1000);
    source.Add(3, 0, 1000);
    SetTrackMarks(source.Track(3), kMenuPictureTracks);
    // Two flags that are treated differently later: copying takes both along, while clearing the
    // track removes the lock and keeps the mute.
    source.Track(3)->si_Flags |= SI_LOCKED | SI_MUTED;
    SetTrackMarks(source.Track(0), kMenuVisualTracks);
    // The target's last track holds an object: no room after it.
    target.Add(3, 0, 1000);
    EXPECT_EQ(CBCopyMenuOverlays(source.vip, target.vip), 1);
    EXPECT_EQ(Objects(target.Track(3)), 1);
    RemovePlayListEntry(target.Track(3), FirstEntry<PlayListEntry>(&target.Track(3)->si_PlayListEntryList));
    // With an object on track 1 and tracks 2 and 3 free, the overlay still lands on track 3, not
    // on the first free one.
    target.Add(1, 0, 1000);
    ASSERT_EQ(CBCopyMenuOverlays(source.vip, target.vip), 0);
    EXPECT_EQ(Objects(target.Track(3)), 1);
    EXPECT_EQ(GetTrackMarks(target.Track(3)), kMenuPictureTracks);
    EXPECT_EQ(target.Track(3)->si_Flags, source.Track(3)->si_Flags) << "the overlay's attributes go along";
    EXPECT_EQ(GetLastUsedTrackIndex(target.vip), 3);

    // The mask names two kinds of marks, of which only the picture mark occurs in the source.
    // Track 0 carries the visual mark, which is not in the mask, so its object stays.
    EXPECT_EQ(ClearMarkedTracks(source.vip, kMenuPictureTracks | kMenuBackgroundTracks), 1);
    EXPECT_EQ(Objects(source.Track(3)), 0);
    EXPECT_EQ(Objects(source.Track(0)), 1) << "visuals keep their track";
    EXPECT_EQ(GetTrackMarks(source.Track(3)), 0u);
    EXPECT_EQ(source.Track(3)->si_Flags & (SI_LOCKED | SI_MUTED), SI_MUTED) << "unlocked, still muted";
    EXPECT_EQ(GetLastUsedTrackIndex(source.vip), 0);
}

// One menu at a time is the one the user edits; a movie is never one.
TEST_F(DiscMenusTest, OneMenuAtATimeIsTheWorkingMenu)
{
    auto* first = static_cast<ProjektInfo*>(CBNewMenu());
    auto* second = static_cast<ProjektInfo*>(CBNewMenu());
    ArrangementBuilder movie(1);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(MakeWorkingMenu(movie.vip));
    EXPECT_FALSE(MakeWorkingMenu(nullptr));
    ASSERT_TRUE(MakeWorkingMenu(first));
    EXPECT_EQ(FindWorkingMenu(), first);
    // Choosing the second menu takes the role from the first without a separate call to give it
    // up.
    ASSERT_TRUE(MakeWorkingMenu(second));
    EXPECT_FALSE(IsWorkingMenu(first));
    EXPECT_TRUE(first->pi_StateFlags & PI_STATE_DISC_MENU) << "still the disc maker's";
    EXPECT_EQ(FindWorkingMenu(), second);
    EXPECT_EQ(CBCloseMenu(first), 0);
    EXPECT_EQ(CBCloseMenu(second), 0);
    EXPECT_EQ(FindWorkingMenu(), nullptr);
}

TEST_F(DiscMenusTest, TheReplacingMovieIsReportedOnce)
{
    ArrangementBuilder working(4), movie(4);
    // The flags are set by hand, so that the builder's project is found as the working menu the
    // replacement has to take over from.
    working.vip->pi_StateFlags |= PI_STATE_DISC_MENU | PI_STATE_KEEP_OPEN;
    working.Add(3, 0, 1000);
    SetTrackMarks(working.Track(3), kMenuPictureTracks);
    ProjektInfo* replacing = movie.vip;
    ASSERT_EQ(ReplaceDiscWorkingMovie(replacing), 1);
    working.vip = nullptr; // closed by the replacement
    EXPECT_EQ(Objects(movie.Track(3)), 1) << "the menu picture moved along";
    EXPECT_EQ(FindWorkingMenu(), replacing);

    TMenuEditInfo info{};
    info.cbSize = sizeof info;
    // The address of a plain int is in no project list, so it stands for a menu that has been
    // closed and that the caller still asks about.
    int unlisted = 0;
    ASSERT_EQ(CBGetMenuEditInfo(&unlisted, &info), 0);
    EXPECT_EQ(info.project, replacing);
    EXPECT_EQ(info.modified, 1);
    // The record still holds the movie from the first call, so the null read next was written by
    // this call and is not left over.
    ASSERT_EQ(CBGetMenuEditInfo(&unlisted, &info), 0);
    EXPECT_EQ(info.project, nullptr) << "reported once";
}

} // namespace
