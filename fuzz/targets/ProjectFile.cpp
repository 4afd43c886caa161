// Project files (the QOWA form: movie, sample, range, effect and object
// files) through the project-file reader, and as a movie through the
// program's loader, which also looks for the media the project names.
#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::SetUpLoading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("project.MVM", data, size);
    (void)LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION | LOAD_UNATTENDED);
    tev::fuzz::CloseAllProjects();
    ProjektInfo* movie = nullptr;
    (void)LoadProjectEx(&movie, path.c_str(), LOAD_MODE_STANDALONE, nullptr, 0, LO_UNATTENDED, -1, 120.0f, nullptr);
    tev::fuzz::CloseAllProjects();
    return 0;
}
