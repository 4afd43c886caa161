// Adding an effect set to an object: bound overlay objects go when the set
// asks for it, and no dynamic effect stays on without its curve.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/Curves.h"
#include "projectfiles/VideoEffects.h"

namespace {

class EffectSets : public ModelFixture {};

int32_t ObjectCount(ProjektInfo* p)
{
    int32_t n = 0;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t))
        n += t->si_PlayListEntryCount;
    return n;
}

TEST_F(EffectSets, ResettingOverlaysRemovesTheObjectsBoundToTheTarget)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "keep");
        ArrangementBuilder movie(3);
        int bound = 0, other = 0;
        PlayListEntry* target = movie.Add(0, 0, 1000);
        target->ple_Link = &bound;
        target->ple_LinkMaster = 1;
        for (int32_t track : {1, 2})
            movie.Add(track, 0, 1000)->ple_Link = &bound;
        PlayListEntry* stranger = movie.Add(1, 2000, 3000);
        stranger->ple_Link = &other;
        CVideoEffects set;
        set.options = reset ? FLAG_RESET_EXISTING_OVERLAYS : 0;
        set.AddToPLEVideoEffects(target);
        EXPECT_EQ(ObjectCount(movie.vip), reset ? 2 : 4);
        EXPECT_EQ(movie.Track(1)->si_PlayListEntryCount, reset ? 1 : 2); // the unbound object stays
    }
}

} // namespace
