// The tuning model's plain objects: locators, tuning spaces and tune
// requests hold what is put into them; the network providers pass a tune
// request on to the tuner connected to their output.
#include "platform/dshow/Bda.h"
#include "platform/dshow/BdaPins.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/RefCounted.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "platform/dshow/ObjectMaker.h"

#include <memory>
#include <string>

namespace {

template <class T, class I>
HRESULT AnswerAs(T* self, void** object)
{
    *object = static_cast<I*>(self);
    self->AddRef();
    return S_OK;
}

#define TEV_BDA_VALUE(Name)                                                                                            \
    HRESULT put_##Name(LONG value) override                                                                            \
    {                                                                                                                  \
        m_##Name = value;                                                                                              \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT get_##Name(LONG* value) override                                                                           \
    {                                                                                                                  \
        if (!value)                                                                                                    \
            return E_POINTER;                                                                                          \
        *value = m_##Name;                                                                                             \
        return S_OK;                                                                                                   \
    }

// Every locator holds every value; its class decides which interfaces it answers.
class CLocator final : public RefCounted<IDVBTLocator, IDVBSLocator> {
public:
    explicit CLocator(REFCLSID kind) : m_kind(kind) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_ILocator)
            return AnswerAs<CLocator, IDVBTLocator>(this, object);
        if (iid == IID_IDVBTLocator && m_kind == CLSID_DVBTLocator)
            return AnswerAs<CLocator, IDVBTLocator>(this, object);
        if (iid == IID_IDVBSLocator && m_kind == CLSID_DVBSLocator)
            return AnswerAs<CLocator, IDVBSLocator>(this, object);
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return RefCounted::AddRef(); }
    ULONG Release() override { return RefCounted::Release(); }

    TEV_BDA_VALUE(CarrierFrequency)
    TEV_BDA_VALUE(InnerFEC)
    TEV_BDA_VALUE(InnerFECRate)
    TEV_BDA_VALUE(Modulation)
    TEV_BDA_VALUE(OuterFEC)
    TEV_BDA_VALUE(OuterFECRate)
    TEV_BDA_VALUE(SymbolRate)
    TEV_BDA_VALUE(Bandwidth)
    TEV_BDA_VALUE(HAlpha)
    TEV_BDA_VALUE(Guard)
    TEV_BDA_VALUE(Mode)
    TEV_BDA_VALUE(SignalPolarisation)
    HRESULT put_LPInnerFEC(LONG value) override { return (m_LPInnerFEC = value), S_OK; }
    HRESULT put_LPInnerFECRate(LONG value) override { return (m_LPInnerFECRate = value), S_OK; }
    HRESULT put_OtherFrequencyInUse(BOOL value) override { return (m_otherFrequency = value), S_OK; }
    // A new locator leaves the orbit at 0 (east), as no satellite position was put.
    HRESULT get_WestPosition(BOOL* value) override { return value ? (*value = FALSE, S_OK) : E_POINTER; }
    HRESULT get_OrbitalPosition(LONG* value) override { return value ? (*value = BDA_NOT_SET, S_OK) : E_POINTER; }
    HRESULT get_Azimuth(LONG* value) override { return value ? (*value = BDA_NOT_SET, S_OK) : E_POINTER; }
    HRESULT get_Elevation(LONG* value) override { return value ? (*value = BDA_NOT_SET, S_OK) : E_POINTER; }
    HRESULT Clone(ILocator** copy) override
    {
        if (!copy)
            return E_POINTER;
        auto* made = new CLocator(m_kind);
        made->CopyValues(*this);
        *copy = static_cast<IDVBTLocator*>(made);
        return S_OK;
    }

private:
    void CopyValues(const CLocator& o)
    {
        m_kind = o.m_kind;
        m_CarrierFrequency = o.m_CarrierFrequency;
        m_InnerFEC = o.m_InnerFEC;
        m_InnerFECRate = o.m_InnerFECRate;
        m_Modulation = o.m_Modulation;
        m_OuterFEC = o.m_OuterFEC;
        m_OuterFECRate = o.m_OuterFECRate;
        m_SymbolRate = o.m_SymbolRate;
        m_Bandwidth = o.m_Bandwidth;
        m_HAlpha = o.m_HAlpha;
        m_Guard = o.m_Guard;
        m_Mode = o.m_Mode;
        m_SignalPolarisation = o.m_SignalPolarisation;
        m_LPInnerFEC = o.m_LPInnerFEC;
        m_LPInnerFECRate = o.m_LPInnerFECRate;
        m_otherFrequency = o.m_otherFrequency;
    }

    CLSID m_kind;
    LONG m_CarrierFrequency = BDA_NOT_SET, m_InnerFEC = BDA_NOT_SET, m_InnerFECRate = BDA_NOT_SET,
         m_Modulation = BDA_NOT_SET, m_OuterFEC = BDA_NOT_SET, m_OuterFECRate = BDA_NOT_SET, m_SymbolRate = BDA_NOT_SET,
         m_Bandwidth = BDA_NOT_SET, m_HAlpha = BDA_NOT_SET, m_Guard = BDA_NOT_SET, m_Mode = BDA_NOT_SET,
         m_SignalPolarisation = BDA_NOT_SET, m_LPInnerFEC = BDA_NOT_SET, m_LPInnerFECRate = BDA_NOT_SET;
    BOOL m_otherFrequency = FALSE;
};

class CTuneRequest final : public RefCounted<IDVBTuneRequest> {
public:
    explicit CTuneRequest(ITuningSpace* space) : m_space(space) { m_space->AddRef(); }
    ~CTuneRequest() override
    {
        SafeRelease(m_locator);
        SafeRelease(m_space);
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_ITuneRequest || iid == IID_IDVBTuneRequest)
            return AnswerAs<CTuneRequest, IDVBTuneRequest>(this, object);
        return E_NOINTERFACE;
    }
    HRESULT get_TuningSpace(ITuningSpace** space) override
    {
        if (!space)
            return E_POINTER;
        *space = m_space;
        m_space->AddRef();
        return S_OK;
    }
    HRESULT put_Locator(ILocator* locator) override
    {
        if (!locator)
            return E_POINTER;
        locator->AddRef();
        SafeRelease(m_locator);
        m_locator = locator;
        return S_OK;
    }
    HRESULT get_Locator(ILocator** locator) override
    {
        if (!locator)
            return E_POINTER;
        *locator = m_locator;
        if (!m_locator)
            return S_FALSE;
        m_locator->AddRef();
        return S_OK;
    }
    TEV_BDA_VALUE(ONID)
    TEV_BDA_VALUE(TSID)
    TEV_BDA_VALUE(SID)

private:
    ITuningSpace* m_space;
    ILocator* m_locator = nullptr;
    LONG m_ONID = BDA_NOT_SET, m_TSID = BDA_NOT_SET, m_SID = BDA_NOT_SET;
};

class CTuningSpace final : public RefCounted<IDVBSTuningSpace> {
public:
    explicit CTuningSpace(bool satellite) : m_satellite(satellite) {}
    ~CTuningSpace() override { SafeRelease(m_defaultLocator); }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_ITuningSpace || iid == IID_IDVBTuningSpace2 ||
            (iid == IID_IDVBSTuningSpace && m_satellite))
            return AnswerAs<CTuningSpace, IDVBSTuningSpace>(this, object);
        return E_NOINTERFACE;
    }
    HRESULT get_NetworkType(CLSID* provider) override { return provider ? (*provider = m_provider, S_OK) : E_POINTER; }
    HRESULT put_NetworkType(REFCLSID provider) override { return (m_provider = provider), S_OK; }
    HRESULT put_FrequencyMapping(const char* mapping) override
    {
        return mapping ? (m_mapping = mapping, S_OK) : E_POINTER;
    }
    HRESULT put_DefaultLocator(ILocator* locator) override
    {
        if (locator)
            locator->AddRef();
        SafeRelease(m_defaultLocator);
        m_defaultLocator = locator;
        return S_OK;
    }
    HRESULT get_DefaultLocator(ILocator** locator) override
    {
        if (!locator)
            return E_POINTER;
        *locator = m_defaultLocator;
        if (!m_defaultLocator)
            return S_FALSE;
        m_defaultLocator->AddRef();
        return S_OK;
    }
    HRESULT CreateTuneRequest(ITuneRequest** request) override
    {
        if (!request)
            return E_POINTER;
        *request = new CTuneRequest(this);
        return S_OK;
    }
    TEV_BDA_VALUE(SystemType)
    HRESULT put_NetworkID(LONG id) override { return (m_networkId = id), S_OK; }
    TEV_BDA_VALUE(LowOscillator)
    TEV_BDA_VALUE(HighOscillator)
    TEV_BDA_VALUE(LNBSwitch)
    TEV_BDA_VALUE(SpectralInversion)
    HRESULT put_InputRange(const char* range) override { return range ? (m_inputRange = range, S_OK) : E_POINTER; }

private:
    bool m_satellite;
    CLSID m_provider{};
    std::string m_mapping, m_inputRange;
    ILocator* m_defaultLocator = nullptr;
    LONG m_SystemType = BDA_NOT_SET, m_networkId = BDA_NOT_SET, m_LowOscillator = BDA_NOT_SET,
         m_HighOscillator = BDA_NOT_SET, m_LNBSwitch = BDA_NOT_SET, m_SpectralInversion = BDA_NOT_SET;
};

#undef TEV_BDA_VALUE

// What a tune request asks of the tuner: its locator's values and, for a
// satellite space, the LNB's.
BdaTuning TuningOf(ITuneRequest* request, REFCLSID provider)
{
    BdaTuning tuning;
    tuning.provider = provider;
    ILocator* locator = nullptr;
    if (request->get_Locator(&locator) == S_OK) {
        locator->get_CarrierFrequency(&tuning.frequency);
        locator->get_SymbolRate(&tuning.symbolRate);
        locator->get_Modulation(&tuning.modulation);
        IDVBSLocator* satellite = nullptr;
        if (SUCCEEDED(locator->QueryInterface(IID_IDVBSLocator, reinterpret_cast<void**>(&satellite)))) {
            satellite->get_SignalPolarisation(&tuning.polarisation);
            satellite->Release();
        }
        locator->Release();
    }
    ITuningSpace* space = nullptr;
    if (SUCCEEDED(request->get_TuningSpace(&space))) {
        IDVBSTuningSpace* satellite = nullptr;
        if (SUCCEEDED(space->QueryInterface(IID_IDVBSTuningSpace, reinterpret_cast<void**>(&satellite)))) {
            satellite->get_LowOscillator(&tuning.lowOscillator);
            satellite->get_HighOscillator(&tuning.highOscillator);
            satellite->get_LNBSwitch(&tuning.lnbSwitch);
            satellite->get_SpectralInversion(&tuning.spectralInversion);
            satellite->Release();
        }
        space->Release();
    }
    return tuning;
}

// A network provider: its output feeds the tuner of its network type; a
// tune request goes to that tuner (at once, or when it connects).
class CNetworkProvider final : public CBaseFilter, public IScanningTuner {
public:
    explicit CNetworkProvider(REFCLSID clsid)
        : CBaseFilter("Network Provider", clsid), m_output(*this, "Antenna Out", bda::AntennaTypeOf(clsid))
    {
        m_output.onConnectionChanged = [this] { TuneConnectedTuner(); };
    }
    ~CNetworkProvider() override { SafeRelease(m_request); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && (iid == IID_ITuner || iid == IID_IScanningTuner))
            return AnswerAs<CNetworkProvider, IScanningTuner>(this, object);
        return CBaseFilter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_output : nullptr; }

    HRESULT put_TuneRequest(ITuneRequest* request) override
    {
        if (!request)
            return E_POINTER;
        request->AddRef();
        SafeRelease(m_request);
        m_request = request;
        return TuneConnectedTuner();
    }
    HRESULT get_TuneRequest(ITuneRequest** request) override
    {
        if (!request)
            return E_POINTER;
        *request = m_request;
        if (!m_request)
            return S_FALSE;
        m_request->AddRef();
        return S_OK;
    }
    HRESULT get_SignalStrength(LONG* strength) override
    {
        if (!strength)
            return E_POINTER;
        *strength = 0;
        IBDA_SignalStatistics* statistics = TunerStatistics();
        if (!statistics)
            return E_FAIL;
        const HRESULT hr = statistics->get_SignalStrength(strength);
        statistics->Release();
        return hr;
    }

private:
    IBaseFilter* ConnectedFilter()
    {
        IPin* peer = nullptr;
        if (m_output.ConnectedTo(&peer) != S_OK)
            return nullptr;
        PIN_INFO info{};
        peer->QueryPinInfo(&info);
        peer->Release();
        return info.pFilter;
    }
    HRESULT TuneConnectedTuner()
    {
        IBaseFilter* filter = ConnectedFilter();
        if (!filter || !m_request) {
            SafeRelease(filter);
            return S_OK;
        }
        IBdaTunerDevice* tuner = nullptr;
        HRESULT hr = filter->QueryInterface(IID_IBdaTunerDevice, reinterpret_cast<void**>(&tuner));
        filter->Release();
        if (FAILED(hr))
            return hr;
        CLSID clsid{};
        GetClassID(&clsid);
        hr = tuner->Tune(TuningOf(m_request, clsid));
        tuner->Release();
        return hr;
    }
    IBDA_SignalStatistics* TunerStatistics()
    {
        IBaseFilter* filter = ConnectedFilter();
        if (!filter)
            return nullptr;
        IBDA_Topology* topology = nullptr;
        IUnknown* node = nullptr;
        IBDA_SignalStatistics* statistics = nullptr;
        if (SUCCEEDED(filter->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology)))) {
            if (SUCCEEDED(topology->GetControlNode(0, 1, 0, &node))) {
                node->QueryInterface(IID_IBDA_SignalStatistics, reinterpret_cast<void**>(&statistics));
                node->Release();
            }
            topology->Release();
        }
        filter->Release();
        return statistics;
    }

    bda::CTypedOutputPin m_output;
    ITuneRequest* m_request = nullptr;
};

template <const CLSID& kind>
HRESULT MakeLocator(REFIID iid, void** object)
{
    auto* made = new CLocator(kind);
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

template <bool satellite>
HRESULT MakeTuningSpace(REFIID iid, void** object)
{
    auto* made = new CTuningSpace(satellite);
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

template <const CLSID& kind>
HRESULT MakeNetworkProvider(REFIID iid, void** object)
{
    auto* made = new CNetworkProvider(kind);
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

} // namespace

void RegisterBdaClasses()
{
    static const bool registered = [] {
        CoRegisterInProcessClass(CLSID_DVBTLocator, &MakeLocator<CLSID_DVBTLocator>);
        CoRegisterInProcessClass(CLSID_DVBCLocator, &MakeLocator<CLSID_DVBCLocator>);
        CoRegisterInProcessClass(CLSID_DVBSLocator, &MakeLocator<CLSID_DVBSLocator>);
        CoRegisterInProcessClass(CLSID_DVBTuningSpace, &MakeTuningSpace<false>);
        CoRegisterInProcessClass(CLSID_DVBSTuningSpace, &MakeTuningSpace<true>);
        CoRegisterInProcessClass(CLSID_DVBCNetworkProvider, &MakeNetworkProvider<CLSID_DVBCNetworkProvider>);
        CoRegisterInProcessClass(CLSID_DVBSNetworkProvider, &MakeNetworkProvider<CLSID_DVBSNetworkProvider>);
        CoRegisterInProcessClass(CLSID_DVBTNetworkProvider, &MakeNetworkProvider<CLSID_DVBTNetworkProvider>);
        RegisterMpeg2FilterClasses();
        return true;
    }();
    (void)registered;
}
