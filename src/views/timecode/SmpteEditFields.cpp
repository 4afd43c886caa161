// The field editing of the time-code edit: locating, clamping and stepping
// fields, typing, the keys and the mouse.
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/WindowData.h"
#include "views/timecode/SmpteEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kRelativeAfterMinus = 1;
constexpr int32_t kRelativeAfterPlus = 4097;
// Drag distance is divided by this as integers, so the first step comes after a full 8 pixels in
// either direction.
constexpr int kDragPixelsPerStep = 8;
// Works as a marker because ClampField raises negative values to 0 before it compares against the
// upper bound.
constexpr int kUnbounded = -1;
constexpr int32_t kDefaultTicks = 384;
constexpr int32_t kDefaultBeatsPerBar = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool HasSign(const CString& text) { return !text.IsEmpty() && (text[0] == '-' || text[0] == '+'); }

// The inclusive bounds a field holds while stepping; upper kUnbounded for none.
struct FieldBounds {
    // Becomes 1 only in format 6 outside the length form, where bars and beats count from 1.
    int lower = 0;
    int upper = kUnbounded;
};

} // namespace

// Returns 0 for a format without fields; HasFields, LocateField and OnEditChar all test for that
// 0. In formats 10 and 11 the '+' is the separator, so it cannot be typed as a sign there.
char CSmpteEdit::Separator() const
{
    switch (m_format) {
    case 1:
    case 2:
    case 21: return '.';
    case 10:
    case 11: return '+';
    case 3:
    case 6:
    case 7:
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: return ':';
    default: return 0;
    }
}

bool CSmpteEdit::IsGroupedFormat() const { return m_format == 1 || m_format == 2 || m_format == 21; }

// In these formats OnEditCharInField leaves typing in field 0 to the edit itself, so that field
// can get longer.
bool CSmpteEdit::HasFreeFirstField() const { return IsGroupedFormat() || m_format == 10 || m_format == 11; }

// ---- fields ------------------------------------------------------------------------------

int CSmpteEdit::CountFields(const char* text) const
{
    const char separator = Separator();
    const int length = static_cast<int>(std::strlen(text));
    int count = 1;
    if (separator == 0)
        return count;
    // The first and last characters are skipped, so a leading '+' sign in formats 10 and 11 is not
    // taken for a separator. "-01:02:03" gives 3.
    for (int i = 1; i < length - 1; ++i)
        if (text[i] == separator)
            ++count;
    return count;
}

// Walks the text separator by separator and returns the first field whose digits touch the caret.
// The caret position just behind the last digit still belongs to the field: in "12:34", carets 0
// to 2 give field 0 and carets 3 to 5 give field 1. Without a match the index is -1 and the width
// 0, which the callers test.
SmpteField CSmpteEdit::LocateField(const char* text, int caret) const
{
    const char separator = Separator();
    const int length = static_cast<int>(std::strlen(text));
    int position = 0;
    if (length > 0 && (text[0] == '-' || text[0] == '+')) {
        position = 1;
        // The sign belongs to no field, so a caret in front of it is moved to the first digit;
        // Home relies on this for signed texts.
        caret = std::max(caret, 1);
    }
    for (int index = 0; position <= length; ++index) {
        int fieldEnd = position;
        while (fieldEnd < length && (separator == 0 || text[fieldEnd] != separator))
            ++fieldEnd;
        SmpteField field;
        int64_t value = 0;
        int first = -1, last = -1;
        for (int i = position; i < fieldEnd; ++i) {
            if (!IsDigit(text[i]))
                continue;
            if (first < 0)
                first = i;
            last = i;
            // The sum is held at INT_MAX in 64 bits, so a very long first field cannot overflow
            // the int in SmpteField.
            value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT_MAX);
            ++field.width;
        }
        // A field without digits is passed over but still counts in the index, which keeps the
        // index in step with CountFields.
        if (first >= 0 && caret >= first && caret <= last + 1) {
            field.value = static_cast<int>(value);
            field.index = index;
            field.start = first;
            field.end = last + 1;
            return field;
        }
        if (fieldEnd >= length)
            break;
        position = fieldEnd + 1;
    }
    return SmpteField{};
}

// Forces value into the range of its field and reports in which direction it left it. Fields are
// counted from the right because the smallest unit stands there, whatever number of fields
// precedes it. Example for format 18: 60 becomes 59 with carry 1, and -1 becomes 0 with carry -1.
int CSmpteEdit::ClampField(int indexFromRight, int& value) const
{
    int carry = 0;
    if (value < 0) {
        value = 0;
        carry = -1;
    }
    const bool timeOfDay = m_options & SME_TIME_OF_DAY;
    FieldBounds bounds;
    ProjektInfo* project = GetProject();
    switch (m_format) {
    case 1: bounds.upper = 999; break;
    case 2:
    case 21:
        if (!(m_options & SME_MS_HUNDREDTHS)) {
            bounds.upper = 999;
        } else if (indexFromRight == 0) {
            // The carry of 5 makes StepField measure five units of this field instead of one: it
            // compares 99 with 94, or 0 with 5 when going down, and moves on by that distance.
            if (value > 99) {
                value = 99;
                return 5;
            }
            return carry == -1 ? -5 : 0;
        }
        break;
    case 3:
        if (indexFromRight != 0)
            bounds.upper = 59;
        else if (project)
            bounds.upper = static_cast<int>(std::ceil(GetProjektFrameRate(project))) - 1;
        break;
    case 6: {
        // In the length form beats run from 0, otherwise from 1: with 4 beats per bar that is 0 to
        // 3 or 1 to 4. The flags come from GetFormatFlags so that the bounds agree with the text
        // StepField formats.
        const bool lengthForm = GetFormatFlags() & 0x1;
        const int ticks = project && project->pi_TicksPerBeat > 0 ? project->pi_TicksPerBeat : kDefaultTicks;
        const int beats = project && project->pi_BarMeasures[0] > 0 ? project->pi_BarMeasures[0] : kDefaultBeatsPerBar;
        if (indexFromRight == 0)
            bounds.upper = ticks - 1;
        else if (indexFromRight == 1)
            bounds = lengthForm ? FieldBounds{0, beats - 1} : FieldBounds{1, beats};
        else
            bounds.lower = lengthForm ? 0 : 1;
        break;
    }
    case 7: bounds.upper = indexFromRight == 0 ? 74 : (indexFromRight == 1 ? 59 : kUnbounded); break;
    case 9: bounds.upper = indexFromRight == 0 ? 999 : 59; break;
    case 10: bounds.upper = indexFromRight == 0 ? 39 : kUnbounded; break;
    case 11: bounds.upper = indexFromRight == 0 ? 15 : kUnbounded; break;
    case 12: bounds.upper = indexFromRight == 0 ? 23 : 59; break;
    case 13: bounds.upper = indexFromRight == 0 ? 24 : 59; break;
    case 14:
    case 15:
    case 16: bounds.upper = indexFromRight == 0 ? 29 : 59; break;
    // The field limited to 23 by the time-of-day option is the second from the right in format 17
    // but the third in 18 and 19.
    case 17: bounds.upper = timeOfDay && indexFromRight == 1 ? 23 : 59; break;
    case 18: bounds.upper = timeOfDay && indexFromRight == 2 ? 23 : 59; break;
    case 19: bounds.upper = indexFromRight == 0 ? 99 : (timeOfDay && indexFromRight == 2 ? 23 : 59); break;
    default: return carry; // one field: only the lower bound 0
    }
    if (bounds.upper != kUnbounded && value > bounds.upper) {
        // The overshoot is dropped, not carried: a page step from 55 to 65 in a field up to 59 is
        // held at 59 and reports the same carry of 1 as a single step would.
        value = bounds.upper;
        carry = 1;
    } else if (value < bounds.lower) {
        value = bounds.lower;
        carry = -1;
    }
    return carry;
}

// Replaces the digits of one field and keeps the text on both sides. The value is padded with
// zeros to the field's old width, up to four digits, so 7 in a two-digit field gives "07". The
// width is a minimum: 100 in the same field gives three digits and a longer text, so callers work
// out the new field end from the new length.
CString CSmpteEdit::WriteField(const CString& text, const SmpteField& field, int value)
{
    static const char* const kWidths[] = {"%01d", "%01d", "%02d", "%03d", "%04d"};
    char digits[16];
    std::snprintf(digits, sizeof digits, kWidths[std::clamp(field.width, 0, 4)], value);
    return text.Left(field.start) + digits + text.Mid(field.end);
}

// Steps the field at the selection start by a key or sets it from a drag, then writes, reselects
// and reports the text. The result is the field value after clamping; after a carry it can differ
// from what the field shows, for example 59 while the text has already rolled over.
int CSmpteEdit::StepField(UINT key, bool drag, int dragDelta)
{
    const CString text = Text();
    int selectionStart = 0, selectionEnd = 0;
    GetSelection(selectionStart, selectionEnd);
    const SmpteField field = LocateField(text, selectionStart);
    if ((key == 0 && !drag) || field.index < 0)
        return field.value;
    const bool negative = !text.IsEmpty() && text[0] == '-';
    int value;
    if (drag) {
        // A drag counts from the value at its start, not from the current field, so repeated mouse
        // moves with the same distance do not add up. Behind a minus sign the direction is turned
        // round, so dragging up brings the value nearer to zero.
        value = negative ? m_dragStartValue - dragDelta : m_dragStartValue + dragDelta;
    } else {
        int step = 0;
        switch (key) {
        case VK_UP: step = 1; break;
        case VK_DOWN: step = -1; break;
        case VK_PRIOR: step = 10; break;
        case VK_NEXT: step = -10; break;
        default: return field.value;
        }
        if (negative && IsGroupedFormat())
            step = -step;
        // May leave the field's range in either direction; ClampField brings it back and supplies
        // the carry.
        value = field.value + step;
    }
    const int carry = ClampField(CountFields(text) - field.index - 1, value);
    CString stepped = WriteField(text, field, value);
    int start = field.start;
    // Measured from the end of the text, because the written field may be longer or shorter than
    // the old one.
    int end = stepped.GetLength() - (text.GetLength() - field.end);
    if (carry != 0 && !(m_options & SME_FIELD_ONLY) && HasFields()) {
        // The value one carry step past the bound: as far beyond the stepped
        // text as the text with the field one carry back lies before it.
        const uint32_t flags = GetFormatFlags();
        const int64_t held = ParseText(stepped, flags);
        // Subtracting the carry moves back into the field's range. For "00:59" stepped up in a
        // field limited to 59, held is 59 units and back is 58, so the result is 2 * 59 - 58 = 60
        // units, which the formatter spreads over the neighbouring fields. Stepping "01:00" down
        // gives 2 * 60 - 61 = 59.
        const int64_t back = ParseText(WriteField(text, field, value - carry), flags);
        int64_t carried = 2 * held - back;
        // A step below zero stops at zero unless negative values are allowed.
        if (carried < 0 && !(m_options & SME_NEGATIVE))
            carried = 0;
        const CString formatted = FormatValue(carried, flags, false);
        // The text grows at its left end, so the selection moves right by the same amount: when
        // "9.999" turns into "10.000", the range 2 to 5 becomes 3 to 6.
        const int grown = formatted.GetLength() - text.GetLength();
        start = std::clamp(field.start + grown, 0, formatted.GetLength());
        end = std::clamp(field.end + grown, start, formatted.GetLength());
        stepped = formatted;
        // Tells OnDragMove to start a new drag from the current mouse position. Otherwise the next
        // move would apply the whole distance again to the start value from before the carry.
        if (drag)
            m_dragStartY = -1;
    }
    // Keyboard steps update the flag even if the text is unchanged. A drag that leaves the text as
    // it was returns here, so mouse moves within one step send no change message.
    if (!drag)
        m_allSelected = start == 0 && end == stepped.GetLength();
    else if (stepped == text)
        return value;
    SetText(stepped);
    SelectRange(start, end);
    SendMessage(EM_SCROLLCARET);
    // The stored value no longer belongs to the text. OnEditChar also reads this mark as a sign
    // that an entry is under way and must not be restarted from zero.
    m_storedValue = SME_UNSET;
    m_modified = true;
    NotifyChange(false);
    return value;
}

void CSmpteEdit::SelectFieldAt(int caret)
{
    const CString text = Text();
    caret = std::clamp(caret, 0, text.GetLength());
    // The caret is placed first, so it stays at this position when there is no field to select.
    SelectRange(caret, caret);
    const SmpteField field = LocateField(text, caret);
    m_allSelected = false;
    // With the count at 0, the next digit clears the selected field before it enters.
    m_digitsTyped = 0;
    if (field.index >= 0)
        SelectRange(field.start, field.end);
    m_storedValue = SME_UNSET;
}

// ---- typing -----------------------------------------------------------------------------

bool CSmpteEdit::OnEditChar(UINT character)
{
    char c = static_cast<char>(character);
    const char separator = Separator();
    CString text = Text();
    int selectionStart = 0, selectionEnd = 0;
    GetSelection(selectionStart, selectionEnd);
    const bool wasAllSelected = CoversWholeText(selectionStart, selectionEnd);
    // The sign keys: the selection follows the text.
    auto applySign = [&](const CString& signed_) {
        const int grown = signed_.GetLength() - text.GetLength();
        SetText(signed_);
        if (wasAllSelected)
            SelectRange(0, signed_.GetLength());
        else
            SelectRange(std::clamp(selectionStart + grown, 0, signed_.GetLength()),
                        std::clamp(selectionEnd + grown, 0, signed_.GetLength()));
        m_modified = true;
    };
    // The key works as a switch: it removes an existing sign of either kind, and otherwise puts
    // '+' in front and makes the entry relative. In formats 10 and 11 the '+' passes on to the
    // separator handling below.
    if (c == '+' && separator != '+') {
        if (!text.IsEmpty() && text[0] == '-') {
            m_relativeMode = 0;
            if (m_storedValue != SME_UNSET)
                m_storedValue = -m_storedValue;
            applySign(text.Mid(1));
        } else if (!text.IsEmpty() && text[0] == '+') {
            m_relativeMode = 0;
            applySign(text.Mid(1));
        } else {
            m_relativeMode = kRelativeAfterPlus;
            applySign("+" + text);
        }
        NotifyChange(false);
        return true;
    }
    if (c == '-') {
        if (!(m_options & (SME_NEGATIVE | SME_MINUS_RELATIVE))) {
            MessageBeep(MB_OK);
            m_minusTyped = false;
            return true;
        }
        if (!text.IsEmpty() && text[0] == '-') {
            m_relativeMode = 0;
            applySign(text.Mid(1));
        } else if (!text.IsEmpty() && text[0] == '+') {
            // Swapping the sign leaves the relative mode as it is, so an entry begun with '+'
            // stays relative after the change to '-'.
            applySign("-" + text.Mid(1));
        } else {
            if (m_options & SME_MINUS_RELATIVE)
                m_relativeMode = kRelativeAfterMinus;
            applySign("-" + text);
        }
        m_minusTyped = true;
        if (m_storedValue != SME_UNSET)
            m_storedValue = -m_storedValue;
        NotifyChange(false);
        return true;
    }
    // Each of the three keys serves as the separator of the current format, so a '.' typed in
    // format 18 acts as ':'. In a format without fields it becomes '\0' and is refused below.
    if (c == ',' || c == '.' || c == ':')
        c = separator != 0 ? separator : '\0';
    // The test for '\0' is needed because Separator() is 0 in formats without fields, and the
    // refused character would otherwise match it.
    if (!IsDigit(c) && (c == '\0' || c != separator)) {
        MessageBeep(MB_OK);
        m_minusTyped = false;
        return true;
    }
    m_modified = true;
    if (m_allSelected) {
        if (HasFreeFirstField()) {
            // Normally the edit may replace the selected text. If a minus was just typed over an
            // untouched value, that would wipe out the minus too, so the text is built here: '-'
            // followed by '5' gives "-5" with the caret behind it.
            if (m_storedValue == SME_UNSET || !m_minusTyped) {
                m_storedValue = SME_UNSET;
                m_minusTyped = false;
                return false; // the edit replaces the selection
            }
            const CString typed = CString("-") + c;
            SetText(typed);
            SelectRange(2, 2);
            m_storedValue = SME_UNSET;
            m_minusTyped = false;
            return true;
        }
        if (c == separator)
            return true; // digits run in from the right; a separator has no place there
        // A stored value means the text still shows it and this is the first digit, so the entry
        // starts from a formatted zero: "01:23:45" becomes "00:00:05" after a 5. The stored value
        // is then unset, so a following 3 continues that text and gives "00:00:53".
        if (m_storedValue != SME_UNSET || text.IsEmpty()) {
            // Flag 0x1 selects the length form, in which bars and beats start at 0; in the other
            // form zero would not be made up of zeros alone.
            text = FormatValue(0, GetFormatFlags() | 0x1, false);
            if (m_minusTyped)
                text = "-" + text;
            else if (m_relativeMode != 0)
                text = "+" + text;
        }
        RunDigitIntoText(text, c);
        SetText(text);
        SelectRange(0, text.GetLength());
        m_storedValue = SME_UNSET;
        m_minusTyped = false;
        NotifyChange(false);
        return true;
    }
    m_storedValue = SME_UNSET;
    m_minusTyped = false;
    return OnEditCharInField(c);
}

// Types over one field in place. The first digit clears the field, later ones push the digits to
// the left, and once as many digits as the field is wide have arrived the next field is selected.
// Typing 4 and 2 into the middle of "12:34:56" gives "12:04:56" and then "12:42:56", with 56
// selected.
bool CSmpteEdit::OnEditCharInField(char character)
{
    const CString text = Text();
    int selectionStart = 0, selectionEnd = 0;
    GetSelection(selectionStart, selectionEnd);
    const SmpteField field = LocateField(text, selectionStart);
    if (field.index < 0 || (HasFreeFirstField() && field.index == 0))
        return false;
    CString typed = text;
    int start = field.start, end = field.end;
    if (character == Separator()) {
        // A separator ends the field: the next one is selected.
        m_digitsTyped = field.width;
    } else {
        if (m_digitsTyped == 0)
            for (int i = field.start; i < field.end; ++i)
                if (IsDigit(typed[i]))
                    typed.SetAt(i, '0');
        int previous = -1;
        for (int i = field.start; i < field.end; ++i) {
            if (!IsDigit(typed[i]))
                continue;
            if (previous >= 0)
                typed.SetAt(previous, typed[i]);
            previous = i;
        }
        if (previous >= 0)
            typed.SetAt(previous, character);
        ++m_digitsTyped;
    }
    if (m_digitsTyped >= field.width) {
        // One place past the field lies behind the separator, in the next field. In the last field
        // the position is limited to the text end, which finds the same field again, so a further
        // digit starts it afresh.
        const int caret = std::min(field.end + 1, typed.GetLength());
        const SmpteField next = LocateField(typed, caret);
        if (next.index >= 0) {
            start = next.start;
            end = next.end;
        }
        m_digitsTyped = 0;
    }
    m_allSelected = start == 0 && end == typed.GetLength();
    if (typed != text)
        SetText(typed);
    SelectRange(start, end);
    NotifyChange(false);
    return true;
}

// Moves every digit of the text one digit place to the left and puts the new one last, while the
// separators stay where they are: "00:01:23" and 4 give "00:12:34". The first digit drops out, and
// a text without digits is left alone.
void CSmpteEdit::RunDigitIntoText(CString& text, char character) const
{
    int previous = -1;
    char dropped = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (!IsDigit(text[i]))
            continue;
        if (previous >= 0)
            text.SetAt(previous, text[i]);
        else
            dropped = text[i];
        previous = i;
    }
    if (previous < 0)
        return;
    text.SetAt(previous, character);
    // Bars and CD minutes are unbounded: a digit that drops out stays in front.
    if ((m_format == 6 || m_format == 7) && dropped >= '1' && dropped <= '9') {
        const int at = HasSign(text) ? 1 : 0;
        text = text.Left(at) + dropped + text.Mid(at);
    }
}

// ---- keys ---------------------------------------------------------------------------------

void CSmpteEdit::BackspaceSelection(bool clear)
{
    CString text = Text();
    int start = 0, end = 0;
    GetSelection(start, end);
    if (clear) {
        for (int i = start; i < end; ++i)
            if (IsDigit(text[i]))
                text.SetAt(i, '0');
    } else {
        // The digits move one place to the right; a 0 enters at the left.
        char carried = '0';
        // Separators inside the selection keep their places: with everything selected, "12:34:56"
        // becomes "01:23:45". The text length does not change, so the old selection can be set
        // again afterwards.
        for (int i = start; i < end; ++i) {
            if (!IsDigit(text[i]))
                continue;
            const char here = text[i];
            text.SetAt(i, carried);
            carried = here;
        }
    }
    SetText(text);
    SelectRange(start, end);
    m_storedValue = SME_UNSET;
    m_modified = true;
}

// Returns true when the key is used up. The wheel comes through here as well, by way of the arrow
// and page keys.
bool CSmpteEdit::OnEditKey(UINT key)
{
    const CString text = Text();
    int start = 0, end = 0;
    GetSelection(start, end);
    switch (key) {
    case VK_BACK: BackspaceSelection(false); return true;
    case VK_DELETE: BackspaceSelection(true); return true;
    case VK_RETURN:
    case VK_ESCAPE:
        // The flag is set before any message goes out, so a parent that reads GetOptions while
        // handling it can tell which key was pressed.
        m_options |= key == VK_RETURN ? SME_ENTER_PRESSED : SME_ESCAPE_PRESSED;
        // Tested before the owner-keys option, so Enter takes this way even when both options are
        // set.
        if (key == VK_RETURN && (m_options & SME_ENTER_KILLFOCUS)) {
            NotifyParent(EN_KILLFOCUS);
            return true;
        }
        if (m_options & SME_OWNER_KEYS) {
            if (!(m_options & SME_OWNER_KEYS_NOTIFY))
                return false;
            NotifyChange(false);
            return true;
        }
        if (key == VK_RETURN)
            MoveToNextTabStop();
        else
            RestoreAndLeave();
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        StepField(key, false, 0);
        m_modified = true;
        return true;
    case VK_HOME: SelectFieldAt(0); return true;
    case VK_END: SelectFieldAt(text.GetLength()); return true;
    case VK_LEFT:
    case VK_RIGHT: {
        const SmpteField field = LocateField(text, start);
        const bool left = key == VK_LEFT;
        const int edgeIndex = left ? 0 : CountFields(text) - 1;
        // In the outermost field the arrow has nowhere to go. With everything selected the keys
        // enter from the far side instead: Left selects the last field, Right the first.
        if (!m_allSelected && field.index == edgeIndex)
            return true;
        if (m_allSelected)
            SelectFieldAt(left ? text.GetLength() : 0);
        else if (start != end && field.index >= 0)
            SelectFieldAt(left ? field.start - 1 : std::min(field.end + 1, text.GetLength()));
        else
            SelectFieldAt(start);
        return true;
    }
    default: return false;
    }
}

// ---- mouse ----------------------------------------------------------------------------------

void CSmpteEdit::OnLButtonDown(UINT flags, CPoint point)
{
    m_pressPoint = point;
    // Cleared before the press is passed on and tested afterwards, so it is set below only if the
    // focus arrived during this press. Such a press selects the whole text instead of starting a
    // drag.
    m_justFocused = false;
    if (m_options & SME_PRESS_TO_PARENT)
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    CZQ_Edit::WindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    if (IsReadOnly())
        return;
    m_digitsTyped = 0;
    RECT client;
    GetClientRect(&client);
    if (PtInRect(&client, point)) {
        if (point.x >= client.right - m_unitButtonWidth)
            OnUnitButton(&point);
        else if (m_justFocused)
            SelectAll();
        else
            BeginFieldDrag(point.y);
    }
    // The base class has already set its own caret for the click, so the full selection has to be
    // put back.
    if (m_allSelected)
        SelectRange(0, Text().GetLength());
}

// Expects the selection start to lie in the field to be dragged already. It is used for a new
// press and again after each carry, when it takes the start value from the newly formatted text.
void CSmpteEdit::BeginFieldDrag(int y)
{
    if (IsReadOnly())
        return;
    int start = 0, end = 0;
    GetSelection(start, end);
    const SmpteField field = LocateField(Text(), start);
    m_dragStartValue = field.value;
    if (field.width == 0)
        return;
    // Must come before OnSetCursor, which shows the drag cursor only for a selected field and not
    // while the whole text counts as selected.
    m_allSelected = false;
    SelectRange(field.start, field.end);
    OnSetCursor();
    m_dragStartY = y;
    SetCapture();
    m_dragging = true;
}

bool CSmpteEdit::OnDragMove(CPoint point)
{
    // Upward is positive: from y 100 to 83 is 17 / 8 = 2 steps. A division of a negative distance
    // also rounds towards zero, so 7 pixels down give none.
    const int steps = (m_dragStartY - point.y) / kDragPixelsPerStep;
    if (!(m_options & SME_FIELD_ONLY)) {
        StepField(0, true, GetKeyState(VK_CONTROL) < 0 ? steps * 10 : steps);
        // StepField has carried into the neighbouring fields, so the drag goes on from here with
        // the new field value.
        if (m_dragStartY == -1)
            BeginFieldDrag(point.y);
        return true;
    }
    const CString text = Text();
    int start = 0, end = 0;
    GetSelection(start, end);
    const SmpteField field = LocateField(text, start);
    if (field.index < 0)
        return false;
    int value = m_dragStartValue + steps;
    // The carry is ignored on purpose of the field-only option: the field stops at its bound and
    // its neighbours keep their values.
    ClampField(CountFields(text) - field.index - 1, value);
    const CString dragged = WriteField(text, field, value);
    if (dragged == text)
        return false;
    SetText(dragged);
    SelectRange(field.start, dragged.GetLength() - (text.GetLength() - field.end));
    m_storedValue = SME_UNSET;
    m_modified = true;
    NotifyChange(false);
    return true;
}

void CSmpteEdit::OnMouseMove(UINT flags, CPoint point)
{
    // The base class does not see these moves, so the edit cannot extend its own text selection
    // during a drag.
    if (m_dragging) {
        OnDragMove(point);
        return;
    }
    RECT client;
    GetClientRect(&client);
    // After a press that selected everything, moving with the button down switches to dragging the
    // field under the mouse. The comparison with the press point matters because Windows can send
    // a mouse move without any movement, which would undo the full selection at once.
    if (m_allSelected && m_pressPoint.x != -1 && point != CPoint(m_pressPoint) && PtInRect(&client, point) &&
        point.x < client.right - m_unitButtonWidth && (flags & MK_LBUTTON)) {
        const int position = LOWORD(CharFromPos(point));
        SelectRange(position, position);
        BeginFieldDrag(point.y);
        return;
    }
    CZQ_Edit::WindowProc(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
}

void CSmpteEdit::OnLButtonUp(UINT flags, CPoint point)
{
    CZQ_Edit::WindowProc(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
    if (m_dragging) {
        if (!(m_options & SME_PRESS_TO_PARENT))
            ReleaseCapture();
        m_dragging = false;
    }
    if (m_options & SME_KILLFOCUS_ON_RELEASE)
        NotifyParent(EN_KILLFOCUS);
}

void CSmpteEdit::OnLButtonDblClk(UINT flags, CPoint point)
{
    CZQ_Edit::WindowProc(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
    if (IsReadOnly())
        return;
    // The next digit starts a fresh entry; leaving shows zero.
    m_allSelected = true;
    // Zero counts as a stored value, since only SME_UNSET stands for none; this is what makes
    // OnEditChar begin again from a formatted zero.
    m_storedValue = 0;
}

BOOL CSmpteEdit::OnSetCursor()
{
    int start = 0, end = 0;
    GetSelection(start, end);
    POINT mouse;
    ::GetCursorPos(&mouse);
    ScreenToClient(&mouse);
    RECT client;
    GetClientRect(&client);
    bool overSelection = false;
    if (m_hasFocus && !m_allSelected && start != end && mouse.x < client.right - m_unitButtonWidth) {
        const int from = PosFromChar(start).x;
        // An edit control gives no position for the index behind its last character, so a
        // selection reaching the text end is taken to extend to the client edge.
        const int to = end < Text().GetLength() ? PosFromChar(end).x : client.right;
        overSelection = mouse.x >= from && mouse.x <= to;
    }
    ::SetCursor(overSelection ? MakeCursorHandle(SME_DRAG_CURSOR) : ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CSmpteEdit::OnMouseWheel(short delta)
{
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Only the sign of the delta counts, so one message makes one key step however far the wheel
    // was turned; with Ctrl it is a page step of 10.
    if (delta > 0)
        OnEditKey(control ? VK_PRIOR : VK_UP);
    else if (delta < 0)
        OnEditKey(control ? VK_NEXT : VK_DOWN);
}
