// The command table of project windows: each command id reaches its
// handler, and each update rule gives the state the menus show.
#include "DocumentFixture.h"

#include "shell/CommandStateRules.h"
#include "shell/SaveSampleBase.h"

#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"

#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/mfc/CmdTarget.h"

#include <cstring>
#include <functional>
#include <optional>

namespace {

// The state an update rule gave: unset when it left it alone.
class RecordedState : public CCmdUI {
public:
    explicit RecordedState(UINT id) { m_nID = id; }
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check != 0; }
    std::optional<bool> enabled;
    std::optional<bool> checked;
};

struct Settings {
    static inline uint32_t factorsFlags = 0;
    static void Install(uint32_t flags)
    {
        factorsFlags = flags;
        GetDocumentSettingsHost().GetWord = [](SettingWord word) {
            return word == SettingWord::FactorsFlags ? factorsFlags : 0u;
        };
    }
};

constexpr uint32_t kGateOpen = 0x80;

class CommandTableTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        ASSERT_NE(movie, nullptr);
        document = Documents()[0];
    }
    bool Run(UINT id) { return document->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; }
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

TEST_F(CommandTableTest, NewObjectColourIsTheBackgroundAndTheOtherCommandTheForeground)
{
    NewSampleParams params;
    params.Init();
    params.nsp_MediaFlags = MF_VIDEO | MF_TRACK;
    params.nsp_Length = 1000;
    SampleInfo* sample = CreateSample(nullptr, &params, nullptr, false);
    ASSERT_NE(sample, nullptr);
    SampleInfo* track = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    PlayListEntry* object = CreatePlayListEntry(__FILE__, __LINE__);
    object->ple_SI = sample;
    LockSample(sample);
    object->ple_EndZeit = object->ple_EndSample = 1000;
    object->ple_Flags |= PLE_SELECTED;
    InsertObjectSorted(object, track, true);
    const auto saved = GetRequesterServices().ChooseColor;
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
    EXPECT_EQ(object->ple_BGColor, RGB(10, 20, 30));
    GetRequesterServices().ChooseColor = saved;
    RemovePlayListEntry(track, object);
    DeleteSample(nullptr, sample);
}

TEST_F(CommandTableTest, AcceptedCommandsWithoutActionAndUnknownOnes)
{
    const ProjektInfo copy = *movie;
    EXPECT_TRUE(Run(32783)) << "accepted, does nothing";
    EXPECT_TRUE(Run(52100)) << "inside an accepted range";
    EXPECT_EQ(std::memcmp(&copy, movie, sizeof copy), 0);
    EXPECT_FALSE(Run(40000)) << "not a command of project windows";
}

TEST_F(CommandTableTest, ChoosingAnOpenMovieBeyondTheLastActivatesTheLast)
{
    ProjektInfo* second = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(second, nullptr);
    main->MDIActivate(FrameOf(movie));
    EXPECT_EQ(Update(35288).enabled, false) << "no movie before the first";
    EXPECT_EQ(Update(35289).enabled, true);
    EXPECT_TRUE(Run(32854 + 40));
    EXPECT_EQ(GetActiveDocumentProjekt(), second);
    EXPECT_TRUE(Update(32854 + 40).checked.value_or(false) == (document->GetProject() == second));
}

TEST_F(CommandTableTest, CommandAfterHelpClickOnlyConsumesTheFlag)
{
    constexpr uint32_t kMark = 0x400; // tells the old movie from a new one
    movie->pi_Flags |= kMark;
    SetHelpCommandFlag();
    Run(33114);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_TRUE(Documents()[0]->GetProject()->pi_Flags & kMark) << "the help request was served instead";
    EXPECT_FALSE(ConsumeHelpCommandFlag()) << "and the flag consumed";
    SetHelpCommandFlag();
    Run(33114);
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
    const auto range = [](ProjektInfo* p) {
        p->RangeInfo.ri_Left = 10;
        p->RangeInfo.ri_Right = 500;
    };
    const auto noRange = [](ProjektInfo* p) { p->RangeInfo.ri_Left = p->RangeInfo.ri_Right = 10; };
    const auto nothing = [](ProjektInfo*) {};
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::Install(c.settings);
        c.before(movie);
        const RecordedState state = Update(c.id);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.checked, c.checked);
    }
}

TEST_F(CommandTableTest, UndoBecomesAvailableWithAnOlderCopy)
{
    EXPECT_FALSE(Update(33070).enabled.value_or(true));
    CreateUndoProjekt(movie);
    EXPECT_TRUE(Update(33070).enabled.value_or(false));
    Run(33070);
    EXPECT_EQ(movie->pi_UndoIndex, 1);
    EXPECT_TRUE(Update(33071).enabled.value_or(false)) << "redo after an undo";
}

TEST_F(CommandTableTest, StoryboardModeDisablesRangeCommands)
{
    Settings::Install(kGateOpen);
    GetDocumentViewHost().GetDrawModeFlags = [](int32_t mode) { return mode == 2 ? uint64_t{0x100} : 0; };
    movie->RangeInfo.ri_Left = 0;
    movie->RangeInfo.ri_Right = 100;
    movie->pi_DrawMode = 2;
    EXPECT_EQ(Update(57634).enabled, false);
    movie->pi_DrawMode = 0;
    EXPECT_EQ(Update(57634).enabled, true);
}

TEST_F(CommandTableTest, SwitchesChangeTheSettingsRecord)
{
    const SaveSampleBaseInfo kept = SaveSampleBase;
    SaveSampleBase.Flags = 0;
    SaveSampleBase.GridFlags = 0;
    Run(34456);
    EXPECT_EQ(SaveSampleBase.Flags, 0x8);
    EXPECT_EQ(Update(34456).checked, true);
    Run(34456);
    EXPECT_EQ(SaveSampleBase.Flags, 0);
    EXPECT_EQ(Update(34544).checked, true) << "ticked while bit 2 is clear";
    Run(34544);
    EXPECT_EQ(SaveSampleBase.GridFlags, 0x4);
    EXPECT_EQ(Update(34544).checked, false);
    SaveSampleBase = kept;
}

TEST_F(CommandTableTest, AudioOutputSwitchesBackToWaveOut)
{
    const SaveSampleBaseInfo kept = SaveSampleBase;
    SaveSampleBase.Flags2 |= 0x20;
    PlayUnits[0].pu_DirectSound = true;
    EXPECT_EQ(Update(33266).checked, true);
    Run(33266);
    EXPECT_EQ(SaveSampleBase.Flags2 & 0x20, 0);
    EXPECT_FALSE(PlayUnits[0].pu_DirectSound);
    EXPECT_EQ(SampleBase->sb_PlayBufferNumber, 4);
    EXPECT_EQ(Update(33266).checked, false);
    EXPECT_EQ(Update(33266).enabled, true) << "nothing plays";
    SaveSampleBase = kept;
}

TEST_F(CommandTableTest, MuteSwitchesEveryOpenMovie)
{
    ProjektInfo* other = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Update(34963).checked, false);
    Run(34963);
    EXPECT_EQ(Update(34963).checked, true);
    RecordedState state(34963);
    Documents()[1]->OnCmdMsg(34963, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_EQ(state.checked, true) << "the other movie is muted too";
    Run(34963);
    EXPECT_EQ(Update(34963).checked, false);
}

TEST_F(CommandTableTest, ViewCommandsReachTheViewsWithTheirArguments)
{
    struct Call {
        ViewMotion motion;
        int32_t a, b;
        bool operator==(const Call&) const = default;
    };
    static std::vector<Call> calls;
    calls.clear();
    GetDocumentViewHost().MoveView = [](ProjektInfo*, ViewMotion motion, int32_t a, int32_t b) {
        calls.push_back({motion, a, b});
    };
    struct Case {
        UINT id;
        Call call;
    };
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
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0] == c.call);
    }
}

TEST_F(CommandTableTest, NumberedMarkersFollowThePlayCursor)
{
    static int32_t cursor = 0;
    GetPlaybackServices().GetPlayPosition = [](ProjektInfo*) { return cursor; };
    const auto numbered = [&](const char* name) { return FindCursorEntry(movie, 5, name); };
    cursor = 1000;
    Run(33093);
    ASSERT_NE(numbered("2"), nullptr);
    EXPECT_EQ(numbered("2")->mle_StartSample, 1000);
    cursor = 3000;
    Run(33093);
    EXPECT_EQ(numbered("2")->mle_StartSample, 3000) << "moved, not made again";
    Run(33092);
    EXPECT_EQ(numbered("1")->mle_StartSample, 3000);
    int32_t count = 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
        count += m->mle_Type == 5;
    EXPECT_EQ(count, 2);
    cursor = 0;
    Run(33022);
    EXPECT_EQ(GetStartMarkerPosition(movie), 3000) << "the start marker went to marker 2";
}

} // namespace
