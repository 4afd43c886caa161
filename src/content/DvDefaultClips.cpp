/*
 * Writes two short DV clips, one for PAL and one for NTSC, each a plain dark blue picture with
 * silent stereo sound, through CMovieFileWriter. The NTSC clip is tried only after the PAL one
 * succeeded.
 */
#include "content/DvDefaultClips.h"

#include "export/MovieFileWriter.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr int kDvClipWidth = 720;
constexpr int kDvClipFrames = 2;

bool WriteDvDefaultClip(const std::string& path, bool pal)
{
    const int height = pal ? 576 : 480;
    MovieFormat format;
    format.container = "avi";
    format.videoCodec = "dvvideo";
    format.audioCodec = "pcm_s16le";
    format.width = kDvClipWidth;
    format.height = height;
    format.rateNumerator = pal ? 25 : 30000;
    format.rateDenominator = pal ? 1 : 1001;
    format.interlacedBottomFirst = true;
    // Two channels of 16 bits make 4 bytes a frame, and 48000 * 4 = 192000 bytes a second.
    const WAVEFORMATEX sound = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    // A dark blue picture, bottom-up 24-bit.
    std::vector<BYTE> picture(sizeof(BITMAPINFOHEADER) + size_t(kDvClipWidth) * size_t(height) * 3);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kDvClipWidth;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(picture.data(), &header, sizeof header);
    // A row is 720 * 3 = 2160 bytes, already a multiple of four, so there is no padding and one
    // run fills the picture.
    for (size_t at = sizeof header; at + 2 < picture.size(); at += 3) {
        picture[at] = 0x50;     // blue
        picture[at + 1] = 0x18; // green
        picture[at + 2] = 0x10; // red
    }
    // PAL has 48000 / 25 = 1920 samples a frame. NTSC has 1601.6, rounded up to 1602.
    const auto samplesPerFrame = uint32_t(pal ? 1920 : 1602);
    const std::vector<int16_t> silence(2 * samplesPerFrame, 0);
    CMovieFileWriter writer;
    bool written = SUCCEEDED(writer.Open(path.c_str(), format, &sound));
    for (int i = 0; written && i < kDvClipFrames; ++i)
        written = SUCCEEDED(writer.WriteFrame(reinterpret_cast<const BITMAPINFOHEADER*>(picture.data()))) &&
                  SUCCEEDED(writer.WriteAudio(silence.data(), samplesPerFrame));
    // Close stands first so that it also runs after a failed write.
    return SUCCEEDED(writer.Close()) && written;
}

} // namespace

bool WriteDvDefaultClips(const std::string& folder)
{
    const std::filesystem::path base(folder);
    return WriteDvDefaultClip((base / kDvDefaultClipPal).string(), true) &&
           WriteDvDefaultClip((base / kDvDefaultClipNtsc).string(), false);
}
