// The skinned popup menu: converted resources and submenus, the description
// reaching every submenu, items drawn in its colours (headlines, separators,
// ticks, shortcuts), pictures dealt round robin, and a tracked menu picked
// with keys.
#include "tests/gui/fixture/ControlFixture.h"

#include "ResourceIds.h"
#include "gui/controls/Menu.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// None of the four colours is a usual system colour, so finding one in a picture shows that the
// menu's own setting was used.
constexpr COLORREF kMenuBack = RGB(20, 30, 40);
constexpr COLORREF kMenuSelBack = RGB(200, 60, 10);
constexpr COLORREF kMenuText = RGB(250, 250, 0);
constexpr COLORREF kMenuSelText = RGB(0, 255, 255);

// A 24-bit memory DC the items are drawn into.
class Canvas {
public:
    Canvas(int width, int height) : m_dc(::CreateCompatibleDC(nullptr))
    {
        // The bitmap is made compatible with the screen and not with m_dc: a new memory DC holds a
        // monochrome bitmap, and one made to match it would lose the colours that the tests
        // compare.
        HDC screen = ::GetDC(nullptr);
        m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        // The DC's first bitmap is kept so that the destructor can select it back, since a bitmap
        // must not be deleted while it is selected into a DC.
        m_old = ::SelectObject(m_dc, m_bitmap);
    }
    ~Canvas()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// Builds what the system would send to the owner for one item. The item's data is read from the
// real menu because DrawItem finds its item object through it, while the state is the caller's
// choice and is not taken from the menu.
DRAWITEMSTRUCT DrawStruct(const CZQ_Menu& menu, UINT position, HDC dc, RECT r, UINT state)
{
    MENUITEMINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA | MIIM_ID;
    ::GetMenuItemInfo(menu, position, TRUE, &info);
    return DRAWITEMSTRUCT{
        ODT_MENU, 0, info.wID,       ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu.GetSafeHmenu()),
        dc,       r, info.dwItemData};
}

void Colour(CZQ_Menu& menu)
{
    menu.SetBackgroundColors(kMenuBack, kMenuSelBack);
    menu.SetItemTextColors(kMenuText, kMenuSelText);
}

TEST(SkinnedMenu, ResourcePopupBecomesOwnerDrawnItemsWithTheirTexts)
{
    CZQ_Menu menu(nullptr, ZQM_FLG_OWNERDRAW);
    menu.LoadMenuResource(IDR_MAINFRAME, ZQM_FLG_OWNERDRAW, nullptr);
    ASSERT_EQ(menu.GetMenuItemCount(), 12u) << "the entries of the first popup";
    std::string text;
    // The result is the length without the terminator, with the ampersand and the tab counted: 6
    // for "&Nuovo", 1 for the tab and 6 for "Ctrl+N" make 13.
    EXPECT_EQ(menu.GetMenuString(0, text, MF_BYPOSITION), 13);
    EXPECT_EQ(text, "&Nuovo\tCtrl+N");
    char shortBuffer[4];
    EXPECT_EQ(menu.GetMenuString(0, shortBuffer, sizeof shortBuffer, MF_BYPOSITION), 3) << "cut to length - 1";
    EXPECT_STREQ(shortBuffer, "&Nu");
    EXPECT_EQ(menu.GetMenuItemID(0), 0xE100u);
    // A submenu entry's state holds its item count where the owner-draw bit
    // would be, as the system's does.
    EXPECT_TRUE(menu.GetMenuState(9, MF_BYPOSITION) & MF_POPUP) << "Esporta film";
    for (UINT i = 0; i < 12; ++i)
        EXPECT_TRUE(i == 9 || (menu.GetMenuState(i, MF_BYPOSITION) & MF_OWNERDRAW)) << i;
    EXPECT_TRUE(menu.GetMenuState(5, MF_BYPOSITION) & MF_SEPARATOR);

    // The third argument is a mask, and its bit 1 makes the text count. The two calls further down
    // leave out the bit and then pass an empty text, and neither may change the item.
    EXPECT_EQ(menu.SetItemText(0, MF_BYPOSITION, 1, "Nuovo progetto"), 0);
    EXPECT_EQ(menu.GetMenuString(0, text, MF_BYPOSITION), 14);
    menu.SetItemText(0, MF_BYPOSITION, 0, "ignored");
    menu.SetItemText(0, MF_BYPOSITION, 1, "");
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, "Nuovo progetto") << "no change without the flag or with an empty text";

    // The item is found by its ID, and the following items move up, so position 0 then answers
    // with the next ID.
    menu.RemoveItem(0xE100, MF_BYCOMMAND);
    EXPECT_EQ(menu.GetMenuItemCount(), 11u);
    EXPECT_EQ(menu.GetMenuItemID(0), 0xE101u);
    menu.DeleteAllItems();
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
    EXPECT_EQ(menu.GetMenuString(0, text, MF_BYPOSITION), 0) << "no item object answers";
}

TEST(SkinnedMenu, CopiedMenuKeepsStatesAndItsSubmenuSharesTheLook)
{
    // The test owns this menu throughout. CZQ_Menu builds its own copy, so the source still has to
    // be destroyed at the end, which takes `inner` with it because it is attached as a submenu.
    HMENU source = ::CreatePopupMenu();
    HMENU inner = ::CreatePopupMenu();
    ::AppendMenu(inner, MF_STRING, 21, "Inner");
    ::AppendMenu(source, MF_STRING | MF_CHECKED, 11, "Checked");
    ::AppendMenu(source, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(source, MF_STRING | MF_GRAYED, 12, "Grey");
    ::AppendMenu(source, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "More");
    {
        // The inner block ends the skinned menu's life before the source is checked, so the checks
        // also cover what its destructor does.
        CZQ_Menu menu(source, ZQM_FLG_OWNERDRAW);
        ASSERT_EQ(menu.GetMenuItemCount(), 4u);
        EXPECT_NE(menu.GetSafeHmenu(), source);
        EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
        EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_TRUE(menu.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED);
        ASSERT_EQ(menu.GetSubMenuCount(), 1u);
        CZQ_Menu* sub = menu.GetSubMenuObject(0);
        // Submenu objects are numbered apart from the items: object 0 belongs to the entry at
        // position 3.
        EXPECT_EQ(::GetSubMenu(menu, 3), sub->GetSafeHmenu()) << "a converted copy, not the source's submenu";
        EXPECT_NE(sub->GetSafeHmenu(), inner);
        EXPECT_TRUE(sub->GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);

        // Only the face name is filled in. The height stays 0, yet the submenu must report -11, so
        // an unset height is replaced, and the headline font is derived from the same face in
        // bold.
        LOGFONT font{};
        std::strcpy(font.lfFaceName, "DejaVu Sans");
        menu.SetFont(font);
        Colour(menu);
        menu.SetTextMargins(1, 2, 3, 4);
        // The description is read from the submenu although every setter was called on the parent,
        // which shows that the settings travel down to submenus that already exist.
        const tagsZQMenuDescription& b = sub->GetDescription();
        EXPECT_EQ(b.bkgColor, kMenuBack);
        EXPECT_EQ(b.selTextColor, kMenuSelText);
        EXPECT_EQ(b.selDefaultItemColor, kMenuSelText) << "the default item follows the text colours";
        EXPECT_STREQ(b.font.lfFaceName, "DejaVu Sans");
        EXPECT_EQ(b.font.lfHeight, -11);
        EXPECT_EQ(b.fontHeadline.lfWeight, FW_BOLD);
        EXPECT_EQ(b.itemMargins.left, 0) << "margins stay the menu's own";
        EXPECT_FALSE(menu.Setup(nullptr));
    }
    EXPECT_TRUE(::IsMenu(source)) << "the copied menu is left alone";
    EXPECT_EQ(::GetMenuItemCount(source), 4);
    ::DestroyMenu(source);
}

TEST(SkinnedMenu, DrawsItemsHeadlinesAndSeparatorsInItsColours)
{
    CZQ_Menu menu(nullptr, ZQM_FLG_OWNERDRAW | ZQM_FLG_ETCHED_SEPARATORS);
    Colour(menu);
    // The order is background, text, underline, as the samples of the headline below confirm.
    menu.SetHeadlineColors(RGB(0, 0, 128), RGB(255, 255, 255), RGB(255, 0, 0));
    menu.AppendItem(MF_CHECKED, 1, "Ticked");
    menu.AppendItem(MF_SEPARATOR, 0, "");
    // Two items exist at this point, so inserting at position 2 puts the headline last. "Picked"
    // then becomes position 3, and the DrawStruct calls below depend on this order.
    menu.InsertItem(2, MF_BYPOSITION | ZQM_ITEM_HEADLINE_UNDERLINED, 0, "Head");
    menu.AppendItem(0, 2, "Picked");
    // All items are drawn into this one canvas in turn, so each has to paint its whole background.
    // The separator's sample at (2, 10) would otherwise still show the selection colour of the
    // item before it.
    Canvas canvas(120, 20);
    const RECT r{0, 0, 120, 20};

    DRAWITEMSTRUCT ticked = DrawStruct(menu, 0, canvas.dc(), r, ODS_CHECKED);
    menu.DrawItem(&ticked);
    EXPECT_EQ(canvas.At(60, 1), kMenuBack);
    // The tick's seven bars: tops c-1, c, c+1, c, c-1, c-2, c-3 with c = 10, three high.
    const int tops[7] = {9, 10, 11, 10, 9, 8, 7};
    // The bars stand side by side from x = 4 to 10. Bar 2, for example, starts at 11 and covers 11
    // to 13, so row 14 must be background again.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(canvas.At(4 + i, tops[i]), kMenuText) << "bar " << i;
        EXPECT_EQ(canvas.At(4 + i, tops[i] + 2), kMenuText) << "bar " << i;
        EXPECT_EQ(canvas.At(4 + i, tops[i] + 3), kMenuBack) << "bar " << i;
    }

    DRAWITEMSTRUCT picked = DrawStruct(menu, 3, canvas.dc(), r, ODS_SELECTED);
    menu.DrawItem(&picked);
    EXPECT_EQ(canvas.At(1, 1), kMenuSelBack);

    DRAWITEMSTRUCT separator = DrawStruct(menu, 1, canvas.dc(), r, 0);
    menu.DrawItem(&separator);
    // An etched separator is a grey line with a white one directly below, in the middle of the 20
    // pixel item. It is inset at the side, so x = 2 still shows the background.
    EXPECT_EQ(canvas.At(60, 10), RGB(128, 128, 128));
    EXPECT_EQ(canvas.At(60, 11), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(2, 10), kMenuBack);
    // Only the item data matters here, as MeasureItem finds the item through it just as DrawItem
    // does.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, 0, 0, 0, separator.itemData};
    menu.MeasureItem(&mis);
    EXPECT_EQ(mis.itemHeight, 10u);

    DRAWITEMSTRUCT head = DrawStruct(menu, 2, canvas.dc(), r, 0);
    menu.DrawItem(&head);
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 128));
    EXPECT_EQ(canvas.At(60, 18), RGB(255, 0, 0)) << "underlined 2 pixels above the bottom";
    // The underline stops short of the right edge, so near x = 116 the headline's background shows
    // in the same row.
    EXPECT_EQ(canvas.At(116, 18), RGB(0, 0, 128));
}

// The item's text drawn by hand: after five blanks 3 pixels in, the part
// after a tab right-aligned with two blanks after it.
void DrawExpected(HDC dc, const CZQ_Menu& menu, const char* left, const char* right, UINT format)
{
    RECT r{0, 0, 200, 20};
    HBRUSH back = ::CreateSolidBrush(kMenuBack);
    ::FillRect(dc, &r, back);
    ::DeleteObject(back);
    // The font comes from the menu's own description, so a comparison with the menu's drawing
    // depends on layout and not on a font chosen here.
    HFONT font = ::CreateFontIndirect(&menu.GetDescription().font);
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kMenuText);
    if (right) {
        // The right part gets a copy of the full rectangle, so the 3 pixel indent below shifts the
        // left part only.
        RECT rr = r;
        ::DrawText(dc, right, -1, &rr, format | DT_RIGHT);
    }
    r.left += 3;
    ::DrawText(dc, left, -1, &r, format);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
}

TEST(SkinnedMenu, ItemTextsSplitAtTheTabAndLoseSingleAmpersands)
{
    // Each case gives the raw text and the two strings that should reach the screen. Stripping
    // drops the single ampersand of "S&ave" but keeps "&&" as it is, and with prefixes switched
    // off both of its characters are drawn. Without the strip flag the text stays whole.
    struct Case {
        const char* text;
        unsigned style;
        const char* left;
        const char* right;
    } cases[] = {
        {"Save\tCtrl+S", ZQM_FLG_NOPREFIX, "     Save", "Ctrl+S  "},
        {"S&ave && go", ZQM_FLG_STRIP_AMPERSANDS | ZQM_FLG_NOPREFIX, "     Save && go", nullptr},
        {"S&ave && go", ZQM_FLG_NOPREFIX, "     S&ave && go", nullptr},
    };
    for (const Case& c : cases) {
        CZQ_Menu menu(nullptr, ZQM_FLG_OWNERDRAW | c.style);
        Colour(menu);
        menu.AppendItem(0, 5, c.text);
        Canvas drawn(200, 20), expected(200, 20);
        DRAWITEMSTRUCT dis = DrawStruct(menu, 0, drawn.dc(), {0, 0, 200, 20}, 0);
        menu.DrawItem(&dis);
        DrawExpected(expected.dc(), menu, c.left, c.right, DT_VCENTER | DT_NOPREFIX);
        // `differ` counts pixels unlike the expected drawing. `ink` guards against two blank
        // canvases passing as equal.
        int differ = 0, ink = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x) {
                differ += drawn.At(x, y) != expected.At(x, y);
                ink += drawn.At(x, y) != kMenuBack;
            }
        EXPECT_GT(ink, 20) << c.text;
        EXPECT_EQ(differ, 0) << c.text;
    }
}

TEST(SkinnedMenu, PicturesAreDealtRoundRobinAndSizeTheirItems)
{
    // The two pictures differ in both width and height, so the measured size of an item tells
    // which one it was given.
    auto red = MakeStrip(16, 12, {RGB(255, 0, 0)});
    auto blue = MakeStrip(24, 8, {RGB(0, 0, 255)});
    // The vector and the pictures are declared before the menu and so outlive it, since the menu
    // is handed only pointers to them.
    const std::vector<const CZQ_DIB*> pictures{red.get(), blue.get()};
    CZQ_Menu menu(nullptr, ZQM_FLG_OWNERDRAW);
    menu.LoadMenuResource(0, ZQM_FLG_OWNERDRAW | ZQM_FLG_CUSTOM_PICTURES, &pictures);
    for (UINT id = 1; id <= 3; ++id)
        menu.AppendItem(0, id, "x");
    // The item's index modulo the number of pictures picks the picture: 0, 1, then 2 % 2 = 0, so
    // the third item has the size of the first again.
    const UINT expected[3][2] = {{16, 12}, {24, 8}, {16, 12}};
    for (UINT i = 0; i < 3; ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        ::GetMenuItemInfo(menu, i, TRUE, &info);
        MEASUREITEMSTRUCT mis{ODT_MENU, 0, i + 1, 0, 0, info.dwItemData};
        menu.MeasureItem(&mis);
        EXPECT_EQ(mis.itemWidth, expected[i][0]) << i;
        EXPECT_EQ(mis.itemHeight, expected[i][1]) << i;
    }

    // A submenu of a picture menu has no pictures of its own.
    HMENU source = ::CreatePopupMenu();
    ::AppendMenu(source, MF_STRING, 9, "Nine");
    // The source is destroyed straight after this call, so the submenu can only keep its one item
    // if it was copied.
    menu.AddSubMenu(source, "Sub");
    ::DestroyMenu(source);
    EXPECT_EQ(menu.GetSubMenuObject(0)->GetPictureCount(), 0u);
    EXPECT_EQ(menu.GetSubMenuObject(0)->GetMenuItemCount(), 1u);
}

// Takes a copy of the screen the first time the menu loop hands it a
// message, then sends the keys that pick an item.
class MenuOwner : public RecordingParent {
public:
    using RecordingParent::RecordingParent;
    // A private message number, posted by the test before it opens the menu.
    static constexpr UINT kLook = WM_APP + 5;
    ScreenImage seen;
    RECT popup{};
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kLook) {
            // The popup is painted at once by UpdateWindow; otherwise the picture could be taken
            // while its paint message is still waiting.
            HWND window = ::GetTrackedPopupWindow(0);
            ::UpdateWindow(window);
            ::GetWindowRect(window, &popup);
            seen = ComposeScreen();
            // The keys come after the picture because Return closes the menu. The first Down
            // reaches "Primo", the second passes over two entries to "Terzo", and Return picks it.
            for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
                InjectKey(key, true);
                InjectKey(key, false);
            }
            return 0;
        }
        return RecordingParent::WindowProc(message, wParam, lParam);
    }
};

TEST(SkinnedMenu, TrackedMenuShowsItsColoursAndIsPickedWithKeys)
{
    MenuOwner owner(40, 40, 300, 220);
    CZQ_Menu menu(nullptr, ZQM_DEFAULT_FLAGS);
    Colour(menu);
    menu.AppendItem(MF_CHECKED, 31, "Primo\tF1");
    menu.AppendItem(MF_SEPARATOR, 0, "");
    menu.AppendItem(MF_GRAYED, 32, "Grigio");
    menu.AppendItem(0, 33, "Terzo");
    menu.AppendItem(0, 34, "Quarto");
    ::PostMessage(owner.GetSafeHwnd(), MenuOwner::kLook, 0, 0);
    // The call does not return before the menu closes, so kLook has to be posted beforehand and is
    // delivered by the menu's own message loop. TPM_RETURNCMD makes the result the picked ID.
    const BOOL picked = menu.TrackPopupMenu(TPM_RETURNCMD, 60, 60, &owner);
    EXPECT_EQ(picked, 33) << "Down twice skips the separator and the grey item";

    // The picture is empty until kLook has been handled, so a failure here means the menu loop
    // never passed the message on. It is fatal because the scan below reads from that picture.
    ASSERT_GT(owner.seen.width, 0);
    const RECT& p = owner.popup;
    ASSERT_LT(p.left, p.right);
    int back = 0, text = 0;
    for (int y = p.top; y < p.bottom; ++y)
        for (int x = p.left; x < p.right; ++x) {
            back += owner.seen.ColorAt(x, y) == kMenuBack;
            text += owner.seen.ColorAt(x, y) == kMenuText;
        }
    EXPECT_GT(back, (p.right - p.left) * (p.bottom - p.top) / 2) << "the items fill the popup in the skin colour";
    EXPECT_GT(text, 10);
    const std::string png = tev::test::BinaryDir() + "/skinned-menu.png";
    EXPECT_TRUE(WriteImagePng(png.c_str(), owner.seen, {p.left - 4, p.top - 4, p.right + 4, p.bottom + 4}));
}

class DrawCounter : public CZQ_MenuListener {
public:
    int drawn = 0;
    void OnItemDrawn(const CZQ_Sender&, HDC, const DRAWITEMSTRUCT*, CZQ_MenuItem* item) override
    {
        // Only calls that bring an item object are counted.
        drawn += item != nullptr;
    }
};

TEST(SkinnedMenu, ListenersHearEachDrawnItemAndForeignDataDrawsNothing)
{
    CZQ_Menu menu(nullptr, ZQM_FLG_OWNERDRAW);
    menu.AppendItem(0, 1, "One");
    DrawCounter counter;
    menu.AddListener(&counter, 0);
    Canvas canvas(50, 20);
    DRAWITEMSTRUCT dis = DrawStruct(menu, 0, canvas.dc(), {0, 0, 50, 20}, 0);
    menu.DrawItem(&dis);
    // This item was never added to the menu. DrawItem must recognise that the pointer is not one
    // of its own items and neither draw nor notify, so the count stays at 1.
    CZQ_MenuItem foreign;
    dis.itemData = reinterpret_cast<ULONG_PTR>(&foreign);
    menu.DrawItem(&dis);
    dis.hDC = nullptr;
    menu.DrawItem(&dis);
    EXPECT_EQ(counter.drawn, 1);
    // The counter is declared after the menu and is destroyed first, so it has to be taken off the
    // list before the test ends.
    menu.RemoveListener(&counter);
}

} // namespace
