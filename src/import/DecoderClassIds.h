// The class ids by which an opened reader names the decoder of its video:
// the decoder families of interlaced material have the ids the interlace
// handling knows (DV shares the DV filter's), every other decoder one of
// its own made from its codec number.
#pragma once

#include "platform/com/Com.h"

inline constexpr GUID CLSID_DecoderDv = {0xB9C7DA5C, 0x0ADE, 0x459A, {0x87, 0xFB, 0x61, 0x43, 0x8A, 0x8F, 0x67, 0x26}};
inline constexpr GUID CLSID_DecoderMpeg2Video = {
    0x4D50CF6F, 0x1664, 0x46D9, {0xB3, 0xAB, 0xDC, 0x32, 0x67, 0xF3, 0xA0, 0x24}};
inline constexpr GUID CLSID_DecoderH264 = {
    0x56D398DF, 0xF37D, 0x4D6D, {0x94, 0xCC, 0x8B, 0x3E, 0xA3, 0x6C, 0x3A, 0x39}};
inline constexpr GUID CLSID_DecoderMpeg2TransportStream = {
    0x4D8D4C64, 0x87E4, 0x435B, {0xB6, 0x74, 0x13, 0x8F, 0x59, 0xF2, 0xF5, 0xD9}};

// The id of the decoder of a codec number (the decoding library's), for
// material in a transport stream or not.
GUID DecoderClassIdOf(int codecId, bool transportStream);
