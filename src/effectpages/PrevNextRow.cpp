/*
 * Keeps the stepping state m_prevNext in agreement with the page's object and shows it in the row.
 * OnObjectChanged starts a new state through InitSelection; from there, as after a step,
 * RememberCurrentObject refreshes the buttons, the length and the name. UpdateControls can run at
 * other times too and derives visibility and enabling from IsUsable alone. The button handlers
 * reach the effect pages through the messaging center, which may be absent or have no page.
 */
#include "effectpages/PrevNextRow.h"

#include "effectpages/EffectPageMessagingCenter.h"
#include "gui/controls/Menu.h"
#include "model/Queries.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Menu.h"
#include "video/SettingsDialogServices.h"
#include "video/VideoObjects.h"
#include "ResourceIds.h"

namespace {

constexpr const char* kPrevNextRowLayoutFile = "CEasyFx_PrevNextRow.ini";
// The row steps through video and picture objects.
constexpr uint32_t kSteppedKinds = MF_VIDEO | MF_PICTURE;
// "Applica a tutti" with several selected objects: only those, or all.
constexpr UINT kApplyToAllText = 8997;
constexpr UINT kApplyToAllButton = 8998;
// The effects menu: a skinned popup without item pictures.
constexpr unsigned kEffectsMenuStyle = 17;

} // namespace

CEasyFx_PrevNextRow::CEasyFx_PrevNextRow() : CBasePrevNextDialog<CNonModalObjectDialog>(IDD_EASYFX_PREVNEXT_ROW) {}

CEasyFx_PrevNextRow::~CEasyFx_PrevNextRow() = default;

bool CEasyFx_PrevNextRow::CreatePageControls()
{
    // Ties the name to the member edit before the layout loads. Until the edit has a window,
    // UpdateControls leaves it alone.
    RegisterControlName("IDC_EDIT_OBJECT_LENGTH", IDC_EASYFX_ROW_LENGTH, &m_lengthEdit, nullptr);
    return LoadDialogLayout(kPrevNextRowLayoutFile, false, EASYFX_LAYOUT_FOLDER);
}

void CEasyFx_PrevNextRow::GetToolTipText(CString& text, int controlId) { ControlIdToolTip(text, controlId); }

BOOL CEasyFx_PrevNextRow::OnInitDialog()
{
    CNonModalObjectDialog::OnInitDialog();
    TakeUndoCopy();
    // RememberCurrentObject skips the buttons while there is no window, so a state set before the
    // dialog opened gets its button state here.
    EnablePrevNextButtons(*this, m_prevNext);
    return TRUE;
}

void CEasyFx_PrevNextRow::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    m_object = object;
    m_project = project;
    // The object's own media flags passed here serve the base class; InitSelection then puts
    // kSteppedKinds in their place.
    InitSelection(project, object, ObjectMediaFlags(object), 0, nullptr);
}

BOOL CEasyFx_PrevNextRow::InitSelection(ProjektInfo* project, PlayListEntry* object, uint32_t mediaMask, uint32_t flags,
                                        std::set<PlayListEntry*>* edited)
{
    CBasePrevNextDialog<CNonModalObjectDialog>::InitSelection(project, object, mediaMask, flags, edited);
    RememberCurrentObject(m_prevNext.previous);
    // Set after the base class has run, so it replaces the caller's mask. With a title as the
    // current object, the next step still looks for video and picture objects.
    m_prevNext.mediaMask = kSteppedKinds;
    return TRUE;
}

BOOL CEasyFx_PrevNextRow::RememberCurrentObject(PlayListEntry* /*left*/)
{
    PrevNextState& s = m_prevNext;
    CBasePrevNextDialog<CNonModalObjectDialog>::RememberCurrentObject(nullptr);
    // Without a window there is nothing to refresh, but the result means the same as below: true
    // when both a project and an object are set.
    if (!m_hWnd)
        return s.project && s.current;
    EnablePrevNextButtons(*this, s);
    m_lengthEdit.SetObject(s.project, s.current);
    UpdateControls();
    // Tested after the refresh, so an empty state also reaches the buttons and the length edit.
    // The old name text stays in its control, which UpdateControls has just hidden.
    if (!s.project || !s.current)
        return FALSE;
    SetDlgItemText(IDC_EASYFX_ROW_NAME, s.current->ple_Name);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

bool CEasyFx_PrevNextRow::IsUsable() const
{
    // Wider than kSteppedKinds: a title object keeps the length and name in use, although steps do
    // not look for titles.
    return m_prevNext.project && m_prevNext.current && (ObjectMediaFlags(m_prevNext.current) & VIDEO_KIND_MASK);
}

void CEasyFx_PrevNextRow::ShowControl(UINT id, bool show)
{
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CEasyFx_PrevNextRow::UpdateControls()
{
    if (!m_hWnd)
        return;
    const bool usable = IsUsable();
    if (m_lengthEdit.m_hWnd) {
        m_lengthEdit.EnableWindow(usable);
        // A length being typed is left as it is; refreshing would overwrite it.
        if (!m_lengthEdit.IsEdited())
            m_lengthEdit.Refresh();
    }
    if (CWnd* lengthDialog = GetDlgItem(IDC_EASYFX_ROW_LENGTH_DIALOG))
        lengthDialog->EnableWindow(usable);
    // The name is shown here together with the step buttons, and the last call below hides it
    // again when the object is not usable. The order matters, because the later call decides.
    for (UINT id : {IDC_EASYFX_ROW_PREVIOUS, IDC_EASYFX_ROW_NEXT, IDC_EASYFX_ROW_NAME})
        ShowControl(id, true);
    ShowControl(IDC_EASYFX_ROW_SHOW_OVERVIEW, false);
    ShowControl(IDC_EASYFX_ROW_HIDE_OVERVIEW, false);
    ShowControl(IDC_EASYFX_ROW_NAME, usable);
}

void CEasyFx_PrevNextRow::ObjectRemoved(ProjektInfo* project, PlayListEntry* object)
{
    // The object left behind may not be applied from once it is gone.
    if (object && object == m_prevNext.previous) {
        m_prevNext.previous = nullptr;
        EnablePrevNextButtons(*this, m_prevNext);
    }
    // The base class hears of the removal whether or not the object was the previous one.
    CNonModalObjectDialog::ObjectRemoved(project, object);
}

void CEasyFx_PrevNextRow::OnApplyToAll()
{
    EffectPageMessagingCenter* center = EffectPageMessagingCenter::Get();
    IEffectPage* page = center ? center->GetFirstPage() : nullptr;
    if (!page)
        return;
    // Counts the selection candidates on the project's tracks. With one candidate, 1 > 1 is false,
    // so no question is asked and the page applies to all objects. With three, the answer to the
    // question decides.
    int candidates = 0;
    if (m_prevNext.project)
        for (SampleInfo* track : TracksOf(m_prevNext.project))
            for (PlayListEntry* o : ObjectsOf(track))
                candidates += IsSelectionCandidate(o) ? 1 : 0;
    const bool onlySelected = candidates > 1 && AskEditSelected(kApplyToAllText, kApplyToAllButton);
    (void)page->ApplyToAllObjects(onlySelected);
}

void CEasyFx_PrevNextRow::OnObjectLengthDialog()
{
    GetSettingsDialogServices().ShowObjectLengthDialog(m_prevNext.project, m_prevNext.current);
    // The dialog may have changed the length, so the row reads it again.
    UpdateControls();
}

void CEasyFx_PrevNextRow::OnHideEffectsOverview()
{
    // The first page confirms its edit before the others redraw, so they draw the state after it.
    // The loop starts behind the first page, which gets no Redraw here.
    if (EffectPageMessagingCenter* center = EffectPageMessagingCenter::Get())
        if (IEffectPage* first = center->GetFirstPage()) {
            (void)first->ConfirmEdit();
            for (IEffectPage* p = center->GetNextPage(first); p; p = center->GetNextPage(p))
                (void)p->Redraw();
        }
    OnShowEffectsOverview();
}

void CEasyFx_PrevNextRow::OnShowEffectsOverview()
{
    ShowControl(IDC_EASYFX_ROW_SHOW_OVERVIEW, false);
    ShowControl(IDC_EASYFX_ROW_HIDE_OVERVIEW, false);
}

void CEasyFx_PrevNextRow::OnEffectsMenu()
{
    CWnd* button = GetDlgItem(IDC_EASYFX_ROW_EFFECTS_MENU);
    if (!m_prevNext.current || !m_prevNext.project || !button)
        return;
    CZQ_Menu menu(nullptr, kEffectsMenuStyle);
    menu.LoadMenuResource(IDR_EASYFX_ROW_EFFECTS, kEffectsMenuStyle, nullptr);
    // Screen coordinates, as TrackPopupMenu expects. The popup's top left corner goes to the
    // button's bottom right one: a button from 100,200 to 130,220 opens it at 130,220, if the
    // screen has room.
    RECT at{};
    button->GetWindowRect(&at);
    // The main window receives the commands; without one, the window that
    // holds the row.
    CWnd* owner = AfxGetMainWnd() ? AfxGetMainWnd() : GetTopLevelParent();
    (void)::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.right, at.bottom, 0, owner ? owner->GetSafeHwnd() : nullptr,
                           nullptr);
}

BOOL CEasyFx_PrevNextRow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Ids without a case here, the previous and next buttons among them, go to the base class.
    switch (LOWORD(wParam)) {
    case IDC_EASYFX_ROW_LENGTH_DIALOG: OnObjectLengthDialog(); return TRUE;
    case IDC_EASYFX_ROW_HIDE_OVERVIEW: OnHideEffectsOverview(); return TRUE;
    case IDC_EASYFX_ROW_SHOW_OVERVIEW: OnShowEffectsOverview(); return TRUE;
    case IDC_EASYFX_ROW_APPLY_ALL: OnApplyToAll(); return TRUE;
    case IDC_EASYFX_ROW_EFFECTS_MENU: OnEffectsMenu(); return TRUE;
    default: return CBasePrevNextDialog<CNonModalObjectDialog>::OnCommand(wParam, lParam);
    }
}
