/*
 * An edit control for a time value counted in samples and shown in a selectable format, with a
 * unit button at its right edge. WindowProc and PreTranslateMessage route messages to the
 * handlers. SetValue and DisplayValue turn the number into text through FormatValue; ParseText
 * goes back, but is asked only while m_storedValue is SME_UNSET. m_baseValue keeps the last value
 * set from outside or by a step entry, for relative input and for restoring. Values changed by the
 * user join a recent list shared by all these controls, which the right-click menu offers.
 */
#include "views/timecode/SmpteEdit.h"

#include "core/MainFrameServices.h"
#include "gui/core/DIB.h"
#include "listeners/AudioEngineServices.h"
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "platform/mfc/Menu.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CSmpteEdit, CZQ_Edit)

namespace {

constexpr COLORREF kUnitButtonColour = RGB(240, 240, 240);
constexpr int32_t kDefaultRate = 44100;
// In samples: half a second at kDefaultRate.
constexpr int64_t kBarWithoutProject = 22050;
constexpr int64_t kSecondsPerDay = 86400;

struct FormatEntry {
    int32_t format;
    char separator;
    // Cell in the icon strip, counted from 0: DrawUnitButton reads from x = icon *
    // m_unitButtonWidth.
    int icon;
    UINT unitsCommand; // 0: none
};

// Formats with command 0 cannot be picked from the menu, but can still be set and have an icon.
constexpr FormatEntry kFormats[] = {
    {1, '.', 6, 33041},  {2, '.', 5, 33042},   {3, ':', 0, 0},      {6, ':', 10, 33046}, {7, ':', 7, 33159},
    {9, ':', 11, 33272}, {10, '+', 8, 33304},  {11, '+', 9, 33305}, {12, ':', 1, 33043}, {13, ':', 0, 33044},
    {14, ':', 2, 33377}, {15, ':', 3, 33376},  {16, ':', 4, 33045}, {17, ':', 13, 0},    {18, ':', 12, 33306},
    {19, ':', 0, 0},     {21, '.', 14, 34353},
};

// Null for a format that is not in the table; callers must check.
const FormatEntry* FindFormat(int32_t format)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

const FormatEntry* FindUnitsCommand(UINT command)
{
    // The test for 0 keeps a command id of 0 from matching the formats that have no menu entry.
    for (const FormatEntry& entry : kFormats)
        if (entry.unitsCommand != 0 && entry.unitsCommand == command)
            return &entry;
    return nullptr;
}

struct StepEntry {
    UINT command;
    const char* caption;
};

// The step entries of a format; their lengths come from StepEntryLength.
int StepEntriesOf(int32_t format, const StepEntry** entries)
{
    // StepEntryLength finds the length by position in these arrays, so order and number must match
    // its tables and cases. They are static because the caller keeps a pointer to them after the
    // return.
    static const StepEntry samples[] = {
        {50000, "1 Sample"}, {50001, "10 Samples"}, {50002, "100 Samples"}, {50003, "1 Second"}};
    static const StepEntry bars[] = {{50030, "1/64"},   {50031, "1/32"},   {50032, "1/16"},  {50033, "1/8"},
                                     {50034, "1 Beat"}, {50035, "2 Beat"}, {50036, "1 Takt"}};
    static const StepEntry frames[] = {
        {50020, "1/2 Frame"}, {50021, "1 Frame"}, {50022, "2 Frames"}, {50023, "10 Frames"}, {50024, "1 Second"}};
    static const StepEntry times[] = {{50010, "1 ms"}, {50011, "10 ms"}, {50012, "100 ms"}, {50013, "1 Second"}};
    if (format == 1) {
        *entries = samples;
        return 4;
    }
    if (format == 6) {
        *entries = bars;
        return 7;
    }
    // The frame-based formats; StepEntryLength tests the same range and the two must agree.
    if (format >= 10 && format <= 16) {
        *entries = frames;
        return 5;
    }
    *entries = times;
    return 4;
}

} // namespace

SmpteRecentValues& GetSmpteRecentValues()
{
    // One list for the whole process, created at the first call.
    static SmpteRecentValues recent;
    return recent;
}

CSmpteEdit::CSmpteEdit() = default;

// Needs only members, so it works after the window is gone.
CSmpteEdit::~CSmpteEdit() { RememberRecentValue(); }

// ---- set-up and value ------------------------------------------------------------------

void CSmpteEdit::Init(ProjektInfo* project, int64_t value, uint32_t options, CFont* font)
{
    // Without a project, the earlier project and format stay in force.
    if (project) {
        m_project = project;
        m_format = project->pi_TimeUnit;
    }
    m_options = options;
    // Must come before the text rectangle is narrowed below, which takes off this width.
    if (options & SME_NO_UNIT_BUTTON)
        m_unitButtonWidth = 0;
    if (font && GetSafeHwnd())
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
    if (GetSafeHwnd()) {
        RECT format{};
        SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        format.right -= m_unitButtonWidth;
        SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    }
    m_pressPoint = {-1, -1};
    SetValue(value);
    // SetValue leaves the text alone when the number is unchanged, yet project or format may be
    // new, so the text is written here in any case.
    DisplayValue(value);
    m_modified = false;
}

int64_t CSmpteEdit::GetValue()
{
    const CString text = Text();
    if (text.IsEmpty() && (m_options & SME_ALLOW_EMPTY))
        return 0;
    // Comes before the parse because GetFormatFlags depends on m_relativeMode. Only text with a
    // leading sign can be relative.
    if (text.IsEmpty() || (text[0] != '+' && text[0] != '-'))
        m_relativeMode = 0;
    int64_t v = m_storedValue != SME_UNSET ? m_storedValue : ParseText(text, GetFormatFlags());
    // In relative mode the number is an offset: base 1000 and value 200 give 1200. A negative or
    // unset base is not added.
    if (m_relativeMode != 0 && m_baseValue != SME_UNSET && m_baseValue >= 0 && v != SME_UNSET)
        v += m_baseValue;
    // Callers never see SME_UNSET; it reads as 0.
    return v == SME_UNSET ? 0 : v;
}

void CSmpteEdit::SetValue(int64_t value)
{
    // SME_UNSET is let through, so a caller can still clear the field.
    if (value < 0 && value != SME_UNSET && !(m_options & SME_NEGATIVE))
        value = 0;
    // Leaves m_modified and m_baseValue as they are.
    if (value == m_storedValue)
        return;
    m_storedValue = m_baseValue = value;
    // During a drag the text and the relative mode are left untouched; only the numbers change.
    if (!m_dragging) {
        m_relativeMode = 0;
        DisplayValue(value);
    }
    m_modified = false;
}

void CSmpteEdit::SetTimeFormat(int32_t format)
{
    if (format == 0 || format == m_format)
        return;
    // Without a window there is no text to convert and no parent to tell.
    if (!GetSafeHwnd()) {
        m_format = format;
        return;
    }
    // The text has to be read while m_format is still the old one; afterwards the same characters
    // would be parsed in the new format.
    const int64_t v = m_storedValue != SME_UNSET ? m_storedValue : ParseText(Text(), GetFormatFlags());
    m_format = format;
    if (CDC* dc = GetDC()) {
        DrawUnitButton(dc);
        ReleaseDC(dc);
    }
    DisplayValue(v);
    NotifyChange(true);
}

ProjektInfo* CSmpteEdit::GetProject() const
{
    // The active project is the one playing.
    if (m_options & SME_ACTIVE_PROJECT)
        return GetAudioEngineServices().GetPlayingProject();
    // The control holds a plain pointer, so it is checked at each use. Callers have to cope with
    // null.
    return m_project && IsValidProjekt(m_project) ? m_project : nullptr;
}

// The override wins, then the project's rate, then the default. The result is never 0, which
// ShowRecentPopup relies on when it divides.
int32_t CSmpteEdit::EffectiveRate() const
{
    if (m_rateOverride != 0)
        return m_rateOverride;
    const ProjektInfo* project = GetProject();
    return project && project->pi_Periods >= 1 ? project->pi_Periods : kDefaultRate;
}

// ---- formatting ---------------------------------------------------------------------------

uint32_t CSmpteEdit::GetFormatFlags() const
{
    // FormatValue and ParseText get the same flags from here, so text written in one form is read
    // back in that form. Relative input counts as a length.
    uint32_t flags = 0;
    if ((m_options & SME_LENGTH_FORM) || m_relativeMode != 0)
        flags |= 0x1;
    if (!(m_options & SME_SHORT_FORM))
        flags |= 0x4;
    return flags;
}

CString CSmpteEdit::FormatValue(int64_t value, uint32_t flags, bool suffix) const
{
    ProjektInfo* project = GetProject();
    // Both directions need a project: without one the text is empty and ParseText gives 0.
    if (!project)
        return CString();
    if (m_options & SME_FORMAT_FLAG_20)
        flags |= 0x20;
    char text[TIME_TEXT_LEN] = {};
    if (m_options & SME_MUSICAL)
        FormatMusicalPosition(project, value, text, flags & 0x1, m_rateOverride);
    else
        FormatPositionByUnitWithRate(m_format, project, static_cast<int32_t>(value), text, flags, suffix,
                                     m_rateOverride);
    return CString(text);
}

int64_t CSmpteEdit::ParseText(const char* text, uint32_t flags) const
{
    ProjektInfo* project = GetProject();
    if (!project)
        return 0;
    if (m_options & SME_FORMAT_FLAG_20)
        flags |= 0x20;
    // Musical text returns here, before the sign handling below.
    if (m_options & SME_MUSICAL)
        return ParseMusicalPosition(project, text, flags & 0x1, m_rateOverride);
    const int64_t value = ParsePositionByUnit(m_format, project, text, flags, m_rateOverride);
    // The position parsers read digits only; the sign the formatter wrote for
    // a negative value is kept here.
    return text && text[0] == '-' ? -value : value;
}

void CSmpteEdit::DisplayValue(int64_t value)
{
    if (GetSafeHwnd()) {
        int start = 0, end = 0;
        GetSelection(start, end);
        // A fully selected text stays selected after the rewrite, so typing still replaces it;
        // otherwise the caret goes to the end. An empty field counts as fully selected.
        m_allSelected = start == 0 && end == Text().GetLength();
        SetText(value == SME_UNSET ? CString() : FormatValue(value, GetFormatFlags(), false));
        const int length = Text().GetLength();
        if (m_allSelected)
            SelectRange(0, length);
        else
            SelectRange(length, length);
        SendMessage(EM_SCROLLCARET);
    }
    // Stored even without a window. m_baseValue is left alone, which is what lets RestoreAndLeave
    // go back.
    m_storedValue = value;
}

// ---- notifications --------------------------------------------------------------------------

void CSmpteEdit::NotifyParent(WORD code)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!parent)
        return;
    // Has the shape of an edit's own notification: id in the low word, code in the high word,
    // window in lParam. SendMessage returns only after the parent has handled it.
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CSmpteEdit::NotifyChange(bool withFormat)
{
    NotifyParent(EN_CHANGE);
    // Looked up again, since the EN_CHANGE handler has run in between and may have changed the
    // windows.
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (withFormat && parent)
        parent->SendMessage(WM_SMPTE_FORMAT_CHANGED, static_cast<WPARAM>(m_format),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CSmpteEdit::MoveToNextTabStop()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    if (CWnd* next = parent->GetNextDlgTabItem(this, FALSE))
        next->SetFocus();
}

void CSmpteEdit::RestoreAndLeave()
{
    // Restore first: moving the focus runs OnKillFocus, which shows and remembers whatever is
    // stored by then.
    DisplayValue(m_baseValue);
    MoveToNextTabStop();
}

// ---- recent values ----------------------------------------------------------------------------

void CSmpteEdit::RememberRecentValue()
{
    // Values set by the program alone are not remembered, only ones marked as modified.
    if (!m_modified || m_storedValue == SME_UNSET)
        return;
    SmpteRecentValues& recent = GetSmpteRecentValues();
    for (int i = 0; i < recent.count; ++i)
        if (recent.values[i] == m_storedValue)
            return;
    // Shifts from the back so that nothing is overwritten before it is copied. Adding 9 to 5, 3
    // gives 9, 5, 3; in a full list the last value drops out.
    for (int i = SME_RECENT_COUNT - 1; i > 0; --i)
        recent.values[i] = recent.values[i - 1];
    recent.values[0] = m_storedValue;
    if (recent.count < SME_RECENT_COUNT)
        ++recent.count;
}

// ---- the unit button and the menus ----------------------------------------------------------

void CSmpteEdit::DrawUnitButton(CDC* dc)
{
    const CZQ_DIB* strip = GetMainFrameServices().GetUnitIconStrip();
    if ((m_options & SME_NO_UNIT_BUTTON) || !strip || !dc)
        return;
    const FormatEntry* entry = FindFormat(m_format);
    // A format missing from the table shows cell 0.
    const int icon = entry ? entry->icon : 0;
    RECT client;
    GetClientRect(&client);
    const int height = strip->GetHeight();
    // Centred vertically: a client height of 20 and a strip height of 16 put it at y = 2.
    strip->DrawRect(dc->GetSafeHdc(), client.right - m_unitButtonWidth, (client.bottom - client.top - height) / 2,
                    m_unitButtonWidth, height, icon * m_unitButtonWidth, 0);
}

void CSmpteEdit::DrawUnitStrip(CDC* dc)
{
    if (m_options & SME_NO_UNIT_BUTTON)
        return;
    RECT client;
    GetClientRect(&client);
    RECT strip{client.right - m_unitButtonWidth, client.top, client.right, client.bottom};
    // The fill comes first, as the icon covers only the strip's own height.
    dc->FillSolidRect(&strip, kUnitButtonColour);
    DrawUnitButton(dc);
}

BOOL CSmpteEdit::OnEraseBkgnd(CDC* dc)
{
    // Calls the base procedure directly; sending the message would land in this class's WindowProc
    // again and recurse.
    CZQ_Edit::WindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->GetSafeHdc()), 0);
    DrawUnitStrip(dc);
    return TRUE;
}

void CSmpteEdit::OnPaint()
{
    // The edit paints its whole client area: the strip goes over it.
    CZQ_Edit::WindowProc(WM_PAINT, 0, 0);
    // The base has already validated the paint region, so a plain client DC is used to draw over
    // the result.
    if (CDC* dc = GetDC()) {
        DrawUnitStrip(dc);
        ReleaseDC(dc);
    }
}

int64_t CSmpteEdit::StepEntryLength(UINT command) const
{
    const StepEntry* entries = nullptr;
    const int count = StepEntriesOf(m_format, &entries);
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (entries[i].command == command)
            index = i;
    // A command of another format's menu gives 0, which OnEditCommand takes as nothing to do.
    if (index < 0)
        return 0;
    const int64_t rate = EffectiveRate();
    ProjektInfo* project = GetProject();
    if (m_format == 1) {
        static const int64_t lengths[] = {1, 10, 100};
        return index < 3 ? lengths[index] : rate;
    }
    if (m_format == 6) {
        // The divisors follow the order of the captions. Without a project "1/64" is 22050 / 64 =
        // 344 samples and "1 Beat" is 22050 / 4 = 5512.
        const int64_t bar = project ? static_cast<int64_t>(BarsToSamples(
                                          1.0, project->pi_BPM, static_cast<double>(rate), project->pi_BarMeasures[0]))
                                    : kBarWithoutProject;
        static const int64_t divisors[] = {64, 32, 16, 8, 4, 2, 1};
        return bar / divisors[index];
    }
    if (m_format >= 10 && m_format <= 16) {
        // At least 1, because the cases below divide by it.
        const int64_t fps = std::max<int64_t>(1, GetUnitFrameRate(project, m_format));
        // Multiplying before dividing keeps the fraction: at 44100 and 24 frames per second one
        // frame is 1837 samples, but two are 3675. Half a frame is 918.
        switch (index) {
        case 0: return (rate / fps) / 2;
        case 1: return rate / fps;
        case 2: return 2 * rate / fps;
        case 3: return 10 * rate / fps;
        default: return rate;
        }
    }
    // At 44100 the entries give 44, 441, 4410 and 44100 samples.
    static const int64_t divisors[] = {1000, 100, 10, 1};
    return rate / divisors[index];
}

void CSmpteEdit::OnUnitButton(const POINT* point)
{
    // In these two modes the button opens no menu.
    if (m_options & (SME_MUSICAL | SME_TIME_OF_DAY))
        return;
    ShowUnitsPopup(point);
}

void CSmpteEdit::ShowUnitsPopup(const POINT* point)
{
    CMenu menu;
    menu.Attach(::LoadMenu(nullptr, "POPUP_UNITS"));
    if (!menu.GetSafeHmenu())
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    const FormatEntry* entry = FindFormat(m_format);
    if (entry && entry->unitsCommand != 0)
        popup->CheckMenuItem(entry->unitsCommand, MF_BYCOMMAND | MF_CHECKED);
    // The step entries are offered only to controls that follow the active project.
    if (m_options & SME_ACTIVE_PROJECT) {
        const StepEntry* entries = nullptr;
        const int count = StepEntriesOf(m_format, &entries);
        popup->AppendMenu(MF_SEPARATOR);
        for (int i = 0; i < count; ++i)
            popup->AppendMenu(MF_STRING, entries[i].command, entries[i].caption);
    }
    POINT at;
    // The handler's point is in client coordinates and the menu wants screen ones; without a point
    // it opens at the cursor.
    if (point) {
        at = *point;
        ClientToScreen(&at);
    } else {
        ::GetCursorPos(&at);
    }
    // The control owns the menu, so the choice arrives as WM_COMMAND with lParam 0 and goes to
    // OnEditCommand.
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
    menu.DestroyMenu();
}

void CSmpteEdit::ShowRecentPopup(CPoint point)
{
    CMenu menu;
    menu.Attach(::LoadMenu(nullptr, "POPUP_SMPTEEDIT"));
    CMenu* popup = menu.GetSafeHmenu() ? menu.GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    const SmpteRecentValues& recent = GetSmpteRecentValues();
    if (recent.count > 0) {
        popup->AppendMenu(MF_SEPARATOR);
        const int64_t rate = EffectiveRate();
        for (int i = 0; i < recent.count; ++i) {
            const int64_t value = recent.values[i];
            if (value == m_storedValue)
                continue;
            // A time of day has to stay below 24 hours: at 44100 that leaves out values from
            // 3810240000 samples on.
            if ((m_options & SME_TIME_OF_DAY) && value / rate >= kSecondsPerDay)
                continue;
            // The id carries the index in the list, not the place in the menu, so skipped values
            // do not shift the others.
            popup->AppendMenu(MF_STRING, SME_CMD_RECENT_FIRST + i, FormatValue(value, GetFormatFlags(), true));
        }
    }
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

void CSmpteEdit::OnRButtonDown(UINT, CPoint point)
{
    RECT client;
    GetClientRect(&client);
    if (!PtInRect(&client, point)) {
        CZQ_Edit::WindowProc(WM_RBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
        return;
    }
    if (m_unitButtonWidth > 0 && point.x >= client.right - m_unitButtonWidth) {
        OnUnitButton(&point);
        return;
    }
    // Taking the focus also selects the whole text, through OnReflectSetFocus.
    SetFocus();
    ShowRecentPopup(point);
}

void CSmpteEdit::OnEditCommand(UINT id)
{
    if (const FormatEntry* entry = FindUnitsCommand(id)) {
        SetTimeFormat(entry->format);
    } else if (id == SME_CMD_RESTORE) {
        RestoreAndLeave();
    } else if (id == SME_CMD_SELECT_ALL) {
        SelectAll();
    } else if (id >= 50000 && id <= 50036) {
        if (const int64_t length = StepEntryLength(id); length != 0) {
            SetValue(length);
            // Set after SetValue, which clears it; otherwise the step would not reach the recent
            // list.
            m_modified = true;
        }
    } else if (id >= SME_CMD_RECENT_FIRST && id < SME_CMD_RECENT_FIRST + SME_RECENT_COUNT) {
        const SmpteRecentValues& recent = GetSmpteRecentValues();
        const int index = static_cast<int>(id - SME_CMD_RECENT_FIRST);
        // Changes only the stored value, so SME_CMD_RESTORE can still return to the base.
        if (index < recent.count)
            DisplayValue(recent.values[index]);
    }
}

// ---- focus ---------------------------------------------------------------------------------

void CSmpteEdit::OnKillFocus()
{
    m_hasFocus = false;
    // A field that may be empty stays empty; otherwise the text is rewritten in its normal form.
    if (!Text().IsEmpty() || !(m_options & SME_ALLOW_EMPTY)) {
        DisplayValue(m_storedValue != SME_UNSET ? m_storedValue : ParseText(Text(), GetFormatFlags()));
        // Follows DisplayValue, which stores a freshly parsed value; before that it could still be
        // SME_UNSET and be ignored.
        RememberRecentValue();
    }
}

void CSmpteEdit::OnReflectSetFocus()
{
    SelectAll();
    m_hasFocus = m_justFocused = true;
}

BOOL CSmpteEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The parent reflects the edit's own notification back here. TRUE marks it as handled.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS) {
        OnReflectSetFocus();
        return TRUE;
    }
    return CZQ_Edit::OnChildNotify(message, wParam, lParam, result);
}

// ---- messages -------------------------------------------------------------------------------

BOOL CSmpteEdit::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->hwnd == GetSafeHwnd()) {
        switch (msg->message) {
        // Alt+Enter arrives as a system key, not as WM_KEYDOWN.
        case WM_SYSKEYDOWN:
            if (msg->wParam == VK_RETURN && OnEditKey(VK_RETURN))
                return TRUE;
            break;
        case WM_KEYDOWN:
            // A key consumed here is not translated, so no WM_CHAR follows it.
            if (OnEditKey(static_cast<UINT>(msg->wParam)))
                return TRUE;
            break;
        case WM_CHAR:
            // Enter (13) and Tab (9) are left to the base class.
            if (msg->wParam != 13 && msg->wParam != 9 && OnEditChar(static_cast<UINT>(msg->wParam)))
                return TRUE;
            break;
        default: break;
        }
    }
    return CZQ_Edit::PreTranslateMessage(msg);
}

LRESULT CSmpteEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: with the mouse captured, 0xFFFF means -1, a point left of
    // the control.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    const UINT keys = static_cast<UINT>(wParam);
    switch (message) {
    case WM_ERASEBKGND: return OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    case WM_PAINT: OnPaint(); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(keys, point); return 0;
    case WM_MOUSEMOVE: OnMouseMove(keys, point); return 0;
    case WM_SETCURSOR: return OnSetCursor();
    case WM_LBUTTONUP: OnLButtonUp(keys, point); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(keys, point); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(keys, point); return 0;
    case WM_CONTEXTMENU: return 0; // the edit's own menu is never shown
    // Breaks instead of returning, so the edit still does its own focus handling.
    case WM_KILLFOCUS: OnKillFocus(); break;
    case WM_MOUSEWHEEL: OnMouseWheel(static_cast<short>(HIWORD(wParam))); return 0;
    // The forwarded message carries the wheel delta in the low word, unlike WM_MOUSEWHEEL.
    case WM_SMPTE_FORWARDED_WHEEL: OnMouseWheel(static_cast<short>(wParam)); return 1;
    case WM_COMMAND:
        if (lParam == 0) { // menu commands come back to the control
            OnEditCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CZQ_Edit::WindowProc(message, wParam, lParam);
}

// ---- text and selection helpers ----------------------------------------------------------------

CString CSmpteEdit::Text() const
{
    if (!GetSafeHwnd())
        return CString();
    // Room for 31 characters and the terminator. The selection code measures length through this
    // function too.
    char buffer[32] = {};
    GetTextBuf(buffer, sizeof buffer);
    return CString(buffer);
}

void CSmpteEdit::SetText(const CString& text)
{
    if (GetSafeHwnd())
        SetEditText(text);
}

void CSmpteEdit::GetSelection(int& start, int& end) const
{
    // Without a window both ends read as 0.
    start = end = 0;
    if (GetSafeHwnd())
        CEdit::GetSel(start, end);
}

void CSmpteEdit::SelectRange(int start, int end)
{
    if (GetSafeHwnd())
        SetSel(start, end, FALSE);
}

bool CSmpteEdit::CoversWholeText(int start, int end) const { return start == 0 && end == Text().GetLength(); }

void CSmpteEdit::SelectAll()
{
    SelectRange(0, Text().GetLength());
    SendMessage(EM_SCROLLCARET);
    m_allSelected = true;
}
