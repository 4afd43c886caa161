// Loading the disc-maker module: the scripted module of the tests logs what
// it is handed and called with; the record and the table it dumps are read
// back by python's struct. Then the program's own module.
#include "tests/support/ModelFixture.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscMakerCallbacks.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"

#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "model/ObjectNumbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ScriptedModule(bool withInit = true)
{
    return tev::test::BinaryDir() + "/tests/disc/scripted_module/" +
           (withInit ? "scripted_discmaker.so" : "scripted_discmaker_noinit.so");
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The entry names the module was called with, in order.
std::vector<std::string> Entries(const std::string& log)
{
    std::vector<std::string> entries;
    for (const std::string& line : Lines(log))
        entries.push_back(line.substr(0, line.find(' ')));
    return entries;
}

class DiscMakerModuleTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        log = temp.Path().string() + "/calls.log";
        script = temp.Path().string() + "/script.txt";
        WriteScript("");
        ::setenv("TEV_DISC_SCRIPT", script.c_str(), 1);
    }
    void TearDown() override
    {
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscProjectRecord();
        ::unsetenv("TEV_DISC_SCRIPT");
        ModelFixture::TearDown();
    }
    void WriteScript(const std::string& lines) { std::ofstream(script) << "log " << log << "\n" << lines; }

    std::string log, script;
};

// Without the module the program runs on: set-up succeeds, nothing is
// loaded, and every disc entry gives its failure answer.
TEST_F(DiscMakerModuleTest, WithoutTheModuleEveryDiscEntryAnswersItsFailure)
{
    EXPECT_TRUE(InitDiscMakerFrom(temp.Path().string() + "/missing/rarazuvi.so", nullptr));
    EXPECT_FALSE(IsDiscMakerLoaded());
    EXPECT_FALSE(IsDiscMakerBusy());
    EXPECT_FALSE(SetDiscMakerTempDir("/tmp"));
    EXPECT_EQ(CreateVideoDiscForProject(nullptr, "Disc"), 0u);
    EXPECT_EQ(LoadDiscFromProjectChunk("x.MFI", reinterpret_cast<HMMIO>(1)), 0);
    EXPECT_NE(SaveDiscToProjectChunk("x.MFI", reinterpret_cast<HMMIO>(1), 0), 0);
    EXPECT_EQ(CreateDiscProject(1, "Disc", nullptr), nullptr);
    EXPECT_EQ(SaveDiscProjectThroughModule(nullptr, 0, nullptr), 0);
    EXPECT_EQ(LoadModuleDiscProject(0, "x.DIP", 0, nullptr), nullptr);
    // The disc project record exists all the same, named by default, in
    // the movie-project folder.
    ProjektInfo* disc = GetCurrentDiscProject();
    ASSERT_NE(disc, nullptr);
    EXPECT_TRUE(IsDiscProject(disc));
    EXPECT_EQ(std::string(disc->pi_FileName).rfind("Disco ", 0), 0u) << disc->pi_FileName;
    EXPECT_EQ(std::string(disc->pi_DirName), WithTrailingSlash(GetVipDirectory()));
}

// Only an absolute path is loaded: a module of that name in the work
// folder is never searched for.
TEST_F(DiscMakerModuleTest, ARelativeModulePathIsNeverLoaded)
{
    fs::copy_file(ScriptedModule(), temp.Path().string() + "/rarazuvi.so");
    KeptWorkDirectory kept;
    fs::current_path(temp.Path());
    EXPECT_TRUE(InitDiscMakerFrom("rarazuvi.so", nullptr));
    EXPECT_FALSE(IsDiscMakerLoaded());
    EXPECT_TRUE(Lines(log).empty());
}

// A module too old for the program hears of nothing but its end: one
// message, ExitDMDLL, unloaded, and the disc project has no video disc. The
// required version is taken.
TEST_F(DiscMakerModuleTest, AModuleTooOldGetsOnlyItsEndAndTheDiscProjectNoDisc)
{
    struct Case {
        const char* version;
        bool ready;
        std::vector<std::string> calls;
        uint32_t handle;
    };
    const Case cases[] = {
        {"0x20005", false, {"InitDMDLL", "GetDllVersionNr", "ExitDMDLL"}, 0},
        {"0x20006", true, {"InitDMDLL", "GetDllVersionNr", "SetTempDir", "CreateVideoDisc", "SetVideoDiscProp"}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        fs::remove(log);
        sink.Clear();
        WriteScript(std::string("version ") + c.version + "\n");
        EXPECT_EQ(InitDiscMakerFrom(ScriptedModule(), nullptr), c.ready);
        EXPECT_EQ(IsDiscMakerLoaded(), c.ready);
        EXPECT_EQ(Entries(log), c.calls);
        EXPECT_EQ(GetDiscProjectVideoDisc(GetCurrentDiscProject()), c.handle);
        const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
        EXPECT_EQ(boxes.size(), c.ready ? 0u : 1u);
        if (!c.ready && !boxes.empty()) {
            EXPECT_EQ(boxes[0].text, "Wrong version of RARAzuvi.dll");
        }
        ExitDiscMaker();
        UnloadDiscMakerModule();
        SetDiscProjectVideoDisc(GetCurrentDiscProject(), 0);
    }
}

// A module without InitDMDLL, or whose InitDMDLL fails, is released at once.
TEST_F(DiscMakerModuleTest, AModuleThatCannotStartIsReleasedWithoutFurtherCalls)
{
    EXPECT_FALSE(InitDiscMakerFrom(ScriptedModule(false), nullptr));
    EXPECT_FALSE(IsDiscMakerLoaded());
    EXPECT_TRUE(Lines(log).empty());

    WriteScript("answer InitDMDLL 3\n");
    EXPECT_FALSE(InitDiscMakerFrom(ScriptedModule(), nullptr));
    EXPECT_FALSE(IsDiscMakerLoaded());
    EXPECT_EQ(Entries(log), std::vector<std::string>{"InitDMDLL"});
}

// The record and the table as the module gets them, read by python: sizes,
// flags, the host identifier, the encoder flags and which words hold a
// callback.
TEST_F(DiscMakerModuleTest, TheInitRecordAndTheCallbackTableReachTheModuleAsLaidOut)
{
    ASSERT_TRUE(InitDiscMakerFrom(ScriptedModule(), nullptr));
    const tev::test::CommandResult check = tev::test::RunPythonScript("disc/check_init_record.py",
                                                                      {log + ".init", log + ".table"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const std::vector<std::string> lines = Lines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("caption=Orvex disc maker"), std::string::npos) << lines[0];
}

// The buffer conversion's word is filled only when the installation
// switches it on; a negative setting counts as off.
TEST_F(DiscMakerModuleTest, WordFortyEightFollowsTheBufferBurnSetting)
{
    CProfileProgramIni ini((temp.Path() / "tev4.ini").string());
    SetProgramIniAccess(&ini);
    for (const char* setting : {"0", "-1", "1"}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(WriteInstallationString(0xC0006, "Special", "UseDp4BufferBurn", setting));
        ASSERT_TRUE(InitDiscMakerFrom(ScriptedModule(), nullptr));
        std::vector<std::string> arguments{log + ".init", log + ".table"};
        if (std::string(setting) == "1")
            arguments.emplace_back("48");
        const tev::test::CommandResult check = tev::test::RunPythonScript("disc/check_init_record.py", arguments);
        EXPECT_EQ(check.exitCode, 0) << check.output;
        ExitDiscMaker();
        UnloadDiscMakerModule();
    }
    SetProgramIniAccess(nullptr);
}

// The file filter of a media kind: the import's extensions in place of the
// "%", every '|' a NUL; an unknown kind leaves the buffer alone.
TEST_F(DiscMakerModuleTest, TheFileFilterIsANulSeparatedListOfItsKind)
{
    char buffer[512];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CBGetFileFilter(4, buffer, sizeof buffer), 2);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(CBGetFileFilter(1, nullptr, 10), 1);

    ASSERT_EQ(CBGetFileFilter(1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "File video");
    // The patterns (none where no import module is loaded), then all files.
    const char* patterns = buffer + std::strlen(buffer) + 1;
    EXPECT_EQ(std::string(patterns).find('%'), std::string::npos) << patterns;
    const char* all = patterns + std::strlen(patterns) + 1;
    EXPECT_STREQ(all, "Tutti i file (*.*)");
    EXPECT_STREQ(all + std::strlen(all) + 1, "*.*");

    // A short buffer keeps its last byte for the end.
    char small[6];
    ASSERT_EQ(CBGetFileFilter(0, small, sizeof small), 0);
    EXPECT_EQ(std::string(small, 5), "File ");
    EXPECT_EQ(small[5], '\0');
}

// The text file opens with the desktop's opener, whose one argument is the
// path however it is written: no shell splits it.
TEST_F(DiscMakerModuleTest, ATextFileOpensWithThePathAsOneArgument)
{
    const std::string bin = temp.Path().string() + "/bin", seen = temp.Path().string() + "/seen.txt";
    fs::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << seen << "\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    const std::string name = temp.Path().string() + "/a \"b\"; touch " + temp.Path().string() + "/hacked.txt";
    EXPECT_EQ(CBShowTextFile(name.c_str()), 0);
    ASSERT_TRUE(tev::test::WaitUntil([&] { return Lines(seen).size() == 2u; }));
    EXPECT_EQ(Lines(seen), (std::vector<std::string>{"1", name}));
    EXPECT_FALSE(fs::exists(temp.Path().string() + "/hacked.txt"));
    EXPECT_EQ(CBShowTextFile(nullptr), 1);
    ::setenv("PATH", path.c_str(), 1);
}

// The program's module refuses a record shorter than it knows, and reads a
// name only within its field.
TEST_F(DiscMakerModuleTest, TheModuleRefusesShortRecordsAndReadsNamesWithinTheirField)
{
    void* module = ::dlopen((tev::test::BinaryDir() + "/app/rarazuvi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto create = reinterpret_cast<CreateVideoDiscFn>(::dlsym(module, "CreateVideoDisc"));
    const auto get = reinterpret_cast<GetVideoDiscPropFn>(::dlsym(module, "GetVideoDiscProp"));
    ASSERT_TRUE(create && get);
    TVideoDiscProp prop{};
    std::memset(prop.name, 'x', sizeof prop.name); // no end within the field
    prop.cbSize = sizeof prop - 1;
    EXPECT_EQ(create(&prop), 0u);
    EXPECT_EQ(create(nullptr), 0u);
    prop.cbSize = sizeof prop;
    const uint32_t disc = create(&prop);
    ASSERT_NE(disc, 0u);
    TVideoDiscProp back{};
    back.cbSize = sizeof back;
    ASSERT_EQ(get(disc, &back), 0);
    EXPECT_EQ(std::string(back.name), std::string(sizeof back.name - 1, 'x'));
    back.cbSize = sizeof back - 1;
    EXPECT_NE(get(disc, &back), 0);
    ::dlclose(module);
}

// A movie's file is given only for an open arrangement.
TEST_F(DiscMakerModuleTest, AMovieFilePathIsGivenOnlyForAnOpenArrangement)
{
    char buffer[64] = "untouched";
    ProjektInfo stranger{};
    EXPECT_EQ(CBGetMovieFilePath(nullptr, buffer, sizeof buffer), 5);
    EXPECT_EQ(CBGetMovieFilePath(&stranger, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "untouched");
}

// Time values: unit 0 counts 1/48000 s, any other unit is a position.
TEST_F(DiscMakerModuleTest, TimeValuesConvertByTheirUnit)
{
    ProjektInfo project{};
    project.pi_Periods = 44100;
    struct Case {
        int32_t unit;
        int64_t value;
        const ProjektInfo* project;
        int32_t position;
    } const cases[] = {
        {1, 12345, &project, 12345},
        {0, 48000, &project, 44100},
        {0, 48000, nullptr, 44100},
        {0, 96000, &project, 88200},
    };
    for (const Case& c : cases) {
        TDiscTime time{};
        time.unit = c.unit;
        time.value = c.value;
        EXPECT_EQ(DiscTimeToPosition(time, c.project), c.position) << c.unit << " " << c.value;
    }
    const TDiscTime back = PositionToDiscTime(44100, &project);
    EXPECT_EQ(back.unit, 0);
    EXPECT_EQ(back.value, 48000);
    EXPECT_EQ(PositionToDiscTime(777, nullptr).value, 777);
}

// A callback's exception becomes its result number and one trace line.
TEST_F(DiscMakerModuleTest, ACallbackExceptionBecomesItsResultNumber)
{
    struct Case {
        HRESULT code;
        int result;
    } const cases[] = {
        {E_ABORT, 4}, {HRESULT(0x80040006), 4}, {HRESULT(0x80040009), 10},
        {E_FAIL, 1},  {E_OUTOFMEMORY, 1},       {S_FALSE, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunModuleCallback("CBShowFrame", [&]() -> int { throw CInfoException(c.code); }), c.result)
            << std::hex << c.code;
    EXPECT_EQ(RunModuleCallback("CBShowFrame", [] { return 0; }), 0);
}

} // namespace
