/*
 * Enters DVB adapters 0 to 7 as BDA tuner and receiver devices and implements the tuner filter
 * behind them. The libdvbv5 functions are called through a table filled once at run time;
 * registration gives up unless the table is complete, so the filter calls its entries without
 * testing them. The frontend handle opened with the filter serves both tuning and statistics,
 * under one mutex. The transport stream takes a separate path: a worker thread, living from
 * StartDelivery to StopDelivery, reads it from the adapter's dvr0 device and passes it to the
 * output pin.
 */
#include "platform/dshow/LinuxDvbTuner.h"

#include "platform/dshow/Bda.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/BdaTunerFilter.h"

#include <libdvbv5/dvb-demux.h>
#include <libdvbv5/dvb-fe.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// The library's entry points, looked up once.
struct DvbLibrary {
    // The types come from the library's headers, so calls are checked at compile time though the
    // symbols are found at run time.
    decltype(&dvb_fe_open) open = nullptr;
    decltype(&dvb_fe_close) close = nullptr;
    decltype(&dvb_set_sys) setSystem = nullptr;
    decltype(&dvb_fe_store_parm) store = nullptr;
    decltype(&dvb_fe_set_parms) apply = nullptr;
    decltype(&dvb_fe_get_stats) readStats = nullptr;
    decltype(&dvb_fe_retrieve_stats) stat = nullptr;
    decltype(&dvb_dmx_open) openDemux = nullptr;
    decltype(&dvb_dmx_close) closeDemux = nullptr;
    decltype(&dvb_set_pesfilter) pesFilter = nullptr;

    bool Usable() const
    {
        return open && close && setSystem && store && apply && readStats && stat && openDemux && closeDemux &&
               pesFilter;
    }
};

const DvbLibrary& Library()
{
    // The handle is not closed, because the pointers stay in use for the life of the process.
    // Without the library the table stays null and Usable answers false.
    static const DvbLibrary library = [] {
        DvbLibrary l;
        void* handle = dlopen("libdvbv5.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return l;
        auto find = [handle](auto& entry, const char* name) {
            // A symbol the installed library lacks leaves null here.
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
        };
        find(l.open, "dvb_fe_open");
        find(l.close, "dvb_fe_close");
        find(l.setSystem, "dvb_set_sys");
        find(l.store, "dvb_fe_store_parm");
        find(l.apply, "dvb_fe_set_parms");
        find(l.readStats, "dvb_fe_get_stats");
        find(l.stat, "dvb_fe_retrieve_stats");
        find(l.openDemux, "dvb_dmx_open");
        find(l.closeDemux, "dvb_dmx_close");
        find(l.pesFilter, "dvb_set_pesfilter");
        return l;
    }();
    return library;
}

// Translates the BDA constellation into the kernel's; a value not listed leaves the choice to the
// frontend with QAM_AUTO.
fe_modulation_t ModulationOf(LONG bda)
{
    switch (bda) {
    case BDA_MOD_16QAM: return QAM_16;
    case BDA_MOD_32QAM: return QAM_32;
    case BDA_MOD_64QAM: return QAM_64;
    case 7: return QAM_128;
    case 11: return QAM_256;
    case BDA_MOD_QPSK: return QPSK;
    default: return QAM_AUTO;
    }
}

// The first recognised system in the frontend's own order decides: a device listing DVB-T before
// DVB-C counts as terrestrial. GUID_NULL means none was recognised.
CLSID ProviderOfSystems(const dvb_v5_fe_parms& frontend)
{
    for (int i = 0; i < frontend.num_systems; ++i)
        switch (frontend.systems[i]) {
        case SYS_DVBT:
        case SYS_DVBT2: return CLSID_DVBTNetworkProvider;
        case SYS_DVBC_ANNEX_A: return CLSID_DVBCNetworkProvider;
        case SYS_DVBS:
        case SYS_DVBS2: return CLSID_DVBSNetworkProvider;
        default: break;
        }
    return GUID_NULL;
}

class CLinuxDvbTunerFilter final : public CBdaTunerFilter {
public:
    CLinuxDvbTunerFilter(int adapter, const std::string& name) : CBdaTunerFilter(name.c_str()), m_adapter(adapter)
    {
        // A failed open leaves null: the filter still exists, but Tune answers E_FAIL and the
        // statistics read as 0.
        m_frontend = Library().open(adapter, 0, 0, 0);
        if (m_frontend)
            m_provider = ProviderOfSystems(*m_frontend);
    }
    ~CLinuxDvbTunerFilter() override
    {
        // The worker uses this object, and destroying a std::thread that is still joinable would
        // terminate the process.
        StopReading();
        if (m_frontend)
            Library().close(m_frontend);
    }

    void StopDelivery() override { StopReading(); }
    void StartDelivery() override { StartReading(); }

    CLSID ProviderClass() override { return m_provider; }
    HRESULT Tune(const BdaTuning& tuning) override
    {
        if (!m_frontend)
            return E_FAIL;
        const DvbLibrary& dvb = Library();
        std::lock_guard lock(m_frontendLock);
        if (m_provider == CLSID_DVBSNetworkProvider) {
            const bool high = tuning.HighBand();
            const LONG oscillator = high ? tuning.highOscillator : tuning.lowOscillator;
            dvb.setSystem(m_frontend, SYS_DVBS);
            // The LNB mixes the signal down, so the frontend gets the distance to the oscillator
            // in kHz: 11778000 with an oscillator of 10600000 gives 1178000. The absolute value
            // covers an oscillator above the signal: 4000000 with 5150000 gives 1150000.
            dvb.store(m_frontend, DTV_FREQUENCY, uint32_t(std::labs(tuning.frequency - oscillator)));
            // The supply voltage selects the polarisation in the LNB, and the tone below selects
            // its band.
            dvb.store(m_frontend, DTV_VOLTAGE,
                      tuning.polarisation == BDA_POLARISATION_LINEAR_V ? SEC_VOLTAGE_13 : SEC_VOLTAGE_18);
            dvb.store(m_frontend, DTV_TONE, high ? SEC_TONE_ON : SEC_TONE_OFF);
        } else {
            dvb.setSystem(m_frontend, m_provider == CLSID_DVBCNetworkProvider ? SYS_DVBC_ANNEX_A : SYS_DVBT);
            // Cable and terrestrial frontends take Hz where satellite ones take kHz: 474000
            // becomes 474000000.
            dvb.store(m_frontend, DTV_FREQUENCY, uint32_t(tuning.frequency) * 1000u);
        }
        // From thousands of symbols to symbols per second: 6900 becomes 6900000. Zero or less
        // stores nothing.
        if (tuning.symbolRate > 0)
            dvb.store(m_frontend, DTV_SYMBOL_RATE, uint32_t(tuning.symbolRate) * 1000u);
        dvb.store(m_frontend, DTV_MODULATION, ModulationOf(tuning.modulation));
        dvb.store(m_frontend, DTV_INVERSION, INVERSION_AUTO);
        // The calls above only fill the handle's property list; this one sends it to the driver.
        // S_OK means the settings were accepted, not that the signal is locked, which
        // get_SignalLocked tells.
        return dvb.apply(m_frontend) == 0 ? S_OK : E_FAIL;
    }

    HRESULT GetControlNode(ULONG inputPin, ULONG outputPin, ULONG nodeType, IUnknown** node) override
    {
        if (!node)
            return E_POINTER;
        *node = nullptr;
        // Only node type 0 between input pin 0 and output pin 1 exists, and the filter itself
        // plays that node.
        if (inputPin != 0 || outputPin != 1 || nodeType != 0)
            return E_INVALIDARG;
        *node = static_cast<IBDA_Topology*>(this);
        AddRef();
        return S_OK;
    }
    // The frontend's relative strength (0-65535) in percent.
    HRESULT get_SignalStrength(LONG* strength) override
    {
        if (!strength)
            return E_POINTER;
        *strength = LONG(Stat(DTV_STAT_SIGNAL_STRENGTH) * 100 / 65535);
        return S_OK;
    }
    // Poor, ok and good as a third, two thirds and all of it.
    HRESULT get_SignalQuality(LONG* quality) override
    {
        // Integer division gives 33, 66 and 100 for the levels 1, 2 and 3; a failed reading gives
        // 0.
        if (!quality)
            return E_POINTER;
        *quality = LONG(std::min<uint32_t>(Stat(DTV_QUALITY), 3) * 100 / 3);
        return S_OK;
    }
    HRESULT get_SignalLocked(BOOL* locked) override
    {
        // Only the full lock bit counts; a status with just signal or carrier bits is not locked.
        if (!locked)
            return E_POINTER;
        *locked = (Stat(DTV_STATUS) & FE_HAS_LOCK) ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT put_Range(ULONG range) override
    {
        m_range = range;
        return S_OK;
    }
    HRESULT get_Range(ULONG* range) override { return range ? (*range = m_range, S_OK) : E_POINTER; }

private:
    uint32_t Stat(unsigned command)
    {
        if (!m_frontend)
            return 0;
        std::lock_guard lock(m_frontendLock);
        uint32_t value = 0;
        // The first call refreshes the library's stored statistics, the second picks one of them.
        // A failure of either reads as 0, which callers report as no signal or no lock.
        if (Library().readStats(m_frontend) != 0 || Library().stat(m_frontend, command, &value) != 0)
            return 0;
        return value;
    }

    // The demultiplexer's tap of every PID into the DVR device, read on a worker.
    void StartReading()
    {
        // A joinable thread means delivery is already running, so a second start changes nothing.
        if (m_reader.joinable())
            return;
        m_demux = Library().openDemux(m_adapter, 0);
        if (m_demux < 0)
            return;
        // PIDs have 13 bits, up to 0x1FFF; the kernel takes 0x2000 as the whole stream. The buffer
        // holds 1024 packets of 188 bytes, 192512 bytes.
        constexpr int kAllPids = 0x2000, kTapBytes = 188 * 1024;
        // The tap sends the packets to dvr0 for as long as the demultiplexer stays open, so
        // m_demux is kept until StopReading.
        Library().pesFilter(m_demux, kAllPids, DMX_PES_OTHER, DMX_OUT_TS_TAP, kTapBytes);
        char path[64];
        std::snprintf(path, sizeof path, "/dev/dvb/adapter%d/dvr0", m_adapter);
        m_dvr = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Cleared before the thread starts, or the flag left by an earlier stop would end it at
        // once.
        m_stopping = false;
        m_reader = std::thread([this] { ReadStream(); });
    }
    void StopReading()
    {
        // The order matters: flag, join, then close. Closing earlier would leave the worker
        // polling a descriptor number that may already belong to another file. Without a running
        // worker this does no more than close what is open.
        m_stopping = true;
        if (m_reader.joinable())
            m_reader.join();
        if (m_dvr >= 0)
            ::close(m_dvr);
        if (m_demux >= 0)
            Library().closeDemux(m_demux);
        m_dvr = m_demux = -1;
    }
    void ReadStream()
    {
        // Room for 348 whole transport packets, 65424 bytes.
        std::vector<BYTE> buffer(188 * 348);
        while (!m_stopping && m_dvr >= 0) {
            pollfd ready{m_dvr, POLLIN, 0};
            // The 100 ms limit lets the loop see m_stopping even when no data arrives, which
            // bounds the wait in StopReading.
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t got = ::read(m_dvr, buffer.data(), buffer.size());
            // An empty or failed read is passed over and the loop polls again.
            if (got > 0)
                m_output.Deliver(buffer.data(), LONG(got));
        }
    }

    int m_adapter;
    dvb_v5_fe_parms* m_frontend = nullptr;
    CLSID m_provider{};
    std::mutex m_frontendLock;
    ULONG m_range = 0;
    int m_demux = -1, m_dvr = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_reader;
};

} // namespace

int RegisterLinuxDvbTuners()
{
    // The static runs the search once; later calls get the same count without entering devices
    // twice.
    static const int entered = [] {
        if (!Library().Usable())
            return 0;
        RegisterBdaClasses();
        int count = 0;
        for (int adapter = 0; adapter < 8; ++adapter) {
            char frontend[64];
            std::snprintf(frontend, sizeof frontend, "/dev/dvb/adapter%d/frontend0", adapter);
            // A gap in the adapter numbers does not end the search.
            if (!std::filesystem::exists(frontend))
                continue;
            // Opened only to read the name, and closed again so that the filter can open the
            // frontend later. The name is copied first, as closing frees the structure.
            dvb_v5_fe_parms* parms = Library().open(adapter, 0, 0, 0);
            if (!parms)
                continue;
            const std::string name = parms->info.name;
            Library().close(parms);
            char path[96];
            std::snprintf(path, sizeof path, "\\\\?\\dvb#adapter%d#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\tuner",
                          adapter);
            const std::string display = std::string("@device:pnp:") + path;
            // Adapter and name are captured by value because the maker runs after this loop has
            // moved on.
            RegisterCaptureDevice(
                {KSCATEGORY_BDA_NETWORK_TUNER,
                 display,
                 name,
                 GUID_NULL,
                 DeviceFilterMakerOf([adapter, name] { return new CLinuxDvbTunerFilter(adapter, name); }),
                 {{"DevicePath", path}}});
            // The suffix keeps the receiver's display name apart from the tuner's.
            RegisterCaptureDevice({KSCATEGORY_BDA_RECEIVER_COMPONENT,
                                   display + "#receiver",
                                   name + " Receiver",
                                   GUID_NULL,
                                   DeviceFilterMakerOf([] { return bda::MakeReceiverFilter(); }),
                                   {}});
            EnterDeviceInterfaceRecords(KSCATEGORY_BDA_NETWORK_TUNER, path, name,
                                        "DVB\\ADAPTER" + std::to_string(adapter));
            ++count;
        }
        return count;
    }();
    return entered;
}
