// The base of the filter-graph modes that serve capture preview and
// playback: in a capture graph (kind 1) the derived mode renders a device's
// preview stream; in a playback graph (kind 2) it builds a graph in which
// the program's video source filter feeds the renderer, and each frame the
// program paints is pushed into that source. The base holds the frame path,
// the playback callback, the adaptation to a changed frame format (a
// failed send arms a reconnect), connecting and running the graph,
// draining graph events and probing which connection subtypes work.
#pragma once

#include "monitor/DShowVideoMode.h"

#include <vector>

class CZqDShowPlaybackCaptureVideoModeBase : public CZqDShowVideoModeBase,
                                             public IZqPlaybackVideoMode,
                                             public IZqPlaybackVideoModeNotify,
                                             protected CZqPlaybackVideoModeHandler {
public:
    CZqDShowPlaybackCaptureVideoModeBase() = default;
    ~CZqDShowPlaybackCaptureVideoModeBase() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CZqDShowVideoModeBase::AddRef(); }
    ULONG Release() override { return CZqDShowVideoModeBase::Release(); }

    HRESULT Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock) override;
    // flags 1 with playback stopped: 0x20 asks for a pending repaint, 0x8000 always.
    HRESULT Invalidate(uint32_t flags) override;
    HRESULT Connect(uint32_t flags) override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The second filter, the source and the renderer, under the mode lock.
    HRESULT Cleanup(uint32_t flags) override;

    // The graph parts of the derived modes.
    virtual HRESULT BuildCaptureGraph() = 0;
    virtual HRESULT BuildPlaybackGraph() = 0;
    virtual HRESULT ConnectCaptureGraph() = 0;
    virtual HRESULT ConnectPlaybackGraph() = 0;
    // E_FAIL on a mode that has a graph already; appends the subtypes that connect.
    virtual HRESULT ProbeSubtypes(const GUID* candidates, size_t count, std::vector<GUID>* working);

    // IZqPlaybackVideoMode
    HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t flags) override;
    HRESULT GetFrameFormat(VideoFrameInfo* info) override;
    // flags 1: re-cut the mode for the frame and reconnect (S_FALSE).
    HRESULT SetFrameFormat(const VideoFrameInfo* info, uint32_t flags) override;
    HRESULT SetPlaybackStopped(BOOL stopped) override { return SetStopped(stopped); }

    // IZqPlaybackVideoModeNotify
    HRESULT SetCallback(uint32_t id0, uint32_t id1, uint32_t id2, uint32_t id3,
                        IZqPlaybackVideoModeCallback* callback) override;

    IZqPlaybackVideoModeCallback* Callback() const { return m_callback; }
    bool IsReconnectRequested() const { return m_reconnectRequested; }

protected:
    // Sends the prepared frame through the source filter.
    HRESULT SendFrame(IZQVideoFrame* frame, uint32_t flags) override;
    HRESULT RepaintIfPending(uint32_t flags) override;
    const VideoModeDescription* GetModeDescription() override { return &m_description; }

    IBaseFilter* m_sourceFilter = nullptr;
    IBaseFilter* m_secondFilter = nullptr;
    bool m_repaintPending = true;

private:
    IZqPlaybackVideoModeCallback* m_callback = nullptr;
    bool m_reconnectRequested = false;
};

// The listener the derived modes give their playback source: a request
// (code 0) for the next frame asks the mode's callback for a repaint.
class CZqDShowPlaybackCaptureVideoModeListener;
IUnknown* CreatePlaybackModeListener(CZqDShowPlaybackCaptureVideoModeBase* mode);

// The success or failure line of one graph step, on the channel "ZqVideoMode".
void LogVideoModeStep(HRESULT hr, const char* file, long line);
#define ZQ_VIDEO_MODE_STEP(hr) LogVideoModeStep((hr), __FILE__, long(__LINE__))
