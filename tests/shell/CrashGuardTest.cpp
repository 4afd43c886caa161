// The crash guard: helper processes (forked by the death tests) that fault
// on purpose, and the report, the rescue file and "CrashService.ini" they
// leave behind; the program exception path with its question.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"

#include "shell/CrashGuard.h"
#include "shell/CrashGuardDialog.h"
#include "shell/CrashGuardServices.h"
#include "shell/CrashReport.h"
#include "shell/CrashRescue.h"
#include "shell/SaveSampleBase.h"
#include "shell/SignalSafeText.h"
#include "shell/Tev4App.h"

#include "core/HeadlessUiSink.h"
#include "model/ObjectNumbers.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/ProgramThread.h"
#include "platform/win32/Sync.h"
#include "ResourceIds.h"
#include "listeners/DiscServices.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace tev::test;

namespace {

// 5 March 2027, 14:07:09 in Rome (13:07:09 UTC).
time_t FixedClock() { return 1804252029; }

// The disc project of the tests: its save writes a file where the project
// says, and notes its identity at that moment.
std::unique_ptr<ProjektInfo> g_disc;
// Written by SaveDisc for the tests that call the rescue in their own process. A save made in a
// forked helper changes only the helper's copy of these variables.
std::string g_savedAs;
bool g_savedNamed = false;
uint32_t g_savedState = 0;

// Gives null once g_disc has been reset, which reads as no open project.
ProjektInfo* CurrentDisc() { return g_disc.get(); }
bool SaveDisc(ProjektInfo* project, const char* path)
{
    g_savedAs = path;
    g_savedNamed = IsProjectNamed(project);
    g_savedState = project->pi_StateFlags;
    // The content carries the file name the project had during the save, so a rescue file can be
    // traced to its project after it has been renamed.
    WriteFileText(g_savedAs, "disc project " + std::string(project->pi_FileName));
    return true;
}
bool ThrowingSave(ProjektInfo*, const char*) { throw std::runtime_error("damaged"); }

// Causes real processor faults instead of calling raise(), so the handler receives a true signal
// code and the registers of the faulting instruction.
void Fault(int kind)
{
    switch (kind) {
    case SIGSEGV: *static_cast<volatile int*>(nullptr) = 1; break;
    case SIGFPE: {
#if defined(__x86_64__)
        // An integer division by zero that no optimiser can see through.
        asm volatile("xor %%ecx, %%ecx\n\tmov $1, %%eax\n\tcdq\n\tidiv %%ecx" ::: "eax", "ecx", "edx");
#else
        volatile int zero = 0;
        volatile int result = 1 / zero;
        (void)result;
#endif
        break;
    }
    // On x86 this compiles to the ud2 instruction, whose bytes 0f 0b are looked for in the report.
    case SIGILL: __builtin_trap(); break;
    }
}

// Recurses until the thread's stack runs out.
[[gnu::noinline]] int Overflow(int depth)
{
    // About 1 KB per call uses up a usual stack of a few megabytes after some thousand calls.
    // Being volatile, the array cannot be optimised away.
    volatile char frame[1024];
    frame[0] = char(depth);
    // Adding frame[0] after the call leaves work to do on return, so the recursion cannot be
    // turned into a loop that needs no stack. Starting from 1, the depth does not turn negative
    // before the stack ends.
    return depth < 0 ? 0 : Overflow(depth + 1) + frame[0];
}

DWORD OverflowingThread(void*) { return DWORD(Overflow(1)); }

class CrashGuardTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the steps below already use Root() and the crash folder.
        InstalledProgramTest::SetUp();
        setenv("TZ", "Europe/Rome", 1);
        // Makes the C library take up the new TZ. Rome is one hour ahead of UTC in early March, so
        // the reports show 14:07 for 13:07 UTC.
        tzset();
        std::snprintf(SaveSampleBase.ProgramText, sizeof SaveSampleBase.ProgramText, "%s", "Tev4 Test Edition");
        g_disc = std::make_unique<ProjektInfo>();
        g_disc->pi_Kind = PROJEKT_KIND_DISC;
        std::snprintf(g_disc->pi_FileName, sizeof g_disc->pi_FileName, "%s", "Urlaub.MFI");
        std::snprintf(g_disc->pi_DirName, sizeof g_disc->pi_DirName, "%s", Root("projects/").c_str());
        // A recognisable starting value: the rescue adds a flag to it for the save, and the tests
        // check that exactly 0x10 is back afterwards.
        g_disc->pi_StateFlags = 0x10;
        GetDiscServices().GetCurrentDiscProject = CurrentDisc;
        GetDiscServices().SaveDiscProjectCopy = SaveDisc;
        // With a fixed time, the rescue file's name and the report's header can be compared as
        // whole strings.
        SetCrashGuardClock(FixedClock);
        m_crash = GetCrashFolder(true);
    }
    void TearDown() override
    {
        // The guard goes first, while the disc services and the project it may use are still in
        // place.
        RemoveCrashGuard();
        SetCrashGuardClock(nullptr);
        GetDiscServices().GetCurrentDiscProject = nullptr;
        GetDiscServices().SaveDiscProjectCopy = nullptr;
        g_disc.reset();
        SaveSampleBase.ProgramText[0] = 0;
        InstalledProgramTest::TearDown();
    }
    // Reads the ini file through a script that prints one "Section.key=value" line per entry, and
    // returns these as a map such as "System.lastCrashModule" to "test_shell".
    std::map<std::string, std::string> ServiceIni()
    {
        std::map<std::string, std::string> values;
        const CommandResult dump = RunPythonScript("shell/dump_ini.py", {m_crash + "CrashService.ini"});
        EXPECT_EQ(dump.exitCode, 0) << dump.output;
        size_t start = 0;
        while (start < dump.output.size()) {
            const size_t end = dump.output.find('\n', start);
            const std::string line = dump.output.substr(start, end - start);
            // Splits at the first equals sign, so a value may contain further ones. A line without
            // any is skipped.
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
            // A last line without a newline ends the loop too: find gives npos, substr takes the
            // rest, and start moves to the end of the output.
            start = end == std::string::npos ? dump.output.size() : end + 1;
        }
        return values;
    }

    std::string m_crash;
};

} // namespace

TEST(CrashGuardPieces, ChecksumNamesAndSafeFormatting)
{
    TempDir dir;
    WriteFileText(dir / "abc", "abc");
    // The bytes 0x61, 0x62 and 0x63 add up to 0x126, and their indexes 0, 1 and 2 add 3, which
    // gives 0x129.
    EXPECT_EQ(FileChecksum((dir / "abc").c_str()), 0x129u);
    // The second block adds its bytes, their indexes and its offset 256.
    WriteFileText(dir / "blocks", std::string(256, '\0') + "\x01");
    // The 256 zero bytes count only by their indexes 0 to 255, in sum 32640. The last byte adds
    // its value 1 and the offset 256, which makes 32897.
    EXPECT_EQ(FileChecksum((dir / "blocks").c_str()), (0u + 255u * 256u / 2u) + 1u + 256u);
    EXPECT_EQ(FileChecksum((dir / "missing").c_str()), 0u);

    EXPECT_EQ(GetExceptionName(0xC0000005), "ACCESS_VIOLATION");
    EXPECT_EQ(GetExceptionName(0xC00000FD), "STACK_OVERFLOW");
    EXPECT_EQ(GetExceptionName(0x12345678), "UNKNOWN_EXCEPTION");
    // The signal alone does not decide the exception code: SIGFPE stands for an integer or a
    // floating-point division by zero, depending on the signal's code.
    const struct {
        int signal, code;
        uint32_t exception;
    } signals[] = {{SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGFPE, FPE_INTDIV, 0xC0000094},
                   {SIGFPE, FPE_FLTDIV, 0xC000008E},   {SIGILL, ILL_ILLOPC, 0xC000001D},
                   {SIGILL, ILL_PRVOPC, 0xC0000096},   {SIGBUS, BUS_ADRALN, 0x80000002}};
    for (const auto& row : signals)
        EXPECT_EQ(ExceptionCodeOfSignal(row.signal, row.code), row.exception) << row.signal << "/" << row.code;

    SignalSafeText text;
    const char* texts[] = {"mod"};
    const uint64_t numbers[] = {0x400000, 0x1234, 7, 0xC0000005};
    // Strings and numbers come from separate arrays, each used up in order. The last number,
    // 0xC0000005, is 3221225477 unsigned. %d takes it as a signed 32-bit value, and subtracting
    // 4294967296 gives -1073741819.
    text.Format("\"%s\" 0x%.8x 0x%.8x %02d%% %d", texts, 1, numbers, 4);
    EXPECT_STREQ(text.Data(), "\"mod\" 0x00400000 0x00001234 07% -1073741819");
    SignalSafeText full;
    for (int i = 0; i < 2000; ++i)
        full.Add('x');
    EXPECT_EQ(full.Size(), SignalSafeText::kCapacity) << "a long text is cut, never overrun";
}

TEST(CrashGuardPieces, LocalTimeWithoutTheLocale)
{
    // Across a leap day, a year end and before 1970.
    for (const time_t t : {time_t(1804252029), time_t(951782400), time_t(1767225599), time_t(-86401)})
        for (const long offset : {0L, 3600L, -18000L}) {
            // gmtime_r on the shifted time is the yardstick, as it does not depend on TZ. With
            // 3600 seconds added, the last second of 2025 becomes 00:59:59 on 1 January 2026. With
            // 18000 taken off, midnight of 29 February 2000 falls on the 28th.
            time_t shifted = t + offset;
            tm utc{};
            gmtime_r(&shifted, &utc);
            const CrashTime c = CrashTimeOf(t, offset);
            EXPECT_EQ(c.year, utc.tm_year + 1900) << t;
            EXPECT_EQ(c.month, utc.tm_mon + 1) << t;
            EXPECT_EQ(c.day, utc.tm_mday) << t;
            // Compares the time of day as one number of seconds, so a wrong carry between hours,
            // minutes and seconds shows up as well.
            EXPECT_EQ(c.hour * 3600 + c.minute * 60 + c.second, utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec);
        }
}

TEST_F(CrashGuardTest, RescueCopyLeavesTheOpenProjectAsItWas)
{
    // The stamp goes between name and extension, as day, month, year and then the time:
    // 05032027_140709.
    EXPECT_EQ(RescueFileName("Urlaub.MFI", FixedClock()), "Urlaub_Crash_05032027_140709.MFI");
    EXPECT_EQ(RescueFileName(".MFI", FixedClock()), ".MFI") << "no name part: the file's own name";

    const std::string saved = SaveCrashRescue(FixedClock());
    EXPECT_EQ(saved, m_crash + "Urlaub_Crash_05032027_140709.MFI");
    EXPECT_EQ(g_savedAs, saved);
    // These two values were noted in the middle of the save. For that moment the project counts as
    // named and has PI_STATE_KEEP_MOVIE_NAME added to its flags.
    EXPECT_TRUE(g_savedNamed);
    EXPECT_EQ(g_savedState, 0x10u | PI_STATE_KEEP_MOVIE_NAME);
    EXPECT_STREQ(g_disc->pi_FileName, "Urlaub.MFI");
    EXPECT_EQ(std::string(g_disc->pi_DirName), Root("projects/"));
    EXPECT_EQ(g_disc->pi_StateFlags, 0x10u);
    // The project had no name of its own before the rescue, so the mark set for the save must be
    // gone again.
    EXPECT_EQ(IsProjectNamed(g_disc.get()), 0);

    // A save that throws puts the project back all the same.
    GetDiscServices().SaveDiscProjectCopy = ThrowingSave;
    // The exception stays inside SaveCrashRescue, and the empty path tells the caller that there
    // is no copy.
    EXPECT_EQ(SaveCrashRescue(FixedClock()), "");
    EXPECT_EQ(g_disc->pi_StateFlags, 0x10u);
    EXPECT_STREQ(g_disc->pi_FileName, "Urlaub.MFI");

    // Without a disc project nothing is saved.
    GetDiscServices().GetCurrentDiscProject = nullptr;
    EXPECT_EQ(SaveCrashRescue(FixedClock()), "");
}

TEST_F(CrashGuardTest, FaultingHelperWritesTheReportAndRenamesTheAutosave)
{
    const std::string rescue = m_crash + "Urlaub_Crash_05032027_140709.MFI";
    for (const int signal : {SIGSEGV, SIGFPE, SIGILL}) {
        // Reports are appended and a rescue file would stay behind, so both are removed before
        // each fault. Otherwise the results of SIGSEGV could pass for those of SIGILL.
        std::filesystem::remove(m_crash + "Crash.log");
        std::filesystem::remove(rescue);
        // The statement runs in a child process. Its memory is lost with it, so the checks below
        // use the files it leaves. KilledBySignal also requires the guard to let the original
        // signal end the process instead of exiting by itself.
        EXPECT_EXIT(
            {
                InstallCrashGuard();
                RefreshCrashGuard();
                Fault(signal);
            },
            testing::KilledBySignal(signal), "");
        EXPECT_FALSE(std::filesystem::exists(m_crash + ".autosave/Urlaub.MFI")) << "renamed, not copied";
        ASSERT_TRUE(std::filesystem::exists(rescue)) << signal;
        EXPECT_EQ(ReadFileText(rescue), "disc project Urlaub.MFI");
    }

    // The last report: SIGILL.
    const std::string log = ReadFileText(m_crash + "Crash.log");
    const std::string rule(70, '-');
    // Searching backwards from position 0 can match only at the very start, so this says that the
    // log begins with the header. It holds because the log was removed before this last fault.
    EXPECT_EQ(log.rfind("\r\n\r\n" + rule + "\r\nTev4 Test Edition   05.03.2027  14:07\r\n" + rule + "\r\n", 0), 0u)
        << log.substr(0, 300);
    EXPECT_NE(log.find("nel modulo \"test_shell\" (Caricamento: 0x"), std::string::npos) << log.substr(0, 600);
    EXPECT_NE(log.find("\nException 0xc000001d: ILLEGAL_INSTRUCTION\r\n\r\n"), std::string::npos);
    EXPECT_NE(log.find("Main Thread   (ThreadID: "), std::string::npos);
    EXPECT_NE(log.find("  rip="), std::string::npos);
    EXPECT_NE(log.find(" > 0f 0b "), std::string::npos) << "the trap's own bytes under the instruction pointer";
    EXPECT_NE(log.find("\r\ntest_shell\t"), std::string::npos) << "the program file's line";
    // The inner search finds the heading and the outer one starts there, so the VmSize line must
    // come after it. Without the heading the outer search starts at npos and finds nothing.
    EXPECT_NE(log.find("\r\n  VmSize:", log.find("\r\nMemory Allocation\r\n")), std::string::npos);
    EXPECT_NE(log.find("\r\nMemory map\r\n"), std::string::npos);
    EXPECT_NE(log.find("Free Virtual Memory: "), std::string::npos);
    EXPECT_NE(log.find("\r\n Call stack:\r\n"), std::string::npos);
    EXPECT_NE(log.find("test_shell+", log.rfind("Call stack")), std::string::npos) << "frames by module and offset";

    const auto ini = ServiceIni();
    // at() throws on a missing key, so an entry that was not written fails the test instead of
    // comparing as an empty string.
    EXPECT_EQ(ini.at("System.lastCrashModule"), "test_shell");
    EXPECT_EQ(ini.at("System.CrashServiceVersion"), "1");
    // The address differs from build to build and run to run, so only its hexadecimal form is
    // checked.
    EXPECT_EQ(ini.at("System.lastCrashAddress").rfind("0x", 0), 0u);
}

TEST_F(CrashGuardTest, SecondReportIsAppendedAndAJumpToNowhereIsUnknown)
{
    // An entry that the crash itself does not set. It shows further down that the guard updates
    // the file and does not replace it.
    WriteFileText(m_crash + "CrashService.ini", "[System]\nlastCrashDirectoryCheck=1700000000\n");
    GetDiscServices().GetCurrentDiscProject = nullptr;
    GetDiscServices().SaveDiscProjectCopy = nullptr;
    EXPECT_EXIT(
        {
            InstallCrashGuard();
            Fault(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    // The call puts the instruction pointer itself at 0x10. No module covers that address and its
    // bytes cannot be read, hence "Unknown", the base 0xffffffff and the question marks in the
    // report.
    EXPECT_EXIT(
        {
            InstallCrashGuard();
            auto nowhere = reinterpret_cast<void (*)()>(uintptr_t(0x10));
            nowhere();
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string log = ReadFileText(m_crash + "Crash.log");
    const std::string header = "Tev4 Test Edition   05.03.2027  14:07";
    const size_t first = log.find(header);
    ASSERT_NE(first, std::string::npos);
    // Starting one character after the first header makes sure that the same one is not found
    // twice.
    EXPECT_NE(log.find(header, first + 1), std::string::npos) << "both reports in one log";
    EXPECT_NE(log.find("\"Unknown\" (Caricamento: 0xffffffff) all'indirizzo 0x00000010."), std::string::npos);
    EXPECT_NE(log.find(" > ?? ?? "), std::string::npos) << "unreadable code bytes";
    const auto ini = ServiceIni();
    // The ini file describes the latest crash, so the values of the first helper have been
    // overwritten.
    EXPECT_EQ(ini.at("System.lastCrashModule"), "Unknown");
    EXPECT_EQ(ini.at("System.lastCrashAddress"), "0x00000010");
    EXPECT_EQ(ini.at("System.lastCrashDirectoryCheck"), "1700000000") << "the start-up check's time is kept";
    EXPECT_FALSE(std::filesystem::exists(m_crash + ".autosave/Urlaub.MFI")) << "no disc project, no copy";
}

TEST_F(CrashGuardTest, UncaughtExceptionOfAThreadIsReportedBeforeTheEnd)
{
    // An exception that leaves a thread's function leads to std::terminate and so to abort, which
    // is why the helper dies of SIGABRT. The join does not get to return.
    EXPECT_EXIT(
        {
            InstallCrashGuard();
            std::thread worker([] { throw std::runtime_error("frame cache broke"); });
            worker.join();
        },
        testing::KilledBySignal(SIGABRT), "");
    const std::string log = ReadFileText(m_crash + "Crash.log");
    EXPECT_NE(log.find("Exception 0xe0000001: PROGRAM_EXCEPTION"), std::string::npos) << log.substr(0, 600);
    EXPECT_NE(log.find("Unknown Thread   (ThreadID: "), std::string::npos) << "not the main thread";
    // No processor fault took place, so there are no registers to print. The exception's what()
    // text stands in their place.
    EXPECT_NE(log.find("(no register context: frame cache broke)"), std::string::npos);
    // The helper did not call RefreshCrashGuard, yet a rescue file is there: installing the guard
    // is enough.
    EXPECT_TRUE(std::filesystem::exists(m_crash + "Urlaub_Crash_05032027_140709.MFI"));
}

// A worker's fault: its own registers, then the main thread's, handed over
// while it waited for the worker.
TEST_F(CrashGuardTest, AWorkersFaultAlsoShowsTheMainThreadsRegisters)
{
    EXPECT_EXIT(
        {
            InstallCrashGuard();
            std::thread worker([] { Fault(SIGSEGV); });
            worker.join();
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string log = ReadFileText(m_crash + "Crash.log");
    const size_t worker = log.find("Unknown Thread   (ThreadID: ");
    ASSERT_NE(worker, std::string::npos) << log.substr(0, 600);
    // Searches from the worker's block onwards, so the main thread's registers must follow those
    // of the thread that faulted.
    const size_t main = log.find("\r\nMain Thread\r\n", worker);
    ASSERT_NE(main, std::string::npos) << log.substr(worker, 1200);
#if defined(__x86_64__)
    // The position must be exactly the heading's start plus its length, so the registers follow
    // the heading with nothing in between.
    EXPECT_EQ(log.find("  rax=", main), main + std::string("\r\nMain Thread\r\n").size());
    EXPECT_NE(log.find(" > ", main), std::string::npos) << "the main thread's code bytes";
#endif
    EXPECT_LT(main, log.find("\r\nMemory Allocation\r\n"));
}

// A stack overflow of any of the program's threads: the handler has an
// alternate stack to write the report on.
TEST_F(CrashGuardTest, AStackOverflowOfAnyProgramThreadIsReported)
{
    // Each row overflows the stack of a thread started in a different way, and names the label the
    // report must give it. The lambdas capture nothing, so they convert to plain function
    // pointers.
    const struct {
        const char* start;
        const char* thread;
        void (*overflow)();
    } starts[] = {
        {"main", "Main Thread   (ThreadID: ", [] { Overflow(1); }},
        {"StartProgramThread", "Unknown Thread   (ThreadID: ", [] { StartProgramThread([] { Overflow(1); }).join(); }},
        {"CreateThread", "Unknown Thread   (ThreadID: ",
         [] { WaitForSingleObject(CreateThread(nullptr, 0, OverflowingThread, nullptr, 0, nullptr), INFINITE); }},
    };
    // The guard's own stack goes again with the guard.
    stack_t before{}, installed{}, after{};
    // With a null first argument, sigaltstack changes nothing and only reports the calling
    // thread's present alternate stack.
    sigaltstack(nullptr, &before);
    ASSERT_TRUE(InstallCrashGuard());
    sigaltstack(nullptr, &installed);
    RemoveCrashGuard();
    sigaltstack(nullptr, &after);
    EXPECT_NE(installed.ss_sp, before.ss_sp);
    EXPECT_EQ(after.ss_sp, before.ss_sp);
    EXPECT_EQ(after.ss_flags, before.ss_flags);

    for (const auto& row : starts) {
        std::filesystem::remove(m_crash + "Crash.log");
        EXPECT_EXIT(
            {
                InstallCrashGuard();
                row.overflow();
            },
            testing::KilledBySignal(SIGSEGV), "")
            << row.start;
        const std::string log = ReadFileText(m_crash + "Crash.log");
        // The overflow arrives as a SIGSEGV and is reported under that signal's code, not as
        // STACK_OVERFLOW.
        EXPECT_NE(log.find("Exception 0xc0000005: ACCESS_VIOLATION"), std::string::npos) << row.start;
        EXPECT_NE(log.find(row.thread), std::string::npos) << row.start;
        EXPECT_NE(log.find("\r\n Call stack:\r\n"), std::string::npos) << row.start << ": the report was finished";
    }
}

TEST_F(CrashGuardTest, ProgramExceptionAsksAndTheCounterComesBack)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // "Prosegui il programma": the loop goes on, with the warning.
    sink.QueueAnswer(0);
    CrashContext context;
    context.what = "vector::at";
    // Called directly, without a fault or a child process, so the nesting counter and the recorded
    // questions can be checked here.
    EXPECT_EQ(HandleCrashException(kExceptionProgram, context), EXCEPTION_EXECUTE_HANDLER);
    EXPECT_EQ(GetCrashNesting(), 0);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("si consiglia di interrompere"), std::string::npos);
    const auto questions = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].text.find("Exception 0xe0000001: PROGRAM_EXCEPTION"), std::string::npos)
        << questions[0].text;
    // No guard was installed in this test and so no autosave was prepared. The file must come from
    // a save made while the exception was handled.
    EXPECT_TRUE(std::filesystem::exists(m_crash + "Urlaub_Crash_05032027_140709.MFI")) << "saved afresh";
    const std::string log = ReadFileText(m_crash + "Crash.log");
    EXPECT_NE(log.find("(no register context: vector::at)"), std::string::npos);

    // A second exception is reported again: the counter went back to 0.
    sink.QueueAnswer(0);
    EXPECT_EQ(HandleCrashException(kExceptionProgram, context), EXCEPTION_EXECUTE_HANDLER);
    // Had the counter stayed up, the second exception would have counted as nested and the number
    // of questions would still be 1.
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 2u);

    // "Chiudi il programma" ends the program at once with -1.
    EXPECT_EXIT(
        {
            sink.QueueAnswer(1);
            HandleCrashException(kExceptionProgram, context);
        },
        testing::ExitedWithCode(255), "");
}

// Faults that come while the guard's dialog is open return at once and keep
// their level; the hundredth of them ends the program. Once the dialog is
// closed the count starts afresh.
TEST_F(CrashGuardTest, AStormOfFaultsWhileTheDialogIsOpenEndsTheProgram)
{
    class CStormSink : public HeadlessUiSink {
    public:
        explicit CStormSink(int faults) : m_faults(faults) {}
        // Runs while the guard waits for its answer, so the exceptions raised here are nested in
        // the one being handled. Each returns at once without giving its level back.
        int AskTwoButtons(const UiTwoButtonQuestion& question) override
        {
            CrashContext nested;
            for (int i = 0; i < m_faults; ++i)
                if (HandleCrashException(kExceptionProgram, nested) != EXCEPTION_EXECUTE_HANDLER)
                    _exit(4);
            levels.push_back(GetCrashNesting());
            // Called so that the question is recorded among the events. Its own answer is not
            // used.
            HeadlessUiSink::AskTwoButtons(question);
            return 2; // "Prosegui il programma"
        }
        std::vector<int> levels;

    private:
        int m_faults;
    };
    CrashContext context;
    {
        CStormSink sink(99);
        UiSinkScope scope(sink);
        EXPECT_EQ(HandleCrashException(kExceptionProgram, context), EXCEPTION_EXECUTE_HANDLER);
        // The outer exception holds level 1 and the 99 nested ones add one each, which makes 100.
        // The single entry also shows that the question came up once.
        EXPECT_EQ(sink.levels, std::vector<int>{100});
        EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u) << "the nested faults asked nothing";
        EXPECT_EQ(GetCrashNesting(), 0);
    }
    // One nested fault more than above reaches the limit. The program ends with -1, and as an exit
    // status keeps only the low eight bits, that arrives as 255.
    EXPECT_EXIT(
        {
            CStormSink sink(100);
            UiSinkScope scope(sink);
            HandleCrashException(kExceptionProgram, context);
        },
        testing::ExitedWithCode(255), "");
}

// The loop's guard gives its nesting level back once the user lets an
// exception pass: a fault later in the same run is still reported.
TEST_F(CrashGuardTest, AFaultAfterAHandledLoopExceptionIsStillReported)
{
    class CThrowingApp : public CTev4App {
    public:
        BOOL PreTranslateMessage(MSG* msg) override
        {
            // Throws for this one message only. The others take the normal path through CTev4App.
            if (msg->message == WM_USER + 5)
                throw std::runtime_error("handler failed");
            return CTev4App::PreTranslateMessage(msg);
        }
    };
    // The helper posts the message to its own thread, and PumpMessage meets the exception while
    // handling it. The queued answer lets the loop go on, and then a real fault follows. An exit
    // with 3 fails the test, since only a death by SIGSEGV is accepted.
    EXPECT_EXIT(
        {
            HeadlessUiSink sink;
            UiSinkScope scope(sink);
            sink.QueueAnswer(0); // "Prosegui il programma"
            InstallCrashGuardServices();
            CThrowingApp app;
            ::PostThreadMessage(::GetCurrentThreadId(), WM_USER + 5, 0, 0);
            if (!app.PumpMessage() || sink.Events(UiEventKind::TwoButtons).size() != 1)
                _exit(3); // the loop did not go on after asking
            Fault(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string log = ReadFileText(m_crash + "Crash.log");
    const size_t exception = log.find("Exception 0xe0000001: PROGRAM_EXCEPTION");
    ASSERT_NE(exception, std::string::npos) << log.substr(0, 600);
    EXPECT_NE(log.find("(no register context: handler failed)"), std::string::npos);
    // Starts at the first exception's position, so the fault's report must come after it in the
    // same log.
    EXPECT_NE(log.find("Exception 0xc0000005: ACCESS_VIOLATION", exception), std::string::npos)
        << "the fault after the handled exception was not reported";
    EXPECT_EQ(ServiceIni().at("System.lastCrashModule"), "test_shell");
}

TEST_F(CrashGuardTest, GuardDialogShowsTheFaultAndEndsAsChosen)
{
    CWinApp app("crash");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    // The application object points at a local window here, so the pointer has to be cleared
    // before that window is destroyed at the end.
    app.m_pMainWnd = &main;
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    const std::string description =
        "Si è verificato un errore nel modulo \"test_shell\" (Caricamento: 0x00400000) "
        "all'indirizzo 0x00401234.\nException 0xc0000005: ACCESS_VIOLATION";
    using ScriptedGuard = Scripted<CCrashGuardDlg>;
    // Filled by the script while the dialog is open, because its controls can no longer be asked
    // once DoModal has returned.
    std::string shown;
    bool saveEnabled = false;
    // The 300 exclamation marks make the text longer than the dialog shows, to test the cut.
    ScriptedGuard close(&main, description + std::string(300, '!'));
    close.script = [&](ScriptedGuard& d) {
        CString text;
        d.GetDlgItemText(IDC_CRASH_DESCRIPTION, text);
        shown = text.GetString();
        saveEnabled = d.GetDlgItem(IDC_CRASH_SAVE_MOVIES)->IsWindowEnabled();
        Screenshot(d.m_hWnd, "crash-guard");
        // No movie selected: the save asks for one.
        d.GetDlgItem(IDC_CRASH_SAVE_MOVIES)->SendMessage(BM_CLICK, 0, 0);
        // The save click before this only brought up a message, so the dialog is still open and
        // needs its own click to end.
        d.GetDlgItem(IDOK)->SendMessage(BM_CLICK, 0, 0);
    };
    EXPECT_EQ(close.DoModal(), IDOK);
    // The dialog shows the first 255 bytes. The cut falls among the exclamation marks, so it does
    // not split the two-byte letter in the description.
    EXPECT_EQ(shown, (description + std::string(300, '!')).substr(0, 255));
    EXPECT_TRUE(saveEnabled);
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, "Seleziona un filmato!");

    ScriptedGuard goOn(&main, description);
    goOn.script = [](ScriptedGuard& d) { d.GetDlgItem(IDC_CRASH_CONTINUE)->SendMessage(BM_CLICK, 0, 0); };
    // The dialog ends with the button's own id, which lets the caller tell going on from closing.
    EXPECT_EQ(goOn.DoModal(), IDC_CRASH_CONTINUE);
    // The sink still holds the message of the first dialog, so the newest box is the one to look
    // at.
    EXPECT_NE(sink.Events(UiEventKind::Box).back().text.find("stato instabile"), std::string::npos);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}
