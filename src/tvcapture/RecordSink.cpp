/*
 * Takes uncompressed video and PCM audio on two input pins and passes each sample to one shared
 * writer, which can be attached or removed while samples arrive. A pin borrows the writer through
 * TakeWriter for the length of a single write, so the lock is not held during the write itself.
 * Video is numbered by arrival time and audio by counted samples. Attaching a writer restarts both
 * counts and the written total, while detaching leaves the results readable.
 */
#include "tvcapture/RecordSink.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/media/WaveFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// The bitmap header of a video connection, null for another format.
const BITMAPINFOHEADER* BitmapOfConnection(const AM_MEDIA_TYPE& type)
{
    // The block size is tested before the cast, so a format block too short for its declared type
    // gives null and is never read.
    if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    return nullptr;
}

} // namespace

class CDSCaptureFilter::VideoInput final : public CBaseInputPin {
public:
    explicit VideoInput(CDSCaptureFilter& sink) : CBaseInputPin(sink, "Video"), m_sink(sink) {}
    using CBaseInputPin::Receive;

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        if (type.majortype != MEDIATYPE_Video || !BitmapOfConnection(type))
            return VFW_E_TYPE_NOT_ACCEPTED;
        // AddAcceptedSubtype can grow the list, which may move its elements, so the search holds
        // the same lock. RGB24 passes even with an empty list.
        std::lock_guard lock(m_sink.m_lock);
        const bool accepted = type.subtype == MEDIASUBTYPE_RGB24 ||
                              std::find(m_sink.m_subtypes.begin(), m_sink.m_subtypes.end(), type.subtype) !=
                                  m_sink.m_subtypes.end();
        return accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT Receive(const BYTE* data, LONG size) override
    {
        const BITMAPINFOHEADER* format = BitmapOfConnection(ConnectionType());
        // A negative size must stop here, because the casts to size_t below would turn it into a
        // huge length.
        if (!format || size <= 0)
            return E_FAIL;
        // The writers take a packed DIB: the header, then the pixels.
        m_dib.resize(sizeof(BITMAPINFOHEADER) + size_t(size));
        BITMAPINFOHEADER header = *format;
        // Only the plain header is copied, so biSize must not count anything that followed it in
        // the connection's format. biSizeImage takes the real sample length.
        header.biSize = sizeof header;
        header.biSizeImage = DWORD(size);
        std::memcpy(m_dib.data(), &header, sizeof header);
        std::memcpy(m_dib.data() + sizeof header, data, size_t(size));
        // Without a writer the frame is dropped with success and no count moves, so the stream
        // keeps running.
        IZQVideoExport* writer = m_sink.TakeWriter();
        if (!writer)
            return S_OK;
        const int64_t number = NumberOfFrameNow();
        // m_frames is the next number expected. If it is 5 and the clock gives 7, two frames are
        // added to the skipped count and 8 is expected next, even when the write fails.
        m_skipped += number - m_frames;
        uint32_t report = 0;
        const HRESULT hr = writer->WriteVideoFrame(TIME_FORMAT_FRAMES, number,
                                                   reinterpret_cast<const BITMAPINFOHEADER*>(m_dib.data()), &report, 0);
        writer->Release();
        m_frames = number + 1;
        if (SUCCEEDED(hr))
            m_sink.m_written += report;
        return FAILED(hr) ? hr : S_OK;
    }

    void Restart()
    {
        m_frames = m_skipped = 0;
        // A negative value makes the next frame the time origin, so it gets number 0.
        m_first = -1;
    }
    int64_t Skipped() const { return m_skipped; }

private:
    // Frames are numbered by when they come on the graph clock, so a frame
    // the device lost leaves its number out.
    int64_t NumberOfFrameNow()
    {
        const REFERENCE_TIME now = GraphClockTime();
        const AM_MEDIA_TYPE& type = ConnectionType();
        REFERENCE_TIME interval = 0;
        if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
            interval = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->AvgTimePerFrame;
        else if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
            interval = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->AvgTimePerFrame;
        if (m_first < 0)
            m_first = now;
        // Without a frame duration the numbers simply run on and nothing counts as skipped.
        if (interval <= 0)
            return m_frames;
        // Half an interval is added to round to the nearest frame: with an interval of 400000, an
        // elapsed 1190000 gives 3. The maximum keeps numbers rising when two frames arrive within
        // one interval.
        return std::max<int64_t>(m_frames, (now - m_first + interval / 2) / interval);
    }

    CDSCaptureFilter& m_sink;
    std::vector<BYTE> m_dib;
    std::atomic<int64_t> m_frames{0}, m_skipped{0};
    REFERENCE_TIME m_first = -1;
};

class CDSCaptureFilter::AudioInput final : public CBaseInputPin {
public:
    explicit AudioInput(CDSCaptureFilter& sink) : CBaseInputPin(sink, "Audio"), m_sink(sink) {}
    using CBaseInputPin::Receive;

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        // Receive divides by nBlockAlign, so zero is refused here.
        const bool pcm = type.majortype == MEDIATYPE_Audio && type.subtype == MEDIASUBTYPE_PCM &&
                         type.formattype == FORMAT_WaveFormatEx && type.cbFormat >= sizeof(WAVEFORMATEX) &&
                         reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->nBlockAlign > 0;
        return pcm ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT Receive(const BYTE* data, LONG size) override
    {
        const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(ConnectionType().pbFormat);
        // Whole sample frames only: 4096 bytes with a block of 4 give 1024.
        const auto frames = uint32_t(size) / wave->nBlockAlign;
        IZQVideoExport* writer = m_sink.TakeWriter();
        if (!writer || frames == 0) {
            if (writer)
                writer->Release();
            return S_OK;
        }
        uint32_t report = 0;
        const HRESULT hr = writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, m_position, data, frames, &report, 0);
        writer->Release();
        // The position advances by what arrived, even after a failed write, and stands still while
        // no writer is set.
        m_position += frames;
        if (SUCCEEDED(hr))
            m_sink.m_written += report;
        return FAILED(hr) ? hr : S_OK;
    }

    void Restart() { m_position = 0; }

private:
    CDSCaptureFilter& m_sink;
    int64_t m_position = 0;
};

CDSCaptureFilter::CDSCaptureFilter()
    : CBaseFilter("DSCapture", CLSID_DSCapture), m_video(std::make_unique<VideoInput>(*this)),
      m_audio(std::make_unique<AudioInput>(*this))
{
}

// Gives back the reference SetWriter holds.
CDSCaptureFilter::~CDSCaptureFilter() { SetWriter(nullptr); }

HRESULT CDSCaptureFilter::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IDSCaptureControl) {
        *object = static_cast<IDSCaptureControl*>(this);
        AddRef();
        return S_OK;
    }
    if (object && iid == IID_IZQStatus) {
        *object = static_cast<IZQStatus*>(this);
        AddRef();
        return S_OK;
    }
    return CBaseFilter::QueryInterface(iid, object);
}

CBasePin* CDSCaptureFilter::PinAt(int index)
{
    return index == 0 ? static_cast<CBasePin*>(m_video.get()) : index == 1 ? m_audio.get() : nullptr;
}

HRESULT CDSCaptureFilter::SetWriter(IZQVideoExport* writer)
{
    // The new reference is taken before the old one is dropped, so setting the same writer again
    // cannot destroy it.
    if (writer)
        writer->AddRef();
    IZQVideoExport* old = nullptr;
    {
        std::lock_guard lock(m_lock);
        old = m_writer;
        m_writer = writer;
    }
    // Released outside the lock, so a writer's teardown never runs with m_lock held.
    if (old)
        old->Release();
    if (writer) {
        m_video->Restart();
        m_audio->Restart();
        m_written = 0;
    }
    return S_OK;
}

// Returns the writer with an added reference that the caller must release, or null. That reference
// keeps it alive if SetWriter replaces it during a write.
IZQVideoExport* CDSCaptureFilter::TakeWriter()
{
    std::lock_guard lock(m_lock);
    if (m_writer)
        m_writer->AddRef();
    return m_writer;
}

// Sums what the writer reported for successful video and audio writes.
HRESULT CDSCaptureFilter::GetRecordPosition(int64_t* bytes, uint32_t)
{
    if (!bytes)
        return E_POINTER;
    *bytes = int64_t(m_written.load());
    return S_OK;
}

HRESULT CDSCaptureFilter::GetSkippedFrameCount(int64_t* frames)
{
    if (!frames)
        return E_POINTER;
    *frames = m_video->Skipped();
    return S_OK;
}

// Affects later type checks only; an existing connection is not checked again.
HRESULT CDSCaptureFilter::AddAcceptedSubtype(GUID subtype)
{
    std::lock_guard lock(m_lock);
    m_subtypes.push_back(subtype);
    return S_OK;
}

void RegisterRecordSinkModule()
{
    RegisterFilterModule("DSCapture", CLSID_DSCapture);
    CoRegisterInProcessClass(CLSID_DSCapture, [](REFIID iid, void** object) -> HRESULT {
        auto* filter = new CDSCaptureFilter;
        const HRESULT hr = filter->QueryInterface(iid, object);
        // Drops the creation reference, leaving the caller's; if QueryInterface failed, this
        // destroys the filter.
        filter->Release();
        return hr;
    });
}
