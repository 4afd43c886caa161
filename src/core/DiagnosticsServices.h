// Services of the developer diagnostics for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"

struct MarkerListEntry;
struct PerformanceTimerNode;
struct PlayListEntry;

struct DiagnosticsServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"DiagnosticsServices", 1, "developer diagnostics"};

    // Empty: No developer window is open.
    SERVICE(IsObjectsListWindowOpen, bool(), false);

    // Empty: No developer window to refresh.
    SERVICE(RefreshObjectsListObject, void(PlayListEntry* object));

    // Empty: No developer window to refresh.
    SERVICE(RefreshObjectsListMarker, void(MarkerListEntry* marker));

    // Empty: No monitor shows the new timer.
    SERVICE(TimerCreated, void(PerformanceTimerNode* node));

    // Empty: No monitor to close.
    SERVICE(Close, void());
};

inline DiagnosticsServices& GetDiagnosticsServices() { return ServiceTable<DiagnosticsServices>(); }
