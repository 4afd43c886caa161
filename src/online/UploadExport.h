// Files for upload: the arrangement (the movie, or a temporary one holding
// one media file) exported in the form the album component asks for, an
// MP3, a WMV or an MP4 in a web size.
#pragma once

#include "explorer/album/KebInterfaces.h"

#include <string>

struct ProjektInfo;
struct PlayListEntry;

// The web preset of a source width, frame rate and aspect: SD above 640
// pixels, else LD; 30 fps within 0.033, 16:9 within 0.000001. E_INVALIDARG
// (the preset still chosen) for a width above 768.
HRESULT SelectWebPreset(int width, double frameRate, double aspect, std::string* preset, int* usedWidth);
// Milliseconds between the key frames of a WMV of that video bit rate:
// 2000 when quality-based (no rate), else from 8000 at 22 kbit/s down to
// 3000 at 2 Mbit/s, in steps of 100.
int32_t WmvKeyFrameDistance(int32_t videoBitRate);
// Exports the arrangement into the target's folder and title with the
// module's extension; the target receives the written file's name. An
// MP4 takes the web preset of the source's width, and the request takes
// the preset's frame as its size: the source is the arrangement (720 pixels
// without a size of its own), or with `byTargetName` its object of the
// target's file name (the file exported alone), else the asked width. A
// length above 0 exports only that span from start.
bool ExportForUpload(ProjektInfo* arrangement, zqkeb::KebExportRequest& request, std::string* target, int32_t start = 0,
                     int32_t length = 0, bool byTargetName = false);
// A temporary arrangement holding the file alone, at the request's sample
// rate (48000 without one); both null when the file does not exist or
// cannot be added. The caller deletes the arrangement.
int CreateExportProjectForFile(const char* file, const zqkeb::KebExportRequest& request, ProjektInfo** arrangement,
                               PlayListEntry** object);
// Exports a media file in the requested form through a temporary
// arrangement (44100 Hz without a rate in the request); false for an FLV
// or a missing file.
bool ExportFileForUpload(const char* file, zqkeb::KebExportRequest& request, std::string* target);
// Whether the MPEG-4 module is there to export MP4 files.
bool IsMp4ExportAvailable();
// The file read whole; false when it cannot be read.
bool ReadKebFileToMemory(const std::string& path, zqkeb::KebItemData* data);
