/*
 * Gathers the files that belong to a movie, a disc project, the program or a selection and passes
 * them to a separate burning program. The burn functions fill a CBurnFileList and mostly end in
 * CallBurner, which first offers the job to a burner that is already running and otherwise starts
 * one and waits for it. The found program paths are cached for the whole process.
 * InstallBurnerHandOff connects these functions to the disc services, and RemoveBurnerHandOff
 * disconnects them.
 */
#include "disc/BurnerHandOff.h"

#include "disc/CompanionMessages.h"
#include "disc/DiscProject.h"

#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/InstallationFiles.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramLaunch.h"
#include "core/ProgramVersion.h"
#include "core/UsageCounterServices.h"
#include "editing/ProjectSaver.h"
#include "import/FileKinds.h"
#include "listeners/DiscServices.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "platform/mfc/WinApp.h"
#include "projectfiles/MediaProjects.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/SystemHelpers.h"
#include "shell/WorkFolders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <strings.h>

#include <elf.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr UINT kMissingComponentMessage = 195;
constexpr UINT kRelatedFilesQuestion = 2525;
constexpr UINT kYesButton = 1638;
constexpr UINT kSelectedFilesOnlyButton = 2526;
// The installation file that names the burning program.
constexpr DWORD kBurnerInstallCfg = (3u << 16) | 1u;
constexpr int kPaintWaitMs = 50;

// Search results kept between calls. Both a missing value and an empty string lead to a new
// search.
struct BurnerPrograms {
    std::optional<std::string> burner;
    std::optional<std::string> shrinker;
};

BurnerPrograms& FoundBurnerPrograms()
{
    static BurnerPrograms found;
    return found;
}

std::string ProgramFolder() { return fs::path(GetProgramFilePath()).parent_path().string(); }

bool IsReadableFile(const std::string& path)
{
    std::error_code error;
    // The error_code form keeps a missing or unreachable path from throwing; it simply counts as
    // not readable.
    return !path.empty() && fs::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0;
}

// The programs' names by the language of the program's version block:
// "d", "e", "f", "nl", or "" for a language without a version of its own.
std::string LanguageSuffix()
{
    switch (GetVersionLanguage()) {
    case 1031:
    case 1041: return "d";
    case 1033:
    case 2057:
    case 1034:
    case 3082:
    case 1045:
    case 1053: return "e";
    case 1036: return "f";
    case 1043: return "nl";
    default: return "";
    }
}

std::string FindBurnerProgram()
{
    const std::string configured = ReadInstallationProgramPath(kBurnerInstallCfg, "install", "BurnerPath", "");
    // A configured path of five or more characters decides alone: if it cannot be read the result
    // is empty, and the program's own folder is not searched.
    if (configured.size() >= 5)
        return IsReadableFile(configured) ? configured : std::string();
    const std::string folder = ProgramFolder() + "/zqcdr/";
    const std::string language = LanguageSuffix();
    // The language's own version comes first, then the "e" version, then the name without a
    // language. For language 1036 the first candidate is zqcdr_f; an empty suffix drops the first
    // candidate.
    for (const std::string& name :
         {language.empty() ? std::string() : "zqcdr_" + language, std::string("zqcdr_e"), std::string("Pelta")})
        if (!name.empty() && IsReadableFile(folder + name))
            return folder + name;
    return {};
}

// Returns the bare file name, unlike FindBurnerProgram, which returns a full path; StartShrinker
// puts the program folder in front.
std::string FindShrinkerProgram()
{
    const std::string language = LanguageSuffix();
    for (const std::string& name : {language.empty() ? std::string() : "shrinker_" + language,
                                    std::string("shrinker_e"), std::string("shrinker")})
        if (!name.empty() && IsReadableFile(ProgramFolder() + "/" + name))
            return name;
    return {};
}

void CountBurnerUse(const char* name) { GetUsageCounterServices().CountUse(name, "MODULES", 0, 1, 1); }

void ShowMissingComponent() { ShowMessage(LoadResString(kMissingComponentMessage)); }

// The list in a file only this user can read; "" when the user has no
// runtime folder or it cannot be written (the list then goes on the
// command line).
std::string WriteExchangeFile(const CBurnFileList& list)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    std::string path = std::string(runtime) + "/tev4-burnlist-XXXXXX";
    // mkstemp replaces the six X in place, so from here on path holds the real name of the created
    // file.
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return {};
    bool written = true;
    for (const std::string& entry : list.Entries()) {
        const std::string line = entry + "\n";
        // After the first failed or short write the && skips the remaining ones, and the partial
        // file is removed below. The burner thus gets a complete list or none.
        written = written && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

std::string SystemTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    // A folder name longer than 260 characters gives an empty string, and CallBurner then leaves
    // out its /tempdir switch.
    return folder.size() <= 260 ? folder : std::string();
}

// The running burner takes the arguments as one text, NUL between them.
std::string ArgumentsAsText(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args) {
        if (!text.empty())
            text += '\0';
        text += a;
    }
    return text;
}

// Returns false when no burner is connected or none reports ready; CallBurner then starts the
// program itself.
bool HandToRunningBurner(const std::vector<std::string>& args, const CBurnFileList* list)
{
    if (GetPartnerCount() == 0)
        return false;
    // Cleared before asking, so that an answer from an earlier call cannot count. The flag is read
    // straight after AskPartnersReady, so the answer has to be in by the time that call returns.
    SetBurnerReady(false);
    AskPartnersReady();
    if (!IsBurnerReady())
        return false;
    // The switches go first as one text, then each file as a text of its own.
    if (!args.empty())
        SendCommandLineToPartners(ArgumentsAsText(args));
    if (list)
        for (const std::string& entry : list->Entries())
            SendCommandLineToPartners(entry);
    FocusFirstPartner();
    return true;
}

// Waits for the started burner with the main window minimised, handling
// nothing but its paint messages.
void WaitForBurner(pid_t pid)
{
    CWnd* main = AfxGetMainWnd();
    HWND window = main ? main->m_hWnd : nullptr;
    if (window)
        ShowWindow(window, SW_MINIMIZE);
    int status = 0;
    // With WNOHANG the result is 0 while the burner runs; its exit or an error ends the loop. The
    // wait inside returns at a paint message or after kPaintWaitMs, so the process is polled
    // regularly without spinning.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPaintWaitMs, QS_PAINT);
        MSG msg;
        // The filter takes paint messages only. Input stays in the queue until the burner has
        // ended, so the user cannot start another command meanwhile.
        if (PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (window)
        ShowWindow(window, SW_RESTORE);
}

// Each file goes to the front, so the order is reversed: a, b, c ends up as c, b, a. Files that do
// not exist are left out.
void AddExistingFilesFirst(CBurnFileList& list, const std::vector<std::string>& files)
{
    std::error_code error;
    for (const std::string& file : files)
        if (fs::exists(file, error))
            list.AddFirst(file);
}

std::string DiscProjectFolder()
{
    ProjektInfo* disc = GetCurrentDiscProject();
    return disc ? std::string(disc->pi_DirName) : std::string();
}

} // namespace

// Compares without regard to case, so an entry "/x/A.wav" keeps "/x/a.wav" out. The search is
// linear, which makes filling a list quadratic in its length.
bool CBurnFileList::Contains(const std::string& path) const
{
    for (const std::string& entry : m_entries)
        if (strcasecmp(entry.c_str(), path.c_str()) == 0)
            return true;
    return false;
}

// Refuses an empty path or one already listed. A successful change marks the joined text stale,
// and Join rebuilds it on demand.
bool CBurnFileList::AddLast(const std::string& path)
{
    if (path.empty() || Contains(path))
        return false;
    m_entries.push_back(path);
    m_joinedValid = false;
    return true;
}

bool CBurnFileList::AddFirst(const std::string& path)
{
    if (path.empty() || Contains(path))
        return false;
    m_entries.insert(m_entries.begin(), path);
    m_joinedValid = false;
    return true;
}

// Reads text such as "a.wav","b.wav", ignoring what stands between the quoted parts. The result
// counts the entries really added, so duplicates and empty quotes do not count, and a last quote
// without its partner ends the parsing.
int CBurnFileList::ParseQuoted(const std::string& text)
{
    int added = 0;
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        // In the example above the first pair is at 0 and 6; the search goes on at 7, passes the
        // comma and finds the next opening quote at 8.
        added += AddLast(text.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return added;
}

// Gives "a","b" for two entries and a bare pair of quotes for an empty list. The returned
// reference is to the cached member, so its text changes when Join rebuilds it or Clear empties
// it.
const std::string& CBurnFileList::Join()
{
    if (!m_joinedValid) {
        m_joined.clear();
        for (const std::string& entry : m_entries)
            m_joined += (m_joined.empty() ? "\"" : ",\"") + entry + "\"";
        if (m_entries.empty())
            m_joined = "\"\"";
        m_joinedValid = true;
    }
    return m_joined;
}

void CBurnFileList::Clear()
{
    m_entries.clear();
    m_joined.clear();
    m_joinedValid = false;
}

void AppendSwitches(std::vector<std::string>& args, uint32_t flags)
{
    static constexpr std::pair<uint32_t, const char*> kSwitches[] = {
        {burner::kBurnVip, "/burnvip"},
        {burner::kBackup, "/backup"},
        {burner::kAudioCd, "/audiocd"},
        {burner::kPhotoCd, "/fotocd"},
        {burner::kSkipOptionsPage, "/skipOptionsPage"},
        {burner::kDisableJukebox, "/disableJukebox"},
        {burner::kBurnDiskTemp, "/burndisktemp"},
        {burner::kCdCopy, "/cdcopy"},
        {burner::kStartShrinker, "/startshrinker"},
    };
    // The table sets the order of the arguments, not the value of the flags. Bits without a table
    // entry are ignored.
    for (const auto& [flag, text] : kSwitches) {
        if (!(flags & flag))
            continue;
        args.emplace_back(text);
        // This switch is the only one with a companion: the folder from path setting 5 follows it
        // directly.
        if (flag == burner::kBurnDiskTemp) {
            std::string folder;
            (void)GetPathSettingStr(5, nullptr, &folder, 0);
            args.push_back("/tempdir=" + folder);
        }
    }
}

std::string GetBurnerProgramPath()
{
    BurnerPrograms& found = FoundBurnerPrograms();
    // An empty result is searched for again, so a burner installed while the program runs is found
    // at the next call. A found path is kept until ForgetBurnerPrograms.
    if (!found.burner || found.burner->empty())
        found.burner = FindBurnerProgram();
    return *found.burner;
}

std::string GetShrinkerProgramName()
{
    BurnerPrograms& found = FoundBurnerPrograms();
    if (!found.shrinker || found.shrinker->empty())
        found.shrinker = FindShrinkerProgram();
    return *found.shrinker;
}

void ForgetBurnerPrograms() { FoundBurnerPrograms() = BurnerPrograms{}; }

// Returns -1 only when no burner is found, and 0 in the other cases, also when the program turns
// out to be unreadable. StartShrinker relies on the -1 to fall back to the separate program. A
// null list means no files are passed.
int CallBurner(CBurnFileList* list, const std::vector<std::string>& switches, uint32_t kind)
{
    const std::string program = GetBurnerProgramPath();
    if (program.empty()) {
        GetMainFrameServices().OpenDownloadLink("BurnerDownloadLink");
        return -1;
    }
    CountBurnerUse("CallZQCDR");
    ReleaseUnusedMedia();
    std::vector<std::string> args = switches;
    args.push_back("/apptitle=" + GetProgramTitle());
    if (const std::string temp = SystemTempFolder(); !temp.empty())
        args.push_back("/tempdir=" + temp);
    std::string exchange;
    if (list) {
        exchange = WriteExchangeFile(*list);
        if (!exchange.empty()) {
            args.push_back("/loadfilesfrom=" + exchange);
            args.emplace_back("/deletetextfile");
        }
    }
    // Offered before the program path and the closing text are added, since a running burner needs
    // just the switches and files.
    if (HandToRunningBurner(args, list))
        return 0;
    args.insert(args.begin(), program);
    // The whole value is compared, not single bits: a kind of 6 gives "Vandrel CD".
    // CallBurnerWithFlags passes its flags as the kind.
    args.emplace_back(kind == 2 || kind == 4 ? "Backup CD" : "Vandrel CD");
    // Without an exchange file the entries travel on the command line instead.
    if (exchange.empty() && list)
        args.insert(args.end(), list->Entries().begin(), list->Entries().end());
    // The path may come from the cache, so the file can have vanished since it was found.
    if (!IsReadableFile(program)) {
        ShowMissingComponent();
        return 0;
    }
    const pid_t pid = StartProgramProcess(args, nullptr);
    if (pid > 0)
        WaitForBurner(pid);
    // The burner removes the list once read; one that did not leaves none behind.
    if (!exchange.empty())
        ::unlink(exchange.c_str());
    return 0;
}

int CallBurnerWithFlags(CBurnFileList* list, uint32_t flags)
{
    std::vector<std::string> switches;
    AppendSwitches(switches, flags);
    return CallBurner(list, switches, flags);
}

// Returns the major version, or -1 for a file that cannot be read, is not a 64-bit ELF file or has
// no such note.
int GetProgramFileMajorVersion(const std::string& path)
{
    // The programs of the family carry their version block's numbers in
    // an ELF note "TEV4" of type 1: the file version's two words.
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    // The section header size is checked because the loop below steps through the table in units
    // of Elf64_Shdr.
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr))
        return -1;
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        in.seekg(static_cast<std::streamoff>(header.e_shoff + static_cast<uint64_t>(i) * sizeof section));
        if (!in.read(reinterpret_cast<char*>(&section), sizeof section))
            return -1;
        // The size limit keeps a damaged header from causing a huge allocation for the notes.
        if (section.sh_type != SHT_NOTE || section.sh_size > 4096)
            continue;
        std::string notes(section.sh_size, '\0');
        in.seekg(static_cast<std::streamoff>(section.sh_offset));
        if (!in.read(notes.data(), static_cast<std::streamsize>(notes.size())))
            return -1;
        for (size_t at = 0; at + sizeof(Elf64_Nhdr) <= notes.size();) {
            Elf64_Nhdr note{};
            std::memcpy(&note, notes.data() + at, sizeof note);
            // Name and data are each padded to four bytes. For a 5-byte name the 12-byte header
            // puts the name at at + 12 and the data at at + 20; with 8 bytes of data the next note
            // begins at at + 28.
            const size_t name = at + sizeof note, desc = name + ((note.n_namesz + 3) & ~3u);
            // A note that claims to reach past the section ends the walk through this section; the
            // next section is still tried.
            if (desc + note.n_descsz > notes.size())
                break;
            // The length 5 includes the closing NUL of the name, and the data must hold both
            // version words.
            if (note.n_type == 1 && note.n_namesz == 5 && std::memcmp(notes.data() + name, "TEV4", 5) == 0 &&
                note.n_descsz >= 8) {
                uint32_t versionMS = 0;
                std::memcpy(&versionMS, notes.data() + desc, sizeof versionMS);
                // The major version is the upper half of the first word: 0x00050002 gives 5.
                return static_cast<int>(versionMS >> 16);
            }
            at = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return -1;
}

void StartShrinker(CBurnFileList* list, const std::string& text)
{
    // A burner of major version 5 or later does the shrinking itself. The tests run from left to
    // right, so the burner is started only when its version fits; an unknown version counts as -1
    // and leads to the separate program below.
    if (const std::string program = GetBurnerProgramPath(); !program.empty() &&
                                                            GetProgramFileMajorVersion(program) >= 5 &&
                                                            CallBurnerWithFlags(nullptr, burner::kStartShrinker) != -1)
        return;
    const std::string shrinker = GetShrinkerProgramName();
    if (shrinker.empty() || !list)
        return;
    CountBurnerUse("CallDVDShrinker");
    std::vector<std::string> args{ProgramFolder() + "/" + shrinker};
    if (!text.empty())
        args.push_back(text);
    if (!SpawnProgram(args))
        ShowMissingComponent();
}

// Returns 1 when the saver listed files and 0 otherwise, whether or not a burner was found.
// Projects of another kind are refused.
int BurnMovieBackup(ProjektInfo* movie)
{
    if (!movie || movie->pi_Kind != PROJEKT_KIND_VIP)
        return 0;
    CProjectSaver saver(movie);
    CProjectSaver::t_saveOptions options;
    options.listOnly = 1;
    // The saver runs only to list the files the movie needs, so the change count is put back
    // afterwards and the listing does not make the movie look changed.
    const int32_t changes = movie->pi_ChangeCount;
    (void)saver.SaveMovie(DiscProjectFolder().c_str(), &options);
    movie->pi_ChangeCount = changes;
    CBurnFileList list;
    AddExistingFilesFirst(list, saver.FileList());
    (void)CallBurnerWithFlags(&list, burner::kBackup);
    return saver.FileList().empty() ? 0 : 1;
}

void BurnDiscProjectBackup()
{
    ProjektInfo* disc = GetCurrentDiscProject();
    if (!disc)
        return;
    (void)SaveProject(disc, 0, nullptr, 0, nullptr, 0);
    CProjectSaver saver;
    CProjectSaver::t_saveOptions options;
    options.noMovieSave = 1;
    options.listOnly = 1;
    (void)saver.SaveProject(disc, DiscProjectFolder().c_str(), &options);
    CBurnFileList list;
    AddExistingFilesFirst(list, saver.FileList());
    (void)CallBurnerWithFlags(&list, burner::kBackup);
}

void BurnProgramBackup()
{
    // The program folder is passed as a single entry; its contents are not listed here.
    CBurnFileList list;
    list.AddLast(ProgramFolder());
    std::vector<std::string> switches;
    AppendSwitches(switches, burner::kDisableJukebox);
    char maxSize[32];
    std::snprintf(maxSize, sizeof maxSize, "/fmaxsize=%d", 10485760);
    switches.insert(switches.end(), {maxSize, "/ffand", "/dirMode=3", "/lockDirMode", "/backup"});
    (void)CallBurner(&list, switches, 0);
}

// Starts the burner directly instead of through CallBurner: no file list, no hand-over to a
// running burner and no waiting. The /tempdir switch thus comes from AppendSwitches alone.
void BurnDiscImages()
{
    const std::string program = GetBurnerProgramPath();
    if (program.empty())
        return;
    CountBurnerUse("CallZQCDR");
    std::vector<std::string> args{program};
    AppendSwitches(args, burner::kBurnDiskTemp);
    if (!SpawnProgram(args))
        ShowMissingComponent();
}

void StopPlaybackForBurner()
{
    if (IsPlaying(nullptr, 0))
        StopPlaying();
}

void StartDiscCopy()
{
    StopPlaybackForBurner();
    // An empty list is not the same as null: CallBurner still writes an exchange file for it, with
    // no lines.
    CBurnFileList list;
    (void)CallBurnerWithFlags(&list, burner::kCdCopy);
}

void StartDiscShrink()
{
    StopPlaybackForBurner();
    CBurnFileList list;
    StartShrinker(&list, "");
}

namespace {

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

std::string HeaderFileOf(const std::string& project)
{
    char header[MODEL_NAME_LEN];
    BuildHeaderFileName(project.c_str(), 0, header, false);
    return header;
}

// The question whether the burn takes the sample projects along, asked
// once for the whole list; without asking the answer is yes.
class RelatedFilesAnswer {
public:
    explicit RelatedFilesAnswer(bool mayAsk) : m_mayAsk(mayAsk) {}
    // The question appears at the first call and the answer is remembered. Callers test first
    // whether there is anything to add, so a selection without related files asks nothing.
    bool Yes()
    {
        if (!m_asked) {
            m_asked = true;
            m_yes = !m_mayAsk || GetRequesterServices().AskTwoButtons(LoadResString(kRelatedFilesQuestion), kYesButton,
                                                                      kSelectedFilesOnlyButton) == 1;
        }
        return m_yes;
    }

private:
    bool m_mayAsk;
    bool m_asked = false;
    bool m_yes = false;
};

// Takes a snapshot of the pointers in the sample base; without a sample base it is empty.
std::vector<ProjektInfo*> LoadedWaveProjects()
{
    std::vector<ProjektInfo*> loaded;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            loaded.push_back(p);
    return loaded;
}

// The sample project of a media file, and whether it was loaded only now.
struct FoundSampleProject {
    ProjektInfo* project = nullptr;
    bool loadedHere = false;
};

FoundSampleProject FindSampleProjectOf(const std::string& media)
{
    // The snapshot has to be taken before the search, because the search may load the project. A
    // result that is missing from the snapshot was loaded by it, and the caller has to see that it
    // is closed.
    const std::vector<ProjektInfo*> before = LoadedWaveProjects();
    FoundSampleProject found;
    found.project = FindHdpProjectForMediaFile(media.c_str(), nullptr, nullptr, false);
    found.loadedHere = found.project && std::find(before.begin(), before.end(), found.project) == before.end();
    return found;
}

// The sample project's media file (its sample's data), its file and its
// header file, each when it exists. A project loaded only to be read here
// is closed again; one the user has open stays.
void AddSampleProjectFiles(CBurnFileList& added, const FoundSampleProject& sample)
{
    if (SampleInfo* data = FirstEntry<SampleInfo>(&sample.project->pi_SampleInfoList)) {
        // The lock is held while the extension and its file name are read; AddLast stores the name
        // in the list before it is released.
        LockSample(data);
        if (data->si_Extension && FileExists(data->si_Extension->fsi_Name))
            added.AddLast(data->si_Extension->fsi_Name);
        UnLockSample(data);
    }
    const std::string project = JoinPathString(sample.project->pi_DirName, sample.project->pi_FileName);
    for (const std::string& file : {project, HeaderFileOf(project)})
        if (FileExists(file))
            added.AddLast(file);
    // Comes last because the project's names are read above; the pointer must not be used after
    // this.
    if (sample.loadedHere)
        CloseProjekt(sample.project);
}

} // namespace

void AddRelatedFiles(CBurnFileList& list, bool mayAsk)
{
    RelatedFilesAnswer answer(mayAsk);
    // New files are collected separately because growing the list during the loop would invalidate
    // its iterators. It also means that added files are not themselves searched for related ones.
    CBurnFileList added;
    for (const std::string& entry : list.Entries()) {
        switch (GetImportFileType(entry.c_str(), __FILE__, __LINE__)) {
        case IFK_WAVE:
        case IFK_MULTI_AUDIO: {
            // For "/x/a.wav" this is "/x/a.HDP" in the same folder.
            const std::string project = SetFileExtensionString(entry.c_str(), ".HDP");
            if (FileExists(project) && answer.Yes()) {
                added.AddLast(project);
                added.AddLast(HeaderFileOf(project));
            }
            break;
        }
        case IFK_ACCEPTED: {
            const std::string avd = SetFileExtensionString(entry.c_str(), ".avd");
            // The search runs before the question, since its result decides whether there is
            // anything to ask about.
            const FoundSampleProject sample = FindSampleProjectOf(entry);
            if ((sample.project || FileExists(avd)) && answer.Yes()) {
                if (FileExists(avd))
                    added.AddLast(avd);
                if (sample.project)
                    AddSampleProjectFiles(added, sample);
            } else if (sample.loadedHere) {
                // The user declined, so a project loaded just for this search is closed again;
                // otherwise AddSampleProjectFiles does that.
                CloseProjekt(sample.project);
            }
            break;
        }
        case IFK_OBJECT_FILE: {
            // An object file names its media in its first media-file record.
            ObjectFileFirstObject first;
            if (!ReadObjectFileFirstObject(entry.c_str(), &first) || first.mediaPath.empty())
                break;
            // The media of an object file is added without asking, and so are the files of its
            // sample project.
            added.AddLast(first.mediaPath);
            if (const FoundSampleProject sample = FindSampleProjectOf(first.mediaPath); sample.project)
                AddSampleProjectFiles(added, sample);
            break;
        }
        default: break;
        }
    }
    // AddLast drops files that the selection already contains, and the selected files keep their
    // place at the front.
    for (const std::string& file : added.Entries())
        list.AddLast(file);
}

void BurnSelectedFiles()
{
    constexpr int kSelectionTextSize = 65535;
    std::string text(size_t(kSelectionTextSize), '\0');
    (void)GetExplorerServices().GetExplorerSelectionList(text.data(), kSelectionTextSize);
    CBurnFileList list;
    (void)list.ParseQuoted(text.c_str());
    AddRelatedFiles(list, true);
    (void)CallBurnerWithFlags(&list, 0);
}

// Returns false when no movie is among the projects, and true once the call was made, whatever its
// result. Null pointers and other kinds are skipped.
bool BurnHandedProjects(int kind, ProjektInfo** projects, int count)
{
    std::string folder;
    (void)GetPathSettingStr(7, nullptr, &folder, 0);
    CBurnFileList list;
    for (int i = 0; i < count; ++i)
        if (projects[i] && projects[i]->pi_Kind == PROJEKT_KIND_VIP)
            list.AddLast(JoinPathString(folder.c_str(), projects[i]->pi_FileName));
    if (list.Empty())
        return false;
    (void)CallBurner(&list, {"/dirMode=3", "/fotocd"}, static_cast<uint32_t>(kind));
    return true;
}

void InstallBurnerHandOff()
{
    DiscServices& disc = GetDiscServices();
    disc.IsBurnerInstalled = [] { return !GetBurnerProgramPath().empty(); };
    // A null list and no switches bring up the burner without any files.
    disc.OpenBurnFilesDialog = [] { (void)CallBurner(nullptr, {}, 0); };
    disc.BurnMovieFiles = [](ProjektInfo* project) { (void)BurnMovieBackup(project); };
    disc.BurnProjectAndFiles = &BurnDiscProjectBackup;
    disc.BurnExplorerSelection = &BurnSelectedFiles;
    disc.BurnBackupCopy = &BurnProgramBackup;
    disc.BurnDiscImageAgain = &BurnDiscImages;
    disc.StartDiscCopy = &StartDiscCopy;
    disc.StartDiscShrink = &StartDiscShrink;
}

// Clears the same hooks that InstallBurnerHandOff sets, so a hook added there needs its line here
// too.
void RemoveBurnerHandOff()
{
    DiscServices& disc = GetDiscServices();
    disc.IsBurnerInstalled = nullptr;
    disc.OpenBurnFilesDialog = nullptr;
    disc.BurnMovieFiles = nullptr;
    disc.BurnProjectAndFiles = nullptr;
    disc.BurnExplorerSelection = nullptr;
    disc.BurnBackupCopy = nullptr;
    disc.BurnDiscImageAgain = nullptr;
    disc.StartDiscCopy = nullptr;
    disc.StartDiscShrink = nullptr;
}
