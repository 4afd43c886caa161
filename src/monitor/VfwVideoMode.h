// Mode 0, the compatibility mode: no filter graph. Each output device is a
// child window of its own into which frames are drawn, a frame of the
// window's size with StretchDIBits, any other scaled straight into the
// window's pixels; the window layer composes it and the presenter shows it.
// Every device keeps its last frame, so a repaint needs no new one. The
// owners' fallback chains end here.
#pragma once

#include "monitor/VideoModeBase.h"

#include <atomic>
#include <memory>
#include <vector>

class CZqVfWVideoMode final : public CZqVideoModeBase,
                              public IZqPlaybackVideoMode,
                              public IZqVideoModeOutputDevice,
                              private CZqPlaybackVideoModeHandler {
public:
    // Region actions beyond those of the owners' records.
    static constexpr uint32_t ACTION_ADD = 0, ACTION_SET = 1, ACTION_REMOVE = 2, ACTION_GET = 3, ACTION_ACTIVATE = 4,
                              ACTION_GET_ACTIVE = 5;

    CZqVfWVideoMode();
    ~CZqVfWVideoMode() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CZqVideoModeBase::AddRef(); }
    ULONG Release() override { return CZqVideoModeBase::Release(); }

    HRESULT Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock) override;
    HRESULT Destroy(uint32_t flags) override;
    HRESULT Invalidate(uint32_t flags) override;
    HRESULT GetInfo(VideoModeInfo* info) override;
    VideoModeDescription InitDescription() override;
    HRESULT ApplyDescription(const VideoModeDescription* description) override;
    bool IsGraphConnected() override { return m_created; }

    // IZqPlaybackVideoMode
    HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t flags) override;
    HRESULT GetFrameFormat(VideoFrameInfo* info) override;
    HRESULT SetFrameFormat(const VideoFrameInfo* info, uint32_t flags) override;
    HRESULT SetPlaybackStopped(BOOL stopped) override;

    // IZqVideoModeOutputDevice
    HRESULT DoDeviceAction(DeviceActionRecord* record, uint32_t action) override;
    HRESULT Unused4() override { return E_NOTIMPL; }

    // The window of the active device (null without one).
    HWND ActiveDeviceWindow() const;
    // The frames PaintVideo has drawn into a device window; repaints of the
    // kept frame do not count. Other threads read it while the video
    // thread draws.
    uint64_t PresentedFrames() const { return m_presented.load(); }

private:
    struct Device;

    HRESULT SendFrame(IZQVideoFrame* frame, uint32_t flags) override;
    HRESULT ConvertFrame(IZQVideoFrame** out, IZQVideoFrame* frame) override;
    const VideoModeDescription* GetModeDescription() override { return &m_description; }

    Device* CreateDevice(const DeviceActionRecord& record);
    HRESULT CreateDeviceWindow(Device& device, HWND parent);
    Device* FindDevice(const GUID& id) const;
    Device* GetActiveDevice();
    void ActivateDevice(const GUID& id);
    void MakeOnlyPrimary(const Device& device);
    // The picture's size and aspect from the device's window and record.
    HRESULT ShapePicture(Device& device);
    // Keeps the frame as the device's last one, and as its shown frame when
    // it has the picture's size and is shown whole.
    void TakeFrame(Device& device, IZQVideoFrame* frame);
    // Draws the device's shown frame as it came, any other scaled.
    HRESULT DrawDeviceFrame(Device& device, IZQVideoFrame* frame);
    // Scales the part of the frame shown straight into the window's pixels,
    // with black bars around the picture's place.
    bool DrawScaled(const Device& device, HDC dc, IZQVideoFrame* source) const;
    LRESULT DeviceWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::vector<std::unique_ptr<Device>> m_devices;
    bool m_created = false;
    std::atomic<uint64_t> m_presented{0};
};

// Filling a region record from a description and back: frame rectangle,
// aspect, window rectangle and window (E_INVALIDARG when the description
// means none of them).
HRESULT DeviceActionRecordFromDescription(DeviceActionRecord* record, const VideoModeDescription& description);
void DescriptionFromDeviceActionRecord(VideoModeDescription* description, const DeviceActionRecord& record);
// The aspect of the part of the frame a device shows.
double GetDeviceAspectRatio(const DeviceActionRecord* device, double aspect);
