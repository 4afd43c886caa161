/*
 * Shows and edits the stylising effects of the chosen object. The object holds the state:
 * UpdateControls reads it into the controls, and the handlers write a control's setting back to
 * it. The slider rows are run by the base class; the two stepped faders and the contour radios
 * have no row, so this page shows, copies and resets them itself. Dragging a stepped fader changes
 * the object and redraws the frame, and CommitChange follows when the mouse button is released;
 * contour clicks commit at once.
 */
#include "effectpages/ArtFiltersPage.h"

#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"
#include "effectpages/RedrawAtCursor.h"

namespace {

constexpr const char* kArtFiltersLayoutFile = "CEasyFx_ArtFiltersSubPage.ini";

struct ContourKind {
    int radioId;
    int32_t effectId;
};

// Showing, applying, copying and resetting all walk this table. A further kind also needs its
// radio in the ShowControls list of UpdateControls, which is written out by hand.
constexpr ContourKind kContourKinds[] = {
    {IDC_EASYFX_ART_CONTOUR_HORIZ, FX_CONTOUR_HORIZ},
    {IDC_EASYFX_ART_CONTOUR_VERT, FX_CONTOUR_VERT},
    {IDC_EASYFX_ART_CONTOUR_3X3, FX_CONTOUR_3X3},
    {IDC_EASYFX_ART_CONTOUR_5X5, FX_CONTOUR_5X5},
};

bool IsContourRadio(int id)
{
    for (const ContourKind& kind : kContourKinds)
        if (kind.radioId == id)
            return true;
    return false;
}

} // namespace

// The loop runs on after a hit, so a later effect wins over an earlier one: with FX_FALSE_COL2 and
// FX_INVERSE both on, m_moveList gives 4.
int SteppedPosition(const PlayListEntry* object, const std::vector<int32_t>& group)
{
    int position = 0;
    for (size_t i = 0; i < group.size(); ++i)
        if (SFXIsActive(object, group[i]))
            position = static_cast<int>(i) + 1;
    return position;
}

// Clearing the whole group first keeps its effects exclusive. A position below 0 or past the end
// leaves all off, like 0; position 3 of m_moveList switches on index 2, FX_FALSE_COL3.
void SetSteppedPosition(PlayListEntry* object, const std::vector<int32_t>& group, long position)
{
    for (int32_t id : group)
        SFXSetPassive(object, id);
    if (position > 0 && position <= static_cast<long>(group.size()))
        SFXSetActive(object, group[static_cast<size_t>(position - 1)]);
}

// The order of the ids is the order of the fader steps, and the first id stands for its whole
// group in CreateItemMap and OnCommand, so reordering changes both.
CEasyFxArtFiltersPage::CEasyFxArtFiltersPage()
    : CEasyFx_Base_VideoFx(IDD_EASYFX_ARTFILTERS), m_quantiseList{FX_DIGITIZE1, FX_DIGITIZE2, FX_DIGITIZE3},
      m_moveList{FX_FALSE_COL1, FX_FALSE_COL2, FX_FALSE_COL3, FX_INVERSE}
{
}

void CEasyFxArtFiltersPage::CreateSliderRows()
{
    AddSliderRow(RFX_ERODE, IDC_EASYFX_ART_ERLABEL, IDC_EASYFX_ART_ERFADER, IDC_EASYFX_ART_EREDIT,
                 IDC_EASYFX_ART_ERFRAME, "IDC_EASYFX_ART_EREDIT", "IDC_EASYFX_ART_ERFADER");
    AddSliderRow(RFX_DILATE, IDC_EASYFX_ART_DILABEL, IDC_EASYFX_ART_DIFADER, IDC_EASYFX_ART_DIEDIT,
                 IDC_EASYFX_ART_DIFRAME, "IDC_EASYFX_ART_DIEDIT", "IDC_EASYFX_ART_DIFADER");
    AddSliderRow(RFX_EMBOSS, IDC_EASYFX_ART_EMLABEL, IDC_EASYFX_ART_EMFADER, IDC_EASYFX_ART_EMEDIT,
                 IDC_EASYFX_ART_EMFRAME, "IDC_EASYFX_ART_EMEDIT", "IDC_EASYFX_ART_EMFADER");
    AddSliderRow(RFX_COLOR_ANGLE, IDC_EASYFX_ART_COLLABEL, IDC_EASYFX_ART_COLFADER, IDC_EASYFX_ART_COLEDIT,
                 IDC_EASYFX_ART_COLFRAME, "IDC_EASYFX_ART_COLEDIT", "IDC_EASYFX_ART_COLFADER");
    AddSliderRow(FX_PALETTE, IDC_EASYFX_ART_SUBSLABEL, IDC_EASYFX_ART_SUBSFADER, IDC_EASYFX_ART_SUBSEDIT,
                 IDC_EASYFX_ART_SUBSFRAME, "IDC_EASYFX_ART_SUBSEDIT", "IDC_EASYFX_ART_SUBSFADER");
}

bool CEasyFxArtFiltersPage::CreatePageControls()
{
    CEasyFx_Base_VideoFx::CreatePageControls();
    RegisterControlName("IDC_EASYFX_ART_MOVESLIDER", IDC_EASYFX_ART_MOVESLIDER, &m_moveFader, nullptr);
    RegisterControlName("IDC_EASYFX_ART_QUANTSLIDER", IDC_EASYFX_ART_QUANTSLIDER, &m_quantiseFader, nullptr);
    if (!LoadPageLayout(kArtFiltersLayoutFile))
        return false;
    for (CZQ_Fader* fader : {&m_moveFader, &m_quantiseFader})
        if (fader->m_hWnd) {
            // Step 0 means no effect, so the upper end equals the group's size: 0 to 4 for
            // m_moveFader, 0 to 3 for m_quantiseFader.
            const auto steps = static_cast<long>(fader == &m_moveFader ? m_moveList.size() : m_quantiseList.size());
            fader->SetRangeChecked(0, steps);
            fader->SetDefaultPos(0);
        }
    return true;
}

void CEasyFxArtFiltersPage::GetToolTipText(CString& text, int controlId)
{
    ControlToolTip(text, controlId, IDC_EASYFX_ART_RESET);
}

void CEasyFxArtFiltersPage::UpdateControls()
{
    CEasyFx_Base_VideoFx::UpdateControls();
    if (!m_hWnd)
        return;
    const bool usable = HasUsableObject();
    if (usable) {
        bool anyContour = false;
        for (const ContourKind& kind : kContourKinds) {
            const bool on = SimpleFxItem(m_object, kind.effectId).IsActive();
            CheckDlgButton(kind.radioId, on ? BST_CHECKED : BST_UNCHECKED);
            anyContour = anyContour || on;
        }
        // The switch has no effect of its own in the object; it shows as on when at least one
        // contour kind is.
        CheckDlgButton(IDC_EASYFX_ART_CONTOUR, anyContour ? BST_CHECKED : BST_UNCHECKED);
        if (m_moveFader.m_hWnd)
            m_moveFader.SetPos(SteppedPosition(m_object, m_moveList), FALSE, FALSE);
        if (m_quantiseFader.m_hWnd)
            m_quantiseFader.SetPos(SteppedPosition(m_object, m_quantiseList), FALSE, FALSE);
    }
    if (CWnd* reset = GetDlgItem(IDC_EASYFX_ART_RESET))
        reset->EnableWindow(usable);
    ShowControls({IDC_EASYFX_ART_MOVESLIDER,   IDC_EASYFX_ART_QUANTSLIDER, IDC_EASYFX_ART_CONTOUR_HORIZ,
                  IDC_EASYFX_ART_CONTOUR_VERT, IDC_EASYFX_ART_CONTOUR_3X3, IDC_EASYFX_ART_CONTOUR_5X5,
                  IDC_EASYFX_ART_CONTOUR,      IDC_EASYFX_ART_MOVELABEL,   IDC_EASYFX_ART_QUANTLABEL,
                  IDC_EASYFX_ART_SCALE0,       IDC_EASYFX_ART_SCALE1,      IDC_EASYFX_ART_SCALE2,
                  IDC_EASYFX_ART_SCALE3,       IDC_EASYFX_ART_SCALE4,      IDC_EASYFX_ART_SCALE5,
                  IDC_EASYFX_ART_SCALE6,       IDC_EASYFX_ART_SCALE7,      IDC_EASYFX_ART_SCALE8,
                  IDC_EASYFX_ART_LABEL5X5,     IDC_EASYFX_ART_LABEL3X3,    IDC_EASYFX_ART_CONTOURLABEL,
                  IDC_EASYFX_ART_HINTAREA,     IDC_EASYFX_ART_HINTAREA2,   IDC_EASYFX_ART_HORIZLABEL,
                  IDC_EASYFX_ART_VERTLABEL},
                 usable);
}

void CEasyFxArtFiltersPage::CreateItemMap()
{
    AddToItemMap(FX_FALSE_COL1, IDC_EASYFX_ART_MOVEFRAME);
    AddToItemMap(FX_DIGITIZE1, IDC_EASYFX_ART_QUANTFRAME);
    CEasyFx_Base_VideoFx::CreateItemMap();
}

// Unlike the item map, this takes every id of the groups, since any step may be the one that is
// on.
void CEasyFxArtFiltersPage::CollectEffectIds()
{
    CEasyFx_Base_VideoFx::CollectEffectIds();
    for (const auto* group : {&m_moveList, &m_quantiseList})
        m_effectIds.insert(group->begin(), group->end());
    for (const ContourKind& kind : kContourKinds)
        m_effectIds.insert(kind.effectId);
}

// Every id is copied, on or off in m_object, so nothing depends on which step or kind is active at
// the moment.
void CEasyFxArtFiltersPage::OnCopiedToObject(PlayListEntry* target)
{
    std::vector<int32_t> ids;
    for (const ContourKind& kind : kContourKinds)
        ids.push_back(kind.effectId);
    ids.insert(ids.end(), m_moveList.begin(), m_moveList.end());
    ids.insert(ids.end(), m_quantiseList.begin(), m_quantiseList.end());
    for (int32_t id : ids)
        SimpleFxItem(target, id).CopyFromObject(m_object);
}

void CEasyFxArtFiltersPage::RedrawFrame()
{
    if (m_project)
        RedrawVideoAtCursor(m_project);
}

// Writes every kind in the table, so that the ones not chosen go off. With the switch off and the
// horizontal radio checked, a call from OnContourSwitch turns everything off; radioClicked makes
// the checked radio count whatever the switch says. Callers must have checked m_object.
void CEasyFxArtFiltersPage::ApplyContour(bool radioClicked)
{
    const bool switchedOn = IsDlgButtonChecked(IDC_EASYFX_ART_CONTOUR) == BST_CHECKED;
    for (const ContourKind& kind : kContourKinds) {
        const bool on = IsDlgButtonChecked(kind.radioId) == BST_CHECKED && (switchedOn || radioClicked);
        SimpleFxItem(m_object, kind.effectId).SetActive(on);
    }
    RedrawFrame();
}

void CEasyFxArtFiltersPage::OnContourSwitch()
{
    if (!m_object || !m_project)
        return;
    int chosen = 0;
    for (const ContourKind& kind : kContourKinds)
        if (!chosen && IsDlgButtonChecked(kind.radioId) == BST_CHECKED)
            chosen = kind.radioId;
    // Turned on with no kind chosen, the switch falls back to the horizontal one. The radio has to
    // be checked before ApplyContour, which reads the radios and would otherwise switch nothing
    // on.
    if (!chosen && IsDlgButtonChecked(IDC_EASYFX_ART_CONTOUR) == BST_CHECKED) {
        chosen = IDC_EASYFX_ART_CONTOUR_HORIZ;
        CheckDlgButton(chosen, BST_CHECKED);
    }
    ApplyContour(false);
    // Committed like the radios, so that closing keeps it. The refresh reads
    // the kinds from the object: the kind the switch turned off stays
    // chosen, so that turning it on again takes the same kind.
    CommitChange(true);
    if (chosen)
        CheckDlgButton(chosen, BST_CHECKED);
}

void CEasyFxArtFiltersPage::OnContourKind()
{
    if (!m_object || !m_project)
        return;
    if (IsDlgButtonChecked(IDC_EASYFX_ART_CONTOUR) != BST_CHECKED)
        CheckDlgButton(IDC_EASYFX_ART_CONTOUR, BST_CHECKED);
    ApplyContour(true);
    CommitChange(true);
}

void CEasyFxArtFiltersPage::OnReset()
{
    if (!m_object || !m_project)
        return;
    // The rows cover just the sliders; contours and stepped groups are cleared one by one. The
    // commit refreshes the controls from the object, which takes the stepped faders back to 0.
    ResetSliderRows();
    for (const ContourKind& kind : kContourKinds)
        SimpleFxItem(m_object, kind.effectId).SetActive(false);
    SetSteppedPosition(m_object, m_moveList, 0);
    SetSteppedPosition(m_object, m_quantiseList, 0);
    CommitChange(true);
}

BOOL CEasyFxArtFiltersPage::PreTranslateMessage(MSG* msg)
{
    // Releasing the button ends a drag, so the steps made on the way are committed once. The test
    // for a null handle keeps a message without a window from matching a fader that has none. The
    // message still goes on to the base class.
    if (msg->message == WM_LBUTTONUP && msg->hwnd &&
        (msg->hwnd == m_moveFader.m_hWnd || msg->hwnd == m_quantiseFader.m_hWnd))
        CommitChange(true);
    return CEasyFx_Base_VideoFx::PreTranslateMessage(msg);
}

BOOL CEasyFxArtFiltersPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == 0 &&
        (id == IDC_EASYFX_ART_MOVESLIDER || id == IDC_EASYFX_ART_MOVEFRAME || id == IDC_EASYFX_ART_MOVELABEL)) {
        SelectEffectAlone(FX_FALSE_COL1);
        return TRUE;
    }
    if (code == 0 &&
        (id == IDC_EASYFX_ART_QUANTSLIDER || id == IDC_EASYFX_ART_QUANTFRAME || id == IDC_EASYFX_ART_QUANTLABEL)) {
        SelectEffectAlone(FX_DIGITIZE1);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        if (id == IDC_EASYFX_ART_CONTOUR) {
            OnContourSwitch();
            return TRUE;
        }
        if (IsContourRadio(id)) {
            OnContourKind();
            return TRUE;
        }
        if (id == IDC_EASYFX_ART_RESET) {
            OnReset();
            return TRUE;
        }
    }
    return CEasyFx_Base_VideoFx::OnCommand(wParam, lParam);
}

LRESULT CEasyFxArtFiltersPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam holds the control's handle and is 0 for the window's own scroll bar; leaving 0 out
    // also keeps it from matching a fader without a window.
    if (message == WM_HSCROLL && m_object && m_project && lParam) {
        const auto bar = reinterpret_cast<HWND>(lParam);
        if (bar == m_moveFader.m_hWnd || bar == m_quantiseFader.m_hWnd) {
            const bool move = bar == m_moveFader.m_hWnd;
            // The step is read from the fader, not from wParam. There is no commit here, since
            // PreTranslateMessage does it when the button goes up; bars of other controls go to
            // the base class.
            SetSteppedPosition(m_object, move ? m_moveList : m_quantiseList,
                               move ? m_moveFader.GetPos() : m_quantiseFader.GetPos());
            RedrawFrame();
            return 0;
        }
    }
    return CEasyFx_Base_VideoFx::WindowProc(message, wParam, lParam);
}
