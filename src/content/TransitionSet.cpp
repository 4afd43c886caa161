/*
 * Produces the transitions folder: presets for the engine's own transitions, wipe masks, and one
 * translation.ini naming both. For a preset, two objects that meet are laid on a scratch track,
 * the transition is applied to the earlier one and saved from it, and the track is emptied again.
 * One video record without media serves the objects of all presets, so it has to outlive the loop.
 */
#include "content/TransitionSet.h"

#include "content/ContentSession.h"
#include "content/WipeMasks.h"
#include "editing/TransitionPresets.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "video/TransitionInfo.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Longer than the longest transition in the table, 3 seconds, so the overlap fits into both
// objects.
constexpr int32_t kObjectSeconds = 10;

// clang-format off
const std::vector<TransitionLook> kTransitions = {
    {"taglio", "Taglio netto", CTransitionInfo::kCut, 0, 0.5},
    {"dissolvenza_breve", "Dissolvenza breve", CTransitionInfo::kCrossFade, 0.5, 0.5},
    {"dissolvenza", "Dissolvenza incrociata", CTransitionInfo::kCrossFade, 1, 0.5},
    {"dissolvenza_lenta", "Dissolvenza lenta", CTransitionInfo::kCrossFade, 2, 0.5},
    {"dissolvenza_molto_lenta", "Dissolvenza molto lenta", CTransitionInfo::kCrossFade, 3, 0.5},
    {"nero_breve", "Passaggio al nero breve", CTransitionInfo::kThroughBlack, 1, 0.5},
    {"nero", "Passaggio al nero", CTransitionInfo::kThroughBlack, 2, 0.5},
    {"nero_lento", "Passaggio al nero lento", CTransitionInfo::kThroughBlack, 3, 0.5},
    {"nero_uscita_lenta", "Uscita lenta nel nero", CTransitionInfo::kThroughBlack, 2, 0.75},
    {"nero_entrata_lenta", "Entrata lenta dal nero", CTransitionInfo::kThroughBlack, 2, 0.25},
};
// clang-format on

int32_t Samples(ProjektInfo* arrangement, double seconds)
{
    return static_cast<int32_t>(std::lround(ProjektMillisecondsToSamples(arrangement, seconds * 1000)));
}

// Two video objects that meet, on the arrangement's first track; the first.
PlayListEntry* Junction(ProjektInfo* arrangement, SampleInfo* video)
{
    const int32_t length = Samples(arrangement, kObjectSeconds);
    PlayListEntry* first = nullptr;
    // With a length of ten seconds the first object runs from 0 to 10 and the second from 10 to
    // 20; both play the record's first ten seconds.
    for (int32_t start : {0, length}) {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_SI = video;
        // Taken once per object, as both play the same record.
        LockSample(video);
        o->ple_StartZeit = start;
        o->ple_EndZeit = o->ple_TempEndZeit = start + length;
        o->ple_EndSample = o->ple_OrigEndSample = length;
        InsertObjectSorted(o, GetProjektTrackAt(arrangement, 0), true);
        first = first ? first : o;
    }
    return first;
}

bool WriteTransition(ProjektInfo* arrangement, SampleInfo* video, const TransitionLook& look, const fs::path& path)
{
    PlayListEntry* earlier = Junction(arrangement, video);
    CTransitionInfo transition;
    transition.SetType(look.type, nullptr);
    transition.length = Samples(arrangement, look.seconds);
    // The share splits the length: 2 seconds at 0.75 give 1.5 seconds of fading out and 0.5 of
    // fading in. The second part is found by subtraction, so rounding can't make the two differ
    // from the whole.
    if (look.type == CTransitionInfo::kThroughBlack) {
        transition.firstOverlap = Samples(arrangement, look.seconds * look.earlierShare);
        transition.secondOverlap = transition.length - transition.firstOverlap;
    }
    // Nothing is saved if the transition can't be applied; the track is emptied below in both
    // cases.
    const bool written = transition.ApplyToObject(earlier, -1) &&
                         SaveTransitionFile(arrangement, earlier, path.c_str());
    SampleInfo* track = GetProjektTrackAt(arrangement, 0);
    // The first entry is looked up anew in each pass, because removing an object invalidates it as
    // a place to go on from.
    while (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
        RemovePlayListEntry(track, o);
    return written;
}

} // namespace

const std::vector<TransitionLook>& ShippedTransitions() { return kTransitions; }

bool WriteTransitions(ContentSession& session, const std::string& contentFolder)
{
    if (!session.Ready())
        return false;
    const fs::path folder = fs::path(contentFolder) / kTransitionsFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    ProjektInfo* arrangement = session.ScratchArrangement("transitions.mvm");
    if (!arrangement)
        return false;
    // A video record without data: the presets keep no media.
    NewSampleParams record;
    // Has to come before the fields are set, so that those not named here hold their defaults.
    record.Init();
    record.nsp_MediaFlags = MF_VIDEO | MF_TRACK;
    record.nsp_Length = Samples(arrangement, 3 * kObjectSeconds);
    SampleInfo* video = CreateSample(nullptr, &record, nullptr, false);
    // A missing record makes written false from the start, and the && in the loops then keeps the
    // null pointer from being used.
    bool written = video != nullptr;
    if (video)
        video->si_MediaFlags = MF_VIDEO;
    std::ostringstream names;
    // A failure doesn't end the loops: the remaining files are skipped, but the names are still
    // gathered and the result stays false.
    for (const TransitionLook& look : kTransitions) {
        written = written && WriteTransition(arrangement, video, look, folder / (std::string(look.stem) + ".TRP"));
        names << "[" << look.stem << "]\nname=" << look.name << "\n\n";
    }
    for (const WipeShape& wipe : ShippedWipes()) {
        written = written && WriteWipeMask(wipe, (folder / (std::string(wipe.stem) + ".zqv")).string());
        names << "[" << wipe.stem << "]\nname=" << wipe.name << "\n\n";
    }
    // The arrangement goes before the record its objects played. The record was made without an
    // arrangement, so it is deleted by hand.
    DeleteProjekt(arrangement);
    if (video)
        DeleteSample(nullptr, video);
    std::ofstream out(folder / "translation.ini", std::ios::binary);
    out << names.str();
    return written && bool(out);
}
