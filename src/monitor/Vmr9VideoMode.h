// Mode 3: video through the mixing renderer, which is also the graph's
// renderer: fed by the program's video source filter for playback, by a
// capture graph through the connector for capture preview. It lists the
// renderer's deinterlace modes for the video format, names them, and sets
// the chosen one on the renderer before each connect. The lists and the
// names are the renderer's for the whole run: filled once, under a lock,
// by whichever thread asks first (an empty list is asked for again).
#pragma once

#include "monitor/MixerVideoModeBase.h"
#include "platform/dshow/MixingRenderer9.h"

#include <vector>

// clang-format off
inline constexpr GUID DEINTERLACE_MODE_AUTOMATIC = {0x7249B9CE, 0x2B21, 0x4757, {0xAB, 0xD7, 0x02, 0xF1, 0x94, 0x7C, 0x13, 0xF8}};
// clang-format on

class CZqDShowVMR9VideoMode final : public CZqDShowMixerVideoModeBase {
public:
    CZqDShowVMR9VideoMode() { ResetDescription(); }

    HRESULT GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size) override;
    VideoModeDescription InitDescription() override;
    HRESULT BuildCaptureGraph() override;
    HRESULT BuildPlaybackGraph() override;
    HRESULT ConnectCaptureGraph() override;
    HRESULT ConnectPlaybackGraph() override;
    // The automatic mode and then the renderer's, appended; in a graph
    // built for the question when the mode has none.
    virtual HRESULT CollectVmrDeinterlaceModes(std::vector<GUID>* list);
    virtual bool IsDeinterlaceModeSupported(const GUID& mode);
    // The connector.
    HRESULT GetInputFilter(IUnknown** filter) override;

protected:
    uint32_t Capabilities() const override { return 0x4F; }
    std::vector<GUID> Subtypes() override;
    std::vector<GUID> DeinterlaceModes() override;
    bool AcceptsDeinterlaceMode(const GUID& mode, int32_t flags) override;

private:
    // Builds a graph for a question when the mode has none; true when it did.
    HRESULT BuildTemporaryGraph(bool* built);
    // The renderer's deinterlace control and the query description, in a
    // graph built for the question when the mode has none.
    template <class Ask>
    HRESULT AskRenderer(Ask ask);
    void SelectDeinterlaceMode();
    IVMRDeinterlaceControl9* DeinterlaceControl() const;
};

// The connection subtypes of the mode, probed once for the process.
const std::vector<GUID>& Vmr9Subtypes();
// The process-wide deinterlace list (filled through the mode when empty).
std::vector<GUID> Vmr9DeinterlaceModes(CZqDShowVMR9VideoMode* mode);
// How many names the cache holds (each asked of the renderer once).
size_t Vmr9CachedModeNames();

HRESULT FillVmr9VideoDesc(const VideoModeDescription* description, VMR9VideoDesc* desc);
VMR9_SampleFormat GetVmr9SampleFormat(int32_t deinterlaceFlags);
// The string-table entry of a technology's name; 0 for none.
UINT GetDeinterlaceTechnologyStringId(DWORD technology);
