// The controller of PVR cards: the card's capture pin (its preview pin when
// it has one) feeds a colour converter, whose output the preview and the
// recording take, so both see uncompressed video.
#pragma once

#include "tvcapture/DirectShowController.h"

class CHauppaugeWinPVR : public CDirectShowController {
public:
    using CDirectShowController::CDirectShowController;
    ~CHauppaugeWinPVR() override { SafeRelease(m_colorConverter); }

    HRESULT SetVideoDevice(const ZQVideoDevice* device) override;
    // The base recording, made from the converter's output.
    HRESULT SetupRecord(IZQRecordItem* item, uint32_t reserved1, uint32_t reserved2) override;
    int HasOwnAudioPin() override { return 1; }
    int ApplyFormatRequest(GUID) override { return 1; }

    IBaseFilter* ColorConverter() const { return m_colorConverter; }

private:
    IBaseFilter* m_colorConverter = nullptr;
};
