// The capture run: from the user's capture command through the modal
// capture dialog to the recordings in the arrangement. Each recorded job
// becomes objects at the movie's video end, with its separate sound, scene
// markers, takes, commercial cutting and chapters as its capture flags say;
// a cancelled dialog deletes the recordings or keeps them on disk.
#pragma once

#include "capture/CaptureDlgBase.h"

#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>

struct ProjektInfo;
struct PlayListEntry;
class RecordItem;
struct CPhysFile;
struct IUnknown;

// Capture flags of a recorded job (what was recorded and what the hand-over does).
constexpr DWORD CAPTURE_FLAG_VIDEO_PREVIEW = 0x1;
constexpr DWORD CAPTURE_FLAG_AUDIO_PREVIEW = 0x2;
constexpr DWORD CAPTURE_FLAG_SEPARATE_AUDIO = 0x4; // the sound is a file of its own, the video fitted to it
constexpr DWORD CAPTURE_FLAG_DEVICE_SCENES = 0x8;  // scene markers of the files; the takes step runs
constexpr DWORD CAPTURE_FLAG_START_TAPE = 0x20;
constexpr DWORD CAPTURE_FLAG_SCENES_AS_TAKES = 0x200;
constexpr DWORD CAPTURE_FLAG_IMPORT_SCENES = 0x400; // the objects are split at scene cuts
constexpr DWORD CAPTURE_FLAG_REMOVE_COMMERCIALS = 0x800;
constexpr DWORD CAPTURE_FLAG_CHAPTER_MARKERS = 0x1000;
// Scene markers as with the device flag, from the files' own lists; with
// the first the takes step also detects scenes.
constexpr DWORD CAPTURE_FLAG_SCENE_MARKERS_DETECTED = 0x4000;
constexpr DWORD CAPTURE_FLAG_SCENE_MARKERS_LISTED = 0x8000;
constexpr DWORD CAPTURE_FLAG_SCENE_MARKERS = CAPTURE_FLAG_SCENE_MARKERS_DETECTED | CAPTURE_FLAG_SCENE_MARKERS_LISTED;
constexpr DWORD CAPTURE_FLAG_MPEG_FROM_DV = 0x10000;
constexpr DWORD CAPTURE_FLAG_DETECT_SCENES = 0x40000;
constexpr DWORD CAPTURE_FLAG_MARK_DESCRIPTION = 0x80000;

// The dialogs and commands of the capture run.
constexpr UINT IDD_CAPTURE_VIDEO = 2667; // the analog and screen capture dialog
constexpr UINT IDD_CAPTURE_DV = 2670;    // the DV recording dialog
constexpr UINT ID_CAPTURE_DV = 33311;
constexpr UINT ID_CAPTURE_DV_MPEG = 33419;
constexpr UINT ID_CAPTURE_HDV = 35093;
constexpr UINT ID_CAPTURE_ANALOG = 33405;
constexpr UINT ID_CAPTURE_SCREEN = 35298;

// What a capture dialog is opened with.
struct CaptureDialogParameters {
    int32_t size = 16;
    std::string title;
    std::string layoutFile;
    int32_t command = 0;
};

// The dialog of an id, made by the unit that owns it (null when none is
// installed for the id); the run knows it only through CCaptureDlgBase.
using CaptureDialogMaker = std::unique_ptr<CCaptureDlgBase> (*)(UINT id, IUnknown* device,
                                                                const CaptureDialogParameters& parameters, int mode);
void SetCaptureDialogMaker(UINT id, CaptureDialogMaker maker);

// True when the dialog ended with IDOK and the recordings were handed over.
bool StartCapture(ProjektInfo* project, UINT command, UINT argument);
// 1 when the dialog ended with IDOK, else 0.
int RunCaptureDialog(UINT id, ProjektInfo* project, IUnknown* device, const CaptureDialogParameters& parameters,
                     int mode);
// The job's files as objects after the project's video end. False only
// without job or project; added (optional) says whether an object was made.
bool AddRecordItemToArrangement(RecordItem* job, ProjektInfo* project, bool* added, uint32_t insertFlags,
                                bool extraFlag);
// The media project's description record takes the recording's tape
// range, texts and flags and the DV decoder's class (in memory).
void FillDescriptionFromJob(RecordItem* job, ProjektInfo* media);
// Marks the object's description record as the recording's and writes it;
// the object's low flag byte is cleared.
void MarkDescription(RecordItem* job, PlayListEntry* object);
// Scene markers from the file's scene list on the media project.
void AddSceneMarkers(ProjektInfo* project, ProjektInfo* media, const CPhysFile& file);
// Chapter markers between start and end, with the disc type 3 defaults.
void AddChapterMarkers(ProjektInfo* project, int32_t start, int32_t end);
// The capture flags kept in the program option word between capture runs.
DWORD LoadCaptureOptions();
void SaveCaptureOptions(DWORD flags);
// The largest end of the video objects of all tracks; 0 without tracks.
int32_t GetVideoEnd(ProjektInfo* project);
// Shortens the video objects so that together they are not longer than the
// audio object and links them to it; position takes the end they reach.
void FitVideoObjectsToAudio(ProjektInfo* project, PlayListEntry** objects, int count, PlayListEntry* audio,
                            int32_t* position, bool adjust);
