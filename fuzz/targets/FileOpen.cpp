// The program's file-open entry: the input opened as File > Open and the
// command line open it, under each name the open requester offers (a
// movie, a disc project, media files), the loader telling the kind from the
// name and the content in editing mode with its errors shown, in the
// started program. What it opened is closed again.
#include "FuzzInput.h"
#include "LoaderSetting.h"
#include "ProgramSetting.h"

#include "projectfiles/ProjectLoader.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const char* name : {"open.MVM", "open.MFI", "open.DIP", "open.HDP", "open.wav", "open.avi", "open.mpg"}) {
        const std::string path = tev::fuzz::WriteScratchFile(name, data, size);
        (void)LoadProject(path.c_str(), LOAD_MODE_EDIT, nullptr, LF_SHOW_ERRORS, 0, -1, 120.0f, nullptr);
        tev::fuzz::CloseAllProjects();
        std::remove(path.c_str());
    }
    return 0;
}
