// The crash guard: a fault of the program (a bad memory access, a division
// by zero, an illegal instruction) is written down as a crash report
// instead of ending the program silently, and the open disc project is
// kept in a rescue file. Everything goes to the folder "Crash" of the
// per-user configuration folder: "Crash.log", "CrashService.ini" (read at
// the next start, shell/CrashService.h) and the rescue files.
//
// Faults arrive as signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL) on an
// alternate stack (the installing thread's, or the one each thread of the
// program gets from StartProgramThread), so a stack overflow is reported
// too. The handler writes
// the report with async-signal-safe calls only (everything it needs is
// prepared by InstallCrashGuard and RefreshCrashGuard), renames the disc
// project's latest autosaved copy into its rescue file, and lets the
// signal end the program. An exception that nothing catches is reported
// from the terminate handler before the one installed before it runs. A C++
// exception that reaches the message loop is
// handled outside any signal: the project is saved afresh, the report is
// written, and the user chooses in dialog 506 to end or to go on.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Exception codes of the report and "CrashService.ini".
constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
constexpr uint32_t kExceptionInPageError = 0xC0000006;
constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kExceptionFltDivideByZero = 0xC000008E;
constexpr uint32_t kExceptionFltInexactResult = 0xC000008F;
constexpr uint32_t kExceptionFltInvalidOperation = 0xC0000090;
constexpr uint32_t kExceptionFltOverflow = 0xC0000091;
constexpr uint32_t kExceptionFltUnderflow = 0xC0000093;
constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;
constexpr uint32_t kExceptionIntOverflow = 0xC0000095;
constexpr uint32_t kExceptionPrivInstruction = 0xC0000096;
constexpr uint32_t kExceptionStackOverflow = 0xC00000FD;
// A C++ exception that reached the message loop (a code of the program's own).
constexpr uint32_t kExceptionProgram = 0xE0000001;

// The filter's answer: run the guarded block's handler.
constexpr int EXCEPTION_EXECUTE_HANDLER = 1;

// What the report knows of one fault.
struct CrashContext {
    uint32_t code = 0;
    uintptr_t address = 0;         // the faulting instruction; 0 unknown
    const void* machine = nullptr; // the ucontext_t of a signal; null otherwise
    const char* what = nullptr;    // the text of a C++ exception
    // The main thread's ucontext_t when another thread failed; null when
    // not known.
    const void* mainMachine = nullptr;
};

// The module that holds an address.
struct CrashModule {
    std::string name = "Unknown"; // file name without folder
    std::string path;
    uintptr_t loadAddress = 0xFFFFFFFF;
};

// Installs the handlers and prepares the report's paths and texts; the
// thread that calls it is the main thread of the report. Idempotent.
bool InstallCrashGuard();
// Puts the handlers that were there before back and deletes the autosaved
// rescue copy (the program ends normally).
void RemoveCrashGuard();
bool IsCrashGuardInstalled();
// The periodic step of the UI thread: saves the disc project's rescue copy
// and takes up a changed time zone. Cheap when there is no disc project.
void RefreshCrashGuard();

// The filter of a guarded block for a C++ exception: writes the report and
// asks whether to end the program (which then ends at once with exit code
// -1) or to go on (returns EXCEPTION_EXECUTE_HANDLER).
int HandleCrashException(uint32_t code, const CrashContext& context);
// The rescue save and the crash log of one fault.
void WriteCrashReport(uint32_t code, const CrashContext& context);
// The one-paragraph description of the fault being handled (string 1032);
// 0 and the text unchanged when none is. Records the module and address
// in "CrashService.ini" and counts the crash.
uintptr_t DescribeCrash(std::string& text, CrashModule* module);

std::string GetExceptionName(uint32_t code);
uint32_t ExceptionCodeOfSignal(int signal, int signalCode);
// Every byte plus its index in its block of 256, plus each block's offset
// in the file, wrapping at 32 bits; 0 when the file cannot be read.
uint32_t FileChecksum(const char* path);
// The module whose mapping holds the address; false: "Unknown".
bool FindCrashModule(uintptr_t address, CrashModule& module);

// The crash folder, with a trailing "/", created when asked.
std::string GetCrashFolder(bool create);
// "<name>_Crash_DDMMYYYY_HHMMSS.MFI" for the disc project file name, or
// that file name itself when it has no name part.
std::string RescueFileName(const char* projectFileName, time_t crashTime);

// Where the guard takes the time of a crash; null: the system clock.
void SetCrashGuardClock(time_t (*clock)());
// The number of faults being handled at the moment.
int GetCrashNesting();
