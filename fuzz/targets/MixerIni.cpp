// The mixer's skin file mixer.ini, read for the layout settings and then for
// the controls of a small tree (a strip pair, master and head controls).
#include "FuzzInput.h"

#include "mixer/MixerControlTables.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerSkinFile.h"
#include "mixer/MixerState.h"
#include "mixer/NSMControl.h"

namespace {

// Builds the control tree first and reads the file into it afterwards, so the reader meets
// controls whose ids are already set. The root and both strips are locals, hence the tree is freed
// before the function returns.
void ReadIntoTree(const std::string& path)
{
    NSMControl root{};
    NSMInitControl(&root, kControlWindow, 0, 0, 635, 435);
    NSMInitBitmapList(&root.root.bitmaps, tev::fuzz::Scratch().c_str());
    NSMControl* area = NSMCreateControl(&root, kControlStripArea, 0, 0, 400, 400);
    NSMSetControlId(area, 701, kNoTrack, 0);
    NSMControl strips[2]{};
    for (int track = 0; track < 2; ++track) {
        NSMInitControl(&strips[track], kControlTrackStrip, 66 * track, 0, 66, 400);
        strips[track].track = track;
        NSMAddTrackStrip(area, &strips[track]);
        // Types and ids pair by index, so both arrays and the loop's bound of 5 must change
        // together: i = 3 makes a meter with id 220. Both strips get the same five ids; the track
        // number, 0 or 1, tells them apart.
        const int32_t types[] = {kControlFader, kControlKnob, kControlButton, kControlMeter, kControlHFader};
        const int32_t ids[] = {200, 201, 301, 220, 202};
        for (int i = 0; i < 5; ++i)
            NSMSetControlId(NSMCreateControl(&strips[track], types[i], -100, -100, 10, 10), ids[i], track, 0);
    }
    NSMControl* master = NSMCreateControl(&root, kControlSectionGroup, 0, 0, 107, 435);
    NSMSetControlId(master, 702, kNoTrack, 0);
    NSMSetControlId(NSMCreateControl(master, kControlFader, 0, 0, 10, 10), 210, kNoTrack, 0);
    NSMSetControlId(NSMCreateControl(master, kControlScrollbar, 0, 0, 10, 10), 502, kNoTrack, 0);
    NSMSetControlId(NSMCreateControl(master, kControlSurroundPan, 0, 0, 10, 10), 206, kNoTrack, 0);
    // Both tables are read in modes 0 to 3, eight passes over one tree, so a later pass starts
    // from the controls as the earlier ones left them.
    for (int mode = 0; mode < 4; ++mode) {
        ReadMixerControlsFile(path.c_str(), &root, TrackControlTable, mode);
        ReadMixerControlsFile(path.c_str(), &root, MasterControlTable, mode);
    }
    NSMFreeControl(&root);
    NSMFreeBitmapList(&root.root.bitmaps);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::Scratch();
    InitMixerState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("mixer.ini", data, size);
    MixerLayout layout;
    ReadMixerLayoutFile(path.c_str(), layout, 4);
    // Stored before the controls are read, so that the layout of the previous input is no longer
    // in place by then.
    GetMixerLayout() = layout;
    ReadIntoTree(path);
    return 0;
}
