/*
 * Finds the frames of a video object where the picture changes strongly and turns them into scene
 * markers or splits. CSceneRecognition steps through the object one video frame at a time, has
 * each small picture compared with the one before and collects the positions of the cuts. Setup
 * has to succeed before Run gives anything, as Run needs the project it looks up.
 * RunSceneRecognition and SplitObjectsAtSceneCuts change the arrangement only once the scan of an
 * object is complete, and the video service table hands both to other code.
 */
#include "video/SceneRecognition.h"

#include "audio/ShellServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "pictures/ImageInfo.h"
#include "pictures/VideoFrameInfo.h"
#include "video/SceneCutMarkers.h"
#include "video/SingleObjectFrames.h"
#include "video/VideoAllocator.h"

namespace {

constexpr int kWidth = 64, kHeight = 36; // enough pixels for a histogram
constexpr int64_t kFirstMediaTime = 1;   // milliseconds + 1

VideoFrameInfo SmallRequest()
{
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, SIZE{kWidth, kHeight}, -1.0, 0);
    return request;
}

// False when the engine gives no frame.
bool AnalyseFrame(PlayListEntry* object, int32_t position, const CImageInfo& previous, CImageInfo* out,
                  uint32_t* result)
{
    // The null allocator selects the default one. The frame belongs to this function and is
    // released once the analysis has read its bits.
    IZQVideoFrame* frame = GetVideoFrameForObjectWithAllocator(object, position, SmallRequest(), 0, nullptr);
    if (!frame)
        return false;
    *result = out->Analyze(frame->GetFormat(), frame->GetBits(), previous);
    frame->Release();
    return true;
}

// The object's reader gives its first frame.
bool ReaderAnswers(PlayListEntry* object)
{
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    if (!allocator)
        return false;
    const VideoFrameInfo request = SmallRequest();
    IZQVideoFrame* frame = GetVideoServices().GetVideoFrameFromPhysicalPI(
        object->ple_PI, kFirstMediaTime, object->ple_StartZeit, &request, 0, object, allocator);
    allocator->Release();
    if (frame)
        frame->Release();
    // The pointer is only compared with null here; the frame itself has already been given back.
    return frame != nullptr;
}

} // namespace

bool CSceneRecognition::Setup(PlayListEntry* object)
{
    m_object = object;
    m_project = object ? FindVIPOfObject(object) : nullptr;
    return m_project != nullptr;
}

std::vector<int32_t> CSceneRecognition::Run(int32_t start, int32_t end) const
{
    std::vector<int32_t> cuts;
    if (!m_project)
        return cuts;
    const double fps = m_project->pi_FrameRate > 0 ? m_project->pi_FrameRate : 25.0;
    // The step stays a double so that its fraction is not lost: with 48000 positions a second and
    // 29.97 frames it is about 1601.6, and the scan visits 0, 1601, 3203 rather than drifting by a
    // fraction at each frame.
    const double frame = m_project->pi_Periods / fps;
    // A frame the engine does not give breaks the comparison.
    CImageInfo previous, current;
    for (double at = start; at < end; at += frame) {
        const auto position = static_cast<int32_t>(at);
        uint32_t result = 0;
        // The order matters: `result` and the change of `current` mean something only when a frame
        // came. Both the scene flag and the strength threshold must hold for a cut.
        if (!AnalyseFrame(m_object, position, previous, &current, &result))
            current.Reset();
        else if ((result & IMAGE_SCENE_CHANGE) && current.Change() >= IMAGE_STRONG_CHANGE_SHARE)
            cuts.push_back(position);
        // Done for each frame, cut or not, so that the next one is compared with its direct
        // neighbour; after a failed frame this passes on the reset state.
        previous.CopyFrom(current);
    }
    return cuts;
}

void RunSceneRecognition(PlayListEntry* object)
{
    GetUsageCounterServices().CountUse("RunScenefinder", "MODULES", 0, 1, 1);
    CSceneRecognition recognition;
    if (!recognition.Setup(object))
        return;
    ProjektInfo* project = FindVIPOfObject(object);
    GetShellServices().SetWaitCursor(true);
    const std::vector<int32_t> cuts = recognition.Run(object->ple_StartZeit, object->ple_EndZeit);
    GetShellServices().SetWaitCursor(false);
    for (int32_t cut : cuts) {
        MarkerPlacement at;
        at.mp_Position = at.mp_Position2 = cut;
        (void)NewCursorEntry(project, MARKER_SCENE, &at, nullptr);
    }
    // Without a cut the project is not marked as changed and nothing is redrawn.
    if (!cuts.empty()) {
        MarkProjektChanged(project, __FILE__, __LINE__);
        (void)GetViewServices().RedrawAllMarkers(project);
    }
}

void SplitObjectsAtSceneCuts(ProjektInfo* project, PlayListEntry** objects, int count)
{
    bool split = false;
    for (int i = 0; i < count; ++i) {
        CSceneRecognition recognition;
        PlayListEntry* part = objects[i];
        // A null entry in the array is refused here as well, before `part` is used.
        if (!recognition.Setup(part))
            continue;
        // The cuts are found on the whole object first: each split leaves
        // the rest of it in the part that follows.
        for (int32_t cut : recognition.Run(part->ple_StartZeit, part->ple_EndZeit)) {
            // A cut at the very start would leave nothing in front of it, so it makes no split.
            if (cut <= part->ple_StartZeit)
                continue;
            PlayListEntry* rest = SplitObjectAt(part, cut);
            if (!rest)
                break;
            // With an object from 0 to 10000 and cuts at 3000 and 7000, the first split makes
            // `part` the piece from 3000 on, and that piece is then split at 7000.
            part = rest;
            split = true;
        }
    }
    if (split && project) {
        MarkProjektChanged(project, __FILE__, __LINE__);
        GetViewServices().RedrawArrangement(project, 0);
    }
}

int GetVideoAnalysisState(PlayListEntry* object)
{
    constexpr int kReady = 0, kNoReader = 2, kNoObject = 4;
    if (!object)
        return kNoObject;
    // The media flag is tested first because ReaderAnswers fetches a real frame, which sound
    // objects need not pay for.
    const bool video = object->ple_SI && (object->ple_SI->si_MediaFlags & MF_VIDEO);
    return video && ReaderAnswers(object) ? kReady : kNoReader;
}

void InstallSceneRecognitionServices()
{
    GetVideoServices().RunSceneRecognition = &RunSceneRecognition;
    GetVideoServices().GetVideoAnalysisState = &GetVideoAnalysisState;
    GetVideoServices().IsStrongSceneCut = &IsStrongSceneCut;
    GetVideoServices().SplitObjectsAtSceneCuts = &SplitObjectsAtSceneCuts;
}

void RemoveSceneRecognitionServices()
{
    // Empties the four entries that InstallSceneRecognitionServices fills, so the table keeps no
    // pointer to these functions.
    GetVideoServices().RunSceneRecognition = nullptr;
    GetVideoServices().GetVideoAnalysisState = nullptr;
    GetVideoServices().IsStrongSceneCut = nullptr;
    GetVideoServices().SplitObjectsAtSceneCuts = nullptr;
}
