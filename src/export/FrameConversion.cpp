/*
 * Answers whether source frames can go into an export unchanged, and a few questions about the
 * arrangement around that. The tests read the model records and, for formats, ask the project's
 * export module and the source's reader. ProjectHasInterlacedVideo applies the test for a single
 * source to the objects of the tracks. Only TakeFrameRateFromExporter changes the project.
 */
#include "export/FrameConversion.h"

#include "core/Memory.h"
#include "export/ExportEngine.h"
#include "core/ServiceCall.h"
#include "export/ExportInterfaces.h"
#include "export/ExportSegmenter.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "audio/ImportServices.h"

#include <algorithm>
#include <cstring>

// The checks run from the object's own values to the effects of its track, and the first hit
// decides. A null object needs no rendering, and without a project the track effects are not
// looked at.
bool ObjectNeedsRendering(ProjektInfo* project, PlayListEntry* object, int64_t position)
{
    if (!object)
        return false;
    if (GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL) != 1.0f)
        return true;
    // Both limits belong to the unchanged part. With start 1000, start offset 200, end 5000 and
    // end offset 500, positions 1200 to 4500 pass; 1199 and 4501 need rendering. Widening to 64
    // bits keeps the sums from overflowing.
    if (position < int64_t{object->ple_StartZeit} + object->ple_StartOffset ||
        position > int64_t{object->ple_TempEndZeit} - object->ple_TempEndOffset)
        return true;
    if (object->ple_Volume != 0xFFFF)
        return true;
    if (object->ple_FXActive.Any() || object->ple_DynamicFX.Any())
        return true;
    SampleInfo* track = project ? FindTrackOfObjectInProjekt(project, object) : nullptr;
    return track && track->si_TrackFX.Any();
}

bool IsSourceFormatLikeExport(ProjektInfo* project, PlayListEntry* object)
{
    IZQVideoExport* exporter = project ? GetProjectExporter(project) : nullptr;
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (!exporter || !source || !object->ple_SI || !(object->ple_SI->si_MediaFlags & MF_VIDEO) ||
        !GetImportServices().GetVideoReader(source))
        return false;
    FormatInfo mine = MakeFormatInfo(VSI_ALL), theirs = MakeFormatInfo(VSI_ALL);
    if (FAILED(exporter->GetFormatInfo(&mine, nullptr)) || FAILED(GetImportServices().GetStreamInfo(source, &theirs)))
        return false;
    // For DV all four edges of the rectangles must agree, so equal sizes at different origins do
    // not match. For ZQV the kind alone decides.
    if (mine.vsi_ExportKind == EXPORT_KIND_DV && theirs.vsi_ExportKind == EXPORT_KIND_DV)
        return std::memcmp(&mine.vsi_Rect, &theirs.vsi_Rect, sizeof(RECT)) == 0;
    return mine.vsi_ExportKind == EXPORT_KIND_ZQV && theirs.vsi_ExportKind == EXPORT_KIND_ZQV;
}

// The second parameter has no effect here. The list check comes before the source's fields are
// read, so a pointer that is not in the list is answered with false.
bool IsInterlaceRelevantSource(ProjektInfo* source, bool)
{
    if (!source || !IsWaveProjektInList(source))
        return false;
    // The readers' media information is not kept yet: a source without a
    // reader answers by its flags, one with a reader by its frame height.
    if (!GetImportServices().GetVideoReader(source))
        return (source->pi_Flags & (0x10000 | 0x4000)) != 0;
    FormatInfo info = MakeFormatInfo(VSI_RECT);
    // A frame of 480 or 576 lines counts, one of 288 does not; a reader that cannot give its
    // stream information counts as not interlaced.
    return SUCCEEDED(GetImportServices().GetStreamInfo(source, &info)) &&
           info.vsi_Rect.bottom - info.vsi_Rect.top >= 480;
}

bool ProjectHasInterlacedVideo(ProjektInfo* project)
{
    if (!project || project->pi_Kind == PROJEKT_KIND_WAVE)
        return false;
    for (SampleInfo* track : TracksOf(project))
        if (!(track->si_Flags & 1))
            for (PlayListEntry* object : ObjectsOf(track))
                if (IsInterlaceRelevantSource(object->ple_PI, true))
                    return true;
    return false;
}

void TakeFrameRateFromExporter(ProjektInfo* project, bool fields)
{
    IZQVideoExport* exporter = project ? GetProjectExporter(project) : nullptr;
    if (!exporter)
        return;
    FormatInfo info = MakeFormatInfo(VSI_FRAMERATE);
    // The project keeps its rate unless the module really filled in a positive one. With fields,
    // 25 frames become 50.
    if (SUCCEEDED(exporter->GetFormatInfo(&info, nullptr)) && (info.vsi_Mask & VSI_FRAMERATE) &&
        info.vsi_FrameRate > 0.0)
        project->pi_FrameRate = fields ? 2.0 * info.vsi_FrameRate : info.vsi_FrameRate;
}

// One pass that remembers whether the previous track was empty. A track with flag bit 1 never
// counts as empty, so it also separates two empty ones, but it is still counted in the index.
HRESULT FindEmptyTrackPair(ProjektInfo* project, int32_t* index)
{
    if (!project)
        return E_INVALIDARG;
    if (index)
        *index = 0;
    int32_t i = 0;
    bool previousEmpty = false;
    for (SampleInfo* track : TracksOf(project)) {
        const bool empty = track->si_PlayListEntryCount == 0 && !(track->si_Flags & 1);
        if (empty && previousEmpty) {
            if (index)
                *index = i - 1;
            return S_OK;
        }
        previousEmpty = empty;
        ++i;
    }
    return S_FALSE;
}
