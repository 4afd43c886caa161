// The digital tuner's tune requests, made from the controller's tuning
// record, and channel selection.
#include "tvcapture/BDACaptureCtrl.h"

#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "platform/com/ClassRegistry.h"
#include "platform/profile/Profile.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "tvcapture/DShowHelpers.h"

#include <cstdio>
#include <cstring>

namespace {

// A first tune without a stored channel.
constexpr int32_t kCableFrequency = 394000, kCableSymbolRate = 6900, kCableModulation = 3;
constexpr int32_t kSatelliteFrequency = 11954000, kSatelliteSymbolRate = 27500, kSatelliteModulation = 20;
constexpr int32_t kTerrestrialFrequency = 177500;
constexpr int32_t kDefaultVideoPid = 49, kDefaultAudioPid = 50, kSatelliteVideoPid = 610, kSatelliteAudioPid = 620;

int32_t TerrestrialDefaultModulation()
{
    char path[MAX_PATH] = {};
    GetProgramFilePath(path, "\\DVBTMod.ini", sizeof path);
    return int32_t(GetPrivateProfileInt("Special", "DVBTModulationType", 1, path));
}

} // namespace

void CBDACaptureCtrl::WriteFirstTuneDefaults()
{
    DvbTuningBlock& record = currentTuning;
    switch (DeviceRecord().networkType) {
    case DVB_NETWORK_C:
        record[TUNE_FREQUENCY] = kCableFrequency;
        record[TUNE_SYMBOL_RATE] = kCableSymbolRate;
        record[TUNE_MODULATION] = kCableModulation;
        record[TUNE_VIDEO_PID] = kDefaultVideoPid;
        record[TUNE_AUDIO_PID] = kDefaultAudioPid;
        return;
    case DVB_NETWORK_S:
        record[TUNE_FREQUENCY] = kSatelliteFrequency;
        record[TUNE_SYMBOL_RATE] = kSatelliteSymbolRate;
        record[TUNE_MODULATION] = kSatelliteModulation;
        record[TUNE_POLARISATION] = BDA_POLARISATION_LINEAR_H;
        record[TUNE_INVERSION] = ReadProgramIniInt("VCR", "DVBS_Inversion", 0);
        record[TUNE_LNB_LOW] = ReadProgramIniInt("VCR", "DVBS_LOsc", 9750000);
        record[TUNE_LNB_HIGH] = ReadProgramIniInt("VCR", "DVBS_HOsc", 10600000);
        record[TUNE_LNB_SWITCH] = ReadProgramIniInt("VCR", "DVBS_LNBSwitch", 11700000);
        record[TUNE_VIDEO_PID] = kSatelliteVideoPid;
        record[TUNE_AUDIO_PID] = kSatelliteAudioPid;
        return;
    default:
        record[TUNE_FREQUENCY] = kTerrestrialFrequency;
        record[TUNE_MODULATION] = TerrestrialDefaultModulation();
        record[TUNE_VIDEO_PID] = kDefaultVideoPid;
        record[TUNE_AUDIO_PID] = kDefaultAudioPid;
        return;
    }
}

HRESULT CBDACaptureCtrl::PutTuneRequest()
{
    const int networkType = DeviceRecord().networkType;
    currentTuning[TUNE_SOURCE_KIND] = networkType;
    if (m_useDefaultTuning) {
        // Satellite and terrestrial tuners start on the stored channel; cable always on the defaults.
        if (networkType != DVB_NETWORK_C && CurrentChannelExists() && CurrentService()) {
            currentTuning = transponders[size_t(lastTransponder)]->tuning;
            currentTuning[TUNE_VIDEO_PID] = CurrentService()->videoPid;
            currentTuning[TUNE_AUDIO_PID] = CurrentService()->audioPid;
        } else {
            WriteFirstTuneDefaults();
        }
    }
    IDVBTuneRequest* request = nullptr;
    HRESULT hr = E_FAIL;
    switch (networkType) {
    case DVB_NETWORK_C: hr = CreateDVBCTuneRequest(nullptr, &request); break;
    case DVB_NETWORK_S: hr = CreateDVBSTuneRequest(nullptr, &request); break;
    case DVB_NETWORK_T: hr = CreateDVBTTuneRequest(nullptr, &request); break;
    default: TracePrintf("No Network Type !!!\n"); return E_FAIL;
    }
    if (request && m_scanningTuner) {
        hr = m_scanningTuner->put_TuneRequest(request);
        TracePrintf(SUCCEEDED(hr) ? "succeeded to put dvb tune request\n" : "failed to create dvb tune request\n");
    }
    SafeRelease(request);
    currentTuning[TUNE_SOURCE_KIND] = networkType;
    return hr;
}

HRESULT CBDACaptureCtrl::SetTuneRequestIds(IDVBTuneRequest* request, const DvbTuningBlock& record)
{
    if (!request)
        return E_POINTER;
    HRESULT hr = request->put_ONID(record[TUNE_ORIGINAL_NETWORK_ID]);
    if (SUCCEEDED(hr))
        hr = request->put_SID(record[TUNE_SERVICE_ID]);
    if (SUCCEEDED(hr))
        hr = request->put_TSID(record[TUNE_TRANSPORT_STREAM_ID]);
    return hr;
}

HRESULT CBDACaptureCtrl::ReadTuneRequestIds(IDVBTuneRequest* request)
{
    LONG onid = 0, tsid = 0, sid = 0;
    request->get_ONID(&onid);
    request->get_TSID(&tsid);
    const HRESULT hr = request->get_SID(&sid);
    currentTuning[TUNE_ORIGINAL_NETWORK_ID] = onid;
    currentTuning[TUNE_TRANSPORT_STREAM_ID] = tsid;
    currentTuning[TUNE_SERVICE_ID] = sid;
    return hr;
}

HRESULT CBDACaptureCtrl::ReadLocator(ILocator* locator)
{
    if (!locator)
        return E_POINTER;
    LONG value = 0;
    HRESULT hr = S_OK;
    const std::pair<HRESULT (ILocator::*)(LONG*), int> reads[] = {
        {&ILocator::get_CarrierFrequency, TUNE_FREQUENCY}, {&ILocator::get_InnerFEC, TUNE_INNER_FEC},
        {&ILocator::get_InnerFECRate, TUNE_FEC_RATE},      {&ILocator::get_Modulation, TUNE_MODULATION},
        {&ILocator::get_OuterFEC, TUNE_OUTER_FEC},         {&ILocator::get_OuterFECRate, TUNE_FEC_RATE_LP},
        {&ILocator::get_SymbolRate, TUNE_SYMBOL_RATE}};
    for (const auto& [read, word] : reads)
        if (SUCCEEDED(hr = (locator->*read)(&value)))
            currentTuning[size_t(word)] = value;
    return hr;
}

// A new request of the tuning space with the record's stream ids.
HRESULT CBDACaptureCtrl::StartTuneRequest(const DvbTuningBlock& record, IDVBTuneRequest** request)
{
    *request = nullptr;
    if (!m_tuningSpace)
        return E_FAIL;
    ITuneRequest* made = nullptr;
    HRESULT hr = m_tuningSpace->CreateTuneRequest(&made);
    if (FAILED(hr))
        return hr;
    hr = made->QueryInterface(IID_IDVBTuneRequest, reinterpret_cast<void**>(request));
    made->Release();
    if (FAILED(hr))
        return E_FAIL;
    if (FAILED(hr = SetTuneRequestIds(*request, record)))
        SafeRelease(*request);
    return hr;
}

HRESULT CBDACaptureCtrl::CreateDVBTTuneRequest(const DvbTuningBlock* given, IDVBTuneRequest** out)
{
    if (!out)
        return E_POINTER;
    const DvbTuningBlock record = given ? *given : currentTuning;
    IDVBTuneRequest* request = nullptr;
    HRESULT hr = StartTuneRequest(record, &request);
    if (FAILED(hr))
        return hr;
    IDVBTLocator* locator = nullptr;
    hr = CoCreateInstance(CLSID_DVBTLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IDVBTLocator,
                          reinterpret_cast<void**>(&locator));
    // The other values stay as the tuning space's default locator has them.
    ILocator* defaults = nullptr;
    if (SUCCEEDED(hr) && m_tuningSpace->get_DefaultLocator(&defaults) == S_OK) {
        IDVBTLocator* terrestrial = nullptr;
        if (SUCCEEDED(defaults->QueryInterface(IID_IDVBTLocator, reinterpret_cast<void**>(&terrestrial)))) {
            LONG value = 0;
            for (auto [get, put] : {std::pair{&IDVBTLocator::get_Bandwidth, &IDVBTLocator::put_Bandwidth},
                                    std::pair{&IDVBTLocator::get_Guard, &IDVBTLocator::put_Guard},
                                    std::pair{&IDVBTLocator::get_HAlpha, &IDVBTLocator::put_HAlpha},
                                    std::pair{&IDVBTLocator::get_Mode, &IDVBTLocator::put_Mode}})
                if (SUCCEEDED((terrestrial->*get)(&value)))
                    (locator->*put)(value);
            terrestrial->Release();
        }
        defaults->Release();
    }
    if (SUCCEEDED(hr))
        hr = locator->put_CarrierFrequency(record[TUNE_FREQUENCY]);
    if (SUCCEEDED(hr))
        hr = locator->put_Modulation(record[TUNE_MODULATION]);
    if (SUCCEEDED(hr))
        hr = request->put_Locator(locator);
    if (FAILED(hr)) {
        SafeRelease(locator);
        request->Release();
        return hr;
    }
    *out = request;
    ReadLocator(locator);
    LONG value = 0;
    if (SUCCEEDED(locator->get_Guard(&value)))
        currentTuning[TUNE_GUARD_INTERVAL] = value;
    if (SUCCEEDED(locator->get_HAlpha(&value)))
        currentTuning[TUNE_HIERARCHY] = value;
    if (SUCCEEDED(locator->get_Mode(&value)))
        currentTuning[TUNE_TRANSMISSION_MODE] = value;
    locator->Release();
    return ReadTuneRequestIds(request);
}

HRESULT CBDACaptureCtrl::CreateDVBCTuneRequest(const DvbTuningBlock* given, IDVBTuneRequest** out)
{
    if (!out)
        return E_POINTER;
    const DvbTuningBlock record = given ? *given : currentTuning;
    IDVBTuneRequest* request = nullptr;
    HRESULT hr = StartTuneRequest(record, &request);
    if (FAILED(hr))
        return hr;
    ILocator* locator = nullptr;
    hr = CoCreateInstance(CLSID_DVBCLocator, nullptr, CLSCTX_INPROC_SERVER, IID_ILocator,
                          reinterpret_cast<void**>(&locator));
    if (SUCCEEDED(hr))
        hr = locator->put_CarrierFrequency(record[TUNE_FREQUENCY]);
    if (SUCCEEDED(hr))
        hr = locator->put_SymbolRate(record[TUNE_SYMBOL_RATE]);
    if (SUCCEEDED(hr) && record[TUNE_MODULATION] != BDA_NOT_SET)
        hr = locator->put_Modulation(record[TUNE_MODULATION]);
    if (SUCCEEDED(hr))
        hr = request->put_Locator(locator);
    SafeRelease(locator);
    if (FAILED(hr)) {
        request->Release();
        return hr;
    }
    *out = request;
    return hr;
}

HRESULT CBDACaptureCtrl::CreateDVBSTuneRequest(const DvbTuningBlock* given, IDVBTuneRequest** out)
{
    if (!out)
        return E_POINTER;
    if (!m_tuningSpace)
        return E_FAIL;
    const DvbTuningBlock record = given ? *given : currentTuning;
    (void)SetInputRange(record[TUNE_INPUT_RANGE]);
    IDVBSTuningSpace* space = nullptr;
    if (SUCCEEDED(m_tuningSpace->QueryInterface(IID_IDVBSTuningSpace, reinterpret_cast<void**>(&space)))) {
        space->put_SpectralInversion(record[TUNE_INVERSION]);
        space->Release();
    }
    IDVBTuneRequest* request = nullptr;
    HRESULT hr = StartTuneRequest(record, &request);
    if (FAILED(hr))
        return hr;
    IDVBSLocator* locator = nullptr;
    hr = CoCreateInstance(CLSID_DVBSLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IDVBSLocator,
                          reinterpret_cast<void**>(&locator));
    const std::pair<HRESULT (IDVBSLocator::*)(LONG), int> puts[] = {
        {&IDVBSLocator::put_CarrierFrequency, TUNE_FREQUENCY},
        {&IDVBSLocator::put_SymbolRate, TUNE_SYMBOL_RATE},
        {&IDVBSLocator::put_Modulation, TUNE_MODULATION},
        {&IDVBSLocator::put_InnerFECRate, TUNE_FEC_RATE},
        {&IDVBSLocator::put_OuterFECRate, TUNE_FEC_RATE_LP},
        {&IDVBSLocator::put_SignalPolarisation, TUNE_POLARISATION}};
    for (const auto& [put, word] : puts)
        if (SUCCEEDED(hr))
            hr = (locator->*put)(record[size_t(word)]);
    if (SUCCEEDED(hr))
        hr = request->put_Locator(locator);
    if (FAILED(hr)) {
        SafeRelease(locator);
        request->Release();
        return hr;
    }
    *out = request;
    ReadLocator(locator);
    LONG value = 0;
    BOOL west = FALSE;
    if (SUCCEEDED(locator->get_Azimuth(&value)))
        currentTuning[TUNE_AZIMUTH] = value;
    if (SUCCEEDED(locator->get_Elevation(&value)))
        currentTuning[TUNE_ELEVATION] = value;
    if (SUCCEEDED(locator->get_OrbitalPosition(&value)))
        currentTuning[TUNE_ORBITAL_POSITION] = value;
    if (SUCCEEDED(locator->get_SignalPolarisation(&value)))
        currentTuning[TUNE_POLARISATION] = value;
    if (SUCCEEDED(locator->get_WestPosition(&west)))
        currentTuning[TUNE_BOOLEAN] = (currentTuning[TUNE_BOOLEAN] & ~0xFF) | (west ? 1 : 0);
    locator->Release();
    return ReadTuneRequestIds(request);
}

HRESULT CBDACaptureCtrl::SetInputRange(LONG range)
{
    if (!m_tunerDevice) {
        MessageBeep(MB_OK);
        return E_NOINTERFACE;
    }
    IBDA_Topology* topology = nullptr;
    if (FAILED(m_tunerDevice->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology)))) {
        TracePrintf("m_pTunerDevice->QI: Can't QI for IBDA_Topology.\n");
        return E_NOINTERFACE;
    }
    IUnknown* node = nullptr;
    HRESULT hr = topology->GetControlNode(0, 1, 0, &node);
    topology->Release();
    if (FAILED(hr)) {
        TracePrintf("pBDA_Topology->QI: Can't query for tuner control node.\n");
        return hr;
    }
    IBDA_FrequencyFilter* filter = nullptr;
    hr = node->QueryInterface(IID_IBDA_FrequencyFilter, reinterpret_cast<void**>(&filter));
    node->Release();
    if (FAILED(hr)) {
        TracePrintf("pIUnknown->QI: Can't QI for IBDA_FrequencyFilter.\n");
        return hr;
    }
    hr = filter->put_Range(ULONG(range));
    filter->Release();
    return hr;
}

HRESULT CBDACaptureCtrl::Retune()
{
    HRESULT hr = PutTuneRequest();
    if (FAILED(hr)) {
        ReleaseGraph();
        m_graphFailed = true;
        return hr;
    }
    return UpdatePids();
}

int CBDACaptureCtrl::TuneCurrentTransponder()
{
    if (FrequencyUp())
        return 1;
    m_firstTransponder = false;
    return 0;
}

int CBDACaptureCtrl::SelectCurrentChannel()
{
    const DVB_PROGRAM* service = CurrentService();
    if (!service)
        return 0;
    for (const DVB_SIMPLE_LIST& pair : channelList) {
        const DVB_PROGRAM* listed = GetProgram(pair.transponderIndex, pair.programIndex);
        if (listed && listed->serviceId == service->serviceId) {
            currentTuning = transponders[size_t(lastTransponder)]->tuning;
            currentTuning[TUNE_VIDEO_PID] = service->videoPid;
            currentTuning[TUNE_AUDIO_PID] = service->audioPid;
            break;
        }
    }
    return 0;
}

// Which of its video and audio streams the service shows, counted from 1
// in stream order (0 when no stream has the service's PID).
std::string CBDACaptureCtrl::SignalInfoText() const
{
    int videoCount = 0, audioCount = 0, videoPosition = 0, audioPosition = 0;
    if (const DVB_PROGRAM* service = CurrentService())
        for (const DVB_SERVICE& stream : service->streams) {
            if (stream.subType == DVB_SUBTYPE_VIDEO) {
                ++videoCount;
                if (stream.pid == service->videoPid)
                    videoPosition = videoCount;
            } else if (stream.subType == DVB_SUBTYPE_AUDIO) {
                ++audioCount;
                if (stream.pid == service->audioPid)
                    audioPosition = audioCount;
            }
        }
    char text[96];
    std::snprintf(text, sizeof text, "VideoChannel: %d/%d%sAudioChannel: %d/%d", videoPosition, videoCount, "\r\n",
                  audioPosition, audioCount);
    return text;
}

void CBDACaptureCtrl::ShowSignalInfo(HWND window)
{
    if (window)
        SetWindowText(window, SignalInfoText().c_str());
}

HRESULT CBDACaptureCtrl::SetChannel(const void* request)
{
    const auto* channel = static_cast<const ChannelRequest*>(request);
    if (!channel || m_scanState != SCAN_IDLE || !channel->entry)
        return E_FAIL;
    const DVB_PROGRAM* referenced = ProgramOfCode(channel->entry->number);
    if (!referenced)
        return E_FAIL;
    for (size_t i = 0; i < channelList.size(); ++i) {
        const DVB_PROGRAM* listed = GetChannelListProgram(int(i));
        if (listed == referenced) {
            SwitchChannel(int(i), false);
            // An open channel page shows the tuned channel.
            if (m_dvbPage && m_dvbPage->GetSafeHwnd())
                m_dvbPage->UpdateChannelControls(channel->entry);
            return 0;
        }
    }
    return E_FAIL;
}
