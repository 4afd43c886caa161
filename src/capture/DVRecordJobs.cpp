/*
 * Keeps the recording jobs newest first and records the pending ones from a thread of its own,
 * oldest first. The dialog adds a job whole or as a start point that an end point completes; the
 * batch then drives the tape through each job and reports it through the callback. The list holds
 * one reference to each job, and m_continue carries a stop into the running job. Scene reports
 * take a separate way: they queue under the sink's own lock until they are moved into a job's
 * files.
 */
#include "capture/DVRecordJobs.h"

#include "core/File.h"
#include "core/Logger.h"
#include "import/ProgressCallback.h"
#include "platform/com/Com.h"
#include "projectfiles/DerivedFileNames.h"
#include "tvcapture/DVController.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The limit block of a job and the records it points to.
struct DvJobLimit {
    uint32_t counters[10] = {};
    DvRangeDescription range{};
    // Holds the addresses of the two members above, so the whole struct must stay in place while
    // the device uses the block.
    DvLimitBlock block{};
};

// True only for a direct child of the folder: with root C:\cap, C:\cap\a.avi passes and
// C:\cap\sub\a.avi does not. Both sides are made canonical first, so ".." and links cannot make a
// path look nearer than it is. The deletions below depend on this test.
bool InsideFolder(const std::string& path, const std::string& folder)
{
    // Without a capture folder nothing counts as inside, so nothing gets deleted.
    if (folder.empty())
        return false;
    std::error_code error;
    const std::filesystem::path parent =
        std::filesystem::weakly_canonical(std::filesystem::path(path), error).parent_path();
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    return !error && parent == root;
}

// The file and its companions of the same name, each only inside the folder.
void DeleteWithCompanions(const std::string& path, const std::string& folder)
{
    if (path.empty() || !InsideFolder(path, folder))
        return;
    std::vector<std::string> companions;
    CollectMediaFileVariants(path.c_str(), &companions);
    const std::string stem = std::filesystem::path(path).stem().string();
    // The collected variants are filtered again: the stem must match exactly and the file must lie
    // in the folder itself.
    for (const std::string& companion : companions)
        if (std::filesystem::path(companion).stem() == stem && InsideFolder(companion, folder) &&
            FileExists(companion.c_str()))
            RemoveFile(companion.c_str(), false);
    // The file may have been among the companions and be gone already, hence the second look.
    if (FileExists(path.c_str()))
        RemoveFile(path.c_str(), false);
}

// Cuts a text that is too long to the field's size, always ends it with a zero, and writes an
// empty text for null.
void CopyText(char* target, size_t size, const char* text) { std::snprintf(target, size, "%s", text ? text : ""); }

} // namespace

// The comparison keeps the unsigned subtraction from wrapping near the start of the tape: 5000
// gives 2840, while 1000 and 2160 give 0.
uint32_t DvPreRollPosition(uint32_t start) { return start <= kDvPreRollAtn ? 0 : start - kDvPreRollAtn; }

// ---- scene sink ----------------------------------------------------------------------------

CSceneFinderProxy::~CSceneFinderProxy() { ClearPending(); }

HRESULT CSceneFinderProxy::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // No reference is counted for the pointer handed out, so its user must let go of it before the
    // sink is destroyed.
    if (iid != IID_IDANotifyEvent && iid != IID_IUnknown)
        return E_NOINTERFACE;
    *object = static_cast<IDANotifyEvent*>(this);
    return S_OK;
}

HRESULT CSceneFinderProxy::Notify(const SceneMarkerInfo* record)
{
    if (!record)
        return E_FAIL;
    // The queue owns this copy until it is dropped or moved to a file. A failed allocation becomes
    // a return code, so no exception runs into the calling streaming thread.
    auto* copy = new (std::nothrow) SceneMarkerInfo(*record);
    if (!copy)
        return E_FAIL;
    int64_t milliseconds = 0;
    // Copied out bytewise because the record is a raw byte block; the trace shows only the low 32
    // bits.
    std::memcpy(&milliseconds, record->bytes + 32, sizeof milliseconds);
    TracePrintf("Scene Notification: %d\n", int(uint32_t(milliseconds)));
    // Taken only after the allocation and the trace, so the lock is held just for the append.
    std::lock_guard lock(m_lock);
    m_pending.AddTail(copy);
    return S_OK;
}

void CSceneFinderProxy::ClearPending()
{
    std::lock_guard lock(m_lock);
    while (!m_pending.IsEmpty())
        delete m_pending.RemoveHead();
}

// Removes the newest report still queued; one already moved into a file stays there.
void CSceneFinderProxy::DropLastNotification()
{
    std::lock_guard lock(m_lock);
    if (!m_pending.IsEmpty())
        delete m_pending.RemoveTail();
}

int CSceneFinderProxy::PendingCount()
{
    std::lock_guard lock(m_lock);
    return int(m_pending.GetCount());
}

// Deals the queue out in file order. With files A and B and the queue scene 1, scene 2, next file,
// scene 3, A gets scenes 1 and 2 and B gets scene 3. Two file reports in a row leave a file
// without scenes, and whatever follows the last file's end report stays queued.
void CSceneFinderProxy::MoveToJobFiles(RecordItem* job)
{
    if (!job)
        return;
    std::lock_guard lock(m_lock);
    for (POSITION p = job->PhysFiles().GetHeadPosition(); p;) {
        CPhysFile* file = job->PhysFiles().GetNext(p);
        bool fileEnded = false;
        while (!m_pending.IsEmpty() && !fileEnded) {
            SceneMarkerInfo* record = m_pending.RemoveHead();
            uint32_t type = 0;
            std::memcpy(&type, record->bytes + 40, sizeof type);
            fileEnded = type == SCENE_EVENT_NEXT_FILE;
            // A scene's record passes to the file's marker list without a copy; records of other
            // types, the file report included, have done their work and are deleted.
            if (type == SCENE_EVENT_SCENE)
                file->markers.AddTail(record);
            else
                delete record;
        }
    }
}

// ---- job list ------------------------------------------------------------------------------

CDVRecordJobList::CDVRecordJobList(IZQDVController* device, IDVRecordJobOwner* owner,
                                   IZQUserInterfaceCallback* callback)
    : m_device(device), m_owner(owner), m_callback(callback)
{
}

CDVRecordJobList::~CDVRecordJobList()
{
    // The batch thread walks the list and uses the device, so it must have ended before the jobs
    // are released.
    StopAndJoinBatch();
    while (!m_jobs.IsEmpty())
        m_jobs.RemoveHead()->Release();
}

void CDVRecordJobList::AddItem(RecordItem* job)
{
    if (!job)
        return;
    // The list takes a reference of its own here; the caller keeps its own.
    job->AddRef();
    m_jobs.AddHead(job);
}

// Hands out a borrowed pointer without adding a reference. On a bad index the target is left
// untouched.
bool CDVRecordJobList::GetItemAt(int index, RecordItem** job) const
{
    if (!job || index < 0 || index >= GetCount())
        return false;
    POSITION p = m_jobs.GetHeadPosition();
    for (int i = 0; i < index; ++i)
        m_jobs.GetNext(p);
    *job = m_jobs.GetNext(p);
    return true;
}

bool CDVRecordJobList::IsJobPending(const RecordItem* job)
{
    // An end equal to the start still counts as pending; a job without a file name does not.
    return job && job->end >= job->start && job->filePath[0] && !(job->flags & DV_JOB_RECORDED);
}

int CDVRecordJobList::CountRecorded() const
{
    int count = 0;
    for (POSITION p = m_jobs.GetHeadPosition(); p;)
        count += IsJobRecorded(m_jobs.GetNext(p)) ? 1 : 0;
    return count;
}

bool CDVRecordJobList::HasPendingScheduledJob() const
{
    for (POSITION p = m_jobs.GetHeadPosition(); p;) {
        const RecordItem* job = m_jobs.GetNext(p);
        // Bit 0x2 is set in DV_JOB_COMPLETE (0x12) but not in DV_JOB_START_POINT (0x11) or
        // DV_JOB_IMMEDIATE (0), so open and immediate jobs are passed over.
        if ((job->flags & 0x2) && IsJobPending(job))
            return true;
    }
    return false;
}

// Asks the device afresh on each call and gives the interface back at once. False means there is
// no position to use.
bool CDVRecordJobList::TapePosition(int32_t* position)
{
    IZQDevTransport* transport = nullptr;
    if (!m_device || FAILED(m_device->QueryInterface(IID_IZQDevTransport, reinterpret_cast<void**>(&transport))))
        return false;
    const int32_t size = 4;
    const bool read = SUCCEEDED(transport->GetTransportValue(1, &size, position, 1));
    transport->Release();
    return read;
}

// The second path is filled only when flag 0x4 is set and emptied otherwise. The title is the
// video name without folder and extension: tape01.avi gives tape01.
void CDVRecordJobList::FillNames(RecordItem* job, DWORD flags, const char* videoName, const char* audioName)
{
    CopyText(job->filePath, sizeof job->filePath, videoName);
    CopyText(job->secondPath, sizeof job->secondPath, (flags & 0x4) ? audioName : "");
    CopyText(job->title, sizeof job->title, std::filesystem::path(videoName ? videoName : "").stem().c_str());
}

RecordItem* CDVRecordJobList::MakeJob(DWORD flags, const char* videoName, const char* audioName, uint32_t start)
{
    auto* job = new RecordItem();
    job->start = start;
    job->flags = DV_JOB_START_POINT;
    job->recordFlags = flags;
    FillNames(job, flags, videoName, audioName);
    return job;
}

// Looks at the head alone and compares the whole flags word, so the open job is found only while
// no other job was put in front of it.
RecordItem* CDVRecordJobList::OpenStartPointJob() const
{
    RecordItem* head = m_jobs.IsEmpty() ? nullptr : m_jobs.GetHead();
    return head && head->flags == DV_JOB_START_POINT ? head : nullptr;
}

int CDVRecordJobList::AddStartPoint(DWORD flags, const char* videoName, const char* audioName)
{
    int32_t position = 0;
    if (!TapePosition(&position) || !m_noOpenStartPoint)
        return 0;
    RecordItem* job = MakeJob(flags, videoName, audioName, uint32_t(position));
    m_jobs.AddHead(job); // the list keeps the maker's reference
    m_noOpenStartPoint = false;
    if (m_callback) {
        // The notice lives on the stack and is valid only during the call.
        DvJobNotice notice{0, 0, job};
        m_callback->SetMode(DV_MODE_JOB, &notice, sizeof notice);
    }
    return 0;
}

bool CDVRecordJobList::SetEndPoint(DWORD flags, const char* videoName, const char* audioName, const char* tapeLabel)
{
    int32_t position = 0;
    if (!TapePosition(&position))
        return false;
    if (m_noOpenStartPoint) {
        m_owner->ShowMessage(DV_MSG_NO_START_POINT);
        return false;
    }
    // Asked before the job is touched, so a taken name leaves the start point open for another
    // try.
    if (m_owner->FileNameTaken(videoName))
        return false;
    RecordItem* job = OpenStartPointJob();
    if (!job)
        return false;
    // An end at the very start is refused too: a start of 5000 needs at least 5001.
    if (job->start >= uint32_t(position)) {
        m_owner->ShowMessage(DV_MSG_END_BEFORE_START);
        return false;
    }
    CopyText(job->text1, sizeof job->text1, tapeLabel);
    job->end = uint32_t(position);
    // The names are written again because title or flags may have changed since the start point
    // was set.
    FillNames(job, flags, videoName, audioName);
    job->flags = DV_JOB_COMPLETE;
    m_noOpenStartPoint = true;
    if (m_callback)
        m_callback->SetMode(DV_MODE_JOB, nullptr, 0);
    return true;
}

bool CDVRecordJobList::EnterStartEndPoints(DWORD flags, const char* videoName, const char* audioName,
                                           const char* tapeLabel, uint32_t currentAtn, double frameRate)
{
    // An open start point is completed rather than doubled; without one, both fields are offered
    // the current position. A new job is made only after the user confirmed, so cancelling leaves
    // the list as it was.
    RecordItem* job = m_noOpenStartPoint ? nullptr : OpenStartPointJob();
    uint32_t start = job ? job->start : currentAtn, end = currentAtn;
    if (!m_owner->AskStartAndEnd(&start, &end, frameRate))
        return false;
    if (!job) {
        job = MakeJob(flags, videoName, audioName, start);
        m_jobs.AddHead(job);
        if (m_callback) {
            DvJobNotice notice{0, 0, job};
            m_callback->SetMode(DV_MODE_JOB, &notice, sizeof notice);
        }
    }
    job->start = start;
    job->end = end;
    CopyText(job->text1, sizeof job->text1, tapeLabel);
    FillNames(job, flags, videoName, audioName);
    job->flags = DV_JOB_COMPLETE;
    if (m_callback)
        m_callback->SetMode(DV_MODE_JOB, nullptr, 0);
    m_noOpenStartPoint = true;
    return true;
}

// Acts only on a job found in the list, and deletes only files directly inside the capture folder,
// so recordings elsewhere stay on disk.
void CDVRecordJobList::RemoveJob(RecordItem* job)
{
    POSITION at = job ? m_jobs.Find(job) : nullptr;
    if (!at)
        return;
    const std::string folder = m_owner->CaptureFolder();
    if (job->secondPath[0] && InsideFolder(job->secondPath, folder) && FileExists(job->secondPath))
        RemoveFile(job->secondPath, false);
    for (POSITION p = job->PhysFiles().GetHeadPosition(); p;) {
        DeleteWithCompanions(job->PhysFiles().GetNext(p)->path, folder);
        DeleteWithCompanions(job->secondPath, folder);
    }
    // If the open start point goes with its job, the flag must be raised again, or AddStartPoint
    // would ignore further start points.
    if (!IsJobPending(job) || job->flags == DV_JOB_START_POINT)
        m_noOpenStartPoint = true;
    // The node goes first, since Release may destroy the job it points to.
    m_jobs.RemoveAt(at);
    job->Release();
}

// ---- batch ---------------------------------------------------------------------------------

void CDVRecordJobList::StartBatch()
{
    // A std::thread that is still joinable must not be assigned to, as that ends the program; a
    // finished one has to be joined as well.
    StopAndJoinBatch();
    // Both flags are set before the thread starts because it tests them at once. m_batchRunning
    // stays set after the thread has ended, until ClearBatchRunning is called.
    m_batchRunning = true;
    m_continue = true;
    m_batch = std::thread([this] {
        RunBatch();
        StopBatch();
    });
}

void CDVRecordJobList::StopBatch()
{
    // Cleared before the abort, so that a request returning because of it finds the stop and the
    // job takes no further step.
    m_continue = false;
    IZQDevTransport* transport = nullptr;
    if (m_device && SUCCEEDED(m_device->QueryInterface(IID_IZQDevTransport, reinterpret_cast<void**>(&transport)))) {
        transport->ExecuteTransport(DV_REQUEST_ABORT, nullptr, nullptr, 0);
        transport->Release();
    }
    if (m_callback)
        m_callback->CloseProgress();
}

void CDVRecordJobList::StopAndJoinBatch()
{
    // The thread cannot wait for itself, so a call from within the batch returns without doing
    // anything.
    if (!m_batch.joinable() || m_batch.get_id() == std::this_thread::get_id())
        return;
    StopBatch();
    m_batch.join();
}

void CDVRecordJobList::RunBatch()
{
    // The oldest job first; the list changes only on the dialog's thread
    // while the batch runs, never behind the node visited.
    POSITION p = m_jobs.GetTailPosition();
    while (p && m_batchRunning) {
        // Moves p on before the job runs, so the walk no longer depends on this job's node.
        RecordItem* job = m_jobs.GetPrev(p);
        if (!IsJobPending(job))
            continue;
        // Keeps the job alive should it be removed from the list while it is recorded.
        job->AddRef();
        const bool transport = RunJob(job);
        job->Release();
        if (!transport)
            break;
    }
}

// Stops the tape, winds it to the pre-roll, swaps the preview for a capture and plays; after the
// range it stops both and rebuilds the preview. A start of 10000 is located at 7840, which gives
// the tape time to run before the range begins. False means only that there is no transport, which
// ends the batch; a job that failed returns true, so the next one is still tried.
bool CDVRecordJobList::RunJob(RecordItem* job)
{
    job->freeSpace = GetDiskFreeBytes(m_owner->CaptureFolder().c_str());
    // The flags in force when the job runs replace those it was scheduled with, and 0x4 is always
    // added.
    job->recordFlags = m_owner->CurrentCaptureFlags() | 0x4;
    IZQDevTransport* transport = nullptr;
    if (!m_device || FAILED(m_device->QueryInterface(IID_IZQDevTransport, reinterpret_cast<void**>(&transport))))
        return false;
    DvJobLimit limit;
    limit.range.start = job->start;
    limit.range.end = job->end;
    IJYNotify* notify = nullptr;
    (void)m_device->QueryInterface(IID_IJYNotify, reinterpret_cast<void**>(&notify));
    limit.block = DvLimitBlock{{0, 0}, 8, limit.counters, &limit.range, notify, 1};
    IUnknown* sampleSide = nullptr;
    (void)job->QueryInterface(IID_IJYBufferCallback, reinterpret_cast<void**>(&sampleSide));

    // 4 goes with requests that use one parameter, 12 with the one that uses three.
    const int32_t word = 4, words = 12;
    const auto request = [&](int32_t id, const int32_t* size, uintptr_t p0, uintptr_t p1, uintptr_t p2, int32_t type) {
        const uintptr_t parameters[3] = {p0, p1, p2};
        return transport->ExecuteTransport(id, size, parameters, type);
    };
    // Each step passes through this test, so the first failure or a stop skips the rest of the
    // chain.
    const auto go = [&](HRESULT hr) { return SUCCEEDED(hr) && m_continue; };
    bool ok = go(request(DV_REQUEST_POST_COMMAND, &word, DV_CMD_STOP, 0, 0, 0)) &&
              go(request(DV_REQUEST_LOCATE, &word, DvPreRollPosition(job->start), 0, 0, 1)) &&
              go(request(DV_REQUEST_POST_COMMAND, &word, DV_CMD_STOP, 0, 0, 0)) &&
              go(request(DV_REQUEST_RELEASE_PREVIEW, nullptr, 0, 0, 0, 0)) &&
              go(request(DV_REQUEST_BUILD_CAPTURE, &words, uintptr_t(static_cast<IZQRecordItem*>(job)),
                         uintptr_t(sampleSide), uintptr_t(&limit.block), 0)) &&
              go(request(DV_REQUEST_POST_COMMAND, &word, DV_CMD_PLAY, 0, 0, 0));
    if (ok) {
        // The range-ended request follows even when the start failed; its last argument is 1 only
        // if the start request succeeded and nobody stopped the batch.
        const bool reached = SUCCEEDED(request(DV_REQUEST_START, nullptr, 0, 0, 0, 1));
        (void)request(DV_REQUEST_RANGE_ENDED, nullptr, 0, 0, 0, reached && m_continue ? 1 : 0);
        ok = go(request(DV_REQUEST_POST_COMMAND, &word, DV_CMD_STOP, 0, 0, 0)) &&
             go(request(DV_REQUEST_STOP_CAPTURE, nullptr, 0, 0, 0, 0));
        // The job is recorded whether the preview comes back or not.
        if (ok)
            (void)request(DV_REQUEST_BUILD_PREVIEW, &word, uintptr_t(m_owner->PreviewWindow()), 0, 0,
                          (job->recordFlags & 0x2) ? 9 : 8);
    }
    if (!m_continue) {
        // A stop between the steps still ends the recording of this job.
        (void)request(DV_REQUEST_STOP_CAPTURE, nullptr, 0, 0, 0, 0);
    }
    // Sent only when each step succeeded without a stop, and on the batch thread, so the receiver
    // must cope with that. The recorded flag is not set here.
    if (ok && m_callback) {
        DvJobNotice notice{1, 0, job};
        m_callback->SetMode(DV_MODE_JOB, &notice, sizeof notice);
    }
    if (IZQStatus* status = nullptr;
        ok && SUCCEEDED(m_device->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)))) {
        status->SetStatus(nullptr, 0, DV_STATUS_REPAIR_SUBFILE);
        status->Release();
    }
    // Given back only now because the limit block and the capture were handed these interfaces.
    if (notify)
        notify->Release();
    if (sampleSide)
        sampleSide->Release();
    transport->Release();
    return true;
}
