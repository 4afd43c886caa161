/*
 * Keeps the list of scheduled recordings, stores it in an INI file and moves it on as time passes.
 * The constructor loads the file and the destructor writes it back. The list owns its entries
 * through raw pointers: InsertEntry takes an entry over and RemoveEntry deletes it. UpdateEntries
 * and OnRecordingDone drop finished one-time entries and step repeating ones to a later date with
 * a new file name. Requests that change the list end in ArmRecorder, which calls the recorder's
 * NextRecord. One global instance, a CEPGDlg, serves the program.
 */
#include "tvrecorder/ExtRecCtrl.h"

#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/Recorder.h"

#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "platform/profile/Profile.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "tvrecorder/RecorderState.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr DWORD kMediaCenterFolderKind = 0x30000a;
// Used twice: alone it names the section that holds the entry count, and with an index appended
// (REC_EVENTS0, REC_EVENTS1) the section of one entry.
constexpr const char* kEventsSection = "REC_EVENTS";
// The time stamp of recording file names (string 4230).
constexpr const char* kFileStampFormat = "%d-%m-%Y_%Hore%M-%S";
// The questions and notices of the list.
constexpr UINT IDS_NO_STATIONS = 5024, IDS_START_PASSED = 212, IDS_OVERLAPS = 210, IDS_APPLY_ANYWAY = 176,
               IDS_DO_NOT_ADD = 179, IDS_GAP_TOO_SHORT = 5022;
// Burning the first recording onto a disc takes up to two hours.
constexpr int64_t kBurnGapSeconds = 7200;

CExtRecCtrl* g_scheduledRecordings = nullptr;

std::string SectionOf(int index) { return std::string(kEventsSection) + std::to_string(index); }

// The small buffer is enough because only the returned length counts: a cut result is still above
// 0. A section without keys counts as missing.
bool SectionExists(const std::string& section, const std::string& file)
{
    char keys[16] = {};
    return GetPrivateProfileSection(section.c_str(), keys, sizeof keys, file.c_str()) > 0;
}

// At most size - 1 characters are read; the resize then drops the zero padding. A missing key
// gives an empty string.
std::string ReadText(const std::string& section, const char* key, const std::string& file, DWORD size = 260)
{
    std::string text(size, '\0');
    const DWORD length = GetPrivateProfileString(section.c_str(), key, "", text.data(), size, file.c_str());
    text.resize(length);
    return text;
}

int ReadNumber(const std::string& section, const char* key, const std::string& file)
{
    return int(GetPrivateProfileInt(section.c_str(), key, 0, file.c_str()));
}

void WriteNumber(const std::string& section, const char* key, int value, const std::string& file)
{
    WritePrivateProfileString(section.c_str(), key, std::to_string(value).c_str(), file.c_str());
}

// A missing string writes no key.
void WriteText(const std::string& section, const char* key, const std::string& text, bool present,
               const std::string& file)
{
    WritePrivateProfileString(section.c_str(), key, present ? text.c_str() : nullptr, file.c_str());
}

// A time is stored as five numbers, the prefix plus Y, M, D, h and min; seconds are not kept and
// come back as 0. A missing key reads as 0, which fails the range check and gives no time.
std::optional<CTime> ReadTime(const std::string& section, const char* prefix, const std::string& file)
{
    const std::string p = prefix;
    const int year = ReadNumber(section, (p + "Y").c_str(), file), month = ReadNumber(section, (p + "M").c_str(), file),
              day = ReadNumber(section, (p + "D").c_str(), file), hour = ReadNumber(section, (p + "h").c_str(), file),
              minute = ReadNumber(section, (p + "min").c_str(), file);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return CTime(year, month, day, hour, minute, 0);
}

void WriteTime(const std::string& section, const char* prefix, const std::optional<CTime>& time,
               const std::string& file)
{
    // A missing time is written as zeros, which ReadTime turns back into no time. The tm fields
    // count years from 1900 and months from 0, hence the additions below.
    const std::tm fields = time ? time->GetLocalTm() : std::tm{};
    const std::string p = prefix;
    WriteNumber(section, (p + "Y").c_str(), time ? fields.tm_year + 1900 : 0, file);
    WriteNumber(section, (p + "M").c_str(), time ? fields.tm_mon + 1 : 0, file);
    WriteNumber(section, (p + "D").c_str(), fields.tm_mday, file);
    WriteNumber(section, (p + "h").c_str(), fields.tm_hour, file);
    WriteNumber(section, (p + "min").c_str(), fields.tm_min, file);
}

// A range test, so it relies on the repeat kinds lying without gaps between daily and monthly.
// StepRepeatingEntry needs it to hold for its loop to end.
bool Repeats(int32_t repeat) { return repeat >= REPEAT_DAILY && repeat <= REPEAT_MONTHLY; }

// The month counts from 1 to 12 and is not checked. 2000 is a leap year by the 400 rule, 1900 is
// not.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The place of the counter that tells a taken name apart: the two digits of
// the seconds before the extension (or the end of a name without one).
size_t CounterEnd(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: in "D:/tv.old/news" the end of the name is
    // used, in "D:/tv/news.mpg" the dot.
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
}

// Copies key and name into the entry, so it keeps no pointer into the store. Without a channel the
// entry is left as it is.
void RecordOnChannel(struct_ExtendedRecordList* entry, const CChannelListStore& store,
                     const CHANNEL_LIST_ENTRY* channel)
{
    if (!channel)
        return;
    entry->nChannelKey = store.GetChannelId(channel);
    StrCopySafe(entry->szChannelName, channel->name, sizeof entry->szChannelName);
}

} // namespace

// Returns the next occurrence in local time. An unknown or one-time kind returns the same time, so
// a caller that loops must check Repeats first.
CTime NextRepeatTime(const CTime& time, int32_t repeat)
{
    std::tm fields = time.GetLocalTm();
    switch (repeat) {
    case REPEAT_DAILY: fields.tm_mday += 1; break;
    // tm_wday counts from Sunday as 0: Friday adds 3 and Saturday 2, both landing on Monday. A day
    // past the month's end, such as 32 January, is left for CTime to carry over.
    case REPEAT_WEEKDAYS: fields.tm_mday += fields.tm_wday == 5 ? 3 : fields.tm_wday == 6 ? 2 : 1; break;
    case REPEAT_WEEKLY: fields.tm_mday += 7; break;
    case REPEAT_MONTHLY: {
        const bool december = fields.tm_mon == 11;
        fields.tm_year += december ? 1 : 0;
        fields.tm_mon = december ? 0 : fields.tm_mon + 1;
        // The day is limited to the length of the new month: 31 January becomes 28 February, or 29
        // in a leap year. The year and month must be advanced before this line.
        fields.tm_mday = std::min(fields.tm_mday, DaysInMonth(fields.tm_year + 1900, fields.tm_mon + 1));
        fields.tm_sec = 0;
        break;
    }
    default: return time;
    }
    // The calendar step keeps the clock time when daylight saving begins or ends between.
    return CTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                 fields.tm_sec);
}

// Removes path separators and zero characters, so a title cannot name another folder: "News/Sport"
// becomes "NewsSport". The length is cut to 255 bytes.
std::string TitleAsFileName(const std::string& title)
{
    std::string name;
    for (const char c : title)
        if (c != '/' && c != '\\' && c != '\0')
            name += c;
    if (name.size() > 255)
        name.resize(255);
    // A name of dots only would be this folder or the one above it.
    if (name.find_first_not_of('.') == std::string::npos)
        return {};
    return name;
}

// ---- the list --------------------------------------------------------------------------------

CExtRecCtrl::CExtRecCtrl(CWnd* parent) : CExtRecCtrl(0, parent) {}

// The file path must be set before LoadRecEvents, which does nothing while it is empty.
CExtRecCtrl::CExtRecCtrl(UINT templateId, CWnd* parent) : CZQPako_BeautyDialog(templateId, parent)
{
    // Without the user's media-centre folder the list lives in memory only.
    if (const std::string folder = GetEpgDataFolder(kMediaCenterFolderKind); !folder.empty())
        m_szRecEventFile = JoinPathString(folder.c_str(), kRecEventFileName);
    LoadRecEvents();
    m_strRecordFolder.clear();
}

CExtRecCtrl::~CExtRecCtrl()
{
    // Saving comes first; once the entries are removed, an empty list would be written.
    SaveRecEvents();
    while (!m_RecEventList.IsEmpty())
        RemoveEntry(m_RecEventList.GetHead());
}

BOOL CExtRecCtrl::OnInitDialog()
{
    UpdateEntries();
    SortEntries();
    return TRUE;
}

// Does nothing when the dialog has no window, as when the list exists but was never opened.
void CExtRecCtrl::CloseList()
{
    if (GetSafeHwnd())
        SendMessage(WM_CLOSE);
}

BOOL CExtRecCtrl::LoadRecEvents()
{
    const std::string& file = m_szRecEventFile;
    if (file.empty())
        return FALSE;
    // Append mode creates a missing file and leaves the contents of an existing one alone. A file
    // that cannot be opened for writing ends the load.
    if (FILE* made = std::fopen(file.c_str(), "ab"))
        std::fclose(made);
    else
        return FALSE;
    const int size = ReadNumber(kEventsSection, "EntrySize", file);
    // A count the file does not hold reads the sections there are.
    const int limit = size < 0 || size > kMaxScheduledEntries ? kMaxScheduledEntries : size;
    const CTime now = CTime::GetCurrentTime();
    for (int i = 0; i < limit; ++i) {
        const std::string section = SectionOf(i);
        if (!SectionExists(section, file))
            continue;
        // The entry belongs to the unique_ptr until AddTail, so the skip of a past entry below
        // frees it.
        auto entry = std::make_unique<struct_ExtendedRecordList>();
        entry->pStartTime = ReadTime(section, "S", file);
        entry->pEndTime = ReadTime(section, "E", file);
        entry->nChannelKey = ReadNumber(section, "CHN", file);
        entry->nRepeat = ReadNumber(section, "CON", file);
        entry->dwFlags = uint32_t(ReadNumber(section, "Flag", file));
        entry->pszTitle = ReadText(section, "TITLE", file);
        entry->pszFileName = ReadText(section, "FNAME", file);
        const std::string channel = ReadText(section, "CHANNELNAME", file, sizeof entry->szChannelName);
        std::snprintf(entry->szChannelName, sizeof entry->szChannelName, "%s", channel.c_str());
        entry->pszVideoDevice = ReadText(section, "CAPTUREDEVICEVIDEO", file);
        entry->pszAudioDevice = ReadText(section, "CAPTUREDEVICEAUDIO", file);
        // An entry without an end counts as past. Past one-time entries are dropped here, while
        // past repeating ones are kept for UpdateEntries to move forward.
        const bool past = !entry->pEndTime || *entry->pEndTime < now;
        if (past && entry->nRepeat == REPEAT_ONCE)
            continue;
        m_RecEventList.AddTail(entry.release());
    }
    UpdateEntries();
    return TRUE;
}

BOOL CExtRecCtrl::SaveRecEvents()
{
    const std::string& file = m_szRecEventFile;
    if (file.empty())
        return FALSE;
    // The list is written anew in one write, and not at all when the file
    // already holds it.
    ProfileWriteBatch batch;
    // Emptying first removes the sections of entries that no longer exist, since the sections are
    // numbered anew from 0.
    EmptyPrivateProfile(file.c_str());
    WriteNumber(kEventsSection, "EntrySize", int(m_RecEventList.GetCount()), file);
    int index = 0;
    for (POSITION p = m_RecEventList.GetHeadPosition(); p; ++index) {
        const struct_ExtendedRecordList* entry = m_RecEventList.GetNext(p);
        const std::string section = SectionOf(index);
        WriteTime(section, "S", entry->pStartTime, file);
        WriteTime(section, "E", entry->pEndTime, file);
        WriteNumber(section, "CHN", entry->nChannelKey, file);
        WriteNumber(section, "CON", entry->nRepeat, file);
        WriteNumber(section, "flag", int(entry->dwFlags), file);
        WriteText(section, "TITLE", entry->pszTitle, true, file);
        WriteText(section, "FNAME", entry->pszFileName, true, file);
        WriteText(section, "CHANNELNAME", entry->szChannelName, true, file);
        // An unset device writes no key, and ReadText gives an empty string for it on the next
        // load.
        WriteText(section, "CAPTUREDEVICEVIDEO", entry->pszVideoDevice, !entry->pszVideoDevice.empty(), file);
        WriteText(section, "CAPTUREDEVICEAUDIO", entry->pszAudioDevice, !entry->pszAudioDevice.empty(), file);
    }
    return batch.Commit();
}

struct_ExtendedRecordList* CExtRecCtrl::GetFirstEntry() const
{
    return m_RecEventList.IsEmpty() ? nullptr : m_RecEventList.GetHead();
}

// Places the entry before the first one that ends after its start, takes ownership and returns the
// position. With 10-11 and 12-13 in the list, 11-12 goes to position 1, because an end equal to
// the start does not count as later. An entry without a start goes to the tail.
int CExtRecCtrl::InsertEntry(struct_ExtendedRecordList* entry)
{
    int position = 0;
    for (POSITION p = m_RecEventList.GetHeadPosition(); p; ++position) {
        const POSITION here = p;
        const struct_ExtendedRecordList* other = m_RecEventList.GetNext(p);
        if (other->pEndTime && entry->pStartTime && *other->pEndTime > *entry->pStartTime) {
            m_RecEventList.InsertBefore(here, entry);
            return position;
        }
    }
    m_RecEventList.AddTail(entry);
    return position;
}

// Compares pointers, not contents, and deletes the entry when found; the caller's pointer is
// invalid afterwards. For null or an entry that is not in the list it returns -1 and deletes
// nothing.
int CExtRecCtrl::RemoveEntry(struct_ExtendedRecordList* entry)
{
    if (!entry)
        return -1;
    int position = 0;
    for (POSITION p = m_RecEventList.GetHeadPosition(); p; ++position) {
        const POSITION here = p;
        if (m_RecEventList.GetNext(p) == entry) {
            m_RecEventList.RemoveAt(here);
            delete entry;
            return position;
        }
    }
    return -1;
}

// Equality means channel, title, start and end; file name, repeat kind and devices are ignored.
// The result still belongs to the list.
struct_ExtendedRecordList* CExtRecCtrl::FindEntry(const struct_ExtendedRecordList& probe) const
{
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;) {
        struct_ExtendedRecordList* entry = m_RecEventList.GetNext(p);
        if (entry->nChannelKey == probe.nChannelKey && entry->pszTitle == probe.pszTitle &&
            entry->pStartTime == probe.pStartTime && entry->pEndTime == probe.pEndTime)
            return entry;
    }
    return nullptr;
}

// The comparison is exact, including upper and lower case. The result is set to null before the
// search, so it is defined on failure too.
BOOL CExtRecCtrl::FindEntryByFileName(const std::string& path, struct_ExtendedRecordList** found) const
{
    if (!found)
        return FALSE;
    *found = nullptr;
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;) {
        struct_ExtendedRecordList* entry = m_RecEventList.GetNext(p);
        if (entry->pszFileName == path) {
            *found = entry;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CExtRecCtrl::IsTimeScheduled(const CTime& from, const CTime& to) const
{
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;) {
        const struct_ExtendedRecordList* entry = m_RecEventList.GetNext(p);
        // The limits are open: a range from 21:00 does not collide with an entry that ends at
        // 21:00.
        if (entry->pStartTime && entry->pEndTime && from < *entry->pEndTime && to > *entry->pStartTime)
            return TRUE;
    }
    return FALSE;
}

// The entry may be in the list already or not; it is skipped by its address. An entry lacking a
// time overlaps nothing.
BOOL CExtRecCtrl::IsOverlapping(const struct_ExtendedRecordList* entry) const
{
    if (!entry || !entry->pStartTime || !entry->pEndTime)
        return FALSE;
    const CTime start = *entry->pStartTime, end = *entry->pEndTime;
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;) {
        const struct_ExtendedRecordList* other = m_RecEventList.GetNext(p);
        if (other == entry || !other->pStartTime || !other->pEndTime)
            continue;
        // Two entries are apart when the other ends by this start or begins from this end on. For
        // 20:00-21:00, one at 21:00-22:00 is apart and one at 20:30-21:30 overlaps.
        const bool before = *other->pStartTime < start && *other->pEndTime <= start;
        const bool after = *other->pStartTime >= end && *other->pEndTime > end;
        if (!before && !after)
            return TRUE;
    }
    return FALSE;
}

// Looks at the first two entries only, so the list should be sorted by start. An end at 22:00 and
// a start at 23:30 are 5400 seconds apart and bring the notice; exactly 7200 do not.
void CExtRecCtrl::CheckRecordingGap() const
{
    if (m_RecEventList.GetCount() < 2)
        return;
    POSITION p = m_RecEventList.GetHeadPosition();
    const struct_ExtendedRecordList* first = m_RecEventList.GetNext(p);
    const struct_ExtendedRecordList* second = m_RecEventList.GetNext(p);
    if (first->pEndTime && second->pStartTime &&
        (*second->pStartTime - *first->pEndTime).GetTotalSeconds() < kBurnGapSeconds)
        ShowMessageId(IDS_GAP_TOO_SHORT, MB_OK);
}

// Sorts a copy of the pointers and refills the list. RemoveAll drops only the list's nodes, so the
// entries themselves survive. Entries without a start count as 0 and come first; equal starts keep
// their order.
void CExtRecCtrl::SortEntries()
{
    std::vector<struct_ExtendedRecordList*> entries;
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;)
        entries.push_back(m_RecEventList.GetNext(p));
    const auto startOf = [](const struct_ExtendedRecordList* e) {
        return e->pStartTime ? e->pStartTime->GetTime() : int64_t(0);
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto* a, const auto* b) { return startOf(a) < startOf(b); });
    m_RecEventList.RemoveAll();
    for (struct_ExtendedRecordList* entry : entries)
        m_RecEventList.AddTail(entry);
}

// Needs both times set and a repeating kind; otherwise it reads an empty value or loops without
// end. A daily entry of 3 March at 20:00, updated on 5 March at 22:00, steps three times to 6
// March.
void CExtRecCtrl::StepRepeatingEntry(struct_ExtendedRecordList* entry, const CTime& now, bool atLeastOnce) const
{
    const CTime previous = *entry->pStartTime;
    // atLeastOnce forces one step even when the start still lies ahead.
    while (*entry->pStartTime < now || atLeastOnce) {
        entry->pStartTime = NextRepeatTime(*entry->pStartTime, entry->nRepeat);
        entry->pEndTime = NextRepeatTime(*entry->pEndTime, entry->nRepeat);
        atLeastOnce = false;
    }
    // The old start is passed on so that its stamp can be taken out of the file name before the
    // new one goes in.
    MakeEntryFileName(entry, &previous);
}

void CExtRecCtrl::UpdateEntries()
{
    const CTime now = CTime::GetCurrentTime();
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;) {
        // GetNext moves the position on before the entry is handled, so RemoveEntry can delete the
        // current node without breaking the loop.
        struct_ExtendedRecordList* entry = m_RecEventList.GetNext(p);
        // An entry still running, or ending exactly now, is left alone; so is one without both
        // times.
        if (!entry->pStartTime || !entry->pEndTime || *entry->pEndTime >= now)
            continue;
        if (Repeats(entry->nRepeat))
            StepRepeatingEntry(entry, now, false);
        else
            RemoveEntry(entry);
    }
    SortEntries();
}

// Finds the finished recording by its exact start and end. Both pointers are read again on each
// pass, so they must not point into an entry, which may be changed or deleted here.
void CExtRecCtrl::OnRecordingDone(const CTime* start, const CTime* end)
{
    if (!start || !end)
        return;
    const CTime now = CTime::GetCurrentTime();
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;) {
        struct_ExtendedRecordList* entry = m_RecEventList.GetNext(p);
        if (entry->pStartTime != *start || entry->pEndTime != *end)
            continue;
        // Done before its start (given up), a repeating entry still moves to its next occurrence.
        if (Repeats(entry->nRepeat))
            StepRepeatingEntry(entry, now, true);
        else
            RemoveEntry(entry);
    }
    UpdateEntries();
    RefreshList(nullptr);
}

// Puts the start's time stamp before the extension and makes the name unique against the disk and
// the list. Without a previous start the stamp is simply added.
void CExtRecCtrl::MakeEntryFileName(struct_ExtendedRecordList* entry, const CTime* previousStart) const
{
    if (!entry->pStartTime)
        return;
    std::string name = entry->pszFileName;
    size_t at = CounterEnd(name);
    if (previousStart) {
        const std::string old = previousStart->Format(kFileStampFormat);
        // The old stamp is removed only when it stands directly before the extension, so a name
        // that was never stamped stays whole. The insert position moves back with it.
        if (at >= old.size() && name.compare(at - old.size(), old.size(), old) == 0) {
            name.erase(at - old.size(), old.size());
            at -= old.size();
        }
    }
    const std::string stamp = entry->pStartTime->Format(kFileStampFormat);
    name.insert(at, stamp);
    at += stamp.size();
    // The stamp ends in the two digits of the seconds; a taken name counts there.
    const std::string head = name.substr(0, at - 2), tail = name.substr(at);
    struct_ExtendedRecordList* taken = nullptr;
    // If a name ending in "-00" is taken, "-01" and then "-02" are tried in the place of the
    // seconds. The extension in tail stays behind the counter.
    for (int c = 1; FileExists(name.c_str()) || FindEntryByFileName(name, &taken); ++c) {
        char counter[16];
        std::snprintf(counter, sizeof counter, "%02d", c);
        name = head + counter + tail;
    }
    entry->pszFileName = name;
}

// Changes the folder of the planned file names and keeps the names; no file is moved. The folder
// is remembered for AddRecordingUntil.
void CExtRecCtrl::MoveRecordingsToFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    for (POSITION p = m_RecEventList.GetHeadPosition(); p;) {
        struct_ExtendedRecordList* entry = m_RecEventList.GetNext(p);
        if (entry->pszFileName.empty())
            continue;
        const std::string name = std::filesystem::path(entry->pszFileName).filename().string();
        entry->pszFileName = JoinPathString(folder.c_str(), name.c_str());
    }
    m_strRecordFolder = folder;
}

// Expects day.month.year and hour:minute. Fields that sscanf cannot read keep -1 and fail the
// range check, so a partial text gives no time.
std::optional<CTime> CExtRecCtrl::ParseDateTime(const std::string& date, const std::string& time)
{
    int day = -1, month = -1, year = -1, hour = -1, minute = -1;
    std::sscanf(date.c_str(), "%d.%d.%d", &day, &month, &year);
    std::sscanf(time.c_str(), "%d:%d", &hour, &minute);
    if (minute < 0 || minute > 59 || hour < 0 || hour > 23 || day < 1 || day > 31 || month < 1 || month > 12 ||
        year < 1970 || year > 2037)
        return std::nullopt;
    TracePrintf("tvtime %d %d %d %d %d\n", year, month, day, hour, minute);
    return CTime(year, month, day, hour, minute, 0);
}

void CExtRecCtrl::ArmRecorder()
{
    if (CRecorder* recorder = GetRecorderWindow())
        recorder->NextRecord();
}

// Field 0 is the operation, "+" or "-"; fields 4 and 5 are the start's date and time, 6 and 7 the
// end's, and 8 the title. FALSE means the request was not carried out.
BOOL CExtRecCtrl::HandleRecordRequest(const std::vector<std::string>& request)
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder || request.size() < 9 || request[0].size() > 1)
        return FALSE;
    if (recorder->ChannelStore().IsChannelListEmpty(true, false)) {
        ShowMessageId(IDS_NO_STATIONS, MB_OK);
        return FALSE;
    }
    auto entry = std::make_unique<struct_ExtendedRecordList>();
    entry->pStartTime = ParseDateTime(request[4], request[5]);
    entry->pEndTime = ParseDateTime(request[6], request[7]);
    if (!entry->pStartTime || !entry->pEndTime)
        return FALSE;
    entry->pszTitle = request[8];
    std::string folder;
    GetPathSettingStr(kWorkFolderTvRecords, nullptr, &folder, 0);
    entry->pszFileName = JoinPathString(folder.c_str(), TitleAsFileName(request[8]).c_str());
    // The request names no channel: it records the recorder's current one.
    RecordOnChannel(entry.get(), recorder->ChannelStore(), recorder->ChannelStore().CurrentChannel());
    if (request[0] == "+") {
        if (*entry->pStartTime <= CTime::GetCurrentTime()) {
            ShowMessageId(IDS_START_PASSED, MB_OK);
            return FALSE;
        }
        // Declining the overlap still returns TRUE, as the request has been answered; the entry is
        // freed by its unique_ptr.
        if (IsOverlapping(entry.get()) && AskTwoButtonsId(IDS_OVERLAPS, IDS_APPLY_ANYWAY, IDS_DO_NOT_ADD) != 1)
            return TRUE;
        InsertEntry(entry.release());
        ArmRecorder();
        return TRUE;
    }
    if (request[0] == "-") {
        // The entry built from the request serves as the search pattern and is not inserted. Only
        // one-time entries are removed this way; a repeating one stays.
        struct_ExtendedRecordList* found = FindEntry(*entry);
        if (found && found->nRepeat == REPEAT_ONCE && RemoveEntry(found) >= 0)
            ArmRecorder();
        return TRUE;
    }
    return FALSE;
}

// Schedules a recording that starts now on the current channel, with the capture devices set at
// present. Returns false without a recorder or when the title leaves no usable file name.
bool CExtRecCtrl::AddRecordingUntil(const std::string& title, const CTime& end)
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder)
        return false;
    const std::string name = TitleAsFileName(title);
    if (name.empty())
        return false;
    auto entry = std::make_unique<struct_ExtendedRecordList>();
    entry->pStartTime = CTime::GetCurrentTime();
    entry->pEndTime = end;
    entry->nChannelKey = 0;
    entry->pszTitle = title;
    RecordOnChannel(entry.get(), recorder->ChannelStore(), recorder->ChannelStore().GetCurrentChannel());
    const TSettings& devices = GetCaptureEngineSettings();
    entry->pszVideoDevice = devices.videoDriver;
    entry->pszAudioDevice = devices.audioDriver;
    std::string folder;
    // The folder from MoveRecordingsToFolder counts only with this flag set and after one was
    // given; otherwise the general capture folder is used.
    if ((SaveSampleBase.VidRecFlags & VRF_RECORD_TO_CAPTURE_FOLDER) && !m_strRecordFolder.empty())
        folder = m_strRecordFolder;
    else
        folder = CCaptureEngine::GetCaptureFolder(SaveSampleBase.MyTVPath);
    std::string file = JoinPathString(folder.c_str(), name.c_str());
    // The planned name has no extension, so a recording is looked for under both possible ones.
    if (FileExists((file + ".ZQV").c_str()) || FileExists((file + ".MPG").c_str()))
        file += "_" + entry->pStartTime->Format("%Y-%m-%d_%H:%M:%S");
    entry->pszFileName = file;
    if (InsertEntry(entry.release()) < 0)
        return false;
    SortEntries();
    RefreshList(nullptr);
    ArmRecorder();
    return true;
}

// ---- the program's one list ------------------------------------------------------------------

CExtRecCtrl* GetScheduledRecordings() { return g_scheduledRecordings; }

// A second call keeps the existing list. Until the first call, GetScheduledRecordings returns
// null.
void CreateScheduledRecordings()
{
    if (!g_scheduledRecordings)
        g_scheduledRecordings = new CEPGDlg;
}

void DeleteScheduledRecordings()
{
    // The destructor writes the list to its file, so this call is also what stores it at the end.
    // Resetting the pointer lets a later create build a new list.
    delete g_scheduledRecordings;
    g_scheduledRecordings = nullptr;
}
