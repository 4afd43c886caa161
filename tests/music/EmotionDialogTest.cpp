// The emotion generator dialog on the offscreen screen, opened by the
// document's command on a real arrangement with a style folder of one
// style: its lists, the emotion markers it places, a generation with OK or
// Cancel, a close asked for in the middle of a run, and a folder without
// styles.
#include "tests/support/EmotionStyle.h"

#include "music/EmotionDialog.h"
#include "music/EmotionMarkers.h"
#include "music/EmotionProgress.h"
#include "music/EmotionRandom.h"

#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "KeptServiceTables.h"
#include "PlainWindowClass.h"
#include "ResourceIds.h"

#include "core/HeadlessUiSink.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "listeners/TransportServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "model/ModelDump.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/ToolTips.h"
#include "model/Undo.h"
#include "shell/OnlineServices.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using tev::test::Pump;

// The callbacks that the tests put into the service tables capture nothing, so what they see goes
// into namespace-scope variables like these two. Such values outlive a test, which is why SetUp
// sets them back.
int g_cutAdaptations = 0;
ProjektInfo* g_cutProject = nullptr;

// Sets up one style with a single emotion and an arrangement of twelve seconds at 48 kHz with
// sound on its first track. The tests then work through messages to the dialog's controls, and
// check the arrangement, the engine and the files on disk.
class EmotionDialogTest : public emotionstyle::EmotionStyleTest {
protected:
    void SetUp() override
    {
        EmotionStyleTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir / "skin");
        // A fixed seed, so that the random choices are the same in each run.
        SeedEmotionRandom(5);
        g_cutAdaptations = 0;
        g_cutProject = nullptr;
        // The third argument counts beats of half a second: 4 beats are 88200 samples at 44.1 kHz,
        // and the 24 beats of the bed below are twelve seconds.
        const std::string a = Loop("a", 110, 4), b = Loop("b", 220, 4), c = Loop("c", 330, 4);
        // The three loops of four beats lie end to end at beats 0, 4 and 8. The emotion opens with
        // a marker at beat 0 and is closed by the one at beat 12, where the last loop ends.
        StyleVip({"SO_Bass"}, {{0, 0, a}, {0, 4, b}, {0, 8, c}},
                 {{0, "e{Calm 4 64}"}, {4, "A"}, {8, "B"}, {12, "e{Calm}"}});
        // Emotion1 in [Names] has to match the name in the project's e{...} markers. The [Names_I]
        // entry is the one the user sees: the marker label is expected to read "Calma", while the
        // engine reports the style by its plain name.
        tev::test::WriteFileText(dir / "style/style.inf",
                                 "[Speed]\nBPM=120\n[Names]\nStyle=Demo\nEmotion1=Calm\n"
                                 "[Names_I]\nStyle=Demo\nEmotion1=Calma\n"
                                 "[Paths]\nVIPFile=Style.VIP\nPreview1=a.wav\n");
        SetStyleFolder(dir / "style");
        arrangement = UserArrangement();
        // A fatal failure in SetUp skips the test body, but TearDown still runs. No test therefore
        // sees a null arrangement, while the cleanup has to cope with a half-finished setup.
        ASSERT_NE(arrangement, nullptr);
        // Twelve seconds of the user's material on the first track.
        const std::string bed = Loop("bed", 55, 24, work);
        ASSERT_NE(
            AddFileToArrangement(bed.c_str(), bed.c_str(), 0, 0, arrangement, INSERT_OPTION_UPDATE_END, 1, 0, 0, -1),
            nullptr);
        // The marked range covers just the material: 12 * 48000 = 576000 samples.
        ASSERT_EQ(SetStartEndMarkers(arrangement, 0, 12 * arrangement->pi_Periods), 1);
        // The undo step and the dump come last, once the material and the range are in place. A
        // cancelled dialog has to lead back to this state, and anything changed after this point
        // would show up as a difference.
        CreateUndoProjekt(arrangement);
        before = DumpProjekt(arrangement, DUMP_CANONICAL | DUMP_NO_UNDO);
    }
    // The dialog goes first, while the arrangement, the engine and the skin it works with are
    // still there, and the pump handles what its closing left in the queue. The close is also
    // called when a test has already closed the dialog itself.
    void TearDown() override
    {
        EmotionDialogClose();
        Pump();
        DeleteEngine();
        skin.reset();
        EmotionStyleTest::TearDown();
    }
    static void SetStyleFolder(const std::string& folder)
    {
        // A longer path would be cut to the size of the field, still with its terminating zero.
        // The folder has to be set before the dialog opens, because the lists are filled then.
        std::snprintf(SaveSampleBase.BarcadonStyles, sizeof SaveSampleBase.BarcadonStyles, "%s", folder.c_str());
    }
    CEmotionControlDlg* Open()
    {
        // The command answers false when it opens the dialog as well as when one is already open,
        // so the result tells nothing about success. The dialog is fetched separately, and callers
        // check it for null. EXPECT is used because the ASSERT macros need a function returning
        // void.
        EXPECT_FALSE(OpenEmotionGenerator(arrangement));
        Pump();
        return GetEmotionDialog();
    }
    static std::string Text(CWnd& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return std::string(text);
    }
    static void Click(CWnd& dialog, int id)
    {
        // This is the notification a button sends to its parent, delivered directly. The handler
        // has finished when SendMessage returns, so a whole generation is done by then, and the
        // pump only handles messages posted meanwhile. The check state of a box is not changed by
        // it, so tests set that with CheckDlgButton first.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
        Pump();
    }
    // Generated music is looked for on the track with index 4, away from the user's material on
    // track 0. The result holds plain pointers to entries the arrangement owns, so it has to be
    // asked for again after anything that may remove them.
    std::vector<PlayListEntry*> Music()
    {
        std::vector<PlayListEntry*> out;
        for (PlayListEntry* o : ObjectsOf(GetProjektTrackAt(arrangement, 4)))
            out.push_back(o);
        return out;
    }
    // The end marker has the emotion type too and is counted: one inserted emotion gives 2.
    int EmotionMarkers()
    {
        int n = 0;
        for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
            n += m->mle_Type == MARKER_EMOTION;
        return n;
    }

    KeptServiceTables kept;
    HeadlessUiSink ui;
    // The scope refers to ui and so has to be declared after it. Members are destroyed in reverse
    // order, which ends the scope while the sink still exists.
    UiSinkScope scope{ui};
    // Held by pointer because it can only be built in SetUp, and because TearDown has to drop it
    // before the base fixture cleans up.
    std::unique_ptr<InstalledSkin> skin;
    ProjektInfo* arrangement = nullptr;
    // The canonical dump from the end of SetUp, without the undo steps, so that steps added by the
    // dialog do not count as a difference.
    std::string before;
};

TEST_F(EmotionDialogTest, TheStyleFolderFillsTheListsAndTheEngineTakesTheStyle)
{
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(EmotionDialogIsOpen());
    auto* styles = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_ECA_STYLE_LIST));
    // The one style of the folder and, as the last entry, the offer to buy more.
    ASSERT_EQ(styles->GetCount(), 2);
    CString name;
    styles->GetLBText(0, name);
    EXPECT_EQ(std::string(name), "Demo");
    styles->GetLBText(1, name);
    EXPECT_EQ(std::string(name), "Compra altri stili online...");
    auto* emotions = static_cast<CListBox*>(dialog->GetDlgItem(IDC_ECA_EMOTION_LIST));
    ASSERT_EQ(emotions->GetCount(), 1);
    // The first emotion is already selected after opening. Other tests rely on this when they
    // insert or generate without choosing one.
    EXPECT_EQ(emotions->GetCurSel(), 0);
    EXPECT_STREQ(GetEngine()->Style().name, "Demo");
    EXPECT_EQ(Text(*dialog, IDC_ECA_GENERATE), "Crea soundtrack");
    EXPECT_FALSE(OpenEmotionGenerator(arrangement));
    EXPECT_EQ(GetEmotionDialog(), dialog) << "no second dialog";
    tev::test::Screenshot(dialog->GetSafeHwnd(), "emotion-dialog");

    // The shop entry without the online services: the emotion list stays empty.
    styles->SetCurSel(1);
    // SetCurSel changes the selection without notifying the parent, so the change the user would
    // cause has to be sent by hand.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ECA_STYLE_LIST, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(styles->GetSafeHwnd()));
    EXPECT_EQ(emotions->GetCount(), 0);
}

TEST_F(EmotionDialogTest, GenerateFillsTheArrangementAndOkKeepsPlainMusic)
{
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(*dialog, IDC_ECA_GENERATE); // nothing placed: the range is filled automatically
    // At least one emotion and the end marker behind the last one.
    EXPECT_GE(EmotionMarkers(), 2);
    const std::vector<PlayListEntry*> music = Music();
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music[0]->ple_StartZeit, 0);
    // The flag tells music of the open dialog from the user's own objects. OK takes it away, and
    // from then on the music is ordinary material.
    EXPECT_TRUE(music[0]->ple_Flags2 & PLE2_EMOTION_MUSIC);
    EXPECT_EQ(Text(*dialog, IDC_ECA_GENERATE), "Crea variazione");
    EXPECT_TRUE(dialog->GetDlgItem(IDC_ECA_VARY_SELECTED)->IsWindowVisible());
    const std::string file = music[0]->ple_PI->pi_SourceFileName;
    // The loops of the style are at 44.1 kHz, so this shows that the music is written at the
    // arrangement's rate and not at that of its sources.
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-r", file}).output, "48000\n");

    GetVideoServices().CutsToBeats = [](ProjektInfo*) { ++g_cutAdaptations; };
    Click(*dialog, IDOK);
    EXPECT_EQ(g_cutAdaptations, 0) << "sound alone has no cuts to adapt";
    EXPECT_FALSE(EmotionDialogIsOpen());
    // The size is checked with ASSERT because the next line takes the first element.
    ASSERT_EQ(Music().size(), music.size());
    EXPECT_FALSE(Music()[0]->ple_Flags2 & PLE2_EMOTION_MUSIC);
    EXPECT_EQ(EmotionMarkers(), 0);
    // After OK the arrangement goes on playing this file, so unlike after Cancel it has to stay on
    // disk.
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(EmotionDialogTest, OkMovesThePictureCutsOntoTheBeatsUnlessTheUserSaysNo)
{
    GetVideoServices().CutsToBeats = [](ProjektInfo* project) {
        ++g_cutAdaptations;
        g_cutProject = project;
    };
    PlayListEntry* bed = FirstEntry<PlayListEntry>(&GetProjektTrackAt(arrangement, 0)->si_PlayListEntryList);
    ASSERT_NE(bed, nullptr);
    // The counter is not set back between the rounds, so the order matters: the refusal has to
    // come first and leave it at 0, then the accepted adaptation brings it to 1.
    for (const bool adapt : {false, true}) {
        CEmotionControlDlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        Click(*dialog, IDC_ECA_GENERATE);
        // The flag is set between the generation and OK: the music is made for sound alone, and
        // the closing finds a picture. It is taken away after OK so that the next round starts
        // like the first.
        bed->ple_SI->si_MediaFlags |= MF_PICTURE; // the user's material now holds a picture
        if (!adapt) {
            // Clearing the box and telling the dialog are two steps, as the click message alone
            // leaves the box as it is. The second round does not touch the box and still gets its
            // cuts adapted, so a newly opened dialog has it checked.
            dialog->CheckDlgButton(IDC_ECA_CUT_ADAPTATION, BST_UNCHECKED);
            Click(*dialog, IDC_ECA_CUT_ADAPTATION);
        }
        Click(*dialog, IDOK);
        bed->ple_SI->si_MediaFlags &= ~MF_PICTURE;
        EXPECT_EQ(g_cutAdaptations, adapt ? 1 : 0);
    }
    EXPECT_EQ(g_cutProject, arrangement);
}

TEST_F(EmotionDialogTest, CancelPutsTheArrangementBackAndTheMusicFilesGo)
{
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(*dialog, IDC_ECA_INSERT);
    EXPECT_EQ(EmotionMarkers(), 2) << "the emotion at the cursor and the end marker";
    Click(*dialog, IDC_ECA_GENERATE);
    ASSERT_FALSE(Music().empty());
    // The path is copied into a string because the object and its file information go away with
    // Cancel.
    const std::string file = Music()[0]->ple_PI->pi_SourceFileName;
    Click(*dialog, IDCANCEL);
    EXPECT_FALSE(EmotionDialogIsOpen());
    EXPECT_FALSE(fs::exists(file));
    // Comparing the whole dump covers the markers that Insert placed as well as the music.
    EXPECT_EQ(DumpProjekt(arrangement, DUMP_CANONICAL | DUMP_NO_UNDO), before);
}

TEST_F(EmotionDialogTest, MarkersBeyondTheMovieComeIntoItAndCancelPutsThemBack)
{
    // The movie's room reaches past its last object, as an empty movie's does.
    const int32_t second = arrangement->pi_Periods;
    // The room is 40 seconds while the sound ends at 12, so an end marker at 30 seconds is a valid
    // position in the arrangement and yet lies behind all material.
    arrangement->pi_Size = 40 * second;
    CreateUndoProjekt(arrangement);
    // A start marker at the movie's start comes back as well as one inside.
    for (const int32_t start : {20 * second, 0}) {
        // With the start at 20 seconds the whole range lies behind the material. With the start at
        // 0 only the end has to be moved.
        ASSERT_EQ(SetStartEndMarkers(arrangement, start, 30 * second), 1);
        CEmotionControlDlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        // Opening has brought the range onto the material: from the start of the arrangement to
        // the end of its last object.
        EXPECT_EQ(GetStartMarkerPosition(arrangement), 0);
        EXPECT_EQ(GetEndMarkerPosition(arrangement), GetProjektEnd(arrangement, false));
        Click(*dialog, IDCANCEL);
        // Cancel has to bring back the range from before the opening, even the part of it that
        // lies behind the material.
        EXPECT_EQ(GetStartMarkerPosition(arrangement), start);
        EXPECT_EQ(GetEndMarkerPosition(arrangement), 30 * second) << start;
    }
}

TEST_F(EmotionDialogTest, AClosingDuringTheRunWaitsForItsEnd)
{
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The first progress step dispatches the waiting close.
    dialog->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    // The close was posted, so it waits in the queue while this click is sent directly and starts
    // the run. It is taken out in the middle of the generation, when the dialog cannot go yet, and
    // takes effect once the run has ended.
    Click(*dialog, IDC_ECA_GENERATE);
    EXPECT_FALSE(EmotionDialogIsOpen());
    EXPECT_EQ(GetEngine()->Style().name[0], '\0') << "the engine went with the dialog";
    EXPECT_EQ(DumpProjekt(arrangement, DUMP_CANONICAL | DUMP_NO_UNDO), before) << "the run's music is discarded";
    // With a start position of 0, rfind matches only at the beginning of the name, so this is a
    // prefix test. A leftover file would mean that the discarded music stayed in the work folder.
    for (const auto& e : fs::directory_iterator(work))
        EXPECT_EQ(e.path().filename().string().rfind("Emotion ", 0), std::string::npos) << e.path() << " was left";
}

TEST_F(EmotionDialogTest, WithoutStylesTheUserIsAskedToInstallThem)
{
    // Replaces the folder from SetUp by one that does not exist. This has to happen before the
    // dialog opens and reads it.
    SetStyleFolder(dir / "none");
    // The question comes up while the dialog is opening, so the answer has to be waiting
    // beforehand.
    ui.QueueAnswer(0); // "Annulla"
    CEmotionControlDlg* dialog = Open();
    // Declining the installation still leaves an open dialog, only without a style to work with.
    ASSERT_NE(dialog, nullptr);
    const std::vector<UiEvent> asked = ui.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find("\"Avanti\""), std::string::npos) << asked[0].text;
    Click(*dialog, IDC_ECA_GENERATE);
    const std::vector<UiEvent> boxes = ui.Events(UiEventKind::Box);
    // Without a style, Generate ends with this one message and places no music.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Selezionare prima uno stile per avviare la creazione automatica della musica di "
              "sottofondo.");
    EXPECT_TRUE(Music().empty());
}

} // namespace

namespace {

TEST_F(EmotionDialogTest, DeletingTheArrangementClosesTheDialogAndItsMusicGoes)
{
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(*dialog, IDC_ECA_GENERATE);
    ASSERT_FALSE(Music().empty());
    // The path has to be taken now: after DeleteProjekt neither the object nor the arrangement may
    // be touched.
    const std::string file = Music()[0]->ple_PI->pi_SourceFileName;
    DeleteProjekt(arrangement); // tells the program's listeners
    Pump();
    // No close was sent to the dialog; losing its arrangement is enough to end it.
    EXPECT_FALSE(EmotionDialogIsOpen());
    EXPECT_FALSE(fs::exists(file));
}

} // namespace

namespace {

std::vector<std::string> g_played;
int g_resets = 0;

TEST_F(EmotionDialogTest, ThePreviewPlaysTheEmotionsFileAndStopsAgain)
{
    // Both record through globals that the callbacks can reach, and both are emptied here because
    // they keep their contents between tests.
    std::vector<std::string>& played = g_played;
    int& resets = g_resets;
    played.clear();
    resets = 0;
    GetTransportServices().StartPreviewPlayback = [](const char* path) { g_played.emplace_back(path); };
    // Only action 5 is counted, the one this test takes as the reset of the preview; other actions
    // add 0.
    GetTransportServices().PreviewControlAction = [](int action) { g_resets += action == 5; };
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(played.empty()) << "no automatic preview yet";
    Click(*dialog, IDC_ECA_PREVIEW);
    ASSERT_EQ(played.size(), 1u);
    // The file is the one that Preview1 names in style.inf for the first emotion.
    EXPECT_EQ(fs::path(played[0]).filename(), "a.wav");
    EXPECT_EQ(Text(*dialog, IDC_ECA_PREVIEW), "Stop");
    Click(*dialog, IDC_ECA_PREVIEW);
    // The second press stops and plays nothing new, so the list keeps its single entry.
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(Text(*dialog, IDC_ECA_PREVIEW), "Avvio");
    EXPECT_EQ(resets, 2) << "each start and stop resets the preview first";

    // The automatic preview starts at once and with each new emotion.
    dialog->CheckDlgButton(IDC_ECA_AUTO_PREVIEW, BST_CHECKED);
    Click(*dialog, IDC_ECA_AUTO_PREVIEW);
    // Switching the box on plays the selected emotion at once, without a press of the preview
    // button.
    EXPECT_EQ(played.size(), 2u);
    EXPECT_EQ(Text(*dialog, IDC_ECA_PREVIEW), "Stop");
}

TEST_F(EmotionDialogTest, TheDialogWearsTheProgramsIconAndSevenControlsExplainThemselvesInTips)
{
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const auto icon = reinterpret_cast<HICON>(dialog->SendMessage(WM_GETICON, ICON_BIG, 0));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(icon, LoadIcon(nullptr, MAKEINTRESOURCE(101))) << "the program's icon";
    EXPECT_EQ(reinterpret_cast<HICON>(dialog->SendMessage(WM_GETICON, ICON_SMALL, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(dialog->SendMessage(WM_QUERYDRAGICON, 0, 0)), icon);
    EXPECT_NE(dialog->GetToolTips(), nullptr);
    // Asks the dialog for a tip as a tooltip control would. TTF_IDISHWND says that idFrom is a
    // window handle and not a control number, so the dialog has to find the control from the
    // handle.
    const auto tip = [&](int id) {
        NMTTDISPINFO info{};
        info.hdr.code = TTN_NEEDTEXT;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(dialog->GetDlgItem(id)->GetSafeHwnd());
        info.uFlags = TTF_IDISHWND;
        dialog->SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info));
        // A handler may point lpszText at its text or write into szText. The structure starts
        // zeroed, so a control without a tip gives an empty string. The text is copied before the
        // structure goes out of scope.
        return std::string(info.lpszText ? info.lpszText : info.szText);
    };
    EXPECT_EQ(tip(IDC_ECA_STYLE_LIST), "Qui puoi scegliere uno stile musicale.");
    // Longer than the notification's own buffer: the whole text.
    EXPECT_EQ(tip(IDC_ECA_CUT_ADAPTATION), LoadStringChecked(6262));
    // Makes sure the comparison above means something: a text that fitted into szText would not
    // show that a long one arrives uncut.
    EXPECT_GT(tip(IDC_ECA_CUT_ADAPTATION).size(), sizeof(NMTTDISPINFO::szText));
    for (const int id :
         {IDC_ECA_EMOTION_LIST, IDC_ECA_INSERT, IDC_ECA_GENERATE, IDC_ECA_DELETE, IDC_ECA_BETWEEN_MARKERS})
        EXPECT_FALSE(tip(id).empty()) << id;
    EXPECT_EQ(tip(IDC_ECA_PREVIEW), "") << "the preview button has no tip";
}

TEST_F(EmotionDialogTest, TheDialogOpensAtTheLowerRightCornerOfTheMediaExplorer)
{
    // Static, so that the callback below can use it without capturing anything.
    static HWND explorer = nullptr;
    explorer = CreateWindowEx(0, tev::test::PlainWindowClass(), "Explorer", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                              nullptr, nullptr, nullptr, nullptr);
    // Each call opens a new dialog, notes where it stands and closes it again, so the places of
    // different openings can be compared. If no dialog opens, the rectangle stays zero.
    const auto openedAt = [&] {
        RECT rect{};
        if (CEmotionControlDlg* dialog = Open())
            dialog->GetWindowRect(&rect);
        EmotionDialogClose();
        Pump();
        return rect;
    };
    // Measured before the explorer is made known, as the place to compare with.
    const RECT alone = openedAt();
    GetMainFrameServices().GetLayoutWindowHandle = [](int window) { return window == 4 ? explorer : nullptr; };
    // An explorer that cannot hold it in its corner leaves the dialog where it opens.
    const RECT small = openedAt();
    EXPECT_TRUE(EqualRect(&small, &alone));
    SetWindowPos(explorer, nullptr, 100, 80, 900, 700, SWP_NOZORDER);
    const RECT corner = openedAt();
    // The explorer now spans 100 to 1000 across and 80 to 780 down. The dialog's right edge ends
    // one pixel inside it, its lower edge two pixels below it.
    EXPECT_EQ(corner.right, 999);
    EXPECT_EQ(corner.bottom, 782);
    // The dialog is only moved: it keeps its width.
    EXPECT_EQ(corner.right - corner.left, alone.right - alone.left);
    DestroyWindow(explorer);
}

// The display options of the views' draw mode, and their refreshes.
uint64_t g_viewOptions = 0;
int g_viewRefreshes = 0;

TEST_F(EmotionDialogTest, TheViewsKnowWhileTheDialogIsOpenAndAStyleLoadLeavesTheirOptions)
{
    // Two options that are already on. They have to survive both the opening and the closing of
    // the dialog.
    g_viewOptions = 0x3;
    g_viewRefreshes = 0;
    ViewServices& views = GetViewServices();
    views.GetViewDisplayOptions = [](const ProjektInfo*) { return g_viewOptions; };
    views.SetViewDisplayOptions = [](const ProjektInfo*, uint64_t word) { g_viewOptions = word; };
    views.RefreshProjectViews = [](ProjektInfo*, int) { ++g_viewRefreshes; };
    // Reading the style project looks at the views, which change the options.
    views.GetDrawModeFlags = [](int32_t) {
        // Stands for a view that overwrites the options while the style project is read. If the
        // load did not put the old word back, 0xF0F0 would still be there after the generation.
        g_viewOptions = 0xF0F0;
        return uint64_t{0};
    };
    // With .75 as the fraction, the expected 1234 shows that the grid is cut to whole samples;
    // rounding would give 1235.
    arrangement->pi_GridLength = 1234.75;
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The dialog adds its own bit to the options and leaves the others as they are.
    EXPECT_EQ(g_viewOptions, 0x3 | kViewDisplayEmotionGenerator);
    EXPECT_GT(g_viewRefreshes, 0);
    EXPECT_EQ(arrangement->pi_GridLength, 1234.0) << "the arrangement's own grid, in whole samples";
    Click(*dialog, IDC_ECA_GENERATE); // loads the style project
    EXPECT_EQ(g_viewOptions, 0x3 | kViewDisplayEmotionGenerator);
    // A local count that hides the fixture's dump of the same name. It is taken right before the
    // close so that only refreshes caused by the closing are measured.
    const int before = g_viewRefreshes;
    EmotionDialogClose();
    Pump();
    EXPECT_FALSE(EmotionDialogIsOpen());
    EXPECT_EQ(g_viewOptions, 0x3u);
    EXPECT_GT(g_viewRefreshes, before);
}

TEST_F(EmotionDialogTest, TheSliderSpansTheArrangementAndOnlyACloseCommandCloses)
{
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The slider works in samples from 0. The arrangement has 12 * 48000 = 576000 of them, so the
    // last position is 575999.
    EXPECT_EQ(dialog->m_slider.GetMinValue(), 0);
    // The 12 s of the 44.1 kHz file last 12 s at the arrangement's 48 kHz.
    EXPECT_EQ(dialog->m_slider.GetMaxValue(), 575999) << "the last sample of the arrangement";
    EmotionDialogSetPosition(arrangement, 48000 * 5);
    EXPECT_EQ(dialog->m_slider.GetPos(), 48000 * 5);
    EXPECT_EQ(Text(*dialog, IDC_ECA_POS_TIME), "00:00:05:00");
    // The slider follows the positions the transport publishes for its arrangement.
    GetProgramListenerAccu()->NotifyPlayPosition(PlayPositionEvent::Broadcast, arrangement, 48000 * 7);
    EXPECT_EQ(dialog->m_slider.GetPos(), 48000 * 7);
    EXPECT_EQ(Text(*dialog, IDC_ECA_POS_TIME), "00:00:07:00");
    // An empty arrangement that only serves as a different address: positions published for it
    // must not move this dialog's slider.
    ProjektInfo other{};
    GetProgramListenerAccu()->NotifyPlayPosition(PlayPositionEvent::Broadcast, &other, 48000);
    EXPECT_EQ(dialog->m_slider.GetPos(), 48000 * 7);
    // Another system command goes through the same message as the close and must leave the dialog
    // open.
    dialog->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(EmotionDialogIsOpen());
    EXPECT_FALSE(IsInEmotionRange(arrangement, 0)) << "no emotion marker yet";
    Click(*dialog, IDC_ECA_INSERT);
    // Insert placed the emotion at the cursor and the end marker at the end of the material, so
    // one second is inside the range and a position behind 576000 is not.
    EXPECT_TRUE(IsInEmotionRange(arrangement, 48000));
    EXPECT_FALSE(IsInEmotionRange(arrangement, 576001));

    // Without a selected emotion the user is asked to choose one.
    static_cast<CListBox*>(dialog->GetDlgItem(IDC_ECA_EMOTION_LIST))->SetCurSel(-1);
    // Counted before the press, to show that the refused insert adds no marker.
    const int markers = EmotionMarkers();
    Click(*dialog, IDC_ECA_INSERT);
    ASSERT_EQ(ui.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_EQ(ui.Events(UiEventKind::TwoButtons)[0].text.rfind("Seleziona prima una emotion", 0), 0u);
    EXPECT_EQ(EmotionMarkers(), markers);
}

} // namespace

namespace {

std::vector<int> g_shopKinds;
bool g_shopSells = false;
std::string g_styleFolder;
// Each redraw of the watched arrangement adds one entry to both lists: the label at that moment
// and the number of emotion markers still there.
std::vector<std::string> g_labelsRedrawn;
std::vector<int> g_markersRedrawn;
// The callback compares with this pointer, because redraws may also come for other arrangements.
ProjektInfo* g_watched = nullptr;

// The label the timeline shows for emotion 0 at the moment of a redraw.
std::string LabelOfFirstEmotion()
{
    // Stays empty when there is no label, and the function then returns an empty string.
    char label[64] = {};
    return GetEmotionMarkerLabel("0", 1, label, sizeof label) ? label : "";
}

// Does the same as the fixture's count, but as a free function, since a callback without captures
// has no fixture to ask.
int CountEmotionMarkers(ProjektInfo* arrangement)
{
    int n = 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
        n += m->mle_Type == MARKER_EMOTION;
    return n;
}

TEST_F(EmotionDialogTest, TheShopEntryAsksForStylesAndTheBoughtOnesJoinTheList)
{
    g_shopKinds.clear();
    g_shopSells = false;
    g_styleFolder = (dir / "style");
    // Plays the shop. It notes which page was asked for, and when it sells, it puts a second style
    // into a subfolder before returning, as the dialog reads the folder again afterwards.
    GetOnlineServices().RunContentServiceDialog = [](CWnd* owner, int, int size, int kind, int) {
        EXPECT_EQ(owner, AfxGetMainWnd());
        // Packs two arguments into one number so that a single comparison checks both: size 308
        // and kind 17 give 30817.
        g_shopKinds.push_back(size * 100 + kind);
        if (g_shopSells) {
            fs::create_directories(fs::path(g_styleFolder) / "Bought");
            tev::test::WriteFileText(fs::path(g_styleFolder) / "Bought/style.inf",
                                     "[Speed]\nBPM=100\n[Names]\nStyle=Bought\nEmotion1=Warm\nEmotion2=Cold\n"
                                     "[Paths]\nVIPFile=Bought.VIP\n");
            // An empty project file is enough for the lists, because nothing is generated from
            // this style here.
            tev::test::WriteFileText(fs::path(g_styleFolder) / "Bought/Bought.VIP", "");
        }
        return g_shopSells;
    };
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* styles = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_ECA_STYLE_LIST));
    auto* emotions = static_cast<CListBox*>(dialog->GetDlgItem(IDC_ECA_EMOTION_LIST));
    const auto choose = [&](int entry) {
        styles->SetCurSel(entry);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ECA_STYLE_LIST, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(styles->GetSafeHwnd()));
        Pump();
    };
    struct Case {
        bool sells;
        int styleEntries; // with the shop's own entry
        int emotionsAfter;
    };
    // A cancelled visit leaves the emotion list empty; a purchase fills the
    // list again and chooses its first style.
    for (const Case& c : {Case{false, 2, 0}, Case{true, 3, 1}}) {
        g_shopSells = c.sells;
        g_shopKinds.clear();
        // The shop's entry is the last one, so its index is taken from the current count.
        choose(styles->GetCount() - 1);
        EXPECT_EQ(g_shopKinds, std::vector<int>{308 * 100 + 17}) << c.sells;
        EXPECT_EQ(styles->GetCount(), c.styleEntries) << c.sells;
        // The number of emotions tells which style was chosen: Demo has one and Bought has two, so
        // 1 after the purchase means that Demo is selected again.
        EXPECT_EQ(emotions->GetCount(), c.emotionsAfter) << c.sells;
    }
    EXPECT_TRUE(ui.Events(UiEventKind::TwoButtons).empty()) << "the bought styles are found without asking";
    EXPECT_EQ(styles->GetCurSel(), 0);
    CString last;
    styles->GetLBText(styles->GetCount() - 1, last);
    EXPECT_EQ(std::string(last), "Compra altri stili online...");
}

TEST_F(EmotionDialogTest, TheMarkersShowTheNamesOfTheChosenStyleAndGoWithTheDialog)
{
    // A second style in a subfolder of the first. It has no [Names_I] section, so its emotion is
    // shown by the plain name "Warm".
    fs::create_directories(dir / "style/Other");
    tev::test::WriteFileText(dir / "style/Other/style.inf",
                             "[Speed]\nBPM=100\n[Names]\nStyle=Other\nEmotion1=Warm\n[Paths]\nVIPFile=Other.VIP\n");
    tev::test::WriteFileText(dir / "style/Other/Other.VIP", "");
    g_labelsRedrawn.clear();
    g_markersRedrawn.clear();
    g_watched = arrangement;
    // Records the state at the moment of the redraw and not afterwards, which is what shows that
    // the names and markers were already up to date when the views drew them.
    GetViewServices().RedrawAllMarkers = [](ProjektInfo* project) {
        if (project == g_watched) {
            g_labelsRedrawn.push_back(LabelOfFirstEmotion());
            g_markersRedrawn.push_back(CountEmotionMarkers(project));
        }
        return 1;
    };
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* styles = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_ECA_STYLE_LIST));
    ASSERT_EQ(styles->GetCount(), 3);
    Click(*dialog, IDC_ECA_INSERT);
    ASSERT_GE(EmotionMarkers(), 1);
    // Starts with entry 1 because entry 0 is already chosen. The expected label follows from the
    // entry's name, so the order in which the folder is read does not matter.
    for (int entry : {1, 0}) {
        CString name;
        styles->GetLBText(entry, name);
        const std::string expected = std::string(name) == "Other" ? "Warm" : "Calma";
        // Emptied before the choice, so that the last label below can only come from a redraw this
        // choice caused.
        g_labelsRedrawn.clear();
        styles->SetCurSel(entry);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ECA_STYLE_LIST, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(styles->GetSafeHwnd()));
        Pump();
        ASSERT_FALSE(g_labelsRedrawn.empty()) << "the markers are drawn again with the style's names";
        EXPECT_EQ(g_labelsRedrawn.back(), expected) << name;
    }
    g_markersRedrawn.clear();
    Click(*dialog, IDOK);
    EXPECT_FALSE(EmotionDialogIsOpen());
    EXPECT_EQ(CountEmotionMarkers(arrangement), 0);
    ASSERT_FALSE(g_markersRedrawn.empty());
    // Several redraws may happen while closing. The last one has to find no emotion markers, or
    // the timeline would go on showing them.
    EXPECT_EQ(g_markersRedrawn.back(), 0) << "the views are told once the markers are gone";
}

} // namespace

namespace {

int g_stops = 0;

TEST_F(EmotionDialogTest, TheSliderMovesTheCursorAndStopsThePlaybackAtTheEnd)
{
    g_stops = 0;
    // Reports a running playback throughout, so each case shows by the counter alone whether the
    // dialog asked for a stop.
    GetAudioEngineServices().IsPlaying = [] { return true; };
    GetAudioEngineServices().StopPlaying = [] { ++g_stops; };
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const long last = dialog->m_slider.GetMaxValue();
    ASSERT_EQ(last, 575999);
    struct Case {
        long moved;
        int32_t cursor;
        int stops;
    };
    // Short of the end playback goes on; at or past it the play stops and
    // the cursor stays on the last sample.
    for (const Case& c : {Case{48000, 48000, 0}, Case{last - 1, 575998, 0}, Case{last, 575999, 1},
                          Case{last + 5000, 575999, 1}, Case{-10, 0, 0}}) {
        g_stops = 0;
        // Calls the handler directly, because a real slider would not report positions outside its
        // range. 575999 + 5000 has to end on 575999 and -10 on 0.
        dialog->OnFaderPositionChanged(CZQ_Sender(&dialog->m_slider, IDC_ECA_POS_SLIDER), c.moved, 1);
        // The cursor is the start marker of the arrangement.
        EXPECT_EQ(GetStartMarkerPosition(arrangement), c.cursor) << c.moved;
        EXPECT_EQ(g_stops, c.stops) << c.moved;
    }
}

} // namespace

namespace {

std::vector<std::pair<UINT, WPARAM>> g_viewKeys;
HWND g_activeView = nullptr;
int g_previewStarts = 0;

// Notes only the key messages and passes everything on to the default handling, so the window
// otherwise behaves like a normal one.
LRESULT CALLBACK RecordingViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        g_viewKeys.emplace_back(message, wParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// The space key in the dialog is the arrangement's: it goes to the active
// view, and the preview button shows that the preview no longer plays;
// without a view the key goes nowhere and the button stays.
TEST_F(EmotionDialogTest, TheSpaceKeyGoesToTheActiveViewAndResetsThePreviewButton)
{
    g_previewStarts = 0;
    GetTransportServices().StartPreviewPlayback = [](const char*) { ++g_previewStarts; };
    WNDCLASS wc{};
    wc.lpfnWndProc = &RecordingViewProc;
    wc.lpszClassName = "EmotionTestView";
    RegisterClass(&wc);
    HWND view = CreateWindowEx(0, "EmotionTestView", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    CEmotionControlDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    GetMainFrameServices().GetActiveViewHwnd = [] { return g_activeView; };
    // First without an active view, then with one. Each round leaves the button on "Avvio", so the
    // next one can begin by starting the preview.
    for (HWND active : {HWND(nullptr), view}) {
        g_activeView = active;
        g_viewKeys.clear();
        Click(*dialog, IDC_ECA_PREVIEW);
        ASSERT_EQ(Text(*dialog, IDC_ECA_PREVIEW), "Stop");
        for (const UINT message : {UINT(WM_KEYDOWN), UINT(WM_KEYUP)}) {
            MSG msg{};
            // The key is addressed to a control inside the dialog, as if the emotion list had the
            // focus.
            msg.hwnd = dialog->GetDlgItem(IDC_ECA_EMOTION_LIST)->GetSafeHwnd();
            msg.message = message;
            msg.wParam = VK_SPACE;
            // True means that the message counts as handled and is not dispatched to the control,
            // with or without a view to receive it.
            EXPECT_TRUE(dialog->PreTranslateMessage(&msg)) << "the dialog's controls never see it";
        }
        Pump();
        const bool toView = active != nullptr;
        EXPECT_EQ(g_viewKeys,
                  (toView ? std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE}}
                          : std::vector<std::pair<UINT, WPARAM>>{}));
        EXPECT_EQ(Text(*dialog, IDC_ECA_PREVIEW), toView ? "Avvio" : "Stop");
        // The button's next press stops a preview still playing, or starts
        // one once the space key took over.
        const int starts = g_previewStarts;
        Click(*dialog, IDC_ECA_PREVIEW);
        // Without a view the preview still counts as playing, so this press stops it and nothing
        // starts. With the view the button had gone back to "Avvio", so the same press starts a
        // new preview, which the next one ends.
        EXPECT_EQ(g_previewStarts, starts + (toView ? 1 : 0));
        if (toView)
            Click(*dialog, IDC_ECA_PREVIEW);
        EXPECT_EQ(Text(*dialog, IDC_ECA_PREVIEW), "Avvio");
    }
    DestroyWindow(view);
}

} // namespace
