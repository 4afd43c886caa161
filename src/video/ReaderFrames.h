// Every frame the program takes from a reader comes through these helpers:
// they hide the three kinds of reader (a wrapper with its safe frame, a
// hardware reader with its frame getter, a bare reader handing out its own
// DIB), split 32-bit frames into a picture and an alpha plane, and hand the
// caller a writable frame from the default allocator that it may keep: the
// reader's picture copied, or converted straight into it where the reader
// can (IZQVideoStreamIntoFrame).
#pragma once

#include "import/ImportInterfaces.h"
#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

// Request flags of the frame calls.
constexpr DWORD READ_NEAREST_KEY = 0x4;
constexpr DWORD READ_FROM_FRAME_GETTER = 0x10;
constexpr DWORD READ_KEEP_FORMAT = 0x20;
constexpr DWORD READ_DURING_EXPORT = 0x2;

HRESULT VideoReader_GetFrame_internal(IUnknown* reader, DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                      IZQVideoFrame** frame, DWORD reserved, DWORD flags, const GUID* subtype,
                                      LONG pitch, const char* file, int line);
HRESULT VideoReader_GetFrame(IUnknown* reader, DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                             IZQVideoFrame** frame, DWORD reserved, DWORD flags, const GUID* subtype, LONG pitch,
                             const char* file, int line, double aspectRatio);
HRESULT VideoReader_GetFrameEx(IUnknown* reader, DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                               IZQVideoFrame** frame, DWORD reserved, DWORD flags, const GUID* subtype, LONG pitch,
                               const char* file, int line);
HRESULT VideoReader_GetFrameRGB24(IUnknown* reader, LONGLONG* time, IZQVideoFrame** frame, DWORD flags,
                                  const char* file, int line);
// E_INVALIDARG when the project has no video reader.
HRESULT ProjektReader_GetFrameRGB24(ProjektInfo* project, LONGLONG* time, IZQVideoFrame** frame, DWORD flags,
                                    const char* file, int line);

// Sets the output colour format of the video reader of every source the
// project's objects use (each reader once), as a frame request in that
// subtype would; the number of readers that took it. The selection word of
// the callers names reader kinds the readers here do not distinguish.
int FindFrameInWaveProjekte(ProjektInfo* project, uint32_t selection, const GUID& subtype);

// The preview precision ("Video Settings" Realtime Precision) becomes the
// engine's and the sources of every arrangement are asked for the subtype
// again, so that the preview is built anew at that precision; the number of
// readers that took it.
int ForEachVIPRefreshVideo(int32_t precision, uint32_t selection, const GUID& subtype);

// The aspect ratio a reader reports for its stream; -1.0 when none.
double GetReaderAspectRatio(IUnknown* reader);
// The aspect ratio the reader of the project's first video object reports
// for its (live) stream; false, `aspect` untouched, when it reports none.
bool GetLiveStreamAspectRatio(ProjektInfo* project, double* aspect);
