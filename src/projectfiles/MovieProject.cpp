/*
 * Converts between a movie in memory and the frame of its RIFF file: header, media list, MIDI
 * projects, named ranges, markers and project settings. Saving fills plain records from the model,
 * encodes them to bytes and writes the chunks in a fixed order, with hooks for tracks and
 * placeholders. Reading goes the other way in two steps: FrameReader checks each chunk and
 * collects records in MovieFrameContents, and ApplyMovieFrame copies them into a project. A
 * damaged file is therefore noticed before the project changes. Media must be numbered before the
 * tracks are written, because objects refer to media by number.
 */
#include "projectfiles/MovieProject.h"
#include "core/PathNames.h"
#include "projectfiles/ProjectWriter.h"
#include "core/RecordFields.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Rounding.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "model/Projekt.h"
#include "platform/win32/Time.h"
#include "platform/win32/VersionInfo.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "audio/ShellServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"
#include "listeners/PictureServices.h"
#include "audio/TvCaptureServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <strings.h>

namespace {

// No project has more media files, ranges or markers than this; a file
// that claims more is damaged (each entry costs kilobytes in memory while
// its chunk may be a few bytes).
constexpr size_t kMaxListEntries = 100000;

bool IsNtsc() { return GetTvCaptureServices().IsNTSCCountry(); }

SampleInfo* FirstTrack(ProjektInfo* p) { return FirstEntry<SampleInfo>(&p->pi_SampleInfoList); }

// Splits a path at its last separator.
void SplitPath(const char* path, std::string* folder, std::string* name)
{
    // "C:\a\b.wav" gives "C:\a" and "b.wav". The separator belongs to neither part, and a path
    // without one is all name.
    std::string p = path ? path : "";
    size_t cut = p.find_last_of("\\/");
    if (cut == std::string::npos) {
        folder->clear();
        *name = p;
    } else {
        *folder = p.substr(0, cut);
        *name = p.substr(cut + 1);
    }
}

} // namespace

// Writes thirteen 32-bit words, so `b` needs room for 52 bytes. The layout is that of the Windows
// VS_FIXEDFILEINFO record, with the program's file version used for the product version too.
void GetProgramFixedVersionRecord(uint8_t* b)
{
    const VersionBlock& v = GetProgramVersionBlock();
    const uint32_t words[13] = {0xFEEF04BDu,
                                0x00010000u,
                                v.fileVersionMS,
                                v.fileVersionLS,
                                v.fileVersionMS,
                                v.fileVersionLS,
                                0x3Fu,
                                0u,
                                0x00040004u,
                                1u,
                                0u,
                                0u,
                                0u};
    for (int i = 0; i < 13; ++i)
        PutI32(b, 4 * i, static_cast<int32_t>(words[i]));
}

// ---- SVIP -----------------------------------------------------------------

int32_t GetDateNumber(const SYSTEMTIME* now)
{
    SYSTEMTIME today;
    if (now) {
        // A given time wins over the fixed save time, and that over the clock. The number has the
        // form yyyymmdd, so later days compare greater: year 2001, month 3 and day 7 give
        // 20010307.
        today = *now;
    } else if (HasFixedSaveTime()) {
        // The day of the fixed time wherever the file is made.
        const std::time_t fixed = SaveTimeNow();
        std::tm day{};
        gmtime_r(&fixed, &day);
        // gmtime_r counts years from 1900 and months from 0, which the sums correct. UTC makes the
        // day the same in every time zone.
        return (day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday;
    } else {
        GetLocalTime(&today);
    }
    return today.wYear * 10000 + today.wMonth * 100 + today.wDay;
}

MMRESULT WriteFileProjectInfoChunk(HMMIO file, ProjektInfo* project, FOURCC id)
{
    FileProjectInfo header;
    FillFileProjectInfo(project, &header);
    uint8_t bytes[FILE_PROJECT_INFO_SIZE];
    EncodeFileProjectInfo(header, bytes);
    return WriteChunk(file, id, bytes, sizeof bytes);
}

void FillFileProjectInfo(ProjektInfo* p, FileProjectInfo* r, const SYSTEMTIME* now)
{
    // Starts from the defaults for the country's video standard, so a null project still yields a
    // complete record.
    InitFileProjectInfoDefaults(r, IsNtsc());
    if (!p)
        return;
    r->size = p->pi_Size;
    r->trackCount = p->pi_SampleInfoCount;
    r->newProjectKind = p->pi_NewProjectKind;
    r->sampleRate = p->pi_Periods;
    r->fileVersion = PROJECT_FILE_VERSION;
    r->frameRate = p->pi_FrameRate;
    r->bpm = static_cast<float>(p->pi_BPM);
    r->wordA = p->pi_WordA;
    GetProgramFixedVersionRecord(r->versionInfo);
    r->saveDate = GetDateNumber(now);
    r->width = p->pi_Res[0];
    r->height = p->pi_Res[1];
    r->aspectRatio = GetPictureServices().GetProjektAspectRatio(p);
    r->trackCount2 = p->pi_SampleInfoCount;
    r->discEntryFlags = p->pi_DiscEntryFlags;
    r->discEntry = p->pi_DiscEntry;
    // The entry was copied as a whole, so its text is ended here whatever the source array held.
    r->discEntry.text[sizeof r->discEntry.text - 1] = 0;
    CopyTextField(r->fileName, sizeof r->fileName, p->pi_FileName);
}

// Takes over the header values that lie in a plausible range and keeps the project's own value
// otherwise. The frame rate comes before the picture size, because the fallback for the size is
// chosen by it.
void ApplyFileProjectInfo(ProjektInfo* p, const FileProjectInfo& r, bool replaceMarker)
{
    if (!p)
        return;
    p->pi_WordA = 2;
    p->pi_FileVersion = r.fileVersion;
    if (IsValidTempo(r.bpm))
        p->pi_BPM = r.bpm;
    if (r.frameRate >= 0.001 && r.frameRate <= 1000.0) {
        p->pi_FrameRate = r.frameRate;
        // Done only after a new frame rate was taken over; a rate outside 0.001 to 1000 leaves
        // both the rate and the marker alone.
        if (replaceMarker)
            GetModelServices().ReplacePositionMarker(p);
    }
    // Wave projects have no picture. For the others size and aspect ratio are taken together or
    // not at all: a record with width 720 but height 0 falls back to the size for the frame rate,
    // and at any other rate the old size stays.
    if (p->pi_Kind != PROJEKT_KIND_WAVE) {
        if (r.width > 0 && r.height > 0 && r.aspectRatio >= 0.1 && r.aspectRatio <= 10.0) {
            p->pi_Res[0] = r.width;
            p->pi_Res[1] = r.height;
            p->pi_AspectRatio = r.aspectRatio;
            NotifyProjectEvent(p, nullptr, ProjectEvent::VideoFormatChanged, 0);
        } else if (std::fabs(p->pi_FrameRate - 29.97002997) < 0.001) {
            p->pi_Res[0] = 720;
            p->pi_Res[1] = 480;
            p->pi_AspectRatio = 4.0 / 3.0;
        } else if (std::fabs(p->pi_FrameRate - 25.0) < 0.001) {
            p->pi_Res[0] = 720;
            p->pi_Res[1] = 576;
            p->pi_AspectRatio = 4.0 / 3.0;
        }
    }
    p->pi_DiscEntry.value1 = r.discEntry.value1;
    p->pi_DiscEntry.value2 = r.discEntry.value2;
    p->pi_DiscEntry.value3 = r.discEntry.value3;
    CopyTextField(p->pi_DiscEntry.text, sizeof p->pi_DiscEntry.text, r.discEntry.text);
    // Flags are added to those the project has; the header can set bits here but not clear them.
    p->pi_DiscEntryFlags |= r.discEntryFlags;
    if (r.fileName[0]) {
        // One byte longer than the field, so a name that fills the record completely keeps its
        // last character.
        char name[sizeof r.fileName + 1];
        CopyTextField(name, sizeof name, r.fileName); // terminated whatever the record holds
        // RenameProjekt decides the final name, so the base name is copied from the project
        // afterwards and not from the record.
        RenameProjekt(p, name);
        CopyTextField(p->pi_BaseFileName, sizeof p->pi_BaseFileName, p->pi_FileName);
    }
}

// ---- PROI -----------------------------------------------------------------

void FillProjectInfoChunk(ProjektInfo* p, ProjectInfoChunk* r, int32_t saveTime)
{
    *r = ProjectInfoChunk{};
    // A null project leaves a zeroed record.
    if (!p)
        return;
    r->viewCount = p->pi_ViewCount;
    r->activeView = p->pi_ActiveView;
    // Wave projects store only draw modes up to 1; a higher one is written as 0.
    r->drawMode = (p->pi_Kind == PROJEKT_KIND_WAVE && p->pi_DrawMode > 1) ? 0 : p->pi_DrawMode;
    r->viewWord1 = p->pi_ProjectViewWords[0];
    r->viewWord2 = p->pi_ProjectViewWords[1];
    r->sampleRate = p->pi_Periods;
    r->constant4 = 4;
    r->wordB = p->pi_WordB;
    r->bpm = static_cast<float>(p->pi_BPM);
    r->timeResolution = p->pi_TicksPerBeat;
    r->valueC = static_cast<int32_t>(p->pi_ValueC);
    r->wordD = p->pi_WordD;
    r->rasterOn = static_cast<int16_t>(p->pi_RasterOn);
    r->wordE = static_cast<int16_t>(p->pi_WordE);
    r->wordF = p->pi_WordF;
    r->timeUnit = p->pi_TimeUnit;
    r->wordG = p->pi_WordG;
    // The file holds one set of three view windows for the whole project, taken from the first
    // track. Without tracks they stay zero, and ApplyProjectInfoChunk gives the stored set to
    // every track.
    if (SampleInfo* t = FirstTrack(p))
        for (int j = 0; j < 3; ++j) {
            r->views[j].value1 = t->si_Views[j].tv_Top;
            r->views[j].value2 = t->si_Views[j].tv_Height;
            r->views[j].rangeStart = t->si_Views[j].tv_FirstPos;
            r->views[j].rangeEnd = t->si_Views[j].tv_LastPos;
        }
    r->flags = p->pi_Flags;
    r->bpmRaster = p->pi_BPMRaster;
    r->wordH = p->pi_WordH;
    // The time comes from the caller, so a save can be given a fixed one and two runs then store
    // the same value here.
    r->saveTime = saveTime;
    r->shiftBits = p->pi_ShiftBits;
    r->levelFlags = p->pi_LevelFlags;
    r->level1 = p->pi_Levels[0];
    r->level2 = p->pi_Levels[1];
    r->level3 = p->pi_Levels[2];
    r->level4 = p->pi_Levels[3];
    r->wordK = p->pi_WordK;
    CopyTextField(r->text1, sizeof r->text1, p->pi_ProjectText1);
    CopyTextField(r->text2, sizeof r->text2, p->pi_ProjectText2);
    r->firstTrackView0 = p->pi_FirstVisibleTrack[0];
    r->lastTrackView0 = p->pi_EndVisibleTrack[0];
    for (int i = 0; i < 6; ++i)
        r->settings[i] = p->pi_SettingsWords[i];
    r->frameRate = p->pi_FrameRate;
    r->bpmInitial = p->pi_BPMInitial;
    r->wordI = p->pi_WordI;
    r->stateFlags = p->pi_StateFlags;
    r->wordJ = p->pi_WordJ;
    r->barNumerator = p->pi_BarMeasures[0];
    r->barDenominator = p->pi_BarMeasures[1];
}

namespace {

// A draw mode is kept when the views' table allows it; otherwise the first
// mode flagged 0x2000 (0x10000 when the view preference asks), -1 when none.
int32_t CheckDrawMode(int32_t mode)
{
    auto flags = [](int m) { return GetViewServices().GetDrawModeFlags(m); };
    // The range test comes first, so a number from a damaged file is never used to ask the table.
    // Mode 7, for example, goes straight on to the search below.
    if (mode >= 0 && mode <= 3 && !(flags(mode) & (0x10000u | 0x2000u)))
        return mode;
    const uint32_t want = (GetViewServices().GetViewPreference && (GetViewServices().GetViewPreference() & 1))
                              ? 0x10000u
                              : 0x2000u;
    for (int m = 0; m < 4; ++m)
        if (flags(m) & want)
            return m;
    // Without a table every mode is plain: the first one.
    return GetViewServices().GetDrawModeFlags ? -1 : 0;
}

} // namespace

// Copies the stored settings into the project, repairs values that would not work, and lets the
// views and the mixer follow. Null is accepted, and the result is true in every case.
bool ApplyProjectInfoChunk(ProjektInfo* p, const ProjectInfoChunk& r)
{
    if (!p)
        return true;
    p->pi_ViewCount = r.viewCount;
    p->pi_ActiveView = r.activeView;
    p->pi_ProjectViewWords[0] = r.viewWord1;
    p->pi_ProjectViewWords[1] = r.viewWord2;
    if (IsSupportedSampleRate(r.sampleRate))
        p->pi_Periods = r.sampleRate; // a damaged rate leaves the header's
    p->pi_WordB = r.wordB;
    p->pi_BPM = r.bpm;
    p->pi_TicksPerBeat = r.timeResolution;
    p->pi_ValueC = r.valueC;
    p->pi_WordD = r.wordD;
    p->pi_RasterOn = r.rasterOn;
    p->pi_WordE = r.wordE;
    p->pi_WordF = r.wordF;
    // Units 12 to 16 are not kept: each becomes 3. Other values pass unchanged.
    p->pi_TimeUnit = (r.timeUnit >= 12 && r.timeUnit <= 16) ? 3 : r.timeUnit;
    p->pi_WordG = r.wordG;
    // Replaces all flags rather than adding to them, so bits set on the project before this call
    // are lost unless the file holds them. The test of 0x30 in the track loop below relies on the
    // new value.
    p->pi_Flags = r.flags;
    p->pi_BPMRaster = r.bpmRaster;
    p->pi_StateFlags = r.stateFlags;
    // The value later indexes a table of four scales, so anything outside 0 to 3 becomes 0, which
    // means no shift.
    p->pi_ShiftBits = (r.shiftBits >= 0 && r.shiftBits <= 3) ? r.shiftBits : 0;
    p->pi_BarMeasures[0] = r.barNumerator;
    p->pi_BarMeasures[1] = r.barDenominator;

    p->pi_DrawMode = CheckDrawMode(r.drawMode);
    // Only a movie sets the view flag. A draw mode of -1 has no table entry, so its flags count as
    // 0 and the view flag is cleared.
    if (p->pi_Kind == PROJEKT_KIND_VIP && GetViewServices().SetMovieViewFlag) {
        const uint32_t f = (GetViewServices().GetDrawModeFlags && p->pi_DrawMode >= 0)
                               ? GetViewServices().GetDrawModeFlags(p->pi_DrawMode)
                               : 0;
        GetViewServices().SetMovieViewFlag((f & 0x100) != 0);
    }

    // Reaches only tracks that are already in the project; all of them get the same view windows.
    for (SampleInfo* t = FirstTrack(p); t; t = NextEntry(t)) {
        for (int j = 0; j < 3; ++j) {
            t->si_Views[j].tv_Top = r.views[j].value1;
            t->si_Views[j].tv_Height = r.views[j].value2;
            t->si_Views[j].tv_FirstPos = static_cast<int32_t>(r.views[j].rangeStart);
            t->si_Views[j].tv_LastPos = static_cast<int32_t>(r.views[j].rangeEnd);
        }
        if (p->pi_Flags & 0x30)
            t->si_Flags |= SI_NOT_WRITABLE;
    }

    // Zero tempo, resolution or beat values would spoil later divisions, so they get common
    // defaults: 120 beats per minute, 96 ticks per beat, 4 beats.
    if (p->pi_BPM == 0)
        p->pi_BPM = 120.0;
    if (p->pi_TicksPerBeat == 0)
        p->pi_TicksPerBeat = 96;
    if (p->pi_WordB < 1)
        p->pi_WordB = 4;
    if (IsVIPInList(p)) {
        if (p->pi_BarMeasures[0] < 1)
            p->pi_BarMeasures[0] = 4;
        if (p->pi_BarMeasures[1] < 1)
            p->pi_BarMeasures[1] = 4;
    }

    p->pi_WordH = r.wordH;
    p->pi_SaveTime = r.saveTime;
    p->pi_LevelFlags = r.levelFlags;
    p->pi_Levels[0] = r.level1;
    p->pi_Levels[1] = r.level2;
    p->pi_Levels[2] = r.level3;
    p->pi_Levels[3] = r.level4;
    if (p->pi_ShiftBits != 0) {
        // Old files kept the first two levels as shifted integers.
        static const float kScale[4] = {1.0f, 0.5f, 0.25f, 0.125f};
        // With a shift of 2, a stored level of 1000 becomes 250. The shift is then cleared because
        // FillProjectInfoChunk writes levels and shift together; kept, it would scale the levels
        // again at the next load.
        p->pi_Levels[0] *= kScale[p->pi_ShiftBits];
        p->pi_Levels[1] *= kScale[p->pi_ShiftBits];
        p->pi_ShiftBits = 0;
    }

    p->pi_WordK = r.wordK;
    CopyTextField(p->pi_ProjectText1, sizeof p->pi_ProjectText1, r.text1);
    CopyTextField(p->pi_ProjectText2, sizeof p->pi_ProjectText2, r.text2);
    p->pi_FirstVisibleTrack[0] = r.firstTrackView0;
    p->pi_EndVisibleTrack[0] = r.lastTrackView0;
    for (int i = 0; i < 6; ++i)
        p->pi_SettingsWords[i] = r.settings[i];
    // This chunk is applied after the header, so for a movie a plausible rate here overrides the
    // header's. Other kinds of project keep the rate they have.
    if (p->pi_Kind == PROJEKT_KIND_VIP) {
        if (r.frameRate > 0 && r.frameRate < 500)
            p->pi_FrameRate = r.frameRate;
        GetMixerServices().RebuildMixer(p);
    }

    p->pi_BPMInitial = r.bpmInitial;
    p->pi_WordI = r.wordI;
    p->pi_WordJ = r.wordJ;
    return true;
}

// ---- media list, ranges, markers -----------------------------------------

void FillPhysicalFileRecord(ProjektInfo* m, uint32_t saveFlags, PhysicalFileRecord* r)
{
    *r = PhysicalFileRecord{};
    r->mediaKind = 1;
    r->videoValue = -1.0;
    // A null project leaves an empty record of kind 1 with a video value of -1.
    if (!m)
        return;
    // The first matching flag decides, so the order of the tests matters when several are set: 0x2
    // together with 0x10 gives kind 0. Media with none of these flags keep kind 1.
    const uint32_t mf = m->pi_MediaFlags;
    if (mf & 0x2)
        r->mediaKind = 0;
    else if (mf & 0x8)
        r->mediaKind = 2;
    else if (mf & 0x10)
        r->mediaKind = 3;
    else if (mf & 0x2000)
        r->mediaKind = 4;
    else if (mf & 0x10000)
        r->mediaKind = 5;

    std::string srcFolder, srcName;
    SplitPath(m->pi_SourceFileName, &srcFolder, &srcName);
    CopyTextField(r->sourceFolder, sizeof r->sourceFolder, WithoutTrailingSeparators(srcFolder).c_str());
    CopyTextField(r->sourceName, sizeof r->sourceName, srcName.c_str());
    if ((mf & 0x10) && GetImportServices().GetVideoInfoValue)
        r->videoValue = GetImportServices().GetVideoInfoValue(m);
    r->bpmAdaptRealtime = m->pi_BPMAdaptRealtime;
    r->playbackTempo = GetImportServices().GetPlaybackTempoValue(m);
    r->bpmMultipleToVip = m->pi_BPMMultipleToVIP;
    r->bpmInitial = m->pi_BPMInitial;
    r->bpm = m->pi_BPM;
    // The flag and the path go together: a media project without a recorded path gets neither,
    // even when its flag says it has a parent video. On loading, this bit makes the loader write a
    // missing wave file.
    if ((mf & 0x20) && m->pi_ParentVideoFilePath[0]) {
        r->flags |= 0x1;
        CopyTextField(r->parentVideoPath, sizeof r->parentVideoPath, m->pi_ParentVideoFilePath);
    }
    if (m->pi_StateFlags & 0x80)
        r->flags |= 0x2;

    // The source variant below sets the folder again, so a save without folders still stores the
    // source's folder when both options are given and the source name has an extension.
    std::string dir = (saveFlags & SAVE_NO_FOLDERS) ? std::string() : WithoutTrailingSeparators(m->pi_DirName);
    std::string name = m->pi_FileName;
    const size_t dot = srcName.find_last_of('.');
    if ((saveFlags & SAVE_FILE_POINTS_AT_SOURCE) && dot != std::string::npos) {
        // The record names the source file itself.
        const size_t ownDot = name.find_last_of('.');
        // Keeps the project's own title and takes only the extension from the source: project
        // "clip.HDP" with source "D:\v\clip.avi" is stored as "clip.avi" in "D:\v".
        name = (ownDot == std::string::npos ? name : name.substr(0, ownDot)) + srcName.substr(dot);
        dir = WithoutTrailingSeparators(srcFolder);
    }
    CopyTextField(r->dirName, sizeof r->dirName, dir.c_str());
    CopyTextField(r->fileName, sizeof r->fileName, name.c_str());
    CopyTextField(r->volumeName, sizeof r->volumeName, m->pi_VolumeName);
    // The old short forms, for readers of earlier versions.
    if (std::strlen(r->dirName) < 130)
        CopyTextField(r->shortFolder, sizeof r->shortFolder, r->dirName);
    // A text too long for its short field is left out rather than cut, because a shortened name
    // would point at a different file. The full fields above hold it in any case.
    if (std::strlen(r->fileName) <= 97)
        CopyTextField(r->shortName, sizeof r->shortName, r->fileName);
    if (std::strlen(r->volumeName) < 30)
        CopyTextField(r->shortVolume, sizeof r->shortVolume, r->volumeName);
}

void FillRangeRecord(const RangeListEntry* e, RangeRecord* r)
{
    *r = RangeRecord{};
    if (!e)
        return;
    r->start = e->rle_Start;
    r->end = e->rle_End;
    // Bars, beats, ticks and tracks are 16-bit in the file, so larger values do not survive a
    // save; the sample positions `start` and `end` are copied without such a cast.
    r->startBar = static_cast<int16_t>(e->rle_StartBar);
    r->startBeat = static_cast<int16_t>(e->rle_StartBeat);
    r->startTick = static_cast<int16_t>(e->rle_StartTick);
    r->startTrack = static_cast<int16_t>(e->rle_StartTrack);
    r->endBar = static_cast<int16_t>(e->rle_EndBar);
    r->endBeat = static_cast<int16_t>(e->rle_EndBeat);
    r->endTick = static_cast<int16_t>(e->rle_EndTick);
    r->endTrack = static_cast<int16_t>(e->rle_EndTrack);
    CopyTextField(r->shortText, sizeof r->shortText, e->rle_ShortName);
    CopyTextField(r->name, sizeof r->name, e->rle_LongName);
    r->word = e->rle_Word;
}

void FillMarkerRecord(const MarkerListEntry* e, MarkerRecord* r)
{
    *r = MarkerRecord{};
    if (!e)
        return;
    r->position = e->mle_StartSample;
    CopyTextField(r->name, sizeof r->name, e->mle_Name);
    CopyTextField(r->secondText, sizeof r->secondText, e->mle_Texts[0]);
    r->word1 = e->mle_Word1;
    r->type = e->mle_Type;
    std::memcpy(r->parameters, e->mle_Parameters, sizeof r->parameters);
    r->group = e->mle_Group;
    // The marker keeps its number as text. It is copied into a longer, terminated buffer so that
    // strtol cannot run past the field; a text without leading digits gives 0.
    char number[MARKER_NUMBER_TEXT_LEN + 1];
    CopyTextField(number, sizeof number, e->mle_NumberText);
    r->number = static_cast<int32_t>(std::strtol(number, nullptr, 10));
}

// Returns each media project the movie's objects use exactly once. The order is that of the global
// project list, with the others following in the order the tracks mention them. This order fixes
// the media numbers and so the order of the file records.
std::vector<ProjektInfo*> CollectUsedMediaProjects(ProjektInfo* movie)
{
    std::vector<ProjektInfo*> used;
    if (!movie)
        return used;
    std::set<ProjektInfo*> seen;
    std::vector<ProjektInfo*> encountered;
    for (SampleInfo* t = FirstTrack(movie); t; t = NextEntry(t))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_PI && seen.insert(o->ple_PI).second)
                encountered.push_back(o->ple_PI);
    // `seen` answers which projects are used, `placed` which are already in the result. The second
    // set keeps a project found in the global list from being added again by the loop over the
    // tracks.
    std::set<ProjektInfo*> placed;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            if (seen.count(p) && placed.insert(p).second)
                used.push_back(p);
    for (ProjektInfo* p : encountered) // media not in the list keep their order behind
        if (placed.insert(p).second)
            used.push_back(p);
    return used;
}

// Appends to `out` and also numbers the projects in the movie itself, so it must run before
// anything that writes those numbers.
void CollectUsedMidiProjects(ProjektInfo* movie, std::vector<MidiProjectRead>* out)
{
    if (!movie || !out)
        return;
    // Every MIDI project is numbered; only those an object plays are written.
    std::set<ProjektInfo*> used;
    for (SampleInfo* t = FirstTrack(movie); t; t = NextEntry(t))
        for (PlayListEntry* o : ObjectsOf(t))
            used.insert(o->ple_PI);
    int32_t number = 0;
    for (auto* m = FirstEntry<ProjektInfo>(&movie->pi_MidiProjects); m; m = NextEntry(m)) {
        // Counting starts at 1 and includes unused projects: of three projects with the second
        // unused, numbers 1 and 3 are written. Numbers in the file may therefore have gaps.
        m->pi_MidiProjectNumber = ++number;
        if (!used.count(m))
            continue;
        MidiProjectRead r{};
        r.header.number = m->pi_MidiProjectNumber;
        CopyTextField(r.header.fileName, sizeof r.header.fileName, m->pi_FileName);
        r.header.barNumerator = m->pi_BarMeasures[0];
        r.header.barDenominator = m->pi_BarMeasures[1];
        r.header.bpm = m->pi_BPM;
        r.header.timeResolution = m->pi_TicksPerBeat;
        r.header.size = m->pi_Size;
        const auto* events = static_cast<const MidiEventEntry*>(m->pi_MidiArray);
        // The array size is in bytes; a rest smaller than one entry is dropped. The event count in
        // the header is left for SaveMidiProjectChunk.
        const size_t count = events ? m->pi_MidiArraySize / sizeof(MidiEventEntry) : 0;
        for (size_t i = 0; i < count; ++i) {
            MidiEventRecord e{};
            std::memcpy(e.words, events[i].me_Words, sizeof e.words);
            e.time = events[i].me_Time;
            e.secondTime = events[i].me_SecondTime;
            r.events.push_back(e);
        }
        out->push_back(std::move(r));
    }
}

// ---- writing ---------------------------------------------------------------

namespace {

// Hooks may return error codes of their own; callers of the save functions see one write error
// instead.
MMRESULT FromWriter(MMRESULT rc) { return rc == MMSYSERR_NOERROR ? rc : MMIOERR_CANNOTWRITE; }

} // namespace

// Returns the one shared set by reference, so hooks entered here serve every save that passes no
// writers of its own.
MovieFrameWriters& GetDefaultMovieFrameWriters()
{
    static MovieFrameWriters writers;
    return writers;
}

// Writes one record per used media project and numbers the projects on the way. Call it after
// ResetMediaFileNumbers and before the tracks are written.
MMRESULT SavePhysicalFilesInFile(HMMIO file, ProjektInfo* movie, uint32_t saveFlags, int32_t* counter)
{
    // Media file numbers: objects refer to their media by the position of
    // its record; media without a record keep -1, the built-in picture
    // always gets the largest number.
    MMCKINFO list;
    MMRESULT rc;
    if ((rc = BeginListChunk(file, &list, LIST_PHYS)))
        return rc;
    int32_t own = 0;
    // With a counter the numbers run on from the caller's value and the caller sees the new total;
    // without one they start at 0.
    int32_t& number = counter ? *counter : own;
    for (ProjektInfo* media : CollectUsedMediaProjects(movie)) {
        // The built-in picture has a record too, so the count moves on past it: three media with
        // the picture second get 0, ENDLESS and 2, and the third still matches its position in the
        // list.
        media->pi_MediaFileIndex = IsBuiltInPicture(media) ? ENDLESS : number;
        ++number;
        if (media->pi_MediaFlags & MF_FILE) {
            // A sample project's own header must be on disk before the
            // movie refers to it.
            media->pi_Flags |= 0x1000;
            // Only wave projects with unsaved changes are rewritten. The result is not looked at,
            // so this step does not stop the save.
            if (media->pi_Kind == PROJEKT_KIND_WAVE && GetProjektChangeCount(media) != 0)
                SaveWaveProjektHeader(media);
        }
        PhysicalFileRecord record;
        FillPhysicalFileRecord(media, saveFlags, &record);
        uint8_t bytes[PHYSICAL_FILE_RECORD_SIZE];
        EncodePhysicalFileRecord(record, bytes);
        if ((rc = WriteChunk(file, CK_FILE, bytes, PHYSICAL_FILE_RECORD_SIZE)))
            return rc;
    }
    // Ascending completes the list: the multimedia functions then write the real size into the
    // chunk header. An error before this leaves the size open and the file unusable.
    return mmioAscend(file, &list, 0);
}

MMRESULT SaveMidiProjectChunk(HMMIO file, MidiProjectRead& project)
{
    MMCKINFO mprj;
    MMRESULT rc;
    if ((rc = BeginChunk(file, &mprj, CK_MPRJ)))
        return rc;
    // Set from the events just before encoding, because the reader sizes its list by this number
    // and leaves out events beyond it.
    project.header.eventCount = static_cast<int32_t>(project.events.size());
    uint8_t header[MIDI_PROJECT_HEADER_SIZE];
    EncodeMidiProjectHeader(project.header, header);
    if ((rc = WriteChunk(file, CK_MPHD, header, MIDI_PROJECT_HEADER_SIZE)))
        return rc;
    for (const MidiEventRecord& event : project.events) {
        uint8_t bytes[MIDI_EVENT_RECORD_SIZE];
        EncodeMidiEventRecord(event, bytes);
        if ((rc = WriteChunk(file, CK_MEVT, bytes, MIDI_EVENT_RECORD_SIZE)))
            return rc;
    }
    return mmioAscend(file, &mprj, 0);
}

MMRESULT SaveMediaPlayListInFile(HMMIO file, ProjektInfo* movie, const MovieFrameWriters& w)
{
    // The hook replaces the built-in collection completely. Without any used MIDI project no chunk
    // is written, and a reader then simply finds none.
    std::vector<MidiProjectRead> midi;
    if (w.GetUsedMidiProjects)
        w.GetUsedMidiProjects(movie, &midi, w.context);
    else
        CollectUsedMidiProjects(movie, &midi);
    if (midi.empty())
        return MMSYSERR_NOERROR;
    MMCKINFO mpli;
    MMRESULT rc;
    if ((rc = BeginChunk(file, &mpli, CK_MPLI)))
        return rc;
    for (MidiProjectRead& project : midi)
        if ((rc = SaveMidiProjectChunk(file, project)))
            return rc;
    return mmioAscend(file, &mpli, 0);
}

MMRESULT SavePlaceholdersInFile(HMMIO file, ProjektInfo* movie, const MovieFrameWriters& w)
{
    // A missing hook counts as "no placeholders", so the list appears only when the program has a
    // part that can answer.
    if (!Call(w.HasPlaceHolders, false, movie, w.context))
        return MMSYSERR_NOERROR;
    MMCKINFO list;
    MMRESULT rc;
    if ((rc = BeginListChunk(file, &list, LIST_PHOL)))
        return rc;
    if (w.WritePlaceHolders && (rc = FromWriter(w.WritePlaceHolders(file, movie, w.context))))
        return rc;
    return mmioAscend(file, &list, 0);
}

// Writes the movie's chunks without the RIFF form around them, so it serves a file of its own as
// well as a movie inside another file. It returns the first error; chunks written up to then stay
// in the stream. `counter` lets several movies share one run of media numbers.
MMRESULT SaveVIPInFile(HMMIO file, ProjektInfo* movie, uint32_t saveFlags, const MovieFrameWriters* writers,
                       int32_t saveTime, int32_t* counter)
{
    if (!file || !movie)
        return MMSYSERR_INVALPARAM;
    const MovieFrameWriters& w = writers ? *writers : GetDefaultMovieFrameWriters();
    MMRESULT rc;

    if ((rc = WriteFileProjectInfoChunk(file, movie, CK_SVIP)))
        return rc;

    // Clears numbers of an earlier save, even when the media list is left out. Otherwise media
    // that get no record now would keep an old number, and objects would refer to the wrong file.
    ResetMediaFileNumbers();
    if (!(saveFlags & SAVE_NO_MEDIA_LIST) && (rc = SavePhysicalFilesInFile(file, movie, saveFlags, counter)))
        return rc;
    if ((rc = SaveMediaPlayListInFile(file, movie, w)))
        return rc;

    {
        // The list is written even without a track writer; it is then empty, and a reader still
        // finds its place.
        MMCKINFO list;
        if ((rc = BeginListChunk(file, &list, LIST_TRKS)))
            return rc;
        if (w.WriteTracks && (rc = FromWriter(w.WriteTracks(file, movie, saveFlags, w.context))))
            return rc;
        if ((rc = mmioAscend(file, &list, 0)))
            return rc;
    }

    if ((rc = SaveBranchesInFile(file, movie)) || (rc = SaveCursorsInFile(file, movie, &w)))
        return rc;

    if ((rc = SavePlaceholdersInFile(file, movie, w)))
        return rc;

    // A save time of 0 means now.
    if ((rc = SaveProjectInfoInFile(file, movie, saveTime ? saveTime : SaveTimeNow())) ||
        (rc = SaveMasterChainInFile(file, movie)))
        return rc;
    // Effects are an extra: a failure is logged and the save still counts as successful, unlike
    // the steps before it.
    if (const auto& audioEffects = GetShellServices().WriteMasterAudioEffects)
        if (audioEffects(file, movie) != 0)
            LogPrintf(2, "SaveVIPInFile: error while writing audio fx chunk\n");
    return MMSYSERR_NOERROR;
}

MMRESULT SaveProjectToRiffFile(HMMIO file, ProjektInfo* movie, uint32_t saveFlags, const MovieFrameWriters* writers,
                               int32_t saveTime)
{
    if (!file || !movie)
        return MMSYSERR_INVALPARAM;
    MMCKINFO riff;
    // After an error the form is not closed, so its size stays unset and the error code is what
    // the caller gets.
    MMRESULT rc = BeginRiffForm(file, &riff, FORM_QOWA);
    if (!rc)
        rc = SaveVIPInFile(file, movie, saveFlags, writers, saveTime, nullptr);
    return rc ? rc : mmioAscend(file, &riff, 0);
}

MMRESULT SaveMovieFrameToFile(const char* path, ProjektInfo* movie, uint32_t saveFlags,
                              const MovieFrameWriters* writers)
{
    // Written beside the old file and moved over it only when complete.
    struct Job {
        ProjektInfo* movie;
        uint32_t flags;
        const MovieFrameWriters* writers;
    } job{movie, saveFlags, writers};
    // The callback captures nothing and gets its data through the context pointer. `job` lives in
    // this stack frame, so the callback may run only until this call returns.
    return WriteFileReplacing(
        path,
        [](HMMIO file, void* context) {
            auto* j = static_cast<Job*>(context);
            return SaveProjectToRiffFile(file, j->movie, j->flags, j->writers);
        },
        &job);
}

// ---- reading ---------------------------------------------------------------

const char* DescribeProjectFileError(ProjectFileError error)
{
    // There is no default case, so a compiler can warn when a new error has no text; a number
    // outside the enumeration ends at the last line.
    switch (error) {
    case ProjectFileError::None: return "no error";
    case ProjectFileError::CannotOpen: return "the file cannot be opened";
    case ProjectFileError::NotRiff: return "not a project file (RIFF QOWA)";
    case ProjectFileError::ChunkOverrun: return "a chunk runs past its parent or the end of the file";
    case ProjectFileError::ShortRead: return "the file ends inside a record";
    case ProjectFileError::TooManyEntries: return "a list holds more entries than a project can";
    }
    return "unknown error";
}

namespace {

// Holds no state of its own beyond the three pointers it is given, so one object serves for one
// reading. Reading stops at the first error, and what was collected up to then stays in the
// output.
class FrameReader {
public:
    FrameReader(HMMIO file, MovieFrameContents* out, std::string* reason) : m_file(file), m_out(out), m_reason(reason)
    {
    }

    // For a caller that walks the chunks itself: the RIFF tests of Run are passed over, and the
    // chunk must already be located in the file.
    ProjectFileError One(const MMCKINFO& ck) { return TopLevel(ck); }

    ProjectFileError Run()
    {
        const LONGLONG length = mmioSeek64(m_file, 0, SEEK_END);
        // A RIFF header takes 12 bytes: the id, the size and the form type with 4 bytes each.
        if (length < 12 || mmioSeek64(m_file, 0, SEEK_SET) != 0)
            return Fail(ProjectFileError::NotRiff, "file shorter than a RIFF header");
        MMCKINFO riff;
        // The chunk data starts 8 bytes after the chunk, so an offset of 8 means the form begins
        // at byte 0. A form found further inside some other file is refused.
        if (!FindRiffForm(m_file, FORM_QOWA, &riff) || riff.dwDataOffset != 8)
            return Fail(ProjectFileError::NotRiff, "no RIFF QOWA at the start");
        // Tested before any chunk is visited: every later bound is taken from a parent chunk, so
        // the outermost size has to be true to the file.
        if (riff.dwDataOffset + riff.cksize > static_cast<ULONGLONG>(length))
            return Fail(ProjectFileError::ChunkOverrun, "RIFF size beyond the end of the file");
        return Walk(riff, [this](const MMCKINFO& ck) { return TopLevel(ck); });
    }

private:
    ProjectFileError Fail(ProjectFileError e, const std::string& where)
    {
        // The caller's text and the log carry the same description; `reason` may be null.
        if (m_reason)
            *m_reason = std::string(DescribeProjectFileError(e)) + ": " + where;
        LogPrintf(2, "%s(%ld) ReadMovieFrame - ERROR %s: %s\n", __FILE__, static_cast<long>(__LINE__),
                  DescribeProjectFileError(e), where.c_str());
        return e;
    }

    // Calls `visit` for every chunk inside `parent`, each checked to lie
    // within it; stops at the first error.
    template <class Visit>
    ProjectFileError Walk(const MMCKINFO& parent, Visit visit)
    {
        // The visitor stores its result here and stops the walk when it is an error. `error` thus
        // tells a failed visitor from a walk that reached the end, while damage in the chunk
        // structure is reported by the walker and turned into an error below.
        ProjectFileError error = ProjectFileError::None;
        ChunkDamage damage;
        const ChunkWalk walked = WalkChunks(
            m_file, parent, [&](const MMCKINFO& ck) { return (error = visit(ck)) == ProjectFileError::None; },
            ChunkBounds::Checked, &damage);
        if (walked != ChunkWalk::Damaged)
            return error;
        switch (damage.fault) {
        case ChunkDamage::CannotSeek: return Fail(ProjectFileError::ShortRead, "cannot seek to a chunk");
        case ChunkDamage::BadHeader:
            return Fail(ProjectFileError::ChunkOverrun, "bad chunk header in " + FourCCText(parent.ckid));
        case ChunkDamage::RunsPastParent: break;
        }
        return Fail(ProjectFileError::ChunkOverrun,
                    "chunk " + FourCCText(damage.ckid) + " runs past " + FourCCText(parent.ckid));
    }

    // Reads min(chunk size, size) bytes over the pre-filled record.
    ProjectFileError ReadRecord(const MMCKINFO& ck, uint8_t* bytes, LONG size)
    {
        // A chunk shorter than the record leaves the caller's bytes behind it untouched. Older,
        // smaller records so get the defaults the caller put there, and a longer chunk is read
        // only as far as the record goes.
        if (ReadChunkData(m_file, ck, bytes, size) != MMSYSERR_NOERROR)
            return Fail(ProjectFileError::ShortRead, "record " + FourCCText(ck.ckid));
        return ProjectFileError::None;
    }

    template <class T>
    ProjectFileError Room(const std::vector<T>& list, const char* what)
    {
        // Asked before each entry is read, so a list stops at 100000 entries; the next one is an
        // error and does not get silently dropped.
        return list.size() >= kMaxListEntries ? Fail(ProjectFileError::TooManyEntries, what) : ProjectFileError::None;
    }

    ProjectFileError TopLevel(const MMCKINFO& ck)
    {
        // Records the sequence of the top-level chunks, unknown ones included. A list is noted by
        // its type, because the id LIST alone would not tell the lists apart.
        m_out->order.push_back(ck.ckid == FOURCC_LIST ? ck.fccType : ck.ckid);
        if (ck.ckid == FOURCC_LIST) {
            switch (ck.fccType) {
            case LIST_PHYS: return Walk(ck, [this](const MMCKINFO& c) { return MediaFile(c); });
            case LIST_BRCS: return Walk(ck, [this](const MMCKINFO& c) { return Range(c); });
            case LIST_CRSS: return Walk(ck, [this](const MMCKINFO& c) { return Marker(c); });
            case LIST_TRKS:
                // Only the place of the tracks is kept. They are read later from the same file, so
                // the caller must have it open then; the same holds for the placeholders below.
                m_out->haveTracks = true;
                m_out->tracks = ck;
                return ProjectFileError::None;
            case LIST_PHOL:
                m_out->havePlaceHolders = true;
                m_out->placeHolders = ck;
                return ProjectFileError::None;
            default: return ProjectFileError::None;
            }
        }
        switch (ck.ckid) {
        case CK_SVIP: {
            FileProjectInfo defaults;
            InitFileProjectInfoDefaults(&defaults, IsNtsc());
            uint8_t bytes[FILE_PROJECT_INFO_SIZE];
            // The defaults go through the encoder so that they lie in the same byte layout as the
            // file. Reading over them replaces just the fields the chunk contains.
            EncodeFileProjectInfo(defaults, bytes);
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            DecodeFileProjectInfo(bytes, &m_out->header);
            m_out->haveHeader = true;
            return ProjectFileError::None;
        }
        case CK_PROI: {
            uint8_t bytes[PROJECT_INFO_CHUNK_SIZE] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            DecodeProjectInfoChunk(bytes, &m_out->settings);
            m_out->haveSettings = true;
            return ProjectFileError::None;
        }
        case CK_MPLI: return Walk(ck, [this](const MMCKINFO& c) { return MidiProject(c); });
        case CK_OFNM: {
            uint8_t bytes[MODEL_NAME_LEN] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            // A name that fills all its bytes has no terminator, so strnlen limits it before the
            // string is made.
            CopyTextField(
                m_out->baseFileName, MODEL_NAME_LEN,
                std::string(reinterpret_cast<char*>(bytes), strnlen(reinterpret_cast<char*>(bytes), sizeof bytes))
                    .c_str());
            m_out->haveBaseFileName = true;
            return ProjectFileError::None;
        }
        case CK_MPRI: {
            uint8_t bytes[PI_AUX_RECORD_SIZE] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            // The record names its own slot in its second word. A slot outside the table is passed
            // over without an error; a repeated slot keeps the last record.
            const int32_t slot = GetI32(bytes, 4);
            if (slot >= 0 && slot < PI_AUX_SLOTS) {
                std::memcpy(m_out->aux[slot], bytes, sizeof bytes);
                m_out->auxUsed[slot] = true;
            }
            return ProjectFileError::None;
        }
        case CK_ATCR: {
            uint8_t bytes[4 * PI_ATCR_WORDS] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            for (int i = 0; i < PI_ATCR_WORDS; ++i)
                m_out->atcr[i] = GetI32(bytes, 4 * i);
            m_out->haveAtcr = true;
            return ProjectFileError::None;
        }
        case CK_BAUP: {
            uint8_t bytes[4] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            m_out->backupWord = GetI32(bytes, 0);
            m_out->haveBackupWord = true;
            return ProjectFileError::None;
        }
        case CK_PDAT: {
            uint8_t bytes[PROJECT_DATE_CHUNK_SIZE] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            DecodeProjectDate(bytes, &m_out->projectDate);
            m_out->haveProjectDate = true;
            return ProjectFileError::None;
        }
        case CK_COMP:
            m_out->haveMasterEffects = true;
            // Read straight into its part of the effects block. The equalizer chunks below fill
            // the other parts, so the block comes together from several chunks in whatever order
            // they stand.
            return ReadRecord(ck, m_out->masterEffects + MASTER_COMPRESSOR_OFFSET, MASTER_COMPRESSOR_SIZE);
        default: break;
        }
        for (int band = 0; band < MASTER_EQ_BANDS; ++band) {
            // Each band has its own chunk id and its own place: band 2 of this kind lands at 2 *
            // MASTER_EQ_ENTRY_SIZE, and the parametric bands follow the same rule from their own
            // offset.
            if (ck.ckid == TeqChunkId(band)) {
                m_out->haveMasterEffects = true;
                return ReadRecord(ck, m_out->masterEffects + MASTER_EQ_ENTRY_SIZE * band, MASTER_EQ_ENTRY_SIZE);
            }
            if (ck.ckid == TpqChunkId(band)) {
                m_out->haveMasterEffects = true;
                return ReadRecord(ck,
                                  m_out->masterEffects + MASTER_PARAMETRIC_OFFSET + MASTER_PARAMETRIC_ENTRY_SIZE * band,
                                  MASTER_PARAMETRIC_ENTRY_SIZE);
            }
        }
        return ProjectFileError::None; // unknown chunks are skipped
    }

    // Other chunks in the list are skipped. The entry is added after a successful read, so a
    // failed one leaves no half-filled record. Entries keep the file order, and that position is
    // the number the objects use.
    ProjectFileError MediaFile(const MMCKINFO& ck)
    {
        if (ck.ckid != CK_FILE)
            return ProjectFileError::None;
        if (auto e = Room(m_out->files, "media files"); e != ProjectFileError::None)
            return e;
        uint8_t bytes[PHYSICAL_FILE_RECORD_SIZE] = {};
        if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
            return e;
        m_out->files.emplace_back();
        DecodePhysicalFileRecord(bytes, &m_out->files.back());
        return ProjectFileError::None;
    }

    ProjectFileError Range(const MMCKINFO& ck)
    {
        if (ck.ckid != CK_BRCH)
            return ProjectFileError::None;
        if (auto e = Room(m_out->ranges, "named ranges"); e != ProjectFileError::None)
            return e;
        uint8_t bytes[RANGE_RECORD_SIZE] = {};
        if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
            return e;
        m_out->ranges.emplace_back();
        DecodeRangeRecord(bytes, &m_out->ranges.back());
        return ProjectFileError::None;
    }

    ProjectFileError Marker(const MMCKINFO& ck)
    {
        // One marker may be followed by further chunks that belong to it. They are attached to the
        // latest marker, so the order in the file matters; before the first marker they are
        // ignored.
        if (ck.ckid == CK_CRSR) {
            if (auto e = Room(m_out->markers, "markers"); e != ProjectFileError::None)
                return e;
            uint8_t bytes[MARKER_RECORD_SIZE] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            m_out->markers.emplace_back();
            DecodeMarkerRecord(bytes, &m_out->markers.back().record);
        } else if (ck.ckid == CK_MCIN && !m_out->markers.empty()) {
            m_out->markers.back().hasChapterChunk = true;
        } else if (ck.ckid == CK_HCIN && !m_out->markers.empty()) {
            uint8_t bytes[8] = {};
            if (auto e = ReadRecord(ck, bytes, sizeof bytes); e != ProjectFileError::None)
                return e;
            m_out->markers.back().links[0] = GetI32(bytes, 0);
            m_out->markers.back().links[1] = GetI32(bytes, 4);
        }
        return ProjectFileError::None;
    }

    ProjectFileError MidiProject(const MMCKINFO& ck)
    {
        if (ck.ckid != CK_MPRJ)
            return ProjectFileError::None;
        if (auto e = Room(m_out->midiProjects, "MIDI projects"); e != ProjectFileError::None)
            return e;
        m_out->midiProjects.emplace_back();
        // The reference stays valid during the walk because nothing in it adds to midiProjects.
        // The entry exists before its header is read, so a project without a header stays in the
        // list with a resolution of 96 and no events.
        MidiProjectRead& project = m_out->midiProjects.back();
        project.header = MidiProjectHeader{};
        project.header.timeResolution = 96;
        const ULONGLONG mprjSize = ck.cksize;
        // The first header's count makes the room for events; events beyond
        // it (or before the header) are left out.
        size_t room = 0;
        bool headerRead = false;
        // The header must come before the events, since `room` is 0 until then. A second header is
        // ignored, because it could shrink or enlarge a list already being filled.
        return Walk(ck, [this, &project, mprjSize, &room, &headerRead](const MMCKINFO& c) {
            if (c.ckid == CK_MPHD && !headerRead) {
                headerRead = true;
                MidiProjectHeader defaults{};
                defaults.timeResolution = 96;
                uint8_t bytes[MIDI_PROJECT_HEADER_SIZE];
                EncodeMidiProjectHeader(defaults, bytes);
                if (auto e = ReadRecord(c, bytes, sizeof bytes); e != ProjectFileError::None)
                    return e;
                DecodeMidiProjectHeader(bytes, &project.header);
                // The stated count only sizes the list; it cannot exceed what
                // the chunk can hold.
                const ULONGLONG fits = mprjSize / (8 + MIDI_EVENT_RECORD_SIZE);
                // Each event takes an 8-byte chunk header and its record. A header that claims a
                // million events in a chunk with space for ten gives room for ten, so a damaged
                // count cannot ask for huge memory. A negative count gives 0.
                room = project.header.eventCount > 0 ? static_cast<size_t>(std::min<ULONGLONG>(
                                                           static_cast<ULONGLONG>(project.header.eventCount), fits))
                                                     : 0;
                project.events.reserve(room);
            } else if (c.ckid == CK_MEVT && project.events.size() < room) {
                MidiEventRecord event{};
                // -1 marks the times as absent. A short record that ends before them keeps these
                // values, and the tests after decoding replace them.
                event.time = -1.0;
                event.secondTime = -1.0;
                uint8_t bytes[MIDI_EVENT_RECORD_SIZE];
                EncodeMidiEventRecord(event, bytes);
                if (auto e = ReadRecord(c, bytes, sizeof bytes); e != ProjectFileError::None)
                    return e;
                DecodeMidiEventRecord(bytes, &event);
                // The time is put together from the two low halves of the event words, the second
                // counting thousandths: 12 and 500 give 12.5.
                if (event.time < 0)
                    event.time = (event.words[0] & 0xFFFF) + (event.words[1] & 0xFFFF) / 1000.0;
                if (event.secondTime < 0)
                    event.secondTime = 0;
                project.events.push_back(event);
            }
            return ProjectFileError::None;
        });
    }

    HMMIO m_file;
    MovieFrameContents* m_out;
    std::string* m_reason;
};

} // namespace

ProjectFileError ReadMovieFrame(HMMIO file, MovieFrameContents* out, std::string* reason)
{
    // Missing arguments give CannotOpen without a text in `reason`.
    if (!file || !out)
        return ProjectFileError::CannotOpen;
    return FrameReader(file, out, reason).Run();
}

// Reads one chunk into the same contents as ReadMovieFrame, so repeated calls add to the lists
// already there.
ProjectFileError ReadMovieFrameChunk(HMMIO file, const MMCKINFO& chunk, MovieFrameContents* out, std::string* reason)
{
    if (!file || !out)
        return ProjectFileError::CannotOpen;
    return FrameReader(file, out, reason).One(chunk);
}

ProjectFileError ReadMovieFrameFromFile(const char* path, MovieFrameContents* out, std::string* reason)
{
    MMIOINFO info{};
    HMMIO file = mmioOpen(path, &info, MMIO_READ | MMIO_ALLOCBUF);
    if (!file) {
        if (reason)
            *reason = std::string(DescribeProjectFileError(ProjectFileError::CannotOpen)) + ": " + (path ? path : "");
        return ProjectFileError::CannotOpen;
    }
    // The file is closed whatever the result. The places of tracks and placeholders in `out` are
    // then mere offsets, of use only with a newly opened file.
    ProjectFileError e = ReadMovieFrame(file, out, reason);
    mmioClose(file, 0);
    return e;
}

std::string FormatProjectFileText(UINT id, const char* argument)
{
    // An unknown text id falls back to the bare argument, so the user still sees the file name.
    const char* format = FindStringTableText(id);
    std::string text = format ? format : "%s";
    // The argument is inserted by hand and not by printf, so percent signs in a path stay as they
    // are. Only the first "%s" is replaced.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument ? argument : "");
    return text;
}

void ShowProjectFileMessage(UINT id, const char* argument)
{
    UiMessageBox box;
    box.text = FormatProjectFileText(id, argument);
    box.type = MB_OK | MB_ICONEXCLAMATION;
    GetUiSink().ShowBox(box);
}

void ReportDamagedProjectFile(const char* path)
{
    constexpr UINT kDamagedFileText = 19950;
    ShowProjectFileMessage(kDamagedFileText, path);
}

// Copies what the file really contained; parts without a chunk leave the project as it was. The
// media list, ranges, markers, MIDI projects and tracks are not applied here, so the caller has to
// handle them.
void ApplyMovieFrame(ProjektInfo* project, const MovieFrameContents& c, bool replaceMarker)
{
    if (!project)
        return;
    if (c.haveHeader)
        ApplyFileProjectInfo(project, c.header, replaceMarker);
    // After the header, because settings such as the tempo are meant to have the last word, and
    // the sample rate is kept when the stored one is damaged.
    if (c.haveSettings)
        ApplyProjectInfoChunk(project, c.settings);
    // Must follow the header as well: applying the header sets the base name from the project's
    // name, and the chunk's own name has to replace that.
    if (c.haveBaseFileName)
        CopyTextField(project->pi_BaseFileName, sizeof project->pi_BaseFileName, c.baseFileName);
    for (int slot = 0; slot < PI_AUX_SLOTS; ++slot)
        if (c.auxUsed[slot]) {
            // The bit tells which slots hold a record: slot 3 sets bit 8. Slots the file does not
            // mention keep their old contents and their bit.
            std::memcpy(project->pi_AuxRecords[slot], c.aux[slot], PI_AUX_RECORD_SIZE);
            project->pi_AuxRecordsUsed |= 1u << slot;
        }
    if (c.haveAtcr)
        std::memcpy(project->pi_AtcrWords, c.atcr, sizeof project->pi_AtcrWords);
    if (c.haveBackupWord)
        project->pi_BackupWord = c.backupWord;
    if (c.haveProjectDate)
        project->pi_ProjectDate = c.projectDate;
    // The whole block is copied even when the file held only one of its chunks; the other parts
    // then come from what `c` was set up with.
    if (c.haveMasterEffects)
        std::memcpy(project->pi_MasterEffects, c.masterEffects, sizeof project->pi_MasterEffects);
}

const char* MmioErrorText(MMRESULT code)
{
    switch (code) {
    case MMIOERR_FILENOTFOUND: return "MIOERROR: FILENOTFOUND";
    case MMIOERR_OUTOFMEMORY: return "MIOERROR: OUTOFMEMORY";
    case MMIOERR_CANNOTOPEN: return "MIOERROR: CANNOTOPEN";
    case MMIOERR_CANNOTCLOSE: return "MIOERROR: CANNOTCLOSE";
    case MMIOERR_CANNOTREAD: return "MIOERROR: CANNOTREAD";
    case MMIOERR_CANNOTWRITE: return "MIOERROR: CANNOTWRITE";
    case MMIOERR_CANNOTSEEK: return "MIOERROR: CANNOTSEEK";
    case MMIOERR_CANNOTEXPAND: return "MIOERROR: CANNOTEXPAND";
    case MMIOERR_CHUNKNOTFOUND: return "MIOERROR: CHUNKNOTFOUND";
    case MMIOERR_UNBUFFERED: return "MIOERROR: UNBUFFERED";
    default: return "MIOERROR: UNKNOWN";
    }
}

// Shows the text in a message box and returns 0 whatever the code was, so the result says nothing
// about the error.
int GetMmioErrorText(MMRESULT code)
{
    UiMessageBox box;
    box.text = MmioErrorText(code);
    box.type = MB_OK | MB_ICONEXCLAMATION;
    GetUiSink().ShowBox(box);
    return 0;
}
