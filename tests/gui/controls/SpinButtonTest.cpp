// The skinned spin button: its halves, the size correction, the buddy kept
// from under it, the owner-drawn state pictures with press and the hover
// timer, and the standard look when it is not owner-drawn.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/SpinButtonCtrl.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/UpDown.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

constexpr int kSpinX = 300, kSpinY = 200;
constexpr UINT kSpinId = 400;
// Picture colours in picture index order.
const std::vector<COLORREF> kStates = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),
                                       RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};

struct SpinFixture : ::testing::Test {
    void SetUp() override
    {
        UseManualUserClock(800000);
        skin = MakeStrip(20, 30, kStates);
    }
    void TearDown() override
    {
        spin.reset();
        PumpMessages();
        UseRealUserClock();
    }
    // A spin of 20 x height at (x, y) in the parent, owner-drawn with one
    // picture per state unless flags say otherwise.
    CZQ_SpinButtonCtrl* Make(unsigned flags, int height = 30, RECT correction = {}, int x = 20, int y = 20)
    {
        tagsZQSPDescription d;
        d.options = ZQSP_OPT_CREATE | ZQSP_OPT_INIT | ZQSP_OPT_SETDIBS;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = {x, y, x + 20, y + height};
        d.flags = flags;
        d.correction = correction;
        for (int i = 0; i < 6; ++i) {
            d.dibs[i] = skin.get();
            d.placements[i] = {20 * i, 0, 20 * i + 20, 30};
        }
        spin = std::make_unique<CZQ_SpinButtonCtrl>();
        EXPECT_TRUE(spin->Setup(&parent, kSpinId, &d));
        PumpMessages();
        return spin.get();
    }
    // Screen colour in the middle of the up (true) or down half.
    COLORREF Half(bool up)
    {
        const RECT* r = spin->GetPartRect(up ? 0 : 1);
        POINT p{(r->left + r->right) / 2, (r->top + r->bottom) / 2};
        ::ClientToScreen(spin->GetSafeHwnd(), &p);
        return PixelAt(p.x, p.y);
    }
    POINT ScreenPoint(int x, int y)
    {
        POINT p{x, y};
        ::ClientToScreen(spin->GetSafeHwnd(), &p);
        return p;
    }

    RecordingParent parent{kSpinX, kSpinY, 200, 120};
    std::unique_ptr<CZQ_DIB> skin;
    std::unique_ptr<CZQ_SpinButtonCtrl> spin;
};

TEST_F(SpinFixture, HalvesGiveTheOddRowToTheDownPartAndTheCorrectionGrowsTheWindow)
{
    Make(ZQSP_FLAG_OWNERDRAWN, 15, {2, 0, 2, 0});
    RECT window;
    spin->GetWindowRect(&window);
    EXPECT_EQ(window.right - window.left, 24);
    EXPECT_EQ(window.left, kSpinX + 18);
    const RECT* up = spin->GetPartRect(4);
    const RECT* down = spin->GetPartRect(3);
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->bottom - up->top, 7);
    EXPECT_EQ(down->bottom - down->top, 8);
    EXPECT_EQ(down->top, up->bottom);
    EXPECT_EQ(spin->GetPartRect(6), nullptr);
    // Pictures are made at the size of their part.
    EXPECT_EQ(spin->GetStatePicture(0)->GetHeight(), 7);
    EXPECT_EQ(spin->GetStatePicture(1)->GetHeight(), 8);
    EXPECT_EQ(spin->GetStatePicture(1)->GetWidth(), 24);
    const POINT rows[] = {{5, 0}, {5, 6}, {5, 7}, {5, 14}, {5, 15}, {-1, 3}};
    const int parts[] = {1, 1, 2, 2, 0, 0};
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(spin->HitTest(&rows[i]), parts[i]) << rows[i].y;
}

TEST_F(SpinFixture, BuddyIsClippedWhereTheSpinLiesOverIt)
{
    for (DWORD align : {UDS_ALIGNRIGHT, UDS_ALIGNLEFT}) {
        CEdit buddy;
        ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, RECT{20, 60, 120, 80}, &parent, 401));
        const bool right = align == UDS_ALIGNRIGHT;
        // The spin lies over 16 pixels of one end of the buddy.
        tagsZQSPDescription d;
        d.options = ZQSP_OPT_CREATE | ZQSP_OPT_INIT;
        d.style = WS_CHILD | WS_VISIBLE;
        d.windowRect = right ? RECT{104, 60, 124, 80} : RECT{16, 60, 36, 80};
        d.flags = ZQSP_FLAG_NOOVERLAP;
        CZQ_SpinButtonCtrl local;
        ASSERT_TRUE(local.Create(WS_CHILD | WS_VISIBLE, d.windowRect, &parent, kSpinId));
        local.SetBuddy(&buddy);
        local.ModifyStyle(0, align);
        local.Init(d.flags, nullptr);
        RECT box{};
        ASSERT_NE(::GetWindowRgnBox(buddy.GetSafeHwnd(), &box), ERROR);
        EXPECT_EQ(box.left, right ? 0 : 16);
        EXPECT_EQ(box.right, right ? 84 : 100);
        EXPECT_EQ(box.bottom, 20);
        local.DestroyWindow();
        buddy.DestroyWindow();
    }
}

TEST_F(SpinFixture, OwnerDrawnHalvesShowPressAndHoverPictures)
{
    Make(ZQSP_FLAG_OWNERDRAWN);
    EXPECT_EQ(Half(true), kStates[0]);
    EXPECT_EQ(Half(false), kStates[1]);
    // Pressed down, then the mouse over the up part: up highlighted, down pressed.
    spin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 25));
    EXPECT_EQ(spin->GetSpinState(), CZQ_SpinButtonCtrl::kDownPressed);
    spin->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    EXPECT_EQ(Half(true), kStates[4]);
    EXPECT_EQ(Half(false), kStates[3]);
    spin->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Half(false), kStates[1]);
    // The standard control still does the stepping.
    spin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    EXPECT_EQ(Half(true), kStates[2]);
    spin->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    WriteScreenPng("spin-button.png", {kSpinX, kSpinY, kSpinX + 60, kSpinY + 60});
}

TEST_F(SpinFixture, HoverMovesWithTheTimerAndEndsWhenTheMouseLeaves)
{
    Make(ZQSP_FLAG_OWNERDRAWN);
    const POINT up = ScreenPoint(10, 5), down = ScreenPoint(10, 25), outside = ScreenPoint(60, 60);
    ::SetCursorPos(up.x, up.y);
    PumpMessages();
    EXPECT_EQ(spin->GetSpinState(), CZQ_SpinButtonCtrl::kUpHover);
    EXPECT_EQ(spin->GetHoverTimer(), CZQ_SpinButtonCtrl::kHoverTimer);
    // Straight to the down part: the move itself changes nothing while the
    // timer runs; its next tick does.
    ::SetCursorPos(down.x, down.y);
    PumpMessages();
    EXPECT_EQ(spin->GetSpinState(), CZQ_SpinButtonCtrl::kUpHover);
    AdvanceClock(45);
    EXPECT_EQ(spin->GetSpinState(), CZQ_SpinButtonCtrl::kDownHover);
    EXPECT_EQ(Half(false), kStates[5]);
    ::SetCursorPos(outside.x, outside.y);
    AdvanceClock(45);
    EXPECT_EQ(spin->GetSpinState(), 0u);
    EXPECT_EQ(spin->GetHoverTimer(), 0u);
    EXPECT_EQ(Half(false), kStates[1]);
}

TEST_F(SpinFixture, WithoutOwnerDrawingItLooksLikeTheStandardControl)
{
    Make(ZQSP_FLAG_NONE);
    for (bool up : {true, false})
        for (COLORREF state : kStates)
            EXPECT_NE(Half(up), state);
    spin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    spin->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    EXPECT_EQ(spin->GetSpinState(), 0u);
}

TEST_F(SpinFixture, PicturesAndSetupRefuseWhatDoesNotFit)
{
    Make(ZQSP_FLAG_OWNERDRAWN);
    const CZQ_DIB* before = spin->GetStatePicture(0);
    const RECT tooWide{100, 0, 130, 30};
    EXPECT_EQ(spin->SetStatePicture(0, skin.get(), &tooWide, nullptr), 0);
    EXPECT_EQ(spin->GetStatePicture(0), before);
    EXPECT_EQ(Half(true), kStates[0]);
    // The refused placement was put back: a source alone uses the old one.
    EXPECT_EQ(spin->SetStatePicture(0, skin.get(), nullptr, nullptr), 1);
    EXPECT_EQ(spin->GetStatePicture(0)->GetPixelColorAt(3, 3), kStates[0]);
    EXPECT_EQ(spin->SetStatePicture(6, skin.get(), &tooWide, nullptr), 1);

    tagsZQSPDescription d;
    d.options = ZQSP_OPT_SUBCLASS;
    CZQ_SpinButtonCtrl other;
    EXPECT_FALSE(other.Setup(nullptr, kSpinId, &d));
    EXPECT_FALSE(other.Setup(&parent, kSpinId, nullptr));
    EXPECT_FALSE(other.Setup(&parent, 999, &d));
    HWND item = ::CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE, 100, 20, 20, 30, parent.GetSafeHwnd(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(402)), nullptr, nullptr);
    EXPECT_TRUE(other.Setup(&parent, 402, &d));
    EXPECT_EQ(other.GetSafeHwnd(), item);
}

} // namespace
