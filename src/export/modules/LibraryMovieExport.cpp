// The export modules of the program's module libraries (zqexp, zqmcmpeg,
// zqmpeg4, zqmp3s, zqqtm): one exporter on FFmpeg, configured per class by
// container and encoders. A class whose encoder this FFmpeg lacks is not
// installed: its factory refuses to make it, and the program reports the
// encoder as missing. Each library answers the classes of its own name
// (TEV_MODULE_LIBRARY).
#include "export/ExportHelpers.h"
#include "export/ModuleInterfaces.h"
#include "export/MovieFileWriter.h"
#include "export/UploadSettings.h"
#include "export/VideoExport.h"
#include "platform/com/RefCounted.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Encodes frames and sound into movie, picture and sound files through CMovieFileWriter, with one
// exporter class driven by rows of constant tables. DllGetClassObject finds the row of a class id
// and returns a factory, which makes exporters tied to that row. Settings come from the project, a
// saved blob, upload records or single queries and gather in m_settings and a few fields beside
// it. InitWriter turns them into a MovieFormat and opens the writer, which the write calls feed
// until CloseWriter. This host pointer serves the whole library; ZQSetHost should come first,
// since a new exporter asks the host for defaults.
IZQHostComm* g_host = nullptr;
constexpr uint32_t kWaveFormatBytes = 18; // WAVEFORMATEX as stored
constexpr uint16_t kWaveFormatMp3 = 0x55;
constexpr const char* kMp3Encoder = "libmp3lame";
// What the quick configuration may not change: the module's own settings
// dialog, the stream kind and the scan mode.
constexpr uint32_t kLockedSettings = 0x100000 | 0x1000000 | 0x2000000;
// The rate interface's parts: the video part and the audio part beside it.
constexpr uint32_t kRateVideo = 2, kRateAudio = 1;
// The video rates the user may choose, in kbit/s.
constexpr uint32_t kMinimumVideoKbps = 200, kMaximumVideoKbps = 20000;
// 16-bit stereo PCM at 48 kHz.
constexpr uint32_t kPcmKbps = 1536;

// One row per class id. Factories and exporters keep a reference to their row instead of a copy,
// so the rows must stay in static storage.
struct ModuleClass {
    const char* library;
    CLSID classId;
    // Also serves as the check value in a saved blob (les_Kind) and decides which upload record
    // and which extra interfaces a class accepts.
    uint32_t exportKind;
    const char* container;
    const char* videoCodec; // null: an audio-only module
    // Null for a module without sound, which then reports VSI_CAP_NO_AUDIO.
    const char* audioCodec;
    const char* extension;
    const char* name;
    // In kbit/s. 0 also means that the class has no rate control: HasRateControl tests this field,
    // and the rate interface is then not offered.
    uint32_t videoKbps;
    // In kbit/s. 0 leaves AudioKbps to report the PCM rate when the class has an audio encoder.
    uint32_t audioKbps;
};

// clang-format off
const ModuleClass kClasses[] = {
    {"zqexp", {0x63CF667A, 0x1999, 0x4E86, {0xA3, 0x59, 0x1F, 0xF5, 0x15, 0x54, 0xA6, 0x35}}, 0x1, "avi", "mpeg4", "pcm_s16le", "avi", "AVI (MPEG-4)", 4000, 0},
    {"zqexp", {0x788DF3BC, 0xE362, 0x4736, {0xB4, 0xF2, 0x40, 0x2A, 0x70, 0xF8, 0x2B, 0xAE}}, 0x40000, "avi", "rawvideo", "pcm_s16le", "avi", "AVI (non compresso)", 0, 0},
    {"zqexp", {0x779008D9, 0xBE3E, 0x4779, {0xA3, 0xDD, 0xFE, 0x63, 0xE6, 0xA7, 0x57, 0xBC}}, 0x20, "asf", "wmv2", "wmav2", "wmv", "Windows Media", 2000, 128},
    {"zqexp", {0x8279F406, 0x3300, 0x4721, {0xB2, 0xDF, 0xF5, 0x12, 0x3D, 0x53, 0xD7, 0xFD}}, 0x100, "rm", "rv20", "ac3", "rm", "Real Media", 1000, 128},
    {"zqexp", {0x357EBBB9, 0x8F38, 0x4279, {0xA7, 0xFF, 0x2C, 0xE9, 0x07, 0x60, 0x22, 0xDD}}, 0x20000, "image2", "bmp", nullptr, "bmp", "Bitmap", 0, 0},
    {"zqexp", {0x631266BC, 0xC6C2, 0x4D8D, {0x8A, 0xBB, 0x6C, 0x79, 0xB0, 0xB0, 0x28, 0x6C}}, 0x800000, "wav", nullptr, "adpcm_ms", "wav", "Wave (ADPCM)", 0, 0},
    {"zqqtm", {0x54C297F9, 0xC99F, 0x4D38, {0x8B, 0x61, 0x6E, 0x55, 0xA3, 0xB9, 0x68, 0xA8}}, 0x2, "mov", "mpeg4", "aac", "mov", "QuickTime", 4000, 160},
    {"zqmcmpeg", {0x13F8A732, 0x13FE, 0x4740, {0xAD, 0x44, 0xD2, 0xD9, 0x7C, 0x1A, 0x9B, 0xB2}}, 0x2000000, "dvd", "mpeg2video", "mp2", "mpg", "MPEG-2", 6000, 224},
    {"zqmpeg4", {0xDD1ADC3C, 0x62AE, 0x4F84, {0x8A, 0xF9, 0x8E, 0x42, 0xBE, 0xCB, 0x5F, 0x8C}}, 0x7000000, "mp4", "libx264", "aac", "mp4", "MPEG-4 (H.264)", 3000, 160},
    {"zqmp3s", {0x6295AB64, 0xA05E, 0x43D2, {0x84, 0x55, 0x56, 0xF1, 0x66, 0x2E, 0xA7, 0xB7}}, 0x3000000, "mp3", nullptr, "libmp3lame", "mp3", "MP3", 0, 192},
};
// clang-format on
// The classes that take the upload settings.
constexpr uint32_t kWindowsMediaKind = 0x20, kMp3Kind = 0x3000000;

// The disc formats of the MPEG class: its status profiles. A profile fixes
// the stream as the disc's players expect it; the norm picks the height and
// the frame rate.
struct DiscProfile {
    // The number a status call passes in its low byte and the blob keeps in les_Profile. No row
    // may use 0, which stands for no profile.
    uint32_t profile;
    const char* container;
    const char* videoCodec;
    // Both norms share the width; SetNorm picks one of the two heights together with the frame
    // rate.
    int32_t width, palHeight, ntscHeight;
    // In kbit/s: the target rate and its limits. The maximum is only a starting point, since
    // InitWriter raises it when the chosen rate lies above it.
    uint32_t videoKbps, maxKbps, minKbps;
    // The decoder buffer the encoder must respect, in bits: 1835008 is 224 x 1024 x 8, so 224 KB.
    int32_t bufferBits;
    int64_t muxRate;
    int32_t packetSize;
    // The sample rate in Hz, which AudioRate reports to the engine unless the exporter has a rate
    // of its own, and the encoded rate in kbit/s.
    uint32_t audioRate, audioKbps;
    uint32_t audioCodec; // parameter 17: 2 MPEG audio, 3 AC-3
    // Becomes les_ConstantRate when the profile is applied. The user can change it afterwards
    // through parameter 23, so InitWriter reads the setting and not this field.
    bool constantRate;
};
constexpr uint32_t kAudioMpeg = 2, kAudioAc3 = 3;
// clang-format off
constexpr DiscProfile kDiscProfiles[] = {
    {27, "dvd", "mpeg2video", 720, 576, 480, 6000, 9000, 0, 1835008, 10080000, 2048, 48000, 192, kAudioAc3, false},
    {28, "vcd", "mpeg1video", 352, 288, 240, 1150, 1150, 1150, 327680, 1411200, 2324, 44100, 224, kAudioMpeg, true},
    {29, "svcd", "mpeg2video", 480, 576, 480, 2040, 2516, 0, 1835008, 0, 2324, 44100, 224, kAudioMpeg, false},
    {31, "dvd", "mpeg2video", 720, 576, 480, 4000, 9000, 0, 1835008, 10080000, 2048, 48000, 192, kAudioAc3, false},
    {72, "dvd", "mpeg2video", 720, 576, 480, 6000, 9000, 0, 1835008, 10080000, 2048, 48000, 192, kAudioAc3, false},
    // The menus of a DVD: moving ones with their sound and still pictures.
    {68, "dvd", "mpeg2video", 720, 576, 480, 6000, 9000, 0, 1835008, 10080000, 2048, 48000, 192, kAudioAc3, false},
    {69, "dvd", "mpeg2video", 720, 576, 480, 6000, 9000, 0, 1835008, 10080000, 2048, 48000, 192, kAudioAc3, false},
    {73, "dvd", "mpeg2video", 1920, 1080, 1080, 15000, 40000, 0, 9781248, 0, 2048, 48000, 192, kAudioAc3, false},
};
// clang-format on
// The recorder's VCD and SVCD presets record the discs' streams.
constexpr struct {
    uint32_t preset, profile;
} kRecorderPresetProfiles[] = {{47, 28}, {48, 29}};

// Gives the table row for a profile or a recorder preset, or null. 0 matches no row, so callers
// can pass an unset les_Profile and read null as "no disc". The row is static and the pointer
// stays valid.
const DiscProfile* FindDiscProfile(uint32_t profile)
{
    // Presets are translated before the search: 47 becomes 28 and finds the "vcd" row. The row
    // holds its own number, so a caller that stores the row's profile saves 28 and not the preset.
    for (const auto& alias : kRecorderPresetProfiles)
        if (alias.preset == profile)
            profile = alias.profile;
    for (const DiscProfile& p : kDiscProfiles)
        if (p.profile == profile)
            return &p;
    return nullptr;
}

// Where a movie with chapters starts its picture groups: the player's
// chapters begin at a video unit, which a multiplexer starts only at a key
// frame 0.4 s or more after the last unit began. Every chapter's frame is a
// key frame, the others fall every `interval` frames counted back from the
// next chapter (after the last one, on from it), so the last group before a
// chapter is a whole one.
bool IsChapterKeyFrame(const std::vector<int64_t>& chapters, int64_t frame, int64_t lastKey, int32_t interval)
{
    // The first frame has to be a key frame, and so does the next one if none has been recorded
    // yet.
    if (frame == 0 || lastKey < 0)
        return true;
    // `chapters` must be sorted for this search. It finds the first chapter at or after the frame,
    // so a chapter's own frame finds itself, and equal entries do no harm.
    const auto next = std::lower_bound(chapters.begin(), chapters.end(), frame);
    // Past the last chapter nothing is left to count back from, so the distance to the last key
    // frame decides. With a chapter at 100 and an interval of 12, the next key frames are 112 and
    // 124.
    if (next == chapters.end())
        return frame - lastKey >= interval;
    // A distance of 0 is the chapter itself. With a chapter at 100 and an interval of 12, the key
    // frames before it are 4, 16, 28 and so on up to 88. The short group is thus the one at the
    // start (0 to 3), and the group before the chapter has its full 12 frames.
    return (*next - frame) % interval == 0;
}

// Parameters of the MPEG class.
constexpr uint32_t kParamAudioCodec = 17, kParamSmart = 22, kParamConstantRate = 23, kParamSplitPoint = 26;
// The type codes GetParameter reports beside a value: a flag, the audio codec choice, and the
// 64-bit split point.
constexpr uint32_t kParamTypeCode = 5, kParamTypeChoice = 8, kParamTypeLong = 12;

// The module's state blob (48 bytes): checked field by field before use.
struct LibraryExportSettings {
    uint32_t les_Version; // 1
    uint32_t les_Size;    // 48
    uint32_t les_Kind;    // the class's export kind
    // Even and from 16 to 4096, like the height. Encoders that store colour at half resolution
    // need even sizes, so the code that fills these fields from outside clears the lowest bit or
    // has IsValidSettings check it.
    int32_t les_Width;
    int32_t les_Height;
    // An integer, so that the blob holds no floating point: 25 is 25000 and 29.97 is 29970. Valid
    // from 1000 to 120000.
    uint32_t les_RateMillis; // frames per second x 1000
    uint32_t les_VideoKbps;
    uint32_t les_AudioKbps;
    uint32_t les_Profile;      // a disc profile, 0 none
    uint32_t les_AudioCodec;   // of a disc profile
    uint32_t les_Smart;        // smart rendering asked
    uint32_t les_ConstantRate; // 0 variable rate
};
// The blob is a plain memory copy of this struct, twelve fields of four bytes without padding. A
// field added or moved changes the saved format, and blobs already stored would then fail the size
// check or be misread.
static_assert(sizeof(LibraryExportSettings) == 48);

// The one gate for settings from outside: SetStatus, the upload settings, the project's defaults
// and DoWithSettings all pass through it before m_settings takes their values. The kind keeps a
// blob of one class out of another. A profile must be one of the table, and its audio codec is
// checked only when there is a profile, because AudioEncoder ignores the field otherwise.
bool IsValidSettings(const LibraryExportSettings& s, uint32_t kind)
{
    return s.les_Version == 1 && s.les_Size == sizeof s && s.les_Kind == kind && s.les_Width >= 16 &&
           s.les_Width <= 4096 && s.les_Width % 2 == 0 && s.les_Height >= 16 && s.les_Height <= 4096 &&
           s.les_Height % 2 == 0 && s.les_RateMillis >= 1000 && s.les_RateMillis <= 120000 &&
           s.les_VideoKbps <= 100000 && s.les_AudioKbps <= 1536 &&
           (s.les_Profile == 0 || FindDiscProfile(s.les_Profile)) &&
           (s.les_Profile == 0 || s.les_AudioCodec == kAudioMpeg || s.les_AudioCodec == kAudioAc3);
}

// Takes fractional rates such as 29970 or 23976, and exactly 30000, as NTSC; 25000 is PAL.
// InitWriter's own ntscRate test differs on purpose of use: it asks whether the rate needs the
// 1001 denominator, which 30000 does not.
bool IsNtscRate(uint32_t rateMillis) { return rateMillis % 1000 != 0 || rateMillis == 30000; }

// Sends a line to the host through its parameter interface and does nothing when there is no host
// or it lacks that interface, so callers can log without checking. The size passed includes the
// closing zero.
void HostLog(const char* text)
{
    IZQParameter* parameter = nullptr;
    if (!g_host || FAILED(g_host->QueryInterface(IID_IZQParameter, reinterpret_cast<void**>(&parameter))))
        return;
    parameter->SetParameter(8, PARAM_TYPE_TEXT, text, static_cast<uint32_t>(std::strlen(text) + 1), 0);
    parameter->Release();
}

// One exporter for one table row. The usual course is: construct with defaults, restore or change
// settings, add chapters, InitWriter, write calls, CloseWriter. What a saved blob carries lives in
// m_settings; the fields beside it hold the aspect, the upload settings, given audio formats and
// the progress of the chapters. The row decides what the object can do, while m_settings and
// m_soundOnly decide what it does at the moment.
class CLibraryMovieExport final : public VideoExport,
                                  public IZQStatus,
                                  public IZQExportSettings,
                                  public IZQBitrateInfoAndControl,
                                  public IZQParameter,
                                  public IZQChapterInfo {
public:
    explicit CLibraryMovieExport(const ModuleClass& cls) : m_class(cls) { ResetSettings(nullptr); }
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    HRESULT PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven, uint32_t,
                            FormatHeaderRef* header) override
    {
        // InitWriter has already copied the settings into the open writer. Changing them now would
        // leave GetFormatInfo describing another file than the one being written.
        if (m_writer.IsOpen())
            return E_FAIL;
        // A disc profile keeps its stream whatever the project is like.
        if (data && dataSize == PROJECT_RECORD_SIZE && !m_settings.les_Profile)
            ResetSettings(data);
        // This must follow the reset above, because ResetSettings clears m_givenEncoder and the
        // audio rate that TakeGivenWaveFormat sets.
        if (useGiven && header && header->data && m_class.exportKind == EXPORT_KIND_WAV)
            return TakeGivenWaveFormat(*header);
        // A given audio format (mode 1): 16-bit PCM is written as it comes
        // instead of through the class's encoder.
        if (data && dataSize == kWaveFormatBytes && useGiven == 1 && m_class.audioCodec) {
            // Copied out instead of cast, since the caller's bytes need not be aligned for the
            // struct.
            WAVEFORMATEX given{};
            std::memcpy(&given, data, kWaveFormatBytes);
            if (given.wFormatTag != WAVE_FORMAT_PCM || given.wBitsPerSample != 16 || given.nChannels < 1 ||
                given.nChannels > 2 || given.nSamplesPerSec < 8000 || given.nSamplesPerSec > 96000)
                return E_INVALIDARG;
            // InitWriter tests this before any other audio choice, so it wins over a given encoder
            // and the class's own.
            m_pcmGiven = true;
        }
        return S_OK;
    }
    // Only the presence of a format is tested. The format that counts is the one InitWriter
    // receives.
    HRESULT SetAudioFormat(const WAVEFORMATEX* format, uint32_t) override { return format ? S_OK : E_FAIL; }
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef* header) override;
    HRESULT InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX* audio,
                       uint32_t flags) override;
    HRESULT CloseWriter() override { return m_writer.Close(); }
    // Numbers the frame, decides whether a chapter plan wants a key frame here, and passes it to
    // the writer. `written` gets the growth of the file during this call. An encoder may hold
    // frames back for reordering, so that can be 0 for one frame and more for a later one.
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER* frame, uint32_t* written, uint32_t) override
    {
        // InitWriter opened no file for a measuring run. Returning here also keeps the frame
        // counter still, so measuring does not shift the chapters of the real run.
        if (m_measuring)
            return S_OK;
        const int64_t before = m_writer.BytesWritten();
        // Counted over the parts of a cut export, which each start at 0.
        const int64_t number = m_framesSinceChapters++;
        // Without chapters this stays false and the encoder places its key frames by its own group
        // size.
        const bool key = !m_chapterFrames.empty() &&
                         IsChapterKeyFrame(m_chapterFrames, number, m_lastKeyFrame, m_keyFrameInterval);
        if (key)
            m_lastKeyFrame = number;
        const HRESULT result = m_writer.WriteFrame(frame, key);
        if (written)
            *written = static_cast<uint32_t>(m_writer.BytesWritten() - before);
        return result;
    }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void* samples, uint32_t frames, uint32_t* written,
                             uint32_t) override
    {
        if (written)
            *written = 0;
        if (m_measuring)
            return S_OK;
        // The sound is encoded and multiplexed as it comes: what reaches the file now.
        const int64_t before = m_writer.BytesWritten();
        const HRESULT result = m_writer.WriteAudio(samples, frames);
        if (written)
            *written = static_cast<uint32_t>(m_writer.BytesWritten() - before);
        return result;
    }
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreviewFile() override { return E_NOTIMPL; }

    // Works in two steps: a call without a buffer reports the size, a second one copies the blob.
    // The size has to match exactly, larger buffers are refused too.
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t) override
    {
        if (!size)
            return E_POINTER;
        if (!buffer) {
            *size = sizeof m_settings;
            return S_OK;
        }
        if (*size != sizeof m_settings)
            return E_INVALIDARG;
        std::memcpy(buffer, &m_settings, sizeof m_settings);
        return S_OK;
    }
    HRESULT SetStatus(const void* buffer, uint64_t size, uint32_t flags) override
    {
        // No blob, or the reset flag: the defaults of the profile in the low
        // byte (a class without such a profile takes its own defaults).
        if (!buffer || (flags & STATUS_FLAG_RESET)) {
            // The reset comes first because ApplyDiscProfile reads the frame rate it leaves to
            // choose between PAL and NTSC. An unknown profile number then simply leaves the
            // class's defaults.
            ResetSettings(nullptr);
            if (IsDiscClass())
                ApplyDiscProfile(flags & 0xFF);
            return S_OK;
        }
        // The blob types are told apart by their size, and the two upload records are tried only
        // for the class they belong to. Any other class falls through to the size check of its own
        // blob.
        if (size == sizeof(WMExportSettings) && m_class.exportKind == kWindowsMediaKind)
            return ApplyWindowsMediaSettings(*static_cast<const WMExportSettings*>(buffer));
        if (size == sizeof(Mp3ExportSettings) && m_class.exportKind == kMp3Kind)
            return ApplyMp3Settings(*static_cast<const Mp3ExportSettings*>(buffer));
        if (size != sizeof(LibraryExportSettings))
            return E_INVALIDARG;
        LibraryExportSettings given;
        // Checked in a local copy, so a refused blob leaves the current settings as they were.
        std::memcpy(&given, buffer, sizeof given);
        if (!IsValidSettings(given, m_class.exportKind)) {
            HostLog("export module: settings refused (damaged or of another module)");
            return E_FAIL;
        }
        m_settings = given;
        return S_OK;
    }
    HRESULT SetStatusContext(const StatusContext*) override { return S_FALSE; }

    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override;
    HRESULT ShowSettingsDialog(HWND, void*, uint32_t, uint32_t) override { return E_NOTIMPL; }

    // In bit/s: the video part's rate with its limits, and the audio part's
    // fixed rate. Classes that encode without a rate offer none.
    HRESULT GetBitrate(uint32_t* value, uint32_t* defaultValue, uint32_t* minimum, uint32_t* maximum,
                       uint32_t kind) override
    {
        // All four results are required, because each is written without a further test.
        if (!value || !defaultValue || !minimum || !maximum)
            return E_POINTER;
        if (!HasRateControl() || (kind != kRateVideo && kind != kRateAudio))
            return E_NOTIMPL;
        if (kind == kRateVideo) {
            *value = m_settings.les_VideoKbps * 1000;
            *defaultValue = m_class.videoKbps * 1000;
            *minimum = kMinimumVideoKbps * 1000;
            *maximum = kMaximumVideoKbps * 1000;
        } else {
            *value = *defaultValue = *minimum = *maximum = AudioKbps() * 1000;
        }
        return S_OK;
    }
    HRESULT SetBitrate(const uint32_t* value, uint32_t kind) override
    {
        if (!value)
            return E_POINTER;
        if (!HasRateControl() || kind != kRateVideo)
            return E_NOTIMPL;
        // Rounds to the nearest kbit/s before the range check: 2000499 gives 2000 and 199500 still
        // gives 200. For a value so large that adding 500 wraps around, the result is 0 and it is
        // refused as well.
        const uint32_t kbps = (*value + 500) / 1000;
        if (kbps < kMinimumVideoKbps || kbps > kMaximumVideoKbps)
            return E_INVALIDARG;
        m_settings.les_VideoKbps = kbps;
        return S_OK;
    }

protected:
    // Each pointer is cast to its interface before it becomes void*: with several base classes
    // every interface sits at its own address in the object. The conditions depend on the class
    // row and not on the settings, so an object gives the same answer for its whole life, as COM
    // requires.
    void* FindInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQStatus))
            return static_cast<IZQStatus*>(this);
        if (IsEqualIID(iid, IID_IZQExportSettings))
            return static_cast<IZQExportSettings*>(this);
        if (IsEqualIID(iid, IID_IZQBitrateInfoAndControl) && HasRateControl())
            return static_cast<IZQBitrateInfoAndControl*>(this);
        if (IsEqualIID(iid, IID_IZQParameter) && IsDiscClass())
            return static_cast<IZQParameter*>(this);
        if (IsEqualIID(iid, IID_IZQChapterInfo) && IsDiscClass())
            return static_cast<IZQChapterInfo*>(this);
        return nullptr;
    }

public:
    // A disc's chapters start picture groups, so that a disc's chapter
    // begins on the frame of its marker, not at the next group.
    HRESULT ClearChapters() override
    {
        // Also restarts the frame count, so this belongs before the first part of an export.
        // Called between the parts of a cut export, it would lose the chapters and count the next
        // part from 0 again.
        m_chapterTimes.clear();
        m_chapterFrames.clear();
        m_framesSinceChapters = 0;
        m_lastKeyFrame = -1;
        return S_OK;
    }
    // Collects times in any order; InitWriter sorts them and turns them into frames, so a chapter
    // added after it has no effect on the open file. Records longer than the known struct are
    // accepted.
    HRESULT AddChapter(const ChapterRecord* chapter) override
    {
        if (!chapter)
            return E_POINTER;
        if (chapter->cr_Size < sizeof(ChapterRecord) || chapter->cr_Time < 0)
            return E_INVALIDARG;
        // End marks are accepted but not kept, since only a chapter's start needs a key frame.
        if (!chapter->cr_End)
            m_chapterTimes.push_back(chapter->cr_Time);
        return S_OK;
    }

public:
    // `size` is the room in the buffer on entry and the bytes used on return. `type` may be null.
    // An id without a field behind it gives E_NOTIMPL.
    HRESULT GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t) override
    {
        if (!value || !size)
            return E_POINTER;
        if (id == kParamSplitPoint) {
            if (*size < 8)
                return E_INVALIDARG;
            std::memcpy(value, &m_splitPoint, 8);
            *size = 8;
            if (type)
                *type = kParamTypeLong;
            return S_OK;
        }
        const uint32_t* word = ParameterWord(id);
        if (!word)
            return E_NOTIMPL;
        if (*size < 4)
            return E_INVALIDARG;
        std::memcpy(value, word, 4);
        *size = 4;
        if (type)
            *type = id == kParamAudioCodec ? kParamTypeChoice : kParamTypeCode;
        return S_OK;
    }
    HRESULT SetParameter(uint32_t id, uint32_t, const void* value, uint32_t size, uint32_t) override
    {
        if (!value)
            return E_POINTER;
        if (id == kParamSplitPoint) {
            if (size != 8)
                return E_INVALIDARG;
            std::memcpy(&m_splitPoint, value, 8);
            return S_OK;
        }
        uint32_t* word = ParameterWord(id);
        if (!word)
            return E_NOTIMPL;
        if (size != 4)
            return E_INVALIDARG;
        uint32_t given = 0;
        std::memcpy(&given, value, 4);
        // The codec is the one word whose exact value matters, as AudioEncoder chooses by it. The
        // other words are flags and are stored as 0 or 1, so a given 5 is read back as 1.
        if (id == kParamAudioCodec && given != kAudioMpeg && given != kAudioAc3)
            return E_INVALIDARG;
        *word = id == kParamAudioCodec ? given : given != 0;
        return S_OK;
    }

private:
    bool IsDiscClass() const { return m_class.exportKind == 0x2000000; }
    // Maps a parameter id to its field in m_settings, for reading and writing alike, so these
    // values travel in the saved blob. The split point is 64 bits wide and both callers handle it
    // before they come here.
    uint32_t* ParameterWord(uint32_t id)
    {
        switch (id) {
        case kParamAudioCodec: return &m_settings.les_AudioCodec;
        case kParamSmart: return &m_settings.les_Smart;
        case kParamConstantRate: return &m_settings.les_ConstantRate;
        default: return nullptr;
        }
    }
    const DiscProfile* Profile() const { return FindDiscProfile(m_settings.les_Profile); }
    // The profile's stream in the norm the settings have (PAL unless their
    // rate is an NTSC one).
    void ApplyDiscProfile(uint32_t profile)
    {
        // An unknown number changes nothing. SetNorm needs the old rate, so the norm is read
        // before the rate is overwritten: a project at 29970 gets the "svcd" row as 480x480, one
        // at 25000 as 480x576.
        const DiscProfile* disc = FindDiscProfile(profile);
        if (!disc)
            return;
        SetNorm(*disc, IsNtscRate(m_settings.les_RateMillis));
        m_settings.les_Profile = disc->profile;
        m_settings.les_VideoKbps = disc->videoKbps;
        m_settings.les_AudioKbps = disc->audioKbps;
        m_settings.les_AudioCodec = disc->audioCodec;
        m_settings.les_ConstantRate = disc->constantRate ? 1 : 0;
        m_settings.les_Smart = 0;
    }
    void SetNorm(const DiscProfile& disc, bool ntsc)
    {
        m_settings.les_Width = disc.width;
        m_settings.les_Height = ntsc ? disc.ntscHeight : disc.palHeight;
        m_settings.les_RateMillis = ntsc ? 29970 : 25000;
    }
    // A disc's sound follows les_AudioCodec, which the user can switch; without a profile the
    // class's encoder is used. May be null for a class without sound.
    const char* AudioEncoder() const
    {
        if (!Profile())
            return m_class.audioCodec;
        return m_settings.les_AudioCodec == kAudioAc3 ? "ac3" : "mp2";
    }
    // True for a class without a video encoder and for one whose upload settings asked for sound
    // alone. DoWithSettings and GetFormatInfo both go by it.
    bool AudioOnly() const { return m_class.videoCodec == nullptr || m_soundOnly; }
    // A wave file of a compressed format the caller hands over (a wave
    // format header of at least 18 bytes): MPEG layer 3, stereo.
    HRESULT TakeGivenWaveFormat(const FormatHeaderRef& header)
    {
        if (header.size < kWaveFormatBytes)
            return E_INVALIDARG;
        WAVEFORMATEX given{};
        std::memcpy(&given, header.data, kWaveFormatBytes);
        // The average byte rate must not be 0 because the encoder's bit rate is derived from it
        // below.
        if (given.wFormatTag != kWaveFormatMp3 || given.nChannels != 2 || given.nSamplesPerSec < 8000 ||
            given.nSamplesPerSec > 48000 || given.nAvgBytesPerSec == 0)
            return E_INVALIDARG;
        // EncodersPresent looked for the encoder of the class row, not for this one, so it has to
        // be asked for here.
        if (!CMovieFileWriter::HasEncoder(kMp3Encoder))
            return VID_E_EXP_AUDIO_CODEC;
        m_givenEncoder = kMp3Encoder;
        m_audioRate = given.nSamplesPerSec;
        m_audioChannels = 2;
        // Bytes per second to kbit/s: 16000 x 8 / 1000 = 128.
        m_settings.les_AudioKbps = given.nAvgBytesPerSec * 8 / 1000;
        return S_OK;
    }
    bool HasRateControl() const { return m_class.videoKbps > 0; }
    uint32_t AudioKbps() const
    {
        // A set rate wins. Without one, a class with an audio encoder counts as PCM: 48000 samples
        // x 16 bits x 2 channels = 1536 kbit/s. A class without sound gives 0.
        return m_settings.les_AudioKbps ? m_settings.les_AudioKbps : m_class.audioCodec ? kPcmKbps : 0;
    }
    double FrameRate() const { return m_settings.les_RateMillis / 1000.0; }
    uint32_t AudioRate() const
    {
        // A rate from the upload settings or a given wave format comes before the disc's; 48000 is
        // the last choice.
        if (m_audioRate)
            return m_audioRate;
        return Profile() ? Profile()->audioRate : 48000;
    }

    // The sound of the upload settings: 8 to 48 kHz, mono or stereo.
    HRESULT ApplyAudioSettings(int32_t sampleRate, int32_t channels, int32_t bitRate)
    {
        if (sampleRate < 8000 || sampleRate > 48000 || channels < 1 || channels > 2 || bitRate < 8000 ||
            bitRate > 320000)
            return E_INVALIDARG;
        m_audioRate = static_cast<uint32_t>(sampleRate);
        m_audioChannels = static_cast<uint16_t>(channels);
        m_settings.les_AudioKbps = static_cast<uint32_t>(bitRate / 1000);
        return S_OK;
    }
    HRESULT ApplyMp3Settings(const Mp3ExportSettings& given)
    {
        if (given.size != sizeof given)
            return E_INVALIDARG;
        return ApplyAudioSettings(given.sampleRate, given.channels, given.bitRate);
    }
    HRESULT ApplyWindowsMediaSettings(const WMExportSettings& given)
    {
        if (given.size != sizeof given)
            return E_INVALIDARG;
        // Built in a copy, as the record can still be refused for its picture or its sound. The
        // fields are written once both have passed.
        LibraryExportSettings changed = m_settings;
        // Clears the lowest bit to get an even size: 321 becomes 320.
        changed.les_Width = given.width & ~1;
        changed.les_Height = given.height & ~1;
        if (given.frameRate > 0)
            changed.les_RateMillis = static_cast<uint32_t>(std::lround(given.frameRate * 1000.0));
        changed.les_VideoKbps = std::clamp<uint32_t>(given.CheckedVideoBitRate() / 1000, 1, 100000);
        const bool soundOnly = given.content == WM_CONTENT_AUDIO_ONLY;
        // The picture of a sound-only file is not used, so its size and rate are neither checked
        // nor taken over.
        if (!soundOnly && !IsValidSettings(changed, m_class.exportKind))
            return E_INVALIDARG;
        const HRESULT sound = ApplyAudioSettings(given.sampleRate, given.channels, given.audioBitRate);
        if (FAILED(sound))
            return sound;
        // ApplyAudioSettings has written the new audio rate straight into m_settings. It is copied
        // over here, or the assignment below would put the old one back.
        changed.les_AudioKbps = m_settings.les_AudioKbps;
        if (!soundOnly)
            m_settings = changed;
        m_soundOnly = soundOnly;
        if (given.aspectRatio > 0)
            m_aspect = given.aspectRatio;
        m_keyFrameSeconds = given.CheckedKeyFrameSeconds();
        // Quality 100 the finest quantiser, 1 the coarsest.
        m_quantiser = given.qualityBased
                          ? 2 + static_cast<int32_t>(std::lround((100 - given.CheckedQuality()) * 29.0 / 99))
                          : 0;
        m_peakBitRate = given.CheckedPeakBitRate();
        m_bufferSeconds = given.CheckedBufferSeconds();
        return S_OK;
    }

    // The defaults follow the project (through the host), else PAL.
    void ResetSettings(const void* project)
    {
        // Filled with PAL values before the host is asked. The result of the host's call is not
        // tested, so whatever it leaves untouched keeps these values, and they also stand when
        // there is no host.
        SettingValue value{};
        value.sv_Size = sizeof value;
        value.sv_Code = SETTING_FRAME_SIZE | SETTING_FRAME_RATE | SETTING_ASPECT;
        value.sv_Width = 720;
        value.sv_Height = 576;
        value.sv_FrameRate = 25.0;
        value.sv_AspectRatio = 4.0 / 3.0;
        if (g_host) {
            void* current = nullptr;
            if (!project && SUCCEEDED(g_host->GetHostObject(1, &current)))
                project = current;
            g_host->GetDefaultSettings(project, &value, 0);
        }
        // The values go in by position and must follow the order of the struct's fields. The four
        // zeros at the end clear the profile, audio codec, smart rendering and constant rate, so a
        // reset always drops a disc profile.
        m_settings = LibraryExportSettings{1,
                                           sizeof(LibraryExportSettings),
                                           m_class.exportKind,
                                           value.sv_Width & ~1,
                                           value.sv_Height & ~1,
                                           static_cast<uint32_t>(std::lround(value.sv_FrameRate * 1000.0)),
                                           m_class.videoKbps,
                                           m_class.audioKbps,
                                           0,
                                           0,
                                           0,
                                           0};
        // A project outside the limits, say 5000 pixels wide, falls back to full PAL values as a
        // whole. This keeps m_settings valid, which SetStatus relies on when its own saved blob
        // comes back.
        if (!IsValidSettings(m_settings, m_class.exportKind))
            m_settings = LibraryExportSettings{1,
                                               sizeof(LibraryExportSettings),
                                               m_class.exportKind,
                                               720,
                                               576,
                                               25000,
                                               m_class.videoKbps,
                                               m_class.audioKbps,
                                               0,
                                               0,
                                               0,
                                               0};
        m_aspect = value.sv_AspectRatio > 0 ? value.sv_AspectRatio : 4.0 / 3.0;
        // The fields beside m_settings go back too, or an earlier upload record would still shape
        // the next export.
        m_audioRate = 0;
        m_audioChannels = 2;
        m_soundOnly = false;
        m_keyFrameSeconds = 0;
        m_quantiser = 0;
        m_peakBitRate = 0;
        m_givenEncoder = nullptr;
    }

    // Points into the static table and is set before the constructor's body runs, as ResetSettings
    // reads it there.
    const ModuleClass& m_class;
    LibraryExportSettings m_settings{};
    double m_aspect = 4.0 / 3.0;
    CMovieFileWriter m_writer;
    // In the form the caller gave it, read and written whole as 8 bytes. -1 until one is set.
    int64_t m_splitPoint = -1;
    // The chapters (100 ns from the range start) and their frames, sorted.
    std::vector<int64_t> m_chapterTimes, m_chapterFrames;
    // The number of the next frame counted from ClearChapters, and the number of the last chapter
    // key frame, -1 before the first. InitWriter leaves both alone, so they run on through the
    // parts of a cut export.
    int64_t m_framesSinceChapters = 0, m_lastKeyFrame = -1;
    // Frames between key frames of the chapter plan. InitWriter replaces it when a disc profile is
    // set: 12 for PAL, 15 for NTSC.
    int32_t m_keyFrameInterval = 12;
    bool m_measuring = false;
    bool m_pcmGiven = false;
    // Of the upload settings: the sound's rate (0 the class's) and
    // channels, a sound-only file, seconds between key frames (0 the
    // encoder's choice).
    uint32_t m_audioRate = 0;
    uint16_t m_audioChannels = 2;
    bool m_soundOnly = false;
    double m_keyFrameSeconds = 0;
    // A quality-based file's quantiser (0 by its rate), else the peak rate
    // its rate keeps to over the buffer window.
    int32_t m_quantiser = 0;
    int32_t m_peakBitRate = 0;
    double m_bufferSeconds = 0;
    const char* m_givenEncoder = nullptr; // of a given wave format, else the class's
};

HRESULT CLibraryMovieExport::GetFormatInfo(FormatInfo* info, FormatHeaderRef* header)
{
    // There is no format header to hand out, and clearing it keeps the caller from reading an old
    // pointer.
    if (header) {
        header->data = nullptr;
        header->size = 0;
    }
    if (!info)
        return S_OK;
    // Must be read before the memset, which clears this same struct. It names the fields the
    // caller wants; 0 asks for the default set.
    const uint32_t mask = info->vsi_Mask ? info->vsi_Mask : VSI_DEFAULT_MASK;
    std::memset(info, 0, sizeof *info);
    info->vsi_Size = FORMAT_INFO_SIZE;
    info->vsi_ExportKind = m_class.exportKind;
    info->vsi_Caps = AudioOnly() ? VSI_CAP_AUDIO_ONLY : (m_class.audioCodec ? 0 : VSI_CAP_NO_AUDIO);
    info->vsi_Rect = RECT{0, 0, m_settings.les_Width, m_settings.les_Height};
    info->vsi_FrameRate = FrameRate();
    info->vsi_AspectRatio = m_aspect;
    info->vsi_FieldOrder = 0;
    // The engine hands over 16-bit PCM at 48 kHz (a disc's or the upload
    // settings' rate); the encoder converts.
    if (m_class.audioCodec) {
        // Fills in the common PCM fields first; the lines after it put in the actual channels and
        // rate. Block size and byte rate depend on both: stereo at 48000 Hz gives 2 x 2 = 4 bytes
        // and 192000 bytes per second.
        SetStereoPcm48k(*info);
        info->vsi_nChannels = m_audioChannels;
        info->vsi_nSamplesPerSec = AudioRate();
        info->vsi_nBlockAlign = static_cast<uint16_t>(2 * m_audioChannels);
        info->vsi_nAvgBytesPerSec = AudioRate() * info->vsi_nBlockAlign;
    }
    std::snprintf(info->vsi_Extension, sizeof info->vsi_Extension, "%s", m_soundOnly ? "wma" : m_class.extension);
    if (AudioOnly())
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "%s:\r\nAudio: %u Hz, %u kbit/s",
                      m_class.name, AudioRate(), m_settings.les_AudioKbps);
    else
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description,
                      "%s:\r\nVideo: %dx%d, %.2f Frames/s, %u kbit/s%s", m_class.name, m_settings.les_Width,
                      m_settings.les_Height, FrameRate(), m_settings.les_VideoKbps,
                      m_class.audioCodec ? "\r\nAudio: 48000 Hz" : "");
    // Reports the overlap of what was asked for and what this method fills in, so a caller sees
    // which fields it can use.
    info->vsi_Mask = mask & (VSI_KIND | VSI_CAPS | VSI_RECT | VSI_FRAMERATE | VSI_FIELDORDER | VSI_AUDIO |
                             VSI_DESCRIPTION | VSI_EXTENSION | VSI_ASPECT);
    return S_OK;
}

HRESULT CLibraryMovieExport::InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX* audio,
                                        uint32_t flags)
{
    if (!path || !*path)
        return E_INVALIDARG;
    if (m_writer.IsOpen())
        return E_FAIL;
    // A measuring run stops before a file is opened, and the flag makes the write calls return at
    // once. It is set anew on each call, so the following real run clears it.
    m_measuring = flags & WRITER_FLAG_MEASURING;
    if (m_measuring)
        return S_OK;
    MovieFormat format;
    format.container = m_class.container;
    // A null video codec makes a file without a picture, either because the class has none or
    // because sound alone was asked for.
    format.videoCodec = m_soundOnly ? nullptr : m_class.videoCodec;
    // Order of preference: PCM passed through, the encoder of a given wave format, then that of
    // the disc or class.
    format.audioCodec = m_pcmGiven ? "pcm_s16le" : m_givenEncoder ? m_givenEncoder : AudioEncoder();
    format.width = m_settings.les_Width;
    format.height = m_settings.les_Height;
    const bool ntscRate = m_settings.les_RateMillis % 1000 != 0;
    // Fractional rates become exact fractions over 1001: 29970 gives 29.97 x 1.001 = 29.99997,
    // rounded to 30, so 30000/1001. 23976 gives 24000/1001. Whole rates stay as they are, 25000 as
    // 25/1.
    format.rateNumerator = ntscRate ? static_cast<int32_t>(std::lround(FrameRate() * 1.001)) * 1000
                                    : static_cast<int32_t>(m_settings.les_RateMillis / 1000);
    format.rateDenominator = ntscRate ? 1001 : 1;
    m_chapterFrames.clear();
    // Worked out at each opening, because the frame rate may have changed since the chapters were
    // added. Times are in units of 100 ns, and adding half a divisor rounds to the nearest frame:
    // 1 s at 30000/1001 is 29.97 frames and gives 30. Integer arithmetic keeps long times exact.
    for (const int64_t time : m_chapterTimes)
        m_chapterFrames.push_back((time * format.rateNumerator + format.rateDenominator * 5000000LL) /
                                  (format.rateDenominator * 10000000LL));
    // IsChapterKeyFrame searches by halves and needs the frames in order.
    std::sort(m_chapterFrames.begin(), m_chapterFrames.end());
    // In a closed group no frame refers to the group before it, so a player can start at a chapter
    // and decode every picture.
    format.closedGops = !m_chapterFrames.empty();
    format.aspectRatio = m_aspect;
    format.videoBitRate = static_cast<int64_t>(m_settings.les_VideoKbps) * 1000;
    format.audioBitRate = static_cast<int64_t>(m_settings.les_AudioKbps) * 1000;
    format.encoderThreads = 0; // the encoders' own slice or frame threads on every core
    // A disc profile replaces the class's container and video encoder set above, so this has to
    // come after them.
    if (const DiscProfile* disc = Profile()) {
        const bool ntsc = IsNtscRate(m_settings.les_RateMillis);
        format.container = disc->container;
        format.videoCodec = disc->videoCodec;
        format.videoMaxRate = static_cast<int64_t>(disc->maxKbps) * 1000;
        if (m_settings.les_ConstantRate) {
            // Equal limits on both sides of the target hold the encoder to one rate.
            format.videoMaxRate = format.videoMinRate = format.videoBitRate;
        }
        // The user may have set a rate above the profile's limit, and a maximum below the target
        // would contradict it: 12000 kbit/s on a 9000 limit gives a maximum of 12000.
        format.videoMaxRate = std::max(format.videoMaxRate, format.videoBitRate);
        format.videoBufferBits = disc->bufferBits;
        format.muxRate = disc->muxRate;
        format.muxPacketSize = disc->packetSize;
        format.gopSize = ntsc ? 18 : 15;
        format.maxBFrames = 2;
        // Frames a picture group of our own lasts, short of the encoder's
        // own limit with its B-frames: the encoder starts none itself.
        m_keyFrameInterval = format.gopSize - 3;
    } else if (std::strcmp(m_class.container, "dvd") == 0) {
        format.gopSize = 12;
        format.maxBFrames = 2;
    } else if (m_keyFrameSeconds > 0) {
        format.gopSize = std::max(1, static_cast<int32_t>(std::lround(m_keyFrameSeconds * FrameRate())));
        format.videoQuantiser = m_quantiser;
        if (m_quantiser == 0) {
            // The peak may not lie below the average rate. The buffer is what the peak delivers in
            // the window, 2000000 bit/s over 3 s being 6000000 bits, and is capped because the
            // field has 32 bits.
            format.videoMaxRate = std::max<int64_t>(m_peakBitRate, format.videoBitRate);
            format.videoBufferBits = static_cast<int32_t>(
                std::min(format.videoMaxRate * m_bufferSeconds, double(INT32_MAX)));
        }
    }
    std::string target = path;
    if (std::strcmp(m_class.container, "image2") == 0) {
        // A series: one numbered picture per frame beside the chosen name.
        const size_t dot = target.rfind('.');
        // The multiplexer replaces the pattern with the picture's number in five digits. It goes
        // before the extension, "scene.bmp" becoming "scene_%05d.bmp", or to the end of a name
        // without a dot.
        target.insert(dot == std::string::npos ? target.size() : dot, "_%05d");
    }
    const uint32_t rate = AudioRate();
    const auto align = static_cast<uint16_t>(2 * m_audioChannels);
    // The sound the engine delivers when the caller names no format. It matches what GetFormatInfo
    // announced, as both use AudioRate and m_audioChannels.
    const WAVEFORMATEX pcm{WAVE_FORMAT_PCM, m_audioChannels, rate, rate * align, align, 16, 0};
    const HRESULT result = m_writer.Open(target.c_str(), format, audio ? audio : &pcm);
    if (FAILED(result))
        HostLog("export module: the output could not be opened");
    return result;
}

HRESULT CLibraryMovieExport::DoWithSettings(SettingValue* value, uint32_t request)
{
    if (!value)
        return E_POINTER;
    // The request carries the setting in its upper bits and the operation (get, test or set) in
    // its low byte. S_FALSE answers a value the module understands but does not take, E_FAIL a
    // request it cannot handle.
    const uint32_t setting = request & SETTING_MASK, operation = request & 0xFF;
    if (AudioOnly() && setting != SETTING_STREAM_KIND)
        return E_FAIL;
    // Each case edits these copies. The shared end checks them and stores them for a set, so a
    // test or a refused value leaves the exporter as it was.
    LibraryExportSettings changed = m_settings;
    double aspect = m_aspect;
    switch (setting) {
    case SETTING_FRAME_SIZE:
        // A get fills `value` first and then runs through the same assignments with its own
        // numbers. It returns before the copies are used.
        if (operation == SETTING_OP_GET) {
            value->sv_Width = m_settings.les_Width;
            value->sv_Height = m_settings.les_Height;
        }
        changed.les_Width = value->sv_Width;
        changed.les_Height = value->sv_Height;
        break;
    case SETTING_FRAME_RATE:
        if (operation == SETTING_OP_GET)
            value->sv_FrameRate = FrameRate();
        changed.les_RateMillis = static_cast<uint32_t>(std::lround(value->sv_FrameRate * 1000.0));
        break;
    case SETTING_ASPECT:
        if (operation == SETTING_OP_GET)
            value->sv_AspectRatio = m_aspect;
        aspect = value->sv_AspectRatio;
        break;
    case SETTING_STREAM_KIND:
        if (operation == SETTING_OP_GET)
            value->sv_StreamKind = AudioOnly() ? 2 : 0;
        value->sv_Code = setting;
        return operation == SETTING_OP_GET || value->sv_StreamKind == (AudioOnly() ? 2 : 0) ? S_OK : S_FALSE;
    case SETTING_VIDEO_STANDARD: {
        // 1 PAL, 2 NTSC; a disc profile changes size and rate with it.
        const bool ntsc = IsNtscRate(m_settings.les_RateMillis);
        if (operation == SETTING_OP_GET)
            value->sv_VideoStandard = ntsc ? 2 : 1;
        value->sv_Code = setting;
        if (operation == SETTING_OP_GET)
            return S_OK;
        const bool wanted = value->sv_VideoStandard == 2;
        if (value->sv_VideoStandard != 1 && value->sv_VideoStandard != 2)
            return S_FALSE;
        // Switching a PAL disc of 720x576 at 25000 to NTSC gives 720x480 at 29970. Without a
        // profile there is no second size to switch to, so a set succeeds only when the norm
        // already fits.
        if (operation == SETTING_OP_SET && Profile())
            SetNorm(*Profile(), wanted);
        return operation == SETTING_OP_SET && !Profile() && wanted != ntsc ? S_FALSE : S_OK;
    }
    case SETTING_INTERLACE:
        // The writer makes progressive frames only.
        if (operation == SETTING_OP_GET)
            value->sv_Interlace = 0;
        value->sv_Code = setting;
        return operation == SETTING_OP_GET || value->sv_Interlace == 0 ? S_OK : S_FALSE;
    case SETTING_OPTIONS:
        // Size, rate and aspect are the user's; the streams, the scan and a
        // settings dialog of its own the module does not offer.
        if (operation == SETTING_OP_SET)
            return E_FAIL;
        // No option is on or offered, and the locked mask tells the caller which of them to keep
        // the user from changing.
        value->sv_Options = 0;
        value->sv_OptionMask = 0;
        value->sv_Locked = kLockedSettings;
        value->sv_Code = setting;
        return S_OK;
    default: return E_FAIL;
    }
    value->sv_Code = setting;
    if (operation == SETTING_OP_GET)
        return S_OK;
    // The limits of the aspect are tested here because it lies outside the settings struct that
    // IsValidSettings checks.
    const bool acceptable = IsValidSettings(changed, m_class.exportKind) && aspect >= 0.1 && aspect <= 10.0;
    if (operation == SETTING_OP_TEST)
        return acceptable ? S_OK : S_FALSE;
    if (operation != SETTING_OP_SET)
        return E_FAIL;
    if (!acceptable)
        return S_FALSE;
    m_settings = changed;
    m_aspect = aspect;
    return S_OK;
}

// Checks the two encoders named in the class row. A null name means the stream does not exist and
// needs none.
bool EncodersPresent(const ModuleClass& cls)
{
    return (!cls.videoCodec || CMovieFileWriter::HasEncoder(cls.videoCodec)) &&
           (!cls.audioCodec || CMovieFileWriter::HasEncoder(cls.audioCodec));
}

// Makes exporters of a single class. The private destructor leaves Release as the way to end it,
// so a factory cannot be put on the stack or deleted by its holder.
class CModuleFactory final : public RefCounted<IClassFactory> {
public:
    explicit CModuleFactory(const ModuleClass& cls) : m_class(cls) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Tested when an object is made, not when the factory is asked for. DllGetClassObject
        // therefore succeeds for a class whose encoder is missing, and the refusal comes from
        // here.
        if (!EncodersPresent(m_class))
            return CLASS_E_CLASSNOTAVAILABLE; // the encoder is not installed
        auto* module = new CLibraryMovieExport(m_class);
        const HRESULT result = module->QueryInterface(iid, object);
        // Gives up the reference from creation. After a successful query the caller's own
        // reference keeps the exporter alive; if the interface was refused, this ends it.
        module->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~CModuleFactory() override = default;
    const ModuleClass& m_class;
};

} // namespace

// The entry point each library exports. The table is shared by all of them, so the library's own
// name is compared as well as the class id: a class of another library is answered as not
// available, even though its row is in the table.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID classId, REFIID iid,
                                                                            void** factory)
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    for (const ModuleClass& cls : kClasses) {
        if (std::strcmp(cls.library, TEV_MODULE_LIBRARY) != 0 || !IsEqualGUID(cls.classId, classId))
            continue;
        auto* made = new CModuleFactory(cls);
        const HRESULT result = made->QueryInterface(iid, factory);
        // As with the exporter, the caller's reference from the query is the one that remains.
        made->Release();
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Stores the host for the whole library without adding a reference, so the host has to outlive its
// use here or be replaced by another call. Null takes it away again: later exporters then start
// with PAL defaults and log nothing. Exporters that already exist keep the settings they have.
extern "C" __attribute__((visibility("default"))) HRESULT ZQSetHost(IZQHostComm* host, uint32_t)
{
    g_host = host;
    return S_OK;
}
