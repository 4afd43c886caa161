// Builds small arrangements by hand: tracks from CreateProjekt, objects on
// them with samples of chosen media flags.
#pragma once

#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"

#include <map>

// Owns one project and the samples its objects show, so that a test can lay out tracks in a few
// calls. Add takes its sample from SampleOf, which makes one per flag value, and inserts the
// object into the track that Track finds. The destructor deletes the project before the samples,
// because the objects still point at them.
class ArrangementBuilder {
public:
    explicit ArrangementBuilder(int32_t tracks, bool withView = true)
    {
        NewProjektParams params;
        params.Init();
        params.npp_TrackCount = tracks;
        params.npp_Name = "built.mvm";
        params.npp_Folder = "";
        vip = CreateProjekt(&params, 0);
        if (vip && withView)
            vip->pi_View = this; // any non-null view marks "shown"
    }
    ~ArrangementBuilder()
    {
        if (!vip)
            return;
        // The view is only this builder's address, so it is cleared before the project is deleted.
        vip->pi_View = nullptr;
        DeleteProjekt(vip);
        for (auto& [flags, s] : samples)
            DeleteSample(nullptr, s);
    }

    SampleInfo* Track(int32_t n) { return GetTrackAt(n); }

    // A sample record of the given media flags (no data), shared per flags.
    SampleInfo* SampleOf(uint32_t flags)
    {
        // A reference into the map: new flags insert null, and the assignment below fills that
        // slot.
        SampleInfo*& s = samples[flags];
        if (!s) {
            NewSampleParams r;
            r.Init();
            r.nsp_MediaFlags = flags | MF_TRACK; // a record without data
            r.nsp_Length = 1000000;
            s = CreateSample(nullptr, &r, nullptr, false);
            s->si_MediaFlags = flags;
        }
        return s;
    }

    PlayListEntry* Add(int32_t track, int32_t start, int32_t end, uint32_t flags = MF_VIDEO, int32_t group = 0)
    {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_SI = SampleOf(flags);
        // Each object takes its own lock, since several can share one sample.
        LockSample(o->ple_SI);
        o->ple_StartZeit = start;
        o->ple_EndZeit = end;
        o->ple_TempEndZeit = end;
        o->ple_StartSample = 0;
        // Sample positions count from the object's start: 1000 to 3000 on the track gives 0 to
        // 2000 here.
        o->ple_EndSample = end - start;
        o->ple_OrigEndSample = end - start;
        o->ple_Group = group;
        InsertObjectSorted(o, Track(track), true);
        return o;
    }

    ProjektInfo* vip = nullptr;

private:
    SampleInfo* GetTrackAt(int32_t n)
    {
        SampleInfo* t = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList);
        // Track 0 is the first entry; a number past the last track gives null.
        while (t && n-- > 0)
            t = NextEntry(t);
        return t;
    }
    std::map<uint32_t, SampleInfo*> samples;
};
