/*
 * Builds a small arrangement in memory and checks how the denoiser panel cuts a noise sample out
 * of an object, learns a print from it and saves it. The fixture links a source file, an object
 * and a track into the arrangement and hands that to the panel; a test then puts the stage's
 * compound into the object's chain, sets a length and grabs at a position. Results are read back
 * from the grabbed project, the print list, the parameter buffers and the files in the prints
 * folder. The fixture starts with an empty chain slot, so a test that grabs by position must fill
 * it first. Other tests reach the same grab through the denoiser effect and its advanced dialog,
 * or check the excerpt and spectrum helpers directly.
 */
#include "DialogScripts.h"
#include "Flags2InMemory.h"
#include "InstalledSkin.h"
#include "NoisePrintFolder.h"

#include "restoration/DspFXObject.h"
#include "restoration/FilterPresets.h"
#include "restoration/SectionAnalysis.h"
#include "restoration/cleaning/DenoiserAdvancedDialog.h"
#include "restoration/cleaning/DenoiserPresets.h"

#include "core/MainFrameServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ViewServices.h"
#include "tests/support/KeptServiceTables.h"

#include "audio/RequesterServices.h"
#include "audio/VPointer.h"
#include "import/FileKinds.h"
#include "platform/profile/Profile.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/PathNames.h"
#include "projectfiles/MediaProjects.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <vector>

namespace {

// An arrangement of one object at frame 1000 playing three seconds of a
// noise file from its frame 500, with the stage's compound in its chain.
class NoiseSampleGrabTest : public NoisePrintFolderTest {
protected:
    // Runs after the base set-up, which provides the panel, the stage and the prints folder used
    // here. The track and the object are fixture members linked into the lists by address, so a
    // test can change the object's fields afterwards and the arrangement sees it.
    void SetUp() override
    {
        NoisePrintFolderTest::SetUp();
        source = LoadAudioFileAsSample(MakePrint("Source.WAV", 44100, 4.0).c_str(), false, 0, false);
        ASSERT_NE(source, nullptr);
        NewList(&arrangement.pi_SampleInfoList, &arrangement.pi_SampleInfoCount);
        arrangement.pi_Kind = PROJEKT_KIND_VIP;
        arrangement.pi_Periods = 44100;
        arrangement.RangeInfo.ri_Right = arrangement.pi_Size = 200000;
        NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
        AddTailNode(&arrangement.pi_SampleInfoList, &track, &arrangement.pi_SampleInfoCount, 0);
        object.ple_PI = source;
        object.ple_SI = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
        object.ple_StartZeit = 1000;
        // The object covers arrangement frames 1000 to 133300 and source frames 500 to 132800,
        // both ends exclusive. An arrangement position p therefore plays source frame p - 1000 +
        // 500 while the rate factor leaves the speed alone.
        object.ple_EndZeit = 1000 + 3 * 44100;
        object.ple_StartSample = 500;
        object.ple_EndSample = 500 + 3 * 44100;
        // Points at the fixture's array, not at a compound: writing chains[0] later changes the
        // object's chain at once. The count is 1 even while the slot is null, which stands for an
        // object that does not hold the denoiser.
        object.ple_AudioFX = chains;
        object.ple_AudioFXCount = 1;
        AddTailNode(&track.si_PlayListEntryList, &object, &track.si_PlayListEntryCount, 0);
        panel->m_pProject = &arrangement;
    }
    // Drops the grab before the base class tears down, the reverse of the set-up order.
    void TearDown() override
    {
        panel->ReleaseTempNoiseSample();
        NoisePrintFolderTest::TearDown();
    }
    // Reads `count` values of the project's first track, starting at frame `from`. They are cut to
    // whole numbers so that two stretches can be compared as integer vectors. A project without a
    // track does not fit here, as the first entry is used unchecked.
    static std::vector<int> Frames(ProjektInfo* p, int64_t from, int count)
    {
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        VPointer* r = CreateVPointerForSample(s, from, VP_READ, __FILE__, __LINE__);
        std::vector<int> values;
        for (int i = 0; i < count; ++i)
            values.push_back(int(ReadSampleAsFloat(r)));
        FreeVPointer(r, __FILE__, __LINE__);
        return values;
    }
    // Parameter 4 chooses between the automatic length (1) and the given one (0); parameter 3
    // holds the given length in 1/10000 s. With the flag at 1 the length has no effect on the
    // result.
    void SetLength(float autoFlag, float length) const
    {
        stage->Denoiser()->SetParameterValueById(4, autoFlag, false);
        stage->Denoiser()->SetParameterValueById(3, length, false);
    }
    ProjektInfo* source = nullptr;
    ProjektInfo arrangement{};
    SampleInfo track{};
    PlayListEntry object{};
    void* chains[1] = {nullptr};
};

} // namespace

TEST_F(NoiseSampleGrabTest, TheGrabCopiesTheLengthAtThePositionAndBecomesTheLearnedPrint)
{
    KeptServiceTables kept;
    // Static so that the lambda below can use it without a capture. It outlives the test, hence
    // the clear before use when the test is repeated in one process.
    static std::vector<ProjektInfo*> reset;
    reset.clear();
    GetViewServices().ResetViewScrollPositions = [](ProjektInfo* p) { reset.push_back(p); };
    chains[0] = stage->compound;
    struct Case {
        float autoFlag, length;
        int64_t frames;
    };
    // "Length" in 1/10000 s, raised to 1000 at least; 0.25 s automatic.
    for (const Case& c : {Case{0, 500, 4410}, Case{0, 25000, 110250}, Case{1, 500, 11025}}) {
        SCOPED_TRACE(c.length);
        SetLength(c.autoFlag, c.length);
        // Position 3000 is 2000 frames into the object, so the copy begins at source frame 500 +
        // 2000 = 2500, where the comparison below starts reading.
        panel->GrabNoiseSampleAt(stage->Denoiser(), 3000);
        ProjektInfo* grabbed = panel->m_pTempNoiseSample;
        ASSERT_NE(grabbed, nullptr);
        EXPECT_EQ(panel->m_pNoiseSample, grabbed);
        // A length of 500 is raised to 1000, that is 0.1 s or 4410 frames; 25000 is 2.5 s or
        // 110250 frames; the automatic 0.25 s is 11025.
        EXPECT_EQ(grabbed->pi_Size, c.frames);
        EXPECT_STREQ(grabbed->pi_InitialFileName, "NoisePrint");
        EXPECT_EQ(Frames(grabbed, 0, 64), Frames(source, 2500, 64));
        ASSERT_FALSE(reset.empty());
        EXPECT_EQ(reset.back(), grabbed) << "the grab's views start at its beginning";
    }
    EXPECT_EQ(PrintName(), "NoisePrint");
    // Searching from -1 starts at the top of the list; the entry is still the first one after
    // three grabs.
    EXPECT_EQ(panel->m_NoisePrintList.FindStringExact(kNoisePrintListId, -1, "NoisePrint"), 0);
    const float* print = stage->Parameters().GetDenoiserBufferById(14, 1024);
    EXPECT_GT(std::accumulate(print, print + 1024, 0.0f), 0.0f);
    CAudioHost& host = CAudioHost::Program();
    // The grab has to hand the host back in its idle condition: state 1, the run state, is set
    // again and the other two are zero.
    EXPECT_EQ(host.GetGlobalState(0), 0);
    EXPECT_EQ(host.GetGlobalState(1), 1);
    EXPECT_EQ(host.GetGlobalState(2), 0);
}

// Escape during the copy clears the host's run state: the grab and its
// files go, at the movie's rate and at another one.
TEST_F(NoiseSampleGrabTest, ACancelledGrabLeavesNoSampleAndNoFiles)
{
    KeptServiceTables kept;
    // Plays the part of Escape: the run state is cleared when the progress display closes, so the
    // grab finds itself cancelled after its copying has begun.
    GetRequesterServices().ProgressClose = [] { CAudioHost::Program().SetGlobalState(1, 0); };
    chains[0] = stage->compound;
    SetLength(0, 1000);
    // The factor 1 takes the plain copy; 44100/48000 = 0.91875 makes the grab go through the rate
    // conversion, which has a temporary file of its own to remove.
    for (const float factor : {1.0f, 44100.0f / 48000.0f}) {
        SCOPED_TRACE(factor);
        object.ple_Tsps.ts_RateFactor = factor;
        panel->GrabNoiseSampleAt(stage->Denoiser(), 3000);
        EXPECT_EQ(panel->m_pTempNoiseSample, nullptr);
        EXPECT_EQ(FindNoiseSample(0), nullptr);
        for (const auto& entry : std::filesystem::directory_iterator(prints))
            EXPECT_EQ(entry.path().stem().string().find("Noise"), std::string::npos) << entry.path();
        // The run state must be back at 1, or the next grab would begin as a cancelled one.
        EXPECT_EQ(CAudioHost::Program().GetGlobalState(1), 1);
    }
}

TEST_F(NoiseSampleGrabTest, NoObjectOrARangePastTheObjectGrabsNothing)
{
    chains[0] = stage->compound;
    // The automatic length needs 11025 frames. The first position below leaves 100 before the
    // object's end, and the range's left end is 0, before the object starts at 1000.
    SetLength(1, 0);
    // Past the object's end; a negative position means the range's left end.
    for (int32_t position : {int32_t(1000 + 3 * 44100 - 100), -1}) {
        SCOPED_TRACE(position);
        panel->GrabNoiseSampleAt(stage->Denoiser(), position);
        EXPECT_EQ(panel->m_pNoiseSample, nullptr);
        EXPECT_EQ(PrintName(), "NoisePrint");
    }
    // Only the position without an object has the message.
    const std::vector<UiEvent> events = sink.Events();
    ASSERT_EQ(std::count_if(events.begin(), events.end(), [](const UiEvent& e) { return e.kind == UiEventKind::Box; }),
              1);
    // An object whose chains do not hold this denoiser is not grabbed from.
    chains[0] = nullptr;
    // The same position is grabbed successfully in other tests, so the empty chain slot is what
    // refuses it here.
    panel->GrabNoiseSampleAt(stage->Denoiser(), 3000);
    EXPECT_EQ(panel->m_pNoiseSample, nullptr);
}

TEST_F(NoiseSampleGrabTest, AGrabbedSampleSavedAsDefaultIsListedWithItsAdditions)
{
    chains[0] = stage->compound;
    CAudioEffect* denoiser = stage->Denoiser();
    EXPECT_EQ(panel->SaveDefaultNoisePrint(denoiser), 0); // no sample in use
    SetLength(0, 5000);
    panel->GrabNoiseSampleAt(denoiser, 3000);
    ASSERT_NE(panel->m_pNoiseSample, nullptr);
    // Changed after the grab: the additions file must hold the value at the time of saving, not at
    // the time of grabbing.
    denoiser->SetParameterValueById(0, 17.0f, false);
    EXPECT_EQ(panel->SaveDefaultNoisePrint(denoiser), 1);
    const std::string wave = (prints / "Default.WAV").string();
    const auto frames = tev::test::RunCommand({"soxi", "-V1", "-s", wave});
    // A length of 5000 is 0.5 s, 22050 frames at 44.1 kHz.
    EXPECT_EQ(frames.output, "22050\n") << frames.output;
    // The fallback is 0, so reading 17 proves the key was written.
    EXPECT_EQ(GetPrivateProfileInt("NoiseSampleAdditions", "NoiseLevel", 0, (prints / "Default.nsa").c_str()), 17u);
    const int selected = panel->m_NoisePrintList.GetCurSel(kNoisePrintListId);
    ASSERT_GE(selected, 0);
    EXPECT_STREQ(panel->m_NoisePrintList.GetAt(selected), "Default");
    EXPECT_EQ(PrintName(), "Default") << "the saved default print is the one in use";
    // The default print in use cannot be written over itself.
    Select("Default");
    ASSERT_NE(panel->LoadNoisePrintFile(), nullptr);
    EXPECT_EQ(panel->SaveDefaultNoisePrint(denoiser), 0);
    const std::vector<UiEvent> events = sink.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, UiEventKind::Box);
}

// The object the grab works on also carries the FFT filter whose clone
// preset measures it.
TEST_F(NoiseSampleGrabTest, TheFilterMeasuresItsObjectFromItsStartAfterAsking)
{
    KeptServiceTables kept;
    static ProjektInfo* current;
    current = &arrangement;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    CAudioEffect* filter = stage->Filter();
    stage->Parameters().SetOwnerEffect(filter);                           // as the filter's preset commands do
    // The chain slot is still null here. The result -1 is distinct from the 0 that a declined
    // question gives below.
    EXPECT_EQ(AnalyseObjectAtCursor(stage->Engine(), filter, false), -1); // no object holds it
    chains[0] = stage->compound;
    const float* spectrum = stage->Parameters().GetFilterBufferById(29, 2048);
    ASSERT_NE(spectrum, nullptr);
    // Twenty seconds do not fit from the cursor: the user is asked.
    sink.QueueAnswer(IDNO);
    EXPECT_EQ(AnalyseObjectAtCursor(stage->Engine(), filter, true), 0);
    // After a "no" the spectrum must still be all zeros, which also makes the sum after the "yes"
    // proof of a fresh measurement.
    EXPECT_EQ(std::accumulate(spectrum, spectrum + 1024, 0.0f), 0.0f);
    sink.QueueAnswer(IDYES);
    EXPECT_EQ(AnalyseObjectAtCursor(stage->Engine(), filter, true), 1);
    EXPECT_GT(std::accumulate(spectrum, spectrum + 1024, 0.0f), 0.0f);
    EXPECT_FALSE(MatchSpectrum(spectrum, spectrum, nullptr, 0.0f));
}

TEST_F(NoiseSampleGrabTest, AWholeSourceProjectBecomesTheLearnedPrint)
{
    // Given a project, the grab takes all of it and ignores the object's own stretch: frame 1000
    // of the grab is frame 1000 of the source, without the object's offset of 500. It also works
    // with the chain slot left empty.
    panel->GrabNoiseSample(source, &object);
    ProjektInfo* grabbed = panel->m_pTempNoiseSample;
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->pi_Size, source->pi_Size);
    EXPECT_STREQ(grabbed->pi_InitialFileName, "NoisePrint");
    EXPECT_EQ(Frames(grabbed, 1000, 64), Frames(source, 1000, 64));
    EXPECT_EQ(PrintName(), "NoisePrint");
}

TEST_F(NoiseSampleGrabTest, AnExcerptLiesInsideTheObjectsSourceAndItsSpectrumIsRead)
{
    const int64_t end = object.ple_EndSample;
    // The end is exclusive, at 132800. Starting at 131801, 1000 frames would reach 132801 and are
    // refused; starting at 131800 they just fit.
    EXPECT_EQ(CreateSampleFromObjectRange(&object, end - 999, 1000), nullptr); // one frame past the end
    // Frame 499 exists in the source file but lies before the object's part of it, so the object
    // sets the limit, not the file.
    EXPECT_EQ(CreateSampleFromObjectRange(&object, object.ple_StartSample - 1, 1000), nullptr);
    ProjektInfo* excerpt = CreateSampleFromObjectRange(&object, end - 1000, 1000); // ends at the end
    ASSERT_NE(excerpt, nullptr);
    EXPECT_EQ(excerpt->pi_Size, 1000);
    EXPECT_EQ(Frames(excerpt, 0, 64), Frames(source, end - 1000, 64));

    // The filler -5 shows whether the buffer was touched: a null sample must return false and
    // leave it as it was.
    std::vector<float> spectrum(2048, -5.0f);
    EXPECT_FALSE(ReadDspParameterSet(nullptr, spectrum.data(), 2048));
    EXPECT_EQ(spectrum, std::vector<float>(2048, -5.0f));
    EXPECT_TRUE(ReadDspParameterSet(excerpt, spectrum.data(), 2048));
    EXPECT_GT(std::accumulate(spectrum.begin(), spectrum.begin() + 1024, 0.0f), 0.0f);
    // The excerpt belongs to the caller, who closes it.
    CloseProjekt(excerpt);
}

// A 44.1 kHz object in a 48 kHz movie plays its frames 48/44.1 times as
// long: the grab holds them resampled at the movie's rate, so the print is
// of the noise the denoiser hears, at the frequencies it hears it.
TEST_F(NoiseSampleGrabTest, AGrabFromARateAdaptedObjectRunsAtTheRateTheObjectPlaysAt)
{
    arrangement.pi_Periods = 48000;
    // Source frames consumed per movie frame: 0.91875.
    object.ple_Tsps.ts_RateFactor = 44100.0f / 48000.0f;
    chains[0] = stage->compound;
    SetLength(0, 1000);
    // Each way a sample holds its values: bytes, shorts, and four bytes for
    // 24-bit and float samples.
    struct Format {
        const char *encoding, *bits;
        int bytes;
    };
    // The last number is the bytes per value in the saved file, so 24-bit has 3 here although it
    // takes four in memory.
    for (const Format format : {Format{"unsigned-integer", "8", 1}, Format{"signed-integer", "16", 2},
                                Format{"signed-integer", "24", 3}, Format{"floating-point", "32", 4}}) {
        SCOPED_TRACE(format.bits);
        const std::string tone = dir / (std::string("Tone") + format.bits + ".wav");
        loader::Run({"sox", "-R", "-n", "-r", "44100", "-c", "1", "-e", format.encoding, "-b", format.bits, tone,
                     "synth", "4", "sine", "1000", "vol", "0.5"});
        ProjektInfo* toneSource = LoadAudioFileAsSample(tone.c_str(), false, 0, false);
        ASSERT_NE(toneSource, nullptr);
        // The project and its track entry have to be exchanged together, or the object would name
        // one source and read another.
        object.ple_PI = toneSource;
        object.ple_SI = FirstEntry<SampleInfo>(&toneSource->pi_SampleInfoList);
        panel->GrabNoiseSampleAt(stage->Denoiser(), 3000);
        ProjektInfo* grabbed = panel->m_pTempNoiseSample;
        ASSERT_NE(grabbed, nullptr);
        // 0.1 s of the object is 4051 source frames, played as 4409 at 48 kHz.
        EXPECT_EQ(grabbed->pi_Periods, 48000);
        // The numbers follow from the factor: 4410 x 0.91875 = 4051.7, cut to 4051, and 4051 /
        // 0.91875 = 4409.25, cut to 4409.
        EXPECT_EQ(grabbed->pi_Size, 4409);
        for (const auto& entry : std::filesystem::directory_iterator(prints))
            EXPECT_NE(entry.path().stem(), kTemporaryNoiseSample) << "the copy before the conversion is gone";
        const std::string temporary = prints / (std::string(kTemporaryNoiseSample) + ".WAV");
        EXPECT_EQ(FindWaveProjektBySourceName(temporary.c_str(), nullptr), nullptr) << "and so is its project";
        // A lower bound, since the file has a header besides its values; for 24-bit it is 4409 x 3
        // = 13227 bytes.
        EXPECT_GE(std::filesystem::file_size(prints / "NoiseSample.WAV"), 4409u * format.bytes)
            << "the grab is saved while it is in use";
        // Written out as the default print, the grab holds the tone at 1 kHz.
        ASSERT_EQ(panel->SaveDefaultNoisePrint(stage->Denoiser()), 1);
        const std::string wave = prints / "Default.WAV";
        const auto frames = tev::test::RunCommand({"soxi", "-V1", "-s", wave});
        EXPECT_EQ(frames.output, "4409\n") << frames.output;
        // Catches a grab that is merely relabelled: unconverted 44.1 kHz frames marked as 48 kHz
        // would put the tone at about 1088 Hz.
        const auto r = tev::test::RunPythonScript("restoration/check_restoration.py", {"tone", wave, "48000", "1000"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        panel->ReleaseTempNoiseSample();
        CloseProjekt(toneSource);
    }
}

// The advanced dialog's "Creazione Noise-Sample" reaches the panel of the
// compound's own engine through its denoiser, which marks the compound
// changed; a MIDI movie gives no noise sample.
TEST_F(NoiseSampleGrabTest, TheDenoiserGivesItsPanelTheNoiseSampleAndMarksTheCompoundChanged)
{
    chains[0] = stage->compound;
    auto* denoiser = dynamic_cast<CVirtualDenoiser*>(stage->Denoiser());
    ASSERT_NE(denoiser, nullptr);
    CDspFXObject* fx = nullptr;
    // The command returns 0 and hands the object back through the pointer's address.
    ASSERT_EQ(denoiser->SpecialCommand(kDenoiserGetFXObject, &fx), 0);
    CDSP1& own = *fx->GetDenoiserDialog();
    // This panel is not the fixture's, so it needs the project set on its own.
    own.m_pProject = &arrangement;
    SetLength(0, 1000);
    // Takes away any mark left from the set-up, so that the true expected after the update comes
    // from the update.
    stage->compound->TakeSettingsChanged(true, false);
    // Without a project the position decides, giving 0.1 s; with one, as in the second call, the
    // whole project is taken.
    denoiser->UpdateNoiseSample(nullptr, &object, 3000);
    ASSERT_NE(own.m_pTempNoiseSample, nullptr);
    EXPECT_EQ(own.m_pTempNoiseSample->pi_Size, 4410);
    EXPECT_TRUE(stage->compound->TakeSettingsChanged(true, false));
    denoiser->UpdateNoiseSample(source, &object, 0);
    ASSERT_NE(own.m_pTempNoiseSample, nullptr);
    EXPECT_EQ(own.m_pTempNoiseSample->pi_Size, source->pi_Size);
    // Released before the failing call, so a null pointer afterwards means that nothing was
    // grabbed.
    own.ReleaseTempNoiseSample();
    // A position whose stretch leaves the object grabs nothing; the
    // compound is marked all the same.
    stage->compound->TakeSettingsChanged(true, false);
    denoiser->UpdateNoiseSample(nullptr, &object, object.ple_EndZeit - 10);
    EXPECT_EQ(own.m_pTempNoiseSample, nullptr);
    EXPECT_TRUE(stage->compound->TakeSettingsChanged(true, false));

    arrangement.pi_Kind = PROJEKT_KIND_WAVE;
    arrangement.pi_MediaFlags |= MF_MIDI;
    panel->GrabNoiseSampleAt(stage->Denoiser(), 3000);
    EXPECT_EQ(panel->m_pTempNoiseSample, nullptr);
    // Counts the boxes of the whole test, so the stretch that left the object was refused silently
    // too.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 0u) << "refused without a message";
}

// In search mode the advanced dialog's "Creazione Noise-Sample" makes the
// noise sample of the stretch its finder found, for the movie shown.
TEST_F(NoiseSampleGrabTest, TheAdvancedDialogMakesTheNoiseSampleOfTheStretchItFound)
{
    KeptServiceTables kept;
    KeepFlags2InMemory();
    static ProjektInfo* shown = nullptr;
    shown = &arrangement;
    GetMixerServices().GetMixerProject = [] { return shown; };
    chains[0] = stage->compound;
    object.ple_OrigStartSample = object.ple_StartSample;
    // This end names the last frame itself, one less than the exclusive ple_EndSample.
    object.ple_OrigEndSample = object.ple_EndSample - 1;
    InstalledSkin skin{dir.Path()};
    g_nNoiseSampleExtractMode = 1;
    tev::test::Scripted<CDlgDenoisAdv> dialog(stage->Denoiser(), &object, nullptr);
    int32_t found = 0;
    // Runs inside the modal dialog. If the finder does not start, `found` stays 0 and the
    // assertion after the dialog fails.
    dialog.script = [&](tev::test::Scripted<CDlgDenoisAdv>& d) {
        if (d.m_Finder.Start(&object, 500, 5, true)) {
            found = d.m_Finder.SampleProject()->pi_Size;
            d.UpdateControls();
            // SendMessage returns after the click has been handled, so the sample is made before
            // the dialog ends.
            d.GetDlgItem(IDC_DNA_MAKE_SAMPLE)->SendMessage(BM_CLICK);
        }
        // Outside the condition, so DoModal returns even when nothing was found.
        d.EndDialog(IDABORT);
    };
    dialog.DoModal();
    ASSERT_EQ(found, 22050) << "500 ms at 44.1 kHz";
    CDSP1& own = *DenoiserPanelOf(stage->Denoiser());
    ASSERT_NE(own.m_pTempNoiseSample, nullptr);
    // The grab has the length of the found stretch, although no length parameter was set in this
    // test.
    EXPECT_EQ(own.m_pTempNoiseSample->pi_Size, found);
    own.ReleaseTempNoiseSample();
}

TEST_F(NoiseSampleGrabTest, AGrabSavedPrivatelyLandsAmongThePrintsAndIsListed)
{
    // Without a grab the call must do nothing, not write an empty file.
    panel->SavePrivateNoisePrint(); // nothing grabbed, nothing saved
    EXPECT_FALSE(std::filesystem::exists(prints / "PrivateNoisePrintSample.WAV"));
    chains[0] = stage->compound;
    SetLength(0, 2000);
    panel->GrabNoiseSampleAt(stage->Denoiser(), 3000);
    ProjektInfo* grabbed = panel->m_pTempNoiseSample;
    ASSERT_NE(grabbed, nullptr);
    panel->SavePrivateNoisePrint();
    const std::string wave = prints / "PrivateNoisePrintSample.WAV";
    const auto frames = tev::test::RunCommand({"soxi", "-V1", "-s", wave});
    // A length of 2000 is 0.2 s, 8820 frames.
    EXPECT_EQ(frames.output, "8820\n") << frames.output;
    EXPECT_GE(panel->m_NoisePrintList.FindStringExact(kNoisePrintListId, -1, "PrivateNoisePrintSample"), 0);
    // Saving a private copy differs from saving the default print: neither the sample in use nor
    // its name changes.
    EXPECT_EQ(panel->m_pTempNoiseSample, grabbed) << "the grab stays the sample in use";
    EXPECT_STREQ(grabbed->pi_InitialFileName, "NoisePrint");
}
