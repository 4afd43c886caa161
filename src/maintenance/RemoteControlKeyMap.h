// Remote-control key maps: an ini file in the content folder's
// "RemoteControl" folder says, for each remote-control command, which input
// produces it: an X10 code, or a message (WM_APPCOMMAND, WM_KEYDOWN or raw
// input) with its parameter (the application command, the virtual key, the
// code assembled from two bytes of a HID report).
//
//   [Main]   Type=REMOTE_TYPE_INFRARED | REMOTE_TYPE_X10
//            LowWordValue=, HighWordValue=   report bytes of the raw code
//   [<command>] x10code=, Message=, MessageParam=<hex>
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// Remote-control commands: what the listening dialogs receive.
enum RemoteCommand : int {
    REMOTE_NONE = 0,
    REMOTE_VOLUME_UP = 1,
    REMOTE_VOLUME_DOWN = 2,
    REMOTE_CHANNEL_UP = 3,
    REMOTE_CHANNEL_DOWN = 4,
    REMOTE_MUTE = 5,
    REMOTE_DIGIT_0 = 6, // "Nr_0" .. "Nr_9": 6 .. 15
    REMOTE_DIGIT_9 = 15,
    REMOTE_EXIT = 16,
    REMOTE_CURSOR_LEFT = 17,
    REMOTE_CURSOR_RIGHT = 18,
    REMOTE_CURSOR_UP = 19,
    REMOTE_CURSOR_DOWN = 20,
    REMOTE_PLAY = 21,
    REMOTE_REWIND = 22,
    REMOTE_FORWARD = 23,
    REMOTE_ENTER = 29,
    REMOTE_LBUTTON = 36,
    REMOTE_RBUTTON = 37,
};

// The messages a key map entry names; 0 is no message input.
constexpr DWORD REMOTE_MESSAGE_RAW_INPUT = 0xFF;
constexpr DWORD REMOTE_MESSAGE_KEYDOWN = 0x100;
constexpr DWORD REMOTE_MESSAGE_APPCOMMAND = 0x319;

constexpr int REMOTE_TYPE_INVALID = 0, REMOTE_TYPE_INFRARED = 1, REMOTE_TYPE_X10 = 2;

// The key map the user names in "VCR" "RemoteControlPreset" when he names none.
constexpr const char* kDefaultKeyMapName = "01_Default_IR.ini";

// The key-map folder, with a trailing separator.
std::string GetRemoteControlFolder();

// The section names of the commands, in the order a file is read.
struct RemoteCommandName {
    const char* section;
    int command;
};
const std::vector<RemoteCommandName>& RemoteCommandTable();

class CRemoteControlKeyMap {
public:
    struct Entry {
        int command = REMOTE_NONE;
        std::string x10code; // at most 127 characters
        DWORD message = 0;
        DWORD parameter = 0xFFFFFFFF;
    };

    // True for an existing file of a known type; outName (may be null) gets
    // its display name.
    static bool Probe(const char* path, std::string* outName);
    // False, changing nothing, for a missing file; true without reading for
    // the file already loaded; false with the map emptied for a file of no
    // known type.
    bool Load(const char* path);
    int FindByMessage(DWORD message, DWORD parameter) const;
    int FindByX10Code(const char* code) const;
    void Clear();

    bool IsLoaded() const { return m_flags & kLoaded; }
    int Type() const { return m_type; }
    // LowWordValue | HighWordValue << 16: the report bytes of the raw code.
    DWORD RawInputSelector() const { return m_selector; }
    const std::string& DisplayName() const { return m_displayName; }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    static constexpr DWORD kLoaded = 0x1;

    std::string m_path;
    std::string m_displayName;
    int m_type = REMOTE_TYPE_INVALID;
    std::vector<Entry> m_entries;
    DWORD m_flags = 0;
    DWORD m_selector = 0xFFFFFFFF;
};
