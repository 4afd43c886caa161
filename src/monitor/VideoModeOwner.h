// Owners of video output: every window that shows video owns (at most) one
// video mode. The owners stand on one program-wide stack whose top gets
// the display; when an owner comes or goes the running mode is handed on
// when it fits, else released and created anew, walking a chain of
// fallback mode ids until one runs. Owners that share one output device
// can share one mode object.
#pragma once

#include "monitor/VideoModeSettings.h"
#include "video/VideoModeInterfaces.h"

#include <cstdint>
#include <vector>

struct ProjektInfo;

// Activate flags: do not adopt the top owner's mode, share, show the picture among the sharers.
constexpr uint32_t OWNER_FORCE = 0x1, OWNER_SHARED = 0x2, OWNER_MASTER = 0x4;

class CZqVideoModeOwner {
public:
    CZqVideoModeOwner() = default;
    virtual ~CZqVideoModeOwner();
    CZqVideoModeOwner(const CZqVideoModeOwner&) = delete;
    CZqVideoModeOwner& operator=(const CZqVideoModeOwner&) = delete;

    // Shows an empty frame through the mode.
    virtual HRESULT Repaint();
    virtual HRESULT RefreshVideoMode();
    virtual HRESULT ActivateDeviceRegion(bool activate);
    virtual HRESULT Activate(uint32_t flags);
    // E_FAIL when not on the stack; S_FALSE when no owner remains.
    virtual HRESULT Deactivate(uint32_t flags);
    virtual HRESULT ConfigureDevice();
    virtual HRESULT UpdateDeviceRegion();
    // Creates the mode, or with one in the slot configures the owner's region.
    virtual HRESULT CreateVideoMode(int32_t modeId);
    virtual HRESULT ReleaseVideoMode();
    virtual HRESULT GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId) = 0;
    // Null while the mode is being released.
    virtual IZqVideoMode** GetVideoModeSlot() = 0;
    virtual int32_t GetUsage() = 0;
    virtual int32_t GetFallbackMode(int32_t modeId);

    // The result of the last creation; *running gets the id that runs (-1: none).
    HRESULT SetVideoModeWithFallback(int32_t modeId, int32_t* running, bool hardwareFirst);

    bool IsShared() const { return m_shared; }
    bool IsMaster() const { return m_master; }
    const GUID& RegionId() const { return m_regionId; }

protected:
    bool IsBusy() const { return m_busy; }
    IZqVideoModeLock* OwnerLock() const { return m_lock; }

private:
    HRESULT CreateAndShareVideoMode(int32_t modeId);
    int32_t GetFirstFallbackMode(int32_t modeId, bool hardwareFirst);
    // The owner's region record filled from its wanted description.
    void FillRegionRecord(DeviceActionRecord* record, const VideoModeDescription& description) const;
    bool IsPrimary() const { return !m_shared || m_master; }
    IZqVideoMode* Mode();
    void TakeMode(CZqVideoModeOwner& from);
    void DropMode();

    IZqVideoModeLock* m_lock = nullptr;
    bool m_busy = false;
    bool m_shared = false;
    bool m_master = false;
    GUID m_regionId{};
};

// The program-wide stack, last entry on top.
const std::vector<CZqVideoModeOwner*>& VideoModeOwners();
CZqVideoModeOwner* GetFocusedVideoModeOwner();
// The owner whose picture the output device shows: the top one, or of
// shared owners the one of the device's active region; null when unknown.
CZqVideoModeOwner* GetOwnerShownOnDevice();

// The top owner's mode with a reference.
HRESULT GetActiveVideoMode(IZqVideoMode** mode);
HRESULT SetActiveVideoMode(int32_t modeId);
HRESULT ReleaseActiveVideoMode();
HRESULT GetActiveVideoModeSettings(CZqVideoModeSettings* settings);
HWND GetActiveVideoModeWindow();
// 4 when there is no active mode or it does not answer.
int32_t GetActiveVideoModeId();
bool HasVideoModeInterface(IUnknown* object);
bool VideoModeSupportsExtInterface();
bool IsVideoModeExtReady();
HRESULT UpdateActiveVideoModeAspect();
HRESULT ApplyOutputFormatToVideoMode(ProjektInfo* project);
// Events 5 (playback starts) and 6 (stops); S_FALSE for any other.
HRESULT NotifyVideoModePlayState(ProjektInfo* project, int32_t event);
// Called when drawing with mode X failed: falls back from it unless another runs.
HRESULT SetVideoOptiModeFallback(int32_t modeId, bool setDefault, const char* file, long line);
HRESULT SetVideoOptiModeFallbackUnlessRecorder(int32_t modeId, bool setDefault, const char* file, long line);

// Fills the monitor services that this subsystem answers.
void InstallVideoModeServices();
// The video modes as the program settings edit and switch them.
void InstallSystemVideoModeServices();
void RemoveSystemVideoModeServices();
