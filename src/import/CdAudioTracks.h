// The tracks of an audio CD as files. Each CD drive's root shows one small
// ".cda" record per audio track (Track01.cda ...: a RIFF form "CDDA" with the
// track number, the disc's serial and the track's place), written for the
// drives of the CD layer into a private folder that becomes the drive's
// root. A track plays on the drive itself (a real drive's own audio play) or,
// for a disc image, through the program's CD preview, which reads its
// sectors into the preview playback; an import copies it into a wave file
// beside the projects and opens that as a wave project.
#pragma once

#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

struct ProjektInfo;
struct PlayUnit;

// What a ".cda" record holds (its "fmt " chunk, at most 24 bytes of it).
struct CdaRecord {
    uint16_t version = 1;
    uint16_t track = 0;
    uint32_t serial = 0;
    uint32_t startSector = 0;
    uint32_t sectorCount = 0;
};
constexpr int32_t CDA_RECORD_BYTES = 44;

// The file's record; false when it is no RIFF "CDDA" with a whole "fmt " chunk.
bool ReadCdaRecord(const char* path, CdaRecord* record);
// The 44 bytes of a record's file.
std::string MakeCdaFileBytes(const CdaRecord& record);
// The number in the two characters before the last '.' ("Track07.cda": 7);
// 1 without a '.' or with fewer than two characters before it.
int32_t GetCdaTrackNumber(const char* path);
// A ".cda" name whose open file is a RIFF "CDDA" form with a readable
// "fmt " chunk; a form without one is a damaged file (1493), a chunk that
// cannot be read too (1602).
bool IsCdaFile(HMMIO file, const char* name);
// The name an imported track is saved under: "Disc_%08lX_Track_%02d" from
// the record (nothing for a serial of 0), else "Track_%02ld" after "Track"
// in the path. False when there is none.
bool MakeCdTrackName(char* out, int size, const char* path);
// The track's length in milliseconds, 1 when it cannot be read.
int32_t GetCdTrackLength(const char* path);

// A CD drive of the drive table.
struct CdDriveInfo {
    char letter = 0;
    std::string source; // the CD layer's device node or disc image
};
// The drive table: each letter of a drive of the CD layer gets the next
// index, counting from 0 in letter order.
void BuildCdDriveMap();
// The drive's index for the letter index (0 for A) with its information in
// out (may be null); -1 above 25 or for a letter without a CD drive.
int32_t GetCdDriveInfo(CdDriveInfo* out, int32_t letterIndex);

// Writes the track records of every drive of the CD layer and makes each
// drive's root the folder that holds them (a CD-ROM drive). Drives whose
// disc cannot be read get an empty root.
void MountCdDriveTracks();

// Playing a track on its drive from its start; the path of an empty call
// is the track played last. A drive another player holds is told (1777).
namespace MCI {
bool Play(const char* path);
// True when nothing plays afterwards.
bool Stop();
} // namespace MCI
// Stops this very track when it plays, else plays it; whether it plays.
bool ToggleCdTrack(const char* path);

// Copies the track into a wave file in the project's wave folder and opens
// it as a wave project (error: 0, else the copy's code; 12 before it ran).
// A loaded wave project of the track whose length is within a second of the
// track's is taken as it is. Null when not made.
ProjektInfo* ImportCdTrack(const char* path, ProjektInfo* project, int32_t* error);

// The track's preview through the program's playback (16-bit stereo at
// 44100 Hz, at the current project's master volume); whether it started.
bool StartCdPreview(const char* path, void* caller);
// The preview playback's filler: the bytes put into the buffer.
int32_t FillCdPreviewBuffer(void* buffer, int32_t bytes);
void EndCdPreview();

// The audio CD entries of the capture services.
void InstallCdAudioServices();
void RemoveCdAudioServices();
