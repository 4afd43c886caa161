// The recorder's media-centre dialogs on the simulated converter under a
// main frame of its own: the record archive over a folder of generated
// recordings, the media-centre settings, the first start with its wizard,
// and the tray server's ini and program.
#include "tvrecorder/MediaCentreHelpers.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/TrayServer.h"
#include "tvrecorder/ExtRecCtrl.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/VideoRecorderRecordArchive.h"
#include "tvrecorder/VideoRecorderSettingsDlg.h"
#include "tvrecorder/VideoRecorderSettingsMediaCenterDlg.h"
#include "tvrecorder/VideoRecorderWizard.h"
#include "ResourceIds.h"

#include "tests/support/RecorderFixture.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TsTuner.h"
#include "tests/support/WindowScreenshot.h"

#include "audio/SampleBase.h"
#include "export/ModuleHost.h"
#include "platform/dshow/TsTuner.h"
#include "core/ProgramVersion.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "editing/MaintenanceServices.h"
#include "listeners/TvRecorderServices.h"
#include "maintenance/MaintenanceInstall.h"
#include "maintenance/RemoteControlKeyMap.h"
#include "maintenance/RemoteControlManager.h"
#include "maintenance/SimulatedRemote.h"
#include "maintenance/X10RemoteControl.h"
#include "model/Projekt.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/StandardControls.h"
#include "platform/shell/Shell.h"
#include "platform/mmio/Mmio.h"
#include "platform/user/FileDialogs.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/VideoDescription.h"
#include "shell/NewProjectDocument.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/DVBCaptureController.h"
#include "tvrecorder/RecorderProjectData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Base of the suites below. It gives each test a record folder, a schedule and the recorder
// services, and the helpers drive dialogs through window messages alone. Derived fixtures run this
// SetUp first and then overwrite the settings they need.
class MediaCentreTest : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        UseRecordFolder();
        // With start mode 0 the archive tests find the recorder in VRS_LIVE as soon as it opens.
        // FirstStartTest replaces the value with 1 after this SetUp has run, so the order of the
        // two assignments matters.
        SaveSampleBase.VidRecMCStartMode = 0;
        CreateScheduledRecordings();
        InstallRecorderServices();
    }
    std::string ProgramFolder() const { return (dir.Path() / "prog").string(); }
    CRecorder* OpenRecorder()
    {
        SwitchToRecorderMode();
        return GetRecorderWindow();
    }
    // SendMessage returns after the dialog's handler has run, so a test can check the outcome on
    // its next line. When the command opens another modal dialog, Press returns after that one has
    // closed, and its steps must be armed beforehand.
    static void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The dialog's modal loop has not been told to end.
    static bool StillModal(HWND dialog)
    {
        // The permanent map holds windows that have a C++ object attached, so a dialog that has
        // already gone gives null and counts as ended. While it is still there, ContinueModal
        // turns false as soon as EndDialog is called, even though the window lives on until the
        // handler returns to the modal loop.
        CWnd* window = CWnd::FromHandlePermanent(dialog);
        return window && window->ContinueModal();
    }
};

// ---- the record archive ------------------------------------------------------------------------

// A second of MPEG-2 program stream as the recorder writes it; an AVI clip of a camera.
bool MakeMpeg(const std::string& path)
{
    // Both inputs are synthetic and one second long, 25 frames of test picture and a 440 Hz tone,
    // so no sample file is needed. An existing file is overwritten because of -y, and the exit
    // code alone decides the result.
    return RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                       "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "mpeg2video",
                       "-c:a", "mp2", "-f", "vob", path})
               .exitCode == 0;
}
bool MakeAvi(const std::string& path)
{
    // With no -f before the output, ffmpeg takes the container from the extension of the path, so
    // the caller has to pass a name ending in .avi. The clip has no sound track.
    return RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                       "-c:v", "mjpeg", "-an", path})
               .exitCode == 0;
}

// The description beside a media file with the programme's title and channel.
void WriteDescription(const std::string& media, const std::string& title, const std::string& channel)
{
    // Fills two texts of the record and wraps what SaveProgramInfoList writes in a RIFF chunk of
    // form type QOWA. The file lands beside the media file, as serale.avd for serale.mpg, which
    // the deletion test later expects to vanish with its recording. A failed ASSERT leaves this
    // helper but not the SetUp that called it.
    ProgramGuideRecord record;
    record.texts[EPG_TITLE] = title;
    record.texts[EPG_CHANNEL] = channel;
    HMMIO file = mmioOpen(MakeAvdFileName(media.c_str(), 1).c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO form{};
    form.fccType = mmioFOURCC('Q', 'O', 'W', 'A');
    ASSERT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), 0u);
    ASSERT_EQ(SaveProgramInfoList(record, media.c_str(), file), 0u);
    // Ascending from a chunk made with mmioCreateChunk writes its final size into the header. It
    // must come after the contents and before the close, or the header would not match the data.
    mmioAscend(file, &form, 0);
    mmioClose(file, 0);
}

// A movie project of the folder that names the media files, saved and closed.
void MakeRecordingProject(const std::string& folder, const std::string& name, const std::vector<std::string>& media)
{
    // The order of the media list counts: the listing test expects the first file of Serale.MVM,
    // serale.mpg, as the entry's mediaFile, not the clip that follows it.
    ProjektInfo* project = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(project, nullptr);
    for (const std::string& file : media)
        ASSERT_NE(AddFileToArrangement(file.c_str(), file.c_str(), 1, 0, project, 2, 1, 0, 0x800000, -1), nullptr);
    // The folder is set, with its closing slash, before the project is renamed and saved, so that
    // the file is written to the record folder under the given name.
    std::snprintf(project->pi_DirName, sizeof project->pi_DirName, "%s/", folder.c_str());
    RenameProjekt(project, name.c_str());
    ASSERT_TRUE(SaveProjekt(project));
    CloseProjekt(project);
}

// The time the file system gives as the file's birth (coreutils' stat), else its last change.
time_t StatCreationTime(const std::string& path)
{
    // %W prints the birth time in whole seconds, or 0 where it is unknown, and %Y the last change.
    // Output such as "0 1700000000" therefore gives 1700000000, while a first field other than 0
    // wins over the second.
    const CommandResult stat = RunCommand({"stat", "-c", "%W %Y", path});
    std::istringstream fields(stat.output);
    long long born = 0, changed = 0;
    fields >> born >> changed;
    return time_t(born ? born : changed);
}

// Lays out a record folder with two recordings, a project for each, a broken project and some
// decoys, plus one clip in a folder outside. The tests run the real archive dialog on it and
// compare what it shows with the files made here.
class RecordArchiveTest : public MediaCentreTest {
protected:
    void SetUp() override
    {
        MediaCentreTest::SetUp();
        // GTEST_SKIP returns from SetUp at once and the test body is not run, so no test meets a
        // half-filled folder.
        if (!OnPath("ffmpeg"))
            GTEST_SKIP() << "ffmpeg makes the recordings";
        const std::string tv = RecordFolder();
        // Made in the order of their dates; where the file system keeps no
        // birth times the changes tell the same order.
        ASSERT_TRUE(MakeMpeg(tv + "/serale.mpg"));
        WriteDescription(tv + "/serale.mpg", "Il film della sera", "Rete Uno");
        fs::create_directories(dir.Path() / "altrove");
        outside = (dir.Path() / "altrove" / "sigla.avi").string();
        ASSERT_TRUE(MakeAvi(outside));
        ASSERT_TRUE(MakeMpeg(tv + "/notizie.mpg"));
        WriteDescription(tv + "/notizie.mpg", "Telegiornale", "Canale 5");
        MakeRecordingProject(tv, "Notizie.MVM", {tv + "/notizie.mpg"});
        // The evening's project names its recording and a clip elsewhere; it is made last.
        MakeRecordingProject(tv, "Serale.MVM", {tv + "/serale.mpg", outside});
        // The text file and the empty subfolder are decoys that must stay out of the list.
        // Rotto.MVM has the extension of a project but not its contents, so it must be listed
        // without a recording.
        std::ofstream(tv + "/appunti.txt") << "non una registrazione";
        fs::create_directories(tv + "/vecchie");
        std::ofstream(tv + "/Rotto.MVM") << "non un progetto";
        // Counting starts 30 days back and each name gets one day more: serale.mpg day 1,
        // notizie.mpg day 2, Notizie.MVM day 3, Serale.MVM day 4, Rotto.MVM day 5. All lie in the
        // past. The two projects are dated in the opposite order to their recordings, so sorting
        // by the project file's own date would show up as a wrong order.
        const auto day = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
        int step = 0;
        for (const char* name : {"serale.mpg", "notizie.mpg", "Notizie.MVM", "Serale.MVM", "Rotto.MVM"})
            fs::last_write_time(tv + "/" + name, day + std::chrono::hours(24 * ++step));
    }
    // The archive run on the record folder by the recorder's "Carica"; the step sees it open.
    void RunArchive(CRecorder* recorder, std::function<void(HWND, CVideoRecorderRecordArchive*)> step)
    {
        // The step is armed before the command is sent, because the command does not return until
        // the modal dialog has closed. The step runs inside that modal loop, and what it sees is
        // checked there.
        DialogSteps steps("Apri registrazione....", {[&](HWND dialog) {
                              auto* archive = dynamic_cast<CVideoRecorderRecordArchive*>(
                                  CWnd::FromHandlePermanent(dialog));
                              ASSERT_NE(archive, nullptr);
                              step(dialog, archive);
                              // A step that pressed OK has already ended the loop, and a Cancel
                              // after it could replace the IDOK result. A step that merely looked
                              // around leaves the dialog open, and without the Cancel the
                              // SendMessage below would not return.
                              if (StillModal(dialog))
                                  Press(dialog, IDCANCEL);
                          }});
        recorder->SendMessage(WM_COMMAND, ID_RECORDER_ARCHIVE);
        EXPECT_EQ(steps.opened, 1);
    }
    static std::vector<std::string> ListedNames(CVideoRecorderRecordArchive* archive)
    {
        std::vector<std::string> names;
        // Walks from the first row to the last, so the names come in the order shown after the
        // latest sort. A missing list gives an empty vector instead of a crash.
        CRecordArchiveZQTLC* list = archive->List();
        for (CZQ_ZQTLCViewItem* item = list ? list->GetItemAt(0) : nullptr; item; item = list->GetNextItem(item))
            names.push_back(item->GetText().GetString());
        return names;
    }
    // The entry of that file name, selected; null when the list has none.
    static CZQ_ZQTLCViewItem* SelectNamed(CVideoRecorderRecordArchive* archive, const char* name)
    {
        // Compares the whole name, case included, and stops at the first match. The selection goes
        // through the notifying call, so that the dialog's buttons follow it as they would after a
        // click.
        CRecordArchiveZQTLC* list = archive->List();
        for (CZQ_ZQTLCViewItem* item = list ? list->GetItemAt(0) : nullptr; item; item = list->GetNextItem(item))
            if (item->GetText() == CString(name)) {
                list->SelectItemNotify(item, true, false);
                return item;
            }
        return nullptr;
    }
    static std::string ColumnText(CZQ_ZQTLCViewItem* item, int key)
    {
        // A null item and a column that reports no text both come back as "". For the channel
        // column this is how the tests recognise an entry without a description.
        char text[256] = {};
        return item && item->GetColumnText(key, text, sizeof text) ? text : "";
    }
    // Full path of the clip that Serale.MVM names but that lies beside the record folder, not in
    // it. Deleting the recording must leave this file alone.
    std::string outside;
};

TEST_F(RecordArchiveTest, RecordingsAreListedOldestFirstDatedByTheirRecordingWithTheChannelOfItsDescription)
{
    const std::string tv = RecordFolder();
    // The archive is read twice, first through this function and later through the dialog, and the
    // dialog must show the rows in this very order. The map by file name lets the checks reach
    // single entries whatever their position.
    const std::vector<RecordArchiveEntry> entries = ListRecordArchive(tv);
    std::map<std::string, RecordArchiveEntry> byName;
    for (const RecordArchiveEntry& e : entries)
        byName[fs::path(e.file).filename().string()] = e;
    // Projects and media of the listed kinds; text, folders and MPEG files by themselves are not recordings.
    std::vector<std::string> names;
    // A std::map hands out its keys sorted, so the comparison does not depend on the archive
    // order, which is checked separately below.
    for (const auto& [name, entry] : byName)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Notizie.MVM", "Rotto.MVM", "Serale.MVM"}));
    // This one is an ASSERT because operator[] on the map would quietly insert a blank entry for a
    // name that is missing, and the checks that follow would then compare against nothing.
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["Serale.MVM"].mediaFile, tv + "/serale.mpg");
    EXPECT_EQ(byName["Serale.MVM"].recorded, StatCreationTime(tv + "/serale.mpg")) << "dated by its recording";
    EXPECT_EQ(byName["Notizie.MVM"].recorded, StatCreationTime(tv + "/notizie.mpg"));
    EXPECT_EQ(byName["Rotto.MVM"].mediaFile, "") << "an unreadable project has no recording";
    EXPECT_EQ(byName["Rotto.MVM"].recorded, StatCreationTime(tv + "/Rotto.MVM"));
    // is_sorted accepts neighbours with equal times, which is needed here because files made
    // within the same second share one value.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.recorded < b.recorded; }));
    // Where the seconds tell them apart (always without birth times, where the changes set above
    // count): the evening's recording comes first, though its project is the newest file.
    const time_t evening = StatCreationTime(tv + "/serale.mpg");
    // Both comparisons are strict, so recordings born in the same second skip the check instead of
    // failing at random. By change times it runs: serale.mpg has day 1, against day 2 for
    // notizie.mpg and day 5 for Rotto.MVM.
    if (evening < StatCreationTime(tv + "/notizie.mpg") && evening < StatCreationTime(tv + "/Rotto.MVM")) {
        EXPECT_EQ(fs::path(entries.front().file).filename(), "Serale.MVM");
    }

    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    RunArchive(recorder, [&](HWND dialog, CVideoRecorderRecordArchive* archive) {
        // Lets pending paint messages through, so that the screenshot shows a drawn dialog.
        PumpWindowMessages();
        SaveWindowScreenshot(dialog, "record-archive");
        std::vector<std::string> shown = ListedNames(archive);
        std::vector<std::string> expected;
        for (const RecordArchiveEntry& e : entries)
            expected.push_back(fs::path(e.file).filename().string());
        EXPECT_EQ(shown, expected) << "the list in archive order";
        CRecordArchiveZQTLC* list = archive->List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(archive->SelectedEntry(), list->GetItemAt(0)) << "the oldest is selected";
        std::map<std::string, std::string> channels;
        for (CZQ_ZQTLCViewItem* item = list->GetItemAt(0); item; item = list->GetNextItem(item))
            channels[item->GetText().GetString()] = ColumnText(item, RECARC_COLUMN_CHANNEL);
        EXPECT_EQ(channels, (std::map<std::string, std::string>{
                                {"Notizie.MVM", "Canale 5"}, {"Rotto.MVM", ""}, {"Serale.MVM", "Rete Uno"}}));
        // The channel column sorts by name; entries without a channel by their text.
        list->SortBy(RECARC_COLUMN_CHANNEL, false);
        // Rotto.MVM has no channel and stands between the others because it is compared by text
        // with both: "Notizie" < "Rotto" < "Serale". Comparing its text with the other entry's
        // channel would put it last, since "Rotto" follows "Rete Uno", and treating the missing
        // channel as an empty string would put it first.
        EXPECT_EQ(ListedNames(archive), (std::vector<std::string>{"Notizie.MVM", "Rotto.MVM", "Serale.MVM"}));
        // The time column orders by the recording times, either way.
        const std::map<std::string, time_t> times{{"Notizie.MVM", 300}, {"Rotto.MVM", 100}, {"Serale.MVM", 200}};
        // The real times may be equal, so fixed ones are written into the items before sorting.
        // The values 100, 200 and 300 match neither the alphabet nor the channels, so a sort that
        // used the wrong column would give another order.
        for (CZQ_ZQTLCViewItem* item = list->GetItemAt(0); item; item = list->GetNextItem(item))
            static_cast<CRecordArchiveZQTLCItem*>(item)->m_tRecorded = times.at(item->GetText().GetString());
        // The second argument asks for descending order: 300, 200, 100 gives Notizie, Serale,
        // Rotto. With false further down, the same values give the reverse.
        list->SortBy(RECARC_COLUMN_RECORDED, true);
        EXPECT_EQ(ListedNames(archive), (std::vector<std::string>{"Notizie.MVM", "Serale.MVM", "Rotto.MVM"}));
        list->SortBy(RECARC_COLUMN_RECORDED, false);
        EXPECT_EQ(ListedNames(archive), (std::vector<std::string>{"Rotto.MVM", "Serale.MVM", "Notizie.MVM"}));

        // The folder and the free space of its file system in whole megabytes.
        EXPECT_NE(DlgItemText(dialog, IDC_RECARC_FOLDER), "");
        // The folder's free space in whole megabytes (exact on a file system of its own, below).
        const std::string space = DlgItemText(dialog, IDC_RECARC_FREE_SPACE);
        // The shortest valid text, such as "0 MB", has four characters. Stopping here on less
        // keeps the substr below from starting at a wrapped-around position and front() from
        // reading an empty string.
        ASSERT_GE(space.size(), 4u);
        EXPECT_EQ(space.substr(space.size() - 3), " MB");
        // std::isdigit is defined for the values of unsigned char and EOF, and a plain char may be
        // negative, hence the cast.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(space.front()))) << space;

        // "Ulteriori informazioni..." follows the entry's description.
        for (CZQ_ZQTLCViewItem* item = list->GetItemAt(0); item; item = list->GetNextItem(item)) {
            list->SelectItemNotify(item, true, false);
            // Both sides are reduced to bool before they are compared, so the button must be on
            // exactly when the entry has a channel. That covers both outcomes: Rotto.MVM has none,
            // the other two do.
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDC_RECARC_MORE_INFO)) != FALSE,
                      ColumnText(item, RECARC_COLUMN_CHANNEL) != "")
                << item->GetText().GetString();
        }
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_RECARC_DELETE)));

        // It shows the recording's programme in the detail window, with nothing to record there.
        ASSERT_TRUE(SelectNamed(archive, "Serale.MVM"));
        // These steps are armed from inside the archive's own step, because pressing the button
        // opens a second modal dialog on top of the first. The Cancel in the inner step closes the
        // detail window alone, which the StillModal check on the archive confirms afterwards.
        DialogSteps details("Informaziioni avanzate", {[&](HWND info) {
                                EXPECT_EQ(DlgItemText(info, IDC_EPGX_TITLE), "Il film della sera");
                                EXPECT_FALSE(IsWindowVisible(GetDlgItem(info, IDC_EPGX_RECORD)));
                                Press(info, IDCANCEL);
                            }});
        Press(dialog, IDC_RECARC_MORE_INFO);
        EXPECT_EQ(details.opened, 1);
        EXPECT_TRUE(StillModal(dialog));
    });
}

TEST_F(RecordArchiveTest, AFolderWithoutRecordingsShowsAnEmptyListWithItsButtonsOff)
{
    const std::string empty = (dir.Path() / "vuota").string();
    fs::create_directories(empty);
    std::ofstream(empty + "/appunti.txt") << "testo";
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    DialogSteps steps("Apri registrazione....", {[&](HWND dialog) {
                          // The casts give the braced list a single element type, which the
                          // range-based for needs to deduce it.
                          for (int id : {int(IDOK), int(IDC_RECARC_MORE_INFO), int(IDC_RECARC_DELETE)})
                              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
                          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_RECARC_BROWSE)));
                          Press(dialog, IDOK); // nothing to open: the dialog stays
                          EXPECT_TRUE(StillModal(dialog));
                          Press(dialog, IDCANCEL);
                      }});
    // Called directly with a folder instead of through the recorder's command, so the archive runs
    // on an empty folder while the record folder stays full. A cancelled dialog returns false and
    // leaves the recorder in its live state.
    EXPECT_FALSE(ShowRecordArchive(recorder, empty.c_str()));
    EXPECT_EQ(steps.opened, 1);
    EXPECT_EQ(State(), VRS_LIVE);
}

TEST_F(RecordArchiveTest, OpenPlaysTheChosenRecordingAndDeletingThePlayedOneGoesBackToLive)
{
    const std::string tv = RecordFolder();
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(State(), VRS_LIVE);
    // Set by hand so that the later check means something: a flag that was never set would also
    // read as 0 after the recording opened.
    SaveSampleBase.VidRecFlags |= VRF_DIGITAL_LIVE_OPEN;
    RunArchive(recorder, [&](HWND dialog, CVideoRecorderRecordArchive* archive) {
        ASSERT_NE(SelectNamed(archive, "Serale.MVM"), nullptr);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(State(), VRS_PLAYBACK);
    ASSERT_NE(recorder->PlaybackProject(), nullptr);
    EXPECT_STREQ(recorder->PlaybackProject()->pi_FileName, "Serale.MVM");
    EXPECT_EQ(SaveSampleBase.VidRecFlags & VRF_DIGITAL_LIVE_OPEN, 0) << "the recording opens with full readers";

    // Queued before the dialog runs, because the question appears and is answered inside the Press
    // on the delete button.
    sink.QueueAnswer(1); // "Sì"
    RunArchive(recorder, [&](HWND dialog, CVideoRecorderRecordArchive* archive) {
        CRecordArchiveZQTLC* list = archive->List();
        CZQ_ZQTLCViewItem* serale = SelectNamed(archive, "Serale.MVM");
        ASSERT_NE(serale, nullptr);
        // Read before the deletion, since afterwards the chosen item can no longer be asked for
        // its successor.
        CZQ_ZQTLCViewItem* next = list->GetNextItem(serale);
        Press(dialog, IDC_RECARC_DELETE);
        EXPECT_TRUE(ShownTextHas("Eliminare il programma"));
        EXPECT_EQ(State(), VRS_LIVE) << "the played recording is left for the live picture first";
        EXPECT_EQ(recorder->PlaybackProject(), nullptr);
        EXPECT_EQ(ListedNames(archive).size(), 2u);
        // The selection moves to the entry that followed the deleted one. If Serale.MVM was the
        // last of three there is none, and the last of the two that remain, index 1, is expected
        // instead.
        EXPECT_EQ(archive->SelectedEntry(), next ? next : list->GetItemAt(1)) << "its neighbour is selected";
    });
    // The project takes its recording and the description beside it along. The checks after this
    // loop pin the limit of the deletion: a named file outside the folder and the other recording
    // with its project must survive.
    for (const char* gone : {"Serale.MVM", "serale.mpg", "serale.avd"})
        EXPECT_FALSE(fs::exists(tv + "/" + gone)) << gone;
    EXPECT_TRUE(fs::exists(outside)) << "a file the project names outside the archive stays";
    EXPECT_TRUE(fs::exists(tv + "/notizie.mpg"));
    EXPECT_TRUE(fs::exists(tv + "/Notizie.MVM"));
}

TEST(RecordArchiveSpace, TheFreeSpaceIsShownInWholeMegabytes)
{
    // A file system of 1,572,864 bytes, all free: one and a half megabytes show as 1.
    const std::string failure = InPrivateMounts([]() -> std::string {
        const std::string point = "/tmp/tev4-archive-space-" + std::to_string(getpid());
        // MountTmpfs returns an empty string on success and a message otherwise. The callback
        // passes such messages out as its own result, so a failed mount reaches the EXPECT at the
        // end as readable text.
        if (std::string mounted = MountTmpfs(point, "none", "1536k"); !mounted.empty())
            return mounted;
        // The text has to be taken while the file system is mounted, because after the umount the
        // same path would belong to another one. The script gives a second, independent reading of
        // the same figure.
        const std::string text = RecordArchiveFreeSpaceText(point);
        const CommandResult free = RunPythonScript("tvrecorder/read_media_centre.py", {"freemb", point});
        umount(point.c_str());
        // Tested after the umount, so no return from here on leaves the mount behind. A reader
        // that disagrees is reported first, which keeps a wrong test set-up apart from a wrong
        // text. Free space of 1.5 megabytes must be cut to 1, not rounded to 2.
        if (free.exitCode != 0 || free.output != "1\n")
            return "the reader says: " + free.output;
        return text == "1 MB" ? std::string() : "shown: " + text;
    });
    EXPECT_EQ(failure, "");
}

TEST_F(RecordArchiveTest, ARecordingThatWillNotOpenKeepsTheLivePictureAndTheReadersAsTheyWere)
{
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    // Opening a recording clears this flag, as the previous test shows. It is set here so that the
    // failed attempt on Rotto.MVM can be seen to put it back.
    SaveSampleBase.VidRecFlags |= VRF_DIGITAL_LIVE_OPEN;
    EXPECT_FALSE(OpenRecordingFromFileRequester(nullptr));
    RunArchive(recorder, [&](HWND dialog, CVideoRecorderRecordArchive* archive) {
        ASSERT_NE(SelectNamed(archive, "Rotto.MVM"), nullptr);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(State(), VRS_LIVE);
    EXPECT_NE(SaveSampleBase.VidRecFlags & VRF_DIGITAL_LIVE_OPEN, 0) << "set again after the failure";
}

TEST_F(RecordArchiveTest, SfogliaOpensTheRecordingTheFileChooserGives)
{
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    const std::string chosen = RecordFolder() + "/Notizie.MVM";
    // Every request for a file is noted here, so the test can tell how often the chooser was asked
    // and not just what came of it.
    std::vector<FileDialogRequest> asked;
    SetFileDialogAnswer([&](const FileDialogRequest& request, std::vector<std::string>* paths) {
        asked.push_back(request);
        *paths = {chosen};
        return true;
    });
    RunArchive(recorder, [&](HWND dialog, CVideoRecorderRecordArchive*) { Press(dialog, IDC_RECARC_BROWSE); });
    // The answer function refers to locals of this test and stays installed until it is replaced.
    // It is removed before the first ASSERT, which may leave the test early.
    SetFileDialogAnswer(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(State(), VRS_PLAYBACK);
    ASSERT_NE(recorder->PlaybackProject(), nullptr);
    EXPECT_STREQ(recorder->PlaybackProject()->pi_FileName, "Notizie.MVM");

    // The recorder's own command asks the same chooser; a cancel opens nothing.
    recorder->SetRecorderState(VRS_LIVE);
    SetFileDialogAnswer([&](const FileDialogRequest& request, std::vector<std::string>*) {
        asked.push_back(request);
        return false;
    });
    recorder->SendMessage(WM_COMMAND, ID_RECORDER_OPEN_RECORDING);
    SetFileDialogAnswer(nullptr);
    // The state alone would prove little, as it would also be VRS_LIVE if the command had done
    // nothing. The second request shows that the chooser was asked and then cancelled.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(State(), VRS_LIVE);
}

// ---- the media-centre settings -------------------------------------------------------------------

TEST(MediaCenterSettings, ThePhotoLengthIsTheNumberTheTextStartsWith)
{
    // Digits count from the very first character: "12s" gives 12, but " 5" gives 0, where atoi
    // would skip the space. Leading zeros do not mean octal, so "0012" is 12, and a number too
    // large for the type stops at INT32_MAX instead of wrapping.
    const std::pair<const char*, int32_t> cases[] = {
        {"12s", 12}, {" 5", 0}, {"", 0}, {"7", 7}, {"x3", 0}, {"0012", 12}, {"99999999999", INT32_MAX}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParsePhotoLength(text), expected) << '"' << text << '"';
    EXPECT_EQ(ParsePhotoLength(nullptr), 0);
}

// Sets up three existing folders and a photo length of 5 as the stored settings. Each test then
// changes one thing in the dialog and compares the settings afterwards.
class MediaCenterSettingsTest : public MediaCentreTest {
protected:
    void SetUp() override
    {
        MediaCentreTest::SetUp();
        for (const char* name : {"foto", "musica", "video"}) {
            // The folders must really exist, because OK refuses to close the dialog over one that
            // is missing. The test of that case removes one on purpose.
            fs::create_directories(dir.Path() / name);
            folders[name] = (dir.Path() / name).string();
        }
        std::snprintf(SaveSampleBase.VidRecMC_DefaultFotosPath, MAX_PATH, "%s", folders["foto"].c_str());
        std::snprintf(SaveSampleBase.VidRecMC_DefaultMusicPath, MAX_PATH, "%s", folders["musica"].c_str());
        std::snprintf(SaveSampleBase.VidRecMC_DefaultVideoPath, MAX_PATH, "%s", folders["video"].c_str());
        SaveSampleBase.VidRecDefaultFotoLen = 5;
    }
    // The dialog for the recorder, the step run on it; its result.
    INT_PTR Run(DialogSteps::Step step)
    {
        DialogSteps steps("Impostazioni", {[&](HWND dialog) {
                              step(dialog);
                              if (StillModal(dialog))
                                  Press(dialog, IDCANCEL);
                          }});
        // GetRecorderWindow may give null here, and one test relies on it to see the dialog
        // without a recorder. DoModal blocks, so the step armed above is what operates the dialog.
        CVideoRecorderSettingsMediaCenterDlg settings(GetRecorderWindow());
        const INT_PTR result = settings.DoModal();
        EXPECT_EQ(steps.opened, 1);
        return result;
    }
    // Gives tests access to the members behind the rows, which hold the full folder names.
    // FromHandlePermanent yields the object that Run created, so the pointer is good as long as
    // the dialog is open.
    static auto* Dialog(HWND dialog)
    {
        return dynamic_cast<CVideoRecorderSettingsMediaCenterDlg*>(CWnd::FromHandlePermanent(dialog));
    }
    std::map<std::string, std::string> folders;
};

TEST_F(MediaCenterSettingsTest, OkStoresTheLengthAndOptionsButAMissingFolderHoldsTheDialogWithTheMessage)
{
    ASSERT_NE(OpenRecorder(), nullptr);
    // fs::remove deletes a directory if it is empty, which the one from SetUp still is.
    fs::remove(folders["musica"]);
    const INT_PTR result = Run([&](HWND dialog) {
        PumpWindowMessages();
        SaveWindowScreenshot(dialog, "media-centre-settings");
        EXPECT_EQ(DlgItemText(dialog, IDC_MCSET_PHOTO_LENGTH), "5");
        SetDlgItemText(dialog, IDC_MCSET_PHOTO_LENGTH, "12s");
        CheckDlgButton(dialog, IDC_MCSET_MUSIC_SHUFFLE, BST_CHECKED);
        Press(dialog, IDC_MCSET_OK);
        EXPECT_TRUE(StillModal(dialog)) << "a missing folder holds the dialog";
        EXPECT_TRUE(ShownTextHas("Impossibile creare directory \n" + folders["musica"]));
        // OK stores the length before it checks the folders, so a refused OK has already changed
        // this setting. "12s" is stored as 12, the number the text starts with.
        EXPECT_EQ(SaveSampleBase.VidRecDefaultFotoLen, 12) << "the length is taken already";
        fs::create_directories(folders["musica"]);
        Press(dialog, IDC_MCSET_OK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(SaveSampleBase.VidRecMusicSuffle, 1);
    // The box for this option was not touched, so OK must store 0 for it while the shuffle box
    // gives 1.
    EXPECT_EQ(SaveSampleBase.VidRecVideosUseSmartPreview, 0);
    EXPECT_EQ(std::string(SaveSampleBase.VidRecMC_DefaultMusicPath), folders["musica"]);
}

TEST_F(MediaCenterSettingsTest, AChosenFolderTooLongForItsSettingIsRefusedNeverCut)
{
    ASSERT_NE(OpenRecorder(), nullptr);
    // Appends components until the path is longer than the limit. Since the loop still runs at
    // exactly that length, the result exceeds it by at least one character.
    fs::path deep = dir.Path();
    while (deep.string().size() <= kMediaCenterFolderLength)
        deep /= "cartella_molto_lunga";
    fs::create_directories(deep);
    const fs::path fits = dir.Path() / "scelta";
    fs::create_directories(fits);
    // The chooser hands these out in order, first the folder that is too long and then the one
    // that fits. Once they are used up it answers false, as if cancelled, so a surplus request
    // cannot read from the empty vector.
    std::vector<std::vector<std::string>> answers = {{deep.string()}, {fits.string()}};
    SetFileDialogAnswer([&](const FileDialogRequest&, std::vector<std::string>* paths) {
        if (answers.empty())
            return false;
        *paths = answers.front();
        answers.erase(answers.begin());
        return true;
    });
    const INT_PTR result = Run([&](HWND dialog) {
        Press(dialog, IDC_MCSET_BROWSE_PHOTOS);
        EXPECT_TRUE(ShownTextHas("Impossibile creare directory \n" + deep.string()));
        EXPECT_EQ(Dialog(dialog)->m_strPhotoFolder, folders["foto"]) << "the row keeps its folder";
        Press(dialog, IDC_MCSET_BROWSE_VIDEOS);
        EXPECT_EQ(Dialog(dialog)->m_strVideoFolder, fits.string());
        // Looks for the last component of the path alone, so the check holds however much of the
        // rest the row displays. The full path is compared through the member just above.
        EXPECT_NE(DlgItemText(dialog, IDC_MCSET_VIDEO_FOLDER).find("scelta"), std::string::npos)
            << "the row shows the folder chosen";
        Press(dialog, IDC_MCSET_OK);
    });
    SetFileDialogAnswer(nullptr);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(std::string(SaveSampleBase.VidRecMC_DefaultFotosPath), folders["foto"]);
    EXPECT_EQ(std::string(SaveSampleBase.VidRecMC_DefaultVideoPath), fits.string());
}

TEST_F(MediaCenterSettingsTest, ResetGivesTheUsersOwnFoldersAndWithoutARecorderOkDoesNothing)
{
    ASSERT_NE(OpenRecorder(), nullptr);
    // The variable is tested before it becomes a string, because building a std::string from a
    // null pointer is undefined. An empty value must stop the test, or the file below would be
    // written to the root folder.
    const std::string config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ASSERT_FALSE(config.empty());
    const std::string home = std::getenv("HOME");
    fs::create_directories(config);
    // $HOME is written literally and is replaced by whoever reads the file, not here. The photo
    // folder is thus expected as the home folder followed by /Immagini.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n"
                                                 "XDG_MUSIC_DIR=\"$HOME/Musica\"\nXDG_VIDEOS_DIR=\"$HOME/Video\"\n";
    EXPECT_EQ(Run([&](HWND dialog) {
                  Press(dialog, IDC_MCSET_RESET_FOLDERS);
                  Press(dialog, IDC_MCSET_OK);
              }),
              IDOK);
    EXPECT_EQ(std::string(SaveSampleBase.VidRecMC_DefaultFotosPath), home + "/Immagini");
    EXPECT_EQ(std::string(SaveSampleBase.VidRecMC_DefaultMusicPath), home + "/Musica");
    EXPECT_EQ(std::string(SaveSampleBase.VidRecMC_DefaultVideoPath), home + "/Video");
    EXPECT_TRUE(fs::is_directory(home + "/Immagini")) << "made when missing";

    // From here on there is no recorder window. The length is set back to 5 so that a value stored
    // by mistake, the 9 typed below, would be noticed.
    delete GetRecorderWindow();
    SaveSampleBase.VidRecDefaultFotoLen = 5;
    // Without a recorder OK neither stores nor closes. Run then cancels the open dialog itself,
    // which is where the IDCANCEL result comes from.
    EXPECT_EQ(Run([&](HWND dialog) {
                  EXPECT_EQ(DlgItemText(dialog, IDC_MCSET_PHOTO_LENGTH), "") << "the template's state";
                  SetDlgItemText(dialog, IDC_MCSET_PHOTO_LENGTH, "9");
                  Press(dialog, IDC_MCSET_OK);
                  EXPECT_TRUE(StillModal(dialog));
              }),
              IDCANCEL);
    EXPECT_EQ(SaveSampleBase.VidRecDefaultFotoLen, 5);
}

TEST_F(MediaCenterSettingsTest, OnTheTvPageNoSetupOpensTheSettings)
{
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    // No dialog is expected, yet the step closes one if it comes. A wrong opening is then reported
    // by the count instead of leaving the test stuck in a modal loop.
    DialogSteps steps("Impostazioni", {[](HWND dialog) { Press(dialog, IDCANCEL); }});
    recorder->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MCBAR_SETUP, BN_CLICKED), 0);
    EXPECT_EQ(steps.opened, 0) << "no media page is shown";
}

// ---- the first start and the wizard --------------------------------------------------------------

TEST(RecorderWizardControls, EachNetworkKindShowsItsChoices)
{
    struct Case {
        int32_t kind;
        RecorderWizardControls shown;
    };
    // region, satellite, preset button, preset combo, analog text, search combo, channel-list text
    const Case cases[] = {
        {0, {false, false, false, true, true, true, false}},
        {DVB_NETWORK_C, {false, false, false, true, false, false, true}},
        {DVB_NETWORK_S, {false, true, true, false, false, true, false}},
        {DVB_NETWORK_T, {true, false, true, true, false, true, false}},
    };
    for (const Case& c : cases) {
        const RecorderWizardControls got = RecorderWizardControlsFor(c.kind);
        // The fields are compared one at a time, in the order of the comment above the table, so a
        // failure names the kind and the position. Control 1 of the satellite kind, for example,
        // is the satellite text.
        const bool same[] = {got.regionText == c.shown.regionText,
                             got.satelliteText == c.shown.satelliteText,
                             got.presetButton == c.shown.presetButton,
                             got.presetCombo == c.shown.presetCombo,
                             got.analogSearchText == c.shown.analogSearchText,
                             got.searchCombo == c.shown.searchCombo,
                             got.channelListText == c.shown.channelListText};
        for (size_t i = 0; i < std::size(same); ++i)
            EXPECT_TRUE(same[i]) << "kind " << c.kind << " control " << i;
    }
}

// The main frame that takes the recorder's request to play its demo video.
class TutorialFrame : public CMDIFrameWnd {
public:
    std::vector<std::pair<WPARAM, std::string>> played;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MAINFRAME_PLAY_TUTORIAL) {
            // The path is copied into a std::string because lParam is a bare pointer that need not
            // outlive the message.
            played.emplace_back(wParam, reinterpret_cast<const char*>(lParam));
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class FirstStartTest : public MediaCentreTest {
protected:
    void SetUp() override
    {
        MediaCentreTest::SetUp();
        // Undoes what the base fixture arranges: the flag is cleared so that opening counts as a
        // first start, and the start mode becomes 1, under which the recorder opens on the TV
        // page.
        SaveSampleBase.VidRecFlags &= ~VRF_FIRST_START_DONE;
        SaveSampleBase.VidRecMCStartMode = 1;
    }
    static CComboBox* Combo(HWND dialog, int id)
    {
        // FromHandle may return a temporary object that is a plain CWnd, so a dynamic_cast would
        // fail. The static_cast is the usual MFC idiom and works because the combo's methods just
        // send messages to the handle. The pointer should not be kept for later.
        return static_cast<CComboBox*>(CWnd::FromHandle(GetDlgItem(dialog, id)));
    }
    // The search sources as "text=item data".
    static std::vector<std::string> SearchSources(HWND dialog)
    {
        std::vector<std::string> sources;
        CComboBox* combo = Combo(dialog, IDC_VRWIZ_SEARCH_SOURCE);
        // The item data is listed beside the text, so the tests check the value that stands for a
        // source and not just its label. A missing combo gives an empty list.
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            sources.push_back(std::string(text.GetString()) + "=" + std::to_string(combo->GetItemData(i)));
        }
        return sources;
    }
    // Which of the texts, combos and buttons that depend on the network kind show.
    static std::map<int, bool> KindControlsShown(HWND dialog)
    {
        std::map<int, bool> shown;
        for (int id : {IDC_VRWIZ_REGION_TEXT, IDC_VRWIZ_SATELLITE_TEXT, IDC_VRWIZ_USE_PRESET, IDC_VRWIZ_PRESET_LIST,
                       IDC_VRWIZ_ANALOG_TEXT, IDC_VRWIZ_SEARCH_SOURCE, IDC_VRWIZ_CHANNEL_LIST_TEXT})
            shown[id] = IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
        return shown;
    }
    // Chooses the search source and starts the search.
    static void SearchOn(HWND dialog, int source)
    {
        // SetCurSel does not notify the parent, unlike a choice made by the user. The
        // CBN_SELCHANGE is therefore sent by hand, before the search button is pressed, so that
        // the dialog knows the new source.
        Combo(dialog, IDC_VRWIZ_SEARCH_SOURCE)->SetCurSel(source);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_VRWIZ_SEARCH_SOURCE, CBN_SELCHANGE), 0);
        Press(dialog, IDC_VRWIZ_SEARCH);
    }
};

// The wizard names the installed device: a recognised one by its product
// name, whatever name the device itself reports.
TEST_F(FirstStartTest, TheWizardNamesARecognisedDeviceByItsProduct)
{
    constexpr const char* kReportedName = "USB Video Grabber";
    // The device reports one name while its identifiers are those of the known converter. The ini
    // selects it by the reported name, so the product name can reach the wizard only through the
    // identifiers.
    devices.AddConverter({}, {}, kReportedName, CaptureDevices::kConverterIds);
    app->WriteIniText("VCR", "VideoDriver", kReportedName);
    app->WriteIniText("VCR", "AudioDriver", kReportedName);
    std::string installed;
    // Armed before the recorder opens, because the wizard appears while OpenRecorder is still
    // running. The text is copied out of the dialog, which is gone when the checks below read it.
    DialogSteps steps("Assistente al videoregistratore", {[&](HWND dialog) {
                          installed = DlgItemText(dialog, IDC_VRWIZ_INSTALLED);
                          Press(dialog, IDCANCEL);
                      }});
    ASSERT_NE(OpenRecorder(), nullptr);
    EXPECT_EQ(steps.opened, 1);
    EXPECT_NE(installed.find(std::string("\"") + CaptureDevices::kConverterName + "\""), std::string::npos)
        << installed;
    EXPECT_EQ(installed.find(kReportedName), std::string::npos) << installed;
}

TEST_F(FirstStartTest, AnAnalogTunerWithoutChannelsGetsTheWizardOnceAndItsSearchOnTheAntenna)
{
    std::vector<std::string> sources;
    std::map<int, bool> visible;
    DialogSteps steps(
        "Assistente al videoregistratore", {[&](HWND dialog) {
            PumpWindowMessages();
            SaveWindowScreenshot(dialog, "recorder-wizard");
            sources = SearchSources(dialog);
            visible = KindControlsShown(dialog);
            EXPECT_NE(DlgItemText(dialog, IDC_VRWIZ_INSTALLED).find(CaptureDevices::kConverterName), std::string::npos)
                << DlgItemText(dialog, IDC_VRWIZ_INSTALLED);
            // Chooses the second source, "Antenna=1". No Cancel follows, as starting the search
            // closes the wizard; the controller is later expected to report input type 1, the item
            // data of that choice.
            SearchOn(dialog, 1);
        }});
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(steps.opened, 1);
    EXPECT_NE(SaveSampleBase.VidRecFlags & VRF_FIRST_START_DONE, 0u);
    EXPECT_EQ(sources, (std::vector<std::string>{"Cavo=0", "Antenna=1"}));
    EXPECT_EQ(visible, (std::map<int, bool>{{IDC_VRWIZ_REGION_TEXT, false},
                                            {IDC_VRWIZ_SATELLITE_TEXT, false},
                                            {IDC_VRWIZ_USE_PRESET, false},
                                            {IDC_VRWIZ_PRESET_LIST, true},
                                            {IDC_VRWIZ_ANALOG_TEXT, true},
                                            {IDC_VRWIZ_SEARCH_SOURCE, true},
                                            {IDC_VRWIZ_CHANNEL_LIST_TEXT, false}}));
    IChannelListWindow* list = recorder->ChannelStore().Dialog();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsVisible()) << "the channel list shows";
    TunerInputType input{};
    ASSERT_EQ(recorder->Controller()->GetTunerInputType(&input), S_OK);
    EXPECT_EQ(int(input), 1) << "the antenna";
    EXPECT_EQ(IsDlgButtonChecked(list->WindowHandle(), IDC_CHANNEL_LIST_ADVANCED), BST_CHECKED)
        << "the channel page opened to run the search";

    // The prepared list of an analog tuner: the channel list shows, no search starts.
    delete recorder;
    // Opening the recorder has set the flag, so it must be cleared for the wizard to come a second
    // time.
    SaveSampleBase.VidRecFlags &= ~VRF_FIRST_START_DONE;
    DialogSteps preset("Assistente al videoregistratore", {[](HWND dialog) {
                           Press(dialog, IDC_VRWIZ_USE_PRESET);
                           if (StillModal(dialog))
                               Press(dialog, IDCANCEL);
                       }});
    recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(preset.opened, 1);
    list = recorder->ChannelStore().Dialog();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ(IsDlgButtonChecked(list->WindowHandle(), IDC_CHANNEL_LIST_ADVANCED), BST_UNCHECKED);

    // Once: the next start asks nothing.
    LeaveRecorderMode(false);
    ASSERT_EQ(GetRecorderWindow(), nullptr);
    recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    // The count still stands at 1 because the flag set by the previous start was left in place
    // this time.
    EXPECT_EQ(preset.opened, 1);

    // The settings left with OK look again: still no channel, so the wizard
    // comes; left with Cancel they do not.
    TempDir records;
    // Stays empty until the settings are left with OK. After a Cancel its being empty shows that
    // this way was not taken, and after OK its count shows whether the wizard came.
    std::optional<DialogSteps> wizardAgain;
    auto closeSettings = [&](UINT button) {
        // The button is captured by value because the returned step runs long after this call has
        // ended, when its parameter no longer exists. The other names are locals of the test and
        // may be held by reference.
        return [&, button](HWND dialog) {
            if (auto* settings = dynamic_cast<CVideoRecorderSettingsDlg*>(CWnd::FromHandlePermanent(dialog)))
                settings->SetRecordFolder(records.Path().string());
            // The wizard's step has to be in place before the OK is sent, since the wizard follows
            // from it. The deque is spelled out because emplace cannot deduce a type from bare
            // braces.
            if (button == IDOK)
                wizardAgain.emplace("Assistente al videoregistratore",
                                    std::deque<DialogSteps::Step>{[](HWND wizard) { Press(wizard, IDCANCEL); }});
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        };
    };
    // The steps are used in order, one per opening: the first press of the set-up button meets
    // Cancel, the second OK.
    DialogSteps settings("Impostazioni: videoregistratore", {closeSettings(IDCANCEL), closeSettings(IDOK)});
    CVideoRecorderBottomBar* bar = recorder->ControlsContainer()->CurrentBar();
    ASSERT_NE(bar, nullptr);
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCRBAR_SETUP, BN_CLICKED), 0);
    EXPECT_EQ(settings.opened, 1);
    EXPECT_FALSE(wizardAgain) << "cancelled, the settings ask nothing";
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VCRBAR_SETUP, BN_CLICKED), 0);
    EXPECT_EQ(settings.opened, 2);
    ASSERT_TRUE(wizardAgain);
    EXPECT_EQ(wizardAgain->opened, 1);
    wizardAgain.reset();
}

TEST_F(FirstStartTest, WithTheDemoVideoTheUserMayWatchItAndOutsideTheTvPageNoWizardComes)
{
    // The presence of this file in the program folder is what makes the first start offer the
    // demo. The other first-start tests have none and go straight to the wizard.
    fs::create_directories(ProgramFolder() + "/Tutorials");
    std::ofstream(ProgramFolder() + "/Tutorials/recorder.wmv") << "demo";
    auto* owned = new TutorialFrame; // a frame deletes itself when its window goes
    TutorialFrame& frame = *owned;
    ASSERT_TRUE(frame.LoadFrame(0));
    // The service takes a lambda without captures, which cannot reach an automatic local. A static
    // pointer can be used inside it without being captured.
    static CFrameWnd* s_frame;
    s_frame = &frame;
    GetMainFrameServices().GetMainFrame = [] { return s_frame; };
    DialogSteps wizard("Assistente al videoregistratore", {[](HWND dialog) { Press(dialog, IDCANCEL); }});
    sink.QueueAnswer(1); // "Visualizza video"
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(ShownTextHas("Hai avviato il videoregistratore per la prima volta."));
    EXPECT_EQ(State(), VRS_MEDIACENTER);
    // The recorder asked the frame exactly once to play the demo. The frame stored the parameters
    // instead of playing, so the recorder waits in the media centre until the test brings the TV
    // page back itself.
    ASSERT_EQ(frame.played.size(), 1u);
    EXPECT_EQ(frame.played[0].first, 1u);
    EXPECT_EQ(frame.played[0].second, RecorderTutorialPath());
    EXPECT_EQ(wizard.opened, 0) << "the demo comes instead";
    // The demo's end brings the TV page back, and with it the wizard.
    recorder->SendMessage(WM_RECORDER_SELECT_SECTION, ID_PAGE_TV);
    EXPECT_EQ(wizard.opened, 1);
    EXPECT_NE(State(), VRS_MEDIACENTER);
    delete recorder;

    // Not on the TV page: the wizard never shows.
    SaveSampleBase.VidRecFlags &= ~VRF_FIRST_START_DONE;
    // Start mode 3 opens the recorder away from the TV page. The flag was cleared again, so the
    // question about the demo returns and is cancelled, and the wizard's count must remain at the
    // 1 it had.
    SaveSampleBase.VidRecMCStartMode = 3;
    sink.QueueAnswer(2); // "Annulla"
    ASSERT_NE(OpenRecorder(), nullptr);
    EXPECT_EQ(wizard.opened, 1);
    delete GetRecorderWindow();
    // The service gets the fixture's frame back before this one is destroyed. In the other order
    // it would go on handing out a pointer to a deleted frame, and the reference here is not
    // usable after DestroyWindow either.
    GetMainFrameServices().GetMainFrame = [] { return static_cast<CFrameWnd*>(s_main); };
    frame.DestroyWindow();
}

// The wizard of a terrestrial tuner without channels: a channel search on the region chosen.
class DigitalFirstStartTest : public OnTsBroadcast<FirstStartTest> {
protected:
    void SetUp() override
    {
        FirstStartTest::SetUp();
        // The broadcast is prepared outside this SetUp, so its error text is examined first. An
        // empty one means there are streams for the tuner below.
        ASSERT_EQ(s_broadcast->Failure(), "");
        SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
        // Created after the base SetUp and before any recorder opens, as the recorder looks for
        // the device named in the ini. That name must be the same constant as the one given to the
        // tuner.
        tuner = std::make_unique<CTransportStreamTuner>(
            TsTunerSetup{s_broadcast->Folder(), DVB_NETWORK_T, TsTunerBroadcast::kTunerName});
        app->WriteIniText("VCR", "VideoDriver", TsTunerBroadcast::kTunerName);
        app->WriteIniText("VCR", "AudioDriver", "");
    }
    // Takes things down in reverse order: the recorder that uses the tuner, then the tuner, then
    // the module folder. The base fixture comes last because the others were built on it.
    void TearDown() override
    {
        if (GetRecorderWindow())
            delete GetRecorderWindow();
        tuner.reset();
        SetModuleLibraryFolder(nullptr);
        FirstStartTest::TearDown();
    }
    std::unique_ptr<CTransportStreamTuner> tuner;
};

TEST_F(DigitalFirstStartTest, ATerrestrialTunerOffersItsRegionsAndSearchesTheOneChosen)
{
    std::vector<std::string> sources;
    std::map<int, bool> visible;
    DialogSteps steps("Assistente al videoregistratore", {[&](HWND dialog) {
                          sources = SearchSources(dialog);
                          visible = KindControlsShown(dialog);
                          // Picks the second region, "Deutschland=1". The last check of the test
                          // follows that 1 through the channel page to the controller's
                          // selectedNetwork.
                          SearchOn(dialog, 1);
                      }});
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(steps.opened, 1);
    EXPECT_EQ(sources, (std::vector<std::string>{"Italia=0", "Deutschland=1"}));
    EXPECT_EQ(visible, (std::map<int, bool>{{IDC_VRWIZ_REGION_TEXT, true},
                                            {IDC_VRWIZ_SATELLITE_TEXT, false},
                                            {IDC_VRWIZ_USE_PRESET, true},
                                            {IDC_VRWIZ_PRESET_LIST, true},
                                            {IDC_VRWIZ_ANALOG_TEXT, false},
                                            {IDC_VRWIZ_SEARCH_SOURCE, true},
                                            {IDC_VRWIZ_CHANNEL_LIST_TEXT, false}}));
    auto* controller = dynamic_cast<CDVBCaptureController*>(recorder->Controller());
    ASSERT_NE(controller, nullptr);
    IChannelListWindow* list = recorder->ChannelStore().Dialog();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ(IsDlgButtonChecked(list->WindowHandle(), IDC_CHANNEL_LIST_ADVANCED), BST_CHECKED);
    EXPECT_EQ(controller->selectedNetwork, 1) << "the channel page took the region chosen";
}

// ---- the tray server ---------------------------------------------------------------------------

std::map<std::string, std::string> ReadTrayIni(const std::string& path)
{
    std::map<std::string, std::string> values;
    // A separate script reads the file, so the program's own ini code does not vouch for itself.
    // It also reports the file's permissions, under the key "mode".
    const CommandResult read = RunPythonScript("tvrecorder/read_media_centre.py", {"ini", path});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    std::istringstream lines(read.output);
    // Each line is split at its first equals sign, so "EventLogPath=/a=b" keeps "/a=b" as the
    // value. Lines without one are passed over.
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

TEST_F(MediaCentreTest, TheTrayIniIsTheUsersAloneAndNamesTheFirstScheduledRecordingsFile)
{
    ASSERT_EQ(WriteTrayServerIni(), 1);
    const std::string ini = TrayServerIniPath();
    EXPECT_EQ(ReadTrayIni(ini), (std::map<std::string, std::string>{
                                    {"mode", "600"}, {"ProgramExe", ""}, {"EventLogPath", ""}, {"UserID", ""}}))
        << "an empty list leaves the three keys empty";

    auto* entry = new struct_ExtendedRecordList;
    entry->pStartTime = CTime(2030, 5, 1, 20, 0, 0);
    entry->pEndTime = CTime(2030, 5, 1, 21, 0, 0);
    entry->pszTitle = "Il film";
    GetScheduledRecordings()->InsertEntry(entry);
    // The same file is written again over the first, empty version. The keys must now be filled
    // and the mode must still be 600.
    ASSERT_EQ(WriteTrayServerIni(), 1);
    const std::map<std::string, std::string> values = ReadTrayIni(ini);
    EXPECT_EQ(values.at("mode"), "600");
    EXPECT_EQ(values.at("ProgramExe"), GetProgramFilePath());
    EXPECT_EQ(values.at("EventLogPath"), GetScheduledRecordings()->RecEventFile());
    EXPECT_NE(values.at("EventLogPath").find("ZQ_RecEventList.log"), std::string::npos);
    EXPECT_FALSE(values.at("UserID").empty());
    EXPECT_NE(fs::path(ini).parent_path(),
              fs::path(GetSpecialFolderPath(CSIDL_COMMON_APPDATA)) / "ORVEX/Common/TrayServer")
        << "not in the folder every user can write";
}

// The main frame's schedule check reads the earliest recording's times.
TEST_F(MediaCentreTest, TheFirstScheduledRecordingsTimesAreTheEarliestEntrys)
{
    int64_t start = 0, end = 0;
    TvRecorderServices& services = GetTvRecorderServices();
    EXPECT_FALSE(services.GetFirstScheduledRecording(&start, &end)) << "an empty list";
    // The later entry is inserted first, so a service that returned whichever entry came first
    // into the list would answer 21:00 instead of 20:00.
    for (int hour : {21, 20}) {
        auto* entry = new struct_ExtendedRecordList;
        entry->pStartTime = CTime(2030, 5, 1, hour, 0, 0);
        entry->pEndTime = CTime(2030, 5, 1, hour, 30, 0);
        GetScheduledRecordings()->InsertEntry(entry);
    }
    ASSERT_TRUE(services.GetFirstScheduledRecording(&start, &end));
    EXPECT_EQ(start, CTime(2030, 5, 1, 20, 0, 0).GetTime());
    // Half an hour is 1800 seconds. Had the end been taken from the other entry, the difference
    // would be 5400.
    EXPECT_EQ(end - start, 30 * 60);
}

TEST_F(MediaCentreTest, TheTrayServerRunsOnlyAsTheProgramFoldersOwnProgramWithItsArgument)
{
    std::string found;
    EXPECT_FALSE(FindTrayServerExe(&found));
    EXPECT_FALSE(StartTrayServer()) << "without a tray server nothing runs";
    const std::string calls = (dir.Path() / "tray-calls.txt").string();
    const std::string program = ProgramFolder() + "/TrayServer";
    std::ofstream(program) << "#!/bin/sh\necho \"[$*]\" >> '" << calls << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(FindTrayServerExe(&found));
    EXPECT_EQ(found, program);
    GetTvRecorderServices().StartRecorderTrayServer();
    GetTvRecorderServices().CloseRecorderTrayServer();
    GetTvRecorderServices().RegisterRecorderTrayServer();
    GetTvRecorderServices().UnregisterRecorderTrayServer();
    auto lines = [&] {
        std::vector<std::string> read;
        std::ifstream in(calls);
        for (std::string line; std::getline(in, line);)
            read.push_back(line);
        return read;
    };
    // The calls start programs of their own, which may still be running when the services return.
    // The test therefore waits for four lines instead of reading the file once.
    ASSERT_TRUE(WaitUntil([&] { return lines().size() == 4; }));
    std::vector<std::string> got = lines();
    // The four programs may finish in any order, so the lines are sorted before they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"[/close]", "[/register]", "[/unregister]", "[]"}));
}

TEST_F(MediaCentreTest, RemoteKeysWithoutClicksCountTheRemoteControlOnceWhenTheRecorderCloses)
{
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    // Adds up all counters whose name begins with this text. rfind with position 0 tries the match
    // at the start alone, so a name that contains the text further on does not count.
    auto count = [] {
        int32_t total = 0;
        for (const auto& [key, counter] : CCRMSession::Counters())
            if (key.rfind("MediaCenter_RemoteControl_IR", 0) == 0)
                total += counter.count;
        return total;
    };
    const int before = count();
    SendMessage(recorder->GetSafeHwnd(), WM_INPUT, 0, 0); // remote input reached the window
    // Three keys against one click, after remote input has reached the window: the keys prevail,
    // and closing the recorder must add exactly one to the counter, not one per key.
    for (int i = 0; i < 3; ++i)
        GetTvRecorderServices().CountKeyPress();
    GetTvRecorderServices().CountLeftClick();
    LeaveRecorderMode(false);
    ASSERT_EQ(GetRecorderWindow(), nullptr);
    EXPECT_EQ(count(), before + 1);

    // The next life starts from nothing: clicks outnumber keys, no count.
    ASSERT_NE(OpenRecorder(), nullptr);
    SendMessage(GetRecorderWindow()->GetSafeHwnd(), WM_INPUT, 0, 0);
    // Had the figures of the first life been kept, there would now be three keys against two
    // clicks and the remote would be counted again. The unchanged total shows that they start from
    // zero.
    GetTvRecorderServices().CountLeftClick();
    LeaveRecorderMode(false);
    EXPECT_EQ(count(), before + 1);
}

// X10 inputs that outnumber the mouse clicks count the X10 remote once as
// the recorder closes; inputs before the recorder started are not its.
TEST_F(MediaCentreTest, X10InputsBeyondTheClicksCountTheX10RemoteOnceWhenTheRecorderCloses)
{
    // The key map can be loaded once the services are installed and its file lies in their folder,
    // hence this order.
    InstallMaintenanceServices();
    std::filesystem::create_directories(GetRemoteControlFolder());
    WriteFileText(GetRemoteControlFolder() + "x10.ini", "[Main]\nType=REMOTE_TYPE_X10\n[CursorUp]\nx10code=up\n");
    CRemoteControlManager* manager = GetRemoteControlManager();
    ASSERT_TRUE(manager && manager->LoadKeyMapByName("x10.ini"));
    auto count = [] {
        int32_t total = 0;
        for (const auto& [key, counter] : CCRMSession::Counters())
            if (key.rfind("MediaCenter_RemoteControl_X10", 0) == 0)
                total += counter.count;
        return total;
    };
    const int before = count();
    {
        // The inner block ends the life of the simulated remote and its source before the manager,
        // which the source was given, is destroyed below.
        CSimulatedRemote remote;
        CX10RemoteControl source(manager, CSimulatedRemote::BridgeSetEventCallback(),
                                 CSimulatedRemote::BridgeReceiverPresent());
        int second = 0;
        // The seconds run on across calls, 10, 15 and 20 for the first three events and 25 and 30
        // for the next two. No two events carry the same time, so none can pass for a repeat of
        // another.
        auto send = [&](int times) {
            for (int i = 0; i < times; ++i, second += 5)
                remote.SendX10Event("recvrf", "up", "0", ("1.1.2024 10:00:" + std::to_string(10 + second)).c_str());
        };
        send(3);
        ASSERT_NE(OpenRecorder(), nullptr);
        send(2);
        GetTvRecorderServices().CountLeftClick();
        LeaveRecorderMode(false);
        EXPECT_EQ(count(), before + 1);

        ASSERT_NE(OpenRecorder(), nullptr);
        // One input against one click is a tie and must not count. If the two inputs and the click
        // of the life before had been kept, it would be three against two and the remote would be
        // counted a second time.
        send(1);
        GetTvRecorderServices().CountLeftClick();
        LeaveRecorderMode(false);
        EXPECT_EQ(count(), before + 1) << "as many clicks as X10 inputs";
    }
    GetMaintenanceServices().DestroyRemoteControlManager();
    RemoveMaintenanceServices();
}

// The media bar's marks of the playbacks used count once each as the recorder closes.
TEST_F(MediaCentreTest, EachPlaybackTheMediaBarSawUsedIsCountedWhenTheRecorderCloses)
{
    // Compares by the beginning of the name, which still keeps the two photo counters apart:
    // "MediaCenter_FotoshowPlayback" and "MediaCenter_FotosPlayback" part after "Fotos", so
    // neither begins with the other.
    auto counted = [](const std::string& name) {
        int32_t total = 0;
        for (const auto& [key, counter] : CCRMSession::Counters())
            if (key.rfind(name, 0) == 0)
                total += counter.count;
        return total;
    };
    const char* const names[] = {"MediaCenter_VideoPlayback", "MediaCenter_AudioPlayback",
                                 "MediaCenter_FotoshowPlayback", "MediaCenter_FotosPlayback"};
    std::map<std::string, int32_t> before;
    for (const char* name : names)
        before[name] = counted(name);
    CRecorder* recorder = OpenRecorder();
    ASSERT_NE(recorder, nullptr);
    // A section of the media centre is selected before the media bar is asked for.
    recorder->SelectMediaCenterSection(6614);
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_NE(bar, nullptr);
    // The marks are set directly, without playing anything, since the test is about what closing
    // the recorder does with them. The bar is not touched again after LeaveRecorderMode.
    bar->m_bVideoPlaybackUsed = true;
    bar->m_bFotosPlaybackUsed = true;
    LeaveRecorderMode(false);
    ASSERT_EQ(GetRecorderWindow(), nullptr);
    std::map<std::string, int32_t> added;
    // Differences are compared because the counters may hold values from earlier tests in the same
    // process. The two unmarked kinds must show 0, so a close that counted every kind would fail.
    for (const char* name : names)
        added[name] = counted(name) - before[name];
    EXPECT_EQ(added, (std::map<std::string, int32_t>{{"MediaCenter_VideoPlayback", 1},
                                                     {"MediaCenter_AudioPlayback", 0},
                                                     {"MediaCenter_FotoshowPlayback", 0},
                                                     {"MediaCenter_FotosPlayback", 1}}));
}

} // namespace
