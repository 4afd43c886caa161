// The small dialogs: a number within a range (asked again when outside),
// a name, and the count-down that ends by itself.
#include "DialogSteps.h"
#include "RequesterFixture.h"
#include "ResourceIds.h"
#include "core/HeadlessUiSink.h"
#include "platform/user/MessageQueue.h"
#include "shell/CountDownTimerDlg.h"
#include "shell/NumberDialog.h"
#include "shell/RenameDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

using namespace tev::test;

namespace {

// Makes a step that fills one field and presses a button. The command is posted, not sent, so the
// step returns before the dialog starts to close. The step keeps just the pointer to the text, so
// pass a literal or something that outlives the dialog.
DialogSteps::Step Type(int edit, const char* text, int button = IDOK)
{
    return [=](HWND dialog) {
        SetDlgItemText(dialog, edit, text);
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
}

TEST(NumberDialog, RangeMessageWritesWholeBoundsWithoutDecimals)
{
    EXPECT_EQ(FormatNumberRangeMessage(1, 10), "Digita un numero tra 1 e 10!");
    // A bound with a fraction gets two decimals, a whole one none, and each bound is decided on
    // its own.
    EXPECT_EQ(FormatNumberRangeMessage(0.5f, 10), "Digita un numero tra 0.50 e 10!");
    EXPECT_EQ(FormatNumberRangeMessage(-2, 2.25f), "Digita un numero tra -2 e 2.25!");
}

TEST_F(Requester, NumberOutsideTheRangeIsAskedAgain)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    std::string firstShown;
    // The first opening reads the field before typing 12, which is above 10. That brings the range
    // message and a second opening, where 7.5 is accepted.
    DialogSteps steps("Numeri", {[&](HWND dialog) {
                                     char text[64] = {};
                                     GetDlgItemText(dialog, IDC_NUMBER_EDIT, text, sizeof text);
                                     firstShown = text;
                                     Type(IDC_NUMBER_EDIT, "12")(dialog);
                                 },
                                 Type(IDC_NUMBER_EDIT, "7.5")});
    float value = 4;
    EXPECT_TRUE(AskNumberInRange(&value, 0, 0, 0, 1, 10));
    EXPECT_FLOAT_EQ(value, 7.5f);
    EXPECT_EQ(steps.opened, 2);
    // Compared as a number, so the test does not depend on how many decimals the field shows.
    EXPECT_EQ(std::stof(firstShown), 4.0f) << "opens with the value it started with";
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u) << "the range message";
    EXPECT_EQ(boxes[0].text, "Digita un numero tra 1 e 10!");
}

TEST_F(Requester, NumberRangeCheckIsOffWithAMaximumBelowTheMinimum)
{
    DialogSteps steps("Numeri", {Type(IDC_NUMBER_EDIT, "500")});
    float value = 1;
    // With 10 as minimum and 1 as maximum no number could pass, so such a pair means "no limits"
    // and 500 is taken.
    EXPECT_TRUE(AskNumberInRange(&value, 0, 0, 0, 10, 1));
    EXPECT_FLOAT_EQ(value, 500);
    EXPECT_TRUE(script.seen.empty());

    DialogSteps cancel("Numeri", {Type(IDC_NUMBER_EDIT, "3", IDCANCEL)});
    value = 6;
    EXPECT_FALSE(AskNumberInRange(&value, 0, 0, 0, 1, 10));
    // The 6 passed in is lost, so a caller must check the return value before using the number.
    EXPECT_FLOAT_EQ(value, 0) << "cancel leaves 0";
}

TEST_F(Requester, NewNameAfterOkAndTheOldOneAfterCancel)
{
    {
        // The block ends these steps before the next ones, which wait for a dialog with the same
        // title.
        DialogSteps steps("Inserisci nome del marker", {Type(IDC_RENAME_EDIT, "Ritornello")});
        EXPECT_EQ(AskNewName(nullptr, 0, "Marker 1"), "Ritornello");
    }
    DialogSteps steps("Inserisci nome del marker", {Type(IDC_RENAME_EDIT, "Altro", IDCANCEL)});
    // The typed "Altro" is dropped on cancel; with no old name, as below, the result is an empty
    // text.
    EXPECT_EQ(AskNewName(nullptr, 0, "Marker 1"), "Marker 1");
    DialogSteps none("Inserisci nome del marker", {Type(IDC_RENAME_EDIT, "x", IDCANCEL)});
    EXPECT_EQ(AskNewName(nullptr, 0, nullptr), "");
}

TEST_F(Requester, CountDownOfZeroSecondsEndsWithOkAtTheFirstTick)
{
    std::string text;
    // This step just reads the text and presses nothing, so the dialog has to end by itself.
    DialogSteps steps("Countdown Timer", {[&](HWND dialog) {
                          char shown[128] = {};
                          GetDlgItemText(dialog, IDC_COUNTDOWN_TEXT, shown, sizeof shown);
                          text = shown;
                      }});
    CCountDownTimerDlg zero(0, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(zero.DoModal(), IDOK);
    // The lower limit shows that even zero seconds wait for a tick instead of closing on opening.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(text, "Il computer verrà 0 spento automaticamente.");

    DialogSteps cancel("Countdown Timer",
                       {[](HWND dialog) { PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }});
    // Thirty seconds leave ample time for the posted Cancel; a count-down that ran out would
    // answer IDOK.
    CCountDownTimerDlg long_(30, nullptr);
    EXPECT_EQ(long_.DoModal(), IDCANCEL);
}

} // namespace
