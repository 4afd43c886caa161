/*
 * Holds the television programme in memory as days, channels and events, and keeps it on disk as
 * one RIFF-style file per guide day. Initialize starts a thread that reads the stored files, while
 * StartRequest asks the host's guide interface for fresh events and follows it by timer until the
 * tree is saved. Both routes put events in through InsertEvent, which picks the day by the event's
 * times and settles overlaps. The tree and its channel index share one recursive lock, and the
 * loader thread is joined before a request begins.
 */
#include "tvrecorder/ProgrammeGuideData.h"

#include "core/TextFormat.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/profile/Profile.h"
#include "platform/user/Timer.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/EventStore.h"

#include <algorithm>
#include <array>
#include <functional>
#include <locale>
#include <stdexcept>
#include <string_view>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The guide constructed last. Timer callbacks carry no object, so they find the guide through this
// pointer.
std::atomic<CZQEPG*> g_currentGuide{nullptr};

constexpr UINT kTickMs = 300;
// Ticks without progress before a request is given up: 164 ticks of 300 ms are about 49 seconds.
constexpr int kStallTicks = 164;
constexpr int kFirstRequestTime = 97200; // 27 hours
constexpr int kDaySeconds = 86400;

// The texts of an event in the order of the day file, with their chunk codes.
struct TextChunk {
    FOURCC id;
    int text; // 1-based number of the event's text
};
// The row number also picks the length field in the event record: the first length belongs to text
// 2, the fifth to text 1. Reordering rows would make stored files unreadable.
constexpr TextChunk kTextChunks[kEventTextCount] = {
    {mmioFOURCC('t', 'i', 't', 'c'), 2},  {mmioFOURCC('s', 'u', 'b', 'c'), 3},  {mmioFOURCC('c', 'o', 'l', 'c'), 4},
    {mmioFOURCC('c', 'o', 's', 'c'), 5},  {mmioFOURCC('c', 'a', 'n', 'c'), 1},  {mmioFOURCC('g', 'e', 'n', 'c'), 6},
    {mmioFOURCC('t', 'h', 'e', 'c'), 7},  {mmioFOURCC('c', 'o', 'u', 'c'), 8},  {mmioFOURCC('y', 'e', 'a', 'r'), 9},
    {mmioFOURCC('m', 'o', 'd', 'c'), 10}, {mmioFOURCC('s', 't', 'g', 'c'), 11}, {mmioFOURCC('r', 'e', 'g', 'c'), 12},
    {mmioFOURCC('a', 'c', 't', 'c'), 13}};
constexpr FOURCC kDayList = mmioFOURCC('e', 'p', 'l', 'c'), kChannelList = mmioFOURCC('c', 'l', 'l', 'c'),
                 kChannelForm = mmioFOURCC('c', 'h', 'a', 'c'), kEventList = mmioFOURCC('e', 'v', 'l', 'c'),
                 kEventForm = mmioFOURCC('e', 's', 'd', 'c');
// Six 32-bit fields fill bytes 0 to 23, the file name takes the 260 bytes from 24, and the text
// lengths follow from 284.
constexpr int kRecordFileOffset = 24, kRecordLengthsOffset = 284;

// Written byte by byte, so the file looks the same whatever the machine's byte order: 0x01020304
// becomes 04 03 02 01.
void PutLe32(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

uint32_t GetLe32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void FillEventRecord(const TZQEvent& e, BYTE* r)
{
    std::memset(r, 0, kEventRecordBytes);
    PutLe32(r, uint32_t(e.tStart.GetTime()));
    PutLe32(r + 4, uint32_t(e.tEnd.GetTime()));
    PutLe32(r + 8, uint32_t(e.nValue1));
    PutLe32(r + 12, e.dwFlags);
    PutLe32(r + 16, uint32_t(e.nValue3));
    PutLe32(r + 20, uint32_t(e.nValue4));
    // One byte less than the field is copied; the memset above has left the last one zero, so the
    // name is terminated.
    std::memcpy(r + kRecordFileOffset, e.szFile, kEventFileBytes - 1);
    // The lengths count the closing zero: "abc" is stored as 4 and an empty text as 1. LoadDayFile
    // compares them with the chunk sizes.
    for (int i = 0; i < kEventTextCount; ++i)
        PutLe32(r + kRecordLengthsOffset + 4 * i, uint32_t(e.Text(kTextChunks[i].text).size() + 1));
}

// Reads back the fixed part only. The text lengths stay in the raw record, where the loader looks
// them up while it reads the text chunks.
void ReadEventRecord(const BYTE* r, TZQEvent* e)
{
    e->tStart = CTime(int32_t(GetLe32(r)));
    e->tEnd = CTime(int32_t(GetLe32(r + 4)));
    e->nValue1 = int32_t(GetLe32(r + 8));
    e->dwFlags = GetLe32(r + 12);
    e->nValue3 = int32_t(GetLe32(r + 16));
    e->nValue4 = int32_t(GetLe32(r + 20));
    std::memcpy(e->szFile, r + kRecordFileOffset, kEventFileBytes);
    e->szFile[kEventFileBytes - 1] = 0;
}

bool IsList(const MMCKINFO& ck, FOURCC type) { return ck.ckid == FOURCC_LIST && ck.fccType == type; }
bool IsForm(const MMCKINFO& ck, FOURCC type) { return ck.ckid == FOURCC_RIFF && ck.fccType == type; }

// 05:00 local time of the guide day `n` days after the current one, which
// begins at 05:00 of today (of yesterday before 05:00). Built from the
// calendar fields, so every day runs 05:00 to 05:00 across summer time.
CTime GuideDayStart(int n)
{
    // At 03:00 on the 10th the shift is -1, so day 0 began at 05:00 on the 9th.
    std::tm now = CTime::GetCurrentTime().GetLocalTm();
    int dayShift = now.tm_hour < 5 ? -1 : 0;
    return CTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday + dayShift + n, 5, 0, 0);
}

// Midnight of the guide's current date.
CTime GuideToday()
{
    std::tm now = CTime::GetCurrentTime().GetLocalTm();
    // Uses the same 05:00 limit as GuideDayStart, so at 03:00 yesterday's file still counts as day
    // 0 and is not deleted as past.
    return CTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday - (now.tm_hour < 5 ? 1 : 0), 0, 0, 0);
}

// A name cut to what the field holds (every event loaded names its channel
// again, so this stays off the formatted printing).
template <size_t N>
void CopyName(char (&out)[N], const char* name)
{
    const size_t length = strnlen(name, N - 1);
    std::memmove(out, name, length);
    out[length] = 0;
}

// Any common time, a new event inside an existing one included.
bool Overlaps(const TZQEvent& e, const TZQEvent& n) { return e.tStart < n.tEnd && e.tEnd > n.tStart; }

bool EqualsIgnoringCase(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

// The locale is static because the facet returned by reference lives only as long as a locale
// holds it. Where "C.UTF-8" is not installed the classic locale stands in, and accented letters
// may then keep their case.
const std::ctype<wchar_t>& UnicodeLetters()
{
    static const std::locale unicode = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(unicode);
}

// The text's letters in lower case, accented ones too ("È" becomes "è").
std::string Lower(std::string s)
{
    // Plain ASCII needs no conversion to UTF-16 and back, so it is lowered in place.
    if (std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; })) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    }
    const auto& letters = UnicodeLetters();
    std::u16string wide = Utf8ToUtf16(s);
    // Surrogate halves are not letters by themselves and pass unchanged, so characters above
    // U+FFFF keep their case.
    for (char16_t& c : wide)
        if (c < 0xD800 || c > 0xDFFF)
            c = char16_t(letters.tolower(wchar_t(c)));
    return Utf16ToUtf8(wide);
}

// Lower() for the search's many texts: one buffer kept from text to text,
// the letters below U+0800 from a table. Well-formed UTF-8 is lowered here;
// anything else (a bad sequence, a NUL) goes through Lower() itself.
class LowerCaseBuffer {
public:
    // The view returned points into this object's buffers and is good only until the next call.
    std::string_view Of(const std::string& text)
    {
        // A lowered letter takes at most one and a half times its bytes.
        if (m_text.size() < text.size() * 2)
            m_text.resize(text.size() * 2);
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        const auto* const end = p + text.size();
        char* out = m_text.data();
        while (p < end) {
            const unsigned char c = *p;
            // A zero byte fails this test and gets no length below either, so it ends in Fallback.
            if (c >= 1 && c < 0x80) {
                *out++ = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
                ++p;
                continue;
            }
            // The lead byte tells how many bytes follow: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3.
            // A stray continuation byte gives 0.
            const int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
            // The second test catches a sequence cut off by the end of the text, before its bytes
            // are read.
            if (extra == 0 || end - p <= extra)
                return Fallback(text);
            // The mask keeps the lead byte's payload. For "È", bytes C3 88, 0xC3 & 0x1F is 3, and
            // (3 << 6) | 8 is 0xC8; lowered to 0xE8 it is written as C3 A8.
            uint32_t cp = c & (0x3Fu >> extra);
            for (int i = 1; i <= extra; ++i) {
                if ((p[i] & 0xC0) != 0x80)
                    return Fallback(text);
                cp = (cp << 6) | (p[i] & 0x3Fu);
            }
            static constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
            // Rejects forms longer than needed (C0 80 decodes to 0, below the 0x80 that two bytes
            // require), surrogates, and values beyond Unicode's end.
            if (cp < kShortest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return Fallback(text);
            // Code points from 0x10000 up are not lowered, which matches Lower(), so both ways
            // give the same result for the same character.
            out = Append(out, cp < 0x10000 ? LowerLetter(cp) : cp);
            p += extra + 1;
        }
        return std::string_view(m_text.data(), size_t(out - m_text.data()));
    }

private:
    // Starts again from the whole text; what Of() has already written to m_text is dropped.
    std::string_view Fallback(const std::string& text)
    {
        m_fallback = Lower(text);
        return m_fallback;
    }
    static uint32_t LowerLetter(uint32_t cp)
    {
        // Built once, at the first letter outside ASCII, and shared by all buffers.
        static const std::array<char16_t, 0x800> kTable = [] {
            std::array<char16_t, 0x800> table{};
            for (uint32_t c = 0; c < table.size(); ++c)
                table[c] = char16_t(UnicodeLetters().tolower(wchar_t(c)));
            return table;
        }();
        return cp < kTable.size() ? kTable[cp] : char16_t(UnicodeLetters().tolower(wchar_t(cp)));
    }
    // Writes without a bounds check: Of() has made room. The result can differ in length from the
    // source bytes, so the new write position is returned.
    static char* Append(char* out, uint32_t cp)
    {
        if (cp < 0x80) {
            *out++ = char(cp);
        } else if (cp < 0x800) {
            *out++ = char(0xC0 | (cp >> 6));
            *out++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out++ = char(0xE0 | (cp >> 12));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            *out++ = char(0xF0 | (cp >> 18));
            *out++ = char(0x80 | ((cp >> 12) & 0x3F));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        }
        return out;
    }

    std::string m_text, m_fallback;
};

// A file below the folder, the path resolved (links included).
bool LiesInside(const std::string& path, const std::string& folder)
{
    std::error_code e;
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // Resolves ".." and links before comparing, and also accepts a path whose last parts do not
    // exist.
    std::filesystem::path file = std::filesystem::weakly_canonical(native, e);
    if (e)
        return false;
    std::filesystem::path root = std::filesystem::weakly_canonical(folder, e);
    // An empty folder would match the beginning of any path, so it counts as containing nothing.
    if (e || root.empty())
        return false;
    // Compares whole path components, so "Pictures2/a.jpg" is not inside "Pictures". The file must
    // have parts beyond the root, which excludes the folder itself.
    auto mismatch = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return mismatch.first == root.end() && mismatch.second != file.end() && std::filesystem::is_regular_file(file, e);
}

} // namespace

CZQEPG::CZQEPG(IGuideHost* host) : m_host(host)
{
    g_currentGuide = this;
    m_pChannelStore = host ? host->ChannelStore() : nullptr;
}

CZQEPG::~CZQEPG()
{
    // The thread works on the tree and the channel table, so it has to end before they are
    // emptied.
    StopLoader();
    if (m_hLoaderThread.joinable())
        m_hLoaderThread.join();
    FreeChannelTable();
    {
        std::lock_guard<std::recursive_mutex> hold(m_treeLock);
        m_days.clear();
    }
    CZQEPG* self = this;
    // Clears the pointer only if it still names this guide; a guide made later stays current.
    g_currentGuide.compare_exchange_strong(self, nullptr);
}

CZQEPG* CZQEPG::Current() { return g_currentGuide; }

std::string CZQEPG::GuideFolder() { return GuideEventFileFolder(); }

std::string CZQEPG::DayFilePath(int nDay) const
{
    // The name is the date on which the guide day began, for example "20240131.epg". LoadAll reads
    // the date back from these digits.
    std::string name = GuideDayStart(nDay).Format("%Y%m%d") + ".epg";
    return JoinPathString(GuideFolder().c_str(), name.c_str());
}

bool CZQEPG::Initialize()
{
    // A second try, for a host that had no store yet when the guide was constructed.
    if (!m_pChannelStore && m_host)
        m_pChannelStore = m_host->ChannelStore();
    {
        std::lock_guard<std::recursive_mutex> hold(m_treeLock);
        m_days.clear();
    }
    // The picture folder and the channel table must be in place before the loader starts: its
    // thread uses the first when it deletes past days and the second to name channels.
    m_szPicturePath = JoinPathString(GuideFolder().c_str(), "Pictures/");
    LoadChannelTable();
    return StartLoader();
}

std::string CZQEPG::StatusText() const
{
    // Returns a copy made under the lock, because the loader thread sets the text too.
    std::lock_guard<std::mutex> hold(m_statusLock);
    return m_strStatus;
}

void CZQEPG::SetStatusText(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> hold(m_statusLock);
    m_strStatus = text;
}

void CZQEPG::MarkAllChannels() { SetChannelFlags(GUIDE_CHANNEL_IN_REQUEST); }

void CZQEPG::SetChannelFlags(uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    for (auto& day : m_days)
        for (auto& channel : day->channels)
            channel->dwFlags |= flags;
}

void CZQEPG::ClearChannelFlags(uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    for (auto& day : m_days)
        for (auto& channel : day->channels)
            channel->dwFlags &= ~flags;
}

// ---- requests --------------------------------------------------------------

bool CZQEPG::StartRequest(int bCheckResult, int nDays)
{
    // A second start leaves the running request as it is.
    if (m_bRequestActive)
        return false;
    // BeginRequest marks the channels before it can fail, so a failure goes through ResetRequest
    // to take the marks off again.
    if (BeginRequest(bCheckResult, nDays))
        return true;
    ResetRequest();
    return false;
}

bool CZQEPG::BeginRequest(int bCheckResult, int nDays)
{
    if (m_bRequestActive)
        return false;
    // Waits for the loader to end, so stored and new events are not inserted at the same time.
    StopLoader();
    MarkAllChannels();
    CEPGInterface* guide = m_host ? m_host->GuideInterface() : nullptr;
    if (!guide)
        return false;
    CTime end = CTime::GetCurrentTime() + CTimeSpan(int64_t(nDays) * kDaySeconds);
    std::tm local = end.GetLocalTm();
    // Cuts the end back to local midnight: at 15:20:10 this takes off 55210 seconds, so three days
    // end as the third day begins.
    end = end - CTimeSpan(local.tm_sec + 60 * local.tm_min + 3600 * local.tm_hour);
    bool requested = guide->RequestEPGInfo(kFirstRequestTime, end);
    // Without bCheckResult a refused request still goes on, and the ticks decide how it ends.
    if (bCheckResult && !requested)
        return false;
    guide->SetFirstEvent();
    // The timer callback comes through the message loop, so it cannot run before the flag below is
    // set.
    ScheduleTick();
    m_bRequestActive = 1;
    SetStatusText(LoadResStringDefault(5573, "Lettura dati in corso"));
    return true;
}

void CZQEPG::ScheduleTick()
{
    // With no window SetTimer chooses the id itself, so the callback kills the id it receives, not
    // 2049. Each timer fires once; Tick schedules the next.
    SetTimer(nullptr, 2049, kTickMs, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        GetEPGRequestState();
    });
}

void CZQEPG::GetEPGRequestState()
{
    // Looked up when the timer fires, so a tick that comes after the guide has gone does nothing.
    if (CZQEPG* guide = Current())
        guide->Tick();
}

// One step of a running request: read the progress, take the events that have arrived, then either
// schedule the next step or wind up. A stop request or a missing guide interface skips straight to
// winding up, and what was collected is still saved.
void CZQEPG::Tick()
{
    CEPGInterface* guide = m_host ? m_host->GuideInterface() : nullptr;
    if (guide && !m_bStopRequest) {
        // A tick left over from a request already reset ends here and schedules no other.
        if (!m_bRequestActive)
            return;
        int percent = 0;
        bool complete = guide->GetEPGRequestState(&percent);
        m_nProgress = percent;
        if (percent != 0)
            CollectEvents();
        if (complete || percent >= 100) {
            TracePrintf("GetEPGRequestState: %d - %d\n", int(complete), percent);
        } else if (m_nStallCount < kStallTicks) {
            // Counts ticks with unchanged progress; any change starts again from zero. At 40, 40,
            // 41 percent the counter goes to 1 and back to 0.
            m_nStallCount = percent == m_nLastProgress ? m_nStallCount + 1 : 0;
            m_nLastProgress = percent;
            ScheduleTick();
            return;
        } else {
            guide->EndEPGRequest();
        }
        guide->TransferEvents(this);
    }
    FinishRequest();
    SaveAll();
    // FinishRequest has reset already, but SaveAll has since set a status text and a progress of
    // its own. Without a guide interface this is also the only reset.
    ResetRequest();
}

// Empties the interface's queue into the channel tuned at this moment. The result is true when at
// least one event was inserted, or when a hidden dialog put the reading off.
bool CZQEPG::CollectEvents()
{
    if (m_host && m_host->GuideDialogHidden())
        return true;
    CEPGInterface* guide = m_host ? m_host->GuideInterface() : nullptr;
    CHANNEL_LIST_ENTRY* channel = m_pChannelStore ? m_pChannelStore->GetCurrentChannel() : nullptr;
    if (!guide || !channel)
        return false;
    const std::string name = channel->name;
    const int key = ChannelKeyOf(channel);
    // Key 0 means the store has no id for the channel; InsertEvent would refuse it.
    if (!key)
        return false;
    bool inserted = false;
    for (;;) {
        auto entry = std::make_unique<EventListEntry>();
        if (!guide->GetNextEvent(entry->pEvent.get()))
            break;
        // InsertEvent takes the entry only when it succeeds; a refused one is freed at the end of
        // this pass.
        inserted |= InsertEvent(name.c_str(), key, entry, -1);
    }
    return inserted;
}

bool CZQEPG::FinishRequest()
{
    CEPGInterface* guide = m_host ? m_host->GuideInterface() : nullptr;
    if (!guide)
        return false;
    guide->EndEPGRequest();
    // Collected once more after the request has ended, for events that arrived since the last
    // tick.
    CollectEvents();
    ResetRequest();
    return true;
}

void CZQEPG::ImportStoredEvents()
{
    if (m_bLoaderRunning || m_bRequestActive)
        return;
    CEPGInterface* guide = m_host ? m_host->GuideInterface() : nullptr;
    MarkAllChannels();
    // Raised while the transfer runs, so StartRequest refuses to begin meanwhile. ResetRequest
    // lowers it again; nothing is saved here.
    m_bRequestActive = 1;
    if (guide)
        guide->TransferEvents(this);
    ResetRequest();
}

bool CZQEPG::CancelIfCurrentChannelKnown()
{
    if (!HasCurrentChannelEvents())
        return false;
    // Only leaves a mark: the next Tick sees it, ends the request and saves.
    m_bStopRequest = 1;
    return true;
}

void CZQEPG::ResetRequest()
{
    ClearChannelFlags(GUIDE_CHANNEL_IN_REQUEST);
    // InsertEvent does not number new channels, so the index is made anew once the inserting is
    // over.
    RebuildChannelIndex();
    m_nProgress = 0;
    m_nLastProgress = 0;
    m_nStallCount = 0;
    m_bRequestActive = 0;
    SetStatusText("");
    m_bStopRequest = 0;
}

// ---- inserting -------------------------------------------------------------

EventListChannel* CZQEPG::NewChannel(EventListDay& day, int nSortKey)
{
    auto channel = std::make_unique<EventListChannel>();
    channel->nSortKey = nSortKey;
    // The node stays at its address when the list around it grows, so the plain pointer remains
    // usable after the move.
    EventListChannel* made = channel.get();
    if (nSortKey == -1) {
        day.channels.push_back(std::move(channel));
        return made;
    }
    // Looks for the channel with the greatest key below the new one and inserts behind it; without
    // one the new channel goes first. With keys 10, 20 and 30, a new 25 lands after 20.
    auto after = day.channels.end();
    for (auto it = day.channels.begin(); it != day.channels.end(); ++it)
        if ((*it)->nSortKey < nSortKey && (after == day.channels.end() || (*it)->nSortKey > (*after)->nSortKey))
            after = it;
    day.channels.insert(after == day.channels.end() ? day.channels.begin() : std::next(after), std::move(channel));
    return made;
}

// Makes room for a new event by removing those it overlaps, unless a fixed one stands in the way.
// Only another fixed event may replace a fixed one. An event ending at 20:00 does not overlap one
// that starts at 20:00.
bool CZQEPG::RemoveOverlaps(EventListChannel& channel, const EventListEntry& entry)
{
    const TZQEvent& n = *entry.pEvent;
    std::vector<std::list<std::unique_ptr<EventListEntry>>::iterator> overlapping;
    for (auto it = channel.events.begin(); it != channel.events.end(); ++it) {
        if (!Overlaps(*(*it)->pEvent, n))
            continue;
        // Nothing has been erased so far, so a refusal leaves the channel as it was. That is why
        // the overlaps are gathered first.
        if (!(n.dwFlags & EVENT_FLAG_FIXED) && ((*it)->pEvent->dwFlags & EVENT_FLAG_FIXED))
            return false;
        overlapping.push_back(it);
    }
    for (auto it : overlapping)
        channel.events.erase(it);
    return true;
}

// The one place where events enter the tree. On success the entry is moved out and the caller's
// pointer is empty; on failure the caller keeps it. Events that ended before day 0 or start after
// the last guide day are refused.
bool CZQEPG::InsertEvent(const char* szChannelName, int nChannelKey, std::unique_ptr<EventListEntry>& entry,
                         int nSortKey)
{
    if (!nChannelKey || !entry || !entry->pEvent || !szChannelName || !*szChannelName)
        return false;
    const TZQEvent& event = *entry->pEvent;
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    // The table of day starts is a shared cache, so it is fetched with the lock already held.
    const std::array<CTime, kGuideDays + 1>& dayStarts = GuideDayStarts();
    if (event.tEnd < dayStarts[0])
        return false;
    for (int n = 0; n < kGuideDays; ++n) {
        const CTime dayStart = dayStarts[size_t(n)], dayEnd = dayStarts[size_t(n) + 1];
        // The first matching day takes the event, and only that one: from 04:30 to 05:30 it
        // belongs to the day that is ending.
        if (!(event.tEnd >= dayStart && event.tStart < dayEnd))
            continue;
        EventListDay* day = FindDay(n);
        if (!day) {
            // Days are created as events need them, so m_days need not be in date order; FindDay
            // goes by nDay.
            m_days.push_back(std::make_unique<EventListDay>());
            day = m_days.back().get();
            day->nDay = n;
        }
        EventListChannel* channel = nullptr;
        for (auto& c : day->channels)
            if (c->nChannelKey == nChannelKey) {
                channel = c.get();
                break;
            }
        if (!channel) {
            channel = NewChannel(*day, nSortKey);
            std::snprintf(channel->szName, sizeof channel->szName, "%s", szChannelName);
            channel->nChannelKey = nChannelKey;
        }
        if (!RemoveOverlaps(*channel, *entry))
            return false;
        // Finds the place behind the last event that starts earlier. This keeps the list in order
        // of start time, which GetCurrentOrNextEvent needs.
        auto at = channel->events.begin();
        for (auto it = channel->events.begin(); it != channel->events.end(); ++it)
            if ((*it)->pEvent->tStart < event.tStart)
                at = std::next(it);
        // Moving the entry does not move the event itself, so the reference taken at the top stays
        // valid.
        channel->events.insert(at, std::move(entry));
        return true;
    }
    return false;
}

const std::array<CTime, kGuideDays + 1>& CZQEPG::GuideDayStarts()
{
    const CTime now = CTime::GetCurrentTime();
    // Recalculated only when the current time leaves day 0, so once after each 05:00, as well as
    // on first use. The extra element is the end of the last day.
    if (now < m_dayStarts[0] || now >= m_dayStarts[1])
        for (int n = 0; n <= kGuideDays; ++n)
            m_dayStarts[size_t(n)] = GuideDayStart(n);
    return m_dayStarts;
}

bool CZQEPG::AddServiceEvent(std::unique_ptr<TZQEvent> event, int serviceId)
{
    MarkAllChannels();
    auto entry = std::make_unique<EventListEntry>();
    // Without an event the entry keeps the blank one it was made with.
    if (event)
        entry->pEvent = std::move(event);
    // A device that offers no lookup by service id gives null here, and the event is then dropped.
    auto* lookup = m_pChannelStore ? dynamic_cast<IServiceChannelLookup*>(m_pChannelStore->GetCurrentDeviceObject())
                                   : nullptr;
    CHANNEL_LIST_ENTRY* channel = lookup ? lookup->FindChannelEntryByServiceId(serviceId) : nullptr;
    if (!channel)
        return false;
    return InsertEvent(channel->name, ChannelKeyOf(channel), entry, -1);
}

// ---- queries ---------------------------------------------------------------

EventListDay* CZQEPG::FindDay(int nDay) const
{
    // The lock ends with this function. A caller that goes on using the node should hold the
    // recursive lock itself, as the queries below do.
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    for (const auto& day : m_days)
        if (day->nDay == nDay)
            return day.get();
    return nullptr;
}

EventListChannel* CZQEPG::FindChannel(int nDay, int nChannelIndex) const
{
    // The index is one numbering for all days, so the same number finds the same channel in
    // whichever day is asked for.
    const int key = GetIndexedChannelKey(nChannelIndex);
    if (!key)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    for (const auto& day : m_days)
        if (day->nDay == nDay)
            for (const auto& channel : day->channels)
                if (channel->nChannelKey == key)
                    return channel.get();
    return nullptr;
}

// Finds the tuned channel in a day by two routes. A key with the table's top byte is resolved
// through the channel table's names, and only while the analogue guide is in use; any other key is
// looked up in the channel store.
EventListChannel* CZQEPG::FindCurrentChannel(const EventListDay* day) const
{
    CHANNEL_LIST_ENTRY* current = m_pChannelStore ? m_pChannelStore->GetCurrentChannel() : nullptr;
    if (!day || !current)
        return nullptr;
    const bool analogGuide = m_host && m_host->CurrentSourceKind() == 0xFFFC && m_host->GuideDialogOpen();
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    for (const auto& channel : day->channels) {
        const uint32_t key = uint32_t(channel->nChannelKey);
        if ((key & 0xFF000000) == kChannelTableKey) {
            // The low 24 bits are the entry's number in the channel table.
            const ChannelIdentifyEntry* entry = analogGuide ? TableEntry(int(key & 0xFFFFFF)) : nullptr;
            if (entry && EqualsIgnoringCase(entry->szGistName, current->name))
                return channel.get();
        } else if (m_pChannelStore->FindChannelById(channel->nChannelKey, current->flags) == current) {
            return channel.get();
        }
    }
    return nullptr;
}

bool CZQEPG::HasCurrentChannelEvents() const
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    EventListChannel* channel = FindCurrentChannel(FindDay(0));
    return channel && !channel->events.empty();
}

EventListEntry* CZQEPG::GetCurrentOrNextEvent(const EventListDay* day, int nDayOffset) const
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    EventListChannel* channel = FindCurrentChannel(day);
    if (!channel)
        return nullptr;
    const CTime t = CTime::GetCurrentTime() + CTimeSpan(int64_t(nDayOffset) * kDaySeconds);
    // The list runs by start time, so the first match is the programme on air at t or, in a gap,
    // the next to begin. At 20:15, one from 20:00 to 21:00 is found before one at 21:00.
    for (const auto& entry : channel->events)
        if ((entry->pEvent->tStart <= t && t < entry->pEvent->tEnd) || entry->pEvent->tStart >= t)
            return entry.get();
    return nullptr;
}

EventListEntry* CZQEPG::FindBestOverlap(int nDay, CTime tStart, CTime tEnd) const
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    EventListChannel* channel = FindCurrentChannel(FindDay(nDay));
    if (!channel)
        return nullptr;
    EventListEntry* best = nullptr;
    int64_t bestOverlap = 0;
    for (const auto& entry : channel->events) {
        const TZQEvent& e = *entry->pEvent;
        if (!(e.tStart < tEnd && e.tEnd > tStart))
            continue;
        // For 20:00 to 22:00, a programme from 19:30 to 20:30 shares 1800 seconds and one from
        // 20:30 to 22:15 shares 5400, so the second wins. On a tie the earlier one stays.
        int64_t overlap = (std::min(e.tEnd, tEnd) - std::max(e.tStart, tStart)).GetTotalSeconds();
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = entry.get();
        }
    }
    return best;
}

void CZQEPG::Search(const GuideSearch& criteria)
{
    // Texts 1, 6 and 9 are not searched. The search of an event stops at the first text that
    // matches.
    static constexpr int kSearchedTexts[] = {2, 3, 7, 5, 4, 13, 8, 10, 12, 11};
    const std::string wanted = Lower(criteria.text);
    // Prepared once for the whole tree. It keeps iterators into wanted, which therefore must not
    // change or go before the search ends.
    const std::boyer_moore_horspool_searcher finder(wanted.begin(), wanted.end());
    LowerCaseBuffer lowered;
    const auto holds = [&](const std::string& text) {
        if (text.empty())
            return false;
        const std::string_view t = lowered.Of(text);
        return std::search(t.begin(), t.end(), finder) != t.end();
    };
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    for (auto& day : m_days)
        for (auto& channel : day->channels)
            for (auto& entry : channel->events) {
                // Cleared on each event first, so hits of an earlier search do not remain.
                entry->dwFlags &= ~GUIDE_ENTRY_SEARCH_HIT;
                const TZQEvent& e = *entry->pEvent;
                // The criteria narrow each other: an event must pass each one whose flag is set.
                // With no flag, or only TEXT with an empty text, everything is a hit.
                bool hit = true;
                if ((criteria.flags & GuideSearch::TEXT) && !wanted.empty())
                    hit = std::any_of(std::begin(kSearchedTexts), std::end(kSearchedTexts),
                                      [&](int n) { return holds(e.Text(n)); });
                if ((criteria.flags & GuideSearch::TIPS) && !(e.dwFlags & EVENT_FLAG_TIP))
                    hit = false;
                if ((criteria.flags & GuideSearch::WINDOW) &&
                    !(e.tStart < criteria.windowEnd && e.tEnd > criteria.windowStart))
                    hit = false;
                if (!hit)
                    continue;
                entry->dwFlags |= GUIDE_ENTRY_SEARCH_HIT;
                // Called inside the loops with the tree locked. The callback may read the tree,
                // but adding or removing nodes would break the iteration.
                if (criteria.hit)
                    criteria.hit(entry.get(), channel->nChannelKey);
            }
}

// ---- channel index ---------------------------------------------------------

void CZQEPG::RebuildChannelIndex()
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    // Numbers start at 0 in the order of days and their channels. Keys A, B in the first day and
    // B, C in the second give A 0, B 1 and C 2.
    m_channelIndex.clear();
    for (const auto& day : m_days)
        for (const auto& channel : day->channels)
            AddChannelIndex(channel->nChannelKey);
}

int CZQEPG::AddChannelIndex(int nKey)
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    for (const auto& [index, key] : m_channelIndex)
        if (key == nKey)
            return index;
    // The size is the next free number because entries are never removed singly, only all at once.
    const int index = int(m_channelIndex.size());
    m_channelIndex[index] = nKey;
    return index;
}

int CZQEPG::GetIndexedChannelKey(int nIndex) const
{
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    auto it = m_channelIndex.find(nIndex);
    return it == m_channelIndex.end() ? 0 : it->second;
}

// ---- channel table ---------------------------------------------------------

void CZQEPG::LoadChannelTable()
{
    FreeChannelTable();
    const std::string path = GetDeviceIniPath(kEpgSharedFolder);
    std::error_code e;
    if (path.empty() || !std::filesystem::exists(path, e))
        return;
    const int count = int(GetPrivateProfileInt("base", "NumOfEntrys", 0, path.c_str()));
    for (int n = 1; n <= count; ++n) {
        char section[32], dvb[256] = {}, gist[256] = {}, analog[256] = {};
        std::snprintf(section, sizeof section, "Channel%d", n);
        GetPrivateProfileString(section, "dvbname", "", dvb, sizeof dvb, path.c_str());
        GetPrivateProfileString(section, "gistname", "", gist, sizeof gist, path.c_str());
        GetPrivateProfileString(section, "analogname", "", analog, sizeof analog, path.c_str());
        // A section without names is left out, but the following ones keep their numbers: those
        // numbers are part of the channel keys in stored files.
        if (!*dvb && !*gist && !*analog)
            continue;
        m_channelTable.push_back({n, dvb, gist, analog});
    }
}

void CZQEPG::FreeChannelTable() { m_channelTable.clear(); }

// Searches by number, since skipped sections leave gaps. The pointer is good until the table is
// loaded or freed again.
const ChannelIdentifyEntry* CZQEPG::TableEntry(int nEntry) const
{
    for (const ChannelIdentifyEntry& entry : m_channelTable)
        if (entry.nEntry == nEntry)
            return &entry;
    return nullptr;
}

int CZQEPG::ChannelKeyOf(const CHANNEL_LIST_ENTRY* channel) const
{
    return m_pChannelStore ? m_pChannelStore->GetChannelId(channel) : 0;
}

// Turns a name into a channel key. The result is 0 for an empty name, the bare table key when no
// entry knows it, the store's id when a channel has one of the entry's names, and otherwise the
// table key with the entry's number in it.
int CZQEPG::MatchChannelName(const char* szName, int* pnEntry) const
{
    if (!szName || !*szName)
        return 0;
    const ChannelIdentifyEntry* found = nullptr;
    for (const ChannelIdentifyEntry& entry : m_channelTable)
        if (EqualsIgnoringCase(entry.szGistName, szName) || EqualsIgnoringCase(entry.szAnalogName, szName) ||
            EqualsIgnoringCase(entry.szDvbName, szName)) {
            found = &entry;
            break;
        }
    if (!found)
        return int(kChannelTableKey);
    if (pnEntry)
        *pnEntry = found->nEntry;
    const std::string* names[] = {&found->szGistName, &found->szAnalogName, &found->szDvbName};
    if (m_pChannelStore) {
        // The store keeps the iterator's position, so it must be reset, or the walk would begin
        // where an earlier one stopped.
        m_pChannelStore->ResetChannelIterator();
        while (CHANNEL_LIST_ENTRY* channel = m_pChannelStore->NextChannelOfDevice(0)) {
            bool same = std::any_of(std::begin(names), std::end(names), [channel](const std::string* n) {
                // Empty names are passed over, so a missing name cannot match a channel that has
                // none.
                return !n->empty() && EqualsIgnoringCase(*n, channel->name);
            });
            if (same) {
                if (int key = ChannelKeyOf(channel))
                    return key;
            }
        }
    }
    // Entry 12 gives the table key with 12 in its low 24 bits, which FindCurrentChannel and
    // LoadDayFile take apart again.
    return int(kChannelTableKey | (uint32_t(found->nEntry) & 0xFFFFFF));
}

bool CZQEPG::GetChannelTableName(char* szOut, int nEntry) const
{
    const ChannelIdentifyEntry* entry = TableEntry(nEntry);
    if (!szOut || !entry)
        return false;
    // The caller's buffer must hold 256 bytes; a longer name is cut.
    std::snprintf(szOut, 256, "%s", entry->szGistName.c_str());
    return true;
}

bool CZQEPG::GetChannelTableNameForSource(char* szOut, int nSourceKind, int nEntry) const
{
    const ChannelIdentifyEntry* entry = TableEntry(nEntry);
    if (!szOut || !entry)
        return false;
    const std::string* name = nSourceKind == 0xFFFA || nSourceKind == 0xFFFB ? &entry->szDvbName
                              : nSourceKind == 0xFFFC                        ? &entry->szAnalogName
                              : nSourceKind == 0xFFFD                        ? &entry->szGistName
                                                                             : nullptr;
    // An unlisted source kind leaves szOut untouched.
    if (!name)
        return false;
    std::snprintf(szOut, 256, "%s", name->c_str());
    return true;
}

// Gives channels the key their name leads to now, for instance after the store has learnt a
// channel that was known only from the table. The result is true only if something changed and a
// day file was written.
bool CZQEPG::RemapChannelKeys()
{
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> hold(m_treeLock);
        for (auto& [index, key] : m_channelIndex) {
            const int oldKey = key;
            std::string name;
            // The name is taken from the first day that has a channel with this key.
            for (const auto& day : m_days) {
                for (const auto& channel : day->channels)
                    if (channel->nChannelKey == oldKey) {
                        name = channel->szName;
                        break;
                    }
                if (!name.empty())
                    break;
            }
            if (name.empty())
                continue;
            // A name the channel table does not know gives the table's key
            // without an entry; taking it would merge every such channel into one.
            const int newKey = MatchChannelName(name.c_str(), nullptr);
            if (!newKey || uint32_t(newKey) == kChannelTableKey || newKey == oldKey)
                continue;
            for (auto& day : m_days)
                for (auto& channel : day->channels)
                    if (channel->nChannelKey == oldKey) {
                        channel->nChannelKey = newKey;
                        break;
                    }
            // The index number stays and only its key changes, so numbers already handed out still
            // lead to the same channel.
            key = newKey;
            changed = true;
        }
    }
    return changed ? SaveAll() : false;
}

// ---- day files -------------------------------------------------------------

bool CZQEPG::SaveAll()
{
    SetStatusText(LoadResStringDefault(5574, "Salvataggio dati in corso..."));
    m_nProgress = 0;
    // Held until the last file is written, so other threads wait for the tree that long.
    std::lock_guard<std::recursive_mutex> hold(m_treeLock);
    std::error_code e;
    std::filesystem::create_directories(GuideFolder(), e);
    const int count = int(m_days.size());
    bool any = false;
    int i = 0;
    for (const auto& day : m_days) {
        ++i;
        // Each day is written even after another has failed; the result is true if at least one
        // succeeded.
        any |= SaveDay(DayFilePath(day->nDay), *day);
        // The division comes first, so three days give 33, 66 and 99.
        m_nProgress = i * (100 / count);
    }
    return any;
}

// Writes one list for the day, in it a list per channel: first a form with key and name, then a
// list per event. An event is its fixed record followed by its text chunks. The loader relies on
// this order.
bool CZQEPG::SaveDay(const std::string& path, const EventListDay& day)
{
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    if (!file)
        return false;
    auto saveEvent = [file](const EventListEntry& entry) -> MMRESULT {
        return InListChunk(file, kEventList, [&]() -> MMRESULT {
            BYTE record[kEventRecordBytes];
            FillEventRecord(*entry.pEvent, record);
            MMRESULT rc = InRiffForm(file, kEventForm, [&]() -> MMRESULT {
                return mmioWrite(file, record, kEventRecordBytes) == kEventRecordBytes ? MMSYSERR_NOERROR
                                                                                       : MMIOERR_CANNOTWRITE;
            });
            if (rc)
                return rc;
            // The texts follow the record because the loader checks their sizes against the
            // lengths stored in it.
            for (const TextChunk& t : kTextChunks)
                (void)WriteStringChunk(file, t.id, entry.pEvent->Text(t.text).c_str());
            return MMSYSERR_NOERROR;
        });
    };
    MMRESULT rc = InListChunk(file, kDayList, [&]() -> MMRESULT {
        for (const auto& channel : day.channels) {
            MMRESULT saved = InListChunk(file, kChannelList, [&]() -> MMRESULT {
                MMRESULT form = InRiffForm(file, kChannelForm, [&]() -> MMRESULT {
                    // Four bytes of key and 256 of name; 255 are copied, so the last stays zero.
                    BYTE head[4 + 256] = {};
                    PutLe32(head, uint32_t(channel->nChannelKey));
                    std::memcpy(head + 4, channel->szName, 255);
                    return mmioWrite(file, head, sizeof head) == LONG(sizeof head) ? MMSYSERR_NOERROR
                                                                                   : MMIOERR_CANNOTWRITE;
                });
                if (form)
                    return form;
                for (const auto& entry : channel->events)
                    if (MMRESULT r = saveEvent(*entry))
                        return r;
                return MMSYSERR_NOERROR;
            });
            if (saved)
                return saved;
        }
        return MMSYSERR_NOERROR;
    });
    // Closing writes out what is still in the buffer, so its error counts as a failed save too.
    MMRESULT closed = mmioClose(file, 0);
    return !rc && !closed;
}

bool CZQEPG::LoadAll()
{
    if (m_bStopLoader)
        return false;
    std::vector<std::filesystem::path> files;
    std::error_code e;
    for (const auto& item : std::filesystem::directory_iterator(GuideFolder(), e))
        if (item.path().extension() == ".epg")
            files.push_back(item.path());
    // The names begin with year, month and day, so sorting them puts the days in order.
    std::sort(files.begin(), files.end());
    if (!files.empty()) {
        m_nProgress = 0;
        SetStatusText(LoadResStringDefault(5575, "Caricamento dati in corso..."));
    }
    bool loaded = false;
    int progress = 0;
    for (const auto& path : files) {
        if (m_bStopLoader)
            break;
        const std::string name = path.filename().string();
        // Reads a number and stops at the first character that is no digit. "20240131.epg" gives
        // 2024, 1 and 31; a name without a date gives 0, and that file is neither loaded nor
        // deleted.
        auto digits = [&name](size_t from, size_t count) {
            int v = 0;
            for (size_t i = from; i < from + count && i < name.size() && std::isdigit((unsigned char)name[i]); ++i)
                v = v * 10 + (name[i] - '0');
            return v;
        };
        const int year = digits(0, 4), month = digits(4, 2), day = digits(6, 2);
        if (year && month && day) {
            const CTime today = GuideToday(), fileDay(year, month, day, 0, 0, 0);
            if (fileDay < today) {
                DeleteDayFile(path.string());
            } else {
                // Half a day is added to round to the nearest day. When clocks go forward a day
                // has only 23 hours: 82800 + 43200 seconds over 86400 is still 1.
                const int index = int(((fileDay - today).GetTotalSeconds() + kDaySeconds / 2) / kDaySeconds);
                if (!LoadDayFile(path.string(), index))
                    return false;
                loaded = true;
            }
        }
        // A rough measure by file: 14 files come to 98.
        progress += 7;
        m_nProgress = progress;
    }
    m_nProgress = 100;
    return loaded;
}

bool CZQEPG::LoadDayFile(const std::string& path, int nDay)
{
    if (m_bStopLoader)
        return false;
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return false;
    MMCKINFO dayList{};
    dayList.fccType = kDayList;
    bool ok = mmioDescend(file, &dayList, nullptr, MMIO_FINDLIST) == MMSYSERR_NOERROR;
    EventListDay* dayNode = nullptr;
    if (ok) {
        std::lock_guard<std::recursive_mutex> hold(m_treeLock);
        // Added before anything is read, so the channels that follow have a day to go into.
        m_days.push_back(std::make_unique<EventListDay>());
        dayNode = m_days.back().get();
        dayNode->nDay = nDay;
    }
    bool failed = false;
    // Reads one event. The record must come before the texts, since it holds their lengths; an
    // event without a record, or with a text of another size, makes the file count as damaged.
    auto loadEvent = [&](const MMCKINFO& eventList, EventListChannel& channel) {
        auto entry = std::make_unique<EventListEntry>();
        bool haveRecord = false;
        BYTE record[kEventRecordBytes];
        ChunkWalk walk = WalkChunks(file, eventList, [&](const MMCKINFO& ck) {
            if (IsForm(ck, kEventForm)) {
                // A form's chunk size includes its 4-byte type, hence the added 4.
                if (ck.cksize < 4 + kEventRecordBytes || mmioRead(file, record, kEventRecordBytes) != kEventRecordBytes)
                    return false;
                ReadEventRecord(record, entry->pEvent.get());
                haveRecord = true;
                return true;
            }
            for (int i = 0; i < kEventTextCount; ++i) {
                if (ck.ckid != kTextChunks[i].id)
                    continue;
                // The chunk must be exactly as long as the record says.
                if (!haveRecord || ck.cksize != GetLe32(record + kRecordLengthsOffset + 4 * i) || ck.cksize == 0)
                    return false;
                // Read in place; the text ends at its first zero byte, and a short read leaves none.
                std::string& text = entry->pEvent->Text(kTextChunks[i].text);
                text.resize(ck.cksize);
                text.resize(mmioRead(file, text.data(), LONG(ck.cksize)) == LONG(ck.cksize) ? strlen(text.c_str()) : 0);
                return true;
            }
            return true; // other chunks are skipped
        });
        if (walk != ChunkWalk::Done || !haveRecord)
            return false;
        if (entry->pEvent->dwFlags & EVENT_FLAG_FIXED)
            m_bHasFixedEvents = 1;
        // The name in the file may be out of date, so the channel table's or the store's present
        // name replaces it. Where neither knows the key, the file's name stays.
        const uint32_t key = uint32_t(channel.nChannelKey);
        if ((key & 0xFF000000) == kChannelTableKey) {
            if (const ChannelIdentifyEntry* t = TableEntry(int(key & 0xFFFFFF)))
                CopyName(channel.szName, t->szGistName.c_str());
        } else if (m_pChannelStore) {
            if (CHANNEL_LIST_ENTRY* c = m_pChannelStore->FindChannelById(channel.nChannelKey, 0))
                CopyName(channel.szName, c->name);
        }
        // The day comes from the event's own times, not from the file it was in. A refusal, such
        // as an overlap with a fixed event, is no reading error; the entry is simply dropped.
        InsertEvent(channel.szName, channel.nChannelKey, entry, -1);
        return true;
    };
    if (ok) {
        ChunkWalk walk = WalkChunks(file, dayList, [&](const MMCKINFO& channelList) {
            if (m_bStopLoader)
                return false;
            if (!IsList(channelList, kChannelList))
                return true;
            EventListChannel* channel = nullptr;
            {
                // Locked only while the node is added, so other threads can use the tree while the
                // file is being read.
                std::lock_guard<std::recursive_mutex> hold(m_treeLock);
                channel = NewChannel(*dayNode, -1);
            }
            ChunkWalk inner = WalkChunks(file, channelList, [&](const MMCKINFO& ck) {
                if (m_bStopLoader)
                    return false;
                if (IsForm(ck, kChannelForm)) {
                    BYTE head[4 + 256] = {};
                    // The form must hold 4 + 260 = 264 bytes. It has to precede the events,
                    // because InsertEvent refuses them while key or name is missing.
                    if (ck.cksize < 4 + sizeof head || mmioRead(file, head, sizeof head) != LONG(sizeof head))
                        return false;
                    channel->nChannelKey = int32_t(GetLe32(head));
                    std::memcpy(channel->szName, head + 4, 255);
                    return true;
                }
                if (IsList(ck, kEventList))
                    return loadEvent(ck, *channel);
                return true;
            });
            // A walk also ends early when StopLoader asks for it, and that alone is not a fault in
            // the file.
            if (inner == ChunkWalk::Damaged || (inner == ChunkWalk::Stopped && !m_bStopLoader)) {
                failed = true;
                return false;
            }
            return true;
        });
        // A load broken off by StopLoader therefore counts as successful, with the day only partly
        // in the tree.
        ok = walk != ChunkWalk::Damaged && !failed;
    }
    mmioClose(file, 0);
    return ok;
}

bool CZQEPG::DeleteDayFile(const std::string& path)
{
    std::error_code e;
    if (!std::filesystem::exists(path, e))
        return false;
    // The picture names are gathered first and the pictures removed after the file is closed. A
    // file that cannot be opened or understood yields no names and is still deleted.
    std::vector<std::string> named;
    if (HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ)) {
        MMCKINFO dayList{};
        dayList.fccType = kDayList;
        if (mmioDescend(file, &dayList, nullptr, MMIO_FINDLIST) == MMSYSERR_NOERROR) {
            auto records = [&](const MMCKINFO& ck) {
                // Events too short for a record are passed over; unlike loading, a damaged event
                // does not end the walk here.
                if (IsForm(ck, kEventForm) && ck.cksize >= 4 + kEventRecordBytes) {
                    BYTE record[kEventRecordBytes];
                    if (mmioRead(file, record, kEventRecordBytes) == kEventRecordBytes) {
                        TZQEvent event;
                        ReadEventRecord(record, &event);
                        if (*event.szFile)
                            named.emplace_back(event.szFile);
                    }
                }
                return true;
            };
            (void)WalkChunks(file, dayList, [&](const MMCKINFO& channel) {
                if (IsList(channel, kChannelList))
                    (void)WalkChunks(file, channel, [&](const MMCKINFO& ck) {
                        if (IsList(ck, kEventList))
                            (void)WalkChunks(file, ck, records);
                        return true;
                    });
                return true;
            });
        }
        mmioClose(file, 0);
    }
    // A day file names its events' pictures: only files of the guide's picture folder go with it.
    for (const std::string& file : named) {
        if (LiesInside(file, m_szPicturePath)) {
            std::string native = file;
            std::replace(native.begin(), native.end(), '\\', '/');
            std::filesystem::remove(native, e);
        } else {
            TracePrintf("Guide: %s lies outside the picture folder and stays\n", file.c_str());
        }
    }
    return std::filesystem::remove(path, e);
}

// ---- loader thread ---------------------------------------------------------

bool CZQEPG::StartLoader()
{
    if (m_bLoaderRunning)
        return false;
    // A thread that has finished still has to be joined: assigning a new one over it would end the
    // program.
    if (m_hLoaderThread.joinable())
        m_hLoaderThread.join();
    // Set before the thread exists, so a caller that asks at once sees the loader running, and
    // EndLoader cannot clear the flag too early.
    m_bLoaderRunning = 1;
    m_hLoaderThread = std::thread([this] { LoaderThread(); });
    return true;
}

void CZQEPG::LoaderThread()
{
    // Below the program's priority.
    errno = 0;
    // On Linux the priority belongs to the single thread, so only the loader is slowed down. 19 is
    // the weakest value there is.
    int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    setpriority(PRIO_PROCESS, id_t(gettid()), std::min(nice + 1, 19));
    LoadAll();
    EndLoader();
}

void CZQEPG::EndLoader()
{
    // The index is ready before the running flag falls, so whoever sees the loader finished finds
    // the channels numbered. This still runs on the loader's thread.
    RebuildChannelIndex();
    m_nProgress = 0;
    m_bStopLoader = 0;
    m_bLoaderRunning = 0;
}

void CZQEPG::StopLoader()
{
    if (!m_bLoaderRunning) {
        // The loader ended by itself, but its thread has yet to be joined.
        if (m_hLoaderThread.joinable())
            m_hLoaderThread.join();
        return;
    }
    // The loader looks at this flag between files, channels and chunks, so the wait lasts about
    // one event. The caller must not hold the tree lock, which the loader may need to get that
    // far, and must not be the loader's own thread.
    m_bStopLoader = 1;
    if (m_hLoaderThread.joinable())
        m_hLoaderThread.join();
}
