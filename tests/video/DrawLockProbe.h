// Tests of the drawings: whether the video-draw lock is held at a moment.
#pragma once

#include "video/VideoOutput.h"

#include <future>
#include <string>
#include <vector>

// Whether another thread could take the video-draw lock now.
inline bool DrawLockFree()
{
    return std::async(std::launch::async,
                      [] {
                          const bool free = VideoDrawMutex().try_lock();
                          if (free)
                              VideoDrawMutex().unlock();
                          return free;
                      })
        .get();
}

// The reference count of a test's video mode. Whenever a reference comes
// back down to the test's own it notes whether the draw lock was held:
// where the owner had dropped the mode meanwhile, that would have been the
// last reference, and ending a mode talks to its window's thread.
struct LockNotingReferences {
    ULONG TakeReference() { return ++references; }
    ULONG DropReference()
    {
        if (--references == 1)
            lastReleases.push_back(DrawLockFree() ? "free" : "held");
        return references;
    }
    int references = 1;
    std::vector<std::string> lastReleases;
};
