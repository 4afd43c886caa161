/*
 * Turns an ini file into a table that maps remote-control input to command numbers. Load reads the
 * type, the selector for raw reports and one entry per row of RemoteCommandTable; FindByMessage
 * and FindByX10Code then search those entries in order and return REMOTE_NONE when nothing fits.
 * Probe checks a file and names it without touching a loaded map. A command's missing keys fall
 * back to defaults that match no input, so a file need not describe every command.
 */
#include "maintenance/RemoteControlKeyMap.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "platform/profile/Profile.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr size_t kMaxX10Code = 127;

std::string ReadText(const char* section, const char* key, const char* fallback, const char* path)
{
    // Values longer than 511 characters are cut off.
    char text[512] = {};
    GetPrivateProfileString(section, key, fallback, text, DWORD(sizeof text), path);
    return text;
}

int TypeOfFile(const char* path)
{
    const std::string type = ReadText("Main", "Type", "", path);
    if (strcasecmp(type.c_str(), "REMOTE_TYPE_INFRARED") == 0)
        return REMOTE_TYPE_INFRARED;
    if (strcasecmp(type.c_str(), "REMOTE_TYPE_X10") == 0)
        return REMOTE_TYPE_X10;
    return REMOTE_TYPE_INVALID;
}

// Ignores case; unknown text, like the default "0", gives 0, which FindByMessage skips.
DWORD MessageOfText(const std::string& text)
{
    if (strcasecmp(text.c_str(), "WM_APPCOMMAND") == 0)
        return REMOTE_MESSAGE_APPCOMMAND;
    if (strcasecmp(text.c_str(), "WM_KEYDOWN") == 0)
        return REMOTE_MESSAGE_KEYDOWN;
    if (strcasecmp(text.c_str(), "WM_INPUT") == 0)
        return REMOTE_MESSAGE_RAW_INPUT;
    return 0;
}

// "%x" of the text; the default "-1" (and anything unreadable) has all bits set.
DWORD HexParameter(const std::string& text)
{
    unsigned value = 0;
    // Both "1F" and "0x1F" give 31.
    return std::sscanf(text.c_str(), "%x", &value) == 1 ? DWORD(value) : 0xFFFFFFFF;
}

// The "name" of the file's title in the "translation.ini" beside it, else empty.
std::string TranslatedFileTitle(const char* path)
{
    if (!FileExists(path))
        return {};
    const std::string title = NameWithoutExtension(GetFileNameString(path));
    // For "01_Default_IR.ini" the section looked up is [01_Default_IR]; without a name there, the
    // title itself is returned.
    const std::string translations = JoinPathString(GetDirectoryString(path).c_str(), "translation.ini");
    const std::string name = ReadText(title.c_str(), "name", "", translations.c_str());
    return name.empty() ? title : name;
}

} // namespace

std::string GetRemoteControlFolder()
{
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, "Default", "RemoteControl/", false);
    return folder;
}

const std::vector<RemoteCommandName>& RemoteCommandTable()
{
    // The order matters: when two sections carry the same code, the one listed first wins, so
    // Power beats VolumeUp.
    static const std::vector<RemoteCommandName> table = {
        {"Power", 34},      {"Pc", 35},          {"LButton", 36},       {"RButton", 37},
        {"FilledHand", 38}, {"MouseRight", 39},  {"MouseRightUp", 40},  {"MouseRightDown", 41},
        {"MouseLeft", 42},  {"MouseLeftUp", 43}, {"MouseLeftDown", 44}, {"MouseUp", 45},
        {"MouseDown", 46},  {"VolumeUp", 1},     {"VolumeDown", 2},     {"ChannelUp", 3},
        {"ChannelDown", 4}, {"Mute", 5},         {"Nr_0", 6},           {"Nr_1", 7},
        {"Nr_2", 8},        {"Nr_3", 9},         {"Nr_4", 10},          {"Nr_5", 11},
        {"Nr_6", 12},       {"Nr_7", 13},        {"Nr_8", 14},          {"Nr_9", 15},
        {"Enter", 29},      {"ABSwitch", 47},    {"Menu", 48},          {"Exit", 16},
        {"CursorLeft", 17}, {"CursorRight", 18}, {"CursorUp", 19},      {"CursorDown", 20},
        {"Display", 30},    {"Return", 49},      {"Play", 21},          {"Rewind", 22},
        {"Forward", 23},    {"Pause", 24},       {"Stop", 25},          {"Record", 26},
        {"Replay", 27},     {"Skip", 28},        {"Videos", 31},        {"LiveTV", 32},
        {"Guide", 33},
    };
    return table;
}

bool CRemoteControlKeyMap::Probe(const char* path, std::string* outName)
{
    if (!path || !FileExists(path) || TypeOfFile(path) == REMOTE_TYPE_INVALID)
        return false;
    if (outName) {
        *outName = TranslatedFileTitle(path);
        if (outName->empty())
            *outName = GetFileNameString(path);
    }
    return true;
}

bool CRemoteControlKeyMap::Load(const char* path)
{
    if (!path || !FileExists(path))
        return false;
    if (IsLoaded() && strcasecmp(m_path.c_str(), path) == 0)
        return true;
    // The flag is dropped before anything else changes, so a file of unknown type leaves the map
    // unloaded and both searches return REMOTE_NONE.
    m_flags &= ~kLoaded;
    Clear();
    m_path.clear();
    m_displayName = TranslatedFileTitle(path);
    if (m_displayName.empty())
        m_displayName = GetFileNameString(path);
    m_type = TypeOfFile(path);
    if (m_type == REMOTE_TYPE_INVALID)
        return false;
    const int low = int(GetPrivateProfileInt("Main", "LowWordValue", -1, path));
    const int high = int(GetPrivateProfileInt("Main", "HighWordValue", -1, path));
    // LowWordValue 1 and HighWordValue 2 give 0x00020001; with both keys missing all bits are set,
    // which TranslateInput takes as no raw code.
    m_selector = DWORD(low) | (DWORD(high) << 16);
    for (const RemoteCommandName& name : RemoteCommandTable()) {
        Entry entry;
        entry.command = name.command;
        // A code is cut to the limit here but not in FindByX10Code, so a longer one never matches.
        entry.x10code = ReadText(name.section, "x10code", "", path).substr(0, kMaxX10Code);
        entry.message = MessageOfText(ReadText(name.section, "Message", "0", path));
        entry.parameter = HexParameter(ReadText(name.section, "MessageParam", "-1", path));
        m_entries.push_back(std::move(entry));
    }
    // Path and flag are set last, once the entries are in, because together they let a later Load
    // of the same file return early.
    m_path = path;
    m_flags |= kLoaded;
    return true;
}

int CRemoteControlKeyMap::FindByMessage(DWORD message, DWORD parameter) const
{
    if (!IsLoaded())
        return REMOTE_NONE;
    // Message 0 and an all-ones parameter mark an entry without message input, so neither can
    // match even if the caller passes the same values.
    for (const Entry& e : m_entries)
        if (e.message != 0 && e.parameter != 0xFFFFFFFF && e.message == message && e.parameter == parameter)
            return e.command;
    return REMOTE_NONE;
}

int CRemoteControlKeyMap::FindByX10Code(const char* code) const
{
    // An entry without code is a key the remote does not have.
    if (!IsLoaded() || !code || !*code)
        return REMOTE_NONE;
    for (const Entry& e : m_entries)
        if (strcasecmp(e.x10code.c_str(), code) == 0)
            return e.command;
    return REMOTE_NONE;
}

void CRemoteControlKeyMap::Clear() { m_entries.clear(); }
