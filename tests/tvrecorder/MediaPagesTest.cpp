// The recorder's videos, photos and music pages: their bars, stepping
// through the explorer's files and the photo show of a folder.
#include "tvrecorder/RecorderExplorerShow.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderMediaBrowser.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VCRStartScreens.h"
#include "tvrecorder/VCRStatusBar.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "ResourceIds.h"

#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/RecorderFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualAudio.h"
#include "tests/support/WindowScreenshot.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "listeners/TvRecorderServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Frame.h"
#include "platform/user/Timer.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "listeners/MonitorServices.h"
#include "listeners/MusicServices.h"
#include "listeners/ProgramNotify.h"
#include "model/TimeFormats.h"
#include "music/SmartPreview.h"
#include "transport/ShuttleHandler.h"
#include "transport/PreviewStates.h"
#include "tvrecorder/RecorderProjectData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

TEST(MediaPagesTest, TheIndexWrapsAtBothEnds)
{
    struct Case {
        int index, offset, count, expected;
    } cases[] = {{4, 1, 5, 0}, {0, -1, 5, 4}, {2, 1, 5, 3}, {2, 0, 5, 2}, {0, 1, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WrapExplorerIndex(c.index, c.offset, c.count), c.expected) << c.index << " " << c.offset;
}

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i)
        files.push_back(std::to_string(i));
    return files;
}

TEST(MediaPagesTest, APhotoShowKeepsAHundredPicturesAroundTheCurrentOne)
{
    std::vector<std::string> files = Numbered(150);
    int index = 10;
    LimitPhotoShowList(files, &index, kPhotoShowLimit);
    ASSERT_EQ(files.size(), 100u);
    EXPECT_EQ(files.front(), "10");
    EXPECT_EQ(files.back(), "109");
    EXPECT_EQ(index, 0);

    files = Numbered(150);
    index = 120;
    LimitPhotoShowList(files, &index, kPhotoShowLimit);
    ASSERT_EQ(files.size(), 100u);
    EXPECT_EQ(files.front(), "50");
    EXPECT_EQ(files.back(), "149");
    EXPECT_EQ(index, 70);
    EXPECT_EQ(files[size_t(index)], "120");

    files = Numbered(100);
    index = 99;
    LimitPhotoShowList(files, &index, kPhotoShowLimit);
    EXPECT_EQ(files.size(), 100u);
    EXPECT_EQ(index, 99);
}

TEST(MediaPagesTest, ThePhotoShowsProgressEstimatesTheTimeLeft)
{
    int percent = -1, seconds = -1;
    PhotoShowProgress(100, 200, 10000, &percent, &seconds);
    EXPECT_EQ(percent, 50);
    EXPECT_EQ(seconds, 10);
    PhotoShowProgress(1, 200, 3000, &percent, &seconds);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(seconds, 0);
}

TEST(MediaPagesTest, StepTooltipsFollowTheMediaKind)
{
    struct Case {
        int kind;
        bool playing, built, explorer;
        UINT rewind, forward;
    } cases[] = {
        {MEDIA_KIND_MUSIC, true, false, false, 7282, 7277},
        {MEDIA_KIND_MUSIC, false, false, false, 7285, 7280},
        {MEDIA_KIND_MUSIC, true, false, true, 7282, 7277},
        {MEDIA_KIND_VIDEO, false, false, false, 7281, 7276},
        {MEDIA_KIND_VIDEO, false, false, true, 7285, 7280},
        {MEDIA_KIND_PICTURE, false, false, false, 7283, 7278},
        {MEDIA_KIND_PICTURE, false, true, false, 7284, 7279},
        {MEDIA_KIND_MOVIE, false, false, false, 7284, 7279},
        {0, false, false, false, 4180, 4183},
    };
    for (const Case& c : cases) {
        const StepTooltips tips = MediaBarStepTooltips(c.kind, c.playing, c.built, c.explorer);
        EXPECT_EQ(tips.rewind, c.rewind) << c.kind;
        EXPECT_EQ(tips.forward, c.forward) << c.kind;
    }
}

// A browser over a folder of the disk: every file of the folder in name
// order, the first one current, all of one kind.
class FolderBrowser : public IRecorderMediaBrowser {
public:
    FolderBrowser(std::vector<std::string> files, int kind) : m_files(std::move(files)), m_kind(kind) {}
    bool Create(CWnd*) override { return true; }
    void OpenLocation(std::string location) override { m_location = std::move(location); }
    void SetKeyNavigation(bool) override {}
    std::string GetCurrentLocation() override { return m_location; }
    bool IsAtTopDatabaseView() override { return false; }
    void GoUpOneLevel() override {}
    bool CanGoBack() override { return false; }
    bool CanGoForward() override { return false; }
    void StepHistory(bool) override {}
    void SetupDetailColumns() override {}
    bool IsShown() override { return m_shown; }
    void Show(bool show) override { m_shown = show; }
    void Place(const RECT& rect) override { m_place = rect; }
    bool BuildPlayList(std::vector<std::string>* files, int* index, int* kind) override
    {
        *files = m_files;
        *index = m_current;
        *kind = m_kind;
        return !m_files.empty();
    }
    std::string GetSelectedPath() override { return m_files.empty() ? "" : m_files[size_t(m_current)]; }
    void SelectFile(std::string path) override { m_selected.push_back(path); }
    int SelectNext(bool) override { return ++m_current, 1; }
    int SelectPrevious(bool) override { return --m_current, 1; }

    std::vector<std::string> m_files;
    int m_kind;
    int m_current = 0;
    std::string m_location = "fs::";
    bool m_shown = true;
    RECT m_place{};
    std::vector<std::string> m_selected;
};

bool MakePicture(const std::string& path, const char* colour)
{
    return RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                       std::string("color=c=") + colour + ":size=160x120", "-frames:v", "1", path})
               .exitCode == 0;
}

class MediaPagesRecorderTest : public RecorderFixture {
protected:
    MediaPagesRecorderTest() : RecorderFixture(true) {}
    void SetUp() override
    {
        RecorderFixture::SetUp();
        SaveSampleBase.VidRecMCStartMode = 0;
        SaveSampleBase.VidRecDefaultFotoLen = 5;
        CreateScheduledRecordings();
        InstallRecorderServices();
    }
    void TearDown() override
    {
        CloseRecorder();
        SetRecorderMediaBrowserMaker(nullptr);
        // The page the closed recorder kept is not the next test's.
        SaveSampleBase.VidRecMCStartMode = 0;
        RecorderFixture::TearDown();
    }
    // Pictures made by ffmpeg; the recorder browses them through the folder browser.
    bool MakePictures(int count)
    {
        const char* colours[] = {"red", "green", "blue", "yellow"};
        for (int i = 0; i < count; ++i) {
            const std::string path = (dir.Path() / ("p" + std::to_string(i) + ".png")).string();
            if (!MakePicture(path, colours[i % 4]))
                return false;
            pictures.push_back(path);
        }
        return true;
    }
    CRecorder* OpenWithPictures(int count)
    {
        return MakePictures(count) ? OpenWithFiles(pictures, MEDIA_KIND_PICTURE) : nullptr;
    }
    // The recorder whose explorer browses the files, all of one kind.
    CRecorder* OpenWithFiles(std::vector<std::string> files, int kind)
    {
        SetRecorderMediaBrowserMaker([this, files, kind](CRecorder*) {
            auto browser = std::make_unique<FolderBrowser>(files, kind);
            browser_ = browser.get();
            return std::unique_ptr<IRecorderMediaBrowser>(std::move(browser));
        });
        SwitchToRecorderMode();
        return GetRecorderWindow();
    }
    // The page of the files' kind with the explorer's first file started; null when any step failed.
    CRecorder* StartFirstFile(std::vector<std::string> files, int kind, UINT page)
    {
        CRecorder* recorder = OpenWithFiles(std::move(files), kind);
        if (!recorder)
            return ADD_FAILURE() << "no recorder window", nullptr;
        if (!OpenMediaPage(recorder, page))
            return ADD_FAILURE() << "no start screen for " << page, nullptr;
        if (const int started = recorder->StartExplorerSelection(); started != 1)
            return ADD_FAILURE() << "the first file did not start: " << started, nullptr;
        return recorder;
    }
    // The photos page over `count` pictures with the first one shown: its bar, null when any step failed.
    CVCRContainerBottomBar* ShowFirstPicture(int count)
    {
        if (!MakePictures(count))
            return ADD_FAILURE() << "ffmpeg made no pictures", nullptr;
        CRecorder* recorder = StartFirstFile(pictures, MEDIA_KIND_PICTURE, ID_RECORDER_BROWSE_PHOTO);
        return recorder ? recorder->MediaBar() : nullptr;
    }

    // The videos page playing a clip of that many seconds in the recorder's
    // own playback project; null when a step failed.
    CRecorder* StartVideo(int seconds)
    {
        const std::string video = (dir.Path() / "clip.avi").string();
        const std::string source = "testsrc=size=160x120:rate=25:duration=" + std::to_string(seconds);
        if (RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "mjpeg", "-an", video})
                .exitCode != 0)
            return ADD_FAILURE() << "ffmpeg made no clip", nullptr;
        return StartFirstFile({video}, MEDIA_KIND_VIDEO, ID_RECORDER_BROWSE_VIDEO);
    }

    // Videos of the explorer go to the smart preview, wired as in the program.
    static void UseSmartPreviewForVideos()
    {
        SaveSampleBase.VidRecVideosUseSmartPreview = 1;
        GetMusicServices().RunSmartPreview = [](const char* path, bool play) {
            CSmartPreviewObject* preview = GetSmartPreviewObject();
            return preview->PrepareFile(path, false, true) && preview->Run(true, play) != nullptr;
        };
        GetMusicServices().GetSmartPreviewRunState = &GetSmartPreviewRunState;
    }

    std::vector<std::string> pictures;
    FolderBrowser* browser_ = nullptr;
};

TEST_F(MediaPagesRecorderTest, EachMediaPageBringsItsOwnBarAndOnlyOne)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    CVCRControlsContainer* container = recorder->ControlsContainer();
    ASSERT_TRUE(container);
    recorder->SelectMediaCenterSection(ID_RECORDER_BROWSE_PHOTO);
    CVCRContainerBottomBar* photos = container->CurrentMediaBar();
    ASSERT_TRUE(dynamic_cast<CVCRContainerBottomBar_Fotos*>(photos));
    EXPECT_EQ(container->CurrentPage(), ID_RECORDER_BROWSE_PHOTO);
    EXPECT_EQ(container->CurrentBar(), nullptr);
    EXPECT_EQ(recorder->MediaBar(), photos);
    // The same page again keeps its bar.
    container->SendMessage(WM_COMMAND, ID_RECORDER_BROWSE_PHOTO);
    EXPECT_EQ(container->CurrentMediaBar(), photos);
    recorder->SelectMediaCenterSection(ID_RECORDER_BROWSE_MUSIC);
    EXPECT_TRUE(dynamic_cast<CVCRContainerBottomBar_Music*>(container->CurrentMediaBar()));
    EXPECT_EQ(container->CurrentPage(), ID_RECORDER_BROWSE_MUSIC);
    // Back on the TV page the transport bar returns and no media bar is left.
    container->SendMessage(WM_COMMAND, ID_PAGE_TV);
    EXPECT_EQ(container->CurrentMediaBar(), nullptr);
    EXPECT_TRUE(container->CurrentBar());
}

// The page's folder button, the one shown of the four, opens the folder the
// settings give the page and keeps it as the page's last; without a folder
// set it leaves the explorer where it stands.
TEST_F(MediaPagesRecorderTest, TheFolderButtonOpensThePagesFolderAndKeepsIt)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    struct Case {
        UINT page, button;
    };
    const HWND window = recorder->GetSafeHwnd();
    for (const Case c : {Case{ID_RECORDER_BROWSE_PHOTO, ID_RECORDER_BROWSE_ROOT_PHOTOS},
                         Case{ID_RECORDER_BROWSE_VIDEO, ID_RECORDER_BROWSE_ROOT_VIDEOS},
                         Case{ID_RECORDER_BROWSE_MUSIC, ID_RECORDER_BROWSE_ROOT_MUSIC}}) {
        const std::string folder = (dir.Path() / std::to_string(c.page)).string();
        std::snprintf(MediaPageFolder(c.page, false), MAX_PATH, "%s", folder.c_str());
        std::snprintf(MediaPageFolder(c.page, true), MAX_PATH, "%s", "/elsewhere");
        ASSERT_TRUE(OpenMediaPage(recorder, c.page));
        PumpWindowMessages();
        ASSERT_TRUE(browser_);
        for (UINT id = ID_RECORDER_BROWSE_ROOT; id <= ID_RECORDER_BROWSE_ROOT_VIDEOS; ++id)
            EXPECT_EQ(::IsWindowVisible(::GetDlgItem(window, int(id))) != 0, id == c.button) << c.page << " " << id;
        ClickDlgItem(window, int(c.button));
        EXPECT_EQ(browser_->m_location, folder) << c.page;
        EXPECT_EQ(std::string(MediaPageFolder(c.page, true)), folder);
        EXPECT_EQ(DlgItemText(window, int(ID_RECORDER_BROWSE_TITLE)), folder);

        MediaPageFolder(c.page, false)[0] = '\0';
        browser_->m_location = "fs::/stays";
        ClickDlgItem(window, int(c.button));
        EXPECT_EQ(browser_->m_location, "fs::/stays") << c.page;
        EXPECT_EQ(std::string(MediaPageFolder(c.page, true)), folder);
        MediaPageFolder(c.page, true)[0] = '\0';
    }
}

// The explorer's navigation buttons stand on its top edge, each drawn with
// its whole text: ink inside the button and none in the face at both ends.
TEST_F(MediaPagesRecorderTest, TheExplorersNavigationButtonsShowTheirWholeTexts)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO));
    PumpWindowMessages();
    ASSERT_TRUE(browser_);
    const HWND window = recorder->GetSafeHwnd();
    for (const UINT id :
         {ID_RECORDER_BROWSE_BACK, ID_RECORDER_BROWSE_FORWARD, ID_RECORDER_BROWSE_UP, ID_RECORDER_BROWSE_ROOT_PHOTOS}) {
        const HWND button = ::GetDlgItem(window, int(id));
        ASSERT_TRUE(::IsWindowVisible(button)) << id;
        RECT r{};
        ::GetWindowRect(button, &r);
        POINT bottom{r.left, r.bottom};
        ::ScreenToClient(window, &bottom);
        EXPECT_EQ(bottom.y, browser_->m_place.top) << id;
        const auto& screen = ComposeScreen();
        int ink = 0, inkAtEnds = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y) {
            const COLORREF face = screen.ColorAt(r.left + 2, y);
            inkAtEnds += screen.ColorAt(r.right - 3, y) != face ? 1 : 0;
            for (int x = r.left + 3; x < r.right - 3; ++x)
                ink += screen.ColorAt(x, y) != face ? 1 : 0;
        }
        EXPECT_GT(ink, 20) << id;
        EXPECT_EQ(inkAtEnds, 0) << id;
    }
}

// The container's page buttons stand over the bar and lead to every page:
// a click on the drawn "Foto" opens the photos page with its explorer and
// bar, "Musica" the music page, and "TV" goes back to the live picture; the
// shown page's button stays pressed.
TEST_F(MediaPagesRecorderTest, TheContainersPageButtonsSwitchTheRecordersPage)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    CVCRControlsContainer* container = recorder->ControlsContainer();
    ASSERT_TRUE(container);
    PumpWindowMessages();
    ASSERT_EQ(container->CurrentPage(), ID_PAGE_TV);
    const HWND window = container->GetSafeHwnd();
    const auto checked = [&](UINT id) { return ::SendMessage(::GetDlgItem(window, int(id)), BM_GETCHECK, 0, 0) != 0; };
    EXPECT_TRUE(checked(IDC_VCR_PAGE_BUTTON_TV));
    const auto click = [&](UINT id) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(window, int(id)), &r);
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The button is drawn over the bar and takes the click itself.
        EXPECT_EQ(::WindowFromPoint(middle), ::GetDlgItem(window, int(id))) << id;
        int drawn = 0;
        const COLORREF face = ComposeScreen().ColorAt(r.left - 2, middle.y);
        for (int x = r.left; x < r.right; ++x)
            drawn += ComposeScreen().ColorAt(x, r.top + 1) != face ? 1 : 0;
        EXPECT_GT(drawn, (r.right - r.left) / 2) << "the frame of " << id;
        ClickAt(middle.x, middle.y);
        PumpWindowMessages();
    };
    // A media page opens on its start screen; its choice brings the explorer and the bar.
    const auto choose = [&](UINT templateId, UINT choice) {
        CVCRExplorerStartDialog* start = recorder->ExplorerStart();
        ASSERT_TRUE(start && start->IsWindowVisible()) << templateId;
        EXPECT_EQ(start->TemplateId(), templateId);
        EXPECT_FALSE(container->IsWindowVisible());
        ClickDlgItem(start->GetSafeHwnd(), int(choice));
        PumpWindowMessages();
        EXPECT_FALSE(start->IsWindowVisible());
        EXPECT_TRUE(container->IsWindowVisible());
    };
    click(IDC_VCR_PAGE_BUTTON_PHOTOS);
    EXPECT_EQ(container->CurrentPage(), ID_RECORDER_BROWSE_PHOTO);
    EXPECT_TRUE(dynamic_cast<CVCRContainerBottomBar_Fotos*>(container->CurrentMediaBar()));
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 3);
    EXPECT_EQ(RecorderState(), VRS_PLAYBACK);
    choose(IDD_VCR_EXPLORER_START_PHOTOS, IDC_VCR_PHOTOS_DIRECTORY);
    ASSERT_TRUE(browser_);
    EXPECT_TRUE(browser_->IsShown());
    EXPECT_TRUE(checked(IDC_VCR_PAGE_BUTTON_PHOTOS));
    EXPECT_FALSE(checked(IDC_VCR_PAGE_BUTTON_TV));

    click(IDC_VCR_PAGE_BUTTON_MUSIC);
    choose(IDD_VCR_EXPLORER_START_MUSIC, IDC_VCR_MUSIC_BY_ARTIST);
    EXPECT_EQ(browser_->m_location, "db::\nMusica\nArtista");
    EXPECT_TRUE(dynamic_cast<CVCRContainerBottomBar_Music*>(container->CurrentMediaBar()));
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 5);

    click(IDC_VCR_PAGE_BUTTON_TV);
    EXPECT_EQ(container->CurrentPage(), ID_PAGE_TV);
    EXPECT_EQ(container->CurrentMediaBar(), nullptr);
    EXPECT_EQ(recorder->BottomBar(), container->CurrentBar());
    EXPECT_FALSE(browser_->IsShown());
    EXPECT_TRUE(IsLiveState(RecorderState()));
    EXPECT_TRUE(checked(IDC_VCR_PAGE_BUTTON_TV));
    EXPECT_FALSE(checked(IDC_VCR_PAGE_BUTTON_MUSIC));

    click(IDC_VCR_PAGE_BUTTON_RECORDINGS);
    EXPECT_EQ(SaveSampleBase.VidRecMCStartMode, 2);
    EXPECT_TRUE(checked(IDC_VCR_PAGE_BUTTON_RECORDINGS));
    EXPECT_FALSE(checked(IDC_VCR_PAGE_BUTTON_TV));
}

// Each media page opens on its own start screen, in the middle of the
// window in place of the picture and the bar; every choice opens the
// explorer at its view of the media database or at the page's folder and
// brings the bar back.
TEST_F(MediaPagesRecorderTest, EachStartScreenChoiceOpensTheExplorerThere)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    CVCRControlsContainer* container = recorder->ControlsContainer();
    ASSERT_TRUE(container);
    std::snprintf(SaveSampleBase.VidRecMC_LastFotosPath, MAX_PATH, "/foto/ultima");
    std::snprintf(SaveSampleBase.VidRecMC_DefaultMusicPath, MAX_PATH, "/musica");
    SaveSampleBase.VidRecMC_LastMusicPath[0] = '\0';
    struct Case {
        UINT page, templateId, choice;
        const char* location;
    };
    const Case cases[] = {
        {ID_RECORDER_BROWSE_PHOTO, IDD_VCR_EXPLORER_START_PHOTOS, IDC_VCR_PHOTOS_BY_YEAR,
         "db::\nFoto\nAnno di creazione"},
        {ID_RECORDER_BROWSE_PHOTO, IDD_VCR_EXPLORER_START_PHOTOS, IDC_VCR_PHOTOS_BY_FOLDER,
         "db::\nFoto\nCartella foto"},
        {ID_RECORDER_BROWSE_PHOTO, IDD_VCR_EXPLORER_START_PHOTOS, IDC_VCR_PHOTOS_DIRECTORY, "/foto/ultima"},
        {ID_RECORDER_BROWSE_MUSIC, IDD_VCR_EXPLORER_START_MUSIC, IDC_VCR_MUSIC_BY_GENRE, "db::\nMusica\nGeneri"},
        {ID_RECORDER_BROWSE_MUSIC, IDD_VCR_EXPLORER_START_MUSIC, IDC_VCR_MUSIC_BY_FOLDER,
         "db::\nMusica\nCartella musica"},
        // Without a last folder the page's folder of the settings.
        {ID_RECORDER_BROWSE_MUSIC, IDD_VCR_EXPLORER_START_MUSIC, IDC_VCR_MUSIC_DIRECTORY, "/musica"},
        {ID_RECORDER_BROWSE_VIDEO, IDD_VCR_EXPLORER_START_VIDEOS, IDC_VCR_VIDEOS_BY_CATEGORY, "db::\nVideo\nCategorie"},
        {ID_RECORDER_BROWSE_VIDEO, IDD_VCR_EXPLORER_START_VIDEOS, IDC_VCR_VIDEOS_BY_FOLDER,
         "db::\nVideo\nCartella video"},
    };
    for (const Case& c : cases) {
        recorder->SelectMediaCenterSection(ID_PAGE_TV);
        recorder->SelectMediaCenterSection(c.page);
        CVCRExplorerStartDialog* start = recorder->ExplorerStart();
        ASSERT_TRUE(start && start->IsWindowVisible()) << c.choice;
        EXPECT_EQ(start->TemplateId(), c.templateId);
        EXPECT_FALSE(container->IsWindowVisible()) << c.choice;
        EXPECT_FALSE(recorder->GetPreviewMonitor()->IsWindowVisible()) << c.choice;
        RECT client{}, own{};
        recorder->GetClientRect(&client);
        start->GetWindowRect(&own);
        recorder->ScreenToClient(&own);
        EXPECT_LE(std::abs((own.left + own.right) - client.right), 1) << c.choice;
        EXPECT_LE(std::abs((own.top + own.bottom) - client.bottom), 1) << c.choice;
        if (&c == &cases[0]) {
            // Over the start screen the picture's menu is the screen's own.
            HMENU menu = recorder->BuildPictureMenu();
            ASSERT_TRUE(menu);
            EXPECT_EQ(::GetMenuState(menu, ID_ONE_TOUCH_FIRST, MF_BYCOMMAND), UINT(-1));
            EXPECT_NE(::GetMenuState(menu, ID_VCR_STANDARD_SIZE, MF_BYCOMMAND), UINT(-1));
            ::DestroyMenu(menu);
        }

        ClickDlgItem(start->GetSafeHwnd(), int(c.choice));
        ASSERT_TRUE(browser_);
        EXPECT_EQ(browser_->m_location, c.location) << c.choice;
        EXPECT_TRUE(browser_->IsShown()) << c.choice;
        EXPECT_FALSE(start->IsWindowVisible()) << c.choice;
        EXPECT_TRUE(container->IsWindowVisible()) << c.choice;
        EXPECT_EQ(container->CurrentPage(), c.page);
        EXPECT_FALSE(recorder->GetPreviewMonitor()->IsWindowVisible()) << c.choice;
    }
    SaveSampleBase.VidRecMC_LastFotosPath[0] = SaveSampleBase.VidRecMC_DefaultMusicPath[0] = '\0';
}

// The remote control on a start screen: the focus starts on the page's
// default choice and moves by the screen's table; Enter opens the choice,
// Exit goes back to the live TV page.
TEST_F(MediaPagesRecorderTest, TheRemoteControlWalksTheStartScreenAndExitGoesBackToTv)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    const auto press = [recorder](int command) {
        recorder->HandleRemoteCommand(command, REMOTE_NAV_PRESS);
        PumpWindowMessages();
    };
    const auto focused = [] { return ::GetDlgCtrlID(::GetFocus()); };
    struct Walk {
        UINT page;
        int first;
        std::vector<std::pair<int, int>> steps; // command, control reached
    };
    const Walk walks[] = {
        {ID_RECORDER_BROWSE_PHOTO,
         IDC_VCR_PHOTOS_DIRECTORY,
         {{REMOTE_NAV_LEFT, IDC_VCR_PHOTOS_BY_FOLDER},
          {REMOTE_NAV_UP, IDC_VCR_PHOTOS_BY_YEAR},
          {REMOTE_NAV_RIGHT, IDC_VCR_PHOTOS_BY_CATEGORY},
          {REMOTE_NAV_DOWN, IDC_VCR_PHOTOS_DIRECTORY},
          {REMOTE_NAV_DOWN, IDC_VCR_START_BACK}}},
        {ID_RECORDER_BROWSE_MUSIC,
         IDC_VCR_MUSIC_BY_FOLDER,
         {{REMOTE_NAV_UP, IDC_VCR_MUSIC_BY_CATEGORY},
          {REMOTE_NAV_RIGHT, IDC_VCR_MUSIC_BY_ARTIST},
          {REMOTE_NAV_DOWN, IDC_VCR_MUSIC_DIRECTORY},
          {REMOTE_NAV_LEFT, IDC_VCR_MUSIC_BY_FOLDER}}},
        {ID_RECORDER_BROWSE_VIDEO,
         IDC_VCR_VIDEOS_DIRECTORY,
         {{REMOTE_NAV_UP, IDC_VCR_VIDEOS_BY_CATEGORY},
          {REMOTE_NAV_LEFT, IDC_VCR_VIDEOS_BY_YEAR},
          {REMOTE_NAV_DOWN, IDC_VCR_VIDEOS_BY_FOLDER}}},
    };
    for (const Walk& walk : walks) {
        // The control the remote reached last on the window would be tried first.
        recorder->m_nLastRemoteFocusId = 0;
        recorder->SelectMediaCenterSection(walk.page);
        PumpWindowMessages();
        CVCRExplorerStartDialog* start = recorder->ExplorerStart();
        ASSERT_TRUE(start && start->IsWindowVisible());
        EXPECT_EQ(focused(), walk.first) << walk.page;
        EXPECT_EQ(::GetParent(::GetFocus()), start->GetSafeHwnd());
        for (const auto& [command, reached] : walk.steps) {
            press(command);
            EXPECT_EQ(focused(), reached) << walk.page << " command " << command;
        }
        press(REMOTE_NAV_EXIT);
        EXPECT_FALSE(start->IsWindowVisible()) << walk.page;
        EXPECT_EQ(recorder->ControlsContainer()->CurrentPage(), ID_PAGE_TV);
        EXPECT_TRUE(IsLiveState(RecorderState())) << walk.page;
        EXPECT_TRUE(recorder->ControlsContainer()->IsWindowVisible());
    }
    // Where the remote was last, on a screen that has it, the focus starts;
    // Enter on the photos page's "Directory" opens the explorer.
    recorder->m_nLastRemoteFocusId = IDC_VCR_START_BACK;
    recorder->SelectMediaCenterSection(ID_RECORDER_BROWSE_PHOTO);
    PumpWindowMessages();
    EXPECT_EQ(focused(), IDC_VCR_START_BACK);
    recorder->SelectMediaCenterSection(ID_PAGE_TV);
    recorder->m_nLastRemoteFocusId = 0;
    recorder->SelectMediaCenterSection(ID_RECORDER_BROWSE_PHOTO);
    PumpWindowMessages();
    ASSERT_EQ(focused(), IDC_VCR_PHOTOS_DIRECTORY);
    press(REMOTE_NAV_ENTER);
    ASSERT_TRUE(browser_);
    EXPECT_TRUE(browser_->IsShown());
    EXPECT_FALSE(recorder->ExplorerStart()->IsWindowVisible());
}

// "Setup" on each media page's bar opens the media-centre settings; the
// recorder window itself has no such command, so back on the TV page, with
// the explorer only hidden, nothing opens them.
TEST_F(MediaPagesRecorderTest, EachMediaPagesSetupOpensTheMediaCentreSettings)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    CVCRControlsContainer* container = recorder->ControlsContainer();
    ASSERT_TRUE(container);
    auto setupOpens = [](CWnd* target) {
        DialogSteps steps("Impostazioni", {[](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); }});
        target->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MCBAR_SETUP, BN_CLICKED), 0);
        return steps.opened;
    };
    for (const UINT page : {ID_RECORDER_BROWSE_VIDEO, ID_RECORDER_BROWSE_PHOTO, ID_RECORDER_BROWSE_MUSIC}) {
        ASSERT_TRUE(OpenMediaPage(recorder, page));
        ASSERT_EQ(container->CurrentPage(), page);
        ASSERT_TRUE(browser_ && recorder->MediaBar());
        EXPECT_TRUE(browser_->IsShown());
        EXPECT_EQ(setupOpens(recorder->MediaBar()), 1) << page;
        EXPECT_EQ(setupOpens(recorder), 0) << page;
        recorder->MediaBar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCRBAR_BACK, BN_CLICKED), 0);
        PumpWindowMessages();
        EXPECT_FALSE(browser_->IsShown());
        EXPECT_TRUE(recorder->ExplorerStart()->IsWindowVisible()) << "back to the page's start screen";
        recorder->SelectMediaCenterSection(ID_PAGE_TV);
        ASSERT_EQ(container->CurrentPage(), ID_PAGE_TV);
        EXPECT_EQ(setupOpens(recorder), 0) << "the TV page, its explorer only hidden";
    }
}

TEST_F(MediaPagesRecorderTest, APhotoShowPlacesThePicturesBackToBack)
{
    CRecorder* recorder = OpenWithPictures(3);
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO));
    ASSERT_TRUE(browser_);
    ASSERT_TRUE(recorder->CollectExplorerFiles());
    EXPECT_EQ(recorder->ExplorerKind(), MEDIA_KIND_PICTURE);
    recorder->BuildPhotoShow();
    ASSERT_TRUE(recorder->IsPhotoShowBuilt());
    ProjektInfo* show = recorder->PlaybackProject();
    ASSERT_TRUE(show);
    std::vector<PlayListEntry*> objects;
    for (SampleInfo* track : TracksOf(show))
        for (PlayListEntry* object : ObjectsOf(track))
            objects.push_back(object);
    ASSERT_EQ(objects.size(), 3u);
    std::sort(objects.begin(), objects.end(),
              [](PlayListEntry* a, PlayListEntry* b) { return a->ple_StartZeit < b->ple_StartZeit; });
    // Five seconds a picture; the one-second transitions join each picture to the next.
    const int32_t length = show->pi_Periods * 5, overlap = show->pi_Periods;
    for (size_t k = 0; k < objects.size(); ++k) {
        EXPECT_EQ(objects[k]->ple_EndZeit - objects[k]->ple_StartZeit, length) << k;
        EXPECT_EQ(objects[k]->ple_StartZeit, (length - overlap) * int32_t(k)) << k;
    }
    EXPECT_EQ(objects[0]->ple_PI ? std::string(objects[0]->ple_PI->pi_FileName) : "", "p0.png");
    EXPECT_EQ(recorder->ExplorerBusy(), 0);
    // The explorer hides while the show plays.
    EXPECT_FALSE(browser_->IsShown());
}

TEST_F(MediaPagesRecorderTest, PicturesStepWithWrapAndZoomDoublesAndHalves)
{
    CVCRContainerBottomBar* bar = ShowFirstPicture(3);
    ASSERT_TRUE(bar);
    CRecorder* recorder = bar->Recorder();
    ASSERT_TRUE(browser_);
    ASSERT_TRUE(recorder->CurrentPicture());
    EXPECT_EQ(recorder->ExplorerIndex(), 0);
    // "<<" from the first picture shows the last one.
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_REWIND);
    EXPECT_EQ(recorder->ExplorerIndex(), 2);
    ASSERT_TRUE(recorder->CurrentPicture());
    EXPECT_EQ(recorder->CurrentPicture()->ple_EndZeit, kSinglePictureLength);
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_FORWARD);
    EXPECT_EQ(recorder->ExplorerIndex(), 0);
    // Zoom acts on a picture that does not play.
    StopPlaybackAndLocate(recorder->PlaybackProject(), false);
    for (int i = 0; i < 3; ++i)
        bar->SendMessage(WM_COMMAND, IDC_MCBAR_ZOOM_IN);
    EXPECT_DOUBLE_EQ(bar->Zoom(), 8.0);
    bar->SendMessage(WM_COMMAND, IDC_MCBAR_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(bar->Zoom(), 4.0);
    // Stepping with an empty list changes nothing.
    recorder->ClearExplorerFiles();
    const int busy = recorder->ExplorerBusy();
    recorder->StepExplorerPicture(1);
    EXPECT_EQ(recorder->ExplorerBusy(), busy);
}

// Held over a still picture, the zoom and volume buttons act after half a
// second and again every 100 ms (zoom by a tenth, volume by a step); letting
// go adds no click of its own.
TEST_F(MediaPagesRecorderTest, HeldZoomAndVolumeButtonsRepeatEvery100MsAfterHalfASecond)
{
    CVCRContainerBottomBar* bar = ShowFirstPicture(1);
    ASSERT_TRUE(bar);
    StopPlaybackAndLocate(bar->Recorder()->PlaybackProject(), false);
    // A press at the clock's zero would read as no press.
    AdvanceUserClock(10'000);
    PumpWindowMessages();
    const double before = bar->Zoom();
    bar->PressButton(IDC_MCBAR_ZOOM_IN);
    ASSERT_EQ(bar->PressedId(), UINT(IDC_MCBAR_ZOOM_IN));
    AdvanceUserClock(490);
    PumpWindowMessages();
    EXPECT_DOUBLE_EQ(bar->Zoom(), before) << "not yet held";
    AdvanceUserClock(10);
    PumpWindowMessages();
    EXPECT_DOUBLE_EQ(bar->Zoom(), before * kZoomHoldFactor);
    AdvanceUserClock(100);
    PumpWindowMessages();
    EXPECT_DOUBLE_EQ(bar->Zoom(), before * kZoomHoldFactor * kZoomHoldFactor) << "repeated after 100 ms";
    bar->ReleaseButton(IDC_MCBAR_ZOOM_IN);
    EXPECT_EQ(bar->PressedId(), 0u);
    EXPECT_DOUBLE_EQ(bar->Zoom(), before * kZoomHoldFactor * kZoomHoldFactor);

    CRecorder* recorder = bar->Recorder();
    recorder->SetPlayVolume(40, 0);
    bar->PressButton(IDC_VCRBAR_VOLUME_UP);
    AdvanceUserClock(500);
    PumpWindowMessages();
    EXPECT_EQ(recorder->PlayVolume(), 45);
    AdvanceUserClock(100);
    PumpWindowMessages();
    EXPECT_EQ(recorder->PlayVolume(), 50) << "repeated after 100 ms";
    bar->ReleaseButton(IDC_VCRBAR_VOLUME_UP);
    EXPECT_EQ(recorder->PlayVolume(), 50);
}

TEST_F(MediaPagesRecorderTest, VolumeClicksStayWithinTheRange)
{
    // The sound of the picture project shown.
    CVCRContainerBottomBar* bar = ShowFirstPicture(1);
    ASSERT_TRUE(bar);
    CRecorder* recorder = bar->Recorder();
    recorder->SetPlayVolume(98, 0);
    ASSERT_EQ(recorder->PlayVolume(), 98);
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_VOLUME_UP);
    EXPECT_EQ(recorder->PlayVolume(), 100);
    recorder->SetPlayVolume(3, 0);
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_VOLUME_DOWN);
    EXPECT_EQ(recorder->PlayVolume(), 0);
}

// The start screen's "Foto" brings the photos page; its bar shows the zoom
// buttons over a still picture and not while the explorer is up.
TEST_F(MediaPagesRecorderTest, ThePhotoBarShowsItsZoomButtonsOnlyOverAStillPicture)
{
    CRecorder* recorder = OpenWithPictures(2);
    ASSERT_TRUE(recorder);
    CVCRMediaCenterStartDialog* start = recorder->MediaCenterStart();
    ASSERT_TRUE(start);
    start->ShowWindow(SW_SHOW);
    start->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCR_PAGE_PHOTOS, BN_CLICKED), 0);
    EXPECT_FALSE(::IsWindowVisible(start->GetSafeHwnd()));
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(dynamic_cast<CVCRContainerBottomBar_Fotos*>(bar));
    ASSERT_TRUE(recorder->ExplorerStart());
    ClickDlgItem(recorder->ExplorerStart()->GetSafeHwnd(), IDC_VCR_PHOTOS_DIRECTORY);
    ASSERT_TRUE(browser_);
    EXPECT_TRUE(browser_->IsShown());
    // The explorer lies over the picture below its navigation buttons.
    RECT picture{};
    recorder->GetPictureRect(&picture);
    EXPECT_EQ(browser_->m_place.top, picture.top + 31);
    EXPECT_EQ(browser_->m_place.left, picture.left);
    EXPECT_EQ(browser_->m_place.bottom, picture.bottom);
    ASSERT_EQ(recorder->StartExplorerSelection(), 1);
    StopPlaybackAndLocate(recorder->PlaybackProject(), false);
    bar->UpdateControls();
    PumpWindowMessages();
    SaveWindowScreenshot(recorder->GetSafeHwnd(), "recorder-photos-page");
    RECT zoom{}, shape{};
    ASSERT_TRUE(::GetWindowRect(::GetDlgItem(bar->GetSafeHwnd(), IDC_MCBAR_ZOOM_IN), &zoom));
    ASSERT_TRUE(::GetWindowRect(bar->GetSafeHwnd(), &shape));
    // The bar's own face, right of its last button, and the pixels of the button's place that differ from it.
    const COLORREF background = ComposeScreen().ColorAt(shape.right - 40, zoom.top + 3);
    const auto drawn = [&] {
        int differing = 0;
        for (int y = zoom.top; y < zoom.bottom; ++y)
            for (int x = zoom.left; x < zoom.right; ++x)
                differing += ComposeScreen().ColorAt(x, y) != background ? 1 : 0;
        return differing;
    };
    EXPECT_GT(drawn(), (zoom.right - zoom.left) * 2) << "the button's frame at least";

    browser_->Show(true);
    bar->UpdateControls();
    PumpWindowMessages();
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(bar->GetSafeHwnd(), IDC_MCBAR_ZOOM_IN)));
    EXPECT_EQ(drawn(), 0);
}

// The remote control's codes on a media page: mute, a volume press and
// its release, and a code the bar leaves to others.
TEST_F(MediaPagesRecorderTest, TheRemoteControlMutesAndStepsTheVolume)
{
    CVCRContainerBottomBar* bar = ShowFirstPicture(1);
    ASSERT_TRUE(bar);
    CRecorder* recorder = bar->Recorder();
    ASSERT_TRUE(recorder->CanMute());
    const bool muted = recorder->IsMuted();
    EXPECT_TRUE(bar->PreRemoteCommand(BAR_REMOTE_MUTE, 0));
    EXPECT_NE(recorder->IsMuted(), muted);
    // The recorder hands the page's codes to its bar.
    EXPECT_EQ(recorder->PreRemoteCommand(BAR_REMOTE_MUTE, 0), 1);
    EXPECT_EQ(recorder->IsMuted(), muted);
    recorder->SetPlayVolume(40, 0);
    ASSERT_EQ(recorder->PlayVolume(), 40);
    EXPECT_TRUE(bar->PreRemoteCommand(BAR_REMOTE_VOLUME_UP, 0));
    EXPECT_EQ(bar->PressedId(), UINT(IDC_VCRBAR_VOLUME_UP));
    EXPECT_TRUE(bar->PreRemoteCommand(BAR_REMOTE_VOLUME_UP, -1));
    EXPECT_EQ(recorder->PlayVolume(), 45) << "a short press is one step";
    EXPECT_EQ(bar->PressedId(), 0u);
    EXPECT_FALSE(bar->PreRemoteCommand(BAR_REMOTE_RECORD, 0));
}

// ">" on a still picture makes the folder a photo show and plays it: the
// slider and the time come up for it, and the status line names the
// progress of the pictures loaded.
TEST_F(MediaPagesRecorderTest, PlayOnAStillPictureBuildsThePhotoShow)
{
    CVCRContainerBottomBar* bar = ShowFirstPicture(3);
    ASSERT_TRUE(bar);
    CRecorder* recorder = bar->Recorder();
    StopPlaybackAndLocate(recorder->PlaybackProject(), false);
    bar->UpdateControls();
    const HWND slider = ::GetDlgItem(bar->GetSafeHwnd(), IDC_VCRBAR_SLIDER);
    ASSERT_TRUE(slider);
    EXPECT_FALSE(::IsWindowVisible(slider)) << "a single picture has no position";
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_PLAY);
    ASSERT_TRUE(recorder->IsPhotoShowBuilt());
    EXPECT_TRUE(::IsWindowVisible(slider));
    ASSERT_TRUE(recorder->StatusBar());
    EXPECT_NE(recorder->StatusBar()->MainText().find("Caricamento immagine 2 di 3"), std::string::npos)
        << recorder->StatusBar()->MainText();
}

// A video of the videos page plays in the recorder's own playback project
// while the smart preview is off; its name shows in the status line.
TEST_F(MediaPagesRecorderTest, AVideoOpensAsThePlaybackProject)
{
    SaveSampleBase.VidRecVideosUseSmartPreview = 0;
    CRecorder* recorder = StartVideo(1);
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->IsPreviewPlayerActive());
    ProjektInfo* project = recorder->PlaybackProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(recorder->CurrentPicture());
    ASSERT_TRUE(recorder->CurrentPicture()->ple_PI);
    EXPECT_EQ(std::string(recorder->CurrentPicture()->ple_PI->pi_FileName), "clip.avi");
    ASSERT_TRUE(recorder->StatusBar());
    EXPECT_EQ(recorder->StatusBar()->MainText(), "clip");
}

// With the smart preview for videos, a clip whose reader tells a stream kind
// without sound is not left silent unasked: the preview stops and the
// question comes; "Sì" plays the clip in the recorder's own playback, "No"
// gives it back to the smart preview.
TEST_F(MediaPagesRecorderTest, ASilentSmartPreviewAsksToPlayTheVideoItself)
{
    VirtualAudio audio;
    UseSmartPreviewForVideos();
    sink.QueueAnswer(1); // "Sì"
    CRecorder* recorder = StartVideo(1);
    ASSERT_TRUE(recorder);
    EXPECT_TRUE(ShownTextHas("deve essere calcolato d nuovo")) << "an AVI reader gives no sound to the preview";
    EXPECT_FALSE(recorder->IsPreviewPlayerActive());
    ASSERT_TRUE(recorder->PlaybackProject());
    ASSERT_TRUE(recorder->CurrentPicture() && recorder->CurrentPicture()->ple_PI);
    EXPECT_STREQ(recorder->CurrentPicture()->ple_PI->pi_FileName, "clip.avi");

    sink.Clear();
    sink.QueueAnswer(2); // "No"
    EXPECT_EQ(recorder->StartExplorerSelection(), 1);
    EXPECT_TRUE(ShownTextHas("deve essere calcolato d nuovo"));
    EXPECT_TRUE(recorder->IsPreviewPlayerActive()) << "the smart preview plays it after all";
    EXPECT_TRUE(FindSmartPreviewProject());
    DoPreviewAction(5, nullptr);
    SaveSampleBase.VidRecVideosUseSmartPreview = 0;
}

// A drag of the slider over a smart preview holds the shuttle still (its
// speed put aside) and locates it where the slider goes, the time following
// in the project's time code while the preview's own position reports leave
// slider and time alone; the button up gives the shuttle its speed back.
TEST_F(MediaPagesRecorderTest, ASliderDragOverASmartPreviewHoldsTheShuttleAndLocatesIt)
{
    VirtualAudio audio;
    UseSmartPreviewForVideos();
    sink.QueueAnswer(2); // "No": the smart preview plays it
    CRecorder* recorder = StartVideo(4);
    ASSERT_TRUE(recorder && recorder->IsPreviewPlayerActive());
    ProjektInfo* preview = FindSmartPreviewProject();
    ASSERT_TRUE(preview);
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar);
    const HWND slider = ::GetDlgItem(bar->GetSafeHwnd(), IDC_VCRBAR_SLIDER);
    ASSERT_TRUE(slider);
    // The monitor shows what the smart preview plays, as the program's monitor does.
    GetMonitorServices().GetMonitorProject = [] { return FindSmartPreviewProject(); };
    CTransportShuttleButtons& shuttle = GetShuttleButtons();
    shuttle.SetSpeed(1.0);
    auto mouse = [&](UINT message) {
        MSG msg{slider, message, message == WM_LBUTTONDOWN ? WPARAM(MK_LBUTTON) : 0, MAKELPARAM(2, 2), 0, {}};
        bar->PreTranslateMessage(&msg);
    };
    auto slid = [&] {
        bar->SendMessage(WM_HSCROLL, SB_THUMBTRACK, LPARAM(slider));
        return DlgItemText(bar->GetSafeHwnd(), IDC_VCRBAR_TIME);
    };
    char half[64] = {};
    FormatPositionByUnit(preview, int32_t(preview->pi_Size * 0.5), half, 0, false);
    half[8] = '\0';
    bar->SetSliderPos(500);
    mouse(WM_LBUTTONDOWN);
    EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_SLIDER);
    EXPECT_EQ(shuttle.GetSpeed(), 0.0) << "the shuttle stands still under the slider";
    EXPECT_EQ(slid(), half);
    EXPECT_NEAR(shuttle.GetStartPosition(), preview->pi_Size * 0.5, 1.0) << "located at half the preview";
    bar->SetSliderPos(100);
    bar->SetTimeText("11:11:11:11");
    EXPECT_EQ(DlgItemText(bar->GetSafeHwnd(), IDC_VCRBAR_TIME), half) << "the preview's time waits for the drop";
    EXPECT_EQ(slid(), half) << "and so does its position";
    mouse(WM_LBUTTONUP);
    EXPECT_EQ(shuttle.GetButtonAction(), SHUTTLE_ACTION_NONE);
    EXPECT_EQ(shuttle.GetSpeed(), 1.0) << "its speed is back";
    bar->SetTimeText("11:11:11:11");
    EXPECT_EQ(DlgItemText(bar->GetSafeHwnd(), IDC_VCRBAR_TIME), "11:11:11");
    DoPreviewAction(5, nullptr);
    SaveSampleBase.VidRecVideosUseSmartPreview = 0;
}

// While the media centre plays a video of its own, a drag of the slider
// moves the time display with it; once the button is up, the slider's
// later moves belong to the playback and leave the display alone.
TEST_F(MediaPagesRecorderTest, ASliderDragMovesTheTimeUntilTheButtonIsUp)
{
    SaveSampleBase.VidRecVideosUseSmartPreview = 0;
    CRecorder* recorder = StartVideo(4);
    ASSERT_TRUE(recorder && recorder->PlaybackProject());
    recorder->SetRecorderState(VRS_MEDIACENTER);
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar && recorder->PlaybackProject());
    const HWND slider = ::GetDlgItem(bar->GetSafeHwnd(), IDC_VCRBAR_SLIDER);
    ASSERT_TRUE(slider);
    auto mouse = [&](UINT message) {
        MSG msg{slider, message, message == WM_LBUTTONDOWN ? WPARAM(MK_LBUTTON) : 0, MAKELPARAM(2, 2), 0, {}};
        bar->PreTranslateMessage(&msg);
    };
    auto slideTo = [&](int position) {
        bar->SetSliderPos(position);
        bar->SendMessage(WM_HSCROLL, SB_THUMBTRACK, LPARAM(slider));
        return DlgItemText(bar->GetSafeHwnd(), IDC_VCRBAR_TIME);
    };
    ::SetDlgItemText(bar->GetSafeHwnd(), IDC_VCRBAR_TIME, "--");
    mouse(WM_LBUTTONDOWN);
    EXPECT_EQ(slideTo(500), "00:02:00") << "half of the four seconds, in the project's time code";
    mouse(WM_LBUTTONUP);
    ::SetDlgItemText(bar->GetSafeHwnd(), IDC_VCRBAR_TIME, "--");
    EXPECT_EQ(slideTo(750), "--") << "the drag ended with the button";
}

// Music plays through the preview player with its name in the status line;
// a selection that finds nothing leaves the preview player behind.
TEST_F(MediaPagesRecorderTest, MusicPlaysThroughThePreviewPlayer)
{
    const std::string tone = (dir.Path() / "tone.wav").string();
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", tone})
                  .exitCode,
              0);
    CRecorder* recorder = StartFirstFile({tone}, MEDIA_KIND_MUSIC, ID_RECORDER_BROWSE_MUSIC);
    ASSERT_TRUE(recorder);
    EXPECT_TRUE(recorder->IsPreviewPlayerActive());
    ASSERT_TRUE(recorder->StatusBar());
    EXPECT_EQ(recorder->StatusBar()->MainText(), "tone");
    ASSERT_TRUE(browser_);
    browser_->m_files.clear();
    EXPECT_EQ(recorder->StartExplorerSelection(), 0);
    EXPECT_FALSE(recorder->IsPreviewPlayerActive());
    DoPreviewAction(5, nullptr);
}

// The program's stop notice ends the medium playing on a media page: music
// that ran more than a minute sets its mark, and half a second later the
// next music file plays; a stop the bar makes itself advances nothing.
TEST_F(MediaPagesRecorderTest, APlaybackStopEndsTheMusicAndTheNextFilePlays)
{
    std::vector<std::string> tones;
    for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
        tones.push_back((dir.Path() / name).string());
        ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                              tones.back()})
                      .exitCode,
                  0);
    }
    CRecorder* recorder = StartFirstFile(tones, MEDIA_KIND_MUSIC, ID_RECORDER_BROWSE_MUSIC);
    ASSERT_TRUE(recorder);
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar);
    ASSERT_EQ(recorder->ExplorerIndex(), 0);
    const struct {
        DWORD ran;
        bool marked;
    } cases[] = {{60'000, false}, {60'001, true}};
    int expected = 0;
    for (const auto& c : cases) {
        NotifyPlayStateEvent(nullptr, PlayStateEvent::Started);
        AdvanceUserClock(c.ran);
        NotifyPlayStateEvent(nullptr, PlayStateEvent::Stopped);
        EXPECT_EQ(bar->m_bAudioPlaybackUsed, c.marked) << c.ran;
        EXPECT_EQ(recorder->ExplorerIndex(), expected) << "not before half a second";
        AdvanceUserClock(500);
        PumpWindowMessages();
        EXPECT_EQ(recorder->ExplorerIndex(), ++expected) << c.ran;
        ASSERT_TRUE(recorder->StatusBar());
        EXPECT_EQ(recorder->StatusBar()->MainText(), expected == 1 ? "two" : "three");
    }
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_STOP);
    AdvanceUserClock(500);
    PumpWindowMessages();
    EXPECT_EQ(recorder->ExplorerIndex(), expected) << "the bar's own stop";
    DoPreviewAction(5, nullptr);
}

// A pause on the media-centre screen stops the playback but ends no medium:
// the next video does not follow.
TEST_F(MediaPagesRecorderTest, APauseOnTheMediaCentreScreenEndsNoMedium)
{
    VirtualAudio audio;
    SaveSampleBase.VidRecVideosUseSmartPreview = 0;
    std::vector<std::string> clips;
    for (const char* name : {"a.avi", "b.avi"}) {
        clips.push_back((dir.Path() / name).string());
        ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=160x120:rate=25:duration=2", "-c:v", "mjpeg", "-an", clips.back()})
                      .exitCode,
                  0);
    }
    CRecorder* recorder = StartFirstFile(clips, MEDIA_KIND_VIDEO, ID_RECORDER_BROWSE_VIDEO);
    ASSERT_TRUE(recorder);
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar);
    recorder->SetRecorderState(VRS_MEDIACENTER);
    ProjektInfo* video = recorder->PlaybackProject();
    ASSERT_TRUE(video && IsPlaying(video, 0));
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_PLAY);
    ASSERT_FALSE(IsPlaying(video, 0));
    AdvanceUserClock(500);
    PumpWindowMessages();
    EXPECT_EQ(recorder->ExplorerIndex(), 0);
    EXPECT_EQ(recorder->PlaybackProject(), video);
}

} // namespace

// In playback and the media centre a picture (or music, or a recording
// without an explorer medium) gets the screens' menu, in full screen with
// "Mostra comandi" and without the standard size; a video of the explorer
// keeps the picture's full menu.
TEST_F(MediaPagesRecorderTest, ThePictureMenuInPlaybackFollowsTheMediumShown)
{
    CVCRContainerBottomBar* bar = ShowFirstPicture(2);
    ASSERT_TRUE(bar);
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder && recorder->IsPlaybackState());
    ASSERT_EQ(recorder->ExplorerKind(), MEDIA_KIND_PICTURE);
    const auto has = [](HMENU menu, UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND) != UINT(-1); };
    HMENU menu = recorder->BuildPictureMenu();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(has(menu, ID_ONE_TOUCH_FIRST));
    EXPECT_TRUE(has(menu, ID_VCR_STANDARD_SIZE));
    EXPECT_FALSE(has(menu, ID_VCR_SHOW_CONTROLS)) << "in a window the controls show";
    ::DestroyMenu(menu);
    recorder->SetFullScreen(true);
    menu = recorder->BuildPictureMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(has(menu, ID_VCR_SHOW_CONTROLS));
    EXPECT_FALSE(has(menu, ID_VCR_STANDARD_SIZE));
    EXPECT_FALSE(::GetMenuState(menu, 0, MF_BYPOSITION) & MF_SEPARATOR);
    ::DestroyMenu(menu);
    recorder->SetFullScreen(false);
}

TEST_F(MediaPagesRecorderTest, AVideoOfTheExplorerKeepsThePicturesFullMenu)
{
    SaveSampleBase.VidRecVideosUseSmartPreview = 0;
    CRecorder* recorder = StartVideo(1);
    ASSERT_TRUE(recorder && recorder->IsPlaybackState());
    ASSERT_EQ(recorder->ExplorerKind(), MEDIA_KIND_VIDEO);
    HMENU menu = recorder->BuildPictureMenu();
    ASSERT_TRUE(menu);
    EXPECT_NE(::GetMenuState(menu, ID_ONE_TOUCH_FIRST, MF_BYCOMMAND), UINT(-1));
    ::DestroyMenu(menu);
}

// A start screen in full screen keeps the bars' container away: the
// full-screen controls stand at the foot of the picture, the mouse does not
// bring the bars over the screen, and leaving full screen brings neither the
// container nor the status bar back over it.
TEST_F(MediaPagesRecorderTest, AStartScreenKeepsTheBarsHiddenInAndOutOfFullScreen)
{
    CRecorder* recorder = OpenWithPictures(1);
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO));
    SaveSampleBase.VidRecFlags |= VRF_STATUSBAR_VISIBLE;
    recorder->MediaBar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCRBAR_BACK, BN_CLICKED), 0);
    PumpWindowMessages();
    CWnd* start = recorder->ExplorerStart();
    ASSERT_TRUE(start && start->IsWindowVisible());
    CWnd* container = recorder->ControlsContainer();
    CWnd* controls = recorder->FullscreenControls();
    ASSERT_TRUE(container && controls && recorder->StatusBar());
    ASSERT_FALSE(container->IsWindowVisible());

    ASSERT_EQ(recorder->SetFullScreen(true), 1);
    EXPECT_FALSE(container->IsWindowVisible());
    EXPECT_TRUE(controls->IsWindowVisible());
    RECT picture{}, bottom{};
    recorder->GetPictureRect(&picture);
    controls->GetWindowRect(&bottom);
    ::MapWindowPoints(nullptr, recorder->GetSafeHwnd(), reinterpret_cast<POINT*>(&bottom), 2);
    EXPECT_EQ(bottom.bottom, picture.bottom) << "at the foot of the picture";
    recorder->ShowControls(true);
    EXPECT_FALSE(container->IsWindowVisible());
    EXPECT_TRUE(controls->IsWindowVisible());
    PumpWindowMessages();
    SaveWindowScreenshot(recorder->GetSafeHwnd(), "recorder-full-screen-start-screen");

    ASSERT_EQ(recorder->SetFullScreen(false), 1);
    EXPECT_TRUE(start->IsWindowVisible());
    EXPECT_FALSE(container->IsWindowVisible());
    EXPECT_FALSE(recorder->IsStatusBarVisible());
}

// ">>" held on a media page shuttles at 8, doubled after a second, until it
// is let go; a key let go meanwhile ends it at the next tick.
TEST_F(MediaPagesRecorderTest, AHeldForwardShuttlesTheMediumFasterTheLongerItIsHeld)
{
    SaveSampleBase.VidRecVideosUseSmartPreview = 0;
    CRecorder* recorder = StartVideo(20);
    ASSERT_TRUE(recorder && recorder->IsPlaybackState());
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar);
    AdvanceUserClock(10'000);
    PumpWindowMessages();
    const auto step = [](int ms) {
        AdvanceUserClock(ms);
        PumpWindowMessages();
    };
    bar->PressButton(IDC_VCRBAR_FORWARD);
    step(500);
    ASSERT_TRUE(bar->IsShuttling());
    EXPECT_TRUE(bar->IsBusy()) << "no advance to the next medium meanwhile";
    EXPECT_EQ(recorder->SpeedText(), " 8 X");
    step(600);
    EXPECT_EQ(recorder->SpeedText(), " 8 X");
    step(600);
    EXPECT_EQ(recorder->SpeedText(), "16 X") << "more than a second held";
    EXPECT_DOUBLE_EQ(GetShuttleButtons().GetSpeed(), 16.0);
    // Letting go is the button's long command, which ends the shuttle.
    bar->ReleaseButton(IDC_VCRBAR_FORWARD);
    EXPECT_FALSE(bar->IsShuttling());
    EXPECT_FALSE(bar->IsBusy());
    EXPECT_EQ(recorder->SpeedText(), "");
    EXPECT_EQ(GetShuttleButtons().GetButtonAction(), SHUTTLE_ACTION_NONE);

    // Shuttled back to the start, the slider stands at its left end. The
    // bar's own Stop keeps the medium (a stop from elsewhere would end it).
    bar->SendMessage(WM_COMMAND, IDC_VCRBAR_STOP);
    StopPlaybackAndLocate(recorder->PlaybackProject(), false);
    auto* slider = dynamic_cast<CZQ_Fader*>(
        CWnd::FromHandlePermanent(::GetDlgItem(bar->GetSafeHwnd(), IDC_VCRBAR_SLIDER)));
    ASSERT_TRUE(slider);
    bar->SetSliderPos(500);
    bar->PressButton(IDC_VCRBAR_REWIND);
    step(500);
    ASSERT_TRUE(bar->IsShuttling());
    EXPECT_DOUBLE_EQ(GetShuttleButtons().GetSpeed(), -8.0);
    step(600);
    EXPECT_EQ(slider->GetPos(), 0);
    MSG up{bar->GetSafeHwnd(), WM_KEYUP, VK_SHIFT, 0, 0, {}};
    bar->PreTranslateMessage(&up);
    EXPECT_TRUE(bar->IsShuttling()) << "until the tick";
    step(600);
    EXPECT_FALSE(bar->IsShuttling());
}
