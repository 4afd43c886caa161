// Window classes, handles, creation and destruction, window words, the
// window tree, geometry and placement.
#include "UserTestSupport.h"

#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <set>

using namespace tev::test;

namespace {

// Starts each test with an empty log. Pumping comes before the clearing, because messages left
// from an earlier test would be logged while they are dispatched.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestClass();
        PumpPendingMessages();
        Log().Clear();
    }
};

// A procedure that does not log, for classes other than the shared test ones.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(WindowTest, ClassesAreRegisteredOnceByNameWithoutRegardToCase)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "Tev.ClassCase";
    // Eight class bytes hold one pointer-sized value, which is stored at index 0 further down.
    wc.cbClsExtra = 8;
    ATOM atom = RegisterClass(&wc);
    ASSERT_NE(atom, 0);
    // The same record with only the case of the name changed must count as a duplicate: it returns
    // 0 and leaves the first registration in place.
    wc.lpszClassName = "TEV.CLASSCASE";
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(nullptr, "tev.classcase", &info));
    EXPECT_EQ(info.lpfnWndProc, &PlainProc);
    EXPECT_EQ(info.cbClsExtra, 8);

    HWND w = CreateWindowEx(0, "TEV.classcase", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    char name[64];
    EXPECT_EQ(GetClassName(w, name, sizeof name), 13);
    EXPECT_STREQ(name, "Tev.ClassCase"); // the registered spelling
    EXPECT_EQ(GetClassLong(w, GCW_ATOM), atom);
    SetClassLongPtr(w, 0, 0x1234);
    EXPECT_EQ(GetClassLongPtr(w, 0), 0x1234u);

    // The order matters: the class can go only after its last window. Once it is gone, creating by
    // its name fails.
    EXPECT_FALSE(UnregisterClass("Tev.ClassCase", nullptr)); // a window of it lives
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("Tev.ClassCase", nullptr));
    EXPECT_EQ(CreateWindowEx(0, "Tev.ClassCase", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowTest, HandlesAreNeverReusedAndDieWithTheirWindow)
{
    // Keeps the handles of windows already destroyed, so an insertion that reports false means a
    // handle came back. As the set is ordered, its last element is the largest handle, and
    // checking that one at the end covers the rest.
    std::set<HWND> seen;
    for (int i = 0; i < 2000; ++i) {
        HWND w = MakeWindow(WS_POPUP, 0, 0, 10, 10);
        ASSERT_TRUE(w);
        EXPECT_TRUE(seen.insert(w).second) << "handle reused after " << i << " windows";
        EXPECT_TRUE(IsWindow(w));
        // Destroyed before the next window is created, which is when an implementation that
        // recycles handles would give the same one out again.
        DestroyWindow(w);
        EXPECT_FALSE(IsWindow(w));
    }
    // Dead handles must still be refused after many later windows were created.
    for (HWND old : seen) {
        EXPECT_FALSE(IsWindow(old));
        EXPECT_EQ(GetParent(old), nullptr);
        EXPECT_FALSE(SetWindowText(old, "x"));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
    // Handle values stay within 32 bits, as code storing them in a DWORD expects.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*seen.rbegin()) >> 32, 0u);
}

TEST_F(WindowTest, CreationSendsTheWindowsSequence)
{
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
    WindowGuard guard{w};
    // Filtered to the messages of interest, so others arriving in between do not disturb the
    // comparison. Only the first seven are compared in order; the eighth stands for the position
    // and activation messages that follow.
    auto seq = Log().Messages(w, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                  WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_SETFOCUS});
    // The exact interleaving of the show and activation records is ours;
    // what matters is the creation order and that each happened.
    ASSERT_GE(seq.size(), 8u);
    EXPECT_EQ(
        std::vector<UINT>(seq.begin(), seq.begin() + 7),
        (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    EXPECT_GE(Log().Count(w, WM_ACTIVATE), 1);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    EXPECT_TRUE(IsWindowVisible(w));

    // WS_OVERLAPPED implies a caption and clipping of siblings.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & (WS_CAPTION | WS_CLIPSIBLINGS),
              WS_CAPTION | WS_CLIPSIBLINGS);
    // MakeWindow gives each window the text "test"; the returned length of 4 leaves out the
    // terminating null.
    char text[16];
    EXPECT_EQ(GetWindowText(w, text, sizeof text), 4);
    EXPECT_STREQ(text, "test");
}

TEST_F(WindowTest, RefusedCreationReturnsNullAndCleansUp)
{
    // Returning -1 from WM_CREATE refuses the window. By then it has passed WM_NCCREATE, so it
    // must still be taken down with WM_DESTROY and WM_NCDESTROY.
    Handler refuseCreate = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    EXPECT_EQ(MakeWindow(WS_POPUP, 0, 0, 10, 10, nullptr, 0, &refuseCreate), nullptr);
    auto all = Log().All();
    ASSERT_FALSE(all.empty());
    // The creation returned null, so the handle of the refused window can only be had from the
    // log.
    HWND dead = all.front().hwnd;
    EXPECT_FALSE(IsWindow(dead));
    EXPECT_EQ(Log().Messages(dead, {WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));

    Log().Clear();
    // Refuses one step earlier. The handler can see WM_NCCREATE at all because TestProc stores it
    // before looking it up for the same message. WM_CREATE must then never be sent.
    Handler refuseNc = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCCREATE)
            return FALSE;
        return std::nullopt;
    };
    EXPECT_EQ(MakeWindow(WS_POPUP, 0, 0, 10, 10, nullptr, 0, &refuseNc), nullptr);
    EXPECT_EQ(Log().Count(Log().All().front().hwnd, WM_CREATE), 0);

    EXPECT_EQ(MakeWindow(WS_CHILD, 0, 0, 10, 10, nullptr), nullptr); // a child needs a parent
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

TEST_F(WindowTest, DestructionGoesDownTheTreeAndOwnedWindowsGoFirst)
{
    HWND top = MakeWindow(WS_POPUP, 0, 0, 200, 200);
    HWND child = MakeWindow(WS_CHILD, 0, 0, 50, 50, top, 1);
    HWND grandchild = MakeWindow(WS_CHILD, 0, 0, 20, 20, child, 2);
    // A child cannot own a window, so the owner becomes the top-level window above it.
    HWND owned = MakeWindow(WS_POPUP, 0, 0, 20, 20, child); // owner: the top-level of child
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    Log().Clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> seq;
    for (auto& e : Log().All())
        if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY)
            seq.emplace_back(e.hwnd, e.msg);
    // The owned window goes completely before its owner starts. Within the tree WM_DESTROY runs
    // from parent to child and WM_NCDESTROY from child to parent, so a parent gets its
    // WM_NCDESTROY only after its descendants have had theirs.
    std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {top, WM_DESTROY},     {child, WM_DESTROY},
        {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(seq, expected);
    for (HWND h : {top, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, ParentNotifyReportsChildCreationAndDestruction)
{
    HWND top = MakeWindow(WS_POPUP, 0, 0, 100, 100);
    WindowGuard guard{top};
    HWND child = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 77);
    // The extended style silences both reports of this child. That leaves two notes, for the
    // creation and the destruction of the other one.
    HWND quiet = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 78, nullptr, WS_EX_NOPARENTNOTIFY);
    DestroyWindow(child);
    DestroyWindow(quiet);
    // wParam has the event in its low word and the child's id in its high word; lParam is the
    // child's handle. The child is gone by now, so the handle serves only for comparison.
    std::vector<std::pair<WPARAM, LPARAM>> notes;
    for (auto& e : Log().All())
        if (e.hwnd == top && e.msg == WM_PARENTNOTIFY)
            notes.emplace_back(e.wParam, e.lParam);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], std::make_pair(MAKEWPARAM(WM_CREATE, 77), reinterpret_cast<LPARAM>(child)));
    EXPECT_EQ(notes[1], std::make_pair(MAKEWPARAM(WM_DESTROY, 77), reinterpret_cast<LPARAM>(child)));
}

TEST_F(WindowTest, WindowWordsAndSubclassing)
{
    // The parent is created in the argument list and fetched back through GetParent for the guard.
    // Destroying it takes the child along.
    HWND w = MakeWindow(WS_CHILD, 0, 0, 10, 10, MakeWindow(WS_POPUP, 0, 0, 50, 50), 42);
    WindowGuard guard{GetParent(w)};
    EXPECT_EQ(GetWindowLongPtr(w, GWLP_ID), 42);
    EXPECT_EQ(GetDlgCtrlID(w), 42);
    // The id is looked up live: after the change GetDlgItem finds the child under 43 and no longer
    // under 42.
    SetWindowLongPtr(w, GWLP_ID, 43);
    EXPECT_EQ(GetDlgItem(GetParent(w), 43), w);
    EXPECT_EQ(GetDlgItem(GetParent(w), 42), nullptr);

    // The call returns the previous value, 0 here because the extra bytes start zeroed. Index 4 is
    // the second 32-bit slot of the 16 bytes the test class asks for.
    EXPECT_EQ(SetWindowLong(w, 4, 0x11223344), 0);
    EXPECT_EQ(GetWindowLong(w, 4), 0x11223344);
    // A 32-bit value at 14 would need bytes 14..17, but the last one is 15.
    EXPECT_EQ(GetWindowLong(w, 14), 0); // past the 16 extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    // Cleared so that the comparison can be exact: the style change sends this pair and nothing
    // else to the window.
    Log().Clear();
    SetWindowLong(w, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(Log().Messages(w), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_EXSTYLE)), WS_EX_CLIENTEDGE);

    // Subclassing: the new procedure sees messages first and passes them on.
    static WNDPROC previous;
    // Static like `previous`, because a lambda converts to a WNDPROC only when it captures
    // nothing.
    static std::vector<UINT> seen;
    // A static keeps its contents when the test runs again in the same process.
    seen.clear();
    WNDPROC sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        seen.push_back(m);
        if (m == WM_USER + 1)
            return 99;
        return CallWindowProc(previous, h, m, wp, lp);
    };
    // Returns the procedure it replaces, which the new one needs to pass messages on.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 99);
    Log().Clear();
    // Not answered by the new procedure, so it must show up both in `seen` and in the log that
    // TestProc fills.
    SetWindowText(w, "sub");
    EXPECT_EQ(seen.back(), WM_SETTEXT);
    EXPECT_EQ(Log().Count(w, WM_SETTEXT), 1); // reached the original procedure
    // With the old procedure back, the message that was answered with 99 before no longer reaches
    // `seen`.
    SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    seen.clear();
    SendMessage(w, WM_USER + 1, 0, 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowTest, ZOrderRelationsAndEnumeration)
{
    HWND top = MakeWindow(WS_POPUP, 0, 0, 100, 100);
    WindowGuard guard{top};
    HWND a = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 1);
    HWND b = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 2);
    HWND c = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 3);
    HWND b1 = MakeWindow(WS_CHILD, 0, 0, 5, 5, b, 4);
    // New children go below their siblings: z-order is creation order.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);

    // The order goes from a, b, c to b, a, c.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The second argument names the window to go below, so c ends up directly under a, where the
    // move of b had already left it.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // below a
    std::vector<HWND> order;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&order));
    // The enumeration goes down into each child before its next sibling: b1 comes right after b.
    EXPECT_EQ(order, (std::vector<HWND>{b, b1, a, c}));

    EXPECT_EQ(GetParent(b1), b);
    EXPECT_EQ(GetAncestor(b1, GA_ROOT), top);
    EXPECT_TRUE(IsChild(top, b1));
    EXPECT_FALSE(IsChild(b1, top));
    // GetAncestor reports the desktop as the parent of a top-level window, while GetParent gives
    // null when there is no owner.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetParent(top), nullptr);

    HWND popup = MakeWindow(WS_POPUP, 0, 0, 10, 10, b1); // owned by top
    // Destroying top takes the popup too; the guard checks each handle before destroying it, so
    // listing both does no harm.
    guard.Add(popup);
    EXPECT_EQ(GetParent(popup), top); // GetParent gives a popup's owner
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
}

TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwnerAndTopmostAboveAll)
{
    HWND owner = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND owned = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner);
    HWND other = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND topmost = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0, nullptr, WS_EX_TOPMOST);
    WindowGuard guard{owner, owned, other, topmost};
    // Raising the owner brings its owned window along and puts both above `other`, but not above
    // the topmost window. From the top: topmost, owned, owner, other.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), topmost);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
    // Joins the topmost group at its upper end, so it passes the window that was topmost before,
    // and sets the extended style bit.
    SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), other);
    EXPECT_TRUE(GetWindowLong(other, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Leaving the group puts the window at the head of the ordinary ones, directly below the last
    // topmost window.
    SetWindowPos(other, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), topmost);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), other);
}

TEST_F(WindowTest, RectanglesAndCoordinateMapping)
{
    HWND top = MakeWindow(WS_OVERLAPPEDWINDOW, 0, 0, 10, 10);
    WindowGuard guard{top};
    // AdjustWindowRectEx and the frame agree: the client area is as asked.
    RECT want{100, 50, 500, 350};
    // Grows the wanted client rectangle, 400 x 300 at (100, 50), to the window rectangle around
    // it. FALSE means no menu bar, so above the client area there are only caption and frame.
    AdjustWindowRectEx(&want, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // MoveWindow takes width and height, not the right and bottom edges.
    MoveWindow(top, want.left, want.top, want.right - want.left, want.bottom - want.top, TRUE);
    RECT rc;
    GetClientRect(top, &rc);
    EXPECT_EQ(rc.right, 400);
    EXPECT_EQ(rc.bottom, 300);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(origin.y, 50);
    EXPECT_EQ(want.top, 50 - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFRAME));

    // The position counts from the parent's client area, whose origin is at (100, 50) on the
    // screen: left 100 + 10 = 110, top 50 + 20 = 70. The size of 30 x 40 includes the border.
    HWND child = MakeWindow(WS_CHILD | WS_BORDER, 10, 20, 30, 40, top, 1);
    RECT wr;
    GetWindowRect(child, &wr);
    EXPECT_EQ(wr.left, 110);
    EXPECT_EQ(wr.top, 70);
    EXPECT_EQ(wr.right, 140);
    EXPECT_EQ(wr.bottom, 110);
    GetClientRect(child, &rc);
    EXPECT_EQ(rc.right, 28); // one-pixel border each side
    POINT p{115, 75};
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 4); // 115 - 110 - border
    EXPECT_EQ(p.y, 4);
    // The child's client area starts inside its border, at (11, 21) in the parent: 10 + 1 and 20 +
    // 1. The second point becomes (16, 26).
    POINT pts[2] = {{0, 0}, {5, 5}};
    int shift = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(pts[0].x, 11);
    EXPECT_EQ(pts[1].y, 26);
    // The returned value packs the shift, x in the low word and y in the high one. The cast to
    // SHORT is needed for shifts to the left or up, which are negative.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(static_cast<DWORD>(shift))), 11);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(static_cast<DWORD>(shift))), 21);

    SIZE screen = GetVirtualScreenSize();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.cx);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.cy);
}

TEST_F(WindowTest, SetWindowPosSequenceAndChangingRecord)
{
    // Edits the record in place before the change is carried out: a width of 400 becomes 150. With
    // SWP_NOSIZE the width means nothing and is left alone.
    Handler clamp = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(l);
            if (!(wp->flags & SWP_NOSIZE))
                wp->cx = std::min(wp->cx, 150);
        }
        return std::nullopt;
    };
    HWND top = MakeWindow(WS_POPUP, 0, 0, 100, 100);
    WindowGuard guard{top};
    HWND w = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1, &clamp);
    // Creating the window sent the same kinds of messages, which would spoil the comparison below.
    Log().Clear();
    SetWindowPos(w, nullptr, 5, 6, 400, 70, SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_MOVE and WM_SIZE come last because DefWindowProc sends them while handling
    // WM_WINDOWPOSCHANGED.
    EXPECT_EQ(Log().Messages(w, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT rc;
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 150); // the handler's change was applied
    EXPECT_EQ(rc.bottom, 70);
    for (auto& e : Log().All()) {
        if (e.msg == WM_SIZE) {
            // The client size equals the window size, as this child has neither border nor
            // caption. It is the clamped width that is reported, not the 400 asked for.
            EXPECT_EQ(e.lParam, MAKELPARAM(150, 70));
        } else if (e.msg == WM_MOVE) {
            EXPECT_EQ(e.lParam, MAKELPARAM(5, 6));
        }
    }

    // Only moving: no WM_SIZE. Nothing changing: neither.
    Log().Clear();
    // SWP_NOSIZE makes the two zeros count for nothing; x goes from 5 to 8 and y stays 6.
    SetWindowPos(w, nullptr, 8, 6, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    EXPECT_EQ(Log().Count(w, WM_MOVE), 1);
    EXPECT_EQ(Log().Count(w, WM_SIZE), 0);
    Log().Clear();
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE);
    // The record is sent even when position, size and order all stay as they are; only the
    // messages derived from it are left out.
    EXPECT_EQ(Log().Count(w, WM_WINDOWPOSCHANGED), 1);
    EXPECT_EQ(Log().Count(w, WM_MOVE) + Log().Count(w, WM_SIZE), 0);

    // A window handling WM_WINDOWPOSCHANGED itself gets no WM_MOVE or WM_SIZE.
    Handler own = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_WINDOWPOSCHANGED)
            return 0;
        return std::nullopt;
    };
    HWND x = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 2, &own);
    Log().Clear();
    MoveWindow(x, 20, 20, 30, 30, TRUE);
    EXPECT_EQ(Log().Count(x, WM_WINDOWPOSCHANGED), 1);
    EXPECT_EQ(Log().Count(x, WM_MOVE) + Log().Count(x, WM_SIZE), 0);
}

TEST_F(WindowTest, ShowEnableAndText)
{
    HWND top = MakeWindow(WS_POPUP, 0, 0, 100, 100);
    WindowGuard guard{top};
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    Log().Clear();
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    // SW_SHOWNA shows without activating.
    EXPECT_FALSE(ShowWindow(top, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(Log().Messages(top, {WM_SHOWWINDOW}), std::vector<UINT>{WM_SHOWWINDOW});
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(ShowWindow(top, SW_HIDE)); // already hidden: no messages
    // One for the showing and one for the first hiding.
    EXPECT_EQ(Log().Count(top, WM_SHOWWINDOW), 2);

    Log().Clear();
    // Also an answer about the past: nonzero means the window was disabled before the call.
    EXPECT_FALSE(EnableWindow(child, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE)); // was disabled
    auto enables = Log().All();
    // wParam of WM_ENABLE carries the new state, so disabling and enabling again give FALSE, then
    // TRUE.
    std::vector<WPARAM> states;
    for (auto& e : enables)
        if (e.hwnd == child && e.msg == WM_ENABLE)
            states.push_back(e.wParam);
    EXPECT_EQ(states, (std::vector<WPARAM>{FALSE, TRUE}));

    // Text goes through WM_SETTEXT/WM_GETTEXT; cutting never splits a character.
    ASSERT_TRUE(SetWindowText(child, "Caffè"));
    // Lengths count bytes of UTF-8: four for "Caff" and two for "è".
    EXPECT_EQ(GetWindowTextLength(child), 6);
    char buffer[16];
    EXPECT_EQ(GetWindowText(child, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Caffè");
    EXPECT_EQ(GetWindowText(child, buffer, 6), 4); // room for 5 bytes: "Caff" and not half of "è"
    EXPECT_STREQ(buffer, "Caff");
    // Addresses the child by its id 1, the one given at creation.
    SetDlgItemText(top, 1, "ok");
    EXPECT_EQ(GetDlgItemText(top, 1, buffer, sizeof buffer), 2u);
}

TEST_F(WindowTest, MinimizeMaximizeAndRestore)
{
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    WindowGuard guard{w};
    Log().Clear();
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w));
    RECT rc;
    GetClientRect(w, &rc);
    // The frame takes no width from the client area of a maximized window.
    EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
    bool sawMaximized = false;
    // The maximizing may send more than one WM_SIZE, so one with SIZE_MAXIMIZED anywhere in the
    // log is enough.
    for (auto& e : Log().All())
        sawMaximized |= e.hwnd == w && e.msg == WM_SIZE && e.wParam == SIZE_MAXIMIZED;
    EXPECT_TRUE(sawMaximized);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(w));
    // The rectangle from before the maximizing must come back: left 50 and height 200.
    GetWindowRect(w, &rc);
    EXPECT_EQ(rc.left, 50);
    EXPECT_EQ(rc.bottom - rc.top, 200);
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    // The normal position is kept while the window is minimized, so top is still the 60 given at
    // creation.
    WINDOWPLACEMENT wp{};
    GetWindowPlacement(w, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.top, 60);
}

TEST_F(WindowTest, MessageOnlyWindowsAreNeverShownOrListed)
{
    // HWND_MESSAGE as parent puts the window outside the desktop's tree. Therefore showing it has
    // no effect, and its parent in the tree is not the desktop window.
    HWND m = CreateWindowEx(0, TestClass(), "CZQ_MessageWindow", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(m);
    WindowGuard guard{m};
    EXPECT_FALSE(ShowWindow(m, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(m));
    EXPECT_EQ(GetParent(m), nullptr);
    EXPECT_NE(GetAncestor(m, GA_PARENT), GetDesktopWindow());
    // Static so that the callback can reach them without capturing, which a plain function pointer
    // rules out. Both are set anew below for repeated runs.
    static HWND target;
    static bool listed;
    target = m;
    listed = false;
    EnumWindows(
        [](HWND h, LPARAM) -> BOOL {
            listed |= h == target;
            return TRUE;
        },
        0);
    EXPECT_FALSE(listed);
    // Only a search that names HWND_MESSAGE finds the window; FindWindow looks through the
    // ordinary top-level windows.
    HWND found = FindWindowEx(HWND_MESSAGE, nullptr, "TevTest", "CZQ_MessageWindow");
    EXPECT_EQ(found, m);
    EXPECT_EQ(FindWindow("TevTest", "CZQ_MessageWindow"), nullptr);
    EXPECT_EQ(SendMessage(m, WM_GETTEXTLENGTH, 0, 0), 17);
}

TEST_F(WindowTest, PropertiesAndScrollState)
{
    HWND w = MakeWindow(WS_POPUP, 0, 0, 10, 10);
    WindowGuard guard{w};
    // The property holds only this address, so the test compares pointers and never the 5.
    int value = 5;
    EXPECT_TRUE(SetProp(w, "Tev.Owner", &value));
    EXPECT_EQ(GetProp(w, "TEV.OWNER"), &value);
    EXPECT_EQ(RemoveProp(w, "tev.owner"), &value);
    EXPECT_EQ(GetProp(w, "Tev.Owner"), nullptr);

    // Page within the range, position within [min, max - page + 1].
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
    // The highest position that still shows a full page is 99 - 10 + 1 = 90, so 500 is cut to 90,
    // and that is what the call returns.
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90);
    // Zeroed first, so the values checked below can come only from the call.
    si = SCROLLINFO{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 99);
    EXPECT_EQ(si.nPage, 10u);
    // Returns the position before the change, 90; the -4 itself is raised to the minimum 0.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, -4, TRUE), 90);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    // The end 5 lies below the start 10 and is raised to it, which leaves 10 as the only possible
    // position.
    SetScrollRange(w, SB_HORZ, 10, 5, TRUE); // an upside-down range collapses
    int lo, hi;
    GetScrollRange(w, SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 10);
}

TEST_F(WindowTest, DeferredPlacementMonitorAndParameters)
{
    HWND top = MakeWindow(WS_POPUP, 0, 0, 200, 200);
    WindowGuard guard{top};
    HWND a = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 1);
    HWND b = MakeWindow(WS_CHILD, 0, 0, 10, 10, top, 2);
    HDWP batch = BeginDeferWindowPos(2);
    // Each call returns the handle to use from then on, which need not be the one passed in.
    batch = DeferWindowPos(batch, a, nullptr, 5, 5, 20, 20, SWP_NOZORDER);
    batch = DeferWindowPos(batch, b, nullptr, 50, 60, 30, 30, SWP_NOZORDER);
    RECT r;
    GetClientRect(b, &r);
    EXPECT_EQ(r.right, 10); // nothing moves before the end
    ASSERT_TRUE(EndDeferWindowPos(batch));
    GetClientRect(b, &r);
    EXPECT_EQ(r.right, 30);
    // Ending the batch uses up its handle, so a second end must fail.
    EXPECT_FALSE(EndDeferWindowPos(batch));

    MONITORINFO mi{sizeof mi, {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(top, MONITOR_DEFAULTTONULL), &mi));
    EXPECT_EQ(mi.rcMonitor.right, GetSystemMetrics(SM_CXSCREEN));
    // The flag asks for null, and not for a nearby monitor, when the point lies on none.
    EXPECT_EQ(MonitorFromPoint(POINT{-5000, 0}, MONITOR_DEFAULTTONULL), nullptr);
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(EqualRect(&work, &mi.rcWork));
    NONCLIENTMETRICS ncm{};
    // The size field tells the call which layout of the structure it is filling and has to be set
    // beforehand.
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_EQ(ncm.iCaptionHeight, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, "Tahoma");
}

TEST_F(WindowTest, LockedWindowsWaitToBePainted)
{
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    WindowGuard guard{w};
    // Lets the first painting of the new window pass, so that the counts below concern only the
    // invalidation made under the lock.
    PumpPendingMessages();
    ASSERT_TRUE(LockWindowUpdate(w));
    // Refused even though it is the same window that holds the lock.
    EXPECT_FALSE(LockWindowUpdate(w)); // one at a time
    InvalidateRect(w, nullptr, TRUE);
    Log().Clear();
    PumpPendingMessages();
    EXPECT_EQ(Log().Count(w, WM_PAINT), 0);
    // Null releases the lock. The invalid area was kept meanwhile, so the next pump brings exactly
    // one WM_PAINT.
    LockWindowUpdate(nullptr);
    PumpPendingMessages();
    EXPECT_EQ(Log().Count(w, WM_PAINT), 1);
}

// The hook procedure is a plain function with no parameter for test data, so it shares these three
// with the test through globals.
HHOOK g_cbt = nullptr;
std::vector<std::pair<int, size_t>> g_cbtSeen; // hook code, messages the window had got by then
std::string g_refuseName;

// Notes each hook call along with the number of messages logged so far for the window in wParam.
// Returning 1 for HCBT_CREATEWND refuses the creation; other calls go on to the next hook.
LRESULT CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    g_cbtSeen.emplace_back(code, Log().Messages(hwnd).size());
    if (code == HCBT_CREATEWND) {
        auto* cbt = reinterpret_cast<CBT_CREATEWND*>(lParam);
        if (g_refuseName == cbt->lpcs->lpszName)
            return 1;
    }
    return CallNextHookEx(g_cbt, code, wParam, lParam);
}

TEST_F(WindowTest, CbtHookSeesCreationFirstAndCanRefuse)
{
    // Set before the hook is installed, since the procedure reads and fills them from its first
    // call.
    g_cbtSeen.clear();
    g_refuseName = "refused";
    // The hook covers only the calling thread, the one that creates the windows here.
    g_cbt = SetWindowsHookEx(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(g_cbt);
    HWND w = CreateWindowEx(0, TestClass(), "kept", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(w);
    ASSERT_FALSE(g_cbtSeen.empty());
    // A count of 0 shows that the hook ran even before WM_GETMINMAXINFO, the first message of a
    // creation.
    EXPECT_EQ(g_cbtSeen[0], std::make_pair(HCBT_CREATEWND, size_t(0))); // before any message
    bool activated = false;
    for (auto& [code, count] : g_cbtSeen)
        activated |= code == HCBT_ACTIVATE;
    EXPECT_TRUE(activated);
    EXPECT_EQ(CreateWindowEx(0, TestClass(), "refused", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Cleared so that the first entry afterwards belongs to the destruction.
    g_cbtSeen.clear();
    DestroyWindow(w);
    EXPECT_EQ(g_cbtSeen.front().first, HCBT_DESTROYWND);
    // Removed before the test ends, so windows of later tests do not pass through it. The handle
    // is then dead and cannot be unhooked twice.
    EXPECT_TRUE(UnhookWindowsHookEx(g_cbt));
    EXPECT_FALSE(UnhookWindowsHookEx(g_cbt));
    EXPECT_EQ(SetWindowsHookEx(WH_CBT, CbtProc, nullptr, 0), nullptr); // no system-wide hooks
}

} // namespace
