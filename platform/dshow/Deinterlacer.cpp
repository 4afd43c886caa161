/*
 * Runs interlaced pictures through a libavfilter chain of buffer source, named deinterlacing
 * filter and buffer sink. Open builds the chain for one format, size and field order and keeps it
 * only if the whole setup succeeds; Process then copies a sample into a frame, pushes it and
 * copies out what the sink has ready. Because the filter may hold pictures back, a successful push
 * need not give a picture. PlanesOf and SampleSizeOf must agree on the sample layout, as the
 * copies in both directions rely on it.
 */
#include "platform/dshow/Deinterlacer.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <cstdio>
#include <cstring>

namespace {

AVPixelFormat PixelFormatOf(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_YUY2)
        return AV_PIX_FMT_YUYV422;
    if (subtype == MEDIASUBTYPE_UYVY)
        return AV_PIX_FMT_UYVY422;
    if (subtype == MEDIASUBTYPE_YV12)
        return AV_PIX_FMT_YUV420P; // with the chroma planes swapped
    return AV_PIX_FMT_NONE;
}

// The planes of a packed or YV12 sample as the library lays them out.
void PlanesOf(const GUID& subtype, BYTE* data, int width, int height, uint8_t* planes[4], int lines[4])
{
    std::memset(planes, 0, 4 * sizeof(uint8_t*));
    std::memset(lines, 0, 4 * sizeof(int));
    if (subtype != MEDIASUBTYPE_YV12) {
        planes[0] = data;
        lines[0] = 2 * width;
        return;
    }
    // Chroma sizes round up for odd pictures. For 6 by 4, V starts at byte 24 and U at 30, six
    // bytes each, ending at the 36 that SampleSizeOf returns.
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    planes[0] = data;
    lines[0] = width;
    planes[2] = data + size_t(width) * height; // V comes first in YV12
    planes[1] = planes[2] + size_t(chromaWidth) * chromaHeight;
    lines[1] = lines[2] = chromaWidth;
}

LONG SampleSizeOf(const GUID& subtype, int width, int height)
{
    if (subtype == MEDIASUBTYPE_YV12)
        return LONG(width) * height + 2 * LONG((width + 1) / 2) * ((height + 1) / 2);
    return 2 * LONG(width) * height;
}

} // namespace

// Owns the filter graph and the reusable output frame; source and sink belong to the graph and go
// with it. The free calls accept null members, so a half-built Graph can be dropped at any point
// in Open.
struct CDeinterlacer::Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* frame = nullptr;
    GUID subtype{};
    int width = 0, height = 0;
    int64_t pts = 0;

    ~Graph()
    {
        av_frame_free(&frame);
        avfilter_graph_free(&graph);
    }
};

CDeinterlacer::CDeinterlacer() = default;
CDeinterlacer::~CDeinterlacer() = default;

bool CDeinterlacer::IsFilterAvailable(const char* filter) { return filter && avfilter_get_by_name(filter); }

bool CDeinterlacer::IsOpen() const { return m_graph != nullptr; }

void CDeinterlacer::Close() { m_graph.reset(); }

bool CDeinterlacer::Open(const char* filter, const GUID& subtype, int width, int height, bool topFieldFirst)
{
    // Closing first means a failed Open leaves the object closed, not running with the former
    // settings.
    Close();
    const AVPixelFormat format = PixelFormatOf(subtype);
    if (format == AV_PIX_FMT_NONE || width <= 0 || height <= 0 || !IsFilterAvailable(filter))
        return false;
    auto graph = std::make_unique<Graph>();
    graph->graph = avfilter_graph_alloc();
    graph->frame = av_frame_alloc();
    if (!graph->graph || !graph->frame)
        return false;
    char arguments[160];
    std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width,
                  height, int(format));
    if (avfilter_graph_create_filter(&graph->source, avfilter_get_by_name("buffer"), "in", arguments, nullptr,
                                     graph->graph) < 0 ||
        avfilter_graph_create_filter(&graph->sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph->graph) < 0)
        return false;
    // The picture comes back in the format it went in.
    char description[160];
    // For YUY2, top field first and the filter yadif this reads
    // yadif=mode=0:parity=0:deint=0,format=yuyv422. Another filter must take the same three
    // options. Mode 0 asks for one picture per input picture, not one per field.
    std::snprintf(description, sizeof description, "%s=mode=0:parity=%d:deint=0,format=%s", filter,
                  topFieldFirst ? 0 : 1, av_get_pix_fmt_name(format));
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool made = outputs && inputs;
    if (made) {
        // The names are seen from outside the description: outputs is the source's open end that
        // feeds it, inputs the sink's end that it feeds. They are duplicated because
        // avfilter_inout_free frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = graph->source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = graph->sink;
        made = avfilter_graph_parse_ptr(graph->graph, description, &inputs, &outputs, nullptr) >= 0 &&
               avfilter_graph_config(graph->graph, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!made)
        return false;
    graph->subtype = subtype;
    graph->width = width;
    graph->height = height;
    m_graph = std::move(graph);
    return true;
}

HRESULT CDeinterlacer::Process(const BYTE* data, LONG size, std::vector<BYTE>& out)
{
    if (!m_graph)
        return E_UNEXPECTED;
    Graph& g = *m_graph;
    const LONG needed = SampleSizeOf(g.subtype, g.width, g.height);
    if (!data || size < needed)
        return E_INVALIDARG;
    AVFrame* in = av_frame_alloc();
    if (!in)
        return E_OUTOFMEMORY;
    in->format = PixelFormatOf(g.subtype);
    in->width = g.width;
    in->height = g.height;
    in->pts = g.pts++;
    in->interlaced_frame = 1;
    // Format and size must be set before this call, which allocates the planes from them.
    if (av_frame_get_buffer(in, 0) < 0) {
        av_frame_free(&in);
        return E_OUTOFMEMORY;
    }
    uint8_t* planes[4];
    int lines[4];
    PlanesOf(g.subtype, const_cast<BYTE*>(data), g.width, g.height, planes, lines);
    // Goes by both sets of line sizes, since the frame's lines may be padded while the sample's
    // are not.
    av_image_copy(in->data, in->linesize, const_cast<const uint8_t**>(planes), lines, AVPixelFormat(in->format),
                  g.width, g.height);
    // With KEEP_REF the source takes its own reference, so this one is freed next whether or not
    // the push worked.
    const int pushed = av_buffersrc_add_frame_flags(g.source, in, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_free(&in);
    if (pushed < 0)
        return E_FAIL;
    bool got = false;
    // Drains the sink; should it yield several pictures, out keeps the last. A filter such as
    // yadif waits for the following picture, so the first call returns S_FALSE with out untouched
    // and later results run one picture behind.
    while (av_buffersink_get_frame(g.sink, g.frame) >= 0) {
        out.resize(size_t(needed));
        PlanesOf(g.subtype, out.data(), g.width, g.height, planes, lines);
        av_image_copy(planes, lines, const_cast<const uint8_t**>(g.frame->data), g.frame->linesize,
                      AVPixelFormat(g.frame->format), g.width, g.height);
        av_frame_unref(g.frame);
        got = true;
    }
    return got ? S_OK : S_FALSE;
}
