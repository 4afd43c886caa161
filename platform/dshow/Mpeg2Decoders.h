// The MPEG-2 video and MPEG audio decoders of a preview graph behind the
// demultiplexer ("MC Video", "MC Audio"), on libavcodec. The video decoder
// takes MPEG-2 elementary video and gives YUY2 pictures of the size its
// input's format names (352 x 288 without one); the audio decoder takes
// MPEG audio and gives 16-bit stereo PCM at 48,000 Hz, whatever rate the
// stream was coded at.
#pragma once

#include "platform/dshow/DShow.h"

// clang-format off
inline constexpr CLSID CLSID_McVideoDecoder = {0x881EF842, 0x7C08, 0x4B0E, {0xBF, 0x7D, 0x55, 0x68, 0xE2, 0xE0, 0x87, 0x89}};
inline constexpr CLSID CLSID_McAudioDecoder = {0x881EF832, 0x7C08, 0x4B0E, {0xBF, 0x7D, 0x55, 0x68, 0xE2, 0xE0, 0x87, 0x89}};
// clang-format on

constexpr int kMpegAudioDecoderRate = 48000;

void RegisterMpeg2DecoderClasses();
