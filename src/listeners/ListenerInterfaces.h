// The listener interfaces of the program-wide event registry. Every
// operation has an empty body, so a listener overrides only what it needs.
// The slot comments name the event numbers that reach each operation.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;
struct MarkerListEntry;

class IObjectListener {
protected:
    ~IObjectListener() = default; // listeners are never deleted through the interface

public:
    virtual void ObjectSlot0(ProjektInfo*, PlayListEntry*) {}             // no event
    virtual void ObjectRemoved(ProjektInfo*, PlayListEntry*) {}           // 1
    virtual void ObjectCurrentChanged(ProjektInfo*, PlayListEntry*) {}    // 19
    virtual void ObjectMidiDataDuplicated(ProjektInfo*, PlayListEntry*) {} // 10
    virtual void ObjectTempoPitchChanged(ProjektInfo*, PlayListEntry*) {} // 11
    virtual void ObjectEvent9(ProjektInfo*, PlayListEntry*) {}            // 9
    virtual void ObjectEffectActivated(ProjektInfo*, PlayListEntry*, int32_t) {}   // 30
    virtual void ObjectEffectValueSet(ProjektInfo*, PlayListEntry*, int32_t) {}    // 31
    virtual void ObjectEffectDeactivated(ProjektInfo*, PlayListEntry*, int32_t) {} // 32
    virtual void ObjectCurveChanged(ProjektInfo*, PlayListEntry*, int32_t) {}      // 34
    virtual void ObjectCurveActivated(ProjektInfo*, PlayListEntry*, int32_t) {}    // 33
    virtual void ObjectCurveDeactivated(ProjektInfo*, PlayListEntry*, int32_t) {}  // 35
    virtual void ObjectChanged(ProjektInfo*, PlayListEntry*) {}           // 3
    virtual void ObjectTransitionInserted(ProjektInfo*, PlayListEntry*) {} // 40
    virtual void ObjectEvent42(ProjektInfo*, PlayListEntry*) {}           // 42
    virtual void ObjectValueRestored(ProjektInfo*, PlayListEntry*) {}     // 46
    virtual void ObjectValueSetAside(ProjektInfo*, PlayListEntry*) {}     // 47
    virtual void ObjectBeforeUnlink(ProjektInfo*, PlayListEntry*) {}      // 53
    virtual void ObjectsChangedByCommand(ProjektInfo*, PlayListEntry*) {} // 54
};

class IProjectListener {
protected:
    ~IProjectListener() = default; // listeners are never deleted through the interface

public:
    virtual void ProjectCreated(ProjektInfo*) {}          // 25
    virtual void ProjectDeleted(ProjektInfo*) {}          // 1
    virtual void ProjectOpened(ProjektInfo*) {}           // 24
    virtual void ProjectVideoFormatChanged(ProjektInfo*) {} // 23
    virtual void ProjectWindowActivated(ProjektInfo*) {}  // 39
    virtual void ProjectRestoredFromUndo(ProjektInfo*) {} // 41
};

class IPlayStateListener {
protected:
    ~IPlayStateListener() = default; // listeners are never deleted through the interface

public:
    virtual void PlaybackStarted(ProjektInfo*) {}   // 5
    virtual void PlaybackStopped(ProjektInfo*) {}   // 6
    virtual void PlayStateMessage(ProjektInfo*) {}  // 28
};

class IMarkerListener {
protected:
    ~IMarkerListener() = default; // listeners are never deleted through the interface

public:
    virtual void MarkerSlot0(ProjektInfo*, MarkerListEntry*) {}    // 17 (never sent)
    virtual void MarkerCreated(ProjektInfo*, MarkerListEntry*) {}  // 0
    virtual void MarkerDeleting(ProjektInfo*, MarkerListEntry*) {} // 1
    virtual void MarkerChanged(ProjektInfo*, MarkerListEntry*) {}  // 3
    virtual void MarkerPicked(ProjektInfo*, MarkerListEntry*) {}   // 18
    virtual void MarkerMoving(ProjektInfo*, MarkerListEntry*) {}   // 4
};

class IApplicationStateListener {
protected:
    ~IApplicationStateListener() = default; // listeners are never deleted through the interface

public:
    virtual void ApplicationState48() {}     // 48
    virtual void ApplicationState49() {}     // 49
    virtual void ShowAllMessagesAgain() {}   // 51
    virtual void ApplicationState52() {}     // 52
};

class IPlayPositionListener {
protected:
    ~IPlayPositionListener() = default; // listeners are never deleted through the interface

public:
    virtual void PlayPositionBroadcast(ProjektInfo*, int32_t) {} // '+'
    virtual void PlayPositionComma(ProjektInfo*, int32_t) {}     // ','
    virtual void PlayPositionBuffer(ProjektInfo*, int32_t) {}    // '-'
};

class IVideoModeListener {
protected:
    ~IVideoModeListener() = default; // listeners are never deleted through the interface

public:
    virtual void VideoModeChanged(PlayListEntry*) {} // 0, 1
};
