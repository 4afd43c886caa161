#include "platform/user/FileDialogs.h"

#include "platform/com/Com.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/ComboBox.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/Edit.h"
#include "platform/user/ListBox.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Styles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDialogClass = "TevFileDialog";
constexpr int kList = 100, kName = 101, kFilter = 102, kFolder = 103, kPlaces = 104, kDescription = 105, kExtra = 106;
constexpr int kFirstInformationLine = 107; // one static a line
constexpr int kPlacesWidth = 120;
constexpr size_t kMaxPath = 260;

std::mutex g_mutex;
FileDialogAnswer g_answer;
FileDialogTexts g_texts;
thread_local DWORD t_lastError = 0;

std::vector<std::string> Split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool Matches(const std::string& name, const std::string& patterns)
{
    for (const std::string& p : Split(patterns, ';'))
        if (!p.empty() && (p == "*.*" || fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0))
            return true;
    return false;
}

// The window's state while it runs.
struct Chooser {
    FileDialogRequest* request = nullptr;
    FileDialogTexts texts;
    std::string folder;
    std::string wildcard;            // typed into the name field
    std::vector<std::string> places; // those that exist, in the list's order
    std::vector<std::string> chosen;
    std::string typedPath; // the folder path as typed, before its completion
    int informationLines = 0;
    bool completing = false;
    bool done = false;
    bool ok = false;
    HWND hwnd = nullptr;
};

struct Entry {
    std::string name;
    bool folder;
};

std::vector<Entry> List(const Chooser& c)
{
    std::vector<Entry> entries;
    std::error_code ec;
    std::string patterns = !c.wildcard.empty() ? c.wildcard
                           : c.request->filters.empty()
                               ? "*"
                               : c.request->filters[static_cast<size_t>(c.request->filterIndex)].second;
    for (fs::directory_iterator it(c.folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        bool folder = it->is_directory(ec);
        const bool filesListed = c.request->kind != FileDialogRequest::Kind::Folder || !c.request->filters.empty();
        if (folder || (filesListed && Matches(name, patterns)))
            entries.push_back({name, folder});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    if (fs::path(c.folder).has_parent_path() && fs::path(c.folder) != fs::path(c.folder).root_path())
        entries.insert(entries.begin(), Entry{"..", true});
    return entries;
}

// A folder chooser's path field shows the folder it is in, ended with a
// separator, the caret at its end.
void ShowFolderInPath(Chooser& c)
{
    HWND field = GetDlgItem(c.hwnd, kName);
    if (c.request->kind != FileDialogRequest::Kind::Folder || !c.request->completeFolder || !field)
        return;
    std::string text = c.folder;
    if (text.empty() || text.back() != '/')
        text += '/';
    c.completing = true; // the folder's own text completes nothing
    SetWindowText(field, text.c_str());
    SendMessage(field, EM_SETSEL, text.size(), text.size());
    c.completing = false;
    c.typedPath = text;
}

void Fill(Chooser& c)
{
    ShowFolderInPath(c);
    HWND list = GetDlgItem(c.hwnd, kList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const Entry& e : List(c)) {
        std::string shown = e.folder ? "[" + e.name + "]" : e.name;
        LRESULT i = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), e.folder ? 1 : 0);
    }
    SetDlgItemText(c.hwnd, kFolder, c.folder.c_str());
    if (c.request->informationLines) {
        const std::vector<std::string> lines = c.request->informationLines(c.folder);
        for (int i = 0; i < c.informationLines; ++i)
            SetDlgItemText(c.hwnd, kFirstInformationLine + i, size_t(i) < lines.size() ? lines[size_t(i)].c_str() : "");
    }
}

void Enter(Chooser& c, const std::string& name)
{
    fs::path next = name == ".." ? fs::path(c.folder).parent_path() : fs::path(c.folder) / name;
    std::error_code ec;
    if (fs::is_directory(next, ec)) {
        c.folder = fs::weakly_canonical(next, ec).string();
        Fill(c);
    }
}

std::string ItemName(HWND list, int i, bool* folder)
{
    char text[kMaxPath * 2] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    *folder = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) != 0;
    std::string name = text;
    return *folder ? name.substr(1, name.size() - 2) : name;
}

// A typed name as a path: one with a drive letter ("D:\Track02.cda")
// through the drive map, a relative one in the folder shown.
fs::path TypedPath(const std::string& typed, const std::string& folder)
{
    if (typed.size() >= 2 && std::isalpha(static_cast<unsigned char>(typed[0])) && typed[1] == ':')
        return fs::path(ToNativePath(typed.c_str()));
    return fs::path(typed).is_absolute() ? fs::path(typed) : fs::path(folder) / typed;
}

// The message with the path in place of its "%s".
std::string Filled(std::string message, const std::string& path)
{
    if (const size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, path);
    return message;
}

// A name without an extension takes the current file type's first one.
fs::path WithTypeExtension(fs::path path, const FileDialogRequest& r)
{
    if (path.has_extension() || r.filters.empty())
        return path;
    const std::string pattern = Split(r.filters[static_cast<size_t>(r.filterIndex)].second, ';')[0];
    if (pattern.size() > 2 && pattern.rfind("*.", 0) == 0 && pattern.find_first_of("*?", 2) == std::string::npos)
        path += pattern.substr(1);
    return path;
}

std::string RightTrimmed(std::string text)
{
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

// The name changed: the description the file carries replaces the field's.
void Describe(Chooser& c)
{
    const FileDialogRequest& r = *c.request;
    const std::string typed = tev::user::WindowTextOf(GetDlgItem(c.hwnd, kName));
    if (!r.describe || r.descriptionLabel.empty() || typed.empty() || typed.find_first_of("*?") != std::string::npos)
        return;
    const fs::path path = WithTypeExtension(TypedPath(typed, c.folder), r);
    if (const std::string described = r.describe(path.string()); !described.empty())
        SetDlgItemText(c.hwnd, kDescription, described.c_str());
}

// Typing at the end of the path field completes the path.
void CompletePath(Chooser& c)
{
    if (c.completing)
        return;
    HWND field = GetDlgItem(c.hwnd, kName);
    const std::string text = tev::user::WindowTextOf(field);
    DWORD start = 0, end = 0;
    SendMessage(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const bool grew = text.size() > c.typedPath.size() && start == text.size();
    c.typedPath = text;
    // A path ending in a separator that names a folder opens that folder: a
    // drive's root ("E:\\") too, and a name in the folder shown.
    std::error_code ec;
    const fs::path typed = TypedPath(text, c.folder);
    if (!text.empty() && (text.back() == '/' || text.back() == '\\') && fs::is_directory(typed, ec)) {
        const std::string folder = fs::weakly_canonical(typed, ec).string();
        if (!ec && folder != c.folder) {
            c.folder = folder;
            Fill(c);
        }
    }
    if (!grew)
        return;
    const auto [completed, restStart] = c.request->completeFolder(text);
    if (completed == text)
        return;
    c.completing = true;
    SetWindowText(field, completed.c_str());
    SendMessage(field, EM_SETSEL, restStart, completed.size());
    c.completing = false;
}

// Enter in a folder chooser's path field: into the typed folder (made first
// when the request's preparation agrees), or else the text ended with a
// separator; true when the text ended with one already, so the key chooses.
bool EnterTypedFolder(Chooser& c)
{
    HWND field = GetDlgItem(c.hwnd, kName);
    const std::string typed = tev::user::WindowTextOf(field);
    if (typed.empty() || typed.back() == '/' || typed.back() == '\\')
        return true;
    const fs::path path = TypedPath(typed, c.folder);
    std::error_code ec;
    if (!fs::exists(path, ec) && c.request->prepareFolder && !c.request->prepareFolder(path.string()))
        return false;
    if (fs::is_directory(path, ec)) {
        c.folder = fs::weakly_canonical(path, ec).string();
        Fill(c); // the field shows the folder with its separator
        return false;
    }
    const std::string ended = typed + '/';
    c.completing = true; // the separator completes nothing
    SetWindowText(field, ended.c_str());
    SendMessage(field, EM_SETSEL, ended.size(), ended.size());
    c.completing = false;
    c.typedPath = ended;
    return false;
}

// OK: a folder typed or chosen is entered; a wildcard filters; a name is
// taken once the checks of the flags pass.
void Accept(Chooser& c)
{
    const FileDialogRequest& r = *c.request;
    HWND list = GetDlgItem(c.hwnd, kList);
    std::string typed = tev::user::WindowTextOf(GetDlgItem(c.hwnd, kName));
    if (r.kind == FileDialogRequest::Kind::Folder && !r.extraLabel.empty())
        c.request->extraText = tev::user::WindowTextOf(GetDlgItem(c.hwnd, kExtra));
    // A typed folder is taken; the path field's own text, the folder the
    // chooser is in, leaves the choice to the list.
    const fs::path typedPath = TypedPath(typed, c.folder);
    std::error_code same;
    if (r.kind == FileDialogRequest::Kind::Folder && !typed.empty() &&
        !fs::equivalent(typedPath, fs::path(c.folder), same)) {
        c.chosen = {typedPath.string()};
        c.ok = c.done = true;
        return;
    }
    if (r.kind == FileDialogRequest::Kind::Folder) {
        LRESULT i = SendMessage(list, LB_GETCURSEL, 0, 0);
        bool folder = false;
        std::string name = i >= 0 ? ItemName(list, static_cast<int>(i), &folder) : std::string();
        c.chosen = {name.empty() || name == ".." ? c.folder : (fs::path(c.folder) / name).string()};
        c.ok = c.done = true;
        return;
    }
    if (typed.find_first_of("*?") != std::string::npos) {
        c.wildcard = typed;
        Fill(c);
        return;
    }
    std::vector<std::string> names;
    if (!typed.empty())
        names.push_back(typed);
    else if (r.flags & OFN_ALLOWMULTISELECT) {
        int items[512];
        LRESULT n = SendMessage(list, LB_GETSELITEMS, 512, reinterpret_cast<LPARAM>(items));
        for (LRESULT k = 0; k < n; ++k) {
            bool folder;
            std::string name = ItemName(list, items[k], &folder);
            if (!folder)
                names.push_back(name);
        }
    }
    if (names.empty())
        return;
    std::vector<std::string> paths;
    std::error_code ec;
    const std::string caption = tev::user::WindowTextOf(c.hwnd); // the chooser's title
    for (std::string name : names) {
        fs::path path = TypedPath(name, c.folder);
        if (fs::is_directory(path, ec) && names.size() == 1) {
            c.folder = fs::weakly_canonical(path, ec).string();
            SetDlgItemText(c.hwnd, kName, "");
            Fill(c);
            return;
        }
        if (r.kind == FileDialogRequest::Kind::Save)
            path = WithTypeExtension(path, r);
        bool exists = fs::exists(path, ec);
        if ((r.flags & OFN_FILEMUSTEXIST) && !exists) {
            const std::string text = Filled(c.texts.fileNotFound, path.filename().string());
            MessageBox(c.hwnd, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if ((r.flags & OFN_PATHMUSTEXIST) && !fs::is_directory(path.parent_path(), ec)) {
            const std::string text = Filled(c.texts.pathNotFound, path.parent_path().string());
            MessageBox(c.hwnd, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if ((r.flags & OFN_OVERWRITEPROMPT) && exists) {
            const std::string text = Filled(c.texts.replaceFile, path.filename().string());
            const MessageBoxRequest question{
                text, caption, MB_ICONEXCLAMATION, {{IDYES, c.texts.yes}, {IDNO, c.texts.no}}, 0, 0, false};
            if (MessageBoxWithButtons(c.hwnd, question) != IDYES)
                return;
        }
        paths.push_back(path.lexically_normal().string());
    }
    if (!r.descriptionLabel.empty()) {
        const std::string description = RightTrimmed(tev::user::WindowTextOf(GetDlgItem(c.hwnd, kDescription)));
        if (r.acceptDescription && !r.acceptDescription(description))
            return;
        c.request->description = description;
    }
    c.chosen = paths;
    c.ok = c.done = true;
}

LRESULT CALLBACK ChooserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* c = reinterpret_cast<Chooser*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtr(hwnd, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CLOSE:
        if (c)
            c->done = true;
        return 0;
    case WM_COMMAND: {
        if (!c)
            return 0;
        WORD id = LOWORD(static_cast<DWORD>(wParam)), code = HIWORD(static_cast<DWORD>(wParam));
        HWND list = GetDlgItem(hwnd, kList);
        // Enter in a folder chooser's path field (the key leaves the focus
        // there; a click on OK takes it) first goes into the folder.
        const bool enterInPath = id == IDOK && lParam != 0 && c->request->kind == FileDialogRequest::Kind::Folder &&
                                 c->request->completeFolder && GetFocus() == GetDlgItem(hwnd, kName);
        if (id == IDOK && (!enterInPath || EnterTypedFolder(*c)))
            Accept(*c);
        else if (id == IDCANCEL)
            c->done = true;
        else if (id == kName && code == EN_CHANGE && c->request->kind == FileDialogRequest::Kind::Folder)
            CompletePath(*c);
        else if (id == kName && code == EN_CHANGE)
            Describe(*c);
        else if (id == kPlaces && code == LBN_SELCHANGE) {
            const LRESULT i = SendMessage(GetDlgItem(hwnd, kPlaces), LB_GETCURSEL, 0, 0);
            if (i >= 0 && static_cast<size_t>(i) < c->places.size())
                Enter(*c, c->places[static_cast<size_t>(i)]);
        } else if (id == kFilter && code == CBN_SELCHANGE) {
            c->request->filterIndex = static_cast<int>(SendMessage(GetDlgItem(hwnd, kFilter), CB_GETCURSEL, 0, 0));
            c->wildcard.clear();
            Fill(*c);
        } else if (id == kList && (code == LBN_DBLCLK || code == LBN_SELCHANGE)) {
            LRESULT i = SendMessage(list, LB_GETCARETINDEX, 0, 0);
            if (i < 0 || i >= SendMessage(list, LB_GETCOUNT, 0, 0))
                return 0;
            bool folder;
            std::string name = ItemName(list, static_cast<int>(i), &folder);
            if (code == LBN_DBLCLK && folder)
                Enter(*c, name);
            else if (!folder && c->request->kind != FileDialogRequest::Kind::Folder) {
                SetDlgItemText(hwnd, kName, name.c_str());
                if (code == LBN_DBLCLK)
                    Accept(*c);
            }
        }
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id)
{
    HWND child = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
}

// The label and the list of the file types, the current one chosen.
void FileTypeRow(const Chooser& c, int left, int y)
{
    Child(c.hwnd, "Static", c.texts.fileType.c_str(), 0, 10 + left, y + 4, 80, 16, -1);
    HWND filter = Child(c.hwnd, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 94 + left, y, 250, 150, kFilter);
    for (const auto& [label, patterns] : c.request->filters)
        SendMessage(filter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    SendMessage(filter, CB_SETCURSEL, static_cast<WPARAM>(c.request->filterIndex), 0);
}

bool RunWindow(HWND owner, FileDialogRequest& request, std::vector<std::string>* paths)
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ChooserProc;
        wc.lpszClassName = kDialogClass;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
    });
    Chooser c;
    c.request = &request; // the window notes the file type chosen
    {
        std::lock_guard lock(g_mutex);
        c.texts = g_texts;
    }
    const FileDialogTexts& texts = c.texts;
    std::error_code ec;
    c.folder = fs::is_directory(request.folder, ec) ? request.folder : fs::current_path(ec).string();
    bool folderOnly = request.kind == FileDialogRequest::Kind::Folder;
    const std::string& title = !request.title.empty()                          ? request.title
                               : folderOnly                                    ? texts.folderTitle
                               : request.kind == FileDialogRequest::Kind::Save ? texts.saveTitle
                                                                               : texts.openTitle;
    std::error_code placeError;
    for (const std::string& place : request.places)
        if (!place.empty() && fs::is_directory(place, placeError))
            c.places.push_back(place);
    const int left = c.places.empty() ? 0 : kPlacesWidth + 10;
    const bool described = !folderOnly && !request.descriptionLabel.empty();
    // A folder chooser's rows below its list: path, file type, extra field, lines.
    if (folderOnly && request.informationLines)
        c.informationLines = int(request.informationLines(c.folder).size());
    const int folderRows = (request.completeFolder ? 30 : 0) + (request.filters.empty() ? 0 : 30) +
                           (request.extraLabel.empty() ? 0 : 30) + 22 * c.informationLines;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
    RECT frame{0, 0, 440 + left, folderOnly ? std::max(330, 276 + folderRows) : 340 + (described ? 30 : 0)};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    c.hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME, kDialogClass, title.c_str(), style,
                            std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2),
                            std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2), width, height, owner, nullptr,
                            nullptr, &c);
    if (!c.hwnd)
        return false;
    if (!c.places.empty()) {
        HWND places = Child(c.hwnd, "ListBox", "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 10, 34,
                            kPlacesWidth, folderOnly ? 220 : 210, kPlaces);
        for (const std::string& place : c.places) {
            const std::string name = fs::path(place).filename().string();
            SendMessage(places, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((name.empty() ? place : name).c_str()));
        }
    }
    Child(c.hwnd, "Static", (folderOnly ? texts.folder : texts.lookIn).c_str(), 0, 10, 12, 60, 16, -1);
    Child(c.hwnd, "Static", "", SS_PATHELLIPSIS | SS_NOPREFIX, 74, 12, 356 + left, 16, kFolder);
    DWORD listStyle = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                      ((request.flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0u);
    HWND list = Child(c.hwnd, "ListBox", "", listStyle, 10 + left, 34, 420, folderOnly ? 220 : 210, kList);
    int y = folderOnly ? 264 : 254;
    if (!folderOnly) {
        Child(c.hwnd, "Static", texts.fileName.c_str(), 0, 10 + left, y + 4, 80, 16, -1);
        Child(c.hwnd, "Edit", request.fileName.c_str(), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 94 + left, y, 250, 22,
              kName);
        FileTypeRow(c, left, y + 30);
        if (described) {
            Child(c.hwnd, "Static", request.descriptionLabel.c_str(), SS_NOPREFIX, 10 + left, y + 64, 80, 16, -1);
            Child(c.hwnd, "Edit", request.description.c_str(), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 94 + left,
                  y + 60, 250, 22, kDescription);
        }
    }
    if (folderOnly) {
        int row = y;
        if (request.completeFolder) {
            Child(c.hwnd, "Static", (request.pathLabel.empty() ? texts.path : request.pathLabel).c_str(), SS_NOPREFIX,
                  10 + left, row + 4, 80, 16, -1);
            Child(c.hwnd, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 94 + left, row, 250, 22, kName);
            row += 30;
        }
        if (!request.filters.empty()) {
            FileTypeRow(c, left, row);
            row += 30;
        }
        if (!request.extraLabel.empty()) {
            Child(c.hwnd, "Static", request.extraLabel.c_str(), SS_NOPREFIX, 10 + left, row + 4, 80, 16, -1);
            Child(c.hwnd, "Edit", request.extraText.c_str(), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 94 + left, row,
                  250, 22, kExtra);
            row += 30;
        }
        for (int i = 0; i < c.informationLines; ++i, row += 22)
            Child(c.hwnd, "Static", "", SS_NOPREFIX, 10 + left, row + 2, 334, 16, kFirstInformationLine + i);
    }
    const std::string& okText = request.kind == FileDialogRequest::Kind::Save ? texts.save
                                : folderOnly                                  ? texts.ok
                                                                              : texts.open;
    Child(c.hwnd, "Button", okText.c_str(), BS_DEFPUSHBUTTON | WS_TABSTOP, 354 + left, y, 76, 24, IDOK);
    Child(c.hwnd, "Button", texts.cancel.c_str(), BS_PUSHBUTTON | WS_TABSTOP, 354 + left, y + 30, 76, 24, IDCANCEL);
    Fill(c);
    Describe(c);
    HWND focus = folderOnly && !request.completeFolder ? list : GetDlgItem(c.hwnd, kName);
    if (!tev::user::RunDialogLoop(c.hwnd, owner, focus, &c.done) || !c.ok)
        return false;
    *paths = c.chosen;
    return true;
}

bool Ask(HWND owner, FileDialogRequest& request, std::vector<std::string>* paths)
{
    FileDialogAnswer answer;
    {
        std::lock_guard lock(g_mutex);
        answer = g_answer;
    }
    return answer ? answer(request, paths) && !paths->empty() : RunWindow(owner, request, paths);
}

FileDialogRequest RequestOf(const OPENFILENAME& ofn, FileDialogRequest::Kind kind)
{
    FileDialogRequest r;
    r.kind = kind;
    r.title = ofn.lpstrTitle ? ofn.lpstrTitle : "";
    r.flags = ofn.Flags;
    for (const char* p = ofn.lpstrFilter; p && *p;) {
        std::string label = p;
        p += label.size() + 1;
        std::string patterns = p;
        p += patterns.size() + 1;
        r.filters.emplace_back(label, patterns);
    }
    r.filterIndex = ofn.nFilterIndex > 0 && ofn.nFilterIndex <= r.filters.size()
                        ? static_cast<int>(ofn.nFilterIndex) - 1
                        : 0;
    std::string proposed = ofn.lpstrFile ? std::string(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile)) : "";
    fs::path p(proposed);
    if (p.has_parent_path()) {
        r.folder = p.parent_path().string();
        r.fileName = p.filename().string();
    } else {
        r.fileName = proposed;
    }
    if (r.folder.empty() && ofn.lpstrInitialDir)
        r.folder = ofn.lpstrInitialDir;
    return r;
}

// Writes the answer into the caller's buffers; false (FNERR_BUFFERTOOSMALL)
// when they cannot hold it.
bool Store(OPENFILENAME* ofn, const std::vector<std::string>& paths, int filterIndex)
{
    std::string out;
    if (paths.size() == 1) {
        out = paths[0];
        out += '\0';
    } else {
        out = fs::path(paths[0]).parent_path().string() + '\0';
        for (const std::string& p : paths)
            out += fs::path(p).filename().string() + '\0';
    }
    out += '\0';
    if (!ofn->lpstrFile || out.size() > ofn->nMaxFile) {
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            auto needed = static_cast<WORD>(std::min<size_t>(out.size(), 0xFFFF));
            std::memcpy(ofn->lpstrFile, &needed, 2);
        }
        t_lastError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn->lpstrFile, out.data(), out.size());
    fs::path first(paths[0]);
    size_t nameAt = paths.size() == 1 ? paths[0].size() - first.filename().string().size() : out.find('\0') + 1;
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    size_t dot = paths.size() == 1 ? paths[0].rfind('.') : std::string::npos;
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : 0);
    ofn->nFilterIndex = static_cast<DWORD>(filterIndex + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = first.filename().string();
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return true;
}

BOOL Choose(OPENFILENAME* ofn, FileDialogRequest::Kind kind)
{
    t_lastError = 0;
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME)) {
        t_lastError = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    FileDialogRequest request = RequestOf(*ofn, kind);
    std::vector<std::string> paths;
    if (!Ask(ofn->hwndOwner, request, &paths))
        return FALSE;
    return Store(ofn, paths, request.filterIndex);
}

} // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return Choose(ofn, FileDialogRequest::Kind::Open); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return Choose(ofn, FileDialogRequest::Kind::Save); }
DWORD CommDlgExtendedError() { return t_lastError; }

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info)
{
    if (!info)
        return nullptr;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Folder;
    request.title = info->lpszTitle ? info->lpszTitle : "";
    if (info->pidlRoot)
        request.folder = reinterpret_cast<const char*>(info->pidlRoot);
    std::vector<std::string> paths;
    if (!Ask(info->hwndOwner, request, &paths) || paths[0].size() >= kMaxPath)
        return nullptr;
    if (info->pszDisplayName) {
        std::string name = fs::path(paths[0]).filename().string();
        std::strncpy(info->pszDisplayName, name.c_str(), kMaxPath - 1);
        info->pszDisplayName[kMaxPath - 1] = 0;
    }
    // The list is the path itself, in memory the caller frees with CoTaskMemFree.
    auto* list = static_cast<char*>(CoTaskMemAlloc(paths[0].size() + 1));
    std::memcpy(list, paths[0].c_str(), paths[0].size() + 1);
    return reinterpret_cast<LPITEMIDLIST>(list);
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path)
{
    if (!list || !path)
        return FALSE;
    const char* text = reinterpret_cast<const char*>(list);
    size_t n = strnlen(text, kMaxPath);
    if (n >= kMaxPath)
        return FALSE;
    std::memcpy(path, text, n + 1);
    return TRUE;
}

bool ChooseFiles(HWND owner, FileDialogRequest& request, std::vector<std::string>* paths)
{
    return paths && Ask(owner, request, paths);
}

std::vector<std::pair<std::string, std::string>> SplitFilterText(const std::string& filter)
{
    std::vector<std::pair<std::string, std::string>> filters;
    const std::vector<std::string> parts = Split(filter, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty())
            filters.emplace_back(parts[i], parts[i + 1]);
    return filters;
}

void SetFileDialogAnswer(FileDialogAnswer answer)
{
    std::lock_guard lock(g_mutex);
    g_answer = std::move(answer);
}

void SetFileDialogTexts(FileDialogTexts texts)
{
    std::lock_guard lock(g_mutex);
    g_texts = std::move(texts);
}
