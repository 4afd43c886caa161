// A module base of the export tests whose writer takes everything and keeps
// nothing; the test's module answers its own format and interfaces.
#pragma once

#include "export/VideoExport.h"

class SilentExportModule : public VideoExport {
public:
    HRESULT PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) override { return S_OK; }
    HRESULT SetAudioFormat(const WAVEFORMATEX*, uint32_t) override { return S_OK; }
    HRESULT InitWriter(const char*, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*, uint32_t) override
    {
        return S_OK;
    }
    HRESULT CloseWriter() override { return S_OK; }
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER*, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT PreviewFile() override { return S_OK; }
};
