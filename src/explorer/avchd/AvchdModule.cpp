// The thumbnail extractor of AVCHD structures: an extractor lists the clips
// below a folder in listing order and hands each clip's first frame as a
// JPEG picture, decoded once and kept.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <jpeglib.h>
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kOk = 0;
// The failure codes have the top bit set, so they are negative as int32_t and a caller can test
// for a result below zero.
constexpr int32_t kFail = int32_t(0x80004005);
constexpr int32_t kBadArgument = int32_t(0x80070057);
constexpr int kThumbnailWidth = 160;

// A clip's index is its position in clips, and pictures uses the same index. The list does not
// change after creation, so indices stay valid for the extractor's life.
struct Extractor {
    // Full paths in the order the folders were listed; they are not sorted.
    std::vector<std::string> clips;
    // Holds JPEG data only for clips already decoded; a missing index means not decoded yet, or
    // without success.
    std::map<int, std::vector<unsigned char>> pictures;
};

// Guards the extractor table, the pictures in it and the handle counter. The exported functions
// take it; Picture relies on its caller holding it.
std::mutex gLock;
std::map<uint32_t, Extractor> gExtractors;
// Counting starts at 1, which leaves 0 free to mean no extractor.
uint32_t gNextHandle = 1;

bool IsClip(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return strcasecmp(extension.c_str(), ".MTS") == 0 || strcasecmp(extension.c_str(), ".M2TS") == 0;
}

// Appends to clips and goes down recursively. The given folder is depth 0 and folders down to
// depth 7 are read. A folder that cannot be opened adds nothing and raises no error.
void CollectClips(const fs::path& folder, std::vector<std::string>& clips, int depth)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end && depth < 8; it.increment(error)) {
        // symlink_status does not follow links, so linked files and folders inside the structure
        // are skipped and a link back to a parent cannot cause a loop.
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_directory(status))
            CollectClips(it->path(), clips, depth + 1);
        else if (fs::is_regular_file(status) && IsClip(it->path()))
            clips.push_back(it->path().string());
    }
}

// Expects width * height * 3 bytes of red, green and blue, with no padding between rows.
std::vector<unsigned char> EncodeJpeg(const std::vector<unsigned char>& rgb, int width, int height)
{
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and grows it as needed. It belongs to this
    // function and is freed once its bytes are copied.
    jpeg_mem_dest(&compress, &data, &size);
    compress.image_width = JDIMENSION(width);
    compress.image_height = JDIMENSION(height);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 92, TRUE);
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        // next_scanline is moved on by jpeg_write_scanlines, so it serves as loop counter and row
        // index. The const_cast is there because JSAMPROW is not const; compression only reads the
        // row.
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + size_t(compress.next_scanline) * width * 3;
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    std::vector<unsigned char> jpeg(data, data + size);
    free(data);
    return jpeg;
}

// The clip's first frame, scaled to the thumbnail width, as JPEG.
std::optional<std::vector<unsigned char>> FirstFrame(const std::string& clip)
{
    AVFormatContext* format = nullptr;
    // A failed open frees the context itself, so there is nothing to clean up yet.
    if (avformat_open_input(&format, clip.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<std::vector<unsigned char>> result;
    const AVCodec* codec = nullptr;
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    // Without a video stream the decoder stays null, the block below is skipped and the common
    // cleanup still runs.
    AVCodecContext* decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        bool got = false;
        // A decoder may take several packets before it gives a picture, so reading goes on until
        // the first frame comes out. A packet it refuses is passed over.
        while (!got && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                got = avcodec_receive_frame(decoder, frame) >= 0;
            // Every packet read has to be given back, those of other streams included, before it
            // is filled again.
            av_packet_unref(packet);
        }
        // The file ended without a frame. A null packet tells the decoder that no more data comes,
        // which makes it hand out a frame it was holding back.
        if (!got && avcodec_send_packet(decoder, nullptr) >= 0)
            got = avcodec_receive_frame(decoder, frame) >= 0;
        if (got && frame->width > 0 && frame->height > 0) {
            const int width = kThumbnailWidth;
            // Keeps the proportions: 1920x1080 gives 1080 * 160 / 1920 = 90 rows. For a very wide
            // frame the division can reach 0, so at least one row is kept.
            const int height = std::max(1, frame->height * width / frame->width);
            SwsContext* scale = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                               AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (scale) {
                std::vector<unsigned char> rgb(size_t(width) * height * 3);
                uint8_t* planes[] = {rgb.data()};
                // 160 * 3 = 480 bytes per row without padding, the layout EncodeJpeg reads.
                const int strides[] = {width * 3};
                sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(scale);
                result = EncodeJpeg(rgb, width, height);
            }
        }
    }
    // These calls accept pointers to null, so one cleanup serves success and each failure after
    // the open.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return result;
}

// The picture of the clip, decoded on first use; null for none.
const std::vector<unsigned char>* Picture(uint32_t handle, int index)
{
    // The caller must hold gLock, and the returned pointer is good only while the extractor
    // exists, so it has to be used under that same lock.
    auto found = gExtractors.find(handle);
    if (found == gExtractors.end() || index < 0 || index >= int(found->second.clips.size()))
        return nullptr;
    Extractor& extractor = found->second;
    if (!extractor.pictures.count(index)) {
        // Decoding runs under the lock, so other calls wait for it. A failure is not remembered:
        // the next request for this clip tries again.
        std::optional<std::vector<unsigned char>> picture = FirstFrame(extractor.clips[size_t(index)]);
        if (!picture)
            return nullptr;
        extractor.pictures[index] = std::move(*picture);
    }
    return &extractor.pictures[index];
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t tbnCreateExtractor(const char* path, int32_t, uint32_t* handle)
{
    if (!path || !handle)
        return kBadArgument;
    Extractor extractor;
    CollectClips(path, extractor.clips, 0);
    // The folders were read before the lock was taken, so a slow disk does not hold up calls for
    // other extractors. A path without clips still gives a valid handle, with a count of 0.
    std::lock_guard lock(gLock);
    *handle = gNextHandle++;
    gExtractors[*handle] = std::move(extractor);
    return kOk;
}

__attribute__((visibility("default"))) int32_t tbnReleaseExtractor(uint32_t handle)
{
    std::lock_guard lock(gLock);
    // erase returns the number of entries removed, so an unknown or already released handle gives
    // kBadArgument. The kept pictures go with the extractor.
    return gExtractors.erase(handle) ? kOk : kBadArgument;
}

__attribute__((visibility("default"))) int32_t tbnGetThumbCount(uint32_t handle, int32_t* count)
{
    std::lock_guard lock(gLock);
    auto found = gExtractors.find(handle);
    if (found == gExtractors.end() || !count)
        return kBadArgument;
    *count = int32_t(found->second.clips.size());
    return kOk;
}

__attribute__((visibility("default"))) int32_t tbnGetThumbInfo(uint32_t handle, int32_t index, int32_t* info)
{
    std::lock_guard lock(gLock);
    const std::vector<unsigned char>* picture = info ? Picture(handle, index) : nullptr;
    if (!picture)
        return kFail;
    // Only the third element is written, the size in bytes, so info needs room for three values.
    // Asking for it already decodes the clip.
    info[2] = int32_t(picture->size());
    return kOk;
}

// On entry *size is the room in buffer, on return the full size of the picture. With room for 1000
// bytes and a picture of 6000, 1000 are copied and *size becomes 6000, which tells the caller the
// data is cut.
__attribute__((visibility("default"))) int32_t tbnGetJpegThumb(uint32_t handle, int32_t index, int32_t* size,
                                                               unsigned char* buffer)
{
    std::lock_guard lock(gLock);
    const std::vector<unsigned char>* picture = size && buffer ? Picture(handle, index) : nullptr;
    if (!picture || *size <= 0)
        return kFail;
    std::memcpy(buffer, picture->data(), std::min(size_t(*size), picture->size()));
    *size = int32_t(picture->size());
    return kOk;
}
}
