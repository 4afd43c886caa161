// The program's stream writer "Streamwriter": the end of the record graph
// of a card with its own encoder. Its one input takes the card's MPEG-2
// program stream and hands every sample unchanged to the writer of the
// recording (WriteProprietaryData), through the same control interface as
// the record sink; its record position is the bytes the writer took.
#pragma once

#include "tvcapture/RecordSink.h"

// clang-format off
inline constexpr CLSID CLSID_StreamWriter = {0xD3B06B06, 0x3667, 0x4175, {0xB2, 0xD2, 0xD5, 0x4D, 0xCE, 0xD5, 0xE9, 0xF1}};
// clang-format on

// Enters the filter as the program's module "Streamwriter".
void RegisterStreamWriterModule();
