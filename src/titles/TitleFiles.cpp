/*
 * Turns a title file's path, or no path at all, into the pieces the program works with: a
 * one-track project of default length, and the strings and minimum length kept in ini files beside
 * the file. Both ini readers go through IniBeside, which yields the ini path together with the
 * section name. The sample rate used for new projects and default lengths comes from RateOf.
 * Translated text is fetched by GetPresetTranslation and written into an object by
 * ApplyPresetTranslation, which respects the TD_TEXT_FROM_USER flag kept in the object's title
 * data.
 */
#include "titles/TitleFiles.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "model/ObjectExtras.h"
#include "model/Projekt.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "platform/profile/Profile.h"
#include "platform/user/Window.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"

#include <cstdio>

namespace {

constexpr double kDefaultTitleMilliseconds = 5000.0;
constexpr int32_t kRateWithoutProject = 48000;
constexpr int kIniValueSize = 260;
// The longest minimum a preset may give: in samples a position at every rate.
constexpr int32_t kMaxPresetMinSeconds = INT32_MAX / kMaxProjectSampleRate;

// The ini file of the path's folder and the path's file title, the name of
// its section there.
std::string IniBeside(const char* path, const char* iniName, std::string* fileTitle)
{
    char title[MAX_PATH] = {};
    SplitPathComponents(path, nullptr, nullptr, title, nullptr);
    *fileTitle = title;
    return JoinPathString(GetDirectoryString(path).c_str(), iniName);
}

// A rate of zero or less counts like a missing project, so callers get a positive rate.
int32_t RateOf(ProjektInfo* project)
{
    return project && project->pi_Periods > 0 ? project->pi_Periods : kRateWithoutProject;
}

} // namespace

int32_t GetDefaultTitleLength(ProjektInfo* project)
{
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    // At 48,000 Hz this gives 240,000 samples, at 44,100 Hz 220,500.
    return RoundToLong(MillisecondsToSamples(RateOf(project), kDefaultTitleMilliseconds), ROUND_NEAREST);
}

ProjektInfo* NewTitleProjekt(const char* name, const char* folder, int32_t rate, int32_t length)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = 1;
    params.nsp_Bits = 16;
    params.nsp_MediaFlags = MF_TITLE;
    params.npp_SampleRate = rate;
    params.nsp_Length = length;
    params.npp_Name = name;
    params.npp_Folder = folder;
    return CreateProjekt(&params, 0);
}

ProjektInfo* CreateTitleProjekt(const char* path, ProjektInfo* project)
{
    // Zeroed buffers matter here: without a path the name stays empty, and without a project as
    // well the folder does too.
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    if (path && *path)
        SplitPath(path, folder, name);
    else if (project)
        std::snprintf(folder, sizeof folder, "%s", project->pi_DirName);
    ProjektInfo* p = NewTitleProjekt(name, folder, RateOf(project), GetDefaultTitleLength(project));
    if (p && path)
        std::snprintf(p->pi_SourceFileName, sizeof p->pi_SourceFileName, "%s", path);
    return p;
}

std::string GetPresetTranslation(const char* path, bool textKey, bool category)
{
    if (!path || !*path)
        return {};
    std::string section;
    const std::string ini = IniBeside(path, "translation.ini", &section);
    // For the folder itself only the section changes; the ini file is still found through the
    // path.
    if (category)
        section = "category";
    char value[kIniValueSize] = {};
    GetPrivateProfileString(section.c_str(), textKey ? "text" : "name", "", value, sizeof value, ini.c_str());
    return value;
}

int32_t GetPresetMinLength(const char* path)
{
    if (!path || !*path)
        return -1;
    std::string section;
    const std::string ini = IniBeside(path, "presetinfo.ini", &section);
    // The default of -1 comes back as an unsigned value, and the cast restores it. It then passes
    // the range test below and so reads as "no minimum" without a trace line, while -2 is logged.
    const auto seconds = static_cast<int32_t>(GetPrivateProfileInt(section.c_str(), "minlength", -1, ini.c_str()));
    if (seconds >= -1 && seconds <= kMaxPresetMinSeconds)
        return seconds;
    TracePrintf("%s: [%s] minlength %ld is out of range, not used\n", ini.c_str(), section.c_str(), long(seconds));
    return -1;
}

void ApplyPresetTranslation(ProjektInfo* project, PlayListEntry* object, const char* path)
{
    if (!object)
        return;
    const TitleData* t = GetTitleData(object);
    // Text the user gave is replaced only when the object has a link id; an object without title
    // data needs one too.
    const bool fileText = t && !(t->td_Flags & TD_TEXT_FROM_USER);
    if (!fileText && object->ple_LinkId == 0)
        return;
    if (const std::string text = GetPresetTranslation(path, true, false); !text.empty())
        SetTitleTextLines(project, object, text);
}

bool ReadTitleFileText(const char* path, std::string* text)
{
    std::string found = GetPresetTranslation(path, true, false);
    // On false the caller's string is left untouched.
    if (found.empty() || !text)
        return false;
    *text = std::move(found);
    return true;
}

bool HasUserTitleText(PlayListEntry* title)
{
    const TitleData* t = IsTitleObject(title) ? GetTitleData(title) : nullptr;
    return t && (t->td_Flags & TD_TEXT_FROM_USER) && GetWindowTextLength(GetTitleRichEdit(title)) > 0;
}

void SetUserTitleTextFlag(PlayListEntry* title, bool on)
{
    if (TitleData* t = title ? GetTitleData(title) : nullptr)
        t->td_Flags = on ? t->td_Flags | TD_TEXT_FROM_USER : t->td_Flags & ~TD_TEXT_FROM_USER;
}
