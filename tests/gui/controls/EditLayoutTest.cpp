// A skinned edit that draws its own border, written back into its dialog's
// layout file and loaded again: the layout keeps the place the edit's text
// area was given, not the window that the border enlarged.
#include "SkinFixture.h"

#include "gui/controls/Edit.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/core/SafeWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tev::test;

namespace {

constexpr const char* kEditTemplates = R"([Edit.Bordered]
controlClass=CZQ_Edit
options=ZQE_OPT_INITFLAGS|ZQE_OPT_BORDERINDENT
flags=ZQE_BORDER_OWNERDRAWN
border=4,2,4,2
)";

constexpr const char* kEditLayout = R"([dialog]
name=EditDialog
template=Dialog.Main
position=0,0,300,200
controlTemplateFile=templates.ini
dialogControlTemplateFile=edits.ini

[IDC_VALUE]
create=create
type=CZQ_Edit
template=Edit.Bordered
position=20,40,120,60
style=WS_CHILD|WS_VISIBLE
)";

// The edit's window in the dialog's client coordinates, and the position
// line that writing the layout gives it.
struct Loaded {
    RECT window{};
    std::string position;
};

Loaded LoadAndWrite(const SkinFolder& skin)
{
    Loaded result;
    CTestSkinnedDialog dialog(skin, "CEditDialog.ini");
    EXPECT_TRUE(dialog.Open(50, 50));
    EXPECT_TRUE(dialog.loaded);
    CWnd* edit = dialog.GetControlWindow("IDC_VALUE");
    EXPECT_NE(dynamic_cast<CZQ_Edit*>(edit), nullptr);
    if (edit)
        SafeGetWindowRectInParent(edit, &result.window);
    std::string written;
    EXPECT_TRUE(dialog.WriteLayout(&written, nullptr));
    dialog.DestroyWindow();
    std::ifstream in(written);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("position", 0) == 0)
            result.position = line.substr(line.find('=') + 1); // the last one is the edit's
    result.position.erase(0, result.position.find_first_not_of(' '));
    return result;
}

TEST(EditLayout, WritingAndLoadingKeepsTheTextAreaOfABorderedEdit)
{
    RegisterSkinnedControlClasses();
    SkinFolder skin;
    std::ofstream(skin.Folder() + "edits.ini") << kEditTemplates;
    skin.WriteLayout("CEditDialog.ini", kEditLayout);

    const Loaded first = LoadAndWrite(skin);
    EXPECT_EQ(first.window.right - first.window.left, 100 + 8) << "the border encloses the text area";
    EXPECT_EQ(first.window.bottom - first.window.top, 20 + 4);
    const RECT& w = first.window;
    std::ostringstream inner;
    inner << w.left + 4 << ", " << w.top + 2 << ", " << w.right - 4 << ", " << w.bottom - 2;
    EXPECT_EQ(first.position, inner.str()) << "the window less its border";

    // The written layout is read first from now on; the edit keeps its size.
    const Loaded second = LoadAndWrite(skin);
    EXPECT_EQ(second.window.right - second.window.left, 108);
    EXPECT_EQ(second.window.bottom - second.window.top, 24);
}

} // namespace
