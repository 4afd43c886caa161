/*
 * Loads menus from resources, adapts them and tracks them in screen coordinates. A right click on
 * an object runs from OnObjectRightClick through ObjectMenuFor, which picks a resource id, to
 * ShowObjectContextMenu, which builds the menu and then opens it. The zoom menu and the menus
 * looked up by name take shorter paths but share LoadMenuWithSkin and the same owner fallback.
 * Separators are tidied after the other changes, because deleting items can bring two of them
 * together.
 */
#include "views/windows/ViewContextMenus.h"

#include "views/ArrangerMouse.h"
#include "views/ProjectViewServices.h"
#include "views/ScrollGadgets.h"
#include "views/ViewModes.h"

#include "core/MainFrameServices.h"
#include "core/ResourceString.h"
#include "import/AudioStreams.h"
#include "listeners/VideoServices.h"
#include "model/Queries.h"
#include "platform/mfc/Frame.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "shell/CommandStateRules.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr DWORD kContextMenuStyle = JXM_DEFAULT_STYLE;
constexpr DWORD kObjectMenuStyle = JXM_DEFAULT_STYLE | JXM_ICONS;
constexpr UINT ID_EDIT_SETTINGS_ENTRY = 36787;
constexpr UINT IDS_SET_AUDIO_TRACK = 9020;
constexpr UINT IDS_AUDIO_TRACK_N = 9021;
constexpr int kVideoMenuItemsInModeZero = 3;

CWnd* OwnerOrMainFrame(CWnd* owner)
{
    return owner ? owner : static_cast<CWnd*>(GetMainFrameServices().GetMainFrame());
}

bool IsSeparatorAt(CMenu* menu, int position)
{
    return (menu->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

// One walk; true when it deleted a separator (the walk starts again).
bool RemoveOneRedundantSeparator(CMenu* menu, bool& previousWasSeparator)
{
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        // Only sub-menus that are JX_Menu objects in MFC's permanent map are entered. Any other
        // sub-menu fails the IsSeparatorAt test below or is never asked, so it counts as an
        // ordinary item between separators.
        CMenu* sub = CMenu::FromHandlePermanent(::GetSubMenu(menu->m_hMenu, i));
        if (sub && sub->IsKindOf(RUNTIME_CLASS(JX_Menu)))
            RemoveRedundantSeparators(sub);
        const bool separator = !sub && IsSeparatorAt(menu, i);
        if (separator && previousWasSeparator) {
            // A deletion shifts the later positions and makes count stale, so the walk ends here
            // and the caller starts a new one. With A, separator, separator, B, position 2 goes
            // and the next walk finds nothing more to delete.
            menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            return true;
        }
        previousWasSeparator = separator;
    }
    return false;
}

} // namespace

bool LoadMenuWithSkin(JX_Menu& menu, UINT resourceId, DWORD style)
{
    menu.LoadFromResource(resourceId, nullptr, style);
    menu.LoadSkinColors();
    menu.SetFontSize(11, 11);
    return menu.GetSafeHmenu() != nullptr;
}

void ShowViewContextMenu(UINT resourceId, int x, int y, CWnd* owner)
{
    JX_Menu menu;
    if (LoadMenuWithSkin(menu, resourceId, kContextMenuStyle))
        CZQMenu_TrackPopup(&menu, TPM_RIGHTBUTTON, x, y, OwnerOrMainFrame(owner), nullptr);
}

UINT ObjectMenuFor(const PlayListEntry* object)
{
    // A null object or one without a source gives flags 0 and so ends at the audio menu. The tests
    // run in order: a source flagged both as effect and as video gets the settings menu.
    const uint32_t flags = object && object->ple_SI ? object->ple_SI->si_MediaFlags : 0;
    if (flags & MF_EFFECT)
        return IDR_OBJECT_SETTINGS_MENU;
    if (flags & (MF_VIDEO | MF_PICTURE))
        return IDR_POPUPMENU_AVI_DISC;
    if (flags & MF_TITLE)
        return POPUP_TTL_AVCOMPOSER;
    return IDR_AUDIO_OBJECT_MENU;
}

UINT OnObjectRightClick(CWnd* window, int x, int y, ProjektInfo* project)
{
    SampleInfo* track = nullptr;
    PlayListEntry* object = project ? FindCurrentObject(project, &track) : nullptr;
    // Being the current object is not enough; it must also be selected, otherwise nothing is
    // redrawn and no menu opens.
    if (!object || !(object->ple_Flags & PLE_SELECTED))
        return 0;
    const UINT menu = ObjectMenuFor(object);
    MarkObjectAndPrevForRedraw(project, object);
    if (track)
        SetCurrentTrack(project, GetProjektTrackIndex(project, track));
    // The null object makes BuildObjectContextMenu look the object up itself, in the main frame's
    // current project.
    ShowObjectContextMenu(window, x, y, menu, nullptr);
    return menu;
}

bool BuildObjectContextMenu(JX_Menu& menu, UINT resourceId, PlayListEntry* object)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    if (!project || !LoadMenuWithSkin(menu, resourceId, kObjectMenuStyle))
        return false;
    if (!object)
        object = GetCurrentOrFirstObject(project);
    GetVideoServices().PrepareObjectMenu(&menu, resourceId, object, 1);
    // Trimming by position comes first, while the resource's item order is intact; deleting the
    // settings entry by id first could shift what counts as the first three.
    if (resourceId == IDR_POPUPMENU_AVI_DISC) {
        RemoveVideoMenuExtras(menu, resourceId);
        DeleteMenuItemById(ID_EDIT_SETTINGS_ENTRY, &menu);
    }
    if (resourceId == IDR_AUDIO_OBJECT_MENU)
        AddAudioTrackSubmenu(menu, object);
    RemoveRedundantSeparators(&menu);
    return true;
}

void ShowObjectContextMenu(CWnd* window, int x, int y, UINT resourceId, PlayListEntry* object)
{
    JX_Menu menu;
    if (!BuildObjectContextMenu(menu, resourceId, object))
        return;
    POINT point{x, y};
    // With a window the point is in its client coordinates; without one it is taken as a screen
    // point. Client point 100,50 in a window whose client area starts at 300,200 opens the menu at
    // 410,260.
    if (window)
        window->ClientToScreen(&point);
    CZQMenu_TrackPopup(&menu, TPM_RIGHTBUTTON, point.x + 10, point.y + 10, OwnerOrMainFrame(window), nullptr);
}

void AddAudioTrackEntries(JX_Menu& menu, int streams, int current)
{
    if (streams <= 1)
        return;
    std::string title = LoadStringChecked(IDS_SET_AUDIO_TRACK);
    if (title.empty())
        title = "Set Current Audio Track";
    auto sub = std::make_unique<JX_Menu>();
    sub->LoadFromResource(menu.GetResourceId(), nullptr, JXM_NO_BUILD);
    const std::string format = LoadStringChecked(IDS_AUDIO_TRACK_N);
    const int entries = std::min(streams, kMaxAudioTrackEntries);
    // A negative stream means none is set and checks the first entry. A stream beyond the entries
    // checks none: with 12 streams and current 9, eight unchecked entries appear.
    const int checked = current < 0 ? 0 : current;
    for (int k = 0; k < entries; ++k) {
        char text[64] = {};
        // The label counts from one, the command id from zero: k = 2 gives "Track 3" with the
        // fallback format and id 52592. Longer texts are cut to 63 characters.
        std::snprintf(text, sizeof text, format.empty() ? "Track %d" : format.c_str(), k + 1);
        sub->AppendItemCopy(ID_FIRST_AUDIO_TRACK + static_cast<UINT>(k), text,
                            MF_STRING | (k == checked ? MF_CHECKED : 0));
    }
    // Until here the unique_ptr frees the sub-menu if a step throws; from here on this function no
    // longer deletes it.
    JX_Menu* owned = sub.release();
    menu.AppendPopup(0, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, owned, title.c_str());
}

void AddAudioTrackSubmenu(JX_Menu& menu, PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return;
    // The reader tells its streams when it can; else the file's container does.
    int streams = GetReaderAudioTrackCount(object);
    if (streams <= 0)
        streams = CountFileAudioStreams(object->ple_PI->pi_SourceFileName);
    if (streams <= 1)
        return;
    // Must run before ple_AudioStream is read for the check mark in the next call.
    SyncObjectAudioTrack(object);
    AddAudioTrackEntries(menu, streams, object->ple_AudioStream);
}

void RemoveVideoMenuExtras(JX_Menu& menu, UINT resourceId)
{
    if (resourceId != IDR_POPUPMENU_AVI_DISC || GetMainFrameServices().GetMainScreenMode() != 0)
        return;
    // Items move up after each deletion, so the same position is deleted again until three are
    // left; seven items take four rounds.
    while (static_cast<int>(menu.GetMenuItemCount()) > kVideoMenuItemsInModeZero)
        menu.DeleteMenu(kVideoMenuItemsInModeZero, MF_BYPOSITION);
}

void RemoveRedundantSeparators(CMenu* menu)
{
    if (!menu)
        return;
    bool previousWasSeparator = false;
    while (RemoveOneRedundantSeparator(menu, previousWasSeparator)) {}
}

int ShowZoomMenu(ProjektInfo* project, int x, int y)
{
    CWnd* view = project ? static_cast<CWnd*>(project->pi_View) : nullptr;
    // Without a live window, or in storyboard mode, no menu opens, yet the result is still 1.
    if (!view || !::IsWindow(view->GetSafeHwnd()) || DrawModeHas(project->pi_DrawMode, VM_STORYBOARD))
        return 1;
    POINT point{x, y};
    view->ClientToScreen(&point);
    ShowViewContextMenu(IDR_ZOOM_MENU, point.x + 10, point.y, nullptr);
    return 1;
}

bool IsOverGadgetControls(ProjektInfo* project, int x, int y) { return HitTestViewArea(project, x, y) > 2; }

int HandleGadgetRightClick(ProjektInfo* project, int x, int y)
{
    if (!IsOverGadgetControls(project, x, y))
        return 0;
    ShowZoomMenu(project, x, y);
    return 1;
}

int ShowMenuByName(const char* name, int x, int y, UINT flags, CWnd* window)
{
    const int id = name ? ResourceIdForName(name) : -1;
    if (id < 0)
        return 0;
    JX_Menu menu;
    if (!LoadMenuWithSkin(menu, static_cast<UINT>(id), kContextMenuStyle) || menu.GetMenuItemCount() == 0)
        return 0;
    POINT point{x, y};
    // A negative x replaces both coordinates, so y is ignored too. Other points are used as screen
    // coordinates without conversion.
    if (x < 0)
        ::GetCursorPos(&point);
    CZQMenu_TrackPopup(&menu, flags, point.x, point.y, OwnerOrMainFrame(window), nullptr);
    return 1;
}
