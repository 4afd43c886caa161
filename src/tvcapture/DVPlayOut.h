// The DV playout controller: a DV controller whose device graph sends to
// the camcorder instead of reading from it. Video samples and sound
// blocks handed to it go through the two push sources into the DV
// multiplexer, whose interleaved frames go straight to the device's
// input pin; the graph runs on the device's clock. The live player feeds
// it; the transport, the time code and the device list are those of the
// DV controller.
#pragma once

#include "platform/dshow/PlayoutSources.h"
#include "tvcapture/DVController.h"

// Where the graph's set-up reports its steps.
class IDvPlayoutProgress {
public:
    virtual void ShowText(const char* text) = 0; // 0

protected:
    ~IDvPlayoutProgress() = default;
};

class CDVPlayOut final : public CDVController {
public:
    CDVPlayOut(const char* debugName, IUnknown* outer, HRESULT* result);
    ~CDVPlayOut() override;

    // The device, with the playout filters in its graph (E_FAIL when one cannot be made).
    HRESULT OpenDevice(const CaptureDeviceOpenInfo* info) override;
    // Lets go of the graph and the device; the tape goes on as it was.
    HRESULT CloseDevice() override;

    // Video from the multi source, sound (when both audio arguments are
    // given) from the wave source, into the multiplexer and on to the device.
    HRESULT BuildPlayoutGraph(IDvPlayoutProgress* progress, const ALLOCATOR_PROPERTIES* videoProperties,
                              const AM_MEDIA_TYPE* videoType, const ALLOCATOR_PROPERTIES* audioProperties,
                              const AM_MEDIA_TYPE* audioType);
    // flag: 0 for the video stream; other streams have no source.
    HRESULT SendVideoSample(int flag, IMediaSample* sample);
    HRESULT SendAudioBlock(const BYTE* data, long sampleFrames);
    // Takes the graph apart down to the device filter.
    HRESULT ReleasePlayoutGraph();
    // The graph pauses while the tape goes into record and the deck gets up to speed.
    HRESULT StartTapeRecording(DWORD milliseconds);

private:
    HRESULT CreatePlayoutFilters();
    void ReleasePlayoutFilters();

    IBaseFilter* m_multiSource = nullptr;
    IBaseFilter* m_wavSource = nullptr;
    IJYMultiSource* m_multiSourceControl = nullptr;
    IJYWavSource* m_wavSourceControl = nullptr;
    IBaseFilter* m_dvMux = nullptr;
};
