/*
 * Keeps UTF-8 text as one string with byte positions, and turns window messages into edits, caret
 * moves, scrolling and painting. Handle dispatches each message; edits from keys, the clipboard
 * and messages meet in Replace, which changes the text and then lays it out, scrolls, moves the
 * caret and notifies the parent, in that order. Relayout cuts the text into m_lines, and the
 * conversions between positions and pixels, the scroll bars and Paint read that table, so it has
 * to be rebuilt after a change to text, font, width or style. Selection is an anchor and a caret
 * in either order, and undo is a single snapshot of the whole text.
 */
#include "platform/user/EditControl.h"

#include "platform/user/Caret.h"
#include "platform/user/Clipboard.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Input.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cctype>

namespace tev::user {

namespace {

// Used for multiline controls, for EM_LIMITTEXT with zero, and by ResetText while it puts whole
// texts in place.
constexpr size_t kNoLimit = 0x7FFFFFFE;

// Bytes with the high bit set count as word characters, so the byte-wise word scans never stop
// inside a multi-byte UTF-8 character. The cast matters because std::isalnum is undefined for
// negative values.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80) || c == '_'; }

// The end of the longest prefix of a UTF-8 string that fits in `bytes`.
size_t FitBytes(const std::string& text, size_t bytes)
{
    // Also keeps text[bytes] below in range.
    if (bytes >= text.size())
        return text.size();
    // Steps back over continuation bytes. For "aé" (61 C3 A9) and 2 bytes, text[2] is A9, so the
    // cut moves to 1 and "é" is left out whole.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return bytes;
}

bool Pressed(int vk) { return GetKeyState(vk) < 0; }

} // namespace

EditControl::EditControl(HWND hwnd) : ControlBase(hwnd)
{
    m_password = (Style() & ES_PASSWORD) ? '*' : 0;
    // Counted in bytes, like the positions.
    m_limit = Multiline() ? kNoLimit : 30000;
}

// ---- layout ----------------------------------------------------------------------------

RECT EditControl::Format() const
{
    // A rectangle from EM_SETRECT replaces the client area and margins altogether.
    if (m_formatRect)
        return *m_formatRect;
    RECT rc = Client();
    rc.left += m_leftMargin;
    // Keeps the width from going negative when the window is narrower than its margins.
    rc.right = std::max(rc.left, rc.right - m_rightMargin);
    return rc;
}

// Both measuring and drawing go through here, so caret positions match what is on screen. A
// password shows one mask character per code point, not per byte: "é" takes two bytes but one
// mask.
std::string EditControl::Shown(size_t from, size_t to) const
{
    if (!m_password)
        return m_text.substr(from, to - from);
    std::string shown;
    for (size_t p = from; p < to; p = NextCodePoint(m_text, p))
        shown += m_password;
    return shown;
}

int EditControl::SpanWidth(size_t from, size_t to) const
{
    // Built on demand in case a width is asked for before FontChanged has made one.
    if (!m_measure)
        m_measure = std::make_unique<TextMeasure>(Font());
    return m_measure->Width(Shown(from, to));
}

void EditControl::DrawSpan(HDC dc, int x, int y, size_t from, size_t to, COLORREF color, bool) const
{
    // The background behind selected text is already filled by Paint, which also sets transparent
    // mode, so only the colour differs here and the last parameter goes unused.
    std::string shown = Shown(from, to);
    SetTextColor(dc, color);
    TextOut(dc, x, y, shown.data(), static_cast<int>(shown.size()));
}

void EditControl::FontChanged()
{
    m_measure = std::make_unique<TextMeasure>(Font());
    // At least 1, because row and page calculations divide by the line height.
    m_lineHeight = std::max(1, m_measure->LineHeight());
    Relayout();
    // The caret's height is fixed when it is created, so a new font needs a new caret, placed
    // after the layout has settled.
    if (m_focus) {
        CreateCaret(hwnd(), nullptr, 1, LineHeight());
        UpdateCaret();
        ShowCaret(hwnd());
    }
}

int EditControl::WrapWidth() const
{
    RECT f = Format();
    return f.right - f.left;
}

// Rebuilds m_lines from the start of the text. There is at least one line even for empty text,
// which gives {0, 0}, and a text ending in a break gets an empty last line. "ab\r\ncd" gives {0,
// 2} and {4, 2}: the break's bytes belong to no line.
void EditControl::Relayout()
{
    m_lines.clear();
    // ES_AUTOHSCROLL turns wrapping off, since long lines then scroll sideways.
    bool wrap = Multiline() && !(Style() & ES_AUTOHSCROLL);
    int width = WrapWidth();
    size_t start = 0;
    for (;;) {
        size_t end = Multiline() ? m_text.find('\n', start) : std::string::npos;
        size_t hard = end == std::string::npos ? m_text.size() : end;
        // A '\r' is dropped only as part of "\r\n"; one at the very end of the text stays in its
        // line.
        size_t lineEnd = hard > start && m_text[hard - 1] == '\r' && end != std::string::npos ? hard - 1 : hard;
        // Soft breaks: after the last space that fits, else before the first
        // character that does not.
        while (wrap && width > 0 && lineEnd > start && SpanWidth(start, lineEnd) > width) {
            size_t fit = start;
            for (size_t p = NextCodePoint(m_text, start); p <= lineEnd && SpanWidth(start, p) <= width;
                 p = NextCodePoint(m_text, p)) {
                fit = p;
                if (p == lineEnd)
                    break;
            }
            // Takes one character even when it is too wide, so that each pass moves forward and
            // the loop ends.
            if (fit == start)
                fit = NextCodePoint(m_text, start);
            size_t space = m_text.rfind(' ', fit - 1);
            // The search may run back into an earlier line, hence the test against start. The
            // space stays on the line it ends: if 5 characters of "aa bb cc" fit, the last space
            // among them is at 2, so the break is at 3 and the lines are "aa " and "bb cc".
            size_t brk = space != std::string::npos && space >= start && space + 1 < lineEnd ? space + 1 : fit;
            m_lines.push_back(Line{start, brk - start});
            start = brk;
        }
        m_lines.push_back(Line{start, lineEnd - start});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The text may have shrunk above the old scroll position. The subtraction cannot wrap because
    // m_lines is not empty here.
    m_firstLine = std::min(m_firstLine, m_lines.size() - 1);
    UpdateScrollBars();
}

size_t EditControl::LineOf(size_t pos) const
{
    // The last line starting at or before pos; a position at a soft break
    // belongs to the next line.
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), pos,
                               [](size_t p, const Line& l) { return p < l.start; });
    return it == m_lines.begin() ? 0 : static_cast<size_t>(it - m_lines.begin()) - 1;
}

int EditControl::LineX(size_t line) const
{
    RECT f = Format();
    UINT align = LineAlignment(m_lines[line].start);
    if (align == ES_LEFT)
        return f.left;
    int slack = (f.right - f.left) - SpanWidth(m_lines[line].start, m_lines[line].start + m_lines[line].length);
    // A line wider than the rectangle has negative slack and starts at the left edge. With 100
    // pixels and a 40 pixel line, centring adds 30 and right alignment 60.
    return f.left + std::max(0, align == ES_CENTER ? slack / 2 : slack);
}

int EditControl::XOf(size_t pos) const
{
    size_t line = LineOf(pos);
    return LineX(line) - m_xOffset + SpanWidth(m_lines[line].start, pos);
}

POINT EditControl::PointOf(size_t pos) const
{
    size_t line = LineOf(pos);
    int y = (static_cast<int>(line) - static_cast<int>(m_firstLine)) * LineHeight();
    return POINT{XOf(pos), y};
}

size_t EditControl::PosFromPoint(int x, int y) const
{
    // Integer division rounds towards zero, so a point just above the window would count as row 0.
    // Row -1 instead picks the line above the first visible one, which lets a drag past the top
    // edge scroll upwards.
    int row = y < 0 ? -1 : y / LineHeight();
    long line = std::clamp<long>(static_cast<long>(m_firstLine) + row, 0, static_cast<long>(m_lines.size()) - 1);
    const Line& l = m_lines[static_cast<size_t>(line)];
    int left = LineX(static_cast<size_t>(line)) - m_xOffset;
    size_t pos = l.start, end = l.start + l.length;
    while (pos < end) {
        size_t next = NextCodePoint(m_text, pos);
        // The boundary is the middle of each character: if one spans 10 to 20 pixels from the
        // line's left, x = 14 lands before it and x = 15 after it.
        int mid = left + (SpanWidth(l.start, pos) + SpanWidth(l.start, next)) / 2;
        if (x < mid)
            break;
        pos = next;
    }
    return pos;
}

// ---- scrolling and the caret ---------------------------------------------------------------------

void EditControl::UpdateScrollBars()
{
    RECT f = Format();
    if (Style() & WS_VSCROLL) {
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      static_cast<int>(m_lines.size()) - 1,
                      static_cast<UINT>(std::max<long>(1, (f.bottom - f.top) / LineHeight())),
                      static_cast<int>(m_firstLine),
                      0};
        SetScrollInfo(hwnd(), SB_VERT, &si, TRUE);
    }
    if (Style() & WS_HSCROLL) {
        // Pixels: the widest line against the formatting rectangle's width.
        const int page = std::max<int>(1, f.right - f.left);
        // The maximum is one less than the content width, so the furthest thumb position agrees
        // with the clamp in ScrollColumns: 300 pixels of content and a page of 100 give a range of
        // 0 to 299 and a last position of 200.
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      std::max(page, ContentRight() - static_cast<int>(f.left)) - 1,
                      static_cast<UINT>(page),
                      m_xOffset,
                      0};
        SetScrollInfo(hwnd(), SB_HORZ, &si, TRUE);
    }
}

int EditControl::ContentRight() const
{
    // Starting from the left edge keeps the result from falling left of it when the lines are
    // empty.
    int right = Format().left;
    for (size_t i = 0; i < m_lines.size(); ++i)
        right = std::max(right, LineX(i) + SpanWidth(m_lines[i].start, m_lines[i].start + m_lines[i].length));
    return right;
}

void EditControl::ScrollColumns(int pixels)
{
    const RECT f = Format();
    // Takes a relative distance and clamps the result, so callers may ask for too much; SB_RIGHT
    // simply passes the whole content's right end.
    const int xOffset = std::clamp(m_xOffset + pixels, 0, std::max(0, ContentRight() - static_cast<int>(f.right)));
    if (xOffset == m_xOffset)
        return;
    m_xOffset = xOffset;
    UpdateScrollBars();
    Invalidate();
    UpdateCaret();
    Notify(EN_HSCROLL);
}

// Moves the view no further than needed vertically, but does not move the system caret; Replace,
// SetSelection and WM_SIZE call UpdateCaret after it.
void EditControl::ScrollToCaret()
{
    RECT f = Format();
    size_t line = LineOf(m_caret);
    size_t visible = static_cast<size_t>(std::max<long>(1, (f.bottom - f.top) / LineHeight()));
    size_t first = m_firstLine;
    if (line < first)
        first = line;
    else if (line >= first + visible)
        first = line - visible + 1;
    int xOffset = m_xOffset;
    bool hscroll = ScrollsHorizontally();
    if (hscroll) {
        int x = LineX(line) + SpanWidth(m_lines[line].start, m_caret);
        int width = f.right - f.left;
        // Goes a quarter of the width past the edge so that typing there does not scroll on each
        // character. For a rectangle from 1 to 101 and x = 101 the offset becomes 26, and the
        // caret shows at 75.
        if (x - xOffset < f.left)
            xOffset = std::max(0, x - f.left - width / 4);
        else if (x - xOffset >= f.right)
            xOffset = x - f.right + 1 + width / 4;
    }
    if (first != m_firstLine || xOffset != m_xOffset) {
        bool vertical = first != m_firstLine;
        m_firstLine = first;
        m_xOffset = xOffset;
        UpdateScrollBars();
        Invalidate();
        // One notification is sent even if both directions moved, and the vertical one wins.
        Notify(vertical ? EN_VSCROLL : EN_HSCROLL);
    }
}

void EditControl::ScrollLines(int lines)
{
    // The last line may be scrolled right up to the top. As in ScrollColumns, distances beyond
    // either end are cut, so scrolling to the top or bottom passes the line count.
    long first = std::clamp<long>(static_cast<long>(m_firstLine) + lines, 0, static_cast<long>(m_lines.size()) - 1);
    if (static_cast<size_t>(first) == m_firstLine)
        return;
    m_firstLine = static_cast<size_t>(first);
    UpdateScrollBars();
    Invalidate();
    UpdateCaret();
}

void EditControl::UpdateCaret()
{
    // The caret exists only between WM_SETFOCUS and WM_KILLFOCUS, so without focus there is none
    // of this control's to move.
    if (!m_focus)
        return;
    POINT p = PointOf(m_caret);
    SetCaretPos(p.x, p.y);
}

// The anchor stays put while the caret moves and may lie on either side of it. Both are cut to the
// text and moved back to a character boundary, so the positions stored here never split a
// character.
void EditControl::SetSelection(size_t anchor, size_t caret)
{
    anchor = FitBytes(m_text, anchor);
    caret = FitBytes(m_text, caret);
    if (anchor == m_anchor && caret == m_caret)
        return;
    m_anchor = anchor;
    m_caret = caret;
    // Moving the caret ends the run of typing, so the next typed character starts a new undo step.
    // It also forgets the column kept for vertical moves, which KeyDown puts back itself.
    m_typingRun = false;
    m_desiredX = -1;
    SelectionChanged();
    Invalidate();
    ScrollToCaret();
    UpdateCaret();
}

void EditControl::MoveCaret(size_t pos, bool extend) { SetSelection(extend ? m_anchor : pos, pos); }

// Skips separators backwards, then the word before them: in "foo  bar" position 8 goes to 5, and 5
// goes to 0.
size_t EditControl::WordStart(size_t pos) const
{
    while (pos > 0 && !IsWordChar(m_text[pos - 1]))
        --pos;
    while (pos > 0 && IsWordChar(m_text[pos - 1]))
        --pos;
    return pos;
}

// Runs over the word and the separators after it, so it lands on the next word's start: in "foo
// bar" position 0 goes to 5.
size_t EditControl::WordEnd(size_t pos) const
{
    while (pos < m_text.size() && IsWordChar(m_text[pos]))
        ++pos;
    while (pos < m_text.size() && !IsWordChar(m_text[pos]))
        ++pos;
    return pos;
}

// ---- changes -----------------------------------------------------------------------------------

bool EditControl::Replace(size_t from, size_t to, std::string text, bool canUndo, bool typing)
{
    from = FitBytes(m_text, from);
    to = FitBytes(m_text, std::max(from, to));
    // What the limit leaves once the replaced bytes are gone: limit 10, 8 bytes of text and 3
    // replaced leave room for 5. The inner minimum stops the unsigned subtraction from wrapping
    // when the text is already over the limit, which gives 0.
    size_t room = m_limit - std::min(m_limit, m_text.size() - (to - from));
    bool cut = text.size() > room;
    if (cut)
        text.resize(FitBytes(text, room));
    // Nothing to insert or remove leaves undo and the modified flag alone. The parent still hears
    // of the limit if that is what emptied the text.
    if (text.empty() && from == to) {
        if (cut)
            Notify(EN_MAXTEXT);
        return false;
    }
    // While typing continues at the caret, the snapshot from before the first character is kept,
    // so one undo removes the whole run. Anything else takes a fresh snapshot before the text
    // changes.
    if (canUndo && !(typing && m_typingRun && from == m_caret))
        m_undo = UndoState{true, m_text, m_anchor, m_caret};
    // Restoring an older snapshot would silently drop this change too, so it is discarded.
    if (!canUndo)
        m_undo = UndoState{};
    m_text.replace(from, to - from, text);
    m_anchor = m_caret = from + text.size();
    m_typingRun = typing;
    m_modified = true;
    m_desiredX = -1;
    // Told after m_text has changed but before Relayout, because an override of SpanWidth may
    // depend on data it keeps for ranges of the text.
    TextReplaced(from, to - from, text.size());
    SelectionChanged();
    // Calling Default directly keeps this out of Handle's own WM_SETTEXT case, which would set the
    // text all over again.
    Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.c_str())); // GetWindowText from other threads
    Relayout();
    Invalidate();
    ScrollToCaret();
    UpdateCaret();
    // Sent last, so that a parent asking for text, lines or selection in its handler finds them
    // all up to date.
    Notify(EN_UPDATE);
    Notify(EN_CHANGE);
    if (cut)
        Notify(EN_MAXTEXT);
    return true;
}

// Beeps when it refuses, so it is called only once an edit is really being attempted.
bool EditControl::Editable()
{
    if (!(Style() & ES_READONLY))
        return true;
    MessageBeep(0);
    return false;
}

void EditControl::DeleteSelectionOr(bool forward)
{
    if (!Editable())
        return;
    size_t from = SelectionStart(), to = SelectionEnd();
    if (from == to) {
        // A "\r\n" pair goes as one unit in either direction: in "a\r\nb" a backspace at 3 removes
        // bytes 1 and 2. The test for from >= 2 keeps the backward comparison from wrapping below
        // zero.
        if (forward)
            to = m_text.compare(from, 2, "\r\n") == 0 ? from + 2 : NextCodePoint(m_text, from);
        else
            from = from >= 2 && m_text.compare(from - 2, 2, "\r\n") == 0 ? from - 2 : PreviousCodePoint(m_text, from);
    }
    Replace(from, to, {}, true);
}

void EditControl::Copy()
{
    // Password fields never give their text away.
    if (SelectionStart() != SelectionEnd() && !m_password)
        SetClipboardText(hwnd(), m_text.substr(SelectionStart(), SelectionEnd() - SelectionStart()));
}

void EditControl::Cut()
{
    // A password is refused outright: Copy would do nothing, and the text would then be deleted
    // without reaching the clipboard.
    if (m_password || (Style() & ES_READONLY))
        return;
    Copy();
    Replace(SelectionStart(), SelectionEnd(), {}, true);
}

void EditControl::Paste()
{
    std::string text;
    if (!Editable() || !GetClipboardText(hwnd(), &text))
        return;
    // Without a break the search gives npos, and substr then keeps the whole text. Replace applies
    // the length limit.
    if (!Multiline()) // a single line takes the clipboard's first line
        text = text.substr(0, text.find_first_of("\r\n"));
    Replace(SelectionStart(), SelectionEnd(), text, true);
}

void EditControl::Undo()
{
    if (!m_undo.valid || !Editable())
        return;
    // Both copies are taken first because ResetText wipes m_undo along the way. The current state
    // goes into the same slot afterwards, and the selection is set last, since ResetText leaves
    // the caret at the end of the text.
    UndoState before = m_undo;
    UndoState now{true, m_text, m_anchor, m_caret};
    ResetText(before.text);
    m_undo = now; // a second undo redoes
    m_modified = true;
    SetSelection(before.anchor, before.caret);
}

// Empties the text first and reports that to TextReplaced, then inserts the new text as a second
// step under a raised limit, so a whole text is not cut to the user's typing limit.
void EditControl::ResetText(const std::string& text)
{
    size_t old = m_text.size();
    m_text.clear();
    TextReplaced(0, old, 0);
    m_anchor = m_caret = 0;
    m_firstLine = 0;
    m_xOffset = 0;
    size_t limit = m_limit;
    m_limit = kNoLimit;
    // With nothing selected and no limit in the way, Replace returns false only for an empty text.
    // It then skipped the layout and notifications, so they are done here.
    if (!Replace(0, 0, text, false)) { // emptied: still a change
        m_undo = UndoState{};
        Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        Relayout();
        Invalidate();
        UpdateCaret();
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
    }
    m_limit = limit;
}

void EditControl::SetText(const char* text)
{
    ResetText(text ? text : "");
    // Comes after ResetText because Replace marks the text as modified. A null pointer counts as
    // empty text.
    m_modified = false;
    SetSelection(0, 0);
}

// ---- input ------------------------------------------------------------------------------

void EditControl::KeyDown(UINT vk)
{
    bool shift = Pressed(VK_SHIFT), ctrl = Pressed(VK_CONTROL);
    size_t line = LineOf(m_caret);
    // In a single line, up and down act as left and right.
    auto vertical = [&](long lines) {
        if (!Multiline())
            return MoveCaret(lines < 0 ? PreviousCodePoint(m_text, m_caret) : NextCodePoint(m_text, m_caret), shift);
        // The column is taken on the first vertical move and kept for the following ones, so going
        // from x = 80 through a 30 pixel line to a long one returns to 80. SetSelection clears it
        // on each move, hence the copy that is stored again at the end.
        if (m_desiredX < 0)
            m_desiredX = XOf(m_caret);
        int keepX = m_desiredX;
        long target = std::clamp<long>(static_cast<long>(line) + lines, 0, static_cast<long>(m_lines.size()) - 1);
        POINT p = PointOf(m_lines[static_cast<size_t>(target)].start);
        MoveCaret(PosFromPoint(keepX, p.y + LineHeight() / 2), shift);
        ScrollToCaret();
        m_desiredX = keepX;
    };
    int page = std::max(1, static_cast<int>((Format().bottom - Format().top) / LineHeight()));
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to its edge: with 2 to 6
        // selected, Left goes to 2 and Right to 6, with no further step.
        if (!shift && SelectionStart() != SelectionEnd())
            return MoveCaret(SelectionStart(), false);
        return MoveCaret(ctrl ? WordStart(m_caret) : PreviousCodePoint(m_text, m_caret), shift);
    case VK_RIGHT:
        if (!shift && SelectionStart() != SelectionEnd())
            return MoveCaret(SelectionEnd(), false);
        return MoveCaret(ctrl ? WordEnd(m_caret) : NextCodePoint(m_text, m_caret), shift);
    case VK_UP: return vertical(-1);
    case VK_DOWN: return vertical(1);
    case VK_PRIOR: return vertical(-page);
    case VK_NEXT: return vertical(page);
    case VK_HOME: return MoveCaret(ctrl ? 0 : m_lines[line].start, shift);
    case VK_END: return MoveCaret(ctrl ? m_text.size() : m_lines[line].start + m_lines[line].length, shift);
    case VK_DELETE:
        if (shift)
            return Cut();
        return DeleteSelectionOr(true);
    case VK_INSERT:
        if (ctrl)
            return Copy();
        if (shift)
            return Paste();
        return;
    default: return;
    }
}

// Ctrl with a letter arrives here as a control code and backspace as '\b', whereas Delete and
// Insert produce no character and are handled in KeyDown.
void EditControl::Char(UINT unit)
{
    switch (unit) {
    case 0x01: return SetSelection(0, m_text.size()); // Ctrl+A
    case 0x03: return Copy();                         // Ctrl+C
    case 0x16: return Paste();                        // Ctrl+V
    case 0x18: return Cut();                          // Ctrl+X
    case 0x1A: return Undo();                         // Ctrl+Z
    case '\b': return DeleteSelectionOr(false);
    default: break;
    }
    std::string typed;
    if (unit == '\r' || unit == '\n') {
        if (!Multiline())
            return;
        typed = "\r\n";
    } else if (unit == '\t' && Multiline()) {
        typed = '\t';
    } else if (unit < 0x20 || unit == 0x7F) {
        return;
    } else {
        // A unit may yield no text by itself; m_pendingHigh carries state from one call to the
        // next.
        typed = TypedText(unit, &m_pendingHigh);
        if (typed.empty())
            return;
    }
    // Checked only after keys that type nothing have been dropped, so those do not beep in a
    // read-only control.
    if (!Editable())
        return;
    if ((Style() & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(typed[0]))) {
        MessageBeep(0);
        return;
    }
    if (Style() & (ES_UPPERCASE | ES_LOWERCASE))
        for (char& c : typed)
            c = static_cast<char>((Style() & ES_UPPERCASE) ? std::toupper(static_cast<unsigned char>(c))
                                                           : std::tolower(static_cast<unsigned char>(c)));
    // The last argument lets Replace join this character to the current run of typing for undo.
    Replace(SelectionStart(), SelectionEnd(), typed, true, true);
}

// ---- messages ---------------------------------------------------------------------------

LRESULT EditControl::SetSel(WPARAM anchorParam, LPARAM caretParam)
{
    // Cut to int first so that -1 is recognised whether the sender widened it with or without its
    // sign. An anchor below zero drops the selection at the caret, and a caret below zero means
    // the end: 0 and -1 select everything.
    auto anchor = static_cast<long>(static_cast<int>(anchorParam));
    auto caret = static_cast<long>(static_cast<int>(caretParam));
    if (anchor < 0) {
        SetSelection(m_caret, m_caret);
        return TRUE;
    }
    size_t size = m_text.size();
    SetSelection(std::min<size_t>(static_cast<size_t>(anchor), size),
                 caret < 0 ? size : std::min<size_t>(static_cast<size_t>(caret), size));
    return TRUE;
}

LRESULT EditControl::GetLine(size_t line, char* buffer)
{
    if (!buffer || line >= m_lines.size())
        return 0;
    // On entry the buffer's first WORD holds its size, so it must be read before the copy
    // overwrites it. No terminating null is added; the return value is the length.
    WORD size = *reinterpret_cast<WORD*>(buffer);
    size_t n = std::min<size_t>(size, m_lines[line].length);
    std::copy_n(m_text.data() + m_lines[line].start, n, buffer);
    return static_cast<LRESULT>(n);
}

void EditControl::Paint(HDC dc)
{
    // Read-only and disabled controls ask the parent for the static colours instead of the edit
    // ones.
    bool plain = IsWindowEnabled(hwnd()) && !(Style() & ES_READONLY);
    HBRUSH back = Background(dc, plain);
    RECT rc = Client();
    FillRect(dc, &rc, back);
    // Read after Background, because the parent may set the text colour on the device context
    // while answering the colour message.
    COLORREF textColor = IsWindowEnabled(hwnd()) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    SetBkMode(dc, TRANSPARENT);
    bool showSelection = m_focus || (Style() & ES_NOHIDESEL);
    size_t selFrom = SelectionStart(), selTo = SelectionEnd();
    for (size_t i = m_firstLine; i < m_lines.size(); ++i) {
        int y = static_cast<int>(i - m_firstLine) * LineHeight();
        if (y >= rc.bottom)
            break;
        const Line& l = m_lines[i];
        size_t end = l.start + l.length;
        int x0 = LineX(i) - m_xOffset;
        // Before, inside and after the selection, each in its colours.
        size_t cuts[4] = {l.start, std::clamp(selFrom, l.start, end), std::clamp(selTo, l.start, end), end};
        // A hidden selection makes the first part cover the whole line.
        if (!showSelection)
            cuts[1] = cuts[2] = end;
        for (int part = 0; part < 3; ++part) {
            if (cuts[part] == cuts[part + 1])
                continue;
            int x = x0 + SpanWidth(l.start, cuts[part]);
            COLORREF color = textColor;
            if (part == 1) {
                RECT sel{x, y, x0 + SpanWidth(l.start, cuts[2]), y + LineHeight()};
                FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
                color = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            DrawSpan(dc, x, y, cuts[part], cuts[part + 1], color, part == 1);
        }
    }
}

LRESULT EditControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        FontChanged();
        // Values up to 0xFFFF are not string pointers. The initial text is stored directly,
        // without going through Replace, so it causes no notifications, undo step or modified
        // flag.
        m_text = cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) > 0xFFFF ? cs->lpszName : "";
        TextReplaced(0, 0, m_text.size());
        Relayout();
        return 0;
    }
    case WM_SIZE:
        Relayout();
        ScrollToCaret();
        UpdateCaret();
        return 0;
    case WM_STYLECHANGED:
        Relayout();
        Invalidate();
        return 0;
    case WM_SETTEXT: SetText(reinterpret_cast<const char*>(lParam)); return TRUE;
    case WM_SETFOCUS:
        // Must be set before UpdateCaret, which does nothing without focus.
        m_focus = true;
        CreateCaret(hwnd(), nullptr, 1, LineHeight());
        UpdateCaret();
        ShowCaret(hwnd());
        Invalidate();
        Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focus = false;
        DestroyCaret();
        Invalidate();
        Notify(EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Asking for all keys keeps Enter from being taken by the dialog's default button.
        return Multiline() && (Style() & ES_WANTRETURN) ? code | DLGC_WANTALLKEYS : code;
    }
    case WM_KEYDOWN: KeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: Char(static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd())
            SetFocus(hwnd());
        size_t pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (msg == WM_LBUTTONDBLCLK) {
            // Scans outwards from the click and, unlike WordStart and WordEnd, does not cross
            // separators: in "foo bar" position 5 selects 4 to 7.
            size_t start = pos;
            while (start > 0 && IsWordChar(m_text[start - 1]))
                --start;
            size_t end = pos;
            while (end < m_text.size() && IsWordChar(m_text[end]))
                ++end;
            SetSelection(start, end);
            return 0;
        }
        MoveCaret(pos, (wParam & MK_SHIFT) != 0);
        m_selecting = true;
        // Capture keeps mouse moves coming when the pointer leaves the window, so the selection
        // can extend beyond the visible part.
        SetCapture(hwnd());
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_selecting && GetCapture() == hwnd())
            MoveCaret(PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        if (m_selecting && GetCapture() == hwnd())
            ReleaseCapture();
        m_selecting = false;
        return 0;
    case WM_CAPTURECHANGED: m_selecting = false; return 0;
    case WM_MOUSEWHEEL:
        // Multiplying before dividing lets small wheel steps count: a delta of 120 scrolls 3 lines
        // and one of 40 scrolls 1.
        if (Multiline())
            ScrollLines(-3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL: {
        int page = std::max(1, static_cast<int>((Format().bottom - Format().top) / LineHeight()));
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case SB_LINEUP: ScrollLines(-1); break;
        case SB_LINEDOWN: ScrollLines(1); break;
        case SB_PAGEUP: ScrollLines(-page); break;
        case SB_PAGEDOWN: ScrollLines(page); break;
        case SB_TOP: ScrollLines(-static_cast<int>(m_lines.size())); break;
        case SB_BOTTOM: ScrollLines(static_cast<int>(m_lines.size())); break;
        case SB_THUMBTRACK:
        // The thumb gives an absolute line, which is turned into the distance ScrollLines expects.
        case SB_THUMBPOSITION: ScrollLines(HIWORD(static_cast<DWORD>(wParam)) - static_cast<int>(m_firstLine)); break;
        default: break;
        }
        return 0;
    }
    case WM_HSCROLL: {
        const int page = std::max<int>(1, Format().right - Format().left), line = LineHeight();
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case SB_LINELEFT: ScrollColumns(-line); break;
        case SB_LINERIGHT: ScrollColumns(line); break;
        case SB_PAGELEFT: ScrollColumns(-page); break;
        case SB_PAGERIGHT: ScrollColumns(page); break;
        case SB_LEFT: ScrollColumns(-m_xOffset); break;
        case SB_RIGHT: ScrollColumns(ContentRight()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollColumns(static_cast<int>(HIWORD(static_cast<DWORD>(wParam))) - m_xOffset); break;
        default: break;
        }
        return 0;
    }
    case WM_CUT: Cut(); return 0;
    case WM_COPY: Copy(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR: DeleteSelectionOr(true); return 0;
    case WM_UNDO:
    case EM_UNDO: {
        bool could = m_undo.valid;
        Undo();
        return could;
    }
    // Still true after an undo, because Undo leaves the state for redoing in the same slot.
    case EM_CANUNDO: return m_undo.valid;
    case EM_EMPTYUNDOBUFFER: m_undo = UndoState{}; return 0;
    case EM_GETSEL: {
        auto start = static_cast<DWORD>(SelectionStart()), end = static_cast<DWORD>(SelectionEnd());
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        // The packed result has 16 bits per end, so larger positions give -1 and have to be read
        // through the two pointers.
        return start > 0xFFFF || end > 0xFFFF ? -1 : MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_SETSEL: return SetSel(wParam, lParam);
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        Replace(SelectionStart(), SelectionEnd(), text ? text : "", wParam != 0);
        return 0;
    }
    // Affects later edits only; text already longer than the new limit stays as it is.
    case EM_LIMITTEXT: m_limit = wParam == 0 ? kNoLimit : static_cast<size_t>(wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(m_limit);
    case EM_GETMODIFY: return m_modified;
    case EM_SETMODIFY: m_modified = wParam != 0; return 0;
    case EM_SETREADONLY:
        SetWindowLong(hwnd(), GWL_STYLE,
                      static_cast<LONG>(wParam ? (Style() | ES_READONLY) : (Style() & ~ES_READONLY)));
        Invalidate();
        return TRUE;
    case EM_SETPASSWORDCHAR:
        m_password = static_cast<char>(wParam);
        SetWindowLong(hwnd(), GWL_STYLE,
                      static_cast<LONG>(wParam ? (Style() | ES_PASSWORD) : (Style() & ~ES_PASSWORD)));
        // The mask character has a different width from the text, so lines and caret positions
        // change with it.
        Relayout();
        Invalidate();
        UpdateCaret();
        return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(m_password);
    case EM_GETLINECOUNT: return static_cast<LRESULT>(m_lines.size());
    case EM_LINEINDEX: {
        auto line = static_cast<int>(wParam);
        // A negative line means the one with the caret.
        size_t index = line < 0 ? LineOf(m_caret) : static_cast<size_t>(line);
        return index < m_lines.size() ? static_cast<LRESULT>(m_lines[index].start) : -1;
    }
    case EM_LINELENGTH: {
        auto pos = static_cast<int>(wParam);
        // With 4 bytes before the selection on its first line and an end 3 bytes into an 8 byte
        // line, the result is 4 + 5 = 9.
        if (pos < 0) // the unselected rest of the selection's lines
            return static_cast<LRESULT>(
                (SelectionStart() - m_lines[LineOf(SelectionStart())].start) +
                (m_lines[LineOf(SelectionEnd())].start + m_lines[LineOf(SelectionEnd())].length - SelectionEnd()));
        return static_cast<LRESULT>(m_lines[LineOf(static_cast<size_t>(pos))].length);
    }
    case EM_LINEFROMCHAR: {
        auto pos = static_cast<int>(wParam);
        return static_cast<LRESULT>(LineOf(pos < 0 ? m_caret : static_cast<size_t>(pos)));
    }
    case EM_GETLINE: return GetLine(static_cast<size_t>(wParam), reinterpret_cast<char*>(lParam));
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(m_firstLine);
    case EM_LINESCROLL:
        if (Multiline())
            ScrollLines(static_cast<int>(lParam));
        ScrollColumns(static_cast<int>(wParam));
        return TRUE;
    case EM_SCROLL: {
        int page = std::max(1, static_cast<int>((Format().bottom - Format().top) / LineHeight()));
        int lines = wParam == SB_LINEUP ? -1 : wParam == SB_LINEDOWN ? 1 : wParam == SB_PAGEUP ? -page : page;
        size_t before = m_firstLine;
        ScrollLines(lines);
        // The low word is the distance actually scrolled, which is smaller than the request when
        // an end was reached.
        return MAKELRESULT(static_cast<WORD>(static_cast<int>(m_firstLine) - static_cast<int>(before)), 1);
    }
    case EM_SCROLLCARET: ScrollToCaret(); return TRUE;
    case EM_GETRECT: {
        RECT f = Format();
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = f;
        return 0;
    }
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle goes back to the client area less the margins.
        m_formatRect.reset();
        if (lParam)
            m_formatRect = *reinterpret_cast<const RECT*>(lParam);
        Relayout();
        if (msg == EM_SETRECT)
            Invalidate();
        UpdateCaret();
        return 0;
    case EM_SETMARGINS:
        // Each margin changes only if its flag is set, so one can be set without touching the
        // other.
        if (wParam & EC_LEFTMARGIN)
            m_leftMargin = LOWORD(static_cast<DWORD>(lParam));
        if (wParam & EC_RIGHTMARGIN)
            m_rightMargin = HIWORD(static_cast<DWORD>(lParam));
        Relayout();
        Invalidate();
        UpdateCaret();
        return 0;
    case EM_GETMARGINS: return MAKELRESULT(static_cast<WORD>(m_leftMargin), static_cast<WORD>(m_rightMargin));
    case EM_POSFROMCHAR: {
        // The position just after the last character is valid.
        if (wParam > m_text.size())
            return -1;
        POINT p = PointOf(FitBytes(m_text, wParam));
        return MAKELRESULT(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        size_t pos = PosFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return MAKELRESULT(static_cast<WORD>(pos), static_cast<WORD>(LineOf(pos)));
    }
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

void RegisterEditClasses(State& s)
{
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and double-clicking would not
    // select a word.
    RegisterControlClass(s, "Edit", ControlProc<EditControl>, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM);
}

} // namespace tev::user
