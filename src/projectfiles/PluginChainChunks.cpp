/*
 * Stores plug-in chains as RIFF chunks and restores them from there. Saving asks the SaveChain
 * editing service for a byte stream and wraps it in one chunk; loading reads the chunk whole and
 * passes its bytes to LoadChain. Track and master functions share these two helpers and differ in
 * chunk id, place and track, where a null track stands for the master.
 */
#include "projectfiles/PluginChainChunks.h"

#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectReader.h"
#include "audio/EditingServices.h"

namespace {

struct MasterChunk {
    FOURCC id;
    ChainPlace place;
};
// Serves both directions: saving walks the rows in this order, loading looks up the place by chunk
// id.
constexpr MasterChunk kMasterChunks[] = {
    {CK_MDRX, ChainPlace::Master}, {CK_Q1DX, ChainPlace::EffectSlot1}, {CK_Q2DX, ChainPlace::EffectSlot2}};

MMRESULT SaveChainChunk(HMMIO file, FOURCC id, ProjektInfo* project, SampleInfo* track, ChainPlace place)
{
    auto save = GetEditingServices().SaveChain;
    const std::vector<uint8_t> stream = save ? save(project, track, place) : std::vector<uint8_t>{};
    // A missing SaveChain service also ends here with an empty stream, which counts as success.
    return stream.empty() ? MMSYSERR_NOERROR : WriteChunk(file, id, stream.data(), static_cast<LONG>(stream.size()));
}

ChunkRead LoadChainChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project, SampleInfo* track, ChainPlace place,
                         ProjectReadState& state)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeChunk(file, chunk, bytes, state))
        return ChunkRead::Damaged;
    // Without a LoadChain service, or with an empty chunk, the chunk still counts as Applied;
    // Damaged is kept for a failed read.
    if (auto load = GetEditingServices().LoadChain; load && !bytes.empty())
        load(project, track, place, bytes.data(), bytes.size(), state.fileName);
    return ChunkRead::Applied;
}

} // namespace

MMRESULT SaveTrackChainChunk(HMMIO file, ProjektInfo* project, SampleInfo* track)
{
    return SaveChainChunk(file, CK_TDRX, project, track, ChainPlace::Track);
}

MMRESULT SaveMasterChainChunks(HMMIO file, ProjektInfo* project)
{
    // MMSYSERR_NOERROR is 0, so the first nonzero code ends the loop and the chains after it stay
    // unwritten.
    for (const MasterChunk& c : kMasterChunks)
        if (MMRESULT rc = SaveChainChunk(file, c.id, project, nullptr, c.place))
            return rc;
    return MMSYSERR_NOERROR;
}

ChunkRead LoadTrackChainChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project, SampleInfo* track,
                              ProjectReadState& state)
{
    if (chunk.ckid != CK_TDRX || !track)
        return ChunkRead::NotMine;
    return LoadChainChunk(file, chunk, project, track, ChainPlace::Track, state);
}

ChunkRead LoadMasterChainChunk(HMMIO file, const MMCKINFO& chunk, ProjektInfo* project, ProjectReadState& state)
{
    for (const MasterChunk& c : kMasterChunks)
        if (chunk.ckid == c.id)
            return project ? LoadChainChunk(file, chunk, project, nullptr, c.place, state) : ChunkRead::NotMine;
    return ChunkRead::NotMine;
}
