// Writing (JPEG encoding) and reading (decoding) ZQV files of 720x576 and
// 1920x1080 frames, in frames per second, against libjpeg-turbo's own cjpeg
// and djpeg on the same frames at the same quality in the same run. The
// counters vs_cjpeg and vs_djpeg are the tool's time divided by ours
// (above 1: faster than the tool; the target is at least 0.9). The tools
// run once over all frames in one shell loop, so a process start per frame
// is in their time.
#include "TestSupport.h"

#include "bench/BenchClock.h"
#include "export/ZqvExport.h"
#include "import/ZQVReader.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The shell loops count to this number less one, so pictures and tool runs stay in step.
constexpr int kZqvFrames = 25;

// A picture with gradients and fine detail, so that the encoder has work.
std::vector<BYTE> Picture(int w, int h, int seed)
{
    const int stride = DibRowBytes(w, 24);
    // Header and pixels share one block, with the pixels directly behind the header, as a 24-bit
    // DIB has no colour table. WritePpm and the writer rely on this layout.
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + size_t(stride) * size_t(h));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    InitDibHeader(header, w, h, 24);
    BYTE* bits = bytes.data() + sizeof *header;
    // The seed is the picture's index, so frames differ from each other but are the same in every
    // run.
    uint32_t noise = 12345u + uint32_t(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which serves as the modulus of this generator.
            noise = noise * 1664525u + 1013904223u;
            BYTE* px = bits + size_t(y) * size_t(stride) + size_t(x) * 3;
            px[0] = BYTE((x + seed * 7) & 0xFF);
            // The top four bits add 0 to 15 to a vertical gradient: row 10 with a noise of 5 gives
            // 25. The mask makes the gradient start again after 255.
            px[1] = BYTE((y * 2 + (noise >> 28)) & 0xFF);
            px[2] = BYTE(((x ^ y) + seed) & 0xFF);
        }
    return bytes;
}

void WritePpm(const std::string& path, const std::vector<BYTE>& dib)
{
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    const int w = h->biWidth, rows = DibHeight(h), stride = DibRowBytes(w, 24);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << rows << "\n255\n";
    // PPM rows carry no padding, so the row is built at exactly three bytes per pixel while the
    // source is stepped by its stride.
    std::vector<char> row(size_t(w) * 3);
    for (int y = rows - 1; y >= 0; --y) { // bottom-up BGR to top-down RGB
        const BYTE* in = dib.data() + sizeof *h + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = char(in[x * 3 + 2]);
            row[size_t(x) * 3 + 1] = char(in[x * 3 + 1]);
            row[size_t(x) * 3 + 2] = char(in[x * 3]);
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// Wall time of the whole script in seconds, or 0 when the shell reports a failure.
double RunLoop(const std::string& script)
{
    const auto start = std::chrono::steady_clock::now();
    if (tev::test::RunCommand({"sh", "-c", script}).exitCode != 0)
        return 0;
    return SecondsSince(start);
}

void ZqvWriteAndRead(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    tev::test::TempDir dir;
    std::vector<std::vector<BYTE>> pictures;
    for (int i = 0; i < kZqvFrames; ++i) {
        pictures.push_back(Picture(w, h, i));
        WritePpm(dir / ("f" + std::to_string(i) + ".ppm"), pictures.back());
    }
    const std::string folder = dir.Path().string();
    // Without the exit the shell would report only the last cjpeg's result, and an earlier failure
    // would pass unseen. The quotes keep a folder name with spaces in one piece.
    const std::string cjpeg = "cd '" + folder + "' && for i in $(seq 0 " + std::to_string(kZqvFrames - 1) +
                              "); do cjpeg -quality 75 -outfile f$i.jpg f$i.ppm || exit 1; done";
    // Reads the JPEG files that the cjpeg loop leaves behind, so it can only run after that loop.
    const std::string djpeg = "cd '" + folder + "' && for i in $(seq 0 " + std::to_string(kZqvFrames - 1) +
                              "); do djpeg -bmp -outfile f$i.bmp f$i.jpg || exit 1; done";
    const std::string path = dir / "bench.zqv";
    double ours = 0, oursRead = 0, tool = 0, toolRead = 0;
    for (auto _ : state) {
        // The writer is reference counted: it is given up through Release and must not be deleted.
        auto* writer = new CJpegVideoExport;
        ZqvSettings s = DefaultZqvSettings();
        s.width = w;
        s.height = h;
        s.audioMode = 1;
        // Must stay equal to the quality in the cjpeg command, or the two sides no longer do the
        // same work.
        s.quality = 75;
        (void)writer->SetStatus(&s, sizeof s, 0);
        // The time runs from opening the file to closing it, so whatever the writer does on
        // closing counts too.
        auto start = std::chrono::steady_clock::now();
        (void)writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0);
        for (int i = 0; i < kZqvFrames; ++i)
            (void)writer->WriteVideoFrame(TIME_FORMAT_FRAMES, i,
                                          reinterpret_cast<const BITMAPINFOHEADER*>(pictures[size_t(i)].data()),
                                          nullptr, 0);
        (void)writer->CloseWriter();
        ours += SecondsSince(start);
        writer->Release();

        // The stream is another interface of the same plug-in with a reference of its own, so both
        // are released after reading.
        IZQVideoImportPlugIn* plugIn = CreateZqvReader();
        IZQVideoStream* video = nullptr;
        (void)plugIn->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&video));
        start = std::chrono::steady_clock::now();
        (void)video->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0);
        (void)video->BeginFrameRead(0, 0, 0);
        for (int i = 0; i < kZqvFrames; ++i) {
            // Positions are in milliseconds at 40 per frame, so the 25 frames are asked for at 0,
            // 40 and so on up to 960. The variable is set anew for each frame, since the call gets
            // its address.
            LONGLONG at = LONGLONG(i) * 40;
            BITMAPINFOHEADER* frame = nullptr;
            (void)video->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &at, nullptr, &frame, 0, 0);
            benchmark::DoNotOptimize(frame);
        }
        (void)video->EndFrameRead();
        (void)video->ExitVideoStream();
        oursRead += SecondsSince(start);
        video->Release();
        plugIn->Release();

        tool += RunLoop(cjpeg);
        toolRead += RunLoop(djpeg);
    }
    // Ours and the tools' times are sums over the iterations: three runs taking 0.5 s together
    // give 25 * 3 / 0.5 = 150 frames per second. The ratios divide sums of equally many runs and
    // need no count.
    const double runs = double(state.iterations());
    state.counters["write_fps"] = kZqvFrames * runs / ours;
    state.counters["read_fps"] = kZqvFrames * runs / oursRead;
    state.counters["vs_cjpeg"] = tool / ours;
    state.counters["vs_djpeg"] = toolRead / oursRead;
}

} // namespace

// Each pair of arguments is a width and a height, read through state.range, and is reported as a
// benchmark of its own.
BENCHMARK(ZqvWriteAndRead)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->Iterations(3);
