/*
 * Keeps the DVB channel database in memory, saves and loads it, and mirrors it as a folder tree in
 * the channel store. The transponders own the programs, while the channel list, the favourites and
 * the store's entries refer to them by position, as index pairs or as codes packed from such
 * pairs. Reordering or replacing transponders therefore invalidates those references, and
 * BuildChannelTree has to run again before entries are used. The toggles start from a store entry,
 * find its program through the code, and change the database and the tree together. LoadDatabase
 * fills the lists but leaves the tree alone.
 */
#include "tvcapture/DVBCaptureController.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "platform/mfc/File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

// The radio bit here is provisional: ChannelEntryFlags clears it for a program with a video
// stream, even when it came in with the base flags.
constexpr uint32_t kFavouriteEntryFlags = CHANNEL_FLAG_FAVOURITE | CHANNEL_FLAG_RADIO;

int ReadVcrInt(const char* key, int fallback) { return ReadProgramIniInt("VCR", key, fallback); }

void WriteVcrInt(const char* key, int value)
{
    // Without an ini access object the value is dropped silently, and SaveDatabase still reports
    // success.
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText("VCR", key, std::to_string(value).c_str());
}

// Each network type has its own last channel: part "Pi" with network type 3 gives
// "LastActiveChannel_3Pi", and "Ti" holds the transponder that goes with it.
std::string LastChannelKey(const char* part, int networkType)
{
    char key[64];
    std::snprintf(key, sizeof key, "LastActiveChannel_%d%s", networkType, part);
    return key;
}

// Flags of a channel entry for a program: radio unless it has a video stream, marked as the program is.
uint32_t ChannelEntryFlags(const DVB_PROGRAM& program, uint32_t base)
{
    uint32_t flags = base | CHANNEL_FLAG_RADIO;
    if (program.flags & DVB_PROGRAM_MARKED)
        flags |= CHANNEL_FLAG_MARKED;
    if (CountVideoStreams(&program) > 0)
        flags &= ~CHANNEL_FLAG_RADIO;
    return flags;
}

} // namespace

CDVBCaptureController::CDVBCaptureController(const char* name, IUnknown* outer, HRESULT* result)
    : CDirectShowController(name, outer, result)
{
}

CDVBCaptureController::~CDVBCaptureController() { ClearDatabase(); }

// ---- look-ups --------------------------------------------------------------

DVB_PROGRAM* CDVBCaptureController::GetProgram(int transponderIndex, int programIndex) const
{
    if (transponderIndex < 0 || size_t(transponderIndex) >= transponders.size())
        return nullptr;
    const auto& programs = transponders[size_t(transponderIndex)]->programs;
    if (programIndex < 0 || size_t(programIndex) >= programs.size())
        return nullptr;
    // The pointer is borrowed. The program lives in a unique_ptr, so it survives growth of the
    // vectors but not ClearDatabase or a reload.
    return programs[size_t(programIndex)].get();
}

// The code is a position, not an identity: after a rescan or an import the same code can name
// another program or none, in which case the result is null.
DVB_PROGRAM* CDVBCaptureController::ProgramOfCode(int32_t code) const
{
    DVB_SIMPLE_LIST pair = DvbChannelPair(code);
    return GetProgram(pair.transponderIndex, pair.programIndex);
}

DVB_PROGRAM* CDVBCaptureController::GetChannelListProgram(int listIndex) const
{
    if (listIndex < 0 || size_t(listIndex) >= channelList.size())
        return nullptr;
    return GetProgram(channelList[size_t(listIndex)].transponderIndex, channelList[size_t(listIndex)].programIndex);
}

DVB_PROGRAM* CDVBCaptureController::GetFavouriteProgram(int favouriteIndex) const
{
    if (favouriteIndex < 0 || size_t(favouriteIndex) >= favourites.size())
        return nullptr;
    return GetProgram(favourites[size_t(favouriteIndex)].transponderIndex,
                      favourites[size_t(favouriteIndex)].programIndex);
}

int CDVBCaptureController::CountPrograms() const
{
    int count = 0;
    for (const auto& t : transponders)
        count += int(t->programs.size());
    return count;
}

bool CDVBCaptureController::IsTVChannel(int listIndex) const
{
    return CountVideoStreams(GetChannelListProgram(listIndex)) > 0;
}

bool CDVBCaptureController::HasAudio(int listIndex) const
{
    return CountAudioStreams(GetChannelListProgram(listIndex)) > 0;
}

// A missing program gives 0, the same answer as a program whose scrambled field is 0.
int CDVBCaptureController::IsScrambledChannel(int listIndex) const
{
    const DVB_PROGRAM* program = GetChannelListProgram(listIndex);
    return program ? program->scrambled : 0;
}

CHANNEL_LIST_ENTRY* CDVBCaptureController::DeviceRoot() const
{
    // The look-up goes by object pointer. The class has several bases, so the address of its
    // IZQTuner part may differ from this, and the cast must name the type the store compares.
    return m_store ? m_store->FindDeviceByObject(static_cast<const IZQTuner*>(this)) : nullptr;
}

// Collects into a separate vector, so callers can add store entries while walking the result.
// Favourite copies are of the channel type too, so a favourite channel can appear twice with the
// same code. The entries stay the store's property.
std::vector<CHANNEL_LIST_ENTRY*> CDVBCaptureController::DeviceChannels() const
{
    std::vector<CHANNEL_LIST_ENTRY*> channels;
    CHANNEL_LIST_ENTRY* root = DeviceRoot();
    // DeviceRoot is null without a store, so this return also protects the uses of m_store below.
    if (!root)
        return channels;
    for (int i = 0; i < m_store->EntryCount(); ++i) {
        CHANNEL_LIST_ENTRY* e = m_store->EntryAt(i);
        if (e->type == CHANNEL_ENTRY_CHANNEL && m_store->GetDeviceOf(e) == root)
            channels.push_back(e);
    }
    return channels;
}

// Returns the first match in store order. A favourite shares its code with the channel in the
// bouquet, so the entry found may be either of the two. Entries whose code no longer leads to a
// program are passed over.
CHANNEL_LIST_ENTRY* CDVBCaptureController::FindChannelEntryByServiceId(int serviceId)
{
    for (CHANNEL_LIST_ENTRY* e : DeviceChannels())
        if (const DVB_PROGRAM* program = ProgramOfCode(e->number); program && program->serviceId == serviceId)
            return e;
    return nullptr;
}

int CDVBCaptureController::GetChannelState(const CHANNEL_LIST_ENTRY* entry) const
{
    if (!entry)
        return 0;
    const DVB_PROGRAM* program = ProgramOfCode(entry->number);
    // Any set program flag counts, so flags of 0 give 0 and everything else gives 1. The entry's
    // own state is used when its code leads to no program.
    return program ? (program->flags ? 1 : 0) : entry->state;
}

int32_t CDVBCaptureController::GetServiceLogoId(const CHANNEL_LIST_ENTRY* entry) const
{
    if (!entry)
        return CHANNEL_LOGO_NONE;
    const DVB_PROGRAM* program = ProgramOfCode(entry->number);
    if (!program)
        return entry->logoId;
    // Both tests are needed for the radio logo: a program with neither picture nor sound, such as
    // a pure data service, still gets the TV logo.
    return !HasVideoStreamType(*program) && HasAudioStream(*program) ? CHANNEL_LOGO_RADIO : CHANNEL_LOGO_TV;
}

void CDVBCaptureController::GetTuning(DvbTuningBlock* out) const
{
    if (out)
        *out = currentTuning;
}

// With applyToAll, just the words listed in kDeviceLevelTuningWords are copied into the stored
// transponders, so their remaining tuning words survive. The current tuning takes the whole block
// either way.
void CDVBCaptureController::SetTuning(const DvbTuningBlock& block, bool applyToAll)
{
    if (applyToAll)
        for (auto& t : transponders)
            for (int word : kDeviceLevelTuningWords)
                t->tuning[size_t(word)] = block[size_t(word)];
    currentTuning = block;
}

HRESULT CDVBCaptureController::GetNetworkType(int32_t* out)
{
    if (!out)
        return E_POINTER;
    *out = m_device.networkType;
    return S_OK;
}

void CDVBCaptureController::ClearDatabase()
{
    // The two lists hold indexes into transponders and the last channel is such an index pair, so
    // they are reset together; -1 stands for no last channel. The store's entries are not touched.
    transponders.clear();
    channelList.clear();
    favourites.clear();
    lastTransponder = lastProgram = -1;
}

// ---- lists and the tree ----------------------------------------------------

void CDVBCaptureController::SortChannelList()
{
    // Sorting is limited to a fresh scan, so a list that was loaded or arranged by hand keeps its
    // order.
    if (!freshScan || channelList.size() < 2)
        return;
    // Orders by provider, then TV before radio, then name, ignoring case. With TV "beta" and radio
    // "alpha" from provider X and TV "zeta" from provider W, the result is zeta, beta, alpha.
    auto goesFirst = [this](const DVB_SIMPLE_LIST& a, const DVB_SIMPLE_LIST& b) {
        const DVB_PROGRAM* pa = GetProgram(a.transponderIndex, a.programIndex);
        const DVB_PROGRAM* pb = GetProgram(b.transponderIndex, b.programIndex);
        if (!pa || !pb)
            return false;
        int byProvider = strcasecmp(pa->provider.c_str(), pb->provider.c_str());
        if (byProvider)
            return byProvider < 0;
        bool tvA = CountVideoStreams(pa) > 0, tvB = CountVideoStreams(pb) > 0;
        if (tvA != tvB)
            return tvA;
        return strcasecmp(pa->name.c_str(), pb->name.c_str()) < 0;
    };
    // A pair without a program compares as equal to everything, which is no strict weak ordering.
    // These exchange loops end regardless, whereas std::sort would have undefined behaviour with
    // such a comparison.
    for (size_t i = 0; i < channelList.size(); ++i)
        for (size_t j = i + 1; j < channelList.size(); ++j)
            if (goesFirst(channelList[j], channelList[i]))
                std::swap(channelList[i], channelList[j]);
}

// Returns the linked entry only when it is new, so a null result tells the caller that nothing was
// added to the tree.
CHANNEL_LIST_ENTRY* CDVBCaptureController::AddStoreEntry(CHANNEL_LIST_ENTRY* parent, int32_t type,
                                                         const std::string& name, int32_t code, uint32_t flags)
{
    auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
    entry->type = type;
    entry->flags = flags;
    entry->number = code;
    SetChannelEntryName(*entry, name.c_str());
    CHANNEL_LIST_ENTRY* held = m_store->AddEntry(entry, DeviceRoot(), false);
    // AddEntry empties the pointer when the store takes ownership. If it is still set, the store
    // returned an entry it already had, and the new one is freed on leaving.
    if (!entry)
        m_store->LinkChild(parent, nullptr, held);
    else
        held = nullptr; // an equal entry is there already
    return held;
}

CHANNEL_LIST_ENTRY* CDVBCaptureController::FindOrAddFolder(CHANNEL_LIST_ENTRY* root, int32_t type,
                                                           const std::string& name, bool atFront)
{
    // Favourites are matched by type alone because their name comes from a string resource and can
    // change with the language. Bouquets must match the provider name exactly, including case.
    for (CHANNEL_LIST_ENTRY* child = root->firstChild; child; child = child->next)
        if (child->type == type && (type == CHANNEL_ENTRY_FAVOURITES || name == child->name))
            return child;
    auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
    entry->type = type;
    entry->flags = type == CHANNEL_ENTRY_FAVOURITES ? CHANNEL_FLAG_FAVOURITE : 0;
    SetChannelEntryName(*entry, name.c_str());
    CHANNEL_LIST_ENTRY* held = m_store->AddEntry(entry, root, false);
    // Unlike AddStoreEntry, this returns the entry already held, since the caller needs a folder
    // to put channels in. It is not linked again.
    if (entry)
        return held;
    // Only an existing first child needs the links set by hand; with no children yet, LinkChild
    // gives the same position.
    if (atFront && root->firstChild) {
        // Linked first: behind nothing.
        CHANNEL_LIST_ENTRY* first = root->firstChild;
        held->parent = root;
        held->previous = nullptr;
        held->next = first;
        first->previous = held;
        root->firstChild = held;
    } else {
        m_store->LinkChild(root, nullptr, held);
    }
    TracePrintf("Add Bouquet: %s\n", held->name);
    return held;
}

void CDVBCaptureController::RemoveDeviceEntries()
{
    CHANNEL_LIST_ENTRY* root = DeviceRoot();
    if (!root)
        return;
    // Walking from the end keeps the indexes still to be visited in place when an entry is taken
    // out.
    for (int i = m_store->EntryCount() - 1; i >= 0; --i) {
        CHANNEL_LIST_ENTRY* e = m_store->EntryAt(i);
        if (e != root && m_store->GetDeviceOf(e) == root)
            (void)m_store->RemoveEntry(e);
    }
    // The root stays, so its child pointer is cleared; otherwise the rebuild would search and link
    // onto entries that have been removed.
    root->firstChild = nullptr;
}

// Rebuilds the device's part of the store from the database. Entry pointers obtained earlier must
// not be used afterwards, since their entries are removed first.
void CDVBCaptureController::BuildChannelTree(bool afterScan, bool fromChannelList)
{
    if (!m_store)
        return;
    RemoveDeviceEntries();
    CHANNEL_LIST_ENTRY* root = DeviceRoot();
    if (!root)
        return;
    if (!favourites.empty()) {
        CHANNEL_LIST_ENTRY* folder = FindOrAddFolder(root, CHANNEL_ENTRY_FAVOURITES,
                                                     LoadResStringDefault(135, "Preferiti"), false);
        for (const DVB_SIMPLE_LIST& pair : favourites) {
            const DVB_PROGRAM* program = GetProgram(pair.transponderIndex, pair.programIndex);
            // A favourite whose program is missing is left out of the tree but stays in the
            // favourites list.
            if (!program)
                continue;
            const int32_t code = DvbChannelCode(pair.transponderIndex, pair.programIndex);
            // The copy carries the same code as the channel in its bouquet. ToggleMark and
            // ToggleFavourite rely on that to find both.
            AddStoreEntry(folder, CHANNEL_ENTRY_CHANNEL, program->name, code,
                          ChannelEntryFlags(*program, kFavouriteEntryFlags));
            TracePrintf("\t%s(Favorit) 0x%X\n", program->name.c_str(), unsigned(code));
        }
    }
    auto addChannel = [&](int t, int p) {
        const DVB_PROGRAM* program = GetProgram(t, p);
        if (!program)
            return;
        CHANNEL_LIST_ENTRY* folder = FindOrAddFolder(root, CHANNEL_ENTRY_BOUQUET, program->provider, false);
        const int32_t code = DvbChannelCode(t, p);
        // The pointer is used as a yes or no: null means an equal entry existed, and the trace
        // line then starts with an exclamation mark.
        bool added = AddStoreEntry(folder, CHANNEL_ENTRY_CHANNEL, program->name, code, ChannelEntryFlags(*program, 0));
        TracePrintf(added ? "\t%s(%s) 0x%X\n" : "\t! %s(%s) 0x%X\n", program->name.c_str(), program->provider.c_str(),
                    unsigned(code));
    };
    // An empty channel list falls back to all programs in transponder order, so the tree is not
    // left without bouquets.
    if (fromChannelList && !channelList.empty()) {
        for (const DVB_SIMPLE_LIST& pair : channelList)
            addChannel(pair.transponderIndex, pair.programIndex);
    } else {
        for (size_t t = 0; t < transponders.size(); ++t)
            for (size_t p = 0; p < transponders[t]->programs.size(); ++p)
                addChannel(int(t), int(p));
    }
    // Both conditions must hold: the caller says a scan has just ended, and freshScan says its
    // result is new. Other rebuilds keep the order in which the entries were added.
    if (afterScan && freshScan) {
        m_store->SortChannelEntries(root->firstChild, CHANNEL_SORT_BY_NAME | CHANNEL_SORT_TV_FIRST);
        if (m_device.networkType == DVB_NETWORK_T) {
            // After a fresh terrestrial scan every channel is a favourite.
            for (CHANNEL_LIST_ENTRY* e : DeviceChannels())
                if (!(e->parent && e->parent->type == CHANNEL_ENTRY_FAVOURITES))
                    ToggleFavourite(e);
            // The folder is looked for at the front, where ToggleFavourite asks for a new one to
            // be placed.
            if (root->firstChild && root->firstChild->type == CHANNEL_ENTRY_FAVOURITES)
                m_store->SortChannelEntries(root->firstChild->firstChild, CHANNEL_SORT_BY_NAME | CHANNEL_SORT_TV_FIRST);
        }
    }
    m_store->RefreshDialog();
}

// Returns 1 when the channel has become a favourite, and 0 when it was taken back or nothing could
// be done. A null entry means the store's current channel. The program flag decides the direction,
// so it has to agree with the favourites list.
int CDVBCaptureController::ToggleFavourite(CHANNEL_LIST_ENTRY* entry)
{
    if (!m_store)
        return 0;
    if (!entry)
        entry = m_store->GetCurrentChannel();
    DVB_PROGRAM* program = entry ? ProgramOfCode(entry->number) : nullptr;
    CHANNEL_LIST_ENTRY* root = DeviceRoot();
    if (!program || !root)
        return 0;
    // Copied before anything is removed: the entry passed in may itself be the favourites copy
    // that RemoveEntry takes away below.
    const int32_t code = entry->number;
    const DVB_SIMPLE_LIST pair = DvbChannelPair(code);
    if (program->flags & DVB_PROGRAM_FAVOURITE) {
        favourites.erase(std::remove(favourites.begin(), favourites.end(), pair), favourites.end());
        // The mark goes together with the favourite bit, as both were set together when the
        // favourite was made.
        program->flags &= ~(DVB_PROGRAM_FAVOURITE | DVB_PROGRAM_MARKED);
        for (CHANNEL_LIST_ENTRY* folder = root->firstChild; folder; folder = folder->next)
            if (folder->type == CHANNEL_ENTRY_FAVOURITES)
                for (CHANNEL_LIST_ENTRY* c = folder->firstChild; c; c = c->next)
                    if (c->number == code) {
                        (void)m_store->RemoveEntry(c);
                        // The loop must stop here, because stepping on would read the next pointer
                        // of the entry just removed.
                        break;
                    }
        return 0;
    }
    favourites.push_back(pair);
    // Set before the copy is made, because ChannelEntryFlags reads the mark from the program.
    program->flags |= DVB_PROGRAM_FAVOURITE | DVB_PROGRAM_MARKED;
    CHANNEL_LIST_ENTRY* folder = FindOrAddFolder(root, CHANNEL_ENTRY_FAVOURITES, LoadResStringDefault(135, "Preferiti"),
                                                 true);
    entry->flags |= CHANNEL_FLAG_MARKED;
    // A null result means the store already holds such a copy, whose state is then left as it is.
    if (CHANNEL_LIST_ENTRY* copy = AddStoreEntry(
            folder, CHANNEL_ENTRY_CHANNEL, program->name, code,
            ChannelEntryFlags(*program, kFavouriteEntryFlags | CHANNEL_FLAG_MARKED)))
        copy->state = entry->state;
    TracePrintf("\t%s(Favorit) 0x%X\n", program->name.c_str(), unsigned(code));
    return 1;
}

HRESULT CDVBCaptureController::ExportChannelList(const char* file)
{
    if (!file || !*file)
        return E_FAIL;
    // SaveDatabase writes the member lists, so the export lists take their place for the call. The
    // caller must have filled them, as empty ones are written empty. SaveDatabase turns archive
    // and file exceptions into false, so the swap back is reached after those failures too. The
    // ini values are written as in a normal save.
    std::swap(channelList, exportOrder);
    std::swap(favourites, exportFavourites);
    const bool saved = SaveDatabase(file);
    std::swap(channelList, exportOrder);
    std::swap(favourites, exportFavourites);
    return saved ? S_OK : E_FAIL;
}

int CDVBCaptureController::ToggleMark(CHANNEL_LIST_ENTRY* entry)
{
    if (!m_store)
        return 0;
    if (!entry)
        entry = m_store->GetCurrentChannel();
    DVB_PROGRAM* program = entry ? ProgramOfCode(entry->number) : nullptr;
    if (!program)
        return 0;
    program->flags ^= DVB_PROGRAM_MARKED;
    // The channel and its favourites copy share the code, so both are flipped. Each bit is
    // inverted on its own, so they agree afterwards only if they agreed before.
    for (CHANNEL_LIST_ENTRY* e : DeviceChannels())
        if (e->number == entry->number)
            e->flags ^= CHANNEL_FLAG_MARKED;
    // Gives the flag bit itself, so callers should test for nonzero rather than for 1.
    return int(program->flags & DVB_PROGRAM_MARKED);
}

void CDVBCaptureController::FavouriteAllChannels()
{
    // Taking a favourite back deletes its copy: only the channels themselves are walked.
    std::vector<CHANNEL_LIST_ENTRY*> channels = DeviceChannels();
    std::erase_if(channels, [](const CHANNEL_LIST_ENTRY* e) { return e->flags & CHANNEL_FLAG_FAVOURITE; });
    // Each channel is flipped, not set: with A a favourite and B not, B is the favourite
    // afterwards and A is not.
    for (CHANNEL_LIST_ENTRY* e : channels)
        ToggleFavourite(e);
    if (m_store)
        m_store->RefreshDialog();
}

std::vector<std::pair<std::string, CHANNEL_LIST_ENTRY*>> CDVBCaptureController::ChannelsStartingWith(
    const char* prefix) const
{
    std::vector<std::pair<std::string, CHANNEL_LIST_ENTRY*>> found;
    // A null prefix counts as empty; the comparison length is then 0 and every channel of the
    // device matches.
    const std::string wanted = prefix ? prefix : "";
    for (CHANNEL_LIST_ENTRY* e : DeviceChannels()) {
        size_t n = std::min(wanted.size(), std::strlen(e->name));
        if (strncasecmp(e->name, wanted.c_str(), n) == 0)
            found.emplace_back(e->name, e);
    }
    return found;
}

// ---- the database file -----------------------------------------------------

bool CDVBCaptureController::IsChannelDatabaseFile(const std::string& path)
{
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        return false;
    // A file shorter than the tag cannot be a database, so it is turned down before an archive is
    // opened on it.
    if (file.GetLength() < std::strlen(kDvbDatabaseTag))
        return false;
    try {
        CArchive ar(&file, CArchive::load);
        return std::strcmp(ar.ReadCString().GetString(), kDvbDatabaseTag) == 0;
    } catch (const CArchiveException&) {
        // Reading a string from a foreign file can run past its end; that only means it is no
        // database.
        return false;
    }
}

bool CDVBCaptureController::SaveDatabase(const std::string& path)
{
    // An empty path means the controller's own database file.
    const std::string target = path.empty() ? databasePath : path;
    CFile file;
    if (target.empty() || !file.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite))
        return false;
    // Written once the file is open, so a failed open leaves the ini as it was. These values are
    // not part of the database file; LoadDatabase reads them back from the ini.
    WriteVcrInt("DVBT_C_Modulation", dvbtcModulation);
    WriteVcrInt(LastChannelKey("Pi", m_device.networkType).c_str(), lastProgram);
    WriteVcrInt(LastChannelKey("Ti", m_device.networkType).c_str(), lastTransponder);
    WriteVcrInt("DVB_UseLNB2", useLnb2);
    WriteVcrInt("DVB_UseLNB3", useLnb3);
    WriteVcrInt("DVB_UseLNB4", useLnb4);
    try {
        CArchive ar(&file, CArchive::store, 4096);
        // The order and widths from here on must mirror LoadDatabase. The stream fields are
        // written in full whatever databaseVersion says, so the number must be above 259 for the
        // reader to expect them; the default is 260.
        ar << CString(kDvbDatabaseTag) << databaseVersion << DWORD(transponders.size());
        for (const auto& t : transponders) {
            // Word 0 of the block is not stored. The other 32 take 31 × 4 + 2 = 126 bytes, as one
            // of them is written as a WORD.
            for (int w = 1; w <= 32; ++w) {
                if (w == TUNE_SHORT_WORD)
                    ar << WORD(t->tuning[size_t(w)]);
                else if (w == TUNE_BOOLEAN)
                    ar << LONG(t->tuning[size_t(w)] & 0xFF);
                else
                    ar << LONG(t->tuning[size_t(w)]);
            }
            ar << DWORD(t->programs.size());
            for (const auto& p : t->programs) {
                ar << LONG(p->scrambled) << LONG(p->extra2) << LONG(p->extra1) << DWORD(p->flags);
                ar << CString(p->provider.c_str()) << CString(p->name.c_str());
                ar << WORD(p->audioPid) << WORD(p->videoPid) << LONG(p->pid2) << LONG(p->serviceId);
                ar << DWORD(p->streams.size());
                for (const DVB_SERVICE& s : p->streams)
                    ar << LONG(s.subType) << LONG(s.streamType) << LONG(s.videoPid) << LONG(s.pid) << LONG(s.serviceId)
                       << BYTE(s.flags8) << LONG(s.value32);
            }
        }
        for (const auto* list : {&channelList, &favourites}) {
            ar << DWORD(list->size());
            // The program index goes first, the reverse of the pair's own order in the reader's
            // initializer.
            for (const DVB_SIMPLE_LIST& pair : *list)
                ar << LONG(pair.programIndex) << LONG(pair.transponderIndex);
        }
        // Closed inside the try because the last buffered bytes are written only now, so a full
        // disk may show up here. The archive must close before the file it writes to.
        ar.Close();
        file.Close();
    } catch (const CArchiveException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// Returns false when the file cannot be opened or lacks the tag, and the lists are then empty. A
// file that breaks off later still gives true, with the part that could be read.
bool CDVBCaptureController::LoadDatabase()
{
    ClearDatabase();
    if (!IsChannelDatabaseFile(databasePath))
        return false;
    CFile file;
    if (!file.Open(databasePath.c_str(), CFile::modeRead))
        return false;
    // A count the file cannot hold ends the read at once.
    const ULONGLONG length = file.GetLength();
    // The product is taken in 64 bits: a count of 0x40000000 times 8 would wrap to 0 in 32 bits
    // and pass. The limit is the whole file length, not what is left to read.
    auto fits = [length](DWORD count, ULONGLONG leastBytesEach) { return ULONGLONG(count) * leastBytesEach <= length; };
    try {
        CArchive ar(&file, CArchive::load);
        (void)ar.ReadCString();
        // The version read steers this load only. It is not stored in databaseVersion, so the next
        // save writes an old file in the newer layout.
        WORD version = 0;
        ar >> version;
        if (version > 257)
            dvbtcModulation = ReadVcrInt("DVBT_C_Modulation", 1);
        // Files below 257 carry the last channel themselves, and these two values must be consumed
        // or everything after them is read out of step. From 257 on it comes from the ini, under
        // the key of the network type.
        if (version < 257) {
            LONG p = -1, t = -1;
            ar >> p >> t;
            lastProgram = p;
            lastTransponder = t;
        } else {
            lastProgram = ReadVcrInt(LastChannelKey("Pi", m_device.networkType).c_str(), -1);
            lastTransponder = ReadVcrInt(LastChannelKey("Ti", m_device.networkType).c_str(), -1);
            useLnb2 = ReadVcrInt("DVB_UseLNB2", useLnb2);
            useLnb3 = ReadVcrInt("DVB_UseLNB3", useLnb3);
            useLnb4 = ReadVcrInt("DVB_UseLNB4", useLnb4);
        }
        DWORD transponderCount = 0;
        ar >> transponderCount;
        // With its program count a transponder takes at least 130 bytes, so 128 is a lower bound:
        // a 1000-byte file may claim 7 transponders, but 8 would need 1024.
        if (!fits(transponderCount, 32 * 4))
            throw CArchiveException(CArchiveException::badSchema);
        for (DWORD i = 0; i < transponderCount; ++i) {
            auto t = std::make_unique<DVB_STREAM_INFO>();
            for (int w = 1; w <= 32; ++w) {
                if (w == TUNE_SHORT_WORD) {
                    WORD v = 0;
                    ar >> v;
                    t->tuning[size_t(w)] = v;
                } else {
                    LONG v = 0;
                    ar >> v;
                    // For the boolean word just the low byte counts, and it becomes 0 or 1: a
                    // stored 5 gives 1, a stored 256 gives 0.
                    t->tuning[size_t(w)] = w == TUNE_BOOLEAN ? (v & 0xFF ? 1 : 0) : v;
                }
            }
            DWORD programCount = 0;
            ar >> programCount;
            // Even with two empty strings a program takes 34 bytes, so 32 each turns no valid
            // count away.
            if (!fits(programCount, 32))
                throw CArchiveException(CArchiveException::badSchema);
            for (DWORD k = 0; k < programCount; ++k) {
                auto p = std::make_unique<DVB_PROGRAM>();
                LONG scrambled = 0, extra2 = 0, extra1 = 0, pid2 = 0, serviceId = 0;
                DWORD flags = 0, streamCount = 0;
                WORD audio = 0, video = 0;
                ar >> scrambled >> extra2 >> extra1 >> flags;
                p->provider = ar.ReadCString().GetString();
                p->name = ar.ReadCString().GetString();
                ar >> audio >> video >> pid2 >> serviceId >> streamCount;
                p->scrambled = scrambled;
                p->extra1 = extra1;
                p->extra2 = extra2;
                p->flags = flags;
                // For files before 258 the mark is derived from the favourite bit, which matches
                // ToggleFavourite setting both.
                if (version < 258 && (flags & DVB_PROGRAM_FAVOURITE))
                    p->flags |= DVB_PROGRAM_MARKED;
                p->audioPid = audio;
                p->videoPid = video;
                p->pid2 = pid2;
                p->serviceId = serviceId;
                // Twenty bytes are the five LONGs present in all versions; the later fields make a
                // stream 25 or 29 bytes long.
                if (!fits(streamCount, 20))
                    throw CArchiveException(CArchiveException::badSchema);
                for (DWORD s = 0; s < streamCount; ++s) {
                    DVB_SERVICE stream;
                    LONG v[5];
                    for (LONG& x : v)
                        ar >> x;
                    stream.subType = v[0];
                    stream.streamType = v[1];
                    stream.videoPid = v[2];
                    stream.pid = v[3];
                    stream.serviceId = v[4];
                    // Fields an older file lacks must not be read, or the following bytes would
                    // shift; they keep the values DVB_SERVICE gives them.
                    if (version > 258)
                        ar >> stream.flags8;
                    if (version > 259) {
                        LONG value = 0;
                        ar >> value;
                        stream.value32 = value;
                    }
                    p->streams.push_back(stream);
                }
                t->programs.push_back(std::move(p));
            }
            // Added only when complete, so a transponder cut off in the middle is dropped as a
            // whole, along with the programs read for it.
            transponders.push_back(std::move(t));
        }
        for (auto* list : {&channelList, &favourites}) {
            DWORD count = 0;
            ar >> count;
            if (!fits(count, 8))
                throw CArchiveException(CArchiveException::badSchema);
            for (DWORD i = 0; i < count; ++i) {
                LONG p = 0, t = 0;
                ar >> p >> t;
                DVB_SIMPLE_LIST pair{t, p};
                // The transponders must be in place by now, since the pair is packed into a code
                // and looked up just as a tree entry would be. Pairs that lead to no program are
                // dropped.
                if (Resolves(pair))
                    list->push_back(pair);
            }
        }
    } catch (const CArchiveException&) {
        // What was read stays.
    }
    // The ini and the file can disagree, for instance after the file was replaced. A last channel
    // that leads nowhere is reset to none, both halves together.
    if (lastProgram != -1 && lastTransponder != -1 && !GetProgram(lastTransponder, lastProgram))
        lastProgram = lastTransponder = -1;
    return true;
}
