// The skinned static: a label, a dialog caption, a picture panel or an icon
// holder, painted by its renderer. It can scroll a text wider than itself,
// shorten it with "...", follow the caption and activation of its skinned
// dialog, show an animated icon, and reports painting, text drawing and
// left-button clicks to its listeners.
#pragma once

#include "gui/controls/AnimatedIcon.h"
#include "gui/controls/DrawnControl.h"
#include "gui/controls/StaticGUIBase.h"
#include "gui/core/TextControlTemplates.h"
#include "gui/dialogs/BeautyDialogDesigner.h"

constexpr DWORD ZQS_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQS_OPT_CREATE = 0x2;
constexpr DWORD ZQS_OPT_STYLEEX = 0x4;
constexpr DWORD ZQS_OPT_MOVEWINDOW = 0x8;
constexpr DWORD ZQS_OPT_INIT = 0x40;
constexpr DWORD ZQS_OPT_SETACTIVE = 0x1000;
constexpr DWORD ZQS_OPT_CENTERTOMINEXT = 0x8000;
constexpr DWORD ZQS_OPT_STARTICONANIMATION = 0x200000;
constexpr DWORD ZQS_OPT_SIZETOMINEXT = 0x400000;

// The scroll start waits this long; wraps and restarts do not wait again.
constexpr int ZQS_SCROLL_PAUSE_MS = 2000;
constexpr UINT ZQS_SCROLL_INTERVAL_MS = 30;

using tagsZQSDescription = tagsZQStaticTemplate;

class CZQ_StaticListener : public virtual CZQ_Listener {
public:
    virtual void OnStaticPainted(const CZQ_Sender&, CDC*) {}
    virtual bool OnStaticDrawText(const CZQ_Sender&, StaticDrawTextInfo*) { return false; }
    virtual void OnStaticLButtonDown(const CZQ_Sender&, UINT, POINT*) {}
    virtual void OnStaticLButtonUp(const CZQ_Sender&, UINT, POINT*) {}
};

class CZQ_StaticListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_PAINTED = 0x1, EVENT_DRAW_TEXT = 0x2, EVENT_LBUTTON_DOWN = 0x4, EVENT_LBUTTON_UP = 0x8;
    void FireStaticPainted(const CZQ_Sender& sender, CDC* dc);
    bool FireStaticDrawText(const CZQ_Sender& sender, StaticDrawTextInfo* info);
    void FireStaticButton(const CZQ_Sender& sender, bool down, UINT keys, POINT* point);

private:
    DWORD m_busy = 0;
};

class CZQ_Static : public CZQ_DrawnControl,
                   public CZQ_StaticListenerAccu,
                   public CZQ_BeautyDialogDesignerListener,
                   public CZQAnimatedIconControl,
                   public CZQ_StaticGUIBaseListener {
    DECLARE_DYNAMIC(CZQ_Static)
public:
    CZQ_Static();
    ~CZQ_Static() override;

    bool Setup(CWnd* parent, UINT id, const tagsZQSDescription* desc);
    void Init(UINT id, const char* text, int textHeight, COLORREF textColor, UINT flags, CZQ_DIB* background,
              RECT placement, bool markSetUp);

    // ---- text, colours, fonts ----
    void SetStaticText(const char* text, bool restart);
    COLORREF SetColor(COLORREF colour, int mask);
    COLORREF GetColor(int which) const;
    void SetBackgroundColor(COLORREF colour);
    void SetLogFont(const LOGFONT* font, int mask);
    int GetLogFont(LOGFONT* out, int which) const;
    // The state colours and fonts one by one: without renderer a colour is
    // opaque black and a font empty; a colour set only when it changes,
    // then a refresh; fonts are shared with the renderer.
    virtual CZQ_StaticGUIBase::Color GetDisabledTextColor() const;
    virtual void SetDisabledTextColor(CZQ_StaticGUIBase::Color colour);
    virtual CZQ_StaticGUIBase::Color GetActiveTextColor() const;
    virtual void SetActiveTextColor(CZQ_StaticGUIBase::Color colour);
    virtual CZQ_StaticGUIBase::FontPtr GetActiveLogFont() const;
    virtual void SetActiveLogFont(CZQ_StaticGUIBase::FontPtr font);
    virtual CZQ_StaticGUIBase::FontPtr GetNormalLogFont() const;
    virtual void SetNormalLogFont(CZQ_StaticGUIBase::FontPtr font);
    virtual CZQ_StaticGUIBase::FontPtr GetDisabledLogFont() const;
    virtual void SetDisabledLogFont(CZQ_StaticGUIBase::FontPtr font);
    unsigned SetStaticTextFormat(unsigned format, bool redraw);
    RECT SetTextOffset(RECT offset);
    SIZE SetMinTextExtent(SIZE size);
    SIZE SetMaxTextExtent(SIZE size);
    SIZE GetTextExtent();
    void SizeToTextExtent(bool centre);

    // ---- state, background ----
    void SetActive(bool active);
    void SetDisabled(bool disabled);
    bool SetBackgroundDib(CZQ_DIB* source, const RECT* placement);
    void SetGenericBorders(int left, int top, int right, int bottom, int type);
    void SetGenericOptions(const tagsZQGUIGenericOptions* options);

    // ---- drawing ----
    void DrawInto(CDC* dc) override;
    void Refresh(bool erase);
    CZQ_StaticGUIBase* GetRenderer() const { return m_renderer; }
    bool IsScrolling() const { return m_scrollWidth != 0; }

    // ---- the control base ----
    void NotifyPropertyChanged(CZQ_Sender* sender, int propertyId) override;
    unsigned char GetAlpha() const override { return m_renderer ? m_renderer->GetAlpha() : 255; }
    void SetAlpha(unsigned char alpha) override;

    // ---- renderer, dialog and icon events ----
    bool OnPainted(const CZQ_Sender& sender, IZQMemoryRC* rc) override;
    bool OnDrawText(const CZQ_Sender& sender, StaticDrawTextInfo* info) override;
    bool OnDrawIcon(const CZQ_Sender& sender, IZQMemoryRC* rc, HICON icon, RECT* rect) override;
    void OnDialogTextSet(CZQ_Sender* sender, CWnd* dialog) override;
    void OnDialogActivate(CZQ_Sender* sender, CWnd* dialog, UINT state, CWnd* other, BOOL minimized) override;
    bool InvalidateIcon() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDrawerMouseEvent(const MouseEvent& event) override;
    void OnRenderSizeChanged() override;
    void BeforeFirstDraw() override;

private:
    CZQ_Sender Sender() const { return CZQ_Sender(const_cast<CZQ_Static*>(this), GetNotificationId()); }
    void UpdateScrolling();
    void ScrollTick();
    void AttachToCaption();
    void DetachFromCaption();
    void SetStateColour(CZQ_StaticGUIBase::Color colour, CZQ_StaticGUIBase::Color (CZQ_StaticGUIBase::*get)() const,
                        void (CZQ_StaticGUIBase::*set)(CZQ_StaticGUIBase::Color));

    CZQ_StaticGUIBase* m_renderer = nullptr;
    UINT m_scrollTimer = 0;
    int m_scrollTime = 0;
    int m_scrollWidth = 0;
    DWORD m_lastScrollTick = 0;
    int m_textHeight = 0;
    CZQ_BeautyDialogDesigner* m_captionDialog = nullptr;
};
