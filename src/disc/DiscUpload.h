// The disc maker's files handed to the online album.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include <cstdint>

// 0 when the album took the files; 1 without files or album component, or
// when its run failed.
extern "C" int CBUploadFiles(uint32_t count, const TUploadEntry* entries);
