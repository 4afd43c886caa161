// The registry of top-level mixer windows: each registered entry ties a
// window and its root control to the callbacks its window procedure calls.
// The mixer console has one static entry with key 1.
#pragma once

#include "core/List.h"
#include "platform/user/UserTypes.h"

#include <cstdint>

struct MixerControlTable;
struct MixerWindowEntry;
struct NSMControl;

constexpr int32_t kMixerConsoleKey = 1;

// MixerWindowEntry::options, set by the skin.
constexpr uint32_t kEntryShowPlayState = 0x2;
constexpr uint32_t kEntryShowOsciState = 0x4;

using MixerEntryCallback = void (*)(MixerWindowEntry* entry);
using MixerTimerCallback = void (*)(MixerWindowEntry* entry, UINT_PTR timer);
// A non-zero result: the command was handled (else the main frame gets it).
using MixerMenuCommandCallback = int (*)(MixerWindowEntry* entry, int32_t command);
using MixerControlCommandCallback = void (*)(MixerWindowEntry* entry, WPARAM wParam, LPARAM lParam);
// A non-zero result consumes the key.
using MixerKeyCallback = int (*)(MixerWindowEntry* entry, UINT message, WPARAM key);
using MixerSizeCallback = void (*)(MixerWindowEntry* entry, int32_t width, int32_t height);
// Builds the information text of the hovered control of the key's mixer;
// 1 when there was one to describe.
using MixerInfoTextCallback = int (*)(HWND textWindow, int32_t key, int infoOnly);

struct MixerWindowEntry : ListNode {
    NSMControl* root;
    HWND window;
    int32_t key; // the kind of window; kMixerConsoleKey is the console
    uint32_t options;
    uint32_t firstRepeatDelay; // ms before a held control repeats
    uint32_t repeatInterval;   // ms between repetitions
    MixerEntryCallback destroy;
    MixerTimerCallback timer; // timers other than the auto-repeat ones
    MixerMenuCommandCallback menuCommand;
    MixerControlCommandCallback controlCommand;
    MixerKeyCallback keyDown; // WM_KEYDOWN and WM_CHAR
    MixerKeyCallback keyUp;
    MixerSizeCallback size;
    MixerEntryCallback afterPaint;
    MixerInfoTextCallback infoText;
    const MixerControlTable* masterTable;
    const MixerControlTable* trackTable;
    char skinFolder[MAX_PATH]; // with a trailing '/'
};

// An entry with the repeat timing and the two tables of the console.
void InitMixerWindowEntry(MixerWindowEntry* entry, int32_t key);
// Registering an entry first removes every other entry with its key.
void RegisterMixerWindowEntry(MixerWindowEntry* entry);
void UnregisterMixerWindowEntry(MixerWindowEntry* entry);
void UnregisterAllMixerWindowEntries();
MixerWindowEntry* FindMixerWindowEntry(HWND window);
MixerWindowEntry* FindMixerWindowEntryByKey(int32_t key);

// The mixer console's own entry.
MixerWindowEntry& GetMixerConsoleEntry();
