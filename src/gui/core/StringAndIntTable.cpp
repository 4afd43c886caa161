/*
 * Translates between flag names and their bits in both directions. The constructor fills one list
 * per window class and one general list that holds all of these rows sorted by name. ParseFlags
 * splits a text at '|' and finds each name in the general list by binary search. The way back goes
 * through ListToText, which walks a class list in its table order, and StyleToText joins the
 * window styles with those of the window's class.
 */
#include "gui/core/StringAndIntTable.h"

#include "core/Logger.h"
#include "gui/core/FlagNameRows.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kParseLimit = 512;
constexpr char kSeparator[] = " | ";

// N is deduced from the array, so rows can be added to a table without changing a count here.
template <size_t N>
void Append(std::vector<CZQStringAndIntTable::Row>& list, const flagnames::Row (&rows)[N])
{
    for (const flagnames::Row& r : rows)
        list.push_back({r.name, r.value});
}

int CompareNames(const char* a, const char* b)
{
    return std::strcmp(a, b); // strcmp compares as unsigned bytes
}

void RemoveTrailingSeparator(CString& out, int lengthBefore)
{
    // 3 is the length of kSeparator and has to change with it. The length check leaves text alone
    // that was there before and had nothing added.
    if (out.GetLength() > lengthBefore)
        out.Truncate(out.GetLength() - 3);
}

} // namespace

CZQStringAndIntTable::CZQStringAndIntTable()
{
    m_general.reserve(800);
    m_window.reserve(20);
    m_button.reserve(30);
    m_static.reserve(30);
    m_edit.reserve(20);
    m_comboBox.reserve(15);
    m_listBox.reserve(15);
    m_scrollBar.reserve(15);

    Append(m_general, flagnames::kGeneral);
    Append(m_window, flagnames::kWindowStyles);
    Append(m_button, flagnames::kButtonStyles);
    Append(m_static, flagnames::kStaticStyles);
    Append(m_edit, flagnames::kEditStyles);
    Append(m_comboBox, flagnames::kComboBoxStyles);
    Append(m_listBox, flagnames::kListBoxStyles);
    Append(m_scrollBar, flagnames::kScrollBarStyles);
    // Only the general list is sorted. The class lists must keep their table order, because
    // ListToText expects the rows of the exclusive styles at the front.
    for (const auto* list : {&m_window, &m_button, &m_static, &m_edit, &m_comboBox, &m_listBox, &m_scrollBar})
        m_general.insert(m_general.end(), list->begin(), list->end());
    // Has to use the same comparison as Lookup, or the binary search would miss names.
    std::stable_sort(m_general.begin(), m_general.end(),
                     [](const Row& a, const Row& b) { return CompareNames(a.name, b.name) < 0; });
}

CZQStringAndIntTable::~CZQStringAndIntTable() = default;

// Case-sensitive binary search. -1 means not found, so a row with the value -1 could not be told
// from a missing one.
int CZQStringAndIntTable::Lookup(const char* name) const
{
    if (!name)
        return -1;
    size_t low = 0;
    size_t high = m_general.size();
    // A value mid can never take, so the first round always compares.
    size_t previous = m_general.size() + 1;
    for (;;) {
        size_t mid = (low + high) / 2;
        // The bounds move to mid itself, so the search is exhausted when mid repeats. With a
        // single row and a greater name, mid is 0 twice and the loop ends. The second test covers
        // an empty table.
        if (mid == previous || mid >= m_general.size())
            return -1;
        int c = CompareNames(name, m_general[mid].name);
        if (c == 0)
            return m_general[mid].value;
        if (c < 0)
            high = mid;
        else
            low = mid;
        previous = mid;
    }
}

// ORs the bits into *result, so the caller sets the starting value. Names worth 1 and 4 joined by
// '|' add 5 to a start of 0. Unknown names are logged and skipped, and the result is still true.
bool CZQStringAndIntTable::ParseFlags(const char* text, int* result) const
{
    if (!text || !*text || !result)
        return false;
    char name[kParseLimit + 1];
    int length = 0;
    // At most 512 characters are read, and a name counts only once its '|' or the terminator is
    // reached.
    for (int i = 0; i < kParseLimit; ++i) {
        char c = text[i];
        if (c == '|' || c == '\0') {
            name[length] = '\0';
            int value = Lookup(name);
            if (value != -1)
                *result |= value;
            else if (length > 0)
                TracePrintf("%s(%d) CZQStringAndIntTable::ParseFlags: WARNING unknown flag name '%s' ignored\n",
                            __FILE__, __LINE__, name);
            length = 0;
            if (c == '\0')
                break;
        } else if (c != ' ' && length < kParseLimit) {
            name[length++] = c;
        }
    }
    return true;
}

// The first headCount rows are alternatives that share the bits of headMask, so at most one of
// them is named. The remaining rows are independent flags, named when all their bits are set; a
// row of value 0 there would always match. Text is appended to out, and headCount must not exceed
// the list's size.
void CZQStringAndIntTable::ListToText(const std::vector<Row>& list, int headCount, DWORD headMask, DWORD style,
                                      CString& out)
{
    int before = out.GetLength();
    for (int i = 0; i < headCount; ++i)
        if ((style & headMask) == static_cast<DWORD>(list[i].value)) {
            out += list[i].name;
            out += kSeparator;
            break;
        }
    for (size_t i = static_cast<size_t>(headCount); i < list.size(); ++i) {
        DWORD bits = static_cast<DWORD>(list[i].value);
        if ((bits & style) == bits) {
            out += list[i].name;
            out += kSeparator;
        }
    }
    RemoveTrailingSeparator(out, before);
}

bool CZQStringAndIntTable::ButtonStyleToText(DWORD style, CString* out) const
{
    if (!out)
        return false;
    // The count and mask describe the front of the button table, so a change to those rows must be
    // matched here. The static and combo box writers depend on their tables in the same way.
    ListToText(m_button, 10, 0xF, style, *out);
    return true;
}

bool CZQStringAndIntTable::StaticStyleToText(DWORD style, CString* out) const
{
    if (!out)
        return false;
    ListToText(m_static, 19, 0x1F, style, *out);
    return true;
}

bool CZQStringAndIntTable::EditStyleToText(DWORD style, CString* out) const
{
    if (!out)
        return false;
    ListToText(m_edit, 0, 0, style, *out);
    return true;
}

bool CZQStringAndIntTable::ComboBoxStyleToText(DWORD style, CString* out) const
{
    if (!out)
        return false;
    ListToText(m_comboBox, 3, 0x3, style, *out);
    return true;
}

bool CZQStringAndIntTable::ListBoxStyleToText(DWORD style, CString* out) const
{
    if (!out)
        return false;
    ListToText(m_listBox, 0, 0, style, *out);
    return true;
}

bool CZQStringAndIntTable::ScrollBarStyleToText(DWORD style, CString* out) const
{
    if (!out)
        return false;
    ListToText(m_scrollBar, 0, 0, style, *out);
    return true;
}

bool CZQStringAndIntTable::ExStyleToText(DWORD exStyle, CString* out) const
{
    if (!out)
        return false;
    // Extended styles have no member list, so their rows are copied for each call.
    std::vector<Row> list;
    list.reserve(std::size(flagnames::kExStyles));
    Append(list, flagnames::kExStyles);
    ListToText(list, 0, 0, exStyle, *out);
    return true;
}

// The same style value is read twice, since window classes give its low bits their own meaning.
// Without a window, or with a class not listed here, only the general window styles are written.
bool CZQStringAndIntTable::StyleToText(DWORD style, CString* out, HWND__* window) const
{
    if (!out)
        return false;
    ListToText(m_window, 0, 0, style, *out);

    CString classText;
    if (window) {
        // Zeroed, so if the call fails the name is empty and matches no class.
        char className[513] = {};
        GetClassName(window, className, sizeof className);
        using Writer = bool (CZQStringAndIntTable::*)(DWORD, CString*) const;
        static const struct {
            const char* name;
            Writer writer;
        } classes[] = {
            {"Button", &CZQStringAndIntTable::ButtonStyleToText},
            {"Static", &CZQStringAndIntTable::StaticStyleToText},
            {"Edit", &CZQStringAndIntTable::EditStyleToText},
            {"ComboBox", &CZQStringAndIntTable::ComboBoxStyleToText},
            {"ListBox", &CZQStringAndIntTable::ListBoxStyleToText},
            {"ScrollBar", &CZQStringAndIntTable::ScrollBarStyleToText},
        };
        for (const auto& c : classes)
            if (std::strcmp(className, c.name) == 0) {
                (this->*c.writer)(style, &classText);
                break;
            }
    }
    // The separator goes in only when both parts have text, so the result neither starts nor ends
    // with one.
    if (out->IsEmpty()) {
        *out = classText;
    } else if (!classText.IsEmpty()) {
        *out += kSeparator;
        *out += classText;
    }
    return true;
}
