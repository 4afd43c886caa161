// Still pictures of menus as short MPEG streams of the disc's format: the
// picture written as a run of identical frames through the disc's exporter,
// switched to the menu profile for the run and put back afterwards.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Errors.h"

#include <cstdint>
#include <string>

// The exporter profile of the still encodings.
constexpr uint32_t kMenuStillProfile = 69;

// The bytes of a bitmap's rows as a DIB lays them out (each row padded to
// four bytes).
uint32_t DibImageSize(const BITMAPINFOHEADER& header);
// The encoder profile of a still type; 0 for the types without one.
uint32_t StillTypeProfile(int stillType);
// The number of frames of a duration at the still's norm; at least one.
int64_t StillFrameCount(const TStillImageInfo& info);
// The name with the extension "mpg"; false when that no longer fits the
// module's 260-byte buffer.
bool MakeMpgName(std::string* name);

bool ConvertBitmapToMPEGForMenu(const std::string& destination, const BITMAPINFOHEADER* bitmap, uint32_t profile,
                                int64_t frames, ModuleProgressFn progress, void* user);

extern "C" int CBEncodeStillImage(BITMAPINFOHEADER* bitmap, int stillType, TStillImageInfo info);
