// A window whose messages the program's main frame sees before the window's
// own dialog handling takes their keys: the frame's shortcuts and its menu
// bar's Alt key work wherever the focus is inside the window.
#pragma once

#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"

// True when the main frame (another window than `self`) took the message.
inline bool OfferToMainFrame(const CWnd* self, MSG* msg)
{
    CWnd* frame = AfxGetMainWnd();
    return msg && frame && frame != self && frame->GetSafeHwnd() && frame->PreTranslateMessage(msg);
}

template <class Dialog>
class PreTranslateMsgToGlobalMainFrameAspect : public Dialog {
public:
    using Dialog::Dialog;
    BOOL PreTranslateMessage(MSG* msg) override
    {
        return OfferToMainFrame(this, msg) ? TRUE : Dialog::PreTranslateMessage(msg);
    }
};
