/*
 * A text control that leaves its drawing to a renderer object and passes the renderer's events on
 * to its own listeners. Setup applies a record step by step, with Init giving text, colours and
 * font their starting values, and later changes mostly end in Refresh, which invalidates both the
 * window and the renderer. A timer moves text that is wider than the control, and its ticks arrive
 * in WindowProc along with those for the icon. With ZQS_CAPTIONSTATIC the control also copies the
 * caption and activation of its parent dialog, and must detach from that dialog before it goes
 * away.
 */
#include "gui/controls/Static.h"

#include "gui/core/GuiLibrary.h"
#include "gui/core/Timers.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CZQ_Static, CZQ_SimpleControl)

namespace {

constexpr UINT kSetIcon = 0x0170;
// Init sends this to the default procedure to fetch an icon the window already has.
constexpr UINT kGetIcon = 0x0171;
// The dialog events a caption static follows: the text set (event 15) and
// the activation (event 16) of the designer's list.
constexpr DWORD kCaptionEvents = (1u << 14) | (1u << 15);

} // namespace

// ---- listener list ----

void CZQ_StaticListenerAccu::FireStaticPainted(const CZQ_Sender& sender, CDC* dc)
{
    // The handler has no result, so the lambda hands Dispatch a constant false.
    Dispatch<CZQ_StaticListener>(m_busy, EVENT_PAINTED, EVENT_PAINTED, EListenerRule::None, [&](CZQ_StaticListener* l) {
        l->OnStaticPainted(sender, dc);
        return false;
    });
}

// The listener's answer travels back through OnDrawText to the renderer that asked.
bool CZQ_StaticListenerAccu::FireStaticDrawText(const CZQ_Sender& sender, StaticDrawTextInfo* info)
{
    return Dispatch<CZQ_StaticListener>(m_busy, EVENT_DRAW_TEXT, EVENT_DRAW_TEXT, EListenerRule::First,
                                        [&](CZQ_StaticListener* l) { return l->OnStaticDrawText(sender, info); });
}

// The listeners share one point through the pointer, so a change made by one is seen by those
// called after it.
void CZQ_StaticListenerAccu::FireStaticButton(const CZQ_Sender& sender, bool down, UINT keys, POINT* point)
{
    const DWORD event = down ? EVENT_LBUTTON_DOWN : EVENT_LBUTTON_UP;
    Dispatch<CZQ_StaticListener>(m_busy, event, event, EListenerRule::None, [&](CZQ_StaticListener* l) {
        if (down)
            l->OnStaticLButtonDown(sender, keys, point);
        else
            l->OnStaticLButtonUp(sender, keys, point);
        return false;
    });
}

// ---- construction and set-up ----

CZQ_Static::CZQ_Static() : m_renderer(new CZQ_StaticGUIBase)
{
    // The renderer keeps a pointer to this object from here on, so the destructor detaches it
    // before deleting the renderer.
    m_renderer->AddListener(static_cast<CZQ_StaticGUIBaseListener*>(this), 0);
    m_renderer->SetDisabledColor({255, 255, 255, 255});
    m_renderer->SetTextFormat(ZQS_NO_TEXT_FORMAT);
}

CZQ_Static::~CZQ_Static()
{
    // The dialog may outlive this control and would otherwise keep calling a dead listener. If
    // WM_DESTROY has already detached it, this does nothing.
    DetachFromCaption();
    m_renderer->DetachListener(static_cast<CZQ_StaticGUIBaseListener*>(this));
    delete m_renderer;
    m_renderer = nullptr;
}

bool CZQ_Static::Setup(CWnd* parent, UINT id, const tagsZQSDescription* d)
{
    if (!parent || !d)
        return false;
    const DWORD o = d->options;
    // The window comes first, because later steps read its text, style and size; a failure ends
    // the set-up here.
    if (!ApplyWindowSteps(parent, id, o, d->style, d->windowRect, d->styleEx, "STATIC"))
        return false;
    // The generic options must be in the renderer before Init, which may have it build the
    // background with BuildGenericDib.
    if (o & ZQS_OPT_PREGENERIC) {
        const RECT& g = d->genericOffset;
        SetGenericBorders(g.left, g.top, g.right, g.bottom, static_cast<int>(d->genericType));
    }
    // Replaces the whole structure, including borders set by the step before.
    if (o & ZQS_OPT_PREGENERICSTRUCT)
        SetGenericOptions(&d->genericStruct);
    // The last argument is false because Setup itself calls MarkSetUp, after all the other steps.
    if (o & ZQS_OPT_INIT)
        Init(id, d->text, d->textHeight, d->textColor, d->flags, d->backgroundDib, d->placement, false);
    // This step and the font step must follow Init, which sets a background colour and a font of
    // its own and would overwrite them.
    if (o & ZQS_OPT_BKGCOLOR)
        SetBackgroundColor(d->backgroundColor);
    if (o & ZQS_OPT_SETFONT)
        SetLogFont(&d->font, 7);
    if (o & ZQS_OPT_SETTEXTOFFSET)
        SetTextOffset(d->textOffset);
    if (o & ZQS_OPT_DISABLEDCOLOR)
        SetColor(d->disabledColor, 4);
    if (o & ZQS_OPT_ACTIVECOLOR)
        SetColor(d->activeColor, 2);
    if (o & ZQS_OPT_SETACTIVE)
        SetActive(true);
    if (o & ZQS_OPT_MINTEXTEXT)
        SetMinTextExtent(d->minimumTextExtent);
    if (o & ZQS_OPT_MAXTEXTEXT)
        SetMaxTextExtent(d->maximumTextExtent);
    if (o & ZQS_OPT_SIZETOMINEXT)
        SizeToTextExtent(true);
    if (o & ZQS_OPT_CENTERTOMINEXT)
        SizeToTextExtent(false);
    if (o & ZQS_OPT_SETICONDIB)
        SetIconDib(d->iconDib, &d->iconPlacement, static_cast<unsigned>(d->iconCount), d->iconFlags);
    if (o & ZQS_OPT_SETICONINDEX)
        SetIconFrame(static_cast<unsigned>(d->iconIndex));
    if (o & ZQS_OPT_SETICONOFFSET)
        SetIconPlacement(d->iconOffset);
    if (o & ZQS_OPT_SETICONANIMATION)
        SetIconAnimation(IconAnimation::From(d->iconAnimation));
    if (o & ZQS_OPT_STARTICONANIMATION)
        StartIconAnimation();
    if (o & ZQS_OPT_SETDRAWTEXTFLAGS)
        SetStaticTextFormat(d->textFormat, false);
    // The state is taken from the window's style, so an item that was disabled before the takeover
    // stays so. Without a window the static counts as enabled.
    SetDisabled(GetSafeHwnd() && (GetStyle() & WS_DISABLED));
    SetParentWindow(parent);
    MarkSetUp();
    return true;
}

void CZQ_Static::Init(UINT id, const char* text, int textHeight, COLORREF textColor, UINT flags, CZQ_DIB* background,
                      RECT placement, bool markSetUp)
{
    SetFlags(flags);
    SetNotificationId(id);
    m_textHeight = textHeight;
    // Mask 3 covers the normal and the active colour; the disabled colour keeps its value.
    SetColor(textColor, 3);
    CString value;
    // A text passed in wins. Otherwise the window's own text is used, but only if ZQS_GETTEXT asks
    // for it and there is a window; failing that, the text becomes empty.
    if (text && *text)
        value = text;
    else if ((flags & ZQS_GETTEXT) && GetSafeHwnd())
        value = GetTextValue();
    TextValue.Set(value);
    // Runs after the text has been set, so the dialog's caption replaces it.
    if (flags & ZQS_CAPTIONSTATIC)
        AttachToCaption();
    if (background && placement.right > placement.left && placement.bottom > placement.top)
        SetBackgroundDib(background, &placement);
    if (m_renderer) {
        // DefWindowProc goes past this class's own WindowProc, so an icon set before the takeover
        // is found.
        if (GetSafeHwnd())
            m_renderer->SetIcon(reinterpret_cast<HICON>(DefWindowProc(kGetIcon, 0, 0)));
        m_renderer->SetBackgroundColor({212, 208, 200, 255});
    }
    LOGFONT font{};
    GetDefaultLogFont(&font);
    // The default font is kept except for height and weight, and mask 7 gives it to all three
    // states. SetLogFont can choose other fonts afterwards.
    font.lfHeight = textHeight;
    font.lfWeight = 700;
    SetLogFont(&font, 7);
    // Has to follow the font, because the text's width is measured with it.
    UpdateScrolling();
    if (markSetUp)
        MarkSetUp();
}

// ---- text, colours, fonts ----

void CZQ_Static::SetStaticText(const char* text, bool restart)
{
    TextValue.Set(text ? text : "");
    if (restart)
        UpdateScrolling();
}

// Bit 1 of the mask is the normal colour, 2 the active and 4 the disabled one. The result is the
// old colour of the last bit handled, in the order 2, 1, 4: mask 3 returns the old normal colour,
// mask 7 the old disabled one. With no known bit or no renderer it is -1. Nothing is redrawn here.
COLORREF CZQ_Static::SetColor(COLORREF colour, int mask)
{
    if (!m_renderer)
        return static_cast<COLORREF>(-1);
    const RGBAColor<short> value = FromColorRef(colour);
    COLORREF previous = static_cast<COLORREF>(-1);
    if (mask & 0x2) {
        previous = ToColorRef(m_renderer->GetActiveColor());
        m_renderer->SetActiveColor(value);
    }
    if (mask & 0x1) {
        previous = ToColorRef(m_renderer->GetTextColor());
        m_renderer->SetTextColor(value);
    }
    if (mask & 0x4) {
        previous = ToColorRef(m_renderer->GetDisabledColor());
        m_renderer->SetDisabledColor(value);
    }
    return previous;
}

COLORREF CZQ_Static::GetColor(int which) const
{
    if (!m_renderer)
        return static_cast<COLORREF>(-1);
    // Any value other than 2 and 4 selects the normal text colour.
    return ToColorRef(which == 2   ? m_renderer->GetActiveColor()
                      : which == 4 ? m_renderer->GetDisabledColor()
                                   : m_renderer->GetTextColor());
}

namespace {

using Renderer = CZQ_StaticGUIBase;
using Colour = Renderer::Color;
using Font = Renderer::FontPtr;

// Without a renderer the answer is opaque black.
Colour ColourOf(const Renderer* r, Colour (Renderer::*get)() const) { return r ? (r->*get)() : Colour(0, 0, 0, 255); }

Font FontOf(const Renderer* r, Font (Renderer::*get)() const) { return r ? (r->*get)() : Font{}; }

} // namespace

// Shared by the colour setters, which pass the renderer's getter and setter as member pointers. An
// unchanged colour returns early and so costs no redraw.
void CZQ_Static::SetStateColour(Colour colour, Colour (Renderer::*get)() const, void (Renderer::*set)(Colour))
{
    if (!m_renderer || (m_renderer->*get)() == colour)
        return;
    (m_renderer->*set)(colour);
    Refresh(false);
}

Colour CZQ_Static::GetDisabledTextColor() const { return ColourOf(m_renderer, &Renderer::GetDisabledColor); }
void CZQ_Static::SetDisabledTextColor(Colour c)
{
    SetStateColour(c, &Renderer::GetDisabledColor, &Renderer::SetDisabledColor);
}
Colour CZQ_Static::GetActiveTextColor() const { return ColourOf(m_renderer, &Renderer::GetActiveColor); }
void CZQ_Static::SetActiveTextColor(Colour c)
{
    SetStateColour(c, &Renderer::GetActiveColor, &Renderer::SetActiveColor);
}
Font CZQ_Static::GetActiveLogFont() const { return FontOf(m_renderer, &Renderer::GetActiveLogFont); }
void CZQ_Static::SetActiveLogFont(Font font)
{
    if (m_renderer)
        m_renderer->SetActiveLogFont(font);
}
Font CZQ_Static::GetNormalLogFont() const { return FontOf(m_renderer, &Renderer::GetNormalLogFont); }
void CZQ_Static::SetNormalLogFont(Font font)
{
    if (m_renderer)
        m_renderer->SetNormalLogFont(font);
}
Font CZQ_Static::GetDisabledLogFont() const { return FontOf(m_renderer, &Renderer::GetDisabledLogFont); }
void CZQ_Static::SetDisabledLogFont(Font font)
{
    if (m_renderer)
        m_renderer->SetDisabledLogFont(font);
}

void CZQ_Static::SetBackgroundColor(COLORREF colour)
{
    if (m_renderer)
        m_renderer->SetBackgroundColor(FromColorRef(colour));
    Refresh(false);
}

void CZQ_Static::SetLogFont(const LOGFONT* font, int mask)
{
    // Only a single state (1, 2 or 4) or all of them (7) is accepted; combinations such as 3 are
    // ignored.
    if (!font || !m_renderer || (mask != 1 && mask != 2 && mask != 4 && mask != 7))
        return;
    // The caller's structure is copied, so it need not outlive the call. With mask 7 the three
    // states share this one copy.
    SmartPointer<LOGFONT> copy(new LOGFONT(*font));
    if (mask & 1)
        m_renderer->SetNormalLogFont(copy);
    if (mask & 2)
        m_renderer->SetActiveLogFont(copy);
    if (mask & 4)
        m_renderer->SetDisabledLogFont(copy);
}

int CZQ_Static::GetLogFont(LOGFONT* out, int which) const
{
    if (!out || !m_renderer)
        return 0;
    SmartPointer<LOGFONT> font = which == 1   ? m_renderer->GetNormalLogFont()
                                 : which == 2 ? m_renderer->GetActiveLogFont()
                                              : SmartPointer<LOGFONT>{};
    if (font)
        *out = *font;
    return 0;
}

// Returns the previous format so that a caller can restore it. Passing false for redraw, as Setup
// does, changes the format without a repaint.
unsigned CZQ_Static::SetStaticTextFormat(unsigned format, bool redraw)
{
    if (!m_renderer)
        return ZQS_NO_TEXT_FORMAT;
    unsigned previous = m_renderer->GetTextFormat();
    m_renderer->SetTextFormat(format);
    if (redraw)
        Refresh(true);
    return previous;
}

RECT CZQ_Static::SetTextOffset(RECT offset)
{
    if (!m_renderer)
        return {};
    RECT previous = MarginsOf(m_renderer->GetTextOffset());
    m_renderer->SetTextOffset(OffsetFromMargins(offset));
    return previous;
}

SIZE CZQ_Static::SetMinTextExtent(SIZE size)
{
    if (!m_renderer)
        return {};
    CZQSize<int> previous = m_renderer->GetMinTextExtent();
    m_renderer->SetMinTextExtent({size.cx, size.cy});
    return {previous.cx, previous.cy};
}

SIZE CZQ_Static::SetMaxTextExtent(SIZE size)
{
    if (!m_renderer)
        return {};
    CZQSize<int> previous = m_renderer->GetMaxTextExtent();
    m_renderer->SetMaxTextExtent({size.cx, size.cy});
    return {previous.cx, previous.cy};
}

SIZE CZQ_Static::GetTextExtent()
{
    // Measuring needs the window's device context; without a window the control's own size stands
    // in.
    if (!m_renderer || !GetSafeHwnd())
        return {GetSize().cx, GetSize().cy};
    CClientDC dc(this);
    return m_renderer->GetTextExtent(&dc, this);
}

void CZQ_Static::SizeToTextExtent(bool centre)
{
    if (!m_renderer)
        return;
    // Measured before the control is moved or resized. With centre set, the middle stays in place:
    // a control from 0 to 100 with a text 40 wide moves to 30 and ends at 70. Otherwise the upper
    // left corner stays.
    SIZE extent = GetTextExtent();
    if (centre && GetSafeHwnd() && GetParent()) {
        RECT r = WindowRectInParent();
        SetPosition({r.left + (r.right - r.left - extent.cx) / 2, r.top + (r.bottom - r.top - extent.cy) / 2});
    }
    SetSize({extent.cx, extent.cy});
}

// ---- state, background ----

void CZQ_Static::SetActive(bool active)
{
    SetState(active ? GetState() | ZQS_STATE_ACTIVE : GetState() & ~ZQS_STATE_ACTIVE);
    Refresh(true);
}

void CZQ_Static::SetDisabled(bool disabled)
{
    // Bit 1 of the state means enabled, so disabling clears it. UpdateScrolling reads the same bit
    // to choose the font.
    SetState(disabled ? GetState() & ~1u : GetState() | 1u);
    Refresh(true);
}

bool CZQ_Static::SetBackgroundDib(CZQ_DIB* source, const RECT* placement)
{
    if (!source || !m_renderer || !placement || source->IsEmpty())
        return false;
    RECT clipped;
    const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
    // The placement is cut to the source: 0 to 50 on a picture 40 wide gives 0 to 40. A placement
    // wholly outside is refused.
    if (!IntersectRect(&clipped, placement, &whole))
        return false;
    SmartPointer<CZQ_DIB> picture(new CZQ_DIB);
    const bool made = GetFlags() & ZQS_GENERIC_GRAPHICS
                          ? m_renderer->BuildGenericDib(picture.Get(), source, clipped, this)
                          : picture->CopyFrom(*source, &clipped) != 0;
    // If nothing usable was made, the renderer keeps its earlier background, so the picture is
    // read back from it below.
    if (made && !picture->IsEmpty())
        m_renderer->SetBackgroundDib(picture);
    const CZQ_DIB* shown = m_renderer->GetBackgroundDib().Get();
    if (shown && !shown->IsEmpty()) {
        // Centring must come before the resize, as it uses the old rectangle. A control from 20 to
        // 120 with a picture 60 wide moves to 20 + (120 - 60 - 20) / 2 = 40, and the resize then
        // makes it end at 100.
        if ((GetFlags() & ZQS_BITMAP_SIZE_CENTERED) && GetSafeHwnd()) {
            RECT r = WindowRectInParent();
            SetPosition({r.left + (r.right - shown->GetWidth() - r.left) / 2,
                         r.top + (r.bottom - shown->GetHeight() - r.top) / 2});
        }
        if (GetFlags() & ZQS_BITMAP_SIZE)
            SetSize({shown->GetWidth(), shown->GetHeight()});
    }
    return true;
}

void CZQ_Static::SetGenericBorders(int left, int top, int right, int bottom, int type)
{
    if (!m_renderer || !m_renderer->GetGenericOptions())
        return;
    // A copy is changed and set as a whole, so the options object the renderer holds is not
    // altered in place. A type of 0 keeps the current type.
    tagsZQGUIGenericOptions copy = *m_renderer->GetGenericOptions();
    if (type)
        copy.type = static_cast<WORD>(type);
    copy.borders = {left, top, right, bottom};
    SetGenericOptions(&copy);
}

void CZQ_Static::SetGenericOptions(const tagsZQGUIGenericOptions* options)
{
    if (m_renderer && options)
        m_renderer->SetGenericOptions(SmartPointer<tagsZQGUIGenericOptions>(new tagsZQGUIGenericOptions(*options)));
}

// ---- drawing ----

void CZQ_Static::DrawInto(CDC* dc) { DrawThrough(m_renderer, dc, true); }

void CZQ_Static::Refresh(bool erase)
{
    // An inert static skips only the window's invalidation; the renderer is still invalidated and
    // a redraw requested.
    if (GetSafeHwnd() && !(GetState() & ZQS_STATE_INERT))
        InvalidateRect(nullptr, erase);
    if (m_renderer)
        m_renderer->Invalidate(this);
    RequestRedraw();
    // Comes last, so that the immediate paint already finds the renderer invalidated.
    if ((GetFlags() & ZQS_UPDATE_WINDOW) && GetSafeHwnd())
        UpdateWindow();
}

void CZQ_Static::BeforeFirstDraw()
{
    // The flag is added to those the context already has, and only for a static that no manager
    // looks after.
    if ((GetFlags() & ZQS_NO_BACKGRND) && !IsManaged())
        RenderContext().SetFlags(RenderContext().GetFlags() | ZQMRC_DIRECT);
}

void CZQ_Static::OnRenderSizeChanged()
{
    if (m_renderer)
        m_renderer->Invalidate(this);
    // A new width can decide whether the text still fits, so scrolling is worked out again.
    UpdateScrolling();
}

void CZQ_Static::NotifyPropertyChanged(CZQ_Sender* sender, int propertyId)
{
    // The base call comes first and for every property, so that listeners hear of all changes;
    // only the text needs the extra work below.
    CZQPropertyChangedListenerAccu::NotifyPropertyChanged(sender, propertyId);
    if (propertyId != ZQPROP_TEXT)
        return;
    SetState(GetState() | ZQS_STATE_TEXT_CHANGED);
    if (m_renderer)
        m_renderer->Invalidate(this);
}

void CZQ_Static::SetAlpha(unsigned char alpha)
{
    if (m_renderer)
        m_renderer->SetAlpha(alpha);
    Refresh(false);
}

// ---- scrolling ----

void CZQ_Static::UpdateScrolling()
{
    if (!GetSafeHwnd())
        return;
    const CString text = GetTextValue();
    if (!(GetFlags() & ZQS_SCROLL_STRING) || text.IsEmpty() || GetSize().cx <= 2 || !m_renderer) {
        Refresh(false);
        return;
    }
    // The old timer and offset go before measuring, so a new text starts from its beginning.
    if (m_scrollTimer)
        KillTimer(m_scrollTimer);
    m_scrollTimer = 0;
    m_scrollWidth = 0;
    m_renderer->SetScrollOffset(0);
    const unsigned state = GetState();
    // The active state comes first: a static that is both active and disabled is measured with the
    // active font.
    SmartPointer<LOGFONT> font = (state & ZQS_STATE_ACTIVE) ? m_renderer->GetActiveLogFont()
                                 : !(state & 1u)            ? m_renderer->GetDisabledLogFont()
                                                            : m_renderer->GetNormalLogFont();
    CClientDC dc(this);
    CFont measureFont;
    HGDIOBJ previous = nullptr;
    // If there is no font or it cannot be created, the text is measured with the one already in
    // the device context.
    if (font && measureFont.CreateFontIndirect(font.Get()))
        previous = dc.SelectObject(measureFont.GetSafeHandle());
    SIZE extent{};
    ::GetTextExtentPoint32(dc.GetSafeHdc(), text, text.GetLength(), &extent);
    // measureFont is destroyed before dc at the end of the function, so it must no longer be
    // selected by then.
    if (previous)
        dc.SelectObject(previous);
    // Only a text wider than the control scrolls: at a width of 100, an extent of 140 is stored
    // and starts the timer, while 90 leaves 0 and just redraws.
    if (GetSize().cx < extent.cx)
        m_scrollWidth = extent.cx;
    if (m_scrollWidth) {
        m_lastScrollTick = timeGetTime();
        // The timer uses the notification id, and WindowProc recognises scroll ticks by it, so the
        // id must not change while the timer runs.
        m_scrollTimer = static_cast<UINT>(SetTimer(GetNotificationId(), ZQS_SCROLL_INTERVAL_MS));
    } else {
        Refresh(false);
    }
}

void CZQ_Static::ScrollTick()
{
    const DWORD now = timeGetTime();
    // The unsigned subtraction stays correct when timeGetTime wraps around to zero.
    m_scrollTime += static_cast<int>(now - m_lastScrollTick);
    m_lastScrollTick = now;
    // The text stands still until more than the pause has added up, and then moves by one pixel
    // per tick.
    if (m_scrollTime <= ZQS_SCROLL_PAUSE_MS || !m_renderer)
        return;
    long offset = m_renderer->GetScrollOffset() + 1;
    // With a text of 140 in a control 100 wide, the offset runs up to 139 and then jumps to -100.
    // Setting the time back to exactly the pause lets the next tick move on without another wait,
    // and keeps the sum from growing without end.
    if (offset >= m_scrollWidth) {
        offset = -GetSize().cx;
        m_scrollTime = ZQS_SCROLL_PAUSE_MS;
    }
    m_renderer->SetScrollOffset(offset);
    Refresh(false);
}

// ---- caption statics ----

void CZQ_Static::AttachToCaption()
{
    if (!(GetFlags() & ZQS_CAPTIONSTATIC) || !GetSafeHwnd())
        return;
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CString caption;
    parent->GetWindowText(caption);
    TextValue.Set(caption);
    // The static starts out active; later activation events correct this.
    SetActive(true);
    // Only a dialog of this class sends the events. Under any other parent the caption is read
    // this once and not followed. The pointer is kept for detaching.
    if (auto* dialog = dynamic_cast<CZQ_BeautyDialogDesigner*>(parent)) {
        dialog->AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), kCaptionEvents);
        m_captionDialog = dialog;
    }
}

void CZQ_Static::DetachFromCaption()
{
    if (m_captionDialog)
        m_captionDialog->DetachListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this));
    // Cleared so that a second call, from the destructor after WM_DESTROY, finds nothing to
    // detach.
    m_captionDialog = nullptr;
}

void CZQ_Static::OnDialogTextSet(CZQ_Sender*, CWnd* dialog)
{
    // The flag is checked on each event, since it may have been cleared after the static was
    // attached.
    if (!(GetFlags() & ZQS_CAPTIONSTATIC) || !dialog)
        return;
    CString caption;
    dialog->GetWindowText(caption);
    // Restarts the scrolling, because the new caption may have a different width.
    SetStaticText(caption, true);
}

void CZQ_Static::OnDialogActivate(CZQ_Sender*, CWnd*, UINT state, CWnd*, BOOL)
{
    // Activation by mouse and by other means both count; any other state clears the active bit.
    if (GetFlags() & ZQS_CAPTIONSTATIC)
        SetActive(state == WA_ACTIVE || state == WA_CLICKACTIVE);
}

// ---- events ----

bool CZQ_Static::OnPainted(const CZQ_Sender&, IZQMemoryRC* rc)
{
    // The listeners get this static as the sender, not the renderer that raised the event.
    if (rc)
        FireStaticPainted(Sender(), rc->GetDC());
    return false;
}

bool CZQ_Static::OnDrawText(const CZQ_Sender&, StaticDrawTextInfo* info) { return FireStaticDrawText(Sender(), info); }

bool CZQ_Static::OnDrawIcon(const CZQ_Sender&, IZQMemoryRC* rc, HICON, RECT*)
{
    // The icon comes from the animated icon part of this control, so the handle and rectangle
    // passed in are not used.
    if (rc)
        DrawIconToDC(rc->GetDC());
    return false;
}

bool CZQ_Static::InvalidateIcon()
{
    CZQAnimatedIconControl::InvalidateIcon();
    Refresh(true);
    return true;
}

void CZQ_Static::OnDrawerMouseEvent(const MouseEvent& e)
{
    // Button 1 is the left one, the number WindowProc passes to RouteMouseToManager; moves and
    // other buttons are dropped.
    if (e.button != 1 || (e.kind != MemoryRCMouseEvent::ButtonDown && e.kind != MemoryRCMouseEvent::ButtonUp))
        return;
    // The event is const while the listeners take a changeable point, so they get a copy.
    POINT point = e.point;
    FireStaticButton(Sender(), e.kind == MemoryRCMouseEvent::ButtonDown, e.keys, &point);
}

LRESULT CZQ_Static::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign, so a position left of or above the client area stays
    // negative: 0xFFFF becomes -1.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_MOUSEMOVE:
        if (RouteMouseToManager(MemoryRCMouseEvent::Move, 0, wParam, lParam))
            return 0;
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        const bool down = message == WM_LBUTTONDOWN;
        // Once the manager has taken the click, this return keeps the code below from reporting it
        // as well.
        if (RouteMouseToManager(down ? MemoryRCMouseEvent::ButtonDown : MemoryRCMouseEvent::ButtonUp, 1, wParam,
                                lParam))
            return 0;
        // The base class handles the message before the listeners run, and its result is kept for
        // the return.
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        FireStaticButton(Sender(), down, static_cast<UINT>(wParam), &point);
        return result;
    }
    case WM_TIMER:
        if ((GetFlags() & ZQS_SCROLL_STRING) && wParam == GetNotificationId())
            ScrollTick();
        // Receives every timer id, the scroll timer's included, so it has to pick out its own.
        OnIconTimer(static_cast<UINT>(wParam));
        return DefWindowProc(message, wParam, lParam);
    case WM_DESTROY:
        // The object can outlive its window, so the timer and the link to the dialog are given up
        // here and not left to the destructor.
        if (m_scrollTimer)
            KillTimer(m_scrollTimer);
        m_scrollTimer = 0;
        DetachFromCaption();
        return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    case WM_SETTEXT: {
        // The base call comes first, so that the redraw follows the change of text.
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        Refresh(false);
        return result;
    }
    case WM_ENABLE: {
        LRESULT result = CZQ_DrawnControl::WindowProc(message, wParam, lParam);
        // wParam is nonzero when the window is being enabled, hence the negation.
        SetDisabled(!wParam);
        return result;
    }
    case WM_GETFONT:
        if (m_renderer) {
            // If the renderer has no font yet, the normal one is selected now. The handle stays
            // with the renderer, so whoever asks must not delete it.
            if (!m_renderer->GetFont())
                m_renderer->SelectFont(m_renderer->GetNormalLogFont());
            if (m_renderer->GetFont())
                return reinterpret_cast<LRESULT>(m_renderer->GetFont()->GetSafeHandle());
        }
        return DefWindowProc(message, wParam, lParam);
    case kSetIcon:
        if (!m_renderer)
            return 0;
        // The icon goes to the renderer, and the message is not passed on to the base class.
        m_renderer->SetIcon(reinterpret_cast<HICON>(wParam));
        return static_cast<LRESULT>(wParam);
    default: return CZQ_DrawnControl::WindowProc(message, wParam, lParam);
    }
}
