/*
 * Lays a fader out in pixels and paints it: it turns values into positions and back, cuts or
 * builds the skin pictures, and draws background, default marker, indicator and thumb. Everything
 * it knows sits in one FaderDrawData record, and most methods fall back to a neutral result when
 * that record is gone. Draw goes from track to thumb pixel to thumb rectangle and then paints,
 * because each step reads what the one before it stored. It returns at once while the cache mark
 * is set, so a change has to go through Stale to become visible. Hit tests and step directions
 * read the stored layout and do not compute a new one.
 */
#include "gui/controls/FaderGUIBase.h"

#include "gui/controls/UsablePicture.h"
#include "gui/controls/TarvekFaderState.h"

#include "gui/controls/Fader.h"
#include "gui/core/DCLayer.h"
#include "gui/core/GuiLibrary.h"

#include <algorithm>

// The renderer's whole state. Pixel positions run along the fader's axis and name the centre of
// the thumb or marker, not its edge.
struct FaderDrawData {
    // Indexed with the kFader colour constants. The drawing code here reads them just for the
    // horizontal small control.
    std::array<RGBAColor<short>, 5> colors{
        {{13, 13, 128, 255}, {50, 50, 50, 255}, {50, 50, 50, 255}, {240, 13, 13, 255}, {190, 190, 190, 255}}};
    CZQIntRect textOffset;
    unsigned textFormat = 0;
    unsigned char alpha = 255;
    // Set at the end of Draw and cleared by Stale; while it is true, Draw leaves the surface as it
    // is.
    bool cacheValid = false;
    long thumbPixel = 0, trackEnd = 0, trackStart = 0, defaultPixel = 0;
    // Client rectangle of the thumb as of the last layout. It stays empty for small and smart
    // controls.
    RECT thumbRect{};
    RECT thumbMargins{};
    int thumbHeight = 0, thumbWidth = 0;
    // -1 until a percentage is set, afterwards 0 to 100.
    float thumbPercent = -1;
    SmartPointer<tagsZQFThumbStyle> thumbStyle{new tagsZQFThumbStyle};
    std::array<RECT, kFaderPictureCount> placements{};
    std::array<SmartPointer<CZQ_DIB>, kFaderPictureCount> pictures;
    // Drawing options by part: 0 background, 1 thumb, 2 indicator. The constructor leaves entry 2
    // empty, and the indicator is then drawn by plain stretching.
    std::array<SmartPointer<tagsZQGUIGenericOptions>, 3> options;
};

namespace {

// Key colour of the thumb pictures: pixels of exactly this colour are left out where a thumb is
// drawn transparently.
constexpr COLORREF kKey = RGB(255, 0, 255);

// Gives null for a control that is not a CZQ_Fader, so callers test the result before using it.
CZQ_Fader* FaderOf(CZQ_ControlBase* control) { return dynamic_cast<CZQ_Fader*>(control); }
bool IsHorizontal(const CZQ_Fader* f) { return f->GetFlags() & ZQF_HORIZONTAL; }
// Small and smart controls span the whole client area.
bool SpansClient(const CZQ_ControlBase* c) { return c->GetFlags() & (ZQF_SMALLCONTROL | ZQF_SMART_CONTROL); }

} // namespace

CZQ_FaderGUIBase::CZQ_FaderGUIBase()
    : m_data(new FaderDrawData),
      ThumbPixel(&m_faderOwner, &CZQ_FaderGUIBase::GetThumbPixel, &CZQ_FaderGUIBase::SetThumbPixel),
      ThumbSize(&m_faderOwner, &CZQ_FaderGUIBase::GetThumbSize, &CZQ_FaderGUIBase::SetThumbSize),
      ThumbMargins(&m_faderOwner, &CZQ_FaderGUIBase::GetThumbMargins, &CZQ_FaderGUIBase::SetThumbMargins)
{
    m_data->options[0] = NewRendererOptions(ZQF_GENERIC_HORIZONTAL);
    auto* thumb = new tagsZQGUIGenericOptions;
    InitGenericOptions(thumb);
    m_data->options[1] = SmartPointer<tagsZQGUIGenericOptions>(thumb);
    // The three properties were given the address of this pointer, not its value, so it has to be
    // filled in before any of them is first used.
    m_faderOwner = this;
}

CZQ_FaderGUIBase::~CZQ_FaderGUIBase() { m_data.Release(); }

// Makes the next Draw repaint. It does not ask the window for a repaint; that remains the caller's
// job.
void CZQ_FaderGUIBase::Stale()
{
    if (m_data)
        m_data->cacheValid = false;
}

void CZQ_FaderGUIBase::Invalidate(CZQ_ControlBase*) { Stale(); }
bool CZQ_FaderGUIBase::IsUpToDate() const { return m_data && m_data->cacheValid; }

void CZQ_FaderGUIBase::OnPropertyChanged(CZQ_Sender* sender, int propertyId)
{
    if (propertyId == ZQPROP_FADER_POSITION) {
        // The cast is unchecked, so whoever raises the position property must be a CZQ_Fader. The
        // new pixel comes from the track limits already stored, and the thumb rectangle follows at
        // the next Draw.
        if (auto* fader = sender ? static_cast<CZQ_Fader*>(sender->m_pSender) : nullptr)
            SetThumbPixel(ValueToPixel(fader->GetPosValue(), fader));
        // Needed as well as the call inside SetThumbPixel, since that one is skipped when there is
        // no sender.
        Stale();
    } else if (propertyId == ZQPROP_STATE) {
        Stale();
    }
}

unsigned char CZQ_FaderGUIBase::GetAlpha() const { return m_data ? m_data->alpha : 255; }
void CZQ_FaderGUIBase::SetAlpha(unsigned char value)
{
    if (m_data) {
        m_data->alpha = value;
        Stale();
    }
}
void CZQ_FaderGUIBase::SetTextColor(Color value)
{
    // The text colour doubles as the fill colour of the small control's bar.
    if (m_data)
        m_data->colors[kFaderFill] = value;
}
CZQIntRect CZQ_FaderGUIBase::GetTextOffset() const { return m_data ? m_data->textOffset : CZQIntRect{}; }
void CZQ_FaderGUIBase::SetTextOffset(CZQIntRect value)
{
    if (m_data) {
        m_data->textOffset = value;
        Stale();
    }
}
unsigned int CZQ_FaderGUIBase::GetTextFormat() const { return m_data ? m_data->textFormat : 0; }
void CZQ_FaderGUIBase::SetTextFormat(unsigned int value)
{
    if (m_data) {
        m_data->textFormat = value;
        Stale();
    }
}

long CZQ_FaderGUIBase::GetThumbPixel() const { return m_data ? m_data->thumbPixel : 0; }
void CZQ_FaderGUIBase::SetThumbPixel(long pixel)
{
    if (m_data) {
        m_data->thumbPixel = pixel;
        Stale();
    }
}
long CZQ_FaderGUIBase::GetTrackStart() const { return m_data ? m_data->trackStart : 0; }
long CZQ_FaderGUIBase::GetTrackEnd() const { return m_data ? m_data->trackEnd : 0; }
long CZQ_FaderGUIBase::GetDefaultPixel() const { return m_data ? m_data->defaultPixel : 0; }
CZQSize<int> CZQ_FaderGUIBase::GetThumbSize() const
{
    return m_data ? CZQSize<int>{m_data->thumbWidth, m_data->thumbHeight} : CZQSize<int>{};
}
void CZQ_FaderGUIBase::SetThumbSize(CZQSize<int> size)
{
    if (m_data) {
        m_data->thumbWidth = size.cx;
        m_data->thumbHeight = size.cy;
        Stale();
    }
}
// Belongs to the last layout: after a position change it still shows the old place until Draw has
// run.
RECT CZQ_FaderGUIBase::GetThumbRect() const { return m_data ? m_data->thumbRect : RECT{}; }
RECT CZQ_FaderGUIBase::GetThumbMargins() const { return m_data ? m_data->thumbMargins : RECT{}; }
void CZQ_FaderGUIBase::SetThumbMargins(RECT margins)
{
    if (m_data) {
        m_data->thumbMargins = margins;
        Stale();
    }
}
float CZQ_FaderGUIBase::GetThumbPercent() const { return m_data ? m_data->thumbPercent : -1.0f; }
SmartPointer<tagsZQFThumbStyle> CZQ_FaderGUIBase::GetThumbStyleRecord() const
{
    return m_data ? m_data->thumbStyle : SmartPointer<tagsZQFThumbStyle>{};
}
RGBAColor<short> CZQ_FaderGUIBase::GetColor(int index) const
{
    return m_data && index >= 0 && index < 5 ? m_data->colors[static_cast<size_t>(index)] : Color{};
}
void CZQ_FaderGUIBase::SetColor(int index, Color colour)
{
    if (m_data && index >= 0 && index < 5) {
        m_data->colors[static_cast<size_t>(index)] = colour;
        Stale();
    }
}
SmartPointer<CZQ_DIB> CZQ_FaderGUIBase::GetPicture(int slot) const
{
    return m_data && slot >= 0 && slot < kFaderPictureCount ? m_data->pictures[static_cast<size_t>(slot)] : DibPtr{};
}
void CZQ_FaderGUIBase::SetPicture(int slot, DibPtr picture)
{
    if (!m_data || slot < 0 || slot >= kFaderPictureCount)
        return;
    DibPtr& held = m_data->pictures[static_cast<size_t>(slot)];
    // Replacing a picture frees the old one's contents at once, so a pointer fetched earlier with
    // GetPicture must not be used after this. The comparison keeps a picture that is set a second
    // time from being emptied just before it is stored.
    if (held && !(held == picture))
        held->Free();
    held = picture;
    Stale();
}
SmartPointer<tagsZQGUIGenericOptions> CZQ_FaderGUIBase::GetOptions(int which) const
{
    return m_data && which >= 0 && which < 3 ? m_data->options[static_cast<size_t>(which)] : OptionsPtr{};
}
void CZQ_FaderGUIBase::SetOptions(int which, OptionsPtr options)
{
    if (m_data && which >= 0 && which < 3) {
        // Drawing writes into the stored record (source, and for the thumb also flags and
        // transparency), so it should not be treated as constant.
        m_data->options[static_cast<size_t>(which)] = options;
        Stale();
    }
}

// ---- geometry ----

void CZQ_FaderGUIBase::UpdateTrack(CZQ_ControlBase* control)
{
    // Finds the two pixels between which the thumb's centre may travel. It depends on client size,
    // thumb size, margins and flags, so it has to run again after any of these change and before
    // ValueToPixel.
    if (!m_data || !control)
        return;
    const CZQSize<int> size = control->GetSize();
    const RECT& m = m_data->thumbMargins;
    const bool horizontal = control->GetFlags() & ZQF_HORIZONTAL;
    // These controls have no thumb to keep inside the client area, so the track is its full
    // length.
    if (SpansClient(control)) {
        m_data->trackStart = 0;
        m_data->trackEnd = horizontal ? size.cx : size.cy;
    } else if (horizontal) {
        // Half the thumb is rounded up at the end and down at the start, so an odd thumb touches
        // both margins exactly. With width 200, thumb 21 and margins of 5, the track runs from 15
        // to 184, which puts the thumb at 5 to 26 and at 174 to 195.
        m_data->trackEnd = size.cx - (m_data->thumbWidth + 1) / 2 - m.right;
        m_data->trackStart = m.left + m_data->thumbWidth / 2;
    } else {
        m_data->trackEnd = size.cy - (m_data->thumbHeight + 1) / 2 - m.bottom;
        m_data->trackStart = m.top + m_data->thumbHeight / 2;
    }
}

long CZQ_FaderGUIBase::ValueToPixel(long value, CZQ_Fader* fader)
{
    // Uses the track limits as stored, without refreshing them, and does not clamp: a value
    // outside the range gives a pixel outside the track.
    if (!fader || !m_data)
        return 0;
    const long lo = fader->GetMinValue(), hi = fader->GetMaxValue();
    const double s = static_cast<double>(m_data->trackStart), e = static_cast<double>(m_data->trackEnd);
    // An empty range has no scale; the track end is returned instead of dividing by zero.
    if (hi == lo)
        return m_data->trackEnd;
    const double perValue = (e - s) / static_cast<double>(hi - lo);
    // On a track from 15 to 184 with the range 0 to 100, value 50 gives 84.5, cut to 84, plus 15,
    // so pixel 99.
    if (IsHorizontal(fader))
        return static_cast<long>(perValue * static_cast<double>(value - lo)) + m_data->trackStart;
    // Vertical faders grow upwards: the minimum lies at the track end, at the bottom, and the
    // offset is taken away from it.
    return m_data->trackEnd - static_cast<long>(static_cast<double>(value - lo) * perValue);
}

long CZQ_FaderGUIBase::PixelToValue(const POINT* point, CZQ_Fader* fader)
{
    if (!fader || !point || !m_data)
        return 0;
    // Unlike ValueToPixel, this brings the track up to date itself, so it can be called between
    // drawings.
    UpdateTrack(fader);
    const long lo = fader->GetMinValue(), hi = fader->GetMaxValue();
    const long s = m_data->trackStart, e = m_data->trackEnd;
    // The thumb fills the track and cannot move, so every point stands for the maximum; this also
    // avoids a division by zero.
    if (e == s)
        return hi;
    const double range = static_cast<double>(hi - lo), track = static_cast<double>(e - s);
    // The result is cut, not rounded, and not clamped. On a track from 15 to 184 with the range 0
    // to 100, pixel 99 gives 49.7 and so 49, although value 50 was drawn there. A point beyond the
    // track gives a value outside the range.
    if (IsHorizontal(fader))
        return static_cast<long>(static_cast<double>(point->x - s) * range / track + static_cast<double>(lo));
    return static_cast<long>(range * static_cast<double>(e - point->y) / track + static_cast<double>(lo));
}

void CZQ_FaderGUIBase::UpdateThumbRect(const RECT* client, CZQ_ControlBase* control)
{
    if (!m_data || !client || !control)
        return;
    if (SpansClient(control)) {
        // An empty rectangle keeps HitThumb from reporting a hit. Its widening for thin thumbs
        // works along one axis, so the other side remains zero.
        m_data->thumbRect = {};
        return;
    }
    const int w = m_data->thumbWidth, h = m_data->thumbHeight;
    const int cx = client->right - client->left, cy = client->bottom - client->top;
    RECT& t = m_data->thumbRect;
    if (control->GetFlags() & ZQF_HORIZONTAL) {
        // Half the size is rounded down here just as in the track start, which makes the thumb's
        // edge meet the margin when the position is at the minimum.
        t.left = client->left + m_data->thumbPixel - w / 2;
        t.top = client->top + (cy - h) / 2;
    } else {
        t.left = client->left + (cx - w) / 2;
        t.top = client->top + m_data->thumbPixel - h / 2;
    }
    // The far edges are derived from the near ones, so the rectangle has exactly the thumb's size
    // even when halving rounded.
    t.right = t.left + w;
    t.bottom = t.top + h;
}

BOOL CZQ_FaderGUIBase::HitThumb(const POINT* point, CZQ_Fader* fader) const
{
    if (!fader || !point || !m_data)
        return FALSE;
    // A copy, because the widening below must not change the rectangle that is painted. A thumb 5
    // pixels wide reacts over 11 pixels along the track.
    RECT t = m_data->thumbRect;
    if (PtInRect(&t, *point))
        return TRUE;
    // A thin thumb is easier to hit.
    if (IsHorizontal(fader) && t.right - t.left < 7)
        InflateRect(&t, 3, 0);
    else if (!IsHorizontal(fader) && t.bottom - t.top < 7)
        InflateRect(&t, 0, 3);
    return PtInRect(&t, *point);
}

bool CZQ_FaderGUIBase::GetStepDirection(const POINT* point, long* step, CZQ_Fader* fader) const
{
    // Expects a positive step and gives it the sign that moves the thumb towards the point. False
    // means the point lies level with the thumb along the axis, or an argument is missing, and the
    // step is then unchanged.
    if (!point || !step || !fader || !m_data)
        return false;
    const long t = m_data->thumbPixel;
    if (IsHorizontal(fader)) {
        const long r = m_data->thumbWidth / 2;
        // With the thumb at pixel 99 and 21 wide, x from 89 to 109 gives no step, x = 110 keeps
        // the step and x = 88 negates it.
        if (point->x > t + r)
            return true;
        if (point->x >= t - r)
            return false;
        *step = -*step;
        return true;
    }
    const long r = m_data->thumbHeight / 2;
    // Above the thumb means larger values on a vertical fader, so here the smaller coordinate
    // keeps the sign.
    if (point->y < t - r)
        return true;
    if (point->y <= t + r)
        return false;
    *step = -*step;
    return true;
}

void CZQ_FaderGUIBase::SetThumbMarginsFor(const RECT* margins, CZQ_Fader* fader)
{
    if (!margins || !m_data)
        return;
    SetThumbMargins(*margins);
    // Other faders take their thumb size from the picture, so new margins shorten just their
    // track.
    if (!fader || !(fader->GetFlags() & ZQF_GADGETFADER))
        return;
    const CZQSize<int> size = fader->GetSize();
    // The thumb is only ever shortened to the room between the margins, not lengthened: 50 pixels
    // in a 60 pixel fader with margins of 10 become 40. The size is written directly because
    // SetThumbMargins has already marked the cache.
    if (IsHorizontal(fader))
        m_data->thumbWidth = std::min<int>(m_data->thumbWidth, size.cx - margins->right - margins->left);
    else
        m_data->thumbHeight = std::min<int>(m_data->thumbHeight, size.cy - margins->bottom - margins->top);
}

void CZQ_FaderGUIBase::SetThumbPercentFor(float percent, CZQ_Fader* fader)
{
    // Works from the margins, fader size and thumb picture of this moment, so those must be set
    // first. Setting a thumb picture afterwards replaces the computed size with the picture's own.
    if (!fader || !m_data || !(fader->GetFlags() & ZQF_GADGETFADER))
        return;
    percent = std::clamp(percent, 0.0f, 100.0f);
    m_data->thumbPercent = percent;
    const CZQSize<int> size = fader->GetSize();
    const RECT& m = m_data->thumbMargins;
    const CZQ_DIB* thumb = m_data->pictures[kFaderThumb].Get();
    if (IsHorizontal(fader)) {
        // The percentage is taken of the length between the margins, with a floor of 10 pixels so
        // the thumb can still be grabbed. In a 200 pixel fader with margins of 5, 25 percent gives
        // 47.
        m_data->thumbWidth = std::max(
            10, static_cast<int>(percent * static_cast<float>(size.cx - m.right - m.left) * 0.01f));
        // Across the track the thumb is as thick as its picture, or fills the room between the
        // margins when there is no usable picture.
        m_data->thumbHeight = Usable(thumb) && thumb->GetHeight() ? thumb->GetHeight() : size.cy - m.bottom - m.top;
    } else {
        m_data->thumbHeight = std::max(
            10, static_cast<int>(static_cast<float>(size.cy - m.bottom - m.top) * percent * 0.01f));
        m_data->thumbWidth = Usable(thumb) && thumb->GetWidth() ? thumb->GetWidth() : size.cx - m.right - m.left;
    }
    Stale();
}

// ---- pictures ----

BOOL CZQ_FaderGUIBase::SetSkinPicture(int slot, CZQ_DIB* source, const RECT* placement, CZQ_ControlBase* control)
{
    // FALSE is returned for a bad slot or an area that cannot be fitted to the source. TRUE does
    // not prove that a picture was installed: a null source, or a copy that fails, leaves the
    // previous one in place.
    if (!m_data || slot < 0 || slot >= kFaderPictureCount)
        return FALSE;
    RECT& stored = m_data->placements[static_cast<size_t>(slot)];
    if (source) {
        RECT fitted;
        if (!FitRectToDib(&fitted, source, placement))
            return FALSE;
        stored = fitted;
    }
    if (!Usable(source))
        return TRUE;
    const unsigned flags = control ? control->GetFlags() : 0;
    // Backgrounds are generated whenever generic graphics are on, thumb and indicator pictures
    // only for gadget faders too, and the default marker is copied as it is.
    const bool generate = slot == kFaderBackground ? (flags & ZQF_GENERIC_GRAPHICS)
                                                   : slot != kFaderBackgroundDefault &&
                                                         (flags & ZQF_GENERIC_GRAPHICS) && (flags & ZQF_GADGETFADER);
    DibPtr picture(new CZQ_DIB);
    const bool built = generate ? Generate(slot, picture.Get(), source, stored, FaderOf(control))
                                : picture->CopyFrom(*source, &stored) != 0;
    if (!built || picture->IsEmpty())
        return TRUE;
    SetPicture(slot, picture);
    // The normal thumb picture sets the thumb size for all states; the disabled, blinking and
    // default pictures are placed in the same rectangle.
    if (slot == kFaderThumb)
        SetThumbSize({picture->GetWidth(), picture->GetHeight()});
    return TRUE;
}

bool CZQ_FaderGUIBase::Generate(int, CZQ_DIB* target, const CZQ_DIB* source, const RECT& p, CZQ_Fader* fader)
{
    // The slot is not looked at: thumbs are built from the background's options record as well.
    const tagsZQGUIGenericOptions* o = m_data->options[0].Get();
    if (!fader || !o || !(fader->GetFlags() & ZQF_GENERIC_GRAPHICS))
        return false;
    target->Free();
    // The picture is built for the fader's present size, so a resize needs it generated anew to
    // keep its borders unscaled.
    const CZQSize<int> size = fader->GetSize();
    const RECT& b = o->borders;
    const int depth = source->GetBitCount();
    // Pieces stacked from the top of a (R - L) x cy target, or side by side.
    struct Piece {
        RECT from;
        int width, height; // 0: copied at its size, else scaled (one source row or column)
    };
    const auto stack = [&](const std::vector<Piece>& pieces, bool vertical, int cx, int cy) {
        if (!target->Create(cx, cy, depth, 0))
            return false;
        int at = 0;
        for (const Piece& piece : pieces) {
            CZQ_DIB part;
            // A negative length, which arises when the end pieces alone exceed the target, matches
            // neither branch and the piece is left out.
            if (piece.width > 0 && piece.height > 0)
                part.CopyFromScaled(*source, &piece.from, piece.width, piece.height, vertical ? 4 : 2, 1);
            else if (piece.width >= 0 && piece.height >= 0)
                part.CopyFrom(*source, &piece.from);
            if (!part.IsEmpty()) {
                part.CopyInto(*target, vertical ? 0 : at, vertical ? at : 0);
                // Advances by the size the piece really got, so a piece left out makes no gap.
                at += vertical ? part.GetHeight() : part.GetWidth();
            }
        }
        return true;
    };
    const int w = p.right - p.left, h = p.bottom - p.top;
    switch (o->type) {
    case ZQF_GENERIC_VERTICAL:
        // Fixed top and bottom pieces with one source row stretched between them. With a height of
        // 200 and borders of 12 and 8 the middle becomes 180.
        return stack({{{p.left, p.top, p.right, p.top + b.top}, 0, 0},
                      {{p.left, p.top + b.top, p.right, p.top + b.top + 1}, w, size.cy - b.bottom - b.top},
                      {{p.left, p.bottom - b.bottom, p.right, p.bottom}, 0, 0}},
                     true, w, size.cy);
    case ZQF_GENERIC_HORIZONTAL:
        return stack({{{p.left, p.top, p.left + b.left, p.bottom}, 0, 0},
                      {{p.left + b.left, p.top, p.left + b.left + 1, p.bottom}, size.cx - b.right - b.left, h},
                      {{p.right - b.right, p.top, p.right, p.bottom}, 0, 0}},
                     false, size.cx, h);
    case ZQF_GENERIC_VDEFAULT: {
        // The left and right borders give the marker's offset and height.
        const int m = b.right, tH = b.top, bH = b.bottom;
        // Range and default value are baked into the picture, so a change of either needs it
        // generated again. An empty range puts the marker at the bottom.
        const long range = fader->GetMaxValue() - fader->GetMinValue();
        const long u = range ? (size.cy - m) * (fader->GetDefaultValue() - fader->GetMinValue()) / range : 0;
        const int c = static_cast<int>(u) + m / 2;
        // Height 200, marker 10, top 12, bottom 8 and a default halfway give u = 95, c = 100,
        // upper 83 and lower 87. Together 12 + 83 + 10 + 87 + 8 fill the 200 pixels, with the
        // marker's centre 100 from the bottom.
        const int upper = std::max(0, size.cy - (m + 1) / 2 - tH - c);
        const int lower = std::max(0, size.cy - bH - m - tH - upper);
        return stack({{{p.left, p.top, p.right, p.top + tH}, 0, 0},
                      {{p.left, p.top + b.top, p.right, p.top + b.top + 1}, w, upper},
                      {{p.left, p.top + b.left, p.right, p.top + b.left + m}, 0, 0},
                      {{p.left, p.bottom - bH - 1, p.right, p.bottom - bH}, w, lower},
                      {{p.left, p.bottom - bH, p.right, p.bottom}, 0, 0}},
                     true, w, size.cy);
    }
    case ZQF_GENERIC_GENERATE:
    case ZQF_GENERIC_GENERATETILED: {
        const bool horizontal = IsHorizontal(fader), fromPicture = fader->GetFlags() & ZQF_BACKBITMAPSIZE;
        // With ZQF_BACKBITMAPSIZE the thickness comes from the picture; the length along the track
        // is the fader's in either case.
        const int cx = !horizontal && fromPicture ? w : size.cx, cy = horizontal && fromPicture ? h : size.cy;
        RECT edges{o->left, o->top, o->right, o->bottom};
        const bool any = o->left || o->top || o->right || o->bottom;
        // The extra edges are handed over only when at least one is set; null stands for none.
        return target->CopyFromEx(*source, &p, &b, cx, cy, o->type == ZQF_GENERIC_GENERATE ? o->center : 6,
                                  any ? &edges : nullptr, o->quality) != 0;
    }
    // An unknown type builds nothing, and SetSkinPicture then keeps the picture it had.
    default: return false;
    }
}

// ---- drawing ----

void CZQ_FaderGUIBase::Draw(IZQMemoryRC* rc, CZQ_ControlBase* control)
{
    CZQ_Fader* fader = FaderOf(control);
    CDC* dc = rc ? rc->GetDC() : nullptr;
    // Relies on the surface still holding the last drawing; a surface that was recreated needs
    // Invalidate first.
    if (!dc || !fader || !m_data || m_data->cacheValid)
        return;
    const CZQSize<int> size = control->GetSize();
    const RECT client{0, 0, size.cx, size.cy};
    UpdateTrack(control);
    // SetThumbPixel clears the cache mark again, one reason why the mark is set only at the very
    // end.
    SetThumbPixel(ValueToPixel(fader->GetPosValue(), fader));
    m_data->defaultPixel = ValueToPixel(fader->GetDefaultValue(), fader);
    UpdateThumbRect(&client, control);
    // A transparent picture starts from nothing, or the old thumb shows through.
    if (rc->IsTransparent())
        rc->ClearTransparent();
    DrawBackground(rc, fader, client);
    const unsigned state = control->GetState();
    // Painted before the thumb, so the thumb covers the indicator's end.
    if ((control->GetFlags() & ZQF_POSITIONINDICATOR) && (state & 1u))
        DrawIndicator(rc, fader, client);
    // A hidden thumb is not painted, but its rectangle has been laid out all the same and still
    // answers hit tests.
    if (state & ZQF_STATE_THUMB_SHOWN)
        DrawThumb(rc, fader, client);
    m_data->cacheValid = true;
}

void CZQ_FaderGUIBase::DrawBackground(IZQMemoryRC* rc, CZQ_Fader* fader, const RECT& client)
{
    CDC* dc = rc->GetDC();
    const unsigned flags = fader->GetFlags();
    const bool horizontal = flags & ZQF_HORIZONTAL;
    const int W = client.right - client.left, H = client.bottom - client.top;
    if (!(flags & ZQF_SMALLCONTROL)) {
        // The system look takes precedence over a background picture.
        if (flags & ZQF_WINDOWSBKG) {
            dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
            if (horizontal) {
                // Two lines, shadow above highlight, form a sunken groove in the middle; with a
                // height of 20 they lie at rows 9 and 10.
                const int y = client.top + H / 2 - 1;
                dc->FillSolidRect(client.left, y, W, 1, GetSysColor(COLOR_BTNSHADOW));
                dc->FillSolidRect(client.left, y + 1, W, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            } else {
                const int x = client.left + W / 2 - 1;
                dc->FillSolidRect(x, client.top, 1, H, GetSysColor(COLOR_BTNSHADOW));
                dc->FillSolidRect(x + 1, client.top, 1, H, GetSysColor(COLOR_BTNHIGHLIGHT));
            }
        } else if (const CZQ_DIB* back = m_data->pictures[kFaderBackground].Get(); Usable(back)) {
            tagsZQGUIGenericOptions* o = m_data->options[0].Get();
            if ((flags & ZQF_GENERIC_DRAWING) && o) {
                // The record is kept between drawings, so its source rectangle is reset before
                // each use.
                o->source = {};
                DrawWithParamsToTarget(*back, rc, &client, o);
            } else {
                StretchDrawToTarget(*back, rc, client.left, client.top, W, H, 0, 0, back->GetWidth(), back->GetHeight(),
                                    SRCCOPY);
            }
        }
    } else if (horizontal) {
        // The small control is a framed bar without a thumb. At 100 pixels wide and half its
        // range, t is 50: columns 0 to 49 are filled, 50 to 99 are empty, and a divider stands at
        // column 50.
        const auto colour = [&](int i) { return ToColorRef(m_data->colors[static_cast<size_t>(i)]); };
        const long t = m_data->thumbPixel;
        const bool atDefault = fader->GetPosValue() == fader->GetDefaultValue();
        const COLORREF frame = (flags & ZQF_HILITE_ZERO) && t <= 1 ? colour(kFaderZeroFrame) : colour(kFaderFrame);
        const int top = client.top, left = client.left, right = client.right;
        dc->FillSolidRect(left, top, W - 1, 1, frame);
        dc->FillSolidRect(left, top + 1, static_cast<int>(t) - left, H - 2,
                          atDefault ? colour(kFaderDefaultFill) : colour(kFaderFill));
        dc->FillSolidRect(static_cast<int>(t), top + 1, right - static_cast<int>(t), H - 2, colour(kFaderEmpty));
        dc->FillSolidRect(left, top + H - 1, W - 1, 1, frame);
        // The side lines come after the fills, which run the full width and would otherwise cover
        // them.
        dc->FillSolidRect(left, top, 1, H, frame);
        dc->FillSolidRect(right - 1, top, 1, H, frame);
        if (!atDefault && t != 0)
            dc->FillSolidRect(static_cast<int>(t), top, 1, H, frame);
    }
    // Drawn over every kind of background, the small control's bar included, and centred on the
    // default pixel.
    if (const CZQ_DIB* marker = m_data->pictures[kFaderBackgroundDefault].Get(); Usable(marker)) {
        const long d = m_data->defaultPixel;
        const int pw = marker->GetWidth(), ph = marker->GetHeight();
        if (horizontal)
            DrawWholeToTarget(*marker, rc, static_cast<int>(d) + client.left - (pw + 1) / 2, client.top + (H - ph) / 2,
                              SRCCOPY);
        else
            DrawWholeToTarget(*marker, rc, client.left + (W - pw) / 2, static_cast<int>(d) + client.top - (ph + 1) / 2,
                              SRCCOPY);
    }
}

void CZQ_FaderGUIBase::DrawIndicator(IZQMemoryRC* rc, CZQ_Fader* fader, const RECT& client)
{
    const CZQ_DIB* indicator = m_data->pictures[kFaderIndicator].Get();
    if (!Usable(indicator))
        return;
    // The indicator reaches from the minimum end to the far edge of the thumb: its right edge when
    // horizontal, its top when vertical.
    RECT area = client;
    if (IsHorizontal(fader))
        area.right = m_data->thumbRect.right;
    else
        area.top = m_data->thumbRect.top;
    tagsZQGUIGenericOptions* o = m_data->options[2].Get();
    if ((fader->GetFlags() & ZQF_GENERIC_DRAWING) && o) {
        o->source = {};
        // The picture is laid out at full client size on a layer and only the part up to the thumb
        // is copied. Moving the thumb therefore uncovers the picture instead of squeezing it.
        CZQControlRC layer;
        layer.SetSize({client.right - client.left, client.bottom - client.top});
        layer.BeginPaint(rc->GetDC());
        DrawWithParamsToTarget(*indicator, &layer, &client, o);
        layer.EndPaint();
        CDC* dc = rc->GetDC();
        CDC* from = layer.GetDC();
        const int w = area.right - area.left, h = area.bottom - area.top;
        // BitBlt ignores alpha, so a picture that has it must be blended.
        if (indicator->HasAlpha()) {
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            dc->AlphaBlend(area.left, area.top, w, h, from, area.left, area.top, w, h, blend);
        } else {
            dc->BitBlt(area.left, area.top, w, h, from, area.left, area.top, SRCCOPY);
        }
    } else {
        // Source and target rectangles are the same, so the picture is uncovered unscaled and
        // should be as large as the client area.
        StretchDrawToTarget(*indicator, rc, area.left, area.top, area.right - area.left, area.bottom - area.top,
                            area.left, area.top, area.right - area.left, area.bottom - area.top, SRCCOPY);
    }
}

void CZQ_FaderGUIBase::DrawThumb(IZQMemoryRC* rc, CZQ_Fader* fader, const RECT& client)
{
    CDC* dc = rc->GetDC();
    const unsigned flags = fader->GetFlags();
    const RECT& t = m_data->thumbRect;
    const int W = t.right - t.left, H = t.bottom - t.top;
    const auto transparent = [&](const CZQ_DIB& d, int x, int y, int sx, int sy, int w, int h) {
        d.DrawTransparent(dc->GetSafeHdc(), x, y, sx, sy, w, h, kKey);
    };
    const CZQ_DIB* thumb = m_data->pictures[kFaderThumb].Get();
    if (flags & ZQF_TARVEK_FADER) {
        // Without a jog state the fader falls through and is drawn as one of the kinds below.
        if (SmartPointer<tarvekFaderState> jog = fader->GetTarvekState()) {
            // While the spring is pulled, its end piece travels with the spring window.
            const HDC hdc = dc->GetSafeHdc();
            const auto piece = [&](const CZQ_DIB& p, int x) {
                if (!p.IsEmpty())
                    p.Draw(hdc, x, t.top, SRCCOPY);
            };
            piece(jog->middlePiece, t.left + jog->margins.left);
            // At rest both end pieces are drawn. While active, a nonzero side leaves out the left
            // piece and zero the right one.
            if (!jog->active || !jog->side)
                piece(jog->leftPiece, t.left);
            if (!jog->active || jog->side)
                piece(jog->rightPiece, t.right - jog->margins.right);
            return;
        }
    }
    if (flags & ZQF_SMART_CONTROL) {
        if (!Usable(thumb))
            return;
        // A smart control shows a bar from the default to the current position, cut from the same
        // place in the picture. Default 100 and position 140 show the picture's columns 100 to
        // 139; equal positions show nothing.
        const long d = m_data->defaultPixel, p = m_data->thumbPixel;
        const int lo = static_cast<int>(std::min(d, p)), hi = static_cast<int>(std::max(d, p));
        if (hi == lo)
            return;
        if (IsHorizontal(fader))
            DrawToTarget(*thumb, rc, lo, client.top, hi - lo, client.bottom - client.top, lo, client.top);
        else
            DrawToTarget(*thumb, rc, client.left, lo, client.right - client.left, hi - lo, client.left, lo);
        return;
    }
    if (flags & ZQF_GADGETFADER) {
        if (!Usable(thumb))
            return;
        tagsZQGUIGenericOptions* o = m_data->options[1].Get();
        if ((flags & ZQF_GENERIC_DRAWING) && o) {
            // Both cases write the flag, because the record keeps what the previous drawing set.
            if (flags & ZQF_TRANSPARENT_THUMB) {
                o->flags |= 1;
                o->transparency = kKey;
            } else {
                o->flags &= ~1u;
            }
            o->source = {};
            DrawWithParamsToTarget(*thumb, rc, &t, o);
        } else if (IsHorizontal(fader)) {
            // Each half is taken from its own end of the picture, so a shorter thumb keeps both of
            // its ends. A 40 pixel thumb from a 100 pixel picture uses columns 0 to 19 and 80 to
            // 99.
            const int half = W / 2;
            if (flags & ZQF_TRANSPARENT_THUMB) {
                transparent(*thumb, t.left, t.top, 0, 0, half, H);
                transparent(*thumb, t.left + half, t.top, thumb->GetWidth() - half, 0, half, H);
            } else {
                DrawToTarget(*thumb, rc, t.left, t.top, half, H, 0, 0);
                DrawToTarget(*thumb, rc, t.left + half, t.top, half, H, thumb->GetWidth() - half, 0);
            }
        } else {
            const int half = H / 2;
            if (flags & ZQF_TRANSPARENT_THUMB) {
                transparent(*thumb, t.left, t.top, 0, 0, W, half);
                transparent(*thumb, t.left, t.top + half, 0, thumb->GetHeight() - half, W, half);
            } else {
                DrawToTarget(*thumb, rc, t.left, t.top, W, half, 0, 0);
                DrawToTarget(*thumb, rc, t.left, t.top + half, W, half, 0, thumb->GetHeight() - half);
            }
        }
    } else {
        const CZQ_DIB* disabled = m_data->pictures[kFaderThumbDisabled].Get();
        const CZQ_DIB* blink = m_data->pictures[kFaderThumbBlink].Get();
        const CZQ_DIB* atDefault = m_data->pictures[kFaderThumbDefault].Get();
        const bool transparentThumb = flags & ZQF_TRANSPARENT_THUMB;
        // The first matching state wins: disabled, blinking, at default, normal. A disabled fader
        // without its own picture goes on to the other states, while a blinking one without a
        // picture shows no thumb during that phase.
        if ((flags & ZQF_DISABLE_USERINPUT) && Usable(disabled)) {
            transparent(*disabled, t.left, t.top, 0, 0, disabled->GetWidth(), disabled->GetHeight());
        } else if (fader->GetState() & ZQF_STATE_BLINK) {
            if (Usable(blink))
                DrawWholeToTarget(*blink, rc, t.left, t.top, SRCCOPY);
        } else if (fader->GetPosValue() == fader->GetDefaultValue()) {
            if (Usable(atDefault)) {
                if (transparentThumb)
                    transparent(*atDefault, t.left, t.top, 0, 0, atDefault->GetWidth(), atDefault->GetHeight());
                else
                    DrawToTarget(*atDefault, rc, t.left, t.top, W, H, 0, 0);
            }
        } else if (Usable(thumb)) {
            if (transparentThumb)
                transparent(*thumb, t.left, t.top, 0, 0, thumb->GetWidth(), thumb->GetHeight());
            else
                DrawWholeToTarget(*thumb, rc, t.left, t.top, SRCCOPY);
        }
    }
    // Reached by gadget and plain thumbs; jog and smart faders have returned before this.
    const tagsZQFThumbStyle* style = m_data->thumbStyle.Get();
    if (style && style->enabled) {
        CPen pen(style->penStyle, style->penWidth, style->colour);
        CPen* oldPen = dc->SelectObject(&pen);
        // Rectangle also fills its inside with the current brush; the null brush leaves the thumb
        // picture visible.
        HGDIOBJ oldBrush = dc->SelectObject(::GetStockObject(NULL_BRUSH));
        if (IsHorizontal(fader)) {
            const int gap = (client.bottom - H - client.top) / 2;
            dc->Rectangle(client.left, client.top + gap, client.left + W, client.bottom - gap);
        } else {
            const int gap = (client.right - W - client.left) / 2;
            dc->Rectangle(client.left + gap, client.top, client.right - gap, client.top + H);
        }
        // The old objects must be back in the device context before pen is destroyed at the end of
        // the block, since GDI does not delete a pen that is still selected.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
}
