// The capture dialog's device lists: the video and audio devices the
// system device enumerator offers, labelled for the user, each list entry
// holding its device's moniker; the opening of the chosen video device's
// controller and the choice of its sound; and the finders the capture
// engine looks a stored device up with.
#include "capture/CaptureDeviceLists.h"
#include "capture/CaptureDlg.h"
#include "capture/CaptureDlgControls.h"

#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "audio/ShellServices.h"
#include "shell/RequesterQuestions.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/SimulatedDevices.h"
#include "shell/UsageCounters.h"
#include "tvcapture/CaptureControllerFactory.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/KnownDevices.h"
#include "tvcapture/SnapShotController.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr UINT IDS_NO_RECORDING = 3268, IDS_SCREEN_RECORDING = 7580, IDS_NOT_SUPPORTED = 5131;
constexpr UINT IDS_SCREEN_NOTICE = 7615, kButtonOk = 2719, kNoticeIcon = 48;
constexpr const char* kScreenSourceDisplayName =
    "@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\{E82536A0-94DA-11D2-A463-00A0C95D308D}";
// ReportDeviceOpenError tells these open results apart from other failures and picks its message
// by them.
constexpr HRESULT kDeviceForDigitalTv = HRESULT(0x80070EC4), kDeviceBusy = HRESULT(0x80071416),
                  kDeviceWrongUse = HRESULT(0x80071418), kDeviceOnlyDvb = HRESULT(0x8007141A);
constexpr UINT kNoticeForDigitalTv = 3780, kNoticeBusy = 5142, kNoticeWrongUse = 5144;
constexpr uint32_t kOpenFlagsVideo = 26, kOpenFlagsSingleFrame = 10;
constexpr int kCommandWith1394Pass = 34175;

// Walks the monikers of a category (visit returns true to stop): S_OK, or
// S_FALSE when the category lists no device.
template <class Visit>
HRESULT ForEachDevice(REFGUID category, Visit visit)
{
    // Visitors hand their finds back through captured variables. The result speaks of the category
    // alone, so a visitor that turns every moniker away still gets S_OK.
    bool listed = false;
    // The screen capture source, the one legacy filter asked for, is entered among the video inputs.
    AnyCategoryDevice(category == CLSID_LegacyAmFilterCategory ? CLSID_VideoInputDeviceCategory : category, visit,
                      &listed);
    return listed ? S_OK : S_FALSE;
}

// A DV camcorder on IEEE 1394: the device's path names DV.
bool IsDvCamcorder(DWORD kind) { return (kind & 0xF00) == 0x200; }

// Matched on the upper-cased friendly name, so the spelling's case does not matter. The lambda
// takes unsigned char because toupper is undefined for negative values, which a plain char above
// 127 can be.
bool IsScreenCaptureSource(IMoniker* moniker)
{
    std::string name = GetMonikerFriendlyName(moniker);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return name.find("ORVEX SCREEN CAPTURE") != std::string::npos;
}

// {FBF6F530-07B9-11D2-A71E-0000F8004788}, the third category of sound inputs.
constexpr GUID kThirdAudioCategory = {0xFBF6F530, 0x07B9, 0x11D2, {0xA7, 0x1E, 0x00, 0x00, 0xF8, 0x00, 0x47, 0x88}};

// The screen capture source belongs to the legacy filters alone (the
// enumerator lists it among the video inputs too), and of the legacy
// filters only it counts; every other device is of the category it was
// listed in.
bool IsOfCategory(IMoniker* moniker, REFGUID category)
{
    // Either sign is enough: the display name, compared without case, or the friendly name.
    const bool screen = strcasecmp(GetMonikerDisplayName(moniker).c_str(), kScreenSourceDisplayName) == 0 ||
                        IsScreenCaptureSource(moniker);
    return category == CLSID_LegacyAmFilterCategory ? screen : !screen;
}

// The data goes to the index that CB_ADDSTRING returns, since a sorted list may place the entry
// anywhere. A negative index means that nothing was added, so no data is set.
void AddComboItem(HWND combo, const std::string& text, uintptr_t data)
{
    const LRESULT index = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0)
        ::SendMessage(combo, CB_SETITEMDATA, WPARAM(index), LPARAM(data));
}

// A bad index yields CB_ERR cast to uintptr_t, and callers compare with exactly that before they
// treat the data as a moniker.
uintptr_t ComboItemData(HWND combo, int index) { return uintptr_t(::SendMessage(combo, CB_GETITEMDATA, index, 0)); }

// Devices of one piece of hardware share their device instance.
std::string DriverModuleOf(IMoniker* moniker)
{
    // The part after the last backslash tells the functions of one device apart, so it is cut off:
    // "A\B\C" and "A\B\D" both give "A\B". Without a backslash the whole text stays, and an empty
    // instance gives an empty result, which callers must not take for a match.
    const std::string instance = GetCaptureDeviceInstance(moniker);
    return instance.substr(0, instance.rfind('\\'));
}

// The text of one entry, or an empty string when the index is not in the list.
std::string ComboText(HWND combo, int index)
{
    const LRESULT length = ::SendMessage(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return {};
    // CB_GETLBTEXTLEN leaves out the terminating zero that CB_GETLBTEXT writes, hence one
    // character more here and the cut back to length afterwards.
    std::string text(size_t(length) + 1, '\0');
    ::SendMessage(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

} // namespace

// Builds the bracketed ending of a device label from two fields of kind: bits 4 to 7 give the bus
// and bits 0 to 3 the driver. Kind 0x91 gives " (USB - DShow)", 0x03 gives " (VfW)", and 0x281
// with dv set gives " (1394 - DV)".
std::string FormatDeviceSuffix(DWORD kind, REFGUID category, bool dv)
{
    const char* bus = "";
    switch ((kind >> 4) & 0xF) {
    case 7: bus = "VGA"; break;
    case 8: bus = "1394"; break;
    case 9: bus = "USB"; break;
    default: break;
    }
    const char* driver = "";
    switch (kind & 0xF) {
    case 1: driver = "DShow"; break;
    case 2: driver = "VfW mapped"; break;
    case 3: driver = "VfW"; break;
    default: break;
    }
    if (dv)
        driver = "DV";
    // Tested after dv, so a network tuner reads BDA whatever the kind bits or dv said.
    if (category == KSCATEGORY_BDA_NETWORK_TUNER)
        driver = "BDA";
    // With neither part known the label gets no empty brackets.
    if (!*bus && !*driver)
        return {};
    return std::string(" (") + bus + (*bus && *driver ? " - " : "") + driver + ")";
}

// Adds the devices of one category to the list without clearing it, so several passes can fill one
// list. Every entry owns a reference to its moniker, which ReleaseComboItems must give back before
// the list is emptied.
HRESULT FillVideoDeviceCombo(HWND combo, bool countUsage, REFGUID category, CDirectShowController* controller,
                             bool only1394)
{
    RegisterStandardCaptureDevices();
    // Friendly and display name together identify the open device, because two equal devices may
    // share the friendly name.
    const std::string openName = controller ? controller->GetDeviceName() + controller->GetDeviceDisplayName()
                                            : std::string();
    return ForEachDevice(category, [&](IMoniker* moniker) {
        const bool screen = IsScreenCaptureSource(moniker);
        // Network tuners skip the test that sorts the screen source from the other devices.
        if (category != KSCATEGORY_BDA_NETWORK_TUNER && !IsOfCategory(moniker, category))
            return false;
        const std::string friendly = GetMonikerFriendlyName(moniker);
        // The friendly name is kept apart from the label, which may be replaced and extended
        // below, since the comparison with the open device needs it unchanged.
        std::string label = friendly;
        GetKnownCaptureDeviceName(moniker, &label);
        const DWORD kind = GetDeviceKindFlags(moniker);
        const bool on1394 = ((kind >> 4) & 0xF) == 8;
        // The 1394 pass takes only devices on that bus, while the ordinary pass leaves out just
        // the DV camcorders there. Kind 0x281 is therefore listed by the 1394 pass alone, and 0x91
        // by the ordinary pass alone.
        if (only1394 ? !on1394 : on1394 && IsDvCamcorder(kind))
            return false;
        // Counted before the suffix is added, so the counter's key is the bare device label.
        if (countUsage)
            CCRMSession::CountUse(label.c_str(), "VCR_Devices", 0, 1, 0);
        label += FormatDeviceSuffix(kind, category, only1394);
        if (screen)
            label = LoadStringChecked(IDS_SCREEN_RECORDING);
        if (controller && friendly + GetMonikerDisplayName(moniker) == openName)
            label += " *";
        // The list entry outlives this visit, so it needs a reference of its own.
        moniker->AddRef();
        AddComboItem(combo, label, reinterpret_cast<uintptr_t>(moniker));
        return false;
    });
}

// Appends the sound inputs of one category that suit the open video device. Entries are either
// small marker values or monikers holding a reference that passes to whoever takes the entries
// over. Inputs on the video device's own hardware go to the front, so that choosing index 0
// prefers them.
HRESULT FillAudioCaptureDeviceCategory(std::vector<uintptr_t>* entries, REFGUID category,
                                       CDirectShowController* controller)
{
    if (!entries)
        return E_POINTER;
    if (!controller) {
        TracePrintf("%s(%d): CInfoException created/thrown: 0x%.8x\n", "CaptureDlg", __LINE__, unsigned(E_FAIL));
        return E_FAIL;
    }
    std::string videoName;
    // The device's own sound is entered once per vector. Only then is videoName set, which makes
    // the visitor below skip a separate input bearing the same name as the video device.
    if (controller->HasDeviceAudioPin() &&
        std::find(entries->begin(), entries->end(), VideoDeviceId_OwnAudio) == entries->end()) {
        entries->push_back(VideoDeviceId_OwnAudio);
        videoName = controller->GetDeviceName();
    }
    IMoniker* video = controller->DeviceMoniker();
    const std::string videoModule = video ? DriverModuleOf(video) : std::string();
    const int level = CaptureAvSyncLog().GetLevel();
    const HRESULT hr = ForEachDevice(category, [&](IMoniker* moniker) {
        if (!IsAudioCaptureDevice(moniker))
            return false;
        const std::string name = GetMonikerFriendlyName(moniker);
        if (name == videoName)
            return false;
        // The EM2861 family's sound inputs all bear one name; each is offered.
        const bool duplicate = std::any_of(entries->begin(), entries->end(), [&](uintptr_t entry) {
            // Markers do not exceed VideoDeviceId_OwnAudio, so the comparison keeps them from
            // being used as moniker pointers.
            return entry > VideoDeviceId_OwnAudio && GetMonikerFriendlyName(reinterpret_cast<IMoniker*>(entry)) == name;
        });
        if (duplicate && controller->KnownKind() != KNOWN_DEVICE_EM2861)
            return false;
        const std::string module = DriverModuleOf(moniker);
        moniker->AddRef();
        const auto entry = reinterpret_cast<uintptr_t>(moniker);
        // An empty module means the hardware is unknown, and two unknowns must not count as equal.
        // With video module "A\B", an input of module "A\B" goes to the front, while one with an
        // empty module is appended unless the controller recognises it as the same known device.
        if ((module != videoModule || module.empty()) && !controller->IsSameKnownDevice(moniker)) {
            LogPrintfEx(level, 0, "FillAudioCaptureDeviceCategory (new way) -> add item (%s for %s)\n", name.c_str(),
                        controller->GetDeviceName().c_str());
            entries->push_back(entry);
        } else {
            LogPrintfEx(level, 0, "FillAudioCaptureDeviceCategory (new way) -> insert item (%s for %s)\n", name.c_str(),
                        controller->GetDeviceName().c_str());
            entries->insert(entries->begin(), entry);
        }
        return false;
    });
    return hr;
}

// Fills the sound list in two passes, the capture category with the ending " (WDM)" and then the
// audio input category without one. The moniker references gathered in the vector pass to the list
// entries.
HRESULT FillAudioDeviceCombo(HWND combo, CDirectShowController* controller)
{
    if (!controller)
        return E_POINTER;
    const auto addAll = [&](const std::vector<uintptr_t>& entries, const char* suffix) {
        for (uintptr_t entry : entries) {
            std::string label = entry == VideoDeviceId_None ? LoadStringChecked(IDS_NO_RECORDING)
                                : entry == VideoDeviceId_OwnAudio
                                    ? controller->GetDeviceName()
                                    : GetMonikerFriendlyName(reinterpret_cast<IMoniker*>(entry));
            AddComboItem(combo, label + suffix, entry);
        }
    };
    std::vector<uintptr_t> entries;
    HRESULT hr = FillAudioCaptureDeviceCategory(&entries, AM_KSCATEGORY_CAPTURE, controller);
    // A category without devices gives S_FALSE, which is no failure, so the second pass still
    // runs.
    if (FAILED(hr))
        return hr;
    addAll(entries, " (WDM)");
    // The first pass's entries are already in the list and would be added twice if they stayed
    // here.
    entries.clear();
    hr = FillAudioCaptureDeviceCategory(&entries, CLSID_AudioInputDeviceCategory, controller);
    if (FAILED(hr))
        return hr;
    // "No recording" is added last on purpose: SelectAudioDeviceByName and ChangeVideoDevice pick
    // it as count - 1.
    entries.push_back(VideoDeviceId_None);
    addAll(entries, "");
    return S_OK;
}

// Turns an open result into a message for the user. The codes with a text of their own come back
// as S_OK once handled, so the result does not prove that a device is open and the caller must
// check its controller too. Switching notices off silences only the three notices, not the
// exclamation messages.
HRESULT ReportDeviceOpenError(HRESULT result, bool notices)
{
    const auto notice = [&](UINT text) {
        if (notices)
            ShowMessageId(text, MB_OK | MB_ICONINFORMATION);
        return S_OK;
    };
    switch (result) {
    case kDeviceForDigitalTv: return notice(kNoticeForDigitalTv);
    case kDeviceBusy: return notice(kNoticeBusy);
    case kDeviceWrongUse: return notice(kNoticeWrongUse);
    case kDeviceOnlyDvb: // only with the TV recorder's window, which this program does not show
    case S_OK: ShowMessageId(IDS_NO_DEVICE, MB_OK | MB_ICONEXCLAMATION); return S_OK;
    default: ShowMessageId(IDS_NOT_SUPPORTED, MB_OK | MB_ICONEXCLAMATION); return result;
    }
}

// ---- the dialog's lists -------------------------------------------------------------------

HRESULT CCaptureDlg::FillDeviceCombo(HWND combo, bool, bool audio)
{
    if (audio)
        return FillAudioDeviceCombo(combo, m_Controller);
    // Stays E_FAIL when the mode flags ask for neither video nor screen. When several passes run,
    // the result is that of the last one.
    HRESULT hr = E_FAIL;
    if (m_ModeFlags & CAPTURE_MODE_VIDEO) {
        hr = FillVideoDeviceCombo(combo, false, CLSID_VideoInputDeviceCategory, m_Controller, false);
        if (m_OpenerCommand == kCommandWith1394Pass)
            hr = FillVideoDeviceCombo(combo, false, CLSID_VideoInputDeviceCategory, m_Controller, true);
    }
    // The screen source is added after the video inputs, and not at all for single frames.
    if ((m_ModeFlags & CAPTURE_MODE_SCREEN) && m_Kind != CAPTURE_KIND_SINGLE_FRAME)
        hr = FillVideoDeviceCombo(combo, false, CLSID_LegacyAmFilterCategory, m_Controller, false);
    return hr;
}

// Gives back the moniker references that the fill functions stored in the entries. The entries
// themselves stay, so callers empty the list with ResetContent afterwards.
void CCaptureDlg::ReleaseComboItems(HWND combo, bool)
{
    if (!combo)
        return;
    for (int i = int(::SendMessage(combo, CB_GETCOUNT, 0, 0)) - 1; i >= 0; --i) {
        const uintptr_t data = ComboItemData(combo, i);
        // The two markers and CB_ERR are no pointers and must not be released.
        if (data != VideoDeviceId_None && data != VideoDeviceId_OwnAudio && data != uintptr_t(CB_ERR)) {
            reinterpret_cast<IMoniker*>(data)->Release();
            ::SendMessage(combo, CB_SETITEMDATA, WPARAM(i), 0);
        }
    }
}

// Creates the controller for the record's moniker, connects it with the dialog and initialises it.
// On success m_Controller is open and is also the current controller. On failure it has been
// closed again and Init's error is returned.
HRESULT CCaptureDlg::OpenCaptureDevice(const CaptureDeviceOpenInfo* record)
{
    if (!record)
        return E_POINTER;
    IZQCaptureController* made = m_Kind == CAPTURE_KIND_SINGLE_FRAME ? CreateSnapShotController(record->moniker)
                                                                     : CreateCaptureController(record->moniker, 0);
    m_Controller = dynamic_cast<CDirectShowController*>(made);
    // The factory may return nothing or a controller of another type. The latter is released here,
    // because m_Controller did not take it over.
    if (!m_Controller) {
        if (made)
            made->Release();
        return E_FAIL;
    }
    m_Controller->m_deviceTypeWord = GetDeviceKindFlags(record->moniker);
    // Registered before Init, so that the dialog's callback is already in place while the device
    // is being opened.
    if (SUCCEEDED(m_Controller->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&m_ControllerStatus)))) {
        StatusContext registration{};
        registration.sc_Size = DWORD(m_OpenerCommand);
        registration.sc_Callback = static_cast<IZQUserInterfaceCallback*>(this);
        m_ControllerStatus->SetStatusContext(&registration);
    }
    HRESULT hr = m_Controller->Init(record);
    if (SUCCEEDED(hr))
        m_Controller->SetVideoStandard(uint32_t(ReadCaptureIniInt("ANALOGRECORDVIDEO", "AnalogVideoStandard", 0)));
    if (SUCCEEDED(hr)) {
        // Made the current controller only after Init has succeeded, so a half-opened device does
        // not become current.
        SetCurrentController(m_Controller);
        return hr;
    }
    m_Controller->Close();
    CloseCaptureDevice();
    return hr;
}

void CCaptureDlg::StopGraphAndPreview()
{
    if (!m_Controller)
        return;
    m_Controller->StopGraph();
    m_Controller->StopPreview();
}

bool CCaptureDlg::IsScreenSource() const { return m_Controller && m_Controller->IsScreenCaptureDevice(); }

bool CCaptureDlg::IsPvrCardOnScart() const
{
    return m_Controller && IsPvrEncoderCard(m_Controller->DeviceMoniker()) && m_Controller->IsScartInput();
}

// Switches to the video device selected in the list: closes the old one, opens the new one,
// rebuilds both device lists, chooses a sound input and updates the controls. With defaultAudio
// the stored sound device is ignored. The settings are saved only when everything, sound included,
// has worked.
HRESULT CCaptureDlg::ChangeVideoDevice(bool defaultAudio)
{
    if (m_Controller) {
        StopGraphAndPreview();
        m_Controller->Close();
    }
    // Switched off before the attempt, so these controls stay disabled when the device cannot be
    // opened.
    for (int id : {IDC_CAP_VIDEO_ON, IDC_CAP_RECORD_AUDIO}) {
        EnableDlgItems(this, {id}, false);
        SetDlgItemChecked(this, id, false);
    }
    m_PreviewRunning = m_Recording = false;
    ScopedWaitCursor wait;
    const HWND videoList = m_VideoCombo.GetSafeHwnd();
    // Kept because the list is emptied and refilled below, which loses the selection.
    const int selected = m_VideoCombo.GetCurSel();
    HRESULT hr = E_FAIL;
    if (selected >= 0 && ComboItemData(videoList, selected) != uintptr_t(CB_ERR)) {
        CloseCaptureDevice();
        CaptureDeviceOpenInfo info{};
        info.size = kDeviceOpenInfoSize;
        info.flags = m_Kind == CAPTURE_KIND_SINGLE_FRAME ? kOpenFlagsSingleFrame : kOpenFlagsVideo;
        // Borrowed from the list entry, whose reference keeps it alive. The video list must
        // therefore not be released until the device is open.
        info.moniker = reinterpret_cast<IMoniker*>(ComboItemData(videoList, selected));
        info.majorType = MEDIATYPE_Video;
        hr = OpenCaptureDevice(&info);
    }
    if (!m_Controller || FAILED(hr))
        hr = ReportDeviceOpenError(m_Controller ? hr : E_FAIL, true);
    // Both tests are needed, since ReportDeviceOpenError can answer S_OK for a device that did not
    // open.
    if (!m_Controller || hr != S_OK)
        return hr;

    m_Controller->UpdateDeviceName();
    RECT preview{};
    GetPreviewRect(&preview);
    m_Controller->SetPreviewWindow(GetSafeHwnd(), &preview);
    EnableDlgItems(this, {IDC_CAP_VIDEO_ON}, true);
    SetDlgItemChecked(this, IDC_CAP_VIDEO_ON, true);

    // The list is rebuilt so that the " *" mark moves to the device now open. The references must
    // be given back before ResetContent drops the pointers.
    ReleaseComboItems(videoList, true);
    m_VideoCombo.ResetContent();
    FillDeviceCombo(videoList, false, false);
    m_VideoCombo.SetCurSel(selected);

    // Loaded before the new device names are written, since loading afterwards could replace them
    // with the stored ones.
    LoadCaptureSettings();
    CaptureSettings& stored = GetCaptureSettings();
    std::strncpy(stored.videoDriver, m_Controller->GetDeviceName().c_str(), sizeof stored.videoDriver - 1);
    std::strncpy(stored.deviceDescription, m_Controller->GetDeviceDisplayName().c_str(),
                 sizeof stored.deviceDescription - 1);

    const HWND audioList = m_AudioCombo.GetSafeHwnd();
    ReleaseComboItems(audioList, true);
    m_AudioCombo.ResetContent();
    FillDeviceCombo(audioList, false, true);
    const int audioCount = ComboCount(m_AudioCombo);
    bool audioChosen = false;
    // The stored name comes first. SelectString matches the beginning of an entry, so "Line In"
    // also finds "Line In (WDM)". With no name stored, a screen source gets the last entry, which
    // is "no recording".
    if (!defaultAudio) {
        if (stored.audioDriver[0])
            audioChosen = m_AudioCombo.SelectString(-1, stored.audioDriver) != CB_ERR;
        else if (IsScreenSource())
            audioChosen = m_AudioCombo.SetCurSel(audioCount - 1) != CB_ERR;
    }
    // Reached with defaultAudio set, or when nothing above could be selected. Index 0 is the
    // preferred choice because inputs on the video device's own hardware are put first.
    if (!audioChosen) {
        int choice = 0;
        // The sound of the screen: the desktop's monitor of its output.
        for (int i = 0; IsScreenSource() && i < audioCount; ++i)
            if (ComboText(audioList, i).find("Monitor of") != std::string::npos) {
                choice = i;
                break;
            }
        m_AudioCombo.SetCurSel(choice);
    }
    // A failure is kept and reported only further down, so that the video side of the dialog is
    // fully updated first.
    const HRESULT audio = UseSelectedAudioDevice();
    std::strncpy(stored.audioDriver, m_Controller->AudioDeviceName().c_str(), sizeof stored.audioDriver - 1);

    // The card records its SCART socket's picture through the composite input.
    if (IsPvrCardOnScart())
        m_VideoInputType = PhysConn_Video_Composite;
    m_Controller->SetVideoSource(m_VideoInputType, 0);
    if (m_Kind != CAPTURE_KIND_SINGLE_FRAME)
        UpdateDeviceControls();
    if (IsScreenSource())
        ShowFlexMessageKeyed(LoadStringChecked(IDS_SCREEN_NOTICE).c_str(), kButtonOk, true, "CaptureDlg",
                             IDS_SCREEN_NOTICE, this, kNoticeIcon);
    ShowInputName();
    UpdateTunerControls();
    // Returns before SaveCaptureSettings, so the names copied into the settings above are not
    // saved by this call.
    if (FAILED(audio)) {
        ShowMessageId(IDS_CANNOT_CONNECT, MB_OK | MB_ICONEXCLAMATION);
        StopGraphAndPreview();
        return audio;
    }
    CountCaptureMinutes(true, false);
    FillPresetCombo();
    ShowDiskUseLabel();
    m_PreviewRunning = false;
    SaveCaptureSettings();
    LogPrintfEx(CaptureAvSyncLog().GetLevel(), 0, "CCaptureDlg::ChangeVideoDevice (%s)\n",
                ComboText(videoList, m_VideoCombo.GetCurSel()).c_str());
    return S_OK;
}

// Hands the selected sound entry to the controller and sets the sound controls to match. It needs
// an open controller, which it does not check for itself. Markers and monikers take different
// paths, so the entry's data must be tested before it is used as a pointer.
HRESULT CCaptureDlg::UseSelectedAudioDevice()
{
    const int selected = m_AudioCombo.GetCurSel();
    const uintptr_t data = selected >= 0 ? ComboItemData(m_AudioCombo.GetSafeHwnd(), selected) : uintptr_t(CB_ERR);
    // No selection counts as success and leaves device and controls as they are.
    if (data == uintptr_t(CB_ERR))
        return S_OK;
    HRESULT hr = S_OK;
    if (data == VideoDeviceId_None) {
        m_Controller->SetAudioDevice(nullptr); // "no audio" counts as success
    } else if (data == VideoDeviceId_OwnAudio) {
        // AUDIO_OF_VIDEO_DEVICE is a marker in the form of a pointer, not the address of a record.
        hr = m_Controller->SetAudioDevice(reinterpret_cast<const ZQVideoDevice*>(AUDIO_OF_VIDEO_DEVICE));
    } else {
        ZQVideoDevice device{};
        device.size = kVideoDeviceRecordSize;
        auto* moniker = reinterpret_cast<IMoniker*>(data);
        std::strncpy(device.name, GetMonikerFriendlyName(moniker).c_str(), sizeof device.name - 1);
        // Held for the duration of the call and given back right after it, whether or not the
        // controller accepted the device.
        device.moniker = HoldDeviceMoniker(moniker);
        hr = m_Controller->SetAudioDevice(&device);
        ReleaseDeviceMoniker(device.moniker);
    }
    // Leaves the sound controls disabled, as both callers set them before calling.
    if (FAILED(hr))
        return hr;
    const bool withAudio = data != VideoDeviceId_None;
    EnableDlgItems(this, {IDC_CAP_RECORD_AUDIO, IDC_CAP_AUDIO_PREVIEW}, withAudio);
    SetDlgItemChecked(this, IDC_CAP_RECORD_AUDIO, withAudio);
    // The preview of the sound starts unchecked for a screen source, even though the sound is
    // recorded.
    SetDlgItemChecked(this, IDC_CAP_AUDIO_PREVIEW, withAudio && !IsScreenSource());
    m_Controller->SetAudioSource(m_AudioInputType);
    return S_OK;
}

// Switches only the sound input and keeps the open video device. If the new input fails, the user
// is told, the whole capture device is closed and S_OK is still returned, so a caller cannot see
// that failure in the result.
HRESULT CCaptureDlg::ChangeAudioDevice()
{
    if (!m_Controller)
        return E_POINTER;
    // A copy, because the settings' own buffer is overwritten below. The presets are refilled only
    // when sound was gained or lost: from "Line In" to an empty name they are, from "Line In" to
    // "Microphone" they are not.
    const std::string before = GetCaptureSettings().audioDriver;
    StopGraphAndPreview();
    for (int id : {IDC_CAP_RECORD_AUDIO, IDC_CAP_AUDIO_PREVIEW}) {
        EnableDlgItems(this, {id}, false);
        SetDlgItemChecked(this, id, false);
    }
    m_PreviewRunning = m_Recording = false;
    ScopedWaitCursor wait;
    const HRESULT hr = UseSelectedAudioDevice();
    CaptureSettings& stored = GetCaptureSettings();
    std::strncpy(stored.audioDriver, m_Controller->AudioDeviceName().c_str(), sizeof stored.audioDriver - 1);
    if (FAILED(hr)) {
        ShowMessageId(IDS_CANNOT_CONNECT, MB_OK | MB_ICONEXCLAMATION);
        StopGraphAndPreview();
        CloseCaptureDevice();
        return S_OK;
    }
    ShowDiskUseLabel();
    LogPrintfEx(CaptureAvSyncLog().GetLevel(), 0, "CCaptureDlg::ChangeAudioDevice (%s)\n",
                ComboText(m_AudioCombo.GetSafeHwnd(), m_AudioCombo.GetCurSel()).c_str());
    // The presets depend on whether sound is recorded.
    if (before != stored.audioDriver && (before.empty() || !stored.audioDriver[0]))
        FillPresetCombo();
    return S_OK;
}

void CCaptureDlg::UpdateDeviceControls()
{
    const bool screen = IsScreenSource();
    if (screen)
        ShowDlgItems(this,
                     {IDC_CAP_SNAPSHOT, IDC_CAP_NEXT_INPUT, IDC_CAP_PREVIOUS_INPUT, IDC_CAP_INPUT_NAME, IDC_CAP_TUNER},
                     false);
    // Runs for every source, so controls hidden for a screen source come back when another device
    // is chosen.
    ShowDlgItems(this,
                 {IDC_CAP_NEXT_INPUT, IDC_CAP_PREVIOUS_INPUT, IDC_CAP_INPUT_NAME, IDC_CAP_TUNER, IDC_CAP_ADVANCED,
                  IDC_CAP_TIME_LIMIT_LABEL, IDC_CAP_TIMED_START, IDC_CAP_TIME_LIMIT, IDC_CAP_START_TIME,
                  IDC_CAP_TIME_LIMIT_EDIT, IDC_CAP_TIME_LIMIT_UNIT, IDC_CAP_VIDEO_STANDARD, IDC_CAP_VIDEO_ON,
                  IDC_CAP_SNAPSHOT},
                 !screen);
    SetDlgItemChecked(this, IDC_CAP_AUDIO_PREVIEW, !screen);
}

// Looks first for the exact device, by display name and friendly name together, and falls back to
// the stored friendly name alone when that device is not listed. Without a stored name the
// selection stays unchanged.
void CCaptureDlg::SelectStoredVideoDevice()
{
    const CaptureSettings& stored = GetCaptureSettings();
    const HWND list = m_VideoCombo.GetSafeHwnd();
    const int count = ComboCount(m_VideoCombo);
    for (int i = 0; i < count; ++i) {
        auto* moniker = reinterpret_cast<IMoniker*>(ComboItemData(list, i));
        if (uintptr_t(moniker) > VideoDeviceId_OwnAudio && GetMonikerDisplayName(moniker) == stored.deviceDescription &&
            GetMonikerFriendlyName(moniker) == stored.videoDriver) {
            m_VideoCombo.SetCurSel(i);
            return;
        }
    }
    if (stored.videoDriver[0])
        m_VideoCombo.SelectString(-1, stored.videoDriver);
}

void CCaptureDlg::SelectAudioDeviceByName(const char* name)
{
    // A null or empty name means "no recording", the entry FillAudioDeviceCombo puts last.
    if (!name || !*name)
        m_AudioCombo.SetCurSel(ComboCount(m_AudioCombo) - 1);
    else
        m_AudioCombo.SelectString(-1, name);
}

// Copies the open device's names into the settings in memory without saving them. A controller
// must be open.
void CCaptureDlg::StoreDeviceNames()
{
    CaptureSettings& stored = GetCaptureSettings();
    std::strncpy(stored.videoDriver, m_Controller->GetDeviceName().c_str(), sizeof stored.videoDriver - 1);
    std::strncpy(stored.audioDriver, m_Controller->AudioDeviceName().c_str(), sizeof stored.audioDriver - 1);
    std::strncpy(stored.deviceDescription, m_Controller->GetDeviceDisplayName().c_str(),
                 sizeof stored.deviceDescription - 1);
}

// ---- the capture engine's finders ---------------------------------------------------------

IMoniker* FindCaptureDeviceMoniker(const std::string& label, REFGUID category, const std::string& secondName,
                                   const std::string& displayName, int* counter)
{
    *counter = 0;
    // Returned with a reference of its own, which the caller must release. Null means that no
    // device matched.
    IMoniker* found = nullptr;
    ForEachDevice(category, [&](IMoniker* moniker) {
        if (category != KSCATEGORY_BDA_NETWORK_TUNER && !IsOfCategory(moniker, category))
            return false;
        const DWORD kind = GetDeviceKindFlags(moniker);
        if (((kind >> 4) & 0xF) == 8 && IsDvCamcorder(kind))
            return false;
        // Counts the devices that pass the filters, up to and including the one found, so a count
        // above zero with no result means that devices exist but none matched.
        ++*counter;
        const std::string friendly = GetMonikerFriendlyName(moniker);
        // The label has to contain the friendly name, not equal it, so a label with an ending
        // still matches: "Cam (USB - DShow)" finds "Cam".
        const bool named = !friendly.empty() && label.find(friendly) != std::string::npos && label != secondName;
        // An empty label accepts the first device that passes the filters. Otherwise the display
        // name, if given, must match too, which separates devices of the same name.
        if (label.empty() || (named && (displayName.empty() || GetMonikerDisplayName(moniker) == displayName))) {
            moniker->AddRef();
            found = moniker;
            return true;
        }
        return false;
    });
    return found;
}

// Searches the video inputs, then the network tuners, and finally takes the first video input
// there is. The result only says whether devices were seen, so callers must look at *out to know
// whether one was found. A moniker returned there carries a reference.
HRESULT FindVideoDeviceMoniker(IMoniker** out, const std::string& label, const std::string& secondName,
                               const std::string& displayName)
{
    // *out must be null on entry, otherwise a reference held there would be overwritten and lost.
    if (!out || *out)
        return E_POINTER;
    RegisterStandardCaptureDevices();
    int seen = 0, more = 0;
    *out = FindCaptureDeviceMoniker(label, CLSID_VideoInputDeviceCategory, secondName, displayName, &seen);
    // An empty label has already accepted any video input, so searching on would find nothing more
    // among them.
    if (!*out && !label.empty()) {
        *out = FindCaptureDeviceMoniker(label, KSCATEGORY_BDA_NETWORK_TUNER, secondName, displayName, &more);
        // The last search below is not added, as it covers video inputs that the first one has
        // already counted.
        seen += more;
        if (!*out)
            *out = FindCaptureDeviceMoniker("", CLSID_VideoInputDeviceCategory, "", "", &more);
    }
    return seen > 0 ? S_OK : S_FALSE;
}

// Returns a moniker with its own reference, the marker for the video device's own sound, or 0 when
// nothing matches. Callers must tell marker and pointer apart before releasing the value.
uintptr_t FindAudioMonikerInCategory(const std::string& label, REFGUID category)
{
    uintptr_t found = 0;
    ForEachDevice(category, [&](IMoniker* moniker) {
        const std::string friendly = GetMonikerFriendlyName(moniker);
        const bool named = !label.empty() && !friendly.empty() && label.find(friendly) != std::string::npos;
        // A label naming a video device means that device's own sound, so the marker is returned
        // and no reference is taken. An empty label is not named and finds nothing here.
        if (category == CLSID_VideoInputDeviceCategory) {
            if (named)
                found = VideoDeviceId_OwnAudio;
            return named;
        }
        if (label.empty() || (named && (category != AM_KSCATEGORY_CAPTURE || IsAudioCaptureDevice(moniker)))) {
            moniker->AddRef();
            found = reinterpret_cast<uintptr_t>(moniker);
            return true;
        }
        return false;
    });
    return found;
}

// Tries the audio inputs, the video devices and the third category in that order and stops at the
// first match. Apart from the E_POINTER cases it returns S_OK even when nothing was found, so *out
// has to be checked for 0.
HRESULT FindAudioDeviceMoniker(uintptr_t* out, const std::string& label, bool noFallback)
{
    if (!out || *out)
        return E_POINTER;
    RegisterStandardCaptureDevices();
    for (const GUID* category :
         {&CLSID_AudioInputDeviceCategory, &CLSID_VideoInputDeviceCategory, &kThirdAudioCategory})
        if ((*out = FindAudioMonikerInCategory(label, *category)) != 0)
            return S_OK;
    // A name that matched nowhere becomes the video device's own sound with noFallback, otherwise
    // the first audio input. An empty label needs no such step, since the loop has already tried
    // it as "first device".
    if (!label.empty())
        *out = noFallback ? VideoDeviceId_OwnAudio : FindAudioMonikerInCategory("", CLSID_AudioInputDeviceCategory);
    return S_OK;
}
