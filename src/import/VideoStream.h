// The base of the internal video readers: the IZQVideoStream part (the
// object's identity) and the IZQVideoImportPlugIn part with one reference
// count, and the helpers those readers share: the frame rate clips of the
// plug-ins play at, the field choice for a time, and the converter each
// stream embeds (pictures/VideoStreamFrameConverter.h).
#pragma once

#include "core/ServiceCall.h"
#include "import/ImportInterfaces.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "platform/com/RefCounted.h"

struct ProjektInfo;

// A stream's QueryInterface answers IUnknown and IZQVideoStream with the
// main part, IZQVideoImportPlugIn with the plug-in part, and whatever a
// derived stream adds through QueryOwnInterface. Its count starts at none:
// whoever makes a stream takes the first reference with AddRef.
class VideoStream : public RefCounted<IZQVideoStream, IZQVideoImportPlugIn> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;

    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

protected:
    VideoStream() : RefCounted(0) {}
    // The part for another interface, or null.
    virtual void* QueryOwnInterface(REFIID) { return nullptr; }

    VideoStreamFrameConverter m_converter;
};

// The frame rate a project loader sets for each file entry while it loads
// (positive), -1 otherwise.
void SetLoadFrameRate(double fps);
// The rate clips of the plug-ins play at: the load frame rate when set;
// without a project or for a wave project 30000/1001 in NTSC countries,
// else 25; otherwise the largest of the project's rate and its objects'
// video readers' rates (a DV export stream counting twice).
double GetProjectFrameRate(ProjektInfo* project);
// True for a clip that comes with the video-effect plug-ins.
bool IsPlugInContent(const char* path);
// Converter flags for a time: 8 with init flag 0x80, 4 with 0x100 (the two
// field filters); with 0x10 the field of that time line-doubled
// (FIELD_DOUBLE_0 in the first half of a frame period when field A is on
// the even rows, init flag 0x200, else FIELD_DOUBLE_1, and the other way
// round in the second half); E_FAIL for a time format other than
// milliseconds or fewer than one frame per second.
HRESULT GetFieldFilterFlags(DWORD initFlags, DWORD timeFormat, LONGLONG time, double fps);
