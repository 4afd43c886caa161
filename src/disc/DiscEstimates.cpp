/*
 * Estimates how many bytes the movies and picture projects of a disc will take, and works back
 * from the space available to a video bitrate that fits. The forward path multiplies the
 * exporter's current video and audio rates by a length in seconds and an overhead factor; the
 * picture and HD path instead adds up file sizes or fixed amounts. The two fitting functions
 * reverse that sum: fixed data comes off the capacity first, then overhead and audio rate.
 * EstimateMovieSizeEx leaves each project's length in a shared cache, and AdaptBitrateForShrinking
 * totals that cache, so the estimates have to run before it. Exporter failures travel as
 * CInfoException inside and are turned into -1 or an HRESULT by the estimating and fitting
 * functions, though GetTotalBitrateBytes lets them through.
 */
#include "disc/DiscEstimates.h"

#include "disc/DiscExporterSupport.h"
#include "disc/DiscTypes.h"

#include "audio/SampleBase.h"
#include "core/InfoException.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "export/ExportHelpers.h"
#include "model/Projekt.h"
#include "model/Queries.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Used in both directions: ApplyOverheadFactor multiplies by it and the fitting code divides by
// it. Both must use the same value, or a fitted rate would no longer match the estimate.
constexpr double kDefaultOverhead = 1.08;
// Selectors for the last argument of GetBitrate and for SetBitrate, not rates.
constexpr uint32_t kRateVideo = 2, kRateAudio = 1;

// What a project adds to the shrinking calculation: its whole length, and the part of the length
// and bytes that would be copied instead of encoded.
struct EstimateEntry {
    double seconds = 0;
    double smartSeconds = 0;
    int64_t smartBytes = 0;
};
// Keyed by the project's address and without ownership. An entry outlives its project until
// ClearEstimateCache runs, and would still count in the sum for shrinking.
std::map<ProjektInfo*, EstimateEntry>& EstimateCache()
{
    static std::map<ProjektInfo*, EstimateEntry> cache;
    return cache;
}

// Bits per second, as the divisions by 8 in the callers show.
struct Rate {
    uint32_t current = 0, nominal = 0, minimum = 0, maximum = 0;
};
// Throws only on failure codes; a success code other than S_OK passes. GetTotalBitrateBytes has to
// tell those apart and therefore asks the exporter directly.
Rate ReadRate(IZQBitrateInfoAndControl* rates, uint32_t which)
{
    Rate rate;
    if (const HRESULT asked = rates->GetBitrate(&rate.current, &rate.nominal, &rate.minimum, &rate.maximum, which);
        FAILED(asked))
        THROW_INFO_EXCEPTION(asked);
    return rate;
}

// The error_code overload keeps a missing or unreadable file from throwing; it simply counts as 0
// bytes.
int64_t FileBytes(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

std::string SourcePathOf(const PlayListEntry* object)
{
    const ProjektInfo* source = object->ple_PI;
    return source ? JoinPathString(source->pi_DirName, source->pi_FileName) : std::string();
}

// The estimate of one project of a picture or HD disc; -1 when it has none.
int64_t JpegHdProjectBytes(ProjektInfo* project, int discType)
{
    // Only this first track supplies the pictures.
    auto* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    switch (discType) {
    case disctype::kJpegTv:
    case disctype::kJpegPc: {
        // No track at all means no estimate (-1), whereas a track without pictures gives a valid
        // 0.
        if (!first)
            return -1;
        int64_t bytes = 0;
        for (auto* o = FirstEntry<PlayListEntry>(&first->si_PlayListEntryList); o; o = NextEntry(o)) {
            if (!(ObjectMediaFlags(o) & MF_PICTURE))
                continue;
            if (discType == disctype::kJpegTv) {
                // A flat amount per picture, whatever the source file's size: 12 pictures give
                // 2,400,000 bytes.
                bytes += 200'000;
                continue;
            }
            const std::string path = SourcePathOf(o);
            // The source picture and a .jpx file of the same name beside it both count; whichever
            // does not exist adds nothing.
            bytes += FileBytes(path) + FileBytes(std::filesystem::path(path).replace_extension(".jpx").string());
        }
        int index = 0;
        for (auto* track = first; track && discType == disctype::kJpegPc; track = NextEntry(track), ++index) {
            // Sound is taken from the fifth track only, counted from 0, and measured by the .WAV
            // file beside each source rather than by the source itself.
            if (index != 4)
                continue;
            for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o))
                if (ObjectMediaFlags(o) & 0x23)
                    bytes += FileBytes(std::filesystem::path(SourcePathOf(o)).replace_extension(".WAV").string());
        }
        return bytes;
    }
    default: {
        if (project->pi_Periods < 1)
            return -1;
        // Project positions count pi_Periods units per second, so the quotient is in seconds, with
        // a started second dropped. 90 seconds of kHd1080 give 135,000,000 bytes.
        const int64_t seconds = GetProjektEnd(project, false) / project->pi_Periods;
        return seconds * (discType == disctype::kHd1080 ? 1'500'000 : 600'000);
    }
    }
}

} // namespace

// A factor outside the range above 1.0 up to 2.16 selects the default, which is why callers pass
// -1. 1,000,000 bytes per second for 60 seconds then give 64,800,000.
int64_t ApplyOverheadFactor(uint64_t bytesPerSecond, int64_t seconds, double factor)
{
    if (!(factor > 1.0 && factor <= 2.16))
        factor = kDefaultOverhead;
    return static_cast<int64_t>(static_cast<double>(bytesPerSecond) * static_cast<double>(seconds) * factor);
}

// Adds the current video and audio rates and converts bits to bytes: 6,000,000 + 224,000 bits give
// 778,000 bytes per second. Throws when there is no exporter or a query fails.
bool GetTotalBitrateBytes(uint64_t* bytesPerSecond)
{
    HeldInterface<IZQBitrateInfoAndControl> rates(CurrentDisc().exporter, IID_IZQBitrateInfoAndControl);
    if (!CurrentDisc().exporter)
        THROW_INFO_EXCEPTION(E_FAIL);
    rates.Require();
    Rate video, audio;
    const HRESULT videoAsked = rates->GetBitrate(&video.current, &video.nominal, &video.minimum, &video.maximum,
                                                 kRateVideo);
    const HRESULT audioAsked = rates->GetBitrate(&audio.current, &audio.nominal, &audio.minimum, &audio.maximum,
                                                 kRateAudio);
    if (FAILED(videoAsked))
        THROW_INFO_EXCEPTION(videoAsked);
    if (FAILED(audioAsked))
        THROW_INFO_EXCEPTION(audioAsked);
    // A success code other than S_OK means no usable rate. The output is then all ones, so callers
    // must test the return value before calculating with it.
    if (videoAsked != S_OK || audioAsked != S_OK) {
        *bytesPerSecond = static_cast<uint64_t>(-1);
        return false;
    }
    *bytesPerSecond = (static_cast<uint64_t>(video.current) + audio.current) / 8;
    return true;
}

// Falls back to 44100 units per second when the project has no valid rate, which also avoids a
// division by zero; a null project lasts 0 seconds.
double MovieSeconds(ProjektInfo* project)
{
    const double rate = project && project->pi_Periods > 0 ? project->pi_Periods : 44100.0;
    return project ? GetProjektEnd(project, false) / rate : 0.0;
}

// Returns -1 when the project is null or the rate can't be had. A result of 0, as from an empty
// project or one without a sample rate, is logged but still returned.
int64_t EstimateMovieSize(ProjektInfo* project)
{
    uint64_t bytesPerSecond = 0;
    try {
        if (!project || !GetTotalBitrateBytes(&bytesPerSecond))
            return -1;
    } catch (const CInfoException&) {
        return -1;
    }
    const int32_t end = GetProjektEnd(project, false);
    // Rounds to the nearest whole second: 10.6 becomes 11.
    const int64_t seconds = project->pi_Periods > 0
                                ? static_cast<int64_t>(static_cast<double>(end) / project->pi_Periods + 0.5)
                                : 0;
    const int64_t size = ApplyOverheadFactor(bytesPerSecond, seconds, -1);
    if (size <= 0)
        LogPrintf(DiscMakerLogLevel(),
                  "%sEstimateMovieSize=%d (\"%s\", ProjectLength=%d, Samplerate=%d, BytesPerSecond=%d) !",
                  kDiskMakerPrefix, static_cast<int>(size), project->pi_FileName, end, project->pi_Periods,
                  static_cast<int>(bytesPerSecond));
    return size;
}

// Records the project's length for AdaptBitrateForShrinking and takes the returned size from
// EstimateMovieSize. An abort is only logged, so a null project still ends in that function's -1.
int64_t EstimateMovieSizeEx(ProjektInfo* project)
{
    static constexpr const char* kAborted = "CDiscMaker: SR size estimation aborted";
    int64_t result = 0;
    try {
        // Must come before the cache access: it keeps a null key out of the map and a zero out of
        // the division below.
        if (!project || project->pi_Periods < 1 || !CurrentDisc().exporter)
            THROW_INFO_EXCEPTION(E_INVALIDARG);
        const FormatInfo info = QueryExporterFormat(CurrentDisc().exporter, 639);
        const int32_t end = GetProjektEnd(project, false);
        if (end <= 10000)
            LogPrintf(DiscMakerLogLevel(), "CDiscMaker::EstimateMovieSizeEx: GetEndOfLastObject=%d (short!)", end);
        EstimateEntry& entry = EstimateCache()[project];
        // The length is measured once per project. After an edit the old value stays until
        // ClearEstimateCache, while the smart figures are reset on each call.
        if (entry.seconds == 0)
            entry.seconds = static_cast<double>(end) / project->pi_Periods;
        entry.smartSeconds = 0;
        entry.smartBytes = 0;
        // Copying unchanged source material needs an exporter that takes
        // compressed data; without it every second is encoded.
        if (!(info.vsi_Caps & VSI_CAP_DV_COPY))
            LogPrintf(DiscMakerLogLevel() - 2, "%s: no smart rendering activated", kAborted);
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel() - 2, "%s", kAborted);
        e.Trace(DiscMakerLogLevel() - 2);
        result = 0;
    }
    return result > 0 ? result : EstimateMovieSize(project);
}

// Samples are taken at 44100 per second and no overhead is added, unlike in EstimateMovieSize.
// Multiplying before dividing keeps fractions of a second: 66,150 samples at 778,000 bytes per
// second give 1,167,000.
int64_t EstimateBytesForSamples(int64_t samples)
{
    uint64_t bytesPerSecond = 0;
    try {
        if (!GetTotalBitrateBytes(&bytesPerSecond))
            return -1;
    } catch (const CInfoException&) {
        return -1;
    }
    return static_cast<int64_t>(bytesPerSecond) * samples / 44100;
}

void ClearEstimateCache() { EstimateCache().clear(); }

// Adds up the projects that have a view. The sum goes to the caller only at the end, so after a
// failure *bytes is 0 and not a partial total.
HRESULT EstimateJpegHdDiscSize(int discType, int64_t* bytes)
{
    if (!bytes)
        return E_FAIL;
    *bytes = 0;
    // The range test relies on the picture and HD types lying next to each other in disctype, from
    // kJpegTv to kWmvHd.
    if (discType < disctype::kJpegTv || discType > disctype::kWmvHd || !SampleBase)
        return E_FAIL;
    int64_t total = 0;
    for (auto* project = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); project;
         project = NextEntry(project)) {
        if (!HasProjektView(project))
            continue;
        const int64_t size = JpegHdProjectBytes(project, discType);
        // One project without an estimate fails the whole disc, since a sum lacking it would be
        // too small.
        if (size < 0)
            return E_FAIL;
        total += size;
    }
    *bytes = total;
    return S_OK;
}

// Takes the wanted total bitrate and lowers it to what the disc holds. S_OK means a new total was
// written; S_FALSE means the wanted one already fits and is unchanged. The exporter's own settings
// aren't touched, so applying the result is up to the caller.
HRESULT FitBitrateToDisc(uint32_t* totalBitrate)
{
    try {
        if (!totalBitrate)
            THROW_INFO_EXCEPTION(E_FAIL);
        HeldInterface<IZQBitrateInfoAndControl> rates(CurrentDisc().exporter, IID_IZQBitrateInfoAndControl);
        if (!rates)
            THROW_INFO_EXCEPTION(E_FAIL);
        const Rate video = ReadRate(rates.get(), kRateVideo), audio = ReadRate(rates.get(), kRateAudio);
        int64_t used = 0, capacity = 0, fixed = 0;
        ComputeDiscSpace(&used, &capacity, &fixed);
        const DiscState& disc = CurrentDisc();
        const auto seconds = static_cast<int64_t>(disc.movieSeconds + disc.menuSeconds + 0.5);
        // Guards the divisions below and refuses to calculate before the disc's lengths and sizes
        // are known.
        if (seconds <= 0 || audio.current / 8 + video.current / 8 == 0 || used <= 0 || capacity <= 0)
            THROW_INFO_EXCEPTION(E_FAIL);
        const int64_t needed = ApplyOverheadFactor(*totalBitrate / 8, seconds, -1) + fixed;
        if (capacity >= needed) {
            ShowMessageId(5112, MB_OK);
            return S_FALSE;
        }
        // Reverses the estimate: with 4,665,600,000 bytes left after fixed data and 7200 seconds,
        // 648,000 bytes per second remain, 600,000 without overhead, and 572,000 after 28,000 for
        // audio, about 4,576,000 bits for video.
        const double fitted = (static_cast<double>(capacity - fixed) / static_cast<double>(seconds) / kDefaultOverhead -
                               audio.current / 8.0) *
                              8.0;
        const auto videoRate = static_cast<int64_t>(fitted);
        // Also catches fixed data larger than the disc, where the fitted rate turns negative.
        if (videoRate < static_cast<int64_t>(video.minimum)) {
            ShowMessageId(5113, MB_OK);
            return E_FAIL;
        }
        *totalBitrate = static_cast<uint32_t>(std::min<int64_t>(video.maximum, videoRate)) + audio.current;
        return S_OK;
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%sFitBitrateToDisc failed", kDiskMakerPrefix);
        e.Trace(DiscMakerLogLevel());
        return e.GetResult();
    }
}

namespace {

constexpr uint32_t kParamSmart = 22;
constexpr const char* kShrinkName = "ZodeZozide2";

// One way to reach the target size, with the video rate in bits per second it would need.
struct ShrinkCandidate {
    const char* name;
    double rate;
    bool smart;
};

// The rate rounded to whole kbit/s (keeping its sign); false when it lies
// outside what the exporter and the limit allow.
bool AcceptedShrinkRate(const ShrinkCandidate& candidate, const Rate& video, uint32_t limit, int64_t* rounded)
{
    const double magnitude = std::floor(std::fabs(candidate.rate) / 1000.0 + 0.5) * 1000.0;
    *rounded = static_cast<int64_t>(candidate.rate < 0 ? -magnitude : magnitude);
    LogPrintf(DiscMakerLogLevel() - 4, "%s aborted: BrVideoCalc[%s]=%d (Limit=%d, Min=%d, Max=%d)", kShrinkName,
              candidate.name, static_cast<int>(*rounded), static_cast<int>(limit), static_cast<int>(video.minimum),
              static_cast<int>(video.maximum));
    // The test for at least 1 matters when minimum and limit are both 0: a candidate without a
    // rate arrives as 0.0 and must still be refused.
    return *rounded >= 1 && *rounded >= limit && *rounded >= video.minimum && *rounded <= video.maximum;
}

} // namespace

// Looks for a video rate that makes an oversized disc fit. S_OK means one was found, and with
// apply also set in the exporter; S_FALSE means nothing was changed because the disc fits already,
// can't be made to fit or is a multi disc. lowQuality is written only on S_OK.
HRESULT AdaptBitrateForShrinking(bool apply, bool showRequester, bool useMinimumAsLimit, bool* lowQuality)
{
    UINT requester = 0;
    HRESULT answer = S_FALSE;
    try {
        if (CurrentDisc().moduleType == disctype::kMultiDisc) {
            LogPrintf(DiscMakerLogLevel(), "%s aborted: not supported for typeMultiDisc !", kShrinkName);
            return S_FALSE;
        }
        IZQVideoExport* exporter = CurrentDisc().exporter;
        HeldInterface<IZQBitrateInfoAndControl> rates(exporter, IID_IZQBitrateInfoAndControl);
        HeldInterface<IZQParameter> parameters(exporter, IID_IZQParameter);
        if (!rates || !parameters)
            THROW_INFO_EXCEPTION(E_FAIL);
        const Rate video = ReadRate(rates.get(), kRateVideo), audio = ReadRate(rates.get(), kRateAudio);
        const int configured = ReadInstallationInt(0xC0006, "DiscMaker", "BitrateAdaptionMinMaxForShrinking",
                                                   static_cast<int>(video.minimum));
        // The configured limit counts only strictly between the exporter's minimum and maximum;
        // otherwise, or when the caller asks for it, the minimum applies.
        const uint32_t limit = !useMinimumAsLimit && configured > static_cast<int>(video.minimum) &&
                                       configured < static_cast<int>(video.maximum)
                                   ? static_cast<uint32_t>(configured)
                                   : video.minimum;
        // A percentage; values outside 0 to 100 fall back to 10.
        int credit = ReadInstallationInt(0xC0006, "DiscMaker", "BitrateAdaptionSmartRenderCredit", 10);
        if (credit < 0 || credit > 100)
            credit = 10;
        // The rate regarded as free of loss, two thirds of the way from minimum to nominal:
        // 2,000,000 and 5,000,000 give 4,000,000. The 2ull makes the sum 64 bits wide so it can't
        // overflow.
        const double reference = static_cast<double>((video.minimum + 2ull * video.nominal) / 3);
        const FormatInfo info = QueryExporterFormat(exporter, 639);
        int64_t used = 0, capacity = 0, fixed = 0;
        ComputeDiscSpace(&used, &capacity, &fixed);
        if (capacity >= used) {
            requester = 5112;
            LogPrintf(DiscMakerLogLevel() - 2, "%s aborted: UsedSizeB <= DiskSpaceB -> OK", kShrinkName);
        } else if (fixed >= capacity) {
            requester = 5113;
            LogPrintf(DiscMakerLogLevel() - 2, "%s aborted: FixDataSize >= DiskSpaceB !", kShrinkName);
        } else {
            // Menus count with their full length, since they are never in the cache. An empty
            // cache leaves only them.
            double whole = CurrentDisc().menuSeconds, smartSeconds = 0;
            int64_t smartBytes = 0;
            for (const auto& [project, entry] : EstimateCache()) {
                whole += entry.seconds;
                smartSeconds += entry.smartSeconds;
                smartBytes += entry.smartBytes;
            }
            if (whole <= 0)
                THROW_INFO_EXCEPTION_TEXT(E_FAIL, "0 >= Whole.rsi_TimeS");
            const double available = static_cast<double>(capacity - fixed);
            const ShrinkCandidate candidates[] = {
                {"Render", available / kDefaultOverhead / whole * 8.0 - audio.current, false},
                // All material smart-rendered leaves no seconds to re-encode:
                // that candidate has no rate.
                {"Smart",
                 smartSeconds > 0 && whole > smartSeconds
                     ? (available - static_cast<double>(smartBytes)) / kDefaultOverhead / (whole - smartSeconds) * 8.0 -
                           audio.current
                     : 0.0,
                 true},
            };
            const ShrinkCandidate* chosen = nullptr;
            int64_t chosenRate = 0;
            double chosenLoss = 0;
            for (const ShrinkCandidate& candidate : candidates) {
                int64_t rounded = 0;
                if (!AcceptedShrinkRate(candidate, video, limit, &rounded))
                    break;
                // The shortfall against the reference as a fraction: 3,000,000 against 4,000,000
                // loses 0.25. A rate above the reference loses nothing, which also keeps a
                // reference of 0 out of the division.
                double loss = reference >= static_cast<double>(rounded)
                                  ? (reference - static_cast<double>(rounded)) / reference
                                  : 0.0;
                // The credit handicaps full encoding: at 10 a loss of 0.25 counts as 0.35, so
                // smart rendering wins unless it is clearly worse.
                if (!candidate.smart)
                    loss += credit * 0.01;
                // On equal loss the earlier candidate stays.
                if (!chosen || loss < chosenLoss) {
                    chosen = &candidate;
                    chosenRate = rounded;
                    chosenLoss = loss;
                }
            }
            if (!chosen) {
                requester = 5113;
                LogPrintf(DiscMakerLogLevel() - 2, "%s aborted: no change to press all on this DVD/CD !", kShrinkName);
            } else {
                const char* note = "";
                if (apply) {
                    const bool smartOn = info.vsi_Caps & VSI_CAP_DV_COPY;
                    // Full encoding always writes the parameter as 0; smart rendering writes 1
                    // only if the exporter's capabilities don't show it as on already.
                    if (!chosen->smart || !smartOn) {
                        const uint32_t value = chosen->smart ? 1 : 0;
                        if (FAILED(parameters->SetParameter(kParamSmart, 5, &value, sizeof value, 0)))
                            THROW_INFO_EXCEPTION_TEXT(E_FAIL, "pParameter->SetParameter(PAI_ENC_SMART, ...) failed!");
                        note = chosen->smart ? "; SR switched really ON" : "; SR switched really OFF";
                    }
                    const auto rate = static_cast<uint32_t>(chosenRate);
                    if (const HRESULT set = rates->SetBitrate(&rate, kRateVideo); FAILED(set))
                        THROW_INFO_EXCEPTION(set);
                }
                if (lowQuality)
                    *lowQuality = chosenRate < static_cast<int64_t>((video.nominal + 2ull * video.minimum) / 3);
                LogPrintf(DiscMakerLogLevel(), "%s succeeded: choosen Bitrate=%d (%s)%s %s", kShrinkName,
                          static_cast<int>(chosenRate), chosen->smart ? "SR" : "", note,
                          apply ? "-> adapt settings" : "");
                answer = S_OK;
            }
        }
    } catch (const CInfoException& e) {
        LogPrintf(DiscMakerLogLevel(), "%sAdaptBitrateForShrinking failed", kDiskMakerPrefix);
        e.Trace(DiscMakerLogLevel());
        return e.GetResult();
    }
    // Shown after the calculation and only on request; an exception returns earlier, so failures
    // bring up no message here.
    if (showRequester && requester)
        ShowMessageId(requester, MB_OK);
    return answer;
}
