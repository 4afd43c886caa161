// Video description files (.AVD) through their reader: once for a media
// project, whose markers, frame analysis, programme guide, recorded audio
// and reader record they fill, and once for a bare reader record.
#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "import/ReaderFrameBuffer.h"
#include "model/Projekt.h"
#include "projectfiles/VideoDescription.h"
#include "listeners/TvRecorderServices.h"

namespace {

FrameAnalysis g_analysis;
ProgramGuideRecord g_guide;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::SetUpLoading();
    GetTvRecorderServices().GetFrameAnalysis = [](ProjektInfo*) { return &g_analysis; };
    GetTvRecorderServices().GetProjektEpgInfo = [](ProjektInfo*) { return &g_guide; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string media = tev::fuzz::WriteScratchFile("clip.mpg", "media");
    tev::fuzz::WriteScratchFile("clip_mpg.AVD", data, size);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_Bits = 16;
    params.nsp_Length = 100;
    params.npp_Name = "clip.mpg";
    const std::string folder = tev::fuzz::Scratch().string() + "/";
    params.npp_Folder = folder.c_str();
    if (ProjektInfo* project = CreateProjekt(&params, CP_NO_OVERVIEWS)) {
        (void)LoadVideoDescriptionFile(project, nullptr, nullptr);
        DeleteProjekt(project);
    }
    ReaderFrameBuffer record{};
    (void)LoadVideoDescriptionFile(nullptr, media.c_str(), &record);
    DeleteReaderFrameBufferBlob(&record);
    g_analysis = {};
    g_guide = {};
    tev::fuzz::CloseAllProjects();
    return 0;
}
