// The digital tuner's answers to the programme guide: a request reads the
// current service's event schedule sections (PID 0x12) through a stream of
// sections, counts them against what each table announces and saves the
// events per service; the walk over the services marked for the guide;
// the deletion of the stored guide files; and the present/following worker.
#include "tvcapture/BDACaptureCtrl.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "listeners/TvRecorderServices.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "platform/win32/Time.h"
#include "shell/EpgDialogState.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/EventStore.h"
#include "tvcapture/EventWorker.h"
#include "tvcapture/ServiceInformation.h"

#include <filesystem>

namespace {

constexpr WORD kEitPid = 0x12;
constexpr DWORD kEitHeaderTimeoutMs = 5000;
constexpr int32_t kVidRecGuideSchedule = 0x400;
// The preview a request hands back: the live picture with its writer.
constexpr uint32_t kGuidePreviewFlags = 1;
// A request covers the day from its start.
constexpr int64_t kGuideRequestSeconds = 24 * 3600;

bool GuideDialogWantsSchedule() { return IsEpgDialogOpen() && (SaveSampleBase.VidRecFlags & kVidRecGuideSchedule); }

std::string GuideFilePath(const char* name)
{
    return JoinPathString(GetEpgDataFolder(kEpgUserDataFolder).c_str(), name);
}

} // namespace

// ---- the request ---------------------------------------------------------------------------

bool CBDACaptureCtrl::OpenEPGSectionStream(BYTE tableId)
{
    CloseEPGSectionStream();
    std::shared_ptr<IMpeg2Data> data = m_sections ? GetMpeg2Data(m_sections) : nullptr;
    if (!data)
        return false;
    m_epgStream = data->GetStreamOfSections(kEitPid, tableId, &m_epgFilter);
    m_epgBuffer.assign(kSectionBufferBytes, 0);
    return m_epgStream && m_epgStream->SupplyDataBuffer(m_epgBuffer.data(), DWORD(m_epgBuffer.size()));
}

void CBDACaptureCtrl::CloseEPGSectionStream() { m_epgStream.reset(); }

// The table's header from its first section: the number of sections to expect.
bool CBDACaptureCtrl::ReadEPGHeader(BYTE tableId)
{
    std::vector<BYTE> section;
    if (ReadSection(&section, kEitPid, tableId, &m_epgFilter, kEitHeaderTimeoutMs) <= 13) {
        TracePrintf("!!! no EPG info available !!!\n");
        return false;
    }
    m_epgCount.Start(section[7], m_epgLastTableId);
    return true;
}

bool CBDACaptureCtrl::RequestEPGInfo(int, CTime start)
{
    m_epgRemainingTableIds = 0;
    TracePrintf("RequestEPGInfo\n");
    if (HasStoredEvents())
        return true;
    if (GuideDialogWantsSchedule()) {
        if (!m_eventGuard)
            StartGuideWorker(EVENT_WORKER_SCHEDULED);
        return true;
    }
    if (!m_epgCollecting) {
        EndEventThread();
        RestartPreview(BDA_PREVIEW_NEEDS_CHANNEL); // no writer while the guide collects
        m_epgCollecting = true;
    }
    m_epgRequestStart = GetTickCount();
    m_epgStartTime = start;
    TracePrintf("CEPGWrapper::RequestEPGInfo\n");
    m_epgTable = std::make_unique<CProgramAssociationTable>();
    if (!m_sections || !GetMpeg2Data(m_sections)) {
        TracePrintf("FAILED m_pMPEG2SectionsAndTables->QueryInterface(IID_IMpeg2Data)\n");
        EndEPGRequest();
        return false;
    }
    const DVB_PROGRAM* service = CurrentChannelExists() ? CurrentService() : nullptr;
    if (!service) {
        EndEPGRequest();
        return false;
    }
    m_epgServiceId = service->serviceId;
    m_epgFilter = {};
    m_epgFilter.bVersionNumber = 1;
    m_epgFilter.wFilterSize = 124;
    m_epgFilter.fSpecifyTableIdExtension = TRUE;
    m_epgFilter.TableIdExtension = WORD(m_epgServiceId);
    m_epgTable->PrepareRequest(m_epgServiceId, CTimeSpan(kGuideRequestSeconds), start, &m_epgStartSection);
    if (!m_epgContinuation) {
        const GuideTableIds ids = GuideTableIdsFor(service->extra1 != 0, m_epgStartSection);
        m_epgStartSection = ids.startSection;
        m_epgTableId = ids.baseTableId;
        m_epgLastTableId = ids.lastTableId;
        m_epgRemainingTableIds = ids.remainingTableIds;
    }
    const bool header = ReadEPGHeader(BYTE(m_epgTableId));
    if (Store())
        Store()->RefreshDialog();
    if (!header || !OpenEPGSectionStream(BYTE(m_epgTableId))) {
        EndEPGRequest();
        return false;
    }
    TracePrintf("CEPGWrapper::RequestEPGInfo Init Needs %d ms\n", int(GetTickCount() - m_epgRequestStart));
    m_epgRequestStart = GetTickCount();
    return true;
}

int CBDACaptureCtrl::RequestNextEPGInfo()
{
    TracePrintf("RequestNextEPGInfo\n");
    if (!m_epgCollecting)
        return 0;
    m_epgRequestStart = GetTickCount();
    TracePrintf("CEPGWrapper::RequestEPGInfo\n");
    if (!m_sections || !GetMpeg2Data(m_sections)) {
        TracePrintf("FAILED m_pMPEG2SectionsAndTables->QueryInterface(IID_IMpeg2Data)\n");
        EndEPGRequest();
        return 0;
    }
    if (!ReadEPGHeader(BYTE(m_epgTableId)) || !OpenEPGSectionStream(BYTE(m_epgTableId))) {
        EndEPGRequest();
        return 0;
    }
    m_epgRequestStart = GetTickCount();
    return 1;
}

void CBDACaptureCtrl::ReceiveEPGSections(DWORD)
{
    if (m_epgTable && m_epgStream && ReceiveEitSections(*m_epgStream, m_epgBuffer, m_epgCount, *m_epgTable))
        m_epgLastTableId = m_epgCount.LastTableId();
}

bool CBDACaptureCtrl::GetEPGRequestState(int* percent)
{
    int dummy = 0;
    int& out = percent ? *percent : dummy;
    if (m_epgCollecting) {
        ReceiveEPGSections(5000);
        if (!m_epgTable)
            return false;
        out = m_epgCount.Percent();
        if (out < 100)
            return false;
        TracePrintf("Next Channel Table\n");
        if (m_epgRemainingTableIds <= 0) {
            EndEPGRequest();
            TracePrintf("Ready: Next Channel\n");
            m_epgContinuation = false;
            return true;
        }
        out = 0;
        m_epgContinuation = true;
        if (m_epgTableId < m_epgLastTableId)
            ++m_epgTableId;
        else
            m_epgTableId = m_epgLastTableId < 0x60 ? 0x50 : 0x60;
        --m_epgRemainingTableIds;
        if (!RequestNextEPGInfo()) {
            out = 100;
            m_epgContinuation = false;
            return true;
        }
        return false;
    }
    if (m_eventGuard)
        return m_eventGuard->GetRequestState(&out);
    if (!m_epgTable)
        return false;
    out = m_epgCount.Percent();
    if (out < 100)
        return false;
    TracePrintf("CEPGWrapper::GetEPGRequestState Complete needs %d\n", int(GetTickCount() - m_epgRequestStart));
    EndEPGRequest();
    return true;
}

bool CBDACaptureCtrl::GetNextEvent(TZQEvent* event)
{
    if (m_epgTable)
        return m_epgTable->GetNextEvent(event, WORD(m_epgServiceId));
    return m_eventGuard && m_eventGuard->GetNextScheduledEvent(event);
}

void CBDACaptureCtrl::EndEPGRequest()
{
    if (m_epgCollecting) {
        if (m_epgTable) {
            char name[32];
            std::snprintf(name, sizeof name, "EPGtemp%d.ini", int(m_epgServiceId));
            m_epgTable->SortEvents();
            std::error_code error;
            std::filesystem::create_directories(GetEpgDataFolder(kEpgUserDataFolder), error);
            if (!m_epgTable->SaveTable(GuideFilePath(name)))
                TracePrintf("EndEPGRequest: the events of %d were not saved\n", int(m_epgServiceId));
            m_epgTable.reset();
        }
        CloseEPGSectionStream();
        if (IsEpgDialogOpen()) {
            RestartPreview(kGuidePreviewFlags);
            m_epgCollecting = false;
        }
        return;
    }
    if (m_eventGuard) {
        m_eventGuard->requestFlags = 0; // ends a running time synchronisation
        return;
    }
    m_epgTable.reset();
    CloseEPGSectionStream();
    // The guide dialog's schedule keeps the preview it runs on.
    if (!GuideDialogWantsSchedule())
        RestartPreview(kGuidePreviewFlags);
}

void CBDACaptureCtrl::RestartPreview(uint32_t flags)
{
    StopGraph();
    StopPreview();
    SetupPreview(flags, 0);
    RunGraph();
}

bool CBDACaptureCtrl::HasStoredEvents()
{
    const DVB_PROGRAM* service = CurrentChannelExists() ? CurrentService() : nullptr;
    if (!service || !CProgramAssociationTable::InformationAlwaysThere(service->serviceId))
        return false;
    TvRecorderServices& recorder = GetTvRecorderServices();
    IServiceEventSink* events = recorder.GetRecorderWindow() ? recorder.GetRecorderEventList() : nullptr;
    if (!events)
        return false;
    TracePrintf("GetEvents\n");
    TransferEvents(events);
    return true;
}

void CBDACaptureCtrl::TransferEvents(IServiceEventSink* sink)
{
    if (!sink)
        return;
    // Outside the guide's collection a worker may still be writing the
    // event files read here: it ends first.
    if (!m_epgCollecting)
        EndEventThread();
    const DVB_PROGRAM* service = CurrentChannelExists() ? CurrentService() : nullptr;
    const bool one = GuideDialogWantsSchedule() && service && service->serviceId != -1;
    CProgramAssociationTable::GetEvents(sink, one ? service->serviceId : -1);
}

// ---- the worker ----------------------------------------------------------------------------

bool CBDACaptureCtrl::StopEventThread()
{
    if (!m_eventGuard || !m_eventGuard->bRunning)
        return true;
    m_eventGuard->bStop = 1;
    return false;
}

// ---- the walk over the marked services -----------------------------------------------------

bool CBDACaptureCtrl::SelectEpgInfoChannel(int transponder, int service)
{
    if (!m_epgCollecting)
        EndEventThread();
    lastTransponder = transponder;
    lastProgram = service;
    const DvbTuningBlock& tuning = transponders[size_t(transponder)]->tuning;
    if (tuning != currentTuning) {
        // The marked service's own transponder (the scan's step would tune the scan's next one).
        currentTuning = tuning;
        PutTuneRequest();
    }
    if (!m_epgCollecting)
        StartGuideWorker(EVENT_WORKER_SCHEDULED);
    return true;
}

int CBDACaptureCtrl::SetFirstEpgInfoChannel()
{
    m_epgChannelPosition = 0;
    for (size_t t = 0; t < transponders.size(); ++t)
        for (size_t s = 0; s < transponders[t]->programs.size(); ++s)
            if (transponders[t]->programs[s]->flags & DVB_PROGRAM_MARKED)
                return SelectEpgInfoChannel(int(t), int(s)) ? 1 : 0;
    TracePrintf("SetFirstEpgInfoChannel: failed\n");
    return 0;
}

int CBDACaptureCtrl::SetNextEpgInfoChannel()
{
    const int previous = m_epgChannelPosition++;
    if (previous < 0)
        return 0;
    int count = 0;
    for (size_t t = 0; t < transponders.size(); ++t)
        for (size_t s = 0; s < transponders[t]->programs.size(); ++s)
            if ((transponders[t]->programs[s]->flags & DVB_PROGRAM_MARKED) && count++ == m_epgChannelPosition)
                return SelectEpgInfoChannel(int(t), int(s)) ? 1 : 0;
    TracePrintf("SetNextEpgInfoChannel: failed\n");
    return 0;
}

int CBDACaptureCtrl::GetEpgInfoChannelCount() const
{
    int count = 0;
    for (const auto& transponder : transponders)
        for (const auto& program : transponder->programs)
            count += (program->flags & DVB_PROGRAM_MARKED) ? 1 : 0;
    return count;
}

std::string CBDACaptureCtrl::GetEpgInfoChannelName() const
{
    const DVB_PROGRAM* service = CurrentService();
    return service ? service->name : std::string();
}

void CBDACaptureCtrl::ClearEPGInfo(bool all)
{
    const DVB_PROGRAM* current = CurrentService();
    if (!current)
        return;
    if (!all) {
        CProgramAssociationTable::ClearInformation(current->serviceId);
        return;
    }
    for (const auto& transponder : transponders)
        for (const auto& program : transponder->programs)
            if (program->flags & DVB_PROGRAM_MARKED)
                CProgramAssociationTable::ClearInformation(program->serviceId);
    // Only the guide's own files: "EPGtemp*.ini" and the channel table.
    const std::filesystem::path folder = GetEpgDataFolder(kEpgUserDataFolder);
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        if (item.is_regular_file(error) && name.starts_with("EPGtemp") && name.ends_with(".ini"))
            std::filesystem::remove(item.path(), error);
    }
    std::filesystem::remove(folder / "EPGChannelTable.ini", error);
}
