// The video output of the disc maker's preview: a plain child window in
// the module's monitor with a video mode of its own. While it stands on
// the owners' stack the player draws the played movie there and not in
// the main monitor; when it goes the mode is handed back.
#pragma once

#include "monitor/PreviewMonitor.h"
#include "monitor/VideoModeOwner.h"

#include "platform/user/UserTypes.h"

class CDiscMakerVideoModeOwner final : public CZqVideoModeOwner {
public:
    CDiscMakerVideoModeOwner() = default;
    // Leaves the stack, destroys the window and releases the mode.
    ~CDiscMakerVideoModeOwner() override;

    // The "DiscMaker Video Window" as a child of the monitor's window.
    bool CreatePreviewWindow(HWND parent, const RECT& rect);
    HWND Window() const { return m_window; }

    // The mode for the window's client area and the movie the module
    // names (CallFunction 5): E_POINTER without a description, E_FAIL
    // without a window.
    HRESULT CreateVideoModeInWindow(VideoModeDescription* description, void** graphInfo, int32_t modeId);
    HRESULT GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId) override
    {
        return CreateVideoModeInWindow(description, graphInfo, modeId);
    }
    // Under the mode lock; null while the mode is being replaced.
    IZqVideoMode** GetVideoModeSlot() override;
    // As the program's preview monitors: a playback mode.
    int32_t GetUsage() override { return VIDEO_USAGE_PLAYBACK; }
    // Down the same chain as theirs, so that a mode the device lacks
    // gives way to one drawn in the window.
    int32_t GetFallbackMode(int32_t modeId) override { return GetPreviewFallbackMode(modeId); }

private:
    HWND m_window = nullptr;
    IZqVideoMode* m_mode = nullptr;
};
