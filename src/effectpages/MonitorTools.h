// A page's hold on the video monitor's tools while the page is shown: the
// monitor's picture as tracker owner (rectangles drawn on it) and, where
// the page picks colours, as pipette owner. The monitor may go first; it
// tells its listeners, and the page calls Forget.
#pragma once

#include "gui/core/PipetteOwnerListener.h"
#include "gui/core/QuadrangleTracker.h"
#include "gui/core/TrackerOwnerListener.h"

#include <string>

// The hint before a monitor tool ("OK" and "Annulla", remembered under
// key): true for OK.
bool ConfirmMonitorToolHint(const std::string& text, const char* key);

class CVideoMonitorTools {
public:
    CVideoMonitorTools() = default;
    CVideoMonitorTools(const CVideoMonitorTools&) = delete;
    CVideoMonitorTools& operator=(const CVideoMonitorTools&) = delete;
    ~CVideoMonitorTools() { Detach(); }

    // Listens to the video monitor, when there is one.
    void Attach(CTrackerOwnerListener* tracker, CPipetteListener* pipette = nullptr);
    // Ends the listening, the rectangles and the pipette.
    void Detach();
    void Forget() { m_owner = nullptr; }

    bool IsAttached() const { return m_owner != nullptr; }
    // Rectangles drawn on the picture reach the tracker listener.
    void SetRectangles(bool on);
    void SetPipette(bool on);
    // The client rectangle of the monitor's picture; false without monitor.
    bool GetMonitorRect(RECT* rect) const;

private:
    CPipetteOwnerListenerAccu* PipetteOwner() const;

    CTrackerOwnerListenerAccu* m_owner = nullptr;
    CTrackerOwnerListener* m_tracker = nullptr;
    CPipetteListener* m_pipette = nullptr;
};
