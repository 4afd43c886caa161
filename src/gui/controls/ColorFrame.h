// The skinned frame: a panel, group frame, one-pixel border, etched line or
// bitmap frame behind and around other controls, optionally with a caption.
// It paints through its plain or extended renderer, leaves clip areas (and,
// unless solid, its interior) unpainted so controls on top of it show, and
// reports clicks on its caption strip.
#pragma once

#include "gui/controls/ColorFrameExtended.h"
#include "gui/controls/DrawnControl.h"
#include "gui/core/TextControlTemplates.h"

#include <vector>

constexpr unsigned ZQCOLF_FLG_NONE = 0x0;
constexpr unsigned ZQCOLF_FLG_SIMPLE = 0x10;
constexpr unsigned ZQCOLF_FLG_SOLID = 0x20;
constexpr unsigned ZQCOLF_FLG_EXTENDEDDESIGN = ZQCOLF_FLG_GRAPHIC;
constexpr unsigned ZQCOLF_FLG_CLIPPING = 0x100;
constexpr unsigned ZQCOLF_FLG_NOTIFY_CAPTIONCLICKED = 0x200;
constexpr unsigned ZQCOLF_FLG_NOCAPTION = 0x400;
constexpr unsigned ZQCOLF_FLG_AS_LINE = 0x800;
constexpr unsigned ZQCOLF_FLG_DRAWTRANSPARENT = 0x1000;

constexpr DWORD ZQCOLF_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQCOLF_OPT_CREATE = 0x2;
constexpr DWORD ZQCOLF_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQCOLF_OPT_GRAPHICS = ZQCOLF_OPT_PREGENERIC;
constexpr DWORD ZQCOLF_OPT_SETTEXT = 0x2000;

using tagsZQCOLFDescription = tagsZQColorFrameTemplate;

class CZQ_ColorFrameListener : public virtual CZQ_Listener {
public:
    virtual void OnCaptionClicked(CZQ_Sender*) {}
};

class CZQ_ColorFrameListenerAccu : public CZQ_ListenerAccu {
protected:
    void RaiseCaptionClicked(CZQ_Sender* sender)
    {
        Dispatch<CZQ_ColorFrameListener>(m_busy, ~0u, 0x1, EListenerRule::None, [&](CZQ_ColorFrameListener* l) {
            l->OnCaptionClicked(sender);
            return true;
        });
    }

private:
    DWORD m_busy = 0;
};

class CZQ_ColorFrame : public CZQ_DrawnControl, public CZQ_ColorFrameListenerAccu {
    DECLARE_DYNAMIC(CZQ_ColorFrame)
public:
    // An area painting leaves out; the offsets are added to its edges.
    struct ClipArea {
        RECT area{};
        RECT offsets{};
    };

    CZQ_ColorFrame() = default;
    ~CZQ_ColorFrame() override;

    bool Setup(CWnd* parent, int id, const tagsZQCOLFDescription* description);
    void Initialise(unsigned flags, CZQ_DIB* graphic, RECT placement);
    unsigned SetFrameFlags(unsigned flags);
    void CreateRenderer(unsigned flags);
    void DestroyRenderer();
    CZQ_ColorFrameGUIBase* GetRenderer() const { return m_renderer; }

    int SetColor(int index, COLORREF colour, bool redraw);
    void SetTransparencyColor(COLORREF colour);
    void SetGraphics(int left, int top, int right, int bottom, RECT placement);
    void SetGenericOptions(const tagsZQGUIGenericOptions* options);
    RECT SetFrameMargins(RECT margins);
    RECT SetTextOffset(RECT offset);
    unsigned SetTextFormat(unsigned format);
    void SetCaptionHeight(int height);
    void SetCaptionFont(const LOGFONT* font, COLORREF colour);

    int AddClipWindow(CWnd* window, const RECT* offsets);
    int AddClipArea(const RECT* rect, const RECT* offsets);
    void ClearClipAreas() { m_clipAreas.clear(); }
    const std::vector<ClipArea>& GetClipAreas() const { return m_clipAreas; }

    void MarkSetUp() override;
    void DrawInto(CDC* dc) override { DrawThrough(m_renderer, dc, true); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDrawerMouseEvent(const MouseEvent&) override {}

private:
    void Paint();

    CZQ_ColorFrameGUIBase* m_renderer = nullptr;
    std::vector<ClipArea> m_clipAreas;
};
