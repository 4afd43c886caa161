/*
 * Paints and measures the cells of a programme guide: programmes, channels, timeline cells and
 * plain cells. The loaders must run first, because they cut the background images, borders,
 * colours and fonts out of a skin template into members, and the painters of skinned cells draw
 * nothing while their images are empty. The text getters turn an event into display strings, which
 * painting and measuring share so that a measured height fits what is drawn. Separately, an
 * off-screen 24-bit strip is built by one of two builders, may then receive pictures, and gets its
 * texts last so that they lie on top.
 */
#include "tvrecorder/EPGDrawing.h"

#include "core/ResourceString.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/SkinIni.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/gdi/Gdi.h"
#include "platform/mmio/Mmio.h"
#include "shell/LocalTimeTexts.h"
#include "tvcapture/ProgrammeGuideEvent.h"

#include <cstring>

namespace {

constexpr const char* kSkinSection = "initialization";
constexpr UINT kSingleLine = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT kWrapped = DT_WORDBREAK | DT_NOPREFIX;

// Cuts the key's rectangle of each state picture into its image.
void CutImages(CZQControlTemplateCacheEntry* templ, const char* key,
               std::initializer_list<std::pair<int, CZQ_DIB*>> cuts)
{
    // Without a readable rectangle the images keep what they held before, and a state that has no
    // picture leaves just its own image unchanged.
    RECT part{};
    if (!CEPGDrawing::ReadSkinRect(templ->GetIniReader(), key, &part))
        return;
    for (auto [state, image] : cuts)
        if (CZQ_DIB* source = templ->GetStateDib(state))
            image->CopyFrom(*source, &part);
}

// Selects a font made from the description for the lifetime of the object.
class ScopedFont {
public:
    // A failed font leaves the DC as it was. The painters test the object in their if statement,
    // so they skip the text instead of drawing it in whatever font is selected.
    ScopedFont(HDC dc, const LOGFONT& font) : m_dc(dc), m_font(CreateFontIndirect(&font))
    {
        if (m_font)
            m_old = SelectObject(dc, m_font);
    }
    ~ScopedFont()
    {
        if (m_font) {
            // The old font has to go back first, because GDI does not properly delete an object
            // that is still selected into a DC.
            SelectObject(m_dc, m_old);
            DeleteObject(m_font);
        }
    }
    // A copy would restore and delete the same font a second time.
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    explicit operator bool() const { return m_font != nullptr; }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old = nullptr;
};

// Empty text is measured as one space, so a missing header or duration still takes up a full line
// and the lines below it do not move up.
int TextHeight(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32(dc, text.empty() ? " " : text.c_str(), text.empty() ? 1 : int(text.size()), &size);
    return size.cy;
}

// Unlike TextHeight, empty text counts as 0 here, so an event without details or description gets
// no blank line. The flags are the ones the wrapped texts are drawn with; if they differed, the
// lines would break elsewhere and the height would be wrong.
int WrappedHeight(HDC dc, const std::string& text, int width)
{
    if (text.empty())
        return 0;
    RECT r{0, 0, width, 0};
    DrawText(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | kWrapped);
    return r.bottom - r.top;
}

void Draw(HDC dc, const std::string& text, RECT r, UINT format)
{
    if (!text.empty())
        DrawText(dc, text.c_str(), int(text.size()), &r, format);
}

// Gives an empty path for a null event, an event that names no file, or a file that is not found,
// so callers need one test to know whether to lay out a picture. The strnlen bound keeps the read
// inside szFile even when the text fills the array with no terminator.
std::string PictureFileOf(const TZQEvent* event)
{
    if (!event)
        return {};
    std::string path(event->szFile, strnlen(event->szFile, sizeof event->szFile));
    if (path.empty() || !mmioOpen(path.c_str(), nullptr, MMIO_EXIST))
        return {};
    return path;
}

void DrawBorderedImage(HDC dc, const CZQ_DIB& image, const RECT& rect, const RECT& borders)
{
    const RECT source{0, 0, image.GetWidth(), image.GetHeight()};
    const RECT inner{4, 2, 4, 2};
    image.DrawBordered(dc, &rect, &source, &borders, 1, nullptr, &inner, 0xFFFFFFFF);
}

// The picture scaled to the box and drawn at (x, y).
void DrawProgrammePicture(HDC dc, const std::string& path, int x, int y)
{
    // A picture that cannot be decoded leaves its box empty. The caller has reserved the room by
    // then, so the texts stay where they are.
    DecodedPicture decoded;
    if (LoadPictureFile(path, &decoded) != PictureRead::Decoded)
        return;
    BITMAPINFOHEADER* picture = decoded.picture;
    // biHeight is negative in a top-down bitmap, so the row count is its absolute value, while the
    // header passed along still tells GDI the orientation. The picture fills the box whatever its
    // proportions.
    StretchDIBits(dc, x, y, EPG_PICTURE_BOX_WIDTH, EPG_PICTURE_BOX_HEIGHT, 0, 0, picture->biWidth,
                  std::abs(picture->biHeight), DibBits(picture), reinterpret_cast<const BITMAPINFO*>(picture),
                  DIB_RGB_COLORS, SRCCOPY);
    // The alpha block is not used for drawing, but it comes with the decoded picture and has to be
    // freed as well.
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
}

} // namespace

CEPGDrawing::~CEPGDrawing() { delete m_pStrip; }

// The target is written only when four numbers were read, so a missing or malformed key keeps the
// caller's previous value. The order is left, top, right, bottom: 10, 20, 110, 60 is an area 100
// wide and 40 high. For border and inset keys the same four numbers are distances from the edges,
// not corners.
bool CEPGDrawing::ReadSkinRect(CZQIniFileReader* reader, const char* key, RECT* out)
{
    char text[128] = {};
    reader->GetString(kSkinSection, key, "", text, sizeof text);
    int v[4] = {};
    if (!*text || !ParseIntQuad(text, v))
        return false;
    *out = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

void CEPGDrawing::LoadProgramItemSkin(CZQControlTemplateCacheEntry* templ)
{
    // The three state pictures are required together before anything is replaced, so a template
    // lacking one of them leaves the previous skin whole.
    if (!templ || !templ->GetIniReader() || !templ->GetStateDib(ZQ_STATE_STANDARD) ||
        !templ->GetStateDib(ZQ_STATE_PRESSED) || !templ->GetStateDib(ZQ_STATE_HILITE))
        return;
    CutImages(templ, "placementProgrammItem",
              {{ZQ_STATE_STANDARD, &m_dibProgram},
               {ZQ_STATE_PRESSED, &m_dibProgramSelected},
               {ZQ_STATE_HILITE, &m_dibProgramHighlighted}});
    // The tip look is optional and is cut from the standard picture. While its image is empty,
    // PaintProgramItem gives tips the normal background.
    CutImages(templ, "placementProgrammItemTip", {{ZQ_STATE_STANDARD, &m_dibProgramTip}});
    ReadSkinRect(templ->GetIniReader(), "bordersProgrammItem", &m_rcProgramBorders);
    ReadSkinRect(templ->GetIniReader(), "drawingBordersProgramItem", &m_rcProgramInsets);
}

void CEPGDrawing::LoadChannelItemSkin(CZQControlTemplateCacheEntry* templ)
{
    if (!templ || !templ->GetIniReader() || !templ->GetStateDib(ZQ_STATE_STANDARD) ||
        !templ->GetStateDib(ZQ_STATE_PRESSED) || !templ->GetStateDib(ZQ_STATE_HILITE))
        return;
    CutImages(templ, "placementChannelListItem",
              {{ZQ_STATE_STANDARD, &m_dibChannel},
               {ZQ_STATE_PRESSED, &m_dibChannelSelected},
               {ZQ_STATE_HILITE, &m_dibChannelHighlighted}});
    ReadSkinRect(templ->GetIniReader(), "bordersChannelListItem", &m_rcChannelBorders);
    ReadSkinRect(templ->GetIniReader(), "drawingBordersChannelListItem", &m_rcChannelInsets);
}

void CEPGDrawing::LoadTimelineSkin(CZQControlTemplateCacheEntry* templ)
{
    if (!templ || !templ->GetIniReader() || !templ->GetStateDib(ZQ_STATE_STANDARD))
        return;
    CutImages(templ, "placementTimeline", {{ZQ_STATE_STANDARD, &m_dibTimeline}});
    ReadSkinRect(templ->GetIniReader(), "bordersTimeline", &m_rcTimelineBorders);
}

void CEPGDrawing::LoadHeaderSkin(CZQControlTemplateCacheEntry* templ)
{
    if (!templ || !templ->GetIniReader() || !templ->GetStateDib(ZQ_STATE_STANDARD))
        return;
    CutImages(templ, "placementHeader", {{ZQ_STATE_STANDARD, &m_dibHeader}});
    ReadSkinRect(templ->GetIniReader(), "bordersHeader", &m_rcHeaderBorders);
}

void CEPGDrawing::LoadColorsAndFonts(CZQControlTemplateCacheEntry* templ)
{
    CZQIniFileReader* reader = templ ? templ->GetIniReader() : nullptr;
    if (!reader)
        return;
    // A later template without the keys resets the colours: each is read with 0 as default.
    const std::pair<const char*, COLORREF*> colours[] = {
        {"programItem_textcolor", &m_clrProgramText},
        {"programItem_textcolor_selected", &m_clrProgramTextSelected},
        {"channellistItem_textcolor", &m_clrChannelText},
        {"channellistItem_textcolor_selected", &m_clrChannelTextSelected},
        {"timeline_textcolor", &m_clrTimelineText},
        {"header_textcolor", &m_clrHeaderText},
        {"program_bgrcolor", &m_clrProgramBackground},
    };
    for (auto [key, colour] : colours)
        *colour = ReadIniColor(reader, kSkinSection, key, 0);
    const std::pair<const char*, LOGFONT*> fonts[] = {
        {"programItem_font", &m_fontProgram},     {"programItem_header_font", &m_fontProgramHeader},
        {"channellistItem_font", &m_fontChannel}, {"timeline_font", &m_fontTimeline},
        {"header_font", &m_fontHeader},
    };
    for (auto [prefix, font] : fonts)
        ReadIniFont(font, reader, kSkinSection, prefix);
}

// Needs both a title and a formatted time, and is empty if either is missing. A programme titled
// News that starts at 20:15 gives the time, a space and the title, as in "20:15 News".
std::string CEPGDrawing::GetProgramHeaderText(const TZQEvent* event)
{
    if (!event || event->Text(EVENT_TEXT_TITLE).empty())
        return {};
    const std::string time = FormatShortTime(event->tStart.GetTime(), TIME_NOSECONDS | TIME_NOTIMEMARKER);
    if (time.empty())
        return {};
    return time + " " + event->Text(EVENT_TEXT_TITLE);
}

std::string CEPGDrawing::GetDurationText(const TZQEvent* event)
{
    if (!event)
        return {};
    // Whole minutes, with left-over seconds dropped: 20:15:00 to 21:00:30 is 2730 seconds and
    // gives 45.
    const long long minutes = (event->tEnd.GetTime() - event->tStart.GetTime()) / 60;
    char text[64] = {};
    // The resource text is itself the format string, so every translation of it must take exactly
    // one int.
    snprintf(text, sizeof text, LoadStringChecked(7142).c_str(), int(minutes));
    return text;
}

std::string CEPGDrawing::GetDetailsText(const TZQEvent* event)
{
    if (!event)
        return {};
    // The separator appears only between two non-empty parts. With texts 6, 8 and 9 being A, B and
    // C the result is "A, B C"; without B it is "A, C", and with A alone just "A".
    const auto joined = [](const std::string& a, const std::string& b, const char* separator) {
        if (!a.empty() && !b.empty())
            return a + separator + b;
        return a.empty() ? b : a;
    };
    return joined(event->Text(6), joined(event->Text(8), event->Text(9), " "), ", ");
}

std::string CEPGDrawing::GetDescriptionText(const TZQEvent* event)
{
    if (!event)
        return {};
    std::string text;
    // The order is the preference: the first of these texts that is not empty is used alone, and
    // the others are not appended.
    for (int number : {5, 4, 3, 7})
        if (!event->Text(number).empty()) {
            text = event->Text(number);
            break;
        }
    if (text.size() <= kEpgDescriptionLimit)
        return text;
    // The limit counts bytes, not characters. The search runs backwards from the last byte inside
    // the limit, and the mark found is itself cut off. With a limit of 10, "Rain. Sun later" finds
    // the full stop at index 4 and becomes "Rain...".
    size_t cut = text.find_last_of(".!?,", kEpgDescriptionLimit - 1);
    // With no mark to cut at, the text is cut at the limit itself. That index is valid, because
    // the text is longer than the limit here, but it may fall inside a character, which the loop
    // below corrects.
    if (cut == std::string::npos)
        cut = kEpgDescriptionLimit;
    // Never cut inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

void CEPGDrawing::PaintProgramItem(HDC dc, int state, const RECT& rect, const TZQEvent* event, bool showPicture)
{
    if (!dc || m_dibProgram.IsEmpty() || m_dibProgramSelected.IsEmpty() || m_dibProgramHighlighted.IsEmpty())
        return;
    const CZQ_DIB* background = &m_dibProgram;
    // Selected wins over highlighted, and both win over the tip look, so a tip shows as one only
    // in the normal state.
    if (state == EPG_ITEM_SELECTED)
        background = &m_dibProgramSelected;
    else if (state == EPG_ITEM_HIGHLIGHTED)
        background = &m_dibProgramHighlighted;
    else if (event && (event->dwFlags & EVENT_FLAG_TIP) && !m_dibProgramTip.IsEmpty())
        background = &m_dibProgramTip;
    DrawBorderedImage(dc, *background, rect, m_rcProgramBorders);
    // An empty cell still gets its background, which is why the event is tested only after the
    // image is drawn.
    if (!event)
        return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc,
                                            state == EPG_ITEM_SELECTED ? m_clrProgramTextSelected : m_clrProgramText);
    const RECT t{rect.left + m_rcProgramInsets.left, rect.top + m_rcProgramInsets.top,
                 rect.right - m_rcProgramInsets.right, rect.bottom - m_rcProgramInsets.bottom};
    // y is the running top of the next block. A block whose font cannot be made leaves it
    // unchanged, and the next one moves up.
    int y = t.top;
    if (ScopedFont font{dc, m_fontProgramHeader}) {
        const std::string header = GetProgramHeaderText(event);
        const int h = TextHeight(dc, header);
        Draw(dc, header, RECT{t.left, y, t.right, y + h}, kSingleLine);
        y += h;
    }
    if (ScopedFont font{dc, m_fontProgram}) {
        const std::string picture = showPicture ? PictureFileOf(event) : std::string();
        const int middle = (t.left + t.right) / 2;
        // With a picture, the duration and details keep to the left half and the picture is
        // centred across the right half.
        const int right = picture.empty() ? t.right : middle;
        const std::string duration = GetDurationText(event);
        const int durationTop = y + 2;
        const int durationBottom = durationTop + TextHeight(dc, duration);
        Draw(dc, duration, RECT{t.left, durationTop, right, durationBottom}, kSingleLine);
        const std::string details = GetDetailsText(event);
        const int d = WrappedHeight(dc, details, t.right - t.left);
        int detailsBottom = durationBottom + 2 + d;
        Draw(dc, details, RECT{t.left, durationBottom + 2, right, detailsBottom}, kWrapped);
        if (!picture.empty()) {
            const int x = middle + (t.right - middle - EPG_PICTURE_BOX_WIDTH) / 2;
            const int band = detailsBottom - durationTop;
            int top = durationTop;
            // A text band taller than the box centres the picture: 20 pixels to spare put it 10
            // below the top. In a shorter band the picture starts at the top and detailsBottom
            // moves down to its lower edge, or the description would be drawn over it.
            if (band >= EPG_PICTURE_BOX_HEIGHT)
                top = durationTop + (band - EPG_PICTURE_BOX_HEIGHT) / 2;
            else
                detailsBottom = durationTop + EPG_PICTURE_BOX_HEIGHT;
            DrawProgrammePicture(dc, picture, x, top);
        }
        y = detailsBottom;
    }
    if (ScopedFont font{dc, m_fontProgram})
        Draw(dc, GetDescriptionText(event), RECT{t.left, y + 2, t.right, t.bottom}, kWrapped);
    // The DC belongs to the caller, so its colour and background mode are put back for whatever is
    // painted next.
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// The gaps added here mirror PaintProgramItem and have to change together with it. With no
// picture, a header of 16, a duration of 14 and details of 28 give 16 + 2 + 14 + 28 + 4 = 64,
// which is where the painter starts the description below the top inset. The result is 0 when
// there is no DC, event or width.
int CEPGDrawing::MeasureProgramItem(HDC dc, const TZQEvent* event, int width)
{
    if (!dc || !event || width <= 0)
        return 0;
    const int w = width - m_rcProgramInsets.left - m_rcProgramInsets.right;
    int h = m_rcProgramInsets.top + m_rcProgramInsets.bottom;
    if (ScopedFont font{dc, m_fontProgramHeader})
        h += TextHeight(dc, GetProgramHeaderText(event)) + 2;
    if (ScopedFont font{dc, m_fontProgram}) {
        const bool picture = !PictureFileOf(event).empty();
        int g = TextHeight(dc, GetDurationText(event)) + WrappedHeight(dc, GetDetailsText(event), picture ? w / 2 : w) +
                4;
        // The box sets the least height of this block; the 2 is the gap the painter leaves above
        // the picture.
        if (picture)
            g = std::max(g, EPG_PICTURE_BOX_HEIGHT + 2);
        h += g;
    }
    if (ScopedFont font{dc, m_fontProgram})
        h += WrappedHeight(dc, GetDescriptionText(event), w);
    return h;
}

void CEPGDrawing::PaintChannelItem(HDC dc, int state, const RECT& rect, const char* text)
{
    if (!dc || m_dibChannel.IsEmpty() || m_dibChannelSelected.IsEmpty() || m_dibChannelHighlighted.IsEmpty())
        return;
    const CZQ_DIB& background = state == EPG_ITEM_SELECTED      ? m_dibChannelSelected
                                : state == EPG_ITEM_HIGHLIGHTED ? m_dibChannelHighlighted
                                                                : m_dibChannel;
    DrawBorderedImage(dc, background, rect, m_rcChannelBorders);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc,
                                            state == EPG_ITEM_SELECTED ? m_clrChannelTextSelected : m_clrChannelText);
    if (ScopedFont font{dc, m_fontChannel})
        Draw(dc, text ? text : "",
             RECT{rect.left + m_rcChannelInsets.left, rect.top + m_rcChannelInsets.top,
                  rect.right - m_rcChannelInsets.right, rect.bottom - m_rcChannelInsets.bottom},
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void CEPGDrawing::PaintTimelineCell(HDC dc, const RECT& rect, const char* text)
{
    if (!dc || m_dibTimeline.IsEmpty())
        return;
    DrawBorderedImage(dc, m_dibTimeline, rect, m_rcTimelineBorders);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, m_clrTimelineText);
    if (ScopedFont font{dc, m_fontTimeline})
        Draw(dc, text ? text : "", rect, DT_SINGLELINE | DT_VCENTER);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

// Needs no skin image, just the background colour, so it paints even when no template has supplied
// pictures.
void CEPGDrawing::PaintPlainCell(HDC dc, const RECT& rect, const char* text)
{
    if (!dc)
        return;
    HBRUSH brush = CreateSolidBrush(m_clrProgramBackground);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, m_clrProgramText);
    if (ScopedFont font{dc, m_fontProgramHeader})
        Draw(dc, text ? text : "", rect, kWrapped);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

int CEPGDrawing::GetTimelineHeight() const { return m_dibTimeline.IsEmpty() ? 0 : m_dibTimeline.GetHeight(); }

int CEPGDrawing::GetHeaderHeight() const { return m_dibHeader.IsEmpty() ? 0 : m_dibHeader.GetHeight(); }

// Leaves a new, empty strip, never a null one. A builder that then returns early on a bad size
// therefore drops the old strip instead of leaving it to be shown again.
void CEPGDrawing::ResetStrip()
{
    delete m_pStrip;
    m_pStrip = new CZQ_DIB;
}

void CEPGDrawing::BuildHeaderStrip(const RECT& cellRect, int count)
{
    ResetStrip();
    const int width = cellRect.right - cellRect.left, height = cellRect.bottom - cellRect.top;
    if (width <= 0 || height <= 0 || count <= 0)
        return;
    CZQ_DIB cell;
    if (!m_dibHeader.IsEmpty()) {
        const RECT whole{0, 0, m_dibHeader.GetWidth(), m_dibHeader.GetHeight()};
        cell.CopyFromScaled(m_dibHeader, &whole, width, height, 0, 1);
    } else {
        // Without a header image a blank cell of the same size stands in, so the strip keeps its
        // dimensions and the texts their places.
        cell.Create(width, height, 24, 0);
    }
    // The skin image may have another colour depth, while the strip is created with 24 bits.
    if (cell.GetBitCount() != 24)
        cell.ConvertTo(24);
    m_pStrip->Create(width * count, height, 24, 0);
    // Cells are laid side by side: with a width of 100 and a count of 7 the strip is 700 wide, and
    // cell 3 starts at 300.
    for (int i = 0; i < count; ++i)
        cell.CopyInto(*m_pStrip, i * width, 0);
}

// Only the differences of the coordinates count. The strip itself starts at 0, 0, so rectangles
// used on it later are relative to its own corner.
void CEPGDrawing::BuildBackgroundStrip(int left, int top, int right, int bottom)
{
    ResetStrip();
    if (right - left <= 0 || bottom - top <= 0)
        return;
    m_pStrip->Create(right - left, bottom - top, 24, 0);
    m_pStrip->Fill24(m_clrProgramBackground);
}

void CEPGDrawing::PasteIntoStrip(const BITMAPINFOHEADER* picture, const RECT& rect)
{
    // Needs a strip from one of the builders. A negative height is accepted, since it only marks a
    // top-down bitmap; zero is not.
    if (!m_pStrip || m_pStrip->IsEmpty() || !picture || picture->biWidth <= 0 || picture->biHeight == 0)
        return;
    CZQ_DIB source;
    if (!source.CreateFromPackedDIB(reinterpret_cast<BITMAPINFO*>(const_cast<BITMAPINFOHEADER*>(picture)),
                                    DibBits(picture)))
        return;
    if (source.GetBitCount() != 24)
        source.ConvertTo(24);
    const RECT whole{0, 0, source.GetWidth(), source.GetHeight()};
    m_pStrip->CopyRectFrom(source, &whole, &rect, 0, 1);
}

void CEPGDrawing::DrawStripTexts(HDC dc, const std::vector<std::string>& texts, const std::vector<RECT>& rects)
{
    // Text i goes into rectangle i, so there must be at least as many rectangles as texts; extra
    // ones are ignored. Nothing is drawn on dc, which serves only as the model for the memory DC.
    if (!m_pStrip || m_pStrip->IsEmpty() || !dc || texts.empty() || rects.size() < texts.size())
        return;
    // The texts are drawn straight into the strip's pixels.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = GdiCreateDibView(m_pStrip->GetHeader(), m_pStrip->GetBits());
    // Either of the two may have failed alone, so whichever was made is released before giving up.
    if (!memory || !bitmap) {
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, m_clrHeaderText);
    {
        // The inner block ends the font's life before the memory DC is deleted, as its destructor
        // still selects into that DC. The font is not tested here: if it cannot be made, the texts
        // appear in the DC's default font.
        ScopedFont font{memory, m_fontHeader};
        for (size_t i = 0; i < texts.size(); ++i)
            Draw(memory, texts[i], rects[i], DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // The bitmap must be out of the DC before it is deleted, and the DC goes last.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
