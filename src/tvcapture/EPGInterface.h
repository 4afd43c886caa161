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
};
