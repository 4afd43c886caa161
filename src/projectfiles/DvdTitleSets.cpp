/*
 * Takes title set names apart and builds sibling names from them. Both entry points split the path
 * first and reject a title that fails the same shape test, and neither touches the disk.
 */
#include "projectfiles/DvdTitleSets.h"

#include "core/PathNames.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kTitleLength = 8; // "VTS_" + two characters + "_" + the part digit
constexpr size_t kPrefixLength = 6;

struct TitleSetName {
    char drive[4] = {};
    char directory[260] = {};
    char title[260] = {};
    char extension[260] = {};
};

bool IsTitleSetTitle(const char* title)
{
    // The length is tested first, so the fixed indexes 6 and 7 below lie inside the title.
    return std::strlen(title) == kTitleLength && strncasecmp(title, "VTS_", 4) == 0 && title[kPrefixLength] == '_' &&
           std::isdigit(static_cast<unsigned char>(title[kTitleLength - 1]));
}

} // namespace

HRESULT DvdTitleSetFileName(std::string* path, bool next, bool firstPart, bool informationFile)
{
    if (!path)
        return E_POINTER;
    TitleSetName n;
    SplitPathComponents(path->c_str(), n.drive, n.directory, n.title, n.extension);
    if (!IsTitleSetTitle(n.title) || (!informationFile && strncasecmp(n.extension, ".VOB", 4) != 0))
        return E_FAIL;
    int number = firstPart ? 0 : n.title[kTitleLength - 1] - '0';
    if (next)
        ++number;
    // Without a flag the call is only a check, and the path keeps its spelling.
    if (!next && !firstPart && !informationFile)
        return S_OK;
    // VTS_01_1.VOB with next gives VTS_01_2.VOB; VTS_01_1.VOB with firstPart and informationFile
    // gives VTS_01_0.IFO.
    const std::string title = std::string(n.title, kPrefixLength) + "_" + std::to_string(number);
    *path = MakePathFromComponents(n.drive, n.directory, title.c_str(), informationFile ? ".IFO" : n.extension);
    return S_OK;
}

int GetDvdVobPart(const std::string& path)
{
    TitleSetName n;
    SplitPathComponents(path.c_str(), n.drive, n.directory, n.title, n.extension);
    if (!IsTitleSetTitle(n.title))
        return 0;
    const int part = n.title[kTitleLength - 1] - '0';
    return part >= 1 && part <= 9 ? part : 0;
}
