// The capture engine: its life, the device it opens and closes, the
// preview, the dialogs of the controller, the inputs and the tuner.
#include "capture/CaptureEngine.h"
#include "capture/CaptureAdv.h"
#include "capture/CaptureDeviceLists.h"
#include "capture/CaptureDlg.h"
#include "capture/CapturePaths.h"
#include "capture/RecordItem.h"
#include "capture/SoundSettings.h"

#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "listeners/TvRecorderServices.h"
#include "model/records/ModelRecords.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/mmio/FileSystem.h"
#include "platform/win32/MessageBoxCodes.h"
#include "tvcapture/CaptureControllerFactory.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DVBCaptureController.h"
#include "tvcapture/DirectShowController.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr UINT IDS_ENGINE_CANNOT_CONNECT = 3258, IDS_ENGINE_NO_AUDIO = 3268, IDS_ENGINE_TV = 2774,
               IDS_ENGINE_COMPOSITE = 2772, IDS_ENGINE_SVIDEO = 2773, IDS_ENGINE_KBYTES = 3260,
               IDS_ENGINE_DEVICE_NOT_READABLE = 7452;
// SetMode accepts the level message only with this exact size, which is three 32-bit words.
constexpr uint32_t kEngineLevelsCode = 1019, kEngineLevelsSize = 12;
constexpr int32_t kRecorderOptionBit = 0x1000;
constexpr uint32_t kEngineVideoDeviceKind = 26;
// Connector types of the crossbar's inputs.
constexpr int32_t kInputTuner = 1, kInputComposite = 2, kInputSVideo = 3;
constexpr int32_t kAudioTuner = 0x1000, kAudioLine = 0x1001;
// The digital device that records its own sound without an audio device.
constexpr const char* kOwnAudioTuner = "Cinergy Hybrid T USB XS Tuner";

// A digital device's node the user may not read: the cause of a failed digital preview here.
bool AnyDvbDeviceNodeUnreadable()
{
    // Because an error code is passed, a missing directory gives an empty range instead of an
    // exception. A machine without /dev/dvb therefore yields false.
    std::error_code error;
    for (const auto& adapter : std::filesystem::directory_iterator("/dev/dvb", error))
        for (const auto& node : std::filesystem::directory_iterator(adapter.path(), error))
            if (::access(node.path().c_str(), R_OK) != 0)
                return true;
    return false;
}

// Cuts the text to fit and always terminates it, which strncpy alone does not: with size 4,
// "abcdef" becomes "abc". The size must be at least 1. A char field given as the source is first
// copied into a temporary string, so it may be the target itself.
void CopyEngineText(char* field, size_t size, const std::string& text)
{
    std::strncpy(field, text.c_str(), size - 1);
    field[size - 1] = '\0';
}

} // namespace

// One settings record for the whole process, created on first use. The engine's constructor resets
// it, so constructing another engine wipes the values the first one was using.
TSettings& GetCaptureEngineSettings()
{
    static TSettings settings;
    return settings;
}

CCaptureEngine::CCaptureEngine() : m_channelStore(std::make_unique<CChannelListStore>(ChannelMapFilePath()))
{
    TSettings& settings = GetCaptureEngineSettings();
    settings = {};
    settings.flags = 4;
    // The default 1184 is 0x4A0 and does not contain bit 0x1000, so the option is off when the
    // entry is absent.
    m_optionBit = ReadProgramIniInt("Video Settings", "VidRecFlags", 1184) & kRecorderOptionBit;
    SetCurrentCaptureController(nullptr);
    // Takes go beside a project the user saved under a name of his own.
    const ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    const std::string folder = project && project->pi_UserNamed
                                   ? std::filesystem::path(ToNativePath(project->pi_FileName)).parent_path().string()
                                   : std::string();
    m_nextFileName = MakeCaptureFileName(GetCaptureFolder(folder) + DefaultRecordTitle(), true, true, false, false);
}

// The shared controller pointer is cleared before the controller is released, so nobody can fetch
// a dying object through it. ReleaseController still needs m_channelStore, which as a member
// outlives this body.
CCaptureEngine::~CCaptureEngine()
{
    ReleaseCurrentTake();
    if (m_scheduledItem)
        m_scheduledItem->Release();
    SetCurrentCaptureController(nullptr);
    ReleaseController();
    for (POSITION p = m_takes.GetHeadPosition(); p;)
        m_takes.GetNext(p)->Release();
    m_takes.RemoveAll();
}

// No interface can be queried from the engine. The out pointer is nulled all the same, so a caller
// that ignores the result does not use a stale value.
HRESULT CCaptureEngine::QueryInterface(REFIID, void** object)
{
    if (object)
        *object = nullptr;
    return E_NOTIMPL;
}

ULONG CCaptureEngine::AddRef()
{
    const int32_t count = ++m_references;
    // A count that is not positive after the increment means more releases than references came
    // before. The call is logged and answers with ULONG(-1).
    if (count <= 0) {
        TracePrintf("\n### CZQUnknown::AddRef()[%s] - Wrong reference count(m_lRefCount=%d)!\n", "CRecorder", count);
        return ULONG(-1);
    }
    return ULONG(count);
}

// The engine deletes itself when the count reaches exactly zero, so it must live on the heap. The
// result comes from the local copy, because the member is gone after the delete.
ULONG CCaptureEngine::Release()
{
    const int32_t count = --m_references;
    if (count < 0) {
        TracePrintf("\n### CZQUnknown::Release()[%s] - Wrong reference count(m_lRefCount=%d)!\n", "CRecorder", count);
        return ULONG(-1);
    }
    if (count == 0)
        delete this;
    return ULONG(count);
}

HRESULT CCaptureEngine::SetMode(uint32_t code, void* data, uint32_t size)
{
    if (!data)
        return E_POINTER;
    // The first word of the message is not read; the second and third are the left and right
    // levels. Other codes or sizes are accepted without effect and also return 0.
    if (code == kEngineLevelsCode && size == kEngineLevelsSize) {
        const auto* words = static_cast<const int32_t*>(data);
        m_leftLevel = words[1];
        m_rightLevel = words[2];
    }
    return 0;
}

HRESULT CCaptureEngine::SetAudioLevels(int32_t left, int32_t right)
{
    m_leftLevel = left;
    m_rightLevel = right;
    return 0;
}

HRESULT CCaptureEngine::FillDeviceList(HWND list, int, bool audio)
{
    if (audio)
        return FillAudioDeviceCombo(list, m_controller);
    // Two device categories go into the same list, the ordinary video inputs and the BDA network
    // tuners. Only the first result is returned, so a failure with the tuners does not count as an
    // error.
    const HRESULT hr = FillVideoDeviceCombo(list, false, CLSID_VideoInputDeviceCategory, m_controller, false);
    FillVideoDeviceCombo(list, false, KSCATEGORY_BDA_NETWORK_TUNER, m_controller, false);
    return hr;
}

// Only remembers the window and rectangle. StartPreview hands them to the controller, so a running
// preview is not moved by this call.
void CCaptureEngine::SetPreviewWindow(HWND window, const RECT& rect)
{
    m_previewWindow = window;
    m_previewRect = rect;
}

// The pointer is nulled after the release, so a second call, or the one in the destructor, does
// nothing.
void CCaptureEngine::ReleaseCurrentTake()
{
    if (m_currentTake)
        m_currentTake->Release();
    m_currentTake = nullptr;
}

// Needs an open device: m_controller is used without a test, so callers check it first.
void CCaptureEngine::StopGraphAndPreview()
{
    m_controller->StopGraph();
    m_controller->StopPreview();
}

// ---- devices --------------------------------------------------------------------------

HRESULT CCaptureEngine::OpenDevice(const char* name)
{
    // A success code does not mean a controller exists: the method also returns 0 when the device
    // offers nothing usable or no controller could be made. Callers must test m_controller as
    // well. It expects the previous controller to have been released already.
    TSettings& settings = GetCaptureEngineSettings();
    IMoniker* moniker = nullptr;
    const HRESULT found = FindVideoDeviceMoniker(&moniker, name ? name : "", settings.deviceDescription,
                                                 settings.deviceDescription);
    if (found != S_OK || !moniker) {
        if (moniker)
            moniker->Release();
        // A successful search without a moniker becomes S_FALSE, which ReopenDevice treats as a
        // device that is simply not there.
        return found != S_OK ? found : S_FALSE;
    }
    CopyEngineText(settings.videoDriver, sizeof settings.videoDriver, name ? name : "");
    AM_MEDIA_TYPE anyVideo{};
    anyVideo.majortype = MEDIATYPE_Video;
    AM_MEDIA_TYPE programStream{};
    programStream.majortype = MEDIATYPE_Stream;
    programStream.subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
    // A device qualifies if it is a BDA tuner, offers raw video or delivers an MPEG-2 program
    // stream. The last case admits hardware encoders that have no plain video type.
    if (!IsBdaTunerDevice(moniker) && !DeviceOffersMediaType(moniker, anyVideo) &&
        !DeviceOffersMediaType(moniker, programStream)) {
        moniker->Release();
        return 0;
    }
    IZQCaptureController* made = CreateCaptureController(moniker, 1);
    // The factory returns the general interface, but the engine needs a CDirectShowController. An
    // object of another class is released here, otherwise its reference would leak.
    m_controller = dynamic_cast<CDirectShowController*>(made);
    if (!m_controller && made)
        made->Release();
    if (m_controller) {
        m_controller->m_deviceTypeWord = GetDeviceKindFlags(moniker);
        ZQVideoDevice device{};
        device.size = kVideoDeviceRecordSize;
        device.kind = kEngineVideoDeviceKind;
        CopyEngineText(device.name, sizeof device.name, GetMonikerFriendlyName(moniker));
        // The record's hold on the moniker lasts as long as the controller:
        // a controller may keep the moniker of the record without a reference.
        device.moniker = m_deviceHold = HoldDeviceMoniker(moniker);
        m_controller->SetVideoDevice(&device);
        m_controller->SetVideoStandard(uint32_t(ReadProgramIniInt(m_defaultSection.c_str(), "AnalogVideoStandard", 0)));
        // The engine needs the status interface to receive messages. If it is missing the
        // controller is dropped again, so after this step m_status and m_controller are either
        // both set or both null.
        if (FAILED(m_controller->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&m_status)))) {
            m_controller->CloseVideoDevice();
            ReleaseController();
        } else {
            StatusContext registration{};
            // Registers the engine as the receiver of the controller's status messages; SetMode
            // takes the audio levels.
            registration.sc_Callback = this;
            m_status->SetStatusContext(&registration);
        }
    }
    // Releases only the reference obtained by the search. The one in m_deviceHold stays until
    // ReleaseController.
    moniker->Release();
    // Runs with null too, so after a failed open no old controller remains published.
    SetCurrentCaptureController(m_controller);
    if (m_controller) {
        m_controller->SetRecorderController(true);
        // The controller's own names replace the requested ones. ReopenDevice compares them with
        // the old name to see whether another device was opened.
        CopyEngineText(settings.videoDriver, sizeof settings.videoDriver, m_controller->GetDeviceName());
        CopyEngineText(settings.deviceDescription, sizeof settings.deviceDescription,
                       m_controller->GetDeviceDisplayName());
    }
    return 0;
}

// The order matters: the status interface and the channel store let go of the controller first,
// and the moniker's hold goes last because the controller may use that moniker until its end. Each
// member is cleared, so calling this twice is harmless.
void CCaptureEngine::ReleaseController()
{
    if (m_status) {
        m_status->Release();
        m_status = nullptr;
    }
    if (m_controller) {
        m_channelStore->DetachDevice(m_controller);
        m_controller->Release();
        m_controller = nullptr;
    }
    if (m_deviceHold)
        ReleaseDeviceMoniker(m_deviceHold);
    m_deviceHold = 0;
}

bool CCaptureEngine::HasOwnAudioDevice() const { return m_audioDeviceCode == CAPTURE_OWN_AUDIO_DEVICE; }

// Closes what is open, opens the device named in the settings, then settles audio, inputs,
// presets, volume and channel store in that order. Nearly every later step needs the controller,
// so both failure exits come before them.
HRESULT CCaptureEngine::ReopenDevice()
{
    if (m_controller) {
        StopGraphAndPreview();
        m_controller->CloseVideoDevice();
    }
    ClearFlags();
    ScopedWaitCursor wait;
    ReleaseController();

    TSettings& settings = GetCaptureEngineSettings();
    LoadSettings(m_defaultSection.c_str());
    // A copy, because OpenDevice overwrites settings.videoDriver.
    const std::string oldVideoDriver = settings.videoDriver;
    const HRESULT opened = OpenDevice(oldVideoDriver.c_str());
    // S_FALSE without a controller returns without any message; the other failures are reported
    // below.
    if (!m_controller && opened == 1)
        return opened;
    if (!m_controller || opened < 0) {
        // OpenDevice can return success without a controller, so in that case E_FAIL is reported
        // instead of its result.
        ReportDeviceOpenError(m_controller ? opened : E_FAIL, true);
        return opened < 0 ? opened : E_FAIL;
    }

    // The stored sound device was chosen for the former video device and no longer applies.
    if (oldVideoDriver != settings.videoDriver)
        settings.audioDriver[0] = '\0';
    // Loading the settings again would overwrite the two driver names just determined, so they are
    // saved here and put back afterwards.
    const std::string videoDriver = settings.videoDriver, audioDriver = settings.audioDriver;
    LoadSettings(m_defaultSection.c_str());
    CopyEngineText(settings.videoDriver, sizeof settings.videoDriver, videoDriver);
    CopyEngineText(settings.audioDriver, sizeof settings.audioDriver, audioDriver);

    const std::string noAudio = LoadResString(IDS_ENGINE_NO_AUDIO);
    // Decided from the stored choice, before the audio name is rewritten below; a user who chose
    // no audio gets no audio device opened.
    const bool wasNoAudio = audioDriver == noAudio;
    const bool digital = IsDVBDevice();
    // A sound device here may carry the video device's name (the simulated
    // converter's does): only a device without one records its own sound.
    bool ownSound = audioDriver == videoDriver;
    if (ownSound)
        if (const uintptr_t named = FindAudioMonikerInCategory(audioDriver, CLSID_AudioInputDeviceCategory)) {
            // Only the existence of such a sound device matters, so the reference found is given
            // back at once.
            reinterpret_cast<IMoniker*>(named)->Release();
            ownSound = false;
        }
    if (ownSound || digital)
        CopyEngineText(settings.audioDriver, sizeof settings.audioDriver,
                       m_controller->HasOwnAudioPin() ? videoDriver : noAudio);
    m_recordingMixer.reset();
    HRESULT audio = S_OK;
    m_audioDeviceCode = 0;
    if (!wasNoAudio) {
        // A code carried in a pointer, not the address of a record. SetAudioDevice receives it to
        // mean the video device's own sound.
        const auto* ownAudio = reinterpret_cast<const ZQVideoDevice*>(AUDIO_OF_VIDEO_DEVICE);
        if (digital && videoDriver == kOwnAudioTuner) {
            m_audioDeviceCode = CAPTURE_OWN_AUDIO_DEVICE;
            audio = m_controller->SetAudioDevice(ownAudio);
        } else {
            uintptr_t found = 0;
            FindAudioDeviceMoniker(&found, settings.audioDriver, true);
            // This value is a code and not a moniker, so it must be tested before the cast in the
            // next branch.
            if (found == VideoDeviceId_OwnAudio) {
                m_audioDeviceCode = CAPTURE_OWN_AUDIO_DEVICE;
                audio = m_controller->SetAudioDevice(ownAudio);
            } else if (found) {
                auto* moniker = reinterpret_cast<IMoniker*>(found);
                ZQVideoDevice device{};
                device.size = kVideoDeviceRecordSize;
                CopyEngineText(device.name, sizeof device.name, GetMonikerFriendlyName(moniker));
                // Unlike the video device's, this hold covers only the call to SetAudioDevice and
                // is given back right after it.
                device.moniker = HoldDeviceMoniker(moniker);
                audio = m_controller->SetAudioDevice(&device);
                ReleaseDeviceMoniker(device.moniker);
                moniker->Release();
            }
        }
        // Stores the name the controller really uses, which can differ from the one asked for.
        CopyEngineText(settings.audioDriver, sizeof settings.audioDriver,
                       HasOwnAudioDevice() ? videoDriver : m_controller->AudioDeviceName());
        ChooseRecordingMixer(digital);
    }
    // A digital or time-shifted device plays through the project's master,
    // with a recording mixer or without: "not set" must not reach it as a gain of 2.55.
    if (m_playVolume == ENGINE_PLAY_VOLUME_NOT_SET && (digital || IsTimeshiftOrDigital()))
        m_playVolume = ENGINE_MONITOR_LEVEL;
    m_controller->SetAudioSource(m_audioInput);
    m_controller->SetVideoSource(m_videoInput, 0);
    GetTunerTypeText();
    if (FAILED(audio)) {
        ShowMessageId(IDS_ENGINE_CANNOT_CONNECT, MB_OK | MB_ICONEXCLAMATION);
        StopGraphAndPreview();
        m_controller->CloseVideoDevice();
    }
    m_controller->RebuildPresetList(1);
    // Picks the last ZQV preset up to and including the entry with id 42, leaving out id 45. With
    // ZQV entries at positions 1 and 3 and a non-ZQV entry 42 at position 4, the result is 3;
    // without a match it stays -1.
    m_defaultZqvPreset = -1;
    const std::vector<CCapturePresetData>& presets = m_controller->Presets();
    for (size_t i = 0; i < presets.size(); ++i) {
        if (presets[i].type == PRESET_TYPE_ZQV && presets[i].id != 45)
            m_defaultZqvPreset = int32_t(i);
        if (presets[i].id == 42)
            break;
    }
    int32_t current = -1;
    // A failed query and a negative index both mean that no preset is selected yet.
    if (FAILED(m_controller->GetCurrentPreset(&current)) || current < 0)
        SelectDefaultPreset();
    else
        SelectPreset(current);
    RefreshVideoFormat(nullptr);
    SetPlayVolume(m_playVolume, 0);
    if (!IsTimeshiftOrDigital())
        SetMute(m_mute != 0);
    // The store must know the controller before channels are used through it; ReleaseController
    // detaches it again.
    m_controller->SetChannelStore(m_channelStore.get());
    m_channelStore->RegisterDevice(static_cast<IZQTuner*>(m_controller), &GetCaptureEngineSettings());
    return S_OK;
}

// Settings are saved while the controller still exists, and m_previewing is read before
// ClearFlags, since it decides whether a preview or a recording is to be stopped. Without a device
// this is a successful no-op.
HRESULT CCaptureEngine::CloseDevice()
{
    if (!m_controller)
        return S_OK;
    SaveSettings(m_defaultSection.c_str());
    m_controller->StopGraph();
    if (m_previewing)
        m_controller->StopPreview();
    else
        m_controller->StopRecord();
    m_controller->CloseVideoDevice();
    SetCurrentCaptureController(nullptr);
    ReleaseController();
    ClearFlags();
    return S_OK;
}

// Unlike CloseDevice, this leaves the device open and the controller in place, so a preview can be
// started again without reopening.
HRESULT CCaptureEngine::StopGraphAndCapture()
{
    if (!m_controller)
        return E_FAIL;
    const HRESULT hr = m_controller->StopGraph();
    if (SUCCEEDED(hr)) {
        if (m_previewing)
            m_controller->StopPreview();
        else
            m_controller->StopRecord();
    }
    ClearFlags();
    return hr;
}

// ---- preview -------------------------------------------------------------------------

HRESULT CCaptureEngine::StartPreview(uint32_t flags)
{
    // Cleared even when the method returns early below, so the next SelectTunerInput really routes
    // the tuner again.
    m_tunerInputSelected = false;
    // S_OK here does not prove that a new preview was started: it is also the answer without a
    // device and while a preview is running. A changed window or new flags take effect only after
    // the preview was stopped.
    if (!m_controller || m_previewing)
        return S_OK;
    StopGraphAndPreview();
    if (m_previewWindow)
        m_controller->SetPreviewWindow(m_previewWindow, &m_previewRect);
    const HRESULT hr = m_controller->SetupPreview(flags, 0);
    if (FAILED(hr)) {
        // A half-built graph is taken down before the message appears, and m_previewing stays 0,
        // so a later call can try again.
        StopGraphAndPreview();
        // On this system a digital device fails to open when its device
        // node is not readable by the user.
        ShowMessageId(IsDVBDevice() && AnyDvbDeviceNodeUnreadable() ? IDS_ENGINE_DEVICE_NOT_READABLE
                                                                    : IDS_ENGINE_CANNOT_CONNECT,
                      MB_OK | MB_ICONEXCLAMATION);
        return hr;
    }
    VideoFormatRecord format{};
    m_controller->GetVideoFormat(&format, 2);
    // The picture is placed in its window before the graph starts to deliver frames.
    m_controller->UpdateVideoPosition();
    m_controller->RunGraph();
    m_previewing = 1;
    return S_OK;
}

// Refuses while recording, because stopping the graph would end the recording too.
void CCaptureEngine::StopPreview()
{
    if (!m_controller || m_recording)
        return;
    StopGraphAndPreview();
    m_previewing = 0;
}

int CCaptureEngine::IsRecordingActive() { return m_controller ? m_controller->IsRecordingActive() : 0; }
int CCaptureEngine::IsPreviewRunning() { return m_controller ? m_controller->IsPreviewRunning() : 0; }
int CCaptureEngine::IsAudioRunning() { return m_controller ? m_controller->IsAudioRunning() : 0; }

// ---- the controller's dialogs ---------------------------------------------------------

HRESULT CCaptureEngine::ShowCrossbarDialog()
{
    return m_controller ? m_controller->ShowCrossbarDialog(m_previewWindow) : E_FAIL;
}

HRESULT CCaptureEngine::ShowVideoDeviceDialog()
{
    if (!m_controller)
        return E_FAIL;
    // The graph is stopped while the dialog is open and started again only if there was one;
    // otherwise the result is 0.
    const bool graph = m_controller->Graph() != nullptr;
    if (graph)
        m_controller->StopGraph();
    m_controller->ShowDeviceDialog(m_previewWindow, 1);
    return graph ? m_controller->RunGraph() : 0;
}

HRESULT CCaptureEngine::ShowAudioDeviceDialog()
{
    if (!m_controller)
        return E_FAIL;
    m_controller->StopGraph();
    m_controller->ShowDeviceDialog(m_previewWindow, 2);
    return m_controller->RunGraph();
}

HRESULT CCaptureEngine::ShowTunerDialog()
{
    return m_controller ? m_controller->ShowTunerPropertyPage(m_previewWindow) : E_FAIL;
}

HRESULT CCaptureEngine::ShowVideoSourceDialog()
{
    if (!m_controller)
        return E_FAIL;
    const bool graph = m_controller->Graph() != nullptr;
    if (graph)
        m_controller->StopGraph();
    m_controller->ShowVideoSourceDialog(m_previewWindow);
    return graph ? m_controller->RunGraph() : 0;
}

HRESULT CCaptureEngine::ShowAdvancedSettings()
{
    if (!m_controller)
        return S_OK;
    if (IsDVBDevice())
        m_controller->ShowDeviceDialog(m_previewWindow, 1);
    else {
        // The analog case uses the engine's own dialog, with the preview window as its parent,
        // while digital devices show the controller's device dialog.
        CCaptureAdv advanced(CWnd::FromHandle(m_previewWindow), m_controller);
        advanced.DoModal();
    }
    RefreshVideoFormat(nullptr);
    // The dialog may have changed the routing, so both inputs are read back. ReopenDevice later
    // applies these members.
    m_videoInput = uint16_t(m_controller->GetRoutedVideoInputType());
    m_audioInput = uint16_t(m_controller->GetRoutedAudioInputType(m_audioInput));
    GetTunerTypeText();
    return StartPreview(ENGINE_PREVIEW_RESTART);
}

// The leading :: selects the free function; without it the method would call itself forever.
bool CCaptureEngine::OpenSoundSettings() { return ::OpenSoundSettings(); }

bool CCaptureEngine::IsTimeshiftOrDigital()
{
    if (IsDVBDevice())
        return true;
    // Without a SampleBase the state counts as 0, so only a digital device gives true.
    const int32_t state = SampleBase ? SampleBase->sb_nVideoRecorderState : 0;
    return state == 2 || state == 4;
}

// Besides the text, this refreshes m_dataRate, and RefreshVideoFormat calls it for that alone. The
// text stays empty without a device or when the estimated rate is 0.
void CCaptureEngine::GetFormatDescription(std::string* text)
{
    if (!text)
        return;
    text->clear();
    if (!m_controller)
        return;
    // The quality goes to the controller first, so that the estimate is made for the current
    // setting.
    m_controller->SetRecordQuality(m_quality);
    m_dataRate = m_controller->GetEstimatedDataRate();
    if (m_dataRate == 0)
        return;
    const VIDEOINFOHEADER2& header = m_videoFormat.info;
    // The frame time is in units of 100 ns: 400000 gives 25.00 fps and 333667 gives 29.97. Zero or
    // a negative time gives 0 rather than a division by zero.
    const double fps = header.AvgTimePerFrame > 0 ? 10'000'000.0 / double(header.AvgTimePerFrame) : 0.0;
    char line[128];
    std::snprintf(line, sizeof line, "%ix%i, %.2f fps, %i", int(header.bmiHeader.biWidth),
                  int(header.bmiHeader.biHeight), fps, int(m_dataRate));
    *text = std::string(line) + LoadResString(IDS_ENGINE_KBYTES);
}

void CCaptureEngine::RefreshVideoFormat(VideoFormatRecord* format)
{
    if (!m_controller)
        return;
    VideoFormatRecord read{};
    m_controller->GetVideoFormat(&read, 2);
    m_videoFormat = read;
    if (format)
        *format = read;
    // The string is thrown away, but it must be passed: given null, GetFormatDescription returns
    // before it updates the data rate.
    std::string dropped;
    GetFormatDescription(&dropped);
}

// ---- inputs and tuner ------------------------------------------------------------------

int32_t CCaptureEngine::GetChannelOrInput()
{
    // One number carries two meanings: a tuner gives its channel, another input its negated
    // connector type, so composite is -2 and S-Video -3. Zero results without a device or when no
    // channel can be read.
    if (!m_controller)
        return 0;
    const LONG input = m_controller->GetRoutedVideoInputType();
    if (input != kInputTuner)
        return -input;
    LONG channel = 0;
    m_controller->GetCurrentChannel(&channel);
    return channel;
}

int CCaptureEngine::GetCompositeInputCount()
{
    return m_controller ? m_controller->GetVideoSourceCount(kInputComposite) : 0;
}

int CCaptureEngine::GetSVideoInputCount() { return m_controller ? m_controller->GetVideoSourceCount(kInputSVideo) : 0; }

int CCaptureEngine::ChannelUp()
{
    if (!m_controller)
        return 0;
    ScopedWaitCursor wait;
    return m_controller->ChannelUp() ? 1 : 0;
}

int CCaptureEngine::ChannelDown()
{
    if (!m_controller)
        return 0;
    ScopedWaitCursor wait;
    return m_controller->ChannelDown() ? 1 : 0;
}

// Shared path of composite and S-Video: both take their sound from the line input. The choice is
// kept in m_audioInput and m_videoInput, from which ReopenDevice restores the routing. The number
// selects among several connectors of the same type.
int CCaptureEngine::SelectLineInput(int32_t connectorType, uint8_t number)
{
    if (!m_controller)
        return 0;
    ScopedWaitCursor wait;
    m_tunerInputSelected = false;
    m_controller->SetAudioSource(kAudioLine);
    m_audioInput = kAudioLine;
    m_videoInput = uint16_t(connectorType);
    return m_controller->SetVideoSource(connectorType, number);
}

int CCaptureEngine::SelectCompositeInput(uint8_t number) { return SelectLineInput(kInputComposite, number); }

int CCaptureEngine::SelectSVideoInput(uint8_t number) { return SelectLineInput(kInputSVideo, number); }

int CCaptureEngine::SelectTunerInput()
{
    // Once the tuner is selected, further calls skip the rerouting. SelectLineInput and
    // StartPreview clear the flag and so force it again.
    if (m_tunerInputSelected)
        return 1;
    m_tunerInputSelected = true;
    if (!m_controller)
        return 0;
    ScopedWaitCursor wait;
    m_controller->SetAudioSource(kAudioTuner);
    return m_controller->SetVideoSource(kInputTuner, 0);
}

HRESULT CCaptureEngine::SetTunerInputType(int32_t type)
{
    if (!m_controller)
        return E_FAIL;
    ScopedWaitCursor wait;
    return m_controller->SetTunerInputType(TunerInputType(type));
}

// For the tuner the text is the TV label followed by the channel, so channel 5 ends in "5"; the
// line inputs give just their label. An unknown connector or a missing device gives an empty text.
std::string CCaptureEngine::GetTunerTypeText()
{
    if (!m_controller)
        return {};
    switch (m_controller->GetRoutedVideoInputType()) {
    case kInputTuner: {
        LONG channel = 0;
        m_controller->GetCurrentChannel(&channel);
        char text[64];
        std::snprintf(text, sizeof text, "%s %ld", LoadResString(IDS_ENGINE_TV), long(channel));
        return text;
    }
    case kInputComposite: return LoadResString(IDS_ENGINE_COMPOSITE);
    case kInputSVideo: return LoadResString(IDS_ENGINE_SVIDEO);
    default: return {};
    }
}

int CCaptureEngine::GetTunerCountryName(std::string* text)
{
    if (!m_controller || !text)
        return 0;
    LONG code = 0;
    char name[COUNTRY_NAME_SIZE] = {};
    // A failed query is treated like code 0. Code 0 and codes without a known name both fall back
    // to the name GetCountryVideoStandard supplies.
    const int16_t record = SUCCEEDED(m_controller->GetTunerCountryCode(&code)) ? int16_t(code) : int16_t(0);
    if (record == 0 || !GetCountryNameForCode(&record, name))
        GetCountryVideoStandard(nullptr, nullptr, name);
    *text = name;
    return 1;
}

int CCaptureEngine::QueryTunerSupport(bool* analogTuner)
{
    if (!m_controller)
        return 0;
    if (analogTuner) {
        // GetTVTuner hands over a reference that must be released, although only its presence is
        // of interest. The answer goes to the optional out parameter, while the return value tells
        // separately whether the device is analog.
        IAMTVTuner* tuner = m_controller->GetTVTuner();
        *analogTuner = tuner != nullptr;
        if (tuner)
            tuner->Release();
    }
    return m_controller->IsAnalogDevice();
}

bool CCaptureEngine::IsDVBDevice()
{
    if (!m_controller)
        return false;
    // The controller's class settles most of the question; another controller still counts as
    // digital if it reports a network type from 1 to 3. A failed query, 0 or 4 gives false.
    if (dynamic_cast<CDVBCaptureController*>(m_controller))
        return true;
    int32_t type = 0;
    return SUCCEEDED(m_controller->GetNetworkType(&type)) && type >= 1 && type <= 3;
}

HRESULT CCaptureEngine::GetNetworkType(int32_t* type)
{
    if (!m_controller)
        return E_FAIL;
    ScopedWaitCursor wait;
    return m_controller->GetNetworkType(type);
}
