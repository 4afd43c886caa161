/*
 * Builds the PCM format a recording wants and tests it against the list its sound pin offers.
 * SetRecordWaveFormat passes the first function's result to the second, shows the message if there
 * is one, and throws on a failure code before anything is set on the pin. Neither function keeps
 * state or touches the device.
 */
#include "tvcapture/RecordAudioFormat.h"

#include "core/ResourceString.h"

#include <cstdio>
#include <cstring>

namespace {

// The rate the device lacks, with the rates it has; the channel layout it
// has the rate in only; any other mismatch. Each with the recorder's code
// beside the dialog's.
constexpr UINT kRateMissing = 5143, kChannelsMissing = 9241, kRecorderChannelsMissing = 9240, kFormatMissing = 9238,
               kRecorderFormatMissing = 9239;
constexpr UINT kOneChannel = 8522, kTwoChannels = 5532;
// Each code has the top bit set, so FAILED() holds for it and the set-up ends.
constexpr HRESULT kRateCode = static_cast<HRESULT>(0x80071417u), kRecorderRateCode = static_cast<HRESULT>(0x8007141Cu),
                  kChannelsCode = static_cast<HRESULT>(0x80072419u),
                  kRecorderChannelsCode = static_cast<HRESULT>(0x80072418u),
                  kFormatCode = static_cast<HRESULT>(0x80072416u),
                  kRecorderFormatCode = static_cast<HRESULT>(0x80072417u);

// Any count other than 1 gets the two-channel name.
std::string ChannelModeName(WORD channels) { return LoadStringChecked(channels == 1 ? kOneChannel : kTwoChannels); }

} // namespace

WAVEFORMATEX WantedRecordWaveFormat(const WAVEFORMATEX& current, int32_t presetRate)
{
    WAVEFORMATEX wanted{};
    wanted.wFormatTag = WAVE_FORMAT_PCM;
    // A pin that reported no format arrives here with zeros and gets stereo.
    wanted.nChannels = current.nChannels ? current.nChannels : 2;
    wanted.nSamplesPerSec = presetRate > 0 ? DWORD(presetRate) : current.nSamplesPerSec;
    wanted.wBitsPerSample = 16;
    // Two bytes per sample: stereo gives 4, and at 48000 Hz 192000 bytes a second. Both must be
    // exact, as CheckRecordAudioFormat compares bytes.
    wanted.nBlockAlign = WORD(wanted.nChannels * 2);
    wanted.nAvgBytesPerSec = wanted.nSamplesPerSec * wanted.nBlockAlign;
    return wanted;
}

RecordAudioFormatCheck CheckRecordAudioFormat(const std::vector<WAVEFORMATEX>& offered, const WAVEFORMATEX& wanted,
                                              bool soundOfVideoDevice, bool recorderMode)
{
    RecordAudioFormatCheck check;
    if (offered.empty()) {
        // No message goes with this code, so the set-up fails without a dialog.
        check.code = E_FAIL;
        return check;
    }
    if (!soundOfVideoDevice)
        return check;
    // The two "missing" flags start true and fall at the first format that has the rate or the
    // channel count.
    bool match = false, rateMissing = true, channelsMissing = true;
    for (const WAVEFORMATEX& format : offered) {
        match = match || std::memcmp(&format, &wanted, WAVEFORMATEX_BYTES) == 0;
        rateMissing = rateMissing && format.nSamplesPerSec != wanted.nSamplesPerSec;
        channelsMissing = channelsMissing && format.nChannels != wanted.nChannels;
    }
    if (match)
        return check;
    char text[1024] = {};
    if (rateMissing) {
        std::string rates;
        for (const WAVEFORMATEX& format : offered) {
            char rate[24];
            std::snprintf(rate, sizeof rate, "%ld, ", long(format.nSamplesPerSec));
            rates += rate;
        }
        // Drops the last ", "; offered is not empty here, so there is one. 32000 and 48000 give
        // "32000, 48000".
        rates.resize(rates.size() - 2);
        // The recorder asks the same; its code tells the caller the recorder failed.
        check.message = kRateMissing;
        check.code = recorderMode ? kRecorderRateCode : kRateCode;
        std::snprintf(text, sizeof text, LoadStringChecked(kRateMissing).c_str(), long(wanted.nSamplesPerSec),
                      rates.c_str());
    } else if (channelsMissing) {
        check.message = recorderMode ? kRecorderChannelsMissing : kChannelsMissing;
        check.code = recorderMode ? kRecorderChannelsCode : kChannelsCode;
        std::snprintf(text, sizeof text, LoadStringChecked(check.message).c_str(),
                      ChannelModeName(wanted.nChannels).c_str(),
                      ChannelModeName(wanted.nChannels == 1 ? 2 : 1).c_str());
    } else {
        // Rate and channel count both occur, but not in one matching format: 48000 mono and 44100
        // stereo against a wanted 48000 stereo end here.
        check.message = recorderMode ? kRecorderFormatMissing : kFormatMissing;
        check.code = recorderMode ? kRecorderFormatCode : kFormatCode;
        std::snprintf(text, sizeof text, "%s", LoadStringChecked(check.message).c_str());
    }
    check.text = text;
    return check;
}
