// The online album in the pane: its access logged in at the first need,
// scanners of its levels for the lists, and the file commands on it (a new
// album, deleting its elements, files pasted into it).
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "explorer/library/OnlineAlbum.h"
#include "explorer/library/PathHistory.h"
#include "explorer/pane/ExplorerLocationBar.h"

#include "core/InstallationFiles.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "gui/core/Timers.h"
#include "shell/OnlineServices.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr DWORD kInstallationWebSettings = 0x3000b;
// The synchronisation interface of the album service when neither the
// settings nor the installation name one.
constexpr const char* kBuiltInSyncUrl = "https://album.tev4.org/sync/";
constexpr UINT IDS_NEW_ALBUM = 3514;
constexpr UINT IDS_DELETE_ONE_ELEMENT = 5346;
constexpr UINT IDS_DELETE_ELEMENTS = 5345;
constexpr UINT IDS_ALBUM_DELETE_YES = 1638;
constexpr UINT IDS_ALBUM_DELETE_NO = 1940;

// Each source is the fallback of the next: the built-in address, then the installation's web
// settings, then the program's own settings, which win. Without access to the latter the
// installation's value stands.
std::string AlbumSyncUrlSetting()
{
    const std::string fallback = ReadInstallationString(kInstallationWebSettings, "WEB", "SyncURL", kBuiltInSyncUrl);
    CProgramIniAccess* ini = GetProgramIniAccess();
    if (!ini)
        return fallback;
    char text[1024] = "";
    ini->ReadIniText("WEB", "SyncURL", fallback.c_str(), text, sizeof text);
    return text;
}

// A null entry and an item from another kind of scanner both give null, so callers have one case
// to test.
COAScannerElement* AlbumElementOf(const CZQExplorerFileEntry* entry)
{
    return entry ? dynamic_cast<COAScannerElement*>(entry->ScannerItem()) : nullptr;
}

// Also false for a null element and for one without a record, so callers can pass the result of a
// lookup untested.
bool IsAlbumElement(const COAScannerElement* element)
{
    return element && element->Record() && element->Record()->kind == zqkeb::AlbumEntryAlbum;
}

// The album the location shows, among the elements of its parent level:
// the one named by the location's last line.
COAScannerElement* FindShownAlbum(CZQExplorerScannerFactory* factory, const std::string& location,
                                  std::unique_ptr<IScannerResult>& holder)
{
    // The root has no parent level in which to look for it.
    if (!factory || location == "\\")
        return nullptr;
    IScanner* parent = factory->GetScanner(LocationParent(location));
    if (!parent)
        return nullptr;
    // Newlines part the levels, and trailing ones are dropped first: "Home\nTrips\n" becomes
    // "Home\nTrips", and the text after the last newline is "Trips". Without a newline
    // find_last_of gives npos, npos + 1 is 0, and the whole text stays.
    std::string shown = location;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    shown = shown.substr(shown.find_last_of('\n') + 1);
    // The holder owns the element at hand and frees the previous one at each step. The returned
    // pointer is therefore valid only as long as the caller keeps the holder. Of two elements with
    // the same name the first is taken.
    for (IScannerResult* result = parent->GetFirst(); result; result = parent->GetNext()) {
        holder.reset(result);
        const char* name = result->GetName();
        if (name && *name && shown == name)
            return dynamic_cast<COAScannerElement*>(result);
    }
    holder.reset();
    return nullptr;
}

} // namespace

// Tells whether the album can be used now, and may put up the login dialog on the way. After a
// failed login it also prepares the way back to the last place outside the album, which
// ReturnFromAlbum then takes.
bool CExplorerConfigEasy::ConnectAlbum()
{
    // The access object stays after a failed login, so the dialog is set just once.
    if (!m_onlineAlbum) {
        m_onlineAlbum = std::make_unique<COAScanner>(zqkeb::CreateAlbumComponent());
        m_onlineAlbum->SetLoginDialog([](zqkeb::KebCredentials* login, int32_t* save, int32_t) {
            return GetOnlineServices().AskAlbumLogin(login, save);
        });
    }
    if (m_onlineAlbum->LoggedIn())
        return true;
    // The user who just gave up is not asked again by the lists that follow
    // the one that asked, before the pane is back where it was.
    if (m_albumReturnTimerId != -1)
        return false;
    // The address is kept once found; a setting changed later is not read again while this member
    // is filled.
    if (m_onlineAlbumSyncUrl.empty())
        m_onlineAlbumSyncUrl = AlbumSyncUrlSetting();
    if (m_onlineAlbum->Login(m_onlineAlbumSyncUrl))
        return true;
    // The list asking is amid its browse, which its history has not taken
    // in yet: it goes back there once the browse is over.
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    // The history's current entry comes first; m_currentFolder stands in when there is no list, no
    // history or no entry.
    CZQExplorerPathHistory* history = list ? list->GetPathHistory() : nullptr;
    const CZQExplorerFileEntry* before = history ? history->GetCurrentEntry() : nullptr;
    const std::string back = before ? before->GetFullPath().GetString() : m_currentFolder;
    CZQTimerObject* timers = CZQTimerObject::GetInstance();
    // A place inside the album is no way back, since going there would need the login again. No
    // timer starts then, and the next call asks anew.
    if (timers && !back.empty() && PathKindOf(back.c_str()) != AlbumPath) {
        m_albumReturnLocation = back;
        if (m_albumReturnTimerId == -1)
            m_albumReturnTimerId = timers->AddTimer(1, this);
    }
    return false;
}

void CExplorerConfigEasy::ReturnFromAlbum()
{
    if (CZQTimerObject* timers = CZQTimerObject::GetInstance())
        (void)timers->RemoveTimer(static_cast<unsigned>(m_albumReturnTimerId));
    // Must be reset before Navigate: while the id is set, ConnectAlbum refuses without asking.
    m_albumReturnTimerId = -1;
    if (CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList())
        list->Navigate(m_albumReturnLocation.c_str());
}

// The caller owns the scanner and gets null when the login fails.
IScanner* CExplorerConfigEasy::GetAlbumScanner()
{
    return ConnectAlbum() ? m_onlineAlbum->CreateBaseScanner() : nullptr;
}

bool CExplorerConfigEasy::CloseOnlineAlbum() { return m_onlineAlbum && m_onlineAlbum->Logout(); }

// A click on another button logs the album out and always passes. For the album's own button the
// scanner is made just to see whether the login succeeds, and is deleted at once.
bool CExplorerConfigEasy::PassAlbumLogin(const std::string& buttonName)
{
    if (buttonName != "IDC_BUTTON_ONLINE_ALBUM") {
        (void)CloseOnlineAlbum();
        return true;
    }
    IScanner* album = GetAlbumScanner();
    delete album;
    return album != nullptr;
}

// True implies that the active list and m_onlineAlbum exist. The methods below use both on the
// strength of this answer.
bool CExplorerConfigEasy::IsAlbumShown()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list || !m_onlineAlbum || !m_onlineAlbum->LoggedIn())
        return false;
    return PathKindOf(list->GetCurrentPath()) == AlbumPath;
}

// A null entry stands for the first selected one.
COAScannerElement* CExplorerConfigEasy::GetAlbumElement(CZQExplorerFileEntry* entry)
{
    if (!IsAlbumShown())
        return nullptr;
    if (!entry) {
        CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
        entry = CZQExplorerZqtlcFileList::GetItemFileEntry(list->GetFirstSelectedItem());
    }
    return entry && !entry->GetFullPath().IsEmpty() ? AlbumElementOf(entry) : nullptr;
}

// The selected element is the parent, so with nothing suitable selected no album is made. An empty
// answer means that none was created; otherwise it is the new album's name.
std::string CExplorerConfigEasy::CreateOnlineAlbumFolder()
{
    const std::string name = LoadResStringDefault(IDS_NEW_ALBUM, "New Folder");
    const COAScannerElement* parent = GetAlbumElement(nullptr);
    return parent && m_onlineAlbum->CreateFolderOrAlbum(name, parent) ? name : std::string();
}

bool CExplorerConfigEasy::DeleteOnlineAlbumSelection()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQ_ZQTLCViewItem* first = IsAlbumShown() ? list->GetFirstSelectedItem() : nullptr;
    if (!first)
        return false;
    int selected = 0;
    for (CZQ_ZQTLCViewItem* item = first; item; item = list->GetNextSelectedItem(item))
        ++selected;
    char text[512];
    // A single element is named in the question, several are only counted. A single entry that is
    // no album element ends the command here, while among several it is passed over when the
    // elements are gathered.
    if (selected < 2) {
        COAScannerElement* element = AlbumElementOf(CZQExplorerZqtlcFileList::GetItemFileEntry(first));
        if (!element)
            return false;
        std::snprintf(text, sizeof text, LoadResString(IDS_DELETE_ONE_ELEMENT), element->GetName());
    } else
        std::snprintf(text, sizeof text, LoadResString(IDS_DELETE_ELEMENTS), long(selected));
    // An answer of 1 stands for the first button, the yes.
    if (AskTwoButtons(text, IDS_ALBUM_DELETE_YES, IDS_ALBUM_DELETE_NO, MB_ICONWARNING) != 1)
        return false;
    // The elements go before the list is read again.
    std::vector<COAScannerElement*> elements;
    for (CZQ_ZQTLCViewItem* item = first; item; item = list->GetNextSelectedItem(item))
        if (COAScannerElement* element = AlbumElementOf(CZQExplorerZqtlcFileList::GetItemFileEntry(item)))
            elements.push_back(element);
    bool deleted = false;
    for (COAScannerElement* element : elements)
        deleted = m_onlineAlbum->DeleteAlbumItem(element);
    return deleted;
}

bool CExplorerConfigEasy::UploadToOnlineAlbum(const std::vector<std::string>& files)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!IsAlbumShown() || files.empty())
        return false;
    // A selected album takes the files. With another element selected, or none, they go to the
    // album the list is in.
    if (COAScannerElement* selected = GetAlbumElement(nullptr); IsAlbumElement(selected))
        return m_onlineAlbum->UploadFiles(selected, files);
    // Has to outlive the upload, because it owns the element that FindShownAlbum returns.
    std::unique_ptr<IScannerResult> holder;
    COAScannerElement* shown = FindShownAlbum(GetScannerFactory(), list->GetCurrentPath().GetString(), holder);
    return shown && m_onlineAlbum->UploadFiles(shown, files);
}

// Leaves the path as it was unless the entry is an available file of the shown album, so the
// caller can preset it.
void CExplorerConfigEasy::GetEntryFilePath(CZQExplorerFileEntry* entry, std::string* path)
{
    if (!entry || !path || !IsAlbumShown() || !entry->IsFile())
        return;
    COAScannerElement* element = AlbumElementOf(entry);
    if (!element || !element->IsAvailable(true))
        return;
    // A location that is a file on disk is taken as it is; otherwise the element's own path is
    // given.
    const std::string location = entry->GetFullPath().GetString();
    *path = std::filesystem::is_regular_file(location) ? location : element->GetPath();
}
