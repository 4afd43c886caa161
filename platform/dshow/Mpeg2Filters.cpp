#include "platform/dshow/Mpeg2Filters.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// clang-format off
inline constexpr IID IID_IMpeg2DataSource = {0x7F3A9C51, 0x2E64, 0x4B0D, {0x9A, 0x1F, 0x5B, 0x6C, 0x0E, 0x83, 0xD2, 0x47}};
// clang-format on

constexpr int kPacketBytes = 188, kPidCount = 8192;
// Sections a stream keeps for buffers not yet supplied.
constexpr size_t kQueuedSections = 64;

int PacketPid(const BYTE* packet) { return (packet[1] & 0x1F) << 8 | packet[2]; }
bool StartsUnit(const BYTE* packet) { return packet[1] & 0x40; }

// The payload of a packet (empty for one without, or a damaged adaptation field).
std::pair<const BYTE*, int> PacketPayload(const BYTE* packet)
{
    const int control = packet[3] >> 4 & 3;
    if (!(control & 1))
        return {nullptr, 0};
    int offset = 4;
    if (control & 2)
        offset += 1 + packet[4];
    if (offset >= kPacketBytes)
        return {nullptr, 0};
    return {packet + offset, kPacketBytes - offset};
}

// ---- the demultiplexer -------------------------------------------------------------------

class CMpeg2Demultiplexer;

class CDemuxOutputPin final : public bda::CTypedOutputPin, public IMPEG2PIDMap, public IMPEG2StreamIdMap {
public:
    CDemuxOutputPin(CMpeg2Demultiplexer& owner, const char* name, const AM_MEDIA_TYPE& type);
    ~CDemuxOutputPin() override { FreeMediaType(m_ownType); }
    // A copy of the type, kept by the pin.
    HRESULT TakeType(const AM_MEDIA_TYPE& type)
    {
        AM_MEDIA_TYPE copy;
        if (const HRESULT hr = CopyMediaType(&copy, &type); FAILED(hr))
            return hr;
        SetOfferedType(copy);
        FreeMediaType(m_ownType);
        m_ownType = copy;
        return S_OK;
    }
    const std::string& Name() const { return m_pinName; }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IMPEG2PIDMap) {
            *object = static_cast<IMPEG2PIDMap*>(this);
            AddRef();
            return S_OK;
        }
        if (object && iid == IID_IMPEG2StreamIdMap) {
            *object = static_cast<IMPEG2StreamIdMap*>(this);
            AddRef();
            return S_OK;
        }
        return CBasePin::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    HRESULT MapPID(ULONG count, const ULONG* pids, MEDIA_SAMPLE_CONTENT content) override;
    HRESULT UnmapPID(ULONG count, const ULONG* pids) override;
    HRESULT MapStreamId(ULONG streamId, DWORD content, ULONG substreamFilter, int dataOffset) override;
    HRESULT UnmapStreamId(ULONG count, const ULONG* streamIds) override;

private:
    CMpeg2Demultiplexer& m_demux;
    AM_MEDIA_TYPE m_ownType;
    std::string m_pinName;
};

class CMpeg2Demultiplexer final : public CBaseFilter, public IMpeg2Demultiplexer {
public:
    CMpeg2Demultiplexer()
        : CBaseFilter("MPEG-2 Demultiplexer", CLSID_MPEG2Demultiplexer),
          m_input(
              *this, "MPEG-2 Stream",
              [](const AM_MEDIA_TYPE& t) {
                  return t.majortype == MEDIATYPE_Stream &&
                         (t.subtype == MEDIASUBTYPE_MPEG2_TRANSPORT || t.subtype == MEDIASUBTYPE_MPEG2_PROGRAM);
              },
              [this](const BYTE* data, LONG size) { return Take(data, size); }, bda::TransportStreamType())
    {
        m_input.onConnectionChanged = [this] { AddProviderOutputs(); };
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IMpeg2Demultiplexer) {
            *object = static_cast<IMpeg2Demultiplexer*>(this);
            AddRef();
            return S_OK;
        }
        return CBaseFilter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }

    int PinCount() override
    {
        std::lock_guard lock(m_routeLock);
        return 1 + int(m_outputs.size());
    }
    CBasePin* PinAt(int index) override
    {
        std::lock_guard lock(m_routeLock);
        if (index == 0)
            return &m_input;
        return index > 0 && size_t(index) <= m_outputs.size() ? m_outputs[size_t(index - 1)].get() : nullptr;
    }
    HRESULT CreateOutputPin(const AM_MEDIA_TYPE* type, const char* name, IPin** pin) override
    {
        if (!name || !pin)
            return E_POINTER;
        CDemuxOutputPin* made = AddOutput(name, AM_MEDIA_TYPE{});
        if (type)
            if (const HRESULT hr = made->TakeType(*type); FAILED(hr))
                return hr;
        *pin = made;
        made->AddRef();
        return S_OK;
    }
    HRESULT SetOutputPinMediaType(const char* name, const AM_MEDIA_TYPE* type) override
    {
        if (!name || !type)
            return E_POINTER;
        std::lock_guard lock(m_routeLock);
        for (auto& output : m_outputs)
            if (output->Name() == name)
                return output->TakeType(*type);
        return E_FAIL;
    }

    HRESULT Map(CDemuxOutputPin* pin, ULONG count, const ULONG* pids, MEDIA_SAMPLE_CONTENT content)
    {
        if (!pids)
            return E_POINTER;
        if (content != MEDIA_TRANSPORT_PACKET && content != MEDIA_TRANSPORT_PAYLOAD)
            return E_INVALIDARG;
        std::lock_guard lock(m_routeLock);
        for (ULONG i = 0; i < count; ++i) {
            if (pids[i] >= ULONG(kPidCount))
                return E_INVALIDARG;
            auto& routes = m_routes[pids[i]];
            bool known = false;
            for (PidRoute& r : routes)
                known = known || r.pin == pin;
            if (!known)
                routes.push_back({pin, content, {}});
        }
        return S_OK;
    }
    HRESULT MapStream(CDemuxOutputPin* pin, ULONG streamId, DWORD content)
    {
        if (content != MPEG2_PROGRAM_ELEMENTARY_STREAM || streamId < 0xB9 || streamId > 0xFF)
            return E_INVALIDARG;
        std::lock_guard lock(m_routeLock);
        auto& pins = m_streamRoutes[streamId];
        if (std::find(pins.begin(), pins.end(), pin) == pins.end())
            pins.push_back(pin);
        return S_OK;
    }
    HRESULT UnmapStreams(CDemuxOutputPin* pin, ULONG count, const ULONG* ids)
    {
        if (!ids)
            return E_POINTER;
        std::lock_guard lock(m_routeLock);
        for (ULONG i = 0; i < count; ++i)
            if (ids[i] <= 0xFF)
                std::erase(m_streamRoutes[ids[i]], pin);
        return S_OK;
    }
    HRESULT Unmap(CDemuxOutputPin* pin, ULONG count, const ULONG* pids)
    {
        if (!pids)
            return E_POINTER;
        std::lock_guard lock(m_routeLock);
        for (ULONG i = 0; i < count; ++i) {
            if (pids[i] >= ULONG(kPidCount))
                return E_INVALIDARG;
            std::erase_if(m_routes[pids[i]], [pin](const PidRoute& r) { return r.pin == pin; });
        }
        return S_OK;
    }

private:
    // In a graph with a network provider the demultiplexer offers the
    // outputs a digital-TV graph uses once its stream connects.
    void AddProviderOutputs()
    {
        if (!m_input.IsConnected() || !m_outputs.empty() || !Graph())
            return;
        bool provider = false;
        IBaseFilter* filter = nullptr;
        for (int i = 0; !provider && Graph()->GetFilter(i, &filter) == S_OK; ++i) {
            IScanningTuner* tuner = nullptr;
            provider = SUCCEEDED(filter->QueryInterface(IID_IScanningTuner, reinterpret_cast<void**>(&tuner)));
            SafeRelease(tuner);
            filter->Release();
        }
        if (!provider)
            return;
        AddOutput("Sections", bda::MakeMediaType(MEDIATYPE_MPEG2_SECTIONS, MEDIASUBTYPE_MPEG2DATA));
        AddOutput("Video", bda::MakeMediaType(MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO));
        AddOutput("Audio", bda::MakeMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG2_AUDIO));
    }

    struct PidRoute {
        CDemuxOutputPin* pin;
        MEDIA_SAMPLE_CONTENT content;
        std::vector<BYTE> pes; // the PES packet being gathered
    };

    CDemuxOutputPin* AddOutput(const std::string& name, const AM_MEDIA_TYPE& type)
    {
        std::lock_guard lock(m_routeLock);
        m_outputs.push_back(std::make_unique<CDemuxOutputPin>(*this, name.c_str(), type));
        return m_outputs.back().get();
    }

    HRESULT Take(const BYTE* data, LONG size)
    {
        std::lock_guard lock(m_routeLock);
        if (m_input.ConnectionType().subtype == MEDIASUBTYPE_MPEG2_PROGRAM)
            return TakeProgramStream(data, size);
        while (size > 0) {
            if (!m_carry.empty() || size < kPacketBytes) {
                const LONG part = std::min<LONG>(size, kPacketBytes - LONG(m_carry.size()));
                m_carry.insert(m_carry.end(), data, data + part);
                data += part;
                size -= part;
                if (m_carry.size() == size_t(kPacketBytes)) {
                    RoutePacket(m_carry.data());
                    m_carry.clear();
                }
                continue;
            }
            RoutePacket(data);
            data += kPacketBytes;
            size -= kPacketBytes;
        }
        return S_OK;
    }

    void RoutePacket(const BYTE* packet)
    {
        if (packet[0] != 0x47)
            return;
        for (PidRoute& route : m_routes[size_t(PacketPid(packet))]) {
            if (route.content == MEDIA_TRANSPORT_PACKET) {
                route.pin->Deliver(packet, kPacketBytes);
                continue;
            }
            const auto [payload, length] = PacketPayload(packet);
            if (StartsUnit(packet)) {
                if (!route.pes.empty())
                    route.pin->Deliver(route.pes.data(), LONG(route.pes.size()));
                route.pes.clear();
            } else if (route.pes.empty()) {
                continue; // joined inside a PES packet
            }
            route.pes.insert(route.pes.end(), payload, payload + length);
            // A PES packet that names its length goes out once complete.
            if (route.pes.size() >= 6) {
                const size_t declared = size_t(route.pes[4] << 8 | route.pes[5]);
                if (declared && route.pes.size() >= declared + 6) {
                    route.pin->Deliver(route.pes.data(), LONG(declared + 6));
                    route.pes.clear();
                }
            }
        }
    }

    // A program stream: packs, system headers and PES packets, gathered
    // across samples; each PES packet of a mapped stream id goes out as its payload.
    HRESULT TakeProgramStream(const BYTE* data, LONG size)
    {
        m_carry.insert(m_carry.end(), data, data + size);
        size_t at = 0;
        while (true) {
            // The next start code 00 00 01 xx.
            while (at + 4 <= m_carry.size() &&
                   !(m_carry[at] == 0 && m_carry[at + 1] == 0 && m_carry[at + 2] == 1 && m_carry[at + 3] >= 0xB9))
                ++at;
            if (at + 6 > m_carry.size())
                break;
            const BYTE id = m_carry[at + 3];
            size_t length = 0;
            if (id == 0xBA) { // pack header: MPEG-2 has its stuffing length in byte 13
                if (at + 14 > m_carry.size())
                    break;
                length = (m_carry[at + 4] & 0xC0) == 0x40 ? 14 + (m_carry[at + 13] & 7) : 12;
            } else if (id == 0xB9) {
                length = 4;
            } else {
                length = 6 + size_t(m_carry[at + 4] << 8 | m_carry[at + 5]);
            }
            if (at + length > m_carry.size())
                break;
            if (id != 0xBA && id != 0xB9 && id != 0xBB)
                RoutePes(id, m_carry.data() + at, length);
            at += length;
        }
        m_carry.erase(m_carry.begin(), m_carry.begin() + std::ptrdiff_t(at));
        return S_OK;
    }

    void RoutePes(BYTE id, const BYTE* pes, size_t length)
    {
        const auto& pins = m_streamRoutes[id];
        if (pins.empty() || length < 9)
            return;
        size_t header = 6;
        if ((pes[6] & 0xC0) == 0x80) { // MPEG-2 PES header
            header = 9 + size_t(pes[8]);
        } else { // MPEG-1: stuffing, buffer size, time stamps
            while (header < length && pes[header] == 0xFF)
                ++header;
            if (header < length && (pes[header] & 0xC0) == 0x40)
                header += 2;
            if (header < length)
                header += (pes[header] & 0xF0) == 0x20 ? 5 : (pes[header] & 0xF0) == 0x30 ? 10 : 1;
        }
        if (header >= length)
            return;
        for (CDemuxOutputPin* pin : pins)
            pin->Deliver(pes + header, LONG(length - header));
    }

    bda::CCallbackInputPin m_input;
    std::array<std::vector<CDemuxOutputPin*>, 256> m_streamRoutes;
    std::recursive_mutex m_routeLock;
    std::vector<std::unique_ptr<CDemuxOutputPin>> m_outputs;
    std::array<std::vector<PidRoute>, kPidCount> m_routes;
    std::vector<BYTE> m_carry;
};

CDemuxOutputPin::CDemuxOutputPin(CMpeg2Demultiplexer& owner, const char* name, const AM_MEDIA_TYPE& type)
    : CTypedOutputPin(owner, name, type), m_demux(owner), m_pinName(name)
{
}

HRESULT CDemuxOutputPin::MapPID(ULONG count, const ULONG* pids, MEDIA_SAMPLE_CONTENT content)
{
    return m_demux.Map(this, count, pids, content);
}

HRESULT CDemuxOutputPin::UnmapPID(ULONG count, const ULONG* pids) { return m_demux.Unmap(this, count, pids); }

HRESULT CDemuxOutputPin::MapStreamId(ULONG streamId, DWORD content, ULONG, int)
{
    return m_demux.MapStream(this, streamId, content);
}

HRESULT CDemuxOutputPin::UnmapStreamId(ULONG count, const ULONG* ids) { return m_demux.UnmapStreams(this, count, ids); }

// ---- the sections filter -----------------------------------------------------------------

class CSectionHub;

class CSectionStream final : public IMpeg2SectionStream {
public:
    CSectionStream(std::shared_ptr<CSectionHub> hub, WORD pid, BYTE tableId, const MPEG2_FILTER* filter)
        : m_hub(std::move(hub)), m_pid(pid), m_tableId(tableId)
    {
        if (filter && filter->fSpecifyTableIdExtension) {
            m_useExtension = true;
            m_extension = filter->TableIdExtension;
        }
    }
    ~CSectionStream() override;

    bool SupplyDataBuffer(BYTE* data, DWORD size) override
    {
        if (!data || !size)
            return false;
        std::lock_guard lock(m_lock);
        m_buffer = data;
        m_size = size;
        m_filled = -1;
        FillFromQueue();
        return true;
    }
    bool TakeFilledBuffer(LONG* result) override
    {
        std::lock_guard lock(m_lock);
        if (m_filled < 0)
            return false;
        if (result)
            *result = m_filled;
        m_buffer = nullptr;
        m_filled = -1;
        return true;
    }
    void WaitForBuffer(DWORD ms) override
    {
        if (PerformanceCounterIsManual()) {
            WaitOnGraphClock(ms);
            return;
        }
        std::unique_lock lock(m_lock);
        m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_filled >= 0; });
    }

    // A section of the stream's PID.
    void Offer(const std::vector<BYTE>& section)
    {
        if (section[0] != m_tableId)
            return;
        if (m_useExtension && (section.size() < 5 || WORD(section[3] << 8 | section[4]) != m_extension))
            return;
        std::lock_guard lock(m_lock);
        if (m_queue.size() < kQueuedSections)
            m_queue.push_back(section);
        FillFromQueue();
        m_arrived.notify_all();
    }
    WORD Pid() const { return m_pid; }

private:
    void FillFromQueue()
    {
        if (!m_buffer || m_filled >= 0 || m_queue.empty())
            return;
        const std::vector<BYTE>& next = m_queue.front();
        const size_t n = std::min<size_t>(next.size(), m_size);
        std::memcpy(m_buffer, next.data(), n);
        m_filled = LONG(n);
        m_queue.pop_front();
    }

    std::shared_ptr<CSectionHub> m_hub;
    WORD m_pid;
    BYTE m_tableId;
    bool m_useExtension = false;
    WORD m_extension = 0;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    BYTE* m_buffer = nullptr;
    DWORD m_size = 0;
    LONG m_filled = -1;
    std::deque<std::vector<BYTE>> m_queue;
};

// What the sections filter and its readers share: the open streams, the
// sections being gathered per PID and the PID map of the upstream pin.
class CSectionHub final : public IMpeg2Data, public std::enable_shared_from_this<CSectionHub> {
public:
    std::unique_ptr<IMpeg2SectionStream> GetStreamOfSections(WORD pid, BYTE tableId,
                                                             const MPEG2_FILTER* filter) override
    {
        if (pid >= kPidCount)
            return nullptr;
        IMPEG2PIDMap* map = TakePidMap();
        if (!map)
            return nullptr;
        auto stream = std::make_unique<CSectionStream>(shared_from_this(), pid, tableId, filter);
        bool firstOfPid = false;
        {
            std::lock_guard lock(m_lock);
            firstOfPid = ++m_pidUsers[pid] == 1;
            m_streams.push_back(stream.get());
        }
        const ULONG mapped = pid;
        const HRESULT hr = firstOfPid ? map->MapPID(1, &mapped, MEDIA_TRANSPORT_PACKET) : S_OK;
        map->Release();
        if (FAILED(hr))
            return nullptr; // the stream's end takes it out again
        return stream;
    }

    void Close(CSectionStream* stream)
    {
        bool lastOfPid = false;
        {
            std::lock_guard lock(m_lock);
            std::erase(m_streams, stream);
            lastOfPid = --m_pidUsers[stream->Pid()] == 0;
            if (lastOfPid)
                m_gathering[stream->Pid()].clear();
        }
        if (IMPEG2PIDMap* map = lastOfPid ? TakePidMap() : nullptr) {
            const ULONG pid = stream->Pid();
            map->UnmapPID(1, &pid);
            map->Release();
        }
    }

    // The upstream pin (not counted): set while the filter's input is connected.
    void SetUpstream(IPin* pin)
    {
        std::lock_guard lock(m_lock);
        m_upstream = pin;
        for (auto& gathered : m_gathering)
            gathered.clear();
    }

    void TakePacket(const BYTE* packet)
    {
        if (packet[0] != 0x47)
            return;
        const int pid = PacketPid(packet);
        const auto [payload, length] = PacketPayload(packet);
        if (!length)
            return;
        std::vector<std::vector<BYTE>> complete;
        {
            std::lock_guard lock(m_lock);
            if (!m_pidUsers[size_t(pid)])
                return;
            std::vector<BYTE>& gathered = m_gathering[size_t(pid)];
            const BYTE* p = payload;
            const BYTE* end = payload + length;
            if (StartsUnit(packet)) {
                const int pointer = *p++;
                if (pointer > end - p) {
                    gathered.clear();
                    return;
                }
                if (!gathered.empty()) {
                    gathered.insert(gathered.end(), p, p + pointer);
                    Complete(gathered, &complete);
                }
                gathered.clear();
                // The sections that start here, up to the stuffing.
                for (p += pointer; p < end && *p != 0xFF;) {
                    gathered.assign(p, end);
                    const size_t used = Complete(gathered, &complete);
                    if (!used)
                        break;
                    gathered.clear();
                    p += used;
                }
            } else if (!gathered.empty()) {
                gathered.insert(gathered.end(), p, end);
                if (Complete(gathered, &complete))
                    gathered.clear();
            }
        }
        if (complete.empty())
            return;
        std::lock_guard lock(m_lock);
        for (const std::vector<BYTE>& section : complete)
            for (CSectionStream* stream : m_streams)
                if (stream->Pid() == pid)
                    stream->Offer(section);
    }

private:
    // Moves a whole section at the start of `gathered` into `complete`;
    // answers the bytes it took (0 while the section is still short).
    static size_t Complete(const std::vector<BYTE>& gathered, std::vector<std::vector<BYTE>>* complete)
    {
        if (gathered.size() < 3)
            return 0;
        const size_t total = 3 + size_t((gathered[1] & 0x0F) << 8 | gathered[2]);
        if (gathered.size() < total)
            return 0;
        complete->emplace_back(gathered.begin(), gathered.begin() + long(total));
        return total;
    }

    IMPEG2PIDMap* TakePidMap()
    {
        std::lock_guard lock(m_lock);
        IMPEG2PIDMap* map = nullptr;
        if (m_upstream)
            m_upstream->QueryInterface(IID_IMPEG2PIDMap, reinterpret_cast<void**>(&map));
        return map;
    }

    std::recursive_mutex m_lock;
    IPin* m_upstream = nullptr;
    std::vector<CSectionStream*> m_streams;
    std::array<int, kPidCount> m_pidUsers{};
    std::array<std::vector<BYTE>, kPidCount> m_gathering;
};

CSectionStream::~CSectionStream() { m_hub->Close(this); }

class IMpeg2DataSource : public IUnknown {
public:
    virtual std::shared_ptr<IMpeg2Data> Data() = 0;

protected:
    ~IMpeg2DataSource() = default;
};

class CMpeg2SectionsFilter final : public CBaseFilter, public IMpeg2DataSource {
public:
    CMpeg2SectionsFilter()
        : CBaseFilter("Mpeg2 Sections and Tables", CLSID_Mpeg2Data),
          m_input(
              *this, "In", [](const AM_MEDIA_TYPE& t) { return t.majortype == MEDIATYPE_MPEG2_SECTIONS; },
              [this](const BYTE* data, LONG size) { return Take(data, size); },
              bda::MakeMediaType(MEDIATYPE_MPEG2_SECTIONS, MEDIASUBTYPE_MPEG2DATA)),
          m_hub(std::make_shared<CSectionHub>())
    {
        // The readers map their PIDs on the pin the input is connected to.
        m_input.onConnectionChanged = [this] {
            IPin* peer = nullptr;
            m_input.ConnectedTo(&peer);
            m_hub->SetUpstream(peer);
            SafeRelease(peer); // the connection holds it
        };
    }
    ~CMpeg2SectionsFilter() override { m_hub->SetUpstream(nullptr); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IMpeg2DataSource) {
            *object = static_cast<IMpeg2DataSource*>(this);
            AddRef();
            return S_OK;
        }
        return CBaseFilter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_input : nullptr; }
    std::shared_ptr<IMpeg2Data> Data() override { return m_hub; }

private:
    HRESULT Take(const BYTE* data, LONG size)
    {
        for (LONG offset = 0; offset + kPacketBytes <= size; offset += kPacketBytes)
            m_hub->TakePacket(data + offset);
        return S_OK;
    }

    bda::CCallbackInputPin m_input;
    std::shared_ptr<CSectionHub> m_hub;
};

} // namespace

std::shared_ptr<IMpeg2Data> GetMpeg2Data(IBaseFilter* sectionsFilter)
{
    IMpeg2DataSource* source = nullptr;
    if (!sectionsFilter ||
        FAILED(sectionsFilter->QueryInterface(IID_IMpeg2DataSource, reinterpret_cast<void**>(&source))))
        return nullptr;
    std::shared_ptr<IMpeg2Data> data = source->Data();
    source->Release();
    return data;
}

void RegisterMpeg2FilterClasses()
{
    CoRegisterInProcessClass(CLSID_MPEG2Demultiplexer, &MakeGraphObject<CMpeg2Demultiplexer>);
    CoRegisterInProcessClass(CLSID_Mpeg2Data, &MakeGraphObject<CMpeg2SectionsFilter>);
}
