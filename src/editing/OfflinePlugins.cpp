/*
 * Keeps one plug-in chain for the whole program and uses it in two ways: as a preview on 16-bit
 * playback buffers, and as a run that overwrites a range of a project's samples. Creating and
 * closing the chain, the preview switch and the processing share the same two variables, so a
 * chain has to be created before the preview can go on or a range can be run. The run reads each
 * block as floats scaled to about -1 to 1, hands it to the plug-ins as interleaved frames and
 * writes it back to the same place, then refreshes overviews and views.
 */
#include "editing/OfflinePlugins.h"

#include "import/Overviews.h"

#include "audio/FilterGraph.h"
#include "audio/MixHooks.h"
#include "audio/VPointer.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"
#include "audio/EditingServices.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kBlockFrames = 8192;
FilterGraph* g_offlineChain = nullptr;
bool g_previewOn = false;

// Gives the divisor that brings a sample value to about -1 to 1 and the factor that brings it
// back. A 16-bit value of 16384 becomes 16384 / 32768 = 0.5. Other widths use the sample's own
// maximum plus one, so a maximum of 8388607 gives 8388608.
float FullScale(const SampleInfo* s)
{
    switch (s->si_BytesPerSample) {
    case 1: return 128.0f;
    case 2: return 32768.0f;
    default: return static_cast<float>(s->si_MaxValue) + 1.0f;
    }
}

// The samples of a run and the channel of each value of a frame: one
// interleaved stereo sample, two mono samples as a pair, or one mono sample.
struct RangeSamples {
    SampleInfo* sample[2] = {nullptr, nullptr};
    int channels = 1;
    bool interleaved = false;
};

// A first sample with two channels wins over the pair rule. Two mono samples count as a pair only
// when the list holds exactly two, and an empty list leaves sample[0] null, which the caller has
// to test.
RangeSamples SamplesOf(ProjektInfo* project)
{
    RangeSamples r;
    SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    r.sample[0] = first;
    if (first && first->si_Channels == 2) {
        r.channels = 2;
        r.interleaved = true;
    } else if (first && project->pi_SampleInfoCount == 2) {
        r.sample[1] = NextEntry(first);
        r.channels = 2;
    }
    return r;
}

} // namespace

FilterGraph* GetOfflineChain() { return g_offlineChain; }

FilterGraph** OfflineChainSlot() { return &g_offlineChain; }

FilterGraph* CreateOfflineChain(ProjektInfo* project)
{
    // Closing first also switches the preview off, so a new chain is not heard until
    // SetOfflinePreview is called again.
    CloseOfflineChain();
    FilterGraph* chain = InitializeGraf(&g_offlineChain, project, GRAF_MODE_OFFLINE, GRAF_KIND_OFFLINE, false);
    // ProcessOfflineRange hands the chain float data, so the format has to be set before the first
    // block.
    if (chain)
        chain->SetEngineFormat(ENGINE_FORMAT_FLOAT);
    return chain;
}

void CloseOfflineChain()
{
    CloseGraf(&g_offlineChain);
    g_previewOn = false;
}

void SetOfflinePreview(bool on)
{
    // Without a chain the switch stays off, whatever the caller asked for.
    g_previewOn = on && g_offlineChain;
    if (g_previewOn)
        g_offlineChain->ResetPlugins(); // the preview starts without the history of an earlier run
}

bool IsOfflinePreviewOn() { return g_previewOn; }

void PreviewOfflineBuffer(ProjektInfo* project, int16_t* values, int32_t frames, int channels)
{
    // Buffers of projects other than the chain's owner pass unchanged. The plug-ins work in place
    // on the playback buffer.
    if (g_previewOn && g_offlineChain && project && g_offlineChain->OwnerProject() == project && values)
        g_offlineChain->ProcessPcm16(values, frames, channels);
}

void InstallOfflinePreview() { GetEditingServices().PreviewOfflineBuffer = &PreviewOfflineBuffer; }

void RemoveOfflinePreview() { GetEditingServices().PreviewOfflineBuffer = nullptr; }

int32_t ProcessOfflineRange(ProjektInfo* project, int32_t start, int32_t length)
{
    FilterGraph* chain = g_offlineChain;
    if (!chain || !project || length <= 0 || start < 0)
        return 0;
    const RangeSamples samples = SamplesOf(project);
    if (!samples.sample[0])
        return 0;
    // The range is cut at the project's end, so a length beyond it processes only what exists.
    const int32_t end = std::min(start + length, project->pi_Size);
    const float scale = FullScale(samples.sample[0]);
    const int channels = chain->Channels();
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels));
    int32_t blocks = 0;
    // A range of 20000 frames runs as blocks of 8192, 8192 and 3616 frames, and the result is 3.
    for (int32_t at = start; at < end; at += kBlockFrames, ++blocks) {
        const int32_t frames = std::min(kBlockFrames, end - at);
        // An interleaved sample is walked by one pointer over both
        // channels; a pair of mono samples by one pointer each.
        const int streams = samples.interleaved ? 1 : channels;
        // Positions count single values, not frames. Frame 8192 of an interleaved stereo sample is
        // value 16384, while in each sample of a mono pair it is value 8192.
        const int perStream = samples.interleaved ? channels : 1;
        for (int k = 0; k < streams; ++k) {
            VPointer* r = CreateVPointerForSample(samples.sample[std::min(k, 1)], static_cast<int64_t>(at) * perStream,
                                                  VP_READ, __FILE__, __LINE__);
            if (!r)
                return blocks;
            // Both layouts end up interleaved in the block: with two channels, frame 5 of the
            // second mono sample (k = 1, c = 0) lands at 5 * 2 + 1 = 11.
            for (int32_t f = 0; f < frames; ++f)
                for (int c = 0; c < perStream; ++c)
                    block[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(k + c)] =
                        ReadSampleAsFloat(r) / scale;
            FreeVPointer(r, __FILE__, __LINE__);
        }
        // The plug-ins get all channels of a frame together, so every stream is read before this
        // call and written only after it. The size is in bytes: a full stereo block is 8192 * 2 *
        // 4 = 65536.
        chain->Process(block.data(), frames * channels * static_cast<int32_t>(sizeof(float)));
        // The writer saturates values beyond the sample's range.
        for (int k = 0; k < streams; ++k) {
            VPointer* w = CreateVPointerForSample(samples.sample[std::min(k, 1)], static_cast<int64_t>(at) * perStream,
                                                  VP_WRITE, __FILE__, __LINE__);
            if (!w)
                return blocks;
            for (int32_t f = 0; f < frames; ++f)
                for (int c = 0; c < perStream; ++c)
                    WriteSampleFromFloatRounded(
                        w, block[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(k + c)] *
                               scale);
            FreeVPointer(w, __FILE__, __LINE__);
        }
    }
    BuildOverviewsForProject(project, start, end - start);
    MarkProjektChanged(project, __FILE__, __LINE__);
    GetViewServices().RedrawArrangement(project, 0);
    return blocks;
}
