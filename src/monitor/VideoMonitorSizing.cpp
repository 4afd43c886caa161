/*
 * Changes the monitor's picture to a size the user chose and asks about the consequences. CVidRes
 * takes a width and height and checks them against the smallest and largest picture;
 * SetVideoMonitorSizeChecked then asks if the size exceeds the display's work area, resizes, and
 * may offer the project the monitor's aspect. That offer goes through ApplyProjectVideoFormat,
 * whose flags here leave out the fit, so it does not lead back into another resize. The frame
 * height helpers stand apart and only add up border pieces.
 */
#include "monitor/VideoMonitorSizing.h"

#include "core/Rounding.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "listeners/TvRecorderServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "model/Projekt.h"
#include "monitor/Graphics.h"
#include "monitor/VideoMonitorServices.h"
#include "pictures/DibToolkit.h"
#include "shell/NumberDialog.h"
#include "shell/RequesterQuestions.h"

#include "platform/user/Styles.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstdio>

namespace {

// The buttons of the questions.
constexpr UINT kIgnoreButton = 1089, kCancelButton = 1583, kFitButton = 3938, kDoNotFitButton = 3939;
constexpr double kAspectTolerance = 0.01;
// ApplyProjectVideoFormat: notify the change, apply the precision rule.
constexpr uint32_t kFitAspectFlags = 3;

bool SameAspect(double a, double b) { return IsNearlyEqual(a, b, kAspectTolerance); }

// The table text is itself the format, so it may use at most four conversions and they must be for
// long. Anything beyond 1023 characters is cut off.
std::string FormatText(UINT id, long a, long b, long c, long d)
{
    char text[1024];
    std::snprintf(text, sizeof text, StringTableText(id).c_str(), a, b, c, d);
    return text;
}

// The work area of the monitor's display; false when the display is unknown.
bool MonitorWorkArea(CGraphics* monitor, RECT* area)
{
    // MONITOR_DEFAULTTONULL gives null for a window that lies on no display, instead of the
    // nearest one, so that case counts as unknown.
    HMONITOR display = monitor && monitor->GetSafeHwnd()
                           ? ::MonitorFromWindow(monitor->GetSafeHwnd(), MONITOR_DEFAULTTONULL)
                           : nullptr;
    MONITORINFO info{};
    // GetMonitorInfo fails unless cbSize holds the size of the structure.
    info.cbSize = sizeof info;
    if (!display || !::GetMonitorInfo(display, &info))
        return false;
    *area = info.rcWork;
    return true;
}

// The aspect the monitor's picture shows: a standard video size has its own.
double MonitorAspect(int width, int height)
{
    // A side below 1 gives -1, which avoids a division by zero and matches neither of the aspects
    // that OfferProjectAspect looks for.
    double aspect = width < 1 || height < 1 ? -1.0 : double(width) / height;
    double standard = 0;
    if (GetStandardResolutionAspect(width, height, &standard))
        aspect = standard;
    return aspect;
}

// Asks only when the monitor shows 16:9 or 4:3; a picture with an aspect of 2.0 ends at the first
// test. No question comes either when the project already matches the standard aspect or the plain
// ratio of width to height.
void OfferProjectAspect(ProjektInfo* project, int width, int height)
{
    const double aspect = MonitorAspect(width, height), projectAspect = GetProjektAspectRatio(project);
    if (!SameAspect(aspect, 16.0 / 9.0) && !SameAspect(aspect, 4.0 / 3.0))
        return;
    if (SameAspect(aspect, projectAspect) || SameAspect(double(width) / height, projectAspect))
        return;
    std::string monitorName, projectName;
    FormatAspectRatio(aspect, monitorName, kAspectTolerance);
    FormatAspectRatio(projectAspect, projectName, kAspectTolerance);
    char text[1024];
    std::snprintf(text, sizeof text, StringTableText(IDS_MONITOR_ASPECT_DIFFERS).c_str(), monitorName.c_str(),
                  projectName.c_str());
    // The answer 1 is the first button, the fit. The project then keeps its resolution, and the
    // frame rate 0 lies outside the accepted range, so that stays too.
    if (AskFlexTwoButtonsKeyed(text, kFitButton, kDoNotFitButton, "VideoMonitorSizing", IDS_MONITOR_ASPECT_DIFFERS,
                               nullptr, MB_ICONQUESTION) == 1)
        ApplyProjectVideoFormat(project, SIZE{project->pi_Res[0], project->pi_Res[1]}, aspect, 0, kFitAspectFlags);
}

} // namespace

int MonitorFrameExtraHeight(const MainFramePieces& pieces)
{
    const CZQ_DIB &top = pieces.border[1], &bottom = pieces.border[3];
    if (top.IsEmpty() || bottom.IsEmpty())
        return 2;
    // Border pieces of 10 and 12 lines give 2 + 10 + 12 - 4 = 20. If either piece is empty, the
    // extra height is 2.
    return 2 + top.GetHeight() + bottom.GetHeight() - 4;
}

int GetMonitorFrameExtraHeight()
{
    const CMainFrame* frame = GetMainFrame();
    return frame ? MonitorFrameExtraHeight(frame->GetFramePieces()) : 2;
}

SIZE GetMaxMonitorPictureSize()
{
    SIZE size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    CGraphics* monitor = GetVideoMonitor();
    RECT area;
    // Also false without a monitor, so the pointer can be used below. The size is then that of the
    // whole primary screen.
    if (!MonitorWorkArea(monitor, &area))
        return size;
    RECT picture;
    monitor->GetPictureRect(&picture, &area);
    // A work area too small for the monitor's surroundings could give a negative side, which
    // becomes 0.
    return SIZE{std::max<LONG>(picture.right - picture.left, 0), std::max<LONG>(picture.bottom - picture.top, 0)};
}

// The project may be null; then only the size changes. A size equal to the work area raises no
// question, nor does an unknown display.
void SetVideoMonitorSizeChecked(ProjektInfo* project, int width, int height)
{
    RECT area;
    if (MonitorWorkArea(GetVideoMonitor(), &area)) {
        const long areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
        if (areaWidth < width || areaHeight < height) {
            const std::string text = FormatText(IDS_MONITOR_SIZE_EXCEEDS_SCREEN, width, height, areaWidth, areaHeight);
            if (AskFlexTwoButtonsKeyed(text.c_str(), kIgnoreButton, kCancelButton, "VideoMonitorSizing",
                                       IDS_MONITOR_SIZE_EXCEEDS_SCREEN, nullptr, MB_ICONQUESTION) == 2)
                return;
        }
    }
    // The aspect is discussed only once the picture has exactly the requested size, since the
    // question is about that size.
    if (!ResizeVideoMonitorTo(width, height) || !project || GetTvRecorderServices().IsRecorderMode())
        return;
    OfferProjectAspect(project, width, height);
}

CVidRes::CVidRes(CWnd* parent)
    : CDialog(IDD_VIDEO_RESOLUTION, parent), width(GetVideoMonitorWidth()), height(GetVideoMonitorHeight())
{
}

BOOL CVidRes::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!caption.empty())
        SetWindowText(caption.c_str());
    return TRUE;
}

// Runs in both directions, but the range is checked only when the values are read from the fields.
// The first failure ends the exchange, so the user sees one message at a time, for the width
// before the height.
void CVidRes::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    const SIZE largest = GetMaxMonitorPictureSize();
    const struct {
        UINT id;
        int* value;
        int minimum, maximum;
    } sides[] = {{IDC_VIDEO_RESOLUTION_WIDTH, &width, kMinMonitorPictureWidth, int(largest.cx)},
                 {IDC_VIDEO_RESOLUTION_HEIGHT, &height, kMinMonitorPictureHeight, int(largest.cy)}};
    for (const auto& side : sides) {
        if (dx->m_failed)
            return;
        DDX_Text(dx, int(side.id), *side.value);
        if (dx->m_bSaveAndValidate && !dx->m_failed && (*side.value < side.minimum || *side.value > side.maximum)) {
            ShowNumberRangeMessage(float(side.minimum), float(side.maximum));
            if (CWnd* edit = GetDlgItem(int(side.id)))
                GotoDlgCtrl(edit);
            dx->m_failed = true;
        }
    }
}

LRESULT CVidRes::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    // Done after the base class has handled the message. OnInitDialog returns TRUE, which leaves
    // the first focus to the dialog manager; this puts it in the width field whenever the dialog
    // is shown.
    if (message == WM_SHOWWINDOW && wParam)
        if (CWnd* edit = GetDlgItem(IDC_VIDEO_RESOLUTION_WIDTH))
            edit->SetFocus();
    return result;
}

void AskVideoMonitorSize(ProjektInfo* project)
{
    CVidRes dialog;
    if (dialog.DoModal() == IDOK)
        SetVideoMonitorSizeChecked(project, dialog.width, dialog.height);
}
