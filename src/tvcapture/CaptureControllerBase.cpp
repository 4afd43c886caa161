#include "tvcapture/CaptureControllerBase.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/PropertyFrame.h"
#include "platform/dshow/SimulatedDevices.h"
#include "platform/user/MessageQueue.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/ScreenSaverInhibitor.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr HRESULT VFW_S_STATE_INTERMEDIATE = HRESULT(0x00040237);
// How long a wait for the lock sleeps between two looks at the messages sent to it.
constexpr DWORD kSentMessagesSliceMs = 10;

// The monikers the device records stand for, each held once.
std::mutex g_deviceMonikersLock;
std::map<uint32_t, IMoniker*> g_deviceMonikers;
uint32_t g_nextDeviceMoniker = 1;

} // namespace

uint32_t HoldDeviceMoniker(IMoniker* moniker)
{
    moniker->AddRef();
    std::lock_guard lock(g_deviceMonikersLock);
    const uint32_t handle = g_nextDeviceMoniker++;
    g_deviceMonikers[handle] = moniker;
    return handle;
}

void ReleaseDeviceMoniker(uint32_t handle)
{
    IMoniker* moniker = nullptr;
    {
        std::lock_guard lock(g_deviceMonikersLock);
        const auto it = g_deviceMonikers.find(handle);
        if (it == g_deviceMonikers.end())
            return;
        moniker = it->second;
        g_deviceMonikers.erase(it);
    }
    moniker->Release();
}

namespace {

// A device record in task memory, its moniker let go with it.
std::shared_ptr<ZQVideoDevice> MakeDeviceRecord(IMoniker* moniker)
{
    auto* record = static_cast<ZQVideoDevice*>(CoTaskMemAlloc(sizeof(ZQVideoDevice)));
    if (!record)
        return nullptr;
    std::memset(record, 0, sizeof *record);
    record->size = kVideoDeviceRecordSize;
    const std::string name = GetMonikerFriendlyName(moniker);
    std::strncpy(record->name, name.c_str(), 1022);
    record->kind = GetDeviceKindFlags(moniker);
    record->moniker = HoldDeviceMoniker(moniker);
    return std::shared_ptr<ZQVideoDevice>(record, [](ZQVideoDevice* r) {
        ReleaseDeviceMoniker(r->moniker);
        CoTaskMemFree(r);
    });
}

CLoggerRegistryItem& CaptureControllerLogChannel()
{
    static CLoggerRegistryItem channel("CaptureController", 1);
    return channel;
}

} // namespace

IMoniker* DeviceMonikerOf(uint32_t handle)
{
    std::lock_guard lock(g_deviceMonikersLock);
    const auto it = g_deviceMonikers.find(handle);
    return it == g_deviceMonikers.end() ? nullptr : it->second;
}

CCaptureControllerBase::CCaptureControllerBase() = default;

CCaptureControllerBase::~CCaptureControllerBase()
{
    ReleaseDeviceGraph();
    ClearDeviceList();
}

bool CCaptureControllerBase::InitDeviceOpenInfo(CaptureDeviceOpenInfo* info)
{
    if (!info)
        return false;
    *info = CaptureDeviceOpenInfo{};
    info->size = kDeviceOpenInfoSize;
    return true;
}

HRESULT CCaptureControllerBase::BuildDeviceGraph(const CaptureDeviceOpenInfo* info)
{
    if (!info)
        return E_POINTER;
    IBindCtx* context = nullptr;
    if (FAILED(CreateBindCtx(0, &context)))
        return E_FAIL;
    IMoniker* moniker = nullptr;
    if (info->flags & OPEN_BY_MONIKER)
        moniker = info->moniker;
    else if ((info->flags & OPEN_BY_INDEX) && info->index >= 0 && size_t(info->index) < m_devices.size())
        moniker = DeviceMonikerOf(m_devices[size_t(info->index)]->moniker);
    if (!moniker || m_graph || m_deviceFilter) {
        context->Release();
        return E_FAIL;
    }
    HRESULT hr = moniker->BindToObject(context, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&m_deviceFilter));
    if (FAILED(hr) || !m_deviceFilter) {
        context->Release();
        return E_FAIL;
    }
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          reinterpret_cast<void**>(&m_graph));
    if (SUCCEEDED(hr)) {
        IZqCaptureGraphBuilder* first = nullptr;
        hr = CreateCaptureGraphBuilder2(&first, &m_builder);
        SafeRelease(first);
    }
    if (SUCCEEDED(hr))
        hr = m_builder->SetFiltergraph(m_graph);
    context->Release();
    if (FAILED(hr))
        return hr;
    if (!m_mediaControl)
        m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_mediaControl));
    m_graph->AddFilter(m_deviceFilter, m_deviceFilter->GetFilterName());

    const bool firstCaptureStays = info->flags & OPEN_FIRST_CAPTURE_PIN;
    const bool majorWanted = (info->flags & OPEN_MAJOR_TYPE) && info->majorType != GUID_NULL;
    auto take = [](IPin*& slot, IPin* pin) {
        SafeRelease(slot);
        pin->AddRef();
        slot = pin;
    };
    for (int i = 0;; ++i) {
        IPin* pin = nullptr;
        if (m_deviceFilter->GetPin(i, &pin) != S_OK)
            break;
        PIN_DIRECTION direction = PINDIR_INPUT;
        pin->QueryDirection(&direction);
        if (direction == PINDIR_INPUT) {
            take(m_inputPin, pin);
        } else {
            GUID category{};
            const bool readable = GetPinCategory(pin, &category) == S_OK;
            const bool captureCategory = readable &&
                                         (category == PIN_CATEGORY_CAPTURE || category == KSCATEGORY_VIDEO) &&
                                         (!majorWanted || PinHasMajorType(pin, info->majorType) == 1);
            if ((captureCategory || !readable) && !(m_capturePin && firstCaptureStays))
                take(m_capturePin, pin);
            if (readable && (category == PIN_CATEGORY_PREVIEW || category == PIN_CATEGORY_VIDEOPORT))
                take(m_previewPin, pin);
        }
        pin->Release();
    }
    if (!m_capturePin)
        return E_FAIL;
    moniker->AddRef();
    m_deviceMoniker = moniker;
    m_deviceMonikerHandle = HoldDeviceMoniker(moniker);
    m_deviceKind = GetDeviceKindFlags(moniker);
    m_deviceName = GetMonikerFriendlyName(moniker);
    return S_OK;
}

int CCaptureControllerBase::ReleaseDeviceGraph()
{
    SafeRelease(m_capturePin);
    SafeRelease(m_previewPin);
    SafeRelease(m_inputPin);
    SafeRelease(m_deviceFilter);
    SafeRelease(m_mediaControl);
    // The event interface holds the graph too.
    SafeRelease(m_mediaEvent);
    SafeRelease(m_graph);
    SafeRelease(m_builder);
    std::fill(std::begin(m_caps), std::end(m_caps), 0u);
    SafeRelease(m_deviceMoniker);
    ReleaseDeviceMoniker(m_deviceMonikerHandle);
    m_deviceMonikerHandle = 0;
    return 0;
}

HRESULT CCaptureControllerBase::EnumerateDevices(int* count, uint32_t flags)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    if (!m_devices.empty())
        ClearDeviceList();
    RegisterStandardCaptureDevices();
    ICreateDevEnum* devices = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void**>(&devices));
    if (FAILED(hr))
        return hr;
    IEnumMoniker* monikers = nullptr;
    hr = devices->CreateClassEnumerator(
        flags == ENUM_AUDIO ? CLSID_AudioInputDeviceCategory : CLSID_VideoInputDeviceCategory, &monikers, 0);
    devices->Release();
    if (hr != S_OK)
        return hr;
    IMoniker* moniker = nullptr;
    while ((hr = monikers->Next(1, &moniker, nullptr)) == S_OK) {
        const std::shared_ptr<ZQVideoDevice> record = MakeDeviceRecord(moniker);
        moniker->Release();
        if (!record) {
            hr = E_OUTOFMEMORY;
            break;
        }
        const uint32_t family = record->kind & 0xF0;
        const bool keeps[] = {(flags & ENUM_AUDIO) != 0, (flags & ENUM_SELECT) && (flags & ENUM_1394) && family == 0x80,
                              (flags & ENUM_SELECT) && (flags & ENUM_DISPLAY) && family == 0x70,
                              (flags & ENUM_SELECT) && (flags & ENUM_ALL)};
        for (const bool keep : keeps)
            if (keep) {
                m_devices.push_back(record);
                ++*count;
            }
    }
    monikers->Release();
    return hr;
}

HRESULT CCaptureControllerBase::GetDeviceEntry(int index, ZQVideoDevice* entry)
{
    if (!entry)
        return E_POINTER;
    if (entry->size != kVideoDeviceRecordSize)
        return E_INVALIDARG;
    if (index == -1 && m_deviceMoniker) {
        for (const auto& record : m_devices)
            if (m_deviceMoniker->IsEqual(DeviceMonikerOf(record->moniker)) == S_OK) {
                *entry = *record;
                return S_OK;
            }
        // Opened by a moniker the list does not hold: the open device itself.
        *entry = ZQVideoDevice{};
        entry->size = kVideoDeviceRecordSize;
        std::strncpy(entry->name, m_deviceName.c_str(), 1022);
        entry->kind = m_deviceKind;
        entry->moniker = m_deviceMonikerHandle;
        return S_OK;
    }
    if (index < 0 || size_t(index) >= m_devices.size() || !m_devices[size_t(index)])
        return E_FAIL;
    *entry = *m_devices[size_t(index)];
    return S_OK;
}

int CCaptureControllerBase::ClearDeviceList()
{
    const bool wasEmpty = m_devices.empty();
    m_devices.clear();
    return wasEmpty ? 1 : 0;
}

bool CCaptureControllerBase::IsVfwDevice() const
{
    const uint32_t kind = m_deviceKind & 0xF;
    return kind == DEVICE_KIND_SOFTWARE || kind == DEVICE_KIND_CLASS_MANAGER;
}

void CCaptureControllerBase::DetectDvStream()
{
    m_streamKind = m_capturePin && PinOffersDv(m_capturePin) == S_OK ? 0 : 4;
}

std::unique_lock<std::recursive_mutex> CCaptureControllerBase::LockServingSentMessages()
{
    std::unique_lock hold(m_lock, std::try_to_lock);
    while (!hold.owns_lock()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kSentMessagesSliceMs, QS_SENDMESSAGE);
        hold.try_lock();
    }
    return hold;
}

HRESULT CCaptureControllerBase::ChangeState(bool run)
{
    const auto lock = LockServingSentMessages();
    if (!m_mediaControl)
        return 0;
    HRESULT hr = 0;
    FILTER_STATE state = State_Stopped;
    const FILTER_STATE from[2] = {run ? State_Stopped : State_Paused, run ? State_Paused : State_Running};
    if (SUCCEEDED(m_mediaControl->GetState(100, &state)) && (state == from[0] || state == from[1]))
        hr = run ? m_mediaControl->Run() : m_mediaControl->Stop();
    if (m_mediaControl->GetState(run ? 500 : 1000, &state) == VFW_S_STATE_INTERMEDIATE) {
        hr = run ? m_mediaControl->Run() : m_mediaControl->Stop();
        const HRESULT waited = m_mediaControl->GetState(5000, &state);
        if (!run)
            hr = waited;
    }
    run ? SuspendScreenSaver() : ResumeScreenSaver();
    return hr;
}

void CCaptureControllerBase::SuspendScreenSaver()
{
    if (m_screenSaverWasOff)
        return;
    CScreenSaverInhibitor& saver = GetScreenSaverInhibitor();
    m_screenSaverWasOff = saver.IsInhibited();
    saver.Inhibit("Capturing video");
}

void CCaptureControllerBase::ResumeScreenSaver()
{
    if (m_screenSaverWasOff && !*m_screenSaverWasOff)
        GetScreenSaverInhibitor().UnInhibit();
    m_screenSaverWasOff.reset();
}

HRESULT CCaptureControllerBase::RunGraph() { return ChangeState(true); }

HRESULT CCaptureControllerBase::StopGraph() { return ChangeState(false); }

HRESULT CCaptureControllerBase::UpdateVideoPosition()
{
    const auto lock = LockServingSentMessages();
    return E_FAIL;
}

HRESULT CCaptureControllerBase::ShowDeviceProperties(HWND parent)
{
    if (!m_deviceFilter || !parent || !m_builder)
        return E_FAIL;
    // No driver of the Video for Windows kind exists here: the filter's own pages.
    return ShowObjectPropertyPages(m_deviceFilter, parent, kPropertyFrameX, kPropertyFrameY, m_deviceName);
}

HRESULT CCaptureControllerBase::ShowCapturePinProperties(HWND parent)
{
    if (!m_capturePin || !parent || !m_builder)
        return E_FAIL;
    // No driver of the Video for Windows kind exists here: the pin's own
    // pages; a pin without pages shows nothing, and that is no failure.
    ShowObjectPropertyPages(m_capturePin, parent, kPropertyFrameX, kPropertyFrameY, m_deviceName);
    return S_OK;
}

HRESULT CCaptureControllerBase::ShowCaptureFormatDialog(HWND parent)
{
    if (!m_deviceFilter || !parent)
        return E_FAIL;
    // A driver's format dialog is the capture pin's pages here.
    if (!m_capturePin)
        return E_FAIL;
    return ShowObjectPropertyPages(m_capturePin, parent, kPropertyFrameX, kPropertyFrameY, m_deviceName);
}

HRESULT CCaptureControllerBase::SetupMediaEvents()
{
    SafeRelease(m_mediaEvent);
    if (!m_graph || FAILED(m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_mediaEvent))))
        return E_FAIL;
    if (!m_notifyWindow)
        return S_OK;
    return m_mediaEvent->SetNotifyWindow(m_notifyWindow, WM_CAPTURE_GRAPH_EVENT, 0);
}

int CCaptureControllerBase::ProcessMediaEvents()
{
    if (!m_mediaEvent)
        return 0;
    LONG code = 0;
    LONG_PTR first = 0, second = 0;
    int answer = 0;
    while (m_mediaEvent && m_mediaEvent->GetEvent(&code, &first, &second, 10) == S_OK) {
        const bool ownDeviceLost = code == EC_DEVICE_LOST && second == 0 &&
                                   IsSameComObject(reinterpret_cast<IUnknown*>(first), m_deviceFilter);
        m_mediaEvent->FreeEventParams(code, first, second);
        TraceMediaEvent(code);
        if (code == EC_ERRORABORT) {
            StopGraph();
            answer = MEDIA_EVENTS_ERROR_ABORT;
        }
        if (ownDeviceLost) {
            StopGraph();
            ReleaseDeviceGraph();
            return MEDIA_EVENTS_DEVICE_LOST;
        }
    }
    return answer;
}

HRESULT CCaptureControllerBase::GetCapsRecord(uint32_t* target) const
{
    if (!target)
        return E_POINTER;
    std::memcpy(target, m_caps, sizeof m_caps);
    return S_OK;
}

void TraceMediaEvent(long code)
{
    static const char* const kTexts[] = {
        nullptr,
        "All data has been rendered.",
        "A user has forced the termination of a requested operation.",
        "An error forced the termination of a requested operation.",
        "The requested reference time occurred.",
        "A repaint is required.",
        "The stream has stopped, but should not have stopped.",
        "The stream is still playing, but should not be playing.",
        "At least one call to Run failed in an active filter graph. The current state of any underlying filter "
        "graph or graphs is indeterminate; they might be running, but some are almost certainly not.",
        "The video palette has changed.",
        "The size of the native video has changed.",
        "The playback quality has changed.",
        "The filter graph is starting to shut down. DirectShow passes this notification to any plug-in "
        "distributors that support the IMediaEventSink interface.",
        "The filter graph has changed from one reference clock to another.",
        nullptr,
        nullptr,
        "The open file status is changing.",
        "The buffering status is changing.",
        "The video renderer is switching out of full-screen mode.",
        nullptr,
        "The current graph must be stopped and restarted.",
        "The video renderer's filter is being removed or destroyed.",
        "The current display mode has been changed.",
        "One of the filters (usually a parser or file source filter) isn't receiving enough data. By default, the "
        "filter graph manager will pause all running filters, and then return to normal operation when enough data "
        "is available.",
        "A filter is passing a text string to the application.",
        "Pass the window handle around during pin connection.",
        "The stopping reference time from an earlier call to IAMStreamControl::StopAt passed.",
        "The starting reference time from an earlier call to IAMStreamControl::StartAt passed.",
        "Notifies that a segment end has been reached.",
        "Notifies that a new segment has been started.",
    };
    const int level = CaptureControllerLogChannel().GetLevel();
    if (code == 14)
        LogPrintf(level, "MediaEvent (DX8!) -   the previous pause request has completed.\n");
    else if (code == 31)
        LogPrintf(level, "MediaEvent (DX8!) -   The device has gone.\n");
    else if (code == 19)
        LogPrintf(level, "MediaEvent - An audio or video renderer is losing or gaining activation.\n");
    else if (code > 0 && size_t(code) < std::size(kTexts) && kTexts[code])
        LogPrintf(level, "MediaEvent -   %s\n", kTexts[code]);
    else
        LogPrintf(level, "MediaEvent - no known (DShow6) EVENT!\n");
}
