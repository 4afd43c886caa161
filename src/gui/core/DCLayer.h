// Off-screen drawing layers, the interchangeable blit operations the skin
// renderer draws through, colour-keyed and alpha copies between device
// contexts, text with per-pixel alpha and a point rotation.
#pragma once

#include "gui/core/DIB.h"

#include <memory>

class CZQDCLayer {
public:
    CZQDCLayer();
    CZQDCLayer(const CZQDCLayer& other);
    CZQDCLayer(HDC dc, const CZQ_DIBBase* picture);
    CZQDCLayer(HDC dc, const BITMAPINFO* header); // a DIB section of that header
    CZQDCLayer(HDC dc, const RECT* rect, bool copy);
    CZQDCLayer(HDC dc, const RECT* rect, BYTE alpha);
    CZQDCLayer& operator=(const CZQDCLayer&) = delete;
    virtual ~CZQDCLayer();

    bool Recreate(HDC dc, const RECT* rect, BYTE alpha, bool copy);
    bool RecreateCopy(HDC dc, const RECT* rect) { return Recreate(dc, rect, 255, true); }
    bool AssignPicture(HDC dc, const CZQ_DIBBase* picture);
    bool Release();

    bool IsValid() const;
    const RECT* GetRect() const;
    HDC GetDC() const;
    HBITMAP GetBitmap() const;
    BYTE GetAlpha() const;
    void SetAlpha(BYTE alpha);
    void SetOffset(int x, int y);

    bool BlitTo(HDC targetDC, const RECT* rect) const;
    void BlendLayer(const CZQDCLayer& other);
    bool CopyTransparentFrom(const CZQDCLayer& other);
    bool ToDIB(CZQ_DIBBase& picture, int bitCount) const;

private:
    struct State;
    bool MakeContext(HDC dc, HBITMAP bitmap);
    bool InitPicture(HDC dc, const CZQ_DIBBase* picture);
    bool InitRect(HDC dc, const RECT* rect, BYTE alpha, bool copy);

    bool m_owned = true;
    State* m_state;
};

// ---- blit operations ------------------------------------------------------------------
class IZQGenericBltOperation {
public:
    virtual ~IZQGenericBltOperation() = default;
    virtual bool Blit(HDC targetDC, int x, int y, int width, int height, HDC sourceDC, int sourceX, int sourceY,
                      const tagsZQGUIGenericOptions* params) = 0;
    virtual bool StretchBlit(HDC targetDC, int x, int y, int width, int height, HDC sourceDC, int sourceX, int sourceY,
                             int sourceWidth, int sourceHeight, const tagsZQGUIGenericOptions* params) = 0;
};

class CZQGenericBltOperationBitBlt : public IZQGenericBltOperation {
public:
    bool Blit(HDC, int, int, int, int, HDC, int, int, const tagsZQGUIGenericOptions*) override;
    bool StretchBlit(HDC, int, int, int, int, HDC, int, int, int, int, const tagsZQGUIGenericOptions*) override;
};
class CZQGenericBltOperationTransparentBlt : public IZQGenericBltOperation {
public:
    bool Blit(HDC, int, int, int, int, HDC, int, int, const tagsZQGUIGenericOptions*) override;
    bool StretchBlit(HDC, int, int, int, int, HDC, int, int, int, int, const tagsZQGUIGenericOptions*) override;
};
class CZQGenericBltOperationAlphaBlend : public IZQGenericBltOperation {
public:
    bool Blit(HDC, int, int, int, int, HDC, int, int, const tagsZQGUIGenericOptions*) override;
    bool StretchBlit(HDC, int, int, int, int, HDC, int, int, int, int, const tagsZQGUIGenericOptions*) override;
};

using ZQBltOperationPtr = std::shared_ptr<IZQGenericBltOperation>;
// The module-wide operation objects and the current one (set by the renderer).
ZQBltOperationPtr& GetBitBltOperation();
ZQBltOperationPtr& GetTransparentBltOperation();
ZQBltOperationPtr& GetAlphaBlendOperation();
ZQBltOperationPtr& GetCurrentBltOperation();

// ---- the image library binding ----------------------------------------------------------
using ZQTransparentBltProc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
using ZQAlphaBlendProc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
ZQTransparentBltProc GetTransparentBltProc();
ZQAlphaBlendProc GetAlphaBlendProc();
// Test switch: makes the next binding attempt fail as if the library were
// missing (and resets the binding so it is tried again). Also counts tries.
void SetImageLibraryMissingForTest(bool missing);
int GetImageLibraryLoadAttempts();

// ---- version classes --------------------------------------------------------------------
// 0: 4.x and failures; 2: 5.0; 3: 6.0; 1: everything else.
int ClassifyWindowsVersion(bool known, DWORD major, DWORD minor);
int GetWindowsVersionClass();
bool IsWindows9xClass();

// ---- copies between device contexts -------------------------------------------------------
bool TransparentBlitRect(HDC targetDC, const RECT* targetRect, HDC sourceDC, const RECT* sourceRect, COLORREF key);
bool TransparentBlit9x(HDC targetDC, int x, int y, HDC sourceDC, int width, int height, COLORREF key);
bool DrawTextLayered(HDC targetDC, const char* text, const RECT* rect, int extra, HFONT font, UINT format,
                     COLORREF color);

// ---- geometry --------------------------------------------------------------------------------
struct sZQPointF {
    float x;
    float y;
};
struct Matrix3x3 {
    float m[3][3];
    void Identity();
    // this = other x this (row vectors).
    void Matrix3x3Multiply(const Matrix3x3& other);
};
void RotatePointAround(sZQPointF* result, sZQPointF centre, sZQPointF point, float angle);

// Called by the skinned windows that fade a layer in (not built yet).
bool AlphaBlitRect(HDC targetDC, const RECT* targetRect, HDC sourceDC, POINT sourcePoint, BYTE alpha);
