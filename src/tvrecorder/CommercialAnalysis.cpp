#include "tvrecorder/CommercialAnalysis.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "projectfiles/VideoDescription.h"
#include "tvrecorder/RecorderProjectData.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

CLoggerRegistryItem& OnlineAnalysisChannel()
{
    static CLoggerRegistryItem channel("Werbeerkennung: Online Frame Analyse", 1);
    return channel;
}

// Picture classes of an analysed frame.
constexpr int32_t kClassNormal = 1, kClassBands = 2, kClassBlack = 3;

// The length of a recorded project in frames.
int32_t ProjectFrames(ProjektInfo* wave)
{
    const int32_t samples = GetProjektEnd(wave, false);
    return int32_t(std::lround(ProjektSamplesToFrames(wave, samples)));
}

} // namespace

bool IsRecordingVideoObject(const PlayListEntry* object)
{
    return object && object->ple_PI && (ObjectMediaFlags(object) & MF_VIDEO) != 0;
}

int AddBlackRange(BlackRangeList* list, int32_t start, int32_t end)
{
    if (!list || end < start)
        return -1;
    // Behind the last range whose start is below the new one.
    size_t at = 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].start < start)
            at = i + 1;
    list->insert(list->begin() + ptrdiff_t(at), BlackRange{start, end, 0});
    return int(at);
}

void MoveRanges(BlackRangeList* target, BlackRangeList* source, int32_t offset, int32_t limit)
{
    for (auto it = source->begin(); it != source->end();) {
        if (int64_t(it->end) + offset <= limit) {
            target->push_back(BlackRange{it->start + offset, it->end + offset, it->flags});
            it = source->erase(it);
        } else {
            ++it;
        }
    }
}

CommercialAnalysisInfo CommercialAnalysisInfo::From(const FrameAnalysis& stored)
{
    CommercialAnalysisInfo info;
    info.offset = stored.words[0];
    info.threshold = std::bit_cast<float>(stored.words[1]);
    info.parameter = stored.words[2];
    info.mostlyLetterboxed = stored.words[3] != 0;
    for (const auto& pair : stored.pairs)
        info.events.push_back(CommercialEvent{pair[0], pair[1]});
    for (const auto& [key, flags] : stored.keyed)
        info.blackRanges.push_back(BlackRange{key.first, key.second, flags});
    return info;
}

void CommercialAnalysisInfo::StoreIn(FrameAnalysis* stored) const
{
    stored->words[0] = offset;
    stored->words[1] = std::bit_cast<int32_t>(threshold);
    stored->words[2] = parameter;
    stored->words[3] = mostlyLetterboxed ? 1 : 0;
    stored->pairs.clear();
    for (const CommercialEvent& e : events)
        stored->pairs.push_back({e.type, e.frame});
    stored->keyed.clear();
    for (const BlackRange& r : blackRanges)
        stored->keyed[{r.start, r.end}] = r.flags;
}

bool CommercialAnalysisInfo::HasRecordedInfo() const
{
    return !events.empty() || std::any_of(blackRanges.begin(), blackRanges.end(),
                                          [](const BlackRange& r) { return (r.flags & BLACK_RANGE_ONLINE) != 0; });
}

void CCutCommercialFrameAnalysis::Start(int32_t parameter, bool lowThreshold)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_parameter = parameter;
    m_threshold = lowThreshold ? 5.0f : 35.0f;
    ResetLocked();
    m_running = true;
    LogPrintfEx(OnlineAnalysisChannel().GetLevel(), 0, "Online Werbeerkennung: frame analysis started");
}

void CCutCommercialFrameAnalysis::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ResetLocked();
}

void CCutCommercialFrameAnalysis::ResetLocked()
{
    m_blackStart = m_blackEnd = -1;
    m_rectWidth = m_rectHeight = 0;
    m_firstFramePending = true;
    m_lastClass = 0;
    m_lastFrame = 0;
    m_events.clear();
    m_blackRanges.clear();
    m_current.Reset();
    m_previous.Reset();
}

void CCutCommercialFrameAnalysis::CloseBlackRange()
{
    if (m_blackStart < 0)
        return;
    if (m_blackEnd < 0)
        m_blackEnd = m_blackStart;
    const int index = AddBlackRange(&m_blackRanges, m_blackStart, m_blackEnd);
    if (index >= 0)
        m_blackRanges[size_t(index)].flags |= BLACK_RANGE_ONLINE;
    m_blackStart = m_blackEnd = -1;
}

bool CCutCommercialFrameAnalysis::AnalyseFrame(const BITMAPINFOHEADER* format, const BYTE* pixels, int32_t frameNumber)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_running || !format || !pixels || !CImageInfo::IsAnalysableFormat(format) || frameNumber < m_lastFrame)
        return false;
    const int32_t width = format->biWidth, height = std::abs(format->biHeight);
    if (!m_firstFramePending && (width != m_rectWidth || height != m_rectHeight)) {
        LogPrintfEx(OnlineAnalysisChannel().GetLevel(), 0,
                    "Online Werbeerkennung: reinit for search rects at frame %d (old size: %dx%d - new size: %dx%d",
                    frameNumber, m_rectWidth, m_rectHeight, width, height);
        m_rectWidth = width, m_rectHeight = height;
    }
    if (m_firstFramePending) {
        m_firstFramePending = false;
        m_rectWidth = width, m_rectHeight = height;
    }
    const uint32_t flags = m_current.AnalyzeFormat(format, pixels, IMAGE_BLACK_FRAME | IMAGE_BLACK_BANDS, m_threshold);
    const bool black = (flags & IMAGE_BLACK_FRAME) != 0;
    if (black) {
        if (m_blackStart < 0)
            m_blackStart = frameNumber;
        else
            m_blackEnd = frameNumber;
    } else {
        CloseBlackRange();
    }
    const int32_t c = black ? kClassBlack : (flags & IMAGE_BLACK_BANDS) ? kClassBands : kClassNormal;
    const bool wasNormal = m_lastClass == kClassNormal;
    if (m_lastClass == 0)
        m_events.push_back({c == kClassNormal ? COMMERCIAL_EVENT_NORMAL : COMMERCIAL_EVENT_BANDS, frameNumber});
    else if (wasNormal && c != kClassNormal)
        m_events.push_back({COMMERCIAL_EVENT_BANDS, frameNumber});
    else if (!wasNormal && c == kClassNormal)
        m_events.push_back({COMMERCIAL_EVENT_NORMAL, frameNumber});
    m_previous.CopyFrom(m_current);
    m_current.Reset();
    m_lastClass = c;
    m_lastFrame = frameNumber;
    return true;
}

void CCutCommercialFrameAnalysis::Stop()
{
    std::lock_guard<std::mutex> lock(m_lock);
    LogPrintfEx(OnlineAnalysisChannel().GetLevel(), 0, "Online Werbeerkennung: frame analysis stopped");
    m_running = false;
    CloseBlackRange();
    if (m_lastClass != 0 && !m_events.empty() && m_events.back().frame < m_lastFrame)
        m_events.push_back(
            {m_lastClass == kClassNormal ? COMMERCIAL_EVENT_BANDS : COMMERCIAL_EVENT_NORMAL, m_lastFrame});
}

bool CCutCommercialFrameAnalysis::SaveToProject(ProjektInfo* arrangement)
{
    // Saving waits for a stop that is under way on the capture side.
    std::lock_guard<std::mutex> lock(m_lock);
    // A letterboxed recording may have events and no black range: either list is worth keeping.
    if (!arrangement || (m_events.empty() && m_blackRanges.empty()))
        return false;
    PlayListEntry* first = nullptr;
    for (SampleInfo* track : TracksOf(arrangement)) {
        for (PlayListEntry* object : ObjectsOf(track))
            if (IsRecordingVideoObject(object)) {
                first = object;
                break;
            }
        if (first)
            break;
    }
    if (!first)
        return false;
    int32_t sum = 0;
    for (auto* object = first; IsRecordingVideoObject(object); object = NextEntry(object)) {
        ProjektInfo* wave = object->ple_PI;
        FrameAnalysis* stored = GetProjectFrameAnalysis(wave);
        if (!stored)
            break;
        CommercialAnalysisInfo info = CommercialAnalysisInfo::From(*stored);
        const int32_t length = ProjectFrames(wave);
        info.threshold = m_threshold;
        info.parameter = m_parameter;
        int64_t bandTime = 0, normalTime = 0;
        int32_t bandStart = -1, normalStart = -1;
        for (auto it = m_events.begin(); it != m_events.end();) {
            if (it->frame - sum > length) {
                ++it;
                continue;
            }
            const CommercialEvent e{it->type, it->frame - sum};
            if (e.type == COMMERCIAL_EVENT_BANDS) {
                if (normalStart >= 0)
                    normalTime += e.frame - normalStart;
                normalStart = -1;
                bandStart = e.frame;
            } else {
                if (bandStart >= 0)
                    bandTime += e.frame - bandStart;
                bandStart = -1;
                normalStart = e.frame;
            }
            info.events.push_back(e);
            it = m_events.erase(it);
        }
        info.mostlyLetterboxed = bandTime != 0 && bandTime >= normalTime;
        MoveRanges(&info.blackRanges, &m_blackRanges, -sum, length);
        info.StoreIn(stored);
        static_cast<void>(WriteVideoDescriptionFile(wave, nullptr, nullptr));
        LogPrintfEx(OnlineAnalysisChannel().GetLevel(), 0, "Online Werbeerkennung: frame analysis infos were saved");
        sum += length;
    }
    return true;
}

bool CCutCommercialFrameAnalysis::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
}

float CCutCommercialFrameAnalysis::Threshold() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_threshold;
}

std::vector<CommercialEvent> CCutCommercialFrameAnalysis::Events() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

BlackRangeList CCutCommercialFrameAnalysis::BlackRanges() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_blackRanges;
}
