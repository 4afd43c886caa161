// The skinned fader: values and pixels both ways as a table (with an empty
// range and a track without length), clicks beside the thumb, drags and
// their scroll codes, double clicks, the wheel, trackbar messages and the
// drawn track and thumb.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/Fader.h"
#include "gui/core/Animation.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

constexpr int kFaderX = 100, kFaderY = 400;
constexpr COLORREF kTrackFill = RGB(40, 40, 90), kThumbFill = RGB(230, 200, 20), kThumbAtDefault = RGB(20, 230, 230);

struct StepLog : CZQ_FaderListener {
    bool veto = false;
    std::vector<long> steps, requests;
    bool OnFaderStepRequest(const CZQ_Sender&, long step) override
    {
        requests.push_back(step);
        return !veto;
    }
    void OnFaderStep(const CZQ_Sender&, long step) override { steps.push_back(step); }
};

struct FaderFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(400000);
        parent.logged = {WM_HSCROLL, WM_VSCROLL};
        track = MakeStrip(100, 20, {kTrackFill});
        thumb = MakeStrip(11, 20, {kThumbFill});
        thumbAtDefault = MakeStrip(11, 20, {kThumbAtDefault});
    }
    void TearDown() override
    {
        for (auto& f : faders)
            if (f->GetSafeHwnd())
                f->DestroyWindow();
        PumpMessages();
        UseRealUserClock();
    }
    CZQ_Fader* Make(RECT rect, unsigned flags, long position = 30)
    {
        tagsZQFDescription d;
        d.options = ZQF_OPT_CREATE | ZQF_OPT_INIT | ZQF_OPT_SETRANGE | ZQF_OPT_BKGDIB | ZQF_OPT_THUMBDIB |
                    ZQF_OPT_THUMBDEF;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = rect;
        d.flags = flags;
        d.initValues[0] = 100;
        d.initValues[1] = 50;
        d.initValues[2] = static_cast<int>(position);
        d.rangeMinimum = 0;
        d.rangeMaximum = 100;
        d.backgroundDib = track.get();
        d.backgroundPlacement = {0, 0, 100, 20};
        d.thumbDib = thumb.get();
        d.thumbPlacement = {0, 0, 11, 20};
        d.thumbDefaultDib = thumbAtDefault.get();
        d.thumbDefaultPlacement = {0, 0, 11, 20};
        auto& f = faders.emplace_back(std::make_unique<CZQ_Fader>());
        EXPECT_TRUE(f->Setup(&parent, 700 + static_cast<UINT>(faders.size()), &d));
        f->CZQ_FaderListenerAccu::AddListener(&log, 0);
        PumpMessages();
        return f.get();
    }
    void Mouse(int x, int y, int button) { LeftMouse(kFaderX + x, kFaderY + y, button); }
    std::vector<int> ScrollCodes()
    {
        PumpMessages();
        std::vector<int> codes;
        for (const ParentMessage& m : parent.messages)
            codes.push_back(LOWORD(m.wParam));
        parent.messages.clear();
        return codes;
    }

    RecordingParent parent{kFaderX, kFaderY, 300, 200};
    std::unique_ptr<CZQ_DIB> track, thumb, thumbAtDefault;
    std::vector<std::unique_ptr<CZQ_Fader>> faders;
    StepLog log;
};

TEST_F(FaderFixture, ValuesAndPixelsBothWays)
{
    CZQ_Fader* h = Make({0, 0, 100, 20}, ZQF_HORIZONTAL);
    CZQ_Fader* v = Make({120, 0, 140, 100}, 0);
    v->GetRenderer()->SetThumbSize({20, 11});
    CZQ_FaderGUIBase* hr = h->GetRenderer();
    CZQ_FaderGUIBase* vr = v->GetRenderer();
    hr->UpdateTrack(h);
    vr->UpdateTrack(v);
    EXPECT_EQ(hr->GetTrackStart(), 5);
    EXPECT_EQ(hr->GetTrackEnd(), 94);
    struct Case {
        CZQ_Fader* fader;
        long value;
        long pixel;
    };
    const Case cases[] = {{h, 0, 5}, {h, 100, 94}, {h, 50, 49}, {v, 100, 5}, {v, 0, 94}, {v, 50, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.fader->GetRenderer()->ValueToPixel(c.value, c.fader), c.pixel) << c.value;
        POINT p = c.fader == h ? POINT{static_cast<LONG>(c.pixel), 10} : POINT{10, static_cast<LONG>(c.pixel)};
        EXPECT_NEAR(c.fader->GetRenderer()->PixelToValue(&p, c.fader), c.value, 1) << c.pixel;
    }
    // An empty range maps every value to the track end and back to the maximum.
    h->SetRange(40, 40, 40);
    EXPECT_EQ(hr->ValueToPixel(40, h), 94);
    POINT p{20, 10};
    EXPECT_EQ(hr->PixelToValue(&p, h), 40);
    // A track without length: every point is the maximum.
    h->SetRange(0, 100, 50);
    hr->SetThumbSize({100, 20});
    hr->SetThumbMargins({0, 0, 0, 0});
    hr->UpdateTrack(h);
    EXPECT_EQ(hr->GetTrackStart(), hr->GetTrackEnd());
    EXPECT_EQ(hr->PixelToValue(&p, h), 100);
}

TEST_F(FaderFixture, ClicksBesideTheThumbStepUnlessVetoed)
{
    CZQ_Fader* f = Make({0, 0, 100, 20}, ZQF_HORIZONTAL, 50);
    const long t = f->GetRenderer()->GetThumbPixel();
    struct Case {
        int dx;
        long expected;
    };
    const Case cases[] = {{3, 50}, {6, 60}, {-12, 50}};
    for (const Case& c : cases) {
        f->PageStepAt(static_cast<int>(f->GetRenderer()->GetThumbPixel()) + c.dx, 10);
        EXPECT_EQ(f->GetPos(), c.expected) << c.dx;
    }
    EXPECT_EQ(log.requests, (std::vector<long>{10, -10})) << "no request on the thumb";
    EXPECT_EQ(log.steps.size(), 3u) << "OnFaderStep comes for every click";
    log.veto = true;
    f->PageStepAt(static_cast<int>(t) + 30, 10);
    EXPECT_EQ(f->GetPos(), 50);
    EXPECT_EQ(log.steps.size(), 4u);

    CZQ_Fader* vertical = Make({120, 0, 140, 100}, 0, 50);
    log.veto = false;
    vertical->PageStepAt(10, static_cast<int>(vertical->GetRenderer()->GetThumbPixel()) + 30);
    EXPECT_EQ(vertical->GetPos(), 40) << "below a vertical thumb steps down";
}

TEST_F(FaderFixture, DragReportsTrackCodesStopsAtTheEndsAndEndsWithThePosition)
{
    CZQ_Fader* f = Make({0, 0, 100, 20}, ZQF_HORIZONTAL, 50);
    const int t = static_cast<int>(f->GetRenderer()->GetThumbPixel());
    Mouse(t, 10, 1);
    ASSERT_TRUE(f->GetState() & ZQF_STATE_TRACKING);
    Mouse(t + 10, 10, 0);
    EXPECT_EQ(f->GetPos(), 60) << "100 x (59 - 5) / 89, truncated";
    Mouse(t + 80, 10, 0); // beyond the track end
    EXPECT_EQ(f->GetPos(), 100);
    Mouse(t + 60, 10, 0); // back, but still beyond where the thumb left the track
    EXPECT_EQ(f->GetPos(), 100);
    Mouse(t + 30, 10, 0);
    EXPECT_LT(f->GetPos(), 100);
    Mouse(t + 30, 10, -1);
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_THUMBTRACK, SB_BOTTOM, SB_BOTTOM, SB_THUMBTRACK, SB_THUMBPOSITION}));
    EXPECT_FALSE(f->GetState() & ZQF_STATE_TRACKING);
}

TEST_F(FaderFixture, DoubleClickTogglesBetweenDefaultAndThePreviousValue)
{
    CZQ_Fader* f = Make({0, 0, 100, 20}, ZQF_HORIZONTAL, 30);
    // Painted after every change: the thumb is where the value is.
    const auto doubleClick = [&] {
        PumpMessages();
        f->OnDoubleClickAt(0, static_cast<int>(f->GetRenderer()->GetThumbPixel()), 10);
        return f->GetPos();
    };
    f->SetPos(50, FALSE, FALSE);
    EXPECT_EQ(doubleClick(), 30) << "from the default to the position the fader was set up with";
    EXPECT_EQ(doubleClick(), 50);
    EXPECT_EQ(doubleClick(), 30);
    f->SetPos(70, FALSE, FALSE);
    EXPECT_EQ(doubleClick(), 50) << "a value set since is the one remembered";
    EXPECT_EQ(doubleClick(), 70);
    f->SetRangeEx(0, 100, 50, 120);
    f->SetRange(0, 200, 50); // the remembered value was clamped before the range grew
    f->SetPos(50, FALSE, FALSE);
    EXPECT_EQ(doubleClick(), 100) << "the remembered value given with the range is clamped into it";
    f->SetFaderFlags(ZQF_HORIZONTAL | ZQF_NO_DEFAULT_VALUE_VIA_DBL_CLICK, 0);
    EXPECT_EQ(doubleClick(), 100);
}

TEST_F(FaderFixture, RangeWheelAndTrackbarMessages)
{
    CZQ_Fader* f = Make({0, 0, 100, 20}, ZQF_HORIZONTAL | ZQF_ACCEPT_TBMESSAGES, 30);
    f->SetRange(0, 100, 150);
    EXPECT_EQ(f->GetDefaultValue(), 100);
    f->SendMessage(ZQ_MSG_FORWARDED_WHEEL, MAKEWPARAM(static_cast<WORD>(-120), 0), 0);
    EXPECT_EQ(f->GetPos(), 20);
    f->SendMessage(ZQ_MSG_FORWARDED_WHEEL, 0, 0);
    EXPECT_EQ(f->GetPos(), 20) << "a zero delta does nothing";
    EXPECT_EQ(f->SendMessage(TBM_SETPOS, 0, 77), 1);
    EXPECT_EQ(f->SendMessage(TBM_GETPOS), 77);
    f->SendMessage(TBM_SETRANGE, 0, MAKELPARAM(90, 10)); // minimum above maximum: unchanged
    EXPECT_EQ(f->SendMessage(TBM_GETRANGEMAX), 100);
    CZQ_Fader* plain = Make({0, 30, 100, 50}, ZQF_HORIZONTAL, 30);
    plain->SendMessage(TBM_SETPOS, 0, 77);
    EXPECT_EQ(plain->GetPos(), 30) << "without the flag the trackbar messages do nothing";
}

TEST_F(FaderFixture, DrawsTheTrackAndTheThumbOfItsPosition)
{
    CZQ_Fader* f = Make({10, 10, 110, 30}, ZQF_HORIZONTAL, 30);
    const int t = static_cast<int>(f->GetRenderer()->GetThumbPixel());
    EXPECT_EQ(PixelAt(kFaderX + 10 + t, kFaderY + 20), kThumbFill);
    EXPECT_EQ(PixelAt(kFaderX + 10 + t + 8, kFaderY + 20), kTrackFill);
    f->SetPos(50, FALSE, FALSE);
    const int d = static_cast<int>(f->GetRenderer()->GetThumbPixel());
    EXPECT_EQ(PixelAt(kFaderX + 10 + d, kFaderY + 20), kThumbAtDefault) << "the default position has its own thumb";
    EXPECT_EQ(PixelAt(kFaderX + 10 + t, kFaderY + 20), kTrackFill);
}

TEST_F(FaderFixture, AZoomFadersThumbEdgesShowTheResizeCursorAndResizeTheThumb)
{
    CZQ_Fader* f = Make({0, 0, 100, 20}, ZQF_HORIZONTAL | ZQF_ZOOMFADER, 50);
    const RECT sides{4, 0, 4, 0};
    f->SetThumbAreas(&sides);
    f->SetMinThumbSize(5);
    const RECT thumb = f->GetRenderer()->GetThumbRect();
    const int middle = (thumb.top + thumb.bottom) / 2;
    struct Case {
        int x;
        LPCSTR cursor;
    } cases[] = {
        {thumb.left + 1, IDC_SIZEWE}, {(thumb.left + thumb.right) / 2, IDC_ARROW}, {thumb.right - 2, IDC_SIZEWE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Mouse(c.x, middle, 0);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.cursor));
    }
    Mouse(thumb.right - 2, middle, 1);
    Mouse(thumb.right + 8, middle, 0);
    Mouse(thumb.right + 8, middle, -1);
    const RECT grown = f->GetRenderer()->GetThumbRect();
    EXPECT_EQ(grown.right - grown.left, thumb.right - thumb.left + 20) << "the right edge pulls both sides out";
}

TEST_F(FaderFixture, AStripGivesTheThumbPicturesOneThumbApart)
{
    const COLORREF blink = RGB(200, 40, 200);
    auto sheet = MakeStrip(11, 20, {kThumbFill, kThumbAtDefault, blink}); // 33 x 20
    struct Case {
        unsigned flags;
        COLORREF thumb, atDefault, blinking;
        int thumbWidth;
    } cases[] = {
        {ZQF_HORIZONTAL, kThumbFill, kThumbAtDefault, blink, 11},
        {ZQF_HORIZONTAL | ZQF_GADGETFADER, kThumbFill, 0, 0, 33}, // the whole placement is the thumb
    };
    UINT id = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto& f = faders.emplace_back(std::make_unique<CZQ_Fader>());
        ZQFaderStripSetup s;
        s.id = ++id;
        s.maximum = 100;
        s.parent = &parent;
        s.background = sheet.get();
        s.strip = sheet.get();
        s.flags = c.flags;
        s.placement = {0, 0, 33, 20};
        s.thumbWidth = 11;
        s.thumbHeight = 20;
        ASSERT_TRUE(f->SetupFromStrip(s));
        const auto colourOf = [&](int slot) {
            SmartPointer<CZQ_DIB> p = f->GetRenderer()->GetPicture(slot);
            return p && !p->IsEmpty() ? p->GetPixelColorAt(5, 10) : COLORREF(0);
        };
        SmartPointer<CZQ_DIB> thumb = f->GetRenderer()->GetPicture(kFaderThumb);
        ASSERT_TRUE(thumb && !thumb->IsEmpty());
        EXPECT_EQ(thumb->GetWidth(), c.thumbWidth);
        EXPECT_EQ(colourOf(kFaderThumb), c.thumb);
        EXPECT_EQ(colourOf(kFaderThumbDefault), c.atDefault);
        EXPECT_EQ(colourOf(kFaderThumbBlink), c.blinking);
        EXPECT_EQ(f->GetRenderer()->GetPicture(kFaderBackground)->GetWidth(), 33);
    }
    auto shortStrip = MakeStrip(11, 20, {kThumbFill, kThumbAtDefault}); // no third picture
    auto& broken = faders.emplace_back(std::make_unique<CZQ_Fader>());
    ZQFaderStripSetup s;
    s.id = 900;
    s.maximum = 100;
    s.parent = &parent;
    s.background = sheet.get();
    s.strip = shortStrip.get();
    s.flags = ZQF_HORIZONTAL;
    s.placement = {0, 0, 33, 20};
    s.thumbWidth = 11;
    s.thumbHeight = 20;
    EXPECT_FALSE(broken->SetupFromStrip(s)) << "a thumb outside the strip ends the set-up";
}

TEST_F(FaderFixture, AnAnimatedMoveGlidesToItsEndAndASecondMoveReplacesTheFirst)
{
    // The animation timer ticks every 30 ms.
    const auto Glide = [](int ms) {
        for (int t = 0; t < ms; t += 30) {
            AdvanceUserClock(30);
            PumpMessages();
        }
    };
    CZQ_Fader* fader = Make({0, 0, 100, 20}, ZQF_HORIZONTAL, 0);
    parent.messages.clear();
    AnimateFaderTo(*fader, 80);
    Glide(120);
    const long midway = fader->GetPos();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 80);
    AnimateFaderTo(*fader, 20); // replaces the running move by name
    Glide(600);
    EXPECT_EQ(fader->GetPos(), 20);
    AnimateFaderTo(*fader, 500); // beyond the range
    Glide(600);
    EXPECT_EQ(fader->GetPos(), 100);
    EXPECT_TRUE(parent.messages.empty()) << "the parent hears nothing of the glide";
    zqlibs::animation::ReleaseSharedAnimationHelper();
    PumpMessages();
}

} // namespace
