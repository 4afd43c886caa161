// How a project gets its document window: the slot through which a new
// document takes over a project made or loaded by someone else, the
// registered document template, and the ways in: a new movie, and a loaded
// project shown in a window.
#pragma once

struct NewProjektParams;
struct ProjektInfo;
class CDocTemplate;
struct CRuntimeClass;
class CTev4Doc;
class CWinApp;

// What the next new document takes over: a project already made (the
// loader's), or else the parameters in GlobalNewProjekt when they are
// pending. Filled and cleared around the creation of a document.
struct PendingNewDocument {
    ProjektInfo* project = nullptr;
    bool parametersPending = false;
};
PendingNewDocument& GetPendingNewDocument();

// The template of project documents: made and added to the application by
// start-up (RegisterProjectDocTemplate), null before. While it is registered
// the framework's open command asks for a movie in the project folder.
CDocTemplate* RegisterProjectDocTemplate(CWinApp* app);
// The view class of the project windows, set by the views at start-up
// before the template is made; without one a project window has no view.
void SetProjectViewClass(const CRuntimeClass* viewClass);
const CRuntimeClass* GetProjectViewClass();
// The frame class of the project windows, set by the main frame before the
// template is made; without one it is the shell's own CTevMDIChildWnd.
void SetProjectFrameClass(const CRuntimeClass* frameClass);
CDocTemplate* GetProjectDocTemplate();
void ForgetProjectDocTemplate();

// A new movie with its document window: from the parameters given, or from
// the program's defaults for a new movie; start and end markers over the
// whole movie, snap on, a first undo copy. Null when no document was made.
ProjektInfo* CreateNewProjektDocument(const NewProjektParams* params, int mode, ProjektInfo* parent);
// A project (loaded, or made by another part) shown in a document window of
// its own; the document, or null when none could be made.
CTev4Doc* OpenProjektInDocument(ProjektInfo* project);
// The document that shows the project; null when none does.
CTev4Doc* FindProjektDocument(const ProjektInfo* project);
