// The real DV camcorders and tape decks on IEEE 1394: every node of the
// machine's FireWire buses with a tape recorder subunit is entered among
// the video inputs, with a device instance naming "1394" and "AVC" as the
// DV device lists look for. Its filter drives the tape with AV/C commands
// (libavc1394 over libraw1394): the transport modes, the transport state,
// the signal (625/50 or 525/60), the medium, the time code and absolute
// track number, and the raw commands the controller sends (LOCATE). While
// the graph runs it connects the device's output plug and receives the DV
// frames of the isochronous stream (libiec61883) on a thread of its own;
// a device that goes off the bus is reported as lost. The libraries are
// looked up at run time: without them, or without a bus, nothing is
// entered.
#pragma once

#include "platform/dshow/DShow.h"

#include <cstdint>
#include <optional>
#include <vector>

// Enters the decks found (once); answers how many.
int RegisterFireWireDvDecks();

// The AV/C frames of the tape recorder subunit the filter sends, and the
// reading of their replies (bytes as on the bus: ctype or response code,
// subunit, opcode, operands). Every value read is range-checked.
namespace avc {

constexpr BYTE kControl = 0x00, kStatus = 0x01, kTapeSubunit = 0x20;
constexpr BYTE kAccepted = 0x09, kStable = 0x0C;

// The command that puts a transport mode (ED_MODE_*); none for another mode.
std::optional<std::vector<BYTE>> TransportCommand(long mode);
// The status commands of the transport state, the signal, the medium, the
// time code and the absolute track number.
std::vector<BYTE> TransportStateQuery();
std::vector<BYTE> SignalModeQuery();
std::vector<BYTE> MediumQuery();
std::vector<BYTE> TimecodeQuery();
std::vector<BYTE> TrackNumberQuery();

// The transport mode of a transport state reply; none for a reply that is not one.
std::optional<long> ModeOfState(const std::vector<BYTE>& reply);
// ED_TRANSBASIC_SIGNAL_* of a signal mode reply.
std::optional<long> SignalOfReply(const std::vector<BYTE>& reply);
// False when the reply says no cassette is in.
std::optional<bool> MediumPresent(const std::vector<BYTE>& reply);
// The BCD word of IAMTimecodeReader (hours in the high byte) of a time
// code reply; none for digits outside a time code.
std::optional<DWORD> TimecodeOfReply(const std::vector<BYTE>& reply);
// The absolute track number (23 bits) of a track number reply.
std::optional<uint32_t> TrackNumberOfReply(const std::vector<BYTE>& reply);

// The frame as the quadlets the bus library takes (first byte highest) and back.
std::vector<uint32_t> ToQuadlets(const std::vector<BYTE>& frame);
std::vector<BYTE> FromQuadlets(const uint32_t* quadlets, unsigned count);

} // namespace avc
