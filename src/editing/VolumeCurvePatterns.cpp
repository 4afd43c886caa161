#include "editing/VolumeCurvePatterns.h"

#include "audio/SampleProcessing.h"
#include "listeners/ViewServices.h"
#include "model/Curves.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTempoWithoutProject = 120.0;
constexpr int32_t kRateWithoutProject = 44100;
// Beats of one period by note value: an eighth, a quarter, a half, a whole note.
constexpr double kBeatsOfNote[] = {0.5, 1.0, 2.0, 4.0};
// The follow mode reads the sound of audio and MIDI objects.
constexpr uint32_t kSoundMedia = 0x2B;
constexpr int kSinePointsPerPeriod = 8;

// A level in percent as a value of the curve's range.
int32_t LevelValue(const RubberCurve* curve, double percent)
{
    const double share = std::clamp(percent, 0.0, 100.0) / 100.0;
    return curve->rb_Minimum +
           static_cast<int32_t>(std::lround(share * (int64_t{curve->rb_Maximum} - curve->rb_Minimum)));
}

// One period's points as (offset in the period, value). The period splits
// into the first part, the second part and the rest: a rectangle is high
// over the first two, a triangle rises over the first part, stays high over
// the second and falls over the rest, a saw tooth falls over the whole
// period, a sine swings once. Parts of 0 mean half the period.
std::vector<std::pair<int64_t, int32_t>> PeriodPoints(const RubberCurveSettings& s, int64_t period, int32_t low,
                                                      int32_t high)
{
    const bool noParts = s.firstPart == 0 && s.secondPart == 0;
    const int64_t first = noParts ? period / 2 : period * s.firstPart / 100;
    const int64_t both = noParts ? period / 2 : period * std::min(100, s.firstPart + s.secondPart) / 100;
    switch (s.shape) {
    case 1: return {{0, low}, {first, high}, {both, high}, {period - 1, low}};
    case 2: return {{0, high}, {period - 1, low}};
    case 3: {
        std::vector<std::pair<int64_t, int32_t>> points;
        for (int k = 0; k < kSinePointsPerPeriod; ++k) {
            const double swing = (1.0 + std::sin(2.0 * std::numbers::pi * k / kSinePointsPerPeriod)) / 2.0;
            points.emplace_back(period * k / kSinePointsPerPeriod,
                                low + static_cast<int32_t>(std::lround(swing * (high - low))));
        }
        return points;
    }
    default: return {{0, high}, {std::max<int64_t>(0, both - 1), high}, {both, low}, {period - 1, low}};
    }
}

// Of points at one offset the last one counts.
void DropRepeatedOffsets(std::vector<std::pair<int64_t, int32_t>>& points)
{
    for (size_t i = points.size(); i-- > 1;)
        if (points[i - 1].first == points[i].first)
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i) - 1);
}

} // namespace

int32_t VolumeCurvePeriod(const ProjektInfo* project, int noteValue)
{
    const double tempo = project && project->pi_BPM > 0 ? project->pi_BPM : kTempoWithoutProject;
    const int32_t rate = project && project->pi_Periods > 0 ? project->pi_Periods : kRateWithoutProject;
    const double beats = kBeatsOfNote[std::clamp(noteValue, 0, 3)];
    return std::max<int32_t>(2, static_cast<int32_t>(std::lround(rate * 60.0 / tempo * beats)));
}

bool BuildVolumeCurve(ProjektInfo* project, PlayListEntry* object, const RubberCurveSettings& s)
{
    return BuildRubberCurve(project, object, RFX_VOLUME, s);
}

bool BuildRubberCurve(ProjektInfo* project, PlayListEntry* object, int32_t id, const RubberCurveSettings& s)
{
    if (!object)
        return false;
    RubberCurve* curve = RecreateRubberCurve(object, id);
    if (!curve)
        return false;
    const int64_t length = int64_t{object->ple_EndZeit} - object->ple_StartZeit;
    const int64_t period = VolumeCurvePeriod(project, s.noteValue);
    const int32_t source = object->ple_StartSample;
    // Points are placed by their offset from the object's start; those
    // outside the object are left out.
    const auto add = [&](int64_t offset, int32_t value) {
        if (offset >= 0 && offset <= length)
            AddCurvePoint(object, curve, static_cast<int32_t>(source + offset), value, 0, -1.0, true);
    };
    if (s.mode == RUBBER_MODE_FOLLOW) {
        std::vector<double> levels;
        for (int64_t t = 0; t < length; t += period)
            levels.push_back(object->ple_SI
                                 ? GetRangePeakLevel(object->ple_SI, source + t, source + std::min(length, t + period),
                                                     PEAK_LEFT | PEAK_RIGHT, true)
                                 : 0.0);
        const double loudest = levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end());
        const double scale = s.normalize && loudest > 0 ? 1.0 / loudest : 1.0;
        for (size_t i = 0; i < levels.size(); ++i)
            add(static_cast<int64_t>(i) * period, LevelValue(curve, 100.0 * levels[i] * scale));
    } else {
        const int32_t low = LevelValue(curve, s.lowerLevel), high = LevelValue(curve, s.upperLevel);
        auto points = PeriodPoints(s, period, low, high);
        DropRepeatedOffsets(points);
        // The shift moves the pattern by a share of a period; the period
        // before the object's start reaches into it.
        const int64_t shift = period * s.shift / 100;
        for (int64_t t = shift - period; t < length; t += period)
            for (const auto& [offset, value] : points)
                add(t + offset, value);
    }
    RubberSetActive(object, id);
    object->ple_Flags |= PLE_REDRAW;
    return true;
}

bool CreateVolumeCurve(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return false;
    CCreateRubberDialog dialog(AfxGetMainWnd(), (ObjectMediaFlags(object) & kSoundMedia) != 0);
    if (dialog.DoModal() != IDOK || !BuildVolumeCurve(project, object, dialog.m_values))
        return false;
    CreateUndoProjekt(project);
    GetViewServices().RedrawDirtyTracks(project);
    return true;
}
