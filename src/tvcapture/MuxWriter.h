// The program's filter module "MuxWriter.ax": the end of a digital-TV
// graph. Its first input takes the MPEG-2 video, its second the MPEG audio
// of one service as the demultiplexer hands them on, one PES packet per
// sample; each packet's payload goes to the writer of the recording (the
// MPEG multiplexer) as video or audio data. It is controlled as the
// record sink is (IDSCaptureControl: the writer to feed).
#pragma once

#include "tvcapture/RecordSink.h"

// clang-format off
inline constexpr CLSID CLSID_MuxWriter = {0xD3B06B07, 0x3667, 0x4175, {0xB2, 0xD2, 0xD5, 0x4D, 0xCE, 0xD5, 0xE9, 0xF1}};
// clang-format on

// The payload of a PES packet (after its header), or {null, 0} for a
// packet without a valid header.
std::pair<const BYTE*, LONG> PesPayload(const BYTE* packet, LONG size);

// Enters the filter as the module "MuxWriter.ax".
void RegisterMuxWriterModule();
