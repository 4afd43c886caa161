// The owner-drawn menu built from the program's menu resources: rejected
// commands and empty sub-menus left out, separators tidied, the shortcut
// column, icon rows, texts copied, tree edits and mnemonics, and the items
// drawn into a DIB in the skin's colours (written as PNG to look at).
#include "KeptServiceTables.h"
#include "PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "transport/controls/OwnerDrawnMenu.h"

#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "listeners/TransportServices.h"
#include "pictures/PictureFiles.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds JX_Menu objects from menu resources or by hand, then checks their structure, texts,
// sizes, mnemonics and pixels. Before each test the fixture replaces the service functions for
// command availability, skin colours and shortcut text, so the expected lists and colours follow
// from its values. Rejected() has to be filled before LoadFromResource, because the tests expect
// the filtering in the menu as loaded. Drawing tests pass hand-made DRAWITEMSTRUCTs straight to
// DrawItem and read the result from a memory bitmap, the stored texts or the status line. One test
// runs the real popup loop on keys queued beforehand.
constexpr COLORREF kText = RGB(250, 250, 250), kSelectedText = RGB(10, 10, 10), kBackground = RGB(30, 60, 90),
                   kSelectedBackground = RGB(240, 200, 40), kDisabledText = RGB(120, 120, 120);

// The lambda in SetUp captures nothing, so it reaches the set through this function. The set
// outlives each test, which is why SetUp clears it.
std::set<UINT>& Rejected()
{
    static std::set<UINT> ids;
    return ids;
}

class OwnerDrawnMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rejected().clear();
        GetTransportServices().IsMenuCommandAvailable = [](UINT id) { return Rejected().count(id) == 0; };
        // Five different colours, so a pixel tells which role it was drawn in. An index outside 15
        // to 19 gives black, which none of the checks expects.
        GetShellServices().GetCommonSkinColor = [](int index) {
            switch (index) {
            case 15: return kText;
            case 16: return kSelectedText;
            case 17: return kDisabledText;
            case 18: return kBackground;
            case 19: return kSelectedBackground;
            default: return COLORREF(0);
            }
        };
        // Cuts the text at its first tab, or keeps it whole when there is none, since find then
        // gives npos. Only 33284 gets a shortcut column, always the same one, so texts and widths
        // do not depend on a key table.
        GetShellServices().ApplyShortcutText = [](const char* text, UINT id) {
            std::string shown = std::string(text).substr(0, std::string(text).find('\t'));
            return id == 33284 ? shown + "\tCtrl+X, Shift+Del" : shown;
        };
    }

    // The ids of the top level in order; sub-menus as -1.
    static std::vector<int> TopLevelIds(JX_Menu& menu)
    {
        std::vector<int> ids;
        // A separator has the id 0, so in the expected lists 0 reads as a separator and -1 as a
        // sub-menu.
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
            ids.push_back(::GetSubMenu(menu, static_cast<int>(i)) ? -1 : static_cast<int>(menu.GetMenuItemID(i)));
        return ids;
    }

    static std::string ItemText(JX_Menu& menu, UINT_PTR id)
    {
        // The last argument 0 of GetItemText means by command. For a sub-menu entry the callers
        // pass its HMENU as the id. The zeroed buffer reads as empty if nothing is written, and
        // holds at most 511 characters.
        char text[512] = {};
        menu.GetItemText(id, text, sizeof text, 0);
        return text;
    }

    KeptServiceTables kept;
};

TEST_F(OwnerDrawnMenu, RejectedCommandsAndEmptySubMenusAreLeftOut)
{
    // The whole "Straniamento" sub-menu and the first command are not offered.
    Rejected() = {35092, 52605, 52606, 52607, 52608, 33477};
    JX_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(1011, nullptr, 0));
    // Style 0 in LoadFromResource stands for the default style.
    EXPECT_EQ(menu.GetStyle(), JXM_DEFAULT_STYLE);
    // The separator left first goes; three effect sub-menus stay.
    const std::vector<int> expected{36787, -1,    -1,    -1,    0, 33284, -1, 33510, 0, 34978, 34979,
                                    0,     33346, 33590, 33626, 0, 33289, 0,  -1,    0, 33072};
    EXPECT_EQ(TopLevelIds(menu), expected);
    // Positions 1 to 3 are the run of three -1 entries in the expected list.
    for (int i = 1; i <= 3; ++i) {
        // The permanent handle map gives back the C++ object attached to the menu, or null. The
        // cast to JX_Menu relies on the loader having made the sub-menus as JX_Menu too.
        JX_Menu* sub = static_cast<JX_Menu*>(CMenu::FromHandlePermanent(::GetSubMenu(menu, i)));
        ASSERT_NE(sub, nullptr);
        EXPECT_NE(sub->GetTitle(), "Straniamento");
        EXPECT_EQ(sub->GetParentMenu(), &menu);
    }
    // The third level: "Immagine TV" inside "Ottimizzazione fotografica".
    HMENU photo = ::GetSubMenu(menu, 1);
    EXPECT_EQ(::GetMenuItemCount(photo), 6);
    EXPECT_EQ(::GetMenuItemID(::GetSubMenu(photo, 5), 0), 36867u);
    // In its parent, a popup entry is identified by the handle of its sub-menu, hence the cast.
    EXPECT_EQ(ItemText(menu, reinterpret_cast<UINT_PTR>(photo)), "Ottimizzazione fotografica");
}

TEST_F(OwnerDrawnMenu, SeparatorsInARowAndAtTheEndsAreTidied)
{
    Rejected() = {33472, 33212, 33072};
    JX_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(1013, nullptr, 0));
    // One separator is left between the two commands, and none at either end.
    EXPECT_EQ(TopLevelIds(menu), (std::vector<int>{34409, 0, 33284}));
    // A sub-menu loses its trailing separator.
    Rejected() = {36867, 36868, 36869};
    JX_Menu video;
    ASSERT_TRUE(video.LoadFromResource(1011, nullptr, 0));
    // The same sub-menu is at position 1 in the test above. Here the first command and its
    // separator are still offered, which moves it by two.
    HMENU photo = ::GetSubMenu(video, 3);
    ASSERT_NE(photo, nullptr);
    // The nested sub-menu at position 5 loses its commands and goes, and the separator before it
    // would then be last and goes too: 6 - 2 = 4 entries, with a command at position 3.
    EXPECT_EQ(::GetMenuItemCount(photo), 4);
    EXPECT_EQ(::GetMenuItemID(photo, 3), 52604u);
}

TEST_F(OwnerDrawnMenu, ShortcutColumnAndIconRowsSetTheSizes)
{
    JX_Menu plain;
    ASSERT_TRUE(plain.LoadFromResource(1013, nullptr, 0));
    EXPECT_EQ(ItemText(plain, 33284), "Visualizza/Nascondi\tCtrl+X, Shift+Del");
    EXPECT_EQ(ItemText(plain, 33072), "Proprietà oggetto...");
    // The fields are control type, control id, item id, width, height and data. MeasureItem fills
    // in width and height.
    MEASUREITEMSTRUCT item{ODT_MENU, 0, 33284, 0, 0, 0};
    plain.MeasureItem(&item);
    EXPECT_LT(item.itemHeight, 17u);
    // Saved now because the same struct is measured again by the menu with icons.
    const UINT plainWidth = item.itemWidth;

    JX_Menu icons;
    // The same resource with another style, so the sizes below differ by the icon column alone.
    ASSERT_TRUE(icons.LoadFromResource(1013, nullptr, 0x16));
    EXPECT_TRUE(icons.HasIcons());
    icons.MeasureItem(&item);
    EXPECT_GE(item.itemHeight, 17u);
    // The icon column widens the text column by 20.
    EXPECT_EQ(item.itemWidth, plainWidth + 20);
    // Item id 0 is measured as a separator. Its width of 0 leaves the menu's width to the
    // commands.
    MEASUREITEMSTRUCT separator{ODT_MENU, 0, 0, 0, 0, 0};
    icons.MeasureItem(&separator);
    EXPECT_EQ(separator.itemHeight, 10u);
    EXPECT_EQ(separator.itemWidth, 0u);

    struct Cell {
        UINT id;
        UINT state;
        POINT cell;
    };
    // The state picks the column and the command the row: 33284 stays at y 545 and moves from x 18
    // to 35 when selected, while a greyed entry takes x 1. A command without an icon gives -1, -1.
    for (const Cell& c : {Cell{33284, 0, {18, 545}}, Cell{33284, ODS_SELECTED, {35, 545}},
                          Cell{1075, ODS_GRAYED, {1, 120}}, Cell{33072, 0, {-1, -1}}}) {
        const POINT cell = GetMenuIconCell(c.id, "", c.state);
        EXPECT_EQ(cell.x, c.cell.x) << c.id;
        EXPECT_EQ(cell.y, c.cell.y) << c.id;
    }
}

TEST_F(OwnerDrawnMenu, InsertedTextsAreCopiesOfAnyLength)
{
    JX_Menu menu;
    // Without a resource and with JXM_NO_BUILD the menu starts empty, to be filled by hand.
    menu.LoadFromResource(0, nullptr, JXM_NO_BUILD);
    // The lengths lie on both sides of 256 and well beyond it, so a copy into a fixed buffer of
    // that size would show.
    for (size_t length : {10u, 255u, 256u, 600u}) {
        auto text = std::make_unique<std::string>(length, 'a');
        const UINT id = 40000 + static_cast<UINT>(length);
        // Each text goes in at position 0 and pushes the earlier ones down, so the entries are
        // looked up by id from here on.
        ASSERT_TRUE(menu.InsertItem(0, MF_OWNERDRAW | MF_BYPOSITION, id, text->c_str()));
        // Kept for its address alone; the characters are not read through it once the string is
        // gone.
        const char* callers = text->c_str();
        text.reset(); // the caller's temporary is gone
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        ASSERT_TRUE(menu.GetMenuItemInfo(id, &info));
        EXPECT_NE(reinterpret_cast<const char*>(info.dwItemData), callers) << length;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.dwItemData)), std::string(length, 'a'));
        // ItemText's buffer limits what comes back: a text of 600 characters reads as 511,
        // although the item data holds all 600.
        EXPECT_EQ(ItemText(menu, id).size(), std::min<size_t>(length, 511));
    }
}

TEST_F(OwnerDrawnMenu, TreeEditsAndMnemonicsReachSubMenus)
{
    JX_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(1011, nullptr, 0));
    // Nothing is rejected in this test, so the position counts every entry of the resource,
    // separators included.
    HMENU effects = ::GetSubMenu(menu, 22);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(DeleteMenuItemById(36783, &menu), 1);
    EXPECT_EQ(::GetMenuItemCount(effects), 4);
    // A second deletion finds nothing and returns 0, so the result tells whether the id was there.
    EXPECT_EQ(DeleteMenuItemById(36783, &menu), 0);

    EXPECT_EQ(SetMenuItemTextById(36784, &menu, "&Incolla effetti"), 1);
    auto* holder = static_cast<JX_Menu*>(CMenu::FromHandlePermanent(effects));
    EXPECT_EQ(ItemText(*holder, 36784), "&Incolla effetti");
    // "I" is the mnemonic of the fourth entry (position 2 now) of that sub-menu.
    EXPECT_EQ(FindMenuMnemonicItem('i', MF_POPUP, &menu), MAKELRESULT(2, 2));
    // Without MF_POPUP the same letter finds nothing and gives 0.
    EXPECT_EQ(FindMenuMnemonicItem('i', 0, &menu), 0);

    // The id is that of a command inside the sub-menu, not of the sub-menu itself. Unlike the two
    // item functions above, this one returns 0 on success.
    EXPECT_EQ(SetSubMenuTitleById(36861, &menu, "Effetti"), 0);
    EXPECT_EQ(holder->GetTitle(), "Effetti");
    // The title is held by the sub-menu and shown by the parent's entry, and both have to change.
    EXPECT_EQ(ItemText(menu, reinterpret_cast<UINT_PTR>(effects)), "Effetti");

    const int before = static_cast<int>(menu.GetMenuItemCount());
    EXPECT_EQ(DeleteSubMenuContaining(36861, &menu), 0);
    EXPECT_EQ(static_cast<int>(menu.GetMenuItemCount()), before - 1);
    // 33072 is a command of the top level, inside no sub-menu, so nothing is removed and the
    // result is 1.
    EXPECT_EQ(DeleteSubMenuContaining(33072, &menu), 1);

    struct Case {
        const char* text;
        bool found;
        char mnemonic;
    };
    // A doubled ampersand is a literal one and is skipped as a pair: "A&&b &c" gives c, not b. An
    // ampersand at the end has no letter after it. The letter keeps the case it has in the text.
    for (const Case& c : {Case{"&File", true, 'F'}, Case{"Save &&As", false, 0}, Case{"A&&b &c", true, 'c'},
                          Case{"End&", false, 0}, Case{"", false, 0}}) {
        char buffer[4] = {};
        EXPECT_EQ(GetMenuMnemonic(c.text, buffer, 1), c.found) << c.text;
        EXPECT_EQ(buffer[0], c.mnemonic) << c.text;
    }
}

TEST_F(OwnerDrawnMenu, TypedMnemonicInAnOpenSubMenuPicksItsItem)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, tev::test::PlainWindowClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr));
    JX_Menu menu;
    menu.LoadFromResource(0, nullptr, JXM_NO_BUILD);
    // Allocated with new and handed to the menu by AppendPopup; the test does not delete it.
    auto* sub = new JX_Menu;
    sub->LoadFromResource(0, nullptr, JXM_NO_BUILD);
    sub->AppendItem(36783, "&Copia", MF_STRING);
    sub->AppendItem(36784, "&Incolla", MF_STRING);
    menu.AppendPopup(0, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, sub, "Effetti");
    menu.AppendItem(33072, "&Proprietà", MF_STRING);
    // TrackPopup returns only when the menu closes, so the keys are queued before the call. Down
    // highlights the first entry, the sub-menu, and Right opens it.
    for (UINT vk : {VK_DOWN, VK_RIGHT}) {
        InjectKey(vk, true);
        InjectKey(vk, false);
    }
    // Escapes after the letter end the loop should the letter pick nothing.
    const auto typeThenEscape = [](char letter) {
        InjectChar(static_cast<UINT>(letter));
        // Two Escapes for two open levels: the first closes the sub-menu, the second the popup.
        for (int i = 0; i < 2; ++i) {
            InjectKey(VK_ESCAPE, true);
            InjectKey(VK_ESCAPE, false);
        }
    };
    typeThenEscape('i');
    // TPM_RETURNCMD makes the chosen id the return value. An Escape would give 0 instead.
    EXPECT_EQ(static_cast<UINT>(menu.TrackPopup(TPM_RETURNCMD, 20, 20, &owner)), 36784u);
    // Takes the Escapes that were not needed out of the queue, so that they do not close the next
    // popup at once.
    PumpWindowMessages();
    // At the top level the letter picks there.
    typeThenEscape('p');
    EXPECT_EQ(static_cast<UINT>(menu.TrackPopup(TPM_RETURNCMD, 20, 20, &owner)), 33072u);
    PumpWindowMessages();
    owner.DestroyWindow();
}

std::string& StatusLine()
{
    static std::string text;
    return text;
}

TEST_F(OwnerDrawnMenu, SelectedCommandShowsItsHelpInTheStatusBar)
{
    GetMainFrameServices().SetStatusText = [](const char* text) { StatusLine() = text; };
    JX_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(1013, nullptr, 0));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, 20, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = ::CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // The dash tells an untouched line apart from one that was set to an empty text.
    StatusLine() = "-";
    DRAWITEMSTRUCT draw{ODT_MENU, 0, 33284, ODA_SELECT, ODS_SELECTED, nullptr, dc, RECT{0, 0, 200, 20}, 0};
    menu.DrawItem(&draw);
    EXPECT_EQ(StatusLine(), "Visualizza/Nascondi");
    // Without the style bit the status line stays.
    StatusLine() = "-";
    JX_Menu quiet;
    // Since 0 would select the default style, a style without the status bit has to be given
    // explicitly.
    ASSERT_TRUE(quiet.LoadFromResource(1013, nullptr, JXM_DEFAULT_BIT));
    quiet.DrawItem(&draw);
    EXPECT_EQ(StatusLine(), "-");
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

TEST_F(OwnerDrawnMenu, AnAddedEntryDrawsTheTextItWasLastGiven)
{
    // Entries of the resource take its text; an entry the owner added keeps
    // its own, also after the caller's text is gone or the text was changed.
    JX_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(1013, nullptr, 0));
    constexpr UINT kAdded = 45678;
    std::string callers = "Traccia 1";
    ASSERT_TRUE(menu.AppendItem(kAdded, callers.c_str(), MF_STRING));
    ASSERT_EQ(SetMenuItemTextById(kAdded, &menu, "Traccia 2"), 1);
    ASSERT_EQ(SetMenuItemTextById(33284, &menu, "Altro"), 1);
    // Nine characters over nine, so the string keeps its storage and an entry still pointing there
    // would read this text.
    callers.assign("garbage!!");
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 200, 20);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (UINT id : {kAdded, 33284u}) {
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        // Passes the entry's current data on to the draw, as the system does for an owner-drawn
        // item.
        ASSERT_TRUE(menu.GetMenuItemInfo(id, &info)) << id;
        DRAWITEMSTRUCT draw{ODT_MENU, 0, id, ODA_DRAWENTIRE, 0, nullptr, dc, RECT{0, 0, 200, 20}, info.dwItemData};
        menu.DrawItem(&draw);
    }
    // The texts are read after the draw, so the check covers what DrawItem itself does to them.
    EXPECT_EQ(ItemText(menu, kAdded), "Traccia 2");
    EXPECT_NE(ItemText(menu, 33284).find("\tCtrl+X, Shift+Del"), std::string::npos)
        << "the resource's entry wins: " << ItemText(menu, 33284);
    EXPECT_EQ(ItemText(menu, 33284).find("Altro"), std::string::npos);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

// The items drawn one below the other into a 24-bit DIB.
class MenuPicture {
public:
    MenuPicture(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height makes a bottom-up DIB, which At() has to turn round.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        m_header = info.bmiHeader;
        m_dc = ::CreateCompatibleDC(nullptr);
        // The pixels belong to the bitmap, so m_bits is valid until the destructor deletes it.
        m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = ::SelectObject(m_dc, m_bitmap);
    }
    ~MenuPicture()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    HDC Dc() const { return m_dc; }
    COLORREF At(int x, int y) const
    {
        // Rows are padded to four bytes and the last one comes first. In a picture of 120 x 20,
        // the pixel (118, 1) is in stored row 18, at 18 * 360 + 118 * 3 = 6834. Bytes are in the
        // order blue, green, red. The position is not checked, so it has to lie inside the
        // picture.
        const BYTE* p = m_bits + (m_height - 1 - y) * ((m_width * 3 + 3) & ~3) + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    void SavePng(const char* name) const
    {
        // Without the environment variable no file is written, and the pixel checks run all the
        // same.
        if (const char* folder = std::getenv("TEV_SCREENSHOTS")) {
            EXPECT_TRUE(WritePngFile(std::string(folder) + "/" + name, &m_header, m_bits));
        }
    }

private:
    int m_width;
    int m_height;
    BITMAPINFOHEADER m_header{};
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    BYTE* m_bits = nullptr;
};

// The skin's colours chosen after loading reach the sub-menus the resource
// made, down to the deepest ("Ottimizzazione fotografica" > "Immagine TV").
TEST_F(OwnerDrawnMenu, SubMenusTakeTheColoursChosenAfterLoading)
{
    JX_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(1011, nullptr, 0));
    // Called on the top menu alone, after loading, so the colours found below must have been
    // passed down.
    menu.LoadSkinColors();
    JX_Menu* photo = nullptr;
    for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()) && !photo; ++i)
        if (HMENU sub = ::GetSubMenu(menu, i);
            sub && ItemText(menu, reinterpret_cast<UINT_PTR>(sub)) == "Ottimizzazione fotografica")
            photo = static_cast<JX_Menu*>(CMenu::FromHandlePermanent(sub));
    ASSERT_NE(photo, nullptr);
    auto* tv = static_cast<JX_Menu*>(CMenu::FromHandlePermanent(::GetSubMenu(*photo, 5)));
    ASSERT_NE(tv, nullptr);
    for (JX_Menu* sub : {photo, tv}) {
        EXPECT_EQ(sub->GetBackgroundColor(), kBackground);
        const RECT row{0, 0, 120, 20};
        MenuPicture picture(120, 20);
        DRAWITEMSTRUCT draw{ODT_MENU, 0, sub->GetMenuItemID(0), ODA_DRAWENTIRE, 0, nullptr, picture.Dc(), row, 0};
        sub->DrawItem(&draw);
        // A point near the top right corner, clear of the text, shows the plain background.
        EXPECT_EQ(picture.At(118, 1), kBackground);
        int ink = 0;
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 20; ++y)
                ink += picture.At(x, y) == kText;
        EXPECT_GT(ink, 5) << "its text in the skin's text colour";
    }
}

TEST_F(OwnerDrawnMenu, ItemsDrawInTheSkinColours)
{
    JX_Menu menu;
    ASSERT_TRUE(menu.LoadFromResource(1013, nullptr, 0x16));
    menu.LoadSkinColors();
    const int count = static_cast<int>(menu.GetMenuItemCount());
    // All entries are measured before any is drawn, because the picture needs the total height and
    // the greatest width first.
    std::vector<MEASUREITEMSTRUCT> sizes(count);
    int height = 0;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        sizes[i] = MEASUREITEMSTRUCT{ODT_MENU, 0, menu.GetMenuItemID(i), 0, 0, 0};
        menu.MeasureItem(&sizes[i]);
        height += static_cast<int>(sizes[i].itemHeight);
        width = std::max(width, static_cast<int>(sizes[i].itemWidth));
    }
    MenuPicture picture(width, height);
    // The second command selected, the last one checked.
    const int selected = 2;
    const int checked = count - 1;
    int top = 0;
    std::vector<RECT> rows;
    for (int i = 0; i < count; ++i) {
        const RECT row{0, top, width, top + static_cast<int>(sizes[i].itemHeight)};
        const UINT state = (i == selected ? ODS_SELECTED : 0) | (i == checked ? ODS_CHECKED : 0);
        DRAWITEMSTRUCT draw{ODT_MENU, 0, menu.GetMenuItemID(i), ODA_DRAWENTIRE, state, nullptr, picture.Dc(), row, 0};
        menu.DrawItem(&draw);
        rows.push_back(row);
        top = row.bottom;
    }
    picture.SavePng("owner-drawn-menu.png");

    const RECT sel = rows[selected];
    // Two pixels from the right edge and one below the row's top the fill is free of text.
    EXPECT_EQ(picture.At(width - 2, sel.top + 1), kSelectedBackground);
    EXPECT_EQ(picture.At(width - 2, rows[0].top + 1), kBackground);
    // The separator's two lines across the middle.
    const RECT sep = rows[1];
    // The separator is 10 high, so the lines lie at 5 and 6 from its top, and the background is
    // checked at 3.
    const int middle = sep.top + (sep.bottom - sep.top) / 2;
    EXPECT_EQ(picture.At(width / 2, middle), RGB(128, 128, 128));
    EXPECT_EQ(picture.At(width / 2, middle + 1), RGB(192, 192, 192));
    EXPECT_EQ(picture.At(width / 2, middle - 2), kBackground);
    // The check mark in the check column (left + 4 + 3 ... + 10) in the text colour.
    const RECT check = rows[checked];
    int marked = 0;
    for (int x = 4; x < 18; ++x)
        for (int y = check.top; y < check.bottom; ++y)
            marked += picture.At(x, y) == kText;
    EXPECT_GE(marked, 12);
    // The same columns of an unchecked row hold no text colour, so the pixels counted above come
    // from the check mark and not from the label.
    int unmarked = 0;
    for (int x = 4; x < 18; ++x)
        for (int y = rows[0].top; y < rows[0].bottom; ++y)
            unmarked += picture.At(x, y) == kText;
    EXPECT_EQ(unmarked, 0);
    // The selected row's text in the selected text colour, the shortcut
    // column of the row with shortcuts drawn at the right.
    int selectedInk = 0;
    for (int x = 0; x < width; ++x)
        for (int y = sel.top; y < sel.bottom; ++y)
            selectedInk += picture.At(x, y) == kSelectedText;
    EXPECT_GT(selectedInk, 5);
    int shortcutInk = 0;
    // Row 4 is the entry with the shortcut text. Only the right half is searched, and any pixel
    // that is not background counts.
    const RECT shortcutRow = rows[4];
    for (int x = width / 2; x < width; ++x)
        for (int y = shortcutRow.top; y < shortcutRow.bottom; ++y)
            shortcutInk += picture.At(x, y) != kBackground;
    EXPECT_GT(shortcutInk, 10);
    RECT drawn{};
    // The menu was never opened as a popup, so the rectangle is the one given to DrawItem.
    EXPECT_TRUE(menu.GetItemRect(menu.GetMenuItemID(selected), &drawn));
    EXPECT_EQ(drawn.top, sel.top);
}

} // namespace
