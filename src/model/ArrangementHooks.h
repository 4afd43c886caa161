// Services of the views, the video engine, the export and the transition
// code that the time formats, effects, curves and track objects call. Those
// subsystems sit above the model, so each fills its entries when it starts;
// an empty entry gives the neutral answer named beside it.
#pragma once

#include "model/records/ModelRecords.h"

struct ArrangementHooks {
    // The arrangement being worked on (null: none).
    ProjektInfo* (*GetCurrentProject)() = nullptr;
    // The current project's frame rate; without a project 30000/1001 where
    // the country uses NTSC, else 25.
    double (*GetProjectFrameRate)() = nullptr;
    // The current project's sample rate; 48000 without one.
    int32_t (*GetProjectSampleRate)() = nullptr;
    // The position snapped to the raster of the active view (mode 6 and the
    // rounding argument as the caller gives); the position itself when empty.
    int32_t (*SnapPositionInCurrentView)(ProjektInfo*, int32_t position, double rounding, int mode) = nullptr;
    // Drops cached frames of an object at a level (1 all, 2 red-eye,
    // 4 geometry, 5 image effects).
    void (*InvalidateObjectFrameCache)(PlayListEntry*, int level) = nullptr;
    bool (*IsExportRunning)() = nullptr; // false
    // The length of the transition in front of the object; 0 when none.
    int32_t (*GetPrecedingTransitionLength)(PlayListEntry*) = nullptr;
    // Rebuilds the object's audio effect chain and switches its 3D module
    // (kind 8, id 244) on or off.
    void (*Switch3dAudioModule)(PlayListEntry*, bool on) = nullptr;
    // The displayed extent of an object; [start, end) when empty.
    void (*GetObjectDisplayExtent)(ProjektInfo*, PlayListEntry*, int32_t* from, int32_t* to) = nullptr;
    // The mouse mode flags of the arranger (0x400 Intelli, 0x4000 Stretch).
    bool (*IsMouseModeFlagSet)(uint32_t flag) = nullptr; // false
    // The program-wide track layout type (2 and 4 have fixed tracks); 0.
    int32_t (*GetTrackLayoutType)() = nullptr;
    void (*RefreshTransitionCompanion)(PlayListEntry*) = nullptr;
    // Sets an object's tempo factor (SetPlayListEntryTSPSResParams).
    void (*SetObjectTempoFactor)(PlayListEntry*, double factor, uint32_t flags) = nullptr;
    void (*DrawTrackInViews)(ProjektInfo*, int32_t trackIndex) = nullptr;
};

ArrangementHooks& GetArrangementHooks();

// The current project's rates with the documented fallbacks.
ProjektInfo* HookCurrentProject();
double HookProjectFrameRate();
int32_t HookProjectSampleRate();

// The object's time factor selected by mask 0x100 (tempo), 0x200 (play
// speed) or 0x400 (resample); 1.0 without an object.
float GetObjectTimeFactorByMask(PlayListEntry* object, uint32_t mask);
