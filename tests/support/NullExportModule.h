// An export module that takes everything and keeps nothing, for fakes that
// watch or answer only a part of the module's interface: they derive from
// it (with the further interfaces they offer) and replace what they need.
#pragma once

#include "export/ExportInterfaces.h"
#include "platform/com/RefCounted.h"

template <class... More>
class NullExportModule : public RefCounted<IZQVideoExport, More...> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IZQVideoExport) {
            *object = static_cast<IZQVideoExport*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) override { return S_OK; }
    HRESULT SetAudioFormat(const WAVEFORMATEX*, uint32_t) override { return S_OK; }
    HRESULT GetFormatInfo(FormatInfo*, FormatHeaderRef*) override { return S_OK; }
    HRESULT InitWriter(const char*, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*, uint32_t) override
    {
        return S_OK;
    }
    HRESULT CloseWriter() override { return S_OK; }
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER*, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreviewFile() override { return S_OK; }

protected:
    explicit NullExportModule(ULONG references = 1) : RefCounted<IZQVideoExport, More...>(references) {}
};
