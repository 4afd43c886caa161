// Inserting audio files into a movie: the chosen files go to the end of the
// fifth track, and the last one ends with the first track's last object:
// looped when it is shorter, cut when it is longer.
#include "tests/support/DocumentFixture.h"

#include "shell/ArrangementCommands.h"

#include "import/ImportFileFilters.h"
#include "model/PlayListEntry.h"
#include "model/ProjectAccessors.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "audio/RequesterServices.h"

#include <string>
#include <vector>

namespace {

// Builds a movie whose first track holds one picture object, which sets the end that inserted
// audio is fitted to. The fixture deletes the picture sample itself, and its teardown empties the
// file dialog slots so that the next test starts without a dialog.
class InsertAudioFilesTest : public DocumentTest {
protected:
    void TearDown() override
    {
        GetRequesterServices().AskFileNameEx = nullptr;
        GetRequesterServices().AskFileNames = nullptr;
        if (picture)
            DeleteSample(nullptr, picture);
        DocumentTest::TearDown();
    }
    // A picture object on the first track from 0 to `end`.
    void AddPicture(ProjektInfo* movie, int32_t end)
    {
        if (picture)
            DeleteSample(nullptr, picture); // its movie is closed
        NewSampleParams record;
        record.Init();
        record.nsp_MediaFlags = MF_PICTURE | MF_TRACK;
        record.nsp_Length = end;
        picture = CreateSample(nullptr, &record, nullptr, false);
        // Replaces the flags used for creation, so MF_TRACK does not stay on the finished sample.
        picture->si_MediaFlags = MF_PICTURE;
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_SI = picture;
        LockSample(picture);
        // Time and sample ends are all the same value, so the object shows the whole picture
        // unshifted.
        o->ple_EndZeit = o->ple_TempEndZeit = o->ple_EndSample = o->ple_OrigEndSample = end;
        InsertObjectSorted(o, FirstEntry<SampleInfo>(&movie->pi_SampleInfoList), true);
    }
    // Static because the replaced dialog function captures nothing and has to find the file names
    // somewhere.
    static inline std::vector<std::string> chosen;
    SampleInfo* picture = nullptr;
};

TEST_F(InsertAudioFilesTest, LastFileEndsWithThePictureTrack)
{
    static std::string title;
    GetRequesterServices().AskFileNames = [](std::vector<std::string>* files, const char* asked, const char*,
                                             const char*, const char*, DWORD, void*) {
        title = asked ? asked : "";
        *files = chosen;
        // A result of 1 stands for a confirmed dialog.
        return 1;
    };
    struct Case {
        double seconds;
        bool looped;
    };
    // The picture ends after four seconds. At a rate of 48000, for example, that is 192000
    // samples: a tone of 2 seconds has 96000 and must be looped to get there, one of 6 seconds has
    // 288000 and is cut.
    for (const Case& c : {Case{2.0, true}, Case{6.0, false}}) {
        SCOPED_TRACE(c.seconds);
        // The movie of the previous case has to be closed before AddPicture deletes the sample
        // that its object used.
        GetProjectDocTemplate()->CloseAllDocuments(TRUE);
        ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        ASSERT_NE(movie, nullptr);
        ASSERT_GE(movie->pi_SampleInfoCount, 5);
        const int32_t end = 4 * movie->pi_Periods;
        AddPicture(movie, end);
        chosen = {Tone("tone" + std::to_string(c.seconds) + ".wav", movie->pi_Periods, 2, c.seconds)};
        // Taken after the picture is in place, so the one additional copy expected below belongs
        // to the insertion alone.
        const int32_t undoCopies = movie->pi_UndoPICount;

        InsertAudioFiles(movie);
        // Tracks count from 0 here, so 4 is the fifth.
        PlayListEntry* audio = GetLastObjectOnTrack(movie, 4);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->ple_StartZeit, 0);
        EXPECT_EQ(audio->ple_EndZeit, end);
        EXPECT_EQ((audio->ple_Flags & PLE_LOOP_INIT) != 0, c.looped);
        if (!c.looped) {
            EXPECT_EQ(audio->ple_EndSample - audio->ple_StartSample, end) << "the material is cut with the end";
        }
        EXPECT_EQ(movie->pi_UndoPICount, undoCopies + 1);
        EXPECT_EQ(title, "Scegli file audio...");
    }
}

TEST_F(InsertAudioFilesTest, CancelledDialogChangesNothing)
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    // Kept for comparison: a cancelled dialog must not leave an undo step that undoes nothing.
    const int32_t undoCopies = movie->pi_UndoPICount;
    InsertAudioFiles(movie); // no dialog installed: cancelled
    EXPECT_EQ(GetLastObjectOnTrack(movie, 4), nullptr);
    EXPECT_EQ(movie->pi_UndoPICount, undoCopies);
}

} // namespace
