// The capture controller of cards whose capture filter delivers an MPEG-2
// program stream from an encoder of their own. The preview runs the stream
// through the demultiplexer ("Demux") into the video and audio decoders
// ("MC Video", "MC Audio") and the renderers; a recording puts an infinite
// tee before the demultiplexer whose second branch hands the unchanged
// stream through the stream writer to the capture-to-exporter proxy. The
// encoder's size, bit rate and sample rate are set through the capture
// filter's encoder property set from the current preset.
#pragma once

#include "tvcapture/DirectShowController.h"

// The encoder's settings for a frame width: bit-rate code, resolution code, bits per second.
struct EncoderFormatCodes {
    int32_t bitRateCode;
    int32_t resolutionCode;
    int32_t bitRate;
};
EncoderFormatCodes EncoderCodesForWidth(int32_t width);
// The sample-rate code of a rate: 32,000 gives 2, 44,100 gives 0, any other 1.
int32_t EncoderSampleRateCode(int32_t rate);
// The frame duration (100 ns) of a standard: only AnalogVideo_PAL_B counts as PAL.
int64_t EncoderFrameDuration(uint32_t standard);
// The samples per second of a sound connection: a wave format block over 17
// bytes; 0 for any other.
uint32_t WaveFormatSampleRate(const AM_MEDIA_TYPE& type);

// The 52-byte status record of the writer (type 0).
struct EncoderWriterStatus {
    uint32_t size = 52;
    uint32_t reserved[2] = {};
    int32_t width = 320, height = 240;
    double frameRate = 25.0;
    double aspect = 4.0 / 3.0;
    uint32_t reserved2 = 0;
    int32_t sampleRate = 48000, channels = 2;
};

// Flags of GetEncoderFormat: the size, the audio sample rate, the bit rate.
constexpr uint32_t ENCODER_FORMAT_SIZE = 1, ENCODER_FORMAT_SAMPLE_RATE = 4, ENCODER_FORMAT_BITRATE = 8;
// Page sets of ShowEncoderPropertyPage.
constexpr uint32_t ENCODER_PAGES_FORMAT = 0, ENCODER_PAGES_ENCODER = 64;

class CMPEG2HWEncoderController : public CDirectShowController {
public:
    CMPEG2HWEncoderController(const char* name, IUnknown* outer, HRESULT* result);
    ~CMPEG2HWEncoderController() override;

    HRESULT SetVideoDevice(const ZQVideoDevice* device) override;
    // The sound is always the card's own stream, whatever device is asked for.
    HRESULT SetAudioDevice(const ZQVideoDevice* device) override;
    HRESULT ShowDeviceDialog(HWND parent, uint32_t flags) override;
    // The device's own dialog is the encoder's format pages.
    HRESULT ShowDeviceProperties(HWND parent) override { return ShowEncoderPropertyPage(parent, ENCODER_PAGES_FORMAT); }
    HRESULT SetupPreview(uint32_t flags, uint32_t reserved) override;
    HRESULT StopPreview() override;
    HRESULT SetupRecord(IZQRecordItem* item, uint32_t reserved1, uint32_t reserved2) override;
    HRESULT StopRecord() override;
    HRESULT GetVideoStatistics(CaptureStatistics* statistics) override;
    HRESULT GetAudioStatistics(CaptureStatistics*) override { return S_OK; }
    int IsHardwareEncoder() override { return 1; }
    HRESULT RebuildPresetList(int32_t withMpegPresets) override;
    HRESULT UpdateWriterBitrateInfo() override;
    HRESULT SelectPreset(int32_t index) override;
    VideoFormatRecord* GetVideoFormat(VideoFormatRecord* format, int32_t kind) override;
    int CheckWriterSettings(HWND) override { return 1; }
    HRESULT SetVideoFormat(REFGUID subtype, int32_t kind, int32_t flag, VideoFormatRecord format) override;
    int FindMatchingFormat(FormatRequest) override { return 1; }
    // The decoder's pictures are YUY2: the one colour, while a writer exists.
    int GetWriterColorFormats(std::vector<GUID>* colours, uint32_t) override;
    HRESULT SetupAudioPreview() override;
    HRESULT SetWriterFormat(const void* preset) override;
    // For the known encoder device only: the pictures the recording's start
    // lacks against its sound; the offset reaches the renderer once a second
    // of the recording has passed.
    HRESULT AdjustVideoStart() override;
    HRESULT ApplyRendererFrameOffset() override;
    HRESULT ConnectVideoRenderer(IUnknown** videoMode, int32_t modeId, IGraphBuilder* graph, IPin* pin,
                                 const GUID* subtype, const RECT* frame, double aspect, int matchType) override;

    // Reads the encoder's state into the format record and, with a preset, into it.
    HRESULT GetEncoderFormat(VideoFormatRecord* format, uint32_t flags, CCapturePresetData* preset);
    // The encoder's pages of a set in a property frame, for the known encoder device only.
    HRESULT ShowEncoderPropertyPage(HWND parent, uint32_t pageSet);
    // The pages of a set picked from the filter's list, in the order they are shown.
    static std::vector<GUID> PickEncoderPages(const GUID* pages, size_t count, uint32_t pageSet);

    IBaseFilter* Demultiplexer() const { return m_demux; }
    IBaseFilter* VideoDecoder() const { return m_videoDecoder; }
    IBaseFilter* AudioDecoder() const { return m_audioDecoder; }
    IBaseFilter* StreamWriterFilter() const { return m_dsCapture; }
    IPin* AudioPreviewPin() const { return m_audioPreviewPin; }
    bool RendererStatusSet() const { return m_rendererStatusSet; }

private:
    HRESULT BuildEncoderBranch(bool insertTee);
    HRESULT AddDecoders();
    void ReleaseDecoders();
    // Lets any other sound device go: the card's own stream is the sound.
    void UseCardSound();
    // Step 4 of the preset rebuild: the encoder's format for preset 49, handed to the writer.
    void PassEncoderFormatToWriter();

    IBaseFilter* m_demux = nullptr;
    IBaseFilter* m_videoDecoder = nullptr;
    IBaseFilter* m_audioDecoder = nullptr;
    IPin* m_audioPreviewPin = nullptr;
    uint32_t m_reservedWord = 0;
    bool m_rendererStatusSet = false;
};
