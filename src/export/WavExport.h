// The export module that writes the mixed-down audio as 16-bit PCM wave
// files: one interleaved file, one six-channel file in the extensible wave
// format, or one mono file per channel ("<name>_1.wav" ...).
#pragma once

#include "export/VideoExport.h"
#include "platform/mmio/Mmio.h"

#include <string>
#include <vector>

class CWAVExport final : public VideoExport, public IZQStatus, public IZQExportSettings {
public:
    CWAVExport() = default;
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    // IZQVideoExport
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
    HRESULT WriteProprietaryData(uint32_t timeFormat, int64_t time, const void* data, uint32_t size,
                                 uint32_t kind) override;
    HRESULT PreviewFile() override;

    // IZQStatus: the 12-byte blob {channels, sample rate, one file per channel}.
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void* buffer, uint64_t size, uint32_t flags) override;
    HRESULT SetStatusContext(const StatusContext* context) override;

    // IZQExportSettings: the module has no settings dialog.
    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override;
    HRESULT ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t flags) override;

    // Set by the pattern renderer of the music tools while it renders: the
    // module then takes this rate instead of the project's.
    static void SetSampleRateOverride(bool on, int32_t rate);

protected:
    ~CWAVExport() override;
    void* FindInterface(REFIID iid) override;

private:
    struct OutputFile {
        std::string path;
        HMMIO handle = nullptr;
        MMCKINFO riff{}, data{};
        bool sideFilesExisted[2] = {}; // ".HDP" and ".H0" before this export
    };
    HRESULT OpenWaveFile(OutputFile& file, const WAVEFORMATEX& format);
    static HRESULT CloseWaveFile(OutputFile& file);
    static std::string SideFileName(const std::string& path, int which);

    int32_t m_channels = 2;
    int32_t m_sampleRate = 44100;
    bool m_perChannel = false;
    std::vector<OutputFile> m_files; // one, or one per channel
    uint64_t m_dataBytes = 0;        // per file
    std::vector<int16_t> m_scratch;
};

// A new module with one reference; null when memory runs out.
IZQVideoExport* CreateWavExportModule();
