// The capture controller of digital-TV tuners: the graph of network
// provider, tuner, receiver, MPEG-2 demultiplexer, sections filter and the
// multiplex writer "MuxWriter.ax" feeding the MPEG multiplexer; the tune
// requests of DVB-T, DVB-C and DVB-S made from the controller's tuning
// record; channel selection; and the scan of a transponder's PAT, PMT and
// SDT into services, channel-list positions and channel-store entries.
#pragma once

#include "platform/dshow/Bda.h"
#include "tvcapture/ChannelPropertyPageDVB.h"
#include "tvcapture/ChannelUpdateFile.h"
#include "tvcapture/DVBCaptureController.h"
#include "tvcapture/GuideSectionCount.h"

#include <memory>

struct IDSCaptureControl;

// Words of the tuning record the tuning reads and writes besides those of DvbTuningWord.
enum BdaTuningWord : int {
    TUNE_INNER_FEC = 3,
    TUNE_OUTER_FEC = 6,
    TUNE_AZIMUTH = 9,
    TUNE_ELEVATION = 10,
    TUNE_ORBITAL_POSITION = 11,
    TUNE_LNB_LOW = 19,
    TUNE_LNB_HIGH = 20,
    TUNE_LNB_SWITCH = 21,
    TUNE_VIDEO_PID = 26,
    TUNE_AUDIO_PID = 27,
    TUNE_INPUT_RANGE = 28,
    TUNE_ORIGINAL_NETWORK_ID = 29,
    TUNE_TRANSPORT_STREAM_ID = 30,
    TUNE_SERVICE_ID = 31,
};

// Writer modes of a digital preview and recording: a live picture (the
// multiplexer fills its ring buffer), a radio channel, and a preview that
// adds its writer only once a channel is tuned (a scan's).
constexpr uint32_t BDA_PREVIEW_LIVE = 0x1, BDA_PREVIEW_FLAG_RADIO = 0x2, BDA_PREVIEW_NEEDS_CHANNEL = 0x2000;
// The "VidRecFlags" bits that prefer an AC-3 stream and that ask for the
// sound of every audio track (a switch then always rebuilds the graph).
constexpr int32_t VIDREC_PREFER_AC3 = 0x800, VIDREC_AUDIO_CHANNEL_INFO = 0x2000;
// The multiplexer's block and its modes of a live picture without a file:
// TV into the ring buffer, radio passed through.
constexpr int64_t BDA_WRITER_BLOCK = 1764;
constexpr uint32_t BDA_LIVE_TV_WRITER_MODE = 0x140, BDA_LIVE_RADIO_WRITER_MODE = 0x180;
// A multiplexer that wrote no more than this has not written enough to be read.
constexpr uint64_t kBdaEnoughWrittenBytes = 1024000;

class CComboBox;
class CEventWorkerThreadGuard;
class CProgramAssociationTable;
class IMpeg2SectionStream;

class CBDACaptureCtrl : public CDVBCaptureController {
public:
    CBDACaptureCtrl(const char* name, IUnknown* outer, HRESULT* result);
    ~CBDACaptureCtrl() override;

    // Controller slots.
    HRESULT SetVideoDevice(const ZQVideoDevice* device) override;
    HRESULT CloseVideoDevice() override;
    HRESULT SetupPreview(uint32_t flags, uint32_t reserved) override;
    HRESULT StopPreview() override;
    HRESULT SetupRecord(IZQRecordItem* item, uint32_t reserved1, uint32_t reserved2) override;
    HRESULT StopRecord() override;
    // Flag 1 the LNB configuration, flag 2 the driver's capture-format dialog.
    HRESULT ShowDeviceDialog(HWND parent, uint32_t flags) override;
    // The LNB configuration dialog; OK applies its frequencies to every transponder and tunes again.
    HRESULT ShowDeviceProperties(HWND parent) override;
    // A recording runs while the graph of a record set-up runs (a preview also feeds the writer).
    int IsRecordingActive() override { return m_graphState == 2 && m_graphRunning ? 1 : 0; }
    HRESULT AdoptWriterFormat() override { return Retune(); }
    int IsAnalogDevice() override { return 0; }
    HRESULT SetTunerChannel(int32_t position) override
    {
        SwitchChannel(position, false);
        return 0;
    }
    HRESULT StartChannelScan() override;
    HRESULT StopChannelScan() override;
    HRESULT RunGraph() override;
    HRESULT StopGraph() override;
    LONG GetSignalQuality();
    LONG GetSignalStrength();
    // Maps the video and audio PIDs in the demultiplexer (-1 or 0: none).
    HRESULT SetStreamPids(int32_t videoPid, int32_t audioPid);

    // The tuner part. The channel page is the one of the network type.
    HRESULT SetChannel(const void* request) override;
    HRESULT SetScanState(const void* command, int32_t value) override;
    HRESULT GetTuningState(void* state, int32_t step) override;
    HRESULT ShowChannelPage(void* request) override;
    CChannelPropertyPage_DVB* DvbChannelPage() const { return m_dvbPage.get(); }

    // Tuning.
    HRESULT PutTuneRequest();
    HRESULT CreateDVBTTuneRequest(const DvbTuningBlock* record, IDVBTuneRequest** out);
    HRESULT CreateDVBCTuneRequest(const DvbTuningBlock* record, IDVBTuneRequest** out);
    HRESULT CreateDVBSTuneRequest(const DvbTuningBlock* record, IDVBTuneRequest** out);
    HRESULT SetInputRange(LONG range);
    int TuneCurrentTransponder();
    int SelectCurrentChannel();
    // "VideoChannel: %d/%d\r\nAudioChannel: %d/%d" of the current service into the window.
    void ShowSignalInfo(HWND window);
    std::string SignalInfoText() const;

    // Zapping. Switches to that channel-list entry (-1: none); with
    // byStoreCurrent the store's current channel is taken instead, and the
    // switch runs even when it is the active one. A channel of the kind the
    // graph is built for only retunes (or remaps the PIDs on the same
    // transponder) and restarts the writer; another kind rebuilds the graph.
    void SwitchChannel(int listIndex, bool byStoreCurrent);
    // Maps the current PIDs without retuning (AC-3 first when preferred).
    HRESULT UpdatePids();
    // The audio tracks of the active channel, "Audio %d" with " (AC3)", the PID as item data.
    void FillAudioCombo(CComboBox* combo);
    void ChangeAudioTrack(CComboBox* combo);
    bool HasCurrentChannelAC3StreamSelected();
    // The multiplexer writes into its file and has written more than kBdaEnoughWrittenBytes.
    virtual bool HasWrittenEnough();
    // The audio PID the demultiplexer plays (-1 for none).
    int32_t ActiveAudioPid() const { return m_mappedAudioPid; }

    // The channel update file. The writing slots answer E_FAIL and write
    // nothing when the file cannot be opened, S_FALSE for an entry that names no service.
    int IsChannelUpdateFile(std::string path) override;
    int CreateChannelUpdateFile(std::string path) override;
    HRESULT AppendUpdateRecordRemoved(void* entry) override;
    HRESULT AppendUpdateRecordAdded(void* entry) override;
    HRESULT SetUpdateRecordOld(void* entry) override;
    HRESULT SetUpdateRecordNew(void* entry) override;
    // Attaches the store, offers favourites and guide requests on the
    // device's channels and applies the shared update file.
    HRESULT SetChannelStore(CChannelListStore* store) override;
    // The records of the shared update file (E_FAIL for a missing, foreign, old or broken one).
    HRESULT ReadChannelUpdateFile(std::vector<UPDATECHANNEL_NFO>* records);
    HRESULT ApplyChannelAdded(const UPDATECHANNEL_NFO* record);
    HRESULT ApplyChannelRemoved(const UPDATECHANNEL_NFO* record);
    HRESULT ApplyChannelChanged(const UPDATECHANNEL_NFO* record);
    int FindTransponder(const DvbTuningBlock& tuning) const;
    bool IsSameChannel(int transponder, int service, const UpdateChannelHalf& half) const;
    static HRESULT CopyServiceData(DVB_PROGRAM* target, const DVB_PROGRAM* source);
    const UPDATECHANNEL_NFO& PendingUpdate() const { return m_pendingUpdate; }
    bool UpdateWritten() const { return m_updateWritten; }
    // Where SetChannelStore looks for the update file (the shared folder's unless set).
    void SetChannelUpdatePath(std::string path) { m_appliedUpdatePath = std::move(path); }

    // The programme-guide worker of the tuned channel, over the graph's sections filter.
    bool StartEventThread() override;
    bool IsCurrentEventComplete() override;
    void SetFirstEvent() override;
    bool GetNextCurrentEvent(TZQEvent* event) override;
    int GetScheduledState(char* fromFile) override;
    bool GetBroadcastTime(CTime* time) override;
    // The worker's mode bits (EVENT_WORKER_*); -1 without a worker.
    int EventWorkerMode() const;

    // Programme-guide requests: the current service's event schedule read
    // through a stream of sections, counted against what the table
    // announces and saved as its event file; in collection mode the walk
    // goes on over every table id the requested time needs.
    bool RequestEPGInfo(int firstTime, CTime start) override;
    // The current service's events were stored by an earlier request and
    // are fresh: they go to the recorder's event list (when the recorder
    // window exists) and no request is needed.
    bool HasStoredEvents();
    bool GetEPGRequestState(int* percent) override;
    bool GetNextEvent(TZQEvent* event) override;
    void EndEPGRequest() override;
    // The stored events: the current service's while the guide dialog asks for
    // the schedule, else those of every service.
    void TransferEvents(IServiceEventSink* sink) override;
    void ReceiveEPGSections(DWORD timeoutMs);
    int RequestNextEPGInfo();
    bool IsCollectingEPG() const { return m_epgCollecting; }
    const CGuideSectionCount& EPGSectionCount() const { return m_epgCount; }
    int EPGTableId() const { return m_epgTableId; }
    // True when no worker runs; else asks it to stop.
    bool StopEventThread();
    // The walk over the services marked for guide information.
    int SetFirstEpgInfoChannel();
    int SetNextEpgInfoChannel();
    int GetEpgInfoChannelCount() const;
    int GetEpgInfoChannelPosition() const { return m_epgChannelPosition; }
    std::string GetEpgInfoChannelName() const;
    // The stored guide information of the marked services (all) or of the current one.
    void ClearEPGInfo(bool all);

    // The channel scan.
    int ReadTable(std::vector<BYTE>* out, WORD pid, BYTE tableId, DWORD timeoutMs);
    int ReadSection(std::vector<BYTE>* out, WORD pid, BYTE tableId, const MPEG2_FILTER* filter, DWORD timeoutMs);
    HRESULT ScanTransponderTables(int* count);
    HRESULT UpdateBouquets(int* count);
    HRESULT StartTransponderScan(bool ask);
    HRESULT BuildChannelListPath();
    // Answers the question whether to keep (0), clear (1) or give up (2) the channel lists of a new scan.
    void SetScanListQuestion(std::function<int()> ask) { m_askScanList = std::move(ask); }
    const std::vector<DVB_PROGRAM*>& NewServices() const { return m_newServices; }
    int32_t CurrentServiceKind() const { return m_serviceKind; }

    // The graph, open to the tests that drive it as the recorder window does.
    IBaseFilter* NetworkProvider() const { return m_deviceFilter; }
    IScanningTuner* ScanningTuner() const { return m_scanningTuner; }
    IBaseFilter* Demultiplexer() const { return m_demux; }
    IBaseFilter* Receiver() const { return m_receiver; }
    IBaseFilter* SectionsFilter() const { return m_sections; }
    IBaseFilter* WriterFilter() const { return m_dsCapture; }
    IPin* AudioPin() const { return m_audioPin; }
    uint32_t PreviewFlags() const { return m_previewFlags; }
    bool GraphBuilt() const { return m_graphBuilt; }
    bool GraphFailed() const { return m_graphFailed; }
    bool UseDefaultTuningValues() const { return m_useDefaultTuning; }
    void SetUseDefaultTuningValues(bool on) { m_useDefaultTuning = on; }
    int32_t MappedVideoPid() const { return m_mappedVideoPid; }
    int32_t MappedAudioPid() const { return m_mappedAudioPid; }
    const std::string& RecordFile() const { return m_recordFileName; }

private:
    HRESULT BuildGraph();
    HRESULT BuildUsbAdapterGraph();
    HRESULT LoadNetworkProvider();
    HRESULT CreateNetworkProvider();
    HRESULT CreateTuningSpace();
    HRESULT LoadFilter(REFGUID category, IBaseFilter** filter, IBaseFilter* neighbour, bool downstream);
    HRESULT ConnectFilterPins(IBaseFilter* upstream, IBaseFilter* downstream);
    HRESULT AddDemux();
    HRESULT ConnectDemuxOutputs();
    HRESULT AddSectionsFilter(IPin* output);
    HRESULT TakeVideoPin(IPin* pin);
    HRESULT TakeAudioPin(IPin* pin);
    HRESULT ReleaseGraph();
    void ReleaseGraphMembers();
    void LoadChannelListOfNetwork();
    HRESULT AddWriterFilter();
    HRESULT ConnectWriter();
    HRESULT Retune();
    void RebuildPreviewGraph(int mode, uint32_t flags) override;
    void QuickSwitch(bool tv, bool sameTransponder, DWORD t0);
    bool WriterInUse() const { return Writer() && m_graphState != 0; }
    HRESULT SetTuneRequestIds(IDVBTuneRequest* request, const DvbTuningBlock& record);
    HRESULT ReadTuneRequestIds(IDVBTuneRequest* request);
    HRESULT ReadLocator(ILocator* locator);
    HRESULT StartTuneRequest(const DvbTuningBlock& record, IDVBTuneRequest** request);
    void WriteFirstTuneDefaults();
    bool CurrentChannelExists() const { return lastTransponder >= 0 && lastProgram >= 0; }
    DVB_PROGRAM* CurrentService() const { return GetProgram(lastTransponder, lastProgram); }
    int ReadSections(std::vector<BYTE>* out, const CSectionList* sections);
    DVB_PROGRAM* KnownService(int32_t serviceId) const;
    IBDA_SignalStatistics* TunerStatistics();
    void FreeNewServices() { m_newServices.clear(); }
    void EndEventThread();
    // The worker with these mode bits (EVENT_WORKER_*) on the current service.
    bool StartGuideWorker(int mode);
    // The preview built again with these flags and run.
    void RestartPreview(uint32_t flags);
    // Fills a half from the channel entry's transponder and service; false when it names none.
    bool FillUpdateHalf(void* entry, UpdateChannelHalf* half);
    HRESULT AppendPendingUpdate();
    HRESULT AppendOneHalfUpdate(void* entry, uint8_t kind);
    HRESULT SetChangedHalf(void* entry, bool newHalf);
    std::string AppliedUpdatePath() const;
    // The device's bouquet of the provider, made when missing.
    CHANNEL_LIST_ENTRY* ProviderBouquet(const std::string& provider);

    IDVBTuningSpace2* m_tuningSpace = nullptr;
    IScanningTuner* m_scanningTuner = nullptr;
    ICreateDevEnum* m_deviceEnumerator = nullptr;
    IBaseFilter* m_tunerDevice = nullptr;
    IBaseFilter* m_receiver = nullptr;
    IBaseFilter* m_demux = nullptr;
    IBaseFilter* m_tif = nullptr;
    IBaseFilter* m_sections = nullptr;
    IPin* m_writerVideoInput = nullptr;
    IPin* m_writerAudioInput = nullptr;
    IPin* m_audioPin = nullptr;
    IMPEG2PIDMap* m_videoPidMap = nullptr;
    IMPEG2PIDMap* m_audioPidMap = nullptr;
    IMoniker* m_tunerMoniker = nullptr; // the device record's, not counted here
    bool m_graphBuilt = false, m_graphFailed = false, m_graphRunning = false;
    uint32_t m_previewFlags = 0;
    uint16_t m_graphState = 0;
    int32_t m_serviceKind = 1;
    int32_t m_mappedVideoPid = -1, m_mappedAudioPid = -1;
    bool m_useDefaultTuning = false;
    bool m_firstTransponder = false, m_listCleared = false;
    int32_t m_scanParameter = 0;
    std::vector<DVB_PROGRAM*> m_newServices;
    std::shared_ptr<CEventWorkerThreadGuard> m_eventGuard;
    // The guide request.
    bool OpenEPGSectionStream(BYTE tableId);
    void CloseEPGSectionStream();
    bool ReadEPGHeader(BYTE tableId);
    bool SelectEpgInfoChannel(int transponder, int service);
    MPEG2_FILTER m_epgFilter{};
    int32_t m_epgServiceId = 0;
    int m_epgStartSection = 0, m_epgTableId = 0x50, m_epgLastTableId = 0x50, m_epgRemainingTableIds = 0;
    bool m_epgContinuation = false, m_epgCollecting = false;
    CGuideSectionCount m_epgCount;
    std::unique_ptr<IMpeg2SectionStream> m_epgStream;
    std::vector<BYTE> m_epgBuffer;
    std::unique_ptr<CProgramAssociationTable> m_epgTable;
    int m_epgChannelPosition = -1;
    DWORD m_epgRequestStart = 0;
    CTime m_epgStartTime;
    UPDATECHANNEL_NFO m_pendingUpdate;
    std::string m_updatePath, m_appliedUpdatePath;
    bool m_updateWritten = false;
    std::function<int()> m_askScanList;
    std::unique_ptr<CChannelPropertyPage_DVB> m_dvbPage;
};
