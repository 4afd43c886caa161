/*
 * The tests treat an image file as CD drive D: and follow a track from its record to a wave
 * project. They first read records, drive indexes, names and numbers, then import tracks and
 * compare the waves' samples with those the fixture put into the image. The last ones cover the
 * failed copy, with its offer to record, and the preview. Drive sources and service hooks outlive
 * a test, so one that sets more than the fixture clears must undo it itself. Answers to questions
 * are queued before the call that asks them.
 */
#include "CdImageFixture.h"

#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "platform/user/Messages.h"

namespace {

TEST_F(CdAudioTracks, TheDrivesRootListsItsTracksAsRecords)
{
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_CDROM);
    CdaRecord record;
    ASSERT_TRUE(ReadCdaRecord("D:\\Track02.cda", &record));
    EXPECT_EQ(record.track, 2);
    // Track 1 fills sectors 0 to 39 of the image, so track 2 starts at 40.
    EXPECT_EQ(record.startSector, 40u);
    EXPECT_EQ(record.sectorCount, 188u);
    EXPECT_NE(record.serial, 0u);
    EXPECT_EQ(std::filesystem::file_size(ToNativePath("D:\\Track01.cda")), uintmax_t(CDA_RECORD_BYTES));
    EXPECT_FALSE(std::filesystem::exists(ToNativePath("D:\\Track03.cda")));
    char name[64];
    ASSERT_TRUE(MakeCdTrackName(name, sizeof name, "D:\\Track02.cda"));
    char expected[64];
    std::snprintf(expected, sizeof expected, "Disc_%08lX_Track_02", static_cast<unsigned long>(record.serial));
    EXPECT_STREQ(name, expected);
    // 75 sectors make a second: 188 * 1000 / 75 is 2506 ms, cut to whole milliseconds. A track
    // without a record gets length 1, not 0.
    EXPECT_EQ(GetCdTrackLength("D:\\Track02.cda"), 188 * 1000 / 75);
    EXPECT_EQ(GetCdTrackLength("D:\\Track09.cda"), 1);
    // The import tells the record from other files by its form.
    HMMIO file = mmioOpen("D:\\Track02.cda", nullptr, MMIO_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(IsCdaFile(file, "D:\\Track02.cda"));
    mmioClose(file, 0);
    EXPECT_EQ(GetImportFileTypeEx("D:\\Track02.cda", __FILE__, __LINE__), IFK_CD_TRACK);
}

// Each CD drive's letter gets the next index in letter order; letters
// beyond z and letters without a drive have none.
TEST_F(CdAudioTracks, TheDriveTableCountsTheDrivesInLetterOrder)
{
    SetCdDriveSource('G', (temp / "disc.cue").c_str());
    // Nothing here writes other.cue: a drive counts once it has a source, whether or not that can
    // be read.
    SetCdDriveSource('E', (temp / "other.cue").c_str());
    BuildCdDriveMap();
    CdDriveInfo info;
    for (const auto& [letter, index] : {std::pair{'D', 0}, {'E', 1}, {'F', -1}, {'G', 2}, {'A', -1}}) {
        SCOPED_TRACE(letter);
        // Cleared for each letter, or a letter without a drive would still show the one found
        // before it.
        info = {};
        EXPECT_EQ(GetCdDriveInfo(&info, letter - 'A'), index);
        EXPECT_EQ(info.letter, index >= 0 ? letter : 0);
    }
    EXPECT_EQ(GetCdDriveInfo(&info, 3), 0);
    EXPECT_EQ(info.source, temp / "disc.cue");
    EXPECT_EQ(GetCdDriveInfo(&info, 26), -1);
    // The info pointer may be null when just the index is wanted; 26 and -1 lie on either side of
    // the 26 letters.
    EXPECT_EQ(GetCdDriveInfo(nullptr, -1), -1);
    // The fixture's TearDown clears D: alone, so E: and G: have to go here, and the map is rebuilt
    // to forget them.
    SetCdDriveSource('E', nullptr);
    SetCdDriveSource('G', nullptr);
    BuildCdDriveMap();
    EXPECT_EQ(GetCdDriveInfo(nullptr, 'G' - 'A'), -1);
}

TEST_F(CdAudioTracks, NamesAndNumbersOfTrackFiles)
{
    // The table asks for the two characters before the last dot, read as a number. Where there are
    // not two, or no dot, the answer is 1; where they are no digits, as "ab" or ".x", it is 0.
    for (const auto& [path, number] : {std::pair{"Track07.cda", 7},
                                       {"D:\\Track12.cda", 12},
                                       {"x.cda", 1},
                                       {"Track", 1},
                                       {"a.b", 1},
                                       {"ab.cda", 0},
                                       {"Track05.x.cda", 0}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(GetCdaTrackNumber(path), number);
    }
    char name[64] = "";
    // Without a record there is no serial, so the name is made from the file name's number alone.
    // Song.cda has no number either and gets no name.
    EXPECT_TRUE(MakeCdTrackName(name, sizeof name, "E:\\Track05.cda")); // no record to read
    EXPECT_STREQ(name, "Track_05");
    EXPECT_FALSE(MakeCdTrackName(name, sizeof name, "E:\\Song.cda"));
    // A record whose serial is 0 names nothing.
    CdaRecord record;
    record.track = 3;
    const std::string zero = temp / "Track03.cda";
    // The temporary stream closes at the end of the statement, so the record is on disk before it
    // is read.
    std::ofstream(zero, std::ios::binary) << MakeCdaFileBytes(record);
    EXPECT_FALSE(MakeCdTrackName(name, sizeof name, zero.c_str()));
    // The same file with a serial gets the full name, which shows that the zero serial alone was
    // the reason for the refusal.
    record.serial = 0x1A2B3C4D;
    std::ofstream(zero, std::ios::binary) << MakeCdaFileBytes(record);
    EXPECT_TRUE(MakeCdTrackName(name, sizeof name, zero.c_str()));
    EXPECT_STREQ(name, "Disc_1A2B3C4D_Track_03");
}

TEST_F(CdAudioTracks, ADamagedRecordIsToldAndRefused)
{
    const std::string path = temp / "Track01.cda";
    // The RIFF size 12 covers "CDDA", "data" and an empty chunk length, so the form is right but
    // no track data follows. The length 20 is given because a plain C string would end at the
    // first zero byte.
    std::ofstream(path, std::ios::binary) << std::string("RIFF\x0c\0\0\0CDDAdata\0\0\0\0", 20);
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(IsCdaFile(file, path.c_str()));
    mmioClose(file, 0);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("danneggiato"), std::string::npos) << boxes[0].text;
    // The import's test of the file says so too, and takes it for no track.
    ClearImportFileInfoCache();
    EXPECT_NE(GetImportFileTypeEx(path.c_str(), __FILE__, __LINE__), IFK_CD_TRACK);
    // The sink keeps its events, so this is the box from IsCdaFile plus one more.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 2u);
    CdaRecord record;
    EXPECT_FALSE(ReadCdaRecord(path.c_str(), &record));
}

TEST_F(CdAudioTracks, AnImportedTrackEqualsItsSectorsAndALoadedOneIsTakenAgain)
{
    // The file requester gives the path of the drive's root folder.
    const std::string native = ToNativePath("D:\\Track02.cda");
    int32_t error = -1;
    ProjektInfo* wave = GetCaptureServices().LoadCdAudioProjekt(native.c_str(), nullptr, &error);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(wave->pi_Flags & PI_FLAG_FROM_CD);
    EXPECT_STREQ(wave->pi_SourceFileName, "D:\\Track02.cda");
    char name[64];
    ASSERT_TRUE(MakeCdTrackName(name, sizeof name, "D:\\Track02.cda"));
    const std::string file = (temp.Path() / "waves" / (std::string(name) + ".WAV")).string();
    const std::string raw = temp / "two.raw";
    std::ofstream(raw, std::ios::binary).write(two.data(), std::streamsize(two.size()));
    const auto compared = tev::test::RunPythonScript("import/compare_wave_pcm.py", {file, raw, "2", "0"});
    // 188 sectors of 588 stereo frames are 110544 frames.
    EXPECT_NE(compared.output.find("channels=2 rate=44100 frames=110544"), std::string::npos) << compared.output;
    EXPECT_NE(compared.output.find("equal=1"), std::string::npos) << compared.output;

    // The disc is gone, but the loaded wave project of the track's length
    // (within a second) is taken; one a second off is not, and as its wave
    // file is there the user is asked for a name (here: cancelled).
    SetCdDriveSource('D', nullptr);
    const int32_t size = wave->pi_Size;
    for (const auto& [offMs, taken] : {std::pair{999, true}, {-999, true}, {1000, false}}) {
        SCOPED_TRACE(offMs);
        // Each offset is applied to the saved size, so the passes do not add up. At 44100 Hz, 999
        // ms are 44055 frames and still match, while 1000 ms are 44100 and do not.
        wave->pi_Size = size + int32_t(int64_t(offMs) * wave->pi_Periods / 1000);
        error = -1;
        EXPECT_EQ(ImportCdTrack("D:\\Track02.cda", nullptr, &error), taken ? wave : nullptr);
        EXPECT_EQ(error, taken ? 0 : 12);
    }
    // A loaded project without a rate has no length to compare.
    wave->pi_Size = size;
    wave->pi_Periods = 0;
    EXPECT_EQ(ImportCdTrack("D:\\Track02.cda", nullptr, &error), nullptr);
}

TEST_F(CdAudioTracks, ATrackWhoseRecordCannotBeReadIsCopiedByItsFileName)
{
    // Just the record in the drive's root is damaged; the image stays whole. The copy therefore
    // still finds track 2 by the number in the file name, and the wave is named without a serial.
    std::ofstream(ToNativePath("D:\\Track02.cda"), std::ios::binary | std::ios::trunc)
        << std::string("RIFF\x0c\0\0\0CDDAdata\0\0\0\0", 20);
    int32_t error = -1;
    ASSERT_NE(ImportCdTrack("D:\\Track02.cda", nullptr, &error), nullptr);
    EXPECT_EQ(error, 0);
    const std::string file = (temp.Path() / "waves" / "Track_02.WAV").string();
    const std::string raw = temp / "two.raw";
    std::ofstream(raw, std::ios::binary).write(two.data(), std::streamsize(two.size()));
    const auto compared = tev::test::RunPythonScript("import/compare_wave_pcm.py", {file, raw, "2", "0"});
    EXPECT_NE(compared.output.find("equal=1"), std::string::npos) << compared.output;
}

TEST_F(CdAudioTracks, TheFailedCopyOffersTheRecordingAndLeavesNoWave)
{
    SetCdDriveSource('D', (temp / "missing.cue").c_str());
    sink.QueueAnswer(0); // "Annulla" to the recording
    int32_t error = 0;
    EXPECT_EQ(ImportCdTrack("D:\\Track02.cda", nullptr, &error), nullptr);
    EXPECT_NE(error, 0);
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    // The wave begun for the copy must not stay behind, or a later import would find a file of
    // that name.
    EXPECT_TRUE(std::filesystem::is_empty(temp / "waves"));

    // "Registra..." opens the record window for the drive's own playback.
    static uint32_t word = 0x1000;
    static std::vector<unsigned> commands;
    SettingsServices& settings = GetSettingsServices();
    settings.GetWord = [](SettingWord which) { return which == SettingWord::FactorsFlags ? word : 0u; };
    settings.SetWord = [](SettingWord which, uint32_t value) {
        if (which == SettingWord::FactorsFlags)
            word = value;
    };
    GetMainFrameServices().PostToMainFrame = [](uint32_t message, uintptr_t command, intptr_t) {
        if (message == WM_COMMAND)
            commands.push_back(unsigned(command));
    };
    sink.QueueAnswer(1);
    EXPECT_EQ(ImportCdTrack("D:\\Track02.cda", nullptr, &error), nullptr);
    // Bit 0x10 is added and the 0x1000 set before is kept, so the flags word is changed and not
    // replaced.
    EXPECT_EQ(word, 0x1010u);
    EXPECT_EQ(commands, std::vector<unsigned>{33192});
    // The service tables outlive this test; a hook left in place would answer for the tests after
    // it.
    settings.GetWord = nullptr;
    settings.SetWord = nullptr;
    GetMainFrameServices().PostToMainFrame = nullptr;
}

TEST_F(CdAudioTracks, PlayingATrackOfAnImageIsThePreviewAndTogglesOff)
{
    VirtualAudio audio;
    EXPECT_TRUE(MCI::Stop()) << "nothing plays";
    EXPECT_TRUE(ToggleCdTrack("D:\\Track01.cda"));
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(PlayUnits[0].pu_SourceKind, PU_SOURCE_CD_PREVIEW);
    // The same track in other letter case must count as the one playing, or this call would start
    // it again instead of stopping it.
    EXPECT_FALSE(ToggleCdTrack("d:\\track01.CDA"));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_TRUE(MCI::Play("D:\\Track02.cda"));
    GetCaptureServices().StopAudioCd();
    EXPECT_FALSE(IsPlaying(nullptr, 0));
}

} // namespace
