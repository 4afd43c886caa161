/*
 * Reads and replaces the mode bits in ple_VideoFXFlags[0], with a masked write that leaves the
 * other bits alone.
 */
#include "effectpages/ObjectMixMode.h"

#include "listeners/PictureServices.h"
#include "model/Queries.h"
#include "video/FxHostRecord.h"

namespace {

// The cached frames dropped after a change of the mix mode.
constexpr int FRAME_CACHE_MIX_CHANGED = 2;

} // namespace

bool SetObjectMixMode(PlayListEntry* object, uint32_t modeBits)
{
    if (!object || !object->ple_SI || !(ObjectMediaFlags(object) & (MF_VIDEO | MF_PICTURE)) ||
        !(modeBits & MIX_MODE_MASK))
        return false;
    // An unchanged mode returns before the cache is dropped, so setting it again costs no new
    // rendering.
    if ((object->ple_VideoFXFlags[0] & MIX_MODE_MASK) == (modeBits & MIX_MODE_MASK))
        return false;
    // All mode bits passed are stored: after 0x400 | 0x1000, GetObjectMixMode reports 0x400, the
    // earlier in the table.
    object->ple_VideoFXFlags[0] = (object->ple_VideoFXFlags[0] & ~MIX_MODE_MASK) | (modeBits & MIX_MODE_MASK);
    GetPictureServices().InvalidateObjectFrameCache(object, FRAME_CACHE_MIX_CHANGED);
    if (object->ple_VideoFXFlags[0] & MIX_MODE_ALPHA)
        ChooseObjectDirectionFromNeighbours(object);
    object->ple_Flags |= PLE_REDRAW;
    return true;
}

uint32_t GetObjectMixMode(const PlayListEntry* object)
{
    if (!object)
        return 0;
    for (uint32_t mode : kObjectMixModes)
        if (object->ple_VideoFXFlags[0] & mode)
            return mode;
    return 0;
}
