/*
 * Exercises the Win32 calls for locks, events, threads, mutexes, semaphores, clocks and version
 * values, and the lookup of the machine's root folder. Blocking is shown from a second thread: it
 * receives the object through its void pointer and hands its finding back through a flag or its
 * exit code, which is read once a wait on the thread has ended. Time zone, machine root and the
 * manual performance counter are state of the whole process, so the tests that change them put
 * them back before they end.
 */
#include "platform/win32/MachineRoot.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs); // same thread again: no deadlock

    std::atomic<bool> otherGotIn{false};
    struct Ctx {
        CRITICAL_SECTION* cs;
        std::atomic<bool>* flag;
    } ctx{&cs, &otherGotIn};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* c = static_cast<Ctx*>(p);
            // Trying instead of entering lets the thread report that the section is held; a plain
            // enter would block while the main thread waits for it.
            BOOL got = TryEnterCriticalSection(c->cs);
            if (got)
                LeaveCriticalSection(c->cs);
            c->flag->store(got != FALSE);
            return 0;
        },
        &ctx, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(otherGotIn.load());
    // Each enter needs its own leave: the section was entered twice, so one leave would still keep
    // it held.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    CloseHandle(t);
    DeleteCriticalSection(&cs);
}

TEST(Events, AutoResetWakesOneWaitManualResetStaysSet)
{
    // The second argument selects manual reset and the third the initial state, so both events
    // start unset and differ only in how they reset.
    HANDLE autoEv = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEv = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // A timeout of 0 polls: the call answers at once whether the object is signalled.
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_TIMEOUT);
    SetEvent(autoEv);
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_TIMEOUT) << "auto-reset consumed by the first wait";

    SetEvent(manualEv);
    EXPECT_EQ(WaitForSingleObject(manualEv, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEv, 0), WAIT_OBJECT_0);
    ResetEvent(manualEv);
    EXPECT_EQ(WaitForSingleObject(manualEv, 10), WAIT_TIMEOUT);
    CloseHandle(autoEv);
    CloseHandle(manualEv);
}

TEST(Events, WaitForMultipleReportsTheSignalledIndexAndWaitAll)
{
    HANDLE ev[3];
    for (auto& e : ev)
        e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    SetEvent(ev[2]);
    // The result carries the index of the event that ended the wait, here 2. The wait also resets
    // that auto-reset event, which is why the wait for all three below finds it unset.
    EXPECT_EQ(WaitForMultipleObjects(3, ev, FALSE, 100), WAIT_OBJECT_0 + 2);
    SetEvent(ev[0]);
    SetEvent(ev[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, ev, TRUE, 20), WAIT_TIMEOUT) << "one is still unset";
    EXPECT_EQ(WaitForSingleObject(ev[0], 0), WAIT_OBJECT_0) << "a failed wait-all consumes nothing";
    // The single wait above used up ev[0] and the first wait used up ev[2]. ev[1] is still set, so
    // setting these two completes the three.
    SetEvent(ev[0]);
    SetEvent(ev[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, ev, TRUE, 100), WAIT_OBJECT_0);
    for (auto& e : ev) {
        // The successful wait for all took the signal of each event, so polling any of them now
        // times out.
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
        CloseHandle(e);
    }
    // A count of zero is an error, not a wait that times out.
    EXPECT_EQ(WaitForMultipleObjects(0, ev, FALSE, 0), WAIT_FAILED);
}

TEST(Threads, SignalOnExitAndKeepExitCodeAndId)
{
    DWORD id = 0;
    // The event holds the thread inside its body, so that its running state can be looked at
    // before it is let go to return 42.
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
            return 42;
        },
        ev, 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(t), id);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    // A thread's handle stays unsignalled while the thread runs and becomes signalled when it
    // ends.
    EXPECT_EQ(WaitForSingleObject(t, 10), WAIT_TIMEOUT);
    SetEvent(ev);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 42u);
    CloseHandle(t);
    CloseHandle(ev);
}

TEST(Threads, InterlockedCountersAreExactUnderContention)
{
    // Static storage lets the thread body use the counter without a capture; a lambda with
    // captures would not convert to the function pointer CreateThread takes.
    static volatile LONG counter = 0;
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(CreateThread(
            nullptr, 0,
            [](void*) -> DWORD {
                for (int n = 0; n < 10000; ++n) {
                    // Each pass adds 1 in the end, so four threads of 10000 passes give 40000. One
                    // lost update would change the sum.
                    InterlockedIncrement(&counter);
                    InterlockedIncrement(&counter);
                    InterlockedDecrement(&counter);
                }
                return 0;
            },
            nullptr, 0, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(counter, 40000);
    for (HANDLE t : threads)
        CloseHandle(t);
    LONG v = 5;
    // The value before the call is returned whether or not the exchange takes place. Comparing
    // with 4 fails against 5 and leaves v alone; comparing with 5 matches and stores 9.
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 5);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 5), 5);
    EXPECT_EQ(v, 9);
}

TEST(Mutex, ReentrantForOwnerAndBlocksOthers)
{
    // The mutex is created already owned by this thread. The wait that follows takes it a second
    // time, so two releases succeed and the third fails.
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    // The thread returns the result of its wait as its exit code, so WAIT_TIMEOUT read below means
    // the mutex was refused to it.
    HANDLE t = CreateThread(
        nullptr, 0, [](void* p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 0); }, m, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m)) << "not owned any more";
    CloseHandle(t);
    CloseHandle(m);
}

// Each kind of object wakes the thread waiting on it as soon as it is given
// back, also while an unrelated wait goes on in another thread.
TEST(Waits, AWaiterWakesWhenItsObjectIsGivenBackOrSet)
{
    struct Kind {
        const char* name;
        HANDLE (*make)();
        void (*give)(HANDLE);
    };
    // Each object is made so that a wait on it has to block: the mutex belongs to this thread, the
    // semaphore's count is 0 and the event is unset. The mutex must be given back by this same
    // thread, since only its owner can release it.
    const Kind kinds[] = {
        {"mutex", [] { return CreateMutex(nullptr, TRUE, nullptr); }, [](HANDLE h) { ReleaseMutex(h); }},
        {"semaphore", [] { return CreateSemaphore(nullptr, 0, 1, nullptr); },
         [](HANDLE h) { ReleaseSemaphore(h, 1, nullptr); }},
        {"event", [] { return CreateEvent(nullptr, FALSE, FALSE, nullptr); }, [](HANDLE h) { SetEvent(h); }},
    };
    auto waitOn = [](void* p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 20000); };
    HANDLE unrelated = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // This thread sleeps on an event that stays unset through the loop, so that each waiter has to
    // be woken while another wait is pending.
    HANDLE bystander = CreateThread(nullptr, 0, waitOn, unrelated, 0, nullptr);
    for (const Kind& kind : kinds) {
        HANDLE object = kind.make();
        HANDLE waiter = CreateThread(nullptr, 0, waitOn, object, 0, nullptr);
        EXPECT_EQ(WaitForSingleObject(waiter, 30), WAIT_TIMEOUT) << kind.name;
        kind.give(object);
        // The limit is far below the waiter's own 20000 ms, so a waiter that ended only by its own
        // timeout fails here.
        EXPECT_EQ(WaitForSingleObject(waiter, 2000), WAIT_OBJECT_0) << kind.name << ": the waiter slept on";
        // Even after a failed check the waiter must have ended before its exit code is read and
        // its object closed.
        WaitForSingleObject(waiter, INFINITE);
        DWORD code = 0;
        GetExitCodeThread(waiter, &code);
        EXPECT_EQ(code, WAIT_OBJECT_0) << kind.name;
        CloseHandle(waiter);
        CloseHandle(object);
    }
    SetEvent(unrelated);
    EXPECT_EQ(WaitForSingleObject(bystander, 2000), WAIT_OBJECT_0);
    CloseHandle(bystander);
    CloseHandle(unrelated);
}

TEST(Time, FileTimeAndSystemTimeRoundTrip)
{
    // The fields run year, month, day of week, day, hour, minute, second, milliseconds. The day of
    // week is given as 0 and comes back as 4, so it is worked out from the date and not copied.
    SYSTEMTIME st{2026, 12, 0, 17, 7, 44, 42, 123};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2026);
    EXPECT_EQ(back.wMonth, 12);
    EXPECT_EQ(back.wDay, 17);
    EXPECT_EQ(back.wDayOfWeek, 4); // a Thursday
    EXPECT_EQ(back.wHour, 7);
    EXPECT_EQ(back.wSecond, 42);
    EXPECT_EQ(back.wMilliseconds, 123);
    // 1 January 1970 is 116444736000000000 ticks after 1601.
    EXPECT_EQ(UnixTimeToFileTimeTicks(0, 0), 116444736000000000ull);
    st.wMonth = 13;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    // 2024 is a leap year, so 29 February is accepted and 30 February is not; a day of 0 is
    // refused as well.
    for (const auto& [month, day, valid] : {std::tuple{2, 29, true}, std::tuple{2, 30, false}, std::tuple{4, 31, false},
                                            std::tuple{12, 31, true}, std::tuple{1, 0, false}}) {
        SYSTEMTIME date{2024, static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
        EXPECT_EQ(SystemTimeToFileTime(&date, &ft) != FALSE, valid) << month << "/" << day;
    }
}

TEST(Time, LocalFileTimeGoesToUtcByTheZonesOffset)
{
    const char* zone = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the
    // pointer only tells whether the variable was set at all.
    std::string saved = zone ? zone : "";
    // A POSIX zone gives what is added to local time to reach UTC, hence the minus for a zone east
    // of it: 12:00 local becomes 10:00 UTC.
    setenv("TZ", "XYZ-2", 1); // two hours east of UTC, no daylight saving
    tzset();
    SYSTEMTIME noon{2024, 6, 0, 1, 12, 0, 0, 0};
    FILETIME local{}, utc{};
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&utc, &back));
    EXPECT_EQ(back.wHour, 10);
    EXPECT_EQ(back.wDay, 1);
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Time, CountersMoveForward)
{
    LARGE_INTEGER f{}, a{}, b{};
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    ULONGLONG t0 = GetTickCount64();
    Sleep(20);
    QueryPerformanceCounter(&b);
    // One millisecond less than the sleep is accepted, which leaves room for rounding to whole
    // milliseconds.
    EXPECT_GE(GetTickCount64() - t0, 19u);
    // Multiplying before dividing keeps the fraction of a second; the other way round a difference
    // of 20 ms would be cut to 0.
    EXPECT_GE((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart, 19);
}

TEST(Time, ManualPerformanceCounterMovesOnlyWhenAdvanced)
{
    LARGE_INTEGER a{}, b{};
    UseManualPerformanceCounter(5000);
    QueryPerformanceCounter(&a);
    Sleep(2);
    QueryPerformanceCounter(&b);
    EXPECT_EQ(a.QuadPart, 5000);
    EXPECT_EQ(b.QuadPart, 5000);
    AdvancePerformanceCounter(250);
    QueryPerformanceCounter(&b);
    EXPECT_EQ(b.QuadPart, 5250);
    // The real counter has to return before the test ends, or later timing would stand still. Its
    // value is expected to be far beyond the manual 5250.
    UseRealPerformanceCounter();
    QueryPerformanceCounter(&b);
    EXPECT_GT(b.QuadPart, 1'000'000);
}

TEST(VersionInfo, CompiledInBlockAnswersByName)
{
    const VersionBlock& v = GetProgramVersionBlock();
    EXPECT_EQ(v.language, 0x410);
    EXPECT_STREQ(GetVersionBlockValue(v, "ProductName"), v.productName);
    // The name is written in lower case on purpose: the lookup ignores case.
    EXPECT_STREQ(GetVersionBlockValue(v, "companyname"), v.companyName);
    EXPECT_STREQ(GetVersionBlockValue(v, "ProductVersion"), "4, 0, 0, 1");
    EXPECT_STREQ(GetVersionBlockValue(v, "OriginalFilename"), "tev4");
    EXPECT_EQ(GetVersionBlockValue(v, "NoSuchValue"), nullptr);
    EXPECT_EQ(GetVersionBlockValue(v, nullptr), nullptr);
}

TEST(MachineRoot, FollowsTheVariableAndFallsBackWhenUnsetOrEmpty)
{
    const char* saved = std::getenv("TEV4_MACHINE_ROOT");
    const std::string kept = saved ? saved : "";
    setenv("TEV4_MACHINE_ROOT", "/tmp/machine", 1);
    EXPECT_EQ(MachineRootFolder(), "/tmp/machine");
    // A variable that is set but empty counts as unset and gives the default folder.
    setenv("TEV4_MACHINE_ROOT", "", 1);
    EXPECT_EQ(MachineRootFolder(), "/var/lib/tev4");
    unsetenv("TEV4_MACHINE_ROOT");
    EXPECT_EQ(MachineRootFolder(), "/var/lib/tev4");
    // No else is needed: if the variable was unset at the start, the unsetenv above has already
    // left it so.
    if (saved)
        setenv("TEV4_MACHINE_ROOT", kept.c_str(), 1);
}
