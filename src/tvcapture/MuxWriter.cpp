/*
 * Takes video and audio packets on two input pins, strips their PES headers and hands the bare
 * payloads to an export writer. Both pins feed one write routine, which passes on whether the
 * payload is video or audio. The writer is set from outside and can be exchanged or removed while
 * packets arrive, so one lock covers its replacement and its use; packets that come without a
 * writer are dropped.
 */
#include "tvcapture/MuxWriter.h"

#include "export/MpegMuxExport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/Bda.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/GraphHelpers.h"

#include <mutex>

namespace {

class CMuxWriterFilter final : public CBaseFilter, public IDSCaptureControl {
public:
    CMuxWriterFilter()
        : CBaseFilter("DSCapture", CLSID_MuxWriter),
          m_video(
              *this, "Video", [](const AM_MEDIA_TYPE& t) { return t.majortype == MEDIATYPE_Video; },
              [this](const BYTE* data, LONG size) { return Write(data, size, MUX_KIND_VIDEO); },
              bda::MakeMediaType(MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO)),
          m_audio(
              *this, "Audio", [](const AM_MEDIA_TYPE& t) { return t.majortype == MEDIATYPE_Audio; },
              [this](const BYTE* data, LONG size) { return Write(data, size, MUX_KIND_AUDIO); },
              bda::MakeMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO))
    {
    }
    ~CMuxWriterFilter() override { SetWriter(nullptr); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IDSCaptureControl) {
            *object = static_cast<IDSCaptureControl*>(this);
            AddRef();
            return S_OK;
        }
        return CBaseFilter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 2; }
    CBasePin* PinAt(int index) override
    {
        return index == 0 ? static_cast<CBasePin*>(&m_video) : index == 1 ? &m_audio : nullptr;
    }

    HRESULT SetWriter(IZQVideoExport* writer) override
    {
        std::lock_guard lock(m_writerLock);
        // The new reference is taken before the old one is dropped, so setting the same writer
        // again cannot destroy it in between.
        if (writer)
            writer->AddRef();
        SafeRelease(m_writer);
        m_writer = writer;
        return S_OK;
    }
    HRESULT Reserved(DWORD_PTR, DWORD_PTR) override { return E_NOTIMPL; }
    // The video packets handed on: that the picture flows. The bytes
    // written are the multiplexer's to tell.
    HRESULT GetRecordPosition(int64_t* frames, uint32_t) override
    {
        if (!frames)
            return E_POINTER;
        *frames = m_videoPackets;
        return S_OK;
    }
    HRESULT AddAcceptedSubtype(GUID) override { return S_OK; }
    // Multiplexed streams keep their own times: no frame is numbered here.
    HRESULT GetSkippedFrameCount(int64_t*) override { return E_NOTIMPL; }

private:
    HRESULT Write(const BYTE* data, LONG size, uint32_t kind)
    {
        const auto [payload, length] = PesPayload(data, size);
        // Bytes that are no PES packet are skipped with success, so the delivering side sees no
        // error.
        if (!payload)
            return S_OK;
        // Held through the write, so SetWriter cannot release the writer while it is in use.
        std::lock_guard lock(m_writerLock);
        if (!m_writer)
            return S_OK;
        if (kind == MUX_KIND_VIDEO)
            ++m_videoPackets;
        return m_writer->WriteProprietaryData(0, 0, payload, uint32_t(length), kind);
    }

    bda::CCallbackInputPin m_video, m_audio;
    std::mutex m_writerLock;
    IZQVideoExport* m_writer = nullptr;
    int64_t m_videoPackets = 0;
};

} // namespace

std::pair<const BYTE*, LONG> PesPayload(const BYTE* packet, LONG size)
{
    if (!packet || size < 9 || packet[0] != 0 || packet[1] != 0 || packet[2] != 1)
        return {nullptr, 0};
    // MPEG-2 PES headers carry '10' in the flag byte; their optional part follows.
    if ((packet[6] & 0xC0) != 0x80)
        return {nullptr, 0};
    // The header is nine fixed bytes plus as many as the ninth tells: with 5 there, the payload of
    // a 100-byte packet starts at 14 and is 86 bytes long. A header that fills the packet exactly
    // gives length 0 with a non-null pointer, which callers must tell apart from the null of a
    // refused packet.
    const LONG start = 9 + packet[8];
    if (start > size)
        return {nullptr, 0};
    return {packet + start, size - start};
}

void RegisterMuxWriterModule()
{
    RegisterFilterModule("MuxWriter.ax", CLSID_MuxWriter);
    CoRegisterInProcessClass(CLSID_MuxWriter, [](REFIID iid, void** object) -> HRESULT {
        auto* filter = new CMuxWriterFilter;
        const HRESULT hr = filter->QueryInterface(iid, object);
        // Gives up the reference from creation: the caller's then remains, or the filter is
        // destroyed if the interface was refused.
        filter->Release();
        return hr;
    });
}
