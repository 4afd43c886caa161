/*
 * Turns remembered paths that may no longer be right into paths of files that exist now. A finder
 * holds five 260-byte paths: slot 0 is the file in question, the others hint at where it may lie.
 * The path searches build candidates in a fixed order and copy the first hit into the caller's
 * buffer, which must hold 260 bytes. Sample projects are opened as RIFF files, and their header
 * names and checksum chunks decide whether they belong to a media file. FindProjectFile chains the
 * drive, tree, import-folder and relative searches, so the order of its steps decides which of
 * several copies wins.
 */
#include "projectfiles/ProjectFinder.h"

#include "projectfiles/FileChecksum.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/LoadFileMissing.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <strings.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Null until a writer is installed, and null again when SetImportedWaveWriter is given null;
// WriteImportedWave then answers MMIOERR_CANNOTWRITE.
std::atomic<ImportedWaveWriter> g_waveWriter{nullptr};

// Holds the 16-byte checksum of the file named in the header's original-name field, while CK_MCSO
// holds that of the media file itself.
constexpr FOURCC CK_MCAO = mmioFOURCC('m', 'c', 'a', 'o');

// A 260-byte text field of the header, always terminated.
std::string FieldText(const BYTE* header, int offset)
{
    // The extra byte stays zero, so a field that uses all its 260 bytes still ends in a
    // terminator.
    char text[261] = {};
    std::memcpy(text, header + offset, 260);
    return text;
}

// A candidate path in a folder given by a derived-path kind.
bool Derived(const char* path, int folderKind, int nameKind, int extKind, const char* folderPath, char* out)
{
    // MakeDerivedPath reports success with exactly 1; with any other answer the candidate must not
    // be used.
    CProjectFileName name(path);
    return name.MakeDerivedPath(out, nullptr, folderKind, nameKind, extKind, folderPath) == 1;
}

std::string FileNameOf(const char* path)
{
    char name[MAX_PATH] = {};
    GetFileNameFromPath(path, name);
    return name;
}

// The folder names of a path's directory, outermost first.
std::vector<std::string> FolderNames(const char* path)
{
    // The directory part "/a/b/" gives "a" and "b". Leading or doubled separators add no empty
    // names.
    std::vector<std::string> names;
    char dir[MAX_PATH] = {};
    SplitPathComponents(path, nullptr, dir, nullptr, nullptr);
    std::string part;
    // The terminator is handled like a separator, so a last name without a trailing separator is
    // stored before the loop ends.
    for (const char* c = dir;; ++c) {
        if (!*c || IsPathSeparator(*c)) {
            if (!part.empty())
                names.push_back(part);
            part.clear();
            if (!*c)
                break;
        } else
            part += *c;
    }
    return names;
}

std::string Join(std::string folder, const std::string& name)
{
    // An empty folder gets no separator: the result is the bare name, relative to the current
    // directory, not a file in the root. Callers that don't want that must skip empty folders.
    if (!folder.empty() && !IsPathSeparator(folder.back()))
        folder += '/';
    return folder + name;
}

} // namespace

void SetImportedWaveWriter(ImportedWaveWriter writer) { g_waveWriter = writer; }

MMRESULT WriteImportedWave(const char* target, const char* source, int option)
{
    // The pointer is read once, so the test and the call see the same writer even if another
    // thread replaces it in between.
    ImportedWaveWriter writer = g_waveWriter;
    return writer ? writer(target, source, option) : MMIOERR_CANNOTWRITE;
}

CProjectFinder::CProjectFinder(const char* p0, const char* p1, const char* p2, const char* p3, const char* p4)
{
    const char* in[5] = {p0, p1, p2, p3, p4};
    for (int i = 0; i < 5; ++i)
        StrCopySafe(m_Paths.path[i], in[i], 260);
}

CProjectFinder::CProjectFinder(const ProjectFinderPaths& paths) : m_Paths(paths)
{
    // The struct arrives as raw arrays, so each path is cut at its last byte; the searches read
    // them as terminated strings.
    for (auto& p : m_Paths.path)
        p[259] = 0;
}

// Fills slot 0 only. The steps that need another slot test its first character and are passed
// over.
CProjectFinder::CProjectFinder(const CProjectFileName& name) : CProjectFinder(name.Path()) {}

bool CProjectFinder::IsExistingFile(const char* path)
{
    // The cheap text tests come first. A lone backslash and a directory are refused, so a hit can
    // be opened as a file.
    return path && *path && std::strcmp(path, "\\") != 0 && !IsDirectory(path) && FileExists(path);
}

// Decides whether the user has to confirm a match. A 5000-byte media file written after the sample
// project gives true; one of 2048 bytes gives false whatever its date.
bool CProjectFinder::RestsOnPartialChecksum(const char* sampleProject, const char* media)
{
    constexpr uintmax_t kWholeFileChecksum = 2048; // head and tail kilobytes meet
    std::error_code ec, ecTime;
    const uintmax_t size = fs::file_size(media, ec);
    if (ec || size <= kWholeFileChecksum)
        return false;
    const auto mediaWritten = fs::last_write_time(media, ec);
    const auto projectWritten = fs::last_write_time(sampleProject, ecTime);
    // Equal times count as unchanged, and a time that can't be read gives false, so no question is
    // asked then.
    return !ec && !ecTime && mediaWritten > projectWritten;
}

// For each folder kind the two exact names are tried before the pattern. Option 0x20000 leaves out
// the exact names and 0x10000 the pattern; with both set nothing is tested and the answer is
// E_PROJECT_NOT_LOADED. A file of the right name counts only when IsSampleProjectOfMedia accepts
// it, and out is written only on success.
HRESULT CProjectFinder::FindSampleProjectOfMedia(char* out, DWORD, DWORD options)
{
    const char* media = m_Paths.path[0];
    for (int folderKind : {FOLDER_OWN2, FOLDER_HD_WORK, FOLDER_EXPORT}) {
        char candidate[MAX_PATH];
        if (!(options & 0x20000)) {
            if (Derived(media, folderKind, NAME_WITH_EXTENSION, EXT_HDP, nullptr, candidate) &&
                IsSampleProjectOfMedia(candidate, media)) {
                StrCopySafe(out, candidate, 260);
                return S_OK;
            }
            if (Derived(media, folderKind, 0, EXT_HDP, nullptr, candidate) &&
                IsSampleProjectOfMedia(candidate, media)) {
                StrCopySafe(out, candidate, 260);
                return S_OK;
            }
        }
        if (!(options & 0x10000) &&
            Derived(media, folderKind, NAME_WITH_EXTENSION_PATTERN, EXT_HDP, nullptr, candidate) &&
            FindMatchingSampleProject(out, candidate, media))
            return S_OK;
    }
    return E_PROJECT_NOT_LOADED;
}

int CProjectFinder::FindMatchingSampleProject(char* out, const char* pattern, const char* media)
{
    char folder[MAX_PATH] = {}, mask[MAX_PATH] = {};
    SplitPath(pattern, folder, mask);
    std::error_code ec;
    std::vector<std::string> names;
    // A folder that can't be opened leaves the list empty through ec. The mask ignores case, and a
    // pattern without a folder searches the current directory.
    for (const fs::directory_entry& e : fs::directory_iterator(folder[0] ? folder : ".", ec))
        if (e.is_regular_file(ec) && fnmatch(mask, e.path().filename().c_str(), FNM_CASEFOLD) == 0)
            names.push_back(e.path().string());
    // Directory order is unspecified; sorting makes the same sample project win each time when
    // several match.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        if (IsSampleProjectOfMedia(n.c_str(), media)) {
            StrCopySafe(out, n.c_str(), 260);
            return 1;
        }
    return 0;
}

// The header must name the media file, as its source or as its original, and the checksums then
// confirm it. Answers 1 for a match and 0 otherwise, also for null arguments and for files that
// can't be opened or hold no QOWA form.
int CProjectFinder::IsSampleProjectOfMedia(const char* sampleProject, const char* media)
{
    if (!sampleProject || !media)
        return 0;
    HMMIO file = mmioOpen(sampleProject, nullptr, MMIO_READ | MMIO_DENYNONE);
    if (!file)
        return 0;
    MMCKINFO form;
    bool seenHeader = false, namesMatch = false, seenSo = false, soPassed = false, seenAo = false, aoPassed = false;
    // Set when the media file matches the original name and not the source name; the CK_MCSO
    // checksum is then taken as passed without being read.
    bool soByName = false;
    std::string original;
    // Stays -1 while the walk gathers facts; 0 is a final refusal that overrides them.
    int answer = -1;
    if (FindRiffForm(file, FORM_QOWA, &form)) {
        WalkChunks(
            file, form,
            [&](const MMCKINFO& ck) {
                // Only the first header counts. The checksum branch uses original and soByName, so
                // it relies on the header standing before the checksum chunks.
                if (ck.ckid == CK_SHDP && !seenHeader) {
                    BYTE header[SAMPLE_HEADER_SIZE] = {};
                    static_cast<void>(
                        ReadChunkData(file, ck, header, SAMPLE_HEADER_SIZE)); // a short header reads as zeros
                    seenHeader = true;
                    original = FieldText(header, SHDP_ORIGINAL_NAME_OFFSET);
                    const std::string source = FieldText(header, SHDP_SOURCE_NAME_OFFSET);
                    // The source name is tested first. When both fields name the media file,
                    // soByName stays false and the CK_MCSO checksum has to agree.
                    if (SamePath(source.c_str(), media))
                        namesMatch = true;
                    else if (SamePath(original.c_str(), media)) {
                        namesMatch = true;
                        soByName = true;
                    }
                } else if (ck.ckid == CK_MCSO || ck.ckid == CK_MCAO) {
                    const bool so = ck.ckid == CK_MCSO;
                    (so ? seenSo : seenAo) = true;
                    if (!(so && soByName)) {
                        const char* of = so ? media : original.c_str();
                        CFileChecksum mine;
                        // If the checksum can't be computed, for instance because the original
                        // file is gone, the passed flag stays false and the chunk counts as failed
                        // below.
                        if (SUCCEEDED(mine.Compute(of, FindProjektByPath(of)))) {
                            CFileChecksum stored;
                            // A checksum chunk of the wrong size, or one cut short, refuses the
                            // sample project outright and ends the walk.
                            if (ck.cksize != 16 || mmioRead(file, reinterpret_cast<char*>(stored.m_Words), 16) != 16) {
                                answer = 0;
                                return false;
                            }
                            (so ? soPassed : aoPassed) = mine.IsEqual(stored) == 1;
                        }
                    } else
                        soPassed = true;
                }
                // The walk ends early once the header and both checksums have been seen; a file
                // lacking one of them is walked to its end.
                return !(seenHeader && seenSo && seenAo);
            },
            ChunkBounds::Lenient);
    }
    mmioClose(file, 0);
    if (answer == 0)
        return 0;
    if (!seenHeader || !namesMatch)
        return 0;
    // Matched by the original name: a CK_MCAO checksum, if there is one, must have passed.
    if (soByName)
        return (!seenAo || aoPassed) ? 1 : 0;
    // Matched by the source name without CK_MCSO: the name alone is enough if the file has no
    // checksum at all, but a lone CK_MCAO says nothing about this media file and refuses it.
    if (!seenSo)
        return seenAo ? 0 : 1;
    return soPassed && (!seenAo || aoPassed) ? 1 : 0;
}

// Answers S_OK when the named media is in place, E_FINDER_MEDIA_MOVED when it was found in another
// folder, E_FINDER_SOURCE_ONLY when only a source that is not a wave is known, and
// E_PROJECT_NOT_LOADED otherwise. With sourceSwitch the source name stands for the media name.
// Both outputs may be null.
HRESULT CProjectFinder::Find(char* mediaOut, bool sourceSwitch, char* pathOut)
{
    HMMIO file = mmioOpen(m_Paths.path[0], nullptr, MMIO_READ | MMIO_DENYNONE);
    if (!file)
        return E_PROJECT_NOT_LOADED;
    std::string mediaName, sourceName;
    bool found = false;
    MMCKINFO form;
    if (FindRiffForm(file, FORM_QOWA, &form)) {
        WalkChunks(
            file, form,
            [&](const MMCKINFO& ck) {
                if (ck.ckid == CK_SHDP) {
                    BYTE header[SAMPLE_HEADER_SIZE] = {};
                    static_cast<void>(
                        ReadChunkData(file, ck, header, SAMPLE_HEADER_SIZE)); // a short header reads as zeros
                    const std::string source = FieldText(header, SHDP_SOURCE_NAME_OFFSET);
                    if (sourceSwitch)
                        mediaName = source;
                    else {
                        mediaName = FieldText(header, SHDP_ORIGINAL_NAME_OFFSET);
                        // A sample project without an original name falls back to its own sample
                        // name.
                        if (mediaName.empty())
                            mediaName = FieldText(header, SHDP_SAMPLE_NAME_OFFSET);
                    }
                    if (!source.empty())
                        sourceName = source;
                    // A header whose media file is missing doesn't end the walk; a later header
                    // chunk may still name one that exists.
                    found = !mediaName.empty() && IsExistingFile(mediaName.c_str());
                }
                return !found;
            },
            ChunkBounds::Lenient);
    }
    mmioClose(file, 0);
    char media[MAX_PATH] = {};
    StrCopySafe(media, mediaName.c_str(), sizeof media);
    HRESULT answer = found ? S_OK : E_PROJECT_NOT_LOADED;
    if (!found) {
        // FindMediaBesideProject overwrites media with each candidate it tries, so after a miss
        // the branches below must fill it again.
        if (!mediaName.empty() && FindMediaBesideProject(media) == S_OK)
            answer = E_FINDER_MEDIA_MOVED;
        else if (!sourceName.empty()) {
            StrCopySafe(media, sourceName.c_str(), sizeof media);
            // A wave source is the media itself: found only when it is there,
            // or a moved one would be loaded as if present and fail as damage.
            if (!HasExtension(media, ".WAV"))
                answer = E_FINDER_SOURCE_ONLY;
            else if (IsExistingFile(media))
                answer = S_OK;
        } else
            StrCopySafe(media, mediaName.c_str(), sizeof media);
    }
    if (mediaOut)
        StrCopySafe(mediaOut, media, 260);
    // pathOut gets the recorded media name even when mediaOut names a new place. For a source
    // without a media name it gets the wave path derived from the source, the same one
    // MakeWaveNameForMedia builds.
    if (pathOut) {
        if (!mediaName.empty())
            StrCopySafe(pathOut, mediaName.c_str(), 260);
        else if (answer == E_FINDER_SOURCE_ONLY)
            Derived(sourceName.c_str(), FOLDER_OWN, NAME_WITH_EXTENSION, EXT_WAV, nullptr, pathOut);
        else
            pathOut[0] = 0;
    }
    return answer;
}

// path is both input and output: only its file name is kept, and each attempt overwrites it. On
// failure it holds the last candidate tried, not the name passed in.
HRESULT CProjectFinder::FindMediaBesideProject(char* path)
{
    const std::string name = FileNameOf(path);
    std::vector<std::string> folders;
    folders.push_back(GetDirectoryString(m_Paths.path[0]));
    char folder[MAX_PATH];
    GetDerivedFolder(FOLDER_HD_WORK, folder, sizeof folder);
    folders.push_back(folder);
    if (m_Paths.path[1][0])
        folders.push_back(GetDirectoryString(m_Paths.path[1]));
    GetDerivedFolder(FOLDER_ALT_IMPORT, folder, sizeof folder);
    folders.push_back(folder);
    for (const std::string& f : folders) {
        // An empty folder would make the candidate a bare name and test the current directory.
        if (f.empty())
            continue;
        const std::string candidate = Join(f, name);
        StrCopySafe(path, candidate.c_str(), 260);
        if (IsExistingFile(path))
            return S_OK;
    }
    return E_PROJECT_NOT_LOADED;
}

// Keeps the path and changes the drive: "D:/Media/a.wav" is tried as "C:/Media/a.wav", then on E:
// and so on up to Y:. Paths that don't begin with a letter and a colon are refused at once.
HRESULT CProjectFinder::SearchDrives(char* out)
{
    const char* path = m_Paths.path[0];
    if (!(std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'))
        return E_PROJECT_NOT_LOADED;
    const char own = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    for (char letter = 'C'; letter <= 'Y'; ++letter) {
        if (letter == own || GetDriveRoot(letter).empty())
            continue;
        char root[4] = {letter, ':', '/', 0};
        // A negative answer passes over a drive whose free space can't be told.
        if (GetDriveFreeBytes(root) < 0)
            continue;
        std::string candidate = std::string(1, letter) + (path + 1);
        if (IsExistingFile(candidate.c_str())) {
            StrCopySafe(out, candidate.c_str(), 260);
            return S_OK;
        }
    }
    return E_PROJECT_NOT_LOADED;
}

// Walks depth first and tests a folder before its subfolders. The first call passes level 0, so
// depthLimit 2 covers the folder, its subfolders and theirs; -1 sets no limit.
HRESULT CProjectFinder::SearchFolderTree(char* out, char* candidate, int depthLimit, int level)
{
    if (depthLimit != -1 && depthLimit < level)
        return E_PROJECT_NOT_LOADED;
    if (IsExistingFile(candidate)) {
        StrCopySafe(out, candidate, 260);
        return S_OK;
    }
    const std::string folder = GetDirectoryString(candidate);
    const std::string name = FileNameOf(candidate);
    std::error_code ec;
    std::vector<std::string> subfolders;
    // Links to folders are left out, as one pointing back up the tree would make the recursion
    // circle.
    for (const fs::directory_entry& e : fs::directory_iterator(folder.empty() ? "." : folder, ec))
        if (e.is_directory(ec) && !e.is_symlink(ec))
            subfolders.push_back(e.path().string());
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& sub : subfolders) {
        char next[MAX_PATH];
        StrCopySafe(next, Join(sub, name).c_str(), sizeof next);
        if (SearchFolderTree(out, next, depthLimit, level + 1) == S_OK)
            return S_OK;
    }
    return E_PROJECT_NOT_LOADED;
}

// Rebuilds the tail of slot 2's directory below another folder. With slot 2 "/old/Trip/Day1/x.wav"
// and folder "/new", it tries "/new/Day1" and then "/new/Trip/Day1", each with the file name of
// slot 0.
HRESULT CProjectFinder::FindBelowFolder(char* out, const char* folder)
{
    if (!folder || !*folder)
        return E_FAIL;
    std::vector<std::string> names = FolderNames(m_Paths.path[2]);
    const std::string file = FileNameOf(m_Paths.path[0]);
    for (size_t taken = 0; taken < names.size(); ++taken) {
        // The name taken from the end, with those taken before below it.
        const size_t at = names.size() - 1 - taken;
        std::string base = Join(folder, names[at]);
        // Without the topmost name below the folder the longer path can't exist, so the file test
        // is spared.
        if (!IsDirectory(base.c_str()))
            continue;
        for (size_t i = at + 1; i < names.size(); ++i)
            base = Join(base, names[i]);
        const std::string candidate = Join(base, file);
        if (IsExistingFile(candidate.c_str())) {
            StrCopySafe(out, candidate.c_str(), 260);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CProjectFinder::SearchImportFolders(char* out, ProjektInfo* project)
{
    const std::string file = FileNameOf(m_Paths.path[0]);
    const char* alternate = GetAlternateImportDirectory();
    char work[MAX_PATH];
    GetDerivedFolder(FOLDER_HD_WORK, work, sizeof work);
    // The alternate folder is passed over when it is the working folder under another spelling of
    // case.
    if (alternate && *alternate && strcasecmp(alternate, work) != 0) {
        const std::string candidate = Join(alternate, file);
        if (IsExistingFile(candidate.c_str())) {
            StrCopySafe(out, candidate.c_str(), 260);
            return S_OK;
        }
    }
    // Without a project there are no remembered import folders, and the last attempt below the
    // file's own folder is left out too.
    if (!project)
        return E_PROJECT_NOT_LOADED;
    // The index is the position in the remembered paths; it must start at 0 and be handed back
    // unchanged to each call.
    int32_t index = 0;
    char folder[260];
    while (CImportPathMemory::GetNextPathOfProject(folder, &index, project) == S_OK) {
        const std::string candidate = Join(folder, file);
        if (IsExistingFile(candidate.c_str())) {
            StrCopySafe(out, candidate.c_str(), 260);
            return S_OK;
        }
        if (FindBelowFolder(out, folder) == S_OK)
            return S_OK;
    }
    return FindBelowFolder(out, GetDirectoryString(m_Paths.path[0]).c_str()) == S_OK ? S_OK : E_PROJECT_NOT_LOADED;
}

// Looks for the old folder structure beside slot 1's file. With slot 1 in "/proj" and slot 0
// "/a/b/c.wav" it tries "/proj/b/c.wav" and then "/proj/a/b/c.wav", over at most 31 folder names.
HRESULT CProjectFinder::FindByRelativeFolders(char* out)
{
    if (!m_Paths.path[1][0])
        return E_PROJECT_NOT_LOADED;
    const std::string base = GetDirectoryString(m_Paths.path[1]);
    const std::string file = FileNameOf(m_Paths.path[0]);
    std::vector<std::string> names = FolderNames(m_Paths.path[0]);
    std::string relative;
    for (size_t step = 0; step < names.size() && step < 31; ++step) {
        relative = relative.empty() ? names[names.size() - 1 - step] : Join(names[names.size() - 1 - step], relative);
        std::string candidate = Join(Join(base, relative), file);
        if (IsExistingFile(candidate.c_str())) {
            StrCopySafe(out, candidate.c_str(), 260);
            return S_OK;
        }
        // At each depth an Ogg file of the same name may stand in for a missing wave, before a
        // longer tail is tried.
        if (HasExtension(candidate.c_str(), ".WAV")) {
            candidate = SetFileExtensionString(candidate.c_str(), ".OGG");
            if (IsExistingFile(candidate.c_str())) {
                StrCopySafe(out, candidate.c_str(), 260);
                return S_OK;
            }
        }
    }
    return E_PROJECT_NOT_LOADED;
}

HRESULT CProjectFinder::FindProjectFile(char* out, DWORD* flags, DWORD options, ProjektInfo* project)
{
    const char* path0 = m_Paths.path[0];
    // Taken once at the start; a null flags pointer counts as no flags set.
    const DWORD loadFlags = flags ? *flags : 0;
    auto accept = [&](const char* candidate) {
        if (!IsExistingFile(candidate))
            return false;
        StrCopySafe(out, candidate, 260);
        return true;
    };
    char candidate[MAX_PATH];
    if (m_Paths.path[1][0] && Derived(path0, FOLDER_GIVEN, 0, 0, m_Paths.path[1], candidate) && accept(candidate))
        return S_OK;
    if (m_Paths.path[4][0] && accept(Join(m_Paths.path[4], FileNameOf(path0)).c_str()))
        return S_OK;
    for (int kind : {FOLDER_EXPORT, FOLDER_PROGRAM}) {
        char folder[MAX_PATH];
        GetDerivedFolder(kind, folder, sizeof folder);
        if (folder[0] && accept(Join(folder, FileNameOf(path0)).c_str()))
            return S_OK;
    }
    if (SearchDrives(out) == S_OK)
        return S_OK;
    const char* slides = GetSlideDirectory();
    if (slides && *slides) {
        // The slide folder is searched at most two levels down, and the first hit in sorted order
        // wins.
        StrCopySafe(candidate, Join(slides, FileNameOf(path0)).c_str(), sizeof candidate);
        if (SearchFolderTree(out, candidate, 2, 0) == S_OK)
            return S_OK;
    }
    // This step creates a file: with 0x80 the wave is written anew from the loaded project of slot
    // 3. The target is slot 0 without its part number, so out may differ from the name asked for.
    if (loadFlags & 0x80) {
        CProjectFileName name(path0);
        if (name.GetIndexSuffix() > 0)
            name.StripIndexSuffix();
        if (WriteImportedWave(name.Path(), m_Paths.path[3], 1) == MMSYSERR_NOERROR) {
            StrCopySafe(out, name.Path(), 260);
            return S_OK;
        }
    }
    // Slot 2 is a whole replacement file, not a folder hint. When it stands in for an ".HDP" file,
    // 0x40 is added to tell the caller that out is something else than the sample project; option
    // 0x800 forbids the replacement.
    if (m_Paths.path[2][0] && !(options & 0x800) && IsExistingFile(m_Paths.path[2])) {
        StrCopySafe(out, m_Paths.path[2], 260);
        if (HasExtension(path0, ".HDP") && flags)
            *flags |= 0x40;
        return S_OK;
    }
    if (SearchImportFolders(out, project) == S_OK)
        return S_OK;
    HRESULT kept = FindByRelativeFolders(out);
    if (kept == S_OK)
        return S_OK;
    // For a missing sample project its audio is looked for beside slot 1, first as a wave and then
    // as Ogg. The name comes from slot 2 if that is longer than one character, otherwise from slot
    // 0.
    if (HasExtension(path0, ".HDP") && m_Paths.path[1][0]) {
        std::string file = std::strlen(m_Paths.path[2]) > 1 ? FileNameOf(m_Paths.path[2]) : FileNameOf(path0);
        const std::string folder = GetDirectoryString(m_Paths.path[1]);
        for (const char* ext : {".WAV", ".OGG"})
            if (accept(SetFileExtensionString(Join(folder, file).c_str(), ext).c_str()))
                return S_OK;
    }
    const char* altHd = GetAlternateHDDirectory();
    if (altHd && *altHd && accept(Join(altHd, FileNameOf(path0)).c_str()))
        return S_OK;
    // These two kinds may stay at their recorded path, which is tried as it is.
    if ((HasExtension(path0, ".VIS") || HasExtension(path0, ".SYN")) && accept(path0))
        return S_OK;
    if (loadFlags & 0x100) {
        StrCopySafe(candidate, path0, sizeof candidate);
        if (SearchFolderTree(out, candidate, -1, 0) == S_OK)
            return S_OK;
        StrCopySafe(candidate, path0, sizeof candidate);
        kept = SearchFolderTree(out, candidate, -1, 0);
        if (kept == S_OK)
            return S_OK;
    }
    return kept;
}

// Looks first for a project loaded under this file name, then for a loaded sample project that
// belongs to the media file. A null filter accepts each project.
HRESULT CProjectFinder::FindProjectOfFile(ProjektInfo** out, ProjectFilter filter, int parts, int)
{
    if (!out)
        return E_POINTER;
    if (ProjektInfo* p = FindLoadedProjectOfFile(m_Paths.path[0], filter, parts)) {
        *out = p;
        return S_OK;
    }
    if (!SampleBase)
        return E_PROJECT_NOT_LOADED;
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p)) {
        if (filter && !filter(p))
            continue;
        const std::string file = JoinPathString(p->pi_DirName, p->pi_FileName);
        // The extension test comes first, since the match has to open and read the file on disk.
        if (!HasExtension(file.c_str(), ".HDP") || !IsSampleProjectOfMedia(file.c_str(), m_Paths.path[0]))
            continue;
        // A file loaded in several parts is represented by its first part, so with parts above 1
        // only index suffix 1 is accepted.
        if (parts == 1 || (parts > 1 && CProjectFileName(file.c_str()).GetIndexSuffix() == 1)) {
            *out = p;
            return S_OK;
        }
    }
    return E_PROJECT_NOT_LOADED;
}

HRESULT CProjectFinder::FindRecordedAudioFile(char* out, char*)
{
    if (!out)
        return E_POINTER;
    if (!IsExistingFile(m_Paths.path[0]))
        return E_FAIL;
    HMMIO file = mmioOpen(m_Paths.path[0], nullptr, MMIO_READ | MMIO_DENYNONE);
    if (!file)
        return E_FAIL;
    HRESULT answer = E_PROJECT_NOT_LOADED;
    if (mmioSeek(file, 0, SEEK_SET) == 0) {
        MMCKINFO form{}, ck;
        if (mmioDescend(file, &form, nullptr, 0) == MMSYSERR_NOERROR &&
            FindChunk(file, form, mmioFOURCC('H', 'O', 'A', 'N'), &ck)) {
            char text[280] = {};
            if (ReadChunkData(file, ck, text, sizeof text) != MMSYSERR_NOERROR)
                answer = E_FAIL;
            // Which sample project the recorded audio would be resolved
            // through is not known: nothing is found.
        }
    }
    mmioClose(file, 0);
    return answer;
}
