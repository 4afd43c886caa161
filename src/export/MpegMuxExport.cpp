/*
 * Takes encoded audio and video blocks, hands them to a multiplexer loaded from a shared library,
 * and sends the result to a target file, a sliding memory window, or both. PrepareSettings must
 * come first, then InitWriter, then the data calls; CloseWriter returns to the unprepared state.
 * The library answers through a callback that ends in OnMuxedData, which writes the file first and
 * feeds the window after it. Readers pull from the window by absolute stream position, and one
 * that falls behind puts it into a reset state that only a new window ends. The main lock covers
 * setup and input, the file lock covers handles and byte counts, and the window has its own.
 */
#include "export/MpegMuxExport.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "export/ExportUtilities.h"
#include "export/ModuleHost.h"
#include "listeners/TvRecorderServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using XMuxWrite = HRESULT (*)(const void* buffer, uint32_t size, void* context, uint64_t value);
using InitXMuxerFn = HRESULT (*)(XMuxWrite write, void* context, void** muxer);
using SetXMuxDataFn = HRESULT (*)(void* muxer, const void* data, uint32_t size, int32_t streamType);
using ExitXMuxerFn = HRESULT (*)(void* muxer);

// kPrepared is set by PrepareSettings, kRunning once the muxer has started. kPaused stops file
// output only; the ring buffer is still fed.
constexpr uint32_t kPrepared = 0x1, kRunning = 0x2, kPaused = 0x10;
// 10 MiB kept free below the split size. With a split size of 1,000,000,000 bytes, a part ends
// after the first block that takes it past 989,514,240.
constexpr uint64_t kSplitReserve = 0xA00000;

CLoggerRegistryItem& MuxChannel()
{
    static CLoggerRegistryItem channel("MPEG Mux exporter", 1);
    return channel;
}

// Static entry point for the muxer library; context is the exporter that InitWriter passed in.
// Null arguments are answered with S_OK, so the library sees no error for them.
HRESULT WriteCallback(const void* buffer, uint32_t size, void* context, uint64_t value)
{
    if (!buffer || !context)
        return S_OK;
    return static_cast<CMPEGMuxExport*>(context)->OnMuxedData(buffer, size, value);
}

// Bytes that must be buffered before a read at position 0 succeeds. Text that does not begin with
// a number parses as 0 and, like zero or a negative value, falls back to 250000.
uint64_t PreBufferSetting()
{
    char text[32] = {};
    if (CProgramIniAccess* app = GetProgramIniAccess())
        app->ReadIniText("Video", "DVBPreBufferSizeInBytes", "250000", text, sizeof text);
    const long long value = std::strtoll(text, nullptr, 10);
    return value > 0 ? static_cast<uint64_t>(value) : 250000;
}

// Empties an existing file. Opened for reading too, since the handles are also given out in the
// file set record, and closed on exec so child processes do not inherit them.
int CreateTarget(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

} // namespace

// The buffer is a window that slides forward, not one that wraps: byte 0 of m_buffer holds stream
// position m_base, and m_fill valid bytes follow. The owner is kept as a plain pointer and is
// asked for status only.
CDVBRingBuffer::CDVBRingBuffer(CMPEGMuxExport* owner, uint64_t preBuffer)
    : m_buffer(new uint8_t[RING_BUFFER_BYTES]), m_preBuffer(preBuffer), m_owner(owner)
{
}

CDVBRingBuffer::~CDVBRingBuffer() = default;

HRESULT CDVBRingBuffer::QueryInterface(REFIID iid, void** object)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQAbstractStreamRead))
        *object = static_cast<IZQAbstractStreamRead*>(this);
    else if (IsEqualIID(iid, IID_IZQStatus))
        *object = static_cast<IZQStatus*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT CDVBRingBuffer::GetStreamCount(uint32_t* count, uint32_t)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

// The caller must pass index 0 and a count of exactly 1. The returned block comes from
// CoTaskMemAlloc and belongs to the caller. Its last two values are the stream positions that
// bound the readable data, from m_base up to but not including m_base + m_fill.
HRESULT CDVBRingBuffer::GetStreamInfo(uint32_t index, uint32_t* count, StreamInfo** out, uint32_t)
{
    if (index != 0 || !count || *count != 1 || !out)
        return E_FAIL;
    auto* info = static_cast<StreamInfo*>(CoTaskMemAlloc(sizeof(StreamInfo)));
    if (!info)
        return E_OUTOFMEMORY;
    std::lock_guard<std::mutex> guard(m_lock);
    *info = StreamInfo{{0, 0}, RING_BUFFER_BYTES, m_base, m_base + m_fill};
    *out = info;
    return S_OK;
}

HRESULT CDVBRingBuffer::GetStatus(void* buffer, uint64_t* size, int32_t which)
{
    return m_owner ? m_owner->GetStatus(buffer, size, which) : E_FAIL;
}

bool CDVBRingBuffer::IsReset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reset;
}

uint64_t CDVBRingBuffer::Base()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_base;
}

RingBufferFigures CDVBRingBuffer::Figures()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_base, m_fill, m_request, m_peak};
}

// Appends one muxed block. After a reset it refuses everything, because the reader has already
// lost its place in the stream.
HRESULT CDVBRingBuffer::AddData(uint32_t stream, const void* data, uint64_t size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_reset)
        return E_FAIL;
    if (stream != 0) {
        TracePrintf("!!!!!!!!! StreamIndex not supported !!!!!!!!!\n");
        return E_FAIL;
    }
    if (!data)
        return E_FAIL;
    if (size == 0)
        return S_OK;
    // A block larger than the moved half could never fit: it is refused.
    if (size > RING_BUFFER_MOVE)
        return E_INVALIDARG;
    // When the block does not fit, the oldest RING_BUFFER_MOVE bytes are dropped and the rest
    // slides to the front. m_base grows by what m_fill loses, so the end position stays the same
    // and readers' absolute positions remain valid. A reader still inside the dropped part gets an
    // underrun on its next read.
    if (m_fill + size > RING_BUFFER_BYTES) {
        std::memmove(m_buffer.get(), m_buffer.get() + RING_BUFFER_MOVE, RING_BUFFER_BYTES - RING_BUFFER_MOVE);
        m_base += RING_BUFFER_MOVE;
        m_fill -= RING_BUFFER_MOVE;
    }
    std::memcpy(m_buffer.get() + m_fill, data, size);
    m_fill += size;
    m_peak = std::max(m_peak, m_fill);
    // Takes back one counted wait, so a reader polling at the start is not given up on while data
    // keeps arriving.
    --m_waits;
    return S_OK;
}

// Copies length bytes from an absolute stream position. A range not yet complete gives
// VID_S_RING_WAIT, and one already dropped gives VID_S_RING_RESET. Both are distinct from a plain
// copy's S_OK, so the caller must compare codes and not just test for failure.
HRESULT CDVBRingBuffer::GetData(uint32_t stream, void* destination, uint64_t position, uint64_t length, uint32_t)
{
    bool underrun = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_reset)
            return VID_S_RING_RESET;
        m_request = position;
        // Only the start of the stream waits for the pre-buffer. Each read that comes too early
        // raises m_waits, and above 20 the reader gets an error in place of another wait.
        if (position == 0) {
            if (m_waits > 20)
                return E_FAIL;
            if (m_fill < m_preBuffer) {
                ++m_waits;
                return VID_S_RING_WAIT;
            }
        }
        if (stream > 1 || !destination || length == 0) {
            TracePrintf("!!!!!!!!! StreamIndex not supported !!!!!!!!!\n");
            return E_FAIL;
        }
        if (position < m_base) {
            TracePrintf("Buffer Underrun\n");
            // The reader learns through the destination how far behind it is: position 100 with
            // m_base at 300 stores 200 as a 64-bit number, not stream data. The reset flag then
            // blocks further reads and writes on this buffer.
            const uint64_t missed = m_base - position;
            std::memcpy(destination, &missed, sizeof missed);
            m_reset = true;
            underrun = true;
        } else if (position + length > m_base + m_fill) {
            TracePrintf("Buffer Overflow\n");
        } else {
            std::memcpy(destination, m_buffer.get() + (position - m_base), length);
            return S_OK;
        }
    }
    // The recorder is told after the lock is left.
    if (underrun) {
        TracePrintf("GlobalResetDVBBuffer from CMPEGMuxExport\n");
        GetTvRecorderServices().GlobalResetDVBBuffer();
        return VID_S_RING_RESET;
    }
    TracePrintf("GlobalMoveDVBBuffer from CMPEGMuxExport\n");
    GetTvRecorderServices().GlobalMoveDVBBuffer(500);
    return VID_S_RING_WAIT;
}

// Loads the multiplexer library and looks up its three entry points. Failure is not reported here:
// the pointers are then unset, and InitWriter fails when it finds no init function.
CMPEGMuxExport::CMPEGMuxExport()
{
    const std::string path = GetModuleLibraryFolder() + "mpeg2.so";
    // Only an absolute path is loaded; a bare file name would make dlopen search the system's
    // library directories.
    if (!path.empty() && path[0] == '/')
        m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library) {
        m_init = dlsym(m_library, "InitXMuxer");
        m_exit = dlsym(m_library, "ExitXMuxer");
        m_setData = dlsym(m_library, "SetXMuxData");
    }
}

// The library is unloaded last, because CloseWriter still calls its exit function.
CMPEGMuxExport::~CMPEGMuxExport()
{
    (void)CloseWriter();
    if (m_ring)
        m_ring->Release();
    if (m_library)
        dlclose(m_library);
}

void* CMPEGMuxExport::FindInterface(REFIID iid)
{
    std::lock_guard<std::recursive_mutex> guard(m_mainLock);
    if (IsEqualIID(iid, IID_IZQExportFileSplitter))
        return static_cast<IZQExportFileSplitter*>(this);
    if (IsEqualIID(iid, IID_IZQStatus))
        return static_cast<IZQStatus*>(this);
    return nullptr;
}

// Accepts the settings without looking at them and only marks the exporter as prepared. A second
// call fails until CloseWriter has cleared the state.
HRESULT CMPEGMuxExport::PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*)
{
    if (m_state & kPrepared)
        return E_FAIL;
    m_state |= kPrepared;
    return S_OK;
}

bool CMPEGMuxExport::OpenTarget()
{
    m_file = CreateTarget(m_target);
    if (m_file < 0) {
        LogPrintf(MuxChannel().GetLevel(), "MPEG MUX export: Could not open target file! LastError = 0x%X\n",
                  static_cast<unsigned>(errno));
        return false;
    }
    TracePrintf("File Open for writing\n");
    return true;
}

// Starts an export. The path is required unless MUX_NO_FILE is set, and the picture and sound
// formats are not used. If the muxer fails to start, CloseWriter clears the prepared state as
// well, so PrepareSettings must be called again before another try.
HRESULT CMPEGMuxExport::InitWriter(const char* path, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*,
                                   uint32_t flags)
{
    m_startFlags = flags;
    // Mode 1 passes audio through without the muxer and ignores video; mode 3 handles both.
    m_decodeMode = (flags & MUX_AUDIO_PASS) ? 1 : 3;
    const bool toFile = !(flags & MUX_NO_FILE);
    if (toFile && (!path || !*path))
        return E_INVALIDARG;
    if (m_state & kRunning)
        return E_FAIL;
    if (!(m_state & kPrepared))
        return VID_E_EXP_NOT_OPEN;
    std::lock_guard<std::recursive_mutex> guard(m_mainLock);
    LogPrintf(MuxChannel().GetLevel(), "MPEG Mux export: Start\n");
    m_splitAt = 0;
    if (toFile) {
        (void)CloseWriter();
        // CloseWriter has just zeroed the state and cleared the target name, so both are set again
        // after it, not before.
        m_state = kPrepared;
        m_target = path;
        if (!OpenTarget())
            return E_FAIL;
        ResetFileList();
        (void)AddFile(m_target.c_str(), nullptr);
        if (m_splitSize) {
            LogPrintf(MuxChannel().GetLevel(), "%sSplitting info: MaxFileSize=%lld\n",
                      "MPEG Mux export: ", static_cast<long long>(m_splitSize));
            m_splitAt = m_splitSize;
        }
    }
    // m_total counts over all parts, while m_position and m_partBytes start again with each one. A
    // part index of -1 means the first file, which has its own fields in the record.
    m_total = m_position = m_partBytes = 0;
    m_partIndex = -1;
    m_keepFiles = false;
    m_partFiles.clear();
    m_record = MuxFileSetRecord{};
    m_record.fs_FirstHandle = m_file >= 0 ? static_cast<uint32_t>(m_file) : 0;
    // Zero makes the very first block trigger a disk space check.
    m_diskCheck = 0;
    m_muxer = nullptr;
    const HRESULT started = m_init ? reinterpret_cast<InitXMuxerFn>(m_init)(&WriteCallback, this, &m_muxer) : E_FAIL;
    if (FAILED(started) || !m_muxer) {
        LogPrintf(MuxChannel().GetLevel(), "MPEG Mux exporter: Init failed\n");
        m_muxer = nullptr;
        (void)CloseWriter();
        return FAILED(started) ? started : E_FAIL;
    }
    m_state |= kRunning;
    // Audio alone needs far less lead, so its pre-buffer is a twentieth: 12500 bytes for the
    // default 250000.
    if (!(flags & MUX_NO_RING_BUFFER))
        m_ring = new CDVBRingBuffer(this, m_decodeMode == 1 ? PreBufferSetting() / 20 : PreBufferSetting());
    return S_OK;
}

// Routes one encoded block by kind. Blocks that arrive without a muxer or after a ring reset are
// dropped with S_OK, which also halts the file output until ResetWriter installs a new ring.
HRESULT CMPEGMuxExport::WriteProprietaryData(uint32_t, int64_t, const void* data, uint32_t size, uint32_t kind)
{
    std::lock_guard<std::recursive_mutex> guard(m_mainLock);
    if (!m_muxer) {
        TracePrintf("CMPEGMuxExport::WriteProprietaryData m_pZqMuxer = 0!\n");
        return S_OK;
    }
    if (m_ring && m_ring->IsReset())
        return S_OK;
    auto setData = reinterpret_cast<SetXMuxDataFn>(m_setData);
    if (kind == MUX_KIND_AUDIO) {
        // Passed-through audio skips the muxer and takes the same way out as muxed data, with 0 as
        // its value.
        if (m_startFlags & MUX_AUDIO_PASS)
            (void)OnMuxedData(data, size, 0);
        else if ((m_startFlags & MUX_MULTIPLEX) && setData)
            setData(m_muxer, data, size, 4);
        else
            TracePrintf("Write other Audio\n");
        return S_OK;
    }
    if (kind == MUX_KIND_VIDEO) {
        if (m_decodeMode == 3) {
            if ((m_startFlags & MUX_MULTIPLEX) && setData)
                setData(m_muxer, data, size, 3);
            else
                TracePrintf("Write other Video\n");
        }
        return S_OK;
    }
    return E_FAIL;
}

// Receives each output block, from the library's callback or directly for passed-through audio.
// With a file open and not paused, the block must reach the file before it goes to the ring; a
// failed write closes the files and returns without feeding the ring. Later blocks then go to the
// ring alone, since m_file is -1.
HRESULT CMPEGMuxExport::OnMuxedData(const void* buffer, uint32_t size, uint64_t value)
{
    if (!buffer || !m_muxer || m_state == 0)
        return S_OK;
    m_lastValue = value;
    bool written = false;
    if (m_file >= 0 && !(m_state & kPaused)) {
        std::lock_guard<std::recursive_mutex> guard(m_fileLock);
        if (--m_diskCheck <= 0) {
            m_diskCheck = 20;
            if (CheckTargetDiskSpace(m_target.c_str(), &m_diskCheck, EXPORT_DEFAULT_MIN_FREE) == VID_E_EXP_DISK_FULL) {
                LogPrintf(MuxChannel().GetLevel(), "MPEG Mux exporter: disk space is too small!\n");
                CloseFiles();
                return E_FAIL;
            }
        }
        // Written at an explicit offset, so moving the handle's own file position does not disturb
        // the output. A short write counts as a failure.
        const ssize_t done = ::pwrite(m_file, buffer, size, static_cast<off_t>(m_position));
        if (done != static_cast<ssize_t>(size)) {
            LogPrintf(MuxChannel().GetLevel(), "MPEG MUX export: Couldn't write data! LastError = 0x%X\n",
                      static_cast<unsigned>(errno));
            CloseFiles();
            return E_FAIL;
        }
        // True for the first block of every part, which is forced to disk at once.
        if (m_position == 0) {
            TracePrintf("FlushFileBuffers\n");
            ::fsync(m_file);
        }
        m_total += size;
        m_position += size;
        // The ends are running totals, not part sizes. A first file of 1000 bytes followed by a
        // part of 500 gives fs_FirstEnd 1000, fs_PartEnds[0] 1500 and fs_Total 1500.
        if (m_partIndex < 0)
            m_record.fs_FirstEnd = m_total;
        else
            m_record.fs_PartEnds[m_partIndex] = m_total;
        m_record.fs_Total = m_total;
        m_partBytes += size;
        // Tested after the write, so a block is not cut in two. The subtraction is unsigned and
        // would wrap for a small m_splitAt; the second condition rules that out, so split sizes
        // below the reserve do not split at all.
        if (m_partBytes > m_splitAt - kSplitReserve && m_splitAt >= kSplitReserve && m_splitAt)
            (void)SplitFile();
        written = true;
    }
    if ((written || m_file < 0 || (m_state & kPaused)) && m_ring && !m_ring->IsReset() &&
        FAILED(m_ring->AddData(0, buffer, size)))
        TracePrintf("!!! can't add data to DVBRingBuffer\n");
    return S_OK;
}

// Ends the current part and opens the next under a free numbered name derived from the current
// one. On failure m_file stays -1: file output stops, and the export goes on through the ring
// only.
HRESULT CMPEGMuxExport::SplitFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_fileLock);
    // Once the file set record has been asked for, finished parts stay open, because the handles
    // in it must remain usable.
    if (!m_keepFiles && m_file >= 0)
        ::close(m_file);
    m_file = -1;
    HRESULT result = S_OK;
    // The index also addresses the record's fixed arrays, so it is checked before use.
    if (++m_partIndex >= static_cast<int32_t>(MUX_MAX_PART_FILES)) {
        result = E_FAIL;
    } else {
        char next[MAX_PATH];
        std::snprintf(next, sizeof next, "%s", m_target.c_str());
        result = MakeFreeNumberedPath(next, true);
        if (SUCCEEDED(result)) {
            m_target = next;
            if (!OpenTarget()) {
                result = E_FAIL;
            } else {
                (void)AddFile(m_target.c_str(), nullptr);
                m_partFiles.push_back(m_file);
                m_record.fs_PartHandles[m_partIndex] = static_cast<uint32_t>(m_file);
            }
        }
    }
    if (FAILED(result))
        LogPrintf(MuxChannel().GetLevel(), "MPEG Mux exporter: split failed (0x%X)\n", static_cast<unsigned>(result));
    m_partBytes = 0;
    m_position = 0;
    return result;
}

// Closes the current file and, when parts were kept open, the earlier ones too. The current handle
// may also be in the record or the part list, so it is skipped there and closed once at the end.
// m_total is left alone, so GetWrittenBytes still answers afterwards.
void CMPEGMuxExport::CloseFiles()
{
    std::lock_guard<std::recursive_mutex> guard(m_fileLock);
    if (m_keepFiles) {
        if (m_record.fs_FirstHandle && static_cast<int>(m_record.fs_FirstHandle) != m_file)
            ::close(static_cast<int>(m_record.fs_FirstHandle));
        for (int part : m_partFiles)
            if (part != m_file)
                ::close(part);
        m_record = MuxFileSetRecord{};
    }
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_partFiles.clear();
    m_partBytes = 0;
}

// Can be called in any state; a repeated call finds no muxer, file or ring left to close.
HRESULT CMPEGMuxExport::CloseWriter()
{
    std::lock_guard<std::recursive_mutex> guard(m_mainLock);
    // The muxer is shut down while state, handle and files are still in place, so blocks it
    // delivers during the exit call are still written.
    if ((m_state & kRunning) && m_muxer && m_exit)
        reinterpret_cast<ExitXMuxerFn>(m_exit)(m_muxer);
    m_state = 0;
    m_muxer = nullptr;
    if (!m_target.empty())
        LogPrintf(MuxChannel().GetLevel(), "MPEG Mux exporter: Finish (%s)\n", m_target.c_str());
    CloseFiles();
    m_target.clear();
    if (m_ring) {
        m_ring->Release();
        m_ring = nullptr;
    }
    return S_OK;
}

HRESULT CMPEGMuxExport::GetWrittenBytes(uint64_t* out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(m_fileLock);
    *out = m_total;
    return S_OK;
}

// Turns false during an export when the disk is full, a write fails or a split cannot open its
// next file.
bool CMPEGMuxExport::WritesToFile()
{
    std::lock_guard<std::recursive_mutex> guard(m_fileLock);
    return m_file != -1;
}

// Answers in two steps: with a null buffer it stores the needed size, and with a buffer *size must
// match that exactly. Unknown selectors fail in either step.
HRESULT CMPEGMuxExport::GetStatus(void* buffer, uint64_t* size, int32_t which)
{
    if (!size)
        return E_POINTER;
    uint64_t needed = 0;
    switch (which) {
    case 0:
        needed = 16; // the size word, a pad word and a native pointer
        break;
    case 3: needed = 8; break;
    case 1:
        needed = sizeof(MuxFileSetRecord);
        // Even the size query switches this on, so parts that finish between the two calls stay
        // open.
        m_keepFiles = true;
        break;
    case 2:
    case 4:
    case 8: needed = 4; break;
    default: return E_FAIL;
    }
    if (!buffer) {
        *size = needed;
        return S_OK;
    }
    if (*size != needed)
        return E_FAIL;
    switch (which) {
    case 0: {
        const uint32_t head[2] = {8, 0};
        // Null when no ring exists. The pointer is copied without adding a reference.
        IZQAbstractStreamRead* reader = m_ring;
        std::memcpy(buffer, head, sizeof head);
        std::memcpy(static_cast<uint8_t*>(buffer) + sizeof head, &reader, sizeof reader);
        break;
    }
    case 1: {
        std::lock_guard<std::recursive_mutex> guard(m_fileLock);
        MuxFileSetRecord record = m_record;
        std::snprintf(record.fs_Path, sizeof record.fs_Path, "%s", m_target.c_str());
        std::memcpy(buffer, &record, sizeof record);
        break;
    }
    case 2: {
        const uint32_t lock = 1; // readers take the lock through the module
        std::memcpy(buffer, &lock, sizeof lock);
        break;
    }
    case 3:
        TracePrintf("autsch! it seems to be not possible to go this way -> we need something for GOPtime\n");
        std::memcpy(buffer, &m_lastValue, sizeof m_lastValue);
        break;
    case 4:
        TracePrintf("Set Decode Mode [%d]\n", m_decodeMode);
        std::memcpy(buffer, &m_decodeMode, sizeof m_decodeMode);
        break;
    // Only selector 8 gets here, as the first switch has turned away all others.
    default: {
        const uint32_t mode = (m_startFlags & MUX_AUDIO_MODE_32) ? 32 : 2;
        TracePrintf("Set Audio Mode [0x%X]\n", mode);
        std::memcpy(buffer, &mode, sizeof mode);
        break;
    }
    }
    return S_OK;
}

// Pauses or resumes file output. Of the four bytes only the first is read: 1 pauses, anything else
// resumes. m_position does not move during a pause, so the file continues without a gap.
HRESULT CMPEGMuxExport::SetStatus(const void* buffer, uint64_t size, uint32_t flags)
{
    if (!(flags & 0x2) || size != 4 || !buffer)
        return E_FAIL;
    if (*static_cast<const uint8_t*>(buffer) == 1)
        m_state |= kPaused;
    else
        m_state &= ~kPaused;
    return S_OK;
}

// Size of the current part only; it returns to 0 after a split, unlike GetWrittenBytes.
HRESULT CMPEGMuxExport::GetCurrentPartSize(uint64_t* out, uint32_t)
{
    if (!out)
        return E_FAIL;
    *out = m_partBytes;
    return S_OK;
}

// Replaces the ring, since one that has gone into reset accepts no more data. The muxer and the
// target file carry on untouched.
HRESULT CMPEGMuxExport::ResetWriter()
{
    TracePrintf("Handle Init Writer for Reset\n");
    std::lock_guard<std::recursive_mutex> guard(m_mainLock);
    if (m_ring)
        m_ring->Release();
    m_ring = new CDVBRingBuffer(this, m_decodeMode == 1 ? PreBufferSetting() / 20 : PreBufferSetting());
    return S_OK;
}

IZQVideoExport* CreateMPEGMuxExport() { return new CMPEGMuxExport(); }
