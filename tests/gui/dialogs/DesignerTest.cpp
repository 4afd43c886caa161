// The dialog designer on fixture layouts: descriptions kept valid or not,
// the name registry, a control of unknown type supplied by a listener, the
// layout written to the overlay folder and read back, and the free ids.
#include "SkinFixture.h"

#include "gui/core/SafeWindow.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tev::test;

namespace {

// Supplies the control of type "unknown" and refuses combo boxes.
struct Supplier : CZQ_BeautyDialogDesignerListener {
    // Set by the dialog's constructor, when no window exists yet; the handle is read later, in the
    // setup call, which needs it as the parent of the new control.
    CWnd* parent = nullptr;
    std::vector<std::string> released;
    bool OnAcceptControlType(CZQ_Sender*, const std::string& type) override { return type != "CZQ_ComboBox"; }
    // The first of two steps: it hands out a bare CWnd with no window behind it. The setup call
    // that follows supplies the window and its id. The test does not delete the object itself.
    void OnCreateUnknownControl(CZQ_Sender*, const std::string&, const RECT&, bool, CWnd** object) override
    {
        *object = new CWnd;
    }
    // The id reported to the designer and the one given to the window must agree, since the test
    // looks the control up by 4711 in both ways.
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string&, const RECT& r, bool,
                               HWND* window, int* id, CZQControlTemplateCacheEntry*) override
    {
        *id = 4711;
        *window = CreateWindowEx(0, "STATIC", name.c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent->m_hWnd, HMENU(UINT_PTR(4711)), nullptr, nullptr);
    }
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override
    {
        released.push_back(name);
    }
};

// The fixture's dialog registers the supplier before its layout loads.
class CSuppliedDialog : public CTestSkinnedDialog {
public:
    // Only the address of the dialog is stored here. Registering in the constructor is early
    // enough because the layout is read when the dialog is opened.
    CSuppliedDialog(const SkinFolder& skin, Supplier& supplier) : CTestSkinnedDialog(skin, "CUnknown.ini")
    {
        supplier.parent = this;
        static_cast<CZQ_BeautyDialogDesigner*>(this)->AddListener(&supplier, 0);
    }
};

// Each section is one case: a type the supplier provides, a type it refuses, a control to be taken
// over that has no window, a control whose name merely looks like a rule section, and a rule
// section whose predecessors 1 and 2 are absent.
constexpr const char* kUnknownLayout = R"([dialog]
template=Dialog.Main
position=0,0,300,200
controlTemplateFile=templates.ini

[IDC_CUSTOM]
create=create
type=unknown
template=Button.Ok
position=10,40,110,60
style=WS_CHILD|WS_VISIBLE

[IDC_COMBO]
create=create
type=CZQ_ComboBox
template=Button.Ok
position=10,70,110,90
style=WS_CHILD|WS_VISIBLE

[IDC_SUBCLASS_ONLY]
create=subclass
type=CZQ_Static
template=Button.Ok

[ALIGNMENT0]
create=create
type=CZQ_Static
template=Button.Ok
position=10,100,60,120
style=WS_CHILD|WS_VISIBLE

[ALIGNMENT3]
skipped=IDC_CUSTOM,0,ZQGUI_LEFT,0,0,0,0
)";

// A file that cannot be opened gives an empty string, not an error, so callers notice it when
// their search or comparison fails.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Designer, DescriptionsRegistryAndUnknownControls)
{
    UseManualUserClock(500000);
    SkinFolder skin;
    skin.WriteLayout("CUnknown.ini", kUnknownLayout);
    Supplier supplier;
    {
        // Lives in a block of its own, so that the dialog is gone before the supplier's list of
        // released controls is checked.
        CSuppliedDialog dialog(skin, supplier);
        ASSERT_TRUE(dialog.Open(50, 50));
        ASSERT_TRUE(dialog.loaded);
        tagsZQBDDControlDesc d;
        EXPECT_EQ(dialog.FindControlDesc("IDC_COMBO", &d), -1) << "a refused type is not described";
        ASSERT_GE(dialog.FindControlDesc("IDC_SUBCLASS_ONLY", &d), 0);
        EXPECT_TRUE(d.valid) << "a subclassed control needs no position or style";
        EXPECT_EQ(d.window, nullptr) << "its name has no id, so nothing was taken over";
        ASSERT_GE(dialog.FindControlDesc("ALIGNMENT0", &d), 0) << "ALIGNMENT0 is a control";
        EXPECT_NE(d.window, nullptr);
        // The layout gives this control no number, so the designer hands out a free one, and those
        // start at 101.
        EXPECT_GE(dialog.GetControlId("ALIGNMENT0"), 101);
        EXPECT_EQ(dialog.FindControlDesc("ALIGNMENT3", nullptr), -1);
        EXPECT_EQ(dialog.GetLayoutManager()->GetRuleCount(), 0) << "ALIGNMENT3 without 1 and 2 is not read";

        ASSERT_GE(dialog.FindControlDesc("IDC_CUSTOM", &d), 0);
        EXPECT_EQ(dialog.GetControlId("IDC_CUSTOM"), 4711);
        CWnd* custom = CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, 4711));
        ASSERT_NE(custom, nullptr);
        RECT r;
        SafeGetWindowRectInParent(custom, &r);
        // The sides come from the layout's position=10,40,110,60 and reached the window through
        // the rectangle passed to the listener.
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.bottom, 60);

        // The registry: exact names, no second entry, -1 never registered.
        // clang-format off
        struct Case { const char* name; int id; bool ok; } cases[] = {
            {"IDC_A", 200, true}, {"IDC_A", 201, false}, {"idc_a", 202, true}, {"IDC_B", -1, false}};
        // clang-format on
        for (const Case& c : cases)
            EXPECT_EQ(dialog.RegisterControlName(c.name, c.id, nullptr, nullptr), c.ok) << c.name << c.id;
        // The refused second registration must not have replaced the first id. Names differ by
        // case, so "idc_a" has an entry of its own, and -1 doubles as the answer for an unknown
        // name, which is why it cannot be registered.
        EXPECT_EQ(dialog.GetControlId("IDC_A"), 200);
        EXPECT_EQ(dialog.GetControlId("IDC_B"), -1);
        EXPECT_STREQ(dialog.GetControlName(202), "idc_a");
        // Name and id must both match the entry; a wrong id leaves it in place for the next call.
        EXPECT_FALSE(dialog.UnregisterControlName("IDC_A", 201));
        EXPECT_TRUE(dialog.UnregisterControlName("IDC_A", 200));

        // A window given to a description: only to one of the list.
        const int customIndex = dialog.FindControlDesc("IDC_CUSTOM", &d);
        CWnd* const made = d.object;
        // Valid indexes run from 0 to the count less one, so -1 and the count itself are the
        // nearest wrong values on either side.
        EXPECT_FALSE(dialog.SetControlObject(-1, &dialog));
        EXPECT_FALSE(dialog.SetControlObject(dialog.GetControlDescCount(), &dialog));
        ASSERT_TRUE(dialog.SetControlObject(customIndex, &dialog));
        EXPECT_EQ(dialog.GetControlNameOfObject(&dialog), "IDC_CUSTOM");
        // The dialog stood in as the control's object just for the lookup above. The real object
        // goes back before the window is destroyed, so that the cleanup meets the control it made.
        ASSERT_TRUE(dialog.SetControlObject(customIndex, made));
        dialog.DestroyWindow();
    }
    // One entry, once: the listener is told about the control it supplied, not about those the
    // designer made by itself.
    EXPECT_EQ(supplier.released, std::vector<std::string>{"IDC_CUSTOM"});
    UseRealUserClock();
}

TEST(Designer, InvalidDescriptionsAreKeptButNotCreated)
{
    UseManualUserClock(500000);
    SkinFolder skin;
    CTestSkinnedDialog dialog(skin, "CTestDialog.ini");
    ASSERT_TRUE(dialog.Open(50, 50));
    tagsZQBDDControlDesc d;
    // The broken entry stays in the list, so finding a description does not mean there is a
    // control: check valid, or the pointers, before using one.
    ASSERT_GE(dialog.FindControlDesc("IDC_BROKEN", &d), 0);
    EXPECT_FALSE(d.valid) << "create=Create is not the word create";
    EXPECT_EQ(d.object, nullptr);
    EXPECT_EQ(d.window, nullptr);
    ASSERT_GE(dialog.FindControlDesc("IDC_LIST", &d), 0);
    EXPECT_EQ(::GetWindowLongPtr(d.window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0)
        << "a list box keeps the extended style its window had";
    EXPECT_EQ(dialog.GetControlNameOfObject(d.object), "IDC_LIST");
    EXPECT_EQ(dialog.FindTemplateFile("Button.Ok") != nullptr, true);
    EXPECT_EQ(dialog.FindTemplateFile(""), nullptr);
    dialog.DestroyWindow();
    UseRealUserClock();
}

TEST(Designer, LayoutIsWrittenToTheOverlayAndReadBackFirst)
{
    UseManualUserClock(500000);
    SkinFolder skin;
    std::string written, backup;
    // Copies that outlive the first dialog. Their window and object pointers are stale by then, so
    // the comparison at the end uses names, types, styles and positions alone.
    std::vector<tagsZQBDDControlDesc> before;
    {
        CTestSkinnedDialog dialog(skin, "CTestDialog.ini");
        ASSERT_TRUE(dialog.Open(50, 50));
        for (int i = 0; i < dialog.GetControlDescCount(); ++i) {
            tagsZQBDDControlDesc d;
            dialog.GetControlDesc(i, &d);
            // Entries without a window are left out because the writer drops them too, and looking
            // for them in the reloaded layout would fail.
            if (d.window)
                before.push_back(d);
        }
        ASSERT_TRUE(dialog.WriteLayout(&written, &backup));
        EXPECT_TRUE(backup.empty()) << "nothing to keep the first time";
        // The second write finds the file of the first one and must keep it under another name
        // before replacing it.
        ASSERT_TRUE(dialog.WriteLayout(&written, &backup));
        EXPECT_TRUE(std::filesystem::exists(backup));
        EXPECT_EQ(backup.find(' '), std::string::npos);
        EXPECT_EQ(backup.rfind(".ini"), backup.size() - 4);
        // Without a parent window there is nothing to look for free ids in, and the call answers
        // -1.
        EXPECT_EQ(dialog.AllocateControlId(nullptr, "any"), -1);
        EXPECT_GE(dialog.AllocateControlId(&dialog, "any"), 101);
        dialog.DestroyWindow();
    }
    EXPECT_EQ(written, skin.overlay.Path().string() + "/CTestDialog.ini");
    const std::string text = ReadText(written);
    EXPECT_NE(text.find("# generated by CZQ_BeautyDialogDesigner, do not modify #"), std::string::npos);
    EXPECT_EQ(text.find("[IDC_BROKEN]"), std::string::npos) << "never made, never written";
    EXPECT_NE(text.find("[ALIGNMENT1]"), std::string::npos);

    // The installed layout changes; the overlay is read first all the same.
    std::string installed = ReadText(skin.Folder() + "CTestDialog.ini");
    // The skin's file now says "Changed" while the overlay still says "OK", so the button's text
    // shows which of the two was loaded.
    installed.replace(installed.find("text=OK"), 7, "text=Changed");
    skin.WriteLayout("CTestDialog.ini", installed);
    CTestSkinnedDialog again(skin, "CTestDialog.ini");
    ASSERT_TRUE(again.Open(50, 50));
    char okText[16] = {};
    again.GetControlWindow("IDOK")->GetWindowText(okText, sizeof(okText));
    EXPECT_STREQ(okText, "OK");
    EXPECT_EQ(ReadText(skin.Folder() + "CTestDialog.ini"), installed) << "the skin folder is never written";
    for (const tagsZQBDDControlDesc& d : before) {
        tagsZQBDDControlDesc back;
        ASSERT_GE(again.FindControlDesc(d.name.c_str(), &back), 0) << d.name;
        EXPECT_EQ(back.type, d.type);
        EXPECT_EQ(back.templateName, d.templateName);
        EXPECT_EQ(back.create, d.create);
        EXPECT_EQ(back.style, d.style) << d.name << ": styles survive as names";
        EXPECT_TRUE(EqualRect(&back.position, &d.position)) << d.name;
    }
    // The two good rules and their counterparts were written and read back without being doubled
    // or lost.
    EXPECT_EQ(again.GetLayoutManager()->GetRuleCount(), 4);
    again.DestroyWindow();
    UseRealUserClock();
}

} // namespace
