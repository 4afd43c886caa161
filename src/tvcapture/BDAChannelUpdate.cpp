// The digital tuner's channel update file: records of channels added,
// removed and changed written as the channel lists change, and the shared
// file applied to this device's transponders, channel list and store
// entries whenever a store is attached.
#include "tvcapture/BDACaptureCtrl.h"

#include "core/Logger.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int CBDACaptureCtrl::IsChannelUpdateFile(std::string path)
{
    std::vector<uint8_t> bytes;
    return !path.empty() && ReadWholeFile(path, &bytes) && IsChannelUpdateData(bytes.data(), bytes.size()) ? 1 : 0;
}

int CBDACaptureCtrl::CreateChannelUpdateFile(std::string path)
{
    m_updatePath.clear();
    m_updateWritten = false;
    m_pendingUpdate.Reset();
    if (path.empty())
        return 0;
    // Made only when new ("x": an existing file, or a link put in its place, is refused).
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file)
        return 0;
    std::vector<uint8_t> header;
    AppendChannelUpdateHeader(&header);
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    if (std::fclose(file) != 0 || !written)
        return 0;
    m_updatePath = std::move(path);
    return 1;
}

bool CBDACaptureCtrl::FillUpdateHalf(void* entry, UpdateChannelHalf* half)
{
    const auto* channel = static_cast<const CHANNEL_LIST_ENTRY*>(entry);
    const DVB_SIMPLE_LIST pair = DvbChannelPair(channel->number);
    const DVB_PROGRAM* service = GetProgram(pair.transponderIndex, pair.programIndex);
    if (!service)
        return false;
    half->tuning = transponders[size_t(pair.transponderIndex)]->tuning;
    half->service = *service;
    half->valid = true;
    m_pendingUpdate.networkType = uint8_t(DeviceRecord().networkType);
    return true;
}

// The pending record at the end of the update file, which must exist: a
// file that went since slot 72 made it is not made again.
HRESULT CBDACaptureCtrl::AppendPendingUpdate()
{
    std::FILE* file = m_updatePath.empty() ? nullptr : std::fopen(m_updatePath.c_str(), "r+b");
    if (!file) {
        m_pendingUpdate.Reset();
        return E_FAIL;
    }
    std::vector<uint8_t> record;
    AppendUpdateRecord(&record, &m_pendingUpdate);
    const bool written = std::fseek(file, 0, SEEK_END) == 0 &&
                         std::fwrite(record.data(), 1, record.size(), file) == record.size();
    const bool closed = std::fclose(file) == 0;
    m_pendingUpdate.Reset();
    if (!written || !closed)
        return E_FAIL;
    m_updateWritten = true;
    return S_OK;
}

// A record of one half (a channel added or removed), written at once.
HRESULT CBDACaptureCtrl::AppendOneHalfUpdate(void* entry, uint8_t kind)
{
    if (!entry)
        return E_POINTER;
    m_pendingUpdate.Reset();
    m_pendingUpdate.kind = kind;
    UpdateChannelHalf& half = kind == UPDATE_CHANNEL_ADDED ? m_pendingUpdate.newHalf : m_pendingUpdate.oldHalf;
    if (!FillUpdateHalf(entry, &half)) {
        m_pendingUpdate.Reset();
        return S_FALSE;
    }
    return AppendPendingUpdate();
}

HRESULT CBDACaptureCtrl::AppendUpdateRecordRemoved(void* entry)
{
    return AppendOneHalfUpdate(entry, UPDATE_CHANNEL_REMOVED);
}

HRESULT CBDACaptureCtrl::AppendUpdateRecordAdded(void* entry)
{
    return AppendOneHalfUpdate(entry, UPDATE_CHANNEL_ADDED);
}

// A half of a changed channel: the record goes out once both halves are there, in either order.
HRESULT CBDACaptureCtrl::SetChangedHalf(void* entry, bool newHalf)
{
    if (!entry)
        return E_POINTER;
    UpdateChannelHalf half;
    if (!FillUpdateHalf(entry, &half))
        return S_FALSE;
    if (m_pendingUpdate.kind != UPDATE_CHANNEL_CHANGED ||
        (m_pendingUpdate.oldHalf.valid && m_pendingUpdate.newHalf.valid))
        m_pendingUpdate.Reset();
    m_pendingUpdate.networkType = uint8_t(DeviceRecord().networkType);
    m_pendingUpdate.kind = UPDATE_CHANNEL_CHANGED;
    (newHalf ? m_pendingUpdate.newHalf : m_pendingUpdate.oldHalf) = std::move(half);
    const UpdateChannelHalf& other = newHalf ? m_pendingUpdate.oldHalf : m_pendingUpdate.newHalf;
    return other.valid ? AppendPendingUpdate() : S_OK;
}

HRESULT CBDACaptureCtrl::SetUpdateRecordOld(void* entry) { return SetChangedHalf(entry, false); }

HRESULT CBDACaptureCtrl::SetUpdateRecordNew(void* entry) { return SetChangedHalf(entry, true); }

std::string CBDACaptureCtrl::AppliedUpdatePath() const
{
    return m_appliedUpdatePath.empty() ? ChannelUpdateFilePath() : m_appliedUpdatePath;
}

HRESULT CBDACaptureCtrl::ReadChannelUpdateFile(std::vector<UPDATECHANNEL_NFO>* records)
{
    if (!records)
        return E_POINTER;
    std::vector<uint8_t> bytes;
    const std::string path = AppliedUpdatePath();
    if (path.empty() || !ReadWholeFile(path, &bytes))
        return E_FAIL;
    return ReadChannelUpdateData(bytes.data(), bytes.size(), records);
}

HRESULT CBDACaptureCtrl::SetChannelStore(CChannelListStore* store)
{
    if (FAILED(CDVBCaptureController::SetChannelStore(store)))
        return E_FAIL;
    CHANNEL_LIST_ENTRY* device = DeviceRoot();
    if (!device)
        return 0;
    device->flags |= CHANNEL_FLAG_OFFERS_FAVOURITES | CHANNEL_FLAG_OFFERS_GUIDE;
    // A device without entries gets those of its channel lists.
    if (!device->firstChild && !channelList.empty())
        BuildChannelTree(false, true);
    // Channels without a logo of their own show their service's kind.
    for (CHANNEL_LIST_ENTRY* channel : DeviceChannels())
        if (channel->logoId < kFirstNamedLogoId)
            channel->logoId = GetServiceLogoId(channel);
    std::vector<UPDATECHANNEL_NFO> records;
    if (!IsChannelUpdateFile(AppliedUpdatePath()) || ReadChannelUpdateFile(&records) != S_OK)
        return 0; // a missing, foreign, old or broken file changes nothing
    for (const UPDATECHANNEL_NFO& record : records) {
        if (record.networkType != DeviceRecord().networkType)
            continue;
        switch (record.kind) {
        case UPDATE_CHANNEL_ADDED: ApplyChannelAdded(&record); break;
        case UPDATE_CHANNEL_REMOVED: ApplyChannelRemoved(&record); break;
        case UPDATE_CHANNEL_CHANGED: ApplyChannelChanged(&record); break;
        default: break;
        }
    }
    return 0;
}

int CBDACaptureCtrl::FindTransponder(const DvbTuningBlock& tuning) const
{
    for (size_t i = 0; i < transponders.size(); ++i) {
        const DvbTuningBlock& t = transponders[i]->tuning;
        if (t[TUNE_SYMBOL_RATE] == tuning[TUNE_SYMBOL_RATE] && t[TUNE_FREQUENCY] == tuning[TUNE_FREQUENCY] &&
            t[TUNE_SOURCE_KIND] == tuning[TUNE_SOURCE_KIND])
            return int(i);
    }
    return -1;
}

bool CBDACaptureCtrl::IsSameChannel(int transponder, int service, const UpdateChannelHalf& half) const
{
    const DVB_PROGRAM* program = GetProgram(transponder, service);
    if (!program)
        return false;
    const DvbTuningBlock& t = transponders[size_t(transponder)]->tuning;
    return t[TUNE_SYMBOL_RATE] == half.tuning[TUNE_SYMBOL_RATE] && t[TUNE_FREQUENCY] == half.tuning[TUNE_FREQUENCY] &&
           t[TUNE_SOURCE_KIND] == half.tuning[TUNE_SOURCE_KIND] && program->pid2 == half.service.pid2 &&
           program->serviceId == half.service.serviceId && program->provider == half.service.provider &&
           program->name == half.service.name;
}

HRESULT CBDACaptureCtrl::CopyServiceData(DVB_PROGRAM* target, const DVB_PROGRAM* source)
{
    if (!target || !source)
        return E_POINTER;
    target->scrambled = source->scrambled;
    target->extra1 = source->extra1;
    target->extra2 = source->extra2;
    target->pid2 = source->pid2;
    target->serviceId = source->serviceId;
    target->streams = source->streams;
    target->provider = source->provider;
    target->name = source->name;
    target->audioPid = source->audioPid;
    target->videoPid = source->videoPid;
    return S_OK;
}

CHANNEL_LIST_ENTRY* CBDACaptureCtrl::ProviderBouquet(const std::string& provider)
{
    CHANNEL_LIST_ENTRY* device = DeviceRoot();
    return device ? FindOrAddFolder(device, CHANNEL_ENTRY_BOUQUET, provider, false) : nullptr;
}

HRESULT CBDACaptureCtrl::ApplyChannelAdded(const UPDATECHANNEL_NFO* record)
{
    if (!Store() || !record || record->kind != UPDATE_CHANNEL_ADDED)
        return E_FAIL;
    if (!record->newHalf.valid)
        return E_POINTER;
    for (const DVB_SIMPLE_LIST& pair : channelList)
        if (IsSameChannel(pair.transponderIndex, pair.programIndex, record->newHalf))
            return 0;
    int transponder = FindTransponder(record->newHalf.tuning);
    if (transponder < 0) {
        auto made = std::make_unique<DVB_STREAM_INFO>();
        made->tuning = record->newHalf.tuning;
        transponders.push_back(std::move(made));
        transponder = int(transponders.size()) - 1;
    }
    // A service the transponder holds already (one that is no channel, as a
    // scrambled one) is taken as it is: the file is applied at every start.
    auto& services = transponders[size_t(transponder)]->programs;
    int service = -1;
    for (size_t s = 0; s < services.size() && service < 0; ++s)
        if (IsSameChannel(transponder, int(s), record->newHalf))
            service = int(s);
    if (service < 0) {
        services.push_back(std::make_unique<DVB_PROGRAM>(record->newHalf.service));
        service = int(services.size()) - 1;
    }
    if (!DeviceRoot())
        return E_FAIL;
    const DVB_PROGRAM& added = *services[size_t(service)];
    if (added.scrambled || !HasAudioStream(added))
        return 0; // kept on its transponder only
    CHANNEL_LIST_ENTRY* bouquet = ProviderBouquet(added.provider);
    if (bouquet)
        AddStoreEntry(bouquet, CHANNEL_ENTRY_CHANNEL, added.name, DvbChannelCode(transponder, service),
                      HasVideoStreamType(added) ? 0 : CHANNEL_FLAG_RADIO);
    channelList.push_back({transponder, service});
    return 0;
}

HRESULT CBDACaptureCtrl::ApplyChannelRemoved(const UPDATECHANNEL_NFO* record)
{
    if (!Store() || !record || record->kind != UPDATE_CHANNEL_REMOVED)
        return E_FAIL;
    if (!record->oldHalf.valid)
        return E_POINTER;
    for (size_t i = 0; i < channelList.size();) {
        const DVB_SIMPLE_LIST pair = channelList[i];
        if (!IsSameChannel(pair.transponderIndex, pair.programIndex, record->oldHalf)) {
            ++i;
            continue;
        }
        const int32_t code = DvbChannelCode(pair.transponderIndex, pair.programIndex);
        for (bool removed = true; removed;) {
            removed = false;
            for (int e = 0; e < Store()->EntryCount(); ++e) {
                CHANNEL_LIST_ENTRY* entry = Store()->EntryAt(e);
                if (entry && entry->type == CHANNEL_ENTRY_CHANNEL && entry->number == code &&
                    Store()->GetDeviceOf(entry) == DeviceRoot() && SUCCEEDED(Store()->RemoveEntry(entry))) {
                    removed = true;
                    break;
                }
            }
        }
        std::erase(favourites, pair);
        channelList.erase(channelList.begin() + std::ptrdiff_t(i));
    }
    return 0;
}

HRESULT CBDACaptureCtrl::ApplyChannelChanged(const UPDATECHANNEL_NFO* record)
{
    if (!Store() || !record || record->kind != UPDATE_CHANNEL_CHANGED)
        return E_FAIL;
    if (!record->oldHalf.valid || !record->newHalf.valid)
        return E_POINTER;
    for (const DVB_SIMPLE_LIST& pair : channelList)
        if (IsSameChannel(pair.transponderIndex, pair.programIndex, record->newHalf))
            return 0;
    const DVB_PROGRAM& changed = record->newHalf.service;
    for (DVB_SIMPLE_LIST& pair : channelList) {
        if (!IsSameChannel(pair.transponderIndex, pair.programIndex, record->oldHalf))
            continue;
        DVB_PROGRAM* own = GetProgram(pair.transponderIndex, pair.programIndex);
        int target = FindTransponder(record->newHalf.tuning);
        DVB_SIMPLE_LIST moved = pair;
        DVB_PROGRAM* targetService = own;
        if (target < 0 || target != FindTransponder(record->oldHalf.tuning)) {
            if (target < 0) {
                auto made = std::make_unique<DVB_STREAM_INFO>();
                made->tuning = record->newHalf.tuning;
                transponders.push_back(std::move(made));
                target = int(transponders.size()) - 1;
            }
            auto& services = transponders[size_t(target)]->programs;
            targetService = nullptr;
            for (size_t s = 0; s < services.size() && !targetService; ++s)
                if (services[s]->pid2 == own->pid2 && services[s]->serviceId == own->serviceId &&
                    services[s]->provider == own->provider && services[s]->name == own->name) {
                    targetService = services[s].get();
                    moved = {target, int(s)};
                }
            if (!targetService) {
                services.push_back(std::make_unique<DVB_PROGRAM>(*own));
                targetService = services.back().get();
                moved = {target, int(services.size()) - 1};
            }
        }
        CopyServiceData(targetService, &changed);
        if (moved == pair)
            continue;
        const int32_t oldCode = DvbChannelCode(pair.transponderIndex, pair.programIndex);
        const int32_t newCode = DvbChannelCode(moved.transponderIndex, moved.programIndex);
        for (int e = 0; e < Store()->EntryCount(); ++e) {
            CHANNEL_LIST_ENTRY* entry = Store()->EntryAt(e);
            if (!entry || entry->type != CHANNEL_ENTRY_CHANNEL || entry->number != oldCode ||
                Store()->GetDeviceOf(entry) != DeviceRoot())
                continue;
            entry->number = newCode;
            SetChannelEntryName(*entry, changed.name.c_str());
            CHANNEL_LIST_ENTRY* parent = entry->parent;
            if (!parent || parent->type == CHANNEL_ENTRY_FAVOURITES || changed.provider == parent->name)
                continue;
            CHANNEL_LIST_ENTRY* bouquet = ProviderBouquet(changed.provider);
            if (!bouquet)
                continue;
            // Out of the old bouquet into the new provider's, at its end.
            if (entry->previous)
                entry->previous->next = entry->next;
            else
                parent->firstChild = entry->next;
            if (entry->next)
                entry->next->previous = entry->previous;
            entry->previous = entry->next = nullptr;
            entry->parent = nullptr;
            Store()->LinkChild(bouquet, nullptr, entry);
            if (!parent->firstChild && parent->type == CHANNEL_ENTRY_BOUQUET) {
                Store()->RemoveEntry(parent);
                e = -1; // the indices moved: look again from the start
            }
        }
        for (DVB_SIMPLE_LIST& favourite : favourites)
            if (favourite == pair)
                favourite = moved;
        pair = moved;
    }
    return 0;
}
