// The searcher of the hard-disk cleaning wizard: on a worker thread of its
// own it walks the search folders, builds one entry per file that may be
// deleted or that such a file depends on, relates the entries (who uses
// whom) and decides which are offered. Its events are queued by the worker
// and handed to the listeners on the thread that owns the searcher, so the
// entries are read only there. The searcher deletes nothing.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "maintenance/DelFile.h"
#include "maintenance/MovieRecordReader.h"
#include "platform/user/Messages.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct WIN32_FIND_DATA;
class CHardDiskCleaner;

// Phases of a search.
constexpr int HDC_PHASE_PREPARING = -1;
constexpr int HDC_PHASE_SEARCHING = 0;
constexpr int HDC_PHASE_ANALYSING = 1;

// Search modes.
constexpr int HDC_MODE_CHOSEN_FILES = 0;
constexpr int HDC_MODE_WASTE = 1;

// Posted to the notify window when events wait to be delivered.
constexpr UINT WM_HDC_EVENTS = WM_USER + 0x3A1;

class CHDCleanerListener : public virtual CZQ_Listener {
public:
    virtual void OnFileOffered(CHardDiskCleaner*, IDelFile*) {}
    virtual void OnFileWithdrawn(CHardDiskCleaner*, IDelFile*) {}
    virtual void OnCleared(CHardDiskCleaner*) {}
    virtual void OnProgressRange(CHardDiskCleaner*, int /*low*/, int /*high*/) {}
    virtual void OnProgressStep(CHardDiskCleaner*) {}
    virtual void OnFileVisited(CHardDiskCleaner*, const std::string& /*name*/, bool /*folder*/) {}
    virtual void OnSearchFinished(CHardDiskCleaner*) {}
    virtual void OnCurrentFolder(CHardDiskCleaner*, const std::string& /*path*/) {}
    virtual void OnPhase(CHardDiskCleaner*, int /*phase*/) {}
};

class CHDCleanerListenerAccu : public CZQ_ListenerAccu {
public:
    void FireFileOffered(IDelFile* entry);
    void FireFileWithdrawn(IDelFile* entry);
    void FireCleared();
    void FireProgressRange(int low, int high);
    void FireProgressStep();
    void FireFileVisited(const std::string& name, bool folder);
    void FireSearchFinished();
    void FireCurrentFolder(const std::string& path);
    void FirePhase(int phase);

protected:
    template <class Call>
    void Fire(Call&& call);
    DWORD m_busy = 0;
};

// Note bits of an entry, in the order their texts are chosen.
constexpr uint32_t HDC_NOTE_IN_USE = 0x01;
constexpr uint32_t HDC_NOTE_KEPT_USER = 0x02;
constexpr uint32_t HDC_NOTE_DISC_IMAGE = 0x04;
constexpr uint32_t HDC_NOTE_FOREIGN = 0x08;
constexpr uint32_t HDC_NOTE_DOWNLOADED = 0x10;
constexpr uint32_t HDC_NOTE_REUSABLE_MEDIA = 0x20;
constexpr uint32_t HDC_NOTE_REQUIRES_KEPT = 0x40;

class CHardDiskCleaner : public CHDCleanerListenerAccu {
public:
    // _tSHDResult: files of the listed extensions (null: every file; ".*"
    // in the list: every file) that are none of the excluded ones go to
    // the output list.
    struct SearchResultSet {
        const std::vector<std::string>* extensions = nullptr;
        std::vector<std::string>* output = nullptr;
        const std::vector<std::string>* exclusions = nullptr;
    };
    // Walk flags.
    static constexpr int WALK_RECURSE = 0x1;
    static constexpr int WALK_COUNT_FOLDERS = 0x2;
    static constexpr int WALK_COLLECT = 0x4;
    static constexpr int WALK_DEPTH_LIMIT = 0x8;
    static constexpr int WALK_STEP_PER_FOLDER = 0x10;
    static constexpr int WALK_NO_STEP_AT_LIMIT = 0x20;
    static constexpr int kMaximumDepth = 5;

    CHardDiskCleaner();
    ~CHardDiskCleaner() override;
    CHardDiskCleaner(const CHardDiskCleaner&) = delete;
    CHardDiskCleaner& operator=(const CHardDiskCleaner&) = delete;

    void SetSearchInput(const std::vector<std::string>* chosen, const std::vector<std::string>* folders,
                        bool includeSubfolders);
    // 0 when a worker was started, 1 when one still runs or none could be made.
    int StartSearch(int mode);
    int StartThread();
    bool PrepareStart();
    // Asks the worker to stop and waits for it, delivering its events and
    // the window messages meanwhile; the worker stops at its next directory
    // entry or record. 0 without a worker.
    int Stop();
    void Clear();
    bool IsRunning() const;
    // Where the worker's events are announced (WM_HDC_EVENTS); without a
    // window the owner calls DeliverEvents itself.
    void SetNotifyWindow(HWND window) { m_notify = window; }
    // Hands the queued events to the listeners, on the owner's thread.
    void DeliverEvents();
    // True when the worker ended and its events were delivered.
    bool WaitUntilFinished();

    // ---- analysis (worker thread) ----
    IDelFile* AddEntry(const std::string& path, IDelFile* user, uint32_t flags, int32_t group, IDelFile* parent);
    void SetOffered(IDelFile* entry, bool offered);
    IDelFile* FindEntry(const std::string& path) const;
    int32_t GetEntryGroup(const std::string& path) const;
    bool Analyze(const std::string& path, IDelFile* user, uint32_t flags);
    bool AnalyzeRecord(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool IsOpenInProgram(const std::string& path) const;
    int WalkFolder(const std::string& path, const std::vector<SearchResultSet>* sets, int flags, int depth,
                   int maximumDepth);
    void OfferCaptureProjects();
    void OfferFilesOfMovies();

    // ---- for the wizard (owner's thread, after the search) ----
    uint32_t GetFileNotes(IDelFile* entry) const;
    bool IsCheckedByDefault(IDelFile* entry) const;
    static bool HasKeptUser(IDelFile* entry);
    static bool IsFileInUse(IDelFile* entry);
    const std::map<std::string, std::unique_ptr<IDelFile>>& Entries() const { return m_entries; }
    const std::set<std::string>& OpenInProgram() const { return m_openInProgram; }
    int Mode() const { return m_mode; }

private:
    struct Stopped {};
    enum class EventKind { Offered, Withdrawn, Range, Step, Visited, Finished, Folder, Phase };
    struct Event {
        Event(EventKind kind, IDelFile* entry = nullptr, int a = 0, int b = 0, std::string text = {})
            : kind(kind), entry(entry), a(a), b(b), text(std::move(text))
        {
        }
        EventKind kind;
        IDelFile* entry;
        int a, b;
        std::string text;
    };

    void Run();
    void Post(Event event);
    void CheckCancel();
    bool AnalyzeMovieProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool AnalyzeDiscProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool AnalyzeDipProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool AnalyzeDiscImageFolders(const std::string& path, uint32_t flags, const std::string& outputFolder);
    bool AnalyzeSampleProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool AnalyzeDescriptionFile(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool AnalyzeOverviewFile(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool AnalyzeMediaFile(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    bool AnalyzeMediaFileOnce(ProjectFindInfo& record, IDelFile* user, uint32_t flags);
    void LinkUser(IDelFile* entry, IDelFile* user, IDelFile* parent);
    void AddPreviewFile(const std::string& path, uint32_t flags);
    int CountExpectedRecords(std::vector<ProjectFindInfo>& records, IDelFile* project, uint32_t flags);
    void OfferRequiredFiles(IDelFile* entry);
    void CollectFilesOpenInProgram();
    // The path as it is, or the file of its folder whose name differs only
    // in case.
    std::string ExistingPath(const std::string& path);
    // Text-keyed tables the analysis asks with parts of paths, uncopied.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <class Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
    // The names of a folder as this search first read them; null when the
    // folder cannot be read.
    struct FolderNames {
        std::unordered_set<std::string, TextHash, std::equal_to<>> exact;
        TextMap<std::string> byLowerCase;
        // What comes before "_BAK" in the names: the titles that may have backups.
        std::unordered_set<std::string, TextHash, std::equal_to<>> backupTitles;
    };
    const FolderNames* NamesOf(std::string_view folder) const;
    // Whether the path names something (a broken link too), from the
    // folder's names where they can be read.
    bool Exists(const std::string& path) const;
    // FindEntry with the path's canonical form at hand.
    IDelFile* FindEntry(const std::string& path, const std::string& canonical) const;
    bool IsDiscProjectByContent(const CHDCFileName& name);
    bool AreAllUsersOffered(IDelFile* entry) const;

    std::map<std::string, std::unique_ptr<IDelFile>> m_entries; // by canonical path
    TextMap<IDelFile*> m_entryIndex;                            // the same, for lookups
    std::vector<std::string> m_folders;
    std::vector<std::string> m_chosen;
    bool m_includeSubfolders = false;
    int m_mode = HDC_MODE_WASTE;
    int32_t m_groupCounter = 0;
    // The files the user's other processes hold open and the files locked
    // by any open file description, read beside the search and written by
    // that reader until it marks them known. Until then the entries made
    // wait for their in-use mark and the events for the owner wait too, so
    // that every entry reaches it marked as it will stay.
    std::set<FileIdentity> m_openElsewhere;
    std::atomic<bool> m_openElsewhereKnown{true};
    bool m_holdingEvents = false; // the worker's
    std::vector<Event> m_heldEvents;
    std::vector<CDelFile*> m_unmarkedEntries;
    void StartReadingOpenFiles(std::thread& reader);
    void ReadFilesInUseElsewhere();
    void FinishReadingOpenFiles(std::thread& reader);
    void ReleaseHeldEvents();
    void Enqueue(Event event);
    const std::set<FileIdentity> m_noLocks; // entries look their locks up in m_openElsewhere
    std::set<std::string> m_openInProgram;  // canonical paths, taken on the owner's thread
    // Read once per search: the analysis asks after many names that do not
    // exist (backups, derived files), and the folders do not change under it.
    mutable TextMap<std::optional<FolderNames>> m_folderNames;
    TextMap<bool> m_discProjectByContent; // per search
    // What judging a medium for one user linked it to (entry, parent), per
    // medium, source and flags; and the judgement being recorded.
    template <class Text>
    struct MediaKeyOf {
        Text medium, source;
        uint32_t flags;
    };
    using MediaKey = MediaKeyOf<std::string>;
    using MediaKeyView = MediaKeyOf<std::string_view>;
    struct MediaKeyHash {
        using is_transparent = void;
        template <class Text>
        size_t operator()(const MediaKeyOf<Text>& key) const
        {
            const std::hash<std::string_view> text;
            return (text(key.medium) * 31 + text(key.source)) * 31 + key.flags;
        }
    };
    struct MediaKeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const MediaKeyOf<A>& a, const MediaKeyOf<B>& b) const
        {
            return a.flags == b.flags && a.medium == b.medium && a.source == b.source;
        }
    };
    struct MediaAnalysis {
        bool result = false;
        std::vector<std::pair<IDelFile*, IDelFile*>> links;
    };
    std::unordered_map<MediaKey, MediaAnalysis, MediaKeyHash, MediaKeyEqual> m_mediaAnalyses;
    std::vector<std::pair<IDelFile*, IDelFile*>>* m_mediaLinks = nullptr;
    IDelFile* m_mediaUser = nullptr;

    // The movies of the search read ahead of their judgement, while it runs.
    std::unique_ptr<CMovieRecordReader> m_movieReader;
    void AnalyzeProjects(const std::vector<std::string>& projects, uint32_t keptFlags, uint32_t recordingFlags);

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_workerDone{true};

    HWND m_notify = nullptr;
    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::vector<Event> m_queue;
};
