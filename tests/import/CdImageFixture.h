// An image of a short track 1 and a 2.5-second track 2 of known samples
// declared as drive D:, whose root lists the tracks, for the CD tests.
#pragma once

#include "ModelFixture.h"
#include "VirtualAudio.h"

#include "audio/CaptureServices.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "import/CdAudioTracks.h"
#include "import/CdTrackCopy.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/Projekt.h"
#include "platform/cdda/CdAudio.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Sectors of 16-bit stereo whose every sample tells its place.
inline std::vector<char> KnownPcm(int sectors, int seed)
{
    std::vector<char> bytes(size_t(sectors) * CD_AUDIO_SECTOR_BYTES);
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
        // The step 7919 has no factor in common with 60000, so no value repeats within 60000
        // samples and a shifted copy is noticed. Values run from -30000 to 29999: sample 0 is
        // 14729 for seed 1 and -542 for seed 2. The subtraction wraps in size_t, and the cast to
        // 16 bits brings the negative value back.
        const int16_t value = int16_t((i * 7919 + size_t(seed) * 104729) % 60000 - 30000);
        bytes[2 * i] = char(value & 0xFF);
        bytes[2 * i + 1] = char(value >> 8 & 0xFF);
    }
    return bytes;
}

class CdAudioTracks : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        CreateImportController();
        InstallImportServices();
        InstallCdAudioServices();
        // With this view set, copies report to it and open no progress window.
        SetCDCopyView(&view);
        std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s/", (temp / "waves").c_str());
        std::filesystem::create_directories(temp / "waves");
        // Drive D: an image of a short track 1 and a 2.5-second track 2.
        one = KnownPcm(40, 1);
        two = KnownPcm(188, 2);
        std::ofstream bin(temp / "disc.bin", std::ios::binary);
        bin.write(one.data(), std::streamsize(one.size()));
        bin.write(two.data(), std::streamsize(two.size()));
        // Closed before the drive is mounted, so that the samples are in the file and not in the
        // stream's buffer.
        bin.close();
        // The index is minutes:seconds:frames with 75 frames to a second; frame 40 is the first
        // sector after track 1.
        std::ofstream(temp / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                         << "  TRACK 02 AUDIO\n    INDEX 01 00:00:40\n";
        SetCdDriveSource('D', (temp / "disc.cue").c_str());
        MountCdDriveTracks();
    }
    void TearDown() override
    {
        // Playback ends first, as a preview may still be reading the image that the next lines
        // take away.
        StopPlaybackNow();
        SetCdDriveSource('D', nullptr);
        SetDriveRoot('D', nullptr);
        SetCDCopyView(nullptr);
        RemoveCdAudioServices();
        RemoveImportServices();
        DestroyImportController();
        ModelFixture::TearDown();
    }

    // It never cancels, so a copy in these tests ends by finishing or failing.
    struct QuietCopyView : ICDCopyView {
        void Show(const char*) override {}
        void Hide() override {}
        void SetProgress(int32_t, const char*) override {}
        void SetIndicator(int, bool) override {}
        void AddLine(const char*) override {}
        void PumpMessage() override {}
        bool IsCancelled() const override { return false; }
    } view;
    std::vector<char> one, two;
};
