// The video modes that show video through a filter graph: the base owns (or
// borrows) the graph, keeps the renderer, puts the renderer's video window
// into the output window with the right aspect, builds the media type the
// program's frames are offered in, runs and stops the graph, and tears it
// down by flags on the thread that made it, through a small message
// window. The renderer mode (id 5) adds the standard video renderer to a
// capture graph, for capture preview only.
#pragma once

#include "monitor/VideoModeBase.h"
#include "platform/dshow/DShow.h"

#include <memory>

// What SetGraph and GetGraph carry; mask VMG_GRAPH means the graph.
struct VideoModeGraphInfo {
    uint32_t reserved = 0;
    uint32_t mask = 0;
    IGraphBuilder* graph = nullptr;
};
constexpr uint32_t VMG_GRAPH = 0x1;

// Cleanup flags: remove the mode's filters from the graph, disconnect
// them, release filters and graph, destroy the message window, detach the
// video window.
constexpr uint32_t DSHOW_REMOVE_FILTERS = 0x1, DSHOW_DISCONNECT = 0x2, DSHOW_RELEASE = 0x4,
                   DSHOW_DESTROY_MESSAGE_WINDOW = 0x8, DSHOW_DETACH_WINDOW = 0x10, DSHOW_CLEANUP_ALL = 0x1F;
// Messages of the message window: run the cleanup (lParam: flags), a graph
// event, the 100 ms refresh timer on (wParam non-zero) or off.
constexpr UINT WM_VIDEO_MODE_CLEANUP = 1025, WM_VIDEO_MODE_GRAPH_EVENT = 1026, WM_VIDEO_MODE_REFRESH = 1027;
// Timers of the message window: the refresh, the repaints of the first five
// seconds, and their end.
constexpr UINT_PTR kRefreshTimer = 1, kRepaintTimer = 2, kRepaintEndTimer = 3;
// Description flags: hide the video window, hide its cursor, show the cursor;
// repaint the output for five seconds after a run.
constexpr uint32_t VMD_HIDE_VIDEO = 0x200000, VMD_HIDE_CURSOR = 0x400000, VMD_SHOW_CURSOR = 0x800000,
                   VMD_REPAINT_AFTER_RUN = 0x1000000;

class CZqDShowVideoModeBase;

// A message-only window whose messages the mode handles on the thread that made it.
class CZqVideoModeMessageWindow {
public:
    explicit CZqVideoModeMessageWindow(CZqDShowVideoModeBase& mode);
    ~CZqVideoModeMessageWindow();
    CZqVideoModeMessageWindow(const CZqVideoModeMessageWindow&) = delete;
    CZqVideoModeMessageWindow& operator=(const CZqVideoModeMessageWindow&) = delete;
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    CZqDShowVideoModeBase& m_mode;
    HWND m_window = nullptr;
};

class CZqDShowVideoModeBase : public CZqVideoModeBase, public IZqDShowVideoMode {
public:
    CZqDShowVideoModeBase() = default;
    ~CZqDShowVideoModeBase() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CZqVideoModeBase::AddRef(); }
    ULONG Release() override { return CZqVideoModeBase::Release(); }

    HRESULT Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock) override;
    HRESULT Destroy(uint32_t flags) override;
    HRESULT Invalidate(uint32_t) override { return S_OK; }
    HRESULT GetInfo(VideoModeInfo*) override { return E_NOTIMPL; }
    HRESULT ApplyDescription(const VideoModeDescription* description) override;

    virtual HRESULT AttachVideoWindow(const RECT* rect, HWND window);
    virtual HRESULT DetachVideoWindow();
    virtual HRESULT BuildMediaType(AM_MEDIA_TYPE* type);
    // flags 1: run. S_OK once the graph reports that it runs.
    virtual HRESULT Run(uint32_t flags);
    virtual HRESULT Stop();
    // Whether the graph runs or is paused: only then has a filter a stream
    // to let go of before it is disconnected.
    bool IsStreaming();
    virtual HRESULT GetUpstreamFilter(IBaseFilter** filter);
    virtual HRESULT ConnectSource(IBaseFilter* source, uint32_t flags);
    // A place without size outside every display.
    virtual void GetParkingPosition(RECT* rect);
    // 1 when handled.
    virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual HRESULT Cleanup(uint32_t flags);
    virtual HRESULT Reconnect(IBaseFilter* source);
    HRESULT UpdateVideoPositions(const RECT* frame, const RECT* source);

    // IZqDShowVideoMode
    HRESULT GetGraph(void* graphInfo) override;
    HRESULT SetGraph(const void* graphInfo) override;
    HRESULT GetInputFilter(IUnknown** filter) override { return GetRendererFilter(filter); }
    HRESULT GetRendererFilter(IUnknown** filter) override;
    HRESULT Connect(uint32_t) override { return S_OK; }
    HRESULT GetMediaType(void* mediaType) override;
    HRESULT Unused9() override { return E_NOTIMPL; }

    IGraphBuilder* Graph() const { return m_graph; }
    IBaseFilter* Renderer() const { return m_renderer; }
    HWND MessageWindow() const { return m_messageWindow ? m_messageWindow->Window() : nullptr; }

protected:
    IBaseFilter* m_renderer = nullptr;
    IGraphBuilder* m_graph = nullptr;
    VideoModeGraphInfo m_graphInfo;

private:
    std::unique_ptr<CZqVideoModeMessageWindow> m_messageWindow;
};

class CZqDShowRendererVideoMode final : public CZqDShowVideoModeBase {
public:
    CZqDShowRendererVideoMode() { ResetDescription(); }

    // Only into a capture graph (graph kind 1).
    HRESULT Create(const VideoModeDescription* description, void* graphInfo, IUnknown* lock) override;
    HRESULT GetInfo(VideoModeInfo* info) override;
    VideoModeDescription InitDescription() override;
    bool IsGraphConnected() override { return m_graph && m_renderer; }
    HRESULT Cleanup(uint32_t flags) override;
};

// The renderer mode for a capture graph: mode 5, graph kind 1, usage 1.
HRESULT CreateRendererVideoModeForGraph(IGraphBuilder* graph, IZqVideoMode** holder);
// The program-wide window on which video windows wait while not shown.
class CZqVideoModeHelperWindow;
CZqVideoModeHelperWindow& GetVideoModeHelperWindow();
