// One mapping of the time-factor flags everywhere: 0x100 all tempo effects
// together, 0x200 the user's tempo (play speed), 0x400 the sample-rate
// adaption (resample); converted originals divide by the factor of the
// other flag. The factors differ so that a swapped flag shows.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/Curves.h"
#include "model/PlayListEntry.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"

#include <cmath>

namespace {

using TimeFactorMasks = ModelFixture;

TEST_F(TimeFactorMasks, EveryReaderUsesTheSameFlags)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 48000, MF_MEMORY);
    o->ple_Tsps.ts_TempoFactor = 2.0f; // the user's play speed
    o->ple_Tsps.ts_RateFactor = 4.0f;  // the sample-rate adaption
    o->ple_OrigStartSample = 800;
    o->ple_OrigEndSample = 8000;

    struct Case {
        uint32_t flags;
        float factor;
        int32_t convertedEnd;
    } cases[] = {
        {TIME_FACTOR_TOTAL, 8.0f, 8000},         // no conversion flag: the value itself
        {TIME_FACTOR_USER, 2.0f, 2000},          // converted by the other factor
        {TIME_FACTOR_RATE_ADAPTION, 4.0f, 4000}, // likewise
        {TIME_FACTOR_USER | TIME_FACTOR_RATE_ADAPTION, 2.0f, 2000},
        {0, 8.0f, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        if (c.flags != (TIME_FACTOR_USER | TIME_FACTOR_RATE_ADAPTION)) {
            EXPECT_FLOAT_EQ(GetPlayListEntryTimeFactor(o, c.flags), c.factor);
        }
        EXPECT_EQ(ConvertByObjectFactor(o, 8000, c.flags), c.convertedEnd);
        EXPECT_EQ(GetConvertedOrigEnd(o, c.flags), c.convertedEnd);
        EXPECT_EQ(GetConvertedOrigLength(o, c.flags), c.convertedEnd - ConvertByObjectFactor(o, 800, c.flags));
    }

    // The source length is divided by the sample-rate adaption, its end
    // then by the user's tempo.
    const int64_t frames = o->ple_SI->si_Size / (o->ple_SI->si_Channels > 0 ? o->ple_SI->si_Channels : 1);
    ASSERT_GT(frames, 16);
    const int32_t length = static_cast<int32_t>(std::llround(frames / 4.0));
    EXPECT_EQ(GetObjectSourceLength(o), length);
    EXPECT_EQ(GetObjectSourceEnd(o), static_cast<int32_t>(std::lround(length / 2.0)));
}

} // namespace
