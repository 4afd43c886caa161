// One window holding each skinned control kind, made through the dialog
// designer's class registry as layout files make them, sampled on the
// composed screen and written to a PNG to be looked at.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/DateTimeCtrl.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/ListCtrl.h"
#include "gui/controls/RichEditCtrlEx.h"
#include "gui/controls/StatusBarCtrl.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/controls/TabCtrl.h"
#include "gui/dialogs/DesignerControls.h"
#include "platform/user/StatusBar.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// Screen origin of the dialogs in these tests. A borderless popup has its client area at this
// origin, so a control at {10, 10} begins at screen point 410, 310, and each pixel check adds an
// offset to this pair. The colours below all differ, so one sampled pixel tells which picture or
// fill painted it.
constexpr int kDialogX = 400, kDialogY = 300;
constexpr COLORREF kButton = RGB(60, 90, 160), kScrollTrack = RGB(50, 50, 50), kScrollThumb = RGB(240, 180, 40),
                   kScrollArrow = RGB(120, 120, 120), kLabel = RGB(30, 100, 40);

// One control of a layout file: its type, template record, place, style and text.
struct LayoutItem {
    const char* type;
    // Borrowed, not owned: the record and the pictures it points to are locals of the test,
    // declared before the controls so that they outlive them. Null stands for a control without a
    // template, as the list and tab controls have below.
    tagsZQTemplateRecord* record;
    RECT rect;
    DWORD style;
    const char* text = "";
};

// Makes the items through the designer's class registry, as a layout file
// makes them, with the ids firstId + 1, firstId + 2...
std::vector<std::unique_ptr<CWnd>> MakeThroughDesigner(CWnd& dialog, const std::vector<LayoutItem>& items, int firstId)
{
    std::vector<std::unique_ptr<CWnd>> controls;
    // A type that isn't found is skipped before the id moves on, so the ids stay consecutive and
    // the result is shorter than the item list. Callers therefore assert the size before they
    // index.
    int id = firstId;
    for (const LayoutItem& item : items) {
        const DesignerControlClass* c = FindDesignerControlClass(item.type, true);
        if (!c) {
            ADD_FAILURE() << "no class " << item.type;
            continue;
        }
        controls.emplace_back(c->make());
        DesignerControlSetup setup;
        // Asks for a new window. The caption test below leaves this unset, because there the
        // window already exists under the id.
        setup.create = true;
        setup.id = ++id;
        // Added for each item, so the lists name just the styles that differ between controls.
        setup.style = item.style | WS_CHILD;
        setup.rect = item.rect;
        setup.move = true;
        setup.text = item.text;
        setup.templ.record = item.record;
        setup.templ.controlClass = item.type;
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. A
        // control whose set-up fails stays in the vector, so later indices still match their
        // items.
        EXPECT_TRUE(c->setup(controls.back().get(), &dialog, setup)) << item.type;
        EXPECT_TRUE(c->isInstance(controls.back().get()));
    }
    return controls;
}

TEST(ComposedDialog, DesignerMakesEachSkinnedKind)
{
    // Time stands still unless a test advances it, so what the controls paint doesn't depend on
    // how fast the test runs. Paired with UseRealUserClock at the end.
    UseManualUserClock(700000);
    RegisterSkinnedControlClasses();
    // Declared first and so destroyed last: the controls go before the records and pictures they
    // use, and those before the dialog.
    RecordingParent dialog{kDialogX, kDialogY, 320, 200};
    auto buttonFace = MakeStrip(100, 30, {kButton});
    auto track = MakeStrip(160, 20, {kScrollTrack});
    auto thumb = MakeStrip(11, 20, {kScrollThumb});
    auto arrow = MakeStrip(16, 16, {kScrollArrow});

    tagsZQBDescription button;
    button.options = ZQB_OPT_INIT | ZQB_OPT_TEXTCOLOR;
    // One picture for both states, so the sampled face is the same whether or not the button is
    // pressed.
    button.standardDib = button.pressedDib = buttonFace.get();
    // The whole picture, 100 x 30, which is also the size of the button's rectangle {10, 10, 110,
    // 40}.
    button.placement = {0, 0, 100, 30};
    button.textColor = button.pressedColor = button.mouseOverColor = RGB(255, 255, 255);
    // All bits set, a value RGB() can't give because it leaves the top byte zero, so it differs
    // from any real colour.
    button.hiliteColor = button.disabledColor = static_cast<COLORREF>(-1);
    tagsZQSDescription label;
    label.options = ZQS_OPT_INIT | ZQS_OPT_BKGCOLOR;
    // Left alignment keeps the caption away from the label's right end, where its background is
    // sampled.
    label.flags = ZQS_USER_BACKGRND | ZQS_TEXTALIGN_LEFT;
    label.textHeight = 14;
    label.textColor = RGB(255, 255, 255);
    label.backgroundColor = kLabel;
    tagsZQFDescription fader;
    fader.options = ZQF_OPT_INIT | ZQF_OPT_SETRANGE | ZQF_OPT_BKGDIB | ZQF_OPT_THUMBDIB;
    fader.flags = ZQF_HORIZONTAL;
    fader.initValues[0] = 100;
    fader.initValues[2] = 25;
    fader.rangeMaximum = 100;
    fader.backgroundDib = track.get();
    fader.backgroundPlacement = {0, 0, 160, 20};
    fader.thumbDib = thumb.get();
    fader.thumbPlacement = {0, 0, 11, 20};
    SkinnedBarRecords skinnedBar(arrow.get(), {0, 0, 16, 16}, track.get(), {0, 0, 160, 20}, thumb.get(),
                                 {0, 0, 11, 20});
    // A reference into skinnedBar, which has to live as long as the scroll bar uses the record.
    tagsZQSBDescription& bar = skinnedBar.bar;
    tagsZQEDescription edit;
    edit.options = ZQE_OPT_INIT | ZQE_OPT_FORMATSTRING;
    edit.flags = ZQE_FLOAT_EDIT;
    edit.initValues[0] = 1;
    edit.initValues[1] = 100;
    // The doubled percent sign is snprintf's escape: the field receives "%.1f dB", which later
    // turns 12.5 into "12.5 dB".
    std::snprintf(edit.formatString, sizeof(edit.formatString), "%%.1f dB");

    std::vector<std::unique_ptr<CWnd>> controls = MakeThroughDesigner(
        dialog,
        {{"CZQ_UniButton", &button, {10, 10, 110, 40}, WS_VISIBLE, "Apply"},
         {"CZQ_Static", &label, {120, 10, 280, 34}, WS_VISIBLE, "Volume"},
         {"CZQ_Fader", &fader, {10, 60, 170, 80}, WS_VISIBLE},
         {"CZQ_ScrollBar", &bar, {290, 10, 306, 190}, WS_VISIBLE | SBS_VERT},
         {"CZQ_Edit", &edit, {10, 100, 110, 124}, WS_VISIBLE | WS_BORDER}},
        1000);
    // Stops the test here if a class was missing, since the code below indexes up to 4.
    ASSERT_EQ(controls.size(), 5u);
    static_cast<CZQ_Edit*>(controls[4].get())->SetValue(12.5, nullptr, false);
    PumpMessages();

    // Two pixels inside the button's corner at 10, 10, clear of the caption.
    EXPECT_EQ(PixelAt(kDialogX + 12, kDialogY + 12), kButton);
    EXPECT_EQ(PixelAt(kDialogX + 275, kDialogY + 12), kLabel);
    // Near the right end of the track, which ends at x 170, and clear of the thumb unless the
    // value is close to its maximum.
    EXPECT_EQ(PixelAt(kDialogX + 150, kDialogY + 62), kScrollTrack);
    const auto* f = static_cast<CZQ_Fader*>(controls[2].get());
    // The thumb's place is asked of the renderer and not worked out from the record's 25, because
    // a fader made from a layout need not start at its record's value. It counts from the fader's
    // left edge, hence the added 10; y 70 is half way between 60 and 80.
    EXPECT_EQ(PixelAt(kDialogX + 10 + static_cast<int>(f->GetRenderer()->GetThumbPixel()), kDialogY + 70),
              kScrollThumb);
    // The middle column of the bar, which spans x 290 to 306, two pixels below its top and so
    // within the 16-pixel arrow.
    EXPECT_EQ(PixelAt(kDialogX + 298, kDialogY + 12), kScrollArrow) << "the bar's up button";
    CString text;
    // Reads the window's text and not the stored number, so the check covers the formatting too.
    controls[4]->GetWindowText(text);
    EXPECT_EQ(text, "12.5 dB") << "formatted by the skin's format";

    const std::string png = tev::test::BinaryDir() + "/composed-controls.png";
    EXPECT_TRUE(WriteScreenPng(png.c_str(), {kDialogX, kDialogY, kDialogX + 320, kDialogY + 200}));
    // The writer adds no optional chunks, so a PNG without image data would take 45 bytes: 8 of
    // signature, 25 of IHDR and 12 of IEND. More than 100 shows that rows were written.
    EXPECT_GT(std::filesystem::file_size(png), 100u);
    // The windows go while the dialog and the pictures still exist. A control whose set-up failed
    // may have no window, hence the handle check.
    for (auto& c : controls)
        if (c->GetSafeHwnd())
            c->DestroyWindow();
    PumpMessages();
    UseRealUserClock();
}

TEST(ComposedDialog, DesignerMakesTheStandardControlSkins)
{
    UseManualUserClock(710000);
    RegisterSkinnedControlClasses();
    RecordingParent dialog{kDialogX, kDialogY, 320, 200};
    // Two slices of 16 x 24 in one picture 32 pixels wide: kButton on the left, kScrollThumb on
    // the right.
    auto spinFace = MakeStrip(16, 24, {kButton, kScrollThumb});
    tagsZQSPDescription spin;
    spin.options = ZQSP_OPT_INIT | ZQSP_OPT_SETDIBS;
    spin.flags = ZQSP_FLAG_OWNERDRAWN;
    for (int i = 0; i < 6; ++i) {
        spin.dibs[i] = spinFace.get();
        // Even slots take the left slice and odd slots the right one; slot 3, for example, gets
        // {16, 0, 32, 24}.
        spin.placements[i] = {16 * (i % 2), 0, 16 * (i % 2) + 16, 24};
    }
    tagsZQREDescription rich;
    rich.options = ZQRE_OPT_BACKGROUNDCOLOR;
    rich.colorBackground = kLabel;
    tagsZQDateTimeTemplate dateTime;
    dateTime.options = ZQDTC_OPTION_INIT;

    std::vector<std::unique_ptr<CWnd>> controls = MakeThroughDesigner(
        dialog,
        {{"CZQ_SpinButtonCtrl", &spin, {10, 10, 26, 58}, WS_VISIBLE},
         {"CZQ_RichEditCtrlEx", &rich, {40, 10, 300, 90}, WS_VISIBLE | ES_MULTILINE},
         {"CZQ_DateTimeCtrl", &dateTime, {40, 100, 200, 124}, WS_VISIBLE}},
        1100);
    ASSERT_EQ(controls.size(), 3u);
    // In the order of the items above: each skin has to sit on a window of the system's own class.
    const char* windowClasses[] = {UPDOWN_CLASS, RICHEDIT_CLASS, DATETIMEPICK_CLASS};
    for (size_t i = 0; i < controls.size(); ++i) {
        char name[64] = {};
        ::GetClassName(controls[i]->GetSafeHwnd(), name, sizeof name);
        EXPECT_STREQ(name, windowClasses[i]);
        // The first id is 1100 + 1, and each later control is one higher.
        EXPECT_EQ(controls[i]->GetDlgCtrlID(), 1101 + static_cast<int>(i));
    }
    controls[1]->SetWindowText("Rich text in a skinned dialog");
    // The status bar's object comes from the designer; the dialog takes its
    // item over itself, and it keeps working as the standard bar.
    const DesignerControlClass* bar = FindDesignerControlClass("CZQ_StatusBarCtrl", true);
    ASSERT_NE(bar, nullptr);
    // This class has no set-up function, so MakeThroughDesigner, which calls it for each item,
    // can't be used for the status bar.
    EXPECT_FALSE(bar->setup);
    std::unique_ptr<CWnd> status(bar->make());
    ASSERT_NE(dynamic_cast<CZQ_ControlBase*>(status.get()), nullptr);
    ::CreateWindowEx(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, dialog.GetSafeHwnd(),
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(1200)), nullptr, nullptr);
    // Finds the child by its id, so the plain status bar window must have been created before this
    // call.
    ASSERT_TRUE(status->SubclassDlgItem(1200, &dialog));
    auto* statusBar = static_cast<CZQ_StatusBarCtrl*>(status.get());
    // Right edges of the parts: the first ends at 120 pixels, and -1 runs the second to the bar's
    // right border.
    int edges[] = {120, -1};
    EXPECT_TRUE(statusBar->SetParts(2, edges));
    EXPECT_TRUE(statusBar->SetText("Ready", 0, 0));
    EXPECT_EQ(statusBar->GetText(0), "Ready");
    PumpMessages();

    // The spin covers y 10 to 58, so its halves meet at 34 and are 24 high like the picture; 12
    // lies in the upper half and 50 in the lower.
    EXPECT_EQ(PixelAt(kDialogX + 18, kDialogY + 12), kButton) << "the spin's up picture";
    EXPECT_EQ(PixelAt(kDialogX + 18, kDialogY + 50), kScrollThumb) << "the spin's down picture";
    EXPECT_EQ(PixelAt(kDialogX + 295, kDialogY + 85), kLabel) << "the rich edit's background colour";
    RECT statusRect;
    status->GetWindowRect(&statusRect);
    // The bar was created with no size or place; the standard control puts itself along its
    // parent's lower edge, here 300 + 200 = 500.
    EXPECT_EQ(statusRect.bottom, kDialogY + 200) << "the bar sits at the bottom";
    const std::string png = tev::test::BinaryDir() + "/composed-standard-skins.png";
    EXPECT_TRUE(WriteScreenPng(png.c_str(), {kDialogX, kDialogY, kDialogX + 320, kDialogY + 200}));
    // Not in the controls vector, so the loop below doesn't reach it.
    status->DestroyWindow();
    for (auto& c : controls)
        if (c->GetSafeHwnd())
            c->DestroyWindow();
    PumpMessages();
    UseRealUserClock();
}

TEST(ComposedDialog, DesignerMakesTheListAndTabSkins)
{
    UseManualUserClock(720000);
    RegisterSkinnedControlClasses();
    RecordingParent dialog{kDialogX, kDialogY, 320, 200};
    tagsZQLDescription listBox;
    listBox.options = ZQL_OPT_SETCOLOR;
    listBox.backgroundColor = kLabel;
    // Only the list box has a record; the other two are set up with a null one, which must succeed
    // as well.
    std::vector<std::unique_ptr<CWnd>> controls = MakeThroughDesigner(
        dialog,
        {{"CZQ_ListBox", &listBox, {10, 10, 110, 90}, WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS},
         {"CZQ_ListCtrl", nullptr, {120, 10, 300, 90}, WS_VISIBLE | LVS_REPORT},
         {"CZQ_TabCtrl", nullptr, {10, 100, 300, 190}, WS_VISIBLE}},
        1300);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_TRUE(dynamic_cast<CZQ_ListBox*>(controls[0].get()));
    EXPECT_TRUE(dynamic_cast<CZQ_ListCtrl*>(controls[1].get()));
    EXPECT_TRUE(dynamic_cast<CZQ_TabCtrl*>(controls[2].get()));
    const char* windowClasses[] = {"ListBox", WC_LISTVIEW, WC_TABCONTROL};
    for (size_t i = 0; i < controls.size(); ++i) {
        char name[64] = {};
        ::GetClassName(controls[i]->GetSafeHwnd(), name, sizeof name);
        // Window class names ignore case, so the comparison does too.
        EXPECT_STRCASEEQ(name, windowClasses[i]);
    }
    // No item was added, so the middle of the box shows nothing but background.
    EXPECT_EQ(PixelAt(kDialogX + 50, kDialogY + 50), kLabel) << "the list box's own background";
    for (auto& c : controls)
        if (c->GetSafeHwnd())
            c->DestroyWindow();
    PumpMessages();
    UseRealUserClock();
}

// A dialog's button taken over by the skinned button keeps its caption
// when the layout names none, and takes the layout's when it does.
TEST(ComposedDialog, TakenOverButtonKeepsItsCaption)
{
    RegisterSkinnedControlClasses();
    RecordingParent dialog{kDialogX, kDialogY, 320, 200};
    const DesignerControlClass* c = FindDesignerControlClass("CZQ_UniButton", true);
    ASSERT_NE(c, nullptr);
    auto face = MakeStrip(100, 30, {kButton});
    struct Case {
        const char* layoutText;
        const char* caption;
    } cases[] = {{"", "Salva"}, {"Annulla", "Annulla"}};
    int id = 1300;
    for (const Case& k : cases) {
        // A fresh id for each case, 1301 and then 1302, so the set-up can't find the window of the
        // case before.
        ++id;
        ::CreateWindowEx(0, "Button", "Salva", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 30,
                         dialog.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        std::unique_ptr<CWnd> button(c->make());
        tagsZQBDescription record;
        record.options = ZQB_OPT_INIT;
        record.standardDib = record.pressedDib = face.get();
        record.placement = {0, 0, 100, 30};
        // Neither create nor move is set: the set-up is to take over the button that already has
        // this id, where it stands.
        DesignerControlSetup setup;
        setup.id = id;
        setup.text = k.layoutText;
        setup.templ.record = &record;
        setup.templ.controlClass = "CZQ_UniButton";
        ASSERT_TRUE(c->setup(button.get(), &dialog, setup));
        char text[64] = {};
        ::GetWindowText(button->GetSafeHwnd(), text, sizeof text);
        EXPECT_STREQ(text, k.caption);
        // Ends the window within the pass, while the record it was set up from still exists; the
        // next case uses the same place in the dialog.
        button->DestroyWindow();
    }
}

// A layout's fader starts at range 100 and value 50, whatever its template
// says, when the template asks for initial values.
TEST(ComposedDialog, LayoutFaderStartsAtRangeHundredAndValueFifty)
{
    RegisterSkinnedControlClasses();
    RecordingParent dialog{kDialogX, kDialogY, 320, 200};
    tagsZQFDescription fader;
    fader.options = ZQF_OPT_INIT;
    fader.flags = ZQF_GADGETFADER;
    // 10 and 3 differ from the 100 and 50 expected below, so a fader that took its record's
    // numbers would fail both checks.
    fader.initValues[0] = 10;
    fader.initValues[2] = 3;
    auto controls = MakeThroughDesigner(dialog, {{"CZQ_Fader", &fader, {10, 10, 170, 30}, WS_VISIBLE}}, 1400);
    ASSERT_EQ(controls.size(), 1u);
    const auto* f = dynamic_cast<CZQ_Fader*>(controls[0].get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetMaxValue(), 100);
    EXPECT_EQ(f->GetPos(), 50);
}

} // namespace
