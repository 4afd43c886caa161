// The process-wide flag-name table: turns the "|"-joined flag names of skin,
// template and layout files into numbers, and window-style bits back into
// such texts when a layout file is written.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/Types.h"

#include <vector>

struct HWND__;

class CZQStringAndIntTable {
public:
    struct Row {
        const char* name;
        int value;
    };

    CZQStringAndIntTable();
    virtual ~CZQStringAndIntTable();

    // The value of the name in the general list, -1 when absent (so a row
    // whose value is -1 reads as absent too).
    int Lookup(const char* name) const;
    // ORs the named values into result (not cleared); false for an empty
    // text or a missing result. Only the first 512 characters are read.
    bool ParseFlags(const char* text, int* result) const;
    bool ParseFlags(const char* text, int& result) const { return ParseFlags(text, &result); }

    // Each appends names to out and returns false only when out is null.
    bool StyleToText(DWORD style, CString* out, HWND__* window) const;
    bool ExStyleToText(DWORD exStyle, CString* out) const;
    bool ButtonStyleToText(DWORD style, CString* out) const;
    bool StaticStyleToText(DWORD style, CString* out) const;
    bool EditStyleToText(DWORD style, CString* out) const;
    bool ComboBoxStyleToText(DWORD style, CString* out) const;
    bool ListBoxStyleToText(DWORD style, CString* out) const;
    bool ScrollBarStyleToText(DWORD style, CString* out) const;

    int GetRowCount() const { return static_cast<int>(m_general.size()); }

private:
    // headCount rows at the front are an enumeration matched against
    // (style & headMask); the rest are bits that must all be set.
    static void ListToText(const std::vector<Row>& list, int headCount, DWORD headMask, DWORD style, CString& out);

    std::vector<Row> m_general;
    std::vector<Row> m_window;
    std::vector<Row> m_button;
    std::vector<Row> m_static;
    std::vector<Row> m_edit;
    std::vector<Row> m_comboBox;
    std::vector<Row> m_listBox;
    std::vector<Row> m_scrollBar;
};
