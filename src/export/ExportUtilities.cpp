/*
 * Supplies the checks and user dialogs around an export: target names and disk space before it,
 * the range to write, the encoder choice, and the offer to play the result after it. The functions
 * are mostly independent and meet in a few file-level variables: a count of running exports, an
 * optional free-space probe, the preview program, and the list of desktop openers still awaited. A
 * finished file goes to OfferExportedFile, which tries the preview program first and then the
 * desktop's opener. That opener is started without blocking, and a timer polls it until it exits.
 */
#include "export/ExportUtilities.h"

#include "audio/RequesterServices.h"
#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/ProgramVersion.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "export/ExportHelpers.h"
#include "export/ExportInterfaces.h"
#include "export/ExportOptions.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "core/ProgramLaunch.h"
#include "platform/registry/Registry.h"
#include "platform/user/Timer.h"
#include "platform/win32/MessageBoxCodes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The channel is built on first use, so code that runs during static initialisation can already
// ask for its level.
CLoggerRegistryItem& EngineChannel()
{
    static CLoggerRegistryItem channel("Export: Engine", 1);
    return channel;
}

std::atomic<int32_t> s_exportCount{0};
DiskFreeBytesProbe s_freeBytesProbe = nullptr;
std::string s_previewProgram;

// True for directories and other non-regular entries too. Any stat failure, such as a denied
// parent folder, counts as not existing.
bool FileExistsAt(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

int GetExportLogLevel() { return EngineChannel().GetLevel(); }

// Keeps a count rather than a flag: after two starts and one end an export still counts as
// running. An end without a start leaves the count at zero.
void SetExportRunning(bool running)
{
    if (running)
        ++s_exportCount;
    else if (s_exportCount > 0)
        --s_exportCount;
}

bool IsExportRunning() { return s_exportCount > 0; }

// An empty folder is false even when a name is given. The separator is added only where the folder
// lacks one, so "/a" and "/a/" with "b" both test "/a/b".
bool ExportFolderExists(const char* folder, const char* name)
{
    if (!folder || !*folder)
        return false;
    std::string path = folder;
    if (name && *name) {
        if (path.back() != '/' && path.back() != '\\')
            path += '/';
        path += name;
    }
    return FolderExists(path);
}

// Rewrites path in place to a name ending in a three-digit number: "mix.wav" becomes
// "mix_001.wav", or "mix_002.wav" if that exists. The buffer must hold MAX_PATH characters, since
// the result can be longer than the input. On failure path keeps its old text.
HRESULT MakeFreeNumberedPath(char* path, bool mayDelete)
{
    if (!path)
        return E_POINTER;
    char drive[MAX_PATH] = {}, folder[MAX_PATH] = {}, name[MAX_PATH] = {}, extension[MAX_PATH] = {};
    SplitPathComponents(path, drive, folder, name, extension);
    std::string base = name;
    int first = 1;
    const size_t n = base.size();
    // An existing number is continued, not stacked: "mix_007" gives base "mix" and starts at 8. At
    // least one character must precede the underscore, so "_007" is kept whole and becomes
    // "_007_001".
    if (n > 4 && base[n - 4] == '_' && std::isdigit(static_cast<unsigned char>(base[n - 3])) &&
        std::isdigit(static_cast<unsigned char>(base[n - 2])) &&
        std::isdigit(static_cast<unsigned char>(base[n - 1]))) {
        first = std::atoi(base.c_str() + n - 3) + 1;
        base.resize(n - 4);
    }
    for (int i = first; i <= 1000; ++i) {
        char numbered[MAX_PATH * 2];
        std::snprintf(numbered, sizeof numbered, "%s_%.3d", base.c_str(), i);
        const std::string candidate = MakePathFromComponents(drive, folder, numbered, extension);
        // A candidate of exactly MAX_PATH characters is refused as well, because the terminator
        // would no longer fit.
        if (candidate.size() >= MAX_PATH)
            return E_FAIL;
        // With mayDelete an existing file is removed and its name reused, so the first candidate
        // normally wins. A file that cannot be removed only moves the search to the next number.
        if (!FileExistsAt(candidate) || (mayDelete && ::unlink(candidate.c_str()) == 0)) {
            std::memcpy(path, candidate.c_str(), candidate.size() + 1);
            return S_OK;
        }
    }
    return E_FAIL;
}

uint64_t GetMaxFileSizeForPath(const char* path) { return path && *path ? GetMaxFileSizeForVolume(path) : 0; }

// Replaces the free-space query used by CheckTargetDiskSpace; null restores the built-in one.
void SetDiskFreeBytesProbe(DiskFreeBytesProbe probe) { s_freeBytesProbe = probe; }

// A negative minimum selects EXPORT_DEFAULT_MIN_FREE, while zero accepts any amount of free space.
// checkInterval may be null; otherwise it is filled even when the disk is reported full, but not
// on an argument error.
HRESULT CheckTargetDiskSpace(const char* path, int32_t* checkInterval, int64_t minimum)
{
    if (!path)
        return E_POINTER;
    const std::string folder = GetDirectoryString(path);
    if (!*path || folder.empty())
        return E_INVALIDARG;
    if (minimum < 0)
        minimum = EXPORT_DEFAULT_MIN_FREE;
    const uint64_t free = s_freeBytesProbe ? s_freeBytesProbe(folder.c_str()) : GetDiskFreeBytes(folder.c_str());
    if (checkInterval) {
        // The interval grows with the free space, in multiples of the default minimum: 3 or less
        // gives 20, 30 gives 200, and from 90 upwards it stays at 600. The two branches meet at 3,
        // so there is no jump.
        const double h = static_cast<double>(free) / static_cast<double>(EXPORT_DEFAULT_MIN_FREE);
        *checkInterval = h > 3.0 ? static_cast<int32_t>(std::min(h * 6.666666666666666, 600.0)) : 20;
    }
    return free < static_cast<uint64_t>(minimum) ? VID_E_EXP_DISK_FULL : S_OK;
}

void GetExportRangeText(ProjektInfo* project, int32_t* start, int32_t* length, bool silent, bool useMarkers)
{
    if (!project || !start || !length)
        return;
    // The whole movie is written first, so each early return below leaves a valid range.
    const int32_t end = GetProjektEnd(project, false);
    *start = 0;
    *length = end;
    if (!useMarkers)
        return;
    const int32_t s = GetStartMarkerPosition(project), e = GetEndMarkerPosition(project);
    // Starting from the movie's end, a movie without objects yields no object before the start
    // marker.
    int32_t firstObject = end;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            firstObject = std::min(firstObject, o->ple_StartZeit);
    // Asks only when the markers would cut something off: an object starts before the start
    // marker, or the movie runs past the end marker. A silent call takes the marker range unasked.
    if (!silent && (firstObject < s || e < end)) {
        const std::string text = LoadStringChecked(197);
        if (AskTwoButtons(text.c_str(), 198, 199, MB_ICONQUESTION) != 1)
            return; // "Tutto": the whole movie
    }
    // Past the movie's last object an end marker would only add silence:
    // the range ends with the movie.
    *start = s;
    *length = (e > end && end > s ? end : e) - s;
}

bool IsH264EncoderAvailable() { return true; }
bool IsEncoderAvailable() { return true; }

namespace {

constexpr DWORD kOnlineSettings = 0x70009;

bool EncoderSettingIs(const char* defaultText, const char* wanted)
{
    char value[256] = {};
    ReadInstallationStringBuf(value, sizeof value, kOnlineSettings, "OnlineFeatures", "EncoderToUse", defaultText);
    return strcasecmp(value, wanted) == 0;
}

bool s_useMpeg4 = false;

} // namespace

int GetEncoderToUse() { return EncoderSettingIs("H264", "H264") ? 1 : 0; }
bool IsFlvEncoderSelected() { return EncoderSettingIs("", "FLV"); }

// Asks on each call while another encoder than H264 is set. A yes is remembered for the rest of
// the process, and with H264 set the remembered answer is returned without a question.
bool UseMpeg4InsteadOfWmv()
{
    if (GetEncoderToUse() == 0) {
        const std::string on = LoadStringChecked(9124), ignore = LoadStringChecked(1089);
        char text[1024];
        std::snprintf(text, sizeof text, LoadStringChecked(9123).c_str(), on.c_str(), ignore.c_str());
        if (AskTwoButtons(text, 9124, 1089, MB_ICONQUESTION) == 1)
            s_useMpeg4 = true;
    }
    return s_useMpeg4;
}

HRESULT DeleteProgramRegistrySettings()
{
    const std::string company = GetVersionString("CompanyName"), name = GetVersionString("InternalName");
    // Both parts are required because the whole key tree is deleted: without the product name the
    // path would stop at the company's key and reach beyond this program's settings.
    if (company.empty() || name.empty())
        return E_FAIL;
    return DeleteUserRegistryKeyTree(reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER),
                                     ("Software\\" + company + "\\" + name).c_str());
}

void SetExternalPreviewProgram(const char* program) { s_previewProgram = program ? program : ""; }

// Tries the preview program, then the desktop's opener if openWithShell is set. Surrounding quotes
// are stripped because the path is passed as a single argument, not through a shell. Files ending
// in .mov or .rm skip the preview program.
HRESULT ExternalPreview(const char* path, bool noPlayer, bool openWithShell)
{
    if (!path)
        return E_INVALIDARG;
    std::string file = path;
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = file.substr(1, file.size() - 2);
    const bool playable = !EndsWithExtension(file, ".mov") && !EndsWithExtension(file, ".rm");
    if (!noPlayer && playable && !s_previewProgram.empty() && FileExistsAt(s_previewProgram) &&
        SpawnProgram({s_previewProgram, file}))
        return S_OK;
    if (openWithShell && SpawnProgram({"xdg-open", file}))
        return S_OK;
    return E_FAIL;
}

HRESULT PreviewExportedFile(const char* path) { return ExternalPreview(path, false, true); }

namespace {

// The desktop's opener answers only when it ends: one that ends without
// having opened the file (no program knows its type) is told to the user,
// who asked for it, on the thread that asked.
struct PendingOpener {
    pid_t pid;
    std::string path;
};
std::vector<PendingOpener> s_pendingOpeners;
UINT_PTR s_openerTimer = 0;
constexpr UINT kOpenerPollMs = 200;
constexpr UINT IDS_OPENER_FAILED = 62331;

void TellOpenerFailed(const std::string& path)
{
    char text[1024];
    std::snprintf(text, sizeof text, LoadStringChecked(IDS_OPENER_FAILED).c_str(), path.c_str());
    LogPrintfAlways("the desktop did not open %s", path.c_str());
    GetRequesterServices().ShowMessageText(text);
}

// Reaps finished openers without blocking; an exit code other than 0, death by a signal or a
// failed waitpid counts as not opened. The timer stops once nothing is left to watch.
void CALLBACK PollDesktopOpeners(HWND, UINT, UINT_PTR, DWORD)
{
    std::vector<std::string> failed;
    std::erase_if(s_pendingOpeners, [&](const PendingOpener& opener) {
        int status = 0;
        const pid_t ended = ::waitpid(opener.pid, &status, WNOHANG);
        if (ended == 0)
            return false;
        if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed.push_back(opener.path);
        return true;
    });
    if (s_pendingOpeners.empty() && s_openerTimer) {
        ::KillTimer(nullptr, s_openerTimer);
        s_openerTimer = 0;
    }
    // Told only after the list and timer are settled: a message box that dispatches timer messages
    // could re-enter this function, which must not happen while erase_if is moving entries.
    for (const std::string& path : failed)
        TellOpenerFailed(path);
}

// The desktop's default program for the path, watched until its opener answers.
void OpenWithDesktopWatched(const std::string& path)
{
    int error = 0;
    const pid_t pid = StartProgramProcess({"xdg-open", path}, &error);
    if (pid < 0) {
        TellOpenerFailed(path);
        return;
    }
    s_pendingOpeners.push_back({pid, path});
    // One timer serves all openers. With no window the system picks the id, which must be kept for
    // KillTimer; zero means that none is running.
    if (!s_openerTimer)
        s_openerTimer = ::SetTimer(nullptr, 0, kOpenerPollMs, PollDesktopOpeners);
}

} // namespace

size_t DesktopOpenersWaiting() { return s_pendingOpeners.size(); }

void OfferExportedFile(const char* path)
{
    constexpr UINT kExportFinished = 62314, kPlayButton = 62315, kOkButton = 2719, kOpenFolderButton = 62316;
    constexpr int kPlay = 1, kOpenFolder = 3; // the first and the third button
    RequesterServices& requester = GetRequesterServices();
    if (!path || !requester.AskThreeButtonsAfterSuccess)
        return;
    char text[1024];
    std::snprintf(text, sizeof text, LoadStringChecked(kExportFinished).c_str(), path);
    LogPrintfAlways("export finished: %s", path);
    const int answer = requester.AskThreeButtonsAfterSuccess(text, kPlayButton, kOkButton, kOpenFolderButton);
    // The desktop fallback inside ExternalPreview is switched off here, so that the opener is
    // started by the watched route and its failure reaches the user.
    if (answer == kPlay && ExternalPreview(path, false, false) != S_OK)
        OpenWithDesktopWatched(path);
    else if (answer == kOpenFolder)
        OpenWithDesktopWatched(GetDirectoryString(path));
}

bool IsExplorerExportKind(uint32_t exportKind) { return exportKind != 0x20000 && exportKind != 0x100000; }

// Returns the prefix's position counted from 1, so "db::x" gives 2, and 0 means no prefix. The
// comparison is case-sensitive, and the table's order fixes the results.
uint32_t HasFileSystemPrefix(const char* path)
{
    static const char* const kPrefixes[] = {"fs::", "db::", "oa::", "cl::", "vb::", "vi::"};
    if (!path)
        return 0;
    for (uint32_t i = 0; i < 6; ++i)
        if (std::strncmp(path, kPrefixes[i], 4) == 0)
            return i + 1;
    return 0;
}

bool IsAiffFile(const char* path)
{
    return path && (EndsWithExtension(path, ".aif") || EndsWithExtension(path, ".aiff"));
}

bool IsInRange(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

// Keeps the height and derives the width from the aspect; the incoming width only has to be
// positive. With height 480, aspect 16:9 and alignment 4, the width 853 does not divide, so 4:3
// gives 640. If that fails too, the size becomes 320 by 240. The aspect is then recomputed from
// the final size, so callers must reread all three values.
void FitFrameSizeToAspect(int32_t* width, int32_t* height, double* aspect, int32_t alignment)
{
    if (!width || !height || !aspect)
        return;
    if (*width > 0 && *height > 0) {
        *width = static_cast<int32_t>(std::lround(*height * *aspect));
        if (alignment > 0 && *width % alignment != 0)
            *width = static_cast<int32_t>(*height * 4.0 / 3.0);
        if (alignment > 0 && *width % alignment != 0) {
            *width = 320;
            *height = 240;
        }
        *aspect = static_cast<double>(*width) / *height;
        return;
    }
    *width = 320;
    *height = 240;
    *aspect = 4.0 / 3.0;
}

bool IsInvalidExportFrameSizeValue(int32_t width, int32_t height) { return IsInvalidExportFrameSize(width, height, 4); }
bool IsInvalidFrameRateValue(double rate) { return IsInvalidFrameRate(rate); }
bool IsInvalidAspectRatioValue(double ratio) { return IsInvalidAspectRatio(ratio); }
bool FrameRatesEqual(double a, double b) { return AreFrameRatesEquivalent(a, b); }
