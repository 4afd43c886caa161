// The digital tuner's channel scan: service information tables read out
// of the sections filter, one transponder's services found through PAT,
// PMT and SDT, and what they add to the lists and the channel store.
#include "tvcapture/BDACaptureCtrl.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "listeners/TvRecorderServices.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "platform/win32/Time.h"
#include "shell/RequesterQuestions.h"
#include "tvcapture/ServiceInformation.h"

#include <algorithm>

namespace {

constexpr DWORD kTableTimeoutMs = 5000, kScanSettleMs = 1000;
constexpr WORD kSdtPid = 0x11;
constexpr BYTE kPatTable = 0x00, kPmtTable = 0x02, kSdtActualTable = 0x42;
// Answers of the question before a new scan.
constexpr int kKeepLists = 1, kAbandonScan = 2, kClearLists = 5;

// Control codes of broadcast texts (C0, DEL and C1) go; the texts are
// UTF-8 already, so a C1 code is the pair 0xC2 0x80-0x9F.
void RemoveControlCodes(std::string& text)
{
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code < 32 || code == 127)
            continue;
        if (code == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
            ++i;
            continue;
        }
        kept.push_back(text[i]);
    }
    text = std::move(kept);
}

} // namespace

// ---- reading tables ----------------------------------------------------------------------

int CBDACaptureCtrl::ReadSections(std::vector<BYTE>* out, const CSectionList* sections)
{
    WORD count = 0;
    if (FAILED(sections->GetNumberOfSections(&count))) {
        TracePrintf("failed pSectionList->GetNumberOfSections(&cSections)\n");
        return 0;
    }
    out->clear();
    for (WORD i = 0; i < count; ++i) {
        DWORD size = 0;
        const BYTE* data = nullptr;
        if (FAILED(sections->GetSectionData(i, &size, &data)) || size < 3)
            continue;
        // The header claims the body's length; a section that holds less is dropped.
        const size_t body = size_t((data[1] & 0x0F) << 8 | data[2]);
        if (size < 3 + body)
            continue;
        out->insert(out->end(), data, data + 3 + body);
    }
    return int(out->size());
}

int CBDACaptureCtrl::ReadTable(std::vector<BYTE>* out, WORD pid, BYTE tableId, DWORD timeoutMs)
{
    if (!out || !m_sections)
        return 0;
    std::shared_ptr<IMpeg2Data> data = GetMpeg2Data(m_sections);
    if (!data) {
        TracePrintf("FAILED m_pMPEG2SectionsAndTables->QueryInterface(IID_IMpeg2Data)\n");
        return 0;
    }
    const DWORD start = GetTickCount();
    std::unique_ptr<CSectionList> sections;
    if (FAILED(data->GetTable(pid, tableId, nullptr, timeoutMs, &sections))) {
        TracePrintf("FAILED pMpeg2Data->GetTable\n");
        return 0;
    }
    TracePrintf("GetTable needs %d ms\n", int(GetTickCount() - start));
    return ReadSections(out, sections.get());
}

int CBDACaptureCtrl::ReadSection(std::vector<BYTE>* out, WORD pid, BYTE tableId, const MPEG2_FILTER* filter,
                                 DWORD timeoutMs)
{
    if (!out || !m_sections)
        return 0;
    std::shared_ptr<IMpeg2Data> data = GetMpeg2Data(m_sections);
    if (!data) {
        TracePrintf("FAILED m_pMPEG2SectionsAndTables->QueryInterface(IID_IMpeg2Data)\n");
        return 0;
    }
    const DWORD start = GetTickCount();
    std::unique_ptr<CSectionList> sections;
    if (FAILED(data->GetSection(pid, tableId, filter, timeoutMs, &sections))) {
        TracePrintf("FAILED pMpeg2Data->GetSection (%d sec)\n", int(timeoutMs));
        return 0;
    }
    TracePrintf("GetSection needs %d ms\n", int(GetTickCount() - start));
    WORD count = 0;
    if (SUCCEEDED(sections->GetNumberOfSections(&count)) && count > 1)
        TracePrintf("TOO MUCH SECTIONS AVAILABLE !!! (GetSection should result only one section)\n");
    return ReadSections(out, sections.get());
}

// ---- one transponder ---------------------------------------------------------------------

// The first service of that id in channel-list order; else one of the
// transponders' (a service without sound has no channel-list position, and
// a later scan must not add it again).
DVB_PROGRAM* CBDACaptureCtrl::KnownService(int32_t serviceId) const
{
    for (const DVB_SIMPLE_LIST& pair : channelList)
        if (DVB_PROGRAM* listed = GetProgram(pair.transponderIndex, pair.programIndex);
            listed && listed->serviceId == serviceId)
            return listed;
    for (const auto& transponder : transponders)
        for (const auto& service : transponder->programs)
            if (service->serviceId == serviceId)
                return service.get();
    return nullptr;
}

HRESULT CBDACaptureCtrl::ScanTransponderTables(int* count)
{
    if (!count)
        return E_FAIL;
    *count = 0;
    auto found = std::make_unique<DVB_STREAM_INFO>();
    found->tuning = currentTuning;
    std::vector<BYTE> buffer;
    if (!ReadTable(&buffer, 0, kPatTable, kTableTimeoutMs))
        return E_FAIL;
    CProgramAssociationTable tables;
    if (!tables.ParseSections(buffer.data(), int(buffer.size())))
        return E_FAIL;
    WORD number = 0, pmtPid = 0;
    tables.ResetProgramIteration();
    while (tables.GetNextProgram(&number, &pmtPid)) {
        if (number == 0)
            continue;
        auto service = std::make_unique<DVB_PROGRAM>();
        service->serviceId = number;
        service->extra1 = service->extra2 = 1;
        if (!ReadTable(&buffer, pmtPid, kPmtTable, kTableTimeoutMs) ||
            !tables.ParsePmtSections(buffer.data(), int(buffer.size()), pmtPid))
            return E_FAIL;
        found->programs.push_back(std::move(service));
    }
    if (!ReadTable(&buffer, kSdtPid, kSdtActualTable, kTableTimeoutMs))
        return E_FAIL;
    tables.ParseSections(buffer.data(), int(buffer.size()));

    const std::string unknown = LoadResStringDefault(4808, "sconosciuto");
    auto& services = found->programs;
    for (size_t i = 0; i < services.size();) {
        DVB_PROGRAM& service = *services[i];
        tables.FindStreams(&service);
        const bool usable = (service.videoPid || service.audioPid) &&
                            (!service.name.empty() || !service.provider.empty());
        for (std::string* text : {&service.provider, &service.name}) {
            if (text->empty())
                *text = unknown;
            RemoveControlCodes(*text);
        }
        DVB_PROGRAM* known = KnownService(service.serviceId);
        if (known) {
            known->scrambled = service.scrambled;
            known->extra1 = service.extra1;
            known->extra2 = service.extra2;
            known->pid2 = service.pid2;
            known->provider = service.provider;
            known->name = service.name;
            known->audioPid = service.audioPid;
            known->videoPid = service.videoPid;
            known->streams = service.streams;
            services.erase(services.begin() + long(i));
        } else if (!usable) {
            services.erase(services.begin() + long(i));
        } else {
            ++i;
        }
    }
    *count = int(services.size());
    if (services.empty())
        return E_FAIL;
    FreeNewServices();
    for (const auto& service : services)
        m_newServices.push_back(service.get());
    transponders.push_back(std::move(found));
    return S_OK;
}

HRESULT CBDACaptureCtrl::UpdateBouquets(int* count)
{
    if (!count)
        return E_FAIL;
    FreeNewServices();
    if (FAILED(ScanTransponderTables(count)))
        return S_OK;
    CChannelListStore* store = Store();
    CHANNEL_LIST_ENTRY* device = DeviceRoot();
    if (!store || !device)
        return E_FAIL;
    const int transponder = int(transponders.size()) - 1;
    const auto& services = transponders.back()->programs;
    for (size_t i = 0; i < services.size(); ++i) {
        const DVB_PROGRAM* service = services[i].get();
        if (!service)
            return E_FAIL;
        if (service->scrambled || !HasAudioStream(*service))
            continue;
        auto bouquet = std::make_unique<CHANNEL_LIST_ENTRY>();
        bouquet->type = CHANNEL_ENTRY_BOUQUET;
        SetChannelEntryName(*bouquet, service->provider.c_str());
        CHANNEL_LIST_ENTRY* heldBouquet = store->AddEntry(bouquet, device, false);
        if (!bouquet) {
            TracePrintf("Add Bouquet: %s\n", heldBouquet->name);
            store->LinkChild(device, nullptr, heldBouquet);
        }
        auto channel = std::make_unique<CHANNEL_LIST_ENTRY>();
        channel->type = CHANNEL_ENTRY_CHANNEL;
        SetChannelEntryName(*channel, service->name.c_str());
        channel->number = DvbChannelCode(transponder, int(i));
        channel->flags = HasVideoStreamType(*service) ? 0 : CHANNEL_FLAG_RADIO;
        CHANNEL_LIST_ENTRY* heldChannel = store->AddEntry(channel, device, false);
        if (!channel)
            store->LinkChild(heldBouquet, nullptr, heldChannel);
    }
    for (size_t i = 0; i < services.size(); ++i)
        if (!services[i]->scrambled && HasAudioStream(*services[i]))
            channelList.push_back({transponder, int(i)});
    return 0;
}

// ---- the scan over a network -------------------------------------------------------------

HRESULT CBDACaptureCtrl::StartTransponderScan(bool ask)
{
    if (m_networkTransponders.empty())
        return E_FAIL;
    if (ask) {
        m_listCleared = false;
        if (!transponders.empty()) {
            const int answer = m_askScanList ? m_askScanList() : AskThreeButtonsId(213, 1634, 1506, 1580, nullptr);
            if (answer != kKeepLists && answer != kClearLists)
                return E_FAIL;
            if (answer == kClearLists) {
                ClearDatabase();
                // The removed entries stop being the current and previous channel.
                if (CChannelListStore* store = Store()) {
                    (void)store->RemoveDeviceChannels(this);
                    store->RefreshDialog();
                }
                m_listCleared = true;
            }
        }
    }
    scanIndex = 0;
    TuneCurrentTransponder();
    m_firstTransponder = true;
    PutTuneRequest();
    return 0;
}

HRESULT CBDACaptureCtrl::StartChannelScan()
{
    m_scanState = SCAN_RUNNING;
    return 0;
}

HRESULT CBDACaptureCtrl::StopChannelScan()
{
    m_scanState = SCAN_IDLE;
    // What the scan found survives a crash of the program.
    if (CChannelListStore* store = Store())
        store->SaveChannelMap();
    return S_OK;
}

HRESULT CBDACaptureCtrl::SetScanState(const void* command, int32_t value)
{
    const auto* record = static_cast<const ScanCommand*>(command);
    if (!record || record->size != sizeof(ScanCommand))
        return E_FAIL;
    if (record->command == 1) {
        if (m_scanState != SCAN_IDLE)
            return E_FAIL;
        m_scanParameter = value;
        StartChannelScan();
    } else if (record->command == 3) {
        if (m_scanState != SCAN_RUNNING)
            return E_FAIL;
        m_scanParameter = value;
        StopChannelScan();
    }
    return 0;
}

HRESULT CBDACaptureCtrl::GetTuningState(void* state, int32_t step)
{
    auto* record = static_cast<TuningState*>(state);
    if (!record || record->size != sizeof(TuningState))
        return E_FAIL;
    record->state = m_scanState;
    if (m_scanState != SCAN_RUNNING || step != 1)
        return 0;
    RunGraph();
    WaitOnGraphClock(kScanSettleMs);
    int found = 0;
    const HRESULT hr = UpdateBouquets(&found);
    StopGraph();
    if (hr == E_FAIL)
        return E_FAIL;
    // The fifth field takes the number of new services (a 32-bit field holds no pointer here).
    record->unused[1] = uint32_t(found);
    return 0;
}

HRESULT CBDACaptureCtrl::BuildChannelListPath()
{
    static const char* const names[] = {nullptr, "DVBC_ChannelList.dat", "DVBS_ChannelList.dat",
                                        "DVBT_ChannelList.dat"};
    const int networkType = DeviceRecord().networkType;
    if (networkType >= DVB_NETWORK_C && networkType <= DVB_NETWORK_T)
        databasePath = GetEpgDataFolder(0xF000A) + names[networkType];
    TvRecorderServices& recorder = GetTvRecorderServices();
    if (!recorder.GetRecorderWindow())
        return 0;
    // Before the engine hands over its store the tuner takes the recorder's.
    if (!Store())
        (void)CDVBCaptureController::SetChannelStore(recorder.GetRecorderChannelStore());
    // A device registered without names keeps its channels in a file of its own.
    if (CChannelListStore* store = Store())
        if (const std::string file = store->GetChannelListFile(TSettings{}); !file.empty())
            databasePath = file;
    return 0;
}
