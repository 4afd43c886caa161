// The picture child of the recorder window. While the recorder shows the
// live picture of an analog device or records it, the capture graph's own
// renderer draws into this window; in the states whose picture comes from
// a playback (a recording, the file of a timeshift, the growing file of a
// digital tuner) the monitor owns a video mode of the program like any
// preview monitor. The owner stack skips it outside those states.
#pragma once

#include "monitor/Graphics.h"

class CRecorder;
struct IUnknown;

class CRecorderPreviewMonitor : public CGraphicsPreviewMonitor {
public:
    // The capture controller's renderer (not referenced); null without a
    // recorder parent or controller.
    IUnknown* GetCaptureVideoOutput() const;
    // The monitor's own mode (not referenced); null without one.
    IUnknown* GetOwnVideoOutput();
    // By the recorder state: the capture's renderer live and recording
    // analog, the own mode in the playback-like states, else null.
    IUnknown* GetActiveVideoOutput();
    // The active output with a reference: E_POINTER, E_FAIL without one.
    HRESULT GetVideoOutputInterface(IUnknown** out);

    HRESULT ConfigureDevice() override;
    // With a mode already made, the mode takes the window anew and the
    // other owners' pictures are repainted.
    HRESULT CreateVideoMode(int32_t modeId) override;
    // As the other mode operations, only in the states with a mode of its own.
    HRESULT ReleaseVideoMode() override;
    // A television picture: the mode's capture settings, the picture
    // trimmed by the recorder's stretch setting; the explorer's media the
    // recorder plays: the playback settings, the whole picture.
    HRESULT GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId) override;
    // Any mode but the plain one falls back to it.
    int32_t GetFallbackMode(int32_t modeId) override
    {
        return modeId != VIDEO_MODE_VFW ? VIDEO_MODE_VFW : VIDEO_MODE_NONE;
    }
    bool DrawPicture(HDC dc) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CRecorder* Recorder() const;
    // The capture's renderer is an overlay fed through a video port.
    bool IsCaptureOnVideoPort() const;
    // Hides the capture's overlay picture (its recording goes on).
    void HideCaptureOverlay();
    // The made mode takes the monitor's window and client area anew.
    void MoveModeToWindow();
    // A mouse position of the monitor as one of the recorder window.
    LPARAM InParentCoordinates(LPARAM lParam) const;
    // Behind its siblings and clipped by them, as the recorder's controls lie over it.
    void StayBehindSiblings();
};
