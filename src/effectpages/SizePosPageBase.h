// The base of the pages that edit an object's geometry in the preview
// monitor (size and position, 3D distortion, rotation, motion). While the
// page is active it listens to the video monitor's quadrangle tracker and
// passes the tracker's reports to the concrete page; a click beside the
// quadrangle selects the object under it. It owns the page's geometry
// record and the key-frame row of that geometry, keeps the effect ids the
// page edits and copies the page's settings to other objects.
#pragma once

#include "effectpages/EasyFxBase.h"
#include "effectpages/SizePos.h"
#include "effectpages/TimeLineKeyframesSizePos.h"
#include "gui/core/TrackerOwnerListener.h"

#include <set>

class CEasyFx_Base_SizePos : public CEasyFx_Base_EffectPage, public CTrackerOwnerListener {
public:
    explicit CEasyFx_Base_SizePos(UINT templateId, CWnd* parent = nullptr);
    ~CEasyFx_Base_SizePos() override;

    void SetActive(bool active) override;

    virtual void AttachToMonitor();
    virtual void OnPageInitialised() {}
    // Copies the page's effect settings from the page's object to the target.
    virtual void CopyToObject(PlayListEntry*) {}
    virtual void OnQuadrangleChanged() = 0;
    // A drag step; the page may replace the new quadrangle with what the
    // tracker is to show.
    virtual bool OnQuadrangleTracking(uint8_t handle, const TrackerQuad& old, TrackerQuad* now) = 0;
    virtual void OnMonitorResized(int cx, int cy) = 0;

    bool SelectItem(CRefCountPtr<IEffectItem>) override { return true; }
    int GetFirstEffectId() override;
    int GetNextEffectId(int id) override;
    // One undo step and one change mark for the whole copy.
    bool ApplyToAllObjects(bool onlySelected) override;

    void QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad&, const TrackerQuad&, int) override;
    bool QuadrangleTracking(CTrackerOwnerListenerAccu*, int handle, const TrackerQuad& old, TrackerQuad* now) override;
    void MonitorResized(CTrackerOwnerListenerAccu*, int cx, int cy) override;
    void TrackerOwnerGone() override { m_trackerOwner = nullptr; }
    void ClickBesideQuadrangle(CTrackerOwnerListenerAccu*, POINT point, const RECT& client) override;

    CSizePos& Geometry() { return m_geometry; }
    CTimeLineKeyframesSizePos& KeyframeRow() { return m_keyframeRow; }
    CTrackerOwnerListenerAccu* TrackerOwner() const { return m_trackerOwner; }

protected:
    BOOL OnInitDialog() override;
    void DetachFromMonitor();

    CTrackerOwnerListenerAccu* m_trackerOwner = nullptr;
    CTimeLineKeyframesSizePos m_keyframeRow;
    CSizePos m_geometry;
    std::set<int32_t> m_effectIds;
};
