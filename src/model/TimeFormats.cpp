/*
 * Turns sample positions into time texts and back, in the units a project can show: samples,
 * milliseconds, time code, bars, CD time, feet and frames. FormatByUnit and ParsePositionByUnit
 * pick the routine for a unit; the routines take the sample rate from pi_Periods, which
 * RateOverride can swap for the length of one call. Formatters write into a caller's buffer of
 * TIME_TEXT_LEN bytes and return the text length. Time-code labels and their parsers must stay
 * exact counterparts, so a change to rounding or scaling on one side needs the same change on the
 * other. The record time code works apart from this, with a global standard and offset set
 * beforehand.
 */
#include "model/TimeFormats.h"

#include "core/Rounding.h"
#include "core/TextFormat.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Read by FormatRecordTimeCode and ParseTimeCodeText, where the 29.97 standard rescales the time,
// and by SetProjektTimeUnitFromMode to choose a concrete SMPTE unit.
int32_t g_timeCodeStandard = TC_STANDARD_25;
// Milliseconds, added when a record time code is formatted and subtracted when one is parsed.
int32_t g_timeCodeOffset = 0;

// Takes four longs whatever the format uses; surplus arguments are ignored, so shorter formats
// pass 0 for the rest. Formats must use ld conversions to match.
int Put(char* text, const char* format, long a, long b, long c, long d)
{
    return std::snprintf(text, TIME_TEXT_LEN, format, a, b, c, d);
}

// Splits a time text into fields from the right. The text is taken behind a
// leading separator in a 20-byte buffer, so at most 18 characters count.
// With anyNonDigit every non-digit separates (feet texts); otherwise only
// ':' does. Each field is read with atol from its first character.
int SplitFieldsFromRight(const char* text, bool anyNonDigit, long* fields, int maxFields)
{
    char buffer[20];
    // The leading separator gives the leftmost field a left edge like the others, so the loop
    // needs no special case for it. "1:02:03" gives fields 3, 2, 1.
    buffer[0] = ':';
    std::snprintf(buffer + 1, sizeof buffer - 1, "%s", text ? text : "");
    int count = 0;
    int end = static_cast<int>(std::strlen(buffer));
    while (end > 0 && count < maxFields) {
        int sep = end - 1;
        while (sep >= 0) {
            char c = buffer[sep];
            bool isSep = anyNonDigit ? (c < '0' || c > '9') : c == ':';
            if (isSep)
                break;
            --sep;
        }
        if (sep < 0)
            break;
        // With ':' as the separator an empty field does count and reads as 0: "1::5" gives 5, 0,
        // 1.
        if (anyNonDigit && sep == end - 1) { // runs of separators make no field
            end = sep;
            continue;
        }
        buffer[end] = 0;
        fields[count++] = std::atol(buffer + sep + 1);
        end = sep;
    }
    // Entries from count on are left untouched, so a caller must either heed the count or clear
    // the array first, as ParseFeet does.
    return count;
}

// A missing project reads as rate 0, which the callers turn into a time or position of 0.
double RateOf(ProjektInfo* project) { return project ? project->pi_Periods : 0; }

// pi_Periods replaced for the duration of a call.
class RateOverride {
public:
    RateOverride(ProjektInfo* project, int32_t rate) : m_project(project)
    {
        // Rate 0 means "keep the project's own rate". The record itself is changed, so whatever
        // reads pi_Periods during the call sees the replacement.
        if (m_project && rate != 0) {
            m_saved = m_project->pi_Periods;
            m_project->pi_Periods = rate;
            m_active = true;
        }
    }
    // Restoring in the destructor covers every return of the switches that run under the override.
    ~RateOverride()
    {
        if (m_active)
            m_project->pi_Periods = m_saved;
    }

private:
    ProjektInfo* m_project;
    int32_t m_saved = 0;
    bool m_active = false;
};

// Rate and frame rate are taken as a pair: a project without a sample rate has its own frame rate
// ignored too, and both values come from the hooks.
void FrameBase(ProjektInfo* project, double* rate, double* fps)
{
    if (project && project->pi_Periods > 0) {
        *rate = project->pi_Periods;
        *fps = GetProjektFrameRate(project);
    } else {
        *rate = HookProjectSampleRate();
        *fps = HookProjectFrameRate();
    }
}

} // namespace

// Returns string literals, so the caller must not free or modify them. Units without a case share
// the "{Sample}" label.
const char* GetTimeUnitLabel(int32_t unit)
{
    switch (unit) {
    case 1: return "{Smpl}";
    case 2: return "{ms}";
    case 3:
    case 12: return "{SMPTE24}";
    case 6: return "{BPM}";
    case 7: return "{MSF}";
    case 9: return "{SMPTE24ms}";
    case 10: return "{FEET16}";
    case 11: return "{FEET35}";
    case 13: return "{SMPTE25}";
    case 14: return "{SMPTE29D}";
    case 15: return "{SMPTE29ND}";
    case 16: return "{SMPTE30}";
    case 18: return "{H/M/S}";
    case 19:
    case 20: return ""; // reached only by explicit choice: no column label
    default: return "{Sample}";
    }
}

void SetTimeCodeStandard(int32_t standard) { g_timeCodeStandard = standard; }
int32_t GetTimeCodeStandard() { return g_timeCodeStandard; }
void SetTimeCodeOffset(int32_t ms) { g_timeCodeOffset = ms; }

int32_t SnapToVideoFrameAtRate(double rate, int32_t position, double fps, double mode)
{
    // Without a usable rate there is no frame grid, and the position passes through unchanged.
    if (rate <= 0 || fps <= 0)
        return position;
    // Samples per frame, which may be fractional: 48000 Hz at 25 fps gives 1920, 44100 Hz at 24
    // fps gives 1837.5. It stays a double so that the error does not grow with the frame number.
    double spf = rate / fps;
    double p = position;
    if (mode == 1.0 && position > 0)
        p = position - 1.0;
    double result = RoundToLong(p / spf, mode) * spf;
    // Past the 32-bit range the frame count is taken afresh from the largest position, which keeps
    // the result on the frame grid instead of at an arbitrary last sample.
    if (result > 2147483647.0)
        result = RoundToLong(2147483647.0 / spf, 0) * spf;
    return RoundToLong(result, 1);
}

int32_t SnapToVideoFrame(ProjektInfo* project, int32_t position, double mode)
{
    double rate, fps;
    FrameBase(project, &rate, &fps);
    return SnapToVideoFrameAtRate(rate, position, fps, mode);
}

// The project's own frame rate wins when it is positive; otherwise the hook supplies one.
double GetProjektFrameRate(ProjektInfo* project)
{
    if (project && project->pi_FrameRate > 0)
        return project->pi_FrameRate;
    return HookProjectFrameRate();
}

// Unlike GetProjektFrameRate this does not fall back to the hook: without a rate in the project it
// answers -1. Position 96000 at 48000 Hz and 25 fps is frame 50.
int32_t ProjectFrameNumber(const ProjektInfo* project, int32_t position)
{
    if (!project || project->pi_FrameRate <= 0 || project->pi_Periods <= 0)
        return -1;
    return RoundToLong(position * project->pi_FrameRate / project->pi_Periods, ROUND_NEAREST);
}

int32_t ProjectFramePosition(const ProjektInfo* project, int32_t frameNumber)
{
    // The failure value 0 is also the position of frame 0, in contrast to the -1 of
    // ProjectFrameNumber.
    if (!project || project->pi_FrameRate <= 0 || project->pi_Periods <= 0)
        return 0;
    return RoundToLong(frameNumber * (project->pi_Periods / project->pi_FrameRate), ROUND_UP);
}

// Gives how many steps of the last time-code field make a second. The SMPTE units do not bring a
// rate of their own here: apart from the millisecond and hundredths units, the project's frame
// rate decides, as a whole number.
int32_t GetUnitFrameRate(ProjektInfo* project, int32_t unit)
{
    if (unit == TIMEUNIT_SMPTE_MS)
        return 1000;
    if (unit == TIMEUNIT_HUNDREDTHS)
        return 100;
    return RoundToLong(GetProjektFrameRate(project), 1);
}

// ---- formatting -------------------------------------------------------

namespace {

// explicitUnit tells a unit asked for by the caller from the project's own. For the project's own
// unit, time code is called with unit 0, which makes FormatTimeCode read pi_TimeUnit itself.
int FormatByUnit(int32_t unit, ProjektInfo* project, int32_t samples, char* text, uint32_t flags, bool withSuffix,
                 bool explicitUnit)
{
    switch (unit) {
    case TIMEUNIT_SAMPLES: return FormatThousands(samples, text);
    case TIMEUNIT_MS:
    case TIMEUNIT_MS_GROUPED: return FormatMilliseconds(project, samples, text, withSuffix);
    case 3:
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18: return FormatProjektTime(project, samples, text, flags, explicitUnit ? unit : 0);
    // Hundredths give a text only when asked for explicitly; as the project's own unit they fall
    // through to the empty text below.
    case TIMEUNIT_HUNDREDTHS:
        if (explicitUnit)
            return FormatProjektTime(project, samples, text, flags, unit);
        break;
    // Any set bit makes bars and beats count from zero, so for an explicit unit the other bits are
    // masked off and bit 0 alone decides.
    case TIMEUNIT_BARS: return FormatMusicalPosition(project, samples, text, explicitUnit ? (flags & 0x1) : flags, 0);
    case TIMEUNIT_CD: return FormatProjektCdTime(project, samples, text);
    case TIMEUNIT_FEET16: return FormatFeet(project, samples, text, false);
    case TIMEUNIT_FEET35: return FormatFeet(project, samples, text, true);
    case TIMEUNIT_FRAMES: return FormatFrames(project, samples, text);
    default: break;
    }
    // A unit without a formatter leaves an empty, terminated text and length 0.
    text[0] = 0;
    return 0;
}

} // namespace

// Uses the unit stored in the project. A null project yields an empty text, a null buffer just 0.
int FormatPositionByUnit(ProjektInfo* project, int32_t samples, char* text, uint32_t flags, bool withSuffix)
{
    if (!text)
        return 0;
    if (!project) {
        text[0] = 0;
        return 0;
    }
    return FormatByUnit(project->pi_TimeUnit, project, samples, text, flags, withSuffix, false);
}

int FormatPositionByUnitWithRate(int32_t unit, ProjektInfo* project, int32_t samples, char* text, uint32_t flags,
                                 bool withSuffix, int32_t rate)
{
    if (!text)
        return 0;
    if (!project) {
        text[0] = 0;
        return 0;
    }
    // Must stay alive until the return, since the formatters read the rate from the project.
    RateOverride override(project, rate);
    return FormatByUnit(unit, project, samples, text, flags, withSuffix, true);
}

int FormatProjektTime(ProjektInfo* project, int32_t samples, char* text, uint32_t flags, int32_t unit)
{
    return FormatTimeCode(project, samples, text, flags, unit);
}

namespace {

// The drop-frame label a position shows: snapped onto the unit's frame grid,
// then numbered at 29.97 frames per second with the dropped labels skipped.
SmpteTime DropFrameTimeAt(ProjektInfo* project, int32_t position)
{
    // The division by pi_Periods below needs a nonzero rate; FormatTimeCode and
    // ParseTimeCodeByUnit both rule out zero before they get here.
    const int32_t fps = GetUnitFrameRate(project, TIMEUNIT_SMPTE29D);
    const int32_t snapped = SnapToVideoFrameAtRate(project->pi_Periods, position, fps, 0);
    SmpteTime t;
    // Type 3 selects the drop-frame branch.
    MsToSmpteFrames(&t, snapped * 1000.0 / project->pi_Periods, 3, false);
    return t;
}

// Counts labels as if none were dropped, which gives a number that can be compared: 00:01:00:02
// becomes 60 * 30 + 2 = 1802. The 60LL makes the sum 64-bit.
int64_t DropFrameLabelNumber(const SmpteTime& t)
{
    return ((t.hours * 60LL + t.minutes) * 60 + t.seconds) * 30 + t.frames;
}

// The first position whose drop-frame label is `label` (or, for a label that
// drop frame skips, the first one after it). Labels grow with the position,
// so a search near the estimate finds it.
int32_t FirstPositionOfDropFrameLabel(ProjektInfo* project, int64_t label)
{
    const int64_t minutes = label / 1800;
    // Two labels are missing for each minute begun except the tenths. Label 1802 has minutes = 1
    // and is real frame 1800; label 18000 has minutes = 10 and is frame 18000 - 2 * 9 = 17982.
    const int64_t frame = label - 2 * (minutes - minutes / 10); // undo the dropped labels
    const double samplesPerFrame = project->pi_Periods / 29.97;
    const double estimate = frame * samplesPerFrame;
    auto labelAt = [project](double position) {
        return DropFrameLabelNumber(DropFrameTimeAt(project, static_cast<int32_t>(position)));
    };
    // Starts with four frames on either side of the estimate and widens until the label lies
    // between the ends, or until an end reaches 0 or the largest 32-bit position.
    double lo = std::max(0.0, estimate - 4 * samplesPerFrame);
    double hi = std::min(2147483647.0, estimate + 4 * samplesPerFrame);
    while (lo > 0 && labelAt(lo) >= label)
        lo = std::max(0.0, lo - 4 * samplesPerFrame);
    while (hi < 2147483647.0 && labelAt(hi) < label)
        hi = std::min(2147483647.0, hi + 4 * samplesPerFrame);
    int64_t a = static_cast<int64_t>(lo), b = static_cast<int64_t>(hi);
    // Happens when lo stopped at 0 with the label already reached; the search below needs a
    // strictly smaller label at a.
    if (labelAt(static_cast<double>(a)) >= label)
        return static_cast<int32_t>(a);
    while (b - a > 1) { // labelAt(a) < label <= labelAt(b)
        const int64_t mid = a + (b - a) / 2;
        if (labelAt(static_cast<double>(mid)) >= label)
            b = mid;
        else
            a = mid;
    }
    // For a label that no position reaches, b has stayed at 2147483647, and that is the result.
    return static_cast<int32_t>(b);
}

} // namespace

// Resolves the unit, snaps the position to the frame grid, splits the time into fields and then
// picks a layout from the hours and flags.
int FormatTimeCode(ProjektInfo* project, double position, char* text, uint32_t flags, int32_t unit)
{
    if (!project || !text)
        return 0;
    if (unit == 0)
        unit = project->pi_TimeUnit;
    if (flags & TCF_HMS)
        unit = TIMEUNIT_HMS;
    // Tested last, so TCF_HUNDREDTHS wins when both flags are set.
    if (flags & TCF_HUNDREDTHS)
        unit = TIMEUNIT_HUNDREDTHS;
    const int32_t rate = project->pi_Periods;
    if (rate == 0)
        return std::snprintf(text, TIME_TEXT_LEN, "00:00:00:00");
    const int32_t fps = GetUnitFrameRate(project, unit);
    // Clamped first because converting a double outside the int32 range is undefined.
    const double clamped = position > 2147483647.0 ? 2147483647.0
                                                   : (position < -2147483648.0 ? -2147483648.0 : position);
    int32_t snapped = SnapToVideoFrameAtRate(rate, static_cast<int32_t>(clamped), fps, 0);
    double ms = snapped * 1000.0 / rate;
    // Non-drop labels count 30 to the second on a slower clock: an hour of material shows as
    // 3596.4 seconds. ParseTimeCodeByUnit undoes this with the factor 1.001001.
    if (unit == TIMEUNIT_SMPTE29ND)
        ms *= 0.999;
    // Whole seconds are split off first and the rest becomes frames. Position 100000 at 48000 Hz
    // and 25 fps lies in frame 52, so S = 2 and f = 2, shown as 00:02:02.
    long S = static_cast<long>(ms * 0.001);
    long f = RoundToLong((ms * 0.001 - S) * fps, 0);
    long h = S / 3600, m = (S / 60) % 60, s = S % 60;
    // Dropped labels cannot be had from a plain split, so all four fields are replaced. The
    // unsnapped position is passed because DropFrameTimeAt does its own snapping.
    if (unit == TIMEUNIT_SMPTE29D) {
        const SmpteTime t = DropFrameTimeAt(project, static_cast<int32_t>(clamped));
        h = t.hours;
        m = t.minutes;
        s = t.seconds;
        f = t.frames;
    }
    if (unit == TIMEUNIT_HMS)
        return Put(text, "%02ld:%02ld:%02ld", h, m, s, 0);
    // A thousand steps per second need three digits in the last field.
    const bool wide = fps >= 1000;
    // Ten hours or more need two digits anyway. Below that, TCF_TWO_DIGIT_HOURS forces the
    // four-field form, which SplitSmpteTime relies on, unless TCF_NO_ZERO_MINUTES is set as well.
    if (h > 9 || ((flags & TCF_TWO_DIGIT_HOURS) && !(flags & TCF_NO_ZERO_MINUTES)))
        return Put(text, wide ? "%02ld:%02ld:%02ld:%03ld" : "%02ld:%02ld:%02ld:%02ld", h, m, s, f);
    if (h >= 1)
        return Put(text, wide ? "%01ld:%02ld:%02ld:%03ld" : "%01ld:%02ld:%02ld:%02ld", h, m, s, f);
    if (m == 0 && (flags & TCF_NO_ZERO_MINUTES))
        return Put(text, wide ? "%02ld:%03ld" : "%02ld:%02ld", s, f, 0, 0);
    return Put(text, wide ? "%02ld:%02ld:%03ld" : "%02ld:%02ld:%02ld", m, s, f, 0);
}

// The type selects the frame rate; 3 adds drop-frame numbering and 6 the 0.999 slowdown. An
// unknown type gives an all-zero time.
void MsToSmpteFrames(SmpteTime* result, double ms, int type, bool roundHalf)
{
    if (!result)
        return;
    int fps;
    switch (type) {
    case 2:
    case 3:
    case 6: fps = 30; break;
    case 4: fps = 25; break;
    case 5: fps = 24; break;
    default: *result = SmpteTime{}; return;
    }
    if (type == 6)
        ms *= 0.999;
    // Added before truncating: half a frame rounds to the nearest, while a thousandth just keeps
    // floating-point error from losing a frame that is exactly reached.
    const double r = roundHalf ? 0.5 : 0.001;
    // Kept because ms is used up by the split below, and the drop-frame branch needs the full
    // time.
    const double total = ms;
    long h = static_cast<long>(ms / 3600000.0);
    ms -= h * 3600000.0;
    long m = static_cast<long>(ms / 60000.0);
    ms -= m * 60000.0;
    long s = static_cast<long>(ms / 1000.0);
    double rest = ms - s * 1000.0;
    long f = static_cast<long>(rest / (1000.0 / fps) + r);
    if (f < 0)
        f = 0;
    if (f > 255)
        f = 255;
    // Rounding up at the end of a second stays on its last frame instead of carrying: 990 ms at 25
    // fps gives 24.75 + 0.5, so frame 25, held at 24.
    if (f >= fps)
        f = fps - 1;
    if (type == 3) {
        // Two frame labels are dropped at every minute but each tenth.
        long m10 = m - m % 10;
        // Real frames since the start of the ten-minute block, at 0.999 * 0.03 = 0.02997 frames
        // per millisecond. A block holds 17982 of them.
        long n = static_cast<long>((total - (h * 3600000.0 + m10 * 60000.0)) * 0.999 * 0.03 + r);
        // Real frame counts at which minutes 9 down to 1 of the block begin: the first minute has
        // 1800 frames, the following ones 1798. The order must stay descending, since the first
        // match sets d.
        static const long kSteps[] = {16184, 14386, 12588, 10790, 8992, 7194, 5396, 3598, 1800};
        long d = 0;
        for (int i = 0; i < 9; ++i)
            if (n >= kSteps[i]) {
                d = 18 - 2 * i;
                break;
            }
        // Adding the skipped labels makes a plain split by 30 and 1800 work. Frame 1800 gets d =
        // 2, and 1802 splits into minute 1, second 0, frame 2.
        n += d;
        f = n % 30;
        s = (n / 30) % 60;
        m = m10 + n / 1800;
        // Rounding at the end of the last block can push the minute to 60, which carries into the
        // hour; hours then wrap at 24.
        if (m > 59) {
            h += 1;
            m -= 60;
        }
        if (h > 23)
            h -= 24;
    }
    result->hours = static_cast<uint8_t>(h);
    result->minutes = static_cast<uint8_t>(m);
    result->seconds = static_cast<uint8_t>(s);
    result->frames = static_cast<uint16_t>(f);
}

// Here n is beats per bar and tpq ticks per beat. At 44100 Hz, 120 bpm, n = 4 and tpq = 384,
// sample 110250 is 2500 ms or five beats, which with flags 0 gives bar 2, beat 2, tick 0. Unusable
// parameters leave the position at zero.
void SamplesToBarsBeatsTicks(int64_t samples, double rate, double bpm, int32_t* bars, int32_t* beats, int32_t* ticks,
                             uint32_t flags, int32_t tpq, int32_t n)
{
    int32_t b = 0, be = 0, t = 0;
    if (rate > 0 && bpm > 0 && n > 0 && tpq > 0) {
        double ms = samples * 1000.0 / rate;
        b = static_cast<int32_t>(ms * bpm / n / 60000.0);
        int64_t tt = static_cast<int64_t>((ms - b * n * 60000.0 / bpm) * tpq * bpm / 60000.0 + 0.5);
        be = static_cast<int32_t>(tt / tpq);
        t = static_cast<int32_t>(tt % tpq);
        // Rounding the ticks can fill the bar: a remainder of 1535.6 ticks becomes 1536, which is
        // beat 4 of 4, and so moves to the next bar.
        if (be >= n) {
            be -= n;
            b += 1;
        }
    }
    // Musical counting starts at 1 for bars and beats, but ticks stay zero-based.
    if (flags == 0) {
        b += 1;
        be += 1;
    }
    if (bars)
        *bars = b;
    if (beats)
        *beats = be;
    if (ticks)
        *ticks = t;
}

int FormatMusicalPosition(ProjektInfo* project, int64_t samples, char* text, uint32_t flags, int32_t rate)
{
    if (!text)
        return 0;
    // An explicit rate comes before the project's. The fallbacks here and for tempo and ticks
    // match those in ParseMusicalPosition, so a text is read with the values it was written with.
    double r = rate ? rate : (project && project->pi_Periods ? project->pi_Periods : 44100);
    double bpm = project && project->pi_BPM > 1 ? project->pi_BPM : 120.0;
    int32_t tpq = project && project->pi_TicksPerBeat > 0 ? project->pi_TicksPerBeat : 384;
    int len = 0;
    // The sign is written separately and the distance converted as positive, so one sample before
    // zero at 44100 Hz shows as -001:01:000.
    if (samples < 0) {
        text[len++] = '-';
        samples = -samples;
    }
    int32_t bars, beats, ticks;
    SamplesToBarsBeatsTicks(samples, r, bpm, &bars, &beats, &ticks, flags, tpq, 4);
    return len + std::snprintf(text + len, TIME_TEXT_LEN - len, "%03ld:%02ld:%03ld", static_cast<long>(bars),
                               static_cast<long>(beats), static_cast<long>(ticks));
}

// Passes the project's values on without the defaults of FormatMusicalPosition, so an unusable
// tempo or rate yields the zero position. A null project leaves the outputs unwritten.
void SplitMusicalPosition(ProjektInfo* project, int64_t samples, int32_t* bars, int32_t* beats, int32_t* ticks,
                          uint32_t flags)
{
    if (!project)
        return;
    SamplesToBarsBeatsTicks(samples, project->pi_Periods, project->pi_BPM, bars, beats, ticks, flags,
                            project->pi_TicksPerBeat, 4);
}

uint64_t GetMusicalPosition(ProjektInfo* project, int32_t samples, uint32_t flags)
{
    // Zeroed because SplitMusicalPosition writes nothing for a null project.
    int32_t bars = 0, beats = 0, ticks = 0;
    SplitMusicalPosition(project, samples, &bars, &beats, &ticks, flags);
    // Bars take bits 0 to 15, beats 16 to 31 and ticks 32 to 47. The cast to uint16_t comes first
    // so that a negative value cannot spread its sign into the neighbouring fields.
    return (static_cast<uint64_t>(static_cast<uint16_t>(bars))) |
           (static_cast<uint64_t>(static_cast<uint16_t>(beats)) << 16) |
           (static_cast<uint64_t>(static_cast<uint16_t>(ticks)) << 32);
}

int FormatMilliseconds(ProjektInfo* project, int32_t samples, char* text, bool withSuffix)
{
    if (!text)
        return 0;
    double rate = RateOf(project);
    LONG ms = rate > 0 ? static_cast<LONG>(samples * 1000.0 / rate + 0.5) : 0;
    int len = FormatThousands(ms, text);
    if (withSuffix)
        len += std::snprintf(text + len, TIME_TEXT_LEN - len, " ms");
    return len;
}

int FormatFrames(ProjektInfo* project, int32_t samples, char* text)
{
    if (!text)
        return 0;
    // The cast truncates, so a frame that has begun but not ended is not counted.
    return FormatThousands(static_cast<LONG>(ProjektSamplesToFrames(project, samples)), text);
}

int FormatCdTime(int32_t rate, int32_t samples, char* text)
{
    if (!text)
        return 0;
    if (rate == 0)
        return Put(text, "%02ld:%02ld:%02ld", 0, 0, 0, 0);
    long M = static_cast<long>(samples * 1000.0 / rate + 0.5);
    // There are 75 CD frames to a second, 588 samples each at 44100 Hz. Sample 45000 is in frame
    // 76, which leaves frame 1 of second 1: 00:01:01.
    long frames = static_cast<long>(samples * 75.0 / rate) % 75;
    return Put(text, "%02ld:%02ld:%02ld", M / 60000, (M / 1000) % 60, frames, 0);
}

int FormatProjektCdTime(ProjektInfo* project, int32_t samples, char* text)
{
    return FormatCdTime(project ? project->pi_Periods : 0, samples, text);
}

int FormatFeet(ProjektInfo* project, int32_t samples, char* text, bool feet35)
{
    if (!text)
        return 0;
    double rate = RateOf(project);
    // Counts 15 frames per second, matching the 66.67 ms per frame in ParseFeet. Ten seconds are
    // 150 frames: 3+30 at 40 frames per foot, 9+06 at 16.
    long x = rate > 0 ? static_cast<long>(samples * 1000.0 / rate * 0.015 + 0.5) : 0;
    long per = feet35 ? 16 : 40;
    long feet = x / per, frames = x % per;
    if (feet < 1000)
        return std::snprintf(text, TIME_TEXT_LEN, "%d+%02d", static_cast<int>(feet), static_cast<int>(frames));
    // The thousands of feet get their own group, which ParseFeet reads back as its third field.
    return std::snprintf(text, TIME_TEXT_LEN, "%d.%03d+%02d", static_cast<int>(feet / 1000),
                         static_cast<int>(feet % 1000), static_cast<int>(frames));
}

void FormatSecondsHMS(std::string& text, int32_t seconds, bool forceHours)
{
    auto two = [](int v) {
        char b[16];
        std::snprintf(b, sizeof b, v < 10 ? "0%i" : "%i", v);
        return std::string(b);
    };
    // Hours wrap after a day, so 90000 seconds show as 01:00:00. The test below uses the full
    // seconds, so the hour field stays even when it wraps to 00.
    int s = seconds % 60, m = (seconds / 60) % 60, h = (seconds / 3600) % 24;
    if (forceHours || seconds >= 3600)
        text = two(h) + ":" + two(m) + ":" + two(s);
    else
        text = two(m) + ":" + two(s);
}

int FormatRecordTimeCode(int32_t rate, int32_t samples, char* text, bool noOffset)
{
    if (!text)
        return 0;
    if (rate == 0)
        return std::snprintf(text, TIME_TEXT_LEN, "00:00:00:00");
    // Half a sample keeps a position exactly on a frame boundary from being truncated into the
    // frame before.
    double ms = (samples + 0.5) * 1000.0 / rate;
    // The slowdown comes before the offset, so the offset itself is not scaled. ParseTimeCodeText
    // undoes the two in reverse order.
    if (g_timeCodeStandard == TC_STANDARD_2997)
        ms *= 0.999;
    if (!noOffset)
        ms += g_timeCodeOffset;
    double fps = HookProjectFrameRate();
    long S = static_cast<long>(ms * 0.001);
    long frames = static_cast<long>((ms * 0.001 - S) * fps);
    return Put(text, fps == 1000 ? "%02ld:%02ld:%02ld:%03ld" : "%02ld:%02ld:%02ld:%02ld", S / 3600, (S / 60) % 60,
               S % 60, frames);
}

void SplitSmpteTime(ProjektInfo* project, int32_t samples, int32_t* h, int32_t* m, int32_t* s, int32_t* f)
{
    // All four outputs stay -1 unless a complete time code could be read.
    int values[4] = {-1, -1, -1, -1};
    if (project && project->pi_Periods) {
        // Without a frame rate of its own the project is replaced by the current one, whose sample
        // rate and unit then apply as well.
        ProjektInfo* p = project->pi_FrameRate > 0 ? project : HookCurrentProject();
        if (p && p->pi_Periods) {
            char text[TIME_TEXT_LEN];
            FormatProjektTime(p, samples, text, TCF_TWO_DIGIT_HOURS, 0);
            int a, b, c, d;
            // A unit that prints fewer than four fields, such as hours, minutes and seconds, fails
            // here and leaves the -1 values.
            if (std::sscanf(text, "%d:%d:%d:%d", &a, &b, &c, &d) == 4) {
                values[0] = a;
                values[1] = b;
                values[2] = c;
                values[3] = d;
            }
        }
    }
    if (h)
        *h = values[0];
    if (m)
        *m = values[1];
    if (s)
        *s = values[2];
    if (f)
        *f = values[3];
}

// ---- parsing ----------------------------------------------------------

int32_t ParseDigits(const char* text)
{
    // Skips every character that is not a digit, so group separators and suffixes do no harm:
    // "1,234 ms" gives 1234. A minus sign is skipped too, and null gives 0.
    int64_t value = 0;
    for (const char* c = text; c && *c; ++c)
        if (*c >= '0' && *c <= '9')
            value = (value * 10 + (*c - '0')) & 0xFFFFFFFF; // wraps as the 32-bit value would
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t ParseMilliseconds(int32_t rate, const char* text)
{
    // Truncates to the sample below; "2" at 48000 Hz gives 96.
    return static_cast<int32_t>(ParseDigits(text) * static_cast<double>(rate) * 0.001);
}

int32_t ParseProjektMilliseconds(ProjektInfo* project, const char* text)
{
    return ParseMilliseconds(project ? project->pi_Periods : 0, text);
}

int32_t ParseTimeCodeByUnit(ProjektInfo* project, const char* text, uint32_t flags, int32_t unit)
{
    if (!project)
        return 0;
    if (unit == 0)
        unit = project->pi_TimeUnit;
    if (flags & TCF_HMS)
        unit = TIMEUNIT_HMS;
    const int32_t fps = GetUnitFrameRate(project, unit);
    long fields[4];
    int n = SplitFieldsFromRight(text, false, fields, 4);
    if (unit == TIMEUNIT_SMPTE29D && project->pi_Periods > 0) {
        // A label names a frame: find the position the formatter shows it at.
        int64_t label = 0;
        static const int64_t kFrames[] = {1, 30, 1800, 108000};
        // Weights the fields as DropFrameLabelNumber does, so that both label numbers can be
        // compared.
        for (int k = 0; k < n && k < 4; ++k)
            label += fields[k] * kFrames[k];
        return label <= 0 ? 0 : FirstPositionOfDropFrameLabel(project, label);
    }
    static const double kScale[] = {1000.0, 60000.0, 3600000.0};
    double ms = 0;
    int i = 0;
    // The rightmost field is frames unless the unit is hours, minutes and seconds, where it is
    // already seconds. "02:10" at 25 fps is 2000 + 400 = 2400 ms.
    if (unit != TIMEUNIT_HMS && n > 0) {
        ms += fields[0] * 1000.0 / fps;
        i = 1;
    }
    for (int k = 0; i < n && k < 3; ++i, ++k)
        ms += fields[i] * kScale[k];
    const int32_t position = static_cast<int32_t>(project->pi_Periods * ms * 0.001 + 0.5);
    if (unit != TIMEUNIT_SMPTE29ND)
        return position;
    // The formatter shows a non-drop label from the first point of its frame
    // grid that reaches it: read the label as that point, so that the text
    // of the parsed position is the text read.
    if (project->pi_Periods <= 0 || fps <= 0)
        return position;
    const double samplesPerFrame = static_cast<double>(project->pi_Periods) / fps;
    // The factor is 1 / 0.999, the inverse of the formatter's slowdown.
    const double slower = project->pi_Periods * ms * 1.001001001001001 * 0.001;
    // Rounds up to the next grid point, with a small tolerance so that a value already on the grid
    // is not pushed a whole frame further by floating-point error.
    const double frame = std::ceil(slower / samplesPerFrame - 0.000001);
    return RoundToLong(std::min(frame * samplesPerFrame, 2147483647.0), ROUND_UP);
}

// Counterpart of FormatRecordTimeCode: it uses the hook's frame rate and the global standard and
// offset. With TCF_HMS the first field is seconds and the offset is left out.
int32_t ParseTimeCodeText(int32_t rate, const char* text, uint32_t flags)
{
    double fps = HookProjectFrameRate();
    long fields[4];
    int n = SplitFieldsFromRight(text, false, fields, 4);
    static const double kScale[] = {1000.0, 60000.0, 3600000.0};
    double ms = 0;
    int i = 0;
    if (!(flags & TCF_HMS) && n > 0) {
        ms += fields[0] * 1000.0 / fps;
        i = 1;
    }
    for (int k = 0; i < n && k < 3; ++i, ++k)
        ms += fields[i] * kScale[k];
    if (!(flags & TCF_HMS))
        ms -= g_timeCodeOffset;
    // Must follow the subtraction of the offset, which the formatter adds after scaling.
    if (g_timeCodeStandard == TC_STANDARD_2997)
        ms *= 1.001001001001001;
    return static_cast<int32_t>(rate * ms * 0.001);
}

int32_t ParseMusicalPosition(ProjektInfo* project, const char* text, bool zeroBased, int32_t rate)
{
    double r = rate ? rate : (project && project->pi_Periods ? project->pi_Periods : 44100);
    int32_t tpq = project && project->pi_TicksPerBeat > 0 ? project->pi_TicksPerBeat : 384;
    float bpm = project && project->pi_BPM > 1 ? static_cast<float>(project->pi_BPM) : 120.0f;
    double num = 4, den = 4;
    if (project) {
        num = project->pi_BarMeasures[0];
        den = project->pi_BarMeasures[1];
    }
    long fields[3];
    int n = SplitFieldsFromRight(text, false, fields, 3);
    double ms = 0;
    // Ticks divide a quarter note of 60000 / bpm milliseconds, whereas beats and bars below are
    // scaled by 4 / den.
    if (n > 0)
        ms = fields[0] * 60000.0 / tpq / bpm;
    if (n > 1) {
        int16_t beats = static_cast<int16_t>(zeroBased ? fields[1] : fields[1] - 1);
        ms += beats * 60000.0 / bpm * 4 / den;
    }
    // In 6/8 at 120 bpm, bar 2 starts after one bar of 6 * 500 * 4 / 8 = 1500 ms.
    if (n > 2) {
        int16_t bars = static_cast<int16_t>(zeroBased ? fields[2] : fields[2] - 1);
        ms += num * bars * 60000.0 / bpm * 4 / den;
    }
    double result = r * ms * 0.001 + 0.5;
    if (!(result >= 0)) // negative, or a 0/0 from an empty bar measure
        return 0;
    // Limits the result before the cast, which would be undefined beyond the int32 range.
    return result >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(result);
}

int32_t ParseCdTime(ProjektInfo* project, const char* text)
{
    long fields[4];
    int n = SplitFieldsFromRight(text, false, fields, 4);
    // Weights from the right: CD frames, seconds, minutes, hours. "01:01" at 44100 Hz is 44100 +
    // 588 = 44688 samples.
    static const double kScale[] = {1000.0 / 75.0, 1000.0, 60000.0, 3600000.0};
    double ms = 0;
    for (int i = 0; i < n; ++i)
        ms += fields[i] * kScale[i];
    return static_cast<int32_t>(RateOf(project) * ms * 0.001 + 0.5);
}

int32_t ParseFeet(ProjektInfo* project, const char* text, bool feet35)
{
    // Zeroed because a short text fills fewer fields, and all three are used below.
    long fields[3] = {0, 0, 0};
    SplitFieldsFromRight(text, true, fields, 3);
    double feet = fields[1] + fields[2] * 1000.0;
    // "3+30" at 40 frames per foot is 30 + 120 = 150 frames, or ten seconds.
    double frames = fields[0] + (feet35 ? 16 : 40) * feet;
    return static_cast<int32_t>(ProjektMillisecondsToSamples(project, frames * 66.66666666666667));
}

// Reads a text in an explicitly given unit; rate 0 keeps the project's own rate. A null project or
// a unit without a case gives 0.
int32_t ParsePositionByUnit(int32_t unit, ProjektInfo* project, const char* text, uint32_t flags, int32_t rate)
{
    if (!project)
        return 0;
    RateOverride override(project, rate);
    switch (unit) {
    case TIMEUNIT_SAMPLES: return ParseDigits(text);
    case TIMEUNIT_MS:
    case TIMEUNIT_MS_GROUPED: return ParseProjektMilliseconds(project, text);
    case 3:
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19: return ParseTimeCodeByUnit(project, text, flags, unit);
    case TIMEUNIT_BARS: return ParseMusicalPosition(project, text, flags & 0x1, 0);
    case TIMEUNIT_CD: return ParseCdTime(project, text);
    case TIMEUNIT_FEET16: return ParseFeet(project, text, false);
    case TIMEUNIT_FEET35: return ParseFeet(project, text, true);
    default: return 0;
    }
}

// ---- numeric conversions ----------------------------------------------

double MillisecondsToSamples(int32_t rate, double ms) { return rate == 0 ? 1.0 : rate * ms * 0.001; }

// A null project gives 1.0, the same value MillisecondsToSamples returns for rate 0.
double ProjektMillisecondsToSamples(ProjektInfo* project, double ms)
{
    return project ? MillisecondsToSamples(project->pi_Periods, ms) : 1.0;
}

// Differs from the function above for a null project alone; a project with rate 0 still gives 1.0.
double ProjektMsToSamplesOrZero(ProjektInfo* project, double ms)
{
    return project ? MillisecondsToSamples(project->pi_Periods, ms) : 0.0;
}

double SamplesToMilliseconds(int32_t rate, double samples) { return rate == 0 ? 0.0 : samples * 1000.0 / rate; }

double ProjektSamplesToMilliseconds(ProjektInfo* project, double samples)
{
    return project ? SamplesToMilliseconds(project->pi_Periods, samples) : 0.0;
}

// Has no checks of its own: the caller must pass a project whose rate is not zero.
double SamplesToMillisecondsOfRecord(ProjektInfo* project, double samples)
{
    return samples * 1000.0 / project->pi_Periods;
}

double MsToSamplesAtRate(double rate, double ms) { return rate * ms * 0.001; }
double ScaleTimeByObjectRate(float recordRate, double ms) { return MsToSamplesAtRate(recordRate, ms); }

double MillisecondsToFrames(ProjektInfo* project, double ms)
{
    double rate, fps;
    FrameBase(project, &rate, &fps);
    return fps * ms * 0.001;
}

int32_t MillisecondsToFramesTruncated(ProjektInfo* project, double ms)
{
    return RoundToLong(MillisecondsToFrames(project, ms), 0);
}

// Carries a count from rate a to rate b: 441 samples at 44100 become 480 at 48000. Rate a must not
// be zero.
double ScaleByRateRatio(double n, double a, double b) { return n * b / a; }

// Inverse of ProjektSamplesToFrames; both take their rates from FrameBase and so agree on the
// fallback.
double FramesToSamples(ProjektInfo* project, double frames)
{
    double rate, fps;
    FrameBase(project, &rate, &fps);
    return rate * frames / fps;
}

int32_t FramesToSamplesRounded(ProjektInfo* project, double frames, double mode)
{
    return RoundToLong(FramesToSamples(project, frames), mode);
}

double SamplesToFrames(double rate, double fps, double samples) { return samples / rate * fps; }

double ProjektSamplesToFrames(ProjektInfo* project, double samples)
{
    double rate, fps;
    FrameBase(project, &rate, &fps);
    return SamplesToFrames(rate, fps, samples);
}

int32_t SamplesToFramesRounded(ProjektInfo* project, double samples, double mode)
{
    return RoundToLong(ProjektSamplesToFrames(project, samples), mode);
}

// Without a frame rate the duration is 40 ms, that of 25 fps.
double FrameDurationMs(double fps) { return fps <= 0 ? 40.0 : 1000.0 / fps; }

double BeatsToSeconds(double bpm, double beats)
{
    if (bpm == 0)
        bpm = 120.0;
    return beats / (bpm / 60.0);
}

double BarsToSamples(double bars, double bpm, double rate, int32_t n)
{
    if (n == 0)
        n = 4;
    if (bpm < 2)
        bpm = 120.0;
    // bpm / (n * 60) is bars per second: at 120 bpm with n = 4 it is 0.5, so a bar at 48000 Hz
    // lasts 96000 samples.
    return rate / (bpm / (n * 60.0)) * bars;
}

// Same formula as BarsToSamples with other limits: it also replaces a negative n and a missing
// rate, and keeps tempos from 1 up to 2, which the other turns into 120.
double BarsToSamplesDefault(double bars, double bpm, double rate, int32_t n)
{
    if (n <= 0)
        n = 4;
    if (bpm < 1)
        bpm = 120.0;
    if (rate <= 0)
        rate = 44100.0;
    return rate / (bpm / (n * 60.0)) * bars;
}

// ---- settings ---------------------------------------------------------

void SetProjektTimeUnit(ProjektInfo* project, int32_t unit)
{
    // Stores the unit without redrawing, unlike SetProjektTimeUnitFromMode.
    if (project)
        project->pi_TimeUnit = unit;
}

void SetProjektTimeUnitFromMode(ProjektInfo* project, int32_t type)
{
    if (!project)
        return;
    // The general SMPTE choice is turned into the unit of the current standard; a standard without
    // a case leaves the project's unit as it was.
    if (type == TIMEUNIT_SMPTE) {
        switch (g_timeCodeStandard) {
        case TC_STANDARD_30: project->pi_TimeUnit = TIMEUNIT_SMPTE30; break;
        case TC_STANDARD_25: project->pi_TimeUnit = TIMEUNIT_SMPTE25; break;
        case TC_STANDARD_24: project->pi_TimeUnit = TIMEUNIT_SMPTE24; break;
        case TC_STANDARD_2997: project->pi_TimeUnit = TIMEUNIT_SMPTE29ND; break;
        default: break;
        }
    } else {
        project->pi_TimeUnit = type;
    }
    // Comes after the unit is stored, so that the redraw finds the new one.
    if (HasProjektView(project))
        GetViewServices().RedrawArrangement(project, 0);
}

int32_t EnsureBarMeasures(ProjektInfo* project)
{
    // A project that is not in the list is left untouched, and 0 is returned.
    if (!project || !IsVIPInList(project))
        return 0;
    if (project->pi_BarMeasures[0] <= 0)
        project->pi_BarMeasures[0] = 4;
    if (project->pi_BarMeasures[1] <= 0)
        project->pi_BarMeasures[1] = 4;
    // Signals success and is not the project's measure, which may differ from 4. Both entries are
    // now positive, as ParseMusicalPosition needs when it divides by the second.
    return 4;
}
