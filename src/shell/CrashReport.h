// The crash report as the crash guard writes it: everything that needs the
// heap, the locale or the file system's listing is gathered beforehand by
// PrepareCrashReport (at install and on each refresh), so that writing the
// report itself uses only async-signal-safe calls and may run inside a
// signal handler.
#pragma once

#include "shell/CrashGuard.h"

#include <climits>
#include <cstdint>
#include <ctime>

class SignalSafeText;

struct CrashTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// What the report needs, prepared outside the signal handler.
struct CrashReportSetup {
    char crashFolder[PATH_MAX] = {}; // with a trailing "/"
    char logPath[PATH_MAX] = {};
    char servicePath[PATH_MAX] = {};
    char programPath[PATH_MAX] = {};
    char programText[256] = {};
    char describeFormat[512] = {}; // string 1032
    char systemLine[512] = {};     // processor, its features and the system
    long utcOffset = 0;            // local time minus UTC, in seconds
    long mainThread = 0;
    time_t (*clock)() = nullptr;
};

CrashReportSetup& GetCrashReportSetup();
// Fills the setup; the crash folder is created.
void PrepareCrashReport();
// The local time offset of the moment now, for the handler's clock.
void RefreshCrashTimeZone();
time_t CrashClockNow();

CrashTime CrashTimeOf(time_t time, long utcOffset);
// The rescue file's name for a name part and the crash time.
void AddRescueName(SignalSafeText& out, const char* namePart, const CrashTime& time);

// The instruction pointer of a signal's ucontext_t; 0 without one.
uintptr_t InstructionPointerOf(const void* machine);

// The name of an exception code; "UNKNOWN_EXCEPTION" outside the table.
const char* ExceptionNameSafely(uint32_t code);

// The module of an address, found without the heap.
struct SafeModule {
    char path[PATH_MAX] = {};
    const char* name = "Unknown";
    uintptr_t loadAddress = 0xFFFFFFFF;
};
bool FindModuleSafely(uintptr_t address, SafeModule& module);

// The crash log's header, description, thread, registers, files, memory
// and system lines, then the call stack; and "CrashService.ini". Only
// async-signal-safe calls. Returns the exception address.
uintptr_t WriteCrashLogSafely(uint32_t code, const CrashContext& context, SafeModule& module);
// Fills `out` with the description of string 1032 and records the module
// and address in "CrashService.ini".
uintptr_t DescribeCrashSafely(const CrashContext& context, SignalSafeText& out, SafeModule& module);
