// The project's properties on the offscreen screen: fewer tracks ask
// before tracks with objects go (and take an undo step), more are
// appended; the aspect texts; the monitor refit the user refused once; OK
// without changes leaves the project unchanged, and the custom settings
// become the defaults of new projects.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"
#include "tests/support/ArrangementBuilder.h"

#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/ViewServices.h"
#include "model/Undo.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Timer.h"
#include "settings/newproject/ProjectPropertiesDlg.h"
#include "shell/SaveSampleBase.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace tev::test;

namespace {

TEST(ProjectPropertiesValues, AspectTextsAndTrackChoices)
{
    const std::pair<const char*, double> aspects[] = {
        {"16:9", 16.0 / 9.0}, {"1.78", 16.0 / 9.0}, {"1.8", 4.0 / 3.0}, {"1.5", 4.0 / 3.0}, {"nessuno", 4.0 / 3.0},
    };
    for (const auto& [text, aspect] : aspects)
        EXPECT_DOUBLE_EQ(ProjectAspectOfText(text), aspect) << text;
    for (int choice = 0; choice < 8; ++choice)
        EXPECT_EQ(TrackChoiceOfCount(TrackCountOfChoice(choice)), choice);
    EXPECT_EQ(TrackChoiceOfCount(12), -1);
    EXPECT_EQ(TrackCountOfChoice(8), 0);
}

std::map<std::string, int32_t> g_projectAnswers;

class ProjectProperties : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        skin = std::make_unique<InstalledSkin>(temp.Path() / "skin");
        ASSERT_TRUE(
            main.CreateEx(0, PlainWindowClass(), "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 800), nullptr, 0));
        g_projectAnswers.clear();
        GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
            const auto found = g_projectAnswers.find(std::string(section) + "/" + key);
            return found == g_projectAnswers.end() ? fallback : found->second;
        };
        built = std::make_unique<ArrangementBuilder>(12);
        p = built->vip;
        ASSERT_EQ(p->pi_SampleInfoCount, 12);
        ASSERT_NE(CreateUndoProjekt(p), nullptr);
    }
    void TearDown() override
    {
        built.reset();
        GetSettingsServices().GetProgramSetting = nullptr;
        main.DestroyWindow();
        skin.reset();
        ModelFixture::TearDown();
    }
    int32_t Objects() const
    {
        int32_t count = 0;
        for (SampleInfo* track : TracksOf(p))
            count += track->si_PlayListEntryCount;
        return count;
    }

    std::unique_ptr<InstalledSkin> skin;
    CWnd main;
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
};

TEST_F(ProjectProperties, FewerTracksAskFirstWhenTheyHoldObjectsAndCanBeUndone)
{
    built->Add(9, 0, 1000, MF_VIDEO);
    built->Add(2, 0, 1000, MF_VIDEO);
    ASSERT_NE(CreateUndoProjekt(p), nullptr); // the step of placing them
    sink.QueueAnswer(0);                      // "Annulla"
    EXPECT_FALSE(ChangeTrackCount(p, 8));
    EXPECT_EQ(p->pi_SampleInfoCount, 12);
    EXPECT_EQ(Objects(), 2);
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("da 9 a 12"), std::string::npos)
        << sink.Events(UiEventKind::TwoButtons)[0].text;

    sink.QueueAnswer(1);
    EXPECT_TRUE(ChangeTrackCount(p, 8));
    EXPECT_EQ(p->pi_SampleInfoCount, 8);
    EXPECT_EQ(Objects(), 1);
    ASSERT_EQ(UndoProjekt(p), 1);
    EXPECT_EQ(p->pi_SampleInfoCount, 12) << "the undo step brings the tracks back";
    EXPECT_EQ(Objects(), 2);
}

TEST_F(ProjectProperties, EmptyTracksGoUnaskedAndMoreAreAppended)
{
    EXPECT_TRUE(ChangeTrackCount(p, 8));
    EXPECT_EQ(p->pi_SampleInfoCount, 8);
    EXPECT_TRUE(ChangeTrackCount(p, 16));
    EXPECT_EQ(p->pi_SampleInfoCount, 16);
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
}

TEST_F(ProjectProperties, TheMonitorIsRefittedUnlessTheUserRefusedItOnce)
{
    EXPECT_TRUE(ReallyAdjustVideoRes(p, 16.0 / 9.0));
    g_projectAnswers["Hidden Dialogs/ReallyAdjustVideoRes"] = 2;
    EXPECT_FALSE(ReallyAdjustVideoRes(p, 16.0 / 9.0));
    EXPECT_FALSE(ReallyAdjustVideoRes(nullptr, 16.0 / 9.0));
}

// The dialog run by ApplyProjectVideoSettings with a script for its page.
class ScriptedProperties {
public:
    static void Run(ProjektInfo* project, std::function<void(CWnd& dialog, CArrangementProperties& page)> script,
                    int mode = 1)
    {
        s_script = std::move(script);
        UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &Tick);
        ApplyProjectVideoSettings(project, 0, mode);
        ::KillTimer(nullptr, timer);
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ProjectPropertiesDlg* dialog = nullptr;
        EnumWindows(
            [](HWND window, LPARAM out) -> BOOL {
                if (auto* d = dynamic_cast<ProjectPropertiesDlg*>(CWnd::FromHandlePermanent(window)))
                    *reinterpret_cast<ProjectPropertiesDlg**>(out) = d;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&dialog));
        if (!dialog || !s_script || !dialog->ArrangementPage().GetSafeHwnd())
            return;
        auto run = std::move(s_script);
        s_script = nullptr;
        run(*dialog, dialog->ArrangementPage());
    }
    static inline std::function<void(CWnd&, CArrangementProperties&)> s_script;
};

// The project's name becomes its file name: one that leaves the folder is
// refused with a message and the dialog stays until the user cancels.
TEST_F(ProjectProperties, ANameThatIsNoFileNameKeepsTheDialogOpen)
{
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "Film.MVM");
    bool told = false;
    ScriptedProperties::Run(p, [&](CWnd& dialog, CArrangementProperties& page) {
        page.SetDlgItemText(IDC_ARRPROP_NAME, "gita/../mare");
        dialog.SendMessage(WM_COMMAND, IDOK);
        const auto boxes = sink.Events(UiEventKind::Box);
        told = !boxes.empty() && boxes.back().text.find("\"gita/../mare\" non è valido") != std::string::npos;
        if (told) // the dialog is still open
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_TRUE(told);
    EXPECT_STREQ(p->pi_FileName, "Film.MVM");
    ScriptedProperties::Run(p, [](CWnd& dialog, CArrangementProperties& page) {
        page.SetDlgItemText(IDC_ARRPROP_NAME, "Estate al mare");
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_STREQ(p->pi_FileName, "Estate al mare.MVM");
}

TEST_F(ProjectProperties, OKWithoutChangesLeavesTheProjectAndCustomSettingsBecomeTheDefaults)
{
    p->pi_Res[0] = 720;
    p->pi_Res[1] = 576;
    p->pi_AspectRatio = 4.0 / 3.0;
    p->pi_FrameRate = 25;
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "Film.MVM");
    const int32_t changes = p->pi_ChangeCount;
    // The project selector shows the confirmed project, not a cancelled one.
    static std::vector<ProjektInfo*> shown;
    shown.clear();
    GetViewServices().ShowProjectInVipSelectors = [](ProjektInfo* project) { shown.push_back(project); };
    ScriptedProperties::Run(p, [](CWnd& dialog, CArrangementProperties&) { dialog.SendMessage(WM_COMMAND, IDCANCEL); });
    EXPECT_TRUE(shown.empty());
    int tabs = 0;
    ScriptedProperties::Run(p, [&](CWnd& dialog, CArrangementProperties&) {
        tabs = static_cast<ProjectPropertiesDlg&>(dialog).TabCount();
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    GetViewServices().ShowProjectInVipSelectors = nullptr;
    EXPECT_EQ(shown, std::vector<ProjektInfo*>{p});
    EXPECT_EQ(tabs, 3);
    EXPECT_EQ(p->pi_ChangeCount, changes) << "nothing changed";
    EXPECT_EQ(p->pi_SampleInfoCount, 12) << "a count the page does not offer stays";

    SaveSampleBase.UseCustomSettings = 0;
    ScriptedProperties::Run(p, [](CWnd& dialog, CArrangementProperties& page) {
        page.CheckDlgButton(IDC_ARRPROP_CUSTOM_DEFAULTS, BST_CHECKED);
        page.CheckDlgButton(IDC_ARRPROP_TRACKS_16, BST_CHECKED);
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(SaveSampleBase.UseCustomSettings, 1);
    EXPECT_EQ(SaveSampleBase.TrackNumber, 2) << "the choice of 16 tracks";
    EXPECT_EQ(p->pi_SampleInfoCount, 16);
    EXPECT_NE(p->pi_ChangeCount, changes);
}

} // namespace

namespace {

ProjektInfo* g_currentProject = nullptr;

// The information and movie pages beside the arrangement's, shown by their
// tabs; the volume choice and the loop become defaults, the format chosen
// on the page reaches the project.
TEST_F(ProjectProperties, ThreePagesTheChosenFormatAndTheVolumeAndLoopDefaults)
{
    g_currentProject = p;
    GetMainFrameServices().GetCurrentProject = [] { return g_currentProject; };
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "Film.MVM");
    built->Add(1, 0, 1000, MF_VIDEO);
    p->pi_VolumeChoice = 2;
    p->pi_ViewFlags |= PI_VIEW_NO_LOOP;
    int tabs = 0;
    bool informationShown = false, arrangementHidden = false;
    ProjektInfo* pageMovie = nullptr;
    std::string fileName, objects;
    SaveSampleBase.UseCustomSettings = 0;
    ScriptedProperties::Run(p, [&](CWnd& dialog, CArrangementProperties& page) {
        auto& sheet = static_cast<ProjectPropertiesDlg&>(dialog);
        tabs = sheet.TabCount();
        pageMovie = sheet.MoviePage().Movie();
        CString text;
        sheet.InformationPage().GetDlgItemText(333, text);
        fileName = text.GetString();
        sheet.InformationPage().GetDlgItemText(339, text);
        objects = text.GetString();
        sheet.Tabs().SetCurSel(1);
        NMHDR change{sheet.Tabs().GetSafeHwnd(), UINT_PTR(kPropertyTabControl), UINT(TCN_SELCHANGE)};
        sheet.SendMessage(WM_NOTIFY, kPropertyTabControl, reinterpret_cast<LPARAM>(&change));
        informationShown = sheet.InformationPage().IsWindowVisible();
        arrangementHidden = !page.IsWindowVisible();
        page.CheckDlgButton(IDC_ARRPROP_CUSTOM_DEFAULTS, BST_CHECKED);
        HWND list = page.GetDlgItem(IDC_ARRPROP_VIDEO_FORMAT)->GetSafeHwnd();
        SendMessage(list, CB_SETCURSEL,
                    SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>("HDTV 1080i PAL 16.9 (1920x1080; 25fps)")),
                    0);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ARRPROP_VIDEO_FORMAT, CBN_SELENDOK),
                         reinterpret_cast<LPARAM>(list));
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    int discTabs = 0;
    ScriptedProperties::Run(
        p,
        [&](CWnd& dialog, CArrangementProperties&) {
            discTabs = static_cast<ProjectPropertiesDlg&>(dialog).TabCount();
            dialog.SendMessage(WM_COMMAND, IDCANCEL);
        },
        2);
    GetMainFrameServices().GetCurrentProject = nullptr;
    EXPECT_EQ(discTabs, 1) << "the disc project's properties: the arrangement's page alone";
    EXPECT_EQ(tabs, 3);
    EXPECT_EQ(pageMovie, p) << "the movie page is the project's, not the first movie shown";
    EXPECT_EQ(fileName, "Film.MVM");
    EXPECT_EQ(objects, "1");
    EXPECT_TRUE(informationShown);
    EXPECT_TRUE(arrangementHidden);
    EXPECT_EQ(p->pi_Res[0], 1920);
    EXPECT_EQ(p->pi_Res[1], 1080);
    EXPECT_NEAR(p->pi_AspectRatio, 16.0 / 9.0, 1e-9);
    EXPECT_EQ(p->pi_VolumeChoice, 0) << "the project's volume choice is given up";
    EXPECT_EQ(SaveSampleBase.Volume, 2);
    EXPECT_EQ(SaveSampleBase.PlayLoop, 0) << "the project does not loop";
}

// The frame rate shown as the program writes it and read back with a
// decimal comma; a new aspect reaches the other movie shown in a view too;
// the disc project's properties rename the disc project as a disc project
// file, with the captions refreshed.
TEST_F(ProjectProperties, FrameRateTextAspectOfViewedMoviesAndTheDiscProjectsName)
{
    p->pi_FrameRate = 25;
    p->pi_AspectRatio = 4.0 / 3.0;
    p->pi_Res[0] = 720;
    p->pi_Res[1] = 576;
    ArrangementBuilder shown(1);
    CWnd view;
    shown.vip->pi_View = &view;
    shown.vip->pi_AspectRatio = 4.0 / 3.0;
    std::string frameRate;
    ScriptedProperties::Run(p, [&](CWnd& dialog, CArrangementProperties& page) {
        frameRate = DlgItemText(page.m_hWnd, IDC_ARRPROP_FRAME_RATE);
        page.SetDlgItemText(IDC_ARRPROP_FRAME_RATE, "24,5");
        page.SetDlgItemText(IDC_ARRPROP_ASPECT, "16:9");
        page.SetDlgItemText(IDC_ARRPROP_HEIGHT, "480");
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    shown.vip->pi_View = nullptr;
    EXPECT_EQ(p->pi_Res[0], 720);
    EXPECT_EQ(p->pi_Res[1], 480) << "a new height alone is a new size";
    EXPECT_EQ(frameRate, "25.00");
    EXPECT_DOUBLE_EQ(p->pi_FrameRate, 24.5);
    EXPECT_DOUBLE_EQ(p->pi_AspectRatio, 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(shown.vip->pi_AspectRatio, 16.0 / 9.0) << "the other movie in a view follows";

    static ProjektInfo* disc = nullptr;
    static int captions = 0;
    ArrangementBuilder discBuilt(1);
    disc = discBuilt.vip;
    disc->pi_Kind = PROJEKT_KIND_DISC;
    std::snprintf(disc->pi_FileName, sizeof disc->pi_FileName, "Vacanze.MFI");
    captions = 0;
    GetDiscServices().GetCurrentDiscProject = [] { return disc; };
    GetMainFrameServices().UpdateCaptionTexts = [] { ++captions; };
    std::string shownName;
    ScriptedProperties::Run(
        p,
        [&](CWnd& dialog, CArrangementProperties& page) {
            shownName = DlgItemText(page.m_hWnd, IDC_ARRPROP_NAME);
            page.SetDlgItemText(IDC_ARRPROP_NAME, "Estate");
            dialog.SendMessage(WM_COMMAND, IDOK);
        },
        2);
    GetDiscServices().GetCurrentDiscProject = nullptr;
    GetMainFrameServices().UpdateCaptionTexts = nullptr;
    EXPECT_EQ(shownName, "Vacanze.MFI");
    EXPECT_STREQ(disc->pi_FileName, "Estate.MFI");
    EXPECT_GE(captions, 1);
    disc->pi_Kind = PROJEKT_KIND_VIP;
}

// A new aspect fits the monitor to the current project, and once more to
// the project when the monitor's picture showed neither the new aspect nor
// it shows it now (a standard video size counts as 4:3 before the change);
// the active video mode is asked afterwards. The answer 2 stored for the
// refit leaves only the first fit.
struct MonitorFit {
    int width, height; // 0: no monitor
    double projectAspect;
    const char* typed;
    int32_t refitAnswer;
    int wantedFits; // of the current project, then of the project
    bool projectRefitted;
    int wantedQueries;
};

int g_monitorWidth = 0, g_monitorHeight = 0, g_modeQueries = 0;
std::vector<std::pair<ProjektInfo*, uint32_t>> g_fits;

TEST_F(ProjectProperties, AnAspectChangeRefitsTheMonitorWhenItsPictureShowsAnotherAspect)
{
    ArrangementBuilder current(1);
    g_currentProject = current.vip;
    GetMainFrameServices().GetCurrentProject = [] { return g_currentProject; };
    MonitorServices& monitor = GetMonitorServices();
    monitor.HasVideoMonitor = [] { return g_monitorWidth > 0; };
    monitor.GetVideoMonitorWidth = [] { return g_monitorWidth; };
    monitor.GetVideoMonitorHeight = [] { return g_monitorHeight; };
    monitor.FitVideoMonitorToProject = [](ProjektInfo* project, uint32_t flags) {
        g_fits.emplace_back(project, flags);
        return true;
    };
    monitor.QueryActiveVideoMode = [] { ++g_modeQueries; };
    const MonitorFit cases[] = {
        {0, 0, 4.0 / 3.0, "16:9", 1, 2, true, 1},       // no monitor: it counts as 4:3
        {0, 0, 4.0 / 3.0, "16:9", 2, 1, false, 1},      // the user declined the refit
        {720, 576, 4.0 / 3.0, "16:9", 1, 2, true, 1},   // a PAL picture, 1.25 but shown as 4:3
        {1024, 576, 4.0 / 3.0, "16:9", 1, 1, false, 1}, // it already shows 16:9
        {720, 576, 16.0 / 9.0, "4:3", 1, 1, false, 1},  // it showed 4:3 before
        {800, 600, 16.0 / 9.0, "4:3", 1, 1, false, 1},  // it shows 4:3
        {640, 0, 4.0 / 3.0, "16:9", 1, 2, true, 1},     // a picture without height
        {720, 576, 4.0 / 3.0, "4:3", 1, 0, false, 0},   // the aspect stays
    };
    for (const MonitorFit& c : cases) {
        g_monitorWidth = c.width;
        g_monitorHeight = c.height;
        g_projectAnswers["Hidden Dialogs/ReallyAdjustVideoRes"] = c.refitAnswer;
        g_fits.clear();
        g_modeQueries = 0;
        p->pi_AspectRatio = c.projectAspect;
        ScriptedProperties::Run(p, [&](CWnd& dialog, CArrangementProperties& page) {
            page.SetDlgItemText(IDC_ARRPROP_ASPECT, c.typed);
            dialog.SendMessage(WM_COMMAND, IDOK);
        });
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.typed;
        ASSERT_EQ(static_cast<int>(g_fits.size()), c.wantedFits) << label;
        if (c.wantedFits > 0) {
            EXPECT_EQ(g_fits[0].first, current.vip) << label;
            EXPECT_EQ(g_fits[0].second, 7u) << label;
        }
        if (c.projectRefitted) {
            EXPECT_EQ(g_fits[1].first, p) << label;
            EXPECT_EQ(g_fits[1].second, 7u) << label;
        }
        EXPECT_EQ(g_modeQueries, c.wantedQueries) << label;
    }
    monitor.HasVideoMonitor = nullptr;
    monitor.GetVideoMonitorWidth = nullptr;
    monitor.GetVideoMonitorHeight = nullptr;
    monitor.FitVideoMonitorToProject = nullptr;
    monitor.QueryActiveVideoMode = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
}

TEST(ProjectInformationPage, TimeStampsInTheCLibrarysForm)
{
    EXPECT_EQ(std::string(ProjectTimeStampText(0).GetString()).size(), 24u);
    const time_t stamp = 1700000000;
    char expected[64];
    ctime_r(&stamp, expected);
    expected[24] = '\0';
    EXPECT_STREQ(ProjectTimeStampText(stamp).GetString(), expected);
}

} // namespace
