// What every video mode shares: its description (always complete), its
// stored settings and its lock; and the frame handler of the modes that
// show pushed frames, which checks each frame against the description,
// converts it to the mode's subtype when needed and times the steps.
#pragma once

#include "monitor/VideoModeLock.h"
#include "monitor/VideoModeSettings.h"
#include "pictures/VideoFrameInfo.h"
#include "video/VideoModeInterfaces.h"

#include <cstdint>

class CPerfTimer;
class IZQVideoFrame;

// E_POINTER for null, E_UNEXPECTED unless the size is 144.
HRESULT CheckVideoModeDescription(const VideoModeDescription* description);
// The default description: PAL or NTSC by the user's country, YUY2, 4:3.
VideoModeDescription DefaultVideoModeDescription();

class CZqVideoModeBase : public IZqVideoMode {
public:
    CZqVideoModeBase();
    virtual ~CZqVideoModeBase();
    CZqVideoModeBase(const CZqVideoModeBase&) = delete;
    CZqVideoModeBase& operator=(const CZqVideoModeBase&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock) override;
    HRESULT Destroy(uint32_t flags) override;
    HRESULT Invalidate(uint32_t flags) override;
    HRESULT GetInfo(VideoModeInfo* info) override;
    HRESULT GetDescription(VideoModeDescription* description) override;
    HRESULT SetDescription(const VideoModeDescription* description) override;
    HRESULT GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size) override;

    virtual HRESULT CheckDescription(const VideoModeDescription* description);
    // Every asked field but the pitch (the frame handler sets that).
    virtual HRESULT StoreDescription(const VideoModeDescription* description);
    virtual VideoModeDescription InitDescription();
    // A mode takes the new values here; a failure stores nothing.
    virtual HRESULT ApplyDescription(const VideoModeDescription* description);
    virtual bool IsGraphConnected() = 0;

    const VideoModeDescription& Description() const { return m_description; }
    CZqVideoModeSettings& Settings() { return m_settings; }
    IZqVideoModeLock* ModeLock() const { return m_lock; }

protected:
    // The constructor cannot call the derived InitDescription: derived
    // modes call this from theirs.
    void ResetDescription() { m_description = InitDescription(); }
    VideoModeDescription m_description;

private:
    void FollowDescriptionInSettings();

    volatile LONG m_references = 1;
    CZqVideoModeSettings m_settings;
    IZqVideoModeLock* m_lock = nullptr;
};

class CZqPlaybackVideoModeHandler {
public:
    CZqPlaybackVideoModeHandler();
    virtual ~CZqPlaybackVideoModeHandler() = default;

    virtual HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t flags);
    virtual HRESULT StartSendFrameTimer();
    virtual HRESULT StopSendFrameTimer();
    virtual HRESULT SendFrame(IZQVideoFrame* frame, uint32_t flags);
    virtual HRESULT StartColorConvTimer();
    virtual HRESULT StopColorConvTimer();
    virtual HRESULT ConvertFrame(IZQVideoFrame** out, IZQVideoFrame* frame);
    virtual HRESULT RepaintIfPending(uint32_t flags);
    virtual HRESULT PrepareBitmap(IZQVideoFrame** out, IZQVideoFrame* frame);
    virtual HRESULT CheckFrameSize(const VideoModeDescription* description, const VideoFrameInfo& info);
    // The description re-cut for the frame; 0 (same subtype) or 1 (a
    // conversion is needed), or the subtype test's failure.
    virtual HRESULT FitFrameToMode(const VideoFrameInfo& info, VideoModeDescription* description);
    // 0 same subtype, 1 RGB24 into YUY2 or YV12, else E_FAIL.
    virtual HRESULT CompareSubtypes(const VideoFrameInfo& info, const GUID& subtype);
    virtual HRESULT CheckAspectRatio(const VideoModeDescription* description, double aspect);
    virtual const VideoModeDescription* GetModeDescription() = 0;
    virtual HRESULT SetStopped(BOOL stopped);
    virtual bool IsPlaying();

private:
    bool m_stopped = true;
};

// RGB24 (bottom-up rows of `sourceRowBytes`) into packed YUY2 rows (top
// down), BT.601 studio range.
void ConvertRgb24ToYuy2(BYTE* target, const BYTE* source, int32_t targetRowBytes, int32_t sourceRowBytes, int32_t width,
                        int32_t height);
// RGB24 into the planes of YV12 with a luma line length of `pitch`.
void ConvertRgb24ToYv12(BYTE* y, BYTE* u, BYTE* v, const BYTE* source, int32_t width, int32_t height, int32_t pitch);
