// The fader's jog mode: the shared state, the spring pulled from an end of
// the thumb, the timed steps of the value and the spring window's drawing.
#include "gui/controls/Fader.h"
#include "gui/controls/TarvekFaderState.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"

#include <algorithm>

namespace {
// Used twice, as the window's colour key and as the fill in OnPaintContent. The two must stay
// equal, or the fill would show as a solid box around the spring.
constexpr COLORREF kJogKey = RGB(255, 0, 255);
constexpr BYTE kJogAlpha = 254;
// Draws a piece fully opaque into the window's 32-bit layer: a plain copy
// would leave its alpha at 0 and the piece would add onto what lies below.
void DrawOpaquePiece(const CZQ_DIB& piece, HDC dc, int x)
{
    const int w = piece.GetWidth(), h = piece.GetHeight();
    CZQ_DIB opaque;
    if (w <= 0 || h <= 0 || !opaque.Create(w, h, 32, 0))
        return;
    for (int row = 0; row < h; ++row) {
        // A 32-bit DIB row holds blue, green, red and alpha in this order, whereas a COLORREF has
        // red in its lowest byte, hence the copy channel by channel.
        BYTE* p = opaque.GetRowAddress(row);
        for (int col = 0; col < w; ++col, p += 4) {
            const COLORREF c = piece.GetPixelColorAt(col, row);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            p[3] = 255;
        }
    }
    opaque.SetAlphaFlag(true);
    opaque.AlphaBlendDraw(dc, x, 0, w, h, 0, 0, w, h, 255);
}
} // namespace

SmartPointer<tarvekFaderState> CZQ_Fader::GetTarvekState() const { return m_jog; }

// Creates the jog state on the first call, even for a fader that isn't in jog mode, then refreshes
// it from the thumb picture and the range. Null margins keep the stored ones; a null reference
// falls back to the track length measured at creation. False means no jog fader, no renderer or no
// thumb picture to cut.
bool CZQ_Fader::UpdateTarvekState(const RECT* margins, const double* reference)
{
    if (!m_jog) {
        m_jog = SmartPointer<tarvekFaderState>(new tarvekFaderState);
        // Owned by the main window, so the spring floats above it; without
        // one, by the fader's own top-level window.
        CWnd* owner = AfxGetMainWnd();
        if (!owner && GetSafeHwnd())
            owner = GetTopLevelParent();
        auto window = std::make_unique<CZQ_PerPixelAlphaWindow>(owner);
        if (window->GetSafeHwnd()) {
            window->SetColorKey(kJogKey);
            window->SetAlpha(kJogAlpha);
            // The spring shows only while it is pulled.
            window->ShowWindow(SW_HIDE);
        }
        m_jog->window = std::move(window);
        RECT client{};
        if (GetSafeHwnd())
            GetClientRect(&client);
        else
            client = {0, 0, GetSize().cx, GetSize().cy};
        m_jog->trackLength = client.right - client.left;
    }
    if (!IsJogFader() || !m_renderer)
        return false;
    tarvekFaderState& s = *m_jog;
    SmartPointer<CZQ_DIB> thumb = m_renderer->GetPicture(kFaderThumb);
    s.window->CZQ_PerPixelAlphaWindow::PixelListeners::AddListener(this);
    if (margins)
        s.margins = *margins;
    s.reference = reference ? *reference : static_cast<double>(s.trackLength);
    s.leftPiece.Free();
    if (!thumb || thumb->IsEmpty())
        return false;
    const int w = thumb->GetWidth(), h = thumb->GetHeight();
    // The order must match targets below. A thumb 40 wide with margins 8 left and 10 right gives a
    // left piece 0..8, a right piece 30..40 and a middle 8..30.
    const RECT pieces[] = {
        {0, 0, s.margins.left, h}, {w - s.margins.right, 0, w, h}, {s.margins.left, 0, w - s.margins.right, h}};
    CZQ_DIB* targets[] = {&s.leftPiece, &s.rightPiece, &s.middlePiece};
    for (int i = 0; i < 3; ++i) {
        targets[i]->Free();
        targets[i]->CopyFrom(*thumb, &pieces[i]);
    }
    s.SetValuePerPixel(m_minimum, m_maximum);
    s.value = static_cast<double>(m_position);
    return true;
}

// Starts a jog only from the rim of the thumb, inside its rectangle but outside the inner one.
// With the thumb at 100..140, side margins 8 and 10 and no upper or lower margin, the inner part
// is 108..130: a press at 105 or 130 starts, one at 115 doesn't. With zero margins nothing starts.
bool CZQ_Fader::StartJogAt(POINT p)
{
    if (!IsJogFader() || !m_jog || !m_renderer)
        return false;
    tarvekFaderState& s = *m_jog;
    const RECT thumb = m_renderer->GetThumbRect();
    RECT inner{thumb.left + s.margins.left, thumb.top + s.margins.top, thumb.right - s.margins.right,
               thumb.bottom - s.margins.bottom};
    if (!PtInRect(&thumb, p) || PtInRect(&inner, p))
        return false;
    s.active = true;
    s.thumbLeft = thumb.left;
    s.thumbTop = thumb.top;
    // Remembering where the thumb was gripped makes the pull start at 0. A press at 135 on a thumb
    // whose left is 100 stores 35; with the cursor at 150 the pull is 150 - 35 - 100 = 15.
    s.grabX = p.x - thumb.left;
    s.grabY = p.y - thumb.top;
    if (GetSafeHwnd())
        SetTimer(ZQF_TIMER_JOG, ZQF_JOG_INTERVAL_MS);
    // Without the restart the first Lap in JogStep would also count the time before the press, and
    // the value would jump.
    s.timer.Restart();
    return true;
}

// Updates pull and speed from a mouse move and shows the spring, but leaves the value to JogStep.
// Only the horizontal distance counts.
void CZQ_Fader::TrackTarvek(int x, int y)
{
    if (!m_jog || !m_renderer)
        return;
    tarvekFaderState& s = *m_jog;
    const RECT thumb = m_renderer->GetThumbRect();
    s.thumbLeft = thumb.left;
    s.thumbTop = thumb.top;
    s.pull = x - s.grabX - s.thumbLeft;
    s.speed = JogSpeed(s);
    (void)y;
    PlaceJogSpring(true);
}

// One timer step: moves the value by measured time times speed, so uneven timer ticks don't change
// the pace. The cursor is read afresh, so the value keeps running while the mouse is held still.
// If a step adds 0.6, 10.0 becomes 10.6 and the position stays at 10; the next step gives 11.2 and
// the position 11.
void CZQ_Fader::JogStep()
{
    if (!m_jog || !m_jog->active || !m_renderer)
        return;
    tarvekFaderState& s = *m_jog;
    const double dt = s.timer.Lap();
    POINT cursor{};
    GetCursorPos(&cursor);
    if (GetSafeHwnd())
        ScreenToClient(&cursor);
    s.pull = cursor.x - s.grabX - s.thumbLeft;
    s.speed = JogSpeed(s);
    s.value = std::clamp(s.value + dt * s.speed, static_cast<double>(m_minimum), static_cast<double>(m_maximum));
    s.thumbLeft = m_renderer->GetThumbRect().left;
    // The position takes the whole units; the fractions keep accumulating.
    const double running = s.value;
    SetPosInternal(static_cast<long>(running), FALSE, TRUE);
    s.SetValuePerPixel(m_minimum, m_maximum);
    PlaceJogSpring(false);
    Notify(SB_THUMBTRACK);
    // UpdateTarvekState sets s.value to the whole position. Should one of the calls above lead
    // there, for instance through a listener, the fraction would be lost without this line.
    s.value = running;
}

void CZQ_Fader::EndJog()
{
    if (!IsJogFader() || !m_jog)
        return;
    tarvekFaderState& s = *m_jog;
    // Cleared before the timer is killed, and needed besides it: KillTimer doesn't remove a
    // WM_TIMER already in the queue, and JogStep returns at once when the jog is inactive.
    s.active = false;
    s.pull = 0;
    s.speed = 0;
    if (GetSafeHwnd())
        KillTimer(ZQF_TIMER_JOG);
    if (s.window && s.window->GetSafeHwnd())
        s.window->ShowWindow(SW_HIDE);
    Redraw(TRUE);
}

POINT CZQ_Fader::ClientToScreenPoint(POINT p) const
{
    if (GetSafeHwnd())
        ClientToScreen(&p);
    return p;
}

// The caller must have checked m_jog and m_renderer, as TrackTarvek and JogStep do. With show
// false a hidden window is moved but stays hidden.
void CZQ_Fader::PlaceJogSpring(bool show)
{
    tarvekFaderState& s = *m_jog;
    CZQ_PerPixelAlphaWindow* window = s.window.get();
    if (!window || !window->GetSafeHwnd())
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT thumb = m_renderer->GetThumbRect();
    const POINT topLeft = ClientToScreenPoint({thumb.left, thumb.top});
    // GetCursorPos reports screen coordinates, so the thumb must be moved into them before
    // PlaceJogWindow compares the two.
    OffsetRect(&thumb, topLeft.x - thumb.left, topLeft.y - thumb.top);
    const int lw = std::max(0, s.leftPiece.GetWidth()), rw = std::max(0, s.rightPiece.GetWidth());
    if (auto placed = PlaceJogWindow(cursor.x, thumb, s.grabX, lw, rw, window->IsWindowVisible() != FALSE)) {
        s.side = placed->springLeft;
        const RECT& r = placed->rect;
        window->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (show)
        window->ShowWindow(SW_SHOWNOACTIVATE);
}

void CZQ_Fader::OnPaintContent(CDC* dc, const RECT* clientRect, bool* applyColorKey)
{
    if (!dc || !clientRect)
        return;
    Redraw(TRUE);
    if (GetSafeHwnd())
        UpdateWindow();
    dc->FillSolidRect(clientRect, kJogKey);
    if (applyColorKey)
        *applyColorKey = true;
    if (!m_jog || !m_jog->window || !m_jog->window->IsWindowVisible())
        return;
    const tarvekFaderState& s = *m_jog;
    const int w = clientRect->right - clientRect->left, h = clientRect->bottom - clientRect->top;
    const int lw = std::max(0, s.leftPiece.GetWidth()), rw = std::max(0, s.rightPiece.GetWidth());
    const RECT offered = s.side ? RECT{lw, 0, lw + w, h} : RECT{0, 0, w - rw, h};
    // A listener that returns true has drawn the spring itself, and the default drawing below is
    // skipped.
    const bool drawn = Raise(kDrawIndicator, EListenerRule::First,
                             [&](CZQ_FaderListener* l) { return l->OnFaderDrawIndicator(Sender(), dc, &offered); });
    if (drawn)
        return;
    if (s.side) {
        dc->FillSolidRect(lw, 2, 3, h - 4, RGB(0, 0, 0));
        dc->FillSolidRect(w - 3, 2, 3, h - 4, RGB(0, 0, 0));
        DrawSpring(dc, lw, w, h, ZQF_JOG_SPRING_SEGMENTS);
    } else {
        // The right end piece takes the last rw pixels, so the spring ends before it. With w 60
        // and rw 10 the bars cover 0..3 and 47..50, and the spring is drawn up to 47.
        const int e = w - rw;
        dc->FillSolidRect(0, 2, 3, h - 4, RGB(0, 0, 0));
        dc->FillSolidRect(e - 3, 2, 3, h - 4, RGB(0, 0, 0));
        DrawSpring(dc, 0, e - 3, h, ZQF_JOG_SPRING_SEGMENTS);
    }
}

void CZQ_Fader::OnPaintOverlay(CDC* dc, const RECT* clientRect)
{
    if (!dc || !clientRect)
        return;
    Redraw(TRUE);
    if (GetSafeHwnd())
        UpdateWindow();
    if (!m_jog)
        return;
    const tarvekFaderState& s = *m_jog;
    const int w = clientRect->right - clientRect->left;
    // The end piece sits at the outer end of the window: the left piece at x 0, or the right piece
    // flush with the right edge.
    if (s.side)
        DrawOpaquePiece(s.leftPiece, dc->GetSafeHdc(), 0);
    else
        DrawOpaquePiece(s.rightPiece, dc->GetSafeHdc(), w - s.rightPiece.GetWidth());
}
