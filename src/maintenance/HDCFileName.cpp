/*
 * Decides what kind of file a path names and whether it lies in one of the program's folders,
 * which together tell the cleaner what is protected. Folder questions collect candidate folders
 * from settings, the registry and sibling programs' ini files, bring them and the path to
 * canonical form, and compare the texts. While a CSearchPathMemo lives on the thread, canonical
 * paths, file statuses and folder lists are kept in it and reused, so changes on disk or in the
 * settings during that time may go unseen. Without a memo each question is worked out anew.
 */
#include "maintenance/HDCFileName.h"

#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "platform/mmio/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>

namespace {

constexpr const char* kMovieProjectKinds[] = {".ZUR", ".MMM", ".MRM", ".MVM", ".MVM"};
constexpr const char* kDiscImageKinds[] = {".VOB", ".BUP", ".IFO", ".AOB", ".PLV"};
constexpr const char* kSampleDataKinds[] = {".HDP", ".AVD", ".H0"};
constexpr const char* kTemplateAndEffectKinds[] = {".VIS", ".TFX", ".TPT", ".VFX", ".M3D", ".T3D"};
constexpr const char* kOwnKinds[] = {".DIP", ".LMS", ".ALB", ".ZAV", ".VIS", ".SYN",
                                     ".TFX", ".TPT", ".VFX", ".M3D", ".T3D"};
constexpr const char* kSiblingsKey = "Software\\ORVEX";
// The work folder of a sibling program below its own folder.
constexpr const char* kSiblingWorkFolder = "Vu Dezor Eduzu";

std::string WithSeparator(std::string folder)
{
    // An empty folder stays empty; adding a separator would turn it into the root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

std::string PathSetting(int kind)
{
    // The result code is dropped. An empty text is harmless to the callers: CanonicalFolders
    // leaves it out and PathLiesInFolder answers false.
    std::string folder;
    (void)GetPathSettingStr(kind, nullptr, &folder, 0);
    return folder;
}

std::vector<std::string> SiblingFolders(const char* subfolder, const char* section, const char* key)
{
    // With a memo the registry and the ini files are read once for each combination of the three
    // arguments; the caller gets a copy of the list.
    CSearchPathMemo* memo = CSearchPathMemo::Current();
    if (!memo) {
        std::vector<std::string> folders;
        CollectSiblingProgramFolders(&folders, subfolder, section, key);
        return folders;
    }
    // The plus sign keeps a null apart from an empty text in the key: null gives "", an empty text
    // gives "+". CollectSiblingProgramFolders treats the two differently.
    const auto text = [](const char* s) { return s ? std::string(1, '+') + s : std::string(); };
    auto [it, added] = memo->siblingFolders.try_emplace({text(subfolder), text(section), text(key)});
    if (added)
        CollectSiblingProgramFolders(&it->second, subfolder, section, key);
    return it->second;
}

// A sibling's folder from its ini, else its folder plus the default; with
// an extra folder name, that below the sibling's folder too.
std::vector<std::string> SiblingWorkFolders(const char* defaultSubfolder, const char* section, const char* key,
                                            const char* extraSubfolder)
{
    std::vector<std::string> folders = SiblingFolders(defaultSubfolder, section, key);
    if (extraSubfolder) {
        // With section and key null, this adds the plain subfolder of each sibling, whatever its
        // ini says.
        std::vector<std::string> extra = SiblingFolders(extraSubfolder, nullptr, nullptr);
        folders.insert(folders.end(), extra.begin(), extra.end());
    }
    return folders;
}

std::string SubfolderName(const char* first, const char* second) { return std::string(first) + "/" + second; }

// One per thread, so a memo serves only the thread that created it and needs no lock.
thread_local CSearchPathMemo* t_searchMemo = nullptr;

// Declared ahead because ResolvePath and CanonicalText call each other: a file's folder is itself
// looked up through the memo.
const std::string& CanonicalText(std::string_view path, std::string& storage);

const struct stat* SeenStatus(const std::string& path)
{
    if (!t_searchMemo)
        return nullptr;
    // Looked up by the path as the caller wrote it, before any conversion.
    const auto it = t_searchMemo->seenStatuses.find(path);
    return it == t_searchMemo->seenStatuses.end() ? nullptr : &it->second;
}

// The canonical form of a path; status gets what lstat saw of it, when it
// exists.
std::string ResolvePath(const std::string& path, std::optional<struct stat>* status = nullptr)
{
    // Most paths are in the system's form already.
    std::string native = std::none_of(path.begin(), path.end(), [](char c) { return c == '\\' || c == ':'; })
                             ? path
                             : ToNativePath(path.c_str());
    std::replace(native.begin(), native.end(), '\\', '/');
    char resolved[PATH_MAX];
    // A link stands for itself: its folder is resolved, never the link.
    struct stat st {};
    const struct stat* seen = SeenStatus(path);
    if (seen)
        st = *seen;
    // A status seen earlier counts as proof that the file exists and saves the system call.
    const bool exists = seen || lstat(native.c_str(), &st) == 0;
    if (status && exists)
        *status = st;
    const bool link = exists && S_ISLNK(st.st_mode);
    // With a memo a file is its remembered folder and its name, which spares
    // resolving the folder's every step again.
    const size_t slash = native.rfind('/');
    if (t_searchMemo && exists && !link && !S_ISDIR(st.st_mode) && slash != std::string::npos && slash > 0) {
        const std::string_view name = std::string_view(native).substr(slash + 1);
        std::string storage;
        const std::string& folder = CanonicalText(std::string_view(native).substr(0, slash), storage);
        if (name != "." && name != ".." && !folder.empty()) {
            std::string joined;
            joined.reserve(folder.size() + 1 + name.size());
            joined += folder;
            // The root already ends in a separator.
            if (folder.back() != '/')
                joined += '/';
            return joined += name;
        }
    }
    // realpath fails when the last part does not exist and would follow a link, so both cases go
    // on to the walk below.
    if (!link && realpath(native.c_str(), resolved))
        return resolved;
    // The deepest folder that exists, canonical, with the rest as written.
    namespace fs = std::filesystem;
    fs::path rest;
    fs::path head = fs::path(native).lexically_normal();
    // Moves one name at a time from head to rest until head resolves. With only "/home/u" present,
    // "/home/u/new/a.txt" makes rest "a.txt", then "new/a.txt", and head "/home/u" resolves; the
    // two are joined again. For a link the first name moved is the link itself, so it is not
    // followed.
    while (!head.empty() && head != head.root_path()) {
        rest = rest.empty() ? head.filename() : head.filename() / rest;
        head = head.parent_path();
        if (realpath(head.c_str(), resolved))
            return (fs::path(resolved) / rest).lexically_normal().string();
    }
    // Reached, for example, by a relative path none of whose folders exist; it is only tidied as
    // text.
    return fs::path(native).lexically_normal().string();
}

} // namespace

// Memos may nest: the new one takes over and remembers the one before it.
CSearchPathMemo::CSearchPathMemo() : m_outer(t_searchMemo) { t_searchMemo = this; }

// Puts the outer memo back, which is right only if memos end on their own thread in the reverse
// order of their creation.
CSearchPathMemo::~CSearchPathMemo() { t_searchMemo = m_outer; }

CSearchPathMemo* CSearchPathMemo::Current() { return t_searchMemo; }

namespace {

// The canonical form of a non-empty path: the memo's own text while a memo
// lives, else the one resolved into storage.
const std::string& CanonicalText(std::string_view path, std::string& storage)
{
    // The result refers to storage here, so the caller must keep storage alive and unchanged while
    // it uses the text.
    if (!t_searchMemo)
        return storage = ResolvePath(std::string(path));
    auto it = t_searchMemo->canonicalPaths.find(path);
    if (it == t_searchMemo->canonicalPaths.end()) {
        std::optional<struct stat> status;
        // This call may itself add the folder's entry to the same map, so the new entry is
        // inserted only afterwards.
        std::string resolved = ResolvePath(std::string(path), &status);
        it = t_searchMemo->canonicalPaths.emplace(path, std::move(resolved)).first;
        // Filed under the canonical text, where StatusOf finds it for CDelFile::ReadStatus; a
        // status already there is kept.
        if (status)
            t_searchMemo->statuses.try_emplace(it->second, *status);
    }
    return it->second;
}

} // namespace

const struct stat* CSearchPathMemo::StatusOf(const std::string& canonical) const
{
    // Expects a path in canonical form; another spelling of the same file finds nothing.
    const auto it = statuses.find(canonical);
    return it == statuses.end() ? nullptr : &it->second;
}

std::string CanonicalPath(const std::string& path)
{
    // Kept empty, so that an empty path is not taken for the current folder.
    if (path.empty())
        return {};
    std::string storage;
    return CanonicalText(path, storage);
}

namespace {

// Whether a canonical path lies in a canonical folder: the folder's text
// and a separator begin the path, and more follows.
bool CanonicalLiesIn(const std::string& full, const std::string& base)
{
    // The base must not be empty. For "/a/b" the length is 5: "/a/b/x" lies in it, "/a/bc/x" does
    // not because its character at index 4 is "c", and "/a/b" itself is too short to count.
    const bool separated = base.back() == '/';
    const size_t length = base.size() + (separated ? 0 : 1);
    return full.size() > length && full.compare(0, base.size(), base) == 0 && (separated || full[base.size()] == '/');
}

// The path is made canonical once for all the folders.
bool InAnyFolder(const std::string& path, const std::vector<std::string>& folders)
{
    if (path.empty())
        return false;
    // Two buffers, because without a memo the text of a folder would overwrite that of the path.
    std::string fullStorage, baseStorage;
    const std::string* full = nullptr;
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const std::string& base = CanonicalText(folder, baseStorage);
        if (base.empty())
            continue;
        // Resolved only when the first usable folder turns up. The pointer is kept over later
        // lookups, so the memo's map must not move its texts when it grows.
        if (!full)
            full = &CanonicalText(path, fullStorage);
        if (CanonicalLiesIn(*full, base))
            return true;
    }
    return false;
}

// The canonical forms of the folders collect gives, the empty ones left
// out; while a memo lives they are made once per question.
template <class Collect>
const std::vector<std::string>& CanonicalFolders(int question, std::vector<std::string>& storage, Collect collect)
{
    const auto make = [&](std::vector<std::string>& out) {
        std::string canonicalStorage;
        for (const std::string& folder : collect())
            if (!folder.empty())
                if (const std::string& canonical = CanonicalText(folder, canonicalStorage); !canonical.empty())
                    out.push_back(canonical);
    };
    // Without a memo the list is built in the caller's storage, which must outlive the returned
    // reference.
    if (!t_searchMemo) {
        make(storage);
        return storage;
    }
    // The number is the only key, so the same number must stand for the same collect function
    // wherever it is used.
    auto [it, added] = t_searchMemo->canonicalFolders.try_emplace(question);
    if (added)
        make(it->second);
    return it->second;
}

bool InCanonicalFolders(const std::string& path, const std::vector<std::string>& folders)
{
    // With no folders the answer is known without resolving the path.
    if (path.empty() || folders.empty())
        return false;
    std::string storage;
    const std::string& full = CanonicalText(path, storage);
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& base) { return CanonicalLiesIn(full, base); });
}

// The questions whose folders are kept.
enum FolderQuestion { kQuestionDiscImages, kQuestionCapture, kQuestionDownload, kQuestionProgram };

// In the folders of the question, with the siblings' or without.
template <class Collect>
bool InFoldersOf(const char* path, FolderQuestion question, bool withSiblings, Collect collect)
{
    // Doubling the question and adding the flag gives each variant its own key: kQuestionCapture
    // is 1, so 2 is without siblings and 3 with them. Sharing one key would answer one variant
    // with the other's folders.
    std::vector<std::string> storage;
    return InCanonicalFolders(
        path, CanonicalFolders(question * 2 + withSiblings, storage, [&] { return collect(withSiblings); }));
}

} // namespace

bool PathLiesInFolder(const std::string& path, const std::string& folder)
{
    // A folder setting left empty contains nothing, rather than everything.
    if (folder.empty() || path.empty())
        return false;
    std::string baseStorage, fullStorage;
    const std::string& base = CanonicalText(folder, baseStorage);
    if (base.empty())
        return false;
    return CanonicalLiesIn(CanonicalText(path, fullStorage), base);
}

std::string GetProgramFilePathString(const char* name, int maxLength)
{
    std::string path = ProgramFilePath(name ? name : "");
    // A limit of 0 or less means no limit. The empty result makes PathLiesInFolder answer false.
    if (maxLength > 0 && int(path.size()) > maxLength)
        path.clear(); // a cut path would name another folder
    return path;
}

// Looks for an ini file with the program's name beside the program; out may be null when only the
// answer matters.
bool ReadSiblingProgramSetting(const char* programFile, const char* section, const char* key, char* out, int size)
{
    if (!programFile || !*programFile)
        return false;
    std::string ini = programFile;
    const size_t slash = ini.find_last_of("/\\");
    const size_t dot = ini.rfind('.');
    // Only a dot after the last separator begins an extension: "/p/Prog.exe" becomes
    // "/p/Prog.ini", and "/p.v1/Prog" keeps its folder and becomes "/p.v1/Prog.ini".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ini.erase(dot);
    ini += ".ini";
    if (!std::filesystem::is_regular_file(ToNativePath(ini.c_str())))
        return false;
    char value[4096] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, ini.c_str());
    // A missing key yields the empty default, so it is treated like a key with an empty value.
    if (!value[0])
        return false;
    if (out && size > 0)
        StrCopySafe(out, value, size_t(size));
    return true;
}

// Adds at most one folder for each sibling program in the registry: the one its ini names, else
// its subfolder, or the program folder itself when all three texts are null. With section and key
// but no subfolder, a sibling whose ini has no value adds nothing. Existing entries of out stay.
void CollectSiblingProgramFolders(std::vector<std::string>* out, const char* subfolder, const char* section,
                                  const char* key)
{
    if (!out)
        return;
    HKEY root = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSiblingsKey, 0, KEY_ENUMERATE_SUB_KEYS, &root) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        char name[256] = {};
        // Set again in each round, since the call replaces it with the name's length.
        DWORD length = sizeof name;
        if (RegEnumKeyEx(root, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY program = nullptr;
        if (RegOpenKeyEx(root, name, 0, KEY_QUERY_VALUE, &program) != ERROR_SUCCESS)
            continue;
        char folder[260] = {}, exe[260] = {};
        // One byte less than the buffers, which are zero-filled, so a value stored without a
        // terminator still ends inside them.
        DWORD type = 0, size = 259;
        const bool hasPath = RegQueryValueEx(program, "ProgramPath", nullptr, &type, reinterpret_cast<BYTE*>(folder),
                                             &size) == ERROR_SUCCESS &&
                             type == REG_SZ;
        // The first query has overwritten size with the length of its own value.
        size = 259;
        const bool hasExe = RegQueryValueEx(program, "ProgramEXE", nullptr, &type, reinterpret_cast<BYTE*>(exe),
                                            &size) == ERROR_SUCCESS &&
                            type == REG_SZ;
        // Closed before the test below, so that skipping an incomplete entry leaks no handle.
        RegCloseKey(program);
        if (!hasPath || !hasExe)
            continue;
        const std::string programFolder = WithSeparator(folder);
        bool appended = false;
        if (section && key) {
            char value[4096] = {};
            if (ReadSiblingProgramSetting((programFolder + exe).c_str(), section, key, value, sizeof value)) {
                out->push_back(value);
                appended = true;
            }
        }
        if (subfolder && !appended)
            out->push_back(WithSeparator(programFolder + subfolder));
        else if (!subfolder && !section && !key)
            out->push_back(programFolder);
    }
    RegCloseKey(root);
}

// A null path becomes an empty name.
CHDCFileName::CHDCFileName(const char* path, int flags) : CProjectFileName(path ? path : ""), m_flags(flags) {}

bool CHDCFileName::HasAnyExtension(const char* const* list, size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        if (HasExtension(list[i]))
            return true;
    return false;
}

bool CHDCFileName::IsMovieProjectKind() const
{
    return HasAnyExtension(kMovieProjectKinds, std::size(kMovieProjectKinds));
}

bool CHDCFileName::IsTemplateOrEffectKind() const
{
    return HasAnyExtension(kTemplateAndEffectKinds, std::size(kTemplateAndEffectKinds));
}

bool CHDCFileName::IsDiscProjectByContent() const
{
    FILE* file = std::fopen(ToNativePath(Path()).c_str(), "rb");
    if (!file)
        return false;
    unsigned char head[16] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Compares the RIFF mark, the form type at offset 8 and the first chunk's name at offset 12;
    // the size field at offset 4 is not looked at. A file shorter than 16 bytes is no disc
    // project.
    return got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "QOWA", 4) == 0 &&
           std::memcmp(head + 12, "MVPH", 4) == 0;
}

bool CHDCFileName::IsForeignFile() const
{
    // The extensions are tested first, so a file is opened only when its name does not already
    // settle the question.
    if (HasAnyExtension(kSampleDataKinds, std::size(kSampleDataKinds)) || IsMovieProjectKind() ||
        HasAnyExtension(kOwnKinds, std::size(kOwnKinds)))
        return false;
    return !IsDiscProjectByContent();
}

bool CHDCFileName::IsDiscImageFile(bool withSiblings) const
{
    // Both the extension and the place must fit; the extension is the cheaper test and goes first.
    if (!HasAnyExtension(kDiscImageKinds, std::size(kDiscImageKinds)))
        return false;
    return InFoldersOf(Path(), kQuestionDiscImages, withSiblings, [](bool siblings) {
        // The temp folder setting is the program's own place for disc images; siblings add theirs
        // from TempDirectory or the default subfolders.
        std::vector<std::string> folders{PathSetting(kWorkFolderTemp)};
        if (siblings)
            for (std::string& f : SiblingWorkFolders(SubfolderName(kSiblingWorkFolder, "Disc Images").c_str(), "Paths",
                                                     "TempDirectory", "Disc Images"))
                folders.push_back(std::move(f));
        return folders;
    });
}

bool CHDCFileName::IsInCaptureFolder(bool withSiblings) const
{
    return InFoldersOf(Path(), kQuestionCapture, withSiblings, [](bool siblings) {
        std::vector<std::string> folders{PathSetting(kWorkFolderCapture)};
        if (siblings)
            for (std::string& f : SiblingWorkFolders(SubfolderName(kSiblingWorkFolder, "My Record").c_str(),
                                                     "VideoCapture", "CaptureDirectory", "My Record"))
                folders.push_back(std::move(f));
        return folders;
    });
}

bool CHDCFileName::IsInDownloadFolder(bool withSiblings) const
{
    return InFoldersOf(Path(), kQuestionDownload, withSiblings, [](bool siblings) {
        std::vector<std::string> folders;
        // The directory may be null, from which no string can be built.
        if (const char* download = GetDownloadDirectory())
            folders.emplace_back(download);
        if (siblings)
            for (std::string& f : SiblingWorkFolders(SubfolderName(kSiblingWorkFolder, "Downloaded Media").c_str(),
                                                     "ZIW", "LastDownloadDirectory", nullptr))
                folders.push_back(std::move(f));
        return folders;
    });
}

bool CHDCFileName::IsInProgramFolder(bool withSiblings) const
{
    return InFoldersOf(Path(), kQuestionProgram, withSiblings, [](bool siblings) {
        // The program's own folders for programs, content and user data; siblings add their whole
        // program folders.
        std::vector<std::string> folders{GetProgramFilePathString("", 0), GetContentFilePath("", 0),
                                         GetUserDataFilePath("", 0)};
        if (siblings)
            for (std::string& f : SiblingFolders(nullptr, nullptr, nullptr))
                folders.push_back(std::move(f));
        return folders;
    });
}

// The order of the tests is the rule. Templates and effects are protected wherever they lie; other
// files only inside a program folder, and there the work folders below are exempt.
bool CHDCFileName::IsProtected(bool withSiblings) const
{
    if (IsTemplateOrEffectKind())
        return true;
    if (!IsInProgramFolder(withSiblings))
        return false;
    // Stands before the exemptions, so a link or a style's audio file stays protected even in an
    // export or capture folder.
    if (PathLiesInFolder(Path(), SaveSampleBase.AudioDirectoryForStyles) || HasExtension(".LNK"))
        return true;
    if (PathLiesInFolder(Path(), PathSetting(kWorkFolderExport)))
        return false;
    // If a path here exceeds 260 characters it comes back empty and matches nothing, so the file
    // stays protected.
    if (PathLiesInFolder(Path(), GetProgramFilePathString("Disc Images", 260)) ||
        PathLiesInFolder(Path(), GetProgramFilePathString("My Record", 260)))
        return false;
    // Without siblings no more folders can exempt the file.
    if (!withSiblings)
        return true;
    // The siblings' work folders lie by default below their program folders, which
    // IsInProgramFolder counted above, so they need an exemption of their own.
    if (InAnyFolder(Path(), SiblingFolders(kSiblingWorkFolder, "Paths", "VipDirectory")) ||
        InAnyFolder(Path(), SiblingFolders("Disc Images", "Paths", "TempDirectory")) ||
        InAnyFolder(Path(), SiblingFolders("My Record", "VideoCapture", "CaptureDirectory")))
        return false;
    return true;
}
