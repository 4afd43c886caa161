// The deferred libraries of the program and of its modules are loaded at
// the first call of one of their functions: the generated stubs
// (cmake/DeferredStubs.py) come here with the function's number, and its
// slot then leads straight to it.
extern "C" {
#include <libavutil/log.h>
}

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
extern void* tev_deferred_slots[];
extern const char* const tev_deferred_names[];
extern const char* const tev_deferred_sonames[];
extern const uint8_t tev_deferred_library_of[];

__attribute__((visibility("hidden"))) void* tev_deferred_resolve(uint32_t index);
}

namespace {
// The media libraries' messages are not the user's: they are switched off
// as soon as the libraries are there (their users may ask for more).
void QuietMediaMessages(void* handle)
{
    static bool quiet = false;
    if (quiet)
        return;
    if (auto* setLevel = reinterpret_cast<void (*)(int)>(dlsym(handle, "av_log_set_level"))) {
        setLevel(AV_LOG_QUIET);
        quiet = true;
    }
}

void* LibraryHandle(uint8_t library)
{
    static std::mutex lock;
    static std::array<void*, 256> handles{};
    const std::lock_guard<std::mutex> guard(lock);
    if (!handles[library]) {
        handles[library] = dlopen(tev_deferred_sonames[library], RTLD_NOW | RTLD_LOCAL);
        if (handles[library])
            QuietMediaMessages(handles[library]);
    }
    return handles[library];
}
} // namespace

void* tev_deferred_resolve(uint32_t index)
{
    const uint8_t library = tev_deferred_library_of[index];
    void* handle = LibraryHandle(library);
    void* function = handle ? dlsym(handle, tev_deferred_names[index]) : nullptr;
    if (!function) {
        // The program was linked against this library: without it, it cannot go on.
        std::fprintf(stderr, "tev4: %s of %s cannot be loaded: %s\n", tev_deferred_names[index],
                     tev_deferred_sonames[library], dlerror());
        std::abort();
    }
    __atomic_store_n(&tev_deferred_slots[index], function, __ATOMIC_RELEASE);
    return function;
}
