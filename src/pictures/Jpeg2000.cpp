/*
 * Turns JPEG-2000 bytes into a bottom-up 24-bit DIB with an optional 8-bit alpha DIB, or reports
 * only the header facts, texts and resolutions. Public functions taking a path read the file into
 * memory and pass it to their in-memory counterparts, which build a local reader. Its opening step
 * checks the signature, then the size marker, then lets OpenJPEG read the header; the other steps
 * depend on the image this leaves behind. Layout and decoding both use that image, while boxes and
 * comment markers are parsed straight from the raw bytes. Results travel as PictureRead values,
 * with Decoded also standing for a header read successfully.
 */
#include "pictures/Jpeg2000.h"

#include "pictures/DibToolkit.h"
#include "platform/gdi/DibBytes.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Decoded samples are 32-bit integers per component: 128 M of them (512 MB)
// hold a 40-megapixel colour picture and keep a hostile header from asking
// for more.
constexpr uint64_t kMaxSamples = uint64_t(128) << 20;
// Jpeg2000Layout keeps its per-component precision and sub-sampling in arrays of four, so raising
// this limit means changing that stored layout too.
constexpr uint32_t kMaxComponents = 4;

// The decoder sets up every tile while it reads the header: a header that
// splits a picture into millions of tiny tiles takes minutes and gigabytes
// before any check of ours could run, so the code stream's size marker is
// read first.
constexpr uint64_t kMaxTiles = 4096;

constexpr BYTE kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr BYTE kCodeStreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};

// Most significant byte first, as JPEG-2000 stores its numbers: 00 00 01 02 gives 258. Each byte
// is widened before its shift so that a high top byte cannot land in the sign bit of an int.
uint32_t Big32(const BYTE* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The size marker that follows the code stream's start (in a JP2 file, the
// first one found): a picture that fits our bounds, of at most
// kMaxComponents components and kMaxTiles tiles.
bool SizeMarkerFits(const BYTE* data, size_t size)
{
    const BYTE* end = data + size;
    // When nothing is found, p equals end and the length test below refuses the data along with
    // streams cut short.
    const BYTE* p = std::search(data, end, kCodeStreamStart, kCodeStreamStart + sizeof kCodeStreamStart);
    // Start and size marker, the marker's length, capabilities, eight sizes
    // and offsets, the component count.
    if (end - p < 4 + 2 + 2 + 8 * 4 + 2)
        return false;
    p += 4 + 2 + 2; // start, marker, its length, capabilities
    const uint64_t width = Big32(p), height = Big32(p + 4), left = Big32(p + 8), top = Big32(p + 12);
    const uint64_t tileWidth = Big32(p + 16), tileHeight = Big32(p + 20), tileLeft = Big32(p + 24),
                   tileTop = Big32(p + 28);
    const uint32_t components = uint32_t(p[32]) << 8 | p[33];
    // These comparisons come before the arithmetic: with tileLeft <= left < width, and the same
    // vertically, none of the unsigned subtractions below can wrap, and neither tile size can be a
    // zero divisor.
    if (width <= left || height <= top || tileWidth == 0 || tileHeight == 0 || tileLeft > left || tileTop > top ||
        components < 1 || components > kMaxComponents)
        return false;
    if (!CheckedDibImageBytes(static_cast<int64_t>(width - left), static_cast<int64_t>(height - top), 32))
        return false;
    // Tiles are counted from the tile grid's own origin, rounding up. A 1000 x 600 picture at
    // origin 0 with 256 x 256 tiles gives 1255 / 256 = 4 across and 855 / 256 = 3 down, 12 in all.
    // Both factors stay below 2^32, so the 64-bit product cannot overflow.
    const uint64_t tiles = ((width - tileLeft + tileWidth - 1) / tileWidth) *
                           ((height - tileTop + tileHeight - 1) / tileHeight);
    return tiles <= kMaxTiles;
}

// The user data of the three stream callbacks. It does not own the bytes, and each callback keeps
// position <= size, which is what lets them subtract the two without wrapping.
struct MemoryInput {
    const BYTE* data;
    size_t size;
    size_t position;
};

// Hands out what is left when fewer bytes remain than asked for. OpenJPEG takes (OPJ_SIZE_T)-1,
// not 0, as the end of the stream.
OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* in = static_cast<MemoryInput*>(user);
    const size_t n = std::min<size_t>(count, in->size - in->position);
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, in->data + in->position, n);
    in->position += n;
    return n;
}

// Moves as far as the data allows in either direction and returns the distance really moved: from
// position 10, a skip of -25 moves by -10 and returns -10.
OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user)
{
    auto* in = static_cast<MemoryInput*>(user);
    if (count < 0)
        count = -std::min<OPJ_OFF_T>(-count, static_cast<OPJ_OFF_T>(in->position));
    else
        count = std::min<OPJ_OFF_T>(count, static_cast<OPJ_OFF_T>(in->size - in->position));
    // A negative count is converted to unsigned here, and the wrapped addition then subtracts; the
    // limits above keep the result within the data.
    in->position += count;
    return count;
}

OPJ_BOOL SeekTo(OPJ_OFF_T offset, void* user)
{
    auto* in = static_cast<MemoryInput*>(user);
    // An offset equal to the size is accepted: it is the end position, from which the next read
    // reports the end of the stream.
    if (offset < 0 || static_cast<uint64_t>(offset) > in->size)
        return OPJ_FALSE;
    in->position = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

// The three deleters let unique_ptr release OpenJPEG's objects through the library's own
// functions, so the early returns in Open need no clean-up of their own.
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// An opened code stream with its header read.
class Jpeg2000Reader {
public:
    // Must return Decoded before any other method is called, since they use m_image without a null
    // test. The bytes are pointed to, not copied, so they have to outlive the reader. NotAPicture
    // means that neither signature matched; once one has, a failure is Damaged or NoMemory.
    PictureRead Open(const BYTE* data, size_t size)
    {
        OPJ_CODEC_FORMAT format;
        if (size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0)
            format = OPJ_CODEC_JP2;
        else if (size >= sizeof kCodeStreamStart && std::memcmp(data, kCodeStreamStart, sizeof kCodeStreamStart) == 0)
            format = OPJ_CODEC_J2K;
        else
            return PictureRead::NotAPicture;
        if (!SizeMarkerFits(data, size))
            return PictureRead::Damaged;
        m_input = MemoryInput{data, size, 0};
        // The buffer need not be larger than the data, so small pictures get a small one. OPJ_TRUE
        // makes it an input stream.
        m_stream.reset(opj_stream_create(std::min<size_t>(size, OPJ_J2K_STREAM_CHUNK_SIZE), OPJ_TRUE));
        m_codec.reset(opj_create_decompress(format));
        if (!m_stream || !m_codec)
            return PictureRead::NoMemory;
        // No free function is passed because m_input belongs to the reader, not to the stream.
        opj_stream_set_user_data(m_stream.get(), &m_input, nullptr);
        // With the total length the library can work out how many bytes remain, which a callback
        // stream cannot tell it otherwise.
        opj_stream_set_user_data_length(m_stream.get(), size);
        opj_stream_set_read_function(m_stream.get(), ReadBytes);
        opj_stream_set_skip_function(m_stream.get(), SkipBytes);
        opj_stream_set_seek_function(m_stream.get(), SeekTo);
        opj_set_info_handler(m_codec.get(), Quiet, nullptr);
        opj_set_warning_handler(m_codec.get(), Quiet, nullptr);
        opj_set_error_handler(m_codec.get(), Quiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t* image = nullptr;
        // Until the header is read the image is a bare pointer. If setup fails it is still null,
        // which opj_image_destroy accepts, so one branch serves both failures.
        if (!opj_setup_decoder(m_codec.get(), &parameters) || !opj_read_header(m_stream.get(), m_codec.get(), &image)) {
            opj_image_destroy(image);
            return PictureRead::Damaged;
        }
        m_image.reset(image);
        // The size marker check looked at the first matching bytes, which need not be the header
        // the decoder used, and it did not look at precision or sub-sampling. The decoder's own
        // figures are therefore tested again.
        return Fits() ? PictureRead::Decoded : PictureRead::Damaged;
    }

    // The casts keep their values because Fits has limited the right and bottom edges to
    // INT32_MAX, with left and top below them.
    Jpeg2000Info Info() const
    {
        const opj_image_t* i = m_image.get();
        Jpeg2000Info info;
        info.left = static_cast<int32_t>(i->x0);
        info.top = static_cast<int32_t>(i->y0);
        info.right = static_cast<int32_t>(i->x1);
        info.bottom = static_cast<int32_t>(i->y1);
        info.components = static_cast<int32_t>(i->numcomps);
        info.alpha = AlphaComponent() >= 0;
        return info;
    }

    // The code stream's tiles, levels and layers as the decoder read them.
    void FillLayout(Jpeg2000Layout* layout) const
    {
        const Jpeg2000Info info = Info();
        const opj_image_t* i = m_image.get();
        layout->left = info.left;
        layout->top = info.top;
        layout->right = info.right;
        layout->bottom = info.bottom;
        layout->components = info.components;
        layout->alpha = info.alpha ? 1 : 0;
        // OpenJPEG also has -1 for an unknown and 0 for an unspecified colour space; whatever lies
        // outside 1..5 is stored as 0.
        layout->colourSpace = i->color_space >= OPJ_CLRSPC_SRGB && i->color_space <= OPJ_CLRSPC_CMYK
                                  ? int32_t(i->color_space)
                                  : 0;
        for (uint32_t c = 0; c < i->numcomps && c < 4; ++c) {
            // Fits allows at most 31 bits, so the precision fits a byte. The sub-sampling steps
            // have no such upper limit and are capped, so a stored 255 means 255 or more.
            layout->precision[c] = BYTE(i->comps[c].prec);
            layout->dx[c] = BYTE(std::min<OPJ_UINT32>(i->comps[c].dx, 255));
            layout->dy[c] = BYTE(std::min<OPJ_UINT32>(i->comps[c].dy, 255));
            if (i->comps[c].sgnd)
                layout->signedMask |= BYTE(1u << c);
        }
        // Allocated by the library and released at the end of this method. Without it the tile,
        // level and layer fields keep the values they had, zero in a fresh layout.
        opj_codestream_info_v2_t* cs = opj_get_cstr_info(m_codec.get());
        if (!cs)
            return;
        // The library's counts are unsigned 32-bit and the stored fields signed: the cap keeps a
        // huge tile size from turning negative.
        layout->tileWidth = int32_t(std::min<OPJ_UINT32>(cs->tdx, INT32_MAX));
        layout->tileHeight = int32_t(std::min<OPJ_UINT32>(cs->tdy, INT32_MAX));
        layout->tilesAcross = int32_t(std::min<OPJ_UINT32>(cs->tw, INT32_MAX));
        layout->tilesDown = int32_t(std::min<OPJ_UINT32>(cs->th, INT32_MAX));
        layout->qualityLayers = int32_t(std::min<OPJ_UINT32>(cs->m_default_tile_info.numlayers, INT32_MAX));
        layout->progressionOrder = int32_t(cs->m_default_tile_info.prg);
        // The first component's figure in the default tile settings stands for the whole picture.
        if (cs->m_default_tile_info.tccp_info && cs->nbcomps > 0)
            layout->resolutionLevels = int32_t(cs->m_default_tile_info.tccp_info[0].numresolutions);
        opj_destroy_cstr_info(&cs);
    }

    // Reads on from where Open left the stream, so it can run once per Open. The caller passes an
    // empty result, which stays empty on each failure.
    PictureRead Decode(DecodedPicture* r)
    {
        if (!opj_decode(m_codec.get(), m_stream.get(), m_image.get()) ||
            !opj_end_decompress(m_codec.get(), m_stream.get()))
            return PictureRead::Damaged;
        const opj_image_t* image = m_image.get();
        // Sample relies on this: it reads data directly and clamps to w - 1 and h - 1, which are
        // unsigned and would become 4294967295 for an empty component.
        for (uint32_t c = 0; c < image->numcomps; ++c)
            if (!image->comps[c].data || image->comps[c].w == 0 || image->comps[c].h == 0)
                return PictureRead::Damaged;
        const Jpeg2000Info info = Info();
        const int32_t w = info.Width(), h = info.Height();
        const int alphaIndex = AlphaComponent();
        r->picture = AllocDib(w, h, 24);
        r->alpha = alphaIndex >= 0 ? AllocDib(w, h, 8) : nullptr;
        if (!r->picture || (alphaIndex >= 0 && !r->alpha)) {
            // Both planes or neither: if one allocation fails the other is given back and the
            // result cleared, so the caller is not left with a freed handle.
            FreeDib(r->picture);
            FreeDib(r->alpha);
            *r = DecodedPicture{};
            return PictureRead::NoMemory;
        }
        // Takes the first three components that are not alpha, in order. With alpha at index 3 of
        // four this gives 0, 1, 2; with alpha at index 0 it gives 1, 2, 3. Fewer than three make a
        // grey picture of the first one, so grey with alpha uses component 0 three times.
        int colour[3] = {0, 0, 0};
        int found = 0;
        for (int c = 0; c < static_cast<int>(image->numcomps) && found < 3; ++c)
            if (c != alphaIndex)
                colour[found++] = c;
        if (found < 3)
            colour[1] = colour[2] = colour[0]; // grey
        // Conversion needs three separate components; in the grey case the same samples would
        // serve as brightness and as both colour differences.
        const bool ycc = found == 3 && image->color_space == OPJ_CLRSPC_SYCC;
        const int32_t rowBytes = DibRowBytes(r->picture), alphaRow = r->alpha ? DibRowBytes(r->alpha) : 0;
        for (int32_t y = 0; y < h; ++y) {
            // Bottom-up: the picture's top line is the last stored row.
            BYTE* d = DibBits(r->picture) + static_cast<size_t>(h - 1 - y) * rowBytes;
            BYTE* a = r->alpha ? DibBits(r->alpha) + static_cast<size_t>(h - 1 - y) * alphaRow : nullptr;
            for (int32_t x = 0; x < w; ++x) {
                // 64 bits leave room for samples of up to 31 bits once the sign offset is added.
                int64_t v[3];
                for (int k = 0; k < 3; ++k)
                    v[k] = Sample(colour[k], x, y);
                if (ycc)
                    YccToRgb(colour, v);
                // A 24-bit DIB stores blue, green, red, hence the reversed order. Each value is
                // scaled by its own component's precision.
                d[3 * x] = ToByte(colour[2], v[2]);
                d[3 * x + 1] = ToByte(colour[1], v[1]);
                d[3 * x + 2] = ToByte(colour[0], v[0]);
                if (a)
                    a[x] = ToByte(alphaIndex, Sample(alphaIndex, x, y));
            }
        }
        return PictureRead::Decoded;
    }

private:
    // Guards everything the later methods assume: a non-empty picture whose edges fit int32_t, one
    // to four components, and a bounded amount of decoded data.
    bool Fits() const
    {
        const opj_image_t* i = m_image.get();
        if (i->x1 <= i->x0 || i->y1 <= i->y0 || i->x1 > INT32_MAX || i->y1 > INT32_MAX || i->numcomps < 1 ||
            i->numcomps > kMaxComponents || !i->comps)
            return false;
        const uint64_t w = i->x1 - i->x0, h = i->y1 - i->y0;
        if (!CheckedDibImageBytes(static_cast<int64_t>(w), static_cast<int64_t>(h), 32))
            return false;
        uint64_t samples = 0;
        for (uint32_t c = 0; c < i->numcomps; ++c) {
            const opj_image_comp_t& comp = i->comps[c];
            // dx and dy are divisors below and in Sample. A precision of at least 1 keeps the
            // shift by prec - 1 valid there and in YccToRgb.
            if (comp.dx == 0 || comp.dy == 0 || comp.prec < 1 || comp.prec > 31)
                return false;
            // Adding 1 to each quotient allows for a partly covered sample at the edge. For 4000 x
            // 3000 with three full-size components this is 3 x 4001 x 3001 = 36,021,003, well
            // under the limit of 134,217,728.
            samples += (w / comp.dx + 1) * (h / comp.dy + 1);
        }
        return samples <= kMaxSamples;
    }

    // The component that carries transparency: the one flagged so, else the
    // second of two or the fourth of four.
    int AlphaComponent() const
    {
        const opj_image_t* i = m_image.get();
        for (uint32_t c = 0; c < i->numcomps; ++c)
            if (i->comps[c].alpha)
                return static_cast<int>(c);
        if (i->numcomps == 2 || i->numcomps == 4)
            return static_cast<int>(i->numcomps) - 1;
        return -1;
    }

    // The component's sample under the picture's pixel, unsigned.
    int64_t Sample(int c, int32_t x, int32_t y) const
    {
        const opj_image_t* i = m_image.get();
        const opj_image_comp_t& comp = i->comps[c];
        // The pixel is placed on the reference grid, divided by the component's step and made
        // relative to the component's origin. With origin 0 and dx 2, pixels 4 and 5 both read
        // sample 2: sub-sampled components are repeated, not interpolated.
        int64_t cx = (static_cast<int64_t>(i->x0) + x) / comp.dx - comp.x0;
        int64_t cy = (static_cast<int64_t>(i->y0) + y) / comp.dy - comp.y0;
        // The division rounds down while a component's origin is rounded up, so the first pixel
        // can fall just before the data: with x0 1 and dx 2 the origin is 1, and pixel 0 gives 0 -
        // 1 = -1, moved to 0.
        cx = std::clamp<int64_t>(cx, 0, comp.w - 1);
        cy = std::clamp<int64_t>(cy, 0, comp.h - 1);
        const int64_t v = comp.data[cy * comp.w + cx];
        // Signed samples are shifted up by half their range: at 8 bits, -128 becomes 0 and 127
        // becomes 255.
        return comp.sgnd ? v + (int64_t(1) << (comp.prec - 1)) : v;
    }

    // Replaces brightness and the two colour differences by red, green and blue in place; all
    // three inputs are copied out before the first is overwritten. At 8 bits, (100, 128, 178) has
    // cb 0 and cr 50: red is 100 + 70, green 100 - 35 and blue 100, since the colour terms are cut
    // to whole numbers first.
    void YccToRgb(const int colour[3], int64_t v[3]) const
    {
        const OPJ_UINT32 prec = m_image->comps[colour[0]].prec;
        const int64_t offset = int64_t(1) << (prec - 1), top = (int64_t(1) << prec) - 1;
        const double y = static_cast<double>(v[0]), cb = static_cast<double>(v[1] - offset),
                     cr = static_cast<double>(v[2] - offset);
        v[0] = std::clamp<int64_t>(static_cast<int64_t>(y + static_cast<int64_t>(1.402 * cr)), 0, top);
        v[1] = std::clamp<int64_t>(static_cast<int64_t>(y - static_cast<int64_t>(0.344 * cb + 0.714 * cr)), 0, top);
        v[2] = std::clamp<int64_t>(static_cast<int64_t>(y + static_cast<int64_t>(1.772 * cb)), 0, top);
    }

    // Brings a sample to 8 bits by shifting: a 12-bit 4095 becomes 4095 >> 4 = 255.
    BYTE ToByte(int c, int64_t v) const
    {
        const OPJ_UINT32 prec = m_image->comps[c].prec;
        if (prec > 8)
            v >>= prec - 8;
        else if (prec < 8)
            v <<= 8 - prec;
        return static_cast<BYTE>(std::clamp<int64_t>(v, 0, 255));
    }

    // The stream holds this member's address, so a reader must stay where it is after Open. Being
    // declared first, it is destroyed last, after the stream that points to it.
    MemoryInput m_input{};
    std::unique_ptr<opj_stream_t, StreamDeleter> m_stream;
    std::unique_ptr<opj_codec_t, CodecDeleter> m_codec;
    std::unique_ptr<opj_image_t, ImageDeleter> m_image;
};

uint16_t Big16(const BYTE* p) { return uint16_t(p[0] << 8 | p[1]); }

// Puts the line break before a text rather than after it, and only when something is already
// there, so the result has no trailing break and empty texts leave no blank line.
void AppendLine(std::string* text, const BYTE* data, size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    line.resize(std::strlen(line.c_str())); // up to an embedded terminator
    if (line.empty())
        return;
    if (!text->empty())
        text->push_back('\n');
    *text += line;
}

// A resolution box: vertical and horizontal numerator, denominator and
// exponent; false when a denominator is 0.
bool ReadResolutionBox(const BYTE* p, size_t size, double* x, double* y)
{
    // Four 16-bit numbers and two signed exponent bytes make 10 bytes. On false the outputs stay
    // untouched. A numerator of 30000, a denominator of 254 and an exponent of 2 give about 11811
    // points per metre, which is 300 per inch.
    if (size < 10 || Big16(p + 2) == 0 || Big16(p + 6) == 0)
        return false;
    *y = double(Big16(p)) / Big16(p + 2) * std::pow(10.0, int8_t(p[8]));
    *x = double(Big16(p + 4)) / Big16(p + 6) * std::pow(10.0, int8_t(p[9]));
    return true;
}

// The boxes of a JP2 file, each within its parent; superboxes that hold
// what we read are entered. Stops at a box that runs past its parent.
void WalkBoxes(const BYTE* data, size_t size, int depth, Jpeg2000Details* details)
{
    // Offset of the current box. It grows only by lengths already checked against the rest, so
    // size - at cannot wrap; the depth limit bounds the recursion on nested boxes.
    size_t at = 0;
    while (depth < 4 && size - at >= 8) {
        uint64_t length = Big32(data + at);
        size_t header = 8;
        // A length of 1 means that a 64-bit length follows the type, making the header 16 bytes; a
        // length of 0 means that the box runs to the end of its parent.
        if (length == 1) {
            if (size - at < 16)
                return;
            length = uint64_t(Big32(data + at + 8)) << 32 | Big32(data + at + 12);
            header = 16;
        } else if (length == 0) {
            length = size - at;
        }
        // A length shorter than its own header would make bodySize wrap and could stop the walk
        // from advancing.
        if (length < header || length > size - at)
            return;
        const BYTE* type = data + at + 4;
        const BYTE* body = data + at + header;
        const size_t bodySize = size_t(length) - header;
        if (std::memcmp(type, "xml ", 4) == 0) {
            AppendLine(&details->text, body, bodySize);
        } else if (std::memcmp(type, "jp2h", 4) == 0 || std::memcmp(type, "res ", 4) == 0) {
            // The resolution boxes lie two levels down, in "res " inside "jp2h", so both have to
            // be entered to reach them.
            WalkBoxes(body, bodySize, depth + 1, details);
        } else if (std::memcmp(type, "resc", 4) == 0) {
            Jpeg2000Resolution& r = details->resolution;
            if (ReadResolutionBox(body, bodySize, &r.captureX, &r.captureY))
                r.flags |= 0x1;
        } else if (std::memcmp(type, "resd", 4) == 0) {
            Jpeg2000Resolution& r = details->resolution;
            if (ReadResolutionBox(body, bodySize, &r.displayX, &r.displayY))
                r.flags |= 0x2;
        }
        at += size_t(length);
    }
}

// The comment markers of the code stream's main header (the markers before
// the first tile); only texts (registration value 1) count.
void ReadComments(const BYTE* data, size_t size, Jpeg2000Details* details)
{
    const BYTE* end = data + size;
    const BYTE* p = std::search(data, end, kCodeStreamStart, kCodeStreamStart + sizeof kCodeStreamStart);
    if (p == end)
        return;
    p += 2; // the start marker has no length
    // 0xFF 0x90 starts the first tile part and ends the main header. A byte other than 0xFF where
    // a marker should begin also ends the search.
    while (end - p >= 4 && p[0] == 0xFF && p[1] != 0x90) {
        const uint16_t length = Big16(p + 2);
        // The length counts its own two bytes but not the marker's, hence the 2 added when
        // stepping on. A comment "Hi" has length 6: two for the length, two for the registration
        // value and two of text starting at p + 6.
        if (length < 2 || length > end - p - 2)
            return;
        if (p[1] == 0x64 && length >= 4 && Big16(p + 4) == 1)
            AppendLine(&details->text, p + 6, length - 4u);
        p += 2 + length;
    }
}

bool ReadWholeFile(const std::string& path, std::vector<BYTE>* bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The file was opened at its end, so this is its size; a failed query gives -1 and is refused
    // with empty files. The upper limit is applied before any memory is taken.
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<uint64_t>(size) > MAX_DIB_IMAGE_BYTES)
        return false;
    bytes->resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

} // namespace

// Looks only at the signature, with the same two tests as Jpeg2000Reader::Open, so true does not
// promise that the picture will decode.
bool IsJpeg2000Data(const BYTE* data, size_t size)
{
    return data &&
           ((size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0) ||
            (size >= sizeof kCodeStreamStart && std::memcmp(data, kCodeStreamStart, sizeof kCodeStreamStart) == 0));
}

// Reads the header without decoding samples; *info is written only on Decoded.
PictureRead ReadJpeg2000Info(const BYTE* data, size_t size, Jpeg2000Info* info)
{
    if (!data || !info)
        return PictureRead::NotAPicture;
    Jpeg2000Reader reader;
    const PictureRead read = reader.Open(data, size);
    if (read == PictureRead::Decoded)
        *info = reader.Info();
    return read;
}

PictureRead DecodeJpeg2000(const BYTE* data, size_t size, DecodedPicture* result)
{
    if (!data || !result)
        return PictureRead::NotAPicture;
    *result = DecodedPicture{};
    Jpeg2000Reader reader;
    const PictureRead read = reader.Open(data, size);
    return read == PictureRead::Decoded ? reader.Decode(result) : read;
}

// Needs no decoded samples either. The details are reset first because the layout's sign bits, the
// resolution flags and the text are all added to what is there.
PictureRead ReadJpeg2000Details(const BYTE* data, size_t size, Jpeg2000Details* details)
{
    if (!data || !details)
        return PictureRead::NotAPicture;
    *details = Jpeg2000Details{};
    Jpeg2000Reader reader;
    const PictureRead read = reader.Open(data, size);
    if (read != PictureRead::Decoded)
        return read;
    reader.FillLayout(&details->layout);
    // No size test is needed before comparing 12 bytes: Open succeeds only when at least 42 bytes
    // follow from the code stream's start.
    details->layout.jp2File = std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0 ? 1 : 0;
    if (details->layout.jp2File)
        WalkBoxes(data, size, 0, details);
    // Runs after the boxes, so in the text the XML comes before the code stream's comments. For a
    // JP2 file it finds the embedded stream by its start bytes.
    ReadComments(data, size, details);
    return PictureRead::Decoded;
}

// Each read failure, including a file that is too large, is reported as NotAPicture; *details is
// then left as it was.
PictureRead ReadJpeg2000FileDetails(const std::string& path, Jpeg2000Details* details)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, &bytes))
        return PictureRead::NotAPicture;
    return ReadJpeg2000Details(bytes.data(), bytes.size(), details);
}

PictureRead ReadJpeg2000FileInfo(const std::string& path, Jpeg2000Info* info)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, &bytes))
        return PictureRead::NotAPicture;
    return ReadJpeg2000Info(bytes.data(), bytes.size(), info);
}

PictureRead LoadJpeg2000File(const std::string& path, DecodedPicture* result)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        // DecodeJpeg2000, which normally clears the result, is not reached on this path, so it is
        // cleared here, and a null result is tolerated.
        if (result)
            *result = DecodedPicture{};
        return PictureRead::NotAPicture;
    }
    return DecodeJpeg2000(bytes.data(), bytes.size(), result);
}
