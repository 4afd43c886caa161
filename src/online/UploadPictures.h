// Pictures in the form the online album asks for: scaled into the size the
// request allows and re-encoded as JPEG within its byte budget, or handed
// over as they are when they already fit.
#pragma once

#include "explorer/album/KebInterfaces.h"
#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"

#include <string>

// What becomes of a picture of width x height for a request: the size and
// quality it is encoded at, or that the file goes as it is.
struct UploadPicturePlan {
    int width = 0, height = 0;
    int quality = 85;
    bool asIs = false;
};
UploadPicturePlan PlanUploadPicture(int width, int height, const zqkeb::KebExportRequest& request, bool jpegFile);

// The size of the picture a file holds; false when it holds none.
bool PictureFileSize(const std::string& file, int32_t* width, int32_t* height);

// A 24-bit picture as JPEG data in one malloc block, at quality; with a
// byte limit (0: none) missed, at the quality a binary search finds (the
// last one tried when none meets it).
HRESULT FitJpeg(const BITMAPINFOHEADER* picture, int quality, int minBytes, int maxBytes, void** data, uint32_t* size);

// The picture file for the request: its bytes when it fits as it is (never
// for a picture the arrangement renders), else scaled and encoded; the
// result holds the size it has.
HRESULT RenderPictureForUpload(const std::string& file, bool render, const zqkeb::KebExportRequest& request,
                               zqkeb::KebItemData* result);

// A still of the movie for a video item: the first frame from the object's
// start (or the play cursor) on that is not dark all over, tried second by
// second for at most 50 seconds, in the request's size (160 x 120 without
// one) at the movie's aspect ratio, saved into the project's export folder
// as JPEG or BMP; false when none was written.
bool CreateThumbnail(ProjektInfo* project, PlayListEntry* object, bool jpeg, std::string* fileName,
                     const zqkeb::KebExportRequest& request);
