// The program's callbacks that the disc-maker module calls, and the table
// that hands them over in the initialisation record.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include <cstdint>

// The callback table, filled once; word 48 only when the buffer
// conversion is switched on (useBufferBurn above 0).
const TDiscMakerCallbacks& BuildDiscMakerCallbacks(int useBufferBurn);
// The installation's "UseDp4BufferBurn" (a negative value counts as 0).
int ReadUseBufferBurn();

// Word numbers of the callbacks in the table.
namespace discmaker {
constexpr int kWordGetMovieInfo = 1;
constexpr int kWordConvertMovie = 2;
constexpr int kWordGetMovieFilePath = 3;
constexpr int kWordLoadMovie = 4;
constexpr int kWordEncoderSettings = 5;
constexpr int kWordShowFrame = 6;
constexpr int kWordStartPreview = 7;
constexpr int kWordStopPreview = 8;
constexpr int kWordSetPlayStepMode = 9;
constexpr int kWordSetChapterMarker = 10;
constexpr int kWordGetChapterInfo = 11;
constexpr int kWordGetChapterData = 12;
constexpr int kWordGetErrorText = 15;
constexpr int kWordCallFuncNr = 16;
constexpr int kWordEncodeStillImage = 17;
constexpr int kWordAskTempDir = 18;
constexpr int kWordBurnPictureDisc = 19;
constexpr int kWordGetVideofileInfo = 22;
constexpr int kWordGetVideoFrame = 23;
constexpr int kWordSplitMovieForDiscs = 24;
constexpr int kWordGetAudiofileInfo = 25;
constexpr int kWordBackupDiscProject = 26;
constexpr int kWordConvertVideofile = 27;
constexpr int kWordLoadEncoderSettingsFile = 34;
constexpr int kWordDiscTypeChanged = 35;
constexpr int kWordBurnProjects = 37;
constexpr int kWordAlwaysOne = 20;
constexpr int kWordGetFileFilter = 29;
constexpr int kWordBeginOnDiscEditing = 31;
constexpr int kWordEndOnDiscEditing = 32;
constexpr int kWordSaveDiscProject = 30;
constexpr int kWordAlwaysZero = 33;
constexpr int kWordsAlwaysTwo[] = {41, 42, 43};
constexpr int kWordConvertAudiofile = 44;
constexpr int kWordGetPictureInfo = 45;
constexpr int kWordGetPictureBits = 46;
constexpr int kWordConvertMovieBuf = 48;
constexpr int kWordNewMenu = 49;
constexpr int kWordOpenMenu = 50;
constexpr int kWordCloseMenu = 51;
constexpr int kWordGetMenuInfo = 52;
constexpr int kWordClearMenuVisuals = 53;
constexpr int kWordSetMenuCommon = 54;
constexpr int kWordAddMenuVisual = 55;
constexpr int kWordAddMenuAudio = 56;
constexpr int kWordCopyMenuOverlays = 57;
constexpr int kWordClearMenuBackground = 58;
constexpr int kWordUnusedMenuWord = 59;
constexpr int kWordClearMenuPicture = 60;
constexpr int kWordSetMenuPicture = 61;
constexpr int kWordEncodeMenu = 62;
constexpr int kWordGetMenuEditInfo = 63;
constexpr int kWordUploadFiles = 64;
constexpr int kWordShowTextFile = 69;
} // namespace discmaker

// The callbacks (C entries, as the module calls them).
extern "C" {
int CBGetFileFilter(int kind, char* buffer, int size);
int CBShowTextFile(const char* path);
int CBGetMovieFilePath(void* movie, char* buffer, int size);
int CBSaveDiscProject();
}

struct ProjektInfo;
// The movie is one of the open arrangements.
bool IsOpenArrangement(const ProjektInfo* movie);

// The mark of a movie the disc project file does not list (second flag word).
constexpr uint32_t kMovieNotInDiscFile = 0x200;
