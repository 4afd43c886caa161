// Kept apart from the window code: the resource header and the controls'
// header both name IMAGE_BITMAP.
#include "tempo/dialogs/ToolPictures.h"

#include "platform/user/Resources.h"

#include <algorithm>

HBITMAP LoadToolPicture(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path.empty() ? nullptr
                        : static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}
