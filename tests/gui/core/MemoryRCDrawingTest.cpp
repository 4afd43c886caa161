// Control blitting: drawers composed in order, the topmost visible drawer
// found per pixel, mouse routing with leave events, and the invalidation
// a moved control causes.
#include "gui/core/ControlBase.h"
#include "gui/core/MemoryRCDrawing.h"

#include "PictureTestUtil.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// A skinned control drawn as one colour; with `leftHalfOnly` only its left
// half is opaque (the rest has alpha 0).
struct TestDrawer : CZQ_ControlBase, CZQMemoryRCDrawer {
    TestDrawer(COLORREF c, RECT r, bool leftHalfOnly = false) : color(c), half(leftHalfOnly)
    {
        Position = CZQPoint<int>(r.left, r.top);
        Size = CZQSize<int>(r.right - r.left, r.bottom - r.top);
        RenderContext().SetSize(Size.Get());
        RenderContent(0);
    }
    void RenderContent(int) override
    {
        ++renders;
        CZQSize<int> s = Size.Get();
        RenderContext().SetSize(s);
        CDC* dc = RenderContext().GetDC();
        RenderContext().BeginPaint(dc);
        if (!half) {
            RenderContext().SetTransparent(false);
            dc->FillSolidRect(0, 0, s.cx, s.cy, color);
        } else {
            RenderContext().ClearTransparent();
            CZQ_DIB picture;
            FillPicture(
                picture, s.cx / 2, s.cy, 32, [&](int, int) { return color; }, 255);
            picture.Premultiply();
            DrawWholeToTarget(picture, &RenderContext(), 0, 0, SRCCOPY);
        }
        RenderContext().EndPaint();
    }
    void OnManagedMouse(MemoryRCMouseEvent* e, bool) override { kinds.push_back(e->kind); }
    COLORREF color;
    bool half;
    int renders = 0;
    std::vector<int> kinds;
};

struct Handler : CZQMemoryRCDrawingHandler {
    std::vector<RECT> invalidated;
    bool blitting = true;
    void OnInvalidateRect(const RECT* r) override { invalidated.push_back(*r); }
    bool IsControlBlittingEnabled() override { return blitting; }
};

// A memory render context standing for the dialog's picture.
struct Target {
    explicit Target(int w, int h)
    {
        rc.SetSize(CZQSize<int>(w, h));
        rc.GetDC()->FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
    COLORREF At(int x, int y) { return rc.GetDC()->GetPixel(x, y); }
    CZQControlRC rc;
};

} // namespace

TEST(MemoryRCDrawing, LaterDrawersLieOnTopAndReverseTurnsTheOrder)
{
    for (int reverse : {0, 1}) {
        Handler handler;
        ASSERT_TRUE(handler.CreateDrawingManager(&reverse));
        EXPECT_FALSE(handler.CreateDrawingManager(&reverse));
        TestDrawer a(RGB(255, 0, 0), {0, 0, 20, 20});
        TestDrawer b(RGB(0, 0, 255), {10, 0, 30, 20});
        ASSERT_TRUE(handler.RegisterDrawer(&a));
        ASSERT_TRUE(handler.RegisterDrawer(&b));
        EXPECT_FALSE(handler.RegisterDrawer(&b));
        EXPECT_EQ(handler.GetDrawingManager()->GetDrawerCount(), 2);
        Target target(40, 20);
        RECT clip{0, 0, 40, 20};
        ASSERT_TRUE(handler.DrawAll(&target.rc, &clip, 3));
        IZQMemoryRCDrawer* top = reverse ? static_cast<IZQMemoryRCDrawer*>(&a) : &b;
        EXPECT_EQ(target.At(15, 5), reverse ? RGB(255, 0, 0) : RGB(0, 0, 255));
        EXPECT_EQ(target.At(5, 5), RGB(255, 0, 0));
        EXPECT_EQ(target.At(35, 5), RGB(255, 255, 255));
        POINT overlap{15, 5};
        EXPECT_EQ(handler.GetDrawingManager()->FindDrawerAt(&overlap), top);

        b.Visibility = ZQ_HIDDEN;
        Target again(40, 20);
        handler.DrawAll(&again.rc, &clip, 3);
        EXPECT_EQ(again.At(25, 5), RGB(255, 255, 255)) << "a hidden control is not drawn";
        POINT onlyB{25, 5};
        EXPECT_EQ(handler.GetDrawingManager()->FindDrawerAt(&onlyB), nullptr);
        b.Visibility = ZQ_VISIBLE;
        EXPECT_TRUE(handler.UnregisterDrawer(&a));
        EXPECT_FALSE(handler.UnregisterDrawer(&a));
    }
}

TEST(MemoryRCDrawing, MouseGoesToTheTopmostVisiblePixel)
{
    Handler handler;
    int options = 0;
    handler.CreateDrawingManager(&options);
    TestDrawer under(RGB(0, 255, 0), {0, 0, 40, 20});
    TestDrawer over(RGB(255, 0, 0), {0, 0, 40, 20}, true); // opaque on x < 20 only
    TestDrawer side(RGB(0, 0, 255), {50, 0, 60, 20});
    for (TestDrawer* d : {&under, &over, &side})
        handler.RegisterDrawer(d);
    auto* manager = handler.GetDrawingManager();
    // clang-format off
    struct Case { POINT p; IZQMemoryRCDrawer* expected; } cases[] = {
        {{5, 5}, &over},     // the transparent control's opaque half
        {{30, 5}, &under},   // its alpha-0 half passes to the control beneath
        {{55, 19}, &side},   // bottom row inside
        {{60, 5}, nullptr},  // right edge is exclusive
        {{45, 5}, nullptr},  // between the controls
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(manager->FindDrawerAt(&c.p), c.expected) << c.p.x << "," << c.p.y;

    // Moving from `over` onto `side`: over hears a leave, side the move; a
    // button press over `under` does not take the hover away from side.
    MemoryRCMouseEvent move{MemoryRCMouseEvent::Move, 5, 5};
    over.NotifyMouse(&move);
    MemoryRCMouseEvent onSide{MemoryRCMouseEvent::Move, 5, 5};
    side.NotifyMouse(&onSide);
    EXPECT_EQ(over.kinds, (std::vector<int>{MemoryRCMouseEvent::Move, MemoryRCMouseEvent::Leave}));
    EXPECT_EQ(side.kinds, std::vector<int>{MemoryRCMouseEvent::Move});
    MemoryRCMouseEvent press{MemoryRCMouseEvent::ButtonDown, 30, 5};
    under.NotifyMouse(&press);
    MemoryRCMouseEvent away{MemoryRCMouseEvent::Move, 30, 5};
    under.NotifyMouse(&away);
    EXPECT_EQ(side.kinds, (std::vector<int>{MemoryRCMouseEvent::Move, MemoryRCMouseEvent::Leave}));
}

TEST(MemoryRCDrawing, MovingInvalidatesOldAndNewAreaAndDestructionUnregisters)
{
    Handler handler;
    int options = 0;
    handler.CreateDrawingManager(&options);
    auto drawer = std::make_unique<TestDrawer>(RGB(0, 0, 0), RECT{0, 0, 10, 10});
    handler.RegisterDrawer(drawer.get());
    EXPECT_TRUE(drawer->IsManaged());
    handler.blitting = false;
    EXPECT_FALSE(drawer->IsManaged());

    RECT before{0, 0, 10, 10}, after{20, 0, 30, 10};
    drawer->FireMoving(&before);
    drawer->Position = CZQPoint<int>(20, 0);
    int rendersBefore = drawer->renders;
    drawer->FireMoved(&after);
    EXPECT_EQ(drawer->renders, rendersBefore + 1);
    ASSERT_EQ(handler.invalidated.size(), 1u);
    RECT expected{0, 0, 30, 10};
    EXPECT_TRUE(EqualRect(&handler.invalidated[0], &expected));
    EXPECT_TRUE(handler.GetDrawingManager()->IsDirty());

    drawer->Invalidate(true);
    EXPECT_FALSE(drawer->IsInvalidating());
    EXPECT_EQ(handler.invalidated.size(), 2u);

    drawer.reset();
    EXPECT_EQ(handler.GetDrawingManager()->GetDrawerCount(), 0);
}

TEST(MemoryRCDrawing, QueryManagedDoesNotRecurse)
{
    struct Reentrant : Handler {
        TestDrawer* drawer = nullptr;
        bool inner = true;
        bool IsControlBlittingEnabled() override
        {
            inner = drawer->IsManaged();
            return true;
        }
    } handler;
    int options = 0;
    handler.CreateDrawingManager(&options);
    TestDrawer drawer(RGB(0, 0, 0), {0, 0, 10, 10});
    handler.drawer = &drawer;
    handler.RegisterDrawer(&drawer);
    EXPECT_TRUE(drawer.IsManaged());
    EXPECT_FALSE(handler.inner);
}
