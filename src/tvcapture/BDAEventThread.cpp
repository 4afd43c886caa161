// The digital tuner's programme-guide worker for the recorder: started on
// the tuned channel over the graph's sections filter, asked for the
// channel's running event, the state of the schedule's request and the
// broadcast time, and ended with the graph.
#include "tvcapture/BDACaptureCtrl.h"

#include "platform/dshow/Mpeg2Filters.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/EventWorker.h"

namespace {

// The recorder's "VidRecFlags" bits that ask for the broadcast time and
// for the schedule in the background.
constexpr int32_t kVidRecSyncSystemTime = 0x200, kVidRecScheduleInBackground = 0x400;

int EventWorkerFlagsOfRecorder()
{
    int flags = 0;
    if (SaveSampleBase.VidRecFlags & kVidRecSyncSystemTime)
        flags |= EVENT_WORKER_TIME; // the broadcast time is kept, never set as the clock
    if (SaveSampleBase.VidRecFlags & kVidRecScheduleInBackground)
        flags |= EVENT_WORKER_SCHEDULED;
    return flags;
}

} // namespace

bool CBDACaptureCtrl::StartEventThread() { return StartGuideWorker(EventWorkerFlagsOfRecorder()); }

bool CBDACaptureCtrl::StartGuideWorker(int mode)
{
    EndEventThread();
    // Without a tuned channel or a sections filter the guard takes no program.
    std::shared_ptr<IMpeg2Data> sections = m_sections ? GetMpeg2Data(m_sections) : nullptr;
    auto guard = std::make_shared<CEventWorkerThreadGuard>(mode);
    if (!guard->SetProgram(std::move(sections), CurrentService()) || !StartTempEventThread(guard))
        return false;
    m_eventGuard = std::move(guard);
    return true;
}

void CBDACaptureCtrl::EndEventThread() { EndTempEventThread(m_eventGuard); }

int CBDACaptureCtrl::EventWorkerMode() const { return m_eventGuard ? int(m_eventGuard->requestFlags) : -1; }

bool CBDACaptureCtrl::IsCurrentEventComplete() { return m_eventGuard && m_eventGuard->currentDone; }

void CBDACaptureCtrl::SetFirstEvent()
{
    // While the guide collects, its events are read from the request's table.
    if (m_eventGuard && !m_epgCollecting)
        m_eventGuard->SetFirstEvent();
    else if (m_epgTable)
        m_epgTable->ResetEventIteration();
}

bool CBDACaptureCtrl::GetNextCurrentEvent(TZQEvent* event)
{
    return m_eventGuard && m_eventGuard->GetNextCurrentEvent(event);
}

int CBDACaptureCtrl::GetScheduledState(char* fromFile)
{
    if (fromFile)
        *fromFile = 0;
    return m_eventGuard ? m_eventGuard->GetScheduledState(fromFile) : 0;
}

bool CBDACaptureCtrl::GetBroadcastTime(CTime* time) { return m_eventGuard && m_eventGuard->GetBroadcastTime(time); }
