// The rich edit's window object: the edit control with format runs and
// paragraph alignments, and the program's own rich text form.
#include "platform/user/EditControl.h"
#include "platform/user/RichEdit.h"
#include "platform/user/RichTextForm.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

namespace tev::user {

namespace {

constexpr const char* kRichHeader = kRichTextFormHeader;
constexpr size_t kMaxFormats = kRichTextFormMaxFormats;
constexpr COLORREF kSystemColor = 0xFFFFFFFF; // the system's window colour
constexpr DWORD kEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;

using RunFormat = RichTextFormat;
using RichText = RichTextDocument;

class RichEditControl : public EditControl {
public:
    explicit RichEditControl(HWND hwnd) : EditControl(hwnd) { m_measure = CreateCompatibleDC(nullptr); }
    ~RichEditControl() override;
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    uint16_t Intern(const RunFormat& f);
    void ForgetFormats();
    HFONT FontOf(uint16_t index) const;
    const RunFormat& At(size_t pos) const { return m_formats[m_byteFormat[pos]]; }
    size_t ParagraphOf(size_t pos) const
    {
        return static_cast<size_t>(std::count(Text().begin(), Text().begin() + static_cast<long>(pos), '\n'));
    }
    void MeasureLines();
    template <class Each>
    void Runs(size_t from, size_t to, Each each) const; // each(from, to, format index)
    RunFormat Apply(RunFormat f, DWORD mask, const CHARFORMAT& cf) const;
    void SetCharFormat(WPARAM scope, const CHARFORMAT& cf);
    DWORD GetCharFormat(WPARAM scope, CHARFORMAT* cf) const;
    std::string Rich(size_t from, size_t to) const;
    LRESULT StreamOut(WPARAM kind, EDITSTREAM* stream) const;
    LRESULT StreamIn(WPARAM kind, EDITSTREAM* stream);

    void TextReplaced(size_t from, size_t removed, size_t inserted) override;
    // The format a character typed at the caret takes: the one before it,
    // else the first, else the format the text last held.
    uint16_t CaretFormat(size_t at) const;
    int SpanWidth(size_t from, size_t to) const override;
    void DrawSpan(HDC dc, int x, int y, size_t from, size_t to, COLORREF color, bool selected) const override;
    int LineHeight() const override { return m_lineHeight; }
    int WrapWidth() const override;
    UINT LineAlignment(size_t pos) const override;
    void Notify(WORD code) override;
    void SelectionChanged() override;
    // A rich edit with a horizontal bar scrolls to the caret sideways.
    bool ScrollsHorizontally() const override { return EditControl::ScrollsHorizontally() || (Style() & WS_HSCROLL); }
    HBRUSH Background(HDC dc, bool plain) override;
    void FontChanged() override;

    std::vector<RunFormat> m_formats = {RunFormat{}}; // 0 is the default format
    std::vector<uint16_t> m_byteFormat;
    std::vector<WORD> m_aligns = {PFA_LEFT};
    std::string m_shadow;       // the text before the change TextReplaced hears of
    int m_pending = -1;         // the format typing takes after EM_SETCHARFORMAT on no selection
    uint16_t m_emptyFormat = 0; // the format typed into the empty text: the last one it held
    DWORD m_eventMask = 0;
    COLORREF m_background = kSystemColor;
    LONG m_lineWidth = 0; // twips, EM_SETTARGETDEVICE
    HBRUSH m_backgroundBrush = nullptr;
    int m_lineHeight = 14;
    int m_ascent = 11;
    HDC m_measure;
    mutable std::map<uint16_t, HFONT> m_fonts;
};

RichEditControl::~RichEditControl()
{
    DeleteDC(m_measure);
    for (auto& [index, font] : m_fonts)
        DeleteObject(font);
    if (m_backgroundBrush)
        DeleteObject(m_backgroundBrush);
}

// A new document keeps only the default format: the table and its fonts
// would otherwise grow with every document the control has shown.
void RichEditControl::ForgetFormats()
{
    for (auto it = m_fonts.begin(); it != m_fonts.end();)
        if (it->first != 0) {
            DeleteObject(it->second);
            it = m_fonts.erase(it);
        } else {
            ++it;
        }
    m_formats.resize(1);
    m_emptyFormat = 0;
    std::fill(m_byteFormat.begin(), m_byteFormat.end(), uint16_t{0});
}

uint16_t RichEditControl::Intern(const RunFormat& f)
{
    auto it = std::find(m_formats.begin(), m_formats.end(), f);
    if (it != m_formats.end())
        return static_cast<uint16_t>(it - m_formats.begin());
    if (m_formats.size() >= kMaxFormats)
        return 0;
    m_formats.push_back(f);
    return static_cast<uint16_t>(m_formats.size() - 1);
}

HFONT RichEditControl::FontOf(uint16_t index) const
{
    auto it = m_fonts.find(index);
    if (it != m_fonts.end())
        return it->second;
    const RunFormat& f = m_formats[index];
    HFONT font = CreateFont(-static_cast<int>(f.twips * 96 / 1440), 0, 0, 0,
                            (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL, (f.effects & CFE_ITALIC) != 0,
                            (f.effects & CFE_UNDERLINE) != 0, (f.effects & CFE_STRIKEOUT) != 0, DEFAULT_CHARSET, 0, 0,
                            0, 0, f.face.c_str());
    m_fonts[index] = font;
    return font;
}

template <class Each>
void RichEditControl::Runs(size_t from, size_t to, Each each) const
{
    while (from < to) {
        size_t end = from;
        while (end < to && m_byteFormat[end] == m_byteFormat[from])
            ++end;
        each(from, end, m_byteFormat[from]);
        from = end;
    }
}

void RichEditControl::MeasureLines()
{
    std::vector<bool> used(m_formats.size());
    used[0] = true;
    for (uint16_t f : m_byteFormat)
        used[f] = true;
    m_lineHeight = 1;
    m_ascent = 0;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i]) {
            HGDIOBJ old = SelectObject(m_measure, FontOf(static_cast<uint16_t>(i)));
            TEXTMETRIC tm{};
            GetTextMetrics(m_measure, &tm);
            SelectObject(m_measure, old);
            m_ascent = std::max<int>(m_ascent, tm.tmAscent);
            m_lineHeight = std::max<int>(m_lineHeight, tm.tmHeight);
        }
}

void RichEditControl::TextReplaced(size_t from, size_t removed, size_t inserted)
{
    size_t paragraph = static_cast<size_t>(
        std::count(m_shadow.begin(), m_shadow.begin() + static_cast<long>(from), '\n'));
    auto breaks = [](const std::string& s, size_t at, size_t n) {
        return static_cast<size_t>(
            std::count(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + n), '\n'));
    };
    size_t gone = breaks(m_shadow, from, removed), added = breaks(Text(), from, inserted);
    WORD align = m_aligns[paragraph];
    m_aligns.erase(m_aligns.begin() + static_cast<long>(paragraph) + 1,
                   m_aligns.begin() + static_cast<long>(paragraph + gone) + 1);
    m_aligns.insert(m_aligns.begin() + static_cast<long>(paragraph) + 1, added, align);

    uint16_t format = m_pending >= 0 ? static_cast<uint16_t>(m_pending) : CaretFormat(from);
    // Text emptied keeps its last format for what is typed next, as a rich
    // edit keeps it at the insertion point.
    if (removed > 0 && removed == m_byteFormat.size())
        m_emptyFormat = m_byteFormat[0];
    m_byteFormat.erase(m_byteFormat.begin() + static_cast<long>(from),
                       m_byteFormat.begin() + static_cast<long>(from + removed));
    m_byteFormat.insert(m_byteFormat.begin() + static_cast<long>(from), inserted, format);
    m_shadow = Text();
    MeasureLines();
}

uint16_t RichEditControl::CaretFormat(size_t at) const
{
    if (at > 0 && at <= m_byteFormat.size())
        return m_byteFormat[at - 1];
    return m_byteFormat.empty() ? m_emptyFormat : m_byteFormat[0];
}

int RichEditControl::SpanWidth(size_t from, size_t to) const
{
    int width = 0;
    Runs(from, to, [&](size_t a, size_t b, uint16_t f) {
        HGDIOBJ old = SelectObject(m_measure, FontOf(f));
        SIZE size{};
        GetTextExtentPoint32(m_measure, Text().data() + a, static_cast<int>(b - a), &size);
        SelectObject(m_measure, old);
        width += size.cx;
    });
    return width;
}

void RichEditControl::DrawSpan(HDC dc, int x, int y, size_t from, size_t to, COLORREF color, bool selected) const
{
    Runs(from, to, [&](size_t a, size_t b, uint16_t f) {
        const RunFormat& format = m_formats[f];
        HGDIOBJ old = SelectObject(dc, FontOf(f));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SIZE size{};
        GetTextExtentPoint32(dc, Text().data() + a, static_cast<int>(b - a), &size);
        // The selection's highlight stands in for the back colour.
        if (!selected && !(format.effects & CFE_AUTOBACKCOLOR)) {
            HBRUSH back = CreateSolidBrush(format.back);
            RECT behind{x, y, x + size.cx, y + m_lineHeight};
            FillRect(dc, &behind, back);
            DeleteObject(back);
        }
        SetTextColor(dc, selected || (format.effects & CFE_AUTOCOLOR) ? color : format.color);
        TextOut(dc, x, y + m_ascent - tm.tmAscent, Text().data() + a, static_cast<int>(b - a));
        x += size.cx;
        SelectObject(dc, old);
    });
}

UINT RichEditControl::LineAlignment(size_t pos) const
{
    WORD align = m_aligns[std::min(ParagraphOf(pos), m_aligns.size() - 1)];
    return align == PFA_CENTER ? ES_CENTER : align == PFA_RIGHT ? ES_RIGHT : ES_LEFT;
}

void RichEditControl::Notify(WORD code)
{
    if ((code == EN_CHANGE && !(m_eventMask & ENM_CHANGE)) || (code == EN_UPDATE && !(m_eventMask & ENM_UPDATE)))
        return;
    EditControl::Notify(code);
}

void RichEditControl::SelectionChanged()
{
    m_pending = -1;
    if (m_eventMask & ENM_SELCHANGE) {
        SELCHANGE sc{{}, {static_cast<LONG>(SelectionStart()), static_cast<LONG>(SelectionEnd())}, 0};
        NotifyParent(hwnd(), &sc.nmhdr, EN_SELCHANGE);
    }
}

HBRUSH RichEditControl::Background(HDC dc, bool plain)
{
    if (m_background == kSystemColor)
        return EditControl::Background(dc, plain);
    if (!m_backgroundBrush)
        m_backgroundBrush = CreateSolidBrush(m_background);
    return m_backgroundBrush;
}

void RichEditControl::FontChanged()
{
    // The window's font becomes the default format's face and size.
    LOGFONT lf{};
    if (GetObject(Font(), sizeof lf, &lf)) {
        m_formats[0].face = lf.lfFaceName;
        m_formats[0].twips = std::abs(lf.lfHeight) * 1440 / 96;
        if (auto it = m_fonts.find(0); it != m_fonts.end()) {
            DeleteObject(it->second);
            m_fonts.erase(it);
        }
    }
    MeasureLines();
    EditControl::FontChanged();
}

RunFormat RichEditControl::Apply(RunFormat f, DWORD mask, const CHARFORMAT& cf) const
{
    DWORD effects = mask & kEffects;
    f.effects = (f.effects & ~effects) | (cf.dwEffects & effects);
    if (mask & CFM_COLOR) {
        f.effects = (f.effects & ~CFE_AUTOCOLOR) | (cf.dwEffects & CFE_AUTOCOLOR);
        f.color = cf.crTextColor;
    }
    if ((mask & CFM_SIZE) && cf.yHeight > 0)
        f.twips = std::min<LONG>(cf.yHeight, 32767);
    if (mask & CFM_FACE)
        f.face = std::string(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName));
    if ((mask & CFM_BACKCOLOR) && cf.cbSize >= sizeof(CHARFORMAT2)) {
        f.effects = (f.effects & ~CFE_AUTOBACKCOLOR) | (cf.dwEffects & CFE_AUTOBACKCOLOR);
        f.back = (f.effects & CFE_AUTOBACKCOLOR) ? 0 : static_cast<const CHARFORMAT2&>(cf).crBackColor & 0xFFFFFF;
    }
    return f;
}

void RichEditControl::SetCharFormat(WPARAM scope, const CHARFORMAT& cf)
{
    if (scope == SCF_DEFAULT) {
        m_formats[0] = Apply(m_formats[0], cf.dwMask, cf);
        if (auto it = m_fonts.find(0); it != m_fonts.end()) {
            DeleteObject(it->second);
            m_fonts.erase(it);
        }
    } else {
        size_t from = (scope & SCF_ALL) ? 0 : SelectionStart(), to = (scope & SCF_ALL) ? Text().size() : SelectionEnd();
        if (from == to && !(scope & SCF_ALL)) {
            uint16_t base = m_pending >= 0 ? static_cast<uint16_t>(m_pending) : CaretFormat(from);
            m_pending = Intern(Apply(m_formats[base], cf.dwMask, cf));
            return;
        }
        for (size_t i = from; i < to; ++i)
            m_byteFormat[i] = Intern(Apply(m_formats[m_byteFormat[i]], cf.dwMask, cf));
    }
    MeasureLines();
    Relayout();
    Invalidate();
}

DWORD RichEditControl::GetCharFormat(WPARAM scope, CHARFORMAT* cf) const
{
    size_t from = SelectionStart(), to = SelectionEnd();
    uint16_t first = scope == SCF_DEFAULT ? 0
                     : m_pending >= 0     ? static_cast<uint16_t>(m_pending)
                     : from < to          ? m_byteFormat[from]
                                          : CaretFormat(from);
    const RunFormat& f = m_formats[first];
    const bool large = cf->cbSize >= sizeof(CHARFORMAT2);
    DWORD same = CFM_ALL | (large ? CFM_BACKCOLOR : 0);
    if (scope != SCF_DEFAULT)
        for (size_t i = from; i < to; ++i) {
            const RunFormat& g = At(i);
            same &= ~((f.effects ^ g.effects) & kEffects);
            if (f.twips != g.twips)
                same &= ~CFM_SIZE;
            if (f.color != g.color || ((f.effects ^ g.effects) & CFE_AUTOCOLOR))
                same &= ~CFM_COLOR;
            if (f.face != g.face)
                same &= ~CFM_FACE;
            if (f.back != g.back || ((f.effects ^ g.effects) & CFE_AUTOBACKCOLOR))
                same &= ~CFM_BACKCOLOR;
        }
    cf->dwMask = same;
    cf->dwEffects = large ? f.effects : f.effects & ~CFE_AUTOBACKCOLOR;
    if (large)
        static_cast<CHARFORMAT2*>(cf)->crBackColor = f.back;
    cf->yHeight = f.twips;
    cf->crTextColor = f.color;
    std::strncpy(cf->szFaceName, f.face.c_str(), sizeof cf->szFaceName - 1);
    cf->szFaceName[sizeof cf->szFaceName - 1] = 0;
    return same;
}

std::string RichEditControl::Rich(size_t from, size_t to) const
{
    std::ostringstream out;
    out << kRichHeader;
    std::map<uint16_t, size_t> numbers;
    Runs(from, to, [&](size_t, size_t, uint16_t f) {
        if (numbers.count(f))
            return;
        const RunFormat& format = m_formats[f];
        size_t n = numbers.size();
        numbers[f] = n;
        long color = (format.effects & CFE_AUTOCOLOR) ? -1 : static_cast<long>(format.color);
        out << "F " << n << ' ' << ((format.effects & CFE_BOLD) ? 1 : 0) << ' '
            << ((format.effects & CFE_ITALIC) ? 1 : 0) << ' ' << ((format.effects & CFE_UNDERLINE) ? 1 : 0) << ' '
            << ((format.effects & CFE_STRIKEOUT) ? 1 : 0) << ' ' << format.twips << ' ' << color << ' ' << format.face
            << '\n';
        if (!(format.effects & CFE_AUTOBACKCOLOR))
            out << "B " << n << ' ' << format.back << '\n';
    });
    for (size_t p = ParagraphOf(from), last = ParagraphOf(to); p <= last && p < m_aligns.size(); ++p)
        out << "P " << m_aligns[p] << '\n';
    Runs(from, to, [&](size_t a, size_t b, uint16_t f) {
        out << "R " << numbers[f] << ' ' << (b - a) << '\n';
        out.write(Text().data() + a, static_cast<std::streamsize>(b - a));
        out << '\n';
    });
    return out.str();
}

LRESULT RichEditControl::StreamOut(WPARAM kind, EDITSTREAM* stream) const
{
    if (!stream || !stream->pfnCallback)
        return 0;
    size_t from = (kind & SFF_SELECTION) ? SelectionStart() : 0,
           to = (kind & SFF_SELECTION) ? SelectionEnd() : Text().size();
    std::string data = (kind & SF_RTF) ? Rich(from, to) : Text().substr(from, to - from);
    size_t at = 0;
    stream->dwError = 0;
    while (at < data.size()) {
        LONG done = 0;
        auto chunk = static_cast<LONG>(std::min<size_t>(data.size() - at, 4096));
        stream->dwError = stream->pfnCallback(stream->dwCookie, reinterpret_cast<BYTE*>(data.data() + at), chunk,
                                              &done);
        if (stream->dwError || done <= 0)
            break;
        at += static_cast<size_t>(std::min(done, chunk));
    }
    return static_cast<LRESULT>(at);
}

LRESULT RichEditControl::StreamIn(WPARAM kind, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    std::string data;
    BYTE buffer[4096];
    stream->dwError = 0;
    for (;;) {
        LONG done = 0;
        stream->dwError = stream->pfnCallback(stream->dwCookie, buffer, sizeof buffer, &done);
        if (stream->dwError || done <= 0)
            break;
        data.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(std::min<LONG>(done, sizeof buffer)));
    }
    RichText rich;
    if (kind & SF_RTF) {
        // An empty stream is an empty document.
        if (!data.empty() && !ParseRichTextForm(data, &rich)) {
            stream->dwError = static_cast<DWORD>(-1); // not our rich text: nothing changes
            return 0;
        }
    } else {
        rich.text = data;
    }
    size_t from = (kind & SFF_SELECTION) ? SelectionStart() : 0;
    size_t to = (kind & SFF_SELECTION) ? SelectionEnd() : Text().size();
    size_t paragraph = ParagraphOf(from);
    if (!(kind & SFF_SELECTION))
        ForgetFormats();
    m_pending = 0;
    if (!Replace(from, to, rich.text, (kind & SFF_SELECTION) != 0))
        m_pending = -1;
    for (size_t i = 0; i < rich.formats.size() && from + i < m_byteFormat.size(); ++i)
        m_byteFormat[from + i] = Intern(rich.formats[i]);
    for (size_t p = 0; p < rich.aligns.size() && paragraph + p < m_aligns.size(); ++p)
        m_aligns[paragraph + p] = rich.aligns[p];
    MeasureLines();
    Relayout();
    Invalidate();
    return static_cast<LRESULT>(rich.text.size());
}

int RichEditControl::WrapWidth() const
{
    constexpr int64_t kTwipsPerInch = 1440, kPixelsPerInch = 96;
    if (m_lineWidth <= 0)
        return EditControl::WrapWidth();
    if (m_lineWidth == 1)
        return INT_MAX;
    return static_cast<int>(std::min<int64_t>(INT_MAX, m_lineWidth * kPixelsPerInch / kTwipsPerInch));
}

LRESULT RichEditControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case EM_SETTARGETDEVICE:
        m_lineWidth = static_cast<LONG>(lParam);
        Relayout();
        Invalidate();
        return TRUE;
    case EM_SETCHARFORMAT:
        if (!lParam)
            return FALSE;
        SetCharFormat(wParam, *reinterpret_cast<const CHARFORMAT*>(lParam));
        return TRUE;
    case EM_GETCHARFORMAT: return lParam ? GetCharFormat(wParam, reinterpret_cast<CHARFORMAT*>(lParam)) : 0;
    case EM_SETPARAFORMAT: {
        auto* pf = reinterpret_cast<const PARAFORMAT*>(lParam);
        if (!pf || !(pf->dwMask & PFM_ALIGNMENT) || pf->wAlignment < PFA_LEFT || pf->wAlignment > PFA_CENTER)
            return FALSE;
        for (size_t p = ParagraphOf(SelectionStart()), last = ParagraphOf(SelectionEnd()); p <= last; ++p)
            m_aligns[p] = pf->wAlignment;
        Relayout();
        Invalidate();
        return TRUE;
    }
    case EM_GETPARAFORMAT: {
        auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
        if (!pf)
            return 0;
        pf->dwMask = PFM_ALIGNMENT;
        pf->wAlignment = m_aligns[ParagraphOf(SelectionStart())];
        return PFM_ALIGNMENT;
    }
    case EM_STREAMOUT: return StreamOut(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMIN: return StreamIn(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_EXGETSEL:
        if (lParam)
            *reinterpret_cast<CHARRANGE*>(lParam) = CHARRANGE{static_cast<LONG>(SelectionStart()),
                                                              static_cast<LONG>(SelectionEnd())};
        return 0;
    case EM_EXSETSEL: {
        auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
        if (range)
            EditControl::Handle(EM_SETSEL, static_cast<WPARAM>(range->cpMin), range->cpMax);
        return static_cast<LRESULT>(SelectionEnd());
    }
    case EM_GETTEXTRANGE: {
        auto* range = reinterpret_cast<TEXTRANGE*>(lParam);
        if (!range || !range->lpstrText)
            return 0;
        auto size = static_cast<LONG>(Text().size());
        LONG from = std::clamp<LONG>(range->chrg.cpMin, 0, size);
        LONG to = range->chrg.cpMax < 0 ? size : std::clamp<LONG>(range->chrg.cpMax, from, size);
        std::memcpy(range->lpstrText, Text().data() + from, static_cast<size_t>(to - from));
        range->lpstrText[to - from] = 0;
        return to - from;
    }
    case EM_SETEVENTMASK: {
        DWORD old = m_eventMask;
        m_eventMask = static_cast<DWORD>(lParam);
        return old;
    }
    case EM_GETEVENTMASK: return m_eventMask;
    case EM_SETBKGNDCOLOR: {
        COLORREF old = m_background == kSystemColor ? GetSysColor(COLOR_WINDOW) : m_background;
        m_background = wParam ? kSystemColor : static_cast<COLORREF>(lParam);
        if (m_backgroundBrush)
            DeleteObject(m_backgroundBrush);
        m_backgroundBrush = nullptr;
        Invalidate();
        return old;
    }
    case WM_SETTEXT:
        // As a rich edit's WM_SETTEXT: the text replaced, its formats dropped.
        ForgetFormats();
        return EditControl::Handle(msg, wParam, lParam);
    default: return EditControl::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterRichEditClass(State& s)
{
    RegisterControlClass(s, RICHEDIT_CLASS, ControlProc<RichEditControl>, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM);
}

} // namespace tev::user
