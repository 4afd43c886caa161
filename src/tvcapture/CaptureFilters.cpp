/*
 * Implements two pass-through filters for the capture graphs and the feed that carries captured
 * sound to the sub-file writer. Each Transform first serves its receiver, if one is set, with a
 * private copy of the bytes and then delivers the sample downstream, so a failed copy does not
 * hold up the stream. The statistics filter keeps its receiver until it is replaced, the frame
 * grabber gives it up after one sample. Receivers and counters are shared between the streaming
 * thread and the callers, guarded by each filter's mutex. Registration must come before the
 * filters can be made by class id.
 */
#include "tvcapture/CaptureFilters.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/VideoRenderer.h"
#include "platform/media/WaveFormat.h"

#include <cstring>

namespace {

// The same type as the input's; nothing while the input is free.
HRESULT PassThroughType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output)
{
    if (!input)
        return VFW_E_NOT_CONNECTED;
    return CopyMediaType(output, input);
}

template <class Filter>
void RegisterCaptureFilterClass(const char* module, REFCLSID clsid)
{
    RegisterFilterModule(module, clsid);
    // The filter is born with one reference. QueryInterface adds the caller's, and the Release
    // drops the first one, which also destroys the filter when the interface asked for is unknown.
    CoRegisterInProcessClass(clsid, [](REFIID iid, void** object) -> HRESULT {
        auto* filter = new Filter;
        const HRESULT hr = filter->QueryInterface(iid, object);
        filter->Release();
        return hr;
    });
}

} // namespace

HRESULT CJYStatisticsFilter::QueryInterface(REFIID iid, void** object)
{
    // With several base classes each interface has its own address inside the object, so every
    // answer needs its own cast; a plain this would give the caller the wrong method table.
    if (object && iid == IID_IJYStatisticsControl) {
        *object = static_cast<IJYStatisticsControl*>(this);
        AddRef();
        return S_OK;
    }
    if (object && iid == IID_IJYRecordStatistics) {
        *object = static_cast<IJYRecordStatistics*>(this);
        AddRef();
        return S_OK;
    }
    if (object && iid == IID_IJYBufferCallbackSink) {
        *object = static_cast<IJYBufferCallbackSink*>(this);
        AddRef();
        return S_OK;
    }
    return CTransformFilter::QueryInterface(iid, object);
}

CJYStatisticsFilter::~CJYStatisticsFilter() { SafeRelease(m_bufferCallback); }

HRESULT CJYStatisticsFilter::SetBufferCallback(IJYBufferCallback* callback)
{
    std::lock_guard lock(m_lock);
    // The new receiver is counted before the old one is released, so setting the same receiver
    // again can't destroy it in between.
    if (callback)
        callback->AddRef();
    SafeRelease(m_bufferCallback);
    m_bufferCallback = callback;
    return S_OK;
}

HRESULT CJYStatisticsFilter::GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output)
{
    return PassThroughType(input, output);
}

HRESULT CJYStatisticsFilter::Transform(const BYTE* data, LONG size)
{
    IJYBufferCallback* callback = nullptr;
    {
        std::lock_guard lock(m_lock);
        // The extra reference keeps the receiver alive if SetBufferCallback replaces it during the
        // call. The call itself happens after the lock is gone, because the mutex is not recursive
        // and a receiver may call back into this filter.
        if ((callback = m_bufferCallback))
            callback->AddRef();
        const REFERENCE_TIME now = GraphClockTime();
        const AM_MEDIA_TYPE& type = InputPin().ConnectionType();
        uint32_t units = 1;
        if (type.majortype == MEDIATYPE_Audio && type.formattype == FORMAT_WaveFormatEx &&
            type.cbFormat >= sizeof(WAVEFORMATEX)) {
            const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
            // A buffer of 17640 bytes of 16-bit stereo, block size 4, counts as 4410 frames. A
            // block size of 0 counts as none and avoids the division.
            units = wave->nBlockAlign ? uint32_t(size) / wave->nBlockAlign : 0;
        }
        // The first buffer only starts the clock, so its units are kept apart. Three buffers of
        // 4410 frames at 0, 100 and 200 ms give 8820 later frames over 200 ms, which is 44100 a
        // second; with the first one included it would come out as 66150.
        if (m_samples++ == 0) {
            m_first = now;
            m_firstUnits = units;
        } else {
            m_laterUnits += units;
        }
        m_last = now;
        m_bytes += uint64_t(size);
    }
    if (callback) {
        HandSampleTo(callback, data, size);
        callback->Release();
    }
    return DeliverSample(data, size);
}

HRESULT CJYStatisticsFilter::GetStatistics(uint32_t* record)
{
    if (!record)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    std::memset(record, 0, 40);
    record[0] = m_samples;
    record[1] = uint32_t((m_last - m_first) / 10'000);
    // This is the same span as word 1, but in the full 100 ns units.
    const int64_t position = m_last - m_first;
    std::memcpy(record + STATISTICS_POSITION_WORD, &position, sizeof position);
    record[5] = uint32_t(m_first / 10'000);
    std::memcpy(record + STATISTICS_BYTES_WORD, &m_bytes, sizeof m_bytes);
    return S_OK;
}

HRESULT CJYStatisticsFilter::GetRecordStatistics(uint32_t* record)
{
    if (!record)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    std::memset(record, 0, 24);
    record[0] = m_laterUnits;
    record[1] = uint32_t((m_last - m_first) / 10'000);
    record[2] = m_firstUnits;
    record[5] = uint32_t(m_first / 10'000);
    return S_OK;
}

// A request still waiting holds a reference, and cancelling it gives that back.
CJYFrameGrabFilter::~CJYFrameGrabFilter() { GrabNextSample(nullptr); }

HRESULT CJYFrameGrabFilter::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IJYSnapShotGrabber) {
        *object = static_cast<IJYSnapShotGrabber*>(this);
        AddRef();
        return S_OK;
    }
    return CTransformFilter::QueryInterface(iid, object);
}

HRESULT CJYFrameGrabFilter::CheckInputType(const AM_MEDIA_TYPE& type)
{
    return type.majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CJYFrameGrabFilter::GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output)
{
    return PassThroughType(input, output);
}

HRESULT CJYFrameGrabFilter::GrabNextSample(IJYBufferCallback* callback)
{
    if (callback)
        callback->AddRef();
    IJYBufferCallback* old = nullptr;
    {
        std::lock_guard lock(m_lock);
        // A waiting request that gets replaced is dropped without a sample. Its release happens
        // outside the lock, since it may run the receiver's destructor.
        old = m_callback;
        m_callback = callback;
    }
    SafeRelease(old);
    if (callback)
        callback->SetMediaType(&InputPin().ConnectionType());
    return S_OK;
}

HRESULT CJYFrameGrabFilter::Transform(const BYTE* data, LONG size)
{
    IJYBufferCallback* callback = nullptr;
    {
        std::lock_guard lock(m_lock);
        // The swap takes the request out under the lock, so a single sample serves it. The
        // reference moves along to the local pointer, hence the Release below without an AddRef
        // here.
        std::swap(callback, m_callback);
    }
    if (callback) {
        HandSampleTo(callback, data, size);
        callback->Release();
    }
    return DeliverSample(data, size);
}

HRESULT CSubFileFeed::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IJYBufferCallback ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
}

HRESULT CSubFileFeed::SampleCallback(IMediaSample* sample)
{
    BYTE* data = nullptr;
    if (!sample || FAILED(sample->GetPointer(&data)))
        return E_POINTER;
    return m_writer.ProcessSamples(reinterpret_cast<int16_t*>(data), sample->GetActualDataLength());
}

bool CSubFileFeed::Attach(IBaseFilter* statistics)
{
    IPin* input = nullptr;
    if (!statistics || FAILED(GetFilterPin(statistics, PINDIR_INPUT, false, &input)) || !input)
        return false;
    AM_MEDIA_TYPE type{};
    IJYBufferCallbackSink* sink = nullptr;
    // The writer has to know the sound's type before samples arrive, so the type is set first and
    // the feed becomes the receiver last. If the pin has no connection or the writer refuses the
    // type, the sink is not even asked for.
    const bool attached = SUCCEEDED(input->ConnectionMediaType(&type)) && SUCCEEDED(SetMediaType(&type)) &&
                          SUCCEEDED(
                              statistics->QueryInterface(IID_IJYBufferCallbackSink, reinterpret_cast<void**>(&sink)));
    if (attached) {
        sink->SetBufferCallback(this);
        sink->Release();
    }
    FreeMediaType(type);
    input->Release();
    return attached;
}

void HandSampleTo(IJYBufferCallback* callback, const BYTE* data, LONG size)
{
    // The receiver gets the bytes as a sample of their own size.
    CMemAllocator* allocator = new CMemAllocator;
    // An empty sample still asks for one byte, as an allocator needs a buffer size above zero.
    ALLOCATOR_PROPERTIES wanted{1, size > 0 ? size : 1, 1, 0}, actual{};
    IMediaSample* sample = nullptr;
    BYTE* target = nullptr;
    if (SUCCEEDED(allocator->SetProperties(&wanted, &actual)) && SUCCEEDED(allocator->Commit()) &&
        SUCCEEDED(allocator->GetBuffer(&sample, nullptr, nullptr, 0)) && SUCCEEDED(sample->GetPointer(&target))) {
        std::memcpy(target, data, size_t(std::max<LONG>(size, 0)));
        sample->SetActualDataLength(size);
        callback->SampleCallback(sample);
    }
    SafeRelease(sample);
    allocator->Decommit();
    allocator->Release();
}

void RegisterCaptureFilterModules()
{
    RegisterCaptureFilterClass<CJYStatisticsFilter>("jymultee", CLSID_JYStatisticsFilter);
    RegisterCaptureFilterClass<CJYFrameGrabFilter>("FrameGrab", CLSID_JYFrameGrabFilter);
}
