// The reader frame buffer a project keeps for its media reader (module
// class, field order, the reader's status blob) and the settings a reader
// gets from its project.
#pragma once

#include "import/ImportInterfaces.h"

#include <cstdint>

struct ProjektInfo;

// What a recording from tape tells about the file it wrote: its place on
// the tape and the job's texts.
struct RecordingDescription {
    DWORD flags;         // 1 when filled from a recording, with 0x10 when it wrote several files
    DWORD marks[2];      // both 1 once a recording has marked the file
    DWORD captureFlags;  // the recording's
    uint32_t start, end; // tape positions
    char videoPath[260];
    char tapeLabel[256];
    char title[256];
    char text2[512];
    char text3[256];
    char text4[256];
    uint16_t value;
};

struct ReaderFrameBuffer {
    DWORD rfb_Size;       // set with the field order
    CLSID rfb_ClassId;    // the reader's module
    DWORD rfb_FieldOrder; // 1 progressive, 2 or 4 the field orders
    DWORD rfb_FieldMode;  // 1 frames, 8 fields
    ULONGLONG rfb_BlobSize;
    void* rfb_Blob; // a copy of the reader's status blob, owned
    RecordingDescription rfb_Recording;
};

// Creates the record when *buffer is null and fills it from the reader:
// its status blob (when larger than the one kept), its class and field
// order. 1 when the blob or the field order was set, else 0.
int CreateReaderFrameBuffer(ReaderFrameBuffer** buffer, IZQVideoStream* reader);
void DeleteReaderFrameBuffer(ReaderFrameBuffer** buffer);
void DeleteReaderFrameBufferBlob(ReaderFrameBuffer* buffer);

// The user-interface callback handed to readers: the one installed for the
// engines, else the application's user-interface object (null until the
// application installs it).
void SetUserInterfaceCallback(IZQUserInterfaceCallback* callback);
void SetApplicationUserInterface(IZQUserInterfaceCallback* callback);
IZQUserInterfaceCallback* GetUserInterfaceCallback();

// Gives the reader the kept status blob and the project's frame size and
// tempo. E_FAIL without reader or without IZQStatus.
HRESULT ApplyReaderSettings(IUnknown* reader, ProjektInfo* project, const ReaderFrameBuffer* buffer);

// Opens a reader for a media file the way its description file left it:
// the description's status blob and the project's frame size and tempo
// first, then the video stream in the wanted subtype. The failure of the
// first step that fails; E_INVALIDARG without reader or path.
HRESULT OpenReaderProbe(IUnknown* reader, const char* path, const ReaderFrameBuffer* description, const GUID& subtype,
                        ProjektInfo* project);
