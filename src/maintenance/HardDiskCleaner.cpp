/*
 * Walks the search folders on a worker thread, sorts the files found into lists by extension and
 * feeds them to the analysis, while events carry the results to the owner's thread. SetSearchInput
 * comes first; StartSearch then drops the last result and StartThread launches Run. Events pass
 * from Post, which holds them back until the files in use elsewhere are known, through Enqueue
 * into m_queue, and DeliverEvents turns them into Fire calls to the listeners. The queue is
 * guarded by m_queueLock; the entries have no lock, so Clear relies on the worker having ended.
 * Stop sets a flag that CheckCancel turns into an exception, which Run catches.
 */
#include "maintenance/HardDiskCleaner.h"

#include "listeners/DiscServices.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "shell/RequesterQuestions.h"
#include "maintenance/CleanerTexts.h"
#include "shell/WorkFolders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>

namespace {

const std::vector<std::string> kSearchProjectKinds = {".DIP", ".MVP", ".MFI", ".MPH", ".ZUR",
                                                      ".MMM", ".MRM", ".MVM", ".MVM"};
const std::vector<std::string> kSearchDerivedKinds = {".HDP", ".AVD", ".H0", ".PRV"};
const std::vector<std::string> kSearchDiscImageKinds = {".VOB", ".BUP", ".IFO", ".AOB", ".PLV"};
const std::vector<std::string> kSearchEveryKind = {".*"};

// The extension with its dot, or empty.
const char* ExtensionOf(const char* name)
{
    // A dot at the very start does not begin an extension: ".mvm" gives "", while "film.old.MVM"
    // gives ".MVM".
    const char* dot = std::strrchr(name, '.');
    return dot && dot != name ? dot : "";
}

// Compares without regard to case. ".*" matches a name without an extension too; any other list
// element needs one, so "README" matches { ".*" } but not { ".VOB" }.
bool ListHolds(const std::vector<std::string>& list, const char* extension)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& e) {
        return e == ".*" || (*extension && strcasecmp(e.c_str(), extension) == 0);
    });
}

// Exclusions are tested first and win over the extensions: with ".*" wanted and the project kinds
// excluded, "a.mvm" is refused and "a.txt" taken. In an exclusion list ".*" has no special
// meaning, and a name without an extension is not excluded.
bool SetMatches(const CHardDiskCleaner::SearchResultSet& set, const char* extension)
{
    if (set.exclusions && !set.exclusions->empty() &&
        std::any_of(set.exclusions->begin(), set.exclusions->end(),
                    [&](const std::string& e) { return *extension && strcasecmp(e.c_str(), extension) == 0; }))
        return false;
    return !set.extensions || ListHolds(*set.extensions, extension);
}

// lstat looks at the link itself, so a symbolic link counts as a file even when its target is gone
// or is a folder.
bool IsFile(const std::string& path)
{
    struct stat st {};
    return lstat(ToNativePath(path.c_str()).c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

} // namespace

// ---- listener list ----

template <class Call>
void CHDCleanerListenerAccu::Fire(Call&& call)
{
    // The Fire methods below all come through here. Listener callbacks return nothing, so the
    // wrapper answers false for each of them. The template body can stay in this source file
    // because the lambdas it is instantiated with are all written here.
    Dispatch<CHDCleanerListener>(m_busy, 0, 0, EListenerRule::None, [&](CHDCleanerListener* l) {
        call(l);
        return false;
    });
}

void CHDCleanerListenerAccu::FireFileOffered(IDelFile* entry)
{
    // The cast down, here and in the methods below, is valid only because the object firing is a
    // CHardDiskCleaner; an accu standing alone must not fire.
    Fire([&](CHDCleanerListener* l) { l->OnFileOffered(static_cast<CHardDiskCleaner*>(this), entry); });
}
void CHDCleanerListenerAccu::FireFileWithdrawn(IDelFile* entry)
{
    Fire([&](CHDCleanerListener* l) { l->OnFileWithdrawn(static_cast<CHardDiskCleaner*>(this), entry); });
}
void CHDCleanerListenerAccu::FireCleared()
{
    Fire([&](CHDCleanerListener* l) { l->OnCleared(static_cast<CHardDiskCleaner*>(this)); });
}
void CHDCleanerListenerAccu::FireProgressRange(int low, int high)
{
    Fire([&](CHDCleanerListener* l) { l->OnProgressRange(static_cast<CHardDiskCleaner*>(this), low, high); });
}
void CHDCleanerListenerAccu::FireProgressStep()
{
    Fire([&](CHDCleanerListener* l) { l->OnProgressStep(static_cast<CHardDiskCleaner*>(this)); });
}
void CHDCleanerListenerAccu::FireFileVisited(const std::string& name, bool folder)
{
    Fire([&](CHDCleanerListener* l) { l->OnFileVisited(static_cast<CHardDiskCleaner*>(this), name, folder); });
}
void CHDCleanerListenerAccu::FireSearchFinished()
{
    Fire([&](CHDCleanerListener* l) { l->OnSearchFinished(static_cast<CHardDiskCleaner*>(this)); });
}
void CHDCleanerListenerAccu::FireCurrentFolder(const std::string& path)
{
    Fire([&](CHDCleanerListener* l) { l->OnCurrentFolder(static_cast<CHardDiskCleaner*>(this), path); });
}
void CHDCleanerListenerAccu::FirePhase(int phase)
{
    Fire([&](CHDCleanerListener* l) { l->OnPhase(static_cast<CHardDiskCleaner*>(this), phase); });
}

// ---- the searcher ----

CHardDiskCleaner::CHardDiskCleaner() = default;

// Stop comes before Clear because the worker still uses the entries that Clear frees, and because
// destroying a std::thread that is still joinable ends the program. Listeners get their last
// OnCleared while the searcher is still whole.
CHardDiskCleaner::~CHardDiskCleaner()
{
    Stop();
    Clear();
}

// Copies both lists, so the caller's vectors may go away afterwards; null means an empty list. The
// worker reads the copies without a lock, so this must not be called while a search runs.
void CHardDiskCleaner::SetSearchInput(const std::vector<std::string>* chosen, const std::vector<std::string>* folders,
                                      bool includeSubfolders)
{
    m_chosen.clear();
    m_folders.clear();
    if (chosen)
        m_chosen = *chosen;
    if (folders)
        m_folders = *folders;
    m_includeSubfolders = includeSubfolders;
}

// The running test comes before anything is changed, so a refused start leaves the present search
// and its entries as they are. Events of an earlier search that were not yet delivered are dropped
// by Clear.
int CHardDiskCleaner::StartSearch(int mode)
{
    if (IsRunning())
        return 1;
    m_mode = mode;
    m_groupCounter = 0;
    Clear();
    return StartThread();
}

// A thread stays joinable after its function has returned, until someone joins it; m_workerDone
// tells that state from a worker still at work.
bool CHardDiskCleaner::IsRunning() const { return m_thread.joinable() && !m_workerDone; }

int CHardDiskCleaner::StartThread()
{
    if (IsRunning())
        return 1;
    // A worker that has ended but was not joined yet is collected here; assigning to a joinable
    // std::thread would end the program.
    if (m_thread.joinable())
        m_thread.join();
    PrepareStart();
    // Taken after PrepareStart, which may have closed the open disc project, so the list shows
    // what is open once the user has answered.
    CollectFilesOpenInProgram();
    // The flags are set before the thread exists, since the worker reads them at once and could
    // even finish before the constructor returns.
    m_stopRequested = false;
    m_workerDone = false;
    m_running = true;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Back to the state without a worker; with m_workerDone left false, WaitUntilFinished
        // would wait for ever.
        m_running = false;
        m_workerDone = true;
        return 1;
    }
    return 0;
}

// Asks the user when a chosen file is the disc project now open in the program, and starts a new
// project if the answer is 1. The result is true whatever the answer, so a refusal does not keep
// the search from starting.
bool CHardDiskCleaner::PrepareStart()
{
    DiscServices& disc = GetDiscServices();
    ProjektInfo* open = disc.GetCurrentDiscProject ? disc.GetCurrentDiscProject() : nullptr;
    if (!open)
        return true;
    // A copy made before the loop: NewDiscProject may run inside it, and the open project's record
    // is not read again after that. Canonical forms let two spellings of the same path match.
    const std::string openPath = CanonicalPath(std::string(open->pi_DirName) + "/" + open->pi_FileName);
    for (const std::string& chosen : m_chosen) {
        CHDCFileName name(chosen.c_str());
        if (!(name.IsDiscProjectByContent() || name.IsDipFile()) || CanonicalPath(chosen) != openPath)
            continue;
        const std::string text = CleanerStringWith(8422, name.FileName());
        if (AskFlexTwoButtonsKeyed(text.c_str(), 1638, 1940, "HardDiskCleaner", 8422, nullptr, 48) == 1)
            (void)disc.NewDiscProject(false);
    }
    return true;
}

// Runs on the worker. The first event posted after the reader has finished releases those held
// before it, so the order of posting is kept.
void CHardDiskCleaner::Post(Event event)
{
    if (m_holdingEvents) {
        if (!m_openElsewhereKnown) {
            m_heldEvents.push_back(std::move(event));
            return;
        }
        ReleaseHeldEvents();
    }
    Enqueue(std::move(event));
}

void CHardDiskCleaner::StartReadingOpenFiles(std::thread& reader)
{
    m_openElsewhere.clear();
    m_unmarkedEntries.clear();
    m_heldEvents.clear();
    m_openElsewhereKnown = false;
    m_holdingEvents = true;
    // Without a second thread the reading is done here; the flag is then already set, and the
    // first Post releases the events.
    try {
        reader = std::thread([this] { ReadFilesInUseElsewhere(); });
    } catch (const std::system_error&) {
        ReadFilesInUseElsewhere();
    }
}

void CHardDiskCleaner::ReadFilesInUseElsewhere()
{
    // The lock table can take as long as every process's open files: the
    // two are read side by side.
    std::set<FileIdentity> locked;
    std::thread locks;
    try {
        locks = std::thread([&locked] { locked = FilesLockedElsewhere(); });
    } catch (const std::system_error&) {
        locked = FilesLockedElsewhere();
    }
    // This thread reads the open files while the other fills "locked"; the join below must come
    // before the merge, which reads that set.
    std::set<FileIdentity> inUse = FilesOpenInOtherProcesses();
    if (locks.joinable())
        locks.join();
    inUse.merge(locked);
    // The set is complete before the atomic flag is raised. The worker looks into it only after
    // seeing the flag or joining the reader, so the set itself needs no lock.
    m_openElsewhere = std::move(inUse);
    m_openElsewhereKnown = true;
}

// Does nothing when called a second time: the reader is no longer joinable and no events are held.
// Run relies on this, as it calls it at the normal end and again on the common way out.
void CHardDiskCleaner::FinishReadingOpenFiles(std::thread& reader)
{
    if (reader.joinable())
        reader.join();
    if (m_holdingEvents)
        ReleaseHeldEvents();
}

// The marks are set before the events are queued, because the owner may read an entry as soon as
// its event is in the queue. Files are matched by device and inode, so another path to the same
// file is recognised as well.
void CHardDiskCleaner::ReleaseHeldEvents()
{
    m_holdingEvents = false;
    for (CDelFile* entry : m_unmarkedEntries)
        if (m_openElsewhere.count({entry->Device(), entry->Inode()}))
            entry->SetFlags(entry->GetFlags() | DELFILE_IN_USE);
    m_unmarkedEntries.clear();
    std::vector<Event> held;
    held.swap(m_heldEvents);
    for (Event& e : held)
        Enqueue(std::move(e));
}

void CHardDiskCleaner::Enqueue(Event event)
{
    bool first = false;
    {
        std::lock_guard lock(m_queueLock);
        first = m_queue.empty();
        m_queue.push_back(std::move(event));
    }
    // A waiter waits for the queue to fill or the worker to end: the first
    // event of an empty queue is the one that changes what it sees.
    if (!first)
        return;
    m_queueChanged.notify_all();
    // One message covers everything queued until the next delivery: three events posted into an
    // empty queue send one message, and DeliverEvents takes all three.
    if (m_notify)
        PostMessage(m_notify, WM_HDC_EVENTS, 0, 0);
}

void CHardDiskCleaner::DeliverEvents()
{
    std::vector<Event> events;
    {
        // The queue is swapped out so that the listeners run without the lock. Events the worker
        // adds meanwhile meet an empty queue and announce themselves with a new message.
        std::lock_guard lock(m_queueLock);
        events.swap(m_queue);
    }
    for (const Event& e : events) {
        switch (e.kind) {
        case EventKind::Offered: FireFileOffered(e.entry); break;
        case EventKind::Withdrawn: FireFileWithdrawn(e.entry); break;
        case EventKind::Range: FireProgressRange(e.a, e.b); break;
        case EventKind::Step: FireProgressStep(); break;
        case EventKind::Visited: FireFileVisited(e.text, e.a != 0); break;
        case EventKind::Finished:
            // Finished is queued shortly before the worker leaves Run, so the join waits for its
            // last steps. Those take m_queueLock, which must therefore not be held here. The
            // listeners of OnSearchFinished already see IsRunning as false.
            if (m_thread.joinable())
                m_thread.join();
            m_running = false;
            FireSearchFinished();
            break;
        case EventKind::Folder: FireCurrentFolder(e.text); break;
        case EventKind::Phase: FirePhase(e.a); break;
        }
    }
}

// Blocks without handling window messages; events pile up and are delivered together at the end.
// Without a worker it does not wait, since m_workerDone starts out true.
bool CHardDiskCleaner::WaitUntilFinished()
{
    {
        std::unique_lock lock(m_queueLock);
        m_queueChanged.wait(lock, [&] { return m_workerDone.load(); });
    }
    if (m_thread.joinable())
        m_thread.join();
    DeliverEvents();
    return true;
}

int CHardDiskCleaner::Stop()
{
    if (!m_thread.joinable())
        return 0;
    m_stopRequested = true;
    // The worker looks at the flag at every directory entry and record, so
    // it ends soon; meanwhile its events and the window messages go on.
    while (!m_workerDone) {
        DeliverEvents();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        std::unique_lock lock(m_queueLock);
        // Wakes for the worker's end or for new events; the 20 ms limit brings the loop back to
        // the window messages when the worker is silent.
        m_queueChanged.wait_for(lock, std::chrono::milliseconds(20),
                                [&] { return m_workerDone.load() || !m_queue.empty(); });
    }
    m_thread.join();
    // What the worker found before it stopped stays listed; it did not finish.
    std::vector<Event> events;
    {
        std::lock_guard lock(m_queueLock);
        events.swap(m_queue);
    }
    events.erase(
        std::remove_if(events.begin(), events.end(), [](const Event& e) { return e.kind == EventKind::Finished; }),
        events.end());
    {
        std::lock_guard lock(m_queueLock);
        m_queue = std::move(events);
    }
    DeliverEvents();
    m_stopRequested = false;
    return 1;
}

// The order matters: queued events hold plain pointers to entries, so they go first; the listeners
// are told while the entries still exist and can drop their own pointers; m_entries, which owns
// them, is emptied last. No worker may be running.
void CHardDiskCleaner::Clear()
{
    {
        std::lock_guard lock(m_queueLock);
        m_queue.clear();
    }
    FireCleared();
    m_entryIndex.clear();
    m_entries.clear();
}

// The exception leaves any depth of nested folder walks at once and is caught in Run.
void CHardDiskCleaner::CheckCancel()
{
    if (m_running && m_stopRequested)
        throw Stopped{};
}

void CHardDiskCleaner::Run()
{
    std::thread openFilesReader;
    try {
        const CSearchPathMemo memo;
        StartReadingOpenFiles(openFilesReader);
        // What was remembered holds for one search only: the folders may have changed since, and
        // the media analyses keep pointers to entries that Clear has freed.
        m_folderNames.clear();
        m_discProjectByContent.clear();
        m_mediaAnalyses.clear();
        Post({EventKind::Phase, nullptr, HDC_PHASE_PREPARING});
        const int recurse = m_includeSubfolders ? WALK_RECURSE : 0;
        // A first walk only counts folders, to give the progress range for the collecting walk. It
        // stops at kMaximumDepth, while the collecting walk goes deeper but sends no steps from
        // there on, so both arrive at the same number.
        int folderCount = 0;
        for (const std::string& folder : m_folders)
            folderCount += WalkFolder(folder, nullptr, WALK_COUNT_FOLDERS | WALK_DEPTH_LIMIT | recurse, 0,
                                      kMaximumDepth);
        const int walkFlags = WALK_COLLECT | WALK_STEP_PER_FOLDER | WALK_NO_STEP_AT_LIMIT | recurse;
        std::vector<std::string> projects, others;
        if (m_mode == HDC_MODE_CHOSEN_FILES) {
            Post({EventKind::Phase, nullptr, HDC_PHASE_ANALYSING});
            Post({EventKind::Range, nullptr, 0, int(m_chosen.size())});
            // Every chosen file gets its entry and its DELFILE_CHOSEN mark before the first one is
            // analysed, so the result does not depend on the order of choosing.
            for (const std::string& chosen : m_chosen)
                if (IsFile(chosen))
                    AddEntry(chosen, nullptr, DELFILE_CHOSEN, -1, nullptr);
            for (const std::string& chosen : m_chosen) {
                if (!IsFile(chosen))
                    continue;
                Post({EventKind::Step});
                Post({EventKind::Folder, nullptr, 0, 0, chosen});
                Analyze(chosen, nullptr, 0);
            }
            Post({EventKind::Phase, nullptr, HDC_PHASE_SEARCHING});
            Post({EventKind::Range, nullptr, 0, folderCount});
            const std::vector<SearchResultSet> sets = {{&kSearchProjectKinds, &projects, nullptr}};
            for (const std::string& folder : m_folders)
                WalkFolder(folder, &sets, walkFlags, 0, kMaximumDepth);
            Post({EventKind::Phase, nullptr, HDC_PHASE_ANALYSING});
            Post({EventKind::Range, nullptr, 0, int(projects.size())});
            // The projects found in the search folders are analysed as kept, after the chosen
            // ones. Equal flags for both cases mean that the capture folder makes no difference
            // here.
            AnalyzeProjects(projects, DELFILE_KEPT, DELFILE_KEPT);
            OfferCaptureProjects();
        } else {
            const std::vector<SearchResultSet> narrow = {{&kSearchProjectKinds, &projects, nullptr},
                                                         {&kSearchDerivedKinds, &others, nullptr},
                                                         {&kSearchDiscImageKinds, &others, nullptr}};
            const std::vector<SearchResultSet> broad = {{&kSearchProjectKinds, &projects, nullptr},
                                                        {&kSearchDiscImageKinds, &others, nullptr},
                                                        {&kSearchDerivedKinds, &others, nullptr},
                                                        {&kSearchEveryKind, &others, &kSearchProjectKinds}};
            Post({EventKind::Phase, nullptr, HDC_PHASE_SEARCHING});
            Post({EventKind::Range, nullptr, 0, folderCount});
            std::string exportFolder;
            (void)GetPathSettingStr(kWorkFolderExport, nullptr, &exportFolder, 0);
            // A missing setting stays empty and is not made canonical, so no search folder is then
            // taken for the export folder.
            const std::string exportCanonical = exportFolder.empty() ? std::string() : CanonicalPath(exportFolder);
            for (const std::string& folder : m_folders) {
                // Inside the export folder every file that is not a project is
                // a candidate; elsewhere only derived and disc-image files are.
                const bool inExport = !exportCanonical.empty() && (CanonicalPath(folder) == exportCanonical ||
                                                                   PathLiesInFolder(folder, exportFolder));
                // The sets are picked once per search folder and hold for its whole subtree; a
                // search folder above the export folder uses the narrow sets throughout.
                WalkFolder(folder, inExport ? &broad : &narrow, walkFlags, 0, kMaximumDepth);
            }
            Post({EventKind::Phase, nullptr, HDC_PHASE_ANALYSING});
            Post({EventKind::Range, nullptr, 0, int(projects.size() + others.size())});
            AnalyzeProjects(projects, DELFILE_WASTE_SEARCH | DELFILE_KEPT, DELFILE_WASTE_SEARCH);
            for (const std::string& other : others) {
                // Sent before the disc-image test, because the range counts every element of
                // "others", including those skipped below.
                Post({EventKind::Step});
                Post({EventKind::Folder, nullptr, 0, 0, other});
                CHDCFileName name(other.c_str());
                if (ListHolds(kSearchDiscImageKinds, name.Extension()) && !name.IsDiscImageFile(true))
                    continue;
                Analyze(other, nullptr, DELFILE_WASTE_SEARCH);
            }
            OfferFilesOfMovies();
        }
        // Comes before Finished, so that events still held reach the listeners ahead of it.
        FinishReadingOpenFiles(openFilesReader);
        Post({EventKind::Finished});
    } catch (const Stopped&) {
        // The entries found so far stay.
    }
    // Needed after a stop, which skips the call above: the reader writes to members, and a
    // std::thread must be joined before it is destroyed.
    FinishReadingOpenFiles(openFilesReader);
    m_running = false;
    {
        // The flag is atomic, yet it is set under the lock: otherwise a waiter could test it, miss
        // the change and go to sleep after the notification.
        std::lock_guard lock(m_queueLock);
        m_workerDone = true;
    }
    m_queueChanged.notify_all();
    // Sent even when nothing is queued, so that the window also hears of a stopped search, which
    // posts no Finished.
    if (m_notify)
        PostMessage(m_notify, WM_HDC_EVENTS, 0, 0);
}

void CHardDiskCleaner::AnalyzeProjects(const std::vector<std::string>& projects, uint32_t keptFlags,
                                       uint32_t recordingFlags)
{
    // Only the movies are read ahead; a name read for nothing costs only time.
    std::vector<std::string> movies;
    for (const std::string& project : projects)
        if (const char* extension = ExtensionOf(project.c_str());
            strcasecmp(extension, ".MVM") == 0 || strcasecmp(extension, ".MV_") == 0)
            movies.push_back(project);
    struct Reading {
        std::unique_ptr<CMovieRecordReader>& reader;
        // Releases the reader on a stop as well, when the exception leaves the loop below. The
        // guard refers to the member, so it may be set up before the reader is made.
        ~Reading() { reader.reset(); }
    } reading{m_movieReader};
    m_movieReader = std::make_unique<CMovieRecordReader>(std::move(movies), m_stopRequested);
    for (const std::string& project : projects) {
        Post({EventKind::Step});
        Post({EventKind::Folder, nullptr, 0, 0, project});
        // With two different flag values, projects in the capture folder take recordingFlags: in
        // the waste search they lack DELFILE_KEPT, which other projects get. With equal values the
        // folder test is spared.
        const bool recording = keptFlags != recordingFlags && CHDCFileName(project.c_str()).IsInCaptureFolder(true);
        Analyze(project, nullptr, recording ? recordingFlags : keptFlags);
    }
}

// Handles the files of a folder first and then its subfolders. The result is the number of
// subfolders when counting and the number of matches when collecting, summed over the levels
// walked. A folder that cannot be opened adds 0 and does not end the search.
int CHardDiskCleaner::WalkFolder(const std::string& path, const std::vector<SearchResultSet>* sets, int flags,
                                 int depth, int maximumDepth)
{
    if ((flags & WALK_DEPTH_LIMIT) && depth >= maximumDepth)
        return 0;
    if (!(flags & WALK_COUNT_FOLDERS))
        Post({EventKind::Folder, nullptr, 0, 0, path});
    std::string folder = ToNativePath(path.c_str());
    if (folder.empty())
        return 0;
    // The folder part of the path: a path without a trailing separator
    // names a file in its folder.
    if (folder.back() != '/')
        folder.erase(folder.find_last_of('/') + 1);
    // Closed on every way out: a stop leaves the loop by an exception.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir)
        return 0;
    int count = 0;
    std::vector<std::string> subfolders;
    while (dirent* e = readdir(dir.get())) {
        CheckCancel();
        if (e->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        bool isFolder = e->d_type == DT_DIR;
        // Some file systems do not report the type, so it is asked for. Links are not followed in
        // either case: a link to a folder is treated as a file, and the walk cannot run in circles
        // through it.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = fstatat(dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) {
            // The trailing slash is needed: without it the recursive call would take the last part
            // for a file name and read the parent folder again.
            subfolders.push_back(folder + e->d_name + "/");
            if (flags & WALK_COUNT_FOLDERS)
                ++count;
        } else if ((flags & WALK_COLLECT) && sets) {
            const char* extension = ExtensionOf(e->d_name);
            // A file goes to each set it matches, not just the first: with the broad sets "a.vob"
            // is put into the same output by two of them and counts twice.
            for (const SearchResultSet& set : *sets) {
                if (!SetMatches(set, extension))
                    continue;
                if (set.output)
                    set.output->push_back(folder + e->d_name);
                ++count;
            }
        }
        if (!IsEmpty())
            Post({EventKind::Visited, nullptr, isFolder ? 1 : 0, 0, e->d_name});
    }
    // readdir gives no fixed order; sorting makes the subfolders come in the same order in each
    // search.
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& sub : subfolders) {
        // Keeps the steps equal to the folders counted beforehand: with a maximum of 5, subfolders
        // found at depths 0 to 4 send a step, and those found at depth 5 or more are walked
        // without one. Without WALK_RECURSE the direct subfolders are counted and stepped but not
        // entered.
        if ((flags & WALK_STEP_PER_FOLDER) && (depth < maximumDepth || !(flags & WALK_NO_STEP_AT_LIMIT)))
            Post({EventKind::Step});
        if (flags & WALK_RECURSE)
            count += WalkFolder(sub, sets, flags, depth + 1, maximumDepth);
    }
    return count;
}
