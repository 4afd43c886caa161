/*
 * Plays received PCM through a bounded byte queue between two threads: Take appends what the input
 * pin receives, and Pull removes it when the output device asks. OnStateChanged opens the device
 * and sets the queue's limits; CloseDevice undoes both. m_queueLock guards the queue, m_blockAlign
 * and m_queueLimit.
 */
#include "platform/dshow/SoundRenderer.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ObjectMaker.h"

#include <algorithm>
#include <cstring>

namespace {

// The result points into the type's own format block and is valid only as long as that type is;
// null means it is not PCM.
const WAVEFORMATEX* SoundRendererFormatOf(const AM_MEDIA_TYPE& type)
{
    if (type.majortype != MEDIATYPE_Audio || type.subtype != MEDIASUBTYPE_PCM ||
        type.formattype != FORMAT_WaveFormatEx || !type.pbFormat || type.cbFormat < sizeof(WAVEFORMATEX))
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
}

} // namespace

CSoundRenderer::CSoundRenderer()
    : CBaseFilter("Default DirectSound Device", CLSID_DSoundRender),
      m_input(
          *this, "Audio Input pin (rendered)",
          [](const AM_MEDIA_TYPE& type) {
              const WAVEFORMATEX* format = SoundRendererFormatOf(type);
              return format && IsPlayableFormat(*format);
          },
          [this](const BYTE* data, LONG size) { return Take(data, size); })
{
}

CSoundRenderer::~CSoundRenderer() { CloseDevice(); }

void CSoundRenderer::OnStateChanged(FILTER_STATE state)
{
    if (state == State_Stopped) {
        CloseDevice();
        return;
    }
    // A device opened on pause is kept when the graph runs. The pin accepts only types that yield
    // a format, so the pointer followed below is not null.
    if (!m_device && m_input.IsConnected()) {
        const WAVEFORMATEX format = *SoundRendererFormatOf(m_input.ConnectionType());
        m_device = OpenAudioOutputBackend(0);
        if (m_device && !m_device->Open(format, [this](uint8_t* target, size_t bytes) { Pull(target, bytes); }))
            m_device.reset();
        std::lock_guard lock(m_queueLock);
        m_blockAlign = m_device ? format.nBlockAlign : 0;
        // The limit is rounded down to whole frames: 44100 bytes per second with an align of 4
        // give 22050, then 22048. Without a device the division by zero is skipped.
        m_queueLimit = m_device ? size_t(format.nAvgBytesPerSec) * kQueuedMs / 1000 / m_blockAlign * m_blockAlign : 0;
    }
    if (m_device)
        m_device->SetRunning(state == State_Running);
}

HRESULT CSoundRenderer::Take(const BYTE* data, LONG size)
{
    if (State() == State_Stopped)
        return VFW_E_WRONG_STATE;
    std::lock_guard lock(m_queueLock);
    if (!m_blockAlign || size <= 0)
        return S_OK; // no device: the sound goes nowhere, the stream goes on
    const size_t room = m_queueLimit - std::min(m_queueLimit, m_queue.size());
    // Only whole frames are taken, or the channels would shift. With room for 10 bytes and an
    // align of 4, 8 are queued and the rest is dropped, still with S_OK.
    const size_t taken = std::min(size_t(size), room) / m_blockAlign * m_blockAlign;
    m_queue.insert(m_queue.end(), data, data + taken);
    return S_OK;
}

void CSoundRenderer::Pull(uint8_t* target, size_t bytes)
{
    std::lock_guard lock(m_queueLock);
    const size_t taken = std::min(bytes, m_queue.size());
    std::copy_n(m_queue.begin(), taken, target);
    m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(taken));
    // The device gets its full count: if it asks for 4096 bytes and 1000 are queued, 3096 zero
    // bytes follow.
    std::memset(target + taken, 0, bytes - taken);
}

void CSoundRenderer::CloseDevice()
{
    // The device's thread ends inside Close: no queue lock may be held here.
    if (m_device) {
        m_device->Close();
        m_device.reset();
    }
    // With m_blockAlign at zero, Take discards what still arrives until a device is opened again.
    std::lock_guard lock(m_queueLock);
    m_queue.clear();
    m_blockAlign = 0;
    m_queueLimit = 0;
}

void RegisterSoundRendererClass()
{
    // The static's initializer runs once, so repeated calls enter the class a single time.
    static const bool entered = (CoRegisterInProcessClass(CLSID_DSoundRender, MakeGraphObject<CSoundRenderer>), true);
    (void)entered;
}
