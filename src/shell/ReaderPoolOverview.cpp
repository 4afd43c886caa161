/*
 * Shows the reader pool as a list and the playing project as a drawn map, in a single modeless
 * dialog that g_overview points to. A timer and RefreshReaderPoolOverview both lead to Refresh,
 * which limits its own rate, refills the list and invalidates the map; the map's owner-draw
 * message then brings control to PaintObjectMap. The mouse wheel changes zoom and offset, which
 * only the map reads. The number typed into the edit field stays in the dialog until
 * GetForcedReaderCount asks for it.
 */
#include "shell/ReaderPoolOverview.h"

#include "ResourceIds.h"
#include "audio/Playback.h"
#include "import/ImportController.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Edit.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshTimerMs = 200;
constexpr DWORD kRefreshSpacingMs = 500;
constexpr int kTrackRowHeight = 25;
constexpr double kSamplesPerSecond = 48000.0;
constexpr COLORREF kMapBackground = RGB(247, 247, 247);
constexpr COLORREF kNoReaderColour = RGB(127, 127, 127);
constexpr COLORREF kCursorBarColour = RGB(255, 198, 0);
constexpr int kDefaultReaders = 2;

// Set once the window has been created and cleared in OnClose before the object deletes itself, so
// the functions below test it for null to learn whether a dialog is open.
CReaderPoolOverviewDialog* g_overview = nullptr;

void FillRectColour(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

BEGIN_MESSAGE_MAP(CReaderPoolOverviewDialog, CDialog)
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_MOUSEWHEEL()
    ON_WM_DRAWITEM()
    ON_CONTROL(EN_CHANGE, IDC_POOL_FORCED, OnForcedCountChanged)
END_MESSAGE_MAP()

CReaderPoolOverviewDialog::CReaderPoolOverviewDialog() : CDialog(IDD_READER_POOL, nullptr) {}

BOOL CReaderPoolOverviewDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_POOL_LIST))) {
        list->InsertColumn(0, "File:", LVCFMT_LEFT, 500);
        list->InsertColumn(1, "Position:", LVCFMT_LEFT, 200);
    }
    SetTimer(kRefreshTimer, kRefreshTimerMs);
    SetDlgItemText(IDC_POOL_FORCED, "0");
    CenterWindow(AfxGetMainWnd());
    return TRUE;
}

void CReaderPoolOverviewDialog::Refresh(bool force)
{
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. With the timer alone, the
    // ticks 200 and 400 ms after a refresh return here and the one at 600 ms goes through.
    if (!m_hWnd || !IsWindowVisible() || (!force && now - m_lastRefresh < kRefreshSpacingMs))
        return;
    m_lastRefresh = now;
    auto* list = static_cast<CListCtrl*>(GetDlgItem(IDC_POOL_LIST));
    if (list) {
        list->DeleteAllItems();
        if (CVideoReaderPoolManager* pool = GetReaderPool())
            for (int i = 0; i < pool->GetPoolReaderCount(); ++i) {
                std::string name;
                LONGLONG time = 0;
                // A reader without a description is skipped, so the row below comes from the
                // list's item count and not from i.
                if (!pool->GetPoolReaderDescription(i, &name, &time))
                    continue;
                const int row = list->InsertItem(list->GetItemCount(), name.c_str());
                list->SetItemText(row, 1, std::to_string(int(time)).c_str());
            }
    }
    if (CWnd* map = GetDlgItem(IDC_POOL_MAP)) {
        // No background erase is needed because PaintObjectMap fills the whole area first; that
        // avoids flicker. UpdateWindow paints at once instead of waiting for the queue.
        map->Invalidate(FALSE);
        map->UpdateWindow();
    }
}

void CReaderPoolOverviewDialog::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id == IDC_POOL_MAP && item)
        PaintObjectMap(item->hDC, item->rcItem);
}

// One row per track of the playing project; a box per visual object, with a
// bar that shows how far playback has got inside it.
void CReaderPoolOverviewDialog::PaintObjectMap(HDC dc, const RECT& area)
{
    FillRectColour(dc, area, kMapBackground);
    ProjektInfo* project = GetPlayingProject();
    const int32_t cursor = project ? GetPlayPosition(project) : 0;
    if (!project)
        return;
    int row = 0;
    for (SampleInfo* track : TracksOf(project)) {
        // The row advances for every track, so one without visual objects leaves an empty row and
        // the others keep their place.
        const int top = row++ * kTrackRowHeight;
        for (PlayListEntry* object : ObjectsOf(track)) {
            if (!(ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK))
                continue;
            // The offset is added in seconds before zooming. Sample 480000 is second 10: at zoom 1
            // and offset 0 it lands on pixel 10, at zoom 2 and offset 30 on pixel 80.
            auto toPixels = [this](int32_t samples) { return int((samples / kSamplesPerSecond + offset) * zoom); };
            RECT box{std::max<LONG>(area.left, toPixels(object->ple_StartZeit)), top,
                     std::min<LONG>(area.right, toPixels(object->ple_EndZeit)), top + kTrackRowHeight - 2};
            // Drops objects that lie outside the area after clipping and those narrower than one
            // pixel.
            if (box.right <= box.left)
                continue;
            FillRectColour(dc, box, kNoReaderColour);
            FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            // The second condition keeps the divisor above zero. For an object from 48000 to
            // 144000, a cursor at 96000 gives 0.5 and half a bar; once playback is past the
            // object, min holds the bar at full width.
            if (cursor > object->ple_StartZeit && object->ple_EndZeit > object->ple_StartZeit) {
                const double done = std::min(1.0, double(cursor - object->ple_StartZeit) /
                                                      double(object->ple_EndZeit - object->ple_StartZeit));
                RECT bar{box.left, box.top, box.left + LONG((box.right - box.left) * done), box.top + 3};
                FillRectColour(dc, bar, kCursorBarColour);
            }
        }
    }
}

void CReaderPoolOverviewDialog::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer)
        Refresh();
}

void CReaderPoolOverviewDialog::OnForcedCountChanged()
{
    CString text;
    GetDlgItemText(IDC_POOL_FORCED, text);
    // Text that does not start with a number gives 0, which GetForcedReaderCount treats as not
    // forced.
    forcedReaderCount = int32_t(std::strtol(text.GetString(), nullptr, 10));
}

BOOL CReaderPoolOverviewDialog::OnMouseWheel(UINT flags, short delta, POINT point)
{
    // Ctrl changes the zoom by 0.1 a notch and Shift moves the map by 30 seconds; with neither key
    // the base class gets the message.
    if (flags & MK_CONTROL)
        zoom += delta > 0 ? 0.1f : -0.1f;
    else if (flags & MK_SHIFT)
        offset += delta > 0 ? 30 : -30;
    else
        return CDialog::OnMouseWheel(flags, delta, point);
    // Forced, since a wheel step within 500 ms of the last refresh would otherwise not show.
    Refresh(true);
    return TRUE;
}

void CReaderPoolOverviewDialog::OnClose()
{
    if (g_overview == this)
        g_overview = nullptr;
    DestroyWindow();
}

// The last call the window makes on the object, which ShowReaderPoolOverview allocated with new;
// no member may be used after it.
void CReaderPoolOverviewDialog::PostNcDestroy() { delete this; }

void ShowReaderPoolOverview()
{
    if (!g_overview) {
        auto* overview = new CReaderPoolOverviewDialog;
        if (!overview->Create(IDD_READER_POOL, nullptr)) {
            delete overview;
            return;
        }
        g_overview = overview;
    }
    g_overview->ShowWindow(SW_SHOW);
}

void RefreshReaderPoolOverview()
{
    if (g_overview)
        g_overview->Refresh();
}

CReaderPoolOverviewDialog* GetReaderPoolOverview() { return g_overview; }

int GetForcedReaderCount()
{
    // Closing the dialog also ends the forcing, as the count lives in the dialog and a new one
    // starts at 0.
    return g_overview && g_overview->forcedReaderCount > 1 ? g_overview->forcedReaderCount : kDefaultReaders;
}
