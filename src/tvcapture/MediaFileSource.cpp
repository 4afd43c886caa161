/*
 * Decodes a media file's sound to PCM and pushes it into a filter graph from a thread of its own.
 * Load opens the file and fixes the output pin's media type and length; without a successful load,
 * a run starts no thread. The thread reads a buffer, delivers it and moves the pin's position on,
 * which other threads can query meanwhile. Stopping and destruction end the thread by the same
 * step, a flag followed by a join.
 */
#include "tvcapture/MediaFileSource.h"

#include "import/StreamPlayer.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/FixedTypeOutputPin.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ObjectMaker.h"
#include "tvcapture/DShowHelpers.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kFramesPerBuffer = 16384;
constexpr LONGLONG kUnitsPerSecond = 10'000'000;

// The sound pin tells the stream's length and how much of it went out, in
// 100-ns units, the only format a sound stream counts in here.
class CSoundOutputPin final : public CFixedTypeOutputPin, public IMediaSeeking {
public:
    using CFixedTypeOutputPin::CFixedTypeOutputPin;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IMediaSeeking) {
            *object = static_cast<IMediaSeeking*>(this);
            AddRef();
            return S_OK;
        }
        return CFixedTypeOutputPin::QueryInterface(iid, object);
    }
    // Both base classes bring an IUnknown of their own; forwarding to the pin's count keeps one
    // lifetime whichever interface a caller holds.
    ULONG AddRef() override { return CFixedTypeOutputPin::AddRef(); }
    ULONG Release() override { return CFixedTypeOutputPin::Release(); }

    HRESULT IsFormatSupported(const GUID* format) override
    {
        if (!format)
            return E_POINTER;
        return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
    }
    HRESULT QueryPreferredFormat(GUID* format) override { return GetTimeFormat(format); }
    HRESULT GetTimeFormat(GUID* format) override
    {
        if (!format)
            return E_POINTER;
        *format = TIME_FORMAT_MEDIA_TIME;
        return S_OK;
    }
    HRESULT SetTimeFormat(const GUID* format) override
    {
        // S_FALSE is a success code, so passing it on would tell the caller that an unsupported
        // format had been set; the E_POINTER of a null format goes through unchanged.
        const HRESULT hr = IsFormatSupported(format);
        return hr == S_FALSE ? E_INVALIDARG : hr;
    }
    HRESULT GetDuration(LONGLONG* duration) override
    {
        if (!duration)
            return E_POINTER;
        *duration = m_duration;
        return S_OK;
    }
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override
    {
        if (current)
            *current = m_position;
        if (stop)
            *stop = m_duration;
        return S_OK;
    }

    // A newly loaded stream of that many frames at that rate.
    void SetLength(int64_t frames, DWORD rate)
    {
        m_rate = rate;
        m_duration = ToUnits(frames);
        m_position = 0;
    }
    void Advance(int64_t frames) { m_position += ToUnits(frames); }

private:
    // Multiplies before dividing to keep fractions of a second: 22,050 frames at 44,100 give
    // 5,000,000 units. The division rounds down, and a rate of zero, as before the first load,
    // gives 0.
    LONGLONG ToUnits(int64_t frames) const { return m_rate ? frames * kUnitsPerSecond / m_rate : 0; }

    DWORD m_rate = 0;
    std::atomic<LONGLONG> m_duration{0}, m_position{0};
};

class CMediaFileSourceFilter final : public CBaseFilter, public IFileSourceFilter {
public:
    CMediaFileSourceFilter() : CBaseFilter("AsyncReader", CLSID_AsyncReader), m_output(*this, "Output") {}
    // Destroying a std::thread that is still joinable ends the program, and the pushing uses this
    // object's members, so it is joined before they go.
    ~CMediaFileSourceFilter() override { EndPushing(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IFileSourceFilter) {
            *object = static_cast<IFileSourceFilter*>(this);
            AddRef();
            return S_OK;
        }
        return CBaseFilter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_output : nullptr; }

    HRESULT Load(LPCOLESTR name, const AM_MEDIA_TYPE*) override
    {
        if (!name)
            return E_POINTER;
        std::lock_guard lock(FilterLock());
        // A connected pin has already agreed on its type, and a pushing thread reads m_stream and
        // m_format, so neither may be replaced then.
        if (m_output.IsConnected() || State() != State_Stopped)
            return VFW_E_WRONG_STATE;
        m_path = Utf16ToUtf8(name);
        StreamInformation info;
        // A block size of zero is refused here because Push sizes its buffer by it and divides by
        // it.
        if (FAILED(m_stream.Open(m_path.c_str())) || !m_stream.GetStreamInfo(&info) || info.format.nBlockAlign == 0) {
            m_loaded = false;
            return E_FAIL;
        }
        m_format = info.format;
        m_output.SetLength(info.duration, m_format.nSamplesPerSec);
        AM_MEDIA_TYPE type{};
        HRESULT hr = MakePcmMediaType(m_format, &type);
        if (SUCCEEDED(hr))
            hr = m_output.SetType(&type);
        FreeMediaType(type);
        m_loaded = SUCCEEDED(hr);
        return hr;
    }
    HRESULT GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE*) override
    {
        std::lock_guard lock(FilterLock());
        return CopyFileNameToTaskMemory(m_path, name);
    }

    // The pushing ends before the filter's lock is taken: its deliveries
    // ask the pin for its peer under that lock.
    HRESULT Stop() override
    {
        EndPushing();
        return CBaseFilter::Stop();
    }

protected:
    void OnStateChanged(FILTER_STATE state) override
    {
        // A thread that has run out stays joinable until EndPushing, so pausing and running again
        // starts no second one.
        if (state == State_Running && m_loaded && !m_pusher.joinable() && !m_pushed)
            m_pusher = std::thread(&CMediaFileSourceFilter::Push, this);
    }

private:
    // The whole stream downstream once a run, then the end to the graph.
    void Push()
    {
        std::vector<BYTE> buffer(size_t(kFramesPerBuffer) * m_format.nBlockAlign);
        HRESULT hr = m_stream.CreateAudioSample(DWORD(buffer.size()), buffer.data(), m_format) == 0 ? S_OK : E_FAIL;
        while (SUCCEEDED(hr) && !m_stop) {
            DWORD bytes = 0;
            if (m_stream.ReadSample(&bytes) != 0 || bytes == 0)
                break;
            hr = m_output.Deliver(buffer.data(), LONG(bytes));
            m_output.Advance(bytes / m_format.nBlockAlign);
        }
        // A stopped run sends no event and leaves m_pushed unset, so the graph does not take an
        // interruption for the end of the stream.
        if (m_stop)
            return;
        m_pushed = true;
        if (FAILED(hr))
            NotifyEvent(EC_ERRORABORT, hr, 0);
        else
            NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
    void EndPushing()
    {
        // The flag is looked at between buffers, so the join waits for a delivery in progress to
        // return. It is lowered only after the join; any earlier, the thread could miss it and
        // push on.
        m_stop = true;
        if (m_pusher.joinable())
            m_pusher.join();
        m_stop = false;
    }

    CSoundOutputPin m_output;
    MultimediaStream m_stream;
    std::string m_path;
    WAVEFORMATEX m_format{};
    bool m_loaded = false;
    std::atomic<bool> m_stop{false}, m_pushed{false};
    std::thread m_pusher;
};

} // namespace

void RegisterMediaFileSourceClass()
{
    // The static's initialiser runs once even when several threads call, so later calls register
    // nothing.
    static const bool registered = [] {
        CoRegisterInProcessClass(CLSID_AsyncReader, &MakeGraphObject<CMediaFileSourceFilter>);
        return true;
    }();
    (void)registered;
}
