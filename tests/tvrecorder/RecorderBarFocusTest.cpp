// Focusing the recorder bars' controls: partners standing in for each
// other, the remembered and the default control in the order the flags ask.
#include "tvrecorder/RecorderBarFocus.h"

#include "shell/RemoteControlDialog.h"

#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Input.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

namespace {

// The smallest bar the focus functions accept: the sub-dialog base with a default control id. 6950
// is among the buttons SetUp creates, so the last fallback has a control to land on.
class CTestBar : public CRemoteControlSubDialog<CZQPako_BeautyDialog> {
public:
    int GetDefaultRemoteFocusId() override { return 6950; }
};

class RecorderBarFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_VISIBLE;
        t.cx = 400;
        t.cy = 40;
        ASSERT_TRUE(bar.CreateIndirect(t));
        int x = 0;
        // 6949, 6958 and 4711 are left out on purpose. The first two have a partner in this row
        // (6947 and 6948), while 4711 has none and so must fail.
        for (int id : {6947, 6948, 6950, 4183, 4219}) {
            ::CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, 5, 30, 20, bar.GetSafeHwnd(),
                             HMENU(UINT_PTR(id)), nullptr, nullptr);
            x += 40;
        }
    }
    void TearDown() override { bar.DestroyWindow(); }
    int Focused() const { return ::GetDlgCtrlID(::GetFocus()); }
    void Enable(int id, bool on) { ::EnableWindow(::GetDlgItem(bar.GetSafeHwnd(), id), on); }

    CTestBar bar;
};

TEST_F(RecorderBarFocus, APartnerStandsInForAControlTheLayoutLacks)
{
    struct Case {
        int id;
        bool focused;
        int expected;
    } cases[] = {
        {6949, true, 6947},                     // "Indietro" of the other layout
        {6947, true, 6947}, {6958, true, 6948}, // "-> TV"
        {4219, true, 4219}, {4711, false, 0},   // not in the bar
        {0, false, 0},
    };
    for (const Case& c : cases) {
        ::SetFocus(nullptr);
        // The focus is cleared before each case. Otherwise the focus left by the case before could
        // pass for the result of this one: three cases running expect 6947 or its neighbour.
        EXPECT_EQ(FocusBarControl(&bar, c.id), c.focused) << c.id;
        if (c.focused) {
            EXPECT_EQ(Focused(), c.expected) << c.id;
        }
    }
    // 6949 still resolves to 6947, but being found is not enough: the partner must also be able to
    // take the focus.
    Enable(6947, false);
    EXPECT_FALSE(FocusBarControl(&bar, 6949)) << "a disabled partner takes no focus";
}

TEST_F(RecorderBarFocus, TheFlagsOrderTheRememberedTheAskedAndTheDefaultControl)
{
    // 4183 is the remembered control. It differs from the asked 4219 and the default 6950, so the
    // focused id tells which of the three rules was used.
    bar.m_nLastRemoteFocusId = 4183;
    struct Case {
        int id, flags;
        bool disableAsked;
        bool focused;
        int expected;
    } cases[] = {
        {4219, 0, false, true, 4219},
        {4219, BAR_FOCUS_REMEMBERED_FIRST, false, true, 4183},
        {4219, 0, true, true, 4183},                   // the asked one cannot: the remembered one
        {0, 0, false, true, 4183},                     // no id asked
        {4219, BAR_FOCUS_NO_FALLBACK, true, false, 0}, // neither remembered nor default
        {4219, BAR_FOCUS_REMEMBERED_FIRST | BAR_FOCUS_NO_FALLBACK, false, true, 4219},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " flags " << c.flags);
        // Set in both directions for each case, because the third and fifth cases disable 4219 and
        // the ones after them need it enabled again.
        Enable(4219, !c.disableAsked);
        ::SetFocus(nullptr);
        // With both flags set, the refusal of fallbacks outweighs the remembered control's
        // precedence: the last case ends on 4219 and not on 4183.
        EXPECT_EQ(FocusRecorderBarControl(bar, c.id, c.flags), c.focused);
        if (c.focused) {
            EXPECT_EQ(Focused(), c.expected);
        }
    }
    Enable(4219, true);
    // With nothing remembered and 4711 not in the bar, the default control is the one candidate
    // left.
    bar.m_nLastRemoteFocusId = 0;
    ::SetFocus(nullptr);
    EXPECT_TRUE(FocusRecorderBarControl(bar, 4711, 0));
    EXPECT_EQ(Focused(), 6950) << "at last the bar's default control";
    // The remembered step taken alone: id 0 means nothing is remembered and fails, and the
    // no-fallback flag refuses even 4183, which is present and enabled.
    EXPECT_FALSE(FocusRememberedBarControl(&bar, 0, 0));
    EXPECT_TRUE(FocusRememberedBarControl(&bar, 4183, 0));
    EXPECT_FALSE(FocusRememberedBarControl(&bar, 4183, BAR_FOCUS_NO_FALLBACK));
}

} // namespace
