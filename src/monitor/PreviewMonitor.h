// A preview monitor: a child window that shows video through a video mode
// of its own client area. It is a video mode owner: it joins the owner
// stack when made, starts its mode once its window exists (a posted
// message later, at once, or not at all), keeps the mode's device in step
// with its size and leaves the stack when its window goes.
#pragma once

#include "monitor/VideoModeOwner.h"
#include "platform/mfc/Wnd.h"

// Private messages: start the video mode; repaint 600 ms later.
constexpr UINT WM_PREVIEW_START_MODE = 2324, WM_PREVIEW_REPAINT_LATER = 2325;

// The fallback chain of the windows that preview playback: 0 ends it, 6
// falls back to 4, any other to 0.
int32_t GetPreviewFallbackMode(int32_t modeId);

class CPreviewMonitor : public CWnd, public CZqVideoModeOwner {
public:
    // How the mode starts once the window exists.
    static constexpr int START_POSTED = 0, START_AT_ONCE = 1, START_NEVER = 2;

    explicit CPreviewMonitor(uint32_t activateFlags = 0);
    ~CPreviewMonitor() override;

    void SetStartPolicy(int policy) { m_startPolicy = policy; }
    // Black without a mode; with one the mode shows the owner's region again.
    virtual bool DrawPicture(HDC dc);

    HRESULT Repaint() override;
    HRESULT GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId) override;
    IZqVideoMode** GetVideoModeSlot() override;
    int32_t GetUsage() override { return VIDEO_USAGE_PLAYBACK; }
    int32_t GetFallbackMode(int32_t modeId) override { return GetPreviewFallbackMode(modeId); }
    // With a mode that takes a playback callback, a new callback replaces
    // the old one; without, the picture is drawn once directly.
    HRESULT CreateVideoMode(int32_t modeId) override;
    IZqPlaybackVideoModeCallback* PlaybackCallback() const { return m_callback; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The description of the owner's window and client area for the mode,
    // with the mode's settings of that usage.
    HRESULT DescribeForWindow(VideoModeDescription* description, void** graphInfo, int32_t modeId, ProjektInfo* project,
                              int32_t usage = VIDEO_USAGE_PLAYBACK);

private:
    void StartVideoMode();
    void FillBlack(HDC dc);
    void DropCallback();
    void RepairExposedArea();

    IZqVideoMode* m_mode = nullptr;
    IZqPlaybackVideoModeCallback* m_callback = nullptr;
    int m_startPolicy = START_POSTED;
    RECT m_windowRect{0, 0, 0, 0};
};
