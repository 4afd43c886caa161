// The one registry through which the model, the engine, the views and the
// dialogs announce changes. Seven sets of listeners share one space of
// event numbers; each set maps an event of its family to one interface
// operation.
#pragma once

#include "listeners/ListenerEvents.h"
#include "listeners/ListenerInterfaces.h"

#include <cstdint>
#include <functional>
#include <set>

// Orders listeners by their address taken as an unsigned number.
struct ListenerAddressLess {
    template <class T>
    bool operator()(const T* a, const T* b) const
    {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    }
};

template <class T>
using ListenerSet = std::set<T*, ListenerAddressLess>;

class CGeneralProgramListenerAccu {
public:
    CGeneralProgramListenerAccu() = default;
    virtual ~CGeneralProgramListenerAccu() = default;
    CGeneralProgramListenerAccu(const CGeneralProgramListenerAccu&) = delete;
    CGeneralProgramListenerAccu& operator=(const CGeneralProgramListenerAccu&) = delete;

    bool AddObjectListener(IObjectListener* l);
    bool RemoveObjectListener(IObjectListener* l);
    bool AddProjectListener(IProjectListener* l);
    bool RemoveProjectListener(IProjectListener* l);
    bool AddPlayStateListener(IPlayStateListener* l);
    bool RemovePlayStateListener(IPlayStateListener* l);
    bool AddMarkerListener(IMarkerListener* l);
    bool RemoveMarkerListener(IMarkerListener* l);
    bool AddApplicationStateListener(IApplicationStateListener* l);
    bool RemoveApplicationStateListener(IApplicationStateListener* l);
    bool AddPlayPositionListener(IPlayPositionListener* l);
    bool RemovePlayPositionListener(IPlayPositionListener* l);

    void DispatchObjectEvent(ObjectEvent event, PlayListEntry* object, ProjektInfo* project);
    void DispatchObjectValueEvent(ObjectEvent event, PlayListEntry* object, ProjektInfo* project, int32_t value);
    void DispatchProjectEvent(ProjectEvent event, int32_t value, ProjektInfo* project);
    void DispatchPlayStateEvent(PlayStateEvent event, ProjektInfo* project);
    void DispatchMarkerEvent(MarkerEvent event, ProjektInfo* project, MarkerListEntry* marker);
    void DispatchApplicationStateEvent(ApplicationStateEvent event);

    // Called by the transport's position display and by the video-mode
    // owners with each new mode.
    void NotifyPlayPosition(PlayPositionEvent event, ProjektInfo* project, int32_t value);
    void NotifyVideoMode(VideoModeEvent event, IZqVideoMode* mode);

private:
    // Walks a snapshot so that a listener may add or remove listeners from
    // inside its call; one removed meanwhile is not called any more.
    template <class T>
    static void ForEach(const ListenerSet<T>& set, const std::function<void(T*)>& call)
    {
        const ListenerSet<T> snapshot = set;
        for (T* l : snapshot)
            if (set.count(l))
                call(l);
    }

    ListenerSet<IObjectListener> m_objectListeners;
    ListenerSet<IProjectListener> m_projectListeners;
    ListenerSet<IPlayStateListener> m_playStateListeners;
    ListenerSet<IMarkerListener> m_markerListeners;
    ListenerSet<IApplicationStateListener> m_appStateListeners;
    ListenerSet<IPlayPositionListener> m_playPositionListeners;
    ListenerSet<IVideoModeListener> m_videoModeListeners;
};
