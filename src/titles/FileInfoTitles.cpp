/*
 * Turns the audio or programme guide information of a media object into title text and fits titles
 * to such objects. FileInfoPieces tells which pieces an object can offer, and BuildInfoText joins
 * the chosen ones by the same flags. AdaptTitleToObject then sets the title's time: a sound passes
 * on its start and length, while a video gives a moving title the time its text needs to cross the
 * screen. CreateTitlesForOtherObjects repeats these steps on copies of a finished title, and there
 * too the text must be stored before the title is adapted.
 */
#include "titles/FileInfoTitles.h"

#include "core/Messages.h"
#include "listeners/MonitorServices.h"
#include "listeners/PictureServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/ObjectExtras.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "projectfiles/VideoDescription.h"
#include "titles/TitleEditing.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleLayout.h"
#include "titles/TitleMotion.h"
#include "titles/TitleRender.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"
#include "titles/TitleValues.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr UINT IDS_EPISODE = 5836;

// The programme guide's texts: programme name, subtitle, description,
// topic, category, country and year, actors, director, presenter, studio
// guests; the episode number is the first value.
enum GuideText { NAME, SUBTITLE, DESCRIPTION, TOPIC, CATEGORY, COUNTRY_YEAR, ACTORS, DIRECTOR, PRESENTER, GUESTS };

// Ties a flag to its label in the resources and to its place in the guide record: 0 and up index
// the guide's texts, and -2 stands for the episode number, which GuideValue formats from the first
// number.
struct PieceSource {
    uint32_t flag;
    UINT label;
    int guide; // -1: audio information
};
// The dialog's order.
constexpr PieceSource kPieces[] = {
    {FILE_INFO_SONG, 6230, -1},
    {FILE_INFO_ARTIST, 3619, -1},
    {FILE_INFO_ALBUM, 3620, -1},
    {FILE_INFO_PROGRAMME, 6219, NAME},
    {FILE_INFO_SUBTITLE, 6220, SUBTITLE},
    {FILE_INFO_DESCRIPTION, 6221, DESCRIPTION},
    {FILE_INFO_TOPIC, 6222, TOPIC},
    {FILE_INFO_CATEGORY, 6223, CATEGORY},
    {FILE_INFO_COUNTRY_YEAR, 6224, COUNTRY_YEAR},
    {FILE_INFO_ACTORS, 6225, ACTORS},
    {FILE_INFO_DIRECTOR, 6226, DIRECTOR},
    {FILE_INFO_PRESENTER, 6227, PRESENTER},
    {FILE_INFO_GUESTS, 6228, GUESTS},
    {FILE_INFO_EPISODE, 6229, -2},
};
// The order of the lines after the programme name.
constexpr std::pair<uint32_t, int> kGuideLines[] = {{FILE_INFO_SUBTITLE, SUBTITLE},
                                                    {FILE_INFO_TOPIC, TOPIC},
                                                    {FILE_INFO_EPISODE, -2},
                                                    {FILE_INFO_DESCRIPTION, DESCRIPTION},
                                                    {FILE_INFO_COUNTRY_YEAR, COUNTRY_YEAR},
                                                    {FILE_INFO_CATEGORY, CATEGORY},
                                                    {FILE_INFO_ACTORS, ACTORS},
                                                    {FILE_INFO_DIRECTOR, DIRECTOR},
                                                    {FILE_INFO_PRESENTER, PRESENTER},
                                                    {FILE_INFO_GUESTS, GUESTS}};

// A null object or one without media data counts as having no media flags, so the callers need no
// checks of their own.
uint32_t MediaOf(const PlayListEntry* o) { return o && o->ple_SI ? o->ple_SI->si_MediaFlags : 0; }

bool IsAudio(const PlayListEntry* o) { return (MediaOf(o) & kAudioMedia) != 0; }

// Only a video object with a picture record is looked up; for others the result is null, which
// callers must expect.
const ProgramGuideRecord* GuideOf(const PlayListEntry* o)
{
    return (MediaOf(o) & MF_VIDEO) && o->ple_PI ? GetTvRecorderServices().GetProjektEpgInfo(o->ple_PI) : nullptr;
}

std::string EpisodeText(const ProgramGuideRecord& guide)
{
    // A longer translated text is cut to 127 characters plus the terminator.
    char text[128];
    std::snprintf(text, sizeof text, LoadResString(IDS_EPISODE), int(guide.values[0]));
    return text;
}

// The guide's value of a piece; empty when absent.
std::string GuideValue(const ProgramGuideRecord& guide, int index)
{
    // An episode number of 0 or less counts as absent. Any other index must be a valid GuideText,
    // as it goes straight into the array.
    if (index == -2)
        return guide.values[0] > 0 ? EpisodeText(guide) : std::string();
    return guide.texts[index];
}

std::string AudioValue(const ObjectAudioInfo& info, uint32_t flag)
{
    // Every flag other than song and artist yields the album, so this must be called only for the
    // three audio pieces.
    return flag == FILE_INFO_SONG ? info.ai_Title : flag == FILE_INFO_ARTIST ? info.ai_Artist : info.ai_Album;
}

int32_t ReferenceHeight(HWND control)
{
    HDC dc = ::GetDC(control);
    // Without a DC the dpi becomes 0, for which TitleReferenceHeightForDpi returns its default.
    const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 0;
    ::ReleaseDC(control, dc);
    return TitleReferenceHeightForDpi(dpi);
}

// The length a moving title needs to cross the monitor at a readable
// pace: seven seconds per screen of its text, at least five; 0 when the
// monitor's size or the text's is unknown.
int32_t CrossingLength(ProjektInfo* project, PlayListEntry* title, HWND control)
{
    constexpr double kSecondsPerScreen = 7.0;
    constexpr double kShortestSeconds = 5.0;
    MonitorServices& monitor = GetMonitorServices();
    const int width = monitor.GetVideoMonitorWidth(), height = monitor.GetVideoMonitorHeight();
    const bool across = (title->ple_TitleMotion & TITLE_MOTION_HORIZONTAL) != 0;
    // Laid out in the reference box the fonts are sized for, then scaled.
    const int32_t reference = ReferenceHeight(control);
    const double ratio = width > 0 && height > 0 ? double(width) / height : -1.0;
    const auto boxWidth = static_cast<int32_t>(std::lround(reference * ratio));
    // Text moving sideways has to cross the monitor's width, other motion its height; the text's
    // extent below is taken along the same direction.
    const double screen = across ? width : height;
    int32_t length = 0;
    const char* text = GetTitleText(title, &length);
    RichTextDocument document;
    if (!project || screen <= 0 || reference <= 0 || !text ||
        !ParseRichTextForm(std::string(text, static_cast<size_t>(length)), &document))
        return 0;
    const SIZE measured = TitleLayout(document, 1.0, across ? 0 : boxWidth, true).Size();
    // The extent is scaled from reference height to monitor height. With reference 180 and a
    // monitor 1080 high, a text 300 high becomes 1800.
    const double extent = std::round((across ? measured.cx : measured.cy) * double(height) / reference);
    if (extent <= 0)
        return 0;
    // That text of 1800 takes 7 * 1800 / 1080 = 11.67, rounded to 12 seconds. One of 360 would get
    // 2 and is raised to 5.
    const double seconds = std::max(kShortestSeconds, std::round(kSecondsPerScreen * extent / screen));
    // pi_Periods converts seconds to the project's time units: at 48000 per second, 12 seconds are
    // 576000.
    return static_cast<int32_t>(seconds * project->pi_Periods);
}

} // namespace

int32_t TitleReferenceHeightForDpi(int dpi)
{
    if (dpi <= 0)
        return kTitleReferenceHeight;
    // Twips per pixel of the reference box, back in pixels, rounded.
    constexpr int64_t kTwipsPerInch = 1440;
    // The whole-number division loses a little, and the rounding below makes up for it. At 97 dpi,
    // 311040 / 97 gives 3206 twips, which is 215.96 pixels and rounds to 216; at 96 dpi the result
    // is exactly 180.
    const int64_t twips = (dpi <= 96 ? 259200 : 311040) / dpi;
    return static_cast<int32_t>((twips * dpi + kTwipsPerInch / 2) / kTwipsPerInch);
}

std::vector<FileInfoPiece> FileInfoPieces(PlayListEntry* source)
{
    std::vector<FileInfoPiece> pieces;
    // At most one of the two pointers is set. An object with both audio and video flags is treated
    // as audio, here as in BuildInfoText, so the offered pieces and the built text agree.
    const ObjectAudioInfo* info = IsAudio(source) ? AudioInfoOf(source) : nullptr;
    const ProgramGuideRecord* guide = IsAudio(source) ? nullptr : GuideOf(source);
    for (const PieceSource& p : kPieces) {
        // Empty values are left out, so the dialog never offers a piece that would add nothing.
        const bool present = p.guide == -1 ? info && !AudioValue(*info, p.flag).empty()
                                           : guide && !GuideValue(*guide, p.guide).empty();
        if (present)
            pieces.push_back({p.flag, LoadResString(p.label)});
    }
    return pieces;
}

std::string BuildInfoText(PlayListEntry* source, uint32_t flags)
{
    std::string text;
    if (IsAudio(source)) {
        const ObjectAudioInfo* info = AudioInfoOf(source);
        if (!info)
            return text;
        // The song title stands alone on the first line; artist and album each bring their own
        // line break and a label from the resources.
        if ((flags & FILE_INFO_SONG) && !info->ai_Title.empty())
            text = info->ai_Title;
        if ((flags & FILE_INFO_ARTIST) && !info->ai_Artist.empty())
            text += std::string("\n") + LoadResString(3619) + ": " + info->ai_Artist;
        if ((flags & FILE_INFO_ALBUM) && !info->ai_Album.empty())
            text += std::string("\n") + LoadResString(3620) + ": " + info->ai_Album;
        return text;
    }
    const ProgramGuideRecord* guide = GuideOf(source);
    if (!guide)
        return text;
    if ((flags & FILE_INFO_PROGRAMME) && !guide->texts[NAME].empty())
        text = guide->texts[NAME];
    // This order is not the dialog's: the episode follows the topic here but comes last in
    // kPieces. Guide values are written without labels, and empty ones leave no blank line.
    for (const auto& [flag, index] : kGuideLines)
        if (flags & flag)
            if (const std::string value = GuideValue(*guide, index); !value.empty())
                text += "\n" + value;
    return text;
}

void AdaptTitleToObject(ProjektInfo* project, PlayListEntry* source, PlayListEntry* title, HWND control)
{
    // A null source or title is ignored. The control matters only for a video source, where it
    // supplies the dpi.
    if (!source || !title)
        return;
    if (IsAudio(source)) {
        (void)MoveObject(project, source->ple_StartZeit - title->ple_StartZeit, 0, title, kMoveFlags);
        // The keeper is created after the move, so it starts from the title's new position. For a
        // sound from 1000 to 5000 and a title at 3000, the move is -2000 and the length then
        // becomes 4000.
        TitleDataKeeper keeper(project, title);
        keeper.SetLength(source->ple_EndZeit - source->ple_StartZeit);
    } else if ((MediaOf(source) & MF_VIDEO) && control && title->ple_TitleMotion != TITLE_MOTION_NONE) {
        // A video leaves the title's start alone and changes only its length. A result of 0 means
        // that no length could be worked out, and the title keeps its own.
        if (const int32_t length = CrossingLength(project, title, control)) {
            TitleDataKeeper keeper(project, title);
            keeper.SetLength(length);
        }
    }
}

void CreateTitlesForOtherObjects(ProjektInfo* project, PlayListEntry* source, PlayListEntry* title, uint32_t flags)
{
    SampleInfo* sourceTrack = project && source ? FindTrackOfObjectInProjekt(project, source) : nullptr;
    SampleInfo* titleTrack = title ? FindTrackOfObjectInProjekt(project, title) : nullptr;
    if (!sourceTrack || !titleTrack)
        return;
    // The objects are gathered before anything is inserted, so the new copies cannot disturb the
    // walk over the track.
    std::vector<PlayListEntry*> others;
    for (PlayListEntry* o : ObjectsOf(sourceTrack))
        if (o != source &&
            (IsAudio(source) ? HasAudioInfo(project, o, title, false) : HasEpgInfo(project, o, title, false)))
            others.push_back(o);
    // A copy needs the title's track free, and the tracks of the other
    // members of the series the title leads too.
    std::vector<SampleInfo*> tracks{titleTrack};
    // Each track is entered once, even if several members of the series lie on it.
    for (PlayListEntry* member : LinkedTitleSeries(project, title))
        if (SampleInfo* track = member != title ? FindTrackOfObjectInProjekt(project, member) : nullptr;
            track && std::find(tracks.begin(), tracks.end(), track) == tracks.end())
            tracks.push_back(track);
    const auto taken = [&](const PlayListEntry* o) {
        return std::any_of(tracks.begin(), tracks.end(), [&](SampleInfo* track) {
            return FindObjectInTimeRange(project, track, o->ple_StartZeit, o->ple_EndZeit) != nullptr;
        });
    };
    for (PlayListEntry* o : others) {
        // This is tested inside the loop on purpose: a copy inserted for an earlier object may
        // reach into the range of a later one, which is then skipped.
        if (taken(o))
            continue;
        PlayListEntry* copy = DuplicatePlayListEntry(title);
        // A copy without title data is freed before it reaches a track, as the steps below rely on
        // that data.
        if (!copy || !GetTitleData(copy)) {
            if (copy)
                FreePlayListEntry(copy);
            continue;
        }
        // The copy starts with the original's link and group values; clearing them keeps it from
        // counting as part of the original's group or series.
        copy->ple_LinkId = 0;
        copy->ple_GroupID = 0;
        copy->ple_Link = nullptr;
        // The length must be taken before the start is overwritten. The copy keeps the title's
        // length until AdaptTitleToObject sets another.
        const int32_t length = copy->ple_EndZeit - copy->ple_StartZeit;
        copy->ple_StartZeit = o->ple_StartZeit;
        copy->ple_EndZeit = o->ple_StartZeit + length;
        (void)InsertObjectSorted(copy, titleTrack, false);
        (void)DeselectObjectsInRange(project, 0, INT32_MAX);
        HWND control = GetTitleRichEdit(copy);
        // The text is written and stored before the copy is adapted, because the crossing time for
        // a video is measured on the stored text.
        ReplaceRichEditText(control, BuildInfoText(o, flags), true);
        (void)StoreTitleTextFromRichEdit(copy, control);
        GetPictureServices().InvalidateObjectFrameCache(copy, 1);
        AdaptTitleToObject(project, o, copy, control);
        GetTitleData(copy)->td_Flags |= TD_NOT_CONFIRMED;
    }
}
