// The main window's plain rich edit: rich edit 2.0 windows ("RichEdit20A")
// made once the rich-edit class is known to be there.
#pragma once

#include "platform/mfc/CommonControls.h"

// True when rich edit 2.0 is available (looked up once per process).
bool AfxInitRichEditEx();

class CRichEditCtrlEx : public CRichEditCtrl {
    DECLARE_DYNAMIC(CRichEditCtrlEx)
public:
    CRichEditCtrlEx() = default;
    ~CRichEditCtrlEx() override;

    // False when rich edit 2.0 is not available or the window cannot be made.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
    DECLARE_MESSAGE_MAP()
};
