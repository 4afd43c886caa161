// The pane's media database: logged in on first use, its category tree as
// the root of "db::" locations, the hint while it holds few files, the
// database search and the scanner programs that fill it.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/DatabaseTree.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "explorer/library/SearchDialog.h"
#include "explorer/library/SearchResults.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/UniButton.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/Read.h"
#include "shell/FlexReq.h"
#include "shell/UsageCounters.h"

#include "core/ProgramLaunch.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "platform/registry/Registry.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace {

constexpr int kFewDatabaseFiles = 100;
constexpr const char* kDatabaseTraceFile = "zqDataBase.log";
constexpr const char* kFewEntriesKey = "TEXT_DONT_SHOW_TOO_LITTLE_DATABASE_ENTRIES";
constexpr UINT IDS_DATABASE_LOGIN_FAILED = 6368;
constexpr UINT IDS_FEW_DATABASE_ENTRIES = 6369;
constexpr UINT IDS_OK = 2719;
constexpr UINT IDS_NOTHING_FOUND = 6342;
constexpr UINT IDS_SEARCH_RESULTS = 6441;
constexpr DWORD kHintStyle = 0x402400;
constexpr const char* kMusicScannerKey = "Software\\Orvex\\Common\\Database\\AudioScanner\\";
constexpr const char* kPictureScannerKey = "Software\\Orvex\\Common\\Database\\ImageScanner\\";
constexpr const char* kScannerArgument = "/mediascan";

// Once a login failed the process tries no more.
bool g_databaseAvailable = true;

// A string value of the machine's key; empty when it is absent.
std::string MachineValue(HKEY key, const char* name)
{
    // The buffer is filled with zeros and read with a bounded length below, because a registry
    // string may be stored without its terminator. A value too long for the buffer makes the query
    // fail and so counts as absent.
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return std::string(value, strnlen(value, sizeof value));
}

} // namespace

CDBTSWholeTree* CExplorerConfigEasy::CreateDatabaseTree() { return new (std::nothrow) CDBTSWholeTree; }

// True only when this call opened the database. An already open tree gives false just as a failed
// login does, so callers look at m_databaseTree and not at the result.
bool CExplorerConfigEasy::OpenDatabase()
{
    if (m_databaseTree || !g_databaseAvailable)
        return false;
    const int level = m_viewState ? m_viewState->databaseLogLevel : 0;
    // Zero means success here. A trace file is named only when the view state sets a log level
    // other than 0.
    if (zqdba::Login(level, level != 0 ? kDatabaseTraceFile : nullptr, 1) != 0) {
        (void)ShowMessageId(IDS_DATABASE_LOGIN_FAILED, 0);
        // The flag belongs to the process and not to this pane, so the message is not repeated by
        // later attempts.
        g_databaseAvailable = false;
        return false;
    }
    // LogoutDatabase goes by this flag, not by the tree.
    m_databaseLoggedIn = true;
    m_databaseTree.reset(CreateDatabaseTree());
    // With 99 files the hint appears, with 100 it does not; a count that failed is -1 and is
    // treated as few.
    if (CountDatabaseFiles() < kFewDatabaseFiles)
        (void)ShowFewDatabaseEntriesHint();
    return true;
}

IScanner* CExplorerConfigEasy::GetDatabaseScanner()
{
    // The result is ignored because the tree tells all that matters: it is still null after a
    // failed login, and the caller then gets a null scanner.
    if (!m_databaseTree)
        (void)OpenDatabase();
    return m_databaseTree ? m_databaseTree->CreateScanner() : nullptr;
}

// Counts only the files that meet the visible condition, and gives -1 when the condition, the read
// object or the count itself fails.
int CExplorerConfigEasy::CountDatabaseFiles()
{
    const zqdba::CReference<zqdba::IZQDBCondition> visible = VisibleFilesCondition();
    zqdba::IZQDBRead* read = nullptr;
    if (!visible || zqdba::CreateRead(visible.get(), &read) != 0 || !read)
        return -1;
    int32_t count = -1;
    // Reset, since a failed call may have left something else in count. The read object is
    // released on both outcomes.
    if (read->GetCount(&count) != 0)
        count = -1;
    read->Release();
    return count;
}

bool CExplorerConfigEasy::ShowFewDatabaseEntriesHint()
{
    CFlexReq hint(GetMainWindow(), 1);
    hint.SetTextId(IDS_FEW_DATABASE_ENTRIES);
    hint.SetButtonTextId(0, IDS_OK);
    hint.SetStyle(kHintStyle);
    (void)hint.SetHideMode(2, kFewEntriesKey);
    (void)hint.DoModal();
    return true;
}

bool CExplorerConfigEasy::SearchDatabase()
{
    CDBSearchDlg dialog(GetMainWindow());
    // The dialog gets a plain pointer; m_lastSearch remains the owner and is replaced only after
    // the dialog has closed. On the first search it is null.
    dialog.SetPreviousSearch(m_lastSearch.get());
    if (dialog.DoModal() != IDOK)
        return false;
    (void)CCRMSession::CountUse("DB_Explorer_search", "DATABASE", 0, 1, 0);
    // The scanner is taken out of the dialog, since it must outlive the dialog for the list and
    // the next search.
    std::unique_ptr<CDBSearchResultScanner> found(dialog.TakeResultScanner());
    if (!found)
        return false;
    // Kept even when it found nothing: it presets the next search.
    m_lastSearch = std::move(found);
    // Fetches one result merely to learn whether there are any; with none, the list keeps its
    // present contents.
    std::unique_ptr<IScannerResult> first(m_lastSearch->GetFirst());
    if (!first) {
        (void)ShowMessageId(IDS_NOTHING_FOUND, 0);
        return false;
    }
    // The probe is let go before the list is filled from the same scanner.
    first.reset();
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!active)
        return false;
    (void)active->Fill("", m_lastSearch.get());
    // Results come from many places, so no path kind applies and the path box shows a caption
    // instead of a location.
    SetCurrentPathKind(NoPathKind);
    CZQExplorerMainWindow* window = GetMainWindow();
    // The window, the box or its button may be missing; then the caption is left alone and the
    // search still counts as done.
    auto* box = window ? dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow("IDC_CBB_EXPPATH")) : nullptr;
    if (CZQ_UniButton* button = box ? box->GetButton() : nullptr)
        button->SetWindowText(StringTableText(IDS_SEARCH_RESULTS).c_str());
    return true;
}

bool CExplorerConfigEasy::StartMediaScanner(bool music)
{
    // Only the machine's key names the program, which users cannot write;
    // it runs from its argument vector, never through a shell.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, music ? kMusicScannerKey : kPictureScannerKey, 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    // The name only has to be present; what gets started is the path.
    const bool named = !MachineValue(key, "Name").empty();
    std::string path = MachineValue(key, "Path");
    RegCloseKey(key);
    if (!named || !IsProgramAtAbsolutePath(path))
        return false;
    // A local copy, because the argument vector needs writable characters. It and the path have to
    // last until posix_spawn returns.
    std::string argument = kScannerArgument;
    char* argv[] = {path.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closes descriptors from 3 up in the child, so it inherits standard input, output and error
    // but none of this program's open files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = -1;
    // The error comes back as the result and not in errno. The path is used as given, without a
    // search through PATH.
    const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    // The scanner runs on its own; nothing is left behind when it ends.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    // True means the scanner was started, not that it has finished or found anything.
    return true;
}

bool CExplorerConfigEasy::LogoutDatabase()
{
    if (!m_databaseLoggedIn)
        return false;
    // Cleared before the call, so a second logout returns false without reaching the database,
    // even if this one fails.
    m_databaseLoggedIn = false;
    return zqdba::Logout() == 0;
}
