/*
 * Loads the thumbnail module at run time, asks it for a clip's first frame as JPEG data and turns
 * that into a bottom-up 24-bit picture. The constructor opens the module and creates one extractor
 * for the path; later calls look up their function by name and pass that extractor's handle.
 * Results and caught exceptions end up in m_lastResult, which is also what calls return when they
 * cannot proceed. The destructor releases the extractor first and unloads the module last.
 */
#include "explorer/library/AvchdThumbnail.h"

#include "explorer/library/ProgramPath.h"
#include "gui/core/DIB.h"

#include <dlfcn.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using CreateExtractor = int32_t (*)(const char*, int32_t, uint32_t*);
using ReleaseExtractor = int32_t (*)(uint32_t);
using GetThumbCount = int32_t (*)(uint32_t, int32_t*);
using GetThumbInfo = int32_t (*)(uint32_t, int32_t, int32_t*);
using GetJpegThumb = int32_t (*)(uint32_t, int32_t, int32_t*, unsigned char*);

// Pictures larger than this are no previews.
constexpr int32_t kMaximumPictureBytes = 16 << 20;

// The manager must stay the first member: LeaveDecoding gets a pointer to it and casts that to the
// whole structure.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
};

// libjpeg requires that error_exit does not return, so control jumps back to the setjmp in
// DecodeJpegPicture.
void LeaveDecoding(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1); }

} // namespace

std::string AvchdModulePathBeside(const std::string& program)
{
    // An empty result is not an absolute path, so the constructor will not load anything for it.
    // "/opt/app/program" gives "/opt/app/mdaavchd.so".
    if (program.empty() || program.front() != '/')
        return {};
    return (std::filesystem::path(program).parent_path() / "mdaavchd.so").string();
}

std::string DefaultAvchdModulePath() { return AvchdModulePathBeside(ReadProgramPath()); }

CZQ_AlphaDIB* DecodeJpegPicture(const unsigned char* data, size_t size)
{
    jpeg_decompress_struct decompress{};
    JpegErrors errors{};
    decompress.err = jpeg_std_error(&errors.manager);
    // Set after jpeg_std_error, which fills in the defaults. The default error_exit ends the
    // process, which damaged data must not do.
    errors.manager.error_exit = LeaveDecoding;
    CZQ_AlphaDIB* picture = nullptr;
    if (setjmp(errors.exit)) {
        jpeg_destroy_decompress(&decompress);
        delete picture;
        return nullptr;
    }
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decompress, TRUE);
    // Asks for three components per pixel whatever the file stores, as the row buffer and the copy
    // loop count on.
    decompress.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompress);
    const int width = int(decompress.output_width), height = int(decompress.output_height);
    picture = new CZQ_AlphaDIB;
    if (!picture->Create(width, height, 24, 0)) {
        jpeg_destroy_decompress(&decompress);
        delete picture;
        return nullptr;
    }
    // Rows in the picture are padded to a multiple of four bytes: a width of 5 needs 15 and takes
    // 16, a width of 160 takes exactly 480.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> row(size_t(width) * 3);
    while (decompress.output_scanline < decompress.output_height) {
        // Read before jpeg_read_scanlines moves the counter on. Row 0 of the JPEG lands in the
        // last row of the picture's memory.
        const int y = int(decompress.output_scanline);
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&decompress, rows, 1);
        // Bottom-up rows of blue, green, red.
        unsigned char* out = picture->GetBits() + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    return picture;
}

// Failure shows only in later calls: without a module or extractor the object exists but yields no
// pictures. The reference count starts at 0, so the creator has to take the first reference.
CAVCHDThumbnail::CAVCHDThumbnail(const std::string& path, const std::string& modulePath)
{
    if (path.empty() || !std::filesystem::path(modulePath).is_absolute())
        return;
    // RTLD_NOW makes a module with unresolved symbols fail here rather than in a later call, and
    // RTLD_LOCAL keeps its symbols out of the lookups of other libraries.
    m_module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        return;
    if (auto create = reinterpret_cast<CreateExtractor>(Function("tbnCreateExtractor"))) {
        try {
            m_lastResult = create(path.c_str(), 0, &m_extractor);
        } catch (...) {
            m_lastResult = E_UNEXPECTED;
        }
    }
}

CAVCHDThumbnail::~CAVCHDThumbnail()
{
    // The release function lives in the module, so it must run before dlclose.
    if (m_module && m_extractor)
        if (auto release = reinterpret_cast<ReleaseExtractor>(Function("tbnReleaseExtractor"))) {
            try {
                m_lastResult = release(m_extractor);
            } catch (...) {
                m_lastResult = E_UNEXPECTED;
            }
        }
    if (m_module)
        dlclose(m_module);
}

void* CAVCHDThumbnail::Function(const char* name) const { return m_module ? dlsym(m_module, name) : nullptr; }

// Answers to its own interface id alone; a null object also gives E_NOINTERFACE. On success the
// caller owns a reference.
HRESULT CAVCHDThumbnail::QueryInterface(REFIID id, void** object)
{
    if (!object || !IsEqualIID(id, IID_IZqAVCHDThumbnail))
        return E_NOINTERFACE;
    *object = static_cast<IZqAVCHDThumbnail*>(this);
    AddRef();
    return S_OK;
}

long CAVCHDThumbnail::Release()
{
    // The count is kept in a local because the members are gone after delete.
    const long left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CAVCHDThumbnail::GetThumbnailCount(int* count)
{
    if (!m_module || !m_extractor)
        return E_INVALIDARG;
    // If the module lacks the function, the caller gets the result of the previous call, and count
    // is not written.
    auto get = reinterpret_cast<GetThumbCount>(Function("tbnGetThumbCount"));
    if (!get)
        return m_lastResult;
    try {
        m_lastResult = get(m_extractor, count);
    } catch (...) {
        m_lastResult = E_UNEXPECTED;
    }
    return m_lastResult;
}

// Works in two steps, the size first and then the data into a buffer of that size. *picture is
// written only when decoding succeeds, so the caller should set it to null beforehand and test it:
// a good result code alone does not promise a picture.
HRESULT CAVCHDThumbnail::GetThumbnail(int index, CZQ_AlphaDIB** picture)
{
    if (!m_module || !m_extractor || !picture)
        return m_lastResult;
    auto info = reinterpret_cast<GetThumbInfo>(Function("tbnGetThumbInfo"));
    if (!info)
        return m_lastResult;
    try {
        int32_t record[3] = {};
        m_lastResult = info(m_extractor, index, record);
        // The size comes from the module, so it is checked before memory is allocated for it:
        // nothing empty, and at most 16 << 20 = 16,777,216 bytes.
        if (m_lastResult < 0 || record[2] <= 0 || record[2] > kMaximumPictureBytes)
            return m_lastResult;
        std::vector<unsigned char> buffer(static_cast<size_t>(record[2]));
        auto get = reinterpret_cast<GetJpegThumb>(Function("tbnGetJpegThumb"));
        if (!get) {
            m_lastResult = E_UNEXPECTED;
            return m_lastResult;
        }
        int32_t size = record[2];
        m_lastResult = get(m_extractor, index, &size, buffer.data());
        // The size written back is the module's word: never past the buffer.
        size = std::min(size, record[2]);
        if (m_lastResult >= 0 && size > 0)
            if (CZQ_AlphaDIB* decoded = DecodeJpegPicture(buffer.data(), size_t(size)))
                *picture = decoded;
    } catch (...) {
        m_lastResult = E_UNEXPECTED;
    }
    return m_lastResult;
}
