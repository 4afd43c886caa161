// Audio CDs through libcdio: the drives the program knows by letter, the
// tracks of a disc and the reading of audio sectors (error-corrected through
// cdparanoia on real drives). A drive's source is a device node ("/dev/sr0")
// or a BIN/CUE image (".cue"), so a disc image on the disk can stand in for
// a drive.
//
// Drives come from TEV4_CD_DRIVES ("D=/dev/sr0;E=/data/disc.cue") or
// SetCdDriveSource; without either, the system's CD drives get the letters
// from D on.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr int32_t CD_AUDIO_SECTOR_BYTES = 2352;
constexpr int32_t CD_SECTORS_PER_SECOND = 75;

// The known drives, by letter in ascending order.
std::vector<std::pair<char, std::string>> GetCdDriveSources();
// Declares (a null source removes) the drive of `letter`; the first call
// replaces the drives found on the system.
void SetCdDriveSource(char letter, const char* source);

struct CdTrackExtent {
    int32_t firstSector = 0;
    int32_t sectorCount = 0;
};

class CdAudioDevice {
public:
    ~CdAudioDevice();
    CdAudioDevice(const CdAudioDevice&) = delete;
    CdAudioDevice& operator=(const CdAudioDevice&) = delete;

    // Null when the source cannot be opened or holds no disc; *busy (when
    // given) tells whether another program holds the drive.
    static std::unique_ptr<CdAudioDevice> Open(const std::string& source, bool* busy = nullptr);
    // A BIN/CUE image rather than a drive.
    static bool IsImage(const std::string& source);

    int32_t FirstTrack() const;
    int32_t TrackCount() const;

    // The extent of an audio track; false for a missing or data track.
    bool GetTrack(int32_t track, CdTrackExtent* extent) const;
    // Reads `count` sectors from `sector` into `out` (count * 2352 bytes of
    // 16-bit little-endian stereo frames).
    bool ReadAudio(int32_t sector, int32_t count, uint8_t* out);
    // The drive's own audio play from `sector` on for `count` sectors (a
    // drive's, not an image's); *busy as with Open.
    bool PlayAudio(int32_t sector, int32_t count, bool* busy);
    bool StopAudio();
    // The disc's name: the volume id of the first data track's file system
    // (empty for a disc that has none), "Audio CD" for a disc of audio tracks
    // only; nothing when unreadable.
    std::optional<std::string> ReadVolumeName() const;

private:
    struct Handles;
    explicit CdAudioDevice(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> m_handles;
};
