/*
 * Compares the subtype with each known GUID in turn and returns a string literal, so the caller
 * frees nothing and gets a valid pointer even for an unknown subtype.
 */
#include "capture/RecordFiles.h"

namespace {
// clang-format off
constexpr GUID kRecordSubtypeAvi = {0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr GUID kRecordSubtypeMpeg2 = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
// clang-format on
} // namespace

const char* RecordFileExtension(const GUID& subtype)
{
    if (subtype == kRecordSubtypeAvi)
        return ".AVI";
    if (subtype == kRecordSubtypeMpeg2)
        return ".MPG";
    if (subtype == RECORD_SUBTYPE_ZQV)
        return ".ZQV";
    return "";
}
