// An installed program in a temporary HOME, XDG set-up and machine root,
// with an ini-file cache and a umask of 0 (so every mode checked is the
// one the program chose), registered as the application's configuration
// manager and program ini.
#pragma once

#include "core/ConfigurationManager.h"
#include "core/IniFile.h"
#include "core/Security.h"
#include "core/SpecialFolders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

// Hands out one given configuration manager.
class FixedConfigManFactory : public CConfigManFactory {
public:
    // The manager is borrowed: the factory neither copies nor deletes it, so it must outlive every
    // call to GetConfigurationManager.
    explicit FixedConfigManFactory(CConfigurationManager* m) : m_manager(m) {}
    CConfigurationManager* GetConfigurationManager() override { return m_manager; }

private:
    CConfigurationManager* m_manager;
};

class InstalledProgramTest : public ::testing::Test {
protected:
    using Factory = FixedConfigManFactory;

    void SetUp() override
    {
        tev::test::IsolateUserFolders(m_dir.Path());
        // The umask belongs to the whole process, so the old one is kept for TearDown to put back.
        m_oldMask = umask(0);
        InitIniFileCache();
        SetSharedAccessGroup(nullptr);
        std::filesystem::create_directories(m_dir.Path() / "prog");
        tev::test::WriteFileText(m_dir / "prog/tev4", "");
        tev::test::WriteFileText(m_dir / "prog/Install.cfg",
                                 "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n");
        // The last folder repeats the ProgName written to Install.cfg above; change both together.
        m_content = m_dir / "machine/shared/ORVEX/TestProg/";
        std::filesystem::create_directories(m_content);
        // With the umask at 0, create_directories leaves new folders at 0777; only this innermost
        // one is narrowed to 0755.
        chmod(m_content.c_str(), 0755);
        m_manager = std::make_unique<CConfigurationManager>((m_dir / "prog/tev4").c_str());
        m_factory = std::make_unique<Factory>(m_manager.get());
        SetConfigManFactory(m_factory.get());
        m_ini = std::make_unique<CProfileProgramIni>(m_dir / "prog/tev4.ini");
        SetProgramIniAccess(m_ini.get());
    }
    void TearDown() override
    {
        SetProgramIniAccess(nullptr);
        // Comes before the manager is destroyed, because m_factory lives on until the fixture goes
        // and still holds the raw pointer.
        SetConfigManFactory(nullptr);
        m_manager.reset();
        ShutdownIniFileCache();
        umask(m_oldMask);
    }
    std::string Root(const std::string& sub) const { return m_dir / sub; }
    static mode_t ModeOf(const std::string& path)
    {
        // lstat does not follow a symbolic link, so a link reports its own mode. On failure the
        // expectation fails and the zeroed struct gives 0.
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
        // 0644.
        return st.st_mode & 07777;
    }

    // Declared first and so destroyed last, after m_ini, which TearDown unregisters but does not
    // delete.
    tev::test::TempDir m_dir;
    std::string m_content;
    std::unique_ptr<CConfigurationManager> m_manager;
    std::unique_ptr<Factory> m_factory;
    std::unique_ptr<CProfileProgramIni> m_ini;
    mode_t m_oldMask = 0;
};
