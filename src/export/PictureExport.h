// The export module that writes one frame of the arrangement as a picture
// file: a Windows bitmap (targets 59 and 65) or a JPEG file (60 and 66);
// 65 and 66 are the small variants of 176 x 144.
#pragma once

#include "export/VideoExport.h"

// The module's settings (its 40-byte state blob).
struct PictureExportSettings {
    uint32_t pes_Version; // 4
    uint32_t pes_Reserved1;
    uint32_t pes_Mode; // the writer flags; low byte the target code
    int32_t pes_Width;
    int32_t pes_Height;
    uint32_t pes_Reserved2;
    double pes_AspectRatio;
    int32_t pes_JpegQuality; // -1: the writer's default
    uint32_t pes_Reserved3;
};
static_assert(sizeof(PictureExportSettings) == 40);

constexpr uint32_t PICTURE_TARGET_BMP = 59;
constexpr uint32_t PICTURE_TARGET_JPEG = 60;
constexpr uint32_t PICTURE_TARGET_SMALL_BMP = 65;
constexpr uint32_t PICTURE_TARGET_SMALL_JPEG = 66;

class CPictureExport final : public VideoExport, public IZQStatus, public IZQExportSettings {
public:
    CPictureExport();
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
    HRESULT WriteProprietaryData(uint32_t timeFormat, int64_t time, const void* data, uint32_t size,
                                 uint32_t kind) override;
    HRESULT PreviewFile() override;

    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t which) override;
    HRESULT SetStatus(const void* buffer, uint64_t size, uint32_t flags) override;
    HRESULT SetStatusContext(const StatusContext* context) override;

    HRESULT DoWithSettings(SettingValue* value, uint32_t request) override;
    HRESULT ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t flags) override;

    // The settings of a target code (the size follows the current project).
    void ResetSettings(uint32_t mode);
    // "Bitmap Export\r\n<w>x<h> " and, when the stored ratio is not the
    // size's own, the ratio in parentheses.
    std::string Description() const;

protected:
    void* FindInterface(REFIID iid) override;

private:
    double CurrentAspect() const;
    uint32_t Target() const { return m_settings.pes_Mode & 0xFF; }

    PictureExportSettings m_settings{};
    char m_path[260] = {};
};

IZQVideoExport* CreatePictureExport();
