// The event store: one small archive file of events per broadcast service,
// listed in a catalogue ini, in the programme-guide folders.
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "platform/mfc/File.h"
#include "platform/profile/Profile.h"
#include "platform/user/Timer.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/EventStore.h"
#include "tvcapture/ServiceInformation.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>

namespace {

// SaveTable writes this at the head of each file. Records carry a flags word from version 2 on, so
// a further change of the record layout needs a new number and a branch in ReadEventRecords.
constexpr WORD kEventFileVersion = 2;
constexpr int64_t kFreshSeconds = 172800; // 48 hours
// Has the prefix and suffix of an event file but no digits between them, which is why
// EventFileServiceId does not take the catalogue for one.
constexpr const char* kCatalogueName = "EPGtemp.ini";

std::string EventFilePath(int serviceId)
{
    char name[32];
    std::snprintf(name, sizeof name, "EPGtemp%d.ini", serviceId);
    return JoinPathString(GetEpgDataFolder(kEpgUserDataFolder).c_str(), name);
}

std::string CataloguePath() { return JoinPathString(GetEpgDataFolder(kEpgUserDataFolder).c_str(), kCatalogueName); }

// The part before the fourth line feed of a text with at least four.
std::string ShortDescriptionOf(const std::string& text)
{
    // For "a\nb\nc\nd\ne" p moves to 1, 3, 5 and 7, and the first seven characters are returned.
    // With one to three line feeds the search runs out and the result is empty. With none the loop
    // breaks at once with p still 0, which gives an empty text too.
    size_t p = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= text.size() || text.find('\n', p) == std::string::npos)
            break;
        p = text.find('\n', p + 1);
        if (p == std::string::npos)
            return {};
    }
    return text.substr(0, p);
}

// Reads the event records of an open event file; throws CArchiveException.
template <class Add>
void ReadEventRecords(CArchive& ar, Add add)
{
    // The reads must mirror the order and widths SaveTable writes. The reference time behind the
    // last record is left in the archive for the caller. Each event goes to add as soon as it is
    // complete, so when a file breaks off, the events before the break have already been handed
    // over.
    WORD version = 0;
    DWORD count = 0;
    ar >> version >> count;
    for (DWORD i = 0; i < count; ++i) {
        auto event = std::make_unique<TZQEvent>();
        event->Text(EVENT_TEXT_TITLE) = ar.ReadCString().GetString();
        std::string description = ar.ReadCString().GetString();
        event->Text(EVENT_TEXT_SHORT_DESCRIPTION) = ShortDescriptionOf(description);
        event->Text(EVENT_TEXT_DESCRIPTION) = std::move(description);
        LONG start = 0, end = 0;
        ar >> start >> end;
        event->tStart = CTime(start);
        event->tEnd = CTime(end);
        // Version 1 records end after the two times; reading flags there would eat into the next
        // title.
        if (version > 1) {
            DWORD flags = 0;
            ar >> flags;
            event->dwFlags = flags;
        }
        add(std::move(event));
    }
}

bool StartsEarlier(const std::unique_ptr<TZQEvent>& a, const std::unique_ptr<TZQEvent>& b)
{
    return a->tStart < b->tStart;
}

// The catalogue goes along with the damaged file, so no entry is left naming it. Event files of
// other services stay on disk and can still be found by service id, but GetEvents lists nothing
// until SaveTable starts a new catalogue.
void DeleteFileAndCatalogue(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(CataloguePath(), ignored);
}

} // namespace

std::string GuideEventFileFolder()
{
    const char* folder = SaveSampleBase.MyEPGPath;
    return folder && *folder ? std::string(folder) : GetEpgDataFolder(kEpgUserDataFolder);
}

std::string GuideEventFilePath(int serviceId)
{
    std::string base = JoinPathString(GuideEventFileFolder().c_str(), "EPGtemp");
    char path[MAX_PATH + 32];
    std::snprintf(path, sizeof path, "%s%d.ini", base.c_str(), serviceId);
    return path;
}

bool EventFileServiceId(const std::string& path, int* serviceId)
{
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    constexpr std::string_view prefix = "EPGtemp", suffix = ".ini";
    // The length must exceed prefix plus suffix, 7 + 4 characters, so at least one digit remains:
    // "EPGtemp28106.ini" gives 28106, "EPGtemp.ini" fails.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits at most keep the number within an int for atoi. A minus sign is no digit, so
    // negative ids are refused.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (serviceId)
        *serviceId = std::atoi(digits.c_str());
    return true;
}

// Accepts a path only if its name is that of an event file and its resolved folder is one of the
// two guide folders. *serviceId is filled by the name test, so it may be set even when the folder
// test then answers false.
bool IsGuideEventFile(const std::string& path, int* serviceId)
{
    if (!EventFileServiceId(path, serviceId))
        return false;
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::error_code error;
    // Resolving the folder removes ".." and links, so the comparison below is between real
    // locations and not spellings. The file itself is not resolved, hence the separate refusal of
    // a symbolic link, which could lead out of the folder.
    std::filesystem::path parent = std::filesystem::weakly_canonical(std::filesystem::path(native).parent_path(),
                                                                     error);
    if (error || std::filesystem::is_symlink(native, error))
        return false;
    for (const std::string& folder : {GetEpgDataFolder(kEpgUserDataFolder), GuideEventFileFolder()}) {
        std::error_code e;
        std::filesystem::path guide = std::filesystem::weakly_canonical(folder, e);
        // An empty folder is passed over, so a bare file name without a parent cannot match it.
        if (!e && !folder.empty() && guide == parent)
            return true;
    }
    return false;
}

bool CProgramAssociationTable::SaveTable(const std::string& path)
{
    TracePrintf("CProgramAssociationTable:: Save Table: ");
    const DWORD startTick = GetUserClockTime();
    // Starts at the present and drops to the earliest event start. InformationAlwaysThere measures
    // the file's age from it: with an event that began 3 hours before saving, the file counts as
    // fresh for 45 hours more, not 48.
    CTime reference = CTime::GetCurrentTime();
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite))
        return false;
    try {
        CArchive ar(&file, CArchive::store);
        ar << kEventFileVersion << DWORD(m_events.size());
        for (const auto& event : m_events) {
            reference = std::min(reference, event->start);
            // Texts are converted from their broadcast character table here, so the readers get
            // UTF-8 and need no conversion.
            ar << CString(DvbTextToUtf8(event->title).c_str());
            ar << CString(DvbTextToUtf8(event->extendedText).c_str());
            // The file holds the end instead of the duration: a start of 1000000 with 1800 seconds
            // is stored as 1000000 and 1001800.
            ar << LONG(event->start.GetTime()) << LONG(event->start.GetTime() + event->duration) << DWORD(event->flags);
        }
        ar << LONG(reference.GetTime());
        // The archive is closed first because it still has to flush its buffer into the open file.
        ar.Close();
        file.Close();
    } catch (const CArchiveException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    }
    const std::string catalogue = CataloguePath();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(catalogue).parent_path(), ignored);
    // The count is also the index of the next free entry: with 0 entries the path becomes Entry0
    // and the count 1.
    int n = int(GetPrivateProfileInt("Base", "NumOfEntrys", 0, catalogue.c_str()));
    char text[32], key[32];
    std::snprintf(text, sizeof text, "%d", n + 1);
    std::snprintf(key, sizeof key, "Entry%d", n);
    {
        // The count and its new entry reach the catalogue in one rewrite.
        ProfileWriteBatch batch;
        WritePrivateProfileString("Base", "NumOfEntrys", text, catalogue.c_str());
        WritePrivateProfileString("Base", key, path.c_str(), catalogue.c_str());
    }
    TracePrintf("%s needs %d ms\n", path.c_str(), int(GetUserClockTime() - startTick));
    return true;
}

// All three output pointers may be null. *reference is set only after a complete read and *cause
// only for a damaged file; in that case *events keeps the records read before the damage.
EventFileRead ReadEventFile(const std::string& path, std::vector<std::unique_ptr<TZQEvent>>* events, int64_t* reference,
                            int* cause)
{
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        return EventFileRead::Missing;
    try {
        CArchive ar(&file, CArchive::load);
        // Without a vector the records are still read and dropped, since the reference time can
        // only be reached by passing them.
        ReadEventRecords(ar, [events](std::unique_ptr<TZQEvent> event) {
            if (events)
                events->push_back(std::move(event));
        });
        LONG time = 0;
        ar >> time;
        if (reference)
            *reference = time;
    } catch (const CArchiveException& e) {
        if (cause)
            *cause = e.m_cause;
        return EventFileRead::Damaged;
    }
    return EventFileRead::Read;
}

bool CProgramAssociationTable::InformationAlwaysThere(int serviceId)
{
    int64_t reference = 0;
    int cause = 0;
    switch (ReadEventFile(EventFilePath(serviceId), nullptr, &reference, &cause)) {
    case EventFileRead::Missing: return false;
    case EventFileRead::Damaged:
        TracePrintf("CProgramAssociationTable::InformationAlwaysThere: CArchiveException -> m_cause = %d\n", cause);
        return false;
    case EventFileRead::Read: break;
    }
    if (CTime::GetCurrentTime().GetTime() - reference < kFreshSeconds) {
        TracePrintf("InformationAlwaysThere\n");
        return true;
    }
    return false;
}

void CProgramAssociationTable::GetCurrentEvents(std::vector<TZQEvent>* events, int serviceId)
{
    if (!events)
        return;
    TracePrintf("CProgramAssociationTable:: GetCurrentEvents: ");
    const DWORD startTick = GetUserClockTime();
    const std::string path = EventFilePath(serviceId);
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        return;
    try {
        CArchive ar(&file, CArchive::load);
        ReadEventRecords(ar, [events](std::unique_ptr<TZQEvent> event) { events->push_back(*event); });
    } catch (const CArchiveException& e) {
        TracePrintf(
            "CProgramAssociationTable::GetCurrentEvents: CArchiveException -> m_cause = %d [now file will be "
            "deleted]\n",
            e.m_cause);
        file.Abort();
        DeleteFileAndCatalogue(path);
        TracePrintf("[file deleted]\n");
        return;
    }
    // Sorting comes before trimming: the loop below looks only at the front and stops at the first
    // event that has not ended. At 20:10, of events starting at 19:00, 20:00, 20:45 and 22:00,
    // each ending as the next begins, the first is removed and the cut to two leaves those of
    // 20:00 and 20:45.
    std::stable_sort(events->begin(), events->end(),
                     [](const TZQEvent& a, const TZQEvent& b) { return a.tStart < b.tStart; });
    const CTime now = CTime::GetCurrentTime();
    while (!events->empty() && events->front().tStart < now && events->front().tEnd < now)
        events->erase(events->begin());
    if (events->size() > 2)
        events->resize(2);
    TracePrintf("needs %d ms\n", int(GetUserClockTime() - startTick));
}

int CProgramAssociationTable::GetEvents(IServiceEventSink* sink, int serviceId)
{
    if (!sink)
        return 0;
    TracePrintf("CProgramAssociationTable:: GetEvents: ");
    const DWORD startTick = GetUserClockTime();
    const std::string catalogue = CataloguePath();
    const int n = int(GetPrivateProfileInt("Base", "NumOfEntrys", 0, catalogue.c_str()));
    char wanted[32] = {};
    // With -1 this stays empty and every non-empty entry is taken. Otherwise the entry must end in
    // the full file name, so service 7 does not pick up "EPGtemp17.ini".
    if (serviceId != -1)
        std::snprintf(wanted, sizeof wanted, "EPGtemp%d.ini", serviceId);
    struct ReadList {
        int serviceId;
        std::vector<std::unique_ptr<TZQEvent>> events;
    };
    // Events are gathered here until all files have been read. A damaged file thus ends the call
    // with 0 before the sink has received anything.
    std::list<ReadList> lists;
    int taken = 0;
    for (int k = 0; k < n; ++k) {
        char key[32], entry[MAX_PATH] = {};
        std::snprintf(key, sizeof key, "Entry%d", k);
        GetPrivateProfileString("Base", key, "", entry, sizeof entry, catalogue.c_str());
        std::string path = entry;
        size_t wantedLength = std::strlen(wanted);
        bool take = *wanted ? path.size() >= wantedLength &&
                                  path.compare(path.size() - wantedLength, wantedLength, wanted) == 0
                            : !path.empty();
        if (!take)
            continue;
        // Counted before the checks below, so the result is the number of matching catalogue
        // entries, including those whose file is refused or cannot be opened.
        ++taken;
        // Only event files of the guide folders: a planted entry names nothing else.
        int entryService = 0;
        if (!IsGuideEventFile(path, &entryService))
            continue;
        std::string native = path;
        std::replace(native.begin(), native.end(), '\\', '/');
        CFile file;
        if (!file.Open(native.c_str(), CFile::modeRead))
            continue;
        ReadList& list = lists.emplace_back(ReadList{entryService, {}});
        try {
            CArchive ar(&file, CArchive::load);
            ReadEventRecords(ar, [&list](std::unique_ptr<TZQEvent> event) { list.events.push_back(std::move(event)); });
        } catch (const CArchiveException& e) {
            TracePrintf(
                "CProgramAssociationTable::GetEvents: CArchiveException -> m_cause = %d [now file will be "
                "deleted]\n",
                e.m_cause);
            // Closes the file without throwing, so it is no longer open when it is removed.
            file.Abort();
            DeleteFileAndCatalogue(native);
            TracePrintf("[file deleted]: now free temporary entries\n");
            return 0;
        }
        std::stable_sort(list.events.begin(), list.events.end(), StartsEarlier);
    }
    // Lists go out in catalogue order, sorted by start only within each file. Ownership of the
    // events passes to the sink.
    for (ReadList& list : lists)
        for (auto& event : list.events)
            sink->AddServiceEvent(std::move(event), list.serviceId);
    TracePrintf("GetEvents %d tables need %d ms\n", taken, int(GetUserClockTime() - startTick));
    return taken;
}

// Removes only the event file. Its catalogue entry stays, and GetEvents passes over it when the
// file fails to open.
void CProgramAssociationTable::ClearInformation(int serviceId)
{
    std::error_code ignored;
    std::filesystem::remove(EventFilePath(serviceId), ignored);
    TracePrintf("ClearInformation: Information Deleted\n");
}
