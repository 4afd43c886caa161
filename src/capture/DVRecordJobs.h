// The jobs of the DV recording dialog and the scene sink of its device.
// A job is a record item: an immediate recording, a scheduled one between
// a start and an end point on the tape (ATN), or a still picture. The
// scheduled jobs are recorded unattended by the batch thread, which winds
// the tape to each job through the device's numbered requests, records
// the range with the device's limiter and hands the job back to the
// dialog. The scene sink queues the limiter's scene and file reports
// (from the limiter's streaming thread) until the dialog moves them into
// the files of the job they belong to.
#pragma once

#include "capture/RecordItem.h"

#include "platform/mfc/Collections.h"
#include "tvcapture/DvFilters.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class IZQDVController;
class IZQUserInterfaceCallback;

// Job states (the record item's flags word).
constexpr uint32_t DV_JOB_IMMEDIATE = 0, DV_JOB_RECORDED = 0x8, DV_JOB_START_POINT = 0x11, DV_JOB_COMPLETE = 0x12;
// Messages of scheduling.
constexpr UINT DV_MSG_END_BEFORE_START = 147, DV_MSG_NO_START_POINT = 148;
// Tape before a job's start that the batch winds back to (7.2 s).
constexpr uint32_t kDvPreRollAtn = 2160;

// SetMode notices of the job list to its dialog: code 2 lists a job (kind
// 0: new, without thumbnail; kind 1: recorded, its scenes and thumbnail),
// code 4 removes one.
constexpr uint32_t DV_MODE_ENABLE = 1, DV_MODE_JOB = 2, DV_MODE_REMOVE_JOB = 4;
struct DvJobNotice {
    int32_t kind;
    int32_t row; // the record list's row, written back
    RecordItem* job;
};
struct DvRemoveNotice {
    int32_t kind; // 1
    RecordItem* job;
};

// Where the batch winds the tape to before the job's start.
uint32_t DvPreRollPosition(uint32_t start);

class CSceneFinderProxy : public IDANotifyEvent {
public:
    virtual ~CSceneFinderProxy();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    // The sink lives as long as its dialog: no count.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // From the limiter's thread: the record is copied into the queue.
    HRESULT Notify(const SceneMarkerInfo* record) override;

    void ClearPending();
    void DropLastNotification();
    // The queued scenes into the job's files in order; a file report ends a file's share.
    void MoveToJobFiles(RecordItem* job);
    int PendingCount();

private:
    std::mutex m_lock;
    CList<SceneMarkerInfo*> m_pending;
};

// What the job list asks of its dialog.
class IDVRecordJobOwner {
public:
    virtual DWORD CurrentCaptureFlags() = 0;
    // The window the preview comes back into after a job.
    virtual HWND PreviewWindow() = 0;
    // A file of the name exists (the message is shown).
    virtual bool FileNameTaken(const char* videoName) = 0;
    virtual void ShowMessage(UINT id) = 0;
    // The start and end of a scheduled recording typed by the user; false when cancelled.
    virtual bool AskStartAndEnd(uint32_t* start, uint32_t* end, double frameRate) = 0;
    // The folder of the recordings, whose free space a job records.
    virtual std::string CaptureFolder() = 0;

protected:
    ~IDVRecordJobOwner() = default;
};

class CDVRecordJobList {
public:
    CDVRecordJobList(IZQDVController* device, IDVRecordJobOwner* owner, IZQUserInterfaceCallback* callback);
    ~CDVRecordJobList();
    CDVRecordJobList(const CDVRecordJobList&) = delete;
    CDVRecordJobList& operator=(const CDVRecordJobList&) = delete;

    // 0 always; nothing without transport or while a start point is open.
    int AddStartPoint(DWORD flags, const char* videoName, const char* audioName);
    bool SetEndPoint(DWORD flags, const char* videoName, const char* audioName, const char* tapeLabel);
    bool EnterStartEndPoints(DWORD flags, const char* videoName, const char* audioName, const char* tapeLabel,
                             uint32_t currentAtn, double frameRate);
    // Deletes the files the job lists with their companions, and the job.
    void RemoveJob(RecordItem* job);
    static bool IsJobPending(const RecordItem* job);
    static bool IsJobRecorded(const RecordItem* job) { return (job->flags & DV_JOB_RECORDED) != 0; }
    int CountRecorded() const;
    // A complete scheduled job waits to be recorded.
    bool HasPendingScheduledJob() const;

    // Puts the job at the head (index 0, the newest) with a reference.
    void AddItem(RecordItem* job);
    bool GetItemAt(int index, RecordItem** job) const;
    int GetCount() const { return int(m_jobs.GetCount()); }

    void StartBatch();
    // Ends the waits of a running job; the thread finishes by itself.
    void StopBatch();
    // StopBatch, then waits for the thread (never from the thread itself).
    void StopAndJoinBatch();
    bool BatchRunning() const { return m_batchRunning; }
    void ClearBatchRunning() { m_batchRunning = false; }

    // Notification 1017 and 1018 of the capture engine (the deferred connect).
    bool deferredConnectArmed = false;
    uint32_t deferredConnectTime = 0;

private:
    void RunBatch();
    bool RunJob(RecordItem* job);
    RecordItem* MakeJob(DWORD flags, const char* videoName, const char* audioName, uint32_t start);
    void FillNames(RecordItem* job, DWORD flags, const char* videoName, const char* audioName);
    bool TapePosition(int32_t* position);
    RecordItem* OpenStartPointJob() const;

    CList<RecordItem*> m_jobs;
    IZQDVController* m_device;
    IDVRecordJobOwner* m_owner;
    IZQUserInterfaceCallback* m_callback;
    bool m_noOpenStartPoint = true;
    std::atomic<bool> m_batchRunning{false};
    std::atomic<bool> m_continue{false};
    std::thread m_batch;
};
