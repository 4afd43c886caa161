#include "CompositeFixture.h"

#include "platform/mfc/Wnd.h"

namespace tev::test {

const char* PlainWindowClass()
{
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "CompositeTestWindow";
        RegisterClass(&wc);
        return "CompositeTestWindow";
    }();
    return name;
}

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
