// The recorder's contacts outside its window: the question at its first
// start, the counting of the remote control's use when it closes, and the
// tray server's ini after the scheduled recordings changed.
#pragma once

#include "platform/win32/Types.h"

#include <string>

class CLoggerRegistryItem;
class CRecorder;
struct ProjektInfo;

// The recorder's demo video, "Tutorials/recorder.wmv" in the program folder.
std::string RecorderTutorialPath();
// The message to the main frame that plays a video (wParam 1, lParam the path).
constexpr UINT WM_MAINFRAME_PLAY_TUTORIAL = 1184;

// Asked once, at the recorder's first start: with the demo video present
// the user may watch it (the recorder waits in VRS_MEDIACENTER); otherwise
// the set-up wizard runs when the tuner has no channels.
void ShowRecorderFirstStartQuestion(CRecorder* recorder);
// The first switch into recorder mode sets VRF_FIRST_START_DONE and asks.
void OnRecorderModeStarted(CRecorder* recorder);

// The keys and clicks the program saw while the recorder lived.
void CountRecorderKeyPress();
void CountRecorderMouseClick();
// When the recorder closes: each kind of playback the media bar saw used,
// "MediaCenter_RemoteControl_IR" once when remote input arrived and keys
// outnumbered clicks, "MediaCenter_RemoteControl_X10" once when X10 inputs
// outnumbered clicks.
void CountMediaCentreUse(CRecorder* recorder);

// The log channel "MediaCenter".
CLoggerRegistryItem& MediaCenterLogChannel();
// Logs the aspect ratio of a recording's project and of the source of each
// object of its first track; changes nothing.
void CheckPIAspectRatio(ProjektInfo* project);

// Playback starting and stopping anywhere in the program, told to the
// media bar when no transport bar is shown: a start stamps the medium's
// time, a stop ends the medium (usage marks, then the next medium).
void NotifyRecorderPlayStart(ProjektInfo* project);
void NotifyRecorderPlayStop();

// Whether the remote-control key map makes the key one of the recorder's:
// the cursor keys always, the digits 1 to 9 when they are allowed.
bool IsRecorderRemoteKey(UINT message, WPARAM key, bool digitsAllowed);
// A recorder key of another window goes to the recorder window (posted,
// lParam 0); true when it went.
bool ForwardRecorderRemoteKey(UINT message, WPARAM key);

// The main frame's disc maker pages for a recording handed to the disc.
constexpr int kDiscPageSeveralMovies = 776;
constexpr int kDiscPageOneMovie = 777;
// After a recording made to be burnt: the recorder closes (the program
// stays), the disc project takes the last recording's name where it has
// none of its own, the projects folder, and is saved once the main frame
// shows its disc maker. Nothing without a recording or a disc project.
void OpenLastRecordingForDisc();

// The capture size of the main frame's menu: the video monitor takes the
// capture format's picture size; the window for it is at least the
// recorder's smallest size; the monitor's picture has that size.
void ResizeRecorderToVideo();
bool IsRecorderVideoSizeFitting();
bool IsRecorderAtVideoSize();

// Fills the recorder services of the tray server and the input counters.
void InstallMediaCentreServices();
