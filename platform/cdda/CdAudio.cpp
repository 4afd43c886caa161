/*
 * Keeps a letter-to-source map of CD drives and reads discs through libcdio. The map is filled on
 * first use, from the environment or the system, unless a caller has declared a drive before. A
 * source from it goes to Open, which yields a device owning the library handles; track queries,
 * sector reads, drive playback and the volume name all work on these. The map is guarded by one
 * mutex, whereas a device has no lock of its own.
 */
#include "platform/cdda/CdAudio.h"

#include <cdio/cdio.h>
// After cdio.h, whose types it uses.
#include <cdio/audio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <strings.h>

namespace {

// Guards g_declared and g_drives. LoadDrives takes no lock itself, so its caller must hold this
// one; locking again there would deadlock, as the mutex is not recursive.
std::mutex g_lock;
// Set once the map has its source, even if no drive was found, so the search isn't repeated.
bool g_declared = false;
std::map<char, std::string> g_drives;

// The library's own handler ends the process on an error message.
void QuietLibrary()
{
    // Open gets here without g_lock, so the once_flag makes the handler's installation
    // thread-safe.
    static std::once_flag quiet;
    std::call_once(quiet, [] { cdio_log_set_handler([](cdio_log_level_t, const char*) {}); });
}

void LoadDrives()
{
    if (g_declared)
        return;
    QuietLibrary();
    g_declared = true;
    // A set variable replaces the system search even when it yields no drive. "d=/dev/sr0;E="
    // gives only D: the letter is upper-cased, and "E=" is skipped for having no source. A
    // repeated letter keeps its last source.
    if (const char* list = std::getenv("TEV4_CD_DRIVES")) {
        std::string rest = list;
        while (!rest.empty()) {
            const size_t end = rest.find(';');
            const std::string item = rest.substr(0, end);
            rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
            if (item.size() > 2 && item[1] == '=' && std::isalpha(static_cast<unsigned char>(item[0])))
                g_drives[char(std::toupper(static_cast<unsigned char>(item[0])))] = item.substr(2);
        }
        return;
    }
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    char letter = 'D';
    // Letters run from D to Z, so at most 23 devices are taken.
    for (char** d = devices; d && *d && letter <= 'Z'; ++d)
        g_drives[letter++] = *d;
    if (devices)
        cdio_free_device_list(devices);
}

bool IsCueSheet(const std::string& source)
{
    // The size test demands a name before the extension: ".cue" alone counts as a device.
    return source.size() > 4 && strcasecmp(source.c_str() + source.size() - 4, ".cue") == 0;
}

} // namespace

std::vector<std::pair<char, std::string>> GetCdDriveSources()
{
    std::lock_guard<std::mutex> lock(g_lock);
    LoadDrives();
    return {g_drives.begin(), g_drives.end()};
}

void SetCdDriveSource(char letter, const char* source)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_declared) {
        g_declared = true;
        g_drives.clear();
    }
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    if (source)
        g_drives[letter] = source;
    else
        g_drives.erase(letter);
}

struct CdAudioDevice::Handles {
    CdIo_t* cdio = nullptr;
    cdrom_drive_t* drive = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    // Order matters: the paranoia state uses the drive, and the drive uses cdio. The drive is
    // closed with the variant that leaves cdio open, so that cdio is destroyed exactly once, at
    // the end.
    ~Handles()
    {
        if (paranoia)
            cdio_paranoia_free(paranoia);
        if (drive)
            cdio_cddap_close_no_free_cdio(drive);
        if (cdio)
            cdio_destroy(cdio);
    }
};

CdAudioDevice::CdAudioDevice(std::unique_ptr<Handles> handles) : m_handles(std::move(handles)) {}
// Defined here because Handles is incomplete in the header, where unique_ptr could not delete it.
CdAudioDevice::~CdAudioDevice() = default;

bool CdAudioDevice::IsImage(const std::string& source) { return IsCueSheet(source); }

std::unique_ptr<CdAudioDevice> CdAudioDevice::Open(const std::string& source, bool* busy)
{
    QuietLibrary();
    auto h = std::make_unique<Handles>();
    // Cleared so that a stale EBUSY from an earlier call isn't reported as a busy drive.
    errno = 0;
    h->cdio = IsCueSheet(source) ? cdio_open_cue(source.c_str()) : cdio_open(source.c_str(), DRIVER_DEVICE);
    if (busy)
        *busy = !h->cdio && errno == EBUSY;
    if (!h->cdio || cdio_get_num_tracks(h->cdio) == CDIO_INVALID_TRACK)
        return nullptr;
    // Real drives read through cdparanoia's error correction; an image
    // reads exactly what it holds.
    if (!IsCueSheet(source)) {
        h->drive = cdio_cddap_identify_cdio(h->cdio, CDDA_MESSAGE_FORGETIT, nullptr);
        // If any step here fails, paranoia stays null and the device still opens; ReadAudio then
        // reads uncorrected sectors through cdio.
        if (h->drive && cdio_cddap_open(h->drive) == 0) {
            h->paranoia = cdio_paranoia_init(h->drive);
            if (h->paranoia)
                cdio_paranoia_modeset(h->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        }
    }
    return std::unique_ptr<CdAudioDevice>(new CdAudioDevice(std::move(h)));
}

int32_t CdAudioDevice::FirstTrack() const { return cdio_get_first_track_num(m_handles->cdio); }

int32_t CdAudioDevice::TrackCount() const
{
    const track_t count = cdio_get_num_tracks(m_handles->cdio);
    return count == CDIO_INVALID_TRACK ? 0 : count;
}

bool CdAudioDevice::PlayAudio(int32_t sector, int32_t count, bool* busy)
{
    msf_t from{}, to{};
    cdio_lsn_to_msf(sector, &from);
    // The end is the last sector played: sector 1000 with count 75 ends at 1074. A count below 1
    // plays one sector.
    cdio_lsn_to_msf(sector + std::max(count, 1) - 1, &to);
    errno = 0;
    const bool played = cdio_audio_play_msf(m_handles->cdio, &from, &to) == DRIVER_OP_SUCCESS;
    if (busy)
        *busy = !played && errno == EBUSY;
    return played;
}

bool CdAudioDevice::StopAudio() { return cdio_audio_stop(m_handles->cdio) == DRIVER_OP_SUCCESS; }

bool CdAudioDevice::GetTrack(int32_t track, CdTrackExtent* extent) const
{
    CdIo_t* p = m_handles->cdio;
    const track_t first = cdio_get_first_track_num(p), count = cdio_get_num_tracks(p);
    if (track < first || track >= first + count || cdio_get_track_format(p, track_t(track)) != TRACK_FORMAT_AUDIO)
        return false;
    const lsn_t start = cdio_get_track_lsn(p, track_t(track)), last = cdio_get_track_last_lsn(p, track_t(track));
    if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start)
        return false;
    extent->firstSector = start;
    // Both ends are inclusive: sectors 100 to 249 make 150.
    extent->sectorCount = last - start + 1;
    return true;
}

bool CdAudioDevice::ReadAudio(int32_t sector, int32_t count, uint8_t* out)
{
    if (count <= 0)
        return true;
    if (!m_handles->paranoia)
        return cdio_read_audio_sectors(m_handles->cdio, out, sector, uint32_t(count)) == DRIVER_OP_SUCCESS;
    cdio_paranoia_seek(m_handles->paranoia, sector, SEEK_SET);
    for (int32_t i = 0; i < count; ++i) {
        const int16_t* samples = cdio_paranoia_read(m_handles->paranoia, nullptr);
        if (!samples)
            return false;
        // The returned samples belong to the library and last only until the next read, hence the
        // copy. After a failure, `out` keeps the sectors copied so far.
        std::memcpy(out + size_t(i) * CD_AUDIO_SECTOR_BYTES, samples, CD_AUDIO_SECTOR_BYTES);
    }
    return true;
}

std::optional<std::string> CdAudioDevice::ReadVolumeName() const
{
    CdIo_t* p = m_handles->cdio;
    const track_t first = cdio_get_first_track_num(p), count = cdio_get_num_tracks(p);
    for (track_t track = first; track < first + count; ++track) {
        if (cdio_get_track_format(p, track) != TRACK_FORMAT_DATA)
            continue;
        // The primary volume descriptor is the 17th sector of the track.
        constexpr lsn_t kDescriptorSector = 16;
        constexpr size_t kIdOffset = 40, kIdLength = 32;
        uint8_t sector[CDIO_CD_FRAMESIZE] = {};
        const lsn_t start = cdio_get_track_lsn(p, track);
        if (start == CDIO_INVALID_LSN ||
            cdio_read_data_sectors(p, sector, start + kDescriptorSector, CDIO_CD_FRAMESIZE, 1) != DRIVER_OP_SUCCESS ||
            sector[0] != 1 || std::memcmp(sector + 1, "CD001", 5) != 0)
            return std::nullopt;
        std::string name(reinterpret_cast<const char*>(sector + kIdOffset), kIdLength);
        // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole name is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        return name;
    }
    return "Audio CD";
}
