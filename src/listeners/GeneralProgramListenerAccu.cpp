/*
 * Keeps raw listener pointers in one set per event family and turns each event into one virtual
 * call on the listeners of its set. A dispatch first picks a member-function pointer for the
 * event, then lets ForEach call it on a copy of the set, checking the live set before each call.
 * An event with no case ends the dispatch before any listener is touched. Listeners are called in
 * address order, not in the order they were added, so none may count on running before another.
 * The sets own nothing: a listener has to be removed before it is destroyed, or the next dispatch
 * calls through a dangling pointer.
 */
#include "listeners/GeneralProgramListenerAccu.h"

namespace {

// The result is true in every case, also for null and for a listener already in the set, so it
// does not tell whether anything was added. A listener added twice is stored once, hears each
// event once and needs a single removal.
template <class T>
bool AddTo(ListenerSet<T>& set, T* l)
{
    // Null stays out of the set because the dispatchers call through each stored pointer without
    // testing it.
    if (l)
        set.insert(l);
    return true;
}

// False means the listener was not in the set, which covers null and a second removal. Neither
// case changes the set.
template <class T>
bool RemoveFrom(ListenerSet<T>& set, T* l)
{
    return set.erase(l) != 0;
}

} // namespace

bool CGeneralProgramListenerAccu::AddObjectListener(IObjectListener* l) { return AddTo(m_objectListeners, l); }
bool CGeneralProgramListenerAccu::RemoveObjectListener(IObjectListener* l) { return RemoveFrom(m_objectListeners, l); }
bool CGeneralProgramListenerAccu::AddProjectListener(IProjectListener* l) { return AddTo(m_projectListeners, l); }
bool CGeneralProgramListenerAccu::RemoveProjectListener(IProjectListener* l)
{
    return RemoveFrom(m_projectListeners, l);
}
bool CGeneralProgramListenerAccu::AddPlayStateListener(IPlayStateListener* l) { return AddTo(m_playStateListeners, l); }
bool CGeneralProgramListenerAccu::RemovePlayStateListener(IPlayStateListener* l)
{
    return RemoveFrom(m_playStateListeners, l);
}
bool CGeneralProgramListenerAccu::AddPlayPositionListener(IPlayPositionListener* l)
{
    return AddTo(m_playPositionListeners, l);
}
bool CGeneralProgramListenerAccu::RemovePlayPositionListener(IPlayPositionListener* l)
{
    return RemoveFrom(m_playPositionListeners, l);
}
bool CGeneralProgramListenerAccu::AddMarkerListener(IMarkerListener* l) { return AddTo(m_markerListeners, l); }
bool CGeneralProgramListenerAccu::RemoveMarkerListener(IMarkerListener* l) { return RemoveFrom(m_markerListeners, l); }
bool CGeneralProgramListenerAccu::AddApplicationStateListener(IApplicationStateListener* l)
{
    return AddTo(m_appStateListeners, l);
}
bool CGeneralProgramListenerAccu::RemoveApplicationStateListener(IApplicationStateListener* l)
{
    return RemoveFrom(m_appStateListeners, l);
}

// Serves the object events that carry no value. The value events, such as EffectActivated (30),
// have no case here and reach listeners through DispatchObjectValueEvent only.
void CGeneralProgramListenerAccu::DispatchObjectEvent(ObjectEvent event, PlayListEntry* o, ProjektInfo* p)
{
    // The call through this pointer is still virtual, so the listener's own override runs, or the
    // empty base body if it has none.
    void (IObjectListener::*slot)(ProjektInfo*, PlayListEntry*) = nullptr;
    switch (event) {
    case ObjectEvent::Removed: slot = &IObjectListener::ObjectRemoved; break;
    case ObjectEvent::Changed: slot = &IObjectListener::ObjectChanged; break;
    case ObjectEvent::MidiDataDuplicated: slot = &IObjectListener::ObjectMidiDataDuplicated; break;
    case ObjectEvent::TempoPitchChanged: slot = &IObjectListener::ObjectTempoPitchChanged; break;
    case ObjectEvent::CurrentChanged: slot = &IObjectListener::ObjectCurrentChanged; break;
    case ObjectEvent::TransitionInserted: slot = &IObjectListener::ObjectTransitionInserted; break;
    case ObjectEvent::GroupRestored: slot = &IObjectListener::ObjectGroupRestored; break;
    case ObjectEvent::Grouped: slot = &IObjectListener::ObjectGrouped; break;
    case ObjectEvent::BeforeUnlink: slot = &IObjectListener::ObjectBeforeUnlink; break;
    case ObjectEvent::ChangedByCommand: slot = &IObjectListener::ObjectChangedByCommand; break;
    // Leaving here keeps a null slot from being called. Added (0), StartTrimmed (12) and Released
    // (16), for example, end here.
    default: return;
    }
    // The listener type is spelled out because a lambda gives the compiler nothing to deduce it
    // from for the std::function parameter. The operations take the project first, the reverse of
    // this method's own order. A listener added during the walk is not in the copy, so it first
    // hears the next event.
    ForEach<IObjectListener>(m_objectListeners, [&](IObjectListener* l) { (l->*slot)(p, o); });
}

// Separate from DispatchObjectEvent because these operations take a third argument, which needs
// another slot type. EffectValueSet with value 5 arrives as ObjectEffectValueSet(p, o, 5), while
// Grouped sent here reaches nobody.
void CGeneralProgramListenerAccu::DispatchObjectValueEvent(ObjectEvent event, PlayListEntry* o, ProjektInfo* p,
                                                           int32_t value)
{
    void (IObjectListener::*slot)(ProjektInfo*, PlayListEntry*, int32_t) = nullptr;
    switch (event) {
    case ObjectEvent::EffectActivated: slot = &IObjectListener::ObjectEffectActivated; break;
    case ObjectEvent::EffectValueSet: slot = &IObjectListener::ObjectEffectValueSet; break;
    case ObjectEvent::EffectDeactivated: slot = &IObjectListener::ObjectEffectDeactivated; break;
    case ObjectEvent::CurveActivated: slot = &IObjectListener::ObjectCurveActivated; break;
    case ObjectEvent::CurveChanged: slot = &IObjectListener::ObjectCurveChanged; break;
    case ObjectEvent::CurveDeactivated: slot = &IObjectListener::ObjectCurveDeactivated; break;
    default: return;
    }
    ForEach<IObjectListener>(m_objectListeners, [&](IObjectListener* l) { (l->*slot)(p, o, value); });
}

// The value has no name because no project operation takes one. AudioSettingsChanged, the event
// that documents a value, has no case and ends at the default.
void CGeneralProgramListenerAccu::DispatchProjectEvent(ProjectEvent event, int32_t, ProjektInfo* p)
{
    void (IProjectListener::*slot)(ProjektInfo*) = nullptr;
    switch (event) {
    case ProjectEvent::Created: slot = &IProjectListener::ProjectCreated; break;
    case ProjectEvent::Deleted: slot = &IProjectListener::ProjectDeleted; break;
    case ProjectEvent::Opened: slot = &IProjectListener::ProjectOpened; break;
    case ProjectEvent::VideoFormatChanged: slot = &IProjectListener::ProjectVideoFormatChanged; break;
    case ProjectEvent::WindowActivated: slot = &IProjectListener::ProjectWindowActivated; break;
    case ProjectEvent::RestoredFromUndo: slot = &IProjectListener::ProjectRestoredFromUndo; break;
    default: return;
    }
    ForEach<IProjectListener>(m_projectListeners, [&](IProjectListener* l) { (l->*slot)(p); });
}

// Playing (7) and EndReached (8) have no operation, so listeners hear only the start, the stop and
// the main window's message.
void CGeneralProgramListenerAccu::DispatchPlayStateEvent(PlayStateEvent event, ProjektInfo* p)
{
    void (IPlayStateListener::*slot)(ProjektInfo*) = nullptr;
    switch (event) {
    case PlayStateEvent::Started: slot = &IPlayStateListener::PlaybackStarted; break;
    case PlayStateEvent::Stopped: slot = &IPlayStateListener::PlaybackStopped; break;
    case PlayStateEvent::MainWindowMessage: slot = &IPlayStateListener::PlaybackMainWindowMessage; break;
    default: return;
    }
    ForEach<IPlayStateListener>(m_playStateListeners, [&](IPlayStateListener* l) { (l->*slot)(p); });
}

// TextSet (2) has no case, so a listener does not learn of it here. The marker is passed on
// unchecked.
void CGeneralProgramListenerAccu::DispatchMarkerEvent(MarkerEvent event, ProjektInfo* p, MarkerListEntry* m)
{
    void (IMarkerListener::*slot)(ProjektInfo*, MarkerListEntry*) = nullptr;
    switch (event) {
    case MarkerEvent::Created: slot = &IMarkerListener::MarkerCreated; break;
    case MarkerEvent::Deleting: slot = &IMarkerListener::MarkerDeleting; break;
    case MarkerEvent::Changed: slot = &IMarkerListener::MarkerChanged; break;
    case MarkerEvent::Picked: slot = &IMarkerListener::MarkerPicked; break;
    case MarkerEvent::Moving: slot = &IMarkerListener::MarkerMoving; break;
    default: return;
    }
    ForEach<IMarkerListener>(m_markerListeners, [&](IMarkerListener* l) { (l->*slot)(p, m); });
}

void CGeneralProgramListenerAccu::DispatchApplicationStateEvent(ApplicationStateEvent event)
{
    void (IApplicationStateListener::*slot)() = nullptr;
    switch (event) {
    // The one operation here whose name differs from its event: OnApplicationState stands for
    // ShowAllMessagesAgain alone, not for every application state event.
    case ApplicationStateEvent::ShowAllMessagesAgain: slot = &IApplicationStateListener::OnApplicationState; break;
    case ApplicationStateEvent::FocusTitleRequested: slot = &IApplicationStateListener::FocusTitleRequested; break;
    default: return;
    }
    ForEach<IApplicationStateListener>(m_appStateListeners, [&](IApplicationStateListener* l) { (l->*slot)(); });
}

// The event numbers are character codes: '+' is 43 and '-' is 45. The value goes to the listeners
// unchanged.
void CGeneralProgramListenerAccu::NotifyPlayPosition(PlayPositionEvent event, ProjektInfo* p, int32_t value)
{
    void (IPlayPositionListener::*slot)(ProjektInfo*, int32_t) = nullptr;
    switch (event) {
    case PlayPositionEvent::Broadcast: slot = &IPlayPositionListener::PlayPositionBroadcast; break;
    case PlayPositionEvent::BufferPlayed: slot = &IPlayPositionListener::PlayPositionBufferPlayed; break;
    default: return;
    }
    ForEach<IPlayPositionListener>(m_playPositionListeners, [&](IPlayPositionListener* l) { (l->*slot)(p, value); });
}

void CGeneralProgramListenerAccu::NotifyVideoMode(VideoModeEvent event, IZqVideoMode* mode)
{
    // The family has a single event, so a plain test does the work of the slot switch.
    if (event != VideoModeEvent::Changed)
        return;
    ForEach<IVideoModeListener>(m_videoModeListeners, [&](IVideoModeListener* l) { l->VideoModeChanged(mode); });
}
