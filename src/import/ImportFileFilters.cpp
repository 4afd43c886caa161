/*
 * Builds the filter strings of the import open-file dialogs and shows those dialogs. A string id
 * picks the template text and, through a constant table, the capability bits that select import
 * modules. The handled extensions of the selected modules become patterns, which replace the
 * template's percent sign. The module table is read anew for each filter and nothing is cached
 * here, so without an import controller the module patterns stay empty.
 */
#include "import/ImportFileFilters.h"

#include "core/PathNames.h"
#include "core/StringTable.h"
#include "import/ImportController.h"
#include "audio/RequesterServices.h"

#include <cstring>

namespace {

struct FilterGroup {
    UINT id;
    bool moviePattern; // begins with the movie project pattern
    const char* more;  // a further fixed pattern
    DWORD required;
    DWORD excluded;
};

// clang-format off
const FilterGroup kGroups[] = {
    {FILTER_MOVIES_AND_VIDEOS,   true,  nullptr,  0,                   IPI_CAP_TEST_CONTENT},
    {FILTER_AUDIO,               false, nullptr,  IPI_CAP_AUDIO_GROUP, 0},
    {FILTER_VIDEOS,              false, nullptr,  0,                   IPI_CAP_TEST_CONTENT},
    {FILTER_PHOTOS,              false, nullptr,  IPI_CAP_NOT_EXCLUDED, IPI_CAP_AUDIO_GROUP},
    {FILTER_AUDIO_NO_CD,         false, nullptr,  IPI_CAP_AUDIO_GROUP, IPI_CAP_NOT_AUDIO_FILTER2},
    {FILTER_MOVIES_AND_PROJECTS, true,  "*.MFI;", 0,                   IPI_CAP_TEST_CONTENT},
};
// clang-format on

// The handled lists of the modules of one group, each ending in "|".
std::string GroupList(const FilterGroup* group)
{
    iFileImportController* controller = GetImportController();
    int count = 0;
    if (!controller || FAILED(controller->GetModuleCount(&count)))
        return {};
    // An id without a table row arrives as null: nothing is required then, and just
    // IPI_CAP_NO_FILTER keeps a module out.
    const DWORD required = group ? group->required : 0;
    const DWORD excluded = (group ? group->excluded : 0) | IPI_CAP_NO_FILTER;
    std::string list;
    for (int i = 0; i < count; ++i) {
        IZQVideoImportPlugIn* module = nullptr;
        ImportPlugInInfo info{};
        if (FAILED(controller->GetModule(i, &module, 0)) || !module || FAILED(module->GetPlugInInfo(&info)))
            continue;
        const char* handled = info.ipi_HandledExtensions;
        const DWORD caps = info.ipi_Capabilities;
        // One required bit suffices and one excluded bit rejects. For FILTER_AUDIO_NO_CD the masks
        // are 0x8 and 0x30, so capabilities 0x8 pass while 0x28 fail on the bit 0x20. A list of a
        // single character, such as a lone bar, is skipped.
        if (handled && std::strlen(handled) > 1 && (!required || (caps & required)) && !(caps & excluded)) {
            list += handled;
            if (list.back() != '|')
                list += '|';
        }
        // The texts are freed for rejected modules too; list holds its own copy by now.
        FreeImportPlugInInfoStrings(&info);
    }
    return list;
}

// "A|B|" into "*.A;*.B".
std::string Patterns(std::string list)
{
    // A trailing bar left in place would turn "A|" into "*.A;*.".
    while (!list.empty() && list.back() == '|')
        list.pop_back();
    if (list.empty())
        return {};
    std::string out = "*.";
    for (char c : list)
        out += c == '|' ? std::string(";*.") : std::string(1, c);
    return out;
}

const FilterGroup* FindGroup(UINT id)
{
    for (const FilterGroup& g : kGroups)
        if (g.id == id)
            return &g;
    return nullptr;
}

} // namespace

std::string BuildImportFileFilter(UINT stringId)
{
    const char* text = FindStringTableText(stringId);
    std::string filter = text ? text : "";
    if (stringId == FILTER_CHANNEL_LIST || stringId == FILTER_CHANNEL_LIST2)
        return filter;
    // An id is its own group unless it combines two. Their lists can simply be joined, "JPG|" and
    // "AVI|" giving "JPG|AVI|", because GroupList closes each with a bar.
    std::vector<UINT> groups = {stringId};
    if (stringId == FILTER_PHOTOS_AND_VIDEOS)
        groups = {FILTER_PHOTOS, FILTER_VIDEOS};
    std::string prefix, list;
    for (UINT id : groups) {
        const FilterGroup* group = FindGroup(id);
        if (group && group->moviePattern) {
            prefix += std::string("*") + GetMovieFileExtension() + ";";
            if (group->more)
                prefix += group->more;
        }
        list += GroupList(group);
    }
    // Just the first percent sign is replaced; a template without one, or a missing text, comes
    // back as it is. The prefix goes in front unseparated because its patterns already end in a
    // semicolon.
    const size_t percent = filter.find('%');
    if (percent != std::string::npos)
        filter.replace(percent, 1, prefix + Patterns(list));
    return filter;
}

int AskImportFileName(char* path, const char* title, const char* initialFolder, const char* defaultName, UINT stringId,
                      DWORD flags, void* extra)
{
    if (path)
        *path = 0;
    // Kept in a local so that the c_str pointer stays valid while the dialog runs.
    const std::string filter = BuildImportFileFilter(stringId);
    return GetRequesterServices().AskFileNameEx(path, title, initialFolder, defaultName, filter.c_str(), 1, flags,
                                                extra);
}

int AskImportFileNames(std::vector<std::string>* files, UINT titleId, const char* initialFolder,
                       const char* defaultName, UINT stringId, DWORD flags, void* extra)
{
    const char* title = FindStringTableText(titleId);
    const std::string filter = BuildImportFileFilter(stringId);
    return GetRequesterServices().AskFileNames(files, title ? title : "", initialFolder, defaultName, filter.c_str(),
                                               flags, extra);
}
