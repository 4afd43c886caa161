// The end of the editing road as a user walks it in the real program: a
// clip made by ffmpeg (a counter in every frame, a tone that changes every
// second) dropped from the desktop, the program's menus clicked, and what it
// writes read back by ffmpeg's own tools.
#pragma once

#include "ProgramOnDisplay.h"

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>

namespace tev::test {

// The quick export configuration (its face, its OK and its target field);
// the question about a gap in the movie and its "Ignora", the first of three
// buttons as wide as "Vai alle aree vuote"; a box in the middle of the
// screen: with a warning sign the message about a read-only folder (its OK
// below), with a note's sign the end of an export (its OK at the right).
constexpr int kQuickExportOkX = 747, kQuickExportOkY = 674, kQuickExportTargetY = 494;
constexpr int kGapIgnoreX = 615, kGapIgnoreY = 487;
constexpr int kReadOnlyOkX = 806, kReadOnlyOkY = 464, kFinishedOkX = 806, kFinishedOkY = 465;
inline bool QuickExportShown(const Screenshot& s) { return IsDialogFace(s.At(600, 633)); }
inline bool GapQuestionShown(const Screenshot& s) { return ShowsSign(s, 365, 320, Sign::Question); }
inline bool WarningBoxShown(const Screenshot& s) { return ShowsSign(s, 430, 340, Sign::Warning); }
inline bool FinishedBoxShown(const Screenshot& s) { return ShowsSign(s, 430, 340, Sign::Information); }

// File > Esporta film > the entry at `entryY`: true once the quick export
// configuration shows.
inline bool OpenQuickExport(const std::filesystem::path& scratch, int entryY)
{
    return ChooseSubmenuEntry(scratch, kFileMenuX, kFileMenuY, 60, kFileMenuExportY, kExportSubmenuX, entryY) &&
           WaitForScreen(scratch, QuickExportShown);
}

// Clicks the button at (x, y) of the box that `shown` sees until the box
// has gone: a click that comes while the box is still being made is lost.
inline bool AnswerBox(const std::filesystem::path& scratch, int x, int y,
                      const std::function<bool(const Screenshot&)>& shown)
{
    if (!WaitForScreen(scratch, shown, std::chrono::seconds(30)))
        return false;
    const auto gone = [&](const Screenshot& s) { return !shown(s); };
    for (int tries = 0; tries < 3; ++tries) {
        if (!Click(x, y))
            return false;
        if (WaitForScreen(scratch, gone, std::chrono::seconds(20)))
            return true;
    }
    return false;
}

// A PAL clip of `seconds` with picture and sound, as ffmpeg writes it: the
// test pattern's counter and moving gradient make every frame its own, the
// tone steps up by 220 Hz each second.
inline bool MakeCounterClip(const std::filesystem::path& clip, int seconds)
{
    return RunCommand({"ffmpeg",     "-loglevel",
                       "error",      "-y",
                       "-f",         "lavfi",
                       "-i",         "testsrc=size=720x576:rate=25",
                       "-f",         "lavfi",
                       "-i",         "aevalsrc=0.5*sin(2*PI*(440+220*floor(t))*t):s=48000",
                       "-t",         std::to_string(seconds),
                       "-c:v",       "mpeg4",
                       "-q:v",       "2",
                       "-c:a",       "pcm_s16le",
                       clip.string()})
               .exitCode == 0;
}

// What ffprobe says of a file's first video and audio streams and its
// format, "stream.key" / "format.key" to value.
inline std::map<std::string, std::string> ProbeMedia(const std::filesystem::path& file)
{
    std::map<std::string, std::string> values;
    for (const char* stream : {"v:0", "a:0"}) {
        const CommandResult r = RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                            "stream=codec_name,width,height,r_frame_rate,sample_rate,channels:"
                                            "format=duration",
                                            "-of", "default=nw=1", file.string()});
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos) {
                const std::string key = line.substr(0, eq);
                values[(key == "duration" ? "format." : std::string(stream, 1) + ".") + key] = line.substr(eq + 1);
            }
    }
    return values;
}

// The worst luma PSNR over the frames of `decoded` against `reference`,
// frame by frame in order, both scaled to `size` ("720x576"); the frame
// count compared goes to `frames`. -1 when ffmpeg fails.
inline double WorstFramePsnr(const std::filesystem::path& decoded, const std::filesystem::path& reference,
                             const std::filesystem::path& statsFile, int* frames)
{
    const CommandResult r = RunCommand({"ffmpeg", "-loglevel", "error", "-i", decoded.string(), "-i",
                                        reference.string(), "-lavfi",
                                        "[0:v]format=yuv420p,setpts=PTS-STARTPTS[a];[1:v]format=yuv420p,setpts=PTS-"
                                        "STARTPTS[b];[a][b]psnr=stats_file=" +
                                            statsFile.string(),
                                        "-f", "null", "-"});
    if (r.exitCode != 0)
        return -1;
    std::istringstream lines(ReadFileText(statsFile));
    double worst = std::numeric_limits<double>::infinity();
    *frames = 0;
    for (std::string line; std::getline(lines, line);)
        if (const size_t at = line.find("psnr_y:"); at != std::string::npos) {
            const std::string value = line.substr(at + 7, line.find(' ', at) - at - 7);
            worst = std::min(worst, value == "inf" ? std::numeric_limits<double>::infinity() : std::stod(value));
            ++*frames;
        }
    return *frames ? worst : -1;
}

// The reference of an export: what the engine shows of a movie that holds
// only the clip from `gapSeconds` on, black before it, as lossless frames.
inline bool MakeReference(const std::filesystem::path& clip, double gapSeconds, const std::filesystem::path& reference)
{
    char gap[32];
    std::snprintf(gap, sizeof gap, "%.3f", gapSeconds);
    return RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       std::string("color=black:size=720x576:rate=25:duration=") + gap, "-i", clip.string(),
                       "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0,format=yuv420p", "-c:v", "ffv1",
                       reference.string()})
               .exitCode == 0;
}

// A clip that ends in the middle of its data: an MP4 cut to a third.
inline bool MakeTruncatedMp4(const std::filesystem::path& file)
{
    if (RunCommand({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
                    "3", "-c:v", "mpeg4", file.string()})
            .exitCode != 0)
        return false;
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
    return true;
}

// A valid PNG of width x height pixels in one colour (a 1-bit palette
// picture: small on disk, huge once decoded).
inline bool MakeHugePng(const std::filesystem::path& file, int width, int height)
{
    return RunCommand({PythonInterpreter(), "-c",
                       "import struct,sys,zlib\n"
                       "w,h=int(sys.argv[2]),int(sys.argv[3])\n"
                       "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
                       "c=zlib.compressobj(9); row=b'\\0'*(1+(w+7)//8)\n"
                       "data=b''.join(c.compress(row) for _ in range(h))+c.flush()\n"
                       "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,"
                       "h,1,3,0,0,0))"
                       "+chunk(b'PLTE',bytes([0,0,200]))+chunk(b'IDAT',data)+chunk(b'IEND',b''))\n",
                       file.string(), std::to_string(width), std::to_string(height)})
               .exitCode == 0;
}

} // namespace tev::test
