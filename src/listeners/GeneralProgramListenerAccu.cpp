#include "listeners/GeneralProgramListenerAccu.h"

namespace {

template <class T>
bool AddTo(ListenerSet<T>& set, T* l)
{
    if (l)
        set.insert(l);
    return true;
}

template <class T>
bool RemoveFrom(ListenerSet<T>& set, T* l)
{
    return set.erase(l) != 0;
}

} // namespace

bool CGeneralProgramListenerAccu::AddObjectListener(IObjectListener* l) { return AddTo(m_objectListeners, l); }
bool CGeneralProgramListenerAccu::RemoveObjectListener(IObjectListener* l) { return RemoveFrom(m_objectListeners, l); }
bool CGeneralProgramListenerAccu::AddProjectListener(IProjectListener* l) { return AddTo(m_projectListeners, l); }
bool CGeneralProgramListenerAccu::RemoveProjectListener(IProjectListener* l) { return RemoveFrom(m_projectListeners, l); }
bool CGeneralProgramListenerAccu::AddPlayStateListener(IPlayStateListener* l) { return AddTo(m_playStateListeners, l); }
bool CGeneralProgramListenerAccu::RemovePlayStateListener(IPlayStateListener* l)
{
    return RemoveFrom(m_playStateListeners, l);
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

void CGeneralProgramListenerAccu::DispatchObjectEvent(int32_t event, PlayListEntry* o, ProjektInfo* p)
{
    void (IObjectListener::*slot)(ProjektInfo*, PlayListEntry*) = nullptr;
    switch (event) {
    case 1: slot = &IObjectListener::ObjectRemoved; break;
    case 3: slot = &IObjectListener::ObjectChanged; break;
    case 9: slot = &IObjectListener::ObjectEvent9; break;
    case 10: slot = &IObjectListener::ObjectMidiDataDuplicated; break;
    case 11: slot = &IObjectListener::ObjectTempoPitchChanged; break;
    case 19: slot = &IObjectListener::ObjectCurrentChanged; break;
    case 40: slot = &IObjectListener::ObjectTransitionInserted; break;
    case 42: slot = &IObjectListener::ObjectEvent42; break;
    case 46: slot = &IObjectListener::ObjectValueRestored; break;
    case 47: slot = &IObjectListener::ObjectValueSetAside; break;
    case 53: slot = &IObjectListener::ObjectBeforeUnlink; break;
    case 54: slot = &IObjectListener::ObjectsChangedByCommand; break;
    default: return;
    }
    ForEach<IObjectListener>(m_objectListeners, [&](IObjectListener* l) { (l->*slot)(p, o); });
}

void CGeneralProgramListenerAccu::DispatchObjectValueEvent(int32_t event, PlayListEntry* o, ProjektInfo* p,
                                                           int32_t value)
{
    void (IObjectListener::*slot)(ProjektInfo*, PlayListEntry*, int32_t) = nullptr;
    switch (event) {
    case 30: slot = &IObjectListener::ObjectEffectActivated; break;
    case 31: slot = &IObjectListener::ObjectEffectValueSet; break;
    case 32: slot = &IObjectListener::ObjectEffectDeactivated; break;
    case 33: slot = &IObjectListener::ObjectCurveActivated; break;
    case 34: slot = &IObjectListener::ObjectCurveChanged; break;
    case 35: slot = &IObjectListener::ObjectCurveDeactivated; break;
    default: return;
    }
    ForEach<IObjectListener>(m_objectListeners, [&](IObjectListener* l) { (l->*slot)(p, o, value); });
}

void CGeneralProgramListenerAccu::DispatchProjectEvent(int32_t event, int32_t, ProjektInfo* p)
{
    void (IProjectListener::*slot)(ProjektInfo*) = nullptr;
    switch (event) {
    case 25: slot = &IProjectListener::ProjectCreated; break;
    case 1: slot = &IProjectListener::ProjectDeleted; break;
    case 24: slot = &IProjectListener::ProjectOpened; break;
    case 23: slot = &IProjectListener::ProjectVideoFormatChanged; break;
    case 39: slot = &IProjectListener::ProjectWindowActivated; break;
    case 41: slot = &IProjectListener::ProjectRestoredFromUndo; break;
    default: return;
    }
    ForEach<IProjectListener>(m_projectListeners, [&](IProjectListener* l) { (l->*slot)(p); });
}

void CGeneralProgramListenerAccu::DispatchPlayStateEvent(int32_t event, ProjektInfo* p)
{
    void (IPlayStateListener::*slot)(ProjektInfo*) = nullptr;
    switch (event) {
    case 5: slot = &IPlayStateListener::PlaybackStarted; break;
    case 6: slot = &IPlayStateListener::PlaybackStopped; break;
    case 28: slot = &IPlayStateListener::PlayStateMessage; break;
    default: return;
    }
    ForEach<IPlayStateListener>(m_playStateListeners, [&](IPlayStateListener* l) { (l->*slot)(p); });
}

void CGeneralProgramListenerAccu::DispatchMarkerEvent(int32_t event, ProjektInfo* p, MarkerListEntry* m)
{
    void (IMarkerListener::*slot)(ProjektInfo*, MarkerListEntry*) = nullptr;
    switch (event) {
    case 17: slot = &IMarkerListener::MarkerSlot0; break;
    case 0: slot = &IMarkerListener::MarkerCreated; break;
    case 1: slot = &IMarkerListener::MarkerDeleting; break;
    case 3: slot = &IMarkerListener::MarkerChanged; break;
    case 18: slot = &IMarkerListener::MarkerPicked; break;
    case 4: slot = &IMarkerListener::MarkerMoving; break;
    default: return;
    }
    ForEach<IMarkerListener>(m_markerListeners, [&](IMarkerListener* l) { (l->*slot)(p, m); });
}

void CGeneralProgramListenerAccu::DispatchApplicationStateEvent(int32_t event)
{
    void (IApplicationStateListener::*slot)() = nullptr;
    switch (event) {
    case 48: slot = &IApplicationStateListener::ApplicationState48; break;
    case 49: slot = &IApplicationStateListener::ApplicationState49; break;
    case 51: slot = &IApplicationStateListener::ShowAllMessagesAgain; break;
    case 52: slot = &IApplicationStateListener::ApplicationState52; break;
    default: return;
    }
    ForEach<IApplicationStateListener>(m_appStateListeners, [&](IApplicationStateListener* l) { (l->*slot)(); });
}

void CGeneralProgramListenerAccu::NotifyPlayPosition(int32_t event, ProjektInfo* p, int32_t value)
{
    void (IPlayPositionListener::*slot)(ProjektInfo*, int32_t) = nullptr;
    switch (event) {
    case '+': slot = &IPlayPositionListener::PlayPositionBroadcast; break;
    case ',': slot = &IPlayPositionListener::PlayPositionComma; break;
    case '-': slot = &IPlayPositionListener::PlayPositionBuffer; break;
    default: return;
    }
    ForEach<IPlayPositionListener>(m_playPositionListeners, [&](IPlayPositionListener* l) { (l->*slot)(p, value); });
}

void CGeneralProgramListenerAccu::NotifyVideoMode(int32_t event, PlayListEntry* o)
{
    if (event != 0 && event != 1)
        return;
    ForEach<IVideoModeListener>(m_videoModeListeners, [&](IVideoModeListener* l) { l->VideoModeChanged(o); });
}
