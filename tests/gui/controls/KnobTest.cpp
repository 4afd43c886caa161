// The rotary knob: value-to-angle table, the plain needle and its colours,
// the extended renderer's start point, lit sector and rotated knob picture
// (against a rotation done here), and the input: clicks, double clicks,
// the wheel, linear and rotary dragging.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/Fader.h"
#include "gui/controls/Knob.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tev::test;

namespace {

constexpr int kKnobX = 100, kKnobY = 250;
constexpr COLORREF kKnobBack = RGB(30, 30, 60), kPen = RGB(250, 250, 0), kDefault = RGB(0, 250, 250);
constexpr COLORREF kLitScale = RGB(240, 120, 0), kKnobFace = RGB(90, 90, 90), kKnobMark = RGB(255, 255, 255);

struct PropertyLog : CZQPropertyChangedListener {
    std::vector<int> ids;
    void OnPropertyChanged(CZQ_Sender*, int id) override { ids.push_back(id); }
};

struct KnobFixture : ::testing::Test {
    void SetUp() override
    {
        parent.logged = {ZQK_MSG_VALUE};
        // Background, indicator and knob side by side in one skin picture;
        // the knob is grey with a white bar from its centre upwards.
        skin = MakeStrip(100, 100, {kKnobBack, kLitScale, kKnobFace});
        for (int y = 10; y < 50; ++y)
            for (int x = 48; x < 52; ++x) {
                BYTE* p = skin->GetRowAddress(y) + (200 + x) * 3;
                p[0] = p[1] = p[2] = 255;
            }
    }
    void TearDown() override
    {
        for (auto& k : knobs)
            if (k->GetSafeHwnd())
                k->DestroyWindow();
        PumpMessages();
    }
    CZQ_Knob* Make(RECT rect, unsigned flags, long value = 0, DWORD extra = 0)
    {
        tagsZQKDescription d;
        d.options = ZQK_OPT_CREATE | ZQK_OPT_MOVEWINDOW | ZQK_OPT_INIT | ZQK_OPT_KNOBCOLOR | ZQK_OPT_PIVOTPOINT | extra;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = rect;
        d.flags = flags;
        d.initValues[0] = 300;
        d.initValues[1] = value;
        d.initValues[2] = 150;
        d.pivotPoint = {50, 50};
        d.backgroundDib = skin.get();
        d.placement = {0, 0, 100, 100};
        d.positionIndicatorPlacement = {100, 0, 200, 100};
        d.knobPlacement = {200, 0, 300, 100};
        d.colorPen = kPen;
        d.colorDefault = kDefault;
        auto& k = knobs.emplace_back(std::make_unique<CZQ_Knob>());
        EXPECT_TRUE(k->Setup(&parent, 800 + static_cast<UINT>(knobs.size()), &d));
        k->GetRenderer()->BackgroundColor.Set(FromColorRef(kKnobBack));
        k->Update(TRUE);
        PumpMessages();
        return k.get();
    }
    std::vector<long> PostedValues()
    {
        PumpMessages();
        std::vector<long> values;
        for (const ParentMessage& m : parent.messages)
            values.push_back(static_cast<long>(m.lParam));
        parent.messages.clear();
        return values;
    }
    LRESULT Send(CZQ_Knob* k, UINT message, int x, int y, WPARAM keys = 0)
    {
        return k->SendMessage(message, keys, MAKELPARAM(x, y));
    }
    RecordingParent parent{kKnobX, kKnobY, 400, 250};
    std::unique_ptr<CZQ_DIB> skin;
    std::vector<std::unique_ptr<CZQ_Knob>> knobs;
};

TEST_F(KnobFixture, ValueToAngleTable)
{
    CZQ_Knob* k = Make({0, 0, 100, 100}, 0);
    struct Case {
        unsigned flags;
        long maximum, value;
        float angle;
    };
    const Case cases[] = {
        {0, 100, 0, 30},          {0, 100, 100, 330}, {0, 100, 50, 180},           {0, 100, -5, 30},
        {0, 100, 140, 330},       {0, 0, 10, 30},     {ZQK_360DEGREES, 100, 0, 0}, {ZQK_360DEGREES, 100, 100, 360},
        {ZQK_360DEGREES, 0, 5, 0}};
    for (const Case& c : cases) {
        k->SetFlags(c.flags);
        k->StoreMaximum(c.maximum);
        k->StoreValue(c.value);
        EXPECT_FLOAT_EQ(CZQ_KnobGUIBase::ValueToAngle(k), c.angle) << c.maximum << " " << c.value;
    }
}

TEST_F(KnobFixture, PlainNeedleColoursAndDisabledLook)
{
    // Arc knob, maximum 300, default 150: value 150 points straight up.
    CZQ_Knob* k = Make({0, 0, 100, 100}, 0, 150);
    EXPECT_EQ(PixelAt(kKnobX + 50, kKnobY + 20), kDefault) << "at the default, the default colour";
    EXPECT_EQ(PixelAt(kKnobX + 50, kKnobY + 70), kKnobBack);
    k->SetValue(151, FALSE);
    EXPECT_EQ(PixelAt(kKnobX + 50, kKnobY + 20), kPen);
    // Value 0: 30 degrees; with pi taken as 3.1416 the needle ends at
    // (27, 88), so the pixel beside its end is drawn.
    k->SetValue(0, FALSE);
    EXPECT_EQ(PixelAt(kKnobX + 28, kKnobY + 86), kPen);
    EXPECT_EQ(PixelAt(kKnobX + 72, kKnobY + 86), kKnobBack);
    k->EnableWindow(FALSE);
    PumpMessages();
    EXPECT_EQ(PixelAt(kKnobX + 28, kKnobY + 86), kKnobBack) << "a disabled knob shows its background alone";

    // A resize centres the pivot of a plain knob.
    k->SetSize({80, 60});
    PumpMessages();
    EXPECT_EQ(k->GetRenderer()->GetPivot().x, 40);
    EXPECT_EQ(k->GetRenderer()->GetPivot().y, 30);
    const RECT small{0, 0, 10, 10};
    EXPECT_FALSE(k->GetRenderer()->SetBitmap(1, skin.get(), &small, k)) << "the plain knob has one picture";
}

TEST_F(KnobFixture, AKnobOfADialogWithoutAPictureShowsItsPlainFaceAndNeedleAboutItsCentre)
{
    // As a dialog's layout makes it: the control exists, the template gives
    // neither a place nor a part of a picture.
    constexpr UINT kId = 880;
    HWND control = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40, parent.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    tagsZQKDescription d;
    d.options = ZQK_OPT_SUBCLASS | ZQK_OPT_INIT;
    d.flags = ZQK_360DEGREES;
    d.initValues[0] = 360;
    d.initValues[1] = 180;
    d.initValues[2] = 180;
    d.backgroundDib = skin.get();
    auto& k = knobs.emplace_back(std::make_unique<CZQ_Knob>());
    ASSERT_TRUE(k->Setup(&parent, kId, &d));
    k->Update(TRUE);
    PumpMessages();
    const COLORREF face = RGB(100, 100, 100), needle = RGB(160, 160, 160); // at its default
    EXPECT_EQ(PixelAt(kKnobX + 3, kKnobY + 3), face) << "the plain face, not the picture";
    EXPECT_EQ(k->GetRenderer()->GetPivot().x, 20);
    // Half a turn, the default, points straight up from the centre.
    EXPECT_EQ(PixelAt(kKnobX + 20, kKnobY + 10), needle);
    EXPECT_EQ(PixelAt(kKnobX + 20, kKnobY + 30), face);
}

TEST_F(KnobFixture, ExtendedStartPointSectorAndRotatedKnob)
{
    CZQ_Knob* arc = Make({0, 0, 100, 100}, ZQK_EXTENDEDDESIGN, 0, ZQK_OPT_POSITIONINDICATORDIB | ZQK_OPT_KNOBDIB);
    auto* ext = dynamic_cast<CZQ_KnobGUIExtended*>(arc->GetRenderer());
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->GetStartPoint().x, 22);
    EXPECT_EQ(ext->GetStartPoint().y, 92);

    // Full circle, knob picture 100 x 100 about the pivot (50, 50).
    CZQ_Knob* k = Make({150, 0, 250, 100}, ZQK_EXTENDEDDESIGN | ZQK_360DEGREES, 0,
                       ZQK_OPT_POSITIONINDICATORDIB | ZQK_OPT_KNOBDIB);
    auto* full = dynamic_cast<CZQ_KnobGUIExtended*>(k->GetRenderer());
    full->SetKnobPicture({});
    k->Update(TRUE);
    EXPECT_EQ(PixelAt(kKnobX + 150 + 10, kKnobY + 90), kKnobBack) << "value 0 hides the indicator";
    k->SetValue(75, FALSE); // 90 degrees: the lower left quarter is lit
    EXPECT_EQ(PixelAt(kKnobX + 150 + 10, kKnobY + 90), kLitScale);
    EXPECT_EQ(PixelAt(kKnobX + 150 + 10, kKnobY + 10), kKnobBack);
    k->SetValue(300, FALSE);
    EXPECT_EQ(PixelAt(kKnobX + 150 + 90, kKnobY + 10), kLitScale) << "the maximum shows the whole indicator";

    // The knob picture turned by 90 degrees, against a nearest-pixel
    // rotation done here: the white bar points to the right.
    k->SetFlags(ZQK_EXTENDEDDESIGN | ZQK_360DEGREES);
    const RECT knobPlacement{200, 0, 300, 100};
    k->SetBitmap(2, skin.get(), &knobPlacement);
    k->SetValue(75, TRUE);
    PumpMessages();
    int mismatches = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Clockwise on the screen: the source lies at -90 degrees.
            const int sx = 50 + (y - 50), sy = 50 - (x - 50);
            const bool bar = sx >= 48 && sx < 52 && sy >= 10 && sy < 50;
            const COLORREF expected = bar ? kKnobMark : kKnobFace;
            if (PixelAt(kKnobX + 150 + x, kKnobY + y) != expected)
                ++mismatches;
        }
    EXPECT_LT(mismatches, 200) << "edges of the turned bar may differ";
    EXPECT_EQ(PixelAt(kKnobX + 150 + 80, kKnobY + 50), kKnobMark);
    EXPECT_EQ(PixelAt(kKnobX + 150 + 50, kKnobY + 20), kKnobFace);
    WriteScreenPng("knobs.png", {kKnobX, kKnobY, kKnobX + 260, kKnobY + 110});
}

TEST_F(KnobFixture, ClicksDoubleClicksAndTheRememberedValue)
{
    CZQ_Knob* k = Make({0, 0, 100, 100}, 0, 100);
    Send(k, WM_LBUTTONDOWN, 70, 50);
    Send(k, WM_LBUTTONUP, 70, 50);
    EXPECT_EQ(k->GetValue(), 101);
    Send(k, WM_LBUTTONDOWN, 50, 50);
    Send(k, WM_LBUTTONUP, 50, 50);
    EXPECT_EQ(k->GetValue(), 100);
    EXPECT_EQ(PostedValues(), (std::vector<long>{100, 101})) << "the value before the press";

    // Press and double click in the middle half: to the default and back.
    Send(k, WM_LBUTTONDOWN, 50, 50);
    Send(k, WM_LBUTTONUP, 50, 50);
    Send(k, WM_LBUTTONDBLCLK, 50, 50);
    EXPECT_EQ(k->GetValue(), 150);
    Send(k, WM_LBUTTONDBLCLK, 50, 50);
    EXPECT_EQ(k->GetValue(), 100);
    // In the outer quarters a double click is a press.
    Send(k, WM_LBUTTONDBLCLK, 90, 50);
    Send(k, WM_LBUTTONUP, 90, 50);
    EXPECT_EQ(k->GetValue(), 101);

    PropertyLog log;
    k->CZQPropertyChangedListenerAccu::AddListener(&log, 0);
    k->SetValue(101, FALSE);
    EXPECT_TRUE(log.ids.empty());
    k->SetValue(-4, FALSE);
    EXPECT_EQ(log.ids, (std::vector<int>{ZQPROP_KNOB_VALUE, ZQPROP_KNOB_VALUE}));
    EXPECT_EQ(k->GetValue(), 0);
    k->CZQPropertyChangedListenerAccu::DetachListener(&log);
}

TEST_F(KnobFixture, WheelWrapsOnTheFullCircleOnly)
{
    struct Case {
        unsigned flags;
        long start;
        int delta;
        bool shift;
        long expected;
    };
    const Case cases[] = {{ZQK_360DEGREES, 295, 120, false, 5},
                          {ZQK_360DEGREES, 0, -120, false, 290},
                          {0, 295, 120, false, 300},
                          {0, 5, -120, false, 0},
                          {0, 50, 120, true, 51},
                          {0, 50, 0, false, 50}};
    for (const Case& c : cases) {
        CZQ_Knob* k = Make({0, 0, 100, 100}, c.flags, c.start);
        if (c.shift)
            InjectKey(VK_SHIFT, true);
        EXPECT_EQ(k->SendMessage(ZQ_MSG_FORWARDED_WHEEL, MAKEWPARAM(static_cast<WORD>(c.delta), 0), 0), 1);
        if (c.shift)
            InjectKey(VK_SHIFT, false);
        EXPECT_EQ(k->GetValue(), c.expected) << c.start << " " << c.delta;
        k->DestroyWindow();
    }
}

TEST_F(KnobFixture, LinearAndRotaryDragging)
{
    CZQ_Knob* k = Make({0, 0, 100, 100}, 0, 100);
    Send(k, WM_LBUTTONDOWN, 40, 50);
    Send(k, WM_MOUSEMOVE, 45, 47, MK_LBUTTON);
    EXPECT_EQ(k->GetValue(), 99 + 8) << "5 right and 3 up after the press's -1";
    Send(k, WM_MOUSEMOVE, 60, 47, 0);
    EXPECT_EQ(k->GetValue(), 107) << "moves without the button change nothing";
    Send(k, WM_LBUTTONUP, 60, 47);

    // Rotary, full circle, maximum 300 at 75 (a quarter: pointing left).
    CZQ_Knob* r = Make({150, 0, 250, 100}, ZQK_MOUSEROTATE | ZQK_360DEGREES, 75);
    Send(r, WM_LBUTTONDOWN, 20, 50);
    EXPECT_EQ(r->GetValue(), 74);
    Send(r, WM_MOUSEMOVE, 20, 50, MK_LBUTTON);
    POINT cursor{};
    GetCursorPos(&cursor);
    // The rim at 74/300 of the circle, a pixel inside the edge.
    const double alpha = 3.1415927 * (3 - 4 * (74.0 / 300)) / 2;
    EXPECT_EQ(cursor.x - (kKnobX + 150), 50 + static_cast<int>(49 * std::cos(alpha)));
    EXPECT_EQ(cursor.y - kKnobY, 50 - static_cast<int>(49 * std::sin(alpha)));
    EXPECT_EQ(r->GetValue(), 74) << "placing the cursor changes nothing";
    Send(r, WM_MOUSEMOVE, 50, 10, MK_LBUTTON); // the placement's own move
    Send(r, WM_MOUSEMOVE, 50, 10, MK_LBUTTON); // straight up: half
    EXPECT_EQ(r->GetValue(), 150);
    Send(r, WM_MOUSEMOVE, 49, 90, MK_LBUTTON); // just left of the bottom
    EXPECT_LT(r->GetValue(), 3);
    Send(r, WM_LBUTTONUP, 49, 90);

    // On the arc the value does not jump across the gap at the bottom.
    CZQ_Knob* a = Make({150, 0, 250, 100}, ZQK_MOUSEROTATE, 290);
    Send(a, WM_LBUTTONDOWN, 20, 50);
    Send(a, WM_MOUSEMOVE, 20, 50, MK_LBUTTON);
    Send(a, WM_MOUSEMOVE, 20, 50, MK_LBUTTON);
    Send(a, WM_MOUSEMOVE, 45, 95, MK_LBUTTON);
    EXPECT_EQ(a->GetValue(), 289);
    Send(a, WM_LBUTTONUP, 45, 95);
}

} // namespace
