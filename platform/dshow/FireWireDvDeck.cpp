/*
 * Finds tape decks on the FireWire bus and offers each as a capture device whose filter controls
 * the tape and delivers its DV frames. RegisterFireWireDvDecks loads the libraries at run time,
 * scans the ports and registers a maker for each deck, which creates the filter on demand. Control
 * goes one way: a call becomes an AV/C byte frame, is packed into quadlets, sent under a lock, and
 * its reply decoded into an optional value. Frames go another: a receiving thread with its own bus
 * handle passes them to the output pin. Both find the deck by its unique id, since node numbers
 * change with bus resets.
 */
#include "platform/dshow/FireWireDvDeck.h"

#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/DeviceFilter.h"
#include "platform/dshow/DvInterfaces.h"
#include "platform/dshow/DvDeckFilter.h"

#include <libavc1394/avc1394.h>
#include <libavc1394/rom1394.h>
#include <libiec61883/iec61883.h>
#include <libraw1394/raw1394.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>

// clang-format off
inline constexpr CLSID CLSID_FireWireDvDeck = {0x5B7E2D10, 0x8C31, 0x4F5A, {0x9E, 0x44, 0x1D, 0x39, 0x72, 0x0A, 0x6B, 0x02}};
// clang-format on

// ---- the AV/C frames ----------------------------------------------------------------------

namespace avc {

namespace {

// Opcodes of the tape recorder subunit and their operands.
constexpr BYTE kRecord = 0xC2, kPlay = 0xC3, kWind = 0xC4, kLoadMedium = 0xC1, kTransportState = 0xD0,
               kSignalMode = 0x78, kMediumInfo = 0xDA, kTimeCode = 0x51, kTrackNumber = 0x52;
// In a query kAsk and 0xFF fill the places the deck is to answer. kCurrent selects the present
// tape position and has to come back unchanged in the reply.
constexpr BYTE kAsk = 0x7F, kCurrent = 0x71, kNoCassette = 0x60;
// The operands of PLAY above these run forward or backward at a speed.
constexpr BYTE kPlayForwardSpeeds = 0x38, kPlayReverseSpeeds = 0x48;
// Reply bytes before the operands: response code, subunit, opcode.
constexpr size_t kReplyHead = 3;

struct ModeCommand {
    long mode;
    BYTE opcode, operand;
};
// Read in both directions: TransportCommand looks up a mode to send, ModeOfState an opcode and
// operand the deck reported. Both take the first match, so a mode, and a pair of opcode and
// operand, may each stand here only once.
constexpr ModeCommand kModeCommands[] = {
    {ED_MODE_PLAY, kPlay, 0x75},
    {ED_MODE_STOP, kWind, 0x60},
    {ED_MODE_FREEZE, kPlay, 0x7D},
    {ED_MODE_FF, kWind, 0x75},
    {ED_MODE_REW, kWind, 0x65},
    {ED_MODE_RECORD, kRecord, 0x75},
    {ED_MODE_STEP, kPlay, 0x30},
    {ED_MODE_RECORD_FREEZE, kRecord, 0x7D},
    {ED_MODE_STEP_REV, kPlay, 0x40},
    {ED_MODE_PLAY_FASTEST_FWD, kPlay, 0x3F},
    {ED_MODE_PLAY_FASTEST_REV, kPlay, 0x4F},
};

// Checks the length first, so callers may then read that many operands without a test of their
// own. A time code reply with 5 operands needs 3 + 5 = 8 bytes. A refusal, or an answer to another
// opcode, is turned down.
bool IsAnswer(const std::vector<BYTE>& reply, BYTE opcode, size_t operands)
{
    return reply.size() >= kReplyHead + operands && (reply[0] == kStable || reply[0] == kAccepted) &&
           reply[1] == kTapeSubunit && reply[2] == opcode;
}

// Both digits are checked before the value is converted: 0x5A fails on its low digit, while 0x59
// gives 59 and passes a limit of 60.
bool IsBcdBelow(BYTE value, int limit) { return (value >> 4) <= 9 && (value & 0x0F) <= 9 && FromBcd(value) < limit; }

} // namespace

// Gives nothing for a mode the table lacks, which put_Mode reports as E_INVALIDARG without
// troubling the bus. ED_MODE_PLAY becomes the control frame with opcode 0xC3 and operand 0x75.
std::optional<std::vector<BYTE>> TransportCommand(long mode)
{
    for (const ModeCommand& command : kModeCommands)
        if (command.mode == mode)
            return std::vector<BYTE>{kControl, kTapeSubunit, command.opcode, command.operand};
    return std::nullopt;
}

std::vector<BYTE> TransportStateQuery() { return {kStatus, kTapeSubunit, kTransportState, kAsk}; }
std::vector<BYTE> SignalModeQuery() { return {kStatus, kTapeSubunit, kSignalMode, 0xFF}; }
std::vector<BYTE> MediumQuery() { return {kStatus, kTapeSubunit, kMediumInfo, kAsk, kAsk, 0xFF}; }
// The query already has the eight bytes of the full reply: three of head, the subfunction, and
// four places for frames, seconds, minutes and hours.
std::vector<BYTE> TimecodeQuery() { return {kStatus, kTapeSubunit, kTimeCode, kCurrent, 0xFF, 0xFF, 0xFF, 0xFF}; }
std::vector<BYTE> TrackNumberQuery() { return {kStatus, kTapeSubunit, kTrackNumber, kCurrent, 0xFF, 0xFF, 0xFF, 0xFF}; }

// Unlike the other decoders it takes only a kStable reply. A state with no counterpart among the
// modes gives nothing, and get_Mode then fails.
std::optional<long> ModeOfState(const std::vector<BYTE>& reply)
{
    // The state comes as the opcode and operand of the command that puts it.
    if (reply.size() < kReplyHead + 2 || reply[0] != kStable || reply[2] != kTransportState)
        return std::nullopt;
    const BYTE opcode = reply[3], operand = reply[4];
    // While a cassette is being loaded or ejected the tape does not run, so any LOAD MEDIUM state
    // reads as stopped.
    if (opcode == kLoadMedium)
        return ED_MODE_STOP;
    // The table has to be searched before the speed ranges. Operand 0x40 lies inside the forward
    // range 0x38 to 0x47, yet the table gives it as ED_MODE_STEP_REV. An operand such as 0x3A is
    // not in the table and falls through to ED_MODE_PLAY_FASTEST_FWD.
    for (const ModeCommand& command : kModeCommands)
        if (command.opcode == opcode && command.operand == operand)
            return command.mode;
    if (opcode == kPlay && operand >= kPlayForwardSpeeds && operand < kPlayReverseSpeeds)
        return ED_MODE_PLAY_FASTEST_FWD;
    if (opcode == kPlay && operand >= kPlayReverseSpeeds && operand <= 0x4F)
        return ED_MODE_PLAY_FASTEST_REV;
    return std::nullopt;
}

std::optional<long> SignalOfReply(const std::vector<BYTE>& reply)
{
    if (!IsAnswer(reply, kSignalMode, 1))
        return std::nullopt;
    // Bit 7 of the mode: 625 lines, 50 fields; bit 2 the long-play (SDL) form.
    const BYTE mode = reply[3];
    // For example 0x80 gives the 625/50 SD signal and 0x84 the SDL one.
    if (mode & 0x80)
        return mode & 0x04 ? ED_TRANSBASIC_SIGNAL_625_50_SDL : ED_TRANSBASIC_SIGNAL_625_50_SD;
    return ED_TRANSBASIC_SIGNAL_525_60_SD;
}

std::optional<bool> MediumPresent(const std::vector<BYTE>& reply)
{
    if (!IsAnswer(reply, kMediumInfo, 1))
        return std::nullopt;
    return reply[3] != kNoCassette;
}

std::optional<DWORD> TimecodeOfReply(const std::vector<BYTE>& reply)
{
    // Frames, seconds, minutes, hours after the subfunction.
    if (!IsAnswer(reply, kTimeCode, 5) || reply[3] != kCurrent)
        return std::nullopt;
    // The masks strip the flag bits above the tens digit. Bytes of 0xFF, as in the query, still
    // end up with digits of 15 after masking and are refused below.
    const BYTE frames = reply[4] & 0x3F, seconds = reply[5] & 0x7F, minutes = reply[6] & 0x7F, hours = reply[7] & 0x3F;
    if (!IsBcdBelow(frames, 30) || !IsBcdBelow(seconds, 60) || !IsBcdBelow(minutes, 60) || !IsBcdBelow(hours, 24))
        return std::nullopt;
    // Hours end up in the top byte and the digits stay BCD: 01:23:45 and frame 12 arrive as 0x12,
    // 0x45, 0x23, 0x01 and give 0x01234512.
    return DWORD(hours) << 24 | DWORD(minutes) << 16 | DWORD(seconds) << 8 | frames;
}

std::optional<uint32_t> TrackNumberOfReply(const std::vector<BYTE>& reply)
{
    // Three bytes, least significant first; bit 0 marks blank tape, the rest is the number.
    if (!IsAnswer(reply, kTrackNumber, 4) || reply[3] != kCurrent)
        return std::nullopt;
    // The bytes 0x0B, 0x00, 0x00 give 11, whose lowest bit is the blank mark; shifting it out
    // leaves track number 5. All bits set means the deck filled nothing in.
    const uint32_t value = uint32_t(reply[4]) | uint32_t(reply[5]) << 8 | uint32_t(reply[6]) << 16;
    if (value == 0xFFFFFF)
        return std::nullopt;
    return value >> 1;
}

// Packs the bytes most significant first, whatever the machine's byte order: 0x11, 0x22, 0x33,
// 0x44 become 0x11223344. The count is rounded up, so a six-byte frame takes two quadlets and its
// last two bytes are zero.
std::vector<uint32_t> ToQuadlets(const std::vector<BYTE>& frame)
{
    std::vector<uint32_t> quadlets((frame.size() + 3) / 4, 0);
    for (size_t i = 0; i < frame.size(); ++i)
        quadlets[i / 4] |= uint32_t(frame[i]) << (24 - 8 * (i % 4));
    return quadlets;
}

// The reverse of ToQuadlets, except that padding is kept: the result is a multiple of four bytes
// long, so decoders test for a least length, not an exact one. A null pointer gives an empty
// frame.
std::vector<BYTE> FromQuadlets(const uint32_t* quadlets, unsigned count)
{
    std::vector<BYTE> frame;
    for (unsigned i = 0; quadlets && i < count; ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            frame.push_back(BYTE(quadlets[i] >> shift));
    return frame;
}

} // namespace avc

namespace {

// ---- the libraries ------------------------------------------------------------------------

struct FireWireLibraries {
    decltype(&raw1394_new_handle) newHandle = nullptr;
    decltype(&raw1394_destroy_handle) destroyHandle = nullptr;
    decltype(&raw1394_get_port_info) portInfo = nullptr;
    decltype(&raw1394_set_port) setPort = nullptr;
    decltype(&raw1394_get_nodecount) nodeCount = nullptr;
    decltype(&raw1394_get_local_id) localId = nullptr;
    decltype(&raw1394_get_fd) fd = nullptr;
    decltype(&raw1394_loop_iterate) iterate = nullptr;
    decltype(&avc1394_check_subunit_type) hasSubunit = nullptr;
    decltype(&avc1394_transaction_block2) transact = nullptr;
    decltype(&avc1394_transaction_block_close) transactDone = nullptr;
    decltype(&rom1394_get_guid) guid = nullptr;
    decltype(&iec61883_cmp_connect) connect = nullptr;
    decltype(&iec61883_cmp_disconnect) disconnect = nullptr;
    decltype(&iec61883_dv_fb_init) receiveInit = nullptr;
    decltype(&iec61883_dv_fb_start) receiveStart = nullptr;
    decltype(&iec61883_dv_fb_close) receiveClose = nullptr;

    // One missing entry point makes the whole set unusable. The rest of the code calls through the
    // pointers without testing them and relies on RegisterFireWireDvDecks having asked here first.
    bool Usable() const
    {
        return newHandle && destroyHandle && portInfo && setPort && nodeCount && localId && fd && iterate &&
               hasSubunit && transact && transactDone && guid && connect && disconnect && receiveInit && receiveStart &&
               receiveClose;
    }
};

// Loads the libraries on the first call and never unloads them, so the pointers stay valid as long
// as the process runs.
const FireWireLibraries& Libraries()
{
    static const FireWireLibraries libraries = [] {
        FireWireLibraries l;
        // Loaded first and with RTLD_GLOBAL, so that the libraries opened after it can resolve
        // their raw1394 symbols against it.
        void* raw = dlopen("libraw1394.so.11", RTLD_NOW | RTLD_GLOBAL);
        void* avc = dlopen("libavc1394.so.0", RTLD_NOW | RTLD_LOCAL);
        void* rom = dlopen("librom1394.so.0", RTLD_NOW | RTLD_LOCAL);
        void* iec = dlopen("libiec61883.so.0", RTLD_NOW | RTLD_LOCAL);
        // The set goes back with its pointers null, and Usable then says no.
        if (!raw || !avc || !rom || !iec)
            return l;
        // A name that dlsym does not find leaves a null entry, which Usable catches.
        auto find = [](void* library, auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
        };
        find(raw, l.newHandle, "raw1394_new_handle");
        find(raw, l.destroyHandle, "raw1394_destroy_handle");
        find(raw, l.portInfo, "raw1394_get_port_info");
        find(raw, l.setPort, "raw1394_set_port");
        find(raw, l.nodeCount, "raw1394_get_nodecount");
        find(raw, l.localId, "raw1394_get_local_id");
        find(raw, l.fd, "raw1394_get_fd");
        find(raw, l.iterate, "raw1394_loop_iterate");
        find(avc, l.hasSubunit, "avc1394_check_subunit_type");
        find(avc, l.transact, "avc1394_transaction_block2");
        find(avc, l.transactDone, "avc1394_transaction_block_close");
        find(rom, l.guid, "rom1394_get_guid");
        find(iec, l.connect, "iec61883_cmp_connect");
        find(iec, l.disconnect, "iec61883_cmp_disconnect");
        find(iec, l.receiveInit, "iec61883_dv_fb_init");
        find(iec, l.receiveStart, "iec61883_dv_fb_start");
        find(iec, l.receiveClose, "iec61883_dv_fb_close");
        return l;
    }();
    return libraries;
}

// Node ids on the local bus.
constexpr nodeid_t kLocalBus = 0xFFC0;
// The broadcast channel, when the plugs cannot be connected.
constexpr int kBroadcastChannel = 63;
// Longest AV/C frame.
constexpr size_t kLongestAvcFrame = 512;
// How often the receiving thread looks whether it is to stop.
constexpr int kReceivePollMs = 100;

// A handle on one port of the machine; null when the port cannot be opened.
class CBusHandle {
public:
    // Needs a usable set of libraries. A handle that cannot be bound to the port is destroyed at
    // once, so a non-null handle is always one with its port set.
    explicit CBusHandle(int port)
    {
        const FireWireLibraries& l = Libraries();
        m_handle = l.newHandle();
        if (m_handle && l.setPort(m_handle, port) != 0) {
            l.destroyHandle(m_handle);
            m_handle = nullptr;
        }
    }
    ~CBusHandle()
    {
        if (m_handle)
            Libraries().destroyHandle(m_handle);
    }
    // The destructor frees the handle, so a copy would free it twice.
    CBusHandle(const CBusHandle&) = delete;
    CBusHandle& operator=(const CBusHandle&) = delete;
    raw1394handle_t Get() const { return m_handle; }

    // The node of that unique id on the bus now (bus resets renumber the nodes).
    std::optional<nodeid_t> NodeOf(uint64_t guid) const
    {
        const FireWireLibraries& l = Libraries();
        // The node count is read again on each pass, and with a null handle the loop does not
        // start. Node 2 of the local bus has the id 0xFFC0 | 2 = 0xFFC2.
        for (int n = 0; m_handle && n < l.nodeCount(m_handle); ++n)
            if (l.guid(m_handle, nodeid_t(kLocalBus | n)) == guid)
                return nodeid_t(kLocalBus | n);
        return std::nullopt;
    }

private:
    raw1394handle_t m_handle = nullptr;
};

struct DeckAddress {
    int port;
    uint64_t guid;
};

// One command to the node of that unique id and its reply; empty when the device gave none.
std::vector<BYTE> TransactOn(const CBusHandle& bus, uint64_t guid, const std::vector<BYTE>& command)
{
    const FireWireLibraries& l = Libraries();
    // The node is looked up anew for each command, so a bus reset between two commands does not
    // send the second to another device. A bus that failed to open gives no node and ends here as
    // well.
    const std::optional<nodeid_t> node = bus.NodeOf(guid);
    if (!node || command.empty() || command.size() > kLongestAvcFrame)
        return {};
    std::vector<uint32_t> request = avc::ToQuadlets(command);
    unsigned length = 0;
    const quadlet_t* response = l.transact(bus.Get(), *node, request.data(), int(request.size()), &length, 2);
    // The reply is copied before transactDone, which ends the library's hold on the response
    // buffer. Its length counts quadlets, so the limit of 512 bytes is 128 of them.
    std::vector<BYTE> reply = response ? avc::FromQuadlets(response, std::min<unsigned>(length, kLongestAvcFrame / 4))
                                       : std::vector<BYTE>{};
    l.transactDone(bus.Get());
    return reply;
}

// The signal the deck plays out; 625/50 when it does not say.
long SignalOf(const DeckAddress& address)
{
    // Uses a handle of its own, as it is called before the filter exists: the filter's constructor
    // needs the signal to choose its frame size.
    const CBusHandle bus(address.port);
    return avc::SignalOfReply(TransactOn(bus, address.guid, avc::SignalModeQuery()))
        .value_or(ED_TRANSBASIC_SIGNAL_625_50_SD);
}

bool IsPalSignal(long signal)
{
    return signal == ED_TRANSBASIC_SIGNAL_625_50_SD || signal == ED_TRANSBASIC_SIGNAL_625_50_SDL;
}

// Two handles are kept apart: m_control carries commands from callers' threads under
// m_controlLock, while Receive opens another for the stream, so a slow command does not hold up
// the frames. The signal is fixed at construction, because the frame size given to the base class
// depends on it.
class CFireWireDvDeckFilter final : public CDvDeckFilterBase {
public:
    CFireWireDvDeckFilter(DeckAddress address, const std::string& name, long signal)
        : CDvDeckFilterBase(name.c_str(), CLSID_FireWireDvDeck,
                            IsPalSignal(signal) ? kDvFrameBytesPal : kDvFrameBytesNtsc),
          m_address(address), m_control(address.port), m_signal(signal)
    {
    }
    // The thread has to be joined here, while the members it uses still exist; destroying a
    // joinable std::thread would also end the program.
    ~CFireWireDvDeckFilter() override { StopDelivery(); }

    HRESULT put_Mode(long mode) override
    {
        const std::optional<std::vector<BYTE>> command = avc::TransportCommand(mode);
        if (!command)
            return E_INVALIDARG;
        const std::vector<BYTE> reply = Transact(*command);
        // Only an accepted command counts as success; an empty reply means that the device is gone
        // or did not answer.
        return !reply.empty() && reply[0] == avc::kAccepted ? S_OK : E_FAIL;
    }
    HRESULT get_Mode(long* mode) override
    {
        if (!mode)
            return E_POINTER;
        const std::optional<long> state = avc::ModeOfState(Transact(avc::TransportStateQuery()));
        if (!state)
            return E_FAIL;
        *mode = *state;
        return S_OK;
    }

private:
    std::optional<bool> TapePresent() override { return avc::MediumPresent(Transact(avc::MediumQuery())); }
    long InputSignal() override { return m_signal; }
    std::optional<uint32_t> TrackNumber() override
    {
        return avc::TrackNumberOfReply(Transact(avc::TrackNumberQuery()));
    }
    std::optional<DWORD> Timecode() override { return avc::TimecodeOfReply(Transact(avc::TimecodeQuery())); }
    // The reply is written over the command, as long as the command was.
    HRESULT RawCommand(long length, BYTE* frame) override
    {
        // The length is checked before the frame is read, because a negative one would turn into a
        // huge size.
        if (length <= 0 || size_t(length) > kLongestAvcFrame)
            return E_INVALIDARG;
        const std::vector<BYTE> reply = Transact(std::vector<BYTE>(frame, frame + length));
        // A longer reply is cut to the caller's length and a shorter one filled up with zeros, so
        // nothing of the command remains in the buffer.
        for (size_t i = 0; i < size_t(length); ++i)
            frame[i] = i < reply.size() ? reply[i] : 0;
        return !reply.empty() && (reply[0] == avc::kAccepted || reply[0] == avc::kStable) ? S_OK : E_FAIL;
    }

    std::vector<BYTE> Transact(const std::vector<BYTE>& command)
    {
        // Callers on several threads share one handle, and a transaction has to be finished before
        // the next one starts on it.
        std::lock_guard lock(m_controlLock);
        return TransactOn(m_control, m_address.guid, command);
    }

    void StartDelivery() override
    {
        // A thread that ended because the deck was lost is still joinable, so delivery starts
        // again only after StopDelivery has joined it.
        if (m_receiver.joinable())
            return;
        m_stopping = false;
        // Set before the thread exists; from then on only that thread touches the index, which is
        // why it need not be atomic.
        m_frameIndex = 0;
        m_receiver = std::thread([this] { Receive(); });
    }
    // Harmless when nothing runs. The thread sees the flag after at most one poll, about 100 ms,
    // plus whatever frame it is handling. It must not be called from the receiving thread, which
    // cannot join itself.
    void StopDelivery() override
    {
        m_stopping = true;
        if (m_receiver.joinable())
            m_receiver.join();
    }

    // The stream of the device's output plug, frame by frame, until the
    // filter stops or the device leaves the bus.
    void Receive()
    {
        const FireWireLibraries& l = Libraries();
        CBusHandle bus(m_address.port);
        const std::optional<nodeid_t> node = bus.Get() ? bus.NodeOf(m_address.guid) : std::nullopt;
        if (!node) {
            ReportLost();
            return;
        }
        const nodeid_t local = l.localId(bus.Get());
        int outputPlug = -1, inputPlug = -1, bandwidth = 0;
        // A negative channel means that no connection was made. The stream is then taken from the
        // broadcast channel, and there is nothing to disconnect at the end.
        int channel = l.connect(bus.Get(), *node, &outputPlug, local, &inputPlug, &bandwidth);
        const bool connected = channel >= 0;
        if (!connected)
            channel = kBroadcastChannel;
        iec61883_dv_fb_t receiver = l.receiveInit(bus.Get(), &CFireWireDvDeckFilter::OnFrame, this);
        // A receiver that could not be made or started counts as a lost device: the loop is
        // skipped and the clean-up below still runs.
        bool lost = !receiver || l.receiveStart(receiver, channel) != 0;
        pollfd wait{l.fd(bus.Get()), POLLIN, 0};
        while (!lost && !m_stopping)
            if (poll(&wait, 1, kReceivePollMs) > 0)
                lost = l.iterate(bus.Get()) < 0;
        // Taken down in reverse order: first the receiver, then the plug connection it listened
        // on, and at the end of the function the handle that both use.
        if (receiver)
            l.receiveClose(receiver);
        if (connected)
            l.disconnect(bus.Get(), *node, outputPlug, local, inputPlug, unsigned(channel), unsigned(bandwidth));
        // An error that comes while the filter is being stopped is not reported, since the caller
        // is ending the stream anyway.
        if (lost && !m_stopping)
            ReportLost();
    }
    void ReportLost()
    {
        // The pointer is made an IUnknown before it becomes an integer, because the graph's Notify
        // casts the integer straight back to IUnknown to take its reference. The step through
        // IBaseFilter picks one of the several bases that derive from it.
        NotifyEvent(EC_DEVICE_LOST, LONG_PTR(static_cast<IUnknown*>(static_cast<IBaseFilter*>(this))), 0);
    }

    // Called by the library from within iterate, so it runs on the receiving thread; returning 0
    // lets reception go on.
    static int OnFrame(unsigned char* data, int length, int complete, void* filter)
    {
        auto* self = static_cast<CFireWireDvDeckFilter*>(filter);
        // In units of 100 ns: 400000 for 25 frames a second, and 333667 for 30000/1001 frames a
        // second, rounded.
        const REFERENCE_TIME frameTime = IsPalSignal(self->m_signal) ? kReferenceTimePerSecond / 25 : 333667;
        if (!complete || length <= 0) {
            self->m_pin.CountDropped();
        } else {
            self->m_pin.Send(data, LONG(length), self->m_frameIndex * frameTime, frameTime);
        }
        // Dropped frames are counted too, so the ones after keep their place in time: if frame 1
        // of a 25-per-second stream is incomplete, frame 2 is still stamped 800000.
        ++self->m_frameIndex;
        return 0;
    }

    DeckAddress m_address;
    std::mutex m_controlLock;
    CBusHandle m_control;
    long m_signal;
    std::atomic<bool> m_stopping{false};
    int64_t m_frameIndex = 0;
    std::thread m_receiver;
};

} // namespace

// Scans once per process and returns the same count on later calls; a deck plugged in after the
// first call is not entered. Without the libraries or a bus handle the count is 0.
int RegisterFireWireDvDecks()
{
    static const int entered = [] {
        const FireWireLibraries& l = Libraries();
        if (!l.Usable())
            return 0;
        raw1394handle_t probe = l.newHandle();
        if (!probe)
            return 0;
        raw1394_portinfo ports[16] = {};
        // The library may report more ports than the array holds, so the count is cut to 16. A
        // negative result for an error leaves the loop below with nothing to do.
        const int portCount = std::min(l.portInfo(probe, ports, 16), 16);
        l.destroyHandle(probe);
        int count = 0;
        for (int port = 0; port < portCount; ++port) {
            CBusHandle bus(port);
            for (int n = 0; bus.Get() && n < l.nodeCount(bus.Get()); ++n) {
                const nodeid_t node = nodeid_t(kLocalBus | n);
                if (l.hasSubunit(bus.Get(), node, AVC1394_SUBUNIT_TYPE_VCR) != 1)
                    continue;
                const uint64_t guid = l.guid(bus.Get(), node);
                char id[24];
                // Sixteen hex digits with leading zeros, so the device path of a deck is the same
                // on each run and does not depend on its node number.
                std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(guid));
                const std::string name = "DV Camcorder (1394)";
                const std::string instance = std::string("1394\\AVC&CAMCORDER\\") + id;
                const std::string path = std::string("\\\\?\\1394#avc&camcorder#") + id +
                                         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
                const DeckAddress address{port, guid};
                RegisterCaptureDevice({CLSID_VideoInputDeviceCategory,
                                       "@device:pnp:" + path,
                                       name,
                                       CLSID_FireWireDvDeck,
                                       DeviceFilterMakerOf([address, name] {
                                           return new CFireWireDvDeckFilter(address, name, SignalOf(address));
                                       }),
                                       {{"DevicePath", path}, {"Description", name}}});
                EnterDeviceInterfaceRecords(AM_KSCATEGORY_CAPTURE, path, name, instance);
                ++count;
            }
        }
        return count;
    }();
    return entered;
}
