// The operations through which the capture run drives a capture dialog: the
// analog and screen capture dialog and the DV recording dialog both answer
// them, and the run reads their recordings back once the dialog has closed.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
class RecordItem;

class CCaptureDlgBase {
public:
    virtual ~CCaptureDlgBase() = default;

    // The project the recording is for.
    virtual void SetProject(ProjektInfo* project) = 0;
    // Runs the dialog; IDOK means the recordings are to be used.
    virtual INT_PTR DoModal() = 0;
    // The command argument the dialog was opened with.
    virtual int GetCommand() = 0;
    // The capture flags (CAPTURE_FLAG_* of capture/CaptureRun.h) chosen in the dialog.
    virtual DWORD GetStoredCaptureFlags() = 0;
    virtual int GetRecordedCount() = 0;
    // Burn the disc project right after the recording.
    virtual bool IsBurnRequested() = 0;
    // The recording at index (0 the newest) below GetRecordedCount(); no
    // reference is taken for the caller. False outside the range.
    virtual bool GetRecordedItem(int index, RecordItem** item) = 0;
    // The recording holds files.
    virtual bool IsItemRecorded(RecordItem* item) = 0;
    // The same option as IsBurnRequested.
    virtual bool GetBurnAfterRecording() = 0;
    // The disc type for that burning.
    virtual int GetBurnDiscType() = 0;
};
