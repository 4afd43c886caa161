/*
 * Collects the facts of a crash and writes them to Crash.log and CrashService.ini.
 * PrepareCrashReport runs outside a signal and stores paths, texts and the time zone offset in the
 * one CrashReportSetup; it must have run before WriteCrashLogSafely, which reads them there and
 * works with stack buffers and system calls. WriteCrashLogSafely appends one report section by
 * section; its DescribeCrashSafely step finds the fault's module in /proc/self/maps and rewrites
 * the service file. Text is flushed often, so a report that breaks off keeps what was already
 * written.
 */
#include "shell/CrashReport.h"

#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "platform/user/CivilDate.h"
#include "shell/SaveSampleBase.h"
#include "shell/SignalSafeText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr const char* kRule = "----------------------------------------------------------------------";

time_t SystemClock() { return time(nullptr); }

// ---- reading files line by line without the heap -------------------------------------

// Calls `line` for each line of a file (without its line end); stops when it
// answers false. Lines longer than the buffer are cut.
template <typename LineFn>
void ForEachLine(const char* path, LineFn line)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // An unfinished line stays at the front of the buffer, `held` bytes long, and the next read
    // appends to it. The text handed to `line` lies in this buffer, so a callback must copy what
    // it wants to keep.
    char buffer[4096];
    size_t held = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer + held, sizeof buffer - held);
        if (n <= 0)
            break;
        held += size_t(n);
        size_t start = 0;
        for (size_t i = 0; i < held; ++i)
            if (buffer[i] == '\n') {
                buffer[i] = 0;
                if (!line(buffer + start)) {
                    close(fd);
                    return;
                }
                start = i + 1;
            }
        // The last of the 4096 characters gives way to the terminator, and the rest of the line
        // arrives as a line of its own. If the buffer were not emptied, the next read would ask
        // for 0 bytes and look like the end of the file.
        if (start == 0 && held == sizeof buffer) { // one overlong line: cut it
            buffer[held - 1] = 0;
            if (!line(buffer)) {
                close(fd);
                return;
            }
            held = 0;
            continue;
        }
        std::memmove(buffer, buffer + start, held - start);
        held -= start;
    }
    // A last line without a line end. The terminator fits, because a full buffer was either
    // emptied or moved up by at least one byte above.
    if (held) {
        buffer[held] = 0;
        line(buffer);
    }
    close(fd);
}

// Reads lower-case digits, as /proc/self/maps prints them, and leaves p on the first other
// character: "7f1a-" returns 0x7f1a with p on the '-'. Without a digit the result is 0 and p
// stays.
uint64_t ParseHex(const char*& p)
{
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return value;
        value = value * 16 + uint64_t(digit);
    }
}

// Standing on a space, it passes only the spaces; at the end of the text it stays put, so calls
// can be chained on a short line.
const char* SkipField(const char* p)
{
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
    return p;
}

const char* BaseName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            name = p + 1;
    return name;
}

// ---- time without the locale ------------------------------------------------------------

void AddDateTime(SignalSafeText& out, const CrashTime& t)
{
    out.Dec(t.day, 2).Add('.').Dec(t.month, 2).Add('.').Dec(t.year).Add("  ");
    out.Dec(t.hour, 2).Add(':').Dec(t.minute, 2);
}

// ---- pieces of the report ---------------------------------------------------------------

long CurrentThreadId() { return long(syscall(SYS_gettid)); }

// Reads bytes of the own process without faulting on an unmapped address.
bool ReadOwnMemory(uintptr_t address, void* out, size_t size)
{
    // The kernel copies the bytes and reports a bad address as an error, where a plain read would
    // raise a second fault inside the handler. A partial copy counts as a failure.
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(size);
}

void AddCodeBytes(SignalSafeText& out, uintptr_t from, const char* marker)
{
    out.Add("  ").Hex(from, 8).Add(marker);
    for (uintptr_t a = from; a < from + 8; ++a) {
        uint8_t byte = 0;
        if (ReadOwnMemory(a, &byte, 1))
            out.Hex(byte, 2).Add(' ');
        else
            out.Add("?? ");
    }
}

} // namespace

uintptr_t InstructionPointerOf(const void* machine)
{
    if (!machine)
        return 0;
    const auto* uc = static_cast<const ucontext_t*>(machine);
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

namespace {

// The registers of a ucontext_t and the code bytes around its instruction
// pointer.
void WriteRegisterBlock(int fd, const void* machine)
{
    SignalSafeText out;
    const auto* uc = static_cast<const ucontext_t*>(machine);
#if defined(__x86_64__)
    const auto& r = uc->uc_mcontext.gregs;
    const struct {
        const char* name;
        int index;
    } rows[][4] = {{{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}},
                   {{"rsi", REG_RSI}, {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP}},
                   {{"r8", REG_R8}, {"r9", REG_R9}, {"r10", REG_R10}, {"r11", REG_R11}},
                   {{"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15}}};
    for (const auto& row : rows) {
        for (const auto& reg : row)
            out.Add("  ").Add(reg.name).Add('=').Hex(uint64_t(r[reg.index]), 16);
        out.Add("\r\n");
    }
    out.Add("  rip=").Hex(uint64_t(r[REG_RIP]), 16).Add("  Flags=").Hex(uint64_t(r[REG_EFL]), 8).Add("\r\n\r\n");
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        out.Add("  x").Dec(i, 2).Add('=').Hex(uc->uc_mcontext.regs[i], 16);
        if (i % 4 == 3)
            out.Flush(fd), out.Add("\r\n");
    }
    out.Add("\r\n  sp=").Hex(uc->uc_mcontext.sp, 16).Add("  pc=").Hex(uc->uc_mcontext.pc, 16);
    out.Add("  Flags=").Hex(uc->uc_mcontext.pstate, 8).Add("\r\n\r\n");
#else
    (void)uc;
#endif
    // The registers go out before the code bytes are read. Those make three rows of 8 with the
    // instruction pointer at the start of the middle one: for 0x401000 the rows start at 0x400FF8,
    // 0x401000 and 0x401008.
    out.Flush(fd);
    const uintptr_t ip = InstructionPointerOf(machine);
    AddCodeBytes(out, ip - 8, "   ");
    out.Add("\r\n");
    AddCodeBytes(out, ip, " > ");
    out.Add("\r\n");
    AddCodeBytes(out, ip + 8, "   ");
    out.Add("\r\n\r\n");
    out.Flush(fd);
}

// The failing thread's registers; after them the main thread's when another
// thread failed and the main thread handed its registers over.
void WriteRegisters(int fd, const CrashContext& context)
{
    SignalSafeText out;
    // The report is written on the thread that failed, so its own id, compared with the one
    // InstallCrashGuard recorded, tells whether that is the main thread.
    const bool main = CurrentThreadId() == GetCrashReportSetup().mainThread;
    out.Add(main ? "Main" : "Unknown").Add(" Thread   (ThreadID: ").Hex(uint64_t(CurrentThreadId()), 8).Add(")\r\n");
    if (context.machine) {
        out.Flush(fd);
        WriteRegisterBlock(fd, context.machine);
    } else {
        out.Add("  (no register context: ").Add(context.what ? context.what : "program exception").Add(")\r\n\r\n");
        out.Flush(fd);
    }
    if (context.mainMachine && !main) {
        out.Add("Main Thread\r\n");
        out.Flush(fd);
        WriteRegisterBlock(fd, context.mainMachine);
    }
}

void WriteFileLine(int fd, const char* path, long utcOffset)
{
    struct stat st {};
    if (stat(path, &st) != 0)
        return;
    SignalSafeText out;
    out.Add(BaseName(path)).Add('\t');
    AddDateTime(out, CrashTimeOf(st.st_mtime, utcOffset));
    out.Add("  \t").Hex(FileChecksum(path), 8).Add("\r\n");
    out.Flush(fd);
}

// "Vm" lines of the process status: how much memory the program holds.
void WriteMemoryLines(int fd)
{
    SignalSafeText out;
    out.Add("\r\nMemory Allocation\r\n");
    out.Flush(fd);
    ForEachLine("/proc/self/status", [&](const char* line) {
        if (line[0] == 'V' && line[1] == 'm') {
            out.Add("  ").Add(line).Add("\r\n");
            out.Flush(fd);
        }
        return true;
    });
    out.Add("\r\nMemory map\r\n");
    out.Flush(fd);
    ForEachLine("/proc/self/maps", [&](const char* line) {
        out.Add(line).Add("\r\n");
        out.Flush(fd);
        return true;
    });
}

void WriteSystemLine(int fd)
{
    SignalSafeText out;
    struct sysinfo info {};
    uint64_t freeMb = 0;
    // Both amounts count units of mem_unit bytes and are added in 64 bits; the shift by 20 turns
    // bytes into MB, so 4294967296 bytes give 4096. If the call fails, 0 is written.
    if (sysinfo(&info) == 0)
        freeMb = ((uint64_t(info.freeram) + info.freeswap) * info.mem_unit) >> 20;
    out.Add("\r\n").Add(GetCrashReportSetup().systemLine).Add("\r\nFree Virtual Memory: ").Dec(int64_t(freeMb));
    out.Add(" MB\r\n");
    out.Flush(fd);
}

void WriteCallStack(int fd)
{
    SignalSafeText out;
    out.Add("\r\n Call stack:\r\nAddress           Module\r\n");
    out.Flush(fd);
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(frames[i]);
        SafeModule module;
        out.Hex(address, 16, true).Add("  ");
        // The offset in the module is written because a module can be loaded at another address in
        // each run: 0x7f0000003010 in a module loaded at 0x7f0000000000 gives 0x3010.
        if (FindModuleSafely(address, module))
            out.Add(module.path).Add('+').Hex(address - module.loadAddress, 1, true);
        else
            out.Add("?");
        out.Add("\r\n");
        out.Flush(fd);
    }
}

// "CrashService.ini" anew: the three keys of the crash and the start-up
// check's time of the old file. Written beside and renamed over it.
void WriteServiceIni(const SafeModule& module, uintptr_t address)
{
    const CrashReportSetup& setup = GetCrashReportSetup();
    char lastCheck[64] = {};
    bool inSystem = false;
    // The old time is fetched before the file is replaced, and only from the [System] section;
    // another section header ends the search until [System] comes again. Nothing else of the old
    // file is carried over.
    ForEachLine(setup.servicePath, [&](const char* line) {
        if (line[0] == '[')
            inSystem = strncasecmp(line, "[System]", 8) == 0;
        else if (inSystem && strncasecmp(line, "lastCrashDirectoryCheck=", 24) == 0)
            SafeCopy(lastCheck, sizeof lastCheck, line + 24);
        return true;
    });
    // ForEachLine strips only the '\n'; the '\r' of a CRLF file would otherwise get into the new
    // one.
    for (char* p = lastCheck; *p; ++p)
        if (*p == '\r')
            *p = 0;
    SignalSafeText out;
    out.Add("[System]\nlastCrashModule=").Add(module.name).Add("\nlastCrashAddress=0x").Hex(address, 8);
    out.Add("\nCrashServiceVersion=1\n");
    if (lastCheck[0])
        out.Add("lastCrashDirectoryCheck=").Add(lastCheck).Add('\n');
    char temporary[PATH_MAX + 8];
    SafeCopy(temporary, sizeof temporary, setup.servicePath);
    const size_t length = SafeLength(temporary);
    SafeCopy(temporary + length, sizeof temporary - length, ".new");
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    out.Flush(fd);
    close(fd);
    // The rename replaces the old file in one step, so a reader never meets it while it is being
    // written. If the new file could not be opened, the old one stays.
    rename(temporary, setup.servicePath);
}

// Uses streams and strings, and so the heap: for the preparation only. The first line with the
// prefix counts, in /proc/cpuinfo that of the first processor; no match gives an empty text.
std::string ReadLine(const char* path, const char* prefix)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? "" : line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    return {};
}

void PrepareSystemLine(CrashReportSetup& setup)
{
    const std::string flags = ReadLine("/proc/cpuinfo", "flags");
    std::string line = ReadLine("/proc/cpuinfo", "model name") + " (" + ReadLine("/proc/cpuinfo", "vendor_id") + ")  ";
    // The leading space ties the match to the start of a flag: for the test on " sse" below,
    // "sse2" counts and "misalignsse" does not.
    if (flags.find(" mmx") != std::string::npos)
        line += "MMX ";
    if (flags.find(" sse") != std::string::npos)
        line += "SIMD";
    utsname names{};
    line += "\r\n";
    if (uname(&names) == 0)
        line += std::string(names.sysname) + " " + names.release + " " + names.version + " (" + names.machine + ")";
    SafeCopy(setup.systemLine, sizeof setup.systemLine, line.c_str());
}

} // namespace

// Returns string literals from a constant table, so the handler can call it without the heap and
// the result stays valid.
const char* ExceptionNameSafely(uint32_t code)
{
    static const struct {
        uint32_t code;
        const char* name;
    } names[] = {{0x80000001, "GUARD_PAGE"},
                 {kExceptionDatatypeMisalignment, "DATATYPE_MISALIGNMENT"},
                 {0x80000003, "BREAKPOINT"},
                 {0x80000004, "SINGLE_STEP"},
                 {kExceptionAccessViolation, "ACCESS_VIOLATION"},
                 {kExceptionInPageError, "IN_PAGE_ERROR"},
                 {0xC0000008, "INVALID_HANDLE"},
                 {kExceptionIllegalInstruction, "ILLEGAL_INSTRUCTION"},
                 {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
                 {0xC0000026, "INVALID_DISPOSITION"},
                 {kExceptionArrayBoundsExceeded, "ARRAY_BOUNDS_EXCEEDED"},
                 {0xC000008D, "FLT_DENORMAL_OPERAND"},
                 {kExceptionFltDivideByZero, "FLT_DIVIDE_BY_ZERO"},
                 {kExceptionFltInexactResult, "FLT_INEXACT_RESULT"},
                 {kExceptionFltInvalidOperation, "FLT_INVALID_OPERATION"},
                 {kExceptionFltOverflow, "FLT_OVERFLOW"},
                 {0xC0000092, "FLT_STACK_CHECK"},
                 {kExceptionFltUnderflow, "FLT_UNDERFLOW"},
                 {kExceptionIntDivideByZero, "INT_DIVIDE_BY_ZERO"},
                 {kExceptionIntOverflow, "INT_OVERFLOW"},
                 {kExceptionPrivInstruction, "PRIV_INSTRUCTION"},
                 {kExceptionStackOverflow, "STACK_OVERFLOW"},
                 {kExceptionProgram, "PROGRAM_EXCEPTION"}};
    for (const auto& entry : names)
        if (entry.code == code)
            return entry.name;
    return "UNKNOWN_EXCEPTION";
}

std::string GetExceptionName(uint32_t code) { return ExceptionNameSafely(code); }

// signalCode is the signal's si_code, or 0 when the handler got no information; 0 takes the
// general answer of its case, for SIGFPE kExceptionFltInvalidOperation. SIGSEGV falls to the last
// default, so a stack overflow appears as an access violation.
uint32_t ExceptionCodeOfSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return kExceptionIntDivideByZero;
        case FPE_INTOVF: return kExceptionIntOverflow;
        case FPE_FLTDIV: return kExceptionFltDivideByZero;
        case FPE_FLTOVF: return kExceptionFltOverflow;
        case FPE_FLTUND: return kExceptionFltUnderflow;
        case FPE_FLTRES: return kExceptionFltInexactResult;
        case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
        default: return kExceptionFltInvalidOperation;
        }
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kExceptionPrivInstruction
                                                                    : kExceptionIllegalInstruction;
    case SIGBUS: return signalCode == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    default: return kExceptionAccessViolation;
    }
}

// For 257 zero bytes the first block adds 0 + 1 + ... + 255 = 32640 and the second its index 0 and
// its offset 256, together 32896. An empty file gives 0, like an unreadable one.
uint32_t FileChecksum(const char* path)
{
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0)
        return 0;
    uint32_t sum = 0, offset = 0;
    uint8_t block[256];
    for (;;) {
        // A short read is the end of the file (or a pipe); take what came.
        const ssize_t n = read(fd, block, sizeof block);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            sum += uint32_t(block[i]) + uint32_t(i);
        sum += offset;
        offset += uint32_t(n);
    }
    close(fd);
    return sum;
}

// Shared by the preparation and the handlers. The static is built at the first call, which
// InstallCrashGuard makes at the latest before it sets a handler, so this does not happen inside a
// signal.
CrashReportSetup& GetCrashReportSetup()
{
    static CrashReportSetup setup;
    return setup;
}

// localtime_r may read zone data and take locks, which a signal handler must not do; the handler
// adds this stored offset instead. It counts seconds east of UTC: 3600 for UTC+1.
void RefreshCrashTimeZone()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    GetCrashReportSetup().utcOffset = local.tm_gmtoff;
}

// The fault handler calls this too, so a clock set with SetCrashGuardClock has to be
// async-signal-safe as well.
time_t CrashClockNow()
{
    time_t (*clock)() = GetCrashReportSetup().clock;
    return clock ? clock() : SystemClock();
}

// Uses the heap and reads files, so it must stay out of signal handlers. InstallCrashGuard calls
// it before setting them, and WriteCrashReport again for each report it writes.
void PrepareCrashReport()
{
    CrashReportSetup& setup = GetCrashReportSetup();
    const std::string folder = GetCrashFolder(true);
    SafeCopy(setup.crashFolder, sizeof setup.crashFolder, folder.c_str());
    SafeCopy(setup.logPath, sizeof setup.logPath, (folder + "Crash.log").c_str());
    SafeCopy(setup.servicePath, sizeof setup.servicePath, (folder + "CrashService.ini").c_str());
    // readlink writes no terminator: one byte is kept free for it, and a failure (-1) leaves an
    // empty path, for which WriteFileLine writes nothing.
    const ssize_t n = readlink("/proc/self/exe", setup.programPath, sizeof setup.programPath - 1);
    setup.programPath[n > 0 ? n : 0] = 0;
    SafeCopy(setup.programText, sizeof setup.programText, SaveSampleBase.ProgramText);
    SafeCopy(setup.describeFormat, sizeof setup.describeFormat, LoadStringChecked(1032).c_str());
    PrepareSystemLine(setup);
    RefreshCrashTimeZone();
    // backtrace loads its unwinder on first use; not inside the handler.
    void* frame[1];
    (void)backtrace(frame, 1);
}

// Splits the shifted time by plain arithmetic, without the library's time functions. Division
// rounds towards zero, so times before 1970 need the correction: a sum of -1 gives day 0 and
// second -1, which becomes day -1 and second 86399, or 23:59:59 of the day before.
CrashTime CrashTimeOf(time_t time, long utcOffset)
{
    const int64_t local = int64_t(time) + utcOffset;
    int64_t days = local / 86400, seconds = local % 86400;
    if (seconds < 0)
        seconds += 86400, --days;
    CrashTime t;
    tev::user::CivilFromDays(static_cast<long>(days), t.year, t.month, t.day);
    t.hour = int(seconds / 3600);
    t.minute = int(seconds / 60 % 60);
    t.second = int(seconds % 60);
    return t;
}

// The name part "Film" at 07:08:09 on 5 March 2024 gives "Film_Crash_05032024_070809"; no
// extension is added here.
void AddRescueName(SignalSafeText& out, const char* namePart, const CrashTime& t)
{
    out.Add(namePart).Add("_Crash_").Dec(t.day, 2).Dec(t.month, 2).Dec(t.year, 2).Add('_');
    out.Dec(t.hour, 2).Dec(t.minute, 2).Dec(t.second, 2);
}

// Goes through the map once, in the kernel's rising address order, up to the mapping that holds
// the address. On false, module is left as it was.
bool FindModuleSafely(uintptr_t address, SafeModule& module)
{
    if (!address)
        return false;
    // The lowest mapping of a file (offset 0) is its load address.
    char basePath[PATH_MAX] = {};
    uintptr_t base = 0;
    bool found = false;
    ForEachLine("/proc/self/maps", [&](const char* line) {
        // A line looks like "7f0000002000-7f0000005000 r-xp 00002000 08:01 1234 /lib/x.so"; the
        // ++p steps over the '-'.
        const char* p = line;
        const uintptr_t start = ParseHex(p);
        ++p;
        const uintptr_t end = ParseHex(p);
        p = SkipField(SkipField(p)); // permissions
        const uint64_t offset = ParseHex(p);
        p = SkipField(SkipField(SkipField(p))); // offset, device, inode
        // A mapping without a file path, such as the heap or a stack, ends the search when it
        // holds the address, with found still false.
        if (*p != '/')
            return !(address >= start && address < end);
        if (offset == 0)
            base = start, SafeCopy(basePath, sizeof basePath, p);
        if (address < start || address >= end)
            return true;
        SafeCopy(module.path, sizeof module.path, p);
        // The name is taken from module.path and not from p, which points into the buffer of
        // ForEachLine and is gone after the return.
        module.name = BaseName(module.path);
        // If the last mapping with offset 0 was of the same file, its start counts. Otherwise the
        // load address is computed: start 0x7f0000002000 with offset 0x2000 gives 0x7f0000000000.
        module.loadAddress = std::strcmp(basePath, p) == 0 ? base : start - uintptr_t(offset);
        found = true;
        return false;
    });
    return found;
}

// Without a module the text uses the values that module came with. Each call rewrites the service
// file: after a program exception once for the log and again, with the same values, when the
// dialog asks DescribeCrash for its text.
uintptr_t DescribeCrashSafely(const CrashContext& context, SignalSafeText& out, SafeModule& module)
{
    const uintptr_t address = context.address;
    FindModuleSafely(address, module);
    WriteServiceIni(module, address);
    // The order in both lists has to fit the format text, string 1032.
    const char* texts[] = {module.name, ExceptionNameSafely(context.code)};
    const uint64_t numbers[] = {module.loadAddress, address, context.code};
    out.Format(GetCrashReportSetup().describeFormat, texts, 2, numbers, 3);
    return address;
}

// Returns the fault's address, or 0 if the log can be neither opened nor created. In that case
// CrashService.ini is not written here either, since DescribeCrashSafely comes after the open.
uintptr_t WriteCrashLogSafely(uint32_t code, const CrashContext& context, SafeModule& module)
{
    const CrashReportSetup& setup = GetCrashReportSetup();
    int fd = open(setup.logPath, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fd = open(setup.logPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    lseek(fd, 0, SEEK_END);
    const long offset = setup.utcOffset;
    SignalSafeText out;
    out.Add("\r\n\r\n").Add(kRule).Add("\r\n").Add(setup.programText).Add("   ");
    AddDateTime(out, CrashTimeOf(CrashClockNow(), offset));
    out.Add("\r\n").Add(kRule).Add("\r\n");
    out.Flush(fd);
    CrashContext described = context;
    described.code = code;
    const uintptr_t address = DescribeCrashSafely(described, out, module);
    out.Add("\r\n\r\n");
    // The sections below write through texts of their own, so anything still held in this one
    // would land behind them in the log.
    out.Flush(fd);
    WriteRegisters(fd, context);
    WriteFileLine(fd, setup.programPath, offset);
    WriteMemoryLines(fd);
    WriteSystemLine(fd);
    WriteCallStack(fd);
    close(fd);
    return address;
}
