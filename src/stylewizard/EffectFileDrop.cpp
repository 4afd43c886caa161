/*
 * Sorts a dropped effect file into one of several cases and acts on it. The path is classified
 * first, and the order of the answers matters: a file that is no title effect leaves with 0, a
 * companion pair becomes a transition insert, a missing object ends the call, and only then is the
 * file loaded onto the object. Style files also change the object's length before the load and the
 * selection after it.
 */
#include "stylewizard/EffectFileDrop.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/UiSink.h"
#include "editing/EffectFileCommands.h"
#include "editing/VirtClip.h"
#include "import/ImportController.h"
#include "listeners/ViewServices.h"
#include "model/Groups.h"
#include "model/TrackOperations.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/StyleFiles.h"

#include <climits>

namespace {

constexpr int kTitleEffectKind = 2;
constexpr int kCfxKind = 1;
constexpr uint32_t kDropMediaFlag = 0x8000;
constexpr UINT kPlaceOnAnObjectText = 32787;

void SelectStyled(ProjektInfo* project, PlayListEntry* object)
{
    (void)DeselectObjectsInRange(project, 0, INT32_MAX);
    // A grouped object brings its whole group into the selection; group 0 means no group.
    if (object->ple_Group)
        SelectObjectsOfGroup(project, object->ple_Group);
    else
        object->ple_Flags |= PLE_SELECTED;
}

} // namespace

int ApplyEffectFileToObject(PlayListEntry* object, const char* path, uint32_t flags)
{
    if (!path)
        return 0;
    LogPrintf(2, "Filename: %s\n", path);
    if (object)
        LogPrintf(2, "PLE:\t\t %s\n", GetObjectSourcePath(object).c_str());
    const bool style = IsStyleEffectFile(path, kCfxKind) && !IsTimeCodeWindowVisible();
    const bool plainCfx = IsStyleCfxFile(path);
    const bool companion = HasCompanionFile(path, true);
    if (GetTitleFileKind(path) != kTitleEffectKind)
        return 0;
    // This comes before the test for a missing object, so the insert also gets a null object. The
    // answer is 1 whether or not the insert worked.
    if (companion) {
        (void)InsertPictureInsertEffect(object, path);
        return 1;
    }
    if (!object) {
        if (!style && !plainCfx)
            return 2;
        ShowMessageId(kPlaceOnAnObjectText, 0);
        return 1;
    }
    const bool styled = style || plainCfx;
    const bool redraw = !(flags & EFFECT_DROP_NO_REDRAW);
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    if (styled)
        ClampObjectLengthToStyle(project, object, path);
    LoadTitleOrColorEffectFile(object, path, false, redraw, (flags & EFFECT_DROP_MEDIA_8000) ? kDropMediaFlag : 0);
    if (styled && project)
        SelectStyled(project, object);
    if (redraw && project)
        GetViewServices().RedrawArrangement(project, 0);
    return 1;
}
