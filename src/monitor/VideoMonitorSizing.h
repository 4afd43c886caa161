// Sizing the video monitor at the user's request: a size larger than the
// display's work area is asked about first, and a monitor of a standard
// 4:3 or 16:9 picture offers to give the project that aspect. CVidRes is
// the dialog in which the user types the picture size.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/win32/Geometry.h"

#include <string>

struct MainFramePieces;
struct ProjektInfo;

// The dialog and its controls.
constexpr UINT IDD_VIDEO_RESOLUTION = 475, IDC_VIDEO_RESOLUTION_WIDTH = 467, IDC_VIDEO_RESOLUTION_HEIGHT = 468;
// The questions: the size exceeds the work area; fit the project's aspect.
constexpr UINT IDS_MONITOR_SIZE_EXCEEDS_SCREEN = 9007, IDS_MONITOR_ASPECT_DIFFERS = 5497;
constexpr int kMinMonitorPictureWidth = 160, kMinMonitorPictureHeight = 120;

// The largest picture the monitor can have: what it would get from the work
// area of its display; the screen size when its display is unknown.
SIZE GetMaxMonitorPictureSize();

// The height a window frame in the main frame's skin adds around the
// monitor: 2, plus the top and bottom border pieces less 4 when the skin
// has both.
int GetMonitorFrameExtraHeight();
int MonitorFrameExtraHeight(const MainFramePieces& pieces);

// Resizes the monitor to the picture size, asking first when that exceeds
// the display's work area, and then offers to fit the project's aspect.
void SetVideoMonitorSizeChecked(ProjektInfo* project, int width, int height);

class CVidRes : public CDialog {
public:
    // The size starts as the monitor's picture size.
    explicit CVidRes(CWnd* parent = nullptr);

    int width = 0, height = 0;
    std::string caption; // empty: the template's

protected:
    BOOL OnInitDialog() override;
    // Each side within 160 (120) and the largest picture; out of range
    // the user is told and the dialog stays open.
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The size dialog; on OK the monitor takes the size for the project.
void AskVideoMonitorSize(ProjektInfo* project);
