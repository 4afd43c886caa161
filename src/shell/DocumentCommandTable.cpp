// The command table of project windows: every command the active child
// frame routes to its document, with the update rule that tells menus and
// bars whether it is available. When two entries of one kind match a
// command, the earlier one wins.
#include "shell/ArrangementCommands.h"
#include "shell/CommandStateRules.h"
#include "shell/DocumentChecks.h"
#include "shell/DocumentHostServices.h"
#include "shell/DocumentPopupMenus.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/ForwardedCommands.h"
#include "shell/InstallationWebLink.h"
#include "shell/MarkerCommands.h"
#include "shell/MonitorDisplaySettings.h"
#include "video/VideoOutput.h"
#include "shell/ObjectCommands.h"
#include "shell/OnlineCommands.h"
#include "shell/PhotoEditorCommand.h"
#include "shell/RequesterQuestions.h"
#include "shell/ReaderPoolOverview.h"
#include "shell/SysInfoDialog.h"
#include "shell/Tev4Doc.h"

#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "audiofx/ObjectEffectRendering.h"
#include "audiofx/WaveProcessing.h"
#include "core/UiSink.h"
#include "core/Logger.h"
#include "diagnostics/WaveInfoDialog.h"
#include "editing/DiscSplitting.h"
#include "editing/EffectFileCommands.h"
#include "editing/EffectsOntoObjects.h"
#include "editing/InsertModes.h"
#include "editing/ProjectSaver.h"
#include "editing/TrackInsertion.h"
#include "export/BatchExporter.h"
#include "export/ExportTypeSwitch.h"
#include "export/PlayoutEngine.h"
#include "import/AudioStreams.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/WinApp.h"
#include "plugineditor/OfflineEditing.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/TakeFiles.h"
#include "recording/RecordWindow.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/MixerServices.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "audio/TempoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "listeners/EffectPageServices.h"
#include "listeners/TvRecorderServices.h"
#include "audio/CaptureServices.h"
#include "video/SettingsDialogServices.h"
#include "shell/OnlineServices.h"
#include "shell/RestorationServices.h"
#include "shell/SaveSampleBase.h"
#include "core/SpecialFolders.h"

namespace {

// The video-mix effects under the video effects folder; none without that folder.
std::string VideoMixEffectsFolder()
{
    // The folder name is appended without a separator, so IFXDirectory has to end in one. The test
    // for an empty path matters: without it the result would be the bare relative name VideoMixFX,
    // and 33434 would hand that to the explorer instead of an empty string.
    return SaveSampleBase.IFXDirectory[0] ? SaveSampleBase.IFXDirectory + std::string("VideoMixFX") : std::string();
}

// Returned by value, so 35274 can pass c_str() of the temporary straight to ShowExplorerFolder:
// the string lives until that whole call expression has ended, and no longer.
std::string DocumentsFolder()
{
    // Zero-filled first, so a lookup that writes nothing yields an empty string rather than
    // whatever was on the stack. The outcome of the lookup is not examined separately.
    char documents[MAX_PATH] = {};
    GetSpecialWindowsFolder(documents, FOLDER_MY_DOCUMENTS);
    return documents;
}

// The command flips the bit with an exclusive or, and its update rule ticks the entry while the
// bit is set. The rule enables the entry even without a project; the command then does nothing.
constexpr uint32_t kFlagsAutomation = 0x400; // pi_Flags bit switched by 34971
// Belongs to pi_ViewFlags, not to pi_Flags like the bit above. 33089 flips it when there is a
// project.
constexpr uint32_t kViewFlagsHighlight = 0x10;
// A bit of the FactorsFlags settings word, which is reached without a project: 34456 toggles it
// and is ticked while it is set.
constexpr uint32_t kFactorsBit3 = 0x8;
// A bit of SpecialGridFlags whose tick is reversed: 34544 is ticked while the bit is clear, so a
// settings word of 0 shows the tick and a word of 0x4 shows none.
constexpr uint32_t kGridFlagsBit2 = 0x4;
// A bit of FactorsFlags3. 33347 flips it first and draws the markers second; in the other order
// the views would be painted with the old setting.
constexpr uint32_t kFlags3MarkerDisplay = 0x40;
// A bit of FactorsFlags2 that this table only reads, for the tick of 33266. The switching itself
// goes through ToggleDirectSoundOutput and not through ToggleSettingBit as with the neighbouring
// switches.
constexpr uint32_t kDirectSound = 0x20;
// Handed to InsertTracks by 33302, which tests for a project first.
constexpr int32_t kNewTrackFlags = 42;
// Subtracted from the command id to get a zero-based stream index: 52590..52597 give 0 to 7, so
// 52593 selects index 3. The base and the range in the table have to be moved together.
constexpr unsigned kFirstAudioStreamCommand = 52590;
// Shown by 33438 when no object is selected. 34313 opens the same dialog but stays silent in that
// case.
constexpr UINT kSelectAnObjectText = 2069; // "Seleziona un oggetto."
// First of the seven arranger action ids 34559..34565. Insert modes are looked up by these ids as
// well, so the ids of the mode choices are converted to this numbering before a lookup.
constexpr unsigned kFirstInsertAction = 34559;
// The choice ids mirror the action ids at a distance of 635, so 35196 stands for 34561. Their
// range runs up to 35204, which converts to 34569 and thus goes past the last action id, 34565.
constexpr unsigned kFirstInsertModeChoice = 35194;
// 32990..32999 store the marked range under the range keys 1..10.
constexpr int32_t kFirstStoredRange = 32990;
// The disc splitting of the project commands: disc type and size in MB.
constexpr int32_t kSplitDiscType = 28;
// 33600 and 33601 pass the same disc type and size and differ only in the first argument of
// SplitProjectForDiscs, so a change here affects both commands.
constexpr int32_t kSplitDiscMegabytes = 650;

// Accepts a null project, which spares the table entries that test of their own. They still have
// to expect a null object, and most wrap the call in an if or hand the result to a helper that
// tests it.
PlayListEntry* CurrentObject(ProjektInfo* project) { return project ? FindCurrentObject(project, nullptr) : nullptr; }

// 33275 and 34290 differ only in the selector they pass. The result of the dialog is dropped on
// purpose, as neither command has anything to do afterwards.
void ShowSystemSettings(uint32_t selector)
{
    (void)GetSettingsDialogServices().ShowSystemPropertyDialog(nullptr, selector);
}

// The commands come in pairs that agree in kind and masks and differ in direction, 1 or 2: 34655
// and 34656 both pass kind 4 and mask 4. The second mask stays at -1 except for 34657 and 34658,
// which pass 9 and 10.
void MoveCursorToEdge(ProjektInfo* project, int kind, int direction, int mask, int mask2 = -1)
{
    GetViewServices().MoveCursorToEdge(project, kind, direction, mask, mask2);
}

// 33375, 33379, 33382: the start marker nudged by a frame or a view step,
// only while nothing plays.
void NudgeStartMarker(ProjektInfo* project, bool byFrame, int32_t steps)
{
    // Tested before either kind of move, so during playback the three commands are ignored without
    // a message. The table has no update rule for them, which means this test is where the
    // restriction is enforced.
    if (GetAudioEngineServices().IsPlaying())
        return;
    // The sign of steps gives the direction: 33379 passes 1 and 33382 passes -1 for a view step,
    // while 33375 passes 1 for a frame. The last argument is the same 10 in both branches.
    if (byFrame)
        MoveStartMarkerByFrames(project, steps, 10);
    else
        MoveStartMarkerBySteps(project, steps, 10);
}

// The current or first picture object: the current one when it is a picture.
// 36844's object: the current one on the edit and burn screens; on the
// record screen the first picture, selected first.
PlayListEntry* FrameLoopObject(ProjektInfo* project)
{
    // Tested first because both branches below hand the project on. The caller passes the result
    // along as it is, null included.
    if (!project)
        return nullptr;
    // Mode 0 is the record screen here. Any other mode takes the first branch, where no flag is
    // changed and the object comes back as it was found.
    if (GetMainFrameServices().GetMainScreenMode() != 0)
        return GetCurrentOrFirstObject(project);
    PlayListEntry* picture = FindFirstPictureObject(project);
    // The flag is set directly on the object. Other selected objects stay selected, so this adds
    // to the selection instead of replacing it, and it creates no undo step.
    if (picture)
        picture->ple_Flags |= PLE_SELECTED;
    return picture;
}

// 34306: only says that nothing fits unless a selected video, picture or
// title is the current object.
void CheckVisualSelection(ProjektInfo* project)
{
    // Asks for the current object only if it is selected as well, which is stricter than
    // CurrentObject as used by most entries of the table.
    PlayListEntry* object = GetSelectedCurrentObject(project);
    // The null test has to come first, since ObjectMediaFlags is asked about the object itself. A
    // match with one bit of the mask is enough; in that case the command ends without doing
    // anything.
    if (!object || !(ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK))
        ShowNoObjectSelectedMessage(1899);
}

// The selected title of condition 3, handed to the title-preset work.
template <class Work>
void OnSelectedTitle(CTev4Doc* document, UINT id, Work work)
{
    // Starts as null and is tested again after the condition, so work is never called with a null
    // title even if the condition holds without handing out an object.
    PlayListEntry* title = nullptr;
    // With a null CCmdUI the condition serves purely as a test and as a way to get the object,
    // with no menu entry to update. The id passed should be that of the command being run, because
    // the condition receives it too.
    if (document->EnableByCondition(nullptr, COND_SELECTED_TITLE, document->GetProject(), id, &title) && title)
        work(title);
}

// The n-th arrangement of the list (the last one when there are fewer).
ProjektInfo* NthArrangement(unsigned n)
{
    // The list hangs off the global sample base, so without one there is nothing to walk and the
    // result is null.
    if (!SampleBase)
        return nullptr;
    // Stays null when the list is empty; callers have to allow for that.
    ProjektInfo* found = nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p)) {
        // Stored before the countdown is tested, so that the last entry visited is still at hand
        // when the list ends early. That is what produces the fallback to the last arrangement.
        found = p;
        // The old value is compared before the decrement: n = 0 stops at the first entry and n = 2
        // at the third. With two entries and n = 5 the loop runs out and the second one is
        // returned. The unsigned wrap below zero does no harm, since the loop ends at that moment.
        if (n-- == 0)
            break;
    }
    // Unlike NthShownArrangement, which returns null when there are too few entries, this yields
    // an arrangement whenever the list has one.
    return found;
}

// The command id doubles as the operation code: the entries pass their own id, for example 33148
// for normalising. The result of the operation is dropped.
void RunBlockCommand(ProjektInfo* project, int32_t command)
{
    (void)GetEditingServices().RunBlockCommand(project, command);
}

// Follows the MFC sequence for closing a document: ask first, then close.
void CloseThroughFramework(CTev4Doc* document)
{
    // In MFC SaveModified returns FALSE when the user cancels or the save fails, and the document
    // then stays open. OnCloseDocument normally deletes the document, so nothing may use the
    // pointer after this statement.
    if (document->SaveModified())
        document->OnCloseDocument();
}

// Shorthand for the table bodies. 33427 and 33425 use it to stop playback before their dialogs
// open, and 33266 to disable its entry while something plays.
bool IsPlaying() { return GetAudioEngineServices().IsPlaying(); }

// Bit 2 of the master mix settings word of a movie: its sound is muted.
constexpr uint32_t kMixMuted = 0x4;

// Every open movie muted, or heard again.
void ToggleMuteOfAllMovies()
{
    // Without a sample base there is no list of movies and the command has no effect.
    if (!SampleBase)
        return;
    // The bit is flipped for each movie on its own rather than set to a common value. Arrangements
    // for which GetMixSettingsOf returns null are passed over.
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (MixSettings* settings = GetMixSettingsOf(p, 0))
            settings->flags ^= kMixMuted;
}

// Gives the tick of 34963. It looks at the one project it is given, whereas the command goes
// through the whole list.
bool IsMovieMuted(ProjektInfo* project)
{
    // Index 0 has to match the one ToggleMuteOfAllMovies uses, otherwise the tick would describe
    // different settings from those the command changes.
    const MixSettings* settings = project ? GetMixSettingsOf(project, 0) : nullptr;
    // A project without mix settings, like a missing project, counts as not muted.
    return settings && (settings->flags & kMixMuted);
}

// The nearest movie shown before (or after) the project in the list.
ProjektInfo* NeighbourMovie(ProjektInfo* project, bool next)
{
    // The walk starts next to the project, so the project itself is never an answer. Entries
    // without a view are stepped over: with A, B and C in the list and B hidden, the next movie
    // after A is C. The project must not be null; the update rules of 35288 and 35289 test it
    // before they call.
    for (auto* p = next ? NextEntry(project) : PrevEntry(project); p; p = next ? NextEntry(p) : PrevEntry(p))
        if (HasProjektView(p))
            return p;
    // The search does not wrap around. On the first shown movie there is no previous one and on
    // the last no next one, and the matching entry is disabled.
    return nullptr;
}

// The mask works as an any-of test: one shared bit between the object's media flags and the mask
// is enough. 34505 calls it with MF_PICTURE.
bool AnySelectedObjectWithMedia(ProjektInfo* project, uint32_t mask)
{
    // The project may be null, as the update rule passes it on untested; the command is then
    // disabled.
    if (!project)
        return false;
    // Both conditions have to hold for the same object. A selected audio object next to an
    // unselected picture does not count. The search ends at the first hit, which keeps the menu
    // update short.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if ((object->ple_Flags & PLE_SELECTED) && (ObjectMediaFlags(object) & mask))
                return true;
    return false;
}

// Enabled for the selected current object that is a video or picture, or
// when the project has a picture object to work on.
bool CanCleanVideo(ProjektInfo* project)
{
    // May be null, which is why the test below starts with the object.
    PlayListEntry* object = GetSelectedCurrentObject(project);
    // The second half does not ask about the selection, so one picture object anywhere in the
    // project enables 33370 even with nothing selected. The project is tested there because the
    // first half may fail precisely for lack of one.
    return (object && (ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK)) ||
           (project && FindFirstPictureObject(project));
}

// Condition 9, then ticked while the switch is on for the selected object.
template <class IsOn>
void UpdatePictureSwitch(CTev4Doc* document, CCmdUI* ui, UINT id, IsOn isOn)
{
    // Filled in by the condition and then read by isOn.
    PlayListEntry* object = nullptr;
    // The condition sets the enabled state through ui, and the tick is touched only when it holds.
    // The predicate may read fields of the object directly, as that of 36867 does, so it must not
    // be called after a failed condition.
    if (document->EnableByCondition(ui, COND_SELECTED_PICTURE, document->GetProject(), id, &object))
        ui->SetCheck(isOn(object));
}

// Variant for switches that are stored as an effect of the object instead of a flag bit: 36868
// asks for effect 77 and 36869 for effect 84.
void UpdatePictureEffectSwitch(CTev4Doc* document, CCmdUI* ui, UINT id, int32_t effect)
{
    // The effect number is captured by value, and the lambda is used up within the call.
    UpdatePictureSwitch(document, ui, id, [effect](PlayListEntry* object) { return SFXIsActive(object, effect); });
}

// The display bit the interlace interpolation command switches.
constexpr uint32_t kInterlaceInterpolation = 0x10;

// The object commands of block operations: movie only; a redraw follows.
template <class Operation>
void OnMovie(ProjektInfo* project, Operation operation)
{
    // The gate for all operations passed in: without an active movie neither the operation nor the
    // redraw runs. Lambdas in the table therefore need no such test of their own, and they get the
    // project that was tested as their parameter.
    if (!IsVideoModeActive(project))
        return;
    // Steps that belong to the edit, such as creating the undo step or counting the use, go inside
    // the operation. They are then skipped together with it when the gate is closed.
    operation(project);
    // Drawn last, so that the view shows the state the operation leaves behind. An operation that
    // opens a dialog, like the colour choices, is followed by a redraw even when the user cancels
    // there.
    GetViewServices().RedrawArrangement(project, 0);
}

// What a and b stand for depends on the motion. ZoomToTimeSpan gets 1, 10, 60 or 600 in a;
// ScrollBy and ShiftRange use one of the two and leave the other at 0, with a negative value for
// the opposite direction. Motions that need neither rely on the defaults.
void MoveView(ProjektInfo* project, ViewMotion motion, int32_t a = 0, int32_t b = 0)
{
    GetViewServices().MoveView(project, motion, a, b);
}

// The export formats have a second id range for the batch export; its
// state follows the matching id of the first.
constexpr unsigned kBatchExportOffset = 481;

// The information dialog of the first selected object's sample.
void ShowFirstSelectedSampleInfo(ProjektInfo* project)
{
    // Takes the first selected object, which need not be the current one. The second argument
    // would receive its track, and null declines it.
    PlayListEntry* object = project ? FindFirstSelectedObjectAndTrack(project, nullptr) : nullptr;
    // An object may lack a material project, so that pointer is tested as well; without one the
    // command shows nothing.
    if (object && object->ple_PI)
        ShowWaveInfoDialog(object->ple_PI, nullptr);
}

// The state of the transport commands: while the preview owns the
// transport only "record" is offered and the others are left to the next
// command target.
void UpdateTransportCommand(CCmdUI* ui, unsigned command)
{
    // Read once, so that both tests below judge the same state even if the preview moves on in the
    // meantime.
    const uint32_t state = GetTransportServices().GetPreviewState();
    // A single bit is tested here, whatever else the state word contains. The comparison further
    // down takes the whole word instead.
    if (state & 0x100000) {
        // 52375 is the exception that stays enabled while this bit is set.
        if (command == 52375)
            ui->Enable(TRUE);
        // Returning without touching ui is deliberate: calling Enable here, even with FALSE, would
        // settle the state and take the decision away from the target that comes after the
        // document.
        return;
    }
    // Reached only while the preview does not own the transport; then all commands routed here are
    // available, including 33394 and 1012, which lie outside the range 52370..52400.
    ui->Enable(TRUE);
    // Only 52373, the play command, gets a tick. The state has to equal 0x40000 exactly, so a
    // further bit in the word would prevent that match; a run mode of 2 ticks the entry
    // independently of it.
    if (command == 52373)
        ui->SetCheck(state == 0x40000 || GetTransportServices().GetRunMode() == 2);
}

// The object the video-analysis rules ask about: the current object in the
// edit screen, else the first video.
PlayListEntry* AnalysisObject(ProjektInfo* project)
{
    // Null leads to a disabled entry, because CanAnalyseVideo answers false for a null object.
    if (!project)
        return nullptr;
    // Mode 1 is the edit screen. Only 33346 uses this choice; 33477 asks about the current object
    // on every screen.
    return GetMainFrameServices().GetMainScreenMode() == 1 ? FindCurrentObject(project, nullptr)
                                                           : FindFirstVideoObject(project);
}

// The state is asked for only when there is an object. A value other than 0 disables the command.
bool CanAnalyseVideo(PlayListEntry* object) { return object && GetVideoServices().GetVideoAnalysisState(object) == 0; }

// Accepts null and answers false for it, so callers can pass the result of a search directly and
// place their own calls on the object behind this test.
bool IsVisualObject(const PlayListEntry* object)
{
    // The mask covers several media kinds, and one matching bit is enough.
    return object && (ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK);
}

// 34310: something of the current visual object can be reset.
bool HasVideoSettingsToReset(ProjektInfo* project)
{
    // The current object counts here whether or not it is selected, unlike in CanCleanVideo.
    PlayListEntry* object = project ? FindCurrentObject(project, nullptr) : nullptr;
    // Leaves early for null and for sound, so that the queries below always get a visual object.
    if (!IsVisualObject(object))
        return false;
    // Three separate traces of a change, of which one suffices. They are asked before the curves,
    // since the loop below can need many more calls and this function runs on each update of the
    // command.
    if (GetMonitorServices().IsObjectModified(object) || HasStyleWizardCompanions(project, object) ||
        GetMonitorServices().IsObjectToolChecked(object, 4))
        return true;
    // Goes through the ids 0 to 118 and stops at the first active curve. An object without changes
    // costs the full 119 calls. If curve ids are added, this bound has to follow or their curves
    // will not enable the reset.
    for (int32_t id = 0; id < 119; ++id)
        if (RubberIsActive(object, id, 0))
            return true;
    // Nothing to reset was found, so 34310 is disabled.
    return false;
}

// 35147: the current audio object, or else the first MIDI object, is sound.
bool HasAudioOrMidiCurrentObject(ProjektInfo* project)
{
    // Null is allowed and disables 35147.
    if (!project)
        return false;
    // When there is a current audio object, its flags alone decide and the search for MIDI below
    // is not reached. The masked value is converted to bool, so one common bit is enough.
    if (const PlayListEntry* audio = GetCurrentAudioObject(project))
        return ObjectMediaFlags(audio) & (MF_AUDIO_MASK | MF_MIDI);
    // Looks at objects on all tracks without regard to selection. One MIDI object anywhere enables
    // the command as long as there is no current audio object.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (ObjectMediaFlags(object) & MF_MIDI)
                return true;
    // Neither a current audio object nor a MIDI object exists.
    return false;
}

// 65280..65535: the n-th arrangement shown in a view.
ProjektInfo* NthShownArrangement(unsigned n)
{
    // Null here means the same to the caller as an index past the end: the entry gets no tick.
    if (!SampleBase)
        return nullptr;
    // The order of the two tests matters. The countdown runs only for arrangements with a view, so
    // hidden ones do not use up a number: with the second of three entries hidden, n = 1 gives the
    // third.
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (HasProjektView(p) && n-- == 0)
            return p;
    // Fewer shown arrangements than n asks for. The update rule therefore tests for null before it
    // compares with the mixer's project; otherwise surplus entries would be ticked while the mixer
    // has none.
    return nullptr;
}

// 35194..35204 choose the insert mode of 34559 + (id - 35194) without
// adding anything; those beyond the last mode change nothing.
void SetInsertModeByCommand(unsigned command)
{
    // The choice id is first converted to an action id: 35195 becomes 34560. The mode is declared
    // in the condition, so a lookup result of 0 means that there is no such mode and the current
    // one is kept.
    if (const int mode = GetInsertModeFromCommand(kFirstInsertAction + (command - kFirstInsertModeChoice)))
        (void)SetArrangerInsertMode(mode);
}

// The insert-mode entries: available while an arranger action can run; the
// entry of the current mode is ticked, or its skinned button shown.
void UpdateInsertModeCommand(CCmdUI* ui, unsigned actionCommand)
{
    // Availability is the same for all entries of both ranges; the id matters only for the mark
    // below.
    ui->Enable(IsArrangerActionEnabled());
    // Compares the mode behind the entry with the mode in force. The id must be an action id, so
    // entries of the range 35194..35204 are converted before they get here.
    const bool current = GetInsertModeFromCommand(actionCommand) == GetArrangerInsertMode();
    // In MFC m_pOther is the window of a control that is being updated and is null for a menu
    // item. A button thus shows the mode by being visible, a menu item by its tick, and each
    // caller of the update gets the form that suits it.
    if (ui->m_pOther)
        ui->m_pOther->ShowWindow(current ? SW_SHOW : SW_HIDE);
    else
        ui->SetCheck(current);
}

// 34737, 34740: while the scene overview fills the layout only the button
// that restores it is shown, otherwise only the one that maximises it.
void UpdateSceneOverviewButton(CCmdUI* ui, bool maximises)
{
    // Only a button window can be shown or hidden. For a menu item the function returns without
    // changing its state.
    if (!ui->m_pOther)
        return;
    // The layout number is the sole source for the state, so the buttons are right again after the
    // layout has been changed by other means than these two commands.
    const bool maximised = GetMainFrameServices().GetCurrentLayoutNumber() == kSceneOverviewLayout;
    // The button is visible when its purpose differs from the present state. With the overview
    // maximised, 34737 (true) is hidden and 34740 (false) shown; in the normal layout it is the
    // other way round.
    ui->m_pOther->ShowWindow(maximises != maximised ? SW_SHOW : SW_HIDE);
}

} // namespace

// Asks the document again at each use, so an entry that writes it twice makes two calls. It
// depends on the name self, which a lambda has to capture before it can use this. As a macro it
// replaces each later identifier of that name in this file, so lambdas call their parameter p in
// lower case.
#define P (self->GetProject())
// For one command id. The body sees self but not the name command. The preprocessor splits
// arguments at commas that are not inside round brackets, and braces give no protection, so a
// declaration such as int a, b cannot stand directly in a body.
#define DOC_COMMAND(id, body) TEV_MSG_ENTRY(WM_COMMAND, 0, (id), (id), body)
// The body gets the id as command, taken from the low word of wParam, where WM_COMMAND keeps it.
// That is why some single ids are written as a range with equal ends: 57637 and 34722 share one
// function that wants to know which of them was sent.
#define DOC_COMMAND_RANGE(first, last, body)                                                                           \
    TEV_MSG_ENTRY(WM_COMMAND, 0, (first), (last), {                                                                    \
        const unsigned command = LOWORD(wParam);                                                                       \
        body;                                                                                                          \
    })
// Registers ids as handled with an empty body. Since the earlier entry wins, a command added
// further down has no effect while its id still lies in one of these ranges; take it out here
// first. An update rule for the same id is a separate kind of entry and works as usual, as 33054
// shows.
#define DOC_NOTHING(first, last) TEV_MSG_ENTRY(WM_COMMAND, 0, (first), (last), (void)0)
// Update rules differ from commands by the notification code CN_UPDATE_COMMAND_UI in place of 0,
// so an id can have one entry of each kind without a clash. The CCmdUI arrives in lParam and
// supplies the id. The cast of command to void avoids a warning in bodies that do not use it.
#define DOC_UPDATE_RANGE(first, last, body)                                                                            \
    TEV_MSG_ENTRY(WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), (first), (last), {                              \
        CCmdUI* ui = reinterpret_cast<CCmdUI*>(lParam);                                                                \
        const unsigned command = ui->m_nID;                                                                            \
        (void)command;                                                                                                 \
        body;                                                                                                          \
    })
// A range of length one, so here, in contrast to DOC_COMMAND, command is available in the body
// too. A rule that sets only the tick leaves the enabled state as the framework has prepared it.
#define DOC_UPDATE(id, body) DOC_UPDATE_RANGE(id, id, body)
// For rules that consist of a named condition alone. The condition sets the state through ui, its
// answer is not needed, and the null declines the object it could hand out. Some commands ask the
// same condition again when they run, 32983 for example, because a command can arrive without its
// menu entry having been updated just before.
#define DOC_CONDITION(id, condition) DOC_UPDATE(id, (void)self->EnableByCondition(ui, condition, P, id, nullptr))

// clang-format off
BEGIN_MESSAGE_MAP(CTev4Doc, CDocument)
    // File, project and movie commands.
    DOC_COMMAND(33114, self->NewMovie())
    DOC_COMMAND(33116, (void)self->SaveMovie())
    DOC_COMMAND(33119, (void)self->SaveMovieAs())
    DOC_COMMAND(35039, (void)self->SaveDocumentAs(1))
    DOC_COMMAND(35095, (void)self->SaveDocumentAs(8))
    DOC_COMMAND(57603, (void)self->SaveDocumentChanges())
    DOC_COMMAND(57604, (void)self->SaveDocumentAs(0))
    DOC_COMMAND(57602, CloseThroughFramework(self))
    DOC_COMMAND(33480, self->RemoveMovieFromProject())
    DOC_COMMAND(34678, self->CloseAllMovies())
    DOC_COMMAND(36797, RenameProjektInteractive(P))
    DOC_COMMAND(35288, ActivatePrevVIPWindow(P))
    DOC_COMMAND(35289, ActivateNextVIPWindow(P))
    DOC_COMMAND_RANGE(32854, 32953, ActivateProjektWindow(NthArrangement(command - kFirstOpenMovie)))
    DOC_COMMAND(34971, if (P) P->pi_Flags ^= kFlagsAutomation)
    DOC_COMMAND(33134, (void)BackupMovieToFolder(P))
    DOC_COMMAND(33135, (void)BackupProjektToFolder())
    DOC_COMMAND(33163, (void)SaveSelectedObjectsAsTakes(P, nullptr, false, false))
    DOC_COMMAND(33600, (void)SplitProjectForDiscs(true, kSplitDiscType, kSplitDiscMegabytes))
    DOC_COMMAND(33601, (void)SplitProjectForDiscs(false, kSplitDiscType, kSplitDiscMegabytes))
    DOC_COMMAND(33275, ShowSystemSettings(0x2000000))
    DOC_COMMAND(34290, ShowSystemSettings(0x4000000))
    DOC_COMMAND(33160, (void)GetSettingsDialogServices().AskThenOpenSystemSettingsPage())

    // Recording, capture and the DV device.
    DOC_COMMAND(34175, CloseRecordWindow())
    DOC_COMMAND(34170, (void)GetCaptureServices().TransmitToDVDevice(nullptr, nullptr))

    // Online and external programs.
    DOC_COMMAND(ID_UPLOAD_EXPLORER_SELECTION, UploadExplorerSelectionToAlbum(0, 0))
    DOC_COMMAND(ID_FREE_DOWNLOAD, (void)OpenDownloadPage())
    DOC_COMMAND(ID_EDIT_PICTURE_EXTERNAL, RunExternalPhotoEditor(P))
    DOC_COMMAND(ID_EDIT_PICTURE_EXTERNAL_2, RunExternalPhotoEditor(P))
    DOC_COMMAND(34731, (void)OpenInstallationWebLink("CreationLogo", 7173))

    // Range and clipboard editing.
    DOC_COMMAND(57634, CopyMarkedRange(P))
    DOC_COMMAND(57635, CutMarkedRange(P))
    DOC_COMMAND(32978, DeleteMarkedRange(P))
    DOC_COMMAND(32979, CropToMarkedRange(P))
    DOC_COMMAND_RANGE(57637, 57637, PasteAtStartMarker(P, command))
    DOC_COMMAND_RANGE(34722, 34722, PasteAtStartMarker(P, command))
    DOC_COMMAND(33485, CutObjects(P))
    DOC_COMMAND(32982, CutObjects(P))
    DOC_COMMAND(33486, CopyObjects(P))
    DOC_COMMAND(32981, CopyObjects(P))
    DOC_COMMAND(33487, PasteObjects(P))
    DOC_COMMAND(32985, PasteObjects(P))
    DOC_COMMAND(33121, DuplicateObjects(P))
    DOC_COMMAND(33120, DeleteObjects(P))
    DOC_COMMAND(32989, DeleteObjects(P))
    DOC_COMMAND(33070, UndoStep(P))
    DOC_COMMAND(33071, RedoStep(P))
    DOC_COMMAND(33058, SelectAllInRange(P))
    DOC_COMMAND(33491, InsertAudioFiles(P))

    // Object commands.
    DOC_COMMAND(32983, if (self->EnableByCondition(nullptr, COND_SELECTED_OBJECT, P, 32983, nullptr)) BuildGroup(P))
    DOC_COMMAND(33060, SplitScenesAtPlayCursor(P))
    DOC_COMMAND(33482, SplitScenesAtPlayCursor(P))
    DOC_COMMAND(33483, TrimSceneAtPlayCursor(P, true))
    DOC_COMMAND(33484, TrimSceneAtPlayCursor(P, false))
    DOC_COMMAND(33259, SplitSelectedAtMarker(P, true))
    DOC_COMMAND(33260, SplitSelectedAtMarker(P, false))
    DOC_COMMAND(33284, ToggleObjectFades(P))
    DOC_COMMAND(33051, OnMovie(P, [](ProjektInfo* p) { (void)ChooseObjectBGColor(p); }))
    DOC_COMMAND(33055, OnMovie(P, [](ProjektInfo* p) { (void)ChooseObjectFGColor(p); }))
    DOC_COMMAND(33031, OnMovie(P, [](ProjektInfo* p) { ApplyTrackObjectOp(p, TOP_REMOVE_UNSELECTED, true); }))
    DOC_COMMAND(32986, OnMovie(P, SetAudioMarkOnSelection))
    DOC_COMMAND(32987, OnMovie(P, [](ProjektInfo* p) {
        // The marks are cleared before the undo step is created. The entries of this table that
        // call CreateUndoProjekt keep to this order, edit first and undo step second, and new ones
        // should do the same.
        ClearAudioMarkOnSelection(p);
        // Runs inside the operation and therefore before the redraw that OnMovie adds, and not at
        // all when no movie is active.
        CreateUndoProjekt(p);
    }))
    DOC_COMMAND(32988, OnMovie(P, [](ProjektInfo* p) {
        // Counted inside the operation, so a use is recorded only when a movie is active and the
        // hotspot command really runs. The entry of 33148, by comparison, counts before its block
        // command without such a test.
        CountDocumentUse("MODULES", "UseObjectsHotspot");
        // Takes its position from the cursor and needs no further argument; OnMovie redraws
        // afterwards.
        SetHotSpotAtCursor(p);
    }))
    DOC_COMMAND(33059, OnMovie(P, [](ProjektInfo* p) {
        // Changes no material, only which objects are selected.
        InvertSelection(p);
        // A change of the selection gets an undo step of its own, so the user can return to the
        // earlier selection.
        CreateUndoProjekt(p);
    }))
    DOC_COMMAND(33057, if (!IsStoryboardDrawMode(P))
                    OnMovie(P, [](ProjektInfo* p) { ApplyTrackObjectOp(p, TOP_DUPLICATE_SELECTED, true); }))
    DOC_COMMAND(36783, CopyObjectEffects(GetCurrentOrFirstObject(P)))
    DOC_COMMAND(36784, PasteObjectEffects(P))
    DOC_COMMAND(36861, ApplyEffectsToAll(P))
    DOC_COMMAND(36876, ApplyEffectsToFollowing(P))
    DOC_COMMAND(33080, (void)DeleteSelectedCurvePointsOf(P))
    DOC_COMMAND(33439, (void)ShowCurveOnSelectedAudioObjects(P, RFX_VOLUME))
    DOC_COMMAND(35316, (void)ShowCurveOnSelectedAudioObjects(P, RFX_PANORAMA))
    DOC_COMMAND(36850, (void)ShowCurveOnSelectedAudioObjects(P, RFX_FILTER_HARD))
    DOC_COMMAND(36851, (void)ShowCurveOnSelectedAudioObjects(P, RFX_FILTER_SOFT))
    DOC_COMMAND(36853, (void)ShowCurveOnSelectedAudioObjects(P, RFX_AUX1))
    DOC_COMMAND(36854, (void)ShowCurveOnSelectedAudioObjects(P, RFX_AUX2))
    DOC_COMMAND(35147, ToggleSelectedAudioObjectFlag(P))
    DOC_COMMAND(33350, if (PlayListEntry* object = GetCurrentOrFirstObject(P)) {
        // The object is declared in the if around this block, so it is not null here. It is the
        // current object or else the first one, which means the command can act with nothing
        // selected.
        RemoveObjectAudioEffects(object, P, false, false);
        // Part of the same block, so no undo step is created when there was no object to change.
        CreateUndoProjekt(P);
    })
    DOC_COMMAND(33302, if (P) (void)InsertTracks(P, kNewTrackFlags, 1))
    DOC_COMMAND(33348, if (PlayListEntry* object = CurrentObject(P)) (void)SaveAudioEffectsCommand(object))
    DOC_COMMAND(33349, if (PlayListEntry* object = CurrentObject(P)) (void)LoadAudioEffectsCommand(object))
    DOC_COMMAND_RANGE(52590, 52597,
                      SetReaderAudioTrack(P, CurrentObject(P), nullptr, command - kFirstAudioStreamCommand, true))

    // Title presets and effect files.
    DOC_COMMAND(33371, if (PlayListEntry* object = CurrentObject(P)) (void)SaveTitleEffectFile(P, object, nullptr, nullptr))
    DOC_COMMAND(33380, OnSelectedTitle(self, 33380, [self](PlayListEntry* title) {
        (void)SaveTitleEffectFile(self->GetProject(), title, nullptr, nullptr);
    }))
    DOC_COMMAND(33381, OnSelectedTitle(self, 33381, [](PlayListEntry* title) { (void)LoadTitleEffectCommand(title); }))
    DOC_COMMAND(33378, (void)SaveGroupEffectFileCommand(P, CK_STFX, ".tfx", 146, nullptr, nullptr))
    DOC_COMMAND(34176, (void)SaveGroupEffectFileCommand(P, CK_SCFX, ".cfx", 2487, nullptr, nullptr))

    // Audio commands.
    DOC_COMMAND_RANGE(32807, 32816, SetSelectedObjectsLevel(P, command))
    DOC_COMMAND(32817, RunBlockCommand(P, 32817))
    DOC_COMMAND(33132, RunBlockCommand(P, 33132))
    DOC_COMMAND(34201, RunBlockCommand(P, 34201))
    DOC_COMMAND(33148, { CountDocumentUse("MODULES", "UseNormalize"); RunBlockCommand(P, 33148); })
    DOC_COMMAND_RANGE(33150, 33150, AskValueAndProcess(P, command))
    DOC_COMMAND_RANGE(33152, 33153, AskValueAndProcess(P, command))
    DOC_COMMAND(33154, RunBlockCommand(P, 33154))
    DOC_COMMAND(33155, RunBlockCommand(P, 33155))
    DOC_COMMAND(33266, ToggleDirectSoundOutput())
    DOC_COMMAND(32818, (void)ProcessWaveProjectWithPlugins(P, AfxGetMainWnd()))
    DOC_COMMAND(34963, ToggleMuteOfAllMovies())

    // Video object commands.
    DOC_COMMAND_RANGE(33444, 33451, SwitchObjectEffectGroup(P, command))
    DOC_COMMAND_RANGE(33584, 33586, RotateSelectedPictures(P, command))
    DOC_COMMAND(34310, ResetSelectedVideoSettings(P))
    DOC_COMMAND_RANGE(33502, 33506, SetSelectedPictureZoom(P, command))
    DOC_COMMAND_RANGE(33517, 33536, ApplySelectedMotion(P, command))
    DOC_COMMAND(33370, OpenVideoCleaning(P))
    DOC_COMMAND(33346, RecogniseScenes(P))
    DOC_COMMAND(35092, CreateSelectedFrameTables(P))
    DOC_COMMAND(34505, SaveSelectedPictures(P))
    DOC_COMMAND(33322, SplitStereoObject(P))
    DOC_COMMAND(33403, OpenSourceSettings(P))
    DOC_COMMAND(33314, ShowMovieOverview(P))
    DOC_COMMAND(33513, CreateChapterMarkers(P))

    // Titles and transitions.
    DOC_COMMAND(34742, OpenFirstTitleEditor(P))
    DOC_COMMAND(33289, EditTitleAtCursorOrSelection(P))
    DOC_COMMAND(36866, OnSelectedTitle(self, 36866, [self](PlayListEntry* title) {
        // The project comes from the captured self. The title was handed out by the condition for
        // this same project, so the two belong together.
        ConvertTitleTo3D(self->GetProject(), title);
    }))
    DOC_COMMAND_RANGE(50000, 51999, ApplyMenuTransition(P, command))
    DOC_COMMAND(34213, SaveTransitionAsPreset(P))
    DOC_COMMAND(34183, RemoveStyleWizardEffects(P))
    DOC_COMMAND_RANGE(33296, 33300, SetTrackParityValue(P, command))

    // Export.
    DOC_COMMAND_RANGE(34846, 34922, (void)OnExportCommand(P, command, 0))
    DOC_COMMAND_RANGE(35327, 35403, OnBatchExportCommand(P, command))
    DOC_COMMAND(34727, (void)OnExportCommand(P, 34901, 0))
    DOC_COMMAND(33343, (void)OnExportCommand(P, 34884, 52))

    // Markers.
    DOC_COMMAND_RANGE(33092, 33101, SetNumberedMarker(P, static_cast<int32_t>(command) - 33091, true))
    DOC_COMMAND(33010, SetNumberedMarker(P, kNamedMarker, false))
    DOC_COMMAND_RANGE(32990, 32999, (void)StoreMarkedRange(P, int32_t(command) - kFirstStoredRange + 1))
    DOC_COMMAND(33000, (void)StoreMarkedRange(P, 12))
    DOC_COMMAND_RANGE(33011, 33020,
                      SetNumberedMarker(P, command <= 33013 ? kNamedMarker : static_cast<int32_t>(command) - 33010,
                                        false))
    DOC_COMMAND_RANGE(33021, 33030, MoveStartMarkerToNumberedMarker(P, static_cast<int32_t>(command) - 33020))
    DOC_COMMAND(33111, MarkRangeWithMarkers(P))
    DOC_COMMAND(36847, GoToNeighbourGap(P, true))
    DOC_COMMAND(36848, GoToNeighbourGap(P, false))
    DOC_COMMAND(33374, (void)TracePrintf("HELLO from CTev4Doc::OnMoveStartCursor1FrameLeft\n"))
    DOC_COMMAND(33122, OptimiseGridView(P))
    DOC_COMMAND(33481, SplitMovieAtPlayCursor(P))
    DOC_COMMAND(33489, ShowCutMenu())
    DOC_COMMAND(33490, ShowMovieSelectorMenu(P))
    DOC_COMMAND(33384, ZoomToFrames(P, 1))
    DOC_COMMAND(33366, ZoomToFrames(P, 5))
    DOC_COMMAND(33257, {
        MoveEndMarkerToProjektEnd(P);
        GetViewServices().DrawMarkersInViews(P);
    })

    // Zoom and scroll.
    DOC_COMMAND(32966, MoveView(P, ViewMotion::ZoomToProject))
    DOC_COMMAND(32964, MoveView(P, ViewMotion::ZoomToCursorRange))
    DOC_COMMAND(33255, MoveView(P, ViewMotion::ZoomToCursorRange))
    DOC_COMMAND(32963, MoveView(P, ViewMotion::ZoomInAtCursor))
    DOC_COMMAND(32965, MoveView(P, ViewMotion::ZoomOutAtCenter))
    DOC_COMMAND(34596, {
        if (!GetViewServices().ZoomDrawModeWindow(P, true))
            MoveView(P, ViewMotion::ZoomInAtCursor);
    })
    DOC_COMMAND(34597, {
        if (!GetViewServices().ZoomDrawModeWindow(P, false))
            MoveView(P, ViewMotion::ZoomOutAtCenter);
    })
    DOC_COMMAND(34598, MoveView(P, ViewMotion::ZoomWaveViewVerticallyIn))
    DOC_COMMAND(34599, MoveView(P, ViewMotion::ZoomWaveViewVerticallyOut))
    DOC_COMMAND(34732, MoveView(P, ViewMotion::ShiftWaveViewUp, 1, 1))
    DOC_COMMAND(34733, MoveView(P, ViewMotion::ShiftWaveViewDown, 1, 1))
    DOC_COMMAND(33383, MoveView(P, ViewMotion::ZoomToWholeMovie))
    DOC_COMMAND(33367, MoveView(P, ViewMotion::ZoomToTimeSpan, 1))
    DOC_COMMAND(33251, MoveView(P, ViewMotion::ZoomToTimeSpan, 10))
    DOC_COMMAND(33252, MoveView(P, ViewMotion::ZoomToTimeSpan, 60))
    DOC_COMMAND(33253, MoveView(P, ViewMotion::ZoomToTimeSpan, 600))
    DOC_COMMAND(33385, MoveView(P, ViewMotion::ZoomToPictureObject))
    DOC_COMMAND(32959, MoveView(P, ViewMotion::ScrollToStart))
    DOC_COMMAND(32969, MoveView(P, ViewMotion::ScrollToEnd))
    DOC_COMMAND(32960, MoveView(P, ViewMotion::ScrollPageLeft, 1))
    DOC_COMMAND(32961, MoveView(P, ViewMotion::ScrollHalfPageLeft))
    DOC_COMMAND(32967, MoveView(P, ViewMotion::ScrollHalfPageRight))
    DOC_COMMAND(32968, MoveView(P, ViewMotion::ScrollPageRight, 1))
    DOC_COMMAND(32962, MoveView(P, ViewMotion::FitViewEndToProject))
    DOC_COMMAND(32972, MoveView(P, ViewMotion::ScrollBy, 7, 0))
    DOC_COMMAND(32974, MoveView(P, ViewMotion::ScrollBy, 6, 0))
    DOC_COMMAND(32971, MoveView(P, ViewMotion::ScrollBy, 5, 0))
    DOC_COMMAND(33091, MoveView(P, ViewMotion::ScrollBy, 3, 0))
    DOC_COMMAND(32976, MoveView(P, ViewMotion::ScrollBy, 0, 1))
    DOC_COMMAND(33113, MoveView(P, ViewMotion::ScrollBy, 0, 20))
    DOC_COMMAND(32973, MoveView(P, ViewMotion::ShiftRange, 6, 0))
    DOC_COMMAND(32970, MoveView(P, ViewMotion::ShiftRange, 5, 0))
    DOC_COMMAND(33090, MoveView(P, ViewMotion::ShiftRange, 3, 0))
    DOC_COMMAND(32975, MoveView(P, ViewMotion::ShiftRange, 0, -1))
    DOC_COMMAND(33112, MoveView(P, ViewMotion::ShiftRange, 0, -20))

    // Playback.
    DOC_COMMAND(33085, TogglePlayback(P, 1))
    DOC_COMMAND(35146, ToggleProjectPlayBit3(P))
    DOC_COMMAND(33369, if (IsPlaying()) StopPlaybackAndLocate(P, false))
    DOC_COMMAND(36782, GetTransportServices().UpdateTransportShuttleState())

    // Time units, grid and tempo.
    DOC_COMMAND(33041, SetProjektTimeUnitFromMode(P, 1))
    DOC_COMMAND(33042, SetProjektTimeUnitFromMode(P, 2))
    DOC_COMMAND(33046, SetProjektTimeUnitFromMode(P, 6))
    DOC_COMMAND(33043, SetProjektTimeUnitFromMode(P, 12))
    DOC_COMMAND(33044, SetProjektTimeUnitFromMode(P, 13))
    DOC_COMMAND(33045, SetProjektTimeUnitFromMode(P, 16))
    DOC_COMMAND(33595, SetProjektTimeUnitFromMode(P, 20))
    DOC_COMMAND_RANGE(35157, 35172, SetRasterByCommand(P, command))
    DOC_COMMAND(33185, StepRaster(P, true))
    DOC_COMMAND(33186, StepRaster(P, false))
    DOC_COMMAND(33061, SetRasterOn(P, 0))
    DOC_COMMAND(33106, SetRasterOn(P, 1))
    DOC_COMMAND(33107, ToggleRasterOn(P))
    DOC_COMMAND(33183, StepTempo(P, true))
    DOC_COMMAND(33184, StepTempo(P, false))
    DOC_COMMAND(34544, ToggleSettingBit(SettingWord::SpecialGridFlags, kGridFlagsBit2))

    // View and settings switches.
    DOC_COMMAND_RANGE(34734, 34736, SwitchDrawModeByCommand(P, command))
    DOC_COMMAND(35227, GetViewServices().SwitchViewMode(P, -1, 1))
    DOC_COMMAND(33475, ToggleSimpleInterface())
    DOC_COMMAND(33312, {
        ToggleTimeWindowFlag(kTimeWindowShown);
        (void)DrawVideoAtPlayCursor(P);
    })
    DOC_COMMAND(33347, {
        ToggleSettingBit(SettingWord::FactorsFlags3, kFlags3MarkerDisplay);
        GetViewServices().DrawMarkersInViews(P);
    })
    DOC_COMMAND(34456, ToggleSettingBit(SettingWord::FactorsFlags, kFactorsBit3))
    DOC_COMMAND(33089, if (P) P->pi_ViewFlags ^= kViewFlagsHighlight)
    DOC_COMMAND(33181, SetRasterOn(P, 0))
    DOC_COMMAND(32784, (void)ConsumeHelpCommandFlag())

    // Commands accepted without an action.
    DOC_NOTHING(32783, 32783) DOC_NOTHING(32826, 32826) DOC_NOTHING(32830, 32830)
    DOC_NOTHING(32984, 32984) DOC_NOTHING(33054, 33054) DOC_NOTHING(33151, 33151) DOC_NOTHING(33161, 33161)
    DOC_NOTHING(33182, 33182) DOC_NOTHING(33187, 33189) DOC_NOTHING(33194, 33194) DOC_NOTHING(33210, 33210)
    DOC_NOTHING(33212, 33212) DOC_NOTHING(33263, 33263) DOC_NOTHING(33269, 33270) DOC_NOTHING(33273, 33273)
    DOC_NOTHING(33307, 33309) DOC_NOTHING(33325, 33326) DOC_NOTHING(33329, 33329) DOC_NOTHING(33345, 33345)
    DOC_NOTHING(33386, 33386) DOC_NOTHING(33412, 33412)
    DOC_NOTHING(33416, 33417) DOC_NOTHING(33422, 33424) DOC_NOTHING(33426, 33426) DOC_NOTHING(33428, 33433)
    DOC_NOTHING(33437, 33437) DOC_NOTHING(33465, 33465) DOC_NOTHING(33473, 33473) DOC_NOTHING(33476, 33477)
    DOC_NOTHING(33488, 33488) DOC_NOTHING(33492, 33493) DOC_NOTHING(33495, 33495) DOC_NOTHING(33497, 33497)
    DOC_NOTHING(33511, 33512) DOC_NOTHING(33514, 33516) DOC_NOTHING(33540, 33540) DOC_NOTHING(33579, 33580)
    DOC_NOTHING(33582, 33582) DOC_NOTHING(33594, 33594) DOC_NOTHING(33597, 33598) DOC_NOTHING(33602, 33602)
    DOC_NOTHING(33673, 33673) DOC_NOTHING(34182, 34182) DOC_NOTHING(34184, 34184) DOC_NOTHING(34200, 34200)
    DOC_NOTHING(34205, 34207) DOC_NOTHING(34217, 34217) DOC_NOTHING(34221, 34221) DOC_NOTHING(34283, 34284)
    DOC_NOTHING(34354, 34354) DOC_NOTHING(34376, 34376) DOC_NOTHING(34407, 34407) DOC_NOTHING(34411, 34411)
    DOC_NOTHING(34419, 34419) DOC_NOTHING(34458, 34462) DOC_NOTHING(34464, 34465) DOC_NOTHING(34503, 34503)
    DOC_NOTHING(34576, 34595) DOC_NOTHING(34641, 34641) DOC_NOTHING(34648, 34648) DOC_NOTHING(34653, 34654)
    DOC_NOTHING(34698, 34699) DOC_NOTHING(34710, 34711) DOC_NOTHING(34713, 34714) DOC_NOTHING(34718, 34718)
    DOC_NOTHING(34721, 34721) DOC_NOTHING(34723, 34726) DOC_NOTHING(34729, 34729) DOC_NOTHING(34809, 34809)
    DOC_NOTHING(34947, 34948) DOC_NOTHING(34950, 34953) DOC_NOTHING(35099, 35100) DOC_NOTHING(35109, 35109)
    DOC_NOTHING(35181, 35181) DOC_NOTHING(35186, 35186) DOC_NOTHING(35188, 35188) DOC_NOTHING(35211, 35212)
    DOC_NOTHING(35218, 35218) DOC_NOTHING(35222, 35223) DOC_NOTHING(35234, 35235) DOC_NOTHING(35237, 35237)
    DOC_NOTHING(35287, 35287) DOC_NOTHING(35290, 35290) DOC_NOTHING(35300, 35300) DOC_NOTHING(35317, 35317)
    DOC_NOTHING(35326, 35326) DOC_NOTHING(35406, 35406) DOC_NOTHING(36824, 36824) DOC_NOTHING(36827, 36827)
    DOC_NOTHING(36831, 36833) DOC_NOTHING(36849, 36849) DOC_NOTHING(36879, 36879) DOC_NOTHING(52040, 52239)
    DOC_NOTHING(57612, 57612)

    // Command-state rules.
    DOC_UPDATE(ID_UPLOAD_EXPLORER_SELECTION, (void)CanUploadExplorerSelectionToAlbum(0, ui))
    DOC_UPDATE(ID_UPLOAD_EXPLORER_SELECTION_2, (void)CanUploadExplorerSelectionToAlbum(0, ui))
    DOC_UPDATE_RANGE(34281, 34282, UpdateAlbumExportCommand(P, command, ui))
    DOC_UPDATE_RANGE(34746, 34749, UpdateAlbumExportCommand(P, command, ui))
    DOC_UPDATE(34829, UpdateAlbumExportCommand(P, command, ui))
    DOC_UPDATE(5818, UpdateAlbumExportCommand(P, command, ui))
    DOC_UPDATE_RANGE(7426, 7446, UpdateAlbumExportCommand(P, command, ui))
    DOC_CONDITION(ID_EDIT_PICTURE_EXTERNAL, COND_SELECTED_PICTURE)
    DOC_CONDITION(ID_EDIT_PICTURE_EXTERNAL_2, COND_SELECTED_PICTURE)
    DOC_UPDATE(57634, UpdateRangeCommand(P, ui, false))
    DOC_UPDATE(57635, UpdateRangeCommand(P, ui, true))
    DOC_UPDATE(32978, UpdateRangeCommand(P, ui, true))
    DOC_UPDATE(32979, UpdateRangeCommand(P, ui, true))
    DOC_UPDATE(33054, if (IsStoryboardDrawMode(P)) ui->Enable(FALSE); else UpdateWaveRangeCommand(P, ui))
    DOC_UPDATE(33035, UpdateWaveRangeCommand(P, ui))
    DOC_UPDATE(57637, UpdatePasteAtStartMarker(P, ui))
    DOC_UPDATE(34722, UpdatePasteAtStartMarker(P, ui))
    DOC_UPDATE(32985, UpdatePasteObjects(P, ui))
    DOC_UPDATE(33487, UpdatePasteObjects(P, ui))
    DOC_UPDATE(34721, UpdatePasteObjects(P, ui))
    DOC_UPDATE(33057, UpdateGatedArrangementCommand(P, ui, true))
    DOC_UPDATE(33051, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(33055, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(33031, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(32986, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(34307, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(33059, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(32987, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(33074, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(33075, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(33080, UpdateGatedArrangementCommand(P, ui, false))
    DOC_UPDATE(33111, if (IsEditingGateOpen() && P) ui->Enable(P->RangeInfo.ri_Left != P->RangeInfo.ri_Right))
    DOC_UPDATE(33076, if (IsEditingGateOpen() && P) ui->Enable(P->pi_CursorCount > 0))
    DOC_UPDATE(33077, if (IsEditingGateOpen() && P) ui->Enable(P->pi_CursorCount > 0))
    DOC_UPDATE(33076, (void)0) // a later rule of the same command is never reached
    DOC_UPDATE(33072, ui->Enable(FindFirstSelectedObjectOfCurrentProjekt() != nullptr))
    DOC_UPDATE(33061, if (P) ui->SetCheck(P->pi_RasterOn == 0))
    DOC_UPDATE(33062, if (P) ui->SetCheck(P->pi_RasterOn != 0))
    DOC_UPDATE(33106, if (P) ui->SetCheck(P->pi_RasterOn != 0))
    DOC_UPDATE(33107, if (P) ui->SetCheck(P->pi_RasterOn != 0))
    DOC_UPDATE_RANGE(33041, 33046, UpdateTimeUnitCommand(P, ui, command))
    DOC_UPDATE_RANGE(35157, 35172, UpdateRasterCommand(P, ui, command))
    DOC_UPDATE(33366, if (P) ui->Enable(P->pi_FrameRate > 10.0))
    DOC_UPDATE(33259, UpdateSplitAtMarker(P, ui, true))
    DOC_UPDATE(33260, UpdateSplitAtMarker(P, ui, false))
    DOC_UPDATE(33284, UpdateFadesCommand(P, ui))
    DOC_UPDATE(34183, UpdateStyleWizardCommand(P, ui))
    DOC_UPDATE_RANGE(33444, 33451, UpdateEffectGroupCommand(P, ui, command))
    DOC_UPDATE(33266, {
        // The tick shows the stored setting and is updated during playback as well.
        ui->SetCheck(IsSettingBitSet(SettingWord::FactorsFlags2, kDirectSound));
        // The output cannot be switched while something plays. The rule disables the entry for
        // that time, and the command body contains no such test itself.
        ui->Enable(!IsPlaying());
    })
    DOC_UPDATE(34456, ui->SetCheck(IsSettingBitSet(SettingWord::FactorsFlags, kFactorsBit3)))
    DOC_UPDATE(34544, { ui->Enable(TRUE); ui->SetCheck(!IsSettingBitSet(SettingWord::SpecialGridFlags, kGridFlagsBit2)); })
    DOC_UPDATE(33312, ui->SetCheck((GetTimeWindowFlags() & kTimeWindowShown) != 0))
    DOC_UPDATE(34971, { ui->Enable(TRUE); ui->SetCheck(P && (P->pi_Flags & kFlagsAutomation)); })
    DOC_UPDATE_RANGE(34734, 34736, UpdateDrawModeCommand(P, ui, command))
    DOC_UPDATE_RANGE(32854, 32953, ui->SetCheck(P && NthArrangement(command - kFirstOpenMovie) == P))
    DOC_UPDATE_RANGE(34846, 34922, (void)self->EnableByCondition(ui, COND_HAS_OBJECTS, P, command, nullptr))
    DOC_UPDATE_RANGE(35327, 35403,
                     (void)self->EnableByCondition(ui, COND_HAS_OBJECTS, P, command - kBatchExportOffset, nullptr))
    DOC_UPDATE_RANGE(33011, 33030, UpdateMarkerCommand(P, ui))
    DOC_UPDATE_RANGE(33512, 33515, UpdateMarkerCommand(P, ui))
    DOC_UPDATE_RANGE(34653, 34660, UpdateMarkerCommand(P, ui))
    DOC_UPDATE(33472, ui->Enable(P && (GetCurrentAudioObject(P) || FindFirstAudioObject(P))))
    DOC_UPDATE(34505, ui->Enable(AnySelectedObjectWithMedia(P, MF_PICTURE)))
    DOC_UPDATE(33370, ui->Enable(CanCleanVideo(P)))
    DOC_UPDATE(36867, UpdatePictureSwitch(self, ui, 36867, [](PlayListEntry* object) {
                   // The predicate runs only after the condition has held, so the object can be
                   // read without a test. The comparison with 0 turns the masked bit, 0x10, into
                   // the bool that the tick needs.
                   return (object->ple_FXFlags & kInterlaceInterpolation) != 0;
               }))
    DOC_UPDATE(36869, UpdatePictureEffectSwitch(self, ui, 36869, 84))
    DOC_UPDATE(36868, UpdatePictureEffectSwitch(self, ui, 36868, 77))
    DOC_UPDATE(33439, { (void)self->EnableByCondition(ui, COND_SELECTED_NOT_MIDI, P, 33439, nullptr); ui->SetCheck(0); })
    DOC_UPDATE(35316, { (void)self->EnableByCondition(ui, COND_SELECTED_NOT_MIDI, P, 35316, nullptr); ui->SetCheck(0); })
    DOC_UPDATE_RANGE(36850, 36854, {
        (void)self->EnableByCondition(ui, COND_SELECTED_NOT_MIDI, P, command, nullptr);
        ui->SetCheck(0);
    })
    DOC_UPDATE(33314, {
        ui->Enable(!IsStoryboardDrawMode(P));
        ui->SetCheck(0);
    })
    DOC_UPDATE(34963, {
        ui->Enable(TRUE);
        ui->SetCheck(IsMovieMuted(P));
    })
    DOC_UPDATE(36784, ui->Enable(HasEffectClipboard()))
    DOC_UPDATE(33163, ui->Enable(CountObjectsForTakes(P) > 0))
    DOC_UPDATE(33322, if (IsEditingGateOpen()) ui->Enable(CanSplitStereoObject(P)))
    DOC_UPDATE(33267, {
        // Kept in a variable because it is used twice below, and a second search on each menu
        // update would be wasted. It is null without a project or a current object.
        PlayListEntry* object = CurrentObject(P);
        // The order of the tests carries the null check: IsVisualObject rejects null, so the
        // monitor is asked only about an existing visual object. Enable is called in either case,
        // which also disables the entry again after the effects have been removed.
        ui->Enable(IsVisualObject(object) && GetMonitorServices().IsObjectModified(object));
    })
    DOC_UPDATE(34310, ui->Enable(HasVideoSettingsToReset(P)))
    DOC_UPDATE(33346, ui->Enable(CanAnalyseVideo(AnalysisObject(P))))
    DOC_UPDATE(33477, ui->Enable(CanAnalyseVideo(CurrentObject(P))))
    DOC_UPDATE_RANGE(33502, 33506, {
        PlayListEntry* object = CurrentObject(P);
        ui->SetCheck(object && GetMonitorServices().IsObjectToolChecked(object, int(command) - 33502));
    })
    DOC_UPDATE(33169, {
        ui->Enable(TRUE);
        ui->SetCheck(GetMixerServices().IsMixerOpen());
    })
    DOC_UPDATE(34214, ui->SetCheck(GetMainFrameServices().IsLayoutWindowVisible(2)))
    DOC_UPDATE(33321, ui->SetCheck(GetMainFrameServices().IsLayoutWindowVisible(4)))
    DOC_UPDATE(34737, UpdateSceneOverviewButton(ui, true))
    DOC_UPDATE(34740, UpdateSceneOverviewButton(ui, false))
    DOC_UPDATE(33320, ui->SetCheck(GetMainFrameServices().GetCurrentLayoutOptions() & 1))
    DOC_UPDATE(33626, ui->Enable(P && GetModelServices().GetAudioVideoOffsetObject(P)))
    DOC_UPDATE_RANGE(34978, 34979,
                     ui->SetCheck(GetSettingsDialogServices().IsSourceAspectChecked(P, command)))
    DOC_UPDATE(35147, ui->Enable(HasAudioOrMidiCurrentObject(P)))
    DOC_UPDATE_RANGE(35184, 35185, ui->Enable(GetViewServices().HasObjectChoices(P)))
    DOC_UPDATE(36798, ui->Enable(IsBatchConversionAvailable()))
    DOC_UPDATE_RANGE(65280, 65535, {
        ProjektInfo* shown = NthShownArrangement(command - 65280);
        ui->SetCheck(shown && shown == GetMixerServices().GetMixerProject());
    })
    DOC_UPDATE_RANGE(34559, 34565, UpdateInsertModeCommand(ui, command))
    DOC_UPDATE_RANGE(35194, 35204, UpdateInsertModeCommand(ui, kFirstInsertAction + (command - kFirstInsertModeChoice)))
    DOC_UPDATE_RANGE(52370, 52400, UpdateTransportCommand(ui, command))
    DOC_UPDATE(33394, UpdateTransportCommand(ui, command))
    DOC_UPDATE(1012, UpdateTransportCommand(ui, command))
    DOC_UPDATE(35288, ui->Enable(P && NeighbourMovie(P, false) != nullptr))
    DOC_UPDATE(35289, ui->Enable(P && NeighbourMovie(P, true) != nullptr))
    DOC_UPDATE(34200, ui->SetCheck(0))
    DOC_UPDATE(34664, ui->SetCheck(1))
    DOC_CONDITION(32983, COND_SELECTED_OBJECT)
    DOC_CONDITION(33485, COND_SELECTED_OBJECT)
    DOC_CONDITION(33486, COND_SELECTED_OBJECT)
    DOC_CONDITION(33121, COND_SELECTED_OBJECT)
    DOC_CONDITION(33120, COND_SELECTED_OBJECT)
    DOC_CONDITION(33070, COND_CAN_UNDO)
    DOC_CONDITION(33071, COND_CAN_REDO)
    // Work of other subsystems: capture, disc authoring and burning.
    DOC_COMMAND(33311, RunCaptureFromCommand(P, 33311))
    DOC_COMMAND(33405, RunCaptureFromCommand(P, 33405))
    DOC_COMMAND(35298, RunCaptureFromCommand(P, 35298))
    DOC_COMMAND(33419, RunCaptureFromCommand(P, 33419))
    DOC_COMMAND(35093, RunCaptureFromCommand(P, 35093))
    DOC_COMMAND(33048, GetTransportServices().TransportCancel(GetMainFrameServices().GetCurrentProject()))
    DOC_COMMAND(33049, GetAudioEngineServices().AskCopyDecision())
    DOC_COMMAND(33406, GetCaptureServices().PlayFullScreenOnDevice(P))
    // Full-screen playback (the playback decision and the monitor's button send it) has no player yet.
    DOC_COMMAND(33394, ShowNotAvailableYet())
    // The help wizard's topics on trimming, the video control and the print
    // service send these; none of them has its tool yet.
    DOC_COMMAND(33402, ShowNotAvailableYet())
    DOC_COMMAND(32824, ShowNotAvailableYet())
    DOC_COMMAND(34285, ShowNotAvailableYet())
    DOC_COMMAND(33590, GetTvRecorderServices().FindAndCutCommercials(P))
    DOC_COMMAND(33613, GetTvRecorderServices().CommercialSearchWholeMovie(P, 0))
    DOC_COMMAND(33615, GetTvRecorderServices().CommercialSearchWholeMovie(P, 1))
    DOC_COMMAND(33592, GetTvRecorderServices().DeleteCommercialBreaks(P))
    DOC_COMMAND(33593, GetTvRecorderServices().DeleteCommercialMarkers(P))
    DOC_COMMAND(34745, GetDiscServices().OpenProjectIntoDisc())
    DOC_COMMAND(36858, GetDiscServices().ImportMediaIntoMovie())
    DOC_COMMAND(33390, GetDiscServices().OpenBurnFilesDialog())
    DOC_COMMAND_RANGE(33404, 33404, BurnOrOfferBurner(P, command))
    DOC_COMMAND_RANGE(34287, 34287, BurnOrOfferBurner(P, command))
    DOC_COMMAND_RANGE(33551, 33551, BurnOrOfferBurner(P, command))
    DOC_COMMAND_RANGE(34286, 34286, BurnOrOfferBurner(P, command))
    DOC_COMMAND(34179, GetDiscServices().StartDiscCopy())
    DOC_COMMAND(34180, GetDiscServices().StartDiscShrink())
    DOC_COMMAND(36882, GetMainFrameServices().OpenDownloadLink("BurnerDownloadLink"))

    // Work of other subsystems: the views, the movie export and the object dialogs.
    DOC_COMMAND(33115, if (!ConsumeHelpCommandFlag()) GetViewServices().LoadMovieIntoProject(P))
    DOC_COMMAND(36796, {
        GetEditingServices().ExportMovieFile(P);
        CountDocumentUse("DISC_PROJECT", "UseMovieExport");
    })
    DOC_COMMAND(34955, GetProjectFileServices().ImportProjectsDialog())
    DOC_COMMAND(34719, GetEditingServices().SwitchSelectedObjectsOption(P, 1))
    DOC_COMMAND(34720, GetEditingServices().SwitchSelectedObjectsOption(P, 0))
    DOC_COMMAND(35210, {
        GetEditingServices().RemoveGapsOfSelection(P);
        GetViewServices().RedrawArrangement(P, 0);
        CreateUndoProjekt(P);
    })
    DOC_COMMAND(34409, GetEditingServices().CreateWaveformImages(P))
    DOC_COMMAND(33626, GetEditingServices().ShowAudioVideoOffsetDialog(P))
    DOC_COMMAND_RANGE(34189, 34198, GetViewServices().ApplyObjectChoice(P, int(command) - 34188))
    DOC_COMMAND(35184, GetViewServices().StepObjectChoice(P, 1))
    DOC_COMMAND(35185, GetViewServices().StepObjectChoice(P, -1))
    DOC_COMMAND(33501, if (GetMainFrameServices().GetMainScreenMode() == 1)
                    GetViewServices().StoryboardJoinWithNext(P))
    DOC_COMMAND(33372, GetViewServices().ShowFromStartMarker(P))
    DOC_COMMAND(33373, GetViewServices().ShowToEndMarker(P))
    DOC_COMMAND(33074, MoveCursorToEdge(P, 3, 2, -1))
    DOC_COMMAND(33075, MoveCursorToEdge(P, 3, 1, -1))
    DOC_COMMAND(33076, MoveCursorToEdge(P, 4, 2, 23))
    DOC_COMMAND(33077, MoveCursorToEdge(P, 4, 1, 23))
    DOC_COMMAND(34649, MoveCursorToEdge(P, 1, 1, -1))
    DOC_COMMAND(34650, MoveCursorToEdge(P, 1, 2, -1))
    DOC_COMMAND(34651, MoveCursorToEdge(P, 2, 1, -1))
    DOC_COMMAND(34652, MoveCursorToEdge(P, 2, 2, -1))
    DOC_COMMAND(34655, MoveCursorToEdge(P, 4, 1, 4))
    DOC_COMMAND(34656, MoveCursorToEdge(P, 4, 2, 4))
    DOC_COMMAND(34657, MoveCursorToEdge(P, 4, 1, 9, 10))
    DOC_COMMAND(34658, MoveCursorToEdge(P, 4, 2, 9, 10))
    DOC_COMMAND(34659, MoveCursorToEdge(P, 4, 1, 5))
    DOC_COMMAND(34660, MoveCursorToEdge(P, 4, 2, 5))
    DOC_COMMAND(33375, NudgeStartMarker(P, true, 1))
    DOC_COMMAND(33379, NudgeStartMarker(P, false, 1))
    DOC_COMMAND(33382, NudgeStartMarker(P, false, -1))
    DOC_COMMAND(33466, GetViewServices().ToggleObjectDisplay(P))
    DOC_COMMAND(33351, {
        if (PlayListEntry* object = CurrentObject(P))
            GetEditingServices().LoadObjectVideoEffects(P, object);
        else
            ShowMessageId(7191u, MB_OK);
    })
    DOC_COMMAND(33387, if (PlayListEntry* object = CurrentObject(P))
                    GetEditingServices().SaveObjectEffectsAsIfx(object, 1))
    DOC_COMMAND(35282, GetSettingsDialogServices().ShowMovieSettingsDialog(P, 1))
    DOC_COMMAND(33087, GetSettingsDialogServices().ApplyProjectVideoSettings(P, 1, 1))
    DOC_COMMAND(33310, GetSettingsDialogServices().ApplyProjectVideoSettings(P, 0, 1))
    DOC_COMMAND(34978, GetSettingsDialogServices().SetObjectSourceAspect4To3(P))
    DOC_COMMAND(34979, GetSettingsDialogServices().SetObjectSourceAspectFromPicture(P))
    DOC_COMMAND(33072, if (IsVideoModeActive(P)) GetSettingsDialogServices().ShowObjectProperties(P))
    DOC_COMMAND(33509, {
        GetSettingsDialogServices().ShowObjectLengthDialog(P, CurrentObject(P));
        GetMainFrameServices().UpdateDiscFillLevel();
    })
    DOC_COMMAND(33510, GetSettingsDialogServices().ShowObjectLengthDialogMulti(P, CurrentObject(P)))

    // Work of other subsystems: video tools, effect pages and audio and music tools.
    DOC_COMMAND(34258, GetPictureServices().ShowFrameCacheSettingsDialog())
    DOC_COMMAND(34259, GetPictureServices().ShowFrameCacheDebugWindow())
    DOC_COMMAND(34270, GetPictureServices().MeasureFrameCacheSpeed(P, 0, 0, 0))
    DOC_COMMAND(34308, GetPictureServices().TestFrameCacheReaders(P))
    DOC_COMMAND(33267, GetVideoServices().RemoveAllVideoEffects(P, 0))
    DOC_COMMAND(33507, GetVideoServices().CopyTransitionToAllObjects(P, CurrentObject(P), 0))
    DOC_COMMAND(34679, GetVideoServices().CopyTransitionToAllObjects(P, CurrentObject(P), 0))
    DOC_COMMAND(35238, GetVideoServices().CopyTransitionToAllObjects(P, CurrentObject(P), 1))
    DOC_COMMAND(35239, GetVideoServices().CopyTransitionToAllObjects(P, CurrentObject(P), 1))
    DOC_COMMAND(33508, GetVideoServices().ApplyTransitionsToAllObjects(P, CurrentObject(P)))
    DOC_COMMAND(34680, GetVideoServices().ApplyTransitionsToAllObjects(P, CurrentObject(P)))
    DOC_COMMAND(34307, if (!ConsumeHelpCommandFlag() && IsVideoModeActive(P)) GetVideoServices().CutsToBeats(P))
    DOC_COMMAND(33396, GetMonitorServices().SetVideoInPoint(P))
    DOC_COMMAND(33397, GetMonitorServices().SetVideoOutPoint(P))
    DOC_COMMAND(33398, GetMonitorServices().GoToVideoInPoint(P))
    DOC_COMMAND(33399, GetMonitorServices().GoToVideoOutPoint(P))
    DOC_COMMAND(33400, GetMonitorServices().PlayVideoInOutRange(P))
    DOC_COMMAND(33401, GetMonitorServices().SaveVideoTake(P))
    DOC_COMMAND(34663, GetMonitorServices().InsertVideoTake(P))
    DOC_COMMAND(34664, GetMonitorServices().VideoMonitorDefaultAction())
    DOC_COMMAND(36867, GetEffectPageServices().ToggleInterlaceInterpolation(P))
    DOC_COMMAND(36868, GetEffectPageServices().ToggleAntiFlickerFilter(P))
    DOC_COMMAND(36869, GetEffectPageServices().ToggleCropEdgeStabilisation(P))
    DOC_COMMAND(36844, GetEffectPageServices().LoopFrameOfCurrentObject(P, FrameLoopObject(P)))
    DOC_COMMAND(33591, GetEffectPageServices().OpenMovieEffectsDialog(P, GetFirstMasterObject(P), 0))
    DOC_COMMAND(34289, GetEffectPageServices().OpenMovieEffectsDialog(P, GetFirstMasterObject(P), 1))
    // The help wizard's curves topic sends it whether or not an object is
    // selected: without one the user is asked to select it.
    DOC_COMMAND(33438, {
        PlayListEntry* object = nullptr;
        if (self->EnableByCondition(nullptr, COND_SELECTED_OBJECT, P, 33438, &object))
            GetEffectPageServices().OpenDynamicFxDialogFor(object);
        else
            ShowMessageId(kSelectAnObjectText, MB_OK | MB_ICONINFORMATION);
    })
    DOC_COMMAND(34313, {
        PlayListEntry* object = nullptr;
        if (self->EnableByCondition(nullptr, COND_SELECTED_OBJECT, P, 34313, &object))
            GetEffectPageServices().OpenDynamicFxDialogFor(object);
    })
    DOC_COMMAND(34306, CheckVisualSelection(P))
    DOC_COMMAND(33268, if (GetRestorationServices().AskFreehandFilter(P)) RunBlockCommand(P, 33268))
    DOC_COMMAND(33472, GetRestorationServices().OpenAudioCleaningDialog(P))
    DOC_COMMAND(33147, GetEffectServices().OpenGaterDialog(P))
    DOC_COMMAND(33427, {
        if (IsPlaying())
            StopPlaybackAndLocate(P, false);
        GetEffectServices().OpenLoopFinderDialog(P);
    })
    DOC_COMMAND(33425, {
        if (IsPlaying())
            StopPlaybackAndLocate(P, false);
        GetTempoServices().RunBpmFinderDialog(P);
    })
    DOC_COMMAND_RANGE(33625, 33625, OpenTempoWizard(P, command))
    DOC_COMMAND_RANGE(34177, 34177, OpenTempoWizard(P, command))
    DOC_COMMAND(34507, GetMixerServices().OpenMixerPanel(P, 4))
    DOC_COMMAND(34508, GetMixerServices().OpenMixerPanel(P, 2))
    DOC_COMMAND(33169, if (!GetDiscServices().IsDiscMakerVisible())
                    GetMixerServices().OpenMixerWindow(P))
    DOC_COMMAND(33436, GetTitleServices().CreateSlideshowSubtitles(P))
    DOC_COMMAND(34178, GetTitleServices().OpenCadrelle(P))
    DOC_COMMAND(34750, OpenMusicTool(P, false))
    DOC_COMMAND(32827, OpenMusicTool(P, true))
    DOC_COMMAND(34730, OpenMusicTool(P, true))

    // Work of other subsystems: the transport, the media explorer and the main frame.
    DOC_COMMAND(52371, WindProject(P, true))
    DOC_COMMAND(52372, WindProject(P, false))
    // On the burn screen the movie plays in the disc maker's monitor.
    DOC_COMMAND(52373, if (GetDiscServices().IsDiscMakerVisible())
                    (void)GetDiscServices().StartDiscMakerMonitorPlay(P);
                GetTransportServices().TransportPlay(P))
    DOC_COMMAND(52374, GetTransportServices().TransportStop(P))
    DOC_COMMAND(52375, GetTransportServices().TransportCancel(P))
    DOC_COMMAND(52370, GetTransportServices().TransportStopAndRewind(P))
    DOC_COMMAND(52400, GetTransportServices().TransportMoveEndToProjektEnd(P))
    DOC_COMMAND(36778, GetTransportServices().TransportShuttleForward(0, 0))
    DOC_COMMAND(36779, GetTransportServices().TransportShuttleForward(1, 0))
    DOC_COMMAND(36811, GetTransportServices().TransportShuttleForward(0, 1))
    DOC_COMMAND(36813, GetTransportServices().TransportShuttleForward(1, 1))
    DOC_COMMAND(36780, GetTransportServices().TransportShuttleBackward(0, 0))
    DOC_COMMAND(36781, GetTransportServices().TransportShuttleBackward(1, 0))
    DOC_COMMAND(36810, GetTransportServices().TransportShuttleBackward(0, 1))
    DOC_COMMAND(36812, GetTransportServices().TransportShuttleBackward(1, 1))
    DOC_COMMAND(33102, StopOrExplore(P))
    DOC_COMMAND(33388, GetExplorerServices().ActivateExplorerTab(1394))
    DOC_COMMAND(32828, GetExplorerServices().ActivateExplorerTab(1392))
    DOC_COMMAND(32829, GetExplorerServices().ActivateExplorerTab(1393))
    DOC_COMMAND(36871, {
        GetExplorerServices().ActivateExplorerTab(1394);
        GetExplorerServices().ClickExplorerButton("IDC_BUTTON_SM_BRIGHTNESS_SUB_PAGE");
    })
    DOC_COMMAND(36872, {
        GetExplorerServices().ActivateExplorerTab(1394);
        GetExplorerServices().ClickExplorerButton("IDC_BUTTON_SM_3DDIST_SUB_PAGE");
    })
    DOC_COMMAND(33389, GetExplorerServices().ShowExplorerFolder(3, SaveSampleBase.AFXDirectory))
    DOC_COMMAND(33434, GetExplorerServices().ShowExplorerFolder(3, VideoMixEffectsFolder().c_str()))
    DOC_COMMAND(33435, GetExplorerServices().ShowExplorerFolder(3, SaveSampleBase.VisualsDirectory))
    DOC_COMMAND(35274, GetExplorerServices().ShowExplorerFolder(3, DocumentsFolder().c_str()))
    DOC_COMMAND(35275, (void)GetExplorerServices().ClickExplorerCdButton())
    DOC_COMMAND(34525, GetExplorerServices().ExecuteExplorerCommand(16))
    DOC_COMMAND_RANGE(52600, 52699, GetExplorerServices().OpenExplorerEffectSubPage(command))
    DOC_COMMAND_RANGE(34559, 34565, (void)RunArrangerAction(command))
    DOC_COMMAND_RANGE(35194, 35204, SetInsertModeByCommand(command))
    DOC_COMMAND(34291, GetMainFrameServices().MainFrameScreenCommand(1))
    DOC_COMMAND(34292, GetMainFrameServices().MainFrameScreenCommand(0))
    DOC_COMMAND(33474, GetMainFrameServices().ToggleLayoutWindows(2))
    DOC_COMMAND(34214, GetMainFrameServices().ToggleLayoutWindows(2))
    DOC_COMMAND(34269, GetMainFrameServices().ToggleLayoutWindows(2))
    DOC_COMMAND(33321, GetMainFrameServices().ToggleLayoutWindows(4))
    DOC_COMMAND(33320, GetMainFrameServices().ToggleStandardLayout())
    DOC_COMMAND(34737, MaximiseSceneOverview(true))
    DOC_COMMAND(34740, MaximiseSceneOverview(false))
    DOC_COMMAND(34169, GetMainFrameServices().EditMixdownInMusicEditor(P))
    DOC_COMMAND(36856, GetMainFrameServices().OpenPhotoEditorDownloadPage())
    DOC_COMMAND(33211, GetMainFrameServices().OpenPhotoEditorDownloadPage())
    DOC_COMMAND(34634, GetMainFrameServices().OpenDownloadLink("LorquenDownloadLink"))
    DOC_COMMAND(34633, GetMainFrameServices().OpenDownloadLink("MusicEditorDownloadLink"))
    DOC_COMMAND(36857, GetMainFrameServices().OpenDownloadLink("CoverEditorDownloadLink"))

    // Work of other subsystems: the online services.
    DOC_COMMAND(36862, GetOnlineServices().OpenContentServiceBrowser())
    DOC_COMMAND(34281, GetOnlineServices().ExportMovieMediaToAlbum(P, 0, 0, 0))
    DOC_COMMAND(34282, GetOnlineServices().ExportMovieMediaToAlbum(P, 0, 1, 0))
    DOC_COMMAND(34746, GetOnlineServices().ExportMovieToAlbum(P, 0, 1, 1, 0, 0))
    DOC_COMMAND(34748, GetOnlineServices().ExportMovieToAlbum(P, 0, 0, 1, 0, 0))
    DOC_COMMAND(34747, GetOnlineServices().ExportMovieToAlbum(P, 0, 1, 0, 0, 0))
    DOC_COMMAND(5818, GetOnlineServices().ExportMovieToAlbum(P, 0, 1, 0, 0, 0))
    DOC_COMMAND(34749, GetOnlineServices().ExportMovieToAlbum(P, 0, 0, 0, 0, 0))
    DOC_COMMAND(34964, GetOnlineServices().ManageOnlineLogins())
    DOC_COMMAND(34960, GetOnlineServices().OpenAlbumDownloadDialog())
    DOC_COMMAND(34972, GetOnlineServices().OpenOnlineAlbumPage())
    DOC_COMMAND(35097, GetOnlineServices().RunAlbumServicesDialog())
    DOC_COMMAND(35094, GetOnlineServices().ImportMediaBackup())
    DOC_COMMAND_RANGE(7426, 7446, GetOnlineServices().RunAlbumRangeCommand(command, P))
    DOC_COMMAND(34408, GetOnlineServices().OpenContentCatalogue(AfxGetMainWnd(), 1, 1))
    DOC_COMMAND(34379, GetOnlineServices().OpenContentCatalogue(AfxGetMainWnd(), 1, 1))
    DOC_COMMAND(34738, GetOnlineServices().RunContentServiceDialog(AfxGetMainWnd(), 1, CONTENT_SERVICE_REQUEST_SIZE, 6, 1))

    // Always available.
    DOC_UPDATE(33192, ui->Enable(TRUE)) DOC_UPDATE(32827, ui->Enable(TRUE)) DOC_UPDATE(33289, ui->Enable(TRUE))
    DOC_UPDATE(32824, ui->Enable(TRUE)) DOC_UPDATE(33351, ui->Enable(TRUE)) DOC_UPDATE(33387, ui->Enable(TRUE))
    DOC_UPDATE(33308, ui->Enable(TRUE)) DOC_UPDATE(33309, ui->Enable(TRUE)) DOC_UPDATE(36844, ui->Enable(TRUE))
    DOC_UPDATE(34960, ui->Enable(TRUE)) DOC_UPDATE(5701, ui->Enable(TRUE)) DOC_UPDATE(35094, ui->Enable(TRUE))
    DOC_UPDATE(34972, ui->Enable(TRUE)) DOC_UPDATE(35097, ui->Enable(TRUE)) DOC_UPDATE(34408, ui->Enable(TRUE))
    // The record window, a sample's information and the batch conversion.
    DOC_COMMAND(33192, OpenAudioRecording(P))
    DOC_COMMAND(33149, ShowFirstSelectedSampleInfo(P))
    DOC_COMMAND(35407, RunBatchConversion(true, P))
    DOC_COMMAND(33035, if (CheckWaveProjektEditable(P)) (void)ReverseRange(P))
    DOC_COMMAND(36786, ShowReaderPoolOverview())
    DOC_COMMAND(33109, ShowSysInfo())
    // Never available.
    DOC_UPDATE(34407, ui->Enable(FALSE)) DOC_UPDATE(35100, ui->Enable(FALSE)) DOC_UPDATE(35099, ui->Enable(FALSE))
    DOC_UPDATE(34284, ui->Enable(FALSE)) DOC_UPDATE(34285, ui->Enable(FALSE)) DOC_UPDATE(34283, ui->Enable(FALSE))
    DOC_UPDATE(35317, ui->Enable(FALSE))
END_MESSAGE_MAP()
// clang-format on
