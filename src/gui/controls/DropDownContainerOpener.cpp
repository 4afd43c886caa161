/*
 * Tells listeners that an opener control was pressed or hovered, and answers questions about that
 * control's window. The mix-in is no window itself, so GetOpenerRect and SendToOpener find theirs
 * by casting across to CWnd within the same object.
 */
#include "gui/controls/DropDownContainerOpener.h"

#include "platform/mfc/Wnd.h"

void CZQ_DropDownContainerOpenerListenerAccu::DispatchPressed(const CZQ_Sender& sender)
{
    Dispatch<IZQ_DropDownContainerOpenerListener>(m_busy, EVENT_PRESSED, EVENT_PRESSED, EListenerRule::None,
                                                  [&](IZQ_DropDownContainerOpenerListener* l) {
                                                      // The int argument is always 0 here; the control is
                                                      // identified by the sender alone.
                                                      l->OnOpenerPressed(sender, 0);
                                                      return false;
                                                  });
}

void CZQ_DropDownContainerOpenerListenerAccu::DispatchMouseMove(const CZQ_Sender& sender)
{
    Dispatch<IZQ_DropDownContainerOpenerListener>(m_busy, EVENT_MOUSE_MOVE, EVENT_MOUSE_MOVE, EListenerRule::None,
                                                  [&](IZQ_DropDownContainerOpenerListener* l) {
                                                      l->OnOpenerMouseMove(sender, 0);
                                                      return false;
                                                  });
}

void CZQ_DropDownContainerOpener::NotifyPressed(int controlId)
{
    DispatchPressed(CZQ_Sender(this, static_cast<DWORD>(controlId)));
}

void CZQ_DropDownContainerOpener::NotifyMouseMove(int controlId)
{
    DispatchMouseMove(CZQ_Sender(this, static_cast<DWORD>(controlId)));
}

bool CZQ_DropDownContainerOpener::GetOpenerRect(RECT* rect)
{
    // The cast yields null when the object has no CWnd base; then, as without a window, the
    // rectangle stays untouched.
    auto* window = dynamic_cast<CWnd*>(this);
    if (!rect || !window || !window->GetSafeHwnd())
        return false;
    window->GetWindowRect(rect);
    return true;
}

LRESULT CZQ_DropDownContainerOpener::SendToOpener(UINT message, WPARAM wParam)
{
    auto* window = dynamic_cast<CWnd*>(this);
    if (!window || !window->GetSafeHwnd())
        return 0;
    // SendMessage waits for the control's answer, so a result of 0 can be that answer or mean that
    // there was no window.
    return window->SendMessage(message, wParam, 0);
}
