// The month calendar's window object.
#include "platform/user/CivilDate.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/MonthCalendar.h"
#include "platform/win32/Time.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace tev::user {

namespace {

// Draws a month as a grid of 6 by 7 cells and turns clicks and keys into a selected day. Days are
// kept as serial day numbers, so moving by a day or a week is plain addition, and they become
// calendar dates only for painting, checking and reporting. User input passes through Select,
// which checks the date, stores it, shows its month and then tells the parent; turning pages with
// the arrows changes only the month shown. Painting and hit testing share the same rectangle
// functions, so what is clicked is what was drawn.
constexpr int kRows = 6, kColumns = 7;

// The weekday comes third, before the day, because that is the field order of SYSTEMTIME. The time
// of day is left at zero.
SYSTEMTIME DateOfDays(long days)
{
    int y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    return SYSTEMTIME{static_cast<WORD>(y),
                      static_cast<WORD>(m),
                      static_cast<WORD>(WeekdayOfDays(days)),
                      static_cast<WORD>(d),
                      0,
                      0,
                      0,
                      0};
}

// The month is tested before DaysInMonth is asked, so that function sees only months 1 to 12. The
// weekday and time fields are not looked at.
bool Exists(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

// strftime reads just the fields its format names, so callers pass filler for the rest: the title
// gives weekday 0, and the weekday names use January 2000 with a weekday that need not match it.
// The names follow the C locale's time settings.
std::string Formatted(const char* format, int year, int month, int weekday)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = 1;
    tm.tm_wday = weekday;
    char text[96] = {};
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

class MonthCalendarControl : public ControlBase {
public:
    using ControlBase::ControlBase;
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int HeaderHeight() const { return TextMeasure(Font()).LineHeight() + 8; }
    // The weekday strip is 4 pixels lower than the header: with a line height of 16 the header
    // ends at 24 and the strip at 44.
    int WeekdayRowBottom() const { return HeaderHeight() * 2 - 4; }
    RECT CellRect(int index) const;
    RECT ArrowRect(bool next) const;
    long FirstShownDay() const; // the Monday starting the grid
    void Paint(HDC dc) override;
    void DrawArrow(HDC dc, const RECT& r, bool next) const;
    void Show(int year, int month);
    void TurnMonths(int months);
    void Select(long days, bool picked);
    void Click(POINT p);

    long m_selected = 0;
    // May differ from the month of m_selected once the user turns pages; the selection then stays
    // where it was, perhaps out of sight.
    int m_year = 1970, m_month = 1; // the month shown
    bool m_focus = false;
};

// Cells count from 0 to 41, row by row. The divisions round down, so a width of 220 gives columns
// of 31 and leaves 3 pixels at the right that belong to no cell.
RECT MonthCalendarControl::CellRect(int index) const
{
    const RECT rc = Client();
    const int top = WeekdayRowBottom() + 2, height = (rc.bottom - top) / kRows, width = rc.right / kColumns;
    const int row = index / kColumns, column = index % kColumns;
    return RECT{column * width, top + row * height, (column + 1) * width, top + (row + 1) * height};
}

RECT MonthCalendarControl::ArrowRect(bool next) const
{
    const RECT rc = Client();
    const int h = HeaderHeight();
    return next ? RECT{rc.right - h, 0, rc.right, h} : RECT{0, 0, h, h};
}

// Weekdays count from Sunday = 0, so (weekday + 6) % 7 is the number of days since Monday: Monday
// 1 gives 0, Sunday 0 gives 6. At most 6 days lead in, and 6 + 31 = 37 fits the 42 cells.
long MonthCalendarControl::FirstShownDay() const
{
    const long first = DaysFromCivil(m_year, m_month, 1);
    return first - (WeekdayOfDays(first) + 6) % 7;
}

void MonthCalendarControl::DrawArrow(HDC dc, const RECT& r, bool next) const
{
    // The sign of d mirrors the triangle: for "next" the upright side is 3 pixels left of the
    // centre and the tip 3 right of it; for "previous" they swap.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = next ? 3 : -3;
    POINT tip[3] = {{cx - d, cy - 5}, {cx - d, cy + 5}, {cx + d, cy}};
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tip, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void MonthCalendarControl::Paint(HDC dc)
{
    const RECT rc = Client();
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    RECT header{0, 0, rc.right, HeaderHeight()};
    FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::string title = Formatted("%B %Y", m_year, m_month, 0);
    DrawText(dc, title.c_str(), -1, &header, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawArrow(dc, ArrowRect(false), false);
    DrawArrow(dc, ArrowRect(true), true);

    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    for (int column = 0; column < kColumns; ++column) {
        // Indices 0 to 6 are the top row of days, borrowed for their left and right edges so that
        // names and numbers line up; top and bottom are replaced.
        RECT r = CellRect(column);
        r.top = header.bottom;
        r.bottom = WeekdayRowBottom();
        // Column 0 asks for weekday 1, Monday, and column 6 for 7 % 7 = 0, Sunday.
        const std::string name = Formatted("%a", 2000, 1, (column + 1) % 7);
        DrawText(dc, name.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    RECT rule{2, WeekdayRowBottom(), rc.right - 2, WeekdayRowBottom() + 1};
    FillRect(dc, &rule, GetSysColorBrush(COLOR_BTNSHADOW));

    SYSTEMTIME now{};
    GetLocalTime(&now);
    const long today = DaysFromCivil(now.wYear, now.wMonth, now.wDay), first = FirstShownDay();
    const bool enabled = IsWindowEnabled(hwnd());
    for (int i = 0; i < kRows * kColumns; ++i) {
        const long day = first + i;
        const SYSTEMTIME date = DateOfDays(day);
        RECT r = CellRect(i);
        const bool selected = day == m_selected;
        if (selected)
            FillRect(dc, &r, GetSysColorBrush(m_focus ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
        // Drawn after the selection's fill, which would otherwise cover the frame when today is
        // the selected day.
        if (day == today)
            FrameRect(dc, &r, GetSysColorBrush(COLOR_HOTLIGHT));
        // Comparing months without the year is enough, because 42 days reach no further than the
        // months directly before and after.
        const bool inMonth = date.wMonth == m_month;
        SetTextColor(dc, GetSysColor(selected             ? COLOR_HIGHLIGHTTEXT
                                     : inMonth && enabled ? COLOR_WINDOWTEXT
                                                          : COLOR_GRAYTEXT));
        const std::string number = std::to_string(date.wDay);
        DrawText(dc, number.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

void MonthCalendarControl::Show(int year, int month)
{
    if (year < 1601 || year > 9999)
        return;
    m_year = year;
    m_month = month;
    Invalidate();
}

// Works on a running count of months so that years carry over: January 2024 less one is 24287,
// which is year 2023, remainder 11, December. Show ignores a result outside its years.
void MonthCalendarControl::TurnMonths(int months)
{
    const int index = m_year * 12 + (m_month - 1) + months;
    Show(index / 12, index % 12 + 1);
}

// The day becomes the selection and its month the one shown; the parent
// hears of the change, and of the pick when the user chose the day.
void MonthCalendarControl::Select(long days, bool picked)
{
    const SYSTEMTIME date = DateOfDays(days);
    if (!Exists(date))
        return;
    // Must be worked out before m_selected is overwritten. The new state is stored before the
    // parent is told, so a parent that asks with MCM_GETCURSEL meanwhile gets the new day.
    // Clicking another day sends MCN_SELCHANGE and then MCN_SELECT; Enter sends only the latter.
    const bool changed = days != m_selected;
    m_selected = days;
    Show(date.wYear, date.wMonth);
    NMSELCHANGE nm{{}, date, date};
    if (changed)
        NotifyParent(hwnd(), &nm.nmhdr, MCN_SELCHANGE);
    if (picked)
        NotifyParent(hwnd(), &nm.nmhdr, MCN_SELECT);
}

// The arrows are tried before the days. The loop must end after Select, which can change the month
// shown and with it the day each cell stands for. A click that meets neither does nothing.
void MonthCalendarControl::Click(POINT p)
{
    for (const bool next : {false, true}) {
        const RECT r = ArrowRect(next);
        if (PtInRect(&r, p)) {
            TurnMonths(next ? 1 : -1);
            return;
        }
    }
    for (int i = 0; i < kRows * kColumns; ++i) {
        const RECT r = CellRect(i);
        if (PtInRect(&r, p)) {
            Select(FirstShownDay() + i, true);
            return;
        }
    }
}

LRESULT MonthCalendarControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        m_selected = DaysFromCivil(now.wYear, now.wMonth, now.wDay);
        Show(now.wYear, now.wMonth);
        return 0;
    }
    case WM_PAINT: PaintNow(); return 0;
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus decides the colour of the selected cell, hence the repaint.
        m_focus = msg == WM_SETFOCUS;
        Invalidate();
        return 0;
    // Enter picks the selected day; the dialog keeps Tab and Escape.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | (wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0);
    case WM_LBUTTONDOWN:
        SetFocus(hwnd());
        Click(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT: Select(m_selected - 1, false); break;
        case VK_RIGHT: Select(m_selected + 1, false); break;
        case VK_UP: Select(m_selected - 7, false); break;
        case VK_DOWN: Select(m_selected + 7, false); break;
        case VK_PRIOR:
        case VK_NEXT: {
            SYSTEMTIME date = DateOfDays(m_selected);
            const int index = date.wYear * 12 + (date.wMonth - 1) + (wParam == VK_NEXT ? 1 : -1);
            const int year = index / 12, month = index % 12 + 1;
            // The day is cut to the length of the new month: 31 January and Page Down give 28 or
            // 29 February. The earlier day is not remembered, so Page Up then stays on the 28th or
            // 29th.
            if (year >= 1601 && year <= 9999)
                Select(DaysFromCivil(year, month, std::min<int>(date.wDay, DaysInMonth(year, month))), false);
            break;
        }
        case VK_RETURN: Select(m_selected, true); break;
        default: break;
        }
        return 0;
    case MCM_GETCURSEL:
        if (!lParam)
            return FALSE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = DateOfDays(m_selected);
        return TRUE;
    // Sets the day without telling the parent, unlike Select, so a program can call it from its
    // own notification handler without starting another round.
    case MCM_SETCURSEL: {
        const auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!st || !Exists(*st))
            return FALSE;
        m_selected = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
        Show(st->wYear, st->wMonth);
        return TRUE;
    }
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

// The cells are computed from the client size, so the redraw styles repaint everything when the
// width or height changes.
void RegisterMonthCalendarClass(State& s)
{
    RegisterControlClass(s, MONTHCAL_CLASS, ControlProc<MonthCalendarControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                         IDC_ARROW);
}

} // namespace tev::user
