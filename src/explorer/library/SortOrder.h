// The order of file-list items by column, and the display text of explorer
// paths in the path box.
#pragma once

#include "explorer/library/FileEntry.h"

#include <locale.h>

#include <string>

// Case-blind collation of names after one locale's rules, held as a locale
// object: sorting never switches the process-wide locale other threads use.
class CFileNameCollation {
public:
    // English rules where the system has them, else the code points of UTF-8.
    CFileNameCollation();
    ~CFileNameCollation();
    CFileNameCollation(const CFileNameCollation&) = delete;
    CFileNameCollation& operator=(const CFileNameCollation&) = delete;
    int Compare(const char* a, const char* b) const;
    // The text's collation key: keys compare byte for byte as their texts
    // collate, so a sort makes each item's key once.
    std::wstring Key(const char* text) const;

private:
    locale_t m_locale;
};

// Negative when a comes first. Column keys: 0 and 4 name, 2 type, 5 size,
// 6 date; name mode 0 sorts by file name, 1 by the items' texts. Drives go
// before folders, folders before files; -1 for a missing item or another key.
int CompareExplorerEntries(const CZQExplorerFileEntryBase* a, const CString& aText, const CZQExplorerFileEntryBase* b,
                           const CString& bText, int column, int nameMode, const CFileNameCollation& collation);

// What the name column sorts an entry by: its text for drives, folders and
// name mode 1, its file name for files in name mode 0.
CString NameSortText(const CZQExplorerFileEntryBase& entry, const CString& text, int nameMode);

// What the name column compares of an entry, made once per sort: drives
// rank first, then folders, then files; equal ranks compare by the key of
// NameSortText.
struct NameSortKey {
    int rank = 0;
    std::wstring key;
};
NameSortKey MakeNameSortKey(const CZQExplorerFileEntryBase& entry, const CString& text, int nameMode,
                            const CFileNameCollation& collation);
int CompareNameSortKeys(const NameSortKey& a, const NameSortKey& b);

// Rewrites an explorer path into the text the path box shows: no prefix for
// file-system forms, levels joined by " >> " for database, album and disc
// forms. False, unchanged, for a path without such a form.
bool FormatPathForDisplay(std::string* path);
