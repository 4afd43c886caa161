/*
 * Joins one live player to one playout controller and offers the pair as a COM object whose values
 * are read and set by number. Init makes both and must come before the other calls, which fail
 * without them; OpenDevice then opens the device and arms the player. The material and the two
 * thread bodies go in through SetStatus, and progress comes out through GetStatus. Close and Stop
 * end the player's threads before they take the graph apart, and Stop also stops the tape.
 */
#include "tvcapture/DVTransmitter.h"

#include <cstring>

CZQTransmiter::CZQTransmiter(IUnknown* outer) : m_outer(outer) {}

CZQTransmiter::~CZQTransmiter()
{
    // The player goes first, because it was given a plain pointer to the controller that is
    // released next.
    m_player.reset();
    if (m_controller)
        m_controller->Release();
}

HRESULT CZQTransmiter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The class inherits IUnknown twice, so a request for IUnknown is answered through the
    // IZQStatus base each time; COM tells objects apart by that one pointer.
    if (iid == IID_IZQStatus)
        *object = static_cast<IZQStatus*>(this);
    else if (iid == IID_IZQTransmitToDevice)
        *object = static_cast<IZQTransmitToDevice*>(this);
    else if (iid == IID_IUnknown)
        *object = static_cast<IZQStatus*>(this);
    else
        return m_outer ? m_outer->QueryInterface(iid, object) : E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CZQTransmiter::Release()
{
    // The count is kept in a local, since the members are gone once the object has deleted itself.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CZQTransmiter::Init(uint32_t modeFlags)
{
    // A second Init starts over with a new pair, dropping the old player before the controller it
    // points to.
    m_player.reset();
    if (m_controller) {
        m_controller->Release();
        m_controller = nullptr;
    }
    HRESULT made = E_FAIL;
    m_player = std::make_unique<CDVLivePlayer>();
    m_controller = new CDVPlayOut("CDVPlayOut", nullptr, &made);
    if (FAILED(made))
        return E_OUTOFMEMORY;
    m_player->SetController(m_controller);
    // With flags 1 a frame lasts 40 ms and the start delay becomes 5000 ms. With flags 3 both
    // calls run and the later one wins, so a frame lasts 33.3667 ms.
    if (modeFlags & DV_TRANSMIT_PAL)
        m_player->SetFrameRate(40.0, 48000);
    if (modeFlags & DV_TRANSMIT_NTSC)
        m_player->SetFrameRate(33.3667, 48000);
    if (modeFlags & (DV_TRANSMIT_PAL | DV_TRANSMIT_DELAYED)) {
        m_startDelayMs = 5000;
        (void)m_player->SetStartDelay(m_startDelayMs);
    }
    m_modeFlags = modeFlags;
    return S_OK;
}

HRESULT CZQTransmiter::OpenDevice(const CaptureDeviceOpenInfo* info)
{
    if (!m_player || !m_controller || !info)
        return E_FAIL;
    const HRESULT hr = m_controller->OpenDevice(info);
    if (FAILED(hr))
        return hr;
    m_player->SetController(m_controller);
    m_player->Arm();
    // S_FALSE passes SUCCEEDED but not a comparison with S_OK, so callers must test for it
    // accordingly.
    return S_FALSE; // 1
}

HRESULT CZQTransmiter::Close()
{
    if (!m_player || !m_controller)
        return E_FAIL;
    // Waits for both threads to end, so that neither is still sending samples while the graph
    // below is taken apart.
    m_player->StopPlayout();
    (void)m_controller->StopGraph();
    (void)m_controller->ReleasePlayoutGraph();
    return m_controller->CloseDevice();
}

HRESULT CZQTransmiter::EnumerateDevices(int* count)
{
    if (!m_controller)
        return E_FAIL;
    return m_controller->EnumerateDevices(count, ENUM_SELECT | ENUM_1394);
}

HRESULT CZQTransmiter::Stop()
{
    if (!m_player || !m_controller)
        return E_FAIL;
    // The threads end first, as in Close; the tape command follows while the device is still open
    // to receive it.
    m_player->StopPlayout();
    (void)m_controller->TransportCommand(DV_CMD_STOP);
    (void)m_controller->StopGraph();
    (void)m_controller->ReleasePlayoutGraph();
    return m_controller->CloseDevice();
}

HRESULT CZQTransmiter::Command(int32_t code)
{
    if (!m_player || !m_controller)
        return E_FAIL;
    switch (code) {
    case DV_CMD_STOP:
    case DV_CMD_PLAY:
    case DV_CMD_PAUSE:
    case DV_CMD_WIND:
    case DV_CMD_REWIND:
    case DV_CMD_RECORD: return m_controller->TransportCommand(code);
    case DV_CMD_CLEAR_LIST:
        (void)m_controller->TransportCommand(DV_CMD_STOP);
        m_player->ClearPlayList();
        return S_OK;
    default: return E_FAIL;
    }
}

namespace {

// Gives 0 for a number that cannot be read, which GetStatus takes as a refusal.
uint64_t DvStatusSize(int32_t id)
{
    switch (id) {
    case DV_TX_FRAMES_SENT:
    case DV_TX_TOTAL_FRAMES: return 8;
    case DV_TX_PLAYING: return 1;
    case DV_TX_MODE: return 4;
    case DV_TX_DEVICE_RECORD: return kVideoDeviceRecordSize;
    default: return 0;
    }
}

} // namespace

// Meant for two calls: a null buffer gets the size of the value, and the second call must pass
// exactly that size. For DV_TX_FRAMES_SENT that is 8, and a larger buffer size is refused too.
HRESULT CZQTransmiter::GetStatus(void* buffer, uint64_t* size, int32_t id)
{
    const uint64_t wanted = DvStatusSize(id);
    if (!size || wanted == 0 || !m_player || !m_controller)
        return E_FAIL;
    if (!buffer) {
        *size = wanted;
        return S_OK;
    }
    if (*size != wanted)
        return E_FAIL;
    switch (id) {
    case DV_TX_FRAMES_SENT: {
        const int64_t sent = m_player->GetFramesSent();
        std::memcpy(buffer, &sent, sizeof sent);
        return S_OK;
    }
    case DV_TX_TOTAL_FRAMES:
        m_totalFrames = m_player->GetTotalFrames();
        std::memcpy(buffer, &m_totalFrames, sizeof m_totalFrames);
        return S_OK;
    case DV_TX_PLAYING: *static_cast<BYTE*>(buffer) = m_player->IsPlaying() ? 1 : 0; return S_OK;
    case DV_TX_MODE: std::memcpy(buffer, &m_modeFlags, sizeof m_modeFlags); return S_OK;
    default: {
        auto* record = static_cast<ZQVideoDevice*>(buffer);
        // The index is taken out of the record before the same record is handed on to be filled.
        const int index = int(record->reserved);
        record->size = kVideoDeviceRecordSize;
        return m_controller->GetDeviceRecord(index, record);
    }
    }
}

HRESULT CZQTransmiter::SetStatus(const void* data, uint64_t size, uint32_t id)
{
    if (!m_player || !m_controller)
        return E_FAIL;
    switch (id) {
    case DV_TX_START_DELAY: {
        if (size != 4 || !data)
            return E_FAIL;
        int32_t delay = 0;
        std::memcpy(&delay, data, sizeof delay);
        // m_startDelayMs follows only a delay that the player took: 12000 lies above its limit of
        // 10000 and leaves both values as they were.
        if (m_player->SetStartDelay(delay))
            m_startDelayMs = delay;
        return S_OK;
    }
    case DV_TX_RECORD_ON_TAPE:
        if (size != 1 || !data)
            return E_FAIL;
        m_player->SetRecordOnTape(*static_cast<const BYTE*>(data) != 0);
        return S_OK;
    // `data` points to a variable that holds the path pointer, not to the text itself, hence the
    // pointer-sized check and the extra dereference. The arrangement and the producer's default
    // clip are passed the same way.
    case DV_TX_OPEN_FILE:
        if (size != sizeof(void*) || !data)
            return E_FAIL;
        return m_player->OpenFile(*static_cast<const char* const*>(data)) ? S_OK : E_FAIL;
    case DV_TX_OPEN_ARRANGEMENT:
        if (size != sizeof(void*) || !data)
            return E_FAIL;
        return m_player->OpenArrangement(*static_cast<VideoExportList* const*>(data)) ? S_OK : E_FAIL;
    // Runs the producer on the calling thread and returns only when playout stops, so the caller
    // must come here on a thread of its own; the consumer below needs another.
    case DV_TX_RUN_PRODUCER:
        if (size != sizeof(void*) || !data)
            return E_FAIL;
        return m_player->RunProducer(*static_cast<const char* const*>(data));
    case DV_TX_RUN_CONSUMER:
        if (size != 0 || data)
            return E_FAIL;
        return m_player->RunConsumer();
    default: return E_FAIL;
    }
}

HRESULT CZQTransmiter::SetStatusContext(const StatusContext* context)
{
    m_callback = context ? context->sc_Callback : nullptr;
    return S_OK;
}
