// The free notify functions that senders call. The registry lives below the
// model, the engine and the views, so the follow-ups of an event in other
// subsystems go through those subsystems' service tables; an empty entry is
// skipped.
#pragma once

#include "core/ServiceCall.h"
#include "listeners/ListenerEvents.h"

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;
struct MarkerListEntry;
struct SampleInfo;
class CGeneralProgramListenerAccu;

// The registry, or null before the engine starts and after it exits.
CGeneralProgramListenerAccu* GetProgramListenerAccu();

// Without a project, the arrangement holding the object is searched for
// (when someone listens).
void NotifyObjectEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event);
// The removal of an object its list has already let go: it is on no track, so
// there is no arrangement to search for (the search would walk every open
// object for nothing) and listeners hear none.
void NotifyUnlinkedObjectRemoved(PlayListEntry* object);
void NotifyObjectValueEvent(ProjektInfo* project, PlayListEntry* object, ObjectEvent event, int32_t value);
void NotifyProjectEvent(ProjektInfo* project, ProjektInfo* other, ProjectEvent event, int32_t value);
void NotifyPlayStateEvent(ProjektInfo* project, PlayStateEvent event);
void NotifyMarkerEvent(ProjektInfo* project, MarkerListEntry* marker, MarkerEvent event);
void NotifyApplicationStateEvent(ApplicationStateEvent event);
void NotifyMidiObjectsDuplicated(ProjektInfo* project);

// Project validity as the notify functions see it.
bool IsValidProjektForNotify(ProjektInfo* project);
