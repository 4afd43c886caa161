// The small picture of a project file: tmbi (its 40-byte bitmap header)
// and tmbd (its pixel rows). A picture in memory is the header followed by
// the rows, as the project's thumbnail record keeps it.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mmio/RiffChunks.h"

#include <cstdint>
#include <vector>

struct ProjektInfo;
struct MoviePreviewSettings;

// The pixel bytes a bitmap header describes: biSizeImage, or for an
// uncompressed or YUV picture with 0 there height x the 4-byte aligned row;
// 0 for a header that is no thumbnail (empty or larger than 65535 pixels a
// side).
uint64_t ThumbnailPixelBytes(const uint8_t* header);
// Writes tmbi and tmbd of a picture; MMIOERR_CANNOTWRITE for a picture
// shorter than its header says.
[[nodiscard]] MMRESULT WriteThumbnailChunks(HMMIO file, const std::vector<uint8_t>& picture);
// The picture at width x height: a picture of another size is first
// stretched (nearest pixel) into a 24-bit one of that size, whatever its
// depth.
[[nodiscard]] MMRESULT WriteThumbnail(HMMIO file, const std::vector<uint8_t>& picture, int32_t width, int32_t height);
// Reads a tmbd with the tmbi header read before into `picture` (header and
// rows, biSizeImage set): at width x height when both are given (stretched
// when it was stored at another size), else at its stored size. False,
// leaving `picture` alone, when the chunk is shorter than the header says or
// the header is no thumbnail.
[[nodiscard]] bool ReadThumbnailBitmap(HMMIO file, const MMCKINFO& chunk, const uint8_t* header,
                                       std::vector<uint8_t>* picture, int32_t width = 0, int32_t height = 0);
// The first picture among the top-level chunks of the file's QOWA form, at
// width x height as ReadThumbnailBitmap gives it.
[[nodiscard]] bool ReadThumbnailFromFile(HMMIO file, std::vector<uint8_t>* picture, int32_t width = 0,
                                         int32_t height = 0);

// tmpd from the record, then the picture: the given one, or the project's
// frame rendered for it. No picture is no failure. 1, or 0 for a missing
// argument or a failed write.
int SaveThumbnail(const char* fileName, HMMIO file, ProjektInfo* project, const MoviePreviewSettings* record,
                  const std::vector<uint8_t>& picture);
// The disc entry picture after DTIO: the thumbnail of the first movie shown
// in a view, with the disc project's record. 0 for a missing argument or
// when no movie is shown, else 1.
int SaveDiscEntryThumbnail(ProjektInfo* disc, const char* fileName, HMMIO file);
bool HasThumbnailArguments(const ProjektInfo* project, const char* fileName, HMMIO file);
// The file's thumbnail drawn into (0, 0, width, height), fitted to its
// aspect ratio. 1, or 0 without an argument or a thumbnail.
int DrawFileThumbnail(const char* fileName, HMMIO file, HDC dc, int32_t width, int32_t height);
