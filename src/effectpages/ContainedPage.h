// A page that a container dialog beside the explorer list hosts: its window
// is a child of the container's view, wrapped in a hidden enclosing window
// with a free control id of the view, shown and refreshed by the container.
#pragma once

#include "effectpages/NonModalObjectDialog.h"
#include "effectpages/UberDialog.h"

#include <memory>

class CWndEnclosingCWnd;

class CEasyFx_ContainedPage : public CNonModalObjectDialog, public UberDialogSubWindowCreationInterface {
public:
    explicit CEasyFx_ContainedPage(UINT templateId);
    ~CEasyFx_ContainedPage() override;

    bool CreateSubWindow(CWnd* view, HWND* window, UINT* id) override;
    bool ShowSubWindow(CWnd* container, bool show) override;
    bool OnContainerDestroyed() override { return true; }
    bool RefreshSubWindow(bool take) override;

private:
    std::shared_ptr<CWndEnclosingCWnd> m_subWindow;
};
