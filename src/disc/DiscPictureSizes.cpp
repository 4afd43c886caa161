/*
 * Finds a disc type's frame size by its command in a fixed table and takes the height from the PAL
 * or NTSC column, as the program's settings flag says.
 */
#include "disc/DiscPictureSizes.h"

#include "core/SettingsServices.h"

#include <iterator>

namespace {

struct PictureSizeRow {
    UINT command;
    int32_t width;
    int32_t palHeight;
    int32_t ntscHeight;
};

constexpr PictureSizeRow kPictureSizeRows[] = {
    {2885, 480, 576, 480},    // SVCD
    {2886, 352, 288, 240},    // VCD
    {5225, 1536, 1152, 960},  // JPEG disc for the TV
    {5226, 1, 1, 1},          // JPEG disc for the PC: pictures keep their size
    {5227, 1280, 720, 720},   // HD 720
    {5228, 1920, 1080, 1080}, // HD 1080
};
constexpr PictureSizeRow kDvdPictureSize{2884, 720, 576, 480};

} // namespace

DiscPictureSize& GetDiscPictureSize(DiscPictureSize& size, UINT command)
{
    // Starting at the DVD row gives unlisted commands a size: 2886 gives 352 x 288 with the PAL
    // flag set and 352 x 240 without it, 9999 gives the DVD size.
    const PictureSizeRow* row = &kDvdPictureSize;
    for (const PictureSizeRow& candidate : kPictureSizeRows)
        if (candidate.command == command)
            row = &candidate;
    const bool pal = GetSettingsServices().GetWord(SettingWord::FactorsFlags) & PROGRAM_FLAG_PAL;
    size.width = row->width;
    size.height = pal ? row->palHeight : row->ntscHeight;
    return size;
}
