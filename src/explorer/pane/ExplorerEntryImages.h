// What a file entry of the Media Pool shows as its picture: the media kind
// its extension gives, and for a picture file in the large-icon look a
// thumbnail of the picture itself.
#pragma once

#include "explorer/library/ImageLists.h"

#include <string>

// The position of the file's extension (from its last dot, lower-cased) in
// the program's string of known extensions; -1 when it is not there. A
// name without a dot is looked up whole.
int GetMediaKind(const std::string& path);
bool IsPictureKind(int kind);

// The size of a large picture; thumbnails lie on magenta, the image lists'
// transparent colour.
constexpr SIZE kLargeImageSize{48, 36};
constexpr COLORREF kImageMaskColour = RGB(255, 0, 255);

// A new bitmap of the large size with the picture file scaled into it whole,
// centred on magenta; null when the file holds no picture.
CBitmap* MakePictureThumbnail(const std::string& path);
