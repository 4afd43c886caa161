// The tree list's skinned scrollers: two faders in place of the standard
// bars, skinned from the background pictures at the scroll-bar areas.
#include "gui/composite/TreeListCtrl.h"
#include "gui/controls/RectSize.h"

#include "gui/controls/Fader.h"
#include "gui/core/DIB.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"

#include <algorithm>

namespace {

// This bit is ORed into the stored scroller options on every update, so taking it out of the
// options does not switch it off.
constexpr UINT kScrollerLook = ZQF_GENERIC_DRAWING;
// The static-control style the scrollers are created with.
constexpr DWORD kScrollerStyle = WS_CHILD | 0x10000120;

} // namespace

// A scroller of the list: a wheel turn over the vertical one pages the
// list instead of stepping the scroller.
class CZQTreeListCtrl::ListScroller : public CZQ_Fader {
public:
    ListScroller(CZQTreeListCtrl& list, bool horizontal) : m_list(list), m_horizontal(horizontal) {}
    // For the vertical scroller both wheel messages end here and the fader does not see them. The
    // horizontal one passes every message on to CZQ_Fader.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!m_horizontal && (message == WM_MOUSEWHEEL || message == ZQ_MSG_FORWARDED_WHEEL)) {
            // The plain wheel message holds its turn in the high word of wParam, the forwarded one
            // in the low word. The cast to short keeps the sign: a low word of 0xFF88 becomes
            // -120, not 65416.
            const int delta = message == WM_MOUSEWHEEL ? GET_WHEEL_DELTA_WPARAM(wParam)
                                                       : static_cast<short>(LOWORD(wParam));
            m_list.OnScrollerWheel(delta);
            return message == WM_MOUSEWHEEL ? 0 : 1;
        }
        return CZQ_Fader::WindowProc(message, wParam, lParam);
    }

private:
    CZQTreeListCtrl& m_list;
    bool m_horizontal;
};

// One message moves one page, however large the turn: -120 and -360 both give PageStep(1). A turn
// of zero does nothing.
void CZQTreeListCtrl::OnScrollerWheel(int delta)
{
    if (delta < 0)
        PageStep(1);
    else if (delta > 0)
        PageStep(-1);
}

// One object of this class listens to both scrollers; the sender pointer tells OnScrollerDragged
// which one moved.
class CZQTreeListCtrl::ScrollerReports : public CZQ_FaderListener {
public:
    explicit ScrollerReports(CZQTreeListCtrl& list) : m_list(list) {}
    void OnFaderPositionChanged(const CZQ_Sender& sender, long value, int) override
    {
        m_list.OnScrollerDragged(static_cast<CZQ_Fader*>(sender.m_pSender), value);
    }
    void OnFaderMouseButton(const CZQ_Sender&, int kind, int) override
    {
        if (kind == 1)
            m_list.OnScrollerClicked();
    }

private:
    CZQTreeListCtrl& m_list;
};

// The owner paints the scrollers' normal (kind 1) or pressed (kind 4) look
// on a picture of the frame's size, clipped to the scroll-bar areas.
std::unique_ptr<CZQ_DIB> CZQTreeListCtrl::OwnerPaintedScrollerLook(DWORD kind)
{
    // The picture has its origin at the frame's corner, so the scroll-bar areas can serve as clip
    // rectangles without a shift.
    const RECT frame{0, 0, Width(m_appliedFrame), Height(m_appliedFrame)};
    if (frame.right <= 0 || frame.bottom <= 0)
        return nullptr;
    CClientDC screen(this);
    CDC dc;
    CBitmap bitmap;
    if (!dc.CreateCompatibleDC(&screen) || !bitmap.CreateCompatibleBitmap(&screen, frame.right, frame.bottom))
        return nullptr;
    CBitmap* old = dc.SelectObject(&bitmap);
    // Whatever the owner leaves unpainted shows the list's background colour.
    dc.FillSolidRect(&frame, m_background);
    // The union starts from an empty region, which each wanted bar's area is added to. With
    // neither bar styled the clip stays empty and the owner's painting leaves no trace.
    CRgn clip;
    clip.CreateRectRgn(0, 0, 0, 0);
    for (bool horizontal : {false, true})
        if (m_style & (horizontal ? TLS_HSCROLL : TLS_VSCROLL)) {
            CRgn area;
            area.CreateRectRgnIndirect(&m_areas[horizontal ? kHScroll : kVScroll]);
            clip.CombineRgn(&clip, &area, RGN_OR);
        }
    dc.SelectClipRgn(&clip);
    TLCDrawInfo info;
    info.dc = dc.GetSafeHdc();
    info.paint = info.rect = frame;
    info.kind = kind;
    Notify(TLN_ERASE_BACKGROUND, reinterpret_cast<LPARAM>(&info));
    dc.SelectClipRgn(nullptr);
    // The bitmap leaves the DC before it is read and before both are destroyed. As the later
    // declared object it is destroyed first, and GDI does not delete a bitmap that is still
    // selected.
    dc.SelectObject(old);
    auto look = std::make_unique<CZQ_DIB>();
    if (!look->LoadFromHBITMAP(static_cast<HBITMAP>(bitmap.GetSafeHandle())))
        return nullptr;
    return look;
}

void CZQTreeListCtrl::UpdateScrollers()
{
    // With the owner drawing the background, a scroller about to be made
    // takes its looks from the owner.
    std::unique_ptr<CZQ_DIB> ownerLooks[2];
    const CZQ_DIB* looks[2] = {m_pictures[0].get(), m_pictures[1].get()};
    // True only if a wanted scroller does not exist yet, so the owner is not asked to paint on
    // each later update.
    if (GetSafeHwnd() && (m_style & TLS_OWNER_BACKGROUND) && !(m_style & TLS_STANDARD_SCROLLBARS) &&
        (((m_style & TLS_VSCROLL) && !Scroller(false)) || ((m_style & TLS_HSCROLL) && !Scroller(true)))) {
        ownerLooks[0] = OwnerPaintedScrollerLook(TLDI_BACKGROUND);
        ownerLooks[1] = OwnerPaintedScrollerLook(TLDI_ARROW_PRESSED);
        // The owner's looks replace both pictures even when painting failed. A null entry then
        // skips its SetPicture call below; the list's own picture does not step in.
        looks[0] = ownerLooks[0].get();
        looks[1] = ownerLooks[1].get();
    }
    for (bool horizontal : {false, true}) {
        // Index 0 is the vertical scroller and index 1 the horizontal one, in m_scrollers as in
        // m_scrollerOptions.
        std::unique_ptr<CZQ_Fader>& scroller = m_scrollers[horizontal ? 1 : 0];
        const bool wanted = GetSafeHwnd() && !(m_style & TLS_STANDARD_SCROLLBARS) &&
                            (m_style & (horizontal ? TLS_HSCROLL : TLS_VSCROLL));
        // Without a window, with standard bars or without the scroll style, an existing scroller
        // is taken down: its window first, then the object.
        if (!wanted) {
            if (scroller && scroller->GetSafeHwnd())
                scroller->DestroyWindow();
            scroller.reset();
            continue;
        }
        const RECT& area = m_areas[horizontal ? kHScroll : kVScroll];
        const UINT flags = m_scrollerOptions[horizontal ? 1 : 0][0] | kScrollerLook;
        const UINT second = m_scrollerOptions[horizontal ? 1 : 0][1];
        const bool made = !scroller;
        if (made) {
            scroller = std::make_unique<ListScroller>(*this, horizontal);
            tagsZQFDescription d;
            d.options = ZQF_OPT_CREATE | ZQF_OPT_INIT;
            d.style = kScrollerStyle;
            d.windowRect = area;
            d.flags = flags;
            d.initValues[0] = 100;
            d.initValues[3] = static_cast<int>(second);
            // After a failed Setup the pointer is emptied again, so Scroller() does not hand out a
            // half-made fader and the next update makes a new attempt.
            if (!scroller->Setup(this, horizontal ? kTreeListHScrollerId : kTreeListVScrollerId, &d)) {
                scroller.reset();
                continue;
            }
            if (!m_scrollerReports)
                m_scrollerReports = std::make_unique<ScrollerReports>(*this);
            scroller->CZQ_FaderListenerAccu::AddListener(m_scrollerReports.get(), 0);
        }
        scroller->SetFaderFlags(flags, second);
        // The normal look is the first picture (or the owner's normal look)
        // at the bar's area, the thumb the pressed one's part there. Owner
        // looks are painted only for a new scroller.
        const bool ownerPainted = ownerLooks[0] || ownerLooks[1];
        // If only the horizontal scroller is new, the vertical one keeps the owner look it got
        // when it was made; just its place and flags are renewed.
        if (!ownerPainted || made) {
            if (looks[0] && !looks[0]->IsEmpty())
                scroller->SetPicture(kFaderBackground, const_cast<CZQ_DIB*>(looks[0]), &area);
            if (looks[1] && !looks[1]->IsEmpty())
                scroller->SetPicture(kFaderThumb, const_cast<CZQ_DIB*>(looks[1]), &area);
        }
        scroller->SetWindowPos(nullptr, area.left, area.top, Width(area), Height(area),
                               SWP_NOACTIVATE | SWP_SHOWWINDOW);
        scroller->Redraw(TRUE);
    }
}

void CZQTreeListCtrl::UpdateScrollersForContent()
{
    const RECT& items = m_areas[kItems];
    for (bool horizontal : {false, true}) {
        CZQ_Fader* scroller = Scroller(horizontal);
        if (!scroller || !scroller->GetSafeHwnd())
            continue;
        const int content = horizontal ? m_content.cx : m_content.cy;
        const int area = horizontal ? Width(items) : Height(items);
        // The farthest scroll position: content of 1000 in an area of 300 gives 700. Content that
        // fits gives 0.
        const int maximum = std::max(0, content - area);
        // The user's drag owns the value while it lasts.
        if (!(scroller->GetState() & ZQF_STATE_TRACKING)) {
            scroller->SetRange(0, maximum, 0);
            // The vertical fader counts from the bottom up, so its value is mirrored. With a
            // maximum of 700, position 0 sets 700 and position 200 sets 500; OnScrollerDragged
            // turns this back.
            scroller->SetPos(horizontal ? m_target.x : maximum - m_target.y, FALSE, FALSE);
        }
        if (m_style & TLS_LARGE_ROWS) {
            const UINT flags = scroller->GetFlags();
            scroller->SetFaderFlags(maximum > 0 ? flags | ZQF_INPUT_NOTIFICATION : flags & ~ZQF_INPUT_NOTIFICATION,
                                    scroller->GetExtendedFlags());
        }
        const int track = horizontal ? Width(m_areas[kHScroll]) : Height(m_areas[kVScroll]);
        if (track > 0) {
            // The thumb takes the shown share of the track, but at least 15 pixels and at most the
            // whole track. Area 300, content 1000 and track 200 give 60 pixels, or 30 percent;
            // content 6000 would give 10, raised to 15.
            const int thumb = content <= 0 ? track : std::max(15, area * track / content);
            scroller->SetThumbSizePercent(100.0f * static_cast<float>(std::min(thumb, track)) /
                                          static_cast<float>(track));
        }
        // A step is one visible area, and at least 1 while the area is still empty.
        scroller->SetStep(std::max(1, area));
    }
}

void CZQTreeListCtrl::OnScrollerDragged(CZQ_Fader* scroller, long value)
{
    const bool horizontal = scroller == Scroller(true);
    // Reports are taken only from one of the two current scrollers and only during a drag. Values
    // that the list sets itself therefore do not come back as scroll commands.
    if (!scroller || scroller != Scroller(horizontal) || !(scroller->GetState() & ZQF_STATE_TRACKING))
        return;
    // Undoes the vertical mirroring: value 500 with a maximum of 700 is position 200.
    const long position = horizontal ? value : scroller->GetMaxValue() - value;
    SetPosition(horizontal, static_cast<int>(position), true);
    if (horizontal && (m_style & TLS_SMOOTH_SCROLL))
        return;
    InvalidateRect(&m_areas[kItems], FALSE);
    SmoothScrollStep(0.03);
}
