/*
 * Empties the thread's message queue without waiting, offering each message to the windows' own
 * key translation before dispatch.
 */
#include "CompositeFixture.h"

#include "platform/mfc/Wnd.h"

namespace tev::test {

void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (CWnd::WalkPreTranslateTree(nullptr, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

} // namespace tev::test
