// The video output modes as the program settings edit them: the modes
// offered per usage, their stored values, and the switch after the
// settings' OK with its fall-back and the usage record of the result.
#include "monitor/VideoModeOwner.h"

#include "core/Messages.h"
#include "core/StringTable.h"
#include "core/UsageCounterServices.h"
#include "listeners/MonitorServices.h"

#include <cstdio>

namespace {

constexpr UINT IDS_VIDEO_MODE_FAILED = 4939;

// Set comes first and the three setters after it, so that the chosen values stand over whatever
// Set puts there for the mode and usage.
CZqVideoModeSettings SettingsOfChoice(const VideoModeChoice& choice)
{
    CZqVideoModeSettings settings;
    settings.Set(choice.modeId, choice.usage, false);
    settings.SetDeinterlaceMode(choice.deinterlaceMode);
    settings.SetDeinterlaceFlags(choice.fieldOrder);
    settings.SetFlags(choice.flags);
    return settings;
}

VideoModeChoice ChoiceOfSettings(const CZqVideoModeSettings& settings)
{
    return VideoModeChoice{settings.GetModeId(), settings.GetUsage(), settings.GetDeinterlaceMode(),
                           settings.GetDeinterlaceFlags(), settings.GetFlags()};
}

// The name the usage record keeps for a mode ("FAIL_" before it when the
// switch failed); modes outside the four known ones go by their table name.
std::string ViewModeRecordName(int32_t modeId, bool failed)
{
    // A failed switch to VIDEO_MODE_VMR9, for example, is recorded as FAIL_DSHOW_VMR9.
    const char* name = nullptr;
    switch (modeId) {
    case VIDEO_MODE_VFW: name = "VFW"; break;
    case VIDEO_MODE_VMR9: name = "DSHOW_VMR9"; break;
    case VIDEO_MODE_OVERLAY: name = "DSHOW_OVERLAY"; break;
    case VIDEO_MODE_HARDWARE: name = "D3D_DRAW"; break;
    default: name = GetVideoModeName(modeId); break;
    }
    return std::string(failed ? "FAIL_" : "") + name;
}

void ReportVideoModeFailure(int32_t modeId)
{
    // A mode without a row in the type table is shown under its internal name, so the message can
    // still say which one failed.
    const VideoModeTypeEntry* row = FindVideoModeType(modeId);
    const std::string shown = row ? StringTableText(row->displayNameId) : GetVideoModeName(modeId);
    const std::string format = StringTableText(IDS_VIDEO_MODE_FAILED);
    char text[512];
    // The table text serves as the format and gets the mode's name as its one argument; a result
    // longer than 511 characters is cut.
    std::snprintf(text, sizeof text, format.c_str(), shown.c_str());
    ShowMessageEx(text, MB_OK | MB_ICONEXCLAMATION, 0);
}

// Switches only when the choice differs from what is active: an equal choice returns before
// anything is recorded, stored or released.
void SwitchArrangerVideoMode(const VideoModeChoice& chosen)
{
    CZqVideoModeSettings active;
    // With no active mode to ask, the choice is compared with the default mode's playback
    // settings.
    if (FAILED(GetActiveVideoModeSettings(&active)))
        active.Set(GetDefaultVideoModeId(), VIDEO_USAGE_PLAYBACK, false);
    // Both settings are probed before IsEqual, the wanted and the active alike, so that they are
    // compared in the same state.
    CZqVideoModeSettings wanted = SettingsOfChoice(chosen);
    (void)wanted.ProbeMode();
    (void)active.ProbeMode();
    if (wanted.IsEqual(active))
        return;
    GetUsageCounterServices().WriteValue("SYSTEM", "ViewMode", ViewModeRecordName(chosen.modeId, false).c_str());
    (void)ReleaseActiveVideoMode();
    // The settings and the default id must be in place before the activation below, which asks for
    // VIDEO_MODE_DEFAULT and so finds the chosen mode through them.
    wanted.Store();
    SetDefaultVideoModeId(chosen.modeId);
    if (SUCCEEDED(SetActiveVideoMode(VIDEO_MODE_DEFAULT)))
        return;
    // The failure is written under the same key as the attempt. This function does not put the
    // former settings or default id back; it goes on to the owner's fallback chain.
    GetUsageCounterServices().WriteValue("SYSTEM", "ViewMode", ViewModeRecordName(chosen.modeId, true).c_str());
    ReportVideoModeFailure(chosen.modeId);
    // Some mode must show the video again.
    if (CZqVideoModeOwner* owner = GetFocusedVideoModeOwner())
        (void)owner->SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false);
}

} // namespace

// Connects the settings pages to the video modes by filling six entries of the shared service
// table. The functions capture nothing, so they depend on no object's lifetime, and installing
// twice merely sets the same entries again.
void InstallSystemVideoModeServices()
{
    MonitorServices& services = GetMonitorServices();
    services.ListVideoModesFor = [](int32_t usage) {
        // Any usage other than capture gets the playback modes. The listing's result code is
        // dropped, so the caller sees a failure only through the rows that are missing.
        std::vector<VideoModeTypeEntry> rows;
        (void)(usage == VIDEO_USAGE_CAPTURE ? ListCaptureVideoModes(&rows) : ListPlaybackVideoModes(&rows));
        std::vector<VideoModeListItem> items;
        for (const VideoModeTypeEntry& row : rows)
            items.push_back({row.modeId, row.displayNameId});
        return items;
    };
    services.LoadVideoModeChoice = [](int32_t modeId, int32_t usage) {
        CZqVideoModeSettings settings;
        // Set alone, with no setter after it, yields the values that belong to this mode and
        // usage; reading a choice changes nothing that is stored.
        settings.Set(modeId, usage, false);
        return ChoiceOfSettings(settings);
    };
    services.ProbeVideoModeCaps = [](int32_t modeId, int32_t usage) {
        CZqVideoModeSettings settings;
        settings.Set(modeId, usage, false);
        return settings.ProbeMode();
    };
    services.ListDeinterlaceModes = [](int32_t modeId, int32_t usage) {
        CZqVideoModeSettings settings;
        settings.Set(modeId, usage, false);
        std::vector<tDeinterlaceModeEntry> entries;
        CollectDeinterlaceModes(settings, entries);
        std::vector<DeinterlaceListItem> items;
        for (const tDeinterlaceModeEntry& entry : entries)
            items.push_back({entry.name, entry.mode});
        return items;
    };
    services.GetActiveVideoModeChoice = [](VideoModeChoice* choice) {
        CZqVideoModeSettings active;
        // On false the caller's choice is left as it was.
        if (!choice || FAILED(GetActiveVideoModeSettings(&active)))
            return false;
        *choice = ChoiceOfSettings(active);
        return true;
    };
    services.ApplyVideoModeChoices = [](const VideoModeChoice* arranger, const VideoModeChoice* capture,
                                        ProjektInfo* project) {
        // A null choice or VIDEO_MODE_NONE means no change for that usage. The arranger's mode is
        // switched first, so that the project's output format, applied in either case, meets the
        // mode that stays active.
        if (arranger && arranger->modeId != VIDEO_MODE_NONE)
            SwitchArrangerVideoMode(*arranger);
        (void)ApplyOutputFormatToVideoMode(project);
        if (capture && capture->modeId != VIDEO_MODE_NONE) {
            // The capture choice is only stored, not activated here, and only when it differs from
            // the settings already kept for that mode.
            CZqVideoModeSettings stored;
            stored.Set(capture->modeId, VIDEO_USAGE_CAPTURE, false);
            CZqVideoModeSettings wanted = SettingsOfChoice(*capture);
            if (!wanted.IsEqual(stored))
                wanted.Store();
        }
    };
}

void RemoveSystemVideoModeServices()
{
    // These are the same six entries that InstallSystemVideoModeServices fills; a service added
    // there needs its line here.
    MonitorServices& services = GetMonitorServices();
    services.ListVideoModesFor = nullptr;
    services.LoadVideoModeChoice = nullptr;
    services.ProbeVideoModeCaps = nullptr;
    services.ListDeinterlaceModes = nullptr;
    services.GetActiveVideoModeChoice = nullptr;
    services.ApplyVideoModeChoices = nullptr;
}
