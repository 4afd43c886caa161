/*
 * Plays a raw DV file as a tape and serves it as a capture device. CDvTape owns the file, the head
 * and the mode; its clocked job runs Step once per frame time, and Step hands the frame shown to
 * the sinks that running filters have added. CDvDeckFilter sends those frames from its pin, passes
 * transport requests to the tape and paces the frames arriving on its input pin before the tape
 * writes them to the line file. CSimulatedDvDeck registers the device, whose filters share one
 * tape. The functions at the end read times from a frame's packs.
 */
#include "platform/dshow/DvDeck.h"

#include "platform/dshow/BdaPins.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/DeviceFilter.h"
#include "platform/dshow/DvInterfaces.h"
#include "platform/dshow/DvDeckFilter.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ReferenceClock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

// clang-format off
inline constexpr CLSID CLSID_SimulatedDvDeck = {0x5B7E2D10, 0x8C31, 0x4F5A, {0x9E, 0x44, 0x1D, 0x39, 0x72, 0x0A, 0x6B, 0x01}};
// clang-format on

namespace {

// Frames a step of wind or rewind moves.
constexpr int kWindFrames = 10;
// AV/C: the command frame of LOCATE to an absolute track number, and the reply codes.
constexpr BYTE kAvcControl = 0x00, kAvcTapeSubunit = 0x20, kAvcLocate = 0x52, kAvcLocateAtn = 0x20;
constexpr BYTE kAvcAccepted = 0x09, kAvcRejected = 0x0A;

std::atomic<int> g_deckSerial{0};

} // namespace

// The tape and its transport, shared by the device's filters.
class CDvTape {
public:
    // The descriptors, m_pal, m_frameBytes and m_frameCount are set here and not written again, so
    // other threads read them without a lock. The mode, the head, the received count and the list
    // of changes need m_stateLock.
    CDvTape(const std::string& path, const std::string& linePath)
        : m_job([this](REFERENCE_TIME due) { return Step(due); })
    {
        m_file = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        m_line = linePath.empty() ? -1 : ::open(linePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        BYTE header[8] = {};
        if (m_file >= 0 && ::pread(m_file, header, sizeof header, 0) == LONG(sizeof header)) {
            // The DIF header's DSF bit: 625/50.
            m_pal = (header[3] & 0x80) != 0;
            m_frameBytes = m_pal ? kDvFrameBytesPal : kDvFrameBytesNtsc;
            // Counts whole frames: a file of two and a half frames gives 2. If lseek fails, -1
            // divided by the frame size gives 0, which reads as no tape.
            m_frameCount = int(::lseek(m_file, 0, SEEK_END) / m_frameBytes);
        }
        // Started last, because Step relies on the file and the frame figures set above.
        m_job.Start(GraphClockTime() + FrameTime());
    }
    ~CDvTape()
    {
        // Stopped before the files are closed, because Step reads from m_file.
        m_job.Stop();
        if (m_file >= 0)
            ::close(m_file);
        if (m_line >= 0)
            ::close(m_line);
    }

    bool HasTape() const { return m_frameCount > 0; }
    bool TakesInput() const { return m_line >= 0; }
    bool Pal() const { return m_pal; }
    LONG FrameBytes() const { return m_frameBytes; }
    int FrameCount() const { return m_frameCount; }
    int AtnPerFrame() const { return m_pal ? 12 : 10; }
    // In units of 100 ns. A 525/60 frame lasts 1001/30000 s, which is 333666.67 units, rounded up.
    REFERENCE_TIME FrameTime() const { return m_pal ? kReferenceTimePerSecond / 25 : 333667; }

    long Mode()
    {
        std::lock_guard lock(m_stateLock);
        return m_mode;
    }
    // Only sets the mode; the head moves at the next Step. An unknown mode gives E_INVALIDARG, a
    // known one that needs a tape gives E_FAIL without one. Stop is accepted either way, and so
    // are the record modes when a line file is open.
    HRESULT SetMode(long mode)
    {
        static constexpr long known[] = {ED_MODE_PLAY,
                                         ED_MODE_STOP,
                                         ED_MODE_FREEZE,
                                         ED_MODE_FF,
                                         ED_MODE_REW,
                                         ED_MODE_RECORD,
                                         ED_MODE_STEP,
                                         ED_MODE_RECORD_FREEZE,
                                         ED_MODE_STEP_REV,
                                         ED_MODE_PLAY_FASTEST_FWD,
                                         ED_MODE_PLAY_FASTEST_REV};
        if (std::find(std::begin(known), std::end(known), mode) == std::end(known))
            return E_INVALIDARG;
        std::lock_guard lock(m_stateLock);
        const bool recordsInput = TakesInput() && (mode == ED_MODE_RECORD || mode == ED_MODE_RECORD_FREEZE);
        if (!HasTape() && !recordsInput && mode != ED_MODE_STOP)
            return E_FAIL;
        // m_received is also the index of the next frame to be written: a change after three
        // frames is noted as frame 3. Asking again for the current mode adds nothing.
        if (TakesInput() && mode != m_mode)
            m_modeChanges.push_back({m_received, mode});
        m_mode = mode;
        return S_OK;
    }
    // A frame that reached the input; only whole frames of the tape's signal go to the line.
    HRESULT Receive(const BYTE* frame, LONG size)
    {
        std::lock_guard lock(m_stateLock);
        // Either system's frame size passes, whichever the tape has. Other sizes are dropped with
        // S_FALSE and not counted, so the indexes in m_modeChanges still match the line file.
        if (m_line < 0 || (size != kDvFrameBytesPal && size != kDvFrameBytesNtsc))
            return S_FALSE;
        if (::write(m_line, frame, size_t(size)) != ssize_t(size))
            return E_FAIL;
        ++m_received;
        return S_OK;
    }
    int FramesReceived()
    {
        std::lock_guard lock(m_stateLock);
        return m_received;
    }
    std::vector<DvDeckModeChange> ModeChanges()
    {
        std::lock_guard lock(m_stateLock);
        return m_modeChanges;
    }
    int Frame()
    {
        std::lock_guard lock(m_stateLock);
        return m_frame;
    }
    // Only a place on the tape.
    HRESULT LocateAtn(uint32_t atn)
    {
        std::lock_guard lock(m_stateLock);
        if (!HasTape() || atn >= uint32_t(m_frameCount) * uint32_t(AtnPerFrame()))
            return E_INVALIDARG;
        // Any track number within a frame leads to that frame: with 12 per frame, 24 to 35 all
        // give frame 2. A 100-frame tape of that kind takes 0 to 1199.
        m_frame = int(atn / uint32_t(AtnPerFrame()));
        m_mode = ED_MODE_STOP;
        return S_OK;
    }
    bool ReadFrame(int index, std::vector<BYTE>& frame)
    {
        frame.resize(size_t(m_frameBytes));
        // Needs no lock: pread takes its own offset, so Step and a filter's Timecode can read at
        // the same time, each into its own buffer. A short read counts as a failure.
        return index >= 0 && index < m_frameCount &&
               ::pread(m_file, frame.data(), frame.size(), off_t(index) * m_frameBytes) == ssize_t(frame.size());
    }

    // The running filters the frames go to; no frame where the tape cannot be read.
    using Sink = std::function<void(const std::vector<BYTE>* frame, REFERENCE_TIME due)>;
    void AddSink(const void* owner, Sink sink)
    {
        // Step holds this lock while it calls the sinks, so a sink must not add or remove sinks
        // itself; the mutex is not recursive.
        std::lock_guard lock(m_deliveryLock);
        m_sinks.emplace_back(owner, std::move(sink));
    }
    // Waits for a delivery under way.
    void RemoveSink(const void* owner)
    {
        std::lock_guard lock(m_deliveryLock);
        std::erase_if(m_sinks, [owner](const auto& entry) { return entry.first == owner; });
    }

private:
    // One frame time of the transport; the frame shown, if any.
    REFERENCE_TIME Step(REFERENCE_TIME due)
    {
        int shown = -1;
        {
            std::lock_guard lock(m_stateLock);
            // This is -1 without a tape, hence the std::max(last, 0) below, which keeps the head
            // at 0 and the bounds of std::clamp in order.
            const int last = m_frameCount - 1;
            switch (m_mode) {
            case ED_MODE_PLAY:
                // The frame under the head is shown before the head moves. On a tape of 100
                // frames, frame 99 is shown, then the head stays at 99 and the mode becomes stop.
                shown = m_frame;
                if (++m_frame > last) {
                    m_frame = std::max(last, 0);
                    m_mode = ED_MODE_STOP;
                }
                break;
            case ED_MODE_FF:
            case ED_MODE_PLAY_FASTEST_FWD:
                // With 25 frames the head goes 0, 10, 20, 24 and stops there. Plain wind shows
                // nothing; the fastest play mode shows each frame it lands on.
                m_frame = std::min(m_frame + kWindFrames, std::max(last, 0));
                if (m_mode == ED_MODE_PLAY_FASTEST_FWD)
                    shown = m_frame;
                if (m_frame >= last)
                    m_mode = ED_MODE_STOP;
                break;
            case ED_MODE_REW:
            case ED_MODE_PLAY_FASTEST_REV:
                m_frame = std::max(m_frame - kWindFrames, 0);
                if (m_mode == ED_MODE_PLAY_FASTEST_REV)
                    shown = m_frame;
                if (m_frame == 0)
                    m_mode = ED_MODE_STOP;
                break;
            case ED_MODE_STEP:
            case ED_MODE_STEP_REV:
                // A step lasts one run of the job and then reads back as freeze. At either end the
                // head stays put and the same frame is shown again.
                m_frame = std::clamp(m_frame + (m_mode == ED_MODE_STEP ? 1 : -1), 0, std::max(last, 0));
                shown = m_frame;
                m_mode = ED_MODE_FREEZE;
                break;
            case ED_MODE_RECORD_FREEZE: shown = m_frame; break;
            default: break;
            }
        }
        if (shown < 0)
            return due + FrameTime();
        // Read after m_stateLock is released, so a slow disk does not hold up mode requests.
        const bool read = ReadFrame(shown, m_frameBuffer);
        if (!read) {
            // A damaged place: the deck stops there and the stream breaks off.
            std::lock_guard lock(m_stateLock);
            m_mode = ED_MODE_STOP;
        }
        // Taken after m_stateLock has been let go, so a sink may lead back into calls that take
        // the state lock, such as Mode or Receive.
        std::lock_guard lock(m_deliveryLock);
        for (const auto& [owner, sink] : m_sinks)
            sink(read ? &m_frameBuffer : nullptr, due);
        // Counted from the due time and not from the current time, so a late run does not shift
        // the frames that follow.
        return due + FrameTime();
    }

    int m_file = -1;
    int m_line = -1;
    int m_received = 0;
    std::vector<DvDeckModeChange> m_modeChanges;
    bool m_pal = true;
    LONG m_frameBytes = kDvFrameBytesPal;
    int m_frameCount = 0;
    std::mutex m_stateLock;
    long m_mode = ED_MODE_STOP;
    int m_frame = 0;
    std::mutex m_deliveryLock;
    std::vector<std::pair<const void*, Sink>> m_sinks;
    // Touched by Step alone, so no lock guards it.
    std::vector<BYTE> m_frameBuffer;
    // Declared after the state that Step uses, so that state is built before the job and destroyed
    // after it.
    CClockedJob m_job;
};

namespace {

// One filter of the device. It shares ownership of the tape, so the transport lives on as long as
// a filter or the deck holds it, while the sink and the intake turns belong to the filter itself.
class CDvDeckFilter final : public CDvDeckFilterBase, public IReferenceClock {
public:
    // The base is initialised before m_tape, so tape->FrameBytes() is read before the pointer is
    // moved from.
    explicit CDvDeckFilter(std::shared_ptr<CDvTape> tape, const std::string& name)
        : CDvDeckFilterBase(name.c_str(), CLSID_SimulatedDvDeck, tape->FrameBytes()), m_tape(std::move(tape)),
          m_input(
              *this, "DV A/V In",
              [](const AM_MEDIA_TYPE& type) {
                  return type.majortype == MEDIATYPE_Interleaved && type.subtype == MEDIASUBTYPE_dvsd;
              },
              [this](const BYTE* data, LONG size) { return Take(data, size); }),
          m_intake([this](REFERENCE_TIME due) { return Intake(due); })
    {
        if (m_tape->TakesInput())
            AddPin(m_input);
        AddInterface(IID_IReferenceClock, static_cast<IReferenceClock*>(this));
    }
    ~CDvDeckFilter() override
    {
        StopIntake();
        m_tape->RemoveSink(this);
    }

    // IReferenceClock brings a second set of IUnknown methods; these overrides send both to the
    // base's single reference count and interface list.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return CDvDeckFilterBase::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CDvDeckFilterBase::AddRef(); }
    ULONG Release() override { return CDvDeckFilterBase::Release(); }
    // The deck's clock is the graph clock.
    HRESULT GetTime(REFERENCE_TIME* time) override
    {
        if (!time)
            return E_POINTER;
        *time = GraphClockTime();
        return S_OK;
    }

    void StopDelivery() override
    {
        // Intake ends first, so a sender waiting in Take is let go before RemoveSink waits for a
        // delivery to finish.
        StopIntake();
        m_tape->RemoveSink(this);
    }
    void StartDelivery() override
    {
        // A second start without a stop would otherwise leave two sinks for this filter, and every
        // frame would go out twice.
        m_tape->RemoveSink(this);
        if (m_tape->TakesInput()) {
            {
                std::lock_guard lock(m_intakeLock);
                m_accepting = true;
            }
            m_intake.Start(GraphClockTime() + m_tape->FrameTime());
        }
        const REFERENCE_TIME runStart = GraphClockTime();
        const REFERENCE_TIME length = m_tape->FrameTime();
        // Sample times count from runStart. A frame already due just before the start would get a
        // negative time, so it is raised to 0. The lambda keeps a bare this, which is why the
        // destructor removes the sink.
        m_tape->AddSink(this, [this, runStart, length](const std::vector<BYTE>* frame, REFERENCE_TIME due) {
            if (frame)
                m_pin.Send(frame->data(), LONG(frame->size()), std::max<REFERENCE_TIME>(due - runStart, 0), length);
            else
                NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
        });
    }

    HRESULT put_Mode(long mode) override { return m_tape->SetMode(mode); }
    HRESULT get_Mode(long* mode) override
    {
        if (!mode)
            return E_POINTER;
        *mode = m_tape->Mode();
        return S_OK;
    }

private:
    // The deck takes one frame per frame time of the clock, as a camcorder
    // on the bus does: a sender waits for its turn.
    REFERENCE_TIME Intake(REFERENCE_TIME due)
    {
        {
            std::lock_guard lock(m_intakeLock);
            // Unused turns do not pile up beyond the cap: after a pause of ten frame times two
            // frames pass at once, and the third waits for the next turn.
            m_turns = std::min(m_turns + 1, kIntakeTurns);
        }
        m_turnCame.notify_all();
        return due + m_tape->FrameTime();
    }
    HRESULT Take(const BYTE* data, LONG size)
    {
        {
            std::unique_lock lock(m_intakeLock);
            // Blocks the sender's thread until a turn comes or the intake closes. In the second
            // case the frame is refused with S_FALSE and never reaches the tape.
            m_turnCame.wait(lock, [this] { return m_turns > 0 || !m_accepting; });
            if (!m_accepting)
                return S_FALSE;
            --m_turns;
        }
        return m_tape->Receive(data, size);
    }
    void StopIntake()
    {
        {
            // The flag must change before the notify, or a woken sender would go back to waiting.
            // The lock is released before m_intake.Stop() because Intake takes it too.
            std::lock_guard lock(m_intakeLock);
            m_accepting = false;
            m_turns = 0;
        }
        m_turnCame.notify_all();
        m_intake.Stop();
    }

    std::optional<bool> TapePresent() override { return m_tape->HasTape(); }
    long InputSignal() override
    {
        return m_tape->Pal() ? ED_TRANSBASIC_SIGNAL_625_50_SD : ED_TRANSBASIC_SIGNAL_525_60_SD;
    }
    std::optional<uint32_t> TrackNumber() override
    {
        if (!m_tape->HasTape())
            return std::nullopt;
        // The first track number of the frame under the head: frame 2 gives 24 at 12 per frame.
        // LocateAtn with that value returns to the same frame.
        return uint32_t(m_tape->Frame() * m_tape->AtnPerFrame());
    }
    // The time code of the frame under the head, counted from the tape's
    // start when the frame carries none.
    std::optional<DWORD> Timecode() override
    {
        if (!m_tape->HasTape())
            return std::nullopt;
        const int frame = m_tape->Frame();
        std::vector<BYTE> bytes;
        std::optional<DvTimecode> code;
        if (m_tape->ReadFrame(frame, bytes))
            code = DvFrameTimecode(bytes.data(), bytes.size());
        if (!code) {
            // At 25 fps frame 1510 becomes 00:01:00:10. For 525/60 the count is a plain 30 per
            // second, with no numbers dropped.
            const int rate = m_tape->Pal() ? 25 : 30;
            code = DvTimecode{frame / (rate * 3600), frame / (rate * 60) % 60, frame / rate % 60, frame % rate};
        }
        // One byte of BCD per field, hours on top: 01:02:03:04 becomes 0x01020304.
        return DWORD(ToBcd(code->hours)) << 24 | DWORD(ToBcd(code->minutes)) << 16 | DWORD(ToBcd(code->seconds)) << 8 |
               ToBcd(code->frames);
    }
    // The reply is written over the command; only LOCATE to an absolute
    // track number on the tape is taken.
    HRESULT RawCommand(long length, BYTE* frame) override
    {
        const bool locate = length == 8 && frame[0] == kAvcControl && frame[1] == kAvcTapeSubunit &&
                            frame[2] == kAvcLocate && frame[3] == kAvcLocateAtn && frame[7] == 0xFF &&
                            (frame[4] & 1) == 0;
        const uint32_t value = uint32_t(frame[4]) | uint32_t(frame[5]) << 8 | uint32_t(frame[6]) << 16;
        // The track number sits above bit 0, low byte first: bytes 0x18, 0, 0 make 24, shifted to
        // 12, which is frame 1 at 12 per frame. A number past the end of the tape is rejected by
        // LocateAtn.
        const HRESULT hr = locate ? m_tape->LocateAtn(value >> 1) : E_INVALIDARG;
        // The caller learns the outcome twice, from the HRESULT and from this first byte; the
        // other bytes stay as sent.
        if (length > 0)
            frame[0] = SUCCEEDED(hr) ? kAvcAccepted : kAvcRejected;
        return hr;
    }

    // A frame may come up to one frame time late without the deck falling behind.
    static constexpr int kIntakeTurns = 2;

    std::shared_ptr<CDvTape> m_tape;
    bda::CCallbackInputPin m_input;
    std::mutex m_intakeLock;
    std::condition_variable m_turnCame;
    int m_turns = 0;
    bool m_accepting = false;
    CClockedJob m_intake;
};

} // namespace

CSimulatedDvDeck::CSimulatedDvDeck(DvDeckSetup setup)
    : m_tape(std::make_shared<CDvTape>(setup.tapePath, setup.linePath))
{
    char serial[16];
    // The serial goes into the instance, the path and the display name, so several decks in one
    // process stay distinct.
    std::snprintf(serial, sizeof serial, "%04d", ++g_deckSerial);
    const std::string instance = std::string("1394\\AVC&ORVEX&CAMCORDER\\08004601") + serial;
    const std::string path = std::string("\\\\?\\1394#avc&orvex&camcorder#08004601") + serial + "#" +
                             "{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
    m_displayName = "@device:pnp:" + path;
    // Local copies for the maker lambda: it then holds the tape itself and not this deck, so
    // filters can outlive the deck object.
    const std::shared_ptr<CDvTape> tape = m_tape;
    const std::string name = setup.friendlyName;
    m_entries.push_back(
        RegisterCaptureDevice({CLSID_VideoInputDeviceCategory,
                               m_displayName,
                               name,
                               CLSID_SimulatedDvDeck,
                               DeviceFilterMakerOf([tape, name] { return new CDvDeckFilter(tape, name); }),
                               {{"DevicePath", path}, {"Description", name}}}));
    m_interfaceKey = EnterDeviceInterfaceRecords(AM_KSCATEGORY_CAPTURE, path, name, instance);
}

CSimulatedDvDeck::~CSimulatedDvDeck()
{
    // Withdraws the device from the lists; filters already made keep the tape running through
    // their shared pointer.
    for (int id : m_entries)
        UnregisterCaptureDevice(id);
    RemoveDeviceClassKey(m_interfaceKey);
}

long CSimulatedDvDeck::Mode() const { return m_tape->Mode(); }
int CSimulatedDvDeck::Frame() const { return m_tape->Frame(); }
int CSimulatedDvDeck::FrameCount() const { return m_tape->FrameCount(); }
int CSimulatedDvDeck::FramesReceived() const { return m_tape->FramesReceived(); }
std::vector<DvDeckModeChange> CSimulatedDvDeck::ModeChanges() const { return m_tape->ModeChanges(); }

void RegisterStandardDvDeck()
{
    // The environment is read at the first call only. An empty variable counts as unset, and if
    // neither names a file, later calls do not look again.
    static const bool entered = [] {
        const char* tape = std::getenv("TEV4_DV_TAPE");
        const char* line = std::getenv("TEV4_DV_LINE");
        if ((tape && *tape) || (line && *line)) {
            static CSimulatedDvDeck deck(DvDeckSetup{tape ? tape : "", "ORVEX DV Camcorder", line ? line : ""});
            return true;
        }
        return false;
    }();
    (void)entered;
}

// ---- the packs of a DV frame --------------------------------------------------------------

namespace {

constexpr size_t kDifBlockBytes = 80;
// Subcode blocks 1 and 2 of a DIF sequence carry six packs each after a
// 3-byte block id, each pack behind a 2-byte sync id and a filler byte;
// the video auxiliary blocks 3 to 5 carry fifteen 5-byte packs each.
constexpr size_t kSubcodeFirstPack = 3 + 3, kSubcodePackStride = 8, kSubcodePacks = 6;
constexpr size_t kVauxPacks = 15, kVauxPackBytes = 5;
constexpr BYTE kPackTimecode = 0x13, kPackRecordingDate = 0x62, kPackRecordingTime = 0x63;

// Looks through the first DIF sequence only, block 0 being its header. In block 1 the packs start
// at bytes 86, 94 and so on to 126. The size check covers all five bytes of a pack, so callers may
// read pack[1] to pack[4].
const BYTE* FindSubcodePack(const BYTE* frame, size_t size, BYTE id)
{
    for (size_t block = 1; block <= 2; ++block)
        for (size_t k = 0; k < kSubcodePacks; ++k) {
            const size_t at = block * kDifBlockBytes + kSubcodeFirstPack + k * kSubcodePackStride;
            if (at + 5 <= size && frame[at] == id)
                return frame + at;
        }
    return nullptr;
}

// Works like FindSubcodePack, but the packs lie side by side: from byte 243 in block 3 to byte
// 473, the last one in block 5.
const BYTE* FindVauxPack(const BYTE* frame, size_t size, BYTE id)
{
    for (size_t block = 3; block <= 5; ++block)
        for (size_t k = 0; k < kVauxPacks; ++k) {
            const size_t at = block * kDifBlockBytes + 3 + k * kVauxPackBytes;
            if (at + 5 <= size && frame[at] == id)
                return frame + at;
        }
    return nullptr;
}

bool IsBcd(BYTE value) { return (value >> 4) <= 9 && (value & 0x0F) <= 9; }

} // namespace

std::optional<DvTimecode> DvFrameTimecode(const BYTE* frame, size_t size)
{
    const BYTE* pack = frame ? FindSubcodePack(frame, size, kPackTimecode) : nullptr;
    if (!pack)
        return std::nullopt;
    // The masks strip the flag bits above the digits. Bytes 0x10, 0x45, 0x23, 0x01 after the id
    // give 01:23:45:10; a pack filled with 0xFF leaves 0x3F for the frames, fails IsBcd and gives
    // no time code.
    const BYTE f = pack[1] & 0x3F, s = pack[2] & 0x7F, m = pack[3] & 0x7F, h = pack[4] & 0x3F;
    if (!IsBcd(f) || !IsBcd(s) || !IsBcd(m) || !IsBcd(h))
        return std::nullopt;
    return DvTimecode{FromBcd(h), FromBcd(m), FromBcd(s), FromBcd(f)};
}

// Gives a second count for comparing frames with each other, not a calendar time. Both packs must
// be present and hold BCD digits, or there is no value.
std::optional<int64_t> DvFrameRecordingSecond(const BYTE* frame, size_t size)
{
    const BYTE* date = frame ? FindVauxPack(frame, size, kPackRecordingDate) : nullptr;
    const BYTE* time = frame ? FindVauxPack(frame, size, kPackRecordingTime) : nullptr;
    if (!date || !time)
        return std::nullopt;
    const BYTE day = date[2] & 0x3F, month = date[3] & 0x1F, year = date[4];
    const BYTE s = time[2] & 0x7F, m = time[3] & 0x7F, h = time[4] & 0x3F;
    for (BYTE value : {day, month, year, s, m, h})
        if (!IsBcd(value))
            return std::nullopt;
    // Days counted as if every month had 31: only jumps are looked at.
    const int64_t days = (int64_t(FromBcd(year)) * 12 + FromBcd(month) - 1) * 31 + FromBcd(day) - 1;
    // Day 2 of month 1 in year 0 at 00:00:01 gives 86401. Differences within a day are exact,
    // while 28 February to 1 March counts as four days.
    return ((days * 24 + FromBcd(h)) * 60 + FromBcd(m)) * 60 + FromBcd(s);
}
