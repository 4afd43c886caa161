/*
 * Holds a table of video formats and looks rows up by size, aspect ratio and frame rate. Rows with
 * TextId 0 have no name: FindVideoStandard accepts them as matches, while the list and
 * FindVideoStandardRow pass over them.
 */
#include "model/VideoStandards.h"

#include "core/Messages.h"

#include <cmath>
#include <cstdlib>

namespace {
// The shape of the displayed picture, not width divided by height: 720x576 would give 1.25, yet is
// listed as 4:3 and 16:9.
constexpr double kAspect43 = 1.3333333333333333;
constexpr double kAspect169 = 1.7777777777777777;
constexpr double kNtscRate = 29.970029970029973;
} // namespace

const VideoStandardEntry VideoStandardTable[VIDEO_STANDARD_COUNT] = {
    {3869, "PAL   4:3 (720x576; 25fps)", 720, 576, kAspect43, 25.0, 0},
    {3870, "PAL  16:9 (720x576; 25fps)", 720, 576, kAspect169, 25.0, 0},
    {3867, "NTSC  4:3 (720x480; 29.97fps)", 720, 480, kAspect43, kNtscRate, 0},
    {3868, "NTSC 16:9 (720x480; 29.97fps)", 720, 480, kAspect169, kNtscRate, 0},
    {6539, "PAL HDV1 720p 16:9 (1280x720; 25fps)", 1280, 720, kAspect169, 25.0, 1},
    {6541, "PAL HDV2 1080i 16:9 (1440x1080; 25fps)", 1440, 1080, kAspect169, 25.0, 1},
    {6536, "PAL HDTV 1080i 16:9 (1920x1080; 25fps)", 1920, 1080, kAspect169, 25.0, 1},
    {6540, "NTSC HDV1 720p 16:9 (1280x720; 29,97fps)", 1280, 720, kAspect169, kNtscRate, 1},
    {6535, "NTSC HDV2 1080i 16:9 (1440x1080; 29,97fps)", 1440, 1080, kAspect169, kNtscRate, 1},
    {6537, "NTSC HDTV 1080i 16:9 (1920x1080; 29,97fps)", 1920, 1080, kAspect169, kNtscRate, 1},
    {0, "", 640, 480, kAspect43, 25.0, 0},
    {0, "", 768, 576, kAspect43, 25.0, 0},
    {0, "", 800, 600, kAspect43, 25.0, 0},
    {0, "", 1024, 576, kAspect43, 25.0, 0},
    {0, "", 1024, 768, kAspect43, 25.0, 0},
    {0, "", 1280, 1024, kAspect43, 25.0, 0},
};

// A null pointer or flags of 0 leaves that criterion out; with none given, the first row already
// matches.
bool FindVideoStandard(const int32_t* size, const double* aspect, const double* rate, uint32_t flags)
{
    for (const VideoStandardEntry& row : VideoStandardTable) {
        if (size && (size[0] != row.Width || size[1] != row.Height))
            continue;
        // The wide tolerance lets rounded values through: 1.77 matches 16:9.
        if (aspect && std::fabs(*aspect - row.AspectRatio) > 0.01)
            continue;
        if (rate && std::fabs(*rate - row.FrameRate) > 0.01)
            continue;
        // One shared bit is enough, so rows whose Flags are 0 cannot match once flags are asked
        // for.
        if (flags != 0 && !(flags & row.Flags))
            continue;
        return true;
    }
    return false;
}

const char* GetVideoStandardText(const VideoStandardEntry* row)
{
    if (!row || row->TextId == 0)
        return "";
    return LoadResStringDefault(static_cast<UINT>(row->TextId), row->Name);
}

// Passes each named row to add and returns how many there were; a null add just counts them.
int FillVideoStandardList(void (*add)(void*, const char*, const VideoStandardEntry*), void* list)
{
    int count = 0;
    for (const VideoStandardEntry& row : VideoStandardTable) {
        if (row.TextId == 0)
            continue;
        const char* text = GetVideoStandardText(&row);
        if (!text || !text[0])
            continue;
        if (add)
            add(list, text, &row);
        ++count;
    }
    return count;
}

const VideoStandardEntry* FindVideoStandardRow(int32_t width, int32_t height, double aspect, double rate)
{
    // Much tighter than FindVideoStandard: a rate of 29.97 still matches the NTSC rows, but an
    // aspect of 1.7778 is too far from 16:9.
    for (const VideoStandardEntry& row : VideoStandardTable)
        if (row.TextId != 0 && row.Width == width && row.Height == height &&
            std::fabs(row.AspectRatio - aspect) <= 1e-6 && std::fabs(row.FrameRate - rate) <= 1e-4)
            return &row;
    return nullptr;
}

const VideoStandardEntry* GetDefaultVideoStandardRow(bool ntsc)
{
    // These ids belong to the 4:3 rows of the 720-pixel NTSC and PAL formats.
    const int32_t id = ntsc ? 3867 : 3869;
    for (const VideoStandardEntry& row : VideoStandardTable)
        if (row.TextId == id)
            return &row;
    return nullptr;
}
