/*
 * Walks a folder tree into named groups of title files, taking names from translations, from the
 * subject stored in each file, or from the file name. The public scan starts the recursion, in
 * which ScanFolder appends to one shared vector and AddTemplate settles the names. Groups are
 * sorted only after the whole walk, because each folder holds its group by index and a group's
 * name can still change while templates are added.
 */
#include "titles/TitleTemplates.h"

#include "core/PathNames.h"
#include "import/ImportController.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "titles/TitleFiles.h"
#include "titles/TitleSettings.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <strings.h>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr FOURCC CK_ISBJ = mmioFOURCC('I', 'S', 'B', 'J');
constexpr LONG kSubjectLimit = 1024;
// Also the mark of a group still without a name: AddTemplate replaces it when a subject offers
// one.
constexpr const char* kUnnamedGroup = "...";

bool NameBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

std::string TrimmedStart(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

void AddTemplate(TitleTemplateGroup& group, const std::string& path)
{
    std::string name = GetPresetTranslation(path.c_str(), false, false);
    // Only the first "- " is cut and the text on both sides stays: "Intro - Blue" becomes "Intro
    // Blue".
    if (const size_t dash = name.find("- "); dash != std::string::npos)
        name.erase(dash, 2);
    std::string subject = ReadTitleFileSubject(path.c_str());
    // "Sport: Goal" splits into group "Sport" and subject "Goal"; a colon in first place is left
    // in the subject. The first such prefix names an unnamed group, later ones are just removed.
    if (const size_t colon = subject.find(':'); colon != std::string::npos && colon > 0) {
        if (group.name == kUnnamedGroup)
            group.name = subject.substr(0, colon);
        subject = TrimmedStart(subject.substr(colon + 1));
    }
    if (name.empty())
        name = !subject.empty() ? subject : fs::path(path).filename().string();
    group.templates.push_back({name, path});
}

void ScanFolder(const fs::path& folder, int depth, std::vector<TitleTemplateGroup>& groups)
{
    // With the error code, a folder that cannot be opened yields no entries instead of an
    // exception.
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        entries.push_back(entry);
    // Directory order is arbitrary; sorting by path fixes which file is first and so names the
    // group.
    std::sort(entries.begin(), entries.end());
    // An index, not a reference: the recursion below pushes into the same vector and may move its
    // elements. It stays unset until a title file turns up, so other folders add no group.
    std::optional<size_t> own;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(error)) {
            // is_directory follows links, so they are tested separately; a link to a parent folder
            // would otherwise repeat the walk.
            if (depth > 0 && !name.empty() && name[0] != '.' && !entry.is_symlink(error))
                ScanFolder(entry.path(), depth - 1, groups);
            continue;
        }
        const std::string path = entry.path().string();
        if (GetTitleFileKind(path.c_str()) != 2)
            continue;
        if (!own) {
            const std::string category = GetPresetTranslation(path.c_str(), false, true);
            groups.push_back({category.empty() ? kUnnamedGroup : category, {}});
            own = groups.size() - 1;
        }
        AddTemplate(groups[*own], path);
    }
    if (own)
        std::sort(groups[*own].templates.begin(), groups[*own].templates.end(),
                  [](const TitleTemplate& a, const TitleTemplate& b) { return NameBefore(a.name, b.name); });
}

} // namespace

std::vector<TitleTemplateGroup> ScanTitleTemplates(const std::string& root)
{
    std::vector<TitleTemplateGroup> groups;
    if (root.empty())
        return groups;
    ScanFolder(fs::path(ForwardSlashes(root)), kTitleTreeDepth, groups);
    // Folders with equal names stay separate groups, and the stable sort keeps them in walk order.
    std::stable_sort(groups.begin(), groups.end(), [](const TitleTemplateGroup& a, const TitleTemplateGroup& b) {
        return NameBefore(a.name, b.name);
    });
    return groups;
}

std::string ReadTitleFileSubject(const char* path)
{
    HMMIO file = path ? mmioOpen(path, nullptr, MMIO_READ) : nullptr;
    if (!file)
        return {};
    std::string subject;
    MMCKINFO form, chunk;
    if (FindRiffForm(file, FORM_QOWA, &form) && FindChunk(file, form, CK_ISBJ, &chunk)) {
        std::string bytes(static_cast<size_t>(ChunkReadLength(chunk, kSubjectLimit)), '\0');
        if (ReadChunkData(file, chunk, bytes.data(), static_cast<LONG>(bytes.size())) == MMSYSERR_NOERROR)
            subject = bytes.substr(0, bytes.find('\0'));
    }
    (void)mmioClose(file, 0);
    return subject;
}
