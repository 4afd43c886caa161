#include "platform/dshow/TsTuner.h"

#include "platform/dshow/BdaPins.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/BdaTunerFilter.h"
#include "platform/dshow/ReferenceClock.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

constexpr int kTunerPacketBytes = 188;
// The stream is handed on in steps of this much graph time.
constexpr REFERENCE_TIME kDeliveryStep = 20 * 10'000;
// Without PCRs a file plays at a plain DVB-T multiplex rate.
constexpr double kFallbackBytesPerSecond = 2'000'000;

std::atomic<int> g_tunerSerial{0};

struct SignalSidecar {
    bool locked = true;
    LONG strength = 100, quality = 100;
};

// "[Signal]" with "lock=", "strength=", "quality=" lines; other lines are left alone.
SignalSidecar ReadSidecar(const std::string& path)
{
    SignalSidecar signal;
    std::ifstream in(path);
    std::string line;
    bool inSignal = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("[")) {
            inSignal = line == "[Signal]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSignal || equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const LONG value = std::clamp(std::atoi(line.c_str() + equals + 1), 0, 100);
        if (key == "lock")
            signal.locked = value != 0;
        else if (key == "strength")
            signal.strength = value;
        else if (key == "quality")
            signal.quality = value;
    }
    return signal;
}

char PolarisationLetter(LONG polarisation)
{
    switch (polarisation) {
    case BDA_POLARISATION_LINEAR_V: return 'V';
    case 3: return 'L';
    case 4: return 'R';
    default: return 'H';
    }
}

int64_t PcrOf(const BYTE* packet)
{
    if (!(packet[3] & 0x20) || packet[4] < 7 || !(packet[5] & 0x10))
        return -1;
    const BYTE* p = packet + 6;
    const int64_t base = int64_t(p[0]) << 25 | int64_t(p[1]) << 17 | int64_t(p[2]) << 9 | int64_t(p[3]) << 1 |
                         p[4] >> 7;
    const int64_t extension = (p[4] & 1) << 8 | p[5];
    return base * 300 + extension;
}

// The file's whole packets, read at once (empty when it cannot be read).
std::vector<BYTE> ReadWholePackets(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    std::vector<BYTE> stream(size > 0 ? size_t(size) / kTunerPacketBytes * kTunerPacketBytes : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(stream.data()), std::streamsize(stream.size())))
        return {};
    return stream;
}

class CTsTunerFilter final : public CBdaTunerFilter {
public:
    CTsTunerFilter(const TsTunerSetup& setup, const CLSID& provider)
        : CBdaTunerFilter(setup.friendlyName.c_str()), m_setup(setup), m_provider(provider),
          m_clock([this](REFERENCE_TIME due) { return DeliverDue(due); })
    {
    }
    ~CTsTunerFilter() override { m_clock.Stop(); }

    void StopDelivery() override { m_clock.Stop(); }
    void StartDelivery() override
    {
        if (m_clock.Running())
            return;
        {
            std::lock_guard lock(FilterLock());
            m_lastDue = GraphClockTime();
            m_owed = 0;
        }
        m_clock.Start(m_lastDue + kDeliveryStep);
    }

    CLSID ProviderClass() override { return m_provider; }
    HRESULT Tune(const BdaTuning& tuning) override
    {
        const std::string path = m_setup.folder + "/" + TransportStreamFileName(m_setup.networkType, tuning);
        std::vector<BYTE> stream = ReadWholePackets(path);
        const SignalSidecar signal = stream.empty() ? SignalSidecar{false, 0, 0}
                                                    : ReadSidecar(path.substr(0, path.size() - 3) + ".ini");
        std::lock_guard lock(FilterLock());
        m_stream = signal.locked ? std::move(stream) : std::vector<BYTE>{};
        m_signal = signal;
        m_position = 0;
        m_owed = 0;
        const double rate = TransportStreamBitRate(m_stream);
        m_bytesPerSecond = rate > 0 ? rate : kFallbackBytesPerSecond;
        return S_OK;
    }

    HRESULT GetControlNode(ULONG inputPin, ULONG outputPin, ULONG nodeType, IUnknown** node) override
    {
        if (!node)
            return E_POINTER;
        *node = nullptr;
        if (inputPin != 0 || outputPin != 1 || nodeType != 0)
            return E_INVALIDARG;
        *node = static_cast<IBDA_Topology*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT get_SignalStrength(LONG* strength) override
    {
        if (!strength)
            return E_POINTER;
        std::lock_guard lock(FilterLock());
        *strength = m_signal.strength;
        return S_OK;
    }
    HRESULT get_SignalQuality(LONG* quality) override
    {
        if (!quality)
            return E_POINTER;
        std::lock_guard lock(FilterLock());
        *quality = m_signal.quality;
        return S_OK;
    }
    HRESULT get_SignalLocked(BOOL* locked) override
    {
        if (!locked)
            return E_POINTER;
        std::lock_guard lock(FilterLock());
        *locked = m_signal.locked ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT put_Range(ULONG range) override
    {
        m_range = range;
        return S_OK;
    }
    HRESULT get_Range(ULONG* range) override { return range ? (*range = m_range, S_OK) : E_POINTER; }

private:
    // The packets the bit rate owes since the last step.
    REFERENCE_TIME DeliverDue(REFERENCE_TIME due)
    {
        std::lock_guard lock(FilterLock());
        m_owed += m_bytesPerSecond * double(due - m_lastDue) / double(kReferenceTimePerSecond);
        m_lastDue = due;
        if (m_stream.empty()) {
            m_owed = 0;
            return due + kDeliveryStep;
        }
        size_t bytes = size_t(m_owed) / kTunerPacketBytes * kTunerPacketBytes;
        m_owed -= double(bytes);
        while (bytes) {
            const size_t part = std::min(bytes, m_stream.size() - m_position);
            m_output.Deliver(m_stream.data() + m_position, LONG(part));
            m_position = (m_position + part) % m_stream.size();
            bytes -= part;
        }
        return due + kDeliveryStep;
    }

    TsTunerSetup m_setup;
    CLSID m_provider;
    std::vector<BYTE> m_stream;
    SignalSidecar m_signal{false, 0, 0};
    size_t m_position = 0;
    double m_bytesPerSecond = kFallbackBytesPerSecond, m_owed = 0;
    REFERENCE_TIME m_lastDue = 0;
    ULONG m_range = 0;
    CClockedJob m_clock;
};

// A tuner of another network type takes no provider of these.
CLSID ProviderOfNetwork(int networkType)
{
    switch (networkType) {
    case 1: return CLSID_DVBCNetworkProvider;
    case 2: return CLSID_DVBSNetworkProvider;
    case 3: return CLSID_DVBTNetworkProvider;
    default: return GUID_NULL;
    }
}

} // namespace

std::string TransportStreamFileName(int networkType, const BdaTuning& tuning)
{
    char name[96];
    if (networkType == 2)
        std::snprintf(name, sizeof name, "%ld_%c_%ld_%s.ts", long(tuning.frequency),
                      PolarisationLetter(tuning.polarisation), long(tuning.symbolRate),
                      tuning.HighBand() ? "high" : "low");
    else
        std::snprintf(name, sizeof name, "%ld.ts", long(tuning.frequency));
    return name;
}

double TransportStreamBitRate(const std::vector<BYTE>& stream)
{
    int pcrPid = -1;
    int64_t firstPcr = -1, lastPcr = -1;
    size_t firstAt = 0, lastAt = 0;
    for (size_t at = 0; at + kTunerPacketBytes <= stream.size(); at += kTunerPacketBytes) {
        const BYTE* packet = stream.data() + at;
        const int pid = (packet[1] & 0x1F) << 8 | packet[2];
        const int64_t pcr = packet[0] == 0x47 ? PcrOf(packet) : -1;
        if (pcr < 0 || (pcrPid >= 0 && pid != pcrPid))
            continue;
        if (pcrPid < 0) {
            pcrPid = pid;
            firstPcr = pcr;
            firstAt = at;
        }
        lastPcr = pcr;
        lastAt = at;
    }
    if (lastPcr <= firstPcr)
        return 0;
    return double(lastAt - firstAt) * 27'000'000.0 / double(lastPcr - firstPcr);
}

CTransportStreamTuner::CTransportStreamTuner(TsTunerSetup setup)
{
    RegisterBdaClasses();
    char serial[16];
    std::snprintf(serial, sizeof serial, "%04d", ++g_tunerSerial);
    const std::string path = std::string("\\\\?\\ts#tuner#") + serial + "#" +
                             "{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\tuner";
    m_displayName = "@device:pnp:" + path;
    const CLSID provider = ProviderOfNetwork(setup.networkType);
    const std::string name = setup.friendlyName;
    m_entries.push_back(
        RegisterCaptureDevice({KSCATEGORY_BDA_NETWORK_TUNER,
                               m_displayName,
                               name,
                               GUID_NULL,
                               DeviceFilterMakerOf([setup, provider] { return new CTsTunerFilter(setup, provider); }),
                               {{"DevicePath", path}}}));
    m_entries.push_back(RegisterCaptureDevice({KSCATEGORY_BDA_RECEIVER_COMPONENT,
                                               m_displayName + "#receiver",
                                               name + " Receiver",
                                               GUID_NULL,
                                               DeviceFilterMakerOf([] { return bda::MakeReceiverFilter(); }),
                                               {}}));
    m_interfaceKey = EnterDeviceInterfaceRecords(KSCATEGORY_BDA_NETWORK_TUNER, path, name,
                                                 std::string("TS\\TUNER\\") + serial);
}

CTransportStreamTuner::~CTransportStreamTuner()
{
    for (int id : m_entries)
        UnregisterCaptureDevice(id);
    RemoveDeviceClassKey(m_interfaceKey);
}
