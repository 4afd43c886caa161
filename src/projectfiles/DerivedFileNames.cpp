/*
 * Derives the names of files that accompany a media or project file: free numbered names, names
 * that carry the source's extension, and the list of possible companions. Nothing is created here;
 * the disk is only asked whether a name exists.
 */
#include "projectfiles/DerivedFileNames.h"

#include "import/ImportController.h"

#include "core/File.h"
#include "core/PathNames.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr int kNumberedNameCount = 1000;

struct PathParts {
    char drive[4] = {};
    char directory[260] = {};
    char title[260] = {};
    char extension[260] = {};
    explicit PathParts(const char* path) { SplitPathComponents(path, drive, directory, title, extension); }
    // Keeps drive and directory, so the names built here stay in the source's folder.
    std::string With(const std::string& newTitle, const char* newExtension) const
    {
        return MakePathFromComponents(drive, directory, newTitle.c_str(), newExtension);
    }
};

} // namespace

bool MakeNumberedFileName(std::string* out, const char* source, const char* extension, bool numberFirst)
{
    if (!out || !source)
        return false;
    const PathParts parts(source);
    const char* ext = extension ? extension : parts.extension;
    // -1 stands for the title itself; numbering starts at 1 after it.
    for (int n = numberFirst ? 0 : -1; n < kNumberedNameCount; n = n < 0 ? 1 : n + 1) {
        char number[8] = {};
        if (n >= 0)
            std::snprintf(number, sizeof number, "%03d", n);
        std::string candidate = parts.With(std::string(parts.title) + number, ext);
        if (!FileExists(candidate.c_str())) {
            *out = std::move(candidate);
            return true;
        }
    }
    // All names are taken; *out keeps its old value.
    return false;
}

bool MakeNumberedTakeName(std::string* out, const char* source)
{
    return MakeNumberedFileName(out, source, ".tak", false);
}

std::string MakeDerivedMediaFileName(const char* path, const char* extension, int mode)
{
    if (!path)
        return {};
    const PathParts parts(path);
    // Mode 1 prefers an existing plain sibling: "a.mp3" gives a.HDP if that file is there, else
    // a_mp3.HDP. The added extension keeps the companions of a.mp3 and a.ogg apart.
    if (mode == 1) {
        std::string sibling = parts.With(parts.title, extension);
        if (FileExists(sibling.c_str()))
            return sibling;
    }
    std::string title = parts.title;
    if (parts.extension[0] == '.') {
        title += '_';
        for (const char* c = parts.extension + 1; *c; ++c)
            title += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return parts.With(title, extension);
}

std::string MakeSampleFileName(const char* path, int mode)
{
    // A wave file only changes its extension, whatever the mode: a.WAV gives a.HDP and not
    // a_wav.HDP.
    if (path && HasExtension(path, ".WAV"))
        return SetFileExtensionString(path, ".HDP");
    return MakeDerivedMediaFileName(path, ".HDP", mode);
}

std::string MakeH0FileName(const char* path, int mode) { return MakeDerivedMediaFileName(path, ".H0", mode); }
std::string MakeAvdFileName(const char* path, int mode) { return MakeDerivedMediaFileName(path, ".AVD", mode); }
std::string MakeWavFileName(const char* path, int mode) { return MakeDerivedMediaFileName(path, ".WAV", mode); }

void CollectMediaFileVariants(const char* path, std::vector<std::string>* list)
{
    if (!path || !list)
        return;
    // The names are listed without asking whether the files exist. The order of the tests counts:
    // a path that IsImportableFile accepts does not reach the .WAV case.
    if (HasExtension(path, ".HDP")) {
        list->push_back(SetFileExtensionString(path, ".WAV"));
        list->push_back(SetFileExtensionString(path, ".H0"));
    } else if (IsImportableFile(path)) {
        list->push_back(MakeAvdFileName(path, 1));
    } else if (HasExtension(path, ".WAV")) {
        list->push_back(SetFileExtensionString(path, ".HDP"));
        list->push_back(SetFileExtensionString(path, ".H0"));
    }
}
