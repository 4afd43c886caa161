/*
 * Plays one title object at a time on the video monitor and makes fresh source projects for
 * titles. ToggleTitlePreview fills the single program-wide state and starts a thread timer, whose
 * ticks draw one frame each and end the preview past the object's end. StopTitlePreview ends it
 * too and releases an owned object, but leaves the file name behind, and the next toggle decides
 * by that name between starting and staying off.
 */
#include "titles/TitlePreview.h"

#include "listeners/VideoServices.h"
#include "model/DocumentServices.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "platform/user/Timer.h"
#include "titles/TitleFiles.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <strings.h>

namespace {

struct ProgramPreview {
    std::string file;
    PlayListEntry* object = nullptr;
    bool owner = false;
    uint32_t frames = 0;
    double frameRate = 25.0;
    UINT_PTR timer = 0;
    bool running = false;
};

ProgramPreview& Preview()
{
    static ProgramPreview preview;
    return preview;
}

void FreePreviewObject(PlayListEntry* object)
{
    // The lock goes first, because the sample is reached through the object that the next line
    // frees.
    UnLockSample(object->ple_SI);
    FreePlayListEntry(object);
}

void CALLBACK PreviewTick(HWND, UINT, UINT_PTR, DWORD)
{
    ProgramPreview& p = Preview();
    PlayListEntry* o = p.object;
    if (o && o->ple_PI && p.frameRate > 0) {
        const double rate = o->ple_PI->pi_Periods;
        // Half a frame rate added before the division rounds to the nearest sample: at 48000 and
        // 29.97 frames, frame 1 lies at 1601.6 and becomes 1602.
        const auto offset = static_cast<int32_t>((rate * p.frames + p.frameRate / 2) / p.frameRate);
        if (o->ple_EndZeit - o->ple_StartZeit >= offset) {
            ++p.frames;
            GetVideoServices().DrawObjectVideoFrame(o, o->ple_StartZeit + offset, 0);
            return;
        }
    }
    StopTitlePreview();
}

} // namespace

ProjektInfo* DuplicateTTLProject(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    ProjektInfo* copy = NewTitleProjekt(project->pi_FileName, project->pi_DirName, project->pi_Periods,
                                        project->pi_Size);
    if (!copy)
        return nullptr;
    std::snprintf(copy->pi_SourceFileName, sizeof copy->pi_SourceFileName, "%s", project->pi_SourceFileName);
    copy->pi_Pako.pako_FG = 0xFFFFFFFF; // the default colour
    copy->pi_BPM = project->pi_BPM;
    SetProjektChangeCount(copy, 0);
    SetProjectNamed(copy, 1);
    return copy;
}

bool RenewTitleProject(PlayListEntry* title)
{
    ProjektInfo* renewed = title ? DuplicateTTLProject(title->ple_PI) : nullptr;
    if (!renewed)
        return false;
    SampleInfo* old = title->ple_SI;
    title->ple_PI = renewed;
    title->ple_SI = GetProjektTrackAt(renewed, 0);
    // The new sample is locked before the old lock is let go, when the title already points at the
    // new one.
    LockSample(title->ple_SI);
    UnLockSample(old);
    return true;
}

UINT_PTR ToggleTitlePreview(PlayListEntry* object, bool owner)
{
    if (!object)
        return 0;
    ProgramPreview& p = Preview();
    // The object the stop below frees, when it is the one given again.
    const bool freedByStop = p.running && p.owner && p.object == object;
    if (p.running)
        StopTitlePreview();
    const char* file = object->ple_PI ? object->ple_PI->pi_FileName : "";
    if (strcasecmp(file, p.file.c_str()) != 0) {
        p.file = file;
        p.object = object;
        p.owner = owner;
        p.frames = 0;
        p.frameRate = GetDocumentServices().GetProjectFrameRate();
        // 25 frames give a period of 40 ms, 29.97 give 33 ms. The position follows the count of
        // ticks, not the clock, so late ticks slow the preview and skip no picture.
        p.timer = SetTimer(nullptr, 0, static_cast<UINT>(std::lround(1000.0 / p.frameRate)), &PreviewTick);
        p.running = true;
        return p.timer;
    }
    p.file.clear();
    // Toggled off: an object given to the preview goes, once; one the
    // caller keeps stays.
    if (owner && !freedByStop)
        FreePreviewObject(object);
    return 0;
}

void StopTitlePreview()
{
    ProgramPreview& p = Preview();
    // A stop with nothing running also forgets the file, so the next toggle of it starts again.
    if (!p.running) {
        p.file.clear();
        return;
    }
    KillTimer(nullptr, p.timer);
    p.running = false;
    if (p.owner && p.object)
        FreePreviewObject(p.object);
    p.object = nullptr;
}

bool IsTitlePreviewRunning() { return Preview().running; }
