#include "shell/CrashGuard.h"

#include "core/SpecialFolders.h"
#include "shell/CrashGuardDialog.h"
#include "shell/CrashReport.h"
#include "shell/CrashRescue.h"
#include "shell/SignalSafeText.h"
#include "shell/UsageCounters.h"

#include "platform/win32/ProgramThread.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ctime>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kNestingLimit = 100;

std::atomic<int> g_nesting{0};
std::mutex g_installLock;
bool g_handlersInstalled = false;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
// The installing thread's alternate stack; the program's other threads
// have theirs from StartProgramThread.
std::optional<CAlternateSignalStack> g_mainStack;
// The fault being handled, read by DescribeCrash.
std::atomic<const CrashContext*> g_current{nullptr};
std::terminate_handler g_previousTerminate = nullptr;

// The main thread's registers, handed over when another thread fails.
int g_mainContextSignal = 0;
struct sigaction g_previousMainContext {};
ucontext_t g_mainContext;
std::atomic<bool> g_mainContextWanted{false};
std::atomic<bool> g_mainContextReady{false};

// Runs on the main thread when a failing thread asks for its registers.
void OnMainContextSignal(int, siginfo_t*, void* machine)
{
    if (!machine || !g_mainContextWanted.exchange(false))
        return;
    const auto* from = static_cast<const unsigned char*>(machine);
    auto* to = reinterpret_cast<unsigned char*>(&g_mainContext);
    for (size_t i = 0; i < sizeof g_mainContext; ++i)
        to[i] = from[i];
    g_mainContextReady = true;
}

// The main thread's registers for a failure of another thread: the main
// thread is interrupted for a moment to hand them over. Null on the main
// thread itself, or when it does not answer within a fifth of a second.
// Only async-signal-safe calls.
const void* AskMainThreadContext()
{
    const long main = GetCrashReportSetup().mainThread;
    if (!g_mainContextSignal || main == 0 || syscall(SYS_gettid) == main)
        return nullptr;
    g_mainContextReady = false;
    g_mainContextWanted = true;
    if (syscall(SYS_tgkill, getpid(), main, g_mainContextSignal) != 0) {
        g_mainContextWanted = false;
        return nullptr;
    }
    for (int i = 0; i < 40 && !g_mainContextReady; ++i) {
        timespec pause{0, 5000000};
        nanosleep(&pause, nullptr);
    }
    g_mainContextWanted = false;
    return g_mainContextReady ? &g_mainContext : nullptr;
}

// Runs on the failing thread's alternate stack, so a stack overflow is
// reported too.
void OnFaultSignal(int signal, siginfo_t* info, void* machine)
{
    // A fault while a fault is reported: the first report stands.
    if (++g_nesting == 1) {
        CrashContext context;
        context.code = ExceptionCodeOfSignal(signal, info ? info->si_code : 0);
        context.machine = machine;
        context.address = InstructionPointerOf(machine);
        context.mainMachine = AskMainThreadContext();
        g_current = &context;
        RenameRescueAutosave(CrashClockNow());
        SafeModule module;
        WriteCrashLogSafely(context.code, context, module);
        g_current = nullptr;
    }
    --g_nesting;
    // The program ends by the signal itself, as it would without the guard.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    raise(signal);
}

// An exception that no handler caught: the report, then the handler that
// was there before (which ends the program).
[[noreturn]] void OnTerminate()
{
    std::string what = "unknown exception";
    try {
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        what = "terminate without an exception";
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (++g_nesting == 1) {
        CrashContext context;
        context.code = kExceptionProgram;
        context.what = what.c_str();
        context.mainMachine = AskMainThreadContext();
        g_current = &context;
        WriteCrashReport(context.code, context);
        g_current = nullptr;
    }
    --g_nesting;
    if (g_previousTerminate && g_previousTerminate != OnTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

std::string GetCrashFolder(bool create)
{
    char folder[PATH_MAX] = {};
    GetProgramFolderPath(folder, "Crash", nullptr, create);
    return folder;
}

void SetCrashGuardClock(time_t (*clock)()) { GetCrashReportSetup().clock = clock; }

int GetCrashNesting() { return g_nesting; }

bool IsCrashGuardInstalled()
{
    std::lock_guard lock(g_installLock);
    return g_handlersInstalled;
}

bool InstallCrashGuard()
{
    std::lock_guard lock(g_installLock);
    if (g_handlersInstalled)
        return true;
    PrepareCrashReport();
    GetCrashReportSetup().mainThread = long(syscall(SYS_gettid));
    if (!g_mainStack.emplace().IsSet()) {
        g_mainStack.reset();
        return false;
    }
    struct sigaction action {};
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    struct sigaction handOver {};
    handOver.sa_sigaction = OnMainContextSignal;
    handOver.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&handOver.sa_mask);
    g_mainContextSignal = SIGRTMIN + 7;
    sigaction(g_mainContextSignal, &handOver, &g_previousMainContext);
    g_previousTerminate = std::set_terminate(OnTerminate);
    g_handlersInstalled = true;
    return true;
}

void RemoveCrashGuard()
{
    std::lock_guard lock(g_installLock);
    if (!g_handlersInstalled)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    sigaction(g_mainContextSignal, &g_previousMainContext, nullptr);
    g_mainContextSignal = 0;
    std::set_terminate(g_previousTerminate);
    g_mainStack.reset();
    DiscardRescueAutosave();
    g_handlersInstalled = false;
}

void RefreshCrashGuard()
{
    RefreshCrashTimeZone();
    RefreshRescueAutosave();
}

void WriteCrashReport(uint32_t code, const CrashContext& context)
{
    // Outside a signal the paths and texts are read afresh.
    PrepareCrashReport();
    SaveCrashRescue(CrashClockNow());
    SafeModule module;
    WriteCrashLogSafely(code, context, module);
}

uintptr_t DescribeCrash(std::string& text, CrashModule* module)
{
    const CrashContext* context = g_current;
    if (!context)
        return 0;
    SignalSafeText out;
    SafeModule found;
    const uintptr_t address = DescribeCrashSafely(*context, out, found);
    CCRMSession::CountUse(found.path[0] ? found.path : found.name, "CRASH_MODUL", CRM_FILE_NAME, 1, 1);
    text.assign(out.Data(), out.Size());
    if (module) {
        module->name = found.name;
        module->path = found.path;
        module->loadAddress = found.loadAddress;
    }
    return address;
}

bool FindCrashModule(uintptr_t address, CrashModule& module)
{
    SafeModule found;
    if (!FindModuleSafely(address, found))
        return false;
    module.name = found.name;
    module.path = found.path;
    module.loadAddress = found.loadAddress;
    return true;
}

int HandleCrashException(uint32_t code, const CrashContext& context)
{
    const int level = ++g_nesting;
    if (level > kNestingLimit)
        _exit(-1);
    // A fault while the first one is being handled (its dialog is open):
    // the level is kept, so that a storm of them ends the program.
    if (level > 1)
        return EXCEPTION_EXECUTE_HANDLER;
    // The faults that came while the dialog was open are over with it, on
    // every way out.
    struct ResetNesting {
        ~ResetNesting() { g_nesting = 0; }
    } reset;
    CrashContext current = context;
    current.code = code;
    g_current = &current;
    WriteCrashReport(code, current);
    const bool endProgram = AskCrashGuardDialog();
    g_current = nullptr;
    if (endProgram)
        _exit(-1);
    return EXCEPTION_EXECUTE_HANDLER;
}
