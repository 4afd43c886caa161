/*
 * Lets the user move the four corners of an object's picture by number or by dragging in the
 * monitor. A confirmed value arrives as a window message, changes one coordinate of the geometry's
 * quadrangle, and the edits and tracker are then refreshed from that geometry. A finished drag
 * takes the other way round, from the tracker's change to the edits. Both paths write key frames
 * first if the object has some, and then commit. The corner table links control ids, edit indexes
 * and quadrangle corners.
 */
#include "effectpages/ThreeDDistPage.h"

#include "effectpages/NonModalObjectDialog.h"
#include "effectpages/EffectItems.h"
#include "model/EffectTable.h"
#include "video/DragGeometry.h"
#include "ResourceIds.h"

namespace {

constexpr const char* kThreeDDistLayoutFile = "CEasyFx_3DDistSubPage.ini";
constexpr int kCopiedDistortionEffects[] = {FX_3D_VIDEO_LEFT, FX_3D_VIDEO_TOP, FX_3D_VIDEO_RIGHT, FX_3D_VIDEO_BOT,
                                            RFX_X_POSITION,   RFX_Y_POSITION,  RFX_WIDTH,         RFX_HEIGHT};

// Links one edit control to one coordinate of the quadrangle.
struct CornerEdit {
    unsigned id;
    const char* name;
    int corner; // quadrangle corner: top-left, top-right, bottom-right, bottom-left
    bool y;
};
// The row index is also the index into m_edits, so the order must not change on one side alone.
// Corner numbers run round the quadrangle while the rows go left to right: m_edits[4] is therefore
// the x of corner 3, bottom-left, and m_edits[6] the x of corner 2.
constexpr CornerEdit kCornerEdits[8] = {
    {IDC_EASYFX3DDIST_LTX, "IDC_EASYFX3DDIST_LTX", 0, false}, {IDC_EASYFX3DDIST_LTY, "IDC_EASYFX3DDIST_LTY", 0, true},
    {IDC_EASYFX3DDIST_RTX, "IDC_EASYFX3DDIST_RTX", 1, false}, {IDC_EASYFX3DDIST_RTY, "IDC_EASYFX3DDIST_RTY", 1, true},
    {IDC_EASYFX3DDIST_LBX, "IDC_EASYFX3DDIST_LBX", 3, false}, {IDC_EASYFX3DDIST_LBY, "IDC_EASYFX3DDIST_LBY", 3, true},
    {IDC_EASYFX3DDIST_RBX, "IDC_EASYFX3DDIST_RBX", 2, false}, {IDC_EASYFX3DDIST_RBY, "IDC_EASYFX3DDIST_RBY", 2, true},
};

// Returns a reference, so the same lookup serves reading in RefreshValueEdits and writing in
// OnCornerEdit.
LONG& Coordinate(IntQuad& q, const CornerEdit& edit) { return edit.y ? q.p[edit.corner].y : q.p[edit.corner].x; }

} // namespace

CEasyFx3dDistPage::CEasyFx3dDistPage()
    : CEasyFx_SizePosEditing(IDD_EASYFX_3DDIST, IDC_EASYFX3DDIST_PREVIEW, IDC_EASYFX3DDIST_EDIT)
{
    m_geometry.Flags |= SIZEPOS_DISPLAY_SIZE;
}

void CEasyFx3dDistPage::OnPageInitialised() { m_effectIds = {FX_3D_VIDEO_LEFT}; }

BOOL CEasyFx3dDistPage::OnInitDialog() { return CEasyFx_SizePosEditing::OnInitDialog(); }

bool CEasyFx3dDistPage::CreatePageControls()
{
    for (int i = 0; i < 8; ++i)
        RegisterControlName(kCornerEdits[i].name, static_cast<int>(kCornerEdits[i].id), &m_edits[i], nullptr);
    return LoadDialogLayout(kThreeDDistLayoutFile, false, EASYFX_LAYOUT_FOLDER);
}

void CEasyFx3dDistPage::GetToolTipText(CString& text, int controlId)
{
    ControlIdToolTip(text, controlId == IDC_EASYFX3DDIST_RESET ? int(IDS_RESET_TIP) : controlId);
}

void CEasyFx3dDistPage::UpdateControls()
{
    // Without a window only the control states are skipped; the values are refreshed either way.
    if (m_hWnd) {
        const bool usable = IsUsable();
        if (CWnd* reset = GetDlgItem(IDC_EASYFX3DDIST_RESET))
            reset->EnableWindow(usable);
        for (const CornerEdit& edit : kCornerEdits)
            if (CWnd* control = GetDlgItem(static_cast<int>(edit.id)))
                control->ShowWindow(usable ? SW_SHOW : SW_HIDE);
        for (int id = IDC_EASYFX3DDIST_LABEL_X1; id <= static_cast<int>(IDC_EASYFX3DDIST_LABEL_Y4); ++id)
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(usable ? SW_SHOW : SW_HIDE);
        for (int id : {IDC_EASYFX3DDIST_CORNERS_LABEL, IDC_EASYFX3DDIST_EMPTY})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(usable ? SW_SHOW : SW_HIDE);
    }
    RefreshValueEdits();
    CEasyFx_SizePosEditing::UpdateControls();
}

void CEasyFx3dDistPage::RefreshValueEdits()
{
    // The zeroed quadrangle is what the edits show when no object is bound.
    IntQuad q{};
    const bool bound = m_object && m_project && m_geometry.Object;
    if (bound) {
        // The position is set and the rectangle fetched again before the quadrangle is read, so
        // that the edits show the picture at the current place in the object.
        m_geometry.Position = GetPositionInObject();
        m_geometry.DstRect = m_geometry.GetDstRect();
        q = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    }
    for (int i = 0; i < 8; ++i)
        m_edits[i].SetValue(Coordinate(q, kCornerEdits[i]), false);
    // While m_busy is set the edits still follow the geometry, but the tracker is left alone.
    if (!m_busy && bound)
        ShowQuadInTracker(GetPositionInObject());
}

void CEasyFx3dDistPage::OnCornerEdit(int controlId, int value)
{
    if (!m_object || !m_project || !m_geometry.Object)
        return;
    for (const CornerEdit& edit : kCornerEdits) {
        if (static_cast<int>(edit.id) != controlId)
            continue;
        // Starting from the complete quadrangle keeps the other seven coordinates. If corner 1 is
        // at (700, 20) and its x edit gives 650, the new corner is (650, 20) and corners 0, 2 and
        // 3 are passed back unchanged.
        IntQuad q = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
        Coordinate(q, edit) = value;
        m_geometry.SetDstQuad(q, SIZEPOS_PIXELS, 0);
        // Reads the quadrangle back from the geometry, so the edits show what it holds now and not
        // just the number typed.
        RefreshValueEdits();
        ShowQuadInTracker(GetPositionInObject());
        // Key frames are written before the commit so that the commit covers them.
        if (HasKeyframes())
            InsertKeysAtPosition(GetPositionInObject());
        CommitChange(true);
        return;
    }
}

void CEasyFx3dDistPage::ResetRotations()
{
    // Needs a bound object, which OnReset checks before calling. It also runs through
    // OnDroppingAnimation.
    for (int id : kRotationEffects)
        SimpleFxItem(m_object, id).Reset();
}

// Rotations, key frames and corners go in one step, without a question.
void CEasyFx3dDistPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    ResetRotations();
    m_geometry.DeleteAllKeyframes();
    ResetObjectGeometry(m_object);
    // The geometry record still holds the old placement after the object is reset, so it is
    // reloaded before m_currentQuad and the tracker take their corners from it.
    ReloadGeometry();
    m_currentQuad = m_geometry.GetDstQuadInUnits(SIZEPOS_PIXELS);
    ShowQuadInTracker(GetPositionInObject());
    CommitChange(true);
}

void CEasyFx3dDistPage::OnQuadrangleChanged()
{
    if (!InUse())
        return;
    if (HasKeyframes())
        InsertKeysAtPosition(GetPositionInObject());
    ShowEditButtons(false);
    CommitChange(true);
    RefreshValueEdits();
}

void CEasyFx3dDistPage::CopyToObject(PlayListEntry* target)
{
    for (int id : kCopiedDistortionEffects)
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

// Dropping the animation drops the rotations with it; the first key frame
// is committed by the edit that asked for it.
bool CEasyFx3dDistPage::InsertKeysAtPosition(int32_t position)
{
    // The flag outlives the call and is shared by all objects of this page class, so a nested call
    // works with the same flag.
    static bool running = false;
    return InsertFirstKeysOrAsk(position, running);
}

BOOL CEasyFx3dDistPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EASYFX3DDIST_RESET) {
        OnReset();
        return TRUE;
    }
    return CEasyFx_SizePosEditing::OnCommand(wParam, lParam);
}

LRESULT CEasyFx3dDistPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam carries the window handle of the edit and lParam its new value. The m_hWnd test keeps
    // an edit without a window from matching a null handle.
    if (message == WM_EASYFX_EDIT_VALUE) {
        for (int i = 0; i < 8; ++i)
            if (m_edits[i].m_hWnd && reinterpret_cast<HWND>(wParam) == m_edits[i].m_hWnd)
                OnCornerEdit(static_cast<int>(kCornerEdits[i].id), static_cast<int>(lParam));
        return 0;
    }
    return CEasyFx_SizePosEditing::WindowProc(message, wParam, lParam);
}
