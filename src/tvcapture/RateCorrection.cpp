// The rates a recording really had: the start of the video against the
// sound, the measured sample rate and frame rate after the recording, and
// the measured rate kept per audio device and nominal rate in the program
// ini, so that the next recording is written with it from the start. A
// measurement more than 2 % off the nominal rate comes from a broken run
// and is neither kept nor applied.
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "export/ZqvExport.h"
#include "platform/win32/Time.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/ExportCaptureProxy.h"
#include "tvcapture/RecordSink.h"
#include "tvcapture/UsageMinutes.h"
#include "video/VideoModeInterfaces.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// A fraction of the nominal rate: at 48000 Hz it leaves 960 Hz to either side.
constexpr double kMaxRateDeviation = 0.02;
constexpr const char* kCorrectSampleRateKey = "CorrectSampleRate";
// Milliseconds of the recording behind the stored rate, kept in the same section; the write
// methods compare it to decide whether a new measurement replaces the old one.
constexpr const char* kRecLengthKey = "RecLength";

// The filter's 24-byte rates record; zeros without one.
void ReadRecordStatistics(IBaseFilter* filter, uint32_t record[6])
{
    // The 24 bytes are the six words of record, which as a parameter is a mere pointer, so sizeof
    // would not give them. Callers test for 0 before they divide.
    std::memset(record, 0, 24);
    auto* statistics = QueryExportInterface<IJYRecordStatistics>(filter, IID_IJYRecordStatistics);
    if (!statistics)
        return;
    statistics->GetRecordStatistics(record);
    statistics->Release();
}

// A nominal rate of 0 or less is never plausible, nor is a measured 0, so an absent value cannot
// pass as a rate. Against 48000 Hz, 47500 passes (500 off, 960 allowed) and 44100 does not.
bool IsPlausibleRate(double measured, int32_t nominal)
{
    return nominal > 0 && std::abs(measured - nominal) <= kMaxRateDeviation * nominal;
}

// Numbers in the ini are written and read in the C locale.
std::string FormatRate(double rate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", rate);
    // "%f" writes no digit grouping, so the first match is the decimal point.
    if (const char* point = std::localeconv()->decimal_point; point && *point != '.')
        if (char* found = std::strchr(text, *point))
            *found = '.';
    return text;
}

// Gives 0.0 for text that does not begin with a number, which the readers below take as "nothing
// stored".
double ParseRate(const char* text)
{
    char* end = nullptr;
    // strtod follows the locale; the ini holds a C-locale number.
    std::string copy = text;
    // Under a locale with a decimal comma strtod would stop at the dot and read "44100.5" as
    // 44100.
    if (const char* point = std::localeconv()->decimal_point; point && *point != '.')
        for (char& c : copy)
            if (c == '.')
                c = *point;
    const double value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() ? 0.0 : value;
}

// The fallback also serves when there is no ini access, so callers need no check of their own. The
// buffer holds at most 127 characters of a value.
std::string ReadIni(const std::string& section, const char* key, const char* fallback)
{
    char buffer[128] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText(section.c_str(), key, fallback, buffer, sizeof buffer);
    else
        std::snprintf(buffer, sizeof buffer, "%s", fallback);
    return buffer;
}

void WriteIni(const std::string& section, const char* key, const std::string& value)
{
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText(section.c_str(), key, value.c_str());
}

// A device name as a section of the program ini: brackets would end the
// section's header early and the section would never be found again.
std::string IniSectionName(std::string name)
{
    // "Mic [USB]" becomes "Mic _USB_". Reads and writes must both pass through here to meet in the
    // same section.
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '[' || c == ']'; }, '_');
    return name;
}

const char* UsageMinutesKey(int type)
{
    // Indexed by the callers' type, 0 to 4: another order would add minutes to the wrong counter.
    // UsageMinutesKey answers null for a type outside the table.
    static const char* const keys[] = {"VCR_RecordMinutes_Normal", "VCR_RecordMinutes_Timeshift", "VCR_PreviewMinutes",
                                       "AnalogCap_RecordMinutes", "AnalogCap_PreviewMinutes"};
    return type >= 0 && type < int(std::size(keys)) ? keys[type] : nullptr;
}

} // namespace

// An unknown type, a null section, no ini access and an entry that is not a number all read as 0
// minutes.
int GetUsageMinutes(const char* section, int type)
{
    const char* key = UsageMinutesKey(type);
    if (!key || !section || !GetProgramIniAccess())
        return 0;
    return int(std::strtol(ReadIni(IniSectionName(section), key, "0").c_str(), nullptr, 10));
}

// Adds to the stored total by reading it and writing back the sum: "90" and 30 more minutes give
// "120". Less than one minute leaves the ini untouched.
void AddCaptureMinutes(const char* section, int type, int minutes)
{
    const char* key = UsageMinutesKey(type);
    if (!key || !section || minutes < 1)
        return;
    WriteIni(IniSectionName(section), key, std::to_string(GetUsageMinutes(section, type) + minutes));
}

// Device name and nominal rate together form the key, as in "Line In | 48000", so each rate of a
// device keeps its own measurement. The rate readers and writers all build their section here.
std::string CDirectShowController::RateSection(int32_t nominalRate) const
{
    char text[1200];
    std::snprintf(text, sizeof text, "%s | %d", m_audioDeviceName.c_str(), int(nominalRate));
    return IniSectionName(text);
}

// Turns the two start times into whole video frames for the writer to insert, negative when the
// video began first. With audio[5] = 5000, audio[2] = 22050 at 44100 Hz, video[5] = 5100 and a
// frame time of 400000, the starts are 4500 and 5060 ms; the 560 ms between them make 14 frames.
int64_t StartFramesToInsert(const uint32_t audio[6], const uint32_t video[6], uint32_t audioFrequency,
                            int64_t frameTime)
{
    if (!audioFrequency)
        return 0;
    // The time the samples in audio[2] take is taken off the noted start. The 64-bit factor keeps
    // the product from overflowing 32 bits.
    const int64_t audioStart = int64_t(audio[5]) - int64_t(audio[2] * 1000ull / audioFrequency);
    // Frame times count in 100 ns units, so 10'000 of them are a millisecond.
    const int64_t videoStart = int64_t(video[5]) - frameTime / 10'000;
    const int64_t inserted = frameTime ? (videoStart - audioStart) * 10'000 / frameTime : 0;
    LogPrintf(1, "AdjustVideoStart: Corrected StartTimes Audio %ld Video %ld, diff in ms %ld, inserted Frames %ld\n",
              long(audioStart), long(videoStart), long(videoStart - audioStart), long(inserted));
    return inserted;
}

// Returns S_FALSE, with m_startAdjusted still false, while a start time is unknown;
// ApplyRendererFrameOffset can then try again later.
HRESULT CDirectShowController::AdjustVideoStart()
{
    // Cleared before the early returns, so that SendRendererOffset reports 0 frames until a start
    // has been worked out.
    m_insertedStartFrames = 0;
    if (!m_audioRecordFrequency)
        return S_FALSE;
    uint32_t audio[6], video[6];
    ReadRecordStatistics(m_audioStatistics, audio);
    ReadRecordStatistics(m_videoStatistics, video);
    if (!audio[5] || !video[5] || !audio[2])
        return S_FALSE;
    LogPrintf(1, "AdjustVideoStart: StartTime Audio %d StartTime Video %d\n", int(audio[5]), int(video[5]));
    const int64_t inserted = StartFramesToInsert(audio, video, m_audioRecordFrequency,
                                                 m_currentFormat.info.AvgTimePerFrame);
    if (auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer()))
        zqv->SetInsertStartFrames(int32_t(inserted));
    // Set whatever the writer is; it ends the attempts made from GetRecordPosition until
    // SetupRecord clears it for the next recording.
    m_startAdjusted = true;
    m_insertedStartFrames = int32_t(inserted);
    return S_OK;
}

bool CDirectShowController::RendererOffsetDue()
{
    const DWORD now = GetTickCount();
    if (m_rendererOffsetTimer == 0)
        m_rendererOffsetTimer = now ? now : 1;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000300
    // it is 0x400, 1024 ms.
    return now - m_rendererOffsetTimer >= 1000;
}

// Goes from the preview's video mode to its renderer filter and from there to the status
// interface, releasing each interface once the next has been asked for.
HRESULT CDirectShowController::SendRendererOffset()
{
    IZqDShowVideoMode* mode = nullptr;
    HRESULT hr = m_previewRenderer
                     ? m_previewRenderer->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&mode))
                     : E_POINTER;
    if (FAILED(hr) || !mode)
        return FAILED(hr) ? hr : E_POINTER;
    IUnknown* renderer = nullptr;
    hr = mode->GetRendererFilter(&renderer);
    mode->Release();
    if (FAILED(hr) || !renderer)
        return FAILED(hr) ? hr : E_POINTER;
    IZQStatus* status = nullptr;
    renderer->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status));
    renderer->Release();
    // The pointer began as null, so this test stands in for the QueryInterface result.
    if (!status)
        return E_POINTER;
    LogPrintf(1, "VMR9ConnSettings -> OffsetFrames = %d\n", int(m_insertedStartFrames));
    int32_t offset[3] = {3, 30, m_insertedStartFrames};
    status->SetStatus(offset, sizeof offset, 0);
    status->Release();
    return S_OK;
}

// A recording without a preview has its start matched all the same: the
// writer inserts the frames, only the renderer's offset needs a renderer.
HRESULT CDirectShowController::ApplyRendererFrameOffset()
{
    // GetRecordPosition calls this while the start is unmatched; the timer holds the attempts at
    // least a second apart.
    if (m_startAdjusted || !RendererOffsetDue())
        return S_OK;
    AdjustVideoStart();
    // Zero makes RendererOffsetDue start a new wait, should the start times have been missing this
    // time.
    m_rendererOffsetTimer = 0;
    return m_previewRenderer && !m_kernelStreaming ? SendRendererOffset() : S_OK;
}

// Sets the rates a finished recording is credited with. An encoder behind the proxy interface is
// asked for its own averages; for the ZQV writer they come from the statistics filters' counts and
// times. Without a writer or either filter the earlier values stand.
void CDirectShowController::CalculateCorrectAudioSampleRateAndVideoFrameRate(int, int)
{
    if (!m_writer || !m_videoStatistics || !m_audioStatistics)
        return;
    const int64_t frameTime = m_currentFormat.info.AvgTimePerFrame;
    GUID format{};
    GetRecordFormatId(&format);
    if (auto* proxy = QueryExportInterface<IZQCaptureVideoExportProxy>(m_writer, IID_IZQCaptureVideoExportProxy)) {
        double sampleRate = 0, frameRate = 0;
        // Both averages have to be there, otherwise both fields fall back to the nominal rates, so
        // measured and nominal values are not mixed.
        if (SUCCEEDED(proxy->GetAverageSampleRate(&sampleRate, 0)) &&
            SUCCEEDED(proxy->GetAverageFrameRate(&frameRate, 0))) {
            m_correctedWaveFrequency = sampleRate;
            m_syncFrameRate = frameRate;
            LogPrintf(1,
                      "CalculateCorrectAudioSampleRateAndVideoFrameRate (MPG): real WAVE SamplingRate %d, real Video "
                      "FrameRate %d\n",
                      int(sampleRate), int(frameRate));
        } else {
            m_correctedWaveFrequency = m_audioRecordFrequency;
            m_syncFrameRate = FrameRateFromDuration(frameTime);
        }
        proxy->Release();
        return;
    }
    auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer());
    if (!zqv)
        return;
    // The nominal rates go in first and remain wherever nothing was measured below.
    m_correctedWaveFrequency = m_audioRecordFrequency;
    m_syncFrameRate = frameTime ? 10'000'000.0 / double(frameTime) : 0;
    // Signed, since more frames may have been dropped than inserted.
    const int64_t netInserted = int64_t(zqv->InsertedFrames()) - int64_t(zqv->DroppedFrames());
    uint32_t audio[6], video[6];
    ReadRecordStatistics(m_audioStatistics, audio);
    ReadRecordStatistics(m_videoStatistics, video);
    if (video[1])
        m_measuredVideoFrameRate = video[0] * 1000.0 / video[1];
    double writerCorrected = 0;
    // Bit 1 of m_syncMode allows the measured audio rate; bit 2 merely adds the writer's frame
    // rate to the log.
    if ((m_syncMode & 1) && audio[1]) {
        if ((m_syncMode & 2) && video[1])
            writerCorrected = (double(video[0]) + double(netInserted)) * 1000.0 / video[1];
        // Samples over milliseconds: 2,881,000 samples in 60,000 ms give 48016.67 Hz. The factor
        // 1000.0 makes the product a double, beyond 32-bit overflow.
        m_correctedWaveFrequency = audio[0] * 1000.0 / audio[1];
    }
    LogPrintf(1, "CalculateCorrectAudioSampleRateAndVideoFrameRate (ZQV): number WAVE samples %d REC TIME: %d\n",
              int(audio[0]), int(audio[1]));
    LogPrintf(1, "CalculateCorrectAudioSampleRateAndVideoFrameRate (ZQV): m_dCorrectedWaveFrequency %f\n",
              m_correctedWaveFrequency);
    LogPrintf(1, "CalculateCorrectAudioSampleRateAndVideoFrameRate (ZQV): number VIDEO samples %d REC TIME: %d\n",
              int(video[0]), int(video[1]));
    LogPrintf(1, "CalculateCorrectAudioSampleRateAndVideoFrameRate (ZQV): number VIDEO samples + Lev2Diff %d\n",
              int(video[0] + netInserted));
    LogPrintf(
        1,
        "CalculateCorrectAudioSampleRateAndVideoFrameRate (ZQV): filter corrected rate %f - writer corrected rate "
        "%f\n",
        m_measuredVideoFrameRate, writerCorrected);
}

// Keeps the rate held in m_correctedWaveFrequency, so
// CalculateCorrectAudioSampleRateAndVideoFrameRate has to run first. The device name is part of
// the section, so nothing is stored without one.
void CDirectShowController::WriteCorrectAudioSampleRateToINI()
{
    const int32_t nominal = int32_t(m_recordWaveFormat.nSamplesPerSec);
    if (!nominal || m_audioDeviceName.empty() || !IsZqvRecord())
        return;
    uint32_t audio[6], video[6];
    ReadRecordStatistics(m_audioStatistics, audio);
    ReadRecordStatistics(m_videoStatistics, video);
    const uint32_t length = std::max(audio[1], video[1]);
    const std::string section = RateSection(nominal);
    const auto stored = uint32_t(std::strtoul(ReadIni(section, kRecLengthKey, "0").c_str(), nullptr, 10));
    if (!IsPlausibleRate(m_correctedWaveFrequency, nominal)) {
        LogPrintf(1, "WriteCorrectAudioSampleRateToINI: %f Hz lies more than 2%% from %d Hz, not stored",
                  m_correctedWaveFrequency, int(nominal));
        // Back to nominal, so that later users of the field do not pick up the rejected
        // measurement.
        m_correctedWaveFrequency = nominal;
        return;
    }
    // No length stored yet means the first measurement for this device and rate. The resource text
    // is a format and must take the name, then the rate.
    if (stored == 0)
        LogPrintf(1, LoadStringChecked(6565).c_str(), m_audioDeviceName.c_str(), int(nominal));
    if (stored < length) {
        LogPrintf(1, "WriteCorrectAudioSampleRateToINI (%dHz / %dms)", int(m_correctedWaveFrequency), int(audio[1]));
        WriteIni(section, kCorrectSampleRateKey, FormatRate(m_correctedWaveFrequency));
        WriteIni(section, kRecLengthKey, std::to_string(audio[1]));
    }
}

// Overwrites m_correctedWaveFrequency only with a plausible stored rate; callers therefore set
// their default beforehand, as SetupRecord does with the nominal rate.
void CDirectShowController::ReadCorrectAudioSampleRateFromINI()
{
    const int32_t nominal = int32_t(m_recordWaveFormat.nSamplesPerSec);
    const double stored = ParseRate(ReadIni(RateSection(nominal), kCorrectSampleRateKey, "0.0").c_str());
    if (stored == 0)
        return;
    if (!IsPlausibleRate(stored, nominal)) {
        LogPrintf(1, "ReadCorrectAudioSampleRateFromINI: %f Hz lies more than 2%% from %d Hz, not applied", stored,
                  int(nominal));
        return;
    }
    m_correctedWaveFrequency = stored;
    TracePrintf("ReadCorrectAudioSampleRateFromINI: INI SAMPLERATE!!!  %lf\n", stored);
}

// Closes the recording's file and detaches the writer from the sink. It returns S_OK even when
// there was no writer to close.
HRESULT CDirectShowController::SetAndRewriteSampleRate()
{
    if (m_writer) {
        if (auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer())) {
            // A plausible rate from the ini takes precedence over the one in the field, so a new
            // measurement has to be written to the ini before this call.
            ReadCorrectAudioSampleRateFromINI();
            zqv->SetAndRewriteSampleRate(int32_t(std::lround(m_correctedWaveFrequency)));
            LogPrintf(1, "SetAndRewriteSampleRate (%f)", m_correctedWaveFrequency);
        }
        // The rate is handed over before this, while the writer still has its file open.
        Writer()->CloseWriter();
        if (m_dsCaptureControl)
            m_dsCaptureControl->SetWriter(nullptr);
    }
    m_recordFileName.clear();
    m_recordPath.clear();
    // Reached without a writer too, so the sink is detached here in either case before its
    // interface is released.
    if (m_dsCaptureControl) {
        m_dsCaptureControl->SetWriter(nullptr);
        SafeRelease(m_dsCaptureControl);
    }
    return S_OK;
}

// Returns 0.0 both for no stored rate and for an implausible one, and leaves
// m_correctedWaveFrequency alone.
double CDirectShowController::ReadCorrectSampleRate(int32_t nominalRate)
{
    const double stored = ParseRate(ReadIni(RateSection(nominalRate), kCorrectSampleRateKey, "0.0").c_str());
    return IsPlausibleRate(stored, nominalRate) ? stored : 0.0;
}

void CDirectShowController::WriteCorrectSampleRate(int32_t nominalRate, double measuredRate, int32_t lengthMs)
{
    const std::string section = RateSection(nominalRate);
    const long stored = std::strtol(ReadIni(section, kRecLengthKey, "0").c_str(), nullptr, 10);
    // A recording of equal length still replaces the stored rate. The test also applies to a
    // measured rate of 0, which clears the entry.
    if (lengthMs < stored)
        return;
    if (measuredRate != 0 && !IsPlausibleRate(measuredRate, nominalRate)) {
        LogPrintf(1, "WriteCorrectSampleRate: %f Hz lies more than 2%% from %d Hz, not stored", measuredRate,
                  int(nominalRate));
        return;
    }
    // A cleared entry gets length 0, so that the next measurement is accepted however short it is.
    if (measuredRate == 0)
        lengthMs = 0;
    LogPrintf(1, "WriteCorrectAudioSampleRateToINI (%f Hz / %d ms)", measuredRate, int(lengthMs));
    WriteIni(section, kCorrectSampleRateKey, FormatRate(measuredRate));
    WriteIni(section, kRecLengthKey, std::to_string(lengthMs));
}

// Allocates the array with new[] and leaves it to the caller to delete[]. *rates must be null on
// entry; a return of 0 means nothing was allocated. Entries without a usable rate are 0.0.
int CDirectShowController::ReadCorrectSampleRates(double** rates, const double* nominalRates, int count)
{
    if (!rates || *rates || !nominalRates || count <= 0)
        return 0;
    *rates = new double[size_t(count)];
    for (int i = 0; i < count; ++i)
        (*rates)[i] = ReadCorrectSampleRate(int32_t(nominalRates[i]));
    return 1;
}

// Both arrays run in parallel over count entries. Each rate is judged by itself in
// WriteCorrectSampleRate, so one rejected entry does not hold back the others.
void CDirectShowController::WriteCorrectSampleRates(const double* measuredRates, const double* nominalRates, int count,
                                                    int32_t lengthMs)
{
    if (!measuredRates || !nominalRates || count <= 0 || lengthMs == 0)
        return;
    for (int i = 0; i < count; ++i)
        WriteCorrectSampleRate(int32_t(nominalRates[i]), measuredRates[i], lengthMs);
}
