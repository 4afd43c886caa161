// Mode 4: video through the overlay mixer and the video renderer. For
// playback the program's video source filter feeds the mixer and the
// graph renders the mixer's output; for capture preview a capture graph's
// stream comes in through the connector (or straight into the mixer when
// the connection subtype is the overlay subtype). The one deinterlace
// mode is the standard one. The pieces the mixing-renderer mode shares
// with it (the source filter and its listener, the answers of GetInfo,
// reconnecting after a format change) are here too.
#pragma once

#include "monitor/DShowPlaybackVideoMode.h"

#include <vector>

// clang-format off
inline constexpr GUID DEINTERLACE_MODE_STANDARD = {0x7A68FEBA, 0x91B2, 0x47EA, {0xB3, 0xC2, 0x27, 0x34, 0xF7, 0xEE, 0x27, 0x58}};
// clang-format on
// The string-table text "De-interlacing standard".
constexpr UINT IDS_DEINTERLACE_STANDARD = 4819;

class CZqDShowOverlayVideoMode final : public CZqDShowPlaybackCaptureVideoModeBase {
public:
    CZqDShowOverlayVideoMode() { ResetDescription(); }
    ~CZqDShowOverlayVideoMode() override;

    HRESULT GetInfo(VideoModeInfo* info) override;
    HRESULT GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size) override;
    VideoModeDescription InitDescription() override;
    HRESULT ApplyDescription(const VideoModeDescription* description) override;
    bool IsGraphConnected() override;
    HRESULT Cleanup(uint32_t flags) override;
    HRESULT BuildCaptureGraph() override;
    HRESULT BuildPlaybackGraph() override;
    HRESULT ConnectCaptureGraph() override;
    HRESULT ConnectPlaybackGraph() override;
    // The mixer with the overlay subtype, else the connector.
    HRESULT GetInputFilter(IUnknown** filter) override;

    IBaseFilter* OverlayMixer() const { return m_overlayMixer; }
    IBaseFilter* Connector() const { return m_secondFilter; }
    IBaseFilter* Source() const { return m_sourceFilter; }

private:
    IBaseFilter* m_overlayMixer = nullptr;
};

// The connection subtypes of the overlay mode, probed once for the process.
const std::vector<GUID>& OverlaySubtypes();

// ---- shared with the mixing-renderer mode ----

// The program's video source filter into the graph, with a listener bound
// to the mode for its frame requests. Its failure is that of the adding.
HRESULT AddPlaybackSourceFilter(CZqDShowPlaybackCaptureVideoModeBase* mode, IGraphBuilder* graph,
                                IBaseFilter** source);
// GetInfo's answer for a list: its count without buffer, a copy into a
// buffer of the same count; S_OK then, else `result` unchanged.
HRESULT AnswerModeList(VideoModeInfo* info, const GUID* list, uint32_t count, HRESULT result);
// The standard text into the buffer, at most size - 1 bytes.
void CopyModeName(const char* text, char* name, uint32_t size);
// The media type of the description to the source filter (playback) or the
// connector (capture, null with VMD_CAPTURE_MARK); each step traced.
HRESULT SetModeMediaType(CZqDShowVideoModeBase* mode, IBaseFilter* target, bool capture);
// After a change of format: a capture mode connects the filter that feeds
// its input filter again, a playback mode connects its own graph again.
HRESULT ReconnectForNewFormat(CZqDShowVideoModeBase* mode, IBaseFilter* input, bool capture);
// The deinterlace-independent part of ApplyDescription: aspect, flags and
// frame rectangle; true when a reconnect is due.
bool ApplyFormatChanges(VideoModeDescription& current, const VideoModeDescription& requested, HRESULT* result);
