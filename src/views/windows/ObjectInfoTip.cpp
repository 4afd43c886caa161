/*
 * Chooses the text for the tip over a project object by trying its sources in a fixed order: the
 * lit slide part, the empty template slot, then the media tags. The first source that applies
 * decides, even when its own text turns out empty, and an empty result means no tip.
 */
#include "views/windows/ObjectInfoTip.h"

#include "core/Messages.h"
#include "editing/ExplorerFiles.h"
#include "model/TimeFormats.h"
#include "views/StoryboardSlides.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT IDS_UNKNOWN = 3613;
constexpr UINT IDS_ARTIST = 3619;
constexpr UINT IDS_ALBUM = 3620;
constexpr uint32_t kMediaSources = 0x23;
constexpr int32_t kTimeFormatMinutes = 2;

// Null, an empty text and an exact, case-sensitive match with the loaded "unknown" text all count
// as not known.
bool IsKnown(const char* text, const char* unknown) { return text && *text && std::strcmp(text, unknown) != 0; }

} // namespace

std::string MediaTipText(ProjektInfo* project, const PlayListEntry* object)
{
    // One bit in common with the mask is enough: flags of 0x20 pass, flags of 0x04 do not.
    if (!object || !object->ple_SI || !(object->ple_SI->si_MediaFlags & kMediaSources))
        return {};
    const char* const* texts = GetObjectMediaTexts(object); // album, artist, title
    if (!texts)
        return {};
    const std::string unknown = LoadResString(IDS_UNKNOWN);
    const char* album = texts[0];
    const char* artist = texts[1];
    const char* title = texts[2];
    if (!IsKnown(title, unknown.c_str()) || !IsKnown(artist, unknown.c_str()) || !IsKnown(album, unknown.c_str()))
        return {};
    char length[64] = {};
    FormatProjektTime(project, object->ple_EndSample - object->ple_StartSample, length, 0, kTimeFormatMinutes);
    const std::string artistLabel = LoadResString(IDS_ARTIST);
    const std::string albumLabel = LoadResString(IDS_ALBUM);
    char text[1024] = {};
    std::snprintf(text, sizeof text, "%s (%s)\n \n%s: %s\n%s: %s", title, length, artistLabel.c_str(), artist,
                  albumLabel.c_str(), album);
    return text;
}

std::string ObjectInfoTipText(ProjektInfo* project, const PlayListEntry* object, bool* atObject)
{
    // Cleared before the first return, so the early exits report the mouse position. It turns true
    // only on the way to the media text, even if that text is then empty.
    if (atObject)
        *atObject = false;
    if (!object)
        return {};
    if (object->ple_MouseOverPart != SLIDE_PART_NONE) {
        const char* text = SlidePartText(object->ple_MouseOverPart, object);
        return text ? text : "";
    }
    if (const PlaceHolderRecord* slot = object->ple_PlaceHolder; slot && !(slot->ph_Word & PLACE_HOLDER_FILLED))
        return LoadResString(IDS_RECORDING_AWAITED);
    if (atObject)
        *atObject = true;
    return MediaTipText(project, object);
}
