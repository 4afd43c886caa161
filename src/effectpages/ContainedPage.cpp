/*
 * Creates the page's dialog first and the window enclosing it second, then hands the enclosing
 * window's handle and id to the container.
 */
#include "effectpages/ContainedPage.h"

#include "explorer/library/MainWindow.h"
#include "gui/core/GuiLibrary.h"

CEasyFx_ContainedPage::CEasyFx_ContainedPage(UINT templateId) : CNonModalObjectDialog(templateId) {}

CEasyFx_ContainedPage::~CEasyFx_ContainedPage() = default;

bool CEasyFx_ContainedPage::CreateSubWindow(CWnd* view, HWND* window, UINT* id)
{
    if (!view || !Create(m_nIDTemplate, view))
        return false;
    m_subWindow = std::make_shared<CWndEnclosingCWnd>();
    const UINT controlId = static_cast<UINT>(GetFreeControlId(view->GetSafeHwnd()));
    if (!m_subWindow->Create(this, view, controlId))
        return false;
    m_subWindow->ShowWindow(SW_HIDE);
    // Both outputs are optional and are written only once everything exists, so a failed call
    // leaves them untouched.
    if (window)
        *window = m_subWindow->GetSafeHwnd();
    if (id)
        *id = controlId;
    return true;
}

bool CEasyFx_ContainedPage::ShowSubWindow(CWnd*, bool show)
{
    // Before CreateSubWindow has succeeded there is nothing to show, and the call still returns
    // true.
    if (m_subWindow && m_subWindow->GetSafeHwnd())
        m_subWindow->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return true;
}

bool CEasyFx_ContainedPage::RefreshSubWindow(bool take)
{
    TakeCurrentObject(take);
    return true;
}
