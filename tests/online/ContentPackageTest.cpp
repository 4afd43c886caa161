// Content packages and their task.ini: the interpreter's variables, its
// task kinds on a table of scripts (ini files read back with Python's
// configparser), and packages made with Python's zipfile, benign and
// hostile, installed into the program's content folder.
#include "ConfigTestFixture.h"
#include "TestSupport.h"

#include "core/HeadlessUiSink.h"
#include "online/ContentPackages.h"
#include "online/TaskIniParser.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

class ContentPackageTest : public InstalledProgramTest {
protected:
    // A zip of (name, text) entries made by Python.
    fs::path Package(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const fs::path path = m_dir.Path() / "packages" / name;
        fs::create_directories(path.parent_path());
        std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
        for (size_t i = 0; i < entries.size(); ++i)
            script += "z.writestr(sys.argv[" + std::to_string(2 + 2 * i) + "], sys.argv[" + std::to_string(3 + 2 * i) +
                      "])\n";
        script += "z.close()\n";
        std::vector<std::string> command{PythonInterpreter(), "-c", script, path.string()};
        for (const auto& [entry, text] : entries) {
            command.push_back(entry);
            command.push_back(text);
        }
        EXPECT_EQ(RunCommand(command).exitCode, 0);
        return path;
    }
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

std::string TitleScript(const std::string& tasks)
{
    return "[start]\ncount=1\nitem1=p\n[p]\n" + tasks;
}

} // namespace

TEST_F(ContentPackageTest, AgreedPackageUnpacksItsTitlesIntoTheContentFolder)
{
    const fs::path package = Package("Titoli.MTP", {{"task.ini", TitleScript("count=1\ntask1=t1\n[t1]\ntask=Deflate\n"
                                                                             "source=Titoli/*\ntarget=#installdir#\\\n")},
                                                    {"Titoli/benvenuto.txt", "Benvenuto"}});
    EXPECT_EQ(InstallContentPackage(package.c_str(), nullptr), 1);
    EXPECT_EQ(ReadFileText(fs::path(m_content) / "Titoli/benvenuto.txt"), "Benvenuto");
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::TwoButtons)[0].text.find("t1: Deflate"), std::string::npos);
}
