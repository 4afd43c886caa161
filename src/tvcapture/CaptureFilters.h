// The program's own filters of the capture graphs: the statistics filter
// (module "jymultee"), which passes every sample on and counts it, and the
// frame grabber (module "FrameGrab"), which passes every sample on and
// hands the next one to whoever asked for it. Both are entered as filter
// modules of the program, so the helpers make them by class id.
#pragma once

#include "import/SubFileWriter.h"
#include "platform/dshow/TransformFilter.h"

#include <atomic>
#include <mutex>

// clang-format off
inline constexpr CLSID CLSID_JYStatisticsFilter = {0xB6E33EB2, 0x8C6D, 0x49E6, {0xBB, 0xA9, 0x9C, 0xF3, 0x37, 0x59, 0xD3, 0x5F}};
inline constexpr IID IID_IJYStatisticsControl = {0x1DF66972, 0xEF6C, 0x42B5, {0xA8, 0xBC, 0x5B, 0x55, 0x8A, 0x10, 0xB5, 0x60}};
inline constexpr CLSID CLSID_JYFrameGrabFilter = {0x8AB3F8C7, 0x4AEB, 0x4F2F, {0x94, 0xE6, 0x10, 0xA9, 0x86, 0xB6, 0xF5, 0x22}};
inline constexpr IID IID_IJYSnapShotGrabber = {0x8AB3F8C8, 0x4AEB, 0x4F2F, {0x94, 0xE6, 0x10, 0xA9, 0x86, 0xB6, 0xF5, 0x22}};
inline constexpr IID IID_IJYRecordStatistics = {0xFAF02BCE, 0x1844, 0x433C, {0x9A, 0x27, 0x12, 0xD7, 0x26, 0x7F, 0xA0, 0x28}};
inline constexpr IID IID_IJYBufferCallback = {0x3E045E00, 0x22BB, 0x11D5, {0xB2, 0xF0, 0x00, 0x48, 0x54, 0x6B, 0xC5, 0x99}};
inline constexpr IID IID_IJYBufferCallbackSink = {0x3E045E01, 0x22BB, 0x11D5, {0xB2, 0xF0, 0x00, 0x48, 0x54, 0x6B, 0xC5, 0x99}};
// clang-format on

// A receiver of samples: the connection's type first, then each sample.
class IJYBufferCallback : public IUnknown {
public:
    virtual HRESULT SampleCallback(IMediaSample* sample) = 0;    // 3
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type) = 0; // 4

protected:
    ~IJYBufferCallback() = default;
};

// Hands the bytes to the receiver as a sample of their own size.
void HandSampleTo(IJYBufferCallback* callback, const BYTE* data, LONG size);

// A filter that hands every sample it passes on to a receiver.
class IJYBufferCallbackSink : public IUnknown {
public:
    virtual HRESULT SetBufferCallback(IJYBufferCallback* callback) = 0; // 3

protected:
    ~IJYBufferCallbackSink() = default;
};

// The captured sound to the sub-file writer: the ".H0" overview and the level reports.
class CSubFileFeed final : public IJYBufferCallback {
public:
    explicit CSubFileFeed(CSubFileWriter& writer) : m_writer(writer) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    // It lives inside its controller.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCallback(IMediaSample* sample) override;
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override { return m_writer.SetMediaType(type); }
    // Takes the type of the filter's input connection and becomes the receiver of its samples.
    bool Attach(IBaseFilter* statistics);

private:
    CSubFileWriter& m_writer;
};

// The 40-byte record the statistics control fills: word 0 the samples
// passed, word 1 the milliseconds over which they passed (graph clock),
// word 5 the time of the first one; the 64-bit stream position at word 2
// is the last sample's start time, the 64-bit byte count at word 6 the
// bytes that passed.
constexpr int STATISTICS_POSITION_WORD = 2, STATISTICS_BYTES_WORD = 6;

class IJYStatisticsControl : public IUnknown {
public:
    virtual HRESULT GetStatistics(uint32_t* record) = 0; // 3

protected:
    ~IJYStatisticsControl() = default;
};

// The 24-byte record of a recording's rates: word 0 the samples (audio
// frames, or video frames) that came after the first buffer, word 1 the
// milliseconds from the first buffer to the last (graph clock), word 2 the
// samples of the first buffer, word 5 the time of the first buffer in ms.
class IJYRecordStatistics : public IUnknown {
public:
    virtual HRESULT GetRecordStatistics(uint32_t* record) = 0; // 3

protected:
    ~IJYRecordStatistics() = default;
};

// The next sample to the callback, once (null cancels).
class IJYSnapShotGrabber : public IUnknown {
public:
    virtual HRESULT GrabNextSample(IJYBufferCallback* callback) = 0; // 3

protected:
    ~IJYSnapShotGrabber() = default;
};

class CJYStatisticsFilter final : public CTransformFilter,
                                  public IJYStatisticsControl,
                                  public IJYRecordStatistics,
                                  public IJYBufferCallbackSink {
public:
    CJYStatisticsFilter() : CTransformFilter("Statistics", CLSID_JYStatisticsFilter) {}
    ~CJYStatisticsFilter() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CTransformFilter::AddRef(); }
    ULONG Release() override { return CTransformFilter::Release(); }
    HRESULT GetStatistics(uint32_t* record) override;
    HRESULT GetRecordStatistics(uint32_t* record) override;
    HRESULT SetBufferCallback(IJYBufferCallback* callback) override;

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE&) override { return S_OK; }
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override;
    HRESULT Transform(const BYTE* data, LONG size) override;

private:
    std::mutex m_lock;
    IJYBufferCallback* m_bufferCallback = nullptr;
    uint32_t m_samples = 0;
    REFERENCE_TIME m_first = 0, m_last = 0;
    // Audio frames or video frames: of the first buffer and of all after it.
    uint32_t m_firstUnits = 0, m_laterUnits = 0;
    uint64_t m_bytes = 0;
};

class CJYFrameGrabFilter final : public CTransformFilter, public IJYSnapShotGrabber {
public:
    CJYFrameGrabFilter() : CTransformFilter("FrameGrab", CLSID_JYFrameGrabFilter) {}
    ~CJYFrameGrabFilter() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CTransformFilter::AddRef(); }
    ULONG Release() override { return CTransformFilter::Release(); }
    HRESULT GrabNextSample(IJYBufferCallback* callback) override;

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override;
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override;
    HRESULT Transform(const BYTE* data, LONG size) override;

private:
    std::mutex m_lock;
    IJYBufferCallback* m_callback = nullptr;
};

// Enters both filters as the program's modules "jymultee" and "FrameGrab".
void RegisterCaptureFilterModules();
