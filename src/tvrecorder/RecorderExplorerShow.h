// What the recorder's media pages reckon with when they step through the
// explorer's files and build a photo show of a folder.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// The folder setting of a media page (6613 to 6615): where its explorer was
// left last, or the page's folder of the media-centre settings.
char* MediaPageFolder(UINT page, bool last);

// A photo show holds at most this many pictures.
constexpr int kPhotoShowLimit = 100;
constexpr int32_t kSinglePictureLength = 480000;
constexpr int kPhotoShowTransitionMs = 1000;
constexpr uint32_t kPhotoShowImportFlags = 0x800401, kSteppedPictureImportFlags = 0x2800001,
                   kSinglePictureImportFlags = 0x2000001;

// The index moved by the offset: past the end to the first, before the first to the last.
int WrapExplorerIndex(int index, int offset, int count);
// Keeps `limit` pictures: those from the current one on when enough follow
// it, else the last ones; the index follows.
void LimitPhotoShowList(std::vector<std::string>& files, int* index, int limit);
// The progress of picture i of count after `elapsedMs` of the loop: whole
// percent and the estimated seconds left (0 at 0 %).
void PhotoShowProgress(int i, int count, int64_t elapsedMs, int* percent, int* secondsLeft);
