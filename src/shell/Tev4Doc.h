// The document of one project window: it holds the project (a movie or a
// wave project) that the window shows, ties the project's life to the
// window, and receives every command of the window through its command
// table (DocumentCommandTable.cpp). The project's data lives in the model;
// saving goes through the model's save functions, not through Serialize.
#pragma once

#include "platform/mfc/Document.h"

struct PlayListEntry;
struct ProjektInfo;
class CCmdUI;
class CWnd;

class CTev4Doc : public CDocument {
    DECLARE_DYNCREATE(CTev4Doc)
public:
    CTev4Doc() = default;
    ~CTev4Doc() override;

    ProjektInfo* GetProject() const { return m_pProject; }
    // The frame window a creator gives the document before it is
    // initialised; it becomes the project's frame window.
    void SetFrameToAttach(CWnd* frame) { m_pFrameToAttach = frame; }

    void Serialize(CArchive& archive) override;
    BOOL OnNewDocument() override;
    // Hands the file to the project loader, which shows the project in a
    // document of its own; this document is always discarded (FALSE).
    BOOL OnOpenDocument(const char* path) override;
    BOOL OnSaveDocument(const char* path) override;
    void OnCloseDocument() override;
    BOOL CanCloseFrame(CFrameWnd* frame) override;
    // Unsaved edits are counted by the project, not by the document's flag:
    // a project with changes asks whether to save them first.
    BOOL SaveModified() override;
    // The document takes the file's path (not into the recent files) and
    // hands the file to the mail program as an attachment.
    void SendFileByMail(const char* path);

    // The condition rule of the commands (CommandStateRules.cpp): without a
    // command state it guards a handler; 0 or 1.
    int EnableByCondition(CCmdUI* state, int condition, ProjektInfo* project, UINT id, PlayListEntry** object);

    // File, movie and save commands.
    int SaveMovie();
    int SaveMovieAs();
    int SaveDocumentChanges();
    int SaveDocumentAs(int mode);
    void NewMovie();
    void RemoveMovieFromProject();
    void CloseAllMovies();

private:
    ProjektInfo* m_pProject = nullptr;
    CWnd* m_pFrameToAttach = nullptr;

    DECLARE_MESSAGE_MAP()
};
