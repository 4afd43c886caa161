// The skinned spin button: a standard up-down control that keeps doing the
// work of a spin (position, range, buddy, repeat, notifications) and only
// changes its look and place. It can grow or shrink by a correction, keep
// its buddy from being drawn under it and, when owner-drawn, paint its two
// halves with six state pictures (normal, pressed, highlighted; up and
// down), tracking press and hover itself.
#pragma once

#include "gui/core/CompositeControlTemplates.h"
#include "gui/core/ControlBase.h"
#include "platform/mfc/CommonControls.h"

#include <memory>

constexpr DWORD ZQSP_OPT_NONE = 0x0;
constexpr DWORD ZQSP_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQSP_OPT_CREATE = 0x2;
constexpr DWORD ZQSP_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQSP_OPT_INIT = 0x10;

constexpr unsigned ZQSP_FLAG_NONE = 0x0;
constexpr unsigned ZQSP_FLAG_OWNERDRAWN = 0x1;
constexpr unsigned ZQSP_FLAG_NOOVERLAP = 0x2;

using tagsZQSPDescription = tagsZQSpinButtonTemplate;

class CDC;

class CZQ_SpinButtonCtrl : public CSpinButtonCtrl, public CZQ_ControlBase {
    DECLARE_DYNAMIC(CZQ_SpinButtonCtrl)
public:
    // Picture indexes: even ones belong to the up part, odd ones to the down part.
    enum Picture { kNormalUp, kNormalDown, kPressedUp, kPressedDown, kHighlightUp, kHighlightDown, kPictureCount };
    // State bits.
    static constexpr unsigned kUpPressed = 0x1, kDownPressed = 0x2, kUpHover = 0x4, kDownHover = 0x8;
    static constexpr UINT_PTR kHoverTimer = 8134;
    static constexpr UINT kHoverInterval = 40;

    CZQ_SpinButtonCtrl();
    ~CZQ_SpinButtonCtrl() override;

    bool Setup(CWnd* parent, UINT id, const tagsZQSPDescription* record);
    void Init(unsigned flags, const RECT* correction);
    int SetStatePicture(int index, const CZQ_DIB* source, const RECT* placement, const RECT* borders);
    // The up part for even indexes, the down part for odd ones, null above 5.
    RECT* GetPartRect(unsigned index);
    // 1 over the up part, 2 over the down part, 0 elsewhere; the point is in
    // client coordinates, null takes the cursor.
    int HitTest(const POINT* point) const;
    void DrawParts(CDC* dc) const;

    unsigned GetSpinFlags() const { return m_spinFlags; }
    unsigned GetSpinState() const { return m_state; }
    UINT_PTR GetHoverTimer() const { return m_hoverTimer; }
    const CZQ_DIB* GetStatePicture(int index) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ClipBuddy();
    void Paint();
    void OnMouseMove(POINT point);
    void OnHoverTick();
    // Sets one hover bit (0x4 or 0x8) and clears the other; false when it
    // was set already.
    bool Hover(unsigned bit);
    void Repaint();

    unsigned m_spinFlags = 0;
    unsigned m_state = 0;
    UINT_PTR m_hoverTimer = 0;
    RECT m_client{};
    RECT m_up{};
    RECT m_down{};
    std::unique_ptr<CZQ_DIB> m_pictures[kPictureCount];
    RECT m_placements[kPictureCount]{};
};
