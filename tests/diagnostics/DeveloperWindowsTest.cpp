// The developer windows on the offscreen screen, skinned from the program's
// own skin folder: the performance monitor with real timer figures, its
// video engine options, the logging console and the file information.
#include "ArrangementBuilder.h"
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "audio/SampleBase.h"
#include "core/PerformanceTimers.h"
#include "diagnostics/DeveloperWindows.h"
#include "diagnostics/FrameCacheDebugDialog.h"
#include "diagnostics/FrameTiming.h"
#include "diagnostics/LoggerControlDialog.h"
#include "diagnostics/PerformanceDialog.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "diagnostics/VideoAllocatorDebugDialog.h"
#include "diagnostics/VideoEngineOptionsDialog.h"
#include "diagnostics/WaveInfoDialog.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "platform/profile/Profile.h"
#include "platform/user/Compositor.h"
#include "platform/user/Timer.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"
#include "listeners/PictureServices.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngineFlags.h"
#include "ResourceIds.h"
#include "core/MainFrameServices.h"
#include "core/DiagnosticsServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// The text keeps its leading blanks, which the tests read as the depth of a timer in the tree, two
// for each level.
std::string ListText(CListCtrl& list, int row, int column) { return list.GetItemText(row, column).GetString(); }

} // namespace

// Gives each test an installed program in a folder of its own, with the developer windows hooked
// in and no debug ini file yet. Derived fixtures build on its SetUp and TearDown and must call
// both.
class DeveloperWindows : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // The base class comes first: m_dir, which the link to the skin needs, belongs to it.
        InstalledProgramTest::SetUp();
        // With a clock set by hand, time does not move on by itself between the steps of a test.
        UseManualUserClock(1000);
        // The windows take their colours from this folder. The background colour checked in the
        // monitor's test comes from here.
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir / "prog/Bitmaps");
        InstallDeveloperWindows();
    }
    void TearDown() override
    {
        // The windows go before the timers they display. Pump then handles the messages still
        // waiting, while the manual clock is in force, and the base class is taken down last.
        RemoveDeveloperWindows();
        FreePerformanceTimers();
        FreeDynamicPerformanceTimers();
        Pump();
        UseRealUserClock();
        InstalledProgramTest::TearDown();
    }
    // Two ini files are involved: this one keeps whether a debug window was open and where, the
    // program's own one keeps settings such as the update period and the video engine word.
    std::string DebugIni() const { return Root("prog/zqdbgdlg.ini"); }
    std::string ProgramIniText() const { return ReadFileText(m_dir / "prog/tev4.ini"); }
};

namespace {

// A timer measured n times for about `ms` milliseconds each (as ticks of
// the performance counter handed in).
void Measure(CPerfTimer* timer, int n)
{
    for (int i = 0; i < n; ++i) {
        timer->Start();
        timer->Stop();
    }
}

} // namespace

// Follows one monitor from opening to closing. The order matters: later counts build on the two
// dynamic timers started halfway, and the ini checks at the end need the window closed.
TEST_F(DeveloperWindows, PerformanceMonitorShowsTheTimerTreeAndItsFigures)
{
    EXPECT_TRUE(IsDebugDialogOff(IDD_PERFORMANCE_MONITOR)) << "no ini file: every debug dialog is off";
    // The slots are empty until the permanent timers are registered, and the next line
    // dereferences one.
    RegisterPermanentTimers();
    // Gives Mix three finished measurements while One Frame gets none, so that both kinds of row
    // can be compared below.
    Measure(*PerformanceTimerSlot(FindPerformanceTimerRow("Mix")), 3);

    TogglePerformanceDialog(nullptr);
    CPerformanceDialog* monitor = GetPerformanceDialog();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(IsPerformanceDialogOpen());
    // Messages posted on opening are handled here, before tree and list are read.
    Pump();
    CTreeCtrl& tree = monitor->GetFrame().GetTree();
    CListCtrl& list = monitor->GetFrame().GetList();
    EXPECT_EQ(monitor->GetBackgroundColor(), RGB(214, 218, 226)) << "the program's skin";
    EXPECT_EQ(tree.GetCount(), 14u);
    ASSERT_EQ(list.GetItemCount(), 14);
    EXPECT_EQ(ListText(list, 0, 0), "One Frame");
    EXPECT_EQ(ListText(list, 1, 0), "  DrawBMP/AVI");
    // Position of Mix in the list, which follows the order of the tree; it is not a row of the
    // timer table.
    const int mix = 10;
    EXPECT_EQ(ListText(list, mix, 0), "    Mix");
    // The measured time differs from run to run, so the width of the figure is checked and not its
    // value.
    EXPECT_EQ(ListText(list, mix, 2).size(), 4u) << ListText(list, mix, 2);
    EXPECT_NE(ListText(list, mix, 6), "");
    EXPECT_EQ(ListText(list, 0, 5), " 0.0") << "no measurement: the last value shows 0";
    EXPECT_EQ(monitor->IsDlgButtonChecked(IDC_PERF_ALL), BST_UNCHECKED);
    EXPECT_EQ(monitor->IsDlgButtonChecked(IDC_PERF_DYNAMIC_ADD), BST_CHECKED);

    // A dynamic timer started with create appears below its table parent.
    ASSERT_TRUE(StartPerformanceTimer(PerformanceTimerSlot(kPtFrameExportTotal), true, false));
    // Two timers join the 14 permanent ones, which makes 16. Both are started and not stopped in
    // this test.
    ASSERT_TRUE(StartPerformanceTimer(PerformanceTimerSlot(FindPerformanceTimerRow("ZQVFileRead")), true, false));
    Pump();
    EXPECT_EQ(tree.GetCount(), 16u);
    HTREEITEM read = nullptr;
    // The walk goes over visible items, so finding the timer also shows that the branches above it
    // are expanded.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item))
        if (std::string(tree.GetItemText(item).GetString()) == "ZQVFileRead")
            read = item;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(tree.GetItemText(tree.GetParentItem(read)).GetString()), "FrameRead");
    // The list is filled again by hand to bring in the new timers before its last row is read.
    monitor->FillList();
    EXPECT_EQ(ListText(list, list.GetItemCount() - 1, 0), "FrameExportTotal");
    EXPECT_EQ(ListText(list, list.GetItemCount() - 1, 2), "-");
    Screenshot(monitor->m_hWnd, "performance-monitor");

    // "All", then "Dynamic Add": only the permanent timers stay.
    monitor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PERF_ALL, BN_CLICKED), 0);
    Pump();
    // "All" shows the rows of the whole timer table, also those whose timers were not started.
    EXPECT_EQ(tree.GetCount(), UINT(kPerformanceTimerRows));
    monitor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PERF_DYNAMIC_ADD, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(tree.GetCount(), 14u);
    EXPECT_EQ(list.GetItemCount(), 14);

    // Disabling stops every timer; the period and the closed state are kept.
    monitor->CheckDlgButton(IDC_PERF_DISABLE, BST_CHECKED);
    monitor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PERF_DISABLE, BN_CLICKED), 0);
    EXPECT_FALSE((*PerformanceTimerSlot(kPtOneFrame))->IsEnabled());
    // Typing the period does not apply it; the button next to it does.
    monitor->SetDlgItemText(IDC_PERF_PERIOD, "250");
    monitor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PERF_SET_PERIOD, BN_CLICKED), 0);
    EXPECT_EQ(monitor->GetUpdatePeriod(), 250);
    // The call is a toggle: with the monitor open it closes it, and that counts as the user's
    // choice.
    TogglePerformanceDialog(nullptr);
    Pump();
    EXPECT_FALSE(IsPerformanceDialogOpen());
    EXPECT_NE(ProgramIniText().find("Performance Update Period=250"), std::string::npos) << ProgramIniText();
    EXPECT_TRUE(IsDebugDialogOff(IDD_PERFORMANCE_MONITOR)) << "closed by the user: stays closed";
    // The default of 7 tells a missing entry from a stored 0, which means closed.
    EXPECT_EQ(GetPrivateProfileInt("dbgdlg_1654", "status", 7, DebugIni().c_str()), 0u);
}

// Counterpart to closing by toggle: here the end of the program takes the window away, and its
// open state and place must survive.
TEST_F(DeveloperWindows, MonitorOpenAtExitOpensAgainWhereItWas)
{
    RegisterPermanentTimers();
    TogglePerformanceDialog(nullptr);
    CPerformanceDialog* monitor = GetPerformanceDialog();
    ASSERT_NE(monitor, nullptr);
    // Position 40, 30 and size 700 x 420 give the right edge 740 and the bottom 450. The ini file
    // stores edges, not a size.
    monitor->SetWindowPos(nullptr, 40, 30, 700, 420, SWP_NOZORDER);
    // Freeing the timers closes the monitor too but leaves it marked as open, unlike the toggle.
    FreePerformanceTimers(); // at exit
    Pump();
    EXPECT_FALSE(IsPerformanceDialogOpen());
    EXPECT_FALSE(IsDebugDialogOff(IDD_PERFORMANCE_MONITOR));
    char placement[64] = {};
    GetPrivateProfileString("dbgdlg_1654", "placement", "", placement, sizeof placement, DebugIni().c_str());
    EXPECT_STREQ(placement, "40 30 740 450");

    // The timers were freed with the first window and are needed again. The old pointer is of no
    // use after that either, so the monitor is fetched anew.
    RegisterPermanentTimers();
    TogglePerformanceDialog(nullptr);
    monitor = GetPerformanceDialog();
    ASSERT_NE(monitor, nullptr);
    CRect r;
    monitor->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(40, 30, 740, 450));
    // The monitor never gets smaller than 600 x 300.
    monitor->SetWindowPos(nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE);
    monitor->GetWindowRect(&r);
    EXPECT_GE(r.Width(), 600);
    EXPECT_GE(r.Height(), 300);
    // Reset and the buttons keep their distances to the bottom right corner.
    CRect client, reset;
    monitor->GetClientRect(&client);
    monitor->GetDlgItem(IDC_PERF_RESET)->GetWindowRect(&reset);
    // GetWindowRect gives screen coordinates, so the button is converted before it is compared
    // with the client area.
    monitor->ScreenToClient(&reset);
    EXPECT_EQ(client.right - reset.right, 15);
    EXPECT_EQ(client.bottom - reset.bottom, 15);
    TogglePerformanceDialog(nullptr);
    Pump();
}

TEST_F(DeveloperWindows, VideoEngineOptionsRebuildTheFlagWord)
{
    // The word from the controls: four flags and the radio's value.
    struct Case {
        bool supersample, subpixel, hqSizePos, hqMove;
        int radio;
        uint32_t word;
    };
    // The first two flags make up 0x05, the last two 0x0A, and the radio's value is added above
    // them. 80 is 0x50, so the second case gives 0x5A. A radio value of 0 becomes 16, C++, hence
    // 0x15 in the first case.
    for (const Case& c : {Case{true, true, false, false, 0, 0x15}, Case{false, false, true, true, 80, 0x5A},
                          Case{true, true, true, true, 32, 0x2F}})
        EXPECT_EQ(BuildVideoEngineFlags(c.supersample, c.subpixel, c.hqSizePos, c.hqMove, c.radio), c.word);
    EXPECT_EQ(VideoEngineRadioFor(0x10000007), IDC_VE_CPP) << "no implementation bits: C++";
    EXPECT_EQ(VideoEngineRadioFor(0x40), IDC_VE_DP4_V2);
    EXPECT_EQ(VideoEngineRadioFor(0x70), IDC_VE_CPP) << "outside 16..80";

    RegisterPermanentTimers();
    // Set before the dialog opens, because its boxes show the word found then: 0x10000007, that is
    // bits 0 to 2 and bit 28.
    SetVideoEngineFlags(VIDENG_DEFAULT_FLAGS);
    TogglePerformanceDialog(nullptr);
    CPerformanceDialog* monitor = GetPerformanceDialog();
    ASSERT_NE(monitor, nullptr);
    monitor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PERF_VE_OPTIONS, BN_CLICKED), 0);
    CVideoEngineOptionsDialog* options = monitor->GetOptionsDialog();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->IsDlgButtonChecked(IDC_VE_SUPERSAMPLE), BST_CHECKED);
    EXPECT_EQ(options->IsDlgButtonChecked(IDC_VE_HQ_SUBPIXEL_DYN_SIZE_POS), BST_UNCHECKED);
    // Which controls can be used follows from the word: this box needs bit 0, and the
    // implementation radios need bit 3.
    EXPECT_TRUE(options->GetDlgItem(IDC_VE_HQ_SUBPIXEL_MOVE)->IsWindowEnabled()) << "bit 0 is set";
    EXPECT_FALSE(options->GetDlgItem(IDC_VE_CPP)->IsWindowEnabled()) << "bit 3 is clear";
    Screenshot(options->m_hWnd, "video-engine-options");

    // A click rebuilds the word: bit 28 goes, C++ is the implementation.
    options->CheckDlgButton(IDC_VE_HQ_SUBPIXEL_DYN_SIZE_POS, BST_CHECKED);
    options->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VE_HQ_SUBPIXEL_DYN_SIZE_POS, BN_CLICKED), 0);
    // The four flags give 0x0F and C++ adds 0x10. Bit 28 of the default word is not carried over,
    // since the word is built from the controls alone.
    EXPECT_EQ(GetVideoEngineFlags(), 0x1Fu);
    EXPECT_TRUE(options->GetDlgItem(IDC_VE_CPP)->IsWindowEnabled());
    // Depends on the machine that runs the test, so it is compared with the processor query and
    // not with a fixed value.
    EXPECT_EQ(options->GetDlgItem(IDC_VE_SSE2)->IsWindowEnabled() != FALSE, ProcessorHasSse2());
    options->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VE_DEFAULT, BN_CLICKED), 0);
    EXPECT_EQ(GetVideoEngineFlags(), VIDENG_DEFAULT_FLAGS);
    EXPECT_EQ(options->IsDlgButtonChecked(IDC_VE_HQ_SUBPIXEL_DYN_SIZE_POS), BST_UNCHECKED);
    options->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(monitor->GetOptionsDialog(), nullptr);
    // 268435463 is 0x10000007, the default word in decimal: what is stored is the state after the
    // Default button, not the 0x1F before it.
    EXPECT_NE(ProgramIniText().find("VEFlags=268435463"), std::string::npos) << ProgramIniText();
    TogglePerformanceDialog(nullptr);
    Pump();
}

namespace {

// Makes a console entry with a null first member; snprintf cuts a long name to the field and
// terminates it.
LoggerConsoleEntry Entry(const char* name, int level)
{
    LoggerConsoleEntry e{nullptr, {}, level};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    return e;
}

} // namespace

// The list is sorted and leaves out unnamed entries, so a list row is not an index into the
// record. Row 0 is entries[2] and row 1 is entries[0]; an edit has to find its way back to the
// right one.
TEST_F(DeveloperWindows, LoggingConsoleEditsTheLevelsOfTheRecord)
{
    LoggerConsoleRecord record;
    record.threshold = 5;
    std::snprintf(record.logFile, sizeof record.logFile, "%s", "/tmp/tev4.log");
    record.entries = {Entry("VideoEngine", 1), Entry("", 3), Entry("AudioEngine", 2)};

    Scripted<CLoggerControlDialog> dialog;
    // The script acts as the user while the modal dialog is up. It must end with OK or Cancel, or
    // DoModalWithData would not return.
    dialog.script = [](Scripted<CLoggerControlDialog>& d) {
        auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_LOG_CHANNELS));
        EXPECT_EQ(list->GetCount(), 2) << "entries without a name are not listed";
        CString text;
        d.GetDlgItemText(IDC_LOG_CHANNEL_LEVEL, text);
        EXPECT_STREQ(text.GetString(), "2") << "sorted: AudioEngine first, selected";
        // Levels run from 0 to 5. The change of text is handled at once, so reading the field
        // again already gives the clamped 5.
        d.SetDlgItemText(IDC_LOG_CHANNEL_LEVEL, "9");
        d.GetDlgItemText(IDC_LOG_CHANNEL_LEVEL, text);
        EXPECT_STREQ(text.GetString(), "5") << "clamped and shown again";
        list->SetCurSel(1);
        // SetCurSel sends no notification of its own. Without this message the dialog would still
        // take AudioEngine as selected, and the -1 would go to the wrong entry.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_CHANNELS, LBN_SELCHANGE), LPARAM(list->m_hWnd));
        d.SetDlgItemText(IDC_LOG_CHANNEL_LEVEL, "-1");
        d.SetDlgItemText(IDC_LOG_THRESHOLD, "3");
        d.GetDlgItemText(IDC_LOG_FILE, text);
        EXPECT_STREQ(text.GetString(), "/tmp/tev4.log");
        Screenshot(d.m_hWnd, "logging-console");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    ASSERT_TRUE(dialog.DoModalWithData(record));
    // 9 was clamped to 5 and -1 to 0. The unnamed entry, which was not listed, keeps its 3.
    EXPECT_EQ(record.entries[2].level, 5);
    EXPECT_EQ(record.entries[0].level, 0);
    EXPECT_EQ(record.entries[1].level, 3);
    EXPECT_EQ(record.threshold, 3);

    // Cancel leaves the record as it was.
    Scripted<CLoggerControlDialog> cancelled;
    cancelled.script = [](Scripted<CLoggerControlDialog>& d) {
        d.SetDlgItemText(IDC_LOG_THRESHOLD, "1");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    // False reports the cancel, and the threshold typed as 1 has not reached the record.
    EXPECT_FALSE(cancelled.DoModalWithData(record));
    EXPECT_EQ(record.threshold, 3);
}

TEST_F(DeveloperWindows, WaveInformationOfAFileAndOfAWaveProject)
{
    const std::string wave = Root("tone.wav");
    // sox makes a stereo tone of 1.5 seconds. The ASSERT ends the test here if the tool is missing
    // or fails, before the dialog is asked about a file that is not there.
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + wave + " synth 1.5 sine 440 2>/dev/null").c_str()), 0);
    Scripted<CWaveInfo> dialog;
    // Without a project the details come from the wave file alone, and those it does not carry
    // show as "---".
    dialog.Fill(nullptr, wave.c_str());
    EXPECT_EQ(dialog.path, wave);
    EXPECT_NE(dialog.length.find("1.5"), std::string::npos) << dialog.length;
    EXPECT_NE(dialog.format, "");
    for (const std::string* text : {&dialog.harmony, &dialog.tempo, &dialog.copyright, &dialog.software})
        EXPECT_EQ(*text, "---");
    std::string shownLength;
    dialog.script = [&](Scripted<CWaveInfo>& d) {
        CString text;
        d.GetDlgItemText(IDC_WAVE_LENGTH, text);
        // Copied out while the dialog is open; its controls are gone once DoModal has returned.
        shownLength = text.GetString();
        Screenshot(d.m_hWnd, "wave-info");
        d.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 20)); // a right click closes it
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shownLength, dialog.length);

    // Zeroed first, so that details not set below count as absent. The comment is held by pointer,
    // so the array must live until Fill has run.
    ProjektInfo sample{};
    char comment[] = "take two";
    sample.pi_InfoComment = comment;
    std::snprintf(sample.pi_Pako.pako_Harmony, sizeof sample.pi_Pako.pako_Harmony, "%s", "Am");
    sample.pi_Pako.pako_BPM_Integer = 120;
    CWaveInfo fromSample;
    fromSample.Fill(&sample, "/media/take.wav");
    EXPECT_EQ(fromSample.comment, "take two");
    EXPECT_EQ(fromSample.harmony, "Am");
    // The tempo is shown with two decimals; the whole part is set here and the rest is zero.
    EXPECT_EQ(fromSample.tempo, "120.00");
    EXPECT_EQ(fromSample.copyright, "---");
}

namespace {

// A global because the hook set in the fixture captures nothing. Setting it to null gives a
// program without a current project.
ProjektInfo* g_current = nullptr;

} // namespace

// The program with an engine and one arrangement as the current project.
class Inspector : public DeveloperWindows {
protected:
    // The services and links are installed before the engine starts, and the arrangement is made
    // when the engine runs. If the engine does not start, the ASSERT ends the setup and the test
    // body is skipped.
    void SetUp() override
    {
        DeveloperWindows::SetUp();
        InstallModelServices();
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
        arrangement = std::make_unique<ArrangementBuilder>(2);
        g_current = arrangement->vip;
        GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    }
    void TearDown() override
    {
        // The inspector goes first, for it lists objects of the arrangement. The hook is cleared
        // before the arrangement is freed, so that it cannot hand out a project that is gone. The
        // rest undoes the setup in reverse.
        if (CVIPObjectsListDialog* open = GetVIPObjectsListDialog())
            open->DestroyWindow();
        GetMainFrameServices().GetCurrentProject = nullptr;
        arrangement.reset();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
        DeveloperWindows::TearDown();
    }
    // Held by pointer so that TearDown can free it while the engine is still there, and not as
    // late as the fixture's own destruction.
    std::unique_ptr<ArrangementBuilder> arrangement;
};

TEST_F(Inspector, ListsTheObjectsDumpsTheModelAndSelectsWhatChanged)
{
    arrangement->Add(0, 0, 48000);
    // Kept because the label of its tree node contains its address.
    PlayListEntry* second = arrangement->Add(1, 48000, 96000);
    ShowVIPObjectsListDialog(nullptr);
    CVIPObjectsListDialog* inspector = GetVIPObjectsListDialog();
    ASSERT_NE(inspector, nullptr);
    ShowVIPObjectsListDialog(nullptr);
    EXPECT_EQ(GetVIPObjectsListDialog(), inspector) << "one inspector at a time";
    EXPECT_EQ(inspector->GetListedProject(), arrangement->vip);

    CListCtrl& list = inspector->GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(ListText(list, 1, 1), "48000");
    EXPECT_EQ(ListText(list, 1, 3), "1");
    CTreeCtrl& tree = inspector->GetTree();
    EXPECT_EQ(std::string(tree.GetItemText(tree.GetRootItem()).GetString()), "SB");

    // An object event reaches the open inspector through the listener table,
    // which selects the object's node and shows it.
    ASSERT_TRUE(GetDiagnosticsServices().IsObjectsListWindowOpen());
    GetDiagnosticsServices().RefreshObjectsListObject(second);
    HTREEITEM selected = tree.GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    char expected[32];
    // The label begins with the object's address and goes on with further details, so below it is
    // compared by its beginning: rfind from position 0 finds it at 0 or not at all.
    std::snprintf(expected, sizeof expected, "PLE 0x%08lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(second)));
    EXPECT_EQ(std::string(tree.GetItemText(selected).GetString()).rfind(expected, 0), 0u);
    Screenshot(inspector->m_hWnd, "inspector");

    // "Update" lists the current project again; the tree is a new snapshot.
    arrangement->Add(0, 96000, 120000);
    inspector->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIP_UPDATE, BN_CLICKED), 0);
    EXPECT_EQ(list.GetItemCount(), 3);
    inspector->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(IsVIPObjectsListOpen());
    EXPECT_EQ(GetPrivateProfileInt("dbgdlg_1018", "status", 7, DebugIni().c_str()), 0u);
}

TEST_F(Inspector, FrameTimingIsStampedCentredAcrossTheTop)
{
    // A row has 560 * 3 = 1680 bytes, a multiple of four, so the bitmap needs no padding and the
    // pixel lookup can count in plain widths. Another width may break that.
    constexpr int kWidth = 560, kHeight = 280;
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> bits(size_t(kWidth) * kHeight * 3, 0x80);
    const auto pixel = [&](int x, int y) { // y from the top of the picture
        // The positive height in the header means that rows are stored from the bottom up, so y is
        // turned round. The bytes of a pixel lie in the order blue, green, red.
        const BYTE* p = &bits[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3];
        return RGB(p[2], p[1], p[0]);
    };
    ASSERT_TRUE(StampFrameTiming(&header, bits.data(), 50, 40.0, 1.5));
    int ink = 0, white = 0; // the glyphs are smoothed: dark counts as ink
    // Looks at the top 280 / 28 = 10 rows, where the text is due.
    for (int y = 0; y < kHeight / 28; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The grey of the picture, 0x80, lies above this limit, so it is not counted as ink.
            ink += GetGValue(pixel(x, y)) < 0x40;
            white += pixel(x, y) == RGB(255, 255, 255);
        }
    EXPECT_GT(ink, 60);
    EXPECT_GT(white, 200) << "black on white";
    EXPECT_EQ(pixel(0, 2), RGB(0x80, 0x80, 0x80)) << "centred: the left edge keeps the picture";
    EXPECT_EQ(pixel(kWidth - 1, 2), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), RGB(0x80, 0x80, 0x80));

    g_current = nullptr;
    // The copy is taken after the first stamp: the refused call must leave even that picture as it
    // is, byte for byte.
    const std::vector<BYTE> before = bits;
    EXPECT_FALSE(StampFrameTiming(&header, bits.data(), 51, 40.0, 1.5)) << "no current project";
    EXPECT_EQ(bits, before);
}

TEST_F(Inspector, WindowsOpenAtExitOpenAgainAtTheNextStart)
{
    // The first start has no stored state. It makes the timers, which work without a window, and
    // opens nothing.
    OpenDeveloperWindowsAtStart();
    EXPECT_FALSE(IsPerformanceDialogOpen()) << "no ini file: nothing opens";
    EXPECT_FALSE(IsVIPObjectsListOpen());
    ASSERT_NE(*PerformanceTimerSlot(kPtOneFrame), nullptr) << "the permanent timers exist";

    TogglePerformanceDialog(nullptr);
    ShowVIPObjectsListDialog(nullptr);
    // Closing at exit leaves both windows marked as open, so the next start brings them back; it
    // also frees the timers, as the empty slot below shows.
    CloseDeveloperWindowsAtExit();
    Pump();
    EXPECT_FALSE(IsPerformanceDialogOpen());
    EXPECT_FALSE(IsVIPObjectsListOpen());
    EXPECT_EQ(*PerformanceTimerSlot(kPtOneFrame), nullptr);

    OpenDeveloperWindowsAtStart();
    EXPECT_TRUE(IsPerformanceDialogOpen());
    EXPECT_TRUE(IsVIPObjectsListOpen());
    // A close by the user, in contrast, is stored at once and holds through the exit that follows.
    GetVIPObjectsListDialog()->SendMessage(WM_CLOSE); // the user closes one of them
    CloseDeveloperWindowsAtExit();
    Pump();
    OpenDeveloperWindowsAtStart();
    EXPECT_TRUE(IsPerformanceDialogOpen());
    EXPECT_FALSE(IsVIPObjectsListOpen());
    CloseDeveloperWindowsAtExit();
    Pump();
}

namespace {

// A window that counts the key presses posted to it.
class CKeyCounter : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The key is recorded and then passed on, so the window otherwise behaves as usual.
        if (message == WM_KEYDOWN)
            keys.push_back(UINT(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> keys;
};

} // namespace

TEST_F(DeveloperWindows, MonitorHandsKeysToItsParentButNotTheEditBoxes)
{
    CKeyCounter parent;
    // The keys are posted to a window handle, so the parent has to be a real window.
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    RegisterPermanentTimers();
    TogglePerformanceDialog(&parent);
    CPerformanceDialog* monitor = GetPerformanceDialog();
    ASSERT_NE(monitor, nullptr);
    // Posted and not sent: a sent message goes straight to the window procedure and skips the
    // message loop, where keys can be taken before their target sees them.
    const auto press = [](HWND target, UINT key) {
        ::PostMessage(target, WM_KEYDOWN, key, 0);
        Pump();
    };
    press(monitor->GetFrame().GetTree().m_hWnd, 'A');
    press(monitor->GetFrame().GetTree().m_hWnd, VK_F4);
    press(monitor->GetDlgItem(IDC_PERF_PERIOD)->m_hWnd, 'B');
    press(monitor->GetFrame().GetTree().m_hWnd, VK_SPACE); // to the active view; there is none
    // Just the A gets through: F4 is not handed on, B belongs to the edit box, and the space bar
    // is meant for the active view.
    EXPECT_EQ(parent.keys, std::vector<UINT>{'A'});
    TogglePerformanceDialog(nullptr);
    Pump();
    parent.DestroyWindow();
}

namespace {

// A frame of the allocator: colour picture and alpha plane of one grey.
IZQVideoFrame* AllocatedFrame(IZQVideoAllocator* allocator, SIZE size, int32_t bufferWidth, COLORREF colour, BYTE alpha)
{
    VideoFrameInfo info;
    // A buffer width of 0 leaves the buffer as wide as the picture; the label test uses 8 for a
    // picture of 6 to have them differ.
    info.Set(MEDIASUBTYPE_RGB24, size, -1.0, bufferWidth);
    IZQVideoFrame* frame = nullptr;
    // The caller receives one reference and must release it. VFA_REUSABLE lets the allocator keep
    // the memory for later, which the free list in the debug window shows.
    EXPECT_EQ(allocator->AllocVideoFrame(&frame, &info, VFA_ALPHA | VFA_REUSABLE, __FILE__, __LINE__), S_OK);
    FillVideoFrame(frame, colour);
    FillDibBytes(frame->GetAlphaFormat(), frame->GetAlphaBits(), alpha, nullptr);
    return frame;
}

// A null parent lists the items at the top of the tree.
std::vector<std::string> ChildTexts(CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<std::string> texts;
    for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
        texts.push_back(tree.GetItemText(i).GetString());
    return texts;
}

} // namespace

TEST_F(DeveloperWindows, FrameLabelsNameFormatSizeAndBytes)
{
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("labels");
    IZQVideoFrame* plain = AllocatedFrame(allocator, SIZE{6, 4}, 0, 0, 0);
    IZQVideoFrame* wide = AllocatedFrame(allocator, SIZE{6, 4}, 8, 0, 0);
    char address[32];
    std::snprintf(address, sizeof address, "(0x%08lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(plain)));
    EXPECT_EQ(FormatVideoFrameLabel("pvf", plain),
              "pvf" + std::string(address) + " RGBA 6x4(" + std::to_string(plain->GetImageSize()) + ")");
    // The flag is added to those already set, so the frame keeps its other properties.
    wide->SetFlags(wide->GetFlags() | VFI_ALPHA_HIDDEN);
    const std::string label = FormatVideoFrameLabel("a.png", wide);
    // Address and byte count vary, so just the middle part is checked: the buffer width 8 stands
    // first and the picture width 6 in brackets.
    EXPECT_NE(label.find(" RGBA(alpha hidden) 8(6)x4("), std::string::npos) << label;
    EXPECT_EQ(VideoFrameFormatCode(nullptr), "EROR");
    plain->Release();
    wide->Release();
    allocator->Release();
}

TEST_F(DeveloperWindows, AllocatorDebugListsEveryFrameAndShowsTheSelectedOne)
{
    // Cached pictures are listed as well, so they are freed first; otherwise the tree would not
    // start out empty.
    FreeCachedBitmaps();
    ShowVideoAllocatorDebugDialog();
    CVideoAllocatorDebugDlg* dialog = GetVideoAllocatorDebugDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible()) << "its template is hidden: the call shows it";
    CTreeCtrl& tree = dialog->GetTree();
    EXPECT_EQ(tree.GetCount(), 0u) << "no frames and no cached pictures: nothing to list";

    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("Debug test");
    IZQVideoFrame* held = AllocatedFrame(allocator, SIZE{64, 48}, 0, RGB(200, 40, 40), 128);
    // Released at once, so the allocator has one frame in use and one free, and both groups of the
    // tree get an entry.
    AllocatedFrame(allocator, SIZE{32, 32}, 0, 0, 0)->Release(); // goes back to the free list
    ShowVideoAllocatorDebugDialog();                             // the same window, listed anew
    EXPECT_EQ(GetVideoAllocatorDebugDialog(), dialog);
    const std::vector<std::string> top = ChildTexts(tree, nullptr);
    const std::string ours = "Video Allocator - Debug test (" + std::to_string(allocator->GetTotalBytes()) + ")";
    // Other allocators may be listed too, so ours is searched for by name and byte total.
    ASSERT_NE(std::find(top.begin(), top.end(), ours), top.end());
    HTREEITEM group = tree.GetRootItem();
    while (group && std::string(tree.GetItemText(group).GetString()) != ours)
        group = tree.GetNextSiblingItem(group);
    EXPECT_EQ(ChildTexts(tree, group),
              (std::vector<std::string>{"Allocated (" + std::to_string(allocator->GetInUseBytes()) + ")",
                                        "Free (" + std::to_string(allocator->GetFreeBytes()) + ")"}));
    // The first child of the group is "Allocated" and the next one "Free"; the frames are the
    // children of these.
    HTREEITEM heldItem = tree.GetChildItem(tree.GetChildItem(group));
    ASSERT_NE(heldItem, nullptr);
    EXPECT_EQ(std::string(tree.GetItemText(heldItem).GetString()), FormatVideoFrameLabel("pvf", held));
    HTREEITEM freeItem = tree.GetChildItem(tree.GetNextSiblingItem(tree.GetChildItem(group)));
    ASSERT_NE(freeItem, nullptr);
    EXPECT_NE(std::string(tree.GetItemText(freeItem).GetString()).find(" RGBA 32x32("), std::string::npos);

    // Selecting shows picture and alpha side by side; the same one again
    // draws nothing new.
    CSimpleVideoMonitor& monitor = dialog->GetMonitor();
    // Listing may have drawn already, so the redraws are counted from here.
    const int before = monitor.GetRedrawCount();
    tree.SelectItem(heldItem);
    Pump();
    EXPECT_EQ(monitor.GetRedrawCount(), before + 1);
    monitor.ShowFrame(held);
    EXPECT_EQ(monitor.GetRedrawCount(), before + 1);
    IZQVideoFrame* back = monitor.GetBackBuffer();
    ASSERT_NE(back, nullptr);
    const SIZE out = back->GetFrameSize();
    // Samples the middle of each half: a quarter and three quarters across, at half height, with
    // three bytes to a pixel. The left half shows the colour, the right half the alpha value 128
    // as grey.
    const BYTE* left = DibRowAddress(back->GetFormat(), back->GetBits(), out.cy / 2) + 3 * (out.cx / 4);
    const BYTE* right = DibRowAddress(back->GetFormat(), back->GetBits(), out.cy / 2) + 3 * (3 * out.cx / 4);
    EXPECT_EQ((std::vector<int>{left[2], left[1], left[0]}), (std::vector<int>{200, 40, 40}));
    EXPECT_EQ((std::vector<int>{right[2], right[1], right[0]}), (std::vector<int>{128, 128, 128}));
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    const BYTE* corner = DibRowAddress(back->GetFormat(), back->GetBits(), 0);
    EXPECT_EQ(corner[2], GetRValue(face)) << "a 4:3 picture in a tall half leaves the face colour above and below";
    Screenshot(dialog->m_hWnd, "video-allocator-debug");

    // The listed frames are held by the window: the frame given back stays
    // alive until the window lists again.
    held->Release();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VAD_UPDATE, BN_CLICKED), 0);
    // One redraw came from the selection, the second from clearing.
    EXPECT_EQ(monitor.GetRedrawCount(), before + 2) << "a new list clears the monitor";
    dialog->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(GetVideoAllocatorDebugDialog(), nullptr);
    allocator->Release();
}

TEST_F(DeveloperWindows, FrameCacheDebugListsTheKeptFramesNewestFirst)
{
    GetPictureServices().ShowFrameCacheDebugWindow();
    CFrameCacheDebugDlg* dialog = GetFrameCacheDebugDialog();
    ASSERT_NE(dialog, nullptr) << "the command reaches the window through the pictures' table";
    CString state;
    dialog->GetDlgItemText(IDC_FCD_STATE, state);
    EXPECT_EQ(std::string(state.GetString()), "No frame cache");
    EXPECT_EQ(dialog->GetFrames().GetCount(), 0);

    FrameCacheSettings settings;
    // Both figures appear in the state line below: room for 2 frames, 3 prepared ahead.
    settings.maxFrameCaches = 2;
    settings.numberOfReLoadFrames = 3;
    // The loader makes a black frame of the size asked for, whatever the source and time, so no
    // media file is needed.
    CDynamicFrameCache cache(
        [](ProjektInfo*, int64_t, const VideoFrameInfo& wanted, PlayListEntry*) -> IZQVideoFrame* {
            return CreateVideoFrame(wanted, VFA_BLACK, 18, __FILE__, __LINE__);
        },
        settings);
    // The cache lives on the stack of this test and is reached through a global pointer. It is
    // taken out again below, before the window opens anew and before the cache goes.
    SetVideoFrameCache(&cache);
    ProjektInfo source{};
    std::strcpy(source.pi_FileName, "clip.mpg");
    // Three frames for two places: 40 is dropped when 120 arrives, which leaves 120 and 80, the
    // newest first.
    for (int64_t time : {40, 80, 120}) { // the first is evicted
        DynamicFrameCacheRequest request{};
        request.source = &source;
        request.mediaTime = time;
        request.mode = FRAME_CACHE_GET;
        request.width = 16;
        request.height = 8;
        IZQVideoFrame* frame = nullptr;
        ASSERT_EQ(cache.Request(request, &frame), S_OK);
        // Gives back the caller's reference; the frame stays listed because the cache holds one of
        // its own.
        frame->Release();
    }
    GetPictureServices().ShowFrameCacheDebugWindow();
    EXPECT_EQ(GetFrameCacheDebugDialog(), dialog) << "made once";
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FCD_UPDATE, BN_CLICKED), 0);
    dialog->GetDlgItemText(IDC_FCD_STATE, state);
    EXPECT_EQ(std::string(state.GetString()), "2 of 2 frames, 3 prepared ahead");
    ASSERT_EQ(dialog->GetFrames().GetCount(), 2);
    CString line;
    dialog->GetFrames().GetText(0, line);
    EXPECT_EQ(std::string(line.GetString()), "clip.mpg 120 16x8");
    dialog->GetFrames().GetText(1, line);
    EXPECT_EQ(std::string(line.GetString()), "clip.mpg 80 16x8");
    // From here on there is no frame cache, so the windows opened below do not refer to the one of
    // this test.
    SetVideoFrameCache(nullptr);

    // Open at exit: it opens again at the next start; closed by the user: not.
    CloseDeveloperWindowsAtExit();
    Pump();
    EXPECT_EQ(GetFrameCacheDebugDialog(), nullptr);
    OpenDeveloperWindowsAtStart();
    ASSERT_NE(GetFrameCacheDebugDialog(), nullptr);
    GetFrameCacheDebugDialog()->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(GetFrameCacheDebugDialog(), nullptr);
    OpenDeveloperWindowsAtStart();
    EXPECT_EQ(GetFrameCacheDebugDialog(), nullptr);
}
