// The capture engine behind the TV recorder window: it owns the one
// controller of the device named in the settings (section "VCR" unless a
// caller names one), opens and closes it, runs its preview, records takes
// (one recording, one record item with its files) named after the time of
// their start, takes stills, drives the analog inputs and tuner, the sound
// card's recording mixer lines and the playback volume, and is the
// user-interface callback through which the controller reports its levels.
#pragma once

#include "capture/Mixer.h"

#include "core/PerfTimer.h"

#include "import/ProgressCallback.h"
#include "platform/mfc/Collections.h"
#include "platform/user/UserTypes.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/VideoFormatRecord.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDirectShowController;
class IZQStatus;
class RecordItem;
struct CaptureStatistics;

// The device settings the engine reads and writes; one record for the program.
TSettings& GetCaptureEngineSettings();

// The ManualSoundMix modes.
constexpr uint8_t SOUND_MIX_AUTOMATIC = 0, SOUND_MIX_MANUAL = 1, SOUND_MIX_OFF = 2;
// The audio-device code of a capture device's own sound.
constexpr uint32_t CAPTURE_OWN_AUDIO_DEVICE = 291;
// StartRecording's flags: a separate wave file; the default ZQV preset for this recording.
constexpr uint32_t ENGINE_RECORD_SEPARATE_AUDIO = 0x4, ENGINE_RECORD_DEFAULT_PRESET = 0x100;
// PlayVolume before one is stored, and the level of the monitored input and wave output.
constexpr uint8_t ENGINE_PLAY_VOLUME_NOT_SET = 255, ENGINE_MONITOR_LEVEL = 85;
// The flags that restart the preview after another operation.
constexpr uint32_t ENGINE_PREVIEW_RESTART = 0xC1;

// The record file and the names of its lettered parts ("A" to "T") as
// they stood when a recording started, so that its end touches only what
// the recording wrote.
class CRecordPartFiles {
public:
    CRecordPartFiles() = default;
    explicit CRecordPartFiles(const std::string& recordFile);
    const std::string& RecordFile() const { return m_recordFile; }
    // The record file, then its 20 part names, in that order.
    std::vector<std::string> Names() const;
    // The names absent at the start or changed since.
    std::vector<std::string> NamesWrittenSince() const;

private:
    struct FileState {
        std::string name;
        bool existed = false;
        int64_t size = -1;
        int64_t modified = 0;
    };
    static FileState StateOf(const std::string& name);
    std::string m_recordFile;
    std::vector<FileState> m_atStart;
};

// The raw writer's parts at the end of its recording: of the names the
// recording wrote, those under 2048 bytes are deleted, the others go to the take.
void AttachRecordParts(RecordItem* take, const CRecordPartFiles& parts);

// The warning about frames inserted for synchronisation: more than 1% of the captured frames.
bool TooManyFramesInserted(int64_t inserted, int64_t captured);

// Made with one reference; the last Release deletes it.
class CCaptureEngine : public IZQUserInterfaceCallback {
public:
    CCaptureEngine();
    virtual ~CCaptureEngine();
    CCaptureEngine(const CCaptureEngine&) = delete;
    CCaptureEngine& operator=(const CCaptureEngine&) = delete;

    // IUnknown: no interface is handed out; a count that does not stay
    // positive is reported and answered with -1.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IZQUserInterfaceCallback: only SetMode does anything.
    HRESULT SetProgressText(const char*, int32_t) override { return E_NOTIMPL; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetProgress(int32_t) override { return E_NOTIMPL; }
    HRESULT CloseProgress() override { return E_NOTIMPL; }
    HRESULT CloseUI() override { return E_NOTIMPL; }
    HRESULT CheckContinue() override { return E_NOTIMPL; }
    HRESULT ReportMessage(const char*, int32_t) override { return E_NOTIMPL; }
    // Code 1019 with 12 bytes: the second and third words are the levels.
    HRESULT SetMode(uint32_t code, void* data, uint32_t size) override;

    // The engine's virtual operations, which the recorder window may replace.
    virtual HRESULT SetAudioLevels(int32_t left, int32_t right);
    virtual HRESULT FillDeviceList(HWND list, int selection, bool audio);
    virtual HRESULT CloseDevice();
    virtual HRESULT StartPreview(uint32_t flags);
    // The preview's graph stopped; the device stays open.
    void StopPreview();
    virtual int IsRecordingActive();
    virtual int IsPreviewRunning();
    virtual int IsAudioRunning();
    virtual HRESULT StopRecording();
    virtual HRESULT StartRecording(uint32_t flags);
    virtual int32_t SelectDefaultPreset();
    virtual int32_t SwitchToDefaultPreset();
    virtual int32_t RestorePreset();
    virtual int32_t SelectPreset(int32_t index);
    virtual HRESULT TakeSnapshot(const char* file);
    virtual HRESULT ShowCrossbarDialog();
    virtual HRESULT ShowVideoDeviceDialog();
    virtual HRESULT ShowAudioDeviceDialog();
    virtual HRESULT ShowTunerDialog();
    virtual HRESULT ShowVideoSourceDialog();
    virtual HRESULT ShowAdvancedSettings();
    virtual int32_t GetChannelOrInput();
    virtual int GetCompositeInputCount();
    virtual int GetSVideoInputCount();
    virtual int ChannelUp();
    virtual int ChannelDown();
    virtual int SetPlayVolume(uint8_t volume, int reserved);
    virtual bool OpenSoundSettings();
    virtual bool IsTimeshiftOrDigital();
    virtual void GetFormatDescription(std::string* text);
    virtual void RefreshVideoFormat(VideoFormatRecord* format);

    // Devices.
    HRESULT OpenDevice(const char* name);
    HRESULT ReopenDevice();
    void ReleaseController();
    HRESULT Stop(bool restartPreview);
    HRESULT CancelRecording();
    HRESULT StopGraphAndCapture();
    void SetScheduledItem(RecordItem* item);
    // The recording armed (or the manual one running); null when none.
    RecordItem* ScheduledItem() const { return m_scheduledItem; }
    void ClearScheduledItem();
    void FinishRecordingRates();
    // The shutter click of a still: every click sound there is, each played over the one before.
    void PlayClickSound();

    // Settings.
    void LoadSettings(const char* section);
    void SaveSettings(const char* section);
    void LoadTunerSettings(const char* section);
    void SaveTunerSettings(const char* section);
    void SetSettings(const TSettings* settings, const char* section);
    // The sound mixer program of "MixerProgram" in the settings section: an
    // absolute path, run without a shell; empty when none can be run.
    std::string MixerProgram() const;
    bool OpenWindowsMixer();

    // Files.
    std::string MakeCaptureFileName(const std::string& base, bool checkProjects, bool checkFiles, bool firstUnchecked,
                                    bool nameOnly);
    static std::string GetCaptureFolder(const std::string& path);
    void BuildTargetFileName(std::string* target, std::string* audioFile);
    const std::string& NextFileName() const { return m_nextFileName; }
    void SetNextFileName(std::string name) { m_nextFileName = std::move(name); }

    // Mixer.
    int FillMixerLineList(HWND combo);
    std::string GetMixerLineName() const;
    int SelectMixerLine(const char* name);
    void SetManualSoundMix(uint8_t mode);
    int SetLineMonitoring(bool on);
    int PrepareMonitoringForRecording();
    int SetRecVolume(uint8_t volume);
    int SetMute(bool on);

    // Inputs and tuner.
    int SelectCompositeInput(uint8_t number);
    int SelectSVideoInput(uint8_t number);
    int SelectTunerInput();
    HRESULT SetTunerInputType(int32_t type);
    std::string GetTunerTypeText();
    int GetTunerCountryName(std::string* text);
    int QueryTunerSupport(bool* analogTuner);
    bool IsDVBDevice();
    HRESULT GetNetworkType(int32_t* type);

    // What the recorder window and its tests read.
    CDirectShowController* Controller() const { return m_controller; }
    // The section of the program settings the engine keeps its device in.
    const std::string& SettingsSection() const { return m_defaultSection; }
    CChannelListStore& ChannelStore() { return *m_channelStore; }
    const CList<RecordItem*>& Takes() const { return m_takes; }
    RecordItem* CurrentTake() const { return m_currentTake; }
    CMixer* RecordingMixer() const { return m_recordingMixer.get(); }
    // The processor load in percent since the previous reading, for the recorder's display.
    double GetCpuUsage() { return m_cpuUsage.GetCpuUsage(); }
    int32_t LeftLevel() const { return m_leftLevel; }
    int32_t RightLevel() const { return m_rightLevel; }
    uint8_t PlayVolume() const { return m_playVolume; }
    bool IsMuted() const { return m_mute != 0; }
    uint8_t RecVolume() const { return m_recVolume; }
    uint8_t ManualSoundMix() const { return m_manualSoundMix; }
    uint16_t VideoInput() const { return m_videoInput; }
    uint16_t AudioInput() const { return m_audioInput; }
    int32_t CurrentPreset() const { return m_currentPreset; }
    int32_t DefaultZqvPreset() const { return m_defaultZqvPreset; }
    void SetSilent(bool silent) { m_silent = silent; }
    void SetPreviewWindow(HWND window, const RECT& rect);
    // The text of the many-inserted-frames warning shown by the last stop; empty when none.
    const std::string& LastInsertedFramesWarning() const { return m_lastWarning; }

private:
    const char* SectionOr(const char* section) const;
    void ReleaseCurrentTake();
    void ChooseRecordingMixer(bool ownAudio);
    bool HasOwnAudioDevice() const;
    void ClearFlags() { m_recording = m_previewing = 0; }
    void StopGraphAndPreview();
    // A composite or S-Video input with the line audio.
    int SelectLineInput(int32_t connectorType, uint8_t number);
    void RebuildAfterPreset(int32_t index);
    HRESULT ReportStartFailure();
    void AttachTakeFiles(bool rawWriter, const std::string& recordFile);
    void WarnAboutInsertedFrames(int64_t inserted, int64_t captured);
    void TraceRecording(const char* what);
    bool WriterIsRaw();

    CList<RecordItem*> m_takes;
    std::string m_nextFileName;
    CCpuUsageCounter m_cpuUsage;
    int32_t m_leftLevel = 0, m_rightLevel = 0;
    std::string m_defaultSection = "VCR";
    HWND m_previewWindow = nullptr;
    RECT m_previewRect{};
    CDirectShowController* m_controller = nullptr;
    uint32_t m_deviceHold = 0; // the device record's moniker handle while the controller lives
    int32_t m_quality = 0;
    int64_t m_freeDiskBytes = 0;
    int32_t m_recording = 0, m_previewing = 0;
    // The explorer's lock before this recording locked it, handed back at its end.
    bool m_explorerWasLocked = false;
    RecordItem* m_currentTake = nullptr;
    RecordItem* m_scheduledItem = nullptr;
    int32_t m_defaultZqvPreset = -1, m_savedPreset = -1, m_currentPreset = -1;
    uint16_t m_videoInput = 1, m_audioInput = 0x1000;
    bool m_silent = false;
    VideoFormatRecord m_videoFormat{};
    int32_t m_dataRate = 0;
    std::unique_ptr<CMixer> m_recordingMixer, m_manualMixer;
    uint8_t m_manualSoundMix = SOUND_MIX_AUTOMATIC, m_playVolume = ENGINE_PLAY_VOLUME_NOT_SET, m_recVolume = 50;
    int32_t m_mute = 0;
    uint8_t m_scheduled = 0;
    IZQStatus* m_status = nullptr;
    std::unique_ptr<CChannelListStore> m_channelStore;
    bool m_tunerInputSelected = false;
    int32_t m_optionBit = 0;
    uint32_t m_audioDeviceCode = 0; // CAPTURE_OWN_AUDIO_DEVICE while the device records its own sound
    CRecordPartFiles m_recordParts; // the record file and its parts as the recording found them
    std::string m_lastWarning;
    std::atomic<int32_t> m_references{1};
};
