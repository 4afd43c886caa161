/*
 * Passes the container's life cycle on to a list of creators. The list has to be filled before the
 * window is made, because OnInitDialog is the one place here that asks for sub-windows; showing,
 * refreshing and destruction then walk the same list in order.
 */
#include "effectpages/UberDialog.h"

#include "ResourceIds.h"

UberDialog::UberDialog(std::string layoutFile)
    : CZQPako_BeautyDialog(IDD_UBER_DIALOG), m_layoutFile(std::move(layoutFile))
{
}

UberDialog::~UberDialog()
{
    // WM_DESTROY has to arrive while this class's WindowProc and m_creators still exist, or the
    // creators would not hear of it; the base destructor would be too late.
    if (m_hWnd)
        DestroyWindow();
}

void UberDialog::AddCreator(const char* name, UberDialogSubWindowCreationInterface* creator, std::shared_ptr<void> keep)
{
    if (name && creator)
        m_creators.push_back({name, creator, std::move(keep)});
}

bool UberDialog::SetSubWindows(const std::map<std::string, UberDialogSubWindowCreationInterface*>& creators,
                               const char* layoutFile, std::vector<std::shared_ptr<CWnd>> owned)
{
    if (!layoutFile)
        return false;
    m_layoutFile = layoutFile;
    m_creators.clear();
    // Null creators are left out here, so the loops over the list can call without a test.
    for (const auto& [name, creator] : creators)
        if (creator)
            m_creators.push_back({name, creator, nullptr});
    m_owned = std::move(owned);
    return true;
}

bool UberDialog::RefreshSubWindows(bool take)
{
    for (const Creator& c : m_creators)
        (void)c.creator->RefreshSubWindow(take);
    return true;
}

void UberDialog::ShowSubWindows(bool shown)
{
    for (const Creator& c : m_creators)
        (void)c.creator->ShowSubWindow(this, shown);
}

BOOL UberDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    for (const Creator& c : m_creators) {
        // A creator that fails or gives no handle is not registered, but stays in the list and
        // still gets the later calls.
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
        ShowSubWindows(wParam != 0);
    if (message == WM_DESTROY)
        for (const Creator& c : m_creators)
            (void)c.creator->OnContainerDestroyed();
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}
