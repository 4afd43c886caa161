/*
 * Stores images as premultiplied pixels and hands the lists out as opaque handles. Adding cuts a
 * bitmap into cells and turns a mask, a key colour or the bitmap's own alpha into coverage;
 * drawing and icon making work on a styled copy in a DIB section. Each function looks its handle
 * up in the set of live lists and answers with a failure value when it is not there. The mutex
 * covers that set and not the lists' contents, so one list must not be changed while another
 * thread uses it.
 */
#include "platform/user/ImageList.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct ImageList {
    int cx = 16;
    int cy = 16;
    UINT flags = 0;
    COLORREF background = CLR_NONE;
    std::vector<std::vector<uint32_t>> images; // premultiplied 0xAARRGGBB, top-down
};

std::mutex g_listsMutex;
std::set<ImageList*> g_lists;

// The handle is compared with the live lists and not dereferenced, so a null or destroyed one
// gives null.
ImageList* Get(HIMAGELIST h)
{
    auto* list = reinterpret_cast<ImageList*>(h);
    std::lock_guard lock(g_listsMutex);
    return g_lists.count(list) ? list : nullptr;
}

// The bitmap's pixels as 32-bit top-down words; false when it is no bitmap.
bool ReadPixels(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* pixels)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return false;
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    pixels->assign(static_cast<size_t>(bm.bmWidth) * bm.bmHeight, 0);
    BITMAPINFO info{};
    // The negative height asks for top-down rows, so pixel (x, y) is at y * width + x.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels->data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    return lines > 0;
}

// Scales each colour by the alpha, the form AlphaBlend expects: 0x80C80000 becomes 0x80640000,
// since 200 * 128 / 255 is 100.
uint32_t Premultiply(uint32_t p)
{
    uint32_t a = p >> 24;
    auto ch = [&](int shift) { return (((p >> shift) & 0xFF) * a / 255) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

// Cuts the bitmap into images; `transparent(i)` tells which pixels are not
// part of them.
template <class Transparent>
int AddImages(ImageList* list, HBITMAP image, int at, Transparent transparent)
{
    int width, height;
    std::vector<uint32_t> pixels;
    if (!list || !ReadPixels(image, &width, &height, &pixels))
        return -1;
    // A 32-bit bitmap whose alpha bytes are all 0 would be invisible if taken literally, so it is
    // treated as having no alpha and made opaque below.
    bool ownAlpha = (list->flags & 0xFE) == ILC_COLOR32 &&
                    std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
    // A width of 50 with 16 pixel cells gives 3 images and drops the last 2 columns of pixels. A
    // bitmap narrower than one cell still gives one image, transparent where the bitmap does not
    // reach.
    int count = std::max(1, width / list->cx);
    // A negative position appends; otherwise images are overwritten from there on, and those that
    // would fall past the list's end are dropped.
    int first = at < 0 ? static_cast<int>(list->images.size()) : at;
    for (int n = 0; n < count; ++n) {
        std::vector<uint32_t> img(static_cast<size_t>(list->cx) * list->cy, 0);
        for (int y = 0; y < std::min(height, list->cy); ++y)
            for (int x = 0; x < list->cx && n * list->cx + x < width; ++x) {
                // Counts in the whole bitmap, not in the cell, because the transparency test looks
                // up its own pixels by this number.
                size_t src = static_cast<size_t>(y) * width + n * list->cx + x;
                uint32_t p = pixels[src];
                if (transparent(src))
                    p = 0;
                else if (!ownAlpha)
                    p |= 0xFF000000u;
                img[static_cast<size_t>(y) * list->cx + x] = Premultiply(p);
            }
        if (at < 0)
            list->images.push_back(std::move(img));
        else if (static_cast<size_t>(at + n) < list->images.size())
            list->images[static_cast<size_t>(at + n)] = std::move(img);
    }
    return first;
}

int AddWithMask(ImageList* list, HBITMAP image, HBITMAP mask, int at)
{
    int mw = 0, mh = 0;
    std::vector<uint32_t> bits;
    // The mask counts only for a list made with ILC_MASK. It is looked up by the image's pixel
    // number, so it must be as wide as the image; pixels beyond its end are kept.
    bool masked = mask && (list && (list->flags & ILC_MASK)) && ReadPixels(mask, &mw, &mh, &bits);
    // A mask pixel that reads white (1 in a monochrome mask) is transparent.
    return AddImages(list, image, at, [&](size_t i) { return masked && i < bits.size() && (bits[i] & 0xFFFFFF) != 0; });
}

// A premultiplied pixel over an opaque colour.
uint32_t Over(uint32_t over, COLORREF under)
{
    // The upper colour is already scaled by its alpha, so only the lower one is weighted. Half red
    // 0x80800000 over white gives 128 + 127 for red and 127 for the others: 0xFFFF7F7F.
    uint32_t rest = 255 - (over >> 24);
    auto ch = [&](int shift, BYTE u) {
        return std::min<uint32_t>(255, ((over >> shift) & 0xFF) + u * rest / 255) << shift;
    };
    return 0xFF000000u | ch(16, GetRValue(under)) | ch(8, GetGValue(under)) | ch(0, GetBValue(under));
}

// Half the highlight colour mixed into a pixel, keeping its coverage.
uint32_t Highlighted(uint32_t p, COLORREF highlight)
{
    uint32_t a = p >> 24;
    // The highlight is scaled by the pixel's alpha first, so the result stays premultiplied and
    // fully transparent pixels stay empty.
    auto ch = [&](int shift, BYTE h) { return ((((p >> shift) & 0xFF) + h * a / 255) / 2) << shift; };
    return (a << 24) | ch(16, GetRValue(highlight)) | ch(8, GetGValue(highlight)) | ch(0, GetBValue(highlight));
}

} // namespace

// The initial size and growth arguments are ignored, as the vector grows by itself.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto* list = new ImageList{cx, cy, flags, CLR_NONE, {}};
    std::lock_guard lock(g_listsMutex);
    g_lists.insert(list);
    return reinterpret_cast<HIMAGELIST>(list);
}

BOOL ImageList_Destroy(HIMAGELIST h)
{
    ImageList* list = Get(h);
    if (!list)
        return FALSE;
    {
        std::lock_guard lock(g_listsMutex);
        // Out of the set before it is deleted, so that Get cannot return a list that is gone.
        g_lists.erase(list);
    }
    delete list;
    return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) { return AddWithMask(Get(h), image, mask, -1); }

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF maskColor)
{
    ImageList* list = Get(h);
    std::vector<uint32_t> pixels;
    int width, height;
    if (!list || !ReadPixels(image, &width, &height, &pixels))
        return -1;
    // A COLORREF has red in its low byte, the pixels have blue there. Pure red, 0x0000FF as a
    // COLORREF, becomes the key 0xFF0000.
    uint32_t key = (GetRValue(maskColor) << 16) | (GetGValue(maskColor) << 8) | GetBValue(maskColor);
    return AddImages(list, image, -1, [&](size_t i) { return (pixels[i] & 0xFFFFFF) == key; });
}

BOOL ImageList_Replace(HIMAGELIST h, int index, HBITMAP image, HBITMAP mask)
{
    ImageList* list = Get(h);
    // Checked here because AddWithMask would take a negative index as a request to append.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->images.size())
        return FALSE;
    return AddWithMask(list, image, mask, index) >= 0;
}

BOOL ImageList_Remove(HIMAGELIST h, int index)
{
    ImageList* list = Get(h);
    if (!list || index >= static_cast<int>(list->images.size()))
        return FALSE;
    // A negative index empties the list. Removing a single image moves the later ones down by one,
    // so indexes kept elsewhere shift.
    if (index < 0)
        list->images.clear();
    else
        list->images.erase(list->images.begin() + index);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST h)
{
    ImageList* list = Get(h);
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy)
{
    ImageList* list = Get(h);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF color)
{
    ImageList* list = Get(h);
    if (!list)
        return CLR_NONE;
    COLORREF old = list->background;
    list->background = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h)
{
    ImageList* list = Get(h);
    return list ? list->background : CLR_NONE;
}

namespace {

// One image, after the drawing styles, as a 32-bit top-down DIB section of
// premultiplied pixels; null for a bad list or index.
HBITMAP StyledImage(HIMAGELIST h, int index, HDC dc, UINT style)
{
    ImageList* list = Get(h);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->images.size())
        return nullptr;
    // A copy, so the styles do not change the stored image.
    std::vector<uint32_t> img = list->images[static_cast<size_t>(index)];
    for (uint32_t& p : img) {
        // The order matters: the mask reduces the image to black where it has any coverage, the
        // highlight tints that, and the background fills in last. With ILD_TRANSPARENT or no
        // background colour the uncovered pixels stay transparent.
        if (style & ILD_MASK)
            p = (p >> 24) ? 0xFF000000u : 0;
        if (style & ILD_BLEND50)
            p = Highlighted(p, GetSysColor(COLOR_HIGHLIGHT));
        if (!(style & ILD_TRANSPARENT) && list->background != CLR_NONE)
            p = Over(p, list->background);
    }
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), list->cx, -list->cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows of 32-bit pixels need no padding and both sides are top-down, so one copy fills the
    // bitmap.
    if (dib)
        std::copy(img.begin(), img.end(), static_cast<uint32_t*>(bits));
    return dib;
}

} // namespace

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC dc, int x, int y, UINT style)
{
    HBITMAP dib = dc ? StyledImage(h, index, dc, style) : nullptr;
    if (!dib)
        return FALSE;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(h, &cx, &cy);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, dib);
    // The constant 255 adds no fading; AC_SRC_ALPHA uses the coverage stored in each premultiplied
    // pixel.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, cx, cy, src, 0, 0, cx, cy, bf);
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib);
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT flags)
{
    // ILD_TRANSPARENT is forced so that the list's background colour does not become part of the
    // icon.
    HBITMAP dib = StyledImage(h, index, nullptr, flags | ILD_TRANSPARENT);
    HICON icon = dib ? CreateIconFromPremultiplied(dib) : nullptr;
    // On success the bitmap is left to the icon; without an icon it has to be deleted here.
    if (dib && !icon)
        DeleteObject(dib);
    return icon;
}
