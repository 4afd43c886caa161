// The playback callback a preview monitor hands its video mode: the mode
// asks, from any thread, for the current frame again, and the frame is
// drawn on the UI thread through a small message window: at once (the
// request is sent) or, for the hardware mixer, later (it is posted). While
// playback runs nothing is drawn: the next played frame repaints anyway.
// A request made while the frame is being drawn (a mode that reconnects
// for the frame's format runs again and asks) is posted: drawn at once, it
// would begin the same draw inside itself without end.
// The player's variant shows the effect dialog player's current frame.
#pragma once

#include "video/VideoModeInterfaces.h"

#include <atomic>

class CGraphics;
class CVideo;

// The message of the callback window: draw (lParam: the callback).
constexpr UINT WM_PLAYBACK_REPAINT = 1025;

class CZqPlaybackVideoModeCallback : public IZqPlaybackVideoModeCallback {
public:
    // The target's project is redrawn (the video output project without one).
    explicit CZqPlaybackVideoModeCallback(CGraphics* target);
    virtual ~CZqPlaybackVideoModeCallback();
    CZqPlaybackVideoModeCallback(const CZqPlaybackVideoModeCallback&) = delete;
    CZqPlaybackVideoModeCallback& operator=(const CZqPlaybackVideoModeCallback&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT RequestRepaint(IZqVideoMode* mode) override;
    HRESULT Detach() override;

    HWND MessageWindow() const { return m_window; }
    // On the UI thread: the frame at the play cursor.
    virtual void DrawCurrentFrame();

protected:
    CGraphics* m_target;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
    volatile LONG m_references = 1;
    std::atomic<bool> m_drawing{false};
};

class CVideoZqPlaybackVideoModeCallback final : public CZqPlaybackVideoModeCallback {
public:
    explicit CVideoZqPlaybackVideoModeCallback(CVideo* player);
    // The player's current frame, at once.
    HRESULT RequestRepaint(IZqVideoMode* mode) override;
    HRESULT Detach() override;

private:
    CVideo* m_player;
};
