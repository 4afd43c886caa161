// Arrangements of tones and silences built by hand for the export tests,
// the export of such an arrangement through the engine, and the reading of
// what was written by python's wave module.
#pragma once

#include "ModelFixture.h"
#include "ToneArrangement.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnit.h"
#include "export/Export.h"
#include "export/ExportUtilities.h"
#include "export/WavExport.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrame.h"
#include "pictures/FrameCache.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// A frame of one colour from the allocator, as a reader would deliver it.
inline IZQVideoFrame* FilledFrame(const VideoFrameInfo* wanted, IZQVideoAllocator* allocator, COLORREF color)
{
    IZQVideoFrame* frame = nullptr;
    if (!wanted || FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    FillDibRectColor(frame->GetFormat(), frame->GetBits(), color, nullptr);
    return frame;
}

// A reader's answer of mid grey for every frame.
inline IZQVideoFrame* GreyFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                                IZQVideoAllocator* allocator)
{
    return FilledFrame(wanted, allocator, 0x808080);
}

// What wavcheck.py reads of a wave file.
struct WaveReport {
    int channels = 0, bits = 0, rate = 0;
    long frames = -1, crossings = 0;
    std::vector<long> first, peak;
};

inline std::vector<long> JsonList(const std::string& json, const std::string& key)
{
    std::vector<long> values;
    const size_t at = json.find("\"" + key + "\": [");
    if (at == std::string::npos)
        return values;
    std::istringstream in(json.substr(json.find('[', at) + 1));
    long v;
    char comma;
    while (in >> v) {
        values.push_back(v);
        if (!(in >> comma) || comma != ',')
            break;
    }
    return values;
}

inline long JsonNumber(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::stol(json.substr(at + key.size() + 4));
}

inline WaveReport ReadWave(const std::string& path)
{
    const auto r = tev::test::RunPythonScript("export/wavcheck.py", {path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    WaveReport w;
    w.channels = static_cast<int>(JsonNumber(r.output, "channels"));
    w.bits = static_cast<int>(JsonNumber(r.output, "bits"));
    w.rate = static_cast<int>(JsonNumber(r.output, "rate"));
    w.frames = JsonNumber(r.output, "frames");
    w.crossings = JsonNumber(r.output, "crossings");
    w.first = JsonList(r.output, "first");
    w.peak = JsonList(r.output, "peak");
    return w;
}

// The folder the path setting "ExportDirectory" answers with, for tests
// that install ExportFolderSetting as the path setting.
inline std::string g_exportFolder;
inline bool ExportFolderSetting(const char* key, const char*, char* out, int size)
{
    if (std::strcmp(key, "ExportDirectory") != 0)
        return false;
    std::snprintf(out, static_cast<size_t>(size), "%s", g_exportFolder.c_str());
    return true;
}

class ExportFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        BuildDitherTable(1, 0.0);
        g_PlaySpeed = 1.0;
    }
    void TearDown() override
    {
        SetDiskFreeBytesProbe(nullptr);
        ModelFixture::TearDown();
    }

    // A WAV module set to channels, rate and per-channel mode.
    static IZQVideoExport* WavModule(uint32_t channels, uint32_t rate, uint32_t perChannel = 0)
    {
        IZQVideoExport* module = CreateWavExportModule();
        IZQStatus* status = nullptr;
        EXPECT_EQ(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)), S_OK);
        const uint32_t blob[3] = {channels, rate, perChannel};
        EXPECT_EQ(status->SetStatus(blob, sizeof blob, 0), S_OK);
        status->Release();
        return module;
    }

    // A configured, silent job of the whole project into path.
    static ExportParams Job(ProjektInfo* project, IZQVideoExport* module, const std::string& path)
    {
        ExportParams p;
        p.Clear();
        p.ep_pProject = project;
        p.ep_pExporter = module;
        p.SetFileName(path.c_str());
        p.ep_ullFlags = JOB_CONFIGURED | JOB_SILENT;
        return p;
    }
    // Runs that job through the export front end.
    static HRESULT ExportWith(ProjektInfo* project, IZQVideoExport* module, const std::string& path)
    {
        ExportParams p = Job(project, module, path);
        CExport front;
        return front.Export(&p);
    }
};
