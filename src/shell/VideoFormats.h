// The program's table of standard video formats, listed by the arrangement
// properties.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

struct VideoFormatRecord {
    UINT nameStringId; // 0: none
    const char* builtInName;
    int32_t width;
    int32_t height;
    double aspect;
    double frameRate;
    int32_t isHD;
    int32_t reserved;
};

const std::vector<VideoFormatRecord>& GetVideoFormats();
// The string-table text of the record, else its built-in name.
std::string VideoFormatDisplayText(const VideoFormatRecord& record);
// The records a list offers: those with a string id and a non-empty text.
std::vector<const VideoFormatRecord*> ListedVideoFormats();
