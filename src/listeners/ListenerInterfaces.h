// The listener interfaces of the program-wide event registry. Every
// operation has an empty body, so a listener overrides only what it needs.
// Each operation is named after the event that reaches it (ListenerEvents.h):
// ObjectRemoved hears ObjectEvent::Removed, PlaybackStarted hears
// PlayStateEvent::Started. Events that nothing sends and nothing hears have
// no operation.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;
struct MarkerListEntry;
class IZqVideoMode;

class IObjectListener {
protected:
    ~IObjectListener() = default; // listeners are never deleted through the interface

public:
    virtual void ObjectRemoved(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectCurrentChanged(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectMidiDataDuplicated(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectTempoPitchChanged(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectEffectActivated(ProjektInfo*, PlayListEntry*, int32_t) {}
    virtual void ObjectEffectValueSet(ProjektInfo*, PlayListEntry*, int32_t) {}
    virtual void ObjectEffectDeactivated(ProjektInfo*, PlayListEntry*, int32_t) {}
    virtual void ObjectCurveChanged(ProjektInfo*, PlayListEntry*, int32_t) {}
    virtual void ObjectCurveActivated(ProjektInfo*, PlayListEntry*, int32_t) {}
    virtual void ObjectCurveDeactivated(ProjektInfo*, PlayListEntry*, int32_t) {}
    virtual void ObjectChanged(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectTransitionInserted(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectGroupRestored(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectGrouped(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectBeforeUnlink(ProjektInfo*, PlayListEntry*) {}
    virtual void ObjectChangedByCommand(ProjektInfo*, PlayListEntry*) {}
};

class IProjectListener {
protected:
    ~IProjectListener() = default; // listeners are never deleted through the interface

public:
    virtual void ProjectCreated(ProjektInfo*) {}
    virtual void ProjectDeleted(ProjektInfo*) {}
    virtual void ProjectOpened(ProjektInfo*) {}
    virtual void ProjectVideoFormatChanged(ProjektInfo*) {}
    virtual void ProjectWindowActivated(ProjektInfo*) {}
    virtual void ProjectRestoredFromUndo(ProjektInfo*) {}
};

class IPlayStateListener {
protected:
    ~IPlayStateListener() = default; // listeners are never deleted through the interface

public:
    virtual void PlaybackStarted(ProjektInfo*) {}
    virtual void PlaybackStopped(ProjektInfo*) {}
    virtual void PlaybackMainWindowMessage(ProjektInfo*) {}
};

class IMarkerListener {
protected:
    ~IMarkerListener() = default; // listeners are never deleted through the interface

public:
    virtual void MarkerCreated(ProjektInfo*, MarkerListEntry*) {}
    virtual void MarkerDeleting(ProjektInfo*, MarkerListEntry*) {}
    virtual void MarkerChanged(ProjektInfo*, MarkerListEntry*) {}
    virtual void MarkerPicked(ProjektInfo*, MarkerListEntry*) {}
    virtual void MarkerMoving(ProjektInfo*, MarkerListEntry*) {}
};

class IApplicationStateListener {
protected:
    ~IApplicationStateListener() = default; // listeners are never deleted through the interface

public:
    virtual void OnApplicationState() {} // event 51: the user asks to see the hidden messages again
    virtual void FocusTitleRequested() {}
};

class IPlayPositionListener {
protected:
    ~IPlayPositionListener() = default; // listeners are never deleted through the interface

public:
    virtual void PlayPositionBroadcast(ProjektInfo*, int32_t) {}
    virtual void PlayPositionBufferPlayed(ProjektInfo*, int32_t) {}
};

class IVideoModeListener {
protected:
    ~IVideoModeListener() = default; // listeners are never deleted through the interface

public:
    virtual void VideoModeChanged(IZqVideoMode*) {}
};
