// The mp3 utility library the MP3 reader loads: a frame table of a file, the
// PCM format and per-frame size of its stream, and decoding of a run of
// frames. Built on the MPEG audio decoders of FFmpeg.
#pragma once

#include "platform/media/WaveFormat.h"
#include "platform/win32/Types.h"

// Reads up to count bytes into destination; fewer means the end of the file.
using Mp3ReadCallback = LONG (*)(void* destination, LONG count);

struct Mp3UtilLibrary {
    // Scans the stream from the callback's current position (an ID3v2 tag
    // at its start is skipped) and allocates a table of one file offset per
    // frame plus the end of the last frame; the offsets are relative to where
    // the scan began. Returns the number of frames; the table is freed with
    // FreeFrameTable. Frames must follow each other with one layer and
    // sample rate; stray bytes between frames are skipped.
    LONG (*CreateFrameTable)(Mp3ReadCallback read, DWORD** table, DWORD reserved);
    void (*FreeFrameTable)(DWORD* table);
    // The PCM format (16 bits) of the first frame in bytes; false when none.
    BOOL (*GetAudioFormat)(const BYTE* bytes, DWORD size, WAVEFORMATEX* format);
    // PCM bytes of one frame; 0 when the bytes start with no decodable frame.
    DWORD (*GetFrameSize)(const BYTE* bytes, DWORD size);
    // Decodes up to frames frames that follow each other in compressed into
    // pcm (frames x frame size bytes); a frame the decoder rejects gives
    // silence. Returns the frames written.
    LONG (*DecompressData)(BYTE* pcm, const BYTE* compressed, DWORD compressedSize, LONG frames);
};

// The library, or null when this system has no MPEG audio decoder.
const Mp3UtilLibrary* LoadMp3UtilLibrary();

// Frames are at most this many bytes apart in a table (larger gaps end it).
constexpr DWORD MP3_MAX_FRAME_GAP = 65536;
