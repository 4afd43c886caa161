// A module library for the module host's tests: its class factory makes a
// small exporter, and every host call it sees is appended to the file named
// by $TEV_TEST_MODULE_LOG, so the test can check what happened in which
// order, even after the library was unloaded. Built twice: with ZQSetHost
// (testexport.so) and without it (testnohost.so).
#include "export/ModuleInterfaces.h"
#include "export/VideoExport.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Record(const char* event)
{
    const char* path = std::getenv("TEV_TEST_MODULE_LOG");
    if (FILE* f = path ? std::fopen(path, "a") : nullptr) {
        std::fprintf(f, "%s %s\n", TEV_TEST_MODULE_NAME, event);
        std::fclose(f);
    }
}

struct LoadRecorder {
    LoadRecorder() { Record("loaded"); }
    ~LoadRecorder() { Record("unloaded"); }
} g_loadRecorder;

class CTestExport final : public VideoExport {
public:
    HRESULT PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) override { return S_OK; }
    HRESULT SetAudioFormat(const WAVEFORMATEX*, uint32_t) override { return S_OK; }
    HRESULT GetFormatInfo(FormatInfo* info, FormatHeaderRef*) override
    {
        if (info) {
            info->vsi_ExportKind = 0x1234;
            info->vsi_Mask = VSI_KIND;
        }
        return S_OK;
    }
    HRESULT InitWriter(const char*, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*, uint32_t) override
    {
        return S_OK;
    }
    HRESULT CloseWriter() override { return S_OK; }
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER*, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t, uint32_t*, uint32_t) override { return S_OK; }
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return S_OK; }
    HRESULT PreviewFile() override { return S_OK; }
};

class CTestFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        Record("create");
        auto* module = new CTestExport();
        const HRESULT result = module->QueryInterface(iid, object);
        module->Release();
        return result;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
} g_factory;

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID, REFIID, void** factory)
{
    *factory = &g_factory;
    return S_OK;
}

#ifdef TEV_TEST_MODULE_WITH_HOST
extern "C" __attribute__((visibility("default"))) HRESULT ZQSetHost(IZQHostComm* host, uint32_t)
{
    if (!host) {
        Record("host null");
        return S_OK;
    }
    // Asks the host something back, as real libraries do.
    IZQParameter* parameter = nullptr;
    uint32_t type = 0, size = 0;
    const bool asked = SUCCEEDED(host->QueryInterface(IID_IZQParameter, reinterpret_cast<void**>(&parameter))) &&
                       SUCCEEDED(parameter->GetParameter(42, &type, nullptr, &size, 0)) && type == 1 && size > 1;
    if (parameter)
        parameter->Release();
    Record(asked ? "host given" : "host given (no answer)");
    return S_OK;
}
#endif
