/*
 * Holds one program-wide flag word in an atomic, so a reader on another thread gets a whole old or
 * new value, and loads it from the program ini; without ini access the load leaves the word as it
 * is.
 */
#include "video/VideoEngineFlags.h"

#include "core/SpecialFolders.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<uint32_t> g_flags{VIDENG_DEFAULT_FLAGS};

} // namespace

uint32_t GetVideoEngineFlags() { return g_flags.load(); }

void SetVideoEngineFlags(uint32_t flags) { g_flags.store(flags); }

void LoadVideoEngineFlags()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    if (!ini)
        return;
    char text[32] = {};
    ini->ReadIniText("Video Settings", "VEFlags", "", text, int(sizeof text));
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // strtoll leaves end at text when it finds no number, so "0" still counts as a value.
    SetVideoEngineFlags(end != text ? uint32_t(value) : VIDENG_DEFAULT_FLAGS);
}

bool ProcessorHasSse2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}
