/*
 * Reads and switches the monitor settings held in the global SaveSampleBase. Each change goes to
 * that record first and from there to the copy the drawing uses; the monitor options are also
 * written to the program ini, which the time window's flags and colours are not at this point.
 */
#include "shell/MonitorDisplaySettings.h"

#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"

namespace {

// Returns a reference, so the getter and the setter share one mapping from colour to field.
int32_t& TimeWindowColorField(TimeWindowColor which)
{
    return which == TimeWindowColor::Text ? SaveSampleBase.TimeWindowFont : SaveSampleBase.TimeWindowBack;
}

struct OptionField {
    int32_t* field;
    const char* key;
};

// Callers dereference the field without a test, so a new MonitorOption needs its own case here.
OptionField FieldOf(MonitorOption option)
{
    switch (option) {
    case MonitorOption::KeepAspect: return {&SaveSampleBase.KeepAspRatioForVideoMonitor, "KeepAspRatioForVideoMonitor"};
    case MonitorOption::ShowControls:
        return {&SaveSampleBase.DDrawShowControlsForMaximized, "DDrawShowControlsForMaximized"};
    case MonitorOption::Stretch: return {&SaveSampleBase.DDrawStretchForMaximized, "DDrawStretchForMaximized"};
    }
    return {nullptr, nullptr};
}

} // namespace

uint32_t GetTimeWindowFlags() { return static_cast<uint32_t>(SaveSampleBase.TimeWindowFlags); }

void ToggleTimeWindowFlag(uint32_t bit)
{
    // Exclusive or flips the bit and leaves the others: flags 0x1 with bit 0x2 give 0x3, and the
    // same call again gives 0x1.
    SaveSampleBase.TimeWindowFlags ^= static_cast<int32_t>(bit);
    GetVideoEngineSettings().timeWindowFlags = GetTimeWindowFlags();
}

COLORREF GetTimeWindowColor(TimeWindowColor which) { return static_cast<COLORREF>(TimeWindowColorField(which)); }

void SetTimeWindowColor(TimeWindowColor which, COLORREF colour)
{
    TimeWindowColorField(which) = static_cast<int32_t>(colour);
    VideoEngineSettings& drawing = GetVideoEngineSettings();
    (which == TimeWindowColor::Text ? drawing.timeWindowFont : drawing.timeWindowBack) = colour;
}

bool IsMonitorOptionSet(MonitorOption option) { return *FieldOf(option).field != 0; }

void ToggleMonitorOption(MonitorOption option)
{
    const OptionField field = FieldOf(option);
    *field.field = *field.field ? 0 : 1;
    // KeepAspect is the one option that also has a copy in the video output settings.
    if (option == MonitorOption::KeepAspect)
        GetVideoOutputSettings().keepAspectForMonitor = *field.field;
    // The monitor reads its full-screen settings from the program ini.
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniInt("Video", field.key, *field.field, nullptr);
}
