// The digital tuner's graph: opening the device, building, running,
// stopping and taking down the graph, signal statistics and PID mapping.
#include "tvcapture/BDACaptureCtrl.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/WindowsVersion.h"
#include "listeners/TvRecorderServices.h"
#include "platform/dshow/BdaPins.h"
#include "shell/FlexReq.h"
#include "platform/mfc/WinApp.h"
#include "export/ExportUtilities.h"
#include "export/MpegMuxExport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "tvcapture/BDAAdvanced.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/MuxWriter.h"
#include "tvcapture/RecordItemInterface.h"
#include "tvcapture/ServiceInformation.h"

#include <cstring>
#include <iterator>

namespace {

// Compared with the device's friendly name in BuildGraph; an exact match sends the build to
// BuildUsbAdapterGraph, which works without a network provider.
constexpr const char* kUsbAdapterName = "USBDTT - USB DVB-T adapter";
constexpr const char* kNetworkProviderName = "Network Provider";
constexpr const char* kSectionsFilterName = "Mpeg2 Sections and Tables";
// Writer modes: preview without a file, the same for a radio service, a recording.
constexpr uint32_t kPreviewMode = MUX_NO_RING_BUFFER | MUX_NO_FILE | MUX_MULTIPLEX;
constexpr uint32_t kRadioPreviewMode = BDA_LIVE_RADIO_WRITER_MODE;
constexpr uint32_t kLivePreviewMode = BDA_LIVE_TV_WRITER_MODE;
// Ties the two live modes to the writer's flags, so a change on either side stops the build.
// Unlike kPreviewMode they leave out MUX_NO_RING_BUFFER.
static_assert(BDA_LIVE_TV_WRITER_MODE == (MUX_NO_FILE | MUX_MULTIPLEX) &&
              BDA_LIVE_RADIO_WRITER_MODE == (MUX_NO_FILE | MUX_AUDIO_PASS));

bool IsOutputPin(IPin* pin)
{
    PIN_DIRECTION direction = PINDIR_INPUT;
    return SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT;
}

// ConnectedTo hands out a reference to the peer, which is given back at once. An error counts as
// not connected, just like a free pin.
bool IsConnected(IPin* pin)
{
    IPin* peer = nullptr;
    const bool connected = pin->ConnectedTo(&peer) == S_OK;
    SafeRelease(peer);
    return connected;
}

// The filter's pins in order, each with a reference.
std::vector<IPin*> PinsOf(IBaseFilter* filter)
{
    // A null filter gives an empty list. The list is a snapshot, so callers can connect pins while
    // walking it, and they must end with ReleasePins to give the references back.
    std::vector<IPin*> pins;
    IPin* pin = nullptr;
    for (int i = 0; filter && filter->GetPin(i, &pin) == S_OK; ++i)
        pins.push_back(pin);
    return pins;
}

void ReleasePins(std::vector<IPin*>& pins)
{
    for (IPin*& pin : pins)
        SafeRelease(pin);
    pins.clear();
}

} // namespace

CBDACaptureCtrl::CBDACaptureCtrl(const char* name, IUnknown* outer, HRESULT* result)
    : CDVBCaptureController(name, outer, result)
{
    RegisterBdaClasses();
    // The function-local static runs this registration once per process, while RegisterBdaClasses
    // is called for each controller made.
    static const bool writerEntered = (RegisterMuxWriterModule(), true);
    (void)writerEntered;
}

CBDACaptureCtrl::~CBDACaptureCtrl()
{
    if (m_dvbPage && m_dvbPage->GetSafeHwnd())
        m_dvbPage->DestroyWindow();
    m_dvbPage.reset();
    // The worker has to end before the filters it reads are released. The graph itself goes last,
    // because ReleaseGraphMembers still removes filters from it.
    EndEventThread();
    if (m_mediaControl && m_graphRunning)
        m_mediaControl->Stop();
    ReleaseGraphMembers();
    SafeRelease(m_writer);
    SafeRelease(m_builder);
    SafeRelease(m_graph);
}

// ---- opening the device ------------------------------------------------------------------

HRESULT CBDACaptureCtrl::SetVideoDevice(const ZQVideoDevice* device)
{
    if (!device)
        return E_POINTER;
    // An existing graph means a device is already open, and the new device isn't looked at.
    // CloseVideoDevice has to run first to change the device.
    if (m_graph)
        return S_OK;
    m_tunerMoniker = DeviceMonikerOf(device->moniker);
    HRESULT hr = E_FAIL;
    IBindCtx* context = nullptr;
    if (m_tunerMoniker && SUCCEEDED(CreateBindCtx(0, &context))) {
        // Binding the moniker creates the tuner's filter. The moniker is kept as well, because
        // ReleaseGraphMembers gives up the filter and BuildGraph then binds it afresh.
        hr = m_tunerMoniker->BindToObject(context, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&m_tunerDevice));
        context->Release();
    }
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&m_graph));
    if (SUCCEEDED(hr)) {
        IZqCaptureGraphBuilder* first = nullptr;
        hr = CreateCaptureGraphBuilder2(&first, &m_builder);
        SafeRelease(first);
    }
    if (SUCCEEDED(hr))
        hr = m_builder->SetFiltergraph(m_graph);
    if (SUCCEEDED(hr))
        hr = m_graph->AddFilter(m_tunerDevice, "Tuner for Connection Test");
    if (FAILED(hr)) {
        m_deviceName.clear();
        return hr;
    }
    m_deviceName = GetMonikerFriendlyName(m_tunerMoniker);
    // The base releases its device moniker when the graph goes: it holds
    // a reference of its own (the tuner's is borrowed from the registry).
    m_deviceMoniker = m_tunerMoniker;
    m_deviceMoniker->AddRef();
    return S_OK;
}

// ---- building the graph ------------------------------------------------------------------

HRESULT CBDACaptureCtrl::BuildGraph()
{
    // A rebuild starts from an empty graph: the old one is stopped, then emptied. If a filter
    // can't be removed the build ends here with that error.
    if (m_graphBuilt) {
        if (m_graphRunning)
            StopGraph();
        if (const HRESULT hr = ReleaseGraph(); FAILED(hr))
            return hr;
    }
    // The first build finds the tuner that SetVideoDevice bound. After a ReleaseGraph that emptied
    // the graph the member is null, and the filter is made again from the moniker.
    if (!m_tunerDevice) {
        if (!m_graph || !m_tunerMoniker)
            return E_FAIL;
        IBindCtx* context = nullptr;
        HRESULT hr = CreateBindCtx(0, &context);
        if (SUCCEEDED(hr)) {
            hr = m_tunerMoniker->BindToObject(context, nullptr, IID_IBaseFilter,
                                              reinterpret_cast<void**>(&m_tunerDevice));
            context->Release();
        }
        if (SUCCEEDED(hr))
            hr = m_graph->AddFilter(m_tunerDevice, "Tuner for Connection Test");
        if (FAILED(hr))
            return hr;
    }
    if (m_deviceName == kUsbAdapterName)
        return BuildUsbAdapterGraph();

    // LoadFilter can succeed with m_receiver still null, when no candidate would connect to the
    // tuner. ConnectDemuxOutputs tries once more and otherwise joins the tuner straight to the
    // demultiplexer.
    HRESULT hr = LoadFilter(KSCATEGORY_BDA_RECEIVER_COMPONENT, &m_receiver, m_tunerDevice, true);
    if (SUCCEEDED(hr)) {
        // A reference into the device's record: the type found by the loop below is kept there, so
        // the next build skips the search.
        int& networkType = DeviceRecord().networkType;
        if (networkType != 0) {
            hr = LoadNetworkProvider();
        } else {
            // The network type is the first whose provider connects: cable, satellite, terrestrial.
            m_useDefaultTuning = true;
            do {
                // A failed LoadNetworkProvider calls ReleaseGraph, which empties the graph just
                // when m_graphBuilt or m_graphFailed is set, and then sets m_graphFailed. Clearing
                // the flag each round keeps tuner and receiver in the graph for the next type;
                // otherwise the second failure would remove them.
                m_graphFailed = false;
                // Types 1, 2 and 3 are tried; at 4 the loop ends with hr still holding the failure
                // of type 3.
                if (++networkType == 4)
                    break;
                hr = LoadNetworkProvider();
            } while (FAILED(hr));
            if (SUCCEEDED(hr)) {
                if (networkType == DVB_NETWORK_C)
                    dvbtcModulation = 3;
                else if (networkType == DVB_NETWORK_T)
                    dvbtcModulation = 1;
                LoadChannelListOfNetwork();
            }
            m_useDefaultTuning = false;
        }
    }
    if (SUCCEEDED(hr))
        hr = ConnectDemuxOutputs();
    if (SUCCEEDED(hr)) {
        TracePrintf("InitGraph is ready. m_pDevice->eNetType = %d\n", DeviceRecord().networkType);
        return S_OK;
    }
    ReleaseGraph();
    // With m_graphBuilt false, this flag is what tells CloseVideoDevice and ReleaseGraph that
    // filters may still sit in the graph.
    m_graphFailed = true;
    return hr;
}

// Runs when the network type has just been settled. The order matters: the path is built first,
// the database is loaded next, and the current channel is selected from what was loaded.
void CBDACaptureCtrl::LoadChannelListOfNetwork()
{
    BuildChannelListPath();
    LoadDatabase();
    SelectCurrentChannel();
}

// The short way for the one adapter named above: the tuner feeds the demultiplexer directly, the
// type is taken as terrestrial when none is recorded, and the demultiplexer's output pins are
// created here instead of being found.
HRESULT CBDACaptureCtrl::BuildUsbAdapterGraph()
{
    int& networkType = DeviceRecord().networkType;
    if (networkType == 0) {
        m_useDefaultTuning = true;
        networkType = DVB_NETWORK_T;
        LoadChannelListOfNetwork();
    }
    m_useDefaultTuning = false;
    // The common ending of a failed build, so that each exit releases and marks the graph alike
    // and still returns its own error.
    auto fail = [this](HRESULT hr) {
        ReleaseGraph();
        m_graphFailed = true;
        return hr;
    };
    if (!m_graph)
        return fail(E_FAIL);
    HRESULT hr = AddDemux();
    if (SUCCEEDED(hr))
        hr = ConnectFilterPins(m_tunerDevice, m_demux);
    if (FAILED(hr))
        return fail(hr);
    // The adapter has no network provider, so no transport information filter is registered.
    (void)LoadFilter(KSCATEGORY_BDA_TRANSPORT_INFORMATION, &m_tif, m_demux, true);
    IMpeg2Demultiplexer* demux = nullptr;
    if (FAILED(m_demux->QueryInterface(IID_IMpeg2Demultiplexer, reinterpret_cast<void**>(&demux))))
        return fail(E_FAIL);
    AM_MEDIA_TYPE video = bda::MakeMediaType(MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO);
    video.formattype = FORMAT_MPEG2Video;
    const char* names[] = {"Pin1", "Pin2", "Pin3", "Pin4", "Pin5"};
    for (const char* name : names) {
        IPin* made = nullptr;
        // Pin2 is created with the MPEG-2 video type, the other four without a media type. The
        // reference returned is dropped at once, since PinsOf fetches the pins again below.
        hr = demux->CreateOutputPin(std::strcmp(name, "Pin2") == 0 ? &video : nullptr, name, &made);
        SafeRelease(made);
    }
    demux->Release();
    if (FAILED(hr))
        return fail(hr);
    std::vector<IPin*> pins = PinsOf(m_demux);
    // Counts free output pins from 2 upwards. Four free outputs get 2, 3, 4 and 5: the first
    // becomes the video pin, the second the audio pin, the third is left alone and the fourth
    // feeds the sections filter. Connected pins don't advance the count.
    int number = 2;
    for (IPin* pin : pins) {
        if (!IsOutputPin(pin) || IsConnected(pin))
            continue;
        if (number == 2)
            hr = TakeVideoPin(pin);
        else if (number == 3)
            hr = TakeAudioPin(pin);
        else if (number == 5)
            hr = AddSectionsFilter(pin);
        ++number;
        if (FAILED(hr))
            break;
    }
    ReleasePins(pins);
    if (FAILED(hr))
        return fail(hr);
    TracePrintf("InitGraph is ready. m_pDevice->eNetType = %d\n", networkType);
    return S_OK;
}

// Puts a network provider of the recorded type in front of the tuner. Success includes the
// connection to the tuner, and BuildGraph takes exactly that as the sign that the type fits the
// device.
HRESULT CBDACaptureCtrl::LoadNetworkProvider()
{
    if (!m_graph)
        return E_FAIL;
    RemoveAndReleaseFilter(m_graph, m_deviceFilter);
    // The tuning space belongs to one network type. CreateNetworkProvider makes a new one just
    // when this member is null, so a space kept from the previous try would bring back the
    // previous provider.
    SafeRelease(m_tuningSpace);
    SafeRelease(m_scanningTuner);
    HRESULT hr = CreateNetworkProvider();
    if (SUCCEEDED(hr) && !m_deviceFilter)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = m_deviceFilter->QueryInterface(IID_IScanningTuner, reinterpret_cast<void**>(&m_scanningTuner));
    if (SUCCEEDED(hr))
        hr = PutTuneRequest();
    if (SUCCEEDED(hr))
        hr = ConnectFilterPins(m_deviceFilter, m_tunerDevice);
    if (FAILED(hr)) {
        ReleaseGraph();
        m_graphFailed = true;
    }
    return hr;
}

HRESULT CBDACaptureCtrl::CreateNetworkProvider()
{
    if (!m_graph)
        return E_FAIL;
    // The pointer is tested rather than the result, because CreateTuningSpace answers S_OK without
    // making anything when the network type is outside cable to terrestrial.
    if (!m_tuningSpace)
        CreateTuningSpace();
    if (!m_tuningSpace)
        return E_FAIL;
    CLSID provider{};
    // CreateTuningSpace stored the provider's class id as the network type, so the space itself
    // says which provider to create.
    HRESULT hr = m_tuningSpace->get_NetworkType(&provider);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(provider, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(&m_deviceFilter));
    if (FAILED(hr)) {
        // The message is shown when the provider can't be created; a failure to add it to the
        // graph is returned without one. DoModal holds up the build until the message is closed.
        CFlexReq request(AfxGetMainWnd(), 1);
        request.SetHideMode(2, "SHOW_CAPTURE_DVBT_WARNING");
        request.SetStyle(0x2000);
        request.SetTextId(2140);
        request.SetButtonTextId(0, 2719);
        request.DoModal();
        return hr;
    }
    return m_graph->AddFilter(m_deviceFilter, kNetworkProviderName);
}

// Makes the space and describes the network in it, without touching the graph. Terrestrial alone
// gets a default locator and satellite alone gets LNB values.
HRESULT CBDACaptureCtrl::CreateTuningSpace()
{
    const int networkType = DeviceRecord().networkType;
    if (networkType < DVB_NETWORK_C || networkType > DVB_NETWORK_T)
        return S_OK;
    const bool satellite = networkType == DVB_NETWORK_S;
    HRESULT hr = CoCreateInstance(satellite ? CLSID_DVBSTuningSpace : CLSID_DVBTuningSpace, nullptr,
                                  CLSCTX_INPROC_SERVER, IID_IDVBTuningSpace2, reinterpret_cast<void**>(&m_tuningSpace));
    if (FAILED(hr))
        return hr;
    if (networkType == DVB_NETWORK_T) {
        ILocator* locator = nullptr;
        hr = CoCreateInstance(CLSID_DVBTLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IDVBTLocator,
                              reinterpret_cast<void**>(&locator));
        if (FAILED(hr))
            return hr;
        // The cast fits because the object was asked for by IID_IDVBTLocator, although the
        // variable has the base type that put_DefaultLocator takes.
        auto* terrestrial = static_cast<IDVBTLocator*>(locator);
        // Carrier frequencies are in kilohertz here, so the default locator starts at 177.5 MHz.
        // The settings marked BDA_NOT_SET below leave the choice open.
        terrestrial->put_CarrierFrequency(177500);
        for (auto put : {&ILocator::put_InnerFEC, &ILocator::put_InnerFECRate, &ILocator::put_Modulation,
                         &ILocator::put_OuterFEC, &ILocator::put_OuterFECRate})
            (terrestrial->*put)(BDA_NOT_SET);
        terrestrial->put_SymbolRate(0);
        for (auto put : {&IDVBTLocator::put_Bandwidth, &IDVBTLocator::put_LPInnerFEC, &IDVBTLocator::put_LPInnerFECRate,
                         &IDVBTLocator::put_HAlpha, &IDVBTLocator::put_Guard, &IDVBTLocator::put_Mode})
            (terrestrial->*put)(BDA_NOT_SET);
        terrestrial->put_OtherFrequencyInUse(FALSE);
        m_tuningSpace->put_DefaultLocator(locator);
        locator->Release();
    }
    m_tuningSpace->put_NetworkType(networkType == DVB_NETWORK_C   ? CLSID_DVBCNetworkProvider
                                   : networkType == DVB_NETWORK_S ? CLSID_DVBSNetworkProvider
                                                                  : CLSID_DVBTNetworkProvider);
    m_tuningSpace->put_FrequencyMapping("-1");
    m_tuningSpace->put_SystemType(networkType == DVB_NETWORK_C   ? DVB_Cable
                                  : networkType == DVB_NETWORK_S ? DVB_Satellite
                                                                 : DVB_Terrestrial);
    m_tuningSpace->put_NetworkID(-1);
    if (satellite) {
        // Holds in this branch alone: satellite selected CLSID_DVBSTuningSpace above, and its
        // interface extends the one stored in m_tuningSpace.
        auto* space = static_cast<IDVBSTuningSpace*>(m_tuningSpace);
        // Kilohertz again. A transponder at 11.9 GHz lies above the switch at 11.7 GHz, so the
        // 10.6 GHz oscillator applies and brings it down to 1.3 GHz.
        space->put_HighOscillator(10600000);
        space->put_InputRange("-1");
        space->put_LNBSwitch(11700000);
        space->put_LowOscillator(9750000);
        space->put_SpectralInversion(BDA_SPECTRAL_INVERSION_NORMAL);
    }
    return S_OK;
}

// Walks the category's devices, adds each to the graph and keeps the first that connects to the
// neighbour; downstream says that the new filter comes after it. The creation reference passes to
// *filter. When no candidate connects, S_OK can come back with *filter unchanged, so callers that
// need the filter must test the pointer.
HRESULT CBDACaptureCtrl::LoadFilter(REFGUID category, IBaseFilter** filter, IBaseFilter* neighbour, bool downstream)
{
    if (!m_graph)
        return E_FAIL;
    if (!m_deviceEnumerator) {
        const HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                            reinterpret_cast<void**>(&m_deviceEnumerator));
        if (FAILED(hr))
            return hr;
    }
    IEnumMoniker* monikers = nullptr;
    HRESULT hr = m_deviceEnumerator->CreateClassEnumerator(category, &monikers, 0);
    if (FAILED(hr))
        return hr;
    // S_FALSE means that the category is empty and no enumerator was made, so it has to be caught
    // before monikers is used.
    if (hr == S_FALSE)
        return E_UNEXPECTED;
    IMoniker* moniker = nullptr;
    hr = S_OK;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        IPropertyBag* bag = nullptr;
        if (FAILED(hr = moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
            TracePrintf("LoadFilter(): Cannot BindToStorage");
            moniker->Release();
            break;
        }
        const std::string name = GetMonikerFriendlyName(moniker);
        bag->Release();
        IBaseFilter* made = nullptr;
        const bool bound = !name.empty() && SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                                            reinterpret_cast<void**>(&made)));
        moniker->Release();
        // A device without a name or one that can't be created is passed over, and the search goes
        // on with the next.
        if (!bound)
            continue;
        if (FAILED(hr = m_graph->AddFilter(made, name.c_str()))) {
            TracePrintf("Cannot add filter\n");
            made->Release();
            break;
        }
        // The candidate must already be in the graph for this trial. One that doesn't fit is taken
        // out again, so that it doesn't stay behind as a loose filter. Without a neighbour the
        // first filter added is kept.
        if (neighbour && FAILED(downstream ? ConnectFilterPins(neighbour, made) : ConnectFilterPins(made, neighbour))) {
            if (FAILED(hr = m_graph->RemoveFilter(made))) {
                TracePrintf("Failed unloading Filter\n");
                made->Release();
                break;
            }
            made->Release();
            continue;
        }
        *filter = made;
        break;
    }
    monikers->Release();
    return hr;
}

// Joins the first free output and free input that accept each other. ConnectDirect puts no filter
// in between, so success means that the two filters are true neighbours, which LoadFilter needs
// for its choice.
HRESULT CBDACaptureCtrl::ConnectFilterPins(IBaseFilter* upstream, IBaseFilter* downstream)
{
    if (!upstream || !downstream || !m_graph)
        return E_FAIL;
    std::vector<IPin*> outputs = PinsOf(upstream), inputs = PinsOf(downstream);
    HRESULT hr = E_FAIL;
    for (IPin* output : outputs) {
        if (!IsOutputPin(output) || IsConnected(output))
            continue;
        for (IPin* input : inputs) {
            IPin* peer = nullptr;
            const HRESULT connected = input->ConnectedTo(&peer);
            SafeRelease(peer);
            // The input must report plainly that it isn't connected; another error rules it out
            // too. Outputs of the downstream filter are in the same list and are skipped.
            if (connected != VFW_E_NOT_CONNECTED || IsOutputPin(input))
                continue;
            if (SUCCEEDED(m_graph->ConnectDirect(output, input, nullptr))) {
                hr = S_OK;
                break;
            }
        }
        if (SUCCEEDED(hr))
            break;
    }
    ReleasePins(outputs);
    ReleasePins(inputs);
    return hr;
}

HRESULT CBDACaptureCtrl::AddDemux()
{
    if (!m_graph)
        return E_FAIL;
    HRESULT hr = CoCreateInstance(CLSID_MPEG2Demultiplexer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&m_demux));
    if (SUCCEEDED(hr))
        hr = m_graph->AddFilter(m_demux, "Demux");
    return hr;
}

// Connect is used here, so the graph may add filters between the two pins. After a failure
// m_sections can stay set, and the fallback in ConnectDemuxOutputs removes it before trying
// another pin.
HRESULT CBDACaptureCtrl::AddSectionsFilter(IPin* output)
{
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_Mpeg2Data, &m_sections, kSectionsFilterName);
    IPin* input = nullptr;
    if (SUCCEEDED(hr))
        hr = GetInputPin(m_sections, &input, TRUE);
    if (SUCCEEDED(hr) && !input)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = m_graph->Connect(output, input);
    SafeRelease(input);
    return hr;
}

HRESULT CBDACaptureCtrl::TakeVideoPin(IPin* pin)
{
    // The new reference comes before the old one is released, because the fallback may hand in the
    // very pin already held. The pin is kept even when it offers no PID map; the result then tells
    // of the missing map.
    pin->AddRef();
    SafeRelease(m_previewPin);
    m_previewPin = pin;
    SafeRelease(m_videoPidMap);
    return pin->QueryInterface(IID_IMPEG2PIDMap, reinterpret_cast<void**>(&m_videoPidMap));
}

// The audio twin of TakeVideoPin, with the same order of references. The map fetched here is what
// SetStreamPids uses to choose the audio stream.
HRESULT CBDACaptureCtrl::TakeAudioPin(IPin* pin)
{
    pin->AddRef();
    SafeRelease(m_audioPin);
    m_audioPin = pin;
    SafeRelease(m_audioPidMap);
    return pin->QueryInterface(IID_IMPEG2PIDMap, reinterpret_cast<void**>(&m_audioPidMap));
}

// Adds the demultiplexer behind the receiver or tuner and gives its outputs their roles, first by
// position and then, if a role stays open, by media type.
HRESULT CBDACaptureCtrl::ConnectDemuxOutputs()
{
    HRESULT hr = AddDemux();
    if (FAILED(hr))
        return hr;
    if (!m_receiver)
        if (FAILED(hr = LoadFilter(KSCATEGORY_BDA_RECEIVER_COMPONENT, &m_receiver, m_tunerDevice, true)))
            return hr;
    if (FAILED(hr = ConnectFilterPins(m_receiver ? m_receiver : m_tunerDevice, m_demux)))
        return hr;
    // A transport information filter is welcome, not needed.
    (void)LoadFilter(KSCATEGORY_BDA_TRANSPORT_INFORMATION, &m_tif, m_demux, true);
    // The provider is required on this way; the adapter without one is built by
    // BuildUsbAdapterGraph.
    if (!m_deviceFilter || !m_graph)
        return E_FAIL;
    TracePrintf(
        "-------------------------------------------------------------------\nconnect demuxer output-pins...\n");
    std::vector<IPin*> pins = PinsOf(m_demux);
    const bool vista = IsWindowsVista();
    TracePrintf(vista ? "\tuse VISTA method\n" : "\tuse XP method\n");
    // Connected outputs don't advance this number. If the first output went to the transport
    // information filter, the next four are 2, 3, 4 and 5. The Vista order then reads sections,
    // video, audio, and the other order video, audio, nothing, sections.
    int number = 2;
    hr = S_OK;
    for (IPin* pin : pins) {
        if (!IsOutputPin(pin))
            continue;
        TracePrintf("\tcheck pin %d\n", number);
        if (IsConnected(pin)) {
            TracePrintf("\tcheck pin %d\n", number - 1);
            continue;
        }
        if (vista) {
            if (number == 2) {
                hr = AddSectionsFilter(pin);
                TracePrintf("\t\tconnect pin 2 - m_pTIF (hr=0x%X)\n", unsigned(hr));
            } else if (number == 3) {
                hr = TakeVideoPin(pin);
                TracePrintf("\t\tconnect pin 3 - m_ppinPre (hr=0x%X)\n", unsigned(hr));
            } else if (number == 4) {
                hr = TakeAudioPin(pin);
                TracePrintf("\t\tconnect pin 4 - m_pAudiopinPre (hr=0x%X)\n", unsigned(hr));
            }
        } else if (number == 2) {
            TracePrintf("\t\tconnect pin 2 - m_ppinPre\n");
            hr = TakeVideoPin(pin);
            TracePrintf("\t\tconnect pin 2 - m_ppinPre (hr=0x%X)\n", unsigned(hr));
        } else if (number == 3) {
            hr = TakeAudioPin(pin);
            TracePrintf("\t\tconnect pin 3 - m_pAudiopinPre (hr=0x%X)\n", unsigned(hr));
        } else if (number == 5) {
            hr = AddSectionsFilter(pin);
            TracePrintf("\t\tconnect pin 5 - m_pTIF (hr=0x%X)\n", unsigned(hr));
        }
        ++number;
        if (FAILED(hr))
            break;
    }
    // Positions are trusted when no step failed and all three roles are filled. Otherwise the pins
    // are looked at again by type, still with the references taken above.
    if (SUCCEEDED(hr) && m_previewPin && m_audioPin && m_sections) {
        ReleasePins(pins);
        return hr;
    }
    // The pins' media types tell them apart.
    TracePrintf("\t-------------------------------------------------------------------\n\ttry fallback\n");
    if (m_sections) {
        // Removing the filter from the graph also disconnects its pin, so the demultiplexer output
        // it held is free for the second pass.
        if (FAILED(hr = m_graph->RemoveFilter(m_sections))) {
            ReleasePins(pins);
            return hr;
        }
        SafeRelease(m_sections);
    }
    bool video = false, audio = false, sections = false;
    int counted = 1;
    for (IPin* pin : pins) {
        if (!IsOutputPin(pin))
            continue;
        TracePrintf("Check OutputPin %d ... ", counted++);
        if (IsConnected(pin)) {
            TracePrintf("pin is always connected (maybe with 'm_pTIF')\n");
            continue;
        }
        // A pin may offer several types, so they are read in turn until one fills an open role.
        // The break ends this inner loop, which gives a pin one role at most.
        for (int i = 0;; ++i) {
            AM_MEDIA_TYPE type;
            if (pin->GetMediaType(i, &type) != S_OK)
                break;
            const bool isVideo = type.majortype == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_MPEG2_VIDEO;
            const bool isAudio = type.majortype == MEDIATYPE_Audio && type.subtype == MEDIASUBTYPE_MPEG2_AUDIO;
            const bool isSections = type.majortype == MEDIATYPE_MPEG2_SECTIONS &&
                                    type.subtype == MEDIASUBTYPE_MPEG2DATA;
            // The three answers are taken before this call, since it frees what the media type
            // owns.
            FreeMediaType(type);
            if (isVideo && !video) {
                TracePrintf("seems to be the video pin (MEDIATYPE_Video.MEDIASUBTYPE_MPEG2_VIDEO)\n");
                video = (hr = TakeVideoPin(pin)) == S_OK;
                break;
            }
            if (isAudio && !audio) {
                TracePrintf("seems to be the audio pin (MEDIATYPE_Audio.MEDIASUBTYPE_MPEG2_AUDIO)\n");
                audio = (hr = TakeAudioPin(pin)) == S_OK;
                break;
            }
            if (isSections && !sections) {
                TracePrintf(
                    "seems to be the Section & Tables pin "
                    "(MEDIATYPE_MPEG2_SECTIONS.MEDIASUBTYPE_MPEG2DATA)\n");
                sections = (hr = AddSectionsFilter(pin)) == S_OK;
                break;
            }
        }
    }
    ReleasePins(pins);
    // The result is that of the last step done. A role that no pin filled isn't reported here;
    // ConnectWriter and SetupRecord test the pins before they use them.
    return hr;
}

// ---- preview and recording ---------------------------------------------------------------

HRESULT CBDACaptureCtrl::AddWriterFilter()
{
    HRESULT hr = AddFilterFromModule(m_graph, "MuxWriter.ax", CLSID_MuxWriter, &m_dsCapture, u"DSCapture",
                                     reinterpret_cast<void**>(&m_dsCaptureControl), IID_IDSCaptureControl);
    if (FAILED(hr))
        return hr;
    m_dsCaptureControl->SetWriter(Writer());
    std::vector<IPin*> pins = PinsOf(m_dsCapture);
    for (IPin* pin : pins) {
        if (IsOutputPin(pin))
            continue;
        // The order of the filter's inputs decides: the first takes the video, the second the
        // audio, and later ones are ignored. ReleaseGraphMembers clears both members before the
        // next build.
        if (!m_writerVideoInput) {
            pin->AddRef();
            m_writerVideoInput = pin;
        } else if (!m_writerAudioInput) {
            pin->AddRef();
            m_writerAudioInput = pin;
        }
    }
    ReleasePins(pins);
    return S_OK;
}

// A new multiplexer behind the writer filter, fed by the demultiplexer's video and audio pins.
HRESULT CBDACaptureCtrl::ConnectWriter()
{
    IZQVideoExport* writer = CreateMPEGMuxExport();
    if (!writer)
        return E_FAIL;
    // The old writer is released after a new one exists, so a failed creation leaves the old one
    // in place. The filter is told of the new writer before the pins are connected.
    SafeRelease(m_writer);
    m_writer = writer;
    m_dsCaptureControl->SetWriter(writer);
    // Video is connected first and audio just when that worked. A missing pin on either side
    // counts as a failure, so a writer fed by one stream alone isn't accepted.
    HRESULT hr = m_previewPin && m_writerVideoInput ? ConnectPins(m_graph, m_previewPin, m_writerVideoInput) : E_FAIL;
    if (SUCCEEDED(hr))
        hr = m_audioPin && m_writerAudioInput ? ConnectPins(m_graph, m_audioPin, m_writerAudioInput) : E_FAIL;
    return hr;
}

HRESULT CBDACaptureCtrl::SetupPreview(uint32_t flags, uint32_t)
{
    // The state is 0 while the graph is being set up and after a failure, 1 for a finished preview
    // and 2 for a finished recording.
    m_graphState = 0;
    if (HRESULT hr = BuildGraph(); FAILED(hr) || !m_graph)
        return FAILED(hr) ? hr : E_FAIL;
    // When the flags ask for a channel and there is none, the graph is built without a writer and
    // still counts as a preview.
    if (!(flags & BDA_PREVIEW_NEEDS_CHANNEL) || CurrentChannelExists()) {
        m_serviceKind = 1;
        // A service with no video stream and at least one audio stream is treated as radio, even
        // if the caller didn't set the flag. The added flag picks the writer mode below and is
        // kept in m_previewFlags.
        if (const DVB_PROGRAM* service = CurrentService();
            service && CountVideoStreams(service) == 0 && CountAudioStreams(service) > 0) {
            m_serviceKind = 2;
            flags |= BDA_PREVIEW_FLAG_RADIO;
        }
        if (SUCCEEDED(AddWriterFilter())) {
            HRESULT hr = ConnectWriter();
            if (SUCCEEDED(hr)) {
                Writer()->PrepareSettings(nullptr, 0, 0, 0, nullptr);
                // Radio is tested first, so flags that hold both radio and live give the radio
                // mode.
                const uint32_t mode = (flags & BDA_PREVIEW_FLAG_RADIO) ? kRadioPreviewMode
                                      : (flags & BDA_PREVIEW_LIVE)     ? kLivePreviewMode
                                                                       : kPreviewMode;
                hr = Writer()->InitWriter(nullptr, nullptr, BDA_WRITER_BLOCK, nullptr, mode);
            }
            if (FAILED(hr)) {
                // BuildGraph leaves m_graphBuilt false, so without this flag ReleaseGraph would
                // leave the filters in the graph. The downstream filters go before it, because it
                // releases m_deviceFilter, the point they are reached from.
                m_graphFailed = true;
                RemoveDownstreamFilters(m_graph, m_deviceFilter);
                ReleaseGraph();
                CDirectShowController::StopPreview();
                SafeRelease(m_writer);
                return hr;
            }
        }
    }
    m_graphBuilt = true;
    m_graphFailed = false;
    m_graphState = 1;
    m_previewFlags = flags;
    return S_OK;
}

HRESULT CBDACaptureCtrl::SetupRecord(IZQRecordItem* item, uint32_t, uint32_t)
{
    m_graphState = 0;
    if (HRESULT hr = BuildGraph(); FAILED(hr) || !m_graph)
        return FAILED(hr) ? hr : E_FAIL;
    // A recording needs both streams' pins and an item; preview can go on without pins as long as
    // no writer is connected.
    if (!m_previewPin || !m_audioPin || !item)
        return E_FAIL;
    RecordItemInfo info{};
    if (FAILED(item->GetInfo(&info)) || FAILED(item->SetFlag4()))
        return E_FAIL;
    HRESULT hr = AddWriterFilter();
    if (SUCCEEDED(hr)) {
        CHANNEL_LIST_ENTRY* channel = Store() ? Store()->GetCurrentChannel() : nullptr;
        // Here the channel's own flag decides on radio, not the stream counts that SetupPreview
        // uses. It sets both the file extension and the writer mode.
        const bool radio = channel && (channel->flags & CHANNEL_FLAG_RADIO);
        m_recordFileName = SetFileExtensionString(info.filePath, radio ? ".MPA" : ".MPG");
        if (FAILED(hr = ConnectWriter()))
            return hr;
        const char none = 0;
        Writer()->PrepareSettings(&none, 0, 0, 0, nullptr);
        // The largest part size depends on where the file is written. Without a file name there is
        // no path to ask about and the size is 0.
        const uint64_t partSize = m_recordFileName.empty() ? 0 : GetMaxFileSizeForPath(m_recordFileName.c_str());
        // Splitting is optional: a writer that doesn't offer the interface records without a part
        // size. The queried reference is given back right after use.
        if (auto* splitter = QueryExportInterface<IZQExportFileSplitter>(m_writer, IID_IZQExportFileSplitter)) {
            splitter->SetMaxFileSize(partSize, 0);
            splitter->Release();
        }
        // The ring buffer stays on when bit 1 is set and bit 0x100 is clear: record flags 0x001
        // give 0, while 0x000 and 0x101 both give MUX_NO_RING_BUFFER. The stream mode is added to
        // that on the next line.
        uint32_t mode = (info.recordFlags & 1) && !(info.recordFlags & 0x100) ? 0 : MUX_NO_RING_BUFFER;
        mode |= radio ? MUX_AUDIO_PASS : MUX_MULTIPLEX;
        if (FAILED(hr = Writer()->InitWriter(m_recordFileName.c_str(), nullptr, BDA_WRITER_BLOCK, nullptr, mode))) {
            SafeRelease(m_writer);
            return hr;
        }
        // The new reference is taken first, so that recording the same item again can't free it in
        // between. StopRecord gives it back.
        item->AddRef();
        SafeRelease(m_recordItem);
        m_recordItem = item;
    }
    // Set even when the writer filter couldn't be added, so that the next BuildGraph or
    // ReleaseGraph empties the graph. m_graphState then stays 0.
    m_graphBuilt = true;
    m_graphFailed = false;
    if (SUCCEEDED(hr))
        m_graphState = 2;
    return hr;
}

// ---- running and stopping ----------------------------------------------------------------

HRESULT CBDACaptureCtrl::RunGraph()
{
    if (!m_graph)
        return E_FAIL;
    if (m_graphRunning)
        return S_OK;
    if (!m_mediaControl)
        m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_mediaControl));
    if (!m_mediaControl)
        return E_FAIL;
    // Run can fail after some filters have started, so the graph is stopped again. The failure
    // shows in m_graphRunning, as the value returned below is that of Retune.
    if (FAILED(m_mediaControl->Run()))
        m_mediaControl->Stop();
    else
        m_graphRunning = true;
    // Stops this one filter; the rest of the graph keeps running.
    if (m_tif)
        m_tif->Stop();
    return Retune();
}

HRESULT CBDACaptureCtrl::StopGraph()
{
    if (!m_graphRunning || !m_mediaControl)
        return 0;
    m_mediaControl->Pause();
    const HRESULT hr = m_mediaControl->Stop();
    // If Stop fails the graph still counts as running, so a later call tries again. The listeners
    // are told in either case.
    m_graphRunning = FAILED(hr);
    GetTvRecorderServices().NotifyRecorderGraphStopped();
    return hr;
}

HRESULT CBDACaptureCtrl::StopPreview()
{
    // The order matters: the filter lets go of the writer, the writer closes its file, and then
    // the last reference is dropped. The other way round the filter could still hand buffers to a
    // closed writer.
    if (m_dsCaptureControl)
        m_dsCaptureControl->SetWriter(nullptr);
    if (IZQVideoExport* writer = Writer())
        writer->CloseWriter();
    SafeRelease(m_writer);
    // Has to come before ReleaseGraph, which releases the provider that this walk starts from.
    if (m_graph && m_deviceFilter)
        RemoveDownstreamFilters(m_graph, m_deviceFilter);
    ReleaseGraph();
    return CDirectShowController::StopPreview();
}

HRESULT CBDACaptureCtrl::StopRecord()
{
    // The takedown is the same as for a preview. The item is released after it, when the writer
    // has already closed the file.
    StopPreview();
    SafeRelease(m_recordItem);
    return 0;
}

// ---- the device's dialogs -----------------------------------------------------------------

HRESULT CBDACaptureCtrl::ShowDeviceDialog(HWND parent, uint32_t flags)
{
    // Bit 1 wins when both bits are set; without either there is nothing to show.
    if (flags & 1)
        return ShowDeviceProperties(parent);
    if (flags & 2)
        return ShowCaptureFormatDialog(parent);
    return E_FAIL;
}

HRESULT CBDACaptureCtrl::ShowChannelPage(void* request)
{
    const auto* page = static_cast<const ChannelPageRequest*>(request);
    // The request comes as an untyped pointer, so its size field must match before the other
    // fields are read.
    if (!page || page->size != sizeof(ChannelPageRequest))
        return E_FAIL;
    // A page whose window is already gone is dropped here too. Without a close request the code
    // then goes on and makes a new page; a page still alive is left as it is.
    if (page->close || (m_dvbPage && !m_dvbPage->GetSafeHwnd())) {
        if (m_dvbPage && m_dvbPage->GetSafeHwnd())
            m_dvbPage->DestroyWindow();
        m_dvbPage.reset();
        if (page->close)
            return S_OK;
    }
    if (m_dvbPage)
        return S_OK;
    CWnd* parent = CWnd::FromHandle(page->parent);
    auto made = MakeDvbChannelPage(DeviceRecord().networkType, this, parent, Store());
    if (!made)
        return E_FAIL;
    // Indexed by network type, which runs from 1 for cable to 3 for terrestrial; the leading 0
    // just fills the place of type 0.
    const UINT templates[] = {0, CChannelPropertyPage_DVBC::kTemplate, CChannelPropertyPage_DVBS::kTemplate,
                              CChannelPropertyPage_DVBT::kTemplate};
    if (!made->Create(templates[DeviceRecord().networkType], parent))
        return E_FAIL;
    made->MoveWindow(&page->rect);
    made->ShowWindow(SW_SHOW);
    // The member takes the page after its window exists, so a failed Create leaves no half-made
    // page behind.
    m_dvbPage = std::move(made);
    return S_OK;
}

HRESULT CBDACaptureCtrl::ShowDeviceProperties(HWND parent)
{
    CBDAAdvanced dialog(CWnd::FromHandle(parent), this);
    // A value of -1 means that the LNB isn't used. With useLnb2 at 4 the dialog opens with the box
    // ticked and entry 4 chosen; unticking it stores -1. A ticked box without a selection also
    // stores -1 and so opens unticked next time.
    int* const satellites[CBDAAdvanced::kExtraLnbs] = {&useLnb2, &useLnb3, &useLnb4};
    for (size_t i = 0; i < std::size(satellites); ++i) {
        dialog.m_satellite[i] = *satellites[i];
        dialog.m_useLnb[i] = *satellites[i] != -1 ? 1 : 0;
    }
    if (dialog.DoModal() != IDOK)
        return 0;
    for (size_t i = 0; i < std::size(satellites); ++i)
        *satellites[i] = dialog.m_useLnb[i] ? dialog.m_satellite[i] : -1;
    // By now OnOK has stored the frequencies and the loop above the satellites, so the switch
    // works with both.
    SwitchChannel(0, true);
    return 0;
}

// ---- taking down -------------------------------------------------------------------------

HRESULT CBDACaptureCtrl::ReleaseGraph()
{
    // The worker reads the sections filter that goes with the graph.
    EndEventThread();
    SafeRelease(m_tuningSpace);
    // Must run while the PID maps are still held, since ReleaseGraphMembers releases them; it also
    // sets the mapped PIDs back to -1 for the next graph.
    SetStreamPids(-1, -1);
    SafeRelease(m_mediaEvent);
    if (m_graph && (m_graphBuilt || m_graphFailed)) {
        ReleaseGraphMembers();
        IBaseFilter* filter = nullptr;
        // The filter at index 0 is fetched anew each time, because each removal shortens the list.
        // A filter that can't be removed would be fetched again without end, so that error leaves
        // the method, with m_graphBuilt unchanged.
        while (m_graph->GetFilter(0, &filter) == S_OK) {
            const HRESULT hr = m_graph->RemoveFilter(filter);
            filter->Release();
            if (FAILED(hr))
                return hr;
        }
        m_graphRunning = false;
    }
    m_graphBuilt = false;
    return S_OK;
}

// Pins and interfaces go before the filters they belong to. The tuner is among the filters, but
// its moniker isn't, and that is what lets BuildGraph make it again.
void CBDACaptureCtrl::ReleaseGraphMembers()
{
    SafeRelease(m_videoPidMap);
    SafeRelease(m_audioPidMap);
    SafeRelease(m_previewPin);
    SafeRelease(m_audioPin);
    SafeRelease(m_writerVideoInput);
    SafeRelease(m_writerAudioInput);
    SafeRelease(m_dsCaptureControl);
    for (IBaseFilter** filter :
         {&m_sections, &m_dsCapture, &m_demux, &m_receiver, &m_tunerDevice, &m_deviceFilter, &m_tif})
        RemoveAndReleaseFilter(m_graph, *filter);
    SafeRelease(m_scanningTuner);
    SafeRelease(m_tuningSpace);
    SafeRelease(m_mediaControl);
    SafeRelease(m_deviceEnumerator);
}

HRESULT CBDACaptureCtrl::CloseVideoDevice()
{
    if (m_graphRunning)
        StopGraph();
    // m_graphFailed counts as well, because a build that broke off can leave filters behind with
    // m_graphBuilt false. The graph has to be emptied before its own reference goes.
    if (m_graphBuilt || m_graphFailed)
        ReleaseGraph();
    SafeRelease(m_writer);
    SafeRelease(m_builder);
    SafeRelease(m_graph);
    // With no transponders nothing is written, so an empty list doesn't replace a stored one.
    // Saving comes before clearing, which would otherwise leave nothing to save.
    if (!transponders.empty()) {
        SaveDatabase("");
        ClearDatabase();
    }
    return 0;
}

// ---- statistics and PIDs -----------------------------------------------------------------

IBDA_SignalStatistics* CBDACaptureCtrl::TunerStatistics()
{
    // Asks the tuner's topology for the node between its first input and second output pin and
    // takes the statistics from there. Null comes back when a step fails; otherwise the caller
    // owns the reference.
    IBDA_Topology* topology = nullptr;
    if (!m_tunerDevice || FAILED(m_tunerDevice->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology))))
        return nullptr;
    IUnknown* node = nullptr;
    IBDA_SignalStatistics* statistics = nullptr;
    if (SUCCEEDED(topology->GetControlNode(0, 1, 0, &node))) {
        node->QueryInterface(IID_IBDA_SignalStatistics, reinterpret_cast<void**>(&statistics));
        node->Release();
    }
    topology->Release();
    return statistics;
}

// A 0 can mean no quality, no statistics or a failed read; callers can't tell these apart. The
// interface is fetched anew for each call, so nothing goes stale when the graph is rebuilt.
LONG CBDACaptureCtrl::GetSignalQuality()
{
    IBDA_SignalStatistics* statistics = TunerStatistics();
    LONG quality = 0;
    if (statistics && FAILED(statistics->get_SignalQuality(&quality)))
        quality = 0;
    SafeRelease(statistics);
    return quality;
}

LONG CBDACaptureCtrl::GetSignalStrength()
{
    IBDA_SignalStatistics* statistics = TunerStatistics();
    LONG strength = 0;
    if (statistics && FAILED(statistics->get_SignalStrength(&strength)))
        strength = 0;
    SafeRelease(statistics);
    // A tuner that reports 0 may just lack the figure, so the network provider's scanning
    // interface is asked as a second source. It exists once LoadNetworkProvider has run.
    if (strength == 0 && m_scanningTuner && FAILED(m_scanningTuner->get_SignalStrength(&strength)))
        strength = 0;
    return strength;
}

// Points the two demultiplexer outputs at new streams. A value of 0 or less means no stream, which
// is how ReleaseGraph clears both. The result is that of the last map call made, and 0 when there
// was none.
HRESULT CBDACaptureCtrl::SetStreamPids(int32_t videoPid, int32_t audioPid)
{
    HRESULT hr = 0;
    auto remap = [&hr](IMPEG2PIDMap* map, int32_t& mapped, int32_t wanted) {
        if (!map)
            return;
        // The old PID is taken off first, or the pin would carry both streams. Going from 512 to
        // 513 unmaps 512, records -1, maps 513 and records it just when that succeeded.
        if (mapped > 0) {
            const ULONG old = ULONG(mapped);
            hr = map->UnmapPID(1, &old);
        }
        mapped = -1;
        if (wanted > 0) {
            const ULONG pid = ULONG(wanted);
            hr = map->MapPID(1, &pid, MEDIA_TRANSPORT_PAYLOAD);
            if (SUCCEEDED(hr))
                mapped = wanted;
        }
    };
    remap(m_videoPidMap, m_mappedVideoPid, videoPid);
    remap(m_audioPidMap, m_mappedAudioPid, audioPid);
    return hr;
}
