#include "gui/controls/StaticGUIBase.h"

#include "gui/core/DCLayer.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/CompiledResources.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

struct StaticDrawData {
    RGBAColor<short> background{0, 0, 0, 255}, text{0, 0, 0, 255}, disabled{0, 0, 0, 255}, active{0, 0, 0, 255};
    const RGBAColor<short>* current = &text;
    CZQIntRect textOffset;
    unsigned textFormat = 0;
    CZQSize<int> minimumExtent, maximumExtent;
    SmartPointer<CFont> font;
    SmartPointer<LOGFONT> normalFont, disabledFont, activeFont;
    unsigned char alpha = 255;
    long scrollOffset = 0;
    bool outOfDate = true;
    HICON icon = nullptr;
    CZQIntRect iconRect;
    SmartPointer<CZQ_DIB> background_dib;
    SmartPointer<tagsZQGUIGenericOptions> options;
};

namespace {

constexpr size_t kStaticTextBuffer = 2048;

DWORD StyleOf(CZQ_ControlBase* control)
{
    auto* window = dynamic_cast<CWnd*>(control);
    return window && window->GetSafeHwnd() ? window->GetStyle() : 0;
}

SIZE Measure(CDC* dc, const std::string& text)
{
    SIZE e{};
    ::GetTextExtentPoint32(dc->GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &e);
    return e;
}

} // namespace

// ---- listener list ----

void CZQ_StaticGUIBaseListenerAccu::FirePainted(const CZQ_Sender& sender, IZQMemoryRC* rc)
{
    Dispatch<CZQ_StaticGUIBaseListener>(m_busy, EVENT_PAINTED, EVENT_PAINTED, EListenerRule::None,
                                        [&](CZQ_StaticGUIBaseListener* l) { return l->OnPainted(sender, rc); });
}

bool CZQ_StaticGUIBaseListenerAccu::FireDrawText(const CZQ_Sender& sender, StaticDrawTextInfo* info)
{
    return Dispatch<CZQ_StaticGUIBaseListener>(
        m_busy, EVENT_DRAW_TEXT, EVENT_DRAW_TEXT, EListenerRule::First,
        [&](CZQ_StaticGUIBaseListener* l) { return l->OnDrawText(sender, info); });
}

bool CZQ_StaticGUIBaseListenerAccu::FireDrawIcon(const CZQ_Sender& sender, IZQMemoryRC* rc, HICON icon, RECT* rect)
{
    return Dispatch<CZQ_StaticGUIBaseListener>(
        m_busy, EVENT_DRAW_ICON, EVENT_DRAW_ICON, EListenerRule::First,
        [&](CZQ_StaticGUIBaseListener* l) { return l->OnDrawIcon(sender, rc, icon, rect); });
}

// ---- construction and accessors ----

CZQ_StaticGUIBase::CZQ_StaticGUIBase()
    : m_data(new StaticDrawData),
      MinTextExtent(&m_staticOwner, &CZQ_StaticGUIBase::GetMinTextExtent, &CZQ_StaticGUIBase::SetMinTextExtent),
      MaxTextExtent(&m_staticOwner, &CZQ_StaticGUIBase::GetMaxTextExtent, &CZQ_StaticGUIBase::SetMaxTextExtent),
      ScrollOffset(&m_staticOwner, &CZQ_StaticGUIBase::GetScrollOffset, &CZQ_StaticGUIBase::SetScrollOffset),
      Font(&m_staticOwner, &CZQ_StaticGUIBase::GetFont),
      BackgroundColor(&m_staticOwner, &CZQ_StaticGUIBase::GetBackgroundColor, &CZQ_StaticGUIBase::SetBackgroundColor),
      Icon(&m_staticOwner, &CZQ_StaticGUIBase::GetIcon, &CZQ_StaticGUIBase::SetIcon),
      BackgroundDib(&m_staticOwner, &CZQ_StaticGUIBase::GetBackgroundDib, &CZQ_StaticGUIBase::SetBackgroundDib),
      GenericOptions(&m_staticOwner, &CZQ_StaticGUIBase::GetGenericOptions, &CZQ_StaticGUIBase::SetGenericOptions)
{
    m_data->options = NewRendererOptions(ZQS_GENERIC_HORIZONTAL);
    m_staticOwner = this;
}

CZQ_StaticGUIBase::~CZQ_StaticGUIBase() { m_data.Release(); }

void CZQ_StaticGUIBase::Stale()
{
    if (m_data)
        m_data->outOfDate = true;
}

void CZQ_StaticGUIBase::Invalidate(CZQ_ControlBase*) { Stale(); }
bool CZQ_StaticGUIBase::IsUpToDate() const { return m_data && !m_data->outOfDate; }

// Setters store the value and mark the drawing out of date.
#define TEV_STATIC_VALUE(Type, Get, Set, field, fallback)                                                              \
    Type CZQ_StaticGUIBase::Get() const { return m_data ? m_data->field : fallback; }                                  \
    void CZQ_StaticGUIBase::Set(Type value)                                                                            \
    {                                                                                                                  \
        if (m_data) {                                                                                                  \
            m_data->field = value;                                                                                     \
            Stale();                                                                                                   \
        }                                                                                                              \
    }
TEV_STATIC_VALUE(unsigned char, GetAlpha, SetAlpha, alpha, 255)
TEV_STATIC_VALUE(RGBAColor<short>, GetTextColor, SetTextColor, text, Color{})
TEV_STATIC_VALUE(CZQIntRect, GetTextOffset, SetTextOffset, textOffset, CZQIntRect{})
TEV_STATIC_VALUE(unsigned int, GetTextFormat, SetTextFormat, textFormat, 0)
TEV_STATIC_VALUE(HICON, GetIcon, SetIcon, icon, nullptr)
TEV_STATIC_VALUE(CZQIntRect, GetIconRect, SetIconRect, iconRect, CZQIntRect{})
TEV_STATIC_VALUE(RGBAColor<short>, GetBackgroundColor, SetBackgroundColor, background, Color{})
TEV_STATIC_VALUE(SmartPointer<tagsZQGUIGenericOptions>, GetGenericOptions, SetGenericOptions, options, OptionsPtr{})
TEV_STATIC_VALUE(long, GetScrollOffset, SetScrollOffset, scrollOffset, 0)
TEV_STATIC_VALUE(CZQSize<int>, GetMinTextExtent, SetMinTextExtent, minimumExtent, CZQSize<int>{})
TEV_STATIC_VALUE(CZQSize<int>, GetMaxTextExtent, SetMaxTextExtent, maximumExtent, CZQSize<int>{})
TEV_STATIC_VALUE(RGBAColor<short>, GetDisabledColor, SetDisabledColor, disabled, Color{})
TEV_STATIC_VALUE(RGBAColor<short>, GetActiveColor, SetActiveColor, active, Color{})
#undef TEV_STATIC_VALUE

SmartPointer<CFont> CZQ_StaticGUIBase::GetFont() const { return m_data ? m_data->font : SmartPointer<CFont>{}; }

SmartPointer<CZQ_DIB> CZQ_StaticGUIBase::GetBackgroundDib() const { return m_data ? m_data->background_dib : DibPtr{}; }

void CZQ_StaticGUIBase::SetBackgroundDib(DibPtr dib)
{
    if (!m_data)
        return;
    if (m_data->background_dib && !(m_data->background_dib == dib))
        m_data->background_dib->Free();
    m_data->background_dib = dib;
    Stale();
}

// The font setters ignore an empty font.
#define TEV_STATIC_FONT(Get, Set, field)                                                                               \
    SmartPointer<LOGFONT> CZQ_StaticGUIBase::Get() const { return m_data ? m_data->field : FontPtr{}; }                \
    void CZQ_StaticGUIBase::Set(FontPtr font)                                                                          \
    {                                                                                                                  \
        if (m_data && font) {                                                                                          \
            m_data->field = font;                                                                                      \
            Stale();                                                                                                   \
        }                                                                                                              \
    }
TEV_STATIC_FONT(GetNormalLogFont, SetNormalLogFont, normalFont)
TEV_STATIC_FONT(GetActiveLogFont, SetActiveLogFont, activeFont)
TEV_STATIC_FONT(GetDisabledLogFont, SetDisabledLogFont, disabledFont)
#undef TEV_STATIC_FONT

void CZQ_StaticGUIBase::SelectFont(const FontPtr& font)
{
    if (!font || !m_data)
        return;
    if (!m_data->font)
        m_data->font = SmartPointer<CFont>(new CFont);
    m_data->font->DeleteObject();
    m_data->font->CreateFontIndirect(font.Get());
}

// ---- drawing ----

void CZQ_StaticGUIBase::DrawNormal(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!m_data || !control)
        return;
    if (control->GetState() & ZQS_STATE_ACTIVE) {
        if (m_data->activeFont) {
            SelectFont(m_data->activeFont);
            m_data->current = &m_data->active;
        }
    } else if (m_data->normalFont) {
        SelectFont(m_data->normalFont);
        m_data->current = &m_data->text;
    }
    Paint(rc, control);
}

void CZQ_StaticGUIBase::DrawDisabled(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!m_data || !control)
        return;
    if (m_data->disabledFont) {
        SelectFont(m_data->disabledFont);
        m_data->current = &m_data->disabled;
    }
    Paint(rc, control);
}

void CZQ_StaticGUIBase::Paint(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    if (!m_data || !rc || !control)
        return;
    if (m_data->outOfDate || !rc->IsBuffered()) {
        // A transparent picture starts from nothing, or the old text shows through.
        if (rc->IsTransparent())
            rc->ClearTransparent();
        DrawBackground(rc, control);
        DrawIcon(rc, control);
        DrawText(rc, control);
        m_data->outOfDate = false;
    }
    if (rc->GetDC())
        FirePainted(CZQ_Sender(this, control->GetNotificationId()), rc);
}

void CZQ_StaticGUIBase::DrawBackground(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!dc)
        return;
    const CZQSize<int> size = control->GetSize();
    RECT r{0, 0, size.cx, size.cy};
    const unsigned flags = control->GetFlags();
    const CZQ_DIB* bitmap = m_data->background_dib.Get();
    const bool present = bitmap && !bitmap->IsEmpty();
    if (flags & ZQS_BLACK_BACKGRND)
        dc->FillSolidRect(&r, RGB(0, 0, 0));
    else if (flags & ZQS_USER_BACKGRND)
        dc->FillSolidRect(&r, ToColorRef(m_data->background));
    else if (!present && !(flags & ZQS_NO_BACKGRND))
        dc->FillRect(&r, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH))));
    if (!present)
        return;
    if (flags & ZQS_GENERIC_GRAPHICS) {
        if (flags & ZQS_TRANSPARENT_BACKGRND) {
            tagsZQGUIGenericOptions o = *m_data->options;
            o.flags |= ZQDIB_IMG_FLAG_TRANSPARENT;
            bitmap->DrawTransparentWithParams(dc->GetSafeHdc(), &r, &o);
        } else {
            DrawWithParamsToTarget(*bitmap, rc, &r, m_data->options.Get());
        }
    } else if (flags & ZQS_TRANSPARENT_BACKGRND) {
        bitmap->DrawTransparent(dc->GetSafeHdc(), 0, 0, 0, 0, size.cx, size.cy, RGB(255, 0, 255));
    } else {
        StretchDrawToTarget(*bitmap, rc, 0, 0, size.cx, size.cy, 0, 0, bitmap->GetWidth(), bitmap->GetHeight(),
                            SRCCOPY);
    }
}

void CZQ_StaticGUIBase::DrawIcon(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!dc)
        return;
    RECT iconRect = MarginsOf(m_data->iconRect);
    if (FireDrawIcon(CZQ_Sender(this, control->GetNotificationId()), rc, m_data->icon, &iconRect) || !m_data->icon)
        return;
    const CZQSize<int> size = control->GetSize();
    if (StyleOf(control) & SS_CENTERIMAGE)
        ::DrawIcon(dc->GetSafeHdc(), size.cx / 2 - GetSystemMetrics(SM_CXICON) / 2 - 1,
                   size.cy / 2 - GetSystemMetrics(SM_CYICON) / 2 - 1, m_data->icon);
    else
        ::DrawIconEx(dc->GetSafeHdc(), 0, 0, m_data->icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

void CZQ_StaticGUIBase::DrawText(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!dc)
        return;
    std::string text = control->GetText().GetString();
    if (text.size() > kStaticTextBuffer - 1)
        text.resize(kStaticTextBuffer - 1);
    const CZQSize<int> size = control->GetSize();
    const RECT offset = MarginsOf(m_data->textOffset);
    RECT t{offset.left, offset.top, size.cx - offset.right, size.cy - offset.bottom};
    const unsigned flags = control->GetFlags();
    dc->SetBkMode(TRANSPARENT);
    HGDIOBJ previousFont = m_data->font && m_data->font->GetSafeHandle()
                               ? dc->SelectObject(m_data->font->GetSafeHandle())
                               : nullptr;
    if (flags & ZQS_TRUNCATE_STRING)
        TruncateText(dc, control, text, true);
    const COLORREF previousColour = dc->SetTextColor(ToColorRef(*m_data->current));
    const SIZE extent = Measure(dc, text);
    const int y = (t.bottom - t.top) / 2 - extent.cy / 2 + t.top + 1;
    enum { kLeft, kCentre, kRight } align = kCentre;
    if (!(flags & ZQS_TEXTALIGN_CENTER))
        align = flags & ZQS_TEXTALIGN_LEFT ? kLeft : flags & ZQS_TEXTALIGN_RIGHT ? kRight : kCentre;
    int x = align == kLeft ? t.left : align == kRight ? t.right : t.left + static_cast<int>((t.right - t.left) * 0.5);
    dc->SetTextAlign(align == kLeft ? TA_LEFT : align == kRight ? TA_RIGHT : TA_CENTER);
    const char* s = text.c_str();
    if (m_data->textFormat != ZQS_NO_TEXT_FORMAT) {
        dc->SetTextAlign(TA_LEFT);
        OutputText(rc, control, s, &t, {}, m_data->textFormat, 0);
    } else if (flags & ZQS_DRAW_PATH_TEXT) {
        dc->SetTextAlign(TA_LEFT);
        const unsigned format = 0x4024 | (align == kCentre ? DT_CENTER : align == kRight ? DT_RIGHT : 0);
        OutputText(rc, control, s, &t, {}, format, 0);
    } else if (flags & ZQS_MULTILINE) {
        dc->SetTextAlign(TA_LEFT);
        unsigned format = flags & ZQS_NO_PREFIX ? 0x850 : 0x50;
        if (align == kRight) {
            format |= DT_RIGHT;
        } else if (align == kCentre) {
            const DWORD style = StyleOf(control);
            if (flags & ZQS_GETTEXT) {
                if ((style & 0x1F) == SS_RIGHT)
                    format |= DT_RIGHT;
                else if ((style & 0x1F) == SS_CENTER)
                    format |= DT_CENTER;
                if (style & SS_CENTERIMAGE)
                    format |= DT_VCENTER | DT_SINGLELINE;
            } else {
                format |= DT_CENTER;
            }
        }
        OutputText(rc, control, s, &t, {}, format, 0);
    } else {
        if (flags & ZQS_SCROLL_STRING) {
            x = t.left - static_cast<int>(m_data->scrollOffset);
            dc->SetTextAlign(TA_LEFT);
        }
        if (flags & ZQS_3DTEXT) {
            dc->SetTextColor(RGB(255, 255, 255));
            const RGBAColor<short>* saved = m_data->current;
            const RGBAColor<short> white{255, 255, 255, 255};
            m_data->current = &white;
            OutputText(rc, control, s, &t, {x + 1, y + 1}, 0, 1);
            m_data->current = saved;
            dc->SetTextColor(ToColorRef(*saved));
        }
        OutputText(rc, control, s, &t, {x, y}, 0, 1);
    }
    dc->SetTextAlign(TA_LEFT);
    dc->SetTextColor(previousColour);
    if (previousFont)
        dc->SelectObject(previousFont);
}

void CZQ_StaticGUIBase::OutputText(IZQMemoryRC* rc, CZQ_ControlBase* control, const char* text, RECT* rect, POINT at,
                                   unsigned format, int mode)
{
    CDC* dc = rc ? rc->GetDC() : nullptr;
    if (!dc || !control || !text)
        return;
    const bool alphaPath = (m_data->background_dib && m_data->background_dib->HasAlpha()) || rc->IsTransparent();
    RECT copy = *rect;
    StaticDrawTextInfo info{rc,   text,     rect, &copy, m_data->textFormat, m_data->current, m_data->font.Get(),
                            mode, alphaPath};
    if (FireDrawText(CZQ_Sender(this, control->GetNotificationId()), &info))
        return;
    if (alphaPath) {
        const CZQSize<int> size = control->GetSize();
        RECT whole{0, 0, size.cx, size.cy};
        RECT target = mode == 1 ? RECT{at.x, at.y, whole.right, whole.bottom} : *rect;
        HFONT font = m_data->font ? static_cast<HFONT>(m_data->font->GetSafeHandle()) : nullptr;
        DrawTextLayered(dc->GetSafeHdc(), text, &target, 0, font, mode == 0 ? format : 0, ToColorRef(*m_data->current));
    } else if (mode == 1) {
        dc->TextOut(at.x, at.y, text, static_cast<int>(std::strlen(text)));
    } else {
        dc->DrawText(text, -1, rect, format);
    }
}

int CZQ_StaticGUIBase::TruncateText(CDC* dc, CZQ_ControlBase* control, std::string& text, bool dots)
{
    const int width = control->GetSize().cx;
    SIZE e = Measure(dc, text);
    if (e.cx < width)
        return e.cy;
    size_t n = text.size();
    while (e.cx != 0 && n > 3) {
        if (dots)
            text.replace(n - 3, 3, "...");
        text.resize(n);
        e = Measure(dc, text);
        --n;
        if (e.cx < width)
            break;
    }
    return e.cx;
}

SIZE CZQ_StaticGUIBase::GetTextExtent(CDC* dc, CZQ_ControlBase* control)
{
    if (!dc || !control || !m_data)
        return {};
    if (!m_data->font)
        SelectFont(m_data->normalFont);
    HGDIOBJ previous = m_data->font && m_data->font->GetSafeHandle() ? dc->SelectObject(m_data->font->GetSafeHandle())
                                                                     : nullptr;
    const unsigned flags = control->GetFlags();
    const std::string text = control->GetText().GetString();
    const bool multiline = flags & ZQS_MULTILINE;
    SIZE e = Measure(dc, multiline ? LongestPiece(text, "\n") : text);
    int width = e.cx, height = e.cy;
    const CZQSize<int> lo = m_data->minimumExtent, hi = m_data->maximumExtent;
    if (hi.cx != 0 && hi.cx < width)
        width = hi.cx;
    if (multiline) {
        width = std::max(width, static_cast<int>(Measure(dc, LongestPiece(text, " \n")).cx));
        RECT r{0, 0, width, 0};
        dc->DrawText(text.c_str(), static_cast<int>(text.size()), &r, flags & ZQS_NO_PREFIX ? 0xC50 : 0x450);
        height = r.bottom - r.top;
    }
    if (hi.cy != 0 && hi.cy < height)
        height = hi.cy;
    if (lo.cx != 0 && lo.cx > width)
        width = lo.cx;
    if (lo.cy != 0 && lo.cy > height)
        height = lo.cy;
    if (previous)
        dc->SelectObject(previous);
    const RECT offset = MarginsOf(m_data->textOffset);
    return {width + offset.right + offset.left, height + offset.bottom + offset.top};
}

bool CZQ_StaticGUIBase::BuildGenericDib(CZQ_DIB* target, const CZQ_DIB* source, RECT part, CZQ_ControlBase* control)
{
    const tagsZQGUIGenericOptions* o = m_data ? m_data->options.Get() : nullptr;
    if (!target || !source || !control || !o || (o->type != ZQS_GENERIC_HORIZONTAL && o->type != ZQS_GENERIC_VERTICAL))
        return false;
    target->Free();
    const RECT& b = o->borders;
    const CZQSize<int> size = control->GetSize();
    const int l = part.left, t = part.top, r = part.right, bo = part.bottom;
    CZQ_DIB first, last, middle;
    if (o->type == ZQS_GENERIC_HORIZONTAL) {
        RECT left{l, t, l + b.left, bo}, right{r - b.right, t, r, bo}, column{l + b.left, t, l + b.left + 1, bo};
        first.CopyFrom(*source, &left);
        last.CopyFrom(*source, &right);
        middle.CopyFromScaled(*source, &column, size.cx - b.right - b.left, bo - t, 2, 1);
        if (!target->Create(size.cx, bo - t, source->GetBitCount(), 0))
            return false;
        if (!middle.IsEmpty())
            middle.CopyInto(*target, b.left, 0);
        if (!first.IsEmpty())
            first.CopyInto(*target, 0, 0);
        if (!last.IsEmpty())
            last.CopyInto(*target, size.cx - b.right, 0);
    } else {
        RECT top{l, t, r, t + b.top}, bottom{l, bo - b.bottom, r, bo}, row{l, t + b.top, r, t + b.top + 1};
        first.CopyFrom(*source, &top);
        last.CopyFrom(*source, &bottom);
        middle.CopyFromScaled(*source, &row, r - l, size.cy - b.bottom - b.top, 4, 1);
        if (!target->Create(r - l, size.cy, source->GetBitCount(), 0))
            return false;
        if (!middle.IsEmpty())
            middle.CopyInto(*target, 0, b.top);
        if (!first.IsEmpty())
            first.CopyInto(*target, 0, 0);
        if (!last.IsEmpty())
            last.CopyInto(*target, 0, size.cy - b.bottom);
    }
    return true;
}
