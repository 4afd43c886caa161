/*
 * Makes blocks of 16-bit PCM, a tone with clicks, and delivers each one when the simulated
 * hardware would have finished it. Two rates are at work: the nominal rate sets the format, the
 * block length and the sample times, while the real rate sets when blocks fall due on the graph
 * clock. Run notes the start time and starts the clocked job; each DeliverDue sends one block and
 * answers the next block's time. Unplug sets a flag that ends the job at its next step and reports
 * the loss to the graph.
 */
#include "platform/dshow/SimulatedAudioSource.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Half a millisecond at 48,000 frames a second.
constexpr int kClickFrames = 24;

uint64_t NominalBlockFrames(const SimulatedAudioSetup& setup)
{
    // 48,000 * 40 / 1000 = 1,920 frames; a fraction of a frame would be dropped.
    return uint64_t(setup.nominalRate) * CSimulatedAudioSource::kBlockMilliseconds / 1000;
}

} // namespace

class CSimulatedAudioSource::OutputPin final : public CCaptureOutputPin {
public:
    explicit OutputPin(CSimulatedAudioSource& source)
        : CCaptureOutputPin(source, "Capture", PIN_CATEGORY_CAPTURE), m_source(source)
    {
    }
    // One format: the device's own.
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        return CheckMediaType(*type) == S_OK ? S_OK : VFW_E_INVALIDMEDIATYPE;
    }
    int CapabilityCount() override { return 1; }
    int CapabilityBytes() override { return sizeof(AUDIO_STREAM_CONFIG_CAPS); }
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        const WAVEFORMATEX format = m_source.Format();
        return SingleAudioStreamCaps(index, type, caps,
                                     {MEDIATYPE_Audio, format.nChannels, format.nChannels, 1, 16, 16, 16,
                                      format.nSamplesPerSec, format.nSamplesPerSec, 1});
    }

    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        return index == 0 ? MakePcmMediaType(m_source.Format(), type) : S_FALSE;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        const WAVEFORMATEX own = m_source.Format();
        // Compares all but the last two bytes of WAVEFORMATEX, the count of extra bytes, which
        // plain PCM does not need. The length is tested first, so the comparison stays within the
        // caller's format block.
        return type.majortype == MEDIATYPE_Audio && type.subtype == MEDIASUBTYPE_PCM &&
                       type.formattype == FORMAT_WaveFormatEx && type.cbFormat >= sizeof(WAVEFORMATEX) - 2 &&
                       std::memcmp(type.pbFormat, &own, sizeof(WAVEFORMATEX) - 2) == 0
                   ? S_OK
                   : S_FALSE;
    }

    // The frames from `first` on, stamped in nominal time.
    HRESULT Send(uint64_t first, uint64_t count)
    {
        if (!IsConnected())
            return S_FALSE;
        IMediaSample* sample = FreeSample();
        if (!sample)
            return VFW_E_TIMEOUT;
        const SimulatedAudioSetup& setup = m_source.m_setup;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Cut to the whole frames that fit the sample, at two bytes for each channel.
        count = std::min<uint64_t>(count, uint64_t(sample->GetSize()) / (2u * setup.channels));
        auto* pcm = reinterpret_cast<int16_t*>(data);
        for (uint64_t i = 0; i < count; ++i)
            for (WORD c = 0; c < setup.channels; ++c)
                pcm[i * setup.channels + c] = SampleAt(first + i, setup);
        sample->SetActualDataLength(LONG(count * 2 * setup.channels));
        // Worked out from the frame number and not by adding durations, so rounding does not build
        // up: frame 1,920 at 48,000 starts at 400,000, 40 ms.
        const REFERENCE_TIME start = REFERENCE_TIME(first * kReferenceTimePerSecond / setup.nominalRate);
        const REFERENCE_TIME stop = REFERENCE_TIME((first + count) * kReferenceTimePerSecond / setup.nominalRate);
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        const HRESULT hr = Deliver(sample);
        sample->Release();
        return hr;
    }

protected:
    // Room for one block: 1,920 stereo frames take 7,680 bytes.
    LONG SampleBytes() override { return LONG(NominalBlockFrames(m_source.m_setup) * 2 * m_source.m_setup.channels); }

private:
    CSimulatedAudioSource& m_source;
};

CSimulatedAudioSource::CSimulatedAudioSource(SimulatedAudioSetup setup)
    : CBaseFilter("Simulated Audio Capture", CLSID_SimulatedAudioSource), m_setup(std::move(setup)),
      m_pin(std::make_unique<OutputPin>(*this)), m_clock([this](REFERENCE_TIME due) { return DeliverDue(due); })
{
    // The callback holds a bare pointer to this source, which is why the destructor detaches it.
    if (m_setup.plug)
        m_setup.plug->Attach(this, [this] { Unplug(); });
}

CSimulatedAudioSource::~CSimulatedAudioSource()
{
    if (m_setup.plug)
        m_setup.plug->Detach(this);
    m_clock.Stop();
}

CBasePin* CSimulatedAudioSource::PinAt(int index) { return index == 0 ? m_pin.get() : nullptr; }

WAVEFORMATEX CSimulatedAudioSource::Format() const
{
    // Two bytes for each channel: stereo gives 4, and at 48,000 frames 192,000 bytes a second.
    const WORD align = WORD(2 * m_setup.channels);
    return {WAVE_FORMAT_PCM, m_setup.channels, m_setup.nominalRate, m_setup.nominalRate * align, align, 16, 0};
}

HRESULT CSimulatedAudioSource::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    // Waits for a step under way, which takes the filter lock, so the caller must not hold that
    // lock.
    m_clock.Stop();
    return hr;
}

HRESULT CSimulatedAudioSource::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    m_clock.Stop();
    return hr;
}

HRESULT CSimulatedAudioSource::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    // After an unplug the state still changes, but no blocks come.
    if (!m_unplugged && !m_clock.Running()) {
        {
            std::lock_guard lock(FilterLock());
            m_runStart = GraphClockTime();
            // Due times are reckoned from m_runStart, so the block count starts again with it.
            m_blocks = 0;
        }
        m_clock.Start(RealTimeOfBlock(0));
    }
    return hr;
}

// Block b ends when the real rate has made its frames, after the late start.
REFERENCE_TIME CSimulatedAudioSource::RealTimeOfBlock(uint64_t block) const
{
    // A block is due at its end, when its frames exist. With 1,920 frames, a real rate of 50,000
    // and no skew, block 0 is due 384,000 units after the start and block 1 after 768,000.
    // Starting from the frame total keeps rounding from adding up.
    const uint64_t framesAtEnd = (block + 1) * NominalBlockFrames(m_setup);
    return m_runStart + m_setup.startSkew + REFERENCE_TIME(framesAtEnd * kReferenceTimePerSecond / m_setup.realRate);
}

REFERENCE_TIME CSimulatedAudioSource::DeliverDue(REFERENCE_TIME)
{
    // A negative answer ends the clocked job.
    if (m_unplugged)
        return -1;
    std::lock_guard lock(FilterLock());
    const uint64_t frames = NominalBlockFrames(m_setup);
    // The result is ignored and the frames count as made, so a block that could not be sent leaves
    // a gap in the sample times.
    m_pin->Send(m_frames, frames);
    m_frames += frames;
    return RealTimeOfBlock(++m_blocks);
}

void CSimulatedAudioSource::Unplug()
{
    // The exchange lets just the first call through, so the loss is reported once.
    if (m_unplugged.exchange(true))
        return;
    NotifyEvent(EC_DEVICE_LOST, LONG_PTR(static_cast<IUnknown*>(static_cast<IBaseFilter*>(this))), 0);
}

int16_t CSimulatedAudioSource::SampleAt(uint64_t frame, const SimulatedAudioSetup& setup)
{
    // The first 24 frames of each nominal second swing between 32000 and -32000, well above the
    // tone's peak of 12000, so that the click stands out.
    if (frame % setup.nominalRate < kClickFrames)
        return frame % 2 ? -32000 : 32000;
    // The phase comes from the frame number, so the tone runs on without a jump from block to
    // block.
    const double phase = 2 * std::numbers::pi * setup.toneHz * double(frame) / setup.nominalRate;
    return int16_t(std::lround(12000 * std::sin(phase)));
}
