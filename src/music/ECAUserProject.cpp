// What the emotion engine and dialog do to the user's arrangement: fitting
// the generated objects to their ranges, removing the music of changed
// ranges, the check for objects the user placed over the music, the usage
// counts, and keeping or discarding everything at the end of the dialog.
#include "music/ECAWrapper.h"
#include "music/EmotionMarkers.h"
#include "music/ObjectWalk.h"
#include "music/MusicTexts.h"

#include "shell/SaveSampleBase.h"

#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "listeners/TransportServices.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"

#include <cstdio>
#include <cstring>

namespace {

// Serves both for finding the track and as the number shown in the question.
constexpr int32_t kCheckedMusicTrack = 4;
constexpr UINT kOverwrittenQuestion = 6260; // "ORVEX Barcadon sta operando sulla traccia: %s. ..."
constexpr int kPreviewReset = 5;            // the preview state machine's action

// Whether a user's object lies over the range from a to b.
bool IsOverwrittenObject(const PlayListEntry* object, int32_t a, int32_t b)
{
    // Touching is not overlapping. For the range 100 to 200, objects at 50 to 100 and 200 to 300
    // fail all three tests, 120 to 150 passes the first, and 50 to 300, which covers the range,
    // passes the last.
    const int32_t start = object->ple_StartZeit, end = object->ple_EndZeit;
    return (start >= a && start < b) || (end > a && end <= b) || (start <= a && end >= b);
}

// The first emotion marker in list order, and the first end marker.
void EmotionRangeMarkers(ProjektInfo* arrangement, int32_t* first, int32_t* end)
{
    *first = *end = -1;
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m)) {
        if (m->mle_Type != MARKER_EMOTION)
            continue;
        if (*first < 0)
            *first = m->mle_StartSample;
        // Tested apart from the first marker, so a single marker with the end bit can fill both
        // results. Whatever is not found stays -1.
        if (*end < 0 && (m->mle_Flags & 2))
            *end = m->mle_StartSample;
    }
}

// The map owns its instrument records. It is emptied right after they are deleted, so that no
// dangling pointer can be deleted a second time.
void FreeInstruments(SECAStyle* style)
{
    for (POSITION p = style->instruments.GetStartPosition(); p;) {
        CString key;
        SECAInstrument* instrument = nullptr;
        style->instruments.GetNextAssoc(p, key, instrument);
        delete instrument;
    }
    style->instruments.RemoveAll();
}

} // namespace

void CECAWrapper::SetStyle(const SECAStyle* style)
{
    if (!style)
        return;
    // Must come before the assignment, which overwrites the only pointers to the old records. For
    // the same reason the argument must not be the wrapper's own style.
    FreeInstruments(&m_style); // the copies of the style before
    m_style = *style;
    // GetMarkedEmotion reports a missing style until this is set.
    m_styleCopied = true;
}

void CECAWrapper::ForgetStyle()
{
    FreeInstruments(&m_style);
    // Only the pointers leave the list; unlike the instruments, nothing is deleted here.
    m_style.emotions.RemoveAll(); // the engine's records
}

std::string CECAWrapper::GetStyleFolder() { return SaveSampleBase.BarcadonStyles; }

void CECAWrapper::FitObject(SECAObjectInfo info)
{
    if (!m_arrangement)
        return;
    PlayListEntry* object = FindGeneratedObjectByNumber(m_arrangement, info.objectIndex);
    SampleInfo* track = object ? FindTrackOfObject(object) : nullptr;
    if (!track)
        return;
    MoveObjectStartBy(object, ToArrangementRate(info.offset) - object->ple_StartSample, m_arrangement, false);
    // The object leaves the list before its start changes and is put back by its new start, which
    // keeps the track's list in time order.
    RemoveNode(object, &track->si_PlayListEntryCount, 0);
    const int32_t shift = ToArrangementRate(info.start) - object->ple_StartZeit;
    // Start and end move by the same amount, so the length in time is unchanged until the end is
    // fitted below.
    object->ple_StartZeit += shift;
    object->ple_EndZeit += shift;
    InsertObjectSorted(object, track, false);
    // The end moves in time and in the source alike: the object plays its
    // material unstretched.
    const int32_t endShift = ToArrangementRate(info.end) - object->ple_EndZeit;
    object->ple_EndZeit += endShift;
    // The source end is set to the source start plus the length in time. With source start 1000
    // and a place from 5000 to 9000 it belongs at 5000, so an old source end of 6000 moves by
    // -1000.
    MoveObjectEndBy(object,
                    object->ple_StartSample + (object->ple_EndZeit - object->ple_StartZeit) - object->ple_EndSample,
                    m_arrangement, false);
    MarkChangedTracksForRedraw(m_arrangement);
    UpdateCrossfadeFlags(m_arrangement, false);
    object->ple_Flags |= PLE_REDRAW;
    RefreshProjektViews(m_arrangement);
}

void CECAWrapper::StartPreview(const char* file)
{
    GetTransportServices().PreviewControlAction(kPreviewReset);
    GetTransportServices().StartPreviewPlayback(file);
}

void CECAWrapper::StopPreview()
{
    GetTransportServices().PreviewControlAction(kPreviewReset);
    GetTransportServices().TransportStop(m_arrangement);
}

void CECAWrapper::EndGeneration()
{
    if (m_arrangement) {
        UpdateCrossfadeFlags(m_arrangement, false);
        RefreshProjektViews(m_arrangement);
    }
    // Outside the test above: the pattern project is closed even without an arrangement.
    ClosePatternProject();
}

// True means that generation may go on, either because nothing is in the way or because the user
// agreed and the objects are gone. False comes only from a refused question, and the user's
// objects are then untouched.
bool CECAWrapper::CheckOverwrittenObjects()
{
    if (!m_arrangement)
        return true;
    m_musicTrack = kCheckedMusicTrack;
    SampleInfo* track = GetProjektTrackAt(m_arrangement, kCheckedMusicTrack);
    if (!track || track->si_PlayListEntryCount == 0)
        return true;
    int32_t a = -1, b = -1;
    EmotionRangeMarkers(m_arrangement, &a, &b);
    if (a < 0 || b < 0)
        return true;
    // Collected first and removed only after the answer, so the walk never runs over a list that
    // is changing and a refusal costs nothing.
    std::vector<PlayListEntry*> overwritten;
    for (PlayListEntry* o : ObjectsOf(track))
        if (!IsGenerated(o) && IsOverwrittenObject(o, a, b))
            overwritten.push_back(o);
    if (overwritten.empty())
        return true;
    std::string text = LoadStringChecked(kOverwrittenQuestion);
    const size_t at = text.find("%s");
    // The number is put in by hand, not by a format call, so a text without the placeholder is
    // shown as it is.
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(kCheckedMusicTrack));
    if (AskTwoButtons(text.c_str(), kYesButton, kNoButton, MB_ICONQUESTION) != 1)
        return false;
    for (PlayListEntry* o : overwritten)
        RemovePlayListEntry(track, o);
    RefreshProjektViews(m_arrangement);
    return true;
}

void CECAWrapper::RemoveEmotionObjects(const SECAObjectInfo* info)
{
    if (!m_arrangement || !info)
        return;
    ForEachObject(m_arrangement, [&](SampleInfo* track, PlayListEntry* o) {
        if (!IsGenerated(o))
            return;
        // An object with a source project is matched by that project's file name, one without by
        // its own name. The comparison is exact, including case.
        const char* name = o->ple_PI ? o->ple_PI->pi_FileName : o->ple_Name;
        if (std::strcmp(name, info->name) == 0) {
            // Has to come before the removal, since it reads the file names through the object.
            AddFileToDelete(o);
            RemovePlayListEntry(track, o);
        }
    });
}

std::string CECAWrapper::StyleUseName(const char* styleName, const char* emotionName, int32_t start, int32_t end) const
{
    // Both texts stay empty without an arrangement or a sample rate, which leaves the name ending
    // in two dots. Otherwise a time reads like 00:01:05:03, for one minute, five seconds and three
    // frames.
    std::string times[2];
    const int32_t positions[2] = {start, end};
    if (m_arrangement && m_arrangement->pi_Periods > 0)
        for (int i = 0; i < 2; ++i) {
            int32_t h = 0, m = 0, s = 0, f = 0;
            SplitSmpteTime(m_arrangement, positions[i], &h, &m, &s, &f);
            char text[32];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
            times[i] = text;
        }
    // The names come from the style's files: each stays one plain name.
    const auto safe = [](const char* name) {
        std::string text = name ? name : "";
        FilterFileNameChars(text.data(), FileNameFilterMode::SingleName);
        // The filter works in place and may shorten the text, so the result is rebuilt up to the
        // terminator.
        return std::string(text.c_str());
    };
    return safe(styleName) + "." + safe(emotionName) + "." + times[0] + "." + times[1];
}

void CECAWrapper::CountStyleUse(const char* styleName, const char* emotionName, int32_t start, int32_t end)
{
    GetUsageCounterServices().CountUse(StyleUseName(styleName, emotionName, start, end).c_str(), "BARCADON", 0, 1, 1);
}

void CECAWrapper::Finish(bool keep)
{
    if (!m_arrangement)
        return;
    if (IsVIPInList(m_arrangement)) {
        // Without a snapshot to go back to, discarding removes the music.
        if (!keep && !m_undoMark)
            RemoveGeneratedObjects(m_arrangement);
        ForEachObject(m_arrangement, [&](SampleInfo*, PlayListEntry* o) {
            // Files are noted here because going back to the snapshot below can take the objects
            // away.
            if (!keep && IsGenerated(o))
                AddFileToDelete(o);
            // Kept music becomes ordinary material: without this flag a later
            // RemoveGeneratedObjects passes it by.
            o->ple_Flags2 &= ~PLE2_EMOTION_MUSIC;
        });
    }
    RemoveAllEmotionMarkers(m_arrangement);
    if (m_undoMark) {
        if (keep)
            CommitUndoProjekt(m_arrangement, m_undoMark);
        else
            RevertToUndoProjekt(m_arrangement, m_undoMark);
        // Cleared so that a second call neither commits nor reverts the same snapshot again.
        m_undoMark = nullptr;
    }
    // Done after the revert, so that the restored range is the last word. A negative start means
    // that no earlier range is known.
    if (!keep && m_startBefore >= 0 && IsVIPInList(m_arrangement))
        SetStartEndMarkers(m_arrangement, m_startBefore, m_endBefore);
}
