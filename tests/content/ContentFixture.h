// The shipped content made into a program folder of the test's own, with
// the engine of the content builders running for the loaders that read it
// back.
#pragma once

#include "TestSupport.h"

#include "content/ContentSession.h"
#include "content/ShippedContent.h"
#include "core/ConfigurationManager.h"
#include "core/SpecialFolders.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

// Every file below the folder with its bytes, by relative path.
inline std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[std::filesystem::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
}

// The names of the files that are not in both or differ, for a message
// that does not print every byte.
inline std::string DifferingFiles(const std::map<std::string, std::string>& a,
                                  const std::map<std::string, std::string>& b)
{
    std::string names;
    for (const auto& [name, bytes] : a)
        if (auto it = b.find(name); it == b.end() || it->second != bytes)
            names += name + " ";
    for (const auto& [name, bytes] : b)
        if (!a.count(name))
            names += name + " ";
    return names;
}

// Hands out the configuration manager of the test's program.
class ContentConfigManFactory : public CConfigManFactory {
public:
    explicit ContentConfigManFactory(CConfigurationManager* m) : m_manager(m) {}
    CConfigurationManager* GetConfigurationManager() override { return m_manager; }

private:
    CConfigurationManager* m_manager;
};

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.Ready());
        // Made in one folder and copied beside the program, as the build does,
        // with the text content and the installation file the program ships.
        ASSERT_TRUE(WriteShippedContent(session, made.string(), tev::test::BinaryDir() + "/RegModule"));
        for (const std::filesystem::path& from :
             {std::filesystem::path(tev::test::SourceDir() + "/resources/content"), made})
            std::filesystem::copy(from, program, std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(made); // nothing may lead back to where it was made
        std::filesystem::copy_file(tev::test::SourceDir() + "/resources/Install.cfg", program / "Install.cfg");
        std::ofstream(program / "tev4") << "";
        manager = std::make_unique<CConfigurationManager>((program / "tev4").c_str());
        factory = std::make_unique<ContentConfigManFactory>(manager.get());
        SetConfigManFactory(factory.get());
        programIni = std::make_unique<CProfileProgramIni>((program / "tev4.ini").string());
        SetProgramIniAccess(programIni.get());
    }
    void TearDown() override
    {
        SetProgramIniAccess(nullptr);
        SetConfigManFactory(nullptr);
        factory.reset();
        manager.reset();
    }
    std::filesystem::path Content() const { return program / kShippedContentFolder; }
    std::filesystem::path Titles() const { return Content() / "Titles"; }

    static std::map<std::string, std::string> Files(const std::filesystem::path& root) { return FilesBelow(root); }

    tev::test::TempDir dir;
    std::filesystem::path made = dir.Path() / "made";
    std::filesystem::path program = dir.Path() / "program";
    ContentSession session;
    std::unique_ptr<CConfigurationManager> manager;
    std::unique_ptr<ContentConfigManFactory> factory;
    std::unique_ptr<CProfileProgramIni> programIni;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};
