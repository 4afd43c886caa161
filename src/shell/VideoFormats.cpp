/*
 * Holds one constant table of video formats and derives from it the text and the selection a list
 * shows. ListedVideoFormats walks the table in order and uses VideoFormatDisplayText to leave out
 * records without a text. The pointers it returns point into the static table, so they stay valid
 * while the program runs and callers must not free them.
 */
#include "shell/VideoFormats.h"

#include "core/StringTable.h"

namespace {

constexpr double k4x3 = 4.0 / 3.0, k16x9 = 16.0 / 9.0, kNtsc = 29.97;

} // namespace

const std::vector<VideoFormatRecord>& GetVideoFormats()
{
    // The aspect is that of the shown picture, not width by height: 1440x1080 is 4:3 in pixels but
    // stands as 16:9. Records with id 0 have no name and stay out of the list.
    static const std::vector<VideoFormatRecord> formats = {
        {3869, "PAL   4:3 (720x576; 25fps)", 720, 576, k4x3, 25, 0, 0},
        {3870, "PAL  16:9 (720x576; 25fps)", 720, 576, k16x9, 25, 0, 0},
        {3867, "NTSC  4:3 (720x480; 29.97fps)", 720, 480, k4x3, kNtsc, 0, 0},
        {3868, "NTSC 16:9 (720x480; 29.97fps)", 720, 480, k16x9, kNtsc, 0, 0},
        {6539, "PAL HDV1 720p 16:9 (1280x720; 25fps)", 1280, 720, k16x9, 25, 1, 0},
        {6541, "PAL HDV2 1080i 16:9 (1440x1080; 25fps)", 1440, 1080, k16x9, 25, 1, 0},
        {6536, "PAL HDTV 1080i 16:9 (1920x1080; 25fps)", 1920, 1080, k16x9, 25, 1, 0},
        {6540, "NTSC HDV1 720p 16:9 (1280x720; 29,97fps)", 1280, 720, k16x9, kNtsc, 1, 0},
        {6535, "NTSC HDV2 1080i 16:9 (1440x1080; 29,97fps)", 1440, 1080, k16x9, kNtsc, 1, 0},
        {6537, "NTSC HDTV 1080i 16:9 (1920x1080; 29,97fps)", 1920, 1080, k16x9, kNtsc, 1, 0},
        {0, "", 640, 480, k4x3, 25, 0, 0},
        {0, "", 768, 576, k4x3, 25, 0, 0},
        {0, "", 800, 600, k4x3, 25, 0, 0},
        {0, "", 1024, 576, k4x3, 25, 0, 0},
        {0, "", 1024, 768, k4x3, 25, 0, 0},
        {0, "", 1280, 1024, k4x3, 25, 0, 0},
    };
    return formats;
}

std::string VideoFormatDisplayText(const VideoFormatRecord& record)
{
    // Id 0 is never looked up, as it means no string.
    const char* text = record.nameStringId ? FindStringTableText(record.nameStringId) : nullptr;
    return text ? text : record.builtInName;
}

std::vector<const VideoFormatRecord*> ListedVideoFormats()
{
    std::vector<const VideoFormatRecord*> listed;
    for (const VideoFormatRecord& record : GetVideoFormats())
        if (record.nameStringId != 0 && !VideoFormatDisplayText(record).empty())
            listed.push_back(&record);
    return listed;
}
