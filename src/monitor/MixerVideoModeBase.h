// What the overlay mode (4) and the mixing-renderer mode (3) share: both
// show video through a mixing filter (the overlay mixer in front of the
// renderer, or the mixing renderer itself), fed by the program's video
// source filter for playback or by a capture graph through the connector;
// their answers of GetInfo, taking a new deinterlace mode or format, and
// taking their filters apart differ only in what the derived mode says.
#pragma once

#include "monitor/DShowPlaybackVideoMode.h"

#include <vector>

class CZqDShowMixerVideoModeBase : public CZqDShowPlaybackCaptureVideoModeBase {
public:
    ~CZqDShowMixerVideoModeBase() override;

    HRESULT GetInfo(VideoModeInfo* info) override;
    HRESULT ApplyDescription(const VideoModeDescription* description) override;
    bool IsGraphConnected() override;
    // Disconnects, removes or releases the connector, the source, the mixer and the renderer.
    HRESULT Cleanup(uint32_t flags) override;

    IBaseFilter* Connector() const { return m_secondFilter; }
    IBaseFilter* Source() const { return m_sourceFilter; }

protected:
    virtual uint32_t Capabilities() const = 0;
    virtual std::vector<GUID> Subtypes() = 0;
    virtual std::vector<GUID> DeinterlaceModes() = 0;
    // Whether a new deinterlace mode is taken with these flags (the null
    // mode always is, with the flags of no deinterlacing).
    virtual bool AcceptsDeinterlaceMode(const GUID& mode, int32_t flags) = 0;

    // The program's video source filter, with a listener for its frame requests.
    HRESULT AddPlaybackSource();
    // The description's media type to the source (playback) or the connector
    // (capture; none with VMD_CAPTURE_MARK), and the layout; each traced.
    HRESULT SetMediaTypeOn(IBaseFilter* target, bool capture);
    HRESULT SetLayoutOn(IBaseFilter* target, bool capture);
    // The last connection, into the mixing filter; its failure forgets the
    // stored connection subtype.
    HRESULT ConnectIntoMixer(IBaseFilter* upstream, IBaseFilter* mixer);
    IBaseFilter* Feeding() const;

    // The overlay mixer in front of the renderer; none when the renderer mixes.
    IBaseFilter* m_mixerFilter = nullptr;
};

// The standard text into the buffer, at most size - 1 bytes.
void CopyModeName(const char* text, char* name, uint32_t size);
