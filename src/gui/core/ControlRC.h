// Memory render contexts: the off-screen picture of one skinned control (a
// 32-bit top-down DIB section in a memory DC), blitted or alpha-blended onto
// a target, with a one-bit visibility mask for mouse hits built from the
// drawn alpha or from a colour key.
#pragma once

#include "gui/core/DIB.h"
#include "gui/core/Property.h"
#include "gui/core/ZQGeometry.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"

class CVisibilityMask {
public:
    CVisibilityMask() = default;
    virtual ~CVisibilityMask();
    CVisibilityMask(const CVisibilityMask&) = delete;
    CVisibilityMask& operator=(const CVisibilityMask&) = delete;

    bool IsVisible(unsigned x, unsigned y) const;
    bool BuildFromColor(const CZQ_DIBBase& dib, POINT keyPoint);
    bool BuildFromBitmap(CBitmap* bitmap);
    bool CreateMaskBitmap();
    void Reset();
    void Rescale(int width, int height);

    bool IsBuilt() const { return m_stride && m_rows; }
    unsigned GetStride() const { return m_stride; }
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    const BYTE* GetBits() const { return m_bits; }

private:
    void Allocate(unsigned stride, int rows);
    unsigned m_stride = 0;
    int m_rows = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    BYTE* m_bits = nullptr;
    CBitmap* m_maskBitmap = nullptr;
};

struct MemoryRCBlitSpec {
    int mode; // 0 or 1 copy, 3 alpha blend, 4 refused
    BYTE alpha;
};

class IZQMemoryRC {
public:
    virtual ~IZQMemoryRC() = default;
    virtual void BeginPaint(CDC* reference) = 0;
    virtual void EndPaint() = 0;
    virtual bool Blit(CDC* target, const RECT* targetRect, const MemoryRCBlitSpec* blit) = 0;
    virtual bool Blit(CDC* target, const RECT* targetRect, int mode) = 0;
    virtual CDC* GetDC() = 0;
    virtual bool IsBuffered() = 0;
    virtual void SetTransparent(bool on) = 0;
    virtual bool IsTransparent() = 0;
    virtual void ClearTransparent() = 0;
};

constexpr unsigned long ZQMRC_DIRECT = 0x1;
constexpr unsigned long ZQMRC_TRANSPARENT = 0x2;

struct MemoryRCBuffer {
    SmartPointer<CDC> memoryDC;
    CDC* referenceDC = nullptr;
    SmartPointer<CBitmap> bitmap;
    HGDIOBJ previous = nullptr;
    unsigned long flags = 0;
    int width = 0;
    int height = 0;
    unsigned state = 0; // 0x1 buffer matches the size; 0x2 inside BeginPaint ... EndPaint
    SmartPointer<CVisibilityMask> mask;
    ~MemoryRCBuffer();
};

class CZQControlRC : public IZQMemoryRC {
public:
    CZQControlRC();
    ~CZQControlRC() override = default;

    conceptual::Property<CZQControlRC, unsigned long, 3> Flags;
    conceptual::Property<CZQControlRC, CZQSize<int>, 3> Size;
    conceptual::Property<CZQControlRC, SmartPointer<CVisibilityMask>, 3> VisibilityMask;

    void BeginPaint(CDC* reference) override;
    void EndPaint() override;
    bool Blit(CDC* target, const RECT* targetRect, const MemoryRCBlitSpec* blit) override;
    bool Blit(CDC* target, const RECT* targetRect, int mode) override;
    CDC* GetDC() override;
    bool IsBuffered() override;
    void SetTransparent(bool on) override;
    bool IsTransparent() override;
    void ClearTransparent() override;

    virtual void SetFlags(unsigned long flags);
    virtual unsigned long GetFlags() const;
    virtual void SetSize(CZQSize<int> size);
    virtual CZQSize<int> GetSize() const;
    virtual SmartPointer<CVisibilityMask> GetVisibilityMask() const;
    virtual void SetVisibilityMask(SmartPointer<CVisibilityMask> mask);
    bool HitTest(int x, int y) const;

private:
    void BuildBuffer();
    CZQControlRC* m_owner = nullptr;
    SmartPointer<MemoryRCBuffer> m_buffer;
};

// Drawing a bitmap into a render context (marks it transparent for alpha pictures).
void DrawWholeToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, int x, int y, DWORD rop);

// Called by the skinned controls that draw into a memory target (not built yet).
void DrawToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, int x, int y, int width, int height, int sourceX,
                  int sourceY);
void StretchDrawToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, int x, int y, int width, int height, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight, DWORD rop);
void DrawWithParamsToTarget(const CZQ_DIBBase& dib, IZQMemoryRC* rc, const RECT* targetRect,
                            const tagsZQGUIGenericOptions* params);
