// The picture slider of the owner-drawn set: a background picture, a thumb
// picture and a second thumb shown at the default value, horizontal or
// vertical over 0..maximum. It reports every change to its notify window,
// toggles to its default on a double click on the thumb, steps by a page
// beside it, and lets Space start and stop playback. A picture its flags
// need but that is missing is not drawn (and traced once).
#pragma once

#include "pictures/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/MemorySurface.h"

#include <cstdint>
#include <memory>

// Set-up flags of JX_Fader.
constexpr DWORD JXF_HORIZONTAL = 0x01;
constexpr DWORD JXF_TRANSPARENT = 0x02;    // the parent's background and the mask instead of a picture
constexpr DWORD JXF_AREA_FROM_MASK = 0x04; // the background covers the mask's size only
constexpr DWORD JXF_THREE_SLICE = 0x08;    // thumb ends of 4 (8) pixels, the middle stretched
constexpr DWORD JXF_UNUSED = 0x10;         // stored, no effect
constexpr DWORD JXF_REPEAT_NOTIFY = 0x20;  // one message per unit while dragging
constexpr DWORD JXF_STRETCHED = 0x40;      // pictures stretched (HALFTONE)

// Messages to the notify window: wParam the id, lParam the value.
enum JXFaderMessage : UINT {
    JXF_MSG_HORIZONTAL_VALUE = 0x435,
    JXF_MSG_VERTICAL_VALUE = 0x436,
    JXF_MSG_RELEASED = 0x437,
};

class JX_Fader : public CStatic {
public:
    JX_Fader();
    ~JX_Fader() override;

    using CStatic::Create;
    // The pictures by their paths (the active skin's copies first).
    void Create(int id, int maximum, int defaultValue, int spare, int initialValue, CWnd* notifyWindow,
                const char* thumbPath, const char* defaultThumbPath, const char* backgroundPath, DWORD flags);
    // Takes ownership of the pictures (each may be null).
    void SetUp(int id, int maximum, int defaultValue, int spare, int initialValue, CWnd* notifyWindow, CDIB* thumb,
               CDIB* defaultThumb, CDIB* background, DWORD flags);
    void SetThumbSize(int width, int height);
    void SetValue(int value, BOOL notify);
    int GetValue() const { return m_value; }
    int GetRememberedValue() const { return m_rememberedValue; }
    int GetThumbPosition() const { return m_thumbPosition; }
    int GetLowestPosition() const { return m_lowestPosition; }
    int GetHighestPosition() const { return m_highestPosition; }
    const RECT& GetThumbRect() const { return m_thumbRect; }
    BOOL IsDragging() const { return m_dragging; }
    // The mask of the transparent and area-from-mask modes, loaded by the owner.
    CBitmap& GetMaskBitmap() { return m_mask; }

protected:
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);

    DECLARE_MESSAGE_MAP()

private:
    void UpdatePositions();
    int PositionOfValue(int value) const;
    int ValueOfPosition(int position) const;
    void Notify(UINT message, int value) const;
    UINT ValueMessage() const { return m_horizontal ? JXF_MSG_HORIZONTAL_VALUE : JXF_MSG_VERTICAL_VALUE; }
    void PageStep(UINT flags, CPoint point);
    void RepaintNow();
    void DrawFader(CDC& dc, const RECT& client);
    void DrawBackground(CDC& dc, const RECT& area);
    void DrawThumb(CDC& dc);
    // The picture, or null after tracing (once per picture) that it is missing.
    const CDIB* Needed(const std::unique_ptr<CDIB>& picture, unsigned which, const char* what);

    int32_t m_id = 0;
    CWnd* m_notifyWindow = nullptr;
    int32_t m_spare = 0;
    int32_t m_value = 0;
    int32_t m_maximum = 0;
    int32_t m_minimum = 0;
    int32_t m_defaultValue = 0;
    int32_t m_rememberedValue = 0;
    int32_t m_pageStep = 2;
    int32_t m_thumbWidth = 0;
    int32_t m_thumbHeight = 0;
    int32_t m_thumbPosition = 0;
    int32_t m_lowestPosition = 0;
    int32_t m_highestPosition = 0;
    int32_t m_dragPosition = 0;
    RECT m_thumbRect{0, 0, 0, 0};
    RECT m_client{0, 0, 0, 0};
    BOOL m_dragging = FALSE;
    CPoint m_lastMouse{0, 0};
    bool m_horizontal = true;
    bool m_transparent = false;
    bool m_areaFromMask = false;
    bool m_threeSlice = false;
    bool m_repeatNotify = false;
    bool m_stretched = false;
    bool m_unusedSwitch = false;
    std::unique_ptr<CDIB> m_thumb, m_defaultThumb, m_background;
    unsigned m_reportedMissing = 0;
    MemorySurface m_surface;
    CBitmap m_backgroundCopy;
    CBitmap m_mask;
    int m_maskWidth = 0;
    int m_maskHeight = 0;
    bool m_backgroundCaptured = false;
};
