// The bitmap cache of picture and still-picture projects: each picture file
// is decoded once (JPEG, PNG, BMP) and shared by every frame that shows it,
// looked up by its 288-byte key; pictures can be preloaded ahead of need.
// A title's material holds the title's frame as last rendered for a request.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/MixLoops.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BitmapCacheKey {
    const ProjektInfo* project;
    char path[MODEL_NAME_LEN]; // source folder and file name
    int32_t milliseconds;
    int32_t mode; // 2: a picture project's frame
    uint8_t reserved[288 - MODEL_NAME_LEN - sizeof(const ProjektInfo*) - 2 * sizeof(int32_t)];
};
static_assert(sizeof(BitmapCacheKey) == 288);

// Preload state of a project's picture.
constexpr uint32_t BITMAP_CACHE_BUSY = 0x4 | 0x8;
constexpr uint32_t BITMAP_CACHE_PRELOADED = 0x20;

// A decoded picture shared by the cache and the frames that wrap it; a
// rendered title's planes belong to its frame.
struct CachedPicture {
    DecodedPicture decoded;
    IZQVideoFrame* rendered = nullptr;
    // A rendered title's alpha row runs (FindAlphaRowRuns), found when it
    // is made: a rolling title is mixed from them frame after frame.
    AlphaRowRuns alphaRuns;
    CachedPicture() = default;
    CachedPicture(const CachedPicture&) = delete;
    CachedPicture& operator=(const CachedPicture&) = delete;
    ~CachedPicture();
};

void MakeBitmapCacheKey(BitmapCacheKey* key, const ProjektInfo* source, int32_t milliseconds, int32_t mode);
bool IsInBitmapCache(const BitmapCacheKey& key);
// The picture of a picture project, decoded on first use; null when the
// file cannot be read. A title's material holds its last rendered title.
std::shared_ptr<CachedPicture> GetObjectBitmapFromCache(const ProjektInfo* source);
// The picture of a title object at an output size and picture aspect: the
// one its material holds when it was rendered for the same request, else
// rendered now (VideoTitleServices) and held in its place; without a title
// record, the picture of its file. Null without a material or when the
// title yields no frame.
std::shared_ptr<CachedPicture> GetTitleBitmapFromCache(PlayListEntry* title, SIZE output, double aspect);
// Decodes the picture now (it is then flagged preloaded); false when it
// cannot be read.
bool PreloadPicture(const ProjektInfo* source);
uint32_t GetBitmapCacheFlags(const ProjektInfo* source);
void ClearBitmapCacheFlags(const ProjektInfo* source, uint32_t flags);
// Bitmap size of a picture project (0 x 0 without one).
SIZE GetPictureProjectSize(const ProjektInfo* source);
void ClearProjektFrameCaches(const ProjektInfo* source);
// For an object of picture or title material: its material's cached
// pictures are dropped and the object is marked for redrawing.
void DropCachedPictures(PlayListEntry* object);
// Every cached picture goes; each is decoded again on its next use.
void FreeCachedBitmaps();

// A cached picture as the developer windows list it: its project, the
// cached file's path and a share of the picture.
struct BitmapCacheEntryView {
    const ProjektInfo* project;
    std::string path;
    std::shared_ptr<CachedPicture> picture;
};
std::vector<BitmapCacheEntryView> ListBitmapCache();
