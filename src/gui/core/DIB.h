// Device-independent bitmaps of the GUI library: a Windows DIB (header with
// colour table, separate pixel buffer) owned or borrowed, with loading,
// copying, conversion, per-pixel access and drawing onto device contexts.
// Pixel layout is exactly the Windows one: rows padded to 4 bytes, bottom-up
// when biHeight > 0, 24-bit pixels B, G, R and 32-bit pixels B, G, R, A.
#pragma once

#include "platform/gdi/DibBytes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/object/Object.h"

#include <cstdint>
#include <string>

// ---- drawing-parameter record of the skin files --------------------------------
constexpr DWORD ZQDIB_IMG_FLAG_NONE = 0;
constexpr DWORD ZQDIB_IMG_FLAG_TRANSPARENT = 1;

constexpr int ZQDIB_IMG_NOSTRETCH = 0;
constexpr int ZQDIB_IMG_STRETCH = 1;
constexpr int ZQDIB_IMG_TILEX = 2;
constexpr int ZQDIB_IMG_TILEY = 4;
constexpr int ZQDIB_IMG_SPARE = 8;

struct tagsZQGUIGenericOptions {
    WORD type;
    DWORD flags;
    RECT source;  // all zero: the whole bitmap
    RECT inner;   // part of source kept at natural size; all zero: none
    RECT borders; // left, top, right, bottom widths
    LONG left;    // draw modes of the edge strips; 0: use center
    LONG top;
    LONG right;
    LONG bottom;
    WORD center;
    WORD quality;
    DWORD ROP;
    COLORREF transparency;
    COLORREF centerColor; // 0xFFFFFFFF: draw the centre from the bitmap
    BYTE alpha;
};
void InitGenericOptions(tagsZQGUIGenericOptions* options);

// ---- per-pixel helpers on a 40-byte header and 32-bit pixels ---------------------
// Formats: 0 = 24-bit, 2 ... 6 = 32-bit (6: premultiplied alpha).
void InitDibHeaderForFormat(BITMAPINFOHEADER* header, int width, int height, int format);
int GetDibStride(const BITMAPINFOHEADER* header);
int GetDibImageSize(const BITMAPINFOHEADER* header);
BOOL PremultiplyAlpha(const BITMAPINFOHEADER* header, BYTE* bits);
BOOL SetAlphaFromKey(const BITMAPINFOHEADER* header, BYTE* bits, BYTE alphaForKey, COLORREF key, BYTE alphaOther);
// Alpha from the average of blue, green and red; colour bytes from `color`.
BOOL MakeAlphaFromLuminance(const BITMAPINFOHEADER* header, BYTE* bits, COLORREF color);
// Address of logical row r (0 = top), or null outside the picture.
BYTE* GetDibRowAddress(const BITMAPINFOHEADER* header, BYTE* bits, int row);
// Colour-table entries a header carries (biClrUsed, else by bit count).
int GetColorTableSize(const BITMAPINFOHEADER* header);

// ---- loader and writer records (the strategies live in DIBLoaders.h) -------------
constexpr DWORD ZQDIB_LOAD_OWNED = 1;
constexpr DWORD ZQDIB_LOAD_ALPHA = 2;
struct sZQDIBLoadResult {
    BITMAPINFO* header = nullptr;
    BYTE* bits = nullptr;
    DWORD flags = 0;
};
struct sZQDIBWriteSource {
    const BITMAPINFO* header = nullptr;
    const BYTE* bits = nullptr;
};
class IZQ_DIBLoader {
public:
    virtual ~IZQ_DIBLoader() = default;
    virtual bool Load(sZQDIBLoadResult* result) = 0;
};
class IZQ_DIBWriter {
public:
    virtual ~IZQ_DIBWriter() = default;
    virtual bool Write(const sZQDIBWriteSource* source) = 0;
};

class CZQ_DIB;
class CZQDCLayer;

// ---- the bitmap ----------------------------------------------------------------------
class CZQ_DIBBase : public CObject {
    DECLARE_DYNCREATE(CZQ_DIBBase)
public:
    static constexpr DWORD FLAG_OWNED = 1;
    static constexpr DWORD FLAG_ALPHA = 2;

    CZQ_DIBBase() = default;
    CZQ_DIBBase(const CZQ_DIBBase& other);
    CZQ_DIBBase& operator=(const CZQ_DIBBase&) = delete;
    ~CZQ_DIBBase() override;

    void Attach(BITMAPINFO* header, BYTE* bits, bool owned, bool alpha);
    int AttachNotOwned(BITMAPINFO* header, BYTE* bits);
    void Free();
    // Gives up header and pixels without freeing them; the caller owns them.
    void Detach(BITMAPINFO** header, BYTE** bits);
    // Hands header, pixels and flags over to `target`, which frees its own.
    void MoveTo(CZQ_DIBBase& target);
    int Load(IZQ_DIBLoader& loader);
    int Write(IZQ_DIBWriter& writer) const;

    int Create(int width, int height, int bitCount, int colourCount);
    int LoadFromHBITMAP(HBITMAP bitmap);
    // The bitmap resource `id` of the program.
    int LoadFromResource(WORD id);
    int LoadBMP(const char* path);
    int LoadJPG(const char* path);
    int LoadPNG(const char* path);
    int SaveJPG(const char* path, float quality) const;
    int ToBitmap(HBITMAP* bitmap, int width, int height, COLORREF background) const;

    int CopyFromScaled(const CZQ_DIBBase& source, const RECT* sourceRect, int width, int height, int modeFlags,
                       int interpolation);
    int CopyFrom(const CZQ_DIBBase& source, const RECT* sourceRect);
    int CopyFromEx(const CZQ_DIBBase& source, const RECT* sourceRect, const RECT* borders, int width, int height,
                   int modeFlags, const RECT* edgeModes, int interpolation);
    int CopyRectFrom(const CZQ_DIBBase& source, const RECT* sourceRect, const RECT* targetRect, int modeFlags,
                     int interpolation);

    // ---- queries and pixels ----
    bool IsEmpty() const { return !m_header || !m_bits; }
    int GetBitCount() const;
    int GetWidth() const;  // -1 when empty
    int GetHeight() const; // |biHeight|, -1 when empty
    int GetStride() const;
    BITMAPINFO* GetHeader() const { return m_header; }
    BYTE* GetBits() const { return m_bits; }
    DWORD GetFlags() const { return m_flags; }
    bool HasAlpha() const { return (m_flags & FLAG_ALPHA) != 0; }
    bool IsOwned() const { return (m_flags & FLAG_OWNED) != 0; }
    void SetAlphaFlag(bool alpha);
    BYTE* GetRowAddress(int row) const;
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const RECT& GetRect() const { return m_rect; }
    void SetRect(const RECT& rect) { m_rect = rect; }

    RECT ClampRect(RECT rect) const;
    COLORREF GetPixelColor(POINT point) const { return GetPixelColorAt(point.x, point.y); }
    COLORREF GetPixelColorAt(int x, int y) const;
    void Fill24(COLORREF color);
    bool Premultiply();
    int ConvertTo(int bitCount);
    // Interpolation: 0 nearest, 2 cubic, 3 super-sample (area), other linear.
    void ResizeInto(CZQ_DIBBase& target, int interpolation) const;
    // Rotates `source` by `angle` degrees about (centreX, centreY) into this
    // picture (same size and depth).
    void Rotate(const CZQ_DIBBase& source, int centreX, int centreY, double angle);

    // ---- drawing onto a device context ----
    int StretchDraw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight, DWORD rop) const;
    int Draw(HDC dc, int x, int y, DWORD rop) const;
    int DrawRect(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY) const;
    bool AlphaBlendDraw(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight, BYTE alpha) const;
    void DrawOpaque24(HDC dc, int x, int y) const;
    void DrawDesaturated(HDC dc, int x, int y, int factor) const;
    // Draws the picture leaving out pixels near `key` (squared RGB distance).
    // Never changes this picture: near-key pixels are keyed on a copy.
    void DrawColorKeyed(HDC dc, int x, int y, COLORREF key, int tolerance, bool perPixel) const;

    void DrawWithParams(HDC dc, const RECT* targetRect, const tagsZQGUIGenericOptions* params) const;
    void DrawTransparentWithParams(HDC dc, const RECT* targetRect, const tagsZQGUIGenericOptions* params) const;
    void DrawBordered(HDC dc, const RECT* targetRect, const RECT* sourceRect, const RECT* borders, int mode,
                      const RECT* edgeModes, const RECT* inner, COLORREF centerColor) const;

    // Called by the main window's tool bars (not built yet).
    int CreateFromPackedDIB(BITMAPINFO* header, BYTE* bits);
    // Called by the fader renderer and the animated icon (not built yet).
    void DrawTransparent(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height, COLORREF key) const;
    // Called by the point field painting of the skinned controls (not built yet).
    void DrawAlphaKeyed(HDC dc, int x, int y, COLORREF key, BYTE alpha) const;
    // Called by the memory report of the core utilities (not built yet); no
    // counter of picture memory is kept, so the answer is 0.
    static int GetDibMemoryBalance() { return 0; }

protected:
    int CopyThrough(const CZQ_DIBBase& source, const RECT* sourceRect, int width, int height, int modeFlags,
                    const RECT* edgeModes, const RECT* borders, int interpolation);

    BITMAPINFO* m_header = nullptr;
    BYTE* m_bits = nullptr;
    DWORD m_flags = 0;
    std::string m_name;
    RECT m_rect{0, 0, 0, 0};
};

class CZQ_DIB : public CZQ_DIBBase {
    DECLARE_DYNCREATE(CZQ_DIB)
public:
    CZQ_DIB() = default;
    CZQ_DIB(const CZQ_DIB& other) : CZQ_DIBBase(other) {}
    int LoadFile(const char* path);
    void CopyInto(CZQ_DIBBase& target, int x, int y) const;
};

class CZQ_AlphaDIB : public CZQ_DIB {
    DECLARE_DYNCREATE(CZQ_AlphaDIB)
public:
    CZQ_AlphaDIB() = default;
    ~CZQ_AlphaDIB() override { FreeBoth(); }
    CZQ_DIB& Mask() { return m_mask; }
    const CZQ_DIB& Mask() const { return m_mask; }
    void DrawMasked(HDC dc, int x, int y) const;
    // A bitmap of the masked picture on `background` at its own size (a
    // negative size asks for that); any other size, or no mask, is ToBitmap.
    int ToBitmapMasked(HBITMAP* bitmap, int width, int height, COLORREF background) const;
    void FreeBoth();

private:
    CZQ_DIB m_mask;
};

// The bitmap layer's owner-free DIB copy of a picture's header + colour table
// size in bytes (40 + 4 x colour entries, or 3 masks for bit fields).
size_t GetDibHeaderSize(const BITMAPINFOHEADER* header);
