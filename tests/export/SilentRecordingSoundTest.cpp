// A ZQV recorded without a sound device (the screen recorded with "no
// audio"): the file announces sound but holds none. Taking its sound for the
// movie gives no wave project and no complaint; a ZQV with sound still gives
// its sound.
#include "export/ZqvExport.h"

#include "ModelFixture.h"
#include "PackedPictures.h"
#include "import/AudioExtraction.h"
#include "import/ImportController.h"
#include "import/VideoStream.h"
#include "import/ZQVReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The fixture starts the import controller on top of ModelFixture and takes both down in reverse
// order. WriteZqv makes a short movie in the temp folder through the export module; the test opens
// that movie with the ZQV reader and hands it to ExtractProjectAudio, so writing and reading meet
// only through the file.
class SilentRecordingSound : public ModelFixture {
protected:
    static constexpr int kFrames = 25;
    void SetUp() override
    {
        ModelFixture::SetUp();
        CreateImportController();
    }
    void TearDown() override
    {
        DestroyImportController();
        ModelFixture::TearDown();
    }
    // A second of 64x48 frames at 25 fps; withSound: 1920 stereo samples
    // beside each (more than one block of the extraction).
    std::string WriteZqv(const char* name, bool withSound)
    {
        CJpegVideoExport* writer = new CJpegVideoExport;
        ZqvSettings s = DefaultZqvSettings();
        s.width = 64;
        s.height = 48;
        // Both files get the same settings, sound rate included. They differ only in the calls of
        // WriteAudioBuffer, so any difference in the extraction comes from the missing sound data.
        s.audioMode = 0;
        s.nSamplesPerSec = 48000;
        EXPECT_EQ(writer->SetStatus(&s, sizeof s, 0), S_OK);
        const std::string path = temp / name;
        EXPECT_EQ(writer->InitWriter(path.c_str(), nullptr, 0, nullptr, 0), S_OK);
        const std::vector<BYTE> picture = Picture(64, 48, kRed, kBlue);
        // 48000 samples a second at 25 frames make 1920 per frame, times two channels. The value
        // is constant but not zero.
        std::vector<int16_t> sound(1920 * 2, 1000);
        for (int i = 0; i < kFrames; ++i) {
            // Pictures are placed in milliseconds, sound in samples: frame 24 starts at 960 ms and
            // at sample 46080.
            EXPECT_EQ(writer->WriteVideoFrame(TIME_FORMAT_MILLISECONDS, i * 40, Header(picture), nullptr, 0), S_OK);
            if (withSound) {
                EXPECT_EQ(
                    writer->WriteAudioBuffer(TIME_FORMAT_SAMPLES, int64_t(i) * 1920, sound.data(), 1920, nullptr, 0),
                    S_OK);
            }
        }
        EXPECT_EQ(writer->CloseWriter(), S_OK);
        // The module is reference counted, so it goes through Release, after CloseWriter has
        // finished the file.
        writer->Release();
        return path;
    }
};

TEST_F(SilentRecordingSound, AZqvWithoutSoundGivesNoWaveAndNoMessage)
{
    const struct {
        const char* name;
        bool withSound;
        // The expected result of ExtractProjectAudio: 0 where no wave project comes out, 1 where
        // one does.
        int made;
    } cases[] = {{"Silent.ZQV", false, 0}, {"Sound.ZQV", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteZqv(c.name, c.withSound);
        IZQVideoImportPlugIn* reader = CreateZqvReader();
        IZQVideoStream* stream = nullptr;
        ASSERT_EQ(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream)), S_OK);
        ASSERT_EQ(stream->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0), S_OK);
        auto video = std::make_unique<ProjektInfo>();
        video->pi_VideoReader = static_cast<IUnknown*>(reader);
        ProjektInfo* wave = nullptr;
        EXPECT_EQ(ExtractProjectAudio(path.c_str(), video.get(), &wave, 0, path.c_str()), c.made);
        // The wave is expected beside the movie under the same name. The two cases use different
        // names, so neither can find the other's file.
        const std::filesystem::path wavePath = std::filesystem::path(path).replace_extension(".WAV");
        EXPECT_EQ(wave != nullptr, c.withSound);
        EXPECT_EQ(std::filesystem::exists(wavePath), c.withSound) << "no empty wave is left behind";
        EXPECT_EQ((video->pi_Flags & PI_FLAG_RECORDED_AUDIO) != 0, c.withSound);
        if (c.withSound) {
            // soxi -s prints the samples per channel, hence 25 * 1920 = 48000 and not twice that.
            const auto samples = tev::test::RunCommand({"soxi", "-s", wavePath.string()});
            EXPECT_EQ(std::atol(samples.output.c_str()), kFrames * 1920) << samples.output;
        }
        // The message after << is evaluated only when the expectation fails, so element 0 is read
        // only if a box exists.
        EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << sink.Events(UiEventKind::Box)[0].text;
        stream->ExitVideoStream();
        stream->Release();
        reader->Release();
    }
}

} // namespace
