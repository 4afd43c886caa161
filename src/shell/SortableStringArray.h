// String arrays kept in the order of a case-insensitive comparison, also
// sorted by file type (the names of one folder with their find data), and
// a string that can live in object lists.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/mmio/Find.h"

#include <vector>

// A string that is also a class-library object.
class CObjectString : public CObject, public CString {
public:
    using CString::CString;
};

class CSortableStringArray : public CStringArray {
public:
    // Before the first element that compares greater (equal ones stay in
    // front of it); the index it got.
    INT_PTR InsertSorted(const char* text);
    // Neighbour swaps until a pass swaps nothing: stable.
    void Sort();
    // Folders first, then the names by type (the last extension of the list
    // first, names without extension last), by name inside one type; the
    // find data (as long as the names) moves along. Without a list (or with
    // one pattern other than "*") the types are the names' own extensions;
    // with a list, names of other types are removed; the list "*" alone
    // keeps only the folders.
    void SortByFileTypeTooWithWFD(const CStringArray* patterns, std::vector<WIN32_FIND_DATA>* findData);
};

// The first index from `first` on whose element equals (exact) or contains
// the text, letters compared without case; -1 when none.
INT_PTR FindStringInArray(const CStringArray& array, const char* text, INT_PTR first, bool exact);
