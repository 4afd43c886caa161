// The rules that decide whether a command of a project window is available:
// the numbered conditions on the project and its selected object, the help
// click that turns the next command into a help request, the storyboard
// guard and the editing gate of the settings.
#pragma once

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;
class CCmdUI;

// Conditions of EnableByCondition.
enum CommandCondition : int {
    COND_SELECTED_OBJECT = 1,
    COND_SELECTED_OBJECT_2 = 2,
    COND_SELECTED_TITLE = 3,
    COND_SELECTED_AUDIO_OR_MIDI = 4,
    COND_SELECTED_PAGED_AUDIO = 5,
    COND_SELECTED_PAGED_AUDIO_2 = 6,
    COND_SELECTED_MIDI = 7,
    COND_SELECTED_NOT_MIDI = 8,
    COND_SELECTED_PICTURE = 9,
    COND_CAN_REDO = 10,
    COND_CAN_UNDO = 11,
    COND_CLIPBOARD_OF_KIND = 12,
    COND_CURRENT_SELECTED_VIDEO = 13,
    COND_SELECTED_AT_PLAY_CURSOR = 14,
    COND_SELECTED_HAS_TRANSITION = 15,
    COND_STOPPED_OBJECT_AT_CURSOR = 16,
    COND_HAS_OBJECTS = 17,
    COND_HAS_OBJECTS_AND_BURNER = 18,
    COND_SELECTED_PICTURE_OR_VIDEO = 19,
};

// The condition evaluated for the project: 1 when it holds, 0 otherwise (and
// always 0 for anything but a listed arrangement; 1 for an unknown number).
// Without a state the call guards a command handler: a help click just
// served answers 0 and is consumed. With a state, the state is enabled or
// disabled by the answer. `object` receives the selected object it found.
int EnableByCondition(CCmdUI* state, int condition, ProjektInfo* project, unsigned id, PlayListEntry** object);

// The help click: set when a help request for a command was just served;
// the next command handler consumes it and does nothing.
void SetHelpCommandFlag();
bool ConsumeHelpCommandFlag();

// The project's draw mode is a storyboard mode (flag 0x100 of its entry in
// the views' draw-mode table).
bool IsStoryboardDrawMode(const ProjektInfo* project);
// The first draw mode whose table entry carries the flag; -1 when none does.
int32_t FindDrawModeWithFlag(uint64_t flag);
// The project's view shows video objects: the "movie only" guard of object
// commands.
bool IsVideoModeActive(ProjektInfo* project);
// Bit 7 of [Factors] Flags: the gated update rules change the state only
// while it is set.
bool IsEditingGateOpen();

// The current or first object of the project, and that one only when it
// is selected.
PlayListEntry* GetCurrentOrFirstObject(ProjektInfo* project);
PlayListEntry* GetSelectedCurrentObject(ProjektInfo* project);
