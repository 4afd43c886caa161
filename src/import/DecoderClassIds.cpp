/*
 * Maps a codec number to a class id, fixed for three codecs and computed for the rest;
 * transportStream matters only for MPEG-2.
 */
#include "import/DecoderClassIds.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// The codec number goes into the first word of this one.
constexpr GUID kOtherDecoderBase = {0x00000000, 0x5A51, 0x4F8E, {0x9C, 0x3D, 0x64, 0x65, 0x63, 0x6F, 0x64, 0x72}};

} // namespace

GUID DecoderClassIdOf(int codecId, bool transportStream)
{
    switch (codecId) {
    case AV_CODEC_ID_DVVIDEO: return CLSID_DecoderDv;
    case AV_CODEC_ID_MPEG2VIDEO: return transportStream ? CLSID_DecoderMpeg2TransportStream : CLSID_DecoderMpeg2Video;
    case AV_CODEC_ID_H264: return CLSID_DecoderH264;
    default: break;
    }
    GUID own = kOtherDecoderBase;
    // Only this word varies, so different codec numbers give different ids.
    own.Data1 = static_cast<DWORD>(codecId);
    return own;
}
