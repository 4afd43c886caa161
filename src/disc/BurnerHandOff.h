// Handing files to the burning program and video discs to the shrinking
// program, both installed beside this one: finding them, their arguments
// (every switch and every path one argument, no shell), the exchange file
// of the file list, a burning program already running reached through the
// companion messages instead of a second start, and the commands and
// module callbacks that burn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;

// The distinct, non-empty paths handed to the burning program, in order.
class CBurnFileList {
public:
    // False for an empty path or one already listed (compared without case).
    bool AddLast(const std::string& path);
    bool AddFirst(const std::string& path);
    // Adds every text between double quotes; the number added.
    int ParseQuoted(const std::string& text);
    // The entries each between double quotes, joined by commas; "" for none.
    const std::string& Join();
    void Clear();
    bool Empty() const { return m_entries.empty(); }
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    bool Contains(const std::string& path) const;
    std::vector<std::string> m_entries;
    std::string m_joined;
    bool m_joinedValid = false;
};

// The switches of the burning program.
namespace burner {
constexpr uint32_t kBurnVip = 0x1;
constexpr uint32_t kBackup = 0x4;
constexpr uint32_t kAudioCd = 0x8;
constexpr uint32_t kPhotoCd = 0x10;
constexpr uint32_t kSkipOptionsPage = 0x80;
constexpr uint32_t kDisableJukebox = 0x100;
constexpr uint32_t kBurnDiskTemp = 0x1000;
constexpr uint32_t kCdCopy = 0x2000;
constexpr uint32_t kStartShrinker = 0x40000000;
// The file name of the installed burning program below the program folder.
constexpr const char* kInstalledBurner = "zqcdr/zqcdr_e";
} // namespace burner

// Appends the switch arguments of the flags, lowest bit first.
void AppendSwitches(std::vector<std::string>& args, uint32_t flags);

// The burning program ("" when there is none): "BurnerPath" of the
// installation when it names an existing file, else the first existing
// candidate below the program folder. Found once per run.
std::string GetBurnerProgramPath();
// The shrinking program's file name in the program folder ("" none).
std::string GetShrinkerProgramName();
// Forgets the programs found (the installation changed).
void ForgetBurnerPrograms();

// Hands the list (may be null) with the switch arguments to the burning
// program: to a running one through the companion messages, else to a new
// process the program waits for while it only repaints. 0, or -1 when no
// burning program is installed (its download is offered).
int CallBurner(CBurnFileList* list, const std::vector<std::string>& switches, uint32_t kind);
int CallBurnerWithFlags(CBurnFileList* list, uint32_t flags);
// Shrinks a video disc: through a burning program of version 5 or later,
// else through the shrinking program.
void StartShrinker(CBurnFileList* list, const std::string& text);

// The burn commands.
int BurnMovieBackup(ProjektInfo* movie);
void BurnDiscProjectBackup();
void BurnProgramBackup();
void BurnDiscImages();
// The media explorer's selected files, with their related files.
void BurnSelectedFiles();
// Adds the files that belong to the listed ones: a wave's sample project and
// header file; a video's description, sample project with its sound and
// header file; an object file's media and its sample project. For the
// first two the user is asked once (without asking they go along).
void AddRelatedFiles(CBurnFileList& list, bool mayAsk);
// Copying and shrinking stop the playback first.
void StopPlaybackForBurner();
void StartDiscCopy();
void StartDiscShrink();
// The module's projects burnt from the export work folder: true when a
// movie project was among them.
bool BurnHandedProjects(int kind, ProjektInfo** projects, int count);

// The major version of another program's file from its version note, -1
// when it carries none.
int GetProgramFileMajorVersion(const std::string& path);

void InstallBurnerHandOff();
void RemoveBurnerHandOff();
