// The mixer's shared state: layout defaults, the control tables, the
// window-entry registry, the skin folder and the project lookups.
#include "ModelFixture.h"

#include "mixer/MixerControlTables.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerSkinFolder.h"
#include "mixer/MixerStartup.h"
#include "mixer/MixerState.h"
#include "mixer/MixerWindowEntry.h"

#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/gdi/Gdi.h"
#include "platform/win32/MessageBoxCodes.h"
#include "tests/support/KeptServiceTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

// Checks the mixer's shared state through its getters and lookup functions, without opening the
// mixer window. MixerInit runs before each test and MixerExit after it, so a test finds the
// defaults, pens and console entry already in place. Tests that need a project get it from Make,
// which records it for deletion in TearDown. Two tests put their own callback into the view
// services and do not restore the previous one themselves.
struct MixerConsoleState : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        MixerInit();
    }
    void TearDown() override
    {
        // The mixer shuts down while the projects still exist, so a project that is still set in
        // it is not yet a dangling pointer.
        MixerExit();
        for (ProjektInfo* project : projects)
            DeleteProjekt(project);
        ModelFixture::TearDown();
    }
    // Builds an arrangement or a wave project that differs only in kind, track count and name. The
    // fixture owns the result, so a test must not delete it.
    ProjektInfo* Make(int32_t kind, int32_t tracks)
    {
        NewProjektParams params;
        // Fields that are not assigned below keep what Init gives them.
        params.Init();
        params.npp_Kind = kind;
        params.npp_TrackCount = tracks;
        params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
        params.nsp_Bits = 16;
        params.nsp_Length = 1000;
        params.npp_Name = kind == PROJEKT_KIND_VIP ? "mix.vip" : "mix.wav";
        params.npp_Folder = "";
        // Recorded before it is returned, so TearDown deletes it even when the test stops at a
        // failed ASSERT.
        projects.push_back(CreateProjekt(&params, 0));
        return projects.back();
    }
    KeptServiceTables kept;
    std::vector<ProjektInfo*> projects;
};

namespace {

// Counts the entries between the header at index 0 and the first id of 0. With ids at 1 to 36 and
// a 0 at 37 it returns 36, and a header followed directly by 0 gives 0. A table without the
// closing 0 would be read past its end.
int CountEntries(const MixerControlTable* table)
{
    int count = 0;
    while (table[count + 1].id != 0)
        ++count;
    return count;
}

} // namespace

TEST_F(MixerConsoleState, WithoutASkinFileTheLayoutKeepsItsDefaults)
{
    const MixerLayout& layout = GetMixerLayout();
    // The default width equals four strips and the right part: 4 * 132 + 107 = 635.
    EXPECT_EQ(layout.mixerWidth, 635);
    EXPECT_EQ(layout.mixerHeight, 435);
    EXPECT_EQ(layout.trackWidth, 132);
    EXPECT_EQ(layout.trackHeight, 419);
    EXPECT_EQ(layout.rightPartWidth, 107);
    EXPECT_EQ(layout.rowHeights[2], 286);
    EXPECT_EQ(layout.visibleAuxes, 2);
    EXPECT_EQ(layout.visibleMasterPluginSlots, 8);
    EXPECT_DOUBLE_EQ(layout.faderFloorDb, -70.0);
    ASSERT_EQ(layout.rowOrderCount, 13);
    EXPECT_EQ(layout.rowOrder[0], 14);
    EXPECT_EQ(layout.rowOrder[12], 3);

    // A copy, so the changes below do not reach the shared layout.
    MixerLayout single = layout;
    single.headWidth = 20;
    single.tailWidth = 30;
    single.optionsB |= kLayoutTracksSingle;
    UpdateMixerWidths(single);
    // With single tracks the width is the head, eight strips, the right part and the tail: 20 +
    // 1056 + 107 + 30 = 1213. The track area starts after the head, and the right part takes in
    // the tail: 107 + 30 = 137.
    EXPECT_EQ(single.mixerWidth, 20 + 8 * 132 + 107 + 30);
    EXPECT_EQ(single.trackAreaLeft, 20);
    EXPECT_EQ(single.rightPartWidth, 137);
}

TEST_F(MixerConsoleState, OnlyMinus90SelectsTheDeeperFaderFloor)
{
    // The key is matched exactly, not rounded or clamped: -91 gives -70 just as 0 does. Only the
    // first element names std::pair, and the others take their type from it.
    for (auto [key, floor] : {std::pair{-90, -90.0}, {-80, -70.0}, {-70, -70.0}, {0, -70.0}, {-91, -70.0}})
        EXPECT_DOUBLE_EQ(FaderFloorFromKey(key), floor) << key;
}

TEST_F(MixerConsoleState, TheStateStartsWithItsDefaultsAndPens)
{
    const MixerState& state = GetMixerState();
    EXPECT_DOUBLE_EQ(state.drawScaleX, 1.0);
    EXPECT_DOUBLE_EQ(state.fontScale, -1.0);
    EXPECT_EQ(state.fontHeights[0], -10);
    EXPECT_EQ(state.fontHeights[3], 13);
    EXPECT_EQ(state.fontHeights[13], 18);
    EXPECT_EQ(state.fontHeights[4], 0);
    EXPECT_EQ(state.colours.volumeBackground2, 0xAAAAAAu);
    // COLORREF keeps red in the low byte, so this is a strong red and not a blue.
    EXPECT_EQ(state.colours.activeSnapshotText, 0x0000F0u);
    EXPECT_EQ(state.scratchWidth, 150);
    // Slots 2, 4 and 6 stay without a pen, so code that takes a pen by slot number has to expect
    // null there.
    for (int slot = 0; slot < kMixerPenCount; ++slot)
        EXPECT_EQ(state.pens[slot] != nullptr, slot != 2 && slot != 4 && slot != 6) << slot;
    LOGPEN pen{};
    GetObject(state.pens[kPenCurrent], sizeof pen, &pen);
    EXPECT_EQ(pen.lopnColor, 0x505050u);
    GetObject(state.pens[kKnobMarkPen], sizeof pen, &pen);
    EXPECT_EQ(pen.lopnColor, 0xFAFAFAu);
    // The width of a LOGPEN is a POINT of which GDI uses only x.
    EXPECT_EQ(pen.lopnWidth.x, 2);
}

TEST_F(MixerConsoleState, TheControlTablesHoldEveryControlOnceBetweenHeaderAndEnd)
{
    struct Case {
        const MixerControlTable* table;
        int entries;
    };
    for (Case c : {Case{TrackControlTable, 36}, Case{MasterControlTable, 73}}) {
        EXPECT_EQ(c.table[0].id, -1);
        // Asserted, because the loop below indexes the table up to this count.
        ASSERT_EQ(CountEntries(c.table), c.entries);
        // Created anew for each table, so ids and section names have to be unique within a table
        // but may occur in both.
        std::set<int32_t> ids;
        std::set<std::string> sections;
        for (int i = 1; i <= c.entries; ++i) {
            ids.insert(c.table[i].id);
            sections.insert(c.table[i].section);
            EXPECT_GE(c.table[i].count, 1);
            EXPECT_EQ(c.table[i].unitStringId, 0);
        }
        // A set drops duplicates, so a size equal to the entry count proves that no id occurs
        // twice.
        EXPECT_EQ(static_cast<int>(ids.size()), c.entries);
        EXPECT_EQ(static_cast<int>(sections.size()), c.entries);
    }
    EXPECT_EQ(MasterControlTable[1].id, 210);
    EXPECT_EQ(MasterControlTable[1].count, 2);
    // The header takes index 0, so the index of the last entry equals the count: 73 here and 36
    // for the tracks.
    EXPECT_STREQ(MasterControlTable[73].section, "GROUP_TAIL");
    EXPECT_STREQ(TrackControlTable[36].section, "PHASE_BUTTON");
}

TEST_F(MixerConsoleState, AStripRowIsFoundByItsExactName)
{
    const MixerStripRow* eq = FindMixerStripRow("eq");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->id, 6);
    EXPECT_EQ(eq->hideBit, 0x2000u);
    EXPECT_EQ(eq->toggleControl, 429);
    // The comparison is case-sensitive and an unknown name gives null.
    EXPECT_EQ(FindMixerStripRow("EQ"), nullptr);
    // A row may lack a height key, so readers of heightKey have to allow for null.
    EXPECT_EQ(FindMixerStripRow("pan")->heightKey, nullptr);
}

TEST_F(MixerConsoleState, RegisteringAnEntryReplacesTheOtherEntriesOfItsKey)
{
    MixerWindowEntry& console = GetMixerConsoleEntry();
    // The console's entry is already registered once MixerInit has run.
    EXPECT_EQ(FindMixerWindowEntryByKey(kMixerConsoleKey), &console);
    EXPECT_EQ(console.firstRepeatDelay, 400u);
    EXPECT_EQ(console.repeatInterval, 100u);
    EXPECT_EQ(console.masterTable, MasterControlTable);

    MixerWindowEntry other;
    InitMixerWindowEntry(&other, 7);
    // Only a value to search by; no window is created for it.
    other.window = reinterpret_cast<HWND>(0x1234);
    RegisterMixerWindowEntry(&other);
    EXPECT_EQ(FindMixerWindowEntry(other.window), &other);
    EXPECT_EQ(FindMixerWindowEntry(nullptr), nullptr);

    MixerWindowEntry replacement;
    InitMixerWindowEntry(&replacement, kMixerConsoleKey);
    // Takes the console's place because it has the same key. The entry with key 7 stays.
    RegisterMixerWindowEntry(&replacement);
    EXPECT_EQ(FindMixerWindowEntryByKey(kMixerConsoleKey), &replacement);
    EXPECT_EQ(FindMixerWindowEntryByKey(7), &other);
    UnregisterMixerWindowEntry(&replacement);
    // Removing an entry that is no longer registered changes nothing. The console entry it had
    // replaced does not come back either, so its key now finds null.
    UnregisterMixerWindowEntry(&replacement);
    EXPECT_EQ(FindMixerWindowEntryByKey(kMixerConsoleKey), nullptr);
    EXPECT_EQ(FindMixerWindowEntryByKey(7), &other);
}

TEST_F(MixerConsoleState, OnlyAFolderNameBelowTheBitmapsWithAMixerIniIsASkin)
{
    const std::filesystem::path bitmaps = GetMixerBitmapFolder();
    ASSERT_TRUE(std::filesystem::is_directory(bitmaps)) << bitmaps;
    // The folders are made in the real bitmap folder, so the process id keeps test runs at the
    // same time apart.
    const std::string name = "mixer-test-skin-" + std::to_string(::getpid());
    std::filesystem::create_directory(bitmaps / name);
    std::filesystem::create_directory(bitmaps / (name + "-empty"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookup. The name in capitals is accepted too.
    std::ofstream(bitmaps / name / "MIXER.INI") << "[dialog]\n";

    EXPECT_EQ(MixerSkinExists(name.c_str()), 1);
    EXPECT_EQ(GetMixerSkinFolder(name.c_str()), (bitmaps / name).string() + "/");
    // Refused are a folder without the ini file, paths that climb with "..", the empty name and a
    // name with a trailing slash.
    for (const std::string& refused : {name + "-empty", std::string("../") + bitmaps.parent_path().filename().string(),
                                       std::string(".."), std::string(""), name + "/"})
        EXPECT_EQ(MixerSkinExists(refused.c_str()), 0) << refused;
    // A refused name falls back to the bitmap folder itself, unlike the empty name below.
    EXPECT_EQ(GetMixerSkinFolder(".."), GetMixerBitmapFolder());
    // No skin chosen, and the bitmap folder has no mixer.ini: the program's own.
    EXPECT_EQ(GetMixerSkinFolder(""), (bitmaps / "mixer").string() + "/");
    // The checks after the folders are made are EXPECTs, which do not leave the test, so a failed
    // one still reaches this cleanup.
    std::filesystem::remove_all(bitmaps / name);
    std::filesystem::remove_all(bitmaps / (name + "-empty"));
}

TEST_F(MixerConsoleState, OnlyNullOrAnArrangementIsShown)
{
    ProjektInfo* arrangement = Make(PROJEKT_KIND_VIP, 2);
    ProjektInfo* wave = Make(PROJEKT_KIND_WAVE, 1);
    SetMixerProject(arrangement);
    EXPECT_EQ(GetMixerProject(), arrangement);
    SetMixerProject(wave);
    // A wave project is ignored and does not clear the mixer: the arrangement set before it stays.
    EXPECT_EQ(GetMixerProject(), arrangement);
    SetMixerProject(nullptr);
    EXPECT_EQ(GetMixerProject(), nullptr);
    // Setting a project does not open the mixer.
    EXPECT_FALSE(IsMixerOpen());
}

TEST_F(MixerConsoleState, ArrangementTracksAreFoundByIndexOrAsTheCurrentOne)
{
    ProjektInfo* arrangement = Make(PROJEKT_KIND_VIP, 3);
    ProjektInfo* wave = Make(PROJEKT_KIND_WAVE, 1);
    // Static, because a lambda used as a plain function pointer cannot capture a local. It is
    // assigned separately, since a static's initialiser runs only once even when the test is
    // repeated in one process.
    static SampleInfo* current = nullptr;
    current = GetProjektTrackAt(arrangement, 2);
    GetViewServices().GetCurrentTrack = [](ProjektInfo*) { return current; };

    EXPECT_EQ(GetArrangementTrack(arrangement, 0), FirstEntry<SampleInfo>(&arrangement->pi_SampleInfoList));
    EXPECT_EQ(GetArrangementTrack(arrangement, 2), current);
    // Three tracks have the indices 0 to 2, so 3 and -1 both give null.
    EXPECT_EQ(GetArrangementTrack(arrangement, 3), nullptr);
    EXPECT_EQ(GetArrangementTrack(arrangement, -1), nullptr);
    EXPECT_EQ(GetArrangementTrack(arrangement, kNoTrackIndex), nullptr);
    // This index is answered by the GetCurrentTrack callback, not by a position in the list.
    EXPECT_EQ(GetArrangementTrack(arrangement, kCurrentTrackIndex), current);
    // The wave project was made with a track, but only arrangements are searched.
    EXPECT_EQ(GetArrangementTrack(wave, 0), nullptr);
    EXPECT_EQ(GetArrangementTrack(nullptr, 0), nullptr);
}

TEST_F(MixerConsoleState, TheFirstChangeAfterAResetRefreshesTheProjectInformation)
{
    ProjektInfo* arrangement = Make(PROJEKT_KIND_VIP, 1);
    static int refreshes = 0;
    // The static keeps its value when the test is repeated in one process.
    refreshes = 0;
    GetViewServices().RefreshProjectInfoTexts = [](ProjektInfo*) { ++refreshes; };
    SetProjektChangeCount(arrangement, 0);
    MarkProjectChanged(arrangement);
    // The count goes from 0 to 1 to 2, but only the step away from 0 refreshes the texts. Setting
    // it back to 0 arms the refresh again.
    MarkProjectChanged(arrangement);
    EXPECT_EQ(arrangement->pi_ChangeCount, 2);
    EXPECT_EQ(refreshes, 1);
    SetProjektChangeCount(arrangement, 0);
    MarkProjectChanged(arrangement);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(MixerConsoleState, ANewProjectMixesAllTracksAndLendsItsEffectArray)
{
    ProjektInfo* arrangement = Make(PROJEKT_KIND_VIP, 1);
    EXPECT_TRUE(IsProjectMixingAllTracks(arrangement));
    arrangement->pi_MixAllTracks = 0;
    EXPECT_FALSE(IsProjectMixingAllTracks(arrangement));

    int32_t* count = nullptr;
    // The result and the count point at the project's own fields, so writing through them changes
    // the project.
    EXPECT_EQ(GetProjectMixerEffectArray(arrangement, &count, false), &arrangement->pi_AudioFX);
    EXPECT_EQ(count, &arrangement->pi_AudioFXCount);
    EXPECT_EQ(GetProjectMixerEffectArray(arrangement, &count, true), nullptr);
    // When no array is lent, the count pointer is overwritten with null and does not keep its
    // earlier value.
    EXPECT_EQ(count, nullptr);
}

TEST_F(MixerConsoleState, TheWarningBoxShowsTheFormattedTextCutTo127Characters)
{
    EXPECT_EQ(MixerMessageBox("Bitmap %s missing (%d)", "knob_pan.bmp", 3), 0);
    // The 300 characters are cut without an error, and the call returns 0 as it does for a short
    // text.
    EXPECT_EQ(MixerMessageBox("%s", std::string(300, 'x').c_str()), 0);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    // Asserted, because both boxes are indexed below.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Bitmap knob_pan.bmp missing (3)");
    EXPECT_EQ(boxes[0].type & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(boxes[1].text, std::string(127, 'x'));
}
