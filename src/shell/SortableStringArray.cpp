/*
 * Keeps string arrays in case-blind order and searches them. Sort and SortByFileTypeTooWithWFD
 * both run through SortAlong, which swaps neighbours and moves the find data and type numbers with
 * the names, so one index means the same entry in each. The file-type sort runs it twice, by name
 * and then by type number, and relies on the second run leaving equal entries as they stand.
 */
#include "shell/SortableStringArray.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr DWORD kDirectoryAttribute = 0x10;
constexpr UINT kFolderNumber = 0xFFFFFFFFu; // sorts before every type

// From the last '.', empty without one.
std::string ExtensionOf(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? dot : "";
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Strictly greater, so equal names never count as out of order. That keeps SortAlong stable and
// lets it end.
bool Greater(const CString& a, const CString& b) { return strcasecmp(a.GetString(), b.GetString()) > 0; }

// Bubble passes over both arrays until none swaps.
template <typename Before>
void SortAlong(CStringArray& names, std::vector<WIN32_FIND_DATA>* data, std::vector<UINT>* numbers, Before before)
{
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (INT_PTR i = 0; i + 1 < names.GetSize(); ++i) {
            if (!before(i + 1, i))
                continue;
            std::swap(names[i], names[i + 1]);
            if (data)
                std::swap((*data)[size_t(i)], (*data)[size_t(i + 1)]);
            if (numbers)
                std::swap((*numbers)[size_t(i)], (*numbers)[size_t(i + 1)]);
            swapped = true;
        }
    }
}

} // namespace

INT_PTR CSortableStringArray::InsertSorted(const char* text)
{
    const CString item(text);
    INT_PTR index = 0;
    // Works only on an array already in order. Inserting "b" into "A", "B", "c" passes the first
    // two and gives index 2.
    while (index < GetSize() && !Greater(GetAt(index), item))
        ++index;
    InsertAt(index, item.GetString());
    return index;
}

void CSortableStringArray::Sort()
{
    SortAlong(*this, nullptr, nullptr, [this](INT_PTR a, INT_PTR b) { return Greater(GetAt(b), GetAt(a)); });
}

void CSortableStringArray::SortByFileTypeTooWithWFD(const CStringArray* patterns,
                                                    std::vector<WIN32_FIND_DATA>* findData)
{
    // Without matching find data nothing happens at all, not even the sort by name.
    if (!findData || INT_PTR(findData->size()) != GetSize())
        return;
    SortAlong(*this, findData, nullptr, [this](INT_PTR a, INT_PTR b) { return Greater(GetAt(b), GetAt(a)); });

    std::vector<std::string> types; // lower-case extensions; the position is the type number
    bool onlyFolders = false, filter = false;
    if (patterns && patterns->GetSize() > 1) {
        filter = true;
        for (const CString& pattern : *patterns)
            types.push_back(Lower(ExtensionOf(pattern.GetString())));
    } else if (patterns && patterns->GetSize() == 1 && std::strcmp(patterns->GetAt(0).GetString(), "*") == 0) {
        onlyFolders = true;
    } else {
        types.push_back("");
        for (const CString& name : *this) {
            const std::string extension = Lower(ExtensionOf(name.GetString()));
            if (!extension.empty() && std::find(types.begin(), types.end(), extension) == types.end())
                types.push_back(extension);
        }
        // The empty type keeps position 0, so names without extension get the lowest number. With
        // .wav and .mp3 present, .mp3 becomes 1 and .wav 2, and .wav is listed first.
        std::sort(types.begin() + 1, types.end());
    }

    std::vector<UINT> numbers;
    for (INT_PTR i = 0; i < GetSize();) {
        if ((*findData)[size_t(i)].dwFileAttributes & kDirectoryAttribute) {
            numbers.push_back(kFolderNumber);
            ++i;
            continue;
        }
        const auto type = std::find(types.begin(), types.end(), Lower(ExtensionOf(GetAt(i).GetString())));
        if (onlyFolders || (filter && type == types.end())) {
            // Name and find data go together, and i stays, because the next entry has moved into
            // this place.
            RemoveAt(i);
            findData->erase(findData->begin() + i);
            continue;
        }
        numbers.push_back(type == types.end() ? 0 : UINT(type - types.begin()));
        ++i;
    }
    // The lambda reads the same vector that SortAlong swaps, so each comparison sees the current
    // order. Higher numbers move forward.
    SortAlong(*this, findData, &numbers, [&numbers](INT_PTR a, INT_PTR b) { return numbers[a] > numbers[b]; });
}

INT_PTR FindStringInArray(const CStringArray& array, const char* text, INT_PTR first, bool exact)
{
    if (!text)
        return -1;
    const std::string wanted = Lower(text);
    // A negative start counts as 0; one past the end finds nothing.
    for (INT_PTR i = std::max<INT_PTR>(first, 0); i < array.GetSize(); ++i) {
        const std::string element = Lower(array.GetAt(i).GetString());
        if (exact ? element == wanted : element.find(wanted) != std::string::npos)
            return i;
    }
    return -1;
}
