/*
 * Cuts an export range into segments at the borders and fades of the objects in it and decides for
 * each segment how the export produces it: rendered, shown as a still, or passed through from its
 * source. Analyze runs the whole chain: it collects edges, builds the segments, attaches the
 * objects, judges each segment, tests whether the entire export can be one copy, and then merges
 * or splits the result. The passes share m_segments and depend on their order. The lookups and
 * PassSegmentsToExporter read what the last Analyze left behind. Positions are sample positions of
 * the project, and both ends of a segment belong to it.
 */
#include "export/ExportSegmenter.h"

#include "core/InfoException.h"
#include "core/InstallationFiles.h"
#include "core/LogChannels.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "core/ServiceCall.h"
#include "export/ExportHelpers.h"
#include "export/ExportOptions.h"
#include "export/ExportUtilities.h"
#include "import/ImportInterfaces.h"
#include "model/PlayListEntry.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "pictures/VideoFrameInfo.h"
#include "video/SourceFrames.h"
#include "audio/EffectServices.h"
#include "audio/ImportServices.h"
#include "model/DocumentServices.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kSegmenterLogPrefix = "ExportSegmenter: ";
constexpr DWORD kInstallationSettings = 0xC0006;

// The channel is a function-local static, so it is created at the first message and does not
// depend on the start order of other globals.
CLoggerRegistryItem& SegmenterChannel()
{
    static CLoggerRegistryItem channel("Export: Segmenter", 1);
    return channel;
}

// Being noreturn, it lets the code after a failed check rely on the checked value. Callers go
// through SEGMENTER_FAIL, so that the exception carries the line of the check and not a line in
// here.
[[noreturn]] void SegmenterFail(HRESULT code, int line)
{
    ThrowInfoException(code, "Formate/vidx_export_segmenter", line);
}
#define SEGMENTER_FAIL(code) SegmenterFail((code), __LINE__)

// Object kinds by the media flags of the object's sample.
enum class ObjectKind { Generated, Video, Picture, Audio, Unknown };

// The order of the tests matters: a sample with any bit of 0x14000 is Generated whatever else it
// carries. The other kinds exclude each other's bits, so a mixture is Unknown: 0x10 is Video,
// 0x2000 is Picture, but 0x2010 fails all three tests. An object without a sample is Unknown too,
// and AnalyzeSegment renders both Generated and Unknown.
ObjectKind KindOf(const PlayListEntry* object)
{
    const uint32_t m = object && object->ple_SI ? object->ple_SI->si_MediaFlags : 0;
    if (m & 0x14000)
        return ObjectKind::Generated;
    if ((m & 0x10) && !(m & 0x2023))
        return ObjectKind::Video;
    if ((m & 0x2000) && !(m & 0x33))
        return ObjectKind::Picture;
    if ((m & 0x23) && !(m & 0x2010))
        return ObjectKind::Audio;
    return ObjectKind::Unknown;
}

// Both ends count as inside, in keeping with the inclusive segment ends.
bool InSpan(int64_t p, int64_t from, int64_t to) { return p >= from && p <= to; }

bool RegionOverlaps(int64_t from, int64_t to, int64_t start, int64_t end)
{
    // The last two tests catch the case where one region encloses the other: for 0 to 100 against
    // 40 to 60 neither 0 nor 100 lies within 40 to 60, but 40 lies within 0 to 100.
    return InSpan(from, start, end) || InSpan(to, start, end) || InSpan(start, from, to) || InSpan(end, from, to);
}

bool ObjectFadeOverlaps(const PlayListEntry* o, int64_t start, int64_t end)
{
    // A fade-in covers its offset's number of positions from the object's start: start 1000 and
    // offset 100 give 1000 to 1099. AddObjectEdges cuts at the same place, so the segment from
    // 1100 on counts as free of the fade.
    const bool in = o->ple_StartOffset > 0 &&
                    RegionOverlaps(o->ple_StartZeit, int64_t{o->ple_StartZeit} + o->ple_StartOffset - 1, start, end);
    // The fade-out region runs from end minus offset up to the end itself. With end 5000 and
    // offset 100 it begins at 4900, which is where AddObjectEdges starts a new segment.
    const bool out = o->ple_TempEndOffset > 0 &&
                     RegionOverlaps(int64_t{o->ple_TempEndZeit} - o->ple_TempEndOffset, o->ple_TempEndZeit, start, end);
    return in || out;
}

// Sources of kinds 4 and 0x2000 going to an export of kind MPEG or 0x10000:
// the analysing pass does not render them for their aspect ratio alone.
bool KeepsAspectOfMpegExport(uint32_t sourceKind, uint32_t exportKind)
{
    return (sourceKind == 4 || sourceKind == 0x2000) && (exportKind == EXPORT_KIND_MPEG || exportKind == 0x10000);
}

// The reasons common to the three collectors, in their order.
int CommonEffectReason(ProjektInfo* project, PlayListEntry* object, int64_t start, int64_t end, bool timeStretch,
                       CEffFlags graphics)
{
    // The object must not be null here; the collectors test that first. The first reason found
    // wins, and its number is an index into the names of GetEffectReasonName, so both must change
    // together. Zero means that nothing alters the material.
    if (ObjectFadeOverlaps(object, start, end))
        return 1;
    if (object->ple_Volume != 0xFFFF)
        return 2;
    // The collector for video asks for this test; those for pictures and audio pass false and so
    // do not report a changed tempo.
    if (timeStretch && GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL) != 1.0f)
        return 7;
    if (graphics.Any())
        return 3;
    if (object->ple_FXActive.Any())
        return 4;
    // An effect on the track counts against each object on it, even if the object itself has none.
    if (SampleInfo* track = FindTrackOfObjectInProjekt(project, object); track && track->si_TrackFX.Any())
        return 5;
    return 0;
}

} // namespace

bool IsDp4OffsetCorrectionEnabled()
{
    // The setting is read once, at the first call, and kept for the life of the process. Without
    // an entry the correction is on; a value of 0 or less turns it off.
    static const bool enabled = ReadInstallationInt(kInstallationSettings, "Special", "UseDp4OffsetCorrForMainconcept",
                                                    1) > 0;
    return enabled;
}

int32_t GetDp4AdditionalOffset()
{
    // Unlike the switch above, this value is read afresh at each call.
    return ReadInstallationInt(kInstallationSettings, "Special", "UseDp4OffsetCorrForMainconcept_AddOffset", 0);
}

const char* GetSegmentModeName(uint32_t mode)
{
    // The position in this table is the numeric value of the segment mode, so a change to those
    // constants needs the same change here. Values from 7 up give the fallback text.
    static const char* const kNames[] = {"Render",       "StillFrames", "SmartRenderGm", "TryYuy2",
                                         "DvCompressed", "DvSmartCopy", "SmartRenderMc"};
    return mode < 7 ? kNames[mode] : "Unknown";
}

const char* GetEffectReasonName(int code)
{
    // The names start with a comma because the log lines put them straight after the number of the
    // reason.
    static const char* const kNames[] = {", NO EFFECT", ", FADE",  ", VOLUME",      ", GRAPHICS_FLAGS", ", RFX_PLE",
                                         ", RFX_SI",    ", AUDIO", ", TIMESTRETCH", ", VideoPlugin"};
    return code >= 0 && code <= 8 ? kNames[code] : ", UNKNOWN EFFECT";
}

// A null object yields 0, that is no effect. AnalyzeSegment counts on this, since it passes its
// video object even when the segment has none. A null project throws.
int CollectVideoObjectEffectFlags(ProjektInfo* project, PlayListEntry* object, int64_t start, int64_t end)
{
    if (!project)
        SEGMENTER_FAIL(E_FAIL);
    return object ? CommonEffectReason(project, object, start, end, true, object->ple_DynamicFX) : 0;
}

int CollectObjectEffectFlags(ProjektInfo* project, PlayListEntry* object, int64_t start, int64_t end, bool pictureRule)
{
    if (!project)
        SEGMENTER_FAIL(E_FAIL);
    if (!object)
        return 0;
    // This is a copy of the flags, so the filtering below does not touch the object.
    CEffFlags graphics = object->ple_DynamicFX;
    // AnalyzeSegment passes false for pictureRule, so there any active dynamic effect sends a
    // picture to rendering.
    if (pictureRule && object->ple_SI && (object->ple_SI->si_MediaFlags & MF_PICTURE)) {
        // Anti-flicker and anti-cropping keep a picture unchanged enough to pass.
        const CEffFlags passing = CEffFlags::FromFlagNumber(77).Union(CEffFlags::FromFlagNumber(84));
        // Intersecting with the complement removes just the two passing flags; any other flag
        // still reports reason 3.
        graphics = graphics.Intersect(passing.Complement());
    }
    return CommonEffectReason(project, object, start, end, false, graphics);
}

int CollectAudioObjectEffectFlags(ProjektInfo* project, PlayListEntry* object, int64_t start, int64_t end,
                                  int32_t exportRate)
{
    if (!project)
        SEGMENTER_FAIL(E_FAIL);
    if (!object)
        return 0;
    // The empty flag set keeps reason 3 out of the answer, as graphics effects do not change the
    // sound.
    if (const int r = CommonEffectReason(project, object, start, end, false, CEffFlags{}))
        return r;
    // An object without a project counts as having a different rate. The effect service gets the
    // result and judges the object with it; a hit is reported as reason 6.
    const bool sameRate = object->ple_PI && object->ple_PI->pi_Periods == exportRate;
    return ServiceTable<EffectServices>().HasSoundChangingEffect(object, sameRate) ? 6 : 0;
}

// --- segments ---

CExportSegment::CExportSegment(const CExportSegment& other) { *this = other; }

// Copies everything but the object list, which the target ends up without. The McSrInfo is owned
// by its segment and is therefore duplicated, so both segments can change or drop theirs
// independently.
CExportSegment& CExportSegment::operator=(const CExportSegment& other)
{
    // Without this test, assigning a segment to itself would empty its object list.
    if (this == &other)
        return *this;
    es_Start = other.es_Start;
    es_End = other.es_End;
    es_StillPos = other.es_StillPos;
    es_Flags = other.es_Flags;
    es_Mode = other.es_Mode;
    es_Objects.clear();
    es_pRef = other.es_pRef;
    es_RefKind = other.es_RefKind;
    es_McSr = other.es_McSr ? std::make_unique<McSrInfo>(*other.es_McSr) : nullptr;
    if (es_RefKind == SEGREF_MCSR)
        es_pRef = nullptr;
    return *this;
}

PlayListEntry* CExportSegment::GetRefObject() const
{
    // The range test needs the SEGREF constants for plain object references to stay consecutive,
    // from SEGREF_DV_OBJECT to SEGREF_PICTURE. For other kinds the object comes from the McSrInfo,
    // or is null when there is none.
    if (es_RefKind >= SEGREF_DV_OBJECT && es_RefKind <= SEGREF_PICTURE)
        return es_pRef;
    const McSrInfo* info = GetMcSrInfo();
    return info ? info->mcsr_pObject : nullptr;
}

bool CExportSegment::IsSmartRender() const
{
    return es_Mode == SEGMENT_SMART_RENDER_GM || es_Mode == SEGMENT_SMART_RENDER_MC ||
           es_Mode == SEGMENT_SMART_RENDER_DP4;
}

// A segment refers either to an object or to a McSrInfo. Each of the two setters clears what the
// other one had set, so es_RefKind tells which of them is valid.
void CExportSegment::SetObjectRef(PlayListEntry* object, uint32_t kind)
{
    es_McSr.reset();
    es_pRef = object;
    es_RefKind = kind;
}

void CExportSegment::SetMcSrInfo(std::unique_ptr<McSrInfo> info)
{
    // The segment takes over ownership of the info.
    es_McSr = std::move(info);
    es_pRef = nullptr;
    es_RefKind = SEGREF_MCSR;
}

void CExportSegment::ClearRef() { SetObjectRef(nullptr, SEGREF_NONE); }

// --- the segmenter ---

struct CExportSegmenter::Context {
    // Each pointer holds the last object seen of its kind, so it stands for the segment's whole
    // material of that kind only when the matching count is 1.
    PlayListEntry* video = nullptr;
    PlayListEntry* audio = nullptr;
    PlayListEntry* picture = nullptr;
    int audioCount = 0, videoCount = 0, pictureCount = 0;
    FormatInfo source{};
    // Reasons gathered for the segment: 0x1 audio must be rendered, 0x2 video must be rendered,
    // 0x4 no audio, 0x8 no video that could be passed through, 0x10 field order different or not
    // known.
    uint32_t bits = 0;
    bool logging = false;
    std::string text;
};

void CExportSegmenter::Append(Context& c, const char* format, ...)
{
    if (!c.logging)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    // A text longer than 511 characters is cut off here, not written past the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    c.text += line;
}

// Clears the pointers without releasing them. That is right only because Analyze gives its
// references back before it ends. The log text is not touched here; Analyze empties it itself.
void CExportSegmenter::Reset()
{
    m_start = m_end = 0;
    m_flags = 0;
    m_dp4 = 0;
    m_segments.clear();
    m_edges.clear();
    m_project = nullptr;
    m_exporter = nullptr;
    m_compressed = nullptr;
}

// Tracks with bit 0x1 of si_Flags are passed over with all their objects. Analyze uses this walk
// both for the edges and for attaching, so both passes see the same objects.
template <class Visit>
void CExportSegmenter::ForEachExportObject(Visit visit)
{
    for (SampleInfo* track : TracksOf(m_project))
        if (!(track->si_Flags & 1))
            for (PlayListEntry* object : ObjectsOf(track))
                visit(object);
}

// Throws on a null project or exporter and on an end before the start; a range of one position is
// allowed. The compressed interface may be null, and then TrySmartMode refuses each segment.
void CExportSegmenter::Analyze(int64_t start, int64_t end, ProjektInfo* project, IZQVideoExport* exporter,
                               IZQCompressedVideoExport* compressed, uint32_t flags)
{
    Reset();
    m_log.clear();
    m_start = start;
    m_end = end;
    m_flags = flags;
    m_project = project;
    if (end < start)
        SEGMENTER_FAIL(E_INVALIDARG);
    if (!project || !exporter)
        SEGMENTER_FAIL(E_POINTER);
    m_exporter = exporter;
    m_compressed = compressed;
    exporter->AddRef();
    if (compressed)
        compressed->AddRef();
    // Gives both references back on every way out, including an exception from one of the passes.
    // The guard is set up after the AddRef calls, so it releases just what was taken.
    struct Release {
        CExportSegmenter* s;
        ~Release()
        {
            SafeRelease(s->m_exporter);
            SafeRelease(s->m_compressed);
        }
    } release{this};
    ForEachExportObject([this](PlayListEntry* o) { AddObjectEdges(o); });
    // The range contributes its own two edges. They make the segments reach from start to end even
    // where no object lies, for instance before the first one.
    m_edges.push_back({start, 1});
    m_edges.push_back({end, 0});
    SortEdges();
    BuildSegments();
    m_edges.clear();
    // This needs a second walk over the objects, because an object can belong to several segments
    // and all of them must exist first.
    ForEachExportObject([this](PlayListEntry* o) { AttachObjectToSegments(o); });
    AnalyzeSegments();
    // Must come before OptimizeSegments: the splitting there is skipped once the whole export has
    // become a copy.
    UpdateExportEngineMode();
    if (flags & SEGMENTER_STILLS)
        PrepareStillFrames();
    else
        OptimizeSegments();
    // Has to wait until here, as ChooseStillFrame still reads the object lists. Segments with
    // another mode keep theirs.
    for (CExportSegment& s : m_segments)
        if (s.es_Mode == SEGMENT_RENDER)
            s.es_Objects.clear();
    LogSummary();
}

// Kind 1 marks the first position of something, kind 0 the last one. Objects wholly outside the
// range add nothing, and the others are clipped to it.
void CExportSegmenter::AddObjectEdges(PlayListEntry* object)
{
    const int64_t start = object->ple_StartZeit, end = object->ple_TempEndZeit;
    if (start > m_end || end < m_start)
        return;
    const int64_t begin = std::max(m_start, start), stop = std::min(m_end, end);
    m_edges.push_back({begin, 1});
    m_edges.push_back({stop, 0});
    const int64_t fadeIn = start + object->ple_StartOffset;
    // A cut is made only strictly inside the clipped object, so an offset of 0 adds no edges. With
    // start 0 and offset 100 one part ends at 99 and the next begins at 100.
    if (begin < fadeIn && fadeIn < stop) {
        m_edges.push_back({fadeIn - 1, 0});
        m_edges.push_back({fadeIn, 1});
    }
    const int64_t fadeOut = end - object->ple_TempEndOffset;
    // With offset 0 the fade-out would start at the object's end, which is not below stop, so
    // nothing is added.
    if (begin < fadeOut && fadeOut < stop) {
        m_edges.push_back({fadeOut, 1});
        m_edges.push_back({fadeOut - 1, 0});
    }
}

void CExportSegmenter::SortEdges()
{
    std::stable_sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) {
        const auto pa = static_cast<uint64_t>(a.position), pb = static_cast<uint64_t>(b.position);
        // At equal positions the begin has to come first, so that something one position long is
        // opened before it is closed.
        return pa != pb ? pa < pb : a.kind > b.kind; // a begin before an end
    });
    // Drops repeated edges, which arise whenever objects on several tracks start or end together.
    // Without this a second begin at p could close the segment just opened there and leave one
    // from p to p - 1.
    std::vector<Edge> kept;
    for (size_t i = 0; i < m_edges.size(); ++i)
        if (i + 1 == m_edges.size() || m_edges[i + 1].position != m_edges[i].position ||
            m_edges[i + 1].kind != m_edges[i].kind)
            kept.push_back(m_edges[i]);
    m_edges.swap(kept);
}

// Walks the sorted edges in two states: open, after a begin edge, and pending, when the next
// segment's start is known but not yet its end. Objects at 0 to 100 and 50 to 150 give the edges
// 0, 50, 100 and 150: the begin at 50 closes 0 to 49, the end at 100 closes 50 to 100, and the end
// at 150 closes 101 to 150. The segments thus follow one another without gaps, which FindSegment
// needs.
void CExportSegmenter::BuildSegments()
{
    bool open = false;
    int64_t openStart = 0;
    bool pending = false;
    int64_t pendingStart = 0;
    for (const Edge& e : m_edges) {
        const int64_t p = e.position;
        if (e.kind == 1 && !open) {
            if (!pending || pendingStart == p) {
                open = true;
                openStart = p;
                pending = false;
            } else {
                // Fills a hole between objects: after an end at 100 and with the next begin at
                // 200, the segment from 101 to 199 is made. It will have no objects attached.
                m_segments.emplace_back(pendingStart, p - 1);
                pendingStart = p;
            }
        } else if (e.kind == 1) {
            m_segments.emplace_back(openStart, p - 1);
            pending = true;
            pendingStart = p;
            open = false;
        } else if (open) {
            m_segments.emplace_back(openStart, p);
            pending = true;
            pendingStart = p + 1;
            open = false;
        } else if (pending) {
            m_segments.emplace_back(pendingStart, p);
            pendingStart = p + 1;
        }
    }
}

// Full containment is a sufficient test, because the edges have cut the range at each object's
// borders and no segment reaches across one.
void CExportSegmenter::AttachObjectToSegments(PlayListEntry* object)
{
    for (CExportSegment& s : m_segments)
        if (s.es_Start >= object->ple_StartZeit && s.es_End <= object->ple_TempEndZeit)
            s.es_Objects.push_back(object);
}

void CExportSegmenter::AnalyzeSegments()
{
    // The exporter's format is read once and held in m_exportInfo, against which all segments are
    // compared.
    m_exportInfo = MakeFormatInfo(VSI_ALL);
    const HRESULT result = m_exporter->GetFormatInfo(&m_exportInfo, nullptr);
    if (FAILED(result))
        SEGMENTER_FAIL(result);
    // An exporter without the color interface leaves both flags false, which makes TryYuy2Mode
    // refuse. Just S_OK counts as support; other success codes do not.
    m_exporterYuy2 = m_exporterYv12 = false;
    if (auto* colors = QueryExportInterface<IZQColorFormatSupport>(m_exporter, IID_IZQColorFormatSupport)) {
        m_exporterYuy2 = colors->SetColorFormat(MEDIASUBTYPE_YUY2, 0, COLOR_FORMAT_QUERY) == S_OK;
        m_exporterYv12 = colors->SetColorFormat(MEDIASUBTYPE_YV12, 0, COLOR_FORMAT_QUERY) == S_OK;
        colors->Release();
    }
    for (CExportSegment& segment : m_segments) {
        Context c;
        c.logging = true;
        AnalyzeSegment(segment, c);
        m_log += c.text;
        m_log += "\n";
        LogPrintf(SegmenterChannel().GetLevel() - ((m_flags & SEGMENTER_ANALYZING) ? 2 : 1), "%s", c.text.c_str());
    }
}

void CExportSegmenter::AnalyzeSegment(CExportSegment& segment, Context& c)
{
    // Rendering is the starting point. A better mode is set only when the checks below find
    // nothing against it.
    segment.es_Mode = SEGMENT_RENDER;
    const int64_t start = segment.es_Start, end = segment.es_End;
    Append(c, "Segment %lld-%lld=%lld: %s", static_cast<long long>(start), static_cast<long long>(end),
           static_cast<long long>(end - start), (m_flags & SEGMENTER_ANALYZING) ? " (analyzing)" : "");
    for (PlayListEntry* o : segment.es_Objects) {
        const ObjectKind kind = KindOf(o);
        if (kind == ObjectKind::Generated || kind == ObjectKind::Unknown) {
            // One such object settles the matter for picture and sound, so the remaining objects
            // are not looked at.
            c.bits |= 0x3;
            Append(c, kind == ObjectKind::Generated ? "\r\n\t-> render (VIS | VFX | TTL)"
                                                    : "\r\n\t-> render (unknown object type)");
            break;
        }
        // With video or audio switched off by a flag, such objects are not counted at all, and the
        // segment is judged as if it had none.
        if (kind == ObjectKind::Video && !(m_flags & SEGMENTER_NO_VIDEO)) {
            c.video = o;
            ++c.videoCount;
        } else if (kind == ObjectKind::Picture && !(m_flags & SEGMENTER_NO_VIDEO)) {
            c.picture = o;
            ++c.pictureCount;
        } else if (kind == ObjectKind::Audio && !(m_flags & SEGMENTER_NO_AUDIO)) {
            c.audio = o;
            ++c.audioCount;
        }
    }
    if (!(c.bits & 0x3)) {
        // As a lambda, the chain of checks can stop at the first reason to render the video. What
        // it found stays in c.bits.
        auto decide = [&]() {
            if (c.videoCount + c.pictureCount == 0)
                c.bits |= 0x8;
            if (c.audioCount == 0)
                c.bits |= 0x4;
            if (c.videoCount + c.pictureCount > 1) {
                c.bits |= 0x2;
                Append(c, "\r\n\t-> render (ImageTracks=%d, VideoTracks=%d)", c.pictureCount, c.videoCount);
                return;
            }
            // Reached with exactly one video or picture object. A picture has no video reader
            // behind c.video, so the call sets bit 0x8, and that excludes the smart and YUY2 modes
            // for it.
            if (!(c.bits & 0xA))
                ReadSourceStreamInfo(c);
            if (const int r = CollectVideoObjectEffectFlags(m_project, c.video, start, end)) {
                c.bits |= 0x2;
                Append(c, "\r\n\t-> render (VideoEffectsActive = %d%s)", r, GetEffectReasonName(r));
                return;
            }
            if (const int r = CollectObjectEffectFlags(m_project, c.picture, start, end, false)) {
                c.bits |= 0x2;
                Append(c, "\r\n\t-> render (StillEffectsActive = %d%s)", r, GetEffectReasonName(r));
                return;
            }
            // The source mask has VSI_ASPECT only if ReadSourceStreamInfo went through to its end,
            // so a segment without readable video is not compared.
            if ((c.source.vsi_Mask & VSI_ASPECT) && !(c.bits & 0x3) &&
                !((m_flags & SEGMENTER_ANALYZING) &&
                  KeepsAspectOfMpegExport(c.source.vsi_ExportKind, m_exportInfo.vsi_ExportKind)) &&
                !IsNearlyEqual(c.source.vsi_AspectRatio, m_exportInfo.vsi_AspectRatio, 1e-6)) {
                c.bits |= 0x3;
                Append(c, "\r\n\t-> render (different aspect ratio, Export=%f, Source=%f)",
                       m_exportInfo.vsi_AspectRatio, c.source.vsi_AspectRatio);
                return;
            }
            // A field order that differs, or is missing on one side, does not force rendering
            // here. It only sets 0x10, which TryYuy2Mode checks.
            if (!((c.source.vsi_Mask & VSI_FIELDORDER) && (m_exportInfo.vsi_Mask & VSI_FIELDORDER) &&
                  c.source.vsi_FieldOrder == m_exportInfo.vsi_FieldOrder))
                c.bits |= 0x10;
            if (c.audioCount > 1) {
                // Bit 0x1 concerns the sound alone. The choice of the video mode below tests 0x2,
                // so the picture may still be passed through.
                c.bits |= 0x1;
                Append(c, "\r\n\t-> render audio (AudioCount == %d)", c.audioCount);
            }
            if (!(c.bits & 0x1))
                if (const int r = CollectAudioObjectEffectFlags(
                        m_project, c.audio, start, end, static_cast<int32_t>(m_exportInfo.vsi_nSamplesPerSec))) {
                    c.bits |= 0x1;
                    Append(c, "\r\n\t-> render audio (AudioEffectActive = %d%s)", r, GetEffectReasonName(r));
                }
        };
        decide();
    }
    if (!(c.bits & 0x2)) {
        // The modes are tried in order: a single picture as a still if the caller wants that, then
        // the smart modes, and YUY2 as the last resort before rendering.
        if (c.pictureCount == 1 && c.videoCount == 0 && (m_flags & SEGMENTER_PICTURE_STILLS)) {
            segment.es_Mode = SEGMENT_STILL_FRAMES;
            segment.SetObjectRef(c.picture, SEGREF_PICTURE);
        } else if (!TrySmartMode(segment, c)) {
            TryYuy2Mode(segment, c);
        }
    }
    Append(c, "\r\n\t-> result: %s", GetSegmentModeName(segment.es_Mode));
}

void CExportSegmenter::ReadSourceStreamInfo(Context& c)
{
    ProjektInfo* source = c.video ? c.video->ple_PI : nullptr;
    if (!source || !GetImportServices().GetVideoReader(source)) {
        // Without a reader nothing can be copied, but the segment is not marked as needing to be
        // rendered. A single picture can therefore still become a still.
        c.bits |= 0x8;
        Append(c, "\r\n\t-> %s (no video reader...)", "fetch video info");
        return;
    }
    c.source = MakeFormatInfo(VSI_KIND);
    const HRESULT result = GetImportServices().GetStreamInfo(source, &c.source);
    if (FAILED(result)) {
        c.bits |= 0x3;
        Append(c, "\r\n\t-> render (GetStreamInfo failed)");
        return;
    }
    // The kind and the frame rate must both be given, since the later checks work with them.
    if (!(c.source.vsi_Mask & VSI_KIND) || !(c.source.vsi_Mask & VSI_FRAMERATE)) {
        c.bits |= 0x3;
        Append(c, "\r\n\t-> render (VideoStreamInfo not valid)");
        return;
    }
    // The field order comes from the object and replaces what the stream reported. Values other
    // than 1 and 2 become 0.
    const uint32_t order = c.video->ple_Words[0] == 1 || c.video->ple_Words[0] == 2 ? c.video->ple_Words[0] : 0;
    c.source.vsi_FieldOrder = order;
    c.source.vsi_Mask |= VSI_FIELDORDER;
    // 1.334741 is taken as 4:3. The two differ by about 0.0014, far more than the tolerance of
    // 1e-6 in AnalyzeSegment, so without this step such a source would be rendered against a 4:3
    // export.
    c.source.vsi_AspectRatio = IsNearlyEqual(source->pi_AspectRatio, 1.334741, 1e-6) ? 4.0 / 3.0
                                                                                     : source->pi_AspectRatio;
    c.source.vsi_Mask |= VSI_ASPECT;
}

// True means that the source passed the checks, not that a smart mode was set: an MPEG segment of
// less than a second comes back with true and stays at rendering. The caller tries YUY2 only after
// false.
bool CExportSegmenter::TrySmartMode(CExportSegment& segment, Context& c)
{
    segment.es_Mode = SEGMENT_RENDER;
    ProjektInfo* source = c.video ? c.video->ple_PI : nullptr;
    IUnknown* reader = source ? GetImportServices().GetVideoReader(source) : nullptr;
    if ((c.bits & 0xA) || !reader || !(m_flags & (SEGMENTER_SMART | SEGMENTER_DV_REFERENCES)) || !m_compressed)
        return false;
    if (!AreFrameRatesEquivalent(c.source.vsi_FrameRate, m_exportInfo.vsi_FrameRate)) {
        Append(c, "\r\n\t-> %s (different framerate: export=%f, source=%f)", "no smart render",
               m_exportInfo.vsi_FrameRate, c.source.vsi_FrameRate);
        return false;
    }
    const HRESULT r = m_compressed->CheckSource(reader, (m_flags & SEGMENTER_ANALYZING) ? 0x800 : 0);
    // The test must be for S_OK and not for FAILED: 0x40004 and 0x40002 are success codes by their
    // sign bit, yet here they mean a refusal.
    if (r != S_OK) {
        Append(c, "\r\n\t-> %s (CheckReaderCompatibility(Video) failed %s)", "no smart render",
               r == 0x40004 ? " - smart is suppressed by reader" : (r == 0x40002 ? " - not compatible" : ""));
        return false;
    }
    if (m_exportInfo.vsi_ExportKind == EXPORT_KIND_MPEG) {
        const int32_t rate = m_project->pi_Periods;
        // The division drops fractions. At 48000 samples per second a difference of 47999 gives 0
        // seconds and is refused, while 48000 to 95999 give 1. A rate below 1 counts as 0 seconds
        // and avoids dividing by zero.
        const int32_t seconds = rate < 1 ? 0 : static_cast<int32_t>(segment.es_End - segment.es_Start) / rate;
        if (seconds >= 1) {
            SetupMcSmartRender(segment, c, reader);
            return true;
        }
        Append(c, "\r\n\t-> %s (segment to short - %d < %d)", "no smart render", seconds, 1);
    } else if (m_exportInfo.vsi_ExportKind == EXPORT_KIND_DV) {
        segment.SetObjectRef(c.video, SEGREF_DV_OBJECT);
        // For DV the same reference serves both modes; the flag alone decides which of them it is.
        segment.es_Mode = (m_flags & SEGMENTER_DV_REFERENCES) ? SEGMENT_DV_SMART_COPY : SEGMENT_DV_COMPRESSED;
    }
    return true;
}

// The segment's MPEG material passed through. The decoder may start the
// source some frames late (its offset): the frames it cannot give at the
// head and the tail are cut off as rendered parts later.
void CExportSegmenter::SetupMcSmartRender(CExportSegment& segment, Context& c, IUnknown* reader)
{
    ProjektInfo* source = c.video ? c.video->ple_PI : nullptr;
    if (!source || !reader || c.source.vsi_FrameRate <= 0.0)
        SEGMENTER_FAIL(E_FAIL);
    const int level = SegmenterChannel().GetLevel() - ((m_flags & SEGMENTER_ANALYZING) ? 1 : 0);
    const std::string path = JoinPathString(source->pi_DirName, source->pi_FileName);
    const int32_t rate = m_project->pi_Periods > 0 ? m_project->pi_Periods
                                                   : GetDocumentServices().GetProjectSampleRate();
    const double exportFps = m_exportInfo.vsi_FrameRate, sourceFps = c.source.vsi_FrameRate;
    // Turns a project position into a frame number within the source. The sum is truncated, so
    // rounding 0.5 gives the nearest frame and 0.0 the frame already begun: 99.6 becomes 100 or
    // 99.
    auto frameAt = [&](int64_t position, double rounding) {
        return static_cast<int64_t>(
            SamplesToFrames(rate, exportFps, CalcLocalPosition(c.video, static_cast<int32_t>(position), 1)) + rounding);
    };
    long offset = 0;
    int32_t head = 0, tail = 0;
    if (!(m_flags & SEGMENTER_NO_MC_OFFSET) && IsDp4OffsetCorrectionEnabled()) {
        // Starts as a failure, so a reader without the interface ends in the first drop below.
        HRESULT r = E_NOINTERFACE;
        if (auto* mc = QueryExportInterface<IZQVideoStreamMainConceptOffset>(reader,
                                                                             IID_IZQVideoStreamMainConceptOffset)) {
            r = mc->GetMcOffset(&offset, 0);
            mc->Release();
            const int32_t added = GetDp4AdditionalOffset();
            // The extra offset is applied only if the sum does not fall below zero; otherwise the
            // reader's own value stays.
            if (added != 0 && offset >= 0 && offset + added >= 0) {
                LogPrintf(level,
                          "%sLoading McOffset and additional Offset: OrigOffset=%d, AddOffset=%d, NewOffset=%d, "
                          "file='%s'",
                          kSegmenterLogPrefix, static_cast<int>(offset), added, static_cast<int>(offset + added),
                          path.c_str());
                offset += added;
            }
        }
        // Logs the refused value before clearing it. With offset 0 and no head or tail,
        // SplitMcOffsetParts leaves the segment in one piece.
        auto drop = [&](const char* format, HRESULT result) {
            LogPrintf(level, format, kSegmenterLogPrefix, static_cast<unsigned>(result), static_cast<int>(offset),
                      path.c_str());
            offset = 0;
        };
        LONGLONG length = 0;
        HRESULT measured = E_NOINTERFACE;
        // The stream's length is asked for only when the offset is usable, that is from 0 to 50
        // frames. The chain below tests in the same order, so each message names the first cause.
        if (r == S_OK && offset >= 0 && offset <= 50)
            if (auto* stream = QueryExportInterface<IZQVideoStream>(reader, IID_IZQVideoStream)) {
                measured = stream->GetStreamTime(2, TIME_FORMAT_MILLISECONDS, &length);
                stream->Release();
            }
        if (r != S_OK) {
            drop("%sLoading McOffset failed: result=%.8x, value=%d, file='%s'", r);
        } else if (offset < 0 || offset > 50) {
            drop("%sLoading McOffset failed (value not valid): result=%.8x, value=%d, file='%s'", S_OK);
        } else if (measured != S_OK) {
            drop("%sLoading McOffset failed (no max length): result=%.8x, value=%d, file='%s'", measured);
        } else {
            // With 10000 ms at 25 frames per second and offset 2, last is 250 - 4 = 246. A segment
            // from frame 0 to 250 then lacks 2 - 0 + 1 = 3 frames at the head and 250 - 246 - 2 +
            // 1 = 3 at the tail. At 48000 samples per second each of them is 5760 samples.
            const auto last = static_cast<int64_t>(length * sourceFps * 0.001 - 2.0 * offset);
            // The start is rounded down, so a frame only partly inside the segment counts for the
            // head; the end goes to the nearest frame.
            const int64_t first = frameAt(segment.es_Start, 0.0), end = frameAt(segment.es_End, 0.5);
            if (const int64_t h = offset - first + 1; h > 0)
                head = static_cast<int32_t>(h / sourceFps * rate);
            if (const int64_t t = end - last - offset + 1; t > 0)
                tail = static_cast<int32_t>(t / sourceFps * rate);
            if (offset != 0)
                LogPrintf(level, "%sLoading McOffset succeeded: value=%d, file='%s'", kSegmenterLogPrefix,
                          static_cast<int>(offset), path.c_str());
        }
    }
    auto info = std::make_unique<McSrInfo>();
    // Filling with zero bytes is allowed only while McSrInfo is plain data; a member with a
    // constructor, such as a string, would be destroyed by it. The audio type stays 0 until
    // FindDp4Refusal sets it.
    std::memset(info.get(), 0, sizeof *info);
    info->mcsr_pObject = c.video;
    info->mcsr_Offset = static_cast<int32_t>(offset);
    info->mcsr_HeadSamples = head;
    info->mcsr_TailSamples = tail;
    info->mcsr_StartFrame = frameAt(segment.es_Start, 0.5);
    info->mcsr_EndFrame = frameAt(segment.es_End, 0.5);
    // Added to a project position, this gives the position in the source: with StartSample 5000
    // and StartZeit 2000 it is 3000, so 2500 maps to 5500. A stretched object does not get here,
    // as its time factor is a reason to render.
    info->mcsr_MediaOffset = int64_t{c.video->ple_StartSample} - c.video->ple_StartZeit;
    // A longer path is cut to the field's size and still ends with a zero.
    std::snprintf(info->mcsr_SourcePath, sizeof info->mcsr_SourcePath, "%s", path.c_str());
    segment.es_Mode = SEGMENT_SMART_RENDER_MC;
    segment.SetMcSrInfo(std::move(info));
}

bool CExportSegmenter::TryYuy2Mode(CExportSegment& segment, Context& c)
{
    static constexpr const char* kWhat = "don't render special color";
    segment.es_Mode = SEGMENT_RENDER;
    // Needs video that may be left unrendered. A sound that must be rendered, bit 0x1, is no
    // obstacle.
    if (c.bits & 0xA)
        return false;
    ProjektInfo* source = c.video ? c.video->ple_PI : nullptr;
    IUnknown* reader = source ? GetImportServices().GetVideoReader(source) : nullptr;
    if (!m_exporterYuy2 && !m_exporterYv12) {
        Append(c, "\r\n\t-> %s (The Exporter don't support YUY2 and YV12)", kWhat);
    } else if (c.bits & 0x10) {
        Append(c, "\r\n\t-> %s (different interlace mode)", kWhat);
    } else if (std::memcmp(&c.source.vsi_Rect, &m_exportInfo.vsi_Rect, sizeof(RECT)) != 0) {
        Append(c, "\r\n\t-> %s (different resolution)", kWhat);
    } else if (!reader) {
        Append(c, "\r\n\t-> %s (no video reader...)", kWhat);
    } else {
        auto* colors = QueryExportInterface<IZQColorFormatSupport>(reader, IID_IZQColorFormatSupport);
        const bool sourceYuy2 = colors && colors->SetColorFormat(MEDIASUBTYPE_YUY2, 0, COLOR_FORMAT_QUERY) == S_OK;
        if (colors)
            colors->Release();
        // An exporter that takes just YV12 passes the first test above but ends in the last
        // message, because YUY2 on both sides is required.
        if (sourceYuy2 && m_exporterYuy2) {
            segment.es_Mode = SEGMENT_TRY_YUY2;
            segment.SetObjectRef(c.video, SEGREF_YUY2_OBJECT);
            return true;
        }
        Append(c, "\r\n\t-> %s (no appropriate mode found)", kWhat);
    }
    return false;
}

// The order matters. Removing single positions can bring two smart segments next to each other, so
// those are merged afterwards. Splitting comes last, since its rendered parts would otherwise
// stand between segments that could be joined.
void CExportSegmenter::OptimizeSegments()
{
    MergeRenderSegments();
    AbsorbSinglePositionSegments();
    MergeSmartSegments();
    SplitMcOffsetParts();
}

// The DP4 decision: the whole export becomes one copy of MPEG groups of
// pictures when the module offers that copy and every segment is MPEG
// material of one frame size, aspect ratio, channel count and audio type.
void CExportSegmenter::UpdateExportEngineMode()
{
    if (!(m_flags & SEGMENTER_SMART))
        return;
    m_dp4 = 0;
    // An empty reason means that the export is no candidate, and it is passed over without a log
    // entry.
    if (const char* reason = FindDp4Refusal()) {
        if (*reason) {
            const int level = SegmenterChannel().GetLevel() - ((m_flags & SEGMENTER_ANALYZING) ? 1 : 0);
            LogPrintf(level, "CExportSegmenter::UpdateExportEngineMode: no DP4 smart (%s)", reason);
            m_log += "\r\nno DP4 smart (" + std::string(reason) + ")";
        }
        return;
    }
    m_dp4 = 1;
    // Segments of a single position may have another mode; they are left as they are, and
    // OptimizeSegments folds them into a neighbour.
    for (CExportSegment& s : m_segments)
        if (s.es_Mode == SEGMENT_SMART_RENDER_MC)
            s.es_Mode = SEGMENT_SMART_RENDER_DP4;
}

// Why the export cannot run as DP4 copy: null when it can, an empty text
// when it is no case for it at all. Throws CInfoException.
const char* CExportSegmenter::FindDp4Refusal()
{
    if (!m_exporter || !m_project)
        SEGMENTER_FAIL(E_FAIL);
    FormatInfo exportInfo = MakeFormatInfo(VSI_ALL);
    if (const HRESULT r = m_exporter->GetFormatInfo(&exportInfo, nullptr); FAILED(r))
        SEGMENTER_FAIL(r);
    if (exportInfo.vsi_ExportKind != EXPORT_KIND_MPEG || !(exportInfo.vsi_Caps & VSI_CAP_DV_COPY))
        return "";
    auto* copier = QueryExportInterface<IZQDp4SmartCopyVideoExport>(m_exporter, IID_IZQDp4SmartCopyVideoExport);
    if (!copier)
        return "no IZQDp4SmartCopyVideoExport";
    copier->Release();
    auto* parameter = QueryExportInterface<IZQParameter>(m_exporter, IID_IZQParameter);
    if (!parameter)
        return "";
    // The type is a by-value parameter, so its address can be passed to GetParameter without
    // changing anything for the caller.
    auto read = [parameter](uint32_t id, uint32_t type, uint32_t* value) {
        uint32_t size = sizeof *value;
        return parameter->GetParameter(id, &type, value, &size, 0);
    };
    uint32_t gopCopy = 0, diskType = 0;
    const HRESULT gop = read(PAI_ENC_MPEG_DP4_GOP_COPY_SET, 5, &gopCopy);
    const HRESULT disk = read(PAI_ENC_DISKTYPE, 7, &diskType);
    parameter->Release();
    // The setting must be readable in any case. If it is 0, the copy is still allowed when the
    // caller asked for it with SEGMENTER_DP4_ALWAYS.
    if (FAILED(gop) || (gopCopy == 0 && !(m_flags & SEGMENTER_DP4_ALWAYS)))
        return "no PAI_ENC_ACTIVE_MPEG_GOP_COPY(_TEMP)";
    if (FAILED(disk))
        return "couldn't get PAI_ENC_DISKTYPE";
    if (diskType != 1 && diskType != 2)
        return "no DVD type";

    double expectedAspect = exportInfo.vsi_AspectRatio;
    if (auto* settings = QueryExportInterface<IZQExportSettings>(m_exporter, IID_IZQExportSettings)) {
        SettingValue value{};
        value.sv_Size = sizeof value;
        const HRESULT r = settings->DoWithSettings(&value, SETTING_OPTIONS | SETTING_OP_TEST);
        settings->Release();
        if (FAILED(r))
            SEGMENTER_FAIL(r);
        // The project's aspect ratio replaces the export's as the yardstick when the module has
        // the option set and also accepts that ratio.
        if ((value.sv_Options & SETTING_OPTION_OWN_ASPECT) &&
            CExportHelper::IsAspectRatioAccepted(m_exporter, &m_project->pi_AspectRatio) == S_OK)
            expectedAspect = m_project->pi_AspectRatio;
    }
    bool first = true;
    LONG width = 0, height = 0;
    WORD channels = 0;
    DWORD audioType = 0;
    for (CExportSegment& s : m_segments) {
        // A single position does not count against the copy.
        if (s.es_Start == s.es_End)
            continue;
        if (s.es_Mode != SEGMENT_SMART_RENDER_MC)
            return "ONE segment -> eSmartRenderDefault != Segment.es_Mode";
        McSrInfo* info = s.GetMcSrInfo();
        if (!info)
            return "NULL == pMcSr";
        ProjektInfo* source = info->mcsr_pObject ? info->mcsr_pObject->ple_PI : nullptr;
        IUnknown* reader = source ? GetImportServices().GetVideoReader(source) : nullptr;
        // There are two outcomes to keep apart: a returned text means that the export goes on in
        // the modes already chosen, while SEGMENTER_FAIL ends the whole analysis.
        if (!reader)
            SEGMENTER_FAIL(E_FAIL);
        FormatInfo stream = MakeFormatInfo(VSI_ALL);
        if (const HRESULT r = GetImportServices().GetStreamInfo(source, &stream); FAILED(r))
            SEGMENTER_FAIL(r);
        if (stream.vsi_Caps & VIDS_FLAGS_SUPPRESS_SMART)
            return "VIDS_FLAGS_SUPPRESS_SMART";
        if (stream.vsi_Rect.left != 0 || stream.vsi_Rect.top != 0)
            SEGMENTER_FAIL(E_FAIL);
        if (!first && stream.vsi_Rect.right != width)
            return "different width!";
        if (!first && stream.vsi_Rect.bottom != height)
            return "different height!";
        // A negative ratio means that none is prescribed. The first source then sets it, and the
        // following ones must match.
        if (expectedAspect < 0.0)
            expectedAspect = source->pi_AspectRatio;
        else if (!IsNearlyEqual(source->pi_AspectRatio, expectedAspect, 1e-6))
            return "different aspectratio!";
        if (!first && stream.vsi_nChannels != channels)
            return "different channel count!";
        auto* audio = QueryExportInterface<IZQBasicAudioReader>(reader, IID_IZQBasicAudioReader);
        if (!audio)
            return "no IZQBasicAudioReader";
        AudioStreamInfo audioInfo{};
        audioInfo.asi_Size = sizeof audioInfo;
        const HRESULT r = audio->GetAudioInfo(&audioInfo, 0);
        audio->Release();
        if (FAILED(r))
            SEGMENTER_FAIL(r);
        // The sample rate is measured against the export, and so applies to the first segment too.
        // Width, height, channels and audio kind are compared with the first segment instead.
        if (audioInfo.asi_Format.nSamplesPerSec != exportInfo.vsi_nSamplesPerSec)
            return "different samperate";
        if (!first && audioInfo.asi_Kind != audioType)
            return "different AudioType!";
        const DWORD kind = audioInfo.asi_Kind;
        // Kinds 7 to 10 become 1, kind 12 becomes 2 and kind 13 becomes 3. Others, such as 11,
        // give 0 and refuse the copy.
        info->mcsr_AudioType = kind >= 7 && kind <= 10 ? 1 : kind == 12 ? 2 : kind == 13 ? 3 : 0;
        if (!info->mcsr_AudioType)
            return "not supported DP4AudioType!";
        // The first segment becomes the reference only after it has passed its own checks.
        if (first) {
            width = stream.vsi_Rect.right;
            height = stream.vsi_Rect.bottom;
            channels = stream.vsi_nChannels;
            audioType = kind;
            first = false;
        }
    }
    return nullptr;
}

void CExportSegmenter::MergeRenderSegments()
{
    std::vector<CExportSegment> merged;
    for (CExportSegment& s : m_segments) {
        // Extending the end is enough, as neighbouring segments touch. The object list of the
        // second one is lost, which does no harm because Analyze empties the lists of rendered
        // segments anyway.
        if (!merged.empty() && merged.back().es_Mode == SEGMENT_RENDER && s.es_Mode == SEGMENT_RENDER)
            merged.back().es_End = s.es_End;
        else
            merged.push_back(std::move(s));
    }
    m_segments.swap(merged);
}

void CExportSegmenter::AbsorbSinglePositionSegments()
{
    if (m_segments.size() < 2)
        return;
    // At least one segment remains, even if it has just one position.
    for (size_t i = 0; i < m_segments.size() && m_segments.size() > 1;) {
        if (m_segments[i].es_Start != m_segments[i].es_End) {
            ++i;
            continue;
        }
        // The first segment goes to its successor, any other to its predecessor: 0 to 99, 100 to
        // 100 and 101 to 500 become 0 to 100 and 101 to 500. The index stays put after the erase,
        // so the segment that moved up is tested next.
        if (i == 0)
            m_segments[1].es_Start = m_segments[0].es_Start;
        else
            m_segments[i - 1].es_End = m_segments[i].es_End;
        m_segments.erase(m_segments.begin() + static_cast<ptrdiff_t>(i));
    }
}

void CExportSegmenter::MergeSmartSegments()
{
    for (size_t i = 1; i < m_segments.size();) {
        CExportSegment& a = m_segments[i - 1];
        CExportSegment& b = m_segments[i];
        const McSrInfo* x = a.GetMcSrInfo();
        McSrInfo* y = b.GetMcSrInfo();
        // Two segments are joined when they copy the same file and the second goes on where the
        // first stops. One frame of difference is tolerated, as both numbers were rounded.
        if (a.es_Mode == b.es_Mode && a.IsSmartRender() && x && y &&
            strncasecmp(x->mcsr_SourcePath, y->mcsr_SourcePath, 260) == 0 &&
            std::llabs(y->mcsr_StartFrame - x->mcsr_EndFrame) <= 1) {
            // The later segment survives and takes over the start of the earlier one. The index
            // does not move, so a whole chain of pieces collapses into one.
            y->mcsr_pObject = x->mcsr_pObject;
            y->mcsr_StartFrame = x->mcsr_StartFrame;
            b.es_Start = a.es_Start;
            m_segments.erase(m_segments.begin() + static_cast<ptrdiff_t>(i) - 1);
        } else {
            ++i;
        }
    }
}

void CExportSegmenter::SplitMcOffsetParts()
{
    // A copy of the whole export has no rendered parts, so nothing is cut off.
    if (m_dp4)
        return;
    std::vector<CExportSegment> rebuilt;
    auto renderPart = [](int64_t start, int64_t end) {
        CExportSegment part(start, end);
        part.es_Flags = SEGFLAG_MC_PART;
        return part;
    };
    for (CExportSegment& s : m_segments) {
        const McSrInfo* info = s.GetMcSrInfo();
        const int64_t h = info ? info->mcsr_HeadSamples : 0, t = info ? info->mcsr_TailSamples : 0;
        if (s.es_Mode != SEGMENT_SMART_RENDER_MC || !info || h + t < 1) {
            rebuilt.push_back(std::move(s));
            continue;
        }
        // Too short to leave anything for copying after the cuts, so the entire segment is
        // rendered.
        if (s.es_End - s.es_Start < h + t + 1) {
            rebuilt.push_back(renderPart(s.es_Start, s.es_End));
            continue;
        }
        if (h > 0) {
            // Both ends are inclusive: with a head of 5760 a segment starting at 0 is rendered
            // from 0 to 5760 and copied from 5761 on.
            rebuilt.push_back(renderPart(s.es_Start, s.es_Start + h));
            s.es_Start += h + 1;
        }
        // Has to be built before es_End is moved. For 0 to 99999 with a tail of 5760 and no head,
        // it covers 94239 to 99999 and the copy ends at 94238.
        CExportSegment tail = renderPart(s.es_End - (h + t), s.es_End);
        if (t > 0)
            s.es_End -= h + t + 1;
        rebuilt.push_back(std::move(s));
        if (t > 0)
            rebuilt.push_back(std::move(tail));
    }
    m_segments.swap(rebuilt);
}

// Picks the position whose image stands for the segment. False means that the middle was taken
// because the content is not just one or two pictures; sound objects do not matter for this.
bool CExportSegmenter::ChooseStillFrame(CExportSegment& segment)
{
    PlayListEntry* first = nullptr;
    int pictures = 0;
    bool fallback = false;
    for (PlayListEntry* o : segment.es_Objects) {
        const uint32_t m = o->ple_SI ? o->ple_SI->si_MediaFlags : 0;
        if ((m & 0x20014000) || ((m & 0x10) && !(m & 0x2023))) {
            fallback = true;
        } else if ((m & 0x2000) && !(m & 0x33)) {
            if (++pictures == 1)
                first = o;
        } else if (!((m & 0x23) && !(m & 0x2010))) {
            fallback = true;
        }
    }
    if (fallback || pictures == 0 || pictures > 2) {
        // The middle of the segment: 1000 to 2000 gives 1500.
        segment.es_StillPos = static_cast<int64_t>((static_cast<uint64_t>(segment.es_Start) + segment.es_End) / 2);
        segment.es_Flags |= SEGFLAG_STILL_COMPUTED;
        return false;
    }
    if (pictures == 1) {
        const bool fadeIn = first->ple_StartOffset > 0 &&
                            RegionOverlaps(first->ple_StartZeit,
                                           int64_t{first->ple_StartZeit} + first->ple_StartOffset - 1, segment.es_Start,
                                           segment.es_End);
        // While the picture is still fading in, the end of the segment shows more of it than the
        // start does. For a fade from 0 to 99 and a segment with the same borders, position 99 is
        // taken.
        segment.es_StillPos = fadeIn ? segment.es_End : segment.es_Start;
        // The reference lets PrepareStillFrames recognise that neighbouring segments show the same
        // picture.
        segment.SetObjectRef(first, SEGREF_PICTURE);
        segment.es_Flags |= SEGFLAG_PICTURE_CHOSEN | SEGFLAG_STILL_COMPUTED;
        return true;
    }
    // Exactly two pictures: the segment's start is used, and no single picture is recorded as its
    // reference.
    segment.es_StillPos = segment.es_Start;
    segment.es_Flags |= SEGFLAG_STILL_COMPUTED;
    return true;
}

void CExportSegmenter::PrepareStillFrames()
{
    std::vector<CExportSegment> kept;
    for (CExportSegment& s : m_segments) {
        // This middle position holds for segments that AnalyzeSegment has already made stills; for
        // the others ChooseStillFrame sets its own.
        s.es_StillPos = static_cast<int64_t>((static_cast<uint64_t>(s.es_Start) + s.es_End) / 2);
        if (s.es_Mode != SEGMENT_STILL_FRAMES)
            ChooseStillFrame(s);
        if (!kept.empty()) {
            CExportSegment& before = kept.back();
            const bool shortOne = static_cast<uint64_t>(s.es_End - s.es_Start) < 500;
            const bool samePicture = s.es_RefKind == SEGREF_PICTURE && before.es_RefKind == SEGREF_PICTURE &&
                                     s.es_pRef == before.es_pRef &&
                                     ((s.es_Flags | before.es_Flags) & SEGFLAG_PICTURE_CHOSEN);
            // The segment is added to the one before it, which keeps its own still position. This
            // happens when end minus start is below 500, or when both show the same picture. The
            // first segment is kept however short it is.
            if (shortOne || samePicture) {
                before.es_End = s.es_End;
                continue;
            }
        }
        kept.push_back(std::move(s));
    }
    // From here on every segment is a still, whatever AnalyzeSegment decided.
    for (CExportSegment& s : kept)
        s.es_Mode = SEGMENT_STILL_FRAMES;
    m_segments.swap(kept);
}

// The caller gets a copy with its own McSrInfo but without the object list, as the assignment
// leaves that out. For an index out of range the target stays unchanged.
bool CExportSegmenter::GetSegment(int32_t index, CExportSegment* segment) const
{
    if (!segment || index < 0 || index >= GetSegmentCount())
        return false;
    *segment = m_segments[static_cast<size_t>(index)];
    return true;
}

// A binary search, which relies on the segments being in ascending order and without gaps. Each of
// the output pointers may be null, and none is written when the result is false.
bool CExportSegmenter::FindSegment(int64_t position, int32_t* index, int64_t* start, int64_t* end, uint32_t* mode) const
{
    if (m_segments.empty())
        return false;
    int32_t lower = 0, upper = GetSegmentCount() - 1, probe = upper / 2;
    for (;;) {
        const CExportSegment& s = m_segments[static_cast<size_t>(probe)];
        if (position >= s.es_Start && position <= s.es_End) {
            if (index)
                *index = probe;
            if (start)
                *start = s.es_Start;
            if (end)
                *end = s.es_End;
            if (mode)
                *mode = s.es_Mode;
            return true;
        }
        if (lower == upper)
            return false;
        if (position < s.es_Start) {
            upper = probe;
            probe = (probe + lower) / 2;
        } else {
            lower = probe;
            // Rounds up because lower stays in the search: with lower 2 and upper 3, rounding down
            // would probe 2 again and again.
            probe = (probe + upper + 1) / 2;
        }
        if (lower == upper && probe != lower)
            probe = lower;
    }
}

// True means that one mode holds for the whole stretch. If the two positions lie in different
// segments, the result is false with mode set to rendering, while index still names the segment of
// the first position.
bool CExportSegmenter::GetRangeMode(int64_t first, int64_t last, int32_t* index, uint32_t* mode) const
{
    int32_t a = -1, b = -1;
    uint32_t modeA = SEGMENT_RENDER;
    if (!FindSegment(first, &a, nullptr, nullptr, &modeA))
        return false;
    if (index)
        *index = a;
    if (mode)
        *mode = modeA;
    // In a still export the segment of the first position decides alone; the last position is not
    // looked up.
    if ((m_flags & SEGMENTER_STILLS) && modeA == SEGMENT_STILL_FRAMES)
        return true;
    if (!FindSegment(last, &b, nullptr, nullptr, nullptr))
        return false;
    if (a == b)
        return true;
    if (mode)
        *mode = SEGMENT_RENDER;
    return false;
}

void CExportSegmenter::LogSummary()
{
    // Shows the segments after merging and splitting, whereas m_log holds the reasoning for each
    // segment before that.
    const int level = SegmenterChannel().GetLevel() - ((m_flags & SEGMENTER_ANALYZING) ? 1 : 0);
    LogPrintf(level, "%ssummary%s", kSegmenterLogPrefix, (m_flags & SEGMENTER_ANALYZING) ? " (analyzing)" : "");
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const CExportSegment& s = m_segments[i];
        LogPrintf(level, "\t%d.: %lld-%lld (%lld) \tmode=%s", static_cast<int>(i + 1),
                  static_cast<long long>(s.es_Start), static_cast<long long>(s.es_End),
                  static_cast<long long>(s.es_End - s.es_Start), GetSegmentModeName(s.es_Mode));
    }
}

// Needs a preceding Analyze, as it reads m_segments and m_start. The list is begun, filled in
// segment order and then ended; the first call that fails throws.
void CExportSegmenter::PassSegmentsToExporter(IZQExportSegmentList* list, ProjektInfo* project, uint32_t flags)
{
    if (!list || !project)
        SEGMENTER_FAIL(E_INVALIDARG);
    // The sample rate divides below, so it must be at least 1.
    if (project->pi_AspectRatio < 0.1 || project->pi_AspectRatio > 10.0 || project->pi_Periods < 1)
        SEGMENTER_FAIL(E_FAIL);
    // Takes the line from its caller, so the exception points to the call that failed.
    auto check = [](HRESULT result, int line) {
        if (FAILED(result))
            SegmenterFail(result, line);
    };
    const SegmentListRecord empty{};
    check(list->BeginSegmentList(&empty, 0), __LINE__);
    const double rate = project->pi_Periods;
    for (const CExportSegment& s : m_segments) {
        SegmentListRecord r{};
        r.slr_Flags = 0x1;
        r.slr_TimeFormat = TIME_FORMAT_MILLISECONDS;
        // Times are in milliseconds counted from the start of the export: at 48000 samples per
        // second a segment that begins 96000 samples after m_start gets 2000.
        r.slr_Start = static_cast<int64_t>(static_cast<uint64_t>(s.es_Start - m_start) * 1000 / rate);
        r.slr_End = static_cast<int64_t>(static_cast<uint64_t>(s.es_End - m_start) * 1000 / rate);
        r.slr_Word64 = 64;
        // Declared outside the block below because the record holds a bare pointer into it, which
        // must still be valid when AddSegment is called. It ends with this pass of the loop.
        std::string path;
        // Only these two modes hand over source details. Segments with any other mode, including
        // the DP4 copy, are passed with their times alone.
        const bool smart = (s.es_Mode == SEGMENT_SMART_RENDER_MC || s.es_Mode == SEGMENT_SMART_RENDER_GM) &&
                           (s.es_pRef || s.GetMcSrInfo());
        if (smart) {
            PlayListEntry* object = s.GetRefObject();
            ProjektInfo* source = object ? object->ple_PI : nullptr;
            if (!source || !GetImportServices().GetVideoReader(source))
                SEGMENTER_FAIL(E_FAIL);
            FormatInfo info = MakeFormatInfo(VSI_RECT);
            check(GetImportServices().GetStreamInfo(source, &info), __LINE__);
            // Guards the index into kOrder, which has three entries.
            if (info.vsi_FieldOrder > 2)
                SEGMENTER_FAIL(E_FAIL);
            path = JoinPathString(source->pi_DirName, source->pi_FileName);
            r.slr_Flags = 0x1F;
            r.slr_Smart = 0x1000000;
            r.slr_Width = info.vsi_Rect.right - info.vsi_Rect.left;
            r.slr_Height = info.vsi_Rect.bottom - info.vsi_Rect.top;
            static constexpr uint32_t kOrder[] = {0, 2, 1};
            // Exchanges 1 and 2 and leaves 0 as it is.
            r.slr_FieldOrder = kOrder[info.vsi_FieldOrder];
            r.slr_AspectRatio = source->pi_AspectRatio;
            r.slr_FrameRate = info.vsi_FrameRate;
            r.slr_SampleRate = info.vsi_nSamplesPerSec;
            const uint32_t channels = info.vsi_nChannels;
            // Channel counts other than 1, 2, 6 and 8 are passed as 0.
            r.slr_Channels = channels == 1 || channels == 2 || channels == 6 || channels == 8 ? channels : 0;
            r.slr_Word92 = 0x1FF00;
            r.slr_SourcePath = path.c_str();
            // The size includes the terminating zero.
            r.slr_SourcePathBytes = static_cast<uint32_t>(path.size() + 1);
            r.slr_Word104 = 0x20000000;
        }
        check(list->AddSegment(&r, 0), __LINE__);
    }
    // The two flags work independently: none gives 0x18000, 0x10000 gives 0x19000, and both
    // together give 0x1B000.
    uint32_t value = (flags & 0x10000) ? 0x19000 : 0x18000;
    if (flags & 0x20000)
        value += 0x2000;
    check(list->EndSegmentList(value), __LINE__);
}
