// Borderless windows that float over others with transparency: the layered
// base (position, size, alpha and colour-key properties, paint listeners),
// constant-alpha windows, click-through decoration windows filled with one
// colour, and per-pixel-alpha windows drawn by listeners off screen.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "gui/core/Property.h"
#include "gui/core/ZQGeometry.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Compositor.h"

class IZQ_LayeredWindowListener {
public:
    virtual ~IZQ_LayeredWindowListener() = default;
    virtual void OnLayeredWindowPaint(CDC* dc, const RECT* clientRect) = 0;
};

class IZQ_PerPixelAlphaWindowListener {
public:
    virtual ~IZQ_PerPixelAlphaWindowListener() = default;
    // The flag is passed by pointer, so a listener can write its own choice into it and the caller
    // can read that choice after the call.
    virtual void OnPaintContent(CDC* dc, const RECT* clientRect, bool* applyColorKey) = 0;
    virtual void OnPaintOverlay(CDC* dc, const RECT* clientRect) = 0;
};

using ZQSetLayeredWindowAttributesProc = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
using ZQUpdateLayeredWindowProc = BOOL (*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

// Position and size are stored here, but alpha and colour key are not: the constant-alpha and
// per-pixel classes keep their own fields for them and override the four accessors. A new kind of
// layered window derived straight from this class needs its own storage for both as well.
class CZQ_LayeredWindow : public CWnd, public CListenerAccu<IZQ_LayeredWindowListener> {
    DECLARE_DYNAMIC(CZQ_LayeredWindow)
public:
    explicit CZQ_LayeredWindow(CWnd* owner);
    ~CZQ_LayeredWindow() override;

    conceptual::Property<CZQ_LayeredWindow, bool, conceptual::ReadOnly> LayeredSupported;
    conceptual::Property<CZQ_LayeredWindow, CZQPoint<int>, conceptual::ReadWrite> Position;
    conceptual::Property<CZQ_LayeredWindow, CZQSize<int>, conceptual::ReadWrite> Size;
    // Alpha travels as a short, while the derived classes store it in a BYTE, so the usable range
    // is 0 (invisible) to 255 (opaque). Plain narrowing wraps instead of limiting: 256 would
    // become 0 and 300 would become 44.
    conceptual::Property<CZQ_LayeredWindow, short, conceptual::ReadWrite> Alpha;
    conceptual::Property<CZQ_LayeredWindow, unsigned long, conceptual::ReadWrite> ColorKey;

    virtual void SetPosition(CZQPoint<int> p);
    virtual CZQPoint<int> GetPosition() const;
    virtual void SetSize(CZQSize<int> s);
    virtual CZQSize<int> GetSize() const;
    virtual void SetAlpha(short alpha);
    virtual short GetAlpha() const;
    virtual void SetColorKey(unsigned long key);
    virtual unsigned long GetColorKey() const;

    bool GetLayeredSupported() const { return m_layeredSupported; }
    void CopyWindowRegion(CWnd* source);

    // Test switch: the next windows find the layered-window functions
    // missing (setAttributes / update), as on a system without them.
    static void SetLayeredFunctionsMissingForTest(bool setAttributesMissing, bool updateMissing);
    static int GetModuleHolderCount();

protected:
    // This pointer and the next start as null, which stands for a system function that is not
    // there. Derived classes can reach both and have to test them before a call.
    ZQSetLayeredWindowAttributesProc m_setAttributes = nullptr;
    ZQUpdateLayeredWindowProc m_update = nullptr;
    CZQ_LayeredWindow* m_propertyOwner = nullptr;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    bool m_layeredSupported = false;
    bool m_holdsModule = false;
    CZQPoint<int> m_position;
    CZQSize<int> m_size;
    CWnd* m_owner;
};

class CZQ_ConstantAlphaWindow : public CZQ_LayeredWindow {
    DECLARE_DYNAMIC(CZQ_ConstantAlphaWindow)
public:
    explicit CZQ_ConstantAlphaWindow(CWnd* owner);
    // Applies alpha with this colour key (the caller chooses the key).
    bool ApplyLayeredAttributes(BYTE alpha, COLORREF key);
    void SetAlpha(short alpha) override;
    short GetAlpha() const override;
    // Records the key; it takes effect with the next alpha applied.
    void SetColorKey(unsigned long key) override;
    unsigned long GetColorKey() const override;

private:
    bool Apply(BYTE alpha, COLORREF key, bool useKey);
    BYTE m_alpha = 255;
    COLORREF m_colorKey = 0;
    // The flag is needed because key 0 equals RGB(0, 0, 0), a valid black key, so the value of
    // m_colorKey alone cannot tell "none chosen" from "black chosen".
    bool m_colorKeySet = false; // the default key is not applied until one is chosen
};

class CZQ_DecorationWindow : public CZQ_ConstantAlphaWindow {
    DECLARE_DYNAMIC(CZQ_DecorationWindow)
public:
    explicit CZQ_DecorationWindow(CWnd* owner);
    ~CZQ_DecorationWindow() override;
    conceptual::Property<CZQ_DecorationWindow, RGBAColor<short>, conceptual::ReadWrite> Color;
    virtual void SetColor(RGBAColor<short> color);
    virtual RGBAColor<short> GetColor() const;

protected:
    // This hides the base handler and is not a virtual override. MFC finds it through the message
    // map of the most derived class, so it takes effect only with an entry in this class's own
    // map.
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    CZQ_DecorationWindow* m_colorOwner = nullptr;
    RGBAColor<short> m_color{20, 20, 20, 255};
};

// Both listener bases come from the same template, so a plain AddListener or RemoveListener call
// would be ambiguous. The using declarations merge the two pairs into one overload set, and the
// interface type of the argument then picks the list.
class CZQ_PerPixelAlphaWindow : public CZQ_LayeredWindow, public CListenerAccu<IZQ_PerPixelAlphaWindowListener> {
    DECLARE_DYNAMIC(CZQ_PerPixelAlphaWindow)
public:
    using PaintListeners = CListenerAccu<IZQ_LayeredWindowListener>;
    using PixelListeners = CListenerAccu<IZQ_PerPixelAlphaWindowListener>;
    using PaintListeners::AddListener;
    using PaintListeners::RemoveListener;
    using PixelListeners::AddListener;
    using PixelListeners::RemoveListener;

    explicit CZQ_PerPixelAlphaWindow(CWnd* owner);
    void SetAlpha(short alpha) override;
    short GetAlpha() const override;
    void SetColorKey(unsigned long key) override;
    unsigned long GetColorKey() const override;
    // The parameters follow ZQUpdateLayeredWindowProc with CDC objects in place of raw handles.
    // Window, colour key and flags are left out, so a caller does not supply them.
    BOOL UpdateLayered(CDC* dst, POINT* dstPos, SIZE* size, CDC* src, POINT* srcPos, BLENDFUNCTION* blend);
    // Content handed over with UpdateLayeredWindow is kept by the system and is not requested
    // again through WM_PAINT, so a change in what the listeners draw shows up only after a new
    // update.
    void Redraw();

protected:
    void OnWindowPosChanged(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    BYTE m_alpha = 255;
    COLORREF m_colorKey = 0;
};
