/*
 * Shows the state and the frames of the video frame cache in a debug window. Two functions turn
 * the cache into text without needing a window, and Refill puts that text into the controls when
 * the dialog opens and when the update button is pressed. A global pointer tracks the one open
 * window; it is set after successful creation and cleared by the destructor.
 */
#include "diagnostics/FrameCacheDebugDialog.h"

#include "pictures/FrameCache.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"

#include <cinttypes>
#include <cstdio>

namespace {

CFrameCacheDebugDlg* g_frameCacheDialog = nullptr;

} // namespace

std::string FrameCacheStateLine(const CDynamicFrameCache* cache)
{
    if (!cache)
        return "No frame cache";
    char text[128];
    std::snprintf(text, sizeof text, "%zu of %d frames, %d prepared ahead%s", cache->Count(),
                  cache->Settings().maxFrameCaches, cache->Settings().numberOfReLoadFrames,
                  cache->IsOverloaded() ? ", overloaded" : "");
    return text;
}

std::vector<std::string> FrameCacheFrameLines(const CDynamicFrameCache* cache)
{
    std::vector<std::string> lines;
    if (!cache)
        return lines;
    for (const CDynamicFrameCache::FrameView& f : cache->ListFrames()) {
        char text[400];
        // A frame without a source shows "-", as in "- 40000 720x576"; a line longer than 399
        // bytes is cut.
        std::snprintf(text, sizeof text, "%s %" PRId64 " %ldx%ld", f.source ? f.source->pi_FileName : "-", f.mediaTime,
                      static_cast<long>(f.size.cx), static_cast<long>(f.size.cy));
        lines.emplace_back(text);
    }
    return lines;
}

BEGIN_MESSAGE_MAP(CFrameCacheDebugDlg, CZQ_DebugDialog)
    ON_BN_CLICKED(IDC_FCD_UPDATE, OnUpdate)
END_MESSAGE_MAP()

CFrameCacheDebugDlg::CFrameCacheDebugDlg()
    : CZQ_DebugDialog(IDD_FRAME_CACHE_DEBUG, nullptr, DEBUGDLG_KEEP_PLACEMENT, "CFrameCacheDebugDlg.ini")
{
}

CFrameCacheDebugDlg::~CFrameCacheDebugDlg()
{
    // A dialog whose creation failed was never stored, so its deletion must leave the pointer
    // alone.
    if (g_frameCacheDialog == this)
        g_frameCacheDialog = nullptr;
}

BOOL CFrameCacheDebugDlg::OnInitDialog()
{
    CZQ_DebugDialog::OnInitDialog();
    // Refill writes to m_frames, so the control must be attached first.
    m_frames.SubclassDlgItem(IDC_FCD_FRAMES, this);
    Refill();
    return TRUE;
}

void CFrameCacheDebugDlg::Refill()
{
    const CDynamicFrameCache* cache = GetVideoFrameCache();
    SetDlgItemText(IDC_FCD_STATE, FrameCacheStateLine(cache).c_str());
    m_frames.ResetContent();
    for (const std::string& line : FrameCacheFrameLines(cache))
        m_frames.AddString(line.c_str());
}

void CFrameCacheDebugDlg::OnUpdate() { Refill(); }

// The object frees itself once its window is gone, so it must come from new and must not be used
// after DestroyWindow.
void CFrameCacheDebugDlg::PostNcDestroy() { delete this; }

void ShowFrameCacheDebugWindow()
{
    if (!g_frameCacheDialog) {
        auto* dialog = new CFrameCacheDebugDlg;
        if (!dialog->CreateModeless(nullptr)) {
            delete dialog;
            return;
        }
        g_frameCacheDialog = dialog;
        g_frameCacheDialog->ShowWindow(SW_SHOW);
    }
    // Runs also when the window was already open, so the keyboard goes to the main window either
    // way.
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
}

CFrameCacheDebugDlg* GetFrameCacheDebugDialog() { return g_frameCacheDialog; }
