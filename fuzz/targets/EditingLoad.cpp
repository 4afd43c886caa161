// A project loaded in editing mode into the arrangement the user works on,
// with the program's own start-up services (mixing, effects, video and
// export hooks), then the loaded project and the arrangement saved, as a
// user's save after the load does.
#include "FuzzInput.h"
#include "LoaderSetting.h"
#include "ProgramSetting.h"

#include "model/Projekt.h"
#include "projectfiles/ProjectLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("edit.MVM", data, size);
    if (ProjektInfo* arrangement = tev::fuzz::NewArrangement()) {
        if (ProjektInfo* loaded = LoadProject(path.c_str(), LOAD_MODE_EDIT, arrangement, LF_SHOW_ERRORS, 0, -1, 120.0f,
                                              nullptr))
            (void)SaveProjekt(loaded, 0);
        (void)SaveProjekt(arrangement, 0);
    }
    tev::fuzz::CloseAllProjects();
    return 0;
}
