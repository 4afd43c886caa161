// Where raw MPEG-2 sections come from: a tuner's section filter opens a
// stream of one PID and table id (optionally one table id extension) and
// fills the buffers it is given, one section per buffer. The digital
// tuners implement IMpeg2Data; the event worker reads through it.
#pragma once

#include "platform/win32/Types.h"

#include <memory>

struct MPEG2_FILTER {
    BYTE bVersionNumber = 0;
    WORD wFilterSize = 0;
    BOOL fSpecifyTableIdExtension = FALSE;
    WORD TableIdExtension = 0;
};

class IMpeg2SectionStream {
public:
    virtual ~IMpeg2SectionStream() = default;
    // Hands the stream a buffer for its next section; false when it cannot take it.
    virtual bool SupplyDataBuffer(BYTE* data, DWORD size) = 0;
    // Without waiting: true once the supplied buffer was filled, with the
    // bytes read in *result (negative when the read failed).
    virtual bool TakeFilledBuffer(LONG* result) = 0;
};

class IMpeg2Data {
public:
    virtual ~IMpeg2Data() = default;
    // Null when no stream can be opened for the PID and table id.
    virtual std::unique_ptr<IMpeg2SectionStream> GetStreamOfSections(WORD pid, BYTE tableId,
                                                                     const MPEG2_FILTER* filter) = 0;
};
