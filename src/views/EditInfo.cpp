/*
 * Writes the text for an edited object and shows the video frame that fits the edit. ShowDragInfo
 * turns the current drag mode into a kind for ShowObjectEditInfo, which fills g_EditInfo, passes
 * on up to two positions for lines and then previews a frame, unless PreviewAtPlayCursor takes the
 * preview over. GetEditInfoText hands out the shared buffer itself, so the text behind the pointer
 * changes with the next edit.
 */
#include "views/EditInfo.h"

#include "audio/Playback.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/VideoServices.h"
#include "model/DragModes.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "shell/SaveSampleBase.h"
#include "views/PlayCursorLines.h"
#include "views/RangeCursor.h"
#include "listeners/ViewServices.h"

#include <cmath>
#include <cstdio>

namespace {

// Bit 0x1000000 of the second option word: edits preview the play cursor's frame.
constexpr uint32_t kPreviewAtCursorOption = 0x1000000;

// Keeps the last text when ShowObjectEditInfo returns early.
char g_EditInfo[128] = "";

} // namespace

bool IsEditPreviewAtCursor() { return static_cast<uint32_t>(SaveSampleBase.Flags2) & kPreviewAtCursorOption; }

// True means the preview is dealt with, even when the cursor lies outside the object and no frame
// was shown; the caller then shows none of its own.
bool PreviewAtPlayCursor(ProjektInfo* p, PlayListEntry* o)
{
    if (!IsEditPreviewAtCursor() || IsPlaying(p, 0))
        return false;
    const int32_t cursor = GetPlayCursorPos(p);
    if (cursor >= o->ple_StartZeit && cursor < o->ple_EndZeit)
        GetVideoServices().ShowVideoFrameAt(p, cursor, true);
    return true;
}

void ShowObjectEditInfo(ProjektInfo* p, PlayListEntry* o, int kind, uint32_t flags)
{
    if (!p || !o || IsPlaying(p, 0) || kind < 0 || kind > 5)
        return;
    char a[40] = "", b[40] = "", c[40] = "";
    auto format = [&](char* out, int32_t position) { FormatPositionByUnit(p, position, out, 0, 1); };
    // One millisecond and one sample before the end: the end's own frame.
    const auto beforeEnd = static_cast<int32_t>(std::trunc(ProjektMillisecondsToSamples(p, 1.0) + 1));
    // A negative preview means no frame, and -1 in lines means no position for that line.
    int32_t preview = -1, mode = 1;
    int32_t lines[2] = {-1, -1};
    switch (kind) {
    case 0: {
        // Volume 32768 is half of 65536 and reads "-6 dB". Zero is raised to 1, as its logarithm
        // does not exist, and reads "-96 dB".
        const double v = o->ple_Volume <= 0 ? 1.0 : o->ple_Volume;
        std::snprintf(a, sizeof a, "%ld dB", static_cast<long>(std::trunc(-20 * std::log10(65536.0 / v))));
        std::snprintf(g_EditInfo, sizeof g_EditInfo, "V: %s", a);
        preview = GetObjectStartPos(o);
        lines[0] = o->ple_StartZeit;
        mode = 0;
        break;
    }
    case 1:
        format(a, o->ple_StartZeit);
        std::snprintf(g_EditInfo, sizeof g_EditInfo, "S: %s", a);
        preview = lines[0] = o->ple_StartZeit;
        break;
    case 2:
        format(a, o->ple_EndZeit);
        std::snprintf(g_EditInfo, sizeof g_EditInfo, "E: %s", a);
        // With 48 samples to the millisecond beforeEnd is 49, so an end at 96000 previews 95951.
        preview = o->ple_EndZeit - beforeEnd;
        lines[0] = o->ple_EndZeit;
        break;
    case 3:
        format(a, o->ple_StartOffset);
        std::snprintf(g_EditInfo, sizeof g_EditInfo, "SO: %s", a);
        // The offset counts from the object's start: start 1000 and offset 200 preview 1200.
        preview = o->ple_StartZeit + o->ple_StartOffset;
        break;
    case 4:
        format(a, o->ple_EndOffset);
        std::snprintf(g_EditInfo, sizeof g_EditInfo, "EO: %s", a);
        // Without a fade-out the position would be the end itself, which no longer belongs to the
        // object.
        preview = o->ple_EndOffset ? o->ple_EndZeit - o->ple_EndOffset : o->ple_EndZeit - beforeEnd;
        break;
    case 5:
        format(a, o->ple_StartZeit);
        format(c, o->ple_EndZeit);
        if (o->ple_CrossPoint) {
            format(b, o->ple_StartZeit + o->ple_CrossPoint);
            std::snprintf(g_EditInfo, sizeof g_EditInfo, "S: %s X: %s E: %s", a, b, c);
        } else {
            std::snprintf(g_EditInfo, sizeof g_EditInfo, "S: %s E: %s", a, c);
        }
        lines[0] = o->ple_StartZeit;
        lines[1] = o->ple_EndZeit;
        // Without the flag a move updates text and lines but leaves preview at -1.
        if (flags & kEditInfoPreview) {
            const bool still = ObjectMediaFlags(o) & MF_TITLE;
            // A title from 1000 to 5000 is previewed in its middle, at 3000.
            preview = still ? (o->ple_StartZeit + o->ple_EndZeit) / 2 : o->ple_StartZeit;
            mode = 0x201;
        }
        break;
    }
    if (!p->pi_FullRedraw && !GetViewServices().IsStoryboardViewMode(p))
        DrawEditPositionLines(p, lines[0], lines[1]);
    // The sign is tested first, so a move without preview does not show the cursor's frame either.
    if (preview < 0 || PreviewAtPlayCursor(p, o))
        return;
    if (ObjectMediaFlags(o) & (MF_PICTURE | MF_TITLE))
        GetVideoServices().ShowVideoFrameAt(p, preview, false);
    else
        GetVideoServices().DrawObjectVideoFrame(o, preview, mode);
}

void ShowDragInfo(ProjektInfo* p, PlayListEntry* o, bool pressed, uint32_t extra)
{
    if (!p || !o || GetTvRecorderServices().IsRecorderMode())
        return;
    // Stays 5 for a move.
    int kind = 5;
    switch (CurrentDragMode()) {
    case DragMode::Volume: kind = 0; break;
    case DragMode::TrimStart:
    case DragMode::ShiftContent: kind = 1; break;
    case DragMode::TrimEnd: kind = 2; break;
    case DragMode::FadeIn: kind = 3; break;
    case DragMode::FadeOut: kind = 4; break;
    case DragMode::Move: break;
    }
    // Only kind 5 reads this flag. kEditInfoAfterMove lacks its bit, so a move step with that
    // value previews only when pressed.
    const uint32_t preview = kind < 5 || pressed ? kEditInfoPreview : 0;
    ShowObjectEditInfo(p, o, kind, extra | preview);
}

const char* GetEditInfoText() { return g_EditInfo; }
