// The capture controller of analog and WDM capture devices: it owns one
// device's filter graph (through the controller base), reads what the
// device's pins can deliver into two capability tables, matches wanted
// formats against them and answers the status queries of its callers.
// Derived controllers for special hardware replace single operations.
#pragma once

#include "tvcapture/CaptureControllerBase.h"
#include "platform/dshow/RecordButtons.h"
#include "export/ExportInterfaces.h"
#include "gui/core/DynamicLibrary.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/CapturePresets.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/ChannelPropertyPageAnalog.h"
#include "tvcapture/KnownDevices.h"
#include "tvcapture/SnapShot.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CZQVFileInfo;
struct RecordItemBaseInfo;

// What the capture dialog shows of a preset: its description and the data
// rate the time limit is measured against.
struct CapturePresetDescription {
    uint32_t size; // kPresetDescriptionSize
    int32_t index; // -1: the current preset
    double aspectRatio;
    char description[584];
    uint32_t dataRate; // bytes per second
    uint32_t reserved;
};
constexpr uint32_t kPresetDescriptionSize = 608;
static_assert(sizeof(CapturePresetDescription) == kPresetDescriptionSize);
// Dialog bits of the capability record's word 6: display, format, source, audio input, tuner.
constexpr uint32_t DEVICE_DIALOG_DISPLAY = 0x1, DEVICE_DIALOG_FORMAT = 0x2, DEVICE_DIALOG_SOURCE = 0x4,
                   DEVICE_DIALOG_AUDIO_INPUT = 0x8, DEVICE_DIALOG_TUNER = 0x10;
constexpr int kCapsDialogWord = 6;

// The pictures to put before a recording's first so that its video begins
// with its sound: the start times (ms) of the sound's and the video's 24-byte
// rates records (word 5) corrected by the sound's samples before its start
// (word 2) and one frame; negative when the video began first. 0 without a
// sample rate or a frame time.
int64_t StartFramesToInsert(const uint32_t audio[6], const uint32_t video[6], uint32_t audioFrequency,
                            int64_t frameTime);
// The samples per second of a sound connection: a wave format block over 17
// bytes; 0 for any other.
uint32_t WaveFormatSampleRate(const AM_MEDIA_TYPE& type);
// The screen-capture source: its friendly name, upper-cased, holds "ORVEX SCREEN CAPTURE".
bool IsScreenCaptureName(IMoniker* moniker);

class CDirectShowController : public IZQCaptureController,
                              public CCaptureControllerBase,
                              public CSnapShot,
                              public IZQTuner {
public:
    // The name shows in reference-count warnings; the outer object answers
    // the interfaces the controller does not know. The count starts at 0.
    CDirectShowController(const char* name, IUnknown* outer, HRESULT* result);
    virtual ~CDirectShowController();

    // IUnknown, shared by the main interface and the tuner part.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IZQStatus
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t flags) override;
    HRESULT SetStatusContext(const StatusContext* context) override;

    HRESULT SetVideoDevice(const ZQVideoDevice* device) override;
    HRESULT CloseVideoDevice() override;
    HRESULT EnumerateDevices(int* count, int32_t flags) override;
    HRESULT GetDeviceItem(int index, ZQVideoDevice* device) override;
    HRESULT GetDeviceInfo(void* block) override;
    // Flag 1 the video device's pages, 2 the audio device's; E_FAIL for other flags.
    HRESULT ShowDeviceDialog(HWND parent, uint32_t flags) override;
    HRESULT ReservedDeviceQuery(void*) override { return E_NOTIMPL; }
    HRESULT SetupPreview(uint32_t flags, uint32_t reserved) override;
    HRESULT StopPreview() override;
    HRESULT SetupRecord(IZQRecordItem* item, uint32_t reserved1, uint32_t reserved2) override;
    // A ZQV recording's writer first keeps the frame rate it really wrote.
    HRESULT StopGraph() override;
    // The pages of the device's crossbar, and of the crossbar upstream of it.
    HRESULT ShowVideoSourceDialog(HWND parent) override;
    HRESULT ShowCrossbarDialog(HWND parent) override;
    HRESULT GetVideoStatistics(CaptureStatistics* statistics) override;
    HRESULT GetAudioStatistics(CaptureStatistics* statistics) override;
    int IsHardwareEncoder() override { return 0; }
    void AddScreenPresets() override;
    int IsAnalogDevice() override { return 1; }
    IAMTVTuner* GetTVTuner() override;
    HRESULT SetTunerChannel(int32_t channel) override;
    HRESULT GetNetworkType(int32_t* type) override;
    HRESULT ReservedChannelQuery(void*) override { return E_FAIL; }
    int ToggleFavouriteChannel(void*) override { return 0; }
    int ToggleChannelMark(void*) override { return 0; }
    HRESULT SetChannelStore(CChannelListStore* store) override;
    HRESULT StartChannelScan() override;
    HRESULT StopChannelScan() override;
    void UpdateChannelFlags(void*) override {}
    HRESULT RebuildPresetList(int32_t withMpegPresets) override;
    int AddAnalogPresets(int32_t width, int32_t height, uint32_t numerator, uint32_t denominator) override;
    HRESULT GetPresetCount(int32_t* count) override;
    HRESULT GetPresetName(int32_t index, std::string* name) override;
    HRESULT FindPreset(uint32_t number, int32_t* index) override;
    HRESULT GetCurrentPreset(int32_t* index) override;
    HRESULT GetStartPreset(int32_t* index) override;
    HRESULT ChoosePreset(int32_t index) override;
    HRESULT GetWriterInfo(void* info) override;
    HRESULT UpdateWriterBitrateInfo() override;
    HRESULT SetRecordQuality(int32_t quality) override;
    // Kilobytes per second of the current format in the current writer.
    int32_t GetEstimatedDataRate() override;
    uint8_t GetVideoSourceCount(int32_t connectorType) override;
    int SetVideoSource(int32_t connectorType, uint8_t number) override;
    int SetAudioSource(int32_t connectorType) override;
    // A device of the sound category, AUDIO_OF_VIDEO_DEVICE for the video device's own sound; null: none.
    HRESULT SetAudioDevice(const ZQVideoDevice* device) override;
    HRESULT StopRecord() override;
    HRESULT GetWriterFileCount(int32_t* count) override;
    HRESULT SelectPreset(int32_t index) override;
    HRESULT AdoptWriterFormat() override;
    int GetEPGInterface(void**) override { return 0; }
    int IsPreviewRunning() override;
    int IsAudioRunning() override;
    int IsPreviewPinConnected() override;
    int IsFormatSupported(CaptureFormatQuery query) override;
    int HasOwnAudioPin() override;
    int IsRecordingActive() override;
    VideoFormatRecord* GetVideoFormat(VideoFormatRecord* format, int32_t kind) override;
    // The writer's settings dialog for the current preset, shown again while
    // the device refuses what was chosen; 1 when cancelled.
    int CheckWriterSettings(HWND parent) override;
    HRESULT GetRecordFileCount(int32_t* count) override;
    int HasWrittenFrames() override;
    GUID* GetRecordFormatId(GUID* format) override;
    HRESULT SetVideoStandard(uint32_t standard) override;
    HRESULT AdjustVideoStart() override;
    HRESULT ApplyRendererFrameOffset() override;
    int CheckDiscCapacity(double recordSeconds, int silent) override;
    HRESULT ImportChannelList(const char* file) override;
    HRESULT ExportChannelList(const char* file) override;
    int IsChannelUpdateFile(std::string) override { return 0; }
    int CreateChannelUpdateFile(std::string) override { return 0; }
    HRESULT AppendUpdateRecordRemoved(void*) override { return E_NOTIMPL; }
    HRESULT AppendUpdateRecordAdded(void*) override { return E_NOTIMPL; }
    HRESULT SetUpdateRecordOld(void*) override { return E_NOTIMPL; }
    HRESULT SetUpdateRecordNew(void*) override { return E_NOTIMPL; }
    HRESULT SetVideoFormat(REFGUID subtype, int32_t kind, int32_t flag, VideoFormatRecord format) override;
    HRESULT ApplyCurrentPreset() override;
    HRESULT ApplyPresetToWriter() override;
    int FindNearestFormat(FormatRequest request) override;
    // The colour formats the current preset's writer takes, best first.
    int GetWriterColorFormats(std::vector<GUID>* formats, uint32_t) override;
    int FindMatchingFormat(FormatRequest request) override;
    // The capture pin put into the current preset's size and rate in that
    // colour format: 1 when the device offers it, else 0.
    int ApplyFormatRequest(GUID colorFormat) override;
    HRESULT SetRendererOptions(int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
    // The audio device's sound through its statistics filter to the sound renderer.
    HRESULT SetupAudioPreview() override;
    // The audio statistics hand their sound to the overview writer, which reports its levels.
    void FeedOverviewWriter();
    int AddMpegPreset(uint32_t number, UINT nameId, IUnknown* exportModule, int probe) override;
    HRESULT AddPreset(uint32_t type, uint32_t number, int32_t width, int32_t height, double frameRate,
                      uint32_t sampleRate, UINT nameId) override;
    HRESULT SavePresetSetup() override;
    HRESULT LoadPresetSetup(int32_t* index) override;
    HRESULT StoreCurrentPreset() override;
    HRESULT RestorePresetSettings() override;
    HRESULT SetWriterFormat(const void* preset) override;
    HRESULT ConnectVideoRenderer(IUnknown** videoMode, int32_t modeId, IGraphBuilder* graph, IPin* pin,
                                 const GUID* subtype, const RECT* frame, double aspect, int connectDirectly) override;
    HRESULT GetPreviewVideoModes(std::vector<int32_t>* modes) override;
    int ReadCapturePinCaps() override;
    int ReadPreviewPinCaps() override;
    HRESULT FillFormatBlock(VideoFormatRecord format) override;
    HRESULT RemoveFilterStuff() override;
    HRESULT DisconnectGraph() override;
    HRESULT GetCapturePin(IPin** pin) override;
    HRESULT GetPreviewPin(IPin** pin) override;
    int IsChannelListFile(std::string file) override;

    // IZQTuner. The channel page is the analog tuner's, made inside the
    // window the request names (a close request destroys it).
    HRESULT SetChannel(const void* request) override;
    HRESULT SetScanState(const void* command, int32_t value) override;
    HRESULT GetTuningState(void* state, int32_t step) override;
    HRESULT ShowChannelPage(void* request) override;
    CChannelPropertyPage_Analog* ChannelPage() const { return m_channelPage.get(); }

    // ---- crossbar and analog tuner ----
    IAMCrossbar* FindCrossbar();
    IAMCrossbar* FindUpstreamCrossbar();
    LONG GetRoutedVideoInputType();
    // The video decoder takes the SCART socket.
    bool IsScartInput();
    LONG GetRoutedAudioInputType(LONG fallback);
    bool ChannelUp();
    bool ChannelDown();
    HRESULT GetChannelRange(LONG* minimum, LONG* maximum);
    HRESULT GetCurrentChannel(LONG* channel);
    HRESULT GetTunerCountryCode(LONG* code);
    HRESULT SetTunerCountryCode(LONG code);
    HRESULT GetTunerTuningSpace(LONG* space);
    HRESULT SetTunerTuningSpace(LONG space);
    HRESULT GetTunerInputType(TunerInputType* type);
    HRESULT SetTunerInputType(TunerInputType type);
    HRESULT SetTunerModeTV();
    bool CheckSignalAndFineTune(bool fineTune);
    HRESULT AddScannedChannel(int32_t channel, int32_t frequency);
    HRESULT AddVideoInputEntries();
    HRESULT FineTuneChannel(const void* request, int32_t steps);
    uint32_t GetCurrentVideoStandard();
    HRESULT FillDeviceEntry(CHANNEL_LIST_ENTRY* entry);
    uint16_t ScanState() const { return m_scanState; }
    int32_t InputEntryCount() const { return m_inputEntryCount; }

    // ---- known devices ----
    bool IsSameKnownDevice(IMoniker* moniker) const;
    // A sound device is chosen whose friendly name an audio renderer carries too.
    bool HasMatchingAudioRenderer() const;
    KnownDeviceKind KnownKind() const { return m_knownKind; }
    bool TestGrabsterStatusRegister();
    HRESULT FindGrabsterCrossbar(IAMCrossbar** crossbar);
    // The remote-control module of the ORVEX converters, loaded while the
    // preview runs: true once per press of the converter's record button.
    void LoadRemoteModule();
    void UnloadRemoteModule();
    bool PollRemoteRecordButton();
    bool HasRemoteControl() const
    {
        return m_knownKind == KNOWN_DEVICE_ORVEX_CONVERTER2 || m_knownKind == KNOWN_DEVICE_ORVEX_CONVERTER3;
    }
    std::string GetDeviceDisplayName() const;
    HRESULT UpdateDeviceName();
    // The makers' modules of known devices, from the module folder; a
    // machine without them has no buttons or remote, and nothing is said.
    // A simulated device serves its own button and light in their place.
    // The Grabby's record button and light, loaded when the preview starts:
    void LoadButtonModule();
    void UnloadButtonModule();
    bool HasButtonModule() const { return m_buttonModule || m_deviceButton; }

    // The media control reports the running state within 100 ms (and the
    // event interface exists).
    bool IsGraphRunning();
    bool IsScreenCaptureDevice() const;
    // Tries RGB24 at that size and rate on the capture pin.
    int ProbeCaptureFormat(uint32_t numerator, uint32_t denominator, int32_t width, int32_t height,
                           VideoFormatRecord* out);
    // The window (also the one graph events go to) and rectangle of the
    // preview; E_FAIL for a null one. SetPreviewRect: E_POINTER for null.
    HRESULT SetPreviewWindow(HWND window, const RECT* rect);
    HRESULT SetPreviewRect(const RECT* rect);
    const RECT& PreviewRect() const { return m_previewRect; }
    // Size and frames per second of the current format (0 without a frame duration).
    bool GetCaptureFrameInfo(int32_t* width, int32_t* height, double* frameRate) const;
    // The driver's maker, description, version and date from the device's
    // records, then the device's instance path without its last part.
    void ReadDriverInfo(const std::string& deviceInstancePath);
    const std::string& DriverText() const { return m_driverText; }
    // The frame-table size of the ZQV file being written, 0 for none.
    uint32_t GetWrittenFrameTableSize();

    // The still-grab branch behind the pin: with the tee the pin's stream
    // goes on as before and the tee's second output feeds the grabber.
    HRESULT SetupSnapshotFilters(IPin* pin, bool useSmartTee);
    IBaseFilter* VideoStatisticsFilter() const { return m_videoStatistics; }
    IBaseFilter* AudioStatisticsFilter() const { return m_audioStatistics; }
    IPin* AudioCapturePin() const { return m_audioCapturePin; }
    IPin* AudioPreviewPin() const { return m_audioPreviewPin; }
    IPin* AudioInputPin() const { return m_audioInputPin; }
    IBaseFilter* SmartTee() const { return m_smartTee; }
    IUnknown* PreviewRenderer() const { return m_previewRenderer; }
    IBaseFilter* DvDecoder() const { return m_dvDecoder; }

    const CaptureFormatTables& FormatTables() const { return m_tables; }
    const VideoFormatRecord& CurrentFormat() const { return m_currentFormat; }
    uint32_t ControllerFlags() const { return m_controllerFlags; }
    IZQUserInterfaceCallback* StatusCallback() const { return m_statusCallback; }

    static constexpr uint32_t CONTROLLER_NO_CAPTURE_PROXY = 0x2;

    // The 20-byte records of the scan commands and the scan state.
    struct ScanCommand {
        uint32_t size;
        uint32_t reserved;
        uint32_t command;
        uint32_t unused[2];
    };
    struct TuningState {
        uint32_t size;
        float progress;
        uint32_t state;
        uint32_t unused[2];
    };
    static constexpr uint16_t SCAN_IDLE = 0, SCAN_RUNNING = 2, SCAN_TUNING_ALLOWED = 4;

    // ---- presets and their writers
    const std::vector<CCapturePresetData>& Presets() const { return m_presets; }
    const CCapturePresetData* CurrentPresetData() const;
    IZQVideoExport* Writer() const { return static_cast<IZQVideoExport*>(m_writer); }
    // A controller of the recorder keeps its choice under the recorder's key.
    void SetRecorderController(bool forRecorder) { m_forRecorder = forRecorder; }
    // A rate and size that both the device and the module take, read back into the record.
    bool ProbeMpegPresetFormat(IUnknown* module, FormatInfo* info);

    // ---- what the capture dialog asks of the device it opened
    // Opens the device of the record's moniker (flag OPEN_PREVIEW_FLAG adds the MPEG presets).
    HRESULT Init(const CaptureDeviceOpenInfo* info);
    // Stops and releases the device's graph.
    void Close();
    HRESULT GetCaps(uint32_t* caps) const { return GetCapsRecord(caps); }
    bool HasDeviceAudioPin() { return HasOwnAudioPin() != 0; }
    // The preview graph for the record flags, run later with RunGraph; the
    // preset it succeeded with becomes the last good one.
    HRESULT StartPreview(uint32_t recordFlags);
    HRESULT GetLastGoodPreset(int32_t* index) const;
    HRESULT GetPresetInfo(CapturePresetDescription* description);
    // Only the ZQV writer and the export module behind the proxy have settings to offer.
    bool IsPresetFixed() const;
    int ConfigurePreset(HWND parent) { return CheckWriterSettings(parent); }
    // The size recordings are made with in right and bottom: the screen
    // source's preset (the screen itself has any size), else the capture
    // pin's format.
    void GetCaptureSize(RECT* size);
    uint32_t GetVideoStandard() { return GetCurrentVideoStandard(); }
    // The video decoder to the next (previous) video input of the crossbar, round.
    bool SelectNextInput() { return StepVideoInput(1); }
    bool SelectPreviousInput() { return StepVideoInput(-1); }
    // Which settings dialogs the device offers (the DEVICE_DIALOG bits of
    // the parts that name property pages), into word 6 of the capability
    // record; 0 without device filter or builder.
    int QueryDeviceDialogs();
    void DetectDialogs() { QueryDeviceDialogs(); }
    // Kind 1 the device filter's pages, 2 the capture pin's, 64 a hardware encoder's settings.
    HRESULT ShowPropertyPage(HWND parent, int kind);
    // The pages of the device's analog tuner.
    HRESULT ShowTunerPropertyPage(HWND parent);
    // The current format of the capture pin again.
    HRESULT ReloadFormat();
    // The preview renderer's window, with a reference; null without one.
    IVideoWindow* PreviewVideoWindow();
    IZqVideoMode* AttachedVideoMode() override;
    uint32_t m_deviceTypeWord = 0; // GetDeviceType of the opened device, written by the dialog
    int32_t m_jitterCorrection = 3;

    // ---- recording
    // The audio device's name (it keys the stored rates); empty without one.
    const std::string& AudioDeviceName() const { return m_audioDeviceName; }
    // AUDIO_OF_VIDEO_DEVICE while the video device records its own sound, else 0.
    uintptr_t AudioDeviceCode() const { return m_audioDeviceCode; }
    IBaseFilter* AudioRenderer() const { return m_audioRenderer; }
    HRESULT GetRecordPosition(int64_t* position, int64_t* lostFrames);
    HRESULT GetDroppedFrameCount(uint32_t* count);
    int64_t GetSyncDroppedFrames();
    // The picture rate the last recording reached, 0 before one has been measured.
    double MeasuredVideoFrameRate() const { return m_measuredVideoFrameRate; }
    int64_t GetSyncInsertedFrames();
    const std::string& GetRecordFileName() const { return m_recordFileName; }
    HRESULT GetRecordFilePath(int32_t index, std::string* path);
    HRESULT HasZqvWriterOutput();
    // After the graph stopped: the real rates, stored and written into the file.
    void CalculateCorrectAudioSampleRateAndVideoFrameRate(int, int);
    void WriteCorrectAudioSampleRateToINI();
    void ReadCorrectAudioSampleRateFromINI();
    HRESULT SetAndRewriteSampleRate();
    double CorrectedWaveFrequency() const { return m_correctedWaveFrequency; }
    double SyncFrameRate() const { return m_syncFrameRate; }
    int32_t InsertedStartFrames() const { return m_insertedStartFrames; }
    // The stored rates of the audio device, by nominal rate.
    double ReadCorrectSampleRate(int32_t nominalRate);
    void WriteCorrectSampleRate(int32_t nominalRate, double measuredRate, int32_t lengthMs);
    int ReadCorrectSampleRates(double** rates, const double* nominalRates, int count);
    void WriteCorrectSampleRates(const double* measuredRates, const double* nominalRates, int count, int32_t lengthMs);

    // ---- what the capture dialog reads while it records
    // One stream's statistics: its position (100-ns units), the bytes and the samples (frames) that passed.
    struct StreamStatistics {
        int64_t position = 0;
        int64_t bytes = 0;
        int64_t delivered = 0;
    };
    StreamStatistics GetVideoStreamStats();
    StreamStatistics GetAudioStreamStats();
    // The ZQV writer's write load in percent since the last question and the
    // highest load of the recording; E_FAIL for any other writer.
    HRESULT GetZqvWriterLoad(int32_t* current, double* maximum);
    bool IsRecording() { return IsRecordingActive() != 0; }
    // The recording's planned length: a disc preset's bit rate is fitted to it when
    // the user agrees.
    void SetTimeLimit(double seconds);

protected:
    // The session's count of renderers of the VMR9 and overlay modes that did not connect.
    static void CountRendererConnectionError(int32_t modeId);
    // The renderer's offset is sent a second after the first ask of a
    // recording: the first call starts the timer.
    bool RendererOffsetDue();
    // The inserted start frames to the preview renderer, which shows its
    // pictures that much later; E_POINTER when it takes no offset.
    HRESULT SendRendererOffset();
    // Without "DSCapture" nothing set the sound's rate: it comes from the
    // connection of the audio capture pin (or audio preview pin).
    void TakeAudioRateFromConnection();
    // "AudioRender" into the graph when missing.
    HRESULT AddAudioRenderer();
    void ReleaseAudioDevice();
    void FitPresetsToAudio(bool withDevice);
    // The audio device's capture, preview and input pins.
    void FindAudioDevicePins();

    // The preview's video and audio branches: what the preview set-up made.
    IUnknown* m_previewRenderer = nullptr;
    // A DV device's pictures pass the decoder first; it stays with the device.
    IBaseFilter* m_dvDecoder = nullptr;
    IBaseFilter* m_audioRenderer = nullptr;
    IBaseFilter* m_videoStatistics = nullptr;
    IJYStatisticsControl* m_videoStatisticsControl = nullptr;
    IBaseFilter* m_smartTee = nullptr;
    IBaseFilter* m_audioTee = nullptr; // the recording's sound to the renderer beside the writer
    // The writer of the current preset.
    IUnknown* m_writer = nullptr;
    VideoFormatRecord m_currentFormat{};
    CaptureFormatTables m_tables;
    IZQUserInterfaceCallback* m_statusCallback = nullptr;
    uint32_t m_controllerFlags = 0;
    KnownDeviceKind m_knownKind = KNOWN_DEVICE_NONE;
    struct ButtonModuleEntries {
        void (*installHook)(void (*onButton)(uint32_t pressed)) = nullptr;
        void (*uninstallHook)() = nullptr;
        void (*lightOn)() = nullptr;
        void (*lightOff)() = nullptr;
    };
    std::unique_ptr<CZQDLL> m_buttonModule;
    ButtonModuleEntries m_buttonEntries;
    std::shared_ptr<CRecordButton> m_deviceButton; // a simulated device's, in place of the module
    std::shared_ptr<const CRecordButton> m_remoteButton;
    int m_remoteRecordState = 0; // the record status of the last poll
    // The tuner state of the channel scan and the channel store.
    CChannelListStore* m_channelStore = nullptr;
    std::unique_ptr<CChannelPropertyPage_Analog> m_channelPage;
    uint16_t m_scanState = SCAN_IDLE;
    uint8_t m_scanFlags = 0;
    int32_t m_rangeMinimum = -1, m_rangeMaximum = -1, m_scanChannel = -1, m_scanStartChannel = -1;
    int32_t m_tunerMinFrequency = -1, m_tunerMaxFrequency = -1, m_tuningGranularity = -1;
    int32_t m_previousFrequency = -1, m_currentFrequency = -1, m_nextFrequency = -1, m_probeFrequency = -1;
    int32_t m_inputEntryCount = 0;
    uint16_t m_archiveVersion = 1;
    int32_t m_recordQuality = 0;

    std::vector<CCapturePresetData> m_presets;
    int32_t m_currentPreset = -1, m_startPreset = -1, m_lastGoodPreset = -1;
    int32_t m_zqvWriterMode = 3;
    int32_t m_withMpegPresets = -1; // the first rebuild's flag
    bool m_forRecorder = false;

    // The record graph and what the recording measured.
    IBaseFilter* m_audioCaptureFilter = nullptr;
    IPin* m_audioCapturePin = nullptr;
    IPin* m_audioPreviewPin = nullptr;
    IPin* m_audioInputPin = nullptr;
    std::string m_audioDeviceName;
    uintptr_t m_audioDeviceCode = 0;
    IMoniker* m_audioMoniker = nullptr; // the chosen sound device (none for the video device's own)
    bool m_kernelStreaming = false; // the audio device is a kernel-streaming capture device too
    bool m_screenAudioPreview = false;
    bool m_videoPortPreview = false;
    IBaseFilter* m_dsCapture = nullptr;
    struct IDSCaptureControl* m_dsCaptureControl = nullptr;
    IBaseFilter* m_audioStatistics = nullptr;
    // The sound passing the audio statistics: its level reports.
    CSubFileWriter m_subFile;
    CSubFileFeed m_subFileFeed{m_subFile};
    IJYStatisticsControl* m_audioStatisticsControl = nullptr;
    IZQRecordItem* m_recordItem = nullptr;
    std::string m_recordFileName, m_recordPath;
    int32_t m_peakWriterLoad = 0;
    uint64_t m_splitSize = 0;
    uint32_t m_audioRecordFrequency = 0;
    double m_correctedWaveFrequency = 0, m_measuredVideoFrameRate = 0, m_syncFrameRate = 0;
    uint32_t m_syncMode = 3;
    bool m_startAdjusted = false;
    int32_t m_insertedStartFrames = 0;
    DWORD m_rendererOffsetTimer = 0;
    WAVEFORMATEX m_recordWaveFormat{};
    std::string m_deviceInstancePath, m_driverText;

private:
    class CapturePinFormats;
    void ReadTablesWhenMissing();
    int ReadStreamCaps(IPin* pin, CaptureFormatTable* table);
    void ReleaseCaptureCaps() { m_tables.capture.clear(); }
    void ReleasePreviewCaps() { m_tables.preview.clear(); }
    // Every table of a screen source or a Video-for-Windows device is the
    // capture pin's formats, tried one by one.
    int BuildScreenCaptureCaps() { return BuildScreenCaps(&m_tables.capture); }
    int BuildScreenPreviewCaps() { return BuildScreenCaps(&m_tables.preview); }
    int BuildProbedCaptureCaps() { return BuildProbedCaps(&m_tables.capture); }
    int BuildProbedPreviewCaps() { return BuildProbedCaps(&m_tables.preview); }
    int BuildProbedCaps(CaptureFormatTable* table);
    IUnknown* CreatePresetWriter(int32_t type);
    bool IsZqvRecord();
    bool IsMpegRecord();
    std::string RateSection(int32_t nominalRate) const;
    void ReleaseRecordFilters();
    int64_t SinkSkippedFrames();
    // Sets the recording's sound format on the pin; a format the device lacks is told and thrown.
    WAVEFORMATEX SetRecordWaveFormat(IPin* pin, int32_t presetRate);
    GUID CapturePinSubtype();
    GUID RecordedSubtype();
    IPin* RecordSoundSource();
    // The ZQV file the recording writes, with a reference; null for another writer or none.
    CZQVFileInfo* WrittenZqvFile();
    HRESULT ConnectRecordSound(IPin* source, bool monitor);
    // One try of the record graph in the pin's present colours: S_OK when it
    // connected, S_FALSE when its preview did not.
    HRESULT ConnectRecordVideo(int32_t presetType, const RecordItemBaseInfo& info, const GUID& colour,
                               const std::vector<int32_t>& modes, bool direct);
    HRESULT InsertSmartTee(IPin* video);
    void InsertVideoStatistics(IPin* video);
    // A capture device of a display adapter; its preview is a video port
    // when its preview pin hands on video-port pictures.
    bool IsVideoPortDevice() const;
    void MarkVideoPortPreview();
    // The DV decoder behind the device (added when missing): its free output, with a reference.
    IPin* DvDecoderOutput();
    // The decoder's picture size for a DV format of that width, set on the running graph.
    HRESULT SetDvPictureWidth(LONG width);
    void FitPinFormats(REFGUID subtype, const VideoFormatRecord& format);
    int BuildScreenCaps(CaptureFormatTable* table);
    bool FineTuneScannedChannel(IAMTVTuner* tuner);
    bool StepChannel(bool up);
    bool StepsToCompositeOnly(LONG routed);
    bool RouteInputWithLine(LONG type);
    bool TuneWithSound(LONG channel);
    bool RouteTunerAt(bool ranged, LONG channel);
    bool StepVideoInput(int step);
    // The sync source, the standard and both pins' capabilities of a device just opened.
    void SetUpOpenedDevice();
    // The button module's light follows the recording.
    void SwitchButtonLight(bool on);
    CHANNEL_LIST_ENTRY* OwnDeviceEntry() const;
    HRESULT TuneEntry(CHANNEL_LIST_ENTRY& entry);
    void CloseChannelPage();
    // Into the store under the device, linked after its last child unless the store holds an equal one.
    void AddChannelEntry(std::unique_ptr<CHANNEL_LIST_ENTRY>& entry, CHANNEL_LIST_ENTRY* device, bool makeNameUnique);

    const char* m_name;
    IUnknown* m_outer;
    std::atomic<LONG> m_references{0};
};

// The open capture dialog takes a device's record button: what a press
// does, registered while the dialog lives (empty when it closes).
void SetRecordButtonHandler(std::function<void()> handler);
