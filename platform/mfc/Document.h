// Documents and document templates: a document holds the data its views
// show, is read and written through Serialize, and routes the commands its
// views do not handle; a template makes documents together with their frame
// and view (one frame per document for the multi-document template).
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/user/Menu.h"

#include <vector>

class CArchive;
class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

// What a frame needs to make its view: the view class and the document.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// POSITION cursors over the framework's own lists: the index + 1.
inline POSITION PositionOf(size_t index) { return reinterpret_cast<POSITION>(index + 1); }
inline size_t IndexOf(POSITION position) { return reinterpret_cast<uintptr_t>(position) - 1; }
// The element at the position (null past the end); the position moves on,
// to null after the last element.
template <class T>
T NextAt(const std::vector<T>& items, POSITION& position)
{
    size_t index = IndexOf(position);
    if (!position || index >= items.size()) {
        position = nullptr;
        return nullptr;
    }
    position = index + 1 < items.size() ? PositionOf(index + 1) : nullptr;
    return items[index];
}

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override; // leaves its template's list

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char* path, BOOL addToMru = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    // Views.
    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const { return m_views.empty() ? nullptr : PositionOf(0); }
    CView* GetNextView(POSITION& position) const;
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // Reading and writing.
    virtual void Serialize(CArchive& archive);
    virtual void DeleteContents() {}
    virtual BOOL OnNewDocument();
    // False when the file cannot be read or its data does not serialize.
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    // Closes every frame of the document and deletes it (with m_bAutoDelete).
    virtual void OnCloseDocument();
    // Whether the document may go: a modified document asks its user whether
    // to save the changes (Yes saves, No drops them, Cancel keeps it open).
    virtual BOOL SaveModified();
    // Saves to the path, or with none to the one the save chooser gives
    // (false when the user cancels it or the file cannot be written); with
    // `replace` the document takes the new path and title.
    virtual BOOL DoSave(const char* path, BOOL replace = TRUE);
    BOOL DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString()); }
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void OnChangedViewList(); // the last view gone closes the document

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(nullptr); }

    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    friend class CDocTemplate;
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    BOOL m_bModified = FALSE;

    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    // The menu and accelerators of the resource id go to the template's
    // frames; docStrings is "title\ndoc name\nnew name\nfilter\n.ext\n...".
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass, const char* docStrings = nullptr);
    ~CDocTemplate() override;

    BOOL GetDocString(CString& out, DocStringIndex index) const;
    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& position) const = 0;

    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
    // A new document (null path) or one read from the file, in a frame of
    // its own; null when it cannot be made or read.
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* document) = 0;
    virtual void CloseAllDocuments(BOOL endSession);
    BOOL SaveAllModified();

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;

protected:
    CString m_strDocStrings;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
    ~CMultiDocTemplate() override;

    void AddDocument(CDocument* document) override;
    void RemoveDocument(CDocument* document) override;
    POSITION GetFirstDocPosition() const override { return m_docs.empty() ? nullptr : PositionOf(0); }
    CDocument* GetNextDoc(POSITION& position) const override;
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* document) override;

private:
    std::vector<CDocument*> m_docs;
    UINT m_nUntitledCount = 0;
};
