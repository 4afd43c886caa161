// The date and time picker's window object.
#include "platform/user/CivilDate.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/DateTimePicker.h"
#include "platform/user/UpDown.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace tev::user {

namespace {

// Runs a picker that cuts its format string into tokens and edits one token of a single SYSTEMTIME
// at a time. Parse builds the token list, Shown turns a token into text, and TokenRect places that
// text both for Paint and for mouse hits. Keys, digits, the wheel and the arrows end in Step or
// Digit, which alter a copy of the time and hand it to Change. Change trims, checks and limits the
// copy, stores it, then notifies the parent. Messages from the program set the time directly and
// send no notification.
enum class Part { Literal, Day, Month, MonthName, Year, Hour12, Hour24, Minute, Second, AmPm };

struct Token {
    Part part;
    int width;        // letters in the format (dd: 2)
    std::string text; // literals
};

// The month is tested before the day, so DaysInMonth is only asked about a month from 1 to 12. The
// weekday and the milliseconds are not looked at.
bool ValidDate(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60;
}

// Folds a date and time into one count of seconds, so two times compare with a single <.
// Milliseconds and the weekday are left out, so times that differ only there count as equal.
long long Key(const SYSTEMTIME& st)
{
    return ((DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond;
}

// Splits a format into runs of one repeated letter and literals. "d MMMM yyyy" gives Day of width
// 1, a space, MonthName of width 4, a space and Year of width 4. A letter with no meaning here, or
// punctuation, becomes a literal of that run.
std::vector<Token> Parse(const std::string& format)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\'') {
            // A quoted stretch is copied without its quotes, so letters such as d or m inside it
            // are not read as parts. With no closing quote the rest of the format is the literal.
            size_t end = format.find('\'', i + 1);
            std::string literal = format.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            tokens.push_back(Token{Part::Literal, 0, literal});
            i = end == std::string::npos ? format.size() : end + 1;
            continue;
        }
        size_t run = format.find_first_not_of(c, i) == std::string::npos ? format.size() - i
                                                                         : format.find_first_not_of(c, i) - i;
        int width = static_cast<int>(run);
        Part part = Part::Literal;
        switch (c) {
        case 'd': part = Part::Day; break;
        // The width decides between digits and a name: M and MM are numbers, MMM and longer are
        // names.
        case 'M': part = width >= 3 ? Part::MonthName : Part::Month; break;
        case 'y': part = Part::Year; break;
        case 'h': part = Part::Hour12; break;
        case 'H': part = Part::Hour24; break;
        case 'm': part = Part::Minute; break;
        case 's': part = Part::Second; break;
        case 't': part = Part::AmPm; break;
        default: break;
        }
        tokens.push_back(Token{part, width, part == Part::Literal ? format.substr(i, run) : std::string()});
        i += run;
    }
    return tokens;
}

// m_time holds a date that ValidDate accepts from construction on: it starts from the clock, and
// both Change and DTM_SETSYSTEMTIME check before they store. Shown and Step rely on this when they
// use the month and day without checks.
class DateTimeControl : public ControlBase {
public:
    explicit DateTimeControl(HWND hwnd) : ControlBase(hwnd) { GetLocalTime(&m_time); }
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::string Shown(const Token& t) const;
    // Also answers false for an index past the end, which covers an empty token list.
    bool Editable(size_t i) const { return i < m_tokens.size() && m_tokens[i].part != Part::Literal; }
    int PartWidth() const { return 16; } // the arrows
    RECT ArrowRect() const;
    void CreateSpin();
    RECT TokenRect(size_t i) const;
    void MoveField(int step);
    void Change(SYSTEMTIME next); // within the range, with DTN_DATETIMECHANGE
    void Step(int delta);
    void Digit(int digit);
    void Paint(HDC dc) override;

    SYSTEMTIME m_time{};
    // Set while the check box is cleared. m_time keeps its value meanwhile, so ticking the box
    // brings the same date back.
    bool m_none = false;
    // The third value is the weekday, which SYSTEMTIME puts between month and day; it plays no
    // part in comparisons.
    SYSTEMTIME m_min{1601, 1, 0, 1, 0, 0, 0, 0};
    SYSTEMTIME m_max{9999, 12, 0, 31, 23, 59, 59, 0};
    // The GDTR_MIN and GDTR_MAX bits in force. m_min and m_max count only while their bit is set
    // here.
    WPARAM m_ranges = 0;
    std::vector<Token> m_tokens = Parse("dd/MM/yyyy");
    // Index into m_tokens of the part being edited. It can rest on a literal when the format has
    // no editable part, so Step and Digit test it first.
    size_t m_field = 0;
    int m_typed = 0; // digits typed into the field so far
    // The number built from the digits so far; it means something only while m_typed is above
    // zero.
    int m_typedValue = 0;
    bool m_focus = false;
    HWND m_spin = nullptr; // the up-down child of DTS_UPDOWN, which draws the arrows
};

// Formats one token from m_time. Widths of 2 or more pad with a zero, so day 5 is "5" for d and
// "05" for dd.
std::string DateTimeControl::Shown(const Token& t) const
{
    char buffer[64] = {};
    auto number = [&](int value, int width) {
        snprintf(buffer, sizeof buffer, width >= 2 ? "%02d" : "%d", value);
        return std::string(buffer);
    };
    switch (t.part) {
    case Part::Literal: return t.text;
    case Part::Day: return number(m_time.wDay, t.width);
    case Part::Month: return number(m_time.wMonth, t.width);
    case Part::MonthName: {
        // Only the month field is needed, since %B and %b read nothing else. tm_mon counts from 0
        // while wMonth counts from 1.
        std::tm tm{};
        tm.tm_mon = m_time.wMonth - 1;
        strftime(buffer, sizeof buffer, t.width >= 4 ? "%B" : "%b", &tm);
        return buffer;
    }
    // Up to two letters show the last two digits, so 2005 becomes "05"; more letters show the full
    // year.
    case Part::Year: return t.width <= 2 ? number(m_time.wYear % 100, 2) : number(m_time.wYear, 4);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case Part::Hour12: return number(m_time.wHour % 12 == 0 ? 12 : m_time.wHour % 12, t.width);
    case Part::Hour24: return number(m_time.wHour, t.width);
    case Part::Minute: return number(m_time.wMinute, t.width);
    case Part::Second: return number(m_time.wSecond, t.width);
    case Part::AmPm: return std::string(m_time.wHour < 12 ? "AM" : "PM").substr(0, t.width >= 2 ? 2 : 1);
    }
    return {};
}

// Adds up the measured widths of the tokens before this one, so positions shift as the text
// changes, for example between month names of different lengths. An index past the end gives an
// empty rectangle.
RECT DateTimeControl::TokenRect(size_t i) const
{
    TextMeasure measure(Font());
    // Text starts further right when there is a check box, which Paint draws from 4 to 16.
    int x = (Style() & DTS_SHOWNONE) ? 20 : 3;
    for (size_t k = 0; k < m_tokens.size(); ++k) {
        int width = measure.Width(Shown(m_tokens[k]));
        if (k == i)
            return RECT{x, 2, x + width, Client().bottom - 2};
        x += width;
    }
    return RECT{};
}

// Walks in the direction of step to the next editable token, going round at either end, and
// forgets any half-typed number. A step of 0 stays in place and only resets and redraws. If
// nothing is editable, a full lap ends where it began.
void DateTimeControl::MoveField(int step)
{
    m_typed = 0;
    size_t i = m_field;
    for (size_t n = 0; n < m_tokens.size(); ++n) {
        // Adding the size first keeps a step of -1 from falling below zero: with 5 tokens, index 0
        // goes to (0 + 5 - 1) % 5 = 4.
        i = (i + m_tokens.size() + static_cast<size_t>(step)) % m_tokens.size();
        if (Editable(i))
            break;
    }
    m_field = i;
    Invalidate();
}

// The one way in for changes the user makes to the date or time itself; only the check box is
// handled elsewhere.
void DateTimeControl::Change(SYSTEMTIME next)
{
    // The day is trimmed before the check. Stepping the month from 31 January gives 31 February,
    // which becomes the 28th or 29th; untrimmed, ValidDate would refuse it and the step would do
    // nothing.
    next.wDay = static_cast<WORD>(std::min<int>(next.wDay, DaysInMonth(next.wYear, next.wMonth)));
    if (!ValidDate(next))
        return;
    if ((m_ranges & GDTR_MIN) && Key(next) < Key(m_min))
        next = m_min;
    if ((m_ranges & GDTR_MAX) && Key(next) > Key(m_max))
        next = m_max;
    // Worked out after the limits, because they may have replaced the whole date.
    next.wDayOfWeek = static_cast<WORD>(WeekdayOfDays(DaysFromCivil(next.wYear, next.wMonth, next.wDay)));
    // An unchanged time is not announced, except when the box was cleared: then the same date
    // still counts as a change, from none to valid.
    if (Key(next) == Key(m_time) && !m_none)
        return;
    // The new state is stored before the parent is told, so a parent that asks for the time inside
    // the notification gets the new one.
    m_time = next;
    m_none = false;
    Invalidate();
    NMDATETIMECHANGE nm{{}, static_cast<DWORD>(GDT_VALID), m_time};
    NotifyParent(hwnd(), &nm.nmhdr, DTN_DATETIMECHANGE);
}

// Adds delta to the chosen part alone, with no carry into the others: minute 59 plus 1 gives 0 and
// leaves the hour as it was.
void DateTimeControl::Step(int delta)
{
    if (!Editable(m_field))
        return;
    SYSTEMTIME t = m_time;
    // The inner remainder can be negative, so the span is added and the remainder taken again.
    // January less 10 is -9: (-9 - 1) % 12 = -10, plus 12 is 2, and 1 + 2 gives March.
    auto wrap = [](int value, int lo, int hi) {
        return lo + ((value - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1);
    };
    switch (m_tokens[m_field].part) {
    case Part::Day: t.wDay = static_cast<WORD>(wrap(t.wDay + delta, 1, DaysInMonth(t.wYear, t.wMonth))); break;
    case Part::Month:
    case Part::MonthName: t.wMonth = static_cast<WORD>(wrap(t.wMonth + delta, 1, 12)); break;
    // The year stops at its ends instead of going round.
    case Part::Year: t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 9999)); break;
    case Part::Hour12:
    case Part::Hour24: t.wHour = static_cast<WORD>(wrap(t.wHour + delta, 0, 23)); break;
    case Part::Minute: t.wMinute = static_cast<WORD>(wrap(t.wMinute + delta, 0, 59)); break;
    case Part::Second: t.wSecond = static_cast<WORD>(wrap(t.wSecond + delta, 0, 59)); break;
    // Switches between morning and afternoon whatever the size or sign of delta.
    case Part::AmPm: t.wHour = static_cast<WORD>((t.wHour + 12) % 24); break;
    case Part::Literal: break;
    }
    Change(t);
}

// Builds a number digit by digit and applies it as it grows, then moves to the next part when the
// field is full. Typing 1 then 5 in a day sets the 1st, then the 15th, then moves on.
void DateTimeControl::Digit(int digit)
{
    if (!Editable(m_field))
        return;
    Part part = m_tokens[m_field].part;
    int digits = part == Part::Year ? (m_tokens[m_field].width <= 2 ? 2 : 4) : 2;
    m_typedValue = (m_typed == 0 ? 0 : m_typedValue) * 10 + digit;
    ++m_typed;
    SYSTEMTIME t = m_time;
    int v = m_typedValue;
    switch (part) {
    case Part::Day: t.wDay = static_cast<WORD>(std::clamp(v, 1, 31)); break;
    case Part::Month:
    case Part::MonthName: t.wMonth = static_cast<WORD>(std::clamp(v, 1, 12)); break;
    // The year waits for its last digit, since a partial value such as 20 lies below 1601 and
    // would be pulled up to it. Two digits count from 2000, so 25 gives 2025.
    case Part::Year:
        if (m_typed == digits)
            t.wYear = static_cast<WORD>(digits == 2 ? 2000 + v : std::max(1601, v));
        break;
    case Part::Hour12:
    case Part::Hour24: t.wHour = static_cast<WORD>(std::clamp(v, 0, 23)); break;
    case Part::Minute: t.wMinute = static_cast<WORD>(std::clamp(v, 0, 59)); break;
    case Part::Second: t.wSecond = static_cast<WORD>(std::clamp(v, 0, 59)); break;
    default: break;
    }
    if (part != Part::Year || m_typed == digits)
        Change(t);
    if (m_typed >= digits) {
        MoveField(1);
        m_typed = 0;
    }
}

// A strip at the right edge, inset by 2 to clear the sunken border. In a client area 120 by 24 it
// runs from 102 to 118 across and 2 to 22 down.
RECT DateTimeControl::ArrowRect() const
{
    RECT rc = Client();
    return RECT{rc.right - PartWidth() - 2, 2, rc.right - 2, rc.bottom - 2};
}

void DateTimeControl::CreateSpin()
{
    RECT r = ArrowRect();
    m_spin = CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, hwnd(), nullptr, nullptr, nullptr);
    // The spin only reports steps (refused in UDN_DELTAPOS); its position
    // sits in the middle of a range where up is up.
    SendMessage(m_spin, UDM_SETRANGE32, 0, 2);
    // Position 1 between 0 and 2 leaves room for a step both ways; at either end the spin would
    // have nowhere to go.
    SendMessage(m_spin, UDM_SETPOS32, 0, 1);
}

// The background goes in WM_ERASEBKGND, so a window that erases it
// otherwise keeps its own under the text.
void DateTimeControl::Paint(HDC dc)
{
    RECT rc = Client();
    SetBkMode(dc, TRANSPARENT);
    // A cleared check box greys the text just as a disabled window does.
    bool enabled = IsWindowEnabled(hwnd()) && !m_none;
    if (Style() & DTS_SHOWNONE) {
        RECT box{4, (rc.bottom - 12) / 2, 16, (rc.bottom + 12) / 2};
        FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
        if (!m_none) {
            InflateRect(&box, -3, -3);
            FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        RECT r = TokenRect(i);
        bool lit = m_focus && i == m_field && enabled;
        if (lit)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        std::string text = Shown(m_tokens[i]);
        DrawText(dc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The child window draws its own arrows, so the rest is only for pickers without one.
    if (m_spin)
        return;
    RECT arrows = ArrowRect();
    for (int half = 0; half < 2; ++half) {
        RECT r = arrows;
        (half == 0 ? r.bottom : r.top) = (arrows.top + arrows.bottom) / 2;
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        // The sign of d turns the triangle: with -2 the base lies below the centre and the tip
        // above it, pointing up; with 2 it points down.
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = half == 0 ? -2 : 2;
        POINT tip[3] = {{cx - 3, cy - d}, {cx + 3, cy - d}, {cx, cy + d}};
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, tip, 3);
        // The old pen and brush go back before the DC is returned. The ones used here are stock
        // and system objects, so they are not deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
}

LRESULT DateTimeControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // DTS_TIMEFORMAT is 0x0009 and contains the DTS_UPDOWN bit, so all its bits are compared;
        // testing for any bit would turn a plain DTS_UPDOWN date picker into a time picker. For
        // the same reason a time picker gets the spin child.
        if ((Style() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            m_tokens = Parse("HH:mm:ss");
        else if (Style() & DTS_LONGDATEFORMAT)
            m_tokens = Parse("d MMMM yyyy");
        m_time.wMilliseconds = 0;
        if (Style() & DTS_UPDOWN)
            CreateSpin();
        MoveField(0);
        // A format may begin with a literal, so the first editable part is looked for.
        if (!Editable(m_field))
            MoveField(1);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_focus = msg == WM_SETFOCUS;
        m_typed = 0;
        Invalidate();
        return 0;
    // Keeps a dialog from using the arrow keys to move between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        RECT rc = Client();
        FillRect(dc, &rc, ParentBrush(hwnd(), dc, WM_CTLCOLOREDIT));
        DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
        return 1;
    }
    case WM_SIZE:
        if (m_spin) {
            RECT r = ArrowRect();
            MoveWindow(m_spin, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
        if (!m_spin || !nm || nm->hdr.hwndFrom != m_spin || nm->hdr.code != UDN_DELTAPOS)
            return 0;
        SetFocus(hwnd());
        // Only the direction is used. The nonzero answer refuses the move, so the spin stays at 1
        // and can step either way again.
        Step(nm->iDelta > 0 ? 1 : -1);
        return 1;
    }
    // The tests run from the right edge inwards: arrows, then check box, then parts. A click on a
    // literal changes no selection.
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd());
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT rc = Client();
        if (p.x >= rc.right - PartWidth() - 2) {
            Step(p.y < rc.bottom / 2 ? 1 : -1);
            return 0;
        }
        if ((Style() & DTS_SHOWNONE) && p.x < 18) {
            m_none = !m_none;
            Invalidate();
            NMDATETIMECHANGE nm{{}, static_cast<DWORD>(m_none ? GDT_NONE : GDT_VALID), m_time};
            NotifyParent(hwnd(), &nm.nmhdr, DTN_DATETIMECHANGE);
            return 0;
        }
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            RECT r = TokenRect(i);
            if (Editable(i) && p.x >= r.left && p.x < r.right) {
                m_field = i;
                m_typed = 0;
                Invalidate();
            }
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT: MoveField(-1); break;
        case VK_RIGHT: MoveField(1); break;
        case VK_UP: Step(1); break;
        case VK_DOWN: Step(-1); break;
        case VK_PRIOR: Step(10); break;
        case VK_NEXT: Step(-10); break;
        default: break;
        }
        return 0;
    case WM_CHAR:
        if (wParam >= '0' && wParam <= '9')
            Digit(static_cast<int>(wParam - '0'));
        return 0;
    case WM_MOUSEWHEEL: Step(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1); return 0;
    case DTM_GETSYSTEMTIME:
        if (!lParam)
            return GDT_ERROR;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = m_time;
        return m_none ? GDT_NONE : GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        // No date can be set only when there is a check box to show it.
        if (static_cast<LRESULT>(wParam) == GDT_NONE) {
            if (!(Style() & DTS_SHOWNONE))
                return FALSE;
            m_none = true;
            Invalidate();
            return TRUE;
        }
        auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!st || !ValidDate(*st))
            return FALSE;
        m_time = *st;
        m_time.wDayOfWeek = static_cast<WORD>(WeekdayOfDays(DaysFromCivil(st->wYear, st->wMonth, st->wDay)));
        m_none = false;
        Invalidate();
        return TRUE;
    }
    case DTM_SETRANGE: {
        auto* range = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // Every end named in wParam is checked before anything is stored, so a refused call leaves
        // the old range whole.
        if (!range || ((wParam & GDTR_MIN) && !ValidDate(range[0])) || ((wParam & GDTR_MAX) && !ValidDate(range[1])))
            return FALSE;
        // Replaces both bits at once, so a call with only GDTR_MAX also lifts an earlier minimum.
        m_ranges = wParam;
        if (wParam & GDTR_MIN)
            m_min = range[0];
        if (wParam & GDTR_MAX)
            m_max = range[1];
        return TRUE;
    }
    case DTM_GETRANGE:
        if (lParam) {
            auto* range = reinterpret_cast<SYSTEMTIME*>(lParam);
            // An end that is not in force is reported as all zeros.
            range[0] = (m_ranges & GDTR_MIN) ? m_min : SYSTEMTIME{};
            range[1] = (m_ranges & GDTR_MAX) ? m_max : SYSTEMTIME{};
        }
        return static_cast<LRESULT>(m_ranges);
    case DTM_SETFORMAT:
        m_tokens = Parse(lParam ? reinterpret_cast<const char*>(lParam) : "dd/MM/yyyy");
        // The old index may lie past the end of the new token list.
        m_field = 0;
        if (!Editable(m_field))
            MoveField(1);
        Invalidate();
        return TRUE;
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterDateTimeClass(State& s)
{
    // The redraw styles repaint the whole window on a resize, which the arrows need as they sit at
    // the right edge.
    RegisterControlClass(s, DATETIMEPICK_CLASS, ControlProc<DateTimeControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                         IDC_ARROW);
}

} // namespace tev::user
