// Cuts an export range into segments at every position where the objects
// on the tracks change or a fade begins or ends, gives each segment its mode
// (rendered, a still frame, or source material handed over unchanged),
// merges and splits them, and answers the engine's lookups while it writes.
#pragma once

#include "export/ExportInterfaces.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Segment modes.
constexpr uint32_t SEGMENT_RENDER = 0;
constexpr uint32_t SEGMENT_STILL_FRAMES = 1;
constexpr uint32_t SEGMENT_SMART_RENDER_GM = 2;
constexpr uint32_t SEGMENT_TRY_YUY2 = 3;
constexpr uint32_t SEGMENT_DV_COMPRESSED = 4;
constexpr uint32_t SEGMENT_DV_SMART_COPY = 5;
constexpr uint32_t SEGMENT_SMART_RENDER_MC = 6;
constexpr uint32_t SEGMENT_SMART_RENDER_DP4 = 7;

// Reference kinds (es_RefKind).
constexpr uint32_t SEGREF_NONE = 0;
constexpr uint32_t SEGREF_DV_OBJECT = 1;
constexpr uint32_t SEGREF_YUY2_OBJECT = 2;
constexpr uint32_t SEGREF_PICTURE = 3;
constexpr uint32_t SEGREF_MCSR = 4;

// es_Flags.
constexpr uint32_t SEGFLAG_PICTURE_CHOSEN = 0x1;
constexpr uint32_t SEGFLAG_STILL_COMPUTED = 0x2;
constexpr uint32_t SEGFLAG_MC_PART = 0x4;

// Analysis flags.
constexpr uint32_t SEGMENTER_NO_AUDIO = 0x1;
constexpr uint32_t SEGMENTER_NO_VIDEO = 0x2;
constexpr uint32_t SEGMENTER_STILLS = 0x8;
constexpr uint32_t SEGMENTER_PICTURE_STILLS = 0x10;
constexpr uint32_t SEGMENTER_SMART = 0x20;
constexpr uint32_t SEGMENTER_DV_REFERENCES = 0x40;
constexpr uint32_t SEGMENTER_ANALYZING = 0x100;
constexpr uint32_t SEGMENTER_DP4_ALWAYS = 0x400;     // even when the module's GOP-copy parameter reads 0
constexpr uint32_t SEGMENTER_NO_MC_OFFSET = 0x40000; // no correction by the decoder's frame offset

// The source of a segment whose MPEG material is passed through.
struct McSrInfo {
    PlayListEntry* mcsr_pObject;
    int32_t mcsr_Offset;
    int32_t mcsr_HeadSamples;
    int32_t mcsr_TailSamples;
    char mcsr_SourcePath[260];
    int32_t mcsr_AudioType;
    int64_t mcsr_StartFrame;
    int64_t mcsr_EndFrame;
    int64_t mcsr_MediaOffset;
};

class CExportSegment {
public:
    CExportSegment() = default;
    CExportSegment(int64_t start, int64_t end) : es_Start(start), es_End(end) {}
    virtual ~CExportSegment() = default;
    // A copy has an empty object list and its own McSrInfo.
    CExportSegment(const CExportSegment& other);
    CExportSegment& operator=(const CExportSegment& other);
    CExportSegment(CExportSegment&&) = default;
    CExportSegment& operator=(CExportSegment&&) = default;

    PlayListEntry* GetRefObject() const;
    McSrInfo* GetMcSrInfo() const { return es_RefKind == SEGREF_MCSR ? es_McSr.get() : nullptr; }
    bool IsSmartRender() const;
    void SetObjectRef(PlayListEntry* object, uint32_t kind);
    void SetMcSrInfo(std::unique_ptr<McSrInfo> info);
    void ClearRef();

    int64_t es_Start = 0;
    int64_t es_End = 0;
    int64_t es_StillPos = 0;
    uint32_t es_Flags = 0;
    uint32_t es_Mode = SEGMENT_RENDER;
    std::vector<PlayListEntry*> es_Objects; // covering the whole segment; not owned
    PlayListEntry* es_pRef = nullptr;
    uint32_t es_RefKind = SEGREF_NONE;

private:
    std::unique_ptr<McSrInfo> es_McSr;
};

// One segment handed to a module that takes the segment list (times in
// milliseconds from the range start; a smart segment describes its source).
struct SegmentListRecord {
    uint32_t slr_Flags;      // 0x1; 0x1F for a smart segment with its source
    uint32_t slr_TimeFormat; // TIME_FORMAT_MILLISECONDS
    int64_t slr_Start;
    int64_t slr_End;
    uint32_t slr_Smart; // 0x1000000 for a smart segment
    uint32_t slr_Reserved1;
    uint32_t slr_Word64; // 64
    int32_t slr_Width;
    int32_t slr_Height;
    uint32_t slr_FieldOrder; // 0 progressive, 2 top field first, 1 bottom field first
    double slr_AspectRatio;
    double slr_FrameRate;
    uint32_t slr_Reserved2[2];
    uint32_t slr_SampleRate;
    uint32_t slr_Channels; // 1, 2, 6 or 8; 0 for any other count
    uint32_t slr_Reserved3[3];
    uint32_t slr_Word92; // 0x1FF00
    const char* slr_SourcePath;
    uint32_t slr_SourcePathBytes; // with the terminator
    uint32_t slr_Word104;         // 0x20000000
};

class IZQExportSegmentList : public IUnknown {
public:
    virtual HRESULT BeginSegmentList(const SegmentListRecord* record, uint32_t reserved) = 0;
    virtual HRESULT AddSegment(const SegmentListRecord* record, uint32_t reserved) = 0;
    virtual HRESULT EndSegmentList(uint32_t value) = 0;

protected:
    ~IZQExportSegmentList() = default;
};

// Modules that copy whole MPEG groups of pictures from their sources into
// the new file: a run of segments, each a stretch of frames of one file.
class IZQDp4SmartCopyVideoExport : public IUnknown {
public:
    virtual HRESULT OpenDp4SmartCopy(int32_t audioType, uint32_t reserved) = 0;
    virtual HRESULT AddDp4SmartCopySegment(const char* file, int64_t firstFrame, int64_t lastFrame,
                                           uint32_t reserved) = 0;
    virtual HRESULT CloseDp4SmartCopy() = 0;

protected:
    ~IZQDp4SmartCopyVideoExport() = default;
};
// clang-format off
inline constexpr IID IID_IZQDp4SmartCopyVideoExport = {0xBFC9DDFD, 0x1E71, 0x4DFC, {0x8F, 0x93, 0x5D, 0x0E, 0x45, 0x72, 0xEC, 0x92}};
// clang-format on
constexpr uint32_t PAI_ENC_DISKTYPE = 16;
// A source's capability flag: its material must not be copied.
constexpr uint32_t VIDS_FLAGS_SUPPRESS_SMART = 0x10000;

// The installation's correction of MPEG sources by their decoder's frame
// offset ("Special" UseDp4OffsetCorrForMainconcept, on unless 0 or below;
// read once) and the offset added to it (read each time).
bool IsDp4OffsetCorrectionEnabled();
int32_t GetDp4AdditionalOffset();

const char* GetSegmentModeName(uint32_t mode);
const char* GetEffectReasonName(int code);

// Why an object's frames or audio must be rendered (0: nothing does).
int CollectVideoObjectEffectFlags(ProjektInfo* project, PlayListEntry* object, int64_t start, int64_t end);
int CollectObjectEffectFlags(ProjektInfo* project, PlayListEntry* object, int64_t start, int64_t end, bool pictureRule);
int CollectAudioObjectEffectFlags(ProjektInfo* project, PlayListEntry* object, int64_t start, int64_t end,
                                  int32_t exportSampleRate);

class CExportSegmenter {
public:
    CExportSegmenter() = default;
    virtual ~CExportSegmenter() { Reset(); }

    // Throws CInfoException on failure.
    void Analyze(int64_t start, int64_t end, ProjektInfo* project, IZQVideoExport* exporter,
                 IZQCompressedVideoExport* compressed, uint32_t flags);
    int32_t GetSegmentCount() const { return static_cast<int32_t>(m_segments.size()); }
    bool GetSegment(int32_t index, CExportSegment* segment) const;
    bool FindSegment(int64_t position, int32_t* index, int64_t* start, int64_t* end, uint32_t* mode) const;
    bool GetRangeMode(int64_t first, int64_t last, int32_t* index, uint32_t* mode) const;
    uint32_t IsDp4SmartCopyMode() const { return m_dp4; }
    // Hands the segments to a module that takes them; throws CInfoException.
    void PassSegmentsToExporter(IZQExportSegmentList* list, ProjektInfo* project, uint32_t flags);
    void Reset();
    // The log lines of the last analysis (each segment's decisions).
    const std::string& GetLogText() const { return m_log; }

private:
    struct Edge {
        int64_t position;
        uint32_t kind; // 1 begin, 0 end
    };
    struct Context;

    void AddObjectEdges(PlayListEntry* object);
    void SortEdges();
    void BuildSegments();
    void AttachObjectToSegments(PlayListEntry* object);
    void AnalyzeSegments();
    void AnalyzeSegment(CExportSegment& segment, Context& c);
    void ReadSourceStreamInfo(Context& c);
    bool TrySmartMode(CExportSegment& segment, Context& c);
    void SetupMcSmartRender(CExportSegment& segment, Context& c, IUnknown* reader);
    bool TryYuy2Mode(CExportSegment& segment, Context& c);
    void OptimizeSegments();
    void MergeRenderSegments();
    void AbsorbSinglePositionSegments();
    void MergeSmartSegments();
    void SplitMcOffsetParts();
    void UpdateExportEngineMode();
    const char* FindDp4Refusal();
    void PrepareStillFrames();
    bool ChooseStillFrame(CExportSegment& segment);
    void LogSummary();
    template <class Visit>
    void ForEachExportObject(Visit visit);
    void Append(Context& c, const char* format, ...);

    int64_t m_start = 0, m_end = 0;
    uint32_t m_flags = 0;
    std::vector<CExportSegment> m_segments;
    uint32_t m_dp4 = 0;
    std::vector<Edge> m_edges;
    ProjektInfo* m_project = nullptr;
    IZQVideoExport* m_exporter = nullptr;
    IZQCompressedVideoExport* m_compressed = nullptr;
    FormatInfo m_exportInfo{};
    bool m_exporterYuy2 = false, m_exporterYv12 = false;
    std::string m_log;
};
