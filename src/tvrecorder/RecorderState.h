// The TV recorder's program-wide words: the recorder flag word of the saved
// settings, the start bits of the program's flag word and the tests on the
// recorder state (their values beside the state in SampleBase).
#pragma once

#include "audio/SampleBase.h"

#include <cstdint>

// The VidRecFlags bits of SaveSampleBase.
constexpr uint32_t VRF_MAXIMIZED = 0x2, VRF_TOPMOST = 0x4, VRF_FIRST_START_DONE = 0x8, VRF_BURN_AFTER_RECORD = 0x10,
                   VRF_DETECT_COMMERCIALS = 0x20, VRF_STATUSBAR_VISIBLE = 0x80, VRF_FULLSCREEN = 0x100,
                   VRF_SYNC_SYSTEM_TIME = 0x200, VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND = 0x400,
                   VRF_PREFER_DOLBY_DIGITAL = 0x800, VRF_RECORD_TO_CAPTURE_FOLDER = 0x1000,
                   VRF_AUDIO_CHANNEL_INFO = 0x2000, VRF_DIGITAL_LIVE_OPEN = 0x4000;
constexpr uint32_t VRF_DEFAULT = VRF_STATUSBAR_VISIBLE | VRF_DETECT_COMMERCIALS |
                                 VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND;

// The marks of a recording's project: made by the recorder, and written to
// the capture folder.
constexpr uint32_t kRecorderProjectFlag = 0x8000, kRecordToCaptureFolderFlag = 0x1000;

// The start bits of sb_Flags: either makes closing the recorder close the program.
constexpr uint32_t RECORDER_START_MASK = SB_FLAG_STARTED_FOR_RECORDER | SB_FLAG_STARTED_FOR_MEDIA_CENTER;

// CaptureOptionFlags: the automatic processing of recordings.
constexpr int32_t CAPTURE_OPTION_FIND_COMMERCIALS = 0x08, CAPTURE_OPTION_CHAPTERS = 0x10, CAPTURE_OPTION_SCENES = 0x20;

// The recorder state of the program (stopped before the root record exists).
inline int32_t RecorderState() { return SampleBase ? SampleBase->sb_nVideoRecorderState : VRS_STOPPED; }

inline bool IsRecordingState(int32_t state)
{
    return state == VRS_RECORD || state == VRS_RECORD_TIMESHIFT || state == VRS_RECORD_DIGITAL;
}
inline bool IsLiveState(int32_t state) { return state == VRS_LIVE || state == VRS_LIVE_DIGITAL; }
inline bool IsLiveOrRecording(int32_t state)
{
    return state == VRS_LIVE || state == VRS_RECORD || state == VRS_LIVE_DIGITAL || state == VRS_RECORD_DIGITAL;
}
// The picture comes from a project: a playback, or the file a timeshift records.
inline bool IsProjectPictureState(int32_t state) { return state == VRS_PLAYBACK || state == VRS_RECORD_TIMESHIFT; }
inline bool IsDigitalState(int32_t state) { return state == VRS_LIVE_DIGITAL || state == VRS_RECORD_DIGITAL; }
// The states in which the preview monitor shows a video mode of its own.
inline bool IsOwnPictureState(int32_t state)
{
    return state == VRS_PLAYBACK || state == VRS_RECORD_TIMESHIFT || IsDigitalState(state);
}
