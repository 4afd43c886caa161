#include "effectpages/FadeLengthPage.h"

#include "effectpages/RangeObjects.h"
#include "listeners/VideoServices.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "video/SettingsDialogServices.h"
#include "video/TransitionInfo.h"
#include "views/ArrangementRedraw.h"
#include "ResourceIds.h"

namespace {

constexpr const char* kFadeLengthLayoutFile = "CEasyFx_LengthEditDialog.ini";

void Enable(CWnd& page, UINT id, bool on)
{
    if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
        item->EnableWindow(on);
}

} // namespace

CEasyFx_LengthEditDialog::CEasyFx_LengthEditDialog() : CEasyFx_ContainedPage(IDD_EASYFX_FADE_LENGTH)
{
    SetExplorerTabId(EXPLORER_TAB_FADES);
}

CEasyFx_LengthEditDialog::~CEasyFx_LengthEditDialog()
{
    // While the length edit still exists.
    if (m_hWnd)
        DestroyWindow();
}

bool CEasyFx_LengthEditDialog::CreatePageControls()
{
    RegisterControlName("IDC_EASYFX_FADE_LENGTH", IDC_EASYFX_FADE_LENGTH, &m_lengthEdit, nullptr);
    return LoadDialogLayout(kFadeLengthLayoutFile, false, EASYFX_LAYOUT_FOLDER);
}

void CEasyFx_LengthEditDialog::GetToolTipText(CString& text, int controlId) { ControlIdToolTip(text, controlId); }

void CEasyFx_LengthEditDialog::SetObject(ProjektInfo* project, PlayListEntry* object, int flag)
{
    CEasyFx_ContainedPage::SetObject(project, object, flag);
    m_lengthEdit.SetObject(m_project, m_object);
}

PlayListEntry* CEasyFx_LengthEditDialog::GetPreviousObject() const
{
    return m_project && m_object ? GetPrevTrackObject(m_object) : nullptr;
}

bool CEasyFx_LengthEditDialog::CanHaveFade() const
{
    return m_project && m_object && !(ObjectMediaFlags(m_object) & MF_TITLE);
}

void CEasyFx_LengthEditDialog::UpdateControls()
{
    if (!m_hWnd)
        return;
    PlayListEntry* previous = GetPreviousObject();
    const bool editable = CanHaveFade() && previous;
    Enable(*this, IDC_EASYFX_FADE_DIALOG, editable);
    CTransitionInfo transition;
    transition.Reset();
    if (previous)
        (void)transition.ReadFromObject(previous);
    Enable(*this, IDC_EASYFX_FADE_RESET, editable && transition.type != CTransitionInfo::kCut);
    if (m_lengthEdit.m_hWnd) {
        m_lengthEdit.EnableWindow(editable);
        if (!m_lengthEdit.IsEdited())
            m_lengthEdit.Refresh();
    }
}

void CEasyFx_LengthEditDialog::ObjectTransitionInserted(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object || !m_object)
        return;
    const int32_t end = GetObjectEndPos(object);
    if (GetObjectStartPos(m_object) < end && end < GetObjectEndPos(m_object))
        UpdateControls();
}

void CEasyFx_LengthEditDialog::OnPreviousLengthDialog()
{
    if (!m_project || !m_object)
        return;
    GetSettingsDialogServices().ShowObjectLengthDialogMulti(m_project, GetPreviousObject());
    (void)RedrawArrangement(m_project, 0);
    UpdateControls();
}

void CEasyFx_LengthEditDialog::OnReset()
{
    if (PlayListEntry* previous = GetPreviousObject())
        GetVideoServices().ApplyTransitionBetweenObjects(m_project, previous, 0, 0);
}

BOOL CEasyFx_LengthEditDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_EASYFX_FADE_DIALOG) {
        OnPreviousLengthDialog();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_EASYFX_FADE_RESET) {
        OnReset();
        return TRUE;
    }
    return CEasyFx_ContainedPage::OnCommand(wParam, lParam);
}
