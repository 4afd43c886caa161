#include "shell/CrashGuard.h"

#include "core/SpecialFolders.h"
#include "shell/CrashGuardDialog.h"
#include "shell/CrashReport.h"
#include "shell/CrashRescue.h"
#include "shell/SignalSafeText.h"
#include "shell/UsageCounters.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <cstdlib>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kNestingLimit = 100;

std::atomic<int> g_nesting{0};
std::mutex g_installLock;
bool g_installed = false;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
stack_t g_previousStack{};
char* g_alternateStack = nullptr;
// The fault being handled, read by DescribeCrash.
std::atomic<const CrashContext*> g_current{nullptr};
std::terminate_handler g_previousTerminate = nullptr;

// Holds one level of the nesting counter and gives it back on every path.
class NestingLevel {
public:
    NestingLevel() : m_level(++g_nesting) {}
    ~NestingLevel() { --g_nesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    int Level() const { return m_level; }

private:
    int m_level;
};

// One alternate stack serves the thread that installed the guard; other
// threads report on their own stacks (a stack overflow of a worker is not
// reported).
void OnFaultSignal(int signal, siginfo_t* info, void* machine)
{
    // A fault while a fault is reported: the first report stands.
    if (++g_nesting == 1) {
        CrashContext context;
        context.code = ExceptionCodeOfSignal(signal, info ? info->si_code : 0);
        context.machine = machine;
        context.address = InstructionPointerOf(machine);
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
    return g_installed;
}

bool InstallCrashGuard()
{
    std::lock_guard lock(g_installLock);
    if (g_installed)
        return true;
    PrepareCrashReport();
    GetCrashReportSetup().mainThread = long(syscall(SYS_gettid));
    const size_t stackSize = size_t(SIGSTKSZ) < 65536 ? 65536 : size_t(SIGSTKSZ);
    g_alternateStack = static_cast<char*>(std::malloc(stackSize));
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = stackSize;
    if (!g_alternateStack || sigaltstack(&stack, &g_previousStack) != 0) {
        std::free(g_alternateStack);
        g_alternateStack = nullptr;
        return false;
    }
    struct sigaction action {};
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(OnTerminate);
    g_installed = true;
    return true;
}

void RemoveCrashGuard()
{
    std::lock_guard lock(g_installLock);
    if (!g_installed)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    sigaltstack(&g_previousStack, nullptr);
    std::free(g_alternateStack);
    g_alternateStack = nullptr;
    DiscardRescueAutosave();
    g_installed = false;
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
    const NestingLevel nesting;
    if (nesting.Level() > kNestingLimit)
        _exit(-1);
    // A fault while the first one is being handled: that one's dialog is open.
    if (nesting.Level() > 1)
        return EXCEPTION_EXECUTE_HANDLER;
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
