/*
 * Keeps a list of the preset files for one export kind and target, and moves state blobs between
 * such files and an export module. Init chooses the folder and fills the list; the index-based
 * methods then pass a stored path on to Save or to the static Load and GetData. Save also needs
 * the folder Init has set, while the static methods work without an object. Failures travel inside
 * as CInfoException and become HRESULT codes in Init, Save, Load and GetData; GetPresetFolder lets
 * the exception out, so its callers must catch it.
 */
#include "export/ExportPresets.h"

#include "core/File.h"
#include "core/IniFileReader.h"
#include "core/InfoException.h"
#include "export/ExportFailure.h"
#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "export/ExportHelpers.h"
#include "export/ExportTargetFile.h"
#include "export/ExportUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ask before overwriting, no read-only box, the working folder kept, an
// existing folder, no network button.
constexpr DWORD kSaveChooserFlags = 0x2080E;
const char* const kMissingText = "CExportPresets: preset doesn't exist or cannot be opened (%s)";

// The text is cut to 399 characters if the name is very long. The line number comes from the
// caller, so the exception points at the failing check and not at this helper.
[[noreturn]] void FailMissing(const char* name, int line)
{
    char text[400];
    std::snprintf(text, sizeof text, kMissingText, name);
    ThrowInfoException(E_FAIL, text, kExportConfigUnit, line);
}

HRESULT Logged(const char* prefix, const CInfoException& e)
{
    // An exception may carry a code that does not count as a failure; it is replaced by E_FAIL so
    // that a caught error can never be returned as success.
    const HRESULT code = e.GetCode() < 0 ? e.GetCode() : E_FAIL;
    LogPrintf(GetExportLogLevel(), "%s0x%.8X\n", prefix, static_cast<unsigned>(code));
    return code;
}

// The size of a regular file, -1 when it cannot be read.
int64_t FileSize(const char* path)
{
    struct stat st {};
    // A directory also gives -1, which lets callers use the size as the test for a usable file.
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

// An empty file has size 0 and counts as existing.
bool IsExisting(const char* path) { return FileSize(path) >= 0; }

// Reads a whole preset file of `size` bytes.
void ReadWhole(const char* path, void* buffer, int64_t size, int line)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        ExportConfigFail(E_FAIL, line);
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), f);
    // Closed before the count is checked, so a short read does not leave the file open. A file
    // that has shrunk since its size was taken fails here.
    std::fclose(f);
    if (read != static_cast<size_t>(size))
        ExportConfigFail(E_FAIL, line);
}

IZQStatus* StatusOf(IUnknown* module, int line) { return RequireStatusInterface(module, kExportConfigUnit, line); }

// Maps a code to its part of the folder name. Texts may repeat, and codes with the same text share
// a folder: kinds 0x7000000 and 0xE000000 both give "MPEG4".
struct Name {
    uint32_t code;
    const char* text;
};

// clang-format off
const Name kKindNames[] = {
    {0x1, "Avi"}, {0x2, "Quicktime"}, {0x4, "MPEG"}, {0x8, "DvAvi"}, {0x20, "WindowsMedia"}, {0x100, "Real"},
    {0x400, "Zqv"}, {0x8000, "Ogg"}, {0x10000, "Rodudiva"}, {0x20000, "BmpSeries"}, {0x40000, "AviRaw"},
    {0x800000, "Wav"}, {0x2000000, "McMpeg2"}, {0x3000000, "Mp3Surround"}, {0x4000000, "Still"},
    {0x7000000, "MPEG4"}, {0x9000000, "AnimatedGIF"}, {0xB000000, "AviMJPEG"}, {0xD000000, "FlashVideo"},
    {0xE000000, "MPEG4"},
};
// An empty text means the target adds nothing to the folder name. Changing a text here makes the
// presets already stored under the old folder name unreachable through Init.
const Name kTargetNames[] = {
    {0, ""}, {67, ""}, {27, "DVD"}, {28, "VCD"}, {29, "SVCD"}, {31, "MiniDVD"}, {46, "DVDCapt"}, {53, "HD"},
    {59, "BMP"}, {65, "BMP"}, {60, "JPG"}, {66, "JPG"}, {61, "3GP"}, {62, "3G2"}, {63, "MPEG4"}, {64, "Audio"},
    {70, "SurroundAV"}, {72, "HDDVD"}, {73, "Blu-ray"}, {80, "Conversion"}, {92, "WebDVD"}, {93, "PCShow"},
    {109, "EDL"}, {110, "EDL"}, {114, "AVCHD"},
};
// clang-format on

template <size_t N>
std::string NameOf(const Name (&table)[N], uint32_t code)
{
    for (const Name& n : table)
        if (n.code == code)
            return n.text;
    // A code missing from the table still gets a stable name of its own: 99 becomes "0x63".
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", code);
    return hex;
}

std::string WithoutExtension(const std::string& file)
{
    // The last dot counts, so "a.b.prs" becomes "a.b".
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

} // namespace

// Clear is virtual, but during construction and destruction the version of this class runs, not an
// override in a derived class.
CExportPresets::CExportPresets() { Clear(); }
CExportPresets::~CExportPresets() { Clear(); }

void CExportPresets::Clear()
{
    m_exportKind = m_targetCode = 0;
    m_folder.clear();
    m_list.clear();
    m_list.shrink_to_fit();
}

int CExportPresets::GetCount() { return static_cast<int>(m_list.size()); }
std::string CExportPresets::GetFolder() { return m_folder; }

std::string CExportPresets::GetDefaultFolder()
{
    // Starts zeroed, so the result is an empty string unless the call writes a path;
    // GetPresetFolder treats an empty folder as a failure.
    char path[MAX_PATH] = {};
    (void)GetProgramFolderPath(path, "Default", nullptr, false);
    return path;
}

std::string CExportPresets::GetPresetFolderName(uint32_t exportKind, uint32_t targetCode)
{
    // The low byte alone selects the target. Kind 0x4 with target 27 gives "MPEG-DVD/", and kind
    // 0x1 with target 0 gives "Avi/" without the dash.
    const std::string target = NameOf(kTargetNames, targetCode & 0xFF);
    return NameOf(kKindNames, exportKind) + (target.empty() ? "" : "-") + target + "/";
}

std::string CExportPresets::GetPresetFolder(uint32_t exportKind, uint32_t targetCode)
{
    std::string folder = GetDefaultFolder();
    if (folder.empty())
        ExportConfigFail(E_FAIL, __LINE__);
    if (folder.back() != '/')
        folder += '/';
    // The result ends in '/', which Init and AddPresetFiles rely on when they append a file name
    // directly.
    return folder + "Presets/" + GetPresetFolderName(exportKind, targetCode);
}

// Joins folder and name with exactly one '/' between them: "/a/b//" and "/c.prs" give
// "/a/b/c.prs". Backslashes at the joint are dropped as well.
void CExportPresets::JoinPath(char* base, int size, const char* folder, const char* name)
{
    if (!base || size <= 0)
        return;
    std::snprintf(base, static_cast<size_t>(size), "%s", folder ? folder : "");
    size_t length = std::strlen(base);
    while (length > 0 && (base[length - 1] == '/' || base[length - 1] == '\\'))
        base[--length] = '\0';
    while (name && (*name == '/' || *name == '\\'))
        ++name;
    // The two extra characters are the separator and the terminating zero. A name that does not
    // fit is left out whole, and base then holds just the folder.
    if (name && length + 1 + std::strlen(name) + 1 <= static_cast<size_t>(size)) {
        base[length] = '/';
        std::strcpy(base + length + 1, name);
    }
}

// Starts from an empty object each time, and a failure clears it again, so a half-filled list is
// never left behind.
HRESULT CExportPresets::Init(uint32_t exportKind, uint32_t targetCode, uint32_t flags)
{
    Clear();
    try {
        if (exportKind == 0)
            ExportConfigFail(E_FAIL, __LINE__);
        m_exportKind = exportKind;
        m_targetCode = targetCode;
        m_folder = GetPresetFolder(exportKind, targetCode);
        // A folder that cannot be created is not an error: the list stays empty and Init still
        // succeeds, but Save then refuses because m_folder is empty.
        if (!CreateDirectoryPath(m_folder.c_str()))
            m_folder.clear();
        CZQIniFileReader translations;
        if (!m_folder.empty()) {
            const std::string ini = m_folder + "translation.ini";
            if (IsExisting(ini.c_str()))
                (void)translations.Open(ini.c_str());
        }
        // With PRESET_INIT_NO_LIST the folder is set up for Save, but the index-based methods find
        // no entries.
        if (!(flags & PRESET_INIT_NO_LIST)) {
            // Factory presets go in before the user's, so they take the lower indexes.
            const HRESULT factory = AddPresetFiles("prs", &translations);
            if (FAILED(factory))
                ExportConfigFail(factory, __LINE__);
            const HRESULT user = AddPresetFiles("pru", &translations);
            if (FAILED(user))
                ExportConfigFail(user, __LINE__);
        }
        m_list.shrink_to_fit();
        return S_OK;
    } catch (const CInfoException& e) {
        Clear();
        return e.GetCode() < 0 ? e.GetCode() : E_FAIL;
    }
}

// Appends the matching files of m_folder in the order readdir returns them, without sorting. A
// missing or unreadable folder counts as having no presets.
HRESULT CExportPresets::AddPresetFiles(const char* extension, CZQIniFileReader* translations)
{
    if (!extension)
        return E_FAIL;
    if (m_folder.empty())
        return S_OK;
    const bool factory = strcasecmp(extension, "prs") == 0;
    DIR* dir = opendir(m_folder.c_str());
    if (!dir)
        return S_OK;
    while (dirent* entry = readdir(dir)) {
        const std::string file = entry->d_name;
        const size_t dot = file.rfind('.');
        // Names with a leading dot are skipped, which covers "." and "..". The extension must
        // match as a whole but in either case, so the ".new" files Save writes are not listed.
        if (file.empty() || file[0] == '.' || dot == std::string::npos ||
            strcasecmp(file.c_str() + dot + 1, extension) != 0)
            continue;
        const std::string path = m_folder + file;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        SExportPresetData record{};
        std::snprintf(record.epd_szPath, sizeof record.epd_szPath, "%s", path.c_str());
        const std::string title = WithoutExtension(file);
        if (translations && translations->IsLoaded())
            translations->GetString(title.c_str(), "name", title.c_str(), record.epd_szName, sizeof record.epd_szName);
        else
            std::snprintf(record.epd_szName, sizeof record.epd_szName, "%s", title.c_str());
        // The read-only attribute is the file's own mode, not whether this
        // user may write it (root may write any file).
        const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        record.epd_ulFlags = (factory ? PRESET_FACTORY : 0) | (readOnly ? PRESET_READ_ONLY : 0);
        m_list.push_back(record);
    }
    closedir(dir);
    return S_OK;
}

// The output is zeroed before the checks, so a failed call leaves an empty record and not old
// data. A slot blanked by DeletePreset is still a valid index but fails here on its empty path.
HRESULT CExportPresets::GetPresetRecord(int index, SExportPresetData* out, uint32_t)
{
    if (out)
        std::memset(out, 0, sizeof *out);
    if (!out || !ValidIndex(index) || !m_list[index].epd_szPath[0] || !m_list[index].epd_szName[0])
        return E_FAIL;
    *out = m_list[index];
    return S_OK;
}

// On failure the name is left untouched; a null name turns the call into a plain test of the
// index.
HRESULT CExportPresets::GetPresetName(int index, std::string* name, uint32_t)
{
    SExportPresetData record;
    const HRESULT result = GetPresetRecord(index, &record, 0);
    if (SUCCEEDED(result) && name)
        *name = record.epd_szName;
    return result;
}

HRESULT CExportPresets::GetPresetData(int index, void* buffer, uint32_t* size, uint32_t flags)
{
    if (!ValidIndex(index))
        return E_FAIL;
    return GetData(m_list[index].epd_szPath, buffer, size, flags);
}

// The target code given to Init serves as the writer flags of Load.
HRESULT CExportPresets::ApplyPreset(int index, IZQVideoExport* module, uint32_t flags)
{
    if (!ValidIndex(index))
        return E_FAIL;
    return Load(m_list[index].epd_szPath, module, m_targetCode, flags);
}

HRESULT CExportPresets::DeletePreset(int index)
{
    if (!ValidIndex(index) || (m_list[index].epd_ulFlags & (PRESET_FACTORY | PRESET_READ_ONLY)))
        return E_FAIL;
    const bool deleted = DeleteFileIfExists(m_list[index].epd_szPath);
    // The slot is blanked and not erased, so the indexes of later presets do not shift and
    // GetCount stays the same.
    std::memset(&m_list[index], 0, sizeof m_list[index]);
    return deleted ? S_OK : E_FAIL;
}

int CExportPresets::ChooseSavePath(char* path)
{
    // An empty path opens the chooser in the preset folder. The path must not be null, since its
    // first character is read here.
    std::string chosen = path[0] ? path : m_folder;
    // The chooser asks about an existing file; it is replaced only once the
    // new preset is written whole.
    if (!CExportFileDlgHelper::BrowseSaveFile(chosen, "pru", "", 0, kSaveChooserFlags, true))
        return 1;
    // The caller's buffer holds 259 characters: a longer path is refused,
    // never cut into another file's.
    if (chosen.size() > EXPORT_TARGET_MAX_CHARS) {
        ReportPathTooLong(chosen);
        return 1;
    }
    std::snprintf(path, EXPORT_TARGET_MAX_CHARS + 1, "%s", chosen.c_str());
    return 0;
}

// Writes the module's current state to a preset file. The path is both input and output: unless
// PRESET_SAVE_NO_DIALOG is set, the chooser starts from it and puts the chosen path back.
HRESULT CExportPresets::Save(char* path, IZQVideoExport* module, uint32_t flags)
{
    const char* const prefix = "CExportPresets::Save: ";
    // Declared outside the try block so that the release at the end is reached after success and
    // after a caught failure alike.
    IZQStatus* status = nullptr;
    HRESULT result = S_OK;
    try {
        if (m_folder.empty() || !path || !module)
            ExportConfigFail(E_FAIL, __LINE__);
        const bool chosen = !(flags & PRESET_SAVE_NO_DIALOG);
        // A cancelled dialog and a path that is too long both end as S_FALSE, before a status
        // interface has been requested.
        if (chosen && ChooseSavePath(path) == 1)
            return S_FALSE;
        if (!path[0])
            ExportConfigFail(E_FAIL, __LINE__);
        // Applies when no dialog was shown: without PRESET_SAVE_OVERWRITE an existing file makes
        // the call fail. With a dialog the question has already been put to the user.
        if (FileExists(path) && !chosen && !(flags & PRESET_SAVE_OVERWRITE))
            ExportConfigFail(E_FAIL, __LINE__);
        status = StatusOf(module, __LINE__);
        uint64_t size = 0;
        // The state is fetched in two calls: the first, without a buffer, asks for the size, and
        // the second fills a buffer of that size.
        HRESULT asked = status->GetStatus(nullptr, &size, 0);
        if (FAILED(asked)) {
            LogPrintf(GetExportLogLevel(), "%sstatus query error (0x%X)\n", prefix, static_cast<unsigned>(asked));
            ExportConfigFail(E_FAIL, __LINE__);
        }
        std::vector<char> blob(static_cast<size_t>(size));
        asked = status->GetStatus(blob.data(), &size, 0);
        if (FAILED(asked)) {
            LogPrintf(GetExportLogLevel(), "%sstatus query error (0x%X)\n", prefix, static_cast<unsigned>(asked));
            ExportConfigFail(asked, __LINE__);
        }
        // Written beside the old preset and put in its place only when
        // whole: a failed save leaves the user's preset as it was.
        const std::string temporary = std::string(path) + ".new";
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f)
            ExportConfigFail(E_FAIL, __LINE__);
        const bool complete = std::fwrite(blob.data(), 1, blob.size(), f) == blob.size();
        // The order matters. fclose runs first so that the file is closed even after a short
        // write, and its result counts because buffered data may fail to reach the disk only then.
        // rename runs only if both steps succeeded.
        if (std::fclose(f) != 0 || !complete || std::rename(temporary.c_str(), path) != 0) {
            std::remove(temporary.c_str());
            ExportConfigFail(E_FAIL, __LINE__);
        }
    } catch (const CInfoException& e) {
        result = Logged(prefix, e);
    }
    SafeRelease(status);
    return result;
}

HRESULT CExportPresets::SavePresetRecord(const SExportPresetData* record, IZQVideoExport* module, uint32_t flags)
{
    if (!record || !record->epd_szPath[0])
        return E_FAIL;
    // Save may write a newly chosen path into its argument, so it gets a copy and the record stays
    // unchanged.
    char path[260];
    std::snprintf(path, sizeof path, "%s", record->epd_szPath);
    return Save(path, module, flags);
}

HRESULT CExportPresets::SavePresetAt(int index, IZQVideoExport* module, uint32_t flags)
{
    if (!ValidIndex(index))
        return E_FAIL;
    return SavePresetRecord(&m_list[index], module, flags);
}

// Builds the possible locations in order of preference and returns the first that is a regular
// file. For a full path the order is the path itself, then the Default folder, then the module's
// group folder.
HRESULT CExportPresets::ResolvePresetPath(const char* name, char* out, int outSize, IZQVideoExport* module,
                                          uint32_t writerFlags)
{
    if (!out || !name || outSize <= 0)
        return E_FAIL;
    out[0] = '\0';
    std::vector<std::string> candidates;
    // Only a full path is taken as given: a bare name never means a file
    // of the current folder.
    if (name[0] == '/')
        candidates.emplace_back(name);
    char joined[MAX_PATH] = {};
    // If the name does not fit, joined holds a folder alone, which the regular-file test below
    // rejects.
    JoinPath(joined, sizeof joined, GetDefaultFolder().c_str(), name);
    candidates.emplace_back(joined);
    if (module) {
        FormatInfo info = MakeFormatInfo(VSI_KIND);
        if (SUCCEEDED(module->GetFormatInfo(&info, nullptr)) && info.vsi_ExportKind) {
            try {
                // GetPresetFolder may throw; the group folder is then simply not tried and the
                // other candidates still count.
                JoinPath(joined, sizeof joined, GetPresetFolder(info.vsi_ExportKind, writerFlags & 0xFF).c_str(), name);
                candidates.emplace_back(joined);
            } catch (const CInfoException&) {
            }
        }
    }
    for (const std::string& candidate : candidates) {
        if (!IsExisting(candidate.c_str()))
            continue;
        // A file that is found but whose path does not fit ends the search with an error; a later
        // candidate is not used in its place.
        if (static_cast<int>(candidate.size()) >= outSize)
            return E_FAIL;
        std::memcpy(out, candidate.c_str(), candidate.size() + 1);
        return S_OK;
    }
    return S_FALSE;
}

// Finds the preset, reads it whole and hands it to the module in one SetStatus call, so a missing,
// oversized or unreadable file fails before the module's state is touched.
HRESULT CExportPresets::Load(const char* name, IZQVideoExport* module, uint32_t writerFlags, uint32_t flags)
{
    if (!module)
        return E_INVALIDARG;
    if (!name || !*name)
        return E_FAIL;
    IZQStatus* status = nullptr;
    HRESULT result = S_OK;
    try {
        status = StatusOf(module, __LINE__);
        char path[260] = {};
        // S_FALSE for "not found" would pass a FAILED test, hence the comparison with S_OK.
        if (ResolvePresetPath(name, path, sizeof path, module, writerFlags) != S_OK)
            FailMissing(name, __LINE__);
        const int64_t size = FileSize(path);
        if (size < 0)
            FailMissing(name, __LINE__);
        // Checked before the buffer is allocated, so a huge file cannot demand a buffer of its own
        // size. The limit of 0x2000000 bytes is 32 MiB.
        if (static_cast<uint64_t>(size) > PRESET_MAX_FILE_BYTES)
            ExportConfigFail(E_FAIL, __LINE__);
        std::vector<char> blob(static_cast<size_t>(size));
        ReadWhole(path, blob.data(), size, __LINE__);
        const HRESULT applied = status->SetStatus(blob.data(), static_cast<uint64_t>(size), writerFlags);
        if (FAILED(applied))
            ExportConfigFail(applied, __LINE__);
    } catch (const CInfoException& e) {
        result = Logged("CExportPresets::Load: ", e);
        // The reset is skipped if the status interface was never obtained. Its own result is
        // ignored, so the caller still sees the error that made the load fail.
        if ((flags & PRESET_LOAD_RESET_ON_FAILURE) && status)
            (void)status->SetStatus(nullptr, 0, (writerFlags & 0xFF) | STATUS_FLAG_RESET);
    }
    SafeRelease(status);
    return result;
}

// With a null buffer this only reports the file size. Otherwise *size must equal the file size
// exactly; a larger buffer is refused too.
HRESULT CExportPresets::GetData(const char* path, void* buffer, uint32_t* size, uint32_t)
{
    if (!path || !*path)
        return E_FAIL;
    if (!size)
        return E_INVALIDARG;
    try {
        const int64_t bytes = FileSize(path);
        if (bytes < 0)
            FailMissing(path, __LINE__);
        if (static_cast<uint64_t>(bytes) > PRESET_MAX_FILE_BYTES)
            ExportConfigFail(E_FAIL, __LINE__);
        if (!buffer) {
            *size = static_cast<uint32_t>(bytes);
            return S_OK;
        }
        if (*size != static_cast<uint32_t>(bytes))
            ExportConfigFail(E_FAIL, __LINE__);
        ReadWhole(path, buffer, bytes, __LINE__);
        return S_OK;
    } catch (const CInfoException& e) {
        return Logged("CExportPresets::GetData: ", e);
    }
}

// *buffer must be null or a block from an earlier call, because it is freed first. After a later
// failure it is null and *size is unchanged.
HRESULT CExportPresets::GetDataAlloc(const char* path, void** buffer, uint32_t* size, uint32_t flags)
{
    if (!buffer || !size)
        return E_INVALIDARG;
    FreePresetData(*buffer);
    *buffer = nullptr;
    uint32_t bytes = 0;
    HRESULT result = GetData(path, nullptr, &bytes, flags);
    if (FAILED(result))
        return result;
    // malloc(0) may return null, which would look like lack of memory, so an empty preset gets a
    // block of one byte.
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        return E_OUTOFMEMORY;
    // If the file has changed size since the first call, the exact-size check in GetData makes
    // this one fail.
    result = GetData(path, block, &bytes, flags);
    if (FAILED(result)) {
        std::free(block);
        return result;
    }
    *buffer = block;
    *size = bytes;
    return S_OK;
}

// Matches the malloc in GetDataAlloc, so the block must not go to delete; null is accepted and
// does nothing.
void FreePresetData(void* buffer) { std::free(buffer); }
