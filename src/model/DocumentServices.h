// Services of the project documents of the application shell for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct DocumentServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"DocumentServices", 15, "project documents of the application shell"};

    // Empty: No document open, so no active project.
    SERVICE(GetActiveDocumentProjekt, ProjektInfo*(), nullptr);

    // The current project's frame rate; without a project 30000/1001 where
    // the country uses NTSC, else 25 (HookProjectFrameRate).
    // Empty: No current project: the PAL rate, never 0.
    SERVICE(GetProjectFrameRate, double(), 25.0);

    // The current project's sample rate; 48000 without one (HookProjectSampleRate).
    // Empty: No current project: the default sample rate.
    SERVICE(GetProjectSampleRate, int32_t(), 48000);

    // Empty: No document window to retitle.
    SERVICE(UpdateProjektTitleWindows, void(ProjektInfo* project));

    // The view window's title display takes the project's title text.
    // Empty: No view window shows a title.
    SERVICE(ShowProjectTitle, void(ProjektInfo* project, const char* title));

    // Empty: No frame window to close.
    SERVICE(CloseFrameWindow, void(ProjektInfo* project));

    // Empty: No document window to activate.
    SERVICE(ActivateMdiWindow, void(ProjektInfo* project));

    // Empty: No document whose path follows the save.
    SERVICE(SetDocumentPath, void(ProjektInfo* project));

    // A command of the main window's menu (33114: a new movie, which then
    // is the current project).
    // Empty: No main window takes the command; no new movie is made.
    SERVICE(SendMainWindowCommand, void(UINT command));

    // Empty: No document windows to tile.
    SERVICE(TileDocumentWindows, void());

    // A new movie with its document window made from parameters; null when
    // none was made.
    // Empty: No documents: no movie window can be made.
    SERVICE(CreateMovieDocument, ProjektInfo*(const NewProjektParams* params), nullptr);

    // Empty: No documents or views to refresh.
    SERVICE(UpdateProjectAfterChange, void(ProjektInfo* project, int first, int second, int redraw));

    // The loaded project's frame window comes to the top; its view takes
    // the input focus at the end of the load.
    // Empty: No frame window to raise.
    SERVICE(BringFrameToTop, void(ProjektInfo* project));
};

inline DocumentServices& GetDocumentServices() { return ServiceTable<DocumentServices>(); }
