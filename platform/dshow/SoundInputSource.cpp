/*
 * Captures PCM from one sound input and pushes it downstream in blocks of equal length. Run opens
 * the input, whose thread hands its bytes to Take; Take gathers them in m_pending and passes each
 * full block to the pin's Send, which copies it into a media sample stamped by the running frame
 * count. Stop and Pause close the input before the base class changes state. The format is guarded
 * by the filter lock and the open input with its pending bytes by m_inputLock; Take holds the
 * second while it asks for the first.
 */
#include "platform/dshow/SoundInputSource.h"

#include "platform/com/Com.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/ReferenceClock.h"

#include <algorithm>
#include <cstring>

namespace {

WAVEFORMATEX PcmFormat(WORD channels, DWORD rate)
{
    // One frame is two bytes for each channel: stereo at 48000 Hz gives an align of 4 and 192000
    // bytes per second.
    const WORD align = WORD(2 * channels);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

// The wave format a media type carries, when it is PCM.
bool FormatOf(const AM_MEDIA_TYPE& type, WAVEFORMATEX* format)
{
    // The two-byte cbSize at the end may be missing, so a format block two bytes shorter than the
    // structure is accepted. It is not copied below either and stays zero.
    if (type.majortype != MEDIATYPE_Audio || type.subtype != MEDIASUBTYPE_PCM ||
        type.formattype != FORMAT_WaveFormatEx || !type.pbFormat || type.cbFormat < sizeof(WAVEFORMATEX) - 2)
        return false;
    *format = WAVEFORMATEX{};
    std::memcpy(format, type.pbFormat, sizeof(WAVEFORMATEX) - 2);
    return true;
}

} // namespace

class CSoundInputSource::OutputPin final : public CCaptureOutputPin {
public:
    explicit OutputPin(CSoundInputSource& source)
        : CCaptureOutputPin(source, "Capture", PIN_CATEGORY_CAPTURE), m_source(source)
    {
    }
    // Any offered format, taken while the filter is stopped.
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        WAVEFORMATEX format{};
        if (!FormatOf(*type, &format) || !IsOfferedFormat(format))
            return VFW_E_INVALIDMEDIATYPE;
        if (m_source.State() != State_Stopped)
            return VFW_E_WRONG_STATE;
        std::lock_guard lock(m_source.FilterLock());
        // The format is rebuilt from channels and rate alone, since IsOfferedFormat does not look
        // at the block align or byte rate the caller filled in.
        m_source.m_format = PcmFormat(format.nChannels, format.nSamplesPerSec);
        return S_OK;
    }
    int CapabilityCount() override { return 1; }
    int CapabilityBytes() override { return sizeof(AUDIO_STREAM_CONFIG_CAPS); }
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        // The ranges repeat the limits in IsOfferedFormat: one or two channels, 16 bits, 8000 to
        // 96000 Hz. Change both together.
        return SingleAudioStreamCaps(index, type, caps, {MEDIATYPE_Audio, 1, 2, 1, 16, 16, 16, 8000, 96000, 1});
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        // The pin offers one type, the format set at the moment; S_FALSE tells the caller that the
        // list has ended.
        return index == 0 ? MakePcmMediaType(m_source.Format(), type) : S_FALSE;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        WAVEFORMATEX format{};
        const WAVEFORMATEX own = m_source.Format();
        // A type must equal the set format in all but cbSize. Another rate is refused here even if
        // it is an offered one, until SetFormat has chosen it.
        return FormatOf(type, &format) && std::memcmp(&format, &own, sizeof(WAVEFORMATEX) - 2) == 0 ? S_OK : S_FALSE;
    }

    // Whole frames of the bytes, stamped from the frame `first` on.
    HRESULT Send(const uint8_t* data, size_t bytes, uint64_t first, const WAVEFORMATEX& format)
    {
        if (!IsConnected())
            return S_FALSE;
        IMediaSample* sample = FreeSample();
        if (!sample)
            return VFW_E_TIMEOUT;
        BYTE* target = nullptr;
        sample->GetPointer(&target);
        // The block is cut to what the sample holds and then to whole frames, so that no frame is
        // split between samples.
        bytes = std::min(bytes, size_t(sample->GetSize()));
        bytes -= bytes % format.nBlockAlign;
        std::memcpy(target, data, bytes);
        sample->SetActualDataLength(LONG(bytes));
        const uint64_t frames = bytes / format.nBlockAlign;
        // Both times come from the total frame count instead of a sum of block lengths, so
        // rounding does not add up. At 48000 Hz a block of 1920 frames from frame 1920 on runs
        // from 400000 to 800000, in units of 100 ns.
        const REFERENCE_TIME start = REFERENCE_TIME(first * kReferenceTimePerSecond / format.nSamplesPerSec);
        const REFERENCE_TIME stop = REFERENCE_TIME((first + frames) * kReferenceTimePerSecond / format.nSamplesPerSec);
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        const HRESULT hr = Deliver(sample);
        sample->Release();
        return hr;
    }

protected:
    LONG SampleBytes() override
    {
        // This is the same sum as the block size in Take, so that a block fits one sample: 192000
        // bytes per second give 7680 bytes.
        const WAVEFORMATEX format = m_source.Format();
        return LONG(format.nAvgBytesPerSec * kBlockMilliseconds / 1000);
    }

private:
    CSoundInputSource& m_source;
};

// Members are built in the order of their declaration, so m_pin exists before m_format is set and
// its constructor must not ask for the format.
CSoundInputSource::CSoundInputSource(UINT device)
    : CBaseFilter("Audio Capture", CLSID_SoundInputSource), m_device(device), m_pin(std::make_unique<OutputPin>(*this)),
      m_format(PcmFormat(2, 48000))
{
}

// The input's callback holds a bare pointer to this object, so the input has to be closed before
// the members go.
CSoundInputSource::~CSoundInputSource() { Close(); }

CBasePin* CSoundInputSource::PinAt(int index) { return index == 0 ? m_pin.get() : nullptr; }

WAVEFORMATEX CSoundInputSource::Format() const
{
    // Take comes here with m_inputLock held. A thread that holds the filter lock must therefore
    // not wait for m_inputLock, or the two could block each other.
    std::lock_guard lock(const_cast<CSoundInputSource*>(this)->FilterLock());
    return m_format;
}

bool CSoundInputSource::IsOfferedFormat(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16 &&
           (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec >= 8000 &&
           format.nSamplesPerSec <= 96000;
}

// The input's thread may be waiting for the lock in Take: it is let go of
// before the input is closed, which waits for that thread.
void CSoundInputSource::Close()
{
    // Once m_input is empty, a Take that was waiting returns without sending. A second Close finds
    // nothing to do.
    std::unique_ptr<IAudioInputBackend> input;
    {
        std::lock_guard lock(m_inputLock);
        input = std::move(m_input);
        m_pending.clear();
    }
    if (input)
        input->Close();
}

HRESULT CSoundInputSource::Stop()
{
    Close();
    return CBaseFilter::Stop();
}

HRESULT CSoundInputSource::Pause()
{
    // A paused filter captures nothing; the next Run opens the input afresh and counts frames from
    // zero.
    Close();
    return CBaseFilter::Pause();
}

HRESULT CSoundInputSource::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    if (FAILED(hr))
        return hr;
    std::unique_ptr<IAudioInputBackend> input = OpenAudioInputBackend(m_device);
    // The filter stays in the running state when the input cannot be opened, and the caller still
    // gets the base class's success code; the event is what reports the loss.
    if (!input || !input->Open(Format(), [this](const uint8_t* data, size_t bytes) { Take(data, bytes); })) {
        // A device gone or taken by another program records nothing.
        NotifyEvent(EC_DEVICE_LOST, LONG_PTR(static_cast<IUnknown*>(static_cast<IBaseFilter*>(this))), 0);
        return hr;
    }
    {
        std::lock_guard lock(m_inputLock);
        m_frames = 0;
        m_pending.clear();
        // The input is stored before it is set running, because Take drops whatever arrives while
        // m_input is empty.
        m_input = std::move(input);
        m_input->SetRunning(true);
    }
    return hr;
}

// Runs on the input's thread. With blocks of 7680 bytes, 3000 pending and 10000 new ones make
// 13000: one block goes out and 5320 bytes wait for the next call.
void CSoundInputSource::Take(const uint8_t* data, size_t bytes)
{
    std::lock_guard lock(m_inputLock);
    if (!m_input)
        return;
    const WAVEFORMATEX format = Format();
    const size_t block = size_t(format.nAvgBytesPerSec) * kBlockMilliseconds / 1000;
    m_pending.insert(m_pending.end(), data, data + bytes);
    size_t sent = 0;
    for (; m_pending.size() - sent >= block; sent += block) {
        m_pin->Send(m_pending.data() + sent, block, m_frames, format);
        // The count moves on even if Send delivered nothing, so a lost block leaves a gap in time
        // and later blocks keep their true stamps.
        m_frames += block / format.nBlockAlign;
    }
    // The sent bytes are removed once after the loop, which spares moving the remainder for each
    // block.
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(sent));
}

std::vector<int> RegisterSoundInputDevices()
{
    std::vector<int> ids;
    for (UINT device = 0; device < GetAudioInputDeviceCount(); ++device) {
        // Unlisted inputs are skipped but keep their index, so a device index need not match a
        // position in the returned ids.
        if (!IsAudioInputDeviceListed(device))
            continue;
        const std::string name = GetAudioInputDeviceName(device);
        ids.push_back(
            RegisterCaptureDevice({CLSID_AudioInputDeviceCategory,
                                   "@device:cm:" + GuidToString(CLSID_AudioInputDeviceCategory) + "\\wave:" + name,
                                   name,
                                   CLSID_SoundInputSource,
                                   [device](REFIID iid, void** object) -> HRESULT {
                                       // The inputs share one class id, so the lambda carries the
                                       // device index. Releasing the creator's reference leaves
                                       // the caller's as the one that counts, and frees the source
                                       // if the interface was refused.
                                       auto* source = new CSoundInputSource(device);
                                       const HRESULT hr = source->QueryInterface(iid, object);
                                       source->Release();
                                       return hr;
                                   },
                                   {}}));
    }
    return ids;
}
