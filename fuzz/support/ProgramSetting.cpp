#include "ProgramSetting.h"

#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "shell/ProgramServices.h"
#include "shell/RequesterUiSink.h"
#include "titles/TitleEditor.h"
#include "titles/TitleText.h"

#include <cstdio>
#include <cstdlib>

namespace tev::fuzz {

void StartProgram()
{
    static HeadlessUiSink sink;
    static const bool started = [] {
        (void)Scratch();
        SetUiSink(&sink);
        // As the program without a display: the sink answers its requesters too.
        InstallRequesterUiSink(true);
        if (InstallProgramServices() != 1)
            return false;
        // The title editor a new title opens is closed with OK at once.
        SetTitleEditorWindow([](TitleEditSession& session) {
            if (PlayListEntry* title = session.Current())
                session.Confirm(title->ple_EndZeit - title->ple_StartZeit, nullptr);
        });
        return true;
    }();
    if (!started) {
        std::fprintf(stderr, "the program's services did not start\n");
        std::abort();
    }
}

ProjektInfo* NewArrangement()
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_TrackCount = 4;
    params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
    params.nsp_Bits = 16;
    params.nsp_Length = 1000;
    params.npp_Name = "arrangement.MVM";
    // Saved beside the input, never into the folder the replay runs in.
    static const std::string folder = (Scratch() / "").string();
    params.npp_Folder = folder.c_str();
    return CreateProjekt(&params, 0);
}

void CloseRoad()
{
    CloseAllProjects();
    DestroyTitleRichEdit();
}

} // namespace tev::fuzz
