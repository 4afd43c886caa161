// The audio lock: one process-wide critical section that playback and the
// output callbacks hold while they read object lists, and that every change
// of those lists (undo, redo, removal of objects) enters with its source
// position.
#pragma once

#include "platform/win32/Sync.h"

CRITICAL_SECTION* GetAudioSection();

// Holds the audio lock for its lifetime.
class AudioLockScope {
public:
    AudioLockScope(const char* file, int line);
    ~AudioLockScope();
    AudioLockScope(const AudioLockScope&) = delete;
    AudioLockScope& operator=(const AudioLockScope&) = delete;

private:
    const char* m_file;
    int m_line;
};
