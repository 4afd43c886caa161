#include "mediadb/DBAccessMap.h"

#include "mediadb/Collations.h"
#include "mediadb/DBConfig.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "platform/ibpp/ServerInstance.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Environment.h"
#include "platform/win32/Sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

namespace zqdba {

namespace fs = std::filesystem;

namespace {

constexpr int kInitWaitMs = 20000;
constexpr int kInitPollMs = 50;

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

bool LockWithin(int fd, int milliseconds)
{
    for (int waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += kInitPollMs) {
        if (waited >= milliseconds)
            return false;
        Sleep(kInitPollMs);
    }
    return true;
}

CDBAccessMap& GetDBAccessMap()
{
    static CDBAccessMap map;
    return map;
}

CDBAccessMap::~CDBAccessMap()
{
    for (const auto& [thread, access] : m_map) {
        std::ostringstream id;
        id << thread;
        DBTrace(1, "CDBAccessMap::~CDBAccessMap() Thread with ID " + id.str() +
                       " not called ZQDBLogout! Crashes may occur");
    }
    m_map.clear();
    if (m_aliveLock >= 0)
        close(m_aliveLock);
}

CDBAccess* CDBAccessMap::GetForThread()
{
    std::lock_guard guard(m_lock);
    auto& entry = m_map[std::this_thread::get_id()];
    if (!entry)
        entry = std::make_unique<CDBAccess>();
    return entry.get();
}

CDBAccess* CDBAccessMap::GetDBAccessPtr()
{
    std::lock_guard guard(m_lock);
    CDBAccess* access = GetForThread();
    if (access->IsConnected())
        return access;
    CHandleExceptionState state;
    for (;;) {
        try {
            VerifyDBFolder();
            if (m_password.empty())
                LookupPassword();
            if (m_password.empty())
                throw CIBPPExtensionException(kResultFailed, "empty", "CDBAccess::GetPasssword()");
            access->Connect(m_databaseFile, ServerHost(), m_password);
            CheckForInit(*access);
            return access;
        } catch (const IBPP::Exception& exception) {
            if (access->HandleException(exception, state) == 1 && state.CountRetry())
                continue;
            access->ReleaseDatabase();
            access->SetLastErrorText(state);
            throw CIBPPExtensionException(state.result < 0 ? state.result : kResultFailed, state.message.str(),
                                          "Unhandled on Construction");
        }
    }
}

int32_t CDBAccessMap::Logout()
{
    std::lock_guard guard(m_lock);
    return m_map.erase(std::this_thread::get_id()) ? 0 : 6;
}

int32_t CDBAccessMap::GetUserID(int32_t* id)
{
    try {
        *id = static_cast<int16_t>(GetDBAccessPtr()->GetUserID());
        return 0;
    } catch (const IBPP::Exception& exception) {
        DBTrace(1, std::string("CDBAccessMap::GetUserID : ") + exception.ErrorMessage());
        return kResultFailed;
    }
}

void CDBAccessMap::ForgetPassword()
{
    std::lock_guard guard(m_lock);
    m_password.clear();
}

void CDBAccessMap::VerifyDBFolder()
{
    std::lock_guard guard(m_lock);
    DBTrace(3, "CDBAccessMap::VerifyDBFolder");
    if (!m_databaseFile.empty())
        return;
    m_userDependent = ReadConfigDword("UserDependantDB", 0, HKEY_CURRENT_USER) != 0;
    if (m_userDependent) {
        m_userName = CurrentUserName();
        if (m_userName.empty())
            throw CIBPPExtensionException(kResultFailed, "Could not get user name!", "CDBAccessMap::VerifyDBFolder");
    }
    std::string folder;
    GetDBFolder(folder, m_userDependent ? m_userName : std::string());
    if (m_userDependent) {
        std::string common;
        GetDBFolder(common, {});
        if (fs::path(common) == fs::path(folder))
            throw CIBPPExtensionException(kResultFailed, "Could not create user dependant DB-File!",
                                          "CDBAccessMap::VerifyDBFolder");
    }
    // The folder value names the folder itself, final separator or not.
    m_databaseFolder = WithSlash(folder);
    m_databaseFile = m_databaseFolder + "orvex.fdb";
}

int32_t CDBAccessMap::GetDBFolder(std::string& folder, const std::string& userName)
{
    bool userDependent = !userName.empty();
    HKEY root = userDependent ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    folder = ReadConfigString("DBLocation", root);
    if (!folder.empty()) {
        char expanded[MAX_PATH] = {};
        ExpandEnvironmentStrings(folder.c_str(), expanded, sizeof expanded);
        folder = expanded;
        DBTrace(3, "CDBAccessMap::VerifyDBFolder got file: " + folder + " from registry");
        std::error_code error;
        if (fs::is_directory(folder, error))
            return 0;
    }
    DBTrace(3, "going to create new DB-file");
    char base[MAX_PATH] = {};
    SHGetFolderPath(nullptr, (userDependent ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA) | CSIDL_FLAG_CREATE, nullptr, 0,
                    base);
    if (!*base)
        throw CIBPPExtensionException(kResultFolderNotCreated, "could not create directory path", "VerifyDBFolder");
    folder = WithSlash(base) + (userDependent ? "ORVEX/Common/Database." + userName : "ORVEX/Common/Database") + "/";
    int32_t result = CheckDirectory(folder);
    if (result < 0)
        throw CIBPPExtensionException(result, "could not create directory " + folder, "VerifyDBFolder");
    // Shared by the users of the machine through its group, never by all.
    chmod(folder.c_str(), userDependent ? 0700 : 02770);
    return RegSetValueDB("DBLocation", REG_SZ, folder.c_str(), static_cast<DWORD>(folder.size() + 1), root);
}

int32_t CDBAccessMap::CheckDirectory(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\' || path.back() == ' '))
        path.pop_back();
    DBTrace(3, "CDBAccessMap::CheckDirectory going to find directory: " + path);
    std::error_code error;
    if (fs::is_directory(path, error))
        return 0;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && parent != fs::path(path)) {
        int32_t result = CheckDirectory(parent.string());
        if (result < 0)
            return result;
    }
    if (mkdir(path.c_str(), 0770) != 0 && errno != EEXIST) {
        DBTrace(1, "CreateDirectory " + path + " failed (second try), last error: " + std::to_string(errno));
        return errno == EACCES ? kResultAccessDenied : kResultFolderNotCreated;
    }
    return fs::is_directory(path, error) ? 0 : kResultFailed;
}

void CDBAccessMap::CheckForInit(CDBAccess& access)
{
    if (m_objectsVerified)
        return;
    // Serialises the cleanup and the verification between the processes of
    // the machine; the first process that finds no other one alive cleans up.
    int initLock = open((m_databaseFolder + "init.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0660);
    bool locked = initLock >= 0 && LockWithin(initLock, kInitWaitMs);
    if (!locked)
        DBTrace(1, "Unexpected error! Database was locked for more than 20 sec. for cleanup");
    try {
        if (m_aliveLock < 0)
            m_aliveLock = open((m_databaseFolder + "alive.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0660);
        if (m_aliveLock >= 0 && flock(m_aliveLock, LOCK_EX | LOCK_NB) == 0)
            access.CleanupDynamicObjects();
        if (m_aliveLock >= 0)
            flock(m_aliveLock, LOCK_SH);
        access.VerifyDBObjects();
        m_objectsVerified = true;
    } catch (...) {
        if (initLock >= 0)
            close(initLock);
        throw;
    }
    if (initLock >= 0)
        close(initLock);
}

void CDBAccessMap::LookupPassword()
{
    m_password = StoredUserPassword();
    if (!m_password.empty())
        return;
    // The user gets a new random password from the instance's administrator.
    // A server that is down (or an instance not made yet) fails the connect,
    // and the handling starts it.
    std::string administrator = AdministratorPassword();
    std::string password = fbinstance::RandomPassword(24);
    IBPP::Service service = IBPP::ServiceFactory(ServerHost(), "SYSDBA", administrator);
    service->Connect();
    try {
        service->AddUser("orvex", password);
    } catch (const IBPP::Exception&) {
        service->ModifyUser("orvex", password); // the user is there already
    }
    service->Disconnect();
    // Making the database file is a right that only SQL grants.
    IBPP::Database security = IBPP::DatabaseFactory(ServerHost(), InstanceFolder() + "security3.fdb", "SYSDBA",
                                                    administrator);
    security->Connect();
    IBPP::Transaction transaction = StartTransaction(security, IBPP::amWrite, IBPP::ilConcurrency);
    IBPP::Statement statement = IBPP::StatementFactory(security, transaction);
    statement->Execute("GRANT CREATE DATABASE TO USER orvex");
    statement.reset();
    transaction->Commit();
    security->Disconnect();
    if (!StoreUserPassword(password) || StoredUserPassword() != password)
        throw CIBPPExtensionException(kResultFailed, "The one who returned was not the one who had been gone",
                                      "GetDBAccessPtr");
    m_password = password;
}

std::string CDBAccessMap::GetCollation_intern(int index)
{
    if (index != 1)
        return {};
    std::lock_guard guard(m_lock);
    std::string name = ReadConfigString("Collation 1");
    if (name.empty())
        DBTrace(3, "CDBAccessMap::GetCollation_intern could not find collationCollation 1 in registry!");
    const CCollation& current = CCollations::Get().GetByACP();
    // Checked on every call, so that every call answers alike.
    if (!name.empty() && strcasecmp(name.c_str(), current.name) != 0)
        throw CIBPPExtensionException(
            kResultCodePageDiffers,
            "Datatbase cannot hold information in different codepages!\n\nCollation from registry  COLLATE " + name +
                "  does not match current codepage " + std::to_string(current.codePage) + " leading to collation " +
                current.name,
            "CDBAccessMap::GetCollation_intern");
    if (!m_collation.empty())
        return m_collation;
    if (name.empty()) {
        name = current.name;
        if (RegSetValueDB("Collation 1", REG_SZ, name.c_str(), static_cast<DWORD>(name.size() + 1),
                          HKEY_LOCAL_MACHINE) != 0)
            throw CIBPPExtensionException(kResultFailed, "Could not write collation from T_Filename to registry",
                                          "CDBAccessMap::GetCollation_intern");
    }
    m_collation = " COLLATE " + name + " ";
    return m_collation;
}

void DispatchEvents()
{
    if (CDBAccess* access = GetDBAccessMap().GetForThread())
        access->DispatchEvents();
}

int HandleDBException(const IBPP::Exception& exception, CHandleExceptionState& state)
{
    CDBAccess* access = GetDBAccessMap().GetForThread();
    if (!access)
        return 0;
    int answer = access->HandleException(exception, state);
    if (answer == 0)
        access->SetLastErrorText(state);
    return answer;
}

int32_t Login(int traceLevel, const char* traceFile, int append)
{
    OpenDBTrace(traceLevel, traceFile, append != 0);
    if (DBTraceAbove(3)) {
        time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        DBTrace(3, "\n************************************************\nCDBAccess::Login\nDate: " +
                       std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
                       std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" +
                       std::to_string(local.tm_min));
    }
    try {
        GetDBAccessMap().GetDBAccessPtr();
        return 0;
    } catch (const CIBPPExtensionException& exception) {
        return exception.Result();
    } catch (const IBPP::Exception&) {
        return kResultFailed;
    }
}

int32_t Logout() { return GetDBAccessMap().Logout(); }

} // namespace zqdba
