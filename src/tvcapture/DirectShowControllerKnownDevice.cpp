// Opening a video device: the base binds the device into the graph, then
// the controller reads the device's standard and capabilities, serves the
// quirks of known devices and remembers which known device it drives.
#include "tvcapture/DirectShowController.h"

#include "core/LogChannels.h"
#include "export/ModuleHost.h"
#include "listeners/TvRecorderServices.h"
#include "tvcapture/DShowHelpers.h"

#include <mutex>

// The register access of the Grabster's capture filter: a register is
// selected through one property, its value read and written through another.
// (Outside the anonymous namespace: the device's filter implements it.)
class IGrabsterControl : public IUnknown {
public:
    virtual HRESULT Reserved() = 0;
    virtual HRESULT SetProperty(DWORD id, DWORD value) = 0;
    virtual HRESULT GetProperty(DWORD id, DWORD* value) = 0;

protected:
    ~IGrabsterControl() = default;
};

namespace {

// clang-format off
constexpr IID kGrabsterControlIid = {0xBE0AB5D2, 0x3B9A, 0x4E42, {0xA0, 0x5E, 0x4A, 0x17, 0x8B, 0x56, 0x6C, 0x7C}};
// clang-format on

constexpr DWORD kGrabsterSelectRegister = 0x1005, kGrabsterRegisterValue = 0x1006;
// The recorder window's command that starts or ends a recording.
constexpr WPARAM kRecorderRecordCommand = 4185;

// A failed access leaves no register selected.
bool ReadGrabsterRegister(IGrabsterControl* control, DWORD address, DWORD* value)
{
    const bool read = SUCCEEDED(control->SetProperty(kGrabsterSelectRegister, address)) &&
                      SUCCEEDED(control->GetProperty(kGrabsterRegisterValue, value));
    if (!read)
        control->SetProperty(kGrabsterSelectRegister, 0);
    return read;
}

CLoggerRegistryItem& AvSyncLogChannel()
{
    static CLoggerRegistryItem channel("AVsync", 1);
    return channel;
}

} // namespace

void CDirectShowController::SetUpOpenedDevice()
{
    SetGraphSyncSource(m_graph, m_deviceFilter);
    SetVideoStandard(0);
    ReadPreviewPinCaps();
    ReadCapturePinCaps();
}

HRESULT CDirectShowController::SetVideoDevice(const ZQVideoDevice* device)
{
    // The new device's first preset list decides again whether sound brings the MPEG presets back.
    m_withMpegPresets = -1;
    UnloadButtonModule();
    if (!device)
        return E_FAIL;
    // A graph of the previous device would keep the base from opening the new one.
    RemoveAndReleaseFilter(m_graph, m_dvDecoder);
    ReleaseDeviceGraph();
    m_deviceName.clear();
    m_tables = {};
    m_knownKind = KNOWN_DEVICE_NONE;
    IMoniker* moniker = DeviceMonikerOf(device->moniker);
    uint32_t flags = device->kind;
    if (IsSaa713xDevice(moniker))
        flags |= OPEN_FIRST_CAPTURE_PIN;
    CaptureDeviceOpenInfo info;
    InitDeviceOpenInfo(&info);
    info.flags = OPEN_BY_MONIKER | (flags & OPEN_FIRST_CAPTURE_PIN);
    info.moniker = moniker;
    HRESULT hr = BuildDeviceGraph(&info);
    if (SUCCEEDED(hr)) {
        SetUpOpenedDevice();
        if (IsConexantBlackbird(moniker)) {
            TracePrintf("ConexantBlackBird found - use capture pin for preview exclusive\n");
            const CaptureFormatTable& table = m_tables.capture;
            if ((table.empty() || (table.size() == 1 && !IsUsableCapability(table.front().record))) && m_previewPin) {
                m_previewPin->AddRef();
                SafeRelease(m_capturePin);
                m_capturePin = m_previewPin;
                m_tables = {};
                SetUpOpenedDevice();
            }
        }
    }
    RebuildPresetList(flags & OPEN_PREVIEW_FLAG ? 1 : 0);
    if (FAILED(hr)) {
        ReleaseDeviceGraph();
        return hr;
    }
    m_deviceName = GetMonikerFriendlyName(m_deviceMoniker);
    m_knownKind = GetKnownDeviceKind(m_deviceMoniker);
    IMediaFilter* mediaFilter = nullptr;
    hr = m_graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&mediaFilter));
    if (FAILED(hr))
        return hr;
    hr = mediaFilter->SetSyncSource(nullptr);
    mediaFilter->Release();
    LogPrintfEx(AvSyncLogChannel().GetLevel(), 0, "SetSyncSource(NULL) for all (new correctionmode)");
    return hr;
}

HRESULT CDirectShowController::EnumerateDevices(int* count, int32_t flags)
{
    if (!count)
        return E_POINTER;
    return CCaptureControllerBase::EnumerateDevices(count, uint32_t(flags));
}

bool CDirectShowController::IsSameKnownDevice(IMoniker* moniker) const
{
    return m_knownKind != KNOWN_DEVICE_NONE && m_knownKind == GetKnownDeviceKind(moniker);
}

bool CDirectShowController::HasMatchingAudioRenderer() const
{
    return m_audioMoniker && HasAudioRendererOfSameName(m_audioMoniker);
}

bool CDirectShowController::TestGrabsterStatusRegister()
{
    IGrabsterControl* control = nullptr;
    if (!m_deviceFilter ||
        FAILED(m_deviceFilter->QueryInterface(kGrabsterControlIid, reinterpret_cast<void**>(&control))))
        return false;
    DWORD value = 0;
    if (ReadGrabsterRegister(control, 0x801, &value) &&
        FAILED(control->SetProperty(kGrabsterRegisterValue, value | 0x8)))
        control->SetProperty(kGrabsterSelectRegister, 0);
    DWORD status = 0x8;
    ReadGrabsterRegister(control, 0x901, &status);
    control->Release();
    return !(status & 0x8);
}

void CDirectShowController::LoadRemoteModule()
{
    UnloadRemoteModule();
    m_remoteButton = FindRemoteRecordButton();
    if (!m_remoteButton) {
        TracePrintf("snapshot init: can't find any USB device\n");
        return;
    }
    // Presses before the module came are not presses since the last poll.
    m_remoteRecordState = m_remoteButton->RecordStatus() != 0;
}

void CDirectShowController::UnloadRemoteModule()
{
    m_remoteButton.reset();
    m_remoteRecordState = 0;
}

bool CDirectShowController::PollRemoteRecordButton()
{
    if (!HasRemoteControl() || !m_remoteButton)
        return false;
    // A press flips the record status.
    const int status = m_remoteButton->RecordStatus() != 0;
    const bool pressed = status != m_remoteRecordState;
    m_remoteRecordState = status;
    return pressed;
}

HRESULT CDirectShowController::FindGrabsterCrossbar(IAMCrossbar** crossbar)
{
    if (!crossbar)
        return E_POINTER;
    *crossbar = nullptr;
    // A crossbar an earlier search added to the graph is taken again.
    for (int i = 0; m_graph && !*crossbar; ++i) {
        IBaseFilter* filter = nullptr;
        if (m_graph->GetFilter(i, &filter) != S_OK)
            break;
        if (filter != m_deviceFilter)
            filter->QueryInterface(IID_IAMCrossbar, reinterpret_cast<void**>(crossbar));
        filter->Release();
    }
    if (*crossbar)
        return S_OK;
    HRESULT last = E_FAIL;
    AnyCategoryDevice(AM_KSCATEGORY_CROSSBAR, [&](IMoniker* moniker) {
        const std::string name = GetMonikerFriendlyName(moniker);
        if (name.find("Grabster AV") == std::string::npos || name.find(", Crossbar") == std::string::npos)
            return false;
        IBaseFilter* filter = nullptr;
        last = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
        if (FAILED(last) || !filter || !m_graph || !m_builder) {
            SafeRelease(filter);
            return false;
        }
        m_graph->AddFilter(filter, filter->GetFilterName());
        last = m_builder->FindInterface(nullptr, nullptr, filter, IID_IAMCrossbar, reinterpret_cast<void**>(crossbar));
        if (FAILED(last))
            RemoveFilterFromGraph(m_graph, filter);
        filter->Release();
        return SUCCEEDED(last);
    });
    return last;
}

std::string CDirectShowController::GetDeviceDisplayName() const { return GetMonikerDisplayName(m_deviceMoniker); }

HRESULT CDirectShowController::UpdateDeviceName()
{
    if (!m_deviceMoniker)
        return E_FAIL;
    m_deviceName = GetMonikerFriendlyName(m_deviceMoniker);
    m_deviceInstancePath = GetCaptureDeviceInstance(m_deviceMoniker);
    return S_OK;
}

namespace {

std::mutex g_recordButtonLock;
std::function<void()> g_recordButtonHandler;

// A maker's module loads only by its whole path in the module folder: no
// search of other folders can put another library in its place.
std::unique_ptr<CZQDLL> LoadVendorModule(const char* name)
{
    const std::string folder = GetModuleLibraryFolder();
    if (folder.empty() || folder.front() != '/')
        return nullptr;
    auto module = std::make_unique<CZQDLL>((folder + "/" + ModuleLibraryFileName(name)).c_str());
    return module->IsLoaded() ? std::move(module) : nullptr;
}

template <typename Entry>
bool TakeEntry(const CZQDLL& module, const char* name, Entry* entry)
{
    *entry = reinterpret_cast<Entry>(module.GetProc(name));
    return *entry != nullptr;
}

// The device's record button, from the module's hook: a press goes to the
// capture dialog and to the TV recorder.
void OnRecordButton(uint32_t pressed)
{
    if (!pressed)
        return;
    {
        std::lock_guard lock(g_recordButtonLock);
        if (g_recordButtonHandler)
            g_recordButtonHandler();
    }
    if (HWND recorder = GetTvRecorderServices().GetRecorderWindow())
        PostMessage(recorder, WM_COMMAND, kRecorderRecordCommand, 0);
}

void OnSimulatedRecordButton() { OnRecordButton(1); }

} // namespace

void SetRecordButtonHandler(std::function<void()> handler)
{
    std::lock_guard lock(g_recordButtonLock);
    g_recordButtonHandler = std::move(handler);
}

// A module without all of its entries is refused.
void CDirectShowController::LoadButtonModule()
{
    if (m_knownKind != KNOWN_DEVICE_GRABBY || m_buttonModule || m_deviceButton)
        return;
    std::unique_ptr<CZQDLL> module = LoadVendorModule("ButtonGrab.dll");
    ButtonModuleEntries entries;
    if (!module || !TakeEntry(*module, "Button_HookInstaller", &entries.installHook) ||
        !TakeEntry(*module, "Button_HookUninstaller", &entries.uninstallHook) ||
        !TakeEntry(*module, "Button_LedOn", &entries.lightOn) ||
        !TakeEntry(*module, "Button_LedOff", &entries.lightOff)) {
        // Without the maker's module a simulated device serves its own button.
        if ((m_deviceButton = FindDeviceRecordButton(GetCaptureDeviceInstance(m_deviceMoniker)))) {
            m_deviceButton->SetPressHook(&OnSimulatedRecordButton);
            m_deviceButton->SwitchLight(false);
        }
        return;
    }
    m_buttonModule = std::move(module);
    m_buttonEntries = entries;
    entries.installHook(&OnRecordButton);
    entries.lightOff();
}

void CDirectShowController::UnloadButtonModule()
{
    if (m_deviceButton)
        m_deviceButton->SetPressHook(nullptr);
    m_deviceButton.reset();
    if (!m_buttonModule)
        return;
    m_buttonEntries.uninstallHook();
    m_buttonModule.reset();
    m_buttonEntries = {};
}

void CDirectShowController::SwitchButtonLight(bool on)
{
    if (m_knownKind != KNOWN_DEVICE_GRABBY)
        return;
    if (m_deviceButton)
        m_deviceButton->SwitchLight(on);
    else if (m_buttonModule)
        on ? m_buttonEntries.lightOn() : m_buttonEntries.lightOff();
}
