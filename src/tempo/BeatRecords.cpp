/*
 * Writes pitch marks as records into an effect's parameter buffer, which the writer locks on
 * construction and releases on destruction. Each Append continues behind the last record and then
 * publishes the new total in the count parameter.
 */
#include "tempo/BeatRecords.h"

#include "audiofx/AudioEffect.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kStrong = 0.1f;

// The mark's kind: unvoiced, the first voiced one after unvoiced marks, voiced.
int32_t KindOf(const PitchMark& m) { return m.strength <= 0 ? 0 : (m.strength < 1 ? 1 : 2); }

} // namespace

BeatRecordWriter::BeatRecordWriter(CAudioEffect* effect, int32_t sampleRate)
    : m_effect(effect && effect->LockParameterBuffer(kBuffer) ? effect : nullptr),
      m_rate(sampleRate > 0 ? sampleRate : 44100)
{
    if (m_effect)
        m_effect->SetParameterValueById(kCountParameter, 0);
}

BeatRecordWriter::~BeatRecordWriter()
{
    if (m_effect)
        m_effect->ReleaseParameterBuffer(kBuffer);
}

void BeatRecordWriter::Append(std::span<const PitchMark> marks)
{
    if (!m_effect)
        return;
    CAudioParameterBuffer* buffer = m_effect->LockParameterBuffer(kBuffer);
    for (const PitchMark& m : marks) {
        // Spans may overlap earlier ones, as marks already written are skipped; marks out of order
        // would be dropped the same way.
        if (m.position <= m_lastPosition)
            continue;
        const auto at = static_cast<int32_t>(m_count * sizeof(BeatRecord));
        if (at + static_cast<int32_t>(sizeof(BeatRecord)) > buffer->SizeBytes())
            buffer->Resize(buffer->SizeBytes() + kGrowBytes);
        const double beat = m.position + std::clamp(static_cast<double>(m.fraction), -1.0, 1.0);
        BeatRecord r;
        r.position = m.position;
        // This is in beats per second: marks 22050 frames apart at 44100 give 2. The first mark is
        // measured from 0.
        r.tempo = beat > m_previous ? static_cast<float>(m_rate / (beat - m_previous)) : 0.0f;
        r.kind = KindOf(m);
        r.strong = m.strength >= kStrong ? 1 : 0;
        // The pointer is fetched for each record, since a Resize may have moved the data.
        std::memcpy(buffer->GetData(at + static_cast<int32_t>(sizeof r)) + at, &r, sizeof r);
        m_previous = beat;
        m_lastPosition = m.position;
        ++m_count;
    }
    buffer->Unlock();
    m_effect->SetParameterValueById(kCountParameter, static_cast<float>(m_count));
}
