// The TV recorder's programme-guide data: the events of the next fourteen
// guide days (05:00 to 05:00 local time) by day and by channel, fresh data
// asked of the digital tuner and followed by a timer, one RIFF day file per
// guide day kept between runs (read back by a loader thread at start, past
// days deleted), and the guide's own channel table.
#pragma once

#include "platform/mfc/Time.h"
#include "tvcapture/EPGInterface.h"
#include "tvcapture/ProgrammeGuideEvent.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CChannelListStore;
struct CHANNEL_LIST_ENTRY;

constexpr int kGuideDays = 14;
// Keys of the guide's channel table carry this top byte.
constexpr uint32_t kChannelTableKey = 0xFD000000;
constexpr int kEventRecordBytes = 336;

// Bits of EventListChannel::dwFlags and EventListEntry::dwFlags.
constexpr uint32_t GUIDE_CHANNEL_IN_REQUEST = 0x1, GUIDE_ENTRY_SEARCH_HIT = 0x2;

struct EventListEntry {
    std::unique_ptr<TZQEvent> pEvent = std::make_unique<TZQEvent>();
    uint32_t dwFlags = 0;
};

struct EventListChannel {
    std::list<std::unique_ptr<EventListEntry>> events; // by start
    char szName[256] = {};
    int32_t nChannelKey = 0;
    int32_t nSortKey = -1;
    uint32_t dwFlags = 0;
};

struct EventListDay {
    std::list<std::unique_ptr<EventListChannel>> channels;
    int32_t nDay = 0;
};

struct ChannelIdentifyEntry {
    int32_t nEntry = 0;
    std::string szDvbName, szGistName, szAnalogName;
};

// What the guide reaches through the recorder window.
class IGuideHost {
public:
    virtual ~IGuideHost() = default;
    virtual CChannelListStore* ChannelStore() = 0;
    // The capture controller's guide interface; null without recorder, controller or interface.
    virtual CEPGInterface* GuideInterface() = 0;
    // The recorder's capture source: 0xFFFA and 0xFFFB digital, 0xFFFC analog, 0xFFFD other.
    virtual int CurrentSourceKind() { return 0xFFFD; }
    // The guide dialog object exists but shows no window: requests then collect nothing.
    virtual bool GuideDialogHidden() { return false; }
    virtual bool GuideDialogOpen() { return false; }
};

struct GuideSearch {
    enum : int { TEXT = 1, TIPS = 2, WINDOW = 4 };
    int flags = 0;
    std::string text;
    CTime windowStart, windowEnd;
    std::function<void(EventListEntry*, int channelKey)> hit;
};

class CZQEPG : public IServiceEventSink {
public:
    explicit CZQEPG(IGuideHost* host);
    ~CZQEPG() override;
    CZQEPG(const CZQEPG&) = delete;
    CZQEPG& operator=(const CZQEPG&) = delete;

    // The one manager of the run (null while none lives).
    static CZQEPG* Current();

    bool Initialize();
    bool StartLoader();
    void StopLoader();
    bool LoaderRunning() const { return m_bLoaderRunning != 0; }

    // Requests.
    bool StartRequest(int bCheckResult, int nDays);
    bool BeginRequest(int bCheckResult, int nDays);
    // One tick of the request's timer (every 300 ms while it runs).
    static void GetEPGRequestState();
    bool CollectEvents();
    bool FinishRequest();
    void ImportStoredEvents();
    bool CancelIfCurrentChannelKnown();
    void ResetRequest();
    void SetStatusText(const char* text);
    bool RequestActive() const { return m_bRequestActive != 0; }
    int Progress() const { return m_nProgress; }
    std::string StatusText() const;
    int StallCount() const { return m_nStallCount; }

    // Events.
    bool InsertEvent(const char* szChannelName, int nChannelKey, std::unique_ptr<EventListEntry>& entry, int nSortKey);
    bool AddServiceEvent(std::unique_ptr<TZQEvent> event, int serviceId) override;

    // Queries; the tree is read under TreeLock().
    std::recursive_mutex& TreeLock() const { return m_treeLock; }
    const std::list<std::unique_ptr<EventListDay>>& Days() const { return m_days; }
    EventListDay* FindDay(int nDay) const;
    EventListChannel* FindChannel(int nDay, int nChannelIndex) const;
    EventListChannel* FindCurrentChannel(const EventListDay* day) const;
    bool HasCurrentChannelEvents() const;
    EventListEntry* GetCurrentOrNextEvent(const EventListDay* day, int nDayOffset) const;
    EventListEntry* FindBestOverlap(int nDay, CTime tStart, CTime tEnd) const;
    void Search(const GuideSearch& criteria);
    void SetChannelFlags(uint32_t flags);
    void ClearChannelFlags(uint32_t flags);
    bool HasFixedEvents() const { return m_bHasFixedEvents != 0; }

    // Channel index.
    void RebuildChannelIndex();
    int AddChannelIndex(int nKey);
    int GetIndexedChannelKey(int nIndex) const;

    // Channel table.
    void LoadChannelTable();
    void FreeChannelTable();
    int ChannelKeyOf(const CHANNEL_LIST_ENTRY* channel) const;
    int MatchChannelName(const char* szName, int* pnEntry) const;
    bool GetChannelTableName(char* szOut, int nEntry) const;
    bool GetChannelTableNameForSource(char* szOut, int nSourceKind, int nEntry) const;
    bool RemapChannelKeys();

    // Files.
    bool SaveAll();
    bool LoadAll();
    bool LoadDayFile(const std::string& path, int nDay);
    bool DeleteDayFile(const std::string& path);
    std::string PicturePath() const { return m_szPicturePath; }
    // The guide folder (MyEPGPath) and the day file of a day index.
    static std::string GuideFolder();
    std::string DayFilePath(int nDay) const;

private:
    // The starts of the guide days (05:00 local) from today's on and the end
    // of the last, made again once the guide's date has moved on: each
    // inserted event is filed by them. Called under the tree lock.
    const std::array<CTime, kGuideDays + 1>& GuideDayStarts();
    bool SaveDay(const std::string& path, const EventListDay& day);
    bool RemoveOverlaps(EventListChannel& channel, const EventListEntry& entry);
    EventListChannel* NewChannel(EventListDay& day, int nSortKey);
    const ChannelIdentifyEntry* TableEntry(int nEntry) const;
    void MarkAllChannels();
    void ScheduleTick();
    void Tick();
    void EndLoader();
    void LoaderThread();

    IGuideHost* m_host;
    CChannelListStore* m_pChannelStore = nullptr;
    std::map<int, int> m_channelIndex;
    std::list<std::unique_ptr<EventListDay>> m_days;
    mutable std::recursive_mutex m_treeLock;
    std::array<CTime, kGuideDays + 1> m_dayStarts{};
    std::atomic<int> m_bRequestActive{0};
    std::atomic<int> m_bLoaderRunning{0};
    std::atomic<int> m_bStopLoader{0};
    std::atomic<int> m_bStopRequest{0};
    std::atomic<int> m_bHasFixedEvents{0};
    std::atomic<int> m_nProgress{0};
    int m_nLastProgress = 0;
    int m_nStallCount = 0;
    std::string m_szPicturePath;
    std::thread m_hLoaderThread;
    mutable std::mutex m_statusLock;
    std::string m_strStatus;
    std::vector<ChannelIdentifyEntry> m_channelTable;
};
