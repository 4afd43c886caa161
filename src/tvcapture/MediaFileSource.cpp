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

class CMediaFileSourceFilter final : public CBaseFilter, public IFileSourceFilter {
public:
    CMediaFileSourceFilter() : CBaseFilter("AsyncReader", CLSID_AsyncReader), m_output(*this, "Output") {}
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
        if (m_output.IsConnected() || State() != State_Stopped)
            return VFW_E_WRONG_STATE;
        m_path = Utf16ToUtf8(name);
        StreamInformation info;
        if (FAILED(m_stream.Open(m_path.c_str())) || !m_stream.GetStreamInfo(&info) || info.format.nBlockAlign == 0) {
            m_loaded = false;
            return E_FAIL;
        }
        m_format = info.format;
        m_frames = info.duration;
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

    bool Length(int64_t* duration, int64_t* bytes)
    {
        std::lock_guard lock(FilterLock());
        if (!m_loaded)
            return false;
        if (duration)
            *duration = m_format.nSamplesPerSec ? m_frames * 10'000'000 / m_format.nSamplesPerSec : 0;
        if (bytes)
            *bytes = m_frames * m_format.nBlockAlign;
        return true;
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
        }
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
        m_stop = true;
        if (m_pusher.joinable())
            m_pusher.join();
        m_stop = false;
    }

    CFixedTypeOutputPin m_output;
    MultimediaStream m_stream;
    std::string m_path;
    WAVEFORMATEX m_format{};
    int64_t m_frames = 0;
    bool m_loaded = false;
    std::atomic<bool> m_stop{false}, m_pushed{false};
    std::thread m_pusher;
};

} // namespace

bool GetMediaFileSourceLength(IBaseFilter* source, int64_t* duration, int64_t* bytes)
{
    auto* filter = dynamic_cast<CMediaFileSourceFilter*>(source);
    return filter && filter->Length(duration, bytes);
}

void RegisterMediaFileSourceClass()
{
    static const bool registered = [] {
        CoRegisterInProcessClass(CLSID_AsyncReader, &MakeGraphObject<CMediaFileSourceFilter>);
        return true;
    }();
    (void)registered;
}
