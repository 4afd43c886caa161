// The point field: value/pixel mapping (with empty ranges), hit tests with
// several points, presses, drags, locks, double and right clicks, the
// joystick through a simulated polled device, and the painted points with
// the info box and the stage layers.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/PointField.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tev::test;

namespace {

// The fixture puts a field window into a recording parent and drives it with window messages, so a
// press goes through hit test, grab and move before a check looks at it. Results come back three
// ways: the listener log, the parent's message list, read after a pump, and screen pixels. The
// numbers rest on one scale, pixel x = 2 * value and pixel y = 100 - value, until a test sets
// other axes or areas. Steps within a test build on each other: radius, flags and the grabbed
// point stay as earlier lines left them.
constexpr int kFieldX = 40, kFieldY = 60;
constexpr COLORREF kFieldBack = RGB(10, 20, 30), kDot = RGB(240, 240, 0), kDot2 = RGB(0, 240, 240);

struct PointFieldLog : CZQ_PointFieldListener {
    // Presses and positions keep the point index, so a press that hit nothing (-1) differs from
    // one on point 0. For releases just the count matters.
    std::vector<int> downs, positions, ups;
    bool allowMove = true;
    void OnPointFieldButtonDown(CZQ_Sender*, UINT, int, int, int index) override { downs.push_back(index); }
    void OnPointFieldButtonUp(CZQ_Sender*, UINT, int, int) override { ups.push_back(0); }
    void OnPointFieldPosition(CZQ_Sender*, int, int, int index) override { positions.push_back(index); }
    bool OnPointFieldCanMove(CZQ_Sender*, int, const double*) override { return allowMove; }
};

// The start value is also the default value, so a test of the reset has to move the point first.
// Picture numbers start at 1, in the order of the AddPicture calls.
tagsZQPFPoint MakePoint(double x, double y, int picture = 1)
{
    tagsZQPFPoint p;
    p.x = p.defaultX = x;
    p.y = p.defaultY = y;
    p.picture = picture;
    p.flags = ZQPF_PT_MOUSE | ZQPF_PT_JOYSTICK;
    return p;
}

// The member order matters: the field takes the parent's address when it is built, so the parent
// comes first. The log is destroyed before the field, which is why TearDown detaches it.
struct FieldFixture : ::testing::Test {
    void SetUp() override
    {
        parent.logged = {ZQPF_MSG_POINT, ZQPF_MSG_RIGHTCLICK};
        // Value area 200 x 100 for 0..100 on both axes: 2 pixels per x unit.
        field.SetAreas({0, 0, 200, 100}, {10, 10, 190, 90}, {0, 0, 200, 100}, {0, 0, 200, 100});
        field.SetColors(kFieldBack, RGB(50, 50, 50), RGB(255, 255, 255));
        auto dot = MakeStrip(5, 5, {kDot});
        auto dot2 = MakeStrip(5, 5, {kDot2});
        field.AddPicture(std::move(dot), {2, 2});
        field.AddPicture(std::move(dot2), {2, 2});
        field.SetOldWindowsDrawing(false);
        field.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, {0, 0, 200, 100}, &parent, 77);
        field.CZQ_PointFieldListenerAccu::AddListener(&log, 0);
    }
    void TearDown() override
    {
        field.CZQ_PointFieldListenerAccu::DetachListener(&log);
        if (field.GetSafeHwnd())
            field.DestroyWindow();
        // Messages still queued after the window is gone are drained here, before the next test
        // starts.
        PumpMessages();
    }
    void Send(UINT message, int x, int y, WPARAM keys = 0) { field.SendMessage(message, keys, MAKELPARAM(x, y)); }
    // Pumps first, because the field's messages to its parent are posted and arrive only then. The
    // whole list is cleared afterwards, including entries with another message number, so ask for
    // one kind at a time.
    std::vector<WPARAM> Messages(UINT message)
    {
        PumpMessages();
        std::vector<WPARAM> out;
        for (const ParentMessage& m : parent.messages)
            if (m.message == message)
                out.push_back(m.wParam);
        parent.messages.clear();
        return out;
    }
    RecordingParent parent{kFieldX, kFieldY, 260, 160};
    CZQ_PointField field{&parent, nullptr, nullptr};
    PointFieldLog log;
};

TEST_F(FieldFixture, MappingBothWaysAndEmptyRanges)
{
    const double v[2] = {25, 75};
    // x: 25 of 100 over 200 pixels gives 50. y runs upwards: 100 - 75 = 25.
    const POINT p = field.ValueToPixel(v);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 25) << "larger y lies higher up";
    const ZQPFValue back = field.PixelToValue({50, 25});
    EXPECT_DOUBLE_EQ(back.x, 25);
    EXPECT_DOUBLE_EQ(back.y, 75);
    const double halves[2] = {1.25, 0};
    EXPECT_EQ(field.ValueToPixel(halves).x, 3) << "2.5 rounds away from zero";
    const double outside[2] = {500, -50};
    // Values are clamped to the axis before mapping: 500 counts as 100 and lands on 200, and -50
    // counts as 0 and lands on the bottom, 100.
    EXPECT_EQ(field.ValueToPixel(outside).x, 200);
    EXPECT_EQ(field.ValueToPixel(outside).y, 100);

    // Empty ranges and areas divide by nothing.
    field.SetAxes({40, 40, 1, false}, {0, 0, 1, false});
    EXPECT_EQ(field.ValueToPixel(v).x, 0);
    field.SetAreas({5, 5, 5, 5}, {}, {0, 0, 10, 10}, {});
    EXPECT_DOUBLE_EQ(field.PixelToValue({50, 25}).x, 40);

    field.SetPoints({MakePoint(10, 10)});
    const double nan[2] = {std::nan(""), 1e9};
    field.SetPoint(0, nan);
    EXPECT_DOUBLE_EQ(field.PointAt(0)->x, 40) << "a NaN becomes the minimum";
    // An index past the end yields a zero value instead of reading outside the list.
    EXPECT_DOUBLE_EQ(field.GetPoint(5).x, 0);
}

TEST_F(FieldFixture, HitTestsWithSeveralPoints)
{
    tagsZQPFPoint hidden = MakePoint(50, 50);
    hidden.hidden = 1;
    tagsZQPFPoint noHit = MakePoint(50, 50);
    noHit.flags |= ZQPF_PT_NOHIT;
    tagsZQPFPoint heavy = MakePoint(80, 50);
    heavy.hitWeight = 2;
    struct Case {
        POINT at;
        int index;
    };
    const auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // HitTest takes a writable pointer, so each case works on a copy and the table stays
            // const.
            POINT at = c.at;
            EXPECT_EQ(field.HitTest(&at), c.index) << c.at.x << "," << c.at.y;
            EXPECT_EQ(field.GetGrabbedIndex(), c.index);
        }
    };
    field.SetPoints({hidden, noHit, MakePoint(40, 50), MakePoint(60, 50)});
    check({{{100, 50}, 2},     // a tie between 40 and 60: the earlier; the hidden and unhittable points lie closer
           {{100, 400}, -1}}); // beyond the radius
    field.SetPoints({MakePoint(40, 50), MakePoint(60, 50), heavy});
    // The points lie at pixels 80, 120 and 160. From 118 the nearer one is 2 pixels away and the
    // heavy one 42, yet the weight decides.
    check({{{118, 50}, 2},  // the weight-2 point inside the limit beats the nearer one
           {{80, 50}, 0}}); // unless that one lies exactly under the mouse and comes earlier
    field.SetHitRadius(10);
    field.SetPoints({MakePoint(40, 50)});
    POINT near{80 + 14, 50};
    // The limit is on the squared distance, 2 * radius * radius: 200 for a radius of 10. So 14
    // pixels hit and 15 miss.
    EXPECT_EQ(field.HitTest(&near), 0) << "d^2 196 < 200";
    POINT far{80 + 15, 50};
    EXPECT_EQ(field.HitTest(&far), -1) << "d^2 225 is outside";
}

TEST_F(FieldFixture, PressDragLocksAndRelease)
{
    field.SetPoints({MakePoint(50, 50)});
    // The point lies at pixel (100, 50), so the squared distance is 95 * 95 + 45 * 45 = 11050,
    // still inside the default limit.
    Send(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON); // nothing within reach? the default radius reaches it
    EXPECT_EQ(log.downs.back(), 0);
    Send(WM_LBUTTONUP, 5, 5);
    field.SetHitRadius(10);
    Send(WM_LBUTTONDOWN, 150, 5, MK_LBUTTON);
    EXPECT_EQ(log.downs.back(), -1);
    Send(WM_LBUTTONUP, 150, 5);
    std::vector<WPARAM> posted = Messages(ZQPF_MSG_POINT);
    ASSERT_GE(posted.size(), 3u);
    // Entry 2 is the second press, after the first press and its release. The index travels as 32
    // bits, so the expected value must not be sign-extended to a 64-bit WPARAM.
    EXPECT_EQ(posted[2], static_cast<WPARAM>(0xFFFFFFFFu)) << "no point: index -1";

    Send(WM_LBUTTONDOWN, 100, 50, MK_LBUTTON);
    // The negative y is packed into a 16-bit word and must be read back as signed. Taken as
    // unsigned it would be a huge y, and the point would end at the bottom (value 10) instead of
    // the top.
    Send(WM_MOUSEMOVE, 500, -30, MK_LBUTTON); // beyond the drag area
    // Pixel 190 / 2 = 95, and for y below 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(field.PointAt(0)->x, 95) << "pinned to the drag area's right edge (190)";
    EXPECT_DOUBLE_EQ(field.PointAt(0)->y, 90) << "and its top (10)";
    field.SetFieldFlags(ZQPF_ENABLE_LOCK_MOVE_X | ZQPF_ENABLE_LOCK_MOVE_Y);
    const size_t before = log.positions.size();
    Send(WM_MOUSEMOVE, 40, 40, MK_LBUTTON);
    EXPECT_DOUBLE_EQ(field.PointAt(0)->x, 95) << "both locks: the point stays";
    EXPECT_EQ(log.positions.size(), before + 1) << "the position still comes";
    field.SetFieldFlags(0);
    log.allowMove = false;
    Send(WM_MOUSEMOVE, 60, 60, MK_LBUTTON);
    EXPECT_DOUBLE_EQ(field.PointAt(0)->x, 95) << "a listener refused";
    log.allowMove = true;
    Send(WM_MOUSEMOVE, 60, 60, 0); // without the button: a release
    EXPECT_EQ(field.GetGrabbedIndex(), -1);

    // Without point flag 0x4 a drag reports nothing.
    field.PointAt(0)->flags = 0;
    // Pixel (190, 10) is value (95, 90), the place where the drag was pinned, so the press is
    // within the small radius set above.
    Send(WM_LBUTTONDOWN, 190, 10, MK_LBUTTON);
    const size_t reports = log.positions.size();
    Send(WM_MOUSEMOVE, 100, 50, MK_LBUTTON);
    EXPECT_EQ(log.positions.size(), reports);
    Send(WM_LBUTTONUP, 100, 50);
}

TEST_F(FieldFixture, DoubleAndRightClicks)
{
    field.SetPoints({MakePoint(20, 20)});
    // Written straight into the record, so the default stays at 20. Pixel (140, 80) is then
    // exactly the moved point.
    field.PointAt(0)->x = 70;
    Send(WM_LBUTTONDBLCLK, 140, 80);
    EXPECT_DOUBLE_EQ(field.PointAt(0)->x, 70) << "off without ZQPF_ENABLE_LEFTDBCLICK";
    field.SetFieldFlags(ZQPF_ENABLE_LEFTDBCLICK);
    Send(WM_LBUTTONDBLCLK, 140, 80);
    EXPECT_DOUBLE_EQ(field.PointAt(0)->x, 20);
    EXPECT_EQ(field.GetGrabbedIndex(), 0) << "stays grabbed until the next release";

    field.EnableRightClick(true);
    Send(WM_RBUTTONDOWN, 45, 75);
    std::vector<WPARAM> right = Messages(ZQPF_MSG_RIGHTCLICK);
    ASSERT_EQ(right.size(), 1u);
    // The click was at (45, 75), but the message carries the point's own pixel: x = 20 * 2 = 40 in
    // the low word, y = 100 - 20 = 80 in the high word.
    EXPECT_EQ(right[0], (static_cast<WPARAM>(80) << 16) | 40) << "the point's pixel after the hit test";
    field.SetFieldFlags(ZQPF_DISABLE_MESSAGES);
    Send(WM_RBUTTONDOWN, 45, 75);
    EXPECT_TRUE(Messages(ZQPF_MSG_RIGHTCLICK).empty());
}

TEST_F(FieldFixture, JoystickThroughThePolledDevice)
{
    field.SetPoints({MakePoint(20, 50), MakePoint(80, 50)});
    SimulatedJoystick stick;
    field.AttachJoystick(&stick, 20);
    stick.Set(150, 50, true); // press near the second point
    // The timer message is sent by hand, so one poll runs at once and in step with the simulated
    // state.
    field.SendMessage(WM_TIMER, ZQPF_TIMER_JOYSTICK, 0);
    EXPECT_EQ(log.downs.back(), 1);
    stick.Set(100, 20, true);
    field.SendMessage(WM_TIMER, ZQPF_TIMER_JOYSTICK, 0);
    // The point goes to the stick's own position: 100 / 2 = 50 and 100 - 20 = 80. The 10 pixels
    // between stick and point at the press are not kept as an offset, which would give 55.
    EXPECT_DOUBLE_EQ(field.PointAt(1)->x, 50);
    EXPECT_DOUBLE_EQ(field.PointAt(1)->y, 80);
    stick.LoseInput();
    field.SendMessage(WM_TIMER, ZQPF_TIMER_JOYSTICK, 0);
    EXPECT_EQ(stick.Acquisitions(), 2) << "lost input is acquired again";
    stick.Set(100, 20, false);
    field.SendMessage(WM_TIMER, ZQPF_TIMER_JOYSTICK, 0);
    EXPECT_EQ(field.GetGrabbedIndex(), -1);
    // One release in all: losing the input does not add a release of its own.
    EXPECT_EQ(log.ups.size(), 1u);

    // The multimedia messages: readings over empty axis ranges give the minimum.
    JOYCAPS caps;
    caps.wXmax = caps.wXmin = 0;
    field.SetJoystickCaps(caps);
    field.SendMessage(MM_JOY1MOVE, 0, MAKELPARAM(30000, 30000));
    // The field outlives the local stick, so it has to let go of it before the test returns.
    field.ReleaseJoystick();
}

TEST_F(FieldFixture, PaintsPointsInfoBoxAndLayers)
{
    tagsZQPFPoint a = MakePoint(50, 50), b = MakePoint(51, 50, 2), hidden = MakePoint(10, 10);
    a.orderKey = 1;
    b.orderKey = 2;
    hidden.hidden = 1;
    std::snprintf(a.title, sizeof(a.title), "Gain");
    field.SetPoints({a, b, hidden});
    field.InvalidateRect(nullptr, TRUE);
    // The 5 x 5 dots are centred on pixels 100 and 102 and so cover 98 to 102 and 100 to 104.
    // Pixel 100 belongs to both, and its colour tells which was painted last.
    EXPECT_EQ(PixelAt(kFieldX + 100, kFieldY + 50), kDot2) << "the higher order key lies on top";
    EXPECT_EQ(PixelAt(kFieldX + 20, kFieldY + 10), kFieldBack);
    EXPECT_EQ(PixelAt(kFieldX + 2, kFieldY + 90), kFieldBack) << "the hidden point is not drawn";
    field.SetReverseOrder(true);
    field.InvalidateRect(nullptr, TRUE);
    EXPECT_EQ(PixelAt(kFieldX + 100, kFieldY + 50), kDot);

    // The info box of a pressed point near the corner sits at (0, 0).
    field.ShowInfoBox(true);
    field.SetPoints({MakePoint(10, 90)});
    field.PointAt(0)->pressed = 1;
    field.InvalidateRect(nullptr, TRUE);
    EXPECT_EQ(PixelAt(kFieldX + 40, kFieldY + 20), RGB(50, 50, 50));
    EXPECT_EQ(field.PointAt(0)->pressed, 0) << "the box consumes the pressed mark";
    CDC* none = nullptr;
    EXPECT_FALSE(field.DrawInfoBox(none)) << "nothing pressed";

    // The stage layers: a points layer at half opacity over the background.
    field.ShowInfoBox(false);
    field.SetFieldFlags(ZQPF_USE_MULTI_LAYER_MODEL);
    field.SetPointOpacity(128);
    field.SetPoints({MakePoint(50, 50)});
    field.InvalidateRect(nullptr, TRUE);
    const COLORREF mixed = PixelAt(kFieldX + 100, kFieldY + 50);
    // Opacity 128 of 255 is a little over one half: red is about 240 * 0.502 + 10 * 0.498 = 125.5.
    // The tolerance of 3 leaves room for rounding in the blend.
    EXPECT_NEAR(GetRValue(mixed), (240 + 10) / 2, 3);
    EXPECT_NEAR(GetBValue(mixed), (0 + 30) / 2, 3);
    EXPECT_EQ(PixelAt(kFieldX + 20, kFieldY + 10), kFieldBack);
    WriteScreenPng("point-field.png", {kFieldX, kFieldY, kFieldX + 200, kFieldY + 100});
}

} // namespace
