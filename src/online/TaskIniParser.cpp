#include "online/TaskIniParser.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/ProgramVersion.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "audio/SampleBase.h"
#include "editing/ExplorerFiles.h"
#include "editing/RecordTakes.h"
#include "import/InfoZip.h"
#include "listeners/ViewServices.h"
#include "online/ContentPackages.h"
#include "online/OnlineHelpers.h"
#include "platform/mfc/WinApp.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/user/Messages.h"
#include "platform/user/MessageQueue.h"
#include "shell/ProgressDlg1.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"

#include <fnmatch.h>
#include <strings.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTaskIniKeySeparator = "\x01";
constexpr const char* kTaskIniSentinel = "n1x2d";
// Commands a script may send: those that open the catalogue.
constexpr int kTaskIniAllowedCommands[] = {34408, 34379};
// Archives a Deflate task takes: at most this many entries and bytes.
constexpr zip_int64_t kTaskIniMaxEntries = 20000;
constexpr uint64_t kTaskIniMaxUnpacked = 4ull << 30;

std::unique_ptr<CLoggerRegistryItem>& TaskIniLogChannel()
{
    static std::unique_ptr<CLoggerRegistryItem> channel;
    return channel;
}

int TaskIniLogLevel() { return TaskIniLogChannel() ? TaskIniLogChannel()->GetLevel() : 1; }

#define TASKINI_LOG(...) LogPrintf(TaskIniLogLevel(), __VA_ARGS__)

std::string UpperTaskText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string TrimTaskText(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameTaskText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::string EntryKey(const std::string& section, const std::string& key)
{
    return UpperTaskText(section) + kTaskIniKeySeparator + UpperTaskText(key);
}

long TaskNumber(const std::string& text, int base = 10) { return std::strtol(text.c_str(), nullptr, base); }

// A version text "a.b.c.d" as one number (missing parts are 0).
uint64_t TaskVersionNumber(const std::string& text)
{
    uint64_t number = 0;
    const char* p = text.c_str();
    for (int part = 0; part < 4; ++part) {
        const unsigned long value = std::strtoul(p, const_cast<char**>(&p), 10);
        number = number << 16 | (value & 0xFFFF);
        if (*p == '.')
            ++p;
    }
    return number;
}

// What a script may write into a setting: a folder or file inside the
// content folders, a plain file name, or nothing (programs the user runs,
// the open project's name).
enum class SettingWrite { Never, ContentPath, FileName };

struct SettingField {
    const char* name;
    char* field; // MAX_PATH bytes; null while its owner is not there
    SettingWrite write;
};

std::vector<SettingField> SettingFields()
{
    SaveSampleBaseInfo& s = SaveSampleBase;
    RecordTakeSettings& record = GetRecordTakeSettings();
    static_assert(sizeof record.ppiRecordName == MAX_PATH && sizeof SampleBaseInfo::ssb_MixToFilePath == MAX_PATH);
    constexpr SettingWrite path = SettingWrite::ContentPath, name = SettingWrite::FileName, never = SettingWrite::Never;
    return {
        {"ssb_ExportDirectory", s.ExportDirectory, path},
        {"ssb_AlternateImportDirectory", s.AlternateImportDirectory, path},
        {"ssb_HDDirectory", s.HDDirectory, path},
        {"ssb_AlternateHDDirectory", s.AltHDDirectory, path},
        {"ssb_CaptureDirectory", s.CaptureDirectory, path},
        {"ssb_MediaAndMovieDirectory", s.MediaAndMovieDirectory, path},
        {"ssb_TarniskHDDirectory", s.TarniskHDDirectory, path},
        {"ssb_PlayListDirectory", s.LastPlayoutDirectory, path},
        {"ssb_RecordDirectory", s.RecordDirectory, path},
        {"ssb_SessionDirectory", s.SessionDirectory, path},
        {"ssb_ProjektName", s.ProjectName, never},
        {"ssb_PPIRecordName", record.ppiRecordName, name},
        {"ssb_VPIRecordName", record.vpiRecordName, name},
        {"ssb_FileNameForExternBitmapEditor", s.PhotoEditorPath, never},
        {"ssb_FileNameForExternCoverEditor", s.CoverEditorPath, never},
        {"ssb_FileNameForExternWaveEditor", s.MusicEditorPath, never},
        {"ssb_FileNameForVexilorJukeBox", s.CompanionPlayerPath, never},
        {"ssb_OutputProjektName", s.OutputProjektName, name},
        {"ssb_OutputDirectoryName", s.OutputDirectoryName, path},
        {"ssb_MixToFilePath", SampleBase ? SampleBase->ssb_MixToFilePath : nullptr, path},
        {"ssb_ExternAVIEncoderPath", s.ExternAVIEncoderPath, never},
        {"ssb_AudioFXDirectory", s.AFXDirectory, path},
        {"ssb_ImageFXDirectory", s.IFXDirectory, path},
        {"ssb_SynthDirectory", s.SynthDirectory, path},
        {"ssb_TakeDirectory", s.TakeDirectory, path},
        {"ssb_TitleDirectory", s.TitleDirectory, path},
        {"ssb_SlideDirectory", s.SlideDirectory, path},
        {"ssb_VisualsDirectory", s.VisualsDirectory, path},
        {"ssb_BorderDirectory", s.BorderDirectory, path},
        {"ssb_MyVideoDirectory", s.VideoPath, path},
        {"ssb_MyAudioDirectory", s.AudioPath, path},
        {"ssb_MyPictureDirectory", s.PicturePath, path},
        {"ssb_StyleDirectory", s.StyleDirectory, path},
        {"ssb_MyAudioDirectoryForStyles", s.AudioDirectoryForStyles, path},
        {"ssb_DVDBackupDirectory", s.DVDDirectory, path},
        {"ssb_DVDRestoreDirectory", s.RestoreDirectory, path},
        {"ssb_DownloadDiretory", s.DownloadDirectory, path},
        {"ssb_DefaultFilesDirectory", s.DefaultContentDirectory, path},
        {"ssb_ZiwLastDownloadDirectory", s.LastDownloadDirectory, path},
        {"ssb_TempDirectory", s.TempDirectory, path},
        {"ssb_RubberPresetDirectory", s.RubberPresets, path},
        {"ssb_ImportDirectory0", s.ImportDirectory1, path},
        {"ssb_ImportDirectory1", s.ImportDirectory2, path},
        {"ssb_ImportDirectory2", s.ImportDirectory3, path},
        {"ssb_CustomImportDirectory0", s.UserImportDirectory1, path},
        {"ssb_CustomImportDirectory1", s.UserImportDirectory2, path},
        {"ssb_CustomImportDirectory2", s.UserImportDirectory3, path},
    };
}

// The field of a settings variable; the audio engine's record comes and goes,
// so the table is made at each look-up.
std::optional<SettingField> FindSettingField(const std::string& name)
{
    for (const SettingField& field : SettingFields())
        if (SameTaskText(name, field.name))
            return field;
    return std::nullopt;
}

// A name a script gives a file: one component, nothing that leaves its folder.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.size() < MAX_PATH && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

std::string CanonicalTaskPath(const std::string& path)
{
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? std::string() : canonical.lexically_normal().string();
}

bool IsBelow(const std::string& path, const std::string& root)
{
    if (root.empty() || path.size() < root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    return path.size() == root.size() || path[root.size()] == '/' || root.back() == '/';
}

std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

std::string TemporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// Entries an archive holds that match the pattern (all for "*.*" and "*").
bool ArchiveEntriesMatching(const std::string& archive, const std::string& pattern, std::vector<std::string>* names)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    uint64_t unpacked = 0;
    bool ok = count >= 0 && count <= kTaskIniMaxEntries;
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            ok = false;
            break;
        }
        if ((stat.valid & ZIP_STAT_SIZE) && (unpacked += stat.size) > kTaskIniMaxUnpacked)
            ok = false;
        const bool all = pattern == "*.*" || pattern == "*";
        if (all || fnmatch(pattern.c_str(), stat.name, FNM_CASEFOLD) == 0 || SameTaskText(stat.name, pattern.c_str()))
            names->push_back(stat.name);
    }
    zip_close(zip);
    if (!ok)
        TASKINI_LOG("\tarchive %s holds too many entries or bytes\n", archive.c_str());
    return ok;
}

} // namespace

void RegisterTaskIniLogChannel()
{
    if (!TaskIniLogChannel())
        TaskIniLogChannel() = std::make_unique<CLoggerRegistryItem>("task.ini-Parser", 1);
}

void UnregisterTaskIniLogChannel() { TaskIniLogChannel().reset(); }

std::vector<std::string> DefaultContentRoots()
{
    std::vector<std::string> roots{GetContentFilePath("", 0), GetDownloadDirectory(), GetLastDownloadDirectory()};
    for (const std::string& folder : {GetPhotoVideoDownloadFolder(), GetBackupDownloadFolder(),
                                      GetStoryDownloadFolder(), GetMusicDownloadFolder(), GetTextDownloadFolder()})
        roots.push_back(folder);
    const SaveSampleBaseInfo& s = SaveSampleBase;
    for (const char* folder :
         {s.StyleDirectory, s.IFXDirectory, s.AFXDirectory, s.TitleDirectory, s.SlideDirectory, s.VisualsDirectory,
          s.BorderDirectory, s.DefaultContentDirectory, s.TakeDirectory, s.TransitionSeriesDirectory,
          s.OverlayFXDirectory, s.AudioDirectoryForStyles, s.EpisodesDirectory, s.VintageFXDirectory})
        roots.emplace_back(folder);
    std::vector<std::string> canonical;
    for (const std::string& root : roots)
        if (!root.empty())
            canonical.push_back(CanonicalTaskPath(root));
    canonical.erase(std::remove(canonical.begin(), canonical.end(), std::string()), canonical.end());
    canonical.erase(std::remove(canonical.begin(), canonical.end(), std::string("/")), canonical.end());
    return canonical;
}

CTaskIniParser::CTaskIniParser() = default;

CTaskIniParser::~CTaskIniParser()
{
    // Temporary files the script asked for are its own; they go with it.
    for (const std::string& file : m_temporaryFiles)
        unlink(file.c_str());
}

void CTaskIniParser::SetAllowedRoots(std::vector<std::string> roots)
{
    m_roots.clear();
    for (const std::string& root : roots) {
        const std::string canonical = CanonicalTaskPath(root);
        if (!canonical.empty() && canonical != "/")
            m_roots.push_back(canonical);
    }
}

void CTaskIniParser::SetProgramIdentity(uint64_t version, const std::string& productId)
{
    m_version = version;
    m_productId = productId;
    m_identitySet = true;
}

void CTaskIniParser::LoadTaskIni(const std::string& fileName)
{
    TASKINI_LOG("CTaskIniParser::LoadTaskIni fileName=%s\n", fileName.c_str());
    m_entries.clear();
    std::vector<char> names(16384);
    const DWORD got = GetPrivateProfileSectionNames(names.data(), static_cast<DWORD>(names.size()), fileName.c_str());
    if (got == 0)
        TASKINI_LOG("::GetPrivateProfileSectionNames failed. Error=0x%08lx\n", 2ul);
    for (const char* section = names.data(); *section; section += std::strlen(section) + 1) {
        TASKINI_LOG("LoadTaskIniSection() fileName=%s sectionName=%s\n", fileName.c_str(), section);
        std::vector<char> lines(32766);
        if (GetPrivateProfileSection(section, lines.data(), static_cast<DWORD>(lines.size()), fileName.c_str()) == 0) {
            TASKINI_LOG("::GetPrivateProfileSection failed. Error=0x%08lx\n", 2ul);
            continue;
        }
        TASKINI_LOG("::GetPrivateProfileSection returned %s\n", lines.data());
        for (const char* line = lines.data(); *line; line += std::strlen(line) + 1) {
            const char* equals = std::strchr(line, '=');
            if (!equals)
                continue;
            const std::string key = EntryKey(section, std::string(line, equals));
            TASKINI_LOG("AddEntry '%s' -> '%s'\n", key.c_str(), equals + 1);
            m_entries[key] = equals + 1;
        }
    }
    TASKINI_LOG("CTaskIniParser::LoadTaskIni exit m_IniFileEntries.GetCount() -> %ld\n",
                static_cast<long>(m_entries.size()));
}

void CTaskIniParser::LoadFromString(const std::vector<std::string>& entries)
{
    m_entries.clear();
    std::string section;
    for (const std::string& entry : entries) {
        if (entry.empty())
            break;
        std::string rest = entry;
        if (rest[0] == '|') {
            rest.erase(0, 1);
        } else {
            section = rest.substr(0, rest.find('|'));
            rest = rest.find('|') == std::string::npos ? std::string() : rest.substr(rest.find('|') + 1);
        }
        const size_t bar = rest.find('|');
        m_entries[EntryKey(section, rest.substr(0, bar))] = bar == std::string::npos ? std::string()
                                                                                     : rest.substr(bar + 1);
    }
}

void CTaskIniParser::DefineVariable(const std::string& name, const std::string& value) { m_variables[name] = value; }

std::string CTaskIniParser::GetValue(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const
{
    const auto found = m_entries.find(EntryKey(section, key));
    return TrimTaskText(found == m_entries.end() ? defaultValue : found->second);
}

std::string CTaskIniParser::GetExpandedValue(const std::string& section, const std::string& key,
                                             const std::string& defaultValue)
{
    const std::string raw = GetValue(section, key, defaultValue);
    const std::string expanded = ExpandVariables(raw);
    TASKINI_LOG("\t[%s/%s (%s)] -> %s -> %s\n", section.c_str(), key.c_str(), defaultValue.c_str(), raw.c_str(),
                expanded.c_str());
    return expanded;
}

std::string CTaskIniParser::ExpandVariables(const std::string& text)
{
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('#', at);
        if (open == std::string::npos) {
            result += text.substr(at);
            break;
        }
        result += text.substr(at, open - at);
        const size_t close = text.find('#', open + 1);
        if (close == std::string::npos)
            break; // a name still open at the end is dropped
        const std::string name = text.substr(open + 1, close - open - 1);
        if (!name.empty() && name[0] == '*') {
            std::string value = ExpandFolderVariable(name.substr(1));
            if (!value.empty() && (value.back() == '\\' || value.back() == '/'))
                value.pop_back();
            result += value;
        } else if (!name.empty() && name[0] == '\\') {
            std::string value = ExpandFolderVariable(name.substr(1));
            if (value.empty() || (value.back() != '\\' && value.back() != '/'))
                value += '\\';
            result += value;
        } else {
            result += ExpandFolderVariable(name);
        }
        at = close + 1;
    }
    return result;
}

bool CTaskIniParser::ExpandSettingVariable(const std::string& name, std::string* value)
{
    const std::optional<SettingField> field = FindSettingField(name);
    if (!field)
        return false;
    *value = field->field ? std::string(field->field, strnlen(field->field, MAX_PATH)) : std::string();
    return true;
}

std::string CTaskIniParser::ExpandFolderVariable(const std::string& name)
{
    if (const auto defined = m_variables.find(name); defined != m_variables.end())
        return defined->second;
    std::string setting;
    if (ExpandSettingVariable(name, &setting))
        return setting;
    if (SameTaskText(name, "installdir"))
        return WithoutTrailingSeparator(GetContentFilePath("", 0).substr(0, 259));
    if (SameTaskText(name, "windir") || SameTaskText(name, "winsysdir"))
        return {}; // no system folders here
    if (SameTaskText(name, "tempdir"))
        return TemporaryFolder();
    const int special = SameTaskText(name, "folder_mydocuments")  ? FOLDER_MY_DOCUMENTS
                        : SameTaskText(name, "folder_mypictures") ? FOLDER_MY_PICTURES
                        : SameTaskText(name, "folder_mymusic")    ? FOLDER_MY_MUSIC
                        : SameTaskText(name, "folder_myvideos")   ? FOLDER_MY_VIDEOS
                                                                  : 0;
    if (special) {
        char folder[261] = {};
        GetSpecialWindowsFolder(folder, special);
        return folder;
    }
    if (name.size() >= 8 && strncasecmp(name.c_str(), "tempfile", 8) == 0) {
        std::string pattern = TemporaryFolder() + "zqXXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            close(fd);
            m_temporaryFiles.push_back(pattern);
            m_variables[name] = pattern;
            return pattern;
        }
    }
    if (SameTaskText(name, "r"))
        return "\r";
    if (SameTaskText(name, "n"))
        return "\n";
    if (SameTaskText(name, "t"))
        return "\t";
    if (name.size() == 2 && std::isxdigit(static_cast<unsigned char>(name[0])) &&
        std::isxdigit(static_cast<unsigned char>(name[1])))
        return std::string(1, static_cast<char>(TaskNumber(name, 16)));
    return {};
}

bool CTaskIniParser::CheckVersionRange(const std::string& product)
{
    if (!m_identitySet)
        SetProgramIdentity(TaskVersionNumber(GetProductVersion()), GetOnlineVideoPath());
    const std::string id = GetValue(product, "id", "");
    if (!id.empty() && UpperTaskText(m_productId).rfind(UpperTaskText(id), 0) != 0)
        return false;
    const std::string start = GetValue(product, "versionstart", ""), end = GetValue(product, "versionend", "");
    if (!start.empty() && TaskVersionNumber(start) > m_version)
        return false;
    if (!end.empty() && TaskVersionNumber(end) < m_version)
        return false;
    return true;
}

bool CTaskIniParser::Parse()
{
    TASKINI_LOG("CTaskIniParser::Parse()\n");
    if (m_roots.empty())
        SetAllowedRoots(DefaultContentRoots());
    const long count = TaskNumber(GetValue("start", "count", "0"));
    for (long i = 1; i <= count && i <= kTaskIniMaxTasks; ++i) {
        const std::string product = GetValue("start", "item" + std::to_string(i), "");
        if (!product.empty() && CheckVersionRange(product))
            return HandleProduct(product);
    }
    return false;
}

std::string CTaskIniParser::CurrentTask() const
{
    return m_currentIndex >= 0 && m_currentIndex < static_cast<int>(m_taskList.size())
               ? m_taskList[static_cast<size_t>(m_currentIndex)]
               : std::string();
}

bool CTaskIniParser::HandleProduct(const std::string& product)
{
    TASKINI_LOG("CTaskIniParser::HandleProduct() productName=%s\n", product.empty() ? "NULL" : product.c_str());
    const long count = TaskNumber(GetValue(product, "count", "0"));
    for (long i = 1; i <= count && i <= kTaskIniMaxTasks; ++i) {
        const std::string task = GetValue(product, "task" + std::to_string(i), "");
        if (!task.empty())
            m_taskList.push_back(task);
    }
    m_currentIndex = 0;
    bool overall = true;
    int ran = 0;
    while (m_currentIndex >= 0 && m_currentIndex < static_cast<int>(m_taskList.size())) {
        const std::string name = CurrentTask();
        TASKINI_LOG("Next task: %s(%ld)\n", name.c_str(), static_cast<long>(m_currentIndex));
        if (SameTaskText(name, "end"))
            break;
        if (++ran > kTaskIniMaxTasks) {
            TASKINI_LOG("CTaskIniParser::HandleProduct() stopped after %d tasks\n", kTaskIniMaxTasks);
            overall = false;
            break;
        }
        const bool result = RunTask();
        TASKINI_LOG("RESULT: %s\n", result ? "true" : "false");
        overall = overall && result;
    }
    TASKINI_LOG("CTaskIniParser::HandleProduct() Overall Result=%s\n", overall ? "true" : "false");
    return overall;
}

bool CTaskIniParser::RunTask()
{
    const std::string section = CurrentTask();
    const std::string kind = GetExpandedValue(section, "task", "");
    using Task = bool (CTaskIniParser::*)(const std::string&);
    static const std::pair<const char*, Task> kinds[] = {
        {"Deflate", &CTaskIniParser::Task_Deflate},
        {"Execute", &CTaskIniParser::Task_Execute},
        {"Fileop", &CTaskIniParser::Task_Fileop},
        {"AskUser", &CTaskIniParser::Task_AskUser},
        {"Cmdid", &CTaskIniParser::Task_Cmdid},
        {"IniModify", &CTaskIniParser::Task_IniModify},
        {"RegModify", &CTaskIniParser::Task_RegModify},
        {"SsbModify", &CTaskIniParser::Task_SsbModify},
        {"Define", &CTaskIniParser::Task_Define},
        {"DropFile", &CTaskIniParser::Task_DropFile},
        {"OpenProject", &CTaskIniParser::Task_OpenProject},
    };
    for (const auto& [name, task] : kinds) {
        if (!SameTaskText(kind, name))
            continue;
        const bool result = (this->*task)(section);
        if (task != &CTaskIniParser::Task_AskUser)
            ++m_currentIndex;
        return result;
    }
    ++m_currentIndex;
    return false;
}

std::string CTaskIniParser::AllowedPath(const std::string& scriptPath) const
{
    if (scriptPath.empty())
        return {};
    std::string path = scriptPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path[0] != '/')
        return {}; // relative to nothing the script may name
    const std::string canonical = CanonicalTaskPath(path);
    for (const std::string& root : m_roots)
        if (IsBelow(canonical, root))
            return canonical;
    TASKINI_LOG("\trefused path outside the content folders: %s\n", scriptPath.c_str());
    return {};
}

std::string CTaskIniParser::RedirectPath(const std::string& path, const std::string& condition)
{
    static const char* const rows[][3] = {{"#installdir#\\Styles\\", "#ssb_StyleDirectory#", ""},
                                          {"#installdir#", "#ssb_ImageFXDirectory#", "Styles"}};
    std::string result = path;
    for (const auto& row : rows) {
        std::string from = ExpandVariables(row[0]), to = ExpandVariables(row[1]);
        if (from.empty())
            from = row[0];
        if (to.empty())
            to = row[1];
        if ((row[2][0] && condition.find(row[2]) == std::string::npos) || result.find(from) == std::string::npos)
            continue;
        for (size_t at = 0; (at = result.find(from, at)) != std::string::npos; at += to.size())
            result.replace(at, from.size(), to);
        break;
    }
    return result;
}

bool CTaskIniParser::Task_Deflate(const std::string& section)
{
    const std::string zipfile = GetExpandedValue(section, "zipfile", "#mtpname#");
    if (zipfile.empty())
        return false;
    std::string archive = zipfile;
    std::replace(archive.begin(), archive.end(), '\\', '/');
    std::string target = WithoutTrailingSeparator(
        GetExpandedValue(section, "target", fs::path(archive).parent_path().string()));
    const std::string source = GetExpandedValue(section, "source", "*.*");
    target = AllowedPath(RedirectPath(target, source));
    if (target.empty())
        return false;
    std::error_code ec;
    fs::create_directories(target, ec);
    std::vector<std::string> entries;
    if (!ArchiveEntriesMatching(archive, source, &entries) || entries.empty())
        return false;
    CTaskIniInfoZip unzip(true);
    if (!unzip.LoadUnzipDll())
        return false;
    unzip.SetUseFolderNames(TaskNumber(GetExpandedValue(section, "createdirs", "1")) != 0);
    const bool ok = source == "*.*" || source == "*" ? unzip.Unzip(archive.c_str(), target.c_str()) == 1
                                                     : unzip.UnzipFiles(archive.c_str(), entries, target.c_str()) == 1;
    unzip.UnloadUnzipDll();
    return ok;
}

CTaskIniInfoZip::CTaskIniInfoZip(bool showProgress) : m_showProgress(showProgress) {}

CTaskIniInfoZip::~CTaskIniInfoZip()
{
    if (m_progress)
        m_progress->DestroyWindow();
}

void CTaskIniInfoZip::PrepareUnpack()
{
    if (!m_showProgress || m_progress)
        return;
    m_progress = std::make_unique<CProgressDlg1>(7297, PROGRESS_NO_CANCEL);
    if (!m_progress->CreateModeless(AfxGetMainWnd())) {
        m_progress.reset();
        return;
    }
    m_progress->CenterWindow(AfxGetMainWnd());
    m_progress->SetRange(0, 100);
    m_step = 0;
}

void CTaskIniInfoZip::OnEntryUnpacked(const std::string&, bool)
{
    if (!m_progress)
        return;
    // The bar only shows that work goes on: it wraps after 100 entries.
    if (m_step >= 100)
        m_step = 0;
    m_progress->SetPos(m_step++);
}

bool CTaskIniParser::Task_Execute(const std::string& section)
{
    // Nothing a package brings is ever started.
    TASKINI_LOG("\tTask_Execute refused: %s\n", GetExpandedValue(section, "file", "").c_str());
    return false;
}

bool CTaskIniParser::Task_Fileop(const std::string& section)
{
    const std::string op = GetExpandedValue(section, "op", "");
    const std::string rawFile = RedirectPath(GetExpandedValue(section, "file", ""), "");
    const std::string rawTarget = RedirectPath(GetExpandedValue(section, "targetfile", ""), "");
    const std::string override = GetExpandedValue(section, "override", "");
    TASKINI_LOG("\tTask_Fileop[op=%s, %s->%s]\n", op.c_str(), rawFile.c_str(), rawTarget.c_str());
    const std::string file = AllowedPath(rawFile);
    if (file.empty())
        return false;
    const std::string target = rawTarget.empty() ? std::string() : AllowedPath(rawTarget);
    if (!rawTarget.empty() && target.empty())
        return false;
    std::error_code ec;
    if (SameTaskText(op, "delete")) {
        if (!IsContentPackageFile(file.c_str()))
            fs::remove(file, ec);
        return true;
    }
    if (SameTaskText(op, "copy") && !target.empty()) {
        fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
        return true;
    }
    if (SameTaskText(op, "move") && !target.empty()) {
        if (!override.empty() && override != "1") {
            m_lastMoveTarget = target;
            for (int number = 1; fs::is_directory(m_lastMoveTarget); ++number) {
                if (number > 999)
                    return false;
                char suffix[16];
                std::snprintf(suffix, sizeof suffix, "%03d", number);
                m_lastMoveTarget = target + suffix;
            }
            if (!fs::exists(m_lastMoveTarget))
                fs::rename(file, m_lastMoveTarget, ec);
        } else {
            fs::rename(file, target, ec);
        }
        return true;
    }
    if (SameTaskText(op, "mkdir")) {
        fs::create_directories(file, ec);
        return true;
    }
    if (SameTaskText(op, "rmdir")) {
        if (fs::is_directory(file))
            fs::remove(file, ec); // only an empty folder goes
        return true;
    }
    return false;
}

bool CTaskIniParser::Task_AskUser(const std::string& section)
{
    std::string answer = "cancel";
    const std::string question = GetExpandedValue(section, "question", "");
    const std::string existing = GetExpandedValue(section, "existing", "");
    const std::string ok = GetExpandedValue(section, "name_ok", ""),
                      cancel = GetExpandedValue(section, "name_cancel", "");
    if (!question.empty() && !ok.empty() && !cancel.empty()) {
        // Buttons count from 1.
        if ((ShowReqDialogSimple(0x2400, question.c_str(), ok.c_str(), cancel.c_str(), nullptr, nullptr, 0, nullptr) &
             7) == 1)
            answer = "ok";
    } else if (!question.empty() && !cancel.empty()) {
        ShowReqDialogSimple(0x200, question.c_str(), cancel.c_str(), nullptr, nullptr, nullptr, 0, nullptr);
    }
    if (!existing.empty())
        answer = "ok";
    const std::string target = GetExpandedValue(section, "action_" + answer, "");
    if (!target.empty()) {
        const auto found = std::find_if(m_taskList.begin(), m_taskList.end(),
                                        [&](const std::string& task) { return SameTaskText(task, target.c_str()); });
        if (found != m_taskList.end()) {
            m_currentIndex = static_cast<int>(found - m_taskList.begin());
            return true;
        }
    }
    ++m_currentIndex;
    return false;
}

bool CTaskIniParser::Task_Cmdid(const std::string& section)
{
    const long id = TaskNumber(GetExpandedValue(section, "cmdid", "0"));
    if (id == 0)
        return false;
    if (std::find(std::begin(kTaskIniAllowedCommands), std::end(kTaskIniAllowedCommands), id) ==
        std::end(kTaskIniAllowedCommands)) {
        TASKINI_LOG("\tTask_Cmdid refused command %ld\n", id);
        return false;
    }
    CWnd* main = AfxGetMainWnd();
    if (main)
        ::SendMessage(main->GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    return true;
}

namespace {

// The key's format, when it is literal text with one %ld or %d.
bool IsCounterFormat(const std::string& format)
{
    size_t percents = 0;
    for (size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at + 1)) {
        ++percents;
        if (format.compare(at, 3, "%ld") != 0 && format.compare(at, 2, "%d") != 0)
            return false;
    }
    return percents == 1;
}

std::string FormatCounterKey(const std::string& format, long index)
{
    const size_t at = format.find('%');
    const size_t length = format.compare(at, 3, "%ld") == 0 ? 3 : 2;
    return format.substr(0, at) + std::to_string(index) + format.substr(at + length);
}

} // namespace

bool CTaskIniParser::Task_IniModify(const std::string& section)
{
    const std::string file = AllowedPath(GetExpandedValue(section, "file", ""));
    const std::string op = GetExpandedValue(section, "op", ""), iniSection = GetExpandedValue(section, "section", "");
    const std::string key = GetExpandedValue(section, "key", ""), value = GetExpandedValue(section, "value", "");
    if (file.empty() || iniSection.empty() || key.empty())
        return false;
    if (SameTaskText(op, "add") || SameTaskText(op, "delete")) {
        WritePrivateProfileString(iniSection.c_str(), key.c_str(), SameTaskText(op, "add") ? value.c_str() : nullptr,
                                  file.c_str());
        return true;
    }
    if (!SameTaskText(op, "addlist"))
        return false;
    if (!IsCounterFormat(key)) {
        TASKINI_LOG("\tTask_IniModify refused the key format %s\n", key.c_str());
        return false;
    }
    const std::string counter = GetExpandedValue(section, "countername", "");
    long index = TaskNumber(GetExpandedValue(section, "counterIdx", "0"));
    if (counter.empty()) {
        for (int guard = 0; guard < 100000; ++guard, ++index) {
            std::vector<char> buffer(4096);
            GetPrivateProfileString(iniSection.c_str(), FormatCounterKey(key, index).c_str(), kTaskIniSentinel,
                                    buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
            if (std::strcmp(buffer.data(), kTaskIniSentinel) == 0)
                break;
        }
        WritePrivateProfileString(iniSection.c_str(), FormatCounterKey(key, index).c_str(), value.c_str(),
                                  file.c_str());
        return true;
    }
    char stored[1024] = {};
    GetPrivateProfileString(iniSection.c_str(), counter.c_str(), "", stored, sizeof stored, file.c_str());
    const long n = std::strtol(stored, nullptr, 10);
    WritePrivateProfileString(iniSection.c_str(), FormatCounterKey(key, index + n).c_str(), value.c_str(),
                              file.c_str());
    WritePrivateProfileString(iniSection.c_str(), counter.c_str(), std::to_string(n + 1).c_str(), file.c_str());
    return true;
}

bool CTaskIniParser::Task_RegModify(const std::string& section)
{
    const std::string op = GetExpandedValue(section, "op", "");
    std::string keyName = GetExpandedValue(section, "keyname", "");
    const std::string valueName = GetExpandedValue(section, "valname", ""),
                      value = GetExpandedValue(section, "value", "");
    HKEY root = HKEY_CURRENT_USER;
    static const std::pair<const char*, HKEY> roots[] = {
        {"HKEY_CLASSES_ROOT\\", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_CONFIG\\", HKEY_CURRENT_CONFIG},
        {"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS\\", HKEY_USERS},
        {"HKEY_PERFORMANCE_DATA\\", nullptr},
        {"HKEY_DYN_DATA\\", nullptr},
    };
    for (const auto& [prefix, key] : roots)
        if (strncasecmp(keyName.c_str(), prefix, std::strlen(prefix)) == 0) {
            keyName.erase(0, std::strlen(prefix));
            root = key;
        }
    // Only the program's own key of the user's registry.
    const std::string own = "Software\\ORVEX\\" + GetProductName();
    const bool inside = strncasecmp(keyName.c_str(), own.c_str(), own.size()) == 0 &&
                        (keyName.size() == own.size() || keyName[own.size()] == '\\');
    if (root != HKEY_CURRENT_USER || !inside) {
        TASKINI_LOG("\tTask_RegModify refused the key %s\n", keyName.c_str());
        return false;
    }
    if (SameTaskText(op, "delete") && valueName.empty())
        return keyName.size() > own.size() && SHDeleteKey(root, keyName.c_str()) == ERROR_SUCCESS;
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, keyName.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const char* name = valueName == "@" ? nullptr : valueName.c_str();
    bool ok = false;
    if (SameTaskText(op, "addstring")) {
        ok = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    } else if (SameTaskText(op, "adddword")) {
        const DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 16));
        ok = RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
             ERROR_SUCCESS;
    } else if (SameTaskText(op, "delete")) {
        ok = RegDeleteValue(key, valueName.c_str()) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

bool CTaskIniParser::Task_SsbModify(const std::string& section)
{
    const std::string name = GetExpandedValue(section, "field", "");
    const std::string value = GetExpandedValue(section, "value", "");
    const std::optional<SettingField> field = name.empty() ? std::nullopt : FindSettingField(name);
    if (!field || !field->field || field->write == SettingWrite::Never)
        return false;
    std::string text = value;
    if (field->write == SettingWrite::ContentPath)
        text = AllowedPath(value);
    else if (!IsPlainFileName(value))
        text.clear();
    if (text.empty())
        return false;
    std::memset(field->field, 0, MAX_PATH);
    std::strncpy(field->field, text.c_str(), MAX_PATH - 1);
    return true;
}

bool CTaskIniParser::Task_Define(const std::string& section)
{
    const std::string name = GetExpandedValue(section, "name", "");
    if (name.empty())
        return false;
    DefineVariable(name, GetExpandedValue(section, "value", ""));
    return true;
}

bool CTaskIniParser::Task_DropFile(const std::string& section)
{
    const std::string file = GetExpandedValue(section, "file", "");
    const std::string rawOption = GetValue(section, "option", "");
    const std::string option = GetExpandedValue(section, "option", "#dodropfile#");
    const bool drop = option.find('1') != std::string::npos || rawOption.empty() || rawOption != "#dodropfile#";
    const std::string path = AllowedPath(file);
    if (!drop || path.empty())
        return false;
    GetMainFrameServices().SetStatusText(LoadStringChecked(4381).c_str());
    HandleExplorerFileAction(path.c_str(), 8, -1);
    GetMainFrameServices().SetStatusText("");
    return true;
}

bool CTaskIniParser::Task_OpenProject(const std::string& section)
{
    std::string file = GetExpandedValue(section, "file", "");
    std::replace(file.begin(), file.end(), '\\', '/');
    if (!m_lastMoveTarget.empty()) {
        const fs::path moved = fs::path(m_lastMoveTarget) / fs::path(file).filename();
        if (fs::exists(moved))
            file = moved.string();
    }
    const std::string path = AllowedPath(file);
    if (path.empty())
        return false;
    if (!GetViewServices().OpenProjectInteractive(path.c_str()))
        return false;
    m_projectOpened = true;
    return true;
}
