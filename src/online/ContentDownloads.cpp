// What arrives in the content catalogue: downloads whole or streamed,
// pictures saved from the page and selected text saved as a title take.
// Each file is written under a temporary name beside its target and
// renamed when complete, so that the folders never hold a part of a file.
#include "online/ContentBrowser.h"

#include "ResourceIds.h"
#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "editing/ExplorerFiles.h"
#include "editing/VirtClip.h"
#include "editing/WaveProjektObjects.h"
#include "import/InfoZip.h"
#include "model/Queries.h"
#include "online/ContentPackages.h"
#include "online/HtmlParser.h"
#include "online/OnlineHelpers.h"
#include "online/PageDocument.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/TakeFiles.h"
#include "shell/FileRequesters.h"
#include "shell/UsageCounters.h"
#include "titles/TitleCaptions.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;
using namespace zqkeb;

namespace {

constexpr uint32_t kDownloadFileAction = 8;

// An empty path, a missing one and a plain file all give false; a link to a folder counts as a
// folder.
bool IsFolder(const std::string& path)
{
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The extension is compared with its dot and without regard to case, so "song.mp3" matches ".MP3".
// Only the last extension counts, and a name such as ".zip" has none, as its leading dot makes it
// all stem.
bool DownloadExtensionIs(const std::string& name, std::initializer_list<const char*> extensions)
{
    const std::string extension = fs::path(name).extension().string();
    for (const char* e : extensions)
        if (strcasecmp(extension.c_str(), e) == 0)
            return true;
    return false;
}

// A new empty file beside the target that only this program knows.
std::string MakeDownloadTemporary(const std::string& target, int* fd)
{
    // For /music/a.mp3 the pattern is /music/.a.mp3.part-XXXXXX, and mkstemp replaces the six X
    // with characters that make it unique. Being in the target's own folder keeps both on one file
    // system, which rename needs.
    std::string pattern = fs::path(target).parent_path().string() + "/." + fs::path(target).filename().string() +
                          ".part-XXXXXX";
    *fd = mkstemp(pattern.data());
    // An empty name means failure. Otherwise the caller owns both the open descriptor and the
    // file, and must close the one and rename or delete the other.
    return *fd < 0 ? std::string() : pattern;
}

// The result carries a reference that the caller releases. The interface type and the id must
// belong together, because the pointer passes through void* and the compiler cannot check it.
template <class Interface>
Interface* QueryDownload(IUnknown* object, REFIID iid)
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return static_cast<Interface*>(found);
}

// The page document of the browser, with a reference, or null.
CPageDocument* BrowserDocument(IWebBrowser2* browser)
{
    IUnknown* document = nullptr;
    if (!browser || FAILED(browser->get_Document(&document)))
        return nullptr;
    // The page has a reference of its own from the query, so the document's can be released at
    // once, whether the query worked or not.
    auto* page = QueryDownload<CPageDocument>(document, IID_IPageDocument);
    document->Release();
    return page;
}

std::string CaptureTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The time goes into file names, so the format has no colons or slashes: 14:07:09 is written
    // as 14ore07-09.
    char text[64] = {};
    std::strftime(text, sizeof text, "%d-%m-%Y_%Hore%M-%S", &local);
    return text;
}

} // namespace

// Only the extension is looked at and the file need not exist, so callers ask with made-up names
// such as "test.jpg" or "x.TAK". An extension not listed, .WAV among them, gets the last download
// folder; the audio recording gets the music folder by asking with "Test.mp3".
std::string GetTargetFolderForFile(const std::string& fileName)
{
    if (DownloadExtensionIs(fileName, {".MTP"}))
        return GetBackupDownloadFolder();
    if (DownloadExtensionIs(fileName, {".MIS"}))
        return GetStoryDownloadFolder();
    if (DownloadExtensionIs(fileName, {".OGG", ".MPG", ".MP3", ".ZIP"}))
        return GetMusicDownloadFolder();
    if (DownloadExtensionIs(fileName, {".WMV", ".ZQV", ".ZQB", ".JPG", ".GIF", ".BMP"}))
        return GetPhotoVideoDownloadFolder();
    if (DownloadExtensionIs(fileName, {".TAK"}))
        return GetTextDownloadFolder();
    return GetLastDownloadDirectory();
}

std::string FileNameFromUrl(const std::string& address)
{
    return address.empty() ? std::string() : SafeFileNameOfUrl(address);
}

// A size of zero gives false, so a caller that does not know the size has to skip this test, as
// OnDownloadBegin does.
bool HasFreeSpaceFor(const std::string& path, uint64_t size)
{
    if (path.empty() || size == 0)
        return false;
    // A negative answer is refused before the cast, which would turn -1 into an enormous amount of
    // free space.
    const LONGLONG free = GetDriveFreeBytes(path.c_str());
    return free >= 0 && static_cast<uint64_t>(free) >= size;
}

// The name is built from a base, the page title and the time, joined by underscores. With a
// project saved as Trip and a page titled News it begins with Trip_News_.
std::string MakeCaptureFileName(IWebBrowser2* browser, const char* kind, const char* extension)
{
    std::string pageTitle;
    if (CPageDocument* page = BrowserDocument(browser)) {
        pageTitle = page->Title();
        page->Release();
    }
    // The base is the stem of the current project's file, else the page title, and the kind only
    // when there is neither.
    std::string base = kind;
    if (const ProjektInfo* project = GetMainFrameServices().GetCurrentProject(); project && project->pi_FileName[0])
        base = fs::path(project->pi_FileName).stem().string();
    else if (!pageTitle.empty())
        base = pageTitle;
    std::string name = base + " " + pageTitle + " " + CaptureTimeText() + extension;
    std::replace(name.begin(), name.end(), ' ', '_');
    char filtered[261] = {};
    std::strncpy(filtered, name.c_str(), sizeof filtered - 1);
    FilterFileNameChars(filtered, FileNameFilterMode::SingleName);
    return filtered;
}

// The result is 1 for any path that is not empty: it says that the file was taken up, not that an
// install or import worked. With TakeFilesSwitch off, a file that is no package just stays in its
// folder.
int CZqBrinlo::ProcessDownloadedFile(const std::string& path)
{
    if (path.empty())
        return 0;
    std::vector<std::string> files;
    // A plain .ZIP is refused by InstallContentPackage at once and so reaches
    // ExtractArchiveInPlace. Packages and archives are not put into the list, so the loop below
    // does not see them.
    if (IsContentPackageOrZip(path.c_str())) {
        if (!InstallContentPackage(path.c_str(), nullptr))
            ExtractArchiveInPlace(path);
    } else {
        files.push_back(path);
    }
    if (TakeFilesSwitch()) {
        for (const std::string& file : files) {
            if (fs::path(file).stem().empty() || fs::path(file).extension().empty() ||
                DownloadExtensionIs(file, {".MTP", ".ZIP", ".MIS"}))
                continue;
            ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
            // A take goes to the default track for its kind in the current project, or to track -1
            // when no project is open.
            if (DownloadExtensionIs(file, {".TAK"})) {
                HandleExplorerFileAction(file.c_str(), kDownloadFileAction,
                                         project ? GetDefaultTrackForFile(project, file.c_str()) : -1);
                continue;
            }
            const CFileType type(file.c_str());
            // Other files are handed on only when their type passes this test; the rest stay in
            // the download folder.
            if (type.m_TypeCode == 45 || type.m_TypeCode == 51 || IsTypeInSet(type.m_TypeCode))
                HandleExplorerFileAction(file.c_str(), kDownloadFileAction, -1);
        }
    }
    m_lastFile = path;
    return 1;
}

// The whole download arrives in one block of memory. A file of the same name is replaced without a
// question, unlike in OnDownloadBegin.
HRESULT CZqBrinlo::OnDataDownloaded(const char* address, const void* data, uint64_t size)
{
    if (!address || !data || size == 0)
        return E_INVALIDARG;
    produced = 1;
    const std::string name = FileNameFromUrl(address);
    const std::string folder = GetTargetFolderForFile(name);
    if (name.empty() || !IsFolder(folder))
        return E_FAIL;
    const std::string target = (fs::path(folder) / name).string();
    // The space is tested before the temporary file is made, so a full drive gives its own message
    // and leaves nothing behind.
    if (!HasFreeSpaceFor(folder, size)) {
        ShowMessageId(5412, 0);
        return E_FAIL;
    }
    int fd = -1;
    const std::string temporary = MakeDownloadTemporary(target, &fd);
    if (temporary.empty())
        return E_FAIL;
    // A short write counts as a failure, as the rest of the data would be missing.
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    // The order matters: close runs in every case, so the descriptor is not leaked, and the rename
    // happens only after a complete write. On any failure the temporary file is removed and the
    // target is left as it was.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return E_FAIL;
    }
    produced = static_cast<uint32_t>(ProcessDownloadedFile(target));
    return produced ? S_OK : E_FAIL;
}

// Opens a streamed download, which OnDownloadData fills and OnDownloadEnd completes. They share
// one set of stream members, so a stream still open from before is dropped first.
HRESULT CZqBrinlo::OnDownloadBegin(const char* fileName, uint64_t size)
{
    DropStream();
    // The prefix gives a bare file name the form of an address with a path, so it goes through the
    // same name filter as a real one.
    const std::string name = fileName ? SafeFileNameOfUrl(std::string("x/") + fileName) : std::string();
    if (name.empty())
        return E_INVALIDARG;
    const std::string folder = GetTargetFolderForFile(name);
    if (!IsFolder(folder))
        return E_FAIL;
    const std::string target = (fs::path(folder) / name).string();
    // The user decides before anything is opened; a refusal ends the download with E_FAIL and
    // keeps the old file.
    if (fs::exists(target)) {
        char question[1024] = {};
        std::snprintf(question, sizeof question, LoadStringChecked(5115).c_str(), name.c_str());
        if (!AskTwoButtons(question, 2719, 1583, MB_ICONEXCLAMATION))
            return E_FAIL;
        unlink(target.c_str());
    }
    // A size of zero is taken as unknown, and the test is skipped, since HasFreeSpaceFor would
    // refuse it.
    if (size != 0 && !HasFreeSpaceFor(folder, size)) {
        ShowMessageId(5412, 0);
        return E_FAIL;
    }
    int fd = -1;
    m_streamTemporary = MakeDownloadTemporary(target, &fd);
    if (m_streamTemporary.empty())
        return E_FAIL;
    m_stream = fdopen(fd, "wb");
    // A successful fdopen makes the stream the owner of the descriptor. When it fails the
    // descriptor is still ours to close, and DropStream deletes the temporary file.
    if (!m_stream) {
        close(fd);
        DropStream();
        return E_FAIL;
    }
    // Set last, since a path that is not empty is the sign of an open stream for OnDownloadData
    // and OnDownloadEnd. Both use m_stream without testing it further.
    m_streamPath = target;
    return S_OK;
}

HRESULT CZqBrinlo::OnDownloadData(const void* data, uint32_t length, void*)
{
    if (m_streamPath.empty())
        return E_FAIL;
    // A null block discards what has arrived. The call itself succeeds, but later data and end
    // calls fail, as the path is now empty.
    if (!data) { // the stream broke
        DropStream();
        return S_OK;
    }
    // Fewer bytes written than given ends the download; the full drive gets its own message.
    if (std::fwrite(data, 1, length, m_stream) != length) {
        if (errno == ENOSPC)
            ShowMessageId(5412, 0);
        DropStream();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CZqBrinlo::OnDownloadEnd()
{
    if (m_streamPath.empty())
        return E_FAIL;
    // The stream is buffered, so a write error may show only when it is closed. Closing therefore
    // comes before the rename, and its result decides whether the file may take its real name.
    const bool closed = std::fclose(m_stream) == 0;
    // Cleared straight after closing, so that DropStream does not close the stream a second time
    // on the failure path.
    m_stream = nullptr;
    const std::string target = m_streamPath;
    if (!closed || rename(m_streamTemporary.c_str(), target.c_str()) != 0) {
        DropStream();
        return E_FAIL;
    }
    // The temporary file now has its final name, so both names are forgotten before the file is
    // processed and a later DropStream finds nothing to remove.
    m_streamTemporary.clear();
    m_streamPath.clear();
    produced = static_cast<uint32_t>(ProcessDownloadedFile(target));
    return produced && closed ? S_OK : E_FAIL;
}

// Brings the stream back to its idle state from any point: it closes what is open, deletes the
// partial file and clears both names. A second call does nothing.
void CZqBrinlo::DropStream()
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    if (!m_streamTemporary.empty())
        unlink(m_streamTemporary.c_str());
    m_streamTemporary.clear();
    m_streamPath.clear();
}

// The embedded browser does the download, into the folder chosen by the picture's extension. S_OK
// says that the request was made; produced and the count change only when a file came of it.
HRESULT CZqBrinlo::SaveSelectedPicture(IUnknown* element)
{
    const std::string url = GetImageUrl(element);
    if (url.empty())
        return E_FAIL;
    auto* download = QueryDownload<IZqKEBFileDownload>(m_embedded, IID_IZqKEBFileDownload);
    if (!download)
        return E_FAIL;
    const std::string name = FileNameFromUrl(url), folder = GetTargetFolderForFile(name);
    HRESULT result = E_FAIL;
    if (!name.empty() && IsFolder(folder)) {
        auto request = std::make_unique<FileDownloadRequest>();
        // The zeroed structure keeps both strings terminated, as each copy stops one byte short of
        // its field.
        std::memset(request.get(), 0, sizeof *request);
        request->size = sizeof *request;
        request->one = 1;
        std::strncpy(request->address, url.c_str(), sizeof request->address - 1);
        std::strncpy(request->targetFolder, folder.c_str(), sizeof request->targetFolder - 1);
        request->subSize = 644;
        if (SUCCEEDED(download->DownloadFile(request.get())) && request->resultPath[0]) {
            produced = static_cast<uint32_t>(ProcessDownloadedFile(request->resultPath));
            CCRMSession::CountUse("PictureFileDownloaded", "EMBEDDED_BROWSER", 0, 1, 1);
        }
        result = S_OK;
    }
    download->Release();
    return result;
}

// The button has no element under the mouse, so one is built from the start of the page's
// selection and sent through the same command as the context menu.
void CZqBrinlo::OnSavePictureButton()
{
    CPageDocument* page = BrowserDocument(m_browser);
    if (!page)
        return;
    const int selected = page->SelectedPicture();
    // A negative index means that no picture is selected. The page is released before the message,
    // as this path returns early.
    if (selected < 0) {
        page->Release();
        ShowMessageText(LoadStringChecked(7964).c_str(), 0);
        return;
    }
    auto* element = new CPageElement(page, page->SelectionStart());
    OnContextCommand(ID_BRINLO_SAVE_PICTURE, element);
    CCRMSession::CountUse("PictureFileDownloaded", "EMBEDDED_BROWSER", 0, 1, 1);
    // The element was built on the page, so it is released first.
    element->Release();
    page->Release();
}

void CZqBrinlo::SaveText(const std::string& text)
{
    std::string path;
    if (SaveTextAsTitleObject(text, GetTargetFolderForFile("x.TAK"), &path)) {
        produced = static_cast<uint32_t>(ProcessDownloadedFile(path));
        CCRMSession::CountUse("TextDownloaded", "EMBEDDED_BROWSER", 0, 1, 1);
    }
}

// The text is copied out and the page released before any message or file dialog opens.
void CZqBrinlo::OnSaveTextButton()
{
    std::string text;
    if (CPageDocument* page = BrowserDocument(m_browser)) {
        text = page->SelectionText();
        page->Release();
    }
    if (text.empty()) {
        ShowMessageText(LoadStringChecked(7965).c_str(), 0);
        return;
    }
    SaveText(text);
}

// An empty result means that the user cancelled or refused to replace a file. After a yes the old
// file is deleted here, so the path returned is free to write.
std::string AskSaveFileName(UINT titleId, UINT filterId, const std::string& folder, const std::string& fileName)
{
    std::string path, start = folder, name = fileName;
    if (AskFileName(&path, titleId, &start, &name, filterId, 0) != 1 || path.empty())
        return {};
    if (fs::exists(path)) {
        char question[1024] = {};
        std::snprintf(question, sizeof question, LoadStringChecked(1642).c_str(),
                      ShortenPathForDisplay(path.c_str(), 40, true).c_str());
        if (!AskTwoButtons(question, 1643, 1583, MB_ICONEXCLAMATION))
            return {};
        unlink(path.c_str());
    }
    return path;
}

// The text becomes a title object in the temporary project of a CVirtClip, and that object is
// written as a take. The clip must outlive the saving, because the title belongs to its project.
// The path is of use only when the result is true.
bool CZqBrinlo::SaveTextAsTitleObject(const std::string& text, const std::string& folder, std::string* path)
{
    if (text.empty() || folder.empty() || !path)
        return false;
    CVirtClip clip;
    ProjektInfo* project = clip.GetProjekt();
    PlayListEntry* title = project ? CreateTitleFromText(project, text, "credits.tfx", 0) : nullptr;
    if (!title)
        return false;
    const std::string name = MakeCaptureFileName(m_browser, "Text", ".TAK");
    const std::string asked = AskSaveFileName(2708, 258, GetTargetFolderForFile(name), name);
    if (asked.empty())
        return false;
    // The extension is set in place in a fixed buffer; the zeroed last byte keeps a cut path
    // terminated.
    char taken[MAX_PATH] = {};
    std::strncpy(taken, asked.c_str(), sizeof taken - 1);
    SetExtensionTak(taken, true);
    const std::string chosen = taken;
    HMMIO file = mmioOpen(chosen.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    if (!file)
        return false;
    const int written = SaveObjectWithPreviewFrame(project, FindTrackOfObjectInProjekt(project, title), title,
                                                   chosen.c_str(), file);
    mmioClose(file, 0);
    *path = chosen;
    return written != 0;
}

// Runs what QueryContextCommand offers for the same ids. Saving a title from an element without
// text does nothing and still gives S_OK, while a picture passes on its own result.
HRESULT CZqBrinlo::OnContextCommand(int32_t command, IUnknown* element)
{
    if (command == 0 || !element)
        return E_INVALIDARG;
    switch (command) {
    case ID_BRINLO_SAVE_TITLE: {
        const std::string text = GetSelectionTextOfElement(element);
        if (!text.empty())
            SaveText(text);
        return S_OK;
    }
    case ID_BRINLO_SAVE_PICTURE: return SaveSelectedPicture(element);
    case ID_BRINLO_SNAPSHOT: OnWebsiteSnapshot(); return S_OK;
    case ID_BRINLO_SCREEN_RECORDING: OnScreenRecording(); return S_OK;
    case ID_BRINLO_AUDIO_RECORDING: OnAudioRecording(); return S_OK;
    default: return E_FAIL;
    }
}

// Text and picture commands depend on what the element holds; the capture commands need only an
// element.
HRESULT CZqBrinlo::QueryContextCommand(int32_t command, IUnknown* element)
{
    if (command == 0 || !element)
        return E_INVALIDARG;
    if (command == ID_BRINLO_SAVE_TITLE)
        return GetSelectionTextOfElement(element).empty() ? E_FAIL : S_OK;
    if (command == ID_BRINLO_SAVE_PICTURE)
        return GetImageUrl(element).empty() ? E_FAIL : S_OK;
    // The capture ids are tested as a range, so they must stay in one run from the snapshot to the
    // audio recording. An id added between them is offered at once and needs its own case in
    // OnContextCommand.
    return command >= static_cast<int32_t>(ID_BRINLO_SNAPSHOT) &&
                   command <= static_cast<int32_t>(ID_BRINLO_AUDIO_RECORDING)
               ? S_OK
               : E_FAIL;
}
