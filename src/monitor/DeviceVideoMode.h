// The output-device mode: one video output for several areas at once (the
// monitor window and a second display area). It draws nothing itself:
// each device has an inner mode, the overlay mode for the primary device
// (only one device may use the overlay mixer) and the mixing-renderer mode
// for every other, and the calls go to the active device's inner mode
// (the capabilities to the primary's). Devices are added, changed,
// removed and activated through DoDeviceAction.
#pragma once

#include "video/VideoModeInterfaces.h"

#include <memory>
#include <vector>

class CZqDShowDeviceVideoMode final : public IZqVideoMode,
                                      public IZqDShowVideoMode,
                                      public IZqPlaybackVideoModeNotify,
                                      public IZqPlaybackVideoMode,
                                      public IZqVideoModeOutputDevice {
public:
    static constexpr uint32_t ACTION_ADD = 0, ACTION_SET = 1, ACTION_REMOVE = 2, ACTION_GET = 3, ACTION_ACTIVATE = 4,
                              ACTION_GET_ACTIVE = 5;
    // Device kinds.
    static constexpr uint32_t DEVICE_OTHER = 0, DEVICE_PRIMARY = 1;
    // FindOrCreateDevice and CreateDeviceMode: the inner mode is built, not created.
    static constexpr uint32_t CONSTRUCT_ONLY = 0x1;

    struct tDShowVMDevice {
        DeviceActionRecord record;
        IZqVideoMode* mode = nullptr;
        bool active = false;

        tDShowVMDevice();
        ~tDShowVMDevice();
        tDShowVMDevice(const tDShowVMDevice&) = delete;
        tDShowVMDevice& operator=(const tDShowVMDevice&) = delete;
    };

    // Mode id 4 (overlay) or 3 (mixing renderer); another id makes no device.
    explicit CZqDShowDeviceVideoMode(int32_t modeId);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IZqVideoMode
    HRESULT Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock) override;
    HRESULT Destroy(uint32_t flags) override;
    HRESULT Invalidate(uint32_t) override { return E_NOTIMPL; }
    HRESULT GetInfo(VideoModeInfo* info) override;
    HRESULT GetDescription(VideoModeDescription* description) override;
    HRESULT SetDescription(const VideoModeDescription* description) override;
    HRESULT GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size) override;

    // IZqDShowVideoMode
    HRESULT GetGraph(void* graphInfo) override;
    HRESULT SetGraph(const void* graphInfo) override;
    HRESULT GetInputFilter(IUnknown** filter) override;
    HRESULT GetRendererFilter(IUnknown** filter) override;
    HRESULT Connect(uint32_t flags) override;
    HRESULT GetMediaType(void* mediaType) override;
    HRESULT Unused9() override;

    // IZqPlaybackVideoModeNotify: to the device of that id, else the active one.
    HRESULT SetCallback(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3,
                        IZqPlaybackVideoModeCallback* callback) override;

    // IZqPlaybackVideoMode
    HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t flags) override;
    HRESULT GetFrameFormat(VideoFrameInfo* info) override;
    HRESULT SetFrameFormat(const VideoFrameInfo* info, uint32_t flags) override;
    HRESULT SetPlaybackStopped(BOOL stopped) override;

    // IZqVideoModeOutputDevice
    HRESULT DoDeviceAction(DeviceActionRecord* record, uint32_t action) override;
    HRESULT Unused4() override { return E_NOTIMPL; }

    tDShowVMDevice* GetPrimaryDevice() const;
    tDShowVMDevice* GetActiveDevice() const;
    tDShowVMDevice* FindDevice(const GUID& id) const;
    size_t DeviceCount() const { return m_devices.size(); }
    HRESULT ActivateDevice(const DeviceActionRecord& record);
    void AdjustDeviceModeId(const tDShowVMDevice& device, VideoModeDescription* description) const;
    HRESULT CreateDeviceMode(IZqVideoMode** mode, const VideoModeDescription* description, uint32_t flags);
    // A device whose id is listed already is answered as it is.
    HRESULT FindOrCreateDevice(const DeviceActionRecord* record, const VideoModeDescription* description,
                               uint32_t flags, bool connect, tDShowVMDevice** device);

private:
    ~CZqDShowDeviceVideoMode();
    // The interface of the active device's inner mode; E_UNEXPECTED without
    // one, E_FAIL when it lacks the interface.
    template <class Interface, class Call>
    HRESULT WithActive(REFIID iid, Call call);
    template <class Call>
    HRESULT WithMode(tDShowVMDevice* device, Call call);
    void MakeOnlyPrimary(const tDShowVMDevice& device);

    // The drawing worker and the interface thread count references at once.
    volatile LONG m_references = 1;
    IZqVideoModeLock* m_lock = nullptr; // stays empty: each inner mode makes its own
    std::vector<std::unique_ptr<tDShowVMDevice>> m_devices;
    int32_t m_modeId;
};
