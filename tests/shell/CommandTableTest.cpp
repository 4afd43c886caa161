// The command table of project windows: each command id reaches its
// handler, and each update rule gives the state the menus show.
#include "DialogSteps.h"
#include "tests/support/DocumentFixture.h"
#include "WindowPicture.h"
#include "ResourceIds.h"

#include "shell/ArrangementCommands.h"
#include "shell/CommandStateRules.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/SaveSampleBase.h"
#include "core/SpecialFolders.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "core/StringTable.h"
#include "core/UiSink.h"

#include "editing/InsertModes.h"
#include "export/PlayoutEngine.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Ranges.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/Menu.h"
#include "audio/ShellServices.h"
#include "transport/controls/OwnerDrawnMenu.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/Time.h"
#include "platform/user/Window.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/MixerServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "audio/TempoServices.h"
#include "audio/ImportServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/EffectPageServices.h"
#include "listeners/TvRecorderServices.h"
#include "audio/CaptureServices.h"
#include "video/SettingsDialogServices.h"
#include "video/VideoEngine.h"
#include "shell/OnlineServices.h"
#include "shell/RestorationServices.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The state an update rule gave: unset when it left it alone.
class RecordedState : public CCmdUI {
public:
    explicit RecordedState(UINT id) { m_nID = id; }
    // The override does not call the base class, so it sets m_bEnableChanged itself, as MFC's own
    // Enable does. Code that looks at this member can then see that a rule has decided.
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check != 0; }
    // An empty optional means that no rule called Enable, which is different from a rule that
    // disabled the entry. The tests rely on this third state when a closed gate has to leave the
    // entry alone.
    std::optional<bool> enabled;
    std::optional<bool> checked;
};

// Replaces the reader of the stored settings. FactorsFlags answers with the given bits and every
// other word answers 0, so that the rules do not depend on the machine that runs the tests.
struct Settings {
    // Static, because the replacement is a lambda without captures and still has to see the value
    // of the latest Install.
    static inline uint32_t factorsFlags = 0;
    static void Install(uint32_t flags)
    {
        factorsFlags = flags;
        GetSettingsServices().GetWord = [](SettingWord word) {
            return word == SettingWord::FactorsFlags ? factorsFlags : 0u;
        };
    }
};

// The bit of FactorsFlags that opens the gate in front of the range and marker commands. Without
// it their rules give no state at all or a disabled one, as the table of update rules shows.
constexpr uint32_t kGateOpen = 0x80;

// Gives each test one new movie and its document. Commands and state questions go through the
// document's OnCmdMsg, the same way a menu would send them, so the command table is tested along
// with the handlers.
class CommandTableTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        // An ASSERT in SetUp also keeps the test body from running, so the tests can use movie and
        // document without a check of their own.
        ASSERT_NE(movie, nullptr);
        document = Documents()[0];
    }
    // True means that a row of the table took the command, not that it changed something. A
    // command that is accepted and does nothing gives true as well.
    bool Run(UINT id) { return document->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; }
    // Asks the rule of one command and returns what it answered. The state is new for every call,
    // so two questions in a row do not affect each other.
    RecordedState Update(UINT id)
    {
        RecordedState state(id);
        document->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state;
    }

    ProjektInfo* movie = nullptr;
    CTev4Doc* document = nullptr;
};

TEST_F(CommandTableTest, CommandsReachTheirHandlers)
{
    // before puts the movie into a known state and done looks for the effect, so a row does not
    // rest on what the row above it has left behind.
    struct Case {
        UINT id;
        std::function<void(ProjektInfo*)> before;
        std::function<bool(ProjektInfo*)> done;
    };
    const Case cases[] = {
        {34971, [](ProjektInfo* p) { p->pi_Flags &= ~0x400u; }, [](ProjektInfo* p) { return p->pi_Flags & 0x400; }},
        {33089, [](ProjektInfo* p) { p->pi_ViewFlags = 0; }, [](ProjektInfo* p) { return p->pi_ViewFlags == 0x10; }},
        {33061, [](ProjektInfo* p) { p->pi_RasterOn = 1; }, [](ProjektInfo* p) { return p->pi_RasterOn == 0; }},
        {33106, [](ProjektInfo* p) { p->pi_RasterOn = 0; }, [](ProjektInfo* p) { return p->pi_RasterOn == 1; }},
        {33107, [](ProjektInfo* p) { p->pi_RasterOn = 1; }, [](ProjektInfo* p) { return p->pi_RasterOn == 0; }},
        {33041, [](ProjektInfo* p) { p->pi_TimeUnit = 6; }, [](ProjektInfo* p) { return p->pi_TimeUnit == 1; }},
        {35159, [](ProjektInfo* p) { p->pi_RasterOn = 0; },
         [](ProjektInfo* p) { return p->pi_RasterDivision == 4 && p->pi_TimeUnit == 6 && p->pi_RasterOn == 1; }},
        // "Frame": the note value stays, the grid is one frame.
        {35164,
         [](ProjektInfo* p) {
             // The division is set to 8 so that a command that writes a note value of its own
             // would be noticed. At 25 frames per second the grid has to be a twenty-fifth of
             // pi_Periods.
             p->pi_RasterDivision = 8;
             p->pi_FrameRate = 25.0;
         },
         [](ProjektInfo* p) { return p->pi_RasterDivision == 8 && p->pi_GridLength == p->pi_Periods / 25.0; }},
        // The tempo test is on the old value: 195 goes to 205, 200 stays.
        {33183, [](ProjektInfo* p) { p->pi_BPM = 195.0; }, [](ProjektInfo* p) { return p->pi_BPM == 205.0; }},
        {33183, [](ProjektInfo* p) { p->pi_BPM = 200.0; }, [](ProjektInfo* p) { return p->pi_BPM == 200.0; }},
        {33184, [](ProjektInfo* p) { p->pi_BPM = 70.0; }, [](ProjektInfo* p) { return p->pi_BPM == 60.0; }},
        {33184, [](ProjektInfo* p) { p->pi_BPM = 60.0; }, [](ProjektInfo* p) { return p->pi_BPM == 60.0; }},
        // The finer raster from a quarter is an eighth triplet's neighbour.
        {33185,
         [](ProjektInfo* p) {
             // Raster on, time unit 6 and division 4 are together the state that command 35159
             // ends in. Setting them by hand keeps this row independent of that command.
             p->pi_RasterOn = 1;
             p->pi_TimeUnit = 6;
             p->pi_RasterDivision = 4;
         },
         [](ProjektInfo* p) { return p->pi_RasterDivision == 6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        c.before(movie);
        EXPECT_TRUE(Run(c.id));
        EXPECT_TRUE(c.done(movie));
    }
}

// A raster choice publishes the play position again, and the monitor
// draws the picture there.
TEST_F(CommandTableTest, ARasterChoicePublishesThePlayPositionWithItsPicture)
{
    // Static, because the replaced service has no captures. A static keeps its content when the
    // test is repeated in one process, hence the clear before use.
    static std::vector<std::tuple<ProjektInfo*, int32_t, bool>> broadcasts;
    broadcasts.clear();
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo* p, int32_t position, bool redrawVideo) {
        broadcasts.emplace_back(p, position, redrawVideo);
    };
    // The position has an odd value that no default would produce, so finding it in the broadcast
    // shows that it was read from the view.
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return int32_t{4321}; };
    EXPECT_TRUE(Run(35159));
    EXPECT_EQ(broadcasts, (std::vector<std::tuple<ProjektInfo*, int32_t, bool>>{{movie, 4321, true}}));
    GetTransportServices().BroadcastPlayPosition = nullptr;
    GetViewServices().GetPlayCursorPos = nullptr;
}

TEST_F(CommandTableTest, NewObjectColourIsTheBackgroundAndTheOtherCommandTheForeground)
{
    // The object is built by hand here: a sample, an entry that refers to it, and the insertion
    // into the movie's first track. The colour commands act on it because it is selected.
    NewSampleParams params;
    params.Init();
    params.nsp_MediaFlags = MF_VIDEO | MF_TRACK;
    params.nsp_Length = 1000;
    SampleInfo* sample = CreateSample(nullptr, &params, nullptr, false);
    ASSERT_NE(sample, nullptr);
    SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    PlayListEntry* object = CreatePlayListEntry(__FILE__, __LINE__);
    object->ple_SI = sample;
    // The entry now refers to the sample, and this call accounts for that reference. It is made by
    // hand because the pointer was set directly.
    LockSample(sample);
    object->ple_EndZeit = object->ple_EndSample = 1000;
    object->ple_Flags |= PLE_SELECTED;
    InsertObjectSorted(object, track, true);
    const auto saved = GetRequesterServices().ChooseColor;
    // The replaced colour dialog answers with the current value of this variable, so one
    // replacement serves both commands.
    static COLORREF chosen = 0;
    GetRequesterServices().ChooseColor = [](COLORREF, COLORREF* out) {
        *out = chosen;
        return true;
    };
    chosen = RGB(10, 20, 30);
    EXPECT_TRUE(Run(33051)); // "Nuovo colore oggetto"
    EXPECT_EQ(object->ple_BGColor, RGB(10, 20, 30));
    chosen = RGB(40, 50, 60);
    EXPECT_TRUE(Run(33055));
    EXPECT_EQ(object->ple_FGColor, RGB(40, 50, 60));
    // Checked again after the second command: choosing the foreground must leave the background as
    // the first command set it.
    EXPECT_EQ(object->ple_BGColor, RGB(10, 20, 30));
    GetRequesterServices().ChooseColor = saved;
    // The entry goes before the sample, because it still points to it. In the other order it would
    // refer to deleted material.
    RemovePlayListEntry(track, object);
    DeleteSample(nullptr, sample);
}

TEST_F(CommandTableTest, AcceptedCommandsWithoutActionAndUnknownOnes)
{
    // A copy of the whole record, compared byte by byte after the commands. This notices a change
    // in any field and not just in those a test would think of.
    const ProjektInfo copy = *movie;
    EXPECT_TRUE(Run(32783)) << "accepted, does nothing";
    EXPECT_TRUE(Run(52100)) << "inside an accepted range";
    EXPECT_EQ(std::memcmp(&copy, movie, sizeof copy), 0);
    EXPECT_FALSE(Run(40000)) << "not a command of project windows";
}

// Full-screen playback, and the help wizard's trimming, video control and
// print service topics.
TEST_F(CommandTableTest, CommandsWithoutTheirToolSayTheyAreNotAvailableYet)
{
    for (const UINT command : {33394u, 33402u, 32824u, 34285u}) {
        SCOPED_TRACE(command);
        // A new sink for each command, in force until the end of the loop pass. The count of one
        // box therefore belongs to this command alone.
        HeadlessUiSink sink;
        UiSinkScope scope(sink);
        EXPECT_TRUE(Run(command));
        const auto boxes = sink.Events(UiEventKind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Questa funzione non è ancora disponibile.");
    }
}

TEST_F(CommandTableTest, TheEffectCurvesWithoutASelectedObjectAskForOne)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // The command counts as accepted even though it can do nothing. The missing object is reported
    // by the message and not by the return value.
    EXPECT_TRUE(Run(33438));
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Seleziona un oggetto.");
}

TEST_F(CommandTableTest, ChoosingAnOpenMovieBeyondTheLastActivatesTheLast)
{
    ProjektInfo* second = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(second, nullptr);
    // The second movie became active when it was made. The first one is activated again so that
    // there is a next movie but no previous one.
    main->MDIActivate(FrameOf(movie));
    EXPECT_EQ(Update(35288).enabled, false) << "no movie before the first";
    EXPECT_EQ(Update(35289).enabled, true);
    // The entries for open movies start at 32854. Number 40 lies far beyond the two movies here
    // and is expected to fall back to the last one.
    EXPECT_TRUE(Run(32854 + 40));
    EXPECT_EQ(GetActiveDocumentProjekt(), second);
    // document belongs to the first movie, so the right side is false and the entry must not be
    // ticked for it. An entry that the rule left alone counts as not ticked.
    EXPECT_TRUE(Update(32854 + 40).checked.value_or(false) == (document->GetProject() == second));
}

TEST_F(CommandTableTest, CommandAfterHelpClickOnlyConsumesTheFlag)
{
    constexpr uint32_t kMark = 0x400; // tells the old movie from a new one
    movie->pi_Flags |= kMark;
    // The flag turns the next command into a request for help. The command that follows would
    // otherwise make a new movie in place of this one.
    SetHelpCommandFlag();
    Run(33114);
    // There is one document before and after, whichever way the command goes, so the count alone
    // proves little. The mark in pi_Flags shows whether it is still the same movie.
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_TRUE(Documents()[0]->GetProject()->pi_Flags & kMark) << "the help request was served instead";
    // Asking clears the flag as well, so this line also makes sure that the next step starts
    // without one.
    EXPECT_FALSE(ConsumeHelpCommandFlag()) << "and the flag consumed";
    SetHelpCommandFlag();
    Run(33114);
    // The first of these two calls is used up by the flag and the second one acts. The document
    // then holds another project, so the test reads it through Documents() and no longer through
    // movie.
    Run(33114);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_FALSE(Documents()[0]->GetProject()->pi_Flags & kMark) << "the second choice made a new movie";
}

TEST_F(CommandTableTest, UpdateRulesGiveTheMenuState)
{
    struct Case {
        const char* what;
        UINT id;
        uint32_t settings;
        std::function<void(ProjektInfo*)> before;
        std::optional<bool> enabled;
        std::optional<bool> checked;
    };
    // The helpers set both ends of the range. An empty range has equal ends, 10 and 10, and not a
    // special value.
    const auto range = [](ProjektInfo* p) {
        p->RangeInfo.ri_Left = 10;
        p->RangeInfo.ri_Right = 500;
    };
    const auto noRange = [](ProjektInfo* p) { p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 10; };
    const auto nothing = [](ProjektInfo*) {};
    // An empty optional in a row means that the rule must not call Enable or SetCheck. All rows
    // work on the same movie, one after the other, so a row that sets nothing sees what earlier
    // rows have left.
    const Case cases[] = {
        {"copy range under the gate", 57634, kGateOpen, range, true, std::nullopt},
        {"copy of an empty range", 57634, kGateOpen, noRange, false, std::nullopt},
        {"gate closed: left alone", 57634, 0, range, std::nullopt, std::nullopt},
        {"paste range without the gate", 57637, 0, range, false, std::nullopt},
        {"paste range without clipboard", 57637, kGateOpen, range, false, std::nullopt},
        {"undo with one copy", 33070, 0, nothing, false, std::nullopt},
        {"redo at index 0", 33071, 0, nothing, false, std::nullopt},
        {"raster off ticked", 33061, 0, [](ProjektInfo* p) { p->pi_RasterOn = 0; }, std::nullopt, true},
        {"raster on ticked", 33106, 0, [](ProjektInfo* p) { p->pi_RasterOn = 1; }, std::nullopt, true},
        {"quarter raster ticked", 35159, 0,
         [](ProjektInfo* p) {
             // The next row sets nothing itself and reads the state left here: with a quarter
             // raster the entry for the eighth must not be ticked. The two rows have to stay in
             // this order.
             p->pi_RasterOn = 1;
             p->pi_TimeUnit = 6;
             p->pi_RasterDivision = 4;
         },
         std::nullopt, true},
        {"eighth raster not ticked", 35161, 0, nothing, std::nullopt, false},
        {"frames at 25 ticked", 33044, 0,
         [](ProjektInfo* p) {
             p->pi_TimeUnit = 3;
             p->pi_FrameRate = 25.0;
         },
         std::nullopt, true},
        {"5-frame zoom at 10 fps", 33366, 0, [](ProjektInfo* p) { p->pi_FrameRate = 10.0; }, false, std::nullopt},
        // 33076 has a second rule that leaves the state alone; the first wins.
        {"marker step under the gate", 33076, kGateOpen, nothing, true, std::nullopt},
        {"switch 34971", 34971, 0, [](ProjektInfo* p) { p->pi_Flags |= 0x400; }, true, true},
        {"always disabled", 35317, 0, nothing, false, std::nullopt},
        {"always ticked", 34664, 0, nothing, std::nullopt, true},
        {"movie overview outside the storyboard", 33314, 0, nothing, true, false},
        {"pictures of selected objects without any", 34505, 0, nothing, false, std::nullopt},
        {"volume curve without a selected object", 33439, 0, nothing, false, false},
        {"takes without a selected object", 33163, 0, nothing, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are installed again for every row, so an open gate from one row does not
        // stay open for the next.
        Settings::Install(c.settings);
        c.before(movie);
        const RecordedState state = Update(c.id);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.checked, c.checked);
    }
}

// The command of a Ctrl+key in the frame's accelerators, 0 for none.
UINT FrameControlKeyCommand(char key)
{
    // At most 32 entries are copied, and the loop goes over the number that was really copied. If
    // the frame's table grows past that size, keys at its end would not be found.
    ACCEL entries[32];
    const int count = CopyAcceleratorTable(LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME)), entries, 32);
    // The flags are compared as a whole and not bit by bit. A key that also needs Shift or Alt
    // therefore does not match.
    for (int i = 0; i < count; ++i)
        if (entries[i].key == key && entries[i].fVirt == (FVIRTKEY | FCONTROL))
            return entries[i].cmd;
    return 0;
}

// Whether the frame's edit menu (its second) holds the command.
bool FrameEditMenuHolds(UINT id)
{
    // The menu is loaded from the resources and not taken from a window, so no frame has to be
    // shown. Positions count from 0, which makes index 1 the second menu.
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    HMENU edit = GetSubMenu(menu, 1);
    bool found = false;
    // The loop does not start when there is no second menu. The function then answers false like
    // for a missing command.
    for (int i = 0; edit && i < GetMenuItemCount(edit); ++i)
        found = found || GetMenuItemID(edit, i) == id;
    // Destroying the menu also destroys its submenus, so edit must not be used after this line.
    DestroyMenu(menu);
    return found;
}

TEST_F(CommandTableTest, UndoBecomesAvailableWithAnOlderCopy)
{
    // The frame's keys and edit menu name the document's own commands.
    const UINT undo = FrameControlKeyCommand('Z'), redo = FrameControlKeyCommand('Y');
    // The ids come from the accelerator table and are then looked up in the menu and sent to the
    // document. This ties key, menu entry and command row together: if one of them used another
    // id, a check would fail.
    EXPECT_TRUE(FrameEditMenuHolds(undo));
    EXPECT_TRUE(FrameEditMenuHolds(redo));
    // value_or is given the wrong answer as its default. A rule that leaves the state alone
    // therefore fails the check, just like one that answers wrongly.
    EXPECT_FALSE(Update(undo).enabled.value_or(true));
    // A new movie already has one copy, which is its present state. The second copy is the first
    // that leaves something older to go back to.
    CreateUndoProjekt(movie);
    EXPECT_TRUE(Update(undo).enabled.value_or(false));
    EXPECT_TRUE(Run(undo));
    // One undo moves the index from 0 to 1 and the redo brings it back to 0. No copy is removed by
    // this, which is why redo is possible.
    EXPECT_EQ(movie->pi_UndoIndex, 1);
    EXPECT_TRUE(Update(redo).enabled.value_or(false)) << "redo after an undo";
    EXPECT_TRUE(Run(redo));
    EXPECT_EQ(movie->pi_UndoIndex, 0);
}

TEST_F(CommandTableTest, StoryboardModeDisablesRangeCommands)
{
    Settings::Install(kGateOpen);
    // Draw mode 2 gets the flag 0x100 and every other mode gets none, so the test switches between
    // the two by changing pi_DrawMode.
    GetViewServices().GetDrawModeFlags = [](int32_t mode) { return mode == 2 ? uint64_t{0x100} : 0; };
    movie->RangeInfo.ri_Left = 0;
    movie->RangeInfo.ri_Right = 100;
    movie->pi_DrawMode = 2;
    // The gate is open and the range is not empty, so both other conditions for copying hold. The
    // disabled state can come from the draw mode alone, as the second check with mode 0 confirms.
    EXPECT_EQ(Update(57634).enabled, false);
    movie->pi_DrawMode = 0;
    EXPECT_EQ(Update(57634).enabled, true);
}

TEST_F(CommandTableTest, SwitchesChangeTheSettingsRecord)
{
    // The record is global. The whole of it is copied and put back at the end, so that the
    // switches do not leak into other tests.
    const SaveSampleBaseInfo kept = SaveSampleBase;
    SaveSampleBase.Flags = 0;
    SaveSampleBase.GridFlags = 0;
    Run(34456);
    // Flags was 0 before, so the comparison with the full value also shows that no other bit was
    // touched. The second run has to clear the bit again.
    EXPECT_EQ(SaveSampleBase.Flags, 0x8);
    EXPECT_EQ(Update(34456).checked, true);
    Run(34456);
    EXPECT_EQ(SaveSampleBase.Flags, 0);
    // This entry works the other way round from the one above: a clear bit means on. Running the
    // command sets the bit to 4 and takes the tick away.
    EXPECT_EQ(Update(34544).checked, true) << "ticked while bit 2 is clear";
    Run(34544);
    EXPECT_EQ(SaveSampleBase.GridFlags, 0x4);
    EXPECT_EQ(Update(34544).checked, false);
    SaveSampleBase = kept;
}

// The play position on the monitor: the drawing's copy of the setting
// follows at once, not only the saved one.
TEST_F(CommandTableTest, TheTimeDisplayOnTheMonitorSwitchesTheDrawingToo)
{
    const SaveSampleBaseInfo kept = SaveSampleBase;
    const uint32_t drawing = GetVideoEngineSettings().timeWindowFlags;
    // In 0x12 the lowest bit is clear and others are set. The command may change the lowest bit
    // alone, so the value goes to 0x13 and back to 0x12 in both places.
    SaveSampleBase.TimeWindowFlags = 0x12;
    GetVideoEngineSettings().timeWindowFlags = 0x12;
    EXPECT_EQ(Update(33312).checked, false);
    Run(33312);
    EXPECT_EQ(SaveSampleBase.TimeWindowFlags, 0x13);
    EXPECT_EQ(GetVideoEngineSettings().timeWindowFlags, 0x13u);
    EXPECT_EQ(Update(33312).checked, true);
    Run(33312);
    EXPECT_EQ(GetVideoEngineSettings().timeWindowFlags, 0x12u);
    // The setting and the drawing's copy are separate records, and each one is put back on its
    // own.
    GetVideoEngineSettings().timeWindowFlags = drawing;
    SaveSampleBase = kept;
}

TEST_F(CommandTableTest, AudioOutputSwitchesBackToWaveOut)
{
    const SaveSampleBaseInfo kept = SaveSampleBase;
    // The test starts from the other output: the bit in the settings and the flag of the play unit
    // are both set. The command has to clear the two together, or the setting and the unit would
    // disagree.
    SaveSampleBase.Flags2 |= 0x20;
    PlayUnits[0].pu_DirectSound = true;
    EXPECT_EQ(Update(33266).checked, true);
    Run(33266);
    EXPECT_EQ(SaveSampleBase.Flags2 & 0x20, 0);
    EXPECT_FALSE(PlayUnits[0].pu_DirectSound);
    // Going back to wave output also sets the number of play buffers, and 4 is the expected value.
    EXPECT_EQ(SampleBase->sb_PlayBufferNumber, 4);
    EXPECT_EQ(Update(33266).checked, false);
    EXPECT_EQ(Update(33266).enabled, true) << "nothing plays";
    SaveSampleBase = kept;
}

TEST_F(CommandTableTest, MuteSwitchesEveryOpenMovie)
{
    // A second movie is needed to see that the switch is not tied to the document that received
    // the command.
    ProjektInfo* other = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Update(34963).checked, false);
    Run(34963);
    EXPECT_EQ(Update(34963).checked, true);
    // Update asks the first document, so the question to the second one is put together by hand
    // with a state of its own.
    RecordedState state(34963);
    Documents()[1]->OnCmdMsg(34963, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_EQ(state.checked, true) << "the other movie is muted too";
    // The second run switches the sound on again, and the test leaves no muted movie behind.
    Run(34963);
    EXPECT_EQ(Update(34963).checked, false);
}

TEST_F(CommandTableTest, ViewCommandsReachTheViewsWithTheirArguments)
{
    // One call as the view service received it. The comparison covers the motion and both numbers,
    // so a row that mixes up its arguments fails.
    struct Call {
        ViewMotion motion;
        int32_t a, b;
        bool operator==(const Call&) const = default;
    };
    static std::vector<Call> calls;
    calls.clear();
    GetViewServices().MoveView = [](ProjektInfo*, ViewMotion motion, int32_t a, int32_t b) {
        calls.push_back({motion, a, b});
    };
    struct Case {
        UINT id;
        Call call;
    };
    // Several commands share one service and differ in the motion and its two numbers. A direction
    // can sit in the sign, as in ShiftRange with -1, and an unused argument is 0.
    const Case cases[] = {
        {32966, {ViewMotion::ZoomToProject, 0, 0}},     {33255, {ViewMotion::ZoomToCursorRange, 0, 0}},
        {33252, {ViewMotion::ZoomToTimeSpan, 60, 0}},   {32968, {ViewMotion::ScrollPageRight, 1, 0}},
        {33113, {ViewMotion::ScrollBy, 0, 20}},         {32975, {ViewMotion::ShiftRange, 0, -1}},
        {34733, {ViewMotion::ShiftWaveViewDown, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        calls.clear();
        EXPECT_TRUE(Run(c.id));
        // Exactly one call is expected, and the test stops here if there is none, because the next
        // line reads the first element.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0] == c.call);
    }
}

TEST_F(CommandTableTest, NumberedMarkersFollowThePlayCursor)
{
    static int32_t cursor = 0;
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return cursor; };
    // Looks the marker up by type 5 and its name each time it is asked. The test therefore sees
    // where the marker is now and does not hold on to an entry that a command might replace.
    const auto numbered = [&](const char* name) { return FindCursorEntry(movie, 5, name); };
    cursor = 1000;
    Run(33093);
    ASSERT_NE(numbered("2"), nullptr);
    EXPECT_EQ(numbered("2")->mle_StartSample, 1000);
    cursor = 3000;
    // The same command runs a second time with another cursor position. The marker is moved to
    // 3000, and the count further down makes sure that no second one with this name was added.
    Run(33093);
    EXPECT_EQ(numbered("2")->mle_StartSample, 3000) << "moved, not made again";
    Run(33092);
    EXPECT_EQ(numbered("1")->mle_StartSample, 3000);
    int32_t count = 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
        count += m->mle_Type == 5;
    // Three commands have run, but there are two names, so two entries of this type are expected.
    EXPECT_EQ(count, 2);
    // The cursor is moved away first. The start marker can then reach 3000 through the numbered
    // marker alone and not through the cursor.
    cursor = 0;
    Run(33022);
    EXPECT_EQ(GetStartMarkerPosition(movie), 3000) << "the start marker went to marker 2";
}

// Commands whose work belongs to subsystems of their own reach them with
// the arguments of their row.
TEST_F(CommandTableTest, ForwardedCommandsReachTheirSubsystemsWithTheirArguments)
{
    static std::vector<std::string> calls;
    calls.clear();
    // The text records whether a project was passed or null. The expected lines say current for
    // null, which is what these commands hand over.
    GetSettingsDialogServices().ShowSystemPropertyDialog = [](ProjektInfo* project, uint32_t selector) {
        calls.push_back(std::string("settings ") + (project ? "project " : "current ") + std::to_string(selector));
        return false;
    };
    GetSettingsDialogServices().AskThenOpenSystemSettingsPage = [] {
        calls.push_back("settings page");
        return false;
    };
    GetViewServices().SwitchViewMode = [](ProjektInfo*, int32_t mode, int redraw) {
        calls.push_back("view mode " + std::to_string(mode) + " " + std::to_string(redraw));
    };
    GetTransportServices().UpdateTransportShuttleState = [] { calls.push_back("shuttle"); };
    // Both arguments have to be null for the short text. Anything else gives a different line and
    // fails the comparison.
    GetCaptureServices().TransmitToDVDevice = [](const ExportJob* job, CSmartCopier* copier) {
        calls.push_back(job || copier ? "dv with arguments" : "dv");
        return S_OK;
    };
    // The two selectors are single bits written as decimal numbers: 33554432 is 0x2000000 and
    // 67108864 is 0x4000000.
    const std::pair<UINT, const char*> cases[] = {
        {33275, "settings current 33554432"},
        {34290, "settings current 67108864"},
        {33160, "settings page"},
        {35227, "view mode -1 1"},
        {36782, "shuttle"},
        {34170, "dv"},
    };
    for (const auto& [id, call] : cases) {
        SCOPED_TRACE(id);
        calls.clear();
        // Some of the replaced services answer false, and the command still counts as accepted.
        // The result of the subsystem does not decide whether the table took the command.
        EXPECT_TRUE(Run(id));
        EXPECT_EQ(calls, std::vector<std::string>{call});
    }
    GetSettingsDialogServices().ShowSystemPropertyDialog = nullptr;
    GetSettingsDialogServices().AskThenOpenSystemSettingsPage = nullptr;
    GetTransportServices().UpdateTransportShuttleState = nullptr;
    GetCaptureServices().TransmitToDVDevice = nullptr;
}

// Two video scenes with an empty stretch between them, and a sound object
// on the second track.
class SceneTest : public CommandTableTest {
protected:
    void SetUp() override
    {
        // The base comes first because it makes the movie that the objects are put into.
        CommandTableTest::SetUp();
        video = MakeSample(MF_VIDEO);
        sound = MakeSample(MF_WAVEFILE);
        SampleInfo* first = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
        // The picture track holds 0 to 10000 and 30000 to 40000, which leaves the gap between them
        // empty. The sound on the second track runs to 20000 and so covers part of that gap.
        scene = AddObject(first, video, 0, 10000);
        AddObject(first, video, 30000, 40000);
        music = AddObject(NextEntry(first), sound, 0, 20000);
    }
    void TearDown() override
    {
        GetViewServices().SetPlayCursorPos = nullptr;
        // The base's TearDown comes before the samples are deleted, because the movie's objects
        // refer to them until then.
        CommandTableTest::TearDown();
        DeleteSample(nullptr, video);
        DeleteSample(nullptr, sound);
    }
    static SampleInfo* MakeSample(uint32_t media)
    {
        NewSampleParams record;
        record.Init();
        record.nsp_MediaFlags = media | MF_TRACK;
        // The material is longer than every object made from it, so no object reaches past the end
        // of its sample.
        record.nsp_Length = 100000;
        SampleInfo* sample = CreateSample(nullptr, &record, nullptr, false);
        // The sample is created with MF_TRACK in its flags, but the rules under test look at the
        // kind of material. The field is therefore set to the plain kind afterwards.
        sample->si_MediaFlags = media;
        return sample;
    }
    // Places an object on a track. The caller chooses start and end in movie time, and the object
    // shows its material from the beginning.
    static PlayListEntry* AddObject(SampleInfo* track, SampleInfo* sample, int32_t start, int32_t end)
    {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_SI = sample;
        LockSample(sample);
        o->ple_StartZeit = start;
        o->ple_EndZeit = o->ple_TempEndZeit = end;
        // The end within the sample is the length of the object, not its end in the movie. An
        // object from 30000 to 40000 uses the samples 0 to 10000.
        o->ple_EndSample = o->ple_OrigEndSample = end - start;
        InsertObjectSorted(o, track, true);
        return o;
    }
    // Counts the objects on all tracks of the movie as it is now. After a cut or an undo this is
    // more reliable than the kept pointers, whose objects may have left the movie.
    int32_t ObjectCount()
    {
        int32_t count = 0;
        for (SampleInfo* track : TracksOf(movie))
            for (PlayListEntry* object : ObjectsOf(track))
                count += object != nullptr;
        return count;
    }
    SampleInfo* video = nullptr;
    SampleInfo* sound = nullptr;
    PlayListEntry* scene = nullptr;
    PlayListEntry* music = nullptr;
};

TEST_F(SceneTest, GapCommandsMoveThePlayCursorToTheEmptyStretch)
{
    static int32_t cursor = 0;
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return cursor; };
    GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t position, int32_t, uint32_t) { cursor = position; };
    // The cursor starts inside the first scene, and the next gap begins where that scene ends. A
    // second run finds no gap further on and must leave the cursor where it is.
    cursor = 2000;
    EXPECT_TRUE(Run(36847));
    EXPECT_EQ(cursor, 10000) << "the gap after the first scene";
    EXPECT_TRUE(Run(36847));
    EXPECT_EQ(cursor, 10000) << "no further gap";
    // Going back from the second scene, the cursor lands on the beginning of the gap at 10000 and
    // not on its end at 30000. The sound object that lies over part of the gap does not shorten
    // it.
    cursor = 35000;
    EXPECT_TRUE(Run(36848));
    EXPECT_EQ(cursor, 10000);

    EXPECT_EQ(Update(33163).enabled, false);
    // The selection is the one thing that changes between the two questions, so it has to be what
    // enables the entry.
    scene->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(Update(33163).enabled, true) << "a selected video can be a take";
}

// The television picture switches of a selected picture: each entry is
// ticked by its own switch (the interlace bit, anti-flicker 77, edge
// stabilisation 84) and unavailable without a selected picture.
TEST_F(SceneTest, TheTvPictureSwitchesAreTickedByTheSelectedPicturesOwnState)
{
    SampleInfo* picture = MakeSample(MF_PICTURE);
    // The scene's own material is remembered, because the fixture expects it back when the test is
    // over. Meanwhile the same object shows a still picture.
    SampleInfo* shown = scene->ple_SI;
    scene->ple_SI = picture;
    for (UINT id : {36867u, 36868u, 36869u})
        EXPECT_EQ(Update(id).enabled, false) << id << " without a selected picture";
    scene->ple_Flags |= PLE_SELECTED;
    // Two of the three switches are turned on, the interlace bit and effect 84. The middle entry
    // stays off, so a rule that reads a neighbour's switch would give a wrong tick.
    scene->ple_FXFlags |= 0x10;
    SFXSetActive(scene, 84);
    const std::pair<UINT, bool> ticked[] = {{36867, true}, {36868, false}, {36869, true}};
    for (const auto& [id, on] : ticked) {
        const RecordedState state = Update(id);
        EXPECT_EQ(state.enabled, true) << id;
        EXPECT_EQ(state.checked, on) << id;
    }
    scene->ple_FXFlags &= ~0x10u;
    EXPECT_EQ(Update(36867).checked, false) << "the interlace bit is off again";
    // The object gets its video back before the picture is deleted. Otherwise it would point to
    // deleted material when the movie is taken down.
    scene->ple_SI = shown;
    DeleteSample(nullptr, picture);
}

TEST_F(SceneTest, CurveCommandsSwitchCurvesOnAndDeleteSelectedPointsBeforeObjects)
{
    EXPECT_EQ(StringTableText(33439), "Crea la curva del volume dell'oggetto selezionato");
    // The number of copies is read first, since a command that finds nothing to do must not fill
    // the undo list with an unchanged movie.
    const int32_t copies = movie->pi_UndoPICount;
    EXPECT_TRUE(Run(33439));
    EXPECT_EQ(movie->pi_UndoPICount, copies) << "nothing selected: no undo copy";
    // A video and a sound object are both selected, so the command itself has to choose which of
    // them may get a sound curve.
    scene->ple_Flags |= PLE_SELECTED;
    music->ple_Flags |= PLE_SELECTED;
    EXPECT_TRUE(Run(35316));
    EXPECT_FALSE(RubberIsActive(scene, RFX_PANORAMA, 0)) << "sound curves only on audio and MIDI objects";
    EXPECT_TRUE(RubberIsActive(music, RFX_PANORAMA, 0));
    EXPECT_FALSE(RubberIsActive(music, RFX_VOLUME, 0));
    // One command makes one copy, whatever the number of selected objects. A single undo then
    // takes back the whole step.
    EXPECT_EQ(movie->pi_UndoPICount, copies + 1);

    // A selected point of the edited curve goes first; the objects stay.
    RubberPoint* point = AddCurvePointById(music, RFX_PANORAMA, 5000, 100, 0, -1.0, true);
    ASSERT_NE(point, nullptr);
    point->rp_Flags |= RPF_SELECTED;
    // The point counts for the delete command when its curve is both shown and edited. The flags
    // are set by hand because no view is open to do it.
    GetRubberCurve(music, RFX_PANORAMA, false)->rb_Flags |= RBF_SHOWN | RBF_EDITED;
    const int32_t points = GetRubberCurve(music, RFX_PANORAMA, false)->rb_PointCount;
    // The delete command has two stages. Here it removes the one selected point and leaves all
    // three objects, although two of them are selected.
    EXPECT_TRUE(Run(33120));
    EXPECT_EQ(GetRubberCurve(music, RFX_PANORAMA, false)->rb_PointCount, points - 1);
    EXPECT_EQ(ObjectCount(), 3);
    EXPECT_TRUE(Run(33120));
    // Of the three objects the selected scene and the music are gone, which leaves the second
    // scene.
    EXPECT_EQ(ObjectCount(), 1) << "no selected points left: the selected objects go";
    // Saved, then one undo step brings them back: the movie no longer
    // matches its file, and so does the redo that takes them again.
    movie->pi_ChangeCount = 0;
    EXPECT_TRUE(Run(33070));
    EXPECT_EQ(ObjectCount(), 3);
    EXPECT_GT(movie->pi_ChangeCount, 0) << "changed since the save";
    // The count is set back to 0 once more, so that the redo has to raise it on its own and does
    // not profit from the undo before it.
    movie->pi_ChangeCount = 0;
    EXPECT_TRUE(Run(33071));
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_GT(movie->pi_ChangeCount, 0) << "changed since the save";
}

// A step back to what the movie's file holds leaves it unchanged, also
// when older copies were dropped meanwhile; a copy
// that misses a change made without one (a copy taken before the save's last
// change) never counts as the file's, however the counts run on.
TEST_F(SceneTest, AnUndoStepBackToTheSavedMovieLeavesItUnchanged)
{
    // The object is looked up anew on every call. After an undo the list may hold other entries
    // than before, so a kept pointer could not be used. The delete command takes its own copy.
    const auto deleteFirstObject = [this] {
        FirstEntry<PlayListEntry>(&FirstEntry<SampleInfo>(&movie->pi_SampleInfoList)->si_PlayListEntryList)
            ->ple_Flags |= PLE_SELECTED;
        EXPECT_TRUE(Run(33120));
    };
    // Saved with a full list of copies: the oldest goes with the next edit.
    for (int32_t i = movie->pi_UndoPICount; i < GetUndoLimit(); ++i)
        CreateUndoProjekt(movie);
    GetProjectFileServices().SaveProjectChecked = [](ProjektInfo*, int) { return true; }; // written
    // The write itself is replaced and reports success. The save then records the present state as
    // the one the file holds, which is what the undo is compared with later.
    EXPECT_TRUE(SaveProjekt(movie, 0));
    GetProjectFileServices().SaveProjectChecked = nullptr;
    deleteFirstObject();
    // The list was full, so the new copy pushed out the oldest and the number stays at the limit.
    // The saved state must still be recognised although its place in the list has moved.
    EXPECT_EQ(movie->pi_UndoPICount, GetUndoLimit());
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_GT(movie->pi_ChangeCount, 0);
    EXPECT_TRUE(Run(33070));
    EXPECT_EQ(ObjectCount(), 3);
    // A count of 0 means unchanged since the save. The undo reaches it by finding the saved state
    // again and not by counting one change down.
    EXPECT_EQ(movie->pi_ChangeCount, 0) << "back to what the file holds";
    EXPECT_TRUE(Run(33071));
    EXPECT_GT(movie->pi_ChangeCount, 0) << "the redo takes the object again";
    EXPECT_TRUE(Run(33070));
    EXPECT_EQ(movie->pi_ChangeCount, 0);

    // Saved with changes the current copy does not hold, twice.
    MarkProjektChanged(movie, __FILE__, __LINE__);
    CreateUndoProjekt(movie);
    MarkProjektChanged(movie, __FILE__, __LINE__); // a change that takes no copy
    // Setting the count to 0 acts as a save here. The copy above was made before the last change,
    // so it does not hold what the file now holds.
    SetProjektChangeCount(movie, 0);
    MarkProjektChanged(movie, __FILE__, __LINE__);
    SetProjektChangeCount(movie, 0);
    deleteFirstObject();
    EXPECT_TRUE(Run(33070));
    EXPECT_EQ(ObjectCount(), 3);
    // The undo returns to a copy that lacks the later changes, so the movie differs from its file.
    // A rule that went by numbers alone could take the two for equal.
    EXPECT_GT(movie->pi_ChangeCount, 0) << "the copy lacks what was saved after it";
}

// The two tempo wizard rows open the wizard on the current object: the
// first only on sound and from the analysis, the second from its beat
// markers when it has any; both with no option bits.
TEST_F(SceneTest, TheTempoWizardRowsOpenTheWizardOnTheCurrentObject)
{
    static std::vector<std::tuple<PlayListEntry*, int, int>> opened;
    opened.clear();
    // The object and the two options are recorded; the answer of 0 stands for a wizard that gives
    // no tempo.
    GetTempoServices().OpenBpmWizard = [](PlayListEntry* object, ProjektInfo*, int startWithBeats, int options) {
        opened.emplace_back(object, startWithBeats, options);
        return 0.0f;
    };
    // No object is current at first, so both rows fall back to the selected sound object.
    music->ple_Flags |= PLE_SELECTED; // selected, not current
    EXPECT_TRUE(Run(33625));
    EXPECT_TRUE(Run(34177));
    music->ple_Flags &= ~PLE_SELECTED;
    // With a video as the current object the first row does nothing and the second still opens.
    // Four commands therefore leave three entries in the list.
    scene->ple_Flags3 |= PLE3_CURRENT; // the current object is a picture
    EXPECT_TRUE(Run(33625));
    EXPECT_TRUE(Run(34177));
    using Opened = std::tuple<PlayListEntry*, int, int>;
    EXPECT_EQ(opened, (std::vector<Opened>{{music, 0, 0}, {music, 1, 0}, {scene, 1, 0}}));
    GetTempoServices().OpenBpmWizard = nullptr;
}

TEST_F(SceneTest, MuteSwitchTakesOnlySelectedSound)
{
    scene->ple_Flags |= PLE_SELECTED;
    // The one selected object is a video and the sound object is not selected, so the command
    // finds nothing it may mute.
    EXPECT_TRUE(Run(35147));
    EXPECT_FALSE(music->ple_Flags & PLE_MUTED) << "not selected";
    EXPECT_FALSE(scene->ple_Flags & PLE_MUTED) << "no sound";
    music->ple_Flags |= PLE_SELECTED;
    EXPECT_TRUE(Run(35147));
    EXPECT_TRUE(music->ple_Flags & PLE_MUTED);
    // The command turns the mute around: the next run on the same selection takes it off again.
    // The scene stays selected all the while and is left alone.
    EXPECT_TRUE(Run(35147));
    EXPECT_FALSE(music->ple_Flags & PLE_MUTED);
}

TEST_F(CommandTableTest, RangeMarkersAreNumberedOrNamedAtTheRangeStart)
{
    // The range starts at 7000, and both the numbered and the named marker have to land there, not
    // at the play cursor.
    movie->RangeInfo.ri_Left = 7000;
    movie->RangeInfo.ri_Right = 9000;
    EXPECT_TRUE(Run(33014));
    ASSERT_NE(FindCursorEntry(movie, 5, "4"), nullptr);
    EXPECT_EQ(FindCursorEntry(movie, 5, "4")->mle_StartSample, 7000);

    // Makes a step for the name dialog: it fills in the text and then presses the given button.
    // The click is posted and not sent, so the dialog handles it after the step has returned.
    const auto typed = [](const char* name, int button) {
        return [name, button](HWND dialog) {
            SetDlgItemText(dialog, IDC_RENAME_EDIT, name);
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        };
    };
    {
        // The steps object lives in a block of its own, so it is finished before the second one
        // for the same dialog title is made.
        tev::test::DialogSteps steps("Inserisci nome del marker", {typed("Coro", IDOK)});
        EXPECT_TRUE(Run(33012));
        EXPECT_EQ(steps.opened, 1);
    }
    ASSERT_NE(FindCursorEntry(movie, 5, "Coro"), nullptr);
    EXPECT_EQ(FindCursorEntry(movie, 5, "Coro")->mle_StartSample, 7000);
    tev::test::DialogSteps cancelled("Inserisci nome del marker", {typed("Strofa", IDCANCEL)});
    EXPECT_TRUE(Run(33010));
    // The text was typed in before the cancel, so this shows that the button decides and not the
    // content of the field.
    EXPECT_EQ(FindCursorEntry(movie, 5, "Strofa"), nullptr);
}

// The rows whose work other subsystems do: the entry each reaches, with
// the row's arguments, and the guards in front of it.
TEST_F(CommandTableTest, RowsOfOtherSubsystemsReachTheirEntriesBehindTheirGuards)
{
    // All replaced services write into this one list. A row therefore checks the order of the
    // calls as well as their arguments, and an empty list means that a guard stopped the command.
    static std::vector<std::string> calls;
    static bool discMakerShown = false;
    static int screen = 1;
    static uint32_t previewState = 0;
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t, int32_t) {
        calls.push_back(std::string("count ") + section + " " + key);
    };
    GetCaptureServices().RunCaptureCommand = [](ProjektInfo*, int, unsigned command, unsigned id, int) {
        calls.push_back("capture " + std::to_string(command) + " " + std::to_string(id));
    };
    // The switch is logged in both directions. The row for the DV capture expects the capture
    // between the two, so the mark covers the whole run and is taken back afterwards.
    GetCaptureServices().SetDvRecording = [](bool on) { calls.push_back(on ? "dv on" : "dv off"); };
    GetMainFrameServices().OpenDownloadLink = [](const char* key) { calls.push_back(std::string("link ") + key); };
    GetDiscServices().BurnMovieFiles = [](ProjektInfo*) { calls.push_back("burn files"); };
    GetDiscServices().BurnDiscImageAgain = [] { calls.push_back("burn image"); };
    GetDiscServices().OpenProjectIntoDisc = [] { calls.push_back("import into disc"); };
    GetDiscServices().ImportMediaIntoMovie = [] { calls.push_back("import into movie"); };
    GetDiscServices().IsDiscMakerVisible = [] { return discMakerShown; };
    GetMixerServices().OpenMixerWindow = [](ProjektInfo*) { calls.push_back("mixer"); };
    GetViewServices().MoveCursorToEdge = [](ProjektInfo*, int kind, int direction, int mask, int mask2) {
        calls.push_back("edge " + std::to_string(kind) + " " + std::to_string(direction) + " " + std::to_string(mask) +
                        " " + std::to_string(mask2));
    };
    GetViewServices().StoryboardJoinWithNext = [](ProjektInfo*) { calls.push_back("join"); };
    GetMainFrameServices().GetMainScreenMode = [] { return screen; };
    GetExplorerServices().ExecuteExplorerCommand = [](int command) {
        calls.push_back("explorer " + std::to_string(command));
        return 0;
    };
    GetExplorerServices().ShowExplorerFolder = [](int mode, const char* folder) {
        calls.push_back("folder " + std::to_string(mode) + " " + folder);
    };
    GetExplorerServices().ClickExplorerCdButton = [] {
        calls.push_back("cd button");
        return 0;
    };
    char documentsFolder[MAX_PATH] = {};
    // The folder is asked for with the same function and not written out, so the expected text
    // fits the machine the test runs on.
    GetSpecialWindowsFolder(documentsFolder, FOLDER_MY_DOCUMENTS);
    const std::string documents = documentsFolder;
    const SaveSampleBaseInfo savedFolders = SaveSampleBase;
    std::strcpy(SaveSampleBase.AFXDirectory, "/fx/Audio/");
    // This folder already ends with a slash. The command for the video-mix effects adds the name
    // of the subfolder to it, which gives /fx/VideoMixFX. With an empty folder nothing is added
    // and the result is empty.
    std::strcpy(SaveSampleBase.IFXDirectory, "/fx/");
    std::strcpy(SaveSampleBase.VisualsDirectory, "/fx/Visuals/");
    GetTransportServices().GetPreviewState = [] { return previewState; };
    GetEffectServices().OpenGaterDialog = [](ProjektInfo*) { calls.push_back("gater"); };
    GetEffectServices().OpenLoopFinderDialog = [](ProjektInfo*) { calls.push_back("loop finder"); };
    GetTempoServices().RunBpmFinderDialog = [](ProjektInfo*) { calls.push_back("bpm finder"); };
    GetTransportServices().TransportShuttleBackward = [](int fast, int step) {
        calls.push_back("shuttle back " + std::to_string(fast) + " " + std::to_string(step));
    };
    GetOnlineServices().RunContentServiceDialog = [](CWnd*, int mode, int request, int subKind, int flags) {
        calls.push_back("content " + std::to_string(mode) + " " + std::to_string(request) + " " +
                        std::to_string(subKind) + " " + std::to_string(flags));
        return false;
    };
    struct Case {
        const char* what;
        UINT id;
        // Runs after the defaults have been set, so a row can change the one condition it is
        // about.
        std::function<void()> before;
        std::vector<std::string> calls;
    };
    const auto nothing = [] {};
    // Rows for the same command appear in pairs where a guard is involved: once the call goes
    // through, and once the changed condition leaves the list empty. In both cases the command
    // itself counts as accepted.
    const Case cases[] = {
        {"analog capture counts first", 33405, nothing, {"count MODULES Audio/Video Record", "capture 33405 33405"}},
        {"DV capture is marked while it runs", 33311, nothing, {"dv on", "capture 33311 33311", "dv off"}},
        {"no burner: its download page", 33404, nothing, {"link BurnerDownloadLink"}},
        {"no burner, image again: nothing", 34286, nothing, {}},
        {"the start panel's import", 34745, nothing, {"import into disc"}},
        {"the burn screen's file import", 36858, nothing, {"import into movie"}},
        {"mixer", 33169, nothing, {"mixer"}},
        {"mixer while the disc maker is shown", 33169, [] { discMakerShown = true; }, {}},
        {"edge with two masks", 34657, nothing, {"edge 4 1 9 10"}},
        {"edge of the previous object", 33074, nothing, {"edge 3 2 -1 -1"}},
        {"join in the edit screen", 33501, nothing, {"join"}},
        {"no join in the record screen", 33501, [] { screen = 0; }, {}},
        {"stop or explore, no preview state", 33102, nothing, {"explorer 15"}},
        {"shuttle", 36812, nothing, {"shuttle back 1 1"}},
        {"content service", 34738, nothing, {"content 1 308 6 1"}},
        {"gater", 33147, nothing, {"gater"}},
        {"loop finder", 33427, nothing, {"loop finder"}},
        {"tempo finder", 33425, nothing, {"bpm finder"}},
        {"the audio effects folder", 33389, nothing, {"folder 3 /fx/Audio/"}},
        {"the video-mix effects folder", 33434, nothing, {"folder 3 /fx/VideoMixFX"}},
        {"the visual effects folder", 33435, nothing, {"folder 3 /fx/Visuals/"}},
        {"no video effects folder, no video-mix folder",
         33434,
         [] { SaveSampleBase.IFXDirectory[0] = 0; },
         {"folder 3 "}},
        {"the documents folder", 35274, nothing, {"folder 3 " + documents}},
        {"the CD-ROM button is clicked", 35275, nothing, {"cd button"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // The two conditions are set back for every row, so a shown disc maker or the record
        // screen does not carry over to the next.
        discMakerShown = false;
        screen = 1;
        // The folder settings are not set back between rows. The row that empties the video
        // effects folder therefore has to come after those that need it.
        c.before();
        EXPECT_TRUE(Run(c.id));
        EXPECT_EQ(calls, c.calls);
    }
    // From here on the test puts the global folders back and empties service entries. The
    // replacements write into this test's own list, so later tests should not reach them. The list
    // also names entries that this test did not fill.
    SaveSampleBase = savedFolders;
    GetExplorerServices().ClickExplorerCdButton = nullptr;
    GetCaptureServices().RunCaptureCommand = nullptr;
    GetCaptureServices().SetDvRecording = nullptr;
    GetCaptureServices().PlayFullScreenOnDevice = nullptr;
    GetAudioEngineServices().AskCopyDecision = nullptr;
    GetTvRecorderServices().FindAndCutCommercials = nullptr;
    GetTvRecorderServices().CommercialSearchWholeMovie = nullptr;
    GetTvRecorderServices().DeleteCommercialBreaks = nullptr;
    GetTvRecorderServices().DeleteCommercialMarkers = nullptr;
    GetMainFrameServices().MainFrameScreenCommand = nullptr;
    GetMainFrameServices().SetMainScreenMode = nullptr;
    GetMainFrameServices().ToggleLayoutWindows = nullptr;
    GetMainFrameServices().ToggleStandardLayout = nullptr;
    GetMainFrameServices().GetCurrentLayoutOptions = nullptr;
    GetMainFrameServices().GetCurrentLayoutNumber = nullptr;
    GetMainFrameServices().SetCurrentLayout = nullptr;
    GetMainFrameServices().IsLayoutWindowVisible = nullptr;
    GetMainFrameServices().OpenDownloadLink = nullptr;
    GetMainFrameServices().EditMixdownInMusicEditor = nullptr;
    GetDiscServices().OpenProjectIntoDisc = nullptr;
    GetDiscServices().ImportMediaIntoMovie = nullptr;
    GetDiscServices().OpenBurnFilesDialog = nullptr;
    GetDiscServices().BurnMovieFiles = nullptr;
    GetDiscServices().BurnProjectAndFiles = nullptr;
    GetDiscServices().BurnBackupCopy = nullptr;
    GetDiscServices().BurnDiscImageAgain = nullptr;
    GetDiscServices().StartDiscCopy = nullptr;
    GetDiscServices().StartDiscShrink = nullptr;
    GetDiscServices().IsDiscMakerVisible = nullptr;
    GetEffectPageServices().ToggleInterlaceInterpolation = nullptr;
    GetEffectPageServices().ToggleAntiFlickerFilter = nullptr;
    GetEffectPageServices().ToggleCropEdgeStabilisation = nullptr;
    GetEffectPageServices().LoopFrameOfCurrentObject = nullptr;
    GetEffectPageServices().OpenMovieEffectsDialog = nullptr;
    GetRestorationServices().AskFreehandFilter = nullptr;
    GetRestorationServices().OpenAudioCleaningDialog = nullptr;
    GetEffectServices().OpenGaterDialog = nullptr;
    GetEffectServices().OpenLoopFinderDialog = nullptr;
    GetTempoServices().RunBpmFinderDialog = nullptr;
    GetTempoServices().OpenBpmWizard = nullptr;
    GetMixerServices().OpenMixerPanel = nullptr;
    GetMixerServices().OpenMixerWindow = nullptr;
    GetMixerServices().IsMixerOpen = nullptr;
    GetMixerServices().GetMixerProject = nullptr;
    GetTitleServices().CreateSlideshowSubtitles = nullptr;
    GetTitleServices().OpenCadrelle = nullptr;
    GetViewServices().LoadMovieIntoProject = nullptr;
    GetViewServices().ApplyObjectChoice = nullptr;
    GetViewServices().StepObjectChoice = nullptr;
    GetViewServices().HasObjectChoices = nullptr;
    GetViewServices().StoryboardJoinWithNext = nullptr;
    GetViewServices().ShowFromStartMarker = nullptr;
    GetViewServices().ShowToEndMarker = nullptr;
    GetViewServices().MoveCursorToEdge = nullptr;
    GetViewServices().ToggleObjectDisplay = nullptr;
    GetEditingServices().ExportMovieFile = nullptr;
    GetEditingServices().SplitMovieAtPosition = nullptr;
    GetEditingServices().SwitchSelectedObjectsOption = nullptr;
    GetEditingServices().RemoveGapsOfSelection = nullptr;
    GetEditingServices().CreateWaveformImages = nullptr;
    GetEditingServices().ShowAudioVideoOffsetDialog = nullptr;
    GetModelServices().GetAudioVideoOffsetObject = nullptr;
    GetProjectFileServices().ImportProjectsDialog = nullptr;
    GetEditingServices().LoadObjectVideoEffects = nullptr;
    GetEditingServices().SaveObjectEffectsAsIfx = nullptr;
    GetMusicServices().OpenBarcadonDialog = nullptr;
    GetExplorerServices().ActivateExplorerTab = nullptr;
    GetExplorerServices().ClickExplorerButton = nullptr;
    GetExplorerServices().ShowExplorerFolder = nullptr;
    GetExplorerServices().ExecuteExplorerCommand = nullptr;
    GetExplorerServices().OpenExplorerEffectSubPage = nullptr;
    GetTransportServices().TransportPlay = nullptr;
    GetTransportServices().TransportStop = nullptr;
    GetTransportServices().TransportCancel = nullptr;
    GetTransportServices().TransportStopAndRewind = nullptr;
    GetTransportServices().TransportMoveEndToProjektEnd = nullptr;
    GetTransportServices().TransportFastForward = nullptr;
    GetTransportServices().TransportRewind = nullptr;
    GetTransportServices().TransportShuttleForward = nullptr;
    GetTransportServices().TransportShuttleBackward = nullptr;
    GetTransportServices().GetPreviewState = nullptr;
    GetTransportServices().GetRunMode = nullptr;
    GetOnlineServices().OpenContentServiceBrowser = nullptr;
    GetOnlineServices().ExportMovieMediaToAlbum = nullptr;
    GetOnlineServices().ExportMovieToAlbum = nullptr;
    GetOnlineServices().OpenAlbumDownloadDialog = nullptr;
    GetOnlineServices().OpenOnlineAlbumPage = nullptr;
    GetOnlineServices().RunAlbumServicesDialog = nullptr;
    GetOnlineServices().ImportMediaBackup = nullptr;
    GetOnlineServices().RunAlbumRangeCommand = nullptr;
    GetOnlineServices().OpenContentCatalogue = nullptr;
    GetOnlineServices().RunContentServiceDialog = nullptr;
}

// A wind step stops a running playback; the view frame's timer starts it
// again 250 ms after the last step.
TEST_F(CommandTableTest, WindingResumesPlaybackAfterTheLastStep)
{
    // The service lambdas have no captures, so the counter and the state of the engine are static.
    // The counter is set back for a repeated run.
    static int steps = 0;
    static bool playing = true;
    steps = 0;
    GetTransportServices().TransportFastForward = [](ProjektInfo*) { ++steps; };
    GetAudioEngineServices().IsPlaying = [] { return playing; };
    // The timer has to find the movie whose playback it should resume, and it asks this service
    // for it.
    GetMainFrameServices().GetCurrentProject = [] { return GetActiveDocumentProjekt(); };
    EXPECT_TRUE(Run(52371));
    // The first step came while playback was running and stopped it. The second step meets a
    // silent engine, and the wish to resume must survive that.
    playing = false;
    EXPECT_TRUE(Run(52371));
    EXPECT_EQ(steps, 2);
    // The bit is set by hand and serves as a signal: it is cleared when playback starts, which is
    // what the loop below waits for.
    movie->pi_PlayMode |= 0x40;
    const DWORD start = GetTickCount();
    MSG msg;
    // The timer arrives as a window message, so the loop has to fetch and dispatch messages. It
    // gives up after five seconds, so a timer that does not fire makes the test fail and not hang.
    while (GetTickCount() - start < 5000 && (movie->pi_PlayMode & 0x40))
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    EXPECT_FALSE(movie->pi_PlayMode & 0x40) << "playback of the current movie started again";
    // The lower limit is 200 and not 250 because the measurement starts a little after the last
    // step and the tick count is coarse. It still rules out a start without any delay.
    EXPECT_GE(GetTickCount() - start, 200u);
    // Playback really began, so it is stopped before the services are emptied.
    StopPlaybackAndLocate(nullptr, true);
    GetTransportServices().TransportPlay = nullptr;
    GetTransportServices().TransportStop = nullptr;
    GetTransportServices().TransportCancel = nullptr;
    GetTransportServices().TransportStopAndRewind = nullptr;
    GetTransportServices().TransportMoveEndToProjektEnd = nullptr;
    GetTransportServices().TransportFastForward = nullptr;
    GetTransportServices().TransportRewind = nullptr;
    GetTransportServices().TransportShuttleForward = nullptr;
    GetTransportServices().TransportShuttleBackward = nullptr;
    GetTransportServices().GetPreviewState = nullptr;
    GetTransportServices().GetRunMode = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
}

// The object tools choose their objects and follow up; the engines behind
// them only see the objects the rules pick.
TEST_F(SceneTest, ObjectToolsPickTheirObjectsOrSayWhyNot)
{
    static std::vector<std::string> calls;
    calls.clear();
    static std::function<std::string(PlayListEntry*)> named;
    // The name helper holds this, while the services that use it have no captures and reach it
    // through the static. They are removed at the end of the test, before the fixture is gone.
    named = [this](PlayListEntry* o) { return std::string(o == scene ? "scene" : o == music ? "music" : "other"); };
    GetMonitorServices().SetObjectTool = [](PlayListEntry* o, ProjektInfo*, int mode) {
        calls.push_back("zoom " + named(o) + " " + std::to_string(mode));
    };
    GetImportServices().CreateFrameTable = [](PlayListEntry* o) { calls.push_back("frames " + named(o)); };
    GetAudioEngineServices().SplitStereoToMono = [](ProjektInfo*, int32_t start, int32_t end, bool) {
        calls.push_back("split " + std::to_string(start) + " " + std::to_string(end));
    };
    // The kind of the last pop-up menu decides whether a number from the shared range means a
    // transition. Kind 48 is accepted here and kind 12 is refused further down.
    GetVideoServices().GetPopupMenuKind = [] { return 48; };
    GetVideoServices().ApplyTransitionBetweenObjects = [](ProjektInfo*, PlayListEntry* o, int number, int) {
        calls.push_back("transition " + (o ? named(o) : std::string("none")) + " " + std::to_string(number));
    };

    EXPECT_TRUE(Run(33504));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ShowedBoxContaining("selezionare un oggetto video")) << "nothing selected: the user is told";

    // The cursor starts at 20000, outside the scene that covers 0 to 10000, so the tool has to
    // bring it there. The static is needed because the replacements have no captures.
    static int32_t cursor = 20000;
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return cursor; };
    GetViewServices().SetPlayCursorPos = [](ProjektInfo*, int32_t position, int32_t, uint32_t) { cursor = position; };
    scene->ple_Flags |= PLE_SELECTED;
    music->ple_Flags |= PLE_SELECTED;
    const int32_t copies = movie->pi_UndoPICount;
    EXPECT_TRUE(Run(33504));
    // The sound object is selected too but has no picture, so a single call is expected.
    EXPECT_EQ(calls, std::vector<std::string>{"zoom scene 2"}) << "pictures and videos only";
    EXPECT_EQ(cursor, 0) << "the play cursor went to the scene";
    EXPECT_EQ(movie->pi_UndoPICount, copies + 1);

    calls.clear();
    // The same selection again: the frame table is also made for the scene alone.
    EXPECT_TRUE(Run(35092));
    EXPECT_EQ(calls, std::vector<std::string>{"frames scene"});

    // The first object's material is stereo; without a marked range the
    // split takes the whole movie.
    calls.clear();
    video->si_Channels = 2;
    // Equal ends make the range empty. The split then falls back to the whole movie, from 0 to
    // pi_Size, which is 40000 here.
    movie->RangeInfo.ri_Left = movie->RangeInfo.ri_Right = 500;
    movie->pi_Size = 40000;
    EXPECT_TRUE(Run(33322));
    EXPECT_EQ(calls, std::vector<std::string>{"split 0 40000"});
    // The number of channels is the one thing that changes, so it must be what stops the second
    // run.
    video->si_Channels = 1;
    calls.clear();
    EXPECT_TRUE(Run(33322));
    EXPECT_TRUE(calls.empty()) << "a mono first object cannot be split";

    // A transition goes before the first selected object.
    calls.clear();
    scene->ple_Flags &= ~PLE_SELECTED;
    music->ple_Flags &= ~PLE_SELECTED;
    PlayListEntry* second = NextEntry(scene);
    second->ple_Flags |= PLE_SELECTED;
    // The menu entries for transitions count from 50000, so 50007 is number 7. The second scene is
    // selected, but the object before it is passed on, because that is where the transition
    // begins.
    EXPECT_TRUE(Run(50007));
    EXPECT_EQ(calls, std::vector<std::string>{"transition scene 7"});
    GetVideoServices().GetPopupMenuKind = [] { return 12; };
    calls.clear();
    EXPECT_TRUE(Run(50007));
    EXPECT_TRUE(calls.empty()) << "the last pop-up menu was no transition menu";
    GetMonitorServices().SetObjectTool = nullptr;
    GetEffectPageServices().ApplyMotionEffect = nullptr;
    GetEffectPageServices().OpenVideoCleaningDialog = nullptr;
    GetVideoServices().RunSceneRecognition = nullptr;
    GetImportServices().CreateFrameTable = nullptr;
    GetMainFrameServices().SaveObjectsAsPictures = nullptr;
    GetAudioEngineServices().SplitStereoToMono = nullptr;
    GetTitleServices().OpenTitleEditor = nullptr;
    GetTitleServices().EditObjectTitle = nullptr;
    GetTitleServices().InsertDefaultTitle = nullptr;
    GetTitleServices().UpdateTitleObjectBitmap = nullptr;
    GetTitleServices().SetTitle3DValue = nullptr;
    GetVideoServices().GetPopupMenuKind = nullptr;
    GetVideoServices().ApplyTransitionBetweenObjects = nullptr;
    GetVideoServices().FindTransitionFocusObject = nullptr;
    GetProjectFileServices().SaveTransitionPreset = nullptr;
    GetDiscServices().EditChapterMarkerSettings = nullptr;
    GetDiscServices().GenerateChapterMarkers = nullptr;
    GetViewServices().DrawMovieOverview = nullptr;
}

TEST_F(CommandTableTest, StateRulesOfOtherSubsystemsFollowTheirAnswers)
{
    static uint32_t previewState = 0;
    static ProjektInfo* mixed = nullptr;
    GetTransportServices().GetPreviewState = [] { return previewState; };
    GetMixerServices().GetMixerProject = [] { return mixed; };
    struct Case {
        const char* what;
        UINT id;
        uint32_t preview;
        // As in the other table, an empty optional means that the rule must leave the entry alone.
        // The second row relies on that while the preview owns the transport.
        std::optional<bool> enabled;
        std::optional<bool> checked;
    };
    const Case cases[] = {
        {"play ticked while the transport loops", 52373, 0x40000, true, true},
        {"play while the preview owns the transport", 52373, 0x100000, std::nullopt, std::nullopt},
        {"record while the preview owns the transport", 52375, 0x100000, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        previewState = c.preview;
        const RecordedState state = Update(c.id);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.checked, c.checked);
    }
    // The insert modes: the second range chooses a mode without inserting.
    const int modeBefore = GetArrangerInsertMode();
    // Commands 35196 and 34561 belong to the same mode in two ranges. The result is compared
    // through the number of the first range, which shows that both are mapped to one mode.
    EXPECT_TRUE(Run(35196));
    EXPECT_EQ(GetArrangerInsertMode(), GetInsertModeFromCommand(34561));
    EXPECT_TRUE(Run(35203));
    EXPECT_EQ(GetArrangerInsertMode(), GetInsertModeFromCommand(34561)) << "no mode: nothing changes";
    EXPECT_EQ(Update(34561).checked, true);
    // Both entries for the chosen mode have to be ticked, whichever of them was used, and the
    // neighbouring mode must not be.
    EXPECT_EQ(Update(35196).checked, true);
    EXPECT_EQ(Update(34562).checked, false);
    EXPECT_EQ(Update(34562).enabled, IsArrangerActionEnabled());
    (void)SetArrangerInsertMode(modeBefore);

    // No movie belongs to the mixer yet. The default of true makes the check fail if the rule
    // gives no tick state at all.
    EXPECT_FALSE(Update(65280).checked.value_or(true));
    mixed = movie;
    EXPECT_TRUE(Update(65280).checked.value_or(false)) << "the first shown movie is the mixer's";
    // Only one movie is open, so the second entry stands for none and must not be ticked.
    EXPECT_FALSE(Update(65281).checked.value_or(true));
    GetTransportServices().TransportPlay = nullptr;
    GetTransportServices().TransportStop = nullptr;
    GetTransportServices().TransportCancel = nullptr;
    GetTransportServices().TransportStopAndRewind = nullptr;
    GetTransportServices().TransportMoveEndToProjektEnd = nullptr;
    GetTransportServices().TransportFastForward = nullptr;
    GetTransportServices().TransportRewind = nullptr;
    GetTransportServices().TransportShuttleForward = nullptr;
    GetTransportServices().TransportShuttleBackward = nullptr;
    GetTransportServices().GetPreviewState = nullptr;
    GetTransportServices().GetRunMode = nullptr;
    GetExplorerServices().ActivateExplorerTab = nullptr;
    GetExplorerServices().ClickExplorerButton = nullptr;
    GetExplorerServices().ShowExplorerFolder = nullptr;
    GetExplorerServices().ExecuteExplorerCommand = nullptr;
    GetExplorerServices().OpenExplorerEffectSubPage = nullptr;
    GetEffectPageServices().ToggleInterlaceInterpolation = nullptr;
    GetEffectPageServices().ToggleAntiFlickerFilter = nullptr;
    GetEffectPageServices().ToggleCropEdgeStabilisation = nullptr;
    GetEffectPageServices().LoopFrameOfCurrentObject = nullptr;
    GetEffectPageServices().OpenMovieEffectsDialog = nullptr;
    GetRestorationServices().AskFreehandFilter = nullptr;
    GetRestorationServices().OpenAudioCleaningDialog = nullptr;
    GetEffectServices().OpenGaterDialog = nullptr;
    GetEffectServices().OpenLoopFinderDialog = nullptr;
    GetTempoServices().RunBpmFinderDialog = nullptr;
    GetTempoServices().OpenBpmWizard = nullptr;
    GetMixerServices().OpenMixerPanel = nullptr;
    GetMixerServices().OpenMixerWindow = nullptr;
    GetMixerServices().IsMixerOpen = nullptr;
    GetMixerServices().GetMixerProject = nullptr;
    GetTitleServices().CreateSlideshowSubtitles = nullptr;
    GetTitleServices().OpenCadrelle = nullptr;
}

TEST_F(CommandTableTest, GridViewOptimisationFitsTheViewAndRepaintsTheArranger)
{
    static std::vector<std::string> calls;
    static uint64_t drawModeFlags = 0;
    calls.clear();
    // The first replacement turns the motion into a text, so a wrong motion is seen in the list
    // and is not taken for the right one.
    GetViewServices().MoveView = [](ProjektInfo*, ViewMotion motion, int32_t, int32_t) {
        calls.push_back(motion == ViewMotion::ZoomToProject ? "zoom to project" : "other motion");
    };
    GetViewServices().RefreshProjectViews = [](ProjektInfo*, int) { calls.push_back("refresh"); };
    GetViewServices().RepaintArrangerWindow = [](ProjektInfo*) { calls.push_back("repaint"); };
    GetViewServices().GetDrawModeFlags = [](int32_t) { return drawModeFlags; };
    GetUsageCounterServices().CountUse = [](const char* key, const char*, uint32_t, int32_t, int32_t) {
        calls.push_back(std::string("count ") + key);
    };
    // The command marks the start and end markers with a flag, so both have to exist before it
    // runs.
    ASSERT_TRUE(SetStartEndMarkers(movie, 0, 1000));
    EXPECT_TRUE(Run(33122));
    // The order matters: the view is fitted first and drawn afterwards, so that the drawing shows
    // the new zoom.
    EXPECT_EQ(calls, (std::vector<std::string>{"count UseFitButton", "zoom to project", "refresh", "repaint"}));
    EXPECT_TRUE(FindStartMarker(movie)->mle_Flags & 0x200);
    EXPECT_TRUE(FindEndMarker(movie)->mle_Flags & 0x200);

    calls.clear();
    // This bit lies above the lower 32, so the flags have to stay 64 bits wide on their whole way.
    // Cut to 32 bits the value would be 0 and the storyboard would be treated as an arranger.
    drawModeFlags = 0x400000000ULL;
    EXPECT_TRUE(Run(33122));
    EXPECT_EQ(calls.back(), "refresh") << "the storyboard is not repainted as an arranger";
    // The replaced service still reads this static after the test, so it goes back to the value
    // without any mode flag.
    drawModeFlags = 0;
}

// One thumbnail (or the position label, when wider) covers the frames.
TEST_F(CommandTableTest, FrameZoomSpansTheFramesUnderOneThumbnail)
{
    static double seconds = 0;
    static int labelWidth = 0;
    // The visible area is 1000 pixels wide. The samples from 0 to 480000 are filled in because the
    // service returns them as well.
    GetViewServices().GetVisibleTrackArea = [](ProjektInfo*, int* pixels, int32_t* first, int32_t* last) {
        *pixels = 1000;
        *first = 0;
        *last = 480000;
        return true;
    };
    GetViewServices().GetWidestThumbnailWidth = [](ProjektInfo*) { return 50; };
    GetViewServices().MeasureViewText = [](ProjektInfo*, const char*) { return labelWidth; };
    GetViewServices().ZoomToTimeSpan = [](ProjektInfo*, double s) { seconds = s; };
    // The expected values are 1 ms below the full span. Thumbnails of 50 pixels fit 20 times: 20 *
    // 0.04 s is 0.8, so 0.799. A label of 80 pixels fits 12.5 times: 0.5, so 0.499. Five frames
    // give 20 * 0.2 s, so 3.999.
    movie->pi_FrameRate = 25.0;
    struct Case {
        UINT id;
        int label;
        double seconds;
    };
    // 1 frame is 40 ms, 5 frames 200 ms; 1000 pixels hold 20 thumbnails.
    for (const Case& c : {Case{33384, 40, 0.799}, Case{33384, 80, 0.499}, Case{33366, 10, 3.999}}) {
        SCOPED_TRACE(c.id);
        labelWidth = c.label;
        // Set back before every row, so that a command that does not zoom cannot pass with the
        // value of the row before.
        seconds = 0;
        EXPECT_TRUE(Run(c.id));
        EXPECT_NEAR(seconds, c.seconds, 1e-9);
    }
}

// The preset gets its extension; an existing file is replaced only after
// the user agrees, and a refusal asks for another name.
TEST_F(CommandTableTest, TransitionPresetIsSavedUnderAFreeOrAgreedName)
{
    static std::vector<std::string> saved;
    static std::vector<std::string> answers;
    static int asked = 0;
    saved.clear();
    asked = 0;
    GetProjectFileServices().SaveTransitionPreset = [](ProjektInfo*, PlayListEntry*, const char* path) {
        saved.emplace_back(path);
        // A real file is written, because the second part of the test needs one to exist under
        // this name.
        std::ofstream(path) << "preset";
        return true;
    };
    // The replaced file dialog hands out the prepared paths one by one. When none is left it
    // answers like a cancelled dialog, which also ends the repeated question.
    SetFileDialogAnswer([](const FileDialogRequest&, std::vector<std::string>* paths) {
        ++asked;
        if (answers.empty())
            return false;
        *paths = {answers.front()};
        answers.erase(answers.begin());
        return true;
    });
    // The path has no extension. The expected .TRP is added by the command and has to be there
    // before it looks for an existing file.
    const std::string path = (dir.Path() / "cut").string();
    answers = {path};
    EXPECT_TRUE(Run(34213));
    EXPECT_EQ(saved, std::vector<std::string>{path + ".TRP"});

    // The same path is chosen twice, and both times the file from the first save is in the way.
    // The first question is refused, so the dialog opens again, and the second one is agreed to.
    answers = {path, path};
    sink.QueueAnswer(2); // "Annulla": another name is asked for
    sink.QueueAnswer(1); // "Sovrascrivi"
    asked = 0;
    EXPECT_TRUE(Run(34213));
    EXPECT_EQ(asked, 2);
    // One save from the first run and one from this run: the refused attempt must not have written
    // anything.
    EXPECT_EQ(saved.size(), 2u);
    const auto questions = sink.Events(UiEventKind::TwoButtons);
    // Two questions for two attempts. The first run asked none, since the file did not exist at
    // that time.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].text.find("esiste già"), std::string::npos) << questions[0].text;

    answers.clear();
    EXPECT_TRUE(Run(34213));
    EXPECT_EQ(saved.size(), 2u) << "cancelled";
    // The file dialog is put back here, because its replacement reads statics of this test.
    SetFileDialogAnswer(nullptr);
    GetMonitorServices().SetObjectTool = nullptr;
    GetEffectPageServices().ApplyMotionEffect = nullptr;
    GetEffectPageServices().OpenVideoCleaningDialog = nullptr;
    GetVideoServices().RunSceneRecognition = nullptr;
    GetImportServices().CreateFrameTable = nullptr;
    GetMainFrameServices().SaveObjectsAsPictures = nullptr;
    GetAudioEngineServices().SplitStereoToMono = nullptr;
    GetTitleServices().OpenTitleEditor = nullptr;
    GetTitleServices().EditObjectTitle = nullptr;
    GetTitleServices().InsertDefaultTitle = nullptr;
    GetTitleServices().UpdateTitleObjectBitmap = nullptr;
    GetTitleServices().SetTitle3DValue = nullptr;
    GetVideoServices().GetPopupMenuKind = nullptr;
    GetVideoServices().ApplyTransitionBetweenObjects = nullptr;
    GetVideoServices().FindTransitionFocusObject = nullptr;
    GetProjectFileServices().SaveTransitionPreset = nullptr;
    GetDiscServices().EditChapterMarkerSettings = nullptr;
    GetDiscServices().GenerateChapterMarkers = nullptr;
    GetViewServices().DrawMovieOverview = nullptr;
}

// The command of a key pressed alone in the frame's accelerators, 0 for none.
UINT FramePlainKeyCommand(char key)
{
    ACCEL entries[32];
    const int count = CopyAcceleratorTable(LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME)), entries, 32);
    // The flags must be exactly FVIRTKEY. The same letter together with Ctrl, Shift or Alt is
    // another entry and does not match.
    for (int i = 0; i < count; ++i)
        if (entries[i].key == key && entries[i].fVirt == FVIRTKEY)
            return entries[i].cmd;
    return 0;
}

TEST_F(SceneTest, SceneKeysCutAndTrimAtThePlayCursor)
{
    static int32_t cursor = 0;
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return cursor; };
    cursor = 5000;
    const int32_t copies = movie->pi_UndoPICount;
    // The key is turned into its command through the accelerator table and not by a fixed number.
    // If the key is missing, the id is 0 and the test stops here.
    ASSERT_TRUE(Run(FramePlainKeyCommand('T')));
    // Nothing is selected, so every object under the cursor is cut. The scene and the music become
    // two each, which makes five objects out of three.
    EXPECT_EQ(ObjectCount(), 5) << "the scene and the music under the cursor are both cut";
    // The existing object keeps the left part and ends at the cut. The right part is the new
    // object, so scene can still be used in the second step.
    EXPECT_EQ(scene->ple_EndZeit, 5000);
    EXPECT_EQ(movie->pi_UndoPICount, copies + 1);

    scene->ple_Flags |= PLE_SELECTED;
    // At 2000 both the shortened scene and the first part of the music lie under the cursor. The
    // selection limits the cut to the scene, so one object is added and not two.
    cursor = 2000;
    ASSERT_TRUE(Run(FramePlainKeyCommand('T')));
    EXPECT_EQ(ObjectCount(), 6) << "a selected scene under the cursor is cut alone";
    EXPECT_EQ(scene->ple_EndZeit, 2000);

    const UINT trimStart = FramePlainKeyCommand('K'), trimEnd = FramePlainKeyCommand('U');
    // The ids found for the two keys are checked by their status texts. The trimming itself is not
    // run here.
    EXPECT_EQ(StringTableText(trimStart), "Cancella inizio scena");
    EXPECT_EQ(StringTableText(trimEnd), "Cancella fine scena");
}

// The block commands tell the info bar once the movie holds their result,
// so that its length and scene count are the new ones.
TEST_F(SceneTest, BlockCommandsRefreshTheInfoBarWithTheNewMovie)
{
    static std::vector<int32_t> objectsSeen;
    static ProjektInfo* seen = nullptr;
    // The replacement has no captures, so it gets the movie through this static. It counts the
    // objects at the moment of the call, which shows whether the command had finished its work by
    // then.
    seen = movie;
    objectsSeen.clear();
    GetMainFrameServices().UpdateDiscFillLevel = [] {
        int32_t count = 0;
        for (SampleInfo* track : TracksOf(seen))
            for (PlayListEntry* object : ObjectsOf(track))
                count += object != nullptr;
        objectsSeen.push_back(count);
    };
    // The marked stretch from 0 to 10000 covers the whole first scene and half of the music, so
    // both take part in the block commands.
    SetStartEndMarkers(movie, 0, 10000);
    EXPECT_TRUE(Run(57634)); // copy: nothing changes
    EXPECT_TRUE(objectsSeen.empty());
    EXPECT_TRUE(Run(57637));
    // Pasting adds the copied scene and the copied piece of music to the three objects. A notice
    // sent too early would have counted three.
    EXPECT_EQ(objectsSeen, (std::vector<int32_t>{5})) << "the pasted scene and music counted";
    // The cut takes the two pasted objects away again and brings the count back to three.
    EXPECT_TRUE(Run(57635));
    EXPECT_EQ(objectsSeen.back(), 3) << "cut";
    // The markers are set again before the next command, so it does not depend on where the cut
    // has left them.
    SetStartEndMarkers(movie, 0, 10000);
    EXPECT_TRUE(Run(32978));
    EXPECT_LT(objectsSeen.back(), 3) << "deleted";
    SetStartEndMarkers(movie, 0, 5000);
    EXPECT_TRUE(Run(32979));
    // Four notices in all, from paste, cut, delete and crop. The copy has sent none.
    EXPECT_EQ(objectsSeen.size(), 4u) << "cropped";
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
}

TEST_F(SceneTest, MovieSplitMovesTheMarkersBehindTheCursorBack)
{
    static std::vector<std::string> calls;
    static bool splits = false;
    calls.clear();
    GetEditingServices().SplitMovieAtPosition = [](ProjektInfo* p, int32_t position, int32_t end, int, int) {
        calls.push_back("split " + std::to_string(position) + " " + std::to_string(end));
        // The service returns the new movie, or null when nothing was split. The movie itself
        // serves as a non-null answer in the second run.
        return splits ? p : nullptr;
    };
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return 30000; };
    // Both markers lie behind the cursor at 30000 and would point into the part that is split off.
    ASSERT_TRUE(SetStartEndMarkers(movie, 35000, 38000));
    EXPECT_TRUE(Run(33481));
    EXPECT_EQ(calls, std::vector<std::string>{"split 30000 40000"});
    // The service was called but returned null, so the markers have to stay. They may be moved
    // after a successful split alone.
    EXPECT_EQ(GetStartMarkerPosition(movie), 35000) << "no new movie: nothing moves";
    splits = true;
    EXPECT_TRUE(Run(33481));
    // The start marker goes to the beginning and the end marker to 40000, the end that was also
    // passed to the split.
    EXPECT_EQ(GetStartMarkerPosition(movie), 0);
    EXPECT_EQ(GetEndMarkerPosition(movie), 40000);
    GetViewServices().LoadMovieIntoProject = nullptr;
    GetViewServices().ApplyObjectChoice = nullptr;
    GetViewServices().StepObjectChoice = nullptr;
    GetViewServices().HasObjectChoices = nullptr;
    GetViewServices().StoryboardJoinWithNext = nullptr;
    GetViewServices().ShowFromStartMarker = nullptr;
    GetViewServices().ShowToEndMarker = nullptr;
    GetViewServices().MoveCursorToEdge = nullptr;
    GetViewServices().ToggleObjectDisplay = nullptr;
    GetEditingServices().ExportMovieFile = nullptr;
    GetEditingServices().SplitMovieAtPosition = nullptr;
    GetEditingServices().SwitchSelectedObjectsOption = nullptr;
    GetEditingServices().RemoveGapsOfSelection = nullptr;
    GetEditingServices().CreateWaveformImages = nullptr;
    GetEditingServices().ShowAudioVideoOffsetDialog = nullptr;
    GetModelServices().GetAudioVideoOffsetObject = nullptr;
    GetProjectFileServices().ImportProjectsDialog = nullptr;
    GetEditingServices().LoadObjectVideoEffects = nullptr;
    GetEditingServices().SaveObjectEffectsAsIfx = nullptr;
    GetMusicServices().OpenBarcadonDialog = nullptr;
}

// The movie selector's menu lists the open movies above its own entries;
// it opens at the selector control of the project's frame.
TEST_F(CommandTableTest, MovieSelectorMenuListsTheOpenMoviesAtItsControl)
{
    static std::vector<std::pair<UINT, std::string>> items;
    items.clear();
    static COLORREF background = 0;
    // The skin's menu colours reach the menu.
    ShellServices& shell = GetShellServices();
    const auto skinColor = shell.GetCommonSkinColor;
    // The index is put into the blue part of the colour. The background found at the end, with
    // blue 18, therefore tells which colour number the menu asked for.
    shell.GetCommonSkinColor = [](int index) { return RGB(10, 20, index); };
    WNDCLASS wc{};
    wc.lpszClassName = "MenuReader";
    // The command does not return while the menu is open, so a timer message has to look at the
    // menu from inside. It arrives through the message loop that the menu runs.
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_TIMER)
            return DefWindowProc(hwnd, message, wParam, lParam);
        // Without an open menu the timer simply fires again. It is stopped after a menu has been
        // read, so the reader also waits for a menu that opens later.
        if (HMENU menu = GetTrackedPopupMenu()) {
            // The owner-drawn menu keeps the texts of its entries by command.
            auto* skinned = dynamic_cast<JX_Menu*>(CMenu::FromHandlePermanent(menu));
            for (int i = 0; skinned && i < GetMenuItemCount(menu); ++i) {
                const UINT id = GetMenuItemID(menu, i);
                char text[256] = "";
                skinned->GetItemText(id, text, sizeof text, MF_BYCOMMAND);
                items.emplace_back(id, text);
            }
            if (skinned)
                background = skinned->GetBackgroundColor();
            // When this environment variable is set, a picture of the menu is written to the path
            // it names. The checks do not depend on it.
            if (const char* png = std::getenv("TEV_MENU_PNG")) {
                std::vector<uint32_t> pixels;
                SIZE size{};
                (void)WriteWindowPng(GetTrackedPopupWindow(0), png, &pixels, &size);
            }
            KillTimer(hwnd, 1);
            // Closes the menu, which lets the waiting command return to the test. Without it the
            // test would hang in the menu's loop.
            EndMenu();
        }
        return 0;
    };
    RegisterClass(&wc);
    HWND reader = CreateWindowEx(0, "MenuReader", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetTimer(reader, 1, 10, nullptr);

    // The frame has no selector control yet. The command is accepted but must not open a menu,
    // since it has no place to put it.
    EXPECT_TRUE(Run(33490));
    EXPECT_TRUE(items.empty()) << "no selector control: no menu";

    // For a child window the menu argument is the control's id. It has to be the number of the
    // command, because that is how the selector is found in the frame.
    HWND selector = CreateWindowEx(0, "BUTTON", "Film", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20,
                                   FrameOf(movie)->GetSafeHwnd(), reinterpret_cast<HMENU>(33490), nullptr, nullptr);
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(Run(33490));
    // One open movie gives one entry at the top, and the menu's own entries end with the two
    // commands 33114 and 33115. The test stops on another count, because the next lines use fixed
    // places.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].first, 32854u);
    EXPECT_EQ(items[0].second, document->GetTitle().GetString());
    EXPECT_EQ(items[2], (std::pair<UINT, std::string>{33114, "Nuovo film"}));
    EXPECT_EQ(items[3].first, 33115u);
    EXPECT_EQ(background, RGB(10, 20, 18)) << "the skin's menu background";
    // The skin is a shared service, so its own colours are put back before the windows go.
    shell.GetCommonSkinColor = skinColor;
    DestroyWindow(selector);
    DestroyWindow(reader);
}

TEST_F(CommandTableTest, RangePlaySwitchAndSceneOverviewButtons)
{
    movie->pi_PlayMode = 0;
    EXPECT_TRUE(Run(35146));
    EXPECT_EQ(movie->pi_PlayMode, 0x08);
    // The first play unit is made to look as if it were playing this movie in range mode. The
    // command then has to change the running unit along with the movie's own setting.
    PlayUnits[0].pu_Project = movie;
    PlayUnits[0].pu_PlayFlags = 0x08;
    SetPlayingFlag(true);
    EXPECT_TRUE(Run(35146));
    // The playing flag and the unit's project are taken back at once, before the checks, so
    // nothing later meets a playback that does not exist.
    SetPlayingFlag(false);
    PlayUnits[0].pu_Project = nullptr;
    EXPECT_EQ(movie->pi_PlayMode, 0);
    EXPECT_EQ(PlayUnits[0].pu_PlayFlags, 0u) << "the running unit follows";

    static int layout = 1;
    GetMainFrameServices().GetCurrentLayoutNumber = [] { return layout; };
    HWND button = CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, main->GetSafeHwnd(), nullptr,
                                 nullptr, nullptr);
    RecordedState state(34737);
    // The rule shows or hides the control that belongs to the state, and this is where it finds
    // it. A button made by the test takes the place of the one in the tool bar.
    state.m_pOther = CWnd::FromHandle(button);
    // Asks the rule of one command and reads the result from the button. Both commands share the
    // button, so each answer also has to undo the one before.
    const auto visible = [&](UINT id) {
        state.m_nID = id;
        document->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return (GetWindowLong(button, GWL_STYLE) & WS_VISIBLE) != 0; // the fixture's frame is not shown
    };
    EXPECT_TRUE(visible(34737));
    EXPECT_FALSE(visible(34740));
    // The two entries are opposites: one is visible in the usual layout and the other in the
    // overview layout. Both are asked in each layout to make sure that exactly one shows.
    layout = kSceneOverviewLayout;
    EXPECT_FALSE(visible(34737)) << "maximised: only the restore button";
    EXPECT_TRUE(visible(34740));
    DestroyWindow(button);
    GetMainFrameServices().MainFrameScreenCommand = nullptr;
    GetMainFrameServices().SetMainScreenMode = nullptr;
    GetMainFrameServices().ToggleLayoutWindows = nullptr;
    GetMainFrameServices().ToggleStandardLayout = nullptr;
    GetMainFrameServices().GetCurrentLayoutOptions = nullptr;
    GetMainFrameServices().GetCurrentLayoutNumber = nullptr;
    GetMainFrameServices().SetCurrentLayout = nullptr;
    GetMainFrameServices().IsLayoutWindowVisible = nullptr;
    GetMainFrameServices().OpenDownloadLink = nullptr;
    GetMainFrameServices().EditMixdownInMusicEditor = nullptr;
}

// The store-range keys keep the marked range under range keys 1 to 10 (and
// 12); an empty range stores nothing.
TEST_F(CommandTableTest, MarkedRangeIsStoredUnderItsRangeKey)
{
    // Equal ends mean that nothing is marked. The command is accepted but must not create an
    // entry.
    movie->RangeInfo.ri_Left = movie->RangeInfo.ri_Right = 100;
    EXPECT_TRUE(Run(32990));
    EXPECT_EQ(FindRangeByShortName(movie, "A"), nullptr) << "empty range";
    // The ends are the wrong way round, as after marking from right to left. The stored range has
    // to be in order, from 1000 to 4000.
    movie->RangeInfo.ri_Left = 4000;
    movie->RangeInfo.ri_Right = 1000;
    EXPECT_TRUE(Run(32990));
    // Command 32990 stores under the first key and 32999 under the tenth. The next number, 33000,
    // goes on with key 12, so the step from number to key is not even.
    EXPECT_TRUE(Run(32999));
    EXPECT_TRUE(Run(33000));
    for (const char* key : {"A", "X", "V"}) {
        SCOPED_TRACE(key);
        const RangeListEntry* range = FindRangeByShortName(movie, key);
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->rle_Start, 1000);
        EXPECT_EQ(range->rle_End, 4000);
    }
    EXPECT_EQ(FindRangeByShortName(movie, "C"), nullptr) << "key 11 has no command";
}

} // namespace

// 36844 freezes the current object on the edit screen; on the record screen
// the first picture or video, which it selects first.
TEST_F(SceneTest, TheFrameLoopTakesTheCurrentObjectOrOnTheRecordScreenTheFirstPicture)
{
    static PlayListEntry* given = nullptr;
    static int screen = 1;
    GetEffectPageServices().LoopFrameOfCurrentObject = [](ProjektInfo*, PlayListEntry* object) { given = object; };
    GetMainFrameServices().GetMainScreenMode = [] { return screen; };
    // The second scene is made current and the first is left unselected, so the two rules give
    // different objects: the edit screen must take the second and the record screen the first.
    PlayListEntry* second = NextEntry(scene);
    second->ple_Flags3 |= PLE3_CURRENT;
    scene->ple_Flags &= ~PLE_SELECTED;

    EXPECT_TRUE(Run(36844));
    EXPECT_EQ(given, second);
    // On the edit screen the selection is not touched. The same check after the change of screen
    // expects the opposite.
    EXPECT_FALSE(scene->ple_Flags & PLE_SELECTED);
    // Value 0 is the record screen. The current object stays the same, so the different result
    // comes from the screen.
    screen = 0;
    EXPECT_TRUE(Run(36844));
    EXPECT_EQ(given, scene);
    EXPECT_TRUE(scene->ple_Flags & PLE_SELECTED);

    GetEffectPageServices().LoopFrameOfCurrentObject = nullptr;
    GetMainFrameServices().GetMainScreenMode = nullptr;
}

// 33591 and 34289 open the movie effect settings on the master object, the
// latter on the TV size tab.
TEST_F(SceneTest, VideoCleaningOpensOnTheSelectedVisualObjectOrSaysWhyNotOnce)
{
    static PlayListEntry* given = nullptr;
    // Cleared so that the check for nullptr after the first run shows that the dialog was not
    // opened.
    given = nullptr;
    GetEffectPageServices().OpenVideoCleaningDialog = [](ProjektInfo*, PlayListEntry* object) { given = object; };
    EXPECT_TRUE(Run(33370));
    EXPECT_EQ(given, nullptr);
    const auto boxes = sink.Events(UiEventKind::Box);
    // One box for one refusal. The count is checked again after the successful run, where the
    // command must add no further message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Non ci sono oggetti video o bitmap selezionati per avviare la finestra di dialogo \"Video Cleaning\".");
    // A video counts as a visual object, so the same command now opens the dialog on it.
    scene->ple_Flags |= PLE_SELECTED;
    EXPECT_TRUE(Run(33370));
    EXPECT_EQ(given, scene);
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "no further message";
    GetEffectPageServices().OpenVideoCleaningDialog = nullptr;
}

TEST_F(SceneTest, TheMovieEffectSettingsOpenOnTheMasterObject)
{
    static PlayListEntry* given = nullptr;
    // Starts at -1, which is no tab, so the expected 0 has to come from the call.
    static int tab = -1;
    GetEffectPageServices().OpenMovieEffectsDialog = [](ProjektInfo*, PlayListEntry* object, int page) {
        given = object;
        tab = page;
    };
    // The master track is in a list of its own, apart from the movie's normal tracks. Its first
    // entry is the master object.
    SampleInfo* masterTrack = FirstEntry<SampleInfo>(&movie->pi_MasterTrackList);
    ASSERT_NE(masterTrack, nullptr);
    // A scene is made current so that a command which takes the current object would be noticed.
    // Both commands have to pass the master object all the same.
    scene->ple_Flags3 |= PLE3_CURRENT;
    PlayListEntry* master = FirstEntry<PlayListEntry>(&masterTrack->si_PlayListEntryList);
    ASSERT_NE(master, nullptr) << "a new movie has its master object";
    EXPECT_TRUE(Run(33591));
    EXPECT_EQ(given, master);
    EXPECT_EQ(tab, 0);
    EXPECT_TRUE(Run(34289));
    EXPECT_EQ(given, master);
    // The two commands differ in the tab alone: 33591 opens the first one and 34289 the second.
    EXPECT_EQ(tab, 1);
    GetEffectPageServices().OpenMovieEffectsDialog = nullptr;
}
