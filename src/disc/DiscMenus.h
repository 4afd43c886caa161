// The disc's menus as the module builds them: each menu is a movie project
// of the disc maker (kept out of the user's lists), whose tracks the module
// fills and empties by their marks: visuals it added, backgrounds, and the
// menu picture laid over everything. The working menu is the one the user
// edits in the program's editor.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "core/InfoException.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Errors.h"

#include <cstdint>
#include <cstring>
#include <string>

// Track marks of menus.
constexpr uint32_t kMenuVisualTracks = 0x2;
constexpr uint32_t kMenuBackgroundTracks = 0x4;
constexpr uint32_t kMenuPictureTracks = 0x8;

// The name of the marker where a menu starts to loop.
inline constexpr const char* kMenuLoopMarker = "Menuloop";

// The module's record copied into a zeroed one of the size the program
// knows; a record shorter than that is refused with its message (E_FAIL).
template <class Record>
Record CheckedMenuRecord(const Record* given, const char* message)
{
    if (!given || given->cbSize < sizeof(Record))
        THROW_INFO_EXCEPTION_TEXT(E_FAIL, message);
    Record local{};
    std::memcpy(&local, given, sizeof local);
    return local;
}
// A failure inside the callback of that name, traced and answered mapped.
int MenuCallbackFailed(const CInfoException& e, const char* name);
// The project when it is a listed arrangement; null otherwise.
ProjektInfo* ListedMenu(void* project);

uint32_t GetTrackMarks(const SampleInfo* track);
void SetTrackMarks(SampleInfo* track, uint32_t marks);
// The tracks with any of the marks emptied and the marks cleared: their
// number, -1 for a project that is not listed.
int32_t ClearMarkedTracks(ProjektInfo* project, uint32_t marks);
// The last track holding an object; -1 for none.
int32_t GetLastUsedTrackIndex(ProjektInfo* project);

// The user opened another movie while a menu was the working one: the
// menu's picture moves into it, which becomes the working menu (1).
int ReplaceDiscWorkingMovie(ProjektInfo* movie);
// The folder of new menus: the disc project's, else the project work folder.
std::string DiscMenuFolder();

// The menu the user edits in the program's editor; none.
ProjektInfo* FindWorkingMenu();
// A menu of the disc maker becomes the one the user edits (the only one);
// false for a project that is no listed menu.
bool MakeWorkingMenu(ProjektInfo* menu);
bool IsWorkingMenu(const ProjektInfo* project);
// The movie that took the working menu's place, until the module asks.
ProjektInfo*& ReplacedMenuReference();

extern "C" {
void* CBNewMenu();
int CBCloseMenu(void* menu);
int CBGetMenuInfo(void* menu, TDiscMenuInfo* info);
int CBClearMenuVisuals(void* menu);
int CBSetMenuCommon(void* menu, const TMenuCommon* common);
int CBCopyMenuOverlays(void* source, void* target);
int CBClearMenuBackground(void* menu);
int CBUnusedMenuWord(void*, void*, void*);
int CBClearMenuPicture(void* menu);
int CBGetMenuEditInfo(void* menu, TMenuEditInfo* info);
// A picture, video or movie laid onto the menu on the first track free at
// its place; audio likewise (a video's sound only).
int CBAddMenuVisual(void* menu, const TMenuVisual* visual, const TInsertInfo* insert);
int CB_AddMenuAudio(void* menu, const char* path, const TInsertInfo* insert);
// The module's menu picture over everything, seen through the alpha
// picture beneath it (its brightness), from the loop start to the end.
int CBSetMenuPicture(void* menu, const TDibHeader* picture, const TDibHeader* alpha);
}
