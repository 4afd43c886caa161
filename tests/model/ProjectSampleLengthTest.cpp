/*
 * Resizes in-memory wave projects and checks that project size, sample sizes and the changed flag
 * move together, or not at all when the length is refused.
 */
#include "model/ProjectSampleLength.h"

#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "tests/support/MemoryWaveProject.h"
#include "tests/support/ModelFixture.h"

#include <gtest/gtest.h>

namespace {

class ProjectSampleLength : public ModelFixture {
protected:
    // Runs even after a failed assertion, so the project is released in that case too, and before
    // the base fixture takes down what it lives in.
    void TearDown() override
    {
        if (project)
            DeleteProjekt(project);
        ModelFixture::TearDown();
    }
    ProjektInfo* project = nullptr;
};

TEST_F(ProjectSampleLength, ResizesEverySampleAndMarksTheProjectChanged)
{
    project = CreateMemoryWaveProject("take", 48000);
    ASSERT_NE(project, nullptr);
    project->pi_DataChanged = 0;
    // The lengths cover growing, shrinking and emptying; zero is a valid length.
    for (const int64_t length : {96000, 1000, 0}) {
        ASSERT_TRUE(SetProjectSampleLength(project, length)) << length;
        EXPECT_EQ(project->pi_Size, length);
        EXPECT_EQ(project->pi_DataChanged, 1);
        for (SampleInfo* sample : TracksOf(project))
            EXPECT_EQ(sample->si_Size, length * sample->si_Channels);
    }
}

TEST_F(ProjectSampleLength, ALengthBeyondTheByteLimitIsRefusedAndLeavesTheProject)
{
    project = CreateMemoryWaveProject("take", 48000);
    ASSERT_NE(project, nullptr);
    SampleInfo* first = nullptr;
    for (SampleInfo* sample : TracksOf(project)) {
        first = sample;
        break;
    }
    ASSERT_NE(first, nullptr);
    // The limit applies to the bytes of the whole project. With 2-byte mono and one sample, a
    // frame takes 2 bytes and the limit is 1070000000 frames.
    const double frameBytes = double(first->si_BytesPerSample) * first->si_Channels * project->pi_SampleInfoCount;
    const auto limit = int64_t(2.14e9 / frameBytes);
    project->pi_DataChanged = 0;
    // One frame above the limit must fail before anything is altered, which the checks below
    // confirm field by field.
    EXPECT_FALSE(SetProjectSampleLength(project, limit + 1));
    EXPECT_EQ(project->pi_Size, 48000);
    EXPECT_EQ(first->si_Size, 48000 * first->si_Channels);
    EXPECT_EQ(project->pi_DataChanged, 0);
}

} // namespace
