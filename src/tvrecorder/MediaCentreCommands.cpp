#include "tvrecorder/MediaCentreCommands.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VideoRecorderRecordArchive.h"

namespace {

constexpr UINT ID_RECORDER_MEDIA_SETTINGS = 6974;

} // namespace

bool OnMediaCentreCommand(CRecorder* recorder, UINT command)
{
    if (command == ID_RECORDER_MEDIA_SETTINGS) {
        // Only a media page's bar opens them: it stops what plays first and
        // gives a changed picture length to the photo show afterwards.
        if (CVCRContainerBottomBar* bar = recorder->MediaBar())
            bar->OnSettings();
        return true;
    }
    return OnRecordArchiveCommand(recorder, command);
}
