#include "platform/mfc/Document.h"

#include "platform/mfc/File.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <string>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {

// A message box over the main window, with the application's name.
int AskUser(const std::string& text, UINT type)
{
    CWnd* main = AfxGetMainWnd();
    CWinApp* app = AfxGetApp();
    return ::MessageBox(main ? main->m_hWnd : nullptr, text.c_str(), app ? app->m_pszAppName : "", type);
}

// The default document name where the template gives none.
constexpr const char* kUntitled = "Senza titolo";

} // namespace

// ---- CDocument ------------------------------------------------------------------------------

CDocument::~CDocument()
{
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title)
{
    m_strTitle = title ? title : "";
    for (CView* view : m_views)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(const char* path, BOOL)
{
    m_strPathName = path ? path : "";
    std::string full = m_strPathName.str();
    size_t slash = full.find_last_of("/\\");
    SetTitle(slash == std::string::npos ? full.c_str() : full.c_str() + slash + 1);
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& position) const { return NextAt(m_views, position); }

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    std::vector<CView*> views = m_views; // a view may close meanwhile
    for (CView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    DeleteContents();
    try {
        CArchive archive(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        archive.m_pDocument = this;
        Serialize(archive);
        archive.Close();
    } catch (const CFileException&) {
        DeleteContents();
        return FALSE;
    } catch (const CArchiveException&) {
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path)
{
    // Written beside the file first, so a failed save leaves the old file whole.
    std::string temp = std::string(path ? path : "") + ".saving";
    try {
        CFile file(temp.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store);
        archive.m_pDocument = this;
        Serialize(archive);
        archive.Close();
        file.Flush();
        file.Close();
        CFile::Rename(temp.c_str(), path);
    } catch (const CFileException&) {
        std::remove(temp.c_str());
        return FALSE;
    } catch (const CArchiveException&) {
        std::remove(temp.c_str());
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // the views going must not delete it meanwhile
    while (!m_views.empty()) {
        CView* view = m_views.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame)
            frame->DestroyWindow();
        else
            view->DestroyWindow();
        if (!m_views.empty() && m_views.front() == view)
            RemoveView(view); // a view that would not go
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    std::string prompt = "Salvare le modifiche a " + m_strTitle.str() + "?";
    switch (AskUser(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

BOOL CDocument::DoSave(const char* path, BOOL replace)
{
    std::string target = path ? path : "";
    if (target.empty()) {
        // The chooser offers the template's file type and the document's title.
        CString filterName, extension;
        std::string filter;
        if (m_pDocTemplate && m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName) &&
            m_pDocTemplate->GetDocString(extension, CDocTemplate::filterExt))
            filter = filterName.str() + "|*" + extension.str() + "|";
        const char* defaultExtension = extension.GetString();
        defaultExtension += *defaultExtension == '.';
        CFileDialog chooser(FALSE, *defaultExtension ? defaultExtension : nullptr, m_strTitle,
                            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.empty() ? nullptr : filter.c_str(),
                            AfxGetMainWnd());
        if (chooser.DoModal() != IDOK)
            return FALSE;
        target = chooser.GetPathName().str();
    }
    if (!OnSaveDocument(target.c_str())) {
        AskUser("Impossibile salvare " + target + ".", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (replace)
        SetPathName(target.c_str());
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Another frame of the document keeps it open.
    for (CView* view : m_views)
        if (view->GetParentFrame() != frame)
            return TRUE;
    return SaveModified();
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete)
        OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- CDocTemplate --------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass, const char* docStrings)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass),
      m_strDocStrings(docStrings ? docStrings : "")
{
    m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
    m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
}

CDocTemplate::~CDocTemplate()
{
    if (m_hMenuShared)
        ::DestroyMenu(m_hMenuShared);
}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const
{
    std::string all = m_strDocStrings.str();
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) {
            out.Empty();
            return FALSE;
        }
        ++start;
    }
    size_t end = all.find('\n', start);
    out = all.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str();
    return !out.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* document) { document->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* document) { document->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* document = object && object->IsKindOf(RUNTIME_CLASS(CDocument)) ? static_cast<CDocument*>(object) : nullptr;
    if (!document) {
        delete object;
        return nullptr;
    }
    AddDocument(document);
    return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other)
{
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = document;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = object && object->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(object) : nullptr;
    if (!frame) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible)
{
    frame->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    std::vector<CDocument*> documents;
    for (POSITION position = GetFirstDocPosition(); position;)
        documents.push_back(GetNextDoc(position));
    for (CDocument* document : documents)
        document->OnCloseDocument();
}

BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION position = GetFirstDocPosition(); position;)
        if (!GetNextDoc(position)->SaveModified())
            return FALSE;
    return TRUE;
}

// ---- CMultiDocTemplate ----------------------------------------------------------------------------

CMultiDocTemplate::~CMultiDocTemplate()
{
    for (CDocument* document : std::vector<CDocument*>(m_docs))
        delete document;
}

void CMultiDocTemplate::AddDocument(CDocument* document)
{
    CDocTemplate::AddDocument(document);
    m_docs.push_back(document);
}

void CMultiDocTemplate::RemoveDocument(CDocument* document)
{
    CDocTemplate::RemoveDocument(document);
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), document), m_docs.end());
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& position) const { return NextAt(m_docs, position); }

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    CDocument* document = CreateNewDocument();
    if (!document)
        return nullptr;
    BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE; // a failed frame must not delete it
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete document;
        return nullptr;
    }
    bool ok = path ? document->OnOpenDocument(path) : document->OnNewDocument();
    if (!ok) {
        frame->DestroyWindow(); // takes the document with its view
        return nullptr;
    }
    if (path)
        document->SetPathName(path);
    else
        SetDefaultTitle(document);
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* document)
{
    CString name;
    if (!GetDocString(name, docName))
        name = kUntitled;
    char title[300];
    std::snprintf(title, sizeof title, "%s%u", name.GetString(), ++m_nUntitledCount);
    document->SetTitle(title);
}
