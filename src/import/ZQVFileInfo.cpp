#include "import/ZQVFileInfo.h"

#include "core/Logger.h"
#include "import/ProgressCallback.h"
#include "import/ZQVFrameTable.h"
#include "pictures/DibToolkit.h"
#include "import/MemJpeg.h"
#include "import/Riff64.h"
#include "import/ZQVFormat.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <string_view>

namespace {

HANDLE OpenWithMode(const std::string& path, uint32_t mode)
{
    const DWORD access = GENERIC_READ | ((mode & ZQV_OPEN_WRITE) ? GENERIC_WRITE : 0);
    const DWORD creation = (mode & ZQV_OPEN_TRUNCATE) ? CREATE_ALWAYS
                           : (mode & ZQV_OPEN_ALWAYS) ? OPEN_ALWAYS
                                                      : OPEN_EXISTING;
    return CreateFile(path.c_str(), access, FILE_SHARE_READ, nullptr, creation, 0, nullptr);
}

} // namespace

HRESULT RewriteHeaderChunks(HANDLE file, const ZqvHeader& header)
{
    if (!file || file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    const int64_t kept = R64Seek(file, 0, FILE_CURRENT);
    ZqvHeader written = header;
    if (IsPackedYuvFormat(written.jpgvh_ulCompression))
        written.jpgvh_ulCompression = FOURCC_YV12;
    bool full = false, short0 = false;
    if (R64ListDesc* root = R64FindRiff(file, "ZQJVID64")) {
        R64ListDesc child{};
        while (!(full && short0) && R64Descend(file, &child, root)) {
            const std::string_view id(child.id, 8);
            if (id == "ZQJVH264")
                full = WriteAll(file, &written, DWORD(std::min<uint64_t>(child.size, sizeof written)));
            else if (id == "ZQJVHD64")
                short0 = WriteAll(file, &written, DWORD(std::min<uint64_t>(child.size, ZQV_HEADER_V0_SIZE)));
            if (!R64Ascend(file, &child))
                break;
        }
        delete root;
    }
    R64Seek(file, kept, FILE_BEGIN);
    return full && short0 ? S_OK : E_FAIL;
}

HRESULT CZQVFileInfo::Open(CZQVFileInfo** out, const char* path, uint32_t mode, HANDLE handle)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!path || !*path)
        return E_INVALIDARG;
    auto* info = new CZQVFileInfo;
    info->m_name = path;
    info->m_mode = mode & ~ZQV_OPEN_EMPTY_TABLE;
    info->m_lock = new CRITICAL_SECTION;
    InitializeCriticalSection(info->m_lock);
    info->m_file = handle != INVALID_HANDLE_VALUE ? handle : info->OpenFile(mode);
    if (info->m_file == INVALID_HANDLE_VALUE) {
        info->Release();
        return E_ACCESSDENIED;
    }
    if (mode & ZQV_OPEN_EMPTY_TABLE)
        info->m_table = CZQVFrameTable::Create(0, 0);
    *out = info;
    return S_OK;
}

CZQVFileInfo::~CZQVFileInfo()
{
    Lock();
    HANDLE file = m_file;
    CZQVFrameTable* table = m_table;
    m_file = INVALID_HANDLE_VALUE;
    m_table = nullptr;
    m_name.clear();
    Unlock();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    delete table;
    // A holder that was still inside finishes before the section goes.
    if (CRITICAL_SECTION* lock = m_lock) {
        EnterCriticalSection(lock);
        LeaveCriticalSection(lock);
        m_lock = nullptr;
        DeleteCriticalSection(lock);
        delete lock;
    }
}

HANDLE CZQVFileInfo::OpenFile(uint32_t mode)
{
    Lock();
    if (m_file != INVALID_HANDLE_VALUE && (mode & 3) == (m_mode & 3)) {
        HANDLE open = m_file;
        Unlock();
        return open;
    }
    Unlock();
    CloseFile();
    HANDLE file = OpenWithMode(m_name, mode);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            TracePrintf(
                "%s(%ld) CZQVFileInfo::OpenFile:  ERROR failed to open file to write frame table built from "
                "file - GetLastError() = ERROR_SHARING_VIOLATION\n",
                __FILE__, long(__LINE__));
        else
            TracePrintf(
                "%s(%ld) CZQVFileInfo::OpenFile:  ERROR failed to open file to write frame table built from "
                "file - GetLastError() = %u\n",
                __FILE__, long(__LINE__), unsigned(GetLastError()));
    }
    Lock();
    m_file = file;
    Unlock();
    return file;
}

void CZQVFileInfo::CloseFile()
{
    Lock();
    HANDLE old = m_file;
    m_file = INVALID_HANDLE_VALUE;
    Unlock();
    if (old != INVALID_HANDLE_VALUE)
        CloseHandle(old);
}

void CZQVFileInfo::SetTable(CZQVFrameTable* table)
{
    Lock();
    delete m_table;
    m_table = table;
    Unlock();
}

void CZQVFileInfo::SetShared(bool shared)
{
    Lock();
    m_mode = shared ? (m_mode | ZQV_OPEN_SHARED) : (m_mode & ~ZQV_OPEN_SHARED);
    Unlock();
}

HRESULT CZQVFileInfo::ReadFrameTable(uint32_t version, uint64_t videoCount, uint64_t audioCount,
                                     IZQUserInterfaceCallback* callback)
{
    Lock();
    struct Unlocker {
        CZQVFileInfo* info;
        ~Unlocker() { info->Unlock(); }
    } unlocker{this};
    if (m_table)
        return 1;
    if (CZQVFrameTable* read = CZQVFrameTable::Read(m_file, version, videoCount, audioCount)) {
        m_table = read;
        return S_OK;
    }
    // The host decides: 0 rebuild and write into the file, above 0 rebuild
    // in memory, below 0 give up.
    HRESULT answer = 1;
    IZQUserInterfaceCallback2* host = nullptr;
    if (callback && callback->QueryInterface(IID_IZQUserInterfaceCallback2, reinterpret_cast<void**>(&host)) == S_OK &&
        host) {
        answer = host->QueryHostAnswer(ZQV_S_TABLE_REBUILT, nullptr, nullptr);
        host->Release();
    }
    if (answer < 0) {
        TracePrintf("%s(%ld) CZQVFileInfo::ReadFrameTable:  ERROR unable to read frame table for file %s.\n", __FILE__,
                    long(__LINE__), m_name.c_str());
        return E_FAIL;
    }
    TracePrintf(
        "%s(%ld) CZQVFileInfo::ReadFrameTable:  WARNING unable to read frame table for file %s.  Rebuilding ...\n",
        __FILE__, long(__LINE__), m_name.c_str());
    bool overwritten = false;
    m_table = CZQVFrameTable::Build(m_file, callback, &overwritten);
    if (!m_table)
        return E_FAIL;
    // Nothing goes into the file unless the rebuilt table holds together,
    // and never behind a damaged chunk: writing the table there would cut
    // off every frame that follows it.
    if (overwritten)
        TracePrintf(
            "%s(%ld) CZQVFileInfo::ReadFrameTable:  INFO frame table of %s kept in memory: a damaged chunk "
            "lies inside the file.\n",
            __FILE__, long(__LINE__), m_name.c_str());
    if (answer == 0 && !overwritten && m_table->Check() == S_OK) {
        const uint32_t stored = m_mode;
        if (HANDLE file = OpenFile(ZQV_MODE_REWRITE); file != INVALID_HANDLE_VALUE)
            m_table->AppendFrameTableToFile(file, 0);
        if ((stored & 3) == ZQV_MODE_READER)
            OpenFile(ZQV_MODE_READER);
    }
    return ZQV_S_TABLE_REBUILT;
}

template <class Read, class Value>
Value CZQVFileInfo::Guarded(const char* what, Value none, Read read)
{
    if (m_references <= 0 || !m_lock) {
        TracePrintf(
            "%s(%ld) CZQVFileInfo::%s:  ERROR no critical section -> no access to frame table -> can't get %s\n",
            __FILE__, long(__LINE__), what, what);
        return none;
    }
    Lock();
    const Value value = read();
    Unlock();
    return value;
}

uint64_t CZQVFileInfo::FrameTableSize()
{
    return Guarded("FrameTableSize", uint64_t(0), [&] {
        return m_table ? CZQVFrameTable::FrameTableSize(m_table->NumVideoEntries(), m_table->NumAudioEntries())
                       : uint64_t(0);
    });
}

int64_t CZQVFileInfo::NumVideoFrames()
{
    return Guarded("NumVideoFrames", int64_t(-1), [&] { return m_table ? int64_t(m_table->NumVideoEntries()) : -1; });
}

int64_t CZQVFileInfo::NumAudioFrames()
{
    return Guarded("NumAudioFrames", int64_t(-1), [&] { return m_table ? int64_t(m_table->NumAudioEntries()) : -1; });
}

int64_t CZQVFileInfo::AudioTotalLengthSamples()
{
    return Guarded("AudioTotalLengthSamples", int64_t(-1),
                   [&] { return m_table ? m_table->AudioTotalLengthSamples() : int64_t(-1); });
}

HRESULT CZQVFileInfo::CheckFrameTable()
{
    return Guarded("CheckFrameTable", HRESULT(E_FAIL), [&] { return m_table ? m_table->Check() : HRESULT(E_FAIL); });
}

HRESULT CZQVFileInfo::AppendFrameTable(uint32_t headerFlags)
{
    Lock();
    const HRESULT hr = m_file != INVALID_HANDLE_VALUE && m_table ? m_table->AppendFrameTableToFile(m_file, headerFlags)
                                                                 : E_FAIL;
    Unlock();
    return hr;
}

void CZQVFileInfo::Lock()
{
    if (m_lock)
        EnterCriticalSection(m_lock);
}

void CZQVFileInfo::Unlock()
{
    if (m_lock)
        LeaveCriticalSection(m_lock);
}

ULONG CZQVFileInfo::AddRef() { return ULONG(InterlockedIncrement(&m_references)); }

ULONG CZQVFileInfo::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return ULONG(left < 0 ? 0 : left);
}
