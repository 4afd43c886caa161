/*
 * Runs a DirectShow graph that decodes the sound of a media file into a WAV file, while a filter
 * placed before the WAV stage passes the PCM buffers to the overview writer.
 * ExtractAudioThroughGraph adds and connects the filters, estimates the size, hooks in the counter
 * and waits in RunToCompletion. Buffers arrive by callback while the calling thread polls for
 * events, so the totals and the stop flag they share are atomic. One HRESULT runs through all the
 * steps: a failure skips the later ones, and the clean-up at the end still takes place.
 */
#include "tvcapture/AudioExtractionGraph.h"

#include "core/Logger.h"
#include "import/ReaderFrameBuffer.h"
#include "import/SubFileWriter.h"
#include "platform/com/Variant.h"
#include "platform/dshow/MediaSample.h"
#include "platform/media/WaveFormat.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DvFilters.h"
#include "tvcapture/MediaFileSource.h"

#include <atomic>
#include <cstdio>

namespace {

// This is the longest gap between two progress reports while no buffers and no events arrive.
constexpr LONG kEventWaitMs = 500;
// The graph's event of a run its user ended.
constexpr LONG EC_USERABORT = 0x02;

// Counts what passes the statistics filter, reports the progress and hands
// each buffer on to the overview writer.
class CExtractionProgress final : public IJYBufferCallback {
public:
    CExtractionProgress(bool (*progress)(void*, double), void* context, int64_t expectedBytes, CSubFileWriter& overview)
        : m_progress(progress), m_context(context), m_expected(expectedBytes), m_overview(overview)
    {
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // `this` goes out without an AddRef because the two counting methods keep no count. The
        // object therefore has to be detached from the filter before it leaves its scope.
        if (!object)
            return E_POINTER;
        *object = iid == IID_IUnknown || iid == IID_IJYBufferCallback ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // It lives on its caller's stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCallback(IMediaSample* sample) override
    {
        if (!sample)
            return E_POINTER;
        m_received += sample->GetActualDataLength();
        if (++m_buffers % 8 == 0)
            Report();
        BYTE* data = nullptr;
        if (FAILED(sample->GetPointer(&data)))
            return E_POINTER;
        return m_overview.ProcessSamples(reinterpret_cast<int16_t*>(data), sample->GetActualDataLength());
    }
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override { return m_overview.SetMediaType(type); }

    // False once the progress asked to stop.
    bool Report()
    {
        if (m_progress && !m_stopped) {
            // The expected size is an estimate, so the fraction is capped at 1; without an
            // estimate it stays at 0.
            const double done = m_expected > 0 ? std::min(1.0, double(m_received) / double(m_expected)) : 0.0;
            // The buffer callback and the waiting loop can both get here. The exchange lets just
            // the first refusal send the event, and once the flag is set the progress function is
            // not called again.
            if (!m_progress(m_context, done) && !m_stopped.exchange(true) && m_events)
                m_events->Notify(EC_USERABORT, 0, 0); // the wait ends at once
        }
        return !m_stopped;
    }
    // The graph whose wait a stop ends.
    void Watch(IMediaEventSink* events) { m_events = events; }
    int64_t Received() const { return m_received; }

private:
    bool (*m_progress)(void*, double);
    void* m_context;
    int64_t m_expected;
    CSubFileWriter& m_overview;
    std::atomic<int64_t> m_received{0}, m_buffers{0};
    std::atomic<bool> m_stopped{false};
    IMediaEventSink* m_events = nullptr;
};

bool BothSidesConnected(IBaseFilter* filter)
{
    int inputs = 0, outputs = 0;
    return SUCCEEDED(CountConnectedPins(filter, &inputs, &outputs)) && inputs > 0 && outputs > 0;
}

HRESULT SetStatisticsCallback(IBaseFilter* statistics, IJYBufferCallback* callback)
{
    IJYBufferCallbackSink* sink = nullptr;
    HRESULT hr = statistics->QueryInterface(IID_IJYBufferCallbackSink, reinterpret_cast<void**>(&sink));
    if (SUCCEEDED(hr)) {
        hr = sink->SetBufferCallback(callback);
        sink->Release();
    }
    return hr;
}

// On success the caller owns the type's format block and must free it with FreeMediaType.
HRESULT InputTypeOf(IBaseFilter* filter, AM_MEDIA_TYPE* type)
{
    IPin* input = nullptr;
    HRESULT hr = GetInputPin(filter, &input, FALSE);
    // Success codes other than S_OK also count as not connected.
    if (hr == S_OK)
        hr = input->ConnectionMediaType(type);
    else
        hr = VFW_E_NOT_CONNECTED;
    SafeRelease(input);
    return hr;
}

// The byte count of the sound the graph's PCM stream will carry, from its
// length in the stream's own time format; 0 when it cannot tell.
int64_t ExpectedPcmBytes(IGraphBuilder* graph)
{
    IMediaSeeking* seeking = nullptr;
    AM_MEDIA_TYPE type{};
    if (FAILED(FindPcmSeekingPin(graph, &seeking, &type)))
        return 0;
    GUID format{};
    LONGLONG duration = 0;
    if (FAILED(seeking->QueryPreferredFormat(&format)) || FAILED(seeking->SetTimeFormat(&format)) ||
        FAILED(seeking->GetDuration(&duration)))
        duration = 0;
    // With too short a format block the byte rate stays 0, and so does the result.
    WAVEFORMATEX wave{};
    if (type.cbFormat >= WAVEFORMATEX_BYTES)
        ReadWaveFormatBytes(type.pbFormat, &wave);
    FreeMediaType(type);
    seeking->Release();
    // The factor reads the duration in units of 100 ns: 600,000,000 is 60 seconds, which at
    // 176,400 bytes per second comes to about 10,584,000 bytes.
    return int64_t(double(duration) * 0.0000001 * wave.nAvgBytesPerSec);
}

// Waits for the end of the stream, an error or a stop of the progress.
HRESULT RunToCompletion(IGraphBuilder* graph, CExtractionProgress& progress)
{
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    HRESULT hr = GetGraphControlAndDuration(graph, &control, nullptr, nullptr, nullptr, TIME_FORMAT_MEDIA_TIME);
    if (SUCCEEDED(hr))
        hr = graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    IMediaEventSink* sink = nullptr;
    // A graph without this interface is no error; a stop is then noticed after the current wait
    // instead of at once.
    if (SUCCEEDED(hr) && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink))))
        progress.Watch(sink);
    if (SUCCEEDED(hr))
        hr = control->Run();
    while (SUCCEEDED(hr)) {
        LONG code = 0;
        LONG_PTR first = 0, second = 0;
        // A timeout is not S_OK either, so the loop goes on to ask the progress again.
        if (events->GetEvent(&code, &first, &second, kEventWaitMs) == S_OK) {
            // Event parameters can own memory, so they are freed for each event received; the
            // plain values in `code` and `first` can still be used.
            events->FreeEventParams(code, first, second);
            if (code == EC_COMPLETE)
                break;
            // The first parameter carries the error. If it holds no failure code, E_FAIL takes its
            // place, as the loop ends only on a failed result.
            if (code == EC_ERRORABORT)
                hr = FAILED(HRESULT(first)) ? HRESULT(first) : E_FAIL;
        }
        if (!progress.Report())
            hr = E_ABORT;
    }
    // Stopping first ends the delivery of buffers, so no callback can still be using the sink when
    // it is cleared and released.
    if (control)
        control->Stop();
    progress.Watch(nullptr);
    SafeRelease(sink);
    SafeRelease(events);
    SafeRelease(control);
    return hr;
}

} // namespace

int ExtractAudioThroughGraph(const char* source, const char* wave, const char* overview,
                             bool (*progress)(void*, double), void* context)
{
    if (!source || !wave)
        return E_POINTER;
    // The registrations come first because the filters below are created by their class ids.
    RegisterFilterGraphClasses();
    RegisterMediaFileSourceClass();
    RegisterDvFilterClasses();
    RegisterCaptureFilterModules();
    IGraphBuilder* graph = nullptr;
    IBaseFilter *file = nullptr, *wavDest = nullptr, *writer = nullptr, *statistics = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph));
    if (SUCCEEDED(hr))
        hr = AddFilterByCLSID(graph, CLSID_AsyncReader, &file, u"AsyncReader", nullptr, IID_IUnknown);
    if (SUCCEEDED(hr))
        hr = LoadFileSource(file, source);
    if (SUCCEEDED(hr))
        hr = AddFilterByCLSID(graph, CLSID_WavDest, &wavDest, u"WavDest", nullptr, IID_IUnknown);
    if (SUCCEEDED(hr))
        hr = AddFilterByCLSID(graph, CLSID_FileWriter, &writer, u"WavFileWriter", nullptr, IID_IUnknown);
    if (SUCCEEDED(hr)) {
        // The old file goes first so that nothing of it can remain in the new one. It is lost from
        // here on, even if a later step fails.
        std::remove(wave);
        hr = SetFileSinkName(writer, wave);
    }
    if (SUCCEEDED(hr)) {
        IPin* output = nullptr;
        hr = GetOutputPin(file, &output);
        // Render tries filters already in the graph before it looks for others. WavDest has to be
        // added before this call so that the decoded sound can end there and not at a sound
        // device.
        hr = hr == S_OK ? graph->Render(output) : E_FAIL;
        SafeRelease(output);
        if (SUCCEEDED(hr))
            hr = ConnectFilters(graph, wavDest, writer, nullptr, TRUE);
    }
    // This step follows the rendering because it needs WavDest's input connection to insert the
    // filter into.
    if (SUCCEEDED(hr))
        hr = InsertFilterBeforeClass(graph, "jymultee", CLSID_JYStatisticsFilter, CLSID_WavDest, nullptr,
                                     u"Audio Statistics", &statistics);
    if (SUCCEEDED(hr)) {
        int removed = 0;
        RemoveUnconnectedFilters(graph, &removed);
        // Without both connections no sound would reach the file, so the run is not started.
        if (!BothSidesConnected(wavDest))
            hr = E_FAIL;
    }
    const int64_t expected = SUCCEEDED(hr) ? ExpectedPcmBytes(graph) : 0;
    CSubFileWriter peaks;
    std::string overviewFile;
    // The counter keeps a reference to `peaks`, which is declared first and so outlives it.
    CExtractionProgress counter(progress, context, expected, peaks);
    AM_MEDIA_TYPE type{};
    if (SUCCEEDED(hr) && SUCCEEDED(hr = InputTypeOf(statistics, &type))) {
        // The overview writer gets the sample format before its file is opened and before the
        // first buffer arrives.
        peaks.SetMediaType(&type);
        FreeMediaType(type);
        peaks.SetStatusSink(GetUserInterfaceCallback());
        hr = SetStatisticsCallback(statistics, &counter);
    }
    if (SUCCEEDED(hr)) {
        if (overview)
            peaks.OpenSubFile(overview);
        // The path is noted before the run so that the failure branch below can delete the
        // overview.
        overviewFile = peaks.Path();
        hr = RunToCompletion(graph, counter);
        // Both the counter and `peaks` are local, so the filter must let go of them before the
        // function returns.
        SetStatisticsCallback(statistics, nullptr);
        // A run that ends normally but delivered no bytes counts as a failure.
        if (SUCCEEDED(hr) && counter.Received() == 0)
            hr = E_FAIL;
        // A frame is one 16-bit sample for each channel: 1,764,000 bytes in stereo make 1,764,000
        // / 4 = 441,000 frames.
        const int64_t frames = peaks.Channels() > 0 ? counter.Received() / (2 * peaks.Channels()) : 0;
        peaks.CloseSubFile(frames);
    }
    // E_ABORT is how a stop by the progress function ends; it leaves no trace line, and what was
    // written so far stays on disk.
    if (FAILED(hr) && hr != E_ABORT) {
        TracePrintf("audio extraction of %s: 0x%08X\n", source, unsigned(hr));
        std::remove(wave);
        if (!overviewFile.empty())
            std::remove(overviewFile.c_str());
    }
    if (graph)
        RemoveAllFilters(graph);
    SafeRelease(statistics);
    SafeRelease(writer);
    SafeRelease(wavDest);
    SafeRelease(file);
    SafeRelease(graph);
    // Other success codes are folded into S_OK, so callers may compare with it directly.
    return SUCCEEDED(hr) ? S_OK : hr;
}
