// Enter typed into any edit of an effect page, on its way from the message
// loop, never closes the page as its default button would: every page of
// the effect tab with edits stays on the screen.
#include "EffectAreaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<HWND> VisibleEdits(HWND page)
{
    std::vector<HWND> edits;
    EnumChildWindows(
        page,
        [](HWND child, LPARAM found) {
            char name[32] = {};
            GetClassName(child, name, sizeof name);
            if (std::string(name) == "Edit" && IsWindowVisible(child))
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&edits));
    return edits;
}

class PageEnterKeyTest : public EffectAreaFixture {};

TEST_F(PageEnterKeyTest, EnterInAnEditLeavesItsPageOpen)
{
    object->ple_Flags |= PLE_SELECTED;
    int checked = 0;
    for (const char* name :
         {"IDC_DIALOG_SM_OPTIMIZE_SUB_PAGE", "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE", "IDC_DIALOG_SM_SHARPEN_SUB_PAGE",
          "IDC_DIALOG_SM_COLOR_SUB_PAGE", "IDC_DIALOG_SM_DISTORTION_SUB_PAGE", "IDC_DIALOG_SM_ARTFILTERS_SUB_PAGE",
          "IDC_DIALOG_SM_PLAYSPEED_SUB_PAGE", "IDC_DIALOG_SM_CHROMAKEY_SUB_PAGE", "IDC_DIALOG_SM_SIZEPOS_SUB_PAGE",
          "IDC_DIALOG_SM_3DDIST_SUB_PAGE", "IDC_DIALOG_SM_ROT_SUB_PAGE", "IDC_DIALOG_SM_MOVE_SUB_PAGE"}) {
        CWnd* page = pages->Add(EXPLORER_TAB_EFFECTS, name);
        ASSERT_NE(page, nullptr) << name;
        ASSERT_TRUE(page->IsWindowVisible()) << name;
        for (HWND edit : VisibleEdits(page->m_hWnd)) {
            SetFocus(edit);
            MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
            if (!CWnd::WalkPreTranslateTree(nullptr, &enter))
                SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
            EXPECT_TRUE(page->IsWindowVisible()) << name << ", edit " << GetDlgCtrlID(edit);
            ++checked;
        }
        // The next page is the one shown.
        page->ShowWindow(SW_HIDE);
    }
    EXPECT_GT(checked, 10) << "the pages' edits";
}

} // namespace
