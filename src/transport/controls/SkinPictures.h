// Skin pictures by base name from the skin folders, single picture files,
// and copies between the skin's CDIB and the GUI library's CZQ_DIB.
#pragma once

#include <memory>
#include <string>

class CDIB;
class CZQ_DIB;

// Loads the base name's picture (no extension) from the first folder, else
// from the second (either may be null): a JPEG wins over a BMP of the same
// name, and a folder is only searched while nothing was found. 1 with a new
// CDIB the caller owns in *picture; else 0, *picture null and, with
// reportMissing, message 1753 naming first folder/name.bmp.
int LoadSkinPicture(const char* name, const char* firstFolder, CDIB** picture, bool reportMissing,
                    const char* secondFolder);
// The same with the default skin folder (Bitmaps/Default beside the program) first.
int LoadDefaultSkinPicture(const char* name, CDIB** picture, bool reportMissing, const char* secondFolder);
// One file of a folder: the BMP through the active skin's copy of it, the
// JPEG as named. 1 with a new CDIB in *picture; else 0 and *picture null.
// Any picture file the loader reads as a new CDIB; null when it does not decode.
std::unique_ptr<CDIB> LoadDibFromFile(const std::string& path);
int LoadDibFromBmpFile(const char* fileName, const char* folder, CDIB** picture);
int LoadDibFromJpegFile(const char* fileName, const char* folder, CDIB** picture);

// The rectangle (right and bottom exclusive, y from the top) of a CDIB into
// a CZQ_DIB and back; 1 when the cut and the copy succeed.
int CopyDibSectionToZqDib(CZQ_DIB* target, const CDIB* source, int left, int top, int right, int bottom);
int CopyZqDibSectionToDib(CDIB* target, const CZQ_DIB* source, int left, int top, int right, int bottom);
