/*
 * Samples the process's resident memory on a timer and shows it as a graph beside a memory report,
 * the open file count and the free space of the drives. Each tick goes through Sample, which feeds
 * MemorySamples::Update and, when a new slot was filled, repaints the graph through OnDrawItem and
 * PaintGraph. One window exists at a time: g_memoryDisplay points to it from its creation until
 * OnClose, and the object deletes itself once the window is gone.
 */
#include "shell/MemoryDisplay.h"

#include "ResourceIds.h"
#include "core/File.h"
#include "core/Memory.h"
#include "core/TextFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "platform/win32/Time.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

constexpr size_t kInitialSamples = 100000;
constexpr UINT_PTR kSampleTimer = 1;
constexpr UINT kSampleTimerMs = 250;
constexpr uint64_t kMegabyte = 1024 * 1024;
constexpr COLORREF kGraphColor = RGB(0, 200, 0);

CMemoryDisplay* g_memoryDisplay = nullptr;

void FillDriveList(CWnd* dialog, int id, bool inKilobytes)
{
    auto* list = static_cast<CListBox*>(dialog->GetDlgItem(id));
    if (!list)
        return;
    list->ResetContent();
    for (const std::string& line : DriveFreeSpaceLines(inKilobytes))
        list->AddString(line.c_str());
}

} // namespace

MemorySamples::MemorySamples() : samples(kInitialSamples, 0) {}

bool MemorySamples::Update(DWORD now, uint64_t workingSet)
{
    // The first call only sets the starting time; samples are written from the next full step on.
    if (!started || lastTime == 0) {
        started = true;
        lastTime = now;
        return false;
    }
    // The unsigned difference stays right when the tick counter wraps to 0.
    if (now - lastTime < kMemorySampleStepMs)
        return false;
    count += int32_t((now - lastTime) / kMemorySampleStepMs);
    // Doubling keeps resizes rare; the second bound covers a pause so long that doubling would not
    // reach the new slot.
    if (samples.size() <= size_t(count))
        samples.resize(std::max(samples.size() * 2, size_t(count) + 1));
    // Samples are 32 bits wide, so larger working sets are held at the maximum instead of wrapping
    // to a small value.
    const uint32_t value = workingSet > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(workingSet);
    // Steps missed between two calls get the current value too: with lastWritten 10 and count 13,
    // slots 11 to 13 are filled. This leaves no gaps in the graph's time axis.
    for (int32_t slot = lastWritten + 1; slot <= count; ++slot)
        samples[size_t(slot)] = value;
    lastWritten = count;
    lastTime = now;
    return true;
}

// The limits are inclusive: 512 MB still uses the 512 MB scale, 600 MB the 1024 MB one.
uint64_t MemoryGraphScale(uint32_t firstVisibleSample)
{
    if (firstVisibleSample <= 512 * kMegabyte)
        return 512 * kMegabyte;
    if (firstVisibleSample <= 1024 * kMegabyte)
        return 1024 * kMegabyte;
    return 2048 * kMegabyte;
}

uint64_t GetProcessWorkingSet()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    // The first two numbers are total and resident size, counted in pages; a failed read gives 0,
    // which the graph leaves blank.
    if (!(statm >> size >> resident))
        return 0;
    return resident * uint64_t(::sysconf(_SC_PAGESIZE));
}

std::vector<std::string> DriveFreeSpaceLines(bool inKilobytes)
{
    std::vector<std::string> lines;
    for (char letter = 'C'; letter <= 'Y'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        std::string mountPoint = GetDriveRoot(letter);
        // C is listed even without a mount point and then appears as "/"; other letters without
        // one are skipped.
        if (letter != 'C' && mountPoint.empty())
            continue;
        ULARGE_INTEGER free{};
        if (!GetDiskFreeSpaceEx(root.c_str(), &free, nullptr, nullptr))
            continue;
        char number[32];
        FormatThousands64(int64_t(inKilobytes ? free.QuadPart / 1024 : free.QuadPart), number);
        // Drive letters mean nothing here: each drive shows as the folder it is mounted on.
        std::string line = (mountPoint.empty() ? "/" : mountPoint) + "  " + number;
        if (GetDriveType(root.c_str()) == DRIVE_CDROM)
            line += " (CD-ROM)";
        lines.push_back(line);
    }
    return lines;
}

BEGIN_MESSAGE_MAP(CMemoryDisplay, CDialog)
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CMemoryDisplay::CMemoryDisplay() : CDialog(IDD_MEMORY_DISPLAY, nullptr) {}

BOOL CMemoryDisplay::OnInitDialog()
{
    // On a new display this sets the starting time and fills the report, so the window does not
    // open with an empty text.
    Sample(GetTickCount(), GetProcessWorkingSet());
    CDialog::OnInitDialog();
    char files[32];
    FormatThousands64(GetOpenFileCount(), files);
    SetDlgItemText(IDC_MEM_OPEN_FILES, files);
    FillDriveList(this, IDC_MEM_DRIVES, false);
    SetDlgItemText(IDC_MEM_GRAPH, "Mem usage graph");
    SetTimer(kSampleTimer, kSampleTimerMs);
    CenterWindow(AfxGetMainWnd());
    return TRUE;
}

void CMemoryDisplay::Sample(DWORD now, uint64_t workingSet)
{
    if (m_samples.Update(now, workingSet) && m_hWnd)
        if (CWnd* graph = GetDlgItem(IDC_MEM_GRAPH)) {
            // No background erase is needed because PaintGraph fills the whole area itself;
            // UpdateWindow then paints at once.
            graph->Invalidate(FALSE);
            graph->UpdateWindow();
        }
    RefreshReport();
}

void CMemoryDisplay::RefreshReport()
{
    LONG length = 0;
    // The call without a buffer obtains the length, the second one fills a string of that size; at
    // least one character is allocated.
    GetMemoryStatisticsText(nullptr, &length, MEMSTAT_NAMES | MEMSTAT_VALUES);
    std::string report(size_t(std::max<LONG>(length, 1)), '\0');
    GetMemoryStatisticsText(report.data(), &length, MEMSTAT_NAMES | MEMSTAT_VALUES);
    if (m_hWnd)
        SetDlgItemText(IDC_MEM_REPORT, report.c_str());
}

void CMemoryDisplay::OnTimer(UINT_PTR id)
{
    if (id != kSampleTimer)
        return;
    Sample(GetTickCount(), GetProcessWorkingSet());
    char title[32];
    std::snprintf(title, sizeof title, "MH %ld", long(g_AllocLiveBlocks.load()));
    SetWindowText(title);
}

void CMemoryDisplay::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id == IDC_MEM_GRAPH && item)
        PaintGraph(item->hDC, item->rcItem);
}

// The newest sample at the right edge, one pixel a sample, each as high
// as its share of the scale.
void CMemoryDisplay::PaintGraph(HDC dc, const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &area, white);
    DeleteObject(white);
    const int32_t newest = m_samples.lastWritten;
    // With newest 500 and width 200 this is 301, so samples 301 to 500 fill the 200 columns. Early
    // on it stays at 0 and the left part remains empty.
    const int32_t first = std::max(0, newest - width + 1);
    // The scale follows the leftmost visible sample, not the highest, so it can change as samples
    // scroll out.
    const uint64_t scale = MemoryGraphScale(m_samples.samples[size_t(first)]);
    char current[48];
    std::snprintf(current, sizeof current, "current: %i kB", int(m_samples.samples[size_t(newest)] / 1024));
    RECT textRect{area.left, area.top, area.left + 200, area.top + 20};
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, current, -1, &textRect, DT_SINGLELINE);
    for (int32_t i = first; i <= newest; ++i) {
        const uint32_t value = m_samples.samples[size_t(i)];
        if (value == 0)
            continue;
        const int x = area.left + width - 1 - (newest - i);
        // At height 100, 256 MB on the 512 MB scale lies 50 pixels above the bottom edge.
        const int y = area.top + height - int(double(value) / double(scale) * height);
        SetPixel(dc, x, y, kGraphColor);
    }
}

void CMemoryDisplay::OnClose()
{
    // Cleared before the window is destroyed, as PostNcDestroy deletes the object and the pointer
    // would dangle.
    if (g_memoryDisplay == this)
        g_memoryDisplay = nullptr;
    DestroyWindow();
}

// The object must therefore come from new, as in ShowMemoryDisplay, and must not be used after its
// window is destroyed.
void CMemoryDisplay::PostNcDestroy() { delete this; }

void ShowMemoryDisplay()
{
    (void)CountFreeTlsSlots();
    if (g_memoryDisplay)
        return;
    CWnd* main = AfxGetMainWnd();
    auto* display = new CMemoryDisplay;
    if (!display->Create(IDD_MEMORY_DISPLAY, main)) {
        delete display;
        return;
    }
    // Stored only after Create succeeded, so a failed attempt does not block the next one.
    g_memoryDisplay = display;
    display->ShowWindow(SW_SHOW);
    // Hands the keyboard back to the main window, so opening the display does not interrupt work
    // there.
    if (main)
        main->SetFocus();
}

void CloseMemoryDisplay()
{
    // SendMessage returns after OnClose has run, so the pointer is already null when this function
    // ends.
    if (g_memoryDisplay)
        g_memoryDisplay->SendMessage(WM_CLOSE, 0, 0);
}

CMemoryDisplay* GetMemoryDisplay() { return g_memoryDisplay; }
