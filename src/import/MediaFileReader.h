// The video reader modules of the import table, all one in-process reader on
// libavformat/libavcodec/libswscale: each module is that reader with its own
// class identifier, name, extension list and the demultiplexers it accepts.
// Frames are delivered as packed bottom-up 24-bit DIBs (or 32-bit when the
// caller selects RGB32); a time in milliseconds selects the frame shown at
// that time, reached by seeking to the key frame before it and decoding
// forward. The audio side decodes the file's first audio stream to
// interleaved 16-bit PCM.
#pragma once

#include "import/ImportInterfaces.h"

struct ReaderModuleDescription {
    const char* name;
    GUID classId;
    DWORD capabilities;
    const char* handled;  // "|"-joined extensions
    const char* demuxers; // ","-joined demultiplexer names the module reads
    DWORD streamKind;     // VideoStreamInfo kind reported
    bool aviRules;        // the internal AVI import: UYVY refused, DV left to later modules
    // The DirectShow import: MP4-family and camcorder files are taken by their
    // name, ".M2TS"/".MTS" ones report VSI_FLAG_TRANSPORT_STREAM, and YUY2
    // pictures are decoded (handed out as RGB24 unless asked as decoded).
    bool directShowRules;
};

// Init flags of the internal streams that read one field per picture.
constexpr DWORD VIDEO_INIT_FIELD_MODES = 0x10 | 0x80 | 0x100;
// GetVideoFrame flag of the internal streams: the picture as decoded,
// without the field filter of field mode.
constexpr DWORD VIDEO_FRAME_AS_DECODED = 0x8;
// Stream information source flag: the file is a camcorder transport stream.
constexpr DWORD VSI_FLAG_TRANSPORT_STREAM = 0x400000;

// A reader of the module (one reference); null when a demultiplexer it
// needs is missing from the libraries, so the module leaves no entry.
IZQVideoImportPlugIn* CreateMediaFileReader(const ReaderModuleDescription& description);

// The module creators of the import table.
IZQVideoImportPlugIn* CreateMpeg2ReaderModule();
IZQVideoImportPlugIn* CreateMpegReaderModule();
IZQVideoImportPlugIn* CreateX3dReaderModule();
IZQVideoImportPlugIn* CreateAviReaderModule();
IZQVideoImportPlugIn* CreateAviStreamReader();
IZQVideoImportPlugIn* CreateWmSyncReaderModule();
IZQVideoImportPlugIn* CreateAviDSStream();
IZQVideoImportPlugIn* CreateQtmReaderModule();

inline constexpr GUID CLSID_X3dReaderModule = {
    0x2F7553C7, 0xA047, 0x4DE1, {0x92, 0x6F, 0xB4, 0xA8, 0xF0, 0xF2, 0xD9, 0x7F}};
inline constexpr GUID CLSID_AviReaderModule = {
    0xB9C7DA5C, 0x0ADE, 0x459A, {0x87, 0xFB, 0x61, 0x43, 0x8A, 0x8F, 0x67, 0x26}};
inline constexpr GUID CLSID_InternalAviImport = {
    0xC1C4EDEA, 0xEFD7, 0x4828, {0xB2, 0xC7, 0xA6, 0xC7, 0x22, 0x33, 0x85, 0xEC}};
inline constexpr GUID CLSID_WmSyncReaderModule = {
    0x4439EA2B, 0x9E84, 0x40BA, {0xB4, 0xA0, 0x3D, 0x79, 0xD5, 0xA5, 0xF0, 0x54}};
inline constexpr GUID CLSID_DirectShowAviImport = {
    0xBF8FE8F0, 0x69C0, 0x4DCD, {0xA3, 0x8C, 0xE6, 0xCF, 0x9B, 0x3C, 0x63, 0xCE}};
inline constexpr GUID CLSID_QtmReaderModule = {
    0x9959C85D, 0x67A9, 0x4290, {0xBF, 0xFD, 0x57, 0xB4, 0xA7, 0xCD, 0x9F, 0x0B}};

// The extension lists of the internal DirectShow AVI import.
inline constexpr const char* MAINCONCEPT_MP4_EXTENSIONS = "MP4|MPEG4|MPEG-4|M4V|3GP|3G2";
inline constexpr const char* TRANSPORT_STREAM_EXTENSIONS = "M2TS|MTS";

// Bytes decoded per file are bounded: a frame larger than this is refused.
constexpr int64_t kMaxReaderFrameBytes = 256LL << 20;

// Reads the whole first audio stream of a file into a 16-bit PCM wave file
// (its own channels and rate); false when the file has no audio or writing
// failed. The progress callback (may be null) gets the fraction done and
// stops the decoding by answering false.
bool DecodeAudioToWaveFile(const char* source, const char* target, bool (*progress)(void* context, double done),
                           void* context);

// A reader of any file's first sound stream through the decoders (one
// reference; its CheckFile and InitAudioStream open the file); null when
// the libraries lack the demultiplexers of the module it belongs to.
IZQBasicAudioReader* CreateMediaSoundReader();

// Whether the decoders read a sound stream of the file.
bool HasDecodableSound(const char* path);
// The container's duration in milliseconds; -1 when it cannot be read or
// states none.
int64_t GetMediaDurationMs(const char* path);
