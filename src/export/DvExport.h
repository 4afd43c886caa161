// The export module that writes DV type-2 AVI files (DV video and PCM audio
// as two streams of one AVI file) for a later transfer to a DV camcorder:
// rendered RGB frames are encoded to DV, unchanged DV frames of the source
// (smart copy) go into the stream as they are. The written files are kept
// in a list that the DV transfer plays out in order.
#pragma once

#include "export/MovieFileWriter.h"
#include "export/VideoExport.h"

#include <memory>
#include <vector>

struct ExportJob;

// DV flags: the dialog, the status record and the settings share this word.
constexpr uint32_t DV_NO_AUDIO = 0x4;
constexpr uint32_t DV_SMART_RENDER = 0x8;
constexpr uint32_t DV_REFERENCES = 0x10; // only with DV_SMART_RENDER
constexpr uint32_t DV_TRANSMIT = 0x20;   // forces audio on
constexpr uint32_t DV_NTSC = 0x40;
constexpr uint32_t DV_WIDE = 0x100; // 16:9

// The export flag of field mode: two half frames make one DV frame.
constexpr uint32_t DV_EXPORT_FIELD_MODE = 0x2000;
// The DV module's parameter: transmit after the export.
constexpr uint32_t DV_PARAM_TRANSMIT = 27;

// The module's state blob (12 bytes).
struct DvStatusRecord {
    uint32_t kind; // 8
    uint32_t size; // 12
    uint32_t flags;
};
static_assert(sizeof(DvStatusRecord) == 12);

// The settings record of GetFormatInfo and PrepareSettings (20 bytes).
struct DvSettingsRecord {
    int32_t format;     // DVENCODERFORMAT_DVSD
    int32_t resolution; // DVENCODERRESOLUTION_720x480
    int32_t standard;   // DV_ENCODER_NTSC or DV_ENCODER_PAL
    uint32_t exportFlags;
    uint32_t dvFlags;
};
static_assert(sizeof(DvSettingsRecord) == 20);
constexpr int32_t DVENCODERFORMAT_DVSD = 2007;
constexpr int32_t DVENCODERRESOLUTION_720x480 = 2012;
constexpr int32_t DV_ENCODER_NTSC = 2000;
constexpr int32_t DV_ENCODER_PAL = 2001;

// One piece of a DV playout list: a file, or a stretch of it, in order.
struct SourceVideoStream {
    uint32_t svs_Reserved[2];
    char svs_Path[260];
    double svs_Start; // milliseconds
    double svs_End;
    uint32_t svs_TimeFormat; // TIME_FORMAT_MILLISECONDS
    uint32_t svs_Reserved2;
    uint32_t svs_Kind; // SOURCE_STREAM_KIND, plus SOURCE_STREAM_AUDIO for an audio file
    uint32_t svs_Reserved3;
};
constexpr uint32_t SOURCE_STREAM_KIND = 10;
constexpr uint32_t SOURCE_STREAM_AUDIO = 0x2;

// A list of playout pieces by list kind.
class VideoExportList {
public:
    virtual ~VideoExportList() = default;
    virtual HRESULT GetCount(uint32_t listKind, uint32_t* count) = 0;
    virtual HRESULT GetEntry(uint32_t listKind, uint32_t index, SourceVideoStream* entry) = 0;
};

// One compressed DV frame handed to WriteCompressedData (the source of a
// CompressedDataInfo of kind 2).
struct CompressedFrameSample {
    const void* data;
    uint32_t size;
};
constexpr uint32_t COMPRESSED_KIND_DV = 2;
constexpr uint32_t COMPRESSED_FLAG_SET = 0x40;
constexpr uint32_t COMPRESSED_FLAG_REFUSED = 0x80;
constexpr HRESULT VID_S_NOT_COMPATIBLE = 0x40002;

class C1394Export final : public VideoExport,
                          public IZQStatus,
                          public IZQExportSettings,
                          public IZQCompressedVideoExport,
                          public VideoExportList,
                          public IZQParameter {
public:
    C1394Export();
    ~C1394Export() override;
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    HRESULT PrepareSettings(const void* data, uint32_t dataSize, int32_t useGiven, uint32_t exportFlags,
                            FormatHeaderRef* header) override;
    HRESULT SetAudioFormat(const WAVEFORMATEX* format, uint32_t reserved) override;
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef* header) override;
    HRESULT InitWriter(const char* path, const BITMAPINFOHEADER* videoFormat, int64_t length,
                       const WAVEFORMATEX* audioFormat, uint32_t flags) override;
    HRESULT CloseWriter() override;
    HRESULT WriteVideoFrame(uint32_t timeFormat, int64_t time, const BITMAPINFOHEADER* frame, uint32_t* written,
                            uint32_t flags) override;
    HRESULT WriteAudioBuffer(uint32_t timeFormat, int64_t startSample, const void* samples, uint32_t sampleFrames,
                             uint32_t* written, uint32_t flags) override;
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreviewFile() override { return S_OK; }

    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void* buffer, uint64_t size, uint32_t flags) override;
    HRESULT SetStatusContext(const StatusContext*) override { return S_FALSE; }

    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override;
    HRESULT ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t flags) override;

    HRESULT WriteCompressedData(const CompressedDataInfo* info, uint32_t* written) override;
    HRESULT CheckSource(IUnknown* source, uint32_t reserved) override;
    HRESULT SetCopyReference(uint32_t kind, void* reference, uint32_t size) override;
    HRESULT EndCopy() override;

    HRESULT GetCount(uint32_t listKind, uint32_t* count) override;
    HRESULT GetEntry(uint32_t listKind, uint32_t index, SourceVideoStream* entry) override;

    HRESULT GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t flags) override;
    HRESULT SetParameter(uint32_t id, uint32_t type, const void* value, uint32_t size, uint32_t flags) override;

    uint32_t DvFlags() const { return m_dvFlags; }
    int64_t DeliveredFrames() const { return m_frames; }

protected:
    void* FindInterface(REFIID iid) override;

private:
    bool Ntsc() const { return m_dvFlags & DV_NTSC; }
    int32_t Height() const { return Ntsc() ? 480 : 576; }
    double FrameRate() const { return Ntsc() ? static_cast<double>(29.97f) : 25.0; }
    double Aspect() const { return (m_dvFlags & DV_WIDE) ? 16.0 / 9.0 : 4.0 / 3.0; }
    bool FieldMode() const { return m_exportFlags & DV_EXPORT_FIELD_MODE; }
    void SetDefaults();
    void Normalise();
    void SetTransmit(bool on);
    void Reset();
    HRESULT Deliver(const BITMAPINFOHEADER* frame, uint32_t* written);
    uint32_t TakeWrittenBytes();

    uint32_t m_dvFlags = 0;
    uint32_t m_exportFlags = 0;
    std::unique_ptr<DvSettingsRecord> m_settings;
    CMovieFileWriter m_writer;
    bool m_running = false;
    std::string m_path;
    int64_t m_frames = 0;
    int64_t m_reportedBytes = 0;
    void* m_copyReference = nullptr;
    bool m_copying = false; // InitWriter took a copy reference
    WAVEFORMATEX m_audioFormat{};
    bool m_withAudio = false;
    std::vector<uint8_t> m_fieldFrame;
    std::vector<uint8_t> m_audioPair;
    bool m_pendingField = false;
    bool m_pendingAudio = false;
    std::vector<SourceVideoStream> m_written;
};

IZQVideoExport* CreateDvExportModule();
// The DV exporter of an export job, null when the job's exporter is of
// another kind; as a piece list it names the files it wrote.
C1394Export* GetExportJobExporter(const ExportJob* job);
// True for the readers whose DV frames can be copied unchanged.
bool IsDvFilterClassId(REFCLSID classId);
// The class identifier a reader module reports of itself.
HRESULT GetReaderPlugInClassId(IUnknown* source, CLSID* classId);
