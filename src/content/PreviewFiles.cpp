/*
 * Synthesizes a short stereo melody and a small animated landscape and writes them as the audio
 * and video preview files. The sound is computed value by value through a callback, while the
 * video is painted frame by frame and handed to the export writer, which is set up, opened, fed
 * and closed in that order.
 */
#include "content/PreviewFiles.h"

#include "content/WaveWriting.h"
#include "export/ExportInterfaces.h"
#include "export/ZqvExport.h"
#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace {

constexpr double kNoteSeconds = 0.5;
// C major, up and down: C4 E4 G4 C5 G4 E4 C4 G3.
constexpr double kMelody[] = {261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 261.63, 196.00};
constexpr double kPreviewPeak = 0.3 * 32767;

// One channel's value at frame n: each note a sine with its octave, struck
// and decaying; the right channel hears the upper partial a little louder.
double MelodyValue(int64_t n, int channel)
{
    // At t = 4.6 s the note index is 9, which wraps to 1, the E4, struck 0.1 s ago. Both sines
    // restart with `since`, and the 10 ms rise starts each note from silence. Dividing by 1 +
    // upper keeps either channel within the peak.
    const double t = double(n) / kAudioPreviewRate;
    const size_t note = size_t(t / kNoteSeconds) % std::size(kMelody);
    const double since = std::fmod(t, kNoteSeconds);
    const double envelope = std::min(1.0, since / 0.01) * std::exp(-4.0 * since);
    const double f = kMelody[note];
    const double upper = channel == 0 ? 0.25 : 0.4;
    return kPreviewPeak * envelope *
           (std::sin(2 * std::numbers::pi * f * since) + upper * std::sin(4 * std::numbers::pi * f * since)) /
           (1 + upper);
}

// A bottom-up 24-bit picture of frame `index`: a sky that brightens
// towards the horizon, a sun rising slowly and green hills.
std::vector<BYTE> LandscapeFrame(int index)
{
    const int w = kVideoPreviewWidth, h = kVideoPreviewHeight, stride = DibRowBytes(w, 24);
    // Header and pixels share one buffer, so the caller can pass its start as the picture's
    // header.
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + size_t(stride) * size_t(h));
    InitDibHeader(reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()), w, h, 24);
    const double sunX = 0.7 * w, sunY = 0.45 * h - index * 0.6, sunRadius = 18;
    for (int y = 0; y < h; ++y) {
        // y counts down from the top of the image, so the row is flipped for bottom-up storage;
        // rows are `stride` bytes apart, which may exceed 3 * w.
        BYTE* row = bytes.data() + sizeof(BITMAPINFOHEADER) + size_t(h - 1 - y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            // The hill line strays at most 22 pixels from 0.62 * h. Hills are tested before the
            // sun, so they hide it where the two overlap.
            const double hill = 0.62 * h + 14 * std::sin(x * 0.03 + 1.0) + 8 * std::sin(x * 0.071);
            double r, g, b;
            if (y > hill) {
                const double depth = (y - hill) / (h - hill);
                r = 40 + 30 * depth, g = 140 - 50 * depth, b = 50;
            } else if (std::hypot(x - sunX, y - sunY) < sunRadius) {
                r = 255, g = 220, b = 90;
            } else {
                const double height = double(y) / hill;
                r = 90 + 130 * height, g = 150 + 80 * height, b = 230 + 20 * height;
            }
            row[3 * x] = BYTE(std::min(255.0, b));
            row[3 * x + 1] = BYTE(std::min(255.0, g));
            row[3 * x + 2] = BYTE(std::min(255.0, r));
        }
    }
    return bytes;
}

} // namespace

bool WriteAudioPreview(ContentSession& session, const std::string& folder)
{
    return WriteWaveFile(session, folder, kAudioPreviewWave, kAudioPreviewRate, 2,
                         int64_t(kAudioPreviewRate) * kAudioPreviewSeconds, MelodyValue);
}

bool WriteVideoPreview(const std::string& folder)
{
    CJpegVideoExport* writer = new CJpegVideoExport;
    ZqvSettings settings = DefaultZqvSettings();
    settings.width = kVideoPreviewWidth;
    settings.height = kVideoPreviewHeight;
    settings.frameRate = 25;
    settings.aspectRatio = 4.0 / 3;
    settings.interlaceMode = 0;
    settings.audioMode = 1;
    const std::string path = (std::filesystem::path(folder) / kVideoPreview).string();
    bool written = writer->SetStatus(&settings, sizeof settings, 0) == S_OK;
    // Nothing returns early from here on, so the writer is closed and released after a failure
    // too. It is opened with the first frame, whose header gives it the picture format.
    for (int i = 0; written && i < kVideoPreviewFrames; ++i) {
        const std::vector<BYTE> picture = LandscapeFrame(i);
        const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
        if (i == 0)
            written = writer->InitWriter(path.c_str(), frame, 0, nullptr, 0) == S_OK;
        uint32_t bytes = 0;
        written = written && writer->WriteVideoFrame(TIME_FORMAT_FRAMES, i, frame, &bytes, 0) == S_OK;
    }
    // CloseWriter stands on the left of && so that it runs even when `written` is already false.
    written = writer->CloseWriter() == S_OK && written;
    writer->Release();
    return written;
}
