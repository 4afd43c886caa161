// Mode 4: video through the overlay mixer and the video renderer. For
// playback the program's video source filter feeds the mixer and the
// graph renders the mixer's output; for capture preview a capture graph's
// stream comes in through the connector (or straight into the mixer when
// the connection subtype is the overlay subtype). The one deinterlace
// mode is the standard one.
#pragma once

#include "monitor/MixerVideoModeBase.h"

// clang-format off
inline constexpr GUID DEINTERLACE_MODE_STANDARD = {0x7A68FEBA, 0x91B2, 0x47EA, {0xB3, 0xC2, 0x27, 0x34, 0xF7, 0xEE, 0x27, 0x58}};
// clang-format on
// The string-table text "De-interlacing standard".
constexpr UINT IDS_DEINTERLACE_STANDARD = 4819;

class CZqDShowOverlayVideoMode final : public CZqDShowMixerVideoModeBase {
public:
    CZqDShowOverlayVideoMode() { ResetDescription(); }

    HRESULT GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size) override;
    VideoModeDescription InitDescription() override;
    HRESULT BuildCaptureGraph() override;
    HRESULT BuildPlaybackGraph() override;
    HRESULT ConnectCaptureGraph() override;
    HRESULT ConnectPlaybackGraph() override;
    // The mixer with the overlay subtype, else the connector.
    HRESULT GetInputFilter(IUnknown** filter) override;

    IBaseFilter* OverlayMixer() const { return m_mixerFilter; }

protected:
    uint32_t Capabilities() const override { return 0x6F; }
    std::vector<GUID> Subtypes() override;
    std::vector<GUID> DeinterlaceModes() override { return {DEINTERLACE_MODE_STANDARD}; }
    bool AcceptsDeinterlaceMode(const GUID& mode, int32_t) override { return mode == DEINTERLACE_MODE_STANDARD; }
};

// The connection subtypes of the overlay mode, probed once for the process.
const std::vector<GUID>& OverlaySubtypes();
