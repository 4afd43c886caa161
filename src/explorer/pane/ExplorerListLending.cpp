/*
 * Moves one file list between its home window and the containers that borrow it, instead of
 * creating a second list. Where the list is now is not stored: it is read from the actual parent
 * of the control it draws in, so each step can be repeated harmlessly. SetLendableFileList has to
 * name the list and its home first; until then the other methods do nothing or answer false.
 * Creating or showing a sub window lends the list, while hiding or destroying one returns it, and
 * a layout pass then fits it to its new parent.
 */
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"
#include "gui/core/GuiLibrary.h"
#include "gui/dialogs/BeautyDialog.h"

// Only records the two pointers and moves nothing; both objects must outlive their use here, as
// later calls read their window handles.
void CExplorerConfigEasyKRVT::SetLendableFileList(CZQExplorerZqtlcFileList* list, CWnd* home)
{
    m_lendable = list;
    m_listHome = home;
}

// The window the list draws in: what a layout places.
CWnd* CExplorerConfigEasyKRVT::LendableControl() const
{
    // Each stage may be missing, the list's window, its view or the control, so a null result is
    // the common sign that there is nothing to lend.
    CZQ_ZQTLCView* view = m_lendable && m_lendable->m_hWnd ? m_lendable->GetView() : nullptr;
    CWnd* control = view ? view->GetControl() : nullptr;
    return control && control->m_hWnd ? control : nullptr;
}

bool CExplorerConfigEasyKRVT::IsFileListAtHome() const
{
    CWnd* control = LendableControl();
    return control && m_listHome && ::GetParent(control->m_hWnd) == m_listHome->GetSafeHwnd();
}

// The container must not be null; both callers check it. A list already there is left alone, which
// lets ShowSubWindow follow CreateSubWindow without a second move.
void CExplorerConfigEasyKRVT::LendFileList(CWnd* container)
{
    CWnd* control = LendableControl();
    if (!control || ::GetParent(control->m_hWnd) == container->m_hWnd)
        return;
    m_lendable->SetParent(container);
    control->ShowWindow(SW_SHOW);
}

void CExplorerConfigEasyKRVT::ReturnFileList()
{
    CWnd* control = LendableControl();
    if (!control || !m_listHome || !m_listHome->m_hWnd || ::GetParent(control->m_hWnd) == m_listHome->m_hWnd)
        return;
    // Hidden during the move so that it does not appear at home with the place and size it had in
    // the container.
    control->ShowWindow(SW_HIDE);
    m_lendable->SetParent(m_listHome);
    // Must come after the change of parent, since the layout to apply is looked up from the
    // control's current parent.
    PlaceFileList();
    control->ShowWindow(SW_SHOW);
}

void CExplorerConfigEasyKRVT::PlaceFileList()
{
    // Both the home's and the containers' layouts place the list, wherever
    // it is: the one it is in has the last word.
    CWnd* control = LendableControl();
    // FromHandlePermanent makes no temporary wrapper, so a parent without a lasting window object
    // gives null and no layout is applied.
    auto* holder = control ? dynamic_cast<CZQ_BeautyDialog*>(CWnd::FromHandlePermanent(::GetParent(control->m_hWnd)))
                           : nullptr;
    if (!holder)
        return;
    RECT client{};
    holder->GetClientRect(&client);
    (void)holder->ApplyLayout(client.right, client.bottom);
}

bool CExplorerConfigEasyKRVT::CreateSubWindow(CWnd* view, HWND* window, UINT* id)
{
    CWnd* control = LendableControl();
    if (!view || !control)
        return false;
    // The control comes without an id; the container's layout finds it by one.
    const int ownId = control->GetDlgCtrlID();
    const HWND sameId = ownId > 0 ? ::GetDlgItem(view->m_hWnd, ownId) : nullptr;
    // The id is settled before the move, so that two children of the container do not share one.
    // Finding the control itself under its id is no clash: it is then already in this container.
    if (ownId <= 0 || (sameId && sameId != control->m_hWnd))
        (void)control->SetDlgCtrlID(GetFreeControlId(view->m_hWnd));
    LendFileList(view);
    if (window)
        *window = control->m_hWnd;
    if (id)
        *id = static_cast<UINT>(control->GetDlgCtrlID());
    return true;
}

// Hiding ignores which container asks and sends the list home. True means that there is a list to
// lend, not that it moved.
bool CExplorerConfigEasyKRVT::ShowSubWindow(CWnd* container, bool show)
{
    if (!container || !LendableControl())
        return false;
    if (!show) {
        ReturnFileList();
        return true;
    }
    LendFileList(container);
    // The container's layout places it now that it is there.
    if (auto* dialog = dynamic_cast<CZQ_BeautyDialog*>(container)) {
        RECT client{};
        dialog->GetClientRect(&client);
        (void)dialog->ApplyLayout(client.right, client.bottom);
    }
    return true;
}

// Windows destroys child windows along with their parent, so the list has to leave while its
// control still exists; afterwards there is nothing to rescue and the answer is false.
bool CExplorerConfigEasyKRVT::OnContainerDestroyed()
{
    if (!LendableControl())
        return false;
    ReturnFileList();
    return true;
}
