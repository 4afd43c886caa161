// What the module learns of the media it puts on menus (a movie's format
// and frames, an audio file's length, a picture's size and pixels), menu
// audio converted for the disc, and a project's frame drawn into the
// module's bitmap. Audio files are measured and converted through one
// background project that holds the file, kept while the same file is
// asked for again.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;

// A six-track arrangement the module's request makes for one file (not
// the user's: it goes with the request), the file on its track 0; its
// length 30 s at the default rate unless given. Throws, leaving nothing.
struct ModuleFileProject {
    ProjektInfo* project = nullptr;
    PlayListEntry* object = nullptr;
};
ModuleFileProject CreateModuleFileProject(const char* name, const char* path, int32_t length, bool soundOnly);
// The background project goes (with the disc maker's end).
void ReleaseBackgroundMedia();
// Of a file just inserted, its sound only: the pictures beside it go; null
// when it has none.
PlayListEntry* KeepSoundOfInsertedFile(ProjektInfo* project, PlayListEntry* inserted);
// The project's picture at the position, scaled into the target's
// rectangle of its bitmap: 0 done, 1 nothing to copy.
int CopyProjectFrameToBitmap(ProjektInfo* project, const TShowFrameRequest* target, int32_t position);

extern "C" {
int CBGetVideofileInfo(const char* path, TVideoFileInfo* info);
int CBGetVideoFrame(const char* path, TShowFrameRequest* request);
int CBGetAudiofileInfo(const char* path, TAudioFileInfo* info);
int CBConvertAudiofile(const char* output, uint32_t unused, TAudioConversion* request, ModuleProgressFn progress,
                       ModuleTextFn text, void* user);
int CBGetPictureInfo(const char* path, TPictureInfo* info);
int CBGetPictureBits(const char* path, const TPictureBits* request);
}
