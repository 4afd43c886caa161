#include "tvrecorder/RecorderPreviewMonitor.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"

#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "monitor/DShowVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeLock.h"
#include "monitor/VideoModeOwner.h"
#include "platform/dshow/MediaTypes.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"

namespace {

// The fields that tell what kind of output the capture's renderer is.
constexpr uint32_t kOutputKindRequest = VMD_MODE_ID | VMD_GRAPH_KIND | VMD_FLAGS;

// The capture's renderer, with a reference, when it is an overlay of the
// capture graph; the description holds the fields read.
IZqVideoMode* CaptureOverlay(IUnknown* output, VideoModeDescription* description)
{
    IZqVideoMode* mode = nullptr;
    if (!output || FAILED(output->QueryInterface(IID_IZqVideoMode, reinterpret_cast<void**>(&mode))))
        return nullptr;
    description->mask = kOutputKindRequest;
    if (SUCCEEDED(mode->GetDescription(description)) && description->modeId == VIDEO_MODE_OVERLAY &&
        description->graphKind == VIDEO_GRAPH_CAPTURE)
        return mode;
    mode->Release();
    return nullptr;
}

// The capture reaches the output's renderer as a video port's stream.
bool ComesThroughVideoPort(IUnknown* output)
{
    IPin* pin = nullptr;
    AM_MEDIA_TYPE type{};
    const bool port = SUCCEEDED(GetVideoModeRendererInputPin(output, &pin, FALSE)) && pin &&
                      SUCCEEDED(pin->ConnectionMediaType(&type)) && type.subtype == MEDIASUBTYPE_VPVideo;
    FreeMediaType(type);
    SafeRelease(pin);
    return port;
}

} // namespace

CRecorder* CRecorderPreviewMonitor::Recorder() const
{
    return m_hWnd ? dynamic_cast<CRecorder*>(GetParent()) : nullptr;
}

IUnknown* CRecorderPreviewMonitor::GetCaptureVideoOutput() const
{
    CRecorder* recorder = Recorder();
    CDirectShowController* controller = recorder ? recorder->Controller() : nullptr;
    return controller ? controller->PreviewRenderer() : nullptr;
}

IUnknown* CRecorderPreviewMonitor::GetOwnVideoOutput()
{
    IZqVideoMode** slot = GetVideoModeSlot();
    return slot ? *slot : nullptr;
}

// Under the owner's lock: a mode being made or released is not handed out half done.
IUnknown* CRecorderPreviewMonitor::GetActiveVideoOutput()
{
    CVideoModeLockScope scope(OwnerLock());
    const int32_t state = RecorderState();
    if (state == VRS_LIVE || state == VRS_RECORD)
        return GetCaptureVideoOutput();
    return IsOwnPictureState(state) ? GetOwnVideoOutput() : nullptr;
}

HRESULT CRecorderPreviewMonitor::GetVideoOutputInterface(IUnknown** out)
{
    if (!out)
        return E_POINTER;
    CVideoModeLockScope scope(OwnerLock()); // until the reference is taken
    *out = GetActiveVideoOutput();
    if (!*out)
        return E_FAIL;
    (*out)->AddRef();
    return S_OK;
}

HRESULT CRecorderPreviewMonitor::ConfigureDevice()
{
    return IsOwnPictureState(RecorderState()) ? CGraphicsPreviewMonitor::ConfigureDevice() : E_FAIL;
}

HRESULT CRecorderPreviewMonitor::ReleaseVideoMode()
{
    return IsOwnPictureState(RecorderState()) ? CGraphicsPreviewMonitor::ReleaseVideoMode() : E_FAIL;
}

bool CRecorderPreviewMonitor::IsCaptureOnVideoPort() const
{
    VideoModeDescription description;
    IZqVideoMode* mode = CaptureOverlay(GetCaptureVideoOutput(), &description);
    if (!mode)
        return false;
    mode->Release();
    return ComesThroughVideoPort(GetCaptureVideoOutput());
}

void CRecorderPreviewMonitor::HideCaptureOverlay()
{
    VideoModeDescription description;
    if (IZqVideoMode* mode = CaptureOverlay(GetCaptureVideoOutput(), &description)) {
        description.mask = kOutputKindRequest;
        description.flags |= VMD_HIDE_VIDEO;
        mode->SetDescription(&description);
        mode->Release();
    }
}

void CRecorderPreviewMonitor::MoveModeToWindow()
{
    IZqVideoMode* mode = nullptr;
    IUnknown* active = GetActiveVideoOutput();
    if (!active || FAILED(active->QueryInterface(IID_IZqVideoMode, reinterpret_cast<void**>(&mode))))
        return;
    VideoModeDescription description;
    if (SUCCEEDED(GetVideoModeDescription(&description, nullptr, VIDEO_MODE_DEFAULT))) {
        description.mask = VMD_WINDOW_RECT | VMD_WINDOW;
        mode->SetDescription(&description);
    }
    mode->Release();
}

HRESULT CRecorderPreviewMonitor::CreateVideoMode(int32_t modeId)
{
    const int32_t state = RecorderState();
    if (!IsOwnPictureState(state))
        return E_FAIL;
    // The recording's file is shown while the capture goes on: the capture's
    // overlay would cover it.
    if (state == VRS_RECORD_TIMESHIFT)
        HideCaptureOverlay();
    if (GetOwnVideoOutput()) {
        MoveModeToWindow();
        // The other owners' pictures around the monitor's are drawn again.
        const auto& owners = VideoModeOwners();
        for (size_t i = 0; i + 1 < owners.size(); ++i)
            if (owners[i] != this)
                owners[i]->Repaint();
        return S_OK;
    }
    return CGraphicsPreviewMonitor::CreateVideoMode(modeId);
}

HRESULT CRecorderPreviewMonitor::GetVideoModeDescription(VideoModeDescription* description, void** graphInfo,
                                                         int32_t modeId)
{
    // A video port's capture keeps the overlay: the recording's file is drawn without it.
    if (RecorderState() == VRS_RECORD_TIMESHIFT && IsCaptureOnVideoPort())
        modeId = VIDEO_MODE_VFW;
    else if (modeId == VIDEO_MODE_DEFAULT)
        modeId = GetDefaultVideoModeId();
    // The mode the recorder makes for the explorer's media plays the files
    // whole; any other shows a television picture.
    const CRecorder* recorder = Recorder();
    const bool television = !recorder || !recorder->IsSwitchingVideoMode();
    const HRESULT hr = DescribeForWindow(description, graphInfo, modeId, GetMainFrameServices().GetCurrentProject(),
                                         television ? VIDEO_USAGE_CAPTURE : VIDEO_USAGE_PLAYBACK);
    if (FAILED(hr))
        return hr;
    if (!television) {
        description->sourceRect = RECT{0, 0, 0, 0};
        return S_OK;
    }
    description->sourceRect = AdjustRectForRecorder(description->frameRect);
    // An overlay's picture is repainted through its first seconds of running.
    if (description->modeId == VIDEO_MODE_OVERLAY)
        description->flags |= VMD_REPAINT_AFTER_RUN;
    return S_OK;
}

bool CRecorderPreviewMonitor::DrawPicture(HDC dc)
{
    // The capture graph's renderer paints its own picture into the window.
    if (GetActiveVideoOutput() && GetActiveVideoOutput() == GetCaptureVideoOutput())
        return true;
    return CGraphicsPreviewMonitor::DrawPicture(dc);
}

LPARAM CRecorderPreviewMonitor::InParentCoordinates(LPARAM lParam) const
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &point, 1);
    return MAKELPARAM(point.x, point.y);
}

void CRecorderPreviewMonitor::StayBehindSiblings()
{
    if (!(GetStyle() & WS_CLIPSIBLINGS))
        ModifyStyle(0, WS_CLIPSIBLINGS);
    ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CRecorderPreviewMonitor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The recorder makes the monitor's mode itself, when its state asks for one.
    if (message == WM_PREVIEW_START_MODE)
        return 1;
    // The picture's menu is the recorder's, and so are the moves of the
    // mouse, which show its pointer and its controls.
    // The capture graph tells the window it draws into of its events; they are the recorder's.
    if (message == WM_CAPTURE_GRAPH_EVENT && GetParent())
        return GetParent()->SendMessage(message, wParam, lParam);
    if (message == WM_RBUTTONDOWN && GetParent()) {
        GetParent()->SendMessage(message, wParam, InParentCoordinates(lParam));
        return 0;
    }
    const LRESULT result = CGraphicsPreviewMonitor::WindowProc(message, wParam, lParam);
    if (message == WM_MOUSEMOVE && GetParent())
        GetParent()->SendMessage(message, wParam, InParentCoordinates(lParam));
    if (message == WM_CREATE && result != -1)
        StayBehindSiblings();
    return result;
}
