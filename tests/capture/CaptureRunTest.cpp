// The capture run from the command to the movie: recordings land after the
// movie's video, one movie for all or one each as the user answers, the
// separate sound fitted to the video, the kept capture options, and a
// cancelled capture that deletes or keeps the recorded files.
#include "capture/CaptureRun.h"
#include "capture/RecordItemList.h"

#include "tests/support/ArrangementBuilder.h"
#include "tests/support/DarkeningMainWindow.h"
#include "tests/support/DocumentFixture.h"

#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "editing/EditingInstall.h"
#include "import/DecoderClassIds.h"
#include "import/ReaderFrameBuffer.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/VideoDescription.h"
#include "shell/WorkFolders.h"
#include "video/SceneCutMarkers.h"
#include "video/SourceFrames.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The dialog as the run sees it: its recordings and how it was closed.
class RecordedDialog : public CCaptureDlgBase {
public:
    void SetProject(ProjektInfo* p) override { project = p; }
    INT_PTR DoModal() override
    {
        // Stands for the time the user spends in the open dialog. An empty std::function throws
        // when called, so the test's hook is checked first; the way the dialog closes was fixed
        // beforehand in result.
        if (whileModal)
            whileModal();
        return result;
    }
    int GetCommand() override { return int(ID_CAPTURE_ANALOG); }
    DWORD GetStoredCaptureFlags() override { return storedFlags; }
    int GetRecordedCount() override { return int(items.GetCount()); }
    bool IsBurnRequested() override { return burn; }
    bool GetRecordedItem(int index, RecordItem** item) override { return items.GetItemAt(index, item); }
    bool IsItemRecorded(RecordItem* item) override { return CRecordItemList::IsKind8Item(item); }
    bool GetBurnAfterRecording() override { return burn; }
    int GetBurnDiscType() override { return 0; }

    INT_PTR result = IDOK;
    DWORD storedFlags = 0;
    bool burn = false;
    ProjektInfo* project = nullptr;
    // The list keeps its own reference to each job, so the jobs live as long as this dialog and
    // its list do.
    CRecordItemList items;
    std::function<void()> whileModal;
};

// The dialog the next capture command opens (the run deletes it).
RecordedDialog*& NextDialog()
{
    // The slot is handed out by reference, so a test can fill it and the maker can empty it
    // through the same function.
    static RecordedDialog* next = nullptr;
    return next;
}

std::unique_ptr<CCaptureDlgBase> MakeRecordedDialog(UINT, IUnknown*, const CaptureDialogParameters&, int)
{
    // The exchange empties the slot while the ownership moves to the run. A dialog therefore
    // serves one command only, and TearDown finds null instead of a dialog that is already
    // deleted. With nothing prepared, the maker returns an empty pointer.
    return std::unique_ptr<CCaptureDlgBase>(std::exchange(NextDialog(), nullptr));
}

// The frame service installed in SetUp reads this on each call, so a test changes the movie the
// run sees by assigning here, without installing the service again.
ProjektInfo*& CurrentMovie()
{
    static ProjektInfo* current = nullptr;
    return current;
}

// Backs SettingWord::FactorsFlags for both reading and writing. The value outlasts a single test,
// so the test that checks it assigns it first.
uint32_t& OptionWord()
{
    static uint32_t word = 0;
    return word;
}

// Backs SettingWord::FactorsFlags3. SetWord below ignores that word, so only a test can change it,
// and TearDown sets it back to zero.
uint32_t& ThirdOptionWord()
{
    static uint32_t word = 0;
    return word;
}

// Ties the pieces together: the dialog slot, the current movie and the option words stand in for
// the user interface, while StartCapture and the arrangement code run for real on files in the
// test folder.
class CaptureRunTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        InstallEditingServices();
        // From here on the video capture dialog is made by MakeRecordedDialog, so no real dialog
        // or device takes part.
        SetCaptureDialogMaker(IDD_CAPTURE_VIDEO, &MakeRecordedDialog);
        MainFrameServices& frame = GetMainFrameServices();
        frame.GetCurrentProject = [] { return CurrentMovie(); };
        frame.GetMainScreenMode = [] { return 0; }; // record and import
        // Words other than the two backed ones read as zero, which means all their options are
        // off.
        GetSettingsServices().GetWord = [](SettingWord w) {
            return w == SettingWord::FactorsFlags    ? OptionWord()
                   : w == SettingWord::FactorsFlags3 ? ThirdOptionWord()
                                                     : 0u;
        };
        // Only FactorsFlags is stored; a write to another word is dropped without notice.
        GetSettingsServices().SetWord = [](SettingWord w, uint32_t v) {
            if (w == SettingWord::FactorsFlags)
                OptionWord() = v;
        };
        // The holder owns the movie and movieVip only points into it, so the pointer is good until
        // TearDown resets the holder.
        movieHolder = std::make_unique<ArrangementBuilder>(4);
        movieVip = movieHolder->vip;
        CurrentMovie() = movieVip;
        // Object positions are counted in samples, so at this rate one second is 48000 and the
        // expected values below can be worked out by hand.
        movieVip->pi_Periods = 48000;
    }
    void TearDown() override
    {
        // A dialog that no capture picked up is still owned by the slot and is deleted here. After
        // a normal run the slot is null and the delete does nothing.
        delete std::exchange(NextDialog(), nullptr);
        SetCaptureDialogMaker(IDD_CAPTURE_VIDEO, nullptr);
        // Cleared before the holder goes, so the frame service has no pointer to a destroyed
        // movie.
        CurrentMovie() = nullptr;
        ThirdOptionWord() = 0;
        movieHolder.reset();
        RemoveEditingServices();
        DocumentTest::TearDown();
    }
    // A picture-only clip of the seconds at 25 frames a second.
    std::string VideoClip(const std::string& name, double seconds)
    {
        // Because of -y an existing file of that name is written anew, which the cancel test
        // relies on when its first round has deleted the clip. At 25 frames a second, two seconds
        // make 50 frames.
        const std::string path = dir / ("media/" + name);
        loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc=size=160x120:rate=25:duration=" + std::to_string(seconds), "-c:v", "mjpeg", "-an", path});
        return path;
    }
    // Builds a job as a finished recording would leave it: the first file is also the job's main
    // path, and each file joins the list of physical files. The sound goes into secondPath only.
    // The caller holds one reference and must release it or pass the job to Capture.
    RecordItem* Job(const std::vector<std::string>& files, DWORD flags, const std::string& sound = "")
    {
        auto* job = new RecordItem;
        job->recordFlags = flags;
        // An empty file list gives an empty path, which the description test uses for a job
        // without a file. The size limit cuts a path that is too long and still ends it with a
        // zero.
        std::snprintf(job->filePath, sizeof job->filePath, "%s", files.empty() ? "" : files[0].c_str());
        std::snprintf(job->secondPath, sizeof job->secondPath, "%s", sound.c_str());
        for (const std::string& f : files)
            job->AddPhysFile(f.c_str(), 0);
        job->UpdateFileFlag();
        return job;
    }
    // Opens the capture with the dialog holding the jobs, oldest first.
    bool Capture(std::vector<RecordItem*> jobs, INT_PTR result = IDOK, DWORD storedFlags = 0)
    {
        return CaptureInto(CurrentMovie(), std::move(jobs), result, storedFlags);
    }
    // Runs one whole capture and returns what StartCapture reports. The target stays the current
    // movie afterwards, so a test that passes a local arrangement must put movieVip back before
    // that arrangement is destroyed.
    bool CaptureInto(ProjektInfo* target, std::vector<RecordItem*> jobs, INT_PTR result = IDOK, DWORD storedFlags = 0)
    {
        CurrentMovie() = target;
        auto* dialog = new RecordedDialog;
        dialog->result = result;
        dialog->storedFlags = storedFlags;
        for (RecordItem* job : jobs) {
            dialog->items.AddItem(job);
            // The list has taken its own reference, so the creator's is given up here. The test
            // must not use the jobs after the capture, since they go with the dialog.
            job->Release();
        }
        NextDialog() = dialog;
        return StartCapture(target, ID_CAPTURE_ANALOG, ID_CAPTURE_ANALOG);
    }
    // Collects a track's objects in list order, which the tests read as the order on the timeline.
    // Track 0 holds the picture and track 1 the separate sound. A missing track gives an empty
    // result, so callers check the size or use at().
    static std::vector<PlayListEntry*> Objects(ProjektInfo* p, int track)
    {
        std::vector<PlayListEntry*> out;
        if (SampleInfo* t = GetProjektTrackAt(p, track))
            for (PlayListEntry* o : ObjectsOf(t))
                out.push_back(o);
        return out;
    }

    std::unique_ptr<ArrangementBuilder> movieHolder;
    ProjektInfo* movieVip = nullptr;
};

TEST_F(CaptureRunTest, TwoRecordingsAskWhetherToShareOneMovieAndTheOldestComesFirst)
{
    const std::string first = VideoClip("first.avi", 2), second = VideoClip("second.avi", 1);
    struct Case {
        int answer; // 1 "Allega", 0 "Nuovo film"
        size_t inCurrentMovie;
    };
    // Answer 1 puts both recordings into the current movie, answer 0 leaves only the first there.
    for (const Case c : {Case{1, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.answer);
        // Each round gets a movie of its own, so objects placed by the round before cannot disturb
        // the count.
        ArrangementBuilder current(4);
        current.vip->pi_Periods = 48000;
        sink.Clear();
        // StartCapture asks its question and goes on before it returns, so the answer has to be
        // waiting in the sink beforehand.
        sink.QueueAnswer(c.answer);
        ASSERT_TRUE(CaptureInto(current.vip, {Job({first}, 0), Job({second}, 0)}));
        const auto questions = sink.Events(UiEventKind::TwoButtons);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text,
                  "Le registrazioni devono essere combinate in un filmato,\n o bisogna creare un "
                  "nuovo filmato per ciascuna di esse?");
        EXPECT_EQ(questions[0].firstButton, "Allega");
        EXPECT_EQ(questions[0].secondButton, "Nuovo film");
        const std::vector<PlayListEntry*> placed = Objects(current.vip, 0);
        ASSERT_EQ(placed.size(), c.inCurrentMovie);
        EXPECT_STREQ(placed[0]->ple_PI->pi_FileName, "first.avi") << "the oldest recording first";
        EXPECT_EQ(placed[0]->ple_StartZeit, 0);
        EXPECT_STREQ(current.vip->pi_FileName, "first.MVM") << "the unnamed movie is named after its first recording";
        if (c.inCurrentMovie == 2) {
            EXPECT_EQ(placed[1]->ple_StartZeit, placed[0]->ple_EndZeit) << "after the video end";
            EXPECT_STREQ(placed[1]->ple_PI->pi_FileName, "second.avi");
        } else {
            // The run does not hand back the movie it creates, so both project lists are searched
            // for it. Only movies other than the current one are looked at, and a count of exactly
            // one shows that the recording was neither lost nor placed twice.
            int elsewhere = 0;
            for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
                for (auto* p = FirstEntry<ProjektInfo>(list); p; p = NextEntry(p))
                    if (p != current.vip && p->pi_Kind == PROJEKT_KIND_VIP)
                        for (PlayListEntry* o : Objects(p, 0))
                            elsewhere += std::strcmp(o->ple_PI->pi_FileName, "second.avi") == 0;
            EXPECT_EQ(elsewhere, 1) << "the second recording went into a new movie";
        }
        // The local movie ends with this round, so the shared pointer must leave it first.
        CurrentMovie() = movieVip;
    }

    // The sink still holds the last round's question; without the clearing it would be counted for
    // this capture too.
    sink.Clear();
    ASSERT_TRUE(Capture({Job({first}, 0)}));
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty()) << "one recording asks nothing";
}

TEST_F(CaptureRunTest, SeparateSoundGoesToTheVideoEndAndTheVideoIsFittedToIt)
{
    const std::string before = VideoClip("before.avi", 1);
    ASSERT_TRUE(Capture({Job({before}, 0)}));
    // Taken from the placed object instead of a literal, so the later checks hold even if the
    // clip's length is rounded to a frame.
    const int32_t videoEnd = Objects(movieVip, 0).at(0)->ple_EndZeit;

    const std::string picture = VideoClip("picture.avi", 2);
    // One and a half seconds at 48000 Hz are 72000 samples, shorter than the two-second picture
    // with its 96000. The fitting therefore has to shorten the video by 24000 samples.
    const std::string sound = Tone("sound.wav", 48000, 2, 1.5);
    ASSERT_TRUE(Capture({Job({picture}, CAPTURE_FLAG_SEPARATE_AUDIO, sound)}));
    const std::vector<PlayListEntry*> video = Objects(movieVip, 0);
    ASSERT_EQ(video.size(), 2u);
    PlayListEntry* recorded = video[1];
    EXPECT_EQ(recorded->ple_StartZeit, videoEnd);
    PlayListEntry* audio = nullptr;
    // The name may have been changed on import, so any object whose file name contains "sound" is
    // accepted.
    for (PlayListEntry* o : Objects(movieVip, 1))
        if (std::strcmp(o->ple_PI->pi_FileName, "sound.wav") == 0 || std::strstr(o->ple_PI->pi_FileName, "sound"))
            audio = o;
    ASSERT_NE(audio, nullptr) << "the wave is an audio object of its own";
    EXPECT_EQ(audio->ple_StartZeit, videoEnd);
    // The sound may differ from 72000 by 48 samples, one millisecond. The picture gets no such
    // tolerance in the next check: both must end on the same sample.
    EXPECT_NEAR(audio->ple_EndZeit - audio->ple_StartZeit, 72000, 48);
    EXPECT_EQ(recorded->ple_EndZeit - recorded->ple_StartZeit, audio->ple_EndZeit - audio->ple_StartZeit)
        << "the two seconds of picture are cut to the sound";
    // Zero would mean that neither object is in a group, and two zeros would pass the equality
    // check below, so it is ruled out first.
    EXPECT_NE(recorded->ple_Group, 0);
    EXPECT_EQ(recorded->ple_Group, audio->ple_Group);
    EXPECT_STREQ(audio->ple_PI->pi_ParentVideoFilePath, picture.c_str());
    EXPECT_TRUE(audio->ple_PI->pi_Flags & PI_FLAG_PARENT_VIDEO);
    // Reads the file back from the disk, so the check covers what was written and not just the
    // media in memory.
    const std::string header = tev::test::ReadFileText(MakeSampleFileName(sound.c_str(), 1));
    EXPECT_NE(header.find(picture), std::string::npos) << "the sound's project file names its video";

    // Without the flag the wave stays out of the movie.
    ASSERT_TRUE(Capture({Job({picture}, 0, sound)}));
    // The one wave counted is that of the earlier capture. Had this capture placed its sound as
    // well, the count would be 2.
    int waves = 0;
    for (PlayListEntry* o : Objects(movieVip, 1))
        waves += std::strstr(o->ple_PI->pi_FileName, "sound") != nullptr;
    EXPECT_EQ(waves, 1);
}

TEST_F(CaptureRunTest, TheDevicesScenesBecomeMarkersOfTheRecordingAndItsTakes)
{
    const std::string takes = dir / "Take";
    // The takes folder is moved into the test's own directory, so the run writes nothing into the
    // user's folders and the count below sees only its own files.
    ASSERT_EQ(SetPathSetting(kWorkFolderTakes, nullptr, takes.c_str(), 0), S_OK);
    const std::string clip = VideoClip("scenes.avi", 2);
    RecordItem* job = Job({clip}, CAPTURE_FLAG_DEVICE_SCENES | CAPTURE_FLAG_SCENES_AS_TAKES);
    auto* scene = new SceneMarkerInfo{};
    // A frame at 25 a second lasts 40 ms, and 1010 / 40 = 25.25, so the marker belongs to frame 25
    // at 1000 ms, which is sample 48000.
    const int64_t milliseconds = 1010; // snapped to the frame at 1000 ms
    // The time sits inside a plain byte array, so it is copied in bytewise; a cast pointer would
    // break the aliasing rules. Offset and width must match what the run reads.
    std::memcpy(scene->bytes + 32, &milliseconds, sizeof milliseconds);
    // The marker belongs to the physical file, not to the job, since its time counts from the
    // start of that file. The test does not delete it.
    job->PhysFiles().GetHead()->markers.AddTail(scene);
    ASSERT_TRUE(Capture({job}));
    const std::vector<PlayListEntry*> placed = Objects(movieVip, 0);
    ASSERT_EQ(placed.size(), 1u);
    std::vector<int32_t> cuts;
    // The device's scenes are read from the recording's media, whereas the frame analysis in the
    // next test puts its markers on the movie.
    for (const MarkerListEntry* m : SceneCutMarkersFrom(placed[0]->ple_PI, 0))
        cuts.push_back(m->mle_StartSample);
    EXPECT_EQ(cuts, std::vector<int32_t>{48000});
    EXPECT_TRUE(fs::exists(MakeAvdFileName(clip.c_str(), 1))) << "the description file keeps the scenes";
    int written = 0;
    // The takes lie in a subfolder named after the clip. The iterator throws if that folder is
    // missing, so a run that wrote no takes fails here too. One marker divides the clip in two,
    // hence the two files expected.
    for (const auto& f : fs::directory_iterator(fs::path(takes) / "scenes"))
        written += f.path().extension() == ".tak";
    EXPECT_EQ(written, 2) << "a take for each scene";
}

TEST_F(CaptureRunTest, SceneDetectionRunsOnlyWhenTheFlagsAskForIt)
{
    // One second of red, then one of blue: one cut at 1 s.
    const std::string clip = dir / "media/cut.avi";
    // Two plain colours joined by the concat filter give one hard change of picture, between frame
    // 24 and frame 25, and nothing else that could be taken for a cut.
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=160x120:r=25:d=1", "-f", "lavfi",
                 "-i", "color=blue:s=160x120:r=25:d=1", "-filter_complex", "[0][1]concat=n=2:v=1", "-c:v", "mjpeg",
                 "-an", clip});
    InstallVideoSourceServices(); // the recognition compares the engine's frames
    // The same clip goes through twice. With the first flag only the device's scenes count, and
    // this job has none; with the second the pictures themselves are compared.
    for (DWORD flags : {DWORD(CAPTURE_FLAG_DEVICE_SCENES), DWORD(CAPTURE_FLAG_DETECT_SCENES)}) {
        SCOPED_TRACE(flags);
        ArrangementBuilder target(4);
        target.vip->pi_Periods = 48000;
        // Rate and size equal those of the clip, so a frame of the movie corresponds to a frame of
        // the file.
        target.vip->pi_FrameRate = 25.0;
        target.vip->pi_Res[0] = 160;
        target.vip->pi_Res[1] = 120;
        ASSERT_TRUE(CaptureInto(target.vip, {Job({clip}, flags)}));
        const std::vector<PlayListEntry*> placed = Objects(target.vip, 0);
        ASSERT_EQ(placed.size(), 1u);
        const auto cuts = SceneCutMarkersFrom(target.vip, 1); // the recognition marks the movie
        if (flags == CAPTURE_FLAG_DETECT_SCENES) {
            ASSERT_EQ(cuts.size(), 1u) << "the frame analysis finds the cut";
            // The tolerance is one frame: 48000 / 25 = 1920 samples, so a cut from 46080 to 49920
            // passes.
            EXPECT_NEAR(cuts[0]->mle_StartSample, 48000, 48000 / 25);
        } else {
            EXPECT_TRUE(cuts.empty()) << "the device reported none and nothing was analysed";
        }
        CurrentMovie() = movieVip;
        ClearMixResultCache();
    }
    RemoveVideoSourceServices();
}

TEST_F(CaptureRunTest, MissingFilesAddNothingButTheJobStillCounts)
{
    // One path leads to no file and the other is empty, so both ways of having nothing to import
    // are covered.
    RecordItem* job = Job({dir / "media/none.avi", ""}, 0);
    bool added = false;
    // Two results are kept apart here: the return value says that the job was handled, added says
    // whether anything reached the movie. Only a null job or a null movie makes the return value
    // false.
    EXPECT_TRUE(AddRecordItemToArrangement(job, movieVip, &added, 0, false));
    EXPECT_FALSE(added);
    EXPECT_FALSE(AddRecordItemToArrangement(nullptr, movieVip, &added, 0, false));
    EXPECT_FALSE(AddRecordItemToArrangement(job, nullptr, &added, 0, false));
    job->Release();
    EXPECT_EQ(CountObjects(movieVip), 0);

    // A recording that added nothing does not name an unnamed movie.
    ArrangementBuilder current(4);
    // Copied into a string, because the movie's own buffer would change along with a renaming and
    // then be compared with itself.
    const std::string name = current.vip->pi_FileName;
    ASSERT_TRUE(CaptureInto(current.vip, {Job({dir / "media/none.avi"}, 0)}));
    EXPECT_EQ(std::string(current.vip->pi_FileName), name);
    // The local movie is destroyed when the test body ends, before TearDown clears the pointer.
    CurrentMovie() = movieVip;
}

TEST_F(CaptureRunTest, EachRecordedFilesMediaKeepsTheRecordingsSourceValue)
{
    RecordItem* plain = Job({VideoClip("plain.avi", 1)}, 0);
    // The output for added is optional; null is passed when the caller has no use for it.
    ASSERT_TRUE(AddRecordItemToArrangement(plain, movieVip, nullptr, 0, false));
    plain->Release();
    RecordItem* fromTape = Job({VideoClip("tape1.avi", 1), VideoClip("tape2.avi", 1)}, 0);
    // Set on the job once, yet expected on the media of both its files.
    fromTape->sourceValue = 0x80;
    ASSERT_TRUE(AddRecordItemToArrangement(fromTape, movieVip, nullptr, 0, false));
    fromTape->Release();

    // The objects follow the order of the calls: the plain clip, then the two tape files.
    const std::vector<PlayListEntry*> video = Objects(movieVip, 0);
    ASSERT_EQ(video.size(), 3u);
    EXPECT_EQ(video[0]->ple_PI->pi_RecordingSourceValue, 0u);
    for (PlayListEntry* o : {video[1], video[2]}) {
        SCOPED_TRACE(o->ple_PI->pi_FileName);
        EXPECT_EQ(o->ple_PI->pi_RecordingSourceValue, 0x80u);
        // The plain clip serves as the reference: the source value has a field of its own and must
        // not leak into the video flags.
        EXPECT_EQ(o->ple_PI->pi_VideoFlags, video[0]->ple_PI->pi_VideoFlags) << "the media's own flags are kept";
    }
}

TEST_F(CaptureRunTest, AnMpegFromTapeTakesTheRecordingsDescriptionAndAMarkedFileIsWrittenMarked)
{
    // The five clips end up on the track as 0 and 1 from the tape job, 2 from single, 3 from
    // marked and 4 from plain. The jobs are kept until the end of the test, because the records
    // are compared with their fields.
    RecordItem* fromTape = Job({VideoClip("tape1.avi", 1), VideoClip("tape2.avi", 1)}, CAPTURE_FLAG_MPEG_FROM_DV);
    fromTape->start = 300;
    fromTape->end = 9300;
    std::snprintf(fromTape->text1, sizeof fromTape->text1, "Holiday tape");
    std::snprintf(fromTape->title, sizeof fromTape->title, "tape1");
    std::snprintf(fromTape->text3, sizeof fromTape->text3, "Lake");
    fromTape->tail = 7;
    ASSERT_TRUE(AddRecordItemToArrangement(fromTape, movieVip, nullptr, 0, false));
    // Has both flags, to show that the tape flag wins: the recording gets a description but no
    // marks.
    RecordItem* single = Job({VideoClip("single.avi", 1)}, CAPTURE_FLAG_MPEG_FROM_DV | CAPTURE_FLAG_MARK_DESCRIPTION);
    ASSERT_TRUE(AddRecordItemToArrangement(single, movieVip, nullptr, 0, false));
    RecordItem* marked = Job({VideoClip("marked.avi", 1)}, CAPTURE_FLAG_MARK_DESCRIPTION);
    ASSERT_TRUE(AddRecordItemToArrangement(marked, movieVip, nullptr, 0, false));
    RecordItem* plain = Job({VideoClip("plain.avi", 1)}, 0);
    ASSERT_TRUE(AddRecordItemToArrangement(plain, movieVip, nullptr, 0, false));

    const std::vector<PlayListEntry*> video = Objects(movieVip, 0);
    ASSERT_EQ(video.size(), 5u);
    // Media without a record gives null here, so the tests check the result before using it.
    const auto record = [](PlayListEntry* o) {
        return static_cast<ReaderFrameBuffer*>(o->ple_PI->pi_ReaderFrameBuffer);
    };
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        const ReaderFrameBuffer* r = record(video[i]);
        ASSERT_NE(r, nullptr);
        const RecordingDescription& d = r->rfb_Recording;
        const RecordItem* job = i < 2 ? fromTape : single;
        EXPECT_EQ(r->rfb_ClassId, CLSID_DecoderDv);
        // The tape job has two files, so its flags are 0x1 | 0x10 = 0x11; the job with one file
        // has 0x1 alone.
        EXPECT_EQ(d.flags, i < 2 ? 0x11u : 0x1u) << "0x10 for a recording of several files";
        EXPECT_EQ(d.captureFlags, job->recordFlags);
        EXPECT_STREQ(d.videoPath, job->filePath);
        EXPECT_EQ(d.start, job->start);
        EXPECT_EQ(d.end, job->end);
        EXPECT_STREQ(d.tapeLabel, job->text1);
        EXPECT_STREQ(d.title, job->title);
        EXPECT_STREQ(d.text3, job->text3);
        EXPECT_EQ(d.value, job->tail);
        EXPECT_EQ(d.marks[0] | d.marks[1], 0u) << "an MPEG from tape is not marked";
    }
    EXPECT_TRUE(FileExists(MakeAvdFileName(fromTape->filePath, 1).c_str())) << "a record made is written at once";
    // A job without texts keeps the record's; its path and range always count.
    RecordItem* untitled = Job({}, CAPTURE_FLAG_MPEG_FROM_DV);
    // The job's empty texts leave the label and the third text alone, while its empty path and
    // zero range replace the old values: the end goes from 9300 to 0. The calls with a null media
    // or a null job must change nothing.
    FillDescriptionFromJob(untitled, video[0]->ple_PI);
    FillDescriptionFromJob(untitled, nullptr);
    untitled->Release();
    FillDescriptionFromJob(nullptr, video[0]->ple_PI);
    EXPECT_STREQ(record(video[0])->rfb_Recording.tapeLabel, "Holiday tape");
    EXPECT_STREQ(record(video[0])->rfb_Recording.text3, "Lake");
    EXPECT_STREQ(record(video[0])->rfb_Recording.videoPath, "");
    EXPECT_EQ(record(video[0])->rfb_Recording.end, 0u);

    // The marked file's description is written with its two marks; the
    // object loses its low flags.
    ReaderFrameBuffer written{};
    // Loaded from the file beside the clip, so the marks are checked as they were stored. The tape
    // recording has none although its job asked for marking.
    ASSERT_EQ(LoadVideoDescriptionFile(nullptr, single->filePath, &written), DescriptionLoad::Loaded);
    EXPECT_EQ(written.rfb_Recording.marks[0], 0u);
    ASSERT_EQ(LoadVideoDescriptionFile(nullptr, marked->filePath, &written), DescriptionLoad::Loaded);
    EXPECT_EQ(written.rfb_Recording.marks[0], 1u);
    EXPECT_EQ(written.rfb_Recording.marks[1], 1u);
    EXPECT_EQ(written.rfb_Recording.flags, 0u);
    DeleteReaderFrameBufferBlob(&written);
    const ReaderFrameBuffer* unmarked = record(video[4]);
    // An unmarked clip may have no record at all; if it has one, flags and first mark must be
    // zero.
    EXPECT_TRUE(!unmarked || (unmarked->rfb_Recording.flags | unmarked->rfb_Recording.marks[0]) == 0);
    // Adds flags to whatever the object already has, so that the clearing has bits to remove and a
    // change above the low byte would show.
    const uint32_t flags = video[4]->ple_Flags | PLE_SELECTED | PLE_LOOP_INIT | PLE_CROSSFADE_PREV;
    video[4]->ple_Flags = flags;
    MarkDescription(plain, video[4]);
    EXPECT_EQ(video[4]->ple_Flags, flags & ~0xFFu) << "only the low flag byte goes";
    // The record is fetched again, since the object may have had none before MarkDescription.
    EXPECT_EQ(record(video[4])->rfb_Recording.marks[1], 1u);
    for (RecordItem* job : {fromTape, single, marked, plain})
        job->Release();
}

TEST_F(CaptureRunTest, TheFiveKeptCaptureOptionsLeaveTheRestOfTheOptionWord)
{
    // Starts with two of the kept bits, 0x10 and 0x100, and with 0x1 and the top bit, which belong
    // to other options. Saving 0x25 must clear the first two, set 0x80, 0x200 and 0x400, and leave
    // the others.
    OptionWord() = 0x100 | 0x10 | 0x1 | 0x80000000;
    SaveCaptureOptions(0x25);
    EXPECT_EQ(OptionWord(), 0x80u | 0x200 | 0x400 | 0x1 | 0x80000000);
    // Loading turns the three set bits back into 0x25. The word's own 0x1 is not a capture option
    // and adds nothing to the result.
    EXPECT_EQ(LoadCaptureOptions(), 0x25u);
    OptionWord() = 0x10 | 0x100;
    EXPECT_EQ(LoadCaptureOptions(), DWORD(CAPTURE_FLAG_DEVICE_SCENES | CAPTURE_FLAG_AUDIO_PREVIEW));

    // An OK keeps the dialog's flags for the next run.
    OptionWord() = 0;
    // No recording is needed: closing with OK is enough to store the options, and the run still
    // reports success.
    ASSERT_TRUE(Capture({}, IDOK, CAPTURE_FLAG_SEPARATE_AUDIO | CAPTURE_FLAG_START_TAPE));
    EXPECT_EQ(OptionWord(), 0x200u | 0x400);
}

TEST_F(CaptureRunTest, TheDialogRunsOverTheBrightMainWindowWhichDarkensAgainAsTheUserKeepsIt)
{
    // 0x800 in the third option word is the user's choice of a darkened main window. Both rounds
    // expect a bright window while the dialog is open; they differ only afterwards.
    for (const uint32_t flags3 : {0x800u, 0u}) {
        ThirdOptionWord() = flags3;
        DarkeningMainWindow darkening;
        CWnd* frame = std::exchange(app->m_pMainWnd, &darkening);
        auto* dialog = new RecordedDialog;
        // Starts as true, so the check also fails if the dialog is never shown and the hook does
        // not run.
        bool darkenedDuring = true;
        dialog->whileModal = [&] { darkenedDuring = darkening.HasDarkenWindow(); };
        NextDialog() = dialog;
        StartCapture(movieVip, ID_CAPTURE_ANALOG, ID_CAPTURE_ANALOG);
        // Put back before the checks and before the local window is destroyed, so the application
        // does not point at a dead window.
        app->m_pMainWnd = frame;
        EXPECT_FALSE(darkenedDuring) << flags3;
        EXPECT_EQ(darkening.HasDarkenWindow(), flags3 != 0);
    }
}

TEST_F(CaptureRunTest, ACancelledCaptureDeletesTheRecordingsOrKeepsThemOutOfTheMovie)
{
    for (int answer : {1, 0}) { // 1 "Cancella", 0 "No"
        SCOPED_TRACE(answer);
        // Made again in each round, because the first answer deletes both recordings.
        const std::string video = VideoClip("kept.avi", 1);
        const std::string sound = Tone("kept.wav", 48000, 2, 1);
        const std::string description = MakeAvdFileName(video.c_str(), 1);
        const std::string peaks = MakeH0FileName(sound.c_str(), 1);
        // The text "x" marks the two side files as old: their removal shows in the first round,
        // and a rewritten description can be told from this one in the second.
        tev::test::WriteFileText(description, "x");
        tev::test::WriteFileText(peaks, "x");
        sink.Clear();
        sink.QueueAnswer(answer);
        const std::string gone = dir / "media/gone.avi"; // listed, but no longer on the disk
        // A cancelled dialog makes StartCapture return false whichever way the question about the
        // files is answered.
        EXPECT_FALSE(
            Capture({Job({video, gone}, CAPTURE_FLAG_SEPARATE_AUDIO | CAPTURE_FLAG_CHAPTER_MARKERS, sound)}, IDCANCEL));
        if (answer == 1) {
            EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "a file already gone is no error";
        }
        const auto questions = sink.Events(UiEventKind::TwoButtons);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, "Hai cancellato il dialogo.\nDesideri cancellare i file registrati?");
        EXPECT_EQ(fs::exists(video), answer == 0);
        EXPECT_EQ(fs::exists(sound), answer == 0);
        // This can fail only for answer 1, where the side files must go with the recordings. For
        // answer 0 it leaves open whether the peaks still exist.
        EXPECT_FALSE(fs::exists(peaks) && answer == 1);
        EXPECT_FALSE(fs::exists(description) && answer == 1);
        if (answer == 0) {
            EXPECT_NE(tev::test::ReadFileText(description), "x") << "the kept recording's old description is renewed";
        }
        EXPECT_EQ(CountObjects(movieVip), 0) << "nothing reaches the movie";
    }
    sink.Clear();
    EXPECT_FALSE(Capture({}, IDCANCEL));
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty()) << "nothing recorded, nothing asked";
}

} // namespace
