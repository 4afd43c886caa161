// The cache of what is known of the few media files asked about last: their
// type, their file information record (IFI: format, channels, length, rate)
// and, once read, their length and rate. It holds the newest five files, so
// that inserting and previewing do not reopen the same few files again and
// again.
#pragma once

#include "import/FileKinds.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The file as its entry read it.
struct FileStamp {
    bool known = false;
    int64_t size = 0;
    int64_t modified = 0; // ns

    bool operator==(const FileStamp&) const = default;
};

// What is known of one file: its type, its record once made, and its length
// and rate once read (-1 until known).
struct FileInfoEntry {
    std::string path;
    int type = 0;
    FileStamp stamp;
    int32_t length = -1, rate = -1;
    bool triedFile = false;   // the file itself was read
    bool fromProject = false; // the values came from a loaded project
    bool hasIfi = false;
    MediaFileInfo ifi{};
};

// The newest entries, at most this many, are kept.
constexpr size_t kFileInfoEntries = 5;
// The path's entry (null for an empty path); a missing one is made only
// when asked, and never for a file of no usable type. An entry of a file
// that changed size or time since is dropped and made anew. Finding an entry
// does not move it.
FileInfoEntry* GetFileInfoEntry(const char* path, bool create);
void ForgetIFI(const char* path);
void ClearFileInfoCache();

// The PCM wave format codes, whose records the WAVE reader makes.
bool IsPcmWaveCode(int32_t code);

// The file's record, made from the file when the entry has none yet. With
// report the entry is made when missing and a missing record is traced.
bool GetIFI(const char* path, MediaFileInfo* ifi, bool report);
// GetIFI with report.
bool GetFileInfo(const char* path, MediaFileInfo* ifi);
// Stores the values into the file's record, making entry and record (zeroed)
// when missing; a value of -1 leaves its field as it is. False when the file
// has no entry (a missing file or one of no usable type).
constexpr int32_t IFI_KEEP = -1;
bool SetIFI(const char* path, int32_t bits, int32_t bytes, int32_t length, int32_t mode, int32_t rate, int32_t type,
            int32_t flags);
// Every field of the record.
bool SetIFI(const char* path, const MediaFileInfo& ifi);
// The length in sample frames: data bytes for the format codes 10 to 40,
// else the stored length. A missing byte or channel count is filled in
// (from the bits, else 16-bit; stereo) and a 24-bit record becomes format
// 27 (stereo) or 28 (mono) of three bytes. -1 for a null record.
int32_t GetIFILenSamples(MediaFileInfo* ifi);
// The channel count of a file from its record, 0 when none can be had;
// report traces a missing record.
int GetFileChannelCount(const char* path, bool report);
