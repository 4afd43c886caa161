// The video allocator debug window: every video frame the program holds,
// the pictures of the bitmap cache and the frames of each video frame
// allocator (handed out and free), with their format and size, and a small
// monitor that shows the selected frame's picture beside its alpha plane.
#pragma once

#include "diagnostics/DebugDialog.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/StandardControls.h"

#include <mutex>
#include <string>
#include <vector>

class IZQVideoFrame;

// "%s(0x%08lx) %.4s%s %s(%ld)": name, address, format code, "(alpha
// hidden)", size (with the buffer width when it exceeds the width), bytes.
std::string FormatVideoFrameLabel(const char* name, IZQVideoFrame* frame);
// The four-letter format code of a frame ("EROR" without one).
std::string VideoFrameFormatCode(IZQVideoFrame* frame);

// A static control that shows a frame: its picture fitted into the left
// half, its alpha plane as grey into the right half, on the button face.
class CSimpleVideoMonitor : public CStatic {
public:
    ~CSimpleVideoMonitor() override;
    // Null clears the monitor; the frame shown last changes nothing.
    void ShowFrame(IZQVideoFrame* frame);
    void Paint(HDC dc);
    // The back buffer (RGB24 of the client size); null before the first
    // frame is shown.
    IZQVideoFrame* GetBackBuffer() const { return m_backBuffer; }
    int GetRedrawCount() const { return m_redraws; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    IZQVideoFrame* BackBuffer();

    std::mutex m_mutex;
    IZQVideoFrame* m_backBuffer = nullptr;
    const IZQVideoFrame* m_shown = nullptr; // compared only
    bool m_showedAny = false;
    int m_redraws = 0;
};

// Draws a frame's picture (24-bit, or converted to it; 8-bit through a grey
// palette) into a rectangle of a 24-bit target frame. E_INVALIDARG for bad
// arguments, E_OUTOFMEMORY when the conversion fails, E_FAIL when the
// drawing does.
HRESULT DrawFrameIntoFrame(IZQVideoFrame* target, const RECT& rect, const BITMAPINFOHEADER* header, const BYTE* bits);

class CVideoAllocatorDebugDlg : public CZQ_DebugDialog {
public:
    CVideoAllocatorDebugDlg();
    ~CVideoAllocatorDebugDlg() override;

    BOOL OnInitDialog() override;
    // Lists every frame anew and clears the monitor.
    void Refill();
    CTreeCtrl& GetTree() { return m_tree; }
    CSimpleVideoMonitor& GetMonitor() { return m_monitor; }
    // The frame a tree item shows; null for group items.
    IZQVideoFrame* FrameOf(HTREEITEM item) const;

protected:
    void OnUpdate();
    void OnSelectionChanged(NMHDR* header, LRESULT* result);
    BOOL PreTranslateMessage(MSG* message) override;
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM AddFrame(const std::string& label, IZQVideoFrame* frame, HTREEITEM parent);
    void ReleaseFrames();

    CTreeCtrl m_tree;
    CSimpleVideoMonitor m_monitor;
    std::vector<IZQVideoFrame*> m_frames; // one reference per listed frame
};

// Command 35304: makes the single window on first use and shows it.
void ShowVideoAllocatorDebugDialog();
CVideoAllocatorDebugDlg* GetVideoAllocatorDebugDialog();
