// The value edits: typed text is taken on Enter or on leaving the field,
// sent once to the parent, shown formatted again; Escape discards it.
#include "EffectPagesFixture.h"
#include "PlainWindowClass.h"

#include "core/MainFrameServices.h"

#include "effectpages/ValueEdits.h"
#include "video/TransitionInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A parent that records the value messages of its edits.
class RecordingParent : public CWnd {
public:
    // The window must exist before an edit is made, since the edits are created as its WS_CHILD
    // children.
    RecordingParent()
    {
        CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr);
    }
    // Destroying here, while the object is still a RecordingParent, lets messages sent during the
    // destruction reach the override below.
    ~RecordingParent() override { DestroyWindow(); }
    std::vector<LPARAM> values;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message stops here with the answer 1 and never reaches CWnd. Just the lParam is
        // kept, so the tests compare values and their count, not the sender.
        if (message == WM_EASYFX_EDIT_VALUE) {
            values.push_back(lParam);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

template <class Edit>
struct EditOnParent {
    EditOnParent() { edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &parent, 100); }
    ~EditOnParent() { edit.DestroyWindow(); }
    void Type(const char* text) { edit.SetWindowText(text); }
    void Press(UINT key)
    {
        // No message loop runs: the key goes straight to PreTranslateMessage, and the edit has to
        // report it as consumed.
        MSG msg{};
        msg.hwnd = edit.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_TRUE(edit.PreTranslateMessage(&msg));
    }
    std::string Shown() const
    {
        CString text;
        edit.GetWindowText(text);
        return static_cast<const char*>(text);
    }
    // The order matters: parent is built before edit, whose Create needs its window, and is
    // destroyed after it.
    RecordingParent parent;
    Edit edit;
};

TEST(ValueEdits, TypedIntegersAreSentOnceAndShownAsTheValue)
{
    // Each case starts from the value 7. So " 7 " sends nothing, because the number is unchanged,
    // yet loses its blanks. "12abc" counts up to the first non-digit, and "abc" counts as 0.
    const struct {
        const char* typed;
        std::vector<LPARAM> sent;
        const char* shown;
    } cases[] = {
        {" 42 ", {42}, "42"}, {"12abc", {12}, "12"}, {"abc", {0}, "0"},
        {" 7 ", {}, "7"},     {"   ", {}, "   "}, // an empty text changes nothing
    };
    for (const auto& c : cases) {
        EditOnParent<CEasyFxEditIntValue> e;
        // Setting the value this way must not reach the parent, or the cases that expect an empty
        // list would fail.
        e.edit.SetValue(7, false);
        e.Type(c.typed);
        e.Press(VK_RETURN);
        EXPECT_EQ(e.parent.values, c.sent) << c.typed;
        EXPECT_EQ(e.Shown(), c.shown) << c.typed;
        // Enter again: nothing new.
        e.Press(VK_RETURN);
        // The list must not have grown: after "12abc" it is still {12}, not {12, 12}.
        EXPECT_EQ(e.parent.values, c.sent) << c.typed;
    }
}

TEST(ValueEdits, EscapeBringsTheShownValueBack)
{
    EditOnParent<CEasyFxEditIntValue> e;
    e.edit.SetValue(5, false);
    e.Type("99");
    e.Press(VK_ESCAPE);
    EXPECT_EQ(e.Shown(), "5");
    EXPECT_TRUE(e.parent.values.empty());
    // The stored value is checked besides the text, so 99 may not linger behind a restored
    // display.
    EXPECT_EQ(e.edit.GetIntValue(), 5);
    // No value: the edit is empty.
    EditOnParent<CEasyFxEditIntValue> empty;
    empty.edit.SetValue(CEasyFxEditIntValue::kNoValue, true);
    EXPECT_EQ(empty.Shown(), "");
}

TEST(ValueEdits, RealValuesShowTwoDecimalsAndAreSentInHundredths)
{
    EditOnParent<CEasyFxEditFloatValue> e;
    e.edit.SetValue(1.5f, false);
    EXPECT_EQ(e.Shown(), "1.50");
    // 2.345 tells the two conversions apart: the message carries 234, with the rest of 234.5 cut
    // off, while the text is rounded to 2.35.
    e.Type("2.345");
    // Leaving the field confirms.
    e.edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(e.parent.values, std::vector<LPARAM>{234});
    EXPECT_EQ(e.Shown(), "2.35");
}

} // namespace

namespace {

// The arrangement the undo edit snapshots, as the main frame would name it.
class UndoEditTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        Current() = builder->vip;
        // The lambda asks Current() on each call, so it follows whatever the fixture stores there.
        GetMainFrameServices().GetCurrentProject = [] { return Current(); };
    }
    void TearDown() override
    {
        // The service outlives the test, so the hook goes first, then the pointer, and the base
        // class tears down last.
        GetMainFrameServices().GetCurrentProject = nullptr;
        Current() = nullptr;
        EffectPagesFixture::TearDown();
    }
    // Returns a reference so that the fixture can assign through it. Being static, it can be used
    // by a lambda that captures nothing.
    static ProjektInfo*& Current()
    {
        static ProjektInfo* current = nullptr;
        return current;
    }
};

TEST_F(UndoEditTest, OnlyAChangedTextTakesAnUndoStepWhenLeaving)
{
    EditOnParent<CEasyFx_UndoEdit> e;
    e.Type("Titolo");
    // Counted after the first text is set, so that only the two visits to the field are measured.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    e.edit.SendMessage(WM_SETFOCUS, 0, 0);
    e.edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
    // The second visit differs from the first just by the changed text, so the one extra step
    // comes from that change.
    e.edit.SendMessage(WM_SETFOCUS, 0, 0);
    e.Type("Titolo nuovo");
    e.edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

} // namespace

namespace {

class LengthEditTest : public EffectPagesFixture {
protected:
    int32_t Length(const PlayListEntry* o) const { return o->ple_EndZeit - o->ple_StartZeit; }
};

TEST_F(LengthEditTest, ATypedLengthInSecondsSetsAPicturesLength)
{
    PlayListEntry* picture = builder->Add(1, 0, 96000, MF_PICTURE);
    EditOnParent<CEasyFx_LengthEdit> e;
    e.edit.SetObject(builder->vip, picture);
    EXPECT_EQ(e.Shown(), "2 s");
    e.edit.SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(e.Shown(), "2.0") << "one decimal, no unit, while typing";
    // Blanks around the number and a comma as decimal sign are accepted: 2.6 * 48000 = 124800.
    e.Type(" 2,6 ");
    e.Press(VK_RETURN);
    EXPECT_EQ(Length(picture), 124800) << "2.6 s at 48000 samples a second";
    e.edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(e.Shown(), "3 s") << "whole seconds with the unit";
    // Zero, a negative number and a text without a number are all refused, leaving both the entry
    // and the display as they were.
    for (const char* typed : {"0", "-1", "abc"}) {
        e.Type(typed);
        e.Press(VK_RETURN);
        EXPECT_EQ(Length(picture), 124800) << typed;
        EXPECT_EQ(e.Shown(), "3 s") << "the old length shows again after " << typed;
    }
    e.Type("7");
    e.Press(VK_ESCAPE);
    EXPECT_EQ(Length(picture), 124800);
    EXPECT_EQ(e.Shown(), "3 s");
}

TEST_F(LengthEditTest, AVideoKeepsTheLengthOfItsMaterial)
{
    EditOnParent<CEasyFx_LengthEdit> e;
    e.edit.SetObject(builder->vip, object);
    // Leaving the field would confirm the 5 for a picture; for this object the display falls back
    // to its own 48000 samples, 1 s.
    e.Type("5");
    e.edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Length(object), 48000);
    EXPECT_EQ(e.Shown(), "1 s");
    e.edit.Clear();
    e.edit.Refresh();
    EXPECT_EQ(e.Shown(), "") << "no object, no length";
}

// EditOnParent default-constructs its edit, so the mode has to be fixed by a type of its own.
struct TransitionLengthEdit : CEasyFx_LengthEdit {
    TransitionLengthEdit() : CEasyFx_LengthEdit(TRANSITION_LENGTH) {}
};

TEST_F(LengthEditTest, TheTransitionModeSetsTheTransitionInFrontOfTheObject)
{
    PlayListEntry* first = builder->Add(1, 0, 96000, MF_PICTURE);
    PlayListEntry* second = builder->Add(1, 96000, 192000, MF_PICTURE);
    CTransitionInfo crossFade;
    // The transition between the two pictures is stored at the first one, while the edit below is
    // given the second.
    crossFade.ReadFromObject(first);
    crossFade.SetType(1, nullptr);
    ASSERT_TRUE(crossFade.ApplyToObject(first, 48000));
    // Taken after the transition is applied, so that the comparison at the end sees the edit's
    // effect alone.
    const int32_t secondLength = Length(second);
    EditOnParent<TransitionLengthEdit> e;
    e.edit.SetObject(builder->vip, second);
    e.edit.SendMessage(WM_SETFOCUS, 0, 0);
    e.Type("0,8");
    e.Press(VK_RETURN);
    // Read anew from the entry, since crossFade still describes the 48000 samples set above. 0.8 *
    // 48000 = 38400.
    CTransitionInfo transition;
    ASSERT_TRUE(transition.ReadFromObject(first));
    EXPECT_EQ(transition.GetLength(builder->vip), 38400);
    EXPECT_EQ(e.Shown(), "1 s") << "0.8 s in whole seconds";
    EXPECT_EQ(Length(second), secondLength) << "the object keeps its own length";
}

} // namespace
