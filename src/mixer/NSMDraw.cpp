/*
 * Paints skin bitmaps into a GDI device context: whole, in parts, stretched by columns, tiled,
 * grabbed from the screen or composed of two layers. The drawing routines turn layout coordinates
 * into device pixels with the scales in the shared MixerState, unless kDrawUnscaled says that the
 * position is in device pixels already. A DIB is then locked through DibView and goes to the
 * keyed/grey pixel route, an unscaled copy, a GDI stretch or the 24-bit resampler. Two 32-bit
 * pictures made on the way, keyedCopy and unscaledCopy, stay in the NSMBitmap and are reused by
 * later drawings.
 */
#include "mixer/NSMDraw.h"

#include "mixer/MixerState.h"

#include "core/Memory.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kFixedOne = 0x10000; // 16.16 fixed point

// The cast drops the fraction, so 10 at a zoom of 0.75 gives 7. Sizes scaled on their own can
// therefore fall a pixel short of the distance between two scaled edges.
int Scaled(int coordinate, double zoom) { return static_cast<int>(coordinate * zoom); }

// A locked DIB block: its header, colour table and bottom-up rows.
class DibView {
public:
    explicit DibView(HGLOBAL block) : m_block(block)
    {
        m_info = static_cast<BITMAPINFO*>(GlobalLock(block));
        if (!m_info)
            return;
        // The count is taken as stored and not worked out from the bit count, so a block must have
        // biClrUsed filled in. NSMReadDIBHeader does this: an 8-bit file that gives 0 gets 256.
        // With a wrong count the rows would seem to start at the wrong byte.
        const size_t colours = m_info->bmiHeader.biClrUsed;
        m_bits = reinterpret_cast<BYTE*>(m_info) + m_info->bmiHeader.biSize + colours * sizeof(RGBQUAD);
        // The drawing layer reads a whole colour table (or three masks)
        // after the header, whatever the DIB holds: it gets a full copy.
        std::memcpy(m_full.data(), m_info, sizeof(BITMAPINFOHEADER) + std::min<size_t>(colours, 256) * sizeof(RGBQUAD));
    }
    ~DibView()
    {
        // Balances the lock of the constructor, and only when that lock succeeded.
        if (m_info)
            GlobalUnlock(m_block);
    }
    // A copy would unlock the same block a second time, so the view cannot be copied.
    DibView(const DibView&) = delete;
    DibView& operator=(const DibView&) = delete;

    // The GDI calls get this padded copy of the header, while Header() and Bits() point into the
    // locked block and are valid only as long as the view lives.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(m_full.data()); }
    const BITMAPINFOHEADER& Header() const { return m_info->bmiHeader; }
    const BYTE* Bits() const { return m_bits; }
    // Rows are padded to a multiple of four bytes: a 24-bit row of 5 pixels has 15 bytes of colour
    // and a stride of 16.
    int64_t Stride() const { return NSMDIBRowSize(&m_info->bmiHeader); }
    bool Is24Bit() const { return m_info->bmiHeader.biBitCount == 24 && m_info->bmiHeader.biCompression == BI_RGB; }
    // A pixel of a 24-bit DIB by top-down row.
    const BYTE* Pixel(int column, int row) const
    {
        // Row 0 is the top of the picture but the last one in memory: with a height of 10 it is
        // stored row 9. The three bytes per column hold for 24-bit DIBs only, so callers test
        // Is24Bit() first.
        return m_bits + (Header().biHeight - 1 - row) * Stride() + column * 3;
    }

private:
    HGLOBAL m_block;
    BITMAPINFO* m_info = nullptr;
    BYTE* m_bits = nullptr;
    // Room for 256 colours and three masks, 259 entries in all. It starts zeroed, so whatever the
    // DIB does not fill reads as 0.
    std::array<BYTE, sizeof(BITMAPINFOHEADER) + 259 * sizeof(RGBQUAD)> m_full{};
};

// Copies from an off-screen device bitmap, unscaled.
void BlitDeviceBitmap(const NSMBitmap* bitmap, HDC dc, int x, int y, int sourceX, int sourceY, int width, int height)
{
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap->deviceBitmap);
    BitBlt(dc, x, y, width, height, memory, sourceX, sourceY, SRCCOPY);
    // The bitmap has to leave the memory DC before the DC is deleted; it belongs to the NSMBitmap
    // and is drawn again later.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// The part's pixels in a 32-bit picture: the key colour's at alpha 0 when
// transparent, grey values when grey, the rest opaque.
HBITMAP MakePixelPicture(const DibView& dib, COLORREF key, const RECT& part, bool transparent, bool grey)
{
    // The part must lie inside the DIB, since Pixel() checks no bounds. The picture is only as
    // large as the part, with its top left pixel at 0,0.
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    GdiPixelBuffer buffer;
    HBITMAP picture = GdiCreateBitmap32(width, height, &buffer);
    if (!picture)
        return nullptr;
    for (int row = 0; row < height; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(buffer.rows + row * buffer.pitch);
        for (int column = 0; column < width; ++column) {
            const BYTE* pixel = dib.Pixel(part.left + column, part.top + row);
            BYTE blue = pixel[0], green = pixel[1], red = pixel[2];
            // The key is compared with the colours as stored, before any greying, so a pixel that
            // merely turns into the key's grey value stays visible.
            if (transparent && RGB(red, green, blue) == key) {
                // Colour and alpha are both cleared because AlphaBlend expects colours already
                // multiplied by their alpha; a colour left at alpha 0 would still be added to the
                // background.
                out[column] = 0;
                continue;
            }
            // Plain mean of the three channels: 30, 60 and 90 all become 60.
            if (grey)
                blue = green = red = static_cast<BYTE>((pixel[0] + pixel[1] + pixel[2]) / 3);
            out[column] = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
        }
    }
    // Ownership passes to the caller, which deletes the picture or keeps it in the bitmap.
    return picture;
}

// Pixel by pixel at unity: the key colour skipped when transparent, grey
// values when grey. The top source row lands one row below y. A plain
// transparent drawing keeps its keyed picture for the next time.
void DrawPixels(const DibView& dib, NSMBitmap* bitmap, HDC dc, int x, int y, const RECT& part, bool transparent,
                bool grey)
{
    // RGB() leaves the top byte at 0, so that byte is cleared in the key too; otherwise the two
    // could never match.
    const COLORREF key = bitmap->keyColour & 0xFFFFFF;
    const bool kept = transparent && !grey;
    // The kept picture has the old key's pixels cut out, so a changed key makes it useless and it
    // is built anew below.
    if (kept && bitmap->keyedCopy && bitmap->keyedColour != key) {
        DeleteObject(bitmap->keyedCopy);
        bitmap->keyedCopy = nullptr;
    }
    const RECT whole{0, 0, dib.Header().biWidth, dib.Header().biHeight};
    HBITMAP picture = kept ? bitmap->keyedCopy : MakePixelPicture(dib, key, part, transparent, grey);
    if (kept && !picture) {
        // The kept picture covers the whole DIB, not just the part asked for now, so later calls
        // can draw any other part from it.
        picture = bitmap->keyedCopy = MakePixelPicture(dib, key, whole, true, false);
        bitmap->keyedColour = key;
    }
    if (!picture)
        return;
    // A kept picture is addressed by the part's own coordinates, a temporary one from 0,0 because
    // it holds nothing but the part.
    const RECT source = kept ? part : RECT{0, 0, part.right - part.left, part.bottom - part.top};
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    // The constant alpha of 255 changes nothing, which leaves the alpha of each pixel to decide.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y + 1, part.right - part.left, part.bottom - part.top, memory, source.left, source.top,
               part.right - part.left, part.bottom - part.top, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    // A kept picture now belongs to the bitmap; only the temporary one is deleted here.
    if (!kept)
        DeleteObject(picture);
}

// The DIB converted once to 32 bits, so that unscaled drawing is a plain copy.
HBITMAP UnscaledCopy(NSMBitmap* bitmap, const DibView& dib)
{
    // The copy is handed out without comparing it with the DIB, so code that changes the DIB's
    // pixels has to drop unscaledCopy as well.
    if (bitmap->unscaledCopy)
        return bitmap->unscaledCopy;
    const BITMAPINFOHEADER& header = dib.Header();
    GdiPixelBuffer pixels;
    HBITMAP copy = GdiCreateBitmap32(header.biWidth, header.biHeight, &pixels);
    if (!copy)
        return nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, copy);
    // GDI converts from the DIB's own format through its colour table, so this serves bitmaps of 8
    // bits as well as 24.
    SetDIBitsToDevice(memory, 0, 0, header.biWidth, header.biHeight, 0, 0, 0, header.biHeight, dib.Bits(), dib.Info(),
                      DIB_RGB_COLORS);
    SelectObject(memory, old);
    DeleteDC(memory);
    bitmap->unscaledCopy = copy;
    return copy;
}

// A resampled copy of a part of a 24-bit DIB, drawn opaque.
void DrawScaledPart(NSMBitmap* bitmap, const DibView& dib, HDC dc, int deviceX, int deviceY, const RECT& part,
                    int deviceWidth, int deviceHeight)
{
    // Small parts can scale to nothing: a width of 1 at 0.5 becomes 0.
    if (deviceWidth <= 0 || deviceHeight <= 0)
        return;
    if (deviceWidth == part.right - part.left && deviceHeight == part.bottom - part.top) {
        // Unscaled: the resampler would only copy the rows.
        if (HBITMAP copy = UnscaledCopy(bitmap, dib)) {
            // The copy is top-down for BitBlt, so the part's left and top are used directly,
            // without the bottom-up conversion of the DIB calls below.
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, copy);
            BitBlt(dc, deviceX, deviceY, deviceWidth, deviceHeight, memory, part.left, part.top, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        return;
    }
    if (!dib.Is24Bit()) {
        // Bitmaps with a colour table are stretched as they are.
        StretchDIBits(dc, deviceX, deviceY, deviceWidth, deviceHeight, part.left, dib.Header().biHeight - part.bottom,
                      part.right - part.left, part.bottom - part.top, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    BITMAPINFOHEADER scaledHeader;
    // The buffer for the scaled rows belongs to this function and is released with DebugFree once
    // it is drawn.
    BYTE* scaled = static_cast<BYTE*>(NSMInitDIB24(&scaledHeader, deviceWidth, deviceHeight));
    if (!scaled)
        return;
    // This header describes the part alone, so that the resampler spreads just its width and
    // height over the destination. The row size that follows from the smaller width is not that of
    // the DIB, which is why the real stride is passed separately.
    BITMAPINFOHEADER partHeader = dib.Header();
    partHeader.biWidth = part.right - part.left;
    partHeader.biHeight = part.bottom - part.top;
    // Points at the part's lowest row, the first in memory. With a DIB height of 100 and
    // part.bottom at 30, the 70 rows below the part are skipped.
    const BYTE* partBits = dib.Bits() + (dib.Header().biHeight - part.bottom) * dib.Stride() + part.left * 3;
    NSMResampleDIB24(&partHeader, partBits, &scaledHeader, scaled, 0, 0, deviceWidth, deviceHeight,
                     static_cast<int>(dib.Stride()));
    // The drawing layer reads three colour masks after any header.
    struct {
        BITMAPINFO info;
        RGBQUAD masks[3];
    } scaledInfo{};
    scaledInfo.info.bmiHeader = scaledHeader;
    SetDIBitsToDevice(dc, deviceX, deviceY, deviceWidth, deviceHeight, 0, 0, 0, deviceHeight, scaled, &scaledInfo.info,
                      DIB_RGB_COLORS);
    DebugFree(scaled);
}

// The kinds whose picture NSMDrawBitmap takes from the dib block; off-screen bitmaps hold a device
// bitmap instead.
bool IsDibKind(int32_t kind) { return kind == kBitmapFile || kind == kBitmapTransparent || kind == kBitmapStretchAnd; }

bool DrawsPixelByPixel(int flags, bool transparent, bool grey, const MixerState& state)
{
    // Both scales must be above 0.99 unless the caller asks for unscaled drawing. Otherwise the
    // callers go on to their opaque or stretching routes, where neither the key colour nor grey is
    // applied.
    return (transparent || grey) && ((flags & kDrawUnscaled) || (state.drawScaleX > 0.99 && state.drawScaleY > 0.99));
}

} // namespace

void NSMDrawBitmap(NSMBitmap* bitmap, HDC dc, int x, int y, RECT* sourceRect, int flags)
{
    if (!bitmap)
        return;
    // A rectangle whose right edge is 0 counts as none and the whole bitmap is drawn.
    if (sourceRect && sourceRect->right != 0) {
        NSMDrawBitmapPart(bitmap, dc, x, y, sourceRect, flags);
        return;
    }
    const MixerState& state = GetMixerState();
    const bool unscaled = flags & kDrawUnscaled;
    const int deviceX = unscaled ? x : Scaled(x, state.drawScaleX);
    const int deviceY = unscaled ? y : Scaled(y, state.drawScaleY);
    // Only the position of an off-screen bitmap is scaled. Its pixels are copied one to one, since
    // they were taken from or drawn for the device.
    if (bitmap->kind == kBitmapOffscreen) {
        SetBkMode(dc, bitmap->backgroundMode);
        BlitDeviceBitmap(bitmap, dc, deviceX, deviceY, 0, 0, bitmap->width, bitmap->height);
        return;
    }
    if (!IsDibKind(bitmap->kind))
        return;
    SetBkMode(dc, bitmap->backgroundMode);
    if (!bitmap->dib)
        return;
    DibView dib(bitmap->dib);
    const BITMAPINFOHEADER& header = dib.Header();
    const bool transparent = bitmap->kind == kBitmapTransparent || (flags & kDrawTransparent);
    const bool grey = flags & kDrawGrey;
    const RECT whole{0, 0, header.biWidth, header.biHeight};
    if (DrawsPixelByPixel(flags, transparent, grey, state)) {
        if (dib.Is24Bit())
            DrawPixels(dib, bitmap, dc, deviceX, deviceY, whole, transparent, grey);
    } else if (unscaled) {
        SetDIBitsToDevice(dc, deviceX, deviceY, header.biWidth, header.biHeight, 0, 0, 0, header.biHeight, dib.Bits(),
                          dib.Info(), DIB_RGB_COLORS);
    } else if (bitmap->kind == kBitmapStretchAnd) {
        // SRCAND combines the source with what is already there: white source pixels leave the
        // background as it is, black ones turn it black.
        StretchDIBits(dc, deviceX, deviceY, Scaled(header.biWidth, state.drawScaleX),
                      Scaled(header.biHeight, state.drawScaleY), 0, 0, header.biWidth, header.biHeight, dib.Bits(),
                      dib.Info(), DIB_RGB_COLORS, SRCAND);
    } else {
        DrawScaledPart(bitmap, dib, dc, deviceX, deviceY, whole, Scaled(header.biWidth, state.drawScaleX),
                       Scaled(header.biHeight, state.drawScaleY));
    }
}

void NSMDrawBitmapPart(NSMBitmap* bitmap, HDC dc, int x, int y, RECT* sourceRect, int flags)
{
    if (!bitmap || !sourceRect)
        return;
    const MixerState& state = GetMixerState();
    const bool unscaled = flags & kDrawUnscaled;
    // Scaled drawing below a tenth in either direction is skipped altogether; unscaled drawing
    // does not depend on the scales.
    if (!unscaled && (state.drawScaleX < 0.1 || state.drawScaleY < 0.1))
        return;
    const int deviceX = unscaled ? x : Scaled(x, state.drawScaleX);
    const int deviceY = unscaled ? y : Scaled(y, state.drawScaleY);
    RECT& part = *sourceRect;
    if (bitmap->kind == kBitmapOffscreen) {
        BlitDeviceBitmap(bitmap, dc, deviceX, deviceY, part.left, part.top, part.right - part.left,
                         part.bottom - part.top);
        return;
    }
    // Bitmaps of kind kBitmapStretchAnd are drawn only as a whole, by NSMDrawBitmap.
    if (bitmap->kind != kBitmapFile && bitmap->kind != kBitmapTransparent)
        return;
    if (!bitmap->dib)
        return;
    DibView dib(bitmap->dib);
    const BITMAPINFOHEADER& header = dib.Header();
    // The clipping is written back into the caller's rectangle. A caller that needs its rectangle
    // afterwards must pass a copy, as NSMTileBitmap and NSMComposeBitmap do.
    part.right = std::min<LONG>(part.right, header.biWidth);
    part.bottom = std::min<LONG>(part.bottom, header.biHeight);
    if (part.left < 0 || part.top < 0 || part.right <= part.left || part.bottom <= part.top)
        return;
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    const bool transparent = bitmap->kind == kBitmapTransparent || (flags & kDrawTransparent);
    const bool grey = flags & kDrawGrey;
    if (DrawsPixelByPixel(flags, transparent, grey, state)) {
        if (dib.Is24Bit())
            DrawPixels(dib, bitmap, dc, deviceX, deviceY, part, transparent, grey);
    } else if (unscaled) {
        // The source position counts from the bottom row of the DIB, hence the height less
        // part.bottom.
        SetDIBitsToDevice(dc, deviceX, deviceY, width, height, part.left, header.biHeight - part.bottom, 0,
                          header.biHeight, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
    } else {
        // From the scaled edges, so that neighbouring parts meet without gaps.
        const int deviceWidth = Scaled(x + width, state.drawScaleX) - deviceX;
        // At a scale of 0.75, two parts 10 high at y 0 and 10 get the edges 0, 7 and 15, so they
        // are 7 and 8 pixels high. Scaling each height alone would give 7 twice and leave a row
        // open before whatever starts at 20.
        const int deviceHeight = Scaled(y + height, state.drawScaleY) - deviceY;
        DrawScaledPart(bitmap, dib, dc, deviceX, deviceY, part, deviceWidth, deviceHeight);
    }
}

// Stretches the columns from sourceLeft to sourceRight, over the full bitmap height, to the width
// between layoutLeft and layoutRight. Those two give only a width; the place comes from x and y.
// An off-screen bitmap ignores the columns and is copied whole.
void NSMDrawBitmapColumns(NSMBitmap* bitmap, HDC dc, int x, int y, int layoutLeft, int layoutRight, int sourceLeft,
                          int sourceRight)
{
    if (!bitmap)
        return;
    const MixerState& state = GetMixerState();
    const int deviceX = Scaled(x, state.drawScaleX);
    const int deviceY = Scaled(y, state.drawScaleY);
    if (bitmap->kind == kBitmapOffscreen) {
        BlitDeviceBitmap(bitmap, dc, deviceX, deviceY, 0, 0, bitmap->width, bitmap->height);
        return;
    }
    if (bitmap->kind != kBitmapFile || !bitmap->dib)
        return;
    DibView dib(bitmap->dib);
    const BITMAPINFOHEADER& header = dib.Header();
    sourceLeft = std::clamp<int>(sourceLeft, 0, header.biWidth);
    // Must follow the clamp of sourceLeft, which serves as the lower bound here: the column count
    // then cannot be negative. For a bitmap 300 wide, -5 to 400 becomes 0 to 300.
    sourceRight = std::clamp<int>(sourceRight, sourceLeft, header.biWidth);
    StretchDIBits(dc, deviceX, deviceY, Scaled(layoutRight - layoutLeft, state.drawScaleX),
                  Scaled(header.biHeight, state.drawScaleY), sourceLeft, 0, sourceRight - sourceLeft, header.biHeight,
                  dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
}

// Repeats a tile from fromX up to, but not including, toX. All positions are device pixels, as the
// pieces are drawn with kDrawUnscaled.
void NSMTileBitmap(NSMBitmap* bitmap, HDC dc, int fromX, int toX, int y, const RECT* sourceRect)
{
    if (!bitmap)
        return;
    const RECT tile = sourceRect && sourceRect->right > 0 ? *sourceRect : RECT{0, 0, bitmap->width, bitmap->height};
    const int tileWidth = tile.right - tile.left;
    // A tile without width would never move x forward, and the loop below would not end.
    if (tileWidth <= 0 || fromX >= toX)
        return;
    for (int x = fromX; x < toX; x += tileWidth) {
        // A fresh copy for each round, because NSMDrawBitmapPart may clip the rectangle it is
        // given.
        RECT piece = tile;
        // The last piece is cut at toX: a tile 100 wide from 0 to 250 gives pieces of 100, 100 and
        // 50.
        piece.right = piece.left + std::min(tileWidth, toX - x);
        NSMDrawBitmapPart(bitmap, dc, x, y, &piece, kDrawUnscaled);
    }
}

// Copies an area of the device context into an off-screen bitmap, creating one in the list when
// none is passed. The rectangle's corner is scaled to the device, but its width and height are
// taken as device pixels.
NSMBitmap* NSMGrabBitmap(NSMBitmapList* list, HDC dc, const RECT* layoutRect, NSMBitmap* bitmap)
{
    const int width = layoutRect->right - layoutRect->left;
    const int height = layoutRect->bottom - layoutRect->top;
    if (!bitmap)
        bitmap = NSMCreateOffscreenBitmap(list, dc, width, height);
    // With the origin at 0,0 the scaled corner below counts from the start of the device. The
    // former origin is not put back, so a caller that had set one must set it again.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    const MixerState& state = GetMixerState();
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap->deviceBitmap);
    BitBlt(memory, 0, 0, width, height, dc, Scaled(layoutRect->left, state.drawScaleX),
           Scaled(layoutRect->top, state.drawScaleY), SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    // From here on the drawing functions take the picture from deviceBitmap, even if a bitmap of
    // another kind was passed in.
    bitmap->kind = kBitmapOffscreen;
    return bitmap;
}

// Draws the background's part and then the overlay into an off-screen bitmap, both at its top left
// corner. Without a background nothing is drawn and the bitmap passed in comes back as it was,
// which may be null.
NSMBitmap* NSMComposeBitmap(NSMBitmapList* list, HDC dc, const RECT* layoutRect, NSMBitmap* bitmap,
                            NSMBitmap* background, NSMBitmap* overlay)
{
    if (!background)
        return bitmap;
    if (!bitmap)
        bitmap = NSMCreateOffscreenBitmap(list, dc, layoutRect->right - layoutRect->left,
                                          layoutRect->bottom - layoutRect->top);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap->deviceBitmap);
    // A copy, since NSMDrawBitmapPart clips its rectangle and layoutRect must stay as it is.
    RECT part = *layoutRect;
    NSMDrawBitmapPart(background, memory, 0, 0, &part, 0);
    // Comes second so that it lies over the background. A null overlay is allowed, as
    // NSMDrawBitmap returns at once for it.
    NSMDrawBitmap(overlay, memory, 0, 0, nullptr, 0);
    SelectObject(memory, old);
    DeleteDC(memory);
    bitmap->kind = kBitmapOffscreen;
    return bitmap;
}

// Scales a 24-bit DIB into another by blending the nearest source pixels. It returns 0 for an
// unsuitable header, compression or size, and 1 otherwise, even where nothing is written because
// the source is not 24-bit or the area lies outside the destination.
int NSMResampleDIB24(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, const BITMAPINFOHEADER* destHeader,
                     BYTE* destBits, int destX, int destY, int width, int height, int sourceStride)
{
    if (sourceHeader->biSize != sizeof(BITMAPINFOHEADER) || sourceHeader->biCompression != BI_RGB || width <= 0 ||
        height <= 0)
        return 0;
    if (sourceHeader->biBitCount != 24 || sourceHeader->biWidth <= 0 || sourceHeader->biHeight <= 0)
        return 1;
    // destY counts from the top while rows are stored from the bottom: with a destination height
    // of 100, destY 10 and height 20, the rows written are 70 to 89.
    const int firstRow = std::max(0, static_cast<int>(destHeader->biHeight) - destY - height);
    destX = std::max(0, destX);
    width = std::min(width, static_cast<int>(destHeader->biWidth) - destX);
    height = std::min(height, static_cast<int>(destHeader->biHeight) - firstRow);
    if (width <= 0 || height <= 0)
        return 1;
    const int64_t stride = sourceStride ? sourceStride : NSMDIBRowSize(sourceHeader);
    const int64_t destStride = NSMDIBRowSize(destHeader);
    const int sourceWidth = sourceHeader->biWidth;
    const int sourceHeight = sourceHeader->biHeight;
    // Source pixels per destination pixel in 16.16: 100 pixels spread over 200 give 0x8000, a
    // half. Since width is already clipped here, a clipped destination still shows the whole
    // source, squeezed. The 64-bit type keeps the shift from overflowing at widths of 32768 and
    // more.
    const int64_t xStep = (int64_t{sourceWidth} << 16) / width;
    const int64_t yStep = (int64_t{sourceHeight} << 16) / height;
    auto destRow = [&](int row) { return destBits + (firstRow + row) * destStride + destX * 3; };
    // The row above the last is the last itself, so the blend at the upper edge does not read past
    // the source.
    auto sourceRow = [&](int row) { return sourceBits + std::min(row, sourceHeight - 1) * stride; };
    if (xStep == kFixedOne && yStep == kFixedOne) {
        for (int row = 0; row < height; ++row)
            std::memcpy(destRow(row), sourceRow(row), size_t(width) * 3);
        return 1;
    }
    // Moves from a to b by a 16-bit fraction: 100 and 200 at 0x8000 give 150. The result stays
    // between a and b and so fits a byte.
    auto blend = [](int a, int b, int64_t fraction) { return a + static_cast<int>(((b - a) * fraction) >> 16); };
    std::vector<BYTE> computed(size_t(width) * 3);
    bool previousIsCopy = false;
    int64_t y = 0; // 16.16 source position of the row
    for (int row = 0; row < height; ++row, y += yStep) {
        BYTE* out = destRow(row);
        // While the next row stays on the same source row, this one repeats
        // the last and is averaged with the next computed row.
        if (row > 0 && ((y + yStep) >> 16) == (y >> 16)) {
            std::memcpy(out, destRow(row - 1), size_t(width) * 3);
            previousIsCopy = true;
            continue;
        }
        const int sourceY = static_cast<int>(y >> 16);
        const int64_t yFraction = y & 0xFFFF;
        // Rows are bottom-up, so the next row in memory is the one above on the screen.
        const BYTE* lower = sourceRow(sourceY);
        const BYTE* upper = sourceRow(sourceY + 1);
        int64_t x = 0;
        for (int column = 0; column < width; ++column, x += xStep) {
            const int left = std::min(static_cast<int>(x >> 16), sourceWidth - 1);
            // At the right edge the last pixel is blended with itself instead of with bytes beyond
            // the row.
            const int right = std::min(left + 1, sourceWidth - 1);
            const int64_t xFraction = x & 0xFFFF;
            for (int channel = 0; channel < 3; ++channel) {
                const int below = blend(lower[left * 3 + channel], lower[right * 3 + channel], xFraction);
                const int above = blend(upper[left * 3 + channel], upper[right * 3 + channel], xFraction);
                computed[size_t(column) * 3 + channel] = static_cast<BYTE>(blend(below, above, yFraction));
            }
        }
        std::memcpy(out, computed.data(), computed.size());
        // Only the row directly before is averaged. In a longer run of repeats, as when enlarging
        // four times, the earlier ones stay plain copies.
        if (previousIsCopy) {
            BYTE* previous = destRow(row - 1);
            for (size_t i = 0; i < computed.size(); ++i)
                previous[i] = static_cast<BYTE>((previous[i] + computed[i]) >> 1);
            previousIsCopy = false;
        }
    }
    return 1;
}
