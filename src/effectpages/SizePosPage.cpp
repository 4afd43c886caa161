#include "effectpages/SizePosPage.h"

#include "effectpages/NonModalObjectDialog.h"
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

constexpr const char* kSizePosLayoutFile = "CEasyFx_SizePosSubPage.ini";
constexpr UINT IDS_FIXED_ASPECT_TIP = 7263;
constexpr int kSizePosEffects[] = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT};
constexpr unsigned kSizePosEditIds[4] = {IDC_EASYFXSP_EDIT_L, IDC_EASYFXSP_EDIT_T, IDC_EASYFXSP_EDIT_W,
                                         IDC_EASYFXSP_EDIT_H};
constexpr const char* kSizePosEditNames[4] = {"IDC_EASYFXSP_EDIT_L", "IDC_EASYFXSP_EDIT_T", "IDC_EASYFXSP_EDIT_W",
                                              "IDC_EASYFXSP_EDIT_H"};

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

CEasyFxSizePosPage::CEasyFxSizePosPage()
    : CEasyFx_SizePosEditing(IDD_EASYFX_SIZEPOS, IDC_EASYFXSP_PREVIEW, IDC_EASYFXSP_EDIT)
{
    m_geometry.Flags |= SIZEPOS_DISPLAY_SIZE;
}

void CEasyFxSizePosPage::OnPageInitialised() { m_effectIds = {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT}; }

BOOL CEasyFxSizePosPage::OnInitDialog()
{
    CEasyFx_SizePosEditing::OnInitDialog();
    CheckDlgButton(IDC_EASYFXSP_FIXED_ASPECT, BST_CHECKED);
    return TRUE;
}

bool CEasyFxSizePosPage::CreatePageControls()
{
    for (int i = 0; i < 4; ++i)
        RegisterControlName(kSizePosEditNames[i], kSizePosEditIds[i], &m_edits[i], nullptr);
    return LoadDialogLayout(kSizePosLayoutFile, false, EASYFX_LAYOUT_FOLDER);
}

void CEasyFxSizePosPage::GetToolTipText(CString& text, int controlId)
{
    const int id = controlId == IDC_EASYFXSP_FIXED_ASPECT ? int(IDS_FIXED_ASPECT_TIP)
                   : controlId == IDC_EASYFXSP_RESET      ? int(IDS_RESET_TIP)
                                                          : controlId;
    ControlIdToolTip(text, id);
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
    CEasyFx_SizePosEditing::UpdateControls();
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
    if (AskDropAnimation()) {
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
    ArrowNudge nudge;
    if (!GetArrowNudge(key, &nudge))
        return false;
    NudgeRect(nudge.direction, nudge.step, nudge.units);
    return true;
}

void CEasyFxSizePosPage::KeyPressed(CTrackerOwnerListenerAccu*, UINT key, bool* handled)
{
    if (NudgeForKey(key) && handled)
        *handled = true;
}

BOOL CEasyFxSizePosPage::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && IsPageNudgeKey(static_cast<UINT>(msg->wParam)) &&
        NudgeForKey(static_cast<UINT>(msg->wParam)))
        return TRUE;
    return CEasyFx_SizePosEditing::PreTranslateMessage(msg);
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
            if (GetPreviewState() == PREVIEW_STATE_ARRANGER_PLAYBACK)
                TransportStop(m_project);
        }
        return TRUE;
    default: return CEasyFx_SizePosEditing::OnCommand(wParam, lParam);
    }
}

LRESULT CEasyFxSizePosPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_EASYFX_EDIT_VALUE) {
        for (int i = 0; i < 4; ++i)
            if (reinterpret_cast<HWND>(wParam) == m_edits[i].m_hWnd && m_edits[i].m_hWnd)
                OnValueEdit(kSizePosEditIds[i], static_cast<int>(lParam));
        return 0;
    }
    return CEasyFx_SizePosEditing::WindowProc(message, wParam, lParam);
}

void CEasyFxSizePosPage::OnQuadrangleChanged()
{
    if (!InUse())
        return;
    StoreChange();
    RefreshValueEdits();
    ShowEditButtons(false);
}

bool CEasyFxSizePosPage::AttachGeometry()
{
    if (!CEasyFx_SizePosEditing::AttachGeometry())
        return false;
    SetFixedAspect(m_fixedAspect);
    return true;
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
    if (!InsertFirstKeysOrAsk(position, running))
        return false;
    CommitChange(true);
    return true;
}
