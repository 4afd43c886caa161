// A machine for the media database of one program: HOME and the machine
// root lie in a temporary folder and "ServerPort" is a free loopback port;
// the first login starts the program's own instance. Checks read the
// database with isql-fb as the instance's administrator.
#pragma once

#include "TestSupport.h"
#include "mediadb/DBConfig.h"
#include "platform/ibpp/ServerInstance.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tev::test {

inline bool HasDatabaseServer() { return std::filesystem::exists(fbinstance::ServerProgram()); }

// A loopback port nothing listens on.
inline int FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// The machine's database server listens on a free loopback port: tests side
// by side each start their own, and one on the default port would leave
// the others' logins waiting for a server that is not theirs. The port.
inline int UseFreeDatabasePort()
{
    const int free = FreeLoopbackPort();
    uint32_t port = static_cast<uint32_t>(free);
    zqdba::RegSetValueDB("ServerPort", REG_DWORD, &port, sizeof port, HKEY_LOCAL_MACHINE);
    return free;
}

class MediaDbMachine {
public:
    void Prepare()
    {
        IsolateUserFolders(m_root.Path());
        m_port = UseFreeDatabasePort();
    }
    // Stops the instance's server by its pid.
    bool StopServer() const { return !HasDatabaseServer() || fbinstance::StopServer(zqdba::InstanceFolder()); }
    int Port() const { return m_port; }
    const std::filesystem::path& Root() const { return m_root.Path(); }

    // Runs SQL with isql-fb as the instance's administrator on a database
    // of the instance's server (none: the script names it); the output.
    std::string Isql(const std::string& database, const std::string& sql) const
    {
        std::string script = (m_root.Path() / "script.sql").string();
        WriteFileText(script, sql);
        setenv("ISC_USER", "SYSDBA", 1);
        setenv("ISC_PASSWORD", zqdba::AdministratorPassword().c_str(), 1);
        std::vector<std::string> command{"isql-fb", "-q", "-ch", "UTF8", "-i", script};
        if (!database.empty())
            command.push_back(fbinstance::ServerAddress(m_port) + ":" + database);
        CommandResult result = RunCommand(command);
        unsetenv("ISC_PASSWORD");
        return result.output;
    }

private:
    TempDir m_root;
    int m_port = 0;
};

} // namespace tev::test
