// The shipped transition presets: each one dropped on a junction of two
// video objects lays out the transition of the engine its description names,
// at its length and balance, and has its name in the folder's translation.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"

#include "content/TransitionSet.h"
#include "editing/TransitionPresets.h"
#include "model/TimeFormats.h"
#include "titles/TitleFiles.h"
#include "video/TransitionInfo.h"

#include <cmath>

namespace {

namespace fs = std::filesystem;

class Transitions : public ContentTest {};

int32_t Samples(ProjektInfo* arrangement, double seconds)
{
    return static_cast<int32_t>(std::lround(ProjektMillisecondsToSamples(arrangement, seconds * 1000)));
}

TEST_F(Transitions, EachLaysOutTheEngineTransitionItsDescriptionNames)
{
    for (const TransitionLook& look : ShippedTransitions()) {
        SCOPED_TRACE(look.stem);
        const fs::path file = Content() / kTransitionsFolder / (std::string(look.stem) + ".TRP");
        ArrangementBuilder b(1);
        const int32_t second = Samples(b.vip, 1);
        PlayListEntry* earlier = b.Add(0, 0, 10 * second);
        PlayListEntry* later = b.Add(0, 10 * second, 20 * second);
        int32_t length = -1;
        ASSERT_TRUE(ApplyTransitionPresetFile(earlier, file.c_str(), &length));
        CTransitionInfo laid;
        (void)laid.ReadFromObject(earlier);
        EXPECT_EQ(laid.type, look.type);
        EXPECT_NEAR(length, Samples(b.vip, look.seconds), second / 25) << "to a frame";
        if (look.type == CTransitionInfo::kThroughBlack) {
            EXPECT_NEAR(earlier->ple_EndOffset, Samples(b.vip, look.seconds * look.earlierShare), second / 25)
                << "the earlier object's share of the passage";
        }
        if (look.type == CTransitionInfo::kCrossFade) {
            EXPECT_EQ(later->ple_StartZeit, earlier->ple_EndZeit - length) << "the objects overlap";
        }
        EXPECT_EQ(GetPresetTranslation(file.c_str(), false, false), look.name);
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

} // namespace
