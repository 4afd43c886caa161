#include "tvrecorder/CutCommercial.h"

#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/StringTable.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Window.h"
#include "projectfiles/VideoDescription.h"
#include "shell/SaveSampleBase.h"
#include "video/VideoAllocator.h"
#include "monitor/Graphics.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kMergeGapSeconds = 90;
constexpr int32_t kMaxBreakSeconds = 720;
constexpr int32_t kMinBreakSeconds = 10;
constexpr int32_t kEdgeSearchSeconds = 75;
// An edge search shows its progress over this many seconds.
constexpr int32_t kEdgeProgressSeconds = 77;
// The view's alignment that brings a position to its centre.
constexpr int kScrollToCentre = 1;
constexpr UINT IDS_FINDING_COMMERCIALS = 3516, IDS_REFINING_START = 3517, IDS_REFINING_END = 3518;
constexpr int32_t kMidSampleSeconds = 15;
constexpr int kVideoKind = 16;
// The view's snapping of an object edge (the cursor and other objects left out).
constexpr int kSnapObjectEdge = 6;

// The source position of an arrangement position inside an object, and back.
int32_t SourceOf(const PlayListEntry* object, int32_t position)
{
    return object->ple_StartSample + (position - object->ple_StartZeit);
}
int32_t ArrangementOf(const PlayListEntry* object, int32_t source)
{
    return object->ple_StartZeit + (source - object->ple_StartSample);
}

// Arrangement positions of breaks snap as the view snaps an object edge.
int32_t SnapInView(ProjektInfo* arrangement, int32_t position)
{
    return GetViewServices().SnapPositionInCurrentView(arrangement, position, 0.5, kSnapObjectEdge);
}

bool ContainsSource(const PlayListEntry* object, int32_t source)
{
    return source >= object->ple_StartSample && source < object->ple_EndSample;
}

} // namespace

std::vector<std::pair<int32_t, int32_t>> FindBlackBlocks(BlackRangeList ranges)
{
    std::vector<std::pair<int32_t, int32_t>> blocks;
    for (BlackRange& r : ranges) {
        const int64_t length = int64_t(r.end) - r.start + 1;
        if (length < 1 || length > kMaxSeparatorFrames)
            r.flags |= BLACK_RANGE_IGNORED;
    }
    std::vector<const BlackRange*> kept;
    for (const BlackRange& r : ranges)
        if (!(r.flags & BLACK_RANGE_IGNORED))
            kept.push_back(&r);
    int32_t blockStart = -1, blockEnd = -1;
    size_t startIndex = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const int64_t a = i > 0 ? int64_t(kept[i]->start) - kept[i - 1]->end : 0;
        const int64_t b = i + 1 < kept.size() ? int64_t(kept[i + 1]->start) - kept[i]->end : 0;
        if (b <= kBreakSeparatorGap && blockStart < 0 && (a >= kBreakSeparatorGap || a == 0)) {
            blockStart = kept[i]->start;
            startIndex = i;
        }
        const bool nextIsNear = b >= 1 && b < kBreakSeparatorGap;
        if (!nextIsNear && a <= kBreakSeparatorGap && blockStart >= 0)
            blockEnd = kept[i]->end;
        if (blockStart >= 0 && blockEnd >= 0) {
            // A separator alone is no break.
            if (i > startIndex)
                blocks.emplace_back(blockStart, blockEnd);
            blockStart = blockEnd = -1;
        }
    }
    return blocks;
}

BlackRangeList MergeCandidateRanges(BlackRangeList list, int32_t samplesPerSecond, bool gapLimit)
{
    std::sort(list.begin(), list.end(), [](const BlackRange& x, const BlackRange& y) { return x.start < y.start; });
    const int64_t maxLength = int64_t(kMaxBreakSeconds) * samplesPerSecond;
    const int64_t maxGap = int64_t(kMergeGapSeconds) * samplesPerSecond;
    BlackRangeList merged;
    for (BlackRange& r : list)
        r.flags &= ~BLACK_RANGE_TAKEN;
    for (;;) {
        // The longest range not yet taken, the first of equal ones.
        int seed = -1;
        for (int i = 0; i < int(list.size()); ++i)
            if (!(list[size_t(i)].flags & BLACK_RANGE_TAKEN) &&
                (seed < 0 || int64_t(list[size_t(i)].end) - list[size_t(i)].start >
                                 int64_t(list[size_t(seed)].end) - list[size_t(seed)].start))
                seed = i;
        if (seed < 0)
            break;
        list[size_t(seed)].flags |= BLACK_RANGE_TAKEN;
        BlackRange grown = list[size_t(seed)];
        int before = seed - 1, after = seed + 1;
        for (;;) {
            const bool hasBefore = before >= 0 && !(list[size_t(before)].flags & BLACK_RANGE_TAKEN);
            const bool hasAfter = after < int(list.size()) && !(list[size_t(after)].flags & BLACK_RANGE_TAKEN);
            if (!hasBefore && !hasAfter)
                break;
            const int64_t gapBefore = hasBefore ? int64_t(grown.start) - list[size_t(before)].end : INT64_MAX;
            const int64_t gapAfter = hasAfter ? int64_t(list[size_t(after)].start) - grown.end : INT64_MAX;
            const bool takeBefore = gapBefore <= gapAfter;
            const int index = takeBefore ? before : after;
            if (gapLimit && std::min(gapBefore, gapAfter) > maxGap)
                break;
            BlackRange& next = list[size_t(index)];
            const int32_t start = std::min(grown.start, next.start), end = std::max(grown.end, next.end);
            if (int64_t(end) - start > maxLength)
                break;
            grown.start = start, grown.end = end;
            next.flags |= BLACK_RANGE_TAKEN;
            if (takeBefore)
                --before;
            else
                ++after;
        }
        if (grown.start < grown.end)
            merged.push_back(BlackRange{grown.start, grown.end, 0});
    }
    std::sort(merged.begin(), merged.end(), [](const BlackRange& x, const BlackRange& y) { return x.start < y.start; });
    return merged;
}

BlackRangeList GroupMidPositions(const std::vector<int32_t>& positions, int32_t samplesPerSecond)
{
    BlackRangeList groups;
    const int64_t limit = int64_t(kMergeGapSeconds) * samplesPerSecond;
    for (size_t i = 0; i < positions.size();) {
        size_t last = i;
        while (last + 1 < positions.size() && int64_t(positions[last + 1]) - positions[last] <= limit)
            ++last;
        groups.push_back(BlackRange{positions[i], positions[last], 0});
        i = last + 1;
    }
    return groups;
}

bool IsMostlyBanded(int banded, int sampled) { return sampled > 0 && banded * 4 >= sampled * 3; }

bool IsCommercialMarker(const MarkerListEntry* marker)
{
    return marker && (marker->mle_Type == MARKER_COMM_START || marker->mle_Type == MARKER_COMM_END);
}

MarkerListEntry* FindPrevMarkerOfType(ProjektInfo* project, int32_t position, int32_t type)
{
    MarkerListEntry* found = nullptr;
    if (!project)
        return nullptr;
    for (auto* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (m->mle_Type == type && m->mle_StartSample < position)
            found = m;
    return found;
}

MarkerListEntry* FindNextMarkerOfType(ProjektInfo* project, int32_t position, int32_t type)
{
    if (!project)
        return nullptr;
    for (auto* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (m->mle_Type == type && m->mle_StartSample > position)
            return m;
    return nullptr;
}

MarkerListEntry* GetPairedCommercialMarker(ProjektInfo* project, MarkerListEntry* marker)
{
    if (!project || !IsCommercialMarker(marker))
        return nullptr;
    // The list runs by position: the pair of a start follows it, that of an end precedes it.
    if (marker->mle_Type == MARKER_COMM_START) {
        for (auto* m = NextEntry(marker); m; m = NextEntry(m))
            if (m->mle_Type == MARKER_COMM_END)
                return m;
        return nullptr;
    }
    for (auto* m = PrevEntry(marker); m; m = PrevEntry(m))
        if (m->mle_Type == MARKER_COMM_START)
            return m;
    return nullptr;
}

MarkerListEntry* AddCommercialMarker(ProjektInfo* project, int32_t position, bool isStart, int32_t link)
{
    if (!project)
        return nullptr;
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = position;
    MarkerListEntry* marker = NewCursorEntry(project, isStart ? MARKER_COMM_START : MARKER_COMM_END, &placement,
                                             nullptr);
    if (marker && project->pi_Kind == PROJEKT_KIND_VIP)
        marker->mle_Links[0] = link < 0 ? position : link;
    return marker;
}

MarkerListEntry* AddCommercialMidMarker(ProjektInfo* project, int32_t position)
{
    if (!project)
        return nullptr;
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = position;
    return NewCursorEntry(project, MARKER_COMM_MID, &placement, nullptr);
}

void RemoveCommercialMarkers(ProjektInfo* project, bool withMid)
{
    if (!project)
        return;
    std::vector<MarkerListEntry*> doomed;
    for (auto* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (IsCommercialMarker(m) || (withMid && m->mle_Type == MARKER_COMM_MID))
            doomed.push_back(m);
    for (MarkerListEntry* m : doomed) {
        if (project->pi_CurrentCursor == m)
            project->pi_CurrentCursor = nullptr;
        DeleteCursorEntry(project, m);
    }
}

bool HasCommercialMarkers(ProjektInfo* project)
{
    if (!project)
        return false;
    for (auto* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (IsCommercialMarker(m))
            return true;
    return false;
}

void SyncCommercialMarkers(ProjektInfo* arrangement, bool allObjects)
{
    if (!arrangement || arrangement->pi_Kind != PROJEKT_KIND_VIP || IsCommercialMarker(arrangement->pi_CurrentCursor))
        return;
    RemoveCommercialMarkers(arrangement, false);
    for (SampleInfo* track : TracksOf(arrangement)) {
        for (PlayListEntry* object : ObjectsOf(track)) {
            if (!IsRecordingVideoObject(object) || (!allObjects && !(object->ple_Flags & PLE_SELECTED)))
                continue;
            const double factor = GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL);
            int32_t last = INT32_MIN;
            std::vector<std::pair<int32_t, MarkerListEntry*>> mirrored;
            for (auto* m : ListWalk<MarkerListEntry>(&object->ple_PI->pi_CursorList)) {
                if (!IsCommercialMarker(m))
                    continue;
                const auto source = int32_t(std::lround(m->mle_StartSample / (factor > 0 ? factor : 1.0)));
                if (!ContainsSource(object, source))
                    continue;
                const int32_t at = SnapInView(arrangement, ArrangementOf(object, source));
                if (at == last)
                    continue;
                last = at;
                mirrored.emplace_back(at, m);
            }
            for (const auto& [at, m] : mirrored)
                AddCommercialMarker(arrangement, at, m->mle_Type == MARKER_COMM_START,
                                    ArrangementOf(object, m->mle_StartSample));
        }
    }
}

void MoveSourceCommercialMarker(ProjektInfo* arrangement)
{
    MarkerListEntry* dragged = arrangement ? arrangement->pi_CurrentCursor : nullptr;
    if (!IsCommercialMarker(dragged))
        return;
    SampleInfo* track = nullptr;
    PlayListEntry* first = FindFirstSelectedObjectAndTrack(arrangement, &track);
    if (!first)
        for (SampleInfo* t : TracksOf(arrangement))
            for (PlayListEntry* o : ObjectsOf(t))
                if (!first && IsRecordingVideoObject(o))
                    first = o;
    if (!IsRecordingVideoObject(first))
        return;
    const int32_t at = std::clamp(dragged->mle_StartSample, first->ple_StartZeit, first->ple_EndZeit);
    dragged->mle_StartSample = at;
    ProjektInfo* wave = first->ple_PI;
    const int32_t oldSource = SourceOf(first, dragged->mle_Links[0]);
    for (auto* m : ListWalk<MarkerListEntry>(&wave->pi_CursorList)) {
        if (m->mle_Type != dragged->mle_Type || m->mle_StartSample != oldSource)
            continue;
        const double factor = GetPlayListEntryTimeFactor(first, TIME_FACTOR_TOTAL);
        m->mle_StartSample = int32_t(std::lround(SourceOf(first, at) * (factor > 0 ? factor : 1.0)));
        ResortCursorEntry(wave, m);
        dragged->mle_Links[0] = ArrangementOf(first, m->mle_StartSample);
        static_cast<void>(WriteVideoDescriptionFile(wave, nullptr, nullptr));
        return;
    }
}

bool CanDetectCommercials(ProjektInfo* arrangement)
{
    if (!arrangement || arrangement->pi_Kind != PROJEKT_KIND_VIP)
        return false;
    SampleInfo* track = nullptr;
    PlayListEntry* object = FindCurrentObject(arrangement, &track);
    if (!object) {
        for (SampleInfo* t : TracksOf(arrangement)) {
            if (PlayListEntry* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList)) {
                object = o, track = t;
                break;
            }
        }
    }
    return object && (object->ple_Flags & PLE_SELECTED) && IsRecordingVideoObject(object);
}

PlayListEntry* FindObjectAt(ProjektInfo* arrangement, SampleInfo* track, int32_t position, int kindMask)
{
    if (!arrangement || !track)
        return nullptr;
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit <= position && position < o->ple_EndZeit &&
            (!(kindMask & kVideoKind) || IsRecordingVideoObject(o)))
            return o;
    return nullptr;
}

IZQVideoFrame* RenderSourceFrame(int32_t sourcePosition, ProjektInfo* sourceProject)
{
    if (!sourceProject || !GetVideoServices().GetVideoFrameFromPhysicalPI)
        return nullptr;
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    if (!allocator)
        return nullptr;
    VideoFrameInfo wanted;
    wanted.Clear();
    const int32_t width = sourceProject->pi_Res[0] > 0 ? sourceProject->pi_Res[0] : 720;
    const int32_t height = sourceProject->pi_Res[1] > 0 ? sourceProject->pi_Res[1] : 576;
    wanted.Set(MEDIASUBTYPE_YUY2, SIZE{width, height}, -1.0, 0);
    const auto time = int64_t(std::llround(ProjektSamplesToMilliseconds(sourceProject, sourcePosition))) + 1;
    IZQVideoFrame* frame = GetVideoServices().GetVideoFrameFromPhysicalPI(sourceProject, time, sourcePosition, &wanted,
                                                                          0, nullptr, allocator);
    allocator->Release();
    return frame;
}

bool CCutCommercial::Init(ProjektInfo* project, SampleInfo* track, bool wholeProject, bool useRecordedInfo,
                          bool letterboxMode, float threshold)
{
    m_project = project;
    m_useRecordedInfo = useRecordedInfo;
    m_letterboxMode = letterboxMode;
    m_threshold = threshold;
    if (!project)
        return false;
    if (!track) {
        for (SampleInfo* t : TracksOf(project))
            if (t->si_PlayListEntryCount > 0) {
                track = t;
                break;
            }
        if (!track)
            track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    }
    m_track = track;
    if (wholeProject) {
        m_rangeStart = GetFirstObjectStart(project);
        m_rangeEnd = GetProjektEnd(project, false);
    } else {
        m_rangeStart = GetStartMarkerPosition(project);
        m_rangeEnd = GetEndMarkerPosition(project);
    }
    m_searchStart = m_rangeStart;
    m_searchEnd = m_rangeEnd;
    return true;
}

int32_t CCutCommercial::Second() const { return m_project && m_project->pi_Periods > 0 ? m_project->pi_Periods : 1; }

int32_t CCutCommercial::FrameStep(ProjektInfo* wave) const
{
    double fps = GetVideoServices().GetSourceFrameRate ? GetVideoServices().GetSourceFrameRate(wave) : 0.0;
    if (fps <= 0)
        fps = 25.0;
    return std::max(1, int32_t(std::lround(Second() / fps)));
}

std::vector<PlayListEntry*> CCutCommercial::VideoObjects() const
{
    std::vector<PlayListEntry*> objects;
    if (m_track)
        for (PlayListEntry* o : ObjectsOf(m_track))
            if (IsRecordingVideoObject(o))
                objects.push_back(o);
    return objects;
}

PlayListEntry* CCutCommercial::VideoObjectAt(int32_t position) const
{
    return FindObjectAt(m_project, m_track, position, kVideoKind);
}

bool CCutCommercial::AnalyseAt(PlayListEntry* object, int32_t position, uint32_t tests, uint32_t* flags)
{
    *flags = 0;
    if (!object || position < object->ple_StartZeit || position >= object->ple_EndZeit)
        return false;
    IZQVideoFrame* frame = RenderSourceFrame(SourceOf(object, position), object->ple_PI);
    if (!frame)
        return false;
    *flags = m_current.AnalyzeFormat(frame->GetFormat(), frame->GetBits(), tests, m_threshold);
    frame->Release();
    m_previous.CopyFrom(m_current);
    m_current.Reset();
    return true;
}

bool CCutCommercial::IsSeparatorFrameAt(PlayListEntry* object, int32_t position)
{
    uint32_t flags = 0;
    if (!AnalyseAt(object, position, IMAGE_BLACK_BANDS, &flags))
        return false;
    const bool bands = (flags & IMAGE_BLACK_BANDS) != 0;
    return m_letterboxMode ? !bands : bands;
}

bool CCutCommercial::DetectLetterboxMode()
{
    const int32_t length = m_rangeEnd - m_rangeStart;
    if (!m_project || length <= 0)
        return false;
    const int64_t step = std::max<int64_t>(1, std::min<int64_t>(int64_t(600) * Second(), length / 20));
    int banded = 0, sampled = 0;
    for (int64_t at = m_rangeStart; at < m_rangeEnd; at += step) {
        PlayListEntry* object = VideoObjectAt(int32_t(at));
        uint32_t flags = 0;
        if (!object || !AnalyseAt(object, int32_t(at), IMAGE_BLACK_BANDS, &flags))
            continue;
        ++sampled;
        banded += (flags & IMAGE_BLACK_BANDS) ? 1 : 0;
    }
    m_letterboxMode = IsMostlyBanded(banded, sampled);
    return m_letterboxMode;
}

void CCutCommercial::PumpMessages()
{
    if ((GetAsyncKeyState(VK_ESCAPE) & 0x8000) && AfxGetMainWnd())
        m_cancelled = true;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_LBUTTONDOWN && m_dialog && msg.hwnd &&
            msg.hwnd == GetDlgItem(m_dialog, kCommercialStartButton)) {
            m_cancelled = true;
            continue;
        }
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
            (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

bool CCutCommercial::ScanProgressStep(int32_t position)
{
    if (GetRequesterServices().ProgressSetPos(position, m_rangeStart, m_rangeEnd) != 0)
        m_cancelled = true;
    PumpMessages();
    return !m_cancelled;
}

void CCutCommercial::ScanFrames()
{
    RemoveCommercialMarkersInRange();
    if (m_useRecordedInfo)
        return;
    m_current.Reset();
    m_previous.Reset();
    GetRequesterServices().ProgressOpen(StringTableText(IDS_FINDING_COMMERCIALS).c_str(), 0);
    ScanFramesOfObjects();
    GetRequesterServices().ProgressClose();
}

void CCutCommercial::ScanFramesOfObjects()
{
    const std::vector<PlayListEntry*> objects = VideoObjects();
    if (m_letterboxMode) {
        m_threshold = SaveSampleBase.CommercialThreshold > 0 ? SaveSampleBase.CommercialThreshold : m_threshold;
        const int64_t step = int64_t(kMidSampleSeconds) * Second();
        for (PlayListEntry* object : objects) {
            const int32_t from = std::max(m_rangeStart, object->ple_StartZeit);
            const int32_t to = std::min(m_rangeEnd, object->ple_EndZeit);
            for (int64_t at = from; at < to && !m_cancelled; at += step) {
                uint32_t flags = 0;
                if (AnalyseAt(object, int32_t(at), IMAGE_BLACK_FRAME | IMAGE_BLACK_BANDS, &flags) && flags == 0)
                    AddCommercialMidMarker(m_project, int32_t(at));
                ScanProgressStep(int32_t(at));
            }
            if (m_cancelled)
                return;
        }
        return;
    }
    for (PlayListEntry* object : objects)
        if (FrameAnalysis* stored = GetProjectFrameAnalysis(object->ple_PI))
            stored->keyed.clear();
    for (PlayListEntry* object : objects) {
        ProjektInfo* wave = object->ple_PI;
        const int32_t step = FrameStep(wave);
        const int32_t from = std::max(m_rangeStart, object->ple_StartZeit);
        const int32_t to = std::min(m_rangeEnd, object->ple_EndZeit);
        CommercialAnalysisInfo info = CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(wave));
        int32_t blackStart = -1, blackEnd = -1;
        const auto frameOf = [&](int32_t at) {
            return int32_t(std::lround(ProjektSamplesToFrames(wave, SourceOf(object, at))));
        };
        for (int64_t at = from; at < to && !m_cancelled; at += step) {
            uint32_t flags = 0;
            const bool black = AnalyseAt(object, int32_t(at), IMAGE_BLACK_FRAME, &flags) && (flags & IMAGE_BLACK_FRAME);
            if (black) {
                if (blackStart < 0)
                    blackStart = frameOf(int32_t(at));
                blackEnd = frameOf(int32_t(at));
            } else if (blackStart >= 0) {
                AddBlackRange(&info.blackRanges, blackStart, blackEnd);
                blackStart = blackEnd = -1;
            }
            ScanProgressStep(int32_t(at));
        }
        info.StoreIn(GetProjectFrameAnalysis(wave));
        if (m_cancelled)
            return;
    }
}

void CCutCommercial::GroupMidMarkers(BlackRangeList* list)
{
    std::vector<int32_t> mids;
    for (auto* m : ListWalk<MarkerListEntry>(&m_project->pi_CursorList))
        if (m->mle_Type == MARKER_COMM_MID && m->mle_StartSample > m_searchStart - 1)
            mids.push_back(m->mle_StartSample);
    std::sort(mids.begin(), mids.end());
    for (const BlackRange& r : GroupMidPositions(mids, Second()))
        list->push_back(r);
}

bool CCutCommercial::CollectEventRanges(PlayListEntry* object, BlackRangeList* list)
{
    ProjektInfo* wave = object->ple_PI;
    const CommercialAnalysisInfo info = CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(wave));
    if (info.events.size() < 2)
        return false;
    m_letterboxMode = info.mostlyLetterboxed;
    const int32_t startType = m_letterboxMode ? COMMERCIAL_EVENT_NORMAL : COMMERCIAL_EVENT_BANDS;
    const double offset = ProjektMillisecondsToSamples(wave, info.offset);
    const int32_t in = object->ple_StartSample, out = object->ple_EndSample;
    int32_t startFrame = -1;
    for (const CommercialEvent& e : info.events) {
        if (e.type == startType) {
            if (startFrame < 0)
                startFrame = e.frame;
            continue;
        }
        if (startFrame < 0)
            continue; // an end without a start
        const auto s = int32_t(std::lround(FramesToSamples(wave, startFrame) - offset));
        const auto t = int32_t(std::lround(FramesToSamples(wave, e.frame) - offset));
        startFrame = -1;
        if (!((s >= in && s < out) || (t > in && t <= out)))
            continue;
        const int32_t a = SnapInView(m_project, ArrangementOf(object, std::max(s, in)));
        const int32_t b = SnapInView(m_project, ArrangementOf(object, std::min(t, out)));
        const auto inside = [&](int32_t p) { return p >= m_searchStart && p <= m_searchEnd; };
        if (inside(a) || inside(b))
            list->push_back(BlackRange{a, b, 0});
    }
    return true;
}

void CCutCommercial::CollectBlackBlocks(PlayListEntry* object)
{
    ProjektInfo* wave = object->ple_PI;
    const CommercialAnalysisInfo info = CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(wave));
    if (info.blackRanges.size() < 2)
        return;
    for (const auto& [first, last] : FindBlackBlocks(info.blackRanges)) {
        const auto s = int32_t(std::lround(FramesToSamples(wave, first)));
        const auto e = int32_t(std::lround(FramesToSamples(wave, last)));
        if (e <= object->ple_StartSample || s >= object->ple_EndSample)
            continue;
        m_results.push_back(BlackRange{ArrangementOf(object, std::max(s, object->ple_StartSample)),
                                       ArrangementOf(object, std::min(e, object->ple_EndSample)), 0});
    }
}

bool CCutCommercial::CollectRanges(BlackRangeList* list)
{
    if (!m_useRecordedInfo && m_letterboxMode) {
        GroupMidMarkers(list);
        return true;
    }
    bool merge = false;
    for (PlayListEntry* object : VideoObjects()) {
        if (object->ple_EndZeit <= m_searchStart)
            continue;
        const CommercialAnalysisInfo info = CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(object->ple_PI));
        if (m_useRecordedInfo && (info.blackRanges.empty() || (m_letterboxMode && !info.events.empty()))) {
            CollectEventRanges(object, list);
            merge = true;
        } else {
            CollectBlackBlocks(object);
        }
    }
    return merge;
}

void CCutCommercial::MergeRanges()
{
    BlackRangeList list;
    if (!CollectRanges(&list))
        return;
    for (const BlackRange& r : MergeCandidateRanges(list, Second(), m_useRecordedInfo && !m_letterboxMode))
        m_results.push_back(r);
}

void CCutCommercial::OpenEdgeProgress(UINT text, int number, int count)
{
    char title[256];
    std::snprintf(title, sizeof title, "%s (%d/%d)", StringTableText(text).c_str(), number, count);
    m_progressOffset = 0;
    GetRequesterServices().ProgressOpen(title, 0);
}

bool CCutCommercial::EdgeProgressStep(int64_t done)
{
    if (GetRequesterServices().ProgressSetPos(m_progressOffset + done, 0, int64_t(kEdgeProgressSeconds) * Second()) !=
        0)
        m_cancelled = true;
    PumpMessages();
    return !m_cancelled;
}

int32_t CCutCommercial::RefineStart(int32_t start, int32_t lower, int number, int count)
{
    const int32_t second = Second();
    PlayListEntry* object = VideoObjectAt(start);
    const int32_t frame = object ? FrameStep(object->ple_PI) : second / 25;
    OpenEdgeProgress(IDS_REFINING_START, number, count);
    int32_t p = start;
    const int64_t from = std::max<int64_t>(lower, int64_t(start) - int64_t(kEdgeSearchSeconds) * second);
    for (int64_t at = from; at < start && EdgeProgressStep(at - from); at += second)
        if (IsSeparatorFrameAt(VideoObjectAt(int32_t(at)), int32_t(at))) {
            p = int32_t(at);
            break;
        }
    m_progressOffset = int64_t(kEdgeSearchSeconds) * second;
    int32_t found = p;
    const int64_t near = std::max<int64_t>(lower, int64_t(p) - 2 * second);
    for (int64_t at = near; at < p && EdgeProgressStep(at - near); at += frame)
        if (IsSeparatorFrameAt(VideoObjectAt(int32_t(at)), int32_t(at))) {
            found = int32_t(at);
            break;
        }
    GetRequesterServices().ProgressClose();
    return found;
}

int32_t CCutCommercial::RefineEnd(int32_t end, int number, int count)
{
    const int32_t second = Second();
    PlayListEntry* object = VideoObjectAt(end);
    const int32_t frame = object ? FrameStep(object->ple_PI) : second / 25;
    OpenEdgeProgress(IDS_REFINING_END, number, count);
    int32_t q = end;
    const int64_t from = std::min<int64_t>(m_searchEnd, int64_t(end) + int64_t(kEdgeSearchSeconds) * second);
    for (int64_t at = from; at > end && EdgeProgressStep(from - at); at -= second)
        if (IsSeparatorFrameAt(VideoObjectAt(int32_t(at)), int32_t(at))) {
            q = int32_t(at);
            break;
        }
    m_progressOffset = int64_t(kEdgeSearchSeconds) * second;
    const int32_t u = int32_t(std::min<int64_t>(m_searchEnd, int64_t(q) + 2 * second));
    int32_t found = q;
    for (int64_t at = u; at > q && EdgeProgressStep(u - at); at -= frame)
        if (IsSeparatorFrameAt(VideoObjectAt(int32_t(at)), int32_t(at))) {
            found = int32_t(at);
            break;
        }
    GetRequesterServices().ProgressClose();
    return std::min(found + frame, u);
}

int CCutCommercial::RefineAndMark()
{
    int count = 0;
    int32_t previousEnd = 0;
    for (size_t i = 0; i < m_results.size() && !m_cancelled;) {
        BlackRange& r = m_results[i];
        PlayListEntry* object = VideoObjectAt(r.start);
        if (!object || r.end < m_rangeStart || r.start >= m_rangeEnd) {
            ++i;
            continue;
        }
        if (m_letterboxMode && !m_useRecordedInfo) {
            // Never before the first of the adjacent objects that play the same recording.
            PlayListEntry* first = object;
            for (PlayListEntry* p = PrevEntry(first); p && p->ple_PI == object->ple_PI && IsRecordingVideoObject(p);
                 p = PrevEntry(p))
                first = p;
            const int32_t lower = std::max({m_searchStart, 0, previousEnd, first->ple_StartZeit});
            const int number = int(i) + 1, count = int(m_results.size());
            r.start = RefineStart(r.start, lower, number, count);
            r.end = RefineEnd(r.end, number, count);
        }
        if (r.start >= r.end || int64_t(r.end) - r.start < int64_t(kMinBreakSeconds) * Second()) {
            m_results.erase(m_results.begin() + ptrdiff_t(i));
            continue;
        }
        if (AddCommercialMarkers(r.start, r.end))
            ++count;
        previousEnd = r.end + FrameStep(object->ple_PI);
        ++i;
        PumpMessages();
    }
    return count;
}

bool CCutCommercial::AddCommercialMarkers(int32_t start, int32_t end)
{
    if (m_cancelled || !m_project || !m_track || end <= m_rangeStart || start >= m_rangeEnd)
        return false;
    bool set = false;
    if (start <= m_searchStart)
        start = m_rangeStart;
    if (PlayListEntry* object = VideoObjectAt(start)) {
        AddCommercialMarker(object->ple_PI, std::max(SourceOf(object, start), object->ple_StartSample), true, -1);
        set = true;
    }
    if (end >= m_searchEnd)
        end = m_rangeEnd;
    PlayListEntry* object = VideoObjectAt(end);
    if (!object)
        object = VideoObjectAt(end - 1);
    if (object) {
        AddCommercialMarker(object->ple_PI, std::min(SourceOf(object, end), object->ple_EndSample), false, -1);
        set = true;
    }
    return set;
}

int CCutCommercial::Run()
{
    if (!m_project || !m_track)
        return 0;
    m_cancelled = false;
    m_results.clear();
    const int32_t rangeStart = m_searchStart, rangeEnd = m_searchEnd;
    m_searchStart = m_rangeStart + Second();
    m_searchEnd = m_rangeEnd - Second();
    ScanFrames();
    MergeRanges();
    const int n = RefineAndMark();
    m_searchStart = rangeStart;
    m_searchEnd = rangeEnd;
    m_results.clear();
    RemoveCommercialMarkers(m_project, true);
    return m_cancelled ? -1 : n;
}

int32_t CCutCommercial::CutCommercial(PlayListEntry* object, MarkerListEntry* marker, bool removeBreaks)
{
    ProjektInfo* wave = object ? object->ple_PI : nullptr;
    MarkerListEntry* pair = GetPairedCommercialMarker(wave, marker);
    if (!pair)
        return -1;
    // A break is cut from its start forward.
    MarkerListEntry* startMarker = marker->mle_Type == MARKER_COMM_START ? marker : pair;
    MarkerListEntry* endMarker = marker->mle_Type == MARKER_COMM_START ? pair : marker;
    if (!ContainsSource(object, startMarker->mle_StartSample)) {
        for (PlayListEntry* o : ObjectsOf(m_track))
            if (o->ple_PI == wave && ContainsSource(o, startMarker->mle_StartSample))
                object = o;
        if (!ContainsSource(object, startMarker->mle_StartSample))
            return -1;
    }
    const int32_t first = SnapInView(m_project, ArrangementOf(object, startMarker->mle_StartSample));
    PlayListEntry* current = object;
    if (first >= object->ple_EndZeit)
        current = NextEntry(object);
    else if (first > object->ple_StartZeit)
        current = SplitObjectAt(object, first);
    std::vector<PlayListEntry*> inside;
    for (; current && current->ple_PI == wave; current = NextEntry(current)) {
        const bool holdsEnd = endMarker->mle_StartSample > current->ple_StartSample &&
                              endMarker->mle_StartSample <= current->ple_EndSample;
        if (!holdsEnd) {
            inside.push_back(current);
            continue;
        }
        const int32_t h = SnapInView(m_project, ArrangementOf(current, endMarker->mle_StartSample));
        if (h < m_searchStart || h > m_searchEnd || h == first)
            return -1;
        if (h < current->ple_EndZeit)
            SplitObjectAt(current, h);
        inside.push_back(current);
        if (!removeBreaks)
            return h;
        int32_t removed = 0;
        for (PlayListEntry* o : inside) {
            removed += o->ple_EndZeit - o->ple_StartZeit;
            RemovePlayListEntry(m_track, o);
        }
        for (SampleInfo* track : TracksOf(m_project))
            for (PlayListEntry* o : ObjectsOf(track))
                if (o->ple_StartZeit >= h) {
                    o->ple_StartZeit -= removed;
                    o->ple_EndZeit -= removed;
                    o->ple_TempEndZeit -= removed;
                    o->ple_Flags |= PLE_REDRAW;
                }
        m_searchEnd -= removed;
        m_rangeEnd -= removed;
        UpdateProjektEndAndRange(m_project, true, false, false);
        return first;
    }
    return -1;
}

bool CCutCommercial::CutAllCommercials(bool removeBreaks)
{
    if (!m_project || !m_track)
        return false;
    bool cut = false;
    int32_t position = m_searchStart;
    for (;;) {
        PlayListEntry* object = nullptr;
        for (PlayListEntry* o : ObjectsOf(m_track))
            if (IsRecordingVideoObject(o) && o->ple_EndZeit > position) {
                object = o;
                break;
            }
        if (!object || object->ple_StartZeit >= m_searchEnd)
            break;
        MarkerListEntry* start = nullptr;
        for (auto* m : ListWalk<MarkerListEntry>(&object->ple_PI->pi_CursorList))
            if (m->mle_Type == MARKER_COMM_START && ContainsSource(object, m->mle_StartSample) &&
                ArrangementOf(object, m->mle_StartSample) >= std::max(position, m_searchStart)) {
                start = m;
                break;
            }
        if (!start) {
            position = object->ple_EndZeit;
            continue;
        }
        const int32_t at = ArrangementOf(object, start->mle_StartSample);
        if (at >= m_searchEnd)
            break;
        const int32_t next = CutCommercial(object, start, removeBreaks);
        cut = cut || next >= 0;
        position = next > at || (next == at && removeBreaks) ? next : at + 1;
    }
    return cut;
}

bool CCutCommercial::CutCommercialAtMarker(MarkerListEntry* arrangementMarker, bool removeBreaks)
{
    if (!m_project || !IsCommercialMarker(arrangementMarker))
        return false;
    m_searchStart = 0;
    m_searchEnd = GetProjektEnd(m_project, false);
    for (SampleInfo* track : TracksOf(m_project)) {
        PlayListEntry* object = FindObjectAt(m_project, track, arrangementMarker->mle_StartSample, kVideoKind);
        if (!object && arrangementMarker->mle_Type == MARKER_COMM_END)
            object = FindObjectAt(m_project, track, arrangementMarker->mle_StartSample - 1, kVideoKind);
        if (!object)
            continue;
        m_track = track;
        for (auto* m : ListWalk<MarkerListEntry>(&object->ple_PI->pi_CursorList))
            if (m->mle_Type == arrangementMarker->mle_Type &&
                SnapInView(m_project, ArrangementOf(object, m->mle_StartSample)) == arrangementMarker->mle_StartSample)
                return CutCommercial(object, m, removeBreaks) >= 0;
    }
    return false;
}

bool CCutCommercial::RemoveCommercialMarkersInRange()
{
    bool removed = false;
    for (PlayListEntry* object : VideoObjects()) {
        if (object->ple_EndZeit <= m_searchStart)
            continue;
        if (object->ple_StartZeit >= m_searchEnd)
            break;
        ProjektInfo* wave = object->ple_PI;
        std::vector<MarkerListEntry*> doomed;
        for (auto* m : ListWalk<MarkerListEntry>(&wave->pi_CursorList)) {
            if (m->mle_Type != MARKER_COMM_START || !ContainsSource(object, m->mle_StartSample))
                continue;
            MarkerListEntry* pair = GetPairedCommercialMarker(wave, m);
            if (!pair)
                continue;
            const auto inside = [&](int32_t source) {
                const int32_t at = ArrangementOf(object, source);
                return at >= m_searchStart && at < m_searchEnd;
            };
            if (inside(m->mle_StartSample) || inside(pair->mle_StartSample))
                doomed.push_back(m), doomed.push_back(pair);
        }
        for (MarkerListEntry* m : doomed)
            DeleteCursorEntry(wave, m);
        removed = removed || !doomed.empty();
    }
    return removed;
}

bool DeleteCommercialMarkerPair(ProjektInfo* arrangement)
{
    MarkerListEntry* current = arrangement ? arrangement->pi_CurrentCursor : nullptr;
    if (!IsCommercialMarker(current))
        return false;
    PlayListEntry* first = nullptr;
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (!first && IsRecordingVideoObject(o))
                first = o;
    if (!first)
        return false;
    ProjektInfo* wave = first->ple_PI;
    const int32_t source = SourceOf(first, current->mle_Links[0]);
    for (auto* m : ListWalk<MarkerListEntry>(&wave->pi_CursorList)) {
        if (m->mle_Type != current->mle_Type || m->mle_StartSample != source)
            continue;
        MarkerListEntry* pair = GetPairedCommercialMarker(wave, m);
        DeleteCursorEntry(wave, m);
        if (pair)
            DeleteCursorEntry(wave, pair);
        static_cast<void>(WriteVideoDescriptionFile(wave, nullptr, nullptr));
        arrangement->pi_CurrentCursor = nullptr;
        SyncCommercialMarkers(arrangement, false);
        return true;
    }
    arrangement->pi_CurrentCursor = nullptr;
    return false;
}

bool DeleteCommercialBreakAtMarker(ProjektInfo* arrangement)
{
    MarkerListEntry* current = arrangement ? arrangement->pi_CurrentCursor : nullptr;
    if (!IsCommercialMarker(current))
        return false;
    CCutCommercial detector;
    if (!detector.Init(arrangement, nullptr, false, false, true, 35.0f))
        return false;
    const bool cut = detector.CutCommercialAtMarker(current, true);
    if (cut)
        CreateUndoProjekt(arrangement);
    arrangement->pi_CurrentCursor = nullptr;
    MarkProjektChanged(arrangement, __FILE__, __LINE__);
    GetMainFrameServices().UpdateDiscFillLevel();
    SyncCommercialMarkers(arrangement, false);
    return cut;
}

int32_t NearestCommercialMarker(ProjektInfo* project, int32_t position, bool forward)
{
    int32_t nearest = -1;
    for (int32_t type : {MARKER_COMM_START, MARKER_COMM_END}) {
        const MarkerListEntry* m = forward ? FindNextMarkerOfType(project, position, type)
                                           : FindPrevMarkerOfType(project, position, type);
        if (m && (nearest < 0 || (forward ? m->mle_StartSample < nearest : m->mle_StartSample > nearest)))
            nearest = m->mle_StartSample;
    }
    return nearest;
}

bool JumpToCommercialMarker(ProjektInfo* arrangement, bool forward)
{
    int32_t from = 0, to = 0;
    if (!arrangement || !arrangement->pi_View || !GetViewServices().GetVisibleRange(arrangement, &from, &to))
        return false;
    // Every break of the movie is mirrored while the whole content is marked
    // and every object selected; the user's range and selection come back.
    const int32_t markedStart = GetStartMarkerPosition(arrangement), markedEnd = GetEndMarkerPosition(arrangement);
    std::vector<PlayListEntry*> selected;
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track)) {
            if (o->ple_Flags & PLE_SELECTED)
                selected.push_back(o);
            o->ple_Flags |= PLE_SELECTED;
        }
    SetStartEndMarkers(arrangement, GetFirstObjectStart(arrangement), GetProjektEnd(arrangement, false));
    SyncCommercialMarkers(arrangement, true);
    GetViewServices().RedrawArrangement(arrangement, 0);
    const int32_t target = NearestCommercialMarker(arrangement, int32_t((int64_t(from) + to) / 2), forward);
    if (target >= 0)
        GetViewServices().ScrollViewToPosition(arrangement, target, kScrollToCentre);
    for (SampleInfo* track : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(track))
            if (std::find(selected.begin(), selected.end(), o) == selected.end())
                o->ple_Flags &= ~PLE_SELECTED;
    if (markedStart >= 0 && markedEnd >= 0)
        SetStartEndMarkers(arrangement, markedStart, markedEnd);
    return target >= 0;
}

bool DetectAndCutCommercials(ProjektInfo* arrangement, SampleInfo* track, float threshold, int mode)
{
    CCutCommercial detector;
    if (!detector.Init(arrangement, track, false, false, false, threshold) || !detector.Track())
        return false;
    // A recording that the online analysis measured is not scanned again.
    PlayListEntry* first = nullptr;
    for (PlayListEntry* o : ObjectsOf(detector.Track()))
        if (!first && IsRecordingVideoObject(o))
            first = o;
    if (!first)
        return false;
    const CommercialAnalysisInfo info = CommercialAnalysisInfo::From(*GetProjectFrameAnalysis(first->ple_PI));
    const bool recorded = info.HasRecordedInfo();
    const bool letterbox = recorded ? info.mostlyLetterboxed : detector.DetectLetterboxMode();
    detector.Init(arrangement, detector.Track(), false, recorded, letterbox, recorded ? info.threshold : threshold);
    const int found = detector.Run();
    if (found > 0 && mode >= 1) {
        if (detector.CutAllCommercials(mode == 2))
            CreateUndoProjekt(arrangement);
        MarkProjektChanged(arrangement, __FILE__, __LINE__);
    }
    return found > 0;
}

int SampleBlackValueOf(const BITMAPINFOHEADER* picture, const BYTE* bits, POINT at)
{
    if (!picture || !bits || picture->biBitCount != 24 || at.x < 0 || at.y < 0 || at.x >= picture->biWidth ||
        at.y >= DibHeight(picture))
        return -1;
    const int32_t left = std::max(0, at.x - 8), top = std::max(0, at.y - 4);
    const int32_t right = std::min(picture->biWidth, at.x - 8 + 16),
                  bottom = std::min(DibHeight(picture), at.y - 4 + 8);
    int64_t sum = 0, count = 0;
    for (int32_t y = top; y < bottom; ++y) {
        const BYTE* row = DibRowAddress(picture, bits, y);
        for (int32_t x = left; x < right; ++x, ++count)
            sum += row[3 * x] + row[3 * x + 1] + row[3 * x + 2];
    }
    if (count == 0)
        return -1;
    return int(std::lround(std::min(255.0, double(sum) / double(3 * count) + 2.0)));
}

namespace {
bool g_blackValueSampler = false;
} // namespace

void StartBlackValueSampler(ProjektInfo* arrangement)
{
    g_blackValueSampler = true;
    if (CGraphics* monitor = GetVideoMonitor()) {
        monitor->SetTrackerMode(true);
        if (arrangement)
            GetVideoServices().ShowVideoFrameAt(arrangement, GetStartMarkerPosition(arrangement), false);
    }
}

bool IsBlackValueSamplerActive() { return g_blackValueSampler; }

bool SampleBlackValue(HWND monitor, int x, int y)
{
    RECT client{};
    if (!g_blackValueSampler || !monitor || !GetClientRect(monitor, &client) || x < client.left || y < client.top ||
        x >= client.right || y >= client.bottom)
        return false;
    // The picture as the monitor shows it, in 24-bit RGB.
    const int width = client.right - client.left, height = client.bottom - client.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC window = GetDC(monitor);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP picture = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int value = -1;
    if (picture && bits) {
        HGDIOBJ old = SelectObject(memory, picture);
        BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        value = SampleBlackValueOf(&info.bmiHeader, static_cast<const BYTE*>(bits), POINT{x, y});
    }
    if (picture)
        DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(monitor, window);
    if (value < 0)
        return false;
    SaveSampleBase.CommercialThreshold = float(value);
    g_blackValueSampler = false;
    if (CGraphics* video = GetVideoMonitor())
        video->SetTrackerMode(false);
    return true;
}
