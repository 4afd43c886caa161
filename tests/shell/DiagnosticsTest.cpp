// The developer diagnostics (memory samples and graph scale, the windows,
// the forced reader count), the video-format table, and the drawing of the
// colour button and the brush dialog's colours.
#include "DialogScripts.h"
#include "ResourceIds.h"
#include "TestSupport.h"
#include "WindowPicture.h"
#include "core/StringTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Compositor.h"
#include "platform/user/ListBox.h"
#include "platform/user/Paint.h"
#include "shell/BrushDialog.h"
#include "shell/MemoryDisplay.h"
#include "shell/ReaderPoolOverview.h"
#include "shell/SysInfoDialog.h"
#include "shell/VideoFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// 64 bits wide, because 2048 times this value is 2^31 and would overflow an int.
constexpr uint64_t kMB = 1024 * 1024;

// Keeps the picture where TEV_SCREENSHOTS points, to be looked at.
void KeepPicture(HWND window, const std::string& name)
{
    // The window is drawn and written in every run, so a failure to draw is noticed even when no
    // folder for pictures is set. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    std::vector<uint32_t> pixels;
    SIZE size{};
    TempDir dir;
    ASSERT_TRUE(WriteWindowPng(window, dir / "w.png", &pixels, &size));
    if (const char* keep = std::getenv("TEV_SCREENSHOTS"))
        fs::copy_file(dir / "w.png", fs::path(keep) / (name + ".png"), fs::copy_options::overwrite_existing);
}

} // namespace

TEST(MemorySamples, PausesFillEverySlotTheyCovered)
{
    MemorySamples samples;
    EXPECT_FALSE(samples.Update(10000, 100)) << "the first tick only records the time";
    EXPECT_FALSE(samples.Update(10300, 200)) << "less than half a second";
    // 1600 ms are three whole half-second slots, so slots 1 to 3 all get 300. The rejected call at
    // 10300 did not move the start time: counted from there, 1300 ms would fill only two.
    EXPECT_TRUE(samples.Update(11600, 300)); // 1.6 s after the first
    EXPECT_EQ(samples.count, 3);
    EXPECT_EQ(samples.lastWritten, 3);
    // The first tick took slot 0 without storing its value of 100.
    EXPECT_EQ(samples.samples[0], 0u);
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(samples.samples[size_t(slot)], 300u) << slot;
    EXPECT_TRUE(samples.Update(12100, 400));
    EXPECT_EQ(samples.count, 4);
    EXPECT_EQ(samples.samples[4], 400u);
    EXPECT_EQ(samples.samples.size(), 100000u);
}

TEST(MemorySamples, GraphScaleFollowsTheFirstVisibleSample)
{
    // The scale starts at 512 MB and doubles when the sample exceeds it. The limit itself still
    // fits: exactly 512 MB keeps the scale, one byte more gives 1024 MB.
    EXPECT_EQ(MemoryGraphScale(0), 512 * kMB);
    EXPECT_EQ(MemoryGraphScale(uint32_t(512 * kMB)), 512 * kMB);
    EXPECT_EQ(MemoryGraphScale(uint32_t(512 * kMB + 1)), 1024 * kMB);
    EXPECT_EQ(MemoryGraphScale(uint32_t(1024 * kMB + 1)), 2048 * kMB);
    EXPECT_GT(GetProcessWorkingSet(), 0u);
}

TEST(VideoFormats, TableAndListedRecords)
{
    const auto& formats = GetVideoFormats();
    ASSERT_EQ(formats.size(), 16u);
    const VideoFormatRecord& hdv2 = formats[8];
    EXPECT_STREQ(hdv2.builtInName, "NTSC HDV2 1080i 16:9 (1440x1080; 29,97fps)");
    EXPECT_EQ(hdv2.height, 1080);
    EXPECT_DOUBLE_EQ(hdv2.frameRate, 29.97);
    EXPECT_DOUBLE_EQ(formats[1].aspect, 16.0 / 9.0);
    const auto listed = ListedVideoFormats();
    ASSERT_EQ(listed.size(), 10u);
    // Compares addresses: the list points into the table and does not copy its records.
    EXPECT_EQ(listed[0], &formats[0]);
    EXPECT_EQ(VideoFormatDisplayText(formats[4]), FindStringTableText(6539));
    EXPECT_EQ(VideoFormatDisplayText(formats[12]), "");
}

namespace {

// Every window test gets its own application object and a virtual screen of fixed size, so
// positions and pictures do not depend on the machine.
struct DiagnosticWindows : ::testing::Test {
    void SetUp() override { SetVirtualScreenSize(1024, 768); }
    CWinApp app{"tev4"};
};

} // namespace

TEST_F(DiagnosticWindows, MemoryWindowOpensOnceAndDrawsItsSamples)
{
    ShowMemoryDisplay();
    CMemoryDisplay* display = GetMemoryDisplay();
    ASSERT_NE(display, nullptr);
    // A second call must keep the open window and not replace it.
    ShowMemoryDisplay();
    EXPECT_EQ(GetMemoryDisplay(), display);
    Pump();
    // Counted from the window's own last tick, so the steps of exactly 500 ms below fill one slot
    // each.
    const DWORD start = display->Samples().lastTime;
    // The values climb from 108 to 420 MB, so they stay below the smallest scale of 512 MB and the
    // points form a rising line.
    for (int i = 1; i <= 40; ++i)
        display->Sample(start + DWORD(i) * 500, uint64_t(100 + i * 8) * kMB);
    EXPECT_EQ(display->Samples().lastWritten, 40);
    Pump();
    // Green points on the graph's white.
    HWND graph = ::GetDlgItem(display->m_hWnd, IDC_MEM_GRAPH);
    std::vector<uint32_t> pixels;
    SIZE size{};
    TempDir dir;
    ASSERT_TRUE(WriteWindowPng(graph, dir / "graph.png", &pixels, &size));
    // The top byte is masked off, as only the colour counts.
    const auto green = std::count_if(pixels.begin(), pixels.end(),
                                     [](uint32_t p) { return (p & 0xFFFFFF) == 0x00C800; });
    // Fewer than the 40 samples, so the check does not depend on every single point being visible.
    EXPECT_GE(green, 30);
    if (const char* keep = std::getenv("TEV_SCREENSHOTS"))
        fs::copy_file(dir / "graph.png", fs::path(keep) / "memory-graph.png", fs::copy_options::overwrite_existing);
    KeepPicture(display->m_hWnd, "memory-window");
    CloseMemoryDisplay();
    EXPECT_EQ(GetMemoryDisplay(), nullptr);
}

TEST_F(DiagnosticWindows, SystemInformationFillsItsFields)
{
    Scripted<CSysInfo> info;
    std::string time, memory, firstDrive;
    int drives = 0;
    // The texts are copied out while the dialog is open, because its controls are gone once
    // DoModal returns.
    info.script = [&](auto& dialog) {
        CString text;
        dialog.GetDlgItemText(IDC_SYS_TIME, text);
        time = text.GetString();
        dialog.GetDlgItemText(IDC_SYS_VIRTUAL, text);
        memory = text.GetString();
        auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_MEM_DRIVES));
        drives = list->GetCount();
        if (drives > 0)
            list->GetText(0, text);
        firstDrive = text.GetString();
        KeepPicture(dialog.m_hWnd, "system-information");
        dialog.EndDialog(IDOK);
    };
    info.DoModal();
    EXPECT_EQ(time.size(), 24u) << time; // "Thu Dec 17 10:00:00 2026"
    EXPECT_FALSE(memory.empty());
    ASSERT_GE(drives, 1);
    // The root folder, named as it is mounted, not as a drive letter.
    EXPECT_EQ(firstDrive.rfind("/  ", 0), 0u) << firstDrive;
}

TEST_F(DiagnosticWindows, ForcedReaderCountNeedsMoreThanOne)
{
    // Without an overview window the count is 2.
    EXPECT_EQ(GetForcedReaderCount(), 2);
    ShowReaderPoolOverview();
    CReaderPoolOverviewDialog* overview = GetReaderPoolOverview();
    ASSERT_NE(overview, nullptr);
    // 0 and 1 are refused and leave the count at 2; 5 is the first value that takes effect.
    for (auto [text, expected] : {std::pair{"0", 2}, {"1", 2}, {"5", 5}}) {
        overview->SetDlgItemText(IDC_POOL_FORCED, text);
        EXPECT_EQ(GetForcedReaderCount(), expected) << text;
    }
    overview->Refresh(true);
    KeepPicture(overview->m_hWnd, "reader-pool");
    // SendMessage returns only after the window has handled the close, so the checks can follow at
    // once. The forced 5 ends with the window and the count is 2 again.
    overview->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(GetReaderPoolOverview(), nullptr);
    EXPECT_EQ(GetForcedReaderCount(), 2);
}

TEST(BrushDialog, NestedDialogsRestoreTheColoursInReverseOrder)
{
    // Unusual colours, so that a restored value cannot be mistaken for one the dialogs set
    // themselves.
    ProgramDialogBackgroundColor() = RGB(1, 2, 3);
    ProgramControlBackgroundColor() = RGB(4, 5, 6);
    {
        // The dialogs are never shown: the constructor sets the program colours and the destructor
        // puts back the ones it found.
        CMyBeautyDialog outer(IDD_SYS_INFO, nullptr);
        EXPECT_EQ(ProgramDialogBackgroundColor(), kBeautyDialogBackground);
        // Changed between the two dialogs, so the inner one must bring back what it found, 7, 8,
        // 9, and not the colour the outer one had set.
        ProgramDialogBackgroundColor() = RGB(7, 8, 9);
        {
            CMyBeautyDialog inner(IDD_SYS_INFO, nullptr);
            EXPECT_EQ(ProgramControlBackgroundColor(), kBeautyControlBackground);
        }
        EXPECT_EQ(ProgramDialogBackgroundColor(), RGB(7, 8, 9));
    }
    EXPECT_EQ(ProgramDialogBackgroundColor(), RGB(1, 2, 3));
    EXPECT_EQ(ProgramControlBackgroundColor(), RGB(4, 5, 6));
}
