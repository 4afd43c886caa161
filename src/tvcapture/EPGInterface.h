// The programme-guide side of the digital capture controller, as the
// guide's data manager uses it. Every operation has a neutral answer here;
// the digital tuner's controller gives the real ones.
#pragma once

#include "platform/mfc/Time.h"
#include "tvcapture/ProgrammeGuideEvent.h"

struct CHANNEL_LIST_ENTRY;

// The digital tuner's look-up of a channel entry by service id.
class IServiceChannelLookup {
public:
    virtual ~IServiceChannelLookup() = default;
    virtual CHANNEL_LIST_ENTRY* FindChannelEntryByServiceId(int serviceId) = 0;
};

class CEPGInterface {
public:
    virtual ~CEPGInterface() = default;
    // Starts the interface's own request of events up to `end`; false when it cannot.
    virtual bool RequestEPGInfo(int firstTime, CTime end) { return (void)firstTime, (void)end, false; }
    virtual void SetFirstEvent() {}
    // True when the request is complete; the percent done in *percent.
    virtual bool GetEPGRequestState(int* percent)
    {
        if (percent)
            *percent = 0;
        return false;
    }
    // The next event of the request into *event; false when none is left.
    virtual bool GetNextEvent(TZQEvent* event) { return (void)event, false; }
    virtual void EndEPGRequest() {}
    // Hands every stored event to the sink.
    virtual void TransferEvents(IServiceEventSink* sink) { (void)sink; }

    // The tuned channel's worker: its running and next event, the
    // background request of its schedule and the broadcast time. Starting
    // it again starts over; false when it cannot start.
    virtual bool StartEventThread() { return false; }
    virtual bool IsCurrentEventComplete() { return false; }
    // The next of the running and next event into *event (SetFirstEvent starts over).
    virtual bool GetNextCurrentEvent(TZQEvent* event) { return (void)event, false; }
    // Non-zero once the schedule's request has finished; *fromFile tells
    // whether its events came from the event file rather than the broadcast.
    virtual int GetScheduledState(char* fromFile)
    {
        if (fromFile)
            *fromFile = 0;
        return 0;
    }
    // The broadcast's time now; false while none has been received.
    virtual bool GetBroadcastTime(CTime* time) { return (void)time, false; }
};
