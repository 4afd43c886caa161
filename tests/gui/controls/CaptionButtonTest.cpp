// A skinned dialog's close caption button, once the skinned controls are
// registered: a skinned button set up from the template its dialog
// template names, that closes the dialog when clicked.
#include "SkinFixture.h"

#include "gui/controls/SkinnedControlClasses.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/DesignerControls.h"
#include "tests/gui/fixture/ControlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include "TestSupport.h"

using namespace tev::test;

// Clicks a skinned close button with simulated mouse input and checks whether its dialog goes
// away. The first test takes the caption button the dialog has built for itself and compares its
// pixels with the skin picture; the second makes a button through the designer control table and
// varies nothing but its extended flag. Both register the control classes before opening a dialog,
// and both pump messages between the click and the check.
TEST(CaptionButton, TheCloseButtonIsSkinnedFromItsTemplateAndClosesTheDialog)
{
    RegisterSkinnedControlClasses();
    SkinFolder skin;
    CTestSkinnedDialog dialog{skin, "CTestDialog.ini"};
    ASSERT_TRUE(dialog.Open(100, 80));
    ASSERT_TRUE(dialog.loaded);
    CWnd* button = nullptr;
    int id = 0;
    ASSERT_TRUE(dialog.GetCaptionButton(ZQBDLG_FLG_CLOSE_BUTTON, &button, &id));
    ASSERT_NE(dynamic_cast<CZQ_UniButton*>(button), nullptr);
    button->UpdateWindow();
    RECT r{};
    button->GetWindowRect(&r);
    ASSERT_TRUE(WriteScreenPng(tev::test::BinaryDir() + "/skinned-close-button.png",
                               RECT{r.left - 20, r.top - 5, r.right + 5, r.bottom + 5}));
    for (const POINT p : {POINT{1, 1}, POINT{8, 6}}) // the template's cut of the skin picture
        EXPECT_EQ(PixelAt(r.left + p.x, r.top + p.y), SkinBackgroundAt(p.x, p.y));
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    LeftMouse(x, y, 1);
    LeftMouse(x, y, -1);
    Pump();
    EXPECT_TRUE(!dialog.GetSafeHwnd() || !dialog.IsWindowVisible()) << "the click closes the dialog";
    // The check above accepts a dialog that is merely hidden as well as one whose window is gone,
    // so the window is destroyed here only if it still exists.
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
    Pump();
}

TEST(CaptionButton, AButtonMarkedAsCloseButtonClosesItsDialog)
{
    RegisterSkinnedControlClasses();
    SkinFolder skin;
    // The unmarked pass is the control: the same click on the same kind of button must leave the
    // dialog open, so the closing is down to the flag.
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        CTestSkinnedDialog dialog{skin, "CTestDialog.ini"};
        ASSERT_TRUE(dialog.Open(100, 80));
        const DesignerControlClass* kind = FindDesignerControlClass("CZQ_UniButton", true);
        ASSERT_NE(kind, nullptr);
        std::unique_ptr<CWnd> made(kind->make());
        DesignerControlSetup setup;
        setup.create = true;
        setup.id = 300;
        setup.style = WS_CHILD | WS_VISIBLE;
        setup.rect = RECT{20, 160, 90, 190};
        setup.move = true;
        ASSERT_TRUE(kind->setup(made.get(), &dialog, setup));
        auto* button = dynamic_cast<CZQ_UniButton*>(made.get());
        button->SetExtendedFlags(marked ? ZQB_XFLG_CLOSEBUTTON : 0);
        RECT r{};
        button->GetWindowRect(&r);
        LeftMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
        LeftMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2, -1);
        Pump();
        const bool open = dialog.GetSafeHwnd() && dialog.IsWindowVisible();
        EXPECT_EQ(open, !marked);
        // The button object goes while its parent window may still exist; `button` points to the
        // same object and is not used after this.
        made.reset();
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
        Pump();
    }
}
