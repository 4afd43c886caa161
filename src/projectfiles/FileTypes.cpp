/*
 * Classifies files by import code and by name, and derives new paths from a path. CFileType asks
 * the import modules for a type code and decides whether the file counts as surround.
 * CProjectFileName keeps a path together with its parts, all set by SetPath, so that the tests by
 * extension are plain string compares while the tests by content go through CFileType. The path
 * builders write into buffers of the caller and leave the object as it is; CapitalizeTitle and
 * StripIndexSuffix change it by way of SetPath. CFindAviProjectFilter is separate and keeps its
 * parent project and use count in globals shared by its users.
 */
#include "projectfiles/FileTypes.h"

#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "projectfiles/LoadedProjects.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "model/Projekt.h"
#include "platform/win32/Sync.h"
#include "audio/ShellServices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// ---- CFileType ----------------------------------------------------------------

CFileType::CFileType(const char* path) { GetFromFile(path, nullptr); }

// The result is always 0; what was found is in m_TypeCode, m_ModuleId and m_Surround.
int CFileType::GetFromFile(const char* path, const DWORD* options)
{
    m_TypeCode = GetImportFileInfoAt(path, __FILE__, __LINE__, &m_ModuleId);
    // Either of the two bits in the second option word settles the surround question without
    // counting channels. 0x10000 wins when both are set and gives 0; 0x20000 alone gives 1.
    if (options && (options[1] & 0x30000)) {
        m_Surround = (options[1] & 0x10000) ? 0 : 1;
        return 0;
    }
    // Codes from -3 to 0 end here, so no channels are counted and m_Surround keeps its value.
    if (m_TypeCode >= -3 && m_TypeCode <= 0)
        return 0;
    const int channels = GetFileChannelCount(path, false);
    if (channels > 2)
        m_Surround = 1;
    else if (channels == 0) {
        char name[MAX_PATH] = {};
        GetFileNameFromPath(path, name);
        TracePrintf(
            "%s(%ld) CFileType::GetFromFile WARNING: can't GetIFIMode in order to decide if \"%s\" is a "
            "surrround file or not\n",
            __FILE__, long(__LINE__), name);
    }
    return 0;
}

// Asks for the next module that takes the file. If there is none, 0 is returned and the earlier
// type code stays; otherwise the new code replaces it. m_Surround can be raised here but is not
// cleared. With `info` given, the module id goes there and m_ModuleId is left alone.
int CFileType::Requery(const char* path, GUID* info)
{
    int code = GetImportFileInfo(path, __FILE__, __LINE__, info ? info : &m_ModuleId, IFI_NEXT_MODULE);
    if (code == 0)
        return 0;
    m_TypeCode = code;
    if (GetFileChannelCount(path, false) > 2)
        m_Surround = 1;
    return code;
}

bool CFileType::IsInTypeSet() const { return IsTypeInSet(m_TypeCode); }

bool IsTypeInSet(int32_t code)
{
    switch (code) {
    case 40:
    case 43:
    case 48:
    case 49:
    case 50:
    case 105:
    case 117:
    case 124:
    case 125: return true;
    default: return false;
    }
}

bool IsType51(int32_t code) { return code == IFK_PICTURE; }
bool IsType45(int32_t code) { return code == IFK_ACCEPTED; }

// ---- CProjectFileName -----------------------------------------------------------

CProjectFileName::CProjectFileName(const char* path) { SetPath(path); }

CProjectFileName::CProjectFileName(const char* folder, const char* name)
{
    // If either part is null or empty, no path is set.
    if (folder && *folder && name && *name) {
        char joined[MAX_PATH * 2];
        JoinPath(joined, folder, name);
        SetPath(joined);
    }
}

void CProjectFileName::Clear()
{
    // Only the first character of each buffer is reset, which is enough to make it an empty
    // string.
    m_Path[0] = m_Drive[0] = m_Directory[0] = m_Title[0] = m_Extension[0] = m_FileName[0] = m_Folder[0] = 0;
}

namespace {

// The two texts one after the other, cut to the buffer.
template <size_t N>
void CopyParts(char (&out)[N], std::string_view first, std::string_view second = {})
{
    static_assert(N <= MAX_PATH, "SplitPath cuts at MAX_PATH");
    // The first text has priority and the second gets the room that is left. In a buffer of 260, a
    // first text of 200 characters leaves 59 for the second and one for the terminator.
    const size_t a = std::min(first.size(), N - 1);
    const size_t b = std::min(second.size(), N - 1 - a);
    // A default string_view has a null data pointer, so memcpy is called only when there is
    // something to copy.
    if (a)
        std::memcpy(out, first.data(), a);
    if (b)
        std::memcpy(out + a, second.data(), b);
    out[a + b] = 0;
}

} // namespace

// The path must not point into this object's own buffers, because Clear empties them before the
// path is read.
void CProjectFileName::SetPath(const char* path)
{
    // Split once, without copies: names are made by the thousand.
    Clear();
    StrCopySafe(m_Path, path, sizeof m_Path);
    // The views point into m_Path, so the copy above has to come first, and a path cut to the
    // buffer is split in its cut form.
    const PathPartViews p = SplitPathViews(m_Path);
    CopyParts(m_Drive, p.drive);
    CopyParts(m_Directory, p.directory);
    CopyParts(m_Title, p.title);
    CopyParts(m_Extension, p.extension);
    CopyParts(m_Folder, p.drive, p.directory);
    CopyParts(m_FileName, p.title, p.extension);
}

bool CProjectFileName::IsOnCdrom() const { return !IsEmpty() && IsCdromPath(m_Path); }
bool CProjectFileName::IsOnRemovableDrive() const { return !IsEmpty() && IsRemovableDrive(m_Path); }
bool CProjectFileName::IsEmpty() const { return m_Path[0] == 0; }
// This looks at the form of the path and rules out directories; it does not ask whether the file
// exists.
bool CProjectFileName::IsFile() const { return !IsEmpty() && std::strcmp(m_Path, "\\") != 0 && !IsDirectory(m_Path); }
bool CProjectFileName::HasExtension(const char* ext) const { return ext && strcasecmp(m_Extension, ext) == 0; }
// Mode 1 queries the file's content through the import modules; other modes only compare the
// extension.
bool CProjectFileName::IsMovieFile(int mode) const
{
    if (mode == 1)
        return IsMovieFileByContent();
    return HasExtension(".MVM") || HasExtension(".MV_");
}
bool CProjectFileName::IsMovieFileByContent() const { return CFileType(m_Path).m_TypeCode == IFK_MOVIE_PROJECT; }
bool CProjectFileName::IsDipFile() const { return HasExtension(".DIP"); }
bool CProjectFileName::IsLmsFile() const { return HasExtension(".LMS"); }
bool CProjectFileName::IsSisFile() const { return HasExtension(".SIS"); }
bool CProjectFileName::IsAlbumFile() const { return HasExtension(".ALB") || HasExtension(".VXL"); }
bool CProjectFileName::IsCtfFile() const { return HasExtension(".CTF"); }
bool CProjectFileName::IsProjectFile() const
{
    return IsMovieFile(0) || IsDipFile() || IsLmsFile() || IsCtfFile() || IsAlbumFile();
}
bool CProjectFileName::IsMidiFile() const { return HasExtension(".MID"); }
bool CProjectFileName::IsSynFile() const { return HasExtension(".SYN"); }
bool CProjectFileName::IsVisFile() const { return HasExtension(".VIS"); }
bool CProjectFileName::IsHdpFile() const { return HasExtension(".HDP"); }
bool CProjectFileName::IsAvdFile() const { return HasExtension(".AVD"); }
bool CProjectFileName::IsH0File() const { return HasExtension(".H0"); }
bool CProjectFileName::IsSampleDataFile() const { return IsAvdFile() || IsHdpFile() || IsH0File(); }
bool CProjectFileName::IsTitleFile() const { return HasExtension(".TFX") || HasExtension(".TPT"); }
bool CProjectFileName::IsAfxFile() const { return HasExtension(".AFX"); }
bool CProjectFileName::Is3fxFile() const { return HasExtension(".3FX"); }
bool CProjectFileName::IsAudioEffectFile() const { return IsAfxFile() || Is3fxFile(); }
bool CProjectFileName::IsIfxFile() const { return HasExtension(".IFX"); }
bool CProjectFileName::Is3DTransitionFile() const { return HasExtension(".M3D") || HasExtension(".T3D"); }
bool CProjectFileName::IsVideoFxFile() const { return HasExtension(".VFX") || Is3DTransitionFile(); }
bool CProjectFileName::IsCfxFile() const { return HasExtension(".CFX"); }
bool CProjectFileName::IsEffectFile() const
{
    return IsAudioEffectFile() || IsIfxFile() || IsVideoFxFile() || IsCfxFile();
}
bool CProjectFileName::IsMediaFile() const
{
    // The disc project test comes last because it may have to query the file's content. Names
    // already sorted out by extension never get that far.
    return !IsProjectFile() && !IsEffectFile() && !IsMidiFile() && !IsAnyDiscProjectFile();
}
bool CProjectFileName::IsWavFile() const { return HasExtension(".WAV"); }
bool CProjectFileName::IsOggFile() const { return HasExtension(".OGG"); }
bool CProjectFileName::IsAiffFile() const { return HasExtension(".AIF") || HasExtension(".AIFF"); }
bool CProjectFileName::IsAviFile() const { return HasExtension(".AVI"); }
bool CProjectFileName::IsTakeFile() const { return HasExtension(".TAK"); }
bool CProjectFileName::IsInfFile() const { return HasExtension(".INF"); }
bool CProjectFileName::IsTxtFile() const { return HasExtension(".TXT"); }
bool CProjectFileName::IsDiscProjectFile(int mode) const
{
    if (mode == 1)
        return IsDiscProjectFileByContent();
    return HasExtension(".MFI");
}
bool CProjectFileName::IsDiscProjectFileByContent() const { return CFileType(m_Path).m_TypeCode == IFK_DISC_PROJECT; }
// The extension is tested first, so a .DIP name needs no query of the content.
bool CProjectFileName::IsAnyDiscProjectFile() const { return IsDipFile() || IsDiscProjectFile(1); }

void CProjectFileName::CapitalizeTitle()
{
    if (!m_Title[0])
        return;
    unsigned char c = static_cast<unsigned char>(m_Title[0]);
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 'a' + 'A');
    else if (c == 0xE4 || c == 0xF6 || c == 0xFC)
        c = static_cast<unsigned char>(c - 0x20);
    char title[MODEL_NAME_LEN];
    StrCopySafe(title, m_Title, sizeof title);
    title[0] = static_cast<char>(c);
    std::string path = MakePathFromComponents(m_Drive, m_Directory, title, m_Extension);
    // Going through SetPath keeps the full path, the file name and the title in step.
    SetPath(path.c_str());
}

// The work and export folders come from SampleBase when it exists and has an entry there, else
// from the general setting. An unknown kind leaves `out` empty, which MakeDerivedPath takes as a
// sign to keep its own folder.
void GetDerivedFolder(int folderKind, char* out, int size)
{
    out[0] = 0;
    switch (folderKind) {
    case FOLDER_HD_WORK:
        if (SampleBase && SampleBase->ssb_HDDirectory[0])
            StrCopySafe(out, SampleBase->ssb_HDDirectory, size_t(size));
        else
            StrCopySafe(out, GetHDDirectory(), size_t(size));
        break;
    case FOLDER_EXPORT:
        if (SampleBase && SampleBase->ssb_ExportDirectory[0])
            StrCopySafe(out, SampleBase->ssb_ExportDirectory, size_t(size));
        else
            StrCopySafe(out, GetExportFolder(), size_t(size));
        break;
    case FOLDER_PROGRAM: {
        ShellServices& engine = GetShellServices();
        engine.GetProgramFolder(out, size);
        break;
    }
    case FOLDER_SLIDES: StrCopySafe(out, GetSlideDirectory(), size_t(size)); break;
    case FOLDER_ALT_HD: StrCopySafe(out, GetAlternateHDDirectory(), size_t(size)); break;
    case FOLDER_ALT_IMPORT: StrCopySafe(out, GetAlternateImportDirectory(), size_t(size)); break;
    default: break;
    }
    // An empty result must stay empty: a lone separator would read as the root folder.
    if (out[0])
        AppendBackslashBuf(out, size);
}

// Builds a path in four steps: folder, title, extension, then a length check. `out` must hold
// MODEL_NAME_LEN characters and is written only when the result is 1.
int CProjectFileName::MakeDerivedPath(char* out, const char* drive, int folderKind, int nameKind, int extensionKind,
                                      const char* folderPath) const
{
    std::string useDrive = drive ? drive : m_Drive;
    std::string useDir = m_Directory;
    char other[MAX_PATH] = {};
    if (folderKind == FOLDER_GIVEN) {
        if (folderPath && *folderPath)
            StrCopySafe(other, folderPath, sizeof other);
    } else
        GetDerivedFolder(folderKind, other, sizeof other);
    // A folder found here replaces the drive argument as well. If none was found, the object's own
    // directory is used with the given drive, or with its own drive when that is null.
    if (other[0]) {
        char d[MAX_PATH] = {}, dir[MAX_PATH] = {};
        // A given path names a file whose folder is meant; a setting names
        // the folder itself.
        std::string folder = other;
        if (folderKind != FOLDER_GIVEN && !IsPathSeparator(folder.back()))
            folder += '/';
        // The added x stands in for a file name, so that the split assigns the whole setting to
        // drive and directory and does not take its last folder for a title.
        SplitPathComponents(folderKind == FOLDER_GIVEN ? folder.c_str() : (folder + "x").c_str(), d, dir, nullptr,
                            nullptr);
        useDrive = d;
        useDir = dir;
    }
    std::string title = m_Title;
    // The title with a suffix, kept to the length of a name field.
    auto suffixed = [&](const char* suffix) { return (title + suffix).substr(0, MODEL_NAME_LEN - 1); };
    switch (nameKind) {
    case NAME_WITH_EXTENSION:
    case NAME_WITH_EXTENSION_PATTERN:
        // Clip.MP3 becomes Clip_mp3 and the pattern form Clip_mp3_*, so files that differ only in
        // extension get different derived names. A WAV file keeps its title, and its pattern is
        // Clip_*.
        if (!IsWavFile() && m_Extension[0] == '.') {
            title += '_';
            for (const char* c = m_Extension + 1; *c; ++c)
                title += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        }
        if (nameKind == NAME_WITH_EXTENSION_PATTERN)
            title += "_*";
        break;
    case NAME_BACKUP: title = suffixed("_BAK"); break;
    // The %ld stays in the resulting path as literal text.
    case NAME_NUMBERED_BACKUP: title = suffixed("_BAK%ld"); break;
    case NAME_PLACE_HOLDER: title = suffixed("_plhld"); break;
    default: break;
    }
    std::string ext = m_Extension;
    switch (extensionKind) {
    case EXT_HDP: ext = ".HDP"; break;
    case EXT_AVD: ext = ".AVD"; break;
    case EXT_WAV: ext = ".WAV"; break;
    case EXT_TEMP:
        if (!ext.empty())
            ext.back() = '_';
        break;
    default: break;
    }
    // The lengths are added before the path is built, so a result that is too long is refused and
    // not cut to a different name.
    if (ext.size() + title.size() + useDir.size() + useDrive.size() >= MODEL_NAME_LEN)
        return 0;
    std::string path = MakePathFromComponents(useDrive.c_str(), useDir.c_str(), title.c_str(), ext.c_str());
    StrCopySafe(out, path.c_str(), MODEL_NAME_LEN);
    return 1;
}

// Tries the plain title first, then _001 to _999. If Take.wav is taken and `count` is 1, the next
// candidate is Take_001.wav. Returns 0 when all are taken, with the last candidate still in `out`.
int CProjectFileName::MakeFreeNumberedPath(char* out, int count) const
{
    for (int n = 0; n <= 999; ++n) {
        char title[MODEL_NAME_LEN * 2 + 16];
        if (n == 0)
            StrCopySafe(title, m_Title, sizeof title);
        else
            std::snprintf(title, sizeof title, "%s_%03d", m_Title, n);
        std::string candidate = MakePathFromComponents(m_Drive, m_Directory, title, m_Extension);
        StrCopySafe(out, candidate.c_str(), MODEL_NAME_LEN);
        // With a count below 1 the first candidate is returned without a look at the disk.
        if (count < 1)
            return 1;
        bool taken = false;
        for (int i = 1; i <= count && !taken; ++i) {
            std::string part = candidate;
            // For several parts the whole series must be free. With a count of 3, one existing
            // Take_02.wav rules out the title Take, and Take_001_01 to Take_001_03 are tested
            // next. `out` holds the name without the part number, from which MakeIndexedPath forms
            // the same part names.
            if (count > 1) {
                char indexed[MODEL_NAME_LEN * 4];
                std::snprintf(indexed, sizeof indexed, "%s_%02d", title, i);
                part = MakePathFromComponents(m_Drive, m_Directory, indexed, m_Extension);
            }
            // A name also counts as taken when a loaded project uses it, even if no such file is
            // on the disk.
            taken = FileExists(part.c_str()) || FindProjektByPath(part.c_str()) != nullptr;
        }
        if (!taken)
            return 1;
    }
    return 0;
}

bool CProjectFileName::HasTempExtension() const
{
    size_t n = std::strlen(m_Extension);
    return n > 0 && m_Extension[n - 1] == '_';
}

// Index 2 of 3 turns Take.wav into Take_02.wav; with a count of 1 or less the path is copied
// unchanged. `out` must hold MODEL_NAME_LEN characters.
void CProjectFileName::MakeIndexedPath(char* out, int index, int count) const
{
    if (count > 1) {
        char title[MODEL_NAME_LEN * 2 + 16];
        std::snprintf(title, sizeof title, "%s_%02d", m_Title, index);
        const std::string path = MakePathFromComponents(m_Drive, m_Directory, title, m_Extension);
        StrCopySafe(out, path.c_str(), MODEL_NAME_LEN);
    } else
        StrCopySafe(out, m_Path, MODEL_NAME_LEN);
}

void CProjectFileName::StripIndexSuffix()
{
    size_t n = std::strlen(m_Title);
    // The suffix is recognised by an underscore in the third place from the end, so Clip_07
    // becomes Clip. Shorter titles are left alone, which also keeps the index from going below
    // zero.
    if (n < 3 || m_Title[n - 3] != '_')
        return;
    char title[MODEL_NAME_LEN];
    StrCopySafe(title, m_Title, sizeof title);
    title[n - 3] = 0;
    SetPath(MakePathFromComponents(m_Drive, m_Directory, title, m_Extension).c_str());
}

// Reads the number that MakeIndexedPath appends: Clip_07 gives 7. A title without the suffix gives
// 0, as do names in the style of CD tracks, where the number belongs to the track.
int CProjectFileName::GetIndexSuffix() const
{
    const size_t n = std::strlen(m_Title);
    if (n <= 3 || m_Title[n - 3] != '_')
        return 0;
    // Stays 0 when sscanf finds no digits after the underscore.
    int number = 0;
    std::sscanf(m_Title + n - 2, "%02d", &number);
    // The test for "track" starts eight characters before the end, so shorter titles must leave
    // here.
    if (n < 8)
        return number;
    std::string lower = m_Title;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.compare(n - 8, 5, "track") != 0)
        return number;
    // Track_05 has exactly eight characters and gives 0, and so does Disc1_Track_05. Mytrack_05
    // matches neither case and gives 5.
    if (n == 8 || lower.compare(0, 4, "disc") == 0)
        return 0;
    return number;
}

bool CProjectFileName::IsMp4M2tsOrAacFile() const
{
    std::string ext;
    for (const char* c = m_Extension; *c; ++c)
        if (*c != '.')
            ext += *c;
    ext = Upper(ext);
    for (const char* list : {"MP4|MPEG4|MPEG-4|M4V|3GP|3G2", "M2TS|MTS", "AAC|M4A"})
        if (std::string(list).find(ext) != std::string::npos)
            return true;
    return false;
}

// ---- CFindAviProjectFilter --------------------------------------------------------

namespace {
// The count and the parent belong together: the parent is set by the first init and dropped when
// the count returns to zero.
volatile LONG g_filterUses = 0;
ProjektInfo* g_filterParent = nullptr;
} // namespace

// Each call that returns true adds one use and needs its own Release. A call that returns false
// adds none and must not be released, or it would take away another user's hold.
bool CFindAviProjectFilter::init(ProjektInfo* parent)
{
    if (!parent) {
        TracePrintf("%s(%ld) CFindAviProjectFilter::init FAILED: parent VIP NULL\n", __FILE__, long(__LINE__));
        return false;
    }
    if (g_filterUses == 0) {
        InterlockedIncrement(&g_filterUses);
        g_filterParent = parent;
        return true;
    }
    TracePrintf("%s(%ld) CFindAviProjectFilter::init ERROR: already intialised\n", __FILE__, long(__LINE__));
    // While the filter is in use, a further parent is accepted if it is the same project or has
    // the same pi_Periods. The first parent stays, since Accept compares only that value.
    if (parent == g_filterParent || (g_filterParent && parent->pi_Periods == g_filterParent->pi_Periods)) {
        InterlockedIncrement(&g_filterUses);
        return true;
    }
    TracePrintf("%s(%ld) CFindAviProjectFilter::init FAILED: reinitialised with an incompatible parent VIP\n", __FILE__,
                long(__LINE__));
    return false;
}

// Without an active init there is no parent and every project is refused.
bool CFindAviProjectFilter::Accept(ProjektInfo* project)
{
    return project && IsWaveProjektVideo(project) && g_filterParent &&
           project->pi_Periods == g_filterParent->pi_Periods;
}

void CFindAviProjectFilter::Release()
{
    // At zero or below the count is set back to 0, so a surplus Release does not leave it negative
    // and the next init starts afresh.
    if (InterlockedDecrement(&g_filterUses) <= 0) {
        g_filterUses = 0;
        g_filterParent = nullptr;
    }
}

LONG CFindAviProjectFilter::UseCount() { return g_filterUses; }
