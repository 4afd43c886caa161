/*
 * Connects an effect page to the video monitor's tracker. Activating the page registers it as a
 * listener, and deactivating or destroying it removes it again; m_trackerOwner is non-null only in
 * between. Tracker reports arrive through the listener interface and go on to virtual handlers
 * that the concrete page supplies. A click beside the quadrangle is handled here and changes the
 * project's selection.
 */
#include "effectpages/SizePosPageBase.h"

#include "effectpages/CopyTargets.h"
#include "listeners/ProgramNotify.h"
#include "model/Groups.h"
#include "model/ProjectAccessors.h"
#include "model/Projekt.h"
#include "model/Undo.h"
#include "views/RangeCursor.h"

CEasyFx_Base_SizePos::CEasyFx_Base_SizePos(UINT templateId, CWnd* parent) : CEasyFx_Base_EffectPage(templateId, parent)
{
}

CEasyFx_Base_SizePos::~CEasyFx_Base_SizePos()
{
    // AddListener was given a raw pointer to this page, so the registration has to end before the
    // members are destroyed.
    DetachFromMonitor();
    m_geometry.FreeKeyframes();
}

BOOL CEasyFx_Base_SizePos::OnInitDialog()
{
    const BOOL result = CEasyFx_Base_EffectPage::OnInitDialog();
    // Pages may fill m_effectIds in this hook; until they do, GetFirstEffectId returns -1.
    OnPageInitialised();
    return result;
}

void CEasyFx_Base_SizePos::SetActive(bool active)
{
    CEasyFx_Base_EffectPage::SetActive(active);
    if (active)
        AttachToMonitor();
    else
        DetachFromMonitor();
}

void CEasyFx_Base_SizePos::AttachToMonitor()
{
    // Detaching first keeps a repeated activation from registering the page twice.
    DetachFromMonitor();
    m_trackerOwner = GetVideoMonitorTrackerOwner();
    if (m_trackerOwner)
        m_trackerOwner->AddListener(this);
}

void CEasyFx_Base_SizePos::DetachFromMonitor()
{
    if (m_trackerOwner)
        m_trackerOwner->RemoveListener(this);
    m_trackerOwner = nullptr;
}

int CEasyFx_Base_SizePos::GetFirstEffectId() { return m_effectIds.empty() ? -1 : *m_effectIds.begin(); }

int CEasyFx_Base_SizePos::GetNextEffectId(int id)
{
    // The id passed in need not be in the set: with {3, 7}, both 3 and 5 lead to 7, and 7 leads to
    // -1, the end mark.
    const auto next = m_effectIds.upper_bound(id);
    return next == m_effectIds.end() ? -1 : *next;
}

bool CEasyFx_Base_SizePos::ApplyToAllObjects(bool onlySelected)
{
    if (!m_object || !m_project)
        return false;
    CopyToEachTarget(m_project, m_object, onlySelected, GetFrameCacheLevel(),
                     [this](PlayListEntry* target) { CopyToObject(target); });
    MarkProjektChanged(m_project, __FILE__, __LINE__);
    CreateUndoProjekt(m_project);
    return true;
}

void CEasyFx_Base_SizePos::QuadrangleChanged(CTrackerOwnerListenerAccu*, const TrackerQuad&, const TrackerQuad&, int)
{
    OnQuadrangleChanged();
}

bool CEasyFx_Base_SizePos::QuadrangleTracking(CTrackerOwnerListenerAccu*, int handle, const TrackerQuad& old,
                                              TrackerQuad* now)
{
    // -1 needs its own constant because the page's handler takes an unsigned byte. Other values
    // outside 0 to 8 are refused without asking the page.
    if (handle == -1)
        return OnQuadrangleTracking(TRACKER_NO_HANDLE, old, now);
    if (handle >= 0 && handle <= 8)
        return OnQuadrangleTracking(static_cast<uint8_t>(handle), old, now);
    return false;
}

void CEasyFx_Base_SizePos::MonitorResized(CTrackerOwnerListenerAccu*, int cx, int cy) { OnMonitorResized(cx, cy); }

// The point comes in the monitor's client coordinates; the geometry wants
// it relative to its monitor rectangle.
void CEasyFx_Base_SizePos::ClickBesideQuadrangle(CTrackerOwnerListenerAccu*, POINT point, const RECT& client)
{
    if (!m_project)
        return;
    // With point.x 10, client.left 100 and PreviewRect.left 80, the result is x = 30.
    const POINT p{point.x + client.left - m_geometry.PreviewRect.left,
                  point.y + client.top - m_geometry.PreviewRect.top};
    PlayListEntry* hit = m_geometry.GetObjectAtPoint(p, GetPlayCursorPos(m_project), SIZEPOS_MONITOR);
    if (!hit)
        return;
    // The old selection goes first, so the hit object does not join it; a click that hits nothing
    // has already returned and leaves the selection as it was.
    ClearSelectionGetLastSelected(m_project, nullptr);
    SetGroupFlags(m_project, hit, PLE_SELECTED);
    NotifyObjectEvent(m_project, hit, ObjectEvent::CurrentChanged);
}
