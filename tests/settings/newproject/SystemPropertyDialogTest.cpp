// The program settings dialog on the offscreen screen: the pages it opens
// on, moving through them, what OK stores and applies, that Cancel and a
// refused folder change nothing, the video modes of the display page and
// the wave-out capabilities.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "PrivateMounts.h"
#include "tests/support/ArrangementBuilder.h"
#include "TestSupport.h"

#include "audio/SampleBase.h"
#include "audio/TvCaptureServices.h"
#include "core/HeadlessUiSink.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/ExplorerServices.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/media/AudioOutput.h"
#include "platform/mfc/WinApp.h"
#include "platform/mmio/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/user/Compositor.h"
#include "settings/newproject/SystemPropertyDialog.h"
#include "video/SettingsDialogServices.h"
#include "settings/newproject/WaveOutCaps.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Opens the protected modal result to the scripts, which run while the dialog is still up. That is
// how a test tells a refused OK, where the dialog stays open, from an accepted one, and how Run
// knows whether it still has to cancel.
class EndingSettings : public CNewSystemPropertyDialog {
public:
    using CNewSystemPropertyDialog::CNewSystemPropertyDialog;
    // A result of -1 means that no button has ended the dialog yet. IDOK and IDCANCEL are both
    // positive, so neither can be mistaken for it.
    bool Ended() const { return m_nModalResult != -1; }
    int Result() const { return m_nModalResult; }
};
using ScriptedSettings = Scripted<EndingSettings>;

int Id(unsigned id) { return static_cast<int>(id); }

TEST(SystemSettingsSelector, EachSelectorOpensItsPage)
{
    // The top byte decides. 0xFF there means that the low bits carry a number, which comes back as
    // it is: 0xFF000000 | 2431 gives 2431. A value without a page of its own falls back to 2448,
    // and so does 0x00FF0000, whose top byte is 0.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 2448},          {0x01000000, 2454},        {0x02000000, 2450},
        {0x04000000, 2448}, {0xFF000000 | 2431, 2431}, {0x00FF0000, 2448},
    };
    for (const auto& [selector, page] : cases)
        EXPECT_EQ(InitialPageOfSelector(selector), page) << std::hex << selector;
}

TEST(SystemSettingsFolders, TypedFoldersAreNormalised)
{
    // A relative folder is completed with the current directory, which depends on where the test
    // is started, so the expected text has to be built at run time.
    const std::string here = fs::current_path().string();
    struct Case {
        const char* typed;
        std::string shown, stored;
    };
    // Blanks at the ends go, backslashes become slashes and repeated separators at the end count
    // as one. Two inputs are the edges: "/" must survive the removal of its last separator, and a
    // text of blanks must stay empty in the stored form too, since "/" would name the root folder.
    const Case cases[] = {
        {"  /tmp/work/ ", "/tmp/work", "/tmp/work/"},
        {"\\tmp\\work\\\\", "/tmp/work", "/tmp/work/"},
        {"/", "/", "/"},
        {"rel/sub", here + "/rel/sub", here + "/rel/sub/"},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        // The flag selects the form: false gives the text for the edit, without a closing
        // separator, and true the text for the settings record, which ends in exactly one unless
        // it is empty.
        EXPECT_EQ(NormalizeFolderText(c.typed, false), c.shown) << c.typed;
        EXPECT_EQ(NormalizeFolderText(c.typed, true), c.stored) << c.typed;
    }
}

// Calls of the services the settings reach, counted.
struct SeenServices {
    int captureKeyDeleted = 0;
    int discPropertiesPushed = 0;
    std::vector<std::string> discTempDirs;
    std::vector<bool> tvWarnings; // NTSC chosen
    // The folder as it was handed on, then the number of the button kind. The calls stay in their
    // order, so a test can compare the whole list at once.
    std::vector<std::pair<std::string, int>> explorerButtons;
};
// The service hooks are lambdas without captures and can reach their record only through a global.
// SetUp empties it, so no count carries over from one test to the next.
SeenServices g_seen;

// The simulated video output: modes 0 (no deinterlacing), 6 and 4 (both
// deinterlace; 6 waits for the vertical blank) for playback, 4 and 0 for
// the capture preview; 6 is active.
void InstallSimulatedVideoModes()
{
    MonitorServices& m = GetMonitorServices();
    // The order matters: it becomes the order of the combo box, and the tests choose by index. For
    // playback index 0 is mode 0, index 1 is mode 6 and index 2 is mode 4; for the capture preview
    // index 0 is mode 4.
    m.ListVideoModesFor = [](int32_t usage) {
        return usage == VIDEO_USAGE_ARRANGER ? std::vector<VideoModeListItem>{{0, 3764}, {6, 7468}, {4, 5197}}
                                             : std::vector<VideoModeListItem>{{4, 5197}, {0, 3764}};
    };
    // Bit 0x1 is common to the two modes that deinterlace, and bit 0x10 is set for mode 6 alone.
    // Mode 0 has neither, which is what lets a test see controls go grey when it is chosen.
    m.ProbeVideoModeCaps = [](int32_t mode, int32_t) { return mode == 6 ? 0x11 : mode == 4 ? 0x1 : 0; };
    m.ListDeinterlaceModes = [](int32_t mode, int32_t) {
        if (mode == 0)
            return std::vector<DeinterlaceListItem>{};
        // The two GUIDs differ in their first field alone, 7 for "Bob" and 9 for "Weave", so a
        // test can tell the stored choice by looking at Data1.
        return std::vector<DeinterlaceListItem>{{"Bob", GUID{7, 0, 0, {}}}, {"Weave", GUID{9, 0, 0, {}}}};
    };
    m.GetActiveVideoModeChoice = [](VideoModeChoice* choice) {
        *choice = VideoModeChoice{6, VIDEO_USAGE_ARRANGER};
        return true;
    };
}

void RemoveSimulatedVideoModes()
{
    // The service table outlives the fixture. A hook left in it would answer for video modes in
    // tests that never asked for the simulated ones.
    MonitorServices& m = GetMonitorServices();
    m.ListVideoModesFor = nullptr;
    m.ProbeVideoModeCaps = nullptr;
    m.ListDeinterlaceModes = nullptr;
    m.GetActiveVideoModeChoice = nullptr;
}

// Gives each test a running audio engine on a virtual device, a main window as the dialog's
// parent, existing work folders and a settings record with known values. The services that the
// dialog calls on OK are replaced by recorders, so a test checks both what was stored in
// SaveSampleBase and what was passed on through g_seen. The static helpers drive the controls by
// messages, as a user's input would reach them.
class SystemSettingsDialog : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // The base comes first because it prepares the temporary directory, from which the paths
        // below are built.
        InstalledProgramTest::SetUp();
        InstallModelServices();
        InstallAudioEngineLinks();
        // The virtual device has to be in place before the engine starts, or the engine would look
        // for its output elsewhere. TearDown undoes the two in the opposite order.
        UseVirtualAudioDevice(&m_device);
        ASSERT_EQ(InitAudioEngine(), 1);
        fs::create_directory_symlink(SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        // The folders are created before they are set. A missing folder makes OK stop with a
        // question, so these presets must exist if a test is to see only the effect of its own
        // changes.
        for (const char* folder : {"projects", "exports", "records", "tv", "audio", "images"})
            fs::create_directories(Root(folder));
        SetFolder(kWorkFolderProjects, "projects");
        SetFolder(kWorkFolderExport, "exports");
        SetFolder(kWorkFolderCapture, "records");
        SetFolder(kWorkFolderTvRecords, "tv");
        SetFolder(kWorkFolderHardDisk, "audio");
        SetFolder(kWorkFolderTemp, "images");
        // The two drivers get different sizes, so the text of the buffer edit shows which driver's
        // size is loaded.
        SaveSampleBase.StudioBuffer = 4096;
        SaveSampleBase.StudioBufferDirectSound = 8192;
        // Both low bits are set, for fast and slow scrolling. A test that clears one box can then
        // see exactly one bit disappear.
        SaveSampleBase.Flags = 0x3;
        SaveSampleBase.Flags2 = 0;
        SaveSampleBase.Flags3 = kPal;
        // Bit 0x800 is clear in this value, so finding it set after OK proves that it came from
        // the darkening box.
        SaveSampleBase.Flags6 = 0x4CC280;
        // The value is the divisor of the preview size, so 2 selects the half size button; a
        // quarter is stored as 4.
        SaveSampleBase.RealtimePrecision = 2;
        SaveSampleBase.DynamicFrameCacheSize = 2;
        SaveSampleBase.NewsFeedSettings = 0;
        // An arbitrary number that has no control in the dialog. It shows whether OK writes back
        // fields it has no business with.
        SaveSampleBase.MaxWaveLen = 1234;
        SaveSampleBase.PlayDevice = 0;
        SaveSampleBase.VideoOptimizationModeCapture = 4;
        // Emptied before the recorders are installed, so that what the tests find there was
        // reported from this point on.
        g_seen = {};
        GetTvCaptureServices().DeleteCaptureRegistrySettings = [] { ++g_seen.captureKeyDeleted; };
        GetTvCaptureServices().WarnTvSystemMismatch = [](bool ntsc) { g_seen.tvWarnings.push_back(ntsc); };
        GetDiscServices().PushVideoDiscProperties = [] {
            ++g_seen.discPropertiesPushed;
            return true;
        };
        GetDiscServices().SetDiscMakerTempDir = [](const char* folder) {
            g_seen.discTempDirs.emplace_back(folder);
            return true;
        };
        GetExplorerServices().SetExplorerButtonFolder = [](const char* folder, int kind) {
            g_seen.explorerButtons.emplace_back(folder, kind);
            return 1;
        };
        InstallSimulatedVideoModes();
    }
    void TearDown() override
    {
        // The hooks go first, so that nothing which runs during the rest of the teardown is
        // recorded or answered by the simulation.
        RemoveSimulatedVideoModes();
        GetTvCaptureServices().DeleteCaptureRegistrySettings = nullptr;
        GetTvCaptureServices().WarnTvSystemMismatch = nullptr;
        GetDiscServices().SetDiscMakerTempDir = nullptr;
        GetDiscServices().PushVideoDiscProperties = nullptr;
        GetExplorerServices().SetExplorerButtonFolder = nullptr;
        // The application must let go of the window before it is destroyed, since m_main and m_app
        // are both members that live on beyond this call.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        // The engine stops while its device is still installed; taking the device away first would
        // leave a running engine without its output.
        ExitAudioEngine();
        UseVirtualAudioDevice(nullptr);
        RemoveAudioEngineLinks();
        RemoveModelServices();
        // Folders set through SetPathSetting are remembered outside the settings record. Without
        // this step the next test would still find paths into this test's temporary directory.
        ForgetWorkFolders();
        InstalledProgramTest::TearDown();
    }
    // Two separate bits of Flags3, not two values of one field. Both can be set at once, a state
    // the radio buttons cannot produce and one of the tests uses on purpose.
    static constexpr int32_t kPal = 1 << 13, kNtsc = 1 << 12;

    // Through the setting, as the program sets a folder: a folder set by an
    // earlier test would stand before a copy written into the record.
    void SetFolder(int kind, const char* name) { SetPathSetting(kind, nullptr, (Root(name) + "/").c_str(), 0); }

    // Runs the dialog on a selector; the script ends it (else it is cancelled).
    INT_PTR Run(uint32_t selector, const std::function<void(ScriptedSettings&)>& script)
    {
        // The dialog gets the address of the record but edits a working copy, so SaveSampleBase
        // changes on an accepted OK and not while the script runs. The selector decides the page
        // it opens on.
        ScriptedSettings dialog(SystemSettingsPageTable(selector), &SaveSampleBase, nullptr, &m_main);
        // DoModal returns only once the dialog has ended. A script that merely looks at controls,
        // or whose OK was refused, leaves it open, so the wrapper cancels it then; otherwise the
        // test would hang.
        dialog.script = [&](ScriptedSettings& d) {
            script(d);
            if (!d.Ended())
                d.EndDialog(IDCANCEL);
        };
        return dialog.DoModal();
    }
    static HWND Item(COrvexPropertyDialog& d, unsigned id)
    {
        // The controls sit on the pages, not on the dialog itself, so they are looked up through
        // the dialog's own search. It finds those of hidden pages too, which lets one script
        // change several pages without turning to them.
        CWnd* control = d.FindControl(Id(id));
        return control ? control->GetSafeHwnd() : nullptr;
    }
    static void Click(COrvexPropertyDialog& d, unsigned id)
    {
        // Sends the notification alone, which runs the handler but does not itself alter the
        // button's check mark. Where a handler reads the state of the radio buttons, a test has to
        // set it with Check first.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(d, id)));
    }
    static void Check(COrvexPropertyDialog& d, unsigned id, bool on)
    {
        // BM_SETCHECK neither notifies the parent nor clears the other radio buttons of the group.
        // Tests therefore switch the old button off and the new one on themselves.
        SendMessage(Item(d, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    static bool Checked(COrvexPropertyDialog& d, unsigned id)
    {
        return SendMessage(Item(d, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static void Type(COrvexPropertyDialog& d, unsigned id, const std::string& text)
    {
        SetWindowText(Item(d, id), text.c_str());
    }
    static std::string Text(COrvexPropertyDialog& d, unsigned id)
    {
        char text[512] = {};
        GetWindowText(Item(d, id), text, sizeof text);
        return text;
    }
    static void Choose(COrvexPropertyDialog& d, unsigned id, int index)
    {
        // CB_SETCURSEL does not notify the parent, unlike a choice by mouse or keyboard. The
        // CBN_SELCHANGE is sent by hand so that the dependent controls are refreshed.
        SendMessage(Item(d, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(d, id)));
    }
    static std::vector<std::string> Entries(COrvexPropertyDialog& d, unsigned id)
    {
        std::vector<std::string> entries;
        const auto count = static_cast<int>(SendMessage(Item(d, id), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT is told no buffer size, so this array has to be larger than the longest
            // entry of the lists.
            char text[256] = {};
            SendMessage(Item(d, id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }
    static int ShownPage(COrvexPropertyDialog& d)
    {
        // Goes by visibility instead of the tab selection, so a test can check both against each
        // other. The result is the template number of the page, or 0 when none is visible.
        for (int i = 0; i < d.PageCount(); ++i)
            if (d.Page(i)->IsWindowVisible())
                return d.Page(i)->TemplateId();
        return 0;
    }
    // A key with Ctrl and Shift as given, to the focused window.
    static void PressTab(bool ctrl, bool shift)
    {
        // The modifiers go down before Tab and come up after it, in reverse order, so that Tab is
        // seen with them held. A modifier left down would change the meaning of the next key a
        // test presses.
        if (ctrl)
            InjectKey(VK_CONTROL, true);
        if (shift)
            InjectKey(VK_SHIFT, true);
        InjectKey(VK_TAB, true);
        InjectKey(VK_TAB, false);
        if (shift)
            InjectKey(VK_SHIFT, false);
        if (ctrl)
            InjectKey(VK_CONTROL, false);
        // Injected keys wait in the queue. They have to be processed before the caller asks for
        // the focus or the page.
        Pump();
    }
    // One change in each group of the pages.
    static void ChangeOneOfEach(ScriptedSettings& d, const std::string& exports)
    {
        // These four confirm that the controls were filled from the record that SetUp prepared:
        // frame cache 2, PAL, precision 2 and no hidden news. Each is changed below, so the later
        // checks speak of a real change.
        EXPECT_TRUE(Checked(d, IDC_SYSSET_CACHE));
        EXPECT_TRUE(Checked(d, IDC_SYSSET_PAL));
        EXPECT_TRUE(Checked(d, IDC_SYSSET_PREVIEW_HALF));
        EXPECT_FALSE(Checked(d, IDC_SYSSET_HIDE_NEWS));
        // The driver comes first because the buffer edit belongs to the driver that is chosen. The
        // 4096 typed next is doubled to 8192 by the button and goes to DirectSound, while the wave
        // driver's own 4096 stays.
        Click(d, IDC_SYSSET_DS_DRIVER);
        Type(d, IDC_SYSSET_BUFFER, "4096");
        Click(d, IDC_SYSSET_BUFFER_MORE);
        Check(d, IDC_SYSSET_CACHE, false);
        // With the fast box off and the slow one on, the two low bits of Flags go from 0x3 to 0x1.
        Check(d, IDC_SYSSET_SCROLL_FAST, false);
        Check(d, IDC_SYSSET_SCROLL_SLOW, true);
        Type(d, IDC_SYSSET_EXPORTS, exports);
        // The same folder serves two settings, the exports and the disc images. The second one is
        // stored as TempDirectory and is also handed to the disc maker.
        Type(d, IDC_SYSSET_DISC_IMAGES, exports);
        Check(d, IDC_SYSSET_PAL, false);
        Check(d, IDC_SYSSET_NTSC, true);
        Check(d, IDC_SYSSET_PREVIEW_HALF, false);
        Check(d, IDC_SYSSET_PREVIEW_QUARTER, true);
        Check(d, IDC_SYSSET_HARDWARE_3D, false);
        Check(d, IDC_SYSSET_HIDE_NEWS, true);
        Check(d, IDC_SYSSET_DARKEN, true);
        // Top field first is stored as field order 133, bottom field first as 129.
        Check(d, IDC_SYSSET_ARRANGER_BOTTOM_FIRST, false);
        Check(d, IDC_SYSSET_ARRANGER_TOP_FIRST, true);
    }
    std::string Root(const char* name) const { return (m_dir.Path() / name).string(); }
    std::string IniValue(const char* section, const char* key)
    {
        char value[64] = {};
        // The default is an empty string, so a key or a file that does not exist reads as "". The
        // tests take that as proof that the dialog wrote nothing to the ini.
        GetPrivateProfileString(section, key, "", value, sizeof value, (m_dir.Path() / "prog/tev4.ini").c_str());
        return value;
    }

    CWinApp m_app{"tev4"};
    CWnd m_main;
    CVirtualAudioDevice m_device;
    HeadlessUiSink m_sink;
    // Declared after m_sink because it is built on it. Members are destroyed in reverse order, so
    // the scope ends while the sink still exists.
    UiSinkScope m_scope{m_sink};
};

TEST_F(SystemSettingsDialog, OpensOnThePageOrControlAskedFor)
{
    struct Case {
        uint32_t selector;
        int32_t page;
        unsigned focused; // 0: not checked
    };
    // A selector with 0xFF in its top byte may name a control instead of a page. The dialog then
    // opens on the page that holds it and puts the focus there; a number found on no page falls
    // back to the first page.
    const Case cases[] = {
        {0, 2448, 0},
        {0x01000000, 2454, 0},
        {0x02000000, 2450, 0},
        {0xFF000000 | IDC_SYSSET_EXPORTS, 2454, IDC_SYSSET_EXPORTS},
        {0xFF000000 | 2411, 2448, 0}, // on no page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        Run(c.selector, [&](ScriptedSettings& d) {
            EXPECT_EQ(d.PageCount(), 4);
            // Runs the command update by hand. The help button must not be greyed by it, as can
            // happen to a button for which the update finds no handler.
            d.UpdateControlsUI();
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d.GetSafeHwnd(), IDC_SYSSET_HELP)));
            EXPECT_EQ(ShownPage(d), c.page);
            // The tabs follow the page table: index 0 is page 2448, 1 is 2454, 2 is 2450 and 3 is
            // 5234.
            EXPECT_EQ(d.Tabs().GetCurSel(), c.page == 2454 ? 1 : c.page == 2450 ? 2 : 0);
            if (c.focused) {
                EXPECT_EQ(GetFocus(), Item(d, c.focused));
            }
        });
    }
}

TEST_F(SystemSettingsDialog, TabKeysMoveThroughControlsAndPages)
{
    Run(0, [&](ScriptedSettings& d) {
        SetFocus(Item(d, IDC_SYSSET_WAVE_DRIVER));
        PressTab(false, false);
        EXPECT_EQ(GetFocus(), Item(d, IDC_SYSSET_DEVICE));
        PressTab(false, true);
        EXPECT_EQ(GetFocus(), Item(d, IDC_SYSSET_WAVE_DRIVER));
        // Controls of hidden pages are no stops: the last stop of the first
        // page goes on to the dialog's own buttons.
        SetFocus(Item(d, IDC_SYSSET_BACKGROUND_PICTURES));
        PressTab(false, false);
        EXPECT_EQ(ShownPage(d), 2448);
        // A control of a page has the page as its parent. The dialog as parent shows that the
        // focus has left the pages, not moved into a hidden one.
        EXPECT_EQ(GetParent(GetFocus()), d.GetSafeHwnd());
        PressTab(true, false);
        EXPECT_EQ(ShownPage(d), 2454);
        PressTab(true, true);
        EXPECT_EQ(ShownPage(d), 2448);
        // One step back from the first page wraps round to the last.
        PressTab(true, true);
        EXPECT_EQ(ShownPage(d), 5234);
    });
}

TEST_F(SystemSettingsDialog, CancelChangesNothingEvenAfterAllWasChanged)
{
    const SaveSampleBaseInfo before = SaveSampleBase;
    const std::string exports = Root("new exports");
    // The folder exists, so OK would have accepted it. That the setting stays as it was is then
    // due to Cancel alone.
    fs::create_directories(exports);
    // Publishes the working copy through the settings services. The pointer is valid only while a
    // dialog is open, hence the check for null as soon as Run returns.
    InstallSystemSettingsDialog();
    Run(0, [&](ScriptedSettings& d) {
        // The layers below read the dialog's copy while it is open.
        EXPECT_EQ(GetSettingsDialogServices().GetSystemSettingsWorkingCopy(), &d.WorkingCopy());
        ChangeOneOfEach(d, exports);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(d.Result(), IDCANCEL);
    });
    EXPECT_EQ(GetSettingsDialogServices().GetSystemSettingsWorkingCopy(), nullptr);
    RemoveSystemSettingsDialog();
    EXPECT_STREQ(SaveSampleBase.ExportDirectory, before.ExportDirectory);
    EXPECT_STREQ(SaveSampleBase.TempDirectory, before.TempDirectory);
    EXPECT_EQ(SaveSampleBase.StudioBufferDirectSound, before.StudioBufferDirectSound);
    EXPECT_EQ(SaveSampleBase.Flags2, before.Flags2);
    EXPECT_EQ(SaveSampleBase.Flags3, before.Flags3);
    EXPECT_EQ(SaveSampleBase.DynamicFrameCacheSize, before.DynamicFrameCacheSize);
    EXPECT_EQ(SaveSampleBase.NewsFeedSettings, before.NewsFeedSettings);
    EXPECT_EQ(SaveSampleBase.Flags6, before.Flags6);
    EXPECT_EQ(g_seen.captureKeyDeleted, 0);
    EXPECT_EQ(g_seen.discPropertiesPushed, 0);
    EXPECT_TRUE(g_seen.discTempDirs.empty());
    EXPECT_EQ(IniValue("Special", "UseSoftwareRendering"), "");
    // SampleBase holds the state of the running engine, apart from the saved record. Trying out
    // another driver in the dialog must not reach it before OK.
    EXPECT_FALSE(SampleBase->sb_Flags2 & 0x20);
}

TEST_F(SystemSettingsDialog, OkStoresEachGroupAndRunsWhatWaited)
{
    const std::string exports = Root("new exports");
    fs::create_directories(exports);
    VideoModeChoice arranger;
    Run(0, [&](ScriptedSettings& d) {
        // The closing separator and blank are typed on purpose: the stored folder must still end
        // in a single "/".
        ChangeOneOfEach(d, exports + "/ ");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(d.Result(), IDOK);
        // Copied out because the dialog is a local of Run and is gone when the checks below are
        // made.
        arranger = d.ArrangerMode();
    });
    EXPECT_EQ(SaveSampleBase.ExportDirectory, exports + "/");
    EXPECT_EQ(SaveSampleBase.TempDirectory, exports + "/");
    EXPECT_EQ(SaveSampleBase.StudioBuffer, 4096);
    EXPECT_EQ(SaveSampleBase.StudioBufferDirectSound, 8192);
    EXPECT_EQ(SaveSampleBase.Flags2 & 0x20, 0x20);
    // The DirectSound bit has to arrive in both places, the saved record and the running engine.
    EXPECT_TRUE(SampleBase->sb_Flags2 & 0x20);
    EXPECT_EQ(SaveSampleBase.Flags & 0x3, 0x1);
    // Clearing the cache box stores size 0 as well as switching the cache off.
    EXPECT_EQ(SaveSampleBase.DynamicFrameCacheSize, 0);
    EXPECT_EQ(SaveSampleBase.UseDynamicFrameCache, 0);
    EXPECT_EQ(SaveSampleBase.Flags3 & (kPal | kNtsc), kNtsc);
    EXPECT_EQ(SaveSampleBase.RealtimePrecision, 4);
    EXPECT_EQ(SaveSampleBase.NewsFeedSettings & 1, 1);
    EXPECT_EQ(SaveSampleBase.Flags6 & 0x800, 0x800);
    EXPECT_EQ(SaveSampleBase.MaxWaveLen, 1234); // no page shows it
    EXPECT_EQ(arranger.modeId, 6);
    EXPECT_EQ(arranger.fieldOrder, 133);
    // Going from PAL to NTSC makes the stored capture settings out of date, so they are deleted.
    // This happens once, and only for a changed standard.
    EXPECT_EQ(g_seen.captureKeyDeleted, 1);
    EXPECT_EQ(g_seen.discPropertiesPushed, 1) << "the disc maker learns the new standard";
    EXPECT_EQ(g_seen.discTempDirs, std::vector<std::string>{exports + "/"});
    EXPECT_EQ(IniValue("Special", "UseSoftwareRendering"), "2");
    // Switching the 3D hardware off differs from the ini: the restart note.
    EXPECT_EQ(m_sink.Events(UiEventKind::Box).size(), 1u);
}

TEST_F(SystemSettingsDialog, ARefusedFolderKeepsTheDialogOpenOnItsPage)
{
    const SaveSampleBaseInfo before = SaveSampleBase;
    const std::string missing = Root("not there");
    struct Case {
        std::vector<int> answers; // "OK" refuses; "Ignora", then the creation declined
        bool created;
    };
    // The creating case must stay last, since it makes the folder and stores the settings that the
    // first two expect untouched. The answers are button indices: {1} refuses in the first box;
    // {0, 0} passes it but declines to create the folder; {0, 1} agrees to the creation.
    for (const Case& c : {Case{{1}, false}, Case{{0, 0}, false}, Case{{0, 1}, true}}) {
        for (int answer : c.answers)
            m_sink.QueueAnswer(answer);
        Run(0, [&](ScriptedSettings& d) {
            // Changes on two other pages go along with the bad folder. They must not be stored
            // either: a refused OK applies nothing, not just everything except the folder.
            Click(d, IDC_SYSSET_DS_DRIVER);
            Check(d, IDC_SYSSET_HARDWARE_3D, false);
            Type(d, IDC_SYSSET_EXPORTS, missing);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            if (c.created) {
                EXPECT_EQ(d.Result(), IDOK);
                return;
            }
            EXPECT_FALSE(d.Ended());
            EXPECT_EQ(ShownPage(d), 2454);
            EXPECT_EQ(GetFocus(), Item(d, IDC_SYSSET_EXPORTS));
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        // An answer left over would mean that a box expected here never came up, and it would also
        // be used up by the next round.
        EXPECT_EQ(m_sink.PendingAnswers(), 0);
        EXPECT_EQ(fs::is_directory(missing), c.created);
        if (!c.created) {
            EXPECT_STREQ(SaveSampleBase.ExportDirectory, before.ExportDirectory);
            EXPECT_EQ(SaveSampleBase.Flags2, before.Flags2);
            EXPECT_EQ(IniValue("Special", "UseSoftwareRendering"), "");
        }
    }
}

// A folder on a memory drive is taken, but on a drive declared removable
// it is refused with a message, the dialog staying on "Directory" with the
// edit focused; Cancel afterwards leaves the setting.
TEST_F(SystemSettingsDialog, AFolderOnADriveDeclaredRemovableIsRefusedOnItsPage)
{
    const std::string before = SaveSampleBase.ExportDirectory;
    const std::string stick = Root("stick"), films = stick + "/films";
    // The checks inside are gathered into one text and compared once outside. An empty text means
    // success, and a mount that failed is reported in the same way.
    const std::string failure = InPrivateMounts([&]() -> std::string {
        if (std::string mounted = MountTmpfs(stick); !mounted.empty())
            return mounted;
        // Created after the mount, because mounting hides whatever was in the directory before.
        fs::create_directories(films);
        std::string seen;
        // Both rounds use the same folder on the same file system and differ only in the
        // declaration as removable, so the refusal can have no other cause. The refused round runs
        // first, since the second one stores the folder that "before" is compared with.
        for (const bool removable : {true, false}) {
            if (removable)
                SetDriveRoot('E', stick.c_str(), DRIVE_REMOVABLE);
            const size_t messages = m_sink.Events(UiEventKind::Box).size();
            bool stayed = false, onPage = false, focused = false;
            Run(0, [&](ScriptedSettings& d) {
                Type(d, IDC_SYSSET_EXPORTS, films);
                d.SendMessage(WM_COMMAND, IDOK, 0);
                stayed = !d.Ended();
                onPage = ShownPage(d) == 2454;
                focused = GetFocus() == Item(d, IDC_SYSSET_EXPORTS);
                if (stayed)
                    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
            });
            // Withdraws the declaration, so that the second round sees an ordinary folder.
            SetDriveRoot('E', nullptr);
            const bool told = m_sink.Events(UiEventKind::Box).size() == messages + 1;
            const std::string stored = SaveSampleBase.ExportDirectory;
            if (removable && !(stayed && onPage && focused && told && stored == before))
                seen += "the removable drive was not refused on its page; ";
            if (!removable && (stayed || told || stored != films + "/"))
                seen += "the memory drive was refused (" + stored + "); ";
        }
        return seen;
    });
    EXPECT_EQ(failure, "");
}

// Choosing a video standard compares it with the capture side's at once;
// the same standard again at OK leaves the capture settings and the disc
// maker alone.
TEST_F(SystemSettingsDialog, AChosenVideoStandardIsComparedAtOnceAndKeptStandardsTouchNothing)
{
    Run(0x02000000, [&](ScriptedSettings& d) {
        // The radio buttons are set before each click, since the click only sends the notification
        // and its handler compares the standard that is selected at that moment.
        Check(d, IDC_SYSSET_PAL, false);
        Check(d, IDC_SYSSET_NTSC, true);
        Click(d, IDC_SYSSET_NTSC);
        Check(d, IDC_SYSSET_NTSC, false);
        Check(d, IDC_SYSSET_PAL, true);
        Click(d, IDC_SYSSET_PAL);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // One comparison per click, in order: NTSC, then PAL. They arrive during the dialog, before OK
    // is decided.
    EXPECT_EQ(g_seen.tvWarnings, (std::vector<bool>{true, false}));
    EXPECT_EQ(SaveSampleBase.Flags3 & (kPal | kNtsc), kPal);
    EXPECT_EQ(g_seen.captureKeyDeleted, 0);
    EXPECT_EQ(g_seen.discPropertiesPushed, 0);
}

// Each OK of the options page rebuilds the preview at the chosen precision,
// also when it stays: the video objects are rendered again, the rest not.
TEST_F(SystemSettingsDialog, EveryOkOfTheOptionsRebuildsThePreviewAtItsPrecision)
{
    struct Refresh {
        int32_t precision;
        uint32_t selection;
        bool rgb24;
    };
    // Static because the hook below is a lambda without captures. The vector therefore outlives a
    // round and is emptied at the start of each.
    static std::vector<Refresh> refreshes;
    const auto keptRefresh = GetVideoServices().ForEachVIPRefreshVideo;
    GetVideoServices().ForEachVIPRefreshVideo = [](int32_t precision, uint32_t selection, const GUID& subtype) {
        // The subtype is compared here and kept as a flag, since the reference need not be valid
        // once the call has returned.
        refreshes.push_back({precision, selection, subtype == MEDIASUBTYPE_RGB24});
        return 0;
    };
    static std::vector<ProjektInfo*> redrawn;
    const auto keptRedraw = GetViewServices().RefreshProjectViews;
    GetViewServices().RefreshProjectViews = [](ProjektInfo* project, int) { redrawn.push_back(project); };
    // The second arrangement is built without a view. Its video object shows that the refresh goes
    // by project, not by what is on the screen.
    ArrangementBuilder first(2), second(1, false);
    PlayListEntry* video = first.Add(0, 0, 1000, MF_VIDEO);
    PlayListEntry* sound = first.Add(1, 0, 1000, MF_STEREO);
    PlayListEntry* hiddenVideo = second.Add(0, 0, 1000, MF_VIDEO);
    struct Case {
        int button;
        unsigned radio; // 0: as it is
        int32_t precision;
    };
    // The rounds build on each other. Cancel leaves the precision at SetUp's 2, the OK without a
    // change refreshes at 2 all the same, and the last round stores 4.
    const Case cases[] = {{IDCANCEL, IDC_SYSSET_PREVIEW_FULL, -1}, {IDOK, 0, 2}, {IDOK, IDC_SYSSET_PREVIEW_QUARTER, 4}};
    for (const Case& c : cases) {
        refreshes.clear();
        redrawn.clear();
        // Cleared in every round, so that a mark found afterwards was set by this round's dialog.
        for (PlayListEntry* o : {video, sound, hiddenVideo})
            o->ple_Flags &= ~PLE_REDRAW;
        Run(0x02000000, [&](ScriptedSettings& d) {
            if (c.radio) {
                for (unsigned radio : {IDC_SYSSET_PREVIEW_FULL, IDC_SYSSET_PREVIEW_HALF, IDC_SYSSET_PREVIEW_QUARTER})
                    Check(d, radio, false);
                Check(d, c.radio, true);
            }
            d.SendMessage(WM_COMMAND, c.button, 0);
        });
        if (c.button == IDCANCEL) {
            EXPECT_TRUE(refreshes.empty());
            EXPECT_FALSE(video->ple_Flags & PLE_REDRAW);
            EXPECT_TRUE(redrawn.empty());
            continue;
        }
        ASSERT_EQ(refreshes.size(), 1u) << c.precision;
        EXPECT_EQ(refreshes[0].precision, c.precision);
        EXPECT_EQ(refreshes[0].selection, 0x1240Du);
        EXPECT_TRUE(refreshes[0].rgb24);
        EXPECT_TRUE(video->ple_Flags & PLE_REDRAW);
        EXPECT_TRUE(hiddenVideo->ple_Flags & PLE_REDRAW) << "every movie, shown or not";
        EXPECT_FALSE(sound->ple_Flags & PLE_REDRAW);
        // One redraw per project, in the order in which they were created.
        EXPECT_EQ(redrawn, (std::vector<ProjektInfo*>{first.vip, second.vip}));
    }
    GetViewServices().RefreshProjectViews = keptRedraw;
    GetVideoServices().ForEachVIPRefreshVideo = keptRefresh;
}

// A new projects folder becomes the folder of the movies in view that the
// user never named, after OK only.
TEST_F(SystemSettingsDialog, ANewProjectsFolderReachesTheUnnamedMoviesInView)
{
    // Three movies that differ in one respect each: in view without a name, in view with a name,
    // and without a name but in no view. Only the first may take the new folder.
    ArrangementBuilder unnamed(1), named(1), hidden(1, false);
    for (ArrangementBuilder* b : {&unnamed, &named, &hidden})
        std::snprintf(b->vip->pi_DirName, sizeof b->vip->pi_DirName, "/old/");
    SetProjectNamed(named.vip, 1);
    const std::string projects = Root("new projects");
    fs::create_directories(projects);
    // Cancel runs first on the same movies, and its check sits in the script, so that the OK that
    // follows cannot hide an early change.
    for (const int button : {IDCANCEL, IDOK})
        Run(0x01000000, [&](ScriptedSettings& d) {
            Type(d, IDC_SYSSET_PROJECTS, projects);
            d.SendMessage(WM_COMMAND, button, 0);
            if (button == IDCANCEL) {
                EXPECT_STREQ(unnamed.vip->pi_DirName, "/old/");
            }
        });
    EXPECT_EQ(std::string(unnamed.vip->pi_DirName), projects + "/");
    EXPECT_STREQ(named.vip->pi_DirName, "/old/") << "a movie the user named keeps its folder";
    EXPECT_STREQ(hidden.vip->pi_DirName, "/old/") << "a movie in no view keeps its folder";
}

TEST_F(SystemSettingsDialog, FoldersShowWithoutTheirSeparatorAndKeepItWhenStored)
{
    // The root is the case where removing the separator would leave nothing. It must be shown as
    // "/" and stored as "/", not as an empty text or "//".
    SetPathSetting(kWorkFolderTemp, nullptr, "/", 0);
    Run(0x01000000, [&](ScriptedSettings& d) {
        EXPECT_EQ(Text(d, IDC_SYSSET_EXPORTS), Root("exports"));
        EXPECT_EQ(Text(d, IDC_SYSSET_DISC_IMAGES), "/");
        // The typed text differs from what the edit showed, yet after normalising it equals the
        // stored folder. It therefore counts as unchanged and no explorer button is told.
        Type(d, IDC_SYSSET_RECORDINGS, Root("records") + "/ ");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(d.Result(), IDOK);
    });
    EXPECT_EQ(SaveSampleBase.ExportDirectory, Root("exports") + "/");
    EXPECT_STREQ(SaveSampleBase.TempDirectory, "/");
    EXPECT_EQ(SaveSampleBase.CaptureDirectory, Root("records") + "/");
    // Unchanged, the disc images' folder is not handed on again.
    EXPECT_TRUE(g_seen.discTempDirs.empty());
    // Only a changed folder goes to the media explorer's button.
    EXPECT_TRUE(g_seen.explorerButtons.empty());
}

// The projects, recordings and TV folders go to their explorer buttons once
// the dialog is confirmed; Cancel hands none on.
TEST_F(SystemSettingsDialog, ChangedFoldersGoToTheMediaExplorersButtonsOnOk)
{
    for (const char* name : {"p", "r", "t"})
        fs::create_directories(Root(name));
    for (const int button : {IDCANCEL, IDOK})
        Run(0x01000000, [&](ScriptedSettings& d) {
            Type(d, IDC_SYSSET_PROJECTS, Root("p"));
            Type(d, IDC_SYSSET_RECORDINGS, Root("r"));
            Type(d, IDC_SYSSET_TV_RECORDINGS, Root("t"));
            d.SendMessage(WM_COMMAND, button, 0);
            if (button == IDCANCEL) {
                EXPECT_TRUE(g_seen.explorerButtons.empty());
            }
        });
    // Each folder arrives in its stored form, with the closing separator, paired with the number
    // of its button. The order is projects, recordings, TV, and unchanged folders do not appear.
    EXPECT_EQ(g_seen.explorerButtons, (std::vector<std::pair<std::string, int>>{
                                          {Root("p") + "/", 2}, {Root("r") + "/", 1}, {Root("t") + "/", 13}}));
}

// With the folders page alone, the settings of the other pages keep even
// values their boxes would not write back.
TEST_F(SystemSettingsDialog, ASettingWhoseControlIsOnNoPageKeepsItsValue)
{
    // Neither value is one the controls can express: the cache box knows on and off, and the radio
    // buttons allow a single standard. Writing them back from missing controls would show at once.
    SaveSampleBase.DynamicFrameCacheSize = 1;
    SaveSampleBase.Flags3 = kPal | kNtsc;
    PropertyPageTable table = SystemSettingsPageTable(0);
    // Entry 1 is the folders page. Moved to the front, with the count cut to 1, it becomes the
    // whole dialog.
    table.entries[0] = table.entries[1];
    table.pageCount = 1;
    ScriptedSettings dialog(table, &SaveSampleBase, nullptr, &m_main);
    dialog.script = [](ScriptedSettings& d) {
        EXPECT_EQ(d.PageCount(), 1);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(SaveSampleBase.DynamicFrameCacheSize, 1);
    EXPECT_EQ(SaveSampleBase.Flags3, kPal | kNtsc);
    EXPECT_EQ(g_seen.captureKeyDeleted, 0);
}

TEST_F(SystemSettingsDialog, BufferStepsStayInRangeAndEachDriverKeepsItsSize)
{
    struct Step {
        const char* shown;
        unsigned button;
        const char* after;
    };
    // A step halves or doubles the number and then keeps it between 32 and 262144: 33 would give
    // 16 and becomes 32, while 262144 cannot grow. The size need not be a power of two, as 300 to
    // 600 and 300 to 150 show.
    const Step steps[] = {
        {"33", IDC_SYSSET_BUFFER_LESS, "32"},
        {"262144", IDC_SYSSET_BUFFER_MORE, "262144"},
        {"300", IDC_SYSSET_BUFFER_MORE, "600"},
        {"300", IDC_SYSSET_BUFFER_LESS, "150"},
    };
    Run(0, [&](ScriptedSettings& d) {
        for (const Step& s : steps) {
            Type(d, IDC_SYSSET_BUFFER, s.shown);
            Click(d, s.button);
            EXPECT_EQ(Text(d, IDC_SYSSET_BUFFER), s.after) << s.shown;
        }
        EXPECT_EQ(Text(d, IDC_SYSSET_BUFFER), "150");
        // Changing the driver loads the size stored for the new one and does not keep the number
        // in the edit. The 150 is dropped, so going back to the wave driver shows 4096 again.
        Click(d, IDC_SYSSET_DS_DRIVER);
        EXPECT_EQ(Text(d, IDC_SYSSET_BUFFER), "8192");
        Click(d, IDC_SYSSET_WAVE_DRIVER);
        EXPECT_EQ(Entries(d, IDC_SYSSET_DEVICE), std::vector<std::string>{"Virtual output"});
        EXPECT_EQ(Text(d, IDC_SYSSET_BUFFER), "4096");
        // A typed number does not pass through the step buttons, so OK has to limit it itself:
        // 1000000 is stored as 262144.
        Type(d, IDC_SYSSET_BUFFER, "1000000");
        // Index -1 clears the selection of the combo box. OK must store that as -1 and not as the
        // first device.
        SendMessage(Item(d, IDC_SYSSET_DEVICE), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(SaveSampleBase.StudioBuffer, 262144);
    EXPECT_EQ(SaveSampleBase.StudioBufferDirectSound, 8192);
    EXPECT_EQ(SaveSampleBase.PlayDevice, -1);
}

TEST_F(SystemSettingsDialog, NotANumberInTheBufferIsRefusedOnItsPage)
{
    // The dialog opens on the folders page, so the refusal has to turn to the page with the buffer
    // edit before it can set the focus there.
    Run(0x01000000, [&](ScriptedSettings& d) {
        Type(d, IDC_SYSSET_BUFFER, "many");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(ShownPage(d), 2448);
        EXPECT_EQ(GetFocus(), Item(d, IDC_SYSSET_BUFFER));
    });
}

TEST_F(SystemSettingsDialog, DisplayPageListsModesByUsageAndTheirDeinterlacing)
{
    Run(0, [&](ScriptedSettings& d) {
        EXPECT_EQ(Entries(d, IDC_SYSSET_ARRANGER_MODE),
                  (std::vector<std::string>{"Modalità di compatibilità (VideoForWindows)", "Accelerazione hardware",
                                            "Modalità standard (Overlay Mixer)"}));
        EXPECT_EQ(Entries(d, IDC_SYSSET_CAPTURE_MODE).size(), 2u);
        // The active mode 6 deinterlaces: its modes, then none, last.
        EXPECT_EQ(Entries(d, IDC_SYSSET_ARRANGER_DEINTERLACE),
                  (std::vector<std::string>{"Bob", "Weave", "Senza deinterlacciamento"}));
        EXPECT_TRUE(IsWindowEnabled(Item(d, IDC_SYSSET_HD_ACCELERATION)));
        EXPECT_TRUE(IsWindowEnabled(Item(d, IDC_SYSSET_VBI)));
        // Mode 0 does not deinterlace.
        Choose(d, IDC_SYSSET_ARRANGER_MODE, 0);
        // Without deinterlacing the list keeps its one neutral entry, and the controls for it go
        // grey instead of staying empty and active.
        EXPECT_EQ(Entries(d, IDC_SYSSET_ARRANGER_DEINTERLACE), std::vector<std::string>{"Senza deinterlacciamento"});
        EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SYSSET_ARRANGER_DEINTERLACE)));
        EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SYSSET_ARRANGER_BOTTOM_FIRST)));
        EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SYSSET_ARRANGER_TOP_FIRST)));
        EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SYSSET_HD_ACCELERATION)));
        // The overlay darkens nothing: the darkening box is off at once.
        EXPECT_TRUE(IsWindowEnabled(Item(d, IDC_SYSSET_DARKEN)));
        // Index 2 of the playback list is mode 4, which deinterlaces again. Its list is filled
        // anew, so index 1 chosen below is "Weave" with Data1 9.
        Choose(d, IDC_SYSSET_ARRANGER_MODE, 2);
        EXPECT_FALSE(IsWindowEnabled(Item(d, IDC_SYSSET_DARKEN)));
        Choose(d, IDC_SYSSET_ARRANGER_DEINTERLACE, 1);
        EXPECT_TRUE(IsWindowEnabled(Item(d, IDC_SYSSET_ARRANGER_TOP_FIRST)));
        Check(d, IDC_SYSSET_ARRANGER_BOTTOM_FIRST, true);
        Check(d, IDC_SYSSET_ARRANGER_TOP_FIRST, false);
        // The capture side is set the other way round, "Bob" and top field first, so that a mix-up
        // of the two sides would show in the checks after OK.
        Choose(d, IDC_SYSSET_CAPTURE_DEINTERLACE, 0);
        Check(d, IDC_SYSSET_CAPTURE_BOTTOM_FIRST, false);
        Check(d, IDC_SYSSET_CAPTURE_TOP_FIRST, true);
        d.SendMessage(WM_COMMAND, IDOK, 0);
        // Checked inside the script: OK has ended the dialog by now, but the object with its
        // choices still exists.
        EXPECT_EQ(d.ArrangerMode().modeId, 4);
        EXPECT_EQ(d.ArrangerMode().fieldOrder, 129);
        EXPECT_EQ(d.ArrangerMode().deinterlaceMode.Data1, 9u);
        EXPECT_EQ(d.CaptureMode().modeId, 4);
        EXPECT_EQ(d.CaptureMode().fieldOrder, 133);
        EXPECT_EQ(d.CaptureMode().deinterlaceMode.Data1, 7u);
    });
}

// The frame below the tabs as the screen shows it: the top line right of
// the tabs, the left and right edges (dark outside, light inside) and the
// bottom lines, whichever page is in front of it.
TEST_F(SystemSettingsDialog, EveryPageLeavesTheTabFrameWholeOnScreen)
{
    const COLORREF dark = RGB(69, 69, 69), light = RGB(133, 133, 133);
    // Wrong pixels are collected and reported once. A check per pixel would flood the output when
    // a page covers a whole edge.
    std::vector<std::string> faults;
    Run(0, [&](ScriptedSettings& d) {
        for (int page = 0; page < d.PageCount(); ++page) {
            d.SelectPage(page);
            // Everything is painted at once, children included, so that the composed screen shows
            // the page just selected and not remains of the one before.
            d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Pump();
            CRect tabs, row, last;
            d.Tabs().GetWindowRect(&tabs);
            d.Tabs().GetTabButton(0)->GetWindowRect(&row);
            d.Tabs().GetTabButton(d.PageCount() - 1)->GetWindowRect(&last);
            // The frame begins where the tab buttons end. Its top line is visible only to the
            // right of the last button, as the tabs themselves cover the rest.
            const int top = row.bottom;
            const ScreenImage& screen = ComposeScreen();
            const auto expect = [&](const char* edge, int x, int y, COLORREF colour) {
                // Positions are read in screen coordinates but reported relative to the tab
                // control, so a message does not depend on where the dialog stands.
                if (screen.ColorAt(x, y) != colour)
                    faults.push_back(std::to_string(page) + " " + edge + " at " + std::to_string(x - tabs.left) + "," +
                                     std::to_string(y - tabs.top));
            };
            // The loop leaves out the rows near the top and bottom, where the side lines meet the
            // horizontal ones and the colours follow another pattern.
            for (int y = top + 2; y < tabs.bottom - 3; ++y) {
                expect("left", tabs.left, y, dark);
                expect("left", tabs.left + 1, y, light);
                expect("right", tabs.right - 1, y, dark);
                expect("right", tabs.right - 2, y, light);
            }
            for (int x = last.right; x < tabs.right; ++x)
                expect("top", x, top, dark);
            for (int x = tabs.left + 2; x < tabs.right - 2; ++x) {
                expect("bottom", x, tabs.bottom - 3, light);
                expect("bottom", x, tabs.bottom - 2, dark);
            }
        }
    });
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(faults.empty()) << faults.size() << " pixels, first: " << faults.front();
}

TEST_F(SystemSettingsDialog, APageInTheTabControlClosesTheDialogWithItsOk)
{
    Run(0, [&](ScriptedSettings& d) {
        // Calls the page's own OK handler, as happens when Enter is pressed on it. Inside the tab
        // control the page must not close itself but end the dialog around it.
        d.Page(2)->OnOK();
        Pump();
        EXPECT_EQ(d.Result(), IDOK);
    });
}

TEST_F(SystemSettingsDialog, TheCapabilitiesShowOnlyWhatTheDeviceDeclares)
{
    // One bit in each of the two words, so exactly two boxes may be checked below, one per word.
    m_device.DeclareCapabilities({1u << 11, 0x4});
    Scripted<CWaveOutCaps> caps(&m_main);
    caps.script = [&](Scripted<CWaveOutCaps>& d) {
        std::vector<int> checked;
        for (int id : {209, 210, 211, 212, 213, 214, 215, 216, 232, 233, 219, 220, 295, 297, 299, 300, 298}) {
            // The boxes only report what the device can do. They must be disabled, or a user could
            // seem to change it.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.GetSafeHwnd(), id))) << id;
            if (IsDlgButtonChecked(d.GetSafeHwnd(), id) == BST_CHECKED)
                checked.push_back(id);
        }
        EXPECT_EQ(checked, (std::vector<int>{220, 299}));
        char name[64] = {};
        GetDlgItemText(d.GetSafeHwnd(), 290, name, sizeof name);
        EXPECT_STREQ(name, "Virtual output");
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(caps.DoModal(), IDOK);
}

} // namespace
