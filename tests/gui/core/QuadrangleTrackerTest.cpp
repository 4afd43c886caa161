// The four-corner tracker over a window: which handle a point hits, what
// a drag of each handle does to the quadrangle, new quadrangles with a
// fixed aspect, and the pixels of the frame and its handles on the
// composed screen.
#include "gui/core/QuadrangleTracker.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Compositor.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Quadrangles compare and print corner by corner.
inline bool operator==(const TrackerQuad& a, const TrackerQuad& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.p[i].x != b.p[i].x || a.p[i].y != b.p[i].y)
            return false;
    return true;
}

inline std::ostream& operator<<(std::ostream& out, const TrackerQuad& q)
{
    for (const POINT& p : q.p)
        out << "(" << p.x << "," << p.y << ")";
    return out;
}

namespace {

constexpr COLORREF kGrey = RGB(90, 90, 90), kFrame = RGB(255, 134, 51), kHandles = RGB(20, 200, 40);
constexpr int kAll = TRACKER_HANDLES_CORNERS | TRACKER_HANDLES_EDGES | TRACKER_HANDLES_INSIDE;

TrackerQuad Quad(POINT a, POINT b, POINT c, POINT d) { return TrackerQuad{{a, b, c, d}}; }
TrackerQuad Box(LONG l, LONG t, LONG r, LONG b) { return Quad({l, t}, {r, t}, {r, b}, {l, b}); }

// A picture that erases itself grey wherever the frame leaves it.
const char* GreyPictureClass()
{
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.hbrBackground = CreateSolidBrush(kGrey);
        wc.lpszClassName = "GreyTrackerPicture";
        RegisterClass(&wc);
        return "GreyTrackerPicture";
    }();
    return name;
}

class QuadrangleTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetVirtualScreenSize(400, 300);
        owner = CreateWindowEx(0, GreyPictureClass(), "picture", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                               nullptr, nullptr, nullptr);
        tracker = std::make_unique<CQuadrangleTracker>(owner, 0);
        tracker->SetQuadrangle(Box(40, 30, 200, 150), true);
    }
    void TearDown() override
    {
        tracker.reset();
        DestroyWindow(owner);
    }
    // A drag from one point to another, each step heard.
    bool Drag(int handle, POINT from, POINT to)
    {
        auto heard = [this](int h, const TrackerQuad&, TrackerQuad*) { steps.push_back(h); };
        if (!(handle < 0 ? tracker->TrackNew(from, heard) : tracker->Track(from, handle, heard)))
            return false;
        tracker->TrackTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        return tracker->EndTrack(to, false);
    }
    TrackerQuad Held() const
    {
        TrackerQuad q{};
        EXPECT_TRUE(tracker->GetQuadrangle(&q));
        return q;
    }
    HWND owner = nullptr;
    std::unique_ptr<CQuadrangleTracker> tracker;
    std::vector<int> steps;
};

TEST_F(QuadrangleTrackerTest, EachHandleIsHitAroundItsPointAndTheInsideAnswersEight)
{
    struct Case {
        POINT point;
        int flags;
        int hit;
    };
    const Case cases[] = {
        {{40, 30}, kAll, 0},
        {{203, 27}, kAll, 1},
        {{200, 150}, kAll, 2},
        {{37, 153}, kAll, 3},
        {{120, 30}, kAll, 4},
        {{200, 90}, kAll, 5},
        {{120, 152}, kAll, 6},
        {{42, 90}, kAll, 7},
        {{100, 100}, kAll, 8},
        {{44, 34}, kAll, 8},
        {{36, 26}, kAll, -1},
        {{250, 90}, kAll, -1},
        // Handles left out are passed over: the edge's middle is then inside or nothing.
        {{120, 31}, TRACKER_HANDLES_CORNERS | TRACKER_HANDLES_INSIDE, 8},
        {{120, 29}, TRACKER_HANDLES_CORNERS, -1},
        {{100, 100}, TRACKER_HANDLES_CORNERS | TRACKER_HANDLES_EDGES, -1},
    };
    for (const Case& c : cases) {
        tracker->SetHandleFlags(c.flags);
        EXPECT_EQ(tracker->HitTest(c.point), c.hit) << c.point.x << "," << c.point.y << " flags " << c.flags;
    }
    // A skewed quadrangle: the inside follows its slanted edges.
    tracker->SetHandleFlags(kAll);
    tracker->SetQuadrangle(Quad({40, 30}, {200, 70}, {220, 150}, {60, 140}), true);
    EXPECT_EQ(tracker->HitTest({120, 45}), -1);
    EXPECT_EQ(tracker->HitTest({120, 60}), 8);
    EXPECT_EQ(tracker->HitTest({210, 110}), 5);
}

TEST_F(QuadrangleTrackerTest, EachHandleDragsItsCornersAndTheWholeStopsAtTheBounds)
{
    struct Case {
        int handle;
        POINT from, to;
        TrackerQuad expected;
    };
    const Case cases[] = {
        {0, {40, 30}, {50, 35}, Quad({50, 35}, {200, 30}, {200, 150}, {40, 150})},
        {2, {200, 150}, {230, 170}, Quad({40, 30}, {200, 30}, {230, 170}, {40, 150})},
        {4, {120, 30}, {125, 10}, Box(40, 10, 200, 150)},
        {5, {200, 90}, {260, 95}, Box(40, 30, 260, 150)},
        {6, {120, 150}, {120, 200}, Box(40, 30, 200, 200)},
        {7, {40, 90}, {20, 90}, Box(20, 30, 200, 150)},
        {8, {100, 100}, {110, 105}, Box(50, 35, 210, 155)},
        // Pushed past the right edge, the whole quadrangle stops at it.
        {8, {100, 100}, {300, 100}, Box(159, 30, 319, 150)},
        // A corner is kept inside the window.
        {2, {200, 150}, {500, 400}, Quad({40, 30}, {200, 30}, {319, 239}, {40, 150})},
    };
    for (const Case& c : cases) {
        tracker->SetQuadrangle(Box(40, 30, 200, 150), true);
        steps.clear();
        EXPECT_TRUE(Drag(c.handle, c.from, c.to)) << "handle " << c.handle;
        EXPECT_EQ(Held(), c.expected) << "handle " << c.handle;
        EXPECT_EQ(steps, (std::vector<int>{c.handle, c.handle})) << "a step for each move and the release";
    }
    // A press and release in place changes nothing.
    tracker->SetQuadrangle(Box(40, 30, 200, 150), true);
    EXPECT_FALSE(Drag(2, {200, 150}, {200, 150}));
    EXPECT_FALSE(tracker->IsTracking());
}

TEST_F(QuadrangleTrackerTest, ANewQuadrangleLiesAPixelInsideTheDraggedRectangleAndKeepsTheFixedAspect)
{
    EXPECT_TRUE(Drag(-1, {100, 80}, {20, 30})); // drawn up and left
    EXPECT_EQ(Held(), Box(21, 31, 99, 79));
    EXPECT_EQ(InflateQuadrangle(Held(), 1, 1), Box(20, 30, 100, 80));
    EXPECT_EQ(steps, (std::vector<int>{-1, -1}));

    EXPECT_EQ(tracker->SetFixedAspect(2.0), -1.0);
    EXPECT_TRUE(Drag(-1, {10, 10}, {110, 200}));
    EXPECT_EQ(InflateQuadrangle(Held(), 1, 1), Box(10, 10, 110, 60));
    EXPECT_EQ(tracker->SetFixedAspect(-1.0), 2.0);
}

TEST_F(QuadrangleTrackerTest, TheStepListenerHasTheLastWordAndACancelPutsTheQuadrangleBack)
{
    // The listener keeps the quadrangle square, as a page with a fixed aspect would.
    auto square = [](int, const TrackerQuad&, TrackerQuad* now) {
        const RECT r = QuadrangleBounds(*now);
        *now = Box(r.left, r.top, r.left + (r.bottom - r.top), r.bottom);
    };
    ASSERT_TRUE(tracker->Track({200, 150}, 2, square));
    tracker->TrackTo({240, 190});
    EXPECT_TRUE(tracker->EndTrack({240, 190}, false));
    EXPECT_EQ(Held(), Box(40, 30, 200, 190));

    ASSERT_TRUE(tracker->Track({120, 100}, 8, nullptr));
    tracker->TrackTo({150, 120});
    EXPECT_FALSE(tracker->EndTrack({150, 120}, true));
    EXPECT_EQ(Held(), Box(40, 30, 200, 190));

    // Nothing to drag before a quadrangle was given.
    CQuadrangleTracker empty(owner, 0);
    EXPECT_FALSE(empty.Track({10, 10}, 8, nullptr));
    EXPECT_EQ(empty.HitTest({10, 10}), -1);
}

TEST_F(QuadrangleTrackerTest, TheFrameAndItsHandlesCoverOnlyTheirOwnPixels)
{
    tracker->SetReferencePoint(kHandles, kFrame);
    tracker->SetQuadrangle(Quad({40, 30}, {200, 50}, {220, 150}, {60, 140}), true);
    EXPECT_TRUE(tracker->IsTrackerWindowShown());
    PumpWindowMessages();
    const ScreenImage& screen = ComposeScreen();
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    const Pixel pixels[] = {
        {80, 35, kFrame},    {80, 36, kGrey},         {80, 34, kGrey},  // the slanted top edge: x / 8 down
        {206, 80, kFrame},   {205, 80, kGrey},        {207, 80, kGrey}, // the right edge, 20 across 100
        {66, 140, kFrame},                                              // the bottom edge runs on to its corner
        {130, 100, kGrey},                                              // the picture inside shows through
        {40, 30, kHandles},  {42, 32, kHandles},      {43, 33, RGB(0, 0, 0)}, {44, 34, kGrey}, // corner 0
        {120, 40, kHandles}, {120, 37, RGB(0, 0, 0)}, {120, 36, kGrey},                        // the top edge's middle
        {300, 200, kGrey},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(screen.ColorAt(p.x, p.y), p.colour) << p.x << "," << p.y;
    SaveWindowScreenshot(owner, "quadrangle_tracker");

    // Without the edge handles their squares no longer cover the picture.
    tracker->SetHandleFlags(TRACKER_HANDLES_CORNERS);
    PumpWindowMessages();
    EXPECT_EQ(ComposeScreen().ColorAt(120, 37), kGrey);
    EXPECT_EQ(ComposeScreen().ColorAt(120, 40), kFrame);

    tracker->ShowTrackerWindow(false);
    EXPECT_FALSE(tracker->IsTrackerWindowShown());
}

} // namespace
