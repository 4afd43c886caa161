/*
 * Locates companion programs through registry keys and installation settings, remembers the choice
 * in the path settings of SaveSampleBase, and starts programs from there. SelectCompanionPrograms
 * fills the photo manager and photo editor settings without starting anything. The two
 * LaunchCompanion functions then try their own setting, the companion player, the media catalogue
 * and at last the media scanner. Settings are shared state: the finders overwrite them, and paths
 * are checked for existence again before use, since a stored path may be stale.
 */
#include "maintenance/CompanionPrograms.h"

#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/ProgramLaunch.h"
#include "core/RegistryText.h"
#include "core/UiSink.h"
#include "platform/mmio/FileSystem.h"
#include "shell/SaveSampleBase.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kMakerKey = "Software\\Orvex";
constexpr DWORD kInstallSettings = 0x70009;
constexpr UINT IDS_NO_PHOTO_PROGRAM = 6418;
constexpr UINT IDS_NO_MUSIC_PROGRAM = 6419;

std::string MakerKeyOf(const std::string& name) { return std::string(kMakerKey) + "\\" + name; }

// The status is dropped, so callers judge only by whether the text is empty.
std::string KeyText(const std::string& key, const char* value, size_t capacity = MAX_PATH - 1)
{
    std::string text;
    (void)ReadRegistryText(HKEY_LOCAL_MACHINE, key.c_str(), value, capacity, text);
    return text;
}

// A key that exists but cannot be opened for reading counts as absent.
bool KeyExists(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

std::vector<std::string> MakerSubKeys()
{
    std::vector<std::string> names;
    HKEY maker = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_READ, &maker) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        char name[256] = {};
        // RegEnumKeyEx overwrites this with the length of the name, so it must be set back to the
        // buffer size in each round.
        DWORD length = sizeof name;
        // Whatever status other than success comes back ends the loop; the names read so far are
        // kept.
        if (RegEnumKeyEx(maker, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    RegCloseKey(maker);
    return names;
}

bool ContainsNoCase(const std::string& text, const char* part)
{
    const std::string::size_type n = std::strlen(part);
    // Adding n to the position, rather than subtracting it from the size, avoids an unsigned wrap
    // when the part is longer than the text. An empty part matches at once.
    for (size_t at = 0; at + n <= text.size(); ++at)
        if (strncasecmp(text.c_str() + at, part, n) == 0)
            return true;
    return false;
}

bool IsPhotoEditorKey(const std::string& name)
{
    // The first name must begin the key, the second may stand anywhere in it; case is ignored for
    // both.
    return strncasecmp(name.c_str(), "lumedic", 7) == 0 || ContainsNoCase(name, "Zentra_Foto_Designer");
}

std::string JoinProgram(const std::string& folder, const std::string& file)
{
    // With one half empty the other is returned alone, so no stray separator is added.
    if (folder.empty() || file.empty())
        return folder + file;
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + file;
}

// ProgramPath and ProgramExe of a key.
// Empty without the file value.
std::string KeyProgram(const std::string& key)
{
    const std::string file = KeyText(key, "ProgramExe", 255);
    return file.empty() ? std::string() : JoinProgram(KeyText(key, "ProgramPath"), file);
}

bool ProgramFileExists(const std::string& path)
{
    return !path.empty() && FileExists(ToNativePath(path.c_str()).c_str());
}

// Only an existing regular executable file is started, with its arguments.
bool StartProgram(const std::string& program, std::vector<std::string> arguments)
{
    const std::string file = ToNativePath(program.c_str());
    struct stat st {};
    // access alone would accept a folder, whose execute bit means it can be searched, hence the
    // test for a regular file. stat follows links, so a link to a program is accepted.
    if (file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(file.c_str(), X_OK) != 0)
        return false;
    // The program's own path goes in front as the first element of the argument list.
    arguments.insert(arguments.begin(), file);
    return SpawnProgram(arguments);
}

// The setting must be a buffer of at least MAX_PATH bytes; a longer path is cut to MAX_PATH - 1
// characters and still terminated.
void SetPathSetting(char* setting, const std::string& path) { std::snprintf(setting, MAX_PATH, "%s", path.c_str()); }

// The text before the first "." (all of it without one); *rest the text after.
std::string LeadingPart(std::string text, std::string* rest)
{
    // The text was taken by value, so rest may point at the very string the caller passed, as
    // CompareVersionStrings does. "4.5.1" returns "4" and leaves "5.1".
    const size_t dot = text.find('.');
    *rest = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    return dot == std::string::npos ? text : text.substr(0, dot);
}

// Returns 1 when something was started, else shows the message for music or photos and returns 0.
int LaunchCompanion(const char* firstChoice, bool music)
{
    std::string command;
    // Only existence picks the command. If the chosen file then fails to start, the later choices
    // are not tried and the scanner is next.
    if (ProgramFileExists(firstChoice))
        command = firstChoice;
    else if (ProgramFileExists(SaveSampleBase.CompanionPlayerPath))
        command = SaveSampleBase.CompanionPlayerPath;
    else
        (void)FindMediaCatalogPath(&command);
    if ((!command.empty() && StartProgram(command, {})) || LaunchMediaScanner(music))
        return 1;
    ShowMessageId(music ? IDS_NO_MUSIC_PROGRAM : IDS_NO_PHOTO_PROGRAM, MB_OK);
    return 0;
}

} // namespace

// Two non-null paths give 0 without a look at the disk, so callers that test for 1 or -1 take
// their default choice.
int CompareFileVersions(const char* a, const char* b)
{
    if (!a || !b) {
        if (a)
            return ProgramFileExists(a) ? 1 : 0;
        if (b)
            return ProgramFileExists(b) ? -1 : 0;
        return 0;
    }
    return 0; // neither file has a version block to read
}

int CompareVersionStrings(const std::string& a, const std::string& b)
{
    if (a.empty() && b.empty())
        return 0;
    if (b.empty())
        return -1;
    if (a.empty())
        return 1;
    std::string restA = a, restB = b;
    for (;;) {
        const std::string partA = LeadingPart(restA, &restA), partB = LeadingPart(restB, &restB);
        // Parts that differ are compared as numbers: for "4.10" against "4.9" the first parts
        // match, then 9 < 10 gives 1, where a text comparison would put "4.9" ahead.
        if (partA != partB)
            return std::atoi(partB.c_str()) < std::atoi(partA.c_str()) ? 1 : -1;
        if (restA.empty() && restB.empty())
            return 0;
    }
}

// The part before the first dot counts tens and the next part is added, as the branches below
// show.
int PhotoEditorVersionCode(const std::string& version)
{
    int code = 1;
    std::string text = version;
    if (const size_t dot = text.find('.'); dot != std::string::npos && dot >= 1) {
        code = std::atoi(text.substr(0, dot).c_str()) * 10;
        text = text.substr(dot + 1);
    }
    const size_t next = text.find('.');
    if (next == std::string::npos || next < 1) {
        // A last part adds its first digit only: "4.12" gives 40 + 1 = 41.
        if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])))
            code += text[0] - '0';
        // Without a dot the starting 1 is still in the sum: "5" gives 1 + 5 = 6, then 60. An empty
        // text gives 10.
        if (code < 10)
            code *= 10;
    } else {
        // Reached when another dot follows; what comes after it is ignored, so "4.5.1" gives 40 +
        // 5 = 45.
        code += std::atoi(text.substr(0, next).c_str());
    }
    return code;
}

// Works in three stages: repair a setting whose file is missing, prefer the program of the newest
// matching key, then fall back to two fixed keys. It changes the setting on the way, even when it
// returns 0 in the end.
int FindPhotoEditor(DWORD* mostSignificant, DWORD* leastSignificant)
{
    (void)mostSignificant;
    (void)leastSignificant; // no version block to fill them from
    char* setting = SaveSampleBase.PhotoEditorPath;
    const std::string own = KeyText(MakerKeyOf(SaveSampleBase.RegKey), "PhotoEditorPath");
    if (!ProgramFileExists(setting)) {
        // A text of four characters or fewer is not taken as a path. The file is not checked here;
        // the last line of the function does that.
        if (own.size() > 4) {
            SetPathSetting(setting, own);
        } else {
            const std::string installed = ReadInstallationProgramPath(kInstallSettings, "Install", "PhotoEditorPath",
                                                                      own.c_str());
            if (installed.size() > 4)
                SetPathSetting(setting, installed);
        }
    }
    std::vector<std::string> candidates;
    for (const std::string& name : MakerSubKeys())
        if (IsPhotoEditorKey(name))
            candidates.push_back(name);
    // Each round takes the highest version left. If its program is missing the candidate is erased
    // and the next best gets its turn, so the list shrinks until a program is found or none
    // remains.
    while (!candidates.empty()) {
        size_t best = candidates.size();
        std::string bestVersion;
        for (size_t i = 0; i < candidates.size(); ++i) {
            // The key may have gone since its name was listed.
            if (!KeyExists(MakerKeyOf(candidates[i])))
                continue;
            const std::string version = KeyText(MakerKeyOf(candidates[i]), "Version");
            // best equal to the list's size means nothing is chosen yet; a version that compares
            // equal leaves the earlier candidate in place.
            if (best == candidates.size() || CompareVersionStrings(bestVersion, version) < 0) {
                best = i;
                bestVersion = version;
            }
        }
        if (best == candidates.size())
            break;
        const std::string joined = KeyProgram(MakerKeyOf(candidates[best]));
        if (ProgramFileExists(joined)) {
            // This replaces the setting even when the program it named exists.
            SetPathSetting(setting, joined);
            return PhotoEditorVersionCode(bestVersion);
        }
        candidates.erase(candidates.begin() + static_cast<long>(best));
    }
    // 1 stands for a program known only by its path, without a version.
    int code = 1;
    for (const auto& [key, lastResort] : {std::pair{"lumedic45", 45}, std::pair{"lumedic5", 50}})
        if (KeyExists(MakerKeyOf(key)) && !ProgramFileExists(setting)) {
            // Once this names an existing program, the loop's condition skips the remaining key.
            SetPathSetting(setting, KeyProgram(MakerKeyOf(key)));
            code = lastResort;
        }
    return ProgramFileExists(setting) ? code : 0;
}

std::string GetPhotoDesignerPath()
{
    // Only the registry is asked; whether the program exists is left to the caller.
    const std::string folder = KeyText(MakerKeyOf("ZentraGrafik4"), "ProgramPath");
    return folder.empty() ? std::string() : JoinProgram(folder, "ZentraFoto/ZentraFoto.exe");
}

std::string GetPhotoEditorPath()
{
    // Called for its effect on the setting that is returned next; the version code is not needed.
    FindPhotoEditor(nullptr, nullptr);
    return SaveSampleBase.PhotoEditorPath;
}

// Chooses between designer and editor and stores the winner in the photo editor setting, which
// stays as GetPhotoEditorPath left it when the choice does not exist.
int LaunchPhotoDesigner()
{
    const std::string designer = GetPhotoDesignerPath(), editor = GetPhotoEditorPath();
    std::string choice = designer.empty() ? editor : designer;
    // With both paths known the designer must compare as newer to win; an undecided comparison
    // takes the editor.
    if (!designer.empty() && !editor.empty())
        choice = CompareFileVersions(designer.c_str(), editor.c_str()) == 1 ? designer : editor;
    if (!ProgramFileExists(choice))
        return 0;
    SetPathSetting(SaveSampleBase.PhotoEditorPath, choice);
    return 1;
}

std::string FindNewestMakerProgram(const char* namePart)
{
    std::string kept;
    // An empty part would match every key.
    if (!namePart || !*namePart)
        return kept;
    for (const std::string& name : MakerSubKeys()) {
        if (name.find(namePart) == std::string::npos)
            continue;
        const std::string program = KeyProgram(MakerKeyOf(name));
        // Only a strictly newer program replaces the one kept, so among undecided ones the first
        // in registry order stays. The name match above heeds case.
        if (ProgramFileExists(program) && (kept.empty() || CompareFileVersions(kept.c_str(), program.c_str()) == -1))
            kept = program;
    }
    return kept;
}

int SelectPhotoManager()
{
    const std::string a = FindNewestMakerProgram("Fennard"), b = FindNewestMakerProgram("Lorquen");
    std::string choice = a.empty() ? b : a;
    // The first name is preferred unless the second compares as newer.
    if (!a.empty() && !b.empty() && CompareFileVersions(a.c_str(), b.c_str()) == -1)
        choice = b;
    if (!ProgramFileExists(choice))
        return 0;
    SetPathSetting(SaveSampleBase.PhotoManagerPath, choice);
    return 1;
}

void SelectCompanionPrograms()
{
    SelectPhotoManager();
    LaunchPhotoDesigner();
}

LONG FindMediaCatalogPath(std::string* path)
{
    if (!path)
        return 1;
    path->clear();
    static const char* const kCatalogKeys[] = {"Vandrel_2004_platinum", "Vandrel_2004_gold", "Vandrel_2004_silver",
                                               "Vandrel_silver",        "Vandrel_gold",      "Vandrel_platinum",
                                               "Vandrel_diamond"};
    // The order of the list is the order of preference. The first key that exists decides: if its
    // program name cannot be read, that error is returned and no later key is tried.
    for (const char* name : kCatalogKeys) {
        const std::string key = std::string("Software\\ORVEX\\") + name;
        if (!KeyExists(key))
            continue;
        std::string file;
        const LONG status = ReadRegistryText(HKEY_LOCAL_MACHINE, key.c_str(), "ProgramEXE", 511, file);
        if (status == ERROR_SUCCESS)
            *path = JoinProgram(KeyText(key, "ProgramPath", 511), file);
        return status;
    }
    return ERROR_FILE_NOT_FOUND;
}

bool LaunchMediaScanner(bool audio)
{
    const std::string key = std::string(kMakerKey) +
                            (audio ? "\\Common\\Database\\AudioScanner" : "\\Common\\Database\\ImageScanner");
    std::string name;
    // The Name value only has to be readable for the scanner to count as registered; the program
    // itself comes from Path.
    if (ReadRegistryText(HKEY_LOCAL_MACHINE, key.c_str(), "Name", MAX_PATH - 1, name) != ERROR_SUCCESS)
        return false;
    return StartProgram(KeyText(key, "Path"), {"/mediascan"});
}

int LaunchCompanionMediaProgram() { return LaunchCompanion(SaveSampleBase.MusicOrganizerPath, true); }
int LaunchCompanionPhotoProgram() { return LaunchCompanion(SaveSampleBase.PhotoManagerPath, false); }
