// The skinned edit's numeric mode under the C locale and a decimal-comma
// locale: stepping, typing, committing, dragging, the bounded format and
// text, notifications with the update timer, and the level bar.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/Edit.h"
#include "gui/controls/NumberText.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

struct ChangeCount : CZQ_EditListener {
    int changed = 0;
    void OnEditChanged(const CZQ_Sender&) override { ++changed; }
};

struct EditFixture : ::testing::TestWithParam<const char*> {
    void SetUp() override
    {
        UseManualUserClock(600000);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << GetParam() << " is not installed (scripts/setup makes it)";
        edit.CZQ_EditListenerAccu::AddListener(&changes, 0);
        tagsZQEDescription d;
        d.options = ZQE_OPT_CREATE | ZQE_OPT_INIT | ZQE_OPT_FORMATSTRING;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = {10, 10, 110, 34};
        d.flags = ZQE_FLOAT_EDIT | ZQE_NOTIFY_ENTER;
        d.initValues[0] = 1;
        d.initValues[1] = 10;
        d.initValues[2] = 0;
        std::snprintf(d.formatString, sizeof(d.formatString), "%%.2f");
        ASSERT_EQ(edit.Setup(&parent, 77, &d), 1);
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        if (edit.GetSafeHwnd())
            edit.DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    // Sends the message through the edit's key handling, as the message loop does.
    void Send(UINT message, WPARAM wParam)
    {
        MSG msg{edit.GetSafeHwnd(), message, wParam, 1, 0, {}};
        if (!edit.PreTranslateMessage(&msg))
            edit.SendMessage(msg.message, msg.wParam, msg.lParam);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Send(WM_CHAR, static_cast<WPARAM>(c));
    }
    CString Text()
    {
        CString t;
        edit.GetWindowText(t);
        return t;
    }
    RecordingParent parent{50, 600, 200, 60};
    CZQ_Edit edit;
    ChangeCount changes;
};

TEST_P(EditFixture, UpAndPageKeysStepWithinTheLimits)
{
    edit.SetWindowText("9.5");
    Send(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(Text(), "10.00");
    Send(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(Text(), "10.00") << "the maximum holds";
    edit.SetWindowText("9.5");
    Send(WM_KEYDOWN, VK_NEXT);
    EXPECT_EQ(Text(), "0.00") << "9.5 - 10 stops at the minimum";
    EXPECT_EQ(edit.GetStoredValue(), 0.0);
}

TEST_P(EditFixture, ControlAndShiftScaleTheStepAndControlHomeAndEndGoToTheLimits)
{
    struct Case {
        std::vector<UINT> held;
        UINT key;
        const char* start;
        const char* shown;
    } cases[] = {
        {{VK_CONTROL}, VK_DOWN, "9.5", "0.00"},        // ten steps down, held at the minimum
        {{VK_SHIFT}, VK_UP, "5", "5.10"},              // a tenth of a step
        {{VK_CONTROL, VK_SHIFT}, VK_UP, "0", "10.00"}, // Ctrl wins
        {{VK_CONTROL}, VK_HOME, "5", "10.00"},         // the maximum
        {{VK_CONTROL}, VK_END, "5", "0.00"},           // the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        edit.SetWindowText(c.start);
        for (UINT k : c.held)
            InjectKey(k, true);
        PumpMessages();
        Send(WM_KEYDOWN, c.key);
        for (UINT k : c.held)
            InjectKey(k, false);
        PumpMessages();
        EXPECT_EQ(Text(), c.shown);
    }
    // Escape is left to the dialog.
    MSG escape{edit.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_FALSE(edit.PreTranslateMessage(&escape));
}

TEST_P(EditFixture, TypedCommaIsAPointAndReturnCommitsTheFormattedNumber)
{
    edit.SetWindowText("");
    Type("3,5");
    EXPECT_EQ(Text(), "3.5");
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(Text(), "3.50");
    EXPECT_DOUBLE_EQ(edit.GetStoredValue(), 3.5);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 3.5);
    edit.SetWindowText("12,5");
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(Text(), "10.00") << "12 (the comma ends the number) clamped to the maximum";
}

TEST_P(EditFixture, DraggingUpAddsAStepPerTenPixels)
{
    edit.SetValue(2.0, nullptr, false);
    edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    edit.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 21));
    EXPECT_EQ(Text(), "2.00") << "9 pixels add nothing";
    edit.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 5));
    EXPECT_EQ(Text(), "4.00") << "25 pixels add two steps";
    edit.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 45));
    EXPECT_EQ(Text(), "1.00");
    edit.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 45));
}

TEST_P(EditFixture, TimedUpdatesGatherIntoOneNotification)
{
    edit.SetEditFlags(ZQE_FLOAT_EDIT | ZQE_USE_TIMER_FOR_UPDATES, 0);
    edit.SetWindowText("1");
    changes.changed = 0;
    for (int i = 0; i < 5; ++i) {
        Send(WM_KEYDOWN, VK_UP);
        AdvanceClock(5, 5);
    }
    const int before = changes.changed;
    AdvanceClock(100, 5);
    EXPECT_EQ(changes.changed - before, 1);
    EXPECT_EQ(Text(), "6.00");
    Send(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(Text(), "6.00") << "Escape is left alone";
}

INSTANTIATE_TEST_SUITE_P(Locales, EditFixture, ::testing::Values("C", "it_IT.UTF-8"));

TEST(EditFormat, OnlyOneFloatingConversionIsAccepted)
{
    const std::pair<const char*, bool> cases[] = {
        {"%.2f", true},   {"%8.3lf dB", true}, {"%g%%", true}, {"%e", true},         {"%s", false},    {"%n%f", false},
        {"%f %f", false}, {"%d", false},       {"%*f", false}, {"no number", false}, {"%.2f%", false},
    };
    for (auto [format, accepted] : cases)
        EXPECT_EQ(IsSingleFloatFormat(format), accepted) << format;
    CZQ_Edit edit;
    EXPECT_FALSE(edit.SetFormatString("%s%s%s"));
    EXPECT_EQ(edit.GetFormatString(), ZQE_DEFAULT_FORMAT);
    EXPECT_TRUE(edit.SetFormatString("%.1f"));
    EXPECT_EQ(edit.GetFormatString(), "%.1f");
}

TEST(EditFormat, LongTextsAreBoundedAndLevelsScaled)
{
    RecordingParent parent{50, 650, 200, 60};
    CZQ_Edit edit(nullptr, ZQE_FLOAT_EDIT, ZQE_XFLG_FORMATSETTEXT);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, {0, 0, 100, 24}, &parent, 5));
    edit.SetMaxValue(200);
    std::string huge(5000, '7');
    edit.SetWindowText(huge.c_str());
    CString text;
    edit.GetWindowText(text);
    EXPECT_LE(text.GetLength(), 512) << "reformatted from a bounded copy";
    edit.SetWindowText("50");
    EXPECT_EQ(edit.LevelWidth(100), 25);
    edit.SetWindowText("500");
    EXPECT_EQ(edit.LevelWidth(100), 100);
    edit.SetWindowText("-5");
    EXPECT_EQ(edit.LevelWidth(100), 0);
    edit.SetLevel(4, 1);
    EXPECT_EQ(edit.LevelWidth(100), 25) << "an explicit level wins over the text";
    edit.DestroyWindow();
}

} // namespace
