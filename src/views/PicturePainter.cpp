/*
 * Copies a thumbnail of the source's picture into an object's body and registers that drawing
 * function in the shared table of object painters.
 */
#include "views/PicturePainter.h"

#include "views/ObjectColours.h"

#include "editing/MediaThumbnails.h"

int DrawPictureContent(CDC* dc, ProjektInfo* source, const TrackViewRect& body, PlayListEntry* object,
                       const ContentPlace&)
{
    if (!dc || !source || !source->pi_SourceFileName[0] || body.tv_Width <= 0 || body.tv_Height <= 0)
        return 0;
    const COLORREF background = object ? GetObjectFillColor(object) : RGB(0, 0, 0);
    HBITMAP picture = GetPictureThumbnailBitmap(source->pi_SourceFileName, false, dc->GetSafeHdc(), body.tv_Width,
                                                body.tv_Height, background);
    if (!picture)
        return 0;
    HDC memory = ::CreateCompatibleDC(dc->GetSafeHdc());
    // The former bitmap goes back into the memory DC before the deletions, since GDI does not
    // delete a bitmap that is still selected.
    HGDIOBJ old = ::SelectObject(memory, picture);
    ::BitBlt(dc->GetSafeHdc(), body.tv_X, body.tv_Top, body.tv_Width, body.tv_Height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(picture);
    return 0;
}

void InstallPicturePainter() { GetObjectPainters().picture = &DrawPictureContent; }
