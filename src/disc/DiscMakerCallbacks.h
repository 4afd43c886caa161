// The program's callbacks that the disc-maker module calls, and the table
// that hands them over in the initialisation record.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include <cstdint>

// The callback table, filled once.
const TDiscMakerCallbacks& BuildDiscMakerCallbacks();

// Word numbers of the callbacks in the table.
namespace discmaker {
constexpr int kWordGetMovieFilePath = 3;
constexpr int kWordAlwaysOne = 20;
constexpr int kWordGetFileFilter = 29;
constexpr int kWordSaveDiscProject = 30;
constexpr int kWordAlwaysZero = 33;
constexpr int kWordsAlwaysTwo[] = {41, 42, 43};
constexpr int kWordConvertMovieBuf = 48;
constexpr int kWordShowTextFile = 69;
} // namespace discmaker

// The callbacks (C entries, as the module calls them).
extern "C" {
int CBGetFileFilter(int kind, char* buffer, int size);
int CBShowTextFile(const char* path);
int CBGetMovieFilePath(void* movie, char* buffer, int size);
int CBSaveDiscProject();
}

// The mark of a movie the disc project file does not list (second flag word).
constexpr uint32_t kMovieNotInDiscFile = 0x200;
