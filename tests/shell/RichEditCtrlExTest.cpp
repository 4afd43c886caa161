// The main window's plain rich edit.
#include "platform/mfc/Wnd.h"
#include "platform/user/RichEdit.h"
#include "platform/user/Window.h"
#include "shell/RichEditCtrlEx.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RichEditCtrlEx, MakesARichEditWindowAndDestroysItWithTheObject)
{
    // Runs before Create, which needs the rich edit window class to be there.
    ASSERT_TRUE(AfxInitRichEditEx());
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP, {0, 0, 200, 100}, nullptr, 0));
    auto edit = std::make_unique<CRichEditCtrlEx>();
    ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, {5, 5, 150, 80}, &parent, 77));
    // The handle is kept because the object is gone after the reset, and the last check still has
    // to ask about its window.
    const HWND window = edit->m_hWnd;
    char className[64] = {};
    ::GetClassName(window, className, sizeof className);
    EXPECT_STREQ(className, RICHEDIT_CLASS);
    EXPECT_EQ(::GetDlgCtrlID(window), 77);
    edit->SetWindowText("Testo");
    EXPECT_EQ(edit->GetWindowTextLength(), 5);
    // The parent is still alive here, so it is the control's own destructor that ends the window.
    edit.reset();
    EXPECT_FALSE(::IsWindow(window));
    parent.DestroyWindow();
}

} // namespace
