// The listener side of a preview monitor's pipette: while the pipette is
// on, a click on the picture is reported to the listeners with the point in
// the monitor's client coordinates. The video monitor's pipette owner is its
// tracker owner (GetVideoMonitorTrackerOwner), found by a type test.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "platform/win32/Geometry.h"

class CPipetteOwnerListenerAccu;

class CPipetteListener {
public:
    virtual ~CPipetteListener() = default;
    virtual void PipetteClicked(CPipetteOwnerListenerAccu*, POINT /*point*/) {}
};

class CPipetteOwnerListenerAccu : public CListenerAccu<CPipetteListener> {
public:
    void FirePipetteClicked(POINT point)
    {
        Walk([&](CPipetteListener* l) {
            l->PipetteClicked(this, point);
            return true;
        });
    }
    // On switches the owner's rectangle tracker off; off gives the arrow
    // cursor back. Nothing for an owner without a pipette.
    virtual void SetPipetteOn(bool) {}
};
