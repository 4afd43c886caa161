// The compiled resources of resources/ui: menus with their submenus,
// accelerator tables, dialog templates and icons, by id and by name.
#include "UserTestSupport.h"

#include "ResourceIds.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Items are addressed by position throughout, because popups and separators cannot be told apart
// by command id. The test destroys the first menu itself, since each load hands out a new one.
TEST(CompiledResources, MenuWithSubmenusStatesAndTexts)
{
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    char text[64];
    GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    GetMenuString(file, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Nuovo\tCtrl+N");
    EXPECT_EQ(GetMenuItemID(file, 0), 0xE100u) << "ID_FILE_NEW";
    // Compared whole, not masked, so a separator that also carried a grayed or checked bit would
    // fail.
    EXPECT_EQ(GetMenuState(file, 5, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 4), 0), 0xE140u) << "ID_APP_ABOUT";
    EXPECT_NE(LoadMenu(nullptr, "IDR_MAINFRAME"), menu) << "by name, and a new menu each time";
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(9999)), nullptr);
    DestroyMenu(menu);
}

// The indexes below rely on the table keeping its resource order. Flags are compared whole, so an
// extra modifier fails as surely as a missing one.
TEST(CompiledResources, AcceleratorTableIsShared)
{
    HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAccelerators(nullptr, "IDR_MAINFRAME"), table);
    ACCEL entries[32];
    // The buffer has room for 32 entries, so a result of 18 is the full table and not a cut-off
    // copy.
    int n = CopyAcceleratorTable(table, entries, 32);
    ASSERT_EQ(n, 18);
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
    // With FVIRTKEY the key is a virtual-key code, and for letters that equals the uppercase ASCII
    // character.
    EXPECT_EQ(entries[0].key, 'N');
    EXPECT_EQ(entries[0].cmd, 0xE100);
    EXPECT_EQ(entries[9].fVirt, FVIRTKEY | FSHIFT);
    EXPECT_EQ(entries[9].key, VK_F6);
    EXPECT_EQ(entries[10].fVirt, FVIRTKEY | FCONTROL | FSHIFT | FALT);
    EXPECT_EQ(entries[10].key, 'L');
    // Above 32767, so the command must stay an unsigned 16-bit value; read as signed, 34229 would
    // become -31307.
    EXPECT_EQ(entries[10].cmd, 34229);
    EXPECT_EQ(entries[12].fVirt, FVIRTKEY | FALT);
    // The same key as entry 10; only the modifiers choose between the two commands.
    EXPECT_EQ(entries[12].key, 'L');
    EXPECT_EQ(entries[12].cmd, 33510); // the length dialog of the selection
    EXPECT_EQ(entries[13].key, 'A');
    EXPECT_EQ(entries[13].cmd, 35304); // the video allocator debug window
    EXPECT_EQ(entries[14].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(entries[14].key, VK_DELETE);
    EXPECT_EQ(entries[14].cmd, 33499); // the hard-disk cleaning wizard

    // A frame that swaps the loaded table for one of its own leaves the
    // shared one to the next frame that loads it.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME)), table);
    // A null buffer with size 0 asks for the number of entries without copying, here proving that
    // the refused destroy left all 18 in place.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 18);
    HACCEL own = CreateAcceleratorTable(entries, 2);
    EXPECT_TRUE(DestroyAcceleratorTable(own));
    // A table made at run time really goes away: its old handle now counts 0 entries.
    EXPECT_EQ(CopyAcceleratorTable(own, nullptr, 0), 0);
}

TEST(CompiledResources, DialogTemplateKeepsItsControlsInOrder)
{
    const ResourceDialog* about = FindResourceDialog(MAKEINTRESOURCE(IDD_ABOUTBOX));
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->caption, "Informazioni su tev4");
    EXPECT_EQ(about->cx, 200);
    EXPECT_EQ(about->pointSize, 8);
    // Asserted, not just expected, because the lines below index up to items[3].
    ASSERT_EQ(about->count, 4);
    EXPECT_STREQ(about->items[2].className, "Button");
    // The comparison is byte by byte, so the accented letter must be stored in the encoding this
    // literal compiles to.
    EXPECT_STREQ(about->items[2].text, "&Non mostrare più all'avvio");
    // BS_AUTOCHECKBOX is a value in the low style bits, not a flag of its own, so only equality
    // tells it from other button types.
    EXPECT_EQ(about->items[2].style, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP);
    EXPECT_EQ(about->items[3].id, IDOK);
    // The id -1 is held as 16 bits without sign extension, giving 65535.
    EXPECT_EQ(about->items[0].id, 0xFFFF) << "IDC_STATIC";
}

// The icon is drawn over pure green, a colour neither the face nor the triangle has, so each
// probed pixel shows whether it came from the icon or from below.
TEST(CompiledResources, IconIsBlendedWithItsAlpha)
{
    HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, "IDR_MAINFRAME"), icon);
    SIZE size{};
    ASSERT_TRUE(GetIconSize(icon, &size));
    EXPECT_EQ(size.cx, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height makes the bitmap top-down, with row 0 at the top.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 32, 32};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0)) << "the transparent corner shows what was below";
    EXPECT_EQ(GetPixel(dc, 3, 16), RGB(40, 110, 200)) << "the blue face";
    EXPECT_EQ(GetPixel(dc, 14, 16), RGB(255, 255, 255)) << "the white triangle";
    // The bitmap has to leave the DC before it is deleted, as GDI does not delete a bitmap that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(green);
    DeleteObject(target);
    DeleteDC(dc);
    EXPECT_TRUE(DestroyIcon(icon));
}

// A loaded cursor is the handle that MakeCursorHandle gives for its id, so the images can be
// fetched without loading first.
TEST(CompiledResources, ProgramCursorsCarryTheirImageAndHotSpot)
{
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1030)), MakeCursorHandle(1030));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1029)), nullptr) << "no such cursor";
    EXPECT_EQ(LoadCursor(nullptr, IDC_SIZEWE), MakeCursorHandle(32644));
    CursorImage image;
    // The standard arrow loads as a cursor but has no image to hand out.
    EXPECT_FALSE(GetCursorImage(LoadCursor(nullptr, IDC_ARROW), &image));
    ASSERT_TRUE(GetCursorImage(MakeCursorHandle(1030), &image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotSpot.x, 13);
    EXPECT_EQ(image.hotSpot.y, 7);
    ASSERT_EQ(image.pixels.size(), 32u * 32u);
    // The top byte of a pixel word is its alpha.
    EXPECT_EQ(image.pixels[0] >> 24, 0u) << "a transparent corner";
    // The pointer's tip at the top left of the object cursor: black, opaque.
    ASSERT_TRUE(GetCursorImage(MakeCursorHandle(1019), &image));
    EXPECT_EQ(image.pixels[0], 0xFF000000u);
    // Rows are 32 pixels wide, so index 31 * 32 + 31 = 1023 is the bottom right corner.
    EXPECT_EQ(image.pixels[31 * 32 + 31] >> 24, 0u);
}

} // namespace
