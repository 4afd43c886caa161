// A skinned edit that draws its own border, written back into its dialog's
// layout file and loaded again: the layout keeps the place the edit's text
// area was given, not the window that the border enlarged.
#include "SkinFixture.h"

#include "gui/controls/Edit.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/core/SafeWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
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
// lines that writing the layout gives each section.
struct Loaded {
    RECT window{};
    std::map<std::string, std::string> positions;
};

// Loads the layout, lets `change` add to the dialog's descriptions, and
// writes the layout back.
Loaded LoadAndWrite(const SkinFolder& skin, const std::function<void(CTestSkinnedDialog&)>& change = {})
{
    Loaded result;
    CTestSkinnedDialog dialog(skin, "CEditDialog.ini");
    EXPECT_TRUE(dialog.Open(50, 50));
    EXPECT_TRUE(dialog.loaded);
    CWnd* edit = dialog.GetControlWindow("IDC_VALUE");
    EXPECT_NE(dynamic_cast<CZQ_Edit*>(edit), nullptr);
    if (edit)
        SafeGetWindowRectInParent(edit, &result.window);
    if (change)
        change(dialog);
    std::string written;
    EXPECT_TRUE(dialog.WriteLayout(&written, nullptr));
    dialog.DestroyWindow();
    std::ifstream in(written);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind('[', 0) == 0)
            section = line.substr(1, line.find(']') - 1);
        else if (line.rfind("position", 0) == 0)
            result.positions[section] = line.substr(line.find_first_not_of(' ', line.find('=') + 1));
    }
    return result;
}

struct EditLayout : ::testing::Test {
    void SetUp() override
    {
        RegisterSkinnedControlClasses();
        std::ofstream(skin.Folder() + "edits.ini") << kEditTemplates;
        skin.WriteLayout("CEditDialog.ini", kEditLayout);
    }
    SkinFolder skin;
};

TEST_F(EditLayout, WritingAndLoadingKeepsTheTextAreaOfABorderedEdit)
{
    const Loaded first = LoadAndWrite(skin);
    EXPECT_EQ(first.window.right - first.window.left, 100 + 8) << "the border encloses the text area";
    EXPECT_EQ(first.window.bottom - first.window.top, 20 + 4);
    const RECT& w = first.window;
    std::ostringstream inner;
    inner << w.left + 4 << ", " << w.top + 2 << ", " << w.right - 4 << ", " << w.bottom - 2;
    EXPECT_EQ(first.positions.at("IDC_VALUE"), inner.str()) << "the window less its border";

    // The written layout is read first from now on; the edit keeps its size.
    const Loaded second = LoadAndWrite(skin);
    EXPECT_EQ(second.window.right - second.window.left, 108);
    EXPECT_EQ(second.window.bottom - second.window.top, 24);
}

// Descriptions a program adds itself keep the rectangles they were given
// when they have no edit window to measure: an edit object without a
// window, a window described as an edit without its object, and an edit
// whose type is spelt in another case.
TEST_F(EditLayout, DescriptionsWithoutAnEditToMeasureKeepTheirPositions)
{
    CZQ_Edit windowless;
    const Loaded loaded = LoadAndWrite(skin, [&](CTestSkinnedDialog& dialog) {
        tagsZQBDDControlDesc d;
        d.type = "CZQ_Edit";
        d.name = "IDC_WINDOWLESS";
        d.object = &windowless;
        d.position = {5, 6, 50, 26};
        dialog.AddControlDesc(&d);
        d.name = "IDC_OBJECTLESS";
        d.object = nullptr;
        d.window = dialog.GetControlWindow("IDC_VALUE")->GetSafeHwnd();
        d.position = {7, 8, 70, 28};
        dialog.AddControlDesc(&d);
        d.name = "IDC_OTHER_CASE"; // a type of another spelling is not set up as an edit either
        d.type = "czq_edit";
        d.object = dialog.GetControlWindow("IDC_VALUE");
        d.position = {9, 10, 90, 30};
        dialog.AddControlDesc(&d);
    });
    EXPECT_EQ(loaded.positions.at("IDC_WINDOWLESS"), "5, 6, 50, 26");
    EXPECT_EQ(loaded.positions.at("IDC_OBJECTLESS"), "7, 8, 70, 28");
    EXPECT_EQ(loaded.positions.at("IDC_OTHER_CASE"), "9, 10, 90, 30");
}

} // namespace
