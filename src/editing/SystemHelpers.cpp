/*
 * Helpers that stand apart from each other and share no state of their own; each call works on its
 * arguments, on SampleBase or on live windows. Two of them collect before they act: the band
 * collapse first sorts all children into destroyed and moved ones, and the window raising first
 * fetches the mixer's list. Text fitting and clock measuring work by measuring again after a
 * change or a pause.
 */
#include "editing/SystemHelpers.h"

#include "editing/EditingServices.h"
#include "projectfiles/MovieProject.h"

#include "audio/SampleBase.h"
#include "core/List.h"
#include "core/Memory.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "core/WindowsVersion.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Mmio.h"
#include "platform/user/Styles.h"
#include "platform/win32/Time.h"
#include "listeners/MixerServices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <x86intrin.h>

std::string FormatGuid(const GUID& g)
{
    // The longest result has 35 characters (8, 4, 4 and 16 digits with three dashes), so 40 bytes
    // also hold the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04x-%04X-%02X%02X%02X%02X%02X%02X%02X%02X", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

int ReportMmioError(UINT code)
{
    // The two ways exclude each other: where the check holds, the user sees no message and the
    // text goes to the trace alone.
    if (IsWindowsVista())
        TracePrintf("%s\n", MmioErrorText(code));
    else
        ShowMessage(MmioErrorText(code));
    return 0;
}

int64_t MeasureCpuClockKHz(int milliseconds)
{
    // Two clocks measure the same stretch of time-stamp cycles: the
    // millisecond tick count and the high-resolution counter; each gives
    // whole MHz, the larger one counts.
    using std::chrono::duration;
    using std::chrono::steady_clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint32_t tick0 = GetTickCount();
    const auto counter0 = steady_clock::now();
    const uint64_t cycles0 = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    const uint64_t cycles = __rdtsc() - cycles0;
    const double counterSeconds = duration<double>(steady_clock::now() - counter0).count();
    // The unsigned difference stays right when the tick count wraps. At least 1 is taken because a
    // short pause may pass without a tick, which would make the divisor zero.
    const uint32_t ticks = std::max<uint32_t>(1, GetTickCount() - tick0);
    // The cast drops the fraction of a MHz before the result becomes kHz: 30,000,000 cycles in 10
    // ticks give 3000 MHz, hence 3,000,000.
    const int64_t byTicks = int64_t(double(cycles) / (double(ticks) * 1000.0)) * 1000;
    const int64_t byCounter = int64_t(double(cycles) / (counterSeconds * 1000000.0)) * 1000;
    return std::max(byTicks, byCounter);
}

int IsHelpTipControl(int id)
{
    switch (id) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 12:
    case 13:
    case 6018:
    case 6019: return 1;
    default: return 0;
    }
}

void FitTextWithEllipsis(HDC dc, std::string& text, int width, bool dotsAtStart)
{
    if (!dc || text.empty())
        return;
    auto tooWide = [&] {
        // The size starts at zero, so a failed measurement counts as fitting and ends the
        // shortening.
        SIZE size{};
        GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
        return size.cx > width;
    };
    if (!tooWide())
        return;
    const size_t n = text.size();
    // The dots replace characters instead of being added: "abcdefgh" becomes "abcde...". With k <
    // n at least one character of a short text survives, so "abc" becomes "a..".
    for (size_t k = 1; k <= 3 && k < n; ++k)
        text[dotsAtStart ? k - 1 : n - k] = '.';
    while (tooWide() && text.size() >= 2) {
        // Each round turns the character next to the dots into a dot and drops one at the outer
        // edge, so three dots remain while the text loses one character: "abcde..." becomes
        // "abcd...". From four characters on the dots themselves go, down to a single character.
        if (dotsAtStart) {
            if (text.size() > 4)
                text[3] = '.';
            text.erase(0, 1);
        } else {
            if (text.size() > 4)
                text[text.size() - 4] = '.';
            text.pop_back();
        }
    }
}

void ListLogicalDrives(std::vector<std::string>& roots)
{
    // Roots are appended; what the vector already holds stays in front.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (!GetDriveRoot(letter).empty())
            roots.push_back(std::string(1, letter) + ":\\");
}

void CollapseWindowBand(HWND window, int top, int bottom, bool move)
{
    if (!window)
        return;
    const int height = bottom - top;
    // A child is destroyed only when its top left and bottom right corners both pass this test, so
    // one that reaches x = 1000 or beyond is moved or shrunk instead.
    auto inBand = [&](int x, int y) { return x >= -10000 && x < 1000 && y >= top && y < bottom; };
    std::vector<HWND> doomed;
    std::vector<std::pair<HWND, RECT>> moved;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, window, corners, 2);
        if (inBand(corners[0].x, corners[0].y) && inBand(corners[1].x, corners[1].y)) {
            doomed.push_back(child);
            continue;
        }
        // Below the band it moves up by the band's height; across it, it
        // loses what lay inside.
        const int up = std::clamp(corners[0].y - top, 0, height);
        // For a band from 100 to 150, a child at 200 to 220 moves to 150 to 170, one at 80 to 130
        // shrinks to 80 to 100, and one at 120 to 180 ends at 100 to 130.
        const int overlap = std::max(0, std::min(corners[1].y, bottom) - std::max(corners[0].y, top));
        const RECT n{corners[0].x, corners[0].y - up, corners[1].x, corners[1].y - up - overlap};
        if (n.top != corners[0].y || n.bottom != corners[1].y)
            moved.emplace_back(child, n);
    }
    // Destroying waits until the walk is over, because GW_HWNDNEXT needs the current child alive.
    // It happens even without the move flag.
    for (HWND child : doomed)
        DestroyWindow(child);
    if (move)
        for (const auto& [child, r] : moved)
            MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void FreeFileRecords()
{
    if (!SampleBase)
        return;
    CListAccess lock;
    while (ListNode* node = RemoveHeadNode(&SampleBase->sb_FileRecordList, &SampleBase->sb_FileRecordCount, 0))
        FreeMem(node, sizeof(FileRecord), 12);
}

void RaiseFloatingWindows()
{
    std::vector<void*> windows;
    GetMixerServices().GetFloatingWindows(&windows);
    // Each window goes above the previous one, so the last of the list ends up topmost.
    for (void* w : windows)
        if (w)
            SetWindowPos(static_cast<HWND>(w), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
