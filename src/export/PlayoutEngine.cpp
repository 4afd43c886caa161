#include "export/PlayoutEngine.h"

#include "core/File.h"
#include "core/InfoException.h"
#include "core/InstallationFiles.h"
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "core/Shortcut.h"
#include "core/SpecialFolders.h"
#include "export/ExportUtilities.h"
#include "model/Projekt.h"
#include "platform/registry/Registry.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/win32/Sync.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/MonitorServices.h"
#include "audio/CaptureServices.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>

namespace {

const char* const kTransferUnit = "Formate/vador_Transfer";

CLoggerRegistryItem& PlayoutChannel()
{
    static CLoggerRegistryItem channel("PlayoutEngine", 1);
    return channel;
}

TransferLauncher g_launcher = nullptr;

struct PlayoutState {
    int32_t state = 0;
    int32_t savedMark = 0;
    bool savedFullScreen = false;
} g_playout;

[[noreturn]] void TransferFail(HRESULT code, const char* text, int line)
{
    ThrowInfoException(code, text, kTransferUnit, line);
}

HRESULT Caught(const CInfoException& e, const char* prefix)
{
    const HRESULT code = e.GetCode() < 0 ? e.GetCode() : E_FAIL;
    LogPrintf(PlayoutChannel().GetLevel(), "%s: 0x%.8X %s\n", prefix, static_cast<unsigned>(code),
              e.GetText() ? e.GetText() : "");
    return code;
}

bool Launch(const std::vector<std::string>& argv) { return g_launcher ? g_launcher(argv) : SpawnProgram(argv); }

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A command line split into arguments the way the player's registration
// writes them: blanks separate, double quotes group.
std::vector<std::string> SplitArguments(const std::string& text)
{
    std::vector<std::string> args;
    std::string current;
    bool quoted = false, any = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args.push_back(current);
    return args;
}

std::string TitleOf(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool HasLinkExtension(const char* fileName)
{
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    return dot && strcasecmp(dot, ".lnk") == 0;
}

bool StartsWithNoCase(const std::string& text, const std::string& start)
{
    return !start.empty() && text.size() >= start.size() && strncasecmp(text.c_str(), start.c_str(), start.size()) == 0;
}

std::string WirelessName(const char* key, const char* defaultText)
{
    char buffer[2048] = {};
    ReadInstallationStringBuf(buffer, sizeof buffer, 0x90009, "Wireless Transfer", key, defaultText);
    return buffer;
}

// 1 when a link of the kind lies in the folder (kind 1 Bluetooth, 2 infrared).
int FindTransferLink(std::string* found, const std::string& folder, int kind, bool wholeName)
{
    if (folder.empty())
        return 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int result = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (kind == 1 && strcasecmp(name, "Bluetooth") == 0) {
            closedir(dir);
            return FindTransferLink(found, folder + "/Bluetooth", kind, wholeName);
        }
        if ((kind == 1 && IsBluetoothLink(name, wholeName)) || (kind == 2 && IsInfraredLink(name))) {
            *found = folder + "/" + name;
            result = 1;
            break;
        }
    }
    closedir(dir);
    return result;
}

HRESULT ResolveTransferLink(char* out, const std::string& link)
{
    CShortcut shortcut(link.c_str(), false);
    (void)shortcut.Load();
    std::snprintf(out, 260, "%s", shortcut.GetTarget().c_str());
    return !shortcut.GetTarget().empty() && FileExists(out) ? S_OK : E_FAIL;
}

} // namespace

void SetTransferLauncher(TransferLauncher launcher) { g_launcher = launcher; }

int32_t GetPlayoutState() { return g_playout.state; }

HRESULT CPlayOutEngine::PlayOut(const ExportJob* job, const std::vector<std::string>* files)
{
    try {
        if (!job)
            TransferFail(E_FAIL, nullptr, __LINE__);
        if (!files || files->empty())
            TransferFail(E_FAIL, "no files to play out!", __LINE__);
        switch (job->ep_lTransferTarget) {
        case TRANSFER_FULL_SCREEN: {
            const HRESULT result = PlayOutShowFullScreen(job, files);
            if (FAILED(result))
                TransferFail(result, nullptr, __LINE__);
            return result;
        }
        case TRANSFER_DV_DEVICE: TransferFail(E_FAIL, nullptr, __LINE__);
        case TRANSFER_MAIL: return SendFileByMail(files->front().c_str());
        case TRANSFER_MEDIA_PLAYER: {
            const HRESULT result = SendFileToITunes(files->front().c_str());
            if (FAILED(result))
                TransferFail(result, nullptr, __LINE__);
            return result;
        }
        default: return E_FAIL;
        }
    } catch (const CInfoException& e) {
        return Caught(e, "CPlayOutEngine::PlayOut");
    }
}

namespace {

bool IsKeyDown(int vk) { return GetAsyncKeyState(vk) != 0; }

void WaitWhileKeyDown(int vk)
{
    while (IsKeyDown(vk))
        Sleep(50);
}

// The monitor keeps painting while the user decides; no other input is taken.
void DispatchPendingPaints()
{
    MSG msg;
    for (UINT kind : {WM_PAINT, WM_ERASEBKGND})
        while (PeekMessage(&msg, nullptr, kind, kind, PM_REMOVE))
            DispatchMessage(&msg);
}

} // namespace

int WaitForPlayoutKey()
{
    // Keys still held from the requester's button do not decide.
    WaitWhileKeyDown(VK_ESCAPE);
    WaitWhileKeyDown(VK_SPACE);
    for (;;) {
        DispatchPendingPaints();
        const bool escape = IsKeyDown(VK_ESCAPE);
        const bool space = IsKeyDown(VK_SPACE);
        Sleep(40);
        if (space) {
            WaitWhileKeyDown(VK_SPACE);
            // The decisive key presses must not reach the playback.
            MSG msg;
            while (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYLAST - 1, PM_REMOVE))
                continue;
            return 1;
        }
        if (escape)
            return 0;
    }
}

HRESULT CPlayOutEngine::PlayOutShowFullScreen(const ExportJob* job, const std::vector<std::string>* files)
{
    HRESULT result = S_OK;
    try {
        if (!job || !files)
            TransferFail(E_FAIL, nullptr, __LINE__);
        if (files->size() != 1)
            TransferFail(E_FAIL, "CPlayOutEngine::PlayOutShowFullScreen: Only 1 file supported!", __LINE__);
        if (!FileExists(files->front().c_str()))
            TransferFail(E_FAIL, "CPlayOutEngine::PlayOutShowFullScreen: File doesn't exist!", __LINE__);
        if (!GetMonitorServices().HasVideoMonitor())
            TransferFail(E_FAIL, nullptr, __LINE__);
        g_playout.savedFullScreen = GetMonitorServices().IsMonitorFullScreen();
        g_playout.savedMark = 1;
        if (!GetMonitorServices().IsVideoMonitorLayoutFlagSet() && !g_playout.savedFullScreen)
            GetMonitorServices().SetMonitorFullScreen(true);
        if (GetRequesterServices().AskStartPlayout() != 1 || GetExportServices().WaitForPlayoutKey() != 1) {
            result = S_FALSE;
        } else {
            g_playout.state = 1;
            GetTransportServices().StartPreviewPlayback(files->front().c_str());
            if (ProjektInfo* playing = GetAudioEngineServices().GetPlayingProject())
                playing->pi_Flags |= PI_FLAG_PLAYOUT;
        }
    } catch (const CInfoException& e) {
        result = Caught(e, "CPlayOutEngine::PlayOutShowFullScreen");
    }
    if (result != S_OK)
        RestoreMonitorAfterPlayout();
    return result;
}

void OnPlayoutPlayStateEvent(int event, ProjektInfo* project)
{
    if ((event != 6 && event != 28) || g_playout.state != 1)
        return;
    g_playout.state = 2;
    if (project && IsValidProjekt(project)) {
        if (!(project->pi_Flags & PI_FLAG_PLAYOUT))
            return;
        project->pi_Flags &= ~PI_FLAG_PLAYOUT;
    }
    RestoreMonitorAfterPlayout();
}

void RestoreMonitorAfterPlayout()
{
    if (g_playout.savedMark != 1)
        return;
    g_playout.savedMark = 0;
    MonitorServices& services = GetMonitorServices();
    if (services.HasVideoMonitor() && services.IsMonitorFullScreen() != g_playout.savedFullScreen)
        services.SetMonitorFullScreen(g_playout.savedFullScreen);
}

HRESULT TransmitExportToDV(const ExportJob* job, CSmartCopier* copier)
{
    try {
        if (!job)
            TransferFail(E_FAIL, nullptr, __LINE__);
        if (job->ep_lTransferTarget != TRANSFER_DV_DEVICE)
            return E_FAIL;
        if (!job->ep_pProject)
            TransferFail(E_FAIL, nullptr, __LINE__);
        const bool withCopier = copier && (job->ep_ullFlags & JOB_DV_SMART_COPY);
        (void)GetCaptureServices().TransmitToDVDevice(job, withCopier ? copier : nullptr);
        return S_OK;
    } catch (const CInfoException& e) {
        return e.GetCode() < 0 ? e.GetCode() : E_FAIL;
    }
}

HRESULT SendFileByMail(const char* path)
{
    if (!path || !*path)
        return E_POINTER;
    // The desktop's mail client gets the file as an attachment; the path is
    // one argument, never seen by a shell.
    return Launch({"xdg-email", "--attach", path}) ? S_OK : E_FAIL;
}

bool SplitPlayerCommand(const std::string& commandLine, std::string* program, std::string* parameters)
{
    // The first "/" outside quotes starts the switches: a quoted program
    // path of this system holds slashes of its own.
    size_t slash = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < commandLine.size() && slash == std::string::npos; ++i) {
        if (commandLine[i] == '"')
            quoted = !quoted;
        else if (commandLine[i] == '/' && !quoted)
            slash = i;
    }
    if (slash == std::string::npos)
        return false;
    *program = Trimmed(commandLine.substr(0, slash));
    *parameters = Trimmed(commandLine.substr(slash));
    return !program->empty() && !parameters->empty();
}

HRESULT SendFileToITunes(const char* path)
{
    if (!path || !*path)
        return E_POINTER;
    HKEY key = nullptr;
    char command[261] = {};
    DWORD type = 0, size = sizeof command - 1;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Applications\\iTunes.exe\\Shell\\open\\command", 0,
                     KEY_READ, &key) != ERROR_SUCCESS)
        return E_FAIL;
    const bool read = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size) ==
                      ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read || !command[0])
        return E_FAIL;
    std::string program, parameters;
    if (!SplitPlayerCommand(command, &program, &parameters))
        return E_FAIL;
    // The file takes the place of "%L" as one argument: nothing in its name
    // is expanded or split.
    std::vector<std::string> argv = SplitArguments(program);
    for (std::string& argument : SplitArguments(parameters)) {
        const size_t at = argument.find("%L");
        if (at != std::string::npos)
            argument.replace(at, 2, path);
        argv.push_back(argument);
    }
    if (argv.empty())
        return E_FAIL;
    return Launch(argv) ? S_OK : E_FAIL;
}

bool IsBluetoothLink(const char* fileName, bool wholeName)
{
    if (!HasLinkExtension(fileName))
        return false;
    const std::string title = TitleOf(fileName);
    const auto matches = [&](const std::string& candidate) {
        if (candidate.empty())
            return false;
        return wholeName ? strcasecmp(title.c_str(), candidate.c_str()) == 0 : StartsWithNoCase(title, candidate);
    };
    if (matches(WirelessName("BluetoothLinkLocalized1", "Andere")) ||
        matches(WirelessName("BluetoothLinkLocalized2", "Dateiübertragungs-Assistent für Bluetooth")) ||
        matches(WirelessName("BluetoothLinkStandard1", "Other")) ||
        matches(WirelessName("BluetoothLinkStandard2", "Bluetooth File Transfer Wizard")) || matches("Bluetooth"))
        return true;
    static const char* const others[] = {"Other",
                                         "Andere",
                                         "Andere",
                                         "Autre",
                                         "Otro",
                                         "Altro",
                                         "Wireless File Transfer",
                                         "Drahtlose Dateiübertragung",
                                         "Bluetooth File Transfer Wizard",
                                         "Dateiübertragungs-Assistent für Bluetooth",
                                         "Wizard Bestandsoverdracht via Bluetooth",
                                         "Assistant Transfert de fichiers Bluetooth",
                                         "Asistente para la transferencia de archivos Bluetooth",
                                         "Transferimento guidato file Bluetooth"};
    for (const char* name : others)
        if (StartsWithNoCase(title, name))
            return true;
    return false;
}

bool IsInfraredLink(const char* fileName)
{
    if (!HasLinkExtension(fileName))
        return false;
    const std::string title = TitleOf(fileName);
    if (StartsWithNoCase(title, WirelessName("InfraredLinkLocalized1", "Infrarotempfänger")) ||
        StartsWithNoCase(title, WirelessName("InfraredLinkLocalized2", "Computer in Reichweite")) ||
        StartsWithNoCase(title, WirelessName("InfraredLinkStandard", "A nearby computer")))
        return true;
    static const char* const names[] = {"Infrared Recipient",     "A nearby computer",         "Infrarotempfänger",
                                        "Computer in Reichweite", "Infraroodapparaat",         "Een computer dichtbij",
                                        "Adaptateur infrarouge",  "Un ordinateur proche",      "Adaptador infrarrojo",
                                        "Un equipo cercano",      "Adattatore per infrarossi", "Un computer locale"};
    for (const char* name : names)
        if (StartsWithNoCase(title, name))
            return true;
    return false;
}

HRESULT FindBluetoothTransferProgram(char* out)
{
    char folder[MAX_PATH] = {};
    if (!out || !GetSpecialWindowsFolder(folder, FOLDER_SEND_TO) || !folder[0])
        return E_FAIL;
    std::string link;
    HRESULT result = E_FAIL;
    if (FindTransferLink(&link, folder, 1, false)) {
        result = ResolveTransferLink(out, link);
    } else {
        folder[0] = '\0';
        if (!GetSpecialWindowsFolder(folder, FOLDER_COMMON_PROGRAMS) || !folder[0] ||
            !FindTransferLink(&link, folder, 1, true))
            return E_FAIL;
        result = ResolveTransferLink(out, link);
    }
    if (FAILED(result))
        return result;
    std::string program = out;
    const size_t slash = program.find_last_of('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = program.rfind('.');
    const size_t titleEnd = dot == std::string::npos || dot < nameAt ? program.size() : dot;
    if (strcasecmp(program.substr(nameAt, titleEnd - nameAt).c_str(), "WirelessFTP1") == 0) {
        program.replace(nameAt, titleEnd - nameAt, "WirelessFTP");
        std::snprintf(out, 260, "%s", program.c_str());
    }
    return S_OK;
}

HRESULT FindInfraredTransferProgram(char* out)
{
    char folder[MAX_PATH] = {};
    if (!out || !GetSpecialWindowsFolder(folder, FOLDER_SEND_TO) || !folder[0])
        return E_FAIL;
    std::string link;
    if (!FindTransferLink(&link, folder, 2, false))
        return E_FAIL;
    return ResolveTransferLink(out, link);
}

bool IsBluetoothTransferAvailable()
{
    char scratch[260];
    return FindBluetoothTransferProgram(scratch) == S_OK;
}

bool IsInfraredTransferAvailable()
{
    char scratch[260];
    return FindInfraredTransferProgram(scratch) == S_OK;
}

bool GetDvVauxPack(const uint8_t* frame, int index, const uint8_t** pack)
{
    if (!pack || index < 0 || index > 44)
        return false;
    *pack = frame + 243 + 80 * (index / 15) + 5 * (index % 15);
    return true;
}

bool GetDvRecordingTime(const uint8_t* frame, std::tm* time)
{
    const uint8_t *date = nullptr, *clock = nullptr;
    if (!frame || !time || !GetDvVauxPack(frame, 41, &date) || !GetDvVauxPack(frame, 42, &clock) || date[0] != 0x62 ||
        clock[0] != 0x63)
        return false;
    const auto bcd = [](uint8_t value, uint8_t mask) { return (value & 0x0F) + 10 * ((value >> 4) & mask); };
    std::memset(time, 0, sizeof *time);
    time->tm_isdst = -1;
    time->tm_sec = bcd(clock[2], 7);
    time->tm_min = bcd(clock[3], 7);
    time->tm_hour = bcd(clock[4], 3);
    time->tm_mday = bcd(date[2], 3);
    time->tm_mon = bcd(date[3], 1) - 1;
    time->tm_year = bcd(date[4], 15);
    if (time->tm_year < 25)
        time->tm_year += 100;
    return true;
}

bool IsTextTargetKind(int32_t kind) { return kind == 16 || kind == 32 || kind == 64; }
