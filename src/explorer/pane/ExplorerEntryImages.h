// What a file entry of the Media Pool shows as its picture: the icon of the
// media kind its extension gives, or of what the entry is, from the skin's
// icon strips; and in the large-icon look a thumbnail: of a picture, a
// video's frame, an effect's or title's icon picture, a project's picture.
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
// A ".cfx" of the file's title lies beside it (a ".cfx" is not its own).
bool HasStyleCompanion(const std::string& path);
// The icon an entry shows when it has no thumbnail: a file with a style
// companion the companion's, else its kind's, else what the entry is.
int GetEntryIcon(const CZQExplorerFileEntry& entry);

// The size of a large picture; thumbnails lie on magenta, the image lists'
// transparent colour.
constexpr SIZE kLargeImageSize{48, 36};
constexpr COLORREF kImageMaskColour = RGB(255, 0, 255);

// Kinds whose large image is a picture: pictures and videos themselves,
// visuals, effect and title files the picture of their title (or
// "_default_") in the "Icons" folder beside them, projects their stored
// picture.
bool IsIconPictureKind(int kind);
bool IsProjectPictureKind(int kind);
bool HasThumbnailKind(int kind);
// The "Icons" picture of such a file: its title's, else "_default_.jpg";
// empty when there is neither.
std::string IconFolderPicture(const std::string& path);

// A new bitmap of the large size with the file's picture scaled into it
// whole, centred on magenta (pictures and videos through the thumbnail
// cache); a project's carries its kind's small icon from `smallIcons` in
// its bottom-right corner. Null for other files and for a file that gives
// no picture.
CBitmap* MakeThumbnail(const std::string& path, CZQDynamicImageList* smallIcons = nullptr);

// Kinds of content packages (".MTP" and ".MIS").
constexpr int kPackageKind = 336;
constexpr int kSessionPackageKind = 344;
// A new bitmap of the size with a content package's preview picture scaled
// into it on magenta; null for other files and a package without one.
CBitmap* MakePackageThumbnail(const std::string& path, SIZE size);
