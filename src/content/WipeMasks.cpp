/*
 * Draws the shipped wipe masks and writes each as a grey video. A shape gives the moment from 0 to
 * 1 at which a point is reached; WipeMaskValue compares it with the moment of the frame and turns
 * the difference into a brightness with a soft edge. WriteWipeMask does this for the pixels of
 * each frame and hands the picture to the video writer. The shapes work on fractions of the
 * picture, not on pixels.
 */
#include "content/WipeMasks.h"

#include "export/ZqvExport.h"
#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double kAspect = double(kWipeWidth) / kWipeHeight;
// The width of the soft edge, in the shapes' units.
constexpr double kEdge = 0.04;

// 0 in the middle and 1 at both edges: 0.25 and 0.75 both give 0.5.
double Centred(double v) { return std::abs(v - 0.5) * 2; }

// Distance from the centre with the picture's aspect, 1 at the corners.
double Radius(double x, double y)
{
    // Widening x by the aspect keeps circles round on the 4:3 picture. The middle of the top edge
    // gives 0.5 / 0.8333 = 0.6, a corner 1.
    const double dx = (x - 0.5) * kAspect, dy = y - 0.5;
    return std::hypot(dx, dy) / std::hypot(0.5 * kAspect, 0.5);
}

// The part after the decimal point, which restarts a shape in each stripe: with 6 stripes, y =
// 0.25 gives 1.5 and so 0.5.
double Fraction(double v) { return v - std::floor(v); }

// A fixed scatter of the picture's cells, the same on every build.
double Grain(double x, double y)
{
    // Cells are 4 pixels wide and high, 40 across and 30 down, and the pixels of one cell share
    // one value. The unsigned arithmetic below wraps in a defined way, so the pattern is
    // repeatable.
    const uint32_t cx = uint32_t(x * kWipeWidth / 4), cy = uint32_t(y * kWipeHeight / 4);
    uint32_t h = cx * 73856093u ^ cy * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffff) / 65535.0;
}

// clang-format off
const std::vector<WipeShape> kWipes = {
    {"tendina_sinistra", "Tendina da sinistra", [](double x, double) { return x; }},
    {"tendina_destra", "Tendina da destra", [](double x, double) { return 1 - x; }},
    {"tendina_alto", "Tendina dall'alto", [](double, double y) { return y; }},
    {"tendina_basso", "Tendina dal basso", [](double, double y) { return 1 - y; }},
    {"diagonale_alto_sinistra", "Diagonale dall'alto a sinistra", [](double x, double y) { return (x + y) / 2; }},
    {"diagonale_alto_destra", "Diagonale dall'alto a destra", [](double x, double y) { return (1 - x + y) / 2; }},
    {"diagonale_basso_sinistra", "Diagonale dal basso a sinistra", [](double x, double y) { return (x + 1 - y) / 2; }},
    {"diagonale_basso_destra", "Diagonale dal basso a destra", [](double x, double y) { return (2 - x - y) / 2; }},
    {"cerchio_apertura", "Cerchio che si apre", [](double x, double y) { return Radius(x, y); }},
    {"cerchio_chiusura", "Cerchio che si chiude", [](double x, double y) { return 1 - Radius(x, y); }},
    {"riquadro_apertura", "Riquadro che si apre", [](double x, double y) { return std::max(Centred(x), Centred(y)); }},
    {"riquadro_chiusura", "Riquadro che si chiude",
     [](double x, double y) { return 1 - std::max(Centred(x), Centred(y)); }},
    {"rombo", "Rombo dal centro", [](double x, double y) { return (Centred(x) + Centred(y)) / 2; }},
    {"porte_apertura", "Porte che si aprono", [](double x, double) { return Centred(x); }},
    {"porte_chiusura", "Porte che si chiudono", [](double x, double) { return 1 - Centred(x); }},
    {"sipario_verticale", "Apertura verticale", [](double, double y) { return Centred(y); }},
    {"orologio", "Orologio",
     [](double x, double y) { return (std::atan2((x - 0.5) * kAspect, 0.5 - y) + std::numbers::pi) / (2 * std::numbers::pi); }},
    {"veneziana_orizzontale", "Veneziana orizzontale", [](double, double y) { return Fraction(y * 6); }},
    {"veneziana_verticale", "Veneziana verticale", [](double x, double) { return Fraction(x * 8); }},
    {"scacchiera", "Scacchiera",
     [](double x, double y) {
         // 8 by 6 squares: the even ones fill from left to right in the first half of the wipe,
         // the odd ones in the second. At x = 0.3, y = 0.1 the sum is 2 + 0, even, and the value
         // is 0.4 / 2 = 0.2.
         const bool odd = (int(x * 8) + int(y * 6)) % 2 != 0;
         return (odd ? 0.5 : 0.0) + Fraction(x * 8) / 2;
     }},
    {"grana", "Dissolvenza a grana", [](double x, double y) { return Grain(x, y); }},
};
// clang-format on

} // namespace

const std::vector<WipeShape>& ShippedWipes() { return kWipes; }

unsigned char WipeMaskValue(const WipeShape& shape, int frame, double x, double y)
{
    // The wipe's moment runs a little past 0 and 1, so the first frame shows
    // the earlier object whole and the last the later one.
    const double moment = -kEdge + (1 + 2 * kEdge) * (frame + 0.5) / kWipeFrames;
    // The edge is kEdge wide around the moment. In frame 12 the moment is 0.5: a point reached at
    // 0.49 gives 0.01 / 0.04 + 0.5 = 0.75 and brightness 191, one reached at 0.6 stays 0.
    const double open = std::clamp((moment - shape.reachedAt(x, y)) / kEdge + 0.5, 0.0, 1.0);
    return static_cast<unsigned char>(std::lround(open * 255));
}

bool WriteWipeMask(const WipeShape& shape, const std::string& path)
{
    CJpegVideoExport* writer = new CJpegVideoExport;
    ZqvSettings settings = DefaultZqvSettings();
    settings.width = kWipeWidth;
    settings.height = kWipeHeight;
    settings.frameRate = kWipeFrameRate;
    settings.aspectRatio = kAspect;
    settings.interlaceMode = 0;
    settings.audioMode = 1; // video only
    const int stride = DibRowBytes(kWipeWidth, 24);
    // Header and pixels share one buffer, the pixels directly behind the header, because the
    // writer calls below get just the header's address.
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + size_t(stride) * kWipeHeight);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    InitDibHeader(header, kWipeWidth, kWipeHeight, 24);
    bool written = writer->SetStatus(&settings, sizeof settings, 0) == S_OK;
    for (int n = 0; written && n < kWipeFrames; ++n) {
        for (int y = 0; y < kWipeHeight; ++y) {
            BYTE* row = DibRowAddress(header, bytes.data() + sizeof *header, y);
            for (int x = 0; x < kWipeWidth; ++x) {
                // Points are taken at pixel centres, so x and y stay inside 0 and 1 and the cell
                // and square numbers of the shapes stay in range.
                const BYTE v = WipeMaskValue(shape, n, (x + 0.5) / kWipeWidth, (y + 0.5) / kWipeHeight);
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
        // The writer is opened once the first picture is drawn, because InitWriter receives the
        // same header and buffer as the frames.
        if (n == 0)
            written = writer->InitWriter(path.c_str(), header, 0, nullptr, 0) == S_OK;
        written = written && writer->WriteVideoFrame(TIME_FORMAT_FRAMES, n, header, nullptr, 0) == S_OK;
    }
    // CloseWriter stands first in the condition so that it runs even after a failed step.
    written = writer->CloseWriter() == S_OK && written;
    writer->Release();
    return written;
}
