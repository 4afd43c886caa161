// The disc maker on the burn screen with the program's own module: the
// window the burn layout makes, the edit tab shown and hidden in it, its
// moves told to the module, and the working copy's question on the way in.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/ReaderClip.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"

#include "disc/DiscMakerEditTab.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMakerVideoModeOwner.h"
#include "disc/DiscMakerWindow.h"
#include "disc/DiscMovies.h"
#include "disc/DiscPreview.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "disc/OnDiscEditing.h"
#include "disc/OpticalDrive.h"

#include "audio/RequesterServices.h"
#include "editing/DiscBackup.h"
#include "core/InstallationFiles.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ListenerEvents.h"
#include "listeners/MixerServices.h"
#include "model/DocumentServices.h"
#include "model/Markers.h"
#include "pictures/PictureFiles.h"
#include "shell/OnlineServices.h"
#include "shell/WorkFolders.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "monitor/PreviewMonitor.h"
#include "monitor/VideoModeSettings.h"
#include "monitor/VideoMonitorServices.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Compositor.h"
#include "platform/user/Window.h"
#include "video/SourceFrames.h"
#include "video/VideoOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <filesystem>
#include <vector>

namespace {

HWND g_burnLayoutWindow = nullptr;
HWND g_burnFrame = nullptr;
int g_burnLayoutSwitches = 0;
int g_workingCopyQuestions = 0;
int g_workingCopyAnswer = 0;

using GetEditTabStateFn = int (*)(TWindowMoveInfo*);

class DiscMakerWindowTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_burnLayoutSwitches = g_workingCopyQuestions = 0;
        g_burnFrame = CreateWindowEx(0, tev::test::PlainWindowClass(), "frame", WS_POPUP | WS_VISIBLE, 100, 50, 800,
                                     600, nullptr, nullptr, nullptr, nullptr);
        MainFrameServices& frame = GetMainFrameServices();
        // The burn layout makes its window the first time it is active.
        frame.SetCurrentLayout = [](int number) {
            ++g_burnLayoutSwitches;
            if (number == kBurnLayout && !g_burnLayoutWindow)
                g_burnLayoutWindow = CreateWindowEx(0, tev::test::PlainWindowClass(), "DiscMaker",
                                                    WS_CHILD | WS_VISIBLE, 8, 64, 500, 400, g_burnFrame, nullptr,
                                                    nullptr, nullptr);
        };
        frame.GetLayoutWindowHandle = [](int id) {
            return id == kDiscMakerLayoutWindow ? g_burnLayoutWindow : nullptr;
        };
        GetRequesterServices().AskThreeButtons = [](const char*, UINT, UINT, UINT) {
            ++g_workingCopyQuestions;
            return g_workingCopyAnswer;
        };
        movie = std::make_unique<ArrangementBuilder>(1);
        ASSERT_TRUE(InitDiscMakerFrom(tev::test::BinaryDir() + "/app/rarazuvi.so", movie->vip));
        tabState = DiscMakerEntry<GetEditTabStateFn>("GetEditTabState");
        ASSERT_NE(tabState, nullptr);
    }
    void TearDown() override
    {
        HideDiscMaker(true);
        g_burnLayoutWindow = nullptr;
        DestroyWindow(g_burnFrame);
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscExporter();
        ReleaseDiscProjectRecord();
        movie.reset();
        GetMainFrameServices().SetCurrentLayout = nullptr;
        GetMainFrameServices().GetLayoutWindowHandle = nullptr;
        GetRequesterServices().AskThreeButtons = nullptr;
        ModelFixture::TearDown();
    }

    std::unique_ptr<ArrangementBuilder> movie;
    GetEditTabStateFn tabState = nullptr;
};

TEST_F(DiscMakerWindowTest, TheFirstShowMakesTheWindowWithTheEditTabInsideAndHidingEndsTheTab)
{
    EXPECT_EQ(GetDiscMakerWindow(), nullptr);
    EXPECT_FALSE(IsDiscMakerVisible());
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    ASSERT_NE(GetDiscMakerWindow(), nullptr);
    EXPECT_TRUE(IsDiscMakerVisible());
    EXPECT_EQ(tabState(nullptr), 1);
    ASSERT_NE(GetDiscMakerTabSurface(), nullptr);
    EXPECT_EQ(GetParent(GetDiscMakerTabSurface()), GetDiscMakerWindow());
    EXPECT_EQ(HideDiscMakerEditTab(), 0);
    EXPECT_EQ(tabState(nullptr), 0);
    EXPECT_FALSE(IsWindowVisible(GetDiscMakerTabSurface()));
    // Without a window nothing is shown.
    EXPECT_EQ(ShowDiscMaker(movie->vip, 1, 0, 0), 1);
    EXPECT_EQ(tabState(nullptr), 0);
}

// The tab lists the movies that make titles: an empty movie beside the
// one with a clip (the program starts with such a one) gets no row, as the
// burn gives it no title. The rows' texts stand right of their frames, one
// frame and a gap apart.
TEST_F(DiscMakerWindowTest, AnEmptyMovieOnTheDiscGetsNoRowOnTheTab)
{
    movie->Add(0, 0, 4 * movie->vip->pi_Periods);
    ArrangementBuilder empty(1);
    ASSERT_NE(empty.vip, nullptr);
    DiscMakerAddMovie(empty.vip);
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    HWND tab = GetDiscMakerTabSurface();
    ASSERT_NE(tab, nullptr);
    PumpWindowMessages();
    RECT r{};
    GetWindowRect(tab, &r);
    const auto textPixels = [&](int top) {
        int count = 0;
        for (int y = top; y < top + 72; ++y)
            for (int x = 148; x < 300; ++x)
                count += ComposeScreen().ColorAt(r.left + x, r.top + y) == RGB(230, 232, 236);
        return count;
    };
    constexpr int kFirstRow = 10 + 2 * 16, kSecondRow = kFirstRow + 72 + 8;
    EXPECT_GT(textPixels(kFirstRow), 0) << "the movie with the clip";
    EXPECT_EQ(textPixels(kSecondRow), 0) << "no row for the empty movie";
    SaveWindowScreenshot(tab, "disc-tab-without-empty-movie");
    HideDiscMaker(true);
    (void)DiscMakerRemoveMovie(empty.vip);
}

// Leaving the tab takes the user back to the movie it was shown for: the
// mixer console shows it and its window comes up; a movie whose window is
// gone by then is left alone.
TEST_F(DiscMakerWindowTest, HidingTheTabTakesTheUserBackToItsMovie)
{
    static ProjektInfo* mixed;
    static ProjektInfo* activated;
    mixed = activated = nullptr;
    GetMixerServices().SetMixerProject = [](ProjektInfo* p) { mixed = p; };
    GetDocumentServices().ActivateMdiWindow = [](ProjektInfo* p) { activated = p; };
    HWND window = CreateWindowEx(0, tev::test::PlainWindowClass(), "movie", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    CWnd frame;
    frame.Attach(window);
    movie->vip->pi_FrameWindow = &frame;
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    EXPECT_EQ(HideDiscMakerEditTab(), 0);
    EXPECT_EQ(mixed, movie->vip);
    EXPECT_EQ(activated, movie->vip);
    EXPECT_TRUE(IsWindowVisible(window));

    mixed = activated = nullptr;
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    movie->vip->pi_FrameWindow = nullptr;
    EXPECT_EQ(HideDiscMakerEditTab(), 0);
    EXPECT_EQ(mixed, nullptr);
    EXPECT_EQ(activated, nullptr);
    frame.Detach();
    DestroyWindow(window);
    GetMixerServices().SetMixerProject = nullptr;
    GetDocumentServices().ActivateMdiWindow = nullptr;
}

// A project opened on the burn screen: the edit tab is hidden for the
// opening and shown again with the new state.
TEST_F(DiscMakerWindowTest, OpeningAProjectHidesTheEditTabAndShowsItAgain)
{
    InstallDiscMakerWindow();
    struct Installed {
        ~Installed() { RemoveDiscMakerWindow(); }
    } installed;
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    ASSERT_EQ(tabState(nullptr), 1);
    GetDiscServices().PrepareDiscMakerForOpen();
    EXPECT_EQ(tabState(nullptr), 0);
    EXPECT_FALSE(IsWindowVisible(GetDiscMakerTabSurface()));
    GetDiscServices().FinishDiscMakerAfterOpen();
    EXPECT_EQ(tabState(nullptr), 1);
    EXPECT_TRUE(IsWindowVisible(GetDiscMakerTabSurface()));
}

TEST_F(DiscMakerWindowTest, MoveNoticesCarryTheCornerAndItsChange)
{
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    NotifyDiscMakerMoved();
    TWindowMoveInfo seen{};
    tabState(&seen);
    EXPECT_EQ(seen.cbSize, sizeof seen);
    EXPECT_EQ(seen.left, 108);
    EXPECT_EQ(seen.top, 114);
    EXPECT_EQ(seen.deltaX, 109); // from -1
    MoveWindow(g_burnFrame, 130, 40, 800, 600, FALSE);
    NotifyDiscMakerMoved();
    tabState(&seen);
    EXPECT_EQ(seen.left, 138);
    EXPECT_EQ(seen.deltaX, 30);
    EXPECT_EQ(seen.deltaY, -10);
}

TEST_F(DiscMakerWindowTest, AChangedWorkingCopyAsksOnceAndCancelChangesNothing)
{
    ArrangementBuilder copy(1);
    copy.vip->pi_Flags2 |= PI_FLAG2_DISC_MOVIE;
    void* view = &copy; // shown in a view
    copy.vip->pi_View = view;
    SetProjektChangeCount(copy.vip, 3);
    g_workingCopyAnswer = 2; // "Annulla"
    EXPECT_EQ(EnterBurnMode(0), 0);
    EXPECT_EQ(g_workingCopyQuestions, 1);
    EXPECT_EQ(g_burnLayoutSwitches, 0);
    EXPECT_TRUE(copy.vip->pi_Flags2 & PI_FLAG2_DISC_MOVIE);
    EXPECT_EQ(GetProjektChangeCount(copy.vip), 3);
    copy.vip->pi_View = nullptr;
}

// Opening the burn screen tells the module when a movie restored from a
// disc's backup holds restored material; neither the backup mark nor the
// material alone does.
TEST_F(DiscMakerWindowTest, BurnModeOnRestoredMaterialCallsTheModuleOnce)
{
    using GetLastFunctionCallFn = int (*)(void**);
    auto lastCall = DiscMakerEntry<GetLastFunctionCallFn>("GetLastFunctionCall");
    ASSERT_NE(lastCall, nullptr);
    PlayListEntry* object = movie->Add(0, 0, 4 * movie->vip->pi_Periods);
    const struct {
        int32_t backupMark;
        bool restored;
        int expectedCall;
    } cases[] = {{0, true, -1}, {1, false, -1}, {1, true, 0}};
    for (const auto& c : cases) {
        movie->vip->pi_BackupWord = c.backupMark;
        SetChapterFlag(object, c.restored);
        ASSERT_EQ(EnterBurnMode(0), 1);
        void* argument = &object;
        EXPECT_EQ(lastCall(&argument), c.expectedCall) << c.backupMark << c.restored;
        EXPECT_EQ(argument, nullptr);
    }
    EXPECT_EQ(tabState(nullptr), 1);
}

// Only a movie restored from a disc's backup has its chapters follow its
// objects on the way to the disc; another keeps the user's free chapter
// markers and gets none at its objects. Every chapter gets the module's data.
TEST_F(DiscMakerWindowTest, OnlyARestoredMovieHasItsChaptersFollowItsObjects)
{
    ArrangementBuilder restored(1);
    restored.vip->pi_BackupWord = 1;
    for (ArrangementBuilder* m : {movie.get(), &restored}) {
        m->Add(0, 0, 4 * m->vip->pi_Periods);
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = 6 * m->vip->pi_Periods; // behind the clip
        NewCursorEntry(m->vip, MARKER_CHAPTER, &placement, nullptr)->mle_ObjectNumber = FindUnusedObjectId();
    }
    ASSERT_EQ(ShowDiscMaker(movie->vip, 1, 0, 0), 1);
    const auto chapters = [](ArrangementBuilder& m) {
        std::vector<MarkerListEntry*> found;
        for (auto* c = FirstEntry<MarkerListEntry>(&m.vip->pi_CursorList); c; c = NextEntry(c))
            if (c->mle_Type == MARKER_CHAPTER)
                found.push_back(c);
        return found;
    };
    const auto mine = chapters(*movie);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]->mle_StartSample, 6 * movie->vip->pi_Periods);
    const auto followed = chapters(restored);
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0]->mle_StartSample, 0);
    EXPECT_NE(FindObjectOfChapterMarker(restored.vip, followed[0]), nullptr);
    for (MarkerListEntry* c : {mine[0], followed[0]})
        EXPECT_NE(GetChapterDataOfMarker(c), 0u);
}

// "Disco JPEG" on the edit tab: the module asks for a picture disc of its
// movies, and each picture of the movie is rendered into a JPEG file of the
// movie's folder in the work folder; a movie without pictures gets none.
TEST_F(DiscMakerWindowTest, TheJpegDiscButtonRendersTheMoviesPictures)
{
    namespace fs = std::filesystem;
    const fs::path work = temp.Path() / "work", picture = temp.Path() / "Mare.jpg";
    fs::create_directories(work);
    const PathSettingSnapshot before = TakePathSetting(kWorkFolderTemp);
    ASSERT_EQ(SetPathSetting(kWorkFolderTemp, nullptr, work.c_str(), 0), S_OK);
    std::vector<BYTE> bits(size_t(32) * 3 * 24, 90);
    const BITMAPINFOHEADER header{sizeof header, 32, 24, 1, 24, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(SaveDibAsJpeg(picture.string(), &header, bits.data(), 90));
    NewProjektParams params;
    params.Init();
    const std::string folder = temp.Path().string() + "/";
    params.npp_Name = "Mare.jpg";
    params.npp_Folder = folder.c_str();
    ProjektInfo* source = CreateProjekt(&params, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_NE(BurnJpegDiscFromEditTab(), 0) << "no picture yet";
    using BurnJpegDiscFn = int (*)(uint32_t);
    EXPECT_EQ(DiscMakerEntry<BurnJpegDiscFn>("BurnJpegDisc")(0), 1) << "no such disc";
    PlayListEntry* slide = movie->Add(0, 0, 4 * movie->vip->pi_Periods, MF_PICTURE);
    slide->ple_PI = source;
    // A click on the button, left of "Masterizza" in the tab's lower right corner.
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    HWND tab = GetDiscMakerTabSurface();
    ASSERT_NE(tab, nullptr);
    RECT client{};
    GetClientRect(tab, &client);
    const int x = client.right - 10 - 120 - 10 - 60, y = client.bottom - 10 - 14;
    SendMessage(tab, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_TRUE(fs::exists(work / "built" / "built000.jpg"));
    // Without a whole work folder the pictures go nowhere, not into the
    // folder the program runs in.
    ASSERT_EQ(SetPathSetting(kWorkFolderTemp, nullptr, "", 0), S_OK);
    SendMessage(tab, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_FALSE(fs::exists("built"));
    slide->ple_PI = nullptr;
    RemovePlayListEntry(movie->Track(0), slide);
    DeleteProjekt(source);
    RestorePathSetting(before);
}

// "Modifica su disco" on the edit tab, left of "Album Online", without a
// disc carrying a backup in any optical drive: the user is told, and no
// session begins.
TEST_F(DiscMakerWindowTest, TheOnDiscButtonWithoutABackupDiscTellsTheUser)
{
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    HWND tab = GetDiscMakerTabSurface();
    ASSERT_NE(tab, nullptr);
    RECT client{};
    GetClientRect(tab, &client);
    const int x = client.right - 10 - 3 * (120 + 10) - 60, y = client.bottom - 10 - 14;
    SendMessage(tab, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_TRUE(ShowedBoxContaining("copia di sicurezza"));
    EXPECT_EQ(GetOnDiscEditingSession(), nullptr);
}

// "Album Online" on the edit tab: the module hands the disc's movies with
// their files to the program's online album.
TEST_F(DiscMakerWindowTest, TheAlbumButtonHandsTheDiscsMoviesToTheOnlineAlbum)
{
    static std::vector<std::pair<void*, std::string>> handed;
    handed.clear();
    GetOnlineServices().UploadDiscFilesToAlbum = [](uint32_t count, const TUploadEntry* entries) {
        for (uint32_t at = 0; at < count; ++at)
            handed.emplace_back(entries[at].project, entries[at].path);
        return S_OK;
    };
    using UploadDiscToAlbumFn = int (*)(uint32_t);
    EXPECT_EQ(DiscMakerEntry<UploadDiscToAlbumFn>("UploadDiscToAlbum")(0), 1) << "no such disc";
    std::snprintf(movie->vip->pi_DirName, sizeof movie->vip->pi_DirName, "%s/", temp.Path().c_str());
    std::snprintf(movie->vip->pi_FileName, sizeof movie->vip->pi_FileName, "Gita.dvp");
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    HWND tab = GetDiscMakerTabSurface();
    ASSERT_NE(tab, nullptr);
    RECT client{};
    GetClientRect(tab, &client);
    // Left of "Disco JPEG", which stands left of "Masterizza".
    const int x = client.right - 2 * (10 + 120) - 60, y = client.bottom - 10 - 14;
    SendMessage(tab, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, movie->vip);
    EXPECT_EQ(handed[0].second, (temp.Path() / "Gita.dvp").string());
    GetOnlineServices().UploadDiscFilesToAlbum = nullptr;
}

// "Modalitá avanzata" at the tab's top right switches the main screen's
// simple mode (the option flags' 0x200); on the burn screen the tab is shown
// again so the module gets the mode in its flags, elsewhere it is not shown.
TEST_F(DiscMakerWindowTest, TheAdvancedModeBoxSwitchesTheSimpleModeTheModuleIsShownWith)
{
    static uint32_t options = 0;
    static int screenMode = 2;
    SettingsServices& settings = GetSettingsServices();
    settings.GetWord = [](SettingWord word) { return word == SettingWord::FactorsFlags ? options : 0u; };
    settings.SetWord = [](SettingWord word, uint32_t value) {
        if (word == SettingWord::FactorsFlags)
            options = value;
    };
    settings.GetProgramOptionFlags = [] { return options; };
    GetMainFrameServices().GetMainScreenMode = [] { return screenMode; };
    using GetEditTabFlagsFn = uint32_t (*)();
    auto tabFlags = DiscMakerEntry<GetEditTabFlagsFn>("GetEditTabFlags");
    ASSERT_NE(tabFlags, nullptr);
    options = 0x8;
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    ASSERT_EQ(tabFlags() & 0x4000000, 0u);
    HWND tab = GetDiscMakerTabSurface();
    ASSERT_NE(tab, nullptr);
    RECT client{};
    GetClientRect(tab, &client);
    const LPARAM box = MAKELPARAM(client.right - 10 - 150, 10 + 8);
    const struct {
        int screen;
        uint32_t options, flags;
    } clicks[] = {{2, 0x208, 0x4000000}, {2, 0x8, 0}, {1, 0x208, 0}};
    for (const auto& c : clicks) {
        screenMode = c.screen;
        SendMessage(tab, WM_LBUTTONUP, 0, box);
        EXPECT_EQ(options, c.options) << c.screen;
        EXPECT_EQ(tabFlags() & 0x4000000, c.flags) << c.screen;
        EXPECT_EQ(tabState(nullptr), 1) << "the tab stays shown";
    }
    // Outside the burn screen the tab was not shown again: the module still
    // has the advanced mode it was last shown with.
    (void)HideDiscMakerEditTab();
    SetSimpleMode(false);
    EXPECT_EQ(options, 0x8u);
    EXPECT_EQ(tabState(nullptr), 0);
    settings.GetWord = nullptr;
    settings.SetWord = nullptr;
    settings.GetProgramOptionFlags = nullptr;
    GetMainFrameServices().GetMainScreenMode = nullptr;
}

// The installation may name an optical drive for the burn: only a block
// device this user may write is one; anything else is told and left alone,
// the image staying the burn's result.
TEST_F(DiscMakerWindowTest, OnlyAWritableBlockDeviceIsADriveToBurn)
{
    namespace fs = std::filesystem;
    const fs::path file = temp.Path() / "not-a-drive";
    tev::test::WriteFileText(file, "image");
    for (const std::string& device : {std::string(), file.string(), temp.Path().string(), std::string("/dev/null"),
                                      (temp.Path() / "missing").string()})
        EXPECT_FALSE(IsUsableBurnDrive(device)) << device;
    const std::string image = (temp.Path() / "Disc.iso").string();
    tev::test::WriteFileText(image, "iso");
    CProfileProgramIni ini((temp.Path() / "tev4.ini").string());
    SetProgramIniAccess(&ini);
    struct IniBack {
        ~IniBack() { SetProgramIniAccess(nullptr); }
    } iniBack;
    EXPECT_EQ(BurnImageToDrive(image), DriveBurn::NoDrive);
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_TRUE(WriteInstallationString(0xC0006, "DiscMaker", "BurnDevice", file.c_str()));
    EXPECT_EQ(ChosenBurnDrive(), file.string());
    EXPECT_EQ(BurnImageToDrive(image), DriveBurn::Unusable);
    EXPECT_TRUE(ShowedBoxContaining(file.string() + " non è disponibile")) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(tev::test::ReadFileText(file), "image");
}

// The play command while the disc maker is shown: the module names the edit
// tab's monitor, the preview window lies there, the video output draws into
// it, and the player's stop ends the session with the module's notice.
TEST_F(DiscMakerWindowTest, ThePlayCommandPlaysTheMovieInTheEditTabsMonitor)
{
    using GetMonitorNoticesFn = int (*)(int*, int);
    const auto notices = DiscMakerEntry<GetMonitorNoticesFn>("GetMonitorNotices");
    ASSERT_NE(notices, nullptr);
    HDC dc = nullptr;
    RECT rect{};
    ASSERT_FALSE(GetDiscMakerPreview(&dc, &rect));
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    HWND tab = GetDiscMakerTabSurface();
    ASSERT_TRUE(StartDiscMakerMonitorPlay(movie->vip));
    ASSERT_TRUE(GetDiscMakerPreview(&dc, &rect));
    HWND preview = WindowFromDC(dc);
    ReleaseDC(preview, dc);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(GetParent(preview), tab);
    // The monitor: the right third of the tab, 4:3, below the disc's line.
    RECT client{}, placed{};
    GetClientRect(tab, &client);
    GetWindowRect(preview, &placed);
    POINT corner{placed.left, placed.top};
    ScreenToClient(tab, &corner);
    const int width = client.right / 3;
    EXPECT_EQ(corner.x, client.right - 10 - width);
    EXPECT_EQ(corner.y, 10 + 2 * 16);
    EXPECT_EQ(rect.right - rect.left, width);
    NotifyDiscMakerExport(movie->vip, static_cast<int>(PlayStateEvent::Stopped));
    EXPECT_FALSE(IsDiscMakerPreviewActive());
    EXPECT_FALSE(GetDiscMakerPreview(&dc, &rect));
    int seen[3] = {};
    ASSERT_EQ(notices(seen, 1), 1);
    EXPECT_EQ(std::vector<int>(seen, seen + 3), (std::vector<int>{1, 0, 0}));
}

// The disc maker ended while its monitor plays: the module hears the stop
// while it is there, and no later stop calls into it once it is gone.
TEST_F(DiscMakerWindowTest, EndingTheDiscMakerStopsItsMonitorsPlay)
{
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    ASSERT_TRUE(StartDiscMakerMonitorPlay(movie->vip));
    ASSERT_TRUE(IsDiscMakerPreviewActive());
    ExitDiscMaker();
    EXPECT_FALSE(IsDiscMakerPreviewActive());
    UnloadDiscMakerModule();
    EXPECT_EQ(CBStopPreview(), 0);
    // The program's hide of the edit tab, not hooked here, drops the output.
    DeleteDiscMakerPreview();
}

// The preview's own video output: while the edit tab's monitor plays, the
// movie's picture (an ffmpeg clip of one colour) is drawn there and not in
// the main monitor; the output stands once however often the play starts,
// and when the tab hides the main monitor has its mode back.
TEST_F(DiscMakerWindowTest, ThePlayedMovieShowsInTheEditTabsMonitorAndTheMainMonitorGetsItsModeBack)
{
    const tev::test::TempDir temp;
    constexpr COLORREF kClipColour = RGB(32, 128, 224);
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "color=c=0x2080e0:s=160x120:r=25:d=1", "-c:v", "mpeg2video", "-q:v", "2", "-f",
                                     "vob", (temp.Path() / "colour.mpg").string()})
                  .exitCode,
              0);
    SetVirtualScreenSize(1000, 700);
    // The program's default mode, which needs a device this machine lacks:
    // both monitors fall back to the overlay mode.
    SetDefaultVideoModeId(VIDEO_MODE_HARDWARE);
    // The program's video services and the clip on the movie's track, for
    // this test only.
    struct ClipOnTrack {
        ReaderClip clip;
        SampleInfo* track = nullptr;
        ClipOnTrack()
        {
            InstallMonitorServices();
            InstallVideoSourceServices();
        }
        ~ClipOnTrack()
        {
            if (track)
                RemoveNode(&clip.object, &track->si_PlayListEntryCount, 0);
            RemoveVideoSourceServices();
            RemoveMonitorServices();
        }
    } onTrack;
    const int32_t second = movie->vip->pi_Periods;
    ASSERT_TRUE(onTrack.clip.Open(temp.Path().string(), "colour.mpg", SIZE{160, 120}, 4.0 / 3.0, 25, second, 0, second,
                                  movie->Track(0)));
    onTrack.track = movie->Track(0);
    movie->vip->pi_AspectRatio = 4.0 / 3.0;
    const auto centre = [](HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return ComposeScreen().ColorAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const auto near = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 8 && std::abs(GetGValue(a) - GetGValue(b)) <= 8 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 8;
    };
    {
        // The main monitor beside the burn screen's window.
        CPreviewMonitor main;
        main.SetStartPolicy(CPreviewMonitor::START_AT_ONCE);
        ASSERT_TRUE(main.CreateEx(0, CWnd::AfxRegisterWndClass(0), "main", WS_CHILD | WS_VISIBLE,
                                  RECT{520, 300, 680, 420}, CWnd::FromHandle(g_burnFrame), 1));
        ASSERT_EQ(VideoModeOwners().size(), 1u);
        ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
        ASSERT_TRUE(StartDiscMakerMonitorPlay(movie->vip));
        ASSERT_EQ(VideoModeOwners().size(), 2u);
        HDC dc = nullptr;
        RECT rect{};
        ASSERT_TRUE(GetDiscMakerPreview(&dc, &rect));
        HWND preview = WindowFromDC(dc);
        ReleaseDC(preview, dc);
        EXPECT_EQ(GetActiveVideoModeId(), VIDEO_MODE_OVERLAY);
        EXPECT_EQ(main.GetVideoModeSlot() ? *main.GetVideoModeSlot() : nullptr, nullptr) << "the preview took it";
        ASSERT_EQ(DrawVideoAtPosition(movie->vip, second / 2, 0), S_OK);
        PumpWindowMessages();
        EXPECT_TRUE(near(centre(preview), kClipColour)) << std::hex << centre(preview);
        EXPECT_FALSE(near(centre(main.GetSafeHwnd()), kClipColour)) << "the main monitor stays dark";

        // Played again: the same window and output.
        NotifyDiscMakerExport(movie->vip, static_cast<int>(PlayStateEvent::Stopped));
        EXPECT_FALSE(IsWindowVisible(preview));
        ASSERT_TRUE(StartDiscMakerMonitorPlay(movie->vip));
        EXPECT_EQ(VideoModeOwners().size(), 2u);
        ASSERT_TRUE(GetDiscMakerPreview(&dc, &rect));
        EXPECT_EQ(WindowFromDC(dc), preview);
        ReleaseDC(preview, dc);

        EXPECT_EQ(HideDiscMakerEditTab(), 0);
        EXPECT_FALSE(IsWindow(preview));
        ASSERT_EQ(VideoModeOwners().size(), 1u);
        EXPECT_EQ(VideoModeOwners().back(), &main);
        ASSERT_NE(main.GetVideoModeSlot(), nullptr);
        EXPECT_NE(*main.GetVideoModeSlot(), nullptr) << "the main monitor has its mode back";
        ASSERT_EQ(DrawVideoAtPosition(movie->vip, second / 2, 0), S_OK);
        PumpWindowMessages();
        EXPECT_TRUE(near(centre(main.GetSafeHwnd()), kClipColour)) << std::hex << centre(main.GetSafeHwnd());
        main.DestroyWindow();
    }
}

// The preview's output is made for the movie the module names, in the
// window's client area, once; without a window or a description there is
// nothing to make.
TEST_F(DiscMakerWindowTest, ThePreviewsOutputIsMadeOnceForTheMovieTheModuleNames)
{
    CDiscMakerVideoModeOwner bare;
    VideoModeDescription description;
    EXPECT_EQ(bare.CreateVideoModeInWindow(nullptr, nullptr, VIDEO_MODE_DEFAULT), E_POINTER);
    EXPECT_EQ(bare.CreateVideoModeInWindow(&description, nullptr, VIDEO_MODE_DEFAULT), E_FAIL);

    SetDefaultVideoModeId(VIDEO_MODE_OVERLAY);
    movie->vip->pi_AspectRatio = 16.0 / 9.0;
    ASSERT_EQ(ShowDiscMaker(movie->vip, 0, 0, 0), 1);
    const RECT place{10, 10, 330, 190};
    EXPECT_FALSE(CreateDiscMakerPreviewWindow(nullptr, &place, movie->vip));
    ASSERT_TRUE(CreateDiscMakerPreviewWindow(GetDiscMakerTabSurface(), &place, movie->vip));
    ASSERT_TRUE(CreateDiscMakerPreviewWindow(GetDiscMakerTabSurface(), &place, movie->vip));
    ASSERT_EQ(VideoModeOwners().size(), 1u);
    IZqVideoMode* mode = nullptr;
    ASSERT_EQ(GetActiveVideoMode(&mode), S_OK);
    description.mask = VMD_ASPECT | VMD_WINDOW_RECT;
    ASSERT_EQ(mode->GetDescription(&description), S_OK);
    mode->Release();
    EXPECT_NEAR(description.aspectRatio, 16.0 / 9.0, 1e-6) << "the movie's picture";
    EXPECT_EQ(description.windowRect.right - description.windowRect.left, 320);
    EXPECT_EQ(description.windowRect.bottom - description.windowRect.top, 180);
    DeleteDiscMakerPreview();
    EXPECT_TRUE(VideoModeOwners().empty());
    SetDefaultVideoModeId(VIDEO_MODE_HARDWARE);
}

} // namespace
