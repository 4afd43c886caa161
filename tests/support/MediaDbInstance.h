// The program's own database server instance for one test program: HOME
// and the machine root lie in a temporary folder, "ServerPort" is a free
// loopback port, and the first login starts the instance as the program
// does. The environment's TearDown stops that server by its pid. Checks
// read the database with isql-fb as the instance's administrator.
#pragma once

#include "TestSupport.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBConfig.h"
#include "platform/ibpp/ServerInstance.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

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

class MediaDbInstance : public ::testing::Environment {
public:
    void SetUp() override
    {
        IsolateUserFolders(m_root.Path());
        m_port = FreeLoopbackPort();
        uint32_t port = static_cast<uint32_t>(m_port);
        zqdba::RegSetValueDB("ServerPort", REG_DWORD, &port, sizeof port, HKEY_LOCAL_MACHINE);
    }
    void TearDown() override
    {
        if (HasDatabaseServer()) {
            EXPECT_TRUE(fbinstance::StopServer(zqdba::InstanceFolder()));
        }
    }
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

// The one instance of the test program.
inline MediaDbInstance* const gInstance = static_cast<MediaDbInstance*>(
    ::testing::AddGlobalTestEnvironment(new MediaDbInstance));

// Tests on the instance: skipped, saying why, when the server is absent.
class MediaDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HasDatabaseServer())
            GTEST_SKIP() << "the database server " << fbinstance::ServerProgram() << " is not installed";
    }
    void TearDown() override { zqdba::Logout(); }
};

} // namespace tev::test
