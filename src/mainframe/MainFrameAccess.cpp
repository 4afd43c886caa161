/*
 * Answers questions about the main frame and the current project for code that holds no pointer to
 * either, starting from the global g_mainFrame and the shared SampleBase. The window helpers test
 * for a missing frame before they call Windows or MFC. The two rate functions build on
 * GetCurrentProject and have a default for when it finds none. The rest are small helpers for the
 * screen scale, the order of the tool windows, the build date and tracing.
 */
#include "mainframe/MainFrameAccess.h"

#include "mainframe/MainFrame.h"

#include "audio/SampleBase.h"
#include "audio/TvCaptureServices.h"
#include "core/List.h"
#include "core/Logger.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/View.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "shell/Tev4App.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern CMainFrame* g_mainFrame;

namespace {

constexpr int32_t kDefaultSampleRate = 48000;
constexpr const char* kBuildDate = "May 28 2009";

struct DescendantSearch {
    int id;
    CWnd* found;
};

// The enumeration goes on while this returns TRUE, so a window that has the id but no permanent
// MFC object does not end the search.
BOOL CALLBACK FindPermanentDescendant(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<DescendantSearch*>(lParam);
    if (::GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = CWnd::FromHandlePermanent(window);
    return search->found == nullptr;
}

// The first arrangement with a view, read under the list lock: the user
// thread may be editing the list.
ProjektInfo* FirstArrangementWithView()
{
    CListAccess lock;
    for (ListNode* n = GetFirstNode(&SampleBase->sb_PLProjektList); n; n = GetNextNode(n))
        if (HasProjektView(static_cast<ProjektInfo*>(n)))
            return static_cast<ProjektInfo*>(n);
    return nullptr;
}

} // namespace

CMainFrame* GetMainFrame() { return g_mainFrame; }

HWND GetMainFrameHwnd() { return g_mainFrame ? g_mainFrame->m_hWnd : nullptr; }

CView* GetMainFrameActiveView()
{
    CMDIChildWnd* child = g_mainFrame ? g_mainFrame->MDIGetActive() : nullptr;
    return child ? child->GetActiveView() : nullptr;
}

void PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A post to a null window would land in the calling thread's own queue, so without a frame
    // nothing is posted.
    if (HWND frame = GetMainFrameHwnd())
        ::PostMessage(frame, message, wParam, lParam);
}

void GiveFocusToMainFrame()
{
    // SetFocus with a null window would leave the keystrokes without a window to go to.
    if (HWND frame = GetMainFrameHwnd())
        ::SetFocus(frame);
}

CWnd* GetMainFrameDescendantWindow(int controlId)
{
    HWND frame = GetMainFrameHwnd();
    if (!frame)
        return nullptr;
    DescendantSearch search{controlId, nullptr};
    ::EnumChildWindows(frame, FindPermanentDescendant, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

ProjektInfo* GetCurrentProject()
{
    if (!SampleBase)
        return nullptr;
    if (g_mainFrame && GetCurrentThreadId() == GetUiThreadId())
        if (ProjektInfo* active = g_mainFrame->GetActiveProject())
            return active;
    // Also reached on the user-interface thread when the frame has no active project.
    return FirstArrangementWithView();
}

double GetProjectFrameRate()
{
    if (const ProjektInfo* project = GetCurrentProject())
        return project->pi_FrameRate;
    return GetTvCaptureServices().IsNTSCCountry() ? 30000.0 / 1001.0 : 25.0;
}

int32_t GetProjectSampleRate()
{
    const ProjektInfo* project = GetCurrentProject();
    return project ? project->pi_Periods : kDefaultSampleRate;
}

void SetStatusText(const char* text)
{
    if (g_mainFrame)
        g_mainFrame->SetStatusText(text);
}

void RaiseToolWindows()
{
    std::vector<HWND> tools; // top first
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            const DWORD style = DWORD(GetWindowLong(window, GWL_STYLE));
            const DWORD exStyle = DWORD(GetWindowLong(window, GWL_EXSTYLE));
            // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; comparing with the whole mask
            // keeps out windows that have only a border.
            if (IsWindowVisible(window) && (style & WS_CAPTION) == WS_CAPTION && (exStyle & WS_EX_TOOLWINDOW) &&
                !(exStyle & WS_EX_TOPMOST))
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tools));
    // Raised from the bottom up, the window that was on top is raised last and ends on top: of A
    // over B, B goes first, then A.
    for (auto it = tools.rbegin(); it != tools.rend(); ++it)
        SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void GetScreenScaleFactors(float* horizontal, float* vertical)
{
    if (!horizontal || !vertical)
        return;
    *horizontal = *vertical = 1.0f;
}

void GetScreenWidthScale(float* horizontal, float* vertical)
{
    if (!horizontal || !vertical)
        return;
    // A 2560 x 1024 screen is more than twice as wide as high and gives 2560 / 2048 = 1.25; 1920 x
    // 1080 gives 1920 / 1024 = 1.875.
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    *horizontal = *vertical = static_cast<float>(width) / (width > 2 * height ? 2048.0f : 1024.0f);
}

void InitScreenLayoutValue()
{
    float horizontal = 0, vertical = 0;
    GetScreenScaleFactors(&horizontal, &vertical);
    if (SampleBase)
        SampleBase->sb_ScreenLayout = horizontal >= 1.0f && vertical >= 1.0f ? 0 : 1;
}

void GetProgramBuildDate(tm* date)
{
    if (!date)
        return;
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* month = std::strstr(kMonths, std::string(kBuildDate, 3).c_str());
    int day = 0, year = 0;
    std::sscanf(kBuildDate + 3, "%i %i", &day, &year);
    *date = tm{};
    date->tm_mday = day;
    // "May" is found at offset 12 of the month names, and 12 / 3 gives month 4, as tm counts from
    // January = 0.
    date->tm_mon = month ? static_cast<int>(month - kMonths) / 3 : 0;
    date->tm_year = year - 1900;
    date->tm_isdst = -1;
    // mktime fills in the weekday and the day of the year; the -1 above leaves it to decide on
    // daylight saving time.
    std::mktime(date);
}

void TraceLine(const char* text) { TracePrintf("%s\n", text ? text : ""); }
