#include "effectpages/SizePosPage.h"

#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "effectpages/EffectItems.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Queries.h"
#include "platform/user/Window.h"
#include "transport/PreviewStates.h"
#include "transport/TransportCommands.h"
#include "video/DragGeometry.h"
#include "video/ObjectGeometry.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"

#include <cmath>

namespace {

constexpr const char* kLayoutFile = "CEasyFx_SizePosSubPage.ini";
constexpr const char* kLayoutFolder = "Bitmaps/zqgui.4.0/mainscreen/easyfx/";
constexpr UINT IDS_FIXED_ASPECT_TIP = 7263, IDS_RESET_TIP = 9127;
// Video, picture and title objects.
constexpr uint32_t SIZEPOS_MEDIA = MF_VIDEO | MF_PICTURE | MF_TITLE;
constexpr uint32_t ANCHOR_WIDTH_EDITED = 0x52, ANCHOR_HEIGHT_EDITED = 0x53;
constexpr uint32_t PREVIEW_STATE_PLAYING_PREVIEW = 0x40001;
constexpr int kSizePosEffects[] = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT};
constexpr int kRotationEffects[] = {FX_ROTATION_X, FX_ROTATION_Y, RFX_ROTATION_Z};
constexpr unsigned kEditIds[4] = {IDC_EASYFXSP_EDIT_L, IDC_EASYFXSP_EDIT_T, IDC_EASYFXSP_EDIT_W, IDC_EASYFXSP_EDIT_H};
constexpr const char* kEditNames[4] = {"IDC_EASYFXSP_EDIT_L", "IDC_EASYFXSP_EDIT_T", "IDC_EASYFXSP_EDIT_W",
                                       "IDC_EASYFXSP_EDIT_H"};

// The rotation effects that were on are switched off for the scope of a
// placement change, so that the picture is placed unturned, and on again.
class RotationsSuspended {
public:
    explicit RotationsSuspended(PlayListEntry* object) : m_object(object)
    {
        for (int i = 0; i < 3; ++i) {
            SimpleFxItem item(object, kRotationEffects[i]);
            m_wasOn[i] = item.IsActive();
            if (m_wasOn[i])
                item.SetActive(false);
        }
    }
    ~RotationsSuspended()
    {
        for (int i = 0; i < 3; ++i)
            if (m_wasOn[i])
                SimpleFxItem(m_object, kRotationEffects[i]).SetActive(true);
    }
    RotationsSuspended(const RotationsSuspended&) = delete;
    RotationsSuspended& operator=(const RotationsSuspended&) = delete;

private:
    PlayListEntry* m_object;
    bool m_wasOn[3] = {false, false, false};
};

class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

TrackerQuad ToTracker(const IntQuad& q)
{
    TrackerQuad t{};
    for (int i = 0; i < 4; ++i)
        t.p[i] = q.p[i];
    return t;
}
IntQuad FromTracker(const TrackerQuad& t)
{
    IntQuad q{};
    for (int i = 0; i < 4; ++i)
        q.p[i] = t.p[i];
    return q;
}
// Every corner moved outwards (d = 1) or inwards (d = -1) by a pixel.
IntQuad Inflated(IntQuad q, LONG d)
{
    const LONG dx[4] = {-d, d, d, -d}, dy[4] = {-d, -d, d, d};
    for (int i = 0; i < 4; ++i)
        q.p[i] = POINT{q.p[i].x + dx[i], q.p[i].y + dy[i]};
    return q;
}
POINT BoundsTopLeft(const IntQuad& q)
{
    POINT p = q.p[0];
    for (const POINT& c : q.p)
        p = POINT{std::min(p.x, c.x), std::min(p.y, c.y)};
    return p;
}

// The picture at its own size, turned by its quarter turns, in output
// pixels: the source's height, and its displayed width in output pixels.
SIZE ObjectNativeSize(PlayListEntry* object, const CSizePos& geometry)
{
    const SIZE turned = SwapSizeForRotation(GetSourceVideoSize(object), object->ple_PictureFlags);
    if (turned.cx <= 0 || turned.cy <= 0)
        return SIZE{0, 0};
    const double display = CorrectAspectForObject(object, turned);
    const double outputFactor = GetAspectCorrectionFactor(geometry.GetOutputSize(),
                                                          GetProjektAspectRatio(geometry.Project));
    return SIZE{static_cast<LONG>(std::lround(turned.cy * display / outputFactor)), turned.cy};
}

} // namespace

CEasyFxSizePosPage::CEasyFxSizePosPage() : CEasyFx_Base_SizePos(IDD_EASYFX_SIZEPOS)
{
    m_geometry.Flags |= SIZEPOS_DISPLAY_SIZE;
}

void CEasyFxSizePosPage::OnPageInitialised() { m_effectIds = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT}; }

BOOL CEasyFxSizePosPage::OnInitDialog()
{
    CEasyFx_Base_SizePos::OnInitDialog();
    CheckDlgButton(IDC_EASYFXSP_FIXED_ASPECT, BST_CHECKED);
    return TRUE;
}

bool CEasyFxSizePosPage::CreatePageControls()
{
    for (int i = 0; i < 4; ++i)
        RegisterControlName(kEditNames[i], kEditIds[i], &m_edits[i], nullptr);
    return LoadDialogLayout(kLayoutFile, false, kLayoutFolder);
}

void CEasyFxSizePosPage::GetToolTipText(CString& text, int controlId)
{
    const UINT id = controlId == IDC_EASYFXSP_FIXED_ASPECT ? IDS_FIXED_ASPECT_TIP
                    : controlId == IDC_EASYFXSP_RESET      ? IDS_RESET_TIP
                                                           : static_cast<UINT>(controlId);
    text = LoadStringChecked(id).c_str();
}

bool CEasyFxSizePosPage::IsUsable() const
{
    return m_project && m_object && (ObjectMediaFlags(m_object) & SIZEPOS_MEDIA);
}

bool CEasyFxSizePosPage::HasKeyframes() const { return m_geometry.GetKeyframeCount() > 0; }

bool CEasyFxSizePosPage::InUse() const { return IsPageVisible(); }

void CEasyFxSizePosPage::ReloadGeometry()
{
    if (!m_geometry.Object)
        return;
    m_geometry.DstRect = m_geometry.GetDstRect();
    m_geometry.AspectDirty = true;
    m_geometry.RebuildKeyframes();
}

void CEasyFxSizePosPage::StoreChange()
{
    if (HasKeyframes())
        InsertKeysAtPosition(GetPositionInObject());
    else
        CommitChange(true);
}

void CEasyFxSizePosPage::UpdateControls()
{
    if (m_hWnd) {
        const bool usable = IsUsable();
        if (CWnd* reset = GetDlgItem(IDC_EASYFXSP_RESET))
            reset->EnableWindow(usable);
        for (int id : {IDC_EASYFXSP_PIXELS,       IDC_EASYFXSP_PERCENT,        IDC_EASYFXSP_CENTRE,
                       IDC_EASYFXSP_FILL,         IDC_EASYFXSP_ORIGINAL,       IDC_EASYFXSP_EDIT,
                       IDC_EASYFXSP_PREVIEW,      IDC_EASYFXSP_EDIT_L,         IDC_EASYFXSP_EDIT_T,
                       IDC_EASYFXSP_EDIT_W,       IDC_EASYFXSP_EDIT_H,         IDC_EASYFXSP_FIXED_ASPECT,
                       IDC_EASYFXSP_UNITS_LABEL,  IDC_EASYFXSP_POSITION_LABEL, IDC_EASYFXSP_SIZE_LABEL,
                       IDC_EASYFXSP_LEFT_LABEL,   IDC_EASYFXSP_TOP_LABEL,      IDC_EASYFXSP_WIDTH_LABEL,
                       IDC_EASYFXSP_HEIGHT_LABEL, IDC_EASYFXSP_EMPTY1,         IDC_EASYFXSP_EMPTY2})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(usable ? SW_SHOW : SW_HIDE);
        CheckDlgButton(IDC_EASYFXSP_PIXELS, m_units == SIZEPOS_PIXELS ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_EASYFXSP_PERCENT, m_units == SIZEPOS_PERCENT ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_EASYFXSP_FIXED_ASPECT, m_geometry.KeepAspect ? BST_CHECKED : BST_UNCHECKED);
    }
    RefreshValueEdits();
    CEasyFx_Base_SizePos::UpdateControls();
}

void CEasyFxSizePosPage::RefreshValueEdits()
{
    RECT r{0, 0, 0, 0};
    const bool bound = m_object && m_project && m_geometry.Object;
    if (bound) {
        m_geometry.Position = GetPositionInObject();
        m_geometry.DstRect = m_geometry.GetDstRect();
        r = m_geometry.GetDstRectInUnits(m_units, m_units);
    }
    const int values[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    for (int i = 0; i < 4; ++i)
        m_edits[i].SetValue(values[i], false);
    if (!m_busy && bound)
        ShowQuadInTracker(GetPositionInObject());
}

void CEasyFxSizePosPage::ShowQuadInTracker(int32_t position)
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

void CEasyFxSizePosPage::ShowQuadInMonitorCoordinates()
{
    if (HasKeyframes())
        ShowQuadInTracker(GetPositionInObject());
    else if (m_trackerOwner)
        m_trackerOwner->SetTrackerQuad(ShownQuad(), true);
}

// The tracker draws its frame a pixel inside the picture's quadrangle, and
// hands the drags back that way.
TrackerQuad CEasyFxSizePosPage::ShownQuad() const
{
    return ToTracker(Inflated(m_geometry.GetDstQuadInUnits(SIZEPOS_MONITOR), -1));
}

bool CEasyFxSizePosPage::EnterEditMode()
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

bool CEasyFxSizePosPage::AttachGeometry()
{
    if (!m_trackerOwner || !m_object || !m_project || !m_editing)
        return false;
    m_geometry.SetObject(m_object, FindVIPOfObject(m_object), FindTrackOfObjectInProjekt(nullptr, m_object),
                         m_object->ple_StartZeit);
    m_geometry.KeepAspect = m_fixedAspect;
    m_geometry.AspectDirty = true;
    RECT monitor{};
    if (m_trackerOwner->GetTrackerMonitorRect(&monitor))
        m_geometry.SetPreviewRect(monitor);
    m_currentQuad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    ShowQuadInMonitorCoordinates();
    if (m_hWnd) {
        if (CWnd* preview = GetDlgItem(IDC_EASYFXSP_PREVIEW))
            preview->ShowWindow(SW_SHOW);
        if (CWnd* edit = GetDlgItem(IDC_EASYFXSP_EDIT))
            edit->ShowWindow(SW_HIDE);
    }
    return true;
}

bool CEasyFxSizePosPage::LeaveEditMode(bool quiet, bool redrawMonitor, bool updateControls)
{
    if (!m_editing)
        return false;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (m_trackerOwner)
        m_trackerOwner->SetTrackerMode(m_savedTrackerMode);
    if (!quiet && m_object && redrawMonitor && m_project)
        (void)DrawVideoAtPosition(m_project, GetPlayCursorPos(m_project), 0);
    m_editing = false;
    if (updateControls)
        UpdateControls();
    return true;
}

void CEasyFxSizePosPage::SetActive(bool active)
{
    if (active) {
        CEasyFx_Base_SizePos::SetActive(true);
        EnterEditMode();
    } else {
        LeaveEditMode(false, true, true);
        CEasyFx_Base_SizePos::SetActive(false);
    }
}

void CEasyFxSizePosPage::SetEditMode(bool on)
{
    if (on)
        EnterEditMode();
    else
        LeaveEditMode(false, true, true);
}

void CEasyFxSizePosPage::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    CEasyFx_Base_SizePos::OnObjectChanged(project, object);
    if (!m_hWnd || !InUse())
        return;
    LeaveEditMode(true, false, false);
    EnterEditMode();
    if (m_hWnd)
        UpdateControls();
}

void CEasyFxSizePosPage::OnValueEdit(int controlId, int value)
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    RECT r = m_geometry.GetDstRectInUnits(m_units, m_units);
    uint32_t anchor = 0;
    switch (controlId) {
    case IDC_EASYFXSP_EDIT_L:
        r.right += value - r.left;
        r.left = value;
        break;
    case IDC_EASYFXSP_EDIT_T:
        r.bottom += value - r.top;
        r.top = value;
        break;
    case IDC_EASYFXSP_EDIT_W:
        r.right = r.left + value;
        anchor = ANCHOR_WIDTH_EDITED;
        break;
    case IDC_EASYFXSP_EDIT_H:
        r.bottom = r.top + value;
        anchor = ANCHOR_HEIGHT_EDITED;
        break;
    default: return;
    }
    m_geometry.SetDstRect(r, m_units, m_units, anchor);
    RefreshValueEdits();
    ShowQuadInTracker(GetPositionInObject());
    StoreChange();
}

void CEasyFxSizePosPage::ResetStaticGeometry()
{
    ResetObjectSizePosEffects(m_object);
    ReloadGeometry();
    ResetObjectGeometry(m_object);
    ReloadGeometry();
}

// With key frames the placement is made on the static values, the key
// frames switched off meanwhile; the epilogue asks what becomes of them.
void CEasyFxSizePosPage::PlacementPrelude()
{
    if (!HasKeyframes())
        return;
    m_geometry.Position = GetPositionInObject();
    ReloadGeometry();
    const IntQuad quad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    m_geometry.SetKeyframeCurvesActive(false);
    m_geometry.SetDstQuad(quad, SIZEPOS_PIXELS, 0);
}

void CEasyFxSizePosPage::PlacementEpilogue()
{
    if (!HasKeyframes()) {
        CommitChange(true);
        ShowQuadInTracker(GetPositionInObject());
        return;
    }
    if (AskTwoButtonsId(IDS_ANIMATION_PRESENT, IDS_DELETE_ANIMATION, IDS_KEEP_ANIMATION) == 1) {
        m_geometry.DeleteAllKeyframes();
    } else {
        ResetStaticGeometry();
        m_geometry.SetKeyframeCurvesActive(true);
    }
    ReloadGeometry();
    CommitChange(true);
    ShowQuadInTracker(GetPositionInObject());
}

void CEasyFxSizePosPage::OnCentre()
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    PlacementPrelude();
    for (int id : {RFX_X_POSITION, RFX_Y_POSITION}) {
        SFXSetValue(m_object, id, GetEffectDefaultValue(id, 0), false);
        SFXSetPassive(m_object, id);
    }
    ReloadGeometry();
    PlacementEpilogue();
}

void CEasyFxSizePosPage::OnFillFrame()
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    PlacementPrelude();
    if (m_geometry.KeepAspect) {
        ResetObjectGeometry(m_object);
        ReloadGeometry();
    } else {
        const SIZE res = m_geometry.GetProjectResolution();
        m_geometry.SetDstRect(RECT{0, 0, res.cx, res.cy}, SIZEPOS_PIXELS, SIZEPOS_PIXELS, 0);
    }
    PlacementEpilogue();
}

void CEasyFxSizePosPage::OnOriginalSize()
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    PlacementPrelude();
    const SIZE native = ObjectNativeSize(m_object, m_geometry);
    if (native.cx > 0 && native.cy > 0) {
        RECT& d = m_geometry.DstRect;
        d.right = d.left + native.cx;
        d.bottom = d.top + native.cy;
        m_geometry.ApplyDstRect();
    }
    PlacementEpilogue();
}

void CEasyFxSizePosPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    ResetObjectGeometry(m_object);
    ReloadGeometry();
    m_geometry.DeleteAllKeyframes();
    ShowQuadInTracker(GetPositionInObject());
    CommitChange(true);
}

void CEasyFxSizePosPage::SetFixedAspect(bool on)
{
    m_fixedAspect = on;
    m_geometry.KeepAspect = on;
    if (on)
        m_geometry.AspectDirty = true;
}

void CEasyFxSizePosPage::SetUnits(int units)
{
    m_units = units == SIZEPOS_PERCENT ? SIZEPOS_PERCENT : SIZEPOS_PIXELS;
    UpdateControls();
}

// Nudges are not clamped: the picture may leave the frame.
void CEasyFxSizePosPage::NudgeRect(int direction, double step, int units)
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    {
        FlagScope guard(m_keyGuard);
        RotationsSuspended rotations(m_object);
        const IntQuad quad = m_geometry.GetDstQuadInUnits(units);
        RECT r{quad.p[0].x, quad.p[0].y, quad.p[0].x, quad.p[0].y};
        for (const POINT& p : quad.p)
            r = RECT{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
        if (direction < NUDGE_LEFT || direction > NUDGE_DOWN)
            return;
        // The leading edge moves by the step, truncated toward zero; the
        // other follows at the same size.
        const bool horizontal = direction == NUDGE_LEFT || direction == NUDGE_RIGHT;
        const double by = direction == NUDGE_LEFT || direction == NUDGE_UP ? -step : step;
        LONG& low = horizontal ? r.left : r.top;
        LONG& high = horizontal ? r.right : r.bottom;
        const LONG size = high - low;
        if (by < 0) {
            low = static_cast<LONG>(std::trunc(low + by));
            high = low + size;
        } else {
            high = static_cast<LONG>(std::trunc(high + by));
            low = high - size;
        }
        m_geometry.SetDstRect(r, units, units, 0);
    }
    StoreChange();
}

bool CEasyFxSizePosPage::NudgeForKey(UINT key)
{
    int direction = -1;
    switch (key) {
    case VK_LEFT: direction = NUDGE_LEFT; break;
    case VK_RIGHT: direction = NUDGE_RIGHT; break;
    case VK_UP: direction = NUDGE_UP; break;
    case VK_DOWN: direction = NUDGE_DOWN; break;
    default: return false;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    NudgeRect(direction, shift ? 5.0 : 1.0, shift ? SIZEPOS_PERCENT : SIZEPOS_PIXELS);
    return true;
}

void CEasyFxSizePosPage::KeyPressed(CTrackerOwnerListenerAccu*, UINT key, bool* handled)
{
    if (NudgeForKey(key) && handled)
        *handled = true;
}

BOOL CEasyFxSizePosPage::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        const UINT key = static_cast<UINT>(msg->wParam);
        // Left and right move the caret in an edit; up and down always nudge.
        CWnd* focus = CWnd::GetFocus();
        const bool inEdit = focus && dynamic_cast<CEdit*>(focus);
        if ((key == VK_UP || key == VK_DOWN || (!inEdit && (key == VK_LEFT || key == VK_RIGHT))) && NudgeForKey(key))
            return TRUE;
    }
    return CEasyFx_Base_SizePos::PreTranslateMessage(msg);
}

BOOL CEasyFxSizePosPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_EASYFXSP_RESET: OnReset(); return TRUE;
    case IDC_EASYFXSP_CENTRE: OnCentre(); return TRUE;
    case IDC_EASYFXSP_FILL: OnFillFrame(); return TRUE;
    case IDC_EASYFXSP_ORIGINAL: OnOriginalSize(); return TRUE;
    case IDC_EASYFXSP_FIXED_ASPECT:
        SetFixedAspect(IsDlgButtonChecked(IDC_EASYFXSP_FIXED_ASPECT) == BST_CHECKED);
        return TRUE;
    case IDC_EASYFXSP_PIXELS:
    case IDC_EASYFXSP_PERCENT:
        SetUnits(LOWORD(wParam) == IDC_EASYFXSP_PERCENT ? SIZEPOS_PERCENT : SIZEPOS_PIXELS);
        return TRUE;
    case IDC_EASYFXSP_PREVIEW:
    case IDC_EASYFXSP_EDIT:
        if (m_editing) {
            LeaveEditMode(false, true, true);
        } else {
            EnterEditMode();
            if (GetPreviewState() == PREVIEW_STATE_PLAYING_PREVIEW)
                TransportStop(m_project);
        }
        return TRUE;
    default: return CEasyFx_Base_SizePos::OnCommand(wParam, lParam);
    }
}

LRESULT CEasyFxSizePosPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_EASYFX_EDIT_VALUE) {
        for (int i = 0; i < 4; ++i)
            if (reinterpret_cast<HWND>(wParam) == m_edits[i].m_hWnd && m_edits[i].m_hWnd)
                OnValueEdit(kEditIds[i], static_cast<int>(lParam));
        return 0;
    }
    return CEasyFx_Base_SizePos::WindowProc(message, wParam, lParam);
}

// A move never changes the quadrangle's shape, even where the monitor's
// rounding would.
bool CEasyFxSizePosPage::OnQuadrangleTracking(uint8_t handle, const TrackerQuad& old, TrackerQuad* now)
{
    if (!InUse())
        return true;
    if (!now)
        return false;
    const IntQuad before = Inflated(FromTracker(old), 1);
    IntQuad after = Inflated(FromTracker(*now), 1);
    if (handle == HANDLE_MOVE && !(before == after) && !(GetQuadEdgeVectors(before) == GetQuadEdgeVectors(after))) {
        const POINT a = BoundsTopLeft(before), b = BoundsTopLeft(after);
        after = before;
        for (POINT& p : after.p)
            p = POINT{p.x + b.x - a.x, p.y + b.y - a.y};
    }
    IntQuad result{};
    if (m_project && m_object && m_geometry.Object) {
        FlagScope busy(m_busy);
        m_geometry.SetDstQuad(after, SIZEPOS_MONITOR, m_geometry.GetTrackerHandleCode(handle, false));
        result = m_geometry.GetDstQuadInUnits(SIZEPOS_MONITOR);
        m_currentQuad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    }
    *now = ToTracker(Inflated(result, -1));
    return true;
}

void CEasyFxSizePosPage::OnQuadrangleChanged()
{
    if (!InUse())
        return;
    StoreChange();
    RefreshValueEdits();
    if (m_hWnd) {
        if (CWnd* preview = GetDlgItem(IDC_EASYFXSP_PREVIEW))
            preview->ShowWindow(SW_HIDE);
        if (CWnd* edit = GetDlgItem(IDC_EASYFXSP_EDIT))
            edit->ShowWindow(SW_SHOW);
    }
}

void CEasyFxSizePosPage::OnMonitorResized(int cx, int cy)
{
    if (!m_trackerOwner)
        AttachToMonitor();
    if (!m_project || !m_object || !m_trackerOwner)
        return;
    m_geometry.PreviewRect = RECT{0, 0, cx, cy};
    if (m_editing)
        ShowQuadInMonitorCoordinates();
}

void CEasyFxSizePosPage::CopyToObject(PlayListEntry* target)
{
    for (int id : kSizePosEffects)
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

// The first key frame takes the current placement; later ones come from
// the drags and edits themselves.
bool CEasyFxSizePosPage::InsertKeysAtPosition(int32_t position)
{
    static bool running = false;
    if (!m_trackerOwner)
        AttachToMonitor();
    if (running || !m_trackerOwner || !IsUsable() || !m_geometry.Object)
        return false;
    FlagScope reentry(running);
    if (HasKeyframes()) {
        if (AskTwoButtonsId(IDS_ANIMATION_PRESENT, IDS_DELETE_ANIMATION, IDS_KEEP_ANIMATION) == 1)
            m_geometry.DeleteAllKeyframes();
        else
            ResetStaticGeometry();
        return false;
    }
    {
        FlagScope guard(m_keyGuard);
        RotationsSuspended rotations(m_object);
        m_geometry.Position = position;
        ReloadGeometry();
        const IntQuad quad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
        ResetStaticGeometry();
        m_geometry.SetDstQuad3D(quad, position, SIZEPOS_PIXELS, 0, 0);
    }
    CommitChange(true);
    return true;
}

bool CEasyFxSizePosPage::ApplyKeyEdit(int)
{
    CommitChange(true);
    return true;
}

bool CEasyFxSizePosPage::ReloadAndUpdate()
{
    ReloadGeometry();
    ShowQuadInTracker(GetPositionInObject());
    RefreshValueEdits();
    return true;
}
