// The AV/C frames the FireWire deck sends its tape recorder subunit and the
// reading of the replies; the bus itself is not on the test machines.
#include "platform/dshow/FireWireDvDeck.h"

#include "platform/dshow/DvInterfaces.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

// A reply as the device sends it: the response code, the subunit, the opcode, the operands.
Bytes Reply(BYTE code, BYTE opcode, Bytes operands)
{
    Bytes reply{code, avc::kTapeSubunit, opcode};
    reply.insert(reply.end(), operands.begin(), operands.end());
    return reply;
}

TEST(FireWireDvDeckAvc, EveryTransportModeHasItsCommandAndIsReadBackFromTheState)
{
    const std::pair<long, Bytes> cases[] = {
        {ED_MODE_PLAY, {0xC3, 0x75}},
        {ED_MODE_STOP, {0xC4, 0x60}},
        {ED_MODE_FREEZE, {0xC3, 0x7D}},
        {ED_MODE_FF, {0xC4, 0x75}},
        {ED_MODE_REW, {0xC4, 0x65}},
        {ED_MODE_RECORD, {0xC2, 0x75}},
        {ED_MODE_STEP, {0xC3, 0x30}},
        {ED_MODE_RECORD_FREEZE, {0xC2, 0x7D}},
        {ED_MODE_STEP_REV, {0xC3, 0x40}},
        {ED_MODE_PLAY_FASTEST_FWD, {0xC3, 0x3F}},
        {ED_MODE_PLAY_FASTEST_REV, {0xC3, 0x4F}},
    };
    for (const auto& [mode, opcodeAndOperand] : cases) {
        const auto command = avc::TransportCommand(mode);
        ASSERT_TRUE(command) << mode;
        EXPECT_EQ(*command, (Bytes{avc::kControl, avc::kTapeSubunit, opcodeAndOperand[0], opcodeAndOperand[1]}))
            << mode;
        EXPECT_EQ(avc::ModeOfState(Reply(avc::kStable, 0xD0, opcodeAndOperand)), mode) << mode;
    }
    EXPECT_FALSE(avc::TransportCommand(4303));
    // Forward and backward speeds of play, a medium being loaded, and what is no state.
    EXPECT_EQ(avc::ModeOfState(Reply(avc::kStable, 0xD0, {0xC3, 0x3A})), ED_MODE_PLAY_FASTEST_FWD);
    EXPECT_EQ(avc::ModeOfState(Reply(avc::kStable, 0xD0, {0xC3, 0x4A})), ED_MODE_PLAY_FASTEST_REV);
    EXPECT_EQ(avc::ModeOfState(Reply(avc::kStable, 0xD0, {0xC1, 0x60})), ED_MODE_STOP);
    EXPECT_FALSE(avc::ModeOfState(Reply(0x08, 0xD0, {0xC3, 0x75})));
    EXPECT_FALSE(avc::ModeOfState(Reply(avc::kStable, 0xD0, {0xC3})));
    EXPECT_FALSE(avc::ModeOfState(Reply(avc::kStable, 0xD0, {0xC3, 0x50})));
}

TEST(FireWireDvDeckAvc, SignalAndMediumReplies)
{
    const std::pair<BYTE, long> signals[] = {{0x00, ED_TRANSBASIC_SIGNAL_525_60_SD},
                                             {0x80, ED_TRANSBASIC_SIGNAL_625_50_SD},
                                             {0x84, ED_TRANSBASIC_SIGNAL_625_50_SDL}};
    for (const auto& [mode, signal] : signals)
        EXPECT_EQ(avc::SignalOfReply(Reply(avc::kStable, 0x78, {mode})), signal) << int(mode);
    EXPECT_FALSE(avc::SignalOfReply(Reply(0x0A, 0x78, {0x80})));
    EXPECT_EQ(avc::MediumPresent(Reply(avc::kStable, 0xDA, {0x31, 0x00})), true);
    EXPECT_EQ(avc::MediumPresent(Reply(avc::kStable, 0xDA, {0x60, 0x00})), false);
    EXPECT_FALSE(avc::MediumPresent(Reply(avc::kStable, 0x78, {0x31})));
}

// The time code comes frames first; only a time code's digits are taken.
TEST(FireWireDvDeckAvc, TimeCodesAreRangeChecked)
{
    struct Case {
        Bytes digits; // frames, seconds, minutes, hours
        std::optional<DWORD> word;
    };
    const Case cases[] = {
        {{0x24, 0x59, 0x07, 0x01}, 0x01075924},   {{0x00, 0x00, 0x00, 0x23}, 0x23000000},
        {{0x30, 0x00, 0x00, 0x00}, std::nullopt}, // frame 30
        {{0x00, 0x60, 0x00, 0x00}, std::nullopt}, // second 60
        {{0x00, 0x00, 0x00, 0x24}, std::nullopt}, // hour 24
        {{0x0A, 0x00, 0x00, 0x00}, std::nullopt}, // not a decimal digit
    };
    for (const Case& c : cases) {
        Bytes operands{0x71};
        operands.insert(operands.end(), c.digits.begin(), c.digits.end());
        EXPECT_EQ(avc::TimecodeOfReply(Reply(avc::kStable, 0x51, operands)), c.word) << std::hex << int(c.digits[0]);
    }
    EXPECT_FALSE(avc::TimecodeOfReply(Reply(avc::kStable, 0x51, {0x71, 0x00, 0x00})));
}

TEST(FireWireDvDeckAvc, TheTrackNumberIsTheUpperTwentyThreeBits)
{
    // 12345 << 1 with the blank flag, least significant byte first.
    const uint32_t value = 12345u << 1 | 1;
    const Bytes reply = Reply(avc::kStable, 0x52, {0x71, BYTE(value), BYTE(value >> 8), BYTE(value >> 16), 0xFF});
    EXPECT_EQ(avc::TrackNumberOfReply(reply), 12345u);
    EXPECT_FALSE(avc::TrackNumberOfReply(Reply(avc::kStable, 0x52, {0x71, 0xFF, 0xFF, 0xFF, 0xFF})));
    EXPECT_FALSE(avc::TrackNumberOfReply(Reply(avc::kStable, 0x51, {0x71, 0x02, 0x00, 0x00, 0xFF})));
}

TEST(FireWireDvDeckAvc, FramesGoToQuadletsFirstByteHighestAndBack)
{
    const Bytes locate{0x00, 0x20, 0x52, 0x20, 0x72, 0x60, 0x00, 0xFF};
    const std::vector<uint32_t> quadlets = avc::ToQuadlets(locate);
    EXPECT_EQ(quadlets, (std::vector<uint32_t>{0x00205220u, 0x726000FFu}));
    EXPECT_EQ(avc::FromQuadlets(quadlets.data(), unsigned(quadlets.size())), locate);
    // A frame of five bytes fills its second quadlet with zeros.
    EXPECT_EQ(avc::ToQuadlets({1, 2, 3, 4, 5}), (std::vector<uint32_t>{0x01020304u, 0x05000000u}));
    EXPECT_EQ(avc::TimecodeQuery(), (Bytes{avc::kStatus, avc::kTapeSubunit, 0x51, 0x71, 0xFF, 0xFF, 0xFF, 0xFF}));
}

} // namespace
