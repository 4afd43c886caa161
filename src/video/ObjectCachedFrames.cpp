/*
 * Wraps the cached bitmap of a picture or title source in a read-only video frame; the shared
 * cache entry is passed along with the bitmap and alpha pointers taken from it.
 */
#include "video/ObjectCachedFrames.h"

#include "pictures/BitmapCache.h"

IZQVideoFrame* GetObjectCachedFrame(PlayListEntry* object)
{
    if (!object || !object->ple_PI || !object->ple_SI || !(object->ple_SI->si_MediaFlags & (MF_PICTURE | MF_TITLE)))
        return nullptr;
    std::shared_ptr<CachedPicture> picture = GetObjectBitmapFromCache(object->ple_PI);
    if (!picture || !picture->decoded.picture)
        return nullptr;
    return CreateVideoFrameFromDib(picture->decoded.picture, picture->decoded.alpha, object->ple_PI->pi_AspectRatio,
                                   VFI_READ_ONLY, picture);
}
