#include "effectpages/SizePosEditing.h"

#include "core/UiSink.h"
#include "effectpages/EffectItems.h"
#include "effectpages/RedrawAtCursor.h"
#include "effectpages/TrackerQuads.h"
#include "gui/core/QuadrangleTracker.h"
#include "model/EffectTable.h"
#include "model/Queries.h"
#include "video/DragGeometry.h"
#include "video/ObjectGeometry.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"

#include <algorithm>

const int kRotationEffects[3] = {FX_ROTATION_X, FX_ROTATION_Y, RFX_ROTATION_Z};

RotationsSuspended::RotationsSuspended(PlayListEntry* object) : m_object(object)
{
    for (int i = 0; i < 3; ++i) {
        SimpleFxItem item(object, kRotationEffects[i]);
        m_wasOn[i] = item.IsActive();
        if (m_wasOn[i])
            item.SetActive(false);
    }
}

RotationsSuspended::~RotationsSuspended()
{
    for (int i = 0; i < 3; ++i)
        if (m_wasOn[i])
            SimpleFxItem(m_object, kRotationEffects[i]).SetActive(true);
}

CEasyFx_SizePosEditing::CEasyFx_SizePosEditing(UINT templateId, int previewButtonId, int editButtonId)
    : CEasyFx_Base_SizePos(templateId), m_previewButtonId(previewButtonId), m_editButtonId(editButtonId)
{
}

void CEasyFx_SizePosEditing::ShowEditButtons(bool editing)
{
    if (!m_hWnd)
        return;
    if (CWnd* preview = GetDlgItem(m_previewButtonId))
        preview->ShowWindow(editing ? SW_SHOW : SW_HIDE);
    if (CWnd* edit = GetDlgItem(m_editButtonId))
        edit->ShowWindow(editing ? SW_HIDE : SW_SHOW);
}

bool CEasyFx_SizePosEditing::InsertFirstKeysOrAsk(int32_t position, bool& running)
{
    if (!m_trackerOwner)
        AttachToMonitor();
    if (running || !m_trackerOwner || !IsUsable() || !m_geometry.Object)
        return false;
    FlagScope reentry(running);
    if (HasKeyframes()) {
        if (AskDropAnimation()) {
            OnDroppingAnimation();
            m_geometry.DeleteAllKeyframes();
        } else {
            ResetStaticGeometry();
        }
        return false;
    }
    return WriteFirstKeyframe(position);
}

bool CEasyFx_SizePosEditing::AskDropAnimation()
{
    return AskTwoButtonsId(IDS_ANIMATION_PRESENT, IDS_DELETE_ANIMATION, IDS_KEEP_ANIMATION) == 1;
}

bool CEasyFx_SizePosEditing::WriteFirstKeyframe(int32_t position)
{
    if (!m_object || !m_geometry.Object)
        return false;
    FlagScope guard(m_keyGuard);
    RotationsSuspended rotations(m_object);
    m_geometry.Position = position;
    ReloadGeometry();
    const IntQuad quad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    ResetStaticGeometry();
    m_geometry.SetDstQuad3D(quad, position, SIZEPOS_PIXELS, 0, 0);
    return true;
}

bool CEasyFx_SizePosEditing::IsUsable() const
{
    return m_project && m_object && (ObjectMediaFlags(m_object) & SIZEPOS_MEDIA);
}

bool CEasyFx_SizePosEditing::HasKeyframes() const { return m_geometry.GetKeyframeCount() > 0; }

bool CEasyFx_SizePosEditing::InUse() const { return IsPageVisible(); }

void CEasyFx_SizePosEditing::ReloadGeometry()
{
    if (!m_geometry.Object)
        return;
    m_geometry.DstRect = m_geometry.GetDstRect();
    m_geometry.AspectDirty = true;
    m_geometry.RebuildKeyframes();
}

void CEasyFx_SizePosEditing::ShowQuadInTracker(int32_t position)
{
    if (!m_object || !m_project || m_keyGuard || !m_editing || !m_geometry.Object)
        return;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_trackerOwner)
        return;
    m_geometry.Position = position;
    m_geometry.DstRect = m_geometry.GetDstRect();
    m_trackerOwner->SetTrackerQuad(ShownQuad(), true);
}

void CEasyFx_SizePosEditing::ShowQuadInMonitorCoordinates()
{
    if (HasKeyframes())
        ShowQuadInTracker(GetPositionInObject());
    else if (m_trackerOwner)
        m_trackerOwner->SetTrackerQuad(ShownQuad(), true);
}

TrackerQuad CEasyFx_SizePosEditing::ShownQuad() const
{
    return ToTracker(m_geometry.GetDstQuadInUnits(SIZEPOS_MONITOR));
}

bool CEasyFx_SizePosEditing::EnterEditMode()
{
    if (m_editing)
        return false;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_trackerOwner || !IsUsable())
        return false;
    m_savedTrackerMode = m_trackerOwner->SetTrackerMode(TRACKER_MODE_SIZEPOS);
    m_editing = true;
    AttachGeometry();
    UpdateControls();
    return true;
}

bool CEasyFx_SizePosEditing::AttachGeometry()
{
    if (!m_trackerOwner || !m_object || !m_project || !m_editing)
        return false;
    m_geometry.SetObject(m_object, FindVIPOfObject(m_object), FindTrackOfObjectInProjekt(nullptr, m_object),
                         m_object->ple_StartZeit);
    RECT monitor{};
    if (m_trackerOwner->GetTrackerMonitorRect(&monitor))
        m_geometry.SetPreviewRect(monitor);
    m_currentQuad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    ShowQuadInMonitorCoordinates();
    ShowEditButtons(true);
    return true;
}

bool CEasyFx_SizePosEditing::LeaveEditMode(bool quiet, bool redrawMonitor, bool updateControls)
{
    if (!m_editing)
        return false;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (m_trackerOwner)
        m_trackerOwner->SetTrackerMode(m_savedTrackerMode);
    if (!quiet && m_object && redrawMonitor && m_project)
        RedrawVideoAtCursor(m_project);
    m_editing = false;
    if (updateControls)
        UpdateControls();
    return true;
}

void CEasyFx_SizePosEditing::SetActive(bool active)
{
    if (active) {
        CEasyFx_Base_SizePos::SetActive(true);
        EnterEditMode();
    } else {
        LeaveEditMode(false, true, true);
        CEasyFx_Base_SizePos::SetActive(false);
    }
}

void CEasyFx_SizePosEditing::SetEditMode(bool on)
{
    if (on)
        EnterEditMode();
    else
        LeaveEditMode(false, true, true);
}

void CEasyFx_SizePosEditing::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    CEasyFx_Base_SizePos::OnObjectChanged(project, object);
    if (!m_hWnd || !InUse())
        return;
    LeaveEditMode(true, false, false);
    EnterEditMode();
    if (m_hWnd)
        UpdateControls();
}

void CEasyFx_SizePosEditing::ResetStaticGeometry()
{
    ResetObjectSizePosEffects(m_object);
    ReloadGeometry();
    ResetObjectGeometry(m_object);
    ReloadGeometry();
}

// A move never changes the quadrangle's shape, even where the monitor's
// rounding would.
bool CEasyFx_SizePosEditing::OnQuadrangleTracking(uint8_t handle, const TrackerQuad& old, TrackerQuad* now)
{
    if (!InUse())
        return true;
    if (!now)
        return false;
    // The drag steps come in the tracker's own quadrangles, a pixel inside.
    const IntQuad before = FromTracker(InflateQuadrangle(old, 1, 1));
    IntQuad after = FromTracker(InflateQuadrangle(*now, 1, 1));
    if (handle == HANDLE_MOVE)
        after = MovedKeepingShape(before, after);
    IntQuad result{};
    if (m_project && m_object && m_geometry.Object) {
        FlagScope busy(m_busy);
        m_geometry.SetDstQuad(after, SIZEPOS_MONITOR, TrackerFlags(handle));
        result = m_geometry.GetDstQuadInUnits(SIZEPOS_MONITOR);
        m_currentQuad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    }
    *now = DeflateQuadrangle(ToTracker(result), 1, 1);
    return true;
}

void CEasyFx_SizePosEditing::OnMonitorResized(int cx, int cy)
{
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_project || !m_object || !m_trackerOwner)
        return;
    m_geometry.SetPreviewRect(RECT{0, 0, cx, cy});
    if (m_editing)
        ShowQuadInMonitorCoordinates();
}

bool CEasyFx_SizePosEditing::ApplyKeyEdit(int)
{
    CommitChange(true);
    return true;
}

bool CEasyFx_SizePosEditing::ReloadAndUpdate()
{
    ReloadGeometry();
    ShowQuadInTracker(GetPositionInObject());
    RefreshValueEdits();
    return true;
}

void CEasyFx_SizePosEditing::OnBeforeObjectChange(int flag)
{
    CEasyFx_Base_SizePos::OnBeforeObjectChange(flag);
    if (InUse())
        LeaveEditMode(flag != 0, flag != 0, true);
}

void CEasyFx_SizePosEditing::PlaybackStarted(ProjektInfo* project)
{
    CEasyFx_Base_SizePos::PlaybackStarted(project);
    if (m_hWnd && InUse())
        LeaveEditMode(false, true, true);
}

void CEasyFx_SizePosEditing::PlaybackStopped(ProjektInfo* project)
{
    CEasyFx_Base_SizePos::PlaybackStopped(project);
    if (m_hWnd && InUse())
        EnterEditMode();
}

void CEasyFx_SizePosEditing::MarkerChanged(ProjektInfo* project, MarkerListEntry* marker)
{
    CEasyFx_Base_SizePos::MarkerChanged(project, marker);
    RefreshValueEdits();
    ShowQuadInTracker(GetPositionInObject());
}
