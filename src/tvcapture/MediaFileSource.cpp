#include "tvcapture/MediaFileSource.h"

#include "import/StreamPlayer.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ObjectMaker.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kFramesPerBuffer = 16384;

// The one output pin: the PCM type of the loaded stream.
class CMediaFileOutputPin final : public CBasePin {
public:
    explicit CMediaFileOutputPin(CBaseFilter& owner) : CBasePin(owner, PINDIR_OUTPUT, "Output") {}
    ~CMediaFileOutputPin() override { FreeMediaType(m_type); }

    HRESULT SetFormat(const WAVEFORMATEX& format)
    {
        FreeMediaType(m_type);
        m_type = AM_MEDIA_TYPE{};
        return MakePcmMediaType(format, &m_type);
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        if (index != 0 || m_type.majortype == GUID_NULL)
            return S_FALSE;
        *type = AM_MEDIA_TYPE{};
        return CopyMediaType(type, &m_type);
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        return m_type.majortype != GUID_NULL && type.majortype == m_type.majortype && type.subtype == m_type.subtype
                   ? S_OK
                   : S_FALSE;
    }

private:
    AM_MEDIA_TYPE m_type{};
};

class CMediaFileSourceFilter final : public CBaseFilter, public IFileSourceFilter {
public:
    CMediaFileSourceFilter() : CBaseFilter("AsyncReader", CLSID_AsyncReader), m_output(*this) {}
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
        m_loaded = SUCCEEDED(m_output.SetFormat(m_format));
        return m_loaded ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE*) override
    {
        if (!name)
            return E_POINTER;
        std::lock_guard lock(FilterLock());
        const std::u16string wide = Utf8ToUtf16(m_path.c_str());
        *name = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
        if (!*name)
            return E_OUTOFMEMORY;
        std::memcpy(*name, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
        return m_path.empty() ? S_FALSE : S_OK;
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

protected:
    void OnStateChanged(FILTER_STATE state) override
    {
        if (state == State_Stopped)
            EndPushing();
        else if (state == State_Running && m_loaded && !m_pusher.joinable() && !m_pushed)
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

    CMediaFileOutputPin m_output;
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
