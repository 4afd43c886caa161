// Frame conversion of the export host: the converter each video reader
// embeds to deliver frames in the format its caller asks for, field-line
// copies, image sizes of the raw colour formats, the tests that tell whether
// an object can be taken over unchanged, and two arrangement queries.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// Field operations of Convert (the low six bits of its flags).
constexpr uint32_t FIELD_KEEP_0 = 0x11;
constexpr uint32_t FIELD_KEEP_1 = 0x22;
constexpr uint32_t FIELD_REBUILD_1 = 0x04;
constexpr uint32_t FIELD_REBUILD_0 = 0x08;

class VideoStreamFrameConverter {
public:
    VideoStreamFrameConverter() { Init(); }
    ~VideoStreamFrameConverter() { Reset(); }
    VideoStreamFrameConverter(const VideoStreamFrameConverter&) = delete;
    VideoStreamFrameConverter& operator=(const VideoStreamFrameConverter&) = delete;

    void Init();
    void Reset();
    HRESULT ResetAndSucceed();
    // Accepts same-size frames (or RGB to RGB), equal compressions or RGB
    // from RGB or YUY2, and field operations only into RGB.
    HRESULT Prepare(const BITMAPINFOHEADER* source, const BITMAPINFOHEADER* target, uint32_t flags);
    // *out: the frame itself (passthrough) or the converted frame, valid
    // until the next call.
    HRESULT Convert(const BITMAPINFOHEADER* frame, const BITMAPINFOHEADER* target, const BITMAPINFOHEADER** out,
                    uint32_t flags);
    bool IsPassthrough() const { return m_passthrough; }

private:
    BITMAPINFOHEADER m_source{};
    BYTE* m_target = nullptr; // packed DIB: header and pixels
    uint32_t m_targetSize = 0;
    bool m_passthrough = true;
};

// Copies one line of every pair (the chosen field) from source to destination.
void CopyFieldLines(const BITMAPINFOHEADER* header, void* destination, const void* source, bool secondField);
// Keeps one field and copies its lines over the other's (FIELD_KEEP_0/1), or
// rebuilds the other field's lines as the mean of their neighbours
// (FIELD_REBUILD_1/0); 24-bit pictures.
void ApplyFieldOperation(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t flags);
int32_t GetImageSizeForFormat(DWORD compression, int32_t width, int32_t height, bool aligned);

// True when the object cannot be taken over unchanged at the position.
bool ObjectNeedsRendering(ProjektInfo* project, PlayListEntry* object, int64_t position);
// True when the object's source is in the running export's own format
// (both DV of one frame size, or both ZQV), so its frames may be copied.
bool IsSourceFormatLikeExport(ProjektInfo* project, PlayListEntry* object);
// True when a media project's video is interlaced material: without a
// reader by its flags, else by a frame of at least 480 lines.
bool IsInterlaceRelevantSource(ProjektInfo* source, bool strict);
// True when a visible track of the arrangement holds such material.
bool ProjectHasInterlacedVideo(ProjektInfo* project);
// Puts the current export module's frame rate into the project (doubled
// when the frames are exported as fields).
void TakeFrameRateFromExporter(ProjektInfo* project, bool fields);
// The first two neighbouring empty tracks (index of the first; 0), else 1.
HRESULT FindEmptyTrackPair(ProjektInfo* project, int32_t* index);
