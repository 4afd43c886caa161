#include "video/SceneRecognition.h"

#include "audio/ShellServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "video/SingleObjectFrames.h"
#include "video/VideoAllocator.h"

#include <array>
#include <cstdlib>

namespace {

constexpr int kWidth = 64, kHeight = 36; // enough pixels for a histogram
constexpr int kBins = 16;
// The share of pixels that must change their luma bin for a strong cut.
constexpr double kStrongCut = 0.5;
constexpr int64_t kFirstMediaTime = 1; // milliseconds + 1

using Histogram = std::array<int32_t, kBins>;

VideoFrameInfo SmallRequest()
{
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, SIZE{kWidth, kHeight}, -1.0, 0);
    return request;
}

// False when the engine gives no frame.
bool LumaHistogram(PlayListEntry* object, int32_t position, Histogram* out)
{
    IZQVideoFrame* frame = GetVideoFrameForObjectWithAllocator(object, position, SmallRequest(), 0, nullptr);
    if (!frame)
        return false;
    out->fill(0);
    const BITMAPINFOHEADER* h = frame->GetFormat();
    for (int y = 0; y < DibHeight(h); ++y) {
        const BYTE* p = DibRowAddress(h, frame->GetBits(), y);
        for (int x = 0; x < h->biWidth; ++x, p += 3) {
            const int luma = (29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8;
            ++(*out)[luma * kBins / 256];
        }
    }
    frame->Release();
    return true;
}

// 0 for equal histograms, 1 when no pixel kept its bin.
double Difference(const Histogram& a, const Histogram& b)
{
    int64_t changed = 0, pixels = 0;
    for (int i = 0; i < kBins; ++i) {
        changed += std::abs(a[i] - b[i]);
        pixels += a[i];
    }
    return pixels ? static_cast<double>(changed) / (2.0 * static_cast<double>(pixels)) : 0.0;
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
    const double frame = m_project->pi_Periods / fps;
    Histogram previous{}, current{};
    bool havePrevious = false;
    for (double at = start; at < end; at += frame) {
        const auto position = static_cast<int32_t>(at);
        const bool read = LumaHistogram(m_object, position, &current);
        if (read && havePrevious && Difference(previous, current) > kStrongCut)
            cuts.push_back(position);
        havePrevious = read;
        previous = current;
    }
    return cuts;
}

int32_t CountSceneCuts(PlayListEntry* object, int32_t start, int32_t end)
{
    CSceneRecognition recognition;
    if (!recognition.Setup(object))
        return 0;
    return static_cast<int32_t>(recognition.Run(start, end).size());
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
    if (!cuts.empty()) {
        MarkProjektChanged(project, __FILE__, __LINE__);
        (void)GetViewServices().RedrawAllMarkers(project);
    }
}

int GetVideoAnalysisState(PlayListEntry* object)
{
    constexpr int kReady = 0, kNoReader = 2, kNoObject = 4;
    if (!object)
        return kNoObject;
    const bool video = object->ple_SI && (object->ple_SI->si_MediaFlags & MF_VIDEO);
    return video && ReaderAnswers(object) ? kReady : kNoReader;
}

void InstallSceneRecognitionServices()
{
    GetVideoServices().RunSceneRecognition = &RunSceneRecognition;
    GetVideoServices().GetVideoAnalysisState = &GetVideoAnalysisState;
}

void RemoveSceneRecognitionServices()
{
    GetVideoServices().RunSceneRecognition = nullptr;
    GetVideoServices().GetVideoAnalysisState = nullptr;
}
