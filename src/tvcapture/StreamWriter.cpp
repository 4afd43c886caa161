/*
 * Implements a filter with one input pin that passes MPEG-2 stream data on to a recording's writer
 * and counts the bytes taken. SetWriter attaches or detaches the writer, Input checks the
 * connection type and forwards samples to Take, and GetRecordPosition reads the count. Streaming
 * and control calls may overlap, so m_lock guards the writer pointer and the count is atomic.
 */
#include "tvcapture/StreamWriter.h"

#include "platform/dshow/MediaTypes.h"
#include "tvcapture/DShowHelpers.h"

#include <atomic>
#include <mutex>

namespace {

class CStreamWriterFilter final : public CBaseFilter, public IDSCaptureControl, public IZQStatus {
public:
    CStreamWriterFilter() : CBaseFilter("Streamwriter", CLSID_StreamWriter), m_input(*this) {}
    // Detaching gives back the reference held on the last writer.
    ~CStreamWriterFilter() override { SetWriter(nullptr); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IDSCaptureControl)
            *object = static_cast<IDSCaptureControl*>(this);
        else if (object && iid == IID_IZQStatus)
            *object = static_cast<IZQStatus*>(this);
        else
            return CBaseFilter::QueryInterface(iid, object);
        AddRef();
        return S_OK;
    }
    // More than one base declares the reference methods; these overrides lead them all to the
    // single count in CBaseFilter.
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_input : nullptr; }

    HRESULT SetWriter(IZQVideoExport* writer) override
    {
        // The new writer gains its reference before the old one loses its own, so setting the same
        // writer again can't destroy it in between.
        if (writer)
            writer->AddRef();
        std::lock_guard lock(m_lock);
        if (m_writer)
            m_writer->Release();
        m_writer = writer;
        // Detaching with null keeps the count, so the final position can still be read after a
        // recording ends.
        if (writer)
            m_written = 0;
        return S_OK;
    }
    HRESULT Reserved(DWORD_PTR, DWORD_PTR) override { return E_NOTIMPL; }
    // The bytes of the stream the writer took since it was set.
    HRESULT GetRecordPosition(int64_t* bytes, uint32_t) override
    {
        if (!bytes)
            return E_POINTER;
        *bytes = int64_t(m_written.load());
        return S_OK;
    }
    HRESULT AddAcceptedSubtype(GUID) override { return E_NOTIMPL; }
    HRESULT GetSkippedFrameCount(int64_t*) override { return E_NOTIMPL; }

    HRESULT GetStatus(void*, uint64_t*, int32_t) override { return E_NOTIMPL; }
    HRESULT SetStatus(const void*, uint64_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT SetStatusContext(const StatusContext*) override { return S_OK; }

private:
    class Input final : public CBaseInputPin {
    public:
        explicit Input(CStreamWriterFilter& owner) : CBaseInputPin(owner, "Input"), m_owner(owner) {}
        using CBaseInputPin::Receive;
        HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
        {
            return type.majortype == MEDIATYPE_Stream &&
                           (type.subtype == MEDIASUBTYPE_MPEG2_PROGRAM || type.subtype == MEDIASUBTYPE_MPEG2_TRANSPORT)
                       ? S_OK
                       : VFW_E_TYPE_NOT_ACCEPTED;
        }
        HRESULT Receive(const BYTE* data, LONG size) override { return m_owner.Take(data, size); }

    private:
        CStreamWriterFilter& m_owner;
    };

    // Takes its own reference under the lock and writes outside it. SetWriter can thus swap the
    // writer during a long write without waiting for it, and the old writer lives until the write
    // returns.
    HRESULT Take(const BYTE* data, LONG size)
    {
        IZQVideoExport* writer = nullptr;
        {
            std::lock_guard lock(m_lock);
            writer = m_writer;
            if (writer)
                writer->AddRef();
        }
        // Without a writer the data is dropped with S_OK, so the graph can run on while nothing is
        // recorded.
        if (!writer || size <= 0) {
            if (writer)
                writer->Release();
            return S_OK;
        }
        const HRESULT hr = writer->WriteProprietaryData(0, 0, data, uint32_t(size), 0);
        writer->Release();
        if (SUCCEEDED(hr))
            m_written += uint64_t(size);
        // Other success codes become S_OK, because a pin's S_FALSE from Receive would tell the
        // upstream filter to stop sending.
        return FAILED(hr) ? hr : S_OK;
    }

    Input m_input;
    std::mutex m_lock;
    IZQVideoExport* m_writer = nullptr;
    std::atomic<uint64_t> m_written{0};
};

} // namespace

void RegisterStreamWriterModule()
{
    RegisterFilterModule("Streamwriter", CLSID_StreamWriter);
    CoRegisterInProcessClass(CLSID_StreamWriter, [](REFIID iid, void** object) -> HRESULT {
        auto* filter = new CStreamWriterFilter;
        const HRESULT hr = filter->QueryInterface(iid, object);
        // Drops the creation reference. After a successful query the caller's reference keeps the
        // filter alive; after a failed one the filter goes away here.
        filter->Release();
        return hr;
    });
}
