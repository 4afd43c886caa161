// The front object of a DV playout that the transmit dialog drives: it
// makes the live player and the playout controller of one transmission,
// opens the device, passes the tape commands, and answers and takes the
// playout's values by number (IZQStatus): the frames sent, the length of
// the queued material, whether it plays, the mode, the device records;
// the start delay, tape recording, the material to queue, and the two
// threads' bodies.
#pragma once

#include "tvcapture/DVLivePlayer.h"
#include "tvcapture/DVPlayOut.h"

#include <atomic>
#include <memory>

// clang-format off
inline constexpr IID IID_IZQTransmitToDevice = {0x6F0020A9, 0x37C6, 0x48FB, {0x82, 0x1E, 0xB5, 0x3F, 0x0C, 0xC4, 0xD4, 0xA0}};
// clang-format on

// Mode flags of Init: 625/50 or 525/60.
constexpr uint32_t DV_TRANSMIT_PAL = 0x1, DV_TRANSMIT_NTSC = 0x2, DV_TRANSMIT_DELAYED = 0x4;
// The tape command that also empties the play list.
constexpr int32_t DV_CMD_CLEAR_LIST = 40;
// Status values.
constexpr int32_t DV_TX_START_DELAY = 5, DV_TX_RECORD_ON_TAPE = 6, DV_TX_OPEN_FILE = 7, DV_TX_OPEN_ARRANGEMENT = 8,
                  DV_TX_FRAMES_SENT = 9, DV_TX_TOTAL_FRAMES = 10, DV_TX_PLAYING = 11, DV_TX_RUN_PRODUCER = 12,
                  DV_TX_RUN_CONSUMER = 13, DV_TX_MODE = 14, DV_TX_DEVICE_RECORD = 15;

class IZQTransmitToDevice : public IUnknown {
public:
    virtual HRESULT Init(uint32_t modeFlags) = 0;                      // 3
    virtual HRESULT OpenDevice(const CaptureDeviceOpenInfo* info) = 0; // 4
    virtual HRESULT Close() = 0;                                       // 5
    virtual HRESULT EnumerateDevices(int* count) = 0;                  // 6
    virtual HRESULT Stop() = 0;                                        // 7
    virtual HRESULT Command(int32_t code) = 0;                         // 8

protected:
    ~IZQTransmitToDevice() = default;
};

class CZQTransmiter final : public IZQStatus, public IZQTransmitToDevice {
public:
    explicit CZQTransmiter(IUnknown* outer = nullptr);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    HRESULT Init(uint32_t modeFlags) override;
    // 1 when the device opened.
    HRESULT OpenDevice(const CaptureDeviceOpenInfo* info) override;
    HRESULT Close() override;
    HRESULT EnumerateDevices(int* count) override;
    HRESULT Stop() override;
    HRESULT Command(int32_t code) override;

    // A null buffer asks the size. DV_TX_DEVICE_RECORD: the record of the
    // device whose list index the caller put in the record's `reserved` word.
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t id) override;
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t id) override;
    HRESULT SetStatusContext(const StatusContext* context) override;

private:
    ~CZQTransmiter();

    IUnknown* m_outer;
    std::atomic<ULONG> m_references{1};
    std::unique_ptr<CDVLivePlayer> m_player;
    CDVPlayOut* m_controller = nullptr;
    int m_startDelayMs = 5000;
    uint32_t m_modeFlags = 0;
    int64_t m_totalFrames = 0;
    IZQUserInterfaceCallback* m_callback = nullptr;
};
