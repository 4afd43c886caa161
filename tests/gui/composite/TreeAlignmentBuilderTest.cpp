// The tree alignment builder: reading the outline from TREE_ELEMENTS keys,
// and the positions its rules give the controls after expanding and
// collapsing; the tree operations the toolbar uses.
#include "CompositeFixture.h"

#include "core/IniFileReader.h"
#include "gui/composite/TreeAlignmentBuilder.h"
#include "gui/core/LayoutManager.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace tev::test;

namespace {

std::string Outline(const TreeAlignmentBuilder::TreeElement* element)
{
    std::string out;
    for (const auto& child : element->children) {
        if (!out.empty())
            out += ' ';
        out += child->payload.name;
        if (!child->children.empty())
            out += "(" + Outline(child.Get()) + ")";
    }
    return out;
}

std::string ParsedOutline(const std::string& section)
{
    CZQIniFileReader reader;
    const std::string text = "[TREE_ELEMENTS]\n" + section;
    reader.ParseText(text.c_str(), static_cast<int>(text.size()) - 1);
    TreeAlignmentBuilder builder(&reader, nullptr);
    return Outline(builder.Root());
}

TEST(TreeAlignmentOutline, KeysOfTheTemplateGiveTheLevels)
{
    struct Case {
        const char* section;
        const char* outline;
    } cases[] = {
        {"T.01.00=a\nT.02.00=b\nT.02.01=b1\nT.02.02=b2\nT.03.00=c\n", "a b(b1 b2) c"},
        {"T.03.00=c\nT.01.00=a\nT.04.00=d\n", "c d"}, // numbering starts at the template's
        {"T.00.00=x\nT.01.00=a\n", ""},               // a first segment 00 reads nothing
        {"T.01.00=a\nT.02.00=b\nT.04.00=d\n", "a b"}, // a gap ends the level
        {"T.01.00.00=a\nT.01.01.00=a1\nT.01.01.01=a1x\nT.01.02.00=a2\n", "a(a1(a1x) a2)"},
        {"Tnodot=a\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsedOutline(c.section), c.outline) << c.section;
}

TEST(TreeAlignmentOutline, FindSwapRemoveAndFlags)
{
    TreeAlignmentBuilder tree(nullptr, nullptr);
    auto* root = tree.Root();
    auto* a = tree.InsertElement(root, {"a", false});
    auto* b = tree.InsertElement(root, {"b", false});
    auto* first = tree.InsertElement(a, {"same", false});
    auto* later = tree.InsertElement(b, {"same", false});
    auto* twin = tree.InsertElement(b, {"same", false});
    EXPECT_EQ(tree.InsertElement(nullptr, {"x", false}), nullptr);
    EXPECT_EQ(tree.FindElement(root, TreeAlignmentBuilder::TreeElementNameComparer({"same", true})), twin)
        << "the last match in pre-order";
    tree.SetElementFlag(root, "same", true);
    EXPECT_TRUE(first->payload.expanded) << "the first in each list scanned";
    EXPECT_TRUE(later->payload.expanded);
    EXPECT_FALSE(twin->payload.expanded);
    EXPECT_EQ(tree.GetSiblingElement(a, true), b);
    EXPECT_EQ(tree.GetSiblingElement(a, false), nullptr);
    tree.SwapElements(a, b);
    EXPECT_EQ(Outline(root), "b(same same) a(same)");
    tree.RemoveElement(root, later);
    EXPECT_EQ(Outline(root), "b(same) a(same)");
}

// Controls of 100 x h at their layout positions, in a parent window, known
// to a designer by name.
class AlignedControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.CreateEx(0, PlainWindowClass(), "toolbar", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr);
        designer.GetLayoutManager()->SetParentWindow(&parent);
        const std::pair<const char*, int> controls[] = {{"A", 20}, {"A1", 15}, {"A2", 15}, {"A2x", 10}, {"B", 20}};
        for (const auto& [name, height] : controls) {
            auto window = std::make_unique<CWnd>();
            window->CreateEx(0, PlainWindowClass(), name, WS_CHILD | WS_VISIBLE, 0, 0, 100, height,
                             parent.GetSafeHwnd(), nullptr);
            tagsZQBDDControlDesc desc;
            desc.name = name;
            desc.object = window.get();
            // The layout height, deliberately not the window's.
            desc.position = RECT{0, 0, 100, std::string(name) == "A1" ? 25 : height};
            designer.AddControlDesc(&desc);
            windows[name] = std::move(window);
        }
        const std::string text =
            "[TREE_ELEMENTS]\nT.01.00.00=A\nT.01.01.00=A1\nT.01.02.00=A2\nT.01.02.01=A2x\n"
            "T.01.03.00=Missing\nT.02.00.00=B\n";
        reader.ParseText(text.c_str(), static_cast<int>(text.size()) - 1);
    }
    void TearDown() override { parent.DestroyWindow(); }
    RECT At(const char* name)
    {
        RECT r;
        windows[name]->GetWindowRect(&r);
        return r;
    }
    void Relayout(TreeAlignmentBuilder& builder)
    {
        CZQLayoutManager* manager = designer.GetLayoutManager();
        manager->ClearRules();
        builder.BuildAlignmentRules(builder.Root(), 0, manager);
        manager->Recalculate(300, 400);
    }

    CWnd parent;
    CZQ_BeautyDialogDesigner designer;
    CZQIniFileReader reader;
    std::map<std::string, std::unique_ptr<CWnd>> windows;
};

TEST_F(AlignedControls, CollapsedChildrenHideAndExpandedOnesStackIndented)
{
    TreeAlignmentBuilder builder(&reader, &designer);
    designer.GetLayoutManager()->Recalculate(300, 400);
    EXPECT_EQ(At("A").top, 0);
    EXPECT_EQ(At("A").left, 0);
    EXPECT_EQ(At("B").top, 20) << "directly below the collapsed A";
    for (const char* hidden : {"A1", "A2", "A2x"})
        EXPECT_LE(At(hidden).bottom, 0) << hidden << " is above the container";

    builder.SetElementFlag(builder.Root(), "A", true);
    Relayout(builder);
    EXPECT_EQ(At("A1").top, 20);
    EXPECT_EQ(At("A1").left, 10) << "indented against A";
    EXPECT_EQ(At("A1").bottom - At("A1").top, 15) << "windows keep their size";
    EXPECT_EQ(At("A2").top, 35);
    EXPECT_LE(At("A2x").bottom, 0) << "A2 is still collapsed";
    // Below A's children by their layout heights (25 for A1, not its 15).
    EXPECT_EQ(At("B").top, 20 + 25 + 15);

    builder.SetElementFlag(builder.Root(), "A2", true);
    Relayout(builder);
    EXPECT_EQ(At("A2x").top, 50);
    EXPECT_EQ(At("A2x").left, 10 + 20) << "two levels down";
    EXPECT_EQ(At("B").top, 20 + 25 + 15 + 10);

    builder.SetElementFlag(builder.Root(), "A", false);
    Relayout(builder);
    EXPECT_EQ(At("B").top, 20);
    for (const char* hidden : {"A1", "A2", "A2x"})
        EXPECT_LE(At(hidden).bottom, 0) << hidden << " hides with its collapsed ancestor";
}

} // namespace
