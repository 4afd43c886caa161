// The skinned child window in which the configuration lays out the
// explorer from its layout file; it hands every message that matters to
// the configuration.
#pragma once

#include "explorer/library/FileList.h"
#include "gui/composite/WndEnclosingCWnd.h"
#include "gui/dialogs/BeautyDialog.h"

class CZQExplorerMainWindow : public CZQExplorerWindowHelpers<CZQ_BeautyDialog> {
public:
    CZQExplorerMainWindow(CZQExplorerConfig* config, bool deleteOnFinalMessage);

    // A child of the parent at the top of its siblings; false when the
    // window or the configuration's set-up fails.
    bool Create(CWnd* parent, UINT id, bool visible);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // Reports every item of the popup that opens no sub-menu, depth first.
    void ReportMenuItems(CMenu* menu, int index, bool systemMenu);
};
