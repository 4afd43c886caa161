// The channel map file: a RIFF 'dmhd' header with the version, a LIST
// 'chhd' of one RIFF 'chnl' per entry (fields, name, the four links as list
// indexes, a nested RIFF 'PDAT' with the tuning value) and a LIST 'dehd' of
// one RIFF 'devc' per raw settings record.
#include "tvcapture/ChannelListStore.h"

#include "core/Logger.h"
#include "platform/mmio/Mmio.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr FOURCC kHeaderForm = mmioFOURCC('d', 'm', 'h', 'd'), kChannelList = mmioFOURCC('c', 'h', 'h', 'd'),
                 kChannelForm = mmioFOURCC('c', 'h', 'n', 'l'), kTuningForm = mmioFOURCC('P', 'D', 'A', 'T'),
                 kDeviceList = mmioFOURCC('d', 'e', 'h', 'd'), kDeviceForm = mmioFOURCC('d', 'e', 'v', 'c');
template <typename T>
bool ReadValue(HMMIO file, T* value)
{
    // A short read counts as a failure. The value is taken as raw bytes, so the size and layout of
    // T are part of the file format.
    return mmioRead(file, value, LONG(sizeof *value)) == LONG(sizeof *value);
}

template <typename T>
bool WriteValue(HMMIO file, const T& value)
{
    // Writes the same raw bytes ReadValue expects; changing a field's type changes the format on
    // both sides.
    return mmioWrite(file, &value, LONG(sizeof value)) == LONG(sizeof value);
}

// Descends into the LIST of that type and reads its record count (0 when
// the count is cut off); the descent's result.
MMRESULT OpenRecordList(HMMIO file, FOURCC type, MMCKINFO* list, uint32_t* count)
{
    *list = MMCKINFO{};
    // The search runs forward from the current position and, on success, stops just behind the
    // list type, where the count is stored. A missing list is an error for the caller, while a
    // missing count is just an empty list.
    list->fccType = type;
    const MMRESULT found = mmioDescend(file, list, nullptr, MMIO_FINDLIST);
    if (found == 0 && !ReadValue(file, count))
        *count = 0;
    return found;
}

// Every entry's link of one kind followed from it ends: a link that closes a
// loop becomes none.
void BreakChainLoops(const std::vector<CHANNEL_LIST_ENTRY*>& entries, CHANNEL_LIST_ENTRY* CHANNEL_LIST_ENTRY::*link)
{
    // The map gives Unseen for an entry it has not met, since that is the zero value; Unseen must
    // stay first.
    enum Mark : uint8_t { Unseen, OnPath, Done };
    std::unordered_map<const CHANNEL_LIST_ENTRY*, Mark> marks;
    std::vector<CHANNEL_LIST_ENTRY*> path;
    for (CHANNEL_LIST_ENTRY* start : entries) {
        path.clear();
        // The walk also stops at an entry that is Done, since its chain is already known to end.
        // That keeps the work linear in the number of entries, however many chains share a tail.
        for (CHANNEL_LIST_ENTRY* entry = start; entry && marks[entry] == Unseen; entry = entry->*link) {
            marks[entry] = OnPath;
            path.push_back(entry);
            // For A to B to C and back to A, the walk from A cuts C's link. The entry is marked
            // before this test, so a link to itself is cut as well.
            if (entry->*link && marks[entry->*link] == OnPath)
                entry->*link = nullptr;
        }
        for (CHANNEL_LIST_ENTRY* entry : path)
            marks[entry] = Done;
    }
}

// The child and sibling links together lead down a tree: a depth-first walk
// over both cuts each link back to an entry still being walked.
void BreakDescentLoops(const std::vector<CHANNEL_LIST_ENTRY*>& entries)
{
    enum Mark : uint8_t { Unseen, OnPath, Done };
    std::unordered_map<const CHANNEL_LIST_ENTRY*, Mark> marks;
    struct Step {
        CHANNEL_LIST_ENTRY* entry;
        int nextLink; // 0 the first child, 1 the next sibling, 2 done
    };
    // An explicit stack replaces recursion, because a long row of siblings goes as deep as it has
    // entries.
    std::vector<Step> stack;
    for (CHANNEL_LIST_ENTRY* start : entries) {
        if (marks[start] != Unseen)
            continue;
        marks[start] = OnPath;
        stack.push_back({start, 0});
        while (!stack.empty()) {
            Step& step = stack.back();
            if (step.nextLink == 2) {
                marks[step.entry] = Done;
                stack.pop_back();
                continue;
            }
            // The step is advanced before the push below, which may move the stack's storage and
            // leave the step reference dangling. The link refers to a field of the entry, not of
            // the stack, so it can still be cleared.
            CHANNEL_LIST_ENTRY*& link = step.nextLink++ == 0 ? step.entry->firstChild : step.entry->next;
            if (!link)
                continue;
            const Mark mark = marks[link];
            // If A's first child is B and B's next is A, A is still on the path when B is walked,
            // so B's next is cut. A link to an entry that is Done stays, as it cannot lead back
            // here.
            if (mark == OnPath)
                link = nullptr;
            else if (mark == Unseen) {
                marks[link] = OnPath;
                stack.push_back({link, 0});
            }
        }
    }
}

void ReplaceSVhsBySVideo(CHANNEL_LIST_ENTRY& entry)
{
    std::string name = entry.name;
    // The search resumes 7 characters on, the length of "S-Video", just behind the inserted text.
    // The work is done on a string because each replacement makes the name two characters longer.
    for (size_t at = name.find("S-VHS"); at != std::string::npos; at = name.find("S-VHS", at + 7))
        name.replace(at, 5, "S-Video");
    SetChannelEntryName(entry, name.c_str());
}

} // namespace

// Returns 0 on success, 1 if there is no path, file or header, and otherwise the error of the step
// that failed. Loaded entries and settings are appended to those the store already holds.
int CChannelListStore::LoadChannelMap()
{
    if (m_mapPath.empty())
        return 1;
    HMMIO file = mmioOpen(m_mapPath.c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return 1;
    MMCKINFO header{};
    header.fccType = kHeaderForm;
    uint16_t version = 0;
    if (mmioSeek(file, 0, SEEK_SET) != 0 || mmioDescend(file, &header, nullptr, MMIO_FINDRIFF) != 0) {
        mmioClose(file, 0);
        return 1;
    }
    // The version must lie inside the header chunk.
    const bool versionRead = header.cksize >= 4 + sizeof version && ReadValue(file, &version);
    int result = int(mmioAscend(file, &header, 0));
    std::vector<StoredLinks> links;
    // Links in the file count from its own first entry. If the store already holds 3 entries, link
    // index 0 means m_entries[3].
    const size_t firstLoaded = m_entries.size();
    if (result == 0 && versionRead) {
        result = LoadChannels(file, links);
        if (result == 0)
            result = LoadDevices(file);
    }
    mmioClose(file, 0);
    // Runs even if a list failed, so that the entries loaded up to then get their links. The loops
    // must be cut before anything walks the tree.
    ResolveLinks(firstLoaded, links);
    m_currentChannel = FindActiveChannel();
    return result;
}

// Each push to m_entries is paired with one to links; ResolveLinks relies on both having the same
// order and length. A list that is not found is an error, while a damaged record is logged and
// left out.
int CChannelListStore::LoadChannels(HMMIO file, std::vector<StoredLinks>& links)
{
    MMCKINFO list;
    uint32_t count = 0;
    if (const MMRESULT found = OpenRecordList(file, kChannelList, &list, &count))
        return int(found);
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        // An index of -1 stands for no link and becomes a null pointer in ResolveLinks.
        StoredLinks stored{-1, -1, -1, -1};
        MMCKINFO record{};
        record.fccType = kChannelForm;
        if (mmioDescend(file, &record, &list, MMIO_FINDRIFF) != 0) {
            // The slot stays empty; no later record can follow (so a count
            // the file does not hold ends here).
            m_entries.push_back(std::move(entry));
            links.push_back(stored);
            break;
        }
        // The order is that of the file and must match SaveChannels. The chain stops at the first
        // short read, so no later field is filled from a wrong position.
        const bool fieldsRead = ReadValue(file, &entry->settingsIndex) && ReadValue(file, &entry->number) &&
                                ReadValue(file, &entry->type) && ReadValue(file, &entry->flags) &&
                                ReadValue(file, &entry->logoId) && ReadValue(file, &entry->name) &&
                                ReadValue(file, &stored.firstChild) && ReadValue(file, &stored.previous) &&
                                ReadValue(file, &stored.next) && ReadValue(file, &stored.parent);
        bool tuningRead = false;
        if (fieldsRead) {
            // The name comes as a fixed block of bytes that may lack its end, so it is terminated
            // before anything below reads it as text.
            entry->name[kChannelNameBytes - 1] = '\0';
            // A channel stored without a logo gets the default of its kind, so it does not show up
            // without a picture.
            if (entry->type == CHANNEL_ENTRY_CHANNEL && entry->logoId == CHANNEL_LOGO_NONE)
                entry->logoId = (entry->flags & CHANNEL_FLAG_RADIO) ? CHANNEL_LOGO_RADIO : CHANNEL_LOGO_TV;
            if (entry->flags & CHANNEL_FLAG_SVIDEO_INPUT)
                ReplaceSVhsBySVideo(*entry);
            MMCKINFO tuning{};
            tuning.fccType = kTuningForm;
            int32_t kind = 0, length = 0;
            if (mmioDescend(file, &tuning, &record, MMIO_FINDRIFF) == 0 && ReadValue(file, &kind) &&
                ReadValue(file, &length)) {
                // A tuning value of another length is not an error: it is left unread, the entry
                // keeps the value it was made with, and the ascend steps over the bytes.
                tuningRead = length != 4 || ReadValue(file, &entry->tuningValue);
                mmioAscend(file, &tuning, 0);
            }
        }
        // Moves to the end of the record however much of it was read, so one damaged record does
        // not spoil the position for the next.
        mmioAscend(file, &record, 0);
        if (!fieldsRead || !tuningRead) {
            TracePrintf(fieldsRead ? "Error in LoadChannels(PDATA) while LoadChannelMap\n"
                                   : "Error in LoadChannels while LoadChannelMap\n");
            continue;
        }
        // A device's tuner is known only while its controller runs.
        if (entry->type == CHANNEL_ENTRY_DEVICE)
            entry->tuningValue = 0;
        m_entries.push_back(std::move(entry));
        links.push_back(stored);
    }
    mmioAscend(file, &list, 0);
    // Damaged records do not fail the load; the caller goes on to the settings with whatever was
    // read.
    return 0;
}

// Works like LoadChannels, but a record that cannot be found ends the loop without leaving an
// empty slot, as no links are kept for settings.
int CChannelListStore::LoadDevices(HMMIO file)
{
    MMCKINFO list;
    uint32_t count = 0;
    if (const MMRESULT found = OpenRecordList(file, kDeviceList, &list, &count))
        return int(found);
    for (uint32_t i = 0; i < count; ++i) {
        MMCKINFO record{};
        record.fccType = kDeviceForm;
        if (mmioDescend(file, &record, &list, MMIO_FINDRIFF) != 0)
            break; // the rest is missing too
        TSettings settings;
        // The whole structure is read in one piece, so any change to the layout of TSettings makes
        // existing files unreadable or wrong.
        const bool read = ReadValue(file, &settings);
        mmioAscend(file, &record, 0);
        if (!read) {
            TracePrintf("Error in LoadDevices while LoadChannelMap\n");
            continue;
        }
        // Must come before the copy is stored, since the texts are raw file bytes until then.
        TerminateSettingsTexts(settings);
        m_settings.push_back(settings);
    }
    mmioAscend(file, &list, 0);
    return 0;
}

// Turns stored indexes into pointers once all entries are loaded, because a link may point to an
// entry further on in the file.
void CChannelListStore::ResolveLinks(size_t firstLoaded, const std::vector<StoredLinks>& links)
{
    std::vector<CHANNEL_LIST_ENTRY*> loaded;
    for (size_t i = firstLoaded; i < m_entries.size(); ++i)
        loaded.push_back(m_entries[i].get());
    // With 5 loaded entries, the indexes 0 to 4 give an entry, while -1, 5 or anything beyond
    // gives null.
    auto at = [&loaded](int32_t index) {
        return index >= 0 && size_t(index) < loaded.size() ? loaded[size_t(index)] : nullptr;
    };
    for (size_t i = 0; i < loaded.size(); ++i) {
        CHANNEL_LIST_ENTRY* entry = loaded[i];
        entry->firstChild = at(links[i].firstChild);
        entry->previous = at(links[i].previous);
        entry->next = at(links[i].next);
        // A device is a root of the tree, so a parent stored for it is ignored.
        entry->parent = entry->type == CHANNEL_ENTRY_DEVICE ? nullptr : at(links[i].parent);
    }
    // A damaged file may link in circles; every walk of the tree must end.
    BreakChainLoops(loaded, &CHANNEL_LIST_ENTRY::parent);
    BreakChainLoops(loaded, &CHANNEL_LIST_ENTRY::previous);
    // Child and next links need a common walk: a child whose next is its own parent closes a
    // circle that following either link alone would not show.
    BreakDescentLoops(loaded);
}

// Writes the whole store anew, since MMIO_CREATE empties an existing file. The first error skips
// the remaining steps, but the file is closed in any case.
int CChannelListStore::SaveChannelMap()
{
    if (m_mapPath.empty())
        return 1;
    HMMIO file = mmioOpen(m_mapPath.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    if (!file)
        return 1;
    MMCKINFO header{};
    header.fccType = kHeaderForm;
    int result = int(mmioCreateChunk(file, &header, MMIO_CREATERIFF));
    if (result == 0 && !WriteValue(file, m_version))
        result = int(MMIOERR_CANNOTWRITE);
    if (result == 0)
        result = int(mmioAscend(file, &header, 0));
    if (result == 0)
        result = SaveChannels(file);
    if (result == 0)
        result = SaveDevices(file);
    // With a buffered file the last bytes may be written only on closing, so this result counts
    // too. An earlier error takes precedence over it.
    const MMRESULT closed = mmioClose(file, 0);
    return result ? result : int(closed);
}

int CChannelListStore::SaveChannels(HMMIO file)
{
    MMCKINFO list{};
    list.fccType = kChannelList;
    if (const MMRESULT made = mmioCreateChunk(file, &list, MMIO_CREATELIST))
        return int(made);
    // The index of each entry is collected before the first record is written, because links can
    // point forward as well as back.
    std::unordered_map<const CHANNEL_LIST_ENTRY*, int32_t> indexes;
    for (size_t i = 0; i < m_entries.size(); ++i)
        indexes[m_entries[i].get()] = int32_t(i);
    auto indexOf = [&indexes](const CHANNEL_LIST_ENTRY* entry) {
        // A null link, or one to an entry the store does not hold, is written as -1, which loads
        // as no link.
        const auto found = entry ? indexes.find(entry) : indexes.end();
        return found == indexes.end() ? int32_t(-1) : found->second;
    };
    // The count is already fixed here, so the loop goes on after a failed record instead of
    // breaking off.
    bool whole = WriteValue(file, uint32_t(m_entries.size()));
    for (const auto& held : m_entries) {
        const CHANNEL_LIST_ENTRY& entry = *held;
        MMCKINFO record{};
        record.fccType = kChannelForm;
        char name[kChannelNameBytes] = {};
        // Copying up to the terminator into a zeroed buffer keeps leftover bytes behind the name
        // out of the file. The limit of one less than the size leaves the last byte zero.
        std::memcpy(name, entry.name, strnlen(entry.name, sizeof name - 1));
        const bool fieldsWritten = mmioCreateChunk(file, &record, MMIO_CREATERIFF) == 0 &&
                                   WriteValue(file, entry.settingsIndex) && WriteValue(file, entry.number) &&
                                   WriteValue(file, entry.type) && WriteValue(file, entry.flags) &&
                                   WriteValue(file, entry.logoId) && WriteValue(file, name) &&
                                   WriteValue(file, indexOf(entry.firstChild)) &&
                                   WriteValue(file, indexOf(entry.previous)) && WriteValue(file, indexOf(entry.next)) &&
                                   WriteValue(file, indexOf(entry.parent));
        // A device's tuning value is its tuner while the program runs, nothing a file can keep.
        const int32_t tuningValue = entry.type == CHANNEL_ENTRY_DEVICE ? 0 : entry.tuningValue;
        MMCKINFO tuning{};
        tuning.fccType = kTuningForm;
        // The length written is 4, the one length for which LoadChannels reads the value back.
        const bool tuningWritten = fieldsWritten && mmioCreateChunk(file, &tuning, MMIO_CREATERIFF) == 0 &&
                                   WriteValue(file, int32_t(0)) && WriteValue(file, int32_t(sizeof tuningValue)) &&
                                   WriteValue(file, tuningValue) && mmioAscend(file, &tuning, 0) == 0;
        if (!fieldsWritten || !tuningWritten)
            TracePrintf(fieldsWritten ? "Error in SaveChannels(PDATA) while SaveChannelMap\n"
                                      : "Error in SaveChannels while SaveChannelMap\n");
        // The ascend stands first so that it runs even if a field failed: it closes the chunk and
        // completes its size. Placed behind the flags it would be skipped by the short circuit.
        whole = mmioAscend(file, &record, 0) == 0 && fieldsWritten && tuningWritten && whole;
    }
    whole = mmioAscend(file, &list, 0) == 0 && whole;
    return whole ? 0 : int(MMIOERR_CANNOTWRITE);
}

// Stores each settings record as raw bytes in the order of m_settings. A failed record is logged
// and the rest are still tried, but the result is then an error.
int CChannelListStore::SaveDevices(HMMIO file)
{
    MMCKINFO list{};
    list.fccType = kDeviceList;
    if (const MMRESULT made = mmioCreateChunk(file, &list, MMIO_CREATELIST))
        return int(made);
    bool whole = WriteValue(file, uint32_t(m_settings.size()));
    for (const TSettings& settings : m_settings) {
        MMCKINFO record{};
        record.fccType = kDeviceForm;
        const bool written = mmioCreateChunk(file, &record, MMIO_CREATERIFF) == 0 && WriteValue(file, settings) &&
                             mmioAscend(file, &record, 0) == 0;
        if (!written)
            TracePrintf("Error in SaveDevices while SaveChannelMap\n");
        whole = written && whole;
    }
    // Closing the list comes first for the same reason as in SaveChannels: its size must be
    // completed even after a failed record.
    whole = mmioAscend(file, &list, 0) == 0 && whole;
    return whole ? 0 : int(MMIOERR_CANNOTWRITE);
}
