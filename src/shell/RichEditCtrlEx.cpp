#include "shell/RichEditCtrlEx.h"

#include "gui/controls/RichEditCtrlEx.h"

IMPLEMENT_DYNAMIC(CRichEditCtrlEx, CRichEditCtrl)

BEGIN_MESSAGE_MAP(CRichEditCtrlEx, CRichEditCtrl)
END_MESSAGE_MAP()

bool AfxInitRichEditEx() { return InitRichEdit20(); }

CRichEditCtrlEx::~CRichEditCtrlEx()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CRichEditCtrlEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!AfxInitRichEditEx())
        return FALSE;
    return CWnd::CreateEx(0, RICHEDIT_CLASS, "", style, rect, parent, id);
}
