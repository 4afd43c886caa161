/*
 * Reads a module's bit-rate offer into one total with limits, converts between that total and a
 * file size, and writes the result back. Read fills the values, FitToSize may change the total,
 * and Apply sends it without the audio share. The size functions work on the mode with separate
 * video and audio and decline the others.
 */
#include "export/ExportBitrate.h"

#include "core/Logger.h"
#include "export/ExportHelpers.h"

#include <cmath>

namespace {

// Rate-interface selectors: first choice, second choice.
constexpr uint32_t kVideoFirst = 2, kAudioFirst = 1, kVideoSecond = 6, kAudioSecond = 5;
constexpr UINT kFitNotPossible = 1024, kRaisedToMinimum = 1025, kLoweredToMaximum = 1026;
constexpr int32_t kWindowsMediaKind = 32;

struct RateAnswer {
    uint32_t value = 0, defaultValue = 0, minimum = 0, maximum = 0;
    int pair = 0; // 1 first choice, 2 second, 0 neither answered
};

// The second selector is asked when the first fails, and pair records which one answered so that
// Read can insist on matching halves.
RateAnswer AskRate(IZQBitrateInfoAndControl* rates, uint32_t first, uint32_t second)
{
    RateAnswer a;
    if (SUCCEEDED(rates->GetBitrate(&a.value, &a.defaultValue, &a.minimum, &a.maximum, first)))
        a.pair = 1;
    else if (SUCCEEDED(rates->GetBitrate(&a.value, &a.defaultValue, &a.minimum, &a.maximum, second)))
        a.pair = 2;
    return a;
}

} // namespace

ExportBitrate ExportBitrate::Read(IZQBitrateInfoAndControl* rates)
{
    ExportBitrate b;
    if (!rates)
        return b;
    const RateAnswer video = AskRate(rates, kVideoFirst, kVideoSecond);
    const RateAnswer audio = AskRate(rates, kAudioFirst, kAudioSecond);
    if (!video.pair || video.pair != audio.pair)
        return b;
    if (video.pair == 1) {
        b.mode = VideoAndAudio;
        b.video = video.value;
        b.audio = audio.value;
        b.total = video.value + audio.value;
        // The audio rate is added to the video limits too, so they compare directly with total.
        // Video at 6000000 and audio at 224000 give a total of 6224000.
        b.defaultValue = audio.value + video.defaultValue;
        b.minimum = audio.value + video.minimum;
        b.maximum = audio.value + video.maximum;
    } else {
        b.mode = Single;
        b.total = b.video = video.value;
        b.defaultValue = video.defaultValue;
        b.minimum = video.minimum;
        b.maximum = video.maximum;
    }
    return b;
}

void ExportBitrate::Apply(IZQBitrateInfoAndControl* rates) const
{
    if (!rates || mode == None)
        return;
    // In Single mode audio is 0 and the total passes unchanged. The subtraction is unsigned, so
    // total must not be below audio.
    const uint32_t value = total - audio;
    const HRESULT result = rates->SetBitrate(&value, mode == VideoAndAudio ? kVideoFirst : kVideoSecond);
    if (FAILED(result))
        LogPrintf(1, "ExportBitrate::Apply: the module refused %u bit/s (0x%08x)\n", value, unsigned(result));
}

int64_t ExportBitrate::EstimateFileSize(double seconds, float overhead) const
{
    // Written as a negation, the test also turns away a NaN length.
    if (mode != VideoAndAudio || total == 0 || !(seconds > 0))
        return -1;
    // The factor 0.125 turns bits into bytes: 6224000 bit/s over 60 seconds with overhead 1.1
    // gives about 51.3 million bytes.
    return static_cast<int64_t>(overhead * total * seconds * 0.125);
}

UINT ExportBitrate::FitToSize(uint32_t sizeUnits, double seconds, float overhead)
{
    // An empty range or a project without a sample rate has no length to
    // spread the size over.
    if (mode != VideoAndAudio || !(seconds > 0))
        return kFitNotPossible;
    // Converting sizeUnits to double first keeps the product from wrapping in 32 bits.
    const double bitsPerSecond = std::round(double(sizeUnits) * EXPORT_SIZE_UNIT * 8 / seconds);
    const double wanted = bitsPerSecond / overhead;
    if (wanted < minimum) {
        total = minimum;
        return kRaisedToMinimum;
    }
    if (wanted > maximum) {
        total = maximum;
        return kLoweredToMaximum;
    }
    total = static_cast<uint32_t>(wanted);
    return 0;
}

float ExportSizeOverhead(int32_t exportKind) { return exportKind == kWindowsMediaKind ? 1.18f : 1.1f; }
