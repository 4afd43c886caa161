/*
 * Plays or previews video through the VMR9 and answers questions about its deinterlacing. The
 * Build methods add the renderer and its input to the graph, and the Connect methods then set the
 * deinterlace mode, the media type and the layout around the connection. Questions go through
 * AskRenderer, which uses the mode's own graph or builds a temporary one and destroys it
 * afterwards. Their answers land in a process-wide mode list and name cache that share one
 * recursive lock.
 */
#include "monitor/Vmr9VideoMode.h"

#include "audio/TvCaptureServices.h"
#include "core/Rounding.h"
#include "core/StringTable.h"
#include "monitor/OverlayVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeLock.h"
#include "monitor/VideoSourceFilter.h"

#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Vmr9Connector.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr DWORD kAllStreams = 0xFFFFFFFF;
constexpr int32_t kQueryDeinterlaceFlags = 129;

// GUID has no order of its own. Comparing the bytes gives one that means nothing but is
// consistent, which is all the map needs.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// The list and the names: one lock for both, which a question may take
// again while it builds its graph.
std::recursive_mutex g_deinterlaceLock;
// Entry 0 is the automatic mode and the renderer's own modes follow in its order;
// SelectDeinterlaceMode relies on that.
std::vector<GUID> g_deinterlaceModes;
std::map<GUID, std::string, GuidLess> g_modeNames;

struct TechnologyName {
    DWORD technology;
    UINT stringId;
};
constexpr TechnologyName kTechnologyNames[] = {
    {DeinterlaceTech9_Unknown, 4808},
    {DeinterlaceTech9_BOBLineReplicate, 4810},
    {DeinterlaceTech9_BOBVerticalStretch, 4812},
    {DeinterlaceTech9_MedianFiltering, 4813},
    {DeinterlaceTech9_EdgeFiltering, 4814},
    {DeinterlaceTech9_FieldAdaptive, 4815},
    {DeinterlaceTech9_PixelAdaptive, 4816},
    {DeinterlaceTech9_MotionVectorSteered, 4817},
};

} // namespace

// Describes full-size interlaced television video of the country's standard; only the subtype is
// taken from the description, not its picture size.
HRESULT FillVmr9VideoDesc(const VideoModeDescription* description, VMR9VideoDesc* desc)
{
    if (!description || !desc)
        return E_POINTER;
    const bool ntsc = GetTvCaptureServices().IsNTSCCountry();
    *desc = VMR9VideoDesc{};
    desc->dwSize = sizeof(VMR9VideoDesc);
    desc->dwSampleWidth = 720;
    desc->dwSampleHeight = ntsc ? 480 : 576;
    // 129 has bit 0 set and bits 1 and 2 clear, which gives interleaved fields, odd first.
    desc->SampleFormat = GetVmr9SampleFormat(kQueryDeinterlaceFlags);
    // The first field of a YUV subtype such as YUY2 is its FOURCC. That of RGB24 is not, so RGB24
    // is described by 0.
    desc->dwFourCC = description->subtype == MEDIASUBTYPE_RGB24 ? 0 : description->subtype.Data1;
    // Rounded up, 29.97 becomes 30: the period is 10000000 / 30 = 333333 and the output period
    // 166666. At 25 they are 400000 and 200000. Halving the period asks for twice the input rate,
    // one output picture per field.
    const LONG rate = RoundToLong(ntsc ? 30000.0 / 1001.0 : 25.0, ROUND_UP);
    const DWORD period = DWORD(10000000 / rate);
    desc->InputSampleFreq = VMR9Frequency{10000000, period};
    desc->OutputFrameFreq = VMR9Frequency{10000000, period >> 1};
    return S_OK;
}

// Bit 0 means interlaced, and without it the others are ignored: 4 is progressive. Bit 1 selects
// single fields, bit 2 the even field (first). So 5 gives interleaved even first and 7 a single
// even field.
VMR9_SampleFormat GetVmr9SampleFormat(int32_t flags)
{
    if (!(flags & 1))
        return VMR9_SampleProgressiveFrame;
    if (flags & 2)
        return flags & 4 ? VMR9_SampleFieldSingleEven : VMR9_SampleFieldSingleOdd;
    return flags & 4 ? VMR9_SampleFieldInterleavedEvenFirst : VMR9_SampleFieldInterleavedOddFirst;
}

// Technologies are compared as whole values, not as bits. The unknown technology has a row and
// thus a name; 0 comes back only for a value outside the table.
UINT GetDeinterlaceTechnologyStringId(DWORD technology)
{
    for (const TechnologyName& row : kTechnologyNames)
        if (row.technology == technology)
            return row.stringId;
    return 0;
}

const std::vector<GUID>& Vmr9Subtypes()
{
    static std::vector<GUID> subtypes;
    static std::once_flag probed;
    // Runs once even when threads arrive together, the others waiting for the result. Unlike the
    // deinterlace list, a list that stays empty here is not probed again.
    std::call_once(probed, [] {
        const GUID candidates[] = {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YV12};
        auto* probe = new CZqDShowVMR9VideoMode;
        probe->ProbeSubtypes(candidates, std::size(candidates), &subtypes);
        probe->Release();
    });
    return subtypes;
}

// Returns a copy, because the shared list may only be read under the lock, which ends with this
// call.
std::vector<GUID> Vmr9DeinterlaceModes(CZqDShowVMR9VideoMode* mode)
{
    std::lock_guard lock(g_deinterlaceLock);
    if (g_deinterlaceModes.empty() && mode) {
        std::vector<GUID> found;
        // May come back into this function on the same thread through SelectDeinterlaceMode. By
        // then the mode has its renderer, so the inner question builds no further graph and the
        // recursion ends.
        mode->CollectVmrDeinterlaceModes(&found);
        // A question inside the collection may have filled it already.
        if (g_deinterlaceModes.empty())
            g_deinterlaceModes = std::move(found);
    }
    return g_deinterlaceModes;
}

size_t Vmr9CachedModeNames()
{
    std::lock_guard lock(g_deinterlaceLock);
    return g_modeNames.size();
}

// ---- the mode ----------------------------------------------------------------------------

VideoModeDescription CZqDShowVMR9VideoMode::InitDescription()
{
    VideoModeDescription d = CZqDShowMixerVideoModeBase::InitDescription();
    d.modeId = VIDEO_MODE_VMR9;
    d.usage = VIDEO_USAGE_PLAYBACK;
    d.graphKind = VIDEO_GRAPH_PLAYBACK;
    return d;
}

// The caller releases the returned control. Null means there is no renderer or it lacks the
// interface.
IVMRDeinterlaceControl9* CZqDShowVMR9VideoMode::DeinterlaceControl() const
{
    IVMRDeinterlaceControl9* control = nullptr;
    if (m_renderer)
        m_renderer->QueryInterface(IID_IVMRDeinterlaceControl9, reinterpret_cast<void**>(&control));
    return control;
}

HRESULT CZqDShowVMR9VideoMode::BuildTemporaryGraph(bool* built)
{
    *built = false;
    // Any one of these parts counts as the mode's own graph. It is left alone and built stays
    // false, so the caller won't destroy it.
    if (m_renderer || m_graph || m_sourceFilter)
        return S_OK;
    m_description = InitDescription();
    // Create gets a copy, so changes to m_description during the call can't alter its argument.
    const VideoModeDescription description = m_description;
    HRESULT hr = Create(&description, nullptr, ModeLock());
    ZQ_VIDEO_MODE_STEP(hr);
    *built = true;
    // The flag is already true here, even if Create failed, so that AskRenderer also clears away a
    // half-built graph.
    if (SUCCEEDED(hr)) {
        hr = Connect(0);
        ZQ_VIDEO_MODE_STEP(hr);
    }
    return hr;
}

// Calls ask with the control and a filled description. The control is only lent: it is released
// right after, and before a temporary graph is destroyed, so ask must not keep it. E_FAIL if the
// renderer offers no control.
template <class Ask>
HRESULT CZqDShowVMR9VideoMode::AskRenderer(Ask ask)
{
    bool built = false;
    HRESULT hr = BuildTemporaryGraph(&built);
    if (SUCCEEDED(hr)) {
        hr = E_FAIL;
        if (IVMRDeinterlaceControl9* control = DeinterlaceControl()) {
            VMR9VideoDesc desc;
            FillVmr9VideoDesc(&m_description, &desc);
            hr = ask(control, desc);
            control->Release();
        }
    }
    if (built)
        Destroy(DSHOW_CLEANUP_ALL);
    return hr;
}

HRESULT CZqDShowVMR9VideoMode::GetDeinterlaceModeName(const GUID& mode, char* name, uint32_t size)
{
    if (!name)
        return E_POINTER;
    std::lock_guard lock(g_deinterlaceLock);
    if (const auto cached = g_modeNames.find(mode); cached != g_modeNames.end()) {
        CopyModeName(cached->second.c_str(), name, size);
        return S_OK;
    }
    return AskRenderer([&](IVMRDeinterlaceControl9* control, const VMR9VideoDesc& desc) {
        VMR9DeinterlaceCaps caps{};
        caps.dwSize = sizeof caps;
        HRESULT hr = control->GetDeinterlaceModeCaps(&mode, &desc, &caps);
        UINT stringId = 0;
        // A failed query for the automatic mode still counts as success and gets the standard
        // name; for other modes the failure is returned and nothing is cached.
        if (FAILED(hr) && mode == DEINTERLACE_MODE_AUTOMATIC) {
            stringId = IDS_DEINTERLACE_STANDARD;
            hr = S_OK;
        } else if (SUCCEEDED(hr)) {
            stringId = GetDeinterlaceTechnologyStringId(caps.DeinterlaceTechnology);
        }
        // A technology without a name leaves the buffer as it is.
        if (stringId) {
            const std::string text = StringTableText(stringId);
            // The cache keeps the whole text, whatever the size of this caller's buffer, so a
            // later call with a larger one isn't cut short by this one.
            g_modeNames[mode] = text;
            CopyModeName(text.c_str(), name, size);
        }
        return hr;
    });
}

HRESULT CZqDShowVMR9VideoMode::CollectVmrDeinterlaceModes(std::vector<GUID>* list)
{
    if (!list)
        return E_POINTER;
    return AskRenderer([&](IVMRDeinterlaceControl9* control, const VMR9VideoDesc& desc) {
        DWORD count = 0;
        // The first call, without an array, only yields the count; the second fills an array of
        // that size.
        HRESULT hr = control->GetNumberOfDeinterlaceModes(&desc, &count, nullptr);
        // With no modes reported, not even the automatic one is added, so the shared list stays
        // empty and the next request asks again.
        if (FAILED(hr) || count == 0)
            return hr;
        std::vector<GUID> reported(count);
        hr = control->GetNumberOfDeinterlaceModes(&desc, &count, reported.data());
        if (SUCCEEDED(hr)) {
            list->push_back(DEINTERLACE_MODE_AUTOMATIC);
            // The second call may change count; the smaller value keeps the copy inside the array.
            list->insert(list->end(), reported.begin(), reported.begin() + std::min<size_t>(count, reported.size()));
        }
        return hr;
    });
}

std::vector<GUID> CZqDShowVMR9VideoMode::Subtypes() { return Vmr9Subtypes(); }

std::vector<GUID> CZqDShowVMR9VideoMode::DeinterlaceModes() { return Vmr9DeinterlaceModes(this); }

bool CZqDShowVMR9VideoMode::AcceptsDeinterlaceMode(const GUID& mode, int32_t flags)
{
    return flags != VMD_NO_DEINTERLACING && IsDeinterlaceModeSupported(mode);
}

bool CZqDShowVMR9VideoMode::IsDeinterlaceModeSupported(const GUID& mode)
{
    if (mode == DEINTERLACE_MODE_AUTOMATIC)
        return true;
    std::vector<tDeinterlaceModeEntry> entries;
    CollectDeinterlaceModes(Settings(), entries);
    return std::any_of(entries.begin(), entries.end(), [&](const tDeinterlaceModeEntry& e) { return e.mode == mode; });
}

void CZqDShowVMR9VideoMode::SelectDeinterlaceMode()
{
    const std::vector<GUID> modes = Vmr9DeinterlaceModes(this);
    // Below two entries there is no renderer mode to choose, and modes[1] would not exist.
    if (modes.size() < 2)
        return;
    GUID mode = m_description.deinterlaceMode;
    // Automatic stands for the first mode the renderer reported: with {automatic, A, B} it sets A.
    if (mode == DEINTERLACE_MODE_AUTOMATIC)
        mode = modes[1];
    if (IVMRDeinterlaceControl9* control = DeinterlaceControl()) {
        // The result is not checked, so a refused mode doesn't stop the connection.
        control->SetDeinterlaceMode(kAllStreams, &mode);
        control->Release();
    }
}

HRESULT CZqDShowVMR9VideoMode::GetInputFilter(IUnknown** filter)
{
    if (!filter)
        return E_POINTER;
    if (!m_secondFilter)
        return E_FAIL;
    *filter = m_secondFilter;
    // The caller gets a reference of its own and has to release it.
    m_secondFilter->AddRef();
    return S_OK;
}

HRESULT CZqDShowVMR9VideoMode::BuildPlaybackGraph()
{
    // Drops the renderer of an earlier build before the pointer is overwritten.
    SafeRelease(m_renderer);
    const HRESULT hr = AddFilterByCLSID(m_graph, CLSID_VideoMixingRenderer9, &m_renderer, "Video Mixing Renderer9");
    ZQ_VIDEO_MODE_STEP(hr);
    return FAILED(hr) ? hr : AddPlaybackSource();
}

HRESULT CZqDShowVMR9VideoMode::BuildCaptureGraph()
{
    SafeRelease(m_renderer);
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_VideoMixingRenderer9, &m_renderer, "Video Mixing Renderer9");
    ZQ_VIDEO_MODE_STEP(hr);
    if (FAILED(hr))
        return hr;
    SafeRelease(m_secondFilter);
    hr = AddFilterByCLSID(m_graph, CLSID_Vmr9Connector, &m_secondFilter, "VMR9 Connector");
    ZQ_VIDEO_MODE_STEP(hr);
    return hr;
}

HRESULT CZqDShowVMR9VideoMode::ConnectCaptureGraph()
{
    if (!m_renderer || !m_secondFilter || !m_graph)
        return E_FAIL;
    // Has to precede the connection, since the VMR9 applies a deinterlace mode only to connections
    // made after it is set.
    SelectDeinterlaceMode();
    HRESULT hr = SetMediaTypeOn(m_secondFilter, true);
    if (SUCCEEDED(hr))
        hr = ConnectIntoMixer(m_secondFilter, m_renderer);
    return FAILED(hr) ? hr : SetLayoutOn(m_secondFilter, true);
}

HRESULT CZqDShowVMR9VideoMode::ConnectPlaybackGraph()
{
    if (!m_renderer || !m_sourceFilter || !m_graph)
        return E_FAIL;
    SelectDeinterlaceMode();
    HRESULT hr = SetMediaTypeOn(m_sourceFilter, false);
    if (FAILED(hr))
        return hr;
    hr = ConnectIntoMixer(m_sourceFilter, m_renderer);
    ZQ_VIDEO_MODE_STEP(hr);
    if (SUCCEEDED(hr))
        hr = SetLayoutOn(m_sourceFilter, false);
    // The source gets the media type a second time once connection and layout have succeeded; an
    // earlier failure is returned without it.
    return FAILED(hr) ? hr : SetMediaTypeOn(m_sourceFilter, false);
}
