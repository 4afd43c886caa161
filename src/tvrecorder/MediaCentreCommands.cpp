#include "tvrecorder/MediaCentreCommands.h"

#include "tvrecorder/VideoRecorderRecordArchive.h"
#include "tvrecorder/VideoRecorderSettingsMediaCenterDlg.h"

namespace {

constexpr UINT ID_RECORDER_MEDIA_SETTINGS = 6974;

} // namespace

bool OnMediaCentreCommand(CRecorder* recorder, UINT command)
{
    if (command == ID_RECORDER_MEDIA_SETTINGS) {
        RunMediaCenterSettings(recorder);
        return true;
    }
    return OnRecordArchiveCommand(recorder, command);
}
