// The controller's answers to the capture dialog while it records: the
// streams' statistics, the ZQV writer's disk load and the planned length.
#include "core/InfoException.h"
#include "core/Logger.h"
#include "export/ZqvExport.h"
#include "tvcapture/DirectShowController.h"

#include <algorithm>
#include <cstring>

namespace {
// Fills the result from one GetStatistics call. A null control or a failed call gives a
// default-constructed StreamStatistics, so the callers below need no null test of their own.
CDirectShowController::StreamStatistics ReadStreamStatistics(IJYStatisticsControl* control)
{
    CDirectShowController::StreamStatistics statistics;
    uint32_t record[10] = {};
    if (!control || FAILED(control->GetStatistics(record)))
        return statistics;
    // The fields are copied byte by byte because the record is an array of 32-bit words, and a
    // wider field read through a cast pointer could be misaligned.
    std::memcpy(&statistics.position, record + STATISTICS_POSITION_WORD, sizeof statistics.position);
    std::memcpy(&statistics.bytes, record + STATISTICS_BYTES_WORD, sizeof statistics.bytes);
    statistics.delivered = record[0];
    return statistics;
}
} // namespace

CDirectShowController::StreamStatistics CDirectShowController::GetVideoStreamStats()
{
    return ReadStreamStatistics(m_videoStatisticsControl);
}

CDirectShowController::StreamStatistics CDirectShowController::GetAudioStreamStats()
{
    return ReadStreamStatistics(m_audioStatisticsControl);
}

HRESULT CDirectShowController::GetZqvWriterLoad(int32_t* current, double* maximum)
{
    // The writer is cast only while a ZQV recording is set. Any other writer makes the cast null
    // and the call fails with both outputs untouched.
    auto* zqv = IsZqvRecord() ? dynamic_cast<CJpegVideoExport*>(Writer()) : nullptr;
    if (!zqv || !current || !maximum)
        return E_FAIL;
    *current = zqv->GetAverageLoad();
    // A writer that has written nothing yet starts a new recording's maximum.
    if (zqv->VideoFramesWritten() == 0)
        m_peakWriterLoad = 0;
    // The peak survives between calls in m_peakWriterLoad, so the reported maximum cannot fall
    // within one recording.
    m_peakWriterLoad = std::max(m_peakWriterLoad, zqv->TakePeakLoad());
    *maximum = m_peakWriterLoad;
    return S_OK;
}

void CDirectShowController::SetTimeLimit(double seconds)
{
    // The refusal arrives as an exception, which ends here as a log line. The caller gets no
    // result.
    try {
        CheckDiscCapacity(seconds, 0);
    } catch (const CInfoException& failure) {
        LogPrintf(2, "SetTimeLimit: the disc preset cannot hold %.0f s (0x%.8x)\n", seconds,
                  unsigned(failure.GetResult()));
    }
}
