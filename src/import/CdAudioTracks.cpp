/*
 * Presents the audio tracks of the CD drives as small .cda files and plays, previews and imports
 * them. MountCdDriveTracks writes one record per track into a folder for each drive; from then on
 * a path is enough, since its letter or folder leads to the drive and its record to the track. MCI
 * plays on the drive itself, or through the preview when the source is a disc image; the preview
 * reads sectors into a buffer that FillCdPreviewBuffer drains; ImportCdTrack copies the track into
 * a WAVE file and loads that as a project. The drive table, the last play and the preview are
 * single shared states, so a new preview replaces the one before.
 */
#include "import/CdAudioTracks.h"

#include "import/AudioSaveFormats.h"
#include "import/CdTrackCopy.h"
#include "import/WaveProjects.h"

#include "audio/CaptureServices.h"
#include "audio/PlayUnits.h"
#include "audio/ShellServices.h"
#include "platform/user/Messages.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/SettingsServices.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "model/Projekt.h"
#include "platform/cdda/CdAudio.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <strings.h>
#include <unistd.h>

namespace {

constexpr UINT kCdaDamagedText = 1493, kCdaUnreadableText = 1602;
constexpr UINT kCdBusyText = 1777;
constexpr UINT kCdCopyingText = 310;
constexpr UINT kCdSaveTitle = 2535, kCdWaveFilter = 1518;
constexpr UINT kCdExistsQuestion = 1642, kCdOverwriteButton = 1643, kCdCancelButton = 1583, kCdApplyButton = 1579;
constexpr UINT kCdRecordInsteadQuestion = 1782, kCdRecordButton = 1673;
constexpr unsigned kCdOpenRecordDialogCommand = 33192;
constexpr int32_t kCdCopyNotRun = DAC_ERR_GENERAL;
constexpr int32_t kCdRate = 44100;
// Sectors the preview reads ahead at a time.
constexpr int32_t kCdPreviewSectors = 27;
// A loaded wave project of the track is taken when its length is this close.
constexpr int64_t kCdSameLengthMs = 1000;

// The number is built byte by byte, so the host's byte order does not matter: the bytes 34 12 give
// 0x1234.
uint16_t CdaLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t CdaLe32(const uint8_t* p)
{
    // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutCdaLe(std::string& out, uint32_t value, int bytes)
{
    // Low byte first: the value 0x0102 in two bytes is written as 02 01.
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i) & 0xFF));
}

std::string CdTrackFolder(char letter);

// The letter of the CD drive a track path is on: "D:\Track02.cda", or the
// drive's root folder as the file system shows it; 0 for none of the CD
// layer's drives.
char CdDriveLetterOfPath(const char* path)
{
    if (!path)
        return 0;
    // A path with a drive letter is matched by the letter alone; any other path must lie directly
    // in a drive's track folder.
    const bool lettered = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    const std::string folder = lettered ? std::string() : GetDirectoryString(path);
    for (const auto& [drive, source] : GetCdDriveSources()) {
        const std::string root = CdTrackFolder(drive);
        // Only the path's letter is upper-cased here, so a drive is found when its own key is a
        // capital.
        if (lettered ? std::toupper(static_cast<unsigned char>(path[0])) == drive
                     : folder == root || folder == root + "/")
            return drive;
    }
    return 0;
}

struct CdDriveTable {
    // -1 marks a letter without a drive; the entry in info counts only where the index is 0 or
    // more.
    CdDriveTable() { std::fill(std::begin(index), std::end(index), -1); }
    int32_t index[26];
    CdDriveInfo info[26];
};

CdDriveTable& DriveTable()
{
    static CdDriveTable table;
    return table;
}

std::string CdSourceOfPath(const char* path)
{
    const char letter = CdDriveLetterOfPath(path);
    CdDriveInfo info;
    // The map is rebuilt before each lookup, so a change in the list of drives is seen.
    // GetCdDriveInfo reads the table as it stands and must come after it.
    BuildCdDriveMap();
    return letter && GetCdDriveInfo(&info, letter - 'A') >= 0 ? info.source : std::string();
}

// The disc's serial: the freedb disc id of its table of contents.
uint32_t DiscSerial(CdAudioDevice& device, int32_t first, int32_t count)
{
    // The top byte is the digit sum of the tracks' start seconds modulo 255, the middle two hold
    // the length in seconds and the lowest the track count. One track at sector 0 with 15000
    // sectors starts at second 2 after the 150-sector offset and lasts 200 seconds, which gives
    // 0x0200C801.
    uint32_t digits = 0;
    int32_t begin = -1, end = 0;
    for (int32_t t = first; t < first + count; ++t) {
        CdTrackExtent extent;
        if (!device.GetTrack(t, &extent))
            continue;
        if (begin < 0)
            begin = extent.firstSector;
        end = extent.firstSector + extent.sectorCount;
        for (int32_t s = (extent.firstSector + 150) / CD_SECTORS_PER_SECOND; s > 0; s /= 10)
            digits += uint32_t(s % 10);
    }
    // When no track could be read, begin is still -1 and end is 0; the two limits turn that into a
    // length of 0.
    const uint32_t seconds = uint32_t(std::max(0, end - std::max(begin, 0)) / CD_SECTORS_PER_SECOND);
    return (digits % 0xFF) << 24 | seconds << 8 | uint32_t(count);
}

std::string CdTrackFolder(char letter)
{
    // The variable is used only when it holds an absolute path. Otherwise the user id keeps the
    // folders of different users apart: drive D of user 1000 gets /tmp/tev4-1000/cd/D.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string base = runtime && *runtime == '/' ? std::string(runtime) + "/tev4"
                                                        : "/tmp/tev4-" + std::to_string(::getuid());
    return base + "/cd/" + letter;
}

// ---- playing on the drive ------------------------------------------------------------

struct DrivePlay {
    bool playing = false;
    // Kept after a stop, so that playing without a path starts the same track again.
    char lastPath[MAX_PATH] = "";
};

DrivePlay& LastCdPlay()
{
    static DrivePlay play;
    return play;
}

void ShowCdBusy()
{
    UiMessageBox box;
    box.text = LoadStringChecked(kCdBusyText);
    box.caption = GetShellServices().GetProgramTitle();
    box.type = MB_OK;
    GetUiSink().ShowBox(box);
}

// ---- the preview ---------------------------------------------------------------------

struct CdPreview {
    // Present while a preview is set up; without it FillCdPreviewBuffer delivers nothing.
    std::unique_ptr<CdAudioDevice> device;
    int32_t nextSector = 0;
    // One past the track's last sector.
    int32_t endSector = 0;
    std::vector<uint8_t> buffer;
    size_t held = 0; // bytes at the front of the buffer
};

CdPreview& CdPreviewState()
{
    static CdPreview preview;
    return preview;
}

// The mean of the current project's two master volumes, 0.5 without one.
float CdPreviewGain()
{
    ProjektInfo* project = nullptr;
    if (const auto& current = GetMainFrameServices().GetCurrentProject)
        project = current();
    const MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr;
    return settings ? (settings->masterVolume[0] + settings->masterVolume[1]) / 2 : 0.5f;
}

bool RefillCdPreview(CdPreview& p)
{
    // Only whole sectors are read, so a remainder of room smaller than a sector is left unused.
    // With 27 sectors of room and 10 left in the track, 10 are read.
    const int32_t room = int32_t((p.buffer.size() - p.held) / CD_AUDIO_SECTOR_BYTES);
    const int32_t count = std::min(room, p.endSector - p.nextSector);
    // Nothing to read is a success, not an error; the caller recognises the end of the track by a
    // buffer that is still empty.
    if (count <= 0)
        return true;
    if (!p.device->ReadAudio(p.nextSector, count, p.buffer.data() + p.held))
        return false;
    // The position moves only after a successful read, so a failed one leaves the state as it was.
    p.nextSector += count;
    p.held += size_t(count) * CD_AUDIO_SECTOR_BYTES;
    return true;
}

} // namespace

void BuildCdDriveMap()
{
    CdDriveTable& table = DriveTable();
    // Cleared first, so that a drive no longer listed loses its number.
    std::fill(std::begin(table.index), std::end(table.index), -1);
    int32_t next = 0;
    for (const auto& [letter, source] : GetCdDriveSources()) {
        const int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
        if (i < 0 || i > 25)
            continue;
        // Numbers follow the order of the drive list: drives D and E get 0 and 1. An entry outside
        // A to Z is passed over and uses up no number.
        table.index[i] = next++;
        table.info[i] = {char('A' + i), source};
    }
}

// Returns the drive's number, or -1 for a letter that is out of range or has no drive; in that
// case out is left untouched.
int32_t GetCdDriveInfo(CdDriveInfo* out, int32_t letterIndex)
{
    if (letterIndex < 0 || letterIndex > 25)
        return -1;
    const CdDriveTable& table = DriveTable();
    const int32_t index = table.index[letterIndex];
    if (index >= 0 && out)
        *out = table.info[letterIndex];
    return index;
}

bool ReadCdaRecord(const char* path, CdaRecord* record)
{
    HMMIO file = path ? mmioOpen(path, nullptr, MMIO_READ) : nullptr;
    if (!file)
        return false;
    MMCKINFO form{}, format{};
    form.fccType = mmioFOURCC('C', 'D', 'D', 'A');
    uint8_t bytes[16] = {};
    LONG got = 0;
    // At most 16 bytes are taken, enough for the numeric fields; the minutes, seconds and frames
    // that follow repeat the same place and are not needed.
    if (mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
        FindChunk(file, form, mmioFOURCC('f', 'm', 't', ' '), &format))
        got = mmioRead(file, reinterpret_cast<char*>(bytes), LONG(std::min<DWORD>(format.cksize, sizeof bytes)));
    mmioClose(file, 0);
    // Version, track and serial take the first 8 bytes, so less than that is no record and leaves
    // the caller's one unchanged. A chunk of 12 bytes still gives the start sector, with a sector
    // count of 0.
    if (got < 8)
        return false;
    record->version = CdaLe16(bytes);
    record->track = CdaLe16(bytes + 2);
    record->serial = CdaLe32(bytes + 4);
    record->startSector = got >= 12 ? CdaLe32(bytes + 8) : 0;
    record->sectorCount = got >= 16 ? CdaLe32(bytes + 12) : 0;
    return true;
}

std::string MakeCdaFileBytes(const CdaRecord& record)
{
    std::string out = "RIFF";
    // A RIFF size leaves out the tag and the size field itself, hence the 8 bytes less.
    PutCdaLe(out, CDA_RECORD_BYTES - 8, 4);
    out += "CDDAfmt ";
    // The chunk's 24 bytes are two 2-byte fields, three 4-byte fields and the two times written by
    // the loop.
    PutCdaLe(out, 24, 4);
    PutCdaLe(out, record.version, 2);
    PutCdaLe(out, record.track, 2);
    PutCdaLe(out, record.serial, 4);
    PutCdaLe(out, record.startSector, 4);
    PutCdaLe(out, record.sectorCount, 4);
    // The same place as minutes, seconds and frames (from the disc's start).
    for (const uint32_t sectors : {record.startSector + 150, record.sectorCount}) {
        // One byte each for frames, seconds and minutes, from the lowest up. A length of 15000
        // sectors is 200 seconds, so 3 minutes, 20 seconds and 0 frames, stored as 0x00031400. The
        // start includes the 150 sectors before sector 0, the length does not.
        const uint32_t msf = (sectors / (60 * 75)) << 16 | (sectors / 75 % 60) << 8 | sectors % 75;
        PutCdaLe(out, msf, 4);
    }
    return out;
}

int32_t GetCdaTrackNumber(const char* path)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    // The number is taken from the two characters before the last dot: "Track07.cda" gives 7.
    // Without a dot, or with fewer than two characters before it, the answer is 1; characters that
    // are no number give 0.
    if (!dot || dot - path < 2)
        return 1;
    return int32_t(std::strtol(std::string(dot - 2, 2).c_str(), nullptr, 10));
}

// A file of another extension or form is turned down silently; a message appears only once the
// CDDA form was found and its format chunk is missing or too short. The file stays open and is not
// rewound.
bool IsCdaFile(HMMIO file, const char* name)
{
    if (!file || !name || !HasExtension(name, ".cda"))
        return false;
    MMCKINFO form{}, format{};
    form.fccType = mmioFOURCC('C', 'D', 'D', 'A');
    if (mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return false;
    if (!FindChunk(file, form, mmioFOURCC('f', 'm', 't', ' '), &format)) {
        ShowMessageId(kCdaDamagedText, MB_OK);
        return false;
    }
    char bytes[24];
    const LONG want = LONG(std::min<DWORD>(format.cksize, sizeof bytes));
    if (want < 8 || mmioRead(file, bytes, want) != want) {
        ShowMessageId(kCdaUnreadableText, MB_OK);
        return false;
    }
    return true;
}

bool MakeCdTrackName(char* out, int size, const char* path)
{
    if (!out || size <= 0 || !path)
        return false;
    CdaRecord record;
    if (ReadCdaRecord(path, &record)) {
        // A record without a serial cannot tell discs apart, so no name is made, and the file name
        // is not tried either.
        if (record.serial == 0)
            return false;
        // Serial 0x0200C801 and track 3 give "Disc_0200C801_Track_03".
        std::snprintf(out, size_t(size), "Disc_%08lX_Track_%02d", static_cast<unsigned long>(record.serial),
                      int(record.track));
        return true;
    }
    const char* track = std::strstr(path, "Track");
    if (!track)
        return false;
    // The digits after "Track" are read up to the first other character, so "Track07.cda" gives
    // "Track_07".
    std::snprintf(out, size_t(size), "Track_%02ld", std::strtol(track + 5, nullptr, 10));
    return true;
}

int32_t GetCdTrackLength(const char* path)
{
    CdaRecord record;
    // An unknown length is reported as 1 ms, not 0. A known one is converted from sectors: 15000
    // give 200000 ms.
    if (!ReadCdaRecord(path, &record) || record.sectorCount == 0)
        return 1;
    return int32_t(int64_t(record.sectorCount) * 1000 / CD_SECTORS_PER_SECOND);
}

void MountCdDriveTracks()
{
    for (const auto& [letter, source] : GetCdDriveSources()) {
        const std::string folder = CdTrackFolder(letter);
        std::error_code ec;
        // Emptied first, so that no track of an earlier disc remains. Errors land in ec and are
        // passed over instead of being thrown.
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder, ec);
        // Two levels up from the drive's folder is the program's base folder, which is restricted
        // to its owner.
        std::filesystem::permissions(std::filesystem::path(folder).parent_path().parent_path(),
                                     std::filesystem::perms::owner_all, ec);
        // A drive that cannot be opened, such as one without a disc, keeps an empty folder and is
        // still registered as a CD drive below.
        if (std::unique_ptr<CdAudioDevice> device = CdAudioDevice::Open(source)) {
            const int32_t first = device->FirstTrack(), count = device->TrackCount();
            const uint32_t serial = DiscSerial(*device, first, count);
            for (int32_t t = first; t < first + count; ++t) {
                CdTrackExtent extent;
                if (!device->GetTrack(t, &extent))
                    continue;
                CdaRecord record;
                record.track = uint16_t(t);
                record.serial = serial;
                record.startSector = uint32_t(extent.firstSector);
                record.sectorCount = uint32_t(extent.sectorCount);
                char name[16];
                std::snprintf(name, sizeof name, "Track%02d.cda", int(t));
                std::ofstream(folder + "/" + name, std::ios::binary) << MakeCdaFileBytes(record);
            }
        }
        SetDriveRoot(letter, folder.c_str(), DRIVE_CDROM);
    }
}

bool MCI::Play(const char* path)
{
    DrivePlay& last = LastCdPlay();
    // A null or empty path leaves the last one in place, which then plays again.
    if (path && *path)
        std::snprintf(last.lastPath, sizeof last.lastPath, "%s", path);
    const std::string source = CdSourceOfPath(last.lastPath);
    CdaRecord record;
    // A track without a known drive or a readable record changes nothing: whatever plays goes on,
    // and its state is returned.
    if (source.empty() || !ReadCdaRecord(last.lastPath, &record))
        return last.playing;
    Stop();
    bool busy = false;
    if (CdAudioDevice::IsImage(source)) {
        // An image has no player of its own: the program's preview plays it.
        last.playing = StartCdPreview(last.lastPath, nullptr);
    } else if (std::unique_ptr<CdAudioDevice> device = CdAudioDevice::Open(source, &busy)) {
        last.playing = device->PlayAudio(int32_t(record.startSector), int32_t(record.sectorCount), &busy);
    }
    if (busy)
        ShowCdBusy();
    return last.playing;
}

bool MCI::Stop()
{
    DrivePlay& last = LastCdPlay();
    if (!last.playing)
        return true;
    const std::string source = CdSourceOfPath(last.lastPath);
    if (CdAudioDevice::IsImage(source)) {
        // Other playback may have taken the place of the preview in the meantime; it is stopped
        // only when the play unit still runs the CD preview.
        if (IsPlaying(nullptr, 0) && PlayUnits[0].pu_SourceKind == PU_SOURCE_CD_PREVIEW)
            StopPlaybackNow();
        last.playing = false;
    } else if (std::unique_ptr<CdAudioDevice> device = CdAudioDevice::Open(source)) {
        // A drive that refuses to stop leaves the flag set, so a later call tries again. A drive
        // that cannot be opened at all counts as stopped.
        last.playing = !device->StopAudio();
    } else {
        last.playing = false;
    }
    return !last.playing;
}

bool ToggleCdTrack(const char* path)
{
    DrivePlay& last = LastCdPlay();
    // The same track, ignoring case, is stopped; a different one, or any while nothing plays, is
    // started. Both ways return whether a track plays afterwards.
    if (last.playing && path && strcasecmp(path, last.lastPath) == 0) {
        MCI::Stop();
        return last.playing;
    }
    return MCI::Play(path);
}

ProjektInfo* ImportCdTrack(const char* path, ProjektInfo* project, int32_t* error)
{
    int32_t ignored = 0;
    int32_t& result = error ? *error : ignored;
    // Set before anything can fail, so that a null path or a cancelled file dialog returns this
    // code with the null project.
    result = kCdCopyNotRun;
    MCI::Stop();
    if (!path)
        return nullptr;
    // A track record that cannot be read still names its track in its file name.
    CdaRecord record;
    if (!ReadCdaRecord(path, &record))
        record.track = uint16_t(GetCdaTrackNumber(path));
    // The track is known by its drive's name, however its path came.
    std::string lettered = path;
    if (const char letter = CdDriveLetterOfPath(path))
        lettered = std::string(1, letter) + ":\\" + GetFileNameString(path);
    // From here on path points into lettered, which must therefore not change until the function
    // ends.
    path = lettered.c_str();
    char name[MAX_PATH];
    // Without a usable serial or track number the WAVE file takes the record's own file name.
    if (!MakeCdTrackName(name, sizeof name, path))
        std::snprintf(name, sizeof name, "%s", SetFileExtensionString(GetFileNameString(path).c_str(), "").c_str());
    std::string wave = JoinPathString(SampleBase ? SampleBase->ssb_HDDirectory : "",
                                      (std::string(name) + ".WAV").c_str());
    const int64_t trackMs = GetCdTrackLength(path);
    // A wave project of the track that is loaded already, of its length.
    if (ProjektInfo* loaded = FindWaveProjectOfMedia(path); loaded && FileExists(wave.c_str())) {
        // Frames times 1000 by the rate give milliseconds: 8820000 frames at 44100 are 200000 ms,
        // which matches a track of 15000 sectors, and the loaded project is returned without
        // copying.
        const int64_t ms = loaded->pi_Periods > 0 ? int64_t(loaded->pi_Size) * 1000 / loaded->pi_Periods : -1;
        if (std::llabs(ms - trackMs) < kCdSameLengthMs) {
            result = 0;
            return loaded;
        }
    }
    // Repeats until the name is free or the user decides. Any answer other than 1 or 3 asks again,
    // with the name chosen last as the suggestion.
    while (FileExists(wave.c_str())) {
        char chosen[MAX_PATH];
        bool changed = false;
        const auto& ask = GetRequesterServices().AskFileName;
        if (!ask || !ask(kCdSaveTitle, kCdWaveFilter, wave.c_str(), chosen, sizeof chosen, &changed))
            return nullptr;
        // The extension is set before the test, so the test is made on the name that will really
        // be written.
        wave = SetFileExtensionString(chosen, ".WAV");
        if (!FileExists(wave.c_str()))
            break;
        char text[1024];
        std::snprintf(text, sizeof text, LoadStringChecked(kCdExistsQuestion).c_str(), wave.c_str());
        const int answer = GetRequesterServices().AskThreeButtons(text, kCdOverwriteButton, kCdCancelButton,
                                                                  kCdApplyButton);
        if (answer == 1)
            break; // overwrite
        if (answer == 3) {
            // The third button takes the existing file as the track's recording, and no copy is
            // made.
            ProjektInfo* existing = LoadWaveProjectQuick(wave.c_str(), true, false, nullptr);
            if (existing) {
                existing->pi_Flags |= PI_FLAG_FROM_CD;
                result = 0;
            }
            return existing;
        }
    }
    char status[256];
    std::snprintf(status, sizeof status, LoadStringChecked(kCdCopyingText).c_str(), long(record.track));
    SetCDCopyCaption(status);
    const std::string source = CdSourceOfPath(path);
    if (!source.empty()) {
        // The writer lives in this block only. Its destructor completes the sizes in the WAVE
        // file, so it must be gone before the file is loaded or removed below.
        CFormatSave writer(nullptr, 0, wave.c_str(), false);
        result = CopyCDTrack(CdDriveLetterOfPath(path) - 'A', int32_t(record.track), &writer, 0);
    }
    // A track whose drive was not found never reached the copy; the code set at the start is still
    // there and is treated as the outcome.
    if (result != 0) {
        std::remove(wave.c_str());
        ShowCDCopyError(result);
        // A user who broke off the copy is not offered the recording.
        if (result != DAC_ERR_USER_ABORT && AskTwoButtons(LoadStringChecked(kCdRecordInsteadQuestion).c_str(),
                                                          kCdRecordButton, kCdCancelButton, 0) == 1) {
            // The recording takes the drive's own playback of the track.
            SettingsServices& settings = GetSettingsServices();
            settings.SetWord(SettingWord::FactorsFlags,
                             settings.GetWord(SettingWord::FactorsFlags) | OPTION_CD_ANALOGUE_PLAYBACK);
            if (const auto& post = GetMainFrameServices().PostToMainFrame)
                post(WM_COMMAND, kCdOpenRecordDialogCommand, 0);
        }
        return nullptr;
    }
    ProjektInfo* made = LoadWaveProjectQuick(wave.c_str(), false, false, nullptr);
    if (made) {
        made->pi_Flags |= PI_FLAG_FROM_CD;
        // The project remembers the track by its drive path, not by the WAVE file it was loaded
        // from.
        std::snprintf(made->pi_SourceFileName, sizeof made->pi_SourceFileName, "%s", path);
    }
    (void)project;
    return made;
}

bool StartCdPreview(const char* path, void* caller)
{
    CdaRecord record;
    const std::string source = CdSourceOfPath(path);
    if (source.empty() || GetDriveType(path) != DRIVE_CDROM || !ReadCdaRecord(path, &record) || record.track == 0)
        return false;
    // A running preview draws on the same shared state, so playback has to end before that state
    // is replaced.
    StopPlaybackNow();
    CdPreview& p = CdPreviewState();
    p.device = CdAudioDevice::Open(source);
    CdTrackExtent extent;
    // The sectors come from the disc's own table; of the record, only the track number is used.
    if (!p.device || !p.device->GetTrack(record.track, &extent)) {
        p.device.reset();
        return false;
    }
    p.nextSector = extent.firstSector;
    p.endSector = extent.firstSector + extent.sectorCount;
    // With nothing held, the first request for sound reads from the disc.
    p.held = 0;
    p.buffer.assign(size_t(kCdPreviewSectors) * CD_AUDIO_SECTOR_BYTES, 0);
    const int64_t bytes = int64_t(extent.sectorCount) * CD_AUDIO_SECTOR_BYTES;
    (void)caller;
    return StartPreviewPlayback(nullptr, PU_SOURCE_CD_PREVIEW, 2, 16, nullptr, 0, kCdRate, bytes, &p) != 0;
}

// Delivers the next bytes of the preview, with the gain applied, and returns how many there were.
// Fewer than requested means the end of the track or a failed read.
int32_t FillCdPreviewBuffer(void* buffer, int32_t bytes)
{
    CdPreview& p = CdPreviewState();
    if (!p.device || !buffer || bytes <= 0)
        return 0;
    int32_t done = 0;
    const float gain = CdPreviewGain();
    auto* out = static_cast<int16_t*>(buffer);
    while (done < bytes) {
        if (p.held == 0 && !RefillCdPreview(p))
            break;
        if (p.held == 0)
            break; // the track's end
        // Only whole 16-bit samples are taken: with 7 bytes still wanted, 6 are delivered.
        const size_t take = std::min(p.held, size_t(bytes - done)) & ~size_t(1);
        for (size_t i = 0; i < take / 2; ++i) {
            const int16_t sample = int16_t(p.buffer[2 * i] | p.buffer[2 * i + 1] << 8);
            // The limits keep a loud sample from wrapping round: 30000 at a gain of 1.5 would be
            // 45000 and becomes 32767.
            out[size_t(done) / 2 + i] = int16_t(std::clamp(int(float(sample) * gain), -32768, 32767));
        }
        // What was not used moves to the front, where the next pass starts reading.
        std::memmove(p.buffer.data(), p.buffer.data() + take, p.held - take);
        p.held -= take;
        done += int32_t(take);
        // A single byte still wanted takes nothing, and without this the loop would never end.
        if (take == 0)
            break;
    }
    return done;
}

// Closes the device and drops the buffered sound; it does no harm when no preview was started, and
// later requests for sound get 0 bytes.
void EndCdPreview()
{
    CdPreview& p = CdPreviewState();
    p.device.reset();
    p.buffer.clear();
    p.held = 0;
}

void InstallCdAudioServices()
{
    // The capture side reaches the CD functions through these slots alone, which stay filled until
    // RemoveCdAudioServices empties them.
    CaptureServices& services = GetCaptureServices();
    services.StopAudioCd = [] { (void)MCI::Stop(); };
    services.PlayAudioCDTrackMCI = [](const char* path) { return MCI::Play(path); };
    services.PlayAudioCDTrackDigital = [](const char* path) { return StartCdPreview(path, nullptr); };
    services.LoadCdAudioProjekt = [](const char* path, ProjektInfo* parent, int32_t* status) {
        return ImportCdTrack(path, parent, status);
    };
}

void RemoveCdAudioServices()
{
    CaptureServices& services = GetCaptureServices();
    services.StopAudioCd = nullptr;
    services.PlayAudioCDTrackMCI = nullptr;
    services.PlayAudioCDTrackDigital = nullptr;
    services.LoadCdAudioProjekt = nullptr;
    // Comes after the slots are emptied, so no call through them can start a preview again once
    // its state is dropped.
    EndCdPreview();
}
