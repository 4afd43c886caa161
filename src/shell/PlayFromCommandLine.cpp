/*
 * Loads one file, starts it and keeps the calling thread dispatching buffer messages until no
 * project plays any more, so the call blocks for the length of the sound.
 */
#include "shell/PlayFromCommandLine.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "core/Logger.h"
#include "projectfiles/ProjectLoader.h"

int PlayFileToTheEnd(const char* path)
{
    ProjektInfo* project = LoadProjectDefault(path, nullptr, 0, LO_UNATTENDED);
    if (!project) {
        LogPrintfAlways("play: %s could not be loaded", path);
        return 1;
    }
    LogPrintfAlways("play: %s, %d frames at %d Hz", path, project->pi_Size, project->pi_Periods);
    PlayProjectOnce(project, false);
    // A start that failed shows up here, because the play state is asked directly after it.
    if (!IsPlaying(project, 0)) {
        LogPrintfAlways("play: %s could not be played", path);
        return 1;
    }
    // The device reports each finished buffer; this thread refills it.
    while (IsPlaying(nullptr, 0))
        DispatchWaveOutDoneMessages(100);
    CloseAllPlayUnits();
    DispatchWaveOutDoneMessages(0);
    return 0;
}
