// The export modules of the program's module libraries (zqexp, zqmcmpeg,
// zqmpeg4, zqmp3s, zqqtm): one exporter on FFmpeg, configured per class by
// container and encoders. A class whose encoder this FFmpeg lacks is not
// installed: its factory refuses to make it, and the program reports the
// encoder as missing. Each library answers the classes of its own name
// (TEV_MODULE_LIBRARY).
#include "export/ExportHelpers.h"
#include "export/ModuleInterfaces.h"
#include "export/MovieFileWriter.h"
#include "export/VideoExport.h"
#include "platform/com/RefCounted.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

IZQHostComm* g_host = nullptr;
constexpr uint32_t kWaveFormatBytes = 18; // WAVEFORMATEX as stored
// What the quick configuration may not change: the module's own settings
// dialog, the stream kind and the scan mode.
constexpr uint32_t kLockedSettings = 0x100000 | 0x1000000 | 0x2000000;
// The rate interface's parts: the video part and the audio part beside it.
constexpr uint32_t kRateVideo = 2, kRateAudio = 1;
// The video rates the user may choose, in kbit/s.
constexpr uint32_t kMinimumVideoKbps = 200, kMaximumVideoKbps = 20000;
// 16-bit stereo PCM at 48 kHz.
constexpr uint32_t kPcmKbps = 1536;

struct ModuleClass {
    const char* library;
    CLSID classId;
    uint32_t exportKind;
    const char* container;
    const char* videoCodec; // null: an audio-only module
    const char* audioCodec;
    const char* extension;
    const char* name;
    uint32_t videoKbps;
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
    {"zqmcmpeg", {0x13F8A732, 0x13FE, 0x4740, {0xAD, 0x44, 0xD2, 0xD9, 0x7C, 0x1A, 0x9B, 0xB2}}, 0x4, "dvd", "mpeg2video", "mp2", "mpg", "MPEG-2", 6000, 224},
    {"zqmpeg4", {0xDD1ADC3C, 0x62AE, 0x4F84, {0x8A, 0xF9, 0x8E, 0x42, 0xBE, 0xCB, 0x5F, 0x8C}}, 0x7000000, "mp4", "libx264", "aac", "mp4", "MPEG-4 (H.264)", 3000, 160},
    {"zqmp3s", {0x6295AB64, 0xA05E, 0x43D2, {0x84, 0x55, 0x56, 0xF1, 0x66, 0x2E, 0xA7, 0xB7}}, 0x3000000, "mp3", nullptr, "libmp3lame", "mp3", "MP3", 0, 192},
};
// clang-format on

// The module's state blob (32 bytes): checked field by field before use.
struct LibraryExportSettings {
    uint32_t les_Version; // 1
    uint32_t les_Size;    // 32
    uint32_t les_Kind;    // the class's export kind
    int32_t les_Width;
    int32_t les_Height;
    uint32_t les_RateMillis; // frames per second x 1000
    uint32_t les_VideoKbps;
    uint32_t les_AudioKbps;
};
static_assert(sizeof(LibraryExportSettings) == 32);

bool IsValidSettings(const LibraryExportSettings& s, uint32_t kind)
{
    return s.les_Version == 1 && s.les_Size == sizeof s && s.les_Kind == kind && s.les_Width >= 16 &&
           s.les_Width <= 4096 && s.les_Width % 2 == 0 && s.les_Height >= 16 && s.les_Height <= 4096 &&
           s.les_Height % 2 == 0 && s.les_RateMillis >= 1000 && s.les_RateMillis <= 120000 &&
           s.les_VideoKbps <= 100000 && s.les_AudioKbps <= 1536;
}

void HostLog(const char* text)
{
    IZQParameter* parameter = nullptr;
    if (!g_host || FAILED(g_host->QueryInterface(IID_IZQParameter, reinterpret_cast<void**>(&parameter))))
        return;
    parameter->SetParameter(8, PARAM_TYPE_TEXT, text, static_cast<uint32_t>(std::strlen(text) + 1), 0);
    parameter->Release();
}

class CLibraryMovieExport final : public VideoExport,
                                  public IZQStatus,
                                  public IZQExportSettings,
                                  public IZQBitrateInfoAndControl {
public:
    explicit CLibraryMovieExport(const ModuleClass& cls) : m_class(cls) { ResetSettings(nullptr); }
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    HRESULT PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven, uint32_t, FormatHeaderRef*) override
    {
        if (m_writer.IsOpen())
            return E_FAIL;
        if (data && dataSize == PROJECT_RECORD_SIZE)
            ResetSettings(data);
        // A given audio format (mode 1): 16-bit PCM is written as it comes
        // instead of through the class's encoder.
        if (data && dataSize == kWaveFormatBytes && useGiven == 1 && m_class.audioCodec) {
            WAVEFORMATEX given{};
            std::memcpy(&given, data, kWaveFormatBytes);
            if (given.wFormatTag != WAVE_FORMAT_PCM || given.wBitsPerSample != 16 || given.nChannels < 1 ||
                given.nChannels > 2 || given.nSamplesPerSec < 8000 || given.nSamplesPerSec > 96000)
                return E_INVALIDARG;
            m_pcmGiven = true;
        }
        return S_OK;
    }
    HRESULT SetAudioFormat(const WAVEFORMATEX* format, uint32_t) override { return format ? S_OK : E_FAIL; }
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef* header) override;
    HRESULT InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX* audio,
                       uint32_t flags) override;
    HRESULT CloseWriter() override { return m_writer.Close(); }
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER* frame, uint32_t* written, uint32_t) override
    {
        if (m_measuring)
            return S_OK;
        const int64_t before = m_writer.BytesWritten();
        const HRESULT result = m_writer.WriteFrame(frame);
        if (written)
            *written = static_cast<uint32_t>(m_writer.BytesWritten() - before);
        return result;
    }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void* samples, uint32_t frames, uint32_t* written,
                             uint32_t) override
    {
        if (written)
            *written = frames * 4;
        return m_measuring ? S_OK : m_writer.WriteAudio(samples, frames);
    }
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreviewFile() override { return E_NOTIMPL; }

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
        if (flags & STATUS_FLAG_RESET) {
            ResetSettings(nullptr);
            return S_OK;
        }
        if (!buffer || size != sizeof(LibraryExportSettings))
            return E_INVALIDARG;
        LibraryExportSettings given;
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
        const uint32_t kbps = (*value + 500) / 1000;
        if (kbps < kMinimumVideoKbps || kbps > kMaximumVideoKbps)
            return E_INVALIDARG;
        m_settings.les_VideoKbps = kbps;
        return S_OK;
    }

protected:
    void* FindInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQStatus))
            return static_cast<IZQStatus*>(this);
        if (IsEqualIID(iid, IID_IZQExportSettings))
            return static_cast<IZQExportSettings*>(this);
        if (IsEqualIID(iid, IID_IZQBitrateInfoAndControl) && HasRateControl())
            return static_cast<IZQBitrateInfoAndControl*>(this);
        return nullptr;
    }

private:
    bool AudioOnly() const { return m_class.videoCodec == nullptr; }
    bool HasRateControl() const { return m_class.videoKbps > 0; }
    uint32_t AudioKbps() const
    {
        return m_settings.les_AudioKbps ? m_settings.les_AudioKbps : m_class.audioCodec ? kPcmKbps : 0;
    }
    double FrameRate() const { return m_settings.les_RateMillis / 1000.0; }

    // The defaults follow the project (through the host), else PAL.
    void ResetSettings(const void* project)
    {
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
        m_settings = LibraryExportSettings{1,
                                           sizeof(LibraryExportSettings),
                                           m_class.exportKind,
                                           value.sv_Width & ~1,
                                           value.sv_Height & ~1,
                                           static_cast<uint32_t>(std::lround(value.sv_FrameRate * 1000.0)),
                                           m_class.videoKbps,
                                           m_class.audioKbps};
        if (!IsValidSettings(m_settings, m_class.exportKind))
            m_settings = LibraryExportSettings{1,
                                               sizeof(LibraryExportSettings),
                                               m_class.exportKind,
                                               720,
                                               576,
                                               25000,
                                               m_class.videoKbps,
                                               m_class.audioKbps};
        m_aspect = value.sv_AspectRatio > 0 ? value.sv_AspectRatio : 4.0 / 3.0;
    }

    const ModuleClass& m_class;
    LibraryExportSettings m_settings{};
    double m_aspect = 4.0 / 3.0;
    CMovieFileWriter m_writer;
    bool m_measuring = false;
    bool m_pcmGiven = false;
};

HRESULT CLibraryMovieExport::GetFormatInfo(FormatInfo* info, FormatHeaderRef* header)
{
    if (header) {
        header->data = nullptr;
        header->size = 0;
    }
    if (!info)
        return S_OK;
    const uint32_t mask = info->vsi_Mask ? info->vsi_Mask : VSI_DEFAULT_MASK;
    std::memset(info, 0, sizeof *info);
    info->vsi_Size = FORMAT_INFO_SIZE;
    info->vsi_ExportKind = m_class.exportKind;
    info->vsi_Caps = AudioOnly() ? VSI_CAP_AUDIO_ONLY : (m_class.audioCodec ? 0 : VSI_CAP_NO_AUDIO);
    info->vsi_Rect = RECT{0, 0, m_settings.les_Width, m_settings.les_Height};
    info->vsi_FrameRate = FrameRate();
    info->vsi_AspectRatio = m_aspect;
    info->vsi_FieldOrder = 0;
    // The engine hands over 16-bit stereo at 48 kHz; the encoder converts.
    if (m_class.audioCodec) {
        SetStereoPcm48k(*info);
    }
    std::snprintf(info->vsi_Extension, sizeof info->vsi_Extension, "%s", m_class.extension);
    if (AudioOnly())
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "%s:\r\nAudio: 48000 Hz, %u kbit/s",
                      m_class.name, m_settings.les_AudioKbps);
    else
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description,
                      "%s:\r\nVideo: %dx%d, %.2f Frames/s, %u kbit/s%s", m_class.name, m_settings.les_Width,
                      m_settings.les_Height, FrameRate(), m_settings.les_VideoKbps,
                      m_class.audioCodec ? "\r\nAudio: 48000 Hz" : "");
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
    m_measuring = flags & WRITER_FLAG_MEASURING;
    if (m_measuring)
        return S_OK;
    MovieFormat format;
    format.container = m_class.container;
    format.videoCodec = m_class.videoCodec;
    format.audioCodec = m_pcmGiven ? "pcm_s16le" : m_class.audioCodec;
    format.width = m_settings.les_Width;
    format.height = m_settings.les_Height;
    const bool ntscRate = m_settings.les_RateMillis % 1000 != 0;
    format.rateNumerator = ntscRate ? static_cast<int32_t>(std::lround(FrameRate() * 1.001)) * 1000
                                    : static_cast<int32_t>(m_settings.les_RateMillis / 1000);
    format.rateDenominator = ntscRate ? 1001 : 1;
    format.aspectRatio = m_aspect;
    format.videoBitRate = static_cast<int64_t>(m_settings.les_VideoKbps) * 1000;
    format.audioBitRate = static_cast<int64_t>(m_settings.les_AudioKbps) * 1000;
    format.encoderThreads = 0; // the encoders' own slice or frame threads on every core
    if (std::strcmp(m_class.container, "dvd") == 0) {
        format.gopSize = 12;
        format.maxBFrames = 2;
    }
    std::string target = path;
    if (std::strcmp(m_class.container, "image2") == 0) {
        // A series: one numbered picture per frame beside the chosen name.
        const size_t dot = target.rfind('.');
        target.insert(dot == std::string::npos ? target.size() : dot, "_%05d");
    }
    const WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    const HRESULT result = m_writer.Open(target.c_str(), format, audio ? audio : &pcm);
    if (FAILED(result))
        HostLog("export module: the output could not be opened");
    return result;
}

HRESULT CLibraryMovieExport::DoWithSettings(SettingValue* value, uint32_t request)
{
    if (!value)
        return E_POINTER;
    const uint32_t setting = request & SETTING_MASK, operation = request & 0xFF;
    if (AudioOnly() && setting != SETTING_STREAM_KIND)
        return E_FAIL;
    LibraryExportSettings changed = m_settings;
    double aspect = m_aspect;
    switch (setting) {
    case SETTING_FRAME_SIZE:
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

bool EncodersPresent(const ModuleClass& cls)
{
    return (!cls.videoCodec || CMovieFileWriter::HasEncoder(cls.videoCodec)) &&
           (!cls.audioCodec || CMovieFileWriter::HasEncoder(cls.audioCodec));
}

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
        if (!EncodersPresent(m_class))
            return CLASS_E_CLASSNOTAVAILABLE; // the encoder is not installed
        auto* module = new CLibraryMovieExport(m_class);
        const HRESULT result = module->QueryInterface(iid, object);
        module->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~CModuleFactory() override = default;
    const ModuleClass& m_class;
};

} // namespace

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
        made->Release();
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) HRESULT ZQSetHost(IZQHostComm* host, uint32_t)
{
    g_host = host;
    return S_OK;
}
