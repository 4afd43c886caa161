// Safe window helpers, placement and dialog rescaling on real windows of the
// window layer.
#include "gui/core/BorderDrawing.h"
#include "gui/core/DialogFont.h"
#include "gui/core/GuiServices.h"
#include "gui/core/ProgramFont.h"
#include "gui/core/SafeWindow.h"
#include "gui/core/WindowPlacement.h"
#include "platform/gdi/FontLibrary.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Menu.h"
#include "tests/support/PlainWindowClass.h"
#include "WindowRects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <memory>

namespace {

using tev::test::InParent;
using tev::test::PlainWindowClass;

// A top-level window with numbered children, destroyed at the end.
struct Fixture {
    // Takes edges in screen coordinates and converts them to a position and size: the default
    // gives a 300 x 200 window at (100, 100). The placement tests rely on that client width.
    explicit Fixture(RECT frame = {100, 100, 400, 300})
    {
        top.CreateEx(0, PlainWindowClass(), "top", WS_POPUP | WS_VISIBLE, frame.left, frame.top,
                     frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr);
    }
    // The rectangle is in the parent's client coordinates. The fixture keeps ownership, so callers
    // must not delete the result or use it after the fixture is gone.
    CWnd* AddChild(int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, const char* cls = nullptr)
    {
        // For a child window the menu argument carries its id. The cast goes through uintptr_t
        // because an int may be narrower than a handle.
        HWND h = CreateWindowEx(0, cls ? cls : PlainWindowClass(), "child", style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, top.m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                nullptr, nullptr);
        return CWnd::FromHandle(h);
    }
    ~Fixture()
    {
        // Destroying the top window takes its children with it. The temporary CWnd objects handed
        // out by AddChild are dropped only after that.
        top.DestroyWindow();
        CWnd::DeleteTempMap();
    }
    CWnd top;
};

} // namespace

TEST(SafeWindowTest, MissingWindowsGiveTheFixedResults)
{
    // Never attached to a window, so its handle is null.
    CWnd gone;
    Fixture f;
    CWnd* child = f.AddChild(1001, {0, 0, 10, 10});
    HWND dead = CreateWindowEx(0, PlainWindowClass(), "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    // The wrapper is taken while the window still exists. After the next line it refers to a
    // handle that is not null but no longer valid, which a plain null check would miss.
    CWnd* destroyed = CWnd::FromHandle(dead);
    DestroyWindow(dead);

    CString text = "keep";
    RECT r{1, 2, 3, 4};
    // Covers the three ways a window can be missing: no object, an object without a handle, and an
    // object with a dead handle.
    for (CWnd* w : {static_cast<CWnd*>(nullptr), &gone, destroyed}) {
        EXPECT_FALSE(SafeEnableWindow(w, TRUE));
        EXPECT_FALSE(SafeIsWindowEnabled(w));
        EXPECT_FALSE(SafeShowWindow(w, SW_SHOW));
        EXPECT_FALSE(SafeIsWindowVisible(w));
        EXPECT_FALSE(SafeSetFocus(w, TRUE));
        // -1 marks failure, since 0 is the valid length of an empty text.
        EXPECT_EQ(SafeGetWindowText(w, &text), -1);
        EXPECT_FALSE(SafeSetWindowText(w, "x"));
        EXPECT_FALSE(SafeGetWindowRect(w, &r));
        EXPECT_FALSE(SafeScreenToParentClient(w, &r));
        EXPECT_FALSE(SafeGetWindowRectInParent(w, &r));
        EXPECT_FALSE(SafeEnableDlgItem(w, 1001, TRUE));
        EXPECT_FALSE(SafeShowDlgItem(w, 1001, SW_HIDE));
        EXPECT_FALSE(SafeSetFocusDlgItem(w, 1001, TRUE));
        // The id list ends with 0, so 0 cannot be used as an id here.
        EXPECT_FALSE(SafeEnableDlgItems(w, TRUE, 1001, 0));
        EXPECT_FALSE(SafeGetDlgItemRect(w, 1001, &r));
        EXPECT_EQ(SafeIsDlgButtonChecked(w, 1001), 0u);
        EXPECT_EQ(SafeGetButtonCheck(w), 0u);
    }
    // The failed calls leave their output arguments untouched, so a caller may preset a fallback
    // value.
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(r.left, 1);
    EXPECT_FALSE(SafeAdjustWindowRect(nullptr, &r));
    // The window is alive here; the missing text argument alone causes the failure.
    EXPECT_EQ(SafeGetWindowText(child, nullptr), -1);
    EXPECT_EQ(FindFreeDlgItemId(nullptr), 0);
}

TEST(SafeWindowTest, DialogItemForms)
{
    Fixture f;
    CWnd* a = f.AddChild(1001, {0, 0, 10, 10});
    CWnd* b = f.AddChild(1002, {20, 30, 50, 40});
    // 1005 has no window, yet 1002 after it is still disabled, so a missing id does not end the
    // walk through the list.
    EXPECT_TRUE(SafeEnableDlgItems(&f.top, FALSE, 1001, 1005, 1002, 0) == FALSE); // the last id's result
    EXPECT_FALSE(a->IsWindowEnabled());
    EXPECT_FALSE(b->IsWindowEnabled());
    EXPECT_TRUE(SafeEnableDlgItems(&f.top, TRUE, 0)); // an empty list
    EXPECT_TRUE(SafeEnableDlgItems(&f.top, TRUE, 1001, 1002, 0));
    EXPECT_TRUE(SafeIsDlgItemEnabled(&f.top, 1002));

    // No item has this id. The return value therefore tells only about the dialog and cannot be
    // used to test whether a control exists.
    EXPECT_TRUE(SafeShowDlgItem(&f.top, 4242, SW_HIDE)); // the dialog exists: true
    EXPECT_TRUE(SafeShowDlgItems(&f.top, SW_HIDE, 1001, 0));
    EXPECT_FALSE(SafeIsDlgItemVisible(&f.top, 1001));
    EXPECT_TRUE(SafeSetFocusDlgItem(&f.top, 4242, TRUE));
    EXPECT_FALSE(SafeSetFocus(b, FALSE));

    RECT r{};
    EXPECT_TRUE(SafeGetDlgItemRect(&f.top, 1002, &r));
    EXPECT_EQ(CRect(r), CRect(20, 30, 50, 40));
    RECT target{5, 6, 25, 16};
    // Moves and resizes in one call: the target is 20 x 10, while the control was 30 x 10. The
    // null window is the insert-after position, unused because of SWP_NOZORDER.
    EXPECT_TRUE(SafeSetDlgItemPos(&f.top, 1002, nullptr, &target, SWP_NOZORDER));
    EXPECT_EQ(InParent(b), CRect(target));
    EXPECT_TRUE(SafeSetDlgItemText(&f.top, 1002, "label"));
    CString text;
    EXPECT_EQ(SafeGetWindowText(b, &text), 5);
    EXPECT_EQ(text, "label");

    // A top-level window keeps screen coordinates.
    CRect top;
    EXPECT_TRUE(SafeGetWindowRectInParent(&f.top, &top));
    EXPECT_EQ(top.TopLeft(), CPoint(100, 100));
    // There is no parent to convert to, so the call fails and the screen coordinates stay as they
    // are.
    EXPECT_FALSE(SafeScreenToParentClient(&f.top, &top));

    // One call reaches all the children and sets both a normal and an extended style. The checks
    // look at a different child for each.
    SafeModifyChildStyles(&f.top, 0, WS_TABSTOP, 0, 0, WS_EX_TRANSPARENT, 0);
    EXPECT_TRUE(a->GetStyle() & WS_TABSTOP);
    EXPECT_TRUE(b->GetExStyle() & WS_EX_TRANSPARENT);
}

TEST(SafeWindowTest, FreeIdsAndContainedSiblings)
{
    Fixture f;
    f.AddChild(101, {0, 0, 5, 5});
    f.AddChild(102, {0, 0, 5, 5});
    f.AddChild(104, {0, 0, 5, 5});
    // 103 is the first gap in 101, 102, 104. A search that started below 101 would have returned a
    // smaller number.
    EXPECT_EQ(FindFreeDlgItemId(f.top.m_hWnd), 103);

    Fixture g;
    // The host starts at (10, 10), so sibling positions lose 10 each way when turned into its
    // coordinates.
    CWnd* host = g.AddChild(1, {10, 10, 110, 110});
    g.AddChild(2, {20, 20, 40, 40});           // inside: excluded
    g.AddChild(3, {100, 100, 150, 150});       // overlaps only
    g.AddChild(4, {50, 50, 60, 60}, WS_CHILD); // hidden
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    // A real bitmap is needed because the 1 x 1 default would make every tested point invisible.
    // The CBitmap owns the handle from here on.
    bitmap.Attach(GdiCreateBitmap32(100, 100, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    EXPECT_TRUE(ExcludeContainedSiblings(&dc, host->m_hWnd));
    // The contained sibling's 20..40 becomes 10..30 in the host, which includes 15.
    EXPECT_FALSE(dc.PtVisible(15, 15)); // the contained sibling, in the window's coordinates
    // The sibling at 100..150 becomes 90..140, so this point is really covered by it. It stays
    // visible because the sibling is not wholly inside the host.
    EXPECT_TRUE(dc.PtVisible(95, 95));  // the partly overlapping one stays
    EXPECT_TRUE(dc.PtVisible(45, 45));  // the hidden one stays
    EXPECT_FALSE(ExcludeContainedSiblings(nullptr, host->m_hWnd));
    EXPECT_FALSE(ExcludeContainedSiblings(&dc, nullptr));
    // The bitmap is declared after the DC and so destroyed before it. It must be out of the DC by
    // then.
    dc.SelectObject(old);
}

TEST(SafeWindowTest, AdjustWindowRectCountsTheMenuBar)
{
    CWnd frame;
    frame.CreateEx(0, PlainWindowClass(), "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr);
    RECT plain{0, 0, 100, 100};
    EXPECT_TRUE(SafeAdjustWindowRect(&frame, &plain));
    // The rectangle goes in as a client area and comes back as the window around it, so the top
    // moves above 0.
    EXPECT_LT(plain.top, 0); // the caption

    HMENU bar = ::CreateMenu();
    ::AppendMenu(bar, MF_STRING, 1, "File");
    ASSERT_TRUE(::SetMenu(frame.m_hWnd, bar));
    RECT withMenu{0, 0, 100, 100};
    EXPECT_TRUE(SafeAdjustWindowRect(&frame, &withMenu));
    // Only the top differs between the two results; the menu bar adds nothing to the other sides.
    EXPECT_LT(withMenu.top, plain.top); // and the menu bar above the client area
    EXPECT_EQ(withMenu.bottom, plain.bottom);
    EXPECT_EQ(withMenu.left, plain.left);
    frame.DestroyWindow();
    ::DestroyMenu(bar);
}

TEST(PlacementTest, ComputePlacementCases)
{
    // The reference does not start at zero, so a result that forgot to add its origin would show.
    const RECT ref{100, 50, 300, 250}; // 200 x 200
    struct Case {
        const char* name;
        RECT start;
        tagsZQAnchors anchors;
        // SIZEX alone with only a left percentage is a special case: 10% of 200 = 20 becomes the
        // width and the right side stays at 40, so left is 20. Any further flag bit switches to
        // the usual rule, where left becomes 100 + 20 = 120 and the width of 40 is kept.
        DWORD flags;
        // Percentages are measured from the reference's near side, so 25 gives 100 + 50 = 150.
        // With an edge anchor the offset is subtracted from that edge: right with 10 gives 300 -
        // 10 = 290, and left with -5 gives 100 + 5 = 105. To move inwards, left and top thus need
        // negative values and right and bottom positive ones.
        tagsZQOffsets offsets;
        RECT expected;
    };
    // N leaves a side without an anchor. Unless the size flag for that direction is set, the
    // opposite side then follows and the extent is kept.
    const DWORD P = ZQGUI_PERCENT_WIDTH, PH = ZQGUI_PERCENT_HEIGHT, N = ZQGUI_NONE;
    // clang-format off
    const Case cases[] = {
        {"both percentages with SIZEX", {0, 0, 10, 10}, {{P, N, P, N}}, ZQGUI_SIZEX, {{25, 0, 75, 0}}, {150, 0, 250, 10}},
        {"left percentage keeps width", {0, 0, 10, 10}, {{P, N, N, N}}, 0, {{50, 0, 0, 0}}, {200, 0, 210, 10}},
        {"exact SIZEX: width in percent at the right", {0, 0, 40, 10}, {{P, N, N, N}}, ZQGUI_SIZEX, {{10, 0, 0, 0}}, {20, 0, 40, 10}},
        {"SIZEX with 0x40 is not exact", {0, 0, 40, 10}, {{P, N, N, N}}, ZQGUI_SIZEX | 0x40, {{10, 0, 0, 0}}, {120, 0, 160, 10}},
        {"half of an odd extent rounds down", {0, 0, 10, 10}, {{N, PH, N, N}}, 0, {{0, 50, 0, 0}}, {0, 100, 10, 110}},
        {"left edge to the reference's right, moving", {0, 0, 30, 10}, {{ZQGUI_RIGHT, N, N, N}}, 0, {{10, 0, 0, 0}}, {290, 0, 320, 10}},
        {"edges stretched", {0, 0, 30, 10}, {{ZQGUI_LEFT, ZQGUI_TOP, ZQGUI_RIGHT, ZQGUI_BOTTOM}}, ZQGUI_SIZEX | ZQGUI_SIZEY, {{-5, -5, 5, 5}}, {105, 55, 295, 245}},
        {"centre x only", {0, 0, 20, 10}, {{N, N, N, N}}, ZQGUI_CENTERX, {{0, 0, 0, 0}}, {190, 0, 210, 10}},
        {"centre with offset", {0, 0, 20, 10}, {{N, N, N, N}}, ZQGUI_CENTER, {{0, 0, 0, 0}}, {193, 149, 213, 159}},
    };
    // clang-format on
    for (const Case& c : cases) {
        RECT r = c.start;
        // Passed only for the case centred both ways: x is 100 + (200 - 20) / 2 + 3 = 193 and y is
        // 50 + (200 - 10) / 2 + 4 = 149.
        POINT shift{3, 4};
        // The odd-extent case swaps in a 201 x 201 reference, where half is 100.5 and the result
        // is 100.
        ComputePlacement(&r, c.name == std::string("half of an odd extent rounds down") ? RECT{0, 0, 201, 201} : ref,
                         c.anchors, c.flags, c.offsets, c.flags == ZQGUI_CENTER ? &shift : nullptr);
        EXPECT_EQ(CRect(r), CRect(c.expected)) << c.name;
    }
    EXPECT_EQ(PercentOf(25, 200), 50);
    EXPECT_EQ(PercentOf(50, 201), 100); // 100.4999... in single-precision hundredths
    // -1.5 is cut towards zero, so negative results are not rounded down to -2.
    EXPECT_EQ(PercentOf(-50, 3), -1);
}

TEST(PlacementTest, AlignAndPlaceRealWindows)
{
    Fixture f;
    CWnd* anchor = f.AddChild(1, {10, 20, 60, 40});
    CWnd* popup = f.AddChild(2, {0, 0, 30, 15});
    POINT gap{0, 2};
    // Puts the popup's top at the anchor's bottom plus the gap: 40 + 2 = 42, and 42 + 15 = 57. The
    // left side is not touched.
    AlignWindowToWindow(popup, anchor, 0x8, 0x4, false, &gap);
    EXPECT_EQ(InParent(popup), CRect(0, 42, 30, 57)); // two below the bottom, height kept

    AlignWindowToWindow(popup, anchor, 0x1, 0x1 | 0x2, true);
    EXPECT_EQ(InParent(popup).left, 10);

    tagsZQAnchors anchors{{ZQGUI_PERCENT_WIDTH, ZQGUI_NONE, ZQGUI_PERCENT_WIDTH, ZQGUI_NONE}};
    tagsZQOffsets offsets{{25, 0, 75, 0}};
    // 25% and 75% of 300 give 75 and 225, so the popup becomes 150 wide, which the next step
    // depends on.
    PlaceWindowInClient(popup, &f.top, anchors, ZQGUI_SIZEX, offsets); // client is 300 wide
    CRect placed = InParent(popup);
    EXPECT_EQ(placed.left, 75);
    EXPECT_EQ(placed.right, 225);

    tagsZQAnchors right{{ZQGUI_RIGHT, ZQGUI_NONE, ZQGUI_NONE, ZQGUI_NONE}};
    tagsZQOffsets ten{{10, 0, 0, 0}};
    // The anchor's right side is at 60, so the popup's left goes to 60 - 10 = 50. Without a size
    // flag it keeps its width of 150.
    PlaceWindowInWindow(popup, anchor, right, 0, ten);
    EXPECT_EQ(InParent(popup).left, 50);
    EXPECT_EQ(InParent(popup).Width(), 150);

    // Missing windows change nothing.
    AlignWindowToWindow(nullptr, anchor, 1, 1, false);
    PlaceWindowInWindow(popup, nullptr, right, 0, ten);
    EXPECT_EQ(InParent(popup).left, 50);
}

namespace {

// Lets a test set the dialog's base units directly, so rescaling can be checked without a font
// that happens to have those units.
class CUnitsDialog : public CDialog {
public:
    void SetUnits(SIZE units) { m_baseUnits = units; }
};

// Positions and sizes here are dialog units, not pixels. They become pixels only when the dialog
// is created.
DialogTemplate SmallTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 80;
    DialogItemTemplate plain;
    plain.className = PlainWindowClass();
    plain.x = 8;
    plain.y = 8;
    plain.cx = 40;
    plain.cy = 16;
    plain.id = 10;
    t.items.push_back(plain);
    return t;
}

} // namespace

TEST(DialogFontTest, RescaleDialogToTheReferenceUnits)
{
    EXPECT_FALSE(RescaleDialog(nullptr));
    CUnitsDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(SmallTemplate()));
    // Created directly and not through the template, so its numbers are pixels: 70 and 56 divide
    // evenly by 7 and 14.
    HWND image = CreateWindowEx(0, "Static", "", WS_CHILD | 0x800, 70, 56, 21, 14, dialog.m_hWnd, nullptr, nullptr,
                                nullptr);
    dialog.SetUnits(SIZE{6, 13});
    CRect before;
    dialog.GetDlgItem(10)->GetWindowRect(&before);
    EXPECT_TRUE(RescaleDialog(&dialog)); // the reference already: nothing moves
    CRect same;
    dialog.GetDlgItem(10)->GetWindowRect(&same);
    EXPECT_EQ(same, before);

    // 7 x 14 units: children scale by 6/7 and 13/14, truncated.
    dialog.SetUnits(SIZE{7, 14});
    // Both rectangles are recorded before the call, because RescaleDialog changes the dialog as
    // well as its children.
    CRect child;
    dialog.GetDlgItem(10)->GetWindowRect(&child);
    dialog.ScreenToClient(&child);
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_TRUE(RescaleDialog(&dialog));
    CRect scaled;
    dialog.GetDlgItem(10)->GetWindowRect(&scaled);
    dialog.ScreenToClient(&scaled);
    // Each edge is scaled and truncated by itself, so a child's new width is the difference of two
    // truncated edges and may be a pixel off its scaled width.
    EXPECT_EQ(scaled, CRect(child.left * 6 / 7, child.top * 13 / 14, child.right * 6 / 7, child.bottom * 13 / 14));
    CRect newClient;
    dialog.GetClientRect(&newClient);
    // 10000 dialog units are 10000 x 6 / 4 = 15000 pixels wide at the reference and 10000 x 7 / 4
    // = 17500 at 7 units, which gives the factor 6/7.
    EXPECT_EQ(newClient.Width(), static_cast<int>(client.Width() * (15000.0 / 17500)));
    ASSERT_NE(image, nullptr);
    { // a real-size static keeps its size
        CRect r;
        ::GetWindowRect(image, &r);
        EXPECT_EQ(r.Size(), CSize(21, 14));
        dialog.ScreenToClient(&r);
        // The position is still scaled, 70 x 6 / 7 = 60, although the size is not.
        EXPECT_EQ(r.left, 60);
    }
    dialog.DestroyWindow();
}

TEST(DialogFontTest, TheDefaultDialogFontNeedsNoRescaling)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(SmallTemplate()));
    RECT units{1000, 1000, 10000, 10000};
    dialog.MapDialogRect(&units);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 10000 x 6 / 4 = 15000 and 10000 x 13 / 8 = 16250. The default font thus already has
    // the 6 x 13 reference units.
    EXPECT_EQ(units.right, 15000);
    EXPECT_EQ(units.bottom, 16250);
    dialog.DestroyWindow();
}

TEST(DialogFontTest, SubstitutionFollowsTheMode)
{
    // The template has to be registered first, as the substitution is given only its name.
    RegisterDialogTemplate("SubstTest", SmallTemplate());
    const char* name = "SubstTest";
    std::unique_ptr<DialogTemplate> memory;
    // A marker that is never dereferenced. Being non-null, it shows whether the call cleared the
    // argument.
    const void* init = reinterpret_cast<const void*>(1);
    void* resource = nullptr;

    // The setter returns the mode it replaces, which is kept here so that it can be put back at
    // the end.
    int previous = SetDialogFontMode(0);
    EXPECT_EQ(SetDialogFontMode(0), 0);
    // In mode 0 the outcome depends on the system's language, so it is checked for this one class
    // only.
    if (GetLanguageClass() == 1) {
        EXPECT_FALSE(SubstituteDialogFont(&name, &memory, &init, &resource));
        EXPECT_STREQ(name, "SubstTest");
    }
    SetDialogFontMode(-1);
    EXPECT_FALSE(SubstituteDialogFont(&name, &memory, &init, &resource));
    EXPECT_EQ(SetDialogFontMode(1), -1);
    SetDialogFont("DejaVu Sans", 9);
    EXPECT_TRUE(SubstituteDialogFont(&name, &memory, &init, &resource));
    // On success the template moves from the name to the memory copy. The name and the init
    // pointer are cleared, so the caller must go on with the copy, which it owns.
    EXPECT_EQ(name, nullptr);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->fontFace, "DejaVu Sans");
    EXPECT_EQ(memory->pointSize, 9);
    EXPECT_EQ(init, nullptr);
    EXPECT_TRUE(IsFontFaceUsable("Tahoma"));
    // Font and mode are shared by the whole process, so neither this test's face nor its mode may
    // stay behind for later dialogs.
    SetDialogFont("Tahoma", 8);
    SetDialogFontMode(previous);
}

// The program ships no fonts: the font library's face counts only when the
// system has it, and without it the program's default face is Arial.
TEST(FontLibrary, ItsOwnFaceIsUsableOnlyWhenTheSystemHasIt)
{
    // Asks the system first, so that the checks below hold on machines with and without the face.
    const bool installed = GdiIsFontFaceInstalled("Orvex Corpid");
    // Case does not matter in the comparison, and a null name is simply not a match.
    EXPECT_TRUE(CBHNFont::IsOrvexFont("ORVEX corpid"));
    EXPECT_FALSE(CBHNFont::IsOrvexFont("DejaVu Sans"));
    EXPECT_FALSE(CBHNFont::IsOrvexFont(nullptr));
    EXPECT_EQ(CBHNFont::IsOrvexFontAvailable(), installed ? 1 : 0);
    EXPECT_EQ(CBHNFont::Init(), CBHNFont::IsOrvexFontAvailable());
    EXPECT_EQ(IsFontFaceUsable("Orvex Corpid"), installed);
    EXPECT_TRUE(IsFontFaceUsable("DejaVu Sans"));

    InstallGuiServices();
    EXPECT_EQ(InitProgramFont(), installed ? 1 : 0);
    EXPECT_STREQ(GetDefaultFontName(0), installed ? "Orvex Corpid" : "Arial");
    RemoveGuiServices();
    // Removing the services clears the callback, so code that runs afterwards has to check it
    // before calling.
    EXPECT_FALSE(GetGuiServices().FontName);
}

// ---- 3D borders ----

namespace {

// A 100 x 100 memory picture filled with an unused colour.
struct BorderCanvas {
    static constexpr COLORREF kFill = RGB(1, 2, 3);
    BorderCanvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(100, 100, 1, 32, nullptr);
        // The fill below needs the bitmap in place, or it would go to the DC's 1 x 1 default.
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 100, 100, kFill);
    }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
    CDC dc;
    CBitmap bitmap;
};

} // namespace

TEST(BorderDrawing, EdgePairsFramesAndSeparators)
{
    // Read from the system and not fixed, so the test holds under any colour scheme.
    const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW),
                   dk = GetSysColor(COLOR_3DDKSHADOW);
    {
        BorderCanvas c;
        // The right and bottom lines are drawn at 12 itself, so both ends of the rectangle are
        // inclusive here, unlike an ordinary RECT. The inner frame lies one pixel further in, at
        // 11.
        RECT r{2, 2, 12, 12};
        Draw3DBorder(&c.dc, &r, 3); // double and sunken
        EXPECT_EQ(c.At(2, 6), dk) << "outer left: dark shadow";
        EXPECT_EQ(c.At(6, 2), dk) << "outer top";
        EXPECT_EQ(c.At(6, 12), hi) << "outer bottom: highlight";
        EXPECT_EQ(c.At(12, 6), hi) << "outer right";
        EXPECT_EQ(c.At(11, 6), hi) << "inner right";
    }
    {
        BorderCanvas c;
        // Top and bottom are 5 and 6, so the two horizontal lines lie directly under each other
        // and form a groove.
        DrawEdgePair(&c.dc, 2, 5, 12, 6, hi, sh, TRUE); // one pixel high
        EXPECT_EQ(c.At(6, 5), hi);
        EXPECT_EQ(c.At(6, 6), sh);
        EXPECT_EQ(c.At(12, 4), BorderCanvas::kFill) << "no right edge on a one-pixel rectangle";
        // A missing DC must simply be ignored.
        DrawEdgePair(nullptr, 0, 0, 1, 1, hi, sh, TRUE);
    }
    {
        Fixture f;
        CWnd* control = f.AddChild(7, {20, 30, 80, 50});
        BorderCanvas c;
        // The canvas is addressed in the dialog's client coordinates, so the control's top edge is
        // at row 30. This style draws just two lines there, and the rest of the control's area
        // stays untouched.
        Draw3DBorderAroundControl(&f.top, control, &c.dc, 1);
        EXPECT_EQ(c.At(40, 30), sh) << "separator: shadow above";
        EXPECT_EQ(c.At(40, 31), hi) << "highlight below";
        EXPECT_EQ(c.At(40, 45), BorderCanvas::kFill);
    }
}
