// The owner-drawn context menus the project view opens: the object menu
// (chosen by the kind of the object's source, with the audio-track
// sub-menu for multi-stream files), the zoom menu, and the skin menus that
// other windows show through the view unit.
#pragma once

#include "transport/controls/OwnerDrawnMenu.h"

#include "model/records/ModelRecords.h"

class CWnd;

// The context menus of the view.
constexpr UINT IDR_OBJECT_SETTINGS_MENU = 920;
constexpr UINT IDR_POPUPMENU_AVI_DISC = 1011;
constexpr UINT IDR_POPUP_PANORAMICAFOTO = 5218; // the photo overview's objects
constexpr UINT IDR_ZOOM_MENU = 1012;
constexpr UINT IDR_AUDIO_OBJECT_MENU = 1013;
constexpr UINT POPUP_TTL_AVCOMPOSER = 781;
constexpr UINT IDR_COMMERCIAL_MARKER_MENU = 5135;
constexpr UINT IDR_POPUP_BKG_WORK = 6543; // the background work animation
constexpr UINT IDR_ZOOM_BUTTON_MENU = 527;
// The audio-track sub-menu: one entry per stream, at most eight.
constexpr UINT ID_FIRST_AUDIO_TRACK = 52590;
constexpr int kMaxAudioTrackEntries = 8;

// Built from the resource in the skin's colours with the menus' font; false
// when the menu has no handle.
bool LoadMenuWithSkin(JX_Menu& menu, UINT resourceId, DWORD style);
// Builds the menu (style 6) and tracks it at the screen point, owned by the
// window or, without one, by the main frame.
void ShowViewContextMenu(UINT resourceId, int x, int y, CWnd* owner);

// The object's menu: the settings-only menu for effect sources, the video
// and disc menu for video and pictures, the title menu, else the audio menu.
UINT ObjectMenuFor(const PlayListEntry* object);
// The menu of the selected current object, 0 for none; the object's track
// becomes the project's current audio track.
UINT OnObjectRightClick(CWnd* window, int x, int y, ProjektInfo* project);
// Builds the object's menu as it is shown: adapted to the object and the
// main screen mode, separators tidied. False without a current project.
bool BuildObjectContextMenu(JX_Menu& menu, UINT resourceId, PlayListEntry* object);
void ShowObjectContextMenu(CWnd* window, int x, int y, UINT resourceId, PlayListEntry* object);

// A sub-menu of min(streams, 8) tracks at position 0, the current one
// checked (the first when it is not set); nothing for one stream or none.
void AddAudioTrackEntries(JX_Menu& menu, int streams, int current);
void AddAudioTrackSubmenu(JX_Menu& menu, PlayListEntry* object);
// In main screen mode 0 the video menu keeps its first three items.
void RemoveVideoMenuExtras(JX_Menu& menu, UINT resourceId);
// A separator after a separator goes, in the sub-menus too.
void RemoveRedundantSeparators(CMenu* menu);

// The zoom menu at the view point; always 1.
int ShowZoomMenu(ProjektInfo* project, int x, int y);
// On a horizontal gadget.
bool IsOverGadgetControls(ProjektInfo* project, int x, int y);
// 1 after showing the zoom menu for a right click on the gadgets; else 0.
int HandleGadgetRightClick(ProjektInfo* project, int x, int y);
// The first sub-menu of the named menu resource (at the cursor for x < 0);
// 0 when the menu is missing.
int ShowMenuByName(const char* name, int x, int y, UINT flags, CWnd* window);
