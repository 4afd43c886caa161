#include "effectpages/UberDialog.h"

#include "explorer/library/MainWindow.h"
#include "gui/core/GuiLibrary.h"
#include "ResourceIds.h"

UberDialogPageWindow::UberDialogPageWindow() = default;

UberDialogPageWindow::~UberDialogPageWindow() = default;

bool UberDialogPageWindow::Create(CZQPako_BeautyDialog& page, UINT templateId, CWnd* view, HWND* window, UINT* id)
{
    if (!view || !page.Create(templateId, view))
        return false;
    m_enclosing = std::make_shared<CWndEnclosingCWnd>();
    const UINT controlId = static_cast<UINT>(GetFreeControlId(view->GetSafeHwnd()));
    if (!m_enclosing->Create(&page, view, controlId))
        return false;
    m_enclosing->ShowWindow(SW_HIDE);
    if (window)
        *window = m_enclosing->GetSafeHwnd();
    if (id)
        *id = controlId;
    return true;
}

void UberDialogPageWindow::Show(bool show)
{
    if (m_enclosing && m_enclosing->GetSafeHwnd())
        m_enclosing->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

UberDialog::UberDialog(std::string layoutFile)
    : CZQPako_BeautyDialog(IDD_UBER_DIALOG), m_layoutFile(std::move(layoutFile))
{
}

UberDialog::~UberDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

void UberDialog::AddCreator(const char* name, UberDialogSubWindowCreationInterface* creator, std::shared_ptr<void> keep)
{
    if (name && creator)
        m_creators.push_back({name, creator, std::move(keep)});
}

bool UberDialog::RefreshSubWindows(bool take)
{
    for (const Creator& c : m_creators)
        (void)c.creator->RefreshSubWindow(take);
    return true;
}

BOOL UberDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    for (const Creator& c : m_creators) {
        HWND window = nullptr;
        UINT id = 0;
        if (c.creator->CreateSubWindow(this, &window, &id) && window)
            RegisterControlName(c.name.c_str(), static_cast<int>(id), CWnd::FromHandle(window), this);
    }
    (void)LoadDialogLayout(m_layoutFile.c_str(), false);
    return TRUE;
}

LRESULT UberDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW)
        for (const Creator& c : m_creators)
            (void)c.creator->ShowSubWindow(this, wParam != 0);
    if (message == WM_DESTROY)
        for (const Creator& c : m_creators)
            (void)c.creator->OnContainerDestroyed();
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}
