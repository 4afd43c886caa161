// What a file entry of the Media Pool shows as its picture: the icon of the
// media kind its extension gives, or of what the entry is, from the skin's
// icon strips; and for a picture or video file in the large-icon look a
// thumbnail of the picture or of a frame.
#pragma once

#include "explorer/library/FileEntry.h"
#include "explorer/library/ImageLists.h"

#include <string>

// The position of the file's extension (from its last dot, lower-cased) in
// the program's string of known extensions; -1 when it is not there. A
// name without a dot is looked up whole.
int GetMediaKind(const std::string& path);
bool IsPictureKind(int kind);
bool IsVideoKind(int kind);

// The icon of a media kind in the icon strips: -1 for none (a negative
// kind), 0 for a kind without an icon of its own.
int GetKindIcon(int kind);
// The icon of an entry by what it is: the computer, a drive by its type, a
// folder, a program, any other file.
int GetEntryClassIcon(const CZQExplorerFileEntry& entry);
// The icon an entry shows when it has no thumbnail.
int GetEntryIcon(const CZQExplorerFileEntry& entry);

// The size of a large picture; thumbnails lie on magenta, the image lists'
// transparent colour.
constexpr SIZE kLargeImageSize{48, 36};
constexpr COLORREF kImageMaskColour = RGB(255, 0, 255);

// A new bitmap of the large size with the picture, or a frame of the video,
// scaled into it whole, centred on magenta (through the thumbnail cache);
// null for other files and for a file that gives no picture.
CBitmap* MakeThumbnail(const std::string& path);
