/*
 * Refuses an empty list up front and folds the upload's HRESULT into 0 or 1.
 */
#include "disc/DiscUpload.h"

#include "shell/OnlineServices.h"

extern "C" int CBUploadFiles(uint32_t count, const TUploadEntry* entries)
{
    if (!count || !entries)
        return 1;
    return FAILED(GetOnlineServices().UploadDiscFilesToAlbum(count, entries)) ? 1 : 0;
}
