/*
 * Copies media from discs and removable drives to a folder on the user's side before they are
 * imported, and names the import types for the usage counter. CopyFromCdrom first offers the
 * source to ImportDvdFolder, which handles complete DVD title sets, and falls back to copying a
 * single file. CopyFromRemovableDrive always copies one file. Both begin with a path in the export
 * folder and may take the target folder from the global multi selection, so that one answer serves
 * a whole batch. InstallDvdCopies hooks these functions into the project file services and
 * RemoveDvdCopies takes them out again.
 */
#include "projectfiles/DvdCopies.h"

#include "projectfiles/DemoProjects.h"
#include "projectfiles/DvdTitleSets.h"
#include "projectfiles/FileCopy.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectFileTexts.h"
#include "projectfiles/ProjectLoader.h"

#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "import/FileInfoCache.h"
#include "model/ModelServices.h"
#include "model/MultiSelection.h"
#include "platform/mmio/FileSystem.h"
#include "model/ExplorerServices.h"
#include "audio/RequesterServices.h"
#include "model/ProjectFileServices.h"
#include "core/UsageCounterServices.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr UINT IDS_DVD_SEGMENT = 7482;
constexpr UINT IDS_COPY_WHOLE_DISC = 7508;
constexpr UINT IDS_COPY_MOVIE = 7509;
constexpr UINT IDS_IMAGE_FOLDER = 7511;
constexpr UINT IDS_FILM = 8380;
constexpr UINT IDS_CHOOSE_FOLDER = 133;
constexpr UINT IDS_PATH_LABEL = 200;
constexpr DWORD kNoMoreQuestions = 0x100000;
constexpr DWORD kInstallation3D = 0x60009;
constexpr int32_t kMorphKind = 206;
constexpr int32_t kTilesKind = 207;
constexpr int kWholeDisc = 1, kThisTitleSet = 2;

std::string Native(const std::string& path) { return ToNativePath(path.c_str()); }

// Callers append a file name directly to the result, so it has to keep its closing separator.
std::string FolderOf(const std::string& path)
{
    char drive[MAX_PATH] = {}, directory[MAX_PATH] = {};
    SplitPathComponents(path.c_str(), drive, directory, nullptr, nullptr);
    return std::string(drive) + directory;
}

std::string TitleOf(const std::string& path) { return NameWithoutExtension(GetFileNameString(path.c_str())); }

// The extension includes its dot and starts at the last one; a name without a dot gives an empty
// string. Only the file name is searched, so dots in folder names do not matter.
std::string ExtensionOf(const std::string& path)
{
    const std::string name = GetFileNameString(path.c_str());
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool NameHasExtension(const std::string& name, const char* extension)
{
    return strcasecmp(ExtensionOf(name).c_str(), extension) == 0;
}

// The names of a folder's files, in name order.
std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error code overload does not throw when the folder cannot be opened; the result is then
    // an empty list.
    for (const auto& e : fs::directory_iterator(Native(folder), ec))
        if (e.is_regular_file(ec))
            names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to give a repeatable one.
    std::sort(names.begin(), names.end());
    return names;
}

// "<prefix>_?.???": a title set file of the prefix.
bool IsOfTitleSet(const std::string& name, const std::string& prefix)
{
    // In "VTS_01_1.VOB", 12 characters long, the second underscore is at index 6 and the dot at 8;
    // the one character between them is the part.
    return name.size() == 12 && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0 && name[6] == '_' &&
           name[8] == '.';
}

bool IsTitleSetName(const std::string& path)
{
    // DvdTitleSetFileName can rewrite the string it gets, so the test runs on a copy.
    std::string copy = path;
    return DvdTitleSetFileName(&copy, false, false, NameHasExtension(path, ".IFO")) == S_OK;
}

bool Exists(const std::string& path) { return FileExists(path.c_str()); }

std::vector<std::string> WholeDiscFiles(const std::string& folder)
{
    std::vector<std::string> list;
    for (const std::string& name : FilesOf(folder)) {
        const std::string path = folder + name;
        const bool titleSet = name.size() == 12 && strncasecmp(name.c_str(), "VTS_", 4) == 0 && IsTitleSetName(path);
        if (titleSet || strcasestr(name.c_str(), ".BUP"))
            list.push_back(path);
    }
    for (const std::string& name : FilesOf(folder))
        if (strncasecmp(name.c_str(), "VIDEO_TS.", 9) == 0 &&
            (strcasestr(name.c_str(), ".IFO") || strcasestr(name.c_str(), ".BUP")))
            list.push_back(folder + name);
    return list;
}

// Steps from part to part until a name has no file or no successor, then adds the information file
// last. The order matters: in DVD mode the parts are appended to one file in just this sequence.
std::vector<std::string> TitleSetFiles(const std::string& firstPart)
{
    std::vector<std::string> list;
    for (std::string part = firstPart; Exists(part);) {
        list.push_back(part);
        if (DvdTitleSetFileName(&part, true, false, false) != S_OK)
            break;
    }
    std::string information = firstPart;
    if (DvdTitleSetFileName(&information, false, true, true) == S_OK && Exists(information))
        list.push_back(information);
    return list;
}

std::string Filtered(std::string name)
{
    // The filter changes the characters in place and needs a buffer ended by a zero.
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    FilterFileNameChars(text.data(), FileNameFilterMode::SingleName);
    return text.data();
}

// A video part "VTS_n_g" with both numbers non-zero and the extension ".VOB".
int VideoPartTitleSet(const std::string& path)
{
    // "VTS_02_1.VOB" gives 2. "VTS_02_0.VOB", the menu of the set, and the .IFO files give 0 and
    // are thereby kept out of the joined film.
    int set = 0, part = 0;
    return NameHasExtension(path, ".VOB") && std::sscanf(TitleOf(path).c_str(), "VTS_%d_%d", &set, &part) == 2 &&
                   set != 0 && part != 0
               ? set
               : 0;
}

// The folder the copy goes into: the remembered one of a running import
// that asks no more, else the user's choice starting at the target's folder.
bool ChooseCopyFolder(const std::string& start, std::string* folder)
{
    MultiSelectionRecord& multi = GlobalMultiSelection();
    if ((multi.options & MULTI_SELECTION_DVD_FOLLOWER) && !multi.rememberedFolder.empty()) {
        *folder = multi.rememberedFolder;
        return true;
    }
    char chosen[MAX_PATH] = {};
    if (!GetRequesterServices().AskDirectory(IDS_CHOOSE_FOLDER, IDS_PATH_LABEL, start.c_str(), chosen,
                                             int(sizeof chosen)))
        return false;
    *folder = chosen;
    // Only a batch remembers the choice; later items whose options carry the follower bit then
    // take it without a question.
    if (multi.batch)
        multi.rememberedFolder = chosen;
    return true;
}

// Gives an empty string when no path can be formed, which both copy functions turn into E_FAIL.
std::string ExportCopyPath(const char* source)
{
    char out[MAX_PATH] = {};
    return CProjectFileName(source).MakeDerivedPath(out, nullptr, FOLDER_EXPORT, 0, 0, nullptr) ? out : "";
}

} // namespace

// A result of 0 leaves the source to the caller, who may copy it another way; 1 means it was dealt
// with here, and only then does *copied tell whether the copy is there. On entry *target must hold
// a path, as its folder is where the folder choice starts.
int ImportDvdFolder(const char* sourcePath, std::string* target, bool* copied)
{
    if (!sourcePath || !target || !copied)
        return 0;
    *copied = false;
    // Drive letters name mapped roots; the copy works on the real paths.
    const std::string native = Native(sourcePath);
    const char* source = native.c_str();
    std::string first = source;
    // The source may be any part of the set; first is rewritten to the first part, and a name that
    // does not fit the pattern is left to the caller.
    if (DvdTitleSetFileName(&first, true, true, false) != S_OK)
        return 0;
    const std::string folder = FolderOf(source);
    // "VTS_01_3" gives the prefix "VTS_01", which the files of the same title set share.
    const std::string prefix = TitleOf(source).substr(0, 6);
    unsigned mask = 0;
    int parts = 0, informationFiles = 0;
    for (const std::string& name : FilesOf(folder)) {
        if (!IsOfTitleSet(name, prefix))
            continue;
        if (NameHasExtension(name, ".VOB"))
            if (const int part = GetDvdVobPart(name)) {
                // One bit per part number lets the check below find gaps. Parts 1, 2 and 3 give
                // mask 7, equal to (1 << 3) - 1; parts 1 and 3 alone give mask 5 against an
                // expected 3.
                mask |= 1u << (part - 1);
                ++parts;
            }
        if (NameHasExtension(name, ".IFO"))
            ++informationFiles;
    }
    // The set must be without gaps and have an information file. The last condition turns away an
    // information file that has no video part beside it.
    if (mask != (1u << parts) - 1 || informationFiles < 1 || parts + informationFiles <= 1)
        return 0;
    if (GetVolumeRoot(source).empty())
        return 0;
    const std::string label = GetVolumeLabel(source);
    const std::string copyFolderName = std::string(LoadResString(IDS_IMAGE_FOLDER)) + label;

    const bool dvdMode = GetExplorerServices().IsExplorerInDvdMode();
    int scope = kThisTitleSet;
    if (!dvdMode) {
        // The first two buttons answer with the values of kWholeDisc and kThisTitleSet. A missing
        // requester counts as 3, which is handled like cancelling.
        scope = (GetRequesterServices().AskThreeButtons
                     ? GetRequesterServices().AskThreeButtons(LoadResString(IDS_DVD_SEGMENT), IDS_COPY_WHOLE_DISC,
                                                              IDS_COPY_MOVIE, kCancelButtonText)
                     : 3);
        if (scope != kWholeDisc && scope != kThisTitleSet)
            return 0;
    }
    const std::vector<std::string> files = scope == kWholeDisc ? WholeDiscFiles(folder) : TitleSetFiles(first);

    std::string base;
    if (!ChooseCopyFolder(FolderOf(*target), &base))
        return 0;
    std::string copyFolder = JoinPathString(base.c_str(), Filtered(copyFolderName).c_str());
    // Outside DVD mode each import gets a folder of its own: if the name is taken, 01 to 99 is
    // appended and the first free one used. In DVD mode the existing folder is used again, so the
    // films of one disc collect there.
    if (!dvdMode && fs::exists(Native(copyFolder))) {
        for (int n = 1; n < 100; ++n) {
            char numbered[16];
            std::snprintf(numbered, sizeof numbered, "%02d", n);
            if (!fs::exists(Native(copyFolder + numbered))) {
                copyFolder += numbered;
                break;
            }
        }
    }
    // The separator may be added only after the numbering; otherwise the digits would name a
    // subfolder.
    copyFolder = WithTrailingSlash(copyFolder);
    std::error_code ec;
    fs::create_directories(Native(copyFolder), ec);
    // The error code of the creation is not looked at, because this test decides for a new folder
    // and an existing one alike.
    if (!fs::is_directory(Native(copyFolder)))
        return 0;

    ULONGLONG bytes = 0;
    for (const std::string& file : files)
        bytes += static_cast<ULONGLONG>(fs::file_size(Native(file), ec) * !ec);
    // Returns 1 with *copied still false, so CopyFromCdrom reports a failure and does not try a
    // single file copy.
    if (!CheckDiskSpace(copyFolder.c_str(), bytes))
        return 1;

    bool ok = true;
    for (size_t i = 0; i < files.size() && ok; ++i) {
        const std::string& file = files[i];
        if (!dvdMode) {
            // Outside DVD mode the files stay separate under their own names, and the target names
            // the copied first part.
            ok = CopyFile64((copyFolder + Filtered(GetFileNameString(file.c_str()))).c_str(), file.c_str(),
                            COPY_CANCELLABLE, 0);
            *target = copyFolder + Filtered(GetFileNameString(first.c_str()));
            continue;
        }
        // In DVD mode only the video parts go into the joined file; for the information file the
        // set is 0.
        const int set = VideoPartTitleSet(file);
        if (!set)
            continue;
        char name[MAX_PATH];
        // The name depends on the label and the set number alone, so all parts of a set lead to
        // the same file, which COPY_APPEND then extends.
        std::snprintf(name, sizeof name, "%s %s %02ld", label.c_str(), LoadResString(IDS_FILM), long(set));
        const std::string joined = copyFolder + Filtered(name) + ExtensionOf(file);
        *target = joined;
        // An existing file counts as an earlier import and is used as it is. The test is limited
        // to the first part because from the second on the file exists through this very loop.
        if (i == 0 && Exists(joined)) {
            *copied = true;
            return 1;
        }
        ok = CopyFile64(joined.c_str(), file.c_str(), COPY_APPEND | COPY_CANCELLABLE, 0);
    }
    *copied = ok;
    return 1;
}

HRESULT CopyFromCdrom(const char* source, std::string* copy)
{
    if (!source || !copy)
        return E_FAIL;
    *copy = ExportCopyPath(source);
    // The export path is needed before ImportDvdFolder runs, since that reads its starting folder
    // from it.
    if (copy->empty())
        return E_FAIL;
    bool copied = false;
    if (ImportDvdFolder(source, copy, &copied))
        return copied ? S_OK : E_FAIL;
    if (!GetRequesterServices().AskDvdVobCopyName(copy, source))
        return E_ABORT;
    // A file already present under the chosen name is taken as the copy and is not written again.
    if (Exists(*copy))
        return S_OK;
    return CopyFile64(copy->c_str(), Native(source).c_str(), COPY_CANCELLABLE, 0) ? S_OK : E_FAIL;
}

HRESULT CopyFromRemovableDrive(const char* source, std::string* copy, DWORD loadOptions)
{
    if (!source || !copy)
        return E_FAIL;
    *copy = ExportCopyPath(source);
    if (copy->empty())
        return E_FAIL;
    MultiSelectionRecord& multi = GlobalMultiSelection();
    std::string folder;
    // The remembered folder goes first, then the export folder if no questions may be asked, and
    // only then the user is asked. Unlike in CopyFromCdrom, an existing file of that name does not
    // end the work early.
    if (!multi.rememberedFolder.empty() && (multi.options & MULTI_SELECTION_DVD_FOLLOWER))
        folder = multi.rememberedFolder;
    else if (loadOptions & kNoMoreQuestions)
        folder = FolderOf(*copy);
    else if (!ChooseCopyFolder(FolderOf(*copy), &folder))
        return E_FAIL;
    // Only the name is the disc's; the folder is the user's, as it stands.
    *copy = JoinPathString(folder.c_str(), Filtered(GetFileNameString(source)).c_str());
    std::error_code ec;
    fs::create_directories(Native(FolderOf(*copy)), ec);
    return CopyFile64(copy->c_str(), Native(source).c_str(), COPY_CANCELLABLE, 0) ? S_OK : E_FAIL;
}

std::string GetTransitionModulePath(int32_t fileKind)
{
    if (fileKind != kMorphKind && fileKind != kTilesKind)
        return {};
    // Both names are read once, at the first call with a valid kind, and kept until the program
    // ends; a setting changed later has no effect before a restart.
    static const std::string morph = ReadInstallationString(kInstallation3D, "3DTransitions", "MorphName", "morph.dll");
    static const std::string tiles = ReadInstallationString(kInstallation3D, "3DTransitions", "TilesName", "tiles.dll");
    char out[MAX_PATH] = {};
    GetProgramFolderPath(out, "RegModule", (fileKind == kMorphKind ? morph : tiles).c_str(), false);
    return out;
}

// The suffixes are added behind the extension, so ExtensionOf returns them with it: a .wav with
// six channels gives ".wav_Surround", and a .jpg with a .jpx beside it ".jpg-jpx". The channel
// count is asked only when there is no such .jpx.
std::string ImportTypeKey(const char* path)
{
    if (!path)
        return {};
    std::string name = path;
    if (NameHasExtension(name, ".jpg") && Exists(PathWithoutExtension(name) + ".jpx"))
        name = PathWithoutExtension(name) + ".jpg-jpx";
    else if (GetFileChannelCount(path, false) > 2)
        name += "_Surround";
    if (CProjectFileName(path).IsMovieFile(0) && IsDemoProject())
        name += "_Demo";
    return ExtensionOf(name);
}

void CountImportType(const char* path)
{
    const std::string key = ImportTypeKey(path);
    // A path without an extension has an empty key and is not counted.
    if (!key.empty())
        GetUsageCounterServices().CountUse(key.c_str(), "IMPORT_TYPES", DWORD(0x10), 1, 1);
}

void InstallDvdCopies()
{
    ProjectFileServices& loader = GetProjectFileServices();
    // These wrappers turn the strings into the character buffers of the service table; the
    // caller's buffer must have room for MAX_PATH characters. The text is also written when the
    // copy fails.
    loader.CopyFromCdrom = [](const char* path, char* copy) {
        std::string out;
        const HRESULT hr = CopyFromCdrom(path, &out);
        StrCopySafe(copy, out.c_str(), MAX_PATH);
        return hr;
    };
    loader.CopyFromRemovableDrive = [](const char* path, char* copy, DWORD loadOptions) {
        std::string out;
        const HRESULT hr = CopyFromRemovableDrive(path, &out, loadOptions);
        StrCopySafe(copy, out.c_str(), MAX_PATH);
        return hr;
    };
    loader.GetTransitionModulePath = [](int kind) {
        // The string is static so that the returned pointer outlives the call; the next call
        // overwrites it, so a caller that needs the path longer must copy it.
        static std::string path;
        path = GetTransitionModulePath(kind);
        return path.c_str();
    };
    loader.CountImportType = [](const char* path, DWORD, DWORD) { CountImportType(path); };
}

// Clears the same four entries that InstallDvdCopies sets; from then on they are null until it is
// called again.
void RemoveDvdCopies()
{
    ProjectFileServices& loader = GetProjectFileServices();
    loader.CopyFromCdrom = nullptr;
    loader.CopyFromRemovableDrive = nullptr;
    loader.GetTransitionModulePath = nullptr;
    loader.CountImportType = nullptr;
}
